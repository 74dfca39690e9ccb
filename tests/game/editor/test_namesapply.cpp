// Where a confirmed name goes, purpose by purpose, in the game's own frame:
// the two loops that follow the name dialog are run as its confirmation
// runs them, with the cleaned name in the editor holder.
#include "game/editorframe.h"

#include "game/editor/editor.h"
#include "fileops.h"
#include "objects/tuvo/tuvo_worker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace sheet;
using namespace editorframe;

namespace
{

const char *APPLY_SCRIPTS = R"(
local function note(call) script_calls[#script_calls + 1] = call end
world_slot = 3
function findfreeworldslot(n)
    note('findfreeworldslot(' .. tostring(n) .. ')')
    return world_slot
end
)";

class NamesApply : public EditorFrame
{
protected:
    NamesApply()
    {
        cached = {"./Data\\Worlds\\w\\world_data.txt",
                  "./Data\\Worlds\\3world\\world_data.txt",
                  "./Data\\Worlds\\w\\Themes\\1theme.txt"};
    }
    void SetUp() override
    {
        EditorFrame::SetUp();
        if (HasFatalFailure())
            return;
        scripts.run(APPLY_SCRIPTS);
        load_world("[general]\nname=W\n");
        ScriptFixture::reset();
    }
    void apply(double purpose, const std::string &name)
    {
        set_string(ed(), A, name);
        set_value(ed(), D, purpose);
        frame.start_loop(LOOP_NAME, 1);
        frame.start_loop(LOOP_NAME2, 1);
    }
};

TEST_F(NamesApply, EachPurposeStoresTheNameWhereItBelongs)
{
    set_value(data(TYPE_DATAGENERAL2_153), W, 2.0);
    const struct Row {
        double purpose;
        const char *name;
        std::function<std::string()> stored;
        const char *expected;
        const char *menu; // the changemenu call, or ""
    } rows[] = {
        {2, "Lvl", [&] { return string(data(TYPE_DATAGENERAL_1), D); }, "Lvl",
         "changemenu(editorsettingsmenu)"},
        {3, "New", [&] { return string(data(TYPE_DATAGENERAL_1), D); }, "New",
         "changemenu(themeload_confirm_newlevel)"},
        {9, "Ada", [&] { return string(ed2(), E) + "|" + settings()->get_string("editor", "author"); },
         "Ada|Ada", "changemenu(editorsettingsmenu)"},
        {10, "Bo",
         [&] { return string(ed2(), I) + "|" + world()->get_string("general", "author"); },
         "Bo|Bo", "changemenu(level)"},
        {11, "Isles", [&] { return world()->get_string("general", "name"); }, "Isles",
         "changemenu(level)"},
        {13, "WaLL x", [&] { return string(ed2(), D); }, "wall x", "changemenu(level,0)"},
        {14, "WaLL", [&] { return string(ed2(), D); }, "WaLL", "changemenu(spriteselect,{0,0})"},
        {15, "Mine", [&] { return settings()->get_string("slotnames", "2"); }, "Mine", ""},
        {16, "Sub", [&] { return string(ed2(), F); }, "Sub", "changemenu(editorsettingsmenu)"},
        // Names keep to one line in the files.
        {11, "A\r\n[general]\nx=1", [&] { return world()->get_string("general", "name"); },
         "A[general]x=1", "changemenu(level)"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(int(r.purpose)) + " " + r.name);
        ScriptFixture::reset();
        apply(r.purpose, r.name);
        EXPECT_EQ(r.stored(), r.expected);
        EXPECT_EQ(calls_of({"changemenu"}), r.menu);
        EXPECT_EQ(value(ed(), D), 0.0) << "no purpose stays";
        EXPECT_EQ(calls_of({"do_mod_hook"}), "do_mod_hook(text_input_ok,{" +
                                                 std::string(r.name) + "})");
    }
    EXPECT_FALSE(world()->has_item("general", "x"));
}

// A level renamed to anything a player types: the name is only shown and
// saved in its own data file, which keeps its slot's file name; no other
// file of the world is written, made or lost, and the rename is told and
// logged.
TEST_F(NamesApply, ARenamedLevelKeepsItsFilesWhateverTheName)
{
    write_level("2level", "[general]\nname=Other\n");
    const std::string long_name(200, 'n');
    const struct {
        const char *what;
        std::string name, saved;
    } rows[] = {
        {"another level's name", "Other", "Other"},
        {"separators", "a/b\\c", "a/b\\c"},
        {"dots", "../../2level", "../../2level"},
        {"a long name", long_name, long_name},
        {"letters beyond ASCII", "Gr\xc3\xbc\xc3\x9f \xe6\x97\xa5", "Gr\xc3\xbc\xc3\x9f \xe6\x97\xa5"},
        {"a line break", "a\n[general]", "a[general]"},
    };
    const std::string other = read_whole_file(world_file("2level.ld"));
    const std::string other_map = read_whole_file(world_file("2level.l"));
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        ScriptFixture::reset();
        LogCapture log;
        const auto before = data_listing();
        apply(2, r.name);
        EXPECT_EQ(string(data(TYPE_DATAGENERAL_1), D), r.saved);
        // Told once the canvas shows again, its info line drawn: not under
        // the settings' backdrop, whose notices would run out unseen.
        FrameObject *ed = data(TYPE_DATAEDITOR_194);
        set_string(ed, C, "editorsettingsmenu");
        for (int tick = 0; tick < 3; tick++)
            sheet::tell_player_due(&frame);
        EXPECT_EQ(ScriptFixture::record().find("langtext(editor_renamed"), std::string::npos);
        set_string(ed, C, "editor");
        sheet::tell_player_due(&frame);
        EXPECT_EQ(ScriptFixture::record().find("langtext(editor_renamed"), std::string::npos)
            << "the info line's first tick";
        sheet::tell_player_due(&frame);
        EXPECT_NE(ScriptFixture::record().find("langtext(editor_renamed,true)"),
                  std::string::npos);
        EXPECT_TRUE(log.contains("Editor: level w\\1level renamed \"" + r.saved + "\""))
            << log.text();
        frame.start_loop(LOOP_FULLSAVE, 1);
        ASSERT_TRUE(last_full_save_ok());
        INI::save_pending();
        EXPECT_EQ(data_listing(), before) << "no file made or lost";
        EXPECT_EQ(read_whole_file(world_file("2level.ld")), other);
        EXPECT_EQ(read_whole_file(world_file("2level.l")), other_map);
        const std::string saved = read_whole_file(world_file("1level.ld"));
        EXPECT_NE(saved.find("\nname=" + r.saved + "\n"), std::string::npos) << saved;
    }
}

TEST_F(NamesApply, WorldThreeMakesItsFoldersAndANonNumberMakesNone)
{
    settings()->set_string("editor", "author", "Ada");
    apply(1, "Third");
    for (const char *folder : {"", "Palettes", "Sprites", "Themes", "Music"})
        EXPECT_TRUE(File::directory_exists(scripts.scratch.file(std::string("Data/Worlds/3world/") + folder)))
            << folder;
    EXPECT_EQ(world()->get_string("general", "name"), "Third");
    EXPECT_EQ(world()->get_string("general", "author"), "Ada");
    EXPECT_EQ(calls_of({"changemenu"}), "changemenu(world)");

    for (const char *bad : {"-1", "0", "2.5", "100000"}) {
        SCOPED_TRACE(bad);
        scripts.run(std::string("world_slot = ") + bad);
        apply(1, "Bad");
        EXPECT_EQ(world()->get_string("general", "name"), "Third") << "no new world file";
    }
    EXPECT_FALSE(File::directory_exists(scripts.scratch.file("Data/Worlds/-1world")));
}

// The theme count 0: the stem, the count and the file all take 1, and the
// level's file is open again, so the theme is written and the level's
// later writes go to the level.
TEST_F(NamesApply, ANewThemeIsNamedAfterTheThemeCount)
{
    set_string(data(TYPE_DATAGENERAL_1), C, "1level");
    load();
    apply(6, "Forest");
    EXPECT_EQ(string(ed(), E), "1theme");
    EXPECT_EQ(world()->get_value_int("general", "themecount", -1), 1);
    INI theme(0, 0, 0);
    theme.load_string(read_whole_file(scripts.scratch.file("Data/Worlds/w/Themes/1theme.txt")),
                      false);
    EXPECT_EQ(theme.get_string("general", "name"), "Forest");
    EXPECT_EQ(theme.get_string("general", "palette"), "default.png");
    EXPECT_EQ(last<INI>(&frame, TYPE_INILEVELS_159)->get_string("general", "name"), "Fixture");
}

// What cannot be a level code is refused at once: the failure menu opens
// with "invalid" and no download is queued, so nothing waits for an answer.
TEST_F(NamesApply, AnEnteredTextThatIsNoLevelCodeFailsAtOnce)
{
    tuvo_mutex.lock();
    const size_t queued = out_commands.size();
    tuvo_mutex.unlock();
    for (const char *text : {"", "ABCD-123", "ABCD-12345", "../../x.l", "ABCD 1234", "ABCD/1234"}) {
        SCOPED_TRACE(text);
        ScriptFixture::reset();
        set_string(ed2(), J, "");
        // The get menu's code entry switches the editor's group on.
        frame.group_editor = true;
        apply(12, text);
        EXPECT_EQ(calls_of({"changemenu", "submenu"}), "changemenu(playlevels_get_fail)");
        EXPECT_EQ(string(ed2(), J), "invalid");
        tuvo_mutex.lock();
        EXPECT_EQ(out_commands.size(), queued) << "no download queued";
        tuvo_mutex.unlock();
    }
    // A code is downloaded and waited for.
    ScriptFixture::reset();
    frame.group_editor = true;
    apply(12, "ABCD-1234");
    EXPECT_EQ(calls_of({"changemenu", "submenu"}), "submenu(playlevels_get_wait)");
    tuvo_mutex.lock();
    EXPECT_EQ(out_commands.size(), queued + 1);
    tuvo_mutex.unlock();
    tuvo_stop_worker(10.0);
    tuvo_discard_commands();
}

} // namespace
