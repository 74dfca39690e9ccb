#include "collision.h"

#include "image.h"
#include "saturate.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
    if (image->flags & Image::SOLID)
        return true;
    if (x < 0 || y < 0 || x >= image->width || y >= image->height)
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

namespace
{

bool is_pixel_kind(uint8_t type)
{
    return type >= BACKDROP_COLLISION && type <= TRANSFORMED_COLLISION;
}

bool is_background_kind(uint8_t type)
{
    return type == BACKDROP_COLLISION || type == BACKGROUND_COLLISION;
}

// ---- pixel sources ------------------------------------------------------------
//
// The kernels walk the intersection row by row in runs of up to 32 pixels.
// Each side hands over the solid bits of a run (bit j for pixel x + j), so
// the inner loops never ask which kind of source they read: one kernel per
// pair of sources, picked once per test.

inline uint32_t low_bits(int k)
{
    return k >= 32 ? ~0u : (1u << k) - 1;
}

// Solid everywhere: a box, a box-flagged shape or an image without a
// transparent pixel. Untransformed, so the scan rectangle alone decides.
struct SolidRows {
    void row(int) {}
    uint32_t bits(int, int) const { return ~0u; }
};

// An untransformed image's mask; (x0, y0) is the image pixel of the scan
// rectangle's top-left.
struct MaskRows {
    const uint32_t *mask;
    uint32_t width, x0, y0;
    uint32_t base = 0;
    void row(int y) { base = (y0 + uint32_t(y)) * width + x0; }
    uint32_t bits(int x, int k) const
    {
        uint32_t i = base + uint32_t(x);
        uint32_t w = i >> 5, s = i & 31;
        uint64_t v = mask[w];
        // The next word only when the run reaches into it, so the read
        // stays inside the mask.
        if (s + uint32_t(k) > 32)
            v |= uint64_t(mask[w + 1]) << 32;
        return uint32_t(v >> s);
    }
};

// An untransformed image's RGBA alpha bytes (not uploaded yet).
struct AlphaRows {
    const unsigned char *pixels;
    uint32_t width, x0, y0;
    const unsigned char *line = nullptr;
    void row(int y) { line = pixels + size_t((y0 + uint32_t(y)) * width + x0) * 4 + 3; }
    uint32_t bits(int x, int k) const
    {
        const unsigned char *p = line + size_t(x) * 4;
        uint32_t out = 0;
        for (int j = 0; j < k; j++)
            out |= uint32_t(p[size_t(j) * 4] != 0) << j;
        return out;
    }
};

// What a transformed side reads once a sample lands inside the image.
struct SolidTexels {
    uint32_t width;
    uint32_t at(uint32_t) const { return 1; }
};
struct MaskTexels {
    uint32_t width;
    const uint32_t *mask;
    uint32_t at(uint32_t i) const { return (mask[i >> 5] >> (i & 31)) & 1; }
};
struct AlphaTexels {
    uint32_t width;
    const unsigned char *pixels;
    uint32_t at(uint32_t i) const { return pixels[size_t(i) * 4 + 3] != 0; }
};

// A scaled or rotated image sampled in 15-bit fixed point: U and V step by
// cos_x and sin_y along a row and by -sin_x and cos_y down the rows, in
// 32-bit arithmetic that wraps like the per-pixel formula.
template <class Texels> struct TransformedRows {
    Texels texels;
    uint32_t height;
    uint32_t cos_x, sin_x, sin_y, cos_y;
    uint32_t x0, y0; // sample coordinates of the scan's top-left
    uint32_t row_u = 0, row_v = 0;
    void row(int y)
    {
        uint32_t yy = y0 + uint32_t(y);
        row_u = cos_x * x0 - sin_x * yy;
        row_v = sin_y * x0 + cos_y * yy;
    }
    uint32_t bits(int x, int k) const
    {
        uint32_t U = row_u + cos_x * uint32_t(x);
        uint32_t V = row_v + sin_y * uint32_t(x);
        uint32_t out = 0;
        for (int j = 0; j < k; j++, U += cos_x, V += sin_y) {
            // Truncation toward zero, as U / 32768 on a signed value.
            int32_t su = int32_t(U), sv = int32_t(V);
            uint32_t u = uint32_t((su + ((su >> 31) & 32767)) >> 15);
            uint32_t v = uint32_t((sv + ((sv >> 31) & 32767)) >> 15);
            uint32_t inside = uint32_t(u < texels.width) & uint32_t(v < height);
            uint32_t i = inside ? v * texels.width + u : 0;
            out |= (texels.at(i) & inside) << j;
        }
        return out;
    }
};

template <class A, class B> bool scan(A a, B b, int w, int h)
{
    for (int y = 0; y < h; y++) {
        a.row(y);
        b.row(y);
        for (int x = 0; x < w; x += 32) {
            int k = std::min(32, w - x);
            // b is only sampled where a has solid pixels.
            uint32_t solid = a.bits(x, k) & low_bits(k);
            if (solid != 0 && (solid & b.bits(x, k)) != 0)
                return true;
        }
    }
    return false;
}

// ---- choosing the kernel -------------------------------------------------------------

// ORDER: the transformed kinds after the untransformed ones.
enum SourceKind { SOLID, MASK, ALPHA, T_SOLID, T_MASK, T_ALPHA, NOTHING };

// One side of a test: its source and where the scan rectangle starts in it.
struct Side {
    SourceKind kind = SOLID;
    const Image *image = nullptr;
    const SpriteCollision *sprite = nullptr;
    int x0 = 0, y0 = 0; // image pixel (or sample) of the intersection's top-left
};

SourceKind image_source(const CollisionBase *shape, const Image *image)
{
    if (shape->flags & BOX_COLLISION)
        return SOLID;
    if (image == nullptr)
        return NOTHING;
    if (image->flags & Image::SOLID)
        return SOLID;
    if (image->alpha_mask != nullptr)
        return MASK;
    if (image->pixels != nullptr)
        return ALPHA;
    return NOTHING;
}

// A side that counts; off_x, off_y: the intersection's top-left relative to
// the shape's box.
Side pixel_side(const CollisionBase *shape, int off_x, int off_y)
{
    Side side;
    switch (shape->type) {
    case TRANSFORMED_COLLISION: {
        const SpriteCollision *s = static_cast<const SpriteCollision *>(shape);
        side.sprite = s;
        side.image = s->image;
        if (s->empty || s->image == nullptr || s->image->width <= 0 ||
            s->image->height <= 0) {
            side.kind = NOTHING;
            return side;
        }
        SourceKind inner = image_source(shape, s->image);
        side.kind = inner == SOLID ? T_SOLID
                    : inner == MASK ? T_MASK
                    : inner == ALPHA ? T_ALPHA
                                     : NOTHING;
        side.x0 = off_x + s->origin_x;
        side.y0 = off_y + s->origin_y;
        return side;
    }
    case BACKGROUND_COLLISION: {
        const BackgroundCollision *b = static_cast<const BackgroundCollision *>(shape);
        side.image = b->image;
        side.kind = image_source(shape, b->image);
        side.x0 = off_x + b->src_x;
        side.y0 = off_y + b->src_y;
        return side;
    }
    default: { // backdrop and sprite
        const SpriteCollision *s = static_cast<const SpriteCollision *>(shape);
        side.image = s->image;
        side.kind = image_source(shape, s->image);
        side.x0 = off_x;
        side.y0 = off_y;
        return side;
    }
    }
}

// The scan rectangle (x, y, w, h relative to the intersection).
struct Rect {
    int x, y, w, h;
};

// An untransformed mask or RGBA side is read only inside its image: the
// scan shrinks to the part of the rectangle that maps into the image.
void clip_to_image(const Side &side, Rect &r)
{
    int64_t x1 = std::max<int64_t>(r.x, -int64_t(side.x0));
    int64_t y1 = std::max<int64_t>(r.y, -int64_t(side.y0));
    int64_t x2 = std::min<int64_t>(int64_t(r.x) + r.w, int64_t(side.image->width) - side.x0);
    int64_t y2 = std::min<int64_t>(int64_t(r.y) + r.h, int64_t(side.image->height) - side.y0);
    if (x2 <= x1 || y2 <= y1)
        r = Rect{0, 0, 0, 0};
    else
        r = Rect{int(x1), int(y1), int(x2 - x1), int(y2 - y1)};
}

// Rows of a side for a scan rectangle starting at (r.x, r.y).
template <class F> bool with_rows(const Side &s, const Rect &r, F &&f)
{
    uint32_t x0 = uint32_t(s.x0 + r.x), y0 = uint32_t(s.y0 + r.y);
    switch (s.kind) {
    case SOLID:
        return f(SolidRows{});
    case MASK:
        return f(MaskRows{s.image->alpha_mask, uint32_t(s.image->width), x0, y0});
    case ALPHA:
        return f(AlphaRows{s.image->pixels, uint32_t(s.image->width), x0, y0});
    case T_SOLID:
    case T_MASK:
    case T_ALPHA: {
        const SpriteCollision *sp = s.sprite;
        uint32_t w = uint32_t(sp->image->width), h = uint32_t(sp->image->height);
        uint32_t cx = uint32_t(sp->cos_x), sx = uint32_t(sp->sin_x);
        uint32_t sy = uint32_t(sp->sin_y), cy = uint32_t(sp->cos_y);
        if (s.kind == T_SOLID)
            return f(TransformedRows<SolidTexels>{{w}, h, cx, sx, sy, cy, x0, y0});
        if (s.kind == T_MASK)
            return f(TransformedRows<MaskTexels>{{w, sp->image->alpha_mask}, h, cx, sx, sy,
                                                 cy, x0, y0});
        return f(TransformedRows<AlphaTexels>{{w, sp->image->pixels}, h, cx, sx, sy, cy, x0,
                                              y0});
    }
    case NOTHING:
        break;
    }
    return false;
}

bool is_untransformed_image(SourceKind k)
{
    return k == MASK || k == ALPHA;
}

// Whether some pixel of the iw x ih intersection is solid in every side
// that counts (a side that does not count is solid everywhere).
bool collide_pixels(const CollisionBase *a, const CollisionBase *b, const int *a_box,
                    const int *b_box, bool use_a, bool use_b)
{
    int ix = std::max(a_box[0], b_box[0]);
    int iy = std::max(a_box[1], b_box[1]);
    int iw = std::min(a_box[2], b_box[2]) - ix;
    int ih = std::min(a_box[3], b_box[3]) - iy;
    if (iw <= 0 || ih <= 0)
        return false;
    Side sa, sb;
    if (use_a)
        sa = pixel_side(a, ix - a_box[0], iy - a_box[1]);
    if (use_b)
        sb = pixel_side(b, ix - b_box[0], iy - b_box[1]);
    if (sa.kind == NOTHING || sb.kind == NOTHING)
        return false;
    Rect r{0, 0, iw, ih};
    if (is_untransformed_image(sa.kind))
        clip_to_image(sa, r);
    if (is_untransformed_image(sb.kind))
        clip_to_image(sb, r);
    if (r.w <= 0 || r.h <= 0)
        return false;
    if (sa.kind == SOLID && sb.kind == SOLID)
        return true;
    // The cheaper side goes first: a transformed one samples pixel by pixel.
    if (sa.kind >= T_SOLID && sb.kind < T_SOLID)
        std::swap(sa, sb);
    return with_rows(sa, r, [&](auto rows_a) {
        return with_rows(sb, r, [&](auto rows_b) { return scan(rows_a, rows_b, r.w, r.h); });
    });
}

// Out of line: the pixel kernels stay out of the rejection path.
__attribute__((noinline)) bool collide_shapes(CollisionBase *a, CollisionBase *b,
                                              const int *box)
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

} // namespace

namespace
{

// The common answer, kept small so it stays inline in both forms.
inline bool boxes_overlap(const int *a, const int *b)
{
    return a[0] < b[2] && a[1] < b[3] && b[0] < a[2] && b[1] < a[3];
}

} // namespace

bool collide(CollisionBase *a, CollisionBase *b, int *box)
{
    // The boxes must share a pixel: edges alone do not touch, and an empty
    // box (a sprite of scale 0, the placeholder object) touches nothing,
    // not even through the box rule.
    return boxes_overlap(a->aabb, box) && a->aabb[0] < a->aabb[2] &&
           a->aabb[1] < a->aabb[3] && box[0] < box[2] && box[1] < box[3] &&
           collide_shapes(a, b, box);
}

bool collide(CollisionBase *a, CollisionBase *b)
{
    return collide(a, b, b->aabb);
}

bool collide_direct(CollisionBase *a, CollisionBase *b)
{
    return collide_shapes(a, b, b->aabb);
}
