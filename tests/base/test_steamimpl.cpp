// The store backend. CTest runs this with LD_LIBRARY_PATH on the complete
// stand-in store library; the cases that need no library, or a library
// without one of its entry points, run the probe program with another path.
#include "fakestoreloader.h"
#include "steamimpl.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Checks the store backend by comparing its log text, answers and recorded library calls with
// exact expectations. The StoreDefaultBackend cases start a separate process for each library path
// and compare everything it prints. The StoreBackend cases stay in this process and share one
// FakeStore: a test sets its fields, calls start() to choose a backend, acts on it, and reads the
// effects through take_calls(), which also empties the list. Answers the fake gives during the
// start must therefore be set before start().
extern char **environ;

namespace
{

typedef std::vector<std::string> Calls;

bool starts_with(const std::string &s, const std::string &prefix)
{
    // compare() clamps the length to what s holds, so a string shorter than the prefix compares
    // unequal and does not throw.
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Runs the probe with the library search path set to lib_dir; its output.
std::string run_probe(const std::string &lib_dir)
{
    // Both variables are dropped from the copy: the path is replaced below, and a debug setting of
    // the caller must not change what the probe does.
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; e++)
        if (!starts_with(*e, "LD_LIBRARY_PATH=") &&
            !starts_with(*e, "QUILLRUN_DEBUG_ACHIEVEMENTS="))
            env.push_back(*e);
    env.push_back("LD_LIBRARY_PATH=" + lib_dir);
    // envp points into the strings of env, so env must not change from here until the spawn.
    std::vector<char *> envp;
    for (std::string &s : env)
        envp.push_back(&s[0]);
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        return "pipe failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets the write end as its standard output first; only then can both original
    // descriptors be closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    char program[] = STEAMIMPL_PROBE;
    char *argv[] = {program, nullptr};
    pid_t pid;
    int err = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its own write end, or read() below would never see the end of the
    // output.
    close(out[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    // The pipe is emptied before waitpid(): a probe that filled it would block in its write and
    // never exit.
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(out[0]);
    // After a failed spawn pid holds no child to wait for, so this return comes first.
    if (err != 0)
        return "could not start the probe";
    int status = 0;
    waitpid(pid, &status, 0);
    // A crash or a nonzero exit adds a line, which makes the callers' exact comparison fail even
    // if the output before it was right.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += "probe failed";
    return text;
}

// What the probe prints on the default backend: disabled, yet initialized and with current
// statistics. StartFailuresFallBackToTheDefaultBackend checks the same answers in this process.
const char *const default_answers = "enabled 0\ninitialized 1\nstats 1\n"
                                    "language English\nuser 0\nunlocked 0\n";

} // namespace

TEST(StoreDefaultBackend, WithoutTheLibraryEverythingAnswersTheDefaults)
{
    ScratchDir empty;
    // Unlocking, clearing, statistics, the store page and the update do
    // nothing and log nothing.
    EXPECT_EQ(run_probe(empty.path()),
              std::string("Could not load Steam DLL\n") + default_answers);
}

TEST(StoreDefaultBackend, MissingEntryPointIsNamedAndNothingIsCalled)
{
    const char *names[] = {
        "SteamAPI_Init",
        "SteamAPI_RegisterCallback",
        "SteamAPI_UnregisterCallback",
        "SteamAPI_RunCallbacks",
        "SteamAPI_GetHSteamUser",
        "SteamAPI_GetHSteamPipe",
        "SteamInternal_ContextInit",
        "SteamInternal_CreateInterface",
    };
    for (const char *name : names) {
        SCOPED_TRACE(name);
        // The output ends in a bare "calls" line: even when only a later entry point is missing,
        // SteamAPI_Init has not been called.
        EXPECT_EQ(run_probe(std::string(FAKE_STORE_DIR "/without_") + name),
                  std::string("Could not load Steam func: ") + name + "\n" +
                      default_answers + "calls\n");
    }
}

class StoreBackend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fake = load_fake_store();
        // A fatal failure in SetUp() skips the test body, so the tests can use fake without
        // checking it.
        ASSERT_NE(fake, nullptr);
    }

    // Chooses the backend; the log of the start.
    std::string start()
    {
        LogCapture cap;
        SteamImpl::init();
        // Fetched again after every init(), because a start can end in either the library backend
        // or the default one.
        store = SteamImpl::get();
        return cap.text();
    }

    // The calls recorded since the last look. A start after an earlier one in
    // the same process also unregisters the old callback; that is left out.
    Calls take_calls()
    {
        Calls calls;
        for (const std::string &c : fake->calls)
            if (c != "UnregisterCallback")
                calls.push_back(c);
        fake->calls.clear();
        return calls;
    }

    // Null, not an empty string: an empty value still causes the reset, as
    // DebugVariableResetsEverythingAtStart shows.
    EnvVar debug{"QUILLRUN_DEBUG_ACHIEVEMENTS", nullptr};
    FakeStore *fake = nullptr;
    // Null until start() has run.
    SteamImpl::Impl *store = nullptr;
};

TEST_F(StoreBackend, StartsOverTheLibrary)
{
    EXPECT_EQ(start(), "Initialized Steam API\nDetected Steam language: English\n");
    EXPECT_TRUE(store->is_enabled());
    EXPECT_TRUE(store->is_initialized());
    // The start only requests the statistics; the answer comes with a later update().
    EXPECT_FALSE(store->has_current_stats());
    EXPECT_EQ(store->get_user_id(), 76561190000000001ull);
    // The callback is registered before the request, so the answer has a receiver.
    EXPECT_EQ(take_calls(),
              (Calls{"SteamAPI_Init", "RegisterCallback 1101", "RequestCurrentStats"}));
}

TEST_F(StoreBackend, LanguageOfTheClient)
{
    // Known names match as a whole, with either case of the first letter: "koreana" and "Koreana"
    // give "Korean". Others only get a capital first letter, so "koreanas" becomes "Koreanas",
    // while "KOREANA" and a name starting with a non-ASCII byte stay as they are. Null and empty
    // give English.
    struct Case {
        const char *client; // null: the client gives none
        const char *language;
    } cases[] = {
        {"schinese", "Chinese"},  {"koreana", "Korean"},      {"tchinese", "TChinese"},
        {"german", "German"},     {"Koreana", "Korean"},      {"brazilian", "Brazilian"},
        {"", "English"},          {nullptr, "English"},       {"KOREANA", "KOREANA"},
        {"koreanas", "Koreanas"}, {"\xc3\xa9x", "\xc3\xa9x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.client ? c.client : "(null)");
        fake->language_null = c.client == nullptr;
        fake->language = c.client ? c.client : "";
        EXPECT_EQ(start(),
                  std::string("Initialized Steam API\nDetected Steam language: ") +
                      c.language + "\n");
        EXPECT_EQ(store->get_language(), c.language);
    }
}

TEST_F(StoreBackend, AnotherStartKeepsOneCallback)
{
    start();
    start();
    // The second start unregisters the first callback, so the count stays 1.
    EXPECT_EQ(fake->registered_callbacks, 1u);
}

TEST_F(StoreBackend, StatisticsBecomeCurrentOnALaterUpdateForThisGameOnly)
{
    // The third id is 4295312966, whose low 32 bits are 345670 again; it must be refused, so the
    // comparison needs all 64 bits.
    struct Case {
        uint64_t game_id;
        bool current;
    } cases[] = {{345670, true}, {345671, false}, {345670ull | (1ull << 32), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.game_id);
        fake->stats_game_id = c.game_id;
        start();
        // The first case leaves the statistics current, so this also shows that a new start takes
        // that back.
        EXPECT_FALSE(store->has_current_stats());
        take_calls();
        store->update();
        EXPECT_EQ(take_calls(), Calls{"RunCallbacks"});
        EXPECT_EQ(store->has_current_stats(), c.current);
    }
}

TEST_F(StoreBackend, StartFailuresFallBackToTheDefaultBackend)
{
    struct Case {
        bool init, interfaces;
        const char *log;
    } cases[] = {
        {false, true, "Could not initialize Steam API\n"},
        {true, false, "Initialized Steam API\nCould not get Steam interfaces\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.log);
        fake->init_result = c.init;
        fake->hand_out_interfaces = c.interfaces;
        EXPECT_EQ(start(), c.log);
        // Neither failure gets as far as registering a callback or requesting statistics.
        EXPECT_EQ(take_calls(), Calls{"SteamAPI_Init"});
        EXPECT_FALSE(store->is_enabled());
        EXPECT_TRUE(store->is_initialized());
        EXPECT_TRUE(store->has_current_stats());
        EXPECT_EQ(store->get_language(), "English");
        EXPECT_EQ(store->get_user_id(), 0u);
        // The fake holds this achievement as unlocked, so the false below shows that the default
        // backend does not ask the library.
        fake->achievements["WIN_1"] = true;
        EXPECT_FALSE(store->is_achievement_unlocked("WIN_1"));
        LogCapture cap;
        store->unlock_achievement("WIN_2");
        store->clear_achievement("WIN_1");
        store->set_stat("moves", 1.0f);
        store->show_store(345670);
        store->update();
        EXPECT_EQ(take_calls(), Calls{});
        EXPECT_EQ(cap.text(), "");
    }
}

TEST_F(StoreBackend, FailedStatisticsRequestKeepsTheStore)
{
    // Unlike the failures above, this one is logged and the library backend stays; the update then
    // has no statistics to deliver.
    fake->request_result = false;
    EXPECT_EQ(start(), "Initialized Steam API\nCould not request Steam stats\n"
                       "Detected Steam language: English\n");
    EXPECT_TRUE(store->is_enabled());
    store->update();
    EXPECT_FALSE(store->has_current_stats());
}

TEST_F(StoreBackend, DebugVariableResetsEverythingAtStart)
{
    // The empty value resets too: the variable being set counts, not its text.
    struct Case {
        const char *value;
        bool reset_works;
        const char *log;
    } cases[] = {
        {"1", true, "Initialized Steam API\nDetected Steam language: English\n"},
        {"", true, "Initialized Steam API\nDetected Steam language: English\n"},
        {"1", false,
         "Initialized Steam API\nCould not reset stats\nDetected Steam language: "
         "English\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.log);
        EnvVar var("QUILLRUN_DEBUG_ACHIEVEMENTS", c.value);
        fake->reset_result = c.reset_works;
        // Filled again for each case, since a reset that works wipes both.
        fake->achievements["WIN_1"] = true;
        fake->stats["moves"] = 4.0f;
        EXPECT_EQ(start(), c.log);
        EXPECT_TRUE(store->is_enabled());
        // The reset comes before the request, so the statistics requested are those after it.
        EXPECT_EQ(take_calls(), (Calls{"SteamAPI_Init", "RegisterCallback 1101",
                                       "ResetAllStats 1", "RequestCurrentStats"}));
        EXPECT_EQ(fake->achievements["WIN_1"], !c.reset_works);
        // count() looks without inserting; operator[] would create the entry it is asked about.
        EXPECT_EQ(fake->stats.count("moves"), c.reset_works ? 0u : 1u);
    }
}

TEST_F(StoreBackend, AchievementsAreSetClearedAndStored)
{
    start();
    take_calls();
    // The query leaves no entry in the call list: the next take_calls() holds just the set and the
    // store.
    EXPECT_FALSE(store->is_achievement_unlocked("WIN_1"));
    store->unlock_achievement("WIN_1");
    EXPECT_EQ(take_calls(), (Calls{"SetAchievement WIN_1", "StoreStats"}));
    EXPECT_TRUE(store->is_achievement_unlocked("WIN_1"));
    store->clear_achievement("WIN_1");
    EXPECT_EQ(take_calls(), (Calls{"ClearAchievement WIN_1", "StoreStats"}));
    EXPECT_FALSE(store->is_achievement_unlocked("WIN_1"));
}

TEST_F(StoreBackend, OnlyTheExactResetNameResets)
{
    start();
    struct Case {
        const char *name;
        bool resets;
    } cases[] = {
        {"reset_all_achievements", true},
        {"reset_all_achievement", false},
        {"reset_all_achievements ", false},
        {"Reset_all_achievements", false},
    };
    // Unlocking and clearing treat the name alike: the exact text resets everything, while a
    // missing letter, a trailing space or a capital makes it an ordinary achievement name and
    // leaves WIN_1 alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (bool unlock : {true, false}) {
            fake->achievements["WIN_1"] = true;
            take_calls();
            if (unlock)
                store->unlock_achievement(c.name);
            else
                store->clear_achievement(c.name);
            std::string single =
                std::string(unlock ? "SetAchievement " : "ClearAchievement ") + c.name;
            EXPECT_EQ(take_calls(),
                      (Calls{c.resets ? "ResetAllStats 1" : single, "StoreStats"}));
            EXPECT_EQ(fake->achievements["WIN_1"], !c.resets);
        }
    }
}

TEST_F(StoreBackend, StatisticsAreFloatsAndNotStoredByThemselves)
{
    start();
    take_calls();
    store->set_stat("moves", 0.1f);
    // Nine significant digits show the float nearest to 0.1; a value kept as a double would print
    // as 0.1. No StoreStats follows, unlike after an achievement.
    EXPECT_EQ(take_calls(), Calls{"SetStat moves 0.100000001"});
    EXPECT_EQ(fake->stats["moves"], 0.1f);
}

TEST_F(StoreBackend, StorePageInTheOverlay)
{
    start();
    take_calls();
    LogCapture cap;
    store->show_store(12345);
    EXPECT_EQ(cap.text(), "Show store for 12345\n");
    EXPECT_EQ(take_calls(), Calls{"ActivateGameOverlayToStore 12345 2"});
}

TEST_F(StoreBackend, StorePageInTheBrowserWithoutTheOverlay)
{
    ScratchDir scratch;
    std::string bin = scratch.path() + "/bin";
    mkdir(bin.c_str(), 0777);
    std::string opener = bin + "/xdg-open";
    std::string out = scratch.file("url.out");
    // The script writes to a temporary name and then moves it, so the file polled for below
    // appears with its line complete.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"$0.tmp\"\n"
                             "/bin/mv \"$0.tmp\" '" +
                                 out + "'\n";
    chmod(opener.c_str(), 0755);
    // The scratch directory comes first, so this script is found before an installed xdg-open.
    EnvVar path("PATH", (bin + ":/usr/bin:/bin").c_str());

    fake->overlay_enabled = false;
    start();
    struct Case {
        const char *prefix; // null: the default
        const char *url;
    } cases[] = {
        {nullptr, "https://store.steampowered.com/app/345670"},
        {"https://example.test/app/", "https://example.test/app/345670"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        // The default is tested first because a prefix, once set, stays. The id is appended
        // directly, so the prefix brings its own final slash.
        if (c.prefix)
            SteamImpl::set_store_url(c.prefix);
        take_calls();
        // A file left by the previous case would end the wait at once with the old address.
        unlink(out.c_str());
        LogCapture cap;
        store->show_store(345670);
        EXPECT_EQ(cap.text(), "Show store for 345670\n");
        EXPECT_EQ(take_calls(), Calls{});
        // The browser is started, not waited for.
        struct stat st;
        // Waits at most 1000 x 10 ms, about ten seconds; if the file never appears, the comparison
        // below fails.
        for (int i = 0; i < 1000 && stat(out.c_str(), &st) != 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(read_whole_file(out), std::string(c.url) + "\n");
    }
    // The prefix belongs to SteamImpl, not to this test's store, so it would carry over into later
    // tests in the process.
    SteamImpl::set_store_url(default_store_url);
}
