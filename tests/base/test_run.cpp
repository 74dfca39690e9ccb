// The main loop under Xvfb: start-up transcript, tick order, quit paths,
// frame selection, the fade freeze, the missing-extension exit, and the
// limiter's arithmetic through a fake clock.
#include "gametest.h"

#include "fpslimit.h"
#include "platform_display.h"
#include "generated/frame1_1.h"
#include "game/scriptfixture.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "run.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The start-up log with its variable parts replaced by "*": timings, the
// asset file's size and outside-offset count, SDL's vsync error text and the
// driver's Renderer strings.
std::string mask_transcript(const std::string &log)
{
    static const std::pair<std::regex, const char *> masks[] = {
        {std::regex(" took [-+.0-9e]+$"), " took *"},
        {std::regex("\\(size [0-9]+\\)$"), "(size *)"},
        {std::regex("^Asset file: [0-9]+ item"), "Asset file: * item"},
        {std::regex("^Set vsync failed: .*$"), "Set vsync failed: *"},
        {std::regex("^Renderer: .*$"), "Renderer: *"},
    };
    std::istringstream in(log);
    std::string out, line;
    while (std::getline(in, line)) {
        for (const auto &m : masks)
            line = std::regex_replace(line, m.first, m.second);
        out += line + "\n";
    }
    return out;
}

// For the tests that run the game's own frame, which runs the game's
// scripts: the stand-in scripts beside the asset file, and the log.
struct ScriptedGameFolder {
    ScriptFixture scripts;
    LogCapture log;
    ScriptedGameFolder()
    {
        scripts.write_game_scripts();
        write_test_assets(scripts.scratch.path());
    }
};

std::vector<std::string> exit_calls;
RecordingFrameData *recorder = nullptr;

void exit_handler_a()
{
    exit_calls.push_back("handler a");
    if (recorder)
        exit_calls.insert(exit_calls.end() - 1, recorder->calls.end() - 2, recorder->calls.end());
}
void exit_handler_b()
{
    exit_calls.push_back("handler b");
}

TEST(Run, StartupTranscriptTickOrderAndExitOrder)
{
    GameFolder folder;
    GameManager::init();
    // The Renderer line names the driver's own strings and ends in " - ".
    const std::string renderer = std::string("Renderer: ") +
                                 (const char *)glGetString(GL_RENDERER) + " - " +
                                 (const char *)glGetString(GL_VENDOR) + " - \n";
    EXPECT_TRUE(folder.log.contains(renderer)) << folder.log.text();
    // The whole transcript, with timings, file sizes and driver texts masked.
    std::string transcript =
        "Video driver: x11\n"
        "Opening audio device\n"
        "Audio: dummy 44100 33056 2 1024\n"
        "Preload audio took *\n"
        "Asset file: * item offsets lie outside the file (size *)\n";
    // The fixture's asset file holds shaders only: every sound is missing.
    for (int i = 0; i < 244; i++)
        transcript += "Asset item " + std::to_string(i) +
                " of type 1 has offset 0 outside the asset file (size *)\n";
    transcript += "Sound bank took *\n"
            "Set window\n"
            "Create window: 854 480 34\n"
            "Could not load icon.bmp\n"
            "Set vsync failed: *\n"
            "Renderer: *\n"
            "Set window done\n"
            "Image read took *\n"
            "Full decompressed image bank: 0MB\n"
            "Image preload took *\n"
            "Setting frame: 0\n"
            "Frame set\n";
    EXPECT_EQ(mask_transcript(folder.log.text()), transcript);
    EXPECT_EQ(GameManager::fps_limit.framerate, 60);
    EXPECT_EQ(GameManager::frame, &static_frames);
    EXPECT_EQ(static_frames.index, 0);
    EXPECT_EQ(static_frames.data->name, "Everything");

    RecordingFrameData rec;
    recorder = &rec;
    static_frames.data = &rec;
    ASSERT_TRUE(GameManager::update());
    ASSERT_TRUE(GameManager::update());
    std::vector<std::string> want = {"init", "pre", "on_start", "collisions", "events",
                                     "sys",  "pre", "collisions", "events"};
    EXPECT_EQ(rec.calls, want);
    EXPECT_EQ(static_frames.update_count, 2);

    GameManager::call_on_exit(exit_handler_a);
    GameManager::call_on_exit(exit_handler_b);
    GameManager::exit_sequence();
    // Handler a records the last two frame callbacks it saw before it.
    std::vector<std::string> order = {"on_app_end", "on_end", "handler a", "handler b"};
    EXPECT_EQ(exit_calls, order);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    recorder = nullptr;
}

TEST(Run, QuitEventStillUpdatesTheFrameOnceThenEnds)
{
    GameFolder folder;
    GameManager::init();
    RecordingFrameData rec;
    static_frames.data = &rec;
    ASSERT_TRUE(GameManager::update());
    size_t before = rec.calls.size();
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(GameManager::update());
    EXPECT_GT(rec.calls.size(), before) << "the frame updates in the tick that saw Quit";
    EXPECT_TRUE(folder.log.contains("SDL quit called\n"));
    GameManager::exit_sequence();
}

// The end-of-application events change a setting; nothing destroys the INI
// object before the process ends.
class SettingOnAppEnd : public RecordingFrameData
{
public:
    INI *ini = nullptr;
    void on_app_end(Frame *f) override
    {
        RecordingFrameData::on_app_end(f);
        ini->set_string("settings", "quit", "1");
    }
};

TEST(Run, ExitWritesThePendingSavesAfterTheEndEvents)
{
    ScratchDir saves;
    std::string path = saves.file("settings.ini");
    GameFolder folder;
    GameManager::init();
    SettingOnAppEnd rec;
    FrameData *old_data = static_frames.data;
    static_frames.data = &rec;
    rec.ini = INI::create(0, 0, 72);
    rec.ini->load_file(path);
    ASSERT_TRUE(GameManager::update());
    rec.ini->set_string("settings", "music", "40");
    GameManager::exit_sequence();
    std::string text = read_whole_file(path);
    EXPECT_NE(text.find("music=40\n"), std::string::npos) << text;
    EXPECT_NE(text.find("quit=1\n"), std::string::npos) << text;
    EXPECT_FALSE(rec.ini->changed);
    rec.ini->dealloc();
    static_frames.data = old_data;
}

TEST(Run, SigtermAndSigintCloseTheWindowAndSave)
{
    for (int sig : {SIGTERM, SIGINT}) {
        ScratchDir saves;
        std::string path = saves.file("settings.ini");
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ScriptedGameFolder folder;
            GameManager::init();
            // Changed in the last tick: still queued when the signal comes.
            INI *ini = INI::create(0, 0, 72);
            ini->load_file(path);
            ini->set_string("settings", "music", "40");
            raise(sig);
            int ticks = 0;
            while (GameManager::update() && ticks < 100)
                ticks++;
            GameManager::exit_sequence();
            _exit(ticks == 0 && folder.log.contains("SDL quit called") ? 0 : 3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << sig;
        EXPECT_EQ(read_whole_file(path), "[settings]\nmusic=40\n\n") << "signal " << sig;
    }
}

TEST(Run, RestartEndsTheFrameAndGivesFreshGlobals)
{
    // The restarted frame is the game's own.
    ScriptedGameFolder folder;
    GameManager::init();
    RecordingFrameData rec;
    static_frames.data = &rec;
    ASSERT_TRUE(GameManager::update());
    GameManager::values->values[0] = 5.0;
    GameManager::values->values[7] = 3.0;
    GameManager::strings->values[3] = "kept?";
    folder.log.clear();

    static_frames.next_frame = -2;
    rec.calls.clear();
    ASSERT_TRUE(GameManager::update());
    // The switch ended the old frame; the fresh frame initialises again.
    ASSERT_FALSE(rec.calls.empty());
    EXPECT_EQ(rec.calls[0], "on_end");
    EXPECT_TRUE(folder.log.contains("Setting frame: 0\n"));
    EXPECT_EQ(static_frames.global_values, GameManager::values);
    EXPECT_EQ(static_frames.global_strings, GameManager::strings);
    EXPECT_EQ(GameManager::values->values[0], 0.0);
    EXPECT_EQ(GameManager::values->values[7], 0.0);
    EXPECT_EQ(GameManager::strings->values[3], "");
    EXPECT_EQ(static_frames.next_frame, -1);
    EXPECT_EQ(static_frames.update_count, 1) << "the restarted frame ran one update";

    // A later switch to 0 (log playback) ends and resets the frame again
    // instead of freezing on a next_frame that never clears.
    static_frames.data = &rec;
    static_frames.next_frame = 0;
    ASSERT_TRUE(GameManager::update());
    EXPECT_EQ(static_frames.next_frame, -1);
    EXPECT_EQ(static_frames.update_count, 1);
    GameManager::exit_sequence();
}

TEST(Run, FadeFreezesTheFrameAndItsLastTickNeitherDrawsNorWaits)
{
    GameFolder folder;
    GameManager::init();
    RecordingFrameData rec;
    static_frames.data = &rec;
    ASSERT_TRUE(GameManager::update());
    int updates = static_frames.update_count;

    GameManager::set_fade(0, BaseColor(0, 0, 0, 255), 1.0f);
    int frozen = 0, reached_end_at = -1, finished_at = -1;
    for (int tick = 0; tick < 200 && finished_at < 0; tick++) {
        int r = GameManager::update_frame();
        if (r == 2)
            finished_at = tick;
        else
            frozen++;
        if (reached_end_at < 0 && GameManager::fade_value >= 1.0f)
            reached_end_at = tick;
    }
    ASSERT_GE(finished_at, 0);
    EXPECT_EQ(static_frames.update_count, updates) << "no frame update while fading";
    EXPECT_GE(reached_end_at, 59);
    EXPECT_LE(reached_end_at, 60);
    EXPECT_EQ(finished_at, reached_end_at + 2) << "two held ticks, then the finishing one";
    EXPECT_EQ(GameManager::fade_dir, 0.0f);
    EXPECT_EQ(GameManager::fade_value, 1.0f);

    // The finishing tick returns before the draw and the limiter.
    GameManager::set_fade(0, BaseColor(0, 0, 0, 255), 1000.0f);
    GameManager::fade_post = 2;
    GameManager::fade_value = 0.5f;
    double next = GameManager::fps_limit.next_time;
    EXPECT_TRUE(GameManager::update());
    EXPECT_EQ(GameManager::fps_limit.next_time, next);
    GameManager::exit_sequence();
}

// Waits for the child, pressing Return on SDL's "OpenGL error" box, which
// under X blocks until answered. False when the child did not end in 20 s
// (it is then killed with its process group).
bool wait_pressing_gl_box(pid_t pid, int &status, bool &dismissed)
{
    dismissed = false;
    for (int i = 0; i < 200; i++) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        // SDL shows the box from a child process; xwininfo finds it by title.
        const char *find = "xwininfo -root -tree | grep '\"OpenGL error\"' | awk '{print $1}'";
        std::string probe = std::string("test -n \"$(") + find + ")\"";
        if (!dismissed && system(probe.c_str()) == 0) {
            std::string press = std::string("for w in $(") + find +
                                "); do xdotool key --window $w Return; done >/dev/null 2>&1";
            int rc = system(press.c_str());
            (void)rc;
            dismissed = true;
        }
        usleep(100000);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

// The built game in its own process group, started in <folder> with its
// log in <out>; an empty value unsets the variable.
pid_t start_built_game(const std::string &folder, const std::string &out,
                       const std::vector<std::pair<std::string, std::string>> &env)
{
    const std::string game = std::string(WUVOLO_BINARY_DIR) + "/wuvolo";
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (chdir(folder.c_str()) != 0)
        _exit(90);
    for (const auto &[name, value] : env) {
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    setpgid(0, 0);
    FILE *f = freopen(out.c_str(), "w", stdout);
    f = freopen("/dev/null", "w", stderr);
    (void)f;
    execl(game.c_str(), game.c_str(), (char *)nullptr);
    _exit(91);
}

TEST(Run, MissingExtensionShowsTheBoxAndExitsWithOne)
{
    ScratchDir dir;
    std::string out = dir.file("out.txt");
    pid_t pid = start_built_game(dir.path(), out,
                                 {{"MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_non_power_of_two"}});
    ASSERT_GE(pid, 0);
    int status = 0;
    bool dismissed = false;
    ASSERT_TRUE(wait_pressing_gl_box(pid, status, dismissed))
        << "the game did not end; box seen: " << dismissed;
    EXPECT_TRUE(dismissed);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string log = read_whole_file(out);
    EXPECT_NE(log.find("Not all OpenGL extensions supported. Quitting...\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Set window done"), std::string::npos);
}

TEST(Run, MissingExtensionStopsTheThreadsBeforeLeaving)
{
    // The exit ran static destructors while the audio threads (started
    // before the window) and the collector still ran. Exit functions
    // registered by the test run just before the static destructors.
    ScratchDir dir;
    std::string threads_at_exit_file = dir.file("at_exit.txt");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setpgid(0, 0);
        setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_non_power_of_two", 1);
        GameFolder folder;
        LuaObject::stop_gc();
        record_runtime_threads_at_exit(threads_at_exit_file);
        GameManager::init();
        _exit(3);
    }
    int status = 0;
    bool dismissed = false;
    ASSERT_TRUE(wait_pressing_gl_box(pid, status, dismissed))
        << "the start-up did not end; box seen: " << dismissed;
    EXPECT_TRUE(dismissed);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(std::ifstream(threads_at_exit_file).good()) << "the exit functions ran";
    EXPECT_EQ(read_whole_file(threads_at_exit_file), "") << "threads alive at exit";
}

// An X display number that no server holds or has claimed.
int unclaimed_display()
{
    for (int n = 640; n < 720; n++) {
        const std::string number = std::to_string(n);
        if (access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) != 0 &&
            access(("/tmp/.X" + number + "-lock").c_str(), F_OK) != 0)
            return n;
    }
    return -1;
}

// Reads the game's log until it holds the text; false once the child has
// ended or the bound has passed without it.
bool log_shows(const std::string &path, const std::string &text, pid_t child, int seconds)
{
    for (int i = 0; i < seconds * 50; i++) {
        if (read_whole_file(path).find(text) != std::string::npos)
            return true;
        if (waitpid(child, nullptr, WNOHANG) == child)
            return read_whole_file(path).find(text) != std::string::npos;
        usleep(20000);
    }
    return false;
}

void end_child(pid_t pid, int sig)
{
    kill(-pid, sig);
    for (int i = 0; i < 500; i++) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(20000);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST(Run, AnXServerThatAnswersLateStillGetsTheGamesWindow)
{
    // Without the second tries SDL took its offscreen driver: a game that
    // ran with no window anyone could see.
    const int number = unclaimed_display();
    ASSERT_GE(number, 0);
    const std::string display = ":" + std::to_string(number);
    ScratchDir dir;
    const std::string out = dir.file("out.txt");
    pid_t pid = start_built_game(WUVOLO_BINARY_DIR "/sample", out,
                                 {{"DISPLAY", display}, {"SDL_VIDEODRIVER", ""}});
    ASSERT_GE(pid, 0);
    const bool refused = log_shows(out, "X display " + display + " not reachable (", pid, 60);
    pid_t server = -1;
    if (refused) {
        server = fork();
        if (server == 0) {
            setpgid(0, 0);
            FILE *f = freopen(dir.file("xvfb.txt").c_str(), "w", stderr);
            (void)f;
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "854x480x24", "-nolisten",
                   "tcp", (char *)nullptr);
            _exit(91);
        }
    }
    const bool window = refused && log_shows(out, "Set window done", pid, 120);
    end_child(pid, SIGTERM);
    if (server > 0)
        end_child(server, SIGTERM);
    const std::string log = read_whole_file(out);
    ASSERT_TRUE(refused) << log;
    EXPECT_TRUE(window) << log << read_whole_file(dir.file("xvfb.txt"));
    EXPECT_NE(log.find("X display " + display + " reached on try "), std::string::npos) << log;
    EXPECT_NE(log.find("Video driver: x11\n"), std::string::npos) << log;
}

// ---- limiter ---------------------------------------------------------------------

double fake_now = 0.0;
bool fake_needed = true;
std::vector<double> sleeps;

double fake_time()
{
    return fake_now;
}
void fake_sleep(double s)
{
    sleeps.push_back(s);
    // A sleep advances the clock; a yield advances it by 1 ms.
    fake_now += s > 0.0 ? s : 0.001;
}
bool fake_is_needed()
{
    return fake_needed;
}

class Limiter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPSLimiter::get_time = fake_time;
        FPSLimiter::sleep = fake_sleep;
        FPSLimiter::is_needed = fake_is_needed;
        fake_now = 100.0;
        fake_needed = true;
        sleeps.clear();
        limiter.start();
        limiter.set(60);
    }
    FPSLimiter limiter;
};

TEST_F(Limiter, SleepsUntilFiveMsBeforeTheDeadlineThenYields)
{
    // First finish: the deadline is "now", nothing to wait for.
    limiter.finish();
    EXPECT_TRUE(sleeps.empty());
    EXPECT_DOUBLE_EQ(limiter.next_time, 100.0 + 1.0 / 60);
    EXPECT_EQ(limiter.dt, 0.0);

    // A tick that took 4 ms: sleep to 5 ms before the deadline, then yield.
    fake_now += 0.004;
    double deadline = limiter.next_time;
    limiter.finish();
    ASSERT_GE(sleeps.size(), 2u);
    EXPECT_NEAR(sleeps[0], 1.0 / 60 - 0.004 - 0.005, 1e-12);
    for (size_t i = 1; i < sleeps.size(); i++)
        EXPECT_EQ(sleeps[i], 0.0);
    EXPECT_GE(fake_now, deadline);
    EXPECT_LT(fake_now, deadline + 0.001 + 1e-9);
    EXPECT_DOUBLE_EQ(limiter.next_time, fake_now + 1.0 / 60) << "counts from the tick's end";
    EXPECT_DOUBLE_EQ(limiter.current_fps, 1.0 / limiter.dt);
}

TEST_F(Limiter, LateTicksAndUnneededLimitingDoNotWait)
{
    struct Case
    {
        bool needed;
        double tick;
    } cases[] = {{true, 0.020}, {true, 1.0 / 60}, {false, 0.004}, {false, 0.0}};
    for (const Case &c : cases) {
        limiter.finish();
        sleeps.clear();
        fake_needed = c.needed;
        fake_now += c.tick;
        double start = fake_now;
        limiter.finish();
        EXPECT_TRUE(sleeps.empty()) << c.needed << " " << c.tick;
        EXPECT_EQ(fake_now, start);
        fake_needed = true;
    }
}

// The vertical-sync check reads only the limiter's last tick length, so
// setting dt stands in for a clock; the window must exist and be shown.
class VsyncCheck : public ::testing::Test
{
protected:
    GameFolder folder;
    void SetUp() override
    {
        GameManager::init();
        saved_rate = monitor_refresh_rate;
        saved_dt = GameManager::fps_limit.dt;
        platform_set_vsync(true);
        force_fps_limiter_despite_vsync = false;
        undershoot_time = overshoot_time = 0.0;
        GameManager::fps_limit.set(60);
    }
    void TearDown() override
    {
        monitor_refresh_rate = saved_rate;
        GameManager::fps_limit.dt = saved_dt;
        force_fps_limiter_despite_vsync = false;
        undershoot_time = overshoot_time = 0.0;
        platform_set_vsync(true);
        GameManager::exit_sequence();
    }
    // n checks after ticks of the given length in tick periods.
    static void ticks(int n, double periods)
    {
        GameManager::fps_limit.dt = periods / 60.0;
        for (int i = 0; i < n; i++)
            update_fps_and_vsync_settings();
    }
    int saved_rate = 60;
    double saved_dt = 0.0;
};

TEST_F(VsyncCheck, LimiterWaitsOnlyWhenTheDisplayRateDiffers)
{
    ASSERT_TRUE(platform_get_vsync());
    monitor_refresh_rate = 60;
    EXPECT_FALSE(platform_is_fpslimit_needed());
    monitor_refresh_rate = 61;
    EXPECT_FALSE(platform_is_fpslimit_needed()) << "1 Hz apart is still a match";
    monitor_refresh_rate = 144;
    EXPECT_TRUE(platform_is_fpslimit_needed());
    monitor_refresh_rate = 58;
    EXPECT_TRUE(platform_is_fpslimit_needed());
}

TEST_F(VsyncCheck, SlowTicksTurnVsyncOffOnceAndForGood)
{
    // 1.1 periods per tick: each check adds a period (1/60 s). 120 of them
    // are 2 s, not more than 2; a few more cross it.
    ticks(119, 1.1);
    EXPECT_TRUE(platform_get_vsync());
    EXPECT_FALSE(folder.log.contains("turning off vsync"));
    ticks(3, 1.1);
    EXPECT_FALSE(platform_get_vsync());
    EXPECT_EQ(vsync_value, 0);
    EXPECT_LT(overshoot_time, 2.0 / 60 + 1e-9) << "reset when it fired";
    std::string log = folder.log.text();
    const std::string line = "Swap interval causing slowdown, turning off vsync\n";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // Slow ticks go on: nothing is logged again and vsync stays off; fast
    // ones do not bring it back either.
    ticks(300, 1.1);
    ticks(300, 0.5);
    ticks(300, 1.0);
    EXPECT_EQ(log.find(line), folder.log.text().rfind(line));
    EXPECT_FALSE(platform_get_vsync());
    EXPECT_TRUE(platform_is_fpslimit_needed());
}

TEST_F(VsyncCheck, FastTicksForceTheLimiterAndInBandTicksDrainTheTotals)
{
    monitor_refresh_rate = 60;
    ticks(100, 0.5);
    EXPECT_NEAR(undershoot_time, 100.0 / 60, 1e-9);
    // A tick on time takes a quarter period off each total.
    ticks(4, 1.0);
    EXPECT_NEAR(undershoot_time, 99.0 / 60, 1e-9);
    EXPECT_FALSE(force_fps_limiter_despite_vsync);
    ticks(25, 0.5);
    EXPECT_TRUE(force_fps_limiter_despite_vsync);
    EXPECT_TRUE(platform_get_vsync()) << "vsync itself stays on";
    EXPECT_TRUE(platform_is_fpslimit_needed()) << "even at the display's rate";
    // Just inside the band (1.08 periods) counts as on time.
    overshoot_time = 1.0;
    ticks(1, 1.079);
    EXPECT_NEAR(overshoot_time, 1.0 - 0.25 / 60, 1e-12);
    ticks(1, 1.081);
    EXPECT_NEAR(overshoot_time, 1.0 + 0.75 / 60, 1e-12);
}

TEST_F(VsyncCheck, HiddenWindowSkipsTheCheckAndAlwaysLimits)
{
    monitor_refresh_rate = 60;
    SDL_Window *win = SDL_GL_GetCurrentWindow();
    ASSERT_NE(win, nullptr);
    SDL_HideWindow(win);
    ASSERT_TRUE(SDL_GetWindowFlags(win) & SDL_WINDOW_HIDDEN);
    ticks(300, 3.0);
    EXPECT_EQ(overshoot_time, 0.0);
    EXPECT_TRUE(platform_get_vsync());
    EXPECT_TRUE(platform_is_fpslimit_needed());
    SDL_ShowWindow(win);
}

// ---- input lists and player words ------------------------------------------------------

TEST(InputListTest, AgeingAndTheSixteenthKey)
{
    InputList list;
    list.add(5);
    EXPECT_TRUE(list.is_pressed_once(5));
    list.update();
    EXPECT_FALSE(list.is_pressed_once(5));
    EXPECT_TRUE(list.is_pressed(5));
    list.remove(5);
    EXPECT_TRUE(list.is_released_once(5));
    EXPECT_FALSE(list.is_pressed(5));
    list.add(5); // pressed again before ageing: back to pressed, no second entry
    EXPECT_EQ(list.count, 1);
    EXPECT_TRUE(list.is_pressed_once(5));
    list.remove(5);
    list.update();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.last, 5);

    for (int i = 0; i < 17; i++)
        list.add(100 + i);
    EXPECT_EQ(list.count, 16);
    EXPECT_FALSE(list.is_pressed(116));
    EXPECT_EQ(list.last, 116);
    EXPECT_FALSE(list.is_pressed(-1));
}

TEST(Run, PlayerWordFromTheKeyboardControls)
{
    ScriptedGameFolder folder;
    GameManager::init();
    GameManager::on_key(GameManager::left, true);
    GameManager::on_key(GameManager::button1, true);
    ASSERT_TRUE(GameManager::update());
    EXPECT_EQ(GameManager::player_flags, 4 | 16 | 64) << "Space is button 1 and button 3";
    EXPECT_TRUE(GameManager::is_player_pressed_once(1, 4));
    EXPECT_FALSE(GameManager::is_player_pressed(2, 4));
    EXPECT_FALSE(GameManager::is_player_pressed(1, 0));
    ASSERT_TRUE(GameManager::update());
    EXPECT_TRUE(GameManager::is_player_pressed(1, 4 | 16));
    EXPECT_EQ(GameManager::player_press_flags, 0);
    GameManager::ignore_controls = true;
    EXPECT_FALSE(GameManager::is_player_pressed(1, 4));
    GameManager::ignore_controls = false;
    GameManager::on_key(GameManager::left, false);
    GameManager::on_key(GameManager::button1, false);
    ASSERT_TRUE(GameManager::update());
    EXPECT_TRUE(GameManager::is_player_pressed(1, 0));
    GameManager::exit_sequence();
}

} // namespace
