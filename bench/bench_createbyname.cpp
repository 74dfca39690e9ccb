// Finding object creators by name: a mix of authored names in the case the
// events and scripts write them, names in other letter cases, and texts that
// are no name (too short, past the bound, or reaching a used entry of the
// table). The names are built before timing; a lookup allocates nothing.
#include "generated/createbyname.h"

#include "alloc_count.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

static void BM_GetObjectCreator(benchmark::State &state)
{
    const std::vector<std::string> names = {
        "Editor_background", "object000",     "effect_glow",       "Data_general 2",
        "EDITOR_TILEPLACER", "title_arrows",  "Ini_settings",      "String Parser - comma",
        "Tile Map",          "Tile_Map",      "abc",               "",
        "Editor_backgroundx", "objecX000",    "VersionString",     "Data_controls",
        "effect_unlock",     "Intro_selector", "no such object name", "Editor_thumbnail",
    };
    size_t found = 0, i = 0;
    size_t before = allocation_count();
    for (auto _ : state) {
        ObjectCreator create = get_object_creator(names[i]);
        benchmark::DoNotOptimize(create);
        found += create != nullptr;
        if (++i == names.size())
            i = 0;
    }
    state.counters["allocs/call"] =
        benchmark::Counter(double(allocation_count() - before) / double(state.iterations()));
    state.counters["found/call"] = benchmark::Counter(double(found) / double(state.iterations()));
}
BENCHMARK(BM_GetObjectCreator)->Iterations(1000000);

BENCHMARK_MAIN();
