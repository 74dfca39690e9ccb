// The main loop: start-up, the tick, frame selection, the screen fade, the
// player and gamepad words, and the exit sequence. GameManager is a set of
// process-wide statics.
#ifndef QUILLRUN_RUN_H
#define QUILLRUN_RUN_H

#include "fpslimit.h"
#include "render.h"

#include <cstdint>
#include <string>

class Frame;

struct GlobalValues {
    double values[256];
};

struct GlobalStrings {
    std::string values[256];
};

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

class GameManager
{
public:
    // The current frame. The runtime knows it as a scene; the game, whose
    // frame it is, sees its own type through it.
    static Frame *frame;
    // What the game registers before init(): its frame, made current at
    // start, and the set-up of its global values, run on every reset of
    // the globals.
    static Frame *main_frame;
    static void (*setup_globals)(GlobalValues *values, GlobalStrings *strings);
    static GlobalValues *values;
    static GlobalStrings *strings;
    static FPSLimiter fps_limit;
    static bool window_created;
    static bool fullscreen;
    static int mouse_x, mouse_y;
    static BaseColor fade_color;
    static float fade_dir;
    static float fade_value;
    static int fade_post;
    static int fade_type;
    static int score[4];
    static int lives[4];
    static bool player_died[4];
    static float dt;
    static InputList keyboard;
    static InputList mouse;
    static int last_keyboard;
    static std::string input;
    static int up, down, left, right, button1, button2, button3, button4;
    static int player_flags, player_press_flags;
    static int control_type;
    static bool ignore_controls;
    static int joystick_flags, joystick_press_flags, joystick_release_flags;
    static int joystick_left_dir, joystick_last_left_dir;
    static int joystick_right_dir, joystick_last_right_dir;
    static int window_scale;

    static void init();
    static void run();
    // One tick; false ends the main loop.
    static bool update();
    // 0 the run ends, 1 carry on, 2 a fade has just finished.
    static int update_frame();
    static void draw();
    // The exit sequence, after the last tick.
    static void exit_sequence();
    // Ends the process from a failure nothing can go on after (no window, no
    // GL extension, no save folder): stops the sound and its threads, runs
    // the exit handlers (the collector's stop among them), shuts the
    // platform layer down and flushes the log before exiting with status,
    // so no static destructor runs under a live thread.
    [[noreturn]] static void fatal_exit(int status);

    static void set_frame(int index);
    static void reset_globals();
    static void set_framerate(int rate);
    static void call_on_exit(void (*fn)());

    static void set_fade(int type, const BaseColor &color, float dir);
    static void draw_fade();

    static void set_window(bool fullscreen);
    static bool is_fullscreen();
    static void set_window_scale(int n);
    static void set_scale_type(int type);

    static void on_key(int code, bool down);
    static void on_mouse(int button, bool down);

    static bool is_player_pressed(int player, int mask);
    static bool is_player_pressed_once(int player, int mask);
    static bool is_joystick_pressed_once(int n, int button);
    static bool is_joystick_released_once(int n, int button);
    static bool any_joystick_pressed_once(int n);
    static bool any_joystick_released_once(int n);
};

// Key and mouse queries of the events; a negative code is never pressed.
inline bool is_key_pressed(int k)
{
    return GameManager::keyboard.is_pressed(k);
}
inline bool is_key_pressed_once(int k)
{
    return GameManager::keyboard.is_pressed_once(k);
}
inline bool is_key_released_once(int k)
{
    return GameManager::keyboard.is_released_once(k);
}
inline bool is_any_key_pressed()
{
    return GameManager::keyboard.is_any_pressed();
}
inline bool is_any_key_pressed_once()
{
    return GameManager::keyboard.is_any_pressed_once();
}
inline bool is_any_key_released_once()
{
    return GameManager::keyboard.is_any_released_once();
}
inline bool is_mouse_pressed(int b)
{
    return GameManager::mouse.is_pressed(b);
}
inline bool is_mouse_pressed_once(int b)
{
    return GameManager::mouse.is_pressed_once(b);
}
inline bool is_mouse_released_once(int b)
{
    return GameManager::mouse.is_released_once(b);
}
inline int get_last_key_pressed()
{
    return GameManager::keyboard.last;
}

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

int quillrun_main(int argc, char **argv);

#endif
