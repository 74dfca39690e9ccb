/*
 * Holds a map of tile layers, edits their cells, records which cells changed since a mark, and
 * saves and loads the layers as a chunked file with zlib-packed planes. A layer has a tile plane
 * of two bytes per cell and may have a data plane of one byte per cell. Edits that name no layer
 * act on current_layer, which is null after a load. Single-cell writes note the old cell in the
 * record before changing it, while operations on whole layers run inside a BulkWrite, which
 * compares the layers before and after.
 */
#include "tilemap.h"

#include "datastream.h"
#include "fileops.h"
#include "platform.h"
#include "quillog.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <zlib.h>

// The library's zlib writer, which its header only declares inside the
// implementation part.
extern "C" unsigned char *stbi_zlib_compress(unsigned char *data, int data_len,
                                             int *out_len, int quality);

namespace
{

// Chunk identifiers compare as their bytes read little-endian.
constexpr uint32_t chunk_id(const char (&s)[5])
{
    // "MAP " gives 0x2050414D. The uint8_t casts keep a negative char from setting the higher
    // bits.
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 |
           uint32_t(uint8_t(s[2])) << 16 | uint32_t(uint8_t(s[3])) << 24;
}

const uint32_t ID_MAP = chunk_id("MAP ");
const uint32_t ID_LAYR = chunk_id("LAYR");
const uint32_t ID_MAIN = chunk_id("MAIN");
const uint32_t ID_DATA = chunk_id("DATA");
const uint32_t ID_TILE = chunk_id("TILE");

const int COMPRESSION_QUALITY = 8;

// Each side on its own too: with the other side 0 the product says nothing,
// and a side beyond the cell limit belongs to no layer.
bool valid_size(long long width, long long height)
{
    // The sides arrive as long long, so 65536 x 65536 does not overflow before it is compared.
    return width >= 0 && height >= 0 && width <= TileMap::MAX_CELLS &&
           height <= TileMap::MAX_CELLS && width * height <= TileMap::MAX_CELLS;
}

uint8_t *new_plane(size_t size, uint8_t fill)
{
    // At least one byte is allocated, so a layer without cells still has a plane and null means
    // only that memory ran out.
    uint8_t *plane = new (std::nothrow) uint8_t[size == 0 ? 1 : size];
    if (plane != nullptr)
        std::memset(plane, fill, size);
    return plane;
}

void free_planes(TileMap::Layer &layer)
{
    // The size is zeroed along with the planes, so the record does not claim cells it no longer
    // has.
    delete[] layer.tiles;
    delete[] layer.data;
    layer.tiles = layer.data = nullptr;
    layer.width = layer.height = 0;
}

// Inflates into the plane, never past its size; a stream that is corrupt or
// too long leaves what it decoded so far.
// The number of plane bytes the block gave.
size_t inflate_into(const std::string &block, uint8_t *plane, size_t size)
{
    // Zeroed allocator fields make zlib use its own default allocation.
    z_stream z;
    std::memset(&z, 0, sizeof(z));
    if (inflateInit(&z) != Z_OK)
        return 0;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.data()));
    z.avail_in = uInt(block.size());
    z.next_out = plane;
    z.avail_out = uInt(size);
    // The result code is not needed: avail_out tells how much was written. With a plane of 200
    // bytes and 50 left over, 150 were produced.
    inflate(&z, Z_FINISH);
    size_t produced = size - z.avail_out;
    inflateEnd(&z);
    return produced;
}

bool write_block(WriteStream &out, uint8_t *plane, size_t size)
{
    // Stands in for a null plane, whose size must then be 0, so the compressor still gets a valid
    // address.
    static uint8_t none = 0;
    int length = 0;
    unsigned char *packed = stbi_zlib_compress(plane != nullptr ? plane : &none,
                                               int(size), &length, COMPRESSION_QUALITY);
    if (packed == nullptr)
        return false;
    // The packed length goes before the bytes; the reader needs it to find the end of the block.
    out.write_uint32(uint32_t(length));
    out.write(packed, size_t(length));
    // The compressor allocates with malloc, so the buffer is freed with free, not delete[].
    std::free(packed);
    return true;
}

// Around an operation that may write many cells: the record of changes
// compares the layers before and after it.
class BulkWrite
{
public:
    // Guards may nest, as when load_file calls delete_all_layers and add_layer: the record counts
    // the depth and only the outermost pair copies and compares.
    explicit BulkWrite(TileMap &map) : map(map) { map.diff.bulk_begin(map); }
    ~BulkWrite() { map.diff.bulk_end(map); }
    BulkWrite(const BulkWrite &) = delete;
    BulkWrite &operator=(const BulkWrite &) = delete;

private:
    TileMap &map;
};

} // namespace

ObjectPool<sizeof(TileMap::Layer) * TileMap::MAX_LAYERS + 512, alignof(std::max_align_t)>
    TileMap::pool;

TileMap::TileMap(int x, int y, int type_id) : FrameObject(x, y, type_id)
{
    static_assert(sizeof(TileMap) <= sizeof(Layer) * MAX_LAYERS + 512,
                  "TileMap fits its pool slot");
    for (Layer &layer : layers) {
        // set_layer_tile and set_layer_data get only a layer and reach the change record through
        // this pointer, so the map must stay at its address.
        layer.map = this;
        for (int32_t &ref : layer.lua_refs)
            ref = -2;
        layer.data = layer.tiles = nullptr;
        layer.width = layer.height = 0;
    }
}

void (*release_tilemap_proxies)(TileMap *map) = nullptr;

TileMap::~TileMap()
{
    // Called while the planes still exist, so the hook sees the map before anything is freed.
    if (release_tilemap_proxies != nullptr)
        release_tilemap_proxies(this);
    for (Layer &layer : layers)
        free_planes(layer);
}

void TileMap::dealloc()
{
    this->~TileMap();
    pool.release(this);
}

bool TileMap::add_layer(int width, int height)
{
    if (layer_count >= MAX_LAYERS) {
        quillog_line("TileMap::add_layer: no room for a 17th layer");
        return false;
    }
    if (!valid_size(width, height)) {
        quillog_line("TileMap::add_layer: invalid size ", width, " x ", height);
        return false;
    }
    // Placed after the checks, so a refused call does not pay for copying every layer.
    BulkWrite bulk(*this);
    // The first unused record. layer_count grows only at the end, so a failed allocation leaves
    // the map with the layers it had.
    Layer &layer = layers[layer_count];
    size_t cells = size_t(width) * size_t(height);
    // Two bytes per cell, tile x then tile y: a 10 x 5 layer takes 100 bytes. EMPTY in both means
    // no tile.
    layer.tiles = new_plane(cells * 2, EMPTY);
    if (layer.tiles == nullptr) {
        quillog_line("TileMap::add_layer: out of memory for ", width, " x ", height);
        return false;
    }
    layer.data = nullptr;
    layer.width = width;
    layer.height = height;
    current_layer = &layer;
    layer_count++;
    return true;
}

void TileMap::delete_all_layers()
{
    BulkWrite bulk(*this);
    // Every record, so cached layer proxies of any index see an empty layer.
    for (Layer &layer : layers)
        free_planes(layer);
    layer_count = 0;
    current_layer = nullptr;
}

void TileMap::set_current_layer(int index)
{
    // An index out of range leaves no current layer, and edits through it then do nothing.
    current_layer = get_layer(index);
}

TileMap::Layer *TileMap::get_layer(int index)
{
    if (index < 0 || index >= layer_count)
        return nullptr;
    return &layers[index];
}

int TileMap::get_layer_width(int index)
{
    Layer *layer = get_layer(index);
    return layer != nullptr ? layer->width : 0;
}

int TileMap::get_layer_height(int index)
{
    Layer *layer = get_layer(index);
    return layer != nullptr ? layer->height : 0;
}

void TileMap::resize(int width, int height)
{
    Layer *layer = current_layer;
    // Only the current layer is resized. An unchanged size returns before the costly snapshot.
    if (layer == nullptr || (width == layer->width && height == layer->height))
        return;
    if (!valid_size(width, height)) {
        quillog_line("TileMap::resize: invalid size ", width, " x ", height);
        return;
    }
    BulkWrite bulk(*this);
    size_t cells = size_t(width) * size_t(height);
    // Both new planes are made before the old ones are touched, so running out of memory leaves
    // the layer as it was.
    uint8_t *tiles = new_plane(cells * 2, EMPTY);
    uint8_t *data = layer->data != nullptr ? new_plane(cells, 0) : nullptr;
    if (tiles == nullptr || (layer->data != nullptr && data == nullptr)) {
        quillog_line("TileMap::resize: out of memory for ", width, " x ", height);
        delete[] tiles;
        delete[] data;
        return;
    }
    // The shared top left part survives: going from 10 x 8 to 6 x 12 copies 8 rows of 6 cells, and
    // the 4 new rows stay empty.
    int rows = std::min(height, layer->height);
    size_t row = size_t(std::min(width, layer->width));
    for (int y = 0; y < rows; y++) {
        // Copied row by row because the row length changes. layer->cell still works with the old
        // width, so the layer's size may be updated only after this loop.
        std::memcpy(tiles + size_t(y) * width * 2, layer->tiles + layer->cell(0, y) * 2,
                    row * 2);
        if (data != nullptr)
            std::memcpy(data + size_t(y) * width, layer->data + layer->cell(0, y), row);
    }
    delete[] layer->tiles;
    delete[] layer->data;
    layer->tiles = tiles;
    layer->data = data;
    layer->width = width;
    layer->height = height;
}

void TileMap::clear_layer()
{
    BulkWrite bulk(*this);
    // Clears the tiles only; the data plane keeps its values.
    if (current_layer != nullptr)
        std::memset(current_layer->tiles, EMPTY, current_layer->cell_count() * 2);
}

void TileMap::set_tile(int x, int y, int tile_x, int tile_y)
{
    set_layer_tile(current_layer, x, y, tile_x, tile_y);
}

void TileMap::set_layer_tile(Layer *layer, int x, int y, int tile_x, int tile_y)
{
    if (layer == nullptr || !layer->contains(x, y))
        return;
    TileMap &map = *layer->map;
    // Noted before the write, because the record reads the old value from the cell itself. The
    // pointer difference gives the layer's index.
    map.diff.note(map, int(layer - map.layers), x, y);
    uint8_t *cell = layer->tiles + layer->cell(x, y) * 2;
    // Only the low 8 bits are kept: 300 is stored as 44.
    cell[0] = uint8_t(tile_x);
    cell[1] = uint8_t(tile_y);
}

void TileMap::set_layer_data(Layer *layer, int x, int y, int value)
{
    // A layer without a data plane ignores the write; add_sublayer has to create the plane first.
    if (layer == nullptr || layer->data == nullptr || !layer->contains(x, y))
        return;
    TileMap &map = *layer->map;
    map.diff.note(map, int(layer - map.layers), x, y);
    layer->data[layer->cell(x, y)] = uint8_t(value);
}

void TileMap::clear_tile(int x, int y)
{
    set_tile(x, y, EMPTY, EMPTY);
}

void TileMap::fill_area(int x1, int y1, int x2, int y2, int tile_x, int tile_y)
{
    Layer *layer = current_layer;
    if (layer == nullptr)
        return;
    // Corners are inclusive and clipped to the layer: on a layer 10 wide, x from -3 to 20 becomes
    // 0 to 9. A reversed or wholly outside area leaves the loops with nothing to do.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, layer->width - 1);
    y2 = std::min(y2, layer->height - 1);
    // Noted cell by cell: a fill of a border costs its cells, not the map.
    const int index = int(layer - layers);
    for (int y = y1; y <= y2; y++) {
        for (int x = x1; x <= x2; x++) {
            diff.note(*this, index, x, y);
            uint8_t *cell = layer->tiles + layer->cell(x, y) * 2;
            cell[0] = uint8_t(tile_x);
            cell[1] = uint8_t(tile_y);
        }
    }
}

int TileMap::get_tile(int index, int x, int y)
{
    Layer *layer = get_layer(index);
    if (layer == nullptr || !layer->contains(x, y))
        return -1;
    const uint8_t *cell = layer->tiles + layer->cell(x, y) * 2;
    // Both bytes must be EMPTY for -1 here, while get_tile_x and get_tile_y each judge their own
    // byte.
    if (cell[0] == EMPTY && cell[1] == EMPTY)
        return -1;
    // Tile x 3 and y 12 give 3012; y is at most 255, so the two parts cannot mix.
    return cell[0] * 1000 + cell[1];
}

int TileMap::get_tile_x(int index, int x, int y)
{
    Layer *layer = get_layer(index);
    if (layer == nullptr || !layer->contains(x, y))
        return -1;
    uint8_t v = layer->tiles[layer->cell(x, y) * 2];
    return v == EMPTY ? -1 : v;
}

int TileMap::get_tile_y(int index, int x, int y)
{
    Layer *layer = get_layer(index);
    if (layer == nullptr || !layer->contains(x, y))
        return -1;
    uint8_t v = layer->tiles[layer->cell(x, y) * 2 + 1];
    return v == EMPTY ? -1 : v;
}

void TileMap::add_sublayer()
{
    Layer *layer = current_layer;
    if (layer == nullptr || layer->data != nullptr)
        return;
    // Needs no entry in the record: cell_of reads a missing plane as 0, the same value the new
    // plane starts with.
    layer->data = new_plane(layer->cell_count(), 0);
    if (layer->data == nullptr)
        quillog_line("TileMap::add_sublayer: out of memory");
}

// The unnamed argument is ignored, as a layer has a single data plane; the same holds for the
// sublayer methods below.
void TileMap::fill_sublayer_int(int, int value)
{
    BulkWrite bulk(*this);
    Layer *layer = current_layer;
    if (layer != nullptr && layer->data != nullptr)
        std::memset(layer->data, uint8_t(value), layer->cell_count());
}

void TileMap::set_sublayer_int(int, int x, int y, int value)
{
    Layer *layer = current_layer;
    if (layer != nullptr && layer->data != nullptr && layer->contains(x, y)) {
        diff.note(*this, int(layer - layers), x, y);
        layer->data[layer->cell(x, y)] = uint8_t(value);
    }
}

int TileMap::get_sublayer_int(int index, int, int x, int y)
{
    Layer *layer = get_layer(index);
    if (layer == nullptr || layer->data == nullptr || !layer->contains(x, y))
        return 0;
    // Read back as signed: a stored 255 gives -1 and 200 gives -56.
    return int8_t(layer->data[layer->cell(x, y)]);
}

void TileMap::clear_sublayer(int)
{
    BulkWrite bulk(*this);
    Layer *layer = current_layer;
    if (layer != nullptr && layer->data != nullptr)
        std::memset(layer->data, 0, layer->cell_count());
}

void TileMap::delete_sublayer(int)
{
    Layer *layer = current_layer;
    if (layer == nullptr)
        return;
    // Without the plane its cells compare as 0, so the ones that held another value are recorded
    // as changed.
    BulkWrite bulk(*this);
    delete[] layer->data;
    layer->data = nullptr;
}

void TileMap::delete_all_tilesets()
{
    quillog_line("TileMap::delete_all_tilesets");
}

void TileMap::set_tile_size(int width, int height)
{
    quillog_line("TileMap::set_tile_size: ", width, " ", height);
}

// ---- the record of changed cells ----------------------------------------------

namespace
{

TileDiff::Cell cell_of(const TileMap::Layer &layer, size_t at)
{
    // at counts cells row by row, so the tile pair starts at twice that position.
    return {layer.tiles[at * 2], layer.tiles[at * 2 + 1],
            layer.data != nullptr ? layer.data[at] : uint8_t(0)};
}

size_t words_for(const TileMap::Layer &layer)
{
    // Rounded up to whole 64-bit words: 64 cells need one word, 65 need two.
    return (layer.cell_count() + 63) / 64;
}

} // namespace

void TileDiff::overflow()
{
    // Too many changes to list: the entries are dropped and their memory given back, and changes
    // and changes_page return false while the state is FULL.
    state_ = State::FULL;
    noted.clear();
    noted.shrink_to_fit();
}

void TileDiff::mark(const TileMap &map)
{
    resized_ = false;
    // Outside RECORDING, as after an overflow, the list cannot tell which bits are set, so every
    // bit must go.
    restart(map, state_ != State::RECORDING);
}

void TileDiff::restart(const TileMap &map, bool clear_all)
{
    // Only the bits of the listed cells are set, so clearing them costs no
    // more than the record held; layers of other sizes lose every bit.
    for (const Noted &n : noted) {
        if (clear_all)
            break;
        if (size_t(n.layer) >= seen.size())
            continue;
        const size_t at = map.layers[n.layer].cell(n.x, n.y);
        // Cell 130 is bit 2 of word 2. The bounds test covers a layer whose bitmap is shorter than
        // the cell's position.
        if (at / 64 < seen[n.layer].size())
            seen[n.layer][at / 64] &= ~(uint64_t(1) << (at % 64));
    }
    noted.clear();
    seen.resize(size_t(map.layer_count));
    for (int i = 0; i < map.layer_count; i++) {
        const size_t words = words_for(map.layers[i]);
        // A bitmap of the right length was already cleaned by the loop above and is kept.
        if (seen[i].size() != words || clear_all)
            seen[i].assign(words, 0);
    }
    state_ = State::RECORDING;
}

void TileDiff::note_cell(const TileMap &map, int layer, int x, int y)
{
    if (layer < 0 || layer >= map.layer_count || size_t(layer) >= seen.size())
        return;
    const TileMap::Layer &l = map.layers[layer];
    if (!l.contains(x, y))
        return;
    const size_t at = l.cell(x, y);
    uint64_t &word = seen[layer][at / 64];
    const uint64_t bit = uint64_t(1) << (at % 64);
    // Only the first write after a mark counts: a cell going from 3 to 5 to 7 keeps 3 as its old
    // value.
    if (word & bit)
        return;
    // Tested after the seen bit, so rewriting listed cells does not overflow a full list.
    if (noted.size() >= MAX_RECORDED) {
        overflow();
        return;
    }
    word |= bit;
    // Copies the cell as it is now, which is why callers must note it before writing.
    noted.push_back({layer, x, y, cell_of(l, at)});
}

void TileDiff::bulk_begin(const TileMap &map)
{
    // The depth rises even when nothing is recorded, so that each bulk_end still matches its
    // bulk_begin.
    if (bulk_depth++ > 0 || state_ != State::RECORDING)
        return;
    before_bulk.resize(size_t(map.layer_count));
    for (int i = 0; i < map.layer_count; i++) {
        const TileMap::Layer &l = map.layers[i];
        Plane &p = before_bulk[i];
        p.width = l.width;
        p.height = l.height;
        // Copies every cell of every layer, a cost that single-cell writes avoid by calling note.
        p.tiles.assign(l.tiles, l.tiles + l.cell_count() * 2);
        if (l.data != nullptr)
            p.data.assign(l.data, l.data + l.cell_count());
        else
            p.data.clear();
    }
}

void TileDiff::bulk_end(const TileMap &map)
{
    // The depth is lowered before the state is looked at, so the count stays right when not
    // recording. An end without a begin is ignored.
    if (bulk_depth == 0 || --bulk_depth > 0 || state_ != State::RECORDING)
        return;
    // Cells can be compared by position only if the layer count and both sides of each layer are
    // unchanged.
    bool same = size_t(map.layer_count) == before_bulk.size();
    for (int i = 0; same && i < map.layer_count; i++)
        same = map.layers[i].width == before_bulk[i].width &&
               map.layers[i].height == before_bulk[i].height;
    if (!same) {
        resized_ = true;
        // Every bit is cleared, since equal word counts do not mean equal positions: 10 x 6 and 6
        // x 10 both fit one word, but the same bit is another cell.
        restart(map, true);
    } else {
        for (int i = 0; i < map.layer_count && state_ == State::RECORDING; i++) {
            const TileMap::Layer &l = map.layers[i];
            const Plane &p = before_bulk[i];
            const size_t cells = l.cell_count();
            for (size_t at = 0; at < cells; at++) {
                const Cell was{p.tiles[at * 2], p.tiles[at * 2 + 1],
                               p.data.empty() ? uint8_t(0) : p.data[at]};
                const uint64_t bit = uint64_t(1) << (at % 64);
                // A cell already listed keeps its earlier old value, which is the one from the
                // mark, not from the start of this operation.
                if (was == cell_of(l, at) || (seen[i][at / 64] & bit))
                    continue;
                if (noted.size() >= MAX_RECORDED) {
                    overflow();
                    break;
                }
                seen[i][at / 64] |= bit;
                // Turns the position back into coordinates: 37 in a layer 10 wide is x 7, y 3. A
                // layer of width 0 has no cells, so the division is not reached.
                noted.push_back({i, int32_t(at % size_t(l.width)),
                                 int32_t(at / size_t(l.width)), was});
            }
        }
    }
    before_bulk.clear();
}

bool TileDiff::changes(const TileMap &map, size_t limit, std::vector<Change> &out) const
{
    size_t next = 0;
    std::vector<Change> found;
    // All or nothing: on false, out is left alone. The limit applies to real differences, so cells
    // that went back to their old value do not count.
    if (!changes_page(map, 0, noted.size(), found, next) || found.size() > limit)
        return false;
    out.swap(found);
    return true;
}

bool TileDiff::changes_page(const TileMap &map, size_t from, size_t count,
                            std::vector<Change> &out, size_t &next) const
{
    if (state_ != State::RECORDING)
        return false;
    // Paging runs over the noted cells: with 250 noted, from 200 and count 100 end at 250. Taking
    // the minimum against the remainder keeps a huge count from overflowing the sum.
    const size_t end = from < noted.size() ? from + std::min(count, noted.size() - from)
                                           : noted.size();
    std::vector<Change> found;
    for (size_t i = std::min(from, end); i < end; i++) {
        const Noted &n = noted[i];
        if (n.layer >= map.layer_count)
            return false;
        const TileMap::Layer &l = map.layers[n.layer];
        const Cell now = cell_of(l, l.cell(n.x, n.y));
        // Cells back at their old value are left out, so a page may hold fewer than count changes,
        // or none, before the end. Callers should continue from next, not judge by the page's
        // length.
        if (now != n.before)
            found.push_back({n.layer, n.x, n.y, n.before, now});
    }
    out.swap(found);
    next = end;
    return true;
}

// ---- map file ----------------------------------------------------------------

void TileMap::save_file(const std::string &path)
{
    quillog_line("Save Tilemap: ", path);
    // The whole file is built in memory first, so a failed compression does not reach the disk.
    std::string bytes;
    // Written beside the old file and renamed over it, so a failed save
    // keeps the level that was there.
    if (!build_file(bytes) || !File::replace_file(path, bytes))
        quillog_line("Could not save map ", path);
}

bool TileMap::build_file(std::string &bytes)
{
    WriteStream out;
    out.write("ACHTUNG!", 8);
    out.write_uint16(261);
    out.write_uint32(ID_MAP);
    out.write_uint32(2);
    out.write_uint16(0);
    out.write_uint32(ID_LAYR);
    size_t size_at = out.tell();
    // Room for the chunk size, filled in once the layers are written.
    out.write_uint32(0);
    out.write_uint16(uint16_t(layer_count));
    for (int i = 0; i < layer_count; i++) {
        Layer &layer = layers[i];
        out.write_int32(layer.width);
        out.write_int32(layer.height);
        // Tileset settings this game never changes.
        out.write_uint16(12);
        out.write_uint16(12);
        out.write_uint8(0);
        out.write_uint8(255);
        out.write_uint32(0);
        out.write_uint32(0);
        out.write_float(1.0f);
        out.write_float(1.0f);
        out.write_uint8(0);
        out.write_uint8(0);
        out.write_uint8(1);
        out.write_float(1.0f);
        out.write_uint8(255);
        out.write_uint8(255);
        out.write_uint8(255);
        // The settings above take 32 bytes, the length the loader skips, so the two must change
        // together. This byte is the number of blocks that follow.
        out.write_uint8(layer.data != nullptr ? 2 : 1);
        out.write_uint32(ID_MAIN);
        bool ok = write_block(out, layer.tiles, layer.cell_count() * 2);
        if (ok && layer.data != nullptr) {
            out.write_uint32(ID_DATA);
            // These 5 bytes come before the length in a data block only; the loader steps over
            // them.
            out.write_uint8(1);
            out.write_uint32(0);
            ok = write_block(out, layer.data, layer.cell_count());
        }
        if (!ok)
            return false;
    }
    size_t end = out.tell();
    out.seek(size_at);
    // The size leaves out its own 4 bytes: with the field at 24 and the end at 100 it is 72.
    out.write_uint32(uint32_t(end - size_at - 4));
    out.seek(end);
    bytes = out.get_data();
    return true;
}

bool TileMap::load_file(const std::string &path)
{
    quillog_repeat("Load Tilemap", "Load Tilemap: ", path);
    BaseFile fp;
    if (!fp.open(path.c_str(), "r")) {
        quillog_repeat("Could not read map", "Could not read map ", path);
        return false;
    }
    long file_size = fp.get_size();
    // Stream positions are passed as int below, so a larger file could not be addressed. Up to
    // this point a failure leaves the present layers in place.
    if (file_size < 0 || file_size > INT_MAX) {
        quillog_repeat("Invalid map: too large", "Invalid map ", path, ": file too large");
        return false;
    }
    FileStream in(fp);
    bool whole = true;
    // 8 bytes of magic and a 16-bit number. A shorter file is marked as not whole but still goes
    // on, and ends up as an empty map.
    if (in.bytes_left() < 10) {
        quillog_repeat("Invalid map: header", "Invalid map ", path, ": cut short in its header");
        whole = false;
    }
    std::string magic;
    in.read_string(magic, 8);
    in.read_uint16();
    // Spans both the deletion and the reading, so loading a map with the same layer sizes records
    // just the cells that differ.
    BulkWrite bulk(*this);
    delete_all_layers();
    if (whole && magic != "ACHTUNG!") {
        quillog_repeat("Invalid map: header", "Invalid map ", path, ": no map header");
        current_layer = nullptr;
        return false;
    }
    bool layers_seen = false;
    while (!in.at_end()) {
        if (in.bytes_left() < 8) {
            quillog_repeat("Invalid map: chunk header", "Invalid map ", path, ": cut short in a chunk header");
            whole = false;
            break;
        }
        uint32_t id = in.read_uint32();
        uint32_t size = in.read_uint32();
        if (id == ID_MAP) {
            if (size > in.bytes_left()) {
                quillog_repeat("Invalid map: MAP chunk", "Invalid map ", path, ": cut short in its MAP chunk");
                whole = false;
            }
            // The step is capped at the bytes left, so a damaged size cannot carry the position
            // past the end.
            in.seek(int(in.tell() + std::min(uint64_t(size), in.bytes_left())));
        } else if (id == ID_DATA || id == ID_TILE || id == ID_MAIN) {
            // Only the header is passed over.
        } else if (id == ID_LAYR) {
            layers_seen = true;
            // The chunk's size is not used: the layers are read one after another until their
            // count is met. False means a layer or plane could not be allocated, and then nothing
            // is kept.
            if (!read_layers(in, path, whole)) {
                delete_all_layers();
                return false;
            }
        } else {
            quillog_line("Invalid tile ID: ", id);
        }
    }
    // Reported only when no earlier problem explains the missing layers.
    if (!layers_seen && whole) {
        quillog_repeat("Invalid map: no layers", "Invalid map ", path, ": no layers");
        whole = false;
    }
    // add_layer made the last layer current; callers must choose one before editing.
    current_layer = nullptr;
    // False can also mean a partly read map, whose layers are still there to use.
    return whole;
}

namespace
{

// Passes over a layer's settings and blocks, from just past its size;
// false when they do not read whole.
bool skip_layer(FileStream &in)
{
    // 32 bytes of settings and the block count.
    if (in.bytes_left() < 33)
        return false;
    in.seek(32, SEEK_CUR);
    const int blocks = in.read_uint8();
    for (int b = 0; b < blocks; b++) {
        if (in.bytes_left() < 4)
            return false;
        const uint32_t id = in.read_uint32();
        if (id != ID_MAIN && id != ID_DATA)
            return false;
        if (id == ID_DATA && in.bytes_left() < 5)
            return false;
        // The extra header bytes that build_file writes in data blocks.
        if (id == ID_DATA)
            in.seek(5, SEEK_CUR);
        if (in.bytes_left() < 4)
            return false;
        uint32_t stored = 0;
        const uint32_t length = in.read_length(&stored);
        // The two differ when the block claims more bytes than the file has left.
        if (length != stored)
            return false;
        in.seek(int(length), SEEK_CUR);
    }
    return true;
}

// The size of the first of the next count layers whose size a layer can
// have, the stream left where it was; false when none reads.
bool first_layer_size(FileStream &in, int count, int &width, int &height)
{
    const size_t start = in.tell();
    bool found = false;
    // width and height are overwritten by each attempt, so they mean something only when this
    // returns true.
    for (int i = 0; i < count && !found && in.bytes_left() >= 8; i++) {
        width = in.read_int32();
        height = in.read_int32();
        found = valid_size(width, height);
        if (!found && !skip_layer(in))
            break;
    }
    in.seek(int(start));
    return found;
}

} // namespace

// A layer whose size was read is kept, its cells as far as they were read;
// the first thing that could not be read is logged and makes the map not
// whole, and the reading stops there. A layer whose size no layer can have
// takes the size of the first layer that has one, its cells empty, so a
// damaged first layer keeps the map's size. False (nothing kept) only when
// a layer cannot be made.
bool TileMap::read_layers(FileStream &in, const std::string &path, bool &whole)
{
    // Nothing after a cut can be read.
    auto cut = [&](int layer, const char *where) {
        quillog_repeat("Invalid map: layer cut short", "Invalid map ", path, ": layer ", layer, " cut short ", where);
        whole = false;
        // Moving to the end also stops the chunk loop in load_file. The result is true because the
        // layers made so far are kept.
        in.seek(0, SEEK_END);
        return true;
    };
    if (in.bytes_left() < 2)
        return cut(layer_count, "before the layer count");
    int count = in.read_uint16();
    // Layers from an earlier LAYR chunk count as well: with 10 present and 9 announced, only 6
    // more are read.
    if (layer_count + count > MAX_LAYERS) {
        quillog_repeat("Invalid map: too many layers", "Invalid map ", path, ": ", layer_count + count,
                     " layers, room for 16");
        whole = false;
        count = MAX_LAYERS - layer_count;
    }
    int map_width = 0, map_height = 0;
    // Looked up before the loop, so a damaged layer can take its size from one that comes later.
    const bool sized = first_layer_size(in, count, map_width, map_height);
    for (int i = 0; i < count; i++) {
        const int index = layer_count;
        if (in.bytes_left() < 8)
            return cut(index, "before its size");
        int width = in.read_int32();
        int height = in.read_int32();
        if (!valid_size(width, height)) {
            quillog_repeat("Invalid map: layer size", "Invalid map ", path, ": layer size ", width, " x ", height);
            whole = false;
            if (!sized)
                return cut(index, "before a size it can have");
            if (!add_layer(map_width, map_height))
                return false;
            // Its blocks do not fit the substitute size, so they are passed over to reach the next
            // layer.
            if (!skip_layer(in))
                return cut(index, "in its blocks");
            continue;
        }
        if (!add_layer(width, height))
            return false;
        Layer &layer = layers[layer_count - 1];
        if (in.bytes_left() < 33)
            return cut(index, "in its settings");
        in.seek(32, SEEK_CUR);
        int blocks = in.read_uint8();
        if (blocks == 0) {
            quillog_repeat("Invalid map: layer without tiles", "Invalid map ", path, ": layer ", index, " has no tiles");
            whole = false;
        }
        for (int b = 0; b < blocks; b++) {
            if (in.bytes_left() < 4)
                return cut(index, "before a block");
            uint32_t id = in.read_uint32();
            uint8_t *plane;
            size_t plane_size;
            if (id == ID_MAIN) {
                plane = layer.tiles;
                plane_size = layer.cell_count() * 2;
            } else if (id == ID_DATA) {
                // Made once per layer; a second data block writes over the same plane.
                if (layer.data == nullptr) {
                    layer.data = new_plane(layer.cell_count(), 0);
                    if (layer.data == nullptr) {
                        quillog_repeat("Invalid map: out of memory", "Invalid map ", path, ": out of memory");
                        return false;
                    }
                }
                if (in.bytes_left() < 5)
                    return cut(index, "in a block header");
                in.seek(5, SEEK_CUR);
                plane = layer.data;
                plane_size = layer.cell_count();
            } else {
                // How long it is cannot be known: nothing after it reads.
                quillog_repeat("Invalid map: unknown block", "Invalid map ", path, ": unknown layer block ", id);
                return cut(index, "at an unknown block");
            }
            if (in.bytes_left() < 4)
                return cut(index, "in a block header");
            // A block cut by the end of the file still gives what it
            // holds; the plane keeps its initial cells beyond that.
            std::string block;
            uint32_t stored = 0;
            uint32_t length = in.read_length(&stored);
            if (length != stored) {
                quillog_repeat("Invalid map: block past the end", "Invalid map ", path, ": layer ", index, " block of ", stored,
                             " bytes past the end of the file; reading ", length);
                whole = false;
            }
            in.read_string(block, length);
            const size_t produced = inflate_into(block, plane, plane_size);
            // Short data leaves the remaining cells at their initial value and reading goes on
            // with the next block. Data beyond the plane's size is dropped without a message.
            if (produced < plane_size) {
                quillog_repeat("Invalid map: block decode", "Invalid map ", path, ": layer ", index, " ",
                             id == ID_MAIN ? "tiles" : "data", " decode to ", produced,
                             " of ", plane_size, " bytes");
                whole = false;
            }
        }
    }
    return true;
}
