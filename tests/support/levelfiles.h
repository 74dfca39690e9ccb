// Fixture levels for the tests of loading, saving and editing levels: a
// level data file (".ld", INI text), a map file (".l") and palettes (PNG,
// one colour per pixel), written below a data folder where the game looks
// for a world's files. The map file is assembled byte by byte here and its
// planes packed with zlib itself, so a fault in the tile map's own writer
// cannot hide behind a round trip.
#ifndef WUVOLO_LEVELFILES_H
#define WUVOLO_LEVELFILES_H

#include "objects/ini.h"
#include "support/testsupport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <stb_image_write.h>
#include <zlib.h>

namespace levelfiles
{

// One map layer: width x height cells of (tileset x, tileset y), 255 and
// 255 for an empty cell, and an optional data byte per cell.
struct MapLayer {
    int width, height;
    std::string tiles;
    std::string data; // empty: no data plane

    MapLayer(int w, int h) : width(w), height(h), tiles(size_t(w) * size_t(h) * 2, '\xff')
    {
    }
    MapLayer &tile(int x, int y, int tx, int ty)
    {
        const size_t c = (size_t(x) + size_t(y) * size_t(width)) * 2;
        tiles[c] = char(tx);
        tiles[c + 1] = char(ty);
        return *this;
    }
    MapLayer &byte(int x, int y, int v)
    {
        if (data.empty())
            data.assign(size_t(width) * size_t(height), '\0');
        data[size_t(x) + size_t(y) * size_t(width)] = char(v);
        return *this;
    }
};

// Little-endian file assembly of the map file format, independent of the
// writer under test.
struct Bytes {
    std::string s;
    Bytes &raw(const std::string &t)
    {
        s += t;
        return *this;
    }
    Bytes &u8(unsigned v)
    {
        s += char(v & 0xFF);
        return *this;
    }
    Bytes &u16(unsigned v) { return u8(v).u8(v >> 8); }
    Bytes &u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes &f32_one() { return u32(0x3F800000); }
    Bytes &header() { return raw("ACHTUNG!").u16(261).raw("MAP ").u32(2).u16(0); }
    // The fixed 32 bytes of layer settings.
    Bytes &settings()
    {
        u16(12).u16(12).u8(0).u8(255).u32(0).u32(0).f32_one().f32_one();
        return u8(0).u8(0).u8(1).f32_one().u8(255).u8(255).u8(255);
    }
    Bytes &block(const std::string &packed)
    {
        return u32(uint32_t(packed.size())).raw(packed);
    }
};

inline std::string zlib_pack(const std::string &plain)
{
    uLongf n = compressBound(uLong(plain.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef *>(&out[0]), &n,
              reinterpret_cast<const Bytef *>(plain.data()), uLong(plain.size()), 9);
    out.resize(n);
    return out;
}

// The bytes of a map file with these layers; width and height as stored,
// so a test can claim a size its planes do not have.
inline std::string map_file(const std::vector<MapLayer> &layers)
{
    Bytes layer_bytes;
    layer_bytes.u16(unsigned(layers.size()));
    for (const MapLayer &l : layers) {
        layer_bytes.u32(uint32_t(l.width)).u32(uint32_t(l.height)).settings();
        layer_bytes.u8(l.data.empty() ? 1 : 2);
        layer_bytes.raw("MAIN").block(zlib_pack(l.tiles));
        if (!l.data.empty())
            layer_bytes.raw("DATA").u8(1).u32(0).block(zlib_pack(l.data));
    }
    Bytes file;
    file.header().raw("LAYR").u32(uint32_t(layer_bytes.s.size())).raw(layer_bytes.s);
    return file.s;
}

// The three layers of a level's room, every cell empty.
inline std::vector<MapLayer> room(int width, int height)
{
    return std::vector<MapLayer>(3, MapLayer(width, height));
}

// A level data file: groups in the order first set, keys in each.
class LevelData
{
public:
    LevelData &set(const std::string &group, const std::string &key,
                   const std::string &value)
    {
        for (auto &g : groups)
            if (g.first == group) {
                g.second.emplace_back(key, value);
                return *this;
            }
        groups.push_back({group, {{key, value}}});
        return *this;
    }
    LevelData &set(const std::string &group, const std::string &key, long long value)
    {
        return set(group, key, std::to_string(value));
    }
    // Entry n's field as the game numbers it: "0X", "12name".
    LevelData &entry(const std::string &group, int n, const std::string &field,
                     const std::string &value)
    {
        return set(group, std::to_string(n) + field, value);
    }
    LevelData &entry(const std::string &group, int n, const std::string &field,
                     long long value)
    {
        return set(group, std::to_string(n) + field, std::to_string(value));
    }
    std::string text() const
    {
        std::string out;
        for (const auto &g : groups) {
            out += "[" + g.first + "]\n";
            for (const auto &kv : g.second)
                out += kv.first + "=" + kv.second + "\n";
        }
        return out;
    }

private:
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
        groups;
};

// Writes a PNG of w x h pixels, pixel (x, y) being colour(x, y) as
// 0xAABBGGRR (red in the low byte, as the game reads palette colours).
inline bool write_palette(const std::string &path, int w, int h,
                          const std::function<uint32_t(int, int)> &colour)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            px[size_t(y) * size_t(w) + size_t(x)] = colour(x, y);
    return stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4) != 0;
}

// A data folder's world and working-copy files. folder is the game's
// working folder (its "Data" lies inside).
class LevelWriter
{
public:
    explicit LevelWriter(const ScratchDir &folder) : dir(folder) {}

    // "Data/Worlds/<world>/<base>.ld" and ".l" (no map file when layers is
    // empty).
    void level(const std::string &world, const std::string &base, const LevelData &data,
               const std::vector<MapLayer> &layers) const
    {
        const std::string stem = "Data/Worlds/" + world + "/" + base;
        dir.write(stem + ".ld", data.text());
        // INI content is shared per path for the whole process: the next
        // opening must read this file, not an earlier test's.
        INI::reset_cache("./Data\\Worlds\\" + world + "\\" + base + ".ld");
        if (!layers.empty())
            dir.write(stem + ".l", map_file(layers));
    }
    // The editor's working copy, "./Data\Temp\temp.ld" and "temp.l", which
    // the path conversion keeps in the game's own folder below "./temp".
    void working_copy(const LevelData &data, const std::vector<MapLayer> &layers) const
    {
        dir.write(own_temp_file("temp.ld"), data.text());
        INI::reset_cache("./Data\\Temp\\temp.ld");
        if (!layers.empty())
            dir.write(own_temp_file("temp.l"), map_file(layers));
    }
    // A palette PNG below the folder (see write_palette).
    bool palette(const std::string &name, int w, int h,
                 const std::function<uint32_t(int, int)> &colour) const
    {
        return write_palette(dir.write(name, ""), w, h, colour);
    }
    // Any file below the folder, as raw bytes (a damaged map, say).
    void raw(const std::string &name, const std::string &bytes) const
    {
        dir.write(name, bytes);
    }
    std::string path(const std::string &name) const { return dir.file(name); }

private:
    const ScratchDir &dir;
};

} // namespace levelfiles

#endif
