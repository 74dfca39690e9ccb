// Unicode text drawn under Xvfb with Mesa, with DejaVu Sans copied into the
// data folder as the game's two font files: the measured width is the width
// of the drawn ink, centred text sits on its point, the wave effect moves
// and scales a glyph's quad as its formula says, a missing or garbage font
// draws nothing, and a damaged one draws as the default font.
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_text.h"

#include "fontbytes.h"
#include "base/gametest.h"
#include "generated/frame1_1.h"
#include "platform_display.h"
#include "render.h"
#include "run.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include <cmath>
#include <fstream>
#include <sstream>

namespace
{

// The last text quad's clip-space corners, copied before the present step
// draws its own quad.
float drawn_positions[12];

std::string dejavu()
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Ink
{
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    bool any() const { return right >= 0; }
    int width() const { return right - left + 1; }
};

class TextDraw : public ::testing::Test
{
protected:
    GameFolder folder;
    RecordingFrameData rec;
    TuvoImpl impl;

    void SetUp() override
    {
        const std::string font = dejavu();
        ASSERT_GT(font.size(), 100000u);
        folder.scratch.write("Data/merged.ttf", font);
        folder.scratch.write("Data/mergedsc.ttf", font);
        ASSERT_TRUE(start_three_layer_frame(&rec, BaseColor(0, 0, 0, 255)));
        platform_before_swap = present_hook;
        started = true;
    }
    void TearDown() override
    {
        on_present = nullptr;
        platform_before_swap = nullptr;
        tuvo_reset_text();
        if (started) {
            static_frames.reset();
            GameManager::exit_sequence();
        }
    }
    // Draws the frame and the queued text; returns the box of the pixels
    // whose red is above 0 (white text over black).
    Ink draw_queue()
    {
        std::vector<unsigned char> px;
        return draw_queue(px);
    }
    Ink draw_queue(std::vector<unsigned char> &px)
    {
        px.assign(854 * 480 * 4, 0);
        on_present = [&] {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, 854, 480, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        };
        platform_begin_draw();
        Render::scaler = 1.0f;
        static_frames.draw(3);
        Render::set_offset(0, 0);
        impl.draw();
        std::copy(tuvo_last_drawn_quad(), tuvo_last_drawn_quad() + 12, drawn_positions);
        platform_swap_buffers();
        on_present = nullptr;
        Ink ink;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 854; x++)
                if (px[(size_t(479 - y) * 854 + x) * 4] > 0) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        return ink;
    }

private:
    bool started = false;
};

TEST_F(TextDraw, MeasuredWidthIsTheDrawnBox)
{
    impl.SetFontPath("./Data/merged.ttf");
    for (const char *text : {"Wuvolo", "fly away", "\xCE\xA9\xD0\x96\xD5\x80 jq"}) {
        const int w = impl.GetTextWidth(text, 40);
        ASSERT_GT(w, 40) << text;
        impl.DrawUnicodeText(text, 40, 100, 200, 0, 0);
        Ink left = draw_queue();
        ASSERT_TRUE(left.any()) << text;
        EXPECT_NEAR(left.width(), w, 1) << text;
        EXPECT_LT(left.bottom, 200 + 12) << text; // baseline at y 200
        EXPECT_LT(left.top, 200) << text;

        impl.DrawCenterText(text, 40, 427, 240);
        Ink centred = draw_queue();
        EXPECT_NEAR(centred.width(), w, 1) << text;
        EXPECT_NEAR((centred.left + centred.right + 1) / 2.0, 427, 1.0) << text;
        EXPECT_TRUE(draw_commands.empty());
    }
    // Spaces count: two spaces at size 20 advance trunc(651 x 40 / 2048) =
    // 12 doubled units each; the width is half their sum.
    EXPECT_EQ(impl.GetTextWidth("  ", 20), 12);
    EXPECT_EQ(impl.GetTextWidth("", 20), 0);
    // Text after an invalid byte is neither measured nor drawn.
    EXPECT_EQ(impl.GetTextWidth("ab\x80zzzz", 40), impl.GetTextWidth("ab", 40));
}

// A text with a backing stands on a plate of its colour, 3 pixels past its
// letters across and past its line's ascent and descent; the white letters
// are drawn over it, and a text queued after the backing is taken off has
// none.
TEST_F(TextDraw, ABackedTextStandsOnAPlateRoundItsLine)
{
    impl.SetFontPath("./Data/merged.ttf");
    const char *text = "Wuvolo";
    impl.DrawUnicodeText(text, 40, 100, 200, 0, 0);
    const Ink bare = draw_queue();
    ASSERT_TRUE(bare.any());

    impl.SetTextBacking(40, 0, 0, 255);
    impl.DrawUnicodeText(text, 40, 100, 200, 0, 0);
    impl.SetTextBacking(0, 0, 0, 0);
    std::vector<unsigned char> px;
    const Ink backed = draw_queue(px);
    auto red = [&](int x, int y) { return int(px[(size_t(479 - y) * 854 + x) * 4]); };
    EXPECT_NEAR(backed.left, bare.left - 3, 1);
    EXPECT_NEAR(backed.right, bare.right + 3, 1);
    const int line = impl.GetFontHeight(40);
    EXPECT_NEAR(backed.bottom - backed.top + 1, line + 6, 2);
    EXPECT_LE(backed.top, bare.top - 3);
    EXPECT_GE(backed.bottom, bare.bottom + 3);
    EXPECT_EQ(red(backed.left, (backed.top + backed.bottom) / 2), 40);
    EXPECT_EQ(red(backed.right, backed.top), 40);
    int letters = 0;
    for (int y = bare.top; y <= bare.bottom; y++)
        for (int x = bare.left; x <= bare.right; x++)
            letters += red(x, y) == 255;
    EXPECT_GT(letters, 50);

    impl.DrawUnicodeText(text, 40, 100, 200, 0, 0);
    const Ink after = draw_queue();
    EXPECT_EQ(after.left, bare.left);
    EXPECT_EQ(after.top, bare.top);
}

TEST_F(TextDraw, SizesOf128AndMoreDrawAtTheirOwnSize)
{
    impl.SetFontPath("./Data/merged.ttf");
    // Size 4 in use first: a font shared by sizes that differ by 128 would
    // draw 132 at its scale.
    impl.DrawCenterText("H", 4, 427, 240);
    ASSERT_TRUE(draw_queue().any());
    impl.DrawCenterText("H", 127, 427, 240);
    const Ink small = draw_queue();
    impl.DrawCenterText("H", 132, 427, 240);
    const Ink big = draw_queue();
    ASSERT_TRUE(small.any());
    ASSERT_TRUE(big.any());
    const int small_height = small.bottom - small.top + 1;
    const int big_height = big.bottom - big.top + 1;
    // DejaVu's capital height is 1493 of 2048 units: about 92 and 96 pixels.
    EXPECT_NEAR(small_height, 1493.0 * 127 / 2048, 2.0);
    EXPECT_NEAR(big_height, 1493.0 * 132 / 2048, 2.0);
    EXPECT_GT(big_height, small_height);
}

// The clip-space corners the drawn quad (l, t, r, b in doubled units) gets
// with the scale halved and no offset, against the last drawn glyph's.
void expect_last_quad(float l, float t, float r, float b, int k)
{
    const float saved = Render::scaler;
    Render::scaler = 0.5f;
    const float want[4] = {Render::map_x(l), Render::map_y(t), Render::map_x(r), Render::map_y(b)};
    Render::scaler = saved;
    const float got[4] = {drawn_positions[0], drawn_positions[1], drawn_positions[2],
                          drawn_positions[5]};
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(got[i], want[i], 1e-5) << "tick " << k << " corner value " << i;
}

TEST_F(TextDraw, ATextSizeFromAScriptIsCapped)
{
    impl.SetFontPath("./Data/merged.ttf");
    // One "W" at 6000 once took seconds and hundreds of megabytes.
    const int capped = impl.GetTextWidth("W", 512);
    ASSERT_GT(capped, impl.GetTextWidth("W", 200));
    for (int size : {513, 6000, 12000, INT_MAX}) {
        EXPECT_EQ(impl.GetTextWidth("W", size), capped) << size;
        EXPECT_EQ(impl.GetFontHeight(size), impl.GetFontHeight(512)) << size;
    }
    impl.DrawUnicodeText("W", 6000, 0, 0, 0, 0);
    impl.DrawCenterText("W", 12000, 0, 0);
    ASSERT_EQ(draw_commands.size(), 2u);
    EXPECT_EQ(draw_commands[0].size, 512);
    EXPECT_EQ(draw_commands[1].size, 512);
    draw_commands.clear();
}

TEST_F(TextDraw, WaveMovesAndScalesTheGlyphByItsFormula)
{
    impl.SetFontPath("./Data/merged.ttf");
    const unsigned saved_ticks = global_loop_count;
    const uint32_t saved_seed = cross_seed;

    // The plain box of "H" at (200, 200): the glyph's box from the doubled
    // point (400, 400).
    const Glyph &h = get_glyph(get_tuvo_font(40), 'H');
    ASSERT_TRUE(h.has_texture);
    const struct {
        double l, t, r, b;
    } plain = {400.0 + h.x0, 400.0 + h.y0, 400.0 + h.x1, 400.0 + h.y1};

    cross_seed = 777;
    uint32_t seed = 777;
    seed = seed * 214013u + 2531011u;
    const float a = float((seed >> 16) & 0x7FFF) * 6.2831855f / 32768.0f;
    const float dc = std::cos(a), ds = std::sin(a);

    impl.SetTextEffects(9, "wave");
    global_loop_count = 100;
    impl.DrawUnicodeText("H", 40, 200, 200, 0, 0); // restart: scale 0, unseen
    EXPECT_FALSE(draw_queue().any());
    EXPECT_EQ(cross_seed, seed);

    float scale = 0.0f;
    bool moved = false;
    for (int k = 1; k <= 40; k++) {
        global_loop_count = 100 + unsigned(k);
        impl.DrawUnicodeText("H", 40, 200, 200, 0, 0);
        impl.DrawUnicodeText("H", 40, 200, 200, 0, 0); // same tick: one advance
        draw_queue();

        const float t = float(k) * 0.016666668f;
        const float d = std::cos(100.0f * dc + 3.0f * t) * 1.25f;
        scale = float(double(scale) + (1.0 - double(scale)) * 0.15);
        const double dx = std::trunc(2.0 * double(dc * d));
        const double dy = std::trunc(2.0 * double(d * ds));
        moved |= dx != 0.0 || dy != 0.0;
        float l = float(plain.l + dx), r = float(plain.r + dx);
        float tp = float(plain.t + dy), b = float(plain.b + dy);
        const float cx = (l + r) / 2, cy = (tp + b) / 2;
        l = cx + (l - cx) * scale, r = cx + (r - cx) * scale;
        tp = cy + (tp - cy) * scale, b = cy + (b - cy) * scale;
        expect_last_quad(std::trunc(l), std::trunc(tp), std::trunc(r), std::trunc(b), k);
    }
    EXPECT_TRUE(moved);
    reset_text_effects();
    global_loop_count = saved_ticks;
    cross_seed = saved_seed;
}

TEST_F(TextDraw, MissingOrGarbageFontLogsOnceAndDrawsNothing)
{
    folder.scratch.write("Data/garbage.ttf", std::string(5000, '\x5A'));
    for (const char *path : {"./Data/none.ttf", "./Data/garbage.ttf"}) {
        folder.log.clear();
        impl.SetFontPath(path);
        impl.DrawCenterText("Wuvolo", 40, 427, 240);
        impl.DrawUnicodeText("Wuvolo", 40, 100, 100, 0, 0);
        EXPECT_FALSE(draw_queue().any()) << path;
        EXPECT_TRUE(draw_commands.empty()) << path;
        EXPECT_EQ(impl.GetTextWidth("Wuvolo", 40), 0) << path;
        const std::string log = folder.log.text();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(std::string(path).substr(2)), std::string::npos) << log;
    }
    // Back to a good font: text shows again.
    impl.SetFontPath("./Data/mergedsc.ttf");
    impl.DrawCenterText("Wuvolo", 40, 427, 240);
    EXPECT_TRUE(draw_queue().any());
}

// A font whose glyph table is damaged draws as the default font does, after
// one log line.
TEST_F(TextDraw, ADamagedFontDrawsWithTheDefaultFont)
{
    impl.SetFontPath("./Data/merged.ttf");
    impl.DrawUnicodeText("Wuvolo", 40, 100, 100, 0, 0);
    std::vector<unsigned char> good;
    const Ink expected = draw_queue(good);
    ASSERT_TRUE(expected.any());

    folder.scratch.write("Data/mergedsc.ttf", fontbytes::with_glyf_overwritten(dejavu()));
    folder.log.clear();
    impl.SetFontPath("./Data/mergedsc.ttf");
    impl.DrawUnicodeText("Wuvolo", 40, 100, 100, 0, 0);
    std::vector<unsigned char> fallen_back;
    draw_queue(fallen_back);
    EXPECT_TRUE(fallen_back == good) << "the same pixels as the default font";
    EXPECT_EQ(folder.log.text(), "Font ./Data/mergedsc.ttf has damaged glyph outlines: using "
                                 "./Data/merged.ttf\n");
}

} // namespace

// Glyphs share texture pages. A text whose glyphs land on a later page,
// between neighbours of other sizes, draws the very pixels it draws when its
// glyphs are the first on the first page: nothing of a neighbour bleeds in
// and every glyph is found where it was put.
TEST_F(TextDraw, GlyphsDrawTheSamePixelsWhereverTheirPageHoldsThem)
{
    const char *text = "Wuvolo: gjpq \xC3\x84\xC3\x9F \xF0\x9F\x98\x80\xE2\x99\x84";
    auto draw = [&](std::vector<unsigned char> &px) {
        impl.SetTextColor(250, 200, 120, 230);
        impl.DrawUnicodeText(text, 20, 30, 100, 0, 0);
        impl.DrawCenterText(text, 13, 427, 300);
        return draw_queue(px);
    };
    impl.SetFontPath("./Data/merged.ttf");
    std::vector<unsigned char> first;
    ASSERT_TRUE(draw(first).any());
    EXPECT_EQ(tuvo_atlas_pages(), 2); // one filtered, one for the icons

    tuvo_reset_text();
    impl.SetFontPath("./Data/merged.ttf");
    for (int size = 30; size <= 60; size++)
        for (long c = 33; c < 127; c++)
            get_glyph(get_tuvo_font(size), c);
    ASSERT_GT(tuvo_atlas_pages(), 2);
    std::vector<unsigned char> later;
    draw(later);
    EXPECT_TRUE(later == first);
}

// Quads of one texture go to GL in draws of a set number; a queue of more
// glyphs than that draws every one of them in its own place. 400 one-glyph
// texts, each at the same whole-pixel spot of its own cell of a grid, each
// draw the first one's pixels. (A text's y is near its baseline: the glyph
// stands above it.)
TEST_F(TextDraw, AQueueOfMoreGlyphsThanOneDrawTakesDrawsThemAll)
{
    impl.SetFontPath("./Data/merged.ttf");
    const int count = 400, per_row = 34, cell_w = 25, cell_h = 25;
    ASSERT_GT(count, 2 * Render::QUADS_PER_DRAW);
    for (int i = 0; i < count; i++)
        impl.DrawUnicodeText("H", 14, 4 + i % per_row * cell_w, 18 + i / per_row * cell_h,
                             0, 0);
    std::vector<unsigned char> px;
    const Ink ink = draw_queue(px);
    ASSERT_TRUE(ink.any());
    EXPECT_GT(ink.top, 0); // the first row is whole
    auto cell = [&](int i) {
        std::vector<unsigned char> c;
        for (int y = 0; y < cell_h; y++) {
            const int row = 479 - (i / per_row * cell_h + y);
            const size_t at = (size_t(row) * 854 + size_t(i % per_row * cell_w)) * 4;
            c.insert(c.end(), px.begin() + long(at), px.begin() + long(at + cell_w * 4));
        }
        return c;
    };
    const std::vector<unsigned char> first = cell(0);
    std::vector<int> differ;
    for (int i = 1; i < count; i++)
        if (cell(i) != first)
            differ.push_back(i);
    EXPECT_EQ(differ, std::vector<int>{});
}
