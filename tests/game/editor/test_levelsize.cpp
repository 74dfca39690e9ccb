// The level size menu in the game's frame (editorframe.h): a size text
// fills the counters, the miniature follows them at 8 pixels a cell, and
// applying resizes the three layers, keeping the top-left cells.
#include "game/editorframe.h"

#include <cmath>

using namespace sheet;
using namespace editorframe;

namespace
{

// Runs the frame's level size loops against two counters and checks what reaches the counters, the
// miniature and the tile map. SetUp loads the fixture's level and adds the counters, named levelw
// and levelh. A counter holds the size minus 2, so the text 35,20 shows as 33 and 18, and applying
// adds the 2 back. Tests fill the counters through size_text or write them directly, then start
// the loop that applies them.
class LevelSize : public EditorFrame
{
protected:
    FrameObject *width = nullptr, *height = nullptr;

    void SetUp() override
    {
        EditorFrame::SetUp();
        if (HasFatalFailure())
            return;
        load();
        width = frame.add_object(create_editorcounter_331(100, 400), 1);
        height = frame.add_object(create_editorcounter_331(200, 400), 1);
        set_string(width, A, "levelw");
        set_string(height, A, "levelh");
    }
    // SetUp must have added the counters before this runs, because the loop writes the parsed
    // pieces into them.
    void size_text(const char *text)
    {
        split_at_commas();
        comma_parser(&frame)->set(text);
        frame.start_loop(LOOP_SETLEVELSIZECOUNTERS, 1);
    }
    // One object type serves two opposite edges: which is 0 for the edge that stays at the anchor
    // and 1 for the one that moves with the size.
    FrameObject *edge(FrameObject *(*create)(int, int), double which)
    {
        FrameObject *o = frame.add_object(create(0, 0), 1);
        set_value(o, A, which);
        return o;
    }
};

TEST_F(LevelSize, APresetFillsTheCountersAndTheMiniatureFollowsThem)
{
    set_string(data(TYPE_DATAEDITOR_194), C, "levelsize");
    FrameObject *anchor = frame.add_object(create_editorlevelsizeframe_330(300, 150), 1);
    FrameObject *top = edge(create_editorlevelsizew_332, 0),
                *bottom = edge(create_editorlevelsizew_332, 1);
    FrameObject *left = edge(create_editorlevelsizeh_333, 0),
                *right = edge(create_editorlevelsizeh_333, 1);
    const int ax = anchor->get_action_x(), ay = anchor->get_action_y();
    // The stretch is the miniature's extent plus 2, divided by 3: 35 cells make 280 pixels, and
    // (280 + 2) / 3 = 94. A lone comma gives size 0 both ways, so the counters show -2 and the
    // stretch is still 2/3.
    const struct {
        const char *text;
        double w, h;
        int miniature_w, miniature_h;
        float stretch_w, stretch_h;
    } rows[] = {{"35,20", 33, 18, 280, 160, 94.0f, 54.0f},
                {"14,8", 12, 6, 112, 64, 38.0f, 22.0f},
                {",", -2, -2, 0, 0, 2.0f / 3.0f, 2.0f / 3.0f}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.text);
        size_text(r.text);
        EXPECT_EQ(value(width, A), r.w);
        EXPECT_EQ(value(height, A), r.h);
        tick();
        EXPECT_EQ(frame_x(top), ax);
        EXPECT_EQ(frame_y(top), ay);
        EXPECT_EQ(frame_x(left), ax);
        EXPECT_EQ(frame_y(left), ay);
        EXPECT_EQ(frame_x(right) - ax, r.miniature_w);
        EXPECT_EQ(frame_y(bottom) - ay, r.miniature_h);
        EXPECT_FLOAT_EQ(static_cast<Active *>(top)->x_scale, r.stretch_w);
        EXPECT_FLOAT_EQ(static_cast<Active *>(left)->y_scale, r.stretch_h);
    }
    // Leaving the menu removes the miniature; the counters stay.
    frame.start_loop(LOOP_LEVELSIZE_DELETE, 1);
    frame.clean_instances();
    for (int type : {TYPE_EDITORLEVELSIZEFRAME_330, TYPE_EDITORLEVELSIZEW_332,
                     TYPE_EDITORLEVELSIZEH_333})
        EXPECT_EQ(frame.instances[type].size(), 0u) << type;
    EXPECT_EQ(frame.instances[TYPE_EDITORCOUNTER_331].size(), 2u);
}

TEST_F(LevelSize, ApplyingResizesEveryLayerKeepingTheTopLeftCells)
{
    FrameObject *gen = data(TYPE_DATAGENERAL_1);
    size_text("35,20");
    ScriptFixture::reset();
    frame.start_loop(LOOP_CHANGELEVELSIZE, 1);
    EXPECT_EQ(value(gen, K), 35.0);
    EXPECT_EQ(value(gen, M), 20.0);
    EXPECT_EQ(calls_of({"setundo_editor"}), "setundo_editor()");
    for (int layer = 0; layer < 3; layer++) {
        EXPECT_EQ(map()->get_layer_width(layer), 35);
        EXPECT_EQ(map()->get_layer_height(layer), 20);
    }
    EXPECT_EQ(map()->get_tile_x(0, 2, 2), 1) << "the fixture's tile stays";
    // Tiles at the corners of the smaller size and just outside it.
    for (int layer = 0; layer < 3; layer++) {
        // set_tile takes no layer, so the layer is selected first. In a 14 by 8 level the last
        // cell is (13, 7); the next two tiles lie one column and one row outside it.
        map()->set_current_layer(layer);
        map()->set_tile(13, 7, 1, 0);
        map()->set_tile(14, 7, 1, 0);
        map()->set_tile(13, 8, 1, 0);
        map()->set_sublayer_int(0, 5, 5, 9);
    }
    size_text("14,8");
    frame.start_loop(LOOP_CHANGELEVELSIZE, 1);
    for (int layer = 0; layer < 3; layer++) {
        SCOPED_TRACE(layer);
        EXPECT_EQ(map()->get_layer_width(layer), 14);
        EXPECT_EQ(map()->get_layer_height(layer), 8);
        EXPECT_EQ(map()->get_tile_x(layer, 13, 7), 1);
        EXPECT_EQ(map()->get_sublayer_int(layer, 0, 5, 5), 3) << "every facing 3 again";
    }
    // Growing again: the cells beyond the old size are empty.
    map()->set_current_layer(0);
    // (10, 5) must survive the growth. (14, 7) and (13, 8) held tiles before the shrink, so -1
    // there shows that cut cells do not come back.
    map()->set_tile(10, 5, 1, 0);
    size_text("20,10");
    frame.start_loop(LOOP_CHANGELEVELSIZE, 1);
    EXPECT_EQ(map()->get_tile_x(0, 10, 5), 1);
    EXPECT_EQ(map()->get_tile(0, 14, 7), -1);
    EXPECT_EQ(map()->get_tile(0, 13, 8), -1);
    EXPECT_EQ(calls_of({"setundo_editor"}),
              "setundo_editor();setundo_editor();setundo_editor()");
}

TEST_F(LevelSize, AScriptsSizeStaysWithinTheLargestLevel)
{
    FrameObject *gen = data(TYPE_DATAGENERAL_1);
    // The limits apply after the 2 is added: 200 becomes 202 and is cut to 70, -50 becomes -48 and
    // is raised to 3. A NaN width ends at 5, the same as a counter of 3.
    const struct {
        double w, h, k, m;
    } rows[] = {{200, -50, 70, 3}, {3, 1, 5, 3}, {68, 38, 70, 40}, {NAN, 10, 5, 12}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.w);
        set_value(width, A, r.w);
        set_value(height, A, r.h);
        frame.start_loop(LOOP_CHANGELEVELSIZE, 1);
        EXPECT_EQ(value(gen, K), r.k);
        EXPECT_EQ(value(gen, M), r.m);
        EXPECT_EQ(map()->get_layer_width(0), int(r.k));
        EXPECT_EQ(map()->get_layer_height(0), int(r.m));
    }
}

} // namespace
