// Gamepads through SDL's virtual joysticks and the real event poll: attach
// and detach, the gamepad-1 rule, button numbering of both device kinds,
// dead zones, stick directions, the gamepad words and rumble.
#include "gametest.h"
#include "virtualpad.h"

#include "generated/frame1_1.h"
#include "platform_joystick.h"
#include "run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Fixture that starts a game for each test and shuts it down afterwards. The folder and the frame
// data are members, so they exist before SetUp starts the game and are destroyed only after
// TearDown has ended it, while static_frames points at rec.
class Gamepads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameManager::init();
        static_frames.data = &rec;
    }
    void TearDown() override { GameManager::exit_sequence(); }
    // The ASSERT leaves only this helper when update returns false; the calling test goes on
    // unless it checks for itself.
    void tick() { ASSERT_TRUE(GameManager::update()); }
    // Attached pads are opened by the next poll; then the test takes its
    // own handle to drive them.
    VirtualPad add(VirtualPad pad)
    {
        // This has to be an EXPECT: gtest's ASSERT macros return without a value, which does not
        // compile in a function that returns a pad.
        EXPECT_GE(pad.device_index, 0) << SDL_GetError();
        tick();
        pad.open();
        tick();
        return pad;
    }
    GameFolder folder;
    RecordingFrameData rec;
};

// Gamepad 1 is not a fixed device. It is first the pad opened last, then whichever pad was last
// touched by a button or a strong enough push of the left stick, and it is nobody once that pad is
// unplugged.
TEST_F(Gamepads, AttachDetachAndTheGamepadOneRule)
{
    EXPECT_FALSE(is_joystick_attached(1));
    EXPECT_EQ(get_joystick_name(1), "");
    VirtualPad a = add(VirtualPad::controller("Pad A"));
    ASSERT_TRUE(is_joystick_attached(1));
    EXPECT_FALSE(is_joystick_attached(2));
    EXPECT_FALSE(is_joystick_attached(0));
    EXPECT_EQ(get_joystick_name(1), "Pad A");
    EXPECT_FALSE(get_joystick_guid(1).empty());

    VirtualPad b = add(VirtualPad::controller("Pad B"));
    EXPECT_EQ(get_joystick_name(1), "Pad B") << "the pad opened last";

    a.button(SDL_CONTROLLER_BUTTON_X, true);
    tick();
    EXPECT_EQ(get_joystick_name(1), "Pad A");
    // X is button 2 in SDL's order, and the game counts from 1.
    EXPECT_EQ(get_joystick_last_press(1), 3);
    a.button(SDL_CONTROLLER_BUTTON_X, false);

    // The left stick selects only beyond 0.7; the right stick never.
    b.axis(SDL_CONTROLLER_AXIS_LEFTX, 22000);
    // 22000 / 32767 is about 0.67, just short of the limit, and the right stick is pushed fully to
    // show that even this does not take over from pad A.
    b.axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    tick();
    EXPECT_EQ(get_joystick_name(1), "Pad A");
    // About -0.702, so the vertical axis and the negative side select too. The limit applies to
    // the raw value: after the dead zone this push would be only about 0.66.
    b.axis(SDL_CONTROLLER_AXIS_LEFTY, -23000);
    tick();
    EXPECT_EQ(get_joystick_name(1), "Pad B");

    // Unplugging gamepad 1 leaves none until the other pad is touched.
    int b_id = b.instance_id();
    // Emptied so that the messages looked for below can only come from the detach.
    folder.log.clear();
    b.detach();
    tick();
    EXPECT_TRUE(folder.log.contains("Device removed: " + std::to_string(b_id) + "\n"));
    // The two messages use different numbers: the one above the SDL instance id, read before the
    // detach, this one a position counted from 0, so 1 for the second pad.
    EXPECT_TRUE(folder.log.contains("Removing joystick (device index): 1\n"));
    EXPECT_FALSE(is_joystick_attached(1));
    a.button(SDL_CONTROLLER_BUTTON_A, true);
    tick();
    EXPECT_TRUE(is_joystick_attached(1));
    EXPECT_EQ(get_joystick_name(1), "Pad A");
    a.close();
}

TEST_F(Gamepads, ADeviceReportedTwiceIsOpenedOnce)
{
    VirtualPad pad = add(VirtualPad::controller("Twice"));
    // The game already opened this device in add(), so this repeats the report for the same device
    // index. It must leave neither a second record nor a second handle.
    add_joystick(pad.device_index);
    int id = pad.instance_id();
    // Removal goes by instance id, unlike adding, which goes by device index. Only the game is
    // told; the virtual device stays attached in SDL and can still send the button press below.
    remove_joystick(id);
    EXPECT_FALSE(is_joystick_attached(1));
    // No second record is left to be selected.
    pad.button(0, true);
    tick();
    EXPECT_FALSE(is_joystick_attached(1));
    // SDL counts the opens of a device and finds it by instance id while one is left. The test's
    // own handle must go first, so that a non-null result could only mean a handle the game kept.
    pad.close();
    // Our handles are all closed: SDL no longer knows the device as open.
    EXPECT_EQ(SDL_JoystickFromInstanceID(id), nullptr);
}

TEST_F(Gamepads, RemovingAPlainJoystickClosesItsHandle)
{
    // Not made through add(): a handle of the test's own would keep the device open in SDL and
    // hide whether the game closed its one.
    VirtualPad pad = VirtualPad::plain("Stick", 4, 0);
    tick();
    ASSERT_TRUE(is_joystick_attached(1));
    int id = SDL_JoystickGetDeviceInstanceID(pad.device_index);
    // The test has opened nothing here, so finding the device as open proves that the game holds
    // it.
    ASSERT_NE(SDL_JoystickFromInstanceID(id), nullptr);
    pad.detach();
    tick();
    EXPECT_TRUE(folder.log.contains("Removing joystick (device index): 0\n"));
    EXPECT_EQ(SDL_JoystickFromInstanceID(id), nullptr);
}

TEST_F(Gamepads, ControllerButtonsAreSdlButtonsPlusOne)
{
    VirtualPad pad = add(VirtualPad::controller("Pad"));
    // SDL's own mapping of a virtual pad stops at paddle 4 (button 19).
    for (int i = 0; i < 20; i++) {
        SCOPED_TRACE(i);
        pad.button(i, true);
        tick();
        // The range reaches past both ends of the valid numbers, 0 and 21 to 23, so a press must
        // show up under its own number and no other.
        for (int b = 0; b <= 23; b++)
            EXPECT_EQ(is_joystick_pressed(1, b), b == i + 1) << "button " << b;
        // Only game buttons 1 to 11 count as any button. The D-pad, SDL's 11 to 14, and the
        // buttons after it do not.
        EXPECT_EQ(any_joystick_pressed(1), i <= 10);
        EXPECT_EQ(get_joystick_last_press(1), i + 1);
        pad.button(i, false);
        tick();
        // SDL holds a quick Guide release back for 100 ms; a release also
        // sets the last press, so let it arrive before the next button.
        // Keep polling well past that, so a loaded machine still sees it.
        if (i == SDL_CONTROLLER_BUTTON_GUIDE) {
            Uint32 until = SDL_GetTicks() + 600;
            while (!SDL_TICKS_PASSED(SDL_GetTicks(), until)) {
                SDL_Delay(20);
                tick();
            }
        }
    }
    pad.close();
}

// Raw buttons 0 and 10 become 1 and 11, but raw button 11 becomes 16, because 12 to 15 are kept
// for the D-pad, which hat 0 supplies. A diagonal hat holds two directions at once, so right-up
// gives 12 and 15, and also 17 and 20 through the fallback to the hat.
TEST_F(Gamepads, PlainJoystickImitatesTheControllerLayout)
{
    VirtualPad pad = add(VirtualPad::plain("Stick", 12, 1));
    ASSERT_TRUE(is_joystick_attached(1));
    EXPECT_EQ(get_joystick_name(1), "Stick");
    struct {
        int raw_button; // -1: none
        Uint8 hat;
        std::vector<int> held;
        // 0 leaves the last press unchecked, as in the rows that use only the hat.
        int last_press;
    } cases[] = {
        {0, SDL_HAT_CENTERED, {1}, 1},
        {10, SDL_HAT_CENTERED, {11}, 11},
        {11, SDL_HAT_CENTERED, {16}, 16},
        // Button 17 addresses raw button 12, beyond the 12 buttons: hat 0 up.
        {-1, SDL_HAT_UP, {12, 17}, 0},
        {-1, SDL_HAT_DOWN, {13, 18}, 0},
        {-1, SDL_HAT_LEFT, {14, 19}, 0},
        {-1, SDL_HAT_RIGHT, {15, 20}, 0},
        {-1, SDL_HAT_RIGHTUP, {12, 15, 17, 20}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "raw " << c.raw_button << " hat " << int(c.hat));
        if (c.raw_button >= 0)
            pad.button(c.raw_button, true);
        pad.hat(0, c.hat);
        tick();
        for (int b = 1; b <= 24; b++) {
            bool want = std::find(c.held.begin(), c.held.end(), b) != c.held.end();
            EXPECT_EQ(is_joystick_pressed(1, b), want) << "button " << b;
        }
        if (c.last_press) {
            EXPECT_EQ(get_joystick_last_press(1), c.last_press);
        }
        // Every raw button counts here, even raw 11 seen as 16, which on a controller would not.
        // The hat alone does not count.
        EXPECT_EQ(any_joystick_pressed(1), c.raw_button >= 0);
        if (c.raw_button >= 0)
            pad.button(c.raw_button, false);
        pad.hat(0, SDL_HAT_CENTERED);
        tick();
    }
    pad.close();
}

TEST_F(Gamepads, DeadZoneAndStickDirections)
{
    VirtualPad pad = add(VirtualPad::controller("Pad"));
    // Raw input is divided by 32767, and a size up to 0.15 gives 0. Beyond that the expected
    // values follow (size - 0.15) / 0.85 + 0.01, limited to 1, with the sign put back. For 16384
    // that is 0.35 / 0.85 + 0.01 = 0.42178, and for 5243 it is 0.02177.
    struct {
        int raw;
        float value;
    } zones[] = {{0, 0.0f},         {4915, 0.0f},        {-4915, 0.0f}, {5243, 0.02177f},
                 {16384, 0.42178f}, {-16384, -0.42178f}, {32767, 1.0f}, {-32768, -1.0f}};
    for (const auto &z : zones) {
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, z.raw);
        tick();
        EXPECT_NEAR(get_joystick_axis(1, 1), z.value, 1e-4) << z.raw;
    }
    // The stick still stands at -32768 from the last row. The raw reading is not limited, so it
    // lies slightly below -1.
    EXPECT_FLOAT_EQ(get_joystick_axis_raw(1, 1), -32768.0f / 32767.0f);
    EXPECT_EQ(get_joystick_axis_raw(1, 7), 0.0f);

    const int half = 16384; // dead-zoned to 0.42, just past 0.4
    const int weak = 9830;  // 0.3 raw, inside 0.4
    // Directions run counterclockwise in steps of 45 degrees from 0 for right, and 8 means
    // centred. The flags are 1 up, 2 down, 4 left and 8 right, so up-right is direction 1 with
    // flags 9. SDL's y axis grows downwards, hence the negative y for up. In the first row the
    // weak y falls short of the limit, so the result is plain right.
    struct {
        int x, y, dir, flags;
    } dirs[] = {{half, weak, 0, 8},   {half, -half, 1, 9}, {0, -half, 2, 1},
                {-half, -half, 3, 5}, {-half, 0, 4, 4},    {-half, half, 5, 6},
                {0, 32767, 6, 2},     {half, half, 7, 10}, {weak, -weak, 8, 0}};
    for (const auto &d : dirs) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, d.x);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTY, d.y);
        pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, d.x);
        pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, d.y);
        tick();
        EXPECT_EQ(get_joystick_direction(1), d.dir);
        EXPECT_EQ(get_joystick_right_direction(1), d.dir);
        EXPECT_EQ(get_joystick_direction_flags(1), d.flags);
        EXPECT_EQ(GameManager::joystick_left_dir, d.dir);
        EXPECT_EQ(GameManager::joystick_right_dir, d.dir);
        // The low four bits of the word hold the stick direction; buttons start at bit 4.
        EXPECT_EQ(GameManager::joystick_flags & 15, d.flags);
        // Centred has no angle and gives -1, since 0 already means right.
        EXPECT_EQ(get_joystick_degrees(1), d.dir == 8 ? -1 : d.dir * 45);
        EXPECT_TRUE(test_joystick_direction_flags(1, d.flags));
    }
    EXPECT_EQ(get_joystick_direction(2), 8);
    pad.close();
}

TEST_F(Gamepads, GamepadWordAndItsEdges)
{
    VirtualPad pad = add(VirtualPad::controller("Pad"));
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    tick();
    // Button n sits at bit n + 3, above the four direction bits: A is button 1 and so bit 4, D-pad
    // right is button 15 and so bit 18.
    const int a_bit = 1 << 4, dpad_right_bit = 1 << 18;
    EXPECT_EQ(GameManager::joystick_flags, a_bit | dpad_right_bit);
    EXPECT_EQ(GameManager::joystick_press_flags, a_bit | dpad_right_bit);
    EXPECT_TRUE(GameManager::is_joystick_pressed_once(1, 1));
    EXPECT_TRUE(GameManager::any_joystick_pressed_once(1));
    EXPECT_FALSE(GameManager::is_joystick_pressed_once(2, 1));
    // The D-pad uses the same numbering as the sticks, so 0 is right, not "nothing pressed".
    EXPECT_EQ(get_joystick_dpad(1), 0);
    EXPECT_EQ(get_joystick_dpad_degrees(1), 0);
    // Nothing changes on the pad, so the buttons stay held but their press edges last just the one
    // tick.
    tick();
    EXPECT_EQ(GameManager::joystick_press_flags, 0);
    EXPECT_FALSE(GameManager::any_joystick_pressed_once(1));

    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    // The release of A and the push up arrive in the same tick, so one word must show a release
    // edge for the button and a press edge for the direction.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    tick();
    EXPECT_EQ(GameManager::joystick_flags, 1 | dpad_right_bit);
    EXPECT_EQ(GameManager::joystick_release_flags, a_bit);
    EXPECT_EQ(GameManager::joystick_press_flags, 1);
    EXPECT_TRUE(GameManager::is_joystick_released_once(1, 1));
    EXPECT_TRUE(GameManager::any_joystick_released_once(1));
    // A direction alone is not a button.
    EXPECT_FALSE(GameManager::any_joystick_pressed_once(1));
    EXPECT_EQ(GameManager::joystick_last_left_dir, 8);
    EXPECT_EQ(GameManager::joystick_left_dir, 2);
    pad.close();
}

TEST_F(Gamepads, RumbleStrengthsAndDuration)
{
    VirtualPad pad = add(VirtualPad::controller("Pad"));
    const Uint32 start = SDL_GetTicks();
    // Strengths are percentages, limited to 0 to 100: 150 acts as 100 and gives 65535, -20 acts as
    // 0.
    joystick_vibrate(1, 150, -20, 300);
    ASSERT_EQ(pad.rumble->size(), 1u);
    EXPECT_EQ(pad.rumble->back().low, 65535);
    EXPECT_EQ(pad.rumble->back().high, 0);
    // SDL stops the motors itself once the duration is over, on the first
    // update after it: the ticks go on until the stop comes, and it comes
    // no sooner than the duration, however slow the machine.
    while (pad.rumble->size() == 1 && SDL_GetTicks() - start < 10000) {
        tick();
        SDL_Delay(5);
    }
    const Uint32 stopped = SDL_GetTicks() - start;
    ASSERT_EQ(pad.rumble->size(), 2u) << "no stop within 10 s";
    EXPECT_GE(stopped, 300u) << "the motors stopped before the duration";
    EXPECT_EQ(pad.rumble->back().low, 0);
    EXPECT_EQ(pad.rumble->back().high, 0);

    joystick_vibrate(1, 50, 25, 1000);
    // Fractions are cut off, not rounded: 65535 * 0.5 is 32767.5 and 65535 * 0.25 is 16383.75.
    EXPECT_EQ(pad.rumble->back().low, 32767);
    EXPECT_EQ(pad.rumble->back().high, 16383);
    joystick_vibrate(2, 100, 100, 1000);
    // The three entries are the first start, its stop and the second start; the call for gamepad 2
    // added none.
    EXPECT_EQ(pad.rumble->size(), 3u) << "only gamepad 1 rumbles";
    pad.close();
}

TEST_F(Gamepads, RumbleWithoutADurationIsIgnored)
{
    VirtualPad pad = add(VirtualPad::controller("Pad"));
    // The last value is the smallest int, written as a subtraction because 2147483648 does not fit
    // an int literal.
    for (int ms : {0, -1, -500, -2147483647 - 1})
        joystick_vibrate(1, 100, 100, ms);
    EXPECT_EQ(pad.rumble->size(), 0u) << "SDL would rumble these without end";
    pad.close();
    // Opened last, the stick is now gamepad 1, so the same call reaches a plain joystick.
    VirtualPad stick = add(VirtualPad::plain("Stick", 4, 0));
    joystick_vibrate(1, 100, 100, 0);
    EXPECT_EQ(stick.rumble->size(), 0u);
    stick.close();
}

TEST_F(Gamepads, PlainJoystickRumblesToo)
{
    VirtualPad pad = add(VirtualPad::plain("Stick", 4, 0));
    joystick_vibrate(1, 100, 100, 200);
    ASSERT_EQ(pad.rumble->size(), 1u);
    EXPECT_EQ(pad.rumble->back().high, 65535);
    pad.close();
}

TEST(GamepadMappings, FilesOfTheWorkingDirectoryAreRead)
{
    // SDL keeps its own mapping for virtual devices, so the test asks SDL
    // what it learned from the files rather than opening a pad with them.
    GameFolder folder;
    const std::string first = "03000000aaaa0000bbbb000000000000";
    const std::string second = "03000000cccc0000dddd000000000000";
    // Both files must be in place before init, which is why this test does not use the Gamepads
    // fixture.
    std::ofstream(folder.scratch.path() + "/gamecontrollerdb.txt")
        << "# comment\n"
        << first << ",File pad,a:b0,b:b1,platform:Linux,\n"
        << second << ",Base pad,a:b0,b:b1,platform:Linux,\n";
    // The second GUID is in both files. Here its name differs and a and b are swapped, so the
    // result shows that the override file wins for the whole mapping.
    std::ofstream(folder.scratch.path() + "/gamecontrollerdb-override.txt")
        << second << ",Override pad,a:b1,b:b0,platform:Linux,\n";
    GameManager::init();
    auto name_of = [](const std::string &guid) {
        char *m =
            SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid.c_str()));
        // SDL returns null for an unknown GUID, otherwise a string the caller must free. Null
        // becomes empty text, so the checks fail with a message instead of crashing.
        std::string text = m ? m : "";
        SDL_free(m);
        return text;
    };
    EXPECT_NE(name_of(first).find(",File pad,"), std::string::npos) << name_of(first);
    EXPECT_NE(name_of(second).find(",Override pad,a:b1,b:b0"), std::string::npos)
        << name_of(second);
    GameManager::exit_sequence();
}

TEST(GamepadMappings, MissingFilesAreTolerated)
{
    GameFolder folder;
    GameManager::init();
    EXPECT_FALSE(folder.log.contains("joystick"));
    EXPECT_FALSE(is_joystick_attached(1));
    GameManager::exit_sequence();
}

// The pad a test outside the process drives: a FIFO named by the
// environment, whose lines set the buttons and axes of a virtual
// controller that the game sees like any other.
class FifoPad : public ::testing::Test
{
protected:
    GameFolder folder;
    RecordingFrameData rec;
    // Built from folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    const std::string fifo = folder.scratch.file("pad");
    int writer = -1;
    // Tells TearDown whether a game is running that it has to end.
    bool started = false;

    void start(const std::string &path)
    {
        setenv("WUVOLO_TEST_PAD", path.c_str(), 1);
        GameManager::init();
        // The variable is needed only while init runs; clearing it keeps it away from later games
        // in this process.
        unsetenv("WUVOLO_TEST_PAD");
        static_frames.data = &rec;
        // Set before the first tick, so that TearDown ends the game even if that tick fails.
        started = true;
        tick();
    }
    void start_with_fifo()
    {
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        start(fifo);
        // Opening a FIFO for writing without blocking fails at once when nobody reads it, so
        // success proves that the game has its end open. A blocking open would hang the test
        // instead.
        writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(writer, 0) << "the game holds the FIFO open for reading";
    }
    void TearDown() override
    {
        if (writer >= 0)
            close(writer);
        if (started)
            GameManager::exit_sequence();
        unsetenv("WUVOLO_TEST_PAD");
    }
    void tick() { ASSERT_TRUE(GameManager::update()); }
    // Written in one piece; the next poll applies it.
    void send(const std::string &text)
    {
        ASSERT_EQ(write(writer, text.data(), text.size()), ssize_t(text.size()));
        tick();
        tick();
    }
};

TEST_F(FifoPad, LinesPressButtonsAndMoveAxesOfAControllerTheGameSees)
{
    start_with_fifo();
    // A failed ASSERT inside the helper returns only from the helper, so the test has to stop
    // itself here.
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(is_joystick_attached(1));
    EXPECT_TRUE(folder.log.contains("Test pad attached"));
    EXPECT_FLOAT_EQ(get_joystick_axis(1, 5), 0.0f) << "the trigger rests let go";
    // Buttons in SDL's order; the game counts them from 1.
    const struct {
        const char *lines;
        int button;
        bool down;
        int axis;
        float value;
    } rows[] = {
        {"button 0 1\n", 1, true, 1, 0.0f},
        {"button 0 0\n", 1, false, 1, 0.0f},
        {"button 14 1\n", 15, true, 1, 0.0f},
        {"button 14 0\naxis 0 32767\n", 15, false, 1, 1.0f},
        {"axis 0 0\naxis 1 -32768\n", 15, false, 2, -1.0f},
        {"axis 1 0\naxis 4 32767\n", 1, false, 5, 1.0f},
        // A line split over two writes acts once it is whole.
        {"butt", 3, false, 5, 1.0f},
        {"on 2 1\n", 3, true, 5, 1.0f},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.lines);
        send(r.lines);
        EXPECT_EQ(is_joystick_pressed(1, r.button), r.down);
        EXPECT_NEAR(get_joystick_axis(1, r.axis), r.value, 1e-3);
    }
}

TEST_F(FifoPad, BadLinesAreLoggedAndChangeNothing)
{
    start_with_fifo();
    if (HasFatalFailure())
        return;
    // Each line breaks one rule: a button or axis number out of range, a state other than 0 or 1,
    // a word too many or too few, text or a fraction in place of a whole number, a value outside
    // 16 bits, or an unknown command.
    const char *bad[] = {"button 21 1", "button -1 1", "button 0 2", "button 0 1 1",
                         "button x 1", "button 0", "axis 6 0", "axis 0 32768",
                         "axis 0 -32769", "axis 0 1.5", "press 0 1"};
    for (const char *line : bad) {
        SCOPED_TRACE(line);
        // Emptied each time so that every bad line must produce its own message.
        folder.log.clear();
        send(std::string(line) + "\n");
        EXPECT_TRUE(folder.log.contains("Test pad: ignored line: ")) << folder.log.text();
        EXPECT_FALSE(any_joystick_pressed(1));
        EXPECT_FLOAT_EQ(get_joystick_axis(1, 1), 0.0f);
    }
    // A line without end is dropped up to its line end; the next one acts.
    folder.log.clear();
    // The first "button 0 1" belongs to the overlong line and must be dropped with it. Only
    // "button 1 1", after the line end, acts, and the game sees it as button 2.
    send(std::string(200, '1') + " button 0 1\nbutton 1 1\n");
    EXPECT_TRUE(folder.log.contains("Test pad: line too long")) << folder.log.text();
    EXPECT_FALSE(is_joystick_pressed(1, 1));
    EXPECT_TRUE(is_joystick_pressed(1, 2));
}

TEST_F(FifoPad, OnlyAFifoNamedByTheEnvironmentAttachesAPad)
{
    // The content is a valid command, so the file is turned down for its type and not for what it
    // says.
    std::ofstream(folder.scratch.file("plain")) << "button 0 1\n";
    const struct {
        std::string path;
        // Null means that no message is looked for, as with the empty path.
        const char *logged;
    } rows[] = {
        {"", nullptr},
        {folder.scratch.file("plain"), "Test pad: not a FIFO: "},
        {folder.scratch.file("missing"), "Test pad: could not open "},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.path);
        folder.log.clear();
        start(r.path);
        EXPECT_EQ(SDL_NumJoysticks(), 0);
        EXPECT_FALSE(is_joystick_attached(1));
        if (r.logged) {
            EXPECT_TRUE(folder.log.contains(r.logged)) << folder.log.text();
        }
        EXPECT_FALSE(folder.log.contains("Test pad attached"));
        GameManager::exit_sequence();
        // The row has ended its own game, so TearDown must not end it a second time.
        started = false;
    }
}

} // namespace
