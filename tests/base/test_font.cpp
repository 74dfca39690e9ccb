// Font items read without GL: metrics, atlas packing, the code-point map,
// measuring, the loader without fonts, and damaged items (run under ASan).
#include "fonttest.h"

#include "assetfile.h"
#include "datastream.h"
#include "font.h"
#include "fonts.h"
#include "platform.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace
{

// Overwrites four bytes in place, lowest byte first. The string must already reach pos + 4, as
// nothing here extends it.
void set_u32(std::string &s, size_t pos, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s[pos + i] = char((v >> (8 * i)) & 0xFF);
}

// Writes the raw bits, so NaN and infinity can be planted in a record as well as ordinary numbers.
void set_float(std::string &s, size_t pos, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    set_u32(s, pos, bits);
}

// Offsets in a font record.
constexpr size_t MAX_WIDTH_AT = 4, LINE_HEIGHT_AT = 8, COUNT_AT = 20, FIRST_GLYPH_AT = 24;
// Within a glyph record.
constexpr size_t GLYPH_WIDTH_AT = 36, GLYPH_HEIGHT_AT = 40, GLYPH_BITMAP_AT = 44;

// Gives each test its own directory, log capture and atlas buffer. The font fills the buffer while
// it is read, so the buffer belongs to the font read last.
class FontItem : public ::testing::Test
{
protected:
    ScratchDir scratch;
    LogCapture log;
    std::vector<unsigned char> atlas;

    // Sends the record through a real file, as the constructor reads from a stream. The file and
    // stream end with this call while the font lives on, so the tests use the font after its
    // source is closed.
    std::unique_ptr<FTTextureFont> read(const std::string &record)
    {
        std::string path = scratch.write("font.bin", record);
        BaseFile file(path.c_str(), "r");
        FileStream stream(file);
        return std::unique_ptr<FTTextureFont>(new FTTextureFont(stream, atlas));
    }
    // The atlas is stored row by row with one byte per texel, so a step down is atlas_width bytes.
    unsigned char at(const FTTextureFont &f, int x, int y) const
    {
        return atlas[size_t(y) * size_t(f.atlas_width) + size_t(x)];
    }
};

TEST_F(FontItem, ReadsMetricsAndPacksGlyphsInARow)
{
    packer::FontItem item;
    item.size = 14;
    item.style = 1;
    // The cell sizes are rounded to the nearest whole number: 9.4 gives 9 and 15.6 gives 16.
    item.max_width = 9.4f;
    item.line_height = 15.6f;
    item.ascender = 12;
    item.descender = -3.5f;
    // Distinct bitmaps: byte = 10 * row + column + 1 + 100 * glyph.
    for (int n = 0; n < 3; n++) {
        packer::GlyphItem g = block_glyph('a' + n, 3, 2);
        g.box[2] = 4.6f; // 3 + 4.6 + 0.5 -> the next glyph 8 to the right
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 3; x++)
                g.bitmap[y * 3 + x] = uint8_t(10 * y + x + 1 + 100 * n);
        item.glyphs.push_back(g);
    }
    auto f = read(packer::font_record(&item));
    EXPECT_EQ(f->size, 14);
    EXPECT_EQ(f->style, 1);
    EXPECT_EQ(f->Ascender(), 12.0f);
    EXPECT_EQ(f->Descender(), -3.5f);
    EXPECT_EQ(f->LineHeight(), 15.6f);
    EXPECT_EQ(f->glyph_count, 3);
    EXPECT_EQ(f->cell_width, 9);
    EXPECT_EQ(f->cell_height, 16);
    // 9 x 3 + 6 = 33 -> 64; one row: 16 + 6 = 22 -> 32.
    EXPECT_EQ(f->atlas_width, 64);
    EXPECT_EQ(f->atlas_height, 32);
    ASSERT_EQ(atlas.size(), 64u * 32u);
    EXPECT_EQ(f->atlas_texture, 0u);

    for (int n = 0; n < 3; n++) {
        // The first glyph starts 3 texels in from the left and top edges, and each later one 8
        // further right: 3, 11, 19.
        const int px = 3 + 8 * n;
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 3; x++)
                EXPECT_EQ(at(*f, px + x, 3 + y), 10 * y + x + 1 + 100 * n)
                    << "glyph " << n << " at " << x << "," << y;
        EXPECT_EQ(at(*f, px + 3, 3), 0) << "nothing between the glyphs";
        const FTGlyph *g = f->glyphs->Glyph('a' + n);
        // Stops the test here, since the lines below dereference the glyph.
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(f->glyphs->FontIndex('a' + n), n + 1) << "entry 0 is the null glyph";
        // One texel larger on every side, in single precision.
        EXPECT_EQ(g->tex_lower[0], double(float(px - 1) / 64.0f));
        EXPECT_EQ(g->tex_lower[1], double(2.0f / 32.0f));
        EXPECT_EQ(g->tex_upper[0], double(float(px + 4) / 64.0f));
        // The bitmap covers rows 3 and 4, so its lower edge is at 5, and the extra texel makes it
        // 6.
        EXPECT_EQ(g->tex_upper[1], double(6.0f / 32.0f));
    }
    EXPECT_TRUE(f->CheckGlyph('b'));
    EXPECT_FALSE(f->CheckGlyph('d'));
    // Index 0 stands for absence, which is why the null glyph occupies entry 0 and real glyphs
    // start at 1.
    EXPECT_EQ(f->glyphs->FontIndex('d'), 0);
    EXPECT_EQ(f->glyphs->Glyph('d'), nullptr);
}

TEST_F(FontItem, AtlasIsCappedAndSplitIntoRows)
{
    packer::FontItem item;
    item.max_width = 10;
    item.line_height = 20;
    for (int n = 0; n < 200; n++)
        item.glyphs.push_back(block_glyph(0x100 + n, 4, 4));
    auto f = read(packer::font_record(&item));
    EXPECT_EQ(f->glyph_count, 200);
    // 10 x 200 + 6 = 2006 -> 2048, capped at 1024: 101 columns, 2 rows,
    // 20 x 2 + 6 = 46 -> 64.
    EXPECT_EQ(f->atlas_width, 1024);
    EXPECT_EQ(f->atlas_height, 64);
    EXPECT_TRUE(f->CheckGlyph(0x100 + 199));
    EXPECT_FALSE(log.contains("Cannot fit")) << log.text();
    // The pen steps by 3 + 4 + 0.5 = 7 and wraps once past 1024 - 10.
    const FTGlyph *last_first_row = f->glyphs->Glyph(0x100 + 144);
    const FTGlyph *second_row = f->glyphs->Glyph(0x100 + 145);
    EXPECT_EQ(last_first_row->tex_lower[1], double(2.0f / 64.0f));
    EXPECT_EQ(second_row->tex_lower[0], double(2.0f / 1024.0f));
    EXPECT_EQ(second_row->tex_lower[1], double(22.0f / 64.0f));
}

TEST(CharToGlyphIndexMap, LooksUpThroughThreeLevels)
{
    FTCharToGlyphIndexMap map;
    map.insert('A', 5);
    map.insert(0x10FFFF, 7);
    // One past the last code point: the insert must be ignored, as the lookup below expects 0.
    map.insert(0x110000, 9);
    map.insert(0x1F600, 11);
    const struct {
        uint32_t code;
        int64_t index;
    } cases[] = {
        {'A', 5}, {0x10FFFF, 7}, {0x1F600, 11},
        {'B', 0},        // an absent entry of an existing leaf
        {0x4000, 0},     // a missing table
        {0x110000, 0},   // above the code range, never stored
        {0xFFFFFFFF, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(map.find(c.code), c.index) << std::hex << c.code;
    // After clearing, a lookup must cope with the tables being gone and report 0 again.
    map.clear();
    EXPECT_EQ(map.find('A'), 0);
}

TEST_F(FontItem, MeasuresTextSkippingCodePointsWithoutGlyphs)
{
    packer::FontItem item = block_font();
    packer::GlyphItem wide = block_glyph('W', 6, 10);
    wide.code = 'w';
    wide.box[0] = -1; // reaches left of the pen
    wide.advance[0] = 12;
    item.glyphs.push_back(wide);
    auto f = read(packer::font_record(&item));

    EXPECT_EQ(f->Advance("ab"), 16.0f);
    // The literal is split because b is a hex digit, and \x01b would be read as one escape.
    EXPECT_EQ(f->Advance("a\x01" "b"), 16.0f) << "no glyph, no advance";
    // The spacing is added once for two code points, between them and not after the last: 8 + 2 +
    // 8.
    EXPECT_EQ(f->Advance("ab", -1, FTPoint(2, 0)), 18.0f) << "spacing between code points";
    // The c lies beyond the length of 2 and adds nothing.
    EXPECT_EQ(f->Advance("abc", 2), 16.0f) << "a length counts code points";
    EXPECT_EQ(f->Advance(L"a\U00110000b"), 16.0f);
    EXPECT_EQ(f->Advance("\xE2\x82\xAC"), 8.0f) << "UTF-8 euro sign";

    FTBBox box = f->BBox("wa");
    // The wide glyph stands at pen 0 and reaches one unit to the left, so the box starts below
    // zero.
    EXPECT_EQ(box.lower.x, -1.0);
    EXPECT_EQ(box.upper.x, 18.0) << "12 + 6";
    EXPECT_EQ(box.upper.y, 10.0);
    box = f->BBox("a\x01" "a");
    // The second a starts at 8, directly after the first, and its box reaches 6 further.
    EXPECT_EQ(box.upper.x, 14.0);
    // In BBox the point is the start of the pen and moves the whole box, unlike in Advance, where
    // it is spacing: 100 + 8 + 6 = 114.
    box = f->BBox("ab", -1, FTPoint(100, 50));
    EXPECT_EQ(box.lower.x, 100.0);
    EXPECT_EQ(box.upper.x, 114.0);
    EXPECT_EQ(box.lower.y, 50.0);
    box = f->BBox("");
    EXPECT_EQ(box.lower, FTPoint());
    EXPECT_EQ(box.upper, FTPoint());

    // A cut sequence at the end is its lead byte, never a read past the NUL.
    EXPECT_EQ(f->Advance("a\xE2\x82"), 8.0f);
    // Decoding resumes one byte after a broken lead byte, so the leftover 0x82 becomes a code
    // point of its own.
    EXPECT_EQ(decode_font_text("a\xE2\x82", -1), (std::vector<uint32_t>{'a', 0xE2, 0x82}));
    EXPECT_EQ(decode_font_text("\xC3" "a", -1), (std::vector<uint32_t>{0xC3, 'a'}))
        << "a lead byte without its continuation";
}

// The damage cases below mostly alter A, the first glyph; whether B still reads then shows if the
// reader found the start of the next record.
packer::FontItem two_glyphs()
{
    packer::FontItem item = block_font();
    item.glyphs.clear();
    item.glyphs.push_back(block_glyph('A'));
    item.glyphs.push_back(block_glyph('B'));
    return item;
}

std::string record_of(const packer::FontItem &item)
{
    return packer::font_record(&item);
}

// Damaged items are clipped or refused with a log line, never read or
// written out of bounds.
TEST_F(FontItem, DamagedItemsAreClippedWithALogLine)
{
    // Size of one whole glyph record: the fixed fields up to the bitmap, then one byte per texel.
    const size_t glyph_size = GLYPH_BITMAP_AT + BLOCK_W * BLOCK_H;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case builds its record through a function and names the log text to look for, the glyph
    // count and whether B survives.
    struct Case {
        const char *name;
        std::function<std::string()> record;
        const char *log;
        int glyphs; // glyph count kept
        bool has_b; // the glyph after the damage still reads
    };
    const Case cases[] = {
        {"negative glyph count",
         [&] {
             std::string r = packer::font_record(nullptr);
             set_u32(r, COUNT_AT, uint32_t(-5));
             return r;
         },
         "glyph count -5 is negative", 0, false},
        {"glyph count far beyond the data",
         [&] {
             std::string r = record_of(two_glyphs());
             // A and B use up the 208 bytes, so B still reads while three of the five glyphs
             // counted have no data behind them.
             set_u32(r, COUNT_AT, 0x7FFFFFFF);
             return r;
         },
         // 208 bytes of records hold at most 5 of the smallest.
         "glyph count 2147483647 exceeds the 5 records the data can hold", 5, true},
        {"negative bitmap size",
         [&] {
             packer::FontItem item = two_glyphs();
             item.glyphs[0].width = -3;
             // With no bitmap bytes written, B's record follows directly after A's fixed fields,
             // where a reader that treats the negative size as empty will look for it.
             item.glyphs[0].bitmap.clear();
             return record_of(item);
         },
         "Font glyph 65: bitmap size -3 x 10 is negative", 2, true},
        {"bitmap wider than the atlas",
         [&] {
             packer::FontItem item = two_glyphs();
             item.glyphs[0].width = 3000;
             // The full bitmap is present, so the reader must step over the part it cuts off, or B
             // would be read from the middle of A's texels.
             item.glyphs[0].bitmap.assign(3000 * BLOCK_H, 77);
             return record_of(item);
         },
         "Font glyph 65: bitmap 3000 wide is cut to 29 at the atlas edge", 2, true},
        {"bitmap beyond the end of the data",
         [&] {
             std::string r = record_of(two_glyphs());
             // Keeps A's fixed fields and five bitmap bytes and drops B altogether. The count in
             // the header still says 2, which is why two glyphs are kept but B is not found.
             r.resize(FIRST_GLYPH_AT + GLYPH_BITMAP_AT + 5);
             // 100000 x 100000 is 10,000,000,000, more than 32 bits hold, so the size test must
             // not wrap.
             set_u32(r, FIRST_GLYPH_AT + GLYPH_WIDTH_AT, 100000);
             set_u32(r, FIRST_GLYPH_AT + GLYPH_HEIGHT_AT, 100000);
             return r;
         },
         "bitmap 100000 x 100000 runs past the end of the data", 2, false},
        {"metrics not a number",
         [&] {
             std::string r = record_of(two_glyphs());
             set_float(r, MAX_WIDTH_AT, nan);
             set_float(r, LINE_HEIGHT_AT, nan);
             set_float(r, 12, std::numeric_limits<float>::infinity());
             // A's own metric is damaged too, so the expected text has the font's message directly
             // followed by the glyph's.
             set_float(r, FIRST_GLYPH_AT + 4, nan);
             return r;
         },
         "Font item: a metric is not a number within +-65536; clipped\n"
         "Font glyph 65: a metric is not a number within +-65536; clipped",
         2, true},
        {"glyphs that do not fit the atlas",
         [&] {
             packer::FontItem item = two_glyphs();
             item.max_width = 1000;
             item.line_height = 600;
             // Moves the pen to 3 + 3 + 30 = 36, past 1024 - 1000 = 24, so B needs a new row. That
             // row would start at 603, and another 600 does not fit below 1024.
             item.glyphs[0].box[2] = 30;
             return record_of(item);
         },
         "Cannot fit glyphs in texture!\n", 2, false},
        {"record cut short",
         [&] { return record_of(two_glyphs()).substr(0, FIRST_GLYPH_AT + glyph_size + 10); },
         "", 2, true},
    };
    for (const Case &c : cases) {
        // Without this, a message from an earlier case could satisfy the check for this one.
        log.clear();
        auto f = read(c.record());
        EXPECT_EQ(f->glyph_count, c.glyphs) << c.name;
        EXPECT_TRUE(f->atlas_width >= 8 && f->atlas_width <= 1024) << c.name;
        EXPECT_TRUE(f->atlas_height >= 8 && f->atlas_height <= 1024) << c.name;
        // The buffer is reused between cases, so this also shows that each read leaves it at the
        // size of the new atlas.
        EXPECT_EQ(atlas.size(), size_t(f->atlas_width) * size_t(f->atlas_height)) << c.name;
        EXPECT_TRUE(log.contains(c.log)) << c.name << ": " << log.text();
        EXPECT_EQ(f->CheckGlyph('B'), c.has_b) << c.name;
        EXPECT_TRUE(std::isfinite(f->Ascender()) && std::isfinite(f->LineHeight())) << c.name;
        for (const FTGlyph *g : f->glyphs->list()) {
            // The list holds a null entry at index 0, so entries must be tested before use.
            if (g == nullptr)
                continue;
            EXPECT_TRUE(std::isfinite(g->bbox.lower.x)) << c.name;
            EXPECT_GE(g->bitmap_width, 0) << c.name;
            // The texture rectangle is one texel larger than the bitmap, so a glyph ending at the
            // atlas edge may pass 1.0 by one texel: 33/32 for an atlas 32 wide.
            EXPECT_LE(g->tex_upper[0], double(f->atlas_width + 1) / f->atlas_width) << c.name;
            EXPECT_LE(g->tex_upper[1], double(f->atlas_height + 1) / f->atlas_height) << c.name;
        }
    }
}

TEST(FontPacker, RefusesABitmapThatDoesNotMatchItsSize)
{
    packer::AssetSet set;
    set.fonts[0] = two_glyphs();
    // Leaves B, code 66, one byte short of width times height; the error must name that glyph and
    // not the intact A.
    set.fonts[0].glyphs[1].bitmap.pop_back();
    std::string data, error;
    EXPECT_FALSE(packer::build_asset_file(set, counts_with_fonts(1), data, error));
    EXPECT_EQ(error, "font 0: glyph 66 has a bad bitmap size");
    EXPECT_FALSE(packer::build_asset_file(set, GAME_ASSET_COUNTS, data, error))
        << "the game has no font slot";
}

// Without font items the loader reports no font on every call and opens the
// asset file once, on the first.
TEST(FontLoader, WithoutFontItemsOpensTheFileOnce)
{
    ScratchDir scratch;
    // Moves into an empty directory so that ./Assets.dat cannot be found. Declared after the
    // scratch directory, it is destroyed first, so the process leaves before the directory object
    // goes.
    ChangeDir cd(scratch.path());
    LogCapture log;
    // Both loaders keep state between calls, so what earlier tests left must be dropped, or the
    // open attempt might not happen here.
    reset_assets();
    reset_fonts();
    EXPECT_FALSE(init_font());
    EXPECT_FALSE(init_font());
    EXPECT_EQ(get_font(18, 1), nullptr);
    const std::string text = log.text();
    const std::string line = "Could not open asset file ./Assets.dat\n";
    size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    // Searching again from just after the first match proves that three requests produced a single
    // open attempt.
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << text;
    EXPECT_TRUE(fonts.empty());
    // Clears the remembered failure so that a later test in the same process can load fonts.
    reset_fonts();
}

} // namespace
