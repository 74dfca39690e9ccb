// The game started once per process for the drawing benchmarks: a scratch
// working folder with an Assets.dat of the sample's shaders (plus what the
// benchmark adds), no vsync and no frame limiter. Needs a display.
#pragma once

#include "benchfolders.h"
#include "fpslimit.h"
#include "generated/frame1_1.h"
#include "packer.h"
#include "platform_display.h"
#include "run.h"

#include <cstdlib>
#include <fstream>
#include <string>

inline bool bench_limiter_never_needed()
{
    return false;
}

inline void start_bench_game(void (*add_assets)(packer::AssetSet &) = nullptr)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // Kept to the end of the run, when it goes with the run folder.
    static BenchWorkFolder folder;
    if (!folder.ok())
        abort();
    packer::AssetSet set;
    std::string error, data;
    if (!packer::read_manifest(std::string(WUVOLO_SOURCE_DIR) + "/tools/sample/shaders.manifest",
                               set, error))
        abort();
    if (add_assets)
        add_assets(set);
    if (!packer::build_asset_file(set, GAME_ASSET_COUNTS, data, error))
        abort();
    std::ofstream("Assets.dat", std::ios::binary) << data;
    register_game();
    GameManager::init();
    platform_set_vsync(false);
    FPSLimiter::is_needed = bench_limiter_never_needed;
}
