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

// Items by id; ids without an entry become empty slots.
struct AssetSet {
    std::map<unsigned int, ImageItem> images;
    std::map<unsigned int, SoundItem> sounds;
    std::map<unsigned int, ShaderItem> shaders;
    // Every file a manifest named, for the build's dependency file.
    std::vector<std::string> inputs;
};

// Reads one manifest and the files it names into `set`. False with a message
// in `error` on a bad line, a missing or undecodable file or a repeated id.
bool read_manifest(const std::string &path, AssetSet &set, std::string &error);

// The packed file's bytes. False when an id does not fit the counts or an
// image is too large for the record's 16-bit sizes.
bool build_asset_file(const AssetSet &set, const AssetCounts &counts, std::string &out,
                      std::string &error);

// Pixel data of an image record: chunks of i32 length + one LZ4 block.
std::string compress_pixels(const uint8_t *rgba, size_t size);

// The audio type from a file's first bytes; AUDIO_NONE when neither.
uint32_t detect_audio_type(const std::vector<uint8_t> &data);

} // namespace packer

#endif
