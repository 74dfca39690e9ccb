// Gamepads: every connected device opened as a game controller when SDL has
// a mapping for it, else as a plain joystick; the device touched last is
// gamepad 1, and only number 1 answers the queries. Buttons are 1-based in
// SDL's game-controller order (1 A, 2 B, 3 X, 4 Y, 5 Back, 6 Guide, 7 Start,
// 8 and 9 the stick presses, 10 and 11 the shoulders, 12 to 15 the d-pad up,
// down, left, right); plain joysticks imitate that layout with hat 0.
#ifndef QUILLRUN_PLATFORM_JOYSTICK_H
#define QUILLRUN_PLATFORM_JOYSTICK_H

#include <string>

// Mapping files of the working directory, then every connected device.
void init_joystick();
// Closes and frees every opened device (at exit).
void release_joysticks();
void add_joystick(int device_index);
void remove_joystick(int instance_id);

// Gamepad-1 selection from the event poll.
void on_joystick_button(int instance_id, int button, bool down);
void on_controller_button(int instance_id, int button);
void on_controller_axis(int instance_id, int axis, int value);

bool is_joystick_attached(int n);
const std::string &get_joystick_name(int n);
std::string get_joystick_guid(int n);
bool is_joystick_pressed(int n, int button);
bool is_joystick_released(int n, int button);
bool any_joystick_pressed(int n);
int get_joystick_last_press(int n);
// Axis a (1-based) as value / 32767; on a controller 1 left x, 2 left y,
// 3 right x, 4 right y, 5 left trigger, 6 right trigger.
float get_joystick_axis_raw(int n, int axis);
// The same with the 0.15 dead zone removed and rescaled to -1..1.
float get_joystick_axis(int n, int axis);
// 8-way codes: 0 right, counter-clockwise to 7 down-right, 8 centre.
int get_joystick_direction(int n);
int get_joystick_right_direction(int n);
// Bits 1 up, 2 down, 4 left, 8 right of the left stick.
int get_joystick_direction_flags(int n);
bool test_joystick_direction_flags(int n, int mask);
int get_joystick_dpad(int n);
int get_joystick_dpad_degrees(int n);
int get_joystick_degrees(int n);
int get_joystick_x(int n);
int get_joystick_y(int n);
int get_joystick_rx(int n);
int get_joystick_ry(int n);
int get_joystick_lt(int n);
int get_joystick_rt(int n);
int get_joystick_z(int n);
int remap_button(int button);
int unremap_button(int button);

// Strengths in percent, clamped to 0..100.
void joystick_vibrate(int n, int low, int high, int duration_ms);

// Named timed rumble effects: after delay ms, rumble for duration ms.
void create_joystick_rumble(int n, int delay, int duration, int low, int high,
                            const std::string &name);
void start_joystick_rumble(int n, const std::string &name);
void update_joystick_rumble();

#endif
