// The image bank of the asset file. The bank itself is built elsewhere; the
// scene only needs what an Image holds for drawing and pixel collisions.
#ifndef QUILLRUN_IMAGE_H
#define QUILLRUN_IMAGE_H

#include <cstdint>

// Decodes and uploads the image bank; needs the renderer.
void preload_images();

enum ImageFlags : uint32_t { IMAGE_NO_TRANSPARENT = 0x40 };

// The fields of an image that the scene reads. pixels: RGBA rows of width
// pixels; alpha_mask: one bit per pixel, i = y * width + x, word i / 32, bit
// i % 32 from the low end, set where alpha is not 0 (null until uploaded).
class Image
{
public:
    int16_t width = 0, height = 0;
    int16_t hotspot_x = 0, hotspot_y = 0;
    int16_t action_x = 0, action_y = 0;
    uint32_t flags = 0;
    unsigned char *pixels = nullptr;
    uint32_t *alpha_mask = nullptr;
    uint32_t tex = 0;

    bool solid_at(int x, int y) const
    {
        if (flags & IMAGE_NO_TRANSPARENT)
            return true;
        int i = y * width + x;
        if (alpha_mask != nullptr)
            return (alpha_mask[i / 32] >> (i % 32)) & 1;
        if (pixels != nullptr)
            return pixels[i * 4 + 3] != 0;
        return false;
    }
};

#endif
