// The debug list's keys and the promo operator's key in the running game:
// keys pushed as SDL events, whole ticks of the game's main loop over the
// stand-in scripts, the debug list saved to a real file in the game folder.
#include "base/gametest.h"
#include "base/sdlevents.h"

#include "generated/frame1_1.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "platform_display.h"
#include "run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace sheet;

namespace
{

// SDL keycodes: printable keys use their ASCII number, while a key without a character is its
// scancode plus 2^30, so left control is 1073741824 + 224.
const int TAB = 9, LCTRL = 1073742048, LSHIFT = 1073742049, KEY_S = 115, KEY_T = 116;

// Runs the real game per test, with its scripts and assets in a scratch folder that the game also
// writes to. Input goes in as events, and results are read from live frame objects or from files.
class EndOfSheetGame : public ::testing::Test
{
protected:
    ScriptFixture scripts;
    LogCapture log;
    HeldGame game;

    void SetUp() override
    {
        // Scripts and assets must be on disk before the game starts. If focus fails, the fatal
        // assertion leaves SetUp at once and the test body is skipped, but TearDown still runs.
        scripts.write_game_scripts();
        write_test_assets(scripts.scratch.path());
        ASSERT_TRUE(game.start_focused()) << "the game window never got input focus";
        tick();
        tick();
    }
    void TearDown() override { game.stop(); }
    // A fatal assertion returns from this function alone, so a failed tick is reported while the
    // calling test carries on.
    void tick() { ASSERT_TRUE(game.tick()); }
    FrameObject *holder(int type) { return static_frames.instances[type].back; }
    // One tick follows each event, so a press and its release are handled in separate ticks.
    void key(int sym, bool down)
    {
        push_key(sym, down);
        tick();
    }
    std::string file(const std::string &name)
    {
        std::ifstream in(scripts.scratch.path() + "/" + name, std::ios::binary);
        if (!in)
            return "<none>";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(EndOfSheetGame, WithTheDebugSettingTabShowsTheListAndControlShiftSSavesIt)
{
    static_frames.group_editor = 0;
    static_cast<INI *>(holder(TYPE_INISETTINGS_122))->set_value_int("settings", "debug", 1);
    ListObject *list = static_cast<ListObject *>(holder(TYPE_DEBUGLIST_11));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(shown(list));
    key(TAB, true);
    key(TAB, false);
    EXPECT_TRUE(shown(list));
    list->add_line("one");
    list->add_line("two");
    // Both modifiers go down first and stay down while S is pressed, since the save needs all
    // three held together.
    key(LCTRL, true);
    key(LSHIFT, true);
    key(KEY_S, true);
    key(KEY_S, false);
    key(LSHIFT, false);
    key(LCTRL, false);
    EXPECT_EQ(file("log_output.txt"), "one\r\ntwo\r\n");
}

TEST_F(EndOfSheetGame, LeftControlAndTStartTheThanksTransitionInAPromoBuild)
{
    FrameObject *general = holder(TYPE_DATAGENERAL_1);
    key(LCTRL, true);
    key(KEY_T, true);
    key(KEY_T, false);
    EXPECT_NE(value(general, T), 17.0) << "promo mode 0 in this build";
    value(holder(TYPE_DATAGENERAL4_259), D) = 2;
    ScriptFixture::reset();
    // Control has been held since the start and T was released, so this counts as a fresh press,
    // and the changed D is what makes the outcome differ.
    key(KEY_T, true);
    EXPECT_EQ(value(general, T), 17.0);
    EXPECT_NE(ScriptFixture::record().find("dotransition()"), std::string::npos)
        << ScriptFixture::record();
    key(KEY_T, false);
    key(LCTRL, false);
}

} // namespace
