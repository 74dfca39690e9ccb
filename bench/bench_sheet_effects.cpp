// Presentation per tick: 1,500 running effects and 500 level particles of
// mixed kinds through the effect, motion and particle events; 60 flowers of
// five rings (about 7,500 petals) through the flower events and the motion,
// and with the draw order's petal passes. Runs in build/sample.
#include "frame.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "objects/luaext.h"
#include "run.h"

#include "alloc_count.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

enum Letter {
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z
};

double &val(FrameObject *obj, Letter letter)
{
    return obj->alterables->values[letter];
}

using Event = void (Frames::*)();

void clear_frame()
{
    static bool done = false;
    if (!done) {
        // The frame's start reads the asset file "./Assets.dat": the sample's,
        // wherever the benchmark is started.
        if (chdir(WUVOLO_SAMPLE_DIR) != 0) {
            std::perror(WUVOLO_SAMPLE_DIR);
            std::exit(1);
        }
        static_frames.on_frame_1_init();
        done = true;
    }
    for (int t : {TYPE_EFFECTGLOW_95, TYPE_LEVELPARTICLE_224, TYPE_FLOWERCENTER_267,
                  TYPE_FLOWERPETAL_266}) {
        ObjectList &list = static_frames.instances[t];
        for (size_t i = 1; i < list.items.size(); i++)
            list.items[i].obj->destroy();
    }
    static_frames.clean_instances();
}

void run(std::initializer_list<Event> events)
{
    for (Event e : events)
        (static_frames.*e)();
}

void motion()
{
    run({&Frames::event_func_2951, &Frames::event_func_2952, &Frames::event_func_2953,
         &Frames::event_func_2954, &Frames::event_func_2955, &Frames::event_func_2956});
}

void BM_EffectsAndParticles(benchmark::State &state)
{
    clear_frame();
    Frames &frame = static_frames;
    for (int i = 0; i < 1500; i++) {
        FrameObject *e = frame.add_object(create_effectglow_95(i % 854, i % 480), 1);
        val(e, A) = 2;
        val(e, B) = 3;
    }
    static const char *const kinds[] = {"clouds", "bubbles", "snow", "sparks", "smoke",
                                        "pollen", "stars",   "rain", "leaves", "world"};
    for (int i = 0; i < 500; i++) {
        FrameObject *p = frame.add_object(create_levelparticle_224(i % 854, i % 480), 1);
        p->alterables->set_string(A, kinds[i % 10]);
        val(p, A) = 1;
    }
    const size_t allocs_before = allocation_count();
    for (auto _ : state) {
        // Kept young so none closes while measured.
        for (size_t i = 1; i < frame.instances[TYPE_EFFECTGLOW_95].items.size(); i++)
            val(frame.instances[TYPE_EFFECTGLOW_95].items[i].obj, F) = 0;
        // The start, running and ageing events of the types present and a
        // sample of the others, which walk empty lists.
        static const Event effects[] = {
            &Frames::event_func_2827, &Frames::event_func_2828, &Frames::event_func_2829,
            &Frames::event_func_2830, &Frames::event_func_2831, &Frames::event_func_2835,
            &Frames::event_func_2839, &Frames::event_func_2843, &Frames::event_func_2851,
            &Frames::event_func_2857, &Frames::event_func_2858, &Frames::event_func_2861,
            &Frames::event_func_2868, &Frames::event_func_2875, &Frames::event_func_2879,
            &Frames::event_func_2883, &Frames::event_func_2884, &Frames::event_func_2892,
            &Frames::event_func_2893, &Frames::event_func_2894, &Frames::event_func_2895};
        for (Event e : effects)
            (frame.*e)();
        motion();
        run({&Frames::event_func_2957, &Frames::event_func_2958, &Frames::event_func_2959,
             &Frames::event_func_2960, &Frames::event_func_2961, &Frames::event_func_2962,
             &Frames::event_func_2966, &Frames::event_func_2969, &Frames::event_func_2970,
             &Frames::event_func_2971, &Frames::event_func_2974, &Frames::event_func_2978,
             &Frames::event_func_2979, &Frames::event_func_2980, &Frames::event_func_2989,
             &Frames::event_func_2990, &Frames::event_func_2991, &Frames::event_func_2994,
             &Frames::event_func_2995});
    }
    state.counters["allocs_per_tick"] =
        double(allocation_count() - allocs_before) / double(state.iterations());
    clear_frame();
}
BENCHMARK(BM_EffectsAndParticles)->Unit(benchmark::kMicrosecond);

// With draw_order, also the draw order's petal passes, which bring the
// petals to the front ring by ring (rings 30 down to 0).
void flowers(benchmark::State &state, bool draw_order)
{
    clear_frame();
    Frames &frame = static_frames;
    for (int i = 0; i < 60; i++) {
        FrameObject *c = frame.add_object(create_flowercenter_267(100 + i * 10, 200), 0);
        val(c, A) = 1;
        val(c, H) = 5;
        val(c, F) = 3;
    }
    // Built in the first tick, outside the measure.
    run({&Frames::event_func_2778});
    const size_t allocs_before = allocation_count();
    for (auto _ : state) {
        run({&Frames::event_func_2779, &Frames::event_func_2780, &Frames::event_func_2785,
             &Frames::event_func_2787, &Frames::event_func_2789, &Frames::event_func_2790,
             &Frames::event_func_2791, &Frames::event_func_2794,
             &Frames::event_func_2795});
        motion();
        if (draw_order)
            for (int e = 3452; e <= 3482; e++)
                (frame.*sheet_events[e - FIRST_SHEET_EVENT])();
    }
    state.counters["petals"] = double(frame.instances[TYPE_FLOWERPETAL_266].size());
    state.counters["allocs_per_tick"] =
        double(allocation_count() - allocs_before) / double(state.iterations());
    clear_frame();
}
void BM_Flowers(benchmark::State &state)
{
    flowers(state, false);
}
BENCHMARK(BM_Flowers)->Unit(benchmark::kMicrosecond);

void BM_FlowersAndTheirDrawOrder(benchmark::State &state)
{
    flowers(state, true);
}
BENCHMARK(BM_FlowersAndTheirDrawOrder)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
