// The script-callable functions of the turn, level end and progress, called
// from a script as the game's rules call them: the values they latch, the
// save-slot keys they write, the loops they start, the script globals they
// call, what they create, and the store achievement of a bonus.
#include "game/sheettest.h"

#include "game/loopharness.h"

#include "fixedvalue.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "game/storestandin.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "run.h"
#include "steamimpl.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// The loops that record a win are tested on their own: here their start
// shows (running, index at the count) and their bodies do not run.
bool stand_in_for_wins(Frames *, FastLoop loop)
{
    // A hook that answers true takes the place of the loop's body, so a win in these tests leaves
    // a started loop and none of what the loop itself would do.
    return loop == LOOP_WIN || loop == LOOP_WIN_SINGLE || loop == LOOP_MARK_LEVELWIN;
}

// Public, for the rows of the tables.
class SheetProgress : public SheetTest
{
public:
    using SheetTest::frame;
    using SheetTest::make;
    using SheetTest::set_groups;
    // The lambdas in the rows get the fixture as a parameter and are not members of it, so
    // whatever they touch has to be public.
    ScriptFixture scripts;
    LogCapture log;
    // Looked up again by every SetUp, because the rows set the frame up anew and a pointer kept
    // from before would belong to the earlier one.
    INI *save = nullptr;
    // Loops whose start a row may look for, marked as not running before it.
    const std::vector<FastLoop> watched{LOOP_UPDATE,       LOOP_RESTARTNOW, LOOP_MARK_LEVELWIN,
                                        LOOP_WIN,          LOOP_WIN_SINGLE, LOOP_LUASETUP,
                                        LOOP_SETUPGLOBALMODS};

    void TearDown() override
    {
        // loop_hook is a global, so left in place it would go on replacing loops in the tests that
        // run next.
        loop_hook = nullptr;
        SheetTest::TearDown();
    }
    void SetUp() override
    {
        SheetTest::SetUp();
        // The turn, the restart and the wins have tests of their own; here
        // only their start is seen.
        loop_hook = [](Frames *f, FastLoop l) {
            return l == LOOP_UPDATE || l == LOOP_RESTARTNOW || stand_in_for_wins(f, l);
        };
        // The rows set the frame up again: the last row's picture goes.
        std::free(palette_image.pixels);
        use_test_palette();
        // victory_text_shown looks for these two colours: pixel (1, 1) on the backing and pixel
        // (0, 3) on the text.
        set_palette_pixel(1, 1, 10, 20, 30);
        set_palette_pixel(0, 3, 40, 50, 60);
        set_groups(false, true, false);
        save = last<INI>(&frame, TYPE_INISAVE_72);
        save->load_string("", false);
        // Strings and numbers under one letter are separate. The string C of this object is the
        // level, lvl, while its number C becomes 3 when the ending starts. The string B names the
        // save group, hence the keys under pack, pack_bonus and pack_end_single.
        set_string(data(TYPE_DATAGENERAL_1), B, "pack");
        set_string(data(TYPE_DATAGENERAL_1), C, "lvl");
        set_string(data(TYPE_DATAGENERAL_1), H, "en");
        // Sets every number from A to Z of these objects to 0, so that a row has to state only
        // what differs. The inner loop relies on the letters having consecutive values.
        for (int type : {TYPE_DATAGENERAL_1, TYPE_DATAGENERAL2_153, TYPE_DATAGENERAL3_225,
                         TYPE_DATAGENERAL4_259, TYPE_DATAGENERAL5_348, TYPE_DATAENDING_253,
                         TYPE_DATAEDITOR_194, TYPE_DATA3D_366, TYPE_DATALOG_230})
            for (int l = A; l <= Z; l++)
                set_value(data(type), Letter(l), 0.0);
        // Has to come after the loop, which would wipe it. With 24 pixels to a cell the centre
        // lies 12 from the edge, as the rows for the debug marker expect.
        set_value(data(TYPE_DATAGENERAL_1), J, 24.0);
        // A single run ends with running set and index 1, so an index of 5 cannot be mistaken for
        // one.
        for (FastLoop l : watched)
            frame.fast_loops[l] = LoopState{false, 5};
        ScriptFixture::reset();
    }
    // Gives the newest object of the type. Rows that create something rely on this to reach the
    // new object and not one the frame already had.
    FrameObject *data(int type) { return last(&frame, type); }
    double v(int type, Letter l) { return value(data(type), l); }
    // A key that is not there gives -1, so a row that expects -1 says that nothing was written.
    int key(const std::string &group, const std::string &k)
    {
        return save->get_value_int(group, k, -1);
    }
    // Started once since SetUp: a run of count 1 leaves it running at index 1.
    bool started(FastLoop l) { return started_once(frame, l); }
    // The rows compare this as a vector, so the order counts. The row that expects two loops lists
    // them in the order of watched.
    std::vector<FastLoop> started_loops() { return started_once_among(frame, watched); }
    size_t count(int type) { return frame.instances[type].size(); }
};

// One script call and all that is expected of it. given prepares the frame before call is run.
// returns is the number of results, a colon, then type and value, as in "0:" or "1:boolean true".
// calls holds the script globals called, with semicolons between them; loops the watched loops
// started once. then checks the rest.
struct Row {
    const char *what;
    std::function<void(SheetProgress &)> given;
    const char *call;
    const char *returns;
    const char *calls;
    std::vector<FastLoop> loops;
    std::function<void(SheetProgress &)> then;
};

// Fills given or then where a row needs neither. An empty std::function throws when it is called,
// and run_rows calls then without asking.
void nothing(SheetProgress &) {}

void run_rows(SheetProgress &t, const std::vector<Row> &rows)
{
    // Results, calls and loops are compared before then runs, so that a row's own checks cannot
    // disturb them.
    run_script_rows(t, rows, [](SheetProgress &t, const Row &row, const std::string &got) {
        EXPECT_EQ(got, row.returns);
        EXPECT_EQ(ScriptFixture::record(), row.calls);
        EXPECT_EQ(t.started_loops(), row.loops);
        row.then(t);
    });
}

TEST_F(SheetProgress, TurnRestartAndEnd)
{
    const int pause = TYPE_PAUSEMENUBACKGROUND_125;
    run_rows(*this, {
        {"a turn copies the delay and runs the turn once",
         [](SheetProgress &t) { set_value(t.data(TYPE_DATAGENERAL3_225), G, 7.0); },
         "KS_update()", "0:", "", {LOOP_UPDATE},
         [](SheetProgress &t) {
             // The 7 set beforehand has been copied here and A has been raised to 1. The turn
             // itself does not run, since the hook of SetUp stands in for LOOP_UPDATE.
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, D), 7.0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, A), 1.0);
         }},
        {"no turn off the play screen",
         [](SheetProgress &t) {
             // The delay is the same as in the row before, so the group is the only difference.
             // Both numbers staying at 0 shows that the call leaves before it copies anything.
             set_value(t.data(TYPE_DATAGENERAL3_225), G, 7.0);
             t.set_groups(false, false, true);
         },
         "KS_update()", "0:", "", {},
         [](SheetProgress &t) {
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, D), 0.0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, A), 0.0);
         }},
        {"a restart asks first when restartask is 0", nothing, "KS_restart(false)", "0:",
         "submenu(restartconfirm)", {},
         [pause](SheetProgress &t) {
             // Asking puts the pause menu's background at the origin of the frame and makes it
             // visible. The restart loop must not start in this row; it starts only in the rows
             // where no question is asked.
             FrameObject *back = t.data(pause);
             EXPECT_TRUE(back->flags & VISIBLE);
             EXPECT_EQ(frame_x(back), 0);
             EXPECT_EQ(frame_y(back), 0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, O), 2.0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL2_153, G), 2.0);
         }},
        {"a restart without asking when restartask is 1",
         [](SheetProgress &t) { set_value(t.data(TYPE_DATAGENERAL4_259), E, 1.0); },
         "KS_restart(nil)", "0:", "", {LOOP_RESTARTNOW},
         [](SheetProgress &t) { EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, O), 0.0); }},
        {"a restart at once", nothing, "KS_restart(true)", "0:", "", {LOOP_RESTARTNOW},
         nothing},
        {"2 reads as neither", nothing, "KS_restart(2)", "0:", "", {}, nothing},
        {"the ending starts once",
         [](SheetProgress &t) { set_value(t.data(TYPE_DATAGENERAL_1), T, 4.0); },
         "KS_end(5, 7.5)", "0:", "", {},
         [](SheetProgress &t) {
             // The start of the ending clears the 4 left in T, stores both arguments, the second
             // with its fraction, and writes the end key. It also sets A of the ending object to
             // 1, which the next row uses to show that a second call is refused.
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, C), 3.0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, T), 0.0);
             EXPECT_EQ(t.v(TYPE_DATAENDING_253, D), 5.0);
             EXPECT_EQ(t.v(TYPE_DATAENDING_253, C), 7.5);
             EXPECT_EQ(t.v(TYPE_DATAENDING_253, A), 1.0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL4_259, C), 1.0);
             EXPECT_EQ(t.key("pack", "end"), 1);
         }},
        {"a second ending changes nothing",
         [](SheetProgress &t) { set_value(t.data(TYPE_DATAENDING_253), A, 1.0); },
         "KS_end(5, 7)", "0:", "", {},
         [](SheetProgress &t) {
             // The state code stays 0 as well, so this guard comes before the first write. A wrong
             // argument is different: it is found only after the code is set, as
             // ArgumentsOfTheWrongKindStopTheFunction shows.
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, C), 0.0);
             EXPECT_EQ(t.v(TYPE_DATAENDING_253, D), 0.0);
             EXPECT_EQ(t.key("pack", "end"), -1);
         }},
    });
}

TEST_F(SheetProgress, SingleLevelsEndAndAreDone)
{
    // The mode of play, as the rows use it: 0 is plain play, 1 the editor's test, 2 the upload
    // check and 3 a single level from the menus. The inner lambda copies k because it runs after
    // kind has returned.
    auto kind = [](double k) {
        return [k](SheetProgress &t) { set_value(t.data(TYPE_DATAEDITOR_194), O, k); };
    };
    run_rows(*this, {
        {"end of a single level from the menus", kind(3), "KS_end_single()", "0:", "",
         {LOOP_MARK_LEVELWIN},
         [](SheetProgress &t) {
             // From the menus only the single-level group is written: the level's own key, and a
             // total that goes from nothing to 1. The pack's end key stays unset.
             EXPECT_EQ(t.v(TYPE_DATAGENERAL4_259, Z), 1.0);
             EXPECT_EQ(t.v(TYPE_DATA3D_366, M), 1.0);
             EXPECT_EQ(t.key("pack", "end"), -1);
             EXPECT_EQ(t.key("pack_end_single", "lvl"), 1);
             EXPECT_EQ(t.key("pack_end_single", "total"), 1);
         }},
        {"end in plain play, the level counted before",
         [](SheetProgress &t) {
             // The level is marked already, so the total has to stay at 4. Otherwise ending the
             // same level again and again would raise it each time.
             t.save->set_value_int("pack_end_single", "lvl", 1);
             t.save->set_value_int("pack_end_single", "total", 4);
         },
         "KS_end_single()", "0:", "", {},
         [](SheetProgress &t) {
             EXPECT_EQ(t.key("pack", "end"), 1);
             EXPECT_EQ(t.key("pack_end_single", "total"), 4);
         }},
        {"end in the upload check turns it into the editor test", kind(2), "KS_end_single()",
         "0:", "", {},
         [](SheetProgress &t) {
             // The mode goes from 2 to 1, and the level is not counted.
             EXPECT_EQ(t.v(TYPE_DATAEDITOR_194, O), 1.0);
             EXPECT_EQ(t.key("pack_end_single", "lvl"), -1);
         }},
        {"done in plain play", nothing, "KS_done_single()", "0:", "", {LOOP_MARK_LEVELWIN},
         [](SheetProgress &t) {
             // Plain play writes both records: the done key of the pack and the count of single
             // levels.
             EXPECT_EQ(t.v(TYPE_DATAGENERAL4_259, Z), 1.0);
             EXPECT_EQ(t.v(TYPE_DATA3D_366, N), 1.0);
             EXPECT_EQ(t.key("pack", "done"), 1);
             EXPECT_EQ(t.key("pack_done_single", "lvl"), 1);
             EXPECT_EQ(t.key("pack_done_single", "total"), 1);
         }},
        {"done in the editor test marks nothing", kind(1), "KS_done_single()", "0:", "", {},
         [](SheetProgress &t) {
             // Z goes up even in the editor's test, so it cannot be read as a sign that something
             // was saved. The save keys and N stay as they were.
             EXPECT_EQ(t.v(TYPE_DATAGENERAL4_259, Z), 1.0);
             EXPECT_EQ(t.v(TYPE_DATA3D_366, N), 0.0);
             EXPECT_EQ(t.key("pack", "done"), -1);
             EXPECT_EQ(t.key("pack_done_single", "total"), -1);
         }},
        {"the game done once",
         [](SheetProgress &t) { set_value(t.data(TYPE_DATAGENERAL2_153), B, 3.0); },
         "KS_allisdone()", "0:", "", {},
         [](SheetProgress &t) {
             // The 3 set beforehand has to be cleared to 0, while the flags around it go up to 1.
             EXPECT_EQ(t.v(TYPE_DATAENDING_253, I), 1.0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL2_153, X), 1.0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, S), 1.0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL2_153, B), 0.0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL4_259, C), 1.0);
             EXPECT_EQ(t.key("pack", "done"), 1);
         }},
        {"the game done guard",
         [](SheetProgress &t) { set_value(t.data(TYPE_DATAENDING_253), H, 1.0); },
         "KS_allisdone()", "0:", "", {},
         [](SheetProgress &t) {
             // With H of the ending object at 1 the call must stop before it touches the save or
             // the flags.
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, S), 0.0);
             EXPECT_EQ(t.key("pack", "done"), -1);
         }},
        {"the intro", nothing, "KS_intro()", "0:", "", {},
         [](SheetProgress &t) {
             // The intro only raises numbers: the row expects no script global called and no
             // watched loop started.
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, S), 1.0);
             EXPECT_EQ(t.v(TYPE_DATAENDING_253, E), 1.0);
             EXPECT_EQ(t.v(TYPE_DATAENDING_253, F), 1.0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL4_259, C), 1.0);
         }},
    });
}

// Both numbers carry a fraction and the save holds whole ones: 12.7 is written as time 12 and
// 345.9 as time_frames 345.
void plain_win(SheetProgress &t)
{
    set_value(t.data(TYPE_DATAGENERAL3_225), D, 12.7);
    set_value(t.data(TYPE_DATAGENERAL4_259), N, 345.9);
}

void victory_text_shown(SheetProgress &t)
{
    // A failed ASSERT leaves this helper only, before the missing object would be used; the row
    // that called it goes on with its own checks.
    ASSERT_EQ(t.count(TYPE_VICTORYTEXT_231), 1u);
    ASSERT_EQ(t.count(TYPE_VICTORYTEXTBACK_232), 1u);
    FrameObject *text = t.data(TYPE_VICTORYTEXT_231);
    FrameObject *back = t.data(TYPE_VICTORYTEXTBACK_232);
    EXPECT_EQ(frame_x(text), 427);
    EXPECT_EQ(frame_y(text), 240);
    EXPECT_EQ(frame_x(back), 427);
    // The backing lies 4 pixels lower than the text, 244 against 240, at the same x.
    EXPECT_EQ(frame_y(back), 244);
    EXPECT_EQ(text->layer, &t.frame.layers[1]);
    EXPECT_COLOUR(back, 10, 20, 30, 255);
    EXPECT_COLOUR(text, 40, 50, 60, 255);
    EXPECT_TRUE(shown(text));
}

TEST_F(SheetProgress, Wins)
{
    auto kind = [](double k) {
        return [k](SheetProgress &t) {
            plain_win(t);
            set_value(t.data(TYPE_DATAEDITOR_194), O, k);
        };
    };
    run_rows(*this, {
        {"a plain win", plain_win, "KS_win()", "0:", "do_mod_hook(level_win);dolog(win,event)",
         {LOOP_WIN},
         [](SheetProgress &t) {
             EXPECT_EQ(t.key("pack", "time"), 12);
             EXPECT_EQ(t.key("pack", "time_frames"), 345);
             // This number is the latch. The next row sets it beforehand to show that a further
             // win neither starts the loop nor makes another text.
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, U), 1.0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, S), 1.0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, T), 1.0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL5_348, W), 1.0);
             victory_text_shown(t);
         }},
        {"a win while the win is latched",
         [](SheetProgress &t) {
             plain_win(t);
             set_value(t.data(TYPE_DATAGENERAL_1), U, 1.0);
         },
         "KS_win()", "0:", "do_mod_hook(level_win);dolog(win,event)", {},
         [](SheetProgress &t) {
             // A latched win still runs the mod hook, logs itself and writes the time; it is the
             // loop and the text that are held back.
             EXPECT_EQ(t.key("pack", "time"), 12);
             EXPECT_EQ(t.count(TYPE_VICTORYTEXT_231), 0u);
         }},
        {"a win in the ending is not logged",
         [](SheetProgress &t) { set_value(t.data(TYPE_DATAGENERAL_1), C, 3.0); }, "KS_win()",
         "0:", "do_mod_hook(level_win)", {},
         [](SheetProgress &t) { EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, U), 0.0); }},
        {"the editor's test win", kind(1), "KS_win()", "0:",
         "do_mod_hook(level_win);dolog(win,event)", {},
         [](SheetProgress &t) {
             // The editor's test latches the win and shows the text, but none of the win loops may
             // start, since those record it.
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, U), 1.0);
             victory_text_shown(t);
         }},
        {"the upload check's win", kind(2), "KS_win()", "0:",
         "do_mod_hook(level_win);dolog(win,event)", {},
         [](SheetProgress &t) {
             // The upload check latches 90 where the other wins latch 1, makes no victory text and
             // starts no loop.
             EXPECT_EQ(t.v(TYPE_DATAGENERAL_1, U), 90.0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL3_225, T), 1.0);
             EXPECT_EQ(t.count(TYPE_VICTORYTEXT_231), 0u);
         }},
        {"a single level's win", kind(3), "KS_win()", "0:",
         "do_mod_hook(level_win);dolog(win,event)", {LOOP_MARK_LEVELWIN, LOOP_WIN_SINGLE},
         [](SheetProgress &t) {
             // A single level starts LOOP_WIN_SINGLE where plain play starts LOOP_WIN, and marks
             // the level as well.
             EXPECT_EQ(t.v(TYPE_DATA3D_366, L), 1.0);
             EXPECT_EQ(t.v(TYPE_DATAGENERAL3_225, T), 1.0);
             victory_text_shown(t);
         }},
        {"a custom ending",
         [](SheetProgress &t) { set_string(t.data(TYPE_DATAEDITOR2_241), A, "<win>"); },
         "KS_win()", "0:", "do_mod_hook(level_win);dolog(win,event);customending_win()",
         {LOOP_WIN},
         [](SheetProgress &t) { EXPECT_EQ(t.v(TYPE_DATAENDING_253, K), 1.0); }},
        {"the big victory text in another language",
         [](SheetProgress &t) { set_string(t.data(TYPE_DATAGENERAL_1), H, "fr"); },
         "KS_win()", "0:",
         "do_mod_hook(level_win);dolog(win,event);displaybigtext(ingame_victory,{0,3,1,3},"
         "true)",
         {LOOP_WIN},
         [](SheetProgress &t) {
             // With fr in place of en the text object is still made, but it and its backing are
             // hidden, and the script function displaybigtext is called. Code that looks for the
             // object must therefore not take its existence to mean that it is seen.
             ASSERT_EQ(t.count(TYPE_VICTORYTEXT_231), 1u);
             EXPECT_FALSE(shown(t.data(TYPE_VICTORYTEXT_231)));
             EXPECT_FALSE(shown(t.data(TYPE_VICTORYTEXTBACK_232)));
         }},
        {"a bonus win counts the bonus once",
         [](SheetProgress &t) {
             // Y at 1 is a bonus taken but not yet saved. The win writes the level's bonus key,
             // raises the total from 2 to 3 and puts the 3 on the counter made below.
             set_value(t.data(TYPE_DATAGENERAL4_259), Y, 1.0);
             t.save->set_value_int("pack_bonus", "total", 2);
             t.make(create_hudbonuscount_277, 0, 0);
         },
         "KS_win()", "0:", "do_mod_hook(level_win);dolog(win,event)", {LOOP_WIN},
         [](SheetProgress &t) {
             EXPECT_EQ(t.key("pack_bonus", "lvl"), 1);
             EXPECT_EQ(t.key("pack_bonus", "total"), 3);
             EXPECT_EQ(t.v(TYPE_HUDBONUSCOUNT_277, A), 3.0);
         }},
        {"a bonus taken before is not counted again",
         [](SheetProgress &t) {
             // The same bonus in hand, but the level's key is already 1, so the total must stay at
             // 2.
             set_value(t.data(TYPE_DATAGENERAL4_259), Y, 1.0);
             t.save->set_value_int("pack_bonus", "lvl", 1);
             t.save->set_value_int("pack_bonus", "total", 2);
         },
         "KS_win()", "0:", "do_mod_hook(level_win);dolog(win,event)", {LOOP_WIN},
         [](SheetProgress &t) { EXPECT_EQ(t.key("pack_bonus", "total"), 2); }},
        {"a win off the play screen does nothing",
         [](SheetProgress &t) { t.set_groups(false, false, true); }, "KS_win()", "0:", "", {},
         [](SheetProgress &t) { EXPECT_EQ(t.key("pack", "time"), -1); }},
    });
}

TEST_F(SheetProgress, AWinSavesThePlayLogWhileLogging)
{
    // Writing this file puts a Logs folder into the scratch directory before the win has to write
    // there.
    scripts.scratch.write("Logs/keep", "");
    set_value(data(TYPE_DATALOG_230), C, 1.0);
    set_string(data(TYPE_DATALOG_230), A, "run1");
    // This log is the list object of the frame. It hides the fixture's LogCapture of the same name
    // for the rest of the test.
    ListObject *log = last<ListObject>(&frame, TYPE_LOGGINGNEW_368);
    log->clear();
    log->add_line("a,b");
    scripts.describe("KS_win()");
    // The name comes from the string A with .txt added, and each line ends in a carriage return
    // and a line feed, the last one included.
    EXPECT_EQ(read_whole_file(scripts.scratch.file("Logs/run1.txt")), "a,b\r\n");
    // Not during a replay.
    set_value(data(TYPE_DATALOG_230), B, 1.0);
    // A new name, since run1.txt is still there from the first win and would hide the answer.
    set_string(data(TYPE_DATALOG_230), A, "run2");
    scripts.describe("KS_win()");
    EXPECT_FALSE(File::file_exists(scripts.scratch.file("Logs/run2.txt")));
}

TEST_F(SheetProgress, BonusesQueriesAndDebugMarkers)
{
    run_rows(*this, {
        {"a bonus shows the count the win will record",
         [](SheetProgress &t) {
             // Two counters are made because the bonus has to update all of them. The saved 4 and
             // the bonus in hand give the 5 they show.
             t.save->set_value_int("pack_bonus", "total", 4);
             t.make(create_hudbonuscount_277, 0, 0);
             t.make(create_hudbonuscount_277, 0, 0);
         },
         "KS_bonus(1)", "0:", "", {},
         [](SheetProgress &t) {
             EXPECT_EQ(t.v(TYPE_DATAGENERAL4_259, Y), 1.0);
             EXPECT_EQ(t.v(TYPE_DATA3D_366, O), 1.0);
             each(&t.frame, TYPE_HUDBONUSCOUNT_277,
                  [](FrameObject *o) { EXPECT_EQ(value(o, A), 5.0); });
         }},
        {"a bonus given up",
         [](SheetProgress &t) {
             // Starts with the bonus in hand, so that giving it up has something to undo: the
             // counter goes back to the saved 4.
             t.save->set_value_int("pack_bonus", "total", 4);
             set_value(t.data(TYPE_DATAGENERAL4_259), Y, 1.0);
             t.make(create_hudbonuscount_277, 0, 0);
         },
         "KS_bonus(0)", "0:", "", {},
         [](SheetProgress &t) {
             EXPECT_EQ(t.v(TYPE_DATAGENERAL4_259, Y), 0.0);
             EXPECT_EQ(t.v(TYPE_HUDBONUSCOUNT_277, A), 4.0);
         }},
        {"unfinished in mode 0",
         [](SheetProgress &t) { set_value(t.data(TYPE_DATAGENERAL3_225), H, 2.7); },
         "KS_unfinished()", "1:boolean true", "", {}, nothing},
        {"finished in mode 0",
         [](SheetProgress &t) { set_value(t.data(TYPE_DATAGENERAL3_225), H, 0.5); },
         "KS_unfinished()", "1:boolean false", "", {}, nothing},
        {"mode 1",
         [](SheetProgress &t) {
             // K picks the mode and H is the number judged. In mode 0 above, 2.7 is unfinished and
             // 0.5 is finished; in mode 1 a 1 is finished. In mode 2, below, the function returns
             // no value at all, which the "0:" tells from a returned false.
             set_value(t.data(TYPE_DATAGENERAL2_153), K, 1.0);
             set_value(t.data(TYPE_DATAGENERAL3_225), H, 1.0);
         },
         "KS_unfinished()", "1:boolean false", "", {}, nothing},
        {"another mode answers nothing",
         [](SheetProgress &t) { set_value(t.data(TYPE_DATAGENERAL2_153), K, 2.0); },
         "KS_unfinished()", "0:", "", {}, nothing},
        {"debug mode", nothing, "KS_debugmode(2.5)", "0:", "", {},
         [](SheetProgress &t) { EXPECT_EQ(t.v(TYPE_DATAGENERAL3_225, W), 2.5); }},
        {"a debug marker at the centre of the top-left cell, facing up",
         [](SheetProgress &t) {
             // With the corner moved, its position has to show in the result: 100 + 12 = 112 and
             // 50 + 12 = 62, where 12 is half a cell.
             FrameObject *corner = t.data(TYPE_GAMETOPLEFT_239);
             corner->set_x(100);
             corner->set_y(50);
         },
         "KS_debug(0, 0, 8)", "0:", "", {},
         [](SheetProgress &t) {
             // One more than the frame's own.
             ASSERT_EQ(t.count(TYPE_DEBUGSYMBOL_157), 2u);
             FrameObject *marker = t.data(TYPE_DEBUGSYMBOL_157);
             EXPECT_EQ(frame_x(marker), 112);
             EXPECT_EQ(frame_y(marker), 62);
             EXPECT_EQ(marker->get_direction(), 8);
             EXPECT_EQ(marker->layer, &t.frame.layers[2]);
         }},
        {"a debug marker of a fractional cell",
         [](SheetProgress &t) {
             FrameObject *corner = t.data(TYPE_GAMETOPLEFT_239);
             corner->set_x(100);
             corner->set_y(50);
         },
         "KS_debug(1.5, 2, 3.9)", "0:", "", {},
         [](SheetProgress &t) {
             FrameObject *marker = t.data(TYPE_DEBUGSYMBOL_157);
             // Half a cell, the cell and the corner: 12 + 1.5 * 24 + 100 = 148 across and 12 + 2 *
             // 24 + 50 = 110 down. The cell keeps its fraction, while the direction loses it and
             // 3.9 becomes 3.
             EXPECT_EQ(frame_x(marker), 12 + 36 + 100);
             EXPECT_EQ(frame_y(marker), 12 + 48 + 50);
             EXPECT_EQ(marker->get_direction(), 3);
         }},
    });
}

TEST_F(SheetProgress, TheDebugMarkerTurnsByTheSharedSeed)
{
    // The seed is a global that other code draws from as well, so it is put back at the end. A
    // failed EXPECT does not leave the test, so the line that restores it is still reached.
    const uint32_t saved = cross_seed;
    cross_seed = 1;
    // 1 * 214013 + 2531011 = 2745024; bits 16 to 30 give 41; 41 * 360 >> 15 = 0.
    // The second step: 2745024 * 214013 + 2531011 mod 2^32 = 3357800067, bits
    // 16 to 30 18467, 18467 * 360 >> 15 = 202.
    scripts.describe("KS_debug(0, 0, 0)");
    // One marker has to take exactly one step of the generator; a second draw would already show
    // here.
    EXPECT_EQ(cross_seed, 2745024u);
    EXPECT_EQ(static_cast<Active *>(data(TYPE_DEBUGSYMBOL_157))->angle, 0.0f);
    scripts.describe("KS_debug(0, 0, 0)");
    // data() now finds the second marker, whose angle comes from the second step.
    EXPECT_EQ(static_cast<Active *>(data(TYPE_DEBUGSYMBOL_157))->angle, 202.0f);
    cross_seed = saved;
}

TEST_F(SheetProgress, InitAgainHandsTheEditorObjectsToTheMenuSetUp)
{
    scripts.describe("KS_initagain()");
    const std::string calls = ScriptFixture::record();
    ASSERT_EQ(calls.compare(0, 10, "setupmenu("), 0) << calls;
    // The first closing bracket ends the arguments of setupmenu. Going back 5 characters from it
    // and taking 6 gives the last argument with its comma and bracket.
    EXPECT_EQ(calls.substr(calls.find(')') - 5, 6), ",true)");
    // ++n counts up before each use, so the six objects are compared with arguments 1 to 6, in
    // this order. Each is expected as its fixed value in a double.
    int n = 0;
    for (int type : {TYPE_DATAEDITOR_194, TYPE_DATAEDITOR2_241, TYPE_DATAEDITOR3_323,
                     TYPE_DATAEDITOR4_352, TYPE_EDITORLEVELPLACER_84, TYPE_EDITORTILEPLACER_195})
        EXPECT_EQ(ScriptFixture::raw_arg(1, ++n), double(FixedValue(data(type))));
    // Then the script set-up, which hands the scripts the level's objects.
    EXPECT_NE(calls.find(";init("), std::string::npos) << calls;
    // The hook of SetUp answers false for these two loops, so unlike the turn and the wins they
    // are not stood in for.
    EXPECT_TRUE(started(LOOP_LUASETUP));
    EXPECT_TRUE(started(LOOP_SETUPGLOBALMODS));
}

TEST_F(SheetProgress, ArgumentsOfTheWrongKindStopTheFunction)
{
    // KS_end sets the state code before it reads its arguments.
    expect_dialog("KS_end");
    expect_dialog("KS_bonus");
    expect_dialog("KS_debug");
    scripts.describe("KS_end('five', 7)");
    // The dialogs add up over the test, hence 1, 2 and 3 after the three calls. The log is cleared
    // between them, so that a message found belongs to the call just made.
    EXPECT_EQ(scripts.dialog_count(), 1);
    EXPECT_TRUE(log.contains("number expected")) << log.text();
    // The call stops halfway: the state code is already 3, but the ending is not marked as started
    // and nothing is saved.
    EXPECT_EQ(v(TYPE_DATAGENERAL_1, C), 3.0);
    EXPECT_EQ(v(TYPE_DATAENDING_253, A), 0.0);
    EXPECT_EQ(key("pack", "end"), -1);
    log.clear();
    scripts.describe("KS_bonus({})");
    EXPECT_EQ(scripts.dialog_count(), 2);
    EXPECT_TRUE(log.contains("KS_bonus")) << log.text();
    EXPECT_EQ(v(TYPE_DATAGENERAL4_259, Y), 0.0);
    log.clear();
    // The first argument is a proper number, so it is the second that is refused.
    scripts.describe("KS_debug(1, 'row')");
    EXPECT_EQ(scripts.dialog_count(), 3);
    EXPECT_TRUE(log.contains("number expected")) << log.text();
}

// The store backend over the stand-in library that CTest puts on the search
// path; the backend that does nothing is chosen again afterwards.
class SheetStore : public SheetProgress
{
protected:
    StoreStandIn store;
    FakeStore *fake = nullptr;
    void SetUp() override
    {
        SheetProgress::SetUp();
        // The store starts after the base set-up, and fake is read only once it has started.
        // TearDown goes the other way round and stops the store before the frame is taken down.
        store.start();
        fake = store.fake;
    }
    void TearDown() override
    {
        store.stop();
        SheetProgress::TearDown();
    }
};

TEST_F(SheetStore, ABonusInTheMainWorldUnlocksTheBonusAchievement)
{
    // It takes both the world tuvo and the flavour release to unlock. The argument makes no
    // difference: 0 gives the bonus up and 7 is neither 0 nor 1, yet both unlock.
    struct Case {
        const char *world, *flavour, *call;
        bool unlocked;
    } cases[] = {
        {"tuvo", "release", "KS_bonus(1)", true}, {"tuvo", "release", "KS_bonus(0)", true},
        {"tuvo", "release", "KS_bonus(7)", true}, {"tuvo", "m", "KS_bonus(1)", false},
        {"pack", "release", "KS_bonus(1)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.world) + " " + c.flavour + " " + c.call);
        // The cases share one fake store, so an achievement unlocked by one of them would still be
        // there for the next.
        fake->achievements.clear();
        set_string(data(TYPE_DATAGENERAL_1), B, c.world);
        set_string(data(TYPE_DATAGENERAL_1), F, c.flavour);
        scripts.describe(c.call);
        // count is asked first because operator[] would insert a missing name. Being there is not
        // enough: the stored value must be true as well.
        EXPECT_EQ(fake->achievements.count("TUVO_BONUS") == 1 && fake->achievements["TUVO_BONUS"],
                  c.unlocked);
    }
    // Off the play screen nothing is unlocked.
    fake->achievements.clear();
    // The last case left the flavour at release, so with tuvo set again both conditions hold and
    // the group alone keeps the achievement locked.
    set_string(data(TYPE_DATAGENERAL_1), B, "tuvo");
    set_groups(false, false, true);
    scripts.describe("KS_bonus(1)");
    EXPECT_EQ(fake->achievements.count("TUVO_BONUS"), 0u);
}

} // namespace
