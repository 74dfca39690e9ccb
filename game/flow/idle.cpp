// Written by hand: the short fast loops around level play: the idle turn,
// handing the scripts the data objects ("init"), shifting the grid lines
// after the room moved, emptying the border cells of the level map, and
// replacing the drawn victory words in languages without their own font.
#include "generated/frame1_1.h"

#include "fixedvalue.h"
#include "game/spine/access.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "saturate.h"

using namespace sheet;

// idle: asks the scripts whether something blocks an idle turn.
void Frames::event_func_84()
{
    if (group_play)
        call_script("idleblockcheck");
}

// idle: passes a turn without a move unless the scripts said it is blocked.
void Frames::event_func_85()
{
    if (!group_play || LuaObject::get_bool_return(1))
        return;
    set_value(last(this, TYPE_DATAGENERAL_1), D,
              value(last(this, TYPE_DATAGENERAL3_225), G));
    LuaObject::push_str("idle");
    call_script("command");
}

// luasetup: the scripts keep these handles and numbers for the whole run.
void Frames::event_func_79()
{
    FrameObject *general = last(this, TYPE_DATAGENERAL_1);
    FrameObject *general2 = last(this, TYPE_DATAGENERAL2_153);
    LuaObject::push_int(double(FixedValue(last(this, TYPE_TILEMAP_0))));
    LuaObject::push_int(value(general, K));
    LuaObject::push_int(value(general, M));
    LuaObject::push_int(value(general, J));
    LuaObject::push_int(value(general2, P));
    LuaObject::push_int(value(general2, Q));
    for (int type : {TYPE_DATAGENERAL_1, TYPE_DATAGENERAL2_153, TYPE_DATAGENERAL3_225,
                     TYPE_DATAGENERAL4_259, TYPE_DATAGENERAL5_348, TYPE_DATASPRITE_252,
                     TYPE_DATAVARS_55})
        LuaObject::push_int(double(FixedValue(last(this, type))));
    LuaObject::push_int(width);
    LuaObject::push_int(height);
    call_script("init");
}

// adjustgrid: moves every grid line by the room offset's change.
void Frames::event_func_17()
{
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    const double dx = value(vars, A), dy = value(vars, B);
    auto shift = [&](FrameObject *obj) {
        obj->set_x(saturate_cast<int>(obj->x + dx));
        obj->set_y(saturate_cast<int>(obj->y + dy));
    };
    each(this, TYPE_GRIDHORIZONTAL_228, alive, shift);
    each(this, TYPE_GRIDVERTICAL_258, alive, shift);
}

// clearedges: empties the outermost ring of cells of the three level layers.
void Frames::event_func_539()
{
    TileMap *map = last<TileMap>(this, TYPE_TILEMAP_0);
    if (map == nullptr)
        return;
    FrameObject *general = last(this, TYPE_DATAGENERAL_1);
    const int w = saturate_cast<int>(value(general, K));
    const int h = saturate_cast<int>(value(general, M));
    for (int layer = 0; layer < 3; layer++) {
        map->set_current_layer(layer);
        map->fill_area(0, 0, w - 1, 0, -1, -1);
        map->fill_area(0, 0, 0, h - 1, -1, -1);
        map->fill_area(w - 1, 0, w - 1, h - 1, -1, -1);
        map->fill_area(0, h - 1, w - 1, h - 1, -1, -1);
    }
}

// checkvictorytexthide: the drawn words exist only in English; other
// languages without a font of their own get the scripts' text instead.
void Frames::event_func_88()
{
    if (!group_play)
        return;
    if (string(last(this, TYPE_DATAGENERAL_1), H) == "en" ||
        value(last(this, TYPE_DATAGENERAL4_259), W) != 0.0)
        return;
    auto hide = [](FrameObject *obj) { obj->set_visible(false); };
    each(this, TYPE_VICTORYTEXT_231, alive, hide);
    each(this, TYPE_VICTORYTEXTBACK_232, alive, hide);
    LuaObject::push_str("ingame_complete");
    LuaObject::push_table_start();
    for (int v : {0, 3, 1, 3})
        LuaObject::push_int(v);
    LuaObject::push_table_end();
    LuaObject::push_bool(1);
    call_script("displaybigtext");
}
