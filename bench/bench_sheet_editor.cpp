// The level editor's per-tick cost and its level load. The event pass runs
// with the editor on in its canvas menu over 2,000 and 7,000 level objects
// laid out on the grid (the tile cursor, the hovered object and the scale
// and place events walk them every tick); "loadeditor" rebuilds rooms of
// 35 x 20 and 70 x 40 cells on three layers through scripts that return at
// once. Goals: 1 ms and 3 ms per pass, 150 ms and 500 ms per load. With
// Right held over 2,100 objects the canvas refreshes its thumbnail each pass
// (goal 0.3 ms).
//
// The real game on a copy of the sample, its own scripts loaded as the game
// loads them, opens a room of 320 x 320 cells whose 101,000 walls the
// sample's "placetile" makes, places and dresses, from the editor's level
// list (goal 1 s), and ticks on its canvas (goal 16.7 ms of CPU a tick;
// the event pass alone is measured too; both count their allocations,
// the C heap's included). On full maps of 64, 160 and 320 cells a side the
// sample's own editor globals draw a line, a rectangle, a filled one, fill,
// pick and stamp a selection and move the whole level, each undone: the
// time per cell each touches (goal: the same at each size, no script
// stopped). These need a display.
//
// The drawing tools: a line traced across a 33 x 18 level's diagonal with a
// walker that answers by the point's cell (goal 5 ms), a filled rectangle
// rebuilt over 33 x 18 and 68 x 38 cells (2 ms, 8 ms), and the events that
// carry a 33 x 18 selection of 600 copies with the cursor (0.5 ms). A
// world's level list of 100 buttons ticks with its name redrawn (goal
// 0.2 ms, no allocation after warm-up), and a 68 x 38 level on three
// layers is resized (goal 1 ms). The open current object list ticks over
// 150 buttons (goal 0.2 ms), a hotbar is saved and flushed (goal 1 ms, one
// file written; its 41 keys alone are measured apart from the disk) and a
// pick is queued through ten full hotbar slots (goal 50 us). In the main
// loop's tick the flush's disk writes go beside the draw: the tick's own
// share of it is measured too (goal 1 ms). A carried unit
// sweeps 30 cells (2 ms a pass) and a 70 x 40 level is saved whole (50 ms).
//
// A canvas pass in pad mode with the quick controls out: 20 hint icons
// sliding, 10 hotbar slots and the d-pad hint's four labels queued (goal
// 0.5 ms; the labels are split and measured once, and only the text
// renderer's queue allocates for them).
//
// The palette menu laid out as the sample does, previewing the palettes
// under the keyboard cursor and under the mouse, and the canvas with the
// mouse resting over 7,000 objects tick with their allocations counted
// (goals: none; the hover 1 ms).
//
// The editor menu's "delete" confirmed in a world folder of 500 files: the
// level's three files go and the world's level list is read again (goal
// 5 ms).
#include "frame.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "fpslimit.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_text.h"
#include "picturecache.h"
#include "platform.h"
#include "platform_display.h"
#include "quillog.h"
#include "run.h"

#include "alloc_count.h"
#include "benchfolders.h"
#include "benchframe.h"

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <unistd.h>
#include <vector>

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

// The frame in the editor's canvas menu, in the scratch folder; null (the
// benchmark skipped) without one.
Frames *open_editor(benchmark::State &state, const BenchWorkFolder &scratch)
{
    if (!scratch.ok()) {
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

// The level "0level" of the world "bench" on disk: a data file with its
// name and a map of three layers, each cell holding the tile-set cell tile
// gives it, or none when it says false.
template <class Tile> void write_bench_level(Frames &frame, int width, int height, Tile tile)
{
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
        int t[2];
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (tile(x, y, layer, t))
                    map->set_tile(x, y, t[0], t[1]);
    }
    map->save_file("./Data\\Worlds\\bench\\0level.l");
}

// A 35 x 20 level of count objects laid on its grid cells, layer by layer,
// with the wall in hand.
void fill_canvas(Frames &frame, int count)
{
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
}

// What the draw, which these ticks go without, does to the events' text
// queue: the texts go back to their spare storage.
void skip_drawing(Frames &frame)
{
    if (TuvoObject *tuvo = last<TuvoObject>(&frame, TYPE_TUVOEXTENSION_318))
        tuvo->skip_draw();
}

// Two warm-up passes, then the timed ones with their allocations counted.
void tick_steadily(benchmark::State &state, Frames &frame, const char *counter = "allocs/tick")
{
    for (int i = 0; i < 2; i++) {
        frame.handle_frame_1_events();
        skip_drawing(frame);
    }
    size_t before = allocation_count();
    for (auto _ : state) {
        frame.handle_frame_1_events();
        skip_drawing(frame);
        frame.update_count++;
    }
    state.counters[counter] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
}

} // namespace

static void BM_EditorPass(benchmark::State &state)
{
    BenchWorkFolder scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    const int count = int(state.range(0));
    fill_canvas(frame, count);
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

// The canvas with Right held over 2,100 level objects: the direction and
// its thumbnail refresh every pass, the turn once, the layer fading walks
// every object. Goal: 0.3 ms a pass.
static void BM_CanvasRightHeld(benchmark::State &state)
{
    BenchWorkFolder scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    for (int i = 0; i < 2100; i++) {
        FrameObject *o = frame.add_object(create_object002_5(0, 0), 1);
        set_value(o, A, 3.0);
        set_value(o, D, 1 + i % 33);
        set_value(o, E, 1 + (i / 33) % 18);
        set_value(o, I, (i / 700) % 3);
    }
    set_value(last(&frame, TYPE_DATAGENERAL_1), K, 35.0);
    set_value(last(&frame, TYPE_DATAGENERAL_1), M, 20.0);
    set_string(last(&frame, TYPE_EDITORLEVELPLACER_84), A, "wall");
    frame.add_object(create_editorpreviewicon_325(0, 0), 1);
    constexpr int KEY_RIGHT = 0x4000004F;
    GameManager::keyboard.add(KEY_RIGHT);
    frame.handle_frame_1_events();
    size_t before = allocation_count();
    for (auto _ : state) {
        frame.handle_frame_1_events();
        frame.update_count++;
    }
    state.counters["allocs/pass"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
    GameManager::keyboard.remove(KEY_RIGHT);
    frame.reset();
}
BENCHMARK(BM_CanvasRightHeld)->Iterations(600)->Unit(benchmark::kMillisecond);

// The palette menu as the sample lays it out, nothing changing: its game
// palettes listed as "name,1", the keyboard cursor on one and the mouse
// resting on another, and one colour selector. Both previews load their
// picture onto the selector every tick (from the image cache after the
// first). Goal: no allocation per tick.
static void BM_PalettePreview(benchmark::State &state)
{
    BenchWorkFolder scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    std::filesystem::create_directories("Data/Palettes");
    std::error_code error;
    for (const char *name : {"default.png", "contrast.png"})
        std::filesystem::copy_file(std::string(WUVOLO_SAMPLE_DIR "/Data/Palettes/") + name,
                                   std::string("Data/Palettes/") + name, error);
    // The sample's roots: 1 the game's folder, 0 the open world's.
    run_chunk("bench_palette.lua", "function getpath(root)\n"
                                   "    if root == 0 then return 'Data\\\\Worlds\\\\bench\\\\' end\n"
                                   "    return 'Data\\\\'\n"
                                   "end\n");
    // The comma splitter as the frame's start sets it.
    StringParser *parser = comma_parser(&frame);
    parser->reset_delimiters();
    parser->add_delimiter(",");
    set_string(last(&frame, TYPE_DATAEDITOR_194), C, "paletteload");
    set_value(last(&frame, TYPE_DATAEDITOR_194), H, 0.0);
    set_string(last(&frame, TYPE_DATAEDITOR2_241), C, "default.png,1");
    const char *rows[] = {"default.png,1", "contrast.png,1", "return"};
    // Without the asset file the buttons take a sprite of the sample's for
    // their picture, so the pointer has something to rest on.
    std::filesystem::copy_file(WUVOLO_SAMPLE_DIR "/Data/Sprites/block_1.png", "button.png",
                               error);
    FrameObject *hovered = nullptr;
    for (int i = 0; i < 3; i++) {
        FrameObject *b = frame.add_object(create_editoreditorbutton_206(427, 120 + 40 * i), 1);
        set_string(b, A, rows[i]);
        set_string(b, B, "paletteload");
        // Its home, where the menu's slide puts it back.
        set_value(b, R, 427.0);
        set_value(b, S, 120.0 + 40 * i);
        b->set_visible(true);
        for (int direction = 0; direction < 2; direction++)
            static_cast<Active *>(b)->load("./button.png", 0, direction, 0,
                                           Active::CENTRE, Active::CENTRE, Active::CENTRE,
                                           Active::CENTRE, BaseColor(0, 0, 0, 255));
        if (i == 1)
            hovered = b;
    }
    FrameObject *selector = frame.add_object(create_editorcolourselector_334(700, 240), 1);
    set_string(selector, A, "");
    set_string(selector, B, "paletteload");
    int box[4];
    hovered->get_screen_aabb(box);
    GameManager::mouse_x = (box[0] + box[2]) / 2;
    GameManager::mouse_y = (box[1] + box[3]) / 2;
    state.counters["hovered"] = hovered->mouse_over() ? 1 : 0;
    tick_steadily(state, frame);
    state.counters["selector_shows"] =
        string(selector, A) == "contrast.png" && (selector->flags & VISIBLE) ? 1 : 0;
    GameManager::mouse_x = GameManager::mouse_y = 0;
    frame.reset();
}
BENCHMARK(BM_PalettePreview)->Unit(benchmark::kMicrosecond);

// The canvas with the mouse resting on an occupied cell over 7,000 level
// objects: the tile cursor and the hovered object are looked up every tick.
// Goal: 1 ms and no allocation per tick.
static void BM_CanvasHover(benchmark::State &state)
{
    BenchWorkFolder scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    fill_canvas(frame, 7000);
    frame.add_object(create_editorpreviewicon_325(0, 0), 1);
    FrameObject *topleft = last(&frame, TYPE_GAMETOPLEFT_239);
    const double cell = value(last(&frame, TYPE_DATAGENERAL_1), J) *
                        value(last(&frame, TYPE_DATASPRITE_252), C);
    GameManager::mouse_x = int(frame_x(topleft) + 5.5 * cell);
    GameManager::mouse_y = int(frame_y(topleft) + 4.5 * cell);
    tick_steadily(state, frame);
    GameManager::mouse_x = GameManager::mouse_y = 0;
    frame.reset();
}
BENCHMARK(BM_CanvasHover)->Unit(benchmark::kMillisecond);

static void BM_LoadEditor(benchmark::State &state)
{
    BenchWorkFolder scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    const int width = int(state.range(0)), height = int(state.range(1));
    write_bench_level(frame, width, height, [](int x, int y, int layer, int t[2]) {
        t[0] = 1 + (x + layer) % 8;
        t[1] = y % 4;
        return true;
    });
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
    BenchWorkFolder scratch;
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
    BenchWorkFolder scratch;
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
    BenchWorkFolder scratch;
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
    BenchWorkFolder scratch;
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
    tick_steadily(state, frame, "allocs/pass");
    frame.reset();
}
BENCHMARK(BM_LevelListPass)->Unit(benchmark::kMillisecond);

static void BM_ResizeLevel(benchmark::State &state)
{
    BenchWorkFolder scratch;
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

namespace
{

// Ten hotbar slots, a button and a thumbnail each, slot i holding "o<i>".
void make_hotbar(Frames &frame)
{
    for (int slot = 0; slot < 10; slot++) {
        FrameObject *b = frame.add_object(create_editorhotbarbutton_351(0, 0), 2);
        FrameObject *t = frame.add_object(create_editorthumbnailhotbar_353(0, 0), 2);
        set_value(b, B, slot);
        set_value(t, B, slot);
        set_string(b, A, "o" + std::to_string(slot));
    }
}

} // namespace

// The open current object list over 150 object buttons: the hover, the
// selector and the drag events walk them every tick (goal 0.2 ms).
static void BM_CurrentListPass(benchmark::State &state)
{
    BenchWorkFolder scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    set_string(last(&frame, TYPE_DATAEDITOR_194), C, "currobjlist");
    for (int i = 0; i < 150; i++) {
        FrameObject *b = frame.add_object(create_editorobjlistbutton_320(0, 0), 2);
        set_string(b, A, std::to_string(i) + ",o" + std::to_string(i) + ",0");
        set_value(b, G, i % 15);
        set_value(b, H, i / 15);
        b->set_visible(true);
    }
    set_value(last(&frame, TYPE_DATACONTROLSEDITOR_343), C, 1.0);
    frame.handle_frame_1_events();
    size_t before = allocation_count();
    for (auto _ : state) {
        set_string(last(&frame, TYPE_DATAEDITOR_194), C, "currobjlist");
        frame.handle_frame_1_events();
        frame.update_count++;
    }
    state.counters["allocs/pass"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
    frame.reset();
}
BENCHMARK(BM_CurrentListPass)->Unit(benchmark::kMillisecond);

namespace
{

// The files the INI writer replaced since the last look: it logs one
// "Saving: " line for each. Other log lines are dropped.
int files_written = 0;
void count_saves(const char *data, size_t size)
{
    files_written += std::string(data, size) == "Saving: ";
}

// A level's hotbar with one entry changed, so every flush has something to
// write.
void store_hotbar(Frames &frame, INI *ini, int n)
{
    set_string(last(&frame, TYPE_EDITORHOTBARBUTTON_351), A, "o" + std::to_string(n));
    ini->set_value_int("hotbar", "saved", 1);
    frame.start_loop(LOOP_SAVEHOTBAR, 10);
}

INI *hotbar_file(Frames &frame)
{
    make_hotbar(frame);
    std::filesystem::create_directories("Data/Worlds/bench");
    INI *ini = last<INI>(&frame, TYPE_INILEVELS_159);
    ini->load_file("./Data\\Worlds\\bench\\0level.ld");
    return ini;
}

} // namespace

// The 41 hotbar keys put into the level's INI content, the program's own
// share of a save: no file is touched.
static void BM_HotbarStore(benchmark::State &state)
{
    BenchWorkFolder scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    INI *ini = hotbar_file(frame);
    int n = 0;
    for (auto _ : state)
        store_hotbar(frame, ini, n++);
    INI::save_pending();
    frame.reset();
}
BENCHMARK(BM_HotbarStore)->Unit(benchmark::kMicrosecond);

// A level's hotbar written and flushed: 41 keys, one file write (goal 1 ms).
// The wall time holds the disk's two syncs (the file, then its folder for
// the rename); the CPU time holds the text, the write and the kernel's part.
static void BM_HotbarSave(benchmark::State &state)
{
    BenchWorkFolder scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    INI *ini = hotbar_file(frame);
    files_written = 0;
    _quillog::set_sink(count_saves);
    rusage before, after;
    getrusage(RUSAGE_THREAD, &before);
    int n = 0;
    for (auto _ : state) {
        store_hotbar(frame, ini, n++);
        INI::save_pending();
    }
    getrusage(RUSAGE_THREAD, &after);
    _quillog::set_sink(nullptr);
    const double runs = double(state.iterations());
    auto us = [](const timeval &a, const timeval &b) {
        return double(b.tv_sec - a.tv_sec) * 1e6 + double(b.tv_usec - a.tv_usec);
    };
    state.counters["files/save"] = benchmark::Counter(double(files_written) / runs);
    // The program's own CPU apart from the kernel's, which the syncs hold.
    state.counters["user_us"] = us(before.ru_utime, after.ru_utime) / runs;
    state.counters["sys_us"] = us(before.ru_stime, after.ru_stime) / runs;
    frame.reset();
}
BENCHMARK(BM_HotbarSave)->Unit(benchmark::kMicrosecond);

// The same save as the main loop's tick meets it: the deferred pass that
// flushes the level file, on the tick (goal 1 ms). Its disk writes go on
// beside the draw and the wait; the tick's end, which waits for them, is
// measured apart ("disk_us", not timed).
static void BM_HotbarFlushOnTheTick(benchmark::State &state)
{
    BenchWorkFolder scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    INI *ini = hotbar_file(frame);
    files_written = 0;
    _quillog::set_sink(count_saves);
    double disk_us = 0.0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        INI::begin_tick();
        store_hotbar(frame, ini, n++);
        // The queue is worked off on every 45th update.
        for (int i = 0; i < 44; i++)
            INI::perform_deferred_saves();
        state.ResumeTiming();
        INI::perform_deferred_saves();
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        INI::end_tick();
        disk_us += std::chrono::duration<double, std::micro>(
                       std::chrono::steady_clock::now() - start)
                       .count();
        state.ResumeTiming();
    }
    _quillog::set_sink(nullptr);
    const double runs = double(state.iterations());
    state.counters["files/save"] = benchmark::Counter(double(files_written) / runs);
    state.counters["disk_us"] = disk_us / runs;
    frame.reset();
}
BENCHMARK(BM_HotbarFlushOnTheTick)->Unit(benchmark::kMicrosecond);

// A new pick queued through ten full slots (goal 50 us).
static void BM_HotbarQueueInsert(benchmark::State &state)
{
    BenchWorkFolder scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    make_hotbar(frame);
    FrameObject *placer = last(&frame, TYPE_EDITORLEVELPLACER_84);
    int n = 0;
    for (auto _ : state) {
        set_string(placer, A, (n++ & 1) ? "odd" : "even");
        frame.start_loop(LOOP_HOTBAR_UPDATESLOT, 1);
    }
    frame.reset();
}
BENCHMARK(BM_HotbarQueueInsert)->Unit(benchmark::kMicrosecond);

static void BM_EditorQuickControls(benchmark::State &state)
{
    BenchWorkFolder scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    for (int slot = 0; slot < 10; slot++) {
        FrameObject *b = frame.add_object(create_editorhotbarbutton_351(289 + 36 * slot, 18), 1);
        set_value(b, B, slot);
        set_string(b, A, slot < 5 ? "wall" : "");
    }
    for (int i = 0; i < 20; i++) {
        FrameObject *o = frame.add_object(
            i == 0 ? create_editorbuttonsdpad_354(0, 0) : create_controlicon_254(0, 0), 1);
        set_value(o, H, 40 + (i % 5) * 180);
        set_value(o, I, 40 + (i / 5) * 120);
        set_value(o, J, 1.0);
        if (i == 0)
            set_string(o, A, "right,up,left,down");
    }
    set_value(last(&frame, TYPE_DATAGENERAL_1), K, 35.0);
    set_value(last(&frame, TYPE_DATAGENERAL_1), M, 20.0);
    FrameObject *controls = last(&frame, TYPE_DATACONTROLSEDITOR_343);
    for (int i = 0; i < 3; i++) {
        set_value(controls, C, 1.0);
        frame.handle_frame_1_events();
        draw_commands.clear();
    }
    size_t before = allocation_count();
    for (auto _ : state) {
        set_value(controls, C, 1.0);
        frame.handle_frame_1_events();
        frame.update_count++;
        draw_commands.clear();
    }
    state.counters["allocs/pass"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
    frame.reset();
}
BENCHMARK(BM_EditorQuickControls)->Unit(benchmark::kMillisecond);

// A unit carried over 30 cells of a 35 x 20 level of 2,000 objects, a cell
// a pass, with the drag control held (goal 2 ms a pass).
static void BM_DragSweep(benchmark::State &state)
{
    BenchWorkFolder scratch;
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
    BenchWorkFolder scratch;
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

static void BM_DeleteLevel(benchmark::State &state)
{
    BenchWorkFolder scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    std::filesystem::create_directories("Data/Worlds/bench");
    auto touch = [](const std::string &name) {
        if (std::FILE *f = std::fopen(("Data/Worlds/bench/" + name).c_str(), "wb")) {
            std::fputs("[general]\nname=Bench\n", f);
            std::fclose(f);
        }
    };
    // 165 other levels of three files and two more: 500 with the deleted one's.
    for (int i = 1; i <= 165; i++)
        for (const char *ext : {".l", ".ld", ".png"})
            touch(std::to_string(i) + "level" + ext);
    touch("world_data.txt");
    touch("notes.txt");
    FrameObject *ed = last(&frame, TYPE_DATAEDITOR_194);
    FrameObject *ed2 = last(&frame, TYPE_DATAEDITOR2_241);
    size_t deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char *ext : {".l", ".ld", ".png"})
            touch(std::string("0level") + ext);
        set_string(ed, D, "0level");
        set_string(ed, C, "deleteconfirm");
        set_string(ed2, C, "yes");
        set_value(ed, H, 0.0);
        set_value(ed2, H, 0.0);
        set_value(ed2, L, 0.0);
        state.ResumeTiming();
        frame.start_loop(LOOP_BUTTONPRESS, 1);
        state.PauseTiming();
        deleted += !std::filesystem::exists("Data/Worlds/bench/0level.l");
        frame.clean_instances();
        state.ResumeTiming();
    }
    state.counters["deleted"] =
        benchmark::Counter(double(deleted) / double(state.iterations()));
}
BENCHMARK(BM_DeleteLevel)->Unit(benchmark::kMillisecond);

// ---- a map of 320 x 320 cells in the game on the sample ------------------------
//
// The real game, started once in a scratch copy of the sample (its asset
// file and data folder, the scripts as the game loads them), driven by
// pushed keys and clicks from the intro to the editor's level list of
// "1world", whose first level is a room of 320 x 320 cells with a wall on
// every inner cell of layer 0: about 101,000 units that the sample's own
// "placetile" makes, places and dresses. Needs a display (xvfb-run).

namespace bigmap
{

constexpr int SIDE = 320;

void tick(int n = 1)
{
    for (int i = 0; i < n; i++) {
        LuaObject::start_gc();
        const bool running = GameManager::update();
        LuaObject::stop_gc();
        if (!running) {
            std::fprintf(stderr, "the game ended\n");
            std::exit(1);
        }
    }
}

void push_key(int sym, bool down)
{
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

void push_button(bool down)
{
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Where the pointer is, as the window's own events carry it.
    SDL_GetMouseState(&e.button.x, &e.button.y);
    SDL_PushEvent(&e);
}

void tap(int sym)
{
    push_key(sym, true);
    tick();
    push_key(sym, false);
    tick();
}

const std::string &menu()
{
    return string(last(&static_frames, TYPE_DATAEDITOR_194), C);
}

const std::string &selected()
{
    return string(last(&static_frames, TYPE_DATAEDITOR2_241), C);
}

template <class Test> bool tick_until(Test test, int limit)
{
    for (int i = 0; i < limit && !test(); i++)
        tick();
    return test();
}

void need(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "never reached %s (menu %s)\n", what, menu().c_str());
        std::exit(1);
    }
}

// The living instance of type whose string A is name.
FrameObject *named(int type, const std::string &name)
{
    FrameObject *found = nullptr;
    each(&static_frames, type, [&](FrameObject *o) {
        if (alive(o) && string(o, A) == name)
            found = o;
    });
    return found;
}

void point_at(FrameObject *obj)
{
    need(obj != nullptr, "the button to click");
    int box[4];
    obj->get_screen_aabb(box);
    const int x = (box[0] + box[2]) / 2, y = (box[1] + box[3]) / 2;
    SDL_WarpMouseInWindow(SDL_GL_GetCurrentWindow(), x, y);
    for (int i = 0; i < 25; i++) {
        SDL_PumpEvents();
        int mx, my;
        SDL_GetMouseState(&mx, &my);
        if (mx == x && my == y)
            break;
        SDL_Delay(10);
    }
    tick(2);
}

void click(FrameObject *obj)
{
    point_at(obj);
    push_button(true);
    tick();
    push_button(false);
    tick(2);
}

// A map file of three layers of side x side cells, the inner cells of the
// first a wall (tile-set cell 1, 0), every other cell empty (255, 255).
std::string big_map_file(int side = SIDE)
{
    auto u8 = [](std::string &s, unsigned v) { s += char(v & 0xFF); };
    auto u16 = [&](std::string &s, unsigned v) {
        u8(s, v);
        u8(s, v >> 8);
    };
    auto u32 = [&](std::string &s, uint32_t v) {
        u16(s, v & 0xFFFF);
        u16(s, v >> 16);
    };
    std::string layers;
    u16(layers, 3);
    for (int layer = 0; layer < 3; layer++) {
        std::string tiles(size_t(side) * side * 2, '\xff');
        for (int y = 1; layer == 0 && y < side - 1; y++)
            for (int x = 1; x < side - 1; x++) {
                tiles[(size_t(y) * side + x) * 2] = 1;
                tiles[(size_t(y) * side + x) * 2 + 1] = 0;
            }
        uLongf size = compressBound(uLong(tiles.size()));
        std::string packed(size, '\0');
        compress(reinterpret_cast<Bytef *>(&packed[0]), &size,
                 reinterpret_cast<const Bytef *>(tiles.data()), uLong(tiles.size()));
        packed.resize(size);
        u32(layers, side);
        u32(layers, side);
        // The tile-set settings every map of the game holds.
        u16(layers, 12);
        u16(layers, 12);
        u8(layers, 0);
        u8(layers, 255);
        u32(layers, 0);
        u32(layers, 0);
        u32(layers, 0x3F800000);
        u32(layers, 0x3F800000);
        u8(layers, 0);
        u8(layers, 0);
        u8(layers, 1);
        u32(layers, 0x3F800000);
        for (int i = 0; i < 3; i++)
            u8(layers, 255);
        u8(layers, 1);
        layers += "MAIN";
        u32(layers, uint32_t(packed.size()));
        layers += packed;
    }
    std::string file = "ACHTUNG!";
    u16(file, 261);
    file += "MAP ";
    u32(file, 2);
    u16(file, 0);
    file += "LAYR";
    u32(file, uint32_t(layers.size()));
    return file + layers;
}


// The game on the level list of "1world", started once; false without a
// display.
bool at_level_list()
{
    static bool started = false;
    if (started)
        return true;
    if (std::getenv("DISPLAY") == nullptr)
        return false;
    started = true;
    static BenchWorkFolder folder;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    namespace fs = std::filesystem;
    fs::copy(WUVOLO_SAMPLE_DIR "/Data", "Data", fs::copy_options::recursive);
    for (const char *file : {"Assets.dat", "icon.bmp", "data.txt"})
        fs::copy_file(std::string(WUVOLO_SAMPLE_DIR "/") + file, file);
    std::ofstream("Data/Worlds/1world/1level.l", std::ios::binary) << big_map_file();
    const std::string data = bench_data_home() + "/Wuvolo";
    fs::create_directories(data);
    std::ofstream(data + "/SettingsC.txt")
        << "[settings]\ninit=1\nmusic=70\nsound=100\ndelay=10\nfullscreen=0\ngrid=0\n";
    std::ofstream(data + "/tu.vo") << "[tuvo]\nfirsttime=1\n";
    // What the other benchmarks of this program left to the scripts: every
    // missing global answering with nothing.
    run_chunk("bench_plain.lua", "setmetatable(_G, nil)\n");
    // The frame they set up by hand was never started as the game starts
    // it: nothing of it is to be ended.
    static_frames.reset();
    static_frames.index = -1;
    register_game();
    GameManager::init();
    platform_set_vsync(false);
    FPSLimiter::is_needed = [] { return false; };
    for (int i = 0; i < 1000 && !platform_has_focus(); i++) {
        if (i % 25 == 0)
            SDL_SetWindowInputFocus(SDL_GL_GetCurrentWindow());
        SDL_PumpEvents();
        SDL_Delay(20);
    }
    // The intro, then the main menu's "editor" by keys.
    tick(25);
    tap(SDLK_SPACE);
    need(tick_until([] { return menu() == "main" && selected() == "start"; }, 200), "main");
    for (const char *next : {"custom", "settings", "editor"}) {
        tick(12);
        tap(SDLK_DOWN);
        need(tick_until([&] { return selected() == next; }, 15), next);
    }
    tick(12);
    tap(SDLK_RETURN);
    need(tick_until([] { return menu() == "editor_start"; }, 30), "the editor's start");
    tick(10);
    click(named(TYPE_EDITOREDITORBUTTON_206, "editor_start_world"));
    need(tick_until([] { return menu() == "world"; }, 10), "the world list");
    tick(10);
    click(named(TYPE_EDITOREDITORBUTTON_206, "1world"));
    need(tick_until([] { return menu() == "level"; }, 10), "the level list");
    tick(10);
    return true;
}

// From the level list the level's button is clicked; the canvas's first
// picture ends the open.
void open_level(const char *level = "1level")
{
    point_at(named(TYPE_EDITORLEVELBUTTON_203, level));
    push_button(true);
    tick();
    push_button(false);
    need(tick_until([] { return menu() == "editor"; }, 10), "the canvas");
    tick();
}

// The editor menu's "return": the level list again, the canvas's objects
// gone.
void back_to_level_list()
{
    tick(10);
    tap(SDLK_ESCAPE);
    need(tick_until([] { return menu() == "editormenu"; }, 10), "the editor menu");
    for (int i = 0; i < 10 && selected() != "return"; i++) {
        tick(12);
        tap(SDLK_DOWN);
        tick_until([] { return selected() == "return"; }, 15);
    }
    tick(12);
    tap(SDLK_RETURN);
    need(tick_until([] { return menu() == "level"; }, 60), "the level list from the canvas");
    tick(10);
}

// The canvas of the big map, the pointer resting on it.
bool on_canvas()
{
    if (!at_level_list())
        return false;
    if (menu() == "editor")
        return true;
    open_level();
    point_at(last(&static_frames, TYPE_GAMETOPLEFT_239));
    tick(30);
    return true;
}

} // namespace bigmap

// The map opened from the level list, three times: the click's ticks to
// the canvas's first picture. Goal: 1 s, the first open of the process
// too, which makes the objects' storage that the later ones reuse: its
// wall time, the process's CPU time over it (every thread's: the software
// GL draws on threads of its own) and the fresh memory it touched (minor
// page faults) are given apart from the later opens' mean.
static void BM_OpenBigMap(benchmark::State &state)
{
    if (!bigmap::at_level_list()) {
        state.SkipWithError("no display");
        return;
    }
    if (bigmap::menu() == "editor")
        bigmap::back_to_level_list();
    std::vector<double> ms;
    auto cpu_ms = [](const rusage &u) {
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
               double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
    };
    rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bigmap::open_level();
        ms.push_back(std::chrono::duration<double, std::milli>(
                         std::chrono::steady_clock::now() - start)
                         .count());
        state.PauseTiming();
        if (ms.size() == 1) {
            getrusage(RUSAGE_SELF, &after);
            state.counters["first_cpu_ms"] = cpu_ms(after) - cpu_ms(before);
            state.counters["first_fresh_mb"] =
                double(after.ru_minflt - before.ru_minflt) * double(sysconf(_SC_PAGESIZE)) /
                (1024.0 * 1024.0);
        }
        state.counters["objects"] = double(static_frames.instances[TYPE_OBJECT001_21].size());
        bigmap::back_to_level_list();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = ms.empty() ? 0.0 : ms.front();
    if (ms.size() > 1) {
        double later = 0.0;
        for (size_t i = 1; i < ms.size(); i++)
            later += ms[i];
        state.counters["later_ms"] = later / double(ms.size() - 1);
    }
    state.counters["goal_ms"] = 1000.0;
}
BENCHMARK(BM_OpenBigMap)->Iterations(3)->Unit(benchmark::kMillisecond);

// Whole ticks of the game on the big map's canvas, the pointer resting
// on it: poll, event pass, draw, present (vertical sync and the limiter's
// wait off). Goal: 16.7 ms of the main thread's CPU.
static void BM_BigMapEditorTick(benchmark::State &state)
{
    if (!bigmap::on_canvas()) {
        state.SkipWithError("no display");
        return;
    }
    const uint64_t kept = kept_picture_draws(), mended = mended_picture_draws();
    const size_t allocs = allocation_count();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        bigmap::tick();
    const double wall_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Read before the counters' map grows by a node. Every thread's: the
    // software GL's own threads allocate too.
    const size_t allocated = allocation_count() - allocs;
    state.counters["allocs/tick"] =
        double(allocated) / double(std::max<int64_t>(state.iterations(), 1));
    // The ticks the player sees in a second, beside the main thread's CPU
    // rate: the software GL's threads and waits on them count in the first.
    state.counters["wall_ticks_per_s"] =
        wall_s > 0.0 ? double(state.iterations()) / wall_s : 0.0;
    state.counters["cpu_ticks_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["goal_ticks_per_s"] = 60.0;
    // Ticks that drew the map's layers from their kept picture.
    state.counters["kept_per_tick"] =
        double(kept_picture_draws() - kept) / double(std::max<int64_t>(state.iterations(), 1));
    // Of them, those mended where a few objects changed.
    state.counters["mended_per_tick"] =
        double(mended_picture_draws() - mended) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_BigMapEditorTick)->MinTime(3.0)->Unit(benchmark::kMillisecond);

// The event pass of those ticks alone, the draw left out: its share of
// the tick.
static void BM_BigMapEditorEvents(benchmark::State &state)
{
    if (!bigmap::on_canvas()) {
        state.SkipWithError("no display");
        return;
    }
    const size_t allocs = allocation_count();
    for (auto _ : state) {
        LuaObject::start_gc();
        GameManager::update_frame();
        LuaObject::stop_gc();
        skip_drawing(static_frames);
    }
    const size_t allocated = allocation_count() - allocs;
    state.counters["allocs/pass"] =
        double(allocated) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_BigMapEditorEvents)->MinTime(3.0)->Unit(benchmark::kMillisecond);

namespace bigmap
{

// The sample's own editor globals as the canvas calls them, each edit on a
// full map of its size: a line of up to 180 cells along a row, a 5 x 5
// rectangle's outline (16) and a filled one (25), the fill of every inner
// cell, a 5 x 5 selection picked and stamped, the whole-level move right;
// each then taken back. Work spread over calls goes on through
// "editor_work" as the game's ticks go on with it.
const char *const EDITS_LUA =
    "local function cells_of(list)\n"
    "    local cells = {}\n"
    "    for i = 1, #list, 2 do cells[#cells + 1] = { list[i], list[i + 1] } end\n"
    "    return cells\n"
    "end\n"
    "function bench_line(n)\n"
    "    local l = {}\n"
    "    for i = 0, n - 1 do l[#l + 1] = 1 + i; l[#l + 1] = 3 end\n"
    "    placetile_table('block', cells_of(l), 0, 0); updateundo_editor()\n"
    "end\n"
    "function bench_rect(filled)\n"
    "    local l = {}\n"
    "    for y = 0, 4 do for x = 0, 4 do\n"
    "        if filled or x == 0 or y == 0 or x == 4 or y == 4 then\n"
    "            l[#l + 1] = 10 + x; l[#l + 1] = 10 + y\n"
    "        end\n"
    "    end end\n"
    "    placetile_table('block', cells_of(l), 0, 0); updateundo_editor()\n"
    "end\n"
    "function bench_fill() return flood_fill('block', 2, 2, 0, 0, false) end\n"
    "function bench_select() editor_setselectionrect(20, 20, 5, 5) end\n"
    "function bench_stamp() editor_selectionrect_place(34, 34, false) end\n"
    "function bench_move() return editor_moveall(0) end\n"
    "function bench_undo() return doundo_editor() end\n"
    "function bench_work() return editor_work() end\n";

// The time spent in the calls below: the scripts' share, the ticks between
// them left out (their draw grows with the level, whatever the edit).
double script_ns = 0.0;

// The call of a global with int arguments; true when it asks for more work.
bool call(const char *name, std::initializer_list<int> args = {})
{
    for (int a : args)
        LuaObject::push_int(a);
    const auto start = std::chrono::steady_clock::now();
    LuaObject::call_func(name);
    script_ns +=
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
            .count();
    return LuaObject::get_bool_return(1);
}

// The work of an edit spread over calls, to its end, a tick between
// calls as the game goes on with it.
void finish(bool more)
{
    while (more) {
        tick();
        more = call("bench_work");
    }
    tick();
}

} // namespace bigmap

// Each editor tool, the selection, the whole-level move and undo of each
// on a full map of 64 x 64, 160 x 160 and 320 x 320 cells, with the
// sample's own scripts: the wall time of each per cell it touches. Goal:
// the same at every size (it costs what the edit touches, not what the
// level holds), and no script stopped by the budget ("stopped" 0).
static void BM_EditPerCellOnFullMaps(benchmark::State &state)
{
    if (!bigmap::at_level_list()) {
        state.SkipWithError("no display");
        return;
    }
    const int side = int(state.range(0));
    if (bigmap::menu() == "editor")
        bigmap::back_to_level_list();
    // Each size in turn as the first level's map, which the open reads.
    std::ofstream("Data/Worlds/1world/1level.l", std::ios::binary) << bigmap::big_map_file(side);
    bigmap::open_level();
    bigmap::tick(10);
    run_chunk("bench_edits.lua", bigmap::EDITS_LUA);
    const int inner = side - 2, line = std::min(180, inner - 2);
    // The cells each touches, and its undo (the cells whose tile the edit
    // changed: the move's only the column it empties).
    struct Edit {
        const char *name;
        int cells, undone;
        std::function<void()> act;
    };
    const Edit edits[] = {
        {"line", line, line, [&] { bigmap::call("bench_line", {line}); }},
        {"rectangle", 16, 16, [] { bigmap::call("bench_rect", {0}); }},
        {"filledrectangle", 25, 25, [] { bigmap::call("bench_rect", {1}); }},
        {"fill", inner * inner, inner * inner,
         [] { bigmap::finish(bigmap::call("bench_fill")); }},
        {"selection", 25, 25,
         [] {
             bigmap::call("bench_select");
             bigmap::call("bench_stamp");
         }},
        {"move", inner * inner, inner, [] { bigmap::finish(bigmap::call("bench_move")); }},
    };
    std::map<std::string, double> ns;
    for (auto _ : state) {
        for (const Edit &edit : edits) {
            bigmap::tick();
            double before = bigmap::script_ns;
            edit.act();
            ns[edit.name] += (bigmap::script_ns - before) / edit.cells;
            bigmap::tick();
            before = bigmap::script_ns;
            bigmap::finish(bigmap::call("bench_undo"));
            ns[std::string("undo_") + edit.name] += (bigmap::script_ns - before) / edit.undone;
        }
    }
    for (const auto &[name, total] : ns)
        state.counters[name + "_us_per_cell"] = total / 1e3 / double(state.iterations());
    int stopped = 0;
    for (const char *name : {"placetile_table", "updateundo_editor", "flood_fill", "editor_work",
                             "editor_setselectionrect", "editor_selectionrect_place",
                             "editor_moveall", "doundo_editor"})
        stopped += LuaObject::is_call_stopped(name) ? 1 : 0;
    state.counters["stopped"] = stopped;
    // Every edit was taken back: nothing to save on the way out.
    set_value(last(&static_frames, TYPE_DATAEDITOR3_323), P, 0.0);
    bigmap::back_to_level_list();
    std::ofstream("Data/Worlds/1world/1level.l", std::ios::binary) << bigmap::big_map_file();
}
BENCHMARK(BM_EditPerCellOnFullMaps)
    ->Arg(64)
    ->Arg(160)
    ->Arg(320)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
