// Bounded library functions for the scripts' state. The count hook fires
// only between VM instructions, so the time a script spends inside one C
// function is invisible to it: the string library's pattern matcher
// backtracks without end on a pattern such as ("a*"):rep(40) .. "b", and a
// plain find, rep or concat works through as many bytes as the heap holds.
// Here that work is charged to the running call's instruction budget as it
// is done, so the budget, the clock and a quit stop it as they stop a
// script's own loop.
#ifndef QUILLRUN_LUAEXT_PATTERN_H
#define QUILLRUN_LUAEXT_PATTERN_H

#include <cstdint>

struct lua_State;

// Replaces string.find, string.match, string.gmatch and string.gsub with a
// matcher of Lua 5.3's patterns (the same results and errors) that charges
// its steps, and puts a charge for the bytes or elements each call will
// touch in front of the library functions whose cost grows with their
// input (string.rep, sub, upper, format, table.concat, sort, unpack, ...),
// which stay Lua's own. charge counts cost instructions of work against the
// running call's budget and may raise an error in the script (the bridge
// passes LuaObject::charge); it serves every state installed so. Run once,
// on the state's set-up.
void lua_install_bounded_library(lua_State *L, void (*charge)(uint64_t cost));

#endif
