// The script bridge's per-call costs, each beside a bare lua_pcall (or a
// plain table read) of the same work as its ratio: a call of a script
// global by name with two arguments and one result (also without the
// instruction budget's hook), a script that calls a script-callable
// function and back, and a read through an object proxy; how long a
// global that never returns runs before the budget stops it; and a call by
// name through the gateway against one with its look-up outside it.
#include "fixedvalue.h"
#include "frameobject.h"
#include "objects/luaext.h"

#include "alternate.h"

#include <benchmark/benchmark.h>
#include <lauxlib.h>
#include <lua.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

const int READS = 1000;

const char *const script = R"(
function add(a, b) return a + b end
function endless() while true do end end
function roundtrip(a, b) return KS_bench(a, b) end
function read_x(p)
    local s = 0
    for i = 1, 1000 do s = s + p.x end
    return s
end
)";

int ks_bench(lua_State *)
{
    LuaObject::SaveState state;
    LuaObject::pre_func_call(&state);
    double a = LuaObject::get_int(1);
    double b = LuaObject::get_int(2);
    LuaObject::push_int_return(a + b);
    return LuaObject::post_func_call(&state);
}

// The state as a frame update sees it: functions loaded, lock held.
struct Setup {
    FrameObject object{10, 20, 5};
    Setup()
    {
        LuaObject::stop_gc();
        LuaObject::add_function("KS_bench", ks_bench);
        lua_State *L = global_state;
        if (luaL_dostring(L, script) != LUA_OK) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            std::exit(1);
        }
        lua_pushnumber(L, double(FixedValue(&object)));
        lua_setglobal(L, "h");
        luaL_dostring(L, "proxy = kesh.newObject(h); plain = {x = 10}");
    }
    ~Setup()
    {
        LuaObject::start_gc();
        stop_gc_thread();
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

// The same as call_func and get_int_return, with nothing around it.
int bare_call(lua_State *L, const char *name, int a, int b)
{
    lua_getglobal(L, name);
    lua_pushinteger(L, a);
    lua_pushinteger(L, b);
    lua_pcall(L, 2, 1, 0);
    int r = int(lua_tointegerx(L, -1, nullptr));
    lua_pop(L, 1);
    return r;
}

// Names as the event code holds them: interned strings made at start-up.
const std::string add_name = "add";
const std::string roundtrip_name = "roundtrip";

int bridge_call(const std::string &name, int a, int b)
{
    LuaObject::push_int(a);
    LuaObject::push_int(b);
    LuaObject::call_func(name);
    return LuaObject::get_int_return(1);
}

void BM_CallByName(benchmark::State &state)
{
    setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(bridge_call(add_name, 1, 2));
}
BENCHMARK(BM_CallByName);

// The same without the instruction budget's hook: the hook's cost.
void BM_CallByNameWithoutHook(benchmark::State &state)
{
    setup();
    const uint64_t limit = LuaObject::get_instruction_limit();
    LuaObject::set_instruction_limit(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(bridge_call(add_name, 1, 2));
    LuaObject::set_instruction_limit(limit);
}
BENCHMARK(BM_CallByNameWithoutHook);

// A global that never returns, called by name: the time the instruction
// budget lets it run before it is stopped. Forgotten after each stop, so
// every call runs to the limit.
void BM_EndlessGlobalStopped(benchmark::State &state)
{
    setup();
    for (auto _ : state) {
        LuaObject::call_func("endless");
        LuaObject::forget_stopped_calls();
    }
    state.counters["limit"] = double(LuaObject::get_instruction_limit());
}
BENCHMARK(BM_EndlessGlobalStopped)->Unit(benchmark::kMillisecond);

// The gateway's cost: blocks of calls by name through it and with the
// look-up and arguments outside it (as before it), alternating, the medians
// of the blocks' times per call and the median of the pairs' ratios.
void BM_CallByNameGatewayAgainstWithout(benchmark::State &state)
{
    setup();
    const int calls = 200000;
    Alternated t;
    for (auto _ : state) {
        t = alternate(9, calls, [&](int outside) {
            LuaObject::set_calls_outside_the_gateway(outside != 0);
            for (int i = 0; i < calls; i++)
                benchmark::DoNotOptimize(bridge_call(add_name, 1, 2));
        });
        LuaObject::set_calls_outside_the_gateway(false);
    }
    state.counters["with_ns"] = t.first * 1e9;
    state.counters["without_ns"] = t.second * 1e9;
    state.counters["ratio"] = t.ratio;
}
BENCHMARK(BM_CallByNameGatewayAgainstWithout)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CallByNameBarePcall(benchmark::State &state)
{
    setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(bare_call(global_state, "add", 1, 2));
}
BENCHMARK(BM_CallByNameBarePcall);

void BM_ScriptCallableRoundTrip(benchmark::State &state)
{
    setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(bridge_call(roundtrip_name, 1, 2));
}
BENCHMARK(BM_ScriptCallableRoundTrip);

void BM_ScriptCallableRoundTripBarePcall(benchmark::State &state)
{
    setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(bare_call(global_state, "roundtrip", 1, 2));
}
BENCHMARK(BM_ScriptCallableRoundTripBarePcall);

// A script loop of READS reads; the counter is the time of one read.
void read_loop(benchmark::State &state, const char *global)
{
    setup();
    lua_State *L = global_state;
    for (auto _ : state) {
        lua_getglobal(L, "read_x");
        lua_getglobal(L, global);
        lua_pcall(L, 1, 1, 0);
        benchmark::DoNotOptimize(lua_tointegerx(L, -1, nullptr));
        lua_pop(L, 1);
    }
    state.counters["per_read"] =
        benchmark::Counter(double(state.iterations()) * READS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProxyRead(benchmark::State &state)
{
    read_loop(state, "proxy");
}
BENCHMARK(BM_ProxyRead)->Unit(benchmark::kMicrosecond);

void BM_PlainTableRead(benchmark::State &state)
{
    read_loop(state, "plain");
}
BENCHMARK(BM_PlainTableRead)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
