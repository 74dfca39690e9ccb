#include "platform_joystick.h"

void init_joystick() {}
void release_joysticks() {}
void update_joystick_rumble() {}

bool is_joystick_attached(int n)
{
    return false;
}

bool is_joystick_pressed(int n, int button)
{
    return false;
}

int get_joystick_direction_flags(int n)
{
    return 0;
}

int get_joystick_direction(int n)
{
    return 8;
}

int get_joystick_right_direction(int n)
{
    return 8;
}
