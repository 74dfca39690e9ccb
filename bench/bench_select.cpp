// Selections and overlap queries: select-all, narrowing and freezing of
// 10,000 instances; the overlap condition of 1,000 by 1,000 mostly disjoint
// objects, and of 5,000 by 5,000 crowded into one 854 x 480 frame.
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
    Box(int x, int y, int type_id, int w = 12, int h = 12)
        : FrameObject(x, y, type_id), box(this)
    {
        width = w;
        height = h;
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

void add_box(int x, int y, int type_id, int w = 12, int h = 12)
{
    static_frames.add_object(new (FrameObject::pool.alloc()) Box(x, y, type_id, w, h), 0);
}

// How many objects of each operand a true overlap condition kept.
void count_kept(benchmark::State &state, ObjectList &a, ObjectList &b);

// The overlap condition of type 10 against type 11, all selected.
void time_overlap(benchmark::State &state)
{
    ObjectList &a = static_frames.instances[10];
    ObjectList &b = static_frames.instances[11];
    for (auto _ : state) {
        select_all(a);
        select_all(b);
        benchmark::DoNotOptimize(check_overlap(a, b));
    }
    count_kept(state, a, b);
    static_frames.reset();
}

void count_kept(benchmark::State &state, ObjectList &a, ObjectList &b)
{
    select_all(a);
    select_all(b);
    bool hit = check_overlap(a, b);
    int kept_a = 0, kept_b = 0;
    for (int i = a.items[0].next; hit && i != 0; i = a.items[i].next)
        kept_a++;
    for (int i = b.items[0].next; hit && i != 0; i = b.items[i].next)
        kept_b++;
    state.counters["kept_a"] = kept_a;
    state.counters["kept_b"] = kept_b;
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
    // A 1,000-tile level of 12 x 12 tiles on a 21 x 19 pitch and 1,000
    // 8 x 6 movers: most sit in the gap at a tile's lower right, clear of
    // all four tiles around it; one in 40 sits on its tile. A few dozen touch.
    for (int i = 0; i < 1000; i++)
        add_box((i % 40) * 21, (i / 40) * 19, 10);
    for (int i = 0; i < 1000; i++) {
        bool touch = rng() % 40 == 0;
        int tx = (i % 40) * 21, ty = (i / 40) * 19;
        add_box(touch ? tx + 4 : tx + 12, touch ? ty + 3 : ty + 12, 11, 8, 6);
    }
    time_overlap(state);
}
BENCHMARK(BM_CheckOverlap1000x1000)->Unit(benchmark::kMicrosecond);

// A crowded frame: 10,000 boxes of 12 x 12 at random places in 854 x 480,
// half of each type, so nearly everything touches something.
void BM_CheckOverlapCrowded10000(benchmark::State &state)
{
    setup_frame();
    std::mt19937 rng(4);
    for (int i = 0; i < 10000; i++)
        add_box(int(rng() % 843), int(rng() % 469), 10 + i % 2);
    time_overlap(state);
}
BENCHMARK(BM_CheckOverlapCrowded10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
