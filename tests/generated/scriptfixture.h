// Stand-in game scripts for the sheet's calls into them: a scratch data
// folder with one Lua script that defines every global the sheet calls,
// records each call with its arguments and returns what a test set for it.
// Dialogs go to a log instead of the screen.
#ifndef WUVOLO_SCRIPTFIXTURE_H
#define WUVOLO_SCRIPTFIXTURE_H

#include "fileops.h"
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
        "'updateunitcolour', 'dolog', 'init', 'setupmenu', 'setseedingtype', 'introlangtext', "
        "'idleblockcheck', 'command', 'displaybigtext'";

    ScriptFixture()
    {
        scratch.write("Data/recorder.lua", std::string(R"(
-- The globals there were before the fixture, and the calls and results,
-- are kept when the game's scripts load this file again.
if script_globals_before == nil then
    local before = {}
    for name in pairs(_G) do before[name] = true end
    script_globals_before = before
end
script_calls = script_calls or {}
script_args = script_args or {}
script_results = script_results or {}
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
        script_args[#script_calls] = args
        local r = script_results[name]
        if r == 'error' then error(name .. ' failed') end
        if r then return table.unpack(r, 1, r.n) end
    end
end
function script_reset() script_calls, script_args, script_results = {}, {}, {} end
function script_record() return table.concat(script_calls, ';') end
function script_arg(call, i) return script_args[call][i] end
function script_set_result(name, ...) script_results[name] = table.pack(...) end
function script_set_error(name) script_results[name] = 'error' end
-- Drops every global made since the first fixture began but the fixture's
-- own and the script-callable functions, which are registered once per
-- process.
function script_forget()
    for name in pairs(_G) do
        if not script_globals_before[name] and string.sub(name, 1, 3) ~= 'KS_'
                and string.sub(name, 1, 7) ~= 'script_' then
            _G[name] = nil
        end
    end
end
)");
        LuaObject::push_str("Data/recorder.lua");
        LuaObject::call_func("dofile");
        LuaObject::call_func("script_reset");
    }

    // The 36 files the bootstrap script loads, empty but for the last, which
    // loads the recorder and the one table the bootstrap reads.
    void write_game_scripts()
    {
        const char *core[] = {"load", "syntax", "clears", "map", "movement", "blocks",
                              "rules", "tools", "features", "undo", "values", "constants",
                              "effects", "convert", "dynamictiling", "conditions",
                              "changes", "colours", "metadata", "menu", "update", "ending",
                              "mapcursor", "letterunits", "vision", "utf_decoder",
                              "modsupport"};
        for (const char *name : core)
            scratch.write(std::string("Data/") + name + ".lua", "");
        for (const char *name : {"editor", "editor_constants", "editor_menudata",
                                 "editor_objectlist", "editor_objectlist_func", "editor_undo",
                                 "editor_tutorial"})
            scratch.write(std::string("Data/Editor/") + name + ".lua", "");
        scratch.write("Data/Editor/Tutorials/tutodata.lua", "");
        scratch.write("Data/debug.lua",
                      "dofile('Data/recorder.lua')\neditor_objlist_order = {}\n");
    }
    ~ScriptFixture() { LuaObject::call_func("script_forget"); }

    // The calls so far, "name(arg,arg)" joined by ";".
    static std::string record() { return LuaObject::get_str_func("script_record"); }
    // The per-user data folder of this process: a scratch folder of its own,
    // so test processes that run at the same time never share settings
    // files. The folder is found once per process, so it stays for the
    // process's life; the environment is put back at once.
    static const std::string &save_folder()
    {
        static ScratchDir home;
        static const std::string &folder = [] () -> const std::string & {
            EnvVar xdg("XDG_DATA_HOME", home.path().c_str());
            return File::get_appdata_directory();
        }();
        return folder;
    }

    // Argument i of the n-th recorded call (both from 1), as a number.
    static double arg(int n, int i)
    {
        LuaObject::push_int(n);
        LuaObject::push_int(i);
        LuaObject::call_func("script_arg");
        return LuaObject::get_float_return(1);
    }
    // What the global returns from now on.
    static void set_result(const std::string &name, bool first, int second)
    {
        LuaObject::push_str(name);
        LuaObject::push_bool(first);
        LuaObject::push_int(second);
        LuaObject::call_func("script_set_result");
    }
    static void set_numbers(const std::string &name, int first, int second)
    {
        LuaObject::push_str(name);
        LuaObject::push_int(first);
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
