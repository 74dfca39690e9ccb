// The screen tests' readability check on pictures made here: a word in the
// sample's 5 x 7 letters (tools/sample/pictures/font.txt), four times as
// large, in one colour on a ground of another; each case says whether the
// check must pass it.
#include "game/readability.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{

// Pictures are painted in memory and judged by readability::check, whose empty answer means the
// text reads and whose non-empty answer means it was turned down. The letter shapes come from the
// font file through read_font, and picture() layers ground, optional blot and ink into one RGBA
// buffer. The first test runs a table of such pictures, each with the box and text to look for.
// The second test needs no picture: it holds luminance and contrast to known ratios.
constexpr int W = 200, H = 60;

// Maps each glyph's character to its rows from top to bottom, '#' being ink. A file that cannot be
// opened gives an empty map, and picture() then draws no letters.
std::map<char, std::vector<std::string>> read_font()
{
    std::ifstream in(std::string(WUVOLO_SOURCE_DIR) + "/tools/sample/pictures/font.txt");
    std::map<char, std::vector<std::string>> out;
    std::string line;
    // Zero until the first glyph line, so rows standing before it are dropped.
    char name = 0;
    while (std::getline(in, line)) {
        // "glyph " is six characters, so a line of seven such as "glyph a" carries its
        // one-character name at index 6.
        if (line.rfind("glyph ", 0) == 0 && line.size() == 7)
            name = line[6];
        else if (name != 0 && !line.empty() && (line[0] == '.' || line[0] == '#'))
            out[name].push_back(line);
    }
    return out;
}

struct Rgb {
    unsigned char r, g, b;
};

// The box is half open: x1 and y1 are the first column and row left unpainted, so 10 to 90 covers
// columns 10 to 89.
struct Blot {
    readability::Box box;
    Rgb colour;
};

// A W x H picture of the word, a blot painted on the ground first when given.
std::vector<unsigned char> picture(const std::string &word, Rgb ink, Rgb ground,
                                   const Blot *blot = nullptr)
{
    // Read from disk on the first call only; later pictures share it.
    static const auto font = read_font();
    std::vector<unsigned char> px(size_t(W) * H * 4);
    // Drops pixels outside the picture, so a word may run past the edge and come out cut instead
    // of writing outside the buffer.
    auto put = [&](int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= W || y >= H)
            return;
        unsigned char *p = &px[(size_t(y) * W + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    };
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            put(x, y, ground);
    // Painted after the ground and before the letters, so the ink stays on top.
    if (blot != nullptr)
        for (int y = blot->box.y0; y < blot->box.y1; y++)
            for (int x = blot->box.x0; x < blot->box.x1; x++)
                put(x, y, blot->colour);
    const int size = 4;
    int x = 20;
    for (char ch : word) {
        // Capitals take the lower-case glyph. The cast matters because tolower is undefined for
        // negative char values.
        auto it = font.find(char(std::tolower(static_cast<unsigned char>(ch))));
        if (it != font.end())
            for (size_t gy = 0; gy < it->second.size(); gy++)
                for (size_t gx = 0; gx < it->second[gy].size(); gx++)
                    if (it->second[gy][gx] == '#')
                        for (int dy = 0; dy < size; dy++)
                            for (int dx = 0; dx < size; dx++)
                                put(x + int(gx) * size + dx, 16 + int(gy) * size + dy, ink);
        // Five columns and one blank, 24 pixels a letter, added even where the font has no glyph.
        // Six leading spaces thus start a word at 20 + 144 = 164, and its second letter, from 188,
        // crosses the edge at 200.
        x += 6 * size;
    }
    return px;
}

const Rgb RED{0x90, 0x20, 0x30}, LIGHT{0xff, 0xf0, 0xb0}, BLUE{0x30, 0x40, 0x90},
    OLIVE{0x2f, 0x35, 0x29}, FAINT{0xb0, 0x40, 0x50};
// Leaves a margin round the drawn word: six letters span at most columns 20 to 159 and rows 16 to
// 43.
const readability::Box BOX{10, 8, 190, 52};

TEST(Readability, ReadsOnlyWhatAPlayerCanRead)
{
    const Blot light_blot{{10, 8, 90, 52}, {0xf0, 0xe8, 0xb8}};
    // Ends at column 44, where the second letter starts, so it lies behind the first letter alone.
    const Blot wall_grey{{10, 8, 44, 52}, {0x79, 0x80, 0xa6}};
    const Blot orange{{10, 8, 44, 52}, {0xf0, 0x80, 0x30}};
    const Blot dark_blot{{10, 8, 90, 52}, {0x3c, 0x42, 0x64}};
    // The letters' own colour over the lower half of the word.
    const Blot half_cover{{10, 30, 190, 52}, LIGHT};
    const struct {
        const char *what;
        std::vector<unsigned char> px;
        readability::Box box;
        const char *text;
        bool reads;
    } cases[] = {
        {"light on red reads", picture("solved", LIGHT, RED), BOX, "SOLVED", true},
        {"a closing ! read as a stroke", picture("solved!", LIGHT, RED), BOX, "Solved!", true},
        {"dark olive on red is too faint", picture("solved", OLIVE, RED), BOX, "SOLVED", false},
        {"dark blue on red is too faint, OCR or not", picture("solved", BLUE, RED), BOX,
         "SOLVED", false},
        {"a box past the right edge", picture("solved", LIGHT, RED), {10, 8, 201, 52}, "SOLVED",
         false},
        {"a box above the top edge", picture("solved", LIGHT, RED), {10, -4, 190, 52}, "SOLVED",
         false},
        {"another word", picture("solved", LIGHT, RED), BOX, "SOLVER", false},
        {"a letter swapped", picture("slovde", LIGHT, RED), BOX, "SOLVED", false},
        // Cut: the picture's edge takes the last letters, or the box ends
        // inside the word.
        {"a word cut at the picture's edge", picture("      solved", LIGHT, RED),
         {10, 8, 200, 52}, "SOLVED", false},
        {"a box that ends inside the word", picture("solved", LIGHT, RED), {10, 8, 100, 52},
         "SOLVED", false},
        {"a word half covered", picture("solved", LIGHT, RED, &half_cover), BOX, "SOLVED",
         false},
        {"a faint word at 1.5:1", picture("solved", FAINT, RED), BOX, "SOLVED", false},
        {"no word at all", picture("", LIGHT, RED), BOX, "SOLVED", false},
        // What stands behind part of the word is background it must read
        // against.
        {"a blot as light as the word behind it", picture("solved", LIGHT, RED, &light_blot),
         BOX, "SOLVED", false},
        {"a wall's grey behind the first letter", picture("solved", LIGHT, RED, &wall_grey),
         BOX, "SOLVED", true},
        {"an orange at 2.3:1 behind the first letter", picture("solved", LIGHT, RED, &orange),
         BOX, "SOLVED", false},
        {"a dark blot behind a light word", picture("solved", LIGHT, RED, &dark_blot), BOX,
         "SOLVED", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The view points into c.px, which the table keeps alive through the loop.
        const std::string why = readability::check({W, H, c.px.data()}, c.box, c.text);
        if (c.reads)
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why, "");
    }
}

// Black on white gives (1 + 0.05) / (0 + 0.05) = 21. The lighter colour stands second in some rows
// and first in others, such as red and olive, so the ratio must not depend on the order.
TEST(Readability, ContrastOfKnownColours)
{
    // Worked out by hand from the luminance formula.
    const struct {
        Rgb a, b;
        double ratio;
    } cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 21.0},
        {{255, 255, 255}, {255, 255, 255}, 1.0},
        {RED, {255, 255, 255}, 8.62},
        {RED, OLIVE, 1.47},
        {RED, BLUE, 1.08},
        {RED, FAINT, 1.52},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(readability::contrast(readability::luminance(c.a.r, c.a.g, c.a.b),
                                          readability::luminance(c.b.r, c.b.g, c.b.b)),
                    c.ratio, 0.005);
}

} // namespace
