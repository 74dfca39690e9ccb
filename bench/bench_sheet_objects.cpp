// A turn of a level of 2,000 units in which every unit's script calls
// KS_findfixed once on its own handle and does nothing else: the sheet calls
// the script global that runs the turn through the bridge, as the turn's
// script calls go. Beside it the same turn with KS_findunit_fixed, whose
// answer has no tables, for the share of the two result tables. The Lua
// garbage of a turn is collected untimed after it, as the collector thread
// does between frames; allocations per turn are counted too.
#include "benchframe.h"
#include "frame.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "objects/luaext.h"
#include "run.h"

#include "alloc_count.h"

#include <benchmark/benchmark.h>
#include <lauxlib.h>
#include <lua.h>

#include <cstdio>
#include <cstdlib>

namespace
{

const int UNITS = 2000;

void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Frames &frame = bench_frame();
    // Registers the script-callable functions, as the first frame start does.
    frame.on_frame_1_init();
    static const ObjectCreator creators[] = {create_object000_3, create_object010_12,
                                             create_object020_29, create_object057_9,
                                             create_object124_200};
    for (int i = 0; i < UNITS; i++)
        frame.add_object(creators[i % 5]((i % 35) * 24, (i / 35) * 24), 1);
    frame.group_play = 1;
    const char *script = R"(
units = KS_getunits()
function unit_turn(h) local found = KS_findfixed(h) end
function turn() for i = 1, #units do unit_turn(units[i]) end end
function unit_turn_bare(h) local found = KS_findunit_fixed(h) end
function turn_bare() for i = 1, #units do unit_turn_bare(units[i]) end end
)";
    lua_State *L = global_state;
    if (luaL_dostring(L, script) != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::exit(1);
    }
    lua_getglobal(L, "units");
    if (lua_rawlen(L, -1) < size_t(UNITS)) {
        std::fprintf(stderr, "only %d units\n", int(lua_rawlen(L, -1)));
        std::exit(1);
    }
    lua_pop(L, 1);
}

void BM_TurnOf2000FindFixed(benchmark::State &state)
{
    setup();
    size_t before = allocation_count();
    for (auto _ : state) {
        LuaObject::call_func("turn");
        // The game's collector thread frees the turn's garbage between
        // frames; here the untimed full collection stands in for it, so
        // every turn starts from the same heap.
        state.PauseTiming();
        lua_gc(global_state, LUA_GCCOLLECT, 0);
        state.ResumeTiming();
    }
    state.counters["allocs/turn"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
}
BENCHMARK(BM_TurnOf2000FindFixed)->Unit(benchmark::kMillisecond);

void BM_TurnOf2000FindUnitFixed(benchmark::State &state)
{
    setup();
    for (auto _ : state) {
        LuaObject::call_func("turn_bare");
        state.PauseTiming();
        lua_gc(global_state, LUA_GCCOLLECT, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TurnOf2000FindUnitFixed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
