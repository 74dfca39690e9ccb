// What a live Lua heap of small tables (a script's array of empty tables,
// the hostile mod's heap) costs the ticks, at sizes up to the heap's cap.
// BM_CollectorHoldsTheTick: the frame update takes the collector lock once
// a tick, as the game does, for 5 s while the collector thread walks the
// heap: longest_wait_ms is the longest a tick waited for the lock,
// cycle_s the time the thread took to give back the heap once the script
// let go of it (the cycle under way, then a whole one). BM_FullCollection:
// a script's collectgarbage("collect") on the same heap, per KiB, which is
// what the bounded library charges for it.
#include "objects/luaext.h"
#include "platform.h"

#include <benchmark/benchmark.h>
#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// With the lock held: an array of empty tables until the heap holds mib MiB.
void make_heap(lua_State *L, int mib)
{
    const std::string script = "hold = {} local n = 0 while collectgarbage('count') < " +
                               std::to_string(mib * 1024) +
                               " do for i = 1, 10000 do n = n + 1 hold[n] = {} end end";
    if (luaL_dostring(L, script.c_str()) != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::exit(1);
    }
}

void drop_heap(lua_State *L)
{
    luaL_dostring(L, "hold = nil");
    lua_gc(L, LUA_GCCOLLECT, 0);
}

void BM_CollectorHoldsTheTick(benchmark::State &state)
{
    const int mib = int(state.range(0));
    lua_State *L = global_state;
    for (auto _ : state) {
        LuaObject::stop_gc();
        make_heap(L, mib);
        LuaObject::start_gc();
        double longest = 0.0;
        const double end = now() + 5.0;
        while (now() < end) {
            const double asked = now();
            LuaObject::stop_gc();
            longest = std::max(longest, now() - asked);
            LuaObject::start_gc();
            platform_sleep(1.0 / 60.0 - 0.004); // the draw and the limiter's wait
        }
        LuaObject::stop_gc();
        const double full = lua_gc(L, LUA_GCCOUNT, 0);
        luaL_dostring(L, "hold = nil");
        LuaObject::start_gc();
        const double dropped = now();
        double cycle = -1.0;
        while (now() - dropped < 60.0) {
            platform_sleep(0.01);
            LuaObject::stop_gc();
            const bool back = lua_gc(L, LUA_GCCOUNT, 0) < full / 4;
            LuaObject::start_gc();
            if (back) {
                cycle = now() - dropped;
                break;
            }
        }
        state.counters["longest_wait_ms"] = longest * 1000.0;
        state.counters["cycle_s"] = cycle;
        LuaObject::stop_gc();
        drop_heap(L);
        LuaObject::start_gc();
    }
}
BENCHMARK(BM_CollectorHoldsTheTick)
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Arg(448)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_FullCollection(benchmark::State &state)
{
    const int mib = int(state.range(0));
    lua_State *L = global_state;
    LuaObject::stop_gc();
    make_heap(L, mib);
    const double kib = lua_gc(L, LUA_GCCOUNT, 0);
    for (auto _ : state)
        lua_gc(L, LUA_GCCOLLECT, 0);
    state.counters["us_per_KiB"] = benchmark::Counter(
        kib * double(state.iterations()) * 1e-6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    drop_heap(L);
    LuaObject::start_gc();
}
BENCHMARK(BM_FullCollection)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    LuaObject::stop_gc();
    LuaObject::start_gc();
    stop_gc_thread();
    return 0;
}
