// Stand-in game scripts for the sheet's calls into them: a scratch data
// folder with one Lua script that defines every global the sheet calls,
// records each call with its arguments and returns what a test set for it.
// Dialogs go to a log instead of the screen.
#ifndef WUVOLO_SCRIPTFIXTURE_H
#define WUVOLO_SCRIPTFIXTURE_H

#include "objects/luaext.h"
#include "support/testsupport.h"

#include <cstdlib>
#include <string>

class ScriptFixture
{
public:
    ScratchDir scratch;
    // Script paths are relative to the working folder, as in the game.
    ChangeDir cd{scratch.path()};
    std::string dialogs = scratch.file("dialogs.log");
    EnvVar path{"PATH", (std::string(WUVOLO_SOURCE_DIR) + "/tests/fakebin:" +
                         (getenv("PATH") ? getenv("PATH") : ""))
                            .c_str()};
    EnvVar dialog_log{"WUVOLO_FAKE_DIALOG_LOG", dialogs.c_str()};

    // The globals of the game's scripts that the sheet calls.
    static constexpr const char *globals =
        "'mapcursor_tofront', 'dochanges', 'poscorrect', 'setupvision_wall', 'removetile', "
        "'resetundo_editor', 'displaysigntext', 'handlespecial', 'gateindicatorcheck', "
        "'getuicolour', 'rewritecontrolicontext', 'updatebuttoncolour', "
        "'updateunitcolour', 'dolog'";

    ScriptFixture()
    {
        scratch.write("Data/recorder.lua", std::string(R"(
script_calls = {}
script_results = {}
local function show(v)
    if type(v) == 'table' then
        local parts = {}
        for _, e in ipairs(v) do parts[#parts + 1] = show(e) end
        return '{' .. table.concat(parts, ',') .. '}'
    end
    return tostring(v)
end
for _, name in ipairs({)") + globals + R"(}) do
    _G[name] = function(...)
        local args = table.pack(...)
        local parts = {}
        for i = 1, args.n do parts[#parts + 1] = show(args[i]) end
        script_calls[#script_calls + 1] = name .. '(' .. table.concat(parts, ',') .. ')'
        local r = script_results[name]
        if r == 'error' then error(name .. ' failed') end
        if r then return table.unpack(r, 1, r.n) end
    end
end
function script_record() return table.concat(script_calls, ';') end
function script_set_result(name, ...) script_results[name] = table.pack(...) end
function script_set_error(name) script_results[name] = 'error' end
function script_forget()
    for _, name in ipairs({)" + globals + R"(}) do _G[name] = nil end
end
)");
        LuaObject::push_str("Data/recorder.lua");
        LuaObject::call_func("dofile");
    }
    ~ScriptFixture() { LuaObject::call_func("script_forget"); }

    // Runs a chunk the way the game runs its scripts, a failure going to
    // the "Lua error" dialog; its results are the bridge's last results.
    void run(const std::string &code)
    {
        scratch.write("Data/chunk.lua", code);
        LuaObject::push_str("Data/chunk.lua");
        LuaObject::call_func("dofile");
    }

    // The calls so far, "name(arg,arg)" joined by ";".
    static std::string record() { return LuaObject::get_str_func("script_record"); }
    // What the global returns from now on.
    static void set_result(const std::string &name, bool first, int second)
    {
        LuaObject::push_str(name);
        LuaObject::push_bool(first);
        LuaObject::push_int(second);
        LuaObject::call_func("script_set_result");
    }
    // The global raises an error from now on.
    static void set_error(const std::string &name)
    {
        LuaObject::get_str_func("script_set_error", name);
    }
    int dialog_count() const
    {
        std::string text = read_whole_file(dialogs);
        int n = 0;
        for (size_t p = text.find("--- "); p != std::string::npos; p = text.find("--- ", p + 1))
            n++;
        return n;
    }
};

#endif
