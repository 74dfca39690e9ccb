// Drawing surfaces under Xvfb with Mesa, read back from the presented
// picture: the shown image scaled, mirrored and tiled, filled quads, blits
// composed through the pooled off-screen targets, pasted images wrapping at
// the edges, and the gradient fill. Tolerance 2 per channel unless noted.
#include "base/gametest.h"

#include "generated/frame1_1.h"
#include "image.h"
#include "objects/active.h"
#include "objects/surface.h"
#include "platform_display.h"
#include "render.h"
#include "run.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{

// Draws surface objects in a three-layer frame and compares chosen pixels of the presented picture
// with expected colours. The fixture starts the frame and empties the target pool. A test then
// places surfaces with make, edits them, and passes the colours from draw_and_read to
// expect_colors. The frame is a global, so tests that run through a table of cases reset it and
// initialise its layers again before each case. Pictures must outlive the surfaces showing them,
// so own keeps them until the frame has been reset.
const uint32_t BG = rgba(200, 100, 50);
const uint32_t RED = rgba(255, 0, 0);
const uint32_t BLUE = rgba(0, 0, 255);

// A w x h picture coloured by f(x, y); owned by the test.
Image *picture(int w, int h, const std::function<uint32_t(int, int)> &f)
{
    Image *img = new Image;
    img->width = int16_t(w);
    img->height = int16_t(h);
    img->flags = Image::SHARED;
    // size_t(w) widens the product before it is multiplied by the height and the 4 bytes of a
    // pixel.
    img->pixels = static_cast<unsigned char *>(malloc(size_t(w) * h * 4));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint32_t c = f(x, y);
            // Pixels are packed row by row without padding: pixel (3, 1) of a 16-wide picture
            // starts at byte (16 + 3) * 4 = 76.
            memcpy(img->pixels + (y * w + x) * 4, &c, 4);
        }
    return img;
}

Image *halves(int w, int h, uint32_t left, uint32_t right)
{
    // Integer division gives an odd column to the right half: at width 5, columns 0 and 1 are
    // left. Passing the same colour twice makes a plain picture, as the blit tests do.
    return picture(w, h, [=](int x, int) { return x < w / 2 ? left : right; });
}

class SurfaceDraw : public ::testing::Test
{
protected:
    GameFolder folder;
    RecordingFrameData rec;
    Frames &frame = static_frames;
    std::vector<Image *> owned;

    void SetUp() override
    {
        // A failure here makes gtest skip the test body, but TearDown still runs. The colour must
        // equal BG, which the tests expect wherever nothing is drawn.
        ASSERT_TRUE(start_three_layer_frame(&rec, BaseColor(200, 100, 50, 255)));
        // OpenGL leaves the back buffer undefined after a swap, so the hook has to run before it.
        platform_before_swap = present_hook;
        // Targets kept from an earlier test would upset the counts of 1 and 20 that tests here
        // expect from surface_targets_in_use.
        release_surface_targets();
    }
    void TearDown() override
    {
        // Both hooks are globals and would otherwise outlive the test that set them.
        on_present = nullptr;
        platform_before_swap = nullptr;
        // Must come before the deletes below, as surfaces in the frame still point at the owned
        // pictures.
        frame.reset();
        for (Image *img : owned)
            delete img;
        GameManager::exit_sequence();
    }
    Image *own(Image *img)
    {
        // Hand each picture over once: TearDown deletes every entry, so a second entry for the
        // same pointer would be a double delete.
        owned.push_back(img);
        return img;
    }
    // A surface at (x, y) with one empty image of w x h, edited and shown.
    SurfaceObject *make(int x, int y, int w, int h)
    {
        SurfaceObject *s = new (SurfaceObject::pool.alloc()) SurfaceObject(x, y, 198);
        s->images.emplace_back();
        s->images[0].reset(w, h);
        s->set_edit_image(0, true);
        frame.add_object(s, 0);
        return s;
    }
    // The same showing picture pic.
    SurfaceObject *make(int x, int y, Image *pic)
    {
        // The surface does not take pic over; the caller keeps it alive, here by way of own.
        SurfaceObject *s = make(x, y, 1, 1);
        s->images[0].set_image(pic);
        // Chosen again because the first call, inside the other make, saw only the empty 1 x 1
        // image.
        s->set_edit_image(0, true);
        // In the layer grid as big as it draws.
        static_cast<InstanceCollision *>(s->collision)->update_aabb();
        return s;
    }
    // Draws the frame, then fn, and reads the given view pixels (y from the
    // top) from the presented picture.
    std::vector<uint32_t> draw_and_read(std::function<void()> fn,
                                        const std::vector<std::pair<int, int>> &at,
                                        float scaler = 1.0f)
    {
        return draw_frame_and_read(3, fn, at, scaler);
    }
    void expect_colors(const std::vector<uint32_t> &got,
                       const std::vector<uint32_t> &want, const std::string &what,
                       int tol = 2)
    {
        // Keeps the indices below in range. A fatal failure returns only from this helper, so the
        // calling test goes on.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); i++)
            EXPECT_TRUE(near_color(got[i], want[i], tol))
                << what << ", point " << i << ": " << color_text(got[i]) << " want "
                << color_text(want[i]);
    }
};

TEST_F(SurfaceDraw, ShownImageIsScaledMirroredAndPlacedByTheHotspot)
{
    Image *pic = own(halves(16, 8, RED, BLUE));
    pic->hotspot_x = 5; // taken as 0 by the surface
    struct Case {
        const char *what;
        std::function<void(SurfaceObject *)> setup;
        std::vector<std::pair<int, int>> at;
        std::vector<uint32_t> want;
    };
    // Unscaled, the picture covers columns 100..116 and turns blue at 108. Resized or scaled it
    // covers 100..132 and turns at 116; the probes at row 114 show that the scale doubles the
    // height too. The hotspot of 50 is a percentage: half of 16 moves the picture left by 8, to
    // 92..108.
    const Case cases[] = {
        {"plain",
         [](SurfaceObject *) {},
         {{102, 104}, {113, 104}, {117, 104}},
         {RED, BLUE, BG}},
        {"mirrored",
         [](SurfaceObject *s) { s->reverse_x(); },
         {{102, 104}, {113, 104}},
         {BLUE, RED}},
        {"resized",
         [](SurfaceObject *s) { s->resize(32, 8); },
         {{104, 104}, {127, 104}, {133, 104}},
         {RED, BLUE, BG}},
        {"scaled",
         [](SurfaceObject *s) { s->set_scale(2.0f); },
         {{104, 114}, {127, 114}, {133, 104}},
         {RED, BLUE, BG}},
        {"hotspot",
         [](SurfaceObject *s) { s->set_hotspot(50, 0); },
         {{94, 104}, {101, 104}, {109, 104}},
         {RED, BLUE, BG}},
        {"no wrap scroll",
         [](SurfaceObject *s) {
             s->images[0].scroll_x = 4;
             // Adds nothing to the offset of 4 set above and turns wrapping off, so the picture
             // covers 104..120.
             s->scroll(0, 0, false);
         },
         {{102, 104}, {106, 104}, {119, 104}},
         {BG, RED, BLUE}},
    };
    for (const Case &c : cases) {
        // Without the reset the previous case's surface would still be drawn at the same place.
        frame.reset();
        frame.layers.resize(3);
        for (int i = 0; i < 3; i++)
            frame.layers[i].init(i, 1.0, 1.0, true, false, false);
        SurfaceObject *s = make(100, 100, pic);
        c.setup(s);
        expect_colors(draw_and_read(nullptr, c.at), c.want, c.what);
    }
    EXPECT_EQ(pic->hotspot_x, 5) << "restored after the draw";
    // Unlike the hotspot, this flag is not put back; picture() sets only SHARED.
    EXPECT_TRUE(pic->flags & Image::LINEAR_FILTER);
}

TEST_F(SurfaceDraw, WrappedScrollTilesTheCanvas)
{
    const uint32_t GREEN = rgba(0, 255, 0), WHITE = rgba(255, 255, 255);
    // Quarters of 8 x 4: red, blue over green, white.
    Image *pic = own(picture(16, 8, [&](int x, int y) {
        // Four colours make a shift along either axis visible.
        return y < 4 ? (x < 8 ? RED : BLUE) : (x < 8 ? GREEN : WHITE);
    }));
    SurfaceObject *s = make(100, 100, pic);
    // Taking the tile's origin from a probe gives the picture's pixel: (101, 101) lies in the tile
    // at (88, 96), so it shows pixel (13, 5), white; (108, 106) lies in the tile at (104, 104) and
    // shows (4, 2), red.
    s->scroll(4, 4, true);
    // Columns from 100 + 4 - 16 = 88 and rows from 100 + 4 - 8 = 96, every
    // 16 and 8 pixels, over the 16 x 8 canvas at (100, 100).
    expect_colors(
        draw_and_read(nullptr, {{101, 101}, {108, 106}, {114, 102}, {106, 102}}),
        {WHITE, RED, WHITE, GREEN}, "scrolled by (4, 4)");
    // The offset of (4, 4) stays, since a scroll adds to it. The single image starts at (104, 104)
    // and leaves (101, 101) to the background.
    s->scroll(0, 0, false);
    expect_colors(draw_and_read(nullptr, {{101, 101}, {108, 106}}), {BG, RED},
                  "one image moved by the scroll without wrap");
}

TEST_F(SurfaceDraw, AShownImageLeavesTheScissorTestOff)
{
    Image *pic = own(halves(16, 8, RED, BLUE));
    struct Case {
        const char *what;
        bool wrap;
    };
    const Case cases[] = {{"one image", false}, {"tiled", true}};
    for (const Case &c : cases) {
        frame.reset();
        frame.layers.resize(3);
        for (int i = 0; i < 3; i++)
            frame.layers[i].init(i, 1.0, 1.0, true, false, false);
        SurfaceObject *s = make(100, 100, pic);
        s->scroll(4, 0, c.wrap);
        // Left on by some earlier draw, clipping nothing here.
        glScissor(0, 0, 4096, 4096);
        glEnable(GL_SCISSOR_TEST);
        // Starts as the failing value, so the check cannot pass if the callback never runs.
        GLboolean after = GL_TRUE;
        expect_colors(
            draw_and_read([&] { after = glIsEnabled(GL_SCISSOR_TEST); }, {{106, 104}}),
            {RED}, c.what);
        EXPECT_EQ(after, GL_FALSE) << c.what;
        // Keeps a failed case from passing the scissor test on to the next one.
        glDisable(GL_SCISSOR_TEST);
    }
}

TEST_F(SurfaceDraw, QuadsDrawUntilClearedAndLinesNever)
{
    SurfaceObject *s = make(300, 300, 10, 10);
    // The position counts from the view's corner, not from the surface at (300, 300). The last two
    // sizes are width and height: columns 10..29 are filled and 31 is not.
    s->draw_rect(10, 10, 20, 20, BaseColor(0, 255, 0, 255));
    s->insert_point(-1, 0, 0);
    s->insert_point(-1, 20, 0);
    s->insert_point(-1, 20, 20);
    s->insert_point(-1, 0, 20);
    // Moves the 20 x 20 square of points to (50, 10). The alpha of 10 has no effect, as the probe
    // at (55, 25) wants full blue.
    s->draw_polygon(50, 10, BaseColor(0, 0, 255, 10));
    // Would pass through the probe at (100, 100), which must stay background.
    s->draw_line(0, 100, 200, 100, BaseColor(255, 255, 255, 255), 5);
    const std::vector<std::pair<int, int>> at = {
        {15, 15}, {29, 29}, {55, 25}, {31, 15}, {100, 100}};
    const std::vector<uint32_t> want = {rgba(0, 255, 0), rgba(0, 255, 0), BLUE, BG, BG};
    expect_colors(draw_and_read(nullptr, at), want, "first draw");
    expect_colors(draw_and_read(nullptr, at), want, "kept for the next draw");

    s->clear(0);
    EXPECT_TRUE(s->quads.empty());
    s->draw_line(0, 100, 200, 100, BaseColor(255, 255, 255, 255), 5);
    draw_and_read(nullptr, {});
    EXPECT_TRUE(s->lines.empty()) << "dropped by the draw";
}

TEST_F(SurfaceDraw, BlitsComposeThroughATargetByEffect)
{
    // Never added to the frame: it only lends its picture to the blits.
    Active *a = new (Active::pool.alloc()) Active(0, 0, 30);
    struct Case {
        int effect;
        uint32_t color;
        // Effect 0 leaves alpha 128 in the target, so red comes out as 255 * 0.5 + 200 * 0.5,
        // about 228. Effect 1 mixes with the green inside the target and stays opaque: (128, 127,
        // 0). Effect 11 stops at zero: 0 - 100 gives 0, 255 - 100 gives 155.
        uint32_t want;
    };
    // Onto the clear colour (0, 255, 0): 0 writes the pixel as it is (then the
    // target blends over the background), 1 blends, 11 subtracts.
    const Case cases[] = {
        {0, rgba(255, 0, 0, 128), rgba(228, 50, 25)},
        {1, rgba(255, 0, 0, 128), rgba(128, 127, 0)},
        {11, rgba(100, 100, 100), rgba(0, 155, 0)},
    };
    for (const Case &c : cases) {
        frame.reset();
        frame.layers.resize(3);
        for (int i = 0; i < 3; i++)
            frame.layers[i].init(i, 1.0, 1.0, true, false, false);
        Image *pic = own(halves(8, 8, c.color, c.color));
        pic->hotspot_x = pic->hotspot_y = 2;
        a->image = pic;
        SurfaceObject *s = make(100, 100, 32, 16);
        s->clear(0x00FF00);
        s->set_effect(c.effect);
        s->set_dest_pos(4, 4);
        s->blit(a);
        // Makes sure the colours below come through the off-screen path.
        ASSERT_TRUE(s->target_blit);
        expect_colors(draw_and_read(nullptr, {{106, 106}, {101, 101}, {120, 110}}),
                      {c.want, rgba(0, 255, 0), rgba(0, 255, 0)},
                      "effect " + std::to_string(c.effect));
    }
    EXPECT_EQ(surface_targets_in_use(), 1) << "one target per size";
    // The picture belongs to the owned list, so the object lets go of it before it is given back.
    a->image = nullptr;
    a->dealloc();
}

TEST_F(SurfaceDraw, TargetContentIgnoresTheWindowScale)
{
    Active *a = new (Active::pool.alloc()) Active(0, 0, 30);
    a->image = own(halves(8, 8, RED, RED));
    SurfaceObject *s = make(100, 100, 32, 16);
    s->clear(0x00FF00);
    // Scaling the blit as well as the object would stretch the red to 200..232 and reach the green
    // probe at 230.
    s->blit(a);
    // At scale 2 the object covers view pixels 200..264; the 8-pixel blit
    // covers 200..216 of them.
    expect_colors(draw_and_read(nullptr, {{205, 205}, {230, 205}, {260, 225}}, 2.0f),
                  {RED, rgba(0, 255, 0), rgba(0, 255, 0)}, "scale 2");
    a->image = nullptr;
    a->dealloc();
}

TEST_F(SurfaceDraw, ATwentyFirstTargetSizeIsRefused)
{
    Active *a = new (Active::pool.alloc()) Active(0, 0, 30);
    a->image = own(halves(4, 4, RED, RED));
    std::vector<SurfaceObject *> surfaces;
    for (int i = 0; i < 21; i++) {
        // Widths run from 8 to 28, each a new target size, and the step of 30 keeps the surfaces
        // from overlapping.
        SurfaceObject *s = make(10 + 30 * i, 200, 8 + i, 8);
        s->blit(a);
        surfaces.push_back(s);
    }
    auto got = draw_and_read(nullptr, {{11 + 30 * 19, 201}, {11 + 30 * 20, 201}});
    EXPECT_EQ(surface_targets_in_use(), 20);
    EXPECT_TRUE(folder.log.contains("Surface: no free off-screen target for 28 x 8\n"));
    expect_colors(got, {RED, BG}, "the 21st draws nothing");
    // Sizes already in the pool are still served.
    SurfaceObject *again = make(10, 300, 8, 8);
    again->blit(a);
    expect_colors(draw_and_read(nullptr, {{11, 301}}), {RED}, "a pooled size");
    EXPECT_EQ(surface_targets_in_use(), 20);
    a->image = nullptr;
    a->dealloc();
}

TEST_F(SurfaceDraw, PastedImagesWrapAtTheEdges)
{
    SurfaceObject *s = make(100, 100, 32, 16);
    s->images.emplace_back();
    s->images[1].set_image(own(halves(8, 8, RED, RED)));
    // The 8-wide picture runs 4 pixels past the 32-wide canvas, so a second copy starts at 28 - 32
    // = -4. Neither copy is clipped to the canvas: the probe at 97 lies left of it and is red.
    s->set_dest_pos(28, 0);
    s->blit_image(1);
    ASSERT_TRUE(s->direct_blit);
    // Crossing the right edge: drawn at 128..136 and again at 96..104.
    expect_colors(draw_and_read(nullptr, {{101, 104}, {130, 104}, {110, 104}, {97, 104}}),
                  {RED, RED, BG, RED}, "across the edge");
    s->scroll(8, 0, true);
    // 28 + 8 passes the edge: the scroll wraps back to 4.
    expect_colors(draw_and_read(nullptr, {{101, 104}, {106, 104}, {130, 104}}),
                  {BG, RED, BG}, "scrolled");
}

TEST_F(SurfaceDraw, GradientFillsByType)
{
    struct Case {
        int type, alpha;
        std::vector<uint32_t> want; // top-left, bottom-left, top-right
    };
    const Case cases[] = {
        {0, 255, {RED, RED, RED}}, {1, 255, {RED, BLUE, RED}}, {2, 300, {RED, RED, BLUE}},
        {3, 255, {BG, BG, BG}},    {0, -5, {BG, BG, BG}},
    };
    for (const Case &c : cases) {
        auto got = draw_and_read(
            [&] {
                // The colours' own alpha of 9 is ignored; the last argument decides and is
                // clamped, so 300 acts as 255 and -5 as 0. Probes sit about 1.5 pixels inside a
                // 100-pixel ramp, which is off by 1.5% of 255, about 4, hence the tolerance of 8.
                draw_gradient(10, 10, 110, 110, c.type, BaseColor(255, 0, 0, 9),
                              BaseColor(0, 0, 255, 9), c.alpha);
            },
            {{11, 11}, {11, 108}, {108, 11}});
        expect_colors(got, c.want, "type " + std::to_string(c.type), 8);
    }
}

} // namespace
