// SDL virtual gamepads for the gamepad tests: attach, set buttons, axes and
// hats, detach, and record what rumble the device was asked for.
#ifndef WUVOLO_VIRTUALPAD_H
#define WUVOLO_VIRTUALPAD_H

#include <SDL.h>

#include <string>
#include <vector>

struct RumbleCall {
    Uint16 low, high;
};

class VirtualPad
{
public:
    // A game controller with SDL's 21 buttons and 6 axes, or a plain
    // joystick with the given buttons and hats and 4 axes.
    static VirtualPad controller(const char *name);
    static VirtualPad plain(const char *name, int buttons, int hats);

    // Opens the test's own handle; call after the game has seen the device.
    void open();
    void close();
    void detach();
    void button(int i, bool down);
    void axis(int i, int value);
    void hat(int i, Uint8 value);
    int instance_id() const;

    int device_index = -1;
    SDL_Joystick *handle = nullptr;
    bool is_controller = false;
    std::vector<RumbleCall> *rumble = nullptr;
};

#endif
