// Written by hand: the canvas's shortcuts over the whole level. Undo, the
// object-word swap and the palette's view swap hand their work to the
// scripts; special objects stay hidden unless the editor's mode is on. A
// test play saves a temporary copy and switches to play. D, W, A and S (or
// the second stick with the pad's modifier) move everything by a cell;
// Ctrl+Delete empties the level; E on a map marker saves the level and
// opens the marker's. The debug keys call the scripts' debug helpers and
// set fixed room sizes.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "game/canvas/testplay.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "pathguard.h"
#include "quillog.h"
#include "run.h"

#include <string>

using namespace sheet;

namespace
{

constexpr int KEY_DELETE = 127, KEY_SPACE = 32;
constexpr double MODE_EDITOR = 5.0;

FrameObject *controls3(Frames *f)
{
    return last(f, TYPE_DATACONTROLSEDITOR3_363);
}

bool no_cooldown(Frames *f)
{
    return value(editor(f), H) == 0.0;
}

bool no_selection(Frames *f)
{
    return value(editor4(f), V) == 0.0;
}

bool nothing_carried(Frames *f)
{
    return value(editor(f), N) == 0.0;
}

bool ctrl()
{
    return is_key_pressed(KEY_LCTRL);
}

} // namespace

// ---- Undo and the swaps --------------------------------------------------------------

void Frames::event_func_2313()
{
    if (!in_editor_menu(this)) {
        forget_waiting_keys();
        return;
    }
    const bool pressed = ctrl() && is_key_pressed_once('z');
    if (editor_work != 0) {
        if (pressed)
            keep_waiting_key('z');
        return;
    }
    // A Ctrl+Z that waited acts now; one pressed meanwhile waits behind it.
    const bool waited = waiting_key() == 'z';
    if (pressed && waiting_key() != 0)
        keep_waiting_key('z');
    const bool by_button = button_pressed(this, "undo") && no_cooldown(this);
    const bool by_keys = nothing_carried(this) && !tutorial(this) && no_selection(this) &&
                         (waited || (pressed && waiting_key() == 0));
    if (waited)
        take_waiting_key();
    const bool by_pad = nothing_carried(this) && no_cooldown(this) && no_selection(this) &&
                        value(controls(this), T) == 1.0;
    if (!by_button && !by_keys && !by_pad)
        return;
    call_script("doundo_editor");
    if (LuaObject::get_bool_return(1))
        editor_work = 2;
    set_value(editor(this), H, 15.0);
    play_variant(this, "undo", 5);
}

void Frames::event_func_2314()
{
    FrameObject *e2 = editor2(this);
    if (!group_editor || value(controls2(this), G) != 1.0 || menu(this) != "currobjlist" ||
        value(e2, M) != 1.0 || tutorial(this))
        return;
    val(e2, K) = 1.0 - val(e2, K);
    LuaObject::push_str("currobjlist_update_objects");
    call_script("submenu");
    set_value(editor(this), H, 5.0);
    val(e2, H) = 1.0;
    set_value(editor3(this), X, 0.0);
}

void Frames::event_func_2315()
{
    if (!in_editor_menu(this) || value(editor(this), B) != 0.0)
        return;
    const bool by_wheel = value(controls2(this), G) == 1.0 && !tutorial(this);
    const bool by_button = button_pressed(this, "swap") && no_cooldown(this);
    const bool by_keys = is_key_pressed_once('r') && !tutorial(this) && no_cooldown(this) && ctrl();
    if (!by_wheel && !by_button && !by_keys)
        return;
    FrameObject *e2 = editor2(this);
    set_value(e2, K, 1.0 - value(e2, K));
    LuaObject::push_int(placer(this) ? handle(placer(this)) : 0.0);
    LuaObject::push_float(last_value(this, TYPE_DATAGENERAL5_348, V));
    call_script("objectwordswap");
    start_loop(LOOP_UPDATECURSOR, 1);
    set_value(editor(this), H, 5.0);
    set_value(e2, H, 1.0);
    if (FrameObject *cur = cursor(this)) {
        val(cur, B) = val(cur, D);
        val(cur, C) = val(cur, E);
        val(cur, G) = 1.0;
        show(cur);
        cur->set_global_position(170, -146);
        val(cur, V) = 1.0;
    }
}

void Frames::event_func_2316()
{
    if (group_editor && (string(general(this), F) == "n" || value(editor2(this), S) == 0.0))
        each(this, TYPE_SPECIALOBJECT_265, hide);
}

// ---- Test play ---------------------------------------------------------------------

void sheet::start_test_play(Frames *f, bool clear_moves)
{
    FrameObject *e3 = editor3(f), *ed = editor(f);
    set_value(e3, O, 1.0);
    set_value(ed, B, 0.0);
    set_value(ed, I, value(e3, J));
    if (clear_moves) {
        FrameObject *moves = last(f, TYPE_DATACONTROLS_202);
        for (Letter l : {B, C, K, L})
            set_value(moves, l, 0.0);
    }
    if (save_for_test(f))
        f->start_loop(LOOP_SWAPEDITOR, 1);
}

bool sheet::save_for_test(Frames *f)
{
    f->start_loop(LOOP_TEMPSAVE, 1);
    if (last_tempsave_written())
        return true;
    // A test of an older copy would come back as the level and be saved
    // over it: without a fresh copy the editor stays as it is.
    quillog_line("test play: the temporary copy could not be written; no test");
    set_value(editor3(f), O, 0.0);
    tell_player(f, "editor_testfailed");
    return false;
}

void Frames::event_func_2343()
{
    FrameObject *gen = general(this);
    if (!in_editor_menu(this) || value(gen, C) != MODE_EDITOR || value(gen, S) != 0.0 ||
        value(gen, O) != 0.0 || !no_cooldown(this) || !no_selection(this) ||
        !nothing_carried(this))
        return;
    if (button_pressed(this, "test") || value(controls3(this), I) == 1.0)
        start_test_play(this, true);
}

// ---- Moving the whole level --------------------------------------------------------

namespace
{

bool may_move(Frames *f)
{
    return in_editor_menu(f) && value(editor(f), B) == 0.0 && no_cooldown(f);
}

bool key_move(Frames *f, int key)
{
    return may_move(f) && is_key_pressed(key) && !ctrl() && !tutorial(f) &&
           value(controls(f), C) == 0.0 && last_value(f, TYPE_DATA3D_366, K) == 0.0;
}

bool stick_move(Frames *f, Letter axis, double push)
{
    return may_move(f) && value(controls(f), axis) == push &&
           value(controls2(f), W) == 1.0 && value(controls(f), C) == 1.0;
}

// A whole-level move the script budget stopped part-way is taken back by
// the scripts, and the move stays off (the stopped global is skipped) until
// the level is opened again: the player is told, here and at each press.
bool move_stopped(Frames *f)
{
    if (!LuaObject::is_call_stopped("editor_moveall"))
        return false;
    put_move_back(f);
    return true;
}

} // namespace

void sheet::put_move_back(Frames *f)
{
    // Stopped in its first call or in its work over later ticks.
    note_stop_told("editor_work");
    f->call_script("editor_moveall_stopped");
    const bool back = !LuaObject::is_call_stopped("editor_moveall_stopped");
    quillog_line("Editor: the whole-level move was stopped; ",
                 back ? "the level is as before it" : "putting the level back was stopped too");
    tell_player(f, back ? "editor_movestopped" : "editor_movebroken");
}

namespace
{

void move_all(Frames *f, int direction, bool marks_first)
{
    if (move_stopped(f))
        return;
    if (marks_first)
        set_value(editor3(f), P, 1.0);
    LuaObject::push_int(direction);
    f->call_script("editor_moveall");
    const bool goes_on = LuaObject::get_bool_return(1);
    if (move_stopped(f))
        return;
    // A level full of units moves over ticks, as a fill does.
    if (goes_on)
        f->editor_work = 3;
    if (!marks_first)
        set_value(editor3(f), P, 1.0);
    set_value(editor(f), H, 7.0);
    set_flag(last(f, TYPE_DATAGENERAL5_348), 1, false);
    each(f, TYPE_EDITORMULTIDIR_360, destroy);
    play_variant(f, "move", 6);
}

} // namespace

void Frames::event_func_2291()
{
    if (key_move(this, 'd'))
        move_all(this, 0, true);
}

void Frames::event_func_2292()
{
    if (key_move(this, 'w'))
        move_all(this, 1, false);
}

void Frames::event_func_2293()
{
    if (key_move(this, 'a'))
        move_all(this, 2, false);
}

void Frames::event_func_2294()
{
    if (key_move(this, 's'))
        move_all(this, 3, false);
}

void Frames::event_func_2295()
{
    if (stick_move(this, I, 1.0))
        move_all(this, 0, true);
}

void Frames::event_func_2296()
{
    if (stick_move(this, J, -1.0))
        move_all(this, 1, true);
}

void Frames::event_func_2297()
{
    if (stick_move(this, I, -1.0))
        move_all(this, 2, true);
}

void Frames::event_func_2298()
{
    if (stick_move(this, J, 1.0))
        move_all(this, 3, true);
}

// ---- Clearing the level, opening a marker's level ------------------------------------

void Frames::event_func_2299()
{
    // Not while an object is carried: it would be destroyed under the drag.
    if (!in_editor_menu(this) || value(editor(this), B) != 0.0 || !no_cooldown(this) ||
        tutorial(this) || !no_selection(this) || !nothing_carried(this))
        return;
    FrameObject *any = first_in_qualifier(this, LEVEL_OBJECTS, [](FrameObject *o) {
        return has_alterables(o) && peek(o, A) == 3.0;
    });
    if (any == nullptr || !is_key_pressed_once(KEY_DELETE) || !ctrl())
        return;
    start_loop(LOOP_EDITOR_CLEARMAP, 1);
    LuaObject::push_bool(1);
    call_script("clearunits");
    start_loop(LOOP_CLEAR_EDITOR, 1);
    call_script("resetundo_editor");
    play_variant(this, "burn", 6, "_short");
}

void Frames::event_func_2300()
{
    FrameObject *ed = editor(this), *cur = cursor(this), *gen = general(this);
    if (!in_editor_menu(this) || cur == nullptr || value(ed, A) != 0.0 ||
        value(ed, B) == 2.0 || !no_cooldown(this) || value(gen, O) != 0.0 ||
        tutorial(this) || !no_selection(this))
        return;
    FrameObject *marker = object_by_handle(this, val(cur, F));
    if (marker == nullptr || marker->type_id != TYPE_LEVEL_85 || !has_alterables(marker) ||
        !is_key_pressed_once('e'))
        return;
    // The name comes from a level file: it must name a level of this world.
    const std::string name = str(marker, D);
    std::string checked;
    if (!is_plain_relative_name(name) ||
        !guarded_join("./Data\\Worlds\\", string(gen, B) + "\\" + name + ".ld", checked,
                      "open marker's level")) {
        quillog_line("editor: the marker's level \"", name, "\" is not opened");
        return;
    }
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    set_string(vars, C, name);
    start_loop(LOOP_FULLSAVE, 1);
    // Opening the other level would drop the edits the save could not keep.
    if (!last_full_save_ok()) {
        quillog_line("editor: the level could not be saved; \"", name, "\" is not opened");
        tell_player(this, "editor_notleft");
        set_value(ed, H, 5.0);
        return;
    }
    forget_level_texts(this);
    FrameObject *e3 = editor3(this);
    set_value(e3, O, 0.0);
    set_value(e3, P, 0.0);
    set_string(gen, C, string(vars, C));
    set_string(ed, D, string(vars, C));
    start_loop(LOOP_CLEAR, 1);
    call_script("clearunits");
    call_script("clearobjlist");
    set_value(ed, H, 5.0);
    each(this, TYPE_EDITORLEVELNUM_152, destroy);
    each(this, TYPE_EDITORSELECTOR_209, [](FrameObject *o) {
        set_value(o, D, -1.0);
        set_value(o, E, -1.0);
    });
    each(this, TYPE_EDITORSELECTOR_209, [](FrameObject *o) { o->set_global_position(9, -117); });
    start_loop(LOOP_LOADEDITOR, 1);
    LuaObject::push_str("editor");
    call_script("changemenu");
    each(this, TYPE_EDITORNUMBER_338, destroy);
    set_value(ed, B, 0.0);
    set_value(ed, I, value(e3, J));
}

// ---- Debug and room-size keys ------------------------------------------------------------

namespace
{

bool debug_on(Frames *f)
{
    INI *settings = last<INI>(f, TYPE_INISETTINGS_122);
    return settings != nullptr && settings->get_value_int("settings", "debug", 0) == 1;
}

bool debug_flavour(Frames *f)
{
    return string(general(f), F) == "debug";
}

void set_room(Frames *f, double width, double height)
{
    f->start_loop(LOOP_CLEAREDGES, 1);
    FrameObject *gen = general(f);
    set_value(gen, K, width);
    set_value(gen, M, height);
    if (TileMap *map = last<TileMap>(f, TYPE_TILEMAP_0))
        for (int layer = 0; layer < 3; layer++) {
            map->set_current_layer(layer);
            map->resize(to_int(value(gen, K)), to_int(value(gen, M)));
        }
    f->start_loop(LOOP_ROOMSIZE, 1);
}

} // namespace

void Frames::event_func_2475()
{
    if (!group_editor || !debug_on(this) || group_play || !is_key_pressed_once('v') || !ctrl())
        return;
    if (ListObject *lines = last<ListObject>(this, TYPE_DEBUGLIST_11))
        lines->clear();
    call_script("editordebug");
}

void Frames::event_func_2476()
{
    if (group_editor && debug_on(this) && !group_play && ctrl() && is_key_pressed_once('m'))
        call_script("fixspriteroot");
}

void Frames::event_func_2477()
{
    if (in_editor_menu(this) && no_cooldown(this) && debug_flavour(this) && ctrl() &&
        is_key_pressed_once('g'))
        set_room(this, 30.0, 18.0);
}

void Frames::event_func_2478()
{
    if (in_editor_menu(this) && no_cooldown(this) && debug_flavour(this) &&
        is_key_pressed(KEY_LSHIFT) && is_key_pressed_once('g'))
        set_room(this, 20.0, 18.0);
}

void Frames::event_func_2479()
{
    if (in_editor_menu(this) && no_cooldown(this) && debug_on(this) &&
        is_key_pressed(KEY_SPACE) && is_key_pressed_once('g'))
        start_loop(LOOP_CLEAREDGES, 1);
}
