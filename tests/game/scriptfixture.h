// Stand-in game scripts for the sheet's calls into them: a scratch data
// folder with one Lua script that defines every global the sheet calls,
// records each call with its arguments and returns what a test set for it.
// Dialogs go to the test's log instead of the screen.
#ifndef WUVOLO_SCRIPTFIXTURE_H
#define WUVOLO_SCRIPTFIXTURE_H

#include "fileops.h"
#include "fixedvalue.h"
#include "objects/luaext.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

// An argument of a script call made from a test: a number, a text, a
// boolean or an object's handle.
class ScriptArg
{
public:
    ScriptArg(double n) : kind(NUMBER), number(n) {}
    ScriptArg(int n) : kind(NUMBER), number(n) {}
    ScriptArg(const char *t) : kind(TEXT), text(t) {}
    ScriptArg(const std::string &t) : kind(TEXT), text(t) {}
    ScriptArg(bool b) : kind(BOOLEAN), number(b ? 1 : 0) {}
    ScriptArg(FrameObject *obj) : kind(NUMBER), number(double(FixedValue(obj))) {}

    void push() const
    {
        if (kind == TEXT)
            LuaObject::push_str(text);
        else if (kind == BOOLEAN)
            LuaObject::push_bool(int(number));
        else
            LuaObject::push_float(number);
    }

private:
    enum Kind { NUMBER, TEXT, BOOLEAN } kind;
    double number = 0.0;
    std::string text;
};

class ScriptFixture
{
public:
    ScratchDir scratch;
    // Script paths are relative to the working folder, as in the game.
    ChangeDir cd{scratch.path()};
    // The test's dialog log (the test main checks it after the test).
    std::string dialogs = dialog_log_path();

    // The globals of the game's scripts that the sheet calls.
    static constexpr const char *globals =
        "'mapcursor_tofront', 'dochanges', 'poscorrect', 'setupvision_wall', 'removetile', "
        "'resetundo_editor', 'displaysigntext', 'handlespecial', 'gateindicatorcheck', "
        "'getuicolour', 'rewritecontrolicontext', 'updatebuttoncolour', 'updateunitcolour', "
        "'dolog', 'init', 'setupmenu', 'setseedingtype', 'introlangtext', 'idleblockcheck', "
        "'command', 'displaybigtext', 'submenu', 'do_mod_hook', 'customending_win', "
        "'hotbar_updatethumbnail', 'updatescreen', 'specialroomscale', 'updateroomsize', "
        "'levelborder', 'loadtile', 'addunit', 'storechanges', 'savecurrobjlist', 'addpath', "
        "'addspecial', 'newid', 'checkmaplevel', 'loadpathgate', 'createcobjectlist', "
        "'loadcustomobjects', 'setfixedrandom', 'overrideundoseeding', 'getpath', "
        "'levelparticles', 'getleveltree', 'getleveltree_id', 'loadlevelcompletion', "
        "'updatecolours', 'handleconvertedlevels', 'setundo', 'doupdate', 'smallclear', "
        "'setunitmap', 'code', 'updateeffecthistory', 'fallblock', 'statusblock', "
        "'domaprotation', 'reseteffecthistory', 'conversion', 'levelblock', 'block', "
        "'dolevelconversions', 'mapcursor_setonlevel', 'findplayer', 'checkturnsound', "
        "'effectblock', 'diceblock', 'cursorcheck', 'shorteffectblock', 'groupcheck', "
        "'destroylevel_do', 'update_cleanup', 'newundo', 'animate', 'cleanup', 'undo', "
        "'dotransition', 'getlevelsurrounds', 'sublevel', 'clearunits', 'clear', "
        "'resetlogrules', 'createobjectpalette', 'mapcursor_load', 'undostate', 'startblock', "
        "'unlocklevels', 'hiddendata', 'mapcursor_hardset', 'closemenu', 'changelevel', "
        "'uplevel', 'handlecustomparent', 'langtext', 'decode_kesh2', 'addchange', "
        "'handleobjectchanges', 'timedmessage', 'worldinit', 'firstlevel', 'storeleveltree', "
        "'tutorial_buttonpress', 'editor_currobjlist_add', 'editor_currobjlist_remove', "
        "'command_auto', 'dynamictiling', 'openlevels', 'visionblock', 'extrarender', "
        "'updateanimations', 'effects', 'unitcoloureffect', 'changemenu', 'setbackcolour', "
        "'convertlevel', 'genflowercolour', "
        "'getinputcount', 'getcontrolname', 'getcontrolid', 'updatecontrolicons', "
        "'makeselection', 'scrollarea', 'findfreelevelslot', 'storelevelcode', "
        "'addcodetohistory', 'sanitycheck', 'updatebuttontext', 'continuetext', "
        "'menu_position', 'tutomenu_position', 'menusetx', 'findmenupos', "
        "'buttonclicked', 'hidecursor', 'grid_3d', 'restoredefaults', 'debugfunction', 'menudebug', "
        "'mapcursor_levelstart', 'mapcursor_enter', 'mapcursor_displayname', 'revealpaths', "
        "'unlockeffect', 'mapunlock', 'getgates', 'gateunlock', 'prizeget', 'undotooltip', "
        "'collapseleveltree', 'hack_tuvo_world_langtext', 'rebuildleveltree', "
        "'mapcursor_idle', 'listrules', 'victory', 'debugpoint', 'allisdone', 'particles', "
        "'dointro', 'updateallcolours', 'clearletters', 'writetext', 'ending', "
        "'placetile', 'setundo_editor', 'editor_setunitmap', "
        "'loadcurrobjlist', 'editor_objects_build', 'editor_resetselectionrect', "
        "'clearobjlist', 'savechange', 'updatecursorthumbnail', 'addundo_editor', 'loadtile_oldlevel', "
        "'resetleveltree', 'refreshleveltree', 'rebuildmenu', 'geteditorkey_n', 'creditstext', "
        "'editor_drawline', 'placetile_table', 'updateundo_editor', 'editor_setselectionrect', "
        "'editor_selectionrect_place', 'editor_rotateselection', 'editor_flipselection', "
        "'editor_autopick', 'flood_fill', 'changetile', 'updateunitmap', 'dynamicat', "
        "'dynamic', "
        "'tutorial_start', 'levelname_old', 'editor_testforsearch', "
        "'editor_pickobj', 'editor_currobjlist_remove', 'editor_currobjlist_add', "
        "'changeobjectgridpos_tempid', 'copytile', 'editor_defaulthotbar', "
        "'getnamegivingtitle', 'sanitizetext', 'clearcurrobjlist', "
        "'getobjectcolour', 'dospritechanges', 'HACK_updatethumbnailsprite', "
        "'setobjectanimtype_fromsprite', "
        "'tutorial_start', 'levelname_old', 'editor_testforsearch', 'convertoldlevel', 'updatebuttontext_lang', "
        "'editor_quickis', 'editor_quickand', 'editor_quicknot', 'editor_massdir', "
        "'addundo_editor', 'editordelete', 'displaylevelname', 'getpathdetails', "
        "'doundo_editor', 'objectwordswap', 'editor_moveall', 'editordebug', 'fixspriteroot'";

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
-- Makes global name one that records each call with its arguments; then
-- answer, where given, answers the call, else what a test set for it.
function script_recorded(name, answer)
    _G[name] = function(...)
        local args = table.pack(...)
        local parts = {}
        for i = 1, args.n do parts[#parts + 1] = show(args[i]) end
        script_calls[#script_calls + 1] = name .. '(' .. table.concat(parts, ',') .. ')'
        script_args[#script_calls] = args
        if answer then return answer(...) end
        local r = script_results[name]
        local by = script_results_for[name]
        if by and args.n > 0 and by[show(args[1])] then r = by[show(args[1])] end
        if r == 'error' then error(name .. ' failed') end
        if r then return table.unpack(r, 1, r.n) end
    end
end
for _, name in ipairs({)") + globals + R"(}) do
    script_recorded(name)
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
-- What a call returned: "count: kind value ..." with tables in braces and
-- numbers as integer or float. The brief form, for tables of test rows,
-- gives integers as they are, floats as "f" and 17 digits, texts in quotes.
local function describe_one(v, brief)
    if type(v) == 'table' then
        local parts = {}
        for _, e in ipairs(v) do parts[#parts + 1] = describe_one(e, brief) end
        return '{' .. table.concat(parts, ',') .. '}'
    elseif brief then
        if math.type(v) == 'integer' then return tostring(v) end
        if type(v) == 'number' then return 'f' .. string.format('%.17g', v) end
        if type(v) == 'string' then return "'" .. v .. "'" end
        return tostring(v)
    elseif type(v) == 'number' then
        return math.type(v) .. ' ' .. tostring(v)
    end
    return type(v) .. ' ' .. tostring(v)
end
function script_describe(...)
    local parts = {}
    for i = 1, select('#', ...) do parts[#parts + 1] = describe_one((select(i, ...))) end
    return select('#', ...) .. ':' .. table.concat(parts, ' ')
end
-- Calls global name with the arguments; its results in the brief form,
-- joined by spaces.
function script_call_brief(name, ...)
    local r = table.pack(_G[name](...))
    local parts = {}
    for i = 1, r.n do parts[#parts + 1] = describe_one(r[i], true) end
    return table.concat(parts, ' ')
end
-- The message of the error a call raises, without its position; "no error"
-- when it returns.
function script_error_of(f, ...)
    local ok, e = pcall(f, ...)
    if ok then return 'no error' end
    return (tostring(e):gsub('^.-: ', ''))
end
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
        // The English texts, whole: without them the start says so.
        scratch.write("Data/Languages/lang_en.txt", english_texts());
    }
    // The sample's English language file, every text the game has.
    static std::string english_texts()
    {
        return read_whole_file(std::string(WUVOLO_SOURCE_DIR) +
                               "/tools/sample/data/Languages/lang_en.txt");
    }
    ~ScriptFixture()
    {
        LuaObject::call_func("script_forget");
        LuaObject::forget_failing_calls();
    }

    // Runs a chunk the way the game runs its scripts, a failure going to
    // the "Lua error" dialog; its results are the bridge's last results.
    // Each chunk is a script of its own: as after a level load, its failure
    // shows a dialog even when an earlier chunk's did.
    void run(const std::string &code)
    {
        LuaObject::forget_failing_calls();
        scratch.write("Data/chunk.lua", code);
        LuaObject::push_str("Data/chunk.lua");
        LuaObject::call_func("dofile");
    }

    // What a chunk's expression list gives, as script_describe writes it:
    // describe("KS_read('level', 'a', 'b')") is "1:string x" when the key
    // holds x; "" when the chunk fails.
    std::string describe(const std::string &calls)
    {
        run("return script_describe(" + calls + ")");
        return LuaObject::get_str_return(1);
    }
    // The argument error a call raises ("bad argument #1 to 'KS_x' (number
    // expected, got string)"), or "no error"; no dialog either way.
    // error_of("KS_keyid", "'x'") calls KS_keyid('x').
    std::string error_of(const std::string &function, const std::string &args)
    {
        run("return script_error_of(" + function + (args.empty() ? "" : ", " + args) + ")");
        return LuaObject::get_str_return(1);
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

    // A number as Lua source text that reads back as exactly that number
    // (an object's handle in a chunk given to run()).
    static std::string lua_number(double v)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%.17g", v);
        return text;
    }
    // A number as the recording shows an argument of that value.
    static std::string shown(double v) { return LuaObject::get_str_func("tostring", v); }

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
    // Calls a script-callable function from the script with arguments of
    // any kind (an object stands for its handle) and describes what it
    // returned: results joined by spaces, integers as they are, floats as
    // float_text gives them, texts in single quotes, tables as {a,b}, and
    // true, false, nil.
    static std::string call(const std::string &name, const std::vector<ScriptArg> &args)
    {
        LuaObject::push_str(name);
        for (const ScriptArg &a : args)
            a.push();
        LuaObject::call_func("script_call_brief");
        return LuaObject::get_str_return(1);
    }
    // A float result as call describes it; handles come back so.
    static std::string float_text(double v) { return "f" + lua_number(v); }
    // The global raises an error from now on.
    static void set_error(const std::string &name)
    {
        LuaObject::get_str_func("script_set_error", name);
    }
    int dialog_count() const { return dialogs_shown(); }
};

// Runs a table of rows, each on the test's fixture set up afresh: the row's
// given(t), then its call from a script, then check(t, row, what the call
// returned as script_describe writes it); no row may show a dialog. The
// test's fixture has a ScriptFixture named scripts.
template <class Test, class Row, class Check>
void run_script_rows(Test &t, const std::vector<Row> &rows, Check check)
{
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        t.TearDown();
        t.SetUp();
        const int dialogs = t.scripts.dialog_count();
        row.given(t);
        check(t, row, t.scripts.describe(row.call));
        EXPECT_EQ(t.scripts.dialog_count(), dialogs);
    }
}

#endif
