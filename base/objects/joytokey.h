// Gamepad 1's inputs as ids that settings and scripts store and show:
// buttons 0 to 10 (A, B, X, Y, the stick presses, the shoulders, Start,
// Back, Guide), axis halves 128 + 2a (positive) and 129 + 2a (negative) for
// axes 0 left x, 1 left y, 2 right x, 3 right y, 4 and 5 the triggers, and
// the d-pad 144 up, 145 right, 146 down, 147 left. Answers are per tick,
// valid after update(). Inputs can also be bound to simulated keys in the
// keyboard list.
#ifndef QUILLRUN_JOYTOKEY_H
#define QUILLRUN_JOYTOKEY_H

#include <string>

class JoyToKey
{
public:
    // An axis half is held beyond this dead-zoned value (strictly).
    static float deadzone;

    static void init();
    static void reset_map();
    static void early_update();
    static void update();

    static bool is_joystick_pressed(int id);
    static bool is_joystick_pressed_once(int id);
    static bool any_joystick_pressed_once();
    static bool any_joystick_released_once();
    // The id that went down this tick, -1 none.
    static int get_last_input();
    // The last button id that went down, kept across ticks.
    static int get_last_button();

    // "b0", "a1-", "h0.4" ...
    static std::string get_name(int id);
    static int name_to_id(const std::string &name);
    // name_to_id without its log line: unknown tells a name that
    // name_to_id would log from one it passes over quietly.
    static int find_id(const std::string &name, bool &unknown);
    // SDL controller names: "a", "leftx-", "dpup" ...
    static int name2_to_id(const std::string &name);
    static const std::string &get_mapping(int id);

    static void map_button(int id, const std::string &key);
    static void map_axis(int axis, const std::string &negative_key,
                         const std::string &positive_key);
    static int get_input_key(const std::string &key);
    static int get_input_key_for_display(const std::string &key);
    static void simulate_key(const std::string &key);
    static void simulate_key(int key);
    static void set_deadzone(float value);
};

#endif
