// The tick's clean-up of many objects destroyed at once, as a script that
// clears a big level with KS_cleanremove leaves it: n units spread over the
// view on one layer, each with its broadphase item, all destroyed in one
// pass; only the clean-up is timed. Building the units is not.
#include "benchframe.h"
#include "frame.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "run.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_CleanUpOfObjectsRemovedAtOnce(benchmark::State &state)
{
    bench_frame();
    Frames &frame = static_frames;
    const int n = int(state.range(0));
    static const ObjectCreator creators[] = {create_object000_3, create_object010_12,
                                             create_object020_29, create_object057_9,
                                             create_object124_200};
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; i++)
            frame.add_object(creators[i % 5]((i * 7) % 854, (i / 854 * 13) % 480), 1);
        // The list order a whole-level removal walks: newest first.
        for (int t = 0; t < MAX_OBJECT_ID; t++) {
            ObjectList &list = frame.instances[t];
            for (size_t i = list.size(); i >= 1; i--)
                list.items[i].obj->FrameObject::destroy();
        }
        state.ResumeTiming();
        frame.clean_instances();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_CleanUpOfObjectsRemovedAtOnce)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
