#include "imagebudget.h"

#include "platform.h"
#include "quillog.h"
#include "render.h"

#include <stb_image.h>

#include <climits>
#include <cstdio>
#include <sstream>

namespace
{

uint64_t held_pixels = 0;

// A script can name one hostile file after another, every tick: the
// refusals are repeated lines of their kind.
void refuse(const char *kind, const std::string &line)
{
    quillog_repeat(kind, line);
}

std::string size_text(int64_t width, int64_t height)
{
    std::ostringstream s;
    s << width << "x" << height;
    return s.str();
}

// The size a PNG's IHDR claims, for the log line when stb_image will not
// even read it (sides past 2^24); false unless the file holds the IHDR's
// 13 bytes whole (the rows' size below reads its last).
bool png_claimed_size(const unsigned char *bytes, size_t length, int64_t *width,
                      int64_t *height)
{
    static const unsigned char head[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                         0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (length < 16 + 13)
        return false;
    for (size_t i = 0; i < sizeof head; i++)
        if (bytes[i] != head[i])
            return false;
    auto be32 = [&](size_t at) {
        return int64_t(uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                       uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]));
    };
    *width = be32(16);
    *height = be32(20);
    return true;
}

// The decoder's own reason, printed as the cache has always printed it.
void decoder_failed(const std::string &name)
{
    printf("Could not load image \"%s\": %s\n", name.c_str(), stbi_failure_reason());
    fflush(stdout);
}

// The bytes a PNG's rows take inflated, filter bytes included, from its
// IHDR (checked already); 0 for a colour type or depth stb_image refuses.
uint64_t png_rows_bytes(const unsigned char *bytes, uint64_t width, uint64_t height)
{
    const unsigned depth = bytes[24], colour = bytes[25], interlaced = bytes[28];
    const unsigned channels[] = {1, 0, 3, 1, 2, 0, 4};
    if (colour > 6 || channels[colour] == 0 || depth == 0 || depth > 16)
        return 0;
    const uint64_t bits = uint64_t(channels[colour]) * depth;
    auto rows = [&](uint64_t w, uint64_t h) { return w && h ? h * (1 + (w * bits + 7) / 8) : 0; };
    if (interlaced == 0)
        return rows(width, height);
    // The seven passes of Adam7: first column and row, steps.
    static const unsigned pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto &p : pass)
        total += rows((width + p[2] - 1 - p[0]) / p[2], (height + p[3] - 1 - p[1]) / p[3]);
    return total;
}

// A PNG's image data may inflate to no more than its rows: stb_image grows
// its buffer for whatever the stream holds, and a 1 MB stream can hold a
// GiB. Inflated once more here into a buffer of the rows' size.
bool png_data_fits(const std::string &name, const unsigned char *bytes, size_t length,
                   int width, int height)
{
    int64_t w = 0, h = 0;
    if (!png_claimed_size(bytes, length, &w, &h) || w != width || h != height)
        return true;
    const uint64_t rows = png_rows_bytes(bytes, uint64_t(w), uint64_t(h));
    std::string data;
    bool headerless = false;
    for (size_t at = 8; length - at >= 12;) {
        const uint32_t size = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                              uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
        if (size > length - at - 12)
            break;
        const std::string type(reinterpret_cast<const char *>(bytes) + at + 4, 4);
        if (type == "IDAT")
            data.append(reinterpret_cast<const char *>(bytes) + at + 8, size);
        else if (type == "CgBI")
            headerless = true;
        else if (type == "IEND")
            break;
        at += 12 + size_t(size);
    }
    // What stb_image refuses on its own is left to it.
    if (rows == 0 || rows >= uint64_t(INT_MAX) || data.empty())
        return true;
    std::string out(size_t(rows), '\0');
    const int got =
        headerless
            ? stbi_zlib_decode_noheader_buffer(&out[0], int(out.size()), data.data(),
                                               int(data.size()))
            : stbi_zlib_decode_buffer(&out[0], int(out.size()), data.data(), int(data.size()));
    if (got >= 0)
        return true;
    if (std::string(stbi_failure_reason()) == "output buffer limit")
        quillog_line("Could not load image \"", name, "\": its image data inflates past the ",
                     rows, " bytes of its ", size_text(w, h), " rows");
    else
        decoder_failed(name);
    return false;
}

} // namespace

bool image_size_allowed(const std::string &name, int64_t width, int64_t height)
{
    // The size fields of an image are 16-bit.
    int64_t largest = Render::largest_texture_size();
    if (largest > 32767)
        largest = 32767;
    if (width < 0 || height < 0 || width > largest || height > largest) {
        refuse("picture too large", "Could not load image \"" + name +
                                  "\": " + size_text(width, height) +
                                  " is larger than the largest texture (" +
                                  std::to_string(largest) + ")");
        return false;
    }
    if (uint64_t(width) * uint64_t(height) > IMAGE_MOST_PIXELS) {
        refuse("picture too large", "Could not load image \"" + name +
                                  "\": " + size_text(width, height) + " is more than the " +
                                  std::to_string(IMAGE_MOST_PIXELS) +
                                  " pixels a picture may have");
        return false;
    }
    return true;
}

bool checked_image_size(const std::string &name, const unsigned char *bytes, size_t length,
                        int *width, int *height)
{
    *width = 0;
    *height = 0;
    if (length > size_t(INT_MAX)) {
        quillog_line("Could not load image \"", name, "\": ", length, " bytes is too long");
        return false;
    }
    int w = 0, h = 0, channels = 0;
    if (stbi_info_from_memory(bytes, int(length), &w, &h, &channels) == 0) {
        int64_t claimed_w = 0, claimed_h = 0;
        if (png_claimed_size(bytes, length, &claimed_w, &claimed_h) &&
            !image_size_allowed(name, claimed_w, claimed_h))
            return false;
        decoder_failed(name);
        return false;
    }
    if (!image_size_allowed(name, w, h))
        return false;
    *width = w;
    *height = h;
    return true;
}

unsigned char *decode_image_bytes(const std::string &name, const unsigned char *bytes,
                                  size_t length, int *width, int *height)
{
    int w = 0, h = 0;
    if (!checked_image_size(name, bytes, length, &w, &h))
        return nullptr;
    if (!png_data_fits(name, bytes, length, w, h))
        return nullptr;
    int decoded_w = 0, decoded_h = 0, channels = 0;
    unsigned char *rgba =
        stbi_load_from_memory(bytes, int(length), &decoded_w, &decoded_h, &channels, 4);
    if (rgba == nullptr) {
        decoder_failed(name);
        return nullptr;
    }
    // The decoder reads the same header; a picture that came out of
    // another size than was checked is not trusted.
    if (decoded_w != w || decoded_h != h) {
        quillog_line("Could not load image \"", name, "\": decoded as ",
                     size_text(decoded_w, decoded_h), ", not the ", size_text(w, h),
                     " of its header");
        stbi_image_free(rgba);
        return nullptr;
    }
    *width = w;
    *height = h;
    return rgba;
}

bool file_image_pixels_fit(const std::string &name, int width, int height)
{
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    if (pixels <= FILE_IMAGES_MOST_PIXELS && held_pixels <= FILE_IMAGES_MOST_PIXELS - pixels)
        return true;
    refuse("pictures past their budget", "Could not load image \"" + name + "\": its " +
                                size_text(width, height) +
                                " pixels would take the pictures read from files past " +
                                std::to_string(FILE_IMAGES_MOST_PIXELS) + " pixels (" +
                                std::to_string(held_pixels) + " held)");
    return false;
}

void hold_file_image_pixels(uint64_t pixels)
{
    held_pixels += pixels;
}

void drop_file_image_pixels(uint64_t pixels)
{
    held_pixels = pixels < held_pixels ? held_pixels - pixels : 0;
}

uint64_t file_image_pixels()
{
    return held_pixels;
}
