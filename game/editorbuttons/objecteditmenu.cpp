// Written by hand: the buttons of the object-edit menu, where one object of
// the level's palette gets its text type, z level, animation type, sprite,
// name and type texts and two colours, or is reset by the scripts. The menu
// works on the edited object, the level object that DataEditor_194 value M
// names; every value button changes it at once, shows the new value on the
// menu's number displays and tells the scripts through "savechange" with a
// change record: an array whose element k carries the setting, the k - 1
// elements before it nil.
#include "generated/frame1_1.h"

#include "generated/createbyname.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "game/menus/menu.h"
#include "game/editorbuttons/menubutton.h"
#include "game/menus/menus.h"
#include "objects/editext.h"
#include "objects/luaext.h"
#include "stringcommon.h"

#include <algorithm>
#include <string>

using namespace sheet;

namespace
{

const char OBJECTEDIT[] = "objectedit";
const char COLOUR_MENU[] = "object_colour";

// Change record elements.
constexpr int COLOUR_SLOT = 3, ANIMATION_SLOT = 4, TEXT_TYPE_SLOT = 5,
              SECOND_COLOUR_SLOT = 7, Z_LEVEL_SLOT = 9;
// Upper bound for "l+" only: 30 + 1 gives 31 and is cut back to 30. "l-" stops at 0 in its own
// step.
constexpr double Z_LEVEL_TOP = 30.0;

// Scratch object shared by the handlers. Text type and animation handlers leave their value in
// value C, where selection_hack picks it up; names and texts pass through its strings.
FrameObject *vars(Frames *f)
{
    return last(f, TYPE_DATAVARS_55);
}

FrameObject *edited_object(Frames *f)
{
    return level_object(f, value(editor(f), M));
}

// Looked up by handle. An object without a name gives an empty string, so the scripts still get a
// string argument in that place.
std::string object_name(FrameObject *obj)
{
    const std::string *name = get_name_from_fixed(handle(obj));
    return name != nullptr ? *name : std::string();
}

// The press of button in menu_name on a living edited object.
FrameObject *edited_press(Frames *f, const char *menu_name, const char *button)
{
    // The press is tested first, so the object is looked up only for a matching press that is
    // still free. Null means no such press or no such object, and callers stop without marking the
    // press.
    return button_pressed_in(f, menu_name, button) ? edited_object(f) : nullptr;
}

// The menu's number displays that pass keep; false when there is none.
template <class Keep> bool any_number(Frames *f, Keep keep)
{
    bool found = false;
    // keep does the filtering; the action only notes that a display got through.
    each_alive(f, TYPE_EDITORNUMBER_338, keep, [&](FrameObject *) { found = true; });
    return found;
}

// Matches on string A, the menu of the display, while step_value matches on string B, the setting
// it shows.
bool of_objectedit(FrameObject *n)
{
    return str(n, A) == OBJECTEDIT;
}

bool any_objectedit_number(Frames *f)
{
    return any_number(f, of_objectedit);
}

// Displays whose string A names another menu keep their visibility.
void set_objectedit_numbers_shown(Frames *f, bool on)
{
    each_alive(f, TYPE_EDITORNUMBER_338, of_objectedit,
               [on](FrameObject *n) { n->set_visible(on); });
}

// The record with value at element slot: slot - 1 nils, then value.
void push_record_start(int slot)
{
    // Leaves the table open: the caller must push exactly one value and then end the table. For
    // slot 4 the loop pushes three nils, so that value becomes element 4; for slot 1 it would push
    // none.
    LuaObject::push_table_start();
    for (int i = 1; i < slot; i++)
        LuaObject::push_nil();
}

// "savechange" takes name, record and handle in this order. A z level of 12 travels as eight nils
// followed by 12, since Z_LEVEL_SLOT is 9.
void save_number_change(Frames *f, FrameObject *obj, int slot, double v)
{
    LuaObject::push_str(object_name(obj));
    push_record_start(slot);
    push_number(v);
    LuaObject::push_table_end();
    LuaObject::push_int(handle(obj));
    f->call_script("savechange");
}

// Same call as save_number_change, but the setting is one string, so a colour's column and row
// share a single element.
void save_text_change(Frames *f, FrameObject *obj, int slot, const std::string &text)
{
    LuaObject::push_str(object_name(obj));
    push_record_start(slot);
    LuaObject::push_str(text);
    LuaObject::push_table_end();
    LuaObject::push_int(handle(obj));
    f->call_script("savechange");
}

// Sends value C of vars, not a value of the edited object, so the caller must store the new
// setting there first. kind is "w" for text types and "a" for animations.
void selection_hack(Frames *f, const char *kind)
{
    push_number(value(vars(f), C));
    LuaObject::push_str(kind);
    f->call_script("editor_objectselectionhack");
}

// A button that sets the edited object's letter from its old value and
// shows it on the displays named shows.
template <class Step>
FrameObject *step_value(Frames *f, const char *button, const char *shows, Letter letter,
                        Step step)
{
    FrameObject *obj = edited_press(f, OBJECTEDIT, button);
    // String B picks the display and value B, set further down, is the number it shows; the two
    // are separate slots under one letter.
    const auto named = [shows](FrameObject *n) { return str(n, B) == shows; };
    // Checked before anything is written: with no display for this setting the object stays as it
    // was, and the null result keeps the caller from sending a change or marking the press.
    if (obj == nullptr || !any_number(f, named))
        return nullptr;
    set_value(obj, letter, step(value(obj, letter)));
    // Read back after the store, so the displays show what the object now holds.
    const double now = value(obj, letter);
    each_alive(f, TYPE_EDITORNUMBER_338, named,
               [now](FrameObject *n) { set_value(n, B, now); });
    return obj;
}

// step gets the old value, so one path serves the counting buttons "-" and "+" and the fixed ones
// "w1" to "w6", which ignore it.
void text_type(Frames *f, const char *button, double (*step)(double))
{
    FrameObject *obj = step_value(f, button, "TextType", B, step);
    if (obj == nullptr)
        return;
    // Must come before selection_hack, which reads value C of vars.
    set_value(vars(f), C, value(obj, B));
    save_number_change(f, obj, TEXT_TYPE_SLOT, value(obj, B));
    selection_hack(f, "w");
    // The delay and the mark each make button_free fail, so a later entry in the same pass can't
    // take this press as well.
    menu_delay(f);
    mark_handled(f);
}

// A step that ignores the old value. As a template it gives each constant its own plain function,
// which fits the function pointer text_type expects.
template <int N> double set_to(double)
{
    return N;
}

// Like text_type without the detour through vars, as no selection hack follows a z level change.
void z_level(Frames *f, const char *button, double (*step)(double))
{
    FrameObject *obj = step_value(f, button, "ZLevel", O, step);
    if (obj == nullptr)
        return;
    save_number_change(f, obj, Z_LEVEL_SLOT, value(obj, O));
    menu_delay(f);
    mark_handled(f);
}

// Takes a fixed code instead of a step and needs no number display, so it goes through
// edited_press directly.
void animation(Frames *f, const char *button, double code)
{
    FrameObject *obj = edited_press(f, OBJECTEDIT, button);
    if (obj == nullptr)
        return;
    FrameObject *v = vars(f);
    set_value(obj, C, code);
    set_value(v, C, value(obj, C));
    // String B carries the object's string C to "editor_updateanimtype" at the end, next to the
    // code in value C.
    set_string(v, B, string(obj, C));
    save_number_change(f, obj, ANIMATION_SLOT, value(obj, C));
    selection_hack(f, "a");
    menu_delay(f);
    mark_handled(f);
    push_number(value(v, C));
    LuaObject::push_str(string(v, B));
    f->call_script("editor_updateanimtype");
}

// The buttons that leave for another menu while the settings stay open.
FrameObject *leaving_press(Frames *f, const char *button)
{
    // Without an object-edit display the press is refused and stays unhandled.
    FrameObject *obj = edited_press(f, OBJECTEDIT, button);
    return obj != nullptr && any_objectedit_number(f) ? obj : nullptr;
}

void hide_numbers(Frames *f)
{
    set_objectedit_numbers_shown(f, false);
    f->start_loop(LOOP_HIDEOBJECTS, 1);
}

// text picks the object's string to edit and kind records which one it was: "name" uses string C
// with 4, "type" uses string B with 5. Both are stored before LOOP_GIVENAME starts.
void text_prompt(Frames *f, const char *button, Letter text, double kind)
{
    FrameObject *obj = leaving_press(f, button);
    if (obj == nullptr)
        return;
    mark_handled(f);
    hide(obj);
    set_string(vars(f), B, string(obj, text));
    set_value(editor(f), D, kind);
    menu_delay(f);
    hide_numbers(f);
    // The text field may be absent; the loop below starts either way.
    if (auto *naming = last<EditObject>(f, TYPE_EDITORNAMING_87))
        naming->set_text(string(vars(f), B));
    f->start_loop(LOOP_GIVENAME, 1);
}

void colour_menu(Frames *f, const char *button, double which)
{
    if (leaving_press(f, button) == nullptr)
        return;
    mark_handled(f);
    set_menu_cursor(f, 0, 0);
    menu_delay(f);
    // Remembered for the way back: both colours use the same menu with the same "return" button,
    // and colour_back compares this value to know which setting the pick belongs to.
    set_value(editor(f), U, which);
    hide_numbers(f);
    call_with(f, "submenu", COLOUR_MENU);
}

// The objects are hidden and moved, not destroyed, so colour_back can still read the picker's
// values after parking it.
void park(Frames *f, int type)
{
    each(f, type, [](FrameObject *p) {
        hide(p);
        p->set_global_position(170, -62);
    });
}

// "return" of the colour menu: the picked colour, "column,row" of the
// palette, is the setting of element slot.
void colour_back(Frames *f, double which, int slot)
{
    FrameObject *obj = edited_press(f, COLOUR_MENU, "return");
    // Two handlers watch this "return", one with which 0 and one with 1. The one that doesn't
    // match value U leaves before marking the press, so the other can still take it.
    if (obj == nullptr || !any_objectedit_number(f) || value(editor(f), U) != which)
        return;
    mark_handled(f);
    each(f, TYPE_EDITORCOLOURSELECTOR_334, destroy);
    menu_delay(f);
    // From here on a which of 0 would match, but the press is already marked, so the other handler
    // can't save the colour a second time.
    set_value(editor(f), U, 0.0);
    park(f, TYPE_EDITORPALETTEPICKER_208);
    set_objectedit_numbers_shown(f, true);
    show(obj);
    set_string(vars(f), A, object_name(obj));
    FrameObject *picker = last(f, TYPE_EDITORPALETTEPICKER_208);
    // Kept in locals because both numbers are needed again after "closemenu" and after the second
    // picker is parked.
    const double column = value(picker, D), row = value(picker, E);
    // For "colour" the slot is 3, so the record is nil, nil and then the "column,row" text.
    save_text_change(f, obj, slot, fast_dtoa(column) + "," + fast_dtoa(row));
    LuaObject::push_bool(1);
    f->call_script("updatecolours");
    f->call_script("closemenu");
    park(f, TYPE_EDITORPALETTEPICKER2_268);
    LuaObject::push_str(string(vars(f), A));
    push_number(column);
    push_number(row);
    f->call_script("HACK_updatethumbnailcolour");
}

} // namespace

void Frames::event_func_942()
{
    FrameObject *obj = edited_press(this, OBJECTEDIT, "return");
    if (obj == nullptr || !any_objectedit_number(this))
        return;
    mark_handled(this);
    // Stored before the menu closes, because "dochanges_full" below takes the name from vars after
    // "closemenu" has run.
    set_string(vars(this), A, object_name(obj));
    // Minus the frame's width makes the next menu's buttons come in from the left.
    slide_in(this, -width, 0.0);
    LuaObject::push_int(handle(obj));
    call_script("dochanges");
    call_script("closemenu");
    call_with(this, "dochanges_full", string(vars(this), A));
    start_loop(LOOP_CLOSEOBJECTSETTINGS, 1);
    LuaObject::push_table_start();
    LuaObject::push_str("remove");
    LuaObject::push_str("editobject");
    LuaObject::push_table_end();
    LuaObject::push_int(0);
    call_script("makeselection");
    set_menu_cursor(this, 12, 0);
    // Puts the cursor on the palette button "editobject" in the next tick, the button this menu is
    // opened with.
    aim_cursor(this, "editobject");
}

// Stops at 0: from 0 the step gives -1, which max lifts back to 0.
void Frames::event_func_943()
{
    text_type(this, "-", [](double b) { return std::max(b - 1.0, 0.0); });
}
void Frames::event_func_944()
{
    text_type(this, "+", [](double b) { return std::max(b + 1.0, 0.0); });
}
void Frames::event_func_945()
{
    text_type(this, "w1", set_to<0>);
}
void Frames::event_func_946()
{
    text_type(this, "w2", set_to<1>);
}
void Frames::event_func_947()
{
    text_type(this, "w3", set_to<2>);
}
void Frames::event_func_948()
{
    text_type(this, "w4", set_to<3>);
}
// The codes don't follow the button order: "w1" to "w4" give 0 to 3, "w5" gives 7 and "w6" gives
// 5.
void Frames::event_func_949()
{
    text_type(this, "w5", set_to<7>);
}
void Frames::event_func_950()
{
    text_type(this, "w6", set_to<5>);
}

void Frames::event_func_951()
{
    z_level(this, "l-", [](double o) { return std::max(o - 1.0, 0.0); });
}
void Frames::event_func_952()
{
    z_level(this, "l+", [](double o) { return std::min(o + 1.0, Z_LEVEL_TOP); });
}

// The codes run against the button order: "a1" is -1 and "a2" is 0, then "a3" to "a6" count down
// from 4 to 1.
void Frames::event_func_953()
{
    animation(this, "a1", -1.0);
}
void Frames::event_func_954()
{
    animation(this, "a2", 0.0);
}
void Frames::event_func_955()
{
    animation(this, "a3", 4.0);
}
void Frames::event_func_956()
{
    animation(this, "a4", 3.0);
}
void Frames::event_func_957()
{
    animation(this, "a5", 2.0);
}
void Frames::event_func_958()
{
    animation(this, "a6", 1.0);
}

void Frames::event_func_959()
{
    FrameObject *obj = leaving_press(this, "sprite");
    if (obj == nullptr)
        return;
    mark_handled(this);
    set_string(editor2(this), D, "");
    hide(obj);
    menu_delay(this);
    // Zeroed before the table below reads it as its second element.
    set_value(editor3(this), Q, 0.0);
    hide_numbers(this);
    LuaObject::push_str("spriteselect");
    LuaObject::push_table_start();
    push_number(value(editor3(this), D));
    push_number(value(editor3(this), Q));
    LuaObject::push_table_end();
    call_script("submenu");
}

void Frames::event_func_960()
{
    text_prompt(this, "name", C, 4.0);
}
void Frames::event_func_961()
{
    text_prompt(this, "type", B, 5.0);
}

void Frames::event_func_962()
{
    colour_menu(this, "colour", 0.0);
}
void Frames::event_func_963()
{
    colour_menu(this, "acolour", 1.0);
}

void Frames::event_func_964()
{
    colour_back(this, 0.0, COLOUR_SLOT);
}
void Frames::event_func_965()
{
    colour_back(this, 1.0, SECOND_COLOUR_SLOT);
}

void Frames::event_func_966()
{
    FrameObject *obj = edited_press(this, OBJECTEDIT, "reset");
    if (obj == nullptr)
        return;
    mark_handled(this);
    FrameObject *v = vars(this);
    set_string(v, A, object_name(obj));
    set_string(v, C, string(obj, C));
    LuaObject::push_int(handle(obj));
    LuaObject::push_str(string(v, A));
    LuaObject::push_int(value(editor4(this), Z));
    call_script("editor_resetobject");
    // Script results are read right after the call, before another script runs: 1 and 2 are the
    // colour's column and row, 3 to 5 go to vars.
    const double column = LuaObject::get_int_return(1),
                 row = LuaObject::get_int_return(2);
    set_string(v, B, LuaObject::get_str_return(3));
    set_value(v, K, LuaObject::get_bool_return(4) ? 1.0 : 0.0);
    // Replaces the object's string C stored above; "changemenu" at the end gets this returned
    // text.
    set_string(v, C, LuaObject::get_str_return(5));
    LuaObject::push_str(string(v, A));
    push_number(column);
    push_number(row);
    call_script("HACK_updatethumbnailcolour");
    menu_delay(this);
    LuaObject::push_str(string(v, A));
    LuaObject::push_str(string(v, B));
    push_number(value(v, K));
    call_script("HACK_updatethumbnailsprite");
    start_loop(LOOP_CLOSEOBJECTSETTINGS, 1);
    // The menu changes to itself, so the player stays in the object-edit menu after a reset.
    LuaObject::push_str(OBJECTEDIT);
    LuaObject::push_str(string(v, C));
    call_script("changemenu");
}
