// Loading a full 35 x 20 room: three map layers of 700 tiles each (2,100
// tiles) with a data plane, and a level data file of the usual keys with
// ten paths and ten specials, through loop "load" with stand-in scripts
// that return at once. The tile-map walk (loop "x") is counted in as
// whatever it does in this build.
#include "frame.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "run.h"

#include "alloc_count.h"
#include "benchfolders.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

using namespace sheet;

namespace
{

// Each name becomes an empty Lua function in bench.lua, so a call to it returns no values.
// loadtile is defined apart from these because its caller needs a string back.
const char *const globals[] = {"addunit",
                               "addpath",
                               "addspecial",
                               "newid",
                               "checkmaplevel",
                               "loadpathgate",
                               "createcobjectlist",
                               "loadcustomobjects",
                               "setfixedrandom",
                               "overrideundoseeding",
                               "getpath",
                               "levelparticles",
                               "getleveltree",
                               "getleveltree_id",
                               "loadlevelcompletion",
                               "updatecolours",
                               "handleconvertedlevels",
                               "handlespecial",
                               "dochanges",
                               "specialroomscale",
                               "updateroomsize",
                               "updatescreen",
                               "levelborder"};

// Mode "wb" truncates, so a repeated run replaces the file instead of adding to it.
void write_file(const std::string &path, const std::string &text)
{
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// Paths here are relative and the tile map is taken from the frame, so the scratch folder must be
// current and on_frame_1_init must have run first.
void write_level(Frames &frame)
{
    // mkdir creates one level at a time, so parents come first. On a folder that already exists it
    // merely fails, and the result is ignored.
    mkdir("Data", 0755);
    mkdir("Data/Worlds", 0755);
    mkdir("Data/Worlds/bench", 0755);
    std::string scripts;
    for (const char *g : globals)
        scripts += std::string("function ") + g + "() end\n";
    // Every tile becomes one level object.
    scripts += "function loadtile() return 'object000' end\n";
    write_file("bench.lua", scripts);
    // The file name is pushed first as the argument of dofile, which runs the definitions as
    // globals and so replaces functions of the same names.
    LuaObject::push_str("bench.lua");
    LuaObject::call_func("dofile");

    std::string ld = "[general]\nname=Bench\nauthor=B\npalette=default.png\nleveltype=0\n"
                     "music=baba\nparticles=\nlevels=0\npaths=10\nspecials=10\n[paths]\n";
    // Writes the keys 0X=0 to 9X=9. The ten turns match paths=10 above, as the next loop matches
    // specials=10, so change each pair together.
    for (int i = 0; i < 10; i++)
        ld += std::to_string(i) + "X=" + std::to_string(i) + "\n";
    ld += "[specials]\n";
    for (int i = 0; i < 10; i++)
        ld += std::to_string(i) + "data=level,x\n";
    write_file("Data/Worlds/bench/0level.ld", ld);

    TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
    // Old layers go first, so the saved map has exactly the three added below.
    map->delete_all_layers();
    for (int layer = 0; layer < 3; layer++) {
        map->add_layer(35, 20);
        map->add_sublayer();
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 35; x++) {
                // Shifting by the layer gives the same cell a different tile in each layer: at
                // x=7, y=5, layer 0 gets (7, 1) and layer 2 gets (1, 1).
                map->set_tile(x, y, (x + layer) % 8, y % 4);
                map->set_sublayer_int(0, x, y, (x + y) % 4);
            }
    }
    map->save_file("./Data\\Worlds\\bench\\0level.l");
}

} // namespace

// Setup runs once per call, then each iteration times one load and clears its objects off the
// clock.
static void BM_LoadFullRoom(benchmark::State &state)
{
    BenchWorkFolder scratch;
    if (!scratch.ok()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    Frames &frame = static_frames;
    GameManager::frame = &static_frames;
    frame.on_frame_1_init();
    frame.group_play = 1;
    FrameObject *general = last(&frame, TYPE_DATAGENERAL_1);
    // B and C must match the folder and file stem used by write_level, and K and M the 35 x 20
    // size of its layers.
    set_string(general, B, "bench");
    set_string(general, C, "0level");
    set_string(general, H, "en");
    value(general, J) = 24.0;
    value(general, K) = 35.0;
    value(general, M) = 20.0;
    write_level(frame);
    INI *level = last<INI>(&frame, TYPE_INILEVELS_159);
    size_t before = allocation_count();
    double units = 0;
    for (auto _ : state) {
        // Each load reads the level data file from the disk again.
        INI::reset_cache("./Data\\Worlds\\bench\\0level.ld");
        frame.start_loop(LOOP_LOAD, 1);
        // The level's objects go before the next load, as leaving a level
        // clears them; not timed.
        state.PauseTiming();
        // Slot 0 of the list holds no object, hence the minus one: 2,101 items add 2,100 units.
        // This must be read before the objects are destroyed.
        units += double(frame.instances[TYPE_OBJECT000_3].items.size() - 1);
        for (int q = 0; q < 2; q++)
            each_alive_of(&frame, q, [](FrameObject *o) { o->destroy(); });
        frame.clean_instances();
        state.ResumeTiming();
    }
    TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
    state.counters["layers"] = map->get_layer_count();
    // Taken from the map after the last load, with layer 0 standing for the size of all: 3 x 35 x
    // 20 gives 2,100.
    state.counters["tiles"] = double(map->get_layer_count()) * map->get_layer_width(0) *
                              map->get_layer_height(0);
    state.counters["units/load"] = units / double(state.iterations());
    // Shows 10 when the level data was read, and the default 0 when the key is absent.
    state.counters["paths read"] = level->get_value_int("general", "paths", 0);
    // PauseTiming stops only the clock, so allocations made while clearing objects are counted
    // here too.
    state.counters["allocs/load"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
    frame.reset();
}
BENCHMARK(BM_LoadFullRoom)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
