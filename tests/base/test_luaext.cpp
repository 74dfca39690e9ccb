#include "frameservices.h"
#include "objects/luaext.h"
#include "platform.h"
#include "platform_thread.h"
#include "support/testsupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace
{

const char *const core_files[] = {
    "load",     "syntax",      "clears",        "map",        "movement",  "blocks",
    "rules",    "tools",       "features",      "undo",       "values",    "constants",
    "effects",  "convert",     "dynamictiling", "conditions", "changes",   "colours",
    "metadata", "menu",        "update",        "ending",     "mapcursor", "letterunits",
    "vision",   "utf_decoder", "modsupport"};
const char *const editor_files[] = {"editor_constants",  "editor_menudata",
                                    "editor_objectlist", "editor_objectlist_func",
                                    "editor_undo",       "editor_tutorial"};

// The script that stands in for the game's debug script: it records calls
// and hands back canned results.
const char *const recorder = R"(
function describe(v)
    local t = type(v)
    if t == "number" then
        return (math.type(v) == "integer" and "i:" or "f:") .. tostring(v)
    elseif t == "string" then
        return "s:" .. v
    elseif t == "table" then
        local parts = {}
        for i, x in ipairs(v) do parts[i] = describe(x) end
        return "{" .. table.concat(parts, ",") .. "}"
    end
    return tostring(v)
end
function describe_all(...)
    local parts = {}
    for i = 1, select("#", ...) do parts[i] = describe((select(i, ...))) end
    return table.concat(parts, " ")
end
calls = {}
function record(...)
    calls[#calls + 1] = describe_all(...)
    return select("#", ...)
end
function last_call() return calls[#calls] end
function echo(...) return ... end
function seven_and_half() return "7", 2.5 end
function give_nil() return nil end
function give_table() return {} end
function get_global(name) return tostring(_G[name]) end
function loaded_list() return table.concat(loaded, " ") end
function environment()
    return table.concat({type(io), type(os), type(coroutine), type(utf8), type(string),
        type(table), type(math), type(debug), type(package)}, " ")
end
function libraries()
    return tostring(package.loaded.kesh == kesh and package.loaded.TileMap == TileMap) ..
        " " .. select("#", kesh.resetObjectCache()) .. " " .. type(TileMap.new)
end
function sanity_entries()
    return tostring(sanitylist.baba) .. " " .. tostring(sanitylist.text_baba) .. " " .. tostring(sanitylist.keke)
end
function sandbox()
    local opened = pcall(function()
        return package.loadlib('liblua5.3-c++.so.0', 'luaopen_io')()
    end)
    local chunk = load(string.dump(function() return 1 end))
    return table.concat({type(package.loadlib), type(package.cpath), #package.searchers,
        tostring(opened), type(io), type(os), type(chunk)}, " ")
end
-- Walks everything a script can reach from the globals, package.loaded and
-- string values (through tables, keys, metatables, and upvalues, locals and
-- the registry while the debug library offers them), then calls every C
-- function found with a binary chunk: the paths of those that load it.
function binary_routes()
    local bin = string.dump(function() return 42 end)
    local waits_for_input = debug.debug
    -- The probe's own tables, reachable through its locals, are left out.
    local seen, values, paths, functions, routes = {}, {}, {}, {}, {}
    for _, own in ipairs({seen, values, paths, functions, routes}) do seen[own] = true end
    local function add(v, path)
        local t = type(v)
        if (t == "table" or t == "function" or t == "userdata") and not seen[v] then
            seen[v] = true
            values[#values + 1] = v
            paths[#paths + 1] = path
        end
    end
    add(_G, "_G")
    add(package.loaded, "package.loaded")
    add(getmetatable(""), "string<mt>")
    if debug.getregistry then add(debug.getregistry(), "registry") end
    if debug.getlocal then
        for level = 1, 30 do
            for n = 1, 60 do
                local ok, name, v = pcall(debug.getlocal, level, n)
                if ok and name then add(v, "local" .. level .. "." .. n) end
            end
        end
    end
    local i = 1
    while i <= #values do
        local v, path = values[i], paths[i]
        i = i + 1
        add((debug.getmetatable or getmetatable)(v), path .. "<mt>")
        if debug.getuservalue then add(debug.getuservalue(v), path .. "<uv>") end
        if type(v) == "table" then
            for k, x in pairs(v) do
                add(k, path .. "[key]")
                add(x, path .. "." .. tostring(k))
            end
        elseif type(v) == "function" then
            functions[#functions + 1] = i - 1
            for n = 1, 255 do
                if not debug.getupvalue then break end
                local name, x = debug.getupvalue(v, n)
                if name == nil then break end
                add(x, path .. "^" .. n)
            end
        end
    end
    for _, k in ipairs(functions) do
        local f, path = values[k], paths[k]
        if debug.getinfo(f, "S").what == "C" and f ~= waits_for_input then
            local ok, chunk = pcall(f, bin, "=probe", "b")
            if ok and type(chunk) == "function" and select(2, pcall(chunk)) == 42 then
                routes[#routes + 1] = path
            end
        end
    end
    table.sort(routes)
    local debug_names = {}
    for k in pairs(debug) do debug_names[#debug_names + 1] = k end
    table.sort(debug_names)
    return tostring(seen[load] and #functions > 100) .. " [" .. table.concat(routes, " ") ..
        "] " .. table.concat(debug_names, ",")
end
function text_chunks()
    return load("return 6 * 7")() .. " " .. load("return x", "n", "t", {x = 5})() .. " " ..
        load("return 1 + 1", "n", "bt")()
end
function reader_chunks()
    local pieces = {"return ", "6 * ", "7"}
    local function reader() return table.remove(pieces, 1) end
    local bin = string.dump(function() return 1 end)
    local once = bin
    local function binary_reader() local b = once; once = nil; return b end
    return tostring(load(reader)()) .. " " .. tostring(load(binary_reader, "b", "b"))
end
function dumped() return string.dump(function() return "bytecode ran" end) end
function try_dofile(name) return tostring(select(2, pcall(dofile, name))) end
function try_loadfile(name) return tostring(select(2, loadfile(name, "b"))) end
function try_require(name) return tostring(select(2, pcall(require, name))) end
function gc_running() return tostring(collectgarbage("isrunning")) end
function time_kind() return math.type(platformtime()) end
function via_native(...) return describe_all(KS_test(...)) end
function via_failing(...) return describe_all(KS_fail(...)) end
function catch_failing() return tostring(pcall(KS_fail)) end
function required() return require("Data.Lua.reqmod") end
function churn(n)
    local t = {}
    for i = 1, n do t[i] = {i, tostring(i)} end
    return collectgarbage("count")
end
)";

std::string stub(const std::string &path)
{
    return "loaded = loaded or {}\nloaded[#loaded + 1] = \"" + path + "\"\n";
}

// Writes the bootstrap's files, leaving out the one named skip.
void write_data(const ScratchDir &dir, const std::string &skip = "")
{
    for (const char *name : core_files) {
        std::string path = std::string("Data/") + name + ".lua";
        if (name != skip)
            dir.write(path, stub(path));
    }
    dir.write("Data/Editor/editor.lua",
              stub("Data/Editor/editor.lua") +
                  "editor_objlist_order = {\"baba\", \"text_baba\"}\n");
    for (const char *name : editor_files) {
        std::string path = std::string("Data/Editor/") + name + ".lua";
        dir.write(path, stub(path));
    }
    dir.write("Data/Editor/Tutorials/tutodata.lua",
              stub("Data/Editor/Tutorials/tutodata.lua"));
    dir.write("Data/debug.lua", stub("Data/debug.lua") + recorder);
    dir.write("Data/Lua/mymod.lua", "modloaded = \"yes\"\n");
    dir.write("Data/Lua/reqmod.lua", "return \"req-ok\"\n");
    dir.write("check.lua", "return tostring(type(addmod)) .. \" \" .. #loaded\n");
    dir.write("reset.lua", "loaded = {}\naddmod = nil\nsanitylist = nil\n");
}

std::string expected_loads()
{
    std::string out;
    for (const char *name : core_files)
        out += std::string("Data/") + name + ".lua ";
    out += "Data/Editor/editor.lua ";
    for (const char *name : editor_files)
        out += std::string("Data/Editor/") + name + ".lua ";
    out += "Data/Editor/Tutorials/tutodata.lua Data/debug.lua";
    return out;
}

int destroyed = 0;
bool ran_past_error = false;

struct ScopeObject {
    ~ScopeObject() { destroyed++; }
};

// Reads a string and a number, calls back into the script, and stages a
// list of the two plus the nested call's result.
int ks_test(lua_State *)
{
    LuaObject::SaveState state;
    LuaObject::pre_func_call(&state);
    std::string s = LuaObject::get_str(1);
    double d = LuaObject::get_int(2);
    LuaObject::push_str("inner");
    LuaObject::call_func("echo");
    std::string nested = LuaObject::get_str_return(1);
    LuaObject::push_return_table_start();
    LuaObject::push_str_return(s);
    LuaObject::push_str_return(LuaObject::get_str(1));
    LuaObject::push_return_table_end();
    LuaObject::push_int_return(d);
    LuaObject::push_str_return(nested);
    return LuaObject::post_func_call(&state);
}

// Stages a result, then reads an argument that is not there.
int ks_fail(lua_State *)
{
    ScopeObject guard;
    LuaObject::SaveState state;
    LuaObject::pre_func_call(&state);
    LuaObject::push_str_return("leak");
    LuaObject::get_str(1);
    ran_past_error = true;
    return LuaObject::post_func_call(&state);
}

// Stand-ins for the game's script-callable functions that the level check
// uses: level values from a table, comma splitting, and recorded alerts.
std::vector<std::pair<std::string, std::string>> level_values;
std::vector<std::string> alerts;

int ks_read(lua_State *)
{
    LuaObject::SaveState state;
    LuaObject::pre_func_call(&state);
    std::string key = LuaObject::get_str(2) + "/" + LuaObject::get_str(3);
    std::string value;
    for (const auto &kv : level_values)
        if (kv.first == key)
            value = kv.second;
    LuaObject::push_str_return(value);
    return LuaObject::post_func_call(&state);
}

int ks_parsestring(lua_State *)
{
    LuaObject::SaveState state;
    LuaObject::pre_func_call(&state);
    std::string text = LuaObject::get_str(1) + ",";
    LuaObject::push_return_table_start();
    size_t start = 0;
    for (size_t p = text.find(','); p != std::string::npos;
         start = p + 1, p = text.find(',', start))
        if (p > start)
            LuaObject::push_str_return(text.substr(start, p - start));
    LuaObject::push_return_table_end();
    return LuaObject::post_func_call(&state);
}

int ks_alert(lua_State *)
{
    LuaObject::SaveState state;
    LuaObject::pre_func_call(&state);
    alerts.push_back(LuaObject::get_str(1));
    return LuaObject::post_func_call(&state);
}

class CollectorStop : public ::testing::Environment
{
public:
    // No collector runs before the first frame update takes the lock.
    void SetUp() override { EXPECT_FALSE(gc_thread_running()); }
    void TearDown() override { stop_gc_thread(); }
};
const auto *collector_stop = ::testing::AddGlobalTestEnvironment(new CollectorStop);

// Every test runs as a frame update does: under the collector lock.
class Lua : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialogs = scratch.file("dialogs.log");
        std::string fakebin = std::string(WUVOLO_SOURCE_DIR) + "/tests/fakebin";
        const char *path = getenv("PATH");
        setenv("PATH", (fakebin + ":" + (path ? path : "")).c_str(), 1);
        setenv("WUVOLO_FAKE_DIALOG_LOG", dialogs.c_str(), 1);
        LuaObject::stop_gc();
        LuaObject::add_function("KS_test", ks_test);
        LuaObject::add_function("KS_fail", reinterpret_cast<void *>(ks_fail));
    }
    void TearDown() override { LuaObject::start_gc(); }

    void boot(const std::string &skip = "")
    {
        write_data(scratch, skip);
        LuaObject::push_str("reset.lua");
        LuaObject::call_func("dofile");
        LuaObject::run_script("Main");
    }

    // A script file run afresh: no call of it stopped, the log empty.
    void run_afresh(const std::string &file, const std::string &script)
    {
        LuaObject::forget_stopped_calls();
        log.clear();
        scratch.write(file, script + "\n");
        LuaObject::push_str(file);
        LuaObject::call_func("dofile");
    }

    int log_lines_with(const std::string &part)
    {
        int n = 0;
        std::string text = log.text();
        for (size_t p = text.find(part); p != std::string::npos;
             p = text.find(part, p + 1))
            n++;
        return n;
    }

    int dialog_count()
    {
        std::string text = read_whole_file(dialogs);
        int n = 0;
        for (size_t p = text.find("--- "); p != std::string::npos;
             p = text.find("--- ", p + 1))
            n++;
        return n;
    }

    ScratchDir scratch;
    ChangeDir cd{scratch.path()};
    std::string dialogs;
    LogCapture log;
};

TEST_F(Lua, BootstrapLoadsTheScriptsInOrder)
{
    boot();
    EXPECT_EQ(dialog_count(), 0) << read_whole_file(dialogs);
    EXPECT_EQ(LuaObject::get_str_func("loaded_list"), expected_loads());
    EXPECT_TRUE(log.contains("fopen nx: ./Data/load.lua\n")) << log.text();
    LuaObject::push_str("check.lua");
    LuaObject::call_func("dofile");
    EXPECT_EQ(LuaObject::get_str_return(1), "function 36");
    EXPECT_EQ(LuaObject::get_str_func("sanity_entries"), "1 1 nil");

    LuaObject::push_str("mymod.lua");
    LuaObject::call_func("addmod");
    EXPECT_EQ(LuaObject::get_str_func("get_global", "modloaded"), "yes");

    // Backslashes in script paths are separators.
    LuaObject::push_str("Data\\Lua\\reqmod.lua");
    LuaObject::call_func("dofile");
    EXPECT_EQ(LuaObject::get_str_return(1), "req-ok");
    EXPECT_EQ(LuaObject::get_str_func("required"), "req-ok");
    EXPECT_EQ(dialog_count(), 0);
}

TEST_F(Lua, MissingScriptStopsTheBootstrapWithOneReport)
{
    boot("rules");
    EXPECT_EQ(dialog_count(), 1);
    EXPECT_NE(read_whole_file(dialogs).find("Lua error"), std::string::npos);
    EXPECT_TRUE(log.contains("Lua error: cannot open Data/rules.lua"));
    // The scripts before it stay loaded; what comes after does not exist.
    LuaObject::push_str("check.lua");
    LuaObject::call_func("dofile");
    EXPECT_EQ(LuaObject::get_str_return(1), "nil 6");
}

// The mod loaders and the reload: their printed lines, the files they run,
// the mods flag, and the calls that follow a reload, in order.
TEST_F(Lua, ModLoadersAndRefresh)
{
    boot();
    scratch.write("Data/Worlds/W1/Lua/pack.lua", "packloaded = true\n");
    scratch.write("hooks.lua", R"(
events = {}
function print(...) events[#events + 1] = "print " .. table.concat({...}, "|") end
function KS_initagain()
    events[#events + 1] = "init " .. #loaded .. " " .. tostring(modsinuse)
end
function clearobjlist() events[#events + 1] = "clear" end
function formatobjlist() events[#events + 1] = "format" end
function event_list() return table.concat(events, "; ") end
)");
    LuaObject::push_str("hooks.lua");
    LuaObject::call_func("dofile");

    LuaObject::push_str("mymod.lua");
    LuaObject::call_func("addmod");
    LuaObject::push_str("pack.lua");
    LuaObject::push_str("W1");
    LuaObject::call_func("addmod_levelpack");
    EXPECT_EQ(LuaObject::get_str_func("get_global", "packloaded"), "true");
    EXPECT_EQ(LuaObject::get_str_func("get_global", "modsinuse"), "true");

    LuaObject::push_str("reset.lua");
    LuaObject::call_func("dofile");
    LuaObject::call_func("refreshfiles");
    EXPECT_EQ(LuaObject::get_str_func("event_list"),
              "print Added custom lua file mymod.lua; "
              "print Added custom levelpack (W1) lua file pack.lua; "
              "print Refreshing files...; init 36 false; clear; format");
    EXPECT_EQ(LuaObject::get_str_func("loaded_list"), expected_loads());
    EXPECT_EQ(dialog_count(), 0) << read_whole_file(dialogs);
}

TEST_F(Lua, SanityCheck)
{
    boot();
    LuaObject::add_function("KS_read", ks_read);
    LuaObject::add_function("KS_parsestring", ks_parsestring);
    LuaObject::add_function("KS_alert", ks_alert);
    struct Case {
        const char *objects; // Lua list of {name, type}
        std::vector<std::pair<std::string, std::string>> values;
        int result;
        std::vector<std::string> alerts;
    };
    const std::vector<std::pair<std::string, std::string>> good = {
        {"general/name", "lvl"},        {"general/currobjlist_total", "2"},
        {"tiles/changed", "1,,2"},      {"tiles/1_name", "baba"},
        {"tiles/1_unittype", "object"}, {"tiles/2_unittype", "text"}};
    auto with = [&good](const char *key, const char *value) {
        auto v = good;
        v.push_back({key, value});
        return v;
    };
    const Case cases[] = {
        {"{'baba', 0}, {'text_baba', 0}, {'text_text', 0}, {'flag', 2}", good, 0, {}},
        {"{'keke', 0}, {'text_baba', 0}", good, -1, {"Couldn't find text_keke, keke"}},
        {"{'ghost'}", good, -1, {"Type is nil for ghost"}},
        {"{'baba', 0}, {'text_baba', 0}",
         with("general/currobjlist_total", "155"),
         -1,
         {}},
        {"{'baba', 0}, {'text_baba', 0}", with("general/name", ""), -1, {}},
        {"{'baba', 0}, {'text_baba', 0}", with("general/paths", "1"), -1, {}},
        {"{'baba', 0}, {'text_baba', 0}", with("tiles/2_name", "keke"), -1, {"keke"}},
        {"{'baba', 0}, {'text_baba', 0}", with("tiles/2_unittype", "node"), -1, {}},
    };
    for (const Case &c : cases) {
        scratch.write(
            "level.lua",
            std::string("local list = {") + c.objects +
                "}\neditor_currobjlist = {}\nobjtypes = {}\n"
                "for i, v in ipairs(list) do editor_currobjlist[i] = {name = v[1]}; "
                "objtypes[v[1]] = v[2] end\n"
                "function getactualdata_objlist(name, what) return objtypes[name] end\n");
        LuaObject::push_str("level.lua");
        LuaObject::call_func("dofile");
        level_values = c.values;
        alerts.clear();
        LuaObject::call_func("sanitycheck");
        EXPECT_EQ(LuaObject::get_int_return(1), c.result) << c.objects;
        EXPECT_EQ(alerts, c.alerts) << c.objects;
    }
    EXPECT_EQ(dialog_count(), 0) << read_whole_file(dialogs);
}

TEST_F(Lua, LibrariesAndGlobals)
{
    boot();
    EXPECT_EQ(LuaObject::get_str_func("environment"),
              "nil nil nil nil table table table table table");
    EXPECT_EQ(LuaObject::get_str_func("libraries"), "true 0 function");
    EXPECT_EQ(LuaObject::get_str_func("time_kind"), "float");
    double before = std::stod(LuaObject::get_str_func("platformtime"));
    platform_sleep(0.01);
    EXPECT_GT(std::stod(LuaObject::get_str_func("platformtime")), before);
    EXPECT_EQ(LuaObject::get_str_func("fixed_to_str", 1.5),
              std::string("\x12\x34\x00\x00\x00\x00\x00\x00\xf8\x3f", 10));
    EXPECT_EQ(LuaObject::get_str_func("fixed_to_str", 3),
              LuaObject::get_str_func("fixed_to_str", 3.0));
    EXPECT_EQ(LuaObject::get_str_func("fixed_to_str", std::string("x")),
              std::string("\x12\x34\0\0\0\0\0\0\0\0", 10));
}

TEST_F(Lua, ScriptsReachNoNativeCode)
{
    boot();
    // package.loadlib('liblua5.3-c++.so.0', 'luaopen_io')() handed scripts
    // the io library; a forged binary chunk reaches anything.
    EXPECT_EQ(LuaObject::get_str_func("sandbox"), "nil nil 2 false nil nil nil");
    EXPECT_EQ(LuaObject::get_str_func("text_chunks"), "42 5 2");
    EXPECT_EQ(LuaObject::get_str_func("reader_chunks"), "42 nil");
    // debug.getupvalue(load, 1) once handed scripts the unrestricted load.
    EXPECT_EQ(LuaObject::get_str_func("binary_routes"), "true [] getinfo,traceback");

    scratch.write("Data/Lua/binary.lua", LuaObject::get_str_func("dumped"));
    for (const char *loader : {"try_dofile", "try_loadfile", "try_require"}) {
        std::string name = std::string(loader) == "try_require" ? "Data.Lua.binary"
                                                                 : "Data/Lua/binary.lua";
        std::string error = LuaObject::get_str_func(loader, name);
        EXPECT_NE(error.find("attempt to load a binary chunk"), std::string::npos)
            << loader << ": " << error;
    }
    // No C searcher looks for a shared object any more.
    std::string missing = LuaObject::get_str_func("try_require", std::string("nosuchmod"));
    EXPECT_NE(missing.find("nosuchmod.lua'"), std::string::npos) << missing;
    EXPECT_EQ(missing.find(".so"), std::string::npos) << missing;
    EXPECT_EQ(dialog_count(), 0) << read_whole_file(dialogs);
}

TEST_F(Lua, ArgumentsOfEveryType)
{
    boot();
    LuaObject::push_int(3.0);
    LuaObject::push_int(2.5);
    LuaObject::push_float(3.0);
    LuaObject::push_int(7);
    LuaObject::push_str(std::string("a\0b", 3));
    LuaObject::push_bool(5);
    LuaObject::push_nil();
    LuaObject::push_table_start();
    LuaObject::push_str("x");
    LuaObject::push_table_start();
    LuaObject::push_table_end();
    LuaObject::push_table_start();
    LuaObject::push_int(1);
    LuaObject::push_table_end();
    LuaObject::push_table_end();
    LuaObject::push_bool(0);
    LuaObject::call_func("record");
    EXPECT_EQ(LuaObject::get_int_return(1), 9);
    const char want[] = "i:3 f:2.5 f:3.0 i:7 s:a\0b true nil {s:x,{},{i:1}} false";
    EXPECT_EQ(LuaObject::get_str_func("last_call"), std::string(want, sizeof(want) - 1));
}

// Short texts are kept in the queue's slots, longer ones on their own: both
// arrive whole, as arguments and as results, and a dropped one leaks nothing.
TEST_F(Lua, TextsAroundTheSlotSizeArriveWhole)
{
    boot();
    const size_t sizes[] = {0, 1, 31, 32, 33, 64, 5000};
    for (size_t n : sizes) {
        std::string text(n, 'q');
        if (n > 0)
            text[n - 1] = 'z';
        LuaObject::push_str(text);
        LuaObject::push_str("after");
        LuaObject::call_func("record");
        EXPECT_EQ(LuaObject::get_str_func("last_call"), "s:" + text + " s:after") << n;
        LuaObject::push_str(text);
        LuaObject::call_func("echo");
        EXPECT_EQ(LuaObject::get_str_return(1), text) << n;
    }
}

TEST_F(Lua, ResultsByPosition)
{
    boot();
    LuaObject::call_func("seven_and_half");
    EXPECT_EQ(LuaObject::get_ret_count(), 2);
    EXPECT_EQ(LuaObject::get_str_return(1), "7");
    EXPECT_EQ(LuaObject::get_int_return(1), 7);
    EXPECT_EQ(LuaObject::get_int_return(2), 0);
    EXPECT_DOUBLE_EQ(LuaObject::get_float_return(2), 2.5);
    EXPECT_FALSE(LuaObject::get_bool_return(2));
    // Staging and a self-contained call leave the results alone.
    LuaObject::push_str("later");
    EXPECT_EQ(LuaObject::get_str_func("echo", 4), "4");
    EXPECT_EQ(LuaObject::get_str_return(1), "7");
    LuaObject::call_func("echo");
    EXPECT_EQ(LuaObject::get_ret_count(), 1);
    EXPECT_EQ(LuaObject::get_str_return(1), "later");

    LuaObject::call_func("give_nil");
    EXPECT_EQ(LuaObject::get_str_return(1), "");
    EXPECT_FALSE(LuaObject::get_bool_return(1));

    // A wrong type read outside a protected call is logged, not fatal.
    LuaObject::call_func("give_table");
    EXPECT_EQ(LuaObject::get_float_return(1), 0.0);
    EXPECT_TRUE(log.contains("Lua error: number expected, got table"));
    EXPECT_EQ(LuaObject::get_str_func("give_table"), "");
    EXPECT_TRUE(log.contains("Lua error: string expected, got table"));
    EXPECT_EQ(dialog_count(), 0);
}

TEST_F(Lua, NativeFunctionNestsAndReturnsStagedResults)
{
    boot();
    LuaObject::push_str("keep");
    LuaObject::call_func("echo");
    LuaObject::push_bool(1);
    LuaObject::push_float(4.0);
    LuaObject::call_func("via_native");
    EXPECT_EQ(LuaObject::get_str_return(1), "{s:1,s:1} i:4 s:inner");
    EXPECT_EQ(LuaObject::get_ret_count(), 1);
    EXPECT_EQ(dialog_count(), 0);
}

TEST_F(Lua, ErrorInNativeFunctionUnwindsAndReportsOnce)
{
    boot();
    destroyed = 0;
    ran_past_error = false;
    LuaObject::call_func("via_failing");
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(ran_past_error);
    EXPECT_EQ(dialog_count(), 1);
    EXPECT_EQ(LuaObject::get_ret_count(), 0);
    EXPECT_TRUE(log.contains("string expected, got no value"));

    // Caught by the script itself: no report, and nothing staged leaks.
    EXPECT_EQ(LuaObject::get_str_func("catch_failing"), "false");
    EXPECT_EQ(destroyed, 2);
    LuaObject::push_str("a");
    LuaObject::push_int(1);
    LuaObject::call_func("via_native");
    EXPECT_EQ(LuaObject::get_str_return(1), "{s:a,s:a} i:1 s:inner");
    EXPECT_EQ(dialog_count(), 1);
}

// The nil and the failed call of it are logged both; the global shows one
// dialog, the first.
TEST_F(Lua, UndefinedGlobalIsLoggedTwiceWithOneDialog)
{
    boot();
    LuaObject::call_func("seven_and_half");
    LuaObject::call_func("no_such_function");
    EXPECT_EQ(dialog_count(), 1);
    EXPECT_EQ(LuaObject::get_ret_count(), 0);
    EXPECT_NE(read_whole_file(dialogs).find("Lua error (notnil): invalid function"),
              std::string::npos);
    EXPECT_TRUE(log.contains("Lua error: invalid function")) << log.text();
    EXPECT_TRUE(log.contains("attempt to call a nil value")) << log.text();
}

TEST_F(Lua, QueuesAndNestingAreBounded)
{
    boot();
    for (int i = 0; i < 2100; i++)
        LuaObject::push_int(i);
    LuaObject::call_func("record");
    EXPECT_EQ(LuaObject::get_int_return(1), 2048);
    EXPECT_TRUE(log.contains("Lua queue full"));

    LuaObject::push_table_end();
    for (int i = 0; i < 13; i++)
        LuaObject::push_table_start();
    LuaObject::push_int(1);
    LuaObject::call_func("record");
    EXPECT_EQ(LuaObject::get_int_return(1), 1);
    EXPECT_EQ(LuaObject::get_str_func("last_call"),
              std::string(11, '{') + "i:1" + std::string(11, '}'));
    EXPECT_TRUE(log.contains("Lua table end without a start"));
    EXPECT_TRUE(log.contains("Lua tables nested too deep"));
}

// A finaliser runs where a frame update starts, on its thread, not inside
// the collection that found its table: once per setmetatable that gave it
// one, again when it sets one itself; the metatable keeps its "__gc", a
// finaliser that fails is logged and the others run, and setmetatable keeps
// its checks and its result.
TEST_F(Lua, FinalisersRunWhenTheNextUpdateStarts)
{
    boot();
    scratch.write("fin.lua", R"(
finalised = {}
local function note(o) finalised[#finalised + 1] = o.name end
local mt = {__gc = note}
keep = setmetatable({name = "kept"}, mt)
setmetatable({name = "dropped"}, mt)
setmetatable({}, {__gc = function() error("finaliser fails") end})
local t = setmetatable({name = "twice"}, mt)
setmetatable(t, mt)
t = nil
local back = setmetatable({name = "again"}, {__gc = function(o)
    note(o)
    if not o.done then o.done = true; setmetatable(o, getmetatable(o)) end
end})
back = nil
function finalised_list() table.sort(finalised) return table.concat(finalised, " ") end
function checks()
    local protected = setmetatable({}, {__metatable = false, __gc = note})
    return tostring(getmetatable(keep).__gc == note) .. " " ..
        tostring(rawequal(setmetatable(keep, mt), keep)) .. " " ..
        select(2, pcall(setmetatable, protected, {})) .. " " ..
        select(2, pcall(setmetatable, 1, {}))
end
collectgarbage()
)");
    LuaObject::push_str("fin.lua");
    LuaObject::call_func("dofile");
    EXPECT_EQ(LuaObject::get_str_func("finalised_list"), "");
    EXPECT_EQ(LuaObject::get_str_func("checks"),
              "true true cannot change a protected metatable "
              "bad argument #1 to 'setmetatable' (table expected, got number)");

    auto next_update = [] {
        LuaObject::start_gc();
        frame_services.before_update();
    };
    next_update();
    EXPECT_EQ(LuaObject::get_str_func("finalised_list"), "again dropped twice");
    EXPECT_EQ(log_lines_with("Lua error in a finaliser: "), 1) << log.text();
    EXPECT_TRUE(log.contains("finaliser fails")) << log.text();
    LuaObject::push_str("collect");
    LuaObject::call_func("collectgarbage");
    next_update();
    EXPECT_EQ(LuaObject::get_str_func("finalised_list"), "again again dropped twice");
    EXPECT_EQ(dialog_count(), 0) << read_whole_file(dialogs);
}

TEST_F(Lua, CollectorKeepsMemoryBounded)
{
    boot();
    EXPECT_TRUE(gc_thread_running());
    EXPECT_EQ(LuaObject::get_str_func("gc_running"), "false");
    // While the update holds the lock nothing is collected.
    LuaObject::push_int(2000);
    LuaObject::call_func("churn");
    double first = LuaObject::get_float_return(1);
    LuaObject::push_int(2000);
    LuaObject::call_func("churn");
    EXPECT_GT(LuaObject::get_float_return(1), first + 100.0);

    double peak = 0.0;
    for (int tick = 0; tick < 150; tick++) {
        LuaObject::push_int(2000);
        LuaObject::call_func("churn");
        peak = std::max(peak, LuaObject::get_float_return(1));
        LuaObject::start_gc();
        platform_sleep(0.01);
        LuaObject::stop_gc();
    }
    // Unchecked, the ticks would leave some 40 MiB of garbage.
    EXPECT_LT(peak, 20.0 * 1024) << peak;
}

// A native call that takes its time, charged as the game's calls are.
int ks_slow(lua_State *)
{
    LuaObject::SaveState state;
    LuaObject::pre_func_call(&state);
    LuaObject::charge(1000);
    platform_sleep(0.01);
    return LuaObject::post_func_call(&state);
}

struct StopCase {
    const char *name;
    const char *script; // defines attack()
    const char *reason; // what the stop's log line says
};

// Work that escaped the budget: message handlers (one runs where the stop
// is raised, inside the hook), pcalls that catch the stop, and time spent
// in native calls that the instruction count barely sees. Each ends, is
// logged once and is skipped afterwards.
double thread_cpu_seconds();

const StopCase stop_cases[] = {
    {"HandlerOfTheStop",
     "function attack() return xpcall(function() while true do end end,"
     " function(e) while true do end end) end",
     "it ran past "},
    {"HandlerOfAnError",
     "function attack() return xpcall(function() error('x') end,"
     " function(e) while true do end end) end",
     "it ran past "},
    {"HandlerInAHandler",
     "function attack() return xpcall(function() while true do end end, function(e)"
     " return xpcall(function() while true do end end, function() while true do end end)"
     " end) end",
     "it ran past "},
    {"PcallsAroundTheStop",
     "function attack() while true do pcall(function() while true do end end) end end",
     "it ran past "},
    // Stopped by one of the two time bounds, which one depends on how busy
    // the machine is (the next test tells them apart).
    {"SlowNativeCalls", "function attack() while true do KS_slow() end end",
     "it ran past 0."},
    // Each comparison of the two distinct 64 MiB texts is one instruction.
    {"LongInstructions",
     "a, b = 'x', 'x' for i = 1, 26 do a = a .. a b = b .. b end\n"
     "function attack() while a == b do end end",
     "it ran past 0."},
    // The game's look-up of the global runs the globals' __index.
    {"GlobalsIndexNeverReturns",
     "attack = nil setmetatable(_G, {__index = function(t, k)"
     " if k == 'attack' then while true do end end end})",
     "it ran past "},
    // A 2 MiB chunk, charged before it is compiled: 25 million
    // instructions' worth, past the budget before any of it is compiled.
    {"CompileOfALargeChunk",
     "local s = ('x=1 '):rep(524288)\n"
     "function attack() return load(s) end",
     "it ran past 20000000 instructions"},
    // 300 KB whose compile costs more than its size: a chain of "or" whose
    // list of jumps the compiler walks at every term; the clocks stop it
    // between two pieces of the source.
    {"CompileOfALongOrChain",
     "local s = 'return x' .. string.rep(' or x', 60000)\n"
     "function attack() return load(s) end",
     "it ran past 0."},
    // The same handed to load by a function, in one piece.
    {"CompileOfALongOrChainFromAReader",
     "local s = 'return x' .. string.rep(' or x', 60000)\n"
     "function attack() local given return load(function()"
     " if given then return nil end given = true return s end) end",
     "it ran past 0."},
};

TEST_F(Lua, EveryWayPastTheBudgetIsStoppedOnceAndThenSkipped)
{
    boot();
    LuaObject::add_function("KS_slow", ks_slow);
    for (const StopCase &c : stop_cases) {
        SCOPED_TRACE(c.name);
        run_afresh("attack.lua", c.script);
        const double cpu = thread_cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        LuaObject::call_func("attack");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(log_lines_with(std::string("Script attack stopped: ") + c.reason), 1)
            << log.text();
        // The stop came within the bounds: 0.5 s of processor time (and the
        // few milliseconds between two looks), 3 s of wall time in all.
        EXPECT_LT(thread_cpu_seconds() - cpu, 0.6);
        EXPECT_LT(took.count(), 3.1);
        LuaObject::call_func("attack");
        EXPECT_EQ(log_lines_with("Script attack stopped: "), 1) << "skipped";
        // The next call has its whole budget.
        EXPECT_EQ(LuaObject::get_str_func("echo", "after"), "after");
        run_afresh("plain.lua", "setmetatable(_G, nil)");
    }
    EXPECT_EQ(dialog_count(), 0) << read_whole_file(dialogs);
}

// A metatable on the globals: the game's look-ups (a call by name, an event
// call, a text call) and its own writes (a native function added) either
// read raw or run the script's metamethod inside the protected call. None
// aborts the process ("unprotected error"), none hangs, each global shows
// at most one dialog, and a global that is there is called as ever.
struct GlobalsCase {
    const char *name;
    const char *script;
};

const GlobalsCase globals_cases[] = {
    {"IndexRaises", "setmetatable(_G, {__index = function() error('boom') end})"},
    {"StrictRead",
     "setmetatable(_G, {__index = function(t, k)"
     " error('variable ' .. tostring(k) .. ' is not declared', 2) end})"},
    {"NewindexNeverReturns", "setmetatable(_G, {__newindex = function() while true do end end})"},
    {"NewindexRaises", "setmetatable(_G, {__newindex = function() error('boom') end})"},
    {"StrictWrite",
     "setmetatable(_G, {__newindex = function(t, k) error('assign to undeclared ' .. k, 2) end})"},
};

TEST_F(Lua, AMetatableOnTheGlobalsNeitherHangsNorAbortsTheGame)
{
    boot();
    for (const GlobalsCase &c : globals_cases) {
        SCOPED_TRACE(c.name);
        scratch.write("dialogs.log", "");
        run_afresh("globals.lua", c.script);
        LuaObject::forget_failing_calls();
        const double cpu = thread_cpu_seconds();
        LuaObject::call_func("absent");
        LuaObject::call_event_func("absent");
        LuaObject::call_event_func("absent");
        EXPECT_EQ(LuaObject::get_str_func("absent", "x"), "");
        LuaObject::add_function("KS_added", ks_test);
        EXPECT_LT(thread_cpu_seconds() - cpu, 0.6);
        EXPECT_LE(dialog_count(), 1) << read_whole_file(dialogs);
        EXPECT_EQ(LuaObject::get_str_func("echo", "still"), "still");
        run_afresh("plain.lua", "setmetatable(_G, nil)\n"
                                "function added() return type(rawget(_G, 'KS_added')) end");
        EXPECT_EQ(LuaObject::get_str_func("added"), "function");
    }
}

// A global that fails with a new message on every call shows one dialog
// until the failures are forgotten (a level load); the rest is logged.
TEST_F(Lua, AGlobalFailingAnewEveryCallShowsOneDialog)
{
    boot();
    run_afresh("fails.lua", "n = 0 function fails() n = n + 1 error('failure ' .. n) end");
    LuaObject::forget_failing_calls();
    for (int i = 0; i < 30; i++)
        LuaObject::call_func("fails");
    EXPECT_EQ(dialog_count(), 1) << read_whole_file(dialogs);
    EXPECT_NE(read_whole_file(dialogs).find("failure 1"), std::string::npos);
    EXPECT_TRUE(log.contains("failure 1")) << log.text();
    LuaObject::forget_failing_calls();
    LuaObject::call_func("fails");
    EXPECT_EQ(dialog_count(), 2);
    EXPECT_NE(read_whole_file(dialogs).find("failure 31"), std::string::npos);
}

// A chunk costs its compile by its size, 12 instructions a byte, before it
// is compiled: 1 MiB (12.6 million) compiles within a call's 20 million,
// 2 MiB is stopped before any of it is compiled, as text and read from a
// file or a reader function alike.
TEST_F(Lua, CompilingIsChargedBySizeBeforeItStarts)
{
    boot();
    run_afresh("chunks.lua", R"(
function chunk(mib) return ("x=1 "):rep(mib * 262144) end
function from_text(mib) return tostring(load(chunk(mib)) ~= nil) end
function from_reader(mib)
    local s, done = chunk(mib), false
    return tostring(load(function() if done then return nil end done = true return s end) ~= nil)
end
)");
    // What the two 1 MiB compiles cost here is the yardstick (a sanitizer's
    // build runs all of it several times slower).
    double cpu = thread_cpu_seconds();
    EXPECT_EQ(LuaObject::get_str_func("from_text", 1), "true");
    EXPECT_EQ(LuaObject::get_str_func("from_reader", 1), "true");
    const double compiled = thread_cpu_seconds() - cpu;
    cpu = thread_cpu_seconds();
    EXPECT_EQ(LuaObject::get_str_func("from_text", 2), "");
    EXPECT_EQ(log_lines_with("Script from_text stopped: it ran past 20000000 instructions"), 1)
        << log.text();
    EXPECT_EQ(LuaObject::get_str_func("from_reader", 2), "");
    EXPECT_EQ(log_lines_with("Script from_reader stopped: it ran past 20000000 instructions"),
              1)
        << log.text();
    // Neither compiled its 2 MiB: compiled, the two would cost twice what
    // the two of 1 MiB did; stopped, only the making of their text.
    EXPECT_LT(thread_cpu_seconds() - cpu, compiled);
    scratch.write("big.lua", std::string(2u << 20, ' ') + "\n");
    run_afresh("file.lua", "function from_file() return tostring(loadfile('big.lua') ~= nil) end");
    EXPECT_EQ(LuaObject::get_str_func("from_file"), "");
    EXPECT_EQ(log_lines_with("Script from_file stopped: it ran past 20000000 instructions"), 1)
        << log.text();
}

double thread_cpu_seconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Native calls that wait (as a script's call does when the machine is busy
// and the game barely runs) or that work, for the seconds given.
int ks_wait(lua_State *L)
{
    const double seconds = lua_tonumber(L, 1);
    LuaObject::SaveState state;
    LuaObject::pre_func_call(&state);
    LuaObject::charge(1000);
    platform_sleep(seconds);
    return LuaObject::post_func_call(&state);
}

int ks_work(lua_State *L)
{
    const double seconds = lua_tonumber(L, 1);
    LuaObject::SaveState state;
    LuaObject::pre_func_call(&state);
    LuaObject::charge(1000);
    const double end = thread_cpu_seconds() + seconds;
    while (thread_cpu_seconds() < end) {
    }
    return LuaObject::post_func_call(&state);
}

struct TimeCase {
    const char *name;
    const char *script; // defines spend()
    // The bound it is stopped by: "" none, "cpu" the processor time (or the
    // wall clock, where the machine was too busy to give it that time),
    // "wall" the wall clock.
    const char *bound;
};

// A call is bounded by the processor time it spends, 0.5 s, and by the
// wall time it takes, 0.8 s: one that only waits (for a busy machine, say)
// past 0.5 s goes on.
const TimeCase time_cases[] = {
    {"WaitsPastTheProcessorBound", "function spend() for i = 1, 8 do KS_wait(0.075) end end", ""},
    {"WaitsForEver", "function spend() while true do KS_wait(0.01) end end", "wall"},
    {"WorksForEver", "function spend() while true do KS_work(0.01) end end", "cpu"},
};

TEST_F(Lua, ACallIsBoundedByTheTimeItWorksAndTheTimeItTakes)
{
    boot();
    LuaObject::add_function("KS_wait", ks_wait);
    LuaObject::add_function("KS_work", ks_work);
    for (const TimeCase &c : time_cases) {
        SCOPED_TRACE(c.name);
        run_afresh("spend.lua", c.script);
        const double cpu = thread_cpu_seconds();
        LuaObject::call_func("spend");
        const double used = thread_cpu_seconds() - cpu;
        const bool by_cpu = log_lines_with("Script spend stopped: it ran past 0.5 s of processor time") == 1;
        const bool by_wall = log_lines_with("Script spend stopped: it ran past 0.8 s;") == 1;
        const std::string bound = c.bound;
        if (bound.empty()) {
            EXPECT_EQ(log_lines_with("Script spend stopped"), 0) << log.text();
        } else if (bound == "wall") {
            EXPECT_TRUE(by_wall) << log.text();
        } else {
            EXPECT_TRUE(by_cpu || by_wall) << log.text();
        }
        // Whichever bound it names was the one reached first.
        if (by_cpu) {
            EXPECT_GE(used, 0.5);
        }
        if (by_wall) {
            EXPECT_LT(used, 0.6);
        }
    }
}

// Threads that spin on one processor, the calling thread's, and the calling
// thread kept there, until they go.
class BusyProcessor
{
public:
    explicit BusyProcessor(int spinners)
    {
        CPU_ZERO(&cpu);
        CPU_SET(sched_getcpu(), &cpu);
        pthread_getaffinity_np(pthread_self(), sizeof before, &before);
        pthread_setaffinity_np(pthread_self(), sizeof cpu, &cpu);
        for (int i = 0; i < spinners; i++)
            threads.emplace_back([this] {
                pthread_setaffinity_np(pthread_self(), sizeof cpu, &cpu);
                while (!done.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyProcessor()
    {
        done.store(true);
        for (std::thread &t : threads)
            t.join();
        pthread_setaffinity_np(pthread_self(), sizeof before, &before);
    }

private:
    cpu_set_t cpu, before;
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
};

TEST_F(Lua, ACallSlowedByABusyMachineIsNotStopped)
{
    if (platform_thread_waited(platform_thread_id()) < 0.0)
        SKIP_OR_FAIL_WHEN_MISSING("the scheduler's statistics (/proc/self/task/*/schedstat)");
    boot();
    LuaObject::add_function("KS_work", ks_work);
    // 0.15 s of processor time, spread over a wall time past the wall
    // clock's bound (about 1.2 s) by seven threads that share the processor.
    run_afresh("busy.lua", "function spend() for i = 1, 30 do KS_work(0.005) end end");
    const auto start = std::chrono::steady_clock::now();
    {
        BusyProcessor busy(7);
        LuaObject::call_func("spend");
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ASSERT_GT(took.count(), 0.8) << "the call was not slowed: the case shows nothing";
    EXPECT_EQ(log_lines_with("Script spend stopped"), 0) << log.text();
}

TEST_F(Lua, NoStackLevelHandsOutAFunction)
{
    boot();
    // The frames below a mod are the mod loader's; no option, level or
    // default gives a script one of their functions.
    scratch.write("Data/Lua/probe.lua", R"(
found = {}
for level = 0, 12 do
    for _, options in ipairs({"f", "flnStu", "fL", "Sf"}) do
        local ok, info = pcall(debug.getinfo, level, options)
        if ok and info and info.func then found[#found + 1] = level .. options end
    end
    local info = debug.getinfo(level)
    if info and info.func then found[#found + 1] = level .. "default" end
end
function found_list() return table.concat(found, " ") end
function own_source() return debug.getinfo(found_list, "S").short_src end
)");
    LuaObject::push_str("probe.lua");
    LuaObject::call_func("addmod");
    EXPECT_EQ(LuaObject::get_str_func("found_list"), "");
    EXPECT_EQ(LuaObject::get_str_func("own_source"), "Data/Lua/probe.lua");
}

TEST_F(Lua, WorkOutsideEveryCallLeavesNoCountBehind)
{
    boot();
    // A chunk run on its own, past the budget of any call: no later call
    // inherits its count.
    lua_State *L = global_state;
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(luaL_loadstring(L, "for i = 1, 15000000 do end"), LUA_OK);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_OK) << lua_tostring(L, -1);
    }
    EXPECT_EQ(LuaObject::get_str_func("echo", "after"), "after");
    EXPECT_FALSE(log.contains("stopped")) << log.text();
}

TEST_F(Lua, AFinaliserThatNeverReturnsIsStoppedOnceThenSkipped)
{
    boot();
    scratch.write("fin.lua", R"(
runs = 0
function drop()
    setmetatable({}, {__gc = function() runs = runs + 1 while true do end end})
    collectgarbage()
end
function run_count() return tostring(runs) end
)");
    LuaObject::push_str("fin.lua");
    LuaObject::call_func("dofile");
    auto next_update = [] {
        LuaObject::start_gc();
        frame_services.before_update();
    };
    for (int i = 0; i < 3; i++) {
        LuaObject::call_func("drop");
        next_update();
    }
    EXPECT_EQ(LuaObject::get_str_func("run_count"), "1");
    EXPECT_EQ(log_lines_with("Script __gc stopped: "), 1) << log.text();
    // A level load gives finalisers their turn again.
    LuaObject::forget_stopped_calls();
    LuaObject::call_func("drop");
    next_update();
    EXPECT_EQ(LuaObject::get_str_func("run_count"), "2");
}

// Last: it ends the collector for the rest of the process.
TEST_F(Lua, ExitHandlerReleasesTheLockAndEndsTheCollector)
{
    EXPECT_TRUE(gc_thread_running());
    stop_gc_thread(); // with the lock still held, as at an early exit
    EXPECT_FALSE(gc_thread_running());
    LuaObject::stop_gc(); // does not deadlock and starts no second thread
    EXPECT_FALSE(gc_thread_running());
}

} // namespace
