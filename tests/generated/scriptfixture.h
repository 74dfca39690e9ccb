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
#include <initializer_list>
#include <string>
#include <vector>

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
        "'idleblockcheck', 'command', 'displaybigtext', 'setundo'";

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
script_results_for = script_results_for or {}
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
        local by = script_results_for[name]
        if by and args.n > 0 and by[show(args[1])] then r = by[show(args[1])] end
        if r == 'error' then error(name .. ' failed') end
        if r then return table.unpack(r, 1, r.n) end
    end
end
function script_reset()
    script_calls, script_args, script_results, script_results_for = {}, {}, {}, {}
end
function script_record() return table.concat(script_calls, ';') end
function script_arg(call, i) return script_args[call][i] end
function script_set_result(name, ...) script_results[name] = table.pack(...) end
function script_set_result_for(name, arg, ...)
    script_results_for[name] = script_results_for[name] or {}
    script_results_for[name][arg] = table.pack(...)
end
function script_set_error(name) script_results[name] = 'error' end
-- Calls a script-callable function as a script does and keeps what it
-- returns: its one table, else its results.
function script_keep(name, ...)
    local r = table.pack(_G[name](...))
    if r.n == 1 and type(r[1]) == 'table' then script_kept = r[1] else script_kept = r end
    return #script_kept
end
function script_kept_at(i) return script_kept[i] end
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

    // Runs a chunk the way the game runs its scripts, a failure going to
    // the "Lua error" dialog; its results are the bridge's last results.
    void run(const std::string &code)
    {
        scratch.write("Data/chunk.lua", code);
        LuaObject::push_str("Data/chunk.lua");
        LuaObject::call_func("dofile");
    }

    // Forgets the calls and the results set so far.
    static void reset() { LuaObject::call_func("script_reset"); }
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
    // The global returns these numbers from now on.
    static void set_numbers(const std::string &name, std::initializer_list<double> numbers)
    {
        LuaObject::push_str(name);
        for (double n : numbers)
            LuaObject::push_int(n);
        LuaObject::call_func("script_set_result");
    }
    // The same, but only for calls whose first argument reads as first.
    static void set_numbers_for(const std::string &name, const std::string &first,
                                std::initializer_list<double> numbers)
    {
        LuaObject::push_str(name);
        LuaObject::push_str(first);
        for (double n : numbers)
            LuaObject::push_int(n);
        LuaObject::call_func("script_set_result_for");
    }
    // Argument arg of the call-th recorded call (both from 1), exactly as the
    // script got it; handles read back as the numbers they were sent as.
    static double raw_arg(int call, int a) { return arg(call, a); }
    // Calls a script-callable function from the script with text arguments
    // and gives what it returned: the entries of its one table in order, or
    // else its results.
    static std::vector<double> keep(const std::string &name,
                                    const std::vector<std::string> &args)
    {
        LuaObject::push_str(name);
        for (const std::string &a : args)
            LuaObject::push_str(a);
        LuaObject::call_func("script_keep");
        const int n = LuaObject::get_int_return(1);
        std::vector<double> out;
        for (int i = 1; i <= n; i++) {
            LuaObject::push_int(i);
            LuaObject::call_func("script_kept_at");
            out.push_back(LuaObject::get_float_return(1));
        }
        return out;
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
