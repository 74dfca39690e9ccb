// Per-tick events of the menus that the game-driven tests do not reach: the
// credit letters' spring and leave, the fast credits' end on the covered
// tick, the editor's auto-delay slider, and the mobile knobs held and
// dropped by touch.
#include "game/loopharness.h"

#include "game/menus/menus.h"
#include "objects/ini.h"

#include <string>

using namespace sheet;

namespace
{

// No loop hook is set here. The tests call single events directly, in sheet order, after writing
// the values that those events read.
class MenuExtras : public LoopFrame
{
protected:
    void SetUp() override
    {
        LoopFrame::SetUp();
        ScriptFixture::reset();
    }
    // Makes a credit letter in a given state, kept in A: 1 is new, 2 set up, 3 shown and moving, 4
    // leaving. It is cast to Active because the tests also read its scale.
    Active *letter(double state)
    {
        auto *l = static_cast<Active *>(make(create_endingcredits_286));
        set_value(l, A, state);
        return l;
    }
    // One tick of the letter events, from set-up to the cutting of the speeds. A letter moves on
    // by one state per pass here, so a new one needs two passes to reach 3.
    void letter_pass()
    {
        for (auto event : {&Frames::event_func_2551, &Frames::event_func_2552,
                           &Frames::event_func_2553, &Frames::event_func_2554,
                           &Frames::event_func_2555, &Frames::event_func_2556,
                           &Frames::event_func_2557, &Frames::event_func_2558,
                           &Frames::event_func_2559, &Frames::event_func_2560,
                           &Frames::event_func_2561})
            (frame.*event)();
    }
};

TEST_F(MenuExtras, ANewCreditLetterIsSetUpThenShownAndGrows)
{
    Active *l = letter(1);
    // D and E are the letter's place. The set-up copies them into the smoothed target M, N and the
    // target O, P, so the letter starts at rest.
    set_value(l, D, 100);
    set_value(l, E, 50);
    l->set_visible(false);
    letter_pass();
    EXPECT_EQ(value(l, A), 2.0);
    EXPECT_FLOAT_EQ(l->y_scale, 0.1f);
    EXPECT_FALSE(l->flags & VISIBLE);
    for (Letter t : {M, O})
        EXPECT_EQ(value(l, t), 100.0);
    for (Letter t : {N, P})
        EXPECT_EQ(value(l, t), 50.0);
    // Speeds of -2 to 2 in tenths, the spring then adding nothing yet.
    for (Letter v : {B, C}) {
        // The speeds are drawn at random, so the test checks their form: ten times the speed must
        // be a whole number from -20 to 20. Adding half towards the sign before the cut rounds to
        // the nearest whole, so -13.0000001 compares with -13.
        const double s = value(l, v) * 10.0;
        EXPECT_GE(s, -20.0);
        EXPECT_LE(s, 20.0);
        EXPECT_NEAR(s, double(int(s + (s < 0 ? -0.5 : 0.5))), 1e-9);
    }
    letter_pass();
    EXPECT_EQ(value(l, A), 3.0);
    EXPECT_TRUE(l->flags & VISIBLE);
    // A fifth of the way from 0.1 to 1, which is 0.28.
    EXPECT_FLOAT_EQ(l->y_scale, 0.1f + 0.9f * 0.2f);
}

TEST_F(MenuExtras, TheSpringPullsTheLetterToItsTargetUnlessFrozen)
{
    Active *l = letter(3);
    set_value(l, O, 100);
    set_value(l, P, -40);
    set_value(l, B, -1);
    set_value(l, C, 1);
    Active *frozen = letter(3);
    set_value(frozen, O, 100);
    set_value(frozen, B, -1);
    // G at 1 freezes a letter. This one gets a target as well, so its standing still is due to G.
    set_value(frozen, G, 1);
    frame.event_func_2554();
    frame.event_func_2557();
    // The smoothed target goes a fifth of the way, the letter a fifth of
    // what is left from there.
    EXPECT_DOUBLE_EQ(value(l, M), 20.0);
    EXPECT_DOUBLE_EQ(value(l, N), -8.0);
    EXPECT_DOUBLE_EQ(value(l, D), 16.0);
    EXPECT_DOUBLE_EQ(value(l, E), -6.4);
    EXPECT_DOUBLE_EQ(value(l, Q), 84.0);
    EXPECT_DOUBLE_EQ(value(l, R), -33.6);
    EXPECT_EQ(value(frozen, M), 0.0);
    EXPECT_EQ(value(frozen, D), 0.0);

    // Moving away from a target more than 8 away on an axis: that speed
    // is cut to 70 %.
    const struct {
        double q, r, b, c, b_after, c_after;
    } rows[] = {
        {-9, 0, 1, 1, 0.7, 1},   {-8, 0, 1, 1, 1, 1},    {9, 0, -1, 1, -0.7, 1},
        {9, 0, 1, 1, 1, 1},      {0, 9, 1, -1, 1, -0.7}, {0, -9, 1, 1, 1, 0.7},
        {0, -9, 1, -1, 1, -1},
    };
    for (const auto &r : rows) {
        // Puts both distances into one number for the message: 9 and 0 read as 900, 0 and -9 as
        // -9.
        SCOPED_TRACE(r.q * 100 + r.r);
        set_value(l, Q, r.q);
        set_value(l, R, r.r);
        set_value(l, B, r.b);
        set_value(l, C, r.c);
        // The frozen letter gets the same row, so any difference between the two comes from G.
        set_value(frozen, Q, r.q);
        set_value(frozen, R, r.r);
        set_value(frozen, B, r.b);
        set_value(frozen, C, r.c);
        frame.event_func_2558();
        frame.event_func_2559();
        frame.event_func_2560();
        frame.event_func_2561();
        EXPECT_DOUBLE_EQ(value(l, B), r.b_after);
        EXPECT_DOUBLE_EQ(value(l, C), r.c_after);
        EXPECT_EQ(value(frozen, B), r.b);
        EXPECT_EQ(value(frozen, C), r.c);
    }
}

TEST_F(MenuExtras, ALeavingLetterShrinksAndGoesOnItsFifteenthTick)
{
    Active *l = letter(4);
    float scale = 1.0f;
    // The scale loses a fifth per pass. After 14 passes it is about 0.044 and the fifteenth takes
    // it to about 0.035, small enough for the letter to go.
    for (int t = 1; t <= 14; t++) {
        letter_pass();
        // Worked out in double and cut back to float at each step, so that the rounding builds up
        // step by step as it does in a float field.
        scale = float(scale + (0.0 - scale) * 0.2);
        ASSERT_FALSE(l->flags & DESTROYING) << t;
    }
    EXPECT_FLOAT_EQ(l->y_scale, scale);
    letter_pass();
    EXPECT_TRUE(l->flags & DESTROYING);
}

TEST_F(MenuExtras, TheFastCreditsEndOnceOnTheCoveredTick)
{
    FrameObject *general = data(TYPE_DATAGENERAL_1);
    set_value(general, T, 16);
    set_value(general, R, 1);
    set_value(data(TYPE_DATAENDING_253), H, 1);
    set_value(data(TYPE_DATAENDING_253), B, 3);
    set_value(data(TYPE_DATAGENERAL2_153), X, 2);
    set_value(data(TYPE_DATAGENERAL3_225), O, 7);
    frame.group_play = 1;
    FrameObject *purple = make(create_titleletter6_112);
    FrameObject *white = make(create_titleletter3_109);
    FrameObject *dash = make(create_titledash_120);
    FrameObject *hype = make(create_titleeditorhype_365);
    FrameObject *back = make(create_titlebackground_260);
    // The second pass must find nothing left to do, which the single setbackcolour() in the record
    // shows.
    for (int pass = 0; pass < 2; pass++) {
        frame.event_func_2546();
        frame.event_func_2547();
    }
    EXPECT_EQ(string(purple, B), "dim_purple");
    EXPECT_EQ(string(white, B), "dim_white");
    EXPECT_EQ(string(dash, B), "dim_white");
    EXPECT_EQ(string(hype, B), "dim_white");
    EXPECT_TRUE(back->flags & DESTROYING);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), O), 1.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), O), 0.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), T), 1.0);
    EXPECT_EQ(value(data(TYPE_DATAENDING_253), H), 0.0);
    EXPECT_EQ(value(data(TYPE_DATAENDING_253), B), 0.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL2_153), X), 0.0);
    EXPECT_EQ(frame.group_play, 0);
    EXPECT_EQ(ScriptFixture::record(), "setbackcolour()") << "acting once";

    // Not covered, or not fast: nothing.
    ScriptFixture::reset();
    set_value(data(TYPE_DATAENDING_253), H, 1);
    // H is back at 1, so it is R at 0 that keeps the events from acting.
    set_value(general, R, 0);
    frame.event_func_2546();
    frame.event_func_2547();
    EXPECT_EQ(ScriptFixture::record(), "");
}

TEST_F(MenuExtras, TheAutoDelaySliderIsCopiedOnlyInTheEditorsSettingsMenu)
{
    FrameObject *slider = make(create_editorslider_226);
    set_string(slider, A, "autodelay");
    set_value(slider, F, 42);
    FrameObject *into = data(TYPE_DATAGENERAL5_348);
    // Both conditions are needed. The first row has the right menu outside the editor, the second
    // the editor with another menu, and the third meets both and gets the slider's 42.
    const struct {
        bool editor;
        const char *menu;
        double want;
    } rows[] = {{false, "editorsettingsmenu", 0}, {true, "settings", 0},
                {true, "editorsettingsmenu", 42}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.menu);
        // Cleared for each row, so that a value copied earlier cannot pass for this row's result.
        set_value(into, R, 0);
        frame.group_editor = r.editor;
        set_string(data(TYPE_DATAEDITOR_194), C, r.menu);
        frame.event_func_2405();
        EXPECT_EQ(value(into, R), r.want);
    }
}

TEST_F(MenuExtras, OnMobileATouchedKnobIsHeldAndDroppedWhenTheTouchMoves)
{
    FrameObject *slider = make(create_editorslider_226);
    set_string(slider, A, "music");
    set_value(slider, F, 64);
    FrameObject *knob = make(create_editorsliderknob_227);
    // The knob knows its slider by the handle in B. The slider's name in A serves as the key under
    // which its value is saved.
    set_value(knob, B, handle(slider));
    FrameObject *other = make(create_editoreditorbutton_206);
    FrameObject *touch = data(TYPE_DATAGENERAL5_348);
    INI *settings = settings_ini(&frame);

    // Not the mobile flavour: a touch holds nothing.
    set_value(touch, L, handle(knob));
    frame.event_func_2517();
    EXPECT_FALSE(flag(knob, 1));

    // F of the general data at "m" is the mobile flavour, without which the same touch was ignored
    // above.
    set_string(data(TYPE_DATAGENERAL_1), F, "m");
    frame.event_func_2517();
    EXPECT_TRUE(flag(knob, 1));
    frame.event_func_2519();
    EXPECT_TRUE(flag(knob, 1)) << "still under the finger";

    // The finger on another button: the knob is dropped and its slider's
    // value written.
    set_value(touch, L, handle(other));
    // The first event must not pick the knob up again, as the touch is now on another object. The
    // second then lets it go.
    frame.event_func_2517();
    frame.event_func_2519();
    EXPECT_FALSE(flag(knob, 1));
    // The default of -1 tells a missing key apart from the written 64.
    EXPECT_EQ(settings->get_value_int("settings", "music", -1), 64);
}

} // namespace
