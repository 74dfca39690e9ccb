// The effect sprites' life through their events in dispatcher order (the
// animation-finished events first, then the sheet, then the shared motion),
// with the object updates that play their animations, and the fast loops
// that spawn effects, ending decorations and transition blobs.
#include "game/loopharness.h"
#include "objects/mtrandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace sheet;

namespace
{

using Event = void (Frames::*)();

// Drives effect sprites through their own events only, with no full event pass. A test makes a
// sprite, sets its letter values by hand, calls tick() and compares the result with numbers worked
// out from a second random generator seeded like the global one. That works only while both
// generators stay in step: the test must draw the same ranges in the same order as the events do,
// even for draws whose result it ignores. The later tests start named loops or call a script
// function and inspect the objects these make or mark.
class Effects : public LoopFrame
{
protected:
    MersenneTwister saved_mt;
    MersenneTwister twin;

    void SetUp() override
    {
        LoopFrame::SetUp();
        // The generator is global, so its whole state is kept here and put back in TearDown;
        // otherwise the seed would leak into whatever runs next.
        saved_mt = MTRandom::mt;
        MTRandom::mt.seed(4242);
        twin.seed(4242);
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        MTRandom::mt = saved_mt;
        LoopFrame::TearDown();
    }
    // The draw the events will make next, taken from the twin generator.
    double next(int a, int b) { return double(twin.next_int(a, b)); }
    // One tick of these events: objects updated, the finished-animation
    // events, the effects' sheet events, the motion, the clean-up.
    void tick()
    {
        // The update comes first because it marks the animations that ended, and the events in
        // ends read that mark in the same tick.
        frame.update_objects();
        for (int e : ends)
            run_event(e);
        // Numbers listed in ends have already run above and are skipped here, so each event from
        // 2827 to 2896 runs once per tick.
        for (int e = 2827; e <= 2896; e++)
            if (std::find(std::begin(ends), std::end(ends), e) == std::end(ends))
                run_event(e);
        for (int e = 2951; e <= 2956; e++)
            run_event(e);
        // Destroyed objects keep their place in the instance lists, marked DESTROYING, until this
        // call. A list size read after tick() therefore counts only the survivors.
        frame.clean_instances();
        frame.update_count++;
    }
    // These run ahead of the other sheet events in a tick. Each number must lie within 2827 to
    // 2896, or it has no entry in the table of run_event.
    static constexpr int ends[] = {2833, 2834, 2837, 2838, 2842, 2846, 2848, 2850, 2854,
                                   2856, 2860, 2864, 2866, 2871, 2878, 2882, 2891, 2896};
    void run_event(int e)
    {
        // Built once, on the first call, and indexed by event number minus 2800. Slots without an
        // EV line stay null member pointers, so a new event number needs its own EV line before
        // run_event may be given it.
        static const std::vector<Event> events = [] {
            std::vector<Event> v(3000 - 2800);
// Pastes the number into the method's name: EV(2827) stores &Frames::event_func_2827 in slot 27.
#define EV(n) v[n - 2800] = &Frames::event_func_##n
            EV(2827);
            EV(2828);
            EV(2829);
            EV(2830);
            EV(2831);
            EV(2832);
            EV(2833);
            EV(2834);
            EV(2835);
            EV(2836);
            EV(2837);
            EV(2838);
            EV(2839);
            EV(2840);
            EV(2841);
            EV(2842);
            EV(2843);
            EV(2844);
            EV(2845);
            EV(2846);
            EV(2847);
            EV(2848);
            EV(2849);
            EV(2850);
            EV(2851);
            EV(2852);
            EV(2853);
            EV(2854);
            EV(2855);
            EV(2856);
            EV(2857);
            EV(2858);
            EV(2859);
            EV(2860);
            EV(2861);
            EV(2862);
            EV(2863);
            EV(2864);
            EV(2865);
            EV(2866);
            EV(2867);
            EV(2868);
            EV(2869);
            EV(2870);
            EV(2871);
            EV(2872);
            EV(2873);
            EV(2874);
            EV(2875);
            EV(2876);
            EV(2877);
            EV(2878);
            EV(2879);
            EV(2880);
            EV(2881);
            EV(2882);
            EV(2883);
            EV(2884);
            EV(2885);
            EV(2886);
            EV(2887);
            EV(2888);
            EV(2889);
            EV(2890);
            EV(2891);
            EV(2892);
            EV(2893);
            EV(2894);
            EV(2895);
            EV(2896);
            EV(2951);
            EV(2952);
            EV(2953);
            EV(2954);
            EV(2955);
            EV(2956);
#undef EV
            return v;
        }();
        (frame.*events[e - 2800])();
    }
    bool gone(FrameObject *o)
    {
        return frame.instances[o->type_id].size() == 0;
    }
};

// A burst type: its draw range, factor, age at start, damping, ageing step,
// the age that forces the closing animation and that animation (-1: none).
struct BurstRow {
    const char *name;
    FrameObject *(*create)(int, int);
    // Range of the two speed draws, one for each axis. It must match the event's own range
    // exactly, since the twin generator is asked for the same one.
    int lo, hi;
    double k;
    // False means that the start takes no age draw at all, so the twin must skip it too; F then
    // begins at 0.
    bool ages;
    int age_lo, age_hi;
    double damping, age_step, closes_at;
    // With -1 no animation is forced by age, and the effect ends when animation 0 finishes.
    int closing;
};

// A draw of 50 in the "win" row gives a speed of 50 * 0.2 * 0.98 = 9.8 after the first tick. A
// damping of 1 leaves the speed as it was, and an age_step of 0 keeps F at its start.
const BurstRow bursts[] = {
    {"glow", create_effectglow_95, 30, 60, 0.1, true, -20, 10, 0.98, 1, 20, 12},
    {"win", create_effectwin_96, 10, 80, 0.2, true, -20, 60, 0.98, 1, 80, 11},
    {"smoke", create_effectsmoke_101, 10, 80, 0.05, false, 0, 0, 1, 0, 0, -1},
    {"hot", create_effecthot_124, 10, 50, 0.05, false, 0, 0, 1, 0, 0, -1},
    {"bonus", create_effectbonus_105, 10, 60, 0.05, true, -20, 60, 1, 1, 110, 11},
    {"unlock", create_effectunlock_106, 20, 60, 0.1, true, -5, 10, 1, 1, 20, 11},
    {"destroy", create_effectdestroy_128, 50, 100, 0.05, false, 0, 0, 1, 0, 0, -1},
    {"poof", create_effectpoof_154, 20, 40, 0.05, false, 0, 0, 1, 0, 0, -1},
    {"eat", create_effecteat_163, 20, 40, 0.05, false, 0, 0, 1, 0, 0, -1},
    {"bling", create_effectbling_171, 10, 60, 0.1, false, 0, 0, 0.95, 0, 0, -1},
    {"electricity", create_effectelectricity_289, 26, 60, 0.1, true, -5, 10, 1, 1, 15,
     11},
    {"infinity", create_effectinfinity_291, 5, 30, 0.1, true, -80, 10, 1, 1, 30, 11},
};

TEST_F(Effects, EveryBurstStartsDampsAgesClosesAndIsDestroyedWhenItsAnimationEnds)
{
    // All rows share one run of the generators, so a wrong number of draws in one row also upsets
    // the rows after it.
    for (const BurstRow &row : bursts) {
        SCOPED_TRACE(row.name);
        FrameObject *e = make(row.create, 200, 200);
        // Placed and ready, heading 0: all of the burst goes to B.
        value(e, A) = 1;
        value(e, G) = 0;
        // The start draws the speed for B, then the one for C, then the age. At heading 0 the
        // second speed is multiplied away, but it still has to be taken from the twin.
        const double r1 = next(row.lo, row.hi);
        next(row.lo, row.hi);
        const double f0 = row.ages ? next(row.age_lo, row.age_hi) : 0.0;
        // Smoke takes two further draws at its start and infinity one. Their results are not
        // checked here; they are consumed only to keep the twin level with the global generator.
        if (row.create == create_effectsmoke_101) {
            next(0, 3);
            next(0, 1);
        }
        if (row.create == create_effectinfinity_291)
            next(-30, 30);
        tick();
        EXPECT_EQ(value(e, A), 2.0);
        // Damping is already applied in the tick that starts the burst, hence the third factor.
        EXPECT_DOUBLE_EQ(value(e, B), r1 * row.k * row.damping);
        EXPECT_EQ(value(e, C), 0.0);
        // -0.0 compares equal to 0.0, so the line above would let it through; only the sign bit
        // tells them apart.
        EXPECT_FALSE(std::signbit(value(e, C))) << "no negative zero";
        EXPECT_EQ(value(e, F), f0 + row.age_step) << "started and aged in one tick";
        Active *a = static_cast<Active *>(e);
        int ticks = 1;
        if (row.closing >= 0) {
            // The longest wait is the bonus row, from -20 up to 110, about 130 ticks. The cap of
            // 400 ends the loop if the age ever stops rising.
            while (value(e, F) < row.closes_at && ticks < 400) {
                EXPECT_NE(a->forced_animation, row.closing);
                tick();
                ticks++;
            }
            // Exact equality holds because the drawn ages are whole numbers that rise by 1 until
            // they meet the limit.
            EXPECT_EQ(value(e, F), row.closes_at);
            // The infinity mote closes only while animation 0 plays, which
            // a sprite without pictures never does.
            if (row.create != create_effectinfinity_291) {
                EXPECT_EQ(a->forced_animation, row.closing)
                    << "forced on the tick it reaches the age";
            }
        }
        // The objects' update marks the animation that ended in the tick;
        // the sprites of this test have no pictures to play, so the mark is
        // set as the update would set it. Any other animation ending, or
        // none, keeps the effect.
        const int closing = row.closing >= 0 ? row.closing : 0;
        // First no animation, as -1 becomes 255 in the uint8_t, then a wrong one: 0 for rows with
        // a closing animation, 12 for rows that end on animation 0.
        for (int other : {-1, closing == 0 ? 12 : 0}) {
            // The update writes the mark itself, so the test's value has to be set after it, each
            // time round.
            frame.update_objects();
            a->finished_animation = uint8_t(other);
            // Only the finished-animation events run here, without the clean-up, so the flag can
            // still be read from the object.
            for (int ev : ends)
                run_event(ev);
            EXPECT_FALSE(e->flags & DESTROYING) << other;
        }
        frame.update_objects();
        a->finished_animation = uint8_t(closing);
        for (int ev : ends)
            run_event(ev);
        EXPECT_TRUE(e->flags & DESTROYING);
        frame.clean_instances();
        EXPECT_TRUE(gone(e));
    }
}

TEST_F(Effects, QuarterTurnsGiveExactZerosAndRisingEffectsGoUp)
{
    struct Row {
        double g;
        bool b_zero, c_zero;
    };
    // In floating point the cosine of 90 degrees comes out near 6e-17, not 0. Multiplied by a draw
    // it would leave a tiny drift, so the zeros are compared exactly.
    for (const Row &row :
         {Row{90, true, false}, Row{180, false, true}, Row{270, true, false}}) {
        SCOPED_TRACE(row.g);
        FrameObject *e = make(create_effectglow_95, 100, 100);
        value(e, A) = 1;
        value(e, G) = row.g;
        tick();
        if (row.b_zero) {
            EXPECT_EQ(value(e, B), 0.0) << "not a residue times the draw";
        }
        if (row.c_zero) {
            EXPECT_EQ(value(e, C), 0.0);
        }
        // The other axis must have moved, otherwise a burst that never started would pass as well.
        EXPECT_NE(row.b_zero ? value(e, C) : value(e, B), 0.0);
        e->destroy();
        frame.clean_instances();
    }
    // Rising: always up, never below the spawn point, B from G.
    MTRandom::mt.seed(7);
    // The quarter-turn ticks above drew from the global generator alone, so both are seeded afresh
    // to line up again.
    twin.seed(7);
    FrameObject *z = make(create_effectsleep_168, 50, 300);
    value(z, A) = 1;
    // At 180 degrees B comes out negative, while C stays negative, that is upward, whatever the
    // heading.
    value(z, G) = 180;
    value(z, Y) = 120;
    value(z, D) = 50;
    value(z, E) = 300;
    const double rb = next(10, 30), rc = next(10, 20);
    next(-25, 10);
    tick();
    EXPECT_DOUBLE_EQ(value(z, B), -rb * 0.1 * 0.98);
    EXPECT_DOUBLE_EQ(value(z, C), -rc * 0.1) << "sleep keeps its upward speed";
    // With a second draw of 15, C is -1.5. E starts at 300, is pulled up to the 120 held in Y and
    // then moves by -1.5 * 0.2, ending at 119.7.
    EXPECT_DOUBLE_EQ(value(z, E), 120 + value(z, C) * 0.2)
        << "clamped to the spawn point, then moved";
    EXPECT_TRUE(z->flags & VISIBLE);
}

TEST_F(Effects, ConfettiFallsToItsSpeedAndEndsAtNinety)
{
    FrameObject *c = make(create_effectconfetti_367, 10, 10);
    // State 2 is the one a burst has after its start, so the confetti skips the start and keeps
    // the values set here.
    value(c, A) = 2;
    // Being below 5, 4.9 gains one step of 0.5 and becomes 5.4. The limit is tested before the
    // step, so the speed may pass 5 once but gains nothing after that.
    value(c, C) = 4.9;
    value(c, F) = 88;
    tick();
    EXPECT_DOUBLE_EQ(value(c, C), 5.4);
    tick();
    EXPECT_DOUBLE_EQ(value(c, C), 5.4) << "not accelerated past 5";
    EXPECT_EQ(value(c, F), 90.0);
    EXPECT_TRUE(gone(c)) << "destroyed on the tick it reaches 90";
}

TEST_F(Effects, AnErrorWandersAlongOneAxisAtATime)
{
    FrameObject *e = make(create_effecterror_335, 10, 10);
    value(e, A) = 2;
    value(e, M) = 3;
    value(e, N) = 0.5;
    // The draws are named one by one because C++ does not fix the order in which the operands of a
    // subtraction are evaluated, and a swapped pair would change the sign.
    const double r3 = next(0, 20), r4 = next(0, 20), r5 = next(0, 20), r6 = next(0, 20);
    tick();
    const double m = 3 + (r3 - r4) * 0.1, n = 0.5 + (r5 - r6) * 0.1;
    EXPECT_DOUBLE_EQ(value(e, M), m);
    EXPECT_DOUBLE_EQ(value(e, N), n);
    // The axis with the larger magnitude wins. Draws of 15 and 5 make M 3 + 10 * 0.1 = 4, and
    // equal second draws leave N at 0.5, so O is 3.5 and only B moves.
    const double o = std::fabs(m) - std::fabs(n);
    EXPECT_DOUBLE_EQ(value(e, O), o);
    if (o > 0) {
        EXPECT_EQ(value(e, B), m);
        EXPECT_EQ(value(e, C), 0.0);
    } else if (o < 0) {
        EXPECT_EQ(value(e, B), 0.0);
        EXPECT_EQ(value(e, C), n);
    }
    EXPECT_DOUBLE_EQ(value(e, F), 0.2);
}

TEST_F(Effects, TwoInfinityEmittersMakeOneBurstOfEightyThatStartsAtOnce)
{
    FrameObject *a = make(create_specialinfinity_290);
    FrameObject *b = make(create_specialinfinity_290);
    // Each emitter counts its ticks in A. Four ticks are one short of the burst, and the fifth
    // brings it.
    for (int t = 0; t < 4; t++)
        tick();
    EXPECT_EQ(frame.instances[TYPE_EFFECTINFINITY_291].size(), 0u);
    tick();
    EXPECT_EQ(value(a, A), 5.0);
    EXPECT_EQ(value(b, A), 5.0);
    // Two emitters, yet 80 motes and not 160: the burst is made once, not once per emitter.
    ASSERT_EQ(frame.instances[TYPE_EFFECTINFINITY_291].size(), 80u);
    each(&frame, TYPE_EFFECTINFINITY_291, [](FrameObject *p) {
        EXPECT_EQ(value(p, A), 2.0) << "started in the tick it was made";
        EXPECT_TRUE(p->flags & VISIBLE);
    });
    // Eight more ticks would take the counter from 5 to 13 if it did not stop at 11.
    for (int t = 0; t < 8; t++)
        tick();
    EXPECT_EQ(value(a, A), 11.0) << "the counter stops at 11";
    EXPECT_EQ(static_cast<Active *>(a)->forced_animation, 13);
    EXPECT_LE(frame.instances[TYPE_EFFECTINFINITY_291].size(), 80u) << "no second burst";
}

// ---- the spawning loops ------------------------------------------------------------

TEST_F(Effects, BlobsStartOutsideTheFrameAndTheSecondKindRampsFromZero)
{
    // Each pass makes one blob of either kind, so the list alternates first, second, first,
    // second. Slot 0 of a list holds no object, hence the indices 1 + 2i and 2 + 2i.
    frame.start_loop(LOOP_BLOBSY, 4);
    ObjectList &blobs = frame.instances[TYPE_TRANSITIONBLOB_89];
    ASSERT_EQ(blobs.size(), 8u);
    // These agree with 64 * (i - 2) held at 0 from below: -128, -64, 0 and 64 become 0, 0, 0 and
    // 64.
    const double second_n[] = {0, 0, 0, 64};
    for (int i = 0; i < 4; i++) {
        FrameObject *first = blobs.items[1 + 2 * i].obj,
                    *second = blobs.items[2 + 2 * i].obj;
        EXPECT_EQ(value(first, M), -80.0);
        EXPECT_EQ(value(first, N), 64.0 * i - 80);
        EXPECT_EQ(value(second, M), 0.0);
        EXPECT_EQ(value(second, N), second_n[i]);
        for (FrameObject *b : {first, second}) {
            EXPECT_TRUE(flag(b, 10));
            const int x = frame_x(b), y = frame_y(b);
            // F tells which pair of edges the blob starts from. With 1 it stands 64 px beyond the
            // left or right side of the 854 x 480 picture, otherwise 64 px above or below it.
            if (value(b, F) == 1.0)
                EXPECT_TRUE(x == -64 || x == 854 + 64) << x;
            else
                EXPECT_TRUE(y == -64 || y == 480 + 64) << y;
        }
    }
}

TEST_F(Effects, SubblobsRingTheEmittingBlob)
{
    set_groups(false, true, false);
    FrameObject *b = make(create_endingdoneblob_283);
    value(b, A) = 1;
    value(b, G) = 1;
    value(b, D) = 300;
    value(b, E) = 200;
    value(b, F) = 6;
    frame.start_loop(LOOP_ENDING_DONE_SUBBLOB, 24);
    ObjectList &subs = frame.instances[TYPE_ENDINGDONESUBBLOB_284];
    ASSERT_EQ(subs.size(), 24u);
    // Slot 7 is the seventh subblob, loop index 6. With 24 of them 15 degrees apart, 6 * 15 gives
    // the 90 checked below.
    FrameObject *six = subs.items[7].obj;
    EXPECT_EQ(value(six, G), 90.0);
    EXPECT_EQ(value(six, D), 300.0) << "exactly above the blob";
    // The offset is 6 * 1.2 * 49 = 352.8, so E is -152.8, well above the top of the picture.
    EXPECT_DOUBLE_EQ(value(six, E), 200 - 6 * 1.2 * 49);
    EXPECT_LE(value(six, F), 1.2);
    EXPECT_DOUBLE_EQ(value(six, I), value(six, F) * 0.95);
    // Only D and E hold the ring position so far; the sprite itself still waits off the left side.
    EXPECT_EQ(frame_x(six), -95);
    // Off the play group, nothing.
    set_groups(false, false, false);
    frame.start_loop(LOOP_ENDING_DONE_SUBBLOB, 3);
    EXPECT_EQ(subs.size(), 24u);
}

TEST_F(Effects, SpawningAmbientParticlesClearsTheOldOnesButNotBlingOrPets)
{
    FrameObject *p = make(create_levelparticle_224);
    FrameObject *glow = make(create_effectglow_95);
    FrameObject *bling = make(create_effectbling_171);
    FrameObject *pet = make(create_effectpet_371);
    // This text is what the loop hands to the script, as the recorded call at the end shows.
    set_string(data(TYPE_DATAEDITOR2_241), H, "snow");
    frame.start_loop(LOOP_SPAWNPARTICLES, 1);
    // The loop only marks objects and nothing has cleaned up yet, so the flags are checked and not
    // the list sizes.
    EXPECT_TRUE(p->flags & DESTROYING);
    EXPECT_TRUE(glow->flags & DESTROYING);
    EXPECT_FALSE(bling->flags & DESTROYING);
    EXPECT_FALSE(pet->flags & DESTROYING);
    EXPECT_EQ(ScriptFixture::record(), "levelparticles(snow)");
}

TEST_F(Effects, GatePrizesCircleTheGateEvenlyAndNeedALivingGate)
{
    set_groups(false, true, false);
    FrameObject *gate = make(create_path_213, 40, 40);
    // Four prizes over a full circle stand 360 / 4 = 90 degrees apart, at 0, 90, 180 and 270, each
    // holding the gate's handle in G.
    EXPECT_EQ(ScriptFixture::call("KS_gateeffect", {gate, 4, 3}), "");
    ObjectList &prizes = frame.instances[TYPE_PRIZE_210];
    ASSERT_EQ(prizes.size(), 4u);
    for (int i = 0; i < 4; i++) {
        FrameObject *prize = prizes.items[1 + i].obj;
        EXPECT_EQ(value(prize, H), 90.0 * i);
        EXPECT_EQ(value(prize, G), handle(gate));
        EXPECT_EQ(value(prize, A), 4.0);
        EXPECT_EQ(prize->get_direction(), 2);
        EXPECT_TRUE(prize->flags & VISIBLE);
    }
    // Neither a handle that belongs to no object nor a count of 0 may add a prize, so the list
    // stays at four.
    ScriptFixture::call("KS_gateeffect", {-1, 4, 3});
    ScriptFixture::call("KS_gateeffect", {gate, 0, 3});
    EXPECT_EQ(prizes.size(), 4u);
}

TEST_F(Effects, CreditsAreRemovedWithTheMainMenusTextsOnly)
{
    FrameObject *intro = make(create_levelintrotext_256);
    FrameObject *credits = make(create_endingcredits_286);
    FrameObject *main = make(create_hudcustomtext_319);
    FrameObject *other = make(create_hudcustomtext_319);
    // Both texts are of one type; the string in B alone decides which of them goes.
    set_string(main, B, "main");
    set_string(other, B, "pause");
    frame.start_loop(LOOP_REMOVECREDITS, 1);
    EXPECT_TRUE(intro->flags & DESTROYING);
    EXPECT_TRUE(credits->flags & DESTROYING);
    EXPECT_TRUE(main->flags & DESTROYING);
    EXPECT_FALSE(other->flags & DESTROYING);
}

} // namespace
