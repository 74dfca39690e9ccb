// The developer's keys and the play-log controls on the generated frame,
// with keys in the game's input list as the main loop leaves them (a key
// held from an earlier tick, or gone down this tick) and the stand-in
// scripts recording the globals the keys call.
#include "game/loopharness.h"
#include "fileops.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "platform_display.h"
#include "run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace sheet;

namespace
{

using Event = void (Frames::*)();
// These codes carry the bit 0x40000000, unlike the letter keys and the space bar, which the tests
// pass as plain characters such as 'l' and ' '.
constexpr int CTRL = 0x400000E0, F2 = 0x4000003B, F5 = 0x4000003E, KP_PLUS = 0x40000057;

// Kept outside the fixture because the hook is a free function without access to it; SetUp empties
// it for each test.
std::vector<FastLoop> stood_in;
// Notes a loop and answers true for it. LOOP_LOGCHECK gets false and leaves no note, so a test can
// compare the whole list without counting it.
bool stand_in(Frames *, FastLoop loop)
{
    if (loop == LOOP_LOGCHECK)
        return false;
    stood_in.push_back(loop);
    return true;
}

// Binary mode keeps "\r\n" as it is on disk, so line ends can be compared. A file that cannot be
// opened reads as an empty string.
std::string read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Tests put keys in the global keyboard list, set switches on the data objects and call chosen
// events directly, without a main loop. The keyboard, the tick length, the loop hook and the
// pending frame outlive a test, so TearDown puts them back.
class DebugKeys : public LoopFrame
{
protected:
    float saved_dt = 0;
    // In log, B at 1 means a replay is running and C at 1 that play is being logged; D counts
    // steps, value A is the session and string A names the log file.
    FrameObject *g, *g2, *g3, *log;
    INI *settings;
    void SetUp() override
    {
        LoopFrame::SetUp();
        saved_dt = GameManager::dt;
        GameManager::keyboard.clear();
        g = data(TYPE_DATAGENERAL_1);
        g2 = data(TYPE_DATAGENERAL2_153);
        g3 = data(TYPE_DATAGENERAL3_225);
        log = data(TYPE_DATALOG_230);
        settings = static_cast<INI *>(data(TYPE_INISETTINGS_122));
        for (Letter l : {A, B, C, D, E})
            value(log, l) = 0;
        value(g, C) = 0;
        value(g2, K) = 0;
        value(g3, V) = 0;
        stood_in.clear();
        loop_hook = stand_in;
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        loop_hook = nullptr;
        // Withdraws the restart that Ctrl + F2 asks for, so that it does not reach a later test.
        frame.next_frame = -1;
        GameManager::dt = saved_dt;
        GameManager::keyboard.clear();
        LoopFrame::TearDown();
    }
    // Keys held since an earlier tick, then keys going down now.
    void keys(std::initializer_list<int> held, std::initializer_list<int> down)
    {
        GameManager::keyboard.clear();
        for (int k : held)
            GameManager::keyboard.add(k);
        // The update turns the keys added so far into held ones. The keys going down must be added
        // after it, or they would no longer count as new presses. No event helper here updates the
        // list, so the same presses stay new over several calls.
        GameManager::keyboard.update();
        for (int k : down)
            GameManager::keyboard.add(k);
    }
    void run(std::initializer_list<Event> events)
    {
        for (Event e : events)
            (frame.*e)();
    }
    void replay_steps()
    {
        run({&Frames::event_func_2932, &Frames::event_func_2933,
             &Frames::event_func_2934});
    }
    // Ascending order matters: one call must carry a key press through every step it sets off, as
    // with F2, where the cover, the defaults and the restart all come from a single pass.
    void debug_keys()
    {
        run({&Frames::event_func_2728, &Frames::event_func_2729, &Frames::event_func_2730,
             &Frames::event_func_2731, &Frames::event_func_2732, &Frames::event_func_2733,
             &Frames::event_func_2735, &Frames::event_func_2736, &Frames::event_func_2737,
             &Frames::event_func_2738, &Frames::event_func_2739, &Frames::event_func_2740,
             &Frames::event_func_2741, &Frames::event_func_2742, &Frames::event_func_2743,
             &Frames::event_func_2744, &Frames::event_func_2745});
    }
    ListObject *play_log()
    {
        return static_cast<ListObject *>(data(TYPE_LOGGINGNEW_368));
    }
};

TEST_F(DebugKeys, AReplayStepsOncePerTickAndTwelveWithCtrlAndSpace)
{
    value(log, B) = 1;
    struct Row {
        std::initializer_list<int> held;
        double steps;
    };
    // A replay takes 1 step by itself, Ctrl adds 1 and space adds 10, hence 1, 2, 11 and 12.
    const Row rows[] = {{{}, 1}, {{CTRL}, 2}, {{' '}, 11}, {{CTRL, ' '}, 12}};
    for (const Row &row : rows) {
        value(log, D) = 0;
        keys(row.held, {});
        replay_steps();
        EXPECT_EQ(value(log, D), row.steps);
    }
    // A running transition holds the replay; logging alone still counts.
    make(create_transitionblob_89);
    value(log, D) = 0;
    keys({CTRL, ' '}, {});
    replay_steps();
    EXPECT_EQ(value(log, D), 0.0);
    // Ctrl and space are still held here, yet D grows by just 1: the extra steps belong to the
    // replay, which the transition is holding.
    value(log, C) = 1;
    replay_steps();
    EXPECT_EQ(value(log, D), 1.0);
}

TEST_F(DebugKeys, CtrlF5StartsAReplayBehindACoverOnlyWithTheDebugSettingOn)
{
    keys({CTRL}, {F5});
    frame.event_func_2939();
    EXPECT_TRUE(stood_in.empty()) << "debug 0";
    settings->set_value_int("settings", "debug", 1);
    frame.event_func_2939();
    EXPECT_EQ(stood_in, (std::vector<FastLoop>{LOOP_TRANSITION}));
    EXPECT_EQ(value(g, T), 12.0);
    // Covered: the replay starts.
    value(g, R) = 1;
    frame.event_func_2940();
    frame.event_func_2941();
    EXPECT_EQ(stood_in.back(), LOOP_STARTPLAYBACK);
    EXPECT_EQ(value(g, R), 0.0);
    EXPECT_EQ(value(g3, X), 0.0);
    // Keypad + during the replay goes to the next session, at most the last.
    stood_in.clear();
    value(log, B) = 1;
    // The step from 3 would give 4, but the limit is the session count less one, which is -1 for
    // an empty list.
    value(log, A) = 3;
    keys({}, {KP_PLUS});
    frame.event_func_2947();
    EXPECT_EQ(value(log, A), -1.0) << "no sessions: A - 1 of 0";
    EXPECT_EQ(stood_in, (std::vector<FastLoop>{LOOP_TRANSITION}));
    // SetUp does not reset this setting, so the test puts it back itself.
    settings->set_value_int("settings", "debug", 0);
}

TEST_F(DebugKeys, TheLogIsSavedEveryThreeHundredSecondsOfTicksAndOnCtrlL)
{
    GameManager::dt = 1.0f / 60.0f;
    value(log, C) = 1;
    set_string(log, A, "session_1");
    play_log()->add_line("a,b");
    frame.event_timers[0] = 0;
    // The folder must be absent at first, or the later save would not show that it gets made.
    ASSERT_FALSE(File::directory_exists("./Logs"));
    // The tick on which the float sum first reaches 300.
    float sum = 0;
    int due = 0;
    // Repeats the timer's own float additions, because rounding can move the due tick away from
    // the exact 300 * 60 = 18000.
    while (sum < 300.0f) {
        sum += 1.0f / 60.0f;
        due++;
    }
    for (int t = 1; t < due; t++)
        frame.event_func_2950();
    EXPECT_FALSE(File::file_exists("./Logs/session_1.txt"));
    frame.event_func_2950();
    EXPECT_EQ(read("./Logs/session_1.txt"), "a,b\r\n") << "the missing folder is made";
    // The timer keeps what went past 300 instead of starting again from zero.
    EXPECT_FLOAT_EQ(frame.event_timers[0], sum - 300.0f);

    // A replay blocks the automatic save; Ctrl + L saves with the switch.
    play_log()->add_line("c");
    value(log, B) = 1;
    // One more tick of 1/60 takes this past 300, so only the running replay can stop the save.
    frame.event_timers[0] = 299.99f;
    frame.event_func_2950();
    EXPECT_EQ(read("./Logs/session_1.txt"), "a,b\r\n");
    keys({CTRL}, {'l'});
    frame.event_func_2949();
    EXPECT_EQ(read("./Logs/session_1.txt"), "a,b\r\n") << "switch off";
    value(g2, K) = 1;
    frame.event_func_2949();
    // The first line appears once, so a save writes the whole list over the old file and does not
    // append to it.
    EXPECT_EQ(read("./Logs/session_1.txt"), "a,b\r\nc\r\n");
    // A name that leaves the folder stays inside it; no name saves nothing.
    set_string(log, A, "../x");
    frame.event_func_2949();
    EXPECT_FALSE(File::file_exists("./x.txt"));
    EXPECT_TRUE(File::file_exists("./Logs/x.txt"));
    set_string(log, A, "");
    frame.event_func_2949();
    EXPECT_FALSE(File::file_exists("./Logs/.txt"));
}

TEST_F(DebugKeys, DebugKeysNeedTheSwitchTheVersionAndDefaultsDoNot)
{
    keys({CTRL}, {'b', 'j'});
    debug_keys();
    EXPECT_EQ(ScriptFixture::record(), "timedmessage(version: 451c)");
    ScriptFixture::reset();
    // The keys are the same as in the first pass, so the added call comes from the switch alone.
    // It is recorded first because its event runs before the version's.
    value(g2, K) = 1;
    debug_keys();
    EXPECT_EQ(ScriptFixture::record(), "debugfunction();timedmessage(version: 451c)");

    // F2 and Ctrl going down in one tick count: a cover, then the restart.
    ScriptFixture::reset();
    keys({}, {F2, CTRL});
    debug_keys();
    EXPECT_EQ(value(g3, V), 2.0);
    EXPECT_EQ(ScriptFixture::record(), "restoredefaults()");
    // Naming the frame's own index as the next frame asks for the same frame to start again.
    EXPECT_EQ(frame.next_frame, frame.index);
    FrameObject *cover = data(TYPE_PAUSEMENUBACKGROUND_125);
    EXPECT_TRUE(cover->flags & VISIBLE);
    EXPECT_EQ(cover->layer->index, 2);
    EXPECT_EQ(frame_x(cover), 0);
    EXPECT_EQ(cover->blend_color.a, 255);
}

TEST_F(DebugKeys, VNeedsTheSettingAPlaceOutsidePlayAndTheWindowsFocus)
{
    settings->set_value_int("settings", "debug", 1);
    // A marker: if the line is still there at the end, the list was not emptied.
    static_cast<ListObject *>(data(TYPE_DEBUGLIST_11))->add_line("old");
    keys({}, {'v'});
    value(g, C) = 0;
    frame.event_func_2740();
    EXPECT_EQ(ScriptFixture::record(), "") << "not in play";
    // Outside play but with no window to hold the focus: a key the window
    // never had is nobody's. The focused case runs on the real game's window
    // (SampleScreenToggles).
    value(g, C) = 4;
    ASSERT_FALSE(platform_has_focus());
    frame.event_func_2740();
    EXPECT_EQ(ScriptFixture::record(), "") << "no focus";
    EXPECT_EQ(static_cast<ListObject *>(data(TYPE_DEBUGLIST_11))->get_count(), 1);
    settings->set_value_int("settings", "debug", 0);
}

TEST_F(DebugKeys, TheSwayRampsOverSixteenTicksAndTimedMessagesLiveAHundred)
{
    value(g2, K) = 1;
    FrameObject *sprite = data(TYPE_DATASPRITE_252);
    value(sprite, G) = 0;
    keys({CTRL}, {'k'});
    debug_keys();
    // The press was the first of the sixteen ticks. Letting go of the keys shows that the sway
    // runs on by itself and is not started anew.
    keys({}, {});
    for (int t = 1; t < 16; t++)
        debug_keys();
    EXPECT_EQ(value(data(TYPE_DATA3D_366), D), 0.0);
    // The first tick adds 0, the next ten add 0.1 up to 1.0, which makes 5.5, and the last five
    // add 1 each.
    EXPECT_NEAR(value(sprite, G), 10.5, 1e-9);
    EXPECT_EQ(value(sprite, V), 1.0);
    const double g_after = value(sprite, G);
    debug_keys();
    EXPECT_EQ(value(sprite, G), g_after) << "over";

    FrameObject *message = make(create_letter_49);
    set_string(message, A, "timedmessage");
    FrameObject *odd = make(create_letter_49);
    set_string(odd, A, "timedmessage");
    // Ages grow by 1 per tick and are compared with exactly 100, so this one goes from 99.5 to
    // 100.5 and is passed over.
    value(odd, O) = 0.5;
    for (int t = 1; t < 100; t++) {
        debug_keys();
        frame.clean_instances();
    }
    EXPECT_EQ(value(message, O), 99.0);
    // No clean-up follows this last pass, so the message can still be read with its destroy mark
    // on it.
    debug_keys();
    EXPECT_TRUE(message->flags & DESTROYING) << "on the tick its age becomes 100";
    EXPECT_FALSE(odd->flags & DESTROYING) << "a fraction never reaches 100";
}

} // namespace
