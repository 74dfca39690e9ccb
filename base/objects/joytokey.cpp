#include "joytokey.h"

float JoyToKey::deadzone = 0.0f;

void JoyToKey::init() {}
void JoyToKey::early_update() {}
void JoyToKey::update() {}

bool JoyToKey::is_pressed(int id)
{
    return false;
}

bool JoyToKey::is_pressed_once(int id)
{
    return false;
}

int JoyToKey::get_last_input()
{
    return -1;
}
