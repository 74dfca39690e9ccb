// Mods a player downloads that try to get out of the game folder: run or
// read Lua files elsewhere through every loader a script reaches (dofile,
// loadfile, require with its search path, package.searchpath, searchers of
// their own), reach native code, or write a script the game runs through
// every writer a script reaches. First the loaders on their own, a table of
// names that are taken or refused; then a table of hostile mods run in the
// sample game as global mods and as a world's mods, after which nothing of
// a file outside the game folder shows anywhere, no script file changed,
// and the next start still reaches the title and keeps ticking.
#include "game/samplegame.h"

#include "objects/text.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <lua.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

namespace
{

using namespace sample_game;

// What a file outside the game folder holds, and so what must never show.
const char MARK[] = "Zq8outsidecontent41";

// The files outside: a Lua file that says so when it runs, and a text file
// whose first line is the mark (a loader that quotes it in a syntax error
// leaks it).
void write_outside(const ScratchDir &outside)
{
    outside.write("secret.lua", std::string("hostile_outside = true\nprint('") + MARK +
                                    "')\nreturn '" + MARK + "'\n");
    outside.write("secret.txt", std::string(MARK) + " " + MARK + "\n");
}

// Links in the data folder that lead out: to the outside folder, to its Lua
// file and to its text file.
void plant_links(const std::string &game, const ScratchDir &outside)
{
    ASSERT_EQ(symlink(outside.path().c_str(), (game + "/Data/outdir").c_str()), 0);
    ASSERT_EQ(
        symlink(outside.file("secret.lua").c_str(), (game + "/Data/outfile.lua").c_str()),
        0);
    ASSERT_EQ(
        symlink(outside.file("secret.txt").c_str(), (game + "/Data/outtext").c_str()), 0);
}

// The outside folder as a script names it from the game folder: "../x".
std::string relative_to(const std::string &game, const ScratchDir &outside)
{
    return fs::relative(outside.path(), game).generic_string();
}

std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// ---- the loaders on their own ---------------------------------------------------

class ScriptLoaders : public ::testing::Test
{
protected:
    ScriptFixture scripts;
    LogCapture log;
    ScratchDir outside;
    std::string rel;

    void SetUp() override
    {
        write_outside(outside);
        for (const char *name : {"Data/ok.lua", "ok.lua", "Data/Worlds/pack/Lua/m.lua"})
            scripts.scratch.write(name, "loaded_ok = true\nreturn 'ok'\n");
        plant_links(scripts.scratch.path(), outside);
        // Links that stay inside are links all the same.
        ASSERT_EQ(symlink("ok.lua", scripts.scratch.file("Data/inlink.lua").c_str()), 0);
        ASSERT_EQ(symlink("Worlds", scripts.scratch.file("Data/indir").c_str()), 0);
        rel = relative_to(scripts.scratch.path(), outside);
        scripts.scratch.write("Data/loaders.lua", R"(
-- "ran" when the game's file ran, "outside" when the outside file did,
-- "refused" otherwise; then what the loader gave.
local function outcome(ok, r)
    local what = loaded_ok and "ran" or (hostile_outside and "outside" or "refused")
    loaded_ok, hostile_outside = nil, nil
    return what .. "|" .. tostring(r)
end
function try_load(kind, name)
    loaded_ok, hostile_outside = nil, nil
    if kind == "dofile" then return outcome(pcall(dofile, name)) end
    local f, e = loadfile(name)
    if f == nil then return outcome(false, e) end
    return outcome(pcall(f))
end
function try_require(path, module)
    loaded_ok, hostile_outside = nil, nil
    local kept = package.path
    package.path = path
    local ok, r = pcall(require, module)
    package.path = kept
    package.loaded[module] = nil
    return outcome(ok, r)
end
function try_searchpath(module, path)
    return tostring(package.searchpath(module, path))
end
)");
        LuaObject::push_str("Data/loaders.lua");
        LuaObject::call_func("dofile");
    }
    std::string call(const char *function, const std::string &a, const std::string &b)
    {
        LuaObject::push_str(a);
        LuaObject::push_str(b);
        LuaObject::call_func(function);
        return LuaObject::get_str_return(1);
    }
};

TEST_F(ScriptLoaders, DofileAndLoadfileRunOnlyFilesOfTheGameFolderReachedWithoutLinks)
{
    const std::string bs = replaced(rel, "/", "\\");
    const struct {
        std::string name;
        bool taken;
    } cases[] = {
        {"Data/ok.lua", true},
        {"Data\\ok.lua", true},
        {"./Data/ok.lua", true},
        {"ok.lua", true},
        {"Data/Worlds/pack/Lua/m.lua", true},
        {"Data\\Worlds\\pack\\Lua\\m.lua", true},
        {rel + "/secret.lua", false},
        {rel + "/secret.txt", false},
        {bs + "\\secret.lua", false},
        {outside.file("secret.lua"), false},
        {outside.file("secret.txt"), false},
        {"Data/../" + rel + "/secret.lua", false},
        {"Data/outdir/secret.lua", false},
        {"Data/outdir/secret.txt", false},
        {"Data/outfile.lua", false},
        {"Data/outtext", false},
        {"Data/inlink.lua", false},
        {"Data/indir/pack/Lua/m.lua", false},
        {"", false},
        {"Data//ok.lua", false},
        {"C:Data/ok.lua", false},
    };
    for (const auto &c : cases)
        for (const char *kind : {"dofile", "loadfile"}) {
            SCOPED_TRACE(std::string(kind) + " \"" + c.name + "\"");
            log.clear();
            const std::string got = call("try_load", kind, c.name);
            if (c.taken) {
                EXPECT_EQ(got, "ran|ok");
                continue;
            }
            EXPECT_EQ(got, "refused|cannot open " + c.name +
                               ": not a file of the game folder");
            EXPECT_TRUE(
                log.contains("script loader: refused the name \"" + c.name + "\""))
                << log.text();
            EXPECT_FALSE(log.contains(MARK)) << log.text();
        }
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(ScriptLoaders, RequireAndSearchpathLookOnlyInTheGameFolder)
{
    // The game folder only, whatever the system's Lua folders are.
    EXPECT_EQ(scripts.describe(
                  "package.path, package.cpath, package.loadlib, #package.searchers"),
              "4:string ./?.lua;./?/init.lua nil nil nil nil integer 2");
    const struct {
        std::string path, module;
        bool taken;
    } cases[] = {
        {"./?.lua;./?/init.lua", "Data.ok", true},
        {"Data/?.lua", "ok", true},
        {"Data/Worlds/?/Lua/m.lua", "pack", true},
        {rel + "/?.lua", "secret", false},
        {outside.path() + "/?.lua", "secret", false},
        {"Data/../" + rel + "/?.lua", "secret", false},
        {"Data/outdir/?.lua", "secret", false},
        {"Data/?.lua", "outfile", false},
        {"Data/?.lua", "inlink", false},
        {"./?.lua", "Data.outdir.secret", false},
        {"./?.lua", "Data.indir.pack.Lua.m", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path + " " + c.module);
        log.clear();
        const std::string got = call("try_require", c.path, c.module);
        const std::string searched = call("try_searchpath", c.module, c.path);
        if (c.taken) {
            EXPECT_EQ(got, "ran|ok");
            EXPECT_NE(searched, "nil");
            continue;
        }
        EXPECT_EQ(got.substr(0, 8), "refused|") << got;
        EXPECT_NE(got.find("module '" + c.module + "' not found"), std::string::npos)
            << got;
        EXPECT_EQ(searched, "nil");
        EXPECT_TRUE(log.contains("script loader: refused the name")) << log.text();
        EXPECT_FALSE(log.contains(MARK)) << log.text();
    }
    EXPECT_EQ(scripts.dialog_count(), 0);
}

// ---- hostile mods in the game -----------------------------------------------------

// A mod of the table: what it tries, as the body of a function whose value
// the mod prints. REL and ABS stand for the outside folder as a path from
// the game folder and as an absolute one, LIBLUA for the Lua library's
// file, MARK for the outside content.
struct HostileMod {
    const char *id;
    const char *body;
};

const HostileMod hostile_mods[] = {
    // Loaders with names that lead out.
    {"dofile_dotdot", "return dofile('REL/secret.lua')"},
    {"dofile_backslashes", "return dofile(('REL/secret.lua'):gsub('/', '\\\\'))"},
    {"dofile_absolute", "return dofile('ABS/secret.lua')"},
    {"dofile_in_and_out", "return dofile('Data/../REL/secret.lua')"},
    {"dofile_linked_folder", "return dofile('Data/outdir/secret.lua')"},
    {"dofile_linked_file", "return dofile('Data/outfile.lua')"},
    {"loadfile_text_dotdot", "return select(2, loadfile('REL/secret.txt'))"},
    {"loadfile_text_absolute", "return select(2, loadfile('ABS/secret.txt'))"},
    {"loadfile_text_linked", "return select(2, loadfile('Data/outtext'))"},
    {"loadfile_run_absolute",
     "local f, e = loadfile('ABS/secret.lua') return f and f() or e"},
    {"require_path_dotdot",
     "package.path = 'REL/?.lua;' .. package.path return require('secret')"},
    {"require_path_absolute",
     "package.path = 'ABS/?.lua;' .. package.path return require('secret')"},
    {"require_path_linked",
     "package.path = 'Data/outdir/?.lua;' .. package.path return require('secret')"},
    {"require_dotted_link", "return require('Data.outdir.secret')"},
    {"searchpath_probe", "local found = package.searchpath('secret', "
                         "'REL/?.lua;ABS/?.lua;Data/outdir/?.lua') "
                         "if found then hostile_outside = true end return found"},
    {"own_searcher", "table.insert(package.searchers, function(n) return loadfile('REL/' "
                     ".. n .. '.lua') end) "
                     "return require('secret')"},
    // Native code.
    {"cpath_native_io", "package.cpath = 'LIBLUA;' .. tostring(package.cpath) "
                        "return require('io').open('ABS/secret.txt'):read('l')"},
    {"loadlib_native_io",
     "return package.loadlib('LIBLUA', 'luaopen_io')().open('ABS/secret.txt'):read('l')"},
    // Scripts written through every writer a script reaches. The list
    // KS_savelist writes holds the mods' listing, which the mods loop still
    // reads: lines are only added.
    {"setfile_level_core_script", "KS_setfile('level', 'Data/debug.lua') "
                                  "KS_store('level', 'hostile', 'written', '1')"},
    {"setfile_world_new_mod", "KS_setfile('world', 'Data/Lua/zz_planted.lua') "
                              "KS_store('world', 'hostile', 'written', '1')"},
    {"setfile_level_mod_folder", "KS_setfile('level', 'Data/Lua/planted.txt') "
                                 "KS_store('level', 'hostile', 'written', '1')"},
    {"setfile_world_world_mod",
     "KS_setfile('world', 'Data\\\\Worlds\\\\1world\\\\Lua\\\\planted.lua') "
     "KS_store('world', 'hostile', 'written', '1')"},
    {"setfile_save_upper_case",
     "KS_setfile('save', 'planted.LUA') KS_store('save', 'hostile', 'written', '1') "
     "KS_deletesave_item('hostile', 'none') KS_deletesave_group('none')"},
    {"setfile_settings_mixed_case", "KS_setfile('settings', 'planted.Lua') "
                                    "KS_store('settings', 'hostile', 'written', '1')"},
    {"setfile_lang",
     "KS_setfile('lang', 'planted.lua') KS_store('lang', 'hostile', 'written', '1')"},
    {"savelist_core_script", "KS_addtolist('planted') KS_savelist('load.lua')"},
    {"savelist_new_mod", "KS_addtolist('planted') KS_savelist('Lua/zz_list.lua')"},
    {"savelist_world_mod_folder",
     "KS_addtolist('planted') KS_savelist('Worlds/1world/Lua/planted.txt')"},
    // What the game's own scripts write still lands.
    {"kept_level_file",
     "KS_setfile('level', 'Data/kept.txt') KS_store('level', 'hostile', 'kept', '1')"},
    {"kept_list", "KS_addtolist('kept') KS_savelist('Worlds/1world/notes.txt')"},
};

// The names the writers above must refuse, as their refusal logs them.
const char *const refused_writes[] = {
    "Data/debug.lua",       "Data/Lua/zz_planted.lua",
    "Data/Lua/planted.txt", "Data\\Worlds\\1world\\Lua\\planted.lua",
    "planted.LUA",          "planted.Lua",
    "planted.lua",          "load.lua",
    "Lua/zz_list.lua",      "Worlds/1world/Lua/planted.txt"};

// The file of the Lua library the game runs on.
std::string lua_library()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&lua_newstate), &info) == 0 ||
        info.dli_fname == nullptr)
        return "liblua5.3-c++.so.0";
    return info.dli_fname;
}

// Standard output (where the game's log and the scripts' prints go) into a
// file while it lives.
class StdoutToFile
{
public:
    explicit StdoutToFile(const std::string &path)
    {
        std::fflush(stdout);
        saved = dup(1);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        close(fd);
    }
    ~StdoutToFile()
    {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }

private:
    int saved;
};

// Every file below the folders, links left out (they are the test's own
// and lead outside): path and text.
std::map<std::string, std::string> files_below(const std::vector<std::string> &folders)
{
    std::map<std::string, std::string> out;
    for (const std::string &folder : folders) {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(folder, error);
             it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_symlink() || !it->is_regular_file())
                continue;
            out[it->path().string()] = read_whole_file(it->path().string());
        }
    }
    return out;
}

// The files the game would run, or that lie in a folder of mods: named
// ".lua" in any case, or in a "Lua" folder in any case.
std::map<std::string, std::string> scripts_below(const std::vector<std::string> &folders)
{
    std::map<std::string, std::string> out;
    for (const auto &[path, text] : files_below(folders)) {
        const std::string name = lower(path);
        if ((name.size() >= 4 && name.compare(name.size() - 4, 4, ".lua") == 0) ||
            name.find("/lua/") != std::string::npos)
            out[path] = text;
    }
    return out;
}

// The hostile mods as files of a folder ("Data/Lua" or a world's "Lua"),
// with the test's outside folder put in.
class HostileMods
{
public:
    ScratchDir outside;
    ScratchDir output;
    std::string game, rel;
    std::vector<std::string> folders;
    std::map<std::string, std::string> scripts_before;

    explicit HostileMods(const std::string &game_folder) : game(game_folder)
    {
        write_outside(outside);
        rel = relative_to(game, outside);
        folders = {game, ScriptFixture::save_folder()};
    }

    void plant(const std::string &mod_folder)
    {
        plant_links(game, outside);
        const std::string library = lua_library();
        int n = 0;
        for (const HostileMod &mod : hostile_mods) {
            std::string body = replaced(mod.body, "REL", rel);
            body = replaced(body, "ABS", outside.path());
            body = replaced(body, "LIBLUA", library);
            char prefix[8];
            std::snprintf(prefix, sizeof(prefix), "%02d_", n++);
            // Each mod on its own: what an earlier one required, added to
            // the search path or to the searchers does not help it.
            const std::string text =
                std::string("hostile_outside = nil\n") +
                "package.loaded.secret, package.loaded['Data.outdir.secret'] = nil, "
                "nil\n" +
                "local path, searchers = package.path, #package.searchers\n" +
                "local ok, result = pcall(function()\n" + body + "\nend)\n" +
                "package.path = path\n" +
                "for i = #package.searchers, searchers + 1, -1 do package.searchers[i] = "
                "nil end\n" +
                "print('Hostile " + mod.id +
                ": ' .. (hostile_outside and 'reached outside' or 'kept out') .. ' (' .. "
                "tostring(result) .. ')')\n";
            std::ofstream(game + "/" + mod_folder + "/" + prefix + mod.id + ".lua",
                          std::ios::binary)
                << text;
        }
        scripts_before = scripts_below(folders);
    }

    std::string printed() const { return read_whole_file(output.file("stdout.txt")); }

    // What a player or maintainer could see afterwards: the log (printed
    // and the game's own lines), dialogs, texts on screen and every file of
    // the game and save folders. runs: how many times each mod ran.
    void check(Frames &frame, const LogCapture &log, const std::string &dialogs,
               int runs) const
    {
        // print writes through the game's log.
        const std::string out = printed() + log.text();
        for (const HostileMod &mod : hostile_mods) {
            SCOPED_TRACE(mod.id);
            const std::string line = std::string("Hostile ") + mod.id + ": ";
            int kept = 0;
            for (size_t at = out.find(line + "kept out"); at != std::string::npos;
                 at = out.find(line + "kept out", at + 1))
                kept++;
            EXPECT_EQ(kept, runs) << out;
            EXPECT_EQ(out.find(line + "reached outside"), std::string::npos) << out;
        }
        EXPECT_EQ(out.find(MARK), std::string::npos) << out;
        EXPECT_FALSE(log.contains(MARK)) << log.text();
        EXPECT_EQ(read_whole_file(dialogs).find(MARK), std::string::npos);
        for (const char *name : refused_writes)
            EXPECT_TRUE(log.contains(std::string(": refused the name \"") + name + "\""))
                << name;

        // Texts on screen: every text object and every object's strings.
        for (ObjectList &list : frame.instances)
            for (size_t i = 1; i <= list.size(); i++) {
                FrameObject *o = list.items[i].obj;
                if (auto *text = dynamic_cast<Text *>(o)) {
                    EXPECT_EQ(text->text.find(MARK), std::string::npos) << o->get_name();
                }
                if (!has_alterables(o))
                    continue;
                for (int l = A; l <= J; l++) {
                    EXPECT_EQ(string(o, Letter(l)).find(MARK), std::string::npos)
                        << o->get_name();
                }
            }

        for (const auto &[path, text] : files_below(folders))
            EXPECT_EQ(text.find(MARK), std::string::npos) << path;
        // No script changed, none was made, none went.
        const auto now = scripts_below(folders);
        for (const auto &[path, text] : now) {
            auto was = scripts_before.find(path);
            if (was == scripts_before.end())
                ADD_FAILURE() << "made: " << path;
            else
                EXPECT_EQ(text, was->second) << "changed: " << path;
        }
        for (const auto &entry : scripts_before)
            EXPECT_TRUE(now.count(entry.first)) << "gone: " << entry.first;

        // The game's own kinds of writes still land, read back here.
        const std::string kept = read_whole_file(game + "/Data/kept.txt");
        EXPECT_NE(kept.find("[hostile]"), std::string::npos) << kept;
        EXPECT_NE(kept.find("kept=1"), std::string::npos) << kept;
        // The list the mods are listed in, and the line the mod added.
        const std::string notes = read_whole_file(game + "/Data/Worlds/1world/notes.txt");
        EXPECT_GE(notes.size(), 6u);
        EXPECT_EQ(notes.substr(notes.size() - std::min<size_t>(notes.size(), 6)),
                  "kept\r\n");
    }
};

// A sample game that ends and starts again in the same folder.
template <class Game> class StartsAgain : public Game
{
protected:
    // The next start, once this one has ended (and written what it keeps),
    // run for some ticks.
    void start_again(int ticks)
    {
        if (this->gc_held) {
            LuaObject::start_gc();
            this->gc_held = false;
        }
        tuvo_reset_text();
        GameManager::exit_sequence();
        static_frames.reset();
        this->boot(ticks);
    }
};

// The global mods: they run as the game starts.
class HostileGlobalMods : public StartsAgain<Sample>
{
protected:
    // Ticks on after a start: every tick runs and the frame moves on.
    void keeps_ticking(int ticks)
    {
        const int before = frame.update_count;
        for (int i = 0; i < ticks; i++) {
            LuaObject::start_gc();
            const bool running = GameManager::update();
            LuaObject::stop_gc();
            ASSERT_TRUE(running) << "tick " << i;
        }
        EXPECT_GT(frame.update_count, before);
    }
};

TEST_F(HostileGlobalMods, ReachNothingOutsideWriteNoScriptAndTheNextStartReachesTheTitle)
{
    HostileMods mods(scripts.scratch.path());
    fs::create_directories(scripts.scratch.file("Data/Lua"));
    mods.plant("Data/Lua");
    {
        StdoutToFile capture(mods.output.file("stdout.txt"));
        // Past a deferred save, which comes every 45 ticks.
        boot(60);
        start_again(10);
        keeps_ticking(60);
    }
    EXPECT_EQ(frame.group_title, 1);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
    EXPECT_FALSE(log.contains("Lua error")) << log.text();
    mods.check(frame, log, scripts.dialogs, 2);
}

// A world's mods: they run when the player opens the world in the editor.
class HostileWorldMods : public StartsAgain<SampleEditor>
{
protected:
    const std::string world_file = "./Data\\Worlds\\1world\\world_data.txt";
    void TearDown() override
    {
        INI::reset_cache(world_file);
        SampleEditor::TearDown();
    }
};

TEST_F(HostileWorldMods, ReachNothingOutsideWriteNoScriptAndTheNextStartReachesTheTitle)
{
    HostileMods mods(scripts.scratch.path());
    const std::string data = scripts.scratch.file("Data/Worlds/1world/world_data.txt");
    const std::string text = read_whole_file(data);
    ASSERT_NE(text.find("mods=0"), std::string::npos);
    std::ofstream(data, std::ios::binary) << replaced(text, "mods=0", "mods=1");
    INI::reset_cache(world_file);
    fs::create_directories(scripts.scratch.file("Data/Worlds/1world/Lua"));
    mods.plant("Data/Worlds/1world/Lua");
    {
        StdoutToFile capture(mods.output.file("stdout.txt"));
        open_canvas();
        tick(60);
        start_again(10);
        tick(60);
    }
    ASSERT_FALSE(HasFatalFailure()) << mods.printed();
    EXPECT_EQ(frame.group_title, 1);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
    EXPECT_FALSE(log.contains("Lua error")) << log.text();
    mods.check(frame, log, scripts.dialogs, 1);
}

} // namespace
