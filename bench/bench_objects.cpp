// Generated object types: create-and-release cycles through a factory and
// its base class's pool, and a level's worth of level objects created
// without touching any image's pixels. Allocations per iteration are
// counted next to the time.
#include "frame.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "run.h"

#include "alloc_count.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <vector>

static void BM_CreateAndRelease(benchmark::State &state)
{
    create_object000_3(0, 0)->dealloc(); // warm: images fetched, a slot free
    size_t before = allocation_count();
    for (auto _ : state) {
        FrameObject *obj = create_object000_3(16, 16);
        benchmark::DoNotOptimize(obj);
        obj->dealloc();
    }
    state.counters["allocs/cycle"] =
        benchmark::Counter(double(allocation_count() - before) / double(state.iterations()));
}
BENCHMARK(BM_CreateAndRelease)->Iterations(1000000);

// 3,000 level objects of 123 types into a three-layer frame, then a reset.
static void BM_LevelObjects(benchmark::State &state)
{
    static const ObjectCreator creators[] = {create_object000_3, create_object010_12,
                                             create_object020_29, create_object057_9,
                                             create_object124_200};
    Frame &frame = static_frames;
    GameManager::frame = &static_frames;
    std::vector<FrameObject *> objects(3000);
    for (auto _ : state) {
        state.PauseTiming();
        frame.layers.resize(3);
        for (int i = 0; i < 3; i++)
            frame.layers[i].init(i, 1.0, 1.0, true, false, false);
        state.ResumeTiming();
        for (int i = 0; i < 3000; i++)
            objects[i] =
                frame.add_object(creators[i % 5]((i % 35) * 24, (i / 35) * 24), 1);
        state.PauseTiming();
        frame.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelObjects)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
