// Written by hand: the canvas's quick controls. Digits, the wheel, the pad
// and clicks choose a hotbar slot and the highlight frame follows it; the
// slots show their state, can be locked and emptied from the pad, and the
// row and the sidebar slide out of the cursor's way. A held stick repeats
// its steps through two stage clocks; I, U, Y hand the brush to the
// scripts' quick words, F4 opens the pick by name and R the full object
// list; F holds the multi-direction mode.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "objects/active.h"
#include "objects/editext.h"
#include "objects/luaext.h"
#include "run.h"

#include <cmath>
#include <string>

using namespace sheet;

namespace
{

// Small event functions test shared data objects and act on them, so they cooperate through
// lettered values and flags rather than by calling each other. The chosen slot sits in editor4's
// A: digits, steps and clicks write it, a loop refreshes from it, and the highlight, lock and
// empty events read it. Editor's H is a common cooldown that most input handlers need at 0 and
// several set to 5. The repeat clocks rely on order: arm a countdown, count it down, then advance
// the stage. Sidebar buttons must be marked by name before the slide events can find them.
constexpr int KEY_F4 = 0x4000003D, KEY_F = 102, KEY_I = 105, KEY_U = 117, KEY_Y = 121,
              KEY_R = 114;
// The negative y puts the parked highlight above the frame's top edge, so it needs no hiding while
// no slot is chosen.
constexpr int HIGHLIGHT_PARK_X = 289, HIGHLIGHT_PARK_Y = -54;
constexpr int SIDEBAR_MARK = 10, MULTIDIR_FLAG = 1;

FrameObject *controls3(Frames *f)
{
    return last(f, TYPE_DATACONTROLSEDITOR3_363);
}
FrameObject *highlight(Frames *f)
{
    return last(f, TYPE_EDITORCURROBJLISTSELECTOR_347);
}
double slide_unit(Frames *f)
{
    return last_value(f, TYPE_DATASPRITE_252, I);
}
// Slots run from 0 to 9, and -1 means that none is chosen; the lock and empty events therefore
// test for slot >= 0 before they act.
double chosen_slot(Frames *f)
{
    return value(editor4(f), A);
}

// H is shared with shortcuts.cpp, which sets it to 15 after an undo and to 7 after a whole-level
// move, so those actions also hold back the hotbar and the brush shortcuts until H is 0 again.
bool no_cooldown(Frames *f)
{
    return value(editor(f), H) == 0.0;
}
bool no_selection(Frames *f)
{
    return value(editor4(f), V) == 0.0;
}

// The newest hotbar button that passes keep, or null.
template <class Keep> FrameObject *first_slot(Frames *f, Keep keep)
{
    FrameObject *found = nullptr;
    each_alive(
        f, TYPE_EDITORHOTBARBUTTON_351, [&](FrameObject *o) { return found == nullptr && keep(o); },
        [&](FrameObject *o) { found = o; });
    return found;
}

// The slot must be stored before the loop starts, because the loop is given no argument and the
// choice is passed on only through editor4's A.
void choose_slot(Frames *f, double slot, const char *sound)
{
    set_value(editor4(f), A, slot);
    f->start_loop(LOOP_HOTBAR_UPDATETILE, 1);
    play_variant(f, sound, 5);
}

// Events 2317 to 2326: a digit of the main row chooses its slot.
void digit(Frames *f, int key, double slot)
{
    if (!f->group_editor || !is_key_pressed_once(key) || is_key_pressed(KEY_LCTRL) ||
        menu(f) != "editor" || !no_cooldown(f) || tutorial(f))
        return;
    choose_slot(f, slot, "editor_chok");
}

// Events 2327 and 2328: the wheel or the pad steps through the slots.
void step(Frames *f, Letter input, double by)
{
    if (!in_editor_menu(f) || value(controls(f), input) != 1.0 || !no_cooldown(f) ||
        is_key_pressed(KEY_LSHIFT) || tutorial(f) || !no_selection(f))
        return;
    // Adding 10 before the remainder keeps the result from going negative: slot 9 with +1 gives 20
    // mod 10 = 0, and slot 0 with -1 gives 9. With no slot chosen (-1), a forward step lands on 0
    // and a backward one on 8.
    choose_slot(f, std::fmod(chosen_slot(f) + 10.0 + by, 10.0), "editor_chk");
}

// Events 2333 to 2335.
void show_state(Frames *f, int animation, bool (*kept)(FrameObject *))
{
    if (!in_editor_menu(f))
        return;
    each_alive(
        f, TYPE_EDITORHOTBARBUTTON_351,
        [&](FrameObject *o) {
            // Buttons already in the wanted animation are left out, so it is not forced again on
            // each run.
            return kept(o) && !static_cast<Active *>(o)->test_animation(animation);
        },
        [&](FrameObject *o) { static_cast<Active *>(o)->force_animation(animation); });
}

// Halfway from y towards target, truncated, for the hotbar row.
void slide_row(Frames *f, double target)
{
    auto move = [&](FrameObject *o) {
        // frame_y includes the layer's offset while set_y takes a position within the layer, so
        // the offset is taken off again after the averaging.
        o->set_y(to_int((frame_y(o) + target) * 0.5) - o->layer->y);
    };
    each_alive(f, TYPE_EDITORHOTBARBUTTON_351, [](FrameObject *) { return true; }, move);
    each(f, TYPE_EDITORTOOLINDICATOR_355, [](FrameObject *o) { return alive(o); }, move);
}

// Writes y only when it returns true, so callers must test the result before reading it. General's
// M is the value set_room in shortcuts.cpp uses as the tile map's height; the 18 set there stops
// the row from sliding.
bool row_slides(Frames *f, double *y)
{
    FrameObject *cur = cursor(f);
    if (!in_editor_menu(f) || cur == nullptr || value(general(f), M) != 20.0)
        return false;
    *y = frame_y(cur);
    return true;
}

bool in_sidebar(FrameObject *o)
{
    return flag(o, SIDEBAR_MARK);
}

bool any_marked(Frames *f)
{
    bool any = false;
    each_alive(f, TYPE_EDITOREDITORBUTTON_206, in_sidebar, [&](FrameObject *) { any = true; });
    return any;
}

// Each call halves the distance to x = w + push - 0.75u. With w = 800 and u = 24 that is 782 for
// push 0 and 790 for push 8, so a positive push moves the buttons further right. Truncation can
// leave them one short when they approach from the left.
void slide_sidebar(Frames *f, double push)
{
    const double w = f->width, u = slide_unit(f);
    each_alive(f, TYPE_EDITOREDITORBUTTON_206, in_sidebar, [&](FrameObject *o) {
        o->set_x(to_int((frame_x(o) + w + push - 0.75 * u) / 2.0) - o->layer->x);
    });
}

// Events 2369 to 2374 begin alike.
bool shortcut(Frames *f, int key)
{
    return f->group_editor && is_key_pressed_once(key) && no_cooldown(f) &&
           menu(f) == "editor" && !tutorial(f) && no_selection(f) &&
           value(editor3(f), A) == 0.0;
}

// Goes back to tool 0 before a quick word is placed, but only from tools 4 and 6; 5 is left alone.
// The line indicators are destroyed with the tool change so that none outlives it.
void tool_reset(Frames *f, int key)
{
    if (!shortcut(f, key))
        return;
    const double tool = value(editor2(f), N);
    if (!(tool >= 4.0 && tool <= 6.0 && tool != 5.0))
        return;
    select_tool(f, 0.0);
    each(f, TYPE_EDITORLINEINDICATOR_327, destroy);
}

// Hands the brush's handle to the named script global, then refreshes slot, cursor and pick
// through loops, which must follow the script to see what it changed.
void quick_word(Frames *f, int key, const char *global, bool resets_brush)
{
    if (!shortcut(f, key))
        return;
    FrameObject *ed = editor(f);
    // For I, the mode value B is cleared and the cooldown set before the script and the loops run.
    // For U and Y the cooldown comes last, so the script and loops start with H still 0.
    if (resets_brush) {
        set_value(ed, B, 0.0);
        set_value(ed, H, 5.0);
    }
    FrameObject *brush = placer(f);
    // The handle has to be pushed before the call, as it is the script's argument; 0 stands for no
    // brush.
    LuaObject::push_int(brush == nullptr ? 0.0 : handle(brush));
    f->call_script(global);
    f->start_loop(LOOP_HOTBAR_UPDATESLOT, 1);
    f->start_loop(LOOP_UPDATECURSOR, 1);
    f->start_loop(LOOP_HOTBAR_PICKSELECTED, 1);
    if (!resets_brush)
        set_value(ed, H, 5.0);
    play_variant(f, "editor_chk", 5);
}

// The same flag is cleared by move_all in shortcuts.cpp, which also destroys the multi-direction
// objects, so a whole-level move ends this mode as well.
bool multidir_on(Frames *f)
{
    return flag(last(f, TYPE_DATAGENERAL5_348), MULTIDIR_FLAG);
}

bool script_keeps_multidir(Frames *f)
{
    return string(editor4(f), G) == "multidir";
}

// The repeat clocks: channel 1 keeps its stage in N and countdown in M,
// channel 2 in P and O.
struct Channel {
    Letter stage, countdown;
};
constexpr Channel CHANNELS[2] = {{N, M}, {P, O}};

// Starts a countdown only from 0, so a running one is not restarted. The delay should be a whole
// number of at least 1, because advance waits for exactly 1.
void arm(Frames *f, int channel, double stage, double delay)
{
    FrameObject *e4 = editor4(f);
    const Channel c = CHANNELS[channel];
    if (f->group_editor && value(e4, c.stage) == stage && value(e4, c.countdown) == 0.0)
        set_value(e4, c.countdown, delay);
}

double base_delay(Frames *f)
{
    return value(controls(f), F);
}

// Runs whatever the stage is, so the 1 left behind by advance drops to 0 on the next count, and
// arm can then load the delay of the new stage.
void count_down(Frames *f, int channel)
{
    FrameObject *e4 = editor4(f);
    const Channel c = CHANNELS[channel];
    if (f->group_editor && value(e4, c.countdown) > 0.0)
        set_value(e4, c.countdown, value(e4, c.countdown) - 1.0);
}

// A stage whose countdown reached 1 becomes due as -next; menu_test 1
// needs the canvas, -1 any other menu, 0 either.
void advance(Frames *f, int channel, double stage, double next, int menu_test)
{
    FrameObject *e4 = editor4(f);
    const Channel c = CHANNELS[channel];
    if (!f->group_editor || value(e4, c.stage) != stage || value(e4, c.countdown) != 1.0)
        return;
    if (menu_test != 0 && (menu(f) == "editor") != (menu_test > 0))
        return;
    set_value(e4, c.stage, -next);
}

// Puts a channel back to stage 0 once its input is centred. With controls2's X at 0 only the first
// input must be 0; with X at 1 (switched) the second must be 0 too. For channel 0 these are G and
// I, for channel 1 H and J.
void release(Frames *f, int channel, bool switched)
{
    FrameObject *ctl = controls(f), *e4 = editor4(f);
    const Letter first = channel == 0 ? G : H, second = channel == 0 ? I : J;
    if (!f->group_editor || value(ctl, first) != 0.0)
        return;
    const double x = value(controls2(f), X);
    if (switched ? (x != 1.0 || value(ctl, second) != 0.0) : x != 0.0)
        return;
    const Channel c = CHANNELS[channel];
    set_value(e4, c.countdown, 0.0);
    set_value(e4, c.stage, 0.0);
}

} // namespace

// ---- hotbar slot choice -------------------------------------------------------

void Frames::event_func_2317()
{
    digit(this, '1', 0.0);
}
void Frames::event_func_2318()
{
    digit(this, '2', 1.0);
}
void Frames::event_func_2319()
{
    digit(this, '3', 2.0);
}
void Frames::event_func_2320()
{
    digit(this, '4', 3.0);
}
void Frames::event_func_2321()
{
    digit(this, '5', 4.0);
}
void Frames::event_func_2322()
{
    digit(this, '6', 5.0);
}
void Frames::event_func_2323()
{
    digit(this, '7', 6.0);
}
void Frames::event_func_2324()
{
    digit(this, '8', 7.0);
}
void Frames::event_func_2325()
{
    digit(this, '9', 8.0);
}
// The 0 key comes last on the main row, so it takes slot 9 rather than slot 0.
void Frames::event_func_2326()
{
    digit(this, '0', 9.0);
}

void Frames::event_func_2327()
{
    step(this, W, 1.0);
}
void Frames::event_func_2328()
{
    step(this, X, -1.0);
}

// A button whose O is 1 is taken as the choice. Its name and its D and E are copied to the brush
// before the tile loop starts, so the loop finds slot and brush in agreement. It does not go
// through choose_slot, which leaves the brush alone.
void Frames::event_func_2329()
{
    if (!in_editor_menu(this) || !no_cooldown(this))
        return;
    FrameObject *button = first_slot(this, [](FrameObject *o) { return val(o, O) == 1.0; });
    if (button == nullptr)
        return;
    set_value(editor4(this), A, val(button, B));
    FrameObject *brush = placer(this);
    set_string(brush, A, str(button, A));
    set_value(brush, D, val(button, D));
    set_value(brush, E, val(button, E));
    start_loop(LOOP_HOTBAR_UPDATETILE, 1);
    play_variant(this, "editor_chok", 5);
}

void Frames::event_func_2330()
{
    FrameObject *frame_obj = highlight(this);
    if (in_editor_menu(this) && chosen_slot(this) == -1.0 && frame_obj != nullptr)
        frame_obj->set_global_position(HIGHLIGHT_PARK_X, HIGHLIGHT_PARK_Y);
}

// Also shows the highlight again after event 2332 has hidden it. If no button holds the chosen
// slot, as with -1, it is neither moved nor shown.
void Frames::event_func_2331()
{
    FrameObject *frame_obj = highlight(this);
    if (!in_editor_menu(this) || frame_obj == nullptr)
        return;
    const double slot = chosen_slot(this);
    FrameObject *button = first_slot(this, [&](FrameObject *o) { return val(o, B) == slot; });
    if (button == nullptr)
        return;
    frame_obj->set_global_position(frame_x(button), frame_y(button));
    show(frame_obj);
}

void Frames::event_func_2332()
{
    FrameObject *frame_obj = highlight(this);
    if (group_editor && value(general(this), C) == 5.0 && frame_obj != nullptr &&
        visible(frame_obj) && menu(this) != "editor" && menu(this) != "currobjlist")
        hide(frame_obj);
}

// ---- hotbar slot state and layout ----------------------------------------------

void Frames::event_func_2333()
{
    show_state(this, 0, [](FrameObject *o) { return str(o, A).empty() && val(o, C) == 0.0; });
}
void Frames::event_func_2334()
{
    show_state(this, 1, [](FrameObject *o) { return !str(o, A).empty() && val(o, C) == 0.0; });
}
void Frames::event_func_2335()
{
    show_state(this, 2, [](FrameObject *o) { return val(o, C) > 0.0; });
}

// Flips the lock mark of the chosen slot: 1 - C turns 0 into 1 and 1 into 0. Events 2333 to 2335
// then pick the animation from it.
void Frames::event_func_2336()
{
    if (!group_editor || value(controls3(this), F) != 1.0)
        return;
    const double slot = chosen_slot(this);
    // Looking for a button first keeps the lock sound from playing when no button holds the slot.
    FrameObject *any = first_slot(this, [&](FrameObject *o) { return val(o, B) == slot; });
    if (any == nullptr || tutorial(this) || !(slot >= 0.0) || menu(this) != "editor")
        return;
    FrameObject *first_flair = nullptr;
    each_holding(this, TYPE_EDITORHOTBARBUTTON_351, B, slot,
                 [](FrameObject *o) { val(o, C) = 1.0 - val(o, C); });
    each_holding(this, TYPE_EDITORHOTBARBUTTON_351, B, slot, [&](FrameObject *o) {
        FrameObject *flair = add_object(create_editorflair_364(o->x, o->y), o->layer);
        if (first_flair == nullptr)
            first_flair = flair;
    });
    // Only the first flair is moved to layer 2; further ones stay on the layer of their button.
    if (first_flair != nullptr)
        first_flair->set_layer(2);
    play_variant(this, "editor_lock", 4);
}

// Empties the slot only if both a button and a thumbnail hold it. The lock mark C is neither
// tested nor changed, so a locked slot can be emptied and keeps its locked look.
void Frames::event_func_2337()
{
    if (!group_editor || value(controls3(this), G) != 1.0 || menu(this) != "editor")
        return;
    const double slot = chosen_slot(this);
    if (!(slot >= 0.0))
        return;
    bool button = false, thumb = false;
    each_holding(this, TYPE_EDITORHOTBARBUTTON_351, B, slot,
                 [&](FrameObject *) { button = true; });
    each_holding(this, TYPE_EDITORTHUMBNAILHOTBAR_353, B, slot,
                 [&](FrameObject *) { thumb = true; });
    if (!button || !thumb || tutorial(this))
        return;
    each_holding(this, TYPE_EDITORHOTBARBUTTON_351, B, slot, [](FrameObject *o) {
        // The empty name is what event 2333 reads as an empty slot; D and E go to -1 along with it
        // so that no old values remain.
        set_string(o, A, std::string());
        val(o, D) = -1.0;
        val(o, E) = -1.0;
    });
    each_holding(this, TYPE_EDITORTHUMBNAILHOTBAR_353, B, slot, [](FrameObject *o) {
        set_string(o, A, std::string());
        hide(o);
    });
}

// Covers the cursor positions that event 2339 leaves out: with a slide unit of 24, a cursor at y =
// 49 sends the row towards 18, and one from 0 to 48 sends it towards 10. During a tutorial the
// second case does nothing, so the row stays where it is.
void Frames::event_func_2338()
{
    double y;
    if (row_slides(this, &y) && (y > 2.0 * slide_unit(this) || y < 0.0))
        slide_row(this, 18.0);
}

void Frames::event_func_2339()
{
    double y;
    if (row_slides(this, &y) && y >= 0.0 && 2.0 * slide_unit(this) >= y && !tutorial(this))
        slide_row(this, 10.0);
}

void Frames::event_func_2340()
{
    if (!in_editor_menu(this))
        return;
    // The list's selection is set first because for_each works on what is selected; leaving it out
    // would run the callback on whatever an earlier event had picked.
    ObjectList &buttons = instances[TYPE_EDITORHOTBARBUTTON_351];
    select_all(buttons);
    for_each(buttons, foreach_instance_hotbar, &Frames::foreach_hotbar_351_2_0);
}

void Frames::event_func_2341()
{
    if (group_editor && menu(this) == "upload_do")
        each(this, TYPE_EDITORTHUMBNAILHOTBAR_353, hide);
}
void Frames::event_func_2342()
{
    if (group_editor && menu(this) == "upload_do_ask")
        each(this, TYPE_EDITORTHUMBNAILHOTBAR_353, hide);
}

// ---- key repeat ---------------------------------------------------------------

void Frames::event_func_2344()
{
    arm(this, 0, 1.0, base_delay(this) * 3.0);
}
void Frames::event_func_2345()
{
    arm(this, 0, 2.0, base_delay(this) * 2.0);
}
void Frames::event_func_2346()
{
    arm(this, 0, 3.0, base_delay(this));
}
void Frames::event_func_2347()
{
    // Rounding down keeps the countdown whole; a base of 6 gives 4.5, which would count 1.5, 0.5
    // and miss the exact 1 that advance needs.
    arm(this, 0, 4.0, std::floor(base_delay(this) * 0.75));
}
void Frames::event_func_2348()
{
    count_down(this, 0);
}
void Frames::event_func_2349()
{
    advance(this, 0, 1.0, 2.0, 0);
}
void Frames::event_func_2350()
{
    advance(this, 0, 2.0, 3.0, 0);
}
// Outside the canvas stage 3 repeats itself, so menus do not reach the fastest rate; event 2352
// lets the canvas go on to stage 4.
void Frames::event_func_2351()
{
    advance(this, 0, 3.0, 3.0, -1);
}
void Frames::event_func_2352()
{
    advance(this, 0, 3.0, 4.0, 1);
}
void Frames::event_func_2353()
{
    advance(this, 0, 4.0, 4.0, 1);
}
void Frames::event_func_2354()
{
    arm(this, 1, 1.0, base_delay(this) * 3.0);
}
void Frames::event_func_2355()
{
    arm(this, 1, 2.0, base_delay(this) * 2.0);
}
void Frames::event_func_2356()
{
    arm(this, 1, 3.0, base_delay(this));
}
void Frames::event_func_2357()
{
    arm(this, 1, 4.0, std::floor(base_delay(this) * 0.75));
}
void Frames::event_func_2358()
{
    count_down(this, 1);
}
void Frames::event_func_2359()
{
    advance(this, 1, 1.0, 2.0, 0);
}
void Frames::event_func_2360()
{
    advance(this, 1, 2.0, 3.0, 0);
}
void Frames::event_func_2361()
{
    advance(this, 1, 3.0, 3.0, -1);
}
void Frames::event_func_2362()
{
    advance(this, 1, 3.0, 4.0, 1);
}
void Frames::event_func_2363()
{
    advance(this, 1, 4.0, 4.0, 1);
}
void Frames::event_func_2364()
{
    release(this, 0, false);
}
void Frames::event_func_2365()
{
    release(this, 1, false);
}
void Frames::event_func_2366()
{
    release(this, 0, true);
}
void Frames::event_func_2367()
{
    release(this, 1, true);
}

// ---- brush shortcuts ----------------------------------------------------------

void Frames::event_func_2368()
{
    if (!group_editor || !no_cooldown(this) || menu(this) != "editor" || tutorial(this) ||
        !no_selection(this) || value(editor3(this), A) != 0.0)
        return;
    // F4 also needs editor's B at 0, while the pad combination works without that test.
    const bool by_key = is_key_pressed_once(KEY_F4) && value(editor(this), B) == 0.0;
    const bool by_pad =
        value(controls(this), C) == 1.0 && value(controls3(this), A) == 1.0;
    if (!by_key && !by_pad)
        return;
    if (EditObject *box = last<EditObject>(this, TYPE_EDITORNAMING_87))
        box->set_text("");
    // D is set before the naming loop starts so that the loop can read it; the text box was
    // emptied above so that no earlier entry is carried in.
    set_value(editor(this), D, 17.0);
    start_loop(LOOP_GIVENAME, 1);
    set_value(editor(this), H, 5.0);
    set_value(editor2(this), H, 1.0);
}

void Frames::event_func_2369()
{
    tool_reset(this, KEY_I);
}
void Frames::event_func_2370()
{
    quick_word(this, KEY_I, "editor_quickis", true);
}
void Frames::event_func_2371()
{
    tool_reset(this, KEY_U);
}
void Frames::event_func_2372()
{
    quick_word(this, KEY_U, "editor_quickand", false);
}
void Frames::event_func_2373()
{
    tool_reset(this, KEY_Y);
}
void Frames::event_func_2374()
{
    quick_word(this, KEY_Y, "editor_quicknot", false);
}

// Opens two script menus in turn, first currobjlist and then objlist on top, after resetting the
// values the list starts from. The cooldown set at the end keeps the same press from triggering
// another shortcut.
void Frames::event_func_2375()
{
    if (!shortcut(this, KEY_R))
        return;
    FrameObject *e2 = editor2(this);
    set_value(e2, Y, -double(width));
    set_value(editor4(this), C, 0.0);
    set_value(e2, B, 0.0);
    set_value(e2, C, 2.0);
    // Arguments are pushed in the order the script receives them, and each group belongs to the
    // call right after it.
    LuaObject::push_str("currobjlist");
    call_script("submenu");
    LuaObject::push_str("objlist");
    LuaObject::push_int(value(editor3(this), D));
    call_script("submenu");
    if (FrameObject *selector = last(this, TYPE_INTROSELECTOR_193))
        show(selector);
    if (FrameObject *backdrop = last(this, TYPE_PAUSEMENUBACKGROUND_125)) {
        show(backdrop);
        backdrop->set_global_position(0, 0);
    }
    set_value(editor(this), H, 5.0);
}

// ---- sidebar ------------------------------------------------------------------

namespace
{

// Marking runs again on later ticks, so buttons created in the meantime are picked up as well.
// Nothing here removes a mark.
void mark(Frames *f, const char *name)
{
    if (!in_editor_menu(f))
        return;
    each_alive(
        f, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *o) { return str(o, A) == name; },
        [](FrameObject *o) { set_flag(o, SIDEBAR_MARK, true); });
}

bool sidebar_cursor(Frames *f, double *x)
{
    FrameObject *cur = cursor(f);
    if (!in_editor_menu(f) || cur == nullptr)
        return false;
    *x = frame_x(cur);
    return true;
}

} // namespace

void Frames::event_func_2376()
{
    mark(this, "layer1");
}
void Frames::event_func_2377()
{
    mark(this, "layer2");
}
void Frames::event_func_2378()
{
    mark(this, "layer3");
}
void Frames::event_func_2379()
{
    mark(this, "tool_normal");
}
void Frames::event_func_2380()
{
    mark(this, "tool_line");
}
void Frames::event_func_2381()
{
    mark(this, "tool_rectangle");
}
void Frames::event_func_2382()
{
    mark(this, "tool_fillrectangle");
}
void Frames::event_func_2383()
{
    mark(this, "tool_select");
}
void Frames::event_func_2384()
{
    mark(this, "tool_fill");
}
void Frames::event_func_2385()
{
    mark(this, "tool_erase");
}

// Sends the marked buttons back to their resting place when the cursor is outside the band that
// event 2387 watches. With w = 800 and u = 24 that band is 752 to 776, both ends included.
void Frames::event_func_2386()
{
    double x;
    if (!sidebar_cursor(this, &x))
        return;
    const double w = width, u = slide_unit(this);
    FrameObject *gen = general(this);
    const bool right = x > w - u && value(gen, K) == 35.0;
    const bool left = w - 2.0 * u > x && value(gen, M) == 20.0;
    if ((right || left) && any_marked(this))
        slide_sidebar(this, 0.0);
}

void Frames::event_func_2387()
{
    double x;
    if (!sidebar_cursor(this, &x))
        return;
    const double w = width, u = slide_unit(this);
    if (w - 2.0 * u <= x && x <= w - u && value(general(this), K) == 35.0 &&
        any_marked(this) && !tutorial(this))
        slide_sidebar(this, 8.0);
}

void Frames::event_func_2388()
{
    if (!in_editor_menu(this) || !any_marked(this))
        return;
    ObjectList &buttons = instances[TYPE_EDITOREDITORBUTTON_206];
    // Narrows the selection to living, marked buttons, so the callback does not touch other editor
    // buttons of the same type.
    select_living(buttons, in_sidebar);
    for_each(buttons, foreach_instance_sidebar, &Frames::foreach_sidebar_206_2_0);
}

// ---- multi-direction mode -----------------------------------------------------

void Frames::event_func_2389()
{
    if (!in_editor_menu(this) || value(editor(this), B) != 0.0)
        return;
    const bool starts = !multidir_on(this) &&
                        (is_key_pressed(KEY_F) || value(controls2(this), Y) == 1.0);
    if (!starts && !script_keeps_multidir(this))
        return;
    set_flag(last(this, TYPE_DATAGENERAL5_348), MULTIDIR_FLAG, true);
    call_script("editor_massdir");
}

void Frames::event_func_2390()
{
    if (!group_editor || !multidir_on(this))
        return;
    const bool released = menu(this) == "editor" && !is_key_pressed(KEY_F) &&
                          value(controls2(this), Y) == 0.0 && !script_keeps_multidir(this);
    // Leaving the canvas ends the mode at once, even with F still held; on the canvas the key, the
    // pad input and the script's wish must all be gone.
    if (!released && menu(this) == "editor")
        return;
    set_flag(last(this, TYPE_DATAGENERAL5_348), MULTIDIR_FLAG, false);
    each(this, TYPE_EDITORMULTIDIR_360, destroy);
}
