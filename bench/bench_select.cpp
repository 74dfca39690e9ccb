// Selections and overlap queries: select-all, narrowing and freezing of
// 10,000 instances; the overlap condition of 1,000 by 1,000 mostly disjoint
// objects.
#include "collision.h"
#include "frame.h"
#include "generated/frame1_1.h"
#include "overlap.h"
#include "run.h"
#include "selection.h"

#include <benchmark/benchmark.h>

#include <new>
#include <random>

namespace
{

class Box : public FrameObject
{
public:
    InstanceBox box;
    Box(int x, int y, int type_id) : FrameObject(x, y, type_id), box(this)
    {
        width = height = 12;
        collision = &box;
    }
};

void setup_frame()
{
    GameManager::frame = &static_frames;
    static_frames.reset();
    static_frames.layers.resize(1);
    static_frames.layers[0].init(0, 1.0, 1.0, true, false, false);
}

void add_box(int x, int y, int type_id)
{
    static_frames.add_object(new (FrameObject::pool.alloc()) Box(x, y, type_id), 0);
}

// range(0): 1 narrows by a field of each object, 0 by the item alone.
void BM_SelectNarrowSave(benchmark::State &state)
{
    const bool read_objects = state.range(0) != 0;
    setup_frame();
    for (int i = 0; i < 10000; i++)
        add_box(i % 854, i % 480, 10);
    ObjectList &list = static_frames.instances[10];
    for (auto _ : state) {
        select_all(list);
        // Keep every other instance, as an event condition would.
        int prev = 0;
        for (int i = list.items[0].next; i != 0; i = list.items[i].next) {
            if (read_objects ? (list.items[i].obj->x & 1) : (i & 1))
                list.items[prev].next = list.items[i].next;
            else
                prev = i;
        }
        SavedSelection saved(list);
        benchmark::DoNotOptimize(saved.items);
    }
    static_frames.reset();
}
BENCHMARK(BM_SelectNarrowSave)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CheckOverlap1000x1000(benchmark::State &state)
{
    setup_frame();
    std::mt19937 rng(3);
    // A 1,000-tile level and 1,000 movers over it; a few dozen touch.
    for (int i = 0; i < 1000; i++)
        add_box((i % 40) * 21, (i / 40) * 19, 10);
    for (int i = 0; i < 1000; i++) {
        bool touch = rng() % 40 == 0;
        int tx = (i % 40) * 21, ty = (i / 40) * 19;
        add_box(touch ? tx + 4 : tx + 13, touch ? ty + 3 : ty + 13, 11);
    }
    ObjectList &a = static_frames.instances[10];
    ObjectList &b = static_frames.instances[11];
    for (auto _ : state) {
        select_all(a);
        select_all(b);
        benchmark::DoNotOptimize(check_overlap(a, b));
    }
    static_frames.reset();
}
BENCHMARK(BM_CheckOverlap1000x1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
