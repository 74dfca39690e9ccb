// Written by hand: the script-callable functions that change how objects
// look: shown or hidden, the sprite images of a type, tints from the
// palette, the animation frame, the level's rotation and the per-cell bytes
// of the level map's data planes. Handles go through the live-object
// registry; sprite names through the sprite folders' guard.
#include "generated/frame1_1.h"

#include "generated/createbyname.h"
#include "game/spine/access.h"
#include "game/flow/spritefolders.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "objects/tilemap.h"
#include "stringcommon.h"

#include <functional>
#include <string>

using namespace sheet;

namespace
{

constexpr int LEVEL_OBJECTS = 0;
constexpr int BUTTONS = 7;
constexpr int SPECIALS = 9;

double arg(int n)
{
    return LuaObject::get_int(n);
}

// Hiding (state 0) and showing (state 1) are separate events: any other
// state does nothing.
void show_named(Frames *f, const std::string &name, double state,
                void (*over)(Frames *, const std::function<void(FrameObject *)> &))
{
    for (double wanted : {0.0, 1.0}) {
        if (state != wanted)
            continue;
        over(f, [&](FrameObject *o) {
            if (has_alterables(o) && str(o, B) == name)
                o->set_visible(wanted == 1.0);
        });
    }
}

void set_shown(FrameObject *obj, double state)
{
    if (state == 0.0)
        obj->set_visible(false);
    if (state == 1.0)
        obj->set_visible(true);
}

// The object a handle names when it has sprite tables to change.
Active *active_by_handle(Frames *f, double h)
{
    return dynamic_cast<Active *>(object_by_handle(f, h));
}

// Loads an image file into one frame of the type's tables, with hotspot and
// action point at the image's centre and black as the transparent colour.
void load_frame(Active *obj, const std::string &path, int direction, int frame)
{
    obj->load(path, 0, direction, frame, Active::CENTRE, Active::CENTRE, Active::CENTRE,
              Active::CENTRE, BaseColor(0, 0, 0, 255));
}

// The tint: the colour's red, green and blue, the object's alpha kept.
void tint(FrameObject *obj, int colour)
{
    obj->set_blend_color(colour);
}

bool keeps_colour_text(FrameObject *obj)
{
    return value(obj, A) != 4.0;
}

TileMap *level_map(Frames *f)
{
    return last<TileMap>(f, TYPE_TILEMAP_0);
}

} // namespace

// ---- shown and hidden ---------------------------------------------------------

void Frames::KS_visible_groups()
{
    const std::string name = LuaObject::get_str(1);
    const double state = arg(2);
    show_named(this, name, state,
               [](Frames *f, const std::function<void(FrameObject *)> &act) {
                   each_alive_of(f, BUTTONS, act);
               });
    show_named(this, name, state,
               [](Frames *f, const std::function<void(FrameObject *)> &act) {
                   each_alive(
                       f, TYPE_EDITOROBJLISTBUTTONBACK_346,
                       [](FrameObject *) { return true; }, act);
               });
}

void Frames::KS_specialvisible_groups()
{
    FrameObject *obj = object_by_handle(this, arg(1));
    if (obj != nullptr)
        set_shown(obj, arg(2));
}

void Frames::KS_specialvisible_string_groups()
{
    const std::string name = LuaObject::get_str(1);
    show_named(this, name, arg(2),
               [](Frames *f, const std::function<void(FrameObject *)> &act) {
                   each_alive_of(f, SPECIALS, act);
               });
}

// ---- sprites ------------------------------------------------------------------

// Fills the request the tile-change loop reads: the folder below "./Data\",
// the sprite's name, the object's type name and its handle. The loop joins
// the name to the folder through the guard, one direction per pass.
void Frames::KS_changesprite_groups()
{
    const int shared = LuaObject::get_bool(3);
    FrameObject *editor = last(this, TYPE_DATAEDITOR_194);
    if (shared == 0)
        set_string(editor, I,
                   "Worlds\\" + string(this, TYPE_DATAGENERAL_1, B) + "\\Sprites");
    if (shared == 1)
        set_string(editor, I, "Sprites");
    FrameObject *obj = object_by_handle(this, arg(1));
    if (obj == nullptr)
        return;
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    set_string(vars, A, *get_name_from_fixed(handle(obj)));
    set_string(editor, H, LuaObject::get_str(2));
    set_value(vars, A, handle(obj));
    start_loop(LOOP_CTILE_IMAGE, 32);
}

// Frames 1 to 3 of animation 0 in one direction, from name_1.png to
// name_3.png; the type's tables change, so every instance shows them.
void Frames::KS_loadsprite_groups()
{
    Active *obj = active_by_handle(this, arg(1));
    if (obj == nullptr)
        return;
    const std::string name = LuaObject::get_str(2);
    const int direction = to_int(arg(3));
    const SpriteFolder folder =
        LuaObject::get_bool(4) == 1 ? SpriteFolder::WORLD : SpriteFolder::SHARED;
    // A level's load dresses every unit so: the names and the path keep
    // their buffers from one frame to the next.
    std::string file = name + "_1.png", path;
    for (int k = 0; k < 3; k++) {
        file[name.size() + 1] = char('1' + k);
        if (!sprite_file(this, folder, file, path, "KS_loadsprite"))
            return;
        load_frame(obj, path, direction, k);
    }
}

void Frames::KS_defaultsprite_groups()
{
    Active *obj = active_by_handle(this, arg(1));
    if (obj == nullptr)
        return;
    const int direction = to_int(arg(2));
    const int frame = to_int(arg(3));
    std::string path;
    if (sprite_file(this, SpriteFolder::SHARED, LuaObject::get_str(4) + ".png", path,
                    "KS_defaultsprite"))
        load_frame(obj, path, direction, frame);
}

// ---- tints ----------------------------------------------------------------

void Frames::KS_defaultcolour_groups()
{
    FrameObject *obj = object_by_handle(this, arg(1));
    if (obj == nullptr)
        return;
    if (keeps_colour_text(obj))
        set_string(obj, J, std::string());
    tint(obj, 0xffffff);
}

void Frames::KS_setcolour_groups()
{
    FrameObject *obj = object_by_handle(this, arg(1));
    if (obj == nullptr)
        return;
    const double x = arg(2), y = arg(3);
    if (keeps_colour_text(obj))
        set_string(obj, J, fast_dtoa(x) + "," + fast_dtoa(y));
    tint(obj, palette_colour(this, to_int(x), to_int(y)));
}

void Frames::KS_setcolourfromstring_groups()
{
    FrameObject *obj = object_by_handle(this, arg(1));
    if (obj == nullptr)
        return;
    const std::string cell = LuaObject::get_str(2);
    if (keeps_colour_text(obj))
        set_string(obj, J, cell);
    tint(obj, cell_colour(this, cell));
}

// ---- the level's rotation and animation frames ----------------------------

void Frames::KS_levelrotation_groups()
{
    if (!group_play)
        return;
    FrameObject *general2 = last(this, TYPE_DATAGENERAL2_153);
    set_value(general2, I, arg(1));
    set_value(general2, J, 0.0);
    each_alive_of(this, LEVEL_OBJECTS, [](FrameObject *o) { set_value(o, V, -8.0); });
    start_loop(LOOP_GRID, 1);
}

// The frame becomes the current one and the animation plays on from it; a
// stopped animation ignores the request.
void Frames::KS_animframe_groups()
{
    if (!group_play)
        return;
    Active *obj = active_by_handle(this, arg(1));
    if (obj == nullptr)
        return;
    obj->force_frame(to_int(arg(2)));
    obj->restore_frame();
}

// ---- data-plane bytes of the level map ----------------------------------------
// Argument 1 of the two writers is not read.

void Frames::KS_getsublayer_groups()
{
    TileMap *map = level_map(this);
    const int layer = to_int(arg(1));
    const int x = to_int(arg(2));
    const int y = to_int(arg(3));
    LuaObject::push_int_return(map != nullptr ? map->get_sublayer_int(layer, 0, x, y)
                                              : 0);
}

void Frames::KS_setsublayer_groups()
{
    TileMap *map = level_map(this);
    const int x = to_int(arg(2));
    const int y = to_int(arg(3));
    const int layer = to_int(arg(4));
    const int v = to_int(arg(5));
    if (map == nullptr)
        return;
    map->set_current_layer(layer);
    map->set_sublayer_int(0, x, y, v);
}

void Frames::KS_sublayer_groups()
{
    TileMap *map = level_map(this);
    const int x = to_int(arg(2));
    const int y = to_int(arg(3));
    const int v = to_int(arg(4));
    if (map != nullptr)
        map->set_sublayer_int(0, x, y, v);
}
