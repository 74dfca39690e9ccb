// The menus' hot paths on the frame: a button-press pass that no button
// event matches, out of the editor and in it, "fixpos" over 500 shown menu
// objects, and "controlsetup" filling the controls array (4 counts and 71
// action names asked of stand-in scripts that return at once).
#include "frame.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/menus/menus.h"
#include "objects/arrayext.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "run.h"

#include "alloc_count.h"
#include "benchfolders.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace sheet;

namespace
{

// Script paths are relative to the working folder, as in the game.
void load_scripts(const char *code)
{
    BenchWorkFolder scratch;
    if (!scratch.ok())
        return;
    if (FILE *f = std::fopen("bench.lua", "w")) {
        std::fputs(code, f);
        std::fclose(f);
        LuaObject::push_str("bench.lua");
        LuaObject::call_func("dofile");
    }
}

Frames &start_frame()
{
    Frames &frame = static_frames;
    GameManager::frame = &static_frames;
    frame.on_frame_1_init();
    return frame;
}

void report_allocs(benchmark::State &state, size_t before)
{
    state.counters["allocs/run"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
}

// A press of a button no event names, in a menu none names, through the
// button events of the groups on.
void press_without_a_match(benchmark::State &state, bool editor)
{
    Frames &frame = start_frame();
    frame.group_title = 1;
    frame.group_play = 1;
    frame.group_editor = editor;
    set_string(last(&frame, TYPE_DATAEDITOR_194), C, "no_such_menu");
    set_string(last(&frame, TYPE_DATAEDITOR2_241), C, "no_such_button");
    frame.start_loop(LOOP_BUTTONPRESS, 1);
    const size_t before = allocation_count();
    for (auto _ : state)
        frame.start_loop(LOOP_BUTTONPRESS, 1);
    report_allocs(state, before);
    frame.reset();
}

} // namespace

static void BM_ButtonPressWithoutAMatch(benchmark::State &state)
{
    press_without_a_match(state, false);
}
BENCHMARK(BM_ButtonPressWithoutAMatch)->Unit(benchmark::kMicrosecond);

// The same press with the editor open (its group on): the editor's button
// events test the press too, as every press in the editor's menus does.
static void BM_ButtonPressWithoutAMatchInTheEditor(benchmark::State &state)
{
    press_without_a_match(state, true);
}
BENCHMARK(BM_ButtonPressWithoutAMatchInTheEditor)->Unit(benchmark::kMicrosecond);

static void BM_FixposOver500Objects(benchmark::State &state)
{
    Frames &frame = start_frame();
    for (int i = 0; i < 500; i++) {
        FrameObject *obj =
            frame.add_object(i % 5 == 0   ? create_editorslider_226(0, 0)
                             : i % 5 == 1 ? create_letter_49(0, 0)
                                          : create_editoreditorbutton_206(0, 0),
                             1);
        value(obj, R) = value(obj, F) = i;
        value(obj, S) = value(obj, G) = 2 * i;
    }
    value(last(&frame, TYPE_DATAEDITOR2_241), Y) = 0.5;
    const size_t before = allocation_count();
    for (auto _ : state)
        frame.start_loop(LOOP_FIXPOS, 1);
    report_allocs(state, before);
    frame.reset();
}
BENCHMARK(BM_FixposOver500Objects)->Unit(benchmark::kMicrosecond);

static void BM_ControlSetup(benchmark::State &state)
{
    Frames &frame = start_frame();
    load_scripts(
        "local counts = {17, 11, 26, 17}\n"
        "function getinputcount(c) return counts[c] end\n"
        "local names = {}\n"
        "for x = 0, 3 do names[x] = {} for y = 0, 25 do names[x][y] = 'a' .. y end end\n"
        "function getcontrolname(x, y) return names[x][y] end\n");
    frame.start_loop(LOOP_DEFAULT_KEYBOARD, 1);
    frame.start_loop(LOOP_DEFAULT_GAMEPAD, 1);
    frame.start_loop(LOOP_DEFAULT_GAMEPAD_EDITOR, 1);
    frame.start_loop(LOOP_CONTROLSETUP, 1);
    const size_t before = allocation_count();
    for (auto _ : state)
        frame.start_loop(LOOP_CONTROLSETUP, 1);
    report_allocs(state, before);
    state.counters["script calls/run"] = 4 + 17 + 11 + 26 + 17;
    ArrayObject *array = controls_array(&frame);
    state.counters["rows filled"] = array == nullptr ? 0 : array->size_y;
    frame.reset();
}
BENCHMARK(BM_ControlSetup)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
