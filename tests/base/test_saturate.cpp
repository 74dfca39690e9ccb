// The saturating conversion of doubles to integers, per target width, at
// and around every end of the range, with NaN and the infinities; the
// truncation that gives a fixed value outside the range instead, and the
// low 32 bits of the 64-bit truncation.
#include "saturate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

namespace
{

// The tests feed tables of doubles to saturate_cast, truncate_or and truncate_low32 and compare
// each result exactly with the value in the row. One loop walks each table and prints the input
// when a row fails. The rows sit close to the limits because a double can hold a fraction next to
// a 32-bit limit but not next to a 64-bit one, so the edge cases differ by width.
template <typename T> struct Case {
    double in;
    T out;
};

TEST(SaturateCast, TruncatesTowardZeroAndHoldsTheEndsOfEachRange)
{
    // 2147483647.9 truncates into range while 2147483648.0 is clamped, yet both give INT_MAX. Only
    // the truncate_or table below tells the two apart.
    const Case<int> ints[] = {
        {0.0, 0},
        {-0.0, 0},
        {1.9, 1},
        {-1.9, -1},
        {2147483647.0, INT_MAX},
        {2147483647.9, INT_MAX},
        {2147483648.0, INT_MAX},
        {-2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {1e300, INT_MAX},
        {-1e300, INT_MIN},
        {INFINITY, INT_MAX},
        {-INFINITY, INT_MIN},
        {NAN, 0},
        {-NAN, 0},
    };
    for (const auto &c : ints)
        EXPECT_EQ(saturate_cast<int>(c.in), c.out) << c.in;

    // -0.9 truncates to 0 and -1.0 is clamped to 0, so both must end at the same value without
    // wrapping to 4294967295.
    const Case<uint32_t> words[] = {
        {-1.0, 0u},          {-0.9, 0u},          {4294967295.0, 4294967295u},
        {4294967295.5, 4294967295u}, {4294967296.0, 4294967295u}, {NAN, 0u},
        {-INFINITY, 0u},     {12.7, 12u},
    };
    for (const auto &c : words)
        EXPECT_EQ(saturate_cast<uint32_t>(c.in), c.out) << c.in;

    const Case<uint8_t> bytes[] = {
        {255.9, 255}, {256.0, 255}, {-3.0, 0}, {NAN, 0}, {127.5, 127},
    };
    // Widened to int because gtest would print a uint8_t as a character.
    for (const auto &c : bytes)
        EXPECT_EQ(int(saturate_cast<uint8_t>(c.in)), int(c.out)) << c.in;

    const Case<int16_t> shorts[] = {
        {32767.5, 32767}, {32768.0, 32767}, {-32768.5, -32768}, {-40000.0, -32768},
    };
    for (const auto &c : shorts)
        EXPECT_EQ(saturate_cast<int16_t>(c.in), c.out) << c.in;

    // INT64_MAX has no exact double; the nearest is 2^63, already one too large, so that is the
    // upper edge tested.
    const Case<int64_t> longs[] = {
        {9223372036854775808.0, INT64_MAX},
        {-9223372036854775808.0, INT64_MIN},
        {-1e19, INT64_MIN},
        {4611686018427387904.0, int64_t(1) << 62},
        {-4294967296.5, -4294967296LL},
        {NAN, 0},
    };
    for (const auto &c : longs)
        EXPECT_EQ(saturate_cast<int64_t>(c.in), c.out) << c.in;

    // 2^63 must come through unchanged although it does not fit int64_t, which rules out
    // converting by way of the signed type.
    const Case<uint64_t> ulongs[] = {
        {18446744073709551616.0, UINT64_MAX},
        {9223372036854775808.0, uint64_t(1) << 63},
        {-1.0, 0u},
    };
    for (const auto &c : ulongs)
        EXPECT_EQ(saturate_cast<uint64_t>(c.in), c.out) << c.in;
}

TEST(TruncateOr, OutsideTheRangeGivesTheFixedValue)
{
    // No row inside the range yields -7, so a -7 shows that the fallback was taken.
    const Case<int32_t> ints[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {2147483647.9, INT_MAX},
        {2147483648.0, -7},
        {-2147483648.9, INT_MIN}, // truncates to the lowest int itself
        {-2147483649.0, -7},
        {3e9, -7},
        {INFINITY, -7},
        {-INFINITY, -7},
        {NAN, -7},
    };
    for (const auto &c : ints)
        EXPECT_EQ(truncate_or<int32_t>(c.in, -7), c.out) << c.in;

    // Doubles just below -2^63 are 2048 apart, so no fractional values lie between the limit and
    // the first input outside it.
    const Case<int64_t> longs[] = {
        {-9223372036854775808.0, INT64_MIN},
        {9223372036854775808.0, 5},
        {-9223372036854777856.0, 5}, // the next double below -2^63
        {NAN, 5},
    };
    for (const auto &c : longs)
        EXPECT_EQ(truncate_or<int64_t>(c.in, 5), c.out) << c.in;

    // Negative values wrap: -16777216 becomes 2^32 - 16777216 = 4278190080. 1e20 does not fit 64
    // bits and gives 0, not its own low bits.
    const Case<uint32_t> words[] = {
        {7.9, 7u},
        {-1.0, 4294967295u},
        {-1.5, 4294967295u},
        {4294967297.0, 1u},
        {2147483648.0, 2147483648u},
        {4278190080.0, 4278190080u},
        {-16777216.0, 4278190080u},
        {1e20, 0u},
        {-1e20, 0u},
        {NAN, 0u},
    };
    for (const auto &c : words)
        EXPECT_EQ(truncate_low32(c.in), c.out) << c.in;
}

} // namespace
