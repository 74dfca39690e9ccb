/*
 * Loads pictures from the asset file's image section, turns them into textures and draws them as
 * quads. An image passes from load, which decodes a record into pixels, to upload_texture, which
 * makes the texture, alpha mask and sprite rows and usually frees the pixels; drawing does the
 * second step itself when needed, but not the first. Bank images are made once per id and shared,
 * and unloading one keeps its object. preload_images takes the whole bank through both steps from
 * one read, during which load reads from preload_data instead of the file.
 */
#include "image.h"

#include "assetfile.h"
#include "datastream.h"
#include "imagebudget.h"
#include "lz4block.h"
#include "platform.h"
#include "quillog.h"
#include "shaderparams.h"
#include "texturegen.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{

// Filled on request by get_internal_image_direct. Entries are emptied but not deleted here, so a
// pointer handed out stays good after unload_image_bank.
Image *bank[IMAGE_BANK_SIZE];

// The whole image section while the preload runs; none otherwise.
const unsigned char *preload_data = nullptr;
size_t preload_size = 0;

// The bank's own handle, opened on first need and kept for the whole run.
AssetFile *image_file = nullptr;

// Images whose pixels stay in memory after the upload: preload_images gives them KEEP.
const unsigned int readable_ids[] = {
    104,  228,  640,  659,  674,  1163, 1290, 1604, 1756, 2355, 2524, 3119, 3120, 3121,
    3122, 3123, 3124, 3125, 3126, 3127, 3128, 3129, 3130, 3131, 3132, 3133, 3135, 3137};
static_assert(sizeof(readable_ids) / sizeof(readable_ids[0]) == 28, "28 readable ids");

// Six 16-bit fields, one flag byte and a 32-bit size: 12 + 1 + 4 bytes.
constexpr size_t RECORD_HEADER = 17;

// Not a byte image of the record: the compiler pads after flags, while the file packs the size
// right behind it, so parse_header assembles each field.
struct RecordHeader {
    int16_t width, height, hotspot_x, hotspot_y, action_x, action_y;
    uint8_t flags;
    uint32_t data_size;
};

// Fields past the end of the bytes given read as 0.
RecordHeader parse_header(const unsigned char *p, size_t n)
{
    unsigned char h[RECORD_HEADER] = {};
    if (p != nullptr && n > 0)
        memcpy(h, p, n < RECORD_HEADER ? n : RECORD_HEADER);
    // Low byte first and signed: the bytes FE FF read as -2.
    auto i16 = [&](int at) { return int16_t(uint16_t(h[at] | (h[at + 1] << 8))); };
    RecordHeader r;
    r.width = i16(0);
    r.height = i16(2);
    r.hotspot_x = i16(4);
    r.hotspot_y = i16(6);
    r.action_x = i16(8);
    r.action_y = i16(10);
    r.flags = h[12];
    r.data_size = uint32_t(h[13]) | uint32_t(h[14]) << 8 | uint32_t(h[15]) << 16 |
                  uint32_t(h[16]) << 24;
    return r;
}

} // namespace

Image::~Image()
{
    release();
}

void Image::release()
{
    // Pixels come from malloc, the mask and rows from new[], and each must be freed in kind.
    // Everything is reset to null or 0, so a second call frees nothing twice and load can start
    // over.
    free(pixels);
    pixels = nullptr;
    if (texture != 0) {
        Render::delete_tex(texture);
        texture = 0;
    }
    delete[] alpha_mask;
    alpha_mask = nullptr;
    delete[] sprite_rows;
    sprite_rows = nullptr;
    released();
}

void Image::unload()
{
    release();
}

void Image::destroy()
{
    // The bank owns shared images, so this does nothing to them; any other image must have been
    // made with new and is gone after the call.
    if (flags & SHARED)
        return;
    delete this;
}

int decompress_internal(unsigned char *destination, size_t destination_size,
                        const unsigned char *source, size_t source_size)
{
    return lz4_decode_chunks(source, source_size, destination, destination_size) ? 0 : -1;
}

// Ends with pixels set only if the whole picture was decoded. Otherwise they stay null, which
// upload_texture and the draws take as nothing to draw.
void Image::load()
{
    flags |= USED;
    // Both are tested because an uploaded image has usually given up its pixels. An empty or
    // failed image has neither, so a further call reads its record again.
    if (texture != 0 || pixels != nullptr)
        return;
    if (flags & FILE_IMAGE) {
        load_file();
        return;
    }

    const bool from_memory = preload_data != nullptr;
    std::vector<unsigned char> file_data;
    const unsigned char *record = nullptr;
    size_t record_size = 0;
    if (from_memory) {
        // Item 0 marks the start of the section, which is what preload_data holds. With a start of
        // 1000 and a record at 1500, the record begins at byte 500 of the buffer. The test for at
        // >= start comes first because the unsigned difference would wrap.
        const uint32_t start = AssetFile::get_offset(0, AssetFile::IMAGE_DATA);
        const uint32_t at = AssetFile::get_offset(id, AssetFile::IMAGE_DATA);
        // A record outside the section reads as all zero.
        if (at >= start && at - start < preload_size) {
            record = preload_data + (at - start);
            record_size = preload_size - (at - start);
        }
    } else {
        if (image_file == nullptr)
            image_file = new AssetFile();
        if (!image_file->is_open())
            image_file->open();
        image_file->set_item(id, AssetFile::IMAGE_DATA);
        file_data.resize(RECORD_HEADER);
        // Cut to the bytes really read, so parse_header zeroes the fields of a short header.
        file_data.resize(image_file->read(file_data.data(), RECORD_HEADER));
    }
    RecordHeader h = parse_header(record ? record : file_data.data(),
                                  record ? record_size : file_data.size());
    width = h.width;
    height = h.height;
    hotspot_x = h.hotspot_x;
    hotspot_y = h.hotspot_y;
    action_x = h.action_x;
    action_y = h.action_y;

    if (h.flags & 1)
        flags |= SINGLE_COLOR;
    // The preload walks every id, empty slots included, so only a load outside it is worth a log
    // line.
    if (h.flags & 2) {
        flags |= EMPTY_SLOT;
        if (!from_memory)
            _quillog::log("Unused image used!\n");
        return;
    }
    if (h.data_size == 0)
        return;
    if (width < 0 || height < 0) {
        quillog_line("Could not load image ", (unsigned int)id);
        return;
    }
    if (!image_size_allowed(std::to_string(id), width, height))
        return;

    const unsigned char *data = nullptr;
    size_t data_size = 0;
    if (from_memory) {
        if (record_size > RECORD_HEADER) {
            data = record + RECORD_HEADER;
            // In the preload buffer the following records come after this one, so the length is
            // held to the record's own data size.
            data_size = record_size - RECORD_HEADER;
            if (data_size > h.data_size)
                data_size = h.data_size;
        }
    } else {
        // Read no more than the file holds, whatever the record claims.
        uint64_t left = FileStream(*image_file).bytes_left();
        size_t want = h.data_size < left ? h.data_size : size_t(left);
        file_data.resize(want);
        file_data.resize(want ? image_file->read(file_data.data(), want) : 0);
        data = file_data.data();
        data_size = file_data.size();
    }

    // Widened before multiplying: 32767 x 32767 x 4 is 4294705156, too much for an int.
    const size_t size = size_t(width) * size_t(height) * 4;
    // A record cut short of its data size is as bad as a broken chunk, and
    // one whose chunks cannot fill width x height x 4 (up to 4 GB a header
    // may claim) is refused before its pixels are allocated.
    if (data == nullptr || data_size < h.data_size ||
        lz4_chunks_capacity(data, data_size) < size) {
        quillog_line("Could not load image ", (unsigned int)id);
        return;
    }
    // malloc(0) may return null, which would look like a failed allocation, so an empty picture
    // asks for one byte.
    pixels = (unsigned char *)malloc(size ? size : 1);
    if (pixels == nullptr) {
        _quillog::log("Could not alloc image\n");
        return;
    }
    if (decompress_internal(pixels, size, data, data_size) != 0) {
        quillog_line("Could not load image ", (unsigned int)id);
        free(pixels);
        pixels = nullptr;
    }
}

// Pixel i is bit i % 32 of word i / 32, set when its alpha is not 0: pixel 37 is bit 5 of word 1.
// Solid means no pixel has alpha 0, so partly transparent ones still count as solid. The caller
// frees the mask with delete[]; with no pixels it is null and solid is true.
uint32_t *build_alpha_mask(const unsigned char *pixels, uint32_t n, bool *solid)
{
    *solid = true;
    if (n == 0)
        return nullptr;
    // Rounds up, so 33 pixels take two words, without the overflow n + 31 could have near the
    // 32-bit limit.
    const uint32_t words = n / 32 + (n % 32 != 0);
    uint32_t *mask = new uint32_t[words];
    uint32_t i = 0;
    for (uint32_t w = 0; w < words; w++) {
        uint32_t bits = 0;
        for (uint32_t b = 0; b < 32 && i < n; b++, i++) {
            if (pixels[i * 4 + 3] != 0)
                bits |= 1u << b;
            else
                *solid = false;
        }
        mask[w] = bits;
    }
    return mask;
}

void Image::upload_texture()
{
    // An image that already has a texture, or has no pixels, is left as it is, so callers must
    // check texture afterwards.
    if (texture != 0 || pixels == nullptr)
        return;
    const uint32_t n = uint32_t(width) * uint32_t(height);
    bool solid;
    delete[] alpha_mask;
    // Built while the pixels are still here, since they may be freed below; the mask stays until
    // release.
    alpha_mask = build_alpha_mask(pixels, n, &solid);
    if (solid)
        flags |= SOLID;
    // A one-colour image uploads only its first pixel. Its width and height still give the size it
    // is drawn at.
    if (flags & SINGLE_COLOR)
        texture = Render::create_tex(pixels, Render::RGBA, 1, 1);
    else
        texture = Render::create_tex(pixels, Render::RGBA, width, height);
    Render::set_tex_filter(texture, (flags & LINEAR_FILTER) != 0);
    delete[] sprite_rows;
    sprite_rows = nullptr;
    // Filtered texels mix their neighbours, and a one-colour texture is
    // not the picture texel for texel: neither is culled.
    if (!(flags & (LINEAR_FILTER | SINGLE_COLOR))) {
        sprite_rows = Render::make_sprite_rows(pixels, width, height);
        rows_generation = Render::texture_generation(texture);
    }
    // The texture now marks the image as loaded, so load does not fetch the freed pixels again.
    if (!(flags & KEEP)) {
        free(pixels);
        pixels = nullptr;
    }
}

const uint16_t *Image::current_sprite_rows() const
{
    // The rows describe the texture as it was uploaded; once its generation has moved on they no
    // longer hold, and null tells the caller there are none.
    if (sprite_rows == nullptr || Render::texture_generation(texture) != rows_generation)
        return nullptr;
    return sprite_rows;
}

void Image::set_filter_internal(bool linear)
{
    // The flag is kept for a texture made later; one that exists is changed at once.
    if (linear)
        flags |= LINEAR_FILTER;
    else
        flags &= ~LINEAR_FILTER;
    if (texture != 0)
        Render::set_tex_filter(texture, linear);
}

bool Image::quad(int x, int y, float angle, float scale_x, float scale_y, bool flip_x,
                 float pos[8], float uv[8])
{
    // The unflipped path below divides by the scaled size, so it needs scales above 0. The flipped
    // path does not divide and lets other scales through.
    if (!flip_x && (scale_x <= 0.0f || scale_y <= 0.0f))
        return false;
    if (texture == 0)
        upload_texture();
    if (texture == 0)
        return false;
    const Render::ClipMap map;
    auto corner = [&](int i, float px, float py, float u, float v) {
        pos[i * 2] = map.x(px);
        pos[i * 2 + 1] = map.y(py);
        uv[i * 2] = u;
        uv[i * 2 + 1] = v;
    };
    // Without scale or rotation the edges are whole numbers and need no rounding: x 100 with
    // hotspot 16 and width 32 spans 84 to 116. A flip swaps only the u values, so the picture is
    // mirrored inside the same box and the hotspot is not.
    if (angle == 0.0f && scale_x == 1.0f && scale_y == 1.0f) {
        const float x1 = float(x - hotspot_x), y1 = float(y - hotspot_y);
        const float x2 = x1 + float(width), y2 = y1 + float(height);
        const float l = flip_x ? 1.0f : 0.0f, r = 1.0f - l;
        corner(0, x1, y1, l, 0.0f);
        corner(1, x2, y1, r, 0.0f);
        corner(2, x2, y2, r, 1.0f);
        corner(3, x1, y2, l, 1.0f);
        return true;
    }
    // Degrees to radians. The rotation used below takes the offset (10, 0) at 90 degrees to (0,
    // -10).
    const float r = float(double(angle) / 57.29577951308232);
    const float c = cosf(r), s = sinf(r);
    const float fx = float(x), fy = float(y);
    if (flip_x) {
        const float L = float(-hotspot_x) * scale_x;
        const float R = float(width - hotspot_x) * scale_x;
        const float T = float(-hotspot_y) * scale_y;
        const float B = float(height - hotspot_y) * scale_y;
        auto at = [&](int i, float X, float Y, float u, float v) {
            corner(i, fx + c * X + s * Y, fy - s * X + c * Y, u, v);
        };
        // The right edge gets u 0 and the left edge u 1, as in the unscaled case. These edges are
        // not rounded, unlike the unflipped ones.
        at(0, R, T, 0.0f, 0.0f);
        at(1, L, T, 1.0f, 0.0f);
        at(2, L, B, 1.0f, 1.0f);
        at(3, R, B, 0.0f, 1.0f);
        return true;
    }
    const float x0 = float(-hotspot_x) * scale_x;
    const float y0 = float(-hotspot_y) * scale_y;
    // Edges are rounded to whole units before the rotation, while the texture coordinates are
    // worked out from the unrounded box so the texels keep their place. With hotspot 5, width 11
    // and scale 0.5 the box runs from -2.5 to 3; its left edge moves to -2 and reads u = 0.5 /
    // 5.5, about 0.09.
    const float X1 = floorf(x0 + 0.5f);
    const float X2 = floorf(float(width - hotspot_x) * scale_x + 0.5f);
    const float Y1 = floorf(y0 + 0.5f);
    const float Y2 = floorf(float(height - hotspot_y) * scale_y + 0.5f);
    const float sw = float(width) * scale_x, sh = float(height) * scale_y;
    auto at = [&](int i, float X, float Y) {
        corner(i, fx + c * X + s * Y, fy - s * X + c * Y, (X - x0) / sw, (Y - y0) / sh);
    };
    at(0, X1, Y1);
    at(1, X2, Y1);
    at(2, X2, Y2);
    at(3, X1, Y2);
    return true;
}

void Image::draw_quad(int x, int y, BaseColor color, float angle, float scale_x,
                      float scale_y, bool flip_x)
{
    float pos[8], uv[8];
    if (!quad(x, y, angle, scale_x, scale_y, flip_x, pos, uv))
        return;
    Render::set_quad(pos, uv, color);
    Render::draw_tex_impl_pre(texture);
}

void Image::draw(int x, int y, BaseColor color, float angle, float scale_x, float scale_y)
{
    draw_quad(x, y, color, angle, scale_x, scale_y, false);
}

void Image::draw_flip_x(int x, int y, BaseColor color, float angle, float scale_x,
                        float scale_y)
{
    draw_quad(x, y, color, angle, scale_x, scale_y, true);
}

// Draws a part of the picture at its own size with x, y as the top left corner; the hotspot is not
// applied.
void Image::draw(int x, int y, int source_x, int source_y, int w, int h, BaseColor color)
{
    if (texture == 0)
        upload_texture();
    if (texture == 0)
        return;
    Render::set_rect(float(x), float(y), float(x + w), float(y + h), color);
    // Source pixels become fractions of the picture: 16 pixels from 16 in a 64 wide image run from
    // 0.25 to 0.5.
    const float u1 = float(source_x) / float(width),
                u2 = float(source_x + w) / float(width);
    const float v1 = float(source_y) / float(height),
                v2 = float(source_y + h) / float(height);
    // Two triangles that share the diagonal from top left to bottom right.
    const float tc[12] = {u1, v1, u2, v1, u2, v2, u2, v2, u1, v2, u1, v1};
    memcpy(Render::texcoord1, tc, sizeof(tc));
    Render::draw_tex_impl_pre(texture);
}

Image *get_internal_image_direct(unsigned int id)
{
    // The only case that returns null. The id is stored in 16 bits below, so IMAGE_BANK_SIZE must
    // not exceed 65536.
    if (id >= IMAGE_BANK_SIZE)
        return nullptr;
    if (bank[id] == nullptr) {
        bank[id] = new Image();
        bank[id]->id = uint16_t(id);
        bank[id]->flags = Image::SHARED;
    }
    return bank[id];
}

// Loads the pixels but makes no texture. A non-null result does not mean the load succeeded.
Image *get_internal_image(unsigned int id)
{
    Image *image = get_internal_image_direct(id);
    if (image != nullptr)
        image->load();
    return image;
}

void reset_image_file()
{
    // The next load outside the preload makes a new handle and opens it.
    delete image_file;
    image_file = nullptr;
}

void unload_image_bank()
{
    for (Image *image : bank)
        if (image != nullptr)
            image->unload();
}

void preload_images()
{
    // Must come before the loop below, whose uploads free the pixels of images without KEEP. The
    // result is used unchecked, so every listed id has to lie inside the bank.
    for (unsigned int id : readable_ids)
        get_internal_image_direct(id)->flags |= Image::KEEP;

    const double t0 = platform_get_time();
    std::vector<unsigned char> buffer;
    {
        AssetFile file;
        file.open();
        const uint32_t start = AssetFile::get_offset(0, AssetFile::IMAGE_DATA);
        const uint32_t size = AssetFile::get_size(AssetFile::IMAGE_DATA);
        // Trust the section size only as far as the file reaches.
        const long end = file.is_open() ? file.get_size() : 0;
        // With a start of 1000, a section size of 5000 and a file of 4000 bytes, 3000 are read. A
        // start at or past the end reads nothing.
        size_t want = 0;
        if (end > 0 && uint64_t(start) < uint64_t(end))
            want = size < uint64_t(end) - start ? size : size_t(uint64_t(end) - start);
        buffer.resize(want);
        if (want > 0 && file.seek(int(start)))
            buffer.resize(file.read(buffer.data(), want));
        else
            buffer.clear();
    }
    quillog_line("Image read took ", platform_get_time() - t0);
    // An empty buffer still counts as the preload: records then read as zero.
    static const unsigned char none = 0;
    preload_data = buffer.empty() ? &none : buffer.data();
    preload_size = buffer.size();

    uint32_t bytes = 0;
    for (unsigned int id = 0; id < IMAGE_BANK_SIZE; id++) {
        Image *image = get_internal_image_direct(id);
        // Each image is uploaded before the next is decoded, so apart from the kept ones only one
        // picture's pixels are in memory at a time.
        image->load();
        image->upload_texture();
        image->flags |= Image::STATIC;
        if (image->flags & Image::SINGLE_COLOR)
            bytes += 4;
        else
            bytes += uint32_t(image->width) * uint32_t(image->height) * 4u;
    }
    quillog_line("Full decompressed image bank: ", bytes >> 20, "MB");

    // The buffer dies with this function, so the pointer must be cleared; from here on load reads
    // from the file again.
    preload_data = nullptr;
    preload_size = 0;
    quillog_line("Image preload took ", platform_get_time() - t0);
}

// An effect's image parameter: the image's texture.
void ShaderParameters::set(const std::string &name, Image &image)
{
    if (name.empty())
        return;
    // The texture name is 0 until the upload, so this comes first. Only the name is stored, so the
    // image must keep its texture for as long as the parameter is used.
    image.upload_texture();
    set(hash_shader_parameter(name), double(image.texture));
}
