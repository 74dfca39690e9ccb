// The generated frame's per-tick spine: one event pass over the sheet's
// events (empty but for the pass-only ones, which find none of their
// objects) with every gate open, and one per-tick walk over the
// update-variant table with 3,000 animated level objects in the frame.
#include "frame.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "run.h"

#include "alloc_count.h"

#include <benchmark/benchmark.h>

static void BM_EventPassAllGatesOpen(benchmark::State &state)
{
    Frames &frame = static_frames;
    GameManager::frame = &static_frames;
    frame.group_editor = frame.group_play = frame.group_title = 1;
    size_t before = allocation_count();
    for (auto _ : state)
        frame.handle_frame_1_events();
    state.counters["allocs/pass"] =
        benchmark::Counter(double(allocation_count() - before) / double(state.iterations()));
}
BENCHMARK(BM_EventPassAllGatesOpen)->Unit(benchmark::kMicrosecond);

// 3,000 level objects of five types, all animated by the walk whatever
// their activity, spread over a 35-column grid.
static void BM_VariantWalk3000(benchmark::State &state)
{
    static const ObjectCreator creators[] = {create_object000_3, create_object010_12,
                                             create_object020_29, create_object057_9,
                                             create_object124_200};
    Frames &frame = static_frames;
    GameManager::frame = &static_frames;
    GameManager::dt = 1.0f / 60.0f;
    frame.timer_mul = 50.0f / 60.0f;
    frame.layers.resize(3);
    for (int i = 0; i < 3; i++)
        frame.layers[i].init(i, 1.0, 1.0, true, false, false);
    for (int i = 0; i < 3000; i++)
        frame.add_object(creators[i % 5]((i % 35) * 24, (i / 35) * 24), 1);
    size_t before = allocation_count();
    for (auto _ : state)
        frame.update_objects();
    state.counters["allocs/tick"] =
        benchmark::Counter(double(allocation_count() - before) / double(state.iterations()));
    frame.reset();
}
BENCHMARK(BM_VariantWalk3000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
