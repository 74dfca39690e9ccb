// Particles from the scripts' side: where a particle lands for a cell and a
// level rotation, what it is given, the switches that stop them, how many
// the fast loop "particles" makes, and the budget of effect objects that
// holds however many a script asks for.
#include "game/loopharness.h"

#include "objects/active.h"

#include <string>

using namespace sheet;

namespace
{

// The expected positions in the tests are worked out from the grid set here: 24 pixel cells, no
// turn, zoom 1 and the corner at (100, 50). Changing one of these numbers changes those positions
// too.
class Particles : public LoopFrame
{
protected:
    void SetUp() override
    {
        LoopFrame::SetUp();
        set_groups(false, true, false);
        set_value(data(TYPE_DATAGENERAL_1), J, 24);
        // The zeros written to W, F and Q in this set-up leave particles allowed.
        // SwitchesUnknownNamesAndOtherGroupsMakeNone sets one of them to 1 at a time and expects
        // none.
        set_value(data(TYPE_DATAGENERAL_1), W, 0);
        set_value(data(TYPE_DATAGENERAL5_348), F, 0);
        FrameObject *sprite = data(TYPE_DATASPRITE_252);
        set_value(sprite, Q, 0);
        set_value(sprite, C, 1);
        set_value(sprite, G, 3); // pivot (2.5, 1.5)
        set_value(sprite, H, 2);
        set_value(sprite, E, 0);
        set_value(sprite, F, 0);
        FrameObject *room = data(TYPE_DATAGENERAL2_153);
        set_value(room, M, 1);
        set_value(room, D, 0);
        set_value(room, A, 1);
        // With both offsets at 0 the pivot falls exactly on this corner, so a particle for cell
        // (2.5, 1.5) lands at (100, 50).
        data(TYPE_GAMETOPLEFT_239)->set_global_position(100, 50);
    }
    void call(const std::string &code)
    {
        scripts.run(code);
        EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
    }
    // Calls a one-particle function; gives how many results it returned and
    // the first, which should be the new particle's handle.
    int results(const std::string &code, double &first)
    {
        // table.pack keeps the number of results in n even when some are nil. A made particle
        // gives its handle and a nil, so n is 2; a refusal gives a single nil, so n is 1 and the
        // handle reads as 0.
        scripts.run("local r = table.pack(" + code +
                    ") return r.n, r[1] or 0, r[2] == nil");
        first = LuaObject::get_float_return(2);
        EXPECT_TRUE(LuaObject::get_bool_return(3)) << "the second result is nil";
        return LuaObject::get_int_return(1);
    }
    size_t count(int type) { return frame.instances[type].size(); }
    // Adds up every list of qualifier 3, whatever the type of its objects, because the budget of
    // 1,500 is held against that sum and not against one kind of effect.
    size_t effects()
    {
        size_t n = 0;
        for (int i = 0; i < frame.qualifiers[3].count; i++)
            n += frame.qualifiers[3].lists[i]->size();
        return n;
    }
};

TEST_F(Particles, AParticleLandsOnItsCellTurnedAboutThePivot)
{
    // The place is the corner plus the distance from the pivot times 24, zoom and extra scale,
    // turned anticlockwise. Column 5 gives 2.5 * 24 = 60, so x is 160; a turn of 90 points the 60
    // upwards and y is 50 - 60 = -10. Zoom 2 makes it 120, and an extra scale of 0.5 brings it
    // back to 60.
    const struct {
        double column, row, rotation, zoom, extra;
        int x, y;
    } cases[] = {
        {5, 1.5, 0, 1, 1, 160, 50},   // 2.5 cells right of the pivot
        {5, 1.5, 90, 1, 1, 100, -10}, // a quarter turn: straight up, cos exactly 0
        {5, 1.5, 180, 1, 1, 40, 50},  // half a turn: sin exactly 0
        {5, 1.5, 270, 1, 1, 100, 110}, {2.5, 3.5, 0, 1, 1, 100, 98}, // below the pivot
        {5, 1.5, 0, 2, 1, 220, 50},                                  // zoom 2
        {5, 1.5, 0, 2, 0.5, 160, 50},  // and the extra scale
        {2.5, 1.5, 37, 1, 1, 100, 50}, // the pivot itself, whatever the turn
    };
    // The cases share one frame, so each writes turn, zoom and extra scale anew and nothing
    // carries over from the case before.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.rotation));
        set_value(data(TYPE_DATAGENERAL2_153), D, c.rotation);
        set_value(data(TYPE_DATASPRITE_252), C, c.zoom);
        set_value(data(TYPE_DATAGENERAL2_153), M, c.extra);
        double h = 0;
        ASSERT_EQ(results("KS_staticparticle('glow', " + std::to_string(c.column) + ", " +
                              std::to_string(c.row) + ", 2, 5, 2)",
                          h),
                  2);
        Active *p = static_cast<Active *>(frame.instances[TYPE_EFFECTGLOW_95].back);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(h, handle(p));
        EXPECT_EQ(frame_x(p), c.x);
        EXPECT_EQ(frame_y(p), c.y);
        // The place is kept in the particle's values as well as in its position. Without jitter
        // the two agree; the next test shows them apart.
        EXPECT_EQ(value(p, X), c.x);
        EXPECT_EQ(value(p, Y), c.y);
        EXPECT_EQ(p->layer->index, 2);
        EXPECT_COLOUR(p, 33, 82, 207, p->blend_color.a);
        EXPECT_EQ(p->x_scale, float(c.zoom * c.extra));
        EXPECT_EQ(value(p, D), -20.0);
        EXPECT_EQ(value(p, E), -20.0);
    }
    // The offsets of the grid origin move it all.
    set_value(data(TYPE_DATASPRITE_252), E, 7);
    // The last case left both scales at 1, and its turn of 37 cannot move the pivot, so only the
    // offsets show: 100 + 7 = 107 and 50 - 3 = 47.
    set_value(data(TYPE_DATASPRITE_252), F, -3);
    call("KS_staticparticle('smoke', 2.5, 1.5, 0, 0, 9)");
    FrameObject *p = frame.instances[TYPE_EFFECTSMOKE_101].back;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(frame_x(p), 107);
    EXPECT_EQ(frame_y(p), 47);
    EXPECT_EQ(p->layer->index, 2) << "the layer is clamped to the frame's";
}

TEST_F(Particles, AJitteredParticleStaysWithinHalfACell)
{
    // Zoom 2 makes a cell 48 pixels wide, which puts column 5 at 100 + 2.5 * 48 = 220.
    set_value(data(TYPE_DATASPRITE_252), C, 2); // half a cell: 24 pixels
    bool moved = false;
    // A single draw may happen to give no shift, so the test asks only that one of the 40
    // particles has moved.
    for (int i = 0; i < 40; i++) {
        double h = 0;
        ASSERT_EQ(results("KS_particle('glow', 5, 1.5, 0, 0, 1)", h), 2);
        FrameObject *p = frame.instances[TYPE_EFFECTGLOW_95].back;
        EXPECT_EQ(value(p, X), 220.0) << "the place before the jitter";
        EXPECT_EQ(value(p, Y), 50.0);
        EXPECT_LE(std::abs(frame_x(p) - 220), 24);
        EXPECT_LE(std::abs(frame_y(p) - 50), 24);
        moved = moved || frame_x(p) != 220 || frame_y(p) != 50;
    }
    EXPECT_TRUE(moved);
}

TEST_F(Particles, SwitchesUnknownNamesAndOtherGroupsMakeNone)
{
    const struct {
        int type;
        Letter letter;
    } switches[] = {
        {TYPE_DATAGENERAL_1, W}, {TYPE_DATAGENERAL5_348, F}, {TYPE_DATASPRITE_252, Q}};
    for (const auto &s : switches) {
        SCOPED_TRACE(s.letter);
        // One switch is on at a time and goes back to 0 at the end of the pass, so each is shown
        // to stop particles by itself.
        set_value(data(s.type), s.letter, 1);
        double h = 1;
        EXPECT_EQ(results("KS_particle('glow', 1, 1, 0, 0, 1)", h), 1) << "only nil";
        EXPECT_EQ(h, 0.0);
        call("KS_particles('glow', 1, 1, 3, 0, 0, 1, 0)");
        set_value(data(s.type), s.letter, 0);
    }
    EXPECT_EQ(count(TYPE_EFFECTGLOW_95), 0u);
    double h = 1;
    EXPECT_EQ(results("KS_staticparticle('nosuch', 1, 1, 0, 0, 1)", h), 1);
    // In this group the function returns nothing, which select('#') tells from a returned nil: 0
    // against 1.
    set_groups(false, false, true);
    scripts.run("return select('#', KS_particle('glow', 1, 1, 0, 0, 1))");
    EXPECT_EQ(LuaObject::get_int_return(1), 0) << "no result at all";
    // The last two calls lack their arguments, yet call() demands that no dialog appears, so in
    // this group the functions must leave before they complain of them.
    call("KS_particles('glow', 1, 1, 3, 0, 0, 1, 0); KS_particles(); KS_gateeffect()");
    EXPECT_EQ(count(TYPE_EFFECTGLOW_95), 0u);
}

TEST_F(Particles, TheLoopMakesAsManyAsAskedOnTheGridOrTurned)
{
    // The number made is count times amount, cut to a whole number: 2.9 gives 2 and 3 * 2 gives 6.
    // A product of 0 still makes one. A negative product makes none, even -0.5, which would count
    // as 0 if it were cut before its sign was looked at.
    const struct {
        const char *count;
        double amount;
        size_t made;
    } counts[] = {{"0", 1, 1}, {"2.9", 1, 2}, {"3", 2, 6},
                  {"1", 0, 1}, {"-1", 1, 0},  {"-0.5", 1, 0}};
    for (const auto &c : counts) {
        SCOPED_TRACE(c.count);
        set_value(data(TYPE_DATAGENERAL2_153), A, c.amount);
        const size_t before = count(TYPE_EFFECTWIN_96);
        call(std::string("KS_particles('win', 2, 1, ") + c.count + ", 7, 7, 1, 0)");
        EXPECT_EQ(count(TYPE_EFFECTWIN_96) - before, c.made);
    }
    set_value(data(TYPE_DATAGENERAL2_153), A, 1);
    // The 9 stands for a unit left over from an earlier call. KS_particles names no unit, so the
    // new particle must get 0 and not the 9.
    set_value(data(TYPE_DATAVARS_55), G, 9);
    call("KS_particles('smoke', 2, 1, 1, 2, 5, 0, 0)");
    FrameObject *grid = frame.instances[TYPE_EFFECTSMOKE_101].back;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(frame_x(grid), 160) << "the centre of cell (2, 1)";
    EXPECT_EQ(frame_y(grid), 86);
    EXPECT_EQ(value(grid, W), 0.0);
    EXPECT_COLOUR(grid, 33, 82, 207, grid->blend_color.a);
    EXPECT_EQ(grid->layer->index, 0);
    FrameObject *owner = make(create_object000_3);
    // The argument before the handle is the placement. With 1 the cell goes through the pivot, so
    // column 5 is used as it stands; placement 0 above adds half a cell, 100 + 2.5 * 24 = 160 for
    // column 2.
    call("KS_particles_for_unit('smoke', 5, 1.5, 1, 0, 0, 1, 1, " +
         ScriptFixture::lua_number(handle(owner)) + ")");
    FrameObject *turned = frame.instances[TYPE_EFFECTSMOKE_101].back;
    ASSERT_NE(turned, grid);
    EXPECT_EQ(frame_x(turned), 160) << "as KS_staticparticle places it";
    EXPECT_EQ(frame_y(turned), 50);
    EXPECT_EQ(value(turned, W), handle(owner));
    EXPECT_EQ(value(data(TYPE_DATAVARS_55), G), handle(owner));
    const size_t before = count(TYPE_EFFECTSMOKE_101);
    call("KS_particles('smoke', 5, 1.5, 4, 0, 0, 1, 2)");
    EXPECT_EQ(count(TYPE_EFFECTSMOKE_101), before) << "placement 2 is neither";
}

TEST_F(Particles, TheBudgetOfEffectsHoldsWhenScriptsAskForMore)
{
    // 1,498 effects of two kinds and the frame's own: the budget counts
    // every list of them.
    const size_t own = effects();
    // The subtraction 498 - own below is unsigned, so a larger own would wrap round to an enormous
    // number of objects.
    ASSERT_LT(own, 400u);
    for (int i = 0; i < 1000; i++)
        make(create_effectsmoke_101);
    for (size_t i = 0; i < 498 - own; i++)
        make(create_prize_210);
    ASSERT_EQ(effects(), 1498u);
    double h = 0;
    EXPECT_EQ(results("KS_particle('glow', 1, 1, 0, 0, 1)", h), 2) << "1,498: one more";
    EXPECT_EQ(results("KS_staticparticle('glow', 1, 1, 0, 0, 1)", h), 2)
        << "1,499: one more";
    EXPECT_EQ(results("KS_particle('glow', 1, 1, 0, 0, 1)", h), 1) << "1,500: none";
    EXPECT_EQ(effects(), 1500u);

    // Removing some makes room once the clean-up has taken them out.
    for (int i = 0; i < 40; i++)
        frame.instances[TYPE_EFFECTSMOKE_101].items[i + 1].obj->FrameObject::destroy();
    call("KS_particles('win', 1, 1, 10, 0, 0, 1, 0)");
    EXPECT_EQ(count(TYPE_EFFECTWIN_96), 0u) << "destroyed effects count until cleaned";
    frame.clean_instances();
    ASSERT_EQ(effects(), 1460u);
    // There is room for 1,500 - 1,460 = 40, so the loop has to stop after 40 passes and not count
    // on to 100,000.
    call("KS_particles('win', 1, 1, 100000, 0, 0, 1, 0)");
    EXPECT_EQ(count(TYPE_EFFECTWIN_96), 40u);
    EXPECT_EQ(effects(), 1500u);
    EXPECT_EQ(frame.fast_loops[LOOP_PARTICLES].index, 40) << "no more passes than room";
    call("KS_particles_for_unit('win', 1, 1, 5, 0, 0, 1, 0, 0)");
    EXPECT_EQ(effects(), 1500u);
}

TEST_F(Particles, GateEffectsRunTheirLoopOncePerCount)
{
    const struct {
        const char *count;
        bool started;
        int index;
    } cases[] = {{"3", true, 3}, {"2.7", true, 2}, {"0", false, 0}, {"-2", false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        // A count of 0 or less leaves the loop's state alone, so without this reset those rows
        // would still show the run of the row before.
        frame.fast_loops[LOOP_GATEEFFECT] = LoopState{false, 0};
        call(std::string("KS_gateeffect(0, ") + c.count + ", 1)");
        EXPECT_EQ(frame.fast_loops[LOOP_GATEEFFECT].running, c.started);
        EXPECT_EQ(frame.fast_loops[LOOP_GATEEFFECT].index, c.index);
    }
}

size_t occurrences(const std::string &text, const std::string &what)
{
    size_t n = 0;
    // The search goes on one character after each hit, so overlapping matches are counted too.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        n++;
    return n;
}

TEST_F(Particles, EveryCountAScriptPassesIsBoundedByTheBudget)
{
    const size_t room = 1500 - effects();
    // In Lua 0/0 is not a number and math.huge is infinity. Neither fits an int, and converting
    // them without a check is undefined in C++.
    const char *counts[] = {"0", "1", "1e6", "2147483647", "0/0", "math.huge"};
    for (const char *count : counts) {
        SCOPED_TRACE(count);
        // An unknown effect and a placement that is neither 0 nor 1 make
        // nothing: the loop ends at once with one line, not a line a pass.
        for (const char *args : {"'nosuch', 1, 1, %s, 0, 0, 1, 0", "'win', 1, 1, %s, 0, 0, 1, 2"}) {
            std::string code = std::string("KS_particles(") + args + ")";
            code.replace(code.find("%s"), 2, count);
            LogCapture log;
            call(code);
            EXPECT_FALSE(frame.fast_loops[LOOP_PARTICLES].running) << code;
            EXPECT_LE(frame.fast_loops[LOOP_PARTICLES].index, 1) << code;
            // Exactly one line is wanted for 0 as well, because a count of 0 still asks for one
            // particle.
            EXPECT_EQ(occurrences(log.text(), "KS_particles: no particle"), 1u) << code;
        }
        // Gate effects: never more passes than effects could still be made.
        frame.fast_loops[LOOP_GATEEFFECT] = LoopState{false, 0};
        LogCapture gate_log;
        call(std::string("KS_gateeffect(0, ") + count + ", 1)");
        // The cast turns a negative index into a huge number, so that would fail here as well.
        EXPECT_LE(size_t(frame.fast_loops[LOOP_GATEEFFECT].index), room);
        // Whatever the loop's passes log, they log it once per call.
        EXPECT_LE(occurrences(gate_log.text(), "loop_gateeffect_0"), 1u) << gate_log.text();
    }
    // A count beyond the room makes as many as fit, then stops.
    call("KS_particles('win', 1, 1, 2147483647, 0, 0, 1, 0)");
    EXPECT_EQ(effects(), 1500u);
    EXPECT_EQ(count(TYPE_EFFECTWIN_96), room);
    frame.fast_loops[LOOP_GATEEFFECT] = LoopState{false, 0};
    call("KS_gateeffect(0, 1e6, 1)");
    EXPECT_EQ(frame.fast_loops[LOOP_GATEEFFECT].index, 0) << "no room left";
}

} // namespace
