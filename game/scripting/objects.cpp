// Written by hand: the script-callable functions that create objects by
// type name, mark and destroy them, and find them by handle, unit id, grid
// position or name. A handle from a script is decoded through the live-object
// registry (and the qualifier bitsets where a list is asked for), so a dead
// or made-up handle names no object and a lookup costs the same whatever the
// frame holds. Walks go newest first, list after list.
#include "generated/frame1_1.h"

#include "generated/createbyname.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/flow/spritefolders.h"
#include "fileops.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "quillog.h"
#include "selection.h"

using namespace sheet;

namespace
{

// The qualifier lists these functions walk.
constexpr int LEVEL_OBJECTS = 0;
constexpr int UNITS = 1;
constexpr int BUTTONS = 7;
constexpr int SPECIALS = 9;
constexpr int COUNTERS = 14;

double arg(int n)
{
    return LuaObject::get_int(n);
}

// Adds a new object to a layer and makes it its type's only selected
// instance, as a create action leaves it.
FrameObject *add_selected(Frames *f, FrameObject *obj, int layer)
{
    f->add_object(obj, layer);
    ObjectList &list = f->instances[obj->type_id];
    list.items[0].next = obj->list_index;
    list.items[obj->list_index].next = 0;
    return obj;
}

// The first living instance of a type that passes test, newest first.
template <class Test> FrameObject *first_of_type(Frames *f, int type, Test test)
{
    ObjectList &list = f->instances[type];
    for (size_t i = list.size(); i >= 1; i--) {
        FrameObject *obj = list.items[i].obj;
        if (alive(obj) && has_alterables(obj) && test(obj))
            return obj;
    }
    return nullptr;
}

// Runs a for-each loop over the selection between a table start and end.
template <class Source>
void answer_table(Frames *f, Source &source, FrameObject *&slot, void (Frames::*body)())
{
    LuaObject::push_return_table_start();
    f->for_each(source, slot, body);
    LuaObject::push_return_table_end();
}

// Frame pixel of a cell coordinate plus a fraction: the grid origin plus
// (cell + fraction) cells of the tile size at the zoom, times the extra
// scale of the editor markers, truncated.
int cell_pixel(double origin, double cell, double fraction, double cell_size)
{
    return to_int(origin + (cell + fraction) * cell_size);
}

struct Grid {
    double x, y, cell;
};

Grid grid(Frames *f, bool extra_scale)
{
    FrameObject *topleft = last(f, TYPE_GAMETOPLEFT_239);
    Grid g{0.0, 0.0, 0.0};
    if (topleft != nullptr) {
        g.x = frame_x(topleft);
        g.y = frame_y(topleft);
    }
    g.cell = last_value(f, TYPE_DATAGENERAL_1, J) * last_value(f, TYPE_DATASPRITE_252, C);
    if (extra_scale)
        g.cell *= last_value(f, TYPE_DATAGENERAL2_153, M);
    return g;
}

void tell_undo(Frames *f)
{
    LuaObject::push_int(1);
    f->call_script("setundo");
}

// Creates an object of the authored type name at (x, y) on layer 0; null
// (logged) for a name that names no type.
FrameObject *create_named(Frames *f, const std::string &name, int x, int y,
                          const char *what)
{
    ObjectCreator create = get_object_creator(name);
    if (create == nullptr) {
        quillog_repeat("no object type", what, ": no object type is named \"", name, "\"");
        return nullptr;
    }
    return add_selected(f, create(x, y), 0);
}

} // namespace

// ---- creating -------------------------------------------------------------

// Also the group of KS_create and KS_effectcreate. A name of no type creates
// nothing and returns nothing. With a pixel, a cell and a layer after the
// name, the object is a level object of the grid: value A 3, cell D and E,
// layer I, at the pixel and shown, set in the order a script sets them
// through the object's proxy. A map's load makes one a cell, and a proxy
// for each was most of the load's time and memory.
void Frames::KS_specialcreate_groups()
{
    FrameObject *obj =
        create_named(this, LuaObject::get_str(1), -24, -24, "KS_specialcreate");
    if (obj == nullptr)
        return;
    if (LuaObject::get_param_count() >= 6) {
        const double px = arg(2), py = arg(3);
        set_value(obj, A, 3.0);
        set_value(obj, D, arg(4));
        set_value(obj, E, arg(5));
        set_value(obj, I, arg(6));
        if (obj->layer != nullptr) {
            obj->set_x(saturate_cast<int>(px + 0.5));
            obj->set_y(saturate_cast<int>(py + 0.5));
        }
        obj->set_visible(true);
    }
    LuaObject::push_int_return(handle(obj));
}

void Frames::KS_emptycreate_groups()
{
    if (!group_play)
        return;
    const std::string name = LuaObject::get_str(1);
    const Grid g = grid(this, false);
    const int x = cell_pixel(g.x, arg(2), 0.5, g.cell);
    const int y = cell_pixel(g.y, arg(3), 0.5, g.cell);
    FrameObject *obj = create_named(this, name, x, y, "KS_emptycreate");
    if (obj == nullptr)
        return;
    LuaObject::push_int_return(handle(obj));
    tell_undo(this);
}

void Frames::KS_editormarker_groups()
{
    FrameObject *marker = add_selected(this, create_editorlineindicator_327(31, -129), 1);
    const Grid g = grid(this, true);
    marker->set_x(cell_pixel(g.x, arg(1), 0.5, g.cell));
    marker->set_y(cell_pixel(g.y, arg(2), 0.5, g.cell));
    set_value(marker, D, arg(1));
    set_value(marker, E, arg(2));
    if (Active *active = dynamic_cast<Active *>(marker))
        active->force_animation(1);
    marker->set_alpha(105);
}

void Frames::KS_massdir_groups()
{
    TileMap *map = last<TileMap>(this, TYPE_TILEMAP_0);
    const int layer = to_int(arg(1));
    const int column = to_int(arg(2));
    const int row = to_int(arg(3));
    if (map == nullptr || map->get_tile_x(layer, column, row) == -1)
        return;
    FrameObject *marker = add_selected(this, create_editormultidir_360(-6, -129), 1);
    marker->set_direction(map->get_sublayer_int(layer, 0, column, row), true);
    const Grid g = grid(this, true);
    marker->set_x(cell_pixel(g.x, column, 0.8, g.cell));
    marker->set_y(cell_pixel(g.y, row, 0.2, g.cell));
}

// ---- marking and removing ---------------------------------------------------

void Frames::KS_delete_groups()
{
    const std::string name = LuaObject::get_str(1);
    each_alive_of(this, BUTTONS, [&](FrameObject *o) {
        if (has_alterables(o) && str(o, B) == name)
            o->destroy();
    });
}

// The units first, then the level objects: the first event's mark keeps the
// second from finding the object again, so the undo step is asked for once.
void Frames::KS_remove_groups()
{
    for (int list : {UNITS, LEVEL_OBJECTS}) {
        if (!group_play)
            return;
        FrameObject *obj = qualifier_by_handle(this, list, arg(1));
        if (obj == nullptr || marked(obj))
            continue;
        set_flag(obj, REMOVAL_MARK, true);
        obj->destroy();
        tell_undo(this);
    }
}

// Marked and out of the units' count, but left in the scene.
void Frames::KS_specialremove_groups()
{
    if (!group_play)
        return;
    FrameObject *obj = qualifier_by_handle(this, UNITS, arg(1));
    if (obj == nullptr || marked(obj))
        return;
    set_flag(obj, REMOVAL_MARK, true);
    set_value(obj, G, arg(2));
    set_value(obj, U, -1.0);
    tell_undo(this);
}

namespace
{

void clean_remove(Frames *f, Letter answer)
{
    FrameObject *obj = object_by_handle(f, arg(1));
    if (obj == nullptr)
        return;
    LuaObject::push_str_return(string(obj, answer));
    set_flag(obj, REMOVAL_MARK, true);
    obj->destroy();
}

} // namespace

void Frames::KS_cleanremove_groups()
{
    clean_remove(this, C);
}

void Frames::KS_cleanspecialremove_groups()
{
    clean_remove(this, B);
}

void Frames::KS_removeblockeffect_groups()
{
    if (!group_play)
        return;
    const double id = arg(1);
    each_alive(
        this, TYPE_INGAMEBLOCKED_237,
        [id](FrameObject *o) { return id == 0.0 || val(o, B) == id; },
        [](FrameObject *o) { o->destroy(); });
}

void Frames::KS_removecounter_groups()
{
    select_listed(qualifiers[COUNTERS],
                  [](FrameObject *o) { return str(o, A) == LuaObject::get_str(1); });
    for_each(qualifiers[COUNTERS], foreach_instance_removecounter,
             &Frames::foreach_removecounter_32828_2_0);
}

void Frames::KS_cleandecors_groups()
{
    each(this, TYPE_LEVELDECOR_328, [](FrameObject *o) { set_value(o, B, 0.0); });
}

void Frames::KS_clearborders_groups()
{
    each(this, TYPE_EDGE_75, [](FrameObject *o) { o->destroy(); });
}

void Frames::KS_resetobjectpos_groups()
{
    if (!group_play)
        return;
    each_alive_of(this, LEVEL_OBJECTS, [](FrameObject *o) { set_value(o, V, 7.0); });
}

// ---- finding ----------------------------------------------------------------

// In play: the handle while the object is unmarked, then nil; in every group:
// the object's cell unless its value A is 4, then {-1, -1}. A script that
// keeps the first result gets the handle or nil in play, the cell elsewhere.
void Frames::KS_findfixed_groups()
{
    if (group_play) {
        FrameObject *obj = object_by_handle(this, arg(1));
        if (obj != nullptr && !marked(obj))
            LuaObject::push_int_return(handle(obj));
    }
    if (group_play)
        LuaObject::push_nil_return();
    FrameObject *obj = object_by_handle(this, arg(1));
    if (obj != nullptr && has_alterables(obj) && val(obj, A) != 4.0) {
        LuaObject::push_return_table_start();
        LuaObject::push_int_return(val(obj, D));
        LuaObject::push_int_return(val(obj, E));
        LuaObject::push_return_table_end();
    }
    LuaObject::push_return_table_start();
    LuaObject::push_int_return(-1);
    LuaObject::push_int_return(-1);
    LuaObject::push_return_table_end();
}

void Frames::KS_getfixed_groups()
{
    if (!group_play)
        return;
    const double id = arg(1);
    FrameObject *obj = first_in_qualifier(this, LEVEL_OBJECTS, [id](FrameObject *o) {
        return has_alterables(o) && !marked(o) && val(o, U) == id;
    });
    if (obj != nullptr)
        LuaObject::push_int_return(handle(obj));
    LuaObject::push_nil_return();
}

void Frames::KS_findunit_fixed_groups()
{
    if (qualifier_by_handle(this, UNITS, arg(1)) != nullptr)
        LuaObject::push_bool_return(1);
    LuaObject::push_bool_return(0);
}

// The loop's body compares each object's type name with argument 1.
void Frames::KS_findunit_editor_groups()
{
    const double d = arg(2), e = arg(3), i = arg(4);
    select_living(qualifiers[LEVEL_OBJECTS], [=](FrameObject *o) {
        return val(o, D) == d && val(o, E) == e && val(o, I) == i && val(o, A) != 4.0;
    });
    for_each(qualifiers[LEVEL_OBJECTS], foreach_instance_findunit_editor,
             &Frames::foreach_findunit_editor_32768_2_0);
    LuaObject::push_int_return(0);
}

// An empty name finds nothing, also units whose name is empty.
void Frames::KS_findlevelunit_groups()
{
    if (!group_play)
        return;
    const std::string name = LuaObject::get_str(1);
    select_living(qualifiers[UNITS], [&](FrameObject *o) {
        return !name.empty() && !marked(o) && str(o, D) == name;
    });
    answer_table(this, qualifiers[UNITS], foreach_instance_ks_findlevelunit,
                 &Frames::foreach_ks_findlevelunit_32769_2_0);
}

void Frames::KS_findspecial_groups()
{
    const std::string name = LuaObject::get_str(1);
    select_living(qualifiers[SPECIALS],
                  [&](FrameObject *o) { return str(o, B) == name; });
    answer_table(this, qualifiers[SPECIALS], foreach_instance_findspecial,
                 &Frames::foreach_findspecial_32776_2_0);
}

void Frames::KS_finddecor_groups()
{
    const double id = arg(1);
    FrameObject *decor = first_of_type(this, TYPE_LEVELDECOR_328,
                                       [id](FrameObject *o) { return val(o, A) == id; });
    if (decor != nullptr)
        LuaObject::push_int_return(handle(decor));
}

// Argument 2 false asks the world's folder, true the shared one; anything
// else neither.
void Frames::KS_findsprite_groups()
{
    const std::string name = LuaObject::get_str(1);
    const int shared = LuaObject::get_bool(2);
    std::string path;
    if (shared == 0 &&
        sprite_file(this, SpriteFolder::WORLD, name, path, "KS_findsprite") &&
        File::file_exists(path))
        LuaObject::push_bool_return(1);
    if (shared == 1 &&
        sprite_file(this, SpriteFolder::SHARED, name, path, "KS_findsprite") &&
        File::file_exists(path))
        LuaObject::push_bool_return(1);
    LuaObject::push_bool_return(0);
}

void Frames::KS_findgates_groups()
{
    if (!group_play)
        return;
    ObjectList &paths = instances[TYPE_PATH_213];
    select_living(paths, [](FrameObject *o) { return !marked(o); });
    answer_table(this, paths, foreach_instance_findgates,
                 &Frames::foreach_findgates_213_2_0);
}

void Frames::KS_findpaths_groups()
{
    if (!group_play)
        return;
    const double column = arg(1), row = arg(2);
    ObjectList &paths = instances[TYPE_PATH_213];
    select_living(paths, [=](FrameObject *o) {
        return !marked(o) && val(o, D) == column && val(o, E) == row;
    });
    answer_table(this, paths, foreach_instance_findpaths,
                 &Frames::foreach_findpaths_213_2_0);
}

void Frames::KS_findpath_id_groups()
{
    if (!group_play)
        return;
    const double id = arg(1);
    FrameObject *path = first_of_type(this, TYPE_PATH_213, [id](FrameObject *o) {
        return !marked(o) && val(o, Q) == id;
    });
    if (path != nullptr)
        LuaObject::push_int_return(handle(path));
    LuaObject::push_nil_return();
}

// Marked units too.
void Frames::KS_getunits_groups()
{
    if (!group_play)
        return;
    select_living(qualifiers[UNITS], [](FrameObject *) { return true; });
    answer_table(this, qualifiers[UNITS], foreach_instance_getunits,
                 &Frames::foreach_getunits_32769_2_0);
}

// ---- the editor's pick and tile placer ------------------------------------

void Frames::KS_pickobject_groups()
{
    set_value(last(this, TYPE_DATAEDITOR_194), H, 10.0);
    set_string(last(this, TYPE_EDITORLEVELPLACER_84), A, LuaObject::get_str(1));
    start_loop(LOOP_HOTBAR_UPDATESLOT, 1);
    start_loop(LOOP_UPDATECURSOR, 1);
    start_loop(LOOP_HOTBAR_PICKSELECTED, 1);
}

void Frames::KS_pickedtile_groups()
{
    LuaObject::push_str_return(string(this, TYPE_EDITORLEVELPLACER_84, A));
}

void Frames::KS_movetileplacer_groups()
{
    FrameObject *placer = last(this, TYPE_EDITORTILEPLACER_195);
    set_value(placer, D, arg(1));
    set_value(placer, E, arg(2));
}

void Frames::KS_showtileplacer_groups()
{
    set_value(last(this, TYPE_EDITORTILEPLACER_195), T, arg(1));
}
