// The for-each bodies over menu buttons and interface objects: removing a
// button with its parts, edge pieces, sliding with the menu, custom-font
// captions, the button groups and scroll areas handed to the scripts,
// slider values and control hints.
#include "game/loopharness.h"

#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/tuvo/tuvo_text.h"

#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Runs single loop bodies over hand-made objects, without input or whole ticks. A test makes the
// objects, narrows a type's or qualifier's list with select_where or select_all, then hands that
// list to frame.for_each with the body under test; removal and button groups go through
// ScriptFixture::keep as script calls instead. Results are read from positions, flags, values,
// queued text or recorded script arguments. going() counts an object as removed once it is marked
// as destroying or fading, so a test can check it before clean_instances() runs.
bool going(FrameObject *obj)
{
    return (obj->flags & (DESTROYING | FADEOUT)) != 0;
}

class ButtonLoops : public LoopFrame
{
protected:
    // The link from a part to its button is the button's handle in the part's A. The loops find a
    // button's parts through it, so a part made without it belongs to nothing.
    FrameObject *part_of(FrameObject *(*create)(int, int), FrameObject *owner)
    {
        FrameObject *p = make(create);
        set_value(p, A, handle(owner));
        return p;
    }
    // Layer 2 is scrolled, so frame and stored positions differ.
    void scroll_layer()
    {
        // Frame position is stored position plus this offset: an object stored at (70, 60) on
        // layer 2 stands at (100, 50) in the frame.
        frame.layers[2].x = 30;
        frame.layers[2].y = -10;
    }
};

TEST_F(ButtonLoops, RemovingAButtonByNameTakesItsPartsAlongAndLeavesHiddenOnes)
{
    FrameObject *play = make(create_editoreditorbutton_206);
    set_string(play, A, "play");
    // A second kind of button under the same name: one removal call has to take both.
    FrameObject *letter_button = make(create_editorletterbutton_198);
    set_string(letter_button, A, "play");
    FrameObject *hidden = make(create_editoreditorbutton_206);
    set_string(hidden, A, "play");
    hidden->set_visible(false);
    FrameObject *other = make(create_editoreditorbutton_206);
    set_string(other, A, "quit");

    // One part of each kind hangs on the editor button and the last one on the letter button, so a
    // kind that the removal misses shows up by its index.
    std::vector<FrameObject *> parts = {
        part_of(create_letter_49, play),
        part_of(create_hudcustomtext_319, play),
        part_of(create_editorebuttonicon_345, play),
        part_of(create_editorbuttonuledge_243, play),
        part_of(create_editorbuttonsedge_282, play),
        part_of(create_editorbuttondredge_250, play),
        part_of(create_letter_49, letter_button),
    };
    // These parts have the same types as the removed ones but owners that stay, which shows that
    // the handle decides and not the type.
    std::vector<FrameObject *> kept = {
        part_of(create_letter_49, hidden), part_of(create_editorbuttonuledge_243, other),
        part_of(create_hudcustomtext_319, other)};
    // A part that refers to nothing.
    FrameObject *loose = make(create_letter_49);
    // Zero is the handle of no object, so this letter must not be swept up with a removed button's
    // parts.
    set_value(loose, A, 0.0);
    kept.push_back(loose);

    // A name that no button has must remove nothing; checking this first shows that the later
    // removals come from the matching name.
    ScriptFixture::keep("KS_removebutton", {"nothing"});
    EXPECT_FALSE(going(play));
    EXPECT_FALSE(going(parts[0]));

    ScriptFixture::keep("KS_removebutton", {"play"});
    EXPECT_TRUE(going(play));
    EXPECT_TRUE(going(letter_button));
    for (size_t i = 0; i < parts.size(); i++)
        EXPECT_TRUE(going(parts[i])) << "part " << i;
    EXPECT_FALSE(going(hidden));
    EXPECT_FALSE(going(other));
    for (size_t i = 0; i < kept.size(); i++)
        EXPECT_FALSE(going(kept[i])) << "kept " << i;

    // Its part gone already: the button itself still goes.
    kept[0]->destroy();
    // Clears away everything marked so far, including the hidden button's one letter, so the next
    // call meets a button without parts. Of the earlier objects, just the hidden button is used
    // from here on.
    frame.clean_instances();
    hidden->set_visible(true);
    ScriptFixture::keep("KS_removebutton", {"play"});
    EXPECT_TRUE(going(hidden));
}

TEST_F(ButtonLoops, EdgePiecesFollowTheButtonsFramePositionColourAndDirection)
{
    scroll_layer();
    // Half of this 24 is the 12 pixels by which pieces are offset. A piece's x is the button's
    // plus 12 x B x D, and its y the button's plus 12 x C x E, cut to whole pixels: D = 0.3 gives
    // 100 + 3.6, so 103.
    set_value(data(TYPE_DATASPRITE_252), I, 24.0);
    FrameObject *button = make(create_editoreditorbutton_206, 70, 60, 2); // frame (100, 50)
    // The button's alpha is 255 and the pieces get 100 below; the expected 100 afterwards shows
    // that they take the button's colour but keep their own alpha.
    button->blend_color = BaseColor(10, 20, 30, 255);
    button->set_direction(8, true);
    set_value(button, Q, 1.0);
    set_flag(button, 18, true);
    // The shadow edge must stay last: the loop over the plain pieces stops one short, and
    // made.back() is taken as the shadow.
    struct Piece {
        FrameObject *(*create)(int, int);
        double b, c, d, e;
        int x, y; // frame position, worked out by hand
    } pieces[] = {
        {create_editorbuttonuledge_243, -1, -1, 1, 1, 88, 38},
        {create_editorbuttonuedge_244, 0, -1, 2, 0.5, 100, 44},
        {create_editorbuttonredge_247, 1, 0, 0.3, 1, 103, 50},
        {create_editorbuttonsedge_282, 1, 1, 0.25, 0.25, 103, 53},
    };
    std::vector<FrameObject *> made;
    for (const Piece &p : pieces) {
        FrameObject *o = part_of(p.create, button);
        set_value(o, B, p.b);
        set_value(o, C, p.c);
        set_value(o, D, p.d);
        set_value(o, E, p.e);
        o->blend_color = BaseColor(200, 200, 200, 100);
        made.push_back(o);
    }
    // Its owner is a second button that is left out of the selection, so the pass must not reach
    // it.
    FrameObject *stranger = make(create_editorbuttonledge_246, 5, 6);
    set_value(stranger, A, handle(make(create_editoreditorbutton_206)));

    // The selection is made once, and the four runs below all work on it.
    select_where(frame.instances[TYPE_EDITOREDITORBUTTON_206],
                 [&](FrameObject *o) { return o == button; });
    auto run = [&] {
        frame.for_each(frame.instances[TYPE_EDITOREDITORBUTTON_206],
                       frame.foreach_instance_buttonbits, &Frames::foreach_buttonbits_206_2_0);
    };
    run();
    for (size_t i = 0; i < made.size() - 1; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frame_x(made[i]), pieces[i].x);
        EXPECT_EQ(frame_y(made[i]), pieces[i].y);
        EXPECT_COLOUR(made[i], 10, 20, 30, 100);
        EXPECT_EQ(made[i]->get_direction(), 8);
    }
    // The shadow piece is placed like the others, then takes palette cell
    // (0, 3), the button's Q and its flag 18.
    FrameObject *shadow = made.back();
    EXPECT_EQ(frame_x(shadow), 103);
    EXPECT_EQ(frame_y(shadow), 53);
    EXPECT_COLOUR(shadow, 1, 50, 203, 100);
    EXPECT_EQ(value(shadow, P), 1.0);
    EXPECT_EQ(value(shadow, C), 1.0);
    EXPECT_TRUE(shown(shadow));
    EXPECT_EQ(stranger->x, 5) << "a piece of another button stays";

    // Without flag 18 the shadow's C falls back to 0 and it stays shown, so C follows the flag as
    // long as the button is visible.
    set_flag(button, 18, false);
    run();
    EXPECT_EQ(value(shadow, C), 0.0);
    EXPECT_TRUE(shown(shadow));

    // A hidden button hides its shadow; showing it again does not show it.
    button->set_visible(false);
    // Flag 18 is off by now, so the 1 in C comes from the button being hidden.
    run();
    EXPECT_EQ(value(shadow, C), 1.0);
    EXPECT_FALSE(shown(shadow));
    button->set_visible(true);
    // C returns to 0 but visibility does not come back: the pass hides a shadow and never shows it
    // here.
    run();
    EXPECT_EQ(value(shadow, C), 0.0);
    EXPECT_FALSE(shown(shadow));
}

TEST_F(ButtonLoops, ButtonsSlideWithTheMenuAndTakeTheirVisibleLettersAndFreeTexts)
{
    scroll_layer();
    FrameObject *menu = data(TYPE_DATAEDITOR2_241);
    // The menu's own offset, added to the resting place that each object keeps: the button goes to
    // 100.7 + 10, cut to 110, and to 50 - 5 = 45.
    set_value(menu, Y, 10.0);
    set_value(menu, Z, -5.0);
    FrameObject *button = make(create_editorletterbutton_198, 0, 0, 2);
    set_value(button, R, 100.7);
    set_value(button, S, 50.0);
    FrameObject *letter = part_of(create_letter_49, button);
    // Letters keep their resting place in F and G and move by the menu's offset, not the button's:
    // 3 + 10 = 13 and 4 - 5 = -1.
    set_value(letter, F, 3.0);
    set_value(letter, G, 4.0);
    letter->set_visible(true);
    FrameObject *hidden_letter = part_of(create_letter_49, button);
    set_value(hidden_letter, F, 3.0);
    hidden_letter->set_visible(false);
    // A marker position that no slide would produce, so a letter moved by mistake is noticed.
    hidden_letter->set_global_position(-7, -7);
    FrameObject *text = part_of(create_hudcustomtext_319, button);
    // Texts keep theirs in O and P, giving 20 + 10 = 30 and 30 - 5 = 25. C must be 0 for a text to
    // slide; the held text below has 1 and stays where it was put.
    set_value(text, O, 20.0);
    set_value(text, P, 30.0);
    set_value(text, C, 0.0);
    FrameObject *held_text = part_of(create_hudcustomtext_319, button);
    set_value(held_text, O, 20.0);
    set_value(held_text, C, 1.0);
    held_text->set_global_position(-7, -7);

    select_where(frame.qualifiers[8], [&](FrameObject *o) { return o == button; });
    frame.for_each(frame.qualifiers[8], frame.foreach_instance_buttonslide,
                   &Frames::foreach_buttonslide_32825_2_0);
    EXPECT_EQ(frame_x(button), 110);
    EXPECT_EQ(frame_y(button), 45);
    EXPECT_EQ(button->x, 80) << "stored less the layer's offset";
    EXPECT_EQ(frame_x(letter), 13);
    EXPECT_EQ(frame_y(letter), -1);
    EXPECT_EQ(frame_x(text), 30);
    EXPECT_EQ(frame_y(text), 25);
    EXPECT_EQ(frame_x(hidden_letter), -7);
    EXPECT_EQ(frame_x(held_text), -7);
}

TEST_F(ButtonLoops, ACustomFontCaptionIsQueuedCentredAboveTheButtonAtTheScaledSize)
{
    // The queue is emptied before and after, so the count of one covers this pass alone and
    // nothing is left for other tests.
    draw_commands.clear();
    scroll_layer();
    set_value(data(TYPE_DATAGENERAL5_348), J, 1.5);
    FrameObject *button = make(create_editoreditorbutton_206, 70, 60, 2);
    set_string(button, E, "Spielen");
    select_where(frame.instances[TYPE_EDITOREDITORBUTTON_206],
                 [&](FrameObject *o) { return o == button; });
    frame.for_each(frame.instances[TYPE_EDITOREDITORBUTTON_206],
                   frame.foreach_instance_button_customfont,
                   &Frames::foreach_button_customfont_206_2_0);
    // A fatal check, because reading the first command of an empty queue would be invalid.
    ASSERT_EQ(draw_commands.size(), 1u);
    const DrawCommand &c = draw_commands[0];
    EXPECT_EQ(c.text, "Spielen");
    EXPECT_EQ(c.size, 34) << "int(1.5 x 12 + 16)";
    EXPECT_TRUE(c.centred);
    EXPECT_EQ(c.x, 100);
    // The button stands at 50 in the frame, and the caption is queued one pixel higher.
    EXPECT_EQ(c.y, 49);
    draw_commands.clear();
}

TEST_F(ButtonLoops, AButtonGroupReachesTheScriptTypeByTypeNewestFirst)
{
    auto named = [&](FrameObject *(*create)(int, int), const char *b) {
        FrameObject *o = make(create);
        set_string(o, B, b);
        return o;
    };
    // The making order is mixed on purpose with the type order, so the expected list cannot come
    // out right by plain age: the second button is younger than the letter button yet follows it.
    FrameObject *icon1 = named(create_controlicon_254, "menu");
    FrameObject *button1 = named(create_editoreditorbutton_206, "menu");
    FrameObject *letter = named(create_editorletterbutton_198, "menu");
    named(create_editorslider_226, "other");
    FrameObject *button2 = named(create_editoreditorbutton_206, "menu");
    FrameObject *icon2 = named(create_controlicon_254, "menu");
    FrameObject *edge = named(create_editorbuttonsedge_282, "menu");
    // List 7 runs by type id: letter buttons, editor buttons, control icons,
    // the shadow edge.
    const std::vector<double> expected = {handle(letter), handle(button2), handle(button1),
                                          handle(icon2),  handle(icon1),   handle(edge)};
    EXPECT_EQ(ScriptFixture::keep("KS_getbuttongroup", {"menu"}), expected);
    EXPECT_TRUE(ScriptFixture::keep("KS_getbuttongroup", {"none"}).empty());
}

TEST_F(ButtonLoops, ScrollAreaObjectsAreMarkedAndStagedForTheScript)
{
    FrameObject *a = make(create_editorslider_226);
    FrameObject *b = make(create_controlicon_254);
    // A slider and a control icon are picked from one qualifier list, so the body has to work
    // across object types.
    select_where(frame.qualifiers[7], [&](FrameObject *o) { return o == a || o == b; });
    frame.for_each(frame.qualifiers[7], frame.foreach_instance_scrollarea,
                   &Frames::foreach_scrollarea_32840_2_0);
    EXPECT_TRUE(flag(a, 8));
    EXPECT_TRUE(flag(b, 8));
    // The fast loop's script call takes the staged handles.
    frame.call_script("handlespecial");
    // Both handles are arguments of the same first call, the slider's ahead of the icon's.
    EXPECT_EQ(ScriptFixture::raw_arg(1, 1), handle(a));
    EXPECT_EQ(ScriptFixture::raw_arg(1, 2), handle(b));
}

TEST_F(ButtonLoops, AKnobStoresItsSlidersWholeValueOnlyWhenItRefersToASlider)
{
    INI *settings = static_cast<INI *>(data(TYPE_INISETTINGS_122));
    FrameObject *music = make(create_editorslider_226);
    set_string(music, A, "musicvolume");
    // The fractions show how values are made whole: 70.9 is stored as 70, and -3.7 as -3, so the
    // cut is toward zero; rounding down would give -4.
    set_value(music, F, 70.9);
    FrameObject *sound = make(create_editorslider_226);
    set_string(sound, A, "soundvolume");
    set_value(sound, F, -3.7);
    FrameObject *not_slider = make(create_editoreditorbutton_206);
    // Knobs name their slider in B. The three that must not store cover zero, a negative number
    // and the handle of an object that is no slider.
    struct Knob {
        double owner;
        bool stores;
    } knobs[] = {{handle(music), true}, {handle(sound), true}, {0.0, false},
                 {-1.0, false},         {handle(not_slider), false}};
    std::vector<FrameObject *> made;
    for (const Knob &k : knobs) {
        FrameObject *o = make(create_editorsliderknob_227);
        set_value(o, B, k.owner);
        // Flag 1 does two jobs: the selection below picks knobs by it, and the body clears it once
        // the value is stored. A knob without a slider keeps it.
        set_flag(o, 1, true);
        made.push_back(o);
    }
    select_where(frame.instances[TYPE_EDITORSLIDERKNOB_227],
                 [](FrameObject *o) { return flag(o, 1); });
    frame.for_each(frame.instances[TYPE_EDITORSLIDERKNOB_227], frame.foreach_instance_setslider,
                   &Frames::foreach_setslider_227_2_0);
    for (size_t i = 0; i < made.size(); i++)
        EXPECT_EQ(flag(made[i], 1), !knobs[i].stores) << "knob " << i;
    // The slider's A is the key its value is stored under. The default 999 matches neither
    // expected number, so a missing entry fails the check.
    EXPECT_EQ(settings->get_value_int("settings", "musicvolume", 999), 70);
    EXPECT_EQ(settings->get_value_int("settings", "soundvolume", 999), -3);
}

TEST_F(ButtonLoops, EachControlIconAsksTheScriptToRewriteItsText)
{
    FrameObject *a = make(create_controlicon_254);
    FrameObject *b = make(create_controlicon_254);
    select_all(frame.instances[TYPE_CONTROLICON_254]);
    frame.for_each(frame.instances[TYPE_CONTROLICON_254],
                   frame.foreach_instance_resetcontrolindicators,
                   &Frames::foreach_resetcontrolindicators_254_2_0);
    // The first 23 characters are the function name with its opening bracket; the handles are
    // checked separately below.
    EXPECT_EQ(ScriptFixture::record().substr(0, 23), "rewritecontrolicontext(");
    EXPECT_EQ(ScriptFixture::raw_arg(1, 1), handle(b)) << "newest first";
    // Each icon gets a call of its own, so the older one is the first argument of the second call.
    EXPECT_EQ(ScriptFixture::raw_arg(2, 1), handle(a));
}

} // namespace
