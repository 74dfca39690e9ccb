// The scripts' file access, called from a script: keys of the five INI
// files by file key, pointing them at other files, file and folder
// listings, file tests, the text list, comma splitting, the tile map, the
// play log, the global strings and the gamepad query; and names that would
// lead out of their folder, which reach nothing.
#include "game/sheettest.h"

#include "fileops.h"
#include "generated/frame1_1.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/tilemap.h"
#include "platform.h"
#include "run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// A file outside the scratch folder's own writer: the save folder and the
// folder above it.
void write_whole_file(const std::string &path, const std::string &text)
{
    // The stream is a temporary, so the file is closed and its text written out by the end of the
    // statement. Binary mode keeps line ends as given, and an existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

// Public, for the rows of the tables.
class SheetFiles : public SheetTest
{
public:
    using SheetTest::frame;
    using SheetTest::set_groups;
    // Before anything asks for the per-user folder, so it is the fixture's.
    const std::string &save_folder = ScriptFixture::save_folder();
    // Members are built in the order they are declared, so save_folder above is fetched before
    // this object exists. Keep the two in that order.
    ScriptFixture scripts;
    LogCapture log;

    void TearDown() override { SheetTest::TearDown(); }
    void SetUp() override
    {
        SheetTest::SetUp();
        // Only the play group is on. The play log test relies on this and switches it off to show
        // that logging stops.
        set_groups(false, true, false);
        comma_parser(&frame)->add_delimiter(",");
        scripts.scratch.write("Data/Worlds/pack/a.ld", "[general]\nname=Lake\n");
        scripts.scratch.write("Data/Worlds/pack/b.ld", "");
        scripts.scratch.write("Data/Worlds/pack/world_data.txt", "");
        scripts.scratch.write("Data/Worlds/pack/sub/c.ld", "");
        scripts.scratch.write("Data/Worlds/other/d.ld", "");
        scripts.scratch.write("Data/Languages/lang_fr.txt", "[texts]\nyes=oui\n");
        // Written so that the Logs folder exists when the play log is saved into it.
        scripts.scratch.write("Logs/keep", "");
        // The objects are filled from text in memory, not from the files above. The level file is
        // named Lake and the world file Pack, so a read that went to the wrong object would show.
        ini(TYPE_INILEVELS_159)->load_string("[general]\nname=Lake\n", false);
        ini(TYPE_INIMAP_86)->load_string("[general]\nname=Pack\n", false);
        ini(TYPE_INISAVE_72)->load_string("[pack]\nlevel=3\na=1\nb=2\n[other]\nx=1\n", false);
        ini(TYPE_INISETTINGS_122)->load_string("[settings]\nmusic=80\n", false);
        ini(TYPE_INILANG_270)->load_string("[texts]\nyes=yes\n", false);
        // Clears every numeric value of the log state. Logging therefore starts switched off, and
        // a test turns it on by setting C.
        for (int l = A; l <= Z; l++)
            set_value(last(&frame, TYPE_DATALOG_230), Letter(l), 0.0);
        ScriptFixture::reset();
    }
    INI *ini(int type) { return last<INI>(&frame, type); }
    ListObject *list() { return last<ListObject>(&frame, TYPE_LEVELLIST_32); }
    ListObject *play_log() { return last<ListObject>(&frame, TYPE_LOGGINGNEW_368); }
    // The table a listing returns, sorted: the folder walk has no order.
    std::string sorted(const std::string &call)
    {
        scripts.run("local t = " + call + " table.sort(t) return script_describe(t)");
        return LuaObject::get_str_return(1);
    }
    // The name is relative to the scratch folder, so files of the game's data folder need their
    // "Data/" in front.
    std::string file(const std::string &name)
    {
        return read_whole_file(scripts.scratch.file(name));
    }
};

// One table row: "given" prepares the state, "call" is run as a script expression, "returns" is
// its described result, and "then" looks at what the call left behind.
struct Row {
    const char *what;
    std::function<void(SheetFiles &)> given;
    const char *call;
    const char *returns;
    std::function<void(SheetFiles &)> then;
};

// Stands in for "given" or "then" in rows that need no preparation or no later check, since
// run_rows calls "then" without testing for an empty function.
void nothing(SheetFiles &) {}

void run_rows(SheetFiles &t, const std::vector<Row> &rows)
{
    // Rows must not depend on each other's changes. One row deletes the save group "pack" and the
    // next still expects key b in it, so each counts on the state that SetUp leaves.
    run_script_rows(t, rows, [](SheetFiles &t, const Row &row, const std::string &got) {
        EXPECT_EQ(got, row.returns);
        row.then(t);
    });
}

TEST_F(SheetFiles, KeysOfTheFiveIniFiles)
{
    // Two kinds of failure look different to a script: an unknown file key returns no value at all
    // ("0:"), while a missing item of a known file returns one empty text ("1:string ").
    run_rows(*this, {
        {"the level file", nothing, "KS_read('level', 'general', 'name')", "1:string Lake",
         nothing},
        {"the world file", nothing, "KS_read('world', 'general', 'name')", "1:string Pack",
         nothing},
        {"the save file", nothing, "KS_read('save', 'pack', 'level')", "1:string 3", nothing},
        {"the settings", nothing, "KS_read('settings', 'settings', 'music')", "1:string 80",
         nothing},
        {"the language file", nothing, "KS_read('lang', 'texts', 'yes')", "1:string yes",
         nothing},
        {"a file key is compared exactly", nothing, "KS_read('Level', 'general', 'name')",
         "0:", nothing},
        {"a missing key reads empty", nothing, "KS_read('level', 'general', 'none')",
         "1:string ", nothing},
        {"a number is stored as its text", nothing, "KS_store('save', 'pack', 'x', 5)", "0:",
         [](SheetFiles &t) {
             EXPECT_EQ(t.ini(TYPE_INISAVE_72)->get_string("pack", "x"), "5");
             // A store only changes the object in memory and marks it as changed. Writing to disk
             // comes later.
             EXPECT_TRUE(t.ini(TYPE_INISAVE_72)->changed);
         }},
        {"a store to no file", nothing, "KS_store('saves', 'pack', 'x', 5)", "0:",
         [](SheetFiles &t) { EXPECT_EQ(t.ini(TYPE_INISAVE_72)->get_string("pack", "x"), ""); }},
        {"a save group goes", nothing, "KS_deletesave_group('pack')", "0:",
         [](SheetFiles &t) {
             EXPECT_FALSE(t.ini(TYPE_INISAVE_72)->has_group("pack"));
             EXPECT_TRUE(t.ini(TYPE_INISAVE_72)->has_group("other"));
         }},
        {"a save key goes", nothing, "KS_deletesave_item('pack', 'a')", "0:",
         [](SheetFiles &t) {
             EXPECT_FALSE(t.ini(TYPE_INISAVE_72)->has_item("pack", "a"));
             EXPECT_TRUE(t.ini(TYPE_INISAVE_72)->has_item("pack", "b"));
         }},
    });
}

// Texts that hold line breaks, "=", "[", "]" or zero bytes, stored by the
// scripts as values, item names and group names, written to disk and read
// back from there: each reads the same, and none adds or loses an item.
TEST_F(SheetFiles, TextsOfAnyBytesReadBackTheSameFromTheSaveFile)
{
    // The file is removed and its cached copy dropped before use, so nothing from an earlier run
    // can be read in place of what this test writes.
    const std::string path = save_folder + "/texts.vo";
    std::remove(path.c_str());
    INI::reset_cache(path);
    scripts.run("KS_setfile('save', 'texts.vo')");
    ASSERT_EQ(ini(TYPE_INISAVE_72)->filename, path);
    // The doubled backslashes reach the script as its own escapes, so the control bytes are made
    // there. Written out raw, the first text would open a group "zzz" and set "last" to 0, which
    // the checks on "aaa" and "zzz" would catch.
    const char *texts = "{'v\\r\\n[zzz]\\nlast=0', 'a\\rb', 'a\\nb', 'a\\r\\nb', 'x=y', '=',"
                        " '[z]', ']', 'a]b', 'a\\0b', '\\0', '\\16', '#c', ';c', '//c',"
                        " '[', 'p:q', 'caf\\195\\169'}";
    // Texts a player types keep their outer blanks and what follows a ";".
    scripts.run("typed = {' Ann ', 'Hard ; really', ' ', 'x\\t;y', ' ;', ';x ',"
                " '\\16' .. '20'}");
    // Each text is used three ways, as a value, an item name and a group name, because each stands
    // in a different place of an INI line and can be misread there in its own way.
    scripts.run(std::string("texts = ") + texts + R"(
        KS_store('save', 'aaa', 'first', '1')
        KS_store('save', 'aaa', 'crlf', texts[1])
        KS_store('save', 'aaa', 'last', '2')
        for i, t in ipairs(texts) do
            KS_store('save', 'values', 'k' .. i, t)
            KS_store('save', 'names', t, i)
            KS_store('save', t, 'item', i)
        end
        for i, t in ipairs(typed) do
            KS_store('save', 'typed', 'k' .. i, t)
        end)");
    // The pending changes go to disk first and the cached copy is dropped after that. Without the
    // second step the file would be served from memory and the test would prove nothing about
    // reading it back.
    INI::save_pending();
    INI::reset_cache(path);
    scripts.run("KS_setfile('save', 'texts.vo')");
    // Stops here if the file did not load, since the comparisons below would then report every
    // text as wrong.
    ASSERT_FALSE(ini(TYPE_INISAVE_72)->get_string("aaa", "first").empty()) << "read again";
    // The script gathers the label of each text that came back different and returns them joined,
    // so an empty result means that all matched and a failure names the culprits.
    scripts.run(R"(
        local bad = {}
        local function check(what, got, want)
            if got ~= want then bad[#bad + 1] = what end
        end
        check('aaa.first', KS_read('save', 'aaa', 'first'), '1')
        check('aaa.crlf', KS_read('save', 'aaa', 'crlf'), texts[1])
        check('aaa.last', KS_read('save', 'aaa', 'last'), '2')
        for i, t in ipairs(texts) do
            check('value ' .. i, KS_read('save', 'values', 'k' .. i), t)
            check('name ' .. i, KS_read('save', 'names', t), tostring(i))
            check('group ' .. i, KS_read('save', t, 'item'), tostring(i))
        end
        for i, t in ipairs(typed) do
            check('typed ' .. i, KS_read('save', 'typed', 'k' .. i), t)
        end
        return table.concat(bad, ', '))");
    EXPECT_EQ(LuaObject::get_str_return(1), "");
    INI *save = ini(TYPE_INISAVE_72);
    EXPECT_FALSE(save->has_group("zzz"));
    EXPECT_EQ(save->get_item_count("aaa"), 3);
    // The first four groups are the ones named in the script, and the 18 others come from using
    // each of the 18 texts as a group name. A text split in two or merged with another would
    // change the sum.
    EXPECT_EQ(save->get_group_count(), 4 + 18)
        << "aaa, values, names, typed and one per text";
    // The last of the seven is joined from '\16' and '20' because a decimal escape takes up to
    // three digits: written as one text, '\1620' would be byte 162 followed by "0".
    EXPECT_EQ(save->get_item_count("typed"), 7);
    EXPECT_FALSE(save->file_damaged());
    EXPECT_FALSE(log.contains("skipped line"));
    std::remove(path.c_str());
    INI::reset_cache(path);
}

TEST_F(SheetFiles, SetFilePointsTheIniObjectsAtOtherFiles)
{
    // Both files are written before the rows run, and their values differ from those loaded in
    // SetUp (7 against 3, 5 against 80), so a read shows which file is in use.
    write_whole_file(save_folder + "/1tu.vo", "[pack]\nlevel=7\n");
    write_whole_file(save_folder + "/SettingsX.txt", "[settings]\nmusic=5\n");
    run_rows(*this, {
        {"a save slot in the save folder", nothing, "KS_setfile('save', '1tu.vo')", "0:",
         [](SheetFiles &t) {
             EXPECT_EQ(t.ini(TYPE_INISAVE_72)->filename, t.save_folder + "/1tu.vo");
             EXPECT_EQ(t.scripts.describe("KS_read('save', 'pack', 'level')"), "1:string 7");
         }},
        {"settings in the save folder", nothing, "KS_setfile('settings', 'SettingsX.txt')",
         "0:",
         [](SheetFiles &t) {
             EXPECT_EQ(t.ini(TYPE_INISETTINGS_122)->get_string("settings", "music"), "5");
         }},
        {"a level file of the game folder", nothing,
         "KS_setfile('level', 'Data\\\\Worlds\\\\pack\\\\a.ld')", "0:",
         [](SheetFiles &t) {
             // The name given with backslashes comes out with forward slashes and "./" in front,
             // the game folder's own form.
             EXPECT_EQ(t.ini(TYPE_INILEVELS_159)->filename, "./Data/Worlds/pack/a.ld");
             EXPECT_EQ(t.ini(TYPE_INILEVELS_159)->get_string("general", "name"), "Lake");
         }},
        {"a world file that is not there yet", nothing,
         "KS_setfile('world', 'Data/Worlds/new/world_data.txt')", "0:",
         [](SheetFiles &t) {
             // A file that does not exist is accepted as a name. The object drops its old content,
             // so the name "Pack" from SetUp reads empty.
             EXPECT_EQ(t.ini(TYPE_INIMAP_86)->filename, "./Data/Worlds/new/world_data.txt");
             EXPECT_EQ(t.ini(TYPE_INIMAP_86)->get_string("general", "name"), "");
         }},
        {"a language file", nothing, "KS_setfile('lang', 'lang_fr.txt')", "0:",
         [](SheetFiles &t) {
             EXPECT_EQ(t.ini(TYPE_INILANG_270)->get_string("texts", "yes"), "oui");
         }},
        {"no such file key", nothing, "KS_setfile('Save', '1tu.vo')", "0:",
         [](SheetFiles &t) {
             // File keys are compared with their letter case, so 'Save' is none of them and the
             // save object keeps its content.
             EXPECT_EQ(t.ini(TYPE_INISAVE_72)->get_string("pack", "level"), "3");
         }},
    });
}

TEST_F(SheetFiles, FileAndFolderListings)
{
    // The folder walk has no order of its own: the tables are compared
    // sorted.
    const struct {
        // A folder pattern needs a star to list anything. Without one the result is an empty
        // table, and a line goes to the log, checked after the loop.
        const char *what, *call, *returns;
    } cases[] = {
        {"a world's level files", "KS_filelist('Data/Worlds/pack/', '*.ld')",
         "1:{string a.ld,string b.ld}"},
        {"every file of a folder, no sub-folder", "KS_filelist('Data\\\\Worlds\\\\pack\\\\', '*')",
         "1:{string a.ld,string b.ld,string world_data.txt}"},
        {"a pattern without a star", "KS_filelist('Data/Worlds/pack/', 'a.ld')", "1:{}"},
        {"the world folders", "KS_dirlist('Data\\\\Worlds\\\\*')",
         "1:{string [other],string [pack]}"},
        {"a folder that is not there", "KS_dirlist('Data/Worlds/none/*')", "1:{}"},
        {"a folder pattern without a star", "KS_dirlist('Data/Worlds/pack')", "1:{}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sorted(c.call), c.returns);
    }
    EXPECT_TRUE(log.contains("Invalid value for load_file_list: ")) << log.text();
    EXPECT_TRUE(log.contains("Invalid value for load_dir_list: ")) << log.text();

    sorted("KS_filelist('Data/Worlds/pack/', '*.ld')");
    // A keeps the folder of the last file listing and B, below, the folder of the last folder
    // listing, with the star cut off. The backslashes of the folder pattern are kept as they were.
    EXPECT_EQ(string(list(), A), "./Data/Worlds/pack/");
    EXPECT_EQ(list()->get_count(), 2) << "the list keeps the listing";
    sorted("KS_dirlist('Data\\\\Worlds\\\\*')");
    EXPECT_EQ(string(list(), B), "./Data\\Worlds\\");
    EXPECT_EQ(string(list(), A), "./Data/Worlds/pack/") << "the file listing's folder stays";
    // The count is 2 again and not 4: each listing replaces the lines of the one before.
    EXPECT_EQ(list()->get_count(), 2);
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(SheetFiles, FilesTheListAndTheParser)
{
    // A found file gives two values, true and false, a missing one just false. When a text is
    // split, empty parts are dropped while blanks inside a part stay, so 'a,,b,c d' has three
    // parts. The empty text gives no parts and never starts the loop.
    run_rows(*this, {
        {"a readable file", nothing, "KS_findfile('Data/Worlds/pack/a.ld')",
         "2:boolean true boolean false", nothing},
        {"a missing file", nothing, "KS_findfile('Data/Worlds/pack/none.ld')",
         "1:boolean false", nothing},
        {"the list saved with CR LF lines",
         [](SheetFiles &t) {
             t.list()->add_line("x");
             t.list()->add_line("y");
         },
         "KS_savelist('out.txt')", "0:",
         [](SheetFiles &t) { EXPECT_EQ(t.file("Data/out.txt"), "x\r\ny\r\n"); }},
        {"the list written over an old file",
         [](SheetFiles &t) {
             // The old file is longer than the new text, so a write that did not cut it off would
             // leave old lines behind.
             t.scripts.scratch.write("Data/Worlds/pack/list.txt", "old\nlines\nhere\n");
             t.list()->add_line("new");
         },
         "KS_savelist('Worlds/pack/list.txt')", "0:",
         [](SheetFiles &t) { EXPECT_EQ(t.file("Data/Worlds/pack/list.txt"), "new\r\n"); }},
        {"the list cleared", [](SheetFiles &t) { t.list()->add_line("x"); }, "KS_resetlist()",
         "0:", [](SheetFiles &t) { EXPECT_EQ(t.list()->get_count(), 0); }},
        {"a text split at commas", nothing, "KS_parsestring('a,,b,c d')",
         "1:{string a,string b,string c d}", nothing},
        {"the empty text", nothing, "KS_parsestring('')", "1:{}",
         [](SheetFiles &t) { EXPECT_FALSE(t.frame.fast_loops[LOOP_KS_PARSESTRING].running); }},
        {"a number is split as its text", nothing, "KS_parsestring(2.5)", "1:{string 2.5}",
         nothing},
        {"the print capture", nothing, "KS_getprint()", "1:string ", nothing},
        {"no gamepad", nothing, "KS_profilefound()", "2:nil nil string ", nothing},
    });
}

TEST_F(SheetFiles, TheTileMapLoadsFromTheDataFolder)
{
    // The map file is produced by the same class that reads it, with a layer whose width and
    // height differ so that swapping them would show.
    TileMap made(0, 0, 7);
    made.add_layer(3, 2);
    made.save_file(scripts.scratch.file("Data/Worlds/pack/a.l"));
    TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
    // With no layers left, the one counted after the call can only have come from the file.
    map->delete_all_layers();
    EXPECT_EQ(scripts.describe("KS_loadtilemap('Data/Worlds/pack/a.l')"), "0:");
    ASSERT_EQ(map->get_layer_count(), 1);
    EXPECT_EQ(map->get_layer_width(0), 3);
    EXPECT_EQ(map->get_layer_height(0), 2);
}

TEST_F(SheetFiles, GlobalStringsByNumber)
{
    // The frame is about to point at a local object, so the old pointer has to be back before the
    // test returns. The checks in between use EXPECT, which does not leave early.
    GlobalStrings *saved = frame.global_strings;
    GlobalStrings strings;
    strings.values[0] = "first";
    strings.values[1] = "second";
    strings.values[255] = "last";
    frame.global_strings = &strings;
    // Numbers count from 1, so 256 is the last entry. The rows fit taking off 1 before the
    // fraction is dropped: 0.5 becomes -0.5 and then 0, the first text, while 0 becomes -1 and
    // reads empty.
    const struct {
        const char *call, *returns;
    } cases[] = {
        {"KS_getglobalstr(1)", "1:string first"},  {"KS_getglobalstr(2.9)", "1:string second"},
        {"KS_getglobalstr('2')", "1:string second"}, {"KS_getglobalstr(256)", "1:string last"},
        {"KS_getglobalstr(1.5)", "1:string first"}, {"KS_getglobalstr(0.5)", "1:string first"},
        {"KS_getglobalstr(0)", "1:string "},       {"KS_getglobalstr(257)", "1:string "},
        {"KS_getglobalstr(-3)", "1:string "},      {"KS_getglobalstr(1e300)", "1:string "},
        {"KS_getglobalstr(0/0)", "1:string "},
    };
    // Infinite-looking and undefined numbers are in the table too: 1e300 and 0/0 must give the
    // empty text, not an index.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(scripts.describe(c.call), c.returns);
    }
    frame.global_strings = saved;
}

TEST_F(SheetFiles, ThePlayLog)
{
    FrameObject *state = last(&frame, TYPE_DATALOG_230);
    FrameObject *general = last(&frame, TYPE_DATAGENERAL_1);
    // C switches logging on and B marks a replay. A line is written only with C at 1 and B at 0.
    auto logging = [&](double on, double replay) {
        set_value(state, C, on);
        set_value(state, B, replay);
    };
    // The text A names the file in Logs and the text B starts each line. Texts and numbers under
    // the same letter are separate, so this B is not the replay value.
    set_string(state, A, "run");
    set_string(state, B, "7");
    // Loop "gettimestamp" writes the clocks as text: the level clock of 90
    // ticks and the global one of a minute.
    set_value(state, D, 90);
    // At 60 ticks a second, 3600 ticks are one minute, shown as "0:1:0:0". The level's 90 ticks
    // are 1.5 seconds, and the half second shows again as the 50 in "0:0:1.5:50".
    set_value(state, E, 3600);
    set_string(general, C, "lvl");
    set_string(general, D, "Second");

    // Resetting leaves the log with its heading line. Reset and save work here although logging is
    // still off, because both need only the play screen.
    scripts.describe("KS_resetlog()");
    scripts.describe("KS_savelog()");
    EXPECT_EQ(file("Logs/run.txt"),
              "ID,Global timestamp,Timestamp,Event type,Event,Level,Details\r\n");

    logging(1, 0);
    // The index of 5 is a leftover to be overwritten: reading 1 afterwards shows that the loop was
    // started afresh and ran a single pass.
    frame.fast_loops[LOOP_GETTIMESTAMP] = LoopState{false, 5};
    scripts.describe("KS_log('move', 'left', 'a,b')");
    ASSERT_EQ(play_log()->get_count(), 2);
    // The details are appended as given, so the comma in 'a,b' makes one more column. The level is
    // shown as its two texts joined by a colon.
    EXPECT_EQ(play_log()->get_line(1), "7,0:1:0:0,0:0:1.5:50,move,left,lvl:Second,a,b");
    EXPECT_TRUE(frame.fast_loops[LOOP_GETTIMESTAMP].running);
    EXPECT_EQ(frame.fast_loops[LOOP_GETTIMESTAMP].index, 1);
    scripts.describe("KS_savelog()");
    EXPECT_EQ(file("Logs/run.txt"),
              "ID,Global timestamp,Timestamp,Event type,Event,Level,Details\r\n"
              "7,0:1:0:0,0:0:1.5:50,move,left,lvl:Second,a,b\r\n");

    // Nothing is logged while logging is off, during a replay or off the
    // play screen; nor is the log reset or saved there.
    for (auto off : std::vector<std::function<void()>>{
             [&] { logging(0, 0); }, [&] { logging(1, 1); },
             [&] {
                 // Logging is on in this last row, so it is the missing play group alone that
                 // stops the line.
                 logging(1, 0);
                 set_groups(false, false, true);
             }}) {
        off();
        scripts.describe("KS_log('move', 'up', '')");
        EXPECT_EQ(play_log()->get_count(), 2);
    }
    // The play group is still off from the last row above. That is what makes this reset and the
    // save below do nothing.
    scripts.describe("KS_resetlog()");
    EXPECT_EQ(play_log()->get_count(), 2);
    // A new file name, so that a save which did go through would leave a file that was not there
    // before.
    set_string(state, A, "other");
    scripts.describe("KS_savelog()");
    EXPECT_FALSE(File::file_exists(scripts.scratch.file("Logs/other.txt")));
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(SheetFiles, ArgumentsOfTheWrongKindStopTheFunction)
{
    const struct {
        const char *call, *expected;
    } cases[] = {
        {"KS_read({}, 'general', 'name')", "string expected"},
        {"KS_read('level', 'general')", "string expected"},
        {"KS_filelist('Data/Worlds/pack/', nil)", "string expected"},
        {"KS_getglobalstr('first')", "number expected"},
        {"KS_setfile('save', {})", "string expected"},
    };
    int dialogs = 0;
    // Gives the list something to lose, so the count at the end can tell a cleared list from one
    // never touched.
    list()->add_line("old");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        log.clear();
        // Each failing call opens one dialog, which has to be announced before the call. An empty
        // description means that the script ended without returning.
        expect_dialog(c.expected);
        EXPECT_EQ(scripts.describe(c.call), "");
        EXPECT_EQ(scripts.dialog_count(), ++dialogs);
        EXPECT_TRUE(log.contains(c.expected)) << log.text();
    }
    // The list was cleared before the bad pattern was read, and nothing
    // listed.
    EXPECT_EQ(list()->get_count(), 0);
    EXPECT_EQ(ini(TYPE_INISAVE_72)->get_string("pack", "level"), "3");
}

// Names that would lead out of their folder. Each is tried as given and
// behind the folder a script would name, so that a path that is joined
// unchecked would meet the planted files just outside the folder.
TEST_F(SheetFiles, HostileNamesReachNothingOutsideTheirFolders)
{
    // The text is valid for both kinds of read used here, so a file reached by mistake would
    // answer with "outside" and not merely read empty.
    const std::string planted = "[general]\nname=outside\n[pack]\nlevel=outside\n";
    const std::string above_save = save_folder + "/..";
    // The planted names are the last parts of the paths tried below, placed where a path that
    // climbed out would end up.
    for (const std::string &folder : {scripts.scratch.path(), scripts.scratch.file("Data"),
                                      above_save})
        for (const char *name : {"x", "b", "passwd"})
            write_whole_file(folder + "/" + name, planted);
    // A link inside the data folder that leads out of it.
    ASSERT_EQ(symlink(scripts.scratch.path().c_str(), scripts.scratch.file("Data/link").c_str()),
              0);
    // The name with a zero byte is built with its length, since a plain literal would end at the
    // "a".
    const std::vector<std::string> hostile = {
        "../x", "/etc/passwd", "a\\..\\..\\b", "C:x", std::string("a\0b", 3), "", "x/../../x",
        "a//b",
    };
    std::vector<std::string> names;
    for (const std::string &h : hostile) {
        names.push_back(h);
        // "Data/" alone is the data folder itself.
        if (h.empty())
            continue;
        names.push_back("Data/" + h);
        names.push_back("Data\\" + h);
    }
    names.push_back("Data/Temp/../../x");
    // Plain names whose path leaves the data folder through the link: only
    // the data folder's users see the link.
    const std::vector<std::string> through_link = {"link/x", "Data/link/x", "Data\\link\\b"};
    names.insert(names.end(), through_link.begin(), through_link.end());

    // Turns a name into script source. Only backslashes and zero bytes need escaping, as none of
    // the names has a quote or a line break, and the zero byte is not followed by a digit that
    // would join its escape.
    auto lua_text = [](const std::string &s) {
        std::string out = "'";
        for (char c : s) {
            if (c == '\\')
                out += "\\\\";
            else if (c == '\0')
                out += "\\0";
            else
                out += c;
        }
        return out + "'";
    };
    TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
    // Taken before the loop: a map file that got loaded, or a load that cleared the map before
    // failing, could show as a changed number of layers.
    const int layers = map->get_layer_count();
    const char *keys[] = {"level", "world", "save", "settings", "lang"};
    const int types[] = {TYPE_INILEVELS_159, TYPE_INIMAP_86, TYPE_INISAVE_72,
                         TYPE_INISETTINGS_122, TYPE_INILANG_270};
    for (const std::string &name : names) {
        SCOPED_TRACE("name " + lua_text(name));
        const std::string n = lua_text(name);
        const bool link = std::find(through_link.begin(), through_link.end(), name) !=
                          through_link.end();
        // Names through the link are tried only with the first two keys, level and world, whose
        // files are in the data folder. The link is not in the folders of the other three.
        for (int k = 0; k < (link ? 2 : 5); k++) {
            const std::string before = ini(types[k])->filename;
            scripts.describe("KS_setfile('" + std::string(keys[k]) + "', " + n + ")");
            // The name is compared with the one before the call, so a path that was joined and
            // kept without being opened would be noticed as well.
            EXPECT_EQ(ini(types[k])->filename, before) << keys[k];
            EXPECT_NE(ini(types[k])->get_string("general", "name"), "outside") << keys[k];
        }
        // The refused name is used as the folder, as the pattern and with an empty pattern. In
        // each place it has to give the plain empty result, not an error.
        EXPECT_EQ(scripts.describe("KS_findfile(" + n + ")"), "1:boolean false");
        EXPECT_EQ(scripts.describe("KS_filelist(" + n + ", '*')"), "1:{}");
        EXPECT_EQ(scripts.describe("KS_filelist('Data/', " + n + ")"), "1:{}");
        EXPECT_EQ(scripts.describe("KS_filelist(" + n + ", '')"), "1:{}");
        EXPECT_EQ(scripts.describe("KS_dirlist(" + n + ")"), "1:{}");
        EXPECT_EQ(scripts.describe("KS_dirlist(" + n + " .. '/*')"), "1:{}");
        // The list has to hold something, or a write that got out could not be told from no write
        // at all.
        list()->add_line("written");
        scripts.describe("KS_savelist(" + n + ")");
        // Cleared so that the next two checks see only this load. Either message would mean that
        // the name had got as far as the map loader.
        log.clear();
        scripts.describe("KS_loadtilemap(" + n + ")");
        EXPECT_FALSE(log.contains("Load Tilemap")) << log.text();
        EXPECT_FALSE(log.contains("Could not read map")) << log.text();
        EXPECT_EQ(map->get_layer_count(), layers);
    }
    for (const std::string &folder : {scripts.scratch.path(), scripts.scratch.file("Data"),
                                      above_save})
        for (const char *name : {"x", "b", "passwd"}) {
            SCOPED_TRACE(folder + "/" + name);
            // The planted files double as a check on writing: a KS_savelist that reached one would
            // have replaced its text.
            EXPECT_EQ(read_whole_file(folder + "/" + name), planted);
        }
    EXPECT_EQ(scripts.dialog_count(), 0);
    // Refused names are logged; the save folder and the data folder are
    // left alone.
    EXPECT_TRUE(log.contains("KS_loadtilemap: refused the name")) << log.text();
}

// Every file below a folder, with its text, "->" and the target for a link.
std::string listing(const std::string &folder)
{
    std::vector<std::string> entries;
    // With an error code the walk does not throw: a folder that cannot be opened gives an empty
    // text, and an error on the way ends the walk.
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string path = it->path().string();
        // Links are tested first because is_regular_file follows them, and a link to a file would
        // otherwise be listed as that file. The walk itself does not descend into linked folders.
        if (it->is_symlink())
            entries.push_back(path + " -> " + std::filesystem::read_symlink(it->path()).string());
        else if (it->is_regular_file())
            entries.push_back(path + " = " + read_whole_file(path));
        else
            entries.push_back(path + "/");
    }
    // The walk has no fixed order, so the entries are sorted to make two listings comparable as
    // text.
    std::sort(entries.begin(), entries.end());
    std::string out;
    for (const std::string &e : entries)
        out += e + "\n";
    return out;
}

TEST_F(SheetFiles, PlantedLinksLetNoWriteOutOfItsFolder)
{
    // A separate folder that every planted link points into. Its listing is taken before the
    // writes and again after them, so a new, changed or removed file shows.
    ScratchDir outside;
    outside.write("live.txt", "outside\n");
    outside.write("dir/keep.txt", "outside\n");
    const std::string data = scripts.scratch.file("Data");
    const std::string languages = scripts.scratch.file("Data/Languages");
    const std::string temp = scripts.scratch.file("temp");
    std::filesystem::create_directories(temp);
    // In every folder a writer reaches: a dangling file link, a live file
    // link, a live and a dangling folder link, all leading out.
    for (const std::string &folder : {data, languages, temp, save_folder}) {
        ASSERT_EQ(symlink(outside.file("dangle.txt").c_str(), (folder + "/dangle.txt").c_str()), 0);
        ASSERT_EQ(symlink(outside.file("live.txt").c_str(), (folder + "/live.txt").c_str()), 0);
        ASSERT_EQ(symlink(outside.file("dir").c_str(), (folder + "/dir").c_str()), 0);
        ASSERT_EQ(symlink(outside.file("nodir").c_str(), (folder + "/ddir").c_str()), 0);
    }
    // A link that stays inside is still a link: refused as a final name.
    ASSERT_EQ(symlink("Worlds/pack/a.ld", (data + "/inside.ld").c_str()), 0);
    const std::string before = listing(outside.path());
    const std::string inside_before = read_whole_file(scripts.scratch.file("Data/Worlds/pack/a.ld"));

    // Together these cover each kind of link: creating a file through a dangling one, writing over
    // a live one, and reaching both a new and an existing file through a linked folder.
    const std::vector<std::string> names = {"dangle.txt", "live.txt", "dir/x.txt", "ddir/x.txt",
                                            "dir/keep.txt"};
    // The prefix is "Data/" for the level key, whose names start at the game folder. The others
    // are named within their own folder. "other" is an acceptable file that the key is moved to
    // afterwards, so the next name starts from there.
    struct Writer {
        const char *key, *prefix, *other;
    } writers[] = {
        {"level", "Data/", "Data/Worlds/pack/b.ld"},
        {"save", "", "1tu.vo"},
        {"settings", "", "SettingsX.txt"},
        {"lang", "", "lang_fr.txt"},
    };
    for (const Writer &w : writers)
        for (const std::string &name : names) {
            SCOPED_TRACE(std::string(w.key) + " " + name);
            const std::string k = std::string("'") + w.key + "'";
            scripts.describe("KS_setfile(" + k + ", '" + w.prefix + name + "')");
            scripts.describe("KS_store(" + k + ", 'general', 'name', 'written')");
            scripts.describe("KS_setfile(" + k + ", '" + w.other + "')");
        }
    // This link leads to a file inside the data folder, so it tests the rule about links
    // themselves and not the one about leaving the folder.
    scripts.describe("KS_setfile('level', 'Data/inside.ld')");
    scripts.describe("KS_store('level', 'general', 'name', 'written')");
    scripts.describe("KS_setfile('level', 'Data/Worlds/pack/b.ld')");
    for (const std::string &name : names)
        for (const std::string &n : {name, "Temp/" + name}) {
            SCOPED_TRACE("KS_savelist " + n);
            // Added before each save so that the list has a line to write.
            list()->add_line("written");
            scripts.describe("KS_savelist('" + n + "')");
        }
    list()->add_line("written");
    scripts.describe("KS_savelist('inside.ld')");

    EXPECT_EQ(listing(outside.path()), before);
    // The target of the inner link is outside the folder listed above, so it is compared
    // separately.
    EXPECT_EQ(read_whole_file(scripts.scratch.file("Data/Worlds/pack/a.ld")), inside_before);
    for (const std::string &folder : {data, languages, temp, save_folder})
        for (const char *link : {"dangle.txt", "live.txt", "dir", "ddir"}) {
            // lstat describes the link itself where stat would follow it. A writer that replaced
            // the link with a regular file would be caught here, although nothing outside had
            // changed.
            struct stat st;
            ASSERT_EQ(lstat((folder + "/" + link).c_str(), &st), 0) << folder << "/" << link;
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << folder << "/" << link << " is kept as a link";
        }
    EXPECT_TRUE(log.contains("it is a link")) << log.text();
    EXPECT_TRUE(log.contains("it leads out of")) << log.text();
}

TEST_F(SheetFiles, TheListIsNeverSavedAsAScript)
{
    // The folders are made first, in both spellings, so that a missing folder cannot be the reason
    // why nothing is written.
    scripts.scratch.write("Data/Lua/keep.txt", "");
    scripts.scratch.write("Data/Worlds/pack/Lua/keep.txt", "");
    scripts.scratch.write("Data/Worlds/pack/lua/keep.txt", "");
    // Two rules are covered: a name ending in .lua in any letter case, and any name below a folder
    // called Lua or lua, whatever its ending.
    const char *refused[] = {
        "evil.lua", "Lua/evil.lua", "Lua/notes.txt", "x.LUA", "x.Lua",
        "Worlds/pack/Lua/mod.txt", "Worlds/pack/lua/mod.txt", "Lua\\\\x.txt",
    };
    // This file already exists, so its absence cannot be tested as with the others. Its text is
    // compared before and after instead.
    const std::string load_before = file("Data/load.lua");
    for (const char *name : refused) {
        SCOPED_TRACE(name);
        list()->add_line("written");
        scripts.describe(std::string("KS_savelist('") + name + "')");
        EXPECT_FALSE(File::name_exists(scripts.scratch.file(std::string("Data/") + name)));
    }
    list()->add_line("written");
    scripts.describe("KS_savelist('Temp/x.lua')");
    // A name under Temp/ is kept in another place, so the path to look at comes from own_temp_file
    // and not from the data folder.
    EXPECT_FALSE(File::name_exists(scripts.scratch.file(own_temp_file("x.lua"))));
    scripts.describe("KS_savelist('load.lua')");
    EXPECT_EQ(file("Data/load.lua"), load_before);
    EXPECT_TRUE(log.contains("KS_savelist: refused the name \"evil.lua\"")) << log.text();
    // Names that only look alike are still written.
    for (const char *name : {"lua.txt", "Worlds/pack/Luau.txt", "x.lua.txt", "xlua"}) {
        SCOPED_TRACE(name);
        list()->add_line("kept");
        scripts.describe(std::string("KS_savelist('") + name + "')");
        EXPECT_NE(file(std::string("Data/") + name), "");
    }
}

// A refused KS_setfile leaves its file key naming no file: the KS_store
// after it writes nothing anywhere and KS_read reads nothing, until a name
// is accepted again.
TEST_F(SheetFiles, ARefusedSetFileLeavesTheKeyWithoutAFile)
{
    // The row with \0 holds a zero byte: taken as a C string it would stop at a.ld, which exists,
    // so the name has to be refused as a whole.
    const char *refused[] = {
        "'Data/Worlds'",                // a folder
        "'Data/Worlds/pack/sub'",       // a folder, by its plain name
        "'Data/Lua'",                   // the mod folder itself
        "'Data\\\\Lua'",            // the same with the other separator
        "'Data/Worlds/pack/a.ld\\0x'", // cut at the NUL, it would name a.ld
        "'Data/x.lua'",                 // a script
    };
    // The key starts on a real file. A refusal that kept the old name would then let the later
    // store write into a.ld, which the listing would show.
    scripts.describe("KS_setfile('level', 'Data/Worlds/pack/a.ld')");
    INI::save_pending();
    // Where a store could land: the old file, the names refused, the save
    // folder (the fixture's own chunk file in the data folder aside).
    auto written = [this] {
        // Puts every place into one text. The last two parts only say whether Data/Lua and
        // Data/x.lua exist, so they change from 0 to 1 or back.
        return listing(scripts.scratch.file("Data/Worlds")) + listing(save_folder) +
               std::to_string(File::name_exists(scripts.scratch.file("Data/Lua"))) +
               std::to_string(File::name_exists(scripts.scratch.file("Data/x.lua")));
    };
    const std::string before = written();
    for (const char *name : refused) {
        SCOPED_TRACE(name);
        log.clear();
        scripts.describe(std::string("KS_setfile('level', ") + name + ")");
        // Reads empty, although a.ld says Lake: a refused name does not leave the key on its old
        // file.
        EXPECT_EQ(scripts.describe("KS_read('level', 'general', 'name')"), "1:string ");
        EXPECT_TRUE(log.contains("KS_read: the file key \"level\" names no file")) << log.text();
        log.clear();
        scripts.describe("KS_store('level', 'general', 'name', 'written')");
        // Stores are written later, so they are forced out here. Otherwise the comparison could
        // pass simply because nothing had reached the disk yet.
        INI::save_pending();
        EXPECT_EQ(written(), before);
        EXPECT_TRUE(log.contains("KS_store: the file key \"level\" names no file")) << log.text();
        // The store has to be dropped at the key, not carried on to a save that fails, so this
        // message must be absent.
        EXPECT_FALSE(log.contains("Could not save INI file")) << log.text();
    }
    // The folder and the mod folder are refused by name, with a line each.
    log.clear();
    scripts.describe("KS_setfile('level', 'Data/Worlds')");
    EXPECT_TRUE(log.contains("refused the name \"Worlds\": it is a folder")) << log.text();
    // The same for the save key, with both a store and a deletion after the refusal, so that
    // neither kind of change finds a file to write to.
    scripts.describe("KS_setfile('save', 'slot.lua')");
    scripts.describe("KS_store('save', 'pack', 'level', '9')");
    scripts.describe("KS_deletesave_group('other')");
    INI::save_pending();
    EXPECT_EQ(written(), before);
    // An accepted name gives the key its file again.
    scripts.describe("KS_setfile('level', 'Data/Worlds/pack/a.ld')");
    EXPECT_EQ(scripts.describe("KS_read('level', 'general', 'name')"), "1:string Lake");
}

// Files a script names for reading that are no regular file are read as
// no file, and none of them blocks the game (a FIFO with no writer would:
// the CTest TIMEOUT fails the test then).
TEST_F(SheetFiles, ScriptsReadOnlyRegularFiles)
{
    TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
    const int layers = map->get_layer_count();
    // Opening a FIFO can block, opening a socket fails, and a folder can be opened but not read as
    // a file. Each therefore tests a different way to go wrong.
    for (OddFile kind : {OddFile::FIFO, OddFile::SOCKET, OddFile::FOLDER}) {
        SCOPED_TRACE(odd_file_name(kind));
        for (const char *name : {"Data/odd.ld", "Data/Languages/odd.txt"})
            ASSERT_TRUE(make_odd_file(scripts.scratch.file(name), kind));
        ASSERT_TRUE(make_odd_file(save_folder + "/odd.vo", kind));
        scripts.describe("KS_setfile('level', 'Data/odd.ld')");
        EXPECT_EQ(scripts.describe("KS_read('level', 'general', 'name')"), "1:string ");
        scripts.describe("KS_setfile('lang', 'odd.txt')");
        EXPECT_EQ(scripts.describe("KS_read('lang', 'texts', 'yes')"), "1:string ");
        scripts.describe("KS_setfile('save', 'odd.vo')");
        EXPECT_EQ(scripts.describe("KS_read('save', 'pack', 'level')"), "1:string ");
        EXPECT_EQ(scripts.describe("KS_findfile('Data/odd.ld')"), "1:boolean false");
        scripts.describe("KS_loadtilemap('Data/odd.ld')");
        // The number of layers is the same as before, so the refused map file did not empty the
        // map either.
        EXPECT_EQ(map->get_layer_count(), layers);
        for (const std::string &path : {scripts.scratch.file("Data/odd.ld"),
                                        scripts.scratch.file("Data/Languages/odd.txt"),
                                        save_folder + "/odd.vo"}) {
            // The next kind uses the same three paths, so the old objects have to go. remove_all
            // also takes the folder kind, and the cache is reset so that the next read looks at
            // the disk again.
            std::filesystem::remove_all(path);
            INI::reset_cache(convert_path(path));
        }
    }
    EXPECT_EQ(scripts.dialog_count(), 0);
}

// However long a script made the list, a walk over it by name runs at most
// 1,024 passes a tick, and hands back every value it makes.
TEST_F(SheetFiles, WalksByNameRunABoundedNumberOfPassesATick)
{
    // Far more lines than the 1,024 passes allowed, so the limit and not the end of the list is
    // what stops the walk.
    for (int i = 0; i < 600000; i++)
        list()->add_line("line");
    // select('#') counts the values the walk hands back without building a text from them.
    const std::string walk = "select('#', KS_loop('filelist', 600000))";
    log.clear();
    EXPECT_EQ(scripts.describe(walk), "1:integer 1024");
    // All 1,024 values have to fit in the queue of results. A full queue would lose some and write
    // this line.
    EXPECT_FALSE(log.contains("Lua queue full")) << log.text().substr(0, 400);
    // The tick's passes are spent, for every walk by name.
    log.clear();
    // The limit is shared: after the walk over files, the one over folders gets no pass in the
    // same tick, and the log says how many were asked for.
    EXPECT_EQ(scripts.describe("select('#', KS_loop('dirlist', 600000))"), "1:integer 0");
    EXPECT_TRUE(log.contains("KS_loop: \"dirlist\" runs 0 of 600000 passes")) << log.text();
    // A new update count is a new tick, which makes the full number of passes available again.
    frame.update_count++;
    EXPECT_EQ(scripts.describe(walk), "1:integer 1024");
    frame.update_count++;
    // Below the limit a walk runs exactly as often as asked.
    EXPECT_EQ(scripts.describe("select('#', KS_loop('filelist', 3))"), "1:integer 3");
}

} // namespace
