#include "luaext.h"

void LuaObject::stop_gc() {}
void LuaObject::start_gc() {}
