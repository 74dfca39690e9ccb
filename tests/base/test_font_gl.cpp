// Glyph-texture fonts and the line layout under Xvfb with Mesa: fonts load
// from the asset file, glyphs draw as tinted quads, and laid-out lines land
// where the wrapping, breaks and alignment put them. A glyph is a 6 x 10
// block; its centre pixel is checked for ink (red above 200) and every
// space or neighbouring cell for none (below 40).
#include "fontgame.h"

#include "font.h"
#include "glslshader.h"
#include "generated/shaders.h"

#include <cmath>

namespace
{

class FontDraw : public FontGame
{
};

TEST_F(FontDraw, LoadsEveryItemAndPicksTheNearestFont)
{
    start({block_font(12, 0), block_font(20, 1), block_font(20, 1)});
    ASSERT_TRUE(init_font());
    ASSERT_EQ(fonts.size(), 3u);
    const struct {
        int size, style;
        int want;
    } cases[] = {
        {18, 1, 1}, // 2 against 206
        {16, 0, 0}, // 4 against 204
        {20, 1, 1}, // a tie keeps the earlier font
        {300, 0, 0}, // 288 against 480
    };
    for (const auto &c : cases)
        EXPECT_EQ(get_font(c.size, c.style), fonts[size_t(c.want)]) << c.size << "/" << c.style;

    // The atlas holds the coverage in alpha, each glyph inside its texture
    // rectangle's border texel.
    FTTextureFont *f = fonts[0];
    ASSERT_NE(f->atlas_texture, 0u);
    const FTGlyph *a = f->glyphs->Glyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->texture, f->atlas_texture);
    unsigned char *px;
    int w, h;
    Render::get_pixels(f->atlas_texture, &px, &w, &h);
    ASSERT_EQ(w, f->atlas_width);
    ASSERT_EQ(h, f->atlas_height);
    const int ax = int(std::lround(a->tex_lower[0] * w)) + 1;
    const int ay = int(std::lround(a->tex_lower[1] * h)) + 1;
    auto alpha = [&](int x, int y) { return px[(size_t(y) * w + x) * 4 + 3]; };
    EXPECT_EQ(alpha(ax, ay), 255);
    EXPECT_EQ(alpha(ax + BLOCK_W - 1, ay + BLOCK_H - 1), 255);
    EXPECT_EQ(alpha(ax - 1, ay), 0);
    EXPECT_EQ(alpha(ax + BLOCK_W, ay), 0);
    Render::destroy_pixels(f->atlas_texture, px);
}

TEST_F(FontDraw, GlyphQuadsAreTintedAndSkipMissingCodePoints)
{
    start({block_font()});
    FTTextureFont *f = get_font(12, 0);
    ASSERT_NE(f, nullptr);
    FTPoint end;
    float quad[12];
    BaseShader *program = nullptr;
    int effect_after = -1;
    auto got = draw_and_read(
        [&] {
            FTTextureFont::color = BaseColor(250, 40, 30, 255).get_int();
            end = f->Render("A", -1, FTPoint(100, 50));
            program = BaseShader::current;
            effect_after = render_data.effect;
            std::copy(Render::positions, Render::positions + 12, quad);
            // No glyph for U+0001 nor for a code point above U+10FFFF: no
            // ink and no pen movement.
            const wchar_t text[] = {L'B', 1, wchar_t(0x110000), L'C', 0};
            f->Render(text, -1, FTPoint(100, 100));
        },
        {{101, 41}, {104, 48}, {103, 45}, {98, 45}, {107, 45}, {103, 38}, {103, 51},
         {103, 95}, {111, 95}, {119, 95}});
    EXPECT_EQ(end, FTPoint(108, 50));
    EXPECT_EQ(program, &font_shader);
    EXPECT_EQ(effect_after, 0);
    // The quad: one pixel beyond the 6 x 10 bitmap on every side.
    EXPECT_EQ(quad[0], Render::map_x(99.0f));
    EXPECT_EQ(quad[1], Render::map_y(39.0f));
    EXPECT_EQ(quad[4], Render::map_x(107.0f));
    EXPECT_EQ(quad[5], Render::map_y(51.0f));
    const uint32_t red = rgba(250, 40, 30);
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(near_color(got[i], red, 3)) << i << " " << color_text(got[i]);
    for (int i = 3; i < 7; i++)
        EXPECT_TRUE(near_color(got[i], rgba(0, 0, 0), 3)) << i << " " << color_text(got[i]);
    EXPECT_TRUE(ink(got[7]));
    EXPECT_TRUE(ink(got[8])) << "C right after B";
    EXPECT_TRUE(blank(got[9]));
}

// One expected line: its text, where its first glyph starts, how far below
// the first line its baseline is, and the extra space before every word of
// a justified line.
struct Line {
    double x;
    double y;
    const char *text;
    double gap = 0.0;
};

struct LayoutCase {
    const char *name;
    const char *text;
    float length;
    int alignment;
    std::vector<Line> lines;
    int count;
};

TEST_F(FontDraw, LayoutWrapsBreaksAndAligns)
{
    start({block_font()});
    FTTextureFont *f = get_font(12, 0);
    ASSERT_NE(f, nullptr);
    const double tab = double(20.0f * (5.0f / 3.0f));
    const LayoutCase cases[] = {
        {"fits on one line", "abc def", 100, ALIGN_LEFT, {{0, 0, "abc def"}}, 1},
        {"a long word breaks before the code point that overflows", "abcdefghij", 40,
         ALIGN_LEFT, {{0, 0, "abcde"}, {0, 20, "fghij"}}, 2},
        {"the space that fits is not carried over", "abcd efgh", 40, ALIGN_LEFT,
         {{0, 0, "abcd"}, {0, 20, "efgh"}}, 2},
        {"the last space that fits is the break", "ab cd ef", 50, ALIGN_LEFT,
         {{0, 0, "ab cd"}, {0, 20, "ef"}}, 2},
        {"a closing line feed adds no line", "ab\ncd\n", 100, ALIGN_LEFT,
         {{0, 0, "ab"}, {0, 20, "cd"}}, 2},
        {"an empty line between line feeds", "ab\n\ncd", 100, ALIGN_LEFT,
         {{0, 0, "ab"}, {0, 40, "cd"}}, 3},
        {"a vertical tab moves down 5/3 lines", "ab\vcd", 100, ALIGN_LEFT,
         {{0, 0, "ab"}, {0, tab, "cd"}}, 2},
        {"an ideographic full stop stays on its line", "abcd\xE3\x80\x82", 36, ALIGN_LEFT,
         {{0, 0, "abcd\xE3\x80\x82"}}, 1},
        {"without it the same width wraps", "abcde", 36, ALIGN_LEFT,
         {{0, 0, "abcd"}, {0, 20, "e"}}, 2},
        {"centred lines", "ab\ncdef", 100, ALIGN_CENTER, {{43, 0, "ab"}, {35, 20, "cdef"}}, 2},
        {"right-aligned lines", "ab\ncdef", 100, ALIGN_RIGHT,
         {{86, 0, "ab"}, {70, 20, "cdef"}}, 2},
        {"justified: gaps widen, the last line stays left", "ab cd ef gh ij", 80,
         ALIGN_JUSTIFY, {{0, 0, "ab cd ef", 8}, {0, 20, "gh ij"}}, 2},
        {"an opening bracket moves down with an overflowing next code point",
         "abcd\xE3\x80\x8C" "e", 40, ALIGN_LEFT,
         {{0, 0, "abcd"}, {0, 20, "\xE3\x80\x8C" "e"}}, 2},
        {"after a bracket the line breaks where it overflows", "abc\xE3\x80\x8C" "de", 40,
         ALIGN_LEFT, {{0, 0, "abc\xE3\x80\x8C" "d"}, {0, 20, "e"}}, 2},
        {"spaces break again on the next line", "\xE3\x80\x8C" "a\nbbb ccc", 40, ALIGN_LEFT,
         {{0, 0, "\xE3\x80\x8C" "a"}, {0, 20, "bbb"}, {0, 40, "ccc"}}, 3},
    };
    const double ox = 20, oy = 40;
    for (const LayoutCase &c : cases) {
        FTSimpleLayout layout;
        layout.SetFont(f);
        layout.SetLineLength(c.length);
        layout.SetAlignment(c.alignment);
        EXPECT_EQ(layout.get_lines(c.text), c.count) << c.name;
        FTBBox box = layout.BBoxL(c.text);
        EXPECT_EQ(box.upper.y - box.lower.y, 20.0 * c.count) << c.name;

        // Cell centres: ink for each glyph, none for spaces, none in the
        // cell after each line's end and on the line after the last.
        std::vector<std::pair<int, int>> at;
        std::vector<bool> want;
        std::vector<std::string> what;
        auto cell = [&](double x, double y, bool filled, const std::string &label) {
            at.push_back({int(std::floor(ox + x)) + 3, int(std::floor(oy + y)) - 5});
            want.push_back(filled);
            what.push_back(label);
        };
        for (size_t n = 0; n < c.lines.size(); n++) {
            const Line &line = c.lines[n];
            std::vector<uint32_t> codes = decode_font_text(line.text, -1);
            double x = line.x;
            for (size_t k = 0; k < codes.size(); k++) {
                if (k > 0 && codes[k] != ' ' && codes[k - 1] == ' ')
                    x += line.gap;
                cell(x, line.y, codes[k] != ' ',
                     "line " + std::to_string(n) + " code point " + std::to_string(k));
                x += BLOCK_ADVANCE;
            }
            cell(x, line.y, false, "after line " + std::to_string(n));
        }
        cell(c.lines[0].x, c.lines.back().y + 20, false, "below the last line");
        auto got = draw_and_read([&] { layout.Render(c.text, -1, FTPoint(ox, oy)); }, at);
        ASSERT_EQ(got.size(), at.size());
        for (size_t i = 0; i < got.size(); i++)
            EXPECT_TRUE(want[i] ? ink(got[i]) : blank(got[i]))
                << c.name << ": " << what[i] << " " << color_text(got[i]);
    }
}

TEST_F(FontDraw, LayoutMeasuresWithoutDrawing)
{
    start({block_font()});
    FTSimpleLayout layout;
    EXPECT_EQ(layout.BBoxL("abc").upper, FTPoint()) << "no font";
    layout.SetFont(get_font(12, 0));
    layout.SetLineLength(100);
    FTBBox box = layout.BBox("ab\ncdef");
    EXPECT_EQ(box.lower.x, 0.0);
    EXPECT_EQ(box.upper.x, 30.0);
    box = layout.BBox("");
    EXPECT_EQ(box.lower, FTPoint());
    EXPECT_EQ(box.upper, FTPoint());
    layout.SetAlignment(ALIGN_JUSTIFY);
    layout.SetLineLength(200);
    box = layout.BBox("ab cd ef gh ij");
    EXPECT_EQ(box.upper.x, 110.0) << "one line, left-aligned as the last";
    layout.SetLineLength(80);
    box = layout.BBox("ab cd ef gh ij");
    EXPECT_EQ(box.upper.x, 80.0) << "the justified line reaches the line length";
}

} // namespace
