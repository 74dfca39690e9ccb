// Written by hand: what the menus draw each tick. The sliding set is put at
// rest plus the slide offset until the offset snaps to 0; the menu cursor
// stands by the button the scripts selected, in the look its kind asks for;
// buttons take their normal, hovered and pressed looks from the pointer,
// with one click per hover; disabled buttons are tinted, generic buttons
// keep their edges, level icons their number labels. The presentation
// objects of the free-moving group move by a fifth of their velocity.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/map/maplevels.h"
#include "game/menus/menu.h"
#include "game/canvas/testplay.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "platform_display.h"
#include "platform_joystick.h"
#include "run.h"

#include <string>

using namespace sheet;

namespace
{

// These four numbers index qualifiers, whose groups gather instances of several object types. A
// loop over such a group therefore tests has_alterables before it reads an instance's values,
// unless the test is left to a select_living predicate.
constexpr int CURSOR_TARGETS = 7;
constexpr int MENU_BUTTONS = 8;
constexpr int EDGES = 11;
constexpr int FREE_MOVING = 3;
constexpr int EFFECTS = 5;
constexpr int KEY_F3 = 0x4000003C;
// Flag numbers on a button. TOUCHED_NOW is rebuilt by events 2699 and 2700, while TOUCH_HELD
// carries the touch over to the tick in which the finger lifts, when TOUCHED_NOW is already clear.
constexpr int HOVER_SOUNDED = 6, TOUCH_HELD = 7, TOUCHED_NOW = 8;

FrameObject *general(Frames *f) { return last(f, TYPE_DATAGENERAL_1); }
FrameObject *general2(Frames *f) { return last(f, TYPE_DATAGENERAL2_153); }
FrameObject *general3(Frames *f) { return last(f, TYPE_DATAGENERAL3_225); }
FrameObject *editor(Frames *f) { return last(f, TYPE_DATAEDITOR_194); }
FrameObject *editor2(Frames *f) { return last(f, TYPE_DATAEDITOR2_241); }
FrameObject *editor3(Frames *f) { return last(f, TYPE_DATAEDITOR3_323); }
FrameObject *editor4(Frames *f) { return last(f, TYPE_DATAEDITOR4_352); }
FrameObject *cursor(Frames *f) { return last(f, TYPE_INTROSELECTOR_193); }

bool mobile(Frames *f)
{
    return string(general(f), F) == "m";
}

// ---- slides ------------------------------------------------------------------------

bool sliding(Frames *f, double set)
{
    // Value C of DataEditor4_352 picks which set of objects slides, so two sets cannot move at
    // once. A nonzero Q there stops placing and snapping alike. With both offsets at 0 nothing is
    // placed, and objects stay where they were put last.
    FrameObject *e2 = editor2(f);
    return (value(e2, Y) != 0.0 || value(e2, Z) != 0.0) && value(editor4(f), C) == set &&
           value(editor4(f), Q) == 0.0;
}

// rx and ry name the values that hold the rest position. The place is worked out from rest anew,
// not added to the last position, so rounding cannot build up: rest 200 with offset -48 gives 152,
// and with offset -40 gives 160.
void place(Frames *f, FrameObject *o, Letter rx, Letter ry)
{
    FrameObject *e2 = editor2(f);
    o->set_x(to_int(val(o, rx) + value(e2, Y)));
    o->set_y(to_int(val(o, ry) + value(e2, Z)));
}

template <class Test> void slide_type(Frames *f, double set, int type, Letter rx, Letter ry,
                                      Test test)
{
    if (sliding(f, set))
        each_alive(f, type, test, [&](FrameObject *o) { place(f, o, rx, ry); });
}

bool visible(FrameObject *o)
{
    return (o->flags & VISIBLE) != 0;
}

bool any_instance(FrameObject *)
{
    return true;
}

// Ends a slide on one axis once the offset is within 2 of rest, both ends included: 1.5 becomes 0,
// 2.5 is left alone. The test against 0 keeps LOOP_FIXPOS from being started again on later ticks
// when the offset is already at rest.
void snap(Frames *f, Letter offset)
{
    FrameObject *e2 = editor2(f);
    const double v = value(e2, offset);
    if (v >= -2.0 && v <= 2.0 && v != 0.0 && value(editor4(f), Q) == 0.0) {
        set_value(e2, offset, 0.0);
        // The offset is zeroed before this loop starts, so its handlers work with the rest
        // position, and the set number is reset after the call.
        f->start_loop(LOOP_FIXPOS, 1);
        set_value(editor4(f), C, 0.0);
    }
}

// ---- the cursor --------------------------------------------------------------------

// The first visible cursor target named as the selected button, in group
// order; null when none.
FrameObject *cursor_target(Frames *f)
{
    const std::string &name = string(editor2(f), C);
    // has_alterables has to come first in the test, as it guards the read of the name in value A.
    return first_in_qualifier(f, CURSOR_TARGETS,
                              [&](FrameObject *o) { return has_alterables(o) && visible(o) &&
                                                           str(o, A) == name; });
}

// Shared by the five cursor looks, which differ in kind, platform flavour and direction. It acts
// when the selected button has a visible target, DataEditor3_323 asks for this kind and the
// cursor's hold counter B is 0. It can only show the cursor; hiding it beforehand is the work of
// event 2682.
void place_cursor(Frames *f, const char *kind, int flavour, int direction)
{
    if (value(general2(f), F) != 1.0)
        return;
    FrameObject *target = cursor_target(f);
    FrameObject *c = cursor(f);
    if (target == nullptr || c == nullptr || string(editor3(f), F) != kind ||
        value(c, B) != 0.0)
        return;
    // A flavour of 1 is for mobile, -1 for everything else and 0 for both. On mobile, -1 compares
    // true with false and returns.
    if (flavour != 0 && mobile(f) != (flavour > 0))
        return;
    FrameObject *e2 = editor2(f);
    const double dx = value(e2, F), dy = value(e2, G);
    // Direction 0 stands to the left of the button's box, so it depends on the button's width; the
    // other directions sit on the button's own position. With left 300, J 20 and dx 0 the x is 300
    // - 12 = 288, or 284 in the mobile flavour.
    if (direction == 0) {
        const double left = target->get_box_index(0);
        const double j = value(general(f), J);
        c->set_x(to_int(j * -0.6 + left + dx - (flavour > 0 ? 4.0 : 0.0)));
    } else {
        c->set_x(to_int(frame_x(target) + dx));
    }
    c->set_y(to_int(frame_y(target) + dy));
    c->set_direction(direction, true);
    if (direction != 0)
        c->move_front();
    c->set_visible(true);
}

// The shared gate of the three F3 events: all six values must be 0. A state added here blocks both
// the editor swap and the test play.
bool f3_ready(Frames *f)
{
    return value(general(f), O) == 0.0 && value(general(f), S) == 0.0 &&
           value(general3(f), S) == 0.0 && value(editor4(f), W) == 0.0 &&
           value(editor(f), N) == 0.0 && value(editor4(f), V) == 0.0;
}

// ---- pointer looks -----------------------------------------------------------------

template <class Act> void each_button(Frames *f, Act act)
{
    each_alive_of(f, MENU_BUTTONS, [&](FrameObject *o) {
        if (has_alterables(o))
            act(o);
    });
}

// Whether the pointer may change the button's look. M at 1 gives the tint of event 2711, and N is
// the countdown that holds the pressed look after a tap; either one being nonzero shuts the
// pointer out.
bool pointer_free(FrameObject *o)
{
    return val(o, M) == 0.0 && val(o, N) == 0.0;
}

// ---- labels ------------------------------------------------------------------------

bool owned_label(FrameObject *o)
{
    // Labels with flag 1 set, or with 0 or -1 in A, are left out, which also keeps them from being
    // destroyed in event 2719.
    return !flag(o, 1) && val(o, A) != 0.0 && val(o, A) != -1.0;
}

template <class Test, class Act> void each_label(Frames *f, Test test, Act act)
{
    each_alive(f, TYPE_EDITORLEVELNUM_152, test, act);
}

void tint(FrameObject *o, int colour)
{
    o->set_blend_color(colour);
}

// ---- motion ------------------------------------------------------------------------

template <class Act> void each_moving(Frames *f, int group, Act act)
{
    each_alive_of(f, group, [&](FrameObject *o) {
        if (has_alterables(o))
            act(o);
    });
}

// Whether a narrowed group kept any instance; the for-each loops run only
// then.
bool any_selected(const QualifierList &group)
{
    // Entry 0 of a list's items heads the chain of selected instances, so a next of 0 there means
    // that this type has none. One type with a selection is enough.
    for (int n = 0; n < group.count; n++)
        if (group.lists[n]->items[0].next != 0)
            return true;
    return false;
}

// The result may be null; the motion events test it before they use it as an origin.
FrameObject *top_left(Frames *f)
{
    return last(f, TYPE_GAMETOPLEFT_239);
}

} // namespace

// ---- slide placement ----------------------------------------------------------------

void Frames::event_func_2664()
{
    slide_type(this, 0, TYPE_EDITOREBUTTONICON_345, E, F, visible);
}

// These texts are chosen by value C and not by visibility, so a hidden text moves along and is in
// place if it is shown during the slide.
void Frames::event_func_2665()
{
    slide_type(this, 0, TYPE_HUDCUSTOMTEXT_319, O, P,
               [](FrameObject *o) { return val(o, C) == 0.0; });
}

void Frames::event_func_2666()
{
    slide_type(this, 0, TYPE_EDITORSLIDER_226, R, S, visible);
}

// Buttons come in several types, so this goes through the group instead of slide_type, with the
// same rest values R and S for all of them.
void Frames::event_func_2667()
{
    if (sliding(this, 0))
        each_button(this, [&](FrameObject *o) {
            if (visible(o))
                place(this, o, R, S);
        });
}

void Frames::event_func_2668()
{
    slide_type(this, 0, TYPE_EDITORNUMBER_338, F, G, visible);
}

void Frames::event_func_2669()
{
    slide_type(this, 0, TYPE_TUTORIALARROWBASE_361, X, Y, visible);
}

void Frames::event_func_2670()
{
    slide_type(this, 0, TYPE_EDITORCOLOURSELECTOR_334, C, D, visible);
}

void Frames::event_func_2671()
{
    slide_type(this, 0, TYPE_HUDCOMPLETIONICON_342, D, E, visible);
}

// The same icons also slide with set 0 in event 2671. The set number has one value at a time, so
// the offset is not applied by both in one pass.
void Frames::event_func_2672()
{
    slide_type(this, 2, TYPE_HUDCOMPLETIONICON_342, D, E, visible);
}

void Frames::event_func_2673()
{
    slide_type(this, 0, TYPE_LETTER_49, F, G,
               [](FrameObject *o) { return visible(o) && str(o, A) != "editorname"; });
}

void Frames::event_func_2674()
{
    slide_type(this, 1, TYPE_EDITOROBJLISTBUTTON_320, R, S, any_instance);
}

// The slide is tested before the selection is narrowed, so the group's selection stays untouched
// when set 2 is not moving. The placing itself is left to the loop's handler, which runs for the
// visible buttons with flag 20.
void Frames::event_func_2675()
{
    if (!sliding(this, 2))
        return;
    QualifierList &buttons = qualifiers[MENU_BUTTONS];
    select_living(buttons, [](FrameObject *o) { return visible(o) && flag(o, 20); });
    if (any_selected(buttons))
        for_each(buttons, foreach_instance_buttonslide, &Frames::foreach_buttonslide_32825_2_0);
}

void Frames::event_func_2676()
{
    slide_type(this, 2, TYPE_LETTER_49, F, G,
               [](FrameObject *o) { return visible(o) && val(o, H) == 0.0; });
}

void Frames::event_func_2677()
{
    slide_type(this, 2, TYPE_HUDCUSTOMTEXT_319, O, P,
               [](FrameObject *o) { return val(o, Q) == 1.0 && val(o, C) == 0.0; });
}

void Frames::event_func_2678()
{
    if (!sliding(this, 0))
        return;
    slide_type(this, 0, TYPE_EDITORLEVELSIZEFRAME_330, D, E, any_instance);
    slide_type(this, 0, TYPE_EDITORCOUNTER_331, F, G, any_instance);
    slide_type(this, 0, TYPE_EDITOROBJLISTBUTTONBACK_346, F, G, any_instance);
}

void Frames::event_func_2679() { snap(this, Y); }
void Frames::event_func_2680() { snap(this, Z); }

// ---- the cursor ------------------------------------------------------------------------

void Frames::event_func_2681()
{
    if (value(general2(this), F) == 0.0)
        if (FrameObject *c = cursor(this))
            c->set_direction(0, true);
}

// Hides the cursor so that the place_cursor events can show it again when they find a target. They
// have to run after this; a selected name without a visible button then leaves no cursor on
// screen. A nonzero B leaves the cursor as it is.
void Frames::event_func_2682()
{
    FrameObject *c = cursor(this);
    if (value(general2(this), F) == 1.0 && value(c, B) == 0.0)
        c->set_visible(false);
}

// The plain look needs two calls because its x differs on mobile; the framed looks below use one
// call for both flavours.
void Frames::event_func_2683() { place_cursor(this, "", -1, 0); }
void Frames::event_func_2684() { place_cursor(this, "", 1, 0); }
void Frames::event_func_2685() { place_cursor(this, "cursor", 0, 1); }
void Frames::event_func_2686() { place_cursor(this, "bigcursor", 0, 2); }
void Frames::event_func_2687() { place_cursor(this, "longcursor", 0, 3); }

// B is a hold on the cursor, counted down by one a tick. While it is nonzero, neither event 2682
// nor place_cursor touches the cursor, so a B of 3 takes three passes of this event to release it.
void Frames::event_func_2688()
{
    FrameObject *c = cursor(this);
    if (value(c, B) > 0.0)
        set_value(c, B, value(c, B) - 1.0);
}

// Direction 5 replaces the one place_cursor may have set, so this has to come after the placing
// events.
void Frames::event_func_2689()
{
    if (string(editor(this), C) != "currobjlist" || value(editor3(this), X) != 0.0 ||
        last_value(this, TYPE_DATACONTROLSEDITOR_343, C) != 1.0)
        return;
    if (FrameObject *c = cursor(this))
        c->set_direction(5, true);
    if (FrameObject *selector = last(this, TYPE_EDITORCURROBJLISTSELECTOR_347))
        selector->set_direction(1, true);
}

// Has the last word over place_cursor: on mobile the cursor is of use only with a joystick, and
// this must run after the events that show it.
void Frames::event_func_2690()
{
    if (mobile(this) && !is_joystick_attached(1))
        if (FrameObject *c = cursor(this))
            c->set_visible(false);
}

void sheet::take_reselect(Frames *f)
{
    FrameObject *e4 = editor4(f);
    // A copy, not a reference, since the stored string is emptied before the name is pushed.
    const std::string name = string(e4, I);
    if (value(general2(f), F) != 1.0 || name.empty() || value(e4, W) != 0.0)
        return;
    set_string(e4, I, "");
    LuaObject::push_str(name);
    f->call_script("findmenupos");
}

void Frames::event_func_2691()
{
    take_reselect(this);
}

// Drops a name that take_reselect refused, for instance because the cursor mode was not 1. Without
// this it would wait and move the cursor at some later moment.
void Frames::event_func_2692()
{
    if (!string(editor4(this), I).empty())
        set_string(editor4(this), I, "");
}

// The swap that needs the debug setting. The key is tested first, so the settings are looked up on
// a press and not on every tick. A missing setting counts as 0, and an O of 2 is left to event
// 2694, which does not ask for the setting.
void Frames::event_func_2693()
{
    if (!is_key_pressed_once(KEY_F3))
        return;
    INI *settings = last<INI>(this, TYPE_INISETTINGS_122);
    if (settings == nullptr || settings->get_value_int("settings", "debug", 0) != 1 ||
        value(general(this), C) != 0.0 || value(editor(this), O) == 2.0 || !f3_ready(this))
        return;
    start_loop(LOOP_SWAPEDITOR, 1);
}

void Frames::event_func_2694()
{
    if (is_key_pressed_once(KEY_F3) && value(general(this), C) == 0.0 &&
        value(editor(this), O) >= 1.0 && f3_ready(this))
        start_loop(LOOP_SWAPEDITOR, 1);
}

// In the editor, where C is 5, the same key starts a test play instead of the swap; the two swap
// events ask for a C of 0.
void Frames::event_func_2695()
{
    if (!is_key_pressed_once(KEY_F3) || value(general(this), C) != 5.0 ||
        string(editor(this), C) != "editor" || !f3_ready(this))
        return;
    start_test_play(this, false);
}

// Gives mods a hook on every tick. The hook's name is pushed first and then a table with one
// integer, the frame time times 1000: a frame_time of 0.02 arrives as 20.
void Frames::event_func_2696()
{
    LuaObject::push_str("always");
    LuaObject::push_table_start();
    LuaObject::push_int(saturate_cast<int>(frame_time * 1000.0));
    LuaObject::push_table_end();
    call_script("do_mod_hook");
}

// ---- pointer looks ------------------------------------------------------------------------

void Frames::event_func_2697()
{
    each_button(this, [](FrameObject *o) {
        if (pointer_free(o))
            o->set_direction(0, true);
    });
}

// There is no hover on mobile: direction 1 is set there by event 2700 while a finger is down.
void Frames::event_func_2698()
{
    if (mobile(this))
        return;
    each_button(this, [](FrameObject *o) {
        if (pointer_free(o) && visible(o) && o->mouse_over())
            o->set_direction(1, true);
    });
}

// Clears the mark so that event 2700 can set it anew for the buttons under the finger now.
// TOUCH_HELD is left alone, as the tap still needs it.
void Frames::event_func_2699()
{
    if (mobile(this))
        each_button(this, [](FrameObject *o) { set_flag(o, TOUCHED_NOW, false); });
}

void Frames::event_func_2700()
{
    if (!is_mouse_pressed(1))
        return;
    FrameObject *first = nullptr;
    std::vector<FrameObject *> held;
    each_button(this, [&](FrameObject *o) {
        if (o->mouse_over() && pointer_free(o) && visible(o))
            held.push_back(o);
    });
    if (held.empty() || !mobile(this))
        return;
    for (FrameObject *o : held) {
        o->set_direction(1, true);
        set_flag(o, TOUCHED_NOW, true);
        if (first == nullptr)
            first = o;
    }
    // Keeps the handle of the first held button in group order, even when buttons overlap. It goes
    // back to 0 once the finger is up.
    set_value(last(this, TYPE_DATAGENERAL5_348), L, handle(first));
}

void Frames::event_func_2701()
{
    if (mobile(this))
        each_button(this, [](FrameObject *o) {
            if (flag(o, TOUCHED_NOW) && !flag(o, TOUCH_HELD))
                set_flag(o, TOUCH_HELD, true);
        });
}

// Direction 0 means that the pointer is no longer on the button, provided the looks of this tick
// are already set. Clearing the flag then lets the next hover click again.
void Frames::event_func_2702()
{
    each_button(this, [](FrameObject *o) {
        if (o->get_direction() == 0 && flag(o, HOVER_SOUNDED))
            set_flag(o, HOVER_SOUNDED, false);
    });
}

void Frames::event_func_2703()
{
    // Counted first and marked after, with no list: a hover the game cannot
    // sound (no focus) is met on every tick.
    auto unsounded = [](FrameObject *o) {
        return o->get_direction() == 1 && visible(o) && !flag(o, HOVER_SOUNDED);
    };
    bool any = false, due = false;
    each_button(this, [&](FrameObject *o) {
        any = any || o->get_direction() == 1;
        due = due || unsounded(o);
    });
    // These returns leave the flag unset, so the hover stays due: a button under the pointer while
    // the window lacks focus clicks once focus is back.
    if (!any || value(general3(this), S) == 1.0 || !due || !platform_has_focus())
        return;
    const int x = get_mouse_x(), y = get_mouse_y();
    // The far edges are outside: with a width of 800, x 799 counts and 800 does not.
    if (x < 0 || x >= width || y < 0 || y >= height)
        return;
    // All due buttons are marked in one go and one click is played for them together, so
    // overlapping buttons do not sound twice.
    each_button(this, [&](FrameObject *o) {
        if (unsounded(o))
            set_flag(o, HOVER_SOUNDED, true);
    });
    play_cross_click(this);
}

// While S is 1 hovers are marked as sounded without a click, so that a button still under the
// pointer does not click when S changes back.
void Frames::event_func_2704()
{
    if (value(general3(this), S) != 1.0)
        return;
    each_button(this, [](FrameObject *o) {
        if (o->get_direction() == 1 && !flag(o, HOVER_SOUNDED))
            set_flag(o, HOVER_SOUNDED, true);
    });
}

// A hidden button counts as sounded already. If it then appears under the pointer it makes no
// click; if it appears elsewhere, event 2702 clears the flag and the next hover sounds as usual.
void Frames::event_func_2705()
{
    each_button(this, [](FrameObject *o) {
        if (!visible(o) && !flag(o, HOVER_SOUNDED))
            set_flag(o, HOVER_SOUNDED, true);
    });
}

// O marks a button as tapped. Event 2707 sets it to 1 and this takes it back on the following
// tick, so it has to run before the tap is looked for.
void Frames::event_func_2706()
{
    each_button(this, [](FrameObject *o) { val(o, O) = 0.0; });
}

// The tap of the mobile flavour: a finger lifted over the button it held.
void Frames::event_func_2707()
{
    if (is_mouse_pressed(1))
        return;
    std::vector<FrameObject *> tapped;
    // TOUCH_HELD is still set from the ticks before the finger lifted. Event 2709 clears it, so
    // the tap must be handled first. A finger that slid off the button has lost the flag by then
    // and gives no tap.
    each_button(this, [&](FrameObject *o) {
        if (o->mouse_over() && flag(o, TOUCH_HELD))
            tapped.push_back(o);
    });
    FrameObject *g4 = last(this, TYPE_DATAGENERAL4_259);
    if (tapped.empty() || value(g4, I) != 0.0 || value(general(this), S) != 0.0)
        return;
    std::vector<FrameObject *> kept;
    for (FrameObject *o : tapped)
        if (pointer_free(o) && visible(o))
            kept.push_back(o);
    if (kept.empty() || !platform_has_focus() || !mobile(this))
        return;
    set_value(g4, I, 1.0);
    for (FrameObject *o : kept) {
        set_flag(o, TOUCH_HELD, false);
        // Starts the countdown of event 2710, which shows the pressed look for five passes, at N
        // of 5, 4, 3, 2 and 1. A nonzero N also makes pointer_free false, so the button cannot be
        // tapped again meanwhile.
        val(o, N) = 5.0;
        val(o, O) = 1.0;
    }
    set_value(last(this, TYPE_DATAGENERAL5_348), L, 0.0);
    // With overlapping buttons all of them look pressed, but only the first in group order is
    // reported to the script.
    LuaObject::push_str(str(kept.front(), A));
    call_script("buttonclicked");
}

// Also covers a finger lifted away from any button, where event 2707 returns before it resets the
// handle.
void Frames::event_func_2708()
{
    if (!is_mouse_pressed(1) && mobile(this))
        set_value(last(this, TYPE_DATAGENERAL5_348), L, 0.0);
}

// Ends the hold of buttons that were not touched in this tick, whether the finger was lifted or
// slid away. It relies on event 2700 having set TOUCHED_NOW for the buttons still held.
void Frames::event_func_2709()
{
    if (mobile(this))
        each_button(this, [](FrameObject *o) {
            if (flag(o, TOUCH_HELD) && !flag(o, TOUCHED_NOW))
                set_flag(o, TOUCH_HELD, false);
        });
}

// Direction 2 survives the reset of event 2697 because N is still above 0 then. When N has reached
// 0, the next reset brings the normal look back.
void Frames::event_func_2710()
{
    each_button(this, [](FrameObject *o) {
        if (val(o, N) > 0.0) {
            val(o, N) -= 1.0;
            o->set_direction(2, true);
        }
    });
}

// ---- tints, edges, level labels --------------------------------------------------------

void Frames::event_func_2711()
{
    const int colour = palette_colour(this, 0, 1);
    each_button(this, [&](FrameObject *o) {
        if (val(o, M) == 1.0)
            tint(o, colour);
    });
}

void Frames::event_func_2712()
{
    ObjectList &buttons = instances[TYPE_EDITOREDITORBUTTON_206];
    if (buttons.size() == 0)
        return;
    select_all(buttons);
    for_each(buttons, foreach_instance_buttonbits, &Frames::foreach_buttonbits_206_2_0);
}

// This and the next two events settle an edge's visibility: P of 0 hides it, and with P of 1 it
// shows at a C of 0 and hides at a C above 0.
void Frames::event_func_2713()
{
    each_holding(this, TYPE_EDITORBUTTONSEDGE_282, P, 0.0,
                 [](FrameObject *o) { o->set_visible(false); });
}

void Frames::event_func_2714()
{
    each_alive(
        this, TYPE_EDITORBUTTONSEDGE_282,
        [](FrameObject *o) { return val(o, P) == 1.0 && val(o, C) == 0.0; },
        [](FrameObject *o) { o->set_visible(true); });
}

void Frames::event_func_2715()
{
    each_alive(
        this, TYPE_EDITORBUTTONSEDGE_282,
        [](FrameObject *o) { return val(o, P) == 1.0 && val(o, C) > 0.0; },
        [](FrameObject *o) { o->set_visible(false); });
}

// Flag 10 splits the level icons between two loops: icons without it are handled here, icons with
// it in event 2718.
void Frames::event_func_2716()
{
    ObjectList &icons = instances[TYPE_LEVEL_85];
    select_living(icons, [](FrameObject *o) { return !flag(o, 10); });
    if (icons.items[0].next != 0)
        for_each(icons, foreach_instance_levelnumbers, &Frames::foreach_levelnumbers_85_2_0);
}

// First half of a sweep: the labels are marked with a D of 1, and event 2719 destroys those that
// still have it. Labels that are to stay must have D changed in between, so the order of these
// events matters.
void Frames::event_func_2717()
{
    each_label(this, owned_label, [](FrameObject *o) { val(o, D) = 1.0; });
}

void Frames::event_func_2718()
{
    ObjectList &icons = instances[TYPE_LEVEL_85];
    select_living(icons, [](FrameObject *o) { return flag(o, 10); });
    if (icons.items[0].next != 0) {
        // The loop does not name this object, yet it has to be built before for_each and stay
        // alive until the loop ends; keep it in this block.
        const LevelMarkerIndex markers(this);
        for_each(icons, foreach_instance_levelnumbers2, &Frames::foreach_levelnumbers2_85_2_0);
    }
}

void Frames::event_func_2719()
{
    each_label(
        this, [](FrameObject *o) { return owned_label(o) && val(o, D) == 1.0; },
        [](FrameObject *o) { o->destroy(); });
}

// With C of 0, E decides: labels up to 1 are hidden here, and higher ones are shown by event 2721
// unless their own C is -2.
void Frames::event_func_2720()
{
    if (value(general(this), C) == 0.0)
        each_label(
            this, [](FrameObject *o) { return val(o, E) <= 1.0; },
            [](FrameObject *o) { o->set_visible(false); });
}

void Frames::event_func_2721()
{
    if (value(general(this), C) == 0.0)
        each_label(
            this, [](FrameObject *o) { return val(o, E) > 1.0 && val(o, C) != -2.0; },
            [](FrameObject *o) { o->set_visible(true); });
}

// Icons with L of exactly 3 take direction 16 and those below 3 take direction 0; an L above 3
// leaves the direction as it was.
void Frames::event_func_2722()
{
    each_holding(this, TYPE_LEVEL_85, L, 3.0, [](FrameObject *o) { o->set_direction(16, true); });
}

void Frames::event_func_2723()
{
    each_alive(
        this, TYPE_LEVEL_85, [](FrameObject *o) { return val(o, L) < 3.0; },
        [](FrameObject *o) { o->set_direction(0, true); });
}

// These labels carry their own palette cell in F and G, so the colour is looked up per label.
// Labels with E of 2 share one colour, fetched once in event 2725.
void Frames::event_func_2724()
{
    each_label(
        this, [](FrameObject *o) { return val(o, E) == 3.0; },
        [&](FrameObject *o) { tint(o, palette_colour(this, to_int(val(o, F)), to_int(val(o, G)))); });
}

void Frames::event_func_2725()
{
    const int colour = palette_colour(this, 0, 3);
    each_label(
        this, [](FrameObject *o) { return val(o, E) == 2.0; },
        [&](FrameObject *o) { tint(o, colour); });
}

// A C of -2 hides an owned label whatever its E says. Events 2721 and 2727 leave such labels out,
// so they do not show them again.
void Frames::event_func_2726()
{
    each_label(
        this, [](FrameObject *o) { return owned_label(o) && val(o, C) == -2.0; },
        [](FrameObject *o) { o->set_visible(false); });
}

void Frames::event_func_2727()
{
    if (value(general(this), C) == 5.0)
        each_label(
            this, [](FrameObject *o) { return owned_label(o) && val(o, C) != -2.0; },
            [](FrameObject *o) { o->set_visible(true); });
}

// ---- effect and particle motion ---------------------------------------------------------

void Frames::event_func_2951()
{
    each_moving(this, FREE_MOVING, [](FrameObject *o) {
        if (val(o, A) == 0.0 && val(o, Z) == 0.0) {
            val(o, D) = frame_x(o);
            val(o, E) = frame_y(o);
        }
    });
}

// Stores the distance from the corner, so the object follows when the corner moves: at x 100 with
// the corner at 40, D is 60, and a corner at 50 later puts a still object at 110.
void Frames::event_func_2952()
{
    FrameObject *corner = top_left(this);
    each_moving(this, FREE_MOVING, [&](FrameObject *o) {
        if (val(o, A) == 0.0 && val(o, Z) == 1.0 && corner != nullptr) {
            val(o, D) = frame_x(o) - frame_x(corner);
            val(o, E) = frame_y(o) - frame_y(corner);
        }
    });
}

// Runs the loop for effects whose A is still 0. It must come before event 2954, which raises A for
// the free-moving group.
void Frames::event_func_2953()
{
    QualifierList &effects = qualifiers[EFFECTS];
    select_living(effects, [](FrameObject *o) { return val(o, A) == 0.0; });
    if (any_selected(effects))
        for_each(effects, foreach_instance_effects, &Frames::foreach_effects_32843_2_0);
}

// Closes the setup: with A at 1 the start position is not taken again and the two motion events
// below take over. Done any earlier, D and E would not be filled in.
void Frames::event_func_2954()
{
    each_moving(this, FREE_MOVING, [](FrameObject *o) {
        if (val(o, A) == 0.0)
            val(o, A) = 1.0;
    });
}

void Frames::event_func_2955()
{
    each_moving(this, FREE_MOVING, [](FrameObject *o) {
        if (val(o, A) >= 1.0 && val(o, Z) == 0.0) {
            // B and C are the velocity. With B of 1 and D of 100 the steps are 100.2, 100.4 and so
            // on, about 101 after five passes; adding to the whole pixel position instead could
            // lose such small steps.
            val(o, D) += val(o, B) * 0.2;
            val(o, E) += val(o, C) * 0.2;
            o->set_x(to_int(val(o, D)));
            o->set_y(to_int(val(o, E)));
        }
    });
}

void Frames::event_func_2956()
{
    FrameObject *corner = top_left(this);
    each_moving(this, FREE_MOVING, [&](FrameObject *o) {
        if (val(o, A) >= 1.0 && val(o, Z) == 1.0) {
            // The distance goes on changing without a corner object; only the drawing position
            // waits until there is one.
            val(o, D) += val(o, B) * 0.2;
            val(o, E) += val(o, C) * 0.2;
            if (corner != nullptr) {
                o->set_x(to_int(frame_x(corner) + val(o, D)));
                o->set_y(to_int(frame_y(corner) + val(o, E)));
            }
        }
    });
}
