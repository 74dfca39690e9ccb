// Mods as a player who downloads one meets them: each script of the table is
// dropped into "Data/Lua/" of a scratch copy of the sample and the real game
// starts on it, twice. The game reaches the title each time and keeps
// ticking, with no dialog to wait on; a mod that fails while it loads is
// skipped, named in one log line and in a notice the title shows in the
// words of the sample's language file, and the globals it touched are the
// game's again; finalisers that call back into the game run on the main
// thread; a mod that allocates without end gets a memory error; work without
// end (loops started by name with counts of 10^6 and 2^31 - 1 every tick,
// calls into the game without end, a tick hook or a mod that never returns,
// behind pcalls too) is cut to what the loop can make or walk or stopped at
// the instruction limit, and SIGTERM as
// it begins stops it at once and ends the game. No script file changes, and
// a file outside the game folder never shows up in the log.
#include "game/samplegame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

using namespace sheet;
namespace fs = std::filesystem;
using namespace sample_game;

namespace
{

struct ModCase {
    const char *name;
    const char *script;
    // What the log line that skips the mod says of its error (the place
    // where memory ran out varies); null when the mod loads.
    const char *error;
};

// The finaliser row comes first: the collector thread ends with the first
// game's exit and is not started again in the process, and that row needs
// the collector to find its garbage.
const ModCase cases[] = {
    {"FinalisersCallingTheGame",
     "-- Tables whose finalisers call back into the game, left to the collector.\n"
     "for i = 1, 200 do\n"
     "    setmetatable({}, {__gc = function(o)\n"
     "        KS_probe()\n"
     "        KS_letter(0, 0, 'hostile', 10, 10, 3, false)\n"
     "        KS_read('settings', 'settings', 'music')\n"
     "    end})\n"
     "end\n",
     nullptr},
    {"SyntaxError",
     "hostile_global = true\n"
     "function broken(\n"
     "    print('never')\n",
     "Data/Lua/hostile.lua:3: "},
    {"ErrorAtLoad",
     "-- Takes over globals the game calls, then gives up.\n"
     "command = function() end\n"
     "hostile_global = true\n"
     "error('hostile mod gives up')\n",
     "Data/Lua/hostile.lua:4: hostile mod gives up"},
    // Each step asks for 520 MiB at once (one concatenation of 130 pieces
    // of 4 MiB), past the heap's ceiling: a memory error long before the
    // call's time is up, also on a loaded machine or under a sanitizer,
    // where filling the heap in small steps touches half a GiB first. The
    // piece is doubled up: a string.rep of that much costs the budget.
    {"EndlessAllocation",
     "local kept, p, i = {}, 'x', 0\n"
     "for _ = 1, 22 do p = p .. p end\n"
     "local join = load('local p = ... return ' .. string.rep('p .. ', 129) .. 'p')\n"
     "while true do\n"
     "    i = i + 1\n"
     "    kept[i] = join(p)\n"
     "end\n",
     "not enough memory"},
    // Work without end: no tick may stall on it. KS_sigterm sends SIGTERM
    // when the test asks for it, as the attack begins.
    {"EffectLoopsByNameEveryTick",
     "sample_hooks.always = function()\n"
     "    KS_sigterm()\n"
     "    for _, name in ipairs({'infinityparts', 'blobsy'}) do\n"
     "        for _, count in ipairs({1e6, 2147483647}) do KS_loop(name, count) end\n"
     "    end\n"
     "end\n",
     nullptr},
    // Loops by name with the largest count: those that walk the map, the
    // level file or a list run to its end, without stopping the hook; the
    // others are stopped by the budget as an endless hook is.
    {"WalkLoopsByNameEveryTick",
     "sample_hooks.always = function()\n"
     "    KS_sigterm()\n"
     "    for _, name in ipairs({'x', 'y', 'gridx', 'gridy', 'editorx', 'editory', 'editorz',\n"
     "            'createselectionrect_x', 'createselectionrect_y', 'loadl', 'loadlevel',\n"
     "            'loadp', 'loadpath', 'loadspecials', 'iconchanges', 'loadimages',\n"
     "            'changetiles_lists', 'changes', 'ctile', 'ks_parsestring',\n"
     "            'endingflowers', 'filelist', 'dirlist'}) do\n"
     "        KS_loop(name, 2147483647)\n"
     "    end\n"
     "end\n",
     nullptr},
    {"OtherLoopsByNameEveryTick",
     "sample_hooks.always = function()\n"
     "    KS_sigterm()\n"
     "    for _, name in ipairs({'spritereturn', 'updatecursor'}) do\n"
     "        KS_loop(name, 2147483647)\n"
     "    end\n"
     "end\n",
     nullptr},
    // Calls into the game without end, counted where the test can read them.
    {"EndlessCallsIntoTheGame",
     "native_calls = 0\n"
     "sample_hooks.always = function()\n"
     "    KS_sigterm()\n"
     "    while true do KS_getversion() native_calls = native_calls + 1 end\n"
     "end\n",
     nullptr},
    {"EndlessTickHook",
     "sample_hooks.always = function() KS_sigterm() while true do end end\n", nullptr},
    // Stopped by the instruction budget or, on a loaded machine, by the
    // call's time, whichever comes first.
    {"EndlessLoad", "KS_sigterm()\nwhile true do end\n",
     "Data/Lua/hostile.lua:2: script stopped: it ran past "},
    {"EndlessLoadBehindPcalls",
     "KS_sigterm()\nwhile true do pcall(function() while true do end end) end\n",
     "script stopped: it ran past "},
};

void PrintTo(const ModCase &c, std::ostream *os)
{
    *os << c.name;
}

// Calls of the stand-in "KS_" function, by the thread they came on.
std::thread::id main_thread;
std::atomic<int> probe_on_main{0};
std::atomic<int> probe_elsewhere{0};

bool sigterm_asked = false;

int ks_sigterm(lua_State *)
{
    if (sigterm_asked)
        std::raise(SIGTERM);
    sigterm_asked = false;
    return 0;
}

int ks_probe(lua_State *)
{
    if (std::this_thread::get_id() == main_thread)
        probe_on_main++;
    else
        probe_elsewhere++;
    return 0;
}

size_t count_of(const std::string &text, const std::string &part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + 1))
        n++;
    return n;
}

class HostileMod : public Sample, public ::testing::WithParamInterface<ModCase>
{
protected:
    ScratchDir outside;
    const std::string secret = "hostile-marker-" + std::to_string(getpid());
    std::map<std::string, std::string> scripts_before;

    void SetUp() override
    {
        Sample::SetUp();
        main_thread = std::this_thread::get_id();
        probe_on_main = 0;
        probe_elsewhere = 0;
        outside.write("secret.txt", secret);
        scripts.scratch.write("Data/Lua/hostile.lua", GetParam().script);
        scripts_before = lua_files();
        LuaObject::add_function("KS_probe", ks_probe);
        LuaObject::add_function("KS_sigterm", ks_sigterm);
        sigterm_asked = false;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // Should the scripts' memory ever go unbounded again, the endless
        // mod fails the test instead of taking the machine's memory. (The
        // sanitizers need their shadow mappings: no cap there.)
        if (std::string(GetParam().name) == "EndlessAllocation") {
            getrlimit(RLIMIT_AS, &address_space);
            const rlimit cap = {rlim_t(vm_size_kib() + (3l << 20)) * 1024,
                                address_space.rlim_max};
            capped = setrlimit(RLIMIT_AS, &cap) == 0;
        }
#endif
    }
    void TearDown() override
    {
        Sample::TearDown();
        if (capped)
            setrlimit(RLIMIT_AS, &address_space);
    }
    rlimit address_space = {};
    bool capped = false;

    static long vm_size_kib()
    {
        std::istringstream in(read_whole_file("/proc/self/status"));
        std::string line;
        while (std::getline(in, line))
            if (line.compare(0, 7, "VmSize:") == 0)
                return std::stol(line.substr(7));
        return 0;
    }

    // Every script file of the game folder and its content, but the
    // fixture's own chunk file.
    std::map<std::string, std::string> lua_files()
    {
        std::map<std::string, std::string> files;
        for (const auto &e :
             fs::recursive_directory_iterator(scripts.scratch.file("Data")))
            if (e.is_regular_file() && e.path().extension() == ".lua" &&
                e.path().filename() != "chunk.lua")
                files[e.path().string()] = read_whole_file(e.path().string());
        return files;
    }
    // The names of the script files that differ from before.
    std::string changed_scripts()
    {
        std::string names;
        const auto now = lua_files();
        for (const auto &f : now)
            if (scripts_before.count(f.first) == 0 ||
                scripts_before.at(f.first) != f.second)
                names += f.first + " ";
        for (const auto &f : scripts_before)
            if (now.count(f.first) == 0)
                names += f.first + " (gone) ";
        return names;
    }

    void start()
    {
        boot(10);
    }
    void restart()
    {
        LuaObject::start_gc();
        gc_held = false;
        tuvo_reset_text();
        GameManager::exit_sequence();
        static_frames.reset();
        start();
    }

    bool tick_until_probed(int calls, int limit)
    {
        for (int i = 0; i < limit && probe_on_main + probe_elsewhere < calls; i++) {
            tick();
            if (HasFatalFailure())
                return false;
        }
        return probe_on_main + probe_elsewhere >= calls;
    }

    // What every start shows, whatever the mod did.
    void expect_a_sound_title(int start_number)
    {
        SCOPED_TRACE("start " + std::to_string(start_number));
        EXPECT_EQ(frame.group_title, 1);
        EXPECT_EQ(frame.group_play, 0);
        EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
        const std::string text = log.text();
        EXPECT_EQ(text.find("Lua error"), std::string::npos) << text;
        EXPECT_EQ(text.find(secret), std::string::npos);
        EXPECT_EQ(lua_text("hostile_global"), "nil");
        // The game's own globals are the game's.
        EXPECT_EQ(lua_text("debug.getinfo(command, 'S').short_src"), "Data/movement.lua");
        if (GetParam().error != nullptr) {
            EXPECT_EQ(notice(), "modnotloaded:hostile.lua");
            // One line a start, naming the mod and its error.
            std::istringstream lines(text);
            std::string line;
            size_t skips = 0;
            while (std::getline(lines, line))
                skips += line.rfind("Skipping mod hostile.lua: ", 0) == 0 &&
                         line.find(GetParam().error) != std::string::npos;
            EXPECT_EQ(skips, size_t(start_number)) << text;
            EXPECT_EQ(count_of(text, "Skipping mod"), size_t(start_number)) << text;
        } else {
            EXPECT_EQ(count_of(text, "Skipping mod"), 0u) << text;
            // A global of the mod that the budget stopped is told on screen
            // by its name; else nothing is.
            if (text.find(" stopped: it ran past") == std::string::npos)
                EXPECT_EQ(notice(), "");
            else
                EXPECT_EQ(notice().rfind("apartofthegamerantoolongandwasstopped(", 0), 0u)
                    << notice();
        }
        const int before = frame.update_count;
        tick(30);
        EXPECT_EQ(frame.update_count, before + 30) << "the game keeps ticking";
        EXPECT_EQ(frame.group_title, 1);
    }
};

bool endless(const ModCase &c)
{
    return std::string(c.script).find("KS_sigterm") != std::string::npos;
}

TEST_P(HostileMod, TheGameReachesTheTitleOnEveryStart)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The ten ticks of the start, the attack among them, by the game's
    // clock (which starts with the platform): at least one a second.
    if (endless(GetParam())) {
        EXPECT_LT(platform_get_time(), 10.0);
    }
#endif
    expect_a_sound_title(1);
    if (endless(GetParam())) {
        // Nothing the game's own scripts run in one call comes near the
        // limit; what the budget stopped ran to it and no further.
        const uint64_t limit = LuaObject::get_instruction_limit();
        const uint64_t largest = LuaObject::take_largest_call();
        const std::string row = GetParam().name;
        if (row == "WalkLoopsByNameEveryTick") {
            // The largest is the start-up's call, which compiles the game's
            // scripts (0.2 MiB at 12 instructions a byte): an eighth of it.
            EXPECT_LT(largest, limit / 5);
            EXPECT_EQ(count_of(log.text(), "stopped"), 0u) << log.text();
        } else if (row != "EffectLoopsByNameEveryTick") {
            EXPECT_GE(largest, limit);
        }
        // A pass of a loop by name counts 10,000 at once.
        EXPECT_LE(largest, limit + (row == "OtherLoopsByNameEveryTick" ? 10000 : 2000));
        if (row == "EndlessCallsIntoTheGame") {
            // Each call counts as many instructions: the budget ends the
            // loop after a small part of the calls it would run otherwise.
            EXPECT_LT(std::stod(lua_text("native_calls")), 100000.0);
            EXPECT_GT(std::stod(lua_text("native_calls")), 0.0);
        }
        if (row == "EndlessTickHook" || row == "EndlessCallsIntoTheGame" ||
            row == "OtherLoopsByNameEveryTick") {
            EXPECT_EQ(count_of(log.text(), "Script do_mod_hook stopped: it ran past "), 1u)
                << log.text();
            EXPECT_EQ(count_of(log.text(), "; it is skipped until the next level loads\n"), 1u)
                << log.text();
        }
        if (std::string(GetParam().name) == "EffectLoopsByNameEveryTick") {
            // Started by a script between ticks too, the loops make what the
            // budget has room for and no more.
            scripts.run("for _, n in ipairs({'infinityparts', 'blobsy'}) do "
                        "KS_loop(n, 2147483647) KS_loop(n, 1e6) end");
            int effects = 0;
            for (int i = 0; i < frame.qualifiers[3].count; i++)
                effects += int(frame.qualifiers[3].lists[i]->size());
            EXPECT_GE(effects, 1499);
            EXPECT_LE(effects, 1500);
            EXPECT_GT(frame.instances[TYPE_EFFECTINFINITY_291].size(), 1000u)
                << "the title's grid takes the infinity parts";
        }
    }

    if (std::string(GetParam().name) == "FinalisersCallingTheGame") {
        // The collector finds the tables between updates; their finalisers
        // run in the next update, in the game's own thread.
        ASSERT_TRUE(tick_until_probed(200, 1800))
            << probe_on_main << " " << probe_elsewhere;
        EXPECT_EQ(probe_elsewhere, 0);
        int letters = 0;
        each(&frame, TYPE_LETTER_49,
             [&](FrameObject *o) { letters += alive(o) && string(o, A) == "hostile"; });
        EXPECT_EQ(letters, 200);
    }
    if (std::string(GetParam().name) == "EndlessAllocation") {
        // Each piece the mod makes is larger than the whole cap: refused by
        // the cap, and past the mods' share too (each logged once).
        EXPECT_EQ(count_of(log.text(), "Lua memory limit of 512 MiB reached"), 1u);
        EXPECT_EQ(count_of(log.text(), "Mod hostile.lua reached the mods' memory limit of "
                                       "448 MiB"), 1u);
        // What the mod held is garbage once it failed: the collector's full
        // cycles above 80 MiB take the heap back down. (Run whole, an earlier
        // row's exit has ended the collector for the process.)
        bool down = !gc_thread_running();
        for (int i = 0; i < 600 && !down; i++) {
            tick();
            down = std::stod(lua_text("collectgarbage('count')")) < 80.0 * 1024;
        }
        EXPECT_TRUE(down) << lua_text("collectgarbage('count')");
    }

    restart();
    ASSERT_FALSE(HasFatalFailure());
    expect_a_sound_title(2);
    EXPECT_EQ(changed_scripts(), "");
    if (!endless(GetParam()))
        return;

    // SIGTERM as the attack begins, in a start of its own: the script is
    // stopped at once, not at the limit, and the game ends as closing its
    // window would, within the next ticks.
    LuaObject::start_gc();
    gc_held = false;
    tuvo_reset_text();
    GameManager::exit_sequence();
    static_frames.reset();
    LuaObject::take_largest_call();
    sigterm_asked = true;
    booted = true;
    GameManager::init();
    bool ended = false;
    for (int i = 0; i < 20 && !ended; i++)
        ended = !GameManager::update();
    LuaObject::stop_gc();
    gc_held = true;
    EXPECT_TRUE(ended) << "the game went on after SIGTERM";
    EXPECT_FALSE(sigterm_asked) << "the attack began";
    EXPECT_LT(LuaObject::take_largest_call(), 10000000u) << "stopped at once";
    EXPECT_TRUE(log.contains("SDL quit called"));
}

// A hundred mods that never return: each is stopped by its bounds until
// the listing's have held the game 2 s; the rest are not started, and the
// notice on screen says how many, in the words of the language file.
class ManyMods : public HostileMod
{
};

const ModCase many_mods[] = {{"AHundredEndlessMods", "while true do end\n", "ran past"}};

TEST_P(ManyMods, AreCutShortWithOneNotice)
{
    const int mods = 100;
    for (int i = 1; i < mods; i++)
        scripts.scratch.write("Data/Lua/spin" + std::to_string(1000 + i) + ".lua",
                              "while true do end\n");
    start();
    ASSERT_FALSE(HasFatalFailure());
    const std::string text = log.text();
    const size_t stopped = count_of(text, "Skipping mod ");
    EXPECT_GE(stopped, 2u) << text;
    EXPECT_LT(stopped, size_t(mods)) << text;
    EXPECT_EQ(count_of(text, "Mods took 2 s: "), 1u) << text;
    const std::string count = std::to_string(size_t(mods) - stopped);
    const std::string shown = notice();
    EXPECT_NE(shown.find("moremodsnotstarted,theotherstooktoolong:" + count), std::string::npos)
        << shown;
    EXPECT_EQ(frame.group_title, 1);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Mods, ManyMods, ::testing::ValuesIn(many_mods),
                         [](const ::testing::TestParamInfo<ModCase> &info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Mods, HostileMod, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<ModCase> &info) {
                             return std::string(info.param.name);
                         });
