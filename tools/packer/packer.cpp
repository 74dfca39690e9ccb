/*
 * Packs images, sounds, shaders and fonts into one little-endian asset file held in a string.
 * read_manifest parses a text list, loads the files it names and fills an AssetSet;
 * build_asset_file checks that set and writes one record per slot, whether or not the slot has an
 * item. The header is reserved first and patched as records are appended, so its offsets are real
 * positions in the output. The record writers check no sizes themselves, so build_asset_file has
 * to validate the items before calling them.
 */
#include "packer.h"

#include <lz4.h>
#include <stb_image.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace packer
{

namespace
{

// Binary mode keeps the bytes as they are on platforms that translate line ends. An empty file
// counts as success and leaves data empty.
bool read_bytes(const std::string &path, std::string &data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool parse_int(const std::string &text, long min, long max, long &value)
{
    // Empty text would otherwise pass as 0: strtol stops at once and leaves end on the terminator.
    if (text.empty())
        return false;
    // strtol reports overflow through errno but never clears it, so a value left by an earlier
    // call would reject a good number.
    errno = 0;
    char *end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // The whole text has to be consumed: "12x" stops at 'x' and "abc" at 'a', and both fail. The
    // limits are inclusive, and value is left alone on failure.
    if (errno != 0 || *end != '\0' || v < min || v > max)
        return false;
    value = v;
    return true;
}

void put_u8(std::string &out, unsigned int v)
{
    out.push_back(char(v & 0xFF));
}

// Low byte first, so 0x1234 is stored as 34 12. Bits above the sixteenth are dropped, which turns
// a negative coordinate into two's complement: -1 becomes FF FF.
void put_u16(std::string &out, unsigned int v)
{
    put_u8(out, v);
    put_u8(out, v >> 8);
}

void put_u32(std::string &out, uint32_t v)
{
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// Overwrites four bytes that out must already hold, unlike the put functions, which append. The
// byte order has to stay the same as in put_u32.
void set_u32(std::string &out, size_t pos, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out[pos + i] = char((v >> (8 * i)) & 0xFF);
}

// One block; a piece that LZ4 cannot fit in CHUNK_SIZE bytes is halved.
void compress_piece(const uint8_t *src, size_t size, std::string &out)
{
    // The buffer takes the worst case of a full chunk, 65536 + 257 + 16 = 65809 bytes, so a block
    // larger than CHUNK_SIZE is still produced whole and can be measured below.
    std::vector<char> block(LZ4_compressBound(int(CHUNK_SIZE)));
    int n = LZ4_compress_default(reinterpret_cast<const char *>(src), block.data(),
                                 int(size), int(block.size()));
    // Pixels that do not compress can grow past the limit. Half a full chunk, 32768 bytes, needs
    // at most 32912, so one split is enough for an oversized block.
    if (n <= 0 || size_t(n) > CHUNK_SIZE) {
        size_t half = size / 2;
        // The first half goes out first, because the blocks carry no position and only their order
        // tells where the pixels belong.
        compress_piece(src, half, out);
        compress_piece(src + half, size - half, out);
        return;
    }
    put_u32(out, uint32_t(n));
    out.append(block.data(), size_t(n));
}

void image_record(const ImageItem *item, std::string &out)
{
    // An empty slot has the same fixed fields as a real image, 6 x 2 + 1 + 4 = 17 bytes, with a
    // zero data length.
    if (item == nullptr) {
        for (int i = 0; i < 6; i++)
            put_u16(out, 0);
        put_u8(out, IMAGE_EMPTY_SLOT);
        put_u32(out, 0);
        return;
    }
    // Widened before multiplying: a 32767 x 32767 image has 4294705156 bytes of pixels, which does
    // not fit in an int.
    size_t n = size_t(item->width) * size_t(item->height);
    unsigned int flags = 0;
    if (n > 0) {
        const uint8_t *p = item->rgba.data();
        // Assumed until a pixel differs from the first one in any of its four bytes, alpha
        // included. A 1 x 1 image never enters the loop and keeps the flag; an image without
        // pixels does not get it.
        flags = IMAGE_SINGLE_COLOR;
        for (size_t i = 1; i < n; i++) {
            if (std::memcmp(p, p + i * 4, 4) != 0) {
                flags = 0;
                break;
            }
        }
    }
    put_u16(out, unsigned(item->width));
    put_u16(out, unsigned(item->height));
    put_u16(out, unsigned(item->hotspot_x));
    put_u16(out, unsigned(item->hotspot_y));
    put_u16(out, unsigned(item->action_x));
    put_u16(out, unsigned(item->action_y));
    put_u8(out, flags);
    // The pixels are written in full even when the single colour flag is set. They are compressed
    // into a separate string because their length has to precede them.
    std::string data = compress_pixels(item->rgba.data(), n * 4);
    put_u32(out, uint32_t(data.size()));
    out += data;
}

void sound_record(const SoundItem *item, std::string &out)
{
    if (item == nullptr) {
        put_u32(out, AUDIO_NONE);
        put_u32(out, 0);
        return;
    }
    put_u32(out, item->audio_type);
    put_u32(out, uint32_t(item->data.size()));
    out.append(reinterpret_cast<const char *>(item->data.data()), item->data.size());
}

void shader_record(const ShaderItem *item, std::string &out)
{
    // Stands in for a missing item, so an empty slot is simply two zero lengths, the same bytes as
    // a shader with two empty sources.
    static const ShaderItem empty;
    if (item == nullptr)
        item = &empty;
    put_u32(out, uint32_t(item->vertex.size()));
    out += item->vertex;
    put_u32(out, uint32_t(item->fragment.size()));
    out += item->fragment;
}

void put_float(std::string &out, float v)
{
    // Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and is stored as
    // 00 00 80 3F.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put_u32(out, bits);
}

// A null result means the slot is empty, and each record writer turns it into its own empty
// record. The pointer refers into the map, so it is valid only while that entry exists.
template <typename T>
const T *find_item(const std::map<unsigned int, T> &items, unsigned int id)
{
    auto it = items.find(id);
    return it == items.end() ? nullptr : &it->second;
}

template <typename T>
bool check_ids(const std::map<unsigned int, T> &items, uint32_t count, const char *kind,
               std::string &error)
{
    // The map is sorted by id, so checking the last key covers them all. A count of 3 accepts ids
    // 0 to 2; a count of 0 accepts only an empty map.
    if (!items.empty() && items.rbegin()->first >= count) {
        error = std::string(kind) + " id " + std::to_string(items.rbegin()->first) +
                " does not fit the count of " + std::to_string(count);
        return false;
    }
    return true;
}

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/". Names in a manifest are therefore
// relative to the manifest, not to the working directory.
std::string folder_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string resolve(const std::string &folder, const std::string &name)
{
    if (!name.empty() && name[0] == '/')
        return name;
    return folder + "/" + name;
}

} // namespace

// The header takes 2 + 2 + 4 x 4 + 4 = 24 bytes, and each glyph 44 bytes plus its bitmap.
std::string font_record(const FontItem *item)
{
    static const FontItem empty;
    if (item == nullptr)
        item = &empty;
    std::string out;
    put_u16(out, item->size);
    put_u16(out, item->style);
    put_float(out, item->max_width);
    put_float(out, item->line_height);
    put_float(out, item->ascender);
    put_float(out, item->descender);
    put_u32(out, uint32_t(item->glyphs.size()));
    for (const GlyphItem &g : item->glyphs) {
        put_u32(out, g.code);
        for (float v : g.box)
            put_float(out, v);
        for (float v : g.advance)
            put_float(out, v);
        for (float v : g.corner)
            put_float(out, v);
        put_u32(out, uint32_t(g.width));
        put_u32(out, uint32_t(g.height));
        // No length is written for the bitmap; a reader can only derive it from width x height. A
        // mismatch would shift every glyph after it, which is why build_asset_file checks the
        // sizes first.
        out.append(reinterpret_cast<const char *>(g.bitmap.data()), g.bitmap.size());
    }
    return out;
}

std::string compress_pixels(const uint8_t *rgba, size_t size)
{
    std::string out;
    // Each chunk is compressed on its own, the last one taking the remainder: 150000 bytes become
    // chunks of 65536, 65536 and 18928. Size 0 gives an empty string.
    for (size_t pos = 0; pos < size; pos += CHUNK_SIZE)
        compress_piece(rgba + pos, std::min(CHUNK_SIZE, size - pos), out);
    return out;
}

uint32_t detect_audio_type(const std::vector<uint8_t> &data)
{
    // Bytes 4 to 7 hold the RIFF length and are skipped. A RIFF file of another form, such as AVI,
    // is not accepted. The size tests come first so that memcmp stays inside short data.
    if (data.size() >= 12 && std::memcmp(data.data(), "RIFF", 4) == 0 &&
        std::memcmp(data.data() + 8, "WAVE", 4) == 0)
        return AUDIO_WAV;
    if (data.size() >= 4 && std::memcmp(data.data(), "OggS", 4) == 0)
        return AUDIO_OGG;
    return AUDIO_NONE;
}

// Adds to whatever the set already holds, so several manifests can fill one set and a repeated id
// is caught across them. On failure, items from earlier lines stay in the set.
bool read_manifest(const std::string &path, AssetSet &set, std::string &error)
{
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    std::string folder = folder_of(path);
    std::string line;
    int line_no = 0;
    while (std::getline(in, line)) {
        line_no++;
        std::string where = path + ":" + std::to_string(line_no) + ": ";
        std::istringstream words(line);
        std::vector<std::string> w;
        std::string word;
        while (words >> word) {
            // A comment starts only at the beginning of a word, so "a#b.png" is still a file name.
            // Splitting at white space also means that names cannot contain spaces.
            if (word[0] == '#')
                break;
            w.push_back(word);
        }
        if (w.empty())
            continue;

        long id = 0;
        if (w.size() < 2 || !parse_int(w[1], 0, UINT_MAX, id)) {
            error = where + "expected a kind and an id";
            return false;
        }
        const std::string &kind = w[0];
        if (kind == "image") {
            if (w.size() != 3 && w.size() != 7) {
                error = where + "expected: image <id> <file.png> [hotspot_x hotspot_y "
                                "action_x action_y]";
                return false;
            }
            if (set.images.count(id)) {
                error = where + "image " + w[1] + " given twice";
                return false;
            }
            ImageItem item;
            // Words 3 to 6 of the line fill these in order. A line of three words skips the loop
            // and leaves all four at 0.
            int *points[4] = {&item.hotspot_x, &item.hotspot_y, &item.action_x,
                              &item.action_y};
            for (size_t i = 3; i < w.size(); i++) {
                long v;
                // The record stores each coordinate in 16 bits, so larger values are refused here
                // instead of being cut by put_u16.
                if (!parse_int(w[i], INT16_MIN, INT16_MAX, v)) {
                    error = where + "bad point coordinate " + w[i];
                    return false;
                }
                *points[i - 3] = int(v);
            }
            std::string file = resolve(folder, w[2]);
            int width, height, channels;
            // The final 4 makes stb_image expand every format to RGBA, whatever channels reports,
            // so the copy below can count on four bytes per pixel.
            uint8_t *pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
            if (pixels == nullptr) {
                error = where + file + ": " + stbi_failure_reason();
                return false;
            }
            item.width = width;
            item.height = height;
            item.rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
            stbi_image_free(pixels);
            set.images[id] = std::move(item);
            // Recorded as resolved, and only after the file has loaded. The manifest's own path is
            // not added.
            set.inputs.push_back(file);
        } else if (kind == "sound") {
            if (w.size() != 3) {
                error = where + "expected: sound <id> <file.wav|file.ogg>";
                return false;
            }
            if (set.sounds.count(id)) {
                error = where + "sound " + w[1] + " given twice";
                return false;
            }
            std::string file = resolve(folder, w[2]);
            std::string bytes;
            if (!read_bytes(file, bytes)) {
                error = where + file + ": cannot be read";
                return false;
            }
            SoundItem item;
            item.data.assign(bytes.begin(), bytes.end());
            item.audio_type = detect_audio_type(item.data);
            if (item.audio_type == AUDIO_NONE) {
                error = where + file + ": neither a RIFF WAVE nor an Ogg file";
                return false;
            }
            set.sounds[id] = std::move(item);
            set.inputs.push_back(file);
        } else if (kind == "shader") {
            if (w.size() != 4) {
                error = where + "expected: shader <id> <vertex.glsl> <fragment.glsl>";
                return false;
            }
            if (set.shaders.count(id)) {
                error = where + "shader " + w[1] + " given twice";
                return false;
            }
            ShaderItem item;
            std::string vertex = resolve(folder, w[2]);
            std::string fragment = resolve(folder, w[3]);
            if (!read_bytes(vertex, item.vertex)) {
                error = where + vertex + ": cannot be read";
                return false;
            }
            if (!read_bytes(fragment, item.fragment)) {
                error = where + fragment + ": cannot be read";
                return false;
            }
            set.shaders[id] = std::move(item);
            set.inputs.push_back(vertex);
            set.inputs.push_back(fragment);
        } else {
            error = where + "unknown kind " + kind + " (image, sound or shader)";
            return false;
        }
    }
    return true;
}

bool build_asset_file(const AssetSet &set, const AssetCounts &counts, std::string &out,
                      std::string &error)
{
    if (!check_ids(set.images, counts.items[AssetFile::IMAGE_DATA], "image", error) ||
        !check_ids(set.sounds, counts.items[AssetFile::SOUND_DATA], "sound", error) ||
        !check_ids(set.shaders, counts.items[AssetFile::SHADER_DATA], "shader", error) ||
        !check_ids(set.fonts, counts.items[AssetFile::FONT_DATA], "font", error))
        return false;
    // Negative sizes are tested before the product, since converting them to size_t would give
    // huge values.
    for (const auto &entry : set.fonts) {
        for (const GlyphItem &g : entry.second.glyphs) {
            if (g.width < 0 || g.height < 0 ||
                g.bitmap.size() != size_t(g.width) * size_t(g.height)) {
                error = "font " + std::to_string(entry.first) + ": glyph " +
                        std::to_string(g.code) + " has a bad bitmap size";
                return false;
            }
        }
    }
    // image_record reads width x height x 4 bytes without looking at the vector's size, so the two
    // must agree here. Images that load but are wider or taller than 32767 are also turned away at
    // this point.
    for (const auto &entry : set.images) {
        const ImageItem &item = entry.second;
        if (item.width < 0 || item.height < 0 || item.width > INT16_MAX ||
            item.height > INT16_MAX ||
            item.rgba.size() != size_t(item.width) * size_t(item.height) * 4) {
            error = "image " + std::to_string(entry.first) + " has a bad size " +
                    std::to_string(item.width) + " x " + std::to_string(item.height);
            return false;
        }
    }

    // Reserves the header as zeros so that the first record lands right behind it. It needs room
    // for one 32-bit offset per slot and one size per type.
    out.assign(asset_header_size(counts), '\0');
    // Byte position of the next header word, running on across all types. With 2 images, 1 sound
    // and nothing else, the offsets go to 0, 4 and 8 and the section sizes start at 12.
    size_t table = 0;
    uint32_t section_sizes[AssetFile::TYPE_COUNT];
    for (int t = 0; t < AssetFile::TYPE_COUNT; t++) {
        size_t start = out.size();
        for (uint32_t id = 0; id < counts.items[t]; id++) {
            // Checked before the cast below, so a stored offset is never truncated.
            if (out.size() > UINT32_MAX) {
                error = "the asset file would exceed 4 GiB";
                return false;
            }
            set_u32(out, table, uint32_t(out.size()));
            table += 4;
            switch (t) {
            case AssetFile::IMAGE_DATA:
                image_record(find_item(set.images, id), out);
                break;
            case AssetFile::SOUND_DATA:
                sound_record(find_item(set.sounds, id), out);
                break;
            case AssetFile::SHADER_DATA:
                shader_record(find_item(set.shaders, id), out);
                break;
            case AssetFile::FONT_DATA:
                out += font_record(find_item(set.fonts, id));
                break;
            default:
                // Files and platform items have no manifest kind; an empty
                // slot is a zero length.
                put_u32(out, 0);
                break;
            }
        }
        // The cast can lose bits only once the output has passed 4 GiB, and the check after the
        // loop then rejects the result.
        section_sizes[t] = uint32_t(out.size() - start);
    }
    if (out.size() > UINT32_MAX) {
        error = "the asset file would exceed 4 GiB";
        return false;
    }
    // Follows the last offset directly, so this loop relies on table being where the record loop
    // left it.
    for (int t = 0; t < AssetFile::TYPE_COUNT; t++) {
        set_u32(out, table, section_sizes[t]);
        table += 4;
    }
    return true;
}

} // namespace packer
