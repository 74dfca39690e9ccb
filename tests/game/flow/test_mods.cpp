// Mods: the global ones of the data folder's Lua folder run one per listed
// file after the game's scripts; a world's own mods only when its world file
// asks for them, never for the game's worlds nor from outside the worlds
// folder; and no script can load native code.
#include "base/scenetest.h"

#include "generated/frame1_1.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/listext.h"

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

using namespace sheet;

namespace
{

// A mod that leaves its name among the recorded calls.
std::string mod_body(const std::string &name)
{
    return "script_calls[#script_calls + 1] = 'mod(" + name + ")'\n";
}

class SheetMods : public SceneTest
{
protected:
    ScriptFixture scripts;
    LogCapture log;

    void SetUp() override
    {
        SceneTest::SetUp();
        scripts.write_game_scripts();
        frame.on_frame_1_init();
        LuaObject::run_script("Main");
        LuaObject::call_func("script_reset");
    }
    // The recorded calls as a set: the folder walk has no order of its own.
    static std::set<std::string> ran()
    {
        std::set<std::string> out;
        std::stringstream all(ScriptFixture::record());
        for (std::string call; std::getline(all, call, ';');)
            out.insert(call);
        return out;
    }
    void level_pack(const std::string &world, int mods)
    {
        set_string(last(&frame, TYPE_DATAGENERAL_1), B, world);
        std::ostringstream text;
        text << "[general]\nmods=" << mods << "\n";
        last<INI>(&frame, TYPE_INIMAP_86)->load_string(text.str(), false);
        frame.group_editor = 1;
    }
};

TEST_F(SheetMods, EveryGlobalModRunsOnceAfterTheGameScripts)
{
    for (const char *name : {"a.lua", "b.lua", "C.LUA", "notes.txt", ".lua", "x.lua.bak"})
        scripts.scratch.write(std::string("Data/Lua/") + name, mod_body(name));
    frame.loop_setupglobalmods_0();
    EXPECT_EQ(ran(), (std::set<std::string>{"mod(a.lua)", "mod(b.lua)"}));
    EXPECT_EQ(scripts.dialog_count(), 0);
    ListObject *list = last<ListObject>(&frame, TYPE_LEVELLIST_32);
    std::set<std::string> listed;
    for (int i = 0; i < list->get_count(); i++)
        listed.insert(list->get_line(i));
    EXPECT_EQ(listed.count("a.lua") + listed.count("b.lua"), 2u) << "kept after the run";
    EXPECT_EQ(listed.count("notes.txt") + listed.count(".lua"), 0u);
}

// Skipped without a dialog: a log line names it, and after the listing one
// timed notice does (without a language file loaded, in the fixed words).
TEST_F(SheetMods, AFailingModIsSkippedAndTheNextOneStillRuns)
{
    scripts.scratch.write("Data/Lua/a.lua", "error('broken mod')\n");
    scripts.scratch.write("Data/Lua/b.lua", mod_body("b.lua"));
    frame.loop_setupglobalmods_0();
    EXPECT_EQ(ran(), (std::set<std::string>{"mod(b.lua)",
                                            "timedmessage(mod not loaded: a.lua)"}));
    EXPECT_EQ(scripts.dialog_count(), 0);
    EXPECT_TRUE(log.contains("Skipping mod a.lua: Data/Lua/a.lua:1: broken mod\n"))
        << log.text();
}

TEST_F(SheetMods, NoGlobalModsFolderRunsNothing)
{
    frame.loop_setupglobalmods_0();
    EXPECT_EQ(ScriptFixture::record(), "");
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(SheetMods, AWorldRunsItsOwnModsOnlyWhenItsFileAsksForThem)
{
    for (const char *world : {"pack", "tuvo", "tuvo_m", "levels"})
        scripts.scratch.write(std::string("Data/Worlds/") + world + "/Lua/m.lua",
                              mod_body(world));
    const struct {
        const char *world;
        int mods;
        bool editor, runs;
    } cases[] = {
        {"pack", 1, true, true},    {"pack", 2, true, false},   {"pack", 0, true, false},
        {"pack", 1, false, false},  {"tuvo", 1, true, false},   {"tuvo_m", 1, true, false},
        {"levels", 1, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.world) + " mods=" + std::to_string(c.mods));
        LuaObject::call_func("script_reset");
        level_pack(c.world, c.mods);
        frame.group_editor = c.editor;
        frame.loop_addlevelpackmods_0();
        EXPECT_EQ(ScriptFixture::record(), c.runs ? "mod(" + std::string(c.world) + ")" : "");
    }
    scripts.scratch.write("Data/probe.lua", "function probe() return modsinuse == true end\n");
    LuaObject::push_str("Data/probe.lua");
    LuaObject::call_func("dofile");
    LuaObject::call_func("probe");
    EXPECT_TRUE(LuaObject::get_bool_return(1)) << "a level-pack mod is in use";
}

TEST_F(SheetMods, NoModRunsFromOutsideTheWorldsFolder)
{
    scripts.scratch.write("Data/Worlds/pack/Lua/m.lua", mod_body("worlds"));
    // The downloaded-level folder as written and as the path conversion
    // redirects it.
    scripts.scratch.write("Data/Temp/pack/Lua/m.lua", mod_body("download"));
    scripts.scratch.write(own_temp_file("pack/Lua/m.lua"), mod_body("download"));
    level_pack("pack", 1);
    frame.loop_addlevelpackmods_0();
    EXPECT_EQ(ScriptFixture::record(), "mod(worlds)");
    for (const char *world : {"..\\Temp\\pack", "../Temp/pack", "../../temp/pack",
                              "pack/../../Temp/pack", "/abs", "c:pack", ""}) {
        SCOPED_TRACE(world);
        LuaObject::call_func("script_reset");
        level_pack(world, 1);
        frame.loop_addlevelpackmods_0();
        // Started by name as well, past the world-file test.
        frame.loop_handlemods_0();
        frame.loop_mods_levelpack_0();
        EXPECT_EQ(ScriptFixture::record(), "");
        EXPECT_EQ(last<ListObject>(&frame, TYPE_LEVELLIST_32)->get_count(), 0);
    }
}

TEST_F(SheetMods, NoModRunsThroughALink)
{
    ScratchDir outside;
    outside.write("Lua/m.lua", mod_body("outside"));
    outside.write("m.lua", mod_body("outside"));
    scripts.scratch.write(own_temp_file("dl/Lua/m.lua"), mod_body("download"));
    scripts.scratch.write("Data/Worlds/real/Lua/m.lua", mod_body("real"));
    const std::string worlds = scripts.scratch.file("Data/Worlds");
    // A world folder that is a link (to the downloaded levels, outside, or
    // another world), a world whose Lua folder is a link, and one whose mod
    // file is one.
    ASSERT_EQ(symlink(scripts.scratch.file(own_temp_file("dl")).c_str(), (worlds + "/todl").c_str()), 0);
    ASSERT_EQ(symlink(outside.path().c_str(), (worlds + "/out").c_str()), 0);
    ASSERT_EQ(symlink("real", (worlds + "/alias").c_str()), 0);
    scripts.scratch.write("Data/Worlds/luadir/world_data.txt", "");
    ASSERT_EQ(symlink(outside.file("Lua").c_str(), (worlds + "/luadir/Lua").c_str()), 0);
    scripts.scratch.write("Data/Worlds/modfile/Lua/own.lua", mod_body("own"));
    ASSERT_EQ(symlink(outside.file("m.lua").c_str(), (worlds + "/modfile/Lua/m.lua").c_str()),
              0);
    const struct {
        const char *world, *runs;
    } cases[] = {
        {"real", "mod(real)"}, {"todl", ""}, {"out", ""}, {"alias", ""},
        {"luadir", ""},        {"modfile", "mod(own)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.world);
        LuaObject::call_func("script_reset");
        level_pack(c.world, 1);
        frame.loop_addlevelpackmods_0();
        EXPECT_EQ(ScriptFixture::record(), c.runs);
    }
    EXPECT_TRUE(log.contains("reached through a link")) << log.text();

    // Global mods: a mod file that is a link, and the Lua folder as one.
    scripts.scratch.write("Data/Lua/own.lua", mod_body("global"));
    ASSERT_EQ(symlink(outside.file("m.lua").c_str(), scripts.scratch.file("Data/Lua/m.lua").c_str()),
              0);
    ASSERT_EQ(symlink(scripts.scratch.file(own_temp_file("dl/Lua/m.lua")).c_str(),
                      scripts.scratch.file("Data/Lua/dl.lua").c_str()),
              0);
    LuaObject::call_func("script_reset");
    frame.loop_setupglobalmods_0();
    EXPECT_EQ(ScriptFixture::record(), "mod(global)");
    std::filesystem::remove_all(scripts.scratch.file("Data/Lua"));
    ASSERT_EQ(symlink(outside.file("Lua").c_str(), scripts.scratch.file("Data/Lua").c_str()), 0);
    LuaObject::call_func("script_reset");
    frame.loop_setupglobalmods_0();
    EXPECT_EQ(ScriptFixture::record(), "");
    EXPECT_EQ(scripts.dialog_count(), 0);
}

// Each open of these would block for good on the FIFO with no writer: the
// test binary's CTest TIMEOUT ends a run where one does.
TEST_F(SheetMods, OnlyRegularFilesOfASaneSizeAreRunOrLoaded)
{
    const struct {
        OddFile kind;
        long long size;
        const char *skipped;
    } cases[] = {
        {OddFile::FIFO, 0, "Skipping mod that is no regular file: odd.lua\n"},
        {OddFile::SOCKET, 0, "Skipping mod that is no regular file: odd.lua\n"},
        // Not even listed: the listing takes files only.
        {OddFile::FOLDER, 0, "script loader: cannot open Data/Lua/odd.lua: not a regular"},
        {OddFile::SIZED, (16 << 20) + 1, "Skipping mod larger than 16777216 bytes: odd.lua\n"},
    };
    // The next mod runs and names the odd file by every way a script loads.
    scripts.scratch.write(
        "Data/Lua/next.lua",
        mod_body("next") +
            "local ok1 = pcall(dofile, 'Data/Lua/odd.lua')\n"
            "local f, e = loadfile('Data/Lua/odd.lua')\n"
            "local ok3 = pcall(require, 'Data.Lua.odd')\n"
            "script_calls[#script_calls + 1] = 'loads(' .. tostring(ok1) .. ',' .. "
            "tostring(f) .. ',' .. tostring(ok3) .. ')'\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(odd_file_name(c.kind));
        ASSERT_TRUE(make_odd_file(scripts.scratch.file("Data/Lua/odd.lua"), c.kind, c.size));
        LuaObject::call_func("script_reset");
        log.clear();
        frame.loop_setupglobalmods_0();
        EXPECT_EQ(ran(), (std::set<std::string>{"mod(next)", "loads(false,nil,false)"}));
        EXPECT_TRUE(log.contains(c.skipped)) << log.text();
        EXPECT_TRUE(log.contains("script loader: cannot open Data/Lua/odd.lua: ")) << log.text();
        EXPECT_EQ(scripts.dialog_count(), 0);
        std::filesystem::remove_all(scripts.scratch.file("Data/Lua/odd.lua"));
    }
    // At the cap the file is opened and read (its zero bytes are no Lua).
    ASSERT_TRUE(make_odd_file(scripts.scratch.file("Data/Lua/odd.lua"), OddFile::SIZED, 16 << 20));
    log.clear();
    frame.loop_setupglobalmods_0();
    EXPECT_FALSE(log.contains("Skipping mod larger")) << log.text();
    EXPECT_TRUE(log.contains("Skipping mod odd.lua: Data/Lua/odd.lua:1: ")) << log.text();
}

TEST_F(SheetMods, ScriptsHaveNoWayToNativeCode)
{
    scripts.scratch.write("Data/probe.lua",
                          "function probe() return package.loadlib == nil, "
                          "package.cpath == nil, #package.searchers end\n");
    LuaObject::push_str("Data/probe.lua");
    LuaObject::call_func("dofile");
    LuaObject::call_func("probe");
    EXPECT_TRUE(LuaObject::get_bool_return(1)) << "package.loadlib";
    EXPECT_TRUE(LuaObject::get_bool_return(2)) << "package.cpath";
    EXPECT_EQ(LuaObject::get_int_return(3), 2) << "the preload and Lua-file searchers only";
}

} // namespace
