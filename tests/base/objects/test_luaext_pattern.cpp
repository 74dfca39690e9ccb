// The scripts' pattern functions and the charge on the library functions
// whose work grows with their input. Results are checked against values
// worked out from the reference manual and against Lua's own string library
// (a state of the stock library as the oracle); work without end inside one
// call (a backtracking pattern, a search or copy through a long string) is
// stopped by the instruction budget, where the stock library runs for hours.
#include "objects/luaext.h"
#include "objects/luaext_pattern.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
#include <string>
#include <vector>

namespace
{

// Formats every result of a call: strings quoted, errors as "error: ...";
// a gmatch loop's results joined by " | ".
const char *const probes = R"(
local function show(...)
    local out = {}
    for i = 1, select("#", ...) do
        local v = select(i, ...)
        out[i] = type(v) == "string" and ('"' .. v .. '"') or tostring(v)
    end
    return table.concat(out, " ")
end
function probe(f, ...)
    local r = table.pack(pcall(f, ...))
    if not r[1] then return "error: " .. tostring(r[2]) end
    return show(table.unpack(r, 2, r.n))
end
function collect(it)
    local out = {}
    for _ = 1, 100 do
        local r = table.pack(it())
        if r[1] == nil then break end
        out[#out + 1] = show(table.unpack(r, 1, r.n))
    end
    local text = table.concat(out, " | ")
    -- Shown as it is, not as a string.
    return setmetatable({}, {__tostring = function() return text end})
end
function eval(expr) return probe(assert(load("return " .. expr))) end
-- Every function on one subject and pattern.
function all_of(s, p)
    local function swap(...) return select("#", ...) .. table.concat({...}, ",") end
    return table.concat({
        probe(string.find, s, p), probe(string.find, s, p, 2), probe(string.find, s, p, -2),
        probe(string.match, s, p), probe(string.match, s, p, 3),
        probe(function() return tostring(collect(s:gmatch(p))) end),
        probe(string.gsub, s, p, "<%0>"), probe(string.gsub, s, p, "[%1]", 2),
        probe(string.gsub, s, p, swap), probe(string.gsub, s, p, {a = "A", [1] = "one"}),
    }, " ; ")
end
)";

// A state of its own with the base, string and table libraries.
struct State {
    lua_State *L = luaL_newstate();
    explicit State(bool bounded)
    {
        luaL_openlibs(L);
        if (bounded)
            lua_install_bounded_library(L, &LuaObject::charge);
        if (luaL_dostring(L, probes) != LUA_OK)
            ADD_FAILURE() << lua_tostring(L, -1);
    }
    ~State() { lua_close(L); }
    State(const State &) = delete;
    State &operator=(const State &) = delete;

    std::string call(const char *fn, const std::string &a, const std::string *b = nullptr)
    {
        lua_getglobal(L, fn);
        lua_pushlstring(L, a.data(), a.size());
        if (b != nullptr)
            lua_pushlstring(L, b->data(), b->size());
        if (lua_pcall(L, b != nullptr ? 2 : 1, 1, 0) != LUA_OK) {
            std::string e = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "probe failed: " + e;
        }
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        // An error raised in the chunk's own line names the chunk first.
        const std::string chunk = "error: [string ";
        const size_t line = out.find("]:1: ");
        if (out.compare(0, chunk.size(), chunk) == 0 && line != std::string::npos)
            out.replace(0, line + 5, "error: ");
        return out;
    }
};

struct Case {
    const char *expr;
    const char *expected;
};

// Worked out by hand from the manual (section 6.4.1 and the functions).
const Case conformance[] = {
    // find: positions, init, plain.
    {R"~(("hello world"):find("o w"))~", "5 7"},
    {R"~(("hello world"):find("o", 6))~", "8 8"},
    {R"~(("hello"):find("l+"))~", "3 4"},
    {R"~(("hello"):find("xyz"))~", "nil"},
    {R"~(("hello"):find("", 10))~", "nil"},
    {R"~(("hello"):find("", 6))~", "6 5"},
    {R"~(("hello"):find("h", -10))~", "1 1"},
    {R"~(("hello"):find("l", -2))~", "4 4"},
    {R"~(("a.b"):find(".", 1, true))~", "2 2"},
    {R"~(("a+b"):find("+", 1, true))~", "2 2"},
    {R"~(("key=val"):find("(%w+)=(%w+)"))~", R"~(1 7 "key" "val")~"},
    {R"~(("abc"):find("()b()"))~", "2 2 2 3"},
    {R"~(("aaa"):find("^a", 2))~", "2 2"},
    {R"~(("baa"):find("^a"))~", "nil"},
    {R"~(("a\0b"):find("%z"))~", "2 2"},
    // match: classes, sets, quantifiers, anchors, captures.
    {R"~(("  trim  "):match("^%s*(.-)%s*$"))~", R"~("trim")~"},
    {R"~(("2024-01-15"):match("(%d+)-(%d+)-(%d+)"))~", R"~("2024" "01" "15")~"},
    {R"~(("hello"):match(".-l"))~", R"~("hel")~"},
    {R"~(("hello"):match(".*l"))~", R"~("hell")~"},
    {R"~(("abc"):match("a?b?c?d?"))~", R"~("abc")~"},
    {R"~(("THE (quick) fox"):match("%((%a+)%)"))~", R"~("quick")~"},
    {R"~(("f(a(b)c)d"):match("%b()"))~", R"~("(a(b)c)")~"},
    {R"~(("THE quick"):match("%f[%a]%a+", 4))~", R"~("quick")~"},
    {R"~(("hello hello"):match("(h%a+) %1"))~", R"~("hello")~"},
    {R"~(("abab"):match("^(ab)%1$"))~", R"~("ab")~"},
    {R"~(("x = 10"):match("^(%a+)%s*=%s*(%d+)$"))~", R"~("x" "10")~"},
    {R"~(("a$b"):match("a$b"))~", R"~("a$b")~"},
    {R"~(("ab"):match("b$"))~", R"~("b")~"},
    {R"~(("[x]"):match("[]]"))~", R"~("]")~"},
    {R"~(("a-b"):match("[a%-]+"))~", R"~("a-")~"},
    {R"~(("a1_B!"):match("[%w_]+"))~", R"~("a1_B")~"},
    {R"~(("Hello"):match("[^%l]"))~", R"~("H")~"},
    {R"~(("x7y"):match("%D%d%D"))~", R"~("x7y")~"},
    {R"~(("abcd"):gsub("[b-c]", "#"))~", R"~("a##d" 2)~"},
    // The subject's edges count as '\0' for a frontier.
    {R"~(("ab cd"):gsub("%f[%W]", "|"))~", R"~("ab| cd|" 2)~"},
    {R"~(("hello"):find("%f[%z]"))~", "6 5"},
    {R"~(("b-e"):match("[a-c]%p[d-f]"))~", R"~("b-e")~"},
    {R"~(("hello"):match("()ll()"))~", "3 5"},
    {R"~(("abc"):match("b", 10))~", "nil"},
    {R"~(("100%d"):match("%%d"))~", R"~("%d")~"},
    // The errors.
    {R"~(("x"):match("("))~", "error: unfinished capture"},
    {R"~(("x"):match("%"))~", "error: malformed pattern (ends with '%')"},
    {R"~(("x"):match("[a"))~", "error: malformed pattern (missing ']')"},
    {R"~(("x"):match(")"))~", "error: invalid pattern capture"},
    {R"~(("x"):match("%1"))~", "error: invalid capture index %1"},
    {R"~(("x"):match("%b"))~", "error: malformed pattern (missing arguments to '%b')"},
    {R"~(("x"):match("%fa"))~", "error: missing '[' after '%f' in pattern"},
    {R"~(("x"):match(("()"):rep(33)))~", "error: too many captures"},
    {R"~(("a"):rep(300):match(("a?"):rep(250)))~", "error: pattern too complex"},
    // gmatch: no init, '^' is an ordinary character, empty matches.
    {R"~(collect(("one two  three"):gmatch("%a+")))~", R"~("one" | "two" | "three")~"},
    {R"~(collect(("k1=v1, k2=v2"):gmatch("(%w+)=(%w+)")))~",
     R"~("k1" "v1" | "k2" "v2")~"},
    {R"~(collect(("abc"):gmatch("")))~", R"~("" | "" | "" | "")~"},
    {R"~(collect(("a^b"):gmatch("^b")))~", R"~("^b")~"},
    {R"~(collect(("abc"):gmatch("()")))~", "1 | 2 | 3 | 4"},
    {R"~(collect(("aaa"):gmatch("a*")))~", R"~("aaa")~"},
    // gsub: replacement strings, tables, functions, counts.
    {R"~(("hello world"):gsub("o", "0"))~", R"~("hell0 w0rld" 2)~"},
    {R"~(("hello world"):gsub("(%w+)", "<%1>"))~", R"~("<hello> <world>" 2)~"},
    {R"~(("hello world"):gsub("%w+", "%0 %0", 1))~", R"~("hello hello world" 1)~"},
    {R"~(("abc"):gsub("", "-"))~", R"~("-a-b-c-" 4)~"},
    {R"~(("abc"):gsub("x*", "-"))~", R"~("-a-b-c-" 4)~"},
    {R"~(("hello"):gsub("l+", function(s) return #s end))~", R"~("he2o" 1)~"},
    {R"~(("$name is $age"):gsub("%$(%w+)", {name = "Ann", age = 7}))~",
     R"~("Ann is 7" 2)~"},
    {R"~(("abc"):gsub("%w", {a = 1, b = true}))~",
     "error: invalid replacement value (a boolean)"},
    {R"~(("abc"):gsub("%w", {a = false}))~", R"~("abc" 3)~"},
    {R"~(("abc"):gsub("b", function() end))~", R"~("abc" 1)~"},
    {R"~(("abc"):gsub("b", "%2"))~", "error: invalid capture index %2"},
    {R"~(("abc"):gsub("b", "%"))~", "error: invalid use of '%' in replacement string"},
    {R"~(("abc"):gsub("b", "%x"))~", "error: invalid use of '%' in replacement string"},
    {R"~(("abc"):gsub("b", "100%%"))~", R"~("a100%c" 1)~"},
    {R"~(("abc"):gsub("(b)", "%1%1"))~", R"~("abbc" 1)~"},
    {R"~(("abc"):gsub("b", "[%1]"))~", R"~("a[b]c" 1)~"},
    {R"~(("hello world"):gsub("^h", "H"))~", R"~("Hello world" 1)~"},
    {R"~(("abc"):gsub("%w", "%0", 2))~", R"~("abc" 2)~"},
    {R"~(("abc"):gsub("()", "%1"))~", R"~("1a2b3c4" 4)~"},
    {R"~(("he"):gsub("(h)(e)", "%2%1"))~", R"~("eh" 1)~"},
    {R"~(string.gsub("abc", "b", true))~",
     "error: bad argument #3 to 'gsub' (string/function/table expected)"},
    // The charged library functions give what they gave.
    {R"~(("abc"):rep(3, ","))~", R"~("abc,abc,abc")~"},
    {R"~(("ab"):rep(0))~", R"~("")~"},
    {R"~(("hello"):sub(2, -2))~", R"~("ell")~"},
    {R"~(("Hello"):upper() .. ("Hello"):lower() .. ("abc"):reverse())~",
     R"~("HELLOhellocba")~"},
    {R"~(table.concat({1, "a", 2}, "-"))~", R"~("1-a-2")~"},
    {R"~(("ab"):byte(1, -1))~", "97 98"},
    {R"~(string.char(104, 105))~", R"~("hi")~"},
    {R"~(string.format("%d-%s", 7, "x"))~", R"~("7-x")~"},
    {R"~(select(2, "a", "b", "c"))~", R"~("b" "c")~"},
    {R"~(table.unpack({1, 2, 3}, 2))~", "2 3"},
    {R"~(tonumber("0x10"), tonumber("z", 36))~", "16 35"},
    {R"~((function() local t = {3, 1, 2} table.sort(t) return table.concat(t, ",") end)())~",
     R"~("1,2,3")~"},
    {R"~((function() local t = {1, 2, 3} table.insert(t, 1, 0) table.remove(t, 2)
        return table.concat(t, ",") end)())~",
     R"~("0,2,3")~"},
    {R"~(string.rep())~",
     "error: bad argument #1 to 'rep' (string expected, got no value)"},
};

TEST(Patterns, ResultsAndErrorsFollowTheManual)
{
    State ours(true);
    State stock(false);
    for (const Case &c : conformance) {
        EXPECT_EQ(ours.call("eval", c.expr), c.expected) << c.expr;
        // The row itself, checked against Lua's own library.
        EXPECT_EQ(stock.call("eval", c.expr), c.expected) << "stock: " << c.expr;
    }
}

// Small patterns and subjects made from the pieces of the pattern language
// (none can backtrack for long): every function gives what Lua's own does,
// errors included.
TEST(Patterns, GeneratedPatternsMatchAsLuasOwn)
{
    // Mostly items that match the subjects' characters, now and then one
    // that is malformed or refers to a capture that is not there.
    const char *const common[] = {
        "a",    "b",      ".",      "%a",     "%d",      "%s",   "%W",  "[ab]",
        "[^a]", "[a-c]",  "[b-c]",  "[%d.]",  "%.",      "(a)",  "(.)", "()",
        "%b()", "%f[%w]", "%f[%W]", "%f[%z]", "%f[^%s]", "[%]]", "1",   "%z"};
    const char *const rare[] = {"%1", "(a%1)", "(", ")", "[", "%", "$", "^"};
    const char *const quantifiers[] = {"", "", "", "*", "+", "-", "?"};
    const char subject_chars[] = "aabc1 .()";
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    State ours(true);
    State stock(false);
    int matched = 0;
    const int cases = 2000;
    for (int i = 0; i < cases; i++) {
        std::string p;
        if (next(5) == 0)
            p += "^";
        for (uint32_t k = 0, n = 1 + next(3); k < n; k++) {
            if (next(8) == 0)
                p += rare[next(sizeof(rare) / sizeof(*rare))];
            else
                p += common[next(sizeof(common) / sizeof(*common))];
            p += quantifiers[next(sizeof(quantifiers) / sizeof(*quantifiers))];
        }
        if (next(5) == 0)
            p += "$";
        std::string s;
        for (uint32_t k = 0, n = next(11); k < n; k++)
            s += subject_chars[next(sizeof(subject_chars) - 1)];
        const std::string expected = stock.call("all_of", s, &p);
        EXPECT_EQ(ours.call("all_of", s, &p), expected)
            << "subject '" << s << "' pattern '" << p << "'";
        // find with init 1 found something.
        if (expected.compare(0, 3, "nil") != 0 && expected.compare(0, 6, "error:") != 0)
            matched++;
    }
    // Not mostly misses and errors.
    EXPECT_GT(matched, cases / 4);
}

// The game's own state under its budget: each row runs as a global the game
// calls, and either returns or is stopped (the log says which).
class Bounded : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(luaL_dostring(global_state,
                                "function run(code) return assert(load(code))() end"),
                  LUA_OK);
    }
    void TearDown() override
    {
        LuaObject::set_instruction_limit(limit);
        LuaObject::forget_stopped_calls();
        lua_pushnil(global_state);
        lua_setglobal(global_state, "run");
        // The game's collector thread is not running here.
        lua_gc(global_state, LUA_GCCOLLECT, 0);
    }

    bool stopped(const std::string &code)
    {
        log.clear();
        LuaObject::push_str(code);
        LuaObject::call_func("run");
        return log.contains("Script run stopped: it ran past ");
    }

    const uint64_t limit = LuaObject::get_instruction_limit();
    LogCapture log;
};

// Patterns whose stock matcher backtracks for hours or more on these
// subjects; each is stopped by a small budget.
const char *const pathological[] = {
    R"~(string.find(("a"):rep(40), ("a*"):rep(40) .. "b"))~",
    R"~(string.match(("a"):rep(30), ("a?"):rep(30) .. ("a"):rep(30) .. "b"))~",
    R"~(string.find(("("):rep(1 << 20), "%b()"))~",
    R"~(string.match(("a"):rep(5000), (".-"):rep(8) .. "b"))~",
    R"~(string.find(("ab "):rep(3000), ("%f[%w]%w*.-"):rep(6) .. "!"))~",
    R"~(string.match(("a"):rep(3000), "(a*)(a*)(a*)%1%2%3b"))~",
    R"~(for _ in ("a"):rep(5000):gmatch(("a*"):rep(5) .. "b") do end)~",
    R"~(string.gsub(("a"):rep(3000), ("a-"):rep(6) .. "b", ""))~",
    R"~(string.find(("x"):rep(1 << 20), "[" .. ("y"):rep(1 << 20) .. "]"))~",
};

TEST_F(Bounded, BacktrackingPatternsAreStoppedByTheBudget)
{
    LuaObject::set_instruction_limit(200000);
    for (const char *code : pathological) {
        EXPECT_TRUE(stopped(code)) << code << "\n" << log.text();
        LuaObject::forget_stopped_calls();
    }
}

// Calls through long strings and tables, each quick alone, in loops that
// only the budget ends (the stock functions are invisible to the count
// hook: a loop of them runs for minutes). The long strings are made by
// doubling, which costs a few instructions.
const char *const long_work[] = {
    "local s = 'a' for _ = 1, 24 do s = s .. s end while true do s:find('b', 1, true) "
    "end",
    "local s = 'a' for _ = 1, 24 do s = s .. s end while true do s:find('ab', 1, true) "
    "end",
    "local s = 'a' for _ = 1, 24 do s = s .. s end while true do s:find('ab') end",
    "local s = 'a' for _ = 1, 24 do s = s .. s end while true do s:sub(2) end",
    "local s = 'a' for _ = 1, 24 do s = s .. s end while true do s:upper() end",
    "local s = 'a' for _ = 1, 24 do s = s .. s end while true do s:reverse() end",
    "local s = 'a' for _ = 1, 24 do s = s .. s end while true do string.format('%s', s) "
    "end",
    "local s = '1' for _ = 1, 24 do s = s .. s end while true do tonumber(s) end",
    "local s = 'a' for _ = 1, 24 do s = s .. s end while true do s:gsub('b', '') end",
    "local s = 'a' for _ = 1, 24 do s = s .. s end while true do s:match('.*') end",
    "local s = 'a' for _ = 1, 24 do s = s .. s end while true do s:rep(2) end",
    "local s = 'a' for _ = 1, 24 do s = s .. s end while true do rawequal(s, s:sub(1)) "
    "end",
    "string.rep('', 1 << 60)",
    "while true do string.pack('c100000', '') end",
    "local t = {} for i = 1, 1 << 16 do t[i] = 'x' end while true do table.concat(t) end",
    "local t = {} for i = 1, 1 << 16 do t[i] = i end while true do table.sort(t) end",
    "local t = {} for i = 1, 1 << 16 do t[i] = i end while true do table.insert(t, 1, 0) "
    "table.remove(t, 1) end",
    "local t = {} for i = 1, 1 << 16 do t[i] = i end while true do table.unpack(t) end",
    "local t = {} for i = 1, 1 << 16 do t[i] = i end while true do select(2, "
    "table.unpack(t)) end",
    "local t = {} for i = 1, 1 << 16 do t[i] = {} end while true do collectgarbage() end",
};

TEST_F(Bounded, LongCallsInLoopsAreStoppedByTheBudget)
{
    LuaObject::set_instruction_limit(2000000);
    for (const char *code : long_work) {
        EXPECT_TRUE(stopped(code)) << code << "\n" << log.text();
        LuaObject::forget_stopped_calls();
        lua_gc(global_state, LUA_GCCOLLECT, 0);
    }
}

// The case as a mod meets it: the default budget, a plain find through
// 64 MiB in a loop.
TEST_F(Bounded, PlainFindsThroughALongStringStopUnderTheDefaultBudget)
{
    EXPECT_TRUE(stopped("local s = 'a' for _ = 1, 26 do s = s .. s end "
                        "while true do s:find('b', 1, true) end"))
        << log.text();
}

// What the sample's scripts do with patterns costs what their instructions
// would: the budget is left nearly whole.
TEST_F(Bounded, ShortMatchesCostAboutAnInstructionEach)
{
    LuaObject::take_largest_call();
    EXPECT_FALSE(stopped(R"(
        for i = 1, 1000 do
            local x, y = ("12,34"):match("^(%d+),(%d+)$")
            local ok = ("brush_name.png"):match("^[%w_%-]+%.png$")
            for ch in string.gmatch("h\195\169llo", "[%z\1-\127\194-\244][\128-\191]*") do end
        end)"));
    const uint64_t used = LuaObject::take_largest_call();
    // About 20 instructions of the loop itself a pass, and the matcher's
    // work: some 60 steps, the sets' bytes, the captures and the iterator.
    EXPECT_GT(used, 60000u);
    EXPECT_LT(used, 400000u);
}

} // namespace
