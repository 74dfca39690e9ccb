// One pass of the level-play events (the play block of the event pass) over
// levels of 0, 500, 1,000 and 2,000 placed units in the flat view, with
// no-op scripts for every global the pass calls; and one call of the
// per-tick "effects" global as the effect timer makes it (with its wrap). Allocations per
// pass are counted too.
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

enum Letter { A = 0, C = 2, D = 3, E = 4, J = 9, K = 10, O = 14, S = 18, V = 21, W = 22 };

double &value(int type, Letter l)
{
    return static_frames.instances[type].back->alterables->values[l];
}

void setup_frame()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Frames &frame = bench_frame();
    frame.on_frame_1_init();
    const char *script = R"(
for _, name in ipairs({'command', 'command_auto', 'dolog', 'effects', 'unitcoloureffect',
                       'extrarender', 'updateanimations', 'idleblockcheck', 'poscorrect',
                       'do_mod_hook', 'getuicolour'}) do
    _G[name] = function() end
end
)";
    if (luaL_dostring(global_state, script) != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(global_state, -1));
        std::exit(1);
    }
    frame.group_editor = 0;
    frame.group_title = 0;
    frame.group_play = 1;
    static_frames.instances[TYPE_DATAEDITOR_194].back->alterables->strings.values[2] = "ingame";
    value(TYPE_DATAGENERAL_1, J) = 24.0;
}

// The level holds n units of kind 0 resting on their cells.
void set_units(int n)
{
    Frames &frame = static_frames;
    ObjectList &list = frame.instances[TYPE_OBJECT000_3];
    for (size_t i = 1; i < list.items.size(); i++)
        list.items[i].obj->destroy();
    frame.clean_instances();
    for (int i = 0; i < n; i++) {
        FrameObject *u = frame.add_object(create_object000_3((i % 35) * 24, (i / 35) * 24), 1);
        u->alterables->values[A] = 1.0;
        u->alterables->values[D] = i % 35;
        u->alterables->values[E] = i / 35;
        u->alterables->values[K] = 0.0;
        u->alterables->values[O] = 30.0;
        u->alterables->values[V] = 20.0;
    }
}

void BM_PlayPass(benchmark::State &state)
{
    setup_frame();
    set_units(int(state.range(0)));
    Frames &frame = static_frames;
    frame.handle_frame_1_events();
    size_t before = allocation_count();
    for (auto _ : state)
        frame.handle_frame_1_events();
    state.counters["allocs/pass"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
    set_units(0);
}
BENCHMARK(BM_PlayPass)->Arg(0)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_EffectsCall(benchmark::State &state)
{
    setup_frame();
    Frames &frame = static_frames;
    for (Letter l : {S, W, O, V})
        value(TYPE_DATAGENERAL_1, l) = 0.0;
    for (auto _ : state) {
        frame.event_func_1821();
        frame.event_func_1822();
    }
}
BENCHMARK(BM_EffectsCall)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
