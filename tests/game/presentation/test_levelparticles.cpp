// The ambient particles' per-tick rules in sheet order: edge wraps, the
// kinds' sways and looks off the frame clock, removal, and the timers of
// stars, glitter and rain (the finished-animation events first, as the
// dispatcher runs them).
#include "game/loopharness.h"
#include "objects/mtrandom.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sheet;

namespace
{

using Event = void (Frames::*)();

// Steps particles through their events by hand, from a known start: a fixed random seed, a frame
// clock at 0, no horizontal scroll, and the switch that holds back glitter turned off. The
// generator and the clock are shared with other tests, so both are saved and put back.
class LevelParticles : public LoopFrame
{
protected:
    MersenneTwister saved_mt;
    double saved_time = 0;
    void SetUp() override
    {
        LoopFrame::SetUp();
        saved_mt = MTRandom::mt;
        MTRandom::mt.seed(5);
        saved_time = frame.frame_time;
        frame.frame_time = 0;
        frame.new_off_x = 0;
        value(data(TYPE_DATAGENERAL4_259), B) = 0;
    }
    void TearDown() override
    {
        MTRandom::mt = saved_mt;
        frame.frame_time = saved_time;
        LoopFrame::TearDown();
    }
    void tick()
    {
        // These three react to an animation that has just finished. They run before the rest, so a
        // finished_animation set by a test takes effect in the next tick ahead of the timers, and
        // they are left out of the second table so that they don't run twice.
        static const Event first[] = {&Frames::event_func_2982, &Frames::event_func_2987,
                                      &Frames::event_func_2993};
        for (Event e : first)
            (frame.*e)();
        static const Event events[] = {
            &Frames::event_func_2957, &Frames::event_func_2958, &Frames::event_func_2959,
            &Frames::event_func_2960, &Frames::event_func_2961, &Frames::event_func_2962,
            &Frames::event_func_2963, &Frames::event_func_2964, &Frames::event_func_2965,
            &Frames::event_func_2966, &Frames::event_func_2967, &Frames::event_func_2968,
            &Frames::event_func_2969, &Frames::event_func_2970, &Frames::event_func_2971,
            &Frames::event_func_2972, &Frames::event_func_2973, &Frames::event_func_2974,
            &Frames::event_func_2975, &Frames::event_func_2976, &Frames::event_func_2977,
            &Frames::event_func_2978, &Frames::event_func_2979, &Frames::event_func_2980,
            &Frames::event_func_2981, &Frames::event_func_2983, &Frames::event_func_2984,
            &Frames::event_func_2985, &Frames::event_func_2986, &Frames::event_func_2988,
            &Frames::event_func_2989, &Frames::event_func_2990, &Frames::event_func_2991,
            &Frames::event_func_2992, &Frames::event_func_2994, &Frames::event_func_2995};
        for (Event e : events)
            (frame.*e)();
        // Particles destroyed during the tick leave the list before tick returns, which the loop
        // that counts flowergone's ticks relies on.
        frame.clean_instances();
    }
    FrameObject *particle(const char *kind, double d = 100, double e = 100)
    {
        // The object is created at whole pixels, so 854.5 becomes 854; D and E keep the fraction,
        // and the wrap checks read those.
        FrameObject *p = make(create_levelparticle_224, int(d), int(e));
        set_string(p, A, kind);
        value(p, D) = d;
        value(p, E) = e;
        value(p, A) = 1;
        return p;
    }
};

TEST_F(LevelParticles, EdgesWrapStrictlyAndCloudsKeepTheirMargin)
{
    struct Row {
        const char *kind;
        double d, e, d_after, e_after;
    };
    // Plain particles wrap by the frame size, 854 by 480, and just when strictly outside: 854
    // stays, 854.5 becomes 0.5. Clouds get 48 pixels more on each side and so wrap by 950 and 576:
    // 900 is within 902 and stays, 903 becomes -47, and -48.5 becomes 527.5.
    const Row rows[] = {
        {"dust", 854, 100, 854, 100},
        {"dust", 854.5, 100, 0.5, 100},
        {"dust", -0.5, 100, 853.5, 100},
        {"dust", 10, 480, 10, 480},
        {"dust", 10, 481, 10, 1},
        {"dust", 10, -2, 10, 478},
        {"clouds", 900, 100, 900, 100},
        {"clouds", 903, 100, 903 - 950, 100},
        {"clouds", -49, 100, -49 + 950, 100},
        {"clouds", 10, 529, 10, 529 - 576},
        {"clouds", 10, -48.5, 10, 527.5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " " + std::to_string(row.d) + "," +
                     std::to_string(row.e));
        FrameObject *p = particle(row.kind, row.d, row.e);
        // Clouds made already marked: only the margin applies.
        if (std::string(row.kind) == "clouds")
            set_flag(p, 1, true);
        tick();
        EXPECT_DOUBLE_EQ(value(p, D), row.d_after);
        EXPECT_DOUBLE_EQ(value(p, E), row.e_after);
        // Removes the particle so that each row runs with a single one in the list.
        p->destroy();
        frame.clean_instances();
    }
    // A flagged particle of another kind is never wrapped; a new cloud is
    // wrapped by the plain rule once before it is marked.
    FrameObject *flagged = particle("dust", -30, 100);
    set_flag(flagged, 1, true);
    // -30 lies inside the cloud margin of 48, so a move to -30 + 854 = 824 can come from the plain
    // rule alone.
    FrameObject *cloud = particle("clouds", -30, 100);
    tick();
    EXPECT_EQ(value(flagged, D), -30.0);
    EXPECT_EQ(value(cloud, D), 824.0);
    EXPECT_TRUE(flag(cloud, 1));
}

TEST_F(LevelParticles, KindsSwayOffTheFrameClock)
{
    FrameObject *snow = particle("snow");
    FrameObject *bubble = particle("bubbles");
    value(bubble, C) = 3;
    frame.frame_time = 0.3;
    // The clock adds 300 * 0.1 = 30 degrees at 0.3 seconds, so a start of 60 lands on 90. The
    // cosine must be exactly 0 there; one taken through radians would leave a tiny remainder.
    value(bubble, F) = 90 - 300 * 0.1;
    FrameObject *pollen = particle("pollen");
    value(pollen, F) = 0;
    frame.frame_time = 0.3;
    tick();
    EXPECT_EQ(value(bubble, B), 0.0) << "the degree cosine of exactly 90";
    // Dividing by 57.29577951308232 turns degrees into radians. After 0.3 seconds the pollen is at
    // 9 degrees for B and 30 for C, which makes C about 2 + 2 * 0.5 = 3.
    EXPECT_DOUBLE_EQ(value(pollen, B), 3.05 * std::cos(9 / 57.29577951308232));
    EXPECT_DOUBLE_EQ(value(pollen, C), 2 + 2 * std::sin(30 / 57.29577951308232));
    // The clock goes back to 0 for the snow check, where the sum of 25.06 is cut to the limit of
    // 20.
    frame.frame_time = 0;
    tick();
    EXPECT_EQ(value(snow, B), 20.0) << "min(20, 10.05 + 15.01)";
}

TEST_F(LevelParticles, LooksFadeOnceAndConfettiFallsOutBelowTheFrame)
{
    FrameObject *world = particle("world");
    FrameObject *big = particle("world");
    // The same kind at scale 6 must end fully transparent, where the unscaled one gets an alpha of
    // 205.
    static_cast<Active *>(big)->set_scale(6.0f, 0);
    FrameObject *smoke = particle("smoke");
    tick();
    EXPECT_EQ(world->blend_color.a, 205);
    EXPECT_EQ(big->blend_color.a, 0);
    EXPECT_EQ(smoke->blend_color.a, 195);
    // Puts back full alpha by hand; a rule that ran on every tick would lower it again.
    world->blend_color.a = 255;
    tick();
    EXPECT_EQ(world->blend_color.a, 255) << "set only once";

    FrameObject *at = particle("confetti");
    at->set_y(480);
    FrameObject *below = particle("confetti");
    below->set_y(481);
    // Runs the one removal event without a whole tick, so no wrap moves the confetti first and the
    // flagged one stays in the list to be checked. The limit is strict: 480 stays, 481 goes.
    frame.event_func_2976();
    EXPECT_FALSE(at->flags & DESTROYING);
    EXPECT_TRUE(below->flags & DESTROYING);

    // The loop below waits for an empty list, so the earlier particles have to go first. Its limit
    // of 100 ticks keeps a particle that never leaves from hanging the test.
    each(&frame, TYPE_LEVELPARTICLE_224, [](FrameObject *o) { o->destroy(); });
    frame.clean_instances();
    particle("flowergone");
    int ticks = 0;
    while (frame.instances[TYPE_LEVELPARTICLE_224].size() != 0 && ticks < 100) {
        tick();
        ticks++;
    }
    EXPECT_EQ(ticks, 51) << "destroyed on its 51st tick";
}

TEST_F(LevelParticles, RainSplashesWhenItsCountdownReachesTwo)
{
    FrameObject *three = particle("rain");
    // H is lowered first and compared afterwards: 3 becomes 2 and splashes, while 2 becomes 1 and
    // has already passed the value, so it keeps falling at 81.
    value(three, H) = 3;
    value(three, C) = 81;
    FrameObject *two = particle("rain");
    value(two, H) = 2;
    value(two, C) = 81;
    tick();
    EXPECT_EQ(value(three, H), 2.0);
    EXPECT_EQ(value(three, C), 0.0);
    EXPECT_EQ(static_cast<Active *>(three)->forced_animation, 12) << "splashes on tick 1";
    EXPECT_EQ(value(two, H), 1.0);
    EXPECT_EQ(value(two, C), 81.0) << "never splashes";
    // The splash ends: a new drop somewhere, 100 to 200 ticks, 80 to 81 fast.
    static_cast<Active *>(three)->finished_animation = 12;
    tick();
    EXPECT_GE(value(three, H), 100.0);
    EXPECT_LE(value(three, H), 200.0);
    EXPECT_GE(value(three, C), 80.0);
    EXPECT_LE(value(three, C), 81.0);
}

TEST_F(LevelParticles, GlitterWaitsForTheWobbleSwitchToFlash)
{
    FrameObject *g = particle("glitter");
    // 15 is a count at which the glitter is ready to flash. With the switch on, H doesn't move at
    // all; once it is off, the next tick shows the particle, starts animation 12 and H reads 1.
    value(g, H) = 15;
    value(g, G) = 5;
    value(data(TYPE_DATAGENERAL4_259), B) = 1;
    tick();
    EXPECT_EQ(value(g, H), 15.0) << "held while the switch is on";
    value(data(TYPE_DATAGENERAL4_259), B) = 0;
    tick();
    EXPECT_EQ(value(g, H), 1.0);
    EXPECT_TRUE(g->flags & VISIBLE);
    EXPECT_EQ(static_cast<Active *>(g)->forced_animation, 12);
    // When the flash is reported as finished, the particle hides again.
    static_cast<Active *>(g)->finished_animation = 12;
    tick();
    EXPECT_FALSE(g->flags & VISIBLE);
}

} // namespace
