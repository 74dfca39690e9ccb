// The menu's per-tick looks on the generated frame: the cursor by kind
// beside or over the selected button, the pointer looks and the pressed
// look, the hover click rules without focus, the disabled tint, the slide's
// snap, the free-moving motion, the reselect call and the "always" hook;
// the button pieces and the level icons' number labels.
#include "game/loopharness.h"
#include "run.h"

#include <gtest/gtest.h>

#include <string>

using namespace sheet;

namespace
{

// The loops asked for by the events since SetUp, in the order of asking. The hook below writes it
// and the slide test reads it.
std::vector<FastLoop> starts;
// Stands in for the fast loops through loop_hook. Returning true tells the frame that the loop has
// been dealt with, so its body does not run and a test sees the request without its effects.
bool stand_in(Frames *, FastLoop loop)
{
    starts.push_back(loop);
    return true;
}

// The lettered values of the shared data objects are both the input and the output here: a test
// sets some, runs tick() and reads the objects back. SetUp has to run the base class first,
// because data() looks the objects up on the frame it builds.
class MenuLooks : public LoopFrame
{
protected:
    FrameObject *general2, *editor2, *editor3, *editor4, *cursor;
    // The pointer position is static in GameManager and outlives the frame, so it is saved here
    // and put back in TearDown.
    int saved_mouse_x = 0, saved_mouse_y = 0;

    void SetUp() override
    {
        LoopFrame::SetUp();
        general2 = data(TYPE_DATAGENERAL2_153);
        editor2 = data(TYPE_DATAEDITOR2_241);
        editor3 = data(TYPE_DATAEDITOR3_323);
        editor4 = data(TYPE_DATAEDITOR4_352);
        cursor = data(TYPE_INTROSELECTOR_193);
        saved_mouse_x = GameManager::mouse_x;
        saved_mouse_y = GameManager::mouse_y;
        // Far outside the frame, so no button made by a test lies under the pointer unless the
        // test moves it there.
        GameManager::mouse_x = GameManager::mouse_y = -1000;
        starts.clear();
        loop_hook = stand_in;
        // Done last, so that record() holds just the calls that the test itself causes.
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        loop_hook = nullptr;
        GameManager::mouse_x = saved_mouse_x;
        GameManager::mouse_y = saved_mouse_y;
        LoopFrame::TearDown();
    }
    // Makes a shown button whose name in A is what the cursor's events compare with the selected
    // name in C of editor2. Two buttons may carry the same name.
    FrameObject *button(const char *name, int x, int y)
    {
        FrameObject *b = make(create_editoreditorbutton_206, x, y);
        set_string(b, A, name);
        b->set_visible(true);
        return b;
    }
    // Slides, cursor, looks and tints of one tick in sheet order.
    void tick()
    {
        // Raised before the events, so that each call stands for a tick of its own.
        frame.update_count++;
        // The order matters, since later events read what earlier ones wrote: a button is placed
        // with the slide's offset before the offset is snapped to 0. The table runs without a gap
        // from 2664 to 2711.
        static void (Frames::*const events[])() = {
            &Frames::event_func_2664, &Frames::event_func_2665, &Frames::event_func_2666,
            &Frames::event_func_2667, &Frames::event_func_2668, &Frames::event_func_2669,
            &Frames::event_func_2670, &Frames::event_func_2671, &Frames::event_func_2672,
            &Frames::event_func_2673, &Frames::event_func_2674, &Frames::event_func_2675,
            &Frames::event_func_2676, &Frames::event_func_2677, &Frames::event_func_2678,
            &Frames::event_func_2679, &Frames::event_func_2680, &Frames::event_func_2681,
            &Frames::event_func_2682, &Frames::event_func_2683, &Frames::event_func_2684,
            &Frames::event_func_2685, &Frames::event_func_2686, &Frames::event_func_2687,
            &Frames::event_func_2688, &Frames::event_func_2689, &Frames::event_func_2690,
            &Frames::event_func_2691, &Frames::event_func_2692, &Frames::event_func_2693,
            &Frames::event_func_2694, &Frames::event_func_2695, &Frames::event_func_2696,
            &Frames::event_func_2697, &Frames::event_func_2698, &Frames::event_func_2699,
            &Frames::event_func_2700, &Frames::event_func_2701, &Frames::event_func_2702,
            &Frames::event_func_2703, &Frames::event_func_2704, &Frames::event_func_2705,
            &Frames::event_func_2706, &Frames::event_func_2707, &Frames::event_func_2708,
            &Frames::event_func_2709, &Frames::event_func_2710, &Frames::event_func_2711,
        };
        for (auto e : events)
            (frame.*e)();
    }
};

TEST_F(MenuLooks, TheCursorStandsByTheSelectedButtonInItsKindsLook)
{
    // With F at 1 the menu is driven by selection and the cursor stands by the chosen button. The
    // reselect test sets it to 0 for a menu driven by the pointer.
    value(general2, F) = 1;
    button("play", 300, 200);
    FrameObject *newer = button("play", 400, 100);
    set_string(editor2, C, "play");
    // F and G of editor2 are the cursor's offset from the button for the three kinds below: 400 +
    // 3 = 403 across and 100 - 2 = 98 down.
    value(editor2, F) = 3;
    value(editor2, G) = -2;
    struct Row {
        const char *kind;
        int direction;
    };
    for (const Row &row : {Row{"cursor", 1}, Row{"bigcursor", 2}, Row{"longcursor", 3}}) {
        SCOPED_TRACE(row.kind);
        set_string(editor3, F, row.kind);
        tick();
        EXPECT_EQ(frame_x(cursor), 403) << "the newer of two buttons of the name";
        EXPECT_EQ(frame_y(cursor), 98);
        EXPECT_EQ(cursor->get_direction(), row.direction);
        EXPECT_TRUE(cursor->flags & VISIBLE);
    }
    set_string(editor3, F, "");
    tick();
    // This look stands at the button's left edge instead of its centre. The sum is left - 14.4 +
    // 3, cut to a whole number: a left edge of 380 would give 368.6 and so 368.
    const int left = newer->get_box_index(0);
    EXPECT_EQ(frame_x(cursor), int(24 * -0.6 + left + 3));
    EXPECT_EQ(cursor->get_direction(), 0);

    // No visible button of the name: the cursor hides in the same tick.
    each(&frame, TYPE_EDITOREDITORBUTTON_206, [](FrameObject *o) { o->set_visible(false); });
    tick();
    EXPECT_FALSE(cursor->flags & VISIBLE);

    // A cursor hold keeps it as it was for that tick.
    newer->set_visible(true);
    // The button is visible again, so without the hold this tick would show the cursor.
    value(cursor, B) = 1;
    tick();
    EXPECT_FALSE(cursor->flags & VISIBLE);
    // The tick that obeys the hold also uses it up, which is why the next tick shows the cursor
    // with no further change by the test.
    EXPECT_EQ(value(cursor, B), 0.0);
    tick();
    EXPECT_TRUE(cursor->flags & VISIBLE);
}

// The hovered look needs the pointer over a drawn shape: the sample's end
// to end test shows it. Here: the pressed look, the disabled button, the
// hover mark.
TEST_F(MenuLooks, ThePressedLookLastsFiveTicksADisabledButtonKeepsItsLook)
{
    FrameObject *b = button("play", 300, 200);
    FrameObject *disabled = button("off", 100, 100);
    // M at 1 disables a button. Its look 2 must outlast the tick, while the enabled button beside
    // it loses its look.
    value(disabled, M) = 1;
    disabled->set_direction(2, true);
    // A look other than 0 to begin with, so that the 0 found after the tick is known to come from
    // the events.
    b->set_direction(1, true);
    tick();
    EXPECT_EQ(b->get_direction(), 0) << "not under the pointer";
    EXPECT_EQ(disabled->get_direction(), 2) << "a disabled button keeps its look";
    // The disabled tint is palette cell (0, 1).
    EXPECT_EQ(disabled->blend_color.r, palette_pixel(0, 1).r);
    EXPECT_EQ(disabled->blend_color.g, palette_pixel(0, 1).g);

    // N is how many ticks the pressed look 2 lasts. Seven ticks are run for a count of 5, so that
    // both the last pressed tick and the return to look 0 are seen.
    value(b, N) = 5;
    value(b, O) = 1;
    std::vector<int> looks;
    for (int t = 0; t < 7; t++) {
        tick();
        EXPECT_EQ(value(b, O), 0.0) << "the clicked mark lasts its tick";
        looks.push_back(b->get_direction());
    }
    EXPECT_EQ(looks, (std::vector<int>{2, 2, 2, 2, 2, 0, 0}));

    // Flag 6 on a button holds back its hover click. A tick in the normal look clears it and a
    // tick while hidden sets it, so a menu that opens under a resting pointer makes no click.
    set_flag(b, 6, true);
    tick();
    EXPECT_FALSE(flag(b, 6)) << "back in the normal look, the hover may click again";
    b->set_visible(false);
    tick();
    EXPECT_TRUE(flag(b, 6)) << "a hidden button stays silent when it shows";
}

TEST_F(MenuLooks, TheSlideSnapsWithinTwoPixels)
{
    FrameObject *b = button("play", 0, 0);
    // R and S hold the button's home position. The slide's offsets, Y and Z of editor2, are added
    // to them to place it.
    value(b, R) = 100;
    value(b, S) = 50;
    // Just outside the snapping range of 2, so the offset stays and no loop is asked for. The
    // place is 100 - 2.01 = 97.99, cut to 97.
    value(editor2, Y) = -2.01;
    tick();
    EXPECT_EQ(frame_x(b), 97);
    EXPECT_EQ(value(editor2, Y), -2.01);
    EXPECT_TRUE(starts.empty());

    // Inside the range. The button is first placed at 100 + 1.5 = 101.5, cut to 101, then the
    // offset becomes 0 and LOOP_FIXPOS is requested. The hook swallows that loop, so the button is
    // still at 101 when it is read.
    value(editor2, Y) = 1.5;
    // C of editor4 chooses which set of elements slides. Set 0 holds the plain buttons and set 1
    // the object-list buttons.
    value(editor4, C) = 0;
    tick();
    EXPECT_EQ(frame_x(b), 101) << "placed with the offset before the snap";
    EXPECT_EQ(value(editor2, Y), 0.0);
    EXPECT_EQ(starts, (std::vector<FastLoop>{LOOP_FIXPOS}));
    tick();
    EXPECT_EQ(starts.size(), 1u) << "offset 0: nothing more";

    // Sliding set 1 moves the object-list buttons only, hidden ones too.
    FrameObject *item = make(create_editorobjlistbutton_320, 0, 0);
    item->set_visible(false);
    value(item, R) = 10;
    value(editor4, C) = 1;
    // The item was given no home in S, so the 30 expected below is the offset alone, while the
    // button of set 0 keeps its 50.
    value(editor2, Z) = 30;
    tick();
    EXPECT_EQ(frame_y(item), 30);
    EXPECT_EQ(frame_y(b), 50) << "set 0 elements stay";
}

TEST_F(MenuLooks, FreeMovingObjectsStepAFifthOfTheirVelocity)
{
    FrameObject *effect = make(create_effectsmoke_101, 100, 50);
    // A was not set, so the events first take the object up: A becomes 1 and D takes its x. Then D
    // moves by a fifth of B, 100 + 10 / 5 = 102, and the object is placed there.
    value(effect, B) = 10;
    FrameObject *idle = make(create_effectsmoke_101, 10, 10);
    // Neither the value of a new object nor the 1 of a running one, so the events pass this object
    // by although it has a velocity.
    value(idle, A) = 0.5;
    value(idle, B) = 10;
    // In sheet order, for the set-up and the first step both fall within this single pass.
    for (auto e : {&Frames::event_func_2951, &Frames::event_func_2952, &Frames::event_func_2953,
                   &Frames::event_func_2954, &Frames::event_func_2955, &Frames::event_func_2956})
        (frame.*e)();
    EXPECT_EQ(value(effect, A), 1.0);
    EXPECT_EQ(value(effect, D), 102.0);
    EXPECT_EQ(frame_x(effect), 102);
    EXPECT_EQ(frame_x(idle), 10);
    EXPECT_EQ(value(idle, A), 0.5);
}

TEST_F(MenuLooks, TheReselectNameLivesOneTickAndTheAlwaysHookRunsEveryTick)
{
    value(general2, F) = 1;
    set_string(editor4, I, "settings");
    // The hook is given the time in thousandths, so 1.25 arrives as 1250.
    frame.frame_time = 1.25;
    tick();
    EXPECT_EQ(ScriptFixture::record(), "findmenupos(settings);do_mod_hook(always,{1250})");
    EXPECT_EQ(string(editor4, I), "");
    ScriptFixture::reset();
    value(general2, F) = 0;
    set_string(editor4, I, "settings");
    tick();
    EXPECT_EQ(ScriptFixture::record(), "do_mod_hook(always,{1250})");
    EXPECT_EQ(string(editor4, I), "") << "dropped while the pointer drives the menus";
}

} // namespace

namespace
{

// Tints, button pieces and level labels of one tick, in sheet order.
class MenuPieces : public MenuLooks
{
protected:
    // Runs the tint, piece and label events by number. The clean-up at the end takes objects
    // marked for destruction off the frame, so that a count made afterwards holds the living ones.
    void pieces_tick()
    {
        frame.update_count++;
        for (int n = 2711; n <= 2727; n++)
            call_event(n);
        frame.clean_instances();
    }
    // Takes n from 2711 to 2727 and uses n - 2711 as the index, so 2727 reads the last entry, 16.
    // The range is not checked: a caller that goes further must extend the table first.
    void call_event(int n)
    {
        static void (Frames::*const events[])() = {
            &Frames::event_func_2711, &Frames::event_func_2712, &Frames::event_func_2713,
            &Frames::event_func_2714, &Frames::event_func_2715, &Frames::event_func_2716,
            &Frames::event_func_2717, &Frames::event_func_2718, &Frames::event_func_2719,
            &Frames::event_func_2720, &Frames::event_func_2721, &Frames::event_func_2722,
            &Frames::event_func_2723, &Frames::event_func_2724, &Frames::event_func_2725,
            &Frames::event_func_2726, &Frames::event_func_2727,
        };
        (frame.*events[n - 2711])();
    }
    FrameObject *icon(int x, int y, double status, double number, double style)
    {
        FrameObject *o = make(create_level_85, x, y);
        set_value(o, L, status);
        set_value(o, M, number);
        set_value(o, N, style);
        set_string(o, I, "5,6");
        return o;
    }
    // Collected anew at each call, because the events make and remove labels between ticks.
    std::vector<FrameObject *> labels()
    {
        std::vector<FrameObject *> out;
        each(&frame, TYPE_EDITORLEVELNUM_152, [&](FrameObject *o) { out.push_back(o); });
        return out;
    }
    // A label stores its owner's fixed value as a number in A, so the owner is converted in the
    // same way before the two are compared. The result is null when no label belongs to it.
    FrameObject *label_of(FrameObject *owner)
    {
        for (FrameObject *l : labels())
            if (value(l, A) == double(FixedValue(owner)))
                return l;
        return nullptr;
    }
    // Compares red, green and blue and leaves the alpha out.
    static bool same_colour(FrameObject *o, BaseColor c)
    {
        return o->blend_color.r == c.r && o->blend_color.g == c.g && o->blend_color.b == c.b;
    }
};

TEST_F(MenuPieces, EachLevelIconGetsOneLabelThatFollowsItsStatusAndDiesWithIt)
{
    FrameObject *general = data(TYPE_DATAGENERAL_1);
    // C of the general data at 0 is the map and 5 is the level editor. The rules for hiding a
    // label differ between the two.
    set_value(general, C, 0.0);
    FrameObject *done = icon(100, 60, 3, 4, 2);
    FrameObject *locked = icon(200, 60, 1, 7, 0);
    FrameObject *open = icon(300, 60, 2, 9, -2);
    pieces_tick();
    // The second tick is there to show that an icon which already has a label does not get
    // another.
    pieces_tick();
    ASSERT_EQ(labels().size(), 3u) << "one label per icon, made once";
    FrameObject *l_done = label_of(done), *l_locked = label_of(locked), *l_open = label_of(open);
    // Stops the test here if a label is missing, since the lines below read through these
    // pointers.
    ASSERT_TRUE(l_done && l_locked && l_open);
    EXPECT_EQ(done->get_direction(), 16);
    EXPECT_EQ(locked->get_direction(), 0);
    EXPECT_EQ(frame_x(l_done), 100);
    EXPECT_EQ(frame_y(l_done), 60);
    EXPECT_EQ(value(l_done, B), 4.0);
    // The icon's text "5,6" has been split at the comma into the two numbers F and G, from which
    // the colour is then looked up.
    EXPECT_EQ(value(l_done, F), 5.0);
    EXPECT_EQ(value(l_done, G), 6.0);
    EXPECT_TRUE(same_colour(l_done, palette_pixel(5, 6))) << "status 3: the icon's own cell";
    EXPECT_TRUE(same_colour(l_open, palette_pixel(0, 3))) << "status 2: cell (0, 3)";
    EXPECT_TRUE(l_done->flags & VISIBLE);
    EXPECT_FALSE(l_locked->flags & VISIBLE) << "status 1 hides the label on the map";
    EXPECT_FALSE(l_open->flags & VISIBLE) << "style -2 shows no label";

    // In the level editor every label but style -2 shows.
    set_value(general, C, 5.0);
    pieces_tick();
    EXPECT_TRUE(l_locked->flags & VISIBLE);
    EXPECT_FALSE(l_open->flags & VISIBLE);

    // The label follows its icon, and the sweep after the icon is gone ends it.
    set_value(general, C, 0.0);
    done->set_x(140);
    pieces_tick();
    EXPECT_EQ(frame_x(l_done), 140);
    // The icon has to be off the frame before the tick, so that the sweep no longer finds the
    // owner of the label.
    locked->destroy();
    frame.clean_instances();
    pieces_tick();
    EXPECT_EQ(labels().size(), 2u);
    EXPECT_EQ(label_of(locked), nullptr);
}

TEST_F(MenuPieces, AnUnownedLabelIsLeftToTheMapRulesOnly)
{
    set_value(data(TYPE_DATAGENERAL_1), C, 0.0);
    FrameObject *free = make(create_editorlevelnum_152, 50, 50);
    // A at 0 means no owner. The label then keeps the style set in C and the status set in E, as
    // there is no icon to supply them.
    set_value(free, A, 0.0);
    set_value(free, C, -2.0);
    set_value(free, E, 1.0);
    free->set_visible(true);
    pieces_tick();
    ASSERT_EQ(labels().size(), 1u) << "never swept";
    EXPECT_FALSE(free->flags & VISIBLE) << "status 1 or less hides it on the map";
    set_value(free, C, 0.0);
    set_value(free, E, 2.0);
    pieces_tick();
    EXPECT_TRUE(free->flags & VISIBLE);
    // The status stays at 2, so just the style changes. The same style hid the label that had an
    // owner in the test above.
    set_value(free, C, -2.0);
    pieces_tick();
    EXPECT_TRUE(free->flags & VISIBLE) << "the style rules leave an unowned label alone";
}

TEST_F(MenuPieces, ButtonEdgesStandAroundTheirButtonAndTheSEdgeFollowsItsButton)
{
    set_value(data(TYPE_DATASPRITE_252), I, 24.0);
    FrameObject *b = button("play", 300, 200);
    b->set_direction(3, true);
    FrameObject *corner = make(create_editorbuttonuledge_243, 0, 0);
    // A piece finds its button through the button's fixed value in A. B and C are the side it
    // stands on, D and E the button's size in units of I.
    set_value(corner, A, double(FixedValue(b)));
    set_value(corner, B, -1.0);
    set_value(corner, C, -1.0);
    set_value(corner, D, 3.0);
    set_value(corner, E, 2.0);
    FrameObject *s = make(create_editorbuttonsedge_282, 0, 0);
    set_value(s, A, double(FixedValue(b)));
    // Q on the button asks for its S edge. Without it the edge is hidden although the button
    // shows.
    set_value(b, Q, 1.0);
    pieces_tick();
    // -1 x 24 x 0.5 x 3 = -36 across, and with C and E -1 x 24 x 0.5 x 2 = -24 down, both from the
    // button's centre.
    EXPECT_EQ(frame_x(corner), 300 - 36) << "B x I x 0.5 x D";
    EXPECT_EQ(frame_y(corner), 200 - 24);
    EXPECT_EQ(corner->get_direction(), 3);
    EXPECT_TRUE(same_colour(s, palette_pixel(0, 3)));
    EXPECT_EQ(value(s, P), 1.0);
    EXPECT_TRUE(s->flags & VISIBLE);
    set_value(b, Q, 0.0);
    pieces_tick();
    EXPECT_FALSE(s->flags & VISIBLE) << "the button no longer asks for it";
    // Q is asked for again, so that the hidden button is the one reason left for hiding the edge.
    set_value(b, Q, 1.0);
    b->set_visible(false);
    pieces_tick();
    EXPECT_EQ(value(s, C), 1.0);
    EXPECT_FALSE(s->flags & VISIBLE) << "a hidden button hides its piece";
}

} // namespace
