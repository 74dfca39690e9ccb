// Hover tooltips through their events in sheet order, with the menu
// cursor (the pointer needs pictures to rest on: test_sheet_sample drives
// it on the sample): the hover count (shown on the 91st tick), what resets
// it, the right click and the pad's request, and where the text and its
// strip go, kept inside the frame.
#include "game/loopharness.h"

#include "objects/tuvo/tuvo_text.h"
#include "run.h"

#include <string>

using namespace sheet;

namespace
{

const char *const FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Tooltips : public LoopFrame
{
protected:
    FrameObject *state = nullptr, *strip = nullptr, *cursor = nullptr;

    void SetUp() override
    {
        LoopFrame::SetUp();
        tuvo_set_font_path(FONT);
        draw_commands.clear();
        state = data(TYPE_DATAEDITOR3_323);
        strip = data(TYPE_EDITORTOOLTIPBACKGROUND_329);
        cursor = data(TYPE_INTROSELECTOR_193);
        set_string(data(TYPE_DATAEDITOR_194), C, "settings");
    }
    void TearDown() override
    {
        GameManager::mouse.clear();
        GameManager::mouse_x = GameManager::mouse_y = 0;
        draw_commands.clear();
        tuvo_reset_text();
        LoopFrame::TearDown();
    }
    FrameObject *element(const char *name, const char *tip, int x, int y)
    {
        FrameObject *b = make(create_editoreditorbutton_206, x, y);
        set_string(b, A, name);
        set_string(b, F, tip);
        b->set_visible(true);
        return b;
    }
    void cursor_on(const char *name)
    {
        set_value(data(TYPE_DATACONTROLSEDITOR_343), C, 1);
        set_value(data(TYPE_DATAGENERAL2_153), F, 1);
        set_string(data(TYPE_DATAEDITOR2_241), C, name);
    }
    // One tick: the system pass's right click, then the per-tick events.
    // True when the tooltip was drawn in it.
    bool tick()
    {
        draw_commands.clear();
        frame.event_func_2822();
        for (auto event : {&Frames::event_func_2815, &Frames::event_func_2816,
                           &Frames::event_func_2817, &Frames::event_func_2818,
                           &Frames::event_func_2819, &Frames::event_func_2820,
                           &Frames::event_func_2821, &Frames::event_func_2823,
                           &Frames::event_func_2824, &Frames::event_func_2825,
                           &Frames::event_func_2826})
            (frame.*event)();
        GameManager::mouse.update();
        const bool drawn = (strip->flags & VISIBLE) != 0;
        EXPECT_EQ(drawn, draw_commands.size() == 1u) << "strip and text together";
        return drawn;
    }
    // The tick (from 1) on which the tooltip first shows, 0 within limit.
    int first_shown(int limit)
    {
        for (int t = 1; t <= limit; t++)
            if (tick())
                return t;
        return 0;
    }
};

TEST_F(Tooltips, TheCursorShowsItOnThe91stTickAndANewElementCountsAfresh)
{
    element("a", "tip a", 200, 200);
    element("b", "tip b", 400, 200);
    cursor_on("a");
    EXPECT_EQ(first_shown(100), 91);
    EXPECT_TRUE(tick()) << "and stays";
    ASSERT_EQ(draw_commands.size(), 1u);
    EXPECT_EQ(draw_commands[0].text, "tip a");
    EXPECT_EQ(draw_commands[0].size, 14);
    cursor_on("b");
    EXPECT_EQ(first_shown(100), 91) << "a new element counts from 0";

    // While the editor tutorial locks the pointer out, the cursor works.
    set_value(data(TYPE_DATAEDITOR4_352), W, 1);
    cursor_on("a");
    EXPECT_EQ(first_shown(100), 91);
}

TEST_F(Tooltips, NoTooltipTextOrAHiddenElementGivesNoCandidate)
{
    FrameObject *a = element("a", "tip", 200, 200);
    element("p", "", 400, 200);
    cursor_on("a");
    for (int i = 0; i < 20; i++)
        tick();
    EXPECT_EQ(value(state, Z), 19.0) << "0 on the first tick, then one a tick";
    cursor_on("p");
    tick();
    EXPECT_EQ(value(state, Z), 0.0) << "the count restarts";
    EXPECT_EQ(value(state, F), 0.0);

    cursor_on("a");
    tick();
    set_flag(a, 8, true);
    a->set_visible(false);
    EXPECT_FALSE(tick());
    EXPECT_FALSE(flag(a, 8)) << "hidden elements lose their mark";
    EXPECT_EQ(value(state, F), 0.0);
    // Without the menu cursor shown, the selected button gives nothing.
    a->set_visible(true);
    set_value(data(TYPE_DATAGENERAL2_153), F, 0);
    tick();
    EXPECT_EQ(value(state, F), 0.0);
}

TEST_F(Tooltips, ARightClickOrThePadShowsItAtOnceOnAKnownCandidate)
{
    element("a", "tip", 200, 200);
    cursor_on("a");
    GameManager::mouse.add(3);
    EXPECT_FALSE(tick()) << "not on the first tick on a new element";
    EXPECT_FALSE(tick()) << "held, not pressed";
    GameManager::mouse.remove(3);
    GameManager::mouse.update();
    GameManager::mouse.add(3);
    EXPECT_TRUE(tick());
    GameManager::mouse.remove(3);

    const struct {
        const char *menu;
        bool shown;
    } rows[] = {{"settings", true}, {"currobjlist", true}, {"editor", false}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.menu);
        set_string(data(TYPE_DATAEDITOR_194), C, r.menu);
        // The object list lets the cursor give a candidate only when locked.
        set_value(state, X, 1);
        cursor_on("");
        tick(); // no candidate: all reset
        cursor_on("a");
        tick();
        tick();
        set_value(data(TYPE_DATACONTROLSEDITOR2_344), L, 1);
        EXPECT_EQ(tick(), r.shown);
        set_value(data(TYPE_DATACONTROLSEDITOR2_344), L, 0);
    }
}

TEST_F(Tooltips, TheTextAndStripStayInsideTheFrame)
{
    // Wide enough to be pulled in from the right edge.
    const std::string tip = "A tooltip that is wide enough to meet the edge";
    const int w = tuvo_text_width(tip, 14);
    ASSERT_GT(w, 146);
    FrameObject *a = element("a", tip.c_str(), 0, 0);
    cursor_on("a");
    const struct {
        int x, y;
        int tx, ty;
    } rows[] = {
        {700, 200, 854 - w - 8, 188},
        {3, 10, 16, 16},
        {100, 478, 108, 464},
        {100, 29, 108, 17},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.x * 1000 + r.y);
        cursor->set_global_position(r.x, r.y);
        set_value(state, H, 1);
        set_value(state, F, handle(a));
        set_value(state, G, handle(a));
        ASSERT_TRUE(tick());
        EXPECT_EQ(draw_commands[0].x, r.tx);
        EXPECT_EQ(draw_commands[0].y, r.ty);
        EXPECT_FALSE(draw_commands[0].centred);
        EXPECT_EQ(draw_commands[0].r, 255);
        EXPECT_EQ(frame_x(strip), r.tx - 2);
        EXPECT_EQ(frame_y(strip), r.ty - 13);
        Active *s = static_cast<Active *>(strip);
        EXPECT_FLOAT_EQ(s->x_scale, float((w + 4) * 0.25));
        EXPECT_FLOAT_EQ(s->y_scale, 4.5f);
    }
}

} // namespace
