// Written by hand: the editor's hotbar and the canvas's copy family. Ten
// slots (a button and a thumbnail each, made by the scripts, found by slot
// number) hold recently picked objects like a recently-used list that
// steps over locked slots; a level save writes them into the level's
// [hotbar] group and a load reads them back. Copy makes the object under
// the cursor the current object, cut also removes it, copying an empty
// cell drops the current object and emptying a cell clears it on every
// layer.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "quillog.h"
#include "run.h"

#include <string>

using namespace sheet;

namespace
{

constexpr int SLOTS = 10;
constexpr int MOUSE_LEFT = 1, MOUSE_MIDDLE = 2;

// The newest-first instances of a slot, at most as many as the list holds;
// kept in a fixed buffer so a queue pass allocates nothing.
struct Slot {
    // Matches past the 64th are skipped by the count test in slot_of, so a crowded slot cannot
    // write beyond the buffer.
    static constexpr int MAX = 64;
    FrameObject *items[MAX];
    int count = 0;
    // Valid only while count is above zero: items is left uninitialised, so callers test count
    // before they use the front.
    FrameObject *front() const { return items[0]; }
};

// Value B of a button or thumbnail is its slot number. keep is asked after that number matches, so
// a filter such as "not locked" or "same name" sees objects of the wanted slot alone.
template <class Keep> Slot slot_of(Frames *f, int type, double slot, Keep keep)
{
    Slot s;
    each_alive(
        f, type, [&](FrameObject *o) { return val(o, B) == slot && keep(o); },
        [&](FrameObject *o) {
            if (s.count < Slot::MAX)
                s.items[s.count++] = o;
        });
    return s;
}
Slot buttons_of(Frames *f, double slot)
{
    return slot_of(f, TYPE_EDITORHOTBARBUTTON_351, slot,
                   [](FrameObject *) { return true; });
}
Slot thumbnails_of(Frames *f, double slot)
{
    return slot_of(f, TYPE_EDITORTHUMBNAILHOTBAR_353, slot,
                   [](FrameObject *) { return true; });
}

INI *level_ini(Frames *f)
{
    return last<INI>(f, TYPE_INILEVELS_159);
}

// The pass number of a fast loop doubles as the slot number, which is how one loop body serves all
// ten slots.
double loop_index(Frames *f, FastLoop loop)
{
    return f->fast_loops[loop].index;
}

// A target is an object name for the scripts; one that would break the
// INI line it is stored on is kept as no target.
std::string storable(const std::string &target, const char *where)
{
    // The length 3 is needed: built from the literal alone, the string would end at the NUL and
    // the search would miss that character.
    if (target.find_first_of(std::string("\r\n\0", 3)) == std::string::npos)
        return target;
    quillog_line(where, ": a hotbar target holds a line break or NUL; kept empty");
    return std::string();
}

// The n-th thumbnail shows the n-th button's target, the buttons repeating.
void pair_targets(const Slot &thumbs, const Slot &buttons, bool show)
{
    // buttons must not be empty, since its count is the divisor; both callers return early in that
    // case. With 2 buttons and 3 thumbnails, thumbnails 0, 1 and 2 take the targets of buttons 0,
    // 1 and 0.
    for (int k = 0; k < thumbs.count; k++) {
        set_string(thumbs.items[k], A, str(buttons.items[k % buttons.count], A));
        if (show)
            thumbs.items[k]->set_visible(true);
    }
}

// Needs at least one button and one thumbnail, as it takes the front of both. The script reads its
// arguments by position, so the order target, thumbnail handle, slot has to stay.
void tell_thumbnail(Frames *f, const Slot &buttons, const Slot &thumbs, double slot)
{
    LuaObject::push_str(str(buttons.front(), A));
    LuaObject::push_int(handle(thumbs.front()));
    LuaObject::push_int(slot);
    f->call_script("hotbar_updatethumbnail");
}

// One pass turns a loop into a plain subroutine call; the loops started this way do their work
// without using the index.
void run(Frames *f, FastLoop loop)
{
    f->start_loop(loop, 1);
}

// ---- copy and cut ------------------------------------------------------------

bool is_path(FrameObject *o)
{
    return str(o, A) == "path";
}

double tool(Frames *f)
{
    return value(editor2(f), N);
}

// The canvas may take a copy: no tutorial, no carried selection (unless
// the event leaves that out), not the select tool, a mode that places,
// nothing hovered in a menu.
bool copy_ready(Frames *f, bool test_carried)
{
    // Events 2169 and 2171 pass false for test_carried, so the copy control still takes a path, or
    // clears on an empty cell, while V of editor4 is nonzero. The other users pass true.
    const double mode = value(editor(f), B);
    return in_editor_menu(f) && !tutorial(f) &&
           (!test_carried || value(editor4(f), V) == 0.0) && tool(f) != 4.0 &&
           mode != 4.0 && mode != 1.0 && value(editor2(f), A) == 0.0;
}

FrameObject *under_cursor(Frames *f)
{
    // F of the cursor holds the handle of the hovered object and is 0 over an empty cell, the
    // value cell_empty tests.
    FrameObject *obj = level_object(f, value(cursor(f), F));
    return has_alterables(obj) ? obj : nullptr;
}

bool cell_empty(Frames *f)
{
    return value(cursor(f), F) == 0.0;
}

bool shift_click()
{
    return is_mouse_pressed_once(MOUSE_LEFT) && is_key_pressed(KEY_LSHIFT);
}

bool copy_input(Frames *f)
{
    return value(controls2(f), C) == 1.0;
}

bool pad_cut(Frames *f)
{
    return value(controls(f), N) == -1.0;
}

// The placer goes first and the object to copy second. The loops that callers run afterwards read
// the current object from the placer, so this call has to come before them.
void ask_copy(Frames *f, FrameObject *obj)
{
    LuaObject::push_int(handle(placer(f)));
    LuaObject::push_int(handle(obj));
    f->call_script("copytile");
}

void copy_with_hotbar(Frames *f, FrameObject *obj)
{
    // A nonzero H makes start_drag in drag.cpp return, so the press that copies does not also pick
    // the object up.
    set_value(editor(f), H, 10.0);
    ask_copy(f, obj);
    // The order matters: the slot update reads the placer that the script has just been given, and
    // the selection is looked up by name, so it has to wait until the queue has stored that name
    // in a slot.
    run(f, LOOP_HOTBAR_UPDATESLOT);
    run(f, LOOP_UPDATECURSOR);
    run(f, LOOP_HOTBAR_PICKSELECTED);
    run(f, LOOP_COPYTILE_ERASER);
    play_variant(f, "editor_chk", 5);
}

// Used for paths: the queue and the selected slot are left alone, so copying a path does not push
// an object out of the hotbar.
void copy_without_hotbar(Frames *f, FrameObject *obj)
{
    set_value(editor(f), H, 10.0);
    ask_copy(f, obj);
    run(f, LOOP_UPDATECURSOR);
    run(f, LOOP_COPYTILE_ERASER);
    play_variant(f, "editor_chk", 5);
}

void clear_current(Frames *f)
{
    FrameObject *p = placer(f);
    set_string(p, A, "");
    // The slot update copies D and E from the placer, so this -1 pair is what a slot would receive
    // as its X and Y.
    for (Letter l : {D, E, F, G})
        set_value(p, l, -1.0);
}

// Follows the same order as copy_with_hotbar, with the placer cleared here instead of filled by
// the script.
void clear_with_eraser_check(Frames *f)
{
    set_value(editor(f), H, 10.0);
    clear_current(f);
    run(f, LOOP_HOTBAR_UPDATESLOT);
    run(f, LOOP_UPDATECURSOR);
    run(f, LOOP_HOTBAR_PICKSELECTED);
    run(f, LOOP_COPYTILE_ERASER);
    play_variant(f, "editor_chk", 5);
}

void cut(Frames *f, FrameObject *obj, bool hotbar)
{
    FrameObject *cur = cursor(f);
    set_value(editor(f), H, 10.0);
    // The handle is parked in this value and read back for removetile once the copy and the loops
    // are done.
    set_value(last(f, TYPE_DATAVARS_55), A, handle(obj));
    // The copy comes before the removal because the script is handed the live object as its
    // source.
    ask_copy(f, obj);
    if (hotbar)
        run(f, LOOP_HOTBAR_UPDATESLOT);
    run(f, LOOP_UPDATECURSOR);
    LuaObject::push_int(last_value(f, TYPE_DATAVARS_55, A));
    LuaObject::push_int(value(cur, D));
    LuaObject::push_int(value(cur, E));
    f->call_script("removetile");
    set_value(editor3(f), P, 1.0);
    set_value(editor3(f), S, 1.0);
    // For a path hotbar is false, and both the slot update and this selection are left out, as in
    // copy_without_hotbar.
    if (hotbar)
        run(f, LOOP_HOTBAR_PICKSELECTED);
    set_value(cursor(f), G, 0.0);
    play_variant(f, "editor_chuk", 5);
}

// Unlike clear_with_eraser_check this does not run the eraser loop, and it also resets G of the
// cursor as cut does.
void clear_cell_pick(Frames *f)
{
    set_value(editor(f), H, 10.0);
    clear_current(f);
    run(f, LOOP_HOTBAR_UPDATESLOT);
    run(f, LOOP_UPDATECURSOR);
    run(f, LOOP_HOTBAR_PICKSELECTED);
    set_value(cursor(f), G, 0.0);
    play_variant(f, "editor_chk", 5);
}

// An ordinary object, or one that is not a path, under the cursor.
FrameObject *cut_target(Frames *f, bool path)
{
    // Left Ctrl with the middle button belongs to event 2179, which empties the whole cell.
    // Without this test the same click would cut the object as well.
    if (!copy_ready(f, true) || is_key_pressed(KEY_LCTRL))
        return nullptr;
    FrameObject *obj = under_cursor(f);
    return obj != nullptr && is_path(obj) == path ? obj : nullptr;
}

// Needs an empty cell where cut_target needs an object, so the middle button and the pad control
// can each serve both actions.
bool clear_ready(Frames *f)
{
    return copy_ready(f, true) && !is_key_pressed(KEY_LCTRL) && cell_empty(f);
}

void empty_cell(Frames *f)
{
    FrameObject *cur = cursor(f);
    // Row 0 and column 0 belong to the level's border, so a cell there is refused. The negated
    // comparisons also turn down a NaN, which a test for <= 0 would let through.
    if (!in_editor_menu(f) || tutorial(f) || value(editor4(f), V) != 0.0 ||
        value(editor(f), B) != 0.0 || value(editor2(f), A) != 0.0 ||
        !(value(cur, D) > 0.0) || !(value(cur, E) > 0.0))
        return;
    set_value(editor(f), H, 10.0);
    set_value(editor3(f), J, value(editor(f), I));
    TileMap *map = last<TileMap>(f, TYPE_TILEMAP_0);
    // A map with 3 layers gives 5 passes: 0 to 2 clear a tile and remove objects, 3 and 4 remove
    // objects only. Without a map there are still 2 passes.
    f->start_loop(LOOP_EMPTYTILE, (map == nullptr ? 0 : map->get_layer_count()) + 2);
    play_variant(f, "editor_chuk", 5);
}

// The first level object of the cursor's cell on a layer whose kind passes.
template <class Kind> void remove_in_cell(Frames *f, double layer, Kind kind, bool marked)
{
    // At most one object is removed per call. has_alterables is tested first in the search because
    // the comparisons after it read the object's values.
    FrameObject *cur = cursor(f);
    const double d = value(cur, D), e = value(cur, E);
    FrameObject *found = first_in_qualifier(f, LEVEL_OBJECTS, [&](FrameObject *o) {
        return has_alterables(o) && peek(o, D) == d && peek(o, E) == e &&
               peek(o, I) == layer && kind(str(o, C));
    });
    if (found == nullptr)
        return;
    LuaObject::push_int(handle(found));
    LuaObject::push_int(d);
    LuaObject::push_int(e);
    // Level and special objects are removed with an extra true argument, and the undo script is
    // then called to reset; ordinary objects get neither.
    if (marked)
        LuaObject::push_bool(1);
    f->call_script("removetile");
    if (marked)
        f->call_script("resetundo_editor");
}

} // namespace

// ---- storage -------------------------------------------------------------------

void Frames::loop_loadhotbar_0()
{
    if (!group_editor)
        return;
    const double i = loop_index(this, LOOP_LOADHOTBAR);
    const Slot buttons = buttons_of(this, i);
    if (buttons.count == 0)
        return;
    // A slot without a thumbnail is left as it was, buttons included, because the script call at
    // the end needs a thumbnail handle.
    const Slot thumbs = thumbnails_of(this, i);
    if (thumbs.count == 0)
        return;
    INI *ini = level_ini(this);
    // The slot number is the start of each key: slot 3 uses 3X, 3Y, 3fixed and 3target.
    // loop_savehotbar_0 writes the same keys, so a renamed key has to change in both places.
    const std::string n = fast_itoa(to_int(i));
    for (int k = 0; k < buttons.count; k++) {
        FrameObject *b = buttons.items[k];
        val(b, D) = ini == nullptr ? 0 : ini->get_value_int("hotbar", n + "X", 0);
        val(b, E) = ini == nullptr ? 0 : ini->get_value_int("hotbar", n + "Y", 0);
        val(b, C) = ini == nullptr ? 0 : ini->get_value_int("hotbar", n + "fixed", 0);
        set_string(b, A,
                   ini == nullptr
                       ? std::string()
                       : storable(ini->get_string("hotbar", n + "target"), "loadhotbar"));
    }
    // The thumbnails take their targets but keep their visibility; showing them is left to the
    // queue or the scripts.
    pair_targets(thumbs, buttons, false);
    tell_thumbnail(this, buttons, thumbs, i);
}

void Frames::loop_savehotbar_0()
{
    if (!group_editor)
        return;
    const double i = loop_index(this, LOOP_SAVEHOTBAR);
    const Slot buttons = buttons_of(this, i);
    INI *ini = level_ini(this);
    if (buttons.count == 0 || ini == nullptr)
        return;
    // The front button speaks for its slot, while loading gives the stored entry to all the slot's
    // buttons, so duplicates agree again after a load.
    FrameObject *b = buttons.front();
    const std::string n = fast_itoa(to_int(i));
    // The target is checked on saving as well as on loading, since a line break written here would
    // split the entry and the rest could be read as another key.
    ini->set_string("hotbar", n + "target", storable(str(b, A), "savehotbar"));
    ini->set_value_int("hotbar", n + "X", to_int(val(b, D)));
    ini->set_value_int("hotbar", n + "Y", to_int(val(b, E)));
    ini->set_value_int("hotbar", n + "fixed", to_int(val(b, C)));
}

void Frames::loop_load_hotbar_default_0()
{
    if (!group_editor)
        return;
    call_script("editor_defaulthotbar");
    // This has to follow the script, so that a thumbnail it may have shown does not stay visible
    // over another menu.
    if (group_editor && menu(this) != "editor")
        each(this, TYPE_EDITORTHUMBNAILHOTBAR_353,
             [](FrameObject *o) { o->set_visible(false); });
}

void Frames::loop_clear_hotbar_0()
{
    if (!group_editor)
        return;
    each(this, TYPE_EDITORTHUMBNAILHOTBAR_353, [](FrameObject *o) {
        set_string(o, A, "");
        o->set_visible(false);
    });
    each(this, TYPE_EDITORHOTBARBUTTON_351, [](FrameObject *o) {
        if (!has_alterables(o))
            return;
        set_string(o, A, std::string());
        // C is the lock, so setting it to 0 reopens the slot to the queue, which passes over slots
        // where it is not 0.
        val(o, C) = 0.0;
        val(o, D) = -1.0;
        val(o, E) = -1.0;
    });
}

// ---- the queue -------------------------------------------------------------------

void Frames::loop_hotbar_updateslot_0()
{
    FrameObject *e4 = editor4(this), *p = placer(this);
    if (group_editor) {
        // Value B is the "already in the hotbar" flag that the check loop raises. It has to be
        // lowered first, or an earlier hit would stop the new object from entering.
        set_value(e4, B, 0.0);
        // String A, D and E of editor4 are the entry the queue carries. String A is separate from
        // value A, which holds the number of the selected slot.
        set_string(e4, A, string(p, A));
        set_value(e4, D, value(p, D));
        set_value(e4, E, value(p, E));
        start_loop(LOOP_HOTBAR_UPDATEQUEUECHECK, SLOTS);
    }
    // An object that already has a slot keeps it: the queue does not run, and nothing moves to the
    // front.
    if (group_editor && value(editor4(this), B) == 0.0)
        start_loop(LOOP_HOTBAR_UPDATEQUEUE, SLOTS);
}

// Runs the same check and queue but does not fill the carried entry from the placer, so string A,
// D and E of editor4 must be set before this loop starts.
void Frames::loop_hotbar_updateslot_custom_0()
{
    if (group_editor) {
        set_value(editor4(this), B, 0.0);
        start_loop(LOOP_HOTBAR_UPDATEQUEUECHECK, SLOTS);
    }
    if (group_editor && value(editor4(this), B) == 0.0)
        start_loop(LOOP_HOTBAR_UPDATEQUEUE, SLOTS);
}

void Frames::loop_hotbar_updatequeuecheck_0()
{
    if (!group_editor)
        return;
    const double i = loop_index(this, LOOP_HOTBAR_UPDATEQUEUECHECK);
    const std::string &carried = string(editor4(this), A);
    // The lock is not tested here, so an object in a locked slot also counts as present and is not
    // queued a second time.
    const Slot same = slot_of(this, TYPE_EDITORHOTBARBUTTON_351, i,
                              [&](FrameObject *o) { return str(o, A) == carried; });
    if (same.count > 0)
        set_value(editor4(this), B, 1.0);
}

// The carried entry and the slot's change places; a locked slot is passed.
void Frames::loop_hotbar_updatequeue_0()
{
    if (!group_editor)
        return;
    const double i = loop_index(this, LOOP_HOTBAR_UPDATEQUEUE);
    // Returning on a locked slot leaves the carried entry untouched for the next pass. With slots
    // a, b (locked), c and a new x, slot 0 takes x, slot 1 keeps b and slot 2 takes a, while c is
    // carried on; what is still carried after the last slot drops out.
    const Slot buttons = slot_of(this, TYPE_EDITORHOTBARBUTTON_351, i,
                                 [](FrameObject *o) { return val(o, C) == 0.0; });
    if (buttons.count == 0)
        return;
    const Slot thumbs = thumbnails_of(this, i);
    if (thumbs.count == 0)
        return;
    FrameObject *e4 = editor4(this);
    if (!has_alterables(e4))
        return;
    // String B, F and G hold the incoming entry during the swap. The slot's old entry must be read
    // from the front button before the loop below overwrites it.
    set_string(e4, B, str(e4, A));
    val(e4, F) = val(e4, D);
    val(e4, G) = val(e4, E);
    FrameObject *first = buttons.front();
    set_string(e4, A, str(first, A));
    val(e4, D) = val(first, D);
    val(e4, E) = val(first, E);
    for (int k = 0; k < buttons.count; k++) {
        FrameObject *b = buttons.items[k];
        set_string(b, A, str(e4, B));
        val(b, D) = val(e4, F);
        val(b, E) = val(e4, G);
    }
    pair_targets(thumbs, buttons, true);
    tell_thumbnail(this, buttons, thumbs, i);
}

// The newest slot holding the current object becomes the selected one.
void Frames::loop_hotbar_pickselected_0()
{
    if (!group_editor)
        return;
    const std::string &name = string(placer(this), A);
    FrameObject *found = nullptr;
    each_alive(
        this, TYPE_EDITORHOTBARBUTTON_351,
        [&](FrameObject *o) { return str(o, A) == name; },
        [&](FrameObject *o) {
            if (found == nullptr)
                found = o;
        });
    // When no slot holds the name, the previous selection stays.
    if (found != nullptr)
        set_value(editor4(this), A, val(found, B));
}

// The way back from a copy: the selected slot's entry becomes the current object, and the cursor
// is refreshed after the placer has changed. Leaving the select tool, number 4, is a separate step
// that also happens when the slot has no button.
void Frames::loop_hotbar_updatetile_0()
{
    if (in_editor_menu(this)) {
        const Slot buttons = buttons_of(this, value(editor4(this), A));
        if (buttons.count > 0) {
            FrameObject *p = placer(this), *b = buttons.front();
            set_string(p, A, str(b, A));
            set_value(p, D, val(b, D));
            set_value(p, E, val(b, E));
            run(this, LOOP_UPDATECURSOR);
        }
    }
    if (group_editor && tool(this) == 4.0)
        select_tool(this, 0.0);
}

// ---- copy, cut, empty cell ----------------------------------------------------------

void Frames::event_func_2167()
{
    if (!copy_input(this) || !copy_ready(this, true))
        return;
    FrameObject *obj = under_cursor(this);
    if (obj != nullptr && !is_path(obj))
        copy_with_hotbar(this, obj);
}

void Frames::event_func_2168()
{
    if (!group_editor || !shift_click() || !copy_ready(this, true))
        return;
    FrameObject *obj = under_cursor(this);
    if (obj != nullptr && !is_path(obj))
        copy_with_hotbar(this, obj);
}

void Frames::event_func_2169()
{
    if (!copy_input(this) || !copy_ready(this, false))
        return;
    FrameObject *obj = under_cursor(this);
    if (obj != nullptr && is_path(obj))
        copy_without_hotbar(this, obj);
}

void Frames::event_func_2170()
{
    if (!group_editor || !shift_click() || !copy_ready(this, true))
        return;
    FrameObject *obj = under_cursor(this);
    if (obj != nullptr && is_path(obj))
        copy_without_hotbar(this, obj);
}

void Frames::event_func_2171()
{
    if (copy_input(this) && copy_ready(this, false) && cell_empty(this))
        clear_with_eraser_check(this);
}

// With the level-icon brush a Shift click on an empty cell places an icon
// (the placing events), so it does not drop the brush first.
void Frames::event_func_2172()
{
    if (group_editor && shift_click() && copy_ready(this, true) && cell_empty(this) &&
        string(placer(this), A) != "level")
        clear_with_eraser_check(this);
}

void Frames::event_func_2173()
{
    if (!group_editor || !is_mouse_pressed_once(MOUSE_MIDDLE))
        return;
    if (FrameObject *obj = cut_target(this, false))
        cut(this, obj, true);
}

void Frames::event_func_2174()
{
    if (!pad_cut(this))
        return;
    if (FrameObject *obj = cut_target(this, false))
        cut(this, obj, true);
}

void Frames::event_func_2175()
{
    if (!group_editor || !is_mouse_pressed_once(MOUSE_MIDDLE))
        return;
    if (FrameObject *obj = cut_target(this, true))
        cut(this, obj, false);
}

void Frames::event_func_2176()
{
    if (!pad_cut(this))
        return;
    if (FrameObject *obj = cut_target(this, true))
        cut(this, obj, false);
}

void Frames::event_func_2177()
{
    if (group_editor && is_mouse_pressed_once(MOUSE_MIDDLE) && clear_ready(this))
        clear_cell_pick(this);
}

void Frames::event_func_2178()
{
    if (pad_cut(this) && clear_ready(this))
        clear_cell_pick(this);
}

void Frames::event_func_2179()
{
    if (group_editor && is_mouse_pressed_once(MOUSE_MIDDLE) && is_key_pressed(KEY_LCTRL))
        empty_cell(this);
}

void Frames::event_func_2180()
{
    if (group_editor && value(controls2(this), Z) == 1.0)
        empty_cell(this);
}

void Frames::loop_copytile_eraser_0()
{
    // Tool 6 gives way to tool 0 once the placer names an object; with no current object it stays
    // selected.
    if (group_editor && tool(this) == 6.0 && !string(placer(this), A).empty())
        select_tool(this, 0.0);
}

// One layer of the cell per pass; the passes past the map's layers still
// remove objects standing on those layers.
void Frames::loop_emptytile_0()
{
    if (!group_editor)
        return;
    const int i = fast_loops[LOOP_EMPTYTILE].index;
    FrameObject *cur = cursor(this);
    TileMap *map = last<TileMap>(this, TYPE_TILEMAP_0);
    if (map != nullptr && i < map->get_layer_count()) {
        // clear_tile takes no layer, so the current layer has to be set first.
        map->set_current_layer(i);
        map->clear_tile(to_int(value(cur, D)), to_int(value(cur, E)));
        set_value(editor(this), I, i);
    }
    // The three filters split the objects as of_kind does in drag.cpp, so one pass can remove up
    // to three objects, one of each kind.
    remove_in_cell(
        this, i,
        [](const std::string &k) { return k != "level" && k != "specialobject"; }, false);
    remove_in_cell(
        this, i, [](const std::string &k) { return k == "level"; }, true);
    remove_in_cell(
        this, i, [](const std::string &k) { return k == "specialobject"; }, true);
    const double kept = value(editor3(this), J);
    set_value(editor(this), I, kept);
    if (map != nullptr)
        map->set_current_layer(to_int(kept));
}
