// The draw order per tick: events 3152 to 3598 (the three layer-value
// passes, the petals, the depth buckets, the debug-list events and the
// overlay order) over N level objects of a mix of tile types, level markers
// and decorations with spread layer, sublayer and depth values, in the
// layer-value mode (Q 0) and the depth-bucket mode (Q 1). Counts the layer
// renumberings per 1,000 ticks and the allocations per tick. The same ticks
// with every event called one by one, as the sorts done at once stand in
// for, show what those sorts save.
#include "benchframe.h"
#include "generated/objects.h"
#include "game/draworder/draworder.h"
#include "layer.h"

#include "alloc_count.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{

enum Letter { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z };

std::vector<FrameObject *> made;

void set_objects(Frames &frame, int n)
{
    for (FrameObject *o : made)
        o->FrameObject::destroy();
    frame.clean_instances();
    made.clear();
    FrameObject *(*const kinds[])(int, int) = {
        create_object000_3, create_object001_21, create_object002_5, create_object033_7,
        create_edge_75,     create_level_85,     create_leveldecor_328};
    std::mt19937 random(3152);
    for (int i = 0; i < n; i++) {
        FrameObject *o = frame.add_object(kinds[random() % 7](int(random() % 854), 200), 1);
        double *v = o->alterables->values;
        v[A] = 1;
        v[K] = v[M] = double(random() % 4);
        v[O] = v[N] = double(int(random() % 31) - 5);
        v[Y] = double(random() % 1000) / 100.0;
        if (random() % 4 == 0)
            o->alterables->flags |= 1u << 22;
        made.push_back(o);
    }
}

// Every event of the range called on its own, no run done at once.
void one_by_one(Frames *frame, int first, int last)
{
    for (int e = first; e <= last; e++) {
        void (Frames::*const event)() = sheet_events[e - FIRST_SHEET_EVENT];
        (frame->*event)();
    }
}

void draw_order(benchmark::State &state, void (*run)(Frames *, int, int))
{
    Frames &frame = bench_frame();
    static bool init = false;
    if (!init) {
        frame.on_frame_1_init();
        init = true;
    }
    set_objects(frame, int(state.range(0)));
    frame.instances[TYPE_DATASPRITE_252].back->alterables->values[Q] = double(state.range(1));
    auto tick = [&frame, run] { run(&frame, 3152, 3598); };
    tick();
    const size_t allocs = allocation_count();
    const uint64_t renumbered = Layer::renumber_count;
    for (auto _ : state)
        tick();
    const double ticks = double(state.iterations());
    state.counters["allocs/tick"] = benchmark::Counter(double(allocation_count() - allocs) / ticks);
    state.counters["renumber/1000 ticks"] =
        benchmark::Counter(double(Layer::renumber_count - renumbered) * 1000.0 / ticks);
    frame.instances[TYPE_DATASPRITE_252].back->alterables->values[Q] = 0;
    set_objects(frame, 0);
}

// As the event pass runs them, the runs done at once included.
void BM_DrawOrder(benchmark::State &state)
{
    draw_order(state, run_sheet_events);
}

void BM_DrawOrderOneByOne(benchmark::State &state)
{
    draw_order(state, one_by_one);
}

// Objects and Q of DataSprite_252.
void scenes(benchmark::internal::Benchmark *b)
{
    b->Args({2000, 0})->Args({2000, 1})->Args({10000, 0})->Args({10000, 1});
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_DrawOrder)->Apply(scenes);
BENCHMARK(BM_DrawOrderOneByOne)->Apply(scenes);

} // namespace

BENCHMARK_MAIN();
