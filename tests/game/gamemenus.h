// The running game under Xvfb over the recording scripts, driven by keys
// from SDL: what the menu tests share. The scripts' menus are stood in for
// by the test: it names the open menu, makes the menu's buttons and says
// which one the cursor is on (the scripts' "menu_position" answer); Space is
// bound to confirm as the player's settings bind it.
#ifndef WUVOLO_GAMEMENUS_H
#define WUVOLO_GAMEMENUS_H

#include "base/gametest.h"
#include "base/sdlevents.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "game/menus/menus.h"
#include "objects/arrayext.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

class GameMenus : public ::testing::Test
{
protected:
    ScriptFixture scripts;
    LogCapture log;
    std::string settings_file = ScriptFixture::save_folder() + "/SettingsC.txt";
    HeldGame game;

    void SetUp() override
    {
        scripts.write_game_scripts();
        write_test_assets(scripts.scratch.path());
        forget_settings();
    }
    void TearDown() override
    {
        stop();
        forget_settings();
    }
    void forget_settings()
    {
        std::remove(settings_file.c_str());
        INI::reset_cache(ScriptFixture::save_folder() + "\\SettingsC.txt");
    }
    // Starts the game and lets the start-up cool-down run out; the menus
    // are then driven with the cursor.
    void start()
    {
        // The game reads keys only while its window has the focus.
        ASSERT_TRUE(game.start_focused([this] {
            // A player who has run the game before, in a window (and what
            // the exit of a start without the focus wrote forgotten).
            forget_settings();
            std::ofstream(settings_file, std::ios::binary)
                << "[settings]\ninit=1\nmusic=70\nsound=100\ndelay=10\nfullscreen=0\ngrid=0\n";
        })) << "the game window never got input focus";
        for (int i = 0; i < 25; i++)
            tick();
        // Past the title: its group would take confirm and Escape for the
        // intro.
        frame().group_title = 0;
        sheet::controls_array(&frame())->set_string("32", 0, 11, 0);
        sheet::set_value(data(TYPE_DATAGENERAL2_153), sheet::F, 1.0);
        ScriptFixture::reset();
    }
    void stop() { game.stop(); }
    void tick() { ASSERT_TRUE(game.tick()); }
    void ticks(int n)
    {
        for (int i = 0; i < n; i++)
            tick();
    }
    // A key pressed for one tick and let go in the next.
    void key(int sym)
    {
        push_key(sym, true);
        tick();
        push_key(sym, false);
        tick();
    }
    Frames &frame() { return static_frames; }
    FrameObject *data(int type) { return sheet::last(&frame(), type); }
    void menu(const char *name)
    {
        sheet::set_string(data(TYPE_DATAEDITOR_194), sheet::C, name);
    }
    // A visible menu button of the open menu.
    FrameObject *button(const char *name)
    {
        FrameObject *b = frame().add_object(create_editoreditorbutton_206(100, 100), 1);
        sheet::set_string(b, sheet::A, name);
        b->set_visible(true);
        return b;
    }
    // The cursor rests on the named button from the next position request.
    void select(const char *name)
    {
        scripts.run(std::string("script_set_result('menu_position', '") + name +
                    "', 1, 1, 0, 0, '')\n");
    }
    // Confirm on the named button.
    void press(const char *name)
    {
        select(name);
        key(SDLK_SPACE);
    }
    std::string calls() { return ScriptFixture::record(); }
    bool called(const std::string &call) { return calls().find(call) != std::string::npos; }
    // An item of the settings file as written.
    std::string written(const char *group, const char *item)
    {
        INI::save_pending();
        INI check(0, 0, 0);
        check.load_string(read_whole_file(settings_file), false);
        return check.get_string(group, item);
    }
};

#endif
