// Layers: the depth-key rules (front, back, behind, renumbering) as tables of
// cases, scrolling and the activity rectangles, and the drawing order read
// back from an off-screen target under Xvfb (tolerance 1 per channel).
#include "gametest.h"
#include "scenetest.h"

#include "fbo.h"
#include "platform_display.h"

#include <functional>

#include <vector>

namespace
{

std::vector<uint32_t> keys(Layer &layer)
{
    std::vector<uint32_t> out;
    for (FrameObject *o = layer.instances.back(); o != layer.instances.end(); o = o->next)
        out.push_back(o->depth);
    return out;
}

std::vector<FrameObject *> ring(Layer &layer)
{
    std::vector<FrameObject *> out;
    for (FrameObject *o = layer.instances.back(); o != layer.instances.end(); o = o->next)
        out.push_back(o);
    return out;
}

const uint32_t K = 0x7FFFFFFF;

TEST_F(SceneTest, AddingGivesFrontKeysAndRenumbersAtTheLimit)
{
    BoxObject *a = add(0, 0);
    BoxObject *b = add(0, 0);
    EXPECT_EQ(keys(frame.layers[0]), (std::vector<uint32_t>{K, K + 100000}));
    b->depth = 0xFFFE795F; // just below the limit: plain step
    BoxObject *c = add(0, 0);
    EXPECT_EQ(c->depth, 0xFFFE795Fu + 100000u);
    c->depth = 0xFFFE7960;
    add(0, 0);
    EXPECT_EQ(keys(frame.layers[0]),
              (std::vector<uint32_t>{K, K + 100000, K + 200000, K + 300000}));
    EXPECT_EQ(ring(frame.layers[0])[0], a);
}

TEST_F(SceneTest, DepthMovesFollowTheKeyRules)
{
    struct Case {
        const char *what;
        std::vector<uint32_t> start; // keys of objects 0..n-1, back to front
        int mover;                   // object moved
        int op;                      // 0 back, 1 front, 2 behind target
        int target;
        std::vector<int> order;     // resulting ring, by object number
        std::vector<uint32_t> keys; // resulting keys along the ring
    } cases[] = {
        {"front",
         {K, K + 100000, K + 200000},
         0,
         1,
         -1,
         {1, 2, 0},
         {K + 100000, K + 200000, K + 300000}},
        {"front renumbers", {K, 0xFFFE7960}, 0, 1, -1, {1, 0}, {K, K + 100000}},
        {"front when alone", {500}, 0, 1, -1, {0}, {K}},
        {"back",
         {K, K + 100000, K + 200000},
         2,
         0,
         -1,
         {2, 0, 1},
         {K - 100000, K, K + 100000}},
        // The back object is unlinked first, so it gets the next one's key minus a step.
        {"back of the back", {K, K + 100000}, 0, 0, -1, {0, 1}, {K, K + 100000}},
        {"back renumbers", {99999, 200000}, 1, 0, -1, {1, 0}, {K, K + 100000}},
        {"back at exactly a step", {100000, 300000}, 1, 0, -1, {1, 0}, {0, 100000}},
        {"back when alone", {5}, 0, 0, -1, {0}, {K}},
        {"behind the back object", {K, K + 100000}, 1, 2, 0, {1, 0}, {K - 100000, K}},
        {"behind the back object renumbers",
         {50, 1000},
         1,
         2,
         0,
         {1, 0},
         {K, K + 100000}},
        {"behind, gap 20000", {0, 20000, 90000}, 2, 2, 1, {0, 2, 1}, {0, 10000, 20000}},
        {"behind, gap 5000", {0, 5000, 90000}, 2, 2, 1, {0, 2, 1}, {0, 1000, 5000}},
        {"behind, gap 500", {0, 500, 90000}, 2, 2, 1, {0, 2, 1}, {0, 100, 500}},
        {"behind, gap 50", {0, 50, 90000}, 2, 2, 1, {0, 2, 1}, {0, 10, 50}},
        {"behind, gap 5", {100, 105, 90000}, 2, 2, 1, {0, 2, 1}, {100, 101, 105}},
        {"behind, gap 2", {100, 102, 90000}, 2, 2, 1, {0, 2, 1}, {100, 101, 102}},
        {"behind, gap 1 renumbers",
         {100, 101, 90000},
         2,
         2,
         1,
         {0, 2, 1},
         {K, K + 100000, K + 200000}},
        {"behind an object in front: nothing",
         {10, 20, 30},
         0,
         2,
         2,
         {0, 1, 2},
         {10, 20, 30}},
        {"behind itself: nothing", {10, 20}, 1, 2, 1, {0, 1}, {10, 20}},
    };
    for (const Case &c : cases) {
        frame.reset();
        frame.layers.resize(1);
        frame.layers[0].init(0, 1.0, 1.0, true, false, false);
        std::vector<BoxObject *> objs;
        for (size_t i = 0; i < c.start.size(); i++)
            objs.push_back(add(0, 0));
        for (size_t i = 0; i < c.start.size(); i++)
            objs[i]->depth = c.start[i];
        BoxObject *m = objs[c.mover];
        if (c.op == 0)
            m->move_back();
        else if (c.op == 1)
            m->move_front();
        else
            m->move_back(objs[c.target]);
        std::vector<FrameObject *> want;
        for (int i : c.order)
            want.push_back(objs[i]);
        EXPECT_EQ(ring(frame.layers[0]), want) << c.what;
        EXPECT_EQ(keys(frame.layers[0]), c.keys) << c.what;
    }
}

// Up to 10,737 objects (a quarter of the key range in steps) a renumbering
// runs from 0x7FFFFFFF by 100,000; a larger layer is centred on 2^31 in
// steps of 100,000 or 2^31 / n, whichever is less, so it never wraps and
// keeps at least 2^30 of keys beyond each end.
TEST_F(SceneTest, RenumberingKeepsRoomAtBothEndsAtEverySize)
{
    const struct {
        size_t objects;
        uint32_t first, step;
    } cases[] = {
        {3, K, 100000},
        {10737, K, 100000},
        // 2^31 - 100000 * 10738 / 2
        {10738, 1610583648u, 100000},
        // 2^31 / 21476 = 99994.6; 2^31 - 99994 * 21476 / 2
        {21476, 1073748076u, 99994},
        {50000, 1073758648u, 42949},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.objects);
        frame.reset();
        frame.layers.resize(1);
        frame.layers[0].init(0, 1.0, 1.0, true, false, false);
        for (size_t i = 0; i < c.objects; i++)
            add(0, 0);
        frame.layers[0].renumber();
        const std::vector<uint32_t> got = keys(frame.layers[0]);
        ASSERT_EQ(got.size(), c.objects);
        size_t wrong = 0;
        for (size_t i = 0; i < got.size(); i++)
            wrong += got[i] != uint32_t(c.first + uint64_t(c.step) * i);
        EXPECT_EQ(wrong, 0u) << "first key " << got.front() << ", last " << got.back();
    }
}

// The renumbering walks the ring from both ends and numbers the front half
// by the layer's count: it numbers the objects the ring holds, back to
// front, whether the count is right or not.
TEST_F(SceneTest, RenumberingNumbersTheRingWhateverTheCountSays)
{
    const struct {
        size_t objects;
        int count;
        std::vector<uint32_t> keys;
    } cases[] = {
        {1, 1, {K}},
        {2, 2, {K, K + 100000}},
        {5, 5, {K, K + 100000, K + 200000, K + 300000, K + 400000}},
        {4, 2, {K, K + 100000, K + 200000, K + 300000}},
        {3, 9, {K, K + 100000, K + 200000}},
        {3, 0, {K, K + 100000, K + 200000}},
        // A count past a quarter of the keys would centre the layout.
        {2, 20000, {K, K + 100000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.objects);
        SCOPED_TRACE(c.count);
        frame.reset();
        frame.layers.resize(1);
        frame.layers[0].init(0, 1.0, 1.0, true, false, false);
        std::vector<FrameObject *> made;
        for (size_t i = 0; i < c.objects; i++)
            made.push_back(add(0, 0));
        frame.layers[0].count = c.count;
        frame.layers[0].renumber();
        EXPECT_EQ(ring(frame.layers[0]), made);
        EXPECT_EQ(keys(frame.layers[0]), c.keys);
        frame.layers[0].count = int(c.objects);
    }
}

TEST_F(SceneTest, ScrollShiftsObjectsWithoutTheKeepFlag)
{
    frame.layers[1].coeff_x = 0.5;
    BoxObject *follows = add(100, 50, 1);
    follows->flags &= ~SCROLL;
    BoxObject *keeps = add(100, 50, 1);
    frame.new_off_x = 101;
    frame.virtual_width = 2000;
    frame.update();
    // t(101 * 0.5) = 50: the layer sits at 101 - 50; objects without the
    // flag shift by 50.
    EXPECT_EQ(frame.layers[1].x, 51);
    EXPECT_EQ(follows->x, 150);
    EXPECT_EQ(follows->box.aabb[0], 150);
    EXPECT_EQ(keeps->x, 100);
    EXPECT_EQ(frame.layers[0].x, 0);
    // Activity rectangle in layer 1's coordinates: vx + 918 > 2000? no.
    EXPECT_EQ(frame.layers[1].inactive_box[0], 101 - 64 - 51);
    EXPECT_EQ(frame.layers[1].inactive_box[2], 101 + 918 - 51);
}

TEST_F(SceneTest, RectanglesAtTheOrigin)
{
    frame.layers[0].set_rectangles();
    const int want[4] = {-480, -300, 1334, 780};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(frame.layers[0].inactive_box[i], want[i]);
        EXPECT_EQ(frame.layers[0].kill_box[i], want[i]);
    }
}

// Drawing under Xvfb: red, green and blue squares overlapping in a row.
class LayerDraw : public ::testing::Test
{
protected:
    GameFolder folder;
    RecordingFrameData rec;
    Frames &frame = static_frames;
    void SetUp() override
    {
        ASSERT_TRUE(start_three_layer_frame(&rec, BaseColor(0, 0, 0, 255)));
    }
    void TearDown() override
    {
        frame.reset();
        GameManager::exit_sequence();
    }
    BoxObject *square(int x, BaseColor color, int layer = 0)
    {
        BoxObject *o = BoxObject::create(x, 100, 60, 60, 10);
        o->blend_color = color;
        frame.add_object(o, layer);
        return o;
    }
    // Colours at x = 130, 150, 170 (where squares overlap) and 210.
    std::vector<uint32_t> draw_and_read()
    {
        std::vector<uint32_t> out;
        on_present = [&] {
            for (int x : {115, 135, 155, 175, 195})
                out.push_back(read_pixel_top(x, 130, 480));
        };
        platform_before_swap = present_hook;
        platform_begin_draw();
        Render::scaler = 1.0f;
        frame.draw(3);
        platform_swap_buffers();
        platform_before_swap = nullptr;
        on_present = nullptr;
        return out;
    }
};

const uint32_t R = rgba(255, 0, 0), G = rgba(0, 255, 0), B = rgba(0, 0, 255),
               BG = rgba(0, 0, 0);

void expect_colors(const std::vector<uint32_t> &got, const std::vector<uint32_t> &want,
                   const char *what)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_TRUE(near_color(got[i], want[i]))
            << what << " sample " << i << ": " << color_text(got[i]);
}

TEST_F(LayerDraw, OverlappingSquaresComeOutInKeyOrder)
{
    // Squares at 100, 120, 140, each 60 wide.
    BoxObject *r = square(100, BaseColor(255, 0, 0));
    BoxObject *g = square(120, BaseColor(0, 255, 0));
    BoxObject *b = square(140, BaseColor(0, 0, 255));
    expect_colors(draw_and_read(), {R, G, B, B, B}, "added order");
    r->move_front();
    expect_colors(draw_and_read(), {R, R, R, B, B}, "red to the front");
    b->move_back(g);
    expect_colors(draw_and_read(), {R, R, R, G, B}, "blue behind green");
    g->flags |= DESTROYING;
    expect_colors(draw_and_read(), {R, R, R, B, B}, "destroyed is not drawn");
    g->flags &= ~DESTROYING;
    r->set_visible(false);
    expect_colors(draw_and_read(), {BG, G, G, G, B}, "hidden is not drawn");
}

TEST_F(LayerDraw, OverlayIsMultipliedIntoItsLayerOnly)
{
    square(100, BaseColor(255, 0, 0));
    square(140, BaseColor(0, 255, 0), 1);
    frame.background_color = BaseColor(200, 100, 50, 255);
    frame.layers[0].overlay = BaseColor(128, 255, 255, 255);
    // Red and the background under layer 0's overlay, green on layer 1 above.
    const uint32_t dim = rgba(128, 0, 0), bg = rgba(100, 100, 50);
    expect_colors(draw_and_read(), {dim, dim, G, G, G}, "overlay on layer 0");
    frame.layers[0].overlay = BaseColor(255, 255, 255, 0);
    expect_colors(draw_and_read(), {R, R, G, G, G}, "white overlay draws nothing");
    frame.layers[0].overlay = BaseColor(128, 255, 255, 255);
    frame.layers[1].visible = false;
    expect_colors(draw_and_read(), {dim, dim, dim, bg, bg}, "background multiplied");
}

TEST_F(LayerDraw, LayersDrawInIndexOrderAndHiddenLayersNot)
{
    square(100, BaseColor(255, 0, 0), 2);
    square(120, BaseColor(0, 255, 0), 1);
    expect_colors(draw_and_read(), {R, R, R, G, BG}, "layer 2 over layer 1");
    frame.layers[2].visible = false;
    expect_colors(draw_and_read(), {BG, G, G, G, BG}, "hidden layer");
}

TEST_F(LayerDraw, BackgroundObjectsDrawFirst)
{
    BoxObject *r = square(100, BaseColor(255, 0, 0));
    square(120, BaseColor(0, 255, 0));
    r->flags |= BACKGROUND;
    r->depth = 0xF0000000; // larger key, still first
    expect_colors(draw_and_read(), {R, G, G, G, BG}, "background first");
    r->flags &= ~BACKGROUND;
}

} // namespace
