// Written by hand: the menus over the canvas. The quick menu (its toggle),
// the level settings (F1, the gamepad or its button) and the editor menu
// (Escape, the gamepad or its button) open over the level with the
// backdrop and the menu cursor and close again; Backspace leaves for the
// level list, asking first when the level has unsaved changes. While their
// menus are open the unlock count follows the "MapSetup" number and the
// level choice redraws its name.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/editorbuttons/levelmenus.h"
#include "objects/luaext.h"
#include "run.h"

#include <cmath>

using namespace sheet;

namespace
{

constexpr int KEY_F1 = 0x4000003A;
constexpr int KEY_ESC = 27;
constexpr int KEY_BACKSPACE = 8;

FrameObject *editor(Frames *f)
{
    return last(f, TYPE_DATAEDITOR_194);
}
FrameObject *editor2(Frames *f)
{
    return last(f, TYPE_DATAEDITOR2_241);
}
FrameObject *cursor(Frames *f)
{
    return last(f, TYPE_EDITORTILEPLACER_195);
}
FrameObject *controls(Frames *f)
{
    return last(f, TYPE_DATACONTROLSEDITOR_343);
}
FrameObject *controls3(Frames *f)
{
    return last(f, TYPE_DATACONTROLSEDITOR3_363);
}

// False outside the editor, whatever menu name is stored, because group_editor is tested first;
// loop_testlevel_0 clears it when play starts.
bool menu_is(Frames *f, const char *name)
{
    return f->group_editor && string(editor(f), C) == name;
}

bool no_tutorial(Frames *f)
{
    return last_value(f, TYPE_DATAEDITOR4_352, W) == 0.0;
}

// H is a countdown: event_func_2016 takes one off per tick while it is above 0. A handler that
// sets it to 5 therefore shuts out the handlers that ask lock_open until five such steps have
// passed.
bool lock_open(Frames *f)
{
    return value(editor(f), H) == 0.0;
}

// The flag is inverted: 0 lets the gamepad through.
bool gamepad_on(Frames *f)
{
    return last_value(f, TYPE_DATAGENERAL4_259, X) == 0.0;
}

bool toggled(Frames *f)
{
    return value(controls(f), V) == 1.0;
}

// True when at least one living button of that name has O at 1. The walk goes through the whole
// list and keeps an earlier hit.
bool button_pressed(Frames *f, const char *name)
{
    bool pressed = false;
    each(f, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *b) {
        pressed = pressed || (alive(b) && has_alterables(b) && str(b, A) == name &&
                              val(b, O) == 1.0);
    });
    return pressed;
}

void set_shown(Frames *f, int type, bool on)
{
    each(f, type, [on](FrameObject *o) { o->set_visible(on); });
}

void menu_cursor(Frames *f, bool on)
{
    set_shown(f, TYPE_INTROSELECTOR_193, on);
}

// The script takes the menu's name from the Lua arguments, so the push has to come right before
// the call. Setting the lock to 5 keeps the press that opened the menu from closing it in the same
// tick, as 2394, 2396 and 2410 all wait for H to reach 0.
void open_menu(Frames *f, const char *name)
{
    LuaObject::push_str(name);
    f->call_script("submenu");
    each(f, TYPE_PAUSEMENUBACKGROUND_125, [](FrameObject *o) {
        o->set_visible(true);
        o->set_global_position(0, 0);
    });
    set_value(editor(f), H, 5.0);
    set_value(editor(f), A, 0.0);
    set_shown(f, TYPE_EDITORSELECTOR_209, false);
    // Hiding the tile cursor has further effects: event_func_2038 parks a hidden cursor and
    // event_func_2086 hides the preview icon with it.
    if (FrameObject *cur = cursor(f))
        cur->set_visible(false);
    menu_cursor(f, true);
}

// The quick menu starts at row 1, the other menus opened here at row 0.
void cursor_at_menu(Frames *f, double row)
{
    set_value(editor2(f), B, 0.0);
    set_value(editor2(f), C, row);
}

// The canvas comes back: its markers and cursor shown, the cursor's cell
// latched so the closing press acts nowhere.
void back_to_canvas(Frames *f)
{
    set_shown(f, TYPE_EDITORSELECTOR_209, true);
    FrameObject *cur = cursor(f);
    if (cur == nullptr)
        return;
    mouse_cell(f, cur);
    // may_act_on_cell refuses to paint or erase while G is not 0. Event 2192 clears G once the
    // cursor's cell (D, E) differs from the latched one (B, C).
    set_value(cur, G, 1.0);
    cur->set_visible(true);
}

// Acts when the change flag P equals the given value exactly. P becomes 1 in mark_changed and 0
// when the level's own files are loaded, so for one value of P at most one of events 2411 and 2412
// goes through.
void leave(Frames *f, double unsaved)
{
    if (!menu_is(f, "editor") || !is_key_pressed_once(KEY_BACKSPACE) || !lock_open(f) ||
        !no_tutorial(f) || value(editor2(f), H) != 0.0 ||
        last_value(f, TYPE_DATAEDITOR3_323, P) != unsaved)
        return;
    cursor_at_menu(f, 0.0);
    if (unsaved == 0.0) {
        LuaObject::push_str("editor_return");
        f->call_script("submenu");
        f->start_loop(LOOP_RETURNTOLEVELLIST, 1);
    } else {
        // The confirmation is opened after the editor menu, so both submenu calls are needed and
        // in this order.
        LuaObject::push_str("editormenu");
        f->call_script("submenu");
        LuaObject::push_str("unsaved_confirm");
        f->call_script("submenu");
        // This path does not go through open_menu, so it sets the lock itself; the other path gets
        // its 5 from loop_returntolevellist_0.
        set_value(editor(f), H, 5.0);
    }
    menu_cursor(f, true);
}

} // namespace

void Frames::event_func_2393()
{
    if (!menu_is(this, "editor") || !no_tutorial(this) || !toggled(this) ||
        !lock_open(this))
        return;
    open_menu(this, "editorquickmenu");
    cursor_at_menu(this, 1.0);
}

// The same toggle opens and closes the quick menu. Closing sets the lock to 5 again, or event 2393
// could take the same press as a request to reopen it.
void Frames::event_func_2394()
{
    if (!menu_is(this, "editorquickmenu") || !no_tutorial(this) || !lock_open(this) ||
        !toggled(this))
        return;
    call_script("closemenu");
    menu_cursor(this, false);
    set_shown(this, TYPE_EDITORSELECTOR_209, true);
    set_shown(this, TYPE_PAUSEMENUBACKGROUND_125, false);
    set_value(editor(this), H, 5.0);
    set_value(editor(this), A, 0.0);
    // While this is not 0, leave() ignores Backspace and tool_button ignores the tool buttons.
    set_value(editor2(this), H, 1.0);
    if (FrameObject *cur = cursor(this)) {
        // Copying the cell makes event 2192 see no move: with D = 4 and E = 7, B and C become 4
        // and 7 and G stays 1.
        set_value(cur, B, value(cur, D));
        set_value(cur, C, value(cur, E));
        set_value(cur, G, 1.0);
        cur->set_visible(true);
        cur->set_global_position(170, -146);
        // V extends the latch for as long as the press lasts: event 2193 sets G and copies the
        // cell again each tick, until event 2194 finds the inputs released and clears both V and
        // G.
        set_value(cur, V, 1.0);
    }
}

void Frames::event_func_2395()
{
    if (!menu_is(this, "editor"))
        return;
    // The on-screen button skips the tutorial and lock tests; F1 and the gamepad must pass both.
    const bool open =
        button_pressed(this, "settingsmenu") ||
        (no_tutorial(this) && is_key_pressed_once(KEY_F1) && lock_open(this)) ||
        (no_tutorial(this) && value(controls3(this), Q) == 1.0 && gamepad_on(this) &&
         lock_open(this));
    if (!open)
        return;
    set_value(editor2(this), Z, height);
    set_value(last(this, TYPE_DATAEDITOR4_352), C, 0.0);
    cursor_at_menu(this, 0.0);
    open_menu(this, "editorsettingsmenu");
    set_shown(this, TYPE_EDITORCURROBJLISTSELECTOR_347, false);
}

void Frames::event_func_2396()
{
    if (!menu_is(this, "editorsettingsmenu") || !lock_open(this) || !no_tutorial(this) ||
        !toggled(this))
        return;
    // The toggle that closes the quick menu closes the settings too; F1 is not tested here.
    call_script("closemenu");
    set_shown(this, TYPE_PAUSEMENUBACKGROUND_125, false);
    set_value(editor(this), H, 5.0);
    back_to_canvas(this);
    // This has to follow back_to_canvas, which reads the mouse cell and shows the cursor first.
    // Event 2061 later places the cursor from its cell again.
    if (FrameObject *cur = cursor(this))
        cur->set_global_position(170, -146);
    menu_cursor(this, false);
    set_value(editor2(this), H, 1.0);
    set_shown(this, TYPE_EDITORCURROBJLISTSELECTOR_347, true);
    if (FrameObject *cur = cursor(this))
        set_value(cur, V, 1.0);
}

void Frames::event_func_2406()
{
    if (!menu_is(this, "mapsetup"))
        return;
    // The first living match wins. With none, S keeps its value, which loadeditor read from the
    // level's "unlockcount".
    FrameObject *number = nullptr;
    each_alive(
        this, TYPE_EDITORNUMBER_338,
        [](FrameObject *o) { return str(o, B) == "MapSetup"; },
        [&](FrameObject *o) {
            if (number == nullptr)
                number = o;
        });
    // The letter B names two separate stores: the string B identified the object above, and the
    // number B is the count copied here.
    if (number != nullptr)
        set_value(editor(this), S, val(number, B));
}

// Removes the letters of the old name; event 2408, under the same L test, asks the script for the
// new one. With no level button under the cursor the name just goes.
void Frames::event_func_2407()
{
    if (!menu_is(this, "levelselect") || value(editor2(this), L) != 1.0)
        return;
    each_alive(
        this, TYPE_LETTER_49, [](FrameObject *o) { return str(o, A) == "leveltext"; },
        [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_2408()
{
    FrameObject *cur = cursor(this);
    if (!menu_is(this, "levelselect") || cur == nullptr || value(editor2(this), L) != 1.0)
        return;
    FrameObject *button = object_by_handle(this, value(cur, F));
    // F can hold the handle of another kind of object, such as the level object event 2091 stores,
    // or of none, so the type is checked before the button's string is read.
    if (button == nullptr || button->type_id != TYPE_EDITORLEVELBUTTON_203 ||
        !has_alterables(button))
        return;
    LuaObject::push_str(str(button, A));
    call_script("levelname_old");
}

// The gamepad opens the editor menu whatever the menu lock.
void Frames::event_func_2409()
{
    if (!menu_is(this, "editor"))
        return;
    // Escape waits for the lock because it also closes this menu in event 2410: the 5 set there
    // stops one press from closing and reopening it.
    const bool open =
        button_pressed(this, "menu") ||
        (no_tutorial(this) && is_key_pressed_once(KEY_ESC) && lock_open(this)) ||
        (no_tutorial(this) && value(controls3(this), R) == 1.0 && gamepad_on(this));
    if (!open)
        return;
    cursor_at_menu(this, 0.0);
    open_menu(this, "editormenu");
    set_shown(this, TYPE_EDITORCURROBJLISTSELECTOR_347, false);
}

void Frames::event_func_2410()
{
    if (!menu_is(this, "editormenu") || !lock_open(this) || !no_tutorial(this) ||
        !(is_key_pressed_once(KEY_ESC) || value(controls(this), U) == 1.0))
        return;
    set_value(editor2(this), H, 1.0);
    call_script("closemenu");
    set_shown(this, TYPE_PAUSEMENUBACKGROUND_125, false);
    set_value(editor(this), H, 5.0);
    back_to_canvas(this);
    menu_cursor(this, false);
    set_shown(this, TYPE_EDITORCURROBJLISTSELECTOR_347, true);
    if (FrameObject *cur = cursor(this))
        set_value(cur, V, 1.0);
}

void Frames::event_func_2411()
{
    leave(this, 0.0);
}
void Frames::event_func_2412()
{
    leave(this, 1.0);
}
