/*
 * Holds the state the loop shares with the modules under it, and turns key and button events into
 * states that last a tick. A code enters an InputList as PRESSED, the next update makes it HOLD, a
 * release marks it RELEASED, and the update after that takes it out. The loop must therefore call
 * update before it polls new events, or a press would turn to HOLD before anything could ask about
 * it. The gamepad queries test bits the loop has already worked out, and fatal_exit runs the same
 * exit handlers as the normal exit.
 */
#include "runstate.h"

#include "media.h"
#include "quillog.h"

#include <cstdlib>
#include <vector>

Frame *RunState::frame = nullptr;
float RunState::dt = 0.0f;
FPSLimiter RunState::fps_limit;
int RunState::mouse_x = 0;
int RunState::mouse_y = 0;
InputList RunState::keyboard;
InputList RunState::mouse;
std::string RunState::input;
bool RunState::player_died[4] = {false, false, false, false};
int RunState::player_flags = 0;
int RunState::player_press_flags = 0;
int RunState::joystick_flags = 0;
int RunState::joystick_press_flags = 0;
int RunState::joystick_release_flags = 0;
void (*RunState::platform_shutdown)() = nullptr;

static std::vector<void (*)()> exit_handlers;

uint32_t cross_seed = 0;

// ---- input lists -------------------------------------------------------------

int InputList::find(int code) const
{
    for (int i = 0; i < count; i++)
        if (entries[i].code == code)
            return i;
    return -1;
}

// A code already listed goes back to PRESSED, from HOLD or RELEASED too, so no code holds two
// entries. last is set before the room check, so it names the code even when a full list drops it.
void InputList::add(int code)
{
    last = code;
    int i = find(code);
    if (i >= 0) {
        entries[i].state = PRESSED;
        return;
    }
    if (count >= 16)
        return;
    entries[count].code = code;
    entries[count].state = PRESSED;
    count++;
}

// Only marks the entry, so is_released_once can see it until the next update.
void InputList::remove(int code)
{
    int i = find(code);
    if (i >= 0)
        entries[i].state = RELEASED;
}

void InputList::drop(int code)
{
    int i = find(code);
    if (i >= 0)
        entries[i] = entries[--count];
}

void InputList::update()
{
    int i = 0;
    while (i < count) {
        if (entries[i].state == RELEASED) {
            // The last entry moves into the gap and has not been looked at yet, so i stays where
            // it is.
            entries[i] = entries[count - 1];
            count--;
            continue;
        }
        entries[i].state = HOLD;
        i++;
    }
}

void InputList::clear()
{
    count = 0;
}

bool InputList::is_pressed(int code) const
{
    int i = code < 0 ? -1 : find(code);
    return i >= 0 && entries[i].state != RELEASED;
}

bool InputList::is_pressed_once(int code) const
{
    int i = code < 0 ? -1 : find(code);
    return i >= 0 && entries[i].state == PRESSED;
}

bool InputList::is_released_once(int code) const
{
    int i = code < 0 ? -1 : find(code);
    return i >= 0 && entries[i].state == RELEASED;
}

bool InputList::is_any_pressed() const
{
    for (int i = 0; i < count; i++)
        if (entries[i].state != RELEASED)
            return true;
    return false;
}

bool InputList::is_any_pressed_once() const
{
    for (int i = 0; i < count; i++)
        if (entries[i].state == PRESSED)
            return true;
    return false;
}

bool InputList::is_any_released_once() const
{
    for (int i = 0; i < count; i++)
        if (entries[i].state == RELEASED)
            return true;
    return false;
}

// ---- gamepad queries -----------------------------------------------------------

bool RunState::is_joystick_pressed_once(int n, int button)
{
    // Bits 0 to 3 hold the directions, so button 1 is bit 4 and button 23 is bit 26.
    return n == 1 && button >= 1 && button <= 23 &&
           (joystick_press_flags & (1 << (button + 3))) != 0;
}

bool RunState::is_joystick_released_once(int n, int button)
{
    return n == 1 && button >= 1 && button <= 23 &&
           (joystick_release_flags & (1 << (button + 3))) != 0;
}

bool RunState::any_joystick_pressed_once(int n)
{
    return n == 1 && (joystick_press_flags & ~15) != 0;
}

bool RunState::any_joystick_released_once(int n)
{
    return n == 1 && (joystick_release_flags & ~15) != 0;
}

// ---- exit ------------------------------------------------------------------------

void RunState::call_on_exit(void (*fn)())
{
    exit_handlers.push_back(fn);
}

void RunState::run_exit_handlers()
{
    // A handler must not call call_on_exit: growing the vector would break this walk.
    for (void (*fn)() : exit_handlers)
        fn();
}

void RunState::fatal_exit(int status)
{
    // A failure inside the teardown itself leaves at once.
    static bool leaving = false;
    if (!leaving) {
        leaving = true;
        media.stop();
        run_exit_handlers();
        if (platform_shutdown != nullptr)
            platform_shutdown();
    }
    _quillog::flush();
    std::exit(status);
}
