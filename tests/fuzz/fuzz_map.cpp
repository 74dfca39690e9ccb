// Fuzzes the level's tile map file (.l) as loading a level reads it
// (TileMap::load_file), then reads cells of every layer it kept.
#include "fuzzreaders.h"

#include "objects/tilemap.h"

#include <algorithm>

bool fuzz_map(const uint8_t *data, size_t size)
{
    TileMap map(0, 0, 0);
    const bool whole = map.load_file(fuzz_file("level.l", data, size));
    for (int i = 0; i < map.get_layer_count(); i++) {
        const int w = map.get_layer_width(i), h = map.get_layer_height(i);
        // The corners and the diagonal: every cell of a large layer would
        // take the fuzzer's time for nothing the loader decides.
        for (int k = 0; k < std::max(w, h); k++) {
            const int x = std::min(k, w - 1), y = std::min(k, h - 1);
            map.get_tile(i, x, y);
            map.get_sublayer_int(i, 0, x, y);
        }
        map.get_tile(i, w - 1, 0);
        map.get_tile(i, 0, h - 1);
    }
    return whole;
}
