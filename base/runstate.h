// What the main loop keeps for the modules under it: the running frame, the
// tick's length and the frame-rate limiter, the mouse, the key and button
// lists and the tick's text, the player's and the gamepad's words, the
// events' shared random seed, and the exit handlers a failure anywhere runs
// before the process ends. The loop (run.h) drives this state and the
// display's poll (platform_display.cpp) fills the input; the frame, its
// objects and the extensions read it and so know nothing of the loop.
// GameManager is this state with the loop that drives it.
#ifndef QUILLRUN_RUNSTATE_H
#define QUILLRUN_RUNSTATE_H

#include "fpslimit.h"

#include <cstdint>
#include <string>

class Frame;

// Up to 16 held keys or mouse buttons; a 17th is dropped.
class InputList
{
public:
    enum State : uint8_t { PRESSED = 0, HOLD = 1, RELEASED = 2 };
    struct Entry {
        int code;
        uint8_t state;
    };

    int last = -1;
    int count = 0;
    Entry entries[16];

    void add(int code);
    void remove(int code);
    // The code leaves the list at once, as if it never went down.
    void drop(int code);
    void update();
    void clear();
    bool is_pressed(int code) const;
    bool is_pressed_once(int code) const;
    bool is_released_once(int code) const;
    bool is_any_pressed() const;
    bool is_any_pressed_once() const;
    bool is_any_released_once() const;

private:
    int find(int code) const;
};

class RunState
{
public:
    // The current frame. The runtime knows it as a scene; the game, whose
    // frame it is, sees its own type through it.
    static Frame *frame;
    static float dt;
    // Paces the loop; the display's vertical-sync checks read its rate.
    static FPSLimiter fps_limit;
    static int mouse_x, mouse_y;
    static InputList keyboard;
    static InputList mouse;
    // The text typed this tick.
    static std::string input;
    static bool player_died[4];
    static int player_flags, player_press_flags;
    static int joystick_flags, joystick_press_flags, joystick_release_flags;

    static bool is_joystick_pressed_once(int n, int button);
    static bool is_joystick_released_once(int n, int button);
    static bool any_joystick_pressed_once(int n);
    static bool any_joystick_released_once(int n);

    // Handlers run by the exit sequence and by fatal_exit, in the order
    // they were added.
    static void call_on_exit(void (*fn)());
    static void run_exit_handlers();
    // Ends the process from a failure nothing can go on after (no window, no
    // GL extension, no save folder): stops the sound and its threads, runs
    // the exit handlers (the collector's stop among them), shuts the
    // platform layer down and flushes the log before exiting with status,
    // so no static destructor runs under a live thread.
    [[noreturn]] static void fatal_exit(int status);
    // The platform layer's shut-down fatal_exit ends with; the display
    // module (platform_display.cpp), which starts the platform, sets it.
    static void (*platform_shutdown)();
};

// The shared random seed of the events, set once at start-up.
extern uint32_t cross_seed;

// Steps the shared seed once and gives its bits 16 to 30, 0 to 32767: every
// random pick of the game takes its number this way, so all share one
// sequence.
inline unsigned cross_random()
{
    cross_seed = cross_seed * 214013u + 2531011u;
    return (cross_seed >> 16) & 0x7FFF;
}

#endif
