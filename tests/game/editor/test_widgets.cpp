// The loop bodies that hold the editor's composite widgets together:
// thumbnails, letters, texts and icons follow their buttons by handle, hotbar
// thumbnails follow their slot number, a script empties hotbar slots, the
// current-object selector finds its button through the comma parser, and
// slider knobs turn the mouse into a value and sit where the value says.
#include "game/sheettest.h"

#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "run.h"

extern "C" {
#include <lua.h>
}

#include <string>
#include <vector>

using namespace sheet;

namespace
{

class EditorWidgets : public SheetTest
{
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        // Frame positions differ from stored ones on layer 1.
        frame.layers[1].x = 30;
        frame.layers[1].y = -20;
    }
};

// ---- thumbnails and attached objects -----------------------------------------

TEST_F(EditorWidgets, ThumbnailsSitOnTheirButtonPlusTheirTruncatedOffset)
{
    FrameObject *button = make(create_editorlevelbutton_203, -40, 70);
    FrameObject *going = make(create_editorlevelbutton_203, 300, 300);
    FrameObject *gone = make(create_editorlevelbutton_203, 400, 400);
    FrameObject *not_a_button = make(create_letter_49, 500, 500);
    struct Case {
        const char *what;
        double a;
        int x, y;
    };
    // Frame positions of the buttons: (-10, 50) and (330, 280).
    const Case level_cases[] = {{"its button", handle(button), -10, 50},
                                {"no object", -1.0, 7, 8},
                                {"zero", 0.0, 7, 8},
                                // Still in its list until the clean-up.
                                {"a button destroyed this tick", handle(going), 330, 280},
                                {"a button cleaned up", handle(gone), 7, 8},
                                {"no editor button", handle(not_a_button), 7, 8},
                                {"a made-up number", 12345.0, 7, 8}};
    gone->destroy();
    frame.clean_instances();
    going->destroy();
    for (const Case &c : level_cases) {
        SCOPED_TRACE(c.what);
        FrameObject *thumb = make(create_editorthumbnaillevel_339, 7, 8, 0);
        val(thumb, A) = c.a;
        val(thumb, B) = 100.0; // only the object thumbnail adds B and C
        run_over_all(TYPE_EDITORTHUMBNAILLEVEL_339, frame.foreach_instance_thumbnails_level,
                     &Frames::foreach_thumbnails_level_339_2_0);
        EXPECT_EQ(thumb->x, c.x);
        EXPECT_EQ(thumb->y, c.y);
        thumb->destroy();
    }
    // int(-10 + 3.7) = -6 and int(50 - 2) = 48, toward zero.
    FrameObject *thumb = make(create_editorthumbnailactive_321, 0, 0, 0);
    val(thumb, A) = handle(button);
    val(thumb, B) = 3.7;
    val(thumb, C) = -2.0;
    FrameObject *stray = make(create_editorthumbnailactive_321, 9, 9, 0);
    val(stray, A) = handle(gone);
    FrameObject *late = make(create_editorthumbnailactive_321, 9, 9, 0);
    val(late, A) = handle(going);
    run_over_all(TYPE_EDITORTHUMBNAILACTIVE_321, frame.foreach_instance_thumbnails,
                 &Frames::foreach_thumbnails_321_2_0);
    EXPECT_EQ(thumb->x, -6);
    EXPECT_EQ(thumb->y, 48);
    EXPECT_EQ(stray->x, 9);
    EXPECT_EQ(late->x, 330) << "its button was destroyed earlier in the tick";
    EXPECT_EQ(late->y, 280);
}

TEST_F(EditorWidgets, ASpriteThumbnailComesToTheFrontOfItsButtonOnlyInTheEditor)
{
    FrameObject *button = make(create_editorspritebutton_215, 100, 120);
    FrameObject *found = make(create_editorthumbnailsprite_340, 0, 0);
    FrameObject *lost = make(create_editorthumbnailsprite_340, 5, 6);
    make(create_letter_49, 0, 0); // in front of both
    val(found, A) = handle(button);
    FrameObject *level_button = make(create_editorlevelbutton_203, 0, 0);
    val(lost, A) = handle(level_button); // a button, but not a sprite button
    const uint32_t lost_depth = lost->depth;
    auto run = [&] {
        run_over_all(TYPE_EDITORTHUMBNAILSPRITE_340, frame.foreach_instance_sprite_thumbnail,
                     &Frames::foreach_sprite_thumbnail_340_2_0);
    };
    set_groups(false, true, false);
    run();
    EXPECT_EQ(found->x, 0) << "editor group off";
    set_groups(true, false, false);
    run();
    EXPECT_EQ(found->x, 100);
    EXPECT_EQ(found->y, 120);
    EXPECT_EQ(frame.layers[1].instances.front(), found) << "frontmost of its layer";
    EXPECT_EQ(lost->x, 5);
    EXPECT_EQ(lost->depth, lost_depth);
}

TEST_F(EditorWidgets, LettersTextsAndIconsMoveWithTheirEditorButton)
{
    FrameObject *button = make(create_editoreditorbutton_206, 70, 20);
    FrameObject *other = make(create_editoreditorbutton_206, 400, 400);
    FrameObject *letter = make(create_letter_49, 0, 0, 0);
    val(letter, A) = handle(button);
    val(letter, D) = 4.9;
    val(letter, E) = -0.5;
    FrameObject *free_letter = make(create_letter_49, 1, 2, 0);
    val(free_letter, A) = -1.0;
    FrameObject *text = make(create_hudcustomtext_319, 0, 0, 0);
    val(text, A) = handle(button);
    val(text, D) = 50.0; // the letters' offsets are not the text's
    val(text, E) = 2.0;
    val(text, F) = 3.0;
    FrameObject *icon = make(create_editorebuttonicon_345, 0, 0, 0);
    val(icon, A) = handle(button);
    FrameObject *other_icon = make(create_editorebuttonicon_345, 0, 0, 0);
    val(other_icon, A) = handle(other);
    auto run = [&] {
        run_over_all(TYPE_EDITOREDITORBUTTON_206, frame.foreach_instance_sidebar,
                     &Frames::foreach_sidebar_206_2_0);
    };
    set_groups(false, true, false);
    run();
    EXPECT_EQ(letter->x, 0) << "editor group off";
    set_groups(true, false, false);
    run();
    // The button's frame position is (100, 0).
    EXPECT_EQ(letter->x, 104);
    EXPECT_EQ(letter->y, 0) << "int(-0.5), toward zero";
    EXPECT_EQ(free_letter->x, 1);
    EXPECT_EQ(free_letter->y, 2);
    EXPECT_EQ(text->x, 102);
    EXPECT_EQ(text->y, 3);
    EXPECT_EQ(icon->x, 100);
    EXPECT_EQ(icon->y, 0);
    EXPECT_EQ(other_icon->x, 430);
    EXPECT_EQ(other_icon->y, 380);
    // Following a move on the next run.
    button->set_global_position(200, 10);
    run();
    EXPECT_EQ(icon->x, 200);
    EXPECT_EQ(letter->y, 9) << "int(10 - 0.5)";
}

TEST_F(EditorWidgets, HotbarThumbnailsFollowTheSlotWithTheirNumber)
{
    FrameObject *slot = make(create_editorhotbarbutton_351, 50, 60);
    val(slot, B) = 3.0;
    FrameObject *mine = make(create_editorthumbnailhotbar_353, 0, 0, 0);
    val(mine, B) = 3.0;
    FrameObject *near = make(create_editorthumbnailhotbar_353, 0, 0, 0);
    val(near, B) = 3.0000001;
    set_groups(true, false, false);
    run_over_all(TYPE_EDITORHOTBARBUTTON_351, frame.foreach_instance_hotbar,
                 &Frames::foreach_hotbar_351_2_0);
    EXPECT_EQ(mine->x, 80);
    EXPECT_EQ(mine->y, 40);
    EXPECT_EQ(near->x, 0) << "exact equality only";
}

// ---- emptying hotbar slots -----------------------------------------------------

// Stands in for the script-callable function: runs the loop over every slot
// with the script's arguments in place.
int remove_quickbar(lua_State *)
{
    LuaObject::SaveState state;
    LuaObject::pre_func_call(&state);
    ObjectList &slots = static_frames.instances[TYPE_EDITORHOTBARBUTTON_351];
    select_all(slots);
    static_frames.for_each(slots, static_frames.foreach_instance_removequickbar,
                           &Frames::foreach_removequickbar_351_2_0);
    return LuaObject::post_func_call(&state);
}

class Quickbar : public EditorWidgets
{
protected:
    ScriptFixture scripts;

    void SetUp() override
    {
        EditorWidgets::SetUp();
        LuaObject::add_function("test_removequickbar", remove_quickbar);
    }
    void TearDown() override
    {
        lua_pushnil(global_state);
        lua_setglobal(global_state, "test_removequickbar");
        EditorWidgets::TearDown();
    }
    FrameObject *slot(double number, const char *holds)
    {
        FrameObject *s = make(create_editorhotbarbutton_351, 0, 0);
        val(s, B) = number;
        set_string(s, A, holds);
        val(s, C) = 5.0;
        val(s, D) = 6.0;
        val(s, E) = 7.0;
        return s;
    }
    FrameObject *thumbnail(double number)
    {
        FrameObject *t = make(create_editorthumbnailhotbar_353, 0, 0);
        val(t, B) = number;
        set_string(t, A, "sprite");
        t->set_visible(true);
        return t;
    }
    static void remove(const char *name)
    {
        LuaObject::push_str(name);
        LuaObject::call_func("test_removequickbar");
    }
    static std::string contents(FrameObject *s)
    {
        return str(s, A) + "/" + std::to_string(int(val(s, C))) + "/" +
               std::to_string(int(val(s, D))) + "/" + std::to_string(int(val(s, E)));
    }
};

TEST_F(Quickbar, EverySlotHoldingTheNameWithAThumbnailIsEmptied)
{
    FrameObject *first = slot(1.0, "wall");
    FrameObject *second = slot(2.0, "wall");
    FrameObject *bare = slot(3.0, "wall");
    FrameObject *other = slot(4.0, "rock");
    FrameObject *t1 = thumbnail(1.0);
    FrameObject *t2a = thumbnail(2.0);
    FrameObject *t2b = thumbnail(2.0);
    FrameObject *t4 = thumbnail(4.0);
    remove("wall");
    EXPECT_EQ(contents(first), "/0/-1/-1");
    EXPECT_EQ(contents(second), "/0/-1/-1");
    EXPECT_EQ(contents(bare), "wall/5/6/7") << "no thumbnail: nothing changes";
    EXPECT_EQ(contents(other), "rock/5/6/7");
    for (FrameObject *t : {t1, t2a, t2b}) {
        EXPECT_EQ(str(t, A), "");
        EXPECT_FALSE(t->flags & VISIBLE);
    }
    EXPECT_EQ(str(t4, A), "sprite");
    EXPECT_TRUE(t4->flags & VISIBLE);
    // The name compares whole: a prefix or another case finds nothing.
    remove("roc");
    remove("Rock");
    EXPECT_EQ(contents(other), "rock/5/6/7");
    EXPECT_EQ(scripts.dialog_count(), 0);
}

// ---- the current-object selector -------------------------------------------

class Selector : public EditorWidgets
{
protected:
    StringParser *parser = nullptr;

    void SetUp() override
    {
        EditorWidgets::SetUp();
        parser = static_cast<StringParser *>(holder(TYPE_STRINGPARSERCOMMA_33));
        parser->add_delimiter(",");
    }
    std::string &pending() { return string_to_write(holder(TYPE_DATAEDITOR4_352), C); }
    FrameObject *target() { return holder(TYPE_DATAEDITOR3_323); }
    FrameObject *button(const char *text, double g, double h)
    {
        FrameObject *b = make(create_editorobjlistbutton_320, 0, 0);
        set_string(b, A, text);
        val(b, G) = g;
        val(b, H) = h;
        return b;
    }
    void run_first()
    {
        run_over_all(TYPE_EDITOROBJLISTBUTTON_320, frame.foreach_instance_positioncurrobjselector,
                     &Frames::foreach_positioncurrobjselector_320_2_0);
    }
};

TEST_F(Selector, TheButtonWhoseSecondPieceNamesThePendingObjectIsRecorded)
{
    struct Case {
        const char *button, *pending;
        bool found;
    } cases[] = {
        {"one,two", "two", true},         // parser text "one,two, two"
        {"x,two", "text_two", true},      // the name without "text_"
        {"x,text_two", "two", true},      // "text_" and the name
        {"two", "two", false},            // piece 2 is " two"
        {"x,text_two", "text_two", true}, // the same text
        {"x,two", "text_", false},        // piece 2 "two" is not ""
        {"x,TWO", "two", false},          // exact bytes
        {"x,text_", "", true},            // "text_" + the empty name
        {"x,", "", false},                // piece 2 " " is not ""
    };
    FrameObject *b = button("", 11.0, 12.0);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.button) + " / " + c.pending);
        set_string(b, A, c.button);
        pending() = c.pending;
        val(target(), U) = -5.0;
        set_string(target(), G, "before");
        run_first();
        if (c.found) {
            EXPECT_EQ(val(target(), U), 11.0);
            EXPECT_EQ(val(target(), V), 12.0);
            EXPECT_EQ(val(target(), W), handle(b));
            EXPECT_EQ(str(target(), G), c.button);
            EXPECT_EQ(pending(), "");
        } else {
            EXPECT_EQ(val(target(), U), -5.0);
            EXPECT_EQ(str(target(), G), "before");
            EXPECT_EQ(pending(), c.pending);
        }
    }
}

TEST_F(Selector, OnceOneButtonIsRecordedTheLaterOnesMatchNothing)
{
    // Walked newest first: the match, then a plain button, whose piece 2 is
    // a lone blank against the now empty name.
    button("plain", 1.0, 1.0);
    FrameObject *match = button("a,rock", 2.0, 2.0);
    pending() = "rock";
    run_first();
    EXPECT_EQ(val(target(), W), handle(match));
    EXPECT_EQ(str(target(), G), "a,rock");
    EXPECT_EQ(parser->get_element(2), " ") << "left by the last button walked";

    // The second loop only loads the parser, for each button in turn.
    pending() = "rock";
    run_over_all(TYPE_EDITOROBJLISTBUTTON_320, frame.foreach_instance_positioncurrobjselector2,
                 &Frames::foreach_positioncurrobjselector2_320_2_0);
    EXPECT_EQ(parser->value, "plain, rock");
    EXPECT_EQ(pending(), "rock");
    EXPECT_EQ(str(target(), G), "a,rock");
}

// ---- sliders -----------------------------------------------------------------

class Sliders : public EditorWidgets
{
protected:
    Active *slider = nullptr;
    FrameObject *knob = nullptr;
    int saved_mouse_x = 0;

    void SetUp() override
    {
        EditorWidgets::SetUp();
        saved_mouse_x = GameManager::mouse_x;
        val(holder(TYPE_DATASPRITE_252), I) = 100.0;
        slider = make<Active>(create_editorslider_226, 170, 220);
        val(slider, G) = 0.0;
        val(slider, H) = 100.0;
        knob = make(create_editorsliderknob_227, 0, 0, 2);
        val(knob, B) = handle(slider);
    }
    void TearDown() override
    {
        GameManager::mouse_x = saved_mouse_x;
        EditorWidgets::TearDown();
    }
    void drag(bool held)
    {
        if (held)
            knob->alterables->flags |= 1u << 1;
        else
            knob->alterables->flags &= ~(1u << 1);
    }
    // The mouse dx frame pixels right of the slider's left edge.
    void mouse_at(int dx)
    {
        GameManager::mouse_x = slider->get_box_index(0) + dx - frame.off_x;
    }
    void run()
    {
        run_over_all(TYPE_EDITORSLIDERKNOB_227, frame.foreach_instance_sliders,
                     &Frames::foreach_sliders_227_2_0);
    }
};

TEST_F(Sliders, ADraggedKnobSetsTheValueRoundedHalfUpAndClamped)
{
    struct Case {
        double low, high;
        int dx;
        double value;
    } cases[] = {
        {0, 100, 50, 50},   // f = 0.5
        {0, 100, 150, 100}, // v = 150, clamped
        {0, 100, -20, 0},   // left of the slider
        {0, 50, 99, 50},    // v = 49.5 goes up
        {0, 50, 97, 49},    // v = 48.5 goes up too
        {10, 20, 33, 13},   // 10 + 10 x 0.33 = 13.3
        {-10, 10, 1, -10},  // -10 + 20 x 0.01 = -9.8 rounds to -10
    };
    drag(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dx);
        val(slider, G) = c.low;
        val(slider, H) = c.high;
        mouse_at(c.dx);
        run();
        EXPECT_EQ(val(slider, F), c.value);
    }
}

TEST_F(Sliders, TheKnobSitsWhereTheValueSaysAndRecordsItsPlace)
{
    // Frame position of the slider: (200, 200); scale 1.5 makes it 150 wide.
    slider->x_scale = 1.5f;
    val(slider, F) = 25.0;
    drag(false);
    mouse_at(140);
    run();
    EXPECT_EQ(val(slider, F), 25.0) << "not dragged: the value stays";
    // int(200 + 150 x 0.25) = 237.
    EXPECT_EQ(frame_x(knob), 237);
    EXPECT_EQ(frame_y(knob), 200);
    EXPECT_EQ(val(knob, R), 237.0);
    EXPECT_EQ(val(knob, S), 200.0);

    // The drag and the placing in one run: 1.5 x 100 x 100 = 15000, so 90
    // pixels give f = 0.6, F = 60 and the knob at 200 + 150 x 0.6 = 290.
    drag(true);
    mouse_at(90);
    run();
    EXPECT_EQ(val(slider, F), 60.0);
    EXPECT_EQ(frame_x(knob), 290);

    // Minimum and maximum equal: the knob at the slider's own x.
    val(slider, G) = val(slider, H) = val(slider, F) = 40.0;
    drag(false);
    run();
    EXPECT_EQ(frame_x(knob), 200);
}

TEST_F(Sliders, AKnobWithoutItsSliderIsNeitherDraggedNorPlaced)
{
    drag(true);
    mouse_at(50);
    knob->set_global_position(3, 4);
    for (double b : {-1.0, 0.0, handle(knob)}) {
        val(knob, B) = b;
        run();
        EXPECT_EQ(frame_x(knob), 3) << b;
        EXPECT_EQ(val(slider, F), 0.0) << b;
    }
    // A slider destroyed earlier in the tick is in its list until the
    // clean-up: it still takes the drag and places its knob.
    val(knob, B) = handle(slider);
    slider->destroy();
    run();
    EXPECT_EQ(val(slider, F), 50.0);
    EXPECT_EQ(frame_x(knob), frame_x(slider) + 50);
    frame.clean_instances();
    knob->set_global_position(3, 4);
    run();
    EXPECT_EQ(frame_x(knob), 3) << "the slider is gone";
}

TEST_F(Sliders, KnobsFollowTheirSliderWhenTheMenuScrolls)
{
    FrameObject *other = make(create_editorsliderknob_227, 0, 7, 2);
    val(other, B) = -1.0;
    val(slider, S) = 15.0;
    val(holder(TYPE_DATAEDITOR2_241), Z) = -4.5;
    run_over_all(TYPE_EDITORSLIDER_226, frame.foreach_instance_slider_slide,
                 &Frames::foreach_slider_slide_226_2_0);
    // int(15 - 4.5) = 10, toward zero; S takes the slider's frame y.
    EXPECT_EQ(frame_y(knob), 10);
    EXPECT_EQ(val(knob, S), 200.0);
    EXPECT_EQ(frame_y(other), 7);
}

} // namespace
