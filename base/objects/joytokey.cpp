/*
 * Turns the first gamepad's state into input ids and drives keys in the keyboard list from it.
 * Once per tick update() ages the simulated keys, handles button edges, then compares each axis
 * with its previous direction, adding and removing bound keys as it goes. Axis queries read the
 * static state it leaves, while button queries ask RunState or the platform. Bindings are tables
 * of key codes with -1 for none, so init() has to run before the first update() or no slot would
 * count as unbound.
 */
#include "joytokey.h"

#include "keyconv.h"
#include "platform_joystick.h"
#include "quillog.h"
#include "runstate.h"

#include <SDL.h>

float JoyToKey::deadzone = 0.4f;

// Direction per axis: 1 positive, -1 negative, 0 inside the dead zone. The second table holds a
// direction only for the tick in which the axis entered it.
static int axis_values[6] = {};
static int axis_once_values[6] = {};
static int last_input_press = -1;
static int last_input_release = -1;
static int last_button_press = -1;
// Indexed by SDL button, not by input id.
static int key_mappings[15];
static int axis_pos_mappings[6];
static int axis_neg_mappings[6];

struct SimulatedKey {
    int key;
    int age;
};
// Entries 0 to simulate_count - 1 are live. Their order carries no meaning, since a removal moves
// the last entry into the gap.
static SimulatedKey simulate_keys[16];
static int simulate_count = 0;

// SDL controller button -> input id; Guide has none.
static const int button_ids[15] = {0, 1, 2, 3, 9, -1, 8, 4, 5, 6, 7, 144, 146, 147, 145};
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT == 14, "button_ids follows SDL's order");

// Input id 0..9 or 144..147 -> SDL controller button, -1 none.
static int id_to_button(int id)
{
    // The test on id keeps a caller's -1 from matching the Guide entry. Id 8, for example, is
    // found at index 6.
    for (int i = 0; i < 15; i++)
        if (button_ids[i] == id && id >= 0)
            return i;
    return -1;
}

static void press_key(int key)
{
    // A negative code means no binding, so callers pass slots without checking them.
    if (key >= 0)
        RunState::keyboard.add(key);
}

static void release_key(int key)
{
    if (key >= 0)
        RunState::keyboard.remove(key);
}

void JoyToKey::init()
{
    // The slots must be -1 before reset_map() runs; the zeroed statics would make it release key
    // 0.
    for (int &k : key_mappings)
        k = -1;
    for (int a = 0; a < 6; a++) {
        axis_pos_mappings[a] = axis_neg_mappings[a] = -1;
        axis_values[a] = axis_once_values[a] = 0;
    }
    reset_map();
}

void JoyToKey::reset_map()
{
    for (int &k : key_mappings) {
        // Released before the slot is cleared: once the code is forgotten, a held key could no
        // longer be taken off the list through this binding.
        release_key(k);
        k = -1;
    }
    for (int a = 0; a < 6; a++) {
        release_key(axis_pos_mappings[a]);
        release_key(axis_neg_mappings[a]);
        axis_pos_mappings[a] = axis_neg_mappings[a] = -1;
        // With the direction forgotten, an axis that is still held counts as a new press at the
        // next update().
        axis_values[a] = axis_once_values[a] = 0;
    }
}

void JoyToKey::early_update() {}

void JoyToKey::update()
{
    // When several inputs change in one tick the last one handled is kept, so an axis press
    // replaces a button press.
    last_input_press = last_input_release = -1;

    int i = 0;
    while (i < simulate_count) {
        SimulatedKey &s = simulate_keys[i];
        if (s.age == 0 && !RunState::keyboard.is_pressed(s.key))
            RunState::keyboard.add(s.key);
        // An entry that is not reset is added to the keyboard in its first update at age 0, stays
        // through the second at age 1, and is removed in the third at age 2.
        if (s.age > 1) {
            RunState::keyboard.remove(s.key);
            simulate_keys[i] = simulate_keys[simulate_count - 1];
            simulate_keys[i].age = 0;
            simulate_count--;
            // i stays put, so the entry just moved into this slot is examined in the same pass.
            continue;
        }
        s.age++;
        i++;
    }

    for (int b = 0; b < 15; b++) {
        int id = button_ids[b];
        // RunState counts buttons from 1 and the tables here from 0.
        if (RunState::is_joystick_pressed_once(1, b + 1)) {
            last_input_press = last_button_press = id;
            press_key(key_mappings[b]);
        } else if (RunState::is_joystick_released_once(1, b + 1)) {
            last_input_release = id;
            release_key(key_mappings[b]);
        }
    }

    for (int a = 0; a < 6; a++) {
        float v = get_joystick_axis(1, a + 1);
        axis_once_values[a] = 0;
        int value = 0;
        // The stored direction tells a new press from a held one. With a dead zone of 0.4,
        // readings of 0.5, 0.6 and 0.1 on axis 0 give a press of id 128, nothing, then a release
        // of 128.
        if (v > deadzone) {
            value = 1;
            if (axis_values[a] != 1) {
                axis_once_values[a] = 1;
                last_input_press = 128 + 2 * a;
                press_key(axis_pos_mappings[a]);
            }
        } else if (axis_values[a] == 1) {
            last_input_release = 128 + 2 * a;
            release_key(axis_pos_mappings[a]);
        }
        // A stick thrown from positive to negative between two ticks has released its positive key
        // above before the negative key is pressed here, and both edges are recorded.
        if (v < -deadzone) {
            value = -1;
            if (axis_values[a] != -1) {
                axis_once_values[a] = -1;
                last_input_press = 129 + 2 * a;
                press_key(axis_neg_mappings[a]);
            }
        } else if (axis_values[a] == -1) {
            last_input_release = 129 + 2 * a;
            release_key(axis_neg_mappings[a]);
        }
        // Stored last, because the tests for both halves need the previous tick's direction.
        axis_values[a] = value;
    }
}

// Input id -> gamepad button in the 1-based numbering, 0 none.
static int id_to_gamepad_button(int id)
{
    if (id >= 0 && id <= 9) {
        // Each number is the id's index in button_ids plus one: id 4 sits at index 7, so it is
        // button 8. The tables must change together.
        static const int buttons[10] = {1, 2, 3, 4, 8, 9, 10, 11, 7, 5};
        return buttons[id];
    }
    if (id >= 144 && id <= 147) {
        static const int dpad[4] = {12, 15, 13, 14};
        return dpad[id - 144];
    }
    return 0;
}

static bool axis_half(const int *values, int id)
{
    // Id 131 gives axis 1 and, being odd, tests for -1. Callers check the range 128 to 139 first,
    // which keeps the index within 0 to 5.
    int a = (id - 128) / 2;
    return values[a] == ((id % 2) == 0 ? 1 : -1);
}

bool JoyToKey::is_joystick_pressed(int id)
{
    // An axis half answers from the last update(), dead zone applied; a button is asked of the
    // platform at the time of the call.
    if (id >= 128 && id <= 139)
        return axis_half(axis_values, id);
    int b = id_to_gamepad_button(id);
    return b != 0 && ::is_joystick_pressed(1, b);
}

bool JoyToKey::is_joystick_pressed_once(int id)
{
    if (id >= 128 && id <= 139)
        return axis_half(axis_once_values, id);
    int b = id_to_gamepad_button(id);
    return b != 0 && RunState::is_joystick_pressed_once(1, b);
}

bool JoyToKey::any_joystick_pressed_once()
{
    return last_input_press != -1;
}

bool JoyToKey::any_joystick_released_once()
{
    return last_input_release != -1;
}

int JoyToKey::get_last_input()
{
    return last_input_press;
}

int JoyToKey::get_last_button()
{
    return last_button_press;
}

std::string JoyToKey::get_name(int id)
{
    if (id >= 144) {
        // 144 is a multiple of 4, so id % 4 picks the direction bit: 146 gives "h0.4".
        static const char *bits[4] = {"1", "2", "4", "8"};
        return "h" + std::to_string((id - 144) / 4) + "." + bits[id % 4];
    }
    if (id >= 128)
        return "a" + std::to_string((id - 128) / 2) + ((id % 2) == 0 ? "+" : "-");
    return "b" + std::to_string(id);
}

int JoyToKey::name_to_id(const std::string &name)
{
    bool unknown = false;
    const int id = find_id(name, unknown);
    if (unknown)
        quillog_repeat("JoyToKey: name not found", "JoyToKey::name_to_id not found: ", name);
    return id;
}

// Read in place, without building the names to compare: the bindings
// look names up on every tick.
int JoyToKey::find_id(const std::string &name, bool &unknown)
{
    unknown = false;
    const size_t n = name.size();
    if (n == 0)
        return -1;
    const char c = name[0];
    const bool digit1 = n >= 2 && name[1] >= '0' && name[1] <= '9';
    if (c == 'b' && n == 2 && digit1)
        return name[1] - '0';
    if (c == 'a' && digit1 && name[1] <= '5') {
        const int a = name[1] - '0';
        // The plus sign may be left out: "a1" and "a1+" both give 130, and "a1-" gives 131.
        if (n == 2 || (n == 3 && name[2] == '+'))
            return 128 + 2 * a;
        if (n == 3 && name[2] == '-')
            return 129 + 2 * a;
    }
    if (c == 'h' && n == 4 && name[1] == '0' && name[2] == '.') {
        switch (name[3]) {
        case '1': return 144;
        case '2': return 145;
        case '4': return 146;
        case '8': return 147;
        default: break;
        }
    }
    // Keyboard-style axis names ("1+", "-1-") are not ours; no complaint.
    size_t p = c == '-' ? 1 : 0;
    if (n == p + 2 && name[p] >= '0' && name[p] <= '9' &&
        (name[p + 1] == '+' || name[p + 1] == '-'))
        return -1;
    unknown = true;
    return -1;
}

int JoyToKey::name2_to_id(const std::string &name)
{
    static const struct {
        const char *name;
        int id;
    } names[] = {{"a", 0},
                 {"b", 1},
                 {"x", 2},
                 {"y", 3},
                 {"leftstick", 4},
                 {"rightstick", 5},
                 {"leftshoulder", 6},
                 {"rightshoulder", 7},
                 {"start", 8},
                 {"back", 9},
                 {"leftx", 128},
                 {"leftx+", 128},
                 {"leftx-", 129},
                 {"lefty+", 130},
                 {"lefty-", 131},
                 {"rightx", 132},
                 {"lefttrigger", 136},
                 {"righttrigger", 138},
                 {"dpup", 144},
                 {"dpright", 145},
                 {"dpdown", 146},
                 {"dpleft", 147}};
    if (name.empty())
        return -1;
    // Names are compared exactly, case included.
    for (const auto &n : names)
        if (name == n.name)
            return n.id;
    quillog_repeat("JoyToKey: name not found", "JoyToKey::name2_to_id not found: ", name);
    return -1;
}

const std::string &JoyToKey::get_mapping(int id)
{
    static const std::string buttons[11] = {"a",
                                            "b",
                                            "x",
                                            "y",
                                            "leftstick",
                                            "rightstick",
                                            "leftshoulder",
                                            "rightshoulder",
                                            "start",
                                            "back",
                                            "guide"};
    static const std::string axes[6] = {"leftx",  "lefty",       "rightx",
                                        "righty", "lefttrigger", "righttrigger"};
    static const std::string dpad[4] = {"dpup", "dpright", "dpdown", "dpleft"};
    static const std::string none;
    // The strings are static, so the returned reference stays valid. Negative axis halves have no
    // entry: 128 gives "leftx", but 129 ends at the log line.
    if (id >= 0 && id <= 10)
        return buttons[id];
    if (id >= 128 && id <= 138 && (id % 2) == 0)
        return axes[(id - 128) / 2];
    if (id >= 144 && id <= 147)
        return dpad[id - 144];
    quillog_repeat("JoyToKey: mapping not found", "JoyToKey::get_mapping not found: ", id);
    return none;
}

static void bind(int &slot, int key)
{
    // Binding the same key again leaves it held. Otherwise the old key is released now, because
    // the input's later release would look up the new code and leave the old key down.
    if (slot != key)
        release_key(slot);
    slot = key;
}

void JoyToKey::map_button(int id, const std::string &key)
{
    // A negative code is stored like any other and so unbinds the input.
    int code = translate_string_to_key(key);
    if (id >= 128 && id <= 139) {
        int a = (id - 128) / 2;
        bind((id % 2) == 0 ? axis_pos_mappings[a] : axis_neg_mappings[a], code);
        return;
    }
    int b = id_to_button(id);
    if (b >= 0)
        bind(key_mappings[b], code);
}

void JoyToKey::map_axis(int axis, const std::string &negative_key,
                        const std::string &positive_key)
{
    if (axis < 0 || axis >= 6)
        return;
    bind(axis_neg_mappings[axis], translate_string_to_key(negative_key));
    bind(axis_pos_mappings[axis], translate_string_to_key(positive_key));
}

int JoyToKey::get_input_key(const std::string &key)
{
    int code = translate_string_to_key(key);
    // Without this test, -1 would match the first unbound slot.
    if (code < 0)
        return -1;
    // Buttons are searched before axes, and in SDL order, so a key bound to several inputs reports
    // the first match.
    for (int b = 0; b < 15; b++)
        if (key_mappings[b] == code)
            return button_ids[b];
    for (int a = 0; a < 6; a++) {
        if (axis_pos_mappings[a] == code)
            return 128 + 2 * a;
        if (axis_neg_mappings[a] == code)
            return 129 + 2 * a;
    }
    return -1;
}

int JoyToKey::get_input_key_for_display(const std::string &key)
{
    return get_input_key(key);
}

void JoyToKey::simulate_key(const std::string &key)
{
    simulate_key(translate_string_to_key(key));
}

void JoyToKey::simulate_key(int key)
{
    if (key < 0)
        return;
    for (int i = 0; i < simulate_count; i++) {
        if (simulate_keys[i].key == key) {
            // Asking again restarts the hold instead of using a second slot.
            simulate_keys[i].age = 0;
            return;
        }
    }
    // With all slots in use the request is dropped; update() frees slots as keys expire.
    if (simulate_count >= 16)
        return;
    simulate_keys[simulate_count++] = {key, 0};
}

void JoyToKey::set_deadzone(float value)
{
    deadzone = value;
}
