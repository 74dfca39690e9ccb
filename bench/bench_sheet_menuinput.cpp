// Menu input per tick: one pass of "buttonpress"; the slide, cursor,
// pointer and tint events over a menu of 300 object-list buttons with the
// cursor on one of them (cursor mode 1, a slide running); and the control
// bindings, game and editor blocks, with the default cells filled.
#include "frame.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "objects/arrayext.h"
#include "objects/luaext.h"
#include "run.h"

#include "alloc_count.h"

#include <benchmark/benchmark.h>
#include <lauxlib.h>
#include <lua.h>

#include <string>

namespace
{

// The letters count up from A as 0 to Z as 25 and serve directly as indexes into an object's
// values, so their order must not change.
enum Letter { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z };

// Returns a reference into the object's own values, so that the benchmarks can assign through it
// as well as read.
double &val(FrameObject *obj, Letter letter)
{
    return obj->alterables->values[letter];
}

// Goes through string_to_write because the callers assign to the result.
std::string &str(FrameObject *obj, Letter letter)
{
    return obj->alterables->string_to_write(letter);
}

// Gives the last instance of a type. The callers use the pointer without a test, so the type must
// have an instance by then; set_up therefore comes first in each benchmark.
FrameObject *holder(int type)
{
    return static_frames.instances[type].back;
}

// Starts the shared frame on the first call and does nothing on later ones. What a benchmark
// leaves in the frame is still there for the next, which is why each writes the values it depends
// on.
void set_up()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static_frames.on_frame_1_init();
    // The hook the pointer events call every tick, as a mod would leave it.
    luaL_dostring(global_state, "function do_mod_hook() end");
}

// Times one pass of the button loop with the title group on, for the button "start" in the menu
// "main".
void BM_ButtonPressPass(benchmark::State &state)
{
    set_up();
    Frames &frame = static_frames;
    frame.group_title = 1;
    // One data object names the menu and the other the button pressed in it. Both are written
    // once, before the timing.
    str(holder(TYPE_DATAEDITOR_194), C) = "main";
    str(holder(TYPE_DATAEDITOR2_241), C) = "start";
    for (auto _ : state)
        frame.start_loop(LOOP_BUTTONPRESS, 1);
    // Turned off again so that the title group's events stay out of the benchmarks that follow.
    frame.group_title = 0;
}
BENCHMARK(BM_ButtonPressPass);

// The editor's block of "buttonpress" with a press that no event takes: a
// name of no button in the level list, no pressed object. Budget: 0.1 ms.
void BM_EditorButtonPressPass(benchmark::State &state)
{
    set_up();
    Frames &frame = static_frames;
    // The editor group is on just for this benchmark and goes off again after the loop.
    frame.group_editor = 1;
    str(holder(TYPE_DATAEDITOR_194), C) = "level";
    str(holder(TYPE_DATAEDITOR2_241), C) = "no such button";
    // These values may be left over from an earlier benchmark, so they are set here to make sure
    // that no object counts as pressed.
    val(holder(TYPE_DATAEDITOR2_241), H) = 0;
    val(holder(TYPE_DATAEDITOR_194), H) = 0;
    val(holder(TYPE_DATAGENERAL4_259), L) = -1;
    // Read after the strings above are assigned, as these may allocate themselves.
    const size_t allocs_before = allocation_count();
    for (auto _ : state)
        frame.start_loop(LOOP_BUTTONPRESS, 1);
    state.counters["allocs_per_pass"] =
        double(allocation_count() - allocs_before) / double(state.iterations());
    frame.group_editor = 0;
}
BENCHMARK(BM_EditorButtonPressPass);

// Times the menu's events with the buttons in a grid and the cursor on a button in the middle of
// the list, so that a search by name has to pass many others whichever end it starts from.
void BM_ObjectListCursorAndPointer(benchmark::State &state)
{
    set_up();
    Frames &frame = static_frames;
    for (int i = 0; i < 300; i++) {
        // Twenty buttons to a row, 40 apart across and 28 down: button 150 stands at x 420, y 236.
        FrameObject *b = frame.add_object(
            create_editorobjlistbutton_320(20 + (i % 20) * 40, 40 + (i / 20) * 28), 1);
        // The names run from "item0" to "item299", so that each button made in this loop can be
        // told from the others by name.
        str(b, A) = "item" + std::to_string(i);
        // R and S keep the button's starting place, read back from the object itself. They give
        // the slide a fixed base while x and y change.
        val(b, R) = b->x;
        val(b, S) = b->y;
        b->set_visible(true);
    }
    val(holder(TYPE_DATAGENERAL2_153), F) = 1;
    // Must be one of the names given above, or the cursor would have no button to stand on.
    str(holder(TYPE_DATAEDITOR2_241), C) = "item150";
    str(holder(TYPE_DATAEDITOR3_323), F) = "cursor";
    val(holder(TYPE_DATAEDITOR4_352), C) = 1;
    // Called in this order every tick. Events 2679, 2680 and 2693 to 2695 are not in the list.
    static void (Frames::*const events[])() = {
        &Frames::event_func_2664, &Frames::event_func_2665, &Frames::event_func_2666,
        &Frames::event_func_2667, &Frames::event_func_2668, &Frames::event_func_2669,
        &Frames::event_func_2670, &Frames::event_func_2671, &Frames::event_func_2672,
        &Frames::event_func_2673, &Frames::event_func_2674, &Frames::event_func_2675,
        &Frames::event_func_2676, &Frames::event_func_2677, &Frames::event_func_2678,
        &Frames::event_func_2681, &Frames::event_func_2682, &Frames::event_func_2683,
        &Frames::event_func_2684, &Frames::event_func_2685, &Frames::event_func_2686,
        &Frames::event_func_2687, &Frames::event_func_2688, &Frames::event_func_2689,
        &Frames::event_func_2690, &Frames::event_func_2691, &Frames::event_func_2692,
        &Frames::event_func_2696, &Frames::event_func_2697, &Frames::event_func_2698,
        &Frames::event_func_2699, &Frames::event_func_2700, &Frames::event_func_2701,
        &Frames::event_func_2702, &Frames::event_func_2703, &Frames::event_func_2704,
        &Frames::event_func_2705, &Frames::event_func_2706, &Frames::event_func_2707,
        &Frames::event_func_2708, &Frames::event_func_2709, &Frames::event_func_2710,
        &Frames::event_func_2711,
    };
    // Looked up once, outside the loop, so that the timed part holds no search for the object.
    FrameObject *menu = holder(TYPE_DATAEDITOR2_241);
    const size_t allocs_before = allocation_count();
    for (auto _ : state) {
        // A slide that never ends: every tick places all 300.
        val(menu, Z) = 40;
        // Runs after Z is set, so that the events of this tick already see the slide running.
        for (auto e : events)
            (frame.*e)();
    }
    state.counters["allocs_per_tick"] = double(allocation_count() - allocs_before) / double(state.iterations());
}
BENCHMARK(BM_ObjectListCursorAndPointer);

// Times the events that read the control bindings. The array has a column for each set of controls
// and a row for each action; the columns take 17, 11, 26 and 17 rows, 71 cells in all, and are
// filled once before the loop.
void BM_Bindings(benchmark::State &state)
{
    set_up();
    Frames &frame = static_frames;
    // The cast holds because instances of this type are array objects; set_string below needs that
    // class.
    ArrayObject *cells = static_cast<ArrayObject *>(holder(TYPE_ARRAY_257));
    // Key codes as decimal text, one for each row of column 0. A key may serve more than one
    // action: "32" stands in rows 8 and 11, "114" in rows 10 and 15, "13" in rows 13 and 16.
    const char *keys[] = {"1073741903", "1073741906", "1073741904", "1073741905", "100",
                          "119", "97", "115", "32", "122", "114", "32", "112",
                          "13", "8", "114", "13"};
    // The bound must match the number of entries in keys; a larger one would read past the end of
    // the array.
    for (int y = 0; y < 17; y++)
        cells->set_string(keys[y], 0, y, 0);
    // Eleven entries for column 1, in mixed forms: "a0" and "dpad" in the first two rows, plain
    // numbers in the others. The bound of the loop below has to follow this list too.
    const char *pads[] = {"a0", "dpad", "0", "1", "5", "0", "9", "2", "3", "4", "2"};
    for (int y = 0; y < 11; y++)
        cells->set_string(pads[y], 1, y, 0);
    // The digit starts over after ten rows, so row 25 gets "b5" and several actions share a
    // button.
    for (int y = 0; y < 26; y++)
        cells->set_string("b" + std::to_string(y % 10), 2, y, 0);
    // Has to come after the loop, which wrote "b0" and "b1" to these two rows.
    cells->set_string("a0", 2, 0, 0);
    cells->set_string("a2", 2, 1, 0);
    // Column 3 is filled in the same way, from "b0" in row 0 to "b6" in row 16.
    for (int y = 0; y < 17; y++)
        cells->set_string("b" + std::to_string(y % 10), 3, y, 0);
    // Replaces the "b0" that the loop put in row 0.
    cells->set_string("a0", 3, 0, 0);
    // The cells are filled by now, so the strings built for them are not counted.
    const size_t allocs_before = allocation_count();
    for (auto _ : state) {
        // These nine events run ahead of their neighbours, so the calls do not follow the numbers.
        // Keep the groups apart when adding an event: a later event may depend on what an earlier
        // one set.
        frame.event_func_3005();
        frame.event_func_3006();
        frame.event_func_3009();
        frame.event_func_3010();
        frame.event_func_3013();
        frame.event_func_3014();
        frame.event_func_3021();
        frame.event_func_3022();
        frame.event_func_3029();
        // The events up to 3026 that the first group left out, now in rising order.
        frame.event_func_3002();
        frame.event_func_3003();
        frame.event_func_3004();
        frame.event_func_3007();
        frame.event_func_3008();
        frame.event_func_3011();
        frame.event_func_3012();
        frame.event_func_3015();
        frame.event_func_3016();
        frame.event_func_3017();
        frame.event_func_3018();
        frame.event_func_3019();
        frame.event_func_3020();
        frame.event_func_3023();
        frame.event_func_3024();
        frame.event_func_3025();
        frame.event_func_3026();
        // The rest of the game block, up to 3070. Event 3029 is missing from the list because it
        // already ran in the first group; with the calls above, each event from 3002 to 3070 runs
        // once a tick.
        for (void (Frames::*e)() :
             {&Frames::event_func_3027, &Frames::event_func_3028, &Frames::event_func_3030,
              &Frames::event_func_3031, &Frames::event_func_3032, &Frames::event_func_3033,
              &Frames::event_func_3034, &Frames::event_func_3035, &Frames::event_func_3036,
              &Frames::event_func_3037, &Frames::event_func_3038, &Frames::event_func_3039,
              &Frames::event_func_3040, &Frames::event_func_3041, &Frames::event_func_3042,
              &Frames::event_func_3043, &Frames::event_func_3044, &Frames::event_func_3045,
              &Frames::event_func_3046, &Frames::event_func_3047, &Frames::event_func_3048,
              &Frames::event_func_3049, &Frames::event_func_3050, &Frames::event_func_3051,
              &Frames::event_func_3052, &Frames::event_func_3053, &Frames::event_func_3054,
              &Frames::event_func_3055, &Frames::event_func_3056, &Frames::event_func_3057,
              &Frames::event_func_3058, &Frames::event_func_3059, &Frames::event_func_3060,
              &Frames::event_func_3061, &Frames::event_func_3062, &Frames::event_func_3063,
              &Frames::event_func_3064, &Frames::event_func_3065, &Frames::event_func_3066,
              &Frames::event_func_3067, &Frames::event_func_3068, &Frames::event_func_3069,
              &Frames::event_func_3070})
            (frame.*e)();
        // The editor block at its three points.
        for (void (Frames::*e)() :
             {&Frames::event_func_3074, &Frames::event_func_3083, &Frames::event_func_3090,
              &Frames::event_func_3091, &Frames::event_func_3109, &Frames::event_func_3110,
              &Frames::event_func_3111, &Frames::event_func_3112})
            (frame.*e)();
        // The second point, after the eight events above.
        for (void (Frames::*e)() :
             {&Frames::event_func_3073, &Frames::event_func_3077, &Frames::event_func_3080,
              &Frames::event_func_3082, &Frames::event_func_3084, &Frames::event_func_3085,
              &Frames::event_func_3086, &Frames::event_func_3087, &Frames::event_func_3088,
              &Frames::event_func_3089, &Frames::event_func_3092, &Frames::event_func_3093,
              &Frames::event_func_3096, &Frames::event_func_3097, &Frames::event_func_3098,
              &Frames::event_func_3099, &Frames::event_func_3100, &Frames::event_func_3101,
              &Frames::event_func_3102, &Frames::event_func_3103, &Frames::event_func_3104,
              &Frames::event_func_3106, &Frames::event_func_3107, &Frames::event_func_3122,
              &Frames::event_func_3123, &Frames::event_func_3124, &Frames::event_func_3125,
              &Frames::event_func_3126, &Frames::event_func_3127, &Frames::event_func_3128,
              &Frames::event_func_3129, &Frames::event_func_3130, &Frames::event_func_3131,
              &Frames::event_func_3132, &Frames::event_func_3133, &Frames::event_func_3134,
              &Frames::event_func_3135, &Frames::event_func_3143, &Frames::event_func_3144,
              &Frames::event_func_3145, &Frames::event_func_3146, &Frames::event_func_3147,
              &Frames::event_func_3148, &Frames::event_func_3149})
            (frame.*e)();
        // The third point takes what is left: the three lists together hold each event from 3071
        // to 3151 once, so an event moved between them must be taken out of its old list.
        for (void (Frames::*e)() :
             {&Frames::event_func_3071, &Frames::event_func_3072, &Frames::event_func_3075,
              &Frames::event_func_3076, &Frames::event_func_3078, &Frames::event_func_3079,
              &Frames::event_func_3081, &Frames::event_func_3094, &Frames::event_func_3095,
              &Frames::event_func_3105, &Frames::event_func_3108, &Frames::event_func_3113,
              &Frames::event_func_3114, &Frames::event_func_3115, &Frames::event_func_3116,
              &Frames::event_func_3117, &Frames::event_func_3118, &Frames::event_func_3119,
              &Frames::event_func_3120, &Frames::event_func_3121, &Frames::event_func_3136,
              &Frames::event_func_3137, &Frames::event_func_3138, &Frames::event_func_3139,
              &Frames::event_func_3140, &Frames::event_func_3141, &Frames::event_func_3142,
              &Frames::event_func_3150, &Frames::event_func_3151})
            (frame.*e)();
    }
    // An average over all ticks, so a single allocation in the first tick shows up as a small
    // fraction and one in each tick as at least 1.
    state.counters["allocs_per_tick"] = double(allocation_count() - allocs_before) / double(state.iterations());
}
BENCHMARK(BM_Bindings);

} // namespace

BENCHMARK_MAIN();
