// Written by hand: the controls menu and its keyboard and gamepad menus.
// An action's button opens the waiting menu whose next key or pad input
// becomes the binding (taken by the waiting events with the set-up loops);
// the controls menu also restores either device's defaults and switches the
// gamepad off. Leaving the controls menu rebuilds the controls array from
// the settings file, so the two agree again. The editor's gamepad columns
// are filled from the scripts by two loops.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/menus/menus.h"
#include "objects/arrayext.h"
#include "objects/ini.h"
#include "objects/luaext.h"

#include <string>

using namespace sheet;

namespace
{

FrameObject *general(Frames *f) { return last(f, TYPE_DATAGENERAL_1); }
FrameObject *editor2(Frames *f) { return last(f, TYPE_DATAEDITOR2_241); }

bool unconsumed(Frames *f) { return value(editor2(f), H) == 0.0; }
void consume(Frames *f) { set_value(editor2(f), H, 1.0); }
void lock(Frames *f) { set_value(general(f), O, 5.0); }
bool no_transition(Frames *f) { return value(general(f), S) == 0.0; }
bool back(Frames *f) { return value(last(f, TYPE_DATACONTROLS_202), F) == 1.0; }
bool cooled(Frames *f)
{
    return value(general(f), O) == 0.0 && value(last(f, TYPE_DATAGENERAL2_153), V) == 0.0;
}

bool pressed(Frames *f, const char *menu, const char *button)
{
    return current_menu(f) == menu && pressed_button(f) == button;
}

void open_device(Frames *f, const char *button)
{
    if (!pressed(f, "controls", button) || !no_transition(f) || !unconsumed(f))
        return;
    menu_sound(f, "confirm_short");
    lock(f);
    call_with(f, "submenu", button);
    set_menu_cursor(f, 0, 0);
    consume(f);
}

// Leaving the controls menu: the array is read again from the file.
void leave_controls(Frames *f)
{
    lock(f);
    f->call_script("closemenu");
    f->start_loop(LOOP_CONTROLSETUP, 1);
    set_menu_cursor(f, 0, 4);
    consume(f);
    menu_click(f);
}

void restore_defaults(Frames *f, const char *button, FastLoop defaults)
{
    if (!pressed(f, "controls", button) || !no_transition(f) || !unconsumed(f))
        return;
    lock(f);
    f->start_loop(defaults, 1);
    f->start_loop(LOOP_CONTROLSETUP, 1);
    consume(f);
    menu_sound(f, "good");
}

// Back from the keyboard (row 3) or gamepad menu (row 1) to "controls".
void leave_device(Frames *f, double row)
{
    lock(f);
    f->call_script("closemenu");
    set_menu_cursor(f, 0, row);
    consume(f);
    menu_click(f);
}

void device_return(Frames *f, const char *menu, double row)
{
    if (pressed(f, menu, "return") && no_transition(f) && unconsumed(f))
        leave_device(f, row);
}

// An action's button: its binding is awaited in the waiting menu.
void await_binding(Frames *f, const char *menu, const char *waiting)
{
    if (current_menu(f) != menu || pressed_button(f) == "return")
        return;
    FrameObject *b = pressed_menu_button(f);
    if (b == nullptr || !no_transition(f) || !unconsumed(f))
        return;
    lock(f);
    set_string(last(f, TYPE_DATAVARS_55), A, string(b, A));
    call_with(f, "submenu", waiting);
    consume(f);
    menu_sound(f, "confirm_short");
    show_cursor(f, false);
}

} // namespace

void Frames::event_func_1022() { open_device(this, "gamepad"); }
void Frames::event_func_1023() { open_device(this, "keyboard"); }

void Frames::event_func_1024()
{
    if (pressed(this, "controls", "return") && no_transition(this) && unconsumed(this))
        leave_controls(this);
}

void Frames::event_func_1025() { restore_defaults(this, "default_keyboard", LOOP_DEFAULT_KEYBOARD); }
void Frames::event_func_1026() { restore_defaults(this, "default_gamepad", LOOP_DEFAULT_GAMEPAD); }

void Frames::event_func_1027()
{
    if (!pressed(this, "controls", "disable_gamepad"))
        return;
    FrameObject *b = pressed_menu_button(this);
    if (b == nullptr || !unconsumed(this))
        return;
    lock(this);
    double &off = value(last(this, TYPE_DATAGENERAL4_259), X);
    off = 1.0 - off;
    const double now = off;
    if (INI *ini = settings_ini(this))
        ini->set_value_int("settings", "disablegamepad", to_int(now));
    consume(this);
    menu_sound(this, "good");
    LuaObject::push_int(handle(b));
    LuaObject::push_int(to_int(now));
    call_script("updatebuttoncolour");
}

void Frames::event_func_1028() { device_return(this, "keyboard", 3.0); }
void Frames::event_func_1029() { await_binding(this, "keyboard", "change_keyboard"); }
void Frames::event_func_1030() { device_return(this, "gamepad", 1.0); }
void Frames::event_func_1031() { await_binding(this, "gamepad", "change_gamepad"); }

void Frames::event_func_2509()
{
    if (back(this) && current_menu(this) == "controls" && no_transition(this) &&
        unconsumed(this))
        leave_controls(this);
}

void Frames::event_func_2510()
{
    if (back(this) && current_menu(this) == "keyboard" && no_transition(this) &&
        cooled(this) && unconsumed(this))
        leave_device(this, 3.0);
}

void Frames::event_func_2512()
{
    if (back(this) && current_menu(this) == "gamepad" && no_transition(this) &&
        unconsumed(this) && cooled(this))
        leave_device(this, 1.0);
}

// ---- the editor's gamepad columns from the scripts -------------------------------

void Frames::event_func_1064()
{
    const int group = fast_loops[LOOP_DEFAULTPAD_EDITOR_N].index;
    const int row = fast_loops[LOOP_KEYS_EDITOR_N].index;
    LuaObject::push_int(group);
    LuaObject::push_int(row);
    call_script("geteditorkey_n");
    if (ArrayObject *cells = controls_array(this))
        cells->set_string(LuaObject::get_str_return(1), group + 2, row, -1);
}

void Frames::event_func_1065()
{
    if (fast_loops[LOOP_DEFAULTPAD_EDITOR_N].index == 0)
        start_loop(LOOP_KEYS_EDITOR_N, 26);
}

void Frames::event_func_1066()
{
    if (fast_loops[LOOP_DEFAULTPAD_EDITOR_N].index == 1)
        start_loop(LOOP_KEYS_EDITOR_N, 17);
}
