// Screen transitions and the title screen on the generated frame: the blobs
// age and turn, the covered signal lasts one tick, a held cover keeps them
// still; the intro is skipped by confirm (a click only with focus), the end
// of the intro sends a returning player to the menu "main" and a new one
// into the game, and the continue box starts one transition per choice.
// Loops of other parts are stood in for and recorded.
#include "base/recordedsounds.h"
#include "game/loopharness.h"
#include "objects/ini.h"
#include "run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

std::vector<FastLoop> starts;
// Installed as loop_hook by SetUp. Every loop handed to it is appended to starts, repeats
// included, so starts_of can tell one start from two.
bool stand_in(Frames *, FastLoop loop)
{
    starts.push_back(loop);
    return true;
}
int starts_of(FastLoop loop)
{
    int n = 0;
    for (FastLoop l : starts)
        n += l == loop;
    return n;
}

// Fixture that calls the event functions directly instead of running whole frames. Tests set the
// numbered values on the shared data objects, advance with blob_tick or title_tick, then read the
// values, the recorded loops and the log.
class Transitions : public LoopFrame
{
protected:
    const std::string &folder = ScriptFixture::save_folder();
    // Looked up again by each SetUp, because a test may tear the frame down and set it up several
    // times.
    FrameObject *general, *general3, *editor, *editor2;
    // A member, so it lives as long as the test object: calling TearDown and SetUp by hand does
    // not start a new log.
    LogCapture log;

    void SetUp() override
    {
        LoopFrame::SetUp();
        // Each save file goes from the disk and from INI's cache; removing the file alone could
        // let a value written by an earlier test come back from the cache.
        for (const char *name : {"tu.vo", "0tu.vo", "1tu.vo", "2tu.vo"}) {
            std::remove((folder + "/" + name).c_str());
            INI::reset_cache(folder + "\\" + name);
        }
        general = data(TYPE_DATAGENERAL_1);
        general3 = data(TYPE_DATAGENERAL3_225);
        editor = data(TYPE_DATAEDITOR_194);
        editor2 = data(TYPE_DATAEDITOR2_241);
        // starts is shared by all tests here. Clearing it after the base SetUp also keeps loops
        // started while the frame is built out of the counts.
        starts.clear();
        loop_hook = stand_in;
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        // The hook and the mouse state are global and would otherwise carry over into the next
        // test.
        loop_hook = nullptr;
        GameManager::mouse.clear();
        LoopFrame::TearDown();
    }
    // Makes a blob in state A = 1, still covering. B and C are the two values whose signs flip at
    // the turn. Any type other than the small blob's gives a big one.
    FrameObject *blob(int type, double b, double c)
    {
        FrameObject *o = make(type == TYPE_TRANSITIONBLOB_89 ? create_transitionblob_89
                                                              : create_transitionbigblob_229,
                              100, 100);
        value(o, A) = 1;
        value(o, B) = b;
        value(o, C) = c;
        return o;
    }
    // The transition block of one tick, then the clean-up of destroyed
    // objects as the frame does it.
    void blob_tick()
    {
        frame.update_count++;
        frame.event_func_2600();
        frame.event_func_2601();
        frame.event_func_2602();
        frame.event_func_2603();
        frame.event_func_2604();
        frame.event_func_2605();
        frame.event_func_2606();
        frame.event_func_2607();
        frame.event_func_2608();
        frame.event_func_2609();
        frame.event_func_2610();
        frame.event_func_2611();
        frame.event_func_2612();
        frame.event_func_2613();
        frame.event_func_2614();
        frame.event_func_2615();
        frame.event_func_2616();
        frame.event_func_2617();
        // Destroyed objects stay in frame.instances until this runs, so the size checks in the
        // tests depend on it.
        frame.clean_instances();
    }
    INI *save() { return static_cast<INI *>(data(TYPE_INISAVE_72)); }
    // The title events of one tick in sheet order, the title group on.
    void title_tick()
    {
        // The title events run without clean_instances at the end, so an object destroyed during
        // the tick can still be inspected through its instance list.
        frame.update_count++;
        frame.group_title = 1;
        frame.event_func_1936();
        frame.event_func_1937();
        frame.event_func_1938();
        frame.event_func_1939();
        frame.event_func_1940();
        frame.event_func_1941();
        frame.event_func_1943();
        // 1942, the click on the intro, is left out of this sequence; the focus test calls it by
        // itself.
        frame.event_func_1944();
        frame.event_func_1945();
        frame.event_func_1946();
        frame.event_func_1947();
        frame.event_func_1948();
        frame.event_func_1949();
        frame.event_func_1950();
        frame.event_func_1951();
        frame.event_func_1952();
        frame.event_func_1953();
        frame.event_func_1954();
        frame.event_func_1955();
        frame.event_func_1956();
        frame.event_func_1957();
        frame.event_func_1958();
    }
};

// Runs one whole transition at each speed. General3's S goes from 1 (covering) to 2 (uncovering)
// to 0 (over), while general's R is 1 for the covered tick. The turn comes at tick 42, or 22 when
// fast, and the big blob is gone 50 or 25 ticks later: at tick 92 or 47.
TEST_F(Transitions, TheCoveredSignalLastsTheOneTickOfTheTurn)
{
    for (double fast : {0.0, 1.0}) {
        SCOPED_TRACE(fast == 0.0 ? "normal" : "fast");
        value(general, X) = fast;
        value(general3, S) = 1;
        FrameObject *small = blob(TYPE_TRANSITIONBLOB_89, 3, -4);
        FrameObject *big = blob(TYPE_TRANSITIONBIGBLOB_229, 5, 6);
        std::vector<int> covered, uncovering;
        int destroyed_at = -1;
        // 120 ticks leave room for the slower run's 92. If the big blob never goes, destroyed_at
        // stays -1 and the check below fails.
        for (int t = 1; t <= 120 && destroyed_at < 0; t++) {
            blob_tick();
            // Every tick with the signal is collected, so a signal lasting two ticks would show up
            // as a second entry.
            if (value(general, R) == 1.0)
                covered.push_back(t);
            if (value(general3, S) == 2.0 && uncovering.empty())
                uncovering.push_back(t);
            if (frame.instances[TYPE_TRANSITIONBIGBLOB_229].size() == 0)
                destroyed_at = t;
            // The blobs are checked at the turn itself, since they are destroyed later in the
            // loop. Signs flip (3 to -3, -4 to 4), A moves to 2 and the age G restarts at 0.
            if (t == (fast == 0.0 ? 42 : 22)) {
                EXPECT_EQ(value(small, B), -3.0);
                EXPECT_EQ(value(small, C), 4.0);
                EXPECT_EQ(value(big, B), -5.0);
                EXPECT_EQ(value(small, A), 2.0);
                EXPECT_EQ(value(small, G), 0.0);
            }
        }
        const int turn = fast == 0.0 ? 42 : 22;
        const int gone = fast == 0.0 ? 50 : 25;
        EXPECT_EQ(covered, (std::vector<int>{turn}));
        EXPECT_EQ(uncovering, (std::vector<int>{turn + 2}));
        EXPECT_EQ(destroyed_at, turn + gone);
        EXPECT_EQ(value(general3, S), 0.0) << "the phase ends with the big blobs";
        EXPECT_EQ(frame.instances[TYPE_TRANSITIONBLOB_89].size(), 0u);
        // X was set by hand to 1 in the fast run; one more tick with the blobs gone has to put it
        // back to 0.
        blob_tick();
        EXPECT_EQ(value(general, X), 0.0) << "no small blob: normal timing again";
    }
}

// With general3's Y set, the turn at tick 42 gives R = 2 instead of 1 and parks the blob at A =
// -1. Clearing Y lets it go on to A = 2 with its sign flipped.
TEST_F(Transitions, AHeldCoverStandsStillAndUncoversWithoutASignal)
{
    value(general3, S) = 1;
    value(general3, Y) = 1;
    FrameObject *small = blob(TYPE_TRANSITIONBLOB_89, 3, 0);
    blob(TYPE_TRANSITIONBIGBLOB_229, 5, 0);
    for (int t = 1; t <= 42; t++)
        blob_tick();
    EXPECT_EQ(value(general, R), 2.0);
    EXPECT_EQ(value(small, A), -1.0);
    // 30 further ticks would bring the age to 72 if the blob were still ageing; it has to stay at
    // 42.
    for (int t = 0; t < 30; t++)
        blob_tick();
    EXPECT_EQ(value(small, G), 42.0) << "a held blob does not age";
    EXPECT_EQ(value(general, R), 2.0);
    value(general3, Y) = 0;
    blob_tick();
    EXPECT_EQ(value(small, A), 2.0);
    EXPECT_EQ(value(small, B), -3.0);
    // 60 ticks outlast the 50 that uncovering takes at normal speed, so the blobs are gone by the
    // end and R is watched the whole way.
    for (int t = 0; t < 60; t++) {
        blob_tick();
        EXPECT_NE(value(general, R), 1.0);
    }
    EXPECT_EQ(frame.instances[TYPE_TRANSITIONBLOB_89].size(), 0u);
}

TEST_F(Transitions, ATransitionWithoutBlobsIsReportedOnce)
{
    value(general3, S) = 1;
    for (int t = 0; t < 1300; t++)
        blob_tick();
    const std::string text = log.text();
    size_t n = 0;
    // Counts every occurrence in the log; a report repeated later in the 1300 ticks would make n
    // exceed 1.
    for (size_t p = text.find("no blobs"); p != std::string::npos; p = text.find("no blobs", p + 1))
        n++;
    EXPECT_EQ(n, 1u) << text;
    EXPECT_EQ(value(general3, S), 1.0) << "nothing else changes";
}

TEST_F(Transitions, ConfirmSkipsTheIntroAClickOnlyWithFocus)
{
    make(create_introgamejam_180);
    value(general, O) = 0;
    GameManager::mouse.add(1);
    // title_tick is not used here, so the title group has to be switched on by hand.
    frame.group_title = 1;
    frame.event_func_1942();
    EXPECT_EQ(value(general, S), 0.0) << "this test's window never has the focus";
    EXPECT_EQ(starts_of(LOOP_TRANSITION), 0);
    GameManager::mouse.clear();

    // The confirm input stays on for both ticks. The first sets S to 1 and T to 7; the second
    // finds S already set and must start nothing more.
    value(data(TYPE_DATACONTROLS_202), I) = 1;
    title_tick();
    EXPECT_EQ(value(general, S), 1.0);
    EXPECT_EQ(value(general, T), 7.0);
    EXPECT_EQ(starts_of(LOOP_TRANSITION), 1);
    title_tick();
    EXPECT_EQ(starts_of(LOOP_TRANSITION), 1) << "a transition is pending";
}

// Covers how the "firsttime" mark is read: 1 and -3 count as returning, while a missing mark, 0
// and the non-number x count as new.
TEST_F(Transitions, TheEndOfTheIntroByTheFirstTimeMark)
{
    struct Row {
        const char *what;
        const char *mark; // nullptr: missing
        bool returning;
    };
    // The order matters for the log check, because the log is kept from row to row: "1" expects no
    // message and so has to come before "-3", which produces it.
    const Row rows[] = {{"missing", nullptr, false}, {"0", "0", false}, {"1", "1", true},
                        {"-3", "-3", true},           {"x", "x", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Gives each row a fresh frame and no save files. Tearing down first keeps the calls
        // paired with the framework's own SetUp before the first row and TearDown after the last.
        TearDown();
        SetUp();
        save()->load_file(folder + "\\tu.vo");
        if (row.mark != nullptr)
            save()->set_string("tuvo", "firsttime", row.mark);
        make(create_introgamejam_180);
        make(create_titlekesh3_264);
        // Puts the frame straight into the covered tick of the intro's transition, the state a
        // skip leads to, without playing any blobs.
        value(general, T) = 7;
        value(general, R) = 1;
        value(general, S) = 1;
        title_tick();
        EXPECT_NE(ScriptFixture::record().find("changemenu(main)"), std::string::npos);
        EXPECT_EQ(frame.instances[TYPE_INTROGAMEJAM_180].back->flags & DESTROYING, DESTROYING);
        EXPECT_EQ(frame.instances[TYPE_TITLEKESH3_264].back->flags & DESTROYING, DESTROYING);
        if (row.returning) {
            EXPECT_EQ(value(general, C), 4.0);
            EXPECT_EQ(value(general, R), 0.0);
            EXPECT_EQ(value(general, S), 0.0);
            EXPECT_EQ(starts_of(LOOP_SHOWTITLE), 1);
            EXPECT_EQ(starts_of(LOOP_LOADGAME), 0);
            // row.mark is not null here, as the row without a mark is a new player.
            EXPECT_EQ(save()->get_string("tuvo", "firsttime"), row.mark) << "nothing written";
            EXPECT_EQ(log.contains("taken as a returning player"), row.mark[0] == '-');
        } else {
            // The same transition starts the game in this very tick.
            EXPECT_EQ(value(general, T), 4.0);
            EXPECT_EQ(string(general, B), "tuvo");
            EXPECT_EQ(value(general, C), 0.0);
            EXPECT_EQ(starts_of(LOOP_HIDETITLE), 1);
            EXPECT_EQ(starts_of(LOOP_LOADGAME), 1);
            EXPECT_EQ(starts_of(LOOP_CLEAR), 1);
            EXPECT_EQ(save()->filename, folder + "/0tu.vo");
            // Loading the game has pointed the save object at 0tu.vo, so tu.vo must be loaded
            // again to see the mark. It now reads 1, which the rows above treat as a returning
            // player.
            save()->load_file(folder + "\\tu.vo");
            EXPECT_EQ(save()->get_value_int("tuvo", "firsttime", 0), 1);
            EXPECT_EQ(value(data(TYPE_DATAENDING_253), J), 1.0);
        }
    }
}

TEST_F(Transitions, AContinueBoxHeldChosenStartsOneTransition)
{
    set_string(editor, C, "main");
    // The frame starts with the intro running; it has ended here.
    each(&frame, TYPE_INTROGAMEJAM_180, [](FrameObject *o) { o->destroy(); });
    frame.clean_instances();
    FrameObject *box = make(create_continuebox_369);
    value(box, O) = 1;
    value(box, B) = 1;
    set_string(box, A, "tuvo");
    for (int t = 0; t < 3; t++) {
        title_tick();
        // Both counters are zeroed after every tick, so a delay left in them cannot be what holds
        // back a second start while the box stays chosen.
        value(editor, H) = 0;
        value(editor2, H) = 0;
    }
    EXPECT_EQ(starts_of(LOOP_TRANSITION), 1);
    EXPECT_EQ(value(general, T), 4.0);
    EXPECT_EQ(save()->filename, folder + "/1tu.vo");
    // Let go for a tick, then chosen again: a second one.
    value(box, O) = 0;
    // The tick with O at 0 is what lets the next choice count as a new one.
    title_tick();
    value(box, O) = 1;
    title_tick();
    EXPECT_EQ(starts_of(LOOP_TRANSITION), 2);
}

TEST_F(Transitions, IntroLettersStartSmallAndGrowByAFifthOfTheRest)
{
    Active *letter = static_cast<Active *>(make(create_letter_49));
    set_string(letter, A, "IntroText");
    value(data(TYPE_DATAGENERAL5_348), J) = 1;
    title_tick();
    // Each tick adds 0.05 of the distance left to 2.0: from 0.01 to 0.1095, then to about 0.204.
    EXPECT_FLOAT_EQ(letter->x_scale, float(0.01 + (2.0 - 0.01) * 0.05));
    title_tick();
    // Narrowed to float because x_scale holds a float, and the second step starts from that
    // rounded value.
    const double s = float(0.01 + (2.0 - 0.01) * 0.05);
    EXPECT_FLOAT_EQ(letter->x_scale, float(s + (2.0 - s) * 0.05));
}

// With C at 0 the timer stands still. With C at 4, title_tick and event 1968 each take one off, so
// 3 becomes 1; the next round stops at 0 instead of reaching -1.
TEST_F(Transitions, TheMenuTimerFallsInTheMenusOnly)
{
    value(editor, H) = 3;
    value(general, C) = 0;
    frame.event_func_1968();
    EXPECT_EQ(value(editor, H), 3.0);
    value(general, C) = 4;
    title_tick();
    frame.event_func_1968();
    EXPECT_EQ(value(editor, H), 1.0) << "both counters with the title group on";
    title_tick();
    frame.event_func_1968();
    EXPECT_EQ(value(editor, H), 0.0);
}

} // namespace
