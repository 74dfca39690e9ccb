/*
 * Tracks opened gamepads and answers input queries for one of them. Events and newly opened
 * devices move the selected_joy pointer; queries reach it through get_joy, which resolves number 1
 * and nothing else. Button queries translate plain joysticks into the controller layout, and stick
 * queries build on get_joystick_axis, which builds on the raw axis. Call init_joystick before the
 * queries and release_joysticks at the end. Named rumble effects wait in a single slot until
 * update_joystick_rumble, called repeatedly, finds their delay has passed.
 */
#include "platform_joystick.h"

#include "platform.h"
#include "quillog.h"
#include "platform_testpad.h"

#include <SDL.h>

#include <map>
#include <vector>

// One opened device. When controller is set, joystick is the handle borrowed from it, so
// close_device must close just one of the two.
struct JoystickData {
    SDL_Joystick *joystick;
    SDL_GameController *controller;
    // SDL's id for this connection, which events carry; device_index can shift as devices come and
    // go, so lookups use this one.
    int instance_id;
    // Zero-based, already in controller layout; get_joystick_last_press adds 1.
    int last_press = 0;
    // Both counts are filled in for plain joysticks and stay 0 for controllers, whose queries
    // don't use them.
    int button_count = 0;
    int hat_count = 0;
    int device_index;
    std::string name;
    std::string controller_name;
};

static std::vector<JoystickData *> joysticks;
// Borrowed from joysticks, which owns the objects; it must be cleared before its target is
// deleted.
static JoystickData *selected_joy = nullptr;
static const std::string empty_string;

static void add_mappings(const char *path)
{
    // A file that can't be opened is skipped silently, so both mapping files are optional. The 1
    // below makes SDL close the stream.
    SDL_RWops *rw = SDL_RWFromFile(path, "rb");
    if (rw != nullptr)
        SDL_GameControllerAddMappingsFromRW(rw, 1);
}

void init_joystick()
{
    add_mappings("gamecontrollerdb.txt");
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Loaded second so that its entries replace those of the first file for the same device GUID.
    add_mappings("gamecontrollerdb-override.txt");
    // Must come before the loop, so that SDL_NumJoysticks already counts the virtual pad.
    testpad_start();
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        add_joystick(i);
}

static void close_device(JoystickData *joy)
{
    // Closing a controller also releases the joystick SDL opened beneath it; closing both would
    // drop one reference too many.
    if (joy->controller != nullptr)
        SDL_GameControllerClose(joy->controller);
    else
        SDL_JoystickClose(joy->joystick);
}

void release_joysticks()
{
    for (JoystickData *joy : joysticks) {
        close_device(joy);
        delete joy;
    }
    joysticks.clear();
    selected_joy = nullptr;
    testpad_stop();
}

// Opens the device as a controller if possible, falling back to a plain joystick when there is no
// mapping or the open fails. A new device becomes the selected one at once, so after
// init_joystick's loop the last device added is gamepad 1.
void add_joystick(int device_index)
{
    SDL_GameController *controller = nullptr;
    SDL_Joystick *joystick = nullptr;
    if (SDL_IsGameController(device_index)) {
        controller = SDL_GameControllerOpen(device_index);
        if (controller != nullptr)
            joystick = SDL_GameControllerGetJoystick(controller);
    }
    if (controller == nullptr)
        joystick = SDL_JoystickOpen(device_index);
    if (joystick == nullptr) {
        quillog_line("Could not open joystick: ", device_index);
        if (controller != nullptr)
            SDL_GameControllerClose(controller);
        return;
    }
    // SDL hands out the same handle for a device opened twice; drop the
    // extra reference.
    for (JoystickData *joy : joysticks) {
        if (joy->joystick != joystick)
            continue;
        if (controller != nullptr)
            SDL_GameControllerClose(controller);
        else
            SDL_JoystickClose(joystick);
        return;
    }
    JoystickData *joy = new JoystickData();
    joy->joystick = joystick;
    joy->controller = controller;
    joy->instance_id = SDL_JoystickInstanceID(joystick);
    joy->device_index = device_index;
    const char *name = SDL_JoystickName(joystick);
    // SDL may return a null name, which std::string can't be built from.
    joy->name = name ? name : "";
    if (controller != nullptr) {
        const char *cname = SDL_GameControllerName(controller);
        joy->controller_name = cname ? cname : "";
    } else {
        joy->button_count = SDL_JoystickNumButtons(joystick);
        joy->hat_count = SDL_JoystickNumHats(joystick);
    }
    joysticks.push_back(joy);
    selected_joy = joy;
}

void remove_joystick(int instance_id)
{
    quillog_line("Device removed: ", instance_id);
    // Clears the selection before the object is deleted below. No other device takes its place
    // here; gamepad 1 stays absent until another device is used or added.
    if (selected_joy != nullptr && selected_joy->instance_id == instance_id)
        selected_joy = nullptr;
    for (size_t i = 0; i < joysticks.size(); i++) {
        JoystickData *joy = joysticks[i];
        if (joy->instance_id != instance_id)
            continue;
        quillog_line("Removing joystick (device index): ", joy->device_index);
        close_device(joy);
        joysticks.erase(joysticks.begin() + i);
        delete joy;
        // The erase has shifted the later entries, and an instance id occurs once, so the search
        // ends here.
        return;
    }
}

static JoystickData *find_joystick(int instance_id)
{
    for (JoystickData *joy : joysticks)
        if (joy->instance_id == instance_id)
            return joy;
    return nullptr;
}

void on_joystick_button(int instance_id, int button, bool down)
{
    JoystickData *joy = find_joystick(instance_id);
    // SDL also sends raw joystick events for devices opened as controllers; their raw numbering
    // would overwrite the number stored by on_controller_button.
    if (joy == nullptr || joy->controller != nullptr)
        return;
    selected_joy = joy;
    // A release selects the device too, but only a press is recorded. Slots 11 to 14 belong to the
    // d-pad, so raw button 12 is stored as 16 and reported as 17, the number is_joystick_pressed
    // maps back to raw 12.
    if (down)
        joy->last_press = button >= 11 ? button + 4 : button;
}

void on_controller_button(int instance_id, int button)
{
    JoystickData *joy = find_joystick(instance_id);
    if (joy == nullptr)
        return;
    joy->last_press = button;
    selected_joy = joy;
}

void on_controller_axis(int instance_id, int axis, int value)
{
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY)
        return;
    JoystickData *joy = find_joystick(instance_id);
    if (joy == nullptr)
        return;
    float v = float(value) / 32767.0f;
    // Only a firm push of the left stick selects a device, so slight drift can't take over gamepad
    // 1. The limit lies at about 22937 of 32767.
    if (v <= -0.7f || v >= 0.7f)
        selected_joy = joy;
}

static JoystickData *get_joy(int n)
{
    return n == 1 ? selected_joy : nullptr;
}

bool is_joystick_attached(int n)
{
    return get_joy(n) != nullptr;
}

// The reference points into the device's record and dies with it, so copy the name if it must
// outlive a removal. Without a gamepad it refers to the static empty_string.
const std::string &get_joystick_name(int n)
{
    JoystickData *joy = get_joy(n);
    if (joy == nullptr)
        return empty_string;
    return joy->controller != nullptr ? joy->controller_name : joy->name;
}

std::string get_joystick_guid(int n)
{
    JoystickData *joy = get_joy(n);
    if (joy == nullptr)
        return std::string();
    char buf[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joy->joystick), buf, sizeof(buf));
    return buf;
}

// In d-pad order, so that button index minus 11 picks the matching bit.
static const Uint8 hat_bits[4] = {SDL_HAT_UP, SDL_HAT_DOWN, SDL_HAT_LEFT, SDL_HAT_RIGHT};

static bool read_hat(JoystickData *joy, int hat, int dir)
{
    if (hat >= joy->hat_count)
        return false;
    // A hat reports diagonals as two bits together, so up-left counts as both up and left pressed.
    return (SDL_JoystickGetHat(joy->joystick, hat) & hat_bits[dir]) != 0;
}

// Takes a 1-based button. Controllers are asked directly; for plain joysticks, indices 11 to 14
// read hat 0, the rest skip that gap, and numbers past the last real button continue onto the
// hats.
bool is_joystick_pressed(int n, int button)
{
    JoystickData *joy = get_joy(n);
    int i = button - 1;
    if (joy == nullptr || i < 0)
        return false;
    if (joy->controller != nullptr) {
        // Keeps the cast below within SDL's enum.
        if (i >= SDL_CONTROLLER_BUTTON_MAX)
            return false;
        return SDL_GameControllerGetButton(joy->controller,
                                           SDL_GameControllerButton(i)) != 0;
    }
    if (i >= 11 && i <= 14)
        return read_hat(joy, 0, i - 11);
    // Closes the gap of four d-pad slots: button 17 has index 16 and reads raw button 12.
    int r = i < 11 ? i : i - 4;
    if (r < joy->button_count)
        return SDL_JoystickGetButton(joy->joystick, r) != 0;
    // Four directions per hat. With 12 raw buttons, button 17 gives k = 0, hat 0 up, and button 21
    // gives k = 4, hat 1 up. Hats the device lacks read as not pressed.
    int k = r - joy->button_count;
    return read_hat(joy, k / 4, k % 4);
}

bool is_joystick_released(int n, int button)
{
    // A plain negation, so it is also true for an absent gamepad or an unknown button number.
    return !is_joystick_pressed(n, button);
}

bool any_joystick_pressed(int n)
{
    JoystickData *joy = get_joy(n);
    if (joy == nullptr)
        return false;
    if (joy->controller != nullptr) {
        // Stops at the right shoulder, index 10, so the d-pad doesn't count; the plain branch
        // likewise ignores hats.
        for (int i = 0; i <= 10; i++)
            if (SDL_GameControllerGetButton(joy->controller, SDL_GameControllerButton(i)))
                return true;
        return false;
    }
    for (int i = 0; i < joy->button_count; i++)
        if (SDL_JoystickGetButton(joy->joystick, i))
            return true;
    return false;
}

int get_joystick_last_press(int n)
{
    JoystickData *joy = get_joy(n);
    // 0 is left to mean that there is no gamepad.
    return joy == nullptr ? 0 : joy->last_press + 1;
}

float get_joystick_axis_raw(int n, int axis)
{
    JoystickData *joy = get_joy(n);
    if (joy == nullptr)
        return 0.0f;
    Sint16 value;
    if (joy->controller != nullptr) {
        if (axis < 1 || axis > 6)
            return 0.0f;
        value =
            SDL_GameControllerGetAxis(joy->controller, SDL_GameControllerAxis(axis - 1));
    } else {
        if (axis < 1)
            return 0.0f;
        value = SDL_JoystickGetAxis(joy->joystick, axis - 1);
    }
    // Not clamped: -32768 comes out slightly below -1, which get_joystick_axis corrects.
    return float(value) / 32767.0f;
}

float get_joystick_axis(int n, int axis)
{
    float v = get_joystick_axis_raw(n, axis);
    if (v > 0.15f)
        v = (v - 0.15f) * 1.1764705f + 0.01f;
    else if (v < -0.15f)
        v = (v + 0.15f) * 1.1764705f - 0.01f;
    else
        v = 0.0f;
    if (v > 1.0f)
        v = 1.0f;
    else if (v < -1.0f)
        v = -1.0f;
    return v;
}

static int stick_direction(float x, float y)
{
    if (x < 0.4f && x > -0.4f && y < 0.4f && y > -0.4f)
        return 8;
    if (x > 0.4f)
        return y < -0.4f ? 1 : (y > 0.4f ? 7 : 0);
    if (x < -0.4f)
        return y < -0.4f ? 3 : (y > 0.4f ? 5 : 4);
    return y < -0.4f ? 2 : 6;
}

int get_joystick_direction(int n)
{
    if (get_joy(n) == nullptr)
        return 8;
    return stick_direction(get_joystick_axis(n, 1), get_joystick_axis(n, 2));
}

int get_joystick_right_direction(int n)
{
    if (get_joy(n) == nullptr)
        return 8;
    return stick_direction(get_joystick_axis(n, 3), get_joystick_axis(n, 4));
}

// Indexed by direction code: 1, up-right, gives 9, which is up 1 plus right 8, and centre gives 0.
static const int direction_flags[9] = {8, 9, 1, 5, 4, 6, 2, 10, 0};

int get_joystick_direction_flags(int n)
{
    return direction_flags[get_joystick_direction(n)];
}

bool test_joystick_direction_flags(int n, int mask)
{
    // Every bit of the mask must be set: up-right passes for 1, 8 and 9, but not for 5.
    return (get_joystick_direction_flags(n) & mask) == mask;
}

int get_joystick_dpad(int n)
{
    // Opposite directions held together cancel out. Up with left gives dx -1 and dy -1, so
    // codes[0][0], which is 3.
    int dx = int(is_joystick_pressed(n, 15)) - int(is_joystick_pressed(n, 14));
    int dy = int(is_joystick_pressed(n, 13)) - int(is_joystick_pressed(n, 12));
    // Indexed by dy + 1, dx + 1; y grows downwards.
    static const int codes[3][3] = {{3, 2, 1}, {4, 8, 0}, {5, 6, 7}};
    return codes[dy + 1][dx + 1];
}

int get_joystick_dpad_degrees(int n)
{
    int dir = get_joystick_dpad(n);
    // Centre has no angle and gives -1; up-left, code 3, gives 135.
    return dir == 8 ? -1 : dir * 45;
}

int get_joystick_degrees(int n)
{
    int dir = get_joystick_direction(n);
    return dir == 8 ? -1 : dir * 45;
}

int get_joystick_x(int n)
{
    // The cast truncates towards zero: a raw 0.5 scales to about 0.4218 and gives 421.
    return int(get_joystick_axis(n, 1) * 1000.0f);
}

int get_joystick_y(int n)
{
    return int(get_joystick_axis(n, 2) * 1000.0f);
}

int get_joystick_rx(int n)
{
    return int(get_joystick_axis(n, 3) * 1000.0f);
}

int get_joystick_ry(int n)
{
    return int(get_joystick_axis(n, 4) * 1000.0f);
}

int get_joystick_lt(int n)
{
    return int(get_joystick_axis(n, 5) * 100.0f);
}

int get_joystick_rt(int n)
{
    return int(get_joystick_axis(n, 6) * 100.0f);
}

int get_joystick_z(int n)
{
    return int(get_joystick_axis(n, 6) * -1000.0f);
}

int remap_button(int button)
{
    return button;
}

int unremap_button(int button)
{
    return button;
}

static Uint16 rumble_strength(int percent)
{
    float v = float(percent) / 100.0f;
    // Clamped before the conversion, because a float outside the range of Uint16 has no defined
    // result. 50 percent gives 32767.
    if (v < 0.0f)
        v = 0.0f;
    else if (v > 1.0f)
        v = 1.0f;
    return Uint16(v * 65535.0f);
}

void joystick_vibrate(int n, int low, int high, int duration_ms)
{
    // SDL takes a duration of 0 as "no end": such a rumble would never stop.
    if (duration_ms <= 0)
        return;
    JoystickData *joy = get_joy(n);
    if (joy == nullptr)
        return;
    Uint16 lo = rumble_strength(low), hi = rumble_strength(high);
    Uint32 ms = Uint32(duration_ms);
    if (joy->controller != nullptr)
        SDL_GameControllerRumble(joy->controller, lo, hi, ms);
    else
        SDL_JoystickRumble(joy->joystick, lo, hi, ms);
}

// ---- timed rumble effects ------------------------------------------------------

struct RumbleEffect {
    int delay, duration, low, high;
};

static std::map<std::string, RumbleEffect> rumble_effects;
// One slot for all effects: starting another one replaces an effect still waiting for its delay.
static bool rumble_pending = false;
static RumbleEffect rumble_current;
static int rumble_joystick = 0;
static double rumble_start = 0.0;

void create_joystick_rumble(int n, int delay, int duration, int low, int high,
                            const std::string &name)
{
    // Reusing a name overwrites the earlier effect.
    rumble_effects[name] = {delay, duration, low, high};
}

void start_joystick_rumble(int n, const std::string &name)
{
    auto it = rumble_effects.find(name);
    if (it == rumble_effects.end())
        return;
    // A copy, so redefining the name during the delay doesn't change the rumble already under way.
    rumble_current = it->second;
    rumble_joystick = n;
    rumble_start = platform_get_time();
    rumble_pending = true;
}

void update_joystick_rumble()
{
    if (!rumble_pending)
        return;
    // The clock is scaled by 1000 to compare with the delay in milliseconds. With a delay of 0 the
    // effect fires on the next update.
    if ((platform_get_time() - rumble_start) * 1000.0 < rumble_current.delay)
        return;
    // Cleared first so that the effect fires once. The gamepad number is resolved only now, so the
    // rumble goes to the device selected at this moment, not at the start.
    rumble_pending = false;
    joystick_vibrate(rumble_joystick, rumble_current.low, rumble_current.high,
                     rumble_current.duration);
}
