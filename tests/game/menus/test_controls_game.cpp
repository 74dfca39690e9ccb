// The bindings in the running game under Xvfb over the recording scripts:
// the first start writes the gamepad defaults for the pad it finds, a later
// start with a pad rewrites them once, and in the waiting menus a key from
// SDL or an input of a virtual pad becomes the binding in the settings file
// and the controls array in the tick it arrives.
#include "base/gametest.h"
#include "base/sdlevents.h"
#include "base/virtualpad.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "game/menus/menus.h"
#include "objects/arrayext.h"
#include "objects/ini.h"
#include "run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace sheet;

namespace
{

// Runs the real game tick by tick instead of single loops on a bare frame. The settings file is
// the link between starts: a test can stop the game, change the file and start again, and SetUp
// and TearDown both clear it so that no test inherits bindings.
class ControlsGame : public ::testing::Test
{
protected:
    ScriptFixture scripts;
    LogCapture log;
    std::string settings_file = ScriptFixture::save_folder() + "/SettingsC.txt";
    VirtualPad pad;
    HeldGame game;

    void SetUp() override
    {
        scripts.write_game_scripts();
        write_test_assets(scripts.scratch.path());
        forget_settings();
    }
    void TearDown() override
    {
        // The game stops before the pad is closed and detached, and the settings are forgotten
        // last, so a write made while stopping does not survive into the next test. A device_index
        // below 0 means that no pad was attached.
        stop();
        if (pad.device_index >= 0) {
            pad.close();
            pad.detach();
        }
        forget_settings();
    }
    void forget_settings()
    {
        std::remove(settings_file.c_str());
        INI::reset_cache(ScriptFixture::save_folder() + "\\SettingsC.txt");
    }
    void start(bool with_pad)
    {
        // The game reads keys only while its window has the focus.
        ASSERT_TRUE(game.start_focused()) << "the game window never got input focus";
        // The pad is attached after the game has started, gets one tick to be noticed, and is
        // opened before a second tick. It stays attached over stop(), so a later start in the same
        // test skips both steps.
        if (with_pad && pad.device_index < 0)
            pad = VirtualPad::controller("Pad");
        tick();
        if (with_pad && pad.handle == nullptr)
            pad.open();
        tick();
    }
    void stop() { game.stop(); }
    // A failed ASSERT leaves only this helper, not the test that called it, so later lines still
    // run after a failed tick.
    void tick() { ASSERT_TRUE(game.tick()); }
    // An item of the settings file as written.
    std::string written(const char *group, const char *item)
    {
        // Pending changes are flushed and the file is then parsed by a separate INI object, so the
        // answer comes from the bytes on disk and not from the game's own copy.
        INI::save_pending();
        INI check(0, 0, 0);
        check.load_string(read_whole_file(settings_file), false);
        return check.get_string(group, item);
    }
    Frames &frame() { return static_frames; }
    FrameObject *data(int type) { return last(&frame(), type); }
    std::string cell(int x, int y)
    {
        return controls_array(&frame())->get_string(x, y, 0);
    }

    // The waiting menu of a remap, open for action, its button there.
    void wait_for(const char *menu, const char *action)
    {
        set_string(data(TYPE_DATAEDITOR_194), C, menu);
        set_string(data(TYPE_DATAVARS_55), A, action);
        FrameObject *button = frame().add_object(create_editoreditorbutton_206(0, 0), 1);
        set_string(button, A, action);
        FrameObject *g = data(TYPE_DATAGENERAL_1);
        set_value(g, O, 0.0);
        set_value(g, S, 0.0);
        ScriptFixture::reset();
    }
};

// With a pad present several defaults differ from the ones written without it: confirm2 is 1
// instead of 2, undo 2 instead of 1, and the editor's copy b2 instead of b1. The keyboard group
// stays the same.
TEST_F(ControlsGame, AFirstStartWithAPadWritesTheAttachedDefaults)
{
    start(true);
    EXPECT_EQ(written("settings", "gamepadprofileinit"), "1");
    const struct {
        const char *group, *item, *value;
    } want[] = {{"gamepad", "confirm2", "1"},
                {"gamepad", "undo", "2"},
                {"gamepad", "restart", "136"},
                {"gamepad", "pause", "8"},
                {"gamepad", "move", "a0"},
                {"gamepad_editor", "copy", "b2"},
                {"gamepad_editor", "drag", "b1"},
                {"gamepad_editor", "save", "b8"},
                {"gamepad_currobjlist", "swap", "b2"},
                {"keyboard", "undo", "122"}};
    for (const auto &w : want)
        EXPECT_EQ(written(w.group, w.item), w.value) << w.group << " " << w.item;
}

// Three starts share one file. The first has no pad and leaves gamepadprofileinit empty, the
// second finds a pad and sets it to "1", and the third must leave the gamepad groups alone because
// of it.
TEST_F(ControlsGame, ALaterStartWithAPadRewritesTheGamepadGroupsOnce)
{
    start(false);
    EXPECT_EQ(written("gamepad", "confirm2"), "2");
    EXPECT_EQ(written("gamepad_editor", "copy"), "b1");
    EXPECT_EQ(written("settings", "gamepadprofileinit"), "");
    stop();

    // The player's own key survives; the pad's groups take the pad's values.
    INI::reset_cache(ScriptFixture::save_folder() + "\\SettingsC.txt");
    std::string text = read_whole_file(settings_file);
    // Only the keyboard group holds "undo=122", since the gamepad's undo is 1, so the search finds
    // the right line. Both strings are 8 characters long. If the item were missing, replace would
    // throw std::out_of_range and fail the test.
    text.replace(text.find("undo=122"), 8, "undo=120");
    scripts.scratch.write("settings.tmp", text);
    std::rename(scripts.scratch.file("settings.tmp").c_str(), settings_file.c_str());
    start(true);
    EXPECT_EQ(written("settings", "gamepadprofileinit"), "1");
    EXPECT_EQ(written("gamepad", "confirm2"), "1");
    EXPECT_EQ(written("gamepad_editor", "copy"), "b2");
    EXPECT_EQ(written("keyboard", "undo"), "120");
    EXPECT_EQ(cell(1, 0), "") << "the recording scripts name no actions";

    // Once done, a changed binding stays over the next start.
    FrameObject *settings_holder = data(TYPE_INISETTINGS_122);
    // The value 3 differs from both defaults for confirm2, 2 without a pad and 1 with one, so a
    // rewrite at the next start would be seen.
    static_cast<INI *>(settings_holder)->set_string("gamepad", "confirm2", "3");
    stop();
    start(true);
    EXPECT_EQ(written("gamepad", "confirm2"), "3");
}

TEST_F(ControlsGame, AKeyInTheKeyboardMenuIsTheBindingAtOnce)
{
    start(false);
    const struct {
        int key;
        const char *binding;
    } rows[] = {{SDLK_RETURN, "13"}, {SDLK_ESCAPE, "-1"}, {SDLK_RIGHT, "1073741903"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.binding);
        wait_for("change_keyboard", "undo");
        ScriptFixture::set_numbers("getcontrolid", {0, 12});
        // The key is pushed after the menu is ready, and a single tick has to carry it through to
        // the file, the array and the scripts.
        push_key(r.key, true);
        tick();
        EXPECT_EQ(written("keyboard", "undo"), r.binding);
        EXPECT_EQ(cell(0, 12), r.binding);
        const std::string calls = ScriptFixture::record();
        // The running game may make other script calls in the same tick, so the three calls are
        // looked for as an unbroken run, not as the whole record.
        EXPECT_NE(
            calls.find(
                "getcontrolid(keyboard,undo);updatecontrolicons(false);closemenu()"),
            std::string::npos)
            << calls;
        EXPECT_EQ(value(data(TYPE_DATAGENERAL2_153), V), 19.0)
            << "the repeat delay of 20, counted down once by the end of the pass";
        // The key is released and the release gets its own tick, so the next row starts with no
        // key held.
        push_key(r.key, false);
        tick();
    }

    // The button lock holds the key off.
    wait_for("change_keyboard", "undo");
    // A lock of 3 is still above 0 after one tick, so z is ignored and the file keeps 1073741903
    // from the last row of the table.
    set_value(data(TYPE_DATAGENERAL_1), O, 3.0);
    push_key(SDLK_z, true);
    tick();
    EXPECT_EQ(written("keyboard", "undo"), "1073741903");
    push_key(SDLK_z, false);
    tick();
}

// Pad input is stored by kind: "a0" and "a2" for sticks, "dpad" for the d-pad and a plain number
// for buttons and the trigger. The right stick gives "a2" even when it is its vertical axis that
// moves.
TEST_F(ControlsGame, APadInputInTheGamepadMenuIsTheBindingAtOnce)
{
    start(true);
    FrameObject *controls = data(TYPE_DATACONTROLS_202);
    const struct {
        const char *what, *action;
        int column, row;
        int axis, axis_value, button; // one of axis and button is -1
        const char *binding;
        Letter stick;
        double stick_value;
    } rows[] = {
        {"left stick left for move", "move", 1, 0, SDL_CONTROLLER_AXIS_LEFTX, -32768, -1,
         "a0", Q, 0},
        {"right stick down for move2", "move2", 1, 1, SDL_CONTROLLER_AXIS_RIGHTY, 32767,
         -1, "a2", R, 2},
        {"d-pad for move", "move", 1, 0, -1, 0, SDL_CONTROLLER_BUTTON_DPAD_UP, "dpad", Q,
         -1},
        {"left trigger for confirm", "confirm", 1, 2, SDL_CONTROLLER_AXIS_TRIGGERLEFT,
         32767, -1, "136", Z, 55},
        {"B for undo", "undo", 1, 6, -1, 0, SDL_CONTROLLER_BUTTON_B, "1", Z, 55},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        wait_for("change_gamepad", r.action);
        // 55 marks a value nobody has written. Rows for move and move2 expect it replaced in Q or
        // R; the confirm and undo rows name Z and expect 55 to remain.
        set_value(controls, Z, 55);
        set_value(controls, r.stick, 55);
        ScriptFixture::set_numbers("getcontrolid", {double(r.column), double(r.row)});
        if (r.axis >= 0)
            pad.axis(r.axis, r.axis_value);
        else
            pad.button(r.button, true);
        tick();
        EXPECT_EQ(written("gamepad", r.action), r.binding);
        EXPECT_EQ(cell(r.column, r.row), r.binding);
        EXPECT_EQ(value(controls, r.stick), r.stick_value);
        EXPECT_NE(ScriptFixture::record().find("updatecontrolicons(true);closemenu()"),
                  std::string::npos);
        // The input goes back to rest before the next row, or it would be taken as the next
        // binding. A trigger rests at the low end of its range, -32768, and a stick in the middle,
        // at 0.
        if (r.axis >= 0)
            pad.axis(r.axis, r.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? -32768 : 0);
        else
            pad.button(r.button, false);
        tick();
    }

    // A button is no way to move: nothing is written and the menu waits.
    wait_for("change_gamepad", "move");
    ScriptFixture::set_numbers("getcontrolid", {1, 0});
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    tick();
    // "dpad" is what the third row of the table left there, so the file still has the last
    // accepted binding.
    EXPECT_EQ(written("gamepad", "move"), "dpad");
    EXPECT_EQ(ScriptFixture::record().find("closemenu"), std::string::npos);
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    tick();
}

} // namespace
