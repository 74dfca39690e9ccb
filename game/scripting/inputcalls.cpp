// Written by hand: the script-callable functions that read the keyboard,
// the mouse and the names of gamepad inputs. The platform's key and
// gamepad tables answer every name and number; an unknown one is their
// "none" (-1 or the empty text), which is passed on unchanged.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "keyconv.h"
#include "objects/joytokey.h"
#include "objects/luaext.h"
#include "run.h"

#include <string>

using namespace sheet;

namespace
{

int int_argument(int i)
{
    return to_int(LuaObject::get_int(i));
}

// The platform numbers the middle button 2 and the right one 3; the scripts
// the other way round.
const struct {
    double script;
    int platform;
} mouse_buttons[] = {{1.0, 1}, {2.0, 3}, {3.0, 2}};

} // namespace

void Frames::KS_keydown_groups()
{
    if (is_key_pressed(translate_string_to_key(LuaObject::get_str(1))))
        LuaObject::push_bool_return(1);
    LuaObject::push_bool_return(0);
}

void Frames::KS_keyid_groups()
{
    LuaObject::push_str_return(translate_key_to_string(int_argument(1)));
}

void Frames::KS_mouse_groups()
{
    LuaObject::push_int_return(get_mouse_x());
    LuaObject::push_int_return(get_mouse_y());
}

void Frames::KS_mousedown_groups()
{
    for (const auto &button : mouse_buttons)
        if (LuaObject::get_int(1) == button.script && is_mouse_pressed(button.platform))
            LuaObject::push_bool_return(1);
    LuaObject::push_bool_return(0);
}

void Frames::KS_gamepadbuttonid_groups()
{
    LuaObject::push_int_return(JoyToKey::name_to_id(LuaObject::get_str(1)));
}

void Frames::KS_gamepadprofilename_string_groups()
{
    LuaObject::push_str_return(JoyToKey::get_mapping(JoyToKey::name_to_id(LuaObject::get_str(1))));
}

void Frames::KS_gpad_profile_raw_to_string_groups()
{
    LuaObject::push_str_return(JoyToKey::get_mapping(int_argument(1)));
}

void Frames::KS_gpad_profile_string_to_raw_groups()
{
    LuaObject::push_int_return(JoyToKey::name2_to_id(LuaObject::get_str(1)));
}

void Frames::KS_gpad_raw_to_string_groups()
{
    LuaObject::push_str_return(JoyToKey::get_name(int_argument(1)));
}
