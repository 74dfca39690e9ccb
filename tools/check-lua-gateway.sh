#!/usr/bin/env bash
# The game runs Lua code only through its gateway (base/objects/luaext.cpp):
# a protected call under the scripts' budget, clocks and quit backstop.
# Fails when a Lua C API call that can run Lua code (one that may reach a
# metamethod, call a function or compile a chunk) is made anywhere else in
# base/, game/ or generated/. The bridge's other modules read and write raw
# and reach the rest through the lua_gate functions of luaext_gate.h.
set -uo pipefail
cd "$(dirname "$0")/.."

gateway='^base/objects/luaext\.cpp:'
runs_lua='(lua_(getglobal|setglobal|getfield|setfield|gettable|settable|geti|seti|compare|concat|len|arith|call|callk|pcall|pcallk|load|dump|resume|register)|luaL_(tolstring|len|callmeta|dostring|dofile|loadstring|loadfile|loadfilex|loadbuffer|loadbufferx|setfuncs|getsubtable|requiref|openlibs))[[:space:]]*\('
found=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.inc' \
            "(^|[^A-Za-z0-9_])$runs_lua" base game generated 2>/dev/null |
        grep -vE "$gateway" |
        awk -v pat="(^|[^A-Za-z0-9_])$runs_lua" '{
            code = $0
            sub(/^[^:]*:[0-9]+:/, "", code)
            sub(/\/\/.*/, "", code)
            if (code ~ pat)
                print
        }')
if [ -n "$found" ]; then
    echo "check-lua-gateway: Lua calls that can run Lua code outside the gateway"
    echo "(base/objects/luaext.cpp); read or write raw, or use luaext_gate.h:"
    echo "$found"
    exit 1
fi
exit 0
