// The sample's texts, logs and first map as a player meets them: a language
// file the settings name that is missing or cut short leaves the English
// captions on screen, with one log line and a notice saying so; a start to
// the title, the map and a level logs no fault; a level played by keys with
// the play log on is replayed move for move in the next run; and the map a
// first start's intro plays on stands as a load of it puts it.
#include "game/samplegame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace sheet;
using namespace sample_game;
namespace fs = std::filesystem;

namespace
{

constexpr int RIGHT = 1073741903, DOWN = 1073741905, LEFT_CTRL = 1073742048,
              F5 = 1073741886;

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The lines of a log that report a fault, by the words the game's messages
// of failure use.
std::vector<std::string> fault_lines(const std::string &log)
{
    static const char *const words[] = {"error",   "could not", "failed",   "cannot",
                                        "invalid", "missing",   "not used", "skipped",
                                        "warning", "damaged",   "refus"};
    std::vector<std::string> out;
    for (std::string line : lines_of(log)) {
        std::string lower = line;
        for (char &c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        for (const char *w : words)
            if (lower.find(w) != std::string::npos) {
                out.push_back(line);
                break;
            }
    }
    return out;
}

int count_lines_with(const std::string &log, const std::string &part)
{
    int n = 0;
    for (const std::string &line : lines_of(log))
        n += line.find(part) != std::string::npos;
    return n;
}

// ---- a language file that cannot be used -----------------------------------

class SampleBrokenLanguage : public SampleSettings,
                             public ::testing::WithParamInterface<const char *>
{
protected:
    std::string earlier_settings() const override { return "grid=0\nlang=de\n"; }
    void SetUp() override
    {
        Sample::SetUp();
        remove_or_cut("Data/Languages/lang_de.txt", std::string(GetParam()) == "removed", 2);
        log.clear();
        start();
    }
    void TearDown() override
    {
        SampleSettings::TearDown();
        INI::reset_cache("./Data\\Languages\\lang_de.txt");
    }
};

TEST_P(SampleBrokenLanguage, TheEnglishCaptionsStayAndOneLineAndANoticeSayWhy)
{
    // The notice along the top, from the English file.
    EXPECT_EQ(notice(), "languagefilenotreadable:de");
    EXPECT_EQ(count_lines_with(log.text(), "lang_de.txt"), 1) << log.text();
    EXPECT_EQ(count_lines_with(log.text(), "lang_de.txt not used"), 1) << log.text();
    EXPECT_EQ(string(last(&frame, TYPE_DATAGENERAL_1), H), "en");

    open_main();
    if (HasFatalFailure())
        return;
    const struct {
        const char *button, *caption;
    } rows[] = {{"start", "Play"}, {"settings", "Settings"}, {"quit", "Quit"}};
    for (const auto &r : rows) {
        FrameObject *b = button(r.button);
        ASSERT_NE(b, nullptr) << r.button;
        EXPECT_EQ(string(b, E), r.caption);
    }
    EXPECT_EQ(count_lines_with(log.text(), "lang_de.txt"), 1) << "and no more later";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

INSTANTIATE_TEST_SUITE_P(Files, SampleBrokenLanguage,
                         ::testing::Values("removed", "truncated"));

// ---- a clean start -----------------------------------------------------------

class SampleRun : public SampleSettings
{
protected:
    // From the title through a new game's map onto level 1's icon and into
    // the level, by keys.
    void enter_first_level()
    {
        open_map();
        if (HasFatalFailure())
            return;
        for (int i = 0; i < 2; i++) {
            tap(RIGHT);
            tick(12);
        }
        ASSERT_EQ(lua_text("sample.playercell()"), "4,2");
        tap(RETURN);
        ASSERT_TRUE(tick_until(
            [&] {
                return menu() == "ingame" && lua_text("sample.levelname()") == "1level";
            },
            300));
        ASSERT_TRUE(settled());
        tick(10);
    }
};

// Lines that are no fault of the game or its data: the test's display swaps
// without vsync, and the slot a new game opens has no file until it is saved.
bool expected_here(const std::string &line)
{
    return line.rfind("Set vsync failed", 0) == 0 ||
           line == "Could not load file " + ScriptFixture::save_folder() + "/0tu.vo";
}

TEST_F(SampleRun, AStartToTheTitleTheMapAndALevelLogsNoFault)
{
    enter_first_level();
    if (HasFatalFailure())
        return;
    std::vector<std::string> faults = fault_lines(log.text());
    faults.erase(std::remove_if(faults.begin(), faults.end(), expected_here),
                 faults.end());
    EXPECT_EQ(faults, std::vector<std::string>()) << log.text();
}

// ---- a play log recorded and replayed ---------------------------------------

// The first run keeps a play log; the next one replays its second session,
// the level entered from the map, with the debug keys.
class SamplePlayLog : public SampleRun
{
protected:
    bool recording = true;
    std::string earlier_settings() const override { return "grid=0\ndebug=1\n"; }
    std::string more_settings() override
    {
        return recording ? "[logging]\nactive=1\nid=replaytest\n"
                         : "[log]\nfile=replaytest_0\nsession=2\n";
    }
    // The game quits as a player quits it, then starts again on the same
    // folders.
    void next_run()
    {
        if (gc_held)
            LuaObject::start_gc();
        gc_held = false;
        tuvo_reset_text();
        GameManager::exit_sequence();
        static_frames.reset();
        booted = false;
        INI::reset_cache("./Logs\\replaytest_0.txt");
        // The first run's game is not continued: the next one starts anew.
        std::remove((ScriptFixture::save_folder() + "/0tu.vo").c_str());
        INI::reset_cache(ScriptFixture::save_folder() + "\\0tu.vo");
        INI::reset_cache(ScriptFixture::save_folder() + "\\SettingsC.txt");
        recording = false;
        start();
    }
    // Each unit's kind and cell, as the rules hold them.
    std::string units()
    {
        return lua_text("(function() local t = {} for _, u in ipairs(sample.units) do "
                        "t[#t + 1] = u.kind .. '@' .. u.x .. ',' .. u.y end "
                        "table.sort(t) return table.concat(t, ' ') end)()");
    }
    void TearDown() override
    {
        SampleRun::TearDown();
        INI::reset_cache("./Logs\\replaytest_0.txt");
    }
};

TEST_F(SamplePlayLog, ALevelPlayedByKeysIsReplayedMoveForMoveInTheNextRun)
{
    enter_first_level();
    if (HasFatalFailure())
        return;
    const std::string start = units();
    for (int key : {RIGHT, RIGHT, DOWN, RIGHT, DOWN}) {
        tap(key);
        tick(12);
    }
    const std::string played = units();
    ASSERT_NE(played, start) << "the keys moved the player";

    next_run();
    if (HasFatalFailure())
        return;
    // The log on disk, read by its columns: the level's start, the five
    // moves and its end when the game quit.
    const std::vector<std::string> lines =
        lines_of(read_whole_file(scripts.scratch.file("Logs/replaytest_0.txt")));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "ID,Global timestamp,Timestamp,Event type,Event,Level,Details");
    std::vector<std::string> level;
    bool in_level = false;
    for (const std::string &line : lines) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');)
            cells.push_back(cell);
        if (cells.size() < 6)
            continue;
        if (cells[3] == "event" && cells[4] == "start")
            in_level = cells[5] == "1level";
        else if (in_level)
            level.push_back(cells[3] + " " + cells[4]);
    }
    EXPECT_EQ(level,
              (std::vector<std::string>{"command right", "command right", "command down",
                                        "command right", "command down", "event end"}));

    open_map();
    if (HasFatalFailure())
        return;
    push_key(LEFT_CTRL, true);
    tick();
    tap(F5);
    push_key(LEFT_CTRL, false);
    FrameObject *replay = last(&frame, TYPE_DATALOG_230);
    ASSERT_TRUE(tick_until([&] { return value(replay, B) == 1.0; }, 300))
        << "the replay began";
    ASSERT_TRUE(
        tick_until([&] { return lua_text("sample.levelname()") == "1level"; }, 300));
    // It steps on to the session's end, where it turns to the next session.
    ASSERT_TRUE(tick_until([&] { return value(replay, D) == -1.0; }, 600));
    EXPECT_EQ(units(), played);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// ---- the map after the first start's intro ----------------------------------

// A first start: no save file yet, so the title leads into a new game whose
// intro plays on the map.
class SampleFirstStart : public SampleSettings
{
protected:
    void SetUp() override
    {
        Sample::SetUp();
        start_with([this] {
            windowed_settings();
            std::remove((ScriptFixture::save_folder() + "/tu.vo").c_str());
            INI::reset_cache(ScriptFixture::save_folder() + "\\tu.vo");
        });
    }
    // From the title through the map's intro to its end.
    void play_the_intro()
    {
        wait_in_intro();
        if (HasFatalFailure())
            return;
        tap(32);
        FrameObject *ending = last(&frame, TYPE_DATAENDING_253);
        ASSERT_TRUE(tick_until([&] { return value(ending, E) == 2.0; }, 300))
            << "the map's intro";
        ASSERT_TRUE(tick_until([&] { return value(ending, E) == 0.0; }, 900)) << "its end";
        tick(40);
    }
    // The map built again, as the instant restart (Left Ctrl and R) builds it.
    void restart_at_once()
    {
        FrameObject *player = last(&frame, TYPE_OBJECT002_5);
        push_key(LEFT_CTRL, true);
        tick();
        tap('r');
        push_key(LEFT_CTRL, false);
        ASSERT_TRUE(tick_until([&] { return last(&frame, TYPE_OBJECT002_5) != player; }, 60))
            << "rebuilt";
        ASSERT_TRUE(settled());
        tick(40);
    }
    // Whether each map unit and icon shows, by its kind and cell.
    std::map<std::string, bool> shown_units()
    {
        std::map<std::string, bool> look;
        each_of(&frame, 1, [&](FrameObject *o) {
            if (alive(o) && has_alterables(o))
                look[key(o)] = shown(o);
        });
        return look;
    }
    static std::string key(FrameObject *o)
    {
        std::ostringstream k;
        k << o->get_name() << " " << value(o, D) << "," << value(o, E) << " "
          << string(o, D);
        return k.str();
    }
    // Where each map unit and icon is drawn, by its kind and cell, at six
    // ticks a tenth of a second apart.
    std::vector<std::map<std::string, std::pair<int, int>>> drawn_over_a_second()
    {
        std::vector<std::map<std::string, std::pair<int, int>>> shots;
        for (int i = 0; i < 6; i++) {
            tick(6);
            if (HasFatalFailure())
                break;
            std::map<std::string, std::pair<int, int>> at;
            each_of(&frame, 1, [&](FrameObject *o) {
                if (alive(o) && has_alterables(o))
                    at[key(o)] = {frame_x(o), frame_y(o)};
            });
            shots.push_back(at);
        }
        return shots;
    }
    // The units and icons that do not stand where a load of the map puts
    // them: the middle of their cell from the room's top left corner.
    std::vector<std::string> off_their_cells()
    {
        FrameObject *corner = last(&frame, TYPE_GAMETOPLEFT_239);
        const double cell = value(last(&frame, TYPE_DATAGENERAL_1), J) *
                            value(last(&frame, TYPE_DATASPRITE_252), C);
        std::vector<std::string> off;
        each_of(&frame, 1, [&](FrameObject *o) {
            if (!alive(o) || !has_alterables(o))
                return;
            const int x = int(frame_x(corner) + (value(o, D) + 0.5) * cell);
            const int y = int(frame_y(corner) + (value(o, E) + 0.5) * cell);
            if (frame_x(o) != x || frame_y(o) != y)
                off.push_back(key(o) + " at " + std::to_string(frame_x(o)) + "," +
                              std::to_string(frame_y(o)));
        });
        return off;
    }
};

TEST_F(SampleFirstStart, TheMapAfterTheIntroStandsAsALoadOfItDrawsIt)
{
    play_the_intro();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(off_their_cells(), std::vector<std::string>());
    const std::map<std::string, bool> after_intro = shown_units();
    EXPECT_EQ(after_intro.size(), 62u + 6u);

    // The map built again: the same units and icons show.
    restart_at_once();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(last_value(&frame, TYPE_DATAENDING_253, E), 0.0) << "no second intro";
    EXPECT_EQ(shown_units(), after_intro);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The map after the intro and the map after a load, here the instant
// restart's, draw every unit and icon alike and standing still, with the
// wobble setting off.
TEST_F(SampleFirstStart, TheMapAfterALoadDrawsItsUnitsStillAsAfterTheIntro)
{
    ASSERT_EQ(last_value(&frame, TYPE_DATAGENERAL4_259, B), 0.0) << "wobble off";
    play_the_intro();
    if (HasFatalFailure())
        return;
    const auto after_intro = drawn_over_a_second();
    ASSERT_EQ(after_intro.size(), 6u);
    EXPECT_EQ(after_intro.front().size(), 62u + 6u);
    for (const auto &shot : after_intro)
        EXPECT_EQ(shot, after_intro.front()) << "nothing moves after the intro";

    restart_at_once();
    if (HasFatalFailure())
        return;
    const auto after_load = drawn_over_a_second();
    ASSERT_EQ(after_load.size(), 6u);
    for (const auto &shot : after_load)
        EXPECT_EQ(shot, after_intro.front()) << "drawn as after the intro";
}

} // namespace
