// The map screen and the story sequences per tick: the map's events over 200
// prizes on their way, every counter and 300 units; an ending tick of stage 3
// over 2,000 sprouts and 500 "allisdone" particles; one "dointro" and one
// "ending" call with the scripts' globals empty.
#include "frame.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "objects/luaext.h"
#include "run.h"

#include "alloc_count.h"

#include <benchmark/benchmark.h>
#include <lauxlib.h>
#include <lua.h>

#include <string>

using namespace sheet;

namespace
{

// The last instance of a type on the shared frame. The code here uses it for the data objects
// whose values steer the events.
FrameObject *holder(int type)
{
    return last(&static_frames, type);
}

// Prepares the one frame that the three benchmarks share. Only the first call does anything, so
// values that one benchmark sets stay for the next unless they are put back.
void set_up()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static_frames.on_frame_1_init();
    // Empty functions under the global names the events may call, so that a call costs the way
    // into Lua and back but no script work.
    luaL_dostring(global_state, "function do_mod_hook() end function ending() end "
                                "function dointro() end function allisdone() end "
                                "function mapcursor_idle() end function particles() end");
    static_frames.group_play = 1;
    set_string(holder(TYPE_DATAEDITOR_194), C, "ingame");
    val(holder(TYPE_DATAEDITOR_194), R) = 1;
    val(holder(TYPE_DATAGENERAL_1), J) = 24;
}

using Event = void (Frames::*)();

// Exactly n instances of a type, made anew: the library calls each benchmark
// several times, and objects left from the last call would be measured too.
template <typename Make> void remake(int type, int n, Make make)
{
    Frames &frame = static_frames;
    // A reference, so the size read in the loop below is that of the frame's own list.
    ObjectList &list = frame.instances[type];
    // Objects are taken from index 1 on; slot 0 is left alone.
    for (size_t i = 1; i < list.items.size(); i++)
        list.items[i].obj->destroy();
    // Clears the destroyed objects out of the lists before new ones are made, so that old and new
    // are not counted together.
    frame.clean_instances();
    for (int i = 0; i < n; i++)
        make(i);
}

// Events first to last, as the sheet orders them.
template <size_t N> void run(Frames &frame, const Event (&events)[N])
{
    // N is deduced from the array, so a list of events can grow or shrink without a count to keep
    // in step.
    for (Event e : events)
        (frame.*e)();
}

// Times the map's events over objects made once, before the loop. Each tick goes on from what the
// one before it left, so the prizes move on and the ticks need not cost the same.
void BM_MapTick(benchmark::State &state)
{
    set_up();
    Frames &frame = static_frames;
    // Rows of 20 units, 24 apart, from 40, 40: unit 21 stands at 64, 64 and the last, unit 299, at
    // 496, 376.
    remake(TYPE_OBJECT000_3, 300, [&](int i) {
        FrameObject *u =
            frame.add_object(create_object000_3(40 + (i % 20) * 24, 40 + (i / 20) * 24), 1);
        val(u, L) = 1;
    });
    // Fifty prizes to a row, one pixel apart: prize 199 starts at x 249, y 303.
    remake(TYPE_PRIZE_210, 200, [&](int i) {
        FrameObject *p = frame.add_object(create_prize_210(200 + i % 50, 300 + i / 50), 1);
        val(p, A) = 2;
        val(p, F) = 100;
        // Even prizes get direction 0 and odd ones 1, 100 of each.
        p->set_direction(i % 2, true);
    });
    // The order of the entries is the order of the calls. The numbers have gaps: 1832 to 1843,
    // 1901, 1902, 1905 and 1906 are not run here.
    static const Event events[] = {
        &Frames::event_func_1828, &Frames::event_func_1829, &Frames::event_func_1830,
        &Frames::event_func_1831, &Frames::event_func_1844, &Frames::event_func_1845,
        &Frames::event_func_1846, &Frames::event_func_1847, &Frames::event_func_1848,
        &Frames::event_func_1849, &Frames::event_func_1850, &Frames::event_func_1851,
        &Frames::event_func_1852, &Frames::event_func_1853, &Frames::event_func_1854,
        &Frames::event_func_1855, &Frames::event_func_1856, &Frames::event_func_1857,
        &Frames::event_func_1858, &Frames::event_func_1859, &Frames::event_func_1860,
        &Frames::event_func_1861, &Frames::event_func_1862, &Frames::event_func_1863,
        &Frames::event_func_1864, &Frames::event_func_1865, &Frames::event_func_1866,
        &Frames::event_func_1867, &Frames::event_func_1868, &Frames::event_func_1869,
        &Frames::event_func_1870, &Frames::event_func_1871, &Frames::event_func_1872,
        &Frames::event_func_1873, &Frames::event_func_1874, &Frames::event_func_1875,
        &Frames::event_func_1876, &Frames::event_func_1877, &Frames::event_func_1878,
        &Frames::event_func_1879, &Frames::event_func_1880, &Frames::event_func_1881,
        &Frames::event_func_1882, &Frames::event_func_1883, &Frames::event_func_1884,
        &Frames::event_func_1885, &Frames::event_func_1886, &Frames::event_func_1887,
        &Frames::event_func_1888, &Frames::event_func_1889, &Frames::event_func_1890,
        &Frames::event_func_1891, &Frames::event_func_1892, &Frames::event_func_1893,
        &Frames::event_func_1894, &Frames::event_func_1895, &Frames::event_func_1896,
        &Frames::event_func_1897, &Frames::event_func_1898, &Frames::event_func_1899,
        &Frames::event_func_1900, &Frames::event_func_1903, &Frames::event_func_1904,
        &Frames::event_func_1907, &Frames::event_func_1908, &Frames::event_func_1909,
        &Frames::event_func_1910, &Frames::event_func_1911, &Frames::event_func_1912,
        &Frames::event_func_1913, &Frames::event_func_1914, &Frames::event_func_1915,
        &Frames::event_func_1916, &Frames::event_func_1917, &Frames::event_func_1918,
        &Frames::event_func_1919, &Frames::event_func_1920, &Frames::event_func_1921,
        &Frames::event_func_1922,
    };
    // Taken after both remake calls, so that making the objects does not count.
    const size_t allocs_before = allocation_count();
    for (auto _ : state)
        run(frame, events);
    state.counters["allocs_per_tick"] =
        double(allocation_count() - allocs_before) / double(state.iterations());
    // The sizes after the last tick: a number below 200 tells that prizes went away during the
    // run, and that later ticks had less to do.
    state.counters["prizes_end"] = frame.instances[TYPE_PRIZE_210].size();
    state.counters["units_end"] = frame.instances[TYPE_OBJECT000_3].size();
}
BENCHMARK(BM_MapTick);

// Times a chosen set of the ending's events with the stage held in A of the ending's data object.
// The sprouts and particles are made once and carried through all ticks.
void BM_EndingStageThreeTick(benchmark::State &state)
{
    set_up();
    Frames &frame = static_frames;
    // Sprouts lie 800 to a row, one pixel apart, so the 2,000 fill two rows and half of a third:
    // the last is at x 399, y 102.
    remake(TYPE_ENDINGSPROUT_280, 2000, [&](int i) {
        FrameObject *s = frame.add_object(create_endingsprout_280(i % 800, 100 + i / 800), 1);
        val(s, A) = 1;
    });
    // The x repeats after 100 particles, so five of them start at each place.
    remake(TYPE_LEVELPARTICLE_224, 500, [&](int i) {
        FrameObject *p = frame.add_object(create_levelparticle_224(300 + i % 100, 200), 1);
        set_string(p, A, "allisdone");
    });
    FrameObject *ending = holder(TYPE_DATAENDING_253);
    val(ending, A) = 3;
    val(ending, B) = 300; // past the flower file and the sparkles
    static const Event events[] = {
        &Frames::event_func_1710, &Frames::event_func_1711, &Frames::event_func_1712,
        &Frames::event_func_1713, &Frames::event_func_1714, &Frames::event_func_1716,
        &Frames::event_func_1725, &Frames::event_func_1730, &Frames::event_func_1731,
        &Frames::event_func_1734, &Frames::event_func_1736, &Frames::event_func_1737,
        &Frames::event_func_1739, &Frames::event_func_1740, &Frames::event_func_1743,
        &Frames::event_func_1744, &Frames::event_func_1746, &Frames::event_func_1747,
    };
    const size_t allocs_before = allocation_count();
    for (auto _ : state)
        run(frame, events);
    state.counters["allocs_per_tick"] =
        double(allocation_count() - allocs_before) / double(state.iterations());
    // These two counts show whether the load held up to the last tick or objects were destroyed on
    // the way.
    state.counters["sprouts_end"] = frame.instances[TYPE_ENDINGSPROUT_280].size();
    state.counters["particles_end"] = frame.instances[TYPE_LEVELPARTICLE_224].size();
    // The frame is not reset after a benchmark, so the stage is put back to 0 to keep the ending
    // from running on in the next one.
    val(ending, A) = 0;
}
BENCHMARK(BM_EndingStageThreeTick);

// Times a single event that calls a script function, chosen by the argument: 0 runs event 1761 for
// the intro, 1 runs event 1725 for the ending.
void BM_OneStoryCall(benchmark::State &state)
{
    set_up();
    Frames &frame = static_frames;
    FrameObject *ending = holder(TYPE_DATAENDING_253);
    const bool intro = state.range(0) == 0;
    // E and A are set as a pair, so that just one of the two sequences is on: 2 and 0 for the
    // intro, 0 and 1 for the ending.
    val(ending, E) = intro ? 2 : 0;
    val(ending, A) = intro ? 0 : 1;
    for (auto _ : state) {
        if (intro)
            frame.event_func_1761();
        else
            frame.event_func_1725();
    }
    // Both go back to 0, whichever of them was set, as the frame is shared.
    val(ending, E) = 0;
    val(ending, A) = 0;
}
// Two runs, reported apart: the intro with 0, the ending with 1.
BENCHMARK(BM_OneStoryCall)->Arg(0)->Arg(1);

} // namespace
BENCHMARK_MAIN();
