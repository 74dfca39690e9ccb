// The level editor's per-tick cost and its level load. The event pass runs
// with the editor on in its canvas menu over 2,000 and 7,000 level objects
// laid out on the grid (the tile cursor, the hovered object and the scale
// and place events walk them every tick); "loadeditor" rebuilds rooms of
// 35 x 20 and 70 x 40 cells on three layers through scripts that return at
// once. Goals: 1 ms and 3 ms per pass, 150 ms and 500 ms per load.
//
// The drawing tools: a line traced across a 33 x 18 level's diagonal with a
// walker that answers by the point's cell (goal 5 ms), a filled rectangle
// rebuilt over 33 x 18 and 68 x 38 cells (2 ms, 8 ms), and the events that
// carry a 33 x 18 selection of 600 copies with the cursor (0.5 ms). A
// world's level list of 100 buttons ticks with its name redrawn (goal
// 0.2 ms, no allocation after warm-up), and a 68 x 38 level on three
// layers is resized (goal 1 ms). A carried unit sweeps 30 cells (2 ms a
// pass) and a 70 x 40 level is saved whole (50 ms).
#include "frame.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "generated/sheet_access.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "run.h"

#include "alloc_count.h"
#include "benchframe.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace sheet;

namespace
{

// Runs a chunk of script as the game runs its files.
void run_chunk(const char *file, const char *code)
{
    std::FILE *f = std::fopen(file, "wb");
    if (f == nullptr)
        return;
    std::fputs(code, f);
    std::fclose(f);
    LuaObject::push_str(file);
    LuaObject::call_func("dofile");
}

// Every global the game calls answers at once with nothing; "loadtile"
// names one object.
void quiet_scripts()
{
    const char *code = "setmetatable(_G, {__index = function(t, k)\n"
                       "    if type(k) == 'string' and k:sub(1, 3) ~= 'KS_' then\n"
                       "        return function() end\n"
                       "    end\n"
                       "end})\n"
                       "function loadtile() return 'object002' end\n";
    run_chunk("bench_editor.lua", code);
}

// A scratch working folder for the benchmark's files, removed afterwards.
class Scratch
{
public:
    Scratch()
    {
        char pattern[] = "/tmp/wuvolo_bench_XXXXXX";
        ok = mkdtemp(pattern) != nullptr && getcwd(here, sizeof here) != nullptr &&
             chdir(pattern) == 0;
        if (ok)
            dir = pattern;
    }
    ~Scratch()
    {
        if (!ok)
            return;
        if (chdir(here) != 0)
            std::perror("chdir");
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
    bool ok = false;

private:
    char here[4096];
    std::string dir;
};

// The frame in the editor's canvas menu, in the scratch folder; null (the
// benchmark skipped) without one.
Frames *open_editor(benchmark::State &state, const Scratch &scratch)
{
    if (!scratch.ok) {
        state.SkipWithError("no scratch folder");
        return nullptr;
    }
    Frames &frame = bench_frame();
    frame.on_frame_1_init();
    frame.group_editor = true;
    frame.group_play = false;
    frame.group_title = false;
    set_string(last(&frame, TYPE_DATAEDITOR_194), C, "editor");
    set_string(last(&frame, TYPE_DATAGENERAL_1), B, "bench");
    set_string(last(&frame, TYPE_DATAEDITOR_194), D, "0level");
    quiet_scripts();
    return &frame;
}

} // namespace

static void BM_EditorPass(benchmark::State &state)
{
    Scratch scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    const int count = int(state.range(0));
    for (int i = 0; i < count; i++) {
        FrameObject *o = frame.add_object(create_object002_5(0, 0), 1);
        set_value(o, A, 3.0);
        set_value(o, D, 1 + i % 33);
        set_value(o, E, 1 + (i / 33) % 18);
        set_value(o, I, (i / 594) % 3);
    }
    set_value(last(&frame, TYPE_DATAGENERAL_1), K, 35.0);
    set_value(last(&frame, TYPE_DATAGENERAL_1), M, 20.0);
    set_string(last(&frame, TYPE_EDITORLEVELPLACER_84), A, "wall");
    frame.handle_frame_1_events();
    size_t before = allocation_count();
    for (auto _ : state) {
        frame.handle_frame_1_events();
        frame.update_count++;
    }
    state.counters["objects"] = count;
    state.counters["allocs/pass"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
    frame.reset();
}
BENCHMARK(BM_EditorPass)->Arg(2000)->Arg(7000)->Unit(benchmark::kMillisecond);

static void BM_LoadEditor(benchmark::State &state)
{
    Scratch scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    const int width = int(state.range(0)), height = int(state.range(1));
    std::filesystem::create_directories("Data/Worlds/bench");
    if (std::FILE *f = std::fopen("Data/Worlds/bench/0level.ld", "wb")) {
        std::fputs("[general]\nname=Bench\npalette=default.png\n", f);
        std::fclose(f);
    }
    TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
    map->delete_all_layers();
    for (int layer = 0; layer < 3; layer++) {
        map->add_layer(width, height);
        map->add_sublayer();
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                map->set_tile(x, y, 1 + (x + layer) % 8, y % 4);
    }
    map->save_file("./Data\\Worlds\\bench\\0level.l");
    for (auto _ : state) {
        INI::reset_cache("./Data\\Worlds\\bench\\0level.ld");
        frame.start_loop(LOOP_LOADEDITOR, 1);
        state.PauseTiming();
        frame.clean_instances();
        state.ResumeTiming();
    }
    state.counters["cells"] = 3.0 * width * height;
    frame.reset();
}
BENCHMARK(BM_LoadEditor)->Args({35, 20})->Args({70, 40})->Unit(benchmark::kMillisecond);

namespace
{

// The walker of a line: done in the target cell, a new cell when the point
// left the last one reported.
void walker_script()
{
    const char *code = "function editor_drawline(h, i, tx, ty, lx, ly)\n"
                       "    local c, r = math.floor(h), math.floor(i)\n"
                       "    return c == tx and r == ty, c ~= lx or r ~= ly, c, r\n"
                       "end\n";
    run_chunk("bench_walker.lua", code);
}

// A drag of tool from (1, 1) to (columns, rows), held, on a level two cells
// larger each way.
void open_drag(Frames &frame, double tool, int columns, int rows)
{
    set_value(last(&frame, TYPE_DATAGENERAL_1), K, columns + 2.0);
    set_value(last(&frame, TYPE_DATAGENERAL_1), M, rows + 2.0);
    set_value(last(&frame, TYPE_DATACONTROLSEDITOR2_344), B, 1.0);
    FrameObject *e2 = last(&frame, TYPE_DATAEDITOR2_241);
    set_value(e2, N, tool);
    set_value(e2, O, 1.0);
    set_value(e2, P, 1.0);
    set_value(e2, Q, 1.0);
    FrameObject *cursor = last(&frame, TYPE_EDITORTILEPLACER_195);
    set_value(cursor, D, columns);
    set_value(cursor, E, rows);
}

} // namespace

static void BM_LineTrace(benchmark::State &state)
{
    Scratch scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    walker_script();
    open_drag(frame, 1.0, 33, 18);
    FrameObject *cursor = last(&frame, TYPE_EDITORTILEPLACER_195);
    for (auto _ : state) {
        set_value(cursor, K, -5.0);
        frame.event_func_2105();
        frame.event_func_2106();
        state.PauseTiming();
        frame.clean_instances();
        state.ResumeTiming();
    }
    state.counters["cells"] = double(frame.instances[TYPE_EDITORLINEINDICATOR_327].size());
    frame.reset();
}
BENCHMARK(BM_LineTrace)->Unit(benchmark::kMillisecond);

static void BM_FilledRectangle(benchmark::State &state)
{
    Scratch scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    const int columns = int(state.range(0)), rows = int(state.range(1));
    open_drag(frame, 3.0, columns, rows);
    FrameObject *cursor = last(&frame, TYPE_EDITORTILEPLACER_195);
    for (auto _ : state) {
        set_value(cursor, K, -5.0);
        frame.event_func_2107();
        frame.event_func_2108();
        state.PauseTiming();
        frame.clean_instances();
        state.ResumeTiming();
    }
    state.counters["cells"] = double(columns) * rows;
    frame.reset();
}
BENCHMARK(BM_FilledRectangle)->Args({33, 18})->Args({68, 38})->Unit(benchmark::kMillisecond);

static void BM_CarriedSelection(benchmark::State &state)
{
    Scratch scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    set_value(last(&frame, TYPE_DATAGENERAL_1), K, 35.0);
    set_value(last(&frame, TYPE_DATAGENERAL_1), M, 20.0);
    FrameObject *e4 = last(&frame, TYPE_DATAEDITOR4_352);
    set_value(e4, R, 1.0);
    set_value(e4, S, 1.0);
    set_value(e4, T, 33.0);
    set_value(e4, U, 18.0);
    set_value(e4, V, 1.0);
    frame.start_loop(LOOP_CREATESELECTIONRECT_X, 33);
    for (int i = 0; i < 600; i++) {
        FrameObject *o = frame.add_object(create_object002_5(0, 0), 1);
        set_value(o, A, 2.0);
        set_value(o, D, i % 33);
        set_value(o, E, (i / 33) % 18);
    }
    FrameObject *cursor = last(&frame, TYPE_EDITORTILEPLACER_195);
    set_value(cursor, E, 10.0);
    double column = 0.0;
    size_t before = allocation_count();
    for (auto _ : state) {
        set_value(cursor, D, 5.0 + column);
        column = column == 0.0 ? 1.0 : 0.0;
        frame.event_func_2140();
        frame.event_func_2150();
        frame.event_func_2151();
        frame.event_func_2152();
        frame.event_func_2153();
        frame.event_func_2155();
        frame.event_func_2156();
        frame.event_func_2157();
        frame.event_func_2158();
    }
    state.counters["pieces"] = double(frame.instances[TYPE_EDITORSELECTION_356].size());
    state.counters["allocs/tick"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
    frame.reset();
}
BENCHMARK(BM_CarriedSelection)->Unit(benchmark::kMillisecond);

static void BM_LevelListPass(benchmark::State &state)
{
    Scratch scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    set_string(last(&frame, TYPE_DATAEDITOR_194), C, "level");
    for (int i = 0; i < 100; i++) {
        FrameObject *b = frame.add_object(
            create_editorlevelbutton_203(60 + 70 * (i % 10), 60 + 36 * (i / 10)), 1);
        set_string(b, A, std::to_string(i) + "level");
        set_string(b, C, "Level " + std::to_string(i));
        set_value(b, D, i % 10);
        set_value(b, E, i / 10);
    }
    FrameObject *highlight = last(&frame, TYPE_EDITORTILEPLACER_195);
    set_value(highlight, D, 4.0);
    set_value(highlight, E, 5.0);
    frame.handle_frame_1_events();
    frame.handle_frame_1_events();
    size_t before = allocation_count();
    for (auto _ : state) {
        frame.handle_frame_1_events();
        frame.update_count++;
    }
    state.counters["allocs/pass"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
    frame.reset();
}
BENCHMARK(BM_LevelListPass)->Unit(benchmark::kMillisecond);

static void BM_ResizeLevel(benchmark::State &state)
{
    Scratch scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
    FrameObject *gen = last(&frame, TYPE_DATAGENERAL_1);
    bool big = false;
    for (auto _ : state) {
        state.PauseTiming();
        map->delete_all_layers();
        for (int layer = 0; layer < 3; layer++) {
            map->add_layer(big ? 35 : 68, big ? 20 : 38);
            map->add_sublayer();
        }
        set_value(gen, K, big ? 68.0 : 35.0);
        set_value(gen, M, big ? 38.0 : 20.0);
        big = !big;
        state.ResumeTiming();
        frame.start_loop(LOOP_CHANGELEVELSIZE, 1);
    }
    frame.reset();
}
BENCHMARK(BM_ResizeLevel)->Unit(benchmark::kMillisecond);

// A unit carried over 30 cells of a 35 x 20 level of 2,000 objects, a cell
// a pass, with the drag control held (goal 2 ms a pass).
static void BM_DragSweep(benchmark::State &state)
{
    Scratch scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    FrameObject *carried = nullptr;
    for (int i = 0; i < 2000; i++) {
        FrameObject *o = frame.add_object(create_object002_5(0, 0), 1);
        set_value(o, A, 3.0);
        set_value(o, D, 1 + i % 33);
        set_value(o, E, 1 + (i / 33) % 18);
        set_value(o, I, (i / 594) % 3);
        carried = o;
    }
    FrameObject *gen = last(&frame, TYPE_DATAGENERAL_1);
    set_value(gen, K, 35.0);
    set_value(gen, M, 20.0);
    // Pad mode: the cursor's cell is the one set here, not the mouse's.
    set_value(last(&frame, TYPE_DATACONTROLSEDITOR_343), C, 1.0);
    set_value(last(&frame, TYPE_DATAEDITOR_194), N, handle(carried));
    FrameObject *cur = last(&frame, TYPE_EDITORTILEPLACER_195);
    FrameObject *held = last(&frame, TYPE_DATACONTROLSEDITOR2_344);
    int step = 0;
    for (auto _ : state) {
        set_value(cur, D, 2 + step % 30);
        set_value(cur, E, 5);
        set_value(held, D, 1.0);
        frame.handle_frame_1_events();
        frame.update_count++;
        step++;
    }
    frame.reset();
}
BENCHMARK(BM_DragSweep)->Unit(benchmark::kMillisecond);

// A full save of a 70 x 40 level on three layers: the data file, the map
// and the thumbnail's capture request (goal 50 ms).
static void BM_FullSave(benchmark::State &state)
{
    Scratch scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    std::filesystem::create_directories("Data/Worlds/bench");
    TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
    map->delete_all_layers();
    for (int layer = 0; layer < 3; layer++) {
        map->add_layer(70, 40);
        map->add_sublayer();
        map->set_current_layer(layer);
        for (int y = 1; y < 39; y++)
            for (int x = 1; x < 69; x++)
                map->set_tile(x, y, x % 7, y % 5);
    }
    FrameObject *gen = last(&frame, TYPE_DATAGENERAL_1);
    set_value(gen, K, 70.0);
    set_value(gen, M, 40.0);
    for (auto _ : state) {
        set_value(last(&frame, TYPE_DATAGENERAL5_348), X, 0.0);
        frame.start_loop(LOOP_HANDLEFULLSAVE, 1);
    }
    frame.reset();
}
BENCHMARK(BM_FullSave)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
