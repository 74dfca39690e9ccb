// Written by hand: script-callable queries that read or draw a value and
// change nothing in the frame: the version text and random integers.
#include "generated/frame1_1.h"

#include "objects/luaext.h"
#include "objects/mtrandom.h"
#include "objects/text.h"
#include "saturate.h"

void Frames::KS_getversion_groups()
{
    FrameObject *version = instances[TYPE_VERSIONSTRING_129].back;
    LuaObject::push_str_return(version != nullptr ? static_cast<Text *>(version)->text
                                                  : std::string());
}

void Frames::KS_random_groups()
{
    int a = saturate_cast<int>(LuaObject::get_int(1));
    int b = saturate_cast<int>(LuaObject::get_int(2));
    LuaObject::push_int_return(MTRandom::get_int(a, b));
}
