// Images: RGBA pictures with a hotspot and an action point, uploaded as GL
// textures with a one-bit alpha mask for the collision tests. The image bank
// holds the 3,185 image records of the asset file, decoded at start-up.
#ifndef QUILLRUN_IMAGE_H
#define QUILLRUN_IMAGE_H

#include "render.h"

#include <cstddef>
#include <cstdint>

constexpr unsigned int IMAGE_BANK_SIZE = 3185;

class Image
{
public:
    enum {
        USED = 1 << 0,       // a load has been attempted
        FILE_IMAGE = 1 << 1, // pixels come from an external file
        SHARED = 1 << 2,     // owned by the bank or the cache
        STATIC = 1 << 3,     // decoded and uploaded by the preload
        KEEP = 1 << 4,       // pixels stay readable after the upload
        LINEAR_FILTER = 1 << 5,
        SOLID = 1 << 6,        // no pixel has alpha 0
        SINGLE_COLOR = 1 << 7, // uploaded 1 x 1 from the first pixel
        EMPTY_SLOT = 1 << 8    // the bank record has no pixel data
    };

    uint16_t id = 0;
    uint16_t flags = 0;
    int16_t hotspot_x = 0, hotspot_y = 0;
    int16_t action_x = 0, action_y = 0;
    int16_t width = 0, height = 0;
    uint32_t texture = 0;
    unsigned char *pixels = nullptr;
    uint32_t *alpha_mask = nullptr;
    // The picture row by row for the drawing's hidden-pixel cull
    // (Render::make_sprite_rows), made at the upload; it holds while the
    // texture's generation is rows_generation.
    uint16_t *sprite_rows = nullptr;
    uint32_t rows_generation = 0;

    Image() {}
    virtual ~Image();

    // Pixel (x, y) is solid for the collision tests: by the alpha mask once
    // it exists, else by the pixels' alpha; everywhere for a SOLID image.
    bool solid_at(int x, int y) const
    {
        if (flags & SOLID)
            return true;
        int i = y * width + x;
        if (alpha_mask != nullptr)
            return (alpha_mask[i / 32] >> (i % 32)) & 1;
        if (pixels != nullptr)
            return pixels[i * 4 + 3] != 0;
        return false;
    }
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    void load();
    void upload_texture();
    void set_filter_internal(bool linear);
    void draw(int x, int y, BaseColor color, float angle, float scale_x, float scale_y);
    void draw_flip_x(int x, int y, BaseColor color, float angle, float scale_x,
                     float scale_y);
    void draw(int x, int y, int source_x, int source_y, int w, int h, BaseColor color);
    // The clip positions and unit-0 coordinates of the drawn quad's corners,
    // top left, top right, bottom right, bottom left as placed on screen,
    // uploading the texture on first use; false when nothing is drawn.
    bool quad(int x, int y, float angle, float scale_x, float scale_y, bool flip_x,
              float pos[8], float uv[8]);
    // sprite_rows while they still describe the texture, else null.
    const uint16_t *current_sprite_rows() const;
    // Frees a non-shared image, object included.
    void destroy();
    // Frees pixels, texture and mask; the image can be loaded again.
    void unload();

protected:
    void release();
    void draw_quad(int x, int y, BaseColor color, float angle, float scale_x, float scale_y,
                   bool flip_x);
    virtual void load_file() {}
    // Called by release once pixels and texture are gone; not from the
    // destructor, where the derived part has already ended.
    virtual void released() {}
};

// The bank image of id, created on first request, not loaded.
Image *get_internal_image_direct(unsigned int id);
// The same, loaded.
Image *get_internal_image(unsigned int id);

// Decodes and uploads the whole bank; needs the renderer.
void preload_images();

// Decodes the chunk sequence of an image record. Returns 0 when the chunks
// fill destination exactly and -1 otherwise (the record is then treated as
// failed; the chunks are not trusted).
int decompress_internal(unsigned char *destination, size_t destination_size,
                        const unsigned char *source, size_t source_size);

// Builds the collision mask of n = width x height pixels: ceil(n / 32)
// words, pixel i at bit i mod 32 of word i / 32. Sets *solid when no pixel
// has alpha 0 (also for n = 0). The mask is freed with delete[]; none for
// n = 0.
uint32_t *build_alpha_mask(const unsigned char *pixels, uint32_t n, bool *solid);

// For tests: drops the bank's file handle so the next load reopens the file.
void reset_image_file();
// Unloads every bank image (pixels, texture, mask), so the next use reads
// the asset file again; before the GL context goes.
void unload_image_bank();

#endif
