// The loop bodies that queue Unicode text: control-hint labels pick their
// text by input mode and sit on the side the icon asks for; custom-font
// texts take their colour from the palette, their effect from their string
// C and the game state, and are queued left-aligned or centred. Read from
// the text renderer's queue; no font is loaded, so measured widths are 0.
#include "game/sheettest.h"

#include "game/spine/access.h"
#include "objects/active.h"
#include "objects/tuvo/tuvo_text.h"

#include <string>
#include <vector>

using namespace sheet;

namespace
{

class TextLabels : public SheetTest
{
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        ASSERT_FALSE(tuvo_can_draw());
        frame.layers[1].x = 30;
        frame.layers[1].y = -20;
        clear_text();
    }
    void TearDown() override
    {
        clear_text();
        SheetTest::TearDown();
    }
    static void clear_text()
    {
        draw_commands.clear();
        reset_text_effects();
        current_r = current_g = current_b = current_a = 255;
    }
    // "text size x,y" per queued command, "c" after centred ones.
    static std::string queued()
    {
        std::string out;
        for (const DrawCommand &c : draw_commands)
            out += (out.empty() ? "" : ";") + c.text + " " + std::to_string(c.size) + " " +
                   std::to_string(c.x) + "," + std::to_string(c.y) + (c.centred ? " c" : "");
        draw_commands.clear();
        return out;
    }
};

// ---- control hints ------------------------------------------------------------

class ControlHints : public TextLabels
{
protected:
    FrameObject *icon = nullptr;

    void SetUp() override
    {
        TextLabels::SetUp();
        // Frame position (130, 80); a gap of 8.5 pixels.
        icon = make(create_controlicon_254, 100, 100);
        val(holder(TYPE_DATASPRITE_252), I) = 8.5;
    }
    std::string hint(double x, double v, const char *menu, const char *e, const char *f,
                     const char *g, double side)
    {
        val(holder(TYPE_DATACONTROLSEDITOR2_344), X) = x;
        val(holder(TYPE_DATAEDITOR4_352), V) = v;
        set_string(holder(TYPE_DATAEDITOR_194), C, menu);
        set_string(icon, E, e);
        set_string(icon, F, f);
        set_string(icon, G, g);
        val(icon, K) = side;
        run_over_all(TYPE_CONTROLICON_254, frame.foreach_instance_controlicon_editor,
                     &Frames::foreach_controlicon_editor_254_2_0);
        return queued();
    }
};

TEST_F(ControlHints, TheInputModeChoosesTheLabel)
{
    struct Case {
        double x, v;
        const char *menu, *e, *f, *g;
        const char *drawn;
    } cases[] = {
        {0, 0, "", "", "pad", "stick", " 14 130,71 c"}, // the first text, empty or not
        {0, 0, "", "key", "pad", "stick", "key 14 130,71 c"},
        {1, 0, "", "key", "pad", "stick", "pad 14 130,71 c"},
        {1, 0, "", "key", "", "stick", ""}, // the second text is empty
        {1, 1, "", "key", "pad", "stick", "stick 14 130,71 c"},
        {0, 1, "", "key", "pad", "stick", "stick 14 130,71 c"},
        {1, 1, "", "key", "pad", "", ""},
        {1, 1, "", "key", "", "", "key 14 130,71 c"}, // nothing else to show
        {1, 1, "currobjlist", "key", "pad", "stick", "key 14 130,71 c"},
        {2, 0, "", "key", "pad", "stick", ""}, // no mode of the three
        {1, 0, "currobjlis", "key", "pad", "stick", "pad 14 130,71 c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.v) + " " + c.menu + " " +
                     c.f + "/" + c.g);
        EXPECT_EQ(hint(c.x, c.v, c.menu, c.e, c.f, c.g, 1.0), c.drawn);
    }
}

TEST_F(ControlHints, TheSideDecidesThePlaceAndNoOtherSideDraws)
{
    struct Case {
        double side;
        const char *drawn;
    } cases[] = {
        {0, "key 14 136,80 c"}, // int(0.75 x 8.5 + 130)
        {1, "key 14 130,71 c"}, // int(80 - 8.5)
        {2, "key 14 123,80 c"}, // int(-0.75 x 8.5 + 130)
        {3, "key 14 130,88 c"}, // int(80 + 8.5)
        {4, ""},
        {-1, ""},
        {2.5, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hint(0, 0, "", "key", "", "", c.side), c.drawn) << c.side;
}

// ---- custom-font texts -------------------------------------------------------

class CustomFont : public TextLabels
{
protected:
    FrameObject *text = nullptr;

    void SetUp() override
    {
        TextLabels::SetUp();
        // (x, y) = (10 x + 1, 10 y + 2, 3), but (3, 2) = (200, 100, 50).
        use_test_palette();
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                set_palette_pixel(x, y, 10 * x + 1, 10 * y + 2, 3);
        set_palette_pixel(3, 2, 200, 100, 50);
        val(holder(TYPE_DATAGENERAL5_348), J) = 1.0;
        val(holder(TYPE_DATAGENERAL3_225), Y) = 0.0;
        val(holder(TYPE_DATAGENERAL_1), C) = 0.0;
        // Frame position (130, 80).
        text = make(create_hudcustomtext_319, 100, 100);
        set_string(text, A, "Hello");
        val(text, D) = 6.0;
        val(text, E) = 2.5;
        val(text, F) = -1.0;
        val(text, L) = 3.0;
        val(text, M) = 2.0;
    }
    void run()
    {
        run_over_all(TYPE_HUDCUSTOMTEXT_319, frame.foreach_instance_text_customfont,
                     &Frames::foreach_text_customfont_319_2_0);
    }
    // The colour and effect the last queued command carries.
    static std::string looks()
    {
        const DrawCommand &c = draw_commands.back();
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) +
               "," + std::to_string(c.a) + " effect " + std::to_string(int(c.effects->type));
    }
    static std::string pen()
    {
        return std::to_string(current_r) + "," + std::to_string(current_g) + "," +
               std::to_string(current_b) + "," + std::to_string(current_a) + " " +
               std::to_string(current_text_effects_id) + " " + current_text_effects;
    }
};

TEST_F(CustomFont, ATextIsQueuedInItsPaletteColourAtItsSizeAndPlace)
{
    val(text, B) = 0.0;
    run();
    EXPECT_EQ(looks(), "200,100,50,255 effect 0");
    // Size 1 x 12 + 6; x = int(130 + 2.5); y = int(6 x 0.5 + (80 - 1) - 1).
    EXPECT_EQ(queued(), "Hello 18 132,81");
    EXPECT_EQ(pen(), "255,255,255,255 0 ") << "reset after each text";

    val(text, B) = 1.0;
    val(text, L) = 5.0;
    run();
    EXPECT_EQ(looks(), "51,22,3,255 effect 0");
    EXPECT_EQ(queued(), "Hello 18 132,79 c") << "centred: no nudge";

    // Outside the palette: black at full opacity.
    for (double at : {8.0, -1.0, 1e12}) {
        val(text, L) = at;
        run();
        EXPECT_EQ(looks(), "0,0,0,255 effect 0") << at;
        draw_commands.clear();
    }
    // Another alignment draws nothing.
    val(text, B) = 2.0;
    run();
    EXPECT_EQ(queued(), "");
    EXPECT_EQ(pen(), "255,255,255,255 0 ");
}

TEST_F(CustomFont, EffectsFollowTheTextAndTheGameState)
{
    FrameObject *ending = holder(TYPE_DATAENDING_253);
    struct Case {
        double state;
        const char *effect;
        double congrats, ending;
        int type;
    } cases[] = {
        {0, "wave", 0, 0, TextEffects::WAVE},
        {1, "wave", 0, 0, TextEffects::NONE},
        {1, "congrats", 1, 0, TextEffects::CONGRATS},
        {1, "congrats", 0, 0, TextEffects::NONE},
        {2, "", 0, 1, TextEffects::ENDING},
        {2, "", 0, 0, TextEffects::NONE},
        {2, "wave", 0, 1, TextEffects::NONE},
        {0, "", 0, 1, TextEffects::NONE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + c.effect);
        reset_text_effects();
        val(holder(TYPE_DATAGENERAL_1), C) = c.state;
        set_string(text, C, c.effect);
        val(ending, G) = c.congrats;
        val(ending, H) = c.ending;
        run();
        ASSERT_EQ(draw_commands.size(), 1u);
        EXPECT_EQ(int(draw_commands[0].effects->type), c.type);
        draw_commands.clear();
    }
}

TEST_F(CustomFont, WhileDrawingIsShutNothingIsQueuedAndThePenStays)
{
    val(holder(TYPE_DATAGENERAL3_225), Y) = 1.0;
    val(holder(TYPE_DATAENDING_253), G) = 1.0;
    set_string(text, C, "congrats");
    current_r = 1;
    current_g = 2;
    current_b = 3;
    current_a = 4;
    run();
    EXPECT_EQ(queued(), "");
    EXPECT_EQ(pen(), "1,2,3,4 1 congrats") << "the effect step does not look at the gate";
}

// ---- menu button labels ------------------------------------------------------

// The per-tick events that queue the buttons' custom-font labels: in
// custom-font mode every visible button with a label, otherwise only those
// with flag 19, which custom-font mode then queues twice.
class ButtonLabels : public TextLabels
{
protected:
    // At frame position (x + 30, 80).
    FrameObject *button(const char *label, bool visible, bool flagged, int x)
    {
        FrameObject *b = make(create_editoreditorbutton_206, x, 100);
        set_string(b, E, label);
        b->set_visible(visible);
        set_flag(b, 19, flagged);
        return b;
    }
    std::string pass()
    {
        frame.event_func_2805();
        frame.event_func_2806();
        return queued();
    }
};

TEST_F(ButtonLabels, TheModeAndFlag19ChooseWhichLabelsAreQueued)
{
    val(holder(TYPE_DATAGENERAL5_348), J) = 0.0;
    button("Plain", true, false, 100);
    button("Flagged", true, true, 200);
    button("", true, true, 300);
    button("Hidden", false, true, 400);
    button("HiddenPlain", false, false, 500);
    const struct {
        double mode;
        const char *queued;
    } rows[] = {
        {0.0, "Flagged 16 230,79 c"},
        {2.0, "Flagged 16 230,79 c"},
        // Newest first, as the selection runs.
        {1.0, "Flagged 16 230,79 c;Plain 16 130,79 c;Flagged 16 230,79 c"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.mode);
        val(holder(TYPE_DATAGENERAL4_259), W) = r.mode;
        EXPECT_EQ(pass(), r.queued);
    }
    // A scale step makes the label bigger.
    val(holder(TYPE_DATAGENERAL5_348), J) = 1.0;
    val(holder(TYPE_DATAGENERAL4_259), W) = 0.0;
    EXPECT_EQ(pass(), "Flagged 28 230,79 c");
}

} // namespace
