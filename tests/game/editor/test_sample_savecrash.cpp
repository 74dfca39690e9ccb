// The editor's save of a level killed at each of its steps: the game is
// started afresh on the same folder, opens the level in the editor and
// shows it as it was before the save or as the save left it, never the new
// map beside the old data file, and leaves no temporary or journal.
//
// Each game runs in a process of its own, forked from a test process that
// never starts one itself, so no child inherits a window or a thread.
#include "game/samplegame.h"
#include "game/editor/mapreader.h"

#include "fileops.h"
#include "support/replacesteps.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using namespace sample_game;
using namespace replacesteps;

const std::string FOLDER = "Data/Worlds/1world/";
// An empty cell of the draft's room, where the player paints a wall.
constexpr int COLUMN = 4, ROW = 5;

// The names in a folder that begin with a point: temporaries, second names
// and journals.
std::vector<std::string> hidden_names(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.')
            names.push_back(name);
    }
    return names;
}

// Kill point k: the save killed before step k of the pair's replacement, or
// not killed for k == PAIR_STEPS.
class SampleSaveKilled : public SampleEditor, public ::testing::WithParamInterface<size_t>
{
protected:
    // The games start in the children.
    void SetUp() override { Sample::SetUp(); }

    // Runs a game in a child process; its wait status.
    template <class Play> int in_child(Play play)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            play();
            _exit(HasFailure() ? 1 : 0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
    // Opens the level, paints a wall and saves with Ctrl+S; killed at the
    // kill point.
    void paint_and_save(size_t k)
    {
        start();
        if (HasFatalFailure())
            return;
        open_canvas();
        if (HasFatalFailure())
            return;
        tick(10);
        click(button("brush_wall"));
        point_at(COLUMN, ROW);
        tick(3);
        push_button(1, true);
        tick(3);
        push_button(1, false);
        tick(2);
        ASSERT_EQ(units_at(COLUMN, ROW), std::vector<std::string>{"object001"});
        tick(6);
        kill_before = k < PAIR_STEPS ? int(k) + 1 : 0;
        File::replace_step_hook = kill_at_step;
        push_key(SDLK_LCTRL, true);
        tap(SDLK_s);
        push_key(SDLK_LCTRL, false);
        ASSERT_TRUE(tick_until(
            [&] { return log.contains("Saving: ./" + FOLDER + "1level.ld"); }, 10));
        EXPECT_EQ(k, PAIR_STEPS) << "the save ran past its kill point";
    }
    // Starts afresh and opens the level: the wall is there after a save
    // that went through, else not; the draft's own wall stays.
    void reopen(bool is_new, const char *logged)
    {
        log.clear();
        start();
        if (HasFatalFailure())
            return;
        if (logged != nullptr)
            EXPECT_TRUE(log.contains("Saving ./" + FOLDER + "1level.l, ./" + FOLDER +
                                     "1level.ld " + logged + "\n"))
                << "the start says what it did";
        else
            EXPECT_FALSE(log.contains("was cut short")) << "nothing to put right";
        open_canvas();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(units_at(COLUMN, ROW), is_new ? std::vector<std::string>{"object001"}
                                                : std::vector<std::string>{});
        EXPECT_EQ(units_at(6, 4), std::vector<std::string>{"object001"});
        EXPECT_EQ(units_at(2, 2).size(), 1u) << "the player";
    }
};

TEST_P(SampleSaveKilled, TheNextStartOpensTheOldOrTheNewLevelWhole)
{
    const size_t k = GetParam();
    const bool killed = k < PAIR_STEPS;
    const bool is_new = !killed || pair_steps[k].is_new;
    const std::string old_data = read_whole_file(SAMPLE + "/" + FOLDER + "1level.ld");
    const std::string old_map = read_whole_file(SAMPLE + "/" + FOLDER + "1level.l");
    ASSERT_EQ(mapreader::tile(old_map, COLUMN, ROW), std::make_pair(255, 255))
        << "an empty cell";

    const int saved = in_child([&] { paint_and_save(k); });
    if (killed)
        EXPECT_TRUE(WIFSIGNALED(saved) && WTERMSIG(saved) == SIGKILL)
            << "status " << saved;
    else
        EXPECT_TRUE(WIFEXITED(saved) && WEXITSTATUS(saved) == 0) << "status " << saved;

    const int reopened =
        in_child([&] { reopen(is_new, killed ? pair_steps[k].logged : nullptr); });
    EXPECT_TRUE(WIFEXITED(reopened) && WEXITSTATUS(reopened) == 0)
        << "status " << reopened;

    // The files as the save left them, read back by this test.
    const std::string data = read_whole_file(FOLDER + "1level.ld");
    const std::string map = read_whole_file(FOLDER + "1level.l");
    if (is_new) {
        EXPECT_NE(data, old_data);
        EXPECT_EQ(ini_item(data, "hotbar", "saved"), "1") << data;
        EXPECT_EQ(mapreader::tile(map, COLUMN, ROW), std::make_pair(1, 0)) << "the wall";
    } else {
        EXPECT_EQ(data, old_data);
        EXPECT_EQ(map, old_map);
    }
    EXPECT_EQ(hidden_names(FOLDER), std::vector<std::string>{}) << "no temporary is left";
    EXPECT_EQ(hidden_names("temp"), std::vector<std::string>{}) << "no journal is left";
}

std::string kill_point_name(const ::testing::TestParamInfo<size_t> &info)
{
    if (info.param >= PAIR_STEPS)
        return "NotKilled";
    std::string name = "Before" + std::to_string(info.param) + "_";
    for (const char *c = pair_steps[info.param].name; *c != '\0'; c++)
        if (*c != ' ')
            name += c == pair_steps[info.param].name || c[-1] == ' '
                        ? char(std::toupper(*c))
                        : *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(EachStep, SampleSaveKilled,
                         ::testing::Range<size_t>(0, PAIR_STEPS + 1), kill_point_name);

} // namespace
