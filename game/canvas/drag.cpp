// Written by hand: the canvas's level objects. Ctrl with the place control
// picks up the object under the cursor, which follows the cursor and is put
// down on the first free cell inside the level (a unit's map cell goes with
// it) or deleted when let go off the level. The info line names the level,
// or the marker, path or special object under the cursor. Markers take the
// editor's marker layer, and while an object is carried the others standing
// on the level's border are removed.
#include "generated/frame1_1.h"

#include "generated/createbyname.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "objects/tilemap.h"
#include "quillog.h"
#include "run.h"
#include "stringcommon.h"

#include <bitset>
#include <string>

using namespace sheet;

namespace
{

constexpr int MOUSE_LEFT = 1;

enum class Kind { UNIT, LEVEL, SPECIAL };

FrameObject *d3(Frames *f)
{
    return last(f, TYPE_DATA3D_366);
}

bool of_kind(FrameObject *obj, Kind kind)
{
    const std::string &name = str(obj, C);
    switch (kind) {
    case Kind::LEVEL:
        return name == "level";
    case Kind::SPECIAL:
        return name == "specialobject";
    default:
        return name != "level" && name != "specialobject";
    }
}

// The living placed object a handle names.
FrameObject *placed(Frames *f, double h)
{
    FrameObject *obj = level_object(f, h);
    return has_alterables(obj) && val(obj, A) == 3.0 ? obj : nullptr;
}

// The map, when the object's layer is one of the three tile layers and its
// cell lies inside that layer; otherwise one log line and null, and the
// object moves without its cell.
TileMap *unit_map(Frames *f, FrameObject *obj)
{
    TileMap *map = last<TileMap>(f, TYPE_TILEMAP_0);
    const double layer = val(obj, I), x = val(obj, D), y = val(obj, E);
    if (map != nullptr && (layer == 0.0 || layer == 1.0 || layer == 2.0) &&
        int(layer) < map->get_layer_count() && in_int_range(x) && in_int_range(y) &&
        x >= 0.0 && y >= 0.0 && x < map->get_layer_width(int(layer)) &&
        y < map->get_layer_height(int(layer)) && x == double(int(x)) && y == double(int(y)))
        return map;
    quillog_line("editor drag: ", fast_dtoa(x), ",", fast_dtoa(y), " on layer ",
                 fast_dtoa(layer), " is outside the map; the cell is not written");
    return nullptr;
}

// A drag whose object is gone (or a handle left by a menu) ends, so the
// placing, undo and test that wait for N = 0 are not blocked.
void drop_stale_handle(Frames *f)
{
    FrameObject *ed = editor(f);
    if (!in_editor_menu(f) || value(ed, N) == 0.0 || placed(f, value(ed, N)) != nullptr)
        return;
    quillog_line("editor drag: the carried object is gone; the drag ends");
    set_value(ed, N, 0.0);
}

void start_drag(Frames *f, Kind kind)
{
    FrameObject *cur = cursor(f), *ed = editor(f), *c2 = controls2(f);
    if (kind == Kind::UNIT)
        drop_stale_handle(f);
    if (!in_editor_menu(f) || cur == nullptr || value(c2, D) != 1.0 || value(c2, B) != 0.0 ||
        value(ed, A) != 0.0)
        return;
    FrameObject *obj = level_object(f, val(cur, F));
    if (!has_alterables(obj) || value(ed, N) != 0.0 || !of_kind(obj, kind) ||
        val(cur, D) <= 0.0 || val(cur, E) <= 0.0 || value(ed, H) != 0.0)
        return;
    if (kind == Kind::UNIT) {
        TileMap *map = unit_map(f, obj);
        const int layer = to_int(val(obj, I)), x = to_int(val(obj, D)), y = to_int(val(obj, E));
        const int tx = map ? map->get_tile_x(layer, x, y) : -1;
        const int ty = map ? map->get_tile_y(layer, x, y) : -1;
        set_string(cur, A, fast_itoa(tx) + "," + fast_itoa(ty));
        val(cur, G) = 1.0;
        val(cur, U) = val(obj, I);
        set_value(ed, N, handle(obj));
        if (map != nullptr) {
            map->set_current_layer(layer);
            map->set_tile(x, y, -1, -1);
            map->set_sublayer_int(0, x, y, 0);
        }
    } else {
        val(cur, G) = 1.0;
        set_value(ed, N, handle(obj));
    }
    FrameObject *start = d3(f);
    set_value(start, F, val(cur, D));
    set_value(start, G, val(cur, E));
    set_value(start, H, val(obj, I));
}

// The carried object, once the drag control is let go.
FrameObject *released(Frames *f)
{
    if (!in_editor_menu(f) || cursor(f) == nullptr || value(controls2(f), D) != 0.0)
        return nullptr;
    return level_object(f, value(editor(f), N));
}

void drop(Frames *f, Kind kind)
{
    FrameObject *obj = released(f), *cur = cursor(f), *ed = editor(f);
    if (!has_alterables(obj) || !of_kind(obj, kind) || val(cur, F) != 0.0 ||
        val(cur, D) <= 0.0 || val(cur, E) <= 0.0)
        return;
    set_value(ed, N, 0.0);
    StringParser *cell = comma_parser(f);
    if (cell != nullptr)
        cell->set(str(cur, A));
    if (kind == Kind::UNIT && cell != nullptr) {
        if (TileMap *map = unit_map(f, obj)) {
            const int x = to_int(val(obj, D)), y = to_int(val(obj, E));
            map->set_current_layer(to_int(val(obj, I)));
            map->set_tile(x, y, element_int(cell, 1), element_int(cell, 2));
            map->set_sublayer_int(0, x, y, to_int(val(obj, F)));
        }
    }
    FrameObject *start = d3(f);
    LuaObject::push_str("dragunit");
    LuaObject::push_table_start();
    LuaObject::push_str(*get_name_from_fixed(handle(obj)));
    LuaObject::push_int(val(cur, D));
    LuaObject::push_int(val(cur, E));
    LuaObject::push_int(val(obj, I));
    for (Letter l : {F, G, H})
        LuaObject::push_int(value(start, l));
    LuaObject::push_table_end();
    f->call_script("addundo_editor");
    f->call_script("updateundo_editor");
}

} // namespace

void Frames::event_func_2268()
{
    start_drag(this, Kind::UNIT);
}

void Frames::event_func_2269()
{
    start_drag(this, Kind::LEVEL);
}

void Frames::event_func_2270()
{
    start_drag(this, Kind::SPECIAL);
}

void Frames::event_func_2271()
{
    FrameObject *cur = cursor(this);
    FrameObject *obj = level_object(this, value(editor(this), N));
    if (!in_editor_menu(this) || cur == nullptr || !has_alterables(obj))
        return;
    val(obj, D) = val(cur, D);
    val(obj, E) = val(cur, E);
    obj->set_global_position(frame_x(cur), frame_y(cur));
    set_value(d3(this), E, 1.0);
}

void Frames::event_func_2272()
{
    drop(this, Kind::UNIT);
}

void Frames::event_func_2273()
{
    drop(this, Kind::LEVEL);
}

void Frames::event_func_2274()
{
    drop(this, Kind::SPECIAL);
}

void Frames::event_func_2275()
{
    FrameObject *obj = released(this), *cur = cursor(this);
    if (obj == nullptr || val(cur, D) > 0.0 || val(cur, E) > 0.0)
        return;
    set_value(editor(this), N, 0.0);
    LuaObject::push_int(handle(obj));
    call_script("editordelete");
    call_script("updateundo_editor");
    call_script("setundo_editor");
}

void Frames::event_func_2276()
{
    FrameObject *start = d3(this);
    if (!group_editor || value(start, E) != 1.0)
        return;
    const bool let_go = menu(this) == "editor" && value(controls2(this), D) == 0.0 &&
                        !is_key_pressed(KEY_LCTRL) && !is_mouse_pressed(MOUSE_LEFT) &&
                        value(editor(this), N) == 0.0;
    if (let_go || menu(this) != "editor")
        set_value(start, E, 0.0);
}

// ---- The info line -----------------------------------------------------------------

namespace
{

void display(Frames *f, const std::string &text, const std::string &second)
{
    LuaObject::push_str(text);
    LuaObject::push_str(second);
    LuaObject::push_nil();
    LuaObject::push_str("editorname");
    LuaObject::push_nil();
    LuaObject::push_nil();
    LuaObject::push_bool(1);
    f->call_script("displaylevelname");
}

// The object of the type under the cursor, marking the line as taken.
FrameObject *hovered(Frames *f, int type)
{
    FrameObject *cur = cursor(f);
    if (!f->group_editor || cur == nullptr)
        return nullptr;
    FrameObject *obj = object_by_handle(f, val(cur, F));
    if (obj == nullptr || obj->type_id != type || !has_alterables(obj))
        return nullptr;
    set_value(editor(f), P, 1.0);
    return obj;
}

// The level's own name is due: shown on no script block, dropped on 1.
bool restore_due(Frames *f)
{
    FrameObject *ed = editor(f);
    return f->group_editor && value(ed, P) == 0.0 && flag(ed, 1);
}

void restore(Frames *f, bool with_file)
{
    FrameObject *gen = general(f);
    const std::string &name = string(gen, D), &file = string(gen, C);
    display(f, with_file ? name + " (" + file + ")" : name, file);
    set_flag(editor(f), 1, false);
}

bool may_restore(Frames *f)
{
    return restore_due(f) && value(editor4(f), W) == 0.0;
}

} // namespace

void Frames::event_func_2277()
{
    if (group_editor)
        set_value(editor(this), P, 0.0);
}

void Frames::event_func_2278()
{
    if (FrameObject *marker = hovered(this, TYPE_LEVEL_85))
        display(this, str(marker, E) + " (" + str(marker, D) + ")", str(marker, D));
}

void Frames::event_func_2279()
{
    FrameObject *path = hovered(this, TYPE_PATH_213);
    if (path == nullptr)
        return;
    LuaObject::push_str(str(path, F));
    for (Letter l : {M, N, P})
        LuaObject::push_int(val(path, l));
    call_script("getpathdetails");
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    set_string(vars, B, LuaObject::get_str_return(1));
    display(this, string(vars, B), string(vars, B));
}

void Frames::event_func_2280()
{
    if (FrameObject *special = hovered(this, TYPE_SPECIALOBJECT_265))
        display(this, str(special, F), str(special, F));
}

void Frames::event_func_2281()
{
    if (group_editor && value(editor(this), P) == 1.0)
        set_flag(editor(this), 1, true);
}

void Frames::event_func_2282()
{
    FrameObject *gen = general(this);
    if (may_restore(this) && string(gen, F) != "n" && !string(gen, C).empty())
        restore(this, true);
}

void Frames::event_func_2283()
{
    FrameObject *gen = general(this);
    if (may_restore(this) && string(gen, F) != "n" && string(gen, C).empty())
        restore(this, false);
}

void Frames::event_func_2284()
{
    if (may_restore(this) && string(general(this), F) == "n")
        restore(this, false);
}

void Frames::event_func_2285()
{
    if (restore_due(this) && value(editor4(this), W) == 1.0)
        set_flag(editor(this), 1, false);
}

// ---- Markers' layer and the border --------------------------------------------------

void Frames::event_func_2391()
{
    if (!in_editor_menu(this))
        return;
    const double layer = last_value(this, TYPE_DATAGENERAL5_348, U);
    each(this, TYPE_LEVEL_85, [&](FrameObject *o) { set_value(o, O, layer); });
}

void Frames::event_func_2392()
{
    if (!in_editor_menu(this))
        return;
    FrameObject *gen = general(this);
    const double right = value(gen, K) - 1.0, bottom = value(gen, M) - 1.0;
    const double carried = value(editor(this), N);
    FrameObject *dragged = carried != 0.0 && carried != -1.0 ? referred(carried) : nullptr;
    // A list with none on the border last time and nothing it reads
    // changed has none now: its selection is left empty as the walk leaves
    // it.
    static LevelWalk walk;
    static std::bitset<MAX_OBJECT_ID> kept_before;
    walk.start(this, right, bottom, 0.0, dragged);
    bool any = false;
    const QualifierList &group = qualifiers[LEVEL_OBJECTS];
    for (int n = 0; n < group.count; n++) {
        ObjectList &list = *group.lists[n];
        const size_t type = size_t(&list - instances);
        if (walk.unchanged(int(type)) && !kept_before[type]) {
            list.items[0].next = 0;
            continue;
        }
        bool kept_here = false;
        select_living_plainly(list, [&](FrameObject *o) {
            const double d = peek(o, D), e = peek(o, E);
            const bool on_border = d <= 0.0 || e <= 0.0 || d >= right || e >= bottom;
            const bool kept =
                peek(o, A) == 3.0 && !flag(o, REMOVAL_MARK) && on_border && o != dragged;
            kept_here = kept_here || kept;
            return kept;
        });
        kept_before[type] = kept_here;
        any = any || kept_here;
    }
    if (any)
        for_each(qualifiers[LEVEL_OBJECTS], foreach_instance_clearedgeunits,
                 &Frames::foreach_clearedgeunits_32768_2_0);
}
