// What decoded pictures may cost. A picture's size is read from its header
// and checked here before any decoder allocates for it: a PNG of 100 KB can
// claim a GiB of pixels and the decoder would allocate it first. The
// pictures read from files (all of them named by scripts, levels, worlds
// and mods) also share one budget of pixels held at a time.
#ifndef QUILLRUN_IMAGEBUDGET_H
#define QUILLRUN_IMAGEBUDGET_H

#include <cstddef>
#include <cstdint>
#include <string>

// The most pixels one picture may have: 4096 x 4096, 64 MiB as RGBA. The
// game draws an 854 x 480 space; a picture that fills it at the finest a
// 4K window shows (3840 x 2160, 8.3 million pixels) fits twice, and so
// does a strip 16,384 long. Sprites are 24 x 24, level thumbnails 216 x 112.
constexpr uint64_t IMAGE_MOST_PIXELS = 4096u * 4096u;

// The most pixels the pictures read from files may hold at once, decoded
// or as textures: four pictures of the largest size, 256 MiB as RGBA, or
// 160 screen-sized backgrounds; the sample holds a few thousand.
constexpr uint64_t FILE_IMAGES_MOST_PIXELS = 4 * IMAGE_MOST_PIXELS;

// Whether a picture of width x height may be decoded: sides within the
// largest texture (and the 16-bit size fields), at most IMAGE_MOST_PIXELS
// pixels. Otherwise logs one line naming the picture and its size (at most
// one a second; the next says how many were not logged). Every decoder
// calls it before it allocates.
bool image_size_allowed(const std::string &name, int64_t width, int64_t height);

// Reads the size from a picture file's header (PNG and the other formats of
// stb_image) and checks it with image_size_allowed; false, with one log
// line, when the header cannot be read or the size is refused.
bool checked_image_size(const std::string &name, const unsigned char *bytes, size_t length,
                        int *width, int *height);

// Decodes a picture file held in memory (PNG and the other formats of
// stb_image) to 8-bit RGBA, after checked_image_size. Returns pixels to free with free(), or none with one
// log line saying why. What a fuzzer of the image decoder calls.
unsigned char *decode_image_bytes(const std::string &name, const unsigned char *bytes,
                                  size_t length, int *width, int *height);

// Whether width x height more pixels fit in FILE_IMAGES_MOST_PIXELS beside
// those held now; otherwise logs one line (at most one a second).
bool file_image_pixels_fit(const std::string &name, int width, int height);
// Counts pixels of a picture read from a file as held, or no longer held.
void hold_file_image_pixels(uint64_t pixels);
void drop_file_image_pixels(uint64_t pixels);
// The pixels held now.
uint64_t file_image_pixels();

#endif
