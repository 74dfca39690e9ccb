// Vision from the scripts' side: which level objects take the distortion
// effect, which are handed over as walls, where the border covers go, the
// focus unit, and switching it all off again; nothing outside level play.
#include "game/loopharness.h"

#include "objects/active.h"

#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Runs the KS_ vision functions as Lua code against a frame with only the play group on, then
// reads back what they did to the objects. Each test builds its objects with `unit` and `make`,
// seeds the data holders with numbers that differ from the expected results, and goes through
// `call`. Walls are seen indirectly, through the script calls that `ScriptFixture` records. The
// last test turns the play group off and expects the same seeded state to stay as it was.
class Vision : public LoopFrame
{
protected:
    void SetUp() override
    {
        LoopFrame::SetUp();
        set_groups(false, true, false);
    }
    // The layer goes into value O, the number the set-up compares with 10 and 15; it doesn't
    // choose a frame layer. The effect is written straight to the field, so a case can start with
    // an effect but without flag 20.
    FrameObject *unit(double layer, double kind, bool flagged, int effect = 0)
    {
        FrameObject *o = make(create_object000_3);
        set_value(o, O, layer);
        set_value(o, A, kind);
        set_flag(o, 20, flagged);
        o->effect = effect;
        return o;
    }
    // A script error would show up as a dialog, so a count of zero is part of every call; on
    // failure the dialog text is printed.
    void call(const std::string &code)
    {
        scripts.run(code);
        EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
    }
    // An unchecked cast: pass only objects whose type really is an Active.
    Active *active(FrameObject *o) { return static_cast<Active *>(o); }
};

// The first four fields are the inputs to `unit`; the last three are what must hold after the
// set-up, `wall` meaning that the object is handed to setupvision_wall.
struct UnitCase {
    double layer;
    double kind;
    bool flagged;
    int effect;
    int effect_after;
    bool flag_after;
    bool wall;
};

// Worked out from the set-up steps: 15 and below inside the vision, above 10
// a wall, kind 4 left alone, the flag keeping an effect from being given
// again.
const UnitCase unit_cases[] = {
    {10, 0, false, 0, 83, true, false}, // inside, no wall
    {15, 0, false, 0, 83, true, true},  // the top wall layer
    {11, 0, true, 5, 5, true, true},    // flagged: keeps its effect
    {0, 0, false, 7, 83, true, false},
    {16, 0, true, 83, 0, false, false}, // outside: effect off
    {40, 0, false, 9, 0, false, false},
    {12, 4, false, 0, 0, false, false}, // kind 4: untouched
    {20, 4, true, 7, 7, true, false},
};

TEST_F(Vision, SetUpGivesTheEffectInsideHandsOverWallsAndPlacesTheCovers)
{
    std::vector<FrameObject *> units;
    // Made in table order, so units[i] belongs to unit_cases[i] in the checks below.
    for (const UnitCase &c : unit_cases)
        units.push_back(unit(c.layer, c.kind, c.flagged, c.effect));
    FrameObject *edge = make(create_edge_75);
    set_value(edge, O, 20);
    Active *left = active(make(create_gamebordercover_240));
    set_value(left, A, 0);
    Active *right = active(make(create_gamebordercover_240));
    set_value(right, A, 1);
    Active *top = active(make(create_gamebordercover2_255, 50, 60));
    set_value(top, A, 0);
    // The cover scales start away from 1 so that the reset to 1 can be seen.
    top->set_y_scale(3.0f, 0);
    Active *bottom = active(make(create_gamebordercover2_255, 50, 60));
    set_value(bottom, A, 1);
    bottom->set_x_scale(4.0f, 0);
    set_value(data(TYPE_DATASPRITE_252), I, 37.5);
    set_value(data(TYPE_DATASPRITE_252), U, 6);
    // Not zero beforehand, so the check for 0 proves that the set-up clears it.
    set_value(data(TYPE_DATA3D_366), B, 9);
    set_value(data(TYPE_DATASPRITE_252), R, -99); // no unit has that id

    call("KS_setupvision(-1)");

    for (size_t i = 0; i < units.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(units[i]->effect, unit_cases[i].effect_after);
        EXPECT_EQ(flag(units[i], 20), unit_cases[i].flag_after);
    }
    // Each wall once, in the walk's order: newest first.
    std::string walls;
    // The test comes before the decrement, so the unsigned index stops after 0 without wrapping.
    // With this table it yields unit 2 (layer 11), then unit 1 (layer 15).
    for (size_t i = units.size(); i-- > 0;)
        if (unit_cases[i].wall)
            walls += std::string(walls.empty() ? "" : ";") + "setupvision_wall(" +
                     ScriptFixture::shown(handle(units[i])) + ")";
    // The border pieces, moved to layer value 15, are walls in vision too.
    walls += ";setupvision_wall(" + ScriptFixture::shown(handle(edge)) + ")";
    EXPECT_EQ(ScriptFixture::record(), walls);
    // The edge started at 20, outside the vision; at 15 it falls under both rules, so it gets the
    // effect and is a wall.
    EXPECT_EQ(value(edge, O), 15.0);
    EXPECT_EQ(edge->effect, 83);
    EXPECT_EQ(frame_x(left), -77) << "854 / 2 - 264 - 120 x 2";
    EXPECT_EQ(left->x_scale, 2.0f);
    // 854 / 2 + 264 = 691: the right piece needs no width taken off, unlike the left one.
    EXPECT_EQ(frame_x(right), 691);
    EXPECT_EQ(right->x_scale, 2.0f);
    EXPECT_EQ(frame_x(top), 0);
    EXPECT_EQ(frame_y(top), 0);
    EXPECT_EQ(top->y_scale, 1.0f);
    EXPECT_EQ(frame_y(bottom), 442) << "480 - 37.5, truncated";
    // Only the height of the bottom cover is set; its x stays where it was made.
    EXPECT_EQ(frame_x(bottom), 50);
    EXPECT_EQ(bottom->x_scale, 1.0f);
    EXPECT_EQ(value(data(TYPE_DATA3D_366), A), 6.0) << "no focus unit: the vision value";
    EXPECT_EQ(value(data(TYPE_DATA3D_366), B), 0.0);

    // Again: the flag keeps the effects, the walls are handed over again.
    units[0]->effect = 3;
    // Without this the record would hold the walls of both runs and could not equal `walls`.
    ScriptFixture::reset();
    call("KS_setupvision(0)");
    EXPECT_EQ(units[0]->effect, 3);
    EXPECT_EQ(ScriptFixture::record(), walls);
}

TEST_F(Vision, SetUpTurnsTheNamedObjectByItsValueCAndTakesTheFocusValue)
{
    const struct {
        double kind, c;
        int direction;
    } cases[] = {{0, 0, 8}, {0, 2, 8}, {0, 3, 8}, {0, 1, 0}, {0, 5, 0}, {4, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.c);
        FrameObject *o = unit(30, c.kind, false);
        set_value(o, C, c.c);
        // Starts at direction 0, so an 8 afterwards can only come from the call. Values 0, 2 and 3
        // turn the object, 1 and 5 don't, and kind 4 stays put even with value 0.
        active(o)->set_direction(0, true);
        call("KS_setupvision(" + ScriptFixture::lua_number(handle(o)) + ")");
        EXPECT_EQ(o->get_direction(), c.direction);
    }
    // A decoy: its U of 4 doesn't match the R of 3, so its 55 must not be taken.
    FrameObject *other = unit(30, 0, false);
    set_value(other, U, 4);
    set_value(other, F, 55);
    FrameObject *focus = unit(30, 0, false);
    set_value(focus, U, 3);
    set_value(focus, F, 77);
    set_value(data(TYPE_DATASPRITE_252), R, 3);
    set_value(data(TYPE_DATA3D_366), B, 9);
    call("KS_setupvision(0)");
    EXPECT_EQ(value(data(TYPE_DATA3D_366), A), 77.0);
    EXPECT_EQ(value(data(TYPE_DATA3D_366), B), 0.0);
    EXPECT_EQ(value(data(TYPE_DATASPRITE_252), U), 77.0);
}

TEST_F(Vision, SingleObjectsMovesAndClosing)
{
    // Layer 30 would lose its effect in the full set-up; the single call gives it regardless of
    // layer.
    FrameObject *single = unit(30, 0, false);
    call("KS_setupvision_single(" + ScriptFixture::lua_number(handle(single)) + ")");
    EXPECT_EQ(single->effect, 83);
    EXPECT_TRUE(flag(single, 20));
    // Neither argument may open an error dialog, which `call` checks.
    call("KS_setupvision_single(0); KS_setupvision_single(-1)");

    call("KS_updatevision(2.5)");
    EXPECT_EQ(value(data(TYPE_DATA3D_366), A), 2.5);
    EXPECT_EQ(value(data(TYPE_DATA3D_366), B), 0.0);
    EXPECT_EQ(value(data(TYPE_DATASPRITE_252), U), 2.5);

    FrameObject *focus = unit(30, 0, false);
    set_value(focus, U, 12);
    active(focus)->set_scale(3.0f, 0);
    FrameObject *bystander = unit(30, 0, false);
    set_value(bystander, U, 13);
    // Its U of 13 differs from the R of 12, so it must keep both its place and its visibility.
    bystander->set_global_position(5, 6);
    set_value(data(TYPE_DATASPRITE_252), R, 12);
    set_value(data(TYPE_DATA3D_366), B, 1);
    call("KS_updatevisionpos(40, 50)");
    EXPECT_EQ(value(data(TYPE_DATASPRITE_252), S), 40.0);
    EXPECT_EQ(value(data(TYPE_DATASPRITE_252), T), 50.0);
    EXPECT_EQ(value(data(TYPE_DATA3D_366), B), 0.0);
    EXPECT_FALSE(focus->flags & VISIBLE);
    EXPECT_EQ(frame_x(focus), -10);
    EXPECT_EQ(frame_y(focus), -110);
    EXPECT_EQ(active(focus)->x_scale, 1.0f);
    EXPECT_TRUE(bystander->flags & VISIBLE);
    EXPECT_EQ(frame_x(bystander), 5);

    FrameObject *marker = unit(30, 4, false);
    FrameObject *edge = make(create_edge_75);
    set_value(edge, O, 15);
    set_value(data(TYPE_DATASPRITE_252), C, 1.5);
    // Cleared first, so that a running loop afterwards proves the closing started it.
    frame.fast_loops[LOOP_BORDERCOVER] = LoopState{false, 0};
    call("KS_closevision()");
    EXPECT_TRUE(marker->flags & DESTROYING);
    EXPECT_FALSE(focus->flags & DESTROYING);
    // Undoes the set-up's move of the border pieces from 20 to 15.
    EXPECT_EQ(value(edge, O), 20.0);
    EXPECT_TRUE(frame.fast_loops[LOOP_BORDERCOVER].running) << "started once";
    EXPECT_EQ(frame.fast_loops[LOOP_BORDERCOVER].index, 1);
    // The scale comes from value C, set to 1.5 above, and reaches focus and bystander alike.
    EXPECT_EQ(active(focus)->x_scale, 1.5f);
    EXPECT_EQ(active(bystander)->y_scale, 1.5f);
    EXPECT_EQ(single->effect, 83) << "closing only rescales";
}

TEST_F(Vision, NothingHappensOutsideLevelPlay)
{
    set_groups(false, false, true);
    // Each object here would change if play were on: this one would get effect 83, the marker
    // would be destroyed, and the edge would go from 15 to 20.
    FrameObject *inside = unit(12, 0, false);
    FrameObject *marker = unit(12, 4, false);
    FrameObject *edge = make(create_edge_75);
    set_value(edge, O, 15);
    set_value(data(TYPE_DATASPRITE_252), U, 6);
    // Differs from the 6 in U, so a set-up that ran would show by overwriting it.
    set_value(data(TYPE_DATA3D_366), A, 1);
    frame.fast_loops[LOOP_BORDERCOVER] = LoopState{false, 0};
    // No argument is read either: these calls lack theirs.
    call("KS_setupvision(); KS_setupvision_single(); KS_closevision(); "
         "KS_updatevision(); KS_updatevisionpos()");
    EXPECT_EQ(inside->effect, 0);
    EXPECT_FALSE(marker->flags & DESTROYING);
    EXPECT_EQ(value(edge, O), 15.0);
    EXPECT_FALSE(frame.fast_loops[LOOP_BORDERCOVER].running);
    EXPECT_EQ(value(data(TYPE_DATA3D_366), A), 1.0);
    EXPECT_EQ(ScriptFixture::record(), "");
}

} // namespace
