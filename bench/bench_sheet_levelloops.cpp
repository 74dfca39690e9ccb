// The per-tick for-each loops over a level's objects on a synthetic level:
// 1,000 units of 20 level-object types (50 of them signs), 100 decorations
// following units and 30 gates with their badges shown, started as their
// events start them, with stand-in scripts that return at once.
#include "frame.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "objects/tuvo/tuvo_text.h"
#include "run.h"
#include "selection.h"

#include "alloc_count.h"
#include "benchfolders.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace sheet;

namespace
{

// Starts a for-each over all the object lists of a qualifier. Each list is narrowed on its own,
// but the loop is started just once, after the last list, so that one for_each covers the kept
// objects of every list.
template <class Keep>
void start(Frames &f, QualifierList &q, FrameObject *&slot, void (Frames::*body)(),
           Keep keep)
{
    // The lists array has no stored length: a null pointer ends it, and an empty array goes
    // straight to for_each.
    for (ObjectList **l = q.lists; *l != nullptr; l++) {
        // Selecting everything first matters because the loops run again each tick: narrowing
        // starts from the full list, not from what an earlier event left selected.
        select_all(**l);
        narrow(**l, keep);
    }
    f.for_each(q, slot, body);
}

// The same steps for one object type, whose list is found by its index in the frame's instances.
template <class Keep>
void start(Frames &f, int type, FrameObject *&slot, void (Frames::*body)(), Keep keep)
{
    select_all(f.instances[type]);
    narrow(f.instances[type], keep);
    f.for_each(f.instances[type], slot, body);
}

// Script paths are relative to the working folder, as in the game.
void load_scripts()
{
    // Must stand before fopen and live until the end of the function, since both the write and the
    // dofile below use the bare name "bench.lua".
    BenchWorkFolder scratch;
    if (!scratch.ok())
        return;
    if (FILE *f = std::fopen("bench.lua", "w")) {
        std::fputs("function displaysigntext() return false end\n"
                   "function gateindicatorcheck() return true end\n",
                   f);
        // Closing writes out the buffered text, so dofile reads the whole script.
        std::fclose(f);
        // The path is pushed first, as the argument of the call that follows.
        LuaObject::push_str("bench.lua");
        LuaObject::call_func("dofile");
    }
}

} // namespace

static void BM_LevelLoopsPerTick(benchmark::State &state)
{
    static const ObjectCreator creators[] = {
        create_object000_3,   create_object001_21,  create_object002_5,
        create_object003_41,  create_object004_50,  create_object005_66,
        create_object006_83,  create_object007_123, create_object008_140,
        create_object009_169, create_object010_12,  create_object011_30,
        create_object012_18,  create_object013_42,  create_object014_51,
        create_object015_67,  create_object016_88,  create_object017_131,
        create_object018_141, create_object019_173,
    };
    Frames &frame = static_frames;
    GameManager::frame = &static_frames;
    frame.on_frame_1_init();
    // The signs' text below is "a=b", so the parser is given "=" to split at before the first tick
    // runs.
    static_cast<StringParser *>(frame.instances[TYPE_STRINGPARSEREQUALS_350].back)
        ->add_delimiter("=");
    load_scripts();
    frame.group_play = 1;
    value(frame.instances[TYPE_DATASPRITE_252].back, Q) = 1.0;
    value(frame.instances[TYPE_HUDPRIZECOUNTSLASH_217].back, A) = 1.0;
    // Twenty creators, so the 1,000 units come to 50 of each type.
    const int types = sizeof(creators) / sizeof(creators[0]);
    std::vector<FrameObject *> units;
    for (int i = 0; i < 1000; i++) {
        // Rows of 35 units, 24 apart: unit 36 stands at x 24, y 24.
        FrameObject *u =
            frame.add_object(creators[i % types]((i % 35) * 24, (i / 35) * 24), 0);
        value(u, O) = 12.0; // far: mode 1 requests nothing
        // The step of 20 equals the number of types, so i % types is 0 here too and all 50 signs
        // are made by the first creator.
        if (i % 20 == 0)
            set_string(u, G, "a=b");
        units.push_back(u);
    }
    for (int i = 0; i < 100; i++) {
        FrameObject *d = frame.add_object(create_leveldecor_328(0, 0), 0);
        // Decoration 3 follows unit 30, the last one unit 990. The handle also gets the decoration
        // through the filter in tick, which drops those with A at 0.
        value(d, A) = handle(units[i * 10]);
        value(d, B) = 1.0;
    }
    for (int i = 0; i < 30; i++) {
        FrameObject *g = frame.add_object(create_path_213(i * 24, 400), 0);
        // N above 0 and L between 0 and 3 are what the gate filter in tick asks for, so with 1 in
        // both the gates pass it.
        value(g, N) = 1.0;
        value(g, L) = 1.0;
    }
    auto tick = [&] {
        start(frame, frame.qualifiers[1], frame.foreach_instance_signpost,
              &Frames::foreach_signpost_32769_2_0,
              [](FrameObject *o) { return !string(o, G).empty(); });
        start(frame, TYPE_LEVELDECOR_328, frame.foreach_instance_decor,
              &Frames::foreach_decor_328_2_0,
              [](FrameObject *o) { return value(o, A) != 0.0; });
        start(frame, TYPE_PATH_213, frame.foreach_instance_gateindicator,
              &Frames::foreach_gateindicator_213_2_0, [](FrameObject *o) {
                  return value(o, N) > 0.0 && value(o, L) > 0.0 && value(o, L) < 3.0;
              });
        // Without this the draw commands would pile up from tick to tick, and later ticks would
        // work on an ever longer list.
        draw_commands.clear();
    };
    tick(); // the badges are made
    // Read after the first tick, so that the allocations for making the badges stay out of the
    // figure per tick.
    size_t before = allocation_count();
    for (auto _ : state)
        tick();
    int shown_signs = 0;
    for (FrameObject *u : units)
        shown_signs += !string(u, G).empty() && shown(u);
    state.counters["signs shown"] = shown_signs;
    state.counters["badges"] = double(frame.instances[TYPE_HUDGATEINDICATOR_271].size());
    state.counters["allocs/tick"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
    // The library may call this function several times while it looks for an iteration count, and
    // each call fills the frame anew.
    frame.reset();
}
BENCHMARK(BM_LevelLoopsPerTick)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
