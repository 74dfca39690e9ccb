// One-frame sprites for the GL tests that draw animated objects: an image of
// one colour owned by the test, and the animation tables that show an image
// in every direction.
#ifndef WUVOLO_SPRITETEST_H
#define WUVOLO_SPRITETEST_H

#include "image.h"
#include "objects/active.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// A bank-like image of one colour, owned by the test.
inline Image *solid_image(int w, int h, uint32_t color)
{
    Image *img = new Image;
    img->width = int16_t(w);
    img->height = int16_t(h);
    img->flags = Image::SHARED;
    img->pixels = static_cast<unsigned char *>(malloc(size_t(w) * h * 4));
    for (int i = 0; i < w * h; i++)
        memcpy(img->pixels + i * 4, &color, 4);
    return img;
}

// One animation with one direction of one frame. It points into itself, so
// it stays where it is made.
struct OneFrameSprite {
    Image *frames[1] = {nullptr};
    Direction dir{};
    Animation anim{};
    Animation *slots[1] = {&anim};
    Animations table{1, slots};

    OneFrameSprite() = default;
    OneFrameSprite(const OneFrameSprite &) = delete;
    OneFrameSprite &operator=(const OneFrameSprite &) = delete;
    void use_image(Image *img)
    {
        frames[0] = img;
        dir = Direction{0, 0, 0, 0, -1, 1, frames};
        for (Direction *&slot : anim.dirs)
            slot = &dir;
    }
    // An object of type 30 showing the sprite, not yet in a frame.
    Active *make(int x, int y, uint8_t active_flags)
    {
        Active *a = new (Active::pool.alloc()) Active(x, y, 30);
        a->animations = &table;
        a->active_flags = active_flags;
        a->initialize_active(false);
        return a;
    }
};

#endif
