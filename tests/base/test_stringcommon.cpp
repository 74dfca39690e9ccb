/*
 * Table-driven tests that pin down how the number and substring helpers behave, odd inputs
 * included. Parser cases go through atof_text, which turns a string into the begin and end
 * pointers fast_atof takes, and results are compared by bits_of where the sign of zero or the last
 * bits matter. The printing tests cover the extremes of each integer type and the limits of the
 * five-decimal form, and one test feeds printed text back through the parser. The substring tests
 * run the in-place and copying forms, or the exact and case-blind forms, over the same rows so
 * that the two cannot drift apart.
 */
#include "stringcommon.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{

// A plain == would call 0.0 and -0.0 equal and a NaN unequal to itself, so doubles are compared as
// their raw 64 bits. memcpy reads those bits without breaking the aliasing rules.
uint64_t bits_of(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof(b));
    return b;
}

double atof_text(const std::string &s)
{
    // The end comes from size(), so bytes after a NUL still count; packed doubles often contain
    // zero bytes.
    return fast_atof(s.data(), s.data() + s.size());
}

// Builds the binary form of a double that fast_atof recognises: two marker bytes, then the eight
// bytes of the value in the machine's own byte order, 10 in all.
std::string packed(double v)
{
    // The explicit length fixes the prefix at exactly two bytes, which the 10-byte total depends
    // on.
    std::string s("\x12\x34", 2);
    s.append(reinterpret_cast<const char *>(&v), sizeof(v));
    return s;
}

} // namespace

// ---- fast_atof --------------------------------------------------------------

struct AtofCase {
    const char *text;
    double expected;
};

// The rows show that the parser has no error result: it returns what it has read when the text
// stops making sense. An exponent without digits is ignored, so "1e+x" is 1. Exponents beyond 308
// give the same bits as 308, in both directions, so "1e400" is a finite number and "1e-400" is not
// zero.
TEST(FastAtof, ParsesByTheRuntimeRules)
{
    // Expected values are compared bit for bit: the sign of zero and the
    // last bits that the factor order of the exponent gives are behaviour.
    const AtofCase cases[] = {
        {"", 0.0},
        {"   ", 0.0},
        {"\t \t", 0.0},
        {"+", 0.0},
        {"-", -0.0},
        {"-0", -0.0},
        {"0", 0.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"5.", 5.0},
        {"  -3.25", -3.25},
        {"\t7", 7.0},
        {"\n5", 0.0}, // only blanks and tabs are skipped
        {"12abc", 12.0},
        {"1.5e2x", 150.0},
        {"1e3", 1000.0},
        {"2.5E-2", 0.025},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"1e-", 1.0},
        {"1ex", 1.0},
        {"1e+x", 1.0},
        {"e5", 0.0},
        {"+-1", 0.0},
        {"1 2", 1.0},
        // Digits and fraction accumulate in double, not correctly rounded.
        {"0.1234567", 0.12345670000000002},
        {"12.345678", 12.345678},
        // Powers of ten are built as 1e50s, then 1e8s, then 10s.
        {"1e25", 9.999999999999999e+24},
        {"1e308", 1.0000000000000006e+308},
        {"1e400", 1.0000000000000006e+308},
        {"1e3000000000", 1.0000000000000006e+308},
        {"1e-400", 9.999999999999994e-309},
        {"-2e-3", -0.002},
    };
    for (const AtofCase &c : cases) {
        double got = atof_text(c.text);
        // The message prints the values as decimals, which can look identical when only the last
        // bits differ.
        EXPECT_EQ(bits_of(got), bits_of(c.expected))
            << '"' << c.text << "\" gave " << got << ", expected " << c.expected;
    }
}

TEST(FastAtof, StopsAtTheEndOfAnUnterminatedRange)
{
    const char text[] = "123456e7";
    // Digits go on after the end pointer here, so a parser that looked for a terminator would
    // return more than 123.
    EXPECT_EQ(fast_atof(text, text + 3), 123.0);
    // Seven bytes cover "123456e" and leave out the 7. Reading one byte past the end would turn
    // the result into 123456e7.
    EXPECT_EQ(fast_atof(text, text + 7), 123456.0); // "e" is the last byte
    EXPECT_EQ(fast_atof(text, text), 0.0);
    const char frac[] = "2.75";
    // Three bytes are "2.7"; the 5 lies outside the range and must not reach the fraction.
    EXPECT_EQ(fast_atof(frac, frac + 3), 2.7);
}

TEST(FastAtof, PackedDoubleComesBackBitForBit)
{
    // These values are hard or impossible to carry as decimal text: a sum with a long expansion,
    // minus zero, the smallest subnormal, the largest finite value, an infinity and a repeating
    // fraction.
    const double values[] = {0.1 + 0.2,
                             -0.0,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::infinity(),
                             1.0 / 3.0};
    for (double v : values) {
        std::string s = packed(v);
        ASSERT_EQ(s.size(), 10u);
        EXPECT_EQ(bits_of(atof_text(s)), bits_of(v));
    }
    // A NaN is checked apart from the list, through its bits, so that its payload has to survive
    // as well as its being a NaN.
    double nan_in = std::nan("0x5");
    EXPECT_EQ(bits_of(atof_text(packed(nan_in))), bits_of(nan_in));

    // Only exactly 10 bytes are a packed double; otherwise it is text that
    // does not start with a number.
    std::string longer = packed(2.5) + "7";
    EXPECT_EQ(atof_text(longer), 0.0);
    // Nine bytes, one too few, must fall back to text in the same way.
    std::string shorter = packed(2.5).substr(0, 9);
    EXPECT_EQ(atof_text(shorter), 0.0);
}

// ---- fast_atoi ----------------------------------------------------------------

struct AtoiCase {
    const char *text;
    int expected;
};

// The integer parser skips blanks, tabs and zeros in any mix before it looks for a sign, which is
// why "0-5" is -5. The sign must stand directly before a digit, so "- 5" is 0. Overflow keeps the
// low 32 bits: 4294967297 is 2^32 + 1 and gives 1.
TEST(FastAtoi, ParsesByTheRuntimeRules)
{
    const AtoiCase cases[] = {
        {"", 0},
        {"7", 7},
        {"007", 7},
        {"0-5", -5}, // zeros belong to the skipped prefix
        {"0 0 7", 7},
        {"  -12abc", -12},
        {"\t 42", 42},
        {"+8", 8},
        {"- 5", 0},
        {"-", 0},
        {"+", 0},
        {"0x10", 0},
        {"00", 0},
        {"abc", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MIN}, // 32-bit arithmetic wraps
        {"4294967297", 1},
    };
    for (const AtoiCase &c : cases) {
        EXPECT_EQ(fast_atoi(std::string(c.text)), c.expected) << '"' << c.text << '"';
        // Only the value is compared in this loop; where the pointer ends up has its own test.
        const char *stop = nullptr;
        EXPECT_EQ(fast_atoi(c.text, &stop), c.expected) << '"' << c.text << '"';
    }
}

TEST(FastAtoi, PointerFormsReportWhereTheyStopped)
{
    const char *stop = nullptr;
    const char *text = "  -12abc";
    EXPECT_EQ(fast_atoi(text, &stop), -12);
    // Two blanks, the sign and two digits are five characters, so the pointer rests on the "a".
    EXPECT_EQ(stop, text + 5);
    EXPECT_EQ(fast_atoi("99", nullptr), 99);

    const char *strict = "0012x";
    // The strict form takes digits alone. Leading zeros are digits too, so it stops at index 4, on
    // the "x".
    EXPECT_EQ(fast_atoi_strict(strict, &stop), 12);
    EXPECT_EQ(stop, strict + 4);
    const char *signed_text = "-5";
    EXPECT_EQ(fast_atoi_strict(signed_text, &stop), 0);
    // With a sign in front nothing is consumed and the pointer stays at the start, which lets a
    // caller tell "no number" from a real zero.
    EXPECT_EQ(stop, signed_text);
    // A leading blank is refused like a sign, and a null stop pointer is accepted.
    EXPECT_EQ(fast_atoi_strict(" 5", nullptr), 0);
    EXPECT_EQ(fast_atoi_strict("000", &stop), 0);
}

// ---- fast_itoa, fast_lltoa ------------------------------------------------------

TEST(FastItoa, PrintsEveryWidthAndTheMostNegativeValue)
{
    // INT_MIN is the delicate row: its magnitude does not fit in an int, so negating it first
    // would overflow.
    const struct {
        int value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {10, "10"},
        {99, "99"},
        {100, "100"},
        {-100, "-100"},
        {12345, "12345"},
        {1000000, "1000000"},
        {INT_MAX, "2147483647"},
        {INT_MIN, "-2147483648"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fast_itoa(c.value), c.text);

        char buf[16];
        // The filler makes the byte after the number recognisable. The longest text has 11
        // characters, so reading *end stays inside the 16 bytes.
        std::memset(buf, '#', sizeof(buf));
        char *end = fast_itoa(c.value, buf);
        // The returned pointer is one past the last character, and the string is built from that
        // range since there is no terminator to stop at.
        EXPECT_EQ(std::string(buf, end), c.text);
        EXPECT_EQ(*end, '#') << "the buffer form writes no terminator";
    }
}

TEST(FastLltoa, PrintsEveryWidthAndTheMostNegativeValue)
{
    // Values past 32 bits show that nothing is narrowed to int on the way, and INT64_MIN has no
    // positive counterpart in its type.
    const struct {
        int64_t value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {-1, "-1"},
        {9999999999LL, "9999999999"},
        {-1000000000000LL, "-1000000000000"},
        {INT64_MAX, "9223372036854775807"},
        {INT64_MIN, "-9223372036854775808"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fast_lltoa(c.value), c.text);
}

// ---- fast_dtoa ------------------------------------------------------------------

TEST(FastDtoa, PrintsAtMostFiveDecimals)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Trailing zeros are dropped, and a carry may run into the whole part: 0.999995 becomes "1".
    // The plain form covers -2147483647 to 2147483647, so -2147483648.0 already takes the exponent
    // form although an int could hold it.
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"}, // minus zero is not negative
        {1.5, "1.5"},
        {2.0, "2"},
        {100.0, "100"},
        {0.1, "0.1"},
        {-3.25, "-3.25"},
        {-0.5, "-0.5"},
        {1.0000049, "1"},
        {12.345678, "12.34568"},
        {1.0 / 3.0, "0.33333"},
        {-2.0 / 3.0, "-0.66667"},
        {123456.789, "123456.789"},
        {0.00001, "0.00001"},
        {-0.000001, "-0"}, // negative, though every digit printed is zero
        {1e-300, "0"},
        // An exact half of the last place rounds up from 0 and odd values
        // and stays on even ones.
        {0.000005, "0.00001"},
        {0.000015, "0.00002"},
        {0.000025, "0.00002"},
        {0.000035, "0.00003"},
        {0.999995, "1"},
        {0.999996, "1"},
        {2147483646.999999, "2147483647"},
        {2147483647.0, "2147483647"},
        {-2147483647.0, "-2147483647"},
        // Beyond the int range: "%e".
        {2147483648.0, "2.147484e+09"},
        {-2147483648.0, "-2.147484e+09"},
        {1e300, "1.000000e+300"},
        {inf, "inf"},
        {-inf, "-inf"},
        {nan, "nan"},
        {-nan, "-nan"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fast_dtoa(c.value), c.text) << "value " << c.value;
}

TEST(FastDtoa, ReadsBackWhatItPrints)
{
    // A lone "-" parses to -0.0, which prints without a sign.
    EXPECT_EQ(fast_dtoa(atof_text("-")), "0");
    // None of these has more than five decimals, so printing loses no digits.
    const double values[] = {0.5, 2.0, -17.25, 1234.5678, 0.00042};
    for (double v : values) {
        std::string s = fast_dtoa(v);
        // Texts are compared, not doubles, because the parser does not round correctly and may
        // miss the original by its last bits.
        EXPECT_EQ(fast_dtoa(atof_text(s)), s);
    }
}

// ---- substrings ---------------------------------------------------------------------

TEST(ReplaceSubstring, ScansOnAfterEachReplacement)
{
    // Inserted text is not searched again; otherwise "a" to "aa" would never finish. Matches are
    // taken from the left without overlap, so "aaa" with "aa" to "b" is "ba". An empty pattern
    // changes nothing.
    const struct {
        const char *text, *pattern, *replacement, *expected;
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"abc", "", "x", "abc"},
        {"hello world", "o", "0", "hell0 w0rld"},
        {"abab", "ab", "", ""},
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "aa", "b", "ba"},
        {"xyz", "q", "r", "xyz"},
        {"", "a", "b", ""},
        {"a.b.c", ".", "::", "a::b::c"},
    };
    for (const auto &c : cases) {
        std::string text = c.text;
        replace_substring(text, c.pattern, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.pattern;
        EXPECT_EQ(replace_substring_copy(c.text, c.pattern, c.replacement), c.expected);
    }
}

// The last check uses the UTF-8 bytes of a small and a capital accented e. Their second bytes, A9
// and 89, differ, and no case folding may join them.
TEST(ReplaceSubstring, CaseInsensitiveFormsIgnoreAsciiCaseOnly)
{
    std::string text = "Hello HELLO hello";
    ireplace_substring(text, "hELLo", "bye");
    EXPECT_EQ(text, "bye bye bye");

    const std::string source = "Stop STOP";
    EXPECT_EQ(ireplace_substring_copy(source, "stop", "go"), "go go");
    // The copying form must leave its source as it was.
    EXPECT_EQ(source, "Stop STOP");
    EXPECT_EQ(replace_substring_copy(source, "stop", "go"), "Stop STOP");
    // Bytes outside ASCII are compared exactly.
    EXPECT_EQ(ireplace_substring_copy("\xc3\xa9", "\xc3\x89", "e"), "\xc3\xa9");
}

TEST(FindString, FindsFromTheStartIndex)
{
    // Results count from the start of the text, not from the start index: "bc" from 2 in "abcabc"
    // is 4. A negative start acts as 0, one past the end finds nothing, and an empty pattern
    // matches at the start index itself, even at the very end.
    const struct {
        const char *text, *pattern;
        int start, exact, nocase;
    } cases[] = {
        {"abcabc", "bc", 0, 1, 1},   {"abcabc", "bc", 2, 4, 4},
        {"abcabc", "bc", 5, -1, -1}, {"abcabc", "bc", -3, 1, 1},
        {"abc", "bc", 10, -1, -1},   {"abc", "", 1, 1, 1},
        {"abc", "", 3, 3, 3},        {"abc", "d", 0, -1, -1},
        {"Hello", "LL", 0, -1, 2},   {"ab", "abc", 0, -1, -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(find_string(c.text, c.pattern, c.start), c.exact)
            << c.text << " / " << c.pattern << " from " << c.start;
        EXPECT_EQ(findi_string(c.text, c.pattern, c.start), c.nocase)
            << c.text << " / " << c.pattern << " from " << c.start;
    }
}

TEST(GetStringToken, GivesTheNthPiece)
{
    // Pieces count from 0 and empty ones count too. An index out of range gives "", the same as an
    // empty piece. The delimiter is matched whole, so "x::y:z" keeps its single colon, and an
    // empty delimiter makes the entire text piece 0.
    const struct {
        const char *text, *delimiter;
        int n;
        const char *expected;
    } cases[] = {
        {"a,b,,c", ",", 0, "a"},   {"a,b,,c", ",", 1, "b"},   {"a,b,,c", ",", 2, ""},
        {"a,b,,c", ",", 3, "c"},   {"a,b,,c", ",", 4, ""},    {"a,b,,c", ",", -1, ""},
        {"x::y::z", "::", 1, "y"}, {"x::y::z", "::", 2, "z"}, {"x::y:z", "::", 1, "y:z"},
        {"a,", ",", 1, ""},        {"", ",", 0, ""},          {"abc", "", 0, "abc"},
        {"abc", "", 1, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(get_string_token(c.text, std::string(c.delimiter), c.n), c.expected)
            << c.text << " / " << c.delimiter << " #" << c.n;
        // The overload that takes a char can only express one-character delimiters, so the other
        // rows skip it.
        if (std::strlen(c.delimiter) == 1) {
            EXPECT_EQ(get_string_token(c.text, c.delimiter[0], c.n), c.expected);
        }
    }
}
