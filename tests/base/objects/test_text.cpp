// The text object: paragraphs and the shown text, hiding without fonts, and
// its drawing under Xvfb with the block font (glyphs are 6 x 10 blocks on an
// 8-pixel advance, ascender 15, line height 20). Ink is checked at glyph
// centres: a channel above 200 is ink, below 40 none.
#include "base/fontgame.h"

#include "font.h"
#include "generated/shaders.h"
#include "glslshader.h"
#include "objects/text.h"

namespace
{

// As the game's text type makes it; the object is drawn directly, outside
// the frame's layers.
Text *make_text(int x, int y, int w, int h, bool with_font = true)
{
    Text *t = new (Text::pool.alloc()) Text(x, y, 124);
    t->width = w;
    t->height = h;
    t->bold = true;
    t->face_name = "Arial";
    t->font = with_font ? get_font(18, 1) : nullptr;
    return t;
}

const std::string first = "first", second = "second", third = "third";

TEST(TextObject, ParagraphsAndTheShownText)
{
    LogCapture log;
    Text *t = make_text(0, 0, 100, 20, false);
    EXPECT_EQ(t->get_paragraph(3), "") << "no paragraphs yet";
    t->set_paragraph(2);
    EXPECT_EQ(t->text, "");
    t->add_line(first);
    t->add_line(second);
    t->add_line(third);
    EXPECT_EQ(t->text, "first") << "only the first paragraph becomes the text";
    EXPECT_EQ(t->get_count(), 3);

    const struct {
        int get;
        const char *paragraph;
    } gets[] = {{-4, "first"}, {1, "second"}, {9, "third"}};
    for (const auto &g : gets)
        EXPECT_EQ(t->get_paragraph(g.get), g.paragraph) << g.get;

    t->set_paragraph(7);
    EXPECT_EQ(t->get_index(), 7);
    EXPECT_EQ(t->text, "third") << "clamped to the last";
    t->set_paragraph(0);
    t->next_paragraph();
    EXPECT_EQ(t->get_index(), 1);
    EXPECT_EQ(t->text, "second");

    // The same text keeps the converted copy; another one invalidates it.
    t->update_draw_text();
    EXPECT_TRUE(t->draw_text_valid);
    t->set_string("second");
    EXPECT_TRUE(t->draw_text_valid);
    t->set_string("\x80 5");
    EXPECT_FALSE(t->draw_text_valid);
    t->update_draw_text();
    EXPECT_EQ(t->draw_text, "\xE2\x82\xAC 5");
    EXPECT_EQ(t->layout, nullptr) << "one line needs no layout";
    t->set_string("a\nb");
    t->update_draw_text();
    EXPECT_NE(t->layout, nullptr) << "a line feed makes the layout";

    t->set_italic(true);
    EXPECT_EQ(t->get_font_size(), 12);
    t->set_font_size(30, false);
    t->set_font_name("Courier");
    EXPECT_EQ(log.text(), "Text::set_italic: 1\n"
                          "Text::get_font_size not implemented\n"
                          "Text::set_font_size: 30\n"
                          "Text::set_font_name: Courier\n");
    EXPECT_FALSE(t->get_italic());
    t->dealloc();
}

class TextDraw : public FontGame
{
protected:
    Text *text = nullptr;
    void TearDown() override
    {
        if (text != nullptr)
            text->dealloc();
        FontGame::TearDown();
    }
    Text *add(int x, int y, int w, int h, const std::string &s)
    {
        text = make_text(x, y, w, h);
        text->set_string(s);
        return text;
    }
};

TEST_F(TextDraw, HidesOnItsFirstDrawWithoutFonts)
{
    start({});
    Text *t = add(10, 10, 100, 20, "hello");
    EXPECT_EQ(t->font, nullptr);
    draw_and_read([&] { t->draw(); }, {});
    EXPECT_FALSE(t->flags & VISIBLE);
    t->set_visible(true);
    auto got = draw_and_read([&] { t->draw(); }, {{13, 20}});
    EXPECT_FALSE(t->flags & VISIBLE) << "every draw hides it again";
    EXPECT_TRUE(blank(got[0]));
}

TEST_F(TextDraw, OneLineIsPlacedByTheAlignmentFlags)
{
    start({block_font(20, 1)});
    // "ab" is 14 wide in a 100 x 40 box at (100, 100); the baseline is the
    // ascender below the top.
    const struct {
        uint32_t flags;
        int x, baseline;
    } cases[] = {
        {0, 100, 115},
        {TEXT_CENTER_X, 143, 115},
        {TEXT_RIGHT, 186, 115},
        {TEXT_CENTER_X | TEXT_RIGHT, 143, 115},
        {TEXT_CENTER_Y, 100, 125},
        {TEXT_BELOW, 100, 135},
        {TEXT_CENTER_Y | TEXT_BELOW, 100, 125},
        {0x11, 100, 115}, // the game's flags
    };
    Text *t = add(100, 100, 100, 40, "ab");
    t->blend_color = BaseColor(230, 60, 250, 255);
    for (const auto &c : cases) {
        t->alignment = c.flags;
        const int cy = c.baseline - 5;
        auto got = draw_and_read([&] { t->draw(); },
                                 {{c.x + 3, cy}, {c.x + 11, cy}, {c.x + 19, cy},
                                  {c.x - 3, cy}, {c.x + 3, cy - 10}});
        EXPECT_TRUE(near_color(got[0], rgba(230, 60, 250), 3))
            << c.flags << " " << color_text(got[0]);
        EXPECT_TRUE(ink(got[1])) << c.flags;
        for (int i = 2; i < 5; i++)
            EXPECT_TRUE(blank(got[i])) << c.flags << " probe " << i;
    }
    EXPECT_EQ(t->get_width(), 100) << "without a layout, the object's size";

    // Wider than the box (16 x 8 = 128), still one line: no layout wraps it.
    t->alignment = 0;
    t->set_string("abcdefghijklmnop");
    auto got = draw_and_read([&] { t->draw(); }, {{100 + 8 * 15 + 3, 110}, {103, 130}});
    EXPECT_TRUE(ink(got[0])) << "the last glyph past the box's right edge";
    EXPECT_TRUE(blank(got[1])) << "nothing on a second line";
    EXPECT_EQ(t->layout, nullptr);
}

TEST_F(TextDraw, SeveralLinesGoThroughTheLayout)
{
    start({block_font(20, 1)});
    const struct {
        const char *text;
        int width; // 0: no set_width
        uint32_t flags;
        std::vector<std::pair<int, int>> lines; // first glyph x, baseline
        int measured_w, measured_h;
    } cases[] = {
        // Horizontal flags do not reach the layout; centring uses the lines'
        // total height.
        {"ab\ncd", 0, TEXT_CENTER_X, {{100, 115}, {100, 135}}, 14, 40},
        {"ab\ncd", 0, TEXT_CENTER_Y, {{100, 125}, {100, 145}}, 14, 40},
        {"ab\ncd", 0, TEXT_BELOW, {{100, 155}, {100, 175}}, 14, 40},
        // The first line's closing space counts in the measured width.
        {"abcd efgh", 40, 0, {{100, 115}, {100, 135}}, 32, 40},
    };
    for (const auto &c : cases) {
        Text *t = add(100, 100, 100, 60, c.text);
        t->alignment = c.flags;
        if (c.width != 0)
            FontInfo::set_width(t, c.width);
        std::vector<std::pair<int, int>> at;
        for (auto line : c.lines) {
            at.push_back({line.first + 3, line.second - 5});
            at.push_back({line.first + 3, line.second - 15});
        }
        auto got = draw_and_read([&] { t->draw(); }, at);
        for (size_t i = 0; i < got.size(); i++)
            EXPECT_TRUE(i % 2 == 0 ? ink(got[i]) : blank(got[i]))
                << c.text << " flags " << c.flags << " probe " << i;
        EXPECT_EQ(FontInfo::get_width(t), c.measured_w) << c.text;
        EXPECT_EQ(FontInfo::get_height(t), c.measured_h) << c.text;
        t->dealloc();
        text = nullptr;
    }
}

TEST_F(TextDraw, CodePageBytesDrawAsTheirCharacters)
{
    packer::FontItem font = block_font(20, 1);
    font.glyphs.push_back(block_glyph(0x81));
    start({font});
    // 0x80 is the euro sign, which has a glyph; 0x81 is unassigned and
    // dropped, never drawn as the glyph of U+0081.
    Text *t = add(100, 100, 100, 40, "\x80\x81" "a");
    auto got = draw_and_read([&] { t->draw(); }, {{103, 110}, {111, 110}, {119, 110}});
    EXPECT_TRUE(ink(got[0]));
    EXPECT_TRUE(ink(got[1])) << "the a right after the euro sign";
    EXPECT_TRUE(blank(got[2]));
}

TEST_F(TextDraw, PixelOutlineDrawsThroughTheFontOutlineProgram)
{
    start({block_font(20, 1)});
    Text *t = add(100, 100, 100, 40, "ab");
    t->set_shader(3);
    BaseShader *used = nullptr;
    draw_and_read(
        [&] {
            BaseShader::current = nullptr;
            t->draw();
            used = BaseShader::current;
        },
        {});
    EXPECT_EQ(used, &fontoutline_shader);
    EXPECT_FALSE(FTTextureFont::custom_shader);
    EXPECT_EQ(render_data.effect, 0);
}

} // namespace
