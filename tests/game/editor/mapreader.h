// A reader of the tile map files the editor writes, from the documented
// format, so the tests check the map on disk without the game's own loader.
// Its users link zlib.
#ifndef WUVOLO_TESTS_MAPREADER_H
#define WUVOLO_TESTS_MAPREADER_H

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>

namespace mapreader
{

// The tileset cell of a layer-0 map cell of a map file's bytes; (-1, -1)
// when the file does not read.
inline std::pair<int, int> tile(const std::string &file, int column, int row)
{
    auto u16 = [&](size_t at) {
        return unsigned(uint8_t(file[at])) | unsigned(uint8_t(file[at + 1])) << 8;
    };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    // "ACHTUNG!", version, "MAP ", 2, 0, "LAYR", size, layer count.
    const size_t layer = 8 + 2 + 4 + 4 + 2 + 4 + 4 + 2;
    if (file.size() < layer + 8 + 32 + 1 + 8 || file.compare(0, 8, "ACHTUNG!") != 0)
        return {-1, -1};
    const uint32_t width = u32(layer), height = u32(layer + 4);
    const size_t main = layer + 8 + 32 + 1;
    // No level is wider or higher than 1024 cells.
    if (file.compare(main, 4, "MAIN") != 0 || width > 1024 || height > 1024)
        return {-1, -1};
    const uint32_t packed = u32(main + 4);
    if (main + 8 + packed > file.size() || column >= int(width) || row >= int(height))
        return {-1, -1};
    std::string tiles(size_t(width) * height * 2, '\0');
    uLongf size = uLongf(tiles.size());
    if (uncompress(reinterpret_cast<Bytef *>(&tiles[0]), &size,
                   reinterpret_cast<const Bytef *>(file.data() + main + 8),
                   packed) != Z_OK ||
        size != tiles.size())
        return {-1, -1};
    const size_t cell = (size_t(row) * width + size_t(column)) * 2;
    return {uint8_t(tiles[cell]), uint8_t(tiles[cell + 1])};
}

} // namespace mapreader

#endif
