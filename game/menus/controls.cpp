// Written by hand: the player's bindings. The settings file keeps four
// control groups, one item per action; the defaults are written on a first
// start and by the controls menus' default buttons; "controlsetup" copies
// the groups into the controls array that the control events read every
// tick, one column per group and one row per action, in the order the
// scripts give. The remap loops write a new binding into both at once, and
// "resetcontrolindicators" rebuilds the texts that show bindings.
//
// The array is 4 x 26: a script's count or cell beyond it writes nothing,
// so a stray answer cannot grow it.
#include "generated/frame1_1.h"
#include "game/menus/menus.h"

#include "game/spine/access.h"
#include "media.h"
#include "objects/arrayext.h"
#include "objects/ini.h"
#include "objects/joytokey.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"
#include "objects/tuvo/tuvo.h"
#include "objects/windowcontrol.h"
#include "platform_joystick.h"
#include "quillog.h"
#include "run.h"
#include "stringcommon.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace sheet;

// ---- shared menu helpers ------------------------------------------------------

void sheet::menu_sound(Frames *f, const std::string &name)
{
    media.play_name(name, -1, to_int(last_value(f, TYPE_DATAGENERAL3_225, F)), 0, 0, 0);
}

void sheet::menu_click(Frames *f)
{
    menu_sound(f, "click_" + fast_itoa(MTRandom::get_int(1, 5)));
}

INI *sheet::settings_ini(Frames *f)
{
    return last<INI>(f, TYPE_INISETTINGS_122);
}

INI *sheet::save_ini(Frames *f)
{
    return last<INI>(f, TYPE_INISAVE_72);
}

ArrayObject *sheet::controls_array(Frames *f)
{
    return last<ArrayObject>(f, TYPE_ARRAY_257);
}

int sheet::movement_stick(const std::string &cell)
{
    if (cell == "a0")
        return 0;
    if (cell == "a2")
        return 2;
    if (cell == "a4")
        return 4;
    return -1;
}

void sheet::call_with(Frames *f, const char *global, const std::string &text)
{
    LuaObject::push_str(text);
    f->call_script(global);
}

const std::string &sheet::current_menu(Frames *f)
{
    return string(f, TYPE_DATAEDITOR_194, C);
}

const std::string &sheet::pressed_button(Frames *f)
{
    return string(f, TYPE_DATAEDITOR2_241, C);
}

void sheet::show_cursor(Frames *f, bool on)
{
    if (FrameObject *cursor = last(f, TYPE_INTROSELECTOR_193))
        cursor->set_visible(on);
}

namespace
{

// ---- default bindings -----------------------------------------------------------

struct Binding {
    const char *action, *value;
};
struct PadBinding {
    const char *action, *unattached, *attached;
};

// SDL key codes: the arrows are 1073741903 (right) to 1073741906 (up).
constexpr Binding DEFAULT_KEYBOARD[] = {
    {"right", "1073741903"}, {"up", "1073741906"}, {"left", "1073741904"},
    {"down", "1073741905"},  {"right2", "100"},    {"up2", "119"},
    {"left2", "97"},         {"down2", "115"},     {"idle", "32"},
    {"idle2", "13"},         {"confirm", "32"},    {"confirm2", "13"},
    {"undo", "122"},         {"undo2", "8"},       {"restart", "114"},
    {"restart2", "114"},     {"pause", "112"}};

// Input ids; "a0" is the left stick, "dpad" the d-pad.
constexpr PadBinding DEFAULT_GAMEPAD[] = {
    {"move", "a0", "a0"},   {"move2", "dpad", "dpad"}, {"confirm", "0", "0"},
    {"confirm2", "2", "1"}, {"idle", "0", "0"},        {"idle2", "2", "1"},
    {"undo", "1", "2"},     {"undo2", "3", "3"},       {"restart", "5", "136"},
    {"restart2", "4", "6"}, {"pause", "9", "8"}};

// Input names: "b" buttons, "a" axis halves, "h0." d-pad directions.
constexpr PadBinding DEFAULT_GAMEPAD_EDITOR[] = {{"move", "a0", "a0"},
                                                 {"rotate", "a2", "a2"},
                                                 {"place", "b0", "b0"},
                                                 {"copy", "b1", "b2"},
                                                 {"drag", "b2", "b1"},
                                                 {"undo", "b3", "b3"},
                                                 {"scrollleft_hotbar", "a4+", "a4+"},
                                                 {"scrollright_hotbar", "a5+", "a5+"},
                                                 {"scrollleft_tool", "b6", "b6"},
                                                 {"scrollright_tool", "b7", "b7"},
                                                 {"currobjlist", "b8", "b8"},
                                                 {"quickmenu", "b9", "b9"},
                                                 {"swap", "b0", "b0"},
                                                 {"emptytile", "b3", "b3"},
                                                 {"showdir", "b2", "b1"},
                                                 {"cut", "b1", "b2"},
                                                 {"autopick", "a4+", "a4+"},
                                                 {"pickempty", "a5+", "a5+"},
                                                 {"empty_hotbar", "b7", "b6"},
                                                 {"lock", "b6", "b7"},
                                                 {"save", "b9", "b8"},
                                                 {"test", "b8", "b9"},
                                                 {"scrollright_layer", "h0.2", "h0.2"},
                                                 {"moveall", "h0.4", "h0.4"},
                                                 {"scrollleft_layer", "h0.8", "h0.8"},
                                                 {"altpress", "h0.1", "h0.1"}};

constexpr PadBinding DEFAULT_GAMEPAD_CURROBJLIST[] = {
    {"move", "a0", "a0"},          {"select", "b0", "b0"},
    {"swap", "b1", "b2"},          {"drag", "b2", "b1"},
    {"tooltip", "b3", "b3"},       {"scrollleft", "a4+", "a4+"},
    {"scrollright", "a5+", "a5+"}, {"closemenu", "b8", "b8"},
    {"tags", "b9", "b9"},          {"remove", "h0.1", "h0.1"},
    {"edit", "h0.2", "h0.2"},      {"addnew", "h0.4", "h0.4"},
    {"search", "h0.8", "h0.8"},    {"autoadd", "b6", "b6"},
    {"altsave", "b5", "b5"},       {"settings", "b4", "b4"},
    {"menu", "b5", "b5"}};

// The settings groups in the array's column order; kept as strings, since
// "controlsetup" names each in a data string every time it runs.
const std::string CONTROL_GROUPS[CONTROL_COLUMNS] = {
    "keyboard", "gamepad", "gamepad_editor", "gamepad_currobjlist"};

template <size_t N>
void write_keys(Frames *f, const char *group, const Binding (&table)[N])
{
    if (INI *ini = settings_ini(f))
        for (const Binding &b : table)
            ini->set_string(group, b.action, b.value);
}

template <size_t N>
void write_pad(Frames *f, const char *group, const PadBinding (&table)[N], bool attached)
{
    if (INI *ini = settings_ini(f))
        for (const PadBinding &b : table)
            ini->set_string(group, b.action, attached ? b.attached : b.unattached);
}

FrameObject *controls(Frames *f)
{
    return last(f, TYPE_DATACONTROLS_202);
}

FrameObject *vars(Frames *f)
{
    return last(f, TYPE_DATAVARS_55);
}

// Cell (x, y) of the array := the settings item of the group the filling
// loops read, named by the scripts' action name of that cell.
void fill_cell(Frames *f, int x, int y)
{
    if (x < 0 || x >= CONTROL_COLUMNS || y < 0 || y >= CONTROL_ROWS)
        return;
    LuaObject::push_int(x);
    LuaObject::push_int(y);
    f->call_script("getcontrolname");
    const std::string name = LuaObject::get_str_return(1);
    INI *ini = settings_ini(f);
    ArrayObject *array = controls_array(f);
    if (ini == nullptr || array == nullptr)
        return;
    array->set_string(ini->get_string(string(vars(f), A), name), x, y, -1);
}

// One column: the scripts say how many actions it has, at most the rows
// of the array.
void fill_column(Frames *f, int column)
{
    if (f->fast_loops[LOOP_CSETUP_INPUT].index != column)
        return;
    set_string(vars(f), A, CONTROL_GROUPS[column]);
    LuaObject::push_int(column + 1);
    f->call_script("getinputcount");
    const double count = LuaObject::get_int_return(1);
    const int n = count >= 1.0 ? int(std::min(count, double(CONTROL_ROWS))) : 0;
    if (n > 0)
        f->start_loop(LOOP_CSETUP_KEYS, n);
}

void derive_stick(Frames *f, int row, Letter value)
{
    ArrayObject *array = controls_array(f);
    if (array == nullptr)
        return;
    set_value(controls(f), value, movement_stick(array->get_string(1, row, -1)));
}

void refill_editor_column(Frames *f, int index, const char *group, int rows)
{
    if (f->fast_loops[LOOP_DEFAULTPAD_EDITOR].index != index)
        return;
    set_string(vars(f), A, group);
    f->start_loop(LOOP_CSETUP_KEYS_EDITOR, rows);
}

// ---- remapping --------------------------------------------------------------------

// The button of the action being changed: the newest EditorEditorbutton_206
// named like it.
FrameObject *action_button(Frames *f)
{
    const std::string &action = string(vars(f), A);
    ObjectList &list = f->instances[TYPE_EDITOREDITORBUTTON_206];
    for (size_t i = list.size(); i >= 1; i--) {
        FrameObject *obj = list.items[i].obj;
        if (alive(obj) && has_alterables(obj) && str(obj, A) == action)
            return obj;
    }
    return nullptr;
}

// After a remap: the control icons are redrawn and the waiting menu closes.
void end_remap(Frames *f, bool pad)
{
    LuaObject::push_bool(pad);
    f->call_script("updatecontrolicons");
    f->call_script("closemenu");
}

// Stores binding for the action in the settings group and in the action's
// cell; gives the cell's row, -1 when the scripts named no cell of the
// array.
int store_binding(Frames *f, const char *group, const std::string &action,
                  const std::string &binding)
{
    if (INI *ini = settings_ini(f))
        ini->set_string(group, action, binding);
    LuaObject::push_str(group);
    LuaObject::push_str(action);
    f->call_script("getcontrolid");
    const double x = LuaObject::get_int_return(1);
    const double y = LuaObject::get_int_return(2);
    if (!(x >= 0.0 && x < CONTROL_COLUMNS && y >= 0.0 && y < CONTROL_ROWS)) {
        quillog_line("Controls: no cell (", x, ", ", y, ") for ", group, " ", action);
        return -1;
    }
    if (ArrayObject *array = controls_array(f))
        array->set_string(binding, int(x), int(y), -1);
    return int(y);
}

void remap_key(Frames *f, bool escape)
{
    const int key = f->last_key;
    if ((key == 27) != escape || current_menu(f) != "change_keyboard")
        return;
    if (value(last(f, TYPE_DATAGENERAL_1), S) != 0.0)
        return;
    FrameObject *button = action_button(f);
    if (button == nullptr)
        return;
    set_value(last(f, TYPE_DATAGENERAL_1), O, 5.0);
    menu_sound(f, "confirm_short");
    const std::string action = str(button, A);
    store_binding(f, "keyboard", action, escape ? "-1" : fast_itoa(key));
    end_remap(f, false);
}

bool is_movement(const std::string &action)
{
    return action.compare(0, 4, "move") == 0;
}

// A stick or the d-pad for a movement action: the binding and, for the
// first ten rows, the stick the control events read.
void remap_movement(Frames *f, const std::string &binding)
{
    FrameObject *button = action_button(f);
    if (button == nullptr)
        return;
    menu_sound(f, "confirm_short");
    const int y = store_binding(f, "gamepad", str(button, A), binding);
    if (y >= 0 && y <= 9) {
        ArrayObject *array = controls_array(f);
        const int stick =
            array == nullptr ? -1 : movement_stick(array->get_string(1, y, -1));
        set_value(controls(f), Letter(Q + y), stick);
    }
    end_remap(f, true);
    show_cursor(f, true);
}

// Destroys the living instances that pass test.
template <class Test> void destroy_where(Frames *f, int type, Test test)
{
    each_alive(f, type, test, [](FrameObject *obj) { obj->destroy(); });
}

bool in_game_letter(FrameObject *obj)
{
    return has_alterables(obj) && str(obj, A) == "InGame";
}

bool in_game_text(FrameObject *obj)
{
    return has_alterables(obj) && str(obj, B) == "InGame";
}

// What the waiting menus need before an input may change a binding: no
// button lock, no transition, and the action's button there.
bool remap_waits(Frames *f, const char *menu)
{
    FrameObject *g = last(f, TYPE_DATAGENERAL_1);
    return current_menu(f) == menu && value(g, O) == 0.0 && value(g, S) == 0.0 &&
           action_button(f) != nullptr;
}

void after_remap(Frames *f)
{
    show_cursor(f, true);
    set_value(last(f, TYPE_DATAGENERAL2_153), V, 20.0);
}

} // namespace

// ---- default loops ------------------------------------------------------------------

void Frames::event_func_550()
{
    write_keys(this, "keyboard", DEFAULT_KEYBOARD);
}

void Frames::event_func_604()
{
    if (!is_joystick_attached(1))
        write_pad(this, "gamepad", DEFAULT_GAMEPAD, false);
}

void Frames::event_func_605()
{
    if (is_joystick_attached(1))
        write_pad(this, "gamepad", DEFAULT_GAMEPAD, true);
}

void Frames::event_func_606() {}

void Frames::event_func_624()
{
    write_pad(this, "gamepad_editor", DEFAULT_GAMEPAD_EDITOR, false);
}

void Frames::event_func_625()
{
    write_pad(this, "gamepad_currobjlist", DEFAULT_GAMEPAD_CURROBJLIST, false);
}

void Frames::event_func_626()
{
    if (is_joystick_attached(1))
        write_pad(this, "gamepad_editor", DEFAULT_GAMEPAD_EDITOR, true);
}

void Frames::event_func_627()
{
    if (is_joystick_attached(1))
        write_pad(this, "gamepad_currobjlist", DEFAULT_GAMEPAD_CURROBJLIST, true);
}

// ---- filling the array ---------------------------------------------------------------

void Frames::event_func_607()
{
    start_loop(LOOP_CSETUP_INPUT, CONTROL_COLUMNS);
}

void Frames::event_func_608()
{
    set_value(controls(this), Q, -1.0);
    set_value(controls(this), R, -1.0);
}

void Frames::event_func_609()
{
    derive_stick(this, 0, Q);
}

void Frames::event_func_610()
{
    derive_stick(this, 1, R);
}

void Frames::event_func_466()
{
    fill_column(this, 0);
}

void Frames::event_func_467()
{
    fill_column(this, 1);
}

void Frames::event_func_468()
{
    fill_column(this, 2);
}

void Frames::event_func_469()
{
    fill_column(this, 3);
}

void Frames::event_func_465()
{
    fill_cell(this, fast_loops[LOOP_CSETUP_INPUT].index,
              fast_loops[LOOP_CSETUP_KEYS].index);
}

void Frames::event_func_628()
{
    if (fast_loops[LOOP_DEFAULTPAD_EDITOR].index == 0)
        start_loop(LOOP_DEFAULT_GAMEPAD_EDITOR, 1);
}

void Frames::event_func_629()
{
    refill_editor_column(this, 2, "gamepad_editor", CONTROL_ROWS);
}

void Frames::event_func_630()
{
    refill_editor_column(this, 3, "gamepad_currobjlist", 17);
}

void Frames::event_func_623()
{
    fill_cell(this, fast_loops[LOOP_DEFAULTPAD_EDITOR].index,
              fast_loops[LOOP_CSETUP_KEYS_EDITOR].index);
}

// ---- remapping ------------------------------------------------------------------------

void Frames::event_func_56()
{
    remap_key(this, false);
}

void Frames::event_func_57()
{
    remap_key(this, true);
}

void Frames::event_func_80()
{
    const std::string &action = string(vars(this), A);
    if (action == "move" || action == "move2")
        return;
    FrameObject *button = action_button(this);
    if (button == nullptr)
        return;
    menu_sound(this, "confirm_short");
    store_binding(this, "gamepad", str(button, A), fast_itoa(JoyToKey::get_last_input()));
    end_remap(this, true);
    show_cursor(this, true);
}

void Frames::event_func_81()
{
    const std::string name = JoyToKey::get_name(JoyToKey::get_last_input());
    if (name.size() < 3 || name[0] != 'a' || !is_movement(string(vars(this), A)))
        return;
    // "a3-": axis 3, whose stick begins at axis 2.
    const std::string axis_text = name.substr(1, name.size() - 2);
    const double axis = fast_atof(axis_text.data(), axis_text.data() + axis_text.size());
    remap_movement(this, "a" + fast_itoa(to_int(2 * std::floor(axis / 2))));
}

void Frames::event_func_82()
{
    const std::string name = JoyToKey::get_name(JoyToKey::get_last_input());
    if (name.empty() || name[0] != 'h' || !is_movement(string(vars(this), A)))
        return;
    remap_movement(this, "dpad");
}

// ---- control indicators
// -----------------------------------------------------------------

void Frames::event_func_575()
{
    if (string(last(this, TYPE_DATAGENERAL_1), H) == "zhcn")
        return;
    if (TuvoObject *t = last<TuvoObject>(this, TYPE_TUVOEXTENSION_318))
        t->tuvo.SetFontPath("./Data/merged.ttf");
}

void Frames::event_func_214()
{
    destroy_where(this, TYPE_LETTER_49, in_game_letter);
}

void Frames::event_func_576()
{
    destroy_where(this, TYPE_HUDCUSTOMTEXT_319, in_game_text);
}

void Frames::event_func_577()
{
    ObjectList &icons = instances[TYPE_CONTROLICON_254];
    select_living(icons, [](FrameObject *o) {
        const std::string &name = str(o, C);
        return val(o, G) == 1.0 && name != "up" && name != "left" && name != "right";
    });
    for_each(icons, foreach_instance_resetcontrolindicators,
             &Frames::foreach_resetcontrolindicators_254_2_0);
}

// The texts destroyed above are still in their lists until the clean-up, and
// are reached all the same.
void Frames::event_func_578()
{
    each(this, TYPE_LETTER_49, in_game_letter,
         [](FrameObject *obj) { obj->move_back(); });
}

void Frames::event_func_579()
{
    each(this, TYPE_HUDCUSTOMTEXT_319, in_game_text,
         [](FrameObject *obj) { set_value(obj, C, 2.0); });
}

// ---- the waiting menus' starters
// -------------------------------------------------------

void Frames::event_func_2511()
{
    if (!is_any_key_pressed_once() || !remap_waits(this, "change_keyboard"))
        return;
    start_loop(LOOP_SETKEY, 1);
    after_remap(this);
}

void Frames::event_func_2513()
{
    if (!JoyToKey::any_joystick_pressed_once() || !remap_waits(this, "change_gamepad"))
        return;
    set_value(last(this, TYPE_DATAGENERAL_1), O, 5.0);
    start_loop(LOOP_CHANGEPADINPUT, 1);
    set_value(last(this, TYPE_DATAGENERAL2_153), V, 20.0);
}

// Escape clears a gamepad binding as it clears a key.
void Frames::event_func_2514()
{
    WindowControl *window = last<WindowControl>(this, TYPE_WINDOWCONTROL_2);
    if (!is_key_pressed_once(27) || window == nullptr || !window->has_focus() ||
        !remap_waits(this, "change_gamepad"))
        return;
    set_value(last(this, TYPE_DATAGENERAL_1), O, 5.0);
    menu_sound(this, "confirm_short");
    store_binding(this, "gamepad", str(action_button(this), A), "-1");
    end_remap(this, true);
    after_remap(this);
}
