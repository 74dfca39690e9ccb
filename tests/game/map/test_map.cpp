// The map screen through whole event passes: the map cursor's confirm and
// the level chooser, the unlock sequence and gates, prizes and counters,
// glow and the undo hint, the base world's fix-ups and the ending's
// achievements. The recording scripts stand in for the rules; tests read
// their calls, the objects and the save file.
#include "game/playpass.h"
#include "game/play/play.h"

#include "base/recordedsounds.h"
#include "game/storestandin.h"
#include "image.h"
#include "objects/ini.h"
#include "objects/mtrandom.h"
#include "shaderparams.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Shared fixture of the map tests. It puts the objects whose values steer the map events into a
// known state on top of PlayPass, and gives helpers to make level entries and to search the
// recorded script calls. Some tests call TearDown and SetUp by hand between table rows, so both
// must stay repeatable within one test.
class MapPass : public PlayPass
{
protected:
    // The five clicks stand in order, so a drawn index of 3 means "click_4"; the chooser's
    // expected sound rests on that.
    RecordedSounds sounds{{"click_1", "click_2", "click_3", "click_4", "click_5", "mapclear"}};
    // Read when the fixture is built, before a derived SetUp can overwrite the global seed.
    // Repeated SetUp calls do not touch it, so TearDown puts back the value from before the test.
    uint32_t saved_seed = cross_seed;

    // The base set-up has to come first, because the lines after it write into objects it must
    // already have made.
    void SetUp() override
    {
        PlayPass::SetUp();
        sounds.reset();
        // These four are wiped from A to Z, so a test sets just the values it is about. The two
        // objects below are cleared letter by letter and keep their other values from the base
        // set-up.
        for (int type : {TYPE_DATAGENERAL2_153, TYPE_DATAGENERAL4_259, TYPE_DATAVARS_55,
                         TYPE_DATAEDITOR2_241})
            for (int l = A; l <= Z; l++)
                set_value(data(type), Letter(l), 0.0);
        for (Letter l : {P, R, S, H})
            value(data(TYPE_DATAEDITOR_194), l) = 0.0;
        // D of this object is the count of seconds that the clock test reads, so it has to start
        // at 0.
        value(data(TYPE_DATAGENERAL3_225), F) = 80.0;
        value(data(TYPE_DATAGENERAL3_225), I) = 0.0;
        value(data(TYPE_DATAGENERAL3_225), Y) = 0.0;
        value(data(TYPE_DATAGENERAL3_225), D) = 0.0;
        // B is the world and C the level: the save tests use them as group and key, for example
        // "tuvo_prize" and "12level". F is the flavour, which the mobile tests change to "m".
        set_string(gen(), B, "tuvo");
        set_string(gen(), C, "12level");
        set_string(gen(), F, "release");
        set_string(gen(), I, "tuvo");
        set_string(data(TYPE_DATAGENERAL2_153), A, "");
    }
    void TearDown() override
    {
        // The seed is global and outlives the fixture, so without this line a chooser test's fixed
        // seed would carry over into later tests.
        cross_seed = saved_seed;
        PlayPass::TearDown();
    }
    FrameObject *gen() { return data(TYPE_DATAGENERAL_1); }
    FrameObject *gen2() { return data(TYPE_DATAGENERAL2_153); }
    FrameObject *cursor() { return data(TYPE_INTROSELECTOR_193); }
    // Makes a level entry with its state in L and its tag in D. The tests treat negative states as
    // gates, and above 1 as open to the cursor.
    FrameObject *level(double state, const char *tag = "", int x = 0, int y = 0)
    {
        FrameObject *o = make(create_level_85, x, y);
        value(o, L) = state;
        set_string(o, D, tag);
        return o;
    }
    // Picks the calls of one script function out of the record, which holds calls ended by
    // semicolons, and joins them with spaces: from "a(1);b(2);a(3)" the name "a" gives "a(1)
    // a(3)". There is no tick number in front, unlike in heard_so_far. Reading does not use the
    // record up, so call_number can search it again afterwards.
    std::string calls_of(const char *global)
    {
        std::string out;
        std::stringstream calls(ScriptFixture::record());
        for (std::string call; std::getline(calls, call, ';');)
            if (call.compare(0, std::strlen(global) + 1, std::string(global) + "(") == 0)
                out += (out.empty() ? "" : " ") + call;
        return out;
    }
    // The position of the first recorded call of global, from 1; 0 if none.
    int call_number(const char *global)
    {
        std::stringstream calls(ScriptFixture::record());
        int n = 0;
        for (std::string call; std::getline(calls, call, ';');) {
            // Calls of other functions count too, because raw_arg is given this number as a
            // position in the whole record.
            n++;
            if (call.compare(0, std::strlen(global) + 1, std::string(global) + "(") == 0)
                return n;
        }
        return 0;
    }
};

// Input with one letter set. The value matters for directions: the chooser takes T as -1 for up
// and 1 for down.
Controls pressed(Letter l, double v = 1.0)
{
    Controls c;
    c[l] = v;
    return c;
}

// ---- Map cursor and level entry ---------------------------------------

TEST_F(MapPass, ConfirmOnTheMapCallsEnterWithTheVarsHandleUnlessAHoldIsOn)
{
    // A loop named here appears in heard_so_far as "loop" and its name, in order with the script
    // calls.
    stand_in({LOOP_CLEAR, LOOP_NEW, LOOP_SHOWLEVELINTRO, LOOP_ENTERLEVEL});
    heard = {"mapcursor_enter"};
    const struct {
        const char *what;
        std::function<void()> hold;
    } holds[] = {
        {"the 3-D view's hold", [this] { value(data(TYPE_DATAGENERAL3_225), Y) = 1; }},
        {"a level exit", [this] { value(gen(), C) = 3; }},
        {"the button lock", [this] { value(gen(), O) = 1; }},
        {"a running turn", [this] { value(gen(), A) = 1; }},
        {"a transition blob", [this] { make(create_transitionblob_89, 0, 0); }},
        {"another menu", [this] { set_string(data(TYPE_DATAEDITOR_194), C, "pause"); }},
        {"the transition hold", [this] { value(gen(), S) = 1; }},
        {"the editor's test state", [this] { value(data(TYPE_DATAEDITOR_194), O) = 1; }},
    };
    // The fixture is rebuilt for each hold. A hold left over from an earlier row would block the
    // confirm by itself, and the later rows would pass without testing anything.
    for (const auto &h : holds) {
        SCOPED_TRACE(h.what);
        TearDown();
        SetUp();
        heard = {"mapcursor_enter"};
        h.hold();
        tick(pressed(I));
        EXPECT_EQ(heard_so_far(), "");
    }
    // The counterpart of the table: on a fresh fixture with no hold the same press does reach the
    // script, so the silence above came from the holds.
    TearDown();
    SetUp();
    heard = {"mapcursor_enter"};
    tick(pressed(I));
    // This must stop the test on failure, since call_number would then give 0, which is no valid
    // call for raw_arg.
    ASSERT_EQ(calls_of("mapcursor_enter").size() > 0, true);
    EXPECT_EQ(ScriptFixture::raw_arg(call_number("mapcursor_enter"), 1),
              handle(data(TYPE_DATAVARS_55)));
    // 5, and lowered once by the framework's countdown later in the pass.
    EXPECT_EQ(value(gen(), O), 4.0);
    // The lock still stands at 4 here. heard_so_far has not been read since the rebuild, so its
    // text covers both passes, and a second call would show up with the prefix "1:".
    tick(pressed(I));
    EXPECT_EQ(heard_so_far(), "0:mapcursor_enter(" +
                                  ScriptFixture::shown(handle(data(TYPE_DATAVARS_55))) +
                                  ")")
        << "the lock holds the second confirm";
}

TEST_F(MapPass, TheSecondHalfOfAMapTransitionRebuildsTheLevelAndOpensItsTitle)
{
    stand_in({LOOP_CLEAR, LOOP_NEW, LOOP_SHOWLEVELINTRO});
    heard = {"clearunits"};
    // R tells the halves apart, 1 for covering and 2 for rebuilding. S is the transition hold,
    // which the second half must release or the map would stay blocked.
    value(gen(), T) = 9.0;
    value(gen(), R) = 1.0;
    value(gen(), S) = 1.0;
    tick();
    EXPECT_EQ(heard_so_far(), "") << "the first half covers the screen only";
    value(gen(), R) = 2.0;
    tick();
    // The text fixes the order as well as the calls: the scripts drop their units first, then the
    // old level is cleared, the new one built and the title opened.
    EXPECT_EQ(heard_so_far(), "1:clearunits() 1:loop clear 1:loop new 1:loop showlevelintro");
    EXPECT_EQ(value(gen(), O), 9.0) << "10, lowered once later in the pass";
    EXPECT_EQ(value(gen(), S), 0.0);
}

TEST_F(MapPass, ALoadedMapTellsTheCursorOnceWhenAnEntryIsOpenAndShowsOpenEntries)
{
    heard = {"mapcursor_levelstart"};
    FrameObject *closed = level(0.0);
    FrameObject *open = level(1.0);
    // Both are hidden beforehand, so a visible entry can only be the work of the pass.
    closed->set_visible(false);
    open->set_visible(false);
    // L is the level-load countdown, and the tests use 2 for a map that has just loaded. It runs
    // down during a pass, so it is set again before the second check.
    value(gen(), L) = 2.0;
    tick();
    EXPECT_EQ(heard_so_far(), "") << "no entry above state 1";
    EXPECT_TRUE(shown(open));
    EXPECT_FALSE(shown(closed));
    value(open, L) = 2.0;
    value(gen(), L) = 2.0;
    tick();
    EXPECT_EQ(heard_so_far(), "1:mapcursor_levelstart()");
    // The entry is still at state 2, but with the countdown over the cursor is not told again.
    value(gen(), L) = 0.0;
    tick();
    EXPECT_EQ(heard_so_far(), "");
}

// ---- The level chooser --------------------------------------------------

class Chooser : public MapPass
{
protected:
    // In the order of the cursor's index: 0 is return, 1 and 2 are the entries. SetUp makes new
    // buttons, so these pointers must not be kept across a rebuild.
    FrameObject *back = nullptr, *first = nullptr, *second = nullptr;

    void SetUp() override
    {
        MapPass::SetUp();
        stand_in({LOOP_ENTERLEVEL});
        heard = {"closemenu", "mapcursor_enter"};
        // The shared seed 2987456065 steps to 1310720000: 20000 x 5 >> 15 is
        // 3, so the first click is "click_4".
        cross_seed = 2987456065u;
        set_string(data(TYPE_DATAEDITOR_194), C, "enterlevel_multiple");
        // Has to agree with the two entries made below: going up from 0 lands on 2, and going down
        // from 2 lands on 0.
        value(data(TYPE_DATAEDITOR2_241), E) = 2.0;
        back = button("return", 300, 100);
        // The first number is the cursor index of the entry, the second its level: with the cursor
        // on 1 the level becomes 15, and "2,27" gives 27 for index 2.
        first = button("1,15", 300, 150);
        second = button("2,27", 300, 200);
        value(data(TYPE_DATAVARS_55), A) = 0.0;
    }
    // Makes a button of the chooser. O is the click mark; it starts at 0, and a test sets it to 1
    // to click the button.
    FrameObject *button(const char *params, int x, int y)
    {
        FrameObject *b = make(create_editoreditorbutton_206, x, y);
        set_string(b, A, params);
        set_string(b, B, "MultipleLevels");
        value(b, O) = 0.0;
        return b;
    }
};

TEST_F(Chooser, MovesWrapsClosesAndEntersByKeysAndClicksTable)
{
    struct Row {
        const char *what;
        // The lock holds back confirms and clicks but not movement: under a lock of 3 the cursor
        // still goes from 1 to 2.
        double index, lock;
        Controls input;
        int clicked; // 0 none, 1 return, 2 and 3 the entries
        double index_after;
        std::string heard;
        // This follows the entry the cursor was on when the pass began, not the one it moved to:
        // down from index 1 ends on index 2 but leaves 15. A click on an entry puts the clicked
        // level here instead, 27 for the second entry.
        double level; // DataVars_55 value A after
        std::string sounds;
    } rows[] = {
        {"up from the return entry wraps to the last", 0, 0, pressed(T, -1), 0, 2, "", 0,
         "click_4"},
        {"down from the last wraps to return", 2, 0, pressed(T, 1), 0, 0, "", 27,
         "click_4"},
        {"down from the first", 1, 0, pressed(T, 1), 0, 2, "", 15, "click_4"},
        {"keys move under the lock too", 1, 3, pressed(T, 1), 0, 2, "", 15, "click_4"},
        {"confirm on return closes", 0, 0, pressed(I), 0, 0, "0:closemenu()", 0, ""},
        {"confirm on an entry enters its level", 2, 0, pressed(I), 0, 0,
         "0:closemenu() 0:loop enterlevel", 27, ""},
        {"confirm under the lock does nothing", 2, 3, pressed(I), 0, 2, "", 27, ""},
        {"pause closes from any entry", 1, 0, pressed(F), 0, 0, "0:closemenu()", 15, ""},
        {"a click on return closes", 1, 0, Controls(), 1, 0, "0:closemenu()", 15,
         ""},
        {"a click on an entry enters the clicked level", 0, 0, Controls(), 3, 0,
         "0:closemenu() 0:loop enterlevel", 27, ""},
        {"a click under the lock does nothing", 0, 2, Controls(), 2, 0, "", 0, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        value(cursor(), A) = row.index;
        value(gen(), O) = row.lock;
        // An unlock state in mid-run, so that a reset on entering a level can be told from a value
        // that was 0 all along.
        value(gen2(), R) = 2.0;
        value(gen2(), S) = 40.0;
        // Built after SetUp, because the three pointers are new in each row. Slot 0 is empty and
        // never followed, as the next line skips rows without a click.
        FrameObject *buttons[] = {nullptr, back, first, second};
        if (row.clicked != 0)
            value(buttons[row.clicked], O) = 1.0;
        tick(row.input);
        EXPECT_EQ(value(cursor(), A), row.index_after);
        EXPECT_EQ(heard_so_far(), row.heard);
        EXPECT_EQ(value(data(TYPE_DATAVARS_55), A), row.level);
        EXPECT_EQ(sounds.played(), row.sounds);
        // A row that records anything has closed the chooser, so the lock, the held-action mark
        // and the hidden cursor and background are checked for closing and entering alike.
        if (!row.heard.empty()) {
            // 5, lowered once by the framework's countdown later in the pass.
            EXPECT_EQ(value(gen(), O), 4.0);
            EXPECT_EQ(value(gen(), D), -1.0) << "held actions wait until let go";
            EXPECT_FALSE(shown(cursor()));
            EXPECT_FALSE(shown(data(TYPE_PAUSEMENUBACKGROUND_125)));
        }
        // Closing alone must leave the unlock state at 2; entering a level is what clears it.
        const bool entered = row.heard.find("enterlevel") != std::string::npos;
        EXPECT_EQ(value(gen2(), R), entered ? 0.0 : 2.0) << "the unlock state is reset";
        // Moving is the case with a sound here, and it also starts a short count in V.
        if (!row.sounds.empty()) {
            EXPECT_EQ(value(gen2(), V), 9.0) << "10, lowered once later in the pass";
        }
    }
}

TEST_F(Chooser, WhileOpenTheCursorSitsBesideItsEntry)
{
    // Both start hidden, so the pass itself has to show them.
    data(TYPE_PAUSEMENUBACKGROUND_125)->set_visible(false);
    cursor()->set_visible(false);
    value(gen(), J) = 30.0;
    tick();
    EXPECT_TRUE(shown(cursor()));
    EXPECT_TRUE(shown(data(TYPE_PAUSEMENUBACKGROUND_125)));
    // 0.6 cells (18 pixels) left of the return button's box.
    EXPECT_EQ(frame_x(cursor()), back->get_box_index(0) - 18);
    EXPECT_EQ(frame_y(cursor()), 100);
    // The index is set directly, without a key press, which shows that the place is worked out
    // from the index in each pass and not moved along step by step.
    value(cursor(), A) = 2.0;
    tick();
    EXPECT_EQ(frame_y(cursor()), 200) << "beside the second entry";
    EXPECT_EQ(frame_x(cursor()), second->get_box_index(0) - 18);
}

// ---- Editor-made names and paths ----------------------------------------

TEST_F(MapPass, EditorNameLettersGoOnceAndTheCursorNameAndPathsAreAskedFor)
{
    heard = {"mapcursor_displayname", "revealpaths"};
    FrameObject *letter = make(create_letter_49, 0, 0);
    set_string(letter, A, "editorname");
    // A letter with another text, to show that the removal goes by the text and not by the type.
    // It is the one left over below.
    FrameObject *other = make(create_letter_49, 0, 0);
    set_string(other, A, "InGame");
    FrameObject *text = make(create_hudcustomtext_319, 0, 0);
    set_string(text, B, "editorname");
    value(data(TYPE_DATAEDITOR2_241), J) = 1.0;
    FrameObject *path = make(create_path_213, 0, 0);
    // A path with L at 1 and Q at 0 keeps revealpaths being called. The recorded script does not
    // change Q, so the call repeats in the next pass until the test sets Q itself.
    value(path, L) = 1.0;
    value(path, Q) = 0.0;
    tick();
    EXPECT_EQ(frame.instances[TYPE_LETTER_49].size(), 1u);
    // P is the mark that the editor's names have been dealt with. Once it is 1, neither the
    // removal nor the question for the name happens again.
    EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), P), 1.0);
    EXPECT_EQ(frame.instances[TYPE_HUDCUSTOMTEXT_319].size(), 1u)
        << "the letters' mark holds the texts off in the same pass";
    EXPECT_EQ(heard_so_far(), "0:mapcursor_displayname() 0:revealpaths(" +
                                  ScriptFixture::shown(handle(data(TYPE_DATAGENERAL3_225))) +
                                  ")");
    tick();
    EXPECT_EQ(heard_so_far(), "1:revealpaths(" +
                                  ScriptFixture::shown(handle(data(TYPE_DATAGENERAL3_225))) +
                                  ")")
        << "the name is asked for only until the editor's names are gone";
    // Taking the mark back lets the custom text, held off so far, be removed, and the name is
    // asked for once more. Setting Q on the path silences revealpaths at the same time.
    value(data(TYPE_DATAEDITOR_194), P) = 0.0;
    value(path, Q) = 1.0;
    tick();
    EXPECT_TRUE(frame.instances[TYPE_HUDCUSTOMTEXT_319].empty());
    EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), P), 1.0);
    EXPECT_EQ(heard_so_far(), "2:mapcursor_displayname()");
    value(path, Q) = 1.0;
    // Mark set and path revealed: nothing is left to ask, so the pass is silent.
    tick();
    EXPECT_EQ(heard_so_far(), "");
}

// ---- Unlock sequence, map-clear text and gates --------------------------

TEST_F(MapPass, AnUnlockMarksTheTaggedObjectsThenTurnsTheIconsAtSeventy)
{
    heard = {"unlockeffect"};
    // Both entries begin in the same state, so the tag alone decides which one changes. The path
    // below carries the same tag to show that the change crosses object types.
    FrameObject *tagged = level(1.0, "21level");
    FrameObject *untagged = level(1.0, "22level");
    FrameObject *tagged_path = make(create_path_213, 0, 0);
    set_string(tagged_path, D, "21level");
    value(tagged_path, L) = 0.0;
    value(tagged_path, N) = 0.0;
    set_string(gen2(), A, "21level");
    const std::string state = ScriptFixture::shown(handle(gen2()));
    const struct {
        // R is the stage and S its timer. In stage 2 a tagged object gets state 2 at timer 0 and
        // 69, state 3 with direction 16 at exactly 70, and is left alone at 71. Stage 3 leaves it
        // alone even at 70, though the script is still called.
        double r, s;
        double tagged_l;
        int direction;
    } rows[] = {{2, 0, 2, 0}, {2, 69, 2, 0}, {2, 70, 3, 16}, {3, 70, 1, 0}, {3, 10, 1, 0},
                {2, 71, 1, 0}};
    for (const auto &r : rows) {
        SCOPED_TRACE(std::to_string(r.r) + " " + std::to_string(r.s));
        // Put back before each row, since the row before may have left 2 or 3. A result of 1
        // therefore means that the pass did not touch the object.
        value(tagged, L) = 1.0;
        value(tagged_path, L) = 1.0;
        tagged->set_direction(0, true);
        value(gen2(), R) = r.r;
        value(gen2(), S) = r.s;
        tick();
        // The tick number has already moved on when the text is read, so the pass just run is one
        // less.
        EXPECT_EQ(heard_so_far(), std::to_string(tick_number - 1) + ":unlockeffect(" + state + ")");
        EXPECT_EQ(value(tagged, L), r.tagged_l);
        EXPECT_EQ(value(tagged_path, L), r.tagged_l) << "every object of the group";
        EXPECT_EQ(value(untagged, L), 1.0);
        EXPECT_EQ(tagged->get_direction(), r.direction);
        EXPECT_EQ(untagged->get_direction(), 0);
    }
    value(gen2(), R) = 0.0;
    tick();
    EXPECT_EQ(heard_so_far(), "");
}

TEST_F(MapPass, TheMapClearTextShowsOncePerArmingAtOneHundredFifty)
{
    stand_in({LOOP_CHECKVICTORYTEXTHIDE});
    // No script functions are listened for, which leaves the stood-in loop as the one thing the
    // text can contain.
    heard = {};
    value(gen2(), R) = 2.0;
    const struct {
        // Timer, arming and the hidden mark each fail once while the other two are right; the last
        // row has all three right. It must stay last, because the text it makes remains and would
        // upset the counts of a later row.
        double s, armed, hidden;
        bool shows;
    } rows[] = {{150, 0, 0, false}, {149, 1, 0, false}, {150, 1, 1, false}, {150, 1, 0, true}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.s);
        value(gen2(), S) = r.s;
        value(data(TYPE_DATAGENERAL4_259), J) = r.armed;
        value(gen2(), T) = r.hidden;
        tick();
        EXPECT_EQ(frame.instances[TYPE_VICTORYTEXT_231].size(), r.shows ? 1u : 0u);
        EXPECT_EQ(frame.instances[TYPE_VICTORYTEXTBACK_232].size(), r.shows ? 1u : 0u);
        EXPECT_EQ(sounds.played(), r.shows ? "mapclear" : "");
        EXPECT_EQ(heard_so_far(), r.shows ? "0:loop checkvictorytexthide" : "");
        // Counting starts again, so that the expected prefix "0:" holds for each row.
        tick_number = 0;
    }
    FrameObject *text = data(TYPE_VICTORYTEXT_231);
    FrameObject *shadow = data(TYPE_VICTORYTEXTBACK_232);
    EXPECT_EQ(frame_x(text), 427);
    EXPECT_EQ(frame_y(text), 240);
    // The shadow shares the text's column and lies 4 pixels lower, 244 against 240.
    EXPECT_EQ(frame_x(shadow), 427);
    EXPECT_EQ(frame_y(shadow), 244);
    // Palette cells (0, 3) and (1, 1) of the harness's palette.
    EXPECT_EQ(text->blend_color.r, 1);
    EXPECT_EQ(text->blend_color.g, 50);
    // The expected colours fit red = 16 x column + 1 and green = 16 x row + 2: cell (1, 1) gives
    // 17 and 18, and cell (0, 3) gives 1 and 50 for the text.
    EXPECT_EQ(shadow->blend_color.r, 17);
    EXPECT_EQ(shadow->blend_color.g, 18);
    EXPECT_EQ(text->get_direction(), 2);
    EXPECT_EQ(shadow->get_direction(), 2);
    // Showing the text uses the arming up, which is what keeps the next pass from making a second
    // pair.
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), J), 0.0);
    sounds.reset();
    tick();
    EXPECT_EQ(sounds.played(), "") << "disarmed until the next map clear";
    EXPECT_EQ(frame.instances[TYPE_VICTORYTEXT_231].size(), 1u);
}

TEST_F(MapPass, TheGateSequenceStartsOnlyWithEveryHoldOff)
{
    heard = {"getgates", "gateunlock", "mapunlock", "hidecursor"};
    // Each hold as play leaves it at the gate check: a level exit keeps play
    // on (the editor's code 5 would switch play off), a held action waits
    // while its key is down (the pass frees it once let go), the rest are
    // counted down from 5 no further than 4.
    const struct {
        const char *what;
        // Object, letter and value of the hold, so that one loop can both set it and check
        // afterwards that it still stands.
        int type;
        Letter letter;
        double hold;
        Controls input;
    } holds[] = {{"a level exit", TYPE_DATAGENERAL_1, C, 3.0, Controls()},
                 {"the action cooldown", TYPE_DATAGENERAL_1, D, -1.0, pressed(J)},
                 {"the button lock", TYPE_DATAGENERAL_1, O, 5.0, Controls()},
                 {"a level load", TYPE_DATAGENERAL_1, L, 5.0, Controls()},
                 {"a 3-D view switch", TYPE_DATAGENERAL3_225, S, 5.0, Controls()},
                 {"another sequence", TYPE_DATAGENERAL2_153, R, 5.0, Controls()},
                 {"the sequence timer", TYPE_DATAGENERAL2_153, S, 5.0, Controls()}};
    for (const auto &h : holds) {
        SCOPED_TRACE(h.what);
        TearDown();
        SetUp();
        // A gate that is ready to open, as the last part of the test proves, so the hold is the
        // only thing in the way.
        level(-2.0);
        value(data(h.type), h.letter) = h.hold;
        tick(h.input);
        EXPECT_EQ(calls_of("getgates"), "");
        // 7 is the stage the sequence puts into R when it starts. The row that holds with R itself
        // begins at 5, so this compares with 7 and not with 0.
        EXPECT_NE(value(gen2(), R), 7.0);
        EXPECT_NE(value(data(h.type), h.letter), 0.0) << "the hold stood through the pass";
    }
    TearDown();
    SetUp();
    // The value just outside the range: -1 must do nothing, and -2 on the same object starts the
    // sequence.
    FrameObject *gate = level(-1.0);
    tick();
    EXPECT_EQ(heard_so_far(), "") << "a gate's state must be below -1";
    value(gate, L) = -2.0;
    tick_number = 0;
    tick();
    const std::string state = ScriptFixture::shown(handle(gen2()));
    // The gates are collected before the unlock script runs, and both happen in the starting pass.
    // The next pass calls gateunlock alone, so the collecting is done once.
    EXPECT_EQ(heard_so_far(), "0:getgates() 0:gateunlock(" + state + ")");
    EXPECT_EQ(value(gen2(), R), 7.0);
    tick();
    EXPECT_EQ(heard_so_far(), "1:gateunlock(" + state + ")") << "until the scripts end it";
    // Another stage in the same value: with 5 the pass calls mapunlock in place of gateunlock,
    // after hiding the cursor.
    value(gen2(), R) = 5.0;
    value(gen2(), T) = 1.0;
    tick();
    EXPECT_EQ(heard_so_far(), "2:hidecursor() 2:mapunlock(" + state + ")");
}

TEST_F(MapPass, GateIndicatorsRunForHalfOpenGatedPathsAndRequirementsShowTheirKind)
{
    heard = {"gateindicatorcheck"};
    value(data(TYPE_DATAEDITOR2_241), J) = 1.0;
    const struct {
        // N must be above 0 and L must be 1 or 2. The failing rows break one condition each: N at
        // 0, L at 0, and L at 3.
        double n, l;
        bool runs;
    } paths[] = {{1, 1, true}, {2, 2, true}, {0, 1, false}, {1, 0, false}, {1, 3, false}};
    for (const auto &p : paths) {
        FrameObject *path = make(create_path_213, 0, 0);
        value(path, N) = p.n;
        value(path, L) = p.l;
        // Paths that should stay silent carry 9, so a wrong call would show itself as "(9,5)" and
        // not just as a wrong count.
        value(path, D) = p.runs ? 7 : 9;
        value(path, E) = 5;
    }
    FrameObject *req = make(create_hudgatereqtype_273, 0, 0);
    value(req, A) = 3.0;
    tick();
    EXPECT_EQ(heard_so_far(), "0:gateindicatorcheck(7,5) 0:gateindicatorcheck(7,5)");
    EXPECT_EQ(req->get_direction(), 3);
    value(gen(), S) = 1.0;
    tick();
    EXPECT_EQ(heard_so_far(), "") << "not while a transition holds play";
}

// ---- Prizes and counters -------------------------------------------------

class Prizes : public MapPass
{
protected:
    // Makes a prize with its state in A, its age in F and its place repeated in D and E. The
    // default age of 80 is old enough to steer, while 79 is not. With a layer given it is added
    // there, which the arrival test uses to put prizes on the layer of their icon.
    FrameObject *prize(double state, int x, int y, int direction = 0, double age = 80,
                       Layer *layer = nullptr)
    {
        FrameObject *p = layer != nullptr ? frame.add_object(create_prize_210(x, y), layer)
                                          : make(create_prize_210, x, y);
        value(p, A) = state;
        value(p, F) = age;
        value(p, D) = x;
        value(p, E) = y;
        p->set_direction(direction, true);
        return p;
    }
    // Owned by the fixture. Objects passed to solid merely point to it and must not outlive it.
    Image *square = nullptr;

    void SetUp() override
    {
        MapPass::SetUp();
        // Switches the counters on. With 0 here a prize in state 2 is removed at once and never
        // flies.
        value(data(TYPE_DATAEDITOR_194), R) = 1.0;
        square = new Image();
        square->width = square->height = 8;
        // Four bytes for each of the 64 pixels. Filling them with 255 makes each pixel opaque, so
        // the whole square counts as shape.
        square->pixels = static_cast<unsigned char *>(std::malloc(8 * 8 * 4));
        std::memset(square->pixels, 255, 8 * 8 * 4);
    }
    void TearDown() override
    {
        // The base teardown goes first, because objects still point to the picture until then.
        MapPass::TearDown();
        delete square;
    }
    // An 8 x 8 opaque picture, so the object has a shape to overlap with.
    void solid(FrameObject *o)
    {
        // The cast is unchecked, so the object passed in must really be an Active.
        Active *a = static_cast<Active *>(o);
        a->image = square;
        // The collision keeps its own pointer to the picture, so setting the drawn one is not
        // enough. The transform and the bounds are then brought up to date for the new shape.
        a->collision.image = square;
        a->collision.update_transform();
        a->collision.update_aabb();
    }
};

TEST_F(Prizes, ThreePrizesSteerToTwoIconsByThePairingRule)
{
    // Icons are made at start-up; this test makes its own two.
    while (!frame.instances[TYPE_HUDPRIZE_211].empty()) {
        // The list is cleaned after each removal, so that its last entry is another icon on the
        // next turn and the loop comes to an end.
        frame.instances[TYPE_HUDPRIZE_211].back->destroy();
        frame.clean_instances();
    }
    // Placed so that the two directions cannot be confused: from the prizes at (100, 100) this
    // icon is 300 pixels to the right, and the newer one 300 pixels down.
    FrameObject *older = make(create_hudprize_211, 400, 100);
    FrameObject *newer = make(create_hudprize_211, 100, 400);
    (void)older;
    (void)newer;
    // Made oldest first; the walk meets them newest first: c, b, a.
    FrameObject *a = prize(2, 100, 100);
    FrameObject *b = prize(2, 100, 100);
    FrameObject *c = prize(2, 100, 100);
    // From standing still, the values read afterwards are exactly what one step of steering added.
    for (FrameObject *p : {a, b, c})
        value(p, B) = value(p, C) = 0.0;
    // The event is run alone, so the rest of a pass cannot move or age the prizes between set-up
    // and check.
    frame.event_func_1854();
    // c (n = 0) and a (n = 2) steer to the newest icon straight below them:
    // angle -90, so B stays 0 and C gets sin(-90) x 300 x -0.01 = 3 (up is
    // negative y, so C grows downwards).
    EXPECT_NEAR(value(c, B), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(value(c, C), 3.0);
    // With two icons the pairing starts over at the third prize, which is why a shares the icon of
    // c.
    EXPECT_NEAR(value(a, B), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(value(a, C), 3.0);
    // b (n = 1) steers to the older icon, level with it: angle 0, B grows
    // by 300 x 0.01, C does not change.
    EXPECT_DOUBLE_EQ(value(b, B), 3.0);
    EXPECT_EQ(value(b, C), 0.0);
}

TEST_F(Prizes, SteeringAnglesAreExactAtTheQuarterTurnsAndSpeedsClamp)
{
    while (!frame.instances[TYPE_HUDPRIZE_211].empty()) {
        frame.instances[TYPE_HUDPRIZE_211].back->destroy();
        frame.clean_instances();
    }
    make(create_hudprize_211, 300, 100);
    const struct {
        const char *what;
        // Start place, start speeds and the speeds expected after one step towards the icon at
        // (300, 100). Level with it, 200 x 0.01 = 2 turns B from 1 into 3. Straight below, C falls
        // from 2 to 0. From -30000 the step is 303, and 150 + 303 is cut to 160.
        int x, y;
        double b0, c0, b, c;
    } rows[] = {
        {"level with it: angle 0, C unchanged", 100, 100, 1, 2, 3, 2},
        {"straight below: angle 90, B unchanged", 300, 300, 1, 2, 1, 0},
        {"far away: clamped", -30000, 100, 150, 0, 160, 0},
        {"too young to steer", 100, 100, 0, 0, 0, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        // The age comes from the row: both start speeds at 0 mean 79, one tick too young. A new
        // row that starts from rest would be treated as too young as well.
        FrameObject *p = prize(2, r.x, r.y, 0, r.b0 == 0 && r.c0 == 0 ? 79 : 80);
        value(p, B) = r.b0;
        value(p, C) = r.c0;
        frame.event_func_1854();
        EXPECT_EQ(value(p, B), r.b);
        EXPECT_EQ(value(p, C), r.c);
        // Removed before the next row, so that one prize is steered at a time.
        p->destroy();
        frame.clean_instances();
    }
}

TEST_F(Prizes, AnArrivalDestroysThePrizeRereadsTheSaveAndTellsTheScripts)
{
    heard = {"prizeget"};
    // The INI calls take the path with a backslash and the C library takes it with a slash; both
    // name the same slot.
    const std::string slot = ScriptFixture::save_folder() + "\\0tu.vo";
    INI *save = static_cast<INI *>(data(TYPE_INISAVE_72));
    // The old file goes first, then the cached copy, then the slot is loaded, so that the numbers
    // set below are the only ones to be found.
    std::remove((ScriptFixture::save_folder() + "/0tu.vo").c_str());
    INI::reset_cache(slot);
    save->load_file(slot);
    // Three different numbers, so a counter that read the wrong entry would be noticed: 4 for this
    // level, 31 for all prizes and 9 for the clears.
    save->set_value_int("tuvo_prize", "12level", 4);
    save->set_value_int("tuvo_prize", "total", 31);
    save->set_value_int("tuvo_clears", "total", 9);
    FrameObject *icon = data(TYPE_HUDPRIZE_211);
    FrameObject *clear_icon = data(TYPE_HUDCLEAR_274);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(clear_icon, nullptr);
    // Prizes on their icons; one of each kind facing the wrong way stays.
    FrameObject *home = prize(2, icon->x, icon->y, 0, 10, icon->layer);
    FrameObject *astray = prize(2, icon->x, icon->y, 1, 10, icon->layer);
    FrameObject *cleared = prize(2, clear_icon->x, clear_icon->y, 1, 10, clear_icon->layer);
    for (FrameObject *p : {home, astray, cleared}) {
        value(p, B) = value(p, C) = 0.0;
        value(p, F) = 10.0;
    }
    // Icons and prizes alike need a shape, as an overlap takes two.
    for (FrameObject *o : {icon, clear_icon, home, astray, cleared})
        solid(o);
    // Event 1865 shows C in A each tick; the arrival's numbers are read in
    // B and C.
    tick();
    FrameObject *count = data(TYPE_HUDPRIZECOUNT_212);
    EXPECT_EQ(value(count, C), 4.0);
    EXPECT_EQ(value(count, B), 31.0);
    EXPECT_EQ(value(data(TYPE_HUDCLEARCOUNT_275), A), 9.0);
    EXPECT_EQ(heard_so_far(), "0:prizeget(" + ScriptFixture::shown(handle(icon)) +
                                  ") 0:prizeget(" +
                                  ScriptFixture::shown(handle(clear_icon)) + ")");
    EXPECT_EQ(frame.instances[TYPE_PRIZE_210].size(), 1u) << "the one facing the clears stays";
    // Drops the values held for this slot, so a later test does not find them.
    save->reset_cache(slot);
}

TEST_F(Prizes, WithoutTheCountersFlyingPrizesGoAtOnce)
{
    value(data(TYPE_DATAEDITOR_194), R) = 0.0;
    prize(2, 10, 10);
    // State 3 is the exception: with the counters off it stays, while the prize in state 2 beside
    // it goes.
    FrameObject *to_flower = prize(3, 10, 10);
    tick();
    ASSERT_EQ(frame.instances[TYPE_PRIZE_210].size(), 1u);
    EXPECT_EQ(frame.instances[TYPE_PRIZE_210].back, to_flower);
}

TEST_F(Prizes, ANewPrizeWobblesGrowsAndAges)
{
    // A fixed seed makes the random start angle the same in each run.
    MTRandom::mt.seed(5u);
    FrameObject *p = prize(1, 50, 50, 0, 0);
    // Started at half size, so that one step of growth, 0.05, can be seen.
    static_cast<Active *>(p)->set_scale(0.5f, 0);
    tick();
    EXPECT_EQ(value(p, A), 2.0);
    EXPECT_GE(value(p, I), 0.0);
    EXPECT_LE(value(p, I), 360.0 + 0.01);
    EXPECT_EQ(value(p, F), 1.0) << "aged in the same pass";
    EXPECT_FLOAT_EQ(static_cast<Active *>(p)->x_scale, 0.55f);
    // The sideways offset follows the angle just drawn: 8 at 0 degrees, 0 at 90 and -8 at 180.
    EXPECT_DOUBLE_EQ(value(p, J), cos_degrees(value(p, I)) * 8.0);
}

TEST_F(Prizes, TheSlashMovesLeftForTwoAndThreeDigitsNeeded)
{
    FrameObject *slash = data(TYPE_HUDPRIZECOUNTSLASH_217);
    FrameObject *needed = data(TYPE_HUDPRIZECOUNTNEEDED_216);
    ASSERT_NE(slash, nullptr);
    ASSERT_NE(needed, nullptr);
    // Small values that differ from one another, so the effect of each can be told apart in the
    // sums below.
    value(slash, A) = 2.0;
    value(slash, B) = 1.0;
    value(slash, C) = 3.0;
    int at_nine = 0;
    // Both sides of the two limits: 9 and 10 for the second digit, 99 and 100 for the third.
    for (double n : {9.0, 10.0, 99.0, 100.0}) {
        SCOPED_TRACE(n);
        value(data(TYPE_DATAEDITOR_194), S) = n;
        tick();
        tick(); // 1866 and 1867 read the count 1865 wrote in the tick before
        // 1865: the slash at the needed count's left edge - 5 + C.
        const int base = needed->get_box_index(0) - 5 + 3;
        if (n == 9.0)
            at_nine = frame_x(slash);
        // The added shift is -15 x 2 + 3 = -27 for three digits and -7 x 2 + 3 = -11 for two, with
        // 2 and 3 being the slash's A and C. One digit has no shift.
        const int step = n >= 100 ? -15 * 2 + 3 : n >= 10 ? -7 * 2 + 3 : 0;
        EXPECT_EQ(frame_x(slash), base + step);
        // 1868: the count 9 x B left of the slash's box.
        EXPECT_EQ(frame_x(data(TYPE_HUDPRIZECOUNT_212)), slash->get_box_index(0) - 9);
    }
    // Rules out a slash that was never placed and stayed at 0.
    EXPECT_NE(at_nine, 0);
}

TEST_F(Prizes, CountersShowInGameAndHideWhenNotWanted)
{
    FrameObject *icon = data(TYPE_HUDPRIZE_211);
    FrameObject *count = data(TYPE_HUDPRIZECOUNT_212);
    // Hidden by hand, so the pass has to bring it back.
    icon->set_visible(false);
    tick();
    EXPECT_TRUE(shown(icon));
    EXPECT_EQ(value(count, E), 1.0);
    value(data(TYPE_DATAEDITOR_194), R) = 0.0;
    tick();
    EXPECT_FALSE(shown(icon));
    EXPECT_EQ(value(count, E), 0.0);
    // R is still 0 here, so it is this value alone that brings the counters back.
    value(data(TYPE_DATAGENERAL4_259), P) = 1.0;
    tick();
    EXPECT_TRUE(shown(icon)) << "forced on";
    // Icons keep their place: D at the frame width less 24 per B.
    value(icon, B) = 2.0;
    tick();
    // 854 - 24 x 2, then the effect placement adds 0.2 x B later in the pass.
    EXPECT_DOUBLE_EQ(value(icon, D), 806.0 + 0.4);
}

// ---- Glow, undo hint, clock ---------------------------------------------

TEST_F(MapPass, NamedObjectsOfStateThreeGlowOnceAndAgainAfterTheThreeDView)
{
    // The glow needs state 3, and an object also needs a name in D. The second one differs from
    // this one just by the missing name; the third shows that a text glows too.
    FrameObject *named = make(create_level_85, 0, 0);
    value(named, L) = 3.0;
    set_string(named, B, "object");
    set_string(named, D, "5level");
    FrameObject *unnamed = make(create_level_85, 0, 0);
    value(unnamed, L) = 3.0;
    set_string(unnamed, B, "object");
    FrameObject *text = make(create_level_85, 0, 0);
    value(text, L) = 3.0;
    set_string(text, B, "text");
    set_string(text, D, "6level");
    tick();
    for (FrameObject *o : {named, text}) {
        EXPECT_EQ(o->effect, 73);
        ASSERT_NE(o->shader_parameters, nullptr);
        EXPECT_EQ(o->shader_parameters->get(hash_shader_parameter("iRadius")), 0.0);
        EXPECT_EQ(o->shader_parameters->get(hash_shader_parameter("oRadius")), 1.0);
        EXPECT_EQ(o->shader_parameters->get(hash_shader_parameter("oExponent")), 10.0);
        EXPECT_EQ(o->shader_parameters->get(hash_shader_parameter("oAlpha")), 2.0);
        // Palette cell (4, 2): red 65, green 34, blue 206.
        EXPECT_EQ(o->shader_parameters->get(hash_shader_parameter("oColor")), double(65 | 34 << 8 | 206 << 16));
        // Flag 13 records that the glow has been set up, so later passes leave the object alone
        // until the flag is cleared.
        EXPECT_TRUE(flag(o, 13));
    }
    EXPECT_NE(unnamed->effect, 73) << "an object without a name gets no glow";
    // Q at 1 stands for the 3-D view. It takes the flag back but not the effect, so the glow
    // parameters are set afresh once the view is over.
    value(data(TYPE_DATASPRITE_252), Q) = 1.0;
    tick();
    EXPECT_FALSE(flag(named, 13));
    EXPECT_EQ(named->effect, 73) << "the effect stays";
    // The palette changes meanwhile; the glow takes the colour it finds.
    unsigned char *p = palette->pixels + (2 * 8 + 4) * 4;
    // With 8 cells in a row and 4 bytes in a cell, this is byte 80, the red of cell (4, 2). Red is
    // the lowest byte of oColor, so just that part changes, from 65 to 7.
    p[0] = 7;
    value(data(TYPE_DATASPRITE_252), Q) = 0.0;
    tick();
    EXPECT_TRUE(flag(named, 13));
    EXPECT_EQ(named->shader_parameters->get(hash_shader_parameter("oColor")), double(7 | 34 << 8 | 206 << 16));
}

TEST_F(MapPass, TheUndoHintIsAskedForAtTick160OnlyAndWithdrawnWhenReset)
{
    heard = {"undotooltip"};
    value(gen2(), C) = 1.0;
    // Ten passes beyond the limit, to show that the hint is asked for once. Ticks count from 0, so
    // the 160th is written as 159.
    for (int n = 0; n < 170; n++)
        tick();
    EXPECT_EQ(heard_so_far(), "159:undotooltip(1)");
    EXPECT_EQ(value(gen2(), E), 1.0);
    value(gen(), U) = 1.0; // a win suppresses it
    tick();
    EXPECT_EQ(heard_so_far(), "170:undotooltip(0)");
    value(gen(), U) = 0.0;
    // Not on a map.
    level(1.0);
    for (int n = 0; n < 200; n++)
        tick();
    EXPECT_EQ(heard_so_far(), "");
    EXPECT_EQ(value(gen2(), B), 0.0);
}

TEST_F(MapPass, TheClockCountsSecondsOfPlay)
{
    value(data(TYPE_DATAGENERAL4_259), N) = 0.0;
    // 125 passes are 2 x 60 + 5: two full seconds in D and 5 left over in N.
    for (int n = 0; n < 125; n++)
        tick();
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), D), 2.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), N), 5.0);
    value(gen(), C) = 3.0; // a pending exit stops it
    // More than a second's worth of passes, so a clock that was still running would have gone on
    // to 3.
    for (int n = 0; n < 100; n++)
        tick();
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), D), 2.0);
}

TEST_F(MapPass, TheUndoIconSpringsAroundItsRestExceptOnMobile)
{
    FrameObject *icon = make(create_controlicon_254, 0, 0);
    set_string(icon, B, "UndoTooltip");
    value(icon, A) = 1.0;
    // D and E hold the resting place, which the spring copies to X and Y when it starts.
    value(icon, D) = 200.0;
    value(icon, E) = 100.0;
    // Outside the range that is drawn from, so a result of 0 or more proves that a new value was
    // written.
    value(icon, F) = -1.0;
    set_string(gen(), F, "m");
    tick();
    EXPECT_EQ(value(icon, A), 1.0) << "the mobile flavour keeps it still";
    set_string(gen(), F, "release");
    tick();
    EXPECT_EQ(value(icon, A), 2.0);
    EXPECT_EQ(value(icon, X), 200.0);
    EXPECT_EQ(value(icon, Y), 100.0);
    EXPECT_GE(value(icon, F), 0.0);
    EXPECT_LE(value(icon, F), 259.0);
    EXPECT_GE(value(icon, B), -1.0);
    EXPECT_LE(value(icon, B), 1.0);
}

// ---- Fix-ups and achievements -------------------------------------------

class FixUps : public MapPass
{
protected:
    const std::string slot = ScriptFixture::save_folder() + "\\0tu.vo";
    const std::string slot_file = ScriptFixture::save_folder() + "/0tu.vo";
    INI *save() { return static_cast<INI *>(data(TYPE_INISAVE_72)); }
    void SetUp() override
    {
        MapPass::SetUp();
        // The file and the cached copy must both be gone before loading, or values of an earlier
        // test would be read again.
        std::remove(slot_file.c_str());
        INI::reset_cache(slot);
        save()->load_file(slot);
    }
    void TearDown() override
    {
        INI::reset_cache(slot);
        std::remove(slot_file.c_str());
        MapPass::TearDown();
    }
    // Writes the slot and reads it back from the disk.
    void reread()
    {
        // Values still waiting are written out before the cache is dropped. The other way round,
        // what a test had just set could be lost and the check would read old values.
        INI::save_pending();
        INI::reset_cache(slot);
        save()->load_file(slot);
    }
};

TEST_F(FixUps, ABaseWorldMapOpensItsLevelInTheSaveUnlessDone)
{
    // 0 stands for a save without the entry. It has to come first, because the rows share one slot
    // and nothing removes the entry again. Both 0 and 1 end as 2, and 3 is kept.
    for (int before : {0, 1, 3}) {
        SCOPED_TRACE(before);
        if (before != 0)
            save()->set_value_int("tuvo", "264level", before);
        reread();
        set_string(gen(), C, "264level");
        value(gen(), L) = 2.0;
        tick();
        reread();
        // The fallback of -1 would show that the entry was never written.
        EXPECT_EQ(save()->get_value_int("tuvo", "264level", -1), before == 3 ? 3 : 2);
    }
    // Another world's map of the same name is left alone.
    save()->set_value_int("pack", "264level", 0);
    set_string(gen(), B, "pack");
    value(gen(), L) = 2.0;
    tick();
    EXPECT_EQ(save()->get_value_int("pack", "264level", -1), 0);
}

TEST_F(FixUps, TheLevelTreeIsRebuiltFromTheMapIdsTheScriptsGive)
{
    heard = {"hack_tuvo_world_langtext", "rebuildleveltree", "collapseleveltree"};
    scripts.run("script_results['hack_tuvo_world_langtext'] = table.pack('Lake,Cave')");
    const struct {
        // The tree holds the maps down to the current one, so each deeper map adds an entry.
        // 106level gets no tree: it is collapsed, and that happens before the names are asked for.
        const char *level, *heard;
    } rows[] = {
        {"264level", "0:hack_tuvo_world_langtext(264level_mapid,283level_mapid) "
                     "0:rebuildleveltree({200level,264level},{???,Lake})"},
        {"283level", "0:hack_tuvo_world_langtext(264level_mapid,283level_mapid) "
                     "0:rebuildleveltree({200level,264level,283level},{???,Lake,Cave})"},
        {"304level",
         "0:hack_tuvo_world_langtext(264level_mapid,283level_mapid) "
         "0:rebuildleveltree({200level,264level,283level,304level},{???,Lake,Cave,<empty>})"},
        {"106level", "0:collapseleveltree() "
                     "0:hack_tuvo_world_langtext(264level_mapid,283level_mapid)"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.level);
        tick_number = 0;
        set_string(gen(), C, r.level);
        value(gen(), L) = 2.0;
        tick();
        EXPECT_EQ(heard_so_far(), r.heard);
        // The whole answer is kept here, even on the map that builds no tree from it.
        EXPECT_EQ(string(data(TYPE_DATAVARS_55), A), "Lake,Cave");
    }
}

TEST_F(FixUps, OnTheDepthsMapTheCursorBecomesTheWhoaEntryWithItsSavedState)
{
    // Unlike the state 1 the entries are made with, so the 3 expected below can only come from the
    // save.
    save()->set_value_int("tuvo", "327level", 3);
    FrameObject *cursor_object = level(1.0, "1level");
    // This text is what picks the object out. The second entry lacks it and must keep its own tag
    // and state.
    set_string(cursor_object, C, "cursor");
    FrameObject *other = level(1.0, "2level");
    set_string(gen(), C, "283level");
    value(gen(), L) = 2.0;
    tick();
    EXPECT_EQ(string(cursor_object, D), "327level");
    EXPECT_EQ(string(cursor_object, E), "whoa");
    EXPECT_EQ(value(cursor_object, N), 2.0);
    EXPECT_EQ(value(cursor_object, L), 3.0);
    EXPECT_EQ(value(cursor_object, M), 0.0);
    EXPECT_EQ(string(other, D), "2level");
    EXPECT_EQ(value(other, L), 1.0);
}

TEST_F(FixUps, TheMobileDepthsMapDimsItsCountersUntilTheViewTurns)
{
    set_string(gen(), B, "tuvo_m");
    set_string(gen(), F, "m");
    set_string(gen(), C, "283level");
    value(data(TYPE_DATAEDITOR_194), R) = 1.0;
    FrameObject *counter = make(create_hudcounter_285, 0, 0);
    FrameObject *icon = data(TYPE_HUDPRIZE_211);
    const struct {
        const char *flavour;
        // Dimming needs the mobile flavour together with view 0; the other rows break one of the
        // two conditions.
        double view;
        int counter_alpha, icon_alpha;
    } rows[] = {{"m", 0, 135, 175}, {"m", 1, 255, 255}, {"m", 2, 255, 255},
                {"release", 0, 255, 255}};
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.flavour) + " " + std::to_string(r.view));
        // Full again before each row, since the events would otherwise start from the dimmed value
        // of the row before.
        counter->blend_color.a = 255;
        icon->blend_color.a = 255;
        set_string(gen(), F, r.flavour);
        value(data(TYPE_DATAGENERAL3_225), S) = r.view;
        // Run alone, because a whole pass would count the view value down and the row would no
        // longer test what it says.
        frame.event_func_1917();
        frame.event_func_1918();
        EXPECT_EQ(counter->blend_color.a, r.counter_alpha);
        EXPECT_EQ(icon->blend_color.a, r.icon_alpha);
    }
}

TEST_F(FixUps, TheMobileTutorialOpensOnItsMapAndItsMenusCountDown)
{
    heard = {"submenu"};
    set_string(gen(), B, "tuvo_m");
    set_string(gen(), F, "m");
    set_string(gen(), C, "106level");
    // The sequence stage is still 0 from SetUp, which is the state in which the tutorial may open.
    frame.event_func_1920();
    EXPECT_EQ(calls_of("submenu"), "submenu(mobile_tuto2)");
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), Y), 854.0);
    EXPECT_TRUE(shown(data(TYPE_PAUSEMENUBACKGROUND_125)));
    EXPECT_FALSE(shown(cursor()));
    // Empties the record, so that the next check does not find the first submenu call again.
    ScriptFixture::reset();
    value(gen2(), R) = 2.0;
    frame.event_func_1920();
    EXPECT_EQ(calls_of("submenu"), "") << "not during a map sequence";
    set_string(data(TYPE_DATAEDITOR_194), C, "mobile_tuto2");
    value(data(TYPE_DATAEDITOR_194), H) = 2.0;
    // Both events run, yet the countdown drops by one, from 2 to 1.
    frame.event_func_1921();
    frame.event_func_1919();
    EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), H), 1.0) << "only the open menu's countdown";
    // The base world's edge goes once the view has turned on "338level".
    set_string(gen(), B, "tuvo");
    set_string(gen(), C, "338level");
    FrameObject *edge = make(create_edge_75, 0, 0);
    // Makes sure that the edge was visible before, or the last check would prove nothing.
    ASSERT_TRUE(shown(edge));
    value(data(TYPE_DATAGENERAL3_225), S) = 2.0;
    frame.event_func_1922();
    EXPECT_FALSE(shown(edge));
}

// Fixture that puts a recording store in place for the ending. It is emptied after the start, so a
// test sees just the unlocks it causes itself, and stopped before the rest is torn down.
class EndAchievements : public MapPass
{
protected:
    StoreStandIn store;
    void SetUp() override
    {
        MapPass::SetUp();
        store.start();
        store.forget();
    }
    void TearDown() override
    {
        store.stop();
        MapPass::TearDown();
    }
};

TEST_F(EndAchievements, TheEndingsAchievementsAtTheirTicksAndNeverOnMobile)
{
    FrameObject *ending = data(TYPE_DATAENDING_253);
    const struct {
        const char *flavour;
        // Two separate conditions: H at 3 with B at 5, and A at 3 with B at 900. The rows beside
        // them miss by one, with B at 6 or A at 2, and the mobile rows meet them and still unlock
        // nothing.
        double a, h, b;
        const char *unlocks;
    } rows[] = {
        {"release", 0, 3, 5, "TUVO_DONE"}, {"release", 0, 3, 6, ""},
        {"release", 3, 0, 900, "TUVO_END"}, {"release", 2, 0, 900, ""},
        {"m", 3, 3, 5, ""}, {"m", 3, 0, 900, ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.flavour) + " " + std::to_string(r.b));
        set_string(gen(), F, r.flavour);
        value(ending, A) = r.a;
        value(ending, H) = r.h;
        value(ending, B) = r.b;
        // Both events run for each row, so the expected text also shows that the other one kept
        // still.
        frame.event_func_1914();
        frame.event_func_1915();
        EXPECT_EQ(store.unlocks(), r.unlocks);
        // Emptied for the next row, or its result would include the unlocks of this one.
        store.forget();
    }
}

} // namespace
