// The control bindings on real input under Xvfb: keys pushed into SDL's
// queue and a virtual gamepad go through the game's poll each tick, then the
// binding events run where the event pass runs them (the gamepad's
// pressed-once bindings early, the rest in the sheet after the readers).
// What the reading events of a tick see is taken between the two.
#include "game/realinput.h"

#include "platform_display.h"

#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

constexpr int RIGHT = 1073741903, LEFT = 1073741904, DOWN = 1073741905, UP = 1073741906;
constexpr int RETURN = 13, SPACE = 32;

// The flags the readers of one tick saw.
struct Seen {
    double values[26];
    double operator[](Letter l) const { return values[l]; }
};

// A tick polls the input, runs the two passes and takes two snapshots on the way: the control
// values at event 3002, appended to seen, and the two editor objects at event 3071, overwritten
// each time. Key bindings run after those readers, so a key shows in the snapshot of the next tick
// and tests run two ticks before they check it. Pressed-once pad bindings run before them and show
// at once. last_seen() needs a tick to have run.
class Bindings : public RealInputPadFrame
{
protected:
    std::vector<Seen> seen;
    Seen editor_seen_e1{}, editor_seen_e2{};

    void SetUp() override
    {
        RealInputPadFrame::SetUp();
        // A failed ASSERT in the base set-up returns from that function alone, so the failure has
        // to be asked for here before going on.
        if (HasFatalFailure())
            return;
        default_bindings();
    }
    FrameObject *control() { return last(&frame, TYPE_DATACONTROLS_202); }
    // One tick: the poll, then the frame's two passes as the update runs
    // them; what the readers saw is taken when the pass reaches the block.
    void tick()
    {
        ASSERT_TRUE(GameManager::update());
        // observe() is static and has no object of its own, so it reaches the running test through
        // this pointer.
        watched = this;
        event_observer = observe;
        frame.handle_frame_1_sysevents();
        frame.handle_frame_1_events();
        event_observer = nullptr;
    }
    static Bindings *watched;
    static void observe(Frames *f, int event)
    {
        // Copied in the middle of the pass, because later events change the values again and the
        // end of the tick would show another state.
        if (event == 3002) {
            Seen s;
            for (int l = A; l <= Z; l++)
                s.values[l] = value(last(f, TYPE_DATACONTROLS_202), Letter(l));
            watched->seen.push_back(s);
        }
        if (event == 3071)
            for (int l = A; l <= Z; l++) {
                watched->editor_seen_e1.values[l] =
                    value(last(f, TYPE_DATACONTROLSEDITOR_343), Letter(l));
                watched->editor_seen_e2.values[l] =
                    value(last(f, TYPE_DATACONTROLSEDITOR2_344), Letter(l));
            }
    }
    const Seen &last_seen() const { return seen.back(); }
};

Bindings *Bindings::watched = nullptr;

} // namespace

namespace
{

TEST_F(Bindings, AConfirmKeyIsSeenOnTheNextTickAPadPressOnTheSameTick)
{
    push_key(SPACE, true);
    tick();
    EXPECT_EQ(last_seen()[I], 0.0) << "the key binding runs after the readers";
    tick();
    EXPECT_EQ(last_seen()[I], 1.0);
    tick();
    EXPECT_EQ(last_seen()[I], 0.0) << "seen once while held";
    push_key(SPACE, false);
    // The release needs a tick of its own, so that a later press counts as a new one.
    tick();

    attach_pad();
    if (HasFatalFailure())
        return;
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    tick();
    EXPECT_EQ(last_seen()[I], 1.0) << "the pad's pressed-once binding runs early";
    tick();
    EXPECT_EQ(last_seen()[I], 0.0);
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    tick();
}

// The last input device: a pad button makes it the pad in the tick it went
// down unless the pad switch is on, a key makes it the keyboard again.
TEST_F(Bindings, APadPressMakesThePadTheLastInputDeviceAndAKeyTheKeyboard)
{
    attach_pad();
    if (HasFatalFailure())
        return;
    FrameObject *device = last(&frame, TYPE_DATAGENERAL2_153);
    FrameObject *pad_switch = last(&frame, TYPE_DATAGENERAL4_259);
    value(device, Y) = 0.0;
    value(pad_switch, X) = 1.0;
    pad.button(SDL_CONTROLLER_BUTTON_B, true);
    tick();
    EXPECT_EQ(value(device, Y), 0.0) << "the pad switch keeps the keyboard";
    // Let go and polled while the switch is still on, so the press after it is a new one.
    pad.button(SDL_CONTROLLER_BUTTON_B, false);
    tick();
    value(pad_switch, X) = 0.0;
    pad.button(SDL_CONTROLLER_BUTTON_B, true);
    tick();
    EXPECT_EQ(value(device, Y), 1.0);
    pad.button(SDL_CONTROLLER_BUTTON_B, false);
    tick();
    push_key(SPACE, true);
    tick();
    EXPECT_EQ(value(device, Y), 0.0);
    push_key(SPACE, false);
    tick();
}

TEST_F(Bindings, CellsReadAsNumbersAndOutOfRangeBindsNothing)
{
    // A cell of ten bytes, 0x12 0x34 and a double's bytes, holds the double
    // itself: NaN, the infinities and the ends of the int range exactly.
    auto packed = [](double v) {
        // Both parts are given with their length, since a double such as 13.0 has zero bytes that
        // would end a C string early.
        std::string cell("\x12\x34", 2);
        cell.append(reinterpret_cast<const char *>(&v), sizeof v);
        return cell;
    };
    struct Row {
        std::string cell;
        bool by_return; // Return (13) confirms through the key row
        bool by_a;      // the A button (0) confirms through the pad row
    };
    // A value is tried against Return, 13, and button A, 0. "13.7" is cut to 13 and confirms by
    // key; "b3" and the word "nan" read as 0 and confirm by button; -1 and values outside the int
    // range match neither.
    const Row rows[] = {
        {"", false, true},
        {"13.7", true, false},
        {"-0.9", false, true}, // cut toward zero, not down to -1
        {"-1", false, false},
        {"1e12", false, false},
        {"b3", false, true},
        {"nan", false, true},
        {packed(13.0), true, false},
        {packed(0.0), false, true},
        {packed(std::nan("")), false, false},
        {packed(INFINITY), false, false},
        {packed(-INFINITY), false, false},
        {packed(2147483648.0), false, false},
        {packed(-2147483649.0), false, false},
        {packed(4294967296.0 + 13.0), false, false}, // not wrapped round to 13
    };
    put(0, 16, "-1");
    attach_pad();
    if (HasFatalFailure())
        return;
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.cell));
        // The same cell goes into the key's place and the button's, so one row tests both
        // readings.
        put(0, 11, row.cell);
        put(1, 5, row.cell);
        push_key(RETURN, true);
        tick();
        tick();
        EXPECT_EQ(last_seen()[I], row.by_return ? 1.0 : 0.0);
        push_key(RETURN, false);
        tick();
        pad.button(SDL_CONTROLLER_BUTTON_A, true);
        tick();
        EXPECT_EQ(last_seen()[I], row.by_a ? 1.0 : 0.0);
        pad.button(SDL_CONTROLLER_BUTTON_A, false);
        tick();
    }
}

TEST_F(Bindings, OnlyExactlyDpadMovesByTheDpadOtherTextIsAStick)
{
    attach_pad();
    if (HasFatalFailure())
        return;
    put(1, 0, "dpad");
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    tick();
    tick();
    EXPECT_EQ(last_seen()[B], 1.0);
    EXPECT_EQ(last_seen()[S], 1.0);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    tick();
    tick();
    EXPECT_EQ(last_seen()[B], 0.0);

    // The compare is case-sensitive: this text selects the stick, so the same d-pad button no
    // longer moves B.
    put(1, 0, "Dpad");
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    tick();
    tick();
    EXPECT_EQ(last_seen()[B], 0.0) << "read as the stick on axis Q";
    EXPECT_EQ(last_seen()[K], 1.0) << "row 1 is still the d-pad";
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    tick();
    tick();
    EXPECT_EQ(last_seen()[B], 1.0);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    // The stick goes from right to up in one step. The first tick still shows the right move, the
    // second the lock it left behind with C at 0, the third the move up.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);
    tick();
    tick();
    EXPECT_EQ(last_seen()[C], 0.0) << "the lock of the right move stands for a tick";
    tick();
    EXPECT_EQ(last_seen()[C], -1.0) << "up is the negative half of axis Q + 1";
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    tick();
}

TEST_F(Bindings, RightAndLeftLeaveLeftADiagonalAlternates)
{
    push_key(RIGHT, true);
    push_key(LEFT, true);
    tick();
    tick();
    // Left wins over right instead of the two cancelling to 0.
    EXPECT_EQ(last_seen()[B], -1.0);
    EXPECT_EQ(last_seen()[S], -1.0);
    push_key(RIGHT, false);
    push_key(LEFT, false);
    // Two ticks, so that the next presses start with no move and no lock left over.
    tick();
    tick();

    push_key(RIGHT, true);
    push_key(UP, true);
    std::vector<std::pair<double, double>> directions;
    for (int i = 0; i < 5; i++) {
        tick();
        directions.push_back({last_seen()[B], last_seen()[C]});
    }
    // The first tick shows nothing since the keys come after the readers. Then both axes move
    // together and their locks block the next tick, which gives the alternation while the keys
    // stay down.
    const std::vector<std::pair<double, double>> expected = {
        {0, 0}, {1, -1}, {0, 0}, {1, -1}, {0, 0}};
    EXPECT_EQ(directions, expected);
    push_key(RIGHT, false);
    push_key(UP, false);
    tick();

    // Holding right, then also down: down waits until right is let go.
    push_key(RIGHT, true);
    tick();
    push_key(DOWN, true);
    tick();
    tick();
    EXPECT_EQ(last_seen()[B], 1.0);
    EXPECT_EQ(last_seen()[C], 0.0);
    push_key(RIGHT, false);
    tick();
    tick();
    EXPECT_EQ(last_seen()[B], 0.0);
    EXPECT_EQ(last_seen()[C], 0.0) << "the lock still stands on the release tick";
    tick();
    EXPECT_EQ(last_seen()[C], 1.0);
    push_key(DOWN, false);
    tick();
}

TEST_F(Bindings, TheGamepadSwitchStopsPadBindingsOnly)
{
    attach_pad();
    if (HasFatalFailure())
        return;
    value(last(&frame, TYPE_DATAGENERAL4_259), X) = 1;
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    tick();
    EXPECT_EQ(last_seen()[I], 0.0);
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    push_key(27, true);
    tick();
    tick();
    EXPECT_EQ(last_seen()[F], 1.0) << "Escape is back whatever the cells";
    EXPECT_EQ(last_seen()[U], 1.0);
    push_key(27, false);
    tick();
}

TEST_F(Bindings, AStickNameOutsideTheTableIsLoggedOnce)
{
    LogCapture log;
    // The stick takes axis Q and axis Q + 1, so 5 asks for the names of axes 5 and 6, and the
    // table has none for 6.
    value(control(), Q) = 5;
    // Several ticks, so that a count of 1 shows a failed lookup is not logged a second time.
    for (int i = 0; i < 4; i++)
        tick();
    const std::string text = log.text();
    auto count = [&](const std::string &what) {
        int n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
            n++;
        return n;
    };
    EXPECT_EQ(count("JoyToKey::name_to_id not found: a6+\n"), 1) << text;
    EXPECT_EQ(count("JoyToKey::name_to_id not found: a6-\n"), 1) << text;
    EXPECT_EQ(count("not found: a5"), 0) << "axis 5 has names";
}

TEST_F(Bindings, WithoutFocusNothingIsSet)
{
    SDL_Window *win = SDL_GL_GetCurrentWindow();
    SDL_Window *other = SDL_CreateWindow("other", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
    ASSERT_NE(other, nullptr);
    SDL_SetWindowInputFocus(other);
    // A focus change reaches the program as an event some time later, so it is waited for, up to
    // 50 x 20 ms = 1 second.
    for (int i = 0; i < 50 && platform_has_focus(); i++) {
        SDL_PumpEvents();
        SDL_Delay(20);
    }
    // Held in a variable so that the second window is destroyed before the ASSERT leaves the test.
    const bool lost = !platform_has_focus();
    if (!lost)
        SDL_DestroyWindow(other);
    ASSERT_TRUE(lost) << "the game window kept the focus";
    // The keyboard list takes keys from any window: only the focus test
    // stops them here.
    push_key(SPACE, true);
    tick();
    // With focus the key would show by the second tick, so a 0 here comes from the focus test.
    tick();
    EXPECT_EQ(last_seen()[I], 0.0);
    push_key(SPACE, false);
    tick();
    SDL_DestroyWindow(other);
    SDL_SetWindowInputFocus(win);
}

TEST_F(Bindings, TheGamepadHintHidesTheKeyHints)
{
    FrameObject *hint = frame.add_object(create_titlegamepadinfo_236(0, 0), 1);
    FrameObject *space = frame.add_object(create_titlespace_115(0, 0), 1);
    FrameObject *arrows = frame.add_object(create_titlearrows_114(0, 0), 1);
    hint->set_visible(true);
    space->set_visible(true);
    arrows->set_visible(true);
    value(hint, A) = 0;
    tick();
    EXPECT_FALSE(hint->flags & VISIBLE) << "a shown hint with A 0 hides itself";
    EXPECT_TRUE(space->flags & VISIBLE);
    // The tick before hid the hint, so it must be shown again for the second half: the key hints
    // are hidden while a shown hint has A at 1.
    hint->set_visible(true);
    value(hint, A) = 1;
    tick();
    EXPECT_TRUE(hint->flags & VISIBLE);
    EXPECT_FALSE(space->flags & VISIBLE);
    EXPECT_FALSE(arrows->flags & VISIBLE);
}

TEST_F(Bindings, TheWheelAndTheEditorsPadInputsAtTheirPoints)
{
    FrameObject *editor = last(&frame, TYPE_DATAEDITOR_194);
    FrameObject *g5 = last(&frame, TYPE_DATAGENERAL5_348);
    set_string(editor, C, "currobjlist");
    push_wheel(0, -1, false);
    // Unlike a key, the wheel is seen in the tick it turns: -1 sets X of the first editor object
    // and goes into V as the direction.
    tick();
    EXPECT_EQ(editor_seen_e1[X], 1.0);
    EXPECT_EQ(editor_seen_e2[G], 1.0);
    EXPECT_EQ(value(g5, V), -1.0);
    tick();
    EXPECT_EQ(editor_seen_e1[X], 0.0) << "cleared within the tick";
    EXPECT_EQ(value(g5, V), -1.0) << "the direction stays";

    // The same wheel in another menu: a turn the other way sets W, and G stays 0 because Control
    // is not held.
    set_string(editor, C, "editor");
    push_wheel(0, 1, false);
    tick();
    EXPECT_EQ(editor_seen_e1[W], 1.0);
    EXPECT_EQ(editor_seen_e2[G], 0.0) << "only with Control in the editor";

    attach_pad();
    if (HasFatalFailure())
        return;
    put(2, 2, "b0");
    put(2, 16, "b9");
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    tick();
    EXPECT_EQ(editor_seen_e1[Q], 1.0) << "pressed-once pad inputs are seen the same tick";
    EXPECT_EQ(editor_seen_e2[A], 1.0);
    EXPECT_EQ(editor_seen_e2[B], 0.0) << "held inputs from the next tick";
    // With the button still down, the pressed-once Q falls back to 0 while the held B comes up.
    tick();
    EXPECT_EQ(editor_seen_e1[Q], 0.0);
    EXPECT_EQ(editor_seen_e2[B], 1.0);
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    tick();
}

} // namespace
