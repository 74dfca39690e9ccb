// Gamepad 1's inputs mapped to simulated keys. Until the mapping lands no
// gamepad input is ever held and the per-tick hooks do nothing.
#ifndef QUILLRUN_JOYTOKEY_H
#define QUILLRUN_JOYTOKEY_H

class JoyToKey
{
public:
    static float deadzone;

    static void init();
    static void early_update();
    static void update();
    static bool is_pressed(int id);
    static bool is_pressed_once(int id);
    static int get_last_input();
};

#endif
