// Gamepad input ids: names and their inverses, and the per-tick held,
// pressed-once and last-input answers for a virtual controller.
#include "gametest.h"
#include "virtualpad.h"

#include "generated/frame1_1.h"
#include "keyconv.h"
#include "objects/joytokey.h"
#include "platform_joystick.h"
#include "run.h"

#include <gtest/gtest.h>

namespace
{

// An axis id is 128 + 2 * axis, plus 1 for the negative half, so "a5-" is 128 + 10 + 1 = 139. A
// hat id is 144 plus the position of the direction's bit, so "h0.8" (bit 3) is 147. Button ids are
// the button numbers themselves.
TEST(JoyToKeyNames, NamesAndTheirInverse)
{
    struct {
        int id;
        const char *name;
    } cases[] = {{0, "b0"},     {9, "b9"},     {128, "a0+"}, {129, "a0-"},
                 {131, "a1-"},  {138, "a5+"},  {139, "a5-"}, {144, "h0.1"},
                 {145, "h0.2"}, {146, "h0.4"}, {147, "h0.8"}};
    // Made before the first lookup, so the empty text expected at the end covers every conversion
    // in this test, in both directions.
    LogCapture log;
    for (const auto &c : cases) {
        EXPECT_EQ(JoyToKey::get_name(c.id), c.name);
        EXPECT_EQ(JoyToKey::name_to_id(c.name), c.id) << c.name;
    }
    // Every name the program produces maps back.
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 144, 145, 146, 147})
        EXPECT_EQ(JoyToKey::name_to_id(JoyToKey::get_name(id)), id);
    for (int id = 128; id < 140; id++)
        EXPECT_EQ(JoyToKey::name_to_id(JoyToKey::get_name(id)), id);
    // An axis name without a sign stands for the positive half: "a3" gives 128 + 2 * 3 = 134, the
    // same id as "a3+".
    for (int a = 0; a < 6; a++)
        EXPECT_EQ(JoyToKey::name_to_id("a" + std::to_string(a)), 128 + 2 * a);
    // The loop above stops at id 9. For id 10, which get_mapping calls "guide", only the name is
    // checked.
    EXPECT_EQ(JoyToKey::get_name(10), "b10");
    EXPECT_EQ(log.text(), "");
}

// Each of these texts gives -1, so the result alone can't tell the two groups apart. The empty
// text, "1+" and "-1-" are refused without a word, while "12+" and names with an unknown number
// are logged with the text that was asked for.
TEST(JoyToKeyNames, UnknownNamesLogOrStayQuiet)
{
    struct {
        const char *name;
        const char *log;
    } cases[] = {{"", ""},
                 {"1+", ""},
                 {"-1-", ""},
                 {"b42", "JoyToKey::name_to_id not found: b42\n"},
                 {"a6", "JoyToKey::name_to_id not found: a6\n"},
                 {"12+", "JoyToKey::name_to_id not found: 12+\n"}};
    for (const auto &c : cases) {
        // A new capture for each case, because the text is compared as a whole and must not hold
        // the message of the case before.
        LogCapture log;
        EXPECT_EQ(JoyToKey::name_to_id(c.name), -1) << c.name;
        EXPECT_EQ(log.text(), c.log);
    }
}

// Here name2_to_id reads controller names and get_mapping goes back. Triggers use the positive
// half of axes 4 and 5, so "lefttrigger" is 128 + 2 * 4 = 136. A stick name without a sign means
// the positive half, as with the "a0" style of name.
TEST(JoyToKeyNames, ControllerNames)
{
    struct {
        const char *name;
        int id;
    } cases[] = {{"a", 0},
                 {"back", 9},
                 {"leftx", 128},
                 {"leftx+", 128},
                 {"leftx-", 129},
                 {"lefty+", 130},
                 {"lefty-", 131},
                 {"rightx", 132},
                 {"lefttrigger", 136},
                 {"righttrigger", 138},
                 {"dpup", 144},
                 {"dpleft", 147}};
    LogCapture log;
    for (const auto &c : cases)
        EXPECT_EQ(JoyToKey::name2_to_id(c.name), c.id) << c.name;
    EXPECT_EQ(JoyToKey::name2_to_id(""), -1);
    // Checked before the lookup of "A", which does log. This shows that the empty name gives -1
    // quietly and that the next comparison sees one message only.
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(JoyToKey::name2_to_id("A"), -1);
    EXPECT_EQ(log.text(), "JoyToKey::name2_to_id not found: A\n");

    log.clear();
    struct {
        int id;
        const char *mapping;
    } maps[] = {{0, "a"},        {8, "start"},          {10, "guide"},   {128, "leftx"},
                {134, "righty"}, {138, "righttrigger"}, {145, "dpright"}};
    for (const auto &m : maps)
        EXPECT_EQ(JoyToKey::get_mapping(m.id), m.mapping);
    EXPECT_EQ(log.text(), "");
    // The way back is narrower than the way in: "leftx-" leads to 129, but a negative half has no
    // mapping text, so the answer is empty and the miss is logged.
    EXPECT_EQ(JoyToKey::get_mapping(129), "");
    EXPECT_EQ(log.text(), "JoyToKey::get_mapping not found: 129\n");
}

// Runs the game loop with a virtual controller attached, so that the tests see input as the game
// does. A change made on the pad is followed by a tick before the answers are read. Members are
// destroyed only after TearDown, so the frame data and the pad outlive the game's shutdown.
class JoyToKeyPad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameManager::init();
        // The global frame object points at a member of this fixture, so the pointer is good only
        // as long as the fixture lives.
        static_frames.data = &rec;
        pad = VirtualPad::controller("Pad");
        tick();
        pad.open();
        tick();
        tick();
    }
    void TearDown() override
    {
        pad.close();
        GameManager::exit_sequence();
    }
    // The ASSERT macros need a function that returns void, and a failure leaves only this helper:
    // the calling test runs on.
    void tick() { ASSERT_TRUE(GameManager::update()); }
    GameFolder folder;
    RecordingFrameData rec;
    VirtualPad pad;
};

TEST_F(JoyToKeyPad, ButtonPressCountsForOneTick)
{
    EXPECT_FALSE(JoyToKey::any_joystick_pressed_once());
    // The starting state the later checks build on: after the ticks in SetUp no input is pending,
    // and -1 means none.
    EXPECT_EQ(JoyToKey::get_last_input(), -1);
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    tick();
    EXPECT_TRUE(JoyToKey::any_joystick_pressed_once());
    EXPECT_EQ(JoyToKey::get_last_input(), 0);
    EXPECT_EQ(JoyToKey::get_last_button(), 0);
    EXPECT_TRUE(JoyToKey::is_joystick_pressed(0));
    EXPECT_TRUE(JoyToKey::is_joystick_pressed_once(0));
    tick();
    EXPECT_FALSE(JoyToKey::any_joystick_pressed_once());
    EXPECT_EQ(JoyToKey::get_last_input(), -1);
    // The last button outlives its tick: it still gives 0 here, while the last input has gone back
    // to -1.
    EXPECT_EQ(JoyToKey::get_last_button(), 0);
    EXPECT_TRUE(JoyToKey::is_joystick_pressed(0));
    EXPECT_FALSE(JoyToKey::is_joystick_pressed_once(0));
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    tick();
    EXPECT_TRUE(JoyToKey::any_joystick_released_once());
    EXPECT_FALSE(JoyToKey::is_joystick_pressed(0));

    // A and Guide go down in one tick: Guide comes later in the button
    // order and overwrites A's id with -1, so the tick has no input.
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    pad.button(SDL_CONTROLLER_BUTTON_GUIDE, true);
    tick();
    // The overwriting touches only the last ids. A's own pressed-once flag still stands, although
    // any_joystick_pressed_once reports nothing.
    EXPECT_TRUE(JoyToKey::is_joystick_pressed_once(0));
    EXPECT_EQ(JoyToKey::get_last_input(), -1) << "Guide is no input";
    EXPECT_EQ(JoyToKey::get_last_button(), -1);
    EXPECT_FALSE(JoyToKey::any_joystick_pressed_once());
}

TEST_F(JoyToKeyPad, IdsReadTheirButtons)
{
    struct {
        int id;
        int sdl_button;
    } cases[] = {{0, SDL_CONTROLLER_BUTTON_A},
                 {1, SDL_CONTROLLER_BUTTON_B},
                 {2, SDL_CONTROLLER_BUTTON_X},
                 {3, SDL_CONTROLLER_BUTTON_Y},
                 {4, SDL_CONTROLLER_BUTTON_LEFTSTICK},
                 {5, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
                 {6, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
                 {7, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
                 {8, SDL_CONTROLLER_BUTTON_START},
                 {9, SDL_CONTROLLER_BUTTON_BACK},
                 {144, SDL_CONTROLLER_BUTTON_DPAD_UP},
                 {145, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
                 {146, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
                 {147, SDL_CONTROLLER_BUTTON_DPAD_LEFT}};
    // Holds id 10 as well, which is not among the cases, so it must read as not pressed whichever
    // button is down.
    const int ids[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 144, 145, 146, 147};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        pad.button(c.sdl_button, true);
        tick();
        EXPECT_EQ(JoyToKey::get_last_input(), c.id);
        for (int id : ids) {
            EXPECT_EQ(JoyToKey::is_joystick_pressed(id), id == c.id) << id;
            EXPECT_EQ(JoyToKey::is_joystick_pressed_once(id), id == c.id) << id;
        }
        // Each button is let go, with a tick, before the next case. Otherwise its id would still
        // be held and the loop expecting a single pressed id would fail.
        pad.button(c.sdl_button, false);
        tick();
        EXPECT_FALSE(JoyToKey::is_joystick_pressed(c.id));
    }
}

TEST_F(JoyToKeyPad, AxisHalvesAndTheirOnceFlags)
{
    struct {
        int axis, value, id;
    } cases[] = {{SDL_CONTROLLER_AXIS_LEFTX, 32767, 128},
                 {SDL_CONTROLLER_AXIS_LEFTX, -32768, 129},
                 {SDL_CONTROLLER_AXIS_LEFTY, -32768, 131}, // up is the negative half
                 {SDL_CONTROLLER_AXIS_RIGHTY, 32767, 134},
                 {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, 138}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        pad.axis(c.axis, c.value);
        tick();
        EXPECT_TRUE(JoyToKey::is_joystick_pressed(c.id));
        EXPECT_TRUE(JoyToKey::is_joystick_pressed_once(c.id));
        EXPECT_EQ(JoyToKey::get_last_input(), c.id);
        // The range runs past the twelve axis halves (128 to 139) up to 143. It also covers the
        // opposite half of the same axis, which must stay off while this one is held.
        for (int id = 128; id < 144; id++) {
            if (id != c.id) {
                EXPECT_FALSE(JoyToKey::is_joystick_pressed(id)) << id;
            }
        }
        tick();
        EXPECT_TRUE(JoyToKey::is_joystick_pressed(c.id));
        EXPECT_FALSE(JoyToKey::is_joystick_pressed_once(c.id));
        EXPECT_FALSE(JoyToKey::any_joystick_pressed_once());
        // The resting value depends on the axis. SDL numbers the two triggers after the sticks, so
        // the comparison picks them out: a trigger goes back to -32768, the low end of its range,
        // and a stick to its centre, 0.
        pad.axis(c.axis, c.axis >= SDL_CONTROLLER_AXIS_TRIGGERLEFT ? -32768 : 0);
        tick();
        EXPECT_FALSE(JoyToKey::is_joystick_pressed(c.id));
        EXPECT_TRUE(JoyToKey::any_joystick_released_once());
    }
    EXPECT_EQ(JoyToKey::get_name(128), "a0+");
    EXPECT_EQ(JoyToKey::get_mapping(128), "leftx");
}

// The two answers are kept apart: the last input takes the axis id 128, while the last button
// still names B, id 1.
TEST_F(JoyToKeyPad, AxisWinsOverAButtonOfTheSameTick)
{
    pad.button(SDL_CONTROLLER_BUTTON_B, true);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    tick();
    EXPECT_EQ(JoyToKey::get_last_input(), 128);
    EXPECT_EQ(JoyToKey::get_last_button(), 1);
}

TEST_F(JoyToKeyPad, TheDeadZoneTestIsStrict)
{
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
    tick();
    // The dead zone is set to the very number the game reports for this position, not to one
    // worked out from 20000, so rounding can't spoil the test for equality.
    float v = get_joystick_axis(1, 1);
    ASSERT_GT(v, 0.4f);
    // The dead zone is static and would carry over into later tests, so it is put back. The last
    // check needs the old value too: the unchanged stick position counts as pressed again.
    float saved = JoyToKey::deadzone;
    JoyToKey::set_deadzone(v);
    tick();
    EXPECT_FALSE(JoyToKey::is_joystick_pressed(128)) << "a value equal to the dead zone";
    JoyToKey::set_deadzone(saved);
    tick();
    EXPECT_TRUE(JoyToKey::is_joystick_pressed(128));
}

TEST_F(JoyToKeyPad, BoundInputsAndSimulatedKeysDriveTheKeyboard)
{
    const int space = translate_string_to_key("Space");
    JoyToKey::map_button(0, "Space");
    // Asks the binding the other way round: from the key name to the input id bound to it, or -1
    // when there is none, as after reset_map below.
    EXPECT_EQ(JoyToKey::get_input_key("Space"), 0);
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    tick();
    EXPECT_TRUE(GameManager::keyboard.is_pressed_once(space));
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    tick();
    EXPECT_TRUE(GameManager::keyboard.is_released_once(space));
    JoyToKey::reset_map();
    EXPECT_EQ(JoyToKey::get_input_key("Space"), -1);

    // Held for two ticks, released in the third.
    JoyToKey::simulate_key("Return");
    const int ret = translate_string_to_key("Return");
    tick();
    EXPECT_TRUE(GameManager::keyboard.is_pressed_once(ret));
    tick();
    EXPECT_TRUE(GameManager::keyboard.is_pressed(ret));
    tick();
    EXPECT_TRUE(GameManager::keyboard.is_released_once(ret));
    // The release, like a press, is reported for a single tick, so a fourth tick finds it gone.
    tick();
    EXPECT_FALSE(GameManager::keyboard.is_released_once(ret));
}

} // namespace
