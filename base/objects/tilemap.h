// The level's tile grid: up to 16 layers of width x height cells, each cell
// a tileset position (x, y) or empty, with an optional byte per cell (the
// data plane), and the map file that stores them.
//
// Map files also come from downloads: layer counts, sizes and block lengths
// read from a file are checked before anything is allocated or read, and a
// file that fails a check is logged and leaves the map without layers.
// Every cell and layer operation checks its indices; out of range reads give
// their "nothing there" value and writes do nothing.
#ifndef QUILLRUN_TILEMAP_H
#define QUILLRUN_TILEMAP_H

#include "frameobject.h"

#include <cstdint>
#include <string>

class FileStream;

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
        // Script proxy of the layer, then its get_x, get_y, set and unset
        // closures; -2 none.
        int32_t lua_refs[5];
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

    static ObjectPool<sizeof(Layer) * MAX_LAYERS + 256, alignof(std::max_align_t)> pool;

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
    // the layers it held are loaded, a layer cut short with the cells it
    // held; a missing file keeps the old layers.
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
