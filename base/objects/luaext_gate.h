// The Lua bridge's way to its one gateway into the scripts (luaext.cpp):
// the bridge's other modules run no Lua code of their own. A table read or
// write that no metamethod may reach is made raw with the helpers here; what
// may run a script (a call, a metamethod, a compile) goes through the
// lua_gate functions, which are only reached from a native function the
// scripts called, so inside the gateway's protected call and its bounds.
// tools/check-lua-gateway.sh keeps the rest of the tree to that.
#ifndef QUILLRUN_LUAEXT_GATE_H
#define QUILLRUN_LUAEXT_GATE_H

#include <cstddef>
#include <cstdint>
#include <lua.h>

// t[k] with no metamethod; pushes the value and returns its type.
inline int lua_raw_getfield(lua_State *L, int idx, const char *k)
{
    idx = lua_absindex(L, idx);
    lua_pushstring(L, k);
    return lua_rawget(L, idx);
}

// t[k] = the value on top, popped, with no metamethod.
inline void lua_raw_setfield(lua_State *L, int idx, const char *k)
{
    idx = lua_absindex(L, idx);
    lua_pushstring(L, k);
    lua_insert(L, -2);
    lua_rawset(L, idx);
}

inline int lua_raw_getglobal(lua_State *L, const char *k)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    const int type = lua_raw_getfield(L, -1, k);
    lua_remove(L, -2);
    return type;
}

inline void lua_raw_setglobal(lua_State *L, const char *k)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_insert(L, -2);
    lua_raw_setfield(L, -2, k);
    lua_pop(L, 1);
}

inline void lua_raw_register(lua_State *L, const char *k, lua_CFunction f)
{
    lua_pushcfunction(L, f);
    lua_raw_setglobal(L, k);
}

// The metamethod-reaching operations, for native functions the scripts
// call: each runs under the budget of the call into the scripts in
// progress (and, should a chunk run on its own reach one, under a budget of
// its own).
void lua_gate_call(lua_State *L, int nargs, int nresults);
int lua_gate_gettable(lua_State *L, int idx);
int lua_gate_getfield(lua_State *L, int idx, const char *k);
const char *lua_gate_tolstring(lua_State *L, int idx, size_t *len);
lua_Integer lua_gate_len(lua_State *L, int idx);
// Compiles a text chunk as lua_load does, its bytes charged to the budget
// before they are compiled (see the reader's charge).
int lua_gate_load(lua_State *L, lua_Reader reader, void *data, const char *chunkname,
                  const char *mode);
int lua_gate_loadbuffer(lua_State *L, const char *text, size_t length, const char *chunkname,
                        const char *mode);
// What compiling the bytes costs of the budget, charged before a piece of a
// chunk is compiled.
void lua_gate_charge_compile(size_t bytes);

#endif
