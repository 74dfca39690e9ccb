// The per-tick for-each loops of the flowers, the gate prizes and the HUD
// counters over a synthetic level: 1,000 units of 20 level-object types, 30
// gates with a prize each, 10 flowers of two rings on units, 5 counters with
// their digits. One iteration is one tick's runs of "flower_owner",
// "doflower", "newpetallayer", "gateeffect" and "rendercounter", each
// started as its starting event does (select all, narrow, run).
#include "fixedvalue.h"
#include "frame.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "run.h"
#include "selection.h"

#include "alloc_count.h"

#include <benchmark/benchmark.h>

namespace
{

// Fills one frame with a synthetic level, then times how long five for-each loops take to run over
// it. build_level adds the objects and sets the values that link them, and tick resets a selection
// before starting each loop on it. Both work on static_frames, which GameManager::frame must point
// to first. Level building stays outside the timed loop and the allocation count.
enum Letter { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, U = 20 };

// Returns a reference, so callers write straight into the object's value array. The letter is the
// plain index, which is why U is pinned to 20 after P at 15.
double &val(FrameObject *obj, Letter letter)
{
    return obj->alterables->values[letter];
}

const ObjectCreator unit_creators[20] = {
    create_object000_3,  create_object002_5,  create_object059_6,  create_object033_7,
    create_object036_8,  create_object057_9,  create_object010_12, create_object024_13,
    create_object032_14, create_object046_15, create_object035_16, create_object012_18,
    create_object034_19, create_object047_20, create_object001_21, create_object048_22,
    create_object021_23, create_object056_24, create_object023_25, create_object022_26};

void build_level(Frames &frame)
{
    frame.on_frame_1_init();
    frame.group_play = 1;
    // Units fill 25 rows of 40 cells, 24 apart, with 50 of each type. Unit 41, for example, uses
    // creator 1 and lands at (24, 24) with D = 1, E = 1 and U = 42.
    for (int i = 0; i < 1000; i++) {
        FrameObject *unit =
            frame.add_object(unit_creators[i % 20]((i % 40) * 24, (i / 40) * 24), 1);
        val(unit, D) = i % 40, val(unit, E) = i / 40, val(unit, U) = i + 1;
    }
    for (int i = 0; i < 30; i++) {
        FrameObject *gate = frame.add_object(create_path_213(0, 0), 1);
        val(gate, D) = i, val(gate, E) = 2;
        FrameObject *prize = frame.add_object(create_prize_210(0, 0), 1);
        // The prize refers to its gate by fixed value, stored as a double because the value slots
        // hold doubles.
        val(prize, G) = double(FixedValue(gate)), val(prize, H) = i * 12,
                   val(prize, K) = 9;
    }
    for (int i = 0; i < 10; i++) {
        FrameObject *centre = frame.add_object(create_flowercenter_267(0, 0), 1);
        // Owners spread over the units, the last ones found latest.
        val(centre, A) = 2, val(centre, F) = 1, val(centre, N) = 1000 - i * 97;
        val(centre, H) = 2, val(centre, O) = 2;
        // Ring 0 gets 8 petals with L = 12 and ring 1 gets 16 with L = 20, making 24 per flower
        // and 240 in all. G is the petal's place within its ring, from 0 to K - 1.
        for (int ring = 0; ring < 2; ring++)
            for (int p = 0; p < 8 + ring * 8; p++) {
                FrameObject *petal = frame.add_object(create_flowerpetal_266(0, 0), 1);
                val(petal, F) = double(FixedValue(centre));
                val(petal, G) = p, val(petal, K) = 8 + ring * 8,
                           val(petal, L) = 12 + ring * 8;
                val(petal, N) = 1;
            }
    }
    FrameObject *editor_counter = frame.add_object(create_editorcounter_331(0, 0), 1);
    (void)editor_counter;
    QualifierList &counters = frame.qualifiers[14];
    counters.clear_selection();
    frame.for_each(counters, frame.foreach_instance_createcounter,
                   &Frames::foreach_createcounter_32828_2_0);
    int n = 0;
    // The list array ends at a null pointer, and objects start at index 1 of each list. Because n
    // runs on across the lists, the counters get different values: 7, 38, 69 and so on.
    for (ObjectList **l = counters.lists; *l != nullptr; l++)
        for (size_t i = 1; i < (*l)->items.size(); i++) {
            FrameObject *c = (*l)->items[i].obj;
            val(c, A) = 7 + 31 * n++, val(c, E) = 1;
        }
}

void tick(Frames &frame)
{
    ObjectList &flowers = frame.instances[TYPE_FLOWERCENTER_267];
    select_all(flowers);
    frame.for_each(flowers, frame.foreach_instance_flower_owner,
                   &Frames::foreach_flower_owner_267_2_0);
    // Selected afresh before each loop, so a selection narrowed by the loop before does not carry
    // over.
    select_all(flowers);
    frame.for_each(flowers, frame.foreach_instance_doflower,
                   &Frames::foreach_doflower_267_2_0);
    select_all(flowers);
    frame.for_each(flowers, frame.foreach_instance_newpetallayer,
                   &Frames::foreach_newpetallayer_267_2_0);
    ObjectList &prizes = frame.instances[TYPE_PRIZE_210];
    select_all(prizes);
    frame.for_each(prizes, frame.foreach_instance_gateeffect,
                   &Frames::foreach_gateeffect_210_2_0);
    frame.qualifiers[14].clear_selection();
    frame.for_each(frame.qualifiers[14], frame.foreach_instance_rendercounter,
                   &Frames::foreach_rendercounter_32828_2_0);
}

} // namespace

static void BM_OrbitAndCounterLoopsPerTick(benchmark::State &state)
{
    Frames &frame = static_frames;
    GameManager::frame = &static_frames;
    build_level(frame);
    // Read after the level is built, so only allocations made by the ticks are divided by the
    // iterations.
    size_t before = allocation_count();
    for (auto _ : state)
        tick(frame);
    state.counters["allocs/tick"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
    // The library can call this function several times while it settles the iteration count, and
    // each call builds the level again.
    frame.reset();
}
BENCHMARK(BM_OrbitAndCounterLoopsPerTick)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
