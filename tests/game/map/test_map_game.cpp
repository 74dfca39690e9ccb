// The map screen on real input under Xvfb: keys pushed into SDL's queue, a
// virtual gamepad and the mouse go through the game's poll each tick, the
// control events turn them into the control values and the map's events
// act on them in the same passes the game runs; the debug keys of play act
// on the keys themselves. The recording scripts stand in for the rules.
#include "game/realinput.h"

#include "objects/listext.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Each test stages objects and values on a frame, pushes input, runs whole ticks and compares the
// recorded script calls and the objects' values with what is expected. MapGame puts the frame into
// play with known values and no save slot on disk, so a test states just what differs. A press and
// its release are pushed with at least one tick between them, since how long a key stays down is
// part of what is tested. The chooser tests call open_chooser() before any key is meant to move
// the selection.
constexpr int UP = 1073741906, DOWN = 1073741905, RETURN = 13;
constexpr int LCTRL = SDLK_LCTRL, LSHIFT = SDLK_LSHIFT, BACKSLASH = SDLK_BACKSLASH;
constexpr int KEY_V = SDLK_v, KEY_M = SDLK_m;

class MapGame : public RealInputPadFrame
{
protected:
    // One slot in two spellings: the backslash path is the one handed to INI for loading and cache
    // resets, the forward-slash path is for the C library and for reading the file back. Change
    // both together, or the clean-up removes a different file from the one the game wrote.
    const std::string slot = ScriptFixture::save_folder() + "\\0tu.vo";
    const std::string slot_file = ScriptFixture::save_folder() + "/0tu.vo";

    void SetUp() override
    {
        // A fatal assertion in the base set-up ends just that function, so the check after the
        // call is what keeps the rest from running on a half-made frame.
        RealInputPadFrame::SetUp();
        if (HasFatalFailure())
            return;
        // As the start events give it.
        comma_parser(&frame)->add_delimiter(",");
        default_bindings();
        frame.group_editor = false;
        frame.group_play = true;
        frame.group_title = false;
        set_string(data(TYPE_DATAEDITOR_194), C, "ingame");
        // The sweep has to come before the single assignments below; run later, it would set J of
        // TYPE_DATAGENERAL_1 back from 24 to 0.
        for (int type : {TYPE_DATAGENERAL_1, TYPE_DATAGENERAL2_153, TYPE_DATAGENERAL3_225,
                         TYPE_DATAGENERAL4_259, TYPE_DATAVARS_55, TYPE_DATAEDITOR2_241})
            for (int l = A; l <= Z; l++)
                set_value(data(type), Letter(l), 0.0);
        for (Letter l : {O, P, R, S, H})
            value(data(TYPE_DATAEDITOR_194), l) = 0.0;
        value(data(TYPE_DATAGENERAL_1), J) = 24.0;
        value(data(TYPE_DATAGENERAL3_225), F) = 0.0;
        set_string(data(TYPE_DATAGENERAL_1), B, "tuvo");
        set_string(data(TYPE_DATAGENERAL_1), I, "tuvo");
        // The file goes first, then the cached copy, then the load, so values that an earlier test
        // completed cannot come back from disk or from memory.
        std::remove(slot_file.c_str());
        INI::reset_cache(slot);
        save()->load_file(slot);
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp failed fatally, so the slot is touched only if
        // the frame had really started.
        if (started) {
            INI::reset_cache(slot);
            std::remove(slot_file.c_str());
        }
        RealInputPadFrame::TearDown();
    }
    INI *save() { return static_cast<INI *>(data(TYPE_INISAVE_72)); }
    FrameObject *button(const char *params, int y)
    {
        // A holds the parameters and B the group shared by the chooser's entries. In a pair such
        // as "2,27" the part after the comma is the number that entering the level stores.
        FrameObject *b = frame.add_object(create_editoreditorbutton_206(300, y), 1);
        set_string(b, A, params);
        set_string(b, B, "MultipleLevels");
        value(b, O) = 0.0;
        return b;
    }
    void open_chooser()
    {
        // This replaces the "ingame" that SetUp left in C. Entries count from 0: return is 0,
        // "1,15" is 1 and "2,27" is 2, which matches the 2 put in E, and the selection starts on
        // return.
        set_string(data(TYPE_DATAEDITOR_194), C, "enterlevel_multiple");
        value(data(TYPE_DATAEDITOR2_241), E) = 2.0;
        button("return", 100);
        button("1,15", 150);
        button("2,27", 200);
        value(data(TYPE_INTROSELECTOR_193), A) = 0.0;
    }
    double chosen() { return value(data(TYPE_INTROSELECTOR_193), A); }
};

TEST_F(MapGame, ReturnOnTheMapHandsTheConfirmToTheCursorOnceWhileHeld)
{
    // The cursor script is handed this object's handle, so its printed form is taken beforehand to
    // build the expected call text.
    const std::string vars = ScriptFixture::shown(handle(data(TYPE_DATAVARS_55)));
    push_key(RETURN, true);
    tick();
    EXPECT_EQ(calls_of("mapcursor_enter"), "") << "keys reach play a tick later";
    tick();
    EXPECT_EQ(calls_of("mapcursor_enter"), "mapcursor_enter(" + vars + ")");
    // Return stays down for eight more ticks; a held key must not confirm again.
    for (int n = 0; n < 8; n++) {
        tick();
        EXPECT_EQ(calls_of("mapcursor_enter"), "");
    }
    push_key(RETURN, false);
    tick();
    // The lock of the last entry is over: a new press enters again.
    push_key(RETURN, true);
    // The first tick takes the key in and the second acts on it, as at the start of the test.
    tick();
    tick();
    EXPECT_EQ(calls_of("mapcursor_enter"), "mapcursor_enter(" + vars + ")");
    push_key(RETURN, false);
    tick();
}

TEST_F(MapGame, AHeldArrowStepsTheChooserEveryTenTicksAndReturnEntersTheLevel)
{
    open_chooser();
    push_key(DOWN, true);
    std::vector<double> seen;
    // 23 ticks are enough to see three steps: index 1 moves 0 to 1, index 11 moves 1 to 2, and
    // index 21 wraps 2 to 0.
    for (int n = 0; n < 23; n++) {
        tick();
        seen.push_back(chosen());
    }
    push_key(DOWN, false);
    tick();
    // Seen from the second tick; then every 10 ticks, wrapping after 2.
    EXPECT_EQ(seen[0], 0.0);
    EXPECT_EQ(seen[1], 1.0);
    EXPECT_EQ(seen[10], 1.0);
    EXPECT_EQ(seen[11], 2.0);
    EXPECT_EQ(seen[21], 0.0) << "down from the last entry wraps to return";
    push_key(UP, true);
    tick();
    tick();
    push_key(UP, false);
    tick();
    EXPECT_EQ(chosen(), 2.0) << "up from return wraps to the last entry";
    for (int n = 0; n < 6; n++)
        tick();
    push_key(RETURN, true);
    tick();
    tick();
    EXPECT_EQ(calls_of("closemenu"), "closemenu()");
    // Up left the selection on entry 2, whose parameters are "2,27", so 27 arrives here. The
    // checks after it show that the selection is back at 0.
    EXPECT_EQ(value(data(TYPE_DATAVARS_55), A), 27.0);
    EXPECT_EQ(chosen(), 0.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), D), -1.0);
    push_key(RETURN, false);
    tick();
}

TEST_F(MapGame, ThePadsDpadMovesTheChooserAndItsButtonClosesOnReturn)
{
    attach_pad();
    // A fatal failure inside attach_pad() returns from that helper alone; without this check the
    // test would go on with no pad.
    if (HasFatalFailure())
        return;
    open_chooser();
    for (int n = 0; n < 6; n++)
        tick();
    // Up from entry 0 wraps to 2, and the later down from 2 wraps back to 0, so both ends of the
    // list are crossed and the button is pressed on return.
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    tick();
    tick();
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    tick();
    EXPECT_EQ(chosen(), 2.0);
    for (int n = 0; n < 10; n++)
        tick();
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    tick();
    tick();
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    tick();
    EXPECT_EQ(chosen(), 0.0);
    for (int n = 0; n < 6; n++)
        tick();
    // Entering a level would end the map's unlock sequence.
    value(data(TYPE_DATAGENERAL2_153), R) = 2.0;
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    tick();
    EXPECT_EQ(calls_of("closemenu"), "closemenu()") << "the pad's press acts in its tick";
    EXPECT_EQ(value(data(TYPE_DATAGENERAL2_153), R), 2.0) << "return enters nothing";
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    tick();
}

TEST_F(MapGame, CtrlShiftBackslashCompletesTheOpenLevelsOnlyWithDebugOn)
{
    // The states cover both outcomes: 2 and 1 are raised to 3, while 0 marks a closed level that
    // must stay out of the save.
    const struct {
        const char *name;
        int state;
    } levels[] = {{"1level", 2}, {"2level", 0}, {"3level", 1}};
    std::vector<FrameObject *> made;
    for (const auto &l : levels) {
        FrameObject *o = frame.add_object(create_level_85(0, 0), 1);
        set_string(o, D, l.name);
        value(o, L) = l.state;
        made.push_back(o);
    }
    // The completing row must stay last. It writes "3" to the slot and to the objects, and every
    // earlier row expects empty entries and an unchanged state of 2.
    const struct {
        const char *what;
        int debug;
        std::vector<int> keys;
        bool completes;
    } rows[] = {
        {"backslash alone", 1, {BACKSLASH}, false},
        {"with Ctrl only", 1, {LCTRL, BACKSLASH}, false},
        {"with Shift only", 1, {LSHIFT, BACKSLASH}, false},
        {"debug off", 0, {LCTRL, LSHIFT, BACKSLASH}, false},
        {"debug 2", 2, {LCTRL, LSHIFT, BACKSLASH}, false},
        {"both modifiers, debug on", 1, {LCTRL, LSHIFT, BACKSLASH}, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        settings()->set_value_int("settings", "debug", r.debug);
        // Modifiers stand before the backslash in each row, so they are already down when it
        // arrives, and the whole chord reaches the same tick.
        for (int k : r.keys)
            push_key(k, true);
        tick();
        for (int k : r.keys)
            push_key(k, false);
        tick();
        // Pending changes are flushed first, then a separate INI parses the file itself, so the
        // check covers what reached the disk and not what the game's own object holds.
        INI::save_pending();
        INI check(0, 0, 0);
        check.load_string(read_whole_file(slot_file), false);
        EXPECT_EQ(check.get_string("tuvo", "1level"), r.completes ? "3" : "");
        EXPECT_EQ(check.get_string("tuvo", "2level"), "") << "a closed level stays closed";
        EXPECT_EQ(check.get_string("tuvo", "3level"), r.completes ? "3" : "");
        EXPECT_EQ(value(made[0], L), r.completes ? 3.0 : 2.0);
    }
}

TEST_F(MapGame, ADebugClickSendsTheCellOfTwentyFourPixelsUnderTheMouse)
{
    FrameObject *corner = data(TYPE_GAMETOPLEFT_239);
    corner->set_x(100);
    corner->set_y(50);
    // Columns are the distance from the corner divided by 24 and cut toward zero: 49 / 24 gives 2,
    // and -23 / 24 gives 0, where rounding down would give -1. The mouse is always 30 pixels below
    // the corner, so the row is 30 / 24 = 1.
    const struct {
        int dx, expect_column;
    } rows[] = {{-23, 0}, {0, 0}, {23, 0}, {24, 1}, {49, 2}};
    settings()->set_value_int("settings", "debug", 0);
    ASSERT_TRUE(warp(100 + 30, 50 + 30));
    push_button(1, true);
    tick();
    push_button(1, false);
    tick();
    EXPECT_EQ(calls_of("debugpoint"), "") << "debug off";
    settings()->set_value_int("settings", "debug", 1);
    for (const auto &r : rows) {
        SCOPED_TRACE(r.dx);
        ASSERT_TRUE(warp(100 + r.dx, 50 + 30));
        push_button(1, true);
        tick();
        // The calls are taken while the button is still down, so the tick of the release cannot
        // affect what is compared.
        const std::string sent = calls_of("debugpoint");
        push_button(1, false);
        tick();
        EXPECT_EQ(sent, "debugpoint(" + std::to_string(r.expect_column) + ",1)");
    }
}

// V lists the rules and Ctrl+M wins the level, each only with the debug
// setting at exactly 1; the win also clears flag 9 of the level's objects.
TEST_F(MapGame, VListsTheRulesAndCtrlMWinsOnlyWithDebugOn)
{
    FrameObject *unit = frame.add_object(create_level_85(0, 0), 1);
    ListObject *list = static_cast<ListObject *>(data(TYPE_DEBUGLIST_11));
    const struct {
        const char *what;
        int debug;
        std::vector<int> keys;
        std::string rules, victory;
    } rows[] = {
        {"V, debug off", 0, {KEY_V}, "", ""},
        {"V, debug 2", 2, {KEY_V}, "", ""},
        {"V, debug on", 1, {KEY_V}, "listrules()", ""},
        {"M alone", 1, {KEY_M}, "", ""},
        {"Ctrl+M, debug off", 0, {LCTRL, KEY_M}, "", ""},
        {"Ctrl+M, debug on", 1, {LCTRL, KEY_M}, "", "victory()"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        settings()->set_value_int("settings", "debug", r.debug);
        // Flag and list line are set up anew for each row, because the winning row clears the flag
        // and the listing row empties the list.
        set_flag(unit, 9, true);
        list->add_line("old");
        // Counted after adding a line, so it is at least 1 and an emptied list can be told from an
        // untouched one.
        const int lines = list->get_count();
        for (int k : r.keys)
            push_key(k, true);
        // One tick is enough here: these debug keys act in the tick that takes them in, unlike
        // Return on the map, which needs a second.
        tick();
        EXPECT_EQ(calls_of("listrules"), r.rules);
        EXPECT_EQ(calls_of("victory"), r.victory);
        EXPECT_EQ(list->get_count(), r.rules.empty() ? lines : 0)
            << "the rules are listed into an emptied list";
        EXPECT_EQ(flag(unit, 9), r.victory.empty());
        for (int k : r.keys)
            push_key(k, false);
        tick();
    }
    settings()->set_value_int("settings", "debug", 0);
}

} // namespace
