// The player's bindings and settings on the frame with the recording
// scripts: the default groups against the settings file's bytes, the
// controls array filled from them in the scripts' order, the movement
// sticks, the sliders stepping while a direction is held, a key remap,
// the control indicators, the particles setting and the language token.
#include "game/loopharness.h"
#include "game/menus/menus.h"

#include "objects/arrayext.h"
#include "objects/ini.h"
#include "objects/stringparser.h"
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_text.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// The scripts' action lists, as the game's scripts would give them:
// getinputcount(column + 1) and getcontrolname(column, row).
const char ACTION_LISTS[] = R"(
control_names = {
  [0] = {'right', 'up', 'left', 'down', 'right2', 'up2', 'left2', 'down2', 'idle', 'idle2',
         'confirm', 'confirm2', 'undo', 'undo2', 'restart', 'restart2', 'pause'},
  [1] = {'move', 'move2', 'confirm', 'confirm2', 'idle', 'idle2', 'undo', 'undo2', 'restart',
         'restart2', 'pause'},
  [2] = {'move', 'rotate', 'place', 'copy'},
  [3] = {'move', 'select'},
}
control_count = control_count or {}
function getinputcount(column)
  script_calls[#script_calls + 1] = 'getinputcount(' .. column .. ')'
  return control_count[column] or #control_names[column - 1]
end
function getcontrolname(x, y)
  script_calls[#script_calls + 1] = 'getcontrolname(' .. x .. ',' .. y .. ')'
  return (control_names[x] or {})[y + 1] or ('extra' .. y)
end
)";

// The lines of a text, blank ones and line-ending CRs dropped, sorted: the
// writer keeps no item order.
std::string sorted_lines(const std::string &text)
{
    // A final newline is added before the scan, so a last line that has no terminator of its own
    // is still collected. Text that is empty or holds only blank lines gives an empty string.
    std::vector<std::string> lines;
    std::string line;
    for (char c : text + "\n") {
        if (c == '\r')
            continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        line.clear();
    }
    // Equal lines stay side by side after the sort and none is dropped, so an item written twice
    // makes the comparison fail.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string &l : lines)
        out += l + "\n";
    return out;
}

// The items of a group in an INI text, as sorted_lines gives them.
std::string section(const std::string &text, const std::string &group)
{
    // The group name has to stand in brackets with a line feed right after it. A group that is not
    // there gives "missing", which differs from anything sorted_lines returns, since its result is
    // empty or ends in a newline. An absent group and an empty one can therefore be told apart.
    const size_t at = text.find("[" + group + "]\n");
    if (at == std::string::npos)
        return "missing";
    // The 3 stands for the two brackets and the line feed. For "gamepad" the items begin 7 + 3 =
    // 10 characters after the opening bracket.
    const size_t from = at + group.size() + 3;
    // The group ends where the next line starts with a bracket; the last group in the text has no
    // such line and runs to the end.
    const size_t end = text.find("\n[", from);
    return sorted_lines(
        text.substr(from, end == std::string::npos ? std::string::npos : end - from));
}

// The fixture for the bindings and settings tests. Each test starts without a settings file, runs
// one or more fast loops directly on the frame, and then compares the settings, the controls array
// and the script calls on record. Remap and Sliders build on it, so changes to its set-up reach
// them as well.
class Controls : public LoopFrame
{
public:
    const std::string &folder = ScriptFixture::save_folder();
    // Built from folder, which therefore has to be declared first. The INI calls use this spelling
    // with a backslash, while the plain file calls in this class use a forward slash for the same
    // file.
    std::string settings_path = folder + "\\SettingsC.txt";
    LogCapture log;

    void SetUp() override
    {
        // The base set-up comes first because settings() works on the frame. The old file and its
        // cached copy go before load_file, so that no binding of an earlier test is read back in.
        // The record is cleared last, so a test finds only the calls it caused itself.
        LoopFrame::SetUp();
        forget_settings();
        settings()->load_file(settings_path);
        scripts.run(ACTION_LISTS);
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        // ACTION_LISTS keeps a control_count table that already exists, so counts set by one test
        // could otherwise reach the next. This has to run before the base class takes the frame
        // down.
        scripts.run("control_count = nil");
        LoopFrame::TearDown();
        forget_settings();
    }
    void forget_settings()
    {
        // Removing the file alone is not enough: the INI cache is keyed by path and could still
        // hand out the old items.
        std::remove((folder + "/SettingsC.txt").c_str());
        INI::reset_cache(settings_path);
    }
    INI *settings() { return settings_ini(&frame); }
    ArrayObject *array() { return controls_array(&frame); }
    std::string saved()
    {
        // Changes to an INI can wait in memory, so they are written out before the file is read.
        // Without this the text could lag behind what settings() answers.
        INI::save_pending();
        return read_whole_file(folder + "/SettingsC.txt");
    }
    FrameObject *controls() { return data(TYPE_DATACONTROLS_202); }
    void run(FastLoop loop, int count = 1) { frame.start_loop(loop, count); }
};

// Three loops write four groups here. Keys are stored as decimal SDL keycodes: the right arrow,
// for instance, is 1073741824 + 79 = 1073741903. Each group is compared as a whole, so a surplus
// item fails the test just as a missing one does.
TEST_F(Controls, TheDefaultGroupsWithoutAGamepadAreWrittenAsTheyStand)
{
    run(LOOP_DEFAULT_KEYBOARD);
    run(LOOP_DEFAULT_GAMEPAD);
    run(LOOP_DEFAULT_GAMEPAD_EDITOR);
    const std::string text = saved();
    EXPECT_EQ(section(text, "keyboard"),
              sorted_lines(
                  "right=1073741903\nup=1073741906\nleft=1073741904\n"
                  "down=1073741905\nright2=100\nup2=119\nleft2=97\ndown2=115\nidle=32\n"
                  "idle2=13\nconfirm=32\nconfirm2=13\nundo=122\nundo2=8\nrestart=114\n"
                  "restart2=114\npause=112\n"));
    EXPECT_EQ(section(text, "gamepad"),
              sorted_lines("move=a0\nmove2=dpad\nconfirm=0\nconfirm2=2\nidle=0\nidle2=2\n"
                           "undo=1\nundo2=3\nrestart=5\nrestart2=4\npause=9\n"));
    EXPECT_EQ(
        section(text, "gamepad_editor"),
        sorted_lines(
            "move=a0\nrotate=a2\nplace=b0\ncopy=b1\ndrag=b2\nundo=b3\n"
            "scrollleft_hotbar=a4+\nscrollright_hotbar=a5+\nscrollleft_tool=b6\n"
            "scrollright_tool=b7\ncurrobjlist=b8\nquickmenu=b9\nswap=b0\nemptytile=b3\n"
            "showdir=b2\ncut=b1\nautopick=a4+\npickempty=a5+\nempty_hotbar=b7\nlock=b6\n"
            "save=b9\ntest=b8\nscrollright_layer=h0.2\nmoveall=h0.4\nscrollleft_layer=h0."
            "8\n"
            "altpress=h0.1\n"));
    EXPECT_EQ(
        section(text, "gamepad_currobjlist"),
        sorted_lines(
            "move=a0\nselect=b0\nswap=b1\ndrag=b2\ntooltip=b3\n"
            "scrollleft=a4+\nscrollright=a5+\nclosemenu=b8\ntags=b9\nremove=h0.1\n"
            "edit=h0.2\naddnew=h0.4\nsearch=h0.8\nautoadd=b6\naltsave=b5\nsettings=b4\n"
            "menu=b5\n"));
    // Writing defaults touches only the settings; the cells stay empty until a loop that fills the
    // array has run.
    EXPECT_EQ(array()->get_string(0, 0, 0), "") << "defaults alone leave the array";
}

TEST_F(Controls, ControlSetupFillsEveryColumnInTheScriptsOrder)
{
    run(LOOP_DEFAULT_KEYBOARD);
    run(LOOP_DEFAULT_GAMEPAD);
    run(LOOP_DEFAULT_GAMEPAD_EDITOR);
    // With this item gone, the lookup for column 3, row 1 has nothing to find, which is why the
    // last entry of the table below expects an empty cell.
    settings()->delete_item("gamepad_currobjlist", "select");
    ScriptFixture::reset();
    run(LOOP_CONTROLSETUP);

    const std::string calls = ScriptFixture::record();
    // Position 0 is demanded, not just presence, so control setup may call nothing before it asks
    // for the first count. The count is asked with a column number from 1, the names with one from
    // 0.
    EXPECT_EQ(calls.find("getinputcount(1);getcontrolname(0,0);getcontrolname(0,1);"), 0u)
        << calls;
    // Column 0 has 17 names, so row 16 is its last, and the count of the next column must follow
    // at once.
    EXPECT_NE(calls.find("getcontrolname(0,16);getinputcount(2);getcontrolname(1,0);"),
              std::string::npos)
        << calls;
    EXPECT_NE(calls.find("getcontrolname(2,3);getinputcount(4);getcontrolname(3,0);"
                         "getcontrolname(3,1)"),
              std::string::npos)
        << calls;
    // The cells include the first and last rows of the lists and the rows just past them: column 0
    // ends at row 16 and column 2 at row 3, so (0,17) and (2,4) have to be empty.
    const struct {
        int x, y;
        const char *cell;
    } cells[] = {{0, 0, "1073741903"}, {0, 12, "122"}, {0, 16, "112"}, {0, 17, ""},
                 {1, 0, "a0"},         {1, 1, "dpad"}, {1, 8, "5"},    {1, 10, "9"},
                 {2, 3, "b1"},         {2, 4, ""},     {3, 0, "a0"},   {3, 1, ""}};
    for (const auto &c : cells)
        EXPECT_EQ(array()->get_string(c.x, c.y, 0), c.cell) << c.x << "," << c.y;
    EXPECT_EQ(value(controls(), Q), 0.0) << "the left stick moves";
    EXPECT_EQ(value(controls(), R), -1.0) << "the d-pad moves";
}

// Of these names only "a2" and "a4" give a stick number, 2 and 4. The odd "a3", the button names,
// the d-pad and an empty item all give -1.
TEST_F(Controls, TheMovementSticksComeOnlyFromStickNames)
{
    const struct {
        const char *move;
        double q;
    } rows[] = {{"a2", 2.0},  {"a4", 4.0}, {"dpad", -1.0}, {"12", -1.0},
                {"a3", -1.0}, {"", -1.0},  {"b0", -1.0}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.move);
        settings()->set_string("gamepad", "move", r.move);
        settings()->set_string("gamepad", "move2", r.move);
        // No row expects 99, so a -1 in Q must have been written by this run and cannot be left
        // over from the row before.
        set_value(controls(), Q, 99.0);
        run(LOOP_CONTROLSETUP);
        EXPECT_EQ(value(controls(), Q), r.q);
        EXPECT_EQ(value(controls(), R), r.q);
    }
}

// The scripts may answer with any number. A count of 1000000000 is cut to 26 rows, 0 to 25, while
// -5 and 0 ask for no names at all, so getinputcount(2), (3) and (4) follow each other directly.
TEST_F(Controls, AHugeOrNegativeActionCountStaysInsideTheArray)
{
    scripts.run("control_count = {[1] = 1000000000, [2] = -5, [3] = 0, [4] = 2}");
    ScriptFixture::reset();
    run(LOOP_CONTROLSETUP);
    const std::string calls = ScriptFixture::record();
    EXPECT_NE(calls.find("getcontrolname(0,25);getinputcount(2);getinputcount(3);"
                         "getinputcount(4);getcontrolname(3,0)"),
              std::string::npos)
        << calls;
    EXPECT_EQ(calls.find("getcontrolname(0,26)"), std::string::npos);
    // The size is checked too, because a write past the edge could show up as a grown array and
    // not as a wrong cell.
    EXPECT_EQ(array()->size_x, CONTROL_COLUMNS);
    EXPECT_EQ(array()->size_y, CONTROL_ROWS);
}

// Unlike control setup, this reset does not ask the scripts for counts: after row 25 of column 2
// comes row 0 of column 3 with no getinputcount between them. The 26 and 17 rows match the number
// of items in the default gamepad_editor and gamepad_currobjlist groups. The stub answers rows
// beyond its short lists with "extra" names.
TEST_F(Controls, TheEditorPadResetRefillsItsTwoColumns)
{
    // A value other than the default "b1" is put in first; otherwise the test could not tell a
    // reset from a loop that does nothing.
    settings()->set_string("gamepad_editor", "copy", "b7");
    run(LOOP_DEFAULTPAD_EDITOR, 4);
    EXPECT_EQ(settings()->get_string("gamepad_editor", "copy"), "b1");
    EXPECT_EQ(array()->get_string(2, 3, 0), "b1");
    EXPECT_EQ(array()->get_string(3, 1, 0), "b0");
    const std::string calls = ScriptFixture::record();
    EXPECT_NE(calls.find("getcontrolname(2,25);getcontrolname(3,0)"), std::string::npos)
        << calls;
    EXPECT_NE(calls.find("getcontrolname(3,16)"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("getcontrolname(3,17)"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("getcontrolname(0,"), std::string::npos) << "no other column";
}

// ---- key remap -------------------------------------------------------------------

class Remap : public Controls
{
public:
    FrameObject *button = nullptr;
    void SetUp() override
    {
        Controls::SetUp();
        // Defaults have to be written before control setup reads them into the array. Afterwards
        // both the file and cell (0,12) hold 122 for undo, the value the tests compare against
        // when nothing should change.
        run(LOOP_DEFAULT_KEYBOARD);
        run(LOOP_CONTROLSETUP);
        ScriptFixture::reset();
        set_string(data(TYPE_DATAEDITOR_194), C, "change_keyboard");
        set_string(data(TYPE_DATAVARS_55), A, "undo");
        button = make(create_editoreditorbutton_206);
        set_string(button, A, "undo");
        // The stub answers getcontrolid with column 0 and row 12, the place of 'undo' in the first
        // action list.
        ScriptFixture::set_numbers("getcontrolid", {0, 12});
    }
};

TEST_F(Remap, AKeyBecomesTheBindingAndEscapeClearsIt)
{
    const struct {
        int key;
        const char *binding;
    } rows[] = {{13, "13"}, {27, "-1"}, {1073741906, "1073741906"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.key);
        // Clearing the record keeps each row's calls apart. The getcontrolid answer is given again
        // after every reset, as in the set-up.
        ScriptFixture::reset();
        ScriptFixture::set_numbers("getcontrolid", {0, 12});
        // An accepted key leaves O at 5, as the end of the loop body checks, so it is put back to
        // 0 before the next key is tried.
        set_value(data(TYPE_DATAGENERAL_1), O, 0.0);
        frame.last_key = r.key;
        run(LOOP_SETKEY);
        // Key 27 is stored as "-1" and not as its own code. The file and the array have to agree
        // in every row.
        EXPECT_EQ(settings()->get_string("keyboard", "undo"), r.binding);
        EXPECT_EQ(array()->get_string(0, 12, 0), r.binding);
        EXPECT_EQ(ScriptFixture::record(),
                  "getcontrolid(keyboard,undo);updatecontrolicons(false);closemenu()");
        EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), O), 5.0);
    }
    // The test sets last_key by hand, so it also puts it back to -1, the value used here for no
    // key.
    frame.last_key = -1;
}

// Each run breaks one condition: first the button's name, then the menu, then S. The earlier
// conditions are restored before the next is spoiled, so a single missing check would let key 13
// through and turn 122 into "13". The record stays empty, so not even getcontrolid may be asked.
TEST_F(Remap, NothingChangesWithoutTheActionsButtonOrOutsideTheMenu)
{
    frame.last_key = 13;
    set_string(button, A, "undo2");
    run(LOOP_SETKEY);
    set_string(button, A, "undo");
    set_string(data(TYPE_DATAEDITOR_194), C, "controls");
    run(LOOP_SETKEY);
    set_string(data(TYPE_DATAEDITOR_194), C, "change_keyboard");
    set_value(data(TYPE_DATAGENERAL_1), S, 1.0);
    run(LOOP_SETKEY);
    frame.last_key = -1;
    EXPECT_EQ(settings()->get_string("keyboard", "undo"), "122");
    EXPECT_EQ(ScriptFixture::record(), "");
}

// The two stores part ways here: the file takes "13", while cell (0,12) keeps 122 because the
// scripts named (99,99). The array must not grow to fit that cell, and the log has to say that it
// was skipped.
TEST_F(Remap, ACellOutsideTheArrayIsNotWrittenButTheFileKeepsTheBinding)
{
    ScriptFixture::set_numbers("getcontrolid", {99, 99});
    frame.last_key = 13;
    run(LOOP_SETKEY);
    frame.last_key = -1;
    EXPECT_EQ(settings()->get_string("keyboard", "undo"), "13");
    EXPECT_EQ(array()->size_x, CONTROL_COLUMNS);
    EXPECT_EQ(array()->size_y, CONTROL_ROWS);
    EXPECT_EQ(array()->get_string(0, 12, 0), "122");
    EXPECT_TRUE(log.contains("no cell (99, 99)"));
}

// ---- control indicators ------------------------------------------------------------

TEST_F(Controls, TheIndicatorsLoseTheirLevelTextsAndAskForIconTexts)
{
    FrameObject *letter = make(create_letter_49);
    set_string(letter, A, "InGame");
    FrameObject *other_letter = make(create_letter_49);
    set_string(other_letter, A, "Menu");
    FrameObject *text = make(create_hudcustomtext_319);
    set_string(text, B, "InGame");
    FrameObject *binding_icon = make(create_controlicon_254);
    set_value(binding_icon, G, 1.0);
    set_string(binding_icon, C, "undo");
    FrameObject *arrow_icon = make(create_controlicon_254);
    set_value(arrow_icon, G, 1.0);
    set_string(arrow_icon, C, "left");
    FrameObject *plain_icon = make(create_controlicon_254);
    set_string(plain_icon, C, "undo");

    run(LOOP_RESETCONTROLINDICATORS);
    // A destroyed object is only flagged at this point and can still be read, which the check of
    // the text's C value a few lines down relies on.
    EXPECT_TRUE(letter->flags & DESTROYING);
    EXPECT_FALSE(other_letter->flags & DESTROYING);
    EXPECT_TRUE(text->flags & DESTROYING);
    EXPECT_EQ(value(text, C), 2.0) << "reached before the clean-up";
    EXPECT_EQ(ScriptFixture::record(), "rewritecontrolicontext(" +
                                           ScriptFixture::shown(handle(binding_icon)) +
                                           ")");
}

// The languages alternate so that the font has to change in both directions, including back to one
// that was used before.
TEST_F(Controls, TheIndicatorsTakeTheFontOfTheLanguage)
{
    const struct {
        const char *language, *font;
    } rows[] = {{"zhcn", "Data/mergedsc.ttf"},
                {"en", "Data/merged.ttf"},
                {"zhcn", "Data/mergedsc.ttf"},
                {"fi", "Data/merged.ttf"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.language);
        // Without this the font named in an earlier row would still satisfy the search.
        log.clear();
        set_string(data(TYPE_DATAGENERAL_1), H, r.language);
        run(LOOP_RESETCONTROLINDICATORS);
        EXPECT_TRUE(log.contains(r.font)) << log.text();
        // The two checks cannot be confused: "Data/merged.ttf" is not a part of
        // "Data/mergedsc.ttf", because the dot comes straight after "merged".
        EXPECT_EQ(log.contains("mergedsc.ttf"), std::string(r.language) == "zhcn");
    }
    tuvo_reset_text();
}

// ---- sliders -------------------------------------------------------------------------

class Sliders : public Controls
{
public:
    void SetUp() override
    {
        Controls::SetUp();
        // Sliders step only with this at 1; a test further down sets it to 0 and expects the
        // slider to stand still.
        set_value(data(TYPE_DATAGENERAL2_153), F, 1.0);
        set_value(data(TYPE_DATAGENERAL_1), O, 0.0);
    }
    // f is the starting value, g the lower bound and h the upper one. The start may lie outside
    // the bounds, which some rows use on purpose.
    FrameObject *slider(const char *name, double f, double g, double h)
    {
        FrameObject *s = make(create_editorslider_226);
        set_string(s, A, name);
        set_value(s, F, f);
        set_value(s, G, g);
        set_value(s, H, h);
        return s;
    }
    // One tick with the direction held: the menu framework lowers the
    // button lock and the menu cooldown and frees the press first, then the
    // slider starters look at the held direction.
    void tick(double direction)
    {
        FrameObject *g = data(TYPE_DATAGENERAL_1);
        FrameObject *menu = data(TYPE_DATAEDITOR_194);
        FrameObject *menu2 = data(TYPE_DATAEDITOR2_241);
        // The lock drops by one per tick and stops at 0. As this happens before the events run, a
        // lock that reaches 0 in a tick no longer blocks a step in that same tick.
        if (value(g, O) > 0)
            set_value(g, O, value(g, O) - 1);
        if (value(menu2, H) == 1.0)
            set_value(menu2, H, 0.0);
        if (value(menu, H) > 0)
            set_value(menu, H, value(menu, H) - 1);
        set_value(controls(), S, direction);
        frame.event_func_2659();
        frame.event_func_2660();
    }
};

// The rate depends on the slider. "sound" goes from 40 to 44 in 4 ticks, one step a tick, while
// "delay" steps on ticks 1, 6 and 11, giving 11 after 5 ticks and 13 after 11. The file takes
// whole numbers: 7.9 on the slider is stored as "7". "autodelay" moves only in editorsettingsmenu
// with the editor group on, and never lands in the [settings] group.
TEST_F(Sliders, AHeldDirectionStepsAtTheSlidersOwnRateWithinItsBounds)
{
    const struct {
        const char *menu, *name;
        double f, g, h;
        double direction;
        int ticks;
        bool editor;
        double after;
        const char *stored; // [settings] item after the ticks, "" none
    } rows[] = {
        {"settings", "music", 99, 0, 100, 1, 3, false, 100, "100"},
        {"settings", "music", 0, 0, 100, -1, 2, false, 0, "0"},
        {"settings", "sound", 40, 0, 100, 1, 4, false, 44, "44"},
        {"settings", "sound", 8.9, 0, 100, -1, 1, false, 7.9, "7"},
        {"settings", "delay", 10, 1, 20, 1, 11, false, 13, "13"},
        {"settings", "delay", 10, 1, 20, 1, 5, false, 11, "11"},
        {"settings", "music", 150, 0, 100, 1, 1, false, 100, "100"},
        {"settings", "music", -4, 0, 100, -1, 1, false, 0, "0"},
        {"editorsettingsmenu", "autodelay", 3, 0, 10, 1, 9, true, 6, ""},
        {"editorsettingsmenu", "autodelay", 3, 0, 10, 1, 9, false, 3, ""},
        {"settings", "autodelay", 3, 0, 10, 1, 3, true, 3, ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.name) + " from " + std::to_string(r.f) + " for " +
                     std::to_string(r.ticks));
        // Every row gets a new frame and an empty settings file. Otherwise sliders of the same
        // name from earlier rows would step as well and their stored values would remain. Google
        // Test's own TearDown then matches the SetUp of the last row.
        TearDown();
        SetUp();
        set_groups(r.editor, false, !r.editor);
        set_string(data(TYPE_DATAEDITOR_194), C, r.menu);
        set_string(data(TYPE_DATAEDITOR2_241), C, r.name);
        FrameObject *s = slider(r.name, r.f, r.g, r.h);
        for (int i = 0; i < r.ticks; i++)
            tick(r.direction);
        EXPECT_EQ(value(s, F), r.after);
        EXPECT_EQ(settings()->get_string("settings", r.name), r.stored);
        EXPECT_EQ(settings()->get_string("settings", "autodelay"), "");
    }
}

// Each slider steps from its own value, 10 to 11 and 50 to 51, but they share one item in the
// file. Comparing the whole group shows that 51 is what remains there and that nothing else was
// stored.
TEST_F(Sliders, TwoSlidersOfOneNameBothStepAndTheNewestIsStored)
{
    set_groups(false, false, true);
    set_string(data(TYPE_DATAEDITOR_194), C, "settings");
    set_string(data(TYPE_DATAEDITOR2_241), C, "sound");
    FrameObject *older = slider("sound", 10, 0, 100);
    FrameObject *newer = slider("sound", 50, 0, 100);
    tick(1);
    EXPECT_EQ(value(older, F), 11.0);
    EXPECT_EQ(value(newer, F), 51.0);
    EXPECT_EQ(section(saved(), "settings"), "sound=51\n");
}

TEST_F(Sliders, NoStepWithoutASliderOfThatNameOrWhileSomethingHoldsTheMenu)
{
    set_groups(false, false, true);
    set_string(data(TYPE_DATAEDITOR_194), C, "settings");
    set_string(data(TYPE_DATAEDITOR2_241), C, "music");
    FrameObject *s = slider("sound", 10, 0, 100);
    tick(1);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), O), 0.0) << "no lock taken";
    // From here the name matches, so a step can be held back only by the condition each tick sets:
    // first the "custom" text, then F at 0. Any step that slipped through would leave 11 in the
    // slider and an item in the file.
    set_string(s, A, "music");
    set_string(data(TYPE_DATAEDITOR3_323), F, "custom");
    tick(1);
    set_string(data(TYPE_DATAEDITOR3_323), F, "");
    set_value(data(TYPE_DATAGENERAL2_153), F, 0.0);
    tick(1);
    EXPECT_EQ(value(s, F), 10.0);
    EXPECT_EQ(settings()->get_string("settings", "music"), "");
}

// ---- particles and language
// ------------------------------------------------------------

TEST_F(Controls, TheParticlesSettingRemovesOrRebuildsTheLevelsParticles)
{
    FrameObject *particle = make(create_levelparticle_224);
    INI *level = static_cast<INI *>(data(TYPE_INILEVELS_159));
    level->set_string("general", "particles", "snow");
    set_value(data(TYPE_DATAGENERAL_1), W, 1.0);
    run(LOOP_SETTINGS_PARTICLE);
    EXPECT_TRUE(particle->flags & DESTROYING);
    EXPECT_EQ(ScriptFixture::record(), "");

    set_value(data(TYPE_DATAGENERAL_1), W, 0.0);
    run(LOOP_SETTINGS_PARTICLE);
    EXPECT_EQ(ScriptFixture::record(), "levelparticles(snow)");
    level->set_string("general", "particles", "");
    run(LOOP_SETTINGS_PARTICLE);
    // The record is not cleared before the last run, so finding the same single call means that an
    // empty particles setting added none.
    EXPECT_EQ(ScriptFixture::record(), "levelparticles(snow)");
}

TEST_F(Controls, ALanguageTokenPicksItsFileUnlessTheSettingsNameOne)
{
    // Finnish is the only language with a file here, so "lang_xx" has the right form but nothing
    // to load and the code stays "en".
    scripts.scratch.write("Data/Languages/lang_fi.txt", "[general]\nname=suomi\n");
    StringParser *tokens =
        static_cast<StringParser *>(data(TYPE_STRINGPARSERSPACEQUOTE_288));
    // The space splits "other lang_fi" into two tokens; the loop below runs once per token, so the
    // language is found in second place too.
    tokens->add_delimiter(" ");
    INI *lang = static_cast<INI *>(data(TYPE_INILANG_270));
    FrameObject *g = data(TYPE_DATAGENERAL_1);
    const struct {
        const char *line, *setting;
        const char *code; // DataGeneral_1 string 7 afterwards
    } rows[] = {{"lang_fi", "", "fi"},         {"other lang_fi", "", "fi"},
                {"lang_fi", "en", "en"},       {"lang_xx", "", "en"},
                {"language_fi", "", "en"},     {"lang_../../x", "", "en"},
                {"lang_/etc/passwd", "", "en"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.line);
        set_string(g, H, "en");
        settings()->set_string("settings", "lang", r.setting);
        // The language file is dropped from the cache and the object closed before each row, so
        // that "suomi" can only come from a load made in this row.
        INI::reset_cache("./Data\\Languages\\lang_fi.txt");
        lang->close();
        tokens->set(r.line);
        run(LOOP_CMDLINE, tokens->get_count());
        EXPECT_EQ(string(g, H), r.code);
        // The file may be opened only when its code is chosen. With "en" in the settings, the name
        // stays empty although the token asks for "fi".
        EXPECT_EQ(lang->get_string("general", "name"),
                  std::string(r.code) == "fi" ? "suomi" : "");
    }
}

} // namespace
