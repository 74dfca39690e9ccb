// The menu buttons as the "buttonpress" pass meets them, on the frame with
// the recording scripts: for a menu and a button, which script calls, which
// fast loops and which save file follow; a press acts once; a held
// "continue" starts one transition; and the buttons that copy and delete
// level files keep to the level's own files, whatever the names say.
#include "game/loopharness.h"
#include "game/menus/menus.h"
#include "game/flow/saveslots.h"

#include "objects/editext.h"
#include "objects/ini.h"
#include "platform.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Loops of other parts that the buttons start: recorded, not run.
const FastLoop stood_in[] = {
    LOOP_TRANSITION, LOOP_CHECKSAVESLOT, LOOP_OPENSAVESLOT, LOOP_CLEAR,
    LOOP_GIVENAME,   LOOP_ERASE,         LOOP_ERASE_CUSTOM, LOOP_ERASE_CUSTOM_SINGLE};
// The loops started by the press under test, in order, whether or not they were allowed to run.
// LOOP_BUTTONPRESS itself is left out.
std::vector<FastLoop> started;
// The pass under test has to run, so it is let through unrecorded. The others are noted, and the
// return value decides the rest: those in stood_in stop here, while loops such as LOOP_HIDETITLE
// are recorded and run as well.
bool record_loop(Frames *, FastLoop loop)
{
    if (loop == LOOP_BUTTONPRESS)
        return false;
    started.push_back(loop);
    return std::find(std::begin(stood_in), std::end(stood_in), loop) !=
           std::end(stood_in);
}

// The stream is a temporary, so the file is closed and complete when the statement ends. Binary
// mode keeps the bytes as given. The folder has to exist already.
void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names under a folder, walked whole, sorted: "a", "sub/b" ...
void walk(const std::string &root, const std::string &prefix,
          std::vector<std::string> &out)
{
    DIR *dir = opendir((root + "/" + prefix).c_str());
    // A folder that cannot be opened adds no names, so a missing root gives an empty list.
    if (dir == nullptr)
        return;
    while (dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        // The folder's own entry and its parent's have to be skipped, or the walk would go round
        // without end.
        if (name == "." || name == "..")
            continue;
        const std::string rel = prefix.empty() ? name : prefix + "/" + name;
        // Goes down with the path relative to root, so the names in out stay free of the scratch
        // folder's own path. An empty folder leaves no trace in the list.
        if (e->d_type == DT_DIR)
            walk(root, rel, out);
        else
            out.push_back(rel);
    }
    closedir(dir);
}

// Sorted because readdir gives names in no fixed order, and the tests compare whole lists.
std::vector<std::string> tree(const std::string &root)
{
    std::vector<std::string> out;
    walk(root, "", out);
    std::sort(out.begin(), out.end());
    return out;
}

// The using lines make the base class's members public, so that the lambdas in the table of
// presses can reach them through a MenuPress reference.
class MenuPress : public LoopFrame
{
public:
    using LoopFrame::data;
    using LoopFrame::frame;
    using LoopFrame::make;
    using LoopFrame::scripts;
    using LoopFrame::set_groups;
    const std::string &folder = ScriptFixture::save_folder();
    // Catches the log from construction on, so that a test can ask with contains() whether a
    // refusal was reported.
    LogCapture log;

    void SetUp() override
    {
        LoopFrame::SetUp();
        // The global save and the three slot files, numbered from 0. Files left by an earlier test
        // would otherwise supply keys to this one.
        for (const char *name : {"tu.vo", "0tu.vo", "1tu.vo", "2tu.vo"}) {
            std::remove((folder + "/" + name).c_str());
            // Removing the file is not enough, as the INI class keeps contents in a cache by path.
            INI::reset_cache(folder + "\\" + name);
        }
        // Each test starts on the global file, which is why "tu.vo" is what the table expects
        // wherever a press does not switch slots.
        save()->load_file(global_save_path());
        // The title animation of the start is over.
        each(&frame, TYPE_INTROGAMEJAM_180, [](FrameObject *o) { o->destroy(); });
        // The animation must be off the frame before a press, since main-menu buttons do nothing
        // while one of its objects exists.
        frame.clean_instances();
        // Just the title group is on, as the main-menu buttons need it. Tests of the level menus
        // turn it off again.
        set_groups(false, false, true);
        started.clear();
        loop_hook = record_loop;
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        loop_hook = nullptr;
        clipboard_this_frame = false;
        LoopFrame::TearDown();
    }
    INI *save() { return save_ini(&frame); }
    std::string save_name()
    {
        const std::string &f = save()->filename;
        // The part after the last slash. With no slash, find_last_of gives npos, and npos + 1
        // wraps to 0, so the whole name is returned.
        return f.substr(f.find_last_of('/') + 1);
    }
    // One press of button in menu, as the framework hands it to the pass.
    void press(const std::string &menu, const std::string &button)
    {
        set_string(data(TYPE_DATAEDITOR_194), C, menu);
        set_string(data(TYPE_DATAEDITOR2_241), C, button);
        // H at 0 makes the press a new one. The event that takes it sets 1, and the events after
        // it in the pass then leave the button alone.
        set_value(data(TYPE_DATAEDITOR2_241), H, 0.0);
        frame.start_loop(LOOP_BUTTONPRESS, 1);
    }
    // The menu cooldown run out, as ticks go by between presses.
    void cool_down() { set_value(data(TYPE_DATAEDITOR_194), H, 0.0); }
    // Stays false for a press that no event took, and for a few, such as "quit", that act without
    // marking it.
    bool consumed() { return value(data(TYPE_DATAEDITOR2_241), H) == 1.0; }
    FrameObject *g() { return data(TYPE_DATAGENERAL_1); }
};

// What one press leads to.
struct PressRow {
    const char *what;
    const char *menu, *button;
    // Runs after a fresh SetUp and before the press, and sets up whatever differs from the plain
    // title screen.
    std::function<void(MenuPress &)> given;
    // The full text of the script calls in order, so an extra call fails the row as well as a
    // missing one.
    const char *calls;
    // Compared whole with started, so the order of the loops counts too.
    std::vector<FastLoop> loops;
    const char *save_file; // the file the save INI holds afterwards
    // Looks at what the press left behind in the data objects, and puts back what would disturb a
    // later row.
    std::function<void(MenuPress &)> then;
};

TEST_F(MenuPress, EachButtonCallsStartsAndSwitchesTheSaveFileAsItsMenuWants)
{
    auto none = [](MenuPress &) {};
    // Each row is one press. Rows with no calls and no loops matter as much as the others: they
    // hold the cases where a button must do nothing, such as a box with slot 3, which lies beyond
    // the slots 0 to 2.
    const std::vector<PressRow> rows = {
        {"continue",
         "main",
         "continue",
         [](MenuPress &t) {
             FrameObject *box = t.make(create_continuebox_369);
             // A of the box is the pack to go on with and B the slot. Slot 2 is the file 2tu.vo,
             // so the save has to be switched before the transition starts.
             set_string(box, A, "mypack");
             set_value(box, B, 2.0);
         },
         "",
         {LOOP_TRANSITION},
         "2tu.vo",
         [](MenuPress &t) {
             EXPECT_EQ(string(t.g(), B), "mypack");
             // T tells the transition what it leads to. The rows expect 4 for a world, 15 for the
             // credits and 60 for a single level.
             EXPECT_EQ(value(t.g(), T), 4.0);
             EXPECT_EQ(value(t.data(TYPE_DATAGENERAL2_153), W), 2.0);
         }},
        {"continue from a box naming no slot",
         "main",
         "continue",
         [](MenuPress &t) { set_value(t.make(create_continuebox_369), B, 3.0); },
         "",
         {},
         "tu.vo",
         [](MenuPress &t) { EXPECT_FALSE(t.consumed()); }},
        {"start",
         "main",
         "start",
         none,
         "submenu(start_new)",
         {LOOP_HIDETITLE},
         "tu.vo",
         none},
        {"start of the mobile flavour",
         "main",
         "start",
         [](MenuPress &t) {
             // The same button leads to the slots menu here, with the slot used last already
             // chosen.
             set_string(t.g(), F, "m");
             t.save()->set_value_int("tuvo", "lastslot", 2);
         },
         "submenu(slots)",
         {LOOP_HIDETITLE},
         "tu.vo",
         [](MenuPress &t) { EXPECT_EQ(value(t.data(TYPE_DATAEDITOR2_241), C), 2.0); }},
        {"custom",
         "main",
         "custom",
         [](MenuPress &t) { set_value(t.data(TYPE_DATAGENERAL2_153), W, 1.0); },
         "changemenu(playlevels)",
         {LOOP_HIDETITLE},
         "1tu.vo",
         [](MenuPress &t) {
             // The name left for the reselect step, which hands it to findmenupos once the new
             // menu is up.
             EXPECT_EQ(string(t.data(TYPE_DATAEDITOR4_352), I),
                       "customlevels_play_single");
         }},
        {"editor",
         "main",
         "editor",
         [](MenuPress &t) { t.save()->load_file(slot_save_path(0)); },
         "changemenu(editor_start)",
         {LOOP_HIDETITLE, LOOP_CLEAR},
         "tu.vo",
         [](MenuPress &t) { EXPECT_EQ(value(t.g(), C), 5.0); }},
        {"quit",
         "main",
         "quit",
         none,
         "",
         {},
         "tu.vo",
         [](MenuPress &t) {
             // Taken back below, so that the request to quit does not reach the rows that follow.
             EXPECT_TRUE(t.frame.quit);
             EXPECT_FALSE(t.consumed());
             t.frame.quit = false;
         }},
        {"settings",
         "main",
         "settings",
         none,
         "submenu(settings)",
         {LOOP_HIDETITLE},
         "tu.vo",
         [](MenuPress &t) {
             // The settings menu leaves the title group, so its buttons can no longer act behind
             // it.
             EXPECT_FALSE(t.frame.group_title);
             EXPECT_EQ(value(t.g(), C), 1.0);
         }},
        {"credits",
         "main",
         "credits",
         none,
         "",
         {LOOP_TRANSITION},
         "tu.vo",
         [](MenuPress &t) {
             EXPECT_EQ(value(t.g(), T), 15.0);
             EXPECT_EQ(string(t.g(), B), "tuvo");
         }},
        {"a main-menu button during the title animation",
         "main",
         "start",
         [](MenuPress &t) { t.make(create_introgamejam_180); },
         "",
         {},
         "tu.vo",
         none},
        {"a main-menu button outside the title",
         "main",
         "start",
         [](MenuPress &t) { t.set_groups(false, true, false); },
         "",
         {},
         "tu.vo",
         none},
        {"watch the intro",
         "watchintro",
         "yes",
         [](MenuPress &t) {
             // The slot holds an old game. Both of its keys are there to show that the section is
             // emptied before the new "intro" key is written, and that the slot's file stays
             // loaded.
             t.save()->load_file(slot_save_path(1));
             t.save()->set_value_int("tuvo", "0level", 0);
             t.save()->set_value_int("tuvo", "old", 7);
         },
         "",
         {LOOP_OPENSAVESLOT},
         "1tu.vo",
         [](MenuPress &t) {
             EXPECT_EQ(t.save()->get_string("tuvo", "intro"), "0");
             EXPECT_EQ(t.save()->get_string("tuvo", "old"), "");
         }},
        {"the main game",
         "start_new",
         "Main,tuvo",
         none,
         "",
         {LOOP_CHECKSAVESLOT},
         "tu.vo",
         none},
        {"the main game in remove mode",
         "start_new",
         "Main,tuvo",
         [](MenuPress &t) { set_value(t.data(TYPE_DATAEDITOR_194), B, 1.0); },
         "",
         {},
         "tu.vo",
         [](MenuPress &t) { EXPECT_FALSE(t.consumed()); }},
        {"a level pack",
         "start_new",
         "Pack,mypack",
         none,
         "closemenu();changemenu(ingame)",
         {LOOP_TRANSITION},
         "tu.vo",
         [](MenuPress &t) {
             // The button's text is split at the comma: the second part is the folder of the world
             // to open.
             EXPECT_EQ(string(t.g(), B), "mypack");
             EXPECT_EQ(value(t.g(), T), 4.0);
         }},
        {"a level pack in remove mode",
         "start_new",
         "Pack,mypack",
         [](MenuPress &t) { set_value(t.data(TYPE_DATAEDITOR_194), B, 1.0); },
         "submenu(playlevels_pack_deleteconfirm)",
         {},
         "tu.vo",
         [](MenuPress &t) {
             // The pack's name is kept here for the confirm menu, as the "yes" button there does
             // not carry it.
             EXPECT_EQ(string(t.data(TYPE_DATAEDITOR3_323), C), "mypack");
         }},
        {"five pages on, clamped",
         "start_new",
         "scroll_right2",
         [](MenuPress &t) {
             // D is the current page and R the last one. Five pages on from 3 would be 8, which is
             // held at 5.
             set_value(t.data(TYPE_DATAEDITOR3_323), D, 3.0);
             set_value(t.data(TYPE_DATAEDITOR3_323), R, 5.0);
         },
         "changemenu(start_new,5)",
         {},
         "tu.vo",
         [](MenuPress &t) { EXPECT_EQ(value(t.data(TYPE_DATAEDITOR2_241), Y), 854.0); }},
        {"one page back, unbounded",
         "playlevels_single",
         "scroll_left",
         none,
         "changemenu(playlevels_single,-1)",
         {},
         "tu.vo",
         none},
        {"the remove toggle",
         "playlevels_pack",
         "remove",
         none,
         "makeselection({,remove},2)",
         {},
         "tu.vo",
         none},
        {"the second slot",
         "slots",
         "s2",
         none,
         "",
         {LOOP_CHECKSAVESLOT},
         "1tu.vo",
         [](MenuPress &t) {
             // Changes to an INI are held back until this call, so the file on disk has to be
             // brought up to date before it is read.
             INI::save_pending();
             // The slot is remembered in the global file although the save in use has moved on to
             // 1tu.vo. The button s2 stands for slot 1, as the files count from 0.
             EXPECT_NE(read_whole_file(t.folder + "/tu.vo").find("lastslot=1"),
                       std::string::npos);
             EXPECT_EQ(value(t.data(TYPE_DATAGENERAL2_153), W), 1.0);
         }},
        {"erasing the second slot",
         "eraseconfirm",
         "yes",
         [](MenuPress &t) {
             FrameObject *button = t.make(create_editoreditorbutton_206);
             set_string(button, A, "1tu");
             // The confirm menu finds the slot through the handle of the button that opened it,
             // and takes the slot from that button's text "1tu".
             set_value(t.data(TYPE_DATAGENERAL4_259), M, handle(button));
             ScriptFixture::set_numbers("langtext", {});
             // Makes langtext answer "Slot", from which the erased slot's new button text "Slot 2"
             // is put together.
             t.scripts.run("script_set_result('langtext', 'Slot')");
         },
         "langtext(slot);updatebuttontext(s2,Slot 2,slots);closemenu();closemenu();"
         "changemenu(slots)",
         {LOOP_ERASE},
         "tu.vo",
         none},
        {"erasing a slot whose button is gone",
         "eraseconfirm",
         "yes",
         [](MenuPress &t) { set_value(t.data(TYPE_DATAGENERAL4_259), M, 12345.0); },
         "",
         {},
         "tu.vo",
         none},
        {"the third slot chosen for custom levels",
         "slots_playlevels",
         "3",
         none,
         "closemenu();changemenu(slots_playlevels)",
         {LOOP_SAVELASTSLOT},
         "2tu.vo",
         [](MenuPress &t) { EXPECT_EQ(value(t.data(TYPE_DATAGENERAL2_153), W), 2.0); }},
        {"a chooser button naming no slot",
         "slots_playlevels",
         "7",
         none,
         "",
         {},
         "tu.vo",
         [](MenuPress &t) { EXPECT_TRUE(t.log.contains("no slot named \"7\"")); }},
        {"back from the custom levels",
         "playlevels",
         "return",
         [](MenuPress &t) {
             // The custom-level menus run with the title group off and on a slot's file. Going
             // back has to undo both.
             t.set_groups(false, false, false);
             t.save()->load_file(slot_save_path(0));
         },
         "changemenu(main)",
         {LOOP_SHOWTITLE},
         "tu.vo",
         [](MenuPress &t) { EXPECT_TRUE(t.frame.group_title); }},
        {"a single level",
         "playlevels_single",
         "3level,two",
         [](MenuPress &t) { t.set_groups(false, false, false); },
         "changemenu(playlevels_single_wait)",
         {LOOP_TRANSITION},
         "tu.vo",
         [](MenuPress &t) {
             // The text before the comma is the level's file name and the text after it is its
             // title.
             EXPECT_EQ(string(t.g(), C), "3level");
             EXPECT_EQ(string(t.g(), D), "two");
             EXPECT_EQ(value(t.g(), T), 60.0);
         }},
        {"a pack deleted",
         "playlevels_pack_deleteconfirm",
         "yes",
         [](MenuPress &t) { t.set_groups(false, false, false); },
         "closemenu();changemenu(playlevels_pack_deleteconfirm)",
         {LOOP_ERASE_CUSTOM},
         "tu.vo",
         none},
        {"a code chosen from the list",
         "playlevels_getlist",
         "Name,ABCD-EFGH",
         [](MenuPress &t) { t.set_groups(false, false, false); },
         "closemenu()",
         {LOOP_GIVENAME},
         "tu.vo",
         [](MenuPress &t) {
             // The code goes through the clipboard, so the name entry picks it up in the same way
             // as a code pasted by the player.
             EXPECT_EQ(platform_get_clipboard(), "ABCD-EFGH");
             EXPECT_EQ(
                 static_cast<EditObject *>(t.data(TYPE_EDITORNAMING_87))->get_text(),
                 "ABCD-EFGH");
             EXPECT_TRUE(t.frame.group_editor);
         }},
    };
    for (const PressRow &r : rows) {
        SCOPED_TRACE(r.what);
        // The fixture is renewed by hand for each row. This first ends the SetUp made by the test
        // framework, or by the row before, and the SetUp of the last row is ended by the
        // framework's own TearDown.
        TearDown();
        SetUp();
        ScriptFixture::reset();
        r.given(*this);
        // Cleared after the preparation, so that loops started by it do not count as the button's.
        started.clear();
        press(r.menu, r.button);
        EXPECT_EQ(ScriptFixture::record(), r.calls);
        EXPECT_EQ(started, r.loops);
        EXPECT_EQ(save_name(), r.save_file);
        r.then(*this);
    }
}

TEST_F(MenuPress, APressActsOnceAndTheCooldownHoldsOnlyTheEventsThatTestIt)
{
    // A running cooldown, left in place for both presses below.
    set_value(data(TYPE_DATAEDITOR_194), H, 3.0);
    press("playlevels_pack", "remove");
    EXPECT_EQ(ScriptFixture::record(), "") << "the list waits for its cooldown";
    press("main", "start");
    EXPECT_EQ(ScriptFixture::record(), "submenu(start_new)") << "the main menu does not";

    // Handled once: the rest of the pass, and a second pass in the same
    // tick, leave it.
    ScriptFixture::reset();
    // The pass is started directly because press() would set H back to 0. Here it is still 1 from
    // the press before.
    set_string(data(TYPE_DATAEDITOR_194), C, "main");
    frame.start_loop(LOOP_BUTTONPRESS, 1);
    EXPECT_EQ(ScriptFixture::record(), "");
}

TEST_F(MenuPress, AHeldContinueStartsOneTransition)
{
    FrameObject *box = make(create_continuebox_369);
    set_string(box, A, "tuvo");
    // One tick of a button held down. The cooldown and O are cleared each time, so that neither of
    // them can be what keeps the second tick from starting another transition.
    auto held_tick = [&](const char *menu) {
        frame.update_count++;
        set_value(data(TYPE_DATAEDITOR_194), H, 0.0);
        set_value(g(), O, 0.0);
        press(menu, "continue");
    };
    // Four ticks in a row with the same button in the same menu count as one press.
    for (int i = 0; i < 4; i++)
        held_tick("main");
    EXPECT_EQ(started, std::vector<FastLoop>{LOOP_TRANSITION});
    // In the slots menu "continue" starts nothing, so this tick breaks the row of main-menu ticks
    // and the next one counts as a new press.
    held_tick("slots");
    held_tick("main");
    EXPECT_EQ(started, (std::vector<FastLoop>{LOOP_TRANSITION, LOOP_TRANSITION}))
        << "released, then pressed again";
}

// ---- level files ----------------------------------------------------------------------

class LevelFiles : public MenuPress
{
public:
    std::string worlds;
    void SetUp() override
    {
        MenuPress::SetUp();
        set_groups(false, false, false);
        worlds = scripts.scratch.file("Data/Worlds");
        scripts.scratch.write("Data/Worlds/levels/world_data.txt", "[general]\n");
        // This file and the one below lie outside the level folder and in a folder under it. They
        // are what names such as "../x" and "a/b" would reach.
        scripts.scratch.write("Data/Worlds/x.l", "outside");
        scripts.scratch.write("Data/Worlds/levels/a/b.l", "deeper");
        set_string(g(), B, "levels");
        // The code and the three values of vars describe the fetched level. They come back in the
        // calls to storelevelcode and to the menu that offers to play it.
        set_string(data(TYPE_DATAGENERAL4_259), B, "ABCD-EFGH");
        FrameObject *vars = data(TYPE_DATAVARS_55);
        set_string(vars, A, "Fetched");
        set_string(vars, B, "Someone");
        set_string(vars, C, "3");
    }
    // Puts the wanted parts of a download into the temporary folder. Each file is removed first,
    // so a part passed as false is really absent and not left from an earlier call.
    void fetched(bool map, bool data, bool picture)
    {
        const char *names[] = {"./Data\\Temp\\temp.l", "./Data\\Temp\\temp.ld",
                               "./Data\\Temp\\temp.png"};
        const bool present[] = {map, data, picture};
        for (int i = 0; i < 3; i++) {
            // The game's names use backslashes. They are turned into a path of this system first,
            // because the folder is cut off at the last slash below.
            const std::string path = convert_path(names[i]);
            std::remove(path.c_str());
            if (present[i]) {
                File::create_directory(path.substr(0, path.find_last_of('/')));
                // The text differs by part, 0 for the map, 1 for the data and 2 for the picture,
                // so a test can tell which file ended up under which name.
                write_file(path, std::string("fetched ") + std::to_string(i));
            }
        }
    }
    std::vector<std::string> level_files() { return tree(worlds + "/levels"); }
};

TEST_F(LevelFiles, AFetchedLevelIsKeptUnderTheNextFreeNumber)
{
    fetched(true, true, true);
    // The script's answer becomes the file name: 12 gives "12level" for all three files.
    ScriptFixture::set_numbers("findfreelevelslot", {12});
    press("playlevels_get_success", "get_save");
    EXPECT_EQ(ScriptFixture::record(),
              "findfreelevelslot();storelevelcode(12level,ABCD-EFGH);"
              "changemenu(playlevels_get_play,{Fetched,Someone,3})");
    EXPECT_EQ(level_files(),
              (std::vector<std::string>{"12level.l", "12level.ld", "12level.png", "a/b.l",
                                        "world_data.txt"}));
    EXPECT_EQ(read_whole_file(worlds + "/levels/12level.ld"), "fetched 1");
    EXPECT_EQ(string(g(), C), "12level");
    EXPECT_EQ(string(data(TYPE_DATAEDITOR_194), E), "Fetched");

    // Without a picture the level is kept all the same.
    fetched(true, true, false);
    ScriptFixture::set_numbers("findfreelevelslot", {13});
    press("playlevels_get_success", "get_save");
    EXPECT_EQ(read_whole_file(worlds + "/levels/13level.l"), "fetched 0");
    // The picture is the one part that may be missing. The next test shows that a missing map or
    // data file stops the whole step.
    EXPECT_FALSE(File::file_exists(worlds + "/levels/13level.png"));
}

TEST_F(LevelFiles, AFetchedLevelThatCannotBeKeptWholeLeavesNothing)
{
    // A level already stands under number 12, for the row in which the script wrongly offers that
    // number.
    scripts.scratch.write("Data/Worlds/levels/12level.l", "mine");
    // The script's number and the world's name are both checked before files are made. In the row
    // with the data missing, the map is there to be copied, so what was written has to be taken
    // away again.
    const struct {
        const char *what;
        double slot;
        bool map, data;
        const char *world;
    } rows[] = {{"onto an existing level", 12, true, true, "levels"},
                {"the data missing half-way", 14, true, false, "levels"},
                {"the map missing", 14, false, true, "levels"},
                {"no number", 0, true, true, "levels"},
                {"a negative number", -3, true, true, "levels"},
                {"a fraction", 2.5, true, true, "levels"},
                {"a world outside", 14, true, true, ".."},
                {"a world with a separator", 14, true, true, "levels/a"}};
    // Taken over the whole worlds folder, so that a file put into a neighbouring world would show
    // as well.
    const std::vector<std::string> before = tree(worlds);
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        fetched(r.map, r.data, true);
        set_string(g(), B, r.world);
        // A different reason to start with, so that "writeerror" is known to be set by this press.
        set_string(data(TYPE_DATAEDITOR2_241), J, "networkerror");
        ScriptFixture::reset();
        // Sets the answer straight through Lua as a float, which lets a row give a fraction such
        // as 2.5. The name has to be pushed before the value.
        LuaObject::push_str("findfreelevelslot");
        LuaObject::push_float(r.slot);
        LuaObject::call_func("script_set_result");
        press("playlevels_get_success", "get_save");
        EXPECT_EQ(ScriptFixture::record(),
                  "findfreelevelslot();changemenu(playlevels_get_fail)");
        EXPECT_EQ(string(data(TYPE_DATAEDITOR2_241), J), "writeerror")
            << "the failure menu says the level could not be written";
        EXPECT_EQ(tree(worlds), before);
        // The list of names would not show an overwritten file, so the contents are checked too.
        EXPECT_EQ(read_whole_file(worlds + "/levels/12level.l"), "mine");
    }
}

TEST_F(LevelFiles, DeletingASingleLevelTakesItsThreeFilesAndNothingElse)
{
    // A map and a picture but no .ld, so the deletion has to go on past a file that is not there.
    // The neighbour 4level must stay.
    scripts.scratch.write("Data/Worlds/levels/3level.l", "l");
    scripts.scratch.write("Data/Worlds/levels/3level.png", "png");
    scripts.scratch.write("Data/Worlds/levels/4level.l", "other");
    // B at 1 is the remove mode, in which choosing a level asks to delete it instead of playing
    // it.
    set_value(data(TYPE_DATAEDITOR_194), B, 1.0);
    press("playlevels_single", "3level,three");
    EXPECT_EQ(ScriptFixture::record(), "submenu(playlevels_single_deleteconfirm)");
    ScriptFixture::reset();
    // The list press and the confirm press are separate ticks in play. The cooldown is run out
    // between them so that it cannot swallow the second.
    cool_down();
    press("playlevels_single_deleteconfirm", "yes");
    EXPECT_EQ(ScriptFixture::record(), "closemenu();changemenu(playlevels_single)");
    // Only the last loop is looked at, as others may have been recorded on the way.
    EXPECT_EQ(started.back(), LOOP_ERASE_CUSTOM_SINGLE);
    EXPECT_EQ(string(data(TYPE_DATAEDITOR3_323), C), "3level");
    EXPECT_EQ(level_files(),
              (std::vector<std::string>{"4level.l", "a/b.l", "world_data.txt"}))
        << "the missing .ld stopped nothing";

    // Names that lead elsewhere delete nothing.
    const std::vector<std::string> before = tree(worlds);
    // The names try the parent folder with both kinds of slash, a folder below, and a missing
    // name. Two of them match files that SetUp has put there.
    for (const char *button : {"../x,f", "a/b,f", ",f", "", "..\\x,f"}) {
        SCOPED_TRACE(button);
        set_value(data(TYPE_DATAEDITOR_194), B, 1.0);
        cool_down();
        press("playlevels_single", button);
        // Splits the button's text as the menu does, with fields counted from 1. For "../x,f" the
        // first is "../x", which shows that the name did reach the delete step and was refused
        // there.
        StringParser *fields = comma_parser(&frame);
        fields->set(button);
        EXPECT_EQ(string(g(), C), fields->get_element(1)) << "the delete was asked";
        cool_down();
        press("playlevels_single_deleteconfirm", "yes");
        EXPECT_EQ(tree(worlds), before);
    }
}

} // namespace

namespace
{

TEST_F(MenuPress, APackDeleteNeverErasesTheMainWorld)
{
    // The hook would record LOOP_ERASE_CUSTOM without running it, and here the erasing itself is
    // tested.
    loop_hook = nullptr;
    set_value(data(TYPE_DATAGENERAL2_153), W, 0.0);
    save()->load_file(slot_save_path(0));
    // Both sections get the same key, so the two outcomes differ by the name alone.
    save()->set_value_int("tuvo", "1level", 3);
    save()->set_value_int("mypack", "1level", 3);
    // The name of the main world's section in place of a pack's. The loop has to refuse it and say
    // so in the log.
    set_string(data(TYPE_DATAEDITOR3_323), C, "tuvo");
    frame.start_loop(LOOP_ERASE_CUSTOM, 1);
    EXPECT_EQ(save()->get_string("tuvo", "1level"), "3");
    EXPECT_TRUE(log.contains("is no level pack"));
    set_string(data(TYPE_DATAEDITOR3_323), C, "mypack");
    // The same loop with a real pack erases that section, which shows that the first run was
    // stopped by the name, and the main world's key is still there.
    frame.start_loop(LOOP_ERASE_CUSTOM, 1);
    EXPECT_EQ(save()->get_string("mypack", "1level"), "");
    EXPECT_EQ(save()->get_string("tuvo", "1level"), "3");
}

} // namespace
