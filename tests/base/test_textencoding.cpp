/*
 * Tests for MD5, for the conversions between UTF-8, UTF-16 and Windows-1252, and for a small bit
 * array. Inputs and expected outputs are mostly spelled as byte values through bytes(), so
 * malformed sequences and embedded zeros can be written exactly. The UTF-8 tests centre on
 * decode_utf8, whose rule that an ill-formed byte comes out as its own value also shows in the
 * UTF-16 converters. A run over random bytes then checks size limits in place of exact results.
 */
#include "textencoding.h"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

namespace
{
// Takes ints so that values above 0x7F need no cast at each call, and appends one at a time so
// that a 0x00 stays in the string instead of ending it.
std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += char(b);
    return s;
}

std::string utf16_to_utf8(const std::string &in)
{
    // The old content must be replaced, not appended to; the empty and mark-only rows would expose
    // a converter that returns early without clearing.
    std::string out = "stale";
    convert_utf16_to_utf8(in, out);
    return out;
}
} // namespace

TEST(Md5, MatchesTheRfc1321TestSuite)
{
    // The inputs of 62 and 80 characters matter most: 62 leaves no room for the padding and length
    // in the first 64-byte block, and 80 fills more than one block by itself.
    struct Case {
        std::string text;
        const char *digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456"
         "7890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(get_md5(c.text), c.digest) << '"' << c.text << '"';
}

TEST(Md5, UpdatesInPiecesGiveTheWholeDigest)
{
    // Piece sizes that cross the 64-byte block and the 56-byte padding edge.
    std::string text;
    // 300 bytes make four full blocks and 44 bytes more. Stepping by 7, which is odd, runs through
    // all 256 byte values, zero included.
    for (int i = 0; i < 300; i++)
        text += char(i * 7 + 3);
    std::string whole = get_md5(text);
    static const char digits[] = "0123456789abcdef";
    for (size_t piece : {1u, 55u, 56u, 63u, 64u, 65u, 127u}) {
        // Each piece size needs a fresh context, since the state carries over from one update to
        // the next until the digest is taken.
        MD5_CTX ctx;
        MD5_Init(&ctx);
        // The last piece is usually short: with 127 the updates are 127, 127 and 46 bytes.
        for (size_t at = 0; at < text.size(); at += piece)
            MD5_Update(&ctx, text.data() + at, std::min(piece, text.size() - at));
        unsigned char digest[16];
        MD5_Final(digest, &ctx);
        std::string hex;
        for (unsigned char d : digest) {
            // High half first, so the byte 0xD4 is written "d4", the order and lower case get_md5
            // uses.
            hex += digits[d >> 4];
            hex += digits[d & 15];
        }
        EXPECT_EQ(hex, whole) << "piece " << piece;
    }
}

TEST(Utf16ToUtf8, ConvertsUnitsMarksAndMalformedInput)
{
    // Units are read low byte first. The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600, written F0 9F 98 80. With no check on the second unit, D800 before 0041 gives
    // 0x10000 + 0x41 - 0xDC00 = 0x2441, hence E2 91 81. A lead with nothing after it becomes
    // U+FFFD, a lone trail is encoded as it stands, and an odd last byte counts as a unit with a
    // zero high byte.
    struct Case {
        const char *what;
        std::string in;
        std::string out;
    } cases[] = {
        {"empty", "", ""},
        {"mark only", bytes({0xFF, 0xFE}), ""},
        {"mark and A", bytes({0xFF, 0xFE, 0x41, 0x00}), "A"},
        {"A without mark", bytes({0x41, 0x00}), "A"},
        {"two-byte form", bytes({0xE9, 0x00}), bytes({0xC3, 0xA9})},
        {"three-byte form", bytes({0xAC, 0x20}), bytes({0xE2, 0x82, 0xAC})},
        {"pair", bytes({0x3D, 0xD8, 0x00, 0xDE}), bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"highest pair", bytes({0xFF, 0xDB, 0xFF, 0xDF}),
         bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        {"lone trail", bytes({0x00, 0xDC, 0x41, 0x00}), bytes({0xED, 0xB0, 0x80, 0x41})},
        {"lead at the end", bytes({0x41, 0x00, 0x3D, 0xD8}),
         bytes({0x41, 0xEF, 0xBF, 0xBD})},
        {"lead alone", bytes({0xFF, 0xFE, 0x00, 0xD8}), bytes({0xEF, 0xBF, 0xBD})},
        // A lead takes whatever unit follows it.
        {"lead before A", bytes({0x00, 0xD8, 0x41, 0x00}), bytes({0xE2, 0x91, 0x81})},
        {"odd final byte", bytes({0x41, 0x00, 0x42}), "AB"},
        {"odd byte after a lead", bytes({0x3D, 0xD8, 0x00}),
         bytes({0xF0, 0x91, 0xA0, 0x80})},
        {"single byte", bytes({0xFF}), bytes({0xC3, 0xBF})},
        {"mark is not dropped when not first", bytes({0x41, 0x00, 0xFF, 0xFE}),
         bytes({0x41, 0xEF, 0xBB, 0xBF})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(utf16_to_utf8(c.in), c.out) << c.what;
}

TEST(Windows1252ToUtf8, TranslatesTheHighHalf)
{
    // Bytes 0x80 to 0x9F need a table: 0x80 is U+20AC and 0x9F is U+0178. The five without a
    // character, 81, 8D, 8F, 90 and 9D, vanish from the output. From 0xA0 up the byte is the code
    // point itself.
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {bytes({0x80}), bytes({0xE2, 0x82, 0xAC})},
        {bytes({0x81}), ""},
        {bytes({0x41, 0x8D, 0x8F, 0x90, 0x9D, 0x42}), "AB"},
        {bytes({0x92}), bytes({0xE2, 0x80, 0x99})},
        {bytes({0x9F}), bytes({0xC5, 0xB8})},
        {bytes({0xA0}), bytes({0xC2, 0xA0})},
        {bytes({0xE9}), bytes({0xC3, 0xA9})},
        {bytes({0xFF}), bytes({0xC3, 0xBF})},
    };
    for (const Case &c : cases) {
        // The row for 0x81 expects an empty result, so leftover text would show there.
        std::string out = "stale";
        convert_windows1252_to_utf8(c.in, out);
        EXPECT_EQ(out, c.out);
    }
}

TEST(Utf8ToUtf16, EncodesAndTakesBadBytesAsThemselves)
{
    // One bad byte becomes one unit with the same value, and decoding resumes at the next byte. So
    // a truncated E2 82 gives two units, and C3 before "A" does not take the "A" with it.
    struct Case {
        const char *what;
        std::string in;
        std::vector<uint16_t> units;
    } cases[] = {
        {"ascii", "Az", {0x41, 0x7A}},
        {"two bytes", bytes({0xC3, 0xA9}), {0xE9}},
        {"three bytes", bytes({0xE2, 0x82, 0xAC}), {0x20AC}},
        {"four bytes", bytes({0xF0, 0x9F, 0x98, 0x80}), {0xD83D, 0xDE00}},
        {"stray continuation", bytes({0x80, 0x41}), {0x80, 0x41}},
        {"truncated at the end", bytes({0x41, 0xE2, 0x82}), {0x41, 0xE2, 0x82}},
        {"lead at the end", bytes({0xF0}), {0xF0}},
        {"bad continuation", bytes({0xC3, 0x41}), {0xC3, 0x41}},
        {"beyond U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), {0xF4, 0x90, 0x80, 0x80}},
        {"no sequence starts with F8", bytes({0xF8, 0x41}), {0xF8, 0x41}},
    };
    for (const Case &c : cases) {
        std::string expected;
        // The string form holds each unit low byte first: 0x20AC is stored as AC 20.
        for (uint16_t u : c.units) {
            expected += char(u & 0xFF);
            expected += char(u >> 8);
        }
        std::string out = "stale";
        convert_utf8_to_utf16(c.in, out);
        EXPECT_EQ(out, expected) << c.what;

        // Four spare units keep the capacity from cutting a result short, and the 0xAAAA filler
        // shows up in the comparison if the returned count is too high.
        std::vector<uint16_t> buffer(c.units.size() + 4, 0xAAAA);
        size_t n = convert_utf8_to_utf16(c.in, buffer.data(), buffer.size());
        // Cutting to the returned count makes one comparison check both the count and the units.
        buffer.resize(n);
        EXPECT_EQ(buffer, c.units) << c.what;
    }
}

// Every value decode_utf8 gives for the bytes, in order.
static std::vector<uint32_t> decode_all(const std::string &in)
{
    // Going through unsigned char keeps bytes from 0x80 up positive.
    const unsigned char *s = reinterpret_cast<const unsigned char *>(in.data());
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < in.size()) {
        size_t before = i;
        // The index is passed by reference and the call moves it past what it consumed; the size
        // is that of the whole input, not of the rest.
        out.push_back(decode_utf8(s, in.size(), i));
        // A decoder that failed to advance would loop forever here; leaving early turns that into
        // a failed comparison.
        if (i <= before)
            break;
    }
    return out;
}

// A sequence is taken whole only if it is the shortest form of a valid code point. C0 AF carries
// the bits of 0x2F, a slash, but in two bytes, so it comes out as C0 and AF. ED A0 80 would be the
// surrogate D800, and F4 90 80 80 would be 0x110000, one past the last code point. After a refusal
// only the first byte is consumed, and the continuation bytes behind it are then refused one by
// one.
TEST(DecodeUtf8, TakesEachLengthBoundaryWholeAndIllFormedSequencesByteByByte)
{
    struct Case {
        const char *what;
        std::string in;
        std::vector<uint32_t> out;
    } cases[] = {
        // The shortest form at both ends of every length.
        {"U+0000", bytes({0x00}), {0x0}},
        {"U+007F", bytes({0x7F}), {0x7F}},
        {"U+0080", bytes({0xC2, 0x80}), {0x80}},
        {"U+07FF", bytes({0xDF, 0xBF}), {0x7FF}},
        {"U+0800", bytes({0xE0, 0xA0, 0x80}), {0x800}},
        {"U+D7FF, below the surrogates", bytes({0xED, 0x9F, 0xBF}), {0xD7FF}},
        {"U+E000, above the surrogates", bytes({0xEE, 0x80, 0x80}), {0xE000}},
        {"U+FFFF", bytes({0xEF, 0xBF, 0xBF}), {0xFFFF}},
        {"U+10000", bytes({0xF0, 0x90, 0x80, 0x80}), {0x10000}},
        {"U+10FFFF", bytes({0xF4, 0x8F, 0xBF, 0xBF}), {0x10FFFF}},
        // Over-long forms: a NUL or a "/" must never come out as one.
        {"NUL in two bytes", bytes({0xC0, 0x80}), {0xC0, 0x80}},
        {"slash in two bytes", bytes({0xC0, 0xAF}), {0xC0, 0xAF}},
        {"U+007F in two bytes", bytes({0xC1, 0xBF}), {0xC1, 0xBF}},
        {"NUL in three bytes", bytes({0xE0, 0x80, 0x80}), {0xE0, 0x80, 0x80}},
        {"slash in three bytes", bytes({0xE0, 0x80, 0xAF}), {0xE0, 0x80, 0xAF}},
        {"U+07FF in three bytes", bytes({0xE0, 0x9F, 0xBF}), {0xE0, 0x9F, 0xBF}},
        {"slash in four bytes", bytes({0xF0, 0x80, 0x80, 0xAF}), {0xF0, 0x80, 0x80, 0xAF}},
        {"U+FFFF in four bytes", bytes({0xF0, 0x8F, 0xBF, 0xBF}), {0xF0, 0x8F, 0xBF, 0xBF}},
        // Surrogates, alone and as an encoded pair.
        {"U+D800", bytes({0xED, 0xA0, 0x80}), {0xED, 0xA0, 0x80}},
        {"U+DBFF", bytes({0xED, 0xAF, 0xBF}), {0xED, 0xAF, 0xBF}},
        {"U+DC00", bytes({0xED, 0xB0, 0x80}), {0xED, 0xB0, 0x80}},
        {"U+DFFF", bytes({0xED, 0xBF, 0xBF}), {0xED, 0xBF, 0xBF}},
        {"encoded pair", bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}),
         {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
        // Above U+10FFFF.
        {"U+110000", bytes({0xF4, 0x90, 0x80, 0x80}), {0xF4, 0x90, 0x80, 0x80}},
        {"U+1FFFFF", bytes({0xF7, 0xBF, 0xBF, 0xBF}), {0xF7, 0xBF, 0xBF, 0xBF}},
        // A bad form does not swallow the good text after it.
        {"over-long then text", bytes({0xC0, 0xAF, 0x41, 0xC3, 0xA9}), {0xC0, 0xAF, 0x41, 0xE9}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decode_all(c.in), c.out) << c.what;

    // The converters built on it keep the bytes too.
    std::string units;
    convert_utf8_to_utf16(bytes({0xC0, 0x80}), units);
    // Each refused byte becomes a full unit, so two bytes turn into four and no zero unit appears.
    EXPECT_EQ(units, bytes({0xC0, 0x00, 0x80, 0x00}));
}

TEST(Utf8ToUtf16, BufferFormStopsBeforeACharacterThatDoesNotFit)
{
    // This needs four units: one for "A", two for the pair and one for "B".
    std::string in = "A" + bytes({0xF0, 0x9F, 0x98, 0x80}) + "B";
    uint16_t buffer[4] = {0, 0, 0, 0};
    // One unit is left after the "A", but the pair needs two. Writing half of it would leave a
    // lone lead, so the count is 1 and the next slot keeps its zero.
    EXPECT_EQ(convert_utf8_to_utf16(in, buffer, 2), 1u);
    EXPECT_EQ(buffer[0], 0x41);
    EXPECT_EQ(buffer[1], 0);
    // Three units hold the "A" and the pair exactly; "B" is left out.
    EXPECT_EQ(convert_utf8_to_utf16(in, buffer, 3), 3u);
    EXPECT_EQ(convert_utf8_to_utf16(in, buffer, 0), 0u);
}

TEST(Utf8ToUtf16, RoundTripsThroughTheUtf16Decoder)
{
    // Contains characters of one, two, three and four bytes. Only well-formed text can make the
    // trip: a stray 0x80 would come back as C2 80.
    std::string text = "Gr" + bytes({0xC3, 0xBC, 0xC3, 0x9F, 0x65}) + " " +
                       bytes({0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80});
    std::string utf16, back;
    convert_utf8_to_utf16(text, utf16);
    convert_utf16_to_utf8(utf16, back);
    EXPECT_EQ(back, text);
}

TEST(BitArray, StoresBitNInWordNOver32LeastSignificantFirst)
{
    // 70 bits round up to three 32-bit words. Bit 33 is bit 1 of word 1, value 2, and bit 69 is
    // bit 5 of word 2.
    BitArray bits(70);
    ASSERT_EQ(bits.words.size(), 3u);
    bits.set(0);
    bits.set(33);
    bits.set(69);
    EXPECT_EQ(bits.words[0], 1u);
    EXPECT_EQ(bits.words[1], 2u);
    EXPECT_EQ(bits.words[2], 1u << 5);
    EXPECT_TRUE(bits.get(33));
    EXPECT_FALSE(bits.get(32));
    bits.unset(33);
    EXPECT_EQ(bits.words[1], 0u);
}

TEST(TextEncodings, ArbitraryBytesStayInBounds)
{
    // A fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (int i = 0; i < 3000; i++) {
        // Lengths run from 0 to 23, so empty and odd-sized inputs both occur.
        std::string in(rng() % 24, '\0');
        for (char &c : in) {
            // Mostly bytes that start or continue sequences and surrogates.
            static const unsigned char pick[] = {0x00, 0x41, 0x7F, 0x80, 0xBF,
                                                 0xC3, 0xD8, 0xDB, 0xDC, 0xDF,
                                                 0xE2, 0xF0, 0xF4, 0xFE, 0xFF};
            c = char(pick[rng() % sizeof(pick)]);
        }
        std::string out;
        convert_utf16_to_utf8(in, out);
        // A loose ceiling: a two-byte unit becomes at most three bytes, and an odd last byte at
        // most two.
        EXPECT_LE(out.size(), in.size() * 2 + 3);
        convert_utf8_to_utf16(in, out);
        // The output must consist of whole two-byte units whatever the input was.
        EXPECT_EQ(out.size() % 2, 0u);
        uint16_t units[8];
        // Up to 23 input bytes against 8 units means the capacity limit is often reached.
        EXPECT_LE(convert_utf8_to_utf16(in, units, 8), 8u);
        // The result is not compared; this call only has to cope with the bytes.
        convert_windows1252_to_utf8(in, out);
    }
}

// The refused rows are the kinds of sequence decode_utf8 splits into single bytes, here turned
// into a yes or no for the whole text.
TEST(IsValidUtf8, AcceptsWellFormedTextOnly)
{
    struct
    {
        const char *text;
        bool valid;
    } cases[] = {
        {"", true},
        {"abc", true},
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
        {"a\xC3", false},                // cut off
        {"\xC0\xAF", false},             // over-long
        {"\xE0\x80\xAF", false},         // over-long
        {"\xED\xA0\x80", false},         // surrogate
        {"\xF4\x90\x80\x80", false},     // above U+10FFFF
        {"\x80", false},                 // lone continuation
        {"\xC3\x28", false},             // bad continuation
        {"\xFF", false},
    };
    // The failure message goes through PrintToString because the texts may hold bytes that are not
    // printable.
    for (const auto &c : cases)
        EXPECT_EQ(is_valid_utf8(c.text), c.valid) << testing::PrintToString(std::string(c.text));
}
