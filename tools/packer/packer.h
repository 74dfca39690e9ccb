// Builds "Assets.dat" in the layout base/assetfile.h reads. Shared by the
// wuvolo_pack tool and the tests, which pack small files in memory.
#ifndef WUVOLO_PACKER_H
#define WUVOLO_PACKER_H

#include "assetfile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace packer
{

// Record flags of an image item.
enum { IMAGE_SINGLE_COLOR = 1, IMAGE_EMPTY_SLOT = 2 };

// Audio types of a sound item.
enum { AUDIO_NONE = 0, AUDIO_WAV = 1, AUDIO_OGG = 2 };

// Largest decompressed (and compressed) LZ4 block of an image chunk.
constexpr size_t CHUNK_SIZE = 65536;

struct ImageItem {
    int width = 0;
    int height = 0;
    int hotspot_x = 0;
    int hotspot_y = 0;
    int action_x = 0;
    int action_y = 0;
    std::vector<uint8_t> rgba; // width x height x 4, rows top to bottom
};

struct SoundItem {
    uint32_t audio_type = AUDIO_NONE;
    std::vector<uint8_t> data; // the whole WAV or Ogg file
};

struct ShaderItem {
    std::string vertex;
    std::string fragment;
};

// One glyph of a font item: box, advance and bitmap corner in pixels, then
// width x height coverage bytes, rows from the top.
struct GlyphItem {
    uint32_t code = 0;
    float box[4] = {0, 0, 0, 0}; // lower x, lower y, upper x, upper y
    float advance[2] = {0, 0};
    float corner[2] = {0, 0}; // bitmap's top-left from the pen, y upwards
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bitmap;
};

// A glyph-texture font; it has no manifest kind: tests build it in memory.
struct FontItem {
    uint16_t size = 0;
    uint16_t style = 0;
    float max_width = 0;
    float line_height = 0;
    float ascender = 0;
    float descender = 0;
    std::vector<GlyphItem> glyphs;
};

// Items by id; ids without an entry become empty slots.
struct AssetSet {
    std::map<unsigned int, ImageItem> images;
    std::map<unsigned int, SoundItem> sounds;
    std::map<unsigned int, ShaderItem> shaders;
    std::map<unsigned int, FontItem> fonts;
    // Every file a manifest named, for the build's dependency file.
    std::vector<std::string> inputs;
};

// Reads one manifest and the files it names into `set`. False with a message
// in `error` on a bad line, a missing or undecodable file or a repeated id.
bool read_manifest(const std::string &path, AssetSet &set, std::string &error);

// The packed file's bytes. False when an id does not fit the counts, an
// image is too large for the record's 16-bit sizes or a glyph's bitmap does
// not match its size.
bool build_asset_file(const AssetSet &set, const AssetCounts &counts, std::string &out,
                      std::string &error);

// A font record: the header, then each glyph with its bitmap bytes as they
// are (a bitmap that does not match its size is written anyway). No item
// gives the header of a font without glyphs.
std::string font_record(const FontItem *item);

// Pixel data of an image record: chunks of i32 length + one LZ4 block.
std::string compress_pixels(const uint8_t *rgba, size_t size);

// The audio type from a file's first bytes; AUDIO_NONE when neither.
uint32_t detect_audio_type(const std::vector<uint8_t> &data);

} // namespace packer

#endif
