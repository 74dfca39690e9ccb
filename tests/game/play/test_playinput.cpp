// The control values of level play turned into the rules' calls, tick by
// tick through whole event passes: one table of input timelines and the
// calls they give with their ticks, worked out by hand from the repeat
// delay, the undo repeat, the cooldown and the rhythm count.
#include "game/playpass.h"

#include <functional>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Key lists hold plain integers: a letter is its character code, as 'r' below, while this key has
// a code far outside the character range.
constexpr int LEFT_CTRL = 0x40000000 + 224;

// Fixture for level input. A test fills a Controls value, runs tick with it and compares the
// recorded calls with their tick numbers. Undo, clear and new are recorded rather than run, so
// undo shows up as a dolog call followed by its loop.
class PlayInput : public PlayPass
{
public:
    void SetUp() override
    {
        PlayPass::SetUp();
        heard = {"command", "command_auto", "dolog"};
        stand_in({LOOP_UNDO, LOOP_CLEAR, LOOP_NEW});
        // The idle turn's own loop runs: it asks, then sets the cooldown.
        ScriptFixture::set_result("idleblockcheck", false, 0);
    }
    using PlayPass::data;
    using PlayPass::make;
    using PlayPass::frame;
    using PlayPass::heard_so_far;
    using PlayPass::tick;
};

// "t:call" for each tick of ticks.
std::string at(const std::vector<int> &ticks, const std::string &call)
{
    // For example, ticks 0 and 10 with command(up) give "0:command(up) 10:command(up)". An empty
    // list gives an empty string, which means no call is expected.
    std::string out;
    for (int t : ticks)
        out += (out.empty() ? "" : " ") + std::to_string(t) + ":" + call;
    return out;
}

// The ticks of 40 held undo steps: after step n (from 1) the wait is 9 for
// steps 1 to 6, 8 for 7 to 12, 7, 6, 5 for the next sixes and 4 from step 31.
std::string held_undo_40()
{
    // Holds 39 gaps for 40 steps, as nothing follows the last one. They add up to 6 x (9 + 8 + 7 +
    // 6 + 5) + 9 x 4 = 246, the tick of the last step, so the row needs 247 ticks counted from 0.
    const int gaps[] = {9, 9, 9, 9, 9, 9, 8, 8, 8, 8, 8, 8, 7, 7, 7, 7, 7, 7, 6, 6,
                        6, 6, 6, 6, 5, 5, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    std::string out;
    int t = 0;
    for (int n = 0; n < 40; n++) {
        out += (out.empty() ? "" : " ") + std::to_string(t) + ":dolog(undo) " +
               std::to_string(t) + ":loop undo";
        // After the last step there is no gap to read; index 39 would be past the end of the
        // array.
        if (n < 39)
            t += gaps[n];
    }
    return out;
}

// One timeline. given prepares the fixture once before the first tick; input fills the controls
// before each tick and may change game values too. Either may be null.
struct Row {
    const char *what;
    int ticks;
    std::function<void(PlayInput &)> given;
    std::function<void(PlayInput &, int, Controls &)> input;
    std::string expect;
};

// Sets the repeat delay in ticks for a held direction or idle; 0 means a step every tick.
void delay(PlayInput &t, double g)
{
    value(t.data(TYPE_DATAGENERAL3_225), G) = g;
}

} // namespace

TEST_F(PlayInput, ControlValuesGiveTheCallsAtTheirTicks)
{
    // In the last two rows a period of 0 counts as 10, so the automatic command first comes at
    // tick 10. Undo held at tick 5 starts the count over and moves it to tick 16.
    const std::vector<Row> rows = {
        {"delay 0: a held direction steps every tick", 5,
         [](PlayInput &t) { delay(t, 0); },
         [](PlayInput &, int, Controls &c) { c[B] = 1; },
         at({0, 1, 2, 3, 4}, "command(right)")},
        {"delay 10: held 25 ticks steps at 0, 10 and 20", 25,
         [](PlayInput &t) { delay(t, 10); },
         [](PlayInput &, int, Controls &c) { c[C] = -1; },
         at({0, 10, 20}, "command(up)")},
        {"released and pressed again: a step at once", 8,
         [](PlayInput &t) { delay(t, 10); },
         [](PlayInput &, int n, Controls &c) { c[C] = n == 3 ? 0 : 1; },
         at({0, 4}, "command(down)")},
        {"a diagonal of one key set sends nothing", 12, [](PlayInput &t) { delay(t, 3); },
         [](PlayInput &, int, Controls &c) {
             // B and C are the two axes of the first key set. With both off zero no direction is
             // chosen, and holding them for 12 ticks at delay 3 does not change that.
             c[B] = 1;
             c[C] = -1;
         },
         ""},
        {"set 1 right and set 2 up both step, the second with 2", 4,
         [](PlayInput &t) { delay(t, 3); },
         [](PlayInput &, int, Controls &c) {
             // B belongs to the first set and L to the second, so this is no diagonal: each set
             // steps and repeats on its own, at ticks 0 and 3.
             c[B] = 1;
             c[L] = -1;
         },
         "0:command(right) 0:command(up,2) 3:command(right) 3:command(up,2)"},
        {"set 2 left on its own", 3, [](PlayInput &t) { delay(t, 2); },
         [](PlayInput &, int, Controls &c) { c[K] = -1; }, at({0, 2}, "command(left,2)")},
        {"a step in the tick of a level load is dropped", 3,
         [](PlayInput &t) { delay(t, 10); },
         [](PlayInput &t, int n, Controls &c) {
             // L is 1 in tick 0 alone. The step then comes at tick 1 and not at 10, so a dropped
             // step does not start the delay.
             value(t.data(TYPE_DATAGENERAL_1), L) = n == 0 ? 1.0 : 0.0;
             c[B] = -1;
         },
         "1:command(left)"},
        {"no step outside the menu ingame or while a turn runs", 4,
         [](PlayInput &t) { delay(t, 0); },
         [](PlayInput &t, int n, Controls &c) {
             // Each of the first three ticks has one obstacle: the menu, then A, then S. Delay 0
             // leaves nothing else to wait for, so the step at tick 3 shows that each one blocks
             // by itself.
             set_string(t.data(TYPE_DATAEDITOR_194), C, n == 0 ? "pause" : "ingame");
             value(t.data(TYPE_DATAGENERAL_1), A) = n == 1 ? 1.0 : 0.0;
             value(t.data(TYPE_DATAGENERAL_1), S) = n == 2 ? 1.0 : 0.0;
             c[B] = 1;
         },
         "3:command(right)"},
        {"undo held 40 steps quickens from 9 to 4 ticks", 247, nullptr,
         [](PlayInput &, int n, Controls &c) {
             // G is the press, set for one tick, and H is the key being held. The repeats after
             // tick 0 come from H alone.
             c[G] = n == 0 ? 1 : 0;
             c[H] = 1;
         },
         held_undo_40()},
        {"undo pressed again during a wait acts at once", 12, nullptr,
         [](PlayInput &, int n, Controls &c) {
             // The second press falls inside the wait of 9 that began at tick 0. It acts at 4 and
             // starts a new wait, whose end at 13 lies beyond the 12 ticks of this row.
             c[G] = n == 0 || n == 4 ? 1 : 0;
             c[H] = 1;
         },
         "0:dolog(undo) 0:loop undo 4:dolog(undo) 4:loop undo"},
        {"undo is taken while a turn runs, not while a transition holds", 3, nullptr,
         [](PlayInput &t, int n, Controls &c) {
             // A is 1 throughout and does not stop undo. S is 1 in tick 0 only, so the press there
             // is lost and the one in tick 1 acts.
             value(t.data(TYPE_DATAGENERAL_1), A) = 1.0;
             value(t.data(TYPE_DATAGENERAL_1), S) = n == 0 ? 1.0 : 0.0;
             c[G] = n < 2 ? 1 : 0;
             c[H] = 1;
         },
         "1:dolog(undo) 1:loop undo"},
        {"a cooldown of -1 blocks held undo until idle is let go", 8,
         [](PlayInput &t) { value(t.data(TYPE_DATAGENERAL_1), D) = -1.0; },
         [](PlayInput &, int n, Controls &c) {
             // J is held in ticks 0 to 4 and H throughout. There is no undo press here, so the
             // call at tick 5 comes from holding once J is released.
             c[J] = n < 5 ? 1 : 0;
             c[H] = 1;
         },
         "5:dolog(undo) 5:loop undo"},
        {"idle: a press acts, held it repeats every delay", 8,
         [](PlayInput &t) { delay(t, 3); },
         [](PlayInput &, int n, Controls &c) {
             // E is the idle press and J the idle hold; with a delay of 3, eight ticks hold steps
             // at 0, 3 and 6.
             c[E] = n == 0 ? 1 : 0;
             c[J] = 1;
         },
         at({0, 3, 6}, "command(idle)")},
        {"restart pressed", 2, nullptr,
         [](PlayInput &, int n, Controls &c) { c[D] = n == 1 ? 1 : 0; },
         "1:command(restart)"},
        {"restart ignored while a transition blob exists", 2,
         [](PlayInput &t) { t.make(create_transitionblob_89); },
         [](PlayInput &, int, Controls &c) { c[D] = 1; }, ""},
        {"restart ignored on the way to the credits", 2,
         [](PlayInput &t) { value(t.data(TYPE_DATAGENERAL_1), C) = 2.0; },
         [](PlayInput &, int, Controls &c) { c[D] = 1; }, ""},
        {"rhythm period 0 becomes 10: the automatic command every 10 ticks", 31,
         [](PlayInput &t) { value(t.data(TYPE_DATAGENERAL5_348), P) = 1.0; }, nullptr,
         at({10, 20, 30}, "command_auto()")},
        {"holding undo starts the rhythm count again", 17,
         [](PlayInput &t) { value(t.data(TYPE_DATAGENERAL5_348), P) = 1.0; },
         [](PlayInput &, int n, Controls &c) { c[H] = n == 5 ? 1 : 0; },
         "5:dolog(undo) 5:loop undo 16:command_auto()"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Builds the fixture anew for each row, so cooldowns and repeat counts do not carry over
        // and ticks count from 0.
        TearDown();
        SetUp();
        // Calling an empty std::function throws, so rows without preparation or input must be
        // skipped here and below.
        if (row.given)
            row.given(*this);
        for (int n = 0; n < row.ticks; n++) {
            // Fresh for each tick: a control counts as held only if the row sets it again.
            Controls c;
            if (row.input)
                row.input(*this, n, c);
            tick(c);
        }
        EXPECT_EQ(heard_so_far(), row.expect);
    }
}

TEST_F(PlayInput, LeftCtrlWithRSendsTheInstantRestart)
{
    // R without Ctrl at tick 0 must send nothing; the string below would otherwise begin with a
    // "0:" entry.
    tick(Controls(), {'r'});
    tick(Controls(), {LEFT_CTRL, 'r'});
    EXPECT_EQ(heard_so_far(), "1:command(restart_instant)");
    value(data(TYPE_DATAGENERAL_1), Y) = 1.0;
    tick(Controls(), {LEFT_CTRL, 'r'});
    EXPECT_EQ(heard_so_far(), "") << "held by the level exit";
}

TEST_F(PlayInput, AStepMarksTheViewTurnAndAnUndoClearsIt)
{
    Controls right;
    right[B] = 1;
    tick(right);
    EXPECT_EQ(value(data(TYPE_DATA3D_366), B), 1.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), J), 0.0) << "delay 0: ready next tick";
    Controls undo;
    // Press and hold are both set, as in the first tick of the undo rows above.
    undo[G] = 1;
    undo[H] = 1;
    tick(undo);
    EXPECT_EQ(value(data(TYPE_DATA3D_366), B), 0.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), Q), 1.0) << "one undo step since the press";
    EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), D), 8.0) << "9, less the tick's own count";
}

TEST_F(PlayInput, ATransitionIntoALevelRebuildsIt)
{
    // Adds to the loops named in SetUp: clear and new are still recorded in the check below.
    stand_in({LOOP_SWAPEDITOR});
    FrameObject *g = data(TYPE_DATAGENERAL_1);
    value(g, T) = 1.0;
    value(g, R) = 1.0;
    value(g, S) = 1.0;
    // Any count other than 0 will do; the exit has to reset it.
    value(g, U) = 7.0;
    value(data(TYPE_DATAENDING_253), K) = 0.0;
    tick();
    EXPECT_EQ(heard_so_far(), "0:loop clear 0:loop new");
    EXPECT_EQ(value(g, R), 0.0);
    EXPECT_EQ(value(g, S), 0.0);
    EXPECT_EQ(value(g, U), 0.0);
    // The first exit cleared R, so it is raised again. With O at 1 the swap to the editor takes
    // the place of clear and new.
    value(g, R) = 1.0;
    value(data(TYPE_DATAEDITOR_194), O) = 1.0;
    tick();
    EXPECT_EQ(heard_so_far(), "1:loop swapeditor")
        << "a test level is left by its own exit, back to the editor";
}
