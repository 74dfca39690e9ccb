// Unicode text without a display: the case mapping, UTF-8 decoding and
// loading of font files from the data folder, including truncated and
// garbage ones (stb_truetype trusts every offset, so these run under ASan).
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_case.h"
#include "objects/tuvo/tuvo_text.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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

} // namespace
