// 10^6 calls from a Lua loop of a script-callable function through its
// registered entry point and the call frame ("KS_random(1, 6)"), beside
// the same work as a bare native function registered with lua_register;
// the counters give the time of one call and the allocations per million.
#include "generated/frame1_1.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"
#include "run.h"

#include "alloc_count.h"

#include <benchmark/benchmark.h>
#include <lauxlib.h>
#include <lua.h>

#include <cstdio>
#include <cstdlib>

namespace
{

const int CALLS = 1000000;

int bare_random(lua_State *L)
{
    int a = int(luaL_checknumber(L, 1));
    int b = int(luaL_checknumber(L, 2));
    lua_pushinteger(L, MTRandom::get_int(a, b));
    return 1;
}

void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    GameManager::frame = &static_frames;
    // Registers the script-callable functions, as the first frame start does.
    static_frames.on_frame_1_init();
    lua_State *L = global_state;
    lua_register(L, "bare_random", bare_random);
    const char *script = R"(
function million_ks() local s = 0 for i = 1, 1000000 do s = s + KS_random(1, 6) end return s end
function million_bare() local s = 0 for i = 1, 1000000 do s = s + bare_random(1, 6) end return s end
)";
    if (luaL_dostring(L, script) != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::exit(1);
    }
}

void million(benchmark::State &state, const char *global)
{
    setup();
    lua_State *L = global_state;
    size_t before = allocation_count();
    for (auto _ : state) {
        lua_getglobal(L, global);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        benchmark::DoNotOptimize(lua_tointegerx(L, -1, nullptr));
        lua_pop(L, 1);
    }
    state.counters["per_call"] = benchmark::Counter(
        double(state.iterations()) * CALLS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/million"] =
        benchmark::Counter(double(allocation_count() - before) / double(state.iterations()));
}

void BM_ScriptCallableMillion(benchmark::State &state)
{
    million(state, "million_ks");
}
BENCHMARK(BM_ScriptCallableMillion)->Unit(benchmark::kMillisecond);

void BM_BareLuaRegisterMillion(benchmark::State &state)
{
    million(state, "million_bare");
}
BENCHMARK(BM_BareLuaRegisterMillion)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
