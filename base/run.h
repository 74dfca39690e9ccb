// The main loop: start-up, the tick, frame selection, the screen fade, the
// player and gamepad words, and the exit sequence. GameManager is a set of
// process-wide statics; the part of them the modules under the loop read is
// its base, RunState (runstate.h).
#ifndef QUILLRUN_RUN_H
#define QUILLRUN_RUN_H

#include "render.h"
#include "runstate.h"

#include <cstdint>
#include <string>

class Frame;

struct GlobalValues {
    double values[256];
};

struct GlobalStrings {
    std::string values[256];
};

class GameManager : public RunState
{
public:
    // What the game registers before init(): its frame, made current at
    // start, and the set-up of its global values, run on every reset of
    // the globals.
    static Frame *main_frame;
    static void (*setup_globals)(GlobalValues *values, GlobalStrings *strings);
    static GlobalValues *values;
    static GlobalStrings *strings;
    static bool window_created;
    static bool fullscreen;
    static bool fullscreen_refused;
    static BaseColor fade_color;
    static float fade_dir;
    static float fade_value;
    static int fade_post;
    static int fade_type;
    static int score[4];
    static int lives[4];
    static int last_keyboard;
    static int up, down, left, right, button1, button2, button3, button4;
    static int control_type;
    static bool ignore_controls;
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

    static void set_frame(int index);
    static void reset_globals();
    static void set_framerate(int rate);

    static void set_fade(int type, const BaseColor &color, float dir);
    static void draw_fade();

    static void set_window(bool fullscreen);
    static bool is_fullscreen();
    // True once after a full screen asked for was refused by the server
    // (is_fullscreen() is false again by then).
    static bool take_fullscreen_refusal();
    static void set_window_scale(int n);
    static void set_scale_type(int type);

    static void on_key(int code, bool down);
    static void on_mouse(int button, bool down, int x, int y);
    // A key tapped (down and up within one poll, as a tap made while a long
    // load held the tick) during the next ticks, the game's input lock, is
    // held back and pressed in the tick after them, then released; keys
    // held down go as usual.
    static void hold_key_presses(int ticks);

    static bool is_player_pressed(int player, int mask);
    static bool is_player_pressed_once(int player, int mask);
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

int quillrun_main(int argc, char **argv);

#endif
