// The gamepad hint icons of the canvas in the game's own frame: their
// first placement 240 pixels beyond their home, the slides in and out by
// input mode, cursor and selection, the tips switch, and the d-pad hint's
// labels queued around it on the canvas and over the palette.
#include "game/editorframe.h"

#include "objects/tuvo/tuvo_text.h"

#include <cmath>
#include <string>

using namespace sheet;
using namespace editorframe;

namespace
{

class EditorHints : public EditorFrame
{
protected:
    void SetUp() override
    {
        EditorFrame::SetUp();
        if (HasFatalFailure())
            return;
        load();
        ticks(2);
        // The start events, which this frame skips, split it at commas.
        split_at_commas();
        draw_commands.clear();
    }
    void TearDown() override
    {
        draw_commands.clear();
        EditorFrame::TearDown();
    }
    FrameObject *icon(int home_x, int home_y)
    {
        FrameObject *o = frame.add_object(create_controlicon_254(0, 0), 1);
        set_value(o, H, home_x);
        set_value(o, I, home_y);
        set_value(o, J, 1.0);
        return o;
    }
    void pad_mode(bool on)
    {
        set_value(data(TYPE_DATACONTROLSEDITOR_343), C, on ? 1.0 : 0.0);
    }
    // The placing and sliding events of one canvas tick.
    void slide_tick()
    {
        frame.event_func_2487();
        frame.event_func_2488();
        frame.event_func_2489();
        frame.event_func_2490();
        frame.event_func_2491();
        frame.event_func_2492();
        frame.event_func_2493();
    }
    static std::string queued()
    {
        std::string out;
        for (const DrawCommand &c : draw_commands)
            out += (out.empty() ? "" : ";") + c.text + " " + std::to_string(c.size) + " " +
                   std::to_string(c.x) + "," + std::to_string(c.y);
        draw_commands.clear();
        return out;
    }
};

TEST_F(EditorHints, NewIconsStartBeyondTheirHomeAwayFromTheCentre)
{
    ASSERT_EQ(frame.width, 854);
    ASSERT_EQ(frame.height, 480);
    const struct {
        const char *where;
        int home_x, home_y;
        double angle;
        int away_x, away_y;
    } rows[] = {
        {"left", 100, 240, -180.0, -140, 240},
        {"right", 800, 240, 360.0, 1040, 240},
        {"above", 427, 20, 90.0, 427, -220},
        {"below", 427, 460, -90.0, 427, 700},
    };
    pad_mode(true);
    cursor()->set_global_position(0, 0);
    for (const auto &r : rows) {
        SCOPED_TRACE(r.where);
        FrameObject *o = icon(r.home_x, r.home_y);
        frame.event_func_2487();
        EXPECT_EQ(value(o, L), r.angle);
        EXPECT_EQ(frame_x(o), r.away_x);
        EXPECT_EQ(frame_y(o), r.away_y);
        // Far from the cursor in pad mode it slides in, 40 percent a tick.
        frame.event_func_2487();
        EXPECT_EQ(frame_x(o), r.away_x) << "placed once";
        frame.event_func_2488();
        frame.event_func_2489();
        frame.event_func_2490();
        frame.event_func_2493();
        EXPECT_EQ(frame_x(o), int((r.home_x - r.away_x) * 0.4 + r.away_x));
        EXPECT_EQ(frame_y(o), int((r.home_y - r.away_y) * 0.4 + r.away_y));
        o->destroy();
        frame.clean_instances();
    }
    // Not armed: left unplaced.
    FrameObject *waiting = icon(800, 240);
    set_value(waiting, J, 0.0);
    frame.event_func_2487();
    EXPECT_EQ(value(waiting, L), 0.0);
}

TEST_F(EditorHints, IconsMakeWayForTheCursorTheKeyboardAndASelection)
{
    FrameObject *right = icon(800, 240), *left = icon(100, 300), *top_left = icon(100, 40);
    pad_mode(true);
    FrameObject *cur = cursor();
    cur->set_global_position(427, 240);
    for (int i = 0; i < 30; i++)
        slide_tick();
    EXPECT_NEAR(frame_x(right), 800, 2);
    EXPECT_EQ(frame_y(right), 240);
    EXPECT_NEAR(frame_x(left), 100, 2);

    // The cursor within 72 pixels sends the icon out, 20 percent a tick.
    cur->set_global_position(800 - 72, 240);
    const int before = frame_x(right);
    slide_tick();
    EXPECT_EQ(frame_x(right), int((1040 - before) * 0.2 + before));
    EXPECT_NEAR(frame_x(left), 100, 2) << "the far one stays";
    // Beyond 72 pixels it comes back.
    cur->set_global_position(800 - 73, 240);
    const int out = frame_x(right);
    slide_tick();
    EXPECT_LT(frame_x(right), out);

    // A held selection sends the left half's icons below the top out.
    set_value(ed4(), V, 1.0);
    const int left_at = frame_x(left), top_at = frame_x(top_left);
    slide_tick();
    EXPECT_LT(frame_x(left), left_at);
    EXPECT_GE(frame_x(top_left), top_at) << "not within the top 64 pixels";
    set_value(ed4(), V, 0.0);

    // Keyboard mode sends them all out, and they stay shown.
    pad_mode(false);
    for (int i = 0; i < 60; i++)
        slide_tick();
    EXPECT_NEAR(frame_x(right), 1040, 5);
    EXPECT_NEAR(frame_x(left), 100 + 240 * std::cos(value(left, L) / 57.29577951308232), 5);
    EXPECT_TRUE(right->flags & VISIBLE);

    // Tips off: they keep where they are, a new one is still placed.
    set_value(ed4(), K, 1.0);
    pad_mode(true);
    const int frozen = frame_x(right);
    FrameObject *fresh = icon(427, 20);
    for (int i = 0; i < 5; i++)
        slide_tick();
    EXPECT_EQ(frame_x(right), frozen);
    EXPECT_EQ(frame_y(fresh), -220);
    set_value(ed4(), K, 0.0);
}

TEST_F(EditorHints, TheIdleCounterCountsInPadModeAndFallsOnLeaving)
{
    pad_mode(true);
    set_value(ed4(), J, 0.0);
    for (int i = 0; i < 3; i++) {
        frame.event_func_2484();
        frame.event_func_2485();
    }
    EXPECT_EQ(value(ed4(), J), 3.0);
    set_value(ed4(), K, 1.0);
    frame.event_func_2484();
    EXPECT_EQ(value(ed4(), J), 3.0) << "tips off: no count";
    set_value(ed4(), K, 0.0);
    set_string(data(TYPE_DATAEDITOR_194), C, "editormenu");
    frame.event_func_2485();
    EXPECT_EQ(value(ed4(), J), 0.0);
}

TEST_F(EditorHints, TheDpadHintNamesItsArmsInPadModeOnly)
{
    FrameObject *ed = data(TYPE_DATAEDITOR_194);
    FrameObject *dpad = frame.add_object(create_editorbuttonsdpad_354(0, 0), 1);
    set_string(dpad, A, "move,up,left,down");
    set_string(dpad, B, "pick,page,back,next");
    set_value(dpad, H, 700);
    set_value(dpad, I, 300);
    set_value(dpad, J, 1.0);
    pad_mode(true);
    cursor()->set_global_position(0, 0);
    auto pass = [&] {
        draw_commands.clear();
        frame.event_func_2481();
        frame.event_func_2482();
        frame.event_func_2483();
        slide_tick();
        frame.event_func_2494();
        frame.event_func_2495();
        frame.event_func_2496();
    };
    pass();
    const int x = frame_x(dpad), y = frame_y(dpad);
    // No font in this frame, so every width measures 0.
    EXPECT_EQ(queued(), "move 14 " + std::to_string(x + 16) + "," + std::to_string(y) +
                            ";up 14 " + std::to_string(x) + "," + std::to_string(y - 32) +
                            ";left 14 " + std::to_string(x - 16) + "," + std::to_string(y) +
                            ";down 14 " + std::to_string(x) + "," + std::to_string(y + 32));
    pass();
    EXPECT_EQ(draw_commands.size(), 4u) << "every tick";

    // Over the palette: its own place and labels, the left one closer.
    set_string(ed, C, "currobjlist");
    pass();
    EXPECT_EQ(frame_x(dpad), 854 - 6 * 24);
    EXPECT_EQ(frame_y(dpad), 204);
    EXPECT_EQ(queued(), "pick 14 726,204;page 14 710,172;back 14 702,204;next 14 710,236");

    // Keyboard mode: shown on the canvas, no labels.
    set_string(ed, C, "editor");
    pad_mode(false);
    pass();
    EXPECT_TRUE(dpad->flags & VISIBLE);
    EXPECT_EQ(queued(), "");

    // An empty canvas list draws none, over the palette either.
    pad_mode(true);
    set_string(dpad, A, "");
    pass();
    EXPECT_EQ(queued(), "");
    set_string(ed, C, "currobjlist");
    pass();
    EXPECT_EQ(queued(), "");
}

TEST_F(EditorHints, ThePalettesOwnHintsFollowTheInputMode)
{
    FrameObject *ed = data(TYPE_DATAEDITOR_194);
    set_string(ed, C, "currobjlist");
    FrameObject *own = frame.add_object(create_controlicon_254(10, 10), 1);
    set_value(own, A, -1.0);
    set_string(own, B, "CurrentObjectList");
    own->set_visible(false);
    pad_mode(true);
    frame.event_func_2494();
    EXPECT_TRUE(own->flags & VISIBLE);
    pad_mode(false);
    frame.event_func_2497();
    EXPECT_FALSE(own->flags & VISIBLE);
    pad_mode(true);
    own->set_visible(true);
    set_value(ed4(), W, 1.0);
    frame.event_func_2498();
    EXPECT_FALSE(own->flags & VISIBLE) << "a script block hides them too";
    set_value(ed4(), W, 0.0);
}

TEST_F(EditorHints, TheDimmedBackdropGoesOnceTheCanvasIsInFront)
{
    FrameObject *ed = data(TYPE_DATAEDITOR_194);
    FrameObject *backdrop = data(TYPE_PAUSEMENUBACKGROUND_125);
    ASSERT_NE(backdrop, nullptr);
    const uint8_t group = frame.group_editor;
    ASSERT_TRUE(group);
    const struct {
        const char *menu;
        double block;
        bool group, kept;
    } cases[] = {
        {"editor", 0.0, true, false},
        {"currobjlist", 0.0, true, true},
        {"editormenu", 0.0, true, true},
        {"editor", 1.0, true, true},
        {"editor", 0.0, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " block " + std::to_string(c.block) +
                     (c.group ? "" : " editor off"));
        set_string(ed, C, c.menu);
        set_value(ed4(), W, c.block);
        frame.group_editor = c.group;
        backdrop->set_visible(true);
        frame.event_func_2480();
        EXPECT_EQ((backdrop->flags & VISIBLE) != 0, c.kept);
    }
    frame.group_editor = group;
    set_value(ed4(), W, 0.0);
    set_string(ed, C, "editor");
    backdrop->set_visible(false);
}

} // namespace
