// The draw order on the picture: three overlapping sprites of distinct
// colours get layer values and depth values, the draw-order events run as
// the pass runs them, the frame is drawn by the renderer under Xvfb and the
// overlaps are read from a PNG capture of the drawn frame (tolerance 2 per
// channel), once in the layer-value mode and once in the depth-bucket mode.
#include "base/gametest.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/scriptfixture.h"
#include "game/draworder/draworder.h"
#include "game/spine/access.h"
#include "imagecache.h"
#include "objects/active.h"
#include "objects/capture.h"
#include "platform.h"
#include "platform_display.h"
#include "run.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

const uint32_t red = rgba(210, 30, 40), yellow = rgba(220, 200, 30), green = rgba(30, 190, 60);
const uint32_t black = rgba(0, 0, 0);
const int SIDE = 32;
// The capture's rectangle, drawn 1:1 into its 216 x 112 picture.
const int CAPTURE_X = 90, CAPTURE_Y = 100;

class DrawOrderOnScreen : public ::testing::Test
{
protected:
    ScriptFixture scripts;
    RecordingFrameData rec;
    Frames &frame = static_frames;
    Image images[3];
    bool started = false;

    void SetUp() override
    {
        write_test_assets(scripts.scratch.path());
        ASSERT_TRUE(start_three_layer_frame(&rec, BaseColor(0, 0, 0, 255)));
        started = true;
        LuaObject::stop_gc();
        platform_before_swap = present_hook;
        frame.on_frame_1_init();
        frame.background_color = BaseColor(0, 0, 0, 255);
        for (int i = 0; i < 3; i++)
            for (FrameObject *o = frame.layers[i].instances.back();
                 o != frame.layers[i].instances.end(); o = o->next)
                o->set_visible(false);
        const uint32_t colours[3] = {red, yellow, green};
        for (int i = 0; i < 3; i++) {
            images[i].width = images[i].height = SIDE;
            images[i].pixels = static_cast<unsigned char *>(malloc(SIDE * SIDE * 4));
            for (int p = 0; p < SIDE * SIDE; p++)
                memcpy(images[i].pixels + p * 4, &colours[i], 4);
        }
    }
    void TearDown() override
    {
        on_present = nullptr;
        platform_before_swap = nullptr;
        if (!started)
            return;
        frame.reset();
        CaptureObject::release_target();
        reset_image_cache();
        LuaObject::start_gc();
        GameManager::exit_sequence();
    }
    Active *sprite(FrameObject *(*create)(int, int), int x, int colour)
    {
        Active *a = static_cast<Active *>(frame.add_object(create(x, 120), 1));
        a->image = &images[colour];
        a->set_visible(true);
        return a;
    }
    // Draws the frame with a capture requested and reads the PNG back.
    std::vector<uint32_t> capture(const std::vector<std::pair<int, int>> &at)
    {
        const std::string path = scripts.scratch.path() + "/order.png";
        CaptureObject::set_filename(path);
        CaptureObject::set_origin(CAPTURE_X, CAPTURE_Y);
        CaptureObject::set_size(216, 112);
        CaptureObject::capture_frame();
        draw_frame_and_read(2, nullptr, {}); // the game's draw mode, which captures
        int w = 0, h = 0, n = 0;
        unsigned char *png = stbi_load(path.c_str(), &w, &h, &n, 4);
        std::vector<uint32_t> out;
        if (png == nullptr) {
            ADD_FAILURE() << "no capture written";
            return out;
        }
        for (auto p : at) {
            uint32_t c;
            memcpy(&c, png + ((p.second - CAPTURE_Y) * w + (p.first - CAPTURE_X)) * 4, 4);
            out.push_back(c | 0xFF000000u);
        }
        stbi_image_free(png);
        return out;
    }
    void run_draw_order() { run_sheet_events(&frame, 3152, 3598); }
};

#define EXPECT_PIXEL(got, want) \
    EXPECT_TRUE(near_color(got, want, 2)) << color_text(got) << " wanted " << color_text(want)

TEST_F(DrawOrderOnScreen, LayerValuesThenDepthValuesDecideWhichSpriteShowsWhereTheyOverlap)
{
    // Red x 100..131, yellow 116..147, green 132..163, all rows 120..151;
    // made green first, so before any sort green is behind the others.
    Active *g = sprite(create_object000_3, 132, 2);
    Active *y = sprite(create_level_85, 116, 1);
    Active *r = sprite(create_object000_3, 100, 0);
    for (Active *a : {r, y, g}) {
        val(a, A) = 1;
        val(a, K) = 1;
    }
    // Layer values: red 15 over yellow 14 over green 13 (above 10, so the
    // depth buckets keep them). Depth values: green 1.2 over yellow 3.2 over
    // red 6.2.
    val(r, O) = 15;
    val(y, O) = 14;
    val(g, O) = 13;
    val(r, Y) = 6.2;
    val(y, Y) = 3.2;
    val(g, Y) = 1.2;
    g->move_front(); // so the sort, not creation order, decides
    const std::vector<std::pair<int, int>> at = {{104, 130}, {124, 130}, {140, 130},
                                                 {160, 130}, {170, 130}};

    val(last(&frame, TYPE_DATASPRITE_252), Q) = 0;
    run_draw_order();
    std::vector<uint32_t> got = capture(at);
    ASSERT_EQ(got.size(), at.size());
    EXPECT_PIXEL(got[0], red);
    EXPECT_PIXEL(got[1], red) << "layer value 15 over 14";
    EXPECT_PIXEL(got[2], yellow) << "layer value 14 over 13";
    EXPECT_PIXEL(got[3], green);
    EXPECT_PIXEL(got[4], black);

    val(last(&frame, TYPE_DATASPRITE_252), Q) = 1;
    run_draw_order();
    got = capture(at);
    ASSERT_EQ(got.size(), at.size());
    EXPECT_PIXEL(got[0], red);
    EXPECT_PIXEL(got[1], yellow) << "depth value 3.2 over 6.2";
    EXPECT_PIXEL(got[2], green) << "depth value 1.2 over 3.2";
    EXPECT_PIXEL(got[3], green);
}

} // namespace
