// Flowers built, grown, opened and withered through their per-tick events in
// sheet order, and the small displays: digit counters without leading
// zeros, the title background's scroll, the celebration sprites.
#include "game/loopharness.h"
#include "objects/mtrandom.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace sheet;

namespace
{

using Event = void (Frames::*)();

// Drives the flower and display events directly on a loop frame, without the game's main loop. The
// random generator is a static shared with the rest of the program, so it is saved and given a
// fixed seed before each test and put back afterwards; otherwise this seed would carry over into
// later tests.
class FlowersHud : public LoopFrame
{
protected:
    MersenneTwister saved_mt;
    void SetUp() override
    {
        LoopFrame::SetUp();
        saved_mt = MTRandom::mt;
        MTRandom::mt.seed(99);
    }
    void TearDown() override
    {
        MTRandom::mt = saved_mt;
        LoopFrame::TearDown();
    }
    // The flower events of one tick in dispatcher order (2786 first), with
    // the motion that places what they built.
    void flower_tick()
    {
        // The order matters: a petal event may read the centre before or after another event has
        // changed it, and the expected tick numbers below depend on that.
        static const Event events[] = {
            &Frames::event_func_2786, &Frames::event_func_2778, &Frames::event_func_2779,
            &Frames::event_func_2780, &Frames::event_func_2781, &Frames::event_func_2782,
            &Frames::event_func_2783, &Frames::event_func_2784, &Frames::event_func_2785,
            &Frames::event_func_2787, &Frames::event_func_2788, &Frames::event_func_2789,
            &Frames::event_func_2790, &Frames::event_func_2791, &Frames::event_func_2792,
            &Frames::event_func_2793, &Frames::event_func_2794, &Frames::event_func_2795,
            &Frames::event_func_2951, &Frames::event_func_2952, &Frames::event_func_2953,
            &Frames::event_func_2954, &Frames::event_func_2955, &Frames::event_func_2956};
        for (Event e : events)
            (frame.*e)();
        // No main loop runs here, so the helper does the end of the tick itself: destroyed objects
        // leave the lists after the last event, then the tick count moves on.
        frame.clean_instances();
        frame.update_count++;
    }
    // Makes a centre at (200, 200) with the wanted ring count in H and its state in F. A starts at
    // 1, the value from which the first flower_tick builds the petals and moves it to 2.
    FrameObject *flower(double rings, double state)
    {
        FrameObject *c = make(create_flowercenter_267, 200, 200, 0);
        value(c, A) = 1;
        value(c, D) = 200;
        value(c, E) = 200;
        value(c, H) = rings;
        value(c, F) = state;
        return c;
    }
    // Petals of a centre by ring.
    std::map<int, int> rings_of(FrameObject *c)
    {
        // Maps ring number to petal count, skipping petals that are being destroyed or belong to
        // another centre. A ring without petals has no entry, so the map's size is the number of
        // rings, and indexing a missing ring gives 0 instead of failing.
        std::map<int, int> out;
        each(&frame, TYPE_FLOWERPETAL_266, [&](FrameObject *p) {
            if (alive(p) && refers_to(value(p, F), c))
                out[int(value(p, I))]++;
        });
        return out;
    }
};

TEST_F(FlowersHud, OneRingOfNinePetalsAndNoMore)
{
    FrameObject *c = flower(1, 1);
    flower_tick();
    EXPECT_EQ(value(c, A), 2.0);
    EXPECT_EQ(rings_of(c), (std::map<int, int>{{0, 9}}));
    // Sixty ticks go well past the sixteenth, where a flower with more rings to add would grow its
    // next one.
    for (int t = 0; t < 60; t++)
        flower_tick();
    EXPECT_EQ(rings_of(c), (std::map<int, int>{{0, 9}})) << "H = 1 never adds rings";
    // Ring 0 turns clockwise at 1 degree a tick; its petals share K = 8.
    each(&frame, TYPE_FLOWERPETAL_266, [](FrameObject *p) {
        EXPECT_EQ(value(p, N), -1.0);
        EXPECT_EQ(value(p, K), 8.0);
    });
}

TEST_F(FlowersHud, EightRingsBuildFiveThenOneEverySixteenTicksOfGrowth)
{
    FrameObject *c = flower(8, 1);
    flower_tick();
    // Ring n holds 9 + 8n petals, so ring 4 has 9 + 32 = 41 and ring 7, checked further down, has
    // 9 + 56 = 65.
    EXPECT_EQ(rings_of(c),
              (std::map<int, int>{{0, 9}, {1, 17}, {2, 25}, {3, 33}, {4, 41}}));
    std::vector<int> added_on;
    size_t rings = 5;
    for (int growth = 1; growth <= 60; growth++) {
        flower_tick();
        if (rings_of(c).size() != rings) {
            rings = rings_of(c).size();
            added_on.push_back(int(value(c, I)));
        }
    }
    EXPECT_EQ(added_on, (std::vector<int>{16, 32, 48}));
    EXPECT_EQ(rings_of(c)[7], 65);
    // Speeds by ring: 0.2 for ring 2, 0.6 for odd rings, the other way.
    each(&frame, TYPE_FLOWERPETAL_266, [](FrameObject *p) {
        const int ring = int(value(p, I));
        // The sign is the direction. Rings 0 and 4 give -1.0, odd rings 0.6, and rings 2 and 6
        // fall through to -0.2.
        const double want = ring % 4 == 0 ? -1.0 : ring % 2 == 1 ? 0.6 : -0.2;
        EXPECT_DOUBLE_EQ(value(p, N), want) << ring;
    });
}

TEST_F(FlowersHud, RingsOpenOneAfterAnotherAfterTheGrowthCounter)
{
    FrameObject *c = flower(2, 1);
    flower_tick();
    // -1 means not opened yet. The check against it below keeps the first opening, as P stays
    // negative on later ticks.
    int opened_at[2] = {-1, -1};
    for (int t = 0; t < 40; t++) {
        const double i_before = value(c, I);
        flower_tick();
        each(&frame, TYPE_FLOWERPETAL_266, [&](FrameObject *p) {
            const int ring = int(value(p, I));
            if (value(p, P) < 0 && opened_at[ring] < 0)
                opened_at[ring] = int(i_before);
        });
    }
    // The petals copy I before the centre counts it, so a ring opens in
    // the tick after I reaches 16n + 2.
    EXPECT_EQ(opened_at[0], 2);
    EXPECT_EQ(opened_at[1], 18);
}

TEST_F(FlowersHud, AWitheringFlowerLosesPetalsAndCentreOnItsThirtyFirstTick)
{
    FrameObject *c = flower(1, 3);
    flower_tick();
    // The flower is built first in another state and switched to withering afterwards, with M
    // cleared so that the thirty-one ticks are counted from here.
    value(c, F) = 2;
    value(c, M) = 0;
    for (int t = 1; t <= 30; t++) {
        flower_tick();
        // A fatal check, so the loop stops at the first tick that loses a petal too early and
        // names that tick.
        ASSERT_EQ(rings_of(c)[0], 9) << t;
    }
    flower_tick();
    EXPECT_TRUE(rings_of(c).empty()) << "petals go on the 31st tick";
    EXPECT_EQ(frame.instances[TYPE_FLOWERCENTER_267].size(), 0u) << "and the centre too";
}

TEST_F(FlowersHud, APetalWithoutItsCentreStaysWhereItWas)
{
    FrameObject *c = flower(1, 1);
    flower_tick();
    c->destroy();
    // The centre has to leave the list before the next tick, so that the petals' reference points
    // at an object that is really gone and not at one still being destroyed.
    frame.clean_instances();
    FrameObject *p = frame.instances[TYPE_FLOWERPETAL_266].back;
    const double d = value(p, D), e = value(p, E);
    flower_tick();
    EXPECT_EQ(value(p, D), d);
    EXPECT_EQ(value(p, E), e);
}

// ---- counters -----------------------------------------------------------------------

TEST_F(FlowersHud, CountersShowTheirDigitsWithoutLeadingZeros)
{
    FrameObject *counter = make(create_hudclearcount_275, 300, 100);
    value(counter, E) = 1;
    // Collects the digits again on each call, matching them by the reference in A, so a digit made
    // twice would show up in the count.
    auto digits_of = [&] {
        std::vector<FrameObject *> out;
        each(&frame, TYPE_HUDCOUNTER_285, [&](FrameObject *d) {
            if (refers_to(value(d, A), counter))
                out.push_back(d);
        });
        return out;
    };
    frame.event_func_2796();
    ASSERT_EQ(digits_of().size(), 3u);
    frame.event_func_2796();
    EXPECT_EQ(digits_of().size(), 3u) << "made once";
    struct Row {
        double number;
        bool ones, tens, hundreds;
        int shown_ones, shown_tens, shown_hundreds;
    };
    // Just the last three digits are shown, so 1234 reads 234. A zero is hidden when it leads, as
    // in 7, but shown when a higher digit stands before it, as the tens of 105. Hidden digits
    // still get their frame, which is 0 here.
    const Row rows[] = {{7, true, false, false, 7, 0, 0},
                        {70, true, true, false, 0, 7, 0},
                        {700, true, true, true, 0, 0, 7},
                        {1234, true, true, true, 4, 3, 2},
                        {105, true, true, true, 5, 0, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.number);
        value(counter, A) = row.number;
        frame.event_func_2798();
        // C gives the digit's place, 0 for ones up to 2 for hundreds, so the checks don't depend
        // on the order in which the list returns the digits.
        FrameObject *digit[3] = {};
        for (FrameObject *d : digits_of())
            digit[int(value(d, C))] = d;
        EXPECT_EQ(bool(digit[0]->flags & VISIBLE), row.ones);
        EXPECT_EQ(bool(digit[1]->flags & VISIBLE), row.tens);
        EXPECT_EQ(bool(digit[2]->flags & VISIBLE), row.hundreds);
        EXPECT_EQ(static_cast<Active *>(digit[0])->forced_frame, row.shown_ones);
        EXPECT_EQ(static_cast<Active *>(digit[1])->forced_frame, row.shown_tens);
        EXPECT_EQ(static_cast<Active *>(digit[2])->forced_frame, row.shown_hundreds);
        // Right to left, 8 pixels apart.
        EXPECT_EQ(frame_x(digit[0]) - frame_x(digit[1]), 8);
    }
    // With E at 0 all digits hide, although the number is still 105 and would show three of them.
    value(counter, E) = 0;
    frame.event_func_2798();
    for (FrameObject *d : digits_of())
        EXPECT_FALSE(d->flags & VISIBLE);
}

TEST_F(FlowersHud, TheTitleBackgroundScrollsAndWrapsBackWithinOneSize)
{
    FrameObject *bg = make(create_titlebackground_260);
    for (int step = 0; step < 792; step++) {
        // A is set again before each step, so the scroll runs under the same condition all 792
        // times whatever the events do to it.
        value(bg, A) = 3;
        frame.event_func_2770();
        frame.event_func_2771();
        frame.event_func_2772();
    }
    EXPECT_EQ(value(bg, X), 0.0) << "back at the start after 792 steps";
    EXPECT_EQ(value(bg, B), 0.0);
    EXPECT_EQ(value(bg, Y), -792.0 + 432.0);
    EXPECT_EQ(value(bg, C), 792.0 - 432.0);
    // With A at 2 the same event must leave C at 792 - 432 = 360, where the loop ended.
    value(bg, A) = 2;
    frame.event_func_2770();
    EXPECT_EQ(value(bg, C), 360.0) << "only at A = 3";
}

TEST_F(FlowersHud, CelebrationSpritesRiseEveryThirtiethTickAndLeaveAtTheTop)
{
    FrameObject *g = data(TYPE_DATAGENERAL_1);
    value(g, C) = 4;
    value(data(TYPE_DATAGENERAL4_259), O) = 1;
    FrameObject *g3 = data(TYPE_DATAGENERAL3_225);
    int made = 0;
    for (int i = 0; i <= 61; i++) {
        value(g3, I) = i;
        frame.event_func_2799();
        frame.event_func_2800();
        made = int(frame.instances[TYPE_CUSTOMSPRITE_222].size());
    }
    EXPECT_EQ(made, 3) << "at 0, 30 and 60";
    each(&frame, TYPE_CUSTOMSPRITE_222, [&](FrameObject *s) {
        EXPECT_EQ(frame_y(s), 480 + 24);
        EXPECT_LE(value(s, C), -2.0);
        EXPECT_GE(value(s, C), -5.5);
        // O follows the random speed in C, limited to 0 to 3: a speed of -2 gives 0, -4.6 gives 2,
        // and the fastest, -5.5, gives about 2.69.
        EXPECT_EQ(value(s, O), std::min(3.0, std::max(0.0, (-value(s, C) - 2) / 1.3)));
        EXPECT_EQ(string(s, A), "AllDone");
    });
    FrameObject *s = frame.instances[TYPE_CUSTOMSPRITE_222].back;
    s->set_y(-24);
    // The sprite is flagged but not yet cleaned out of the list, so its flags can still be read.
    frame.event_func_2801();
    EXPECT_TRUE(s->flags & DESTROYING) << "a cell above the top";
}

} // namespace
