// Written by hand: menu input. A confirm, back, click or editor scroll input
// on a visible, enabled menu button becomes one pass of loop "buttonpress",
// whose button events act on the open menu and the pressed button's name;
// every tick the scripts say which button stands at the cursor's grid cell
// ("menu_position"), held directions move the cursor with a repeat delay,
// left and right step a selected slider, and the slide offset eases to 0.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/menus/menu.h"
#include "media.h"
#include "objects/luaext.h"
#include "run.h"

#include <cmath>
#include <string>

using namespace sheet;

namespace sheet
{

// Whole values that fit a 32-bit int go to the script as integers, the rest as floats: 3.0 is
// pushed as 3, while 2.5 and 2147483648.0 stay floats. The range test must come before the cast,
// since converting an out-of-range double to int is undefined. NaN fails the first comparison and
// is pushed as a float.
void push_number(double v)
{
    if (v == std::trunc(v) && v > -2147483649.0 && v < 2147483648.0)
        LuaObject::push_int(int(v));
    else
        LuaObject::push_float(v);
}

void play_cross_click(Frames *f)
{
    // Scales a draw below 32768 to 0..4 without a modulo: 32767 * 5 = 163835, and shifted right by
    // 15 that gives 4. With the 1 added below, the names run from click_1 to click_5.
    const unsigned k = (cross_random() * 5u) >> 15;
    media.play_name("click_" + std::to_string(k + 1), -1, sound_volume(f), 0, 0, 0);
}

int sound_volume(Frames *f)
{
    return to_int(last_value(f, TYPE_DATAGENERAL3_225, F));
}

// True when the confirm or back input is on while the named button is the selected one, or when a
// button of that name has its click flag O set. The back input counts here with the selected name,
// not with the back button's name that select_pressed uses.
bool chosen_now(Frames *f, const char *button)
{
    FrameObject *c = last(f, TYPE_DATACONTROLS_202);
    if ((value(c, I) == 1.0 || value(c, F) == 1.0) && string(f, TYPE_DATAEDITOR2_241, C) == button)
        return true;
    // A click is taken in its own tick, before the menus' press names the
    // button: the cursor may stand on another row.
    bool clicked = false;
    each(f, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *o) {
        // The flag is kept once set, so a later button that does not match cannot clear it.
        clicked = clicked || (alive(o) && has_alterables(o) && str(o, A) == button &&
                              val(o, O) == 1.0);
    });
    return clicked;
}

} // namespace sheet

namespace
{

const char CURROBJLIST[] = "currobjlist";
const char CUSTOM[] = "custom";

// These getters look the object up again on every call, and the state shared by the events below
// lives in the slots of these objects. Number slots and string slots are separate: on editor2,
// value C is the cursor row while string C is the selected button's name.
FrameObject *general(Frames *f) { return last(f, TYPE_DATAGENERAL_1); }
FrameObject *general2(Frames *f) { return last(f, TYPE_DATAGENERAL2_153); }
FrameObject *editor(Frames *f) { return last(f, TYPE_DATAEDITOR_194); }
FrameObject *editor2(Frames *f) { return last(f, TYPE_DATAEDITOR2_241); }
FrameObject *editor3(Frames *f) { return last(f, TYPE_DATAEDITOR3_323); }
FrameObject *editor4(Frames *f) { return last(f, TYPE_DATAEDITOR4_352); }
FrameObject *controls(Frames *f) { return last(f, TYPE_DATACONTROLS_202); }

bool cursor_mode_is(Frames *f, double mode)
{
    return value(general2(f), F) == mode;
}

const std::string &selected(Frames *f)
{
    return string(editor2(f), C);
}

bool tutorial(Frames *f)
{
    return value(editor4(f), W) != 0.0;
}

// ---- presses -------------------------------------------------------------------

enum Match : uint8_t { SELECTED, BACK, CLICKED, NAMED };

// Says which buttons a press may hit: SELECTED compares names with editor2's string C, BACK with
// editor3's string E, NAMED with the given name, and CLICKED ignores names and looks for O equal
// to 1.
struct Press {
    int type;
    Match match;
    const char *name; // NAMED only
};

// Every press needs the cursor mode, no cool-down and no transition asked.
bool may_press(Frames *f)
{
    return cursor_mode_is(f, 1.0) && value(general(f), O) == 0.0 &&
           value(general(f), S) == 0.0;
}

// The visible, enabled buttons of the type that the press names, newest
// first, as the selection the press acts on; null when none.
FrameObject *select_pressed(Frames *f, const Press &p)
{
    ObjectList &list = f->instances[p.type];
    // Points into the data object's own string, so that string must not change while the filter
    // below runs. press() writes the selected name only after this function has returned.
    const std::string *name = nullptr;
    if (p.match == SELECTED)
        name = &selected(f);
    else if (p.match == BACK)
        name = &string(editor3(f), E);
    select_living(list, [&](FrameObject *o) {
        if (p.match == CLICKED ? val(o, O) != 1.0
                               : (p.match == NAMED ? str(o, A) != p.name : str(o, A) != *name))
            return false;
        return val(o, M) == 0.0 && (o->flags & VISIBLE);
    });
    // Item 0 is the head of the selection chain, and a next index of 0 ends it. The chain stays in
    // place after the return, which is what flair_each walks.
    const int first = list.items[0].next;
    return first == 0 ? nullptr : list.items[first].obj;
}

// A short flair over each selected button.
void flair_each(Frames *f, int type)
{
    ObjectList &list = f->instances[type];
    for (int i = list.items[0].next; i != 0; i = list.items[i].next) {
        FrameObject *button = list.items[i].obj;
        f->add_object(create_editorflair_364(button->x, button->y), button->layer);
    }
}

// Steps 1 to 3 of a press on the selected first button, then the caller's
// own actions around the pass.
template <class Before, class After>
void press(Frames *f, const Press &p, Before before, After after)
{
    FrameObject *first = select_pressed(f, p);
    if (first == nullptr)
        return;
    set_value(last(f, TYPE_DATAGENERAL4_259), L, handle(first));
    // A SELECTED press matched on this very string, so it already holds the right name.
    if (p.match != SELECTED)
        set_string(editor2(f), C, str(first, A));
    // Blocks further presses through may_press until event_func_2597 has counted it down: five
    // runs take 5 to 0. It is set ahead of the loop, so a value written by the loop's events would
    // stand.
    set_value(general(f), O, 5.0);
    before();
    f->start_loop(LOOP_BUTTONPRESS, 1);
    after();
}

void nothing() {}

void keyboard_mode(Frames *f)
{
    set_value(last(f, TYPE_DATACONTROLSEDITOR_343), C, 1.0);
}

void hold_cursor(Frames *f)
{
    set_value(last(f, TYPE_INTROSELECTOR_193), B, 1.0);
}

bool confirmed(Frames *f)
{
    return value(controls(f), I) == 1.0;
}

// An empty back name means there is no button to go back to. Without that test a back input would
// match buttons whose own name is empty.
bool backed(Frames *f)
{
    return value(controls(f), F) == 1.0 && !string(editor3(f), E).empty();
}

bool unhandled(Frames *f)
{
    return value(editor2(f), H) == 0.0;
}

// Unlike back and click presses, this one has no tutorial test, so a confirm still works while a
// tutorial is on.
void confirm_press(Frames *f, int type)
{
    if (may_press(f) && confirmed(f) && value(editor2(f), W) == 0.0)
        press(f, {type, SELECTED, nullptr}, nothing, nothing);
}

void back_press(Frames *f, int type)
{
    if (may_press(f) && backed(f) && !tutorial(f) && unhandled(f))
        press(f, {type, BACK, nullptr}, nothing, nothing);
}

void click_press(Frames *f, int type)
{
    if (may_press(f) && !tutorial(f))
        press(f, {type, CLICKED, nullptr}, [f] { hold_cursor(f); }, nothing);
}

// The editor's scroll and search buttons, pressed by name.
void scroll_press(Frames *f, int holder, Letter input, const char *name, bool search)
{
    if (!may_press(f) || value(last(f, holder), input) != 1.0 || tutorial(f) ||
        !unhandled(f))
        return;
    const Press p = {TYPE_EDITOREDITORBUTTON_206, NAMED, name};
    press(
        f, p,
        [&] {
            if (search) {
                set_value(editor2(f), H, 0.0);
                set_value(editor(f), H, 0.0);
            }
            // Runs in the step before the loop, while the chain from select_pressed still lists
            // the pressed buttons.
            flair_each(f, p.type);
        },
        nothing);
}

// ---- cursor moves --------------------------------------------------------------

bool may_move(Frames *f, double fast)
{
    return cursor_mode_is(f, 1.0) && value(general(f), O) == 0.0 &&
           value(general2(f), V) == 0.0 && value(editor2(f), W) == 0.0 &&
           string(editor3(f), F) != CUSTOM && string(editor(f), C) != CURROBJLIST &&
           value(editor(f), Y) == fast;
}

// Sets the delay until the next repeat. Slow moves wait 10. Fast moves speed up while the
// direction is held: Z climbs 0, 1, 2, 3, 4 and stays there, giving delays of 7, 6, 5, 4, 3, 3.
void after_move(Frames *f, double fast)
{
    FrameObject *e = editor(f);
    if (fast == 0.0) {
        set_value(general2(f), V, 10.0);
    } else {
        const double step = value(e, Z);
        set_value(general2(f), V, 7.0 - step);
        set_value(e, Z, step + 1.0 < 4.0 ? step + 1.0 : 4.0);
    }
    play_cross_click(f);
}

// A vertical move: up (-1) or down (+1) through the rows, wrapping.
void move_row(Frames *f, double fast, int dir)
{
    const double t = value(controls(f), T);
    FrameObject *e2 = editor2(f);
    const double rows = value(e2, E);
    if (!may_move(f, fast) || !(dir < 0 ? t < 0.0 : t > 0.0) || !(rows > 1.0))
        return;
    // Adding rows first keeps the dividend from going negative, as fmod keeps the sign. With 4
    // rows, up from row 0 gives (0 + 4 - 1) mod 4 = 3, and down from row 3 gives 8 mod 4 = 0.
    set_value(e2, C, std::fmod(value(e2, C) + rows + dir, rows));
    after_move(f, fast);
    f->call_script("menusetx");
    // The script's first result becomes the column, so a vertical move can also shift the cursor
    // sideways. The call follows the row change, so it must not be moved above it.
    set_value(e2, B, LuaObject::get_int_return(1));
}

// Same wrap as move_row, over the columns, but the row is left alone and no script is asked.
void move_column(Frames *f, double fast, int dir)
{
    const double s = value(controls(f), S);
    FrameObject *e2 = editor2(f);
    const double columns = value(e2, D);
    if (!may_move(f, fast) || !(dir < 0 ? s < 0.0 : s > 0.0) || !(columns > 1.0))
        return;
    set_value(e2, B, std::fmod(value(e2, B) + columns + dir, columns));
    after_move(f, fast);
}

bool any_named(Frames *f, int type, const std::string &name)
{
    ObjectList &list = f->instances[type];
    // Goes through the stored items directly instead of the chain, so the current selection is not
    // disturbed. Counting starts at 1 because item 0 is the chain's head. Hidden and disabled
    // buttons count too.
    for (size_t i = 1; i < list.items.size(); i++) {
        FrameObject *o = list.items[i].obj;
        if (alive(o) && has_alterables(o) && str(o, A) == name)
            return true;
    }
    return false;
}

void slider_step(Frames *f, int dir)
{
    if (!cursor_mode_is(f, 1.0) || !any_named(f, TYPE_EDITORSLIDER_226, selected(f)))
        return;
    const double s = value(controls(f), S);
    if (value(general(f), O) != 0.0 || value(editor(f), H) != 0.0 ||
        value(editor2(f), W) != 0.0 || !(dir > 0 ? s > 0.0 : s < 0.0) ||
        string(editor3(f), F) == CUSTOM || tutorial(f))
        return;
    // A cool-down of 1 is gone after one run of event_func_2597, so a held direction steps the
    // slider quickly. It shares the slot with presses, so a recent press also delays the slider.
    set_value(general(f), O, 1.0);
    f->start_loop(dir > 0 ? LOOP_SLIDERRIGHT : LOOP_SLIDERLEFT, 1);
}

// Takes off 35 percent per call, leaving 0.65 of the offset: 100 becomes 65, then 42.25. While
// editor4's Q is not 0 the offset is held as it is.
void ease(Frames *f, Letter offset)
{
    FrameObject *e2 = editor2(f);
    const double v = value(e2, offset);
    if (v != 0.0 && value(editor4(f), Q) == 0.0)
        set_value(e2, offset, v + (0.0 - v) * 0.35);
}

// The position request's results 1 to 5.
void store_position(Frames *f)
{
    FrameObject *e2 = editor2(f);
    set_string(e2, C, LuaObject::get_str_return(1));
    set_value(e2, D, LuaObject::get_int_return(2));
    set_value(e2, E, LuaObject::get_int_return(3));
    set_value(e2, F, LuaObject::get_int_return(4));
    set_value(e2, G, LuaObject::get_int_return(5));
}

} // namespace

// ---- counters --------------------------------------------------------------------

void Frames::event_func_2597()
{
    FrameObject *g = general(this);
    if (value(g, O) > 0.0)
        set_value(g, O, value(g, O) - 1.0);
}

// Counts down the repeat delay that after_move sets. The delays are whole numbers for the same
// reason: may_move waits for exactly 0.
void Frames::event_func_2598()
{
    FrameObject *g = general2(this);
    if (value(g, V) > 0.0)
        set_value(g, V, value(g, V) - 1.0);
}

// Clears the mark that holds off back and scroll presses through unhandled(). Values other than 1
// are left alone.
void Frames::event_func_2624()
{
    if (value(editor2(this), H) == 1.0)
        set_value(editor2(this), H, 0.0);
}

// ---- the position request ------------------------------------------------------------

void Frames::event_func_2625()
{
    if (!(value(general2(this), F) > 0.0) || tutorial(this))
        return;
    // Comes before the column and row are read, so a cursor change made by this call reaches the
    // same request.
    take_reselect(this);
    FrameObject *e2 = editor2(this);
    // The push order is the script's argument order: menu, column, row, then general's string F.
    LuaObject::push_str(string(editor(this), C));
    push_number(value(e2, B));
    push_number(value(e2, C));
    LuaObject::push_str(string(general(this), F));
    call_script("menu_position");
    store_position(this);
    // may_move and slider_step compare this sixth result with "custom" and do nothing when it
    // matches.
    set_string(editor3(this), F, LuaObject::get_str_return(6));
}

// The tutorial's counterpart: it sends two strings from editor4 in place of the menu name, and
// leaves editor3's F at its earlier value. The two requests never both run, since the other needs
// W at 0 and this one needs 1.
void Frames::event_func_2626()
{
    if (!(value(general2(this), F) > 0.0) || value(editor4(this), W) != 1.0)
        return;
    FrameObject *e2 = editor2(this);
    LuaObject::push_str(string(editor4(this), D));
    LuaObject::push_str(string(editor4(this), E));
    push_number(value(e2, B));
    push_number(value(e2, C));
    LuaObject::push_str(string(general(this), F));
    call_script("tutomenu_position");
    store_position(this);
    if (FrameObject *cursor = last(this, TYPE_INTROSELECTOR_193))
        cursor->move_front();
}

// ---- the press events ------------------------------------------------------------------

void Frames::event_func_2627()
{
    if (!may_press(this) || !confirmed(this) || value(editor2(this), W) != 0.0 ||
        string(editor(this), C) == CURROBJLIST)
        return;
    press(this, {TYPE_EDITOREDITORBUTTON_206, SELECTED, nullptr}, nothing,
          [this] { keyboard_mode(this); });
}

void Frames::event_func_2628()
{
    if (!may_press(this) || !confirmed(this) || value(editor4(this), W) != 1.0 ||
        string(editor(this), C) != CURROBJLIST)
        return;
    press(this, {TYPE_EDITOREDITORBUTTON_206, SELECTED, nullptr}, nothing,
          [this] { keyboard_mode(this); });
}

void Frames::event_func_2629()
{
    back_press(this, TYPE_EDITOREDITORBUTTON_206);
}

// Differs from click_press in having no tutorial test, and it does more work after the loop.
void Frames::event_func_2630()
{
    if (!may_press(this))
        return;
    press(
        this, {TYPE_EDITOREDITORBUTTON_206, CLICKED, nullptr}, [this] { hold_cursor(this); },
        [this] {
            const double j = last_value(this, TYPE_DATA3D_366, J);
            // Caps the value at 1, so J of 0 stays 0 and J of 3 becomes 1.
            set_value(last(this, TYPE_DATACONTROLSEDITOR_343), C, j < 1.0 ? j : 1.0);
            set_value(general2(this), Y, 0.0);
        });
}

void Frames::event_func_2631()
{
    scroll_press(this, TYPE_DATACONTROLSEDITOR_343, W, "scroll_right", false);
}

void Frames::event_func_2632()
{
    scroll_press(this, TYPE_DATACONTROLSEDITOR_343, X, "scroll_left", false);
}

void Frames::event_func_2633()
{
    scroll_press(this, TYPE_DATACONTROLSEDITOR2_344, M, "scroll_right2", false);
}

void Frames::event_func_2634()
{
    scroll_press(this, TYPE_DATACONTROLSEDITOR2_344, N, "scroll_left2", false);
}

// Reads the same input as event_func_2636 for a differently named button. If both buttons are
// shown, the first event to run sets the cool-down and the second then does nothing.
void Frames::event_func_2635()
{
    scroll_press(this, TYPE_DATACONTROLSEDITOR3_363, N, "search_remove", true);
}

void Frames::event_func_2636()
{
    scroll_press(this, TYPE_DATACONTROLSEDITOR3_363, N, "removesearch", true);
}

// The three remaining button types share the same helpers. One input is tried on each type in
// turn, and the first with a matching button takes it through the cool-down.
void Frames::event_func_2637() { confirm_press(this, TYPE_EDITORSPRITEBUTTON_215); }
void Frames::event_func_2638() { back_press(this, TYPE_EDITORSPRITEBUTTON_215); }
void Frames::event_func_2639() { click_press(this, TYPE_EDITORSPRITEBUTTON_215); }
void Frames::event_func_2640() { confirm_press(this, TYPE_EDITORLEVELBUTTON_203); }
void Frames::event_func_2641() { back_press(this, TYPE_EDITORLEVELBUTTON_203); }
void Frames::event_func_2642() { click_press(this, TYPE_EDITORLEVELBUTTON_203); }
void Frames::event_func_2643() { confirm_press(this, TYPE_EDITOROBJLISTBUTTON_320); }
void Frames::event_func_2644() { back_press(this, TYPE_EDITOROBJLISTBUTTON_320); }
void Frames::event_func_2645() { click_press(this, TYPE_EDITOROBJLISTBUTTON_320); }

// ---- fast repeat, moves, sliders, slide easing ---------------------------------------

void Frames::event_func_2646()
{
    if (cursor_mode_is(this, 1.0))
        set_value(editor(this), Y, 0.0);
}

void Frames::event_func_2647()
{
    if (cursor_mode_is(this, 1.0) && any_named(this, TYPE_EDITOROBJLISTBUTTON_320, selected(this)))
        set_value(editor(this), Y, 1.0);
}

void Frames::event_func_2648()
{
    if (cursor_mode_is(this, 1.0) && any_named(this, TYPE_EDITORSPRITEBUTTON_215, selected(this)))
        set_value(editor(this), Y, 1.0);
}

// When the cursor leaves a fast list with the speed-up still counted, this restarts it and sets
// the full delay of 10, so a held direction does not race on through the next buttons.
void Frames::event_func_2649()
{
    FrameObject *e = editor(this);
    if (value(e, Y) == 0.0 && value(e, Z) > 0.0) {
        set_value(e, Z, 0.0);
        set_value(general2(this), V, 10.0);
    }
}

void Frames::event_func_2650() { move_row(this, 0.0, -1); }
void Frames::event_func_2651() { move_row(this, 0.0, 1); }
void Frames::event_func_2652() { move_column(this, 0.0, -1); }
void Frames::event_func_2653() { move_column(this, 0.0, 1); }
void Frames::event_func_2654() { move_row(this, 1.0, -1); }
void Frames::event_func_2655() { move_row(this, 1.0, 1); }
void Frames::event_func_2656() { move_column(this, 1.0, -1); }
void Frames::event_func_2657() { move_column(this, 1.0, 1); }

// Letting go of both axes in a fast list resets the speed-up, so the next hold starts again at a
// delay of 7.
void Frames::event_func_2658()
{
    if (value(controls(this), S) == 0.0 && value(controls(this), T) == 0.0 &&
        value(editor(this), Y) == 1.0)
        set_value(editor(this), Z, 0.0);
}

void Frames::event_func_2659() { slider_step(this, 1); }
void Frames::event_func_2660() { slider_step(this, -1); }
void Frames::event_func_2661() { ease(this, Y); }
void Frames::event_func_2662() { ease(this, Z); }

// Drops the slide at once instead of easing it. ease() skips its work while Q is not 0, so the two
// do not compete over the offsets.
void Frames::event_func_2663()
{
    if (value(editor4(this), Q) != 1.0)
        return;
    set_value(editor2(this), Y, 0.0);
    set_value(editor2(this), Z, 0.0);
    set_value(editor4(this), C, 0.0);
}
