/*
 * Compares the generator with std::mt19937 output by output, then checks how next_int maps outputs
 * into ranges, including reversed and very wide ones. These tests use local generators with fixed
 * seeds, so their results repeat exactly. The last test works on the shared generator behind
 * MTRandom and clears its seeded flag first, which makes it independent of earlier use.
 */
#include "objects/mtrandom.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <random>

TEST(MersenneTwister, ReproducesTheReferenceSequence)
{
    MersenneTwister mt;
    mt.seed(5489);
    EXPECT_EQ(mt.next(), 3499211612u);
    EXPECT_EQ(mt.next(), 581869302u);
    EXPECT_EQ(mt.next(), 3890346734u);
    // The whole sequence across several regenerations; the 10000th output of
    // the default seed is the published check value.
    MersenneTwister g;
    g.seed(5489);
    std::mt19937 reference(5489);
    uint32_t last = 0;
    for (int i = 0; i < 10000; i++) {
        last = g.next();
        ASSERT_EQ(last, reference()) << "output " << i;
    }
    EXPECT_EQ(last, 4123659995u);

    g.seed(12345);
    reference.seed(12345);
    // The state holds 624 words, so 700 outputs cross a regeneration after seeding again in the
    // middle of a block.
    for (int i = 0; i < 700; i++)
        ASSERT_EQ(g.next(), reference());
}

TEST(MersenneTwister, ScalesOutputsIntoTheRange)
{
    MersenneTwister g;
    g.seed(5489);
    // 3499211612 / 2^32 * 10 = 8.147...
    EXPECT_EQ(g.next_int(0, 9), 8);

    g.seed(1);
    for (int i = 0; i < 100; i++)
        EXPECT_EQ(g.next_int(3, 3), 3);

    int counts[2] = {0, 0};
    for (int i = 0; i < 10000; i++) {
        int v = g.next_int(0, 1);
        ASSERT_TRUE(v == 0 || v == 1);
        counts[v]++;
    }
    EXPECT_NEAR(counts[0], 5000, 300);

    bool seen[3] = {false, false, false};
    for (int i = 0; i < 1000; i++) {
        // With reversed bounds the count 1 - 5 + 1 is -3; a fraction of it cut toward zero is 0,
        // -1 or -2, which added to 5 gives 5, 4 or 3.
        int v = g.next_int(5, 1);
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 5);
        seen[v - 3] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);

    for (int i = 0; i < 1000; i++) {
        int v = g.next_int(-2000000000, 2000000000);
        ASSERT_GE(v, -2000000000);
        ASSERT_LE(v, 2000000000);
    }
}

TEST(MersenneTwister, RangesWiderThan31BitsStayInside)
{
    MersenneTwister g;
    g.seed(99);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; i++) {
        int v = g.next_int(-2147483647 - 1, 2147483647);
        negative |= v < -1000000000;
        positive |= v > 1000000000;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(MTRandom, SeedsFromTheClockOnFirstUseOnly)
{
    MTRandom::mt.seeded = false;
    const int top = 1 << 30;
    unsigned before = platform_get_global_time();
    int first = MTRandom::get_int(0, top);
    unsigned after = platform_get_global_time();
    int second = MTRandom::get_int(0, top);
    // One continuous sequence from a seed of the wall clock in seconds.
    bool matched = false;
    // The second may change during the first draw, so each seed from before to after is tried.
    // Matching both draws shows that the second call did not seed again.
    for (unsigned t = before; t <= after && !matched; t++) {
        MersenneTwister g;
        g.seed(t);
        int a = g.next_int(0, top);
        matched = a == first && g.next_int(0, top) == second;
    }
    EXPECT_TRUE(matched) << first << " " << second;
}
