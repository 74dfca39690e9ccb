// The platform's window side: SDL start and stop, the window and its GL
// context, fullscreen and window scale, the screen target and the present,
// vertical sync, and the per-tick event poll.
#ifndef QUILLRUN_PLATFORM_DISPLAY_H
#define QUILLRUN_PLATFORM_DISPLAY_H

#include <atomic>

class Framebuffer;

void platform_init();
void platform_exit();

void platform_create_display(bool fullscreen);
void platform_set_fullscreen(bool on);
// A full screen asked for that the X server has not given (no window
// manager) a while after the ask: the window is a window again, true. False
// while it is granted, not asked for, or not yet answered.
bool platform_leave_refused_fullscreen();
void platform_set_display_scale(int n);
void platform_set_scale_type(int type);
void platform_set_fullscreen_scale_type(int type);
void platform_begin_draw();
void platform_swap_buffers();
void platform_get_size(int *w, int *h);
void platform_get_screen_size(int *w, int *h);
void platform_get_window_rect(int *x, int *y, int *w, int *h);
bool platform_has_focus();
void platform_set_focus(bool on);
bool platform_display_closed();
// A SIGINT or SIGTERM arrived that the next poll turns into the window's
// close: work that can run long within one tick asks, and stops early.
bool platform_quit_pending();
// The window was closed (by the player, or by a quit signal the poll took):
// the main loop ends after this tick.
bool platform_close_requested();
// For a script that has run long within one tick: takes in what the window
// got so far (nothing leaves the queue) and says whether it was closed.
bool platform_peek_close();
// Counted up as each outermost script call begins and ends (odd while one
// runs): a quit whose exit has not ended the process in time ends it at
// once when one script call keeps running. platform_exit disarms that
// backstop.
extern std::atomic<unsigned> platform_script_serial;
void platform_disarm_quit_backstop();
// A quit's exit ends the process 0.85 s after the quit whatever holds it:
// with status 0 once the exit sequence said its saves are done, else 1.
void platform_exit_saves_done();
// Called by the game's main loop: from then on the deadline above holds.
void platform_end_quits_in_time();
// How long the exit may still wait for its saves after a quit (-1: no quit
// is under way, they are waited for to their end); the clock it counts by.
long long platform_quit_wait_left_us();
long long platform_monotonic_us();
void platform_prepare_frame_change();

bool platform_is_fpslimit_needed();
void platform_set_vsync(bool on);
bool platform_get_vsync();
void update_fps_and_vsync_settings();

// Drains the SDL queue into the key and mouse lists, the tick's text, the
// wheel sums and the gamepads.
void platform_poll_events();

// Where the poll hands key and mouse-button events, and what Alt+Return
// does. The main loop (run.cpp) sets them at start-up; this module knows
// nothing above the loop's state (runstate.h) and the text input's reader
// (platform_textinput.h).
struct DisplayEvents {
    void (*key)(int code, bool down) = nullptr;
    // x, y: where the mouse was at the event, in game pixels as
    // platform_get_mouse_pos gives them.
    void (*mouse_button)(int button, bool down, int x, int y) = nullptr;
    void (*toggle_fullscreen)() = nullptr;
};
extern DisplayEvents display_events;
// The mouse in game pixels through the last presented area; outside that
// area the values leave 0..853 and 0..479.
void platform_get_mouse_pos(int *x, int *y);
// Wheel movement summed over this tick.
void platform_get_mouse_wheel(int *x, int *y);
int get_mouse_wheel_y();
void platform_set_relative_mouse(bool on);
void platform_hide_mouse();
void platform_show_mouse();
bool platform_get_mouse_visible();
int platform_get_finger_count();

// Window-scale request of LShift+1..3 (2, 3 or 4); -1 none. The event sheet
// applies it and resets it.
extern int tuvo_set_scale;

// The screen target the frame is drawn into.
Framebuffer &platform_get_screen_target();
// Called right before the buffers are swapped, while the presented picture
// is still in the back buffer; tests read the window back here.
extern void (*platform_before_swap)();

// Vertical-sync state, read by the limiter check.
extern int vsync_value;
extern int monitor_refresh_rate;
extern bool force_fps_limiter_despite_vsync;
extern double undershoot_time;
extern double overshoot_time;

#endif
