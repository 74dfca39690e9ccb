// The level editor's per-tick cost and its level load. The event pass runs
// with the editor on in its canvas menu over 2,000 and 7,000 level objects
// laid out on the grid (the tile cursor, the hovered object and the scale
// and place events walk them every tick); "loadeditor" rebuilds rooms of
// 35 x 20 and 70 x 40 cells on three layers through scripts that return at
// once. Goals: 1 ms and 3 ms per pass, 150 ms and 500 ms per load; a room
// of 320 x 320 cells whose 101,000 walls the scripts make, place and dress
// opens in 1 s. With
// Right held over 2,100 objects the canvas refreshes its thumbnail each pass
// (goal 0.3 ms).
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
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_text.h"
#include "quillog.h"
#include "run.h"

#include "alloc_count.h"
#include "benchfolders.h"
#include "benchframe.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>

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

// A map of 320 x 320 cells opened in the editor, a wall on every inner cell
// of layer 0: about 101,000 objects made, placed on their cells and given
// the sample's wall sprite, as the sample's "placetile" does (goal 1 s).
static void BM_OpenBigMap(benchmark::State &state)
{
    BenchWorkFolder scratch;
    Frames *opened = open_editor(state, scratch);
    if (opened == nullptr)
        return;
    Frames &frame = *opened;
    std::filesystem::create_directories("Data");
    std::filesystem::copy(std::string(WUVOLO_SAMPLE_DIR) + "/Data/Sprites", "Data/Sprites",
                          std::filesystem::copy_options::recursive);
    run_chunk("bench_bigmap.lua",
              "function loadtile() return 'object001' end\n"
              "function placetile(name, x, y, layer)\n"
              "    local handle = KS_create(name)\n"
              "    local obj = kesh.newObject(handle)\n"
              "    if obj == nil then return end\n"
              "    obj.values[1], obj.values[4], obj.values[5], obj.values[9] = 3, x, y, layer\n"
              "    obj.x, obj.y = 24 * x + 12, 24 * y + 12\n"
              "    KS_loadsprite(handle, 'wall', 0, false)\n"
              "end\n");
    const int side = 320;
    write_bench_level(frame, side, side, [](int x, int y, int layer, int t[2]) {
        t[0] = 1;
        t[1] = 0;
        return layer == 0 && x > 0 && y > 0 && x < side - 1 && y < side - 1;
    });
    for (auto _ : state) {
        INI::reset_cache("./Data\\Worlds\\bench\\0level.ld");
        frame.start_loop(LOOP_LOADEDITOR, 1);
        state.PauseTiming();
        state.counters["objects"] = double(frame.instances[TYPE_OBJECT001_21].size());
        frame.clean_instances();
        each(&frame, TYPE_OBJECT001_21, [](FrameObject *o) { o->destroy(); });
        frame.clean_instances();
        state.ResumeTiming();
    }
    frame.reset();
}
BENCHMARK(BM_OpenBigMap)->Iterations(2)->Unit(benchmark::kMillisecond);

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

BENCHMARK_MAIN();
