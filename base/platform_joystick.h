// Gamepads: the device list, gamepad 1 and rumble. Until the gamepad support
// lands no device is ever opened and every query answers nothing.
#ifndef QUILLRUN_PLATFORM_JOYSTICK_H
#define QUILLRUN_PLATFORM_JOYSTICK_H

void init_joystick();
void release_joysticks();
void update_joystick_rumble();
bool is_joystick_attached(int n);
bool is_joystick_pressed(int n, int button);
// Bits 1 up, 2 down, 4 left, 8 right of the left stick.
int get_joystick_direction_flags(int n);
// 8-way codes, 8 = centre.
int get_joystick_direction(int n);
int get_joystick_right_direction(int n);

#endif
