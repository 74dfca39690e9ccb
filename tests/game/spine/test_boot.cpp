// The game boots: the real frame for a few ticks under Xvfb over a small
// data folder, from the bootstrap script to the title group, with the
// settings file written on a first run and kept on later ones.
#include "base/gametest.h"

#include "generated/frame1_1.h"
#include "game/scriptfixture.h"
#include "objects/ini.h"
#include "run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

std::vector<int> groups(Frames *f)
{
    return {f->group_editor, f->group_play, f->group_title, f->group_erase1, f->group_erase2};
}

std::vector<int> at_first_event;
void record_first_event(Frames *f, int)
{
    if (at_first_event.empty())
        at_first_event = groups(f);
}

class Boot : public ::testing::Test
{
protected:
    ScriptFixture scripts;
    LogCapture log;
    std::string settings = ScriptFixture::save_folder() + "/SettingsC.txt";
    HeldGame game;

    void SetUp() override
    {
        scripts.write_game_scripts();
        write_test_assets(scripts.scratch.path());
        // The default font, as the sample ships it: without it the start
        // tells the player the built-in face stands in.
        scripts.scratch.write("Data/merged.ttf",
                              read_whole_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        std::remove(settings.c_str());
        INI::reset_cache(ScriptFixture::save_folder() + "\\SettingsC.txt");
        at_first_event.clear();
    }
    void TearDown() override
    {
        event_observer = nullptr;
        // The next test's start finds a frame to set up again.
        game.stop();
        std::remove(settings.c_str());
        INI::reset_cache(ScriptFixture::save_folder() + "\\SettingsC.txt");
    }
    void run(int ticks)
    {
        game.start();
        event_observer = record_first_event;
        for (int i = 0; i < ticks; i++)
            ASSERT_TRUE(game.tick()) << "tick " << i;
    }
};

TEST_F(Boot, AFirstRunBootsToTheTitleAndWritesTheDefaultSettings)
{
    scripts.scratch.write("Data/Lua/a.lua", "script_calls[#script_calls + 1] = 'ran(a)'\n");
    scripts.scratch.write("Data/Lua/b.lua", "script_calls[#script_calls + 1] = 'ran(b)'\n");
    ScriptFixture::set_numbers("getuicolour", {0, 0});
    run(1);
    EXPECT_EQ(at_first_event, (std::vector<int>{0, 0, 1, 1, 0})) << "after the start events";
    EXPECT_EQ(groups(&static_frames), (std::vector<int>{0, 0, 1, 0, 1}))
        << "after the first event pass, whose release build swaps the erase groups";
    const std::string all = ScriptFixture::record();
    EXPECT_EQ(all.find("init("), 0u) << all;
    EXPECT_NE(all.find(",854,480);setupmenu("), std::string::npos) << all;
    // The colours, then the controls array asks for each group's count.
    const std::string colours = "getuicolour(background);getuicolour(backparticles);"
                                "getuicolour(menu_background);getinputcount(1);"
                                "getinputcount(2);getinputcount(3);getinputcount(4)";
    const size_t at = all.find(colours);
    ASSERT_NE(at, std::string::npos) << all;
    // The mods, then the calls of the first event pass.
    const std::string mods = all.substr(at + colours.size(), 14);
    EXPECT_TRUE(mods == ";ran(a);ran(b)" || mods == ";ran(b);ran(a)") << all;
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);

    // The deferred save writes the settings within 45 ticks.
    for (int i = 0; i < 50; i++)
        ASSERT_TRUE(game.tick());
    INI check(0, 0, 0);
    const std::string text = read_whole_file(settings);
    check.load_string(text, false);
    const struct {
        const char *item;
        int value;
    } want[] = {{"init", 1},       {"music", 70}, {"sound", 100},      {"delay", 10},
                {"fullscreen", 1}, {"grid", 0},   {"controlinit", 1}, {"editorcontrolinit", 1}};
    EXPECT_NE(log.text().find("set fullscreen: 1"), std::string::npos) << "full screen asked for";
    for (const auto &w : want) {
        // Full screen is asked for, and the setting then follows the window:
        // a server without a window manager refuses it.
        const int value = std::string(w.item) == "fullscreen" && !GameManager::is_fullscreen()
                              ? 0
                              : w.value;
        EXPECT_EQ(check.get_value_int("settings", w.item, -99), value) << w.item << text;
    }
}

TEST_F(Boot, ASetUpSettingsFileKeepsItsMusicVolume)
{
    {
        FILE *f = std::fopen(settings.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("[settings]\ninit=1\nmusic=0\n", f);
        std::fclose(f);
    }
    run(50);
    INI check(0, 0, 0);
    check.load_string(read_whole_file(settings), false);
    EXPECT_EQ(check.get_value_int("settings", "music", -99), 0);
    EXPECT_EQ(check.get_value_int("settings", "sound", -99), -99) << "no defaults written";
    FrameObject *volumes = static_frames.instances[TYPE_DATAGENERAL3_225].back;
    ASSERT_NE(volumes, nullptr);
    EXPECT_EQ(volumes->alterables->values[4], 0.0) << "value E, the music volume";
}

} // namespace
