// Levels that claim more than they hold, and levels too big to walk in one
// breath, opened in the sample's editor the way a player opens them: a
// forged count is cut to what the file holds and the level can show, with
// one log line for each; a map of 320 by 320 cells opens and the editor
// answers the next key; a quit (SIGTERM) that arrives while such a level is
// read ends the game, here in the test's own game and in the real game
// binary started on a scratch copy of the sample.
#include "game/samplegame.h"
#include "support/levelfiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace sheet;
using namespace sample_game;
namespace fs = std::filesystem;

namespace
{

// The sample's tile-set cell of a wall (tools/sample/levels).
constexpr int WALL_X = 1, WALL_Y = 0;

// The editable world's first level as the editor finds it on disk: its
// room of 12 by 8 cells on three layers, the player's cell and a wall,
// and whatever data the test forges.
void write_first_level(const ScratchDir &scratch, const levelfiles::LevelData &data,
                       int width = 12, int height = 8)
{
    std::vector<levelfiles::MapLayer> layers = levelfiles::room(width, height);
    layers[0].tile(2, 2, 2, 0).tile(6, 4, WALL_X, WALL_Y);
    levelfiles::LevelWriter(scratch).level("1world", "1level", data, layers);
}

levelfiles::LevelData named_level()
{
    levelfiles::LevelData d;
    d.set("general", "name", "Forged").set("general", "palette", "default.png");
    return d;
}

// The first level as a room of 320 by 320 cells, a wall on every inner
// cell of layer 0: about 101,000 objects to rebuild.
void write_big_map(const ScratchDir &scratch)
{
    std::vector<levelfiles::MapLayer> layers = levelfiles::room(320, 320);
    for (int y = 1; y < 319; y++)
        for (int x = 1; x < 319; x++)
            layers[0].tile(x, y, WALL_X, WALL_Y);
    levelfiles::LevelWriter(scratch).level("1world", "1level", named_level(), layers);
}

int living(Frames &frame, int type)
{
    int n = 0;
    each(&frame, type, [&](FrameObject *o) { n += alive(o); });
    return n;
}

class SampleEditorBounds : public SampleEditor
{
protected:
    // Escape over the canvas opens the editor menu: the editor takes keys.
    void editor_answers_escape()
    {
        tick(6);
        tap(27);
        ASSERT_TRUE(tick_until([&] { return menu() == "editormenu"; }, 10))
            << "the editor did not answer Escape";
    }
};

// One forged level file, every list of it claiming another count. The map
// has 12 by 8 cells on three layers: 288 is the most icons, paths or
// specials it can show; background images are the directions of one
// object, 32.
TEST_F(SampleEditorBounds, ForgedCountsAreCutToWhatTheFileHoldsAndTheLevelShows)
{
    levelfiles::LevelData d = named_level();
    d.set("general", "levels", 100000)
        .set("general", "paths", 5000)
        .set("general", "specials", 7)
        .set("images", "total", 1000);
    for (int i = 0; i < 300; i++)
        d.entry("levels", i, "X", 1 + i % 10).entry("levels", i, "Y", 1 + i / 10 % 6)
            .entry("levels", i, "file", "2level");
    d.entry("specials", 0, "X", 3).entry("specials", 0, "Y", 3).entry("specials", 0, "Z", 0)
        .entry("specials", 0, "data", "x");
    for (int i = 0; i < 40; i++)
        d.set("images", std::to_string(i), "none");
    write_first_level(scripts.scratch, d);

    open_canvas();
    if (HasFatalFailure())
        return;
    const struct {
        const char *what;
        int type;
        const char *line;
        int shown;
    } cases[] = {
        // 900 keys hold 300 entries, more than the map can show.
        {"levels", TYPE_LEVEL_85,
         "Level file: levels = 100000 but the level shows at most 288; reading 288", 288},
        {"paths", TYPE_PATH_213,
         "Level file: paths = 5000 but group \"paths\" holds 0 items; reading 0", 0},
        {"specials", TYPE_SPECIALOBJECT_265,
         "Level file: specials = 7 but group \"specials\" holds 4 items; reading 4", 4},
        {"images", TYPE_BACKGROUNDIMAGE_242,
         "Level file: images total = 1000 but the level shows at most 32; reading 32", 32},
    };
    const std::string text = log.text();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        size_t at = text.find(c.line);
        EXPECT_NE(at, std::string::npos) << text.substr(0, 4000);
        EXPECT_EQ(text.find(c.line, at + 1), std::string::npos) << "one line";
        EXPECT_EQ(living(frame, c.type), c.shown);
    }
    // The count a later save writes back is the one read.
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL5_348), T), 32.0);
    editor_answers_escape();
}

// A level list of 100,000 levels, each with a record: the editor opens it
// with what the map can show and takes the next key.
TEST_F(SampleEditorBounds, AHundredThousandLevelsOpenAndTheEditorAnswers)
{
    levelfiles::LevelData d = named_level();
    d.set("general", "levels", 100000);
    for (int i = 0; i < 100000; i++)
        d.entry("levels", i, "X", 1 + i % 10).entry("levels", i, "file", "2level");
    write_first_level(scripts.scratch, d);
    open_canvas();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(living(frame, TYPE_LEVEL_85), 288);
    editor_answers_escape();
}

// A map of 320 by 320 cells, a wall on every inner cell of layer 0: the
// editor rebuilds it whole and takes the next key.
TEST_F(SampleEditorBounds, AMapOf320By320CellsOpensWholeAndTheEditorAnswers)
{
    write_big_map(scripts.scratch);
    open_canvas();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL_1), K), 320.0);
    EXPECT_EQ(units_at(1, 1), std::vector<std::string>{"object001"});
    EXPECT_EQ(units_at(318, 318), std::vector<std::string>{"object001"}) << "the last cell";
    editor_answers_escape();
}

// SIGTERM while the editor rebuilds a big map: the rebuild stops where it
// is and the next tick ends the game, as closing its window would.
TEST_F(SampleEditorBounds, SigtermWhileABigMapIsRebuiltEndsTheGame)
{
    write_big_map(scripts.scratch);
    static int columns = 0;
    columns = 0;
    // The signal comes from outside, as a column of the map is read.
    loop_hook = [](Frames *, FastLoop loop) {
        if (loop == LOOP_EDITORY && ++columns == 20)
            std::raise(SIGTERM);
        return false;
    };
    open_level_list();
    if (HasFatalFailure())
        return;
    // The click that opens the level, then ticks until the game ends.
    FrameObject *level = level_button("1level");
    ASSERT_NE(level, nullptr);
    int box[4];
    level->get_screen_aabb(box);
    ASSERT_TRUE(warp((box[0] + box[2]) / 2, (box[1] + box[3]) / 2));
    tick(2);
    push_button(1, true);
    bool ended = false;
    for (int i = 0; i < 10 && !ended; i++) {
        LuaObject::start_gc();
        ended = !GameManager::update();
        LuaObject::stop_gc();
        if (i == 0)
            push_button(1, false);
    }
    EXPECT_TRUE(ended) << "the game went on after SIGTERM";
    EXPECT_GE(columns, 20) << "the map was being read";
    EXPECT_LT(columns, 3 * 320) << "the rebuild went on to the end";
    EXPECT_TRUE(log.contains("Quit requested: the level's loading stops"));
    EXPECT_TRUE(log.contains("SDL quit called"));
}

// ---- the real game binary --------------------------------------------------------

// The game binary in a child process, on a scratch copy of the sample with
// a data folder of its own, its output in a file.
class GameProcess
{
public:
    ScratchDir dir;
    std::string folder = dir.file("game"), out = dir.file("out.txt");
    pid_t pid = -1;

    GameProcess()
    {
        fs::copy(SAMPLE, folder, fs::copy_options::recursive);
        fs::create_directories(dir.file("xdg"));
    }
    ~GameProcess()
    {
        if (pid > 0) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    void start()
    {
        const std::string game = std::string(WUVOLO_BINARY_DIR) + "/wuvolo";
        pid = fork();
        if (pid != 0)
            return;
        setpgid(0, 0);
        if (chdir(folder.c_str()) != 0)
            _exit(90);
        setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        FILE *f = freopen(out.c_str(), "w", stdout);
        f = freopen("/dev/null", "w", stderr);
        (void)f;
        execl(game.c_str(), game.c_str(), (char *)nullptr);
        _exit(91);
    }
    std::string log() const { return read_whole_file(out); }
    bool running() { return pid > 0 && waitpid(pid, &status, WNOHANG) == 0; }
    // Until the log holds the text, doing act every half second meanwhile;
    // false when the game ended or a minute went by.
    template <class Act> bool until_logged(const std::string &text, Act act)
    {
        for (int i = 0; i < 600; i++) {
            if (log().find(text) != std::string::npos)
                return true;
            if (!running())
                return false;
            if (i % 5 == 0)
                act();
            usleep(100000);
        }
        return false;
    }
    // The exit status once the game ended; false when it ran on for a
    // minute (a hang guard, not a measure of speed).
    bool ended(int &code)
    {
        for (int i = 0; i < 600; i++) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return true;
            }
            usleep(100000);
        }
        return false;
    }
    // A key to the game's window, which takes the keyboard first.
    void key(const char *name)
    {
        const std::string find = "xdotool search --onlyvisible --pid " + std::to_string(pid);
        const std::string press = "for w in $(" + find + "); do xdotool windowfocus $w key " +
                                  name + "; done >/dev/null 2>&1";
        int rc = system(press.c_str());
        (void)rc;
    }

private:
    int status = 0;
};

// The first start leads from the intro straight onto the sample's map;
// here its level file lists 100,000 levels. SIGTERM sent while the game
// reads it ends the game with status 0.
TEST(SampleGameProcess, SigtermWhileTheMapOfAHundredThousandLevelsLoadsEndsTheGame)
{
    GameProcess game;
    {
        std::string text = read_whole_file(game.folder + "/Data/Worlds/tuvo/106level.ld");
        const size_t count = text.find("\nlevels=6\n"), group = text.find("[levels]\n");
        ASSERT_NE(count, std::string::npos);
        ASSERT_NE(group, std::string::npos);
        std::string records;
        for (int i = 6; i < 100000; i++)
            records += std::to_string(i) + "X=" + std::to_string(1 + i % 14) + "\n" +
                       std::to_string(i) + "Y=2\n" + std::to_string(i) + "file=1level\n";
        text.insert(group + 9, records);
        text.replace(count, 10, "\nlevels=100000\n");
        std::FILE *f = std::fopen((game.folder + "/Data/Worlds/tuvo/106level.ld").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    game.start();
    ASSERT_TRUE(game.until_logged("Set window visible: 1", [] {})) << game.log();
    // Space until the intro gives way and the map's file is read.
    ASSERT_TRUE(game.until_logged("Worlds/tuvo/106level.ld", [&] { game.key("space"); }))
        << game.log().substr(0, 4000);
    ASSERT_EQ(kill(game.pid, SIGTERM), 0);
    int code = -1;
    ASSERT_TRUE(game.ended(code)) << "the game ran on after SIGTERM";
    EXPECT_EQ(code, 0);
    EXPECT_NE(game.log().find("SDL quit called"), std::string::npos);
}

} // namespace
