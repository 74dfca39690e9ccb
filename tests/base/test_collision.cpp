// collide() against a slow per-pixel oracle: random sprites (mask or RGBA
// alpha), angles, scales and box flags, sampled with the fixed-point rule;
// every pair of shape kinds by the dispatch table over wide, sparse images;
// plus the box edge rules and the transform of the quarter turns.
#include "collision.h"
#include "frameobject.h"
#include "image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{

// An image with random alpha that keeps its own buffers. The same coin toss sets the alpha byte
// and the mask bit, so both describe one shape. The image holds raw pointers into the vectors, so
// these must not be resized while it is in use.
struct TestImage {
    Image image;
    std::vector<unsigned char> pixels;
    std::vector<uint32_t> mask;

    // One pixel in `sparse` is solid.
    TestImage(int w, int h, std::mt19937 &rng, bool with_mask, unsigned sparse = 2)
    {
        image.width = int16_t(w);
        image.height = int16_t(h);
        pixels.assign(size_t(w * h * 4), 255);
        // One bit per pixel with no padding between rows, rounded up to whole words: 40 pixels
        // take 2 words. In an image 12 wide, pixel (3, 2) is index 27, which is bit 27 of word 0.
        mask.assign(size_t((w * h + 31) / 32), 0);
        for (int i = 0; i < w * h; i++) {
            unsigned char a = (rng() % sparse) == 0 ? 255 : 0;
            pixels[size_t(i) * 4 + 3] = a;
            if (a)
                mask[size_t(i / 32)] |= 1u << (i % 32);
        }
        image.pixels = pixels.data();
        // Without this pointer the collision code has only the RGBA alpha to go by, so both
        // sources get tested.
        if (with_mask)
            image.alpha_mask = mask.data();
    }
    // The buffers belong to the vectors, not to the image.
    ~TestImage()
    {
        // This body runs before the members are destroyed, so the image's own destructor sees null
        // pointers.
        image.pixels = nullptr;
        image.alpha_mask = nullptr;
    }
};

// A frame object and its collision shape, linked both ways. The owner is declared first because
// the shape is constructed with its address.
struct Sprite {
    FrameObject owner;
    SpriteCollision shape;
    Sprite(int x, int y) : owner(x, y, 10), shape(&owner) { owner.collision = &shape; }
    void set(Image *image, float angle, float sx, float sy, bool box)
    {
        // The hotspot is copied here, so a test that changes the image's hotspot must do it before
        // calling set().
        shape.image = image;
        shape.hotspot_x = image->hotspot_x;
        shape.hotspot_y = image->hotspot_y;
        shape.x_scale = sx;
        shape.y_scale = sy;
        shape.angle = angle;
        // The flag is only ever added: a later set() with box = false on the same sprite leaves it
        // on.
        if (box)
            shape.flags |= BOX_COLLISION;
        // Quarter turns get exact values because the computed ones are slightly off: the float
        // cosine of 90 degrees comes out near -4e-8 instead of 0.
        if (angle == 0.0f) {
            shape.cos_angle = 1.0f, shape.sin_angle = 0.0f;
        } else if (angle == 90.0f) {
            shape.cos_angle = 0.0f, shape.sin_angle = 1.0f;
        } else if (angle == 180.0f) {
            shape.cos_angle = -1.0f, shape.sin_angle = 0.0f;
        } else if (angle == 270.0f) {
            shape.cos_angle = 0.0f, shape.sin_angle = -1.0f;
        } else {
            shape.cos_angle = std::cos(angle / 57.29577951308232f);
            shape.sin_angle = std::sin(angle / 57.29577951308232f);
        }
        // This comes last because the shape's type, size and origin are derived from the fields
        // set above.
        shape.update_transform();
    }
};

// Solid at frame pixel (px, py), straight from the fields and the RGBA bytes.
bool oracle_solid(const SpriteCollision &s, const TestImage &img, int px, int py)
{
    const int *b = s.aabb;
    if (px < b[0] || py < b[1] || px >= b[2] || py >= b[3])
        return false;
    // For a shape that is not transformed, the offset from the box corner is the image pixel
    // itself.
    int X = px - b[0], Y = py - b[1];
    int u = X, v = Y;
    if (s.type == TRANSFORMED_COLLISION) {
        if (s.x_scale == 0.0f || s.y_scale == 0.0f)
            return false;
        // The matrix entries are fixed-point numbers in which 32768 stands for 1.0. The products
        // are taken in 64 bits so that they cannot overflow.
        int64_t xx = X + s.origin_x, yy = Y + s.origin_y;
        int64_t U = int64_t(s.cos_x) * xx - int64_t(s.sin_x) * yy;
        int64_t V = int64_t(s.sin_y) * xx + int64_t(s.cos_y) * yy;
        // Division truncates toward zero, unlike a right shift: U = -20000 gives column 0, not -1.
        // Points less than one pixel before the image's first column or row therefore count as
        // being on it, and the oracle must keep this rounding to agree with collide().
        u = int(U / 32768);
        v = int(V / 32768);
        if (u < 0 || v < 0 || u >= img.image.width || v >= img.image.height)
            return false;
    }
    // The flag is looked at only after the range check, so a rotated box sprite is solid over its
    // turned rectangle and not over the whole bounding box.
    if (s.flags & BOX_COLLISION)
        return true;
    return img.pixels[size_t(v * img.image.width + u) * 4 + 3] != 0;
}

bool oracle(const SpriteCollision &a, const TestImage &ia, const SpriteCollision &b,
            const TestImage &ib)
{
    // Two box shapes touch when their boxes share a pixel.
    if ((a.flags & BOX_COLLISION) && (b.flags & BOX_COLLISION))
        return std::max(a.aabb[0], b.aabb[0]) < std::min(a.aabb[2], b.aabb[2]) &&
               std::max(a.aabb[1], b.aabb[1]) < std::min(a.aabb[3], b.aabb[3]);
    // The window holds every sprite of the random test: at most 20 pixels at a scale below 3 is
    // under 60 a side, about 85 across the diagonal, placed at 30 to 59. Larger or more distant
    // sprites would need wider limits.
    for (int py = -100; py < 200; py++)
        for (int px = -100; px < 200; px++)
            if (oracle_solid(a, ia, px, py) && oracle_solid(b, ib, px, py))
                return true;
    return false;
}

TEST(Collide, MatchesThePerPixelOracleOverRandomSprites)
{
    // The fixed seed repeats the same cases on each run of a build, so a reported case number can
    // be reproduced.
    std::mt19937 rng(77);
    auto pick_angle = [&]() -> float {
        const float fixed[] = {0.0f, 90.0f, 180.0f, 270.0f};
        // Half of the angles are exact quarter turns, which random hundredths of a degree would
        // rarely hit.
        if (rng() % 2)
            return fixed[rng() % 4];
        return float(rng() % 36000) / 100.0f;
    };
    auto pick_scale = [&]() -> float {
        // The value 1.0 is listed twice to make unscaled sprites more common. Zero comes up in
        // about one scale out of ten, to cover sprites that have no solid pixel.
        const float fixed[] = {1.0f, 0.5f, 2.0f, 1.0f, 0.0f};
        if (rng() % 2)
            return fixed[rng() % 5];
        return 0.3f + float(rng() % 270) / 100.0f;
    };
    int hits = 0;
    for (int n = 0; n < 1500; n++) {
        TestImage ia(1 + int(rng() % 20), 1 + int(rng() % 20), rng, rng() % 2);
        TestImage ib(1 + int(rng() % 20), 1 + int(rng() % 20), rng, rng() % 2);
        ia.image.hotspot_x = int16_t(rng() % ia.image.width);
        ia.image.hotspot_y = int16_t(rng() % ia.image.height);
        // The flag declares the whole image solid, so the alpha is filled to match for the oracle.
        // The mask keeps its random bits, so the expected answers hold only if the flag wins over
        // the mask.
        if (rng() % 8 == 0)
            ib.image.flags |= Image::SOLID,
                std::fill(ib.pixels.begin(), ib.pixels.end(), 255);
        Sprite a(30 + int(rng() % 30), 30 + int(rng() % 30));
        Sprite b(30 + int(rng() % 30), 30 + int(rng() % 30));
        a.set(&ia.image, pick_angle(), pick_scale(), pick_scale(), rng() % 6 == 0);
        b.set(&ib.image, pick_angle(), pick_scale(), pick_scale(), rng() % 6 == 0);
        bool want = oracle(a.shape, ia, b.shape, ib);
        hits += want;
        ASSERT_EQ(collide(&a.shape, &b.shape), want)
            << "case " << n << " angles " << a.shape.angle << "/" << b.shape.angle
            << " scales " << a.shape.x_scale << "," << a.shape.y_scale << "/"
            << b.shape.x_scale << "," << b.shape.y_scale;
        // Here the answer may not depend on the argument order, since the oracle needs a solid
        // pixel of both sprites, or an overlap of both boxes.
        ASSERT_EQ(collide(&b.shape, &a.shape), want) << "case " << n << " swapped";
    }
    EXPECT_GT(hits, 100) << "the cases must hit often enough to mean something";
}

// A shape of any kind for the dispatch-table test, with what the oracle
// needs to know about its pixels.
struct AnyShape {
    // The dispatch test picks a kind with rng() % 7, so a kind added here needs that number raised
    // too.
    enum Kind { BACKDROP, BACKGROUND, SPRITE, TRANSFORMED, SPRITE_BOX, INSTANCE_BOX, POINT };
    Kind kind;
    // The shapes keep this object's address, so an AnyShape has to stay where it was built.
    FrameObject owner{0, 0, 10};
    std::unique_ptr<TestImage> img;
    std::unique_ptr<SpriteCollision> sprite;
    std::unique_ptr<BackgroundCollision> background;
    std::unique_ptr<InstanceBox> box;
    std::unique_ptr<PointCollision> point;
    // Points at whichever one of the four shapes above was created; the others stay null.
    CollisionBase *shape = nullptr;

    AnyShape(Kind k, std::mt19937 &rng) : kind(k)
    {
        // Gives 0 to n - 1; n must be at least 1.
        auto rnd = [&](int n) { return int(rng() % unsigned(n)); };
        // Wide enough that rows take several 32-pixel runs; sparse enough
        // that hits come late or not at all.
        img = std::make_unique<TestImage>(1 + rnd(90), 1 + rnd(40), rng, rnd(2) == 0,
                                          1 + unsigned(rnd(60)));
        if (rnd(10) == 0) {
            img->image.flags |= Image::SOLID;
            std::fill(img->pixels.begin(), img->pixels.end(), 255);
        }
        owner.x = rnd(60);
        owner.y = rnd(60);
        const int w = img->image.width, h = img->image.height;
        switch (k) {
        case BACKDROP:
        case SPRITE:
        case TRANSFORMED:
        case SPRITE_BOX: {
            sprite = std::make_unique<SpriteCollision>(&owner);
            sprite->image = &img->image;
            sprite->hotspot_x = rnd(w);
            sprite->hotspot_y = rnd(h);
            if (k == SPRITE_BOX)
                sprite->flags |= BOX_COLLISION;
            if (k == TRANSFORMED) {
                float angle = float(rnd(36000)) / 100.0f;
                sprite->angle = angle;
                sprite->cos_angle = std::cos(angle / 57.29577951308232f);
                sprite->sin_angle = std::sin(angle / 57.29577951308232f);
                // The scale runs from 0.3 to 2.99 and is never zero, which is why solid() has no
                // zero-scale check.
                sprite->x_scale = 0.3f + float(rnd(270)) / 100.0f;
                sprite->y_scale = 0.3f + float(rnd(270)) / 100.0f;
                if (rnd(6) == 0)
                    sprite->flags |= BOX_COLLISION;
            }
            sprite->update_transform();
            // update_transform() picks a type itself, so the backdrop type has to be set after it.
            if (k == BACKDROP)
                sprite->type = BACKDROP_COLLISION;
            shape = sprite.get();
            break;
        }
        case BACKGROUND: {
            // The destination rectangle reads the image from (src_x, src_y).
            background = std::make_unique<BackgroundCollision>();
            background->image = &img->image;
            background->src_x = rnd(w);
            background->src_y = rnd(h);
            // The rectangle never reads past the image: with w = 10 and src_x = 7 the width is 1
            // to 3. solid() relies on this and does no range check for backgrounds.
            int bw = 1 + rnd(w - background->src_x), bh = 1 + rnd(h - background->src_y);
            background->aabb[0] = owner.x;
            background->aabb[1] = owner.y;
            background->aabb[2] = owner.x + bw;
            background->aabb[3] = owner.y + bh;
            shape = background.get();
            break;
        }
        case INSTANCE_BOX:
            // Width and height may be 0, which feeds the empty-box rule.
            owner.width = rnd(60);
            owner.height = rnd(60);
            box = std::make_unique<InstanceBox>(&owner);
            box->update_aabb();
            shape = box.get();
            break;
        case POINT:
            point = std::make_unique<PointCollision>(owner.x + rnd(40), owner.y + rnd(40));
            shape = point.get();
            break;
        }
    }

    // Whether frame pixel (px, py) inside the box is solid by the pixel rule.
    bool solid(int px, int py) const
    {
        // The caller must pass a pixel inside the shape's box. Outside it the plain image kinds
        // would index beyond the pixels.
        const int *b = shape->aabb;
        int X = px - b[0], Y = py - b[1];
        const Image &im = img->image;
        int u = X, v = Y;
        switch (kind) {
        // These kinds are solid all over their box and never look at the image, which is made for
        // them as well but serves only the failure message.
        case INSTANCE_BOX:
        case POINT:
        case SPRITE_BOX:
            return true;
        case TRANSFORMED: {
            // The same fixed-point mapping and truncation as in oracle_solid().
            int64_t xx = X + sprite->origin_x, yy = Y + sprite->origin_y;
            int64_t U = int64_t(sprite->cos_x) * xx - int64_t(sprite->sin_x) * yy;
            int64_t V = int64_t(sprite->sin_y) * xx + int64_t(sprite->cos_y) * yy;
            u = int(U / 32768);
            v = int(V / 32768);
            if (u < 0 || v < 0 || u >= im.width || v >= im.height)
                return false;
            break;
        }
        case BACKGROUND:
            u = X + background->src_x;
            v = Y + background->src_y;
            break;
        default:
            break;
        }
        // A transformed sprite with the box flag gets here only for points that fall within its
        // image, so its corners outside the turned rectangle stay empty.
        if (shape->flags & BOX_COLLISION)
            return true;
        return img->pixels[size_t(v * im.width + u) * 4 + 3] != 0;
    }
};

// Which sides collide() consults for a pair of kinds: the dispatch table.
enum Uses { A_ONLY, B_ONLY, BOTH, NEITHER };
// A_ONLY and B_ONLY mean that just that side's pixels decide, the other counting as solid over its
// box. The table is not symmetric: backdrop against background reads the backdrop's pixels, and
// swapping the arguments reads the background's. "Other" covers instance boxes and points.
const Uses dispatch[5][5] = {
    // b:  backdrop background sprite  transformed other
    {A_ONLY, A_ONLY, BOTH, BOTH, A_ONLY}, // a backdrop
    {A_ONLY, A_ONLY, BOTH, BOTH, A_ONLY}, // a background
    {BOTH, BOTH, BOTH, BOTH, A_ONLY},     // a sprite
    {BOTH, BOTH, BOTH, BOTH, A_ONLY},     // a transformed
    {B_ONLY, B_ONLY, B_ONLY, B_ONLY, NEITHER},
};

int table_row(const AnyShape &s)
{
    // Uses the type stored in the shape rather than the test's kind, so a sprite with the box flag
    // shares row 2 with a plain one.
    switch (s.shape->type) {
    case BACKDROP_COLLISION:
        return 0;
    case BACKGROUND_COLLISION:
        return 1;
    case SPRITE_COLLISION:
        return 2;
    case TRANSFORMED_COLLISION:
        return 3;
    default:
        return 4;
    }
}

bool table_oracle(const AnyShape &a, const AnyShape &b)
{
    // Boxes are half-open, so two that share only an edge do not meet. This test alone would
    // accept an empty box strictly inside another: {5, 5, 5, 5} in {0, 0, 10, 10} passes all four
    // comparisons, hence the second test.
    const int *p = a.shape->aabb, *q = b.shape->aabb;
    if (!(p[0] < q[2] && p[1] < q[3] && q[0] < p[2] && q[1] < p[3]))
        return false;
    // An empty box touches nothing, not even through the box rule.
    if (!(p[0] < p[2] && p[1] < p[3] && q[0] < q[2] && q[1] < q[3]))
        return false;
    // Checked ahead of the table, since two flagged shapes need no pixel at all.
    if ((a.shape->flags & BOX_COLLISION) && (b.shape->flags & BOX_COLLISION))
        return true;
    Uses uses = dispatch[table_row(a)][table_row(b)];
    if (uses == NEITHER)
        return true;
    // Only the intersection is walked, which keeps solid() within both boxes.
    for (int py = std::max(p[1], q[1]); py < std::min(p[3], q[3]); py++)
        for (int px = std::max(p[0], q[0]); px < std::min(p[2], q[2]); px++)
            if ((uses == B_ONLY || a.solid(px, py)) && (uses == A_ONLY || b.solid(px, py)))
                return true;
    return false;
}

TEST(Collide, EveryPairOfKindsFollowsTheDispatchTable)
{
    std::mt19937 rng(18);
    int hits = 0, misses = 0;
    for (int n = 0; n < 4000; n++) {
        AnyShape a(AnyShape::Kind(rng() % 7), rng);
        AnyShape b(AnyShape::Kind(rng() % 7), rng);
        const int *p = a.shape->aabb, *q = b.shape->aabb;
        // Worked out apart from the oracle because collide_direct() is called only for pairs whose
        // boxes meet, and because misses should count only such pairs.
        bool boxes_meet = p[0] < q[2] && p[1] < q[3] && q[0] < p[2] && q[1] < p[3] &&
                          p[0] < p[2] && p[1] < p[3] && q[0] < q[2] && q[1] < q[3];
        bool want = table_oracle(a, b);
        hits += want;
        misses += boxes_meet && !want;
        ASSERT_EQ(collide(a.shape, b.shape), want)
            << "case " << n << " kinds " << a.kind << "/" << b.kind << " sizes "
            << a.img->image.width << "x" << a.img->image.height << "/" << b.img->image.width
            << "x" << b.img->image.height;
        if (boxes_meet)
            ASSERT_EQ(collide_direct(a.shape, b.shape), want) << "case " << n;
    }
    EXPECT_GT(hits, 500);
    EXPECT_GT(misses, 300) << "misses over overlapping boxes walk whole intersections";
}

TEST(Collide, ABackgroundIsSolidOnlyInsideItsImage)
{
    std::mt19937 rng(3);
    TestImage img(8, 8, rng, true);
    std::fill(img.mask.begin(), img.mask.end(), ~0u);
    std::fill(img.pixels.begin(), img.pixels.end(), 255);
    BackgroundCollision bg;
    bg.image = &img.image;
    // Starting at (4, 4) in an 8 x 8 image leaves 4 x 4 pixels for a 20 x 20 rectangle.
    bg.src_x = bg.src_y = 4;
    // A destination rectangle larger than what is left of the image.
    bg.aabb[0] = bg.aabb[1] = 0;
    bg.aabb[2] = bg.aabb[3] = 20;
    // Point (3, 3) reads image pixel (7, 7), the last one. Point (5, 2) would read column 9, past
    // the image though still inside the rectangle.
    PointCollision inside(3, 3), outside(5, 2);
    EXPECT_TRUE(collide(&bg, &inside));
    EXPECT_FALSE(collide(&bg, &outside));
    EXPECT_FALSE(collide(&outside, &bg));
}

TEST(Collide, BoxesAreExclusiveAtTheFarEdges)
{
    FrameObject o1(0, 0, 10), o2(10, 0, 10);
    o1.width = o2.width = 10;
    o1.height = o2.height = 10;
    InstanceBox a(&o1), b(&o2);
    a.update_aabb();
    b.update_aabb();
    EXPECT_FALSE(collide(&a, &b)) << "sharing the edge x = 10";
    // Moving the owner does not move the box; update_aabb() has to follow.
    o2.x = 9;
    b.update_aabb();
    EXPECT_TRUE(collide(&a, &b)) << "one column of overlap";
    // With a box from 0 to 10, column 9 is the last one inside and column 10 the first one
    // outside.
    PointCollision p(9, 9), q(10, 9);
    EXPECT_TRUE(collide(&p, &a));
    EXPECT_FALSE(collide(&q, &a));
}

TEST(SpriteTransform, QuarterTurnSwapsTheBoxAndZeroScaleIsEmpty)
{
    std::mt19937 rng(1);
    TestImage img(12, 5, rng, true);
    std::fill(img.mask.begin(), img.mask.end(), ~0u);
    Sprite s(100, 100);
    s.set(&img.image, 0.0f, 1.0f, 1.0f, false);
    EXPECT_EQ(s.shape.type, SPRITE_COLLISION);
    s.set(&img.image, 90.0f, 1.0f, 1.0f, false);
    EXPECT_EQ(s.shape.type, TRANSFORMED_COLLISION);
    EXPECT_EQ(s.shape.width, 5);
    EXPECT_EQ(s.shape.height, 12);
    // The origin is added to the box row before the rotation, so rows 0 to 11 become -12 to -1.
    EXPECT_EQ(s.shape.origin_y, -12);

    Sprite z(100, 100);
    z.set(&img.image, 0.0f, 0.0f, 1.0f, false);
    EXPECT_EQ(z.shape.width, 0);
    Sprite r(100, 100);
    // At 30 degrees the y scale of 2 could still give the sprite some extent, so this checks that
    // one zero scale is enough to rule out a hit.
    r.set(&img.image, 30.0f, 0.0f, 2.0f, false);
    Sprite full(90, 90);
    full.set(&img.image, 0.0f, 3.0f, 6.0f, true);
    EXPECT_FALSE(collide(&r.shape, &full.shape)) << "a zero scale has no solid pixel";
}

TEST(SpriteTransform, ZeroScaleWithTheBoxOptionTouchesNoBox)
{
    // A 20 x 20 sprite of x-scale 0 at 45 degrees had a 14 x 14 box that the
    // box rule answered for, whatever the scale promised.
    std::mt19937 rng(3);
    TestImage img(20, 20, rng, true);
    struct Case {
        // Either scale being zero must empty the box in both directions. NaN is listed because it
        // compares unequal to zero, so a plain == 0 test would let it through.
        float angle, sx, sy;
    } cases[] = {{45.0f, 0.0f, 1.0f}, {45.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},
                 {90.0f, 0.0f, 0.0f}, {45.0f, NAN, 1.0f}};
    for (const Case &c : cases) {
        Sprite s(100, 100);
        s.set(&img.image, c.angle, c.sx, c.sy, true);
        EXPECT_EQ(s.shape.aabb[2] - s.shape.aabb[0], 0) << c.angle << " " << c.sx;
        EXPECT_EQ(s.shape.aabb[3] - s.shape.aabb[1], 0) << c.angle << " " << c.sx;
        // The box spans 80 to 120 on both axes, around the sprite's position at (100, 100).
        FrameObject owner(80, 80, 10);
        owner.width = owner.height = 40;
        InstanceBox box(&owner);
        box.update_aabb();
        EXPECT_FALSE(collide(&s.shape, &box)) << c.angle << " " << c.sx << "," << c.sy;
        EXPECT_FALSE(collide(&box, &s.shape)) << c.angle << " " << c.sx << "," << c.sy;
        PointCollision probe(100, 100);
        EXPECT_FALSE(collide(&probe, &s.shape));
    }
    // The same sprite at scale 1 does touch the box.
    Sprite one(100, 100);
    // Shows that the placement does overlap, so the misses above come from the scale and not from
    // the distance.
    one.set(&img.image, 45.0f, 1.0f, 1.0f, true);
    FrameObject owner(80, 80, 10);
    owner.width = owner.height = 40;
    InstanceBox box(&owner);
    box.update_aabb();
    EXPECT_TRUE(collide(&one.shape, &box));
}

TEST(Collide, AnEmptyBoxTouchesNothing)
{
    // A 0 x 0 instance box (the placeholder object's) inside a solid box.
    FrameObject none(5, 5, 0), wide(0, 0, 10);
    wide.width = wide.height = 10;
    InstanceBox a(&none), b(&wide);
    a.update_aabb();
    b.update_aabb();
    // The point (5, 5) lies strictly inside the wide box, so comparing edges alone would report a
    // hit.
    EXPECT_FALSE(collide(&a, &b));
    EXPECT_FALSE(collide(&b, &a));
    none.width = 1;
    a.update_aabb();
    EXPECT_FALSE(collide(&a, &b)) << "1 x 0 is still empty";
    none.height = 1;
    a.update_aabb();
    EXPECT_TRUE(collide(&a, &b));
}

} // namespace
