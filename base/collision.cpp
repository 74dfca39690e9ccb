#include "collision.h"

#include "frameobject.h"
#include "image.h"
#include "layer.h"
#include "saturate.h"

#include <algorithm>
#include <cmath>

InstanceCollision::~InstanceCollision()
{
    if ((flags & GRID_COLLISION) && grid_item != -1) {
        instance->layer->grid.remove(grid_item);
        grid_item = -1;
    }
}

void InstanceCollision::box_changed()
{
    instance->flags &= ~(HAS_COLLISION_CACHE | HAS_COLLISION);
    if (grid_item != -1)
        instance->layer->grid.move(grid_item, aabb);
}

void SpriteCollision::update_aabb()
{
    aabb[0] = instance->x - box_hotspot_x;
    aabb[1] = instance->y - box_hotspot_y;
    aabb[2] = aabb[0] + width;
    aabb[3] = aabb[1] + height;
    box_changed();
}

void InstanceBox::update_aabb()
{
    aabb[0] = instance->x;
    aabb[1] = instance->y;
    aabb[2] = aabb[0] + instance->width;
    aabb[3] = aabb[1] + instance->height;
    box_changed();
}

void OffsetInstanceBox::update_aabb()
{
    aabb[0] = instance->x + off_x;
    aabb[1] = instance->y + off_y;
    aabb[2] = aabb[0] + instance->width;
    aabb[3] = aabb[1] + instance->height;
    box_changed();
}

// Truncation toward zero, held within 2^29 either way so that the box
// arithmetic below cannot overflow whatever the scale.
static int trunc_int(float v)
{
    return std::clamp(saturate_cast<int>(v), -(1 << 29), 1 << 29);
}

void SpriteCollision::update_transform()
{
    int w = image ? image->width : 0;
    int h = image ? image->height : 0;
    empty = false;
    if (x_scale == 1.0f && y_scale == 1.0f && angle == 0.0f) {
        width = w;
        height = h;
        box_hotspot_x = hotspot_x;
        box_hotspot_y = hotspot_y;
        origin_x = origin_y = 0;
        type = (flags & BOX_COLLISION) ? SPRITE_BOX_COLLISION : SPRITE_COLLISION;
    } else {
        type = TRANSFORMED_COLLISION;
        float sw = float(w) * x_scale;
        float sh = float(h) * y_scale;
        // A scale of 0 (or NaN) shows nothing: no solid pixel and an empty
        // box at the owner's point, so not even the box rule can hit it. The
        // fixed-point fields, infinite for it, keep their old values.
        empty = !(x_scale > 0.0f) || !(y_scale > 0.0f);
        if (empty) {
            origin_x = origin_y = 0;
            width = height = 0;
            box_hotspot_x = box_hotspot_y = 0;
        } else if (angle == 0.0f) {
            cos_x = trunc_int((1.0f / x_scale) * 32768.0f);
            cos_y = trunc_int((1.0f / y_scale) * 32768.0f);
            sin_x = sin_y = 0;
            origin_x = origin_y = 0;
            width = trunc_int(sw);
            height = trunc_int(sh);
            box_hotspot_x = trunc_int(float(hotspot_x) * x_scale);
            box_hotspot_y = trunc_int(float(hotspot_y) * y_scale);
        } else {
            float c = cos_angle, s = sin_angle;
            cos_x = trunc_int(c * (1.0f / x_scale) * 32768.0f);
            sin_x = trunc_int(s * (1.0f / x_scale) * 32768.0f);
            cos_y = trunc_int(c * (1.0f / y_scale) * 32768.0f);
            sin_y = trunc_int(s * (1.0f / y_scale) * 32768.0f);
            int min_x, min_y, max_x, max_y;
            if (c >= 0.0f && s >= 0.0f) {
                min_x = 0;
                min_y = trunc_int(-s * sw);
                max_x = trunc_int(sw * c + sh * s);
                max_y = trunc_int(sh * c);
            } else if (c >= 0.0f) {
                min_x = trunc_int(sh * s);
                min_y = 0;
                max_x = trunc_int(sw * c);
                max_y = trunc_int(sh * c - sw * s);
            } else if (s >= 0.0f) {
                min_x = trunc_int(sw * c);
                min_y = trunc_int(sh * c - sw * s);
                max_x = trunc_int(sh * s);
                max_y = 0;
            } else {
                min_x = trunc_int(sw * c + sh * s);
                min_y = trunc_int(sh * c);
                max_x = 0;
                max_y = trunc_int(-sw * s);
            }
            origin_x = min_x;
            origin_y = min_y;
            width = max_x - min_x;
            height = max_y - min_y;
            float hx = float(hotspot_x) * x_scale;
            float hy = float(hotspot_y) * y_scale;
            box_hotspot_x = trunc_int(c * hx + s * hy) - min_x;
            box_hotspot_y = trunc_int(c * hy - s * hx) - min_y;
        }
    }
    update_aabb();
}

static bool image_solid(const CollisionBase *shape, const Image *image, int x, int y)
{
    if (shape->flags & BOX_COLLISION)
        return true;
    if (image == nullptr)
        return false;
    return image->solid_at(x, y);
}

bool shape_solid_at(const CollisionBase *shape, int x, int y)
{
    switch (shape->type) {
    case BACKDROP_COLLISION:
    case SPRITE_COLLISION: {
        const SpriteCollision *s = static_cast<const SpriteCollision *>(shape);
        return image_solid(shape, s->image, x, y);
    }
    case TRANSFORMED_COLLISION: {
        const SpriteCollision *s = static_cast<const SpriteCollision *>(shape);
        if (s->empty || s->image == nullptr)
            return false;
        int xx = x + s->origin_x, yy = y + s->origin_y;
        // 32-bit products that wrap, as the fixed-point rule has them.
        uint32_t ux = uint32_t(xx), uy = uint32_t(yy);
        int32_t u = int32_t(uint32_t(s->cos_x) * ux - uint32_t(s->sin_x) * uy) / 32768;
        int32_t v = int32_t(uint32_t(s->sin_y) * ux + uint32_t(s->cos_y) * uy) / 32768;
        if (u < 0 || v < 0 || u >= s->image->width || v >= s->image->height)
            return false;
        return image_solid(shape, s->image, u, v);
    }
    case BACKGROUND_COLLISION: {
        const BackgroundCollision *b = static_cast<const BackgroundCollision *>(shape);
        return image_solid(shape, b->image, x + b->src_x, y + b->src_y);
    }
    default:
        return true;
    }
}

static bool is_pixel_kind(uint8_t type)
{
    return type >= BACKDROP_COLLISION && type <= TRANSFORMED_COLLISION;
}

static bool is_background_kind(uint8_t type)
{
    return type == BACKDROP_COLLISION || type == BACKGROUND_COLLISION;
}

// Walks the intersection row by row; stops at the first pixel solid in the
// sides that count.
static bool collide_pixels(CollisionBase *a, CollisionBase *b, const int *a_box,
                           const int *b_box, bool use_a, bool use_b)
{
    int ix = std::max(a_box[0], b_box[0]);
    int iy = std::max(a_box[1], b_box[1]);
    int iw = std::min(a_box[2], b_box[2]) - ix;
    int ih = std::min(a_box[3], b_box[3]) - iy;
    int ax = ix - a_box[0], ay = iy - a_box[1];
    int bx = ix - b_box[0], by = iy - b_box[1];
    for (int y = 0; y < ih; y++) {
        for (int x = 0; x < iw; x++) {
            if (use_a && !shape_solid_at(a, ax + x, ay + y))
                continue;
            if (use_b && !shape_solid_at(b, bx + x, by + y))
                continue;
            return true;
        }
    }
    return false;
}

static bool collide_shapes(CollisionBase *a, CollisionBase *b, const int *box)
{
    if ((a->flags & BOX_COLLISION) && (b->flags & BOX_COLLISION))
        return true;
    bool a_pixels = is_pixel_kind(a->type);
    bool b_pixels = is_pixel_kind(b->type);
    if (!a_pixels && !b_pixels)
        return true;
    bool use_a = a_pixels;
    // Two background shapes only consult the first; a box side counts as
    // solid everywhere.
    bool use_b =
        b_pixels && !(is_background_kind(a->type) && is_background_kind(b->type));
    return collide_pixels(a, b, a->aabb, box, use_a, use_b);
}

bool collide(CollisionBase *a, CollisionBase *b, int *box)
{
    // The boxes must share a pixel: edges alone do not touch, and an empty
    // box (a sprite of scale 0, the placeholder object) touches nothing,
    // not even through the box rule.
    if (!(a->aabb[0] < box[2] && a->aabb[1] < box[3] && box[0] < a->aabb[2] &&
          box[1] < a->aabb[3]))
        return false;
    if (!(a->aabb[0] < a->aabb[2] && a->aabb[1] < a->aabb[3] && box[0] < box[2] &&
          box[1] < box[3]))
        return false;
    return collide_shapes(a, b, box);
}

bool collide(CollisionBase *a, CollisionBase *b)
{
    return collide(a, b, b->aabb);
}

bool collide_direct(CollisionBase *a, CollisionBase *b)
{
    return collide_shapes(a, b, b->aabb);
}
