// The tile map: cells and data planes with their bounds, layer limits, the
// record of the cells changed since a mark, and the map file: exact bytes, round trips, other zlib writers, and a table of
// damaged files as they might come from a download.
#include "objects/tilemap.h"
#include "support/levelfiles.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <zlib.h>

// Checks the tile map in memory, through its file format and through its record of changed cells.
// Edits go to the current layer, which add_layer sets to the new one and a load leaves unset,
// while the tile getters take a layer index. File tests assemble bytes with the helpers here,
// write them to a scratch folder, load them, and compare both the layers and the captured log. The
// last tests mark a map, edit it and ask the record what differs from the mark.
extern "C" unsigned char *stbi_zlib_compress(unsigned char *data, int data_len,
                                             int *out_len, int quality);

namespace
{

using levelfiles::Bytes;

// Packs with stb's compressor, because the exact-layout test compares whole files and another
// deflate writer may produce different bytes for the same cells. The quality of 8 therefore has to
// match what save_file produces.
std::string stb_pack(const std::string &plain)
{
    int n = 0;
    unsigned char *p = stbi_zlib_compress(
        reinterpret_cast<unsigned char *>(const_cast<char *>(plain.data())),
        int(plain.size()), &n, 8);
    // Copied with its length, as packed data may hold zero bytes; the malloc'ed buffer is then
    // freed.
    std::string out(reinterpret_cast<char *>(p), size_t(n));
    std::free(p);
    return out;
}

using levelfiles::zlib_pack;

// The cells of one layer as the tile plane bytes.
std::string plane(const TileMap &map, int index)
{
    const TileMap::Layer &l = map.layers[index];
    // Two bytes a cell, tile-set x then y, row by row: a 30 x 18 layer gives 1080 bytes.
    return std::string(reinterpret_cast<const char *>(l.tiles), l.cell_count() * 2);
}

// gtest builds a new fixture for each test, so every test starts with an empty map. The log
// gathers for the whole test; those that loop over cases clear it themselves.
class TileMapTest : public ::testing::Test
{
protected:
    TileMap map{0, 0, 7};
    ScratchDir dir;
    LogCapture log;
};

TEST_F(TileMapTest, CellsReadBackAndEmptyMeansBothBytes)
{
    map.add_layer(3, 2);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) {
            EXPECT_EQ(map.get_tile(0, x, y), -1);
            EXPECT_EQ(map.get_tile_x(0, x, y), -1);
        }
    map.set_tile(1, 1, 4, 7);
    // Both halves are packed as x * 1000 + y: 4 * 1000 + 7.
    EXPECT_EQ(map.get_tile(0, 1, 1), 4007);
    EXPECT_EQ(map.get_tile_x(0, 1, 1), 4);
    EXPECT_EQ(map.get_tile_y(0, 1, 1), 7);
    // An x byte of 255 alone does not empty the cell: get_tile still packs 255 * 1000 + 7, while
    // get_tile_x reads that byte as -1.
    map.set_tile(1, 1, 255, 7);
    EXPECT_EQ(map.get_tile(0, 1, 1), 255007);
    EXPECT_EQ(map.get_tile_x(0, 1, 1), -1);
    // 259 keeps its low byte, 3; -1 is stored as 255 and reads back as -1.
    map.set_tile(2, 0, 256 + 3, -1); // low 8 bits
    EXPECT_EQ(map.get_tile_x(0, 2, 0), 3);
    EXPECT_EQ(map.get_tile_y(0, 2, 0), -1);
    map.clear_tile(1, 1);
    EXPECT_EQ(map.get_tile(0, 1, 1), -1);
}

TEST_F(TileMapTest, FillAreaClampsToTheLayer)
{
    map.add_layer(10, 8);
    // Both corners are inclusive. The rectangle is cut to columns 0..9 of row 0, and each cell
    // there reads 1 * 1000 + 2.
    map.fill_area(-5, -5, 100, 0, 1, 2);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 10; x++)
            EXPECT_EQ(map.get_tile(0, x, y), y == 0 ? 1002 : -1) << x << "," << y;
    map.fill_area(5, 5, 4, 6, 3, 3); // empty range
    // Only the corner cell (9, 7) is left after clamping; its neighbour is checked to be
    // untouched.
    map.fill_area(9, 7, 20, 20, 3, 3);
    EXPECT_EQ(map.get_tile(0, 9, 7), 3003);
    EXPECT_EQ(map.get_tile(0, 8, 7), -1);
}

TEST_F(TileMapTest, ResizeKeepsTheTopLeftCells)
{
    map.add_layer(10, 8);
    map.add_sublayer();
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 10; x++) {
            // Each cell holds its own coordinates, so a cell copied to the wrong place shows. Data
            // values reach 9 + 70 = 79 and fit a signed byte.
            map.set_tile(x, y, x, y);
            map.set_sublayer_int(0, x, y, x + 10 * y);
        }
    // Narrower and taller at once, so cells must be moved by row and column. Kept by plain index,
    // the new (0, 1) would get the old fifth cell, 4000, instead of 1.
    map.resize(4, 12);
    EXPECT_EQ(map.get_layer_width(0), 4);
    EXPECT_EQ(map.get_layer_height(0), 12);
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 4; x++) {
            EXPECT_EQ(map.get_tile(0, x, y), y < 8 ? x * 1000 + y : -1) << x << "," << y;
            EXPECT_EQ(map.get_sublayer_int(0, 0, x, y), y < 8 ? x + 10 * y : 0);
        }
    // Column 4 held 4000 before the resize and is now outside the layer.
    EXPECT_EQ(map.get_tile(0, 4, 0), -1);
}

TEST_F(TileMapTest, DataPlane)
{
    map.add_layer(3, 3);
    map.set_sublayer_int(0, 1, 1, 9); // no plane yet: nothing
    EXPECT_EQ(map.get_sublayer_int(0, 0, 1, 1), 0);
    map.add_sublayer();
    map.set_sublayer_int(0, 1, 1, 200);
    // Data bytes are signed: 200 reads back as 200 - 256 = -56.
    EXPECT_EQ(map.get_sublayer_int(0, 0, 1, 1), -56);
    // Only the low byte of 0x105 is stored.
    map.fill_sublayer_int(0, 0x105);
    EXPECT_EQ(map.get_sublayer_int(0, 0, 2, 2), 5);
    map.clear_sublayer(0);
    EXPECT_EQ(map.get_sublayer_int(0, 0, 2, 2), 0);
    map.delete_sublayer(0);
    // Clearing only zeroes the values, while deleting drops the plane itself; both read as 0.
    EXPECT_EQ(map.layers[0].data, nullptr);
    map.fill_sublayer_int(0, 1); // no plane: nothing
}

// Operations with indices the events are not meant to pass, or with no
// current layer, do nothing and read their "nothing there" value.
TEST_F(TileMapTest, OutOfRangeAndNoCurrentLayerAreHarmless)
{
    // No layer exists yet, so there is no current layer and each of these edits must return
    // without touching memory.
    map.set_tile(0, 0, 1, 1);
    map.clear_tile(0, 0);
    map.fill_area(0, 0, 5, 5, 1, 1);
    map.resize(4, 4);
    map.clear_layer();
    map.add_sublayer();
    map.set_sublayer_int(0, 0, 0, 1);
    map.fill_sublayer_int(0, 1);
    map.clear_sublayer(0);
    map.delete_sublayer(0);
    EXPECT_EQ(map.get_layer_count(), 0);

    map.add_layer(2, 2);
    map.add_sublayer();
    // The first step past each edge of a 2 x 2 layer, and the smallest int, which would overflow
    // careless index arithmetic. It is written as a subtraction because 2147483648 does not fit an
    // int literal.
    const int outside[][2] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {-2147483647 - 1, 1}};
    for (const auto &p : outside) {
        map.set_tile(p[0], p[1], 1, 1);
        map.set_sublayer_int(0, p[0], p[1], 1);
        EXPECT_EQ(map.get_tile(0, p[0], p[1]), -1);
        EXPECT_EQ(map.get_tile_x(0, p[0], p[1]), -1);
        EXPECT_EQ(map.get_tile_y(0, p[0], p[1]), -1);
        EXPECT_EQ(map.get_sublayer_int(0, 0, p[0], p[1]), 0);
    }
    // Layer 1 has a record but was never added; 16 is the first index past the 16 records.
    for (int layer : {-1, 1, 16}) {
        EXPECT_EQ(map.get_tile(layer, 0, 0), -1);
        EXPECT_EQ(map.get_tile_x(layer, 0, 0), -1);
        EXPECT_EQ(map.get_sublayer_int(layer, 0, 0, 0), 0);
        EXPECT_EQ(map.get_layer_width(layer), 0);
        EXPECT_EQ(map.get_layer(layer), nullptr);
    }
    // An index without a layer clears the current layer instead of keeping the former one, so the
    // write below goes nowhere.
    map.set_current_layer(5);
    EXPECT_EQ(map.current_layer, nullptr);
    map.set_tile(0, 0, 1, 1);
    EXPECT_EQ(map.get_tile(0, 0, 0), -1);
}

TEST_F(TileMapTest, LayerCountAndSizesAreLimited)
{
    for (int i = 0; i < 16; i++)
        EXPECT_TRUE(map.add_layer(2, 2));
    EXPECT_FALSE(map.add_layer(2, 2));
    EXPECT_TRUE(log.contains("no room for a 17th layer"));
    EXPECT_EQ(map.get_layer_count(), 16);
    // The refused 17th layer leaves the last good one current.
    EXPECT_EQ(map.current_layer, &map.layers[15]);

    map.delete_all_layers();
    // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, so the limit must be checked without
    // 32-bit overflow. The last pair is one cell over it.
    for (const auto &s : {std::pair<int, int>{-1, 4},
                          {4, -1},
                          {65536, 65536},
                          {2147483647, 2},
                          {TileMap::MAX_CELLS + 1, 1}})
        EXPECT_FALSE(map.add_layer(s.first, s.second)) << s.first << " x " << s.second;
    EXPECT_TRUE(log.contains("invalid size -1 x 4"));
    EXPECT_EQ(map.get_layer_count(), 0);
    // A side of 0 is a valid size: the layer counts but has no cell to read.
    EXPECT_TRUE(map.add_layer(0, 5));
    EXPECT_EQ(map.get_tile(0, 0, 0), -1);
    map.resize(-3, 2);
    EXPECT_EQ(map.get_layer_width(0), 0);
}

TEST_F(TileMapTest, DeletingLayersEmptiesEveryRecord)
{
    map.add_layer(4, 4);
    map.add_layer(5, 5);
    // Makes a layer other than the last one current, so the null check below also covers a chosen
    // pointer.
    map.set_current_layer(0);
    map.delete_all_layers();
    EXPECT_EQ(map.get_layer_count(), 0);
    EXPECT_EQ(map.current_layer, nullptr);
    // Goes through all the records, not just the two that were used.
    for (const TileMap::Layer &l : map.layers) {
        EXPECT_EQ(l.width, 0);
        EXPECT_EQ(l.height, 0);
        EXPECT_EQ(l.tiles, nullptr);
        EXPECT_EQ(l.data, nullptr);
        EXPECT_EQ(l.lua_refs[0], -2);
    }
}

TEST_F(TileMapTest, PlaceholdersOnlyLog)
{
    map.delete_all_tilesets();
    map.set_tile_size(16, 24);
    EXPECT_EQ(log.text(),
              "TileMap::delete_all_tilesets\nTileMap::set_tile_size: 16 24\n");
}

// Two layers of 30 by 18, the second with a data plane.
void fill_sample(TileMap &map)
{
    map.add_layer(30, 18);
    // Row 0 sets every column, row 1 every second and row 2 every third, so the plane mixes empty
    // and filled cells.
    for (int y = 0; y < 18; y++)
        for (int x = 0; x < 30; x += 1 + y % 3)
            map.set_tile(x, y, x % 7, y % 5);
    map.add_layer(30, 18);
    map.add_sublayer();
    map.fill_area(3, 4, 20, 9, 2, 9);
    // The values run from 100 to 185 and pass 127 from row 6 on, so the sign of the data byte is
    // tested too.
    for (int y = 0; y < 18; y++)
        map.set_sublayer_int(0, y, y, 100 + y * 5);
}

TEST_F(TileMapTest, SavedFileHasTheExactLayout)
{
    fill_sample(map);
    std::string path = dir.file("level.l");
    map.save_file(path);
    EXPECT_TRUE(log.contains("Save Tilemap: " + path + "\n"));

    Bytes layers;
    // Each layer follows the count as width, height, settings, number of blocks and then the
    // blocks. The chunk's size covers the count as well, so the layers are built first and
    // measured.
    layers.u16(2);
    for (int i = 0; i < 2; i++) {
        layers.u32(30).u32(18).settings().u8(i == 0 ? 1 : 2);
        layers.raw("MAIN").block(stb_pack(plane(map, i)));
        if (i == 1) {
            std::string data(reinterpret_cast<const char *>(map.layers[1].data), 30 * 18);
            layers.raw("DATA").u8(1).u32(0).block(stb_pack(data));
        }
    }
    Bytes want;
    want.header().raw("LAYR").u32(uint32_t(layers.s.size())).raw(layers.s);
    std::string got = read_whole_file(path);
    // Checked apart from the rest with literal bytes, so a mistake shared with the header() helper
    // cannot hide: 8 + 2 + 4 = 14 bytes.
    EXPECT_EQ(got.substr(0, 14), std::string("ACHTUNG!\x05\x01MAP ", 14));
    // A plain comparison keeps gtest from printing two binary files; the sizes are shown instead.
    EXPECT_TRUE(got == want.s) << got.size() << " bytes, expected " << want.s.size();
}

TEST_F(TileMapTest, RoundTripIsExact)
{
    fill_sample(map);
    std::string first = dir.file("a.l"), second = dir.file("b.l");
    map.save_file(first);

    TileMap other(0, 0, 7);
    other.add_layer(3, 3); // replaced by the load
    other.load_file(first);
    EXPECT_TRUE(log.contains("Load Tilemap: " + first + "\n"));
    ASSERT_EQ(other.get_layer_count(), 2);
    // A load leaves no layer current, so later edits need set_current_layer first.
    EXPECT_EQ(other.current_layer, nullptr);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(other.get_layer_width(i), 30);
        EXPECT_EQ(other.get_layer_height(i), 18);
        EXPECT_EQ(plane(other, i), plane(map, i));
    }
    EXPECT_EQ(other.layers[0].data, nullptr);
    ASSERT_NE(other.layers[1].data, nullptr);
    // Row 17 holds 185, which is -71 as a signed byte.
    EXPECT_EQ(other.get_sublayer_int(1, 0, 17, 17), int8_t(100 + 17 * 5));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(other.layers[1].data), 540),
              std::string(reinterpret_cast<char *>(map.layers[1].data), 540));

    other.save_file(second);
    // Saving the loaded map again also covers what the getters do not show.
    EXPECT_TRUE(read_whole_file(first) == read_whole_file(second));
}

TEST_F(TileMapTest, LoadsOtherZlibWritersAndSkipsTopLevelHeaders)
{
    // Four cells of two bytes, all empty, then the first made (4, 7).
    std::string tiles(2 * 2 * 2, '\xff');
    tiles[0] = 4;
    tiles[1] = 7;
    Bytes layer;
    layer.u16(1).u32(2).u32(2).settings().u8(2).raw("MAIN").block(zlib_pack(tiles));
    // The explicit length counts the bytes; the last one, 200, lands in cell (1, 1) and reads as
    // -56.
    layer.raw("DATA").u8(1).u32(0).block(zlib_pack(std::string("\x01\x02\x03\xc8", 4)));
    Bytes file;
    // The size fields are wrong on purpose: TILE claims 99 bytes but LAYR follows at once, and
    // LAYR claims 0 although a layer follows. The load must step over the 8-byte TILE header
    // alone.
    file.header().raw("TILE").u32(99).raw("LAYR").u32(0).raw(layer.s);
    map.load_file(dir.write("z.l", file.s));
    ASSERT_EQ(map.get_layer_count(), 1);
    EXPECT_EQ(map.get_tile(0, 0, 0), 4007);
    EXPECT_EQ(map.get_tile(0, 1, 1), -1);
    EXPECT_EQ(map.get_sublayer_int(0, 0, 1, 1), -56);
    EXPECT_FALSE(log.contains("Invalid"));
}

TEST_F(TileMapTest, MissingFileKeepsTheLayers)
{
    map.add_layer(2, 2);
    std::string path = dir.file("none.l");
    map.load_file(path);
    EXPECT_TRUE(log.contains("Could not read map " + path + "\n"));
    // A file that cannot be read leaves the map as it was, whereas one that can be read replaces
    // the layers even when it is damaged.
    EXPECT_EQ(map.get_layer_count(), 1);
    map.save_file(dir.file("no/such/folder/x.l"));
    EXPECT_TRUE(
        log.contains("Could not save map " + dir.file("no/such/folder/x.l") + "\n"));
}

TEST_F(TileMapTest, UnknownTopLevelChunkIsLoggedPerHeader)
{
    Bytes file;
    // Read as two headers of 8 bytes, an id and a size each: JUNK with 1, then 0 with 0. Skipping
    // the claimed byte would misalign the second one.
    file.header().raw("JUNK").u32(1).u32(0).u32(0);
    map.add_layer(2, 2);
    map.load_file(dir.write("junk.l", file.s));
    EXPECT_EQ(map.get_layer_count(), 0);
    std::string text = log.text();
    // The id is logged as a little-endian number: J is 0x4A and comes first in the file, so it is
    // the lowest byte.
    std::string line = "Invalid tile ID: " + std::to_string(0x4B4E554Au) + "\n";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_NE(text.find("Invalid tile ID: 0\n"), std::string::npos) << text;
    size_t n = 0;
    for (size_t p = text.find("Invalid tile ID: "); p != std::string::npos;
         p = text.find("Invalid tile ID: ", p + 1))
        n++;
    EXPECT_EQ(n, 2u);
}

// A layer chunk: the layer count, then each layer as given.
std::string layr_chunk(int count, const std::string &layers)
{
    // The 2 is the layer count's own size. The count is passed separately so that a test can make
    // it disagree with the layers given.
    return Bytes().raw("LAYR").u32(uint32_t(2 + layers.size())).u16(count).raw(layers).s;
}

std::string layr(int count, const std::string &layers)
{
    return Bytes().header().s + layr_chunk(count, layers);
}

std::string small_layer(int w, int h, const std::string &main_block)
{
    Bytes b;
    // Always announces one block. main_block is added raw, its length field included, so callers
    // can pass a cut, false or empty one.
    b.u32(uint32_t(w)).u32(uint32_t(h)).settings().u8(1).raw("MAIN").raw(main_block);
    return b.s;
}

std::string good_layer()
{
    // Every byte is 1, so each cell reads 1001 once it has been decoded.
    return small_layer(2, 2, Bytes().block(stb_pack(std::string(8, '\x01'))).s);
}

TEST_F(TileMapTest, DamagedFiles)
{
    std::string many;
    for (int i = 0; i < 17; i++)
        many += good_layer();
    std::string ten;
    for (int i = 0; i < 10; i++)
        ten += good_layer();
    std::string seven;
    for (int i = 0; i < 7; i++)
        seven += good_layer();
    Bytes beyond;
    beyond.u32(1000).raw("abc");
    Bytes data_beyond;
    data_beyond.block(stb_pack(std::string(8, '\x01')));
    std::string with_data = small_layer(2, 2, data_beyond.s);
    // The block count comes after 8 bytes of size and 32 of settings.
    with_data[8 + 32] = 2; // two blocks, the second cut short
    with_data += Bytes().raw("DATA").u8(1).u32(0).u32(50).raw("xy").s;
    std::string good = layr(1, good_layer());

    struct Case {
        const char *name;
        std::string bytes;
        // Part of the reason expected in the log.
        const char *logged; // null: nothing rejected
        int layers;
        int tile; // get_tile(0, 0, 0) after the load
    };
    // Offsets in the cuts: the file header takes 20 bytes, the LAYR head 8, the layer count 2 and
    // the layer's size 8, so 48 bytes end after 10 of the 32 settings bytes. Twelve bytes end
    // inside the MAP tag. In a layer on its own, the block name starts at 8 + 33 = 41.
    const Case cases[] = {
        // The layers there is room for stay.
        {"17 layers", layr(17, many), "17 layers, room for 16", 16, 1001},
        {"17 layers over two chunks", layr(10, ten) + layr_chunk(7, seven),
         "17 layers, room for 16", 16, 1001},
        {"negative width", layr(1, small_layer(-1, 2, "")), "layer size -1 x 2", 0, -1},
        {"negative height", layr(1, small_layer(2, -5, "")), "layer size 2 x -5", 0, -1},
        {"size overflows", layr(1, small_layer(65536, 65536, "")),
         "layer size 65536 x 65536", 0, -1},
        {"size too large", layr(1, small_layer(2048, 1024, "")), "layer size 2048 x 1024",
         0, -1},
        // A block cut by the end of the file decodes what it holds.
        {"block past the end", layr(1, small_layer(2, 2, beyond.s)),
         "block of 1000 bytes past the end", 1, -1},
        {"data block past the end", layr(1, with_data), "block of 50 bytes past the end",
         1, 1001},
        // The layer keeps its size; nothing after the block reads.
        {"unknown layer block",
         layr(1, small_layer(2, 2, "").replace(8 + 33, 4, "WHAT") + std::string(8, '\0')),
         "unknown layer block", 1, -1},
        {"corrupt stream",
         layr(1, small_layer(2, 2, Bytes().block("\x78\x9c garbage").s)),
         "layer 0 tiles decode to 0 of 8 bytes", 1, -1},
        {"stream longer than the plane",
         layr(1, small_layer(2, 2, Bytes().block(stb_pack(std::string(5000, '\x02'))).s)),
         nullptr, 1, 2002},
        // The five bytes cut are the end of the deflate data and its checksum.
        {"cut inside a block", good.substr(0, good.size() - 5), "past the end", 1, 1001},
        {"cut inside the layer settings", good.substr(0, 20 + 8 + 2 + 8 + 10),
         "layer 0 cut short in its settings", 1, -1},
        {"cut inside the header", good.substr(0, 12), "cut short in a chunk header", 0, -1},
        {"no map header", "NOTAMAP!" + good.substr(8), "no map header", 0, -1},
        {"empty file", "", "cut short in its header", 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        map.delete_all_layers();
        // A layer to be replaced: where 0 layers are expected, even a load that reads nothing must
        // have dropped it.
        map.add_layer(1, 1);
        std::string path = dir.write("bad.l", c.bytes);
        // True only when nothing in the file was rejected; a stream longer than its plane still
        // counts as whole.
        EXPECT_EQ(map.load_file(path), c.logged == nullptr) << "whole";
        if (c.logged != nullptr)
            EXPECT_TRUE(log.contains("Invalid map " + path + ": ") &&
                        log.contains(c.logged))
                << log.text();
        else
            EXPECT_FALSE(log.contains("Invalid map")) << log.text();
        EXPECT_EQ(map.get_layer_count(), c.layers);
        EXPECT_EQ(map.current_layer, nullptr);
        EXPECT_EQ(map.get_tile(0, 0, 0), c.tile);
    }
}

} // namespace

namespace
{

// Every cut of a map file: the layers it holds load, the first one it could
// not read whole is named in the log, and the load says it was not whole;
// no layer comes back 0 wide or with cells lost unsaid.
TEST_F(TileMapTest, EveryCutOfAMapIsLoggedAndKeepsWhatItHolds)
{
    TileMap source{0, 0, 7};
    source.add_layer(6, 5);
    source.add_layer(3, 4);
    source.add_sublayer();
    source.add_layer(5, 2);
    for (int l = 0; l < 3; l++) {
        source.set_current_layer(l);
        for (int y = 0; y < source.get_layer_height(l); y++)
            for (int x = 0; x < source.get_layer_width(l); x++) {
                // Leaves about a third of the cells empty, in a pattern shifted by one for each
                // layer.
                if ((x + y + l) % 3 != 0)
                    source.set_tile(x, y, x + l, y * 7);
                // Only layer 1 has a data plane; for the other two this does nothing.
                source.set_sublayer_int(0, x, y, x * 10 + y);
            }
    }
    std::string bytes;
    ASSERT_TRUE(source.build_file(bytes));
    auto data_plane = [](const TileMap &m, int i) {
        const TileMap::Layer &l = m.layers[i];
        // A missing plane gets a text of its own, so losing the plane altogether counts as a
        // difference.
        return l.data == nullptr ? std::string("none")
                                 : std::string(reinterpret_cast<const char *>(l.data),
                                               l.cell_count());
    };
    const std::string path = dir.file("cut.l");
    // The last round uses the whole file, so the same checks also prove that an uncut load is
    // exact and silent.
    for (size_t n = 0; n <= bytes.size(); n++) {
        SCOPED_TRACE(testing::Message() << "cut at " << n << " of " << bytes.size());
        dir.write("cut.l", bytes.substr(0, n));
        log.clear();
        map.delete_all_layers();
        map.add_layer(1, 1);
        const bool whole = map.load_file(path);
        const std::string text = log.text();
        EXPECT_EQ(whole, n == bytes.size());
        EXPECT_EQ(text.find("Invalid map " + path + ": ") != std::string::npos, !whole) << text;
        // Fatal, because the loop below uses the same index on source, which has three layers.
        ASSERT_LE(map.get_layer_count(), 3);
        for (int i = 0; i < map.get_layer_count(); i++) {
            EXPECT_EQ(map.get_layer_width(i), source.get_layer_width(i)) << i;
            EXPECT_EQ(map.get_layer_height(i), source.get_layer_height(i)) << i;
            // Compares cells and data together, so a layer whose tiles survived but whose data was
            // cut counts as changed.
            const bool same = plane(map, i) == plane(source, i) &&
                              data_plane(map, i) == data_plane(source, i);
            // A layer that lost cells is the one the log names, the last read.
            if (!same) {
                EXPECT_NE(text.find(": layer " + std::to_string(i) + " "), std::string::npos)
                    << text;
                EXPECT_EQ(i, map.get_layer_count() - 1) << text;
            }
        }
        // Layers are stored in order, so once the third is there the cut must lie in it, even if
        // no cell was lost.
        if (!whole && map.get_layer_count() == 3)
            EXPECT_NE(text.find(": layer 2 "), std::string::npos) << text;
    }
}

// A side beyond the cell limit belongs to no layer, even when the other side
// is 0 and the product is small.
TEST_F(TileMapTest, SidesNoLayerCanHaveAreRefused)
{
    // With one side 0 the product is 0 and passes a check of the cell count, so each side needs
    // its own check.
    const int sides[][2] = {
        {0, 2147483647}, {2147483647, 0}, {0, TileMap::MAX_CELLS + 1}};
    for (const auto &s : sides) {
        SCOPED_TRACE(testing::Message() << s[0] << " x " << s[1]);
        log.clear();
        map.delete_all_layers();
        EXPECT_FALSE(map.add_layer(s[0], s[1]));
        EXPECT_EQ(map.get_layer_count(), 0);

        ASSERT_TRUE(map.add_layer(3, 2));
        map.set_tile(2, 1, 4, 5);
        // A refused resize must leave size and cells alone, which the cell written just before
        // shows.
        map.resize(s[0], s[1]);
        EXPECT_TRUE(log.contains("TileMap::resize: invalid size ")) << log.text();
        EXPECT_EQ(map.get_layer_width(0), 3);
        EXPECT_EQ(map.get_layer_height(0), 2);
        EXPECT_EQ(map.get_tile(0, 2, 1), 4005);

        // The same sizes must also be refused when they come from a file.
        std::string path = dir.write("sides.l", layr(1, small_layer(s[0], s[1], "")));
        map.load_file(path);
        EXPECT_TRUE(log.contains("Invalid map " + path + ": layer size ")) << log.text();
        EXPECT_EQ(map.get_layer_count(), 0);
    }
    // The largest sides of the limit still make layers.
    EXPECT_TRUE(map.add_layer(0, TileMap::MAX_CELLS));
    EXPECT_TRUE(map.add_layer(TileMap::MAX_CELLS, 1));
}

// A damaged first layer keeps the map's size: its own when that reads,
// else that of the layers after it, never no layer at all.
TEST_F(TileMapTest, ADamagedFirstLayerKeepsTheMapsSize)
{
    TileMap source{0, 0, 7};
    for (int l = 0; l < 3; l++) {
        source.add_layer(5, 4);
        // Row 2 of column 1 holds (3, l), so each layer can be told apart: layer 1 reads 3001.
        source.set_tile(1, 2, 3, l);
    }
    std::string whole;
    ASSERT_TRUE(source.build_file(whole));
    // The header, the MAP chunk and the LAYR chunk's head take 30 bytes;
    // then layer 0: its size, 32 bytes of settings, its block count, "MAIN".
    const size_t width_at = 30, main_at = 30 + 8 + 32 + 1;
    // Stops the test if the layout shifts; the cases below would otherwise damage some other
    // field.
    ASSERT_EQ(whole.compare(main_at, 4, "MAIN"), 0);
    auto with = [&](size_t at, const std::string &bytes) {
        // Overwrites as many bytes as it is given, so everything after them keeps its place.
        return std::string(whole).replace(at, bytes.size(), bytes);
    };
    struct Case {
        const char *what;
        std::string bytes;
        int layers;
        int layer1_tile; // get_tile(1, 1, 2)
    };
    // A bad size takes 5 x 4 from the layers after it, and all three load. An unknown block ends
    // the reading, so only layer 0 stays. The bad stream starts at main_at + 8, after the name and
    // the length; the length remains right, so the next layers are still found. The cut leaves 2
    // bytes of the stream.
    const Case cases[] = {
        {"a size no layer can have", with(width_at, std::string("\xff\xff\xff\x7f", 4)), 3,
         3001},
        {"an unknown block", with(main_at, "WHAT"), 1, -1},
        {"cells that do not decode", with(main_at + 8, "\x78\x9c junk!"), 3, 3001},
        {"cut in its cells", whole.substr(0, main_at + 10), 1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        map.delete_all_layers();
        // A size unlike 5 x 4, so that the old layer cannot pass for the loaded one.
        map.add_layer(26, 20);
        EXPECT_FALSE(map.load_file(dir.write("first.l", c.bytes)));
        ASSERT_EQ(map.get_layer_count(), c.layers);
        for (int l = 0; l < c.layers; l++) {
            EXPECT_EQ(map.get_layer_width(l), 5) << l;
            EXPECT_EQ(map.get_layer_height(l), 4) << l;
        }
        EXPECT_EQ(map.get_tile(0, 1, 2), -1) << "layer 0's cells are lost";
        EXPECT_EQ(map.get_tile(1, 1, 2), c.layer1_tile);
    }
}

// A compressed block longer than the rest of the file: what is there is
// decoded, and every layer read before it stays.
TEST_F(TileMapTest, BlockPastTheEndKeepsTheLayersAndWhatItHolds)
{
    // Stored (level 0) zlib data: the plane's bytes appear as they are, so
    // a cut keeps exactly the cells before it.
    std::string cells;
    for (int i = 0; i < 4; i++)
        cells += std::string("\x03\x04", 2);
    // compress2 takes the buffer's size in n and replaces it with the length written, to which the
    // string is then trimmed.
    uLongf n = compressBound(uLong(cells.size()));
    std::string packed(n, '\0');
    compress2(reinterpret_cast<Bytef *>(&packed[0]), &n,
              reinterpret_cast<const Bytef *>(cells.data()), uLong(cells.size()), 0);
    packed.resize(n);
    // zlib header 2, stored-block header 5, then the raw bytes.
    ASSERT_EQ(packed.compare(7, 8, cells), 0);
    // Keeps the 4-byte length, the 7 bytes of zlib headers and 4 bytes of cells, which is two
    // cells. The length still announces the full stream, so 11 bytes are left to read.
    std::string cut_block = Bytes().block(packed).s.substr(0, 4 + 7 + 4);

    std::string file = layr(2, good_layer() + small_layer(4, 1, cut_block));
    std::string path = dir.write("cut.l", file);
    map.load_file(path);
    EXPECT_TRUE(log.contains("Invalid map " + path + ": layer 1 block of " +
                             std::to_string(packed.size()) +
                             " bytes past the end of the file; reading 11\n"))
        << log.text();
    ASSERT_EQ(map.get_layer_count(), 2);
    EXPECT_EQ(map.current_layer, nullptr);
    EXPECT_EQ(map.get_tile(0, 1, 1), 1001);
    EXPECT_EQ(map.get_tile(1, 0, 0), 3004);
    EXPECT_EQ(map.get_tile(1, 1, 0), 3004);
    // The cells beyond the cut keep the empty value of a new layer.
    EXPECT_EQ(map.get_tile(1, 2, 0), -1);
    EXPECT_EQ(map.get_tile(1, 3, 0), -1);
}

// ---- the record of changed cells ---------------------------------------------

// A change as the record gives it: layer, column, row, then tile-set x, y
// and data byte at the mark and now.
using ChangeRow = std::vector<int>;

// Turns the changes into plain int vectors, which gtest can compare and print.
std::vector<ChangeRow> rows_of(const std::vector<TileDiff::Change> &changes)
{
    std::vector<ChangeRow> rows;
    for (const TileDiff::Change &c : changes)
        rows.push_back({c.layer, c.x, c.y, c.before.tile_x, c.before.tile_y, c.before.data,
                        c.after.tile_x, c.after.tile_y, c.after.data});
    return rows;
}

// Two layers of 4 x 3 cells, the second with a data plane; a wall (1, 0) at
// (1, 1) of layer 0 and a byte 3 at (2, 2) of layer 1 before the mark.
TEST_F(TileMapTest, TheRecordListsEachChangedCellOnceWithItsValueAtTheMark)
{
    const int E = TileMap::EMPTY;
    const struct {
        const char *what;
        std::function<void(TileMap &)> edit;
        std::vector<ChangeRow> want;
        bool resized;
    } cases[] = {
        {"nothing written", [](TileMap &) {}, {}, false},
        {"one cell placed", [](TileMap &m) { m.set_tile(3, 2, 2, 0); },
         {{1, 3, 2, E, E, 0, 2, 0, 0}}, false},
        {"a cell written twice keeps its value at the mark",
         [](TileMap &m) {
             // Layer 1 was added last and is current when an edit starts, so edits of layer 0
             // choose it first.
             m.set_current_layer(0);
             m.set_tile(1, 1, 2, 0);
             m.set_tile(1, 1, 3, 0);
         },
         {{0, 1, 1, 1, 0, 0, 3, 0, 0}}, false},
        {"a cell written and put back is no change",
         [](TileMap &m) {
             m.set_current_layer(0);
             // The comparison is between the mark and now; the empty state in between leaves no
             // trace.
             m.clear_tile(1, 1);
             m.set_tile(1, 1, 1, 0);
         },
         {}, false},
        {"cells in the order first written",
         [](TileMap &m) {
             m.set_current_layer(0);
             m.set_tile(3, 2, 5, 0);
             m.set_tile(0, 0, 4, 0);
             // The second write keeps the place of the first: (3, 2) stays ahead of (0, 0) and
             // shows the later tile, 6.
             m.set_tile(3, 2, 6, 0);
         },
         {{0, 3, 2, E, E, 0, 6, 0, 0}, {0, 0, 0, E, E, 0, 4, 0, 0}}, false},
        {"a data byte", [](TileMap &m) { m.set_sublayer_int(0, 2, 2, 1); },
         {{1, 2, 2, E, E, 3, E, E, 1}}, false},
        {"a write outside the layer", [](TileMap &m) { m.set_tile(4, 0, 1, 1); }, {},
         false},
        {"a fill lists the cells it changed, in map order",
         [](TileMap &m) {
             m.set_current_layer(0);
             // Covers columns 0..2 of row 1. The wall at (1, 1) already holds (1, 0), so only its
             // two neighbours are listed.
             m.fill_area(0, 1, 2, 1, 1, 0);
         },
         {{0, 0, 1, E, E, 0, 1, 0, 0}, {0, 2, 1, E, E, 0, 1, 0, 0}}, false},
        {"a cleared data plane", [](TileMap &m) { m.clear_sublayer(0); },
         {{1, 2, 2, E, E, 3, E, E, 0}}, false},
        {"a cleared layer after a write keeps the value at the mark",
         [](TileMap &m) {
             m.set_current_layer(0);
             m.set_tile(0, 0, 4, 0);
             // Cell (0, 0) was empty at the mark and is empty again, so only the wall is listed.
             m.clear_layer();
         },
         {{0, 1, 1, 1, 0, 0, E, E, 0}}, false},
        {"a resize to the same size", [](TileMap &m) { m.resize(4, 3); }, {}, false},
        {"a resize starts the record afresh and says so",
         [](TileMap &m) {
             m.set_current_layer(0);
             m.set_tile(0, 0, 4, 0);
             // Cells recorded before the resize are dropped, so the write to (0, 0) is missing
             // from the list and the flag tells the caller so.
             m.resize(5, 3);
             m.set_tile(4, 2, 2, 0);
         },
         {{0, 4, 2, E, E, 0, 2, 0, 0}}, true},
        {"the layers deleted", [](TileMap &m) { m.delete_all_layers(); }, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TileMap m{0, 0, 7};
        m.add_layer(4, 3);
        m.set_tile(1, 1, 1, 0);
        m.add_layer(4, 3);
        m.add_sublayer();
        m.set_sublayer_int(0, 2, 2, 3);
        // Nothing is recorded before the first mark, so building the map does not show up as
        // changes.
        EXPECT_EQ(m.diff.state(), TileDiff::State::OFF);
        m.diff.mark(m);
        c.edit(m);
        std::vector<TileDiff::Change> changes;
        ASSERT_TRUE(m.diff.changes(m, 100, changes));
        EXPECT_EQ(rows_of(changes), c.want);
        EXPECT_EQ(m.diff.resized(), c.resized);
        // A new mark starts from the map as it is.
        m.diff.mark(m);
        ASSERT_TRUE(m.diff.changes(m, 100, changes));
        EXPECT_TRUE(changes.empty());
        EXPECT_FALSE(m.diff.resized());
    }
}

// A load of a map of the same sizes keeps the record exact: the cells that
// differ from the map before it are listed; then a limit and the record's
// own bound.
TEST_F(TileMapTest, TheRecordGoesThroughALoadAndKeepsItsBounds)
{
    map.add_layer(4, 3);
    map.set_tile(1, 1, 1, 0);
    const std::string path = dir.file("m.l");
    map.save_file(path);
    // Written after the save and before the mark: the mark sees a tile here that the file lacks,
    // and the load takes it away.
    map.set_tile(2, 2, 3, 0);
    map.diff.mark(map);
    map.set_tile(0, 0, 4, 0);
    ASSERT_TRUE(map.load_file(path));
    std::vector<TileDiff::Change> changes;
    ASSERT_TRUE(map.diff.changes(map, 100, changes));
    const int E = TileMap::EMPTY;
    // (0, 0), written after the mark, is as it was at the mark again.
    EXPECT_EQ(rows_of(changes), (std::vector<ChangeRow>{{0, 2, 2, 3, 0, 0, E, E, 0}}));
    // The load left no current layer, so without this the next write would do nothing.
    map.set_current_layer(0);
    map.set_tile(3, 0, 4, 0);
    // (2, 2) and (3, 0) now differ. Going over the caller's limit fails this one request but does
    // not stop the recording.
    EXPECT_FALSE(map.diff.changes(map, 1, changes)) << "two cells, a limit of one";
    EXPECT_EQ(map.diff.state(), TileDiff::State::RECORDING);

    // Past its bound the record keeps no cells and says so, until a mark.
    TileMap big{0, 0, 7};
    // Two layers of 1024 x 1024 make 2097152 cells, and the fills below change each of them.
    big.add_layer(1024, 1024);
    big.add_layer(1024, 1024);
    big.diff.mark(big);
    for (int layer = 0; layer < 2; layer++) {
        big.set_current_layer(layer);
        big.fill_area(0, 0, 1023, 1023, 1, 0);
    }
    EXPECT_EQ(big.diff.state(), TileDiff::State::FULL);
    // Even the largest limit fails here, because the record no longer holds its cells.
    EXPECT_FALSE(big.diff.changes(big, TileDiff::MAX_RECORDED, changes));
    big.diff.mark(big);
    big.set_tile(0, 0, 2, 0);
    ASSERT_TRUE(big.diff.changes(big, 100, changes));
    // The new mark works again after FULL and lists just the cell written since.
    EXPECT_EQ(changes.size(), 1u);
}

} // namespace
