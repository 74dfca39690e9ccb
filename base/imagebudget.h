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

// The most pixels one picture may have: 2048 x 2048, 16 MiB as RGBA. All
// the game shows is its 854 x 480 space (a level is zoomed to fit it,
// thumbnails are 216 x 112, sprites 24 x 24); this covers it 2.4 times over
// each way, holds a 1920 x 1080 backdrop or a strip 16,384 long, and
// decodes in about 0.1 s on a loaded machine, so the three frames of one
// KS_loadsprite stay well under a second.
constexpr uint64_t IMAGE_MOST_PIXELS = 2048u * 2048u;

// The most pixels the pictures read from files may hold at once, decoded
// or as textures: eight pictures of the largest size, 128 MiB as RGBA, or
// 80 screen-sized backgrounds; the 34 picture files of the sample's data
// folder have 733,190 pixels together, the two keyboards most of them.
constexpr uint64_t FILE_IMAGES_MOST_PIXELS = 8 * IMAGE_MOST_PIXELS;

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
// stb_image) to 8-bit RGBA, after checked_image_size; a PNG whose image
// data inflates past the rows of its size is refused too. Returns pixels to free with free(), or none with one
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
