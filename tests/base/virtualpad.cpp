/*
 * Drives SDL virtual joysticks for tests. The factories fill in a description and attach it,
 * open() takes a handle that the input setters need, and detach() removes the device again.
 */
#include "virtualpad.h"

#include <deque>

// SDL passes back the userdata given at attach time, here the pad's record, and 0 reports success.
static int on_rumble(void *userdata, Uint16 low, Uint16 high)
{
    static_cast<std::vector<RumbleCall> *>(userdata)->push_back({low, high});
    return 0;
}

// The rumble records outlive the pads that point at them.
static std::deque<std::vector<RumbleCall>> rumble_records;

static VirtualPad attach(const char *name, int type, int axes, int buttons, int hats)
{
    VirtualPad pad;
    rumble_records.emplace_back();
    // A deque does not move its elements when it grows at the end, so this pointer stays valid as
    // more pads are attached.
    pad.rumble = &rumble_records.back();
    SDL_VirtualJoystickDesc desc;
    // Clears the callbacks and fields not set below.
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = Uint16(type);
    desc.naxes = Uint16(axes);
    desc.nbuttons = Uint16(buttons);
    desc.nhats = Uint16(hats);
    desc.name = name;
    desc.userdata = pad.rumble;
    desc.Rumble = on_rumble;
    pad.device_index = SDL_JoystickAttachVirtualEx(&desc);
    pad.is_controller = type == SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    return pad;
}

VirtualPad VirtualPad::controller(const char *name)
{
    return attach(name, SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 21, 0);
}

VirtualPad VirtualPad::plain(const char *name, int buttons, int hats)
{
    return attach(name, SDL_JOYSTICK_TYPE_UNKNOWN, 4, buttons, hats);
}

void VirtualPad::open()
{
    handle = SDL_JoystickOpen(device_index);
    // Triggers rest at the low end of the joystick range.
    if (handle && is_controller) {
        axis(4, -32768);
        axis(5, -32768);
    }
}

void VirtualPad::close()
{
    if (handle)
        SDL_JoystickClose(handle);
    // A null handle makes instance_id() fall back to the device index.
    handle = nullptr;
}

void VirtualPad::detach()
{
    // Device indexes shift as devices go; find this one by its id.
    int id = instance_id();
    // The id is read before this, while the handle can still supply it.
    close();
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            SDL_JoystickDetachVirtual(i);
}

void VirtualPad::button(int i, bool down)
{
    SDL_JoystickSetVirtualButton(handle, i, down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualPad::axis(int i, int value)
{
    SDL_JoystickSetVirtualAxis(handle, i, Sint16(value));
}

void VirtualPad::hat(int i, Uint8 value)
{
    SDL_JoystickSetVirtualHat(handle, i, value);
}

int VirtualPad::instance_id() const
{
    // The handle is preferred because its id stays right when device indexes shift.
    return handle ? SDL_JoystickInstanceID(handle)
                  : SDL_JoystickGetDeviceInstanceID(device_index);
}
