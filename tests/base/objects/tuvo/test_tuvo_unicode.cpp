// Unicode text without a display: the case mapping, UTF-8 decoding and
// loading of font files from the data folder, including truncated and
// garbage ones (stb_truetype trusts every offset, so these run under ASan).
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_case.h"
#include "objects/tuvo/tuvo_fontcheck.h"
#include "objects/tuvo/tuvo_text.h"

#include "fontbytes.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <stb_truetype.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace
{

// ---- case mapping ----------------------------------------------------------

TEST(UnicodeCase, ExamplesAndExceptions)
{
    const struct {
        long cp, lower, upper;
    } cases[] = {
        {0x41, 0x61, 0x41},
        {0x61, 0x61, 0x41},
        {0x212A, 0x6B, 0x212A},   // Kelvin sign
        {0x6B, 0x6B, 0x4B},
        {0x1C5, 0x1C6, 0x1C4},    // titlecase DZ with caron
        {0x1E9E, 0xDF, 0x1E9E},
        {0xDF, 0xDF, 0xDF},       // no one-to-many mapping
        {0x131, 0x131, 0x49},
        {0x49, 0x69, 0x49},       // no language rules
        {0x130, 0x130, 0x130},    // dotted capital I kept
        {0x345, 0x345, 0x399},
        {0x10D0, 0x10D0, 0x1C90}, // Georgian Mtavruli, new in 11.0
        {0x1C90, 0x10D0, 0x1C90},
        {0x13F8, 0x13F8, 0x13F0},
        {0xAB70, 0xAB70, 0x13A0},
        {0x3C2, 0x3C2, 0x3A3},    // final sigma, no context
        {0x1F80, 0x1F80, 0x1F80}, // ypogegrammeni kept upwards
        {0x1F88, 0x1F80, 0x1F88},
        {0x1FB3, 0x1FB3, 0x1FB3},
        {0x1FF3, 0x1FF3, 0x1FF3},
        // Added after 11.0: none, also for older partners.
        {0xA7BA, 0xA7BA, 0xA7BA},
        {0xA7BB, 0xA7BB, 0xA7BB},
        {0xA7C4, 0xA7C4, 0xA7C4},
        {0xA794, 0xA794, 0xA794},
        {0xA7F5, 0xA7F5, 0xA7F5},
        // Outside the code space.
        {-1, -1, -1},
        {0x110000, 0x110000, 0x110000},
        {0x7FFFFFFFFL, 0x7FFFFFFFFL, 0x7FFFFFFFFL},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(unicode_to_lower(c.cp), c.lower) << std::hex << c.cp;
        EXPECT_EQ(unicode_to_upper(c.cp), c.upper) << std::hex << c.cp;
    }
}

TEST(UnicodeCase, CountsOfMappedCodePoints)
{
    int lower = 0, upper = 0;
    for (long cp = 0; cp <= 0x10FFFF; cp++) {
        lower += unicode_to_lower(cp) != cp;
        upper += unicode_to_upper(cp) != cp;
    }
    EXPECT_EQ(lower, 1382);
    EXPECT_EQ(upper, 1373);
}

TEST(UnicodeCase, RoundTripsOverScripts)
{
    // Capital block, small block, capitals without a small letter.
    const struct {
        const char *script;
        long first, last, small;
        std::vector<long> holes;
    } scripts[] = {
        {"Latin", 0x41, 0x5A, 0x61, {}},
        {"Latin-1", 0xC0, 0xDE, 0xE0, {0xD7}},
        {"Greek", 0x391, 0x3A9, 0x3B1, {0x3A2}},
        {"Cyrillic", 0x410, 0x42F, 0x430, {}},
        {"Cyrillic ext", 0x400, 0x40F, 0x450, {}},
        {"Armenian", 0x531, 0x556, 0x561, {}},
    };
    for (const auto &s : scripts)
        for (long cp = s.first; cp <= s.last; cp++) {
            bool hole = false;
            for (long h : s.holes)
                hole |= h == cp;
            const long small = s.small + (cp - s.first);
            if (hole) {
                EXPECT_EQ(unicode_to_lower(cp), cp) << s.script << std::hex << cp;
                continue;
            }
            EXPECT_EQ(unicode_to_lower(cp), small) << s.script << " " << std::hex << cp;
            EXPECT_EQ(unicode_to_upper(small), cp) << s.script << " " << std::hex << small;
            EXPECT_EQ(unicode_to_upper(cp), cp) << s.script << " " << std::hex << cp;
            EXPECT_EQ(unicode_to_lower(small), small) << s.script << " " << std::hex << small;
        }
    // Alternating pairs of Latin Extended-A and Cyrillic.
    for (long cp : {0x100L, 0x12EL, 0x460L, 0x480L, 0x4D0L})
        EXPECT_EQ(unicode_to_upper(unicode_to_lower(cp)), cp) << std::hex << cp;
    EXPECT_EQ(unicode_to_lower(0x101), 0x101);
}

// ---- UTF-8 decoding --------------------------------------------------------

TEST(Utf8Decode, SequencesAndFailures)
{
    const struct {
        std::string bytes;
        long cp;
        int length;
    } cases[] = {
        {"A", 0x41, 1},
        {std::string(1, '\0'), 0, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE0\xB8\xAA", 0xE2A, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xC0\x80", 0, 2},               // overlong forms pass
        {"\xF4\x90\x80\x80", 0x110000, 4}, // above U+10FFFF passes
        {"\x80", -1, 1},                  // continuation byte as lead
        {"\xBF", -1, 1},
        {"\xF5\x80\x80\x80", -1, 1},
        {"\xFF", -1, 1},
        {"\xED\xA0\x80", -1, 3},          // surrogate
        {"\xC3" "A", -1, 2},              // bad continuation still skips
        {"\xE0\xB8", -1, 3},              // cut off: reads the zeros
    };
    for (const auto &c : cases) {
        std::string s = c.bytes;
        s.append(4, '\0');
        unsigned char *p = reinterpret_cast<unsigned char *>(&s[0]);
        long cp = 12345;
        unsigned char *next = utf8_decode(p, &cp);
        EXPECT_EQ(cp, c.cp) << testing::PrintToString(c.bytes);
        EXPECT_EQ(next - p, c.length) << testing::PrintToString(c.bytes);
    }
}

// ---- font files ------------------------------------------------------------

const char *dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string whole_file(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int count_of(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

class FontFiles : public ::testing::Test
{
protected:
    ScratchDir dir;
    ChangeDir cd{dir.path()};
    LogCapture log;
    void TearDown() override { tuvo_reset_text(); }
    int height(int size) { return tuvo_font_height(size); }
    // Font as the default font, and the width "Wuvolo" takes in it.
    int default_font_width(const std::string &font)
    {
        dir.write("Data/merged.ttf", font);
        tuvo_set_font_path("./Data/merged.ttf");
        EXPECT_TRUE(tuvo_can_draw());
        return tuvo_text_width("Wuvolo", 20);
    }
};

TEST_F(FontFiles, DejaVuLoadsWithItsMetrics)
{
    dir.write("Data/merged.ttf", whole_file(dejavu));
    tuvo_set_font_path("./Data/merged.ttf");
    EXPECT_TRUE(tuvo_can_draw());
    EXPECT_EQ(log.text(), "");
    // DejaVu Sans: 2048 units per em, ascender 1901, descender -483.
    EXPECT_EQ(tuvo_font_units_per_em(), 2048);
    EXPECT_EQ(tuvo_font_ascent(), 1901);
    EXPECT_EQ(tuvo_font_descent(), -483);
    EXPECT_EQ(height(20), 23); // 2384 x 20 / 2048 = 23.28
    EXPECT_EQ(height(0), 0);
    EXPECT_EQ(get_tuvo_font(20).scale, 40.0f / 2048.0f);
    // Every size has a font of its own, 128 and more too (a big victory
    // word must not draw at the scale of a small text).
    TuvoFont *one = &get_tuvo_font(1);
    TuvoFont *big = &get_tuvo_font(129);
    EXPECT_NE(big, one);
    EXPECT_EQ(one->size, 1);
    EXPECT_EQ(one->scale, 2.0f / 2048.0f);
    EXPECT_EQ(big->size, 129);
    EXPECT_EQ(big->scale, 258.0f / 2048.0f);
}

TEST_F(FontFiles, BadFilesTurnDrawingOffWithOneLogLine)
{
    const std::string good = whole_file(dejavu);
    ASSERT_GT(good.size(), 100000u);
    std::string garbage;
    for (size_t i = 0; i < 4096; i++)
        garbage.push_back(char((i * 2654435761u) >> 13));
    // A directory naming a table far past the end of the file.
    std::string far_table = good.substr(0, 4096);
    far_table[12 + 8] = '\x7F';
    std::string header_only = good.substr(0, 12);
    const struct {
        const char *what;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"garbage", garbage},
        {"header only", header_only},
        {"cut at 1000", good.substr(0, 1000)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"last byte missing", good.substr(0, good.size() - 1)},
        {"table past the end", far_table},
    };
    int n = 0;
    for (const auto &c : cases) {
        const std::string path = "./Data/bad" + std::to_string(n++) + ".ttf";
        dir.write(path.substr(2), c.data);
        log.clear();
        tuvo_set_font_path(path);
        EXPECT_FALSE(tuvo_can_draw()) << c.what;
        EXPECT_EQ(log.text(), "Could not use font " + path + "\n") << c.what;
        EXPECT_EQ(height(20), 0) << c.what;
        EXPECT_EQ(tuvo_text_width("abc", 20), 0) << c.what;
    }

    // A missing file: the reader's own line, nothing more.
    log.clear();
    tuvo_set_font_path("./Data/mergedsc.ttf");
    EXPECT_FALSE(tuvo_can_draw());
    EXPECT_EQ(count_of(log.text(), "\n"), 1) << log.text();
    EXPECT_TRUE(log.contains("Could not load file")) << log.text();

    // The same bad path again: nothing is read or logged.
    log.clear();
    tuvo_set_font_path("./Data/mergedsc.ttf");
    EXPECT_EQ(log.text(), "");

    // A good font afterwards draws again.
    dir.write("Data/merged.ttf", good);
    tuvo_set_font_path("./Data/merged.ttf");
    EXPECT_TRUE(tuvo_can_draw());
}

// ---- hostile values in a font that loads -----------------------------------

// The sample's own font, as tools/sample copies it into the data folder.
std::string sample_font()
{
    return whole_file((std::string(WUVOLO_BINARY_DIR) + "/sample/Data/merged.ttf").c_str());
}

using fontbytes::put_be16;
using fontbytes::table_at;

// Glyph boxes the header or a glyph states beyond any text's size: refused
// when the font loads (it gives way to the default font), or left undrawn,
// never rasterised (a bitmap of 1 unit per em overruns the rasteriser's
// buffer; 2 units per em take gigabytes).
TEST_F(FontFiles, GlyphBoxesBeyondASaneSizeAreNeverRasterised)
{
    const std::string good = sample_font();
    ASSERT_GT(good.size(), 100000u);
    const int width = default_font_width(good);
    ASSERT_GT(width, 0);
    const size_t head = table_at(good, "head");
    ASSERT_EQ(good.compare(head + 12, 4, "\x5F\x0F\x3C\xF5"), 0) << "the header's magic";
    auto header = [&](size_t offset, int value) {
        std::string s = good;
        put_be16(s, head + offset, value);
        return s;
    };
    const struct {
        const char *what;
        std::string data;
    } refused[] = {
        {"1 unit per em", header(18, 1)},
        {"2 units per em", header(18, 2)},
        {"15 units per em", header(18, 15)},
        {"more units per em than a font may have", header(18, 16385)},
        {"a glyph box far wider than the em", header(40, 32767)},
        {"a glyph box far taller than the em", header(38, -32768)},
        {"an inverted glyph box", header(36, 4000)},
    };
    int n = 0;
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        const std::string path = "./Data/hostile" + std::to_string(n++) + ".ttf";
        dir.write(path.substr(2), c.data);
        log.clear();
        tuvo_set_font_path(path);
        EXPECT_TRUE(tuvo_can_draw());
        EXPECT_EQ(log.text(),
                  "Font " + path + " has a damaged head table: using ./Data/merged.ttf\n");
        EXPECT_EQ(tuvo_text_width("Wuvolo", 20), width);
    }
    // The header's bounds themselves are a font: 16 units per em with a
    // small box loads.
    std::string smallest = header(18, 16);
    for (size_t at : {36, 38})
        put_be16(smallest, head + at, 0);
    for (size_t at : {40, 42})
        put_be16(smallest, head + at, 16);
    dir.write("Data/smallest.ttf", smallest);
    tuvo_set_font_path("./Data/smallest.ttf");
    EXPECT_TRUE(tuvo_can_draw());

    // One glyph whose own box claims the whole coordinate range, the header
    // left whole: the font loads and that glyph is not rasterised.
    stbtt_fontinfo info;
    const unsigned char *d = reinterpret_cast<const unsigned char *>(good.data());
    ASSERT_TRUE(stbtt_InitFont(&info, d, 0));
    const int w = stbtt_FindGlyphIndex(&info, 'W');
    ASSERT_GT(w, 0);
    const size_t loca = size_t(info.loca), glyf = size_t(info.glyf);
    const size_t entry = info.indexToLocFormat ? loca + 4 * w : loca + 2 * w;
    const size_t at = glyf + (info.indexToLocFormat
                                  ? size_t(d[entry]) << 24 | size_t(d[entry + 1]) << 16 |
                                        size_t(d[entry + 2]) << 8 | d[entry + 3]
                                  : 2 * (size_t(d[entry]) << 8 | d[entry + 1]));
    std::string wide = good;
    put_be16(wide, at + 2, -32768);
    put_be16(wide, at + 6, 32767);
    dir.write("Data/wide.ttf", wide);
    log.clear();
    tuvo_set_font_path("./Data/wide.ttf");
    ASSERT_TRUE(tuvo_can_draw());
    // 65,535 units at 80 pixels per em: 2,560 pixels wide.
    const Glyph &g = get_glyph(get_tuvo_font(40), 'W');
    EXPECT_FALSE(g.has_texture);
    EXPECT_EQ(g.x1 - g.x0, 0);
    EXPECT_EQ(g.y1 - g.y0, 0);
    EXPECT_GT(g.advance, 0.0f) << "it still moves the pen";
    EXPECT_EQ(count_of(log.text(), "too large to draw"), 1) << log.text();

    // Sizes no text asks for, on the whole font: the cap holds for every
    // rasterising call, inverted boxes of negative sizes included.
    dir.write("Data/merged.ttf", good);
    tuvo_set_font_path("./Data/merged.ttf");
    ASSERT_TRUE(tuvo_can_draw());
    // Text sizes are bounded before they reach a font, so these scales are
    // set on fonts of their own.
    for (int size : {100000, 5000, -20}) {
        SCOPED_TRACE(size);
        log.clear();
        TuvoFont font;
        font.size = size;
        font.scale = float(2 * size) / float(tuvo_font_units_per_em());
        const Glyph &big = get_glyph(font, 'H');
        EXPECT_FALSE(big.has_texture);
        EXPECT_TRUE(log.contains("too large to draw")) << log.text();
    }
}

// Glyph tables damaged the ways that send the rasteriser past a glyph's own
// bytes (through the rest of the table and beyond the file) or into
// components without end: the font gives way to the default font with one
// log line, and text measures as it does in the default font. A damaged
// default font draws nothing.
TEST_F(FontFiles, DamagedGlyphOutlinesGiveWayToTheDefaultFont)
{
    const std::string good = sample_font();
    ASSERT_GT(good.size(), 100000u);
    const int width = default_font_width(good);
    ASSERT_GT(width, 0);

    const size_t w = fontbytes::glyph_bytes(good, 'W').first;
    const size_t w_contours = fontbytes::be16(good, w);
    const size_t composite = fontbytes::first_composite(good);
    ASSERT_GT(composite, 0u);
    const size_t ring = fontbytes::outline_bytes(good, fontbytes::font_info(good), composite).first;
    auto changed = [&](size_t at, int value) {
        std::string s = good;
        put_be16(s, at, value);
        return s;
    };
    const struct {
        const char *what;
        std::string data;
    } cases[] = {
        {"every byte of the glyph table 0xFF", fontbytes::with_glyf_overwritten(good)},
        {"W claims 65,535 points", changed(w + 10 + 2 * (w_contours - 1), 0xFFFE)},
        {"W's instructions run past its end", changed(w + 10 + 2 * w_contours, 0xFFFF)},
        {"a composite made of itself", changed(ring + 12, int(composite))},
        {"a component beyond the last glyph", changed(ring + 12, 0xFFFE)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("Data/mergedsc.ttf", c.data);
        tuvo_set_font_path("./Data/merged.ttf");
        log.clear();
        tuvo_set_font_path("./Data/mergedsc.ttf");
        EXPECT_TRUE(tuvo_can_draw());
        EXPECT_EQ(log.text(), "Font ./Data/mergedsc.ttf has damaged glyph outlines: using "
                              "./Data/merged.ttf\n");
        EXPECT_EQ(tuvo_text_width("Wuvolo", 20), width);
    }

    // The default font damaged so gives way to the built-in face, Debian's
    // DejaVu Sans.
    const int builtin = default_font_width(whole_file(dejavu));
    dir.write("Data/merged.ttf", fontbytes::with_glyf_overwritten(good));
    tuvo_set_font_path("./Data/mergedsc.ttf");
    log.clear();
    tuvo_set_font_path("./Data/merged.ttf");
    EXPECT_TRUE(tuvo_can_draw());
    EXPECT_EQ(log.text(), "Could not use font ./Data/merged.ttf: damaged glyph outlines: using "
                          "the built-in font\n");
    EXPECT_EQ(tuvo_text_width("Wuvolo", 20), builtin);
}

// Tables whose counts and offsets claim more than the table holds, or
// lookups that name glyphs the font has not, one row per record read: the
// font gives way to the default font with one line naming the table, and
// text measures as the default font's does. The same fonts go through the
// fuzzer's entry, which must not crash on them.
TEST_F(FontFiles, DamagedTablesGiveWayToTheDefaultFont)
{
    const std::string good = sample_font();
    ASSERT_GT(good.size(), 100000u);
    const int width = default_font_width(good);
    ASSERT_GT(width, 0);

    using fontbytes::be16;
    using fontbytes::be32;
    using fontbytes::put_be32;
    const auto cmap = fontbytes::table(good, "cmap");
    const size_t record = fontbytes::lookup_record(good);
    const size_t f12 = fontbytes::cmap_subtable(good, 12);
    ASSERT_EQ(f12, cmap.first + be32(good, record + 4)) << "the lookup uses format 12";
    const size_t f4 = fontbytes::cmap_subtable(good, 4), f6 = fontbytes::cmap_subtable(good, 6);
    const size_t segments = be16(good, f4 + 6) / 2;
    // The format-4 segment of U+0020 to U+007E.
    ASSERT_EQ(be16(good, f4 + 14 + 2), 0x7Eu);
    ASSERT_EQ(be16(good, f4 + 14 + segments * 6 + 2 + 2), 0u) << "mapped by a delta";
    const size_t head = table_at(good, "head"), maxp = table_at(good, "maxp");
    const size_t hhea = table_at(good, "hhea");
    const size_t glyphs = be16(good, maxp + 4), metrics = be16(good, hhea + 34);
    const auto hmtx = fontbytes::table(good, "hmtx");
    ASSERT_EQ(metrics * 4 + (glyphs - metrics) * 2, hmtx.second) << "hmtx holds no more";
    const size_t loca = table_at(good, "loca"), glyf_length = fontbytes::table(good, "glyf").second;
    ASSERT_EQ(be16(good, head + 50), 1u) << "long glyph locations";
    const stbtt_fontinfo info = fontbytes::font_info(good);
    const size_t w = size_t(stbtt_FindGlyphIndex(&info, 'W'));
    const size_t w_at = fontbytes::glyph_bytes(good, 'W').first;
    const size_t kern = table_at(good, "kern");
    ASSERT_EQ(be16(good, kern + 2), 1u) << "one kerning subtable, its pairs at +10";

    auto with = [&](std::initializer_list<std::pair<size_t, uint32_t>> words16,
                    std::initializer_list<std::pair<size_t, uint32_t>> words32 = {}) {
        std::string s = good;
        for (const auto &w16 : words16)
            put_be16(s, w16.first, int(w16.second));
        for (const auto &w32 : words32)
            put_be32(s, w32.first, w32.second);
        return s;
    };
    // The lookup sent to the format-4 or format-6 subtable, changed.
    auto with4 = [&](std::initializer_list<std::pair<size_t, uint32_t>> words16) {
        std::string s = with(words16);
        put_be32(s, record + 4, uint32_t(f4 - cmap.first));
        return s;
    };
    auto with6 = [&](std::initializer_list<std::pair<size_t, uint32_t>> words16) {
        std::string s = with(words16);
        put_be32(s, record + 4, uint32_t(f6 - cmap.first));
        return s;
    };
    // A format-0 subtable of `length` bytes written over the format-6 one,
    // its glyphs those of format 6 (the same Mac Roman), and used.
    auto with0 = [&](size_t length) {
        std::string s = with6({{f6, 0}, {f6 + 2, uint32_t(length)}});
        for (size_t c = 0; c < 256; c++) {
            const size_t g = be16(good, f6 + 10 + 2 * c);
            s[f6 + 6 + c] = char(g < 256 ? g : 0);
        }
        return s;
    };
    // Components without end: six levels of glyphs, each made of four of the
    // level below, over an empty glyph: 5,460 components and no point. The
    // reader walks every one; without a cap on them a few more levels hang.
    std::string tree = good;
    {
        std::vector<size_t> level;
        size_t empty = 0;
        for (size_t g = 0; g < glyphs; g++) {
            const auto bytes = fontbytes::outline_bytes(good, info, g);
            if (bytes.first == bytes.second && empty == 0)
                empty = g;
            else if (bytes.second - bytes.first >= 40 && level.size() < 6 && g != w)
                level.push_back(g);
        }
        ASSERT_EQ(level.size(), 6u);
        ASSERT_GT(empty, 0u);
        for (size_t i = 0; i < level.size(); i++) {
            const size_t at = fontbytes::outline_bytes(good, info, level[i]).first;
            put_be16(tree, at, -1);
            for (size_t c = 0; c < 4; c++) {
                const size_t part = at + 10 + 6 * c;
                put_be16(tree, part, c < 3 ? 0x22 : 0x02); // offsets as bytes, more to come
                put_be16(tree, part + 2, int(i == 0 ? empty : level[i - 1]));
                put_be16(tree, part + 4, 0);
            }
        }
    }
    // 'W' as one contour of one point off the curve: the reader looks at the
    // point after it.
    std::string lone = good;
    put_be16(lone, w_at, 1);            // contours
    put_be16(lone, w_at + 10, 0);       // the contour ends at point 0
    put_be16(lone, w_at + 12, 0);       // no instructions
    lone[w_at + 14] = 0;                // off the curve, two-byte x and y
    // The directory entry of loca, its length one entry short.
    size_t loca_entry = 0;
    for (size_t i = 0; i < be16(good, 4); i++)
        if (good.compare(12 + 16 * i, 4, "loca") == 0)
            loca_entry = 12 + 16 * i;
    ASSERT_GT(loca_entry, 0u);
    const uint32_t loca_short = uint32_t(be32(good, loca_entry + 12) - 4);
    // The first composite made of one component, 'W', placed by 16-bit
    // offsets dx, dy and scaled by `scale` (in 2.14, 0 for none): the
    // reader moves each of W's points and keeps the result in 16 bits.
    const size_t composite = fontbytes::first_composite(good);
    const auto ring = fontbytes::outline_bytes(good, info, composite);
    ASSERT_GE(ring.second - ring.first, 20u);
    auto placed_w = [&](int dx, int dy, int scale) {
        std::string s = good;
        put_be16(s, ring.first + 10, scale ? 0x000B : 0x0003); // words, offsets, alone
        put_be16(s, ring.first + 12, int(w));
        put_be16(s, ring.first + 14, dx);
        put_be16(s, ring.first + 16, dy);
        if (scale)
            put_be16(s, ring.first + 18, scale);
        return s;
    };
    const uint32_t f12_groups = uint32_t(be32(good, f12 + 12));
    const uint32_t f12_length = uint32_t(be32(good, f12 + 4));
    ASSERT_EQ(f12_length, 16 + 12 * f12_groups) << "format 12 holds its groups and no more";

    const char *const CMAP = "a damaged cmap table", *const HEAD = "a damaged head table";
    const char *const MAXP = "a damaged maxp table", *const HHEA = "a damaged hhea table";
    const char *const HMTX = "a damaged hmtx table", *const LOCA = "a damaged loca table";
    const char *const GLYF = "damaged glyph outlines";
    const size_t records = cmap.first + 4;
    const struct {
        const char *what;
        std::string data;
        const char *damage;
    } refused[] = {
        {"format 12 claims 2^31-1 groups", with({}, {{f12 + 12, 0x7FFFFFFFu}}), CMAP},
        {"format 12 is longer than the cmap table", with({}, {{f12 + 4, uint32_t(cmap.second)}}),
         CMAP},
        {"format 12 claims one group more than it has", with({}, {{f12 + 12, f12_groups + 1}}),
         CMAP},
        // Its last group, a sound one, lies just past its end.
        {"format 12 one group shorter than its count",
         with({}, {{f12 + 4, f12_length - 12}}), CMAP},
        {"a format-12 group maps past the last glyph", with({}, {{f12 + 16 + 8, 0xFFFFFF00u}}),
         CMAP},
        {"format 4 claims 32,767 segments", with4({{f4 + 6, 0xFFFE}}), CMAP},
        {"format 4's search starts past its end", with4({{f4 + 12, 0xFFFE}}), CMAP},
        {"a format-4 range offset past its end",
         with4({{f4 + 14 + segments * 6 + 2 + 2, 0xFFFE}}), CMAP},
        {"a format-4 delta past the last glyph",
         with4({{f4 + 14 + segments * 4 + 2 + 2, 0x7FFF}}), CMAP},
        {"format 6 claims 65,535 entries", with6({{f6 + 8, 0xFFFF}}), CMAP},
        {"a format-6 entry past the last glyph", with6({{f6 + 10 + 2 * 'W', 0xFFFF}}), CMAP},
        {"format 0 cut short by the table's end", with0(cmap.second - (f6 - cmap.first) + 1),
         CMAP},
        {"format 2, which the lookup asserts on", with6({{f6, 2}}), CMAP},
        // Damage in a subtable beside the one in use (format 12): another
        // record names it, and a reader may take it.
        {"format 4 beside it claims 32,767 segments", with({{f4 + 6, 0xFFFE}}), CMAP},
        {"a format-4 delta beside it past the last glyph",
         with({{f4 + 14 + segments * 4 + 2 + 2, 0x7FFF}}), CMAP},
        {"the Mac record's format 6 claims 65,535 entries", with({{f6 + 8, 0xFFFF}}), CMAP},
        {"the Mac record's subtable past the table", with({}, {{records + 16 + 4, 0x00FFFFFFu}}),
         CMAP},
        {"the Mac record's format 14 longer than the table",
         with({{f6, 14}}, {{f6 + 2, uint32_t(cmap.second)}}), CMAP},
        {"no Unicode subtable",
         with({{records, 1}, {records + 8, 1}, {records + 24, 1}, {records + 32, 1}}), CMAP},
        {"encoding records past the table", with({{cmap.first + 2, 0xFFFF}}), CMAP},
        {"a second cmap entry before the real one",
         with({{12, 'c' << 8 | 'm'}, {14, 'a' << 8 | 'p'}}), CMAP},
        {"glyph locations in a format that is none", with({{head + 50, 2}}), HEAD},
        {"no glyphs", with({{maxp + 4, 0}}), MAXP},
        {"no horizontal metrics", with({{hhea + 34, 0}}), HHEA},
        {"more horizontal metrics than glyphs", with({{hhea + 34, uint32_t(glyphs + 1)}}), HHEA},
        {"horizontal metrics past hmtx", with({{hhea + 34, uint32_t(metrics + 1)}}), HMTX},
        {"glyph locations one short", with({}, {{loca_entry + 12, loca_short}}), LOCA},
        {"a glyph location past glyf", with({}, {{loca + 4 * glyphs, uint32_t(glyf_length + 4)}}),
         LOCA},
        {"glyph locations going back",
         with({}, {{loca + 4 * w, uint32_t(be32(good, loca + 4 * w + 4) + 2)}}), LOCA},
        {"components without end", tree, GLYF},
        {"a contour starting on the last point, off the curve", lone, GLYF},
        {"W moved 32,767 units right", placed_w(32767, 0, 0), GLYF},
        {"W doubled and moved 16,000 units right", placed_w(16000, 0, 0x7FFF), GLYF},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        dir.write("Data/mergedsc.ttf", c.data);
        tuvo_set_font_path("./Data/merged.ttf");
        log.clear();
        tuvo_set_font_path("./Data/mergedsc.ttf");
        EXPECT_TRUE(tuvo_can_draw());
        EXPECT_EQ(log.text(), std::string("Font ./Data/mergedsc.ttf has ") + c.damage +
                                  ": using ./Data/merged.ttf\n");
        EXPECT_EQ(tuvo_text_width("Wuvolo", 20), width);
        tuvo_font_check_and_exercise(reinterpret_cast<const unsigned char *>(c.data.data()),
                                     c.data.size());
    }

    // Their whole neighbours are fonts: the other subtables the lookup can
    // use, and a kerning table that claims more pairs than it holds (no
    // text reads kerning).
    const struct {
        const char *what;
        std::string data;
    } used[] = {
        {"format 4 in use", with4({})},
        {"format 6 in use", with6({})},
        {"format 0 in use", with0(262)},
        {"the Mac record's format 14, whole, never looked in", with({{f6, 14}}, {{f6 + 2, 10}})},
        {"a kerning table of 65,535 pairs", with({{kern + 10, 0xFFFF}})},
        {"W moved 20,000 units left and up", placed_w(-20000, 20000, 0)},
        {"W doubled and moved 8,000 units right", placed_w(8000, 0, 0x7FFF)},
    };
    for (const auto &c : used) {
        SCOPED_TRACE(c.what);
        dir.write("Data/mergedsc.ttf", c.data);
        tuvo_set_font_path("./Data/merged.ttf");
        log.clear();
        tuvo_set_font_path("./Data/mergedsc.ttf");
        EXPECT_TRUE(tuvo_can_draw());
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(tuvo_text_width("Wuvolo", 20), width);
        tuvo_font_check_and_exercise(reinterpret_cast<const unsigned char *>(c.data.data()),
                                     c.data.size());
    }

    // A default font that cannot be used gives way to the face built into
    // the program (Debian's DejaVu Sans, whose file the test reads), however
    // it fails and whichever font was asked for: one line says so, and the
    // notice for the player is taken once.
    const int builtin = default_font_width(whole_file(dejavu));
    const int builtin_height = height(20);
    const std::string not_a_font = "not a font";
    enum Kind { BYTES, NO_FILE, FOLDER, FIFO };
    const struct {
        const char *what;
        Kind kind;
        const std::string *data; // a file's bytes
        const char *why;
    } faults[] = {
        {"damaged", BYTES, &refused[0].data, ": a damaged cmap table"},
        {"not a font", BYTES, &not_a_font, ": not a TrueType font"},
        {"missing", NO_FILE, nullptr, ": No such file or directory"},
        {"a folder in its place", FOLDER, nullptr, ": not a regular file"},
        {"a FIFO in its place", FIFO, nullptr, ": not a regular file"},
    };
    bool told = false;
    for (const auto &fault : faults)
        for (const char *path : {"./Data/merged.ttf", "./Data/mergedsc.ttf"}) {
            SCOPED_TRACE(std::string(fault.what) + " " + path);
            const std::string merged = dir.path() + "/Data/merged.ttf";
            std::filesystem::remove(merged);
            if (fault.kind == BYTES)
                dir.write("Data/merged.ttf", *fault.data);
            else if (fault.kind == FOLDER)
                std::filesystem::create_directory(merged);
            else if (fault.kind == FIFO) {
                ASSERT_EQ(mkfifo(merged.c_str(), 0600), 0);
            }
            dir.write("Data/mergedsc.ttf", refused[0].data);
            tuvo_set_font_path("./Data/none.ttf");
            log.clear();
            tuvo_set_font_path(path);
            EXPECT_TRUE(tuvo_can_draw());
            const std::string asked =
                path == std::string("./Data/merged.ttf")
                    ? ""
                    : "Font ./Data/mergedsc.ttf has a damaged cmap table: using "
                      "./Data/merged.ttf\n";
            // One line, naming the font and why it is not used.
            EXPECT_EQ(log.text(), asked + "Could not use font ./Data/merged.ttf" + fault.why +
                                      ": using the built-in font\n");
            EXPECT_EQ(tuvo_text_width("Wuvolo", 20), builtin);
            EXPECT_EQ(height(20), builtin_height);
            EXPECT_TRUE(get_glyph(get_tuvo_font(20), 'W').has_texture);
            EXPECT_EQ(tuvo_take_builtin_font_notice(), !told);
            EXPECT_FALSE(tuvo_take_builtin_font_notice());
            told = true;
            std::filesystem::remove(merged);
        }
}

} // namespace
