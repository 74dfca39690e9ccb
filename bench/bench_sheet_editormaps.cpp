// The editor's world-map and palette menus per tick. A palette button held
// under the keyboard cursor is previewed again on every tick (its name never
// equals the selectors' file name): goal 0.1 ms, the picture taken from the
// image cache (no decode, no texture upload after the first). The marker
// events over a map of 200 level icons with their markers: goal 0.1 ms.
#include "frame.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "objects/luaext.h"
#include "run.h"

#include "alloc_count.h"
#include "benchfolders.h"
#include "benchframe.h"

#include <benchmark/benchmark.h>
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// A scratch working folder with Data/Palettes/p.png (8 x 8), and scripts
// whose "getpath" names Data; every other global answers with nothing.
struct PaletteFolder {
    BenchWorkFolder dir;
    bool ok = false;
    PaletteFolder()
    {
        if (!dir.ok())
            return;
        std::filesystem::create_directories("Data/Palettes");
        std::vector<uint32_t> px(64, 0xFF3060C0u);
        ok = stbi_write_png("Data/Palettes/p.png", 8, 8, 4, px.data(), 32) != 0;
        std::FILE *f = std::fopen("bench_palettes.lua", "wb");
        if (f == nullptr) {
            ok = false;
            return;
        }
        std::fputs("setmetatable(_G, {__index = function(t, k)\n"
                   "    if type(k) == 'string' and k:sub(1, 3) ~= 'KS_' then\n"
                   "        return function() end\n"
                   "    end\n"
                   "end})\n"
                   "function getpath() return 'Data\\\\' end\n",
                   f);
        std::fclose(f);
        LuaObject::push_str("bench_palettes.lua");
        LuaObject::call_func("dofile");
    }
};

Frames &editor_frame()
{
    Frames &frame = bench_frame();
    frame.on_frame_1_init();
    frame.group_editor = true;
    frame.group_play = false;
    frame.group_title = false;
    if (StringParser *parser = comma_parser(&frame)) {
        parser->reset_delimiters();
        parser->add_delimiter(",");
    }
    return frame;
}

} // namespace

static void BM_PalettePreviewTick(benchmark::State &state)
{
    PaletteFolder folder;
    if (!folder.ok) {
        state.SkipWithError("no scratch folder");
        return;
    }
    Frames &frame = editor_frame();
    set_string(last(&frame, TYPE_DATAEDITOR_194), C, "paletteload");
    set_value(last(&frame, TYPE_DATAEDITOR_194), H, 0.0);
    set_string(last(&frame, TYPE_DATAEDITOR2_241), C, "p.png,1");
    for (int i = 0; i < 4; i++)
        frame.add_object(create_editorcolourselector_334(600, 100 + 40 * i), 1);
    frame.event_func_2397();
    frame.event_func_2397();
    const size_t before = allocation_count();
    for (auto _ : state)
        frame.event_func_2397();
    state.counters["allocs/tick"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
    frame.reset();
}
BENCHMARK(BM_PalettePreviewTick)->Unit(benchmark::kMicrosecond);

static void BM_MarkerEvents(benchmark::State &state)
{
    Frames &frame = editor_frame();
    for (int i = 0; i < 200; i++) {
        FrameObject *icon = frame.add_object(create_level_85(20 * (i % 30), 20 * (i / 30)), 1);
        set_value(icon, L, i % 3);
        FrameObject *marker =
            frame.add_object(create_editorlevelnum_152(20 * (i % 30), 20 * (i / 30)), 1);
        set_value(marker, A, handle(icon));
        set_value(marker, B, i % 100);
        set_value(marker, C, i % 3);
        set_value(marker, E, i % 3);
    }
    const size_t before = allocation_count();
    for (auto _ : state) {
        frame.event_func_2462();
        frame.event_func_2463();
        frame.event_func_2464();
        frame.event_func_2471();
    }
    state.counters["allocs/tick"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
    frame.reset();
}
BENCHMARK(BM_MarkerEvents)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
