// The settings sliders and the languages menu in the running game. A knob
// is marked clicked as the click dispatch marks it; from then on the real
// pointer and mouse button drive it: the value follows the pointer along
// the bar, rounded and kept in range, the volume follows the slider every
// tick, and letting go writes the value once. Language buttons, pressed with
// the confirm key, load their language file and store the code.
#include "game/gamemenus.h"

#include <fstream>

using namespace sheet;

namespace
{

class Sliders : public GameMenus
{
protected:
    FrameObject *bar = nullptr, *knob = nullptr;

    void make_slider(const char *name, double low, double high, double start_value)
    {
        bar = frame().add_object(create_editorslider_226(200, 240), 1);
        set_string(bar, A, name);
        set_value(bar, F, start_value);
        set_value(bar, G, low);
        set_value(bar, H, high);
        static_cast<Active *>(bar)->set_x_scale(10.0f, 0);
        knob = frame().add_object(create_editorsliderknob_227(0, 0), 1);
        set_value(knob, B, handle(bar));
    }
    // The bar's length in frame pixels.
    int length() { return int(10.0 * value(data(TYPE_DATASPRITE_252), I)); }
    // The knob is clicked with the pointer at x, then dragged to x2 and let go.
    void drag(int x, int x2)
    {
        ASSERT_TRUE(warp(x, 240));
        set_value(knob, O, 1.0);
        push_button(1, true);
        tick();
        ASSERT_EQ(frame().get_mouse_x(), x);
        set_value(knob, O, 0.0);
        ASSERT_TRUE(warp(x2, 240));
        tick();
        push_button(1, false);
        tick();
    }
};

TEST_F(Sliders, ADragFollowsThePointerAndTheDropWritesOnce)
{
    start();
    menu("settings");
    make_slider("music", 0, 100, 70);
    tick();
    const int left = bar->get_box_index(0);
    EXPECT_EQ(frame_x(knob), frame_x(bar) + length() * 70 / 100) << "placed by its value";

    const struct {
        int x;
        double stored;
    } rows[] = {{left + length() * 3 / 10, 30},
                {left - 50, 0},
                {left + length() + 50, 100},
                {left + 18, 8}}; // 7.5 rounds up
    for (const auto &r : rows) {
        SCOPED_TRACE(r.stored);
        drag(left + 5, r.x);
        EXPECT_EQ(value(bar, F), r.stored);
        EXPECT_EQ(written("settings", "music"), std::to_string(int(r.stored)));
        EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), E), r.stored) << "the music volume";
        EXPECT_FALSE(flag(knob, 1)) << "dropped";
    }

    // After the drop only the copy follows; the file keeps the dropped value.
    set_value(bar, F, 12);
    ticks(2);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), E), 12.0);
    EXPECT_EQ(written("settings", "music"), "8");

    // Without the slider the volume keeps its value.
    bar->destroy();
    knob->destroy();
    ticks(2);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), E), 12.0);
}

TEST_F(Sliders, AnEmptyRangeKeepsTheKnobOnTheBarAndStoresTheMinimum)
{
    start();
    make_slider("sound", 40, 40, 40);
    tick();
    EXPECT_EQ(frame_x(knob), frame_x(bar));
    drag(bar->get_box_index(0) + 5, bar->get_box_index(0) + 100);
    EXPECT_EQ(value(bar, F), 40.0);
    EXPECT_EQ(written("settings", "sound"), "40");
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), F), 40.0);
    EXPECT_EQ(frame_x(knob), frame_x(bar));
}

class Languages : public GameMenus
{
protected:
    void SetUp() override
    {
        GameMenus::SetUp();
        // A whole language: every text the English one has, and one more.
        std::string texts = ScriptFixture::english_texts();
        texts.replace(texts.find("[texts]\n"), 8, "[texts]\nhello=bonjour\n");
        scripts.scratch.write("Data/Languages/lang_fr.txt", texts);
    }
    std::string language() { return string(data(TYPE_DATAGENERAL_1), H); }
    std::string text() { return last<INI>(&frame(), TYPE_INILANG_270)->get_string("texts", "hello"); }
};

TEST_F(Languages, AButtonLoadsItsLanguageAndTheMenusAreRebuilt)
{
    start();
    menu("languages");
    button("lang_fr");
    press("lang_fr");
    EXPECT_EQ(language(), "fr");
    EXPECT_EQ(written("settings", "lang"), "fr");
    EXPECT_EQ(text(), "bonjour");
    EXPECT_TRUE(called("refreshleveltree();rebuildmenu()")) << calls();
    EXPECT_FALSE(called("closemenu")) << "the press acts once";

    // Codes that are no plain name keep the language and write nothing.
    for (const char *name : {"lang_../fr", "lang_", "lang_FR", "lang_abcdefghijklmnopq"}) {
        SCOPED_TRACE(name);
        button(name);
        ticks(5);
        ScriptFixture::reset();
        press(name);
        EXPECT_EQ(language(), "fr");
        EXPECT_EQ(written("settings", "lang"), "fr");
        EXPECT_EQ(text(), "bonjour");
        EXPECT_NE(log.text().find("names no language"), std::string::npos);
    }
}

TEST_F(Languages, ReturnAndTheBackKeyCloseTheMenu)
{
    start();
    menu("languages");
    button("return");
    press("return");
    EXPECT_TRUE(called("closemenu()")) << calls();
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), C), 3.0);
    EXPECT_EQ(language(), "en");

    ticks(5);
    ScriptFixture::reset();
    key(SDLK_ESCAPE);
    EXPECT_TRUE(called("closemenu()")) << calls();
}

} // namespace
