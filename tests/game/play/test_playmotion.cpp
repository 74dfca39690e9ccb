// What level play does to its units tick by tick, through whole event
// passes, against values worked out by hand: the eased motion to a cell on
// the turned map, the map angle closing half its gap, a rising unit, the
// level-load calls and the name suffix, the turning three-dimensional view,
// the screen shake, pulsing, pop-in and pop-out, the effect timers and the
// effect objects' visibility.
#include "game/playpass.h"

#include "objects/active.h"

#include <cmath>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Puts the sheet values that the motion reads into a known resting state. A test then changes just
// the letters it is about, and the expected pixels can be worked out from the top-left corner and
// the unit's cell.
class PlayMotion : public PlayPass
{
protected:
    FrameObject *topleft = nullptr;

    void SetUp() override
    {
        PlayPass::SetUp();
        FrameObject *sprite = data(TYPE_DATASPRITE_252);
        // Q at 0 keeps the flat view. The tests that need the three-dimensional one set Q to 1
        // themselves.
        for (Letter l : {E, F, Q, R, S, T, U, V})
            value(sprite, l) = 0.0;
        // The rotation centre used is (G - 0.5, H - 0.5): cell (0, 0).
        value(sprite, G) = 0.5;
        value(sprite, H) = 0.5;
        // B and C multiply into the unit's scale along with M below, so three ones give an x_scale
        // of exactly 1.
        value(sprite, B) = 1.0;
        value(sprite, C) = 1.0;
        FrameObject *g2 = data(TYPE_DATAGENERAL2_153);
        value(g2, D) = 0.0;
        value(g2, I) = 0.0;
        value(g2, J) = 20.0;
        value(g2, M) = 1.0;
        // F is the shake amplitude and V the effect timer. With both at 0 no jitter shifts the
        // target cells.
        for (Letter l : {F, V})
            value(data(TYPE_DATAGENERAL_1), l) = 0.0;
        value(data(TYPE_DATAGENERAL4_259), U) = 0.0;
        value(data(TYPE_DATA3D_366), A) = 0.0;
        value(data(TYPE_DATA3D_366), B) = 0.0;
        topleft = data(TYPE_GAMETOPLEFT_239);
        // The sums below start from this corner, for example 100 + 2 x 24 = 148 for cell (2, 0).
        topleft->set_x(100);
        topleft->set_y(50);
    }
    // A unit of kind k at frame (x, y) bound for cell (cx, cy), not placed yet.
    Active *unit(double cx, double cy, double kind = 0.0, int x = 100, int y = 50)
    {
        FrameObject *u = make(create_object000_3, 0, 0);
        u->set_x(x);
        u->set_y(y);
        // With A at 0 the unit counts as not yet placed, and with G at 0 it neither pops in nor
        // out.
        for (Letter l : {A, G, H, I, M, O, U, V})
            value(u, l) = 0.0;
        value(u, D) = cx;
        value(u, E) = cy;
        value(u, K) = kind;
        // This must follow the loop above, which has just set O to 0.
        value(u, O) = 30.0;
        return static_cast<Active *>(u);
    }
    FrameObject *g() { return data(TYPE_DATAGENERAL_1); }
    FrameObject *g2() { return data(TYPE_DATAGENERAL2_153); }
    FrameObject *g3() { return data(TYPE_DATAGENERAL3_225); }
};

TEST_F(PlayMotion, AUnitClosesThirtyPercentOfTheGapPlusOnePerTick)
{
    // Cell (2, 0) at 24 pixels a cell lies at (148, 50) from the top-left
    // (100, 50): x + (148 - (x - 1)) * 0.3, cut to an integer.
    Active *u = unit(2, 0);
    // Each step starts from the integer left by the last one, so the cuts add up: 100 + 14.7 gives
    // 114, then 114 + 10.5 gives 124. At 146 the step is 0.9 and is cut away, so the unit rests
    // two pixels short of 148.
    const int want[] = {114, 124, 131, 136, 139, 142, 144, 145, 146, 146};
    for (int x : want) {
        tick();
        EXPECT_EQ(frame_x(u), x);
        EXPECT_EQ(frame_y(u), 50) << "50 + 1 * 0.3 stays 50";
    }
    EXPECT_EQ(value(u, A), 1.0) << "placed in the first tick";
    EXPECT_EQ(u->x_scale, 1.0f);
}

TEST_F(PlayMotion, TheTurnedMapAndTheShakeOffsetMoveTheTarget)
{
    // At a map angle of 90 the cell (2, 0) lies 48 pixels above the
    // top-left: cos 90 is exactly 0.
    value(g2(), D) = 90.0;
    value(g2(), I) = 90.0;
    // M doubles the cell to 48 pixels, so one cell of distance becomes 48 pixels upwards and the
    // target y is 50 - 48 = 2.
    value(g2(), M) = 2.0;
    Active *u = unit(1, 0);
    tick();
    EXPECT_EQ(frame_x(u), 100) << "100 + 1 * 0.3";
    EXPECT_EQ(frame_y(u), 35) << "50 + (2 - 49) * 0.3 = 35.9";
    EXPECT_FLOAT_EQ(u->get_angle(), 90.0f);
    EXPECT_EQ(u->x_scale, 2.0f);
    // Rows of kind 0 settle: after 20 ticks the plain motion stops.
    value(u, V) = 20.0;
    u->set_y(0);
    tick();
    EXPECT_EQ(frame_y(u), 0);
}

TEST_F(PlayMotion, TheMapAngleHalvesItsGapAndEndsOnTheTargetAtFifteen)
{
    value(g2(), D) = 0.0;
    value(g2(), I) = 90.0;
    // J counts the ticks of a turn from here. The tick that brings it to 15 sets the angle to the
    // target, where another halving would still leave 90 / 32768 of a degree.
    value(g2(), J) = 0.0;
    double want = 0.0;
    for (int n = 1; n <= 14; n++) {
        tick();
        // The gap left after n ticks is 90 x 0.5^n: 45 after the first, 22.5 after the second,
        // about 0.0055 after the fourteenth.
        want = 90.0 - 90.0 * std::pow(0.5, n);
        EXPECT_NEAR(value(g2(), D), want, 1e-9) << "tick " << n;
    }
    EXPECT_NEAR(value(g2(), D), 89.9945068359375, 1e-9);
    tick();
    EXPECT_EQ(value(g2(), J), 15.0);
    EXPECT_EQ(value(g2(), D), 90.0) << "exact when J reaches 15";
    // The short way round: from 350 to 10 passes 0, not 180.
    value(g2(), D) = 350.0;
    value(g2(), I) = 10.0;
    tick();
    EXPECT_NEAR(value(g2(), D), 360.0, 1e-9);
}

TEST_F(PlayMotion, ARisingUnitSpinsRisesAndFadesButStaysBelowTheLimit)
{
    Active *u = unit(0, 2, 2.0);
    value(u, H) = 4.0;
    u->set_angle(10.0f, 0);
    tick();
    EXPECT_FLOAT_EQ(u->get_angle(), 11.0f);
    // 24 * 0.5 + 2 * 24 + 50 + I (0 before this tick's rise).
    EXPECT_EQ(frame_y(u), 110);
    EXPECT_DOUBLE_EQ(value(u, M), -0.05);
    EXPECT_DOUBLE_EQ(value(u, I), -0.01);
    EXPECT_EQ(int(u->blend_color.a), 254);
    // This would put the unit thousands of pixels above the screen, at 12 + 48 + 50 - 5000, so the
    // y of -96 checked below can come only from the limit.
    value(u, I) = -5000.0;
    // 260 ticks outrun the 254 steps of alpha that are left, so the fade has to stop at 0 by
    // itself.
    for (int n = 0; n < 260; n++)
        tick();
    EXPECT_EQ(frame_y(u), -96);
    EXPECT_EQ(int(u->blend_color.a), 0) << "transparent after 255 ticks, not below";
}

TEST_F(PlayMotion, ALevelLoadCallsTheScriptsOnceAndMovesTheStageOn)
{
    // Script calls are noted only if their names are listed here, which keeps the pass's other
    // calls out of the expected strings.
    heard = {"setunitmap", "dynamictiling", "openlevels", "startblock", "visionblock"};
    FrameObject *u = unit(0, 0);
    // Both flags are raised beforehand so that the checks after the tick can see the load clear
    // them.
    set_flag(u, 17, true);
    set_flag(g(), 6, true);
    value(g(), L) = 1.0;
    tick();
    // An entry is the tick number, a colon and the call. Reading the record also empties it, which
    // is why the next tick can be checked against an empty string.
    EXPECT_EQ(heard_so_far(),
              "0:setunitmap() 0:dynamictiling() 0:startblock(true) 0:visionblock()")
        << "no level icons: no openlevels";
    EXPECT_EQ(value(g(), L), 0.0) << "2 for the rest of the pass, cleared with the music choice";
    EXPECT_FALSE(flag(u, 17));
    EXPECT_FALSE(flag(g(), 6));
    tick();
    EXPECT_EQ(heard_so_far(), "");
    // One level icon in the frame is enough to add openlevels, and it comes before startblock.
    make(create_level_85);
    value(g(), L) = 1.0;
    tick();
    EXPECT_EQ(heard_so_far(), "2:setunitmap() 2:dynamictiling() 2:openlevels() "
                              "2:startblock(true) 2:visionblock()");
}

TEST_F(PlayMotion, ACustomLevelNameGetsItsSuffixOnce)
{
    value(data(TYPE_DATAEDITOR_194), O) = 2.0;
    set_string(data(TYPE_DATAEDITOR2_241), E, "by Ann");
    set_string(g(), D, "Cave");
    set_string(g(), G, "Cave");
    // Two ticks are run so that a suffix added a second time would show up as a doubled bracket.
    tick();
    tick();
    EXPECT_EQ(string(g(), D), "Cave (by Ann)");
    EXPECT_EQ(string(g(), G), "_NONE_");
    set_string(data(TYPE_DATAEDITOR2_241), E, "");
    tick();
    EXPECT_EQ(string(g(), G), "") << "no bracket text: the state is cleared";
    // O other than 2 clears the state as well, whatever text G held. The bracket text is still
    // empty here.
    value(data(TYPE_DATAEDITOR_194), O) = 1.0;
    set_string(g(), G, "x");
    tick();
    EXPECT_EQ(string(g(), G), "");
}

TEST_F(PlayMotion, TheThreeDimensionalViewTurnsTellsTheScriptsAndSnaps)
{
    heard = {"updateanimations"};
    FrameObject *sprite = data(TYPE_DATASPRITE_252);
    FrameObject *v = data(TYPE_DATA3D_366);
    struct Row {
        const char *what;
        // The four directions form a ring, and a tick covers a fifth of the shorter way. From 3 to
        // 0 counts as 3 to 4 and gives 3.2; from 0 to 3 counts as 0 to -1 and gives -0.2, which
        // wraps to 3.8.
        double from, to, after_one;
        const char *told;
    } rows[] = {
        {"up from 0 to 1", 0.0, 1.0, 0.2, "3:updateanimations(1)"},
        {"from 3 to 0 through 4", 3.0, 0.0, 3.2, "3:updateanimations(0)"},
        {"from 0 to 3 through -1", 0.0, 3.0, 3.8, "3:updateanimations(3)"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh fixture for each row starts the tick numbers at 0 again, so the script call
        // falls in tick 3 in all rows. The pointers are fetched anew after it.
        TearDown();
        SetUp();
        heard = {"updateanimations"};
        sprite = data(TYPE_DATASPRITE_252);
        v = data(TYPE_DATA3D_366);
        value(sprite, Q) = 1.0;
        value(sprite, U) = row.from;
        value(v, A) = row.to;
        // B at 1 starts the turn and rises by one a tick. Nine ticks bring it to 10, where the
        // view snaps to the target and B returns to 0.
        value(v, B) = 1.0;
        tick();
        EXPECT_NEAR(value(sprite, U), row.after_one, 1e-12);
        for (int n = 1; n < 9; n++)
            tick();
        EXPECT_EQ(heard_so_far(), row.told);
        EXPECT_EQ(value(sprite, U), row.to) << "snapped when the counter is 10";
        EXPECT_EQ(value(v, B), 0.0);
    }
    value(sprite, Q) = 0.0;
    value(v, B) = 1.0;
    tick();
    EXPECT_EQ(value(v, B), 1.0) << "the flat view leaves the turn alone";
}

TEST_F(PlayMotion, TheShakeJittersWithinItsShrinkingAmplitudeUnlessTurnedOff)
{
    Active *u = unit(0, 0);
    value(g(), F) = 10.0;
    for (int n = 1; n <= 10; n++) {
        // V would go on from 5 if the shake left the unit alone. Coming out as 1 shows that the
        // settling count was started over, so the unit keeps moving with the map.
        value(u, V) = 5.0;
        tick();
        const double amplitude = 10 - n;
        EXPECT_EQ(value(g(), F), amplitude);
        // The offsets are random, so only their bound can be checked. The amplitude has already
        // dropped by one when they are drawn: after the first tick the bound is 9.
        EXPECT_LE(std::fabs(value(g3(), B)), amplitude) << "tick " << n;
        EXPECT_LE(std::fabs(value(g3(), C)), amplitude) << "tick " << n;
        EXPECT_EQ(value(u, V), 1.0) << "every unit follows the offset";
        if (amplitude <= 1) {
            EXPECT_EQ(value(g3(), B), 0.0);
        }
    }
    // Either switch alone silences the shake. The amplitude still runs down, from 10 to 7 in three
    // ticks, and a leftover offset of 3 is put back to 0.
    struct Row {
        const char *what;
        int holder;
        Letter letter;
    } rows[] = {{"the shake setting", TYPE_DATAGENERAL4_259, U},
                {"the level's disableshake", TYPE_DATAGENERAL5_348, H}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        value(data(row.holder), row.letter) = 1.0;
        value(g(), F) = 10.0;
        value(g3(), B) = 3.0;
        for (int n = 0; n < 3; n++)
            tick();
        EXPECT_EQ(value(g(), F), 7.0);
        EXPECT_EQ(value(g3(), B), 0.0);
        EXPECT_EQ(value(g3(), C), 0.0);
        // The switch goes back to 0 so that the next row tests its own switch alone.
        value(data(row.holder), row.letter) = 0.0;
    }
}

TEST_F(PlayMotion, PulsingUnitsSwingBetween155And195AndSettledOnesAreOpaque)
{
    Active *u = unit(0, 0);
    set_flag(u, 18, true);
    // The swing follows frame_time, not the tick count. It takes 0.72 seconds and goes 20 to each
    // side of 175, so a quarter of it gives the middle and half gives the top.
    struct Row {
        double seconds;
        int alpha;
    } rows[] = {{0.0, 155}, {0.18, 175}, {0.36, 195}, {0.72, 155}};
    for (const Row &row : rows) {
        frame.frame_time = row.seconds;
        tick();
        EXPECT_EQ(int(u->blend_color.a), row.alpha) << row.seconds;
    }
    set_flag(u, 18, false);
    tick();
    EXPECT_EQ(int(u->blend_color.a), 255);
    // From here the unit is of the rising kind, whose alpha drops by one from where it stands and
    // is not set to 255.
    value(u, K) = 2.0;
    value(u, A) = 0.0;
    u->blend_color.a = 100;
    tick();
    EXPECT_EQ(int(u->blend_color.a), 99) << "a rising unit keeps fading";
}

TEST_F(PlayMotion, PopInAndPopOutScaleByFifthsAndAPopOutEnds)
{
    FrameObject *sprite = data(TYPE_DATASPRITE_252);
    value(sprite, B) = 2.0; // s = 2 * 1 * 1
    Active *in = unit(0, 0);
    value(in, G) = 1.0;
    Active *out = unit(0, 0);
    value(out, G) = 2.0;
    // A fifth of the full scale 2 is 0.4. The first tick already takes one step, so the shrinking
    // unit starts at 1.6 and never shows at 2.
    const float grow[] = {0.4f, 0.8f, 1.2f, 1.6f, 2.0f};
    const float shrink[] = {1.6f, 1.2f, 0.8f, 0.4f};
    for (int n = 0; n < 4; n++) {
        tick();
        EXPECT_FLOAT_EQ(in->y_scale, grow[n]) << "tick " << n;
        EXPECT_FLOAT_EQ(out->y_scale, shrink[n]) << "tick " << n;
        // H holds the fifths that are left, 4 after the first tick and 1 after the fourth. The
        // next tick uses up the last one and removes the unit.
        EXPECT_EQ(value(out, H), 4 - n);
    }
    EXPECT_EQ(frame.instances[TYPE_OBJECT000_3].size(), 2u);
    tick();
    EXPECT_FLOAT_EQ(in->y_scale, 2.0f);
    EXPECT_EQ(frame.instances[TYPE_OBJECT000_3].size(), 1u) << "destroyed in the fifth tick";
    value(sprite, Q) = 1.0;
    Active *at_once = unit(0, 0);
    value(at_once, G) = 2.0;
    tick();
    EXPECT_EQ(frame.instances[TYPE_OBJECT000_3].size(), 1u) << "3-D: gone in the first tick";
}

TEST_F(PlayMotion, TheEffectTimerGivesOneToAHundredAndTheColourEffectEveryTenth)
{
    heard = {"effects", "unitcoloureffect"};
    // The timer is raised before the call, so 98 is heard as 99, and after 100 it starts again at
    // 1, not 0.
    value(g(), V) = 98.0;
    for (int n = 0; n < 3; n++)
        tick();
    EXPECT_EQ(heard_so_far(), "0:effects(99) 1:effects(100) 2:effects(1)");
    value(g(), S) = 1.0;
    tick();
    EXPECT_EQ(heard_so_far(), "") << "a transition holds the effects";
    value(g(), S) = 0.0;
    value(data(TYPE_DATAGENERAL5_348), I) = 0.0;
    heard = {"unitcoloureffect"};
    for (int n = 0; n < 20; n++)
        tick();
    EXPECT_EQ(heard_so_far(), "13:unitcoloureffect() 23:unitcoloureffect()");
}

TEST_F(PlayMotion, MarkedEffectObjectsAreShownOnceAndUnmarkedOnesHidden)
{
    FrameObject *unit_owner = unit(0, 0);
    FrameObject *smoke = make(create_effectsmoke_101);
    value(smoke, W) = handle(unit_owner);
    smoke->set_visible(false);
    FrameObject *other = make(create_effectsmoke_101);
    value(other, W) = handle(unit_owner);
    // A visible object without flag 15 needs two ticks, one to be hidden and one to be shown with
    // the flag set. The smoke above starts hidden and is ready after one.
    set_flag(other, 15, false);
    tick();
    EXPECT_TRUE(shown(smoke));
    EXPECT_TRUE(flag(smoke, 15));
    EXPECT_FALSE(shown(other)) << "visible but unmarked: hidden first";
    tick();
    EXPECT_TRUE(shown(other));
    EXPECT_TRUE(flag(other, 15));
    FrameObject *level = make(create_level_85);
    value(level, L) = 0.0;
    tick();
    EXPECT_FALSE(shown(level)) << "level icons are hidden in play";
}

} // namespace
