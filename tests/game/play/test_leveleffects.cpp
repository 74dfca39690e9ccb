// The level-play loop bodies that change many objects at once: an effect
// object is marked as seen and goes away with a hidden unit, units read
// eight distortion parameters from a comma text, and units are tinted with
// a darkened palette colour whose channels keep only their low 8 bits.
#include "game/sheettest.h"

#include "game/spine/access.h"
#include "objects/stringparser.h"
#include "shaderparams.h"

#include <cmath>
#include <string>

using namespace sheet;

namespace
{

// The comma delimiter is added before a test runs because two of the loops split their texts at
// commas. The play group, the middle switch of set_groups, starts on; a test of the switched-off
// case turns it off itself.
class LevelEffects : public SheetTest
{
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        static_cast<StringParser *>(holder(TYPE_STRINGPARSERCOMMA_33))->add_delimiter(",");
        set_groups(false, true, false);
    }
    // This sets just the object's own visibility. Hiding by layer is a separate flag, which the
    // first test clears by hand.
    FrameObject *unit(bool visible)
    {
        FrameObject *u = make(create_object000_3, 0, 0);
        u->set_visible(visible);
        return u;
    }
    // The owner is a plain number in W, so a test can pass a handle or a value such as -1 or 0
    // that refers to no unit.
    FrameObject *effect(double owner)
    {
        FrameObject *e = make(create_effectglow_95, 0, 0);
        val(e, W) = owner;
        return e;
    }
    void run_particles()
    {
        run_over_all(frame.qualifiers[3], frame.foreach_instance_particles_visible,
                     &Frames::foreach_particles_visible_32774_2_0);
    }
};

bool marked(FrameObject *obj)
{
    return flag(obj, 15);
}

TEST_F(LevelEffects, AnEffectOfAHiddenUnitGoesAndEveryOtherIsOnlyMarked)
{
    FrameObject *shown = unit(true);
    FrameObject *hidden = unit(false);
    FrameObject *layer_hidden = unit(true);
    // The unit keeps its own VISIBLE flag here, so this case shows that a hidden layer alone is
    // enough to count as hidden.
    layer_hidden->flags &= ~uint32_t(LAYER_VISIBLE);
    // Hidden like the second unit, but of a type the loop does not look up as a unit, so its
    // effect has to stay.
    FrameObject *not_a_unit = make(create_letter_49, 0, 0);
    not_a_unit->set_visible(false);
    FrameObject *with_shown = effect(handle(shown));
    FrameObject *with_hidden = effect(handle(hidden));
    FrameObject *with_layer_hidden = effect(handle(layer_hidden));
    FrameObject *with_none = effect(-1.0);
    FrameObject *with_zero = effect(0.0);
    FrameObject *with_letter = effect(handle(not_a_unit));
    // A second type in the same qualifier list, which must follow the same rule as the effects.
    FrameObject *particle = make(create_levelparticle_224, 0, 0);
    val(particle, W) = handle(hidden);
    // Made visible beforehand, so that finding them visible after the run shows the loop did not
    // hide them.
    for (FrameObject *e : {with_shown, with_none, with_zero, with_letter})
        e->set_visible(true);
    set_groups(false, false, false);
    run_particles();
    EXPECT_FALSE(marked(with_shown)) << "play group off";
    EXPECT_FALSE(with_hidden->flags & DESTROYING);

    set_groups(false, true, false);
    run_particles();
    for (FrameObject *e : {with_shown, with_none, with_zero, with_letter}) {
        EXPECT_TRUE(marked(e));
        EXPECT_TRUE(e->flags & VISIBLE);
        EXPECT_FALSE(e->flags & DESTROYING);
    }
    for (FrameObject *e : {with_hidden, with_layer_hidden, particle}) {
        EXPECT_TRUE(marked(e));
        EXPECT_FALSE(e->flags & VISIBLE);
        EXPECT_TRUE(e->flags & DESTROYING) << "gone in the same tick";
    }
}

TEST_F(LevelEffects, AnEffectOfAHiddenUnitDestroyedEarlierInTheTickGoesToo)
{
    // The unit stays in its list until the clean-up, so the effect still
    // finds it hidden.
    FrameObject *hidden = unit(false);
    FrameObject *shown = unit(true);
    FrameObject *of_hidden = effect(handle(hidden));
    FrameObject *of_shown = effect(handle(shown));
    // Both units are destroyed, so visibility is the one difference between them: it decides, not
    // the DESTROYING flag.
    hidden->destroy();
    shown->destroy();
    ASSERT_TRUE(hidden->flags & DESTROYING);
    run_particles();
    EXPECT_TRUE(of_hidden->flags & DESTROYING);
    EXPECT_FALSE(of_hidden->flags & VISIBLE);
    EXPECT_FALSE(of_shown->flags & DESTROYING) << "its unit is still shown";
}

TEST_F(LevelEffects, EightDistortionParametersComeFromTheUnitsText)
{
    // The order matters: the n-th non-empty piece of the text belongs to names[n].
    const char *names[8] = {"w1", "w2", "h1", "h2", "wc1", "wc2", "hc1", "hc2"};
    // In the second text the empty piece is dropped, so -3 becomes w2 and 9 lands on hc2. Pieces
    // that are missing or are no number read as 0.
    struct Case {
        const char *text;
        double values[8];
    } cases[] = {
        {"1,2", {1, 2, 0, 0, 0, 0, 0, 0}},
        {"1.5,,-3,4,5,6,7,8,9", {1.5, -3, 4, 5, 6, 7, 8, 9}}, // empty pieces do not count
        {"", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"x,0.25", {0, 0.25, 0, 0, 0, 0, 0, 0}},
    };
    FrameObject *edge = make(create_edge_75, 0, 0);
    // One object serves every case, so each run must write all eight values: after the long text,
    // the empty one has to bring them back to 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        set_string(edge, F, c.text);
        run_over_all(TYPE_EDGE_75, frame.foreach_instance_funnyupdate,
                     &Frames::foreach_funnyupdate_32768_2_0);
        ASSERT_NE(edge->shader_parameters, nullptr) << "made for the unit";
        for (int n = 0; n < 8; n++)
            EXPECT_EQ(edge->shader_parameters->get(hash_shader_parameter(names[n])),
                      c.values[n])
                << names[n];
    }
    EXPECT_EQ(edge->effect, 0) << "the effect is not switched on";

    FrameObject *other = unit(true);
    set_string(other, F, "3");
    // With the group off the parameters are not even created, which is why a null pointer is
    // expected below.
    set_groups(false, false, false);
    run_over_all(frame.qualifiers[0], frame.foreach_instance_funnyupdate,
                 &Frames::foreach_funnyupdate_32768_2_0);
    EXPECT_EQ(other->shader_parameters, nullptr) << "play group off";
    set_groups(false, true, false);
    run_over_all(frame.qualifiers[0], frame.foreach_instance_funnyupdate,
                 &Frames::foreach_funnyupdate_32768_2_0);
    ASSERT_NE(other->shader_parameters, nullptr);
    EXPECT_EQ(other->shader_parameters->get(hash_shader_parameter("w1")), 3.0);
}

TEST_F(LevelEffects, UnitsAreTintedWithTheDarkenedPaletteColour)
{
    use_test_palette();
    set_palette_pixel(3, 2, 200, 100, 50);
    set_palette_pixel(5, 1, 250, 250, 250);
    FrameObject *sprite = holder(TYPE_DATASPRITE_252);
    // R is what each unit's U is compared with; a unit whose U is also 7 is skipped.
    val(sprite, R) = 7.0;
    // The third number is subtracted from each channel: 200 - 60 = 140 and 100 - 60 = 40, while 50
    // - 60 falls below zero and gives 0. There is no such stop at the top: 250 + 10 = 260 leaves
    // 260 - 256 = 4.
    struct Case {
        const char *text;
        double u;
        int r, g, b;
    } cases[] = {
        {"3,2,60", 0, 140, 40, 0},
        {"5,1,-10", 0, 4, 4, 4},           // 260 keeps its low 8 bits
        {"3.9,2.9,0.5", 0, 199, 99, 49},   // cell truncated, channels too
        {"9,9,0", 0, 0, 0, 0},             // outside the palette
        {"3,2,60", 7, 11, 22, 33},         // U equals R: untouched
        {"3,2,0", std::nan(""), 200, 100, 50}, // NaN differs from everything
    };
    FrameObject *u = unit(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Reset for each case, so an untouched unit shows 11, 22, 33 and not the tint of the case
        // before.
        u->blend_color = BaseColor(11, 22, 33, 77);
        set_string(u, I, c.text);
        val(u, U) = c.u;
        run_over_all(frame.qualifiers[0], frame.foreach_instance_funnycolours,
                     &Frames::foreach_funnycolours_32768_2_0);
        EXPECT_EQ(u->blend_color.r, c.r);
        EXPECT_EQ(u->blend_color.g, c.g);
        EXPECT_EQ(u->blend_color.b, c.b);
        EXPECT_EQ(u->blend_color.a, 77) << "alpha kept";
    }
    set_groups(false, false, false);
    set_string(u, I, "3,2,0");
    // U differs from R again, so the switched-off group is the one thing left that can prevent the
    // tint to 200, 100, 50.
    val(u, U) = 0.0;
    u->blend_color = BaseColor(11, 22, 33, 77);
    run_over_all(frame.qualifiers[0], frame.foreach_instance_funnycolours,
                 &Frames::foreach_funnycolours_32768_2_0);
    EXPECT_EQ(u->blend_color.r, 11) << "play group off";
}

} // namespace
