// Written by hand: the editor's object palette. The current object list
// ("currobjlist") is a 15 by 10 grid of object buttons the scripts build:
// it opens and closes, its grid cursor follows keys and gamepad, the
// button under the pointer is tracked each tick, and a button is picked,
// removed, edited or dragged to another cell. The full object list
// ("objlist") adds objects to it. A few upkeep events follow: sprite
// thumbnails on their buttons, icon images, path gate pictures, the facing
// of the object under the cursor and the hotbar's reload after a load.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "objects/active.h"
#include "objects/editext.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "run.h"

#include <cmath>
#include <string>

using namespace sheet;

namespace
{

// These are compared with the engine's own key codes, so Q is the code of the lowercase letter,
// and F4, which has no character, lies far above the others.
constexpr int KEY_TAB = 9, KEY_ESCAPE = 27, KEY_Q = 113, KEY_F4 = 0x4000003D;
// Columns run 0 to 14 and rows 0 to 9, with 36 pixels from one cell to the next. event_func_2032
// writes its 36.0 out by hand, so a new pitch has to be put in there as well.
constexpr int COLUMNS = 15, ROWS = 10, PITCH = 36;
// These are qualifier numbers, handed to each_of to reach objects of several types at once; they
// are not object types.
constexpr int CLICKABLE_BUTTONS = 8, BUTTON_PARTS = 7, CONTROL_HINTS = 15;
// Degrees in one radian: dividing an angle by it gives what std::cos and std::sin expect.
constexpr double DEGREES = 57.29577951308232;
const char CURRENT_LIST[] = "currobjlist", FULL_LIST[] = "objlist";

// On the data objects behind these helpers, numbers and texts are separate slots under the same
// letters. editor4 H, for one, is a number in event_func_2018 and a text in event_func_2072, so
// check whether a line uses value or string before reusing a letter.
FrameObject *vars(Frames *f)
{
    return last(f, TYPE_DATAVARS_55);
}
FrameObject *controls3(Frames *f)
{
    return last(f, TYPE_DATACONTROLSEDITOR3_363);
}
FrameObject *general2(Frames *f)
{
    return last(f, TYPE_DATAGENERAL2_153);
}
FrameObject *selector(Frames *f)
{
    return last(f, TYPE_EDITORCURROBJLISTSELECTOR_347);
}
// Can be null; the drag events test the result before they use it.
FrameObject *drag_cursor(Frames *f)
{
    return last(f, TYPE_EDITOROBJECTCURSOR_324);
}

// False whenever the editor group is off, so handlers that begin with this test need no separate
// group_editor check.
bool in_menu(Frames *f, const char *name)
{
    return f->group_editor && menu(f) == name;
}
// Handlers set editor H to 5 or 10 as they act, and others demand exactly 0 here. That keeps one
// press from being answered twice: Tab both opens the list in event_func_2020 and closes it in
// event_func_2022, and the 5 set by the first makes the second fail.
bool lock_free(Frames *f)
{
    return value(editor(f), H) == 0.0;
}
// A second gate beside the lock: editor2 H is set to 1 when a menu is closed or a dialog opened,
// and the right clicks and several full list handlers wait for it to be 0 again.
bool latch_free(Frames *f)
{
    return value(editor2(f), H) == 0.0;
}
// This reads editor N, not the palette's own drag, whose button handle sits in editor3 A. Handlers
// that must rule out both test both.
bool nothing_dragged(Frames *f)
{
    return value(editor(f), N) == 0.0;
}
bool ctrl_held()
{
    return is_key_pressed(KEY_LCTRL);
}
// 0 lets the mouse lead and 1 the grid cursor. The gamepad handlers and step_cursor write the 1,
// after which event_func_2031 takes the hovered button from the cursor's cell.
double cursor_mode(Frames *f)
{
    return value(controls(f), C);
}

// The object button a value names, also one destroyed earlier in the tick.
FrameObject *entry(double h)
{
    // A result that is not null may therefore be a button already destroyed; first_entry, which
    // tests alive, is what keeps such a button from being acted on.
    return listed_owner_of_type(h, TYPE_EDITOROBJLISTBUTTON_320);
}
// editor3 W is emptied by event_func_2030 and filled by the hover events, so the answer is good
// only after those have run in the tick.
FrameObject *hovered(Frames *f)
{
    return entry(value(editor3(f), W));
}

// The newest object button that passes test, or null.
template <class Test> FrameObject *first_entry(Frames *f, Test test)
{
    FrameObject *found = nullptr;
    // The walk goes on after a match, so the null test on found is what keeps the first one. alive
    // and has_alterables come before test, which lets callers read values in their test without
    // checking again.
    each(f, TYPE_EDITOROBJLISTBUTTON_320, [&](FrameObject *o) {
        if (found == nullptr && alive(o) && has_alterables(o) && test(o))
            found = o;
    });
    return found;
}

bool pressed(const FrameObject *o)
{
    // val takes a mutable object, so the const is cast away; the value is only read.
    return val(const_cast<FrameObject *>(o), O) == 1.0;
}

// An editor button of that name with its pressed mark.
bool editor_button_pressed(Frames *f, const char *name)
{
    bool found = false;
    each_alive(
        f, TYPE_EDITOREDITORBUTTON_206,
        [&](FrameObject *o) { return str(o, A) == name && val(o, O) == 1.0; },
        [&](FrameObject *) { found = true; });
    return found;
}

// Splits an entry's three fields into the shared comma splitter; null
// without one.
StringParser *split(Frames *f, FrameObject *button)
{
    StringParser *parser = comma_parser(f);
    if (parser != nullptr)
        parser->set(string(button, A));
    return parser;
}
// Fields are counted from 1. The text is parsed in place between two pointers, so the reference
// from get_element must stay valid until fast_atof returns.
double field_number(StringParser *parser, int n)
{
    const std::string &text = parser->get_element(n);
    return fast_atof(text.data(), text.data() + text.size());
}

void hide_all(Frames *f, int type)
{
    each(f, type, [](FrameObject *o) { o->set_visible(false); });
}
void show_all(Frames *f, int type)
{
    each(f, type, [](FrameObject *o) { o->set_visible(true); });
}
void move_all(Frames *f, int type, int x, int y)
{
    each(f, type, [&](FrameObject *o) {
        o->set_x(x);
        o->set_y(y);
    });
}
void show_backdrop(Frames *f)
{
    each(f, TYPE_PAUSEMENUBACKGROUND_125, [](FrameObject *o) {
        o->set_visible(true);
        o->set_x(0);
        o->set_y(0);
    });
}

// The argument is pushed before the call, as the script takes what is on the stack at that moment.
// Calls with more arguments push them by hand, in the order the script receives them.
void call_with(Frames *f, const char *global, const std::string &arg)
{
    LuaObject::push_str(arg);
    f->call_script(global);
}

// One pass of a loop, used like a subroutine call: LOOP_CURROBJLIST_CLICK, for instance, reaches
// loop_currobjlist_click_0.
void run(Frames *f, FastLoop loop)
{
    f->start_loop(loop, 1);
}

// The full reset, with all four numbers at -1. The Q key and the "nothing" button reset only the
// name and F, and leave D, E and G as they were.
void clear_current_object(Frames *f)
{
    FrameObject *p = placer(f);
    set_string(p, A, "");
    for (Letter l : {D, E, F, G})
        set_value(p, l, -1.0);
}

// The naming dialog with a text and a purpose, in the order each event
// gives them.
void set_naming_text(Frames *f, const std::string &text)
{
    // Without an edit box the text is dropped, and the caller still goes on to set the purpose in
    // editor D.
    if (EditObject *box = last<EditObject>(f, TYPE_EDITORNAMING_87))
        box->set_text(text);
}

// The grid cell of a frame point, clamped to the grid.
int grid_index(int point, int marker, int last_index)
{
    const int n = (point - marker + PITCH / 2) / PITCH;
    return n < 0 ? 0 : n > last_index ? last_index : n;
}

void open_current_list(Frames *f)
{
    set_value(editor4(f), C, 0.0);
    // The list starts one frame width to the left, while event_func_2025 starts the full list one
    // width to the right. event_func_2032 adds this offset, so the selector slides along with the
    // buttons.
    set_value(editor2(f), Y, -double(f->width));
    // No drag is carried over into the newly opened list.
    set_value(editor3(f), A, 0.0);
    set_value(editor(f), H, 5.0);
    call_with(f, "submenu", CURRENT_LIST);
    hide_all(f, TYPE_EDITORPREVIEWICON_325);
    hide_all(f, TYPE_EDITORTILEPLACER_195);
    show_backdrop(f);
    move_all(f, TYPE_EDITORPREVIEWICON_325, -9, -137);
    show_all(f, TYPE_INTROSELECTOR_193);
    // This walks the object buttons, so it has to come after the submenu call that has the scripts
    // build them.
    run(f, LOOP_CURROBJLIST_OLDTILE);
    set_value(editor2(f), B, 0.0);
    set_value(editor2(f), C, 0.0);
}

bool may_open(Frames *f)
{
    return in_editor_menu(f) && lock_free(f) && !tutorial(f);
}

// general2 V is the pause that tab_step sets to 10, so the grid cursor also holds still for a
// while after a change of tab.
bool may_move(Frames *f)
{
    return in_menu(f, CURRENT_LIST) && lock_free(f) && value(general2(f), V) == 0.0 &&
           !tutorial(f);
}

// A grid cursor step: the stage allows it when 0 or below, and becomes
// |min(-1, stage)| after it.
void step_cursor(Frames *f, Letter axis, double delta, double size, Letter stage)
{
    FrameObject *e3 = editor3(f);
    set_value(e3, axis, std::fmod(value(e3, axis) + delta + size, size));
    set_value(controls(f), C, 1.0);
    // X tells where the gamepad is: 0 for the grid, 1 for the tab row, which tab_step sets.
    // event_func_2069 picks only at 0 and event_func_2035 presses a tab only at 1, so one button
    // can serve both.
    set_value(e3, X, 0.0);
    play_variant(f, "click_", 5);
    double &s = value(editor4(f), stage);
    // A stage of 0 becomes 1 and a stage of -10 becomes 10. The result is at least 1, so the
    // callers' test for 0 or below blocks the next step until the stage has come down again.
    s = std::fabs(std::fmin(-1.0, s));
}

// Text and handle are set together and must name the same button: event_func_2030 empties both,
// and the pick, remove and edit handlers go by the handle.
void hover(Frames *f, FrameObject *button)
{
    set_string(editor3(f), G, string(button, A));
    set_value(editor3(f), W, handle(button));
}

// towards is the value controls2 E must have, delta the way the tab index moves; the two callers
// pass them with opposite signs. Nothing happens with fewer than two tabs, during the pause in
// general2 V, or while editor3 F is "custom".
void tab_step(Frames *f, double towards, double delta)
{
    FrameObject *e2 = editor2(f), *g2 = general2(f);
    if (value(g2, F) != 1.0 || value(general(f), O) != 0.0 ||
        value(controls2(f), E) != towards || !(value(e2, D) > 1.0) || tutorial(f) ||
        value(e2, W) != 0.0 || value(g2, V) != 0.0 || string(editor3(f), F) == "custom" ||
        !in_menu(f, CURRENT_LIST))
        return;
    const double d = value(e2, D);
    // Wraps like the grid cursor: with four tabs, a step of -1 from tab 0 gives (0 + 4 - 1) mod 4
    // = 3.
    set_value(e2, B, d == 0.0 ? 0.0 : std::fmod(value(e2, B) + d + delta, d));
    set_value(g2, V, 10.0);
    play_variant(f, "click_", 5);
    set_value(editor3(f), X, 1.0);
}

// The conditions the three pick events share.
bool click_ready(Frames *f)
{
    return in_menu(f, CURRENT_LIST) && hovered(f) != nullptr &&
           value(editor3(f), C) == 0.0 && lock_free(f) && !ctrl_held() &&
           nothing_dragged(f);
}

// Each control hint back on its circle around its resting point.
void hints_home(Frames *f)
{
    each_of(f, CONTROL_HINTS, [](FrameObject *o) {
        if (!has_alterables(o))
            return;
        const double l = val(o, L);
        // The zeros are set by hand because dividing by DEGREES leaves a tiny remainder at these
        // angles, which could push to_int to the neighbouring pixel.
        const double c = (l == 90.0 || l == 270.0) ? 0.0 : std::cos(l / DEGREES);
        const double s = l == 180.0 ? 0.0 : std::sin(l / DEGREES);
        o->set_x(to_int(val(o, H) + c * 240.0));
        // The sine is subtracted because y grows downwards. A hint at 90 degrees resting around
        // (100, 300) lands at (100, 60).
        o->set_y(to_int(val(o, I) - s * 240.0));
    });
}

// "editor_pickobj" with the hovered entry's first two fields.
void ask_pick(Frames *f)
{
    // Call this only after click_ready, as the hovered button is used without a null test. The
    // answers stay with the script call, and the caller must read them before it calls another
    // script.
    StringParser *parser = split(f, hovered(f));
    LuaObject::push_int(parser == nullptr ? 0.0 : field_number(parser, 1));
    LuaObject::push_str(parser == nullptr ? std::string() : parser->get_element(2));
    f->call_script("editor_pickobj");
}

void hide_menu_backdrop(Frames *f)
{
    hide_all(f, TYPE_PAUSEMENUBACKGROUND_125);
    hide_all(f, TYPE_INTROSELECTOR_193);
}

// Shared by the right clicks, the removing mode and the gamepad. The script gets the entry's third
// and second fields, unlike picking, which sends the first and second.
void remove_entry(Frames *f, FrameObject *button)
{
    set_value(editor3(f), P, 1.0);
    StringParser *parser = split(f, button);
    LuaObject::push_int(parser == nullptr ? 0.0 : field_number(parser, 3));
    LuaObject::push_str(parser == nullptr ? std::string() : parser->get_element(2));
    f->call_script("editor_currobjlist_remove");
    // This must be in place before LOOP_CURROBJLIST_REMOVALCHECK runs below, which compares it
    // with the placer's object to see whether the current object has just gone.
    set_string(vars(f), A, LuaObject::get_str_return(1));
    call_with(f, "changemenu", "currobjlist_update");
    // Back to picking, so the removing mode is good for one removal.
    set_value(editor3(f), C, 0.0);
    set_value(editor(f), H, 5.0);
    run(f, LOOP_CURROBJLIST_REMOVALCHECK);
    f->call_script("setundo_editor");
    run(f, LOOP_CLEARSELECTION);
    // Scales a random number below 32768 to 0 to 5 without a division: 16384 * 6 = 98304, shifted
    // right by 15, is 3, which plays "burn4_short".
    const unsigned n = (cross_random() * 6u) >> 15;
    media.play_name("burn" + std::to_string(n + 1) + "_short", -1, volume(f), 0, 0, 0);
}

// A right click on the hovered, ready entry.
bool right_click_ready(Frames *f, FrameObject *clicked)
{
    // has_alterables comes first because val reads the button further on. M must be 0; a running
    // drag sets it to 1 on the buttons, so a right click does nothing in the middle of one.
    return has_alterables(clicked) && in_menu(f, CURRENT_LIST) && lock_free(f) &&
           refers_to(value(editor3(f), W), clicked) && latch_free(f) &&
           visible(clicked) && val(clicked, M) == 0.0 && !tutorial(f);
}

void open_settings(Frames *f, FrameObject *button)
{
    FrameObject *e3 = editor3(f);
    set_value(e3, P, 1.0);
    set_value(vars(f), C, 0.0);
    set_value(e3, N, 1.0);
    set_value(editor4(f), Z, handle(button));
    // The fields are left in the shared parser on purpose: submenu_objectedit reads the second one
    // from there. Nothing may split another text between the two calls.
    split(f, button);
    set_value(editor(f), H, 5.0);
}

// Takes the name from the last split, so open_settings has to run first. Without a parser an empty
// name is sent.
void submenu_objectedit(Frames *f)
{
    StringParser *parser = comma_parser(f);
    LuaObject::push_str("objectedit");
    LuaObject::push_str(parser == nullptr ? std::string() : parser->get_element(2));
    f->call_script("submenu");
}

// ---- the drag ----------------------------------------------------------------

struct Marker {
    int x = 0, y = 0;
};
Marker marker(Frames *f)
{
    Marker m;
    if (FrameObject *o = last(f, TYPE_GAMEOBJLISTTOPLEFT_322)) {
        m.x = frame_x(o);
        m.y = frame_y(o);
    }
    return m;
}

// A drag is on exactly while editor3 A holds the handle of the dragged button; event_func_2072
// sets it and LOOP_EDITOR_OBJECTGRID_DRAGEND clears it.
bool dragging(Frames *f)
{
    return f->group_editor && menu(f) == CURRENT_LIST && value(editor3(f), A) != 0.0;
}

// The drag cursor's target from a point, then half the way there.
void ease_towards(Frames *f, int px, int py)
{
    FrameObject *cur = drag_cursor(f);
    if (cur == nullptr)
        return;
    const Marker m = marker(f);
    const double d = grid_index(px, m.x, COLUMNS - 1), e = grid_index(py, m.y, ROWS - 1);
    set_value(cur, D, d);
    set_value(cur, E, e);
    cur->set_x(to_int((frame_x(cur) + m.x + PITCH * d) * 0.5));
    cur->set_y(to_int((frame_y(cur) + m.y + PITCH * e) * 0.5));
}

// The script finds the button by its first two fields and gets the new cell as column, then row.
// This splits again, so fields read earlier are gone afterwards.
void tell_position(Frames *f, FrameObject *button, double column, double row)
{
    StringParser *parser = split(f, button);
    LuaObject::push_int(parser == nullptr ? 0.0 : field_number(parser, 1));
    LuaObject::push_str(parser == nullptr ? std::string() : parser->get_element(2));
    LuaObject::push_int(column);
    LuaObject::push_int(row);
    f->call_script("changeobjectgridpos_tempid");
}

// Records the new home without moving the button: D and E hold the position, R and S the same
// again, G and H the cell. Callers set the picture's place themselves, and the two must agree, as
// the grid check looks buttons up by D and E.
void settle(FrameObject *button, const Marker &m, double column, double row)
{
    const double x = m.x + PITCH * column, y = m.y + PITCH * row;
    val(button, D) = val(button, R) = x;
    val(button, E) = val(button, S) = y;
    val(button, G) = column;
    val(button, H) = row;
}

// ---- the full list -----------------------------------------------------------

// The newest object button either way of an add chose.
template <class Way1, class Way2> FrameObject *chosen(Frames *f, Way1 way1, Way2 way2)
{
    // Both ways are asked once, before the walk, since their answer does not depend on the button.
    // The first goes by the pressed mark, the second by the name the gamepad has selected in
    // editor2 C.
    const bool w1 = way1(), w2 = way2();
    const std::string &name = string(editor2(f), C);
    return first_entry(f, [&](FrameObject *o) {
        return (w1 && pressed(o)) || (w2 && str(o, A) == name && val(o, M) == 0.0);
    });
}

void play_add(Frames *f)
{
    play_variant(f, "editor_add_short", 10);
}

void hide_previews(Frames *f)
{
    hide_all(f, TYPE_EDITORPREVIEWICON_325);
}

} // namespace

// ---- opening, closing, the selector ------------------------------------------

void Frames::event_func_2020()
{
    if (!may_open(this))
        return;
    if (!is_key_pressed_once(KEY_TAB) && !editor_button_pressed(this, "objects"))
        return;
    open_current_list(this);
}

void Frames::event_func_2021()
{
    if (!may_open(this) || value(controls(this), U) != 1.0)
        return;
    open_current_list(this);
    // The list was opened by gamepad, so the grid cursor leads from the first tick.
    set_value(controls(this), C, 1.0);
}

void Frames::event_func_2022()
{
    if (!in_menu(this, CURRENT_LIST) || !lock_free(this) || tutorial(this) ||
        !(is_key_pressed_once(KEY_TAB) || value(controls2(this), Q) == 1.0))
        return;
    // Closing drops a running drag without LOOP_EDITOR_OBJECTGRID_DRAGEND, so no new cell is told
    // to the scripts.
    set_value(editor3(this), A, 0.0);
    set_value(editor(this), H, 5.0);
    call_script("closemenu");
    hide_all(this, TYPE_PAUSEMENUBACKGROUND_125);
    show_all(this, TYPE_EDITORPREVIEWICON_325);
    hide_all(this, TYPE_INTROSELECTOR_193);
    set_value(editor2(this), H, 1.0);
    move_all(this, TYPE_EDITORBUTTONSDPAD_354, -160, 452);
}

void Frames::event_func_2023()
{
    if (!in_menu(this, CURRENT_LIST))
        return;
    each(this, TYPE_EDITORCURROBJLISTSELECTOR_347, [](FrameObject *o) {
        o->set_visible(true);
        o->set_direction(0, false);
    });
}

void Frames::event_func_2024()
{
    if (!group_editor || menu(this) == CURRENT_LIST)
        return;
    each(this, TYPE_EDITORCURROBJLISTSELECTOR_347,
         [](FrameObject *o) { o->set_direction(0, false); });
}

// The full list by gamepad, sliding in from the right.
void Frames::event_func_2025()
{
    if (!in_menu(this, CURRENT_LIST) || !lock_free(this) || tutorial(this) ||
        value(controls2(this), J) != 1.0)
        return;
    FrameObject *e2 = editor2(this), *e3 = editor3(this);
    set_value(e3, A, 0.0);
    set_value(e2, Y, double(width));
    set_value(editor4(this), C, 0.0);
    LuaObject::push_str(FULL_LIST);
    LuaObject::push_int(value(e3, D));
    call_script("submenu");
    show_backdrop(this);
    set_value(editor(this), H, 5.0);
    set_value(e2, H, 1.0);
    set_value(e2, B, 0.0);
    set_value(e2, C, 2.0);
    set_value(editor(this), B, 0.0);
    set_value(editor(this), I, value(e3, J));
}

// The four step events share one pattern: controls2 O steers columns and P rows, and the sign
// gives the way. Each axis has its own stage, editor4 N or P, so holding one direction does not
// delay the other.
void Frames::event_func_2026()
{
    if (may_move(this) && value(controls2(this), O) > 0.0 &&
        value(editor4(this), N) <= 0.0)
        step_cursor(this, U, 1.0, COLUMNS, N);
}

void Frames::event_func_2027()
{
    if (may_move(this) && value(controls2(this), O) < 0.0 &&
        value(editor4(this), N) <= 0.0)
        step_cursor(this, U, -1.0, COLUMNS, N);
}

void Frames::event_func_2028()
{
    if (may_move(this) && value(controls2(this), P) > 0.0 &&
        value(editor4(this), P) <= 0.0)
        step_cursor(this, V, 1.0, ROWS, P);
}

void Frames::event_func_2029()
{
    if (may_move(this) && value(controls2(this), P) < 0.0 &&
        value(editor4(this), P) <= 0.0)
        step_cursor(this, V, -1.0, ROWS, P);
}

// Nothing hovered until the hover events find a button this tick.
void Frames::event_func_2030()
{
    if (!in_menu(this, CURRENT_LIST))
        return;
    // This has to come before event_func_2031 and event_func_2067 in the tick, or it would wipe
    // what they found. The click events read a W of 0 as nothing hovered.
    set_string(editor3(this), G, "");
    set_value(editor3(this), W, 0.0);
    each(this, TYPE_EDITORCURROBJLISTSELECTOR_347, [](FrameObject *o) {
        o->set_visible(true);
        o->move_front();
    });
}

void Frames::event_func_2031()
{
    if (!in_menu(this, CURRENT_LIST) || cursor_mode(this) != 1.0)
        return;
    const double u = value(editor3(this), U), v = value(editor3(this), V);
    // Buttons are matched by their cell in G and H, not by position, so this also works while the
    // list is still sliding in. An empty cell leaves nothing hovered.
    if (FrameObject *b = first_entry(
            this, [&](FrameObject *o) { return val(o, G) == u && val(o, H) == v; }))
        hover(this, b);
}

void Frames::event_func_2032()
{
    if (!in_menu(this, CURRENT_LIST))
        return;
    FrameObject *e2 = editor2(this), *e3 = editor3(this);
    const double s = last_value(this, TYPE_DATASPRITE_252, I);
    // The offset grows with the sprite size s. With s at 24 and the cursor in column 2, x is 72 +
    // 42 + 12 = 126, plus the slide offset in editor2 Y.
    const int x = to_int(36.0 * value(e3, U) + (1.5 * s + 6.0) + 12.0 + value(e2, Y));
    const int y = to_int(36.0 * value(e3, V) + 4.5 * s + 12.0 + value(e2, Z));
    each(this, TYPE_EDITORCURROBJLISTSELECTOR_347, [&](FrameObject *o) {
        o->set_x(x);
        o->set_y(y);
    });
}

void Frames::event_func_2033()
{
    if (group_editor)
        tab_step(this, 1.0, -1.0);
}

void Frames::event_func_2034()
{
    if (group_editor)
        tab_step(this, -1.0, 1.0);
}

// A tab button pressed by gamepad.
void Frames::event_func_2035()
{
    FrameObject *g2 = general2(this), *gen = general(this);
    if (!group_editor || value(g2, F) != 1.0 || value(editor2(this), W) != 0.0 ||
        last_value(this, TYPE_DATACONTROLS_202, I) != 1.0 || value(gen, O) != 0.0 ||
        tutorial(this) || value(gen, S) != 0.0 || menu(this) != CURRENT_LIST ||
        value(editor3(this), X) != 1.0)
        return;
    const std::string &name = string(editor2(this), C);
    FrameObject *found = nullptr;
    each_alive(
        this, TYPE_EDITOREDITORBUTTON_206,
        [&](FrameObject *o) {
            return str(o, A) == name && val(o, M) == 0.0 && visible(o);
        },
        [&](FrameObject *o) {
            // Later matches are ignored, so one press reaches one button even when several share
            // the name.
            if (found == nullptr)
                found = o;
        });
    if (found == nullptr)
        return;
    // The handle must be stored before LOOP_BUTTONPRESS runs, as it is how the button found here
    // is passed on. The 5 in general O then blocks further presses, which this event and tab_step
    // test for.
    set_value(last(this, TYPE_DATAGENERAL4_259), L, handle(found));
    set_value(gen, O, 5.0);
    run(this, LOOP_BUTTONPRESS);
    set_value(controls(this), C, 1.0);
}

void Frames::event_func_2036()
{
    if (in_menu(this, FULL_LIST))
        set_value(editor2(this), L, 0.0);
}

void Frames::event_func_2037()
{
    if (in_menu(this, CURRENT_LIST))
        set_value(editor2(this), L, 1.0);
}

// Unlike event_func_2031 this does not ask which device leads, so a pointer over a button names
// that button in gamepad mode too. Hidden buttons and those with M set, as in a drag, are passed
// over.
void Frames::event_func_2067()
{
    if (!in_menu(this, CURRENT_LIST))
        return;
    if (FrameObject *b = first_entry(this, [](FrameObject *o) {
            return o->mouse_over() && visible(o) && val(o, M) == 0.0;
        }))
        hover(this, b);
}

// "currobjlist_update" is a stopover: handlers that changed the list switch to it, and this event
// switches straight back, so that the list is entered anew with its new contents.
void Frames::event_func_2080()
{
    if (in_menu(this, "currobjlist_update"))
        call_with(this, "changemenu", CURRENT_LIST);
}

// The grid cursor onto the current object's button; the oldest match wins.
void Frames::loop_currobjlist_oldtile_0()
{
    if (!group_editor)
        return;
    ObjectList &entries = instances[TYPE_EDITOROBJLISTBUTTON_320];
    // Widens the selection to the whole list first, as an earlier event may have left it narrowed.
    select_all(entries);
    for_each(entries, foreach_instance_currobjlist_oldtile,
             &Frames::foreach_currobjlist_oldtile_320_2_0);
}

// ---- pick, remove, edit -------------------------------------------------------

void Frames::event_func_2068()
{
    // A pressed button only starts the pick; the object taken is the hovered one, which
    // click_ready and ask_pick look up through editor3 W.
    if (!in_menu(this, CURRENT_LIST) || !lock_free(this) ||
        first_entry(this, pressed) == nullptr || value(editor3(this), W) == 0.0 ||
        tutorial(this))
        return;
    run(this, LOOP_CURROBJLIST_CLICK);
}

void Frames::event_func_2069()
{
    if (!in_menu(this, CURRENT_LIST) || !lock_free(this) ||
        value(controls2(this), R) != 1.0 || value(editor3(this), W) == 0.0 ||
        tutorial(this) || value(editor3(this), X) != 0.0)
        return;
    set_value(controls(this), C, 1.0);
    run(this, LOOP_CURROBJLIST_CLICK);
    set_value(last(this, TYPE_DATAGENERAL4_259), I, 1.0);
}

void Frames::loop_currobjlist_click_0()
{
    if (click_ready(this) && value(editor2(this), N) == 4.0)
        select_tool(this, 0.0);

    // editor B chooses where the pick goes: at 0 the object becomes the current one in the placer.
    // The lock set to 10 here also makes click_ready fail for the block below, so one click is
    // answered once.
    if (click_ready(this) && value(editor(this), B) == 0.0) {
        set_value(editor(this), H, 10.0);
        hints_home(this);
        ask_pick(this);
        FrameObject *p = placer(this);
        set_string(p, A, LuaObject::get_str_return(1));
        set_value(p, F, LuaObject::get_int_return(2));
        set_value(p, G, LuaObject::get_int_return(3));
        run(this, LOOP_HOTBAR_UPDATESLOT);
        call_script("closemenu");
        run(this, LOOP_UPDATECURSOR);
        run(this, LOOP_HOTBAR_PICKSELECTED);
        hide_menu_backdrop(this);
    }

    // At 3 only the name is kept, in editor F; the placer and its current object are left alone.
    if (click_ready(this) && value(editor(this), B) == 3.0) {
        set_value(editor(this), H, 10.0);
        hints_home(this);
        ask_pick(this);
        set_string(editor(this), F, LuaObject::get_str_return(1));
        call_script("closemenu");
        hide_menu_backdrop(this);
    }
}

void Frames::event_func_1083()
{
    FrameObject *clicked = clicked_instance;
    if (group_editor && right_click_ready(this, clicked) && nothing_dragged(this) &&
        ctrl_held())
        remove_entry(this, clicked);
}

// The same removal with Shift. If Ctrl is held too, the lock set by whichever event runs first
// keeps the other from removing a second entry.
void Frames::event_func_1084()
{
    FrameObject *clicked = clicked_instance;
    if (group_editor && right_click_ready(this, clicked) && nothing_dragged(this) &&
        is_key_pressed(KEY_LSHIFT))
        remove_entry(this, clicked);
}

void Frames::event_func_1085()
{
    FrameObject *clicked = clicked_instance;
    // Only Ctrl is ruled out by key. After a Shift click it is the lock set by remove_entry that
    // stops this event from opening the settings as well.
    if (!group_editor || !right_click_ready(this, clicked) ||
        value(editor3(this), A) != 0.0 || !nothing_dragged(this) || ctrl_held())
        return;
    open_settings(this, clicked);
    run(this, LOOP_ENTER_OBJECTEDIT);
    submenu_objectedit(this);
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    set_value(editor2(this), H, 1.0);
}

void Frames::event_func_2070()
{
    if (!in_menu(this, CURRENT_LIST) || !lock_free(this))
        return;
    // Two ways lead here: a click in the removing mode, or the gamepad's own button, which works
    // on the hovered entry in any mode.
    const bool by_mode = value(editor3(this), C) == 1.0 && !ctrl_held();
    FrameObject *hover_button = hovered(this);
    const bool by_pad = hover_button != nullptr && alive(hover_button) &&
                        cursor_mode(this) == 1.0 && nothing_dragged(this) &&
                        !tutorial(this) && value(controls2(this), V) == 1.0;
    FrameObject *button = first_entry(this, [&](FrameObject *o) {
        return (by_mode && pressed(o)) || (by_pad && o == hover_button);
    });
    if (button != nullptr)
        remove_entry(this, button);
}

void Frames::loop_currobjlist_removalcheck_0()
{
    // Acts only when the removed object is the one being placed; removing another entry leaves the
    // current object as it is.
    if (!group_editor || string(placer(this), A) != string(vars(this), A))
        return;
    clear_current_object(this);
    run(this, LOOP_UPDATECURSOR);
}

void Frames::loop_enter_objectedit_0()
{
    if (!group_editor)
        return;
    hide_all(this, TYPE_EDITORCURROBJLISTSELECTOR_347);
    hide_all(this, TYPE_EDITORTILEPLACER_195);
    set_value(vars(this), C, 0.0);
}

// Leaving the list puts its click mode back to picking.
void Frames::event_func_2071()
{
    if (!group_editor || menu(this) == CURRENT_LIST || value(editor3(this), C) == 0.0)
        return;
    set_value(editor3(this), C, 0.0);
    // The modes go over as one table, in the order of editor3 C: 0 picks, 1 removes, 2 edits. The
    // script counts from 1, as Lua does, so the 1 pushed after the table marks picking.
    LuaObject::push_table_start();
    for (const char *mode : {"", "remove", "editobject"})
        LuaObject::push_str(mode);
    LuaObject::push_table_end();
    LuaObject::push_int(1);
    call_script("makeselection");
}

// ---- rearranging by drag -----------------------------------------------------

void Frames::event_func_2072()
{
    FrameObject *e3 = editor3(this), *e4 = editor4(this), *button = hovered(this);
    FrameObject *cur = drag_cursor(this);
    // controls2 D starts the drag at 1 and event_func_2078 ends it at 0. The two texts in editor4
    // must be empty, and the mode must be picking, with the gamepad on the grid.
    if (!group_editor || value(controls2(this), D) != 1.0 || button == nullptr ||
        cur == nullptr || value(e3, A) != 0.0 || value(e3, X) != 0.0 ||
        value(e3, C) != 0.0 || value(e4, W) != 0.0 || !string(e4, F).empty() ||
        !string(e4, H).empty())
        return;
    set_value(e3, A, handle(button));
    val(cur, D) = val(button, G);
    val(cur, E) = val(button, H);
    cur->set_x(frame_x(button));
    cur->set_y(frame_y(button));
    // F and G keep the starting cell for the whole drag, while D and E follow the pointer. The
    // button that gets displaced is sent to this cell.
    val(cur, F) = val(cur, D);
    val(cur, G) = val(cur, E);
    val(cur, I) = val(cur, E);
}

void Frames::event_func_2073()
{
    if (dragging(this) && cursor_mode(this) == 0.0)
        ease_towards(this, get_mouse_x(), get_mouse_y());
}

// The gamepad's half of the move: the cursor follows the selector. While the mouse button is down
// this stands back for event_func_2079, so the two do not pull the cursor two ways in one tick.
void Frames::event_func_2074()
{
    FrameObject *sel = selector(this);
    if (dragging(this) && cursor_mode(this) == 1.0 && !is_mouse_pressed(1) &&
        sel != nullptr)
        ease_towards(this, frame_x(sel), frame_y(sel));
}

void Frames::event_func_2075()
{
    FrameObject *cur = drag_cursor(this);
    if (!dragging(this) || !has_alterables(cur) ||
        (val(cur, H) == val(cur, D) && val(cur, I) == val(cur, E)))
        return;
    val(cur, H) = val(cur, D);
    val(cur, I) = val(cur, E);
    run(this, LOOP_EDITOR_OBJECTGRID_CHECK);
}

// M at 1 takes the buttons out of hovering and right clicks while one of them is being dragged.
void Frames::event_func_2076()
{
    if (dragging(this))
        each(this, TYPE_EDITOROBJLISTBUTTON_320,
             [](FrameObject *o) { set_value(o, M, 1.0); });
}

void Frames::event_func_2077()
{
    FrameObject *cur = drag_cursor(this);
    if (!dragging(this) || cur == nullptr)
        return;
    // The dragged button is placed on the cursor again on each tick, which overrides any position
    // the grid check has given it.
    if (FrameObject *button = entry(value(editor3(this), A)))
        button->set_global_position(frame_x(cur), frame_y(cur));
}

void Frames::event_func_2078()
{
    if (!dragging(this) || value(controls2(this), D) != 0.0)
        return;
    set_value(editor3(this), P, 1.0);
    run(this, LOOP_EDITOR_OBJECTGRID_DRAGEND);
}

void Frames::event_func_2079()
{
    if (dragging(this) && string(general(this), F) == "n" && is_mouse_pressed(1) &&
        cursor_mode(this) == 1.0)
        ease_towards(this, get_mouse_x(), get_mouse_y());
}

// The button in the target cell previews in the start cell; the one shown
// there before goes home.
void Frames::loop_editor_objectgrid_check_0()
{
    FrameObject *e3 = editor3(this), *cur = drag_cursor(this);
    if (!group_editor || !has_alterables(cur))
        return;
    const Marker m = marker(this);
    // The button displaced earlier goes home before a new one is looked for, so no more than one
    // is out of place beside the dragged one. Its D and E were not touched by the preview, so they
    // still give its home.
    if (FrameObject *shown_before = entry(value(e3, B))) {
        shown_before->set_x(to_int(val(shown_before, D)));
        shown_before->set_y(to_int(val(shown_before, E)));
        set_value(e3, B, 0.0);
    }
    FrameObject *excluded = entry(value(e3, B));
    const double x = m.x + PITCH * val(cur, D), y = m.y + PITCH * val(cur, E);
    // Homes are compared, not pictures. The exact comparison holds because settle stores the same
    // sum: marker 100 and column 3 give 208 in both. Over the starting cell the match is the
    // dragged button itself, whose home is still there.
    if (FrameObject *there = first_entry(this, [&](FrameObject *o) {
            return o != excluded && val(o, D) == x && val(o, E) == y;
        }))
        set_value(e3, B, handle(there));
    if (FrameObject *there = entry(value(e3, B))) {
        there->set_x(to_int(m.x + PITCH * val(cur, F)));
        there->set_y(to_int(m.y + PITCH * val(cur, G)));
    }
}

void Frames::loop_editor_objectgrid_dragend_0()
{
    FrameObject *e3 = editor3(this), *cur = drag_cursor(this);
    if (!group_editor)
        return;
    const Marker m = marker(this);
    if (has_alterables(cur)) {
        const double d = val(cur, D), e = val(cur, E), sf = val(cur, F), sg = val(cur, G);
        // The drop is a swap: the dragged button takes the target cell and the displaced one the
        // starting cell, and the scripts are told of each. On an empty cell only the first half
        // happens.
        if (FrameObject *button = entry(value(e3, A))) {
            button->set_x(to_int(m.x + PITCH * d));
            button->set_y(to_int(m.y + PITCH * e));
            settle(button, m, d, e);
            tell_position(this, button, d, e);
        }
        if (FrameObject *other = value(e3, B) != 0.0 ? entry(value(e3, B)) : nullptr) {
            // The grid check has already moved this button's picture there, so only its records
            // need to follow.
            settle(other, m, sf, sg);
            tell_position(this, other, sf, sg);
        }
    }
    if (!group_editor)
        return;
    // Cleared only after both handles have been used. From here dragging is false and the drag
    // events stop.
    set_value(e3, A, 0.0);
    set_value(e3, B, 0.0);
    ObjectList &entries = instances[TYPE_EDITOROBJLISTBUTTON_320];
    select_all(entries);
    for_each(entries, foreach_instance_editor_objectgrid_dragend,
             &Frames::foreach_editor_objectgrid_dragend_320_2_0);
}

// ---- the full object list ------------------------------------------------------

void Frames::event_func_2301()
{
    if (group_editor)
        set_value(editor2(this), A, 0.0);
}

// Only ever sets the mark, so being over a button of either qualifier is enough. event_func_2301
// has to clear it earlier in the tick, or it would stay at 1 after the pointer has left.
static void over_a_button(Frames *f, int qualifier)
{
    if (!f->group_editor)
        return;
    bool over = false;
    each_of(f, qualifier, [&](FrameObject *o) {
        over = over || (alive(o) && visible(o) && o->mouse_over());
    });
    if (over)
        set_value(editor2(f), A, 1.0);
}

void Frames::event_func_2302()
{
    over_a_button(this, CLICKABLE_BUTTONS);
}

void Frames::event_func_2303()
{
    over_a_button(this, BUTTON_PARTS);
}

void Frames::event_func_2304()
{
    if (!in_menu(this, FULL_LIST))
        return;
    hide_all(this, TYPE_EDITORTILEPLACER_195);
    hide_all(this, TYPE_EDITORCURROBJLISTSELECTOR_347);
}

void Frames::event_func_2305()
{
    if (!in_menu(this, FULL_LIST) || tutorial(this) || !latch_free(this) ||
        !lock_free(this))
        return;
    if (!is_key_pressed_once(KEY_TAB) && value(controls3(this), L) != 1.0)
        return;
    FrameObject *e2 = editor2(this);
    set_value(editor(this), H, 5.0);
    set_value(e2, Y, -double(width));
    set_value(editor4(this), C, 0.0);
    set_value(e2, B, 0.0);
    set_value(e2, C, 0.0);
    call_script("closemenu");
    // Closing the full list is not enough: the current list beneath it may have gained entries, so
    // it is sent through its update stopover.
    call_with(this, "changemenu", "currobjlist_update");
    set_value(e2, H, 1.0);
}

void Frames::event_func_2306()
{
    if (!in_menu(this, FULL_LIST) || !lock_free(this) || !latch_free(this) ||
        tutorial(this) || value(controls3(this), K) != 1.0)
        return;
    // The same purpose number, 7, as in event_func_2092; only the starting text differs, editor2 D
    // here and editor4 F there.
    set_naming_text(this, string(editor2(this), D));
    run(this, LOOP_GIVENAME);
    set_value(editor(this), D, 7.0);
    set_value(editor(this), H, 5.0);
    hide_all(this, TYPE_EDITORTHUMBNAILACTIVE_321);
    hide_previews(this);
    move_all(this, TYPE_EDITORPREVIEWICON_325, -12, -118);
    set_value(editor2(this), H, 1.0);
}

// The full list's own stopover, used after an add with Ctrl. editor3 D goes along again, as it did
// when the list was opened in event_func_2025.
void Frames::event_func_2309()
{
    if (!in_menu(this, "objlist_update"))
        return;
    LuaObject::push_str(FULL_LIST);
    LuaObject::push_int(value(editor3(this), D));
    call_script("changemenu");
}

// A plain pick adds, makes the object current and goes back to the list.
void Frames::event_func_2311()
{
    if (!in_menu(this, FULL_LIST) || !lock_free(this))
        return;
    // Without Ctrl a click adds; the gamepad's way needs the latch free as well. Ctrl clicks are
    // left to event_func_2312, so the two events do not both answer one click.
    FrameObject *button = chosen(
        this, [&] { return !ctrl_held(); },
        [&] {
            return latch_free(this) && cursor_mode(this) == 1.0 &&
                   value(controls(this), N) == 1.0;
        });
    if (button == nullptr)
        return;
    FrameObject *e2 = editor2(this);
    set_value(editor3(this), P, 1.0);
    set_value(e2, Y, -double(width));
    set_value(e2, B, 10.0);
    set_value(e2, C, 0.0);
    set_value(editor4(this), C, 0.0);
    set_value(editor(this), H, 5.0);
    call_with(this, "editor_currobjlist_add", str(button, A));
    // Both results must be read before closemenu is called, as they belong to the last script
    // call. This is the text slot C of editor4; the number slot C was set to 0 above.
    set_string(editor4(this), C, LuaObject::get_str_return(3));
    set_string(placer(this), A, LuaObject::get_str_return(2));
    call_script("closemenu");
    call_with(this, "changemenu", "currobjlist_update");
    set_value(e2, H, 1.0);
    run(this, LOOP_UPDATECURSOR);
    run(this, LOOP_CLEARSELECTION);
    play_add(this);
}

// With Ctrl the list stays open for more.
void Frames::event_func_2312()
{
    if (!in_menu(this, FULL_LIST) || !lock_free(this))
        return;
    FrameObject *button = chosen(
        this, [] { return ctrl_held(); },
        [&] { return value(controls3(this), M) == 1.0; });
    if (button == nullptr)
        return;
    set_value(editor(this), H, 5.0);
    call_with(this, "editor_currobjlist_add", str(button, A));
    // No closemenu and no change to the placer here: the full list is entered anew through
    // event_func_2309, and the current object stays what it was.
    call_with(this, "changemenu", "objlist_update");
    set_value(editor3(this), P, 1.0);
    run(this, LOOP_CLEARSELECTION);
    play_add(this);
}

// ---- the current list's commands ---------------------------------------------

static bool command_ready(Frames *f)
{
    return in_menu(f, CURRENT_LIST) && lock_free(f);
}

void Frames::event_func_2092()
{
    if (!command_ready(this) || !nothing_dragged(this) || tutorial(this) ||
        value(controls2(this), H) != 1.0)
        return;
    // While this text is not empty, event_func_2072 starts no drag.
    set_naming_text(this, string(editor4(this), F));
    run(this, LOOP_GIVENAME);
    set_value(editor(this), D, 7.0);
    set_value(editor(this), H, 5.0);
    hide_previews(this);
    set_value(editor2(this), H, 1.0);
}

void Frames::event_func_2094()
{
    if (!command_ready(this) || tutorial(this) || !nothing_dragged(this))
        return;
    if (!is_key_pressed_once(KEY_F4) &&
        !(cursor_mode(this) == 1.0 && value(controls3(this), E) == 1.0))
        return;
    set_naming_text(this, "");
    set_value(editor(this), D, 18.0);
    run(this, LOOP_GIVENAME);
    set_value(editor(this), H, 5.0);
    set_value(editor2(this), H, 1.0);
    hide_previews(this);
}

void Frames::event_func_2096()
{
    if (!command_ready(this) || !nothing_dragged(this) ||
        value(controls2(this), S) != 1.0 || tutorial(this))
        return;
    run(this, LOOP_CHANGEDOPAIRS);
    set_value(editor(this), H, 5.0);
    set_value(editor2(this), H, 1.0);
}

// Opens the settings in the editing mode or by the gamepad's button. It wants both kinds of drag
// to be over, since a release at the end of a drag could otherwise count as a click.
void Frames::event_func_2097()
{
    if (!command_ready(this) || value(editor3(this), A) != 0.0 || !nothing_dragged(this))
        return;
    const bool by_mode = value(editor3(this), C) == 2.0 && !ctrl_held();
    FrameObject *hover_button = hovered(this);
    const bool by_pad =
        hover_button != nullptr && !tutorial(this) && value(controls2(this), K) == 1.0;
    FrameObject *button = first_entry(this, [&](FrameObject *o) {
        return (by_mode && pressed(o)) || (by_pad && o == hover_button);
    });
    if (button == nullptr)
        return;
    open_settings(this, button);
    submenu_objectedit(this);
    hide_all(this, TYPE_EDITORTILEPLACER_195);
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    hide_all(this, TYPE_EDITORCURROBJLISTSELECTOR_347);
    set_value(editor2(this), H, 1.0);
}

// Q on the canvas drops the current object.
void Frames::event_func_2098()
{
    if (!in_editor_menu(this) || tutorial(this) || !lock_free(this))
        return;
    if (!is_key_pressed_once(KEY_Q) &&
        !(value(controls3(this), B) == 1.0 && cursor_mode(this) == 1.0))
        return;
    set_string(placer(this), A, "");
    // -1 in F goes with the empty name. The cursor must be updated after both are set, which is
    // why LOOP_UPDATECURSOR comes further down.
    set_value(placer(this), F, -1.0);
    set_value(editor(this), H, 5.0);
    set_value(editor(this), B, 0.0);
    set_value(editor(this), I, value(editor3(this), J));
    run(this, LOOP_UPDATECURSOR);
    play_variant(this, "editor_chk", 5);
}

// Does what Q does on the canvas, but from inside the list, so it also closes the menu and its
// backdrop.
void Frames::event_func_2099()
{
    if (!command_ready(this) || !editor_button_pressed(this, "nothing"))
        return;
    set_string(placer(this), A, "");
    set_value(placer(this), F, -1.0);
    call_script("closemenu");
    run(this, LOOP_UPDATECURSOR);
    hide_all(this, TYPE_PAUSEMENUBACKGROUND_125);
    set_value(editor(this), H, 5.0);
}

void Frames::event_func_2100()
{
    if (!command_ready(this))
        return;
    bool offered = false;
    each_alive(
        this, TYPE_EDITOREDITORBUTTON_206,
        [](FrameObject *o) { return str(o, A) == "editor_return"; },
        [&](FrameObject *) { offered = true; });
    // Escape counts only while a live return button exists, so the key cannot leave the list when
    // the menu does not offer that way out. It is also ignored during a drag in editor N and in a
    // tutorial.
    if (!editor_button_pressed(this, "editor_return") &&
        !(is_key_pressed_once(KEY_ESCAPE) && nothing_dragged(this) && !tutorial(this) &&
          offered))
        return;
    hide_menu_backdrop(this);
    call_script("closemenu");
    set_value(editor(this), H, 5.0);
    hide_all(this, TYPE_EDITORCURROBJLISTSELECTOR_347);
}

// The pairs option flips; the settings keep it as 1 or 2.
void Frames::loop_changedopairs_0()
{
    if (!group_editor)
        return;
    FrameObject *e2 = editor2(this);
    // M switches between 0 and 1. Going from 0 it becomes 1, and the settings get 2; going back
    // they get 1.
    set_value(e2, M, 1.0 - value(e2, M));
    if (INI *settings = last<INI>(this, TYPE_INISETTINGS_122))
        settings->set_value_int("editor", "dopairs", to_int(value(e2, M) + 1.0));
    call_with(this, "changemenu", "currobjlist_update");
}

// ---- upkeep ------------------------------------------------------------------

void Frames::event_func_2006()
{
    if (!in_menu(this, "spriteselect"))
        return;
    ObjectList &thumbs = instances[TYPE_EDITORTHUMBNAILSPRITE_340];
    select_all(thumbs);
    // Narrowing before the walk means the loop body runs only for thumbnails with a value other
    // than 0 in A. has_alterables guards that read.
    narrow(thumbs, [](FrameObject *o) { return has_alterables(o) && val(o, A) != 0.0; });
    for_each(thumbs, foreach_instance_sprite_thumbnail,
             &Frames::foreach_sprite_thumbnail_340_2_0);
}

void Frames::event_func_2008()
{
    if (!in_menu(this, "iconselect"))
        return;
    each(this, TYPE_EDITORLEVELNUM_152, [](FrameObject *o) {
        if (flag(o, 1))
            o->set_visible(true);
    });
}

// Each path shows its gate kind.
void Frames::event_func_2017()
{
    if (!group_editor)
        return;
    each(this, TYPE_PATH_213, [](FrameObject *o) {
        // A negative N leaves the picture as it is.
        if (has_alterables(o) && val(o, N) >= 0.0)
            o->set_direction(to_int(val(o, N)), false);
    });
}

// editor4 H at 1 is a mark good for one tick: this event answers it and event_func_2019 clears it,
// so it has to run before that one. The hotbar is reloaded, in ten passes, only when the level
// file says it was saved; a missing entry counts as 0.
void Frames::event_func_2018()
{
    if (!group_editor || value(editor4(this), H) != 1.0)
        return;
    INI *ini = last<INI>(this, TYPE_INILEVELS_159);
    if (ini != nullptr && ini->get_value_int("hotbar", "saved", 0) == 1)
        start_loop(LOOP_LOADHOTBAR, 10);
}

void Frames::event_func_2019()
{
    if (group_editor && value(editor4(this), H) == 1.0)
        set_value(editor4(this), H, 0.0);
}

// The object under the cursor turns to its facing, when its kind turns.
void Frames::loop_updateobjdir_0()
{
    if (!group_editor)
        return;
    FrameObject *obj = level_object(this, value(cursor(this), F));
    if (!has_alterables(obj))
        return;
    const double kind = val(obj, C);
    // Facings are counted in quarter turns and directions in steps of 8, so facing 1 becomes
    // direction 8 and facing 3 direction 24. Objects of other kinds keep their direction.
    if (kind == 2.0 || kind == 3.0 || kind == 0.0)
        obj->set_direction(to_int(val(obj, F) * 8.0), false);
}
