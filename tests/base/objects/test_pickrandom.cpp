// The random pick of the generated constructors and events: one step of the
// shared seed per call, bits 16 to 30 of the new seed scaled to the count.
#include "objects/objectfactory.h"
#include "run.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace
{

class PickRandom : public ::testing::Test
{
protected:
    uint32_t saved = cross_seed;
    void TearDown() override { cross_seed = saved; }
};

#define SEVENTEEN 17, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16

TEST_F(PickRandom, FiveDirectionsFromSeedZero)
{
    cross_seed = 0;
    const int picks[] = {0, 4, 11, 1, 4};
    const uint32_t seeds[] = {2531011u, 505908858u, 3539360597u, 159719620u, 2727824503u};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(pick_random(SEVENTEEN), picks[i]) << "call " << i;
        EXPECT_EQ(cross_seed, seeds[i]) << "call " << i;
    }
}

TEST_F(PickRandom, TheValueAtTheScaledIndexIsReturned)
{
    // Bits 16 to 30 of seed * 214013 + 2531011; the seeds are worked back
    // so that those bits are the pattern wanted.
    struct Case {
        uint32_t next_seed; // the seed after the step
        int count;
        int expected_index;
    };
    const Case cases[] = {
        {0x00000000u, 17, 0},  {0x7FFF0000u, 17, 16}, {30841u << 16, 17, 16},
        {30840u << 16, 17, 15}, {0x3FFF0000u, 2, 0},   {0x40000000u, 2, 1},
        {0xC0000000u, 2, 1},    {0xBFFFFFFFu, 2, 0},   {0x7FFFFFFFu, 1, 0},
    };
    for (const Case &c : cases) {
        // Invert the step: the multiplier is odd, so it has an inverse mod 2^32.
        uint32_t inverse = 1;
        for (int i = 0; i < 5; i++)
            inverse *= 2u - 214013u * inverse;
        cross_seed = (c.next_seed - 2531011u) * inverse;
        int got = c.count == 17 ? pick_random(SEVENTEEN)
                  : c.count == 2 ? pick_random(2, 100, 200)
                                 : pick_random(1, 42);
        int expected = c.count == 17 ? c.expected_index
                       : c.count == 2 ? (c.expected_index ? 200 : 100)
                                      : 42;
        EXPECT_EQ(got, expected) << std::hex << c.next_seed << " count " << c.count;
        EXPECT_EQ(cross_seed, c.next_seed);
    }
}

TEST_F(PickRandom, NoCountPicksNothingButStillStepsTheSeed)
{
    LogCapture log;
    cross_seed = 0;
    EXPECT_EQ(pick_random(0), 0);
    EXPECT_EQ(cross_seed, 2531011u);
    EXPECT_EQ(log.text(), "Invalid pick_random count!\n");
    log.clear();
    EXPECT_EQ(pick_random(-3), 0);
    EXPECT_EQ(cross_seed, 505908858u);
    EXPECT_EQ(pick_random(-2147483647 - 1), 0);
    EXPECT_EQ(log.text(), "") << "only a count of 0 is logged";
}

} // namespace
