// The controls menus in the running game, pressed with the confirm key: the
// keyboard and gamepad menus open, an action's button waits for the next
// key after the cool-down, the defaults and the gamepad switch are written,
// and leaving rebuilds the controls array. The editor's gamepad columns are
// filled from the scripts.
#include "game/gamemenus.h"

using namespace sheet;

namespace
{

class Remap : public GameMenus
{
protected:
    std::string cell(int x, int y) { return controls_array(&frame())->get_string(x, y, 0); }
    void press_again(const char *name)
    {
        ticks(5);
        ScriptFixture::reset();
        press(name);
    }
};

TEST_F(Remap, TheControlsMenuOpensItsMenusAndLeavesThroughTheSetUp)
{
    start();
    menu("controls");
    for (const char *name : {"keyboard", "gamepad", "return"})
        button(name);
    press("keyboard");
    EXPECT_TRUE(called("submenu(keyboard)")) << calls();
    press_again("gamepad");
    EXPECT_TRUE(called("submenu(gamepad)")) << calls();
    EXPECT_FALSE(called("closemenu"));

    press_again("return");
    EXPECT_TRUE(called("closemenu();getinputcount(1)")) << calls();
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), C), 4.0);

    // The keyboard menu's return and its back key.
    menu("keyboard");
    press_again("return");
    EXPECT_TRUE(called("closemenu()")) << calls();
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), C), 3.0);
    menu("gamepad");
    ticks(5);
    ScriptFixture::reset();
    key(SDLK_ESCAPE);
    EXPECT_TRUE(called("closemenu()")) << calls();
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), C), 1.0);
}

TEST_F(Remap, DefaultsAndTheGamepadSwitchAreWritten)
{
    start();
    menu("controls");
    FrameObject *off = button("disable_gamepad");
    button("default_keyboard");
    static_cast<INI *>(data(TYPE_INISETTINGS_122))->set_string("keyboard", "undo", "120");
    press("default_keyboard");
    EXPECT_EQ(written("keyboard", "undo"), "122");
    EXPECT_EQ(written("keyboard", "pause"), "112");

    const std::string shown_handle = ScriptFixture::shown(handle(off));
    press_again("disable_gamepad");
    EXPECT_EQ(written("settings", "disablegamepad"), "1");
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), X), 1.0);
    EXPECT_TRUE(called("updatebuttoncolour(" + shown_handle + ",1)")) << calls();
    press_again("disable_gamepad");
    EXPECT_EQ(written("settings", "disablegamepad"), "0");
}

TEST_F(Remap, TheWaitingMenuTakesTheFirstKeyAfterTheCoolDown)
{
    start();
    menu("keyboard");
    button("undo");
    press("undo");
    EXPECT_TRUE(called("submenu(change_keyboard)")) << calls();
    EXPECT_EQ(string(data(TYPE_DATAVARS_55), A), "undo");
    menu("change_keyboard");
    ScriptFixture::set_numbers("getcontrolid", {0, 9});

    // q goes down every other tick: three presses fall in the cool-down.
    int taken_at = 0;
    for (int n = 1; n <= 6 && taken_at == 0; n++) {
        key(SDLK_q);
        if (written("keyboard", "undo") == "113")
            taken_at = n;
    }
    EXPECT_EQ(taken_at, 4);
    EXPECT_EQ(cell(0, 9), "113");

    // Back in the keyboard menu, the back key waits for the repeat delay.
    menu("keyboard");
    ScriptFixture::reset();
    key(SDLK_ESCAPE);
    EXPECT_FALSE(called("closemenu")) << calls();
    ticks(20);
    key(SDLK_ESCAPE);
    EXPECT_TRUE(called("closemenu()")) << calls();
}

TEST_F(Remap, TheEditorsGamepadColumnsComeFromTheScripts)
{
    start();
    scripts.run("script_set_result('geteditorkey_n', 'b7')\n"
                "KS_loop('defaultpad_editor_n', 1)\n");
    EXPECT_EQ(cell(2, 0), "b7");
    EXPECT_EQ(cell(2, 25), "b7");
    EXPECT_NE(cell(3, 0), "b7");
    EXPECT_TRUE(called("geteditorkey_n(0,25)")) << calls();
    EXPECT_FALSE(called("geteditorkey_n(0,26)"));

    scripts.run("script_set_result('geteditorkey_n', 'b9')\n"
                "KS_loop('defaultpad_editor_n', 2)\n");
    EXPECT_EQ(cell(3, 16), "b9");
    EXPECT_TRUE(called("geteditorkey_n(1,16)"));
    EXPECT_FALSE(called("geteditorkey_n(1,17)"));
}

} // namespace
