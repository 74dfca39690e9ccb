#include "luaext.h"

#include "frameobject.h"

void LuaObject::stop_gc() {}
void LuaObject::start_gc() {}

void lua_init_obj(FrameObject *obj)
{
    obj->lua_ref_obj = obj->lua_ref_values = obj->lua_ref_strings = obj->lua_ref_flags =
        -2;
}

void lua_deinit_obj(FrameObject *obj)
{
    obj->lua_ref_obj = obj->lua_ref_values = obj->lua_ref_strings = obj->lua_ref_flags =
        -2;
}
