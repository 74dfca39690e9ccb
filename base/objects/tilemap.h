// The level's tile grid: up to 16 layers of width x height cells, each cell
// a tileset position (x, y) or empty, with an optional byte per cell (the
// data plane), and the map file that stores them.
//
// Map files also come from downloads: layer counts, sizes and block lengths
// read from a file are checked before anything is allocated or read. A file
// that fails a check is logged and keeps the layers read before the fault
// (none for a file without the map header); a layer whose size no layer
// can have takes the size of the first one that has one, its cells empty.
// Every cell and layer operation checks its indices; out of range reads give
// their "nothing there" value and writes do nothing.
#ifndef QUILLRUN_TILEMAP_H
#define QUILLRUN_TILEMAP_H

#include "frameobject.h"

#include <cstdint>
#include <string>
#include <vector>

class FileStream;
class TileMap;

// The cells of a tile map changed since a mark, each with what it held at
// the mark: the editor's undo learns what an edit changed in the time the
// edit took, not in the time the whole map takes to walk. Every writer of
// the map reports to it (the map's own operations and the scripts' layer
// proxies), so no kind of edit is missed.
//
// A write of one cell costs a bit test; an operation over many cells (a
// load, a resize, a fill) compares the layers before and after it, so the
// record stays exact through it while the layers keep their sizes. When
// their count or sizes change, the record starts afresh from the new layers
// and says so. It keeps at most MAX_RECORDED cells; past that it says so
// instead of listing cells.

class TileDiff
{
public:
    enum {
        // Every cell of a map of the largest size the editor makes (three
        // layers of 320 x 320) several times over.
        MAX_RECORDED = 1 << 20
    };
    enum class State {
        OFF,       // never marked
        RECORDING, // the changed cells are known
        FULL       // more cells changed than the record keeps
    };
    // A cell as the record keeps it: tile-set x, tile-set y, data byte
    // (0 where the layer has no data plane).
    struct Cell {
        uint8_t tile_x, tile_y, data;
        bool operator==(const Cell &o) const
        {
            return tile_x == o.tile_x && tile_y == o.tile_y && data == o.data;
        }
        bool operator!=(const Cell &o) const { return !(*this == o); }
    };
    struct Change {
        int layer, x, y;
        Cell before, after;
    };

    // Forgets the cells listed and records from the map as it is now.
    void mark(const TileMap &map);
    State state() const { return state_; }
    // The layers' count or sizes changed since the mark: the cells listed
    // are those changed since then.
    bool resized() const { return resized_; }

    // Before one cell of a layer is written.
    void note(const TileMap &map, int layer, int x, int y)
    {
        if (state_ == State::RECORDING && bulk_depth == 0)
            note_cell(map, layer, x, y);
    }
    // Around an operation that may write many cells or change the layers.
    void bulk_begin(const TileMap &map);
    void bulk_end(const TileMap &map);

    // The cells that hold something else than at the mark, in the order
    // they were first written; false (out untouched) unless the state is
    // RECORDING and at most limit cells changed (the state says why; a
    // recording of more than limit cells gives false with RECORDING).
    bool changes(const TileMap &map, size_t limit, std::vector<Change> &out) const;
    // A page of that list: the changed cells among at most count entries
    // of the record from entry from on (0 its first), the entry after the
    // last looked at in next (the record's size once it ends there); false
    // (out untouched) as above, the limit aside. Pages hold together while
    // no mark comes between them.
    bool changes_page(const TileMap &map, size_t from, size_t count, std::vector<Change> &out,
                      size_t &next) const;
    size_t recorded() const { return noted.size(); }

private:
    struct Noted {
        int32_t layer, x, y;
        Cell before;
    };
    struct Plane {
        int32_t width = 0, height = 0;
        std::vector<uint8_t> tiles, data;
    };
    State state_ = State::OFF;
    bool resized_ = false;
    std::vector<Noted> noted;
    // One bit per cell of each layer: noted already.
    std::vector<std::vector<uint64_t>> seen;
    int bulk_depth = 0;
    std::vector<Plane> before_bulk;

    void note_cell(const TileMap &map, int layer, int x, int y);
    void restart(const TileMap &map, bool clear_all);
    void overflow();
};

class TileMap : public FrameObject
{
public:
    enum {
        MAX_LAYERS = 16,
        // Cells per layer (1024 x 1024): far beyond any level, and keeps a
        // forged size from claiming gigabytes.
        MAX_CELLS = 1 << 20,
        EMPTY = 255
    };

    struct Layer {
        TileMap *map; // the map holding the layer
        // Script proxy of the layer, then its get_x, get_y, set, unset,
        // get_data and area closures; -2 none.
        int32_t lua_refs[7];
        uint8_t *data;  // one byte per cell, or null
        uint8_t *tiles; // tileset x then tileset y per cell
        int32_t width, height;

        bool contains(int x, int y) const
        {
            return unsigned(x) < unsigned(width) && unsigned(y) < unsigned(height);
        }
        size_t cell(int x, int y) const { return size_t(x) + size_t(y) * size_t(width); }
        size_t cell_count() const { return size_t(width) * size_t(height); }
    };

    Layer *current_layer = nullptr;
    Layer layers[MAX_LAYERS];
    int32_t layer_count = 0;
    // The cells changed since the last mark.
    TileDiff diff;

    static ObjectPool<sizeof(Layer) * MAX_LAYERS + 512, alignof(std::max_align_t)> pool;

    TileMap(int x, int y, int type_id);
    ~TileMap() override;
    void dealloc() override;

    // Appends an all-empty layer and makes it current; false (logged) when
    // the map is full or the size is negative or too large.
    bool add_layer(int width, int height);
    void delete_all_layers();
    void set_current_layer(int index);
    Layer *get_layer(int index);
    int get_layer_count() const { return layer_count; }
    // 0 for an index out of range.
    int get_layer_width(int index);
    int get_layer_height(int index);
    void resize(int width, int height);
    void clear_layer();

    void set_tile(int x, int y, int tile_x, int tile_y);
    // The same on a layer of the map, current or not (the scripts' writes).
    static void set_layer_tile(Layer *layer, int x, int y, int tile_x, int tile_y);
    // The cell's data byte, when the layer has a data plane and the cell.
    static void set_layer_data(Layer *layer, int x, int y, int value);
    void clear_tile(int x, int y);
    void fill_area(int x1, int y1, int x2, int y2, int tile_x, int tile_y);
    int get_tile(int layer, int x, int y);
    int get_tile_x(int layer, int x, int y);
    int get_tile_y(int layer, int x, int y);

    void add_sublayer();
    void fill_sublayer_int(int sublayer, int value);
    void set_sublayer_int(int sublayer, int x, int y, int value);
    int get_sublayer_int(int layer, int sublayer, int x, int y);
    void clear_sublayer(int sublayer);
    void delete_sublayer(int sublayer);

    void delete_all_tilesets();
    void set_tile_size(int width, int height);

    // False when the file could not be read whole (each problem logged):
    // the layers it held up to the first fault are loaded, a layer cut short
    // with the cells it held; a missing file keeps the old layers.
    bool load_file(const std::string &path);
    void save_file(const std::string &path);
    // The map file's bytes; false when a plane could not be compressed.
    bool build_file(std::string &bytes);

private:
    bool read_layers(FileStream &in, const std::string &path, bool &whole);
};

// Run by the destructor: cuts the script proxies of the map's layers. The
// Lua bridge (luaext.cpp) sets it at start-up; without it no script can have
// made one.
extern void (*release_tilemap_proxies)(TileMap *map);

#endif
