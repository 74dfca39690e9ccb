// The application-end events: the scripts hear "end" through "dolog" while
// no level runs, then the play log being recorded is saved under
// "./Logs\" + its name + ".txt" with CR LF lines, and a name that would
// leave that folder is cut down to one that cannot.
#include "game/sheettest.h"

#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "support/testsupport.h"

extern "C" {
#include <lua.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using namespace sheet;

namespace
{

// What the game's "dolog" would do with the end of the run: add a line.
int add_log_line(lua_State *)
{
    LuaObject::SaveState state;
    LuaObject::pre_func_call(&state);
    auto *log = static_cast<ListObject *>(static_frames.instances[TYPE_LOGGINGNEW_368].back);
    log->add_line("logged " + LuaObject::get_str(1));
    return LuaObject::post_func_call(&state);
}

class ApplicationEnd : public SheetTest
{
protected:
    ScriptFixture scripts;
    LogCapture captured;
    ListObject *log = nullptr;

    void SetUp() override
    {
        SheetTest::SetUp();
        mkdir(scripts.scratch.file("Logs").c_str(), 0755);
        log = static_cast<ListObject *>(holder(TYPE_LOGGINGNEW_368));
        log->add_line("ID,Global timestamp");
        log->add_line("7,0:0:1:50,level");
        recording("t1", 1.0, 0.0);
        val(holder(TYPE_DATAGENERAL_1), C) = 0.0;
    }
    void TearDown() override
    {
        lua_pushnil(global_state);
        lua_setglobal(global_state, "test_addlogline");
        SheetTest::TearDown();
    }
    void recording(const std::string &name, double on, double replay)
    {
        FrameObject *state = holder(TYPE_DATALOG_230);
        set_string(state, A, name);
        val(state, C) = on;
        val(state, B) = replay;
    }
    std::string saved(const std::string &path) const
    {
        const std::string full = scripts.scratch.file(path);
        return access(full.c_str(), F_OK) == 0 ? read_whole_file(full) : "(none)";
    }
};

TEST_F(ApplicationEnd, TheScriptsHearTheEndBeforeTheLogIsSaved)
{
    scripts.scratch.write("Data/dolog.lua", "function dolog(kind) test_addlogline(kind) end");
    LuaObject::add_function("test_addlogline", add_log_line);
    LuaObject::push_str("Data/dolog.lua");
    LuaObject::call_func("dofile");
    frame.on_app_1_end();
    EXPECT_EQ(saved("Logs/t1.txt"), "ID,Global timestamp\r\n7,0:0:1:50,level\r\nlogged end\r\n");
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(ApplicationEnd, OnlyARecordedLogIsSavedAndDologOnlyOutsideALevel)
{
    val(holder(TYPE_DATAGENERAL_1), C) = 1.0;
    frame.on_app_1_end();
    EXPECT_EQ(ScriptFixture::record(), "");
    EXPECT_EQ(saved("Logs/t1.txt"), "ID,Global timestamp\r\n7,0:0:1:50,level\r\n");

    val(holder(TYPE_DATAGENERAL_1), C) = 0.0;
    recording("replayed", 1.0, 1.0);
    frame.on_app_1_end();
    EXPECT_EQ(ScriptFixture::record(), "dolog(end)");
    EXPECT_EQ(saved("Logs/replayed.txt"), "(none)") << "a log being played back";
    recording("off", 0.0, 0.0);
    frame.on_app_1_end();
    EXPECT_EQ(saved("Logs/off.txt"), "(none)");

    // No folder to save into: it is made, and the log is kept.
    remove(scripts.scratch.file("Logs/t1.txt").c_str());
    rmdir(scripts.scratch.file("Logs").c_str());
    recording("t1", 1.0, 0.0);
    frame.on_app_1_end();
    EXPECT_EQ(saved("Logs/t1.txt"), "ID,Global timestamp\r\n7,0:0:1:50,level\r\n");
}

TEST_F(ApplicationEnd, ALogNameNeverLeavesTheLogFolder)
{
    mkdir(scripts.scratch.file("Logs/sub").c_str(), 0755);
    const std::string lines = "ID,Global timestamp\r\n7,0:0:1:50,level\r\n";
    struct Case {
        std::string name, file;
    } cases[] = {
        {"id_4", "Logs/id_4.txt"},
        {"sub\\x", "Logs/sub/x.txt"}, // a folder inside is still inside
        // Names of dots only: a fixed name, not "...txt" and the like.
        {".", "Logs/playlog.txt"},
        {"..", "Logs/playlog.txt"},
        {"...", "Logs/playlog.txt"},
        {"../x", "Logs/x.txt"},
        {"sub\\..\\..\\y", "Logs/suby.txt"},
        {"sub/../../z", "Logs/subz.txt"},
        {"/tmp/abs", "Logs/tmpabs.txt"},
        {"C:win", "Logs/Cwin.txt"},
        {std::string("nu\0l", 4), "Logs/nul.txt"},
        {"a//b", "Logs/ab.txt"},
        {"../..", "Logs/playlog.txt"},
    };
    // Every escape here would land in the scratch folder, never beyond.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recording(c.name, 1.0, 0.0);
        frame.on_app_1_end();
        EXPECT_EQ(saved(c.file), lines);
    }
    for (const char *outside : {"x.txt", "y.txt", "z.txt"})
        EXPECT_EQ(saved(outside), "(none)") << outside;
    // No name is no file, not one called ".txt".
    recording("", 1.0, 0.0);
    frame.on_app_1_end();
    EXPECT_EQ(saved("Logs/.txt"), "(none)");
    EXPECT_TRUE(captured.contains("Play log has no name")) << captured.text();
    EXPECT_TRUE(captured.contains("leaves the log folder")) << captured.text();
}

TEST_F(ApplicationEnd, ALogNameNeverLeavesTheLogFolderThroughALink)
{
    ScratchDir outside;
    mkdir(scripts.scratch.file("Logs").c_str(), 0755);
    // A folder link out, a dangling file link out, and a link inside.
    ASSERT_EQ(symlink(outside.path().c_str(), scripts.scratch.file("Logs/esc").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("planted.txt").c_str(),
                      scripts.scratch.file("Logs/dangle.txt").c_str()),
              0);
    ASSERT_EQ(symlink(outside.file("gone").c_str(), scripts.scratch.file("Logs/gone").c_str()),
              0);
    const std::string lines = "ID,Global timestamp\r\n7,0:0:1:50,level\r\n";
    struct Case {
        std::string name, file;
    } cases[] = {
        {"esc\\x", "Logs/escx.txt"},
        {"esc/x", "Logs/escx.txt"},
        {"dangle", "Logs/dangle.txt"}, // refused twice: nothing written
        {"gone\\y", "Logs/goney.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recording(c.name, 1.0, 0.0);
        frame.on_app_1_end();
        if (c.name != "dangle") {
            EXPECT_EQ(saved(c.file), lines);
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(outside.path())) << "nothing written outside";
    struct stat st;
    ASSERT_EQ(lstat(scripts.scratch.file("Logs/dangle.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is left as it was";
}

} // namespace
