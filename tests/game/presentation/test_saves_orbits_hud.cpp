// The for-each bodies that write the editor's path and special records,
// count a map's completed levels, move flower petals and gate prizes on
// their orbits, and run the HUD's digit counters. Each test builds the
// frame's starting objects (the data holders the bodies read), makes the
// instances a loop walks and starts the loop as its starting event does:
// select, narrow, then the one for-each runner.
#include "base/scenetest.h"

#include "fixedvalue.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "selection.h"
#include "support/testsupport.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

// clang-format off
enum Letter { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z };
// clang-format on

double &val(FrameObject *obj, Letter letter)
{
    // The letter's position in the enum is the index, A being 0 and Z 25. The reference serves for
    // reading and for writing.
    return obj->alterables->values[letter];
}

std::string &str(FrameObject *obj, Letter letter)
{
    return obj->alterables->string_to_write(letter);
}

// Objects refer to their owner by this number, kept in an ordinary alterable value, so it has to
// be compared as a double.
double handle_of(FrameObject *obj)
{
    return double(FixedValue(obj));
}

bool drawn(FrameObject *obj)
{
    return (obj->flags & VISIBLE) != 0;
}

// Destroying an object sets a flag and leaves it in its list until clean_instances(), so a test
// may still look at it in between.
bool destroying(FrameObject *obj)
{
    return (obj->flags & DESTROYING) != 0;
}

class SheetLoops : public SceneTest
{
protected:
    SavedGroups saved_groups;

    void SetUp() override
    {
        SceneTest::SetUp();
        frame.on_frame_1_init();
    }
    void TearDown() override
    {
        SceneTest::TearDown();
    }
    // The newest instance of the type, or null when its list is empty.
    FrameObject *last(int type) { return frame.instances[type].back; }
    FrameObject *make(FrameObject *(*create)(int, int), int x = 0, int y = 0,
                      int layer = 1)
    {
        return frame.add_object(create(x, y), layer);
    }
    // The starting event: every instance of the type that passes keep.
    void start(int type, FrameObject *&slot, void (Frames::*body)(),
               const std::function<bool(FrameObject *)> &keep = nullptr)
    {
        ObjectList &list = frame.instances[type];
        // narrow() only takes instances out of the current selection, so the selection is first
        // reset to the whole list; otherwise what an earlier loop left selected would decide which
        // instances are visited.
        select_all(list);
        if (keep)
            narrow(list, keep);
        // The runner puts the instance being visited into slot, where the body finds it. Passing
        // the slot of another loop would make the body work on the wrong object.
        frame.for_each(list, slot, body);
    }
    void start_qualifier(int n, FrameObject *&slot, void (Frames::*body)(),
                         const std::function<bool(FrameObject *)> &keep)
    {
        // A qualifier spans several types. Its array of lists ends with a null pointer, and each
        // list is narrowed on its own after the shared selection has been reset.
        QualifierList &q = frame.qualifiers[n];
        q.clear_selection();
        for (ObjectList **l = q.lists; *l != nullptr; l++)
            narrow(**l, keep);
        frame.for_each(q, slot, body);
    }
};

// ---- level save records --------------------------------------------------------

class SaveLoops : public SheetLoops
{
protected:
    ScratchDir scratch;
    INI *levels() { return static_cast<INI *>(last(TYPE_INILEVELS_159)); }
    // Uses the runner that also keeps an index and a count: the index numbers the records in the
    // file, and the count stays readable after the loop.
    void save_paths()
    {
        ObjectList &list = frame.instances[TYPE_PATH_213];
        select_all(list);
        frame.for_each(list, frame.foreach_instance_savepaths,
                       frame.foreach_index_savepaths, frame.foreach_count_savepaths,
                       &Frames::foreach_savepaths_213_2_0);
    }
    void save_specials()
    {
        ObjectList &list = frame.instances[TYPE_SPECIALOBJECT_265];
        select_all(list);
        frame.for_each(list, frame.foreach_instance_savespecials,
                       frame.foreach_index_savespecials, frame.foreach_count_savespecials,
                       &Frames::foreach_savespecials_265_2_0);
    }
    // Gives the letters the bodies read readable names. F is used twice: the string F is the
    // object's name, the value F its direction.
    FrameObject *path(const std::string &object, double x, double y, double z, double dir,
                      double style, double gate, double requirement)
    {
        FrameObject *p = make(create_path_213);
        str(p, F) = object;
        val(p, D) = x, val(p, E) = y, val(p, I) = z, val(p, F) = dir;
        val(p, M) = style, val(p, N) = gate, val(p, P) = requirement;
        return p;
    }
};

TEST_F(SaveLoops, PathsAndSpecialsRoundTripNewestFirstWithValuesTruncated)
{
    // The bodies write only while the editor group is on; the next test covers it being off.
    frame.group_editor = 1;
    path("p1", 4.9, -0.5, 1, 0, 2, 0, 0);
    path("p2", 10, 11, 12, 3, 1, 5, -7.8);
    // 2147483648 is one more than an int can hold, to show that it is stored as 2147483647 and
    // does not turn negative.
    path("p3", 2147483648.0, 0.2, 3, 2, 0, 1, 3);
    for (int i = 0; i < 2; i++) {
        FrameObject *s = make(create_specialobject_265);
        // The first special has X 6.7 and the second 7.7. As the newest is record 0, the file
        // holds 7 under "0X" and 6 under "1X".
        val(s, D) = 6.7 + i, val(s, E) = -3.2, val(s, I) = 4;
        str(s, F) = i == 0 ? "" : "level,52level";
    }
    save_paths();
    save_specials();
    EXPECT_EQ(frame.foreach_count_savepaths, 3);
    EXPECT_EQ(frame.foreach_count_savespecials, 2);

    const std::string file = scratch.file("level.ld");
    // Written out and read back through a second INI, so that the comparison covers the text in
    // the file and not just the object in memory.
    levels()->save_file(file, true);
    INI *back = INI::create(0, 0, TYPE_INILEVELS_159);
    back->load_string(read_whole_file(file), false);
    struct Row {
        const char *group, *key, *value;
    } rows[] = {
        // The newest path is record 0; a value beyond int range saturates.
        {"paths", "0object", "p3"},
        {"paths", "0X", "2147483647"},
        {"paths", "0Y", "0"},
        {"paths", "0Z", "3"},
        {"paths", "0dir", "2"},
        {"paths", "0style", "0"},
        {"paths", "0gate", "1"},
        {"paths", "0requirement", "3"},
        {"paths", "1object", "p2"},
        {"paths", "1X", "10"},
        {"paths", "1Y", "11"},
        {"paths", "1Z", "12"},
        {"paths", "1dir", "3"},
        {"paths", "1style", "1"},
        {"paths", "1gate", "5"},
        {"paths", "1requirement", "-7"},
        // 4.9 and -0.5 truncate toward zero.
        {"paths", "2object", "p1"},
        {"paths", "2X", "4"},
        {"paths", "2Y", "0"},
        {"paths", "2Z", "1"},
        {"paths", "2dir", "0"},
        {"paths", "2style", "2"},
        {"paths", "2gate", "0"},
        {"paths", "2requirement", "0"},
        {"specials", "0X", "7"},
        {"specials", "0Y", "-3"},
        {"specials", "0Z", "4"},
        {"specials", "0data", "level,52level"},
        {"specials", "1X", "6"},
        {"specials", "1Y", "-3"},
        {"specials", "1Z", "4"},
        {"specials", "1data", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.group) + " " + r.key);
        // An absent key also reads as an empty string, so "1data" with its empty value needs this
        // check to prove that it was written.
        EXPECT_TRUE(back->has_item(r.group, r.key));
        EXPECT_EQ(back->get_string(r.group, r.key), r.value);
    }
    // Three paths of eight fields and two specials of four. The totals show that no key beyond the
    // rows above was written.
    EXPECT_EQ(back->get_item_count("paths"), 24);
    EXPECT_EQ(back->get_item_count("specials"), 8);
    // This INI was created directly and not added to the frame, so no clean-up of the frame
    // reaches it and the test frees it.
    back->dealloc();
}

TEST_F(SaveLoops, TheLevelFileIsLookedUpPerFieldAndNothingIsWrittenWithTheEditorOff)
{
    path("p1", 1, 2, 3, 4, 5, 6, 7);
    make(create_specialobject_265);
    frame.group_editor = 0;
    save_paths();
    save_specials();
    EXPECT_FALSE(levels()->has_group("paths"));
    EXPECT_FALSE(levels()->has_group("specials"));

    // A newer level INI takes the records; the older one gets none.
    frame.group_editor = 1;
    // Taken before the second INI exists, because levels() returns the newest one.
    INI *older = levels();
    INI *newer = static_cast<INI *>(make(create_inilevels_159));
    save_paths();
    EXPECT_FALSE(older->has_group("paths"));
    EXPECT_EQ(newer->get_string("paths", "0requirement"), "7");

    // Without any level INI the loop writes nowhere and nothing breaks.
    older->destroy();
    newer->destroy();
    // Without the clean-up both INIs would still be in their list and the loop would find one to
    // write to.
    frame.clean_instances();
    ASSERT_EQ(levels(), nullptr);
    save_paths();
    // The path was visited although there was nowhere to write: the missing INI skips the writing,
    // not the loop.
    EXPECT_EQ(frame.foreach_count_savepaths, 1);
}

// ---- map completion ------------------------------------------------------------

class MapComplete : public SheetLoops
{
protected:
    INI *save() { return static_cast<INI *>(last(TYPE_INISAVE_72)); }
    FrameObject *vars() { return last(TYPE_DATAVARS_55); }
    // Must come before icon() and special(), which file their state under the world current at
    // that moment.
    void at(const std::string &world, const std::string &map)
    {
        str(last(TYPE_DATAGENERAL_1), B) = world;
        str(last(TYPE_DATAGENERAL_1), C) = map;
    }
    // A negative state writes nothing, which gives a level the save does not know. Flags are added
    // to those the icon is created with.
    FrameObject *icon(const std::string &level, int state = -1, uint32_t flags = 0)
    {
        FrameObject *l = make(create_level_85);
        str(l, D) = level;
        l->alterables->flags |= flags;
        if (state >= 0)
            save()->set_value_int(str(last(TYPE_DATAGENERAL_1), B), level, state);
        return l;
    }
    // The kind is kept in string B and the level in string D, the same letter an icon uses for its
    // level.
    FrameObject *special(const std::string &kind, const std::string &level,
                         int state = -1, uint32_t flags = 0)
    {
        FrameObject *s = make(create_specialobject_265);
        str(s, B) = kind;
        str(s, D) = level;
        s->alterables->flags |= flags;
        if (state >= 0)
            save()->set_value_int(str(last(TYPE_DATAGENERAL_1), B), level, state);
        return s;
    }
    // As the map check starts them: counts cleared, then both loops over
    // every instance of their type.
    std::pair<double, double> count()
    {
        // Both loops add to the same pair, A for the levels found and B for those completed, so a
        // second count would pile up on the first without this.
        val(vars(), A) = 0;
        val(vars(), B) = 0;
        start(TYPE_LEVEL_85, frame.foreach_instance_mapcompletecheck,
              &Frames::foreach_mapcompletecheck_32769_2_0);
        start(TYPE_SPECIALOBJECT_265, frame.foreach_instance_mapcompletecheck_special,
              &Frames::foreach_mapcompletecheck_special_32769_2_0);
        return {val(vars(), A), val(vars(), B)};
    }
};

constexpr uint32_t FLAG14 = 1u << 14, FLAG15 = 1u << 15;

// The first three icons count whatever their state, even the one absent from the save, and only
// state 3 completes: hence 3 and 1. The two flagged icons would have raised both numbers.
TEST_F(MapComplete, IconsCountUnlessExcludedAndOnlyStateThreeCompletes)
{
    frame.group_play = 1;
    at("world1", "5level");
    icon("1level", 3);
    icon("2level", 2);
    icon("3level");
    icon("4level", 3, FLAG15);
    icon("6level", 3, FLAG14);
    EXPECT_EQ(count(), std::make_pair(3.0, 1.0));
    // The state is read from the current world's group only.
    at("world2", "5level");
    // The icons are the same, but their states were saved under "world1", so none reads as
    // completed here.
    EXPECT_EQ(count(), std::make_pair(3.0, 0.0));
}

// "264level" and "283level" are left out only when world and map both match. The rows change one
// of the two at a time, and the last one the case of a letter.
TEST_F(MapComplete, TwoIconsOfOneMapOfTheMainWorldNeverCount)
{
    frame.group_play = 1;
    struct Case {
        const char *world, *map;
        double a, b;
    } cases[] = {
        {"tuvo", "106level", 1, 1}, // only "7level" counts
        {"tuvo", "107level", 3, 3},
        {"other", "106level", 3, 3},
        {"Tuvo", "106level", 3, 3}, // exact comparison
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.world) + "/" + c.map);
        // A new frame for each row, as the icons of the row before would be counted again.
        frame.reset();
        frame.on_frame_1_init();
        frame.group_play = 1;
        at(c.world, c.map);
        icon("264level", 3);
        icon("283level", 3);
        icon("7level", 3);
        EXPECT_EQ(count(), std::make_pair(c.a, c.b));
    }
    // Not completed there: counted and taken out of A, B untouched.
    frame.reset();
    frame.on_frame_1_init();
    frame.group_play = 1;
    at("tuvo", "106level");
    icon("264level", 2);
    // Excluded: neither added nor taken out.
    icon("283level", 3, FLAG15);
    // The first icon is added and taken out again, giving 0. The flagged one was not added, so
    // taking it out as well would have given -1.
    EXPECT_EQ(count(), std::make_pair(0.0, 0.0));
}

// Four count: the completed level, the one without a name, the one with flag 15 and the one in
// state 1. Flag 14 and the kind "gate" keep the other two out. Completed are "1level" and
// "2level".
TEST_F(MapComplete, SpecialsOfKindLevelCountAndOnlyFlagFourteenExcludesThem)
{
    frame.group_play = 1;
    at("world1", "map");
    special("level", "1level", 3);
    special("level", "", 3); // counted, never completed
    special("level", "2level", 3, FLAG15);
    special("level", "3level", 3, FLAG14);
    special("gate", "4level", 3);
    special("level", "5level", 1);
    EXPECT_EQ(count(), std::make_pair(4.0, 2.0));
}

TEST_F(MapComplete, WithThePlayGroupOffNothingIsCounted)
{
    frame.group_play = 0;
    at("world1", "map");
    icon("1level", 3);
    special("level", "2level", 3);
    EXPECT_EQ(count(), std::make_pair(0.0, 0.0));
}

TEST_F(MapComplete, WithoutASaveLevelsCountButNoneIsCompleted)
{
    frame.group_play = 1;
    at("world1", "map");
    // Made while the save still exists, since icon() writes the state into it.
    icon("1level", 3);
    save()->destroy();
    frame.clean_instances();
    ASSERT_EQ(save(), nullptr);
    EXPECT_EQ(count(), std::make_pair(1.0, 0.0));
}

// ---- flower and gate-prize orbits ----------------------------------------------

class Orbits : public SheetLoops
{
protected:
    FrameObject *centre(double d, double e)
    {
        FrameObject *c = make(create_flowercenter_267);
        val(c, D) = d, val(c, E) = e;
        return c;
    }
    // F names the owner, K is the number of petals in the ring, G the petal's place in it, L the
    // distance from the centre, M the ring's rotation and N what a pass adds to M. The angle H is
    // G * 360 / K + M: place 1 of 4 stands at 90 degrees.
    FrameObject *petal(FrameObject *owner, double k, double g, double l, double m,
                       double n)
    {
        FrameObject *p = make(create_flowerpetal_266);
        val(p, F) = handle_of(owner);
        val(p, K) = k, val(p, G) = g, val(p, L) = l, val(p, M) = m, val(p, N) = n;
        return p;
    }
    void doflower()
    {
        start(TYPE_FLOWERCENTER_267, frame.foreach_instance_doflower,
              &Frames::foreach_doflower_267_2_0);
    }
};

TEST_F(Orbits, PetalsCircleTheirCentreAndTakeItsState)
{
    // At the origin, where a residue of the library's sine or cosine would
    // not be rounded away.
    FrameObject *c = centre(0, 0);
    val(c, F) = 1, val(c, I) = 7;
    val(last(TYPE_DATAGENERAL3_225), U) = 1;
    FrameObject *up = petal(c, 4, 1, 10, 0, 5);       // 90 degrees
    FrameObject *left = petal(c, 2, 1, 10, 0, 0);     // 180 degrees
    FrameObject *no_ring = petal(c, 0, 3, 10, 30, 0); // K 0: the angle is M
    FrameObject *wraps = petal(c, 4, 0, 8, 355, 10);
    // A second centre that the loop's filter leaves out. Its petal gets J -5, which would be
    // overwritten if petals were taken without checking their owner.
    FrameObject *other = centre(3, 3);
    FrameObject *foreign = petal(other, 4, 1, 10, 0, 5);
    val(foreign, J) = -5;
    // Only the first centre walks.
    start(TYPE_FLOWERCENTER_267, frame.foreach_instance_doflower,
          &Frames::foreach_doflower_267_2_0, [&](FrameObject *o) { return o == c; });

    for (FrameObject *p : {up, left, no_ring, wraps}) {
        EXPECT_EQ(val(p, J), 1.0);
        EXPECT_EQ(val(p, O), 7.0);
    }
    // Straight up: exactly on the centre's column, L above it.
    EXPECT_EQ(val(up, H), 90.0);
    // The library's cosine of 90 degrees is a tiny number and not 0, so exact equality at the
    // origin shows that the residue is removed. Y grows downward, hence -10 for a petal above.
    EXPECT_EQ(val(up, D), 0.0);
    EXPECT_EQ(val(up, E), -10.0);
    // H was computed from the rotation before the step: the angle is 90 with M at 0, and M then
    // grows by N to 5.
    EXPECT_EQ(val(up, M), 5.0);
    EXPECT_FLOAT_EQ(static_cast<Active *>(up)->angle, 90.0f);
    EXPECT_NE(static_cast<Active *>(up)->active_flags & ANTIALIAS, 0)
        << "smoothing from U";
    EXPECT_EQ(val(left, D), -10.0);
    EXPECT_EQ(val(left, E), 0.0) << "no residue of sin(180)";
    EXPECT_EQ(val(no_ring, H), 30.0);
    EXPECT_DOUBLE_EQ(val(no_ring, D), std::cos(30.0 / 57.29577951308232) * 10.0);
    EXPECT_DOUBLE_EQ(val(no_ring, E), -5.0);
    EXPECT_EQ(val(wraps, H), 355.0);
    // 355 + 10 = 365 becomes 5, while the angle of this pass is still 355.
    EXPECT_EQ(val(wraps, M), 5.0) << "rotation kept below 360";
    EXPECT_EQ(val(foreign, J), -5.0) << "another centre's petal is left alone";
    EXPECT_EQ(val(foreign, H), 0.0);
}

// The flower event walks every built centre (A 2) with the petals gathered
// by centre once: petals made in turns for two centres each follow their
// own, a centre not yet built and a petal naming no centre are left alone.
TEST_F(Orbits, TheFlowerEventTurnsEachPetalAboutItsOwnBuiltCentre)
{
    FrameObject *a = centre(0, 0), *b = centre(100, 50), *unbuilt = centre(7, 7);
    val(a, A) = 2, val(a, F) = 1, val(a, I) = 3;
    val(b, A) = 2, val(b, F) = 2, val(b, I) = 9, val(b, M) = 30;
    val(unbuilt, A) = 1, val(unbuilt, F) = 3;
    std::vector<FrameObject *> of_a, of_b;
    // The petals are made alternately for both centres, so neither centre's petals form a run in
    // the list and gathering them by position would mix them up.
    for (int g = 0; g < 4; g++) {
        of_a.push_back(petal(a, 4, g, 10, 0, 1));
        of_b.push_back(petal(b, 4, g, 6, 0, 1));
    }
    FrameObject *waiting = petal(unbuilt, 4, 1, 10, 0, 1);
    FrameObject *stray = petal(a, 4, 1, 10, 0, 1);
    // Half a unit off a valid handle: it must match no centre, which would fail if handles were
    // cut to whole numbers before comparing.
    val(stray, F) = handle_of(a) + 0.5;
    // Runs the event itself in place of a prepared loop, so the choice of centres with A 2 is
    // under test as well.
    frame.event_func_2779();
    for (int g = 0; g < 4; g++) {
        SCOPED_TRACE(g);
        EXPECT_EQ(val(of_a[g], J), 1.0);
        EXPECT_EQ(val(of_a[g], O), 3.0);
        EXPECT_EQ(val(of_a[g], H), 90.0 * g);
        EXPECT_NEAR(val(of_a[g], D), std::cos(g * 90.0 / 57.29577951308232) * 10.0, 1e-12);
        EXPECT_FALSE(destroying(of_a[g]));
        EXPECT_EQ(val(of_b[g], J), 2.0);
        EXPECT_EQ(val(of_b[g], O), 9.0);
        // A withering petal moves outward by (I + 3) * 2.5, here 7.5. The position checked below
        // still uses 6, so the petal is placed before its distance grows.
        EXPECT_EQ(val(of_b[g], L), 6.0 + (0.0 + 3.0) * 2.5) << "spread as it withers";
        EXPECT_NEAR(val(of_b[g], E), 50.0 - std::sin(g * 90.0 / 57.29577951308232) * 6.0, 1e-12);
        EXPECT_TRUE(destroying(of_b[g])) << "dropped at M 30";
    }
    for (FrameObject *p : {waiting, stray}) {
        EXPECT_EQ(val(p, J), 0.0);
        EXPECT_EQ(val(p, M), 0.0) << "not turned";
    }
}

// Each pass takes 0.03 off the scale and adds (I + 3) * 2.5 to L. With I 1 that is 10 a pass, so L
// goes 10, 20, 30; with I -3 it is 0 and L stays at 4.
TEST_F(Orbits, AWiltingFlowerShrinksItsPetalsAndDropsThemFromThirty)
{
    FrameObject *c = centre(0, 0);
    val(c, F) = 2, val(c, M) = 29;
    FrameObject *a = petal(c, 8, 0, 10, 0, 0);
    FrameObject *b = petal(c, 8, 1, 4, 0, 0);
    val(a, I) = 1, val(b, I) = -3;
    doflower();
    EXPECT_FLOAT_EQ(static_cast<Active *>(a)->x_scale, 0.97f);
    EXPECT_EQ(val(a, L), 20.0);
    EXPECT_EQ(val(b, L), 4.0);
    EXPECT_FALSE(destroying(a) || destroying(b));

    val(c, M) = 30;
    doflower();
    // The pass that drops the petals still does its usual work on them first, so scale and
    // distance have both moved on once more.
    EXPECT_FLOAT_EQ(static_cast<Active *>(a)->x_scale, 0.94f) << "shrunk, then dropped";
    EXPECT_EQ(val(a, L), 30.0);
    EXPECT_TRUE(destroying(a) && destroying(b));

    // A flower that is not wilting keeps its petals whatever its M.
    FrameObject *d = centre(0, 0);
    val(d, F) = 1, val(d, M) = 40;
    FrameObject *kept = petal(d, 8, 0, 10, 0, 0);
    doflower();
    EXPECT_FALSE(destroying(kept));
    EXPECT_FLOAT_EQ(static_cast<Active *>(kept)->x_scale, 1.0f);
}

// H is the number of rings wanted and O the number made. Ring n gets 8 * n petals, so K is 8 and
// then 16. The third pass finds O equal to H and changes nothing.
TEST_F(Orbits, ANewRingEachTimeUntilTheWantedNumber)
{
    FrameObject *c = centre(0, 0);
    val(c, H) = 2, val(c, O) = 0;
    const LoopState &petals = frame.fast_loops[LOOP_FLOWER_PETALS];
    struct Step {
        double k, l, o;
        int runs;
    } steps[] = {{8, 0, 1, 9}, {16, 1, 2, 17}, {16, 1, 2, 17}};
    // An index no run leaves behind, so that the first step cannot pass on a value from an earlier
    // loop.
    frame.fast_loops[LOOP_FLOWER_PETALS].index = -1;
    for (const Step &s : steps) {
        start(TYPE_FLOWERCENTER_267, frame.foreach_instance_newpetallayer,
              &Frames::foreach_newpetallayer_267_2_0);
        EXPECT_EQ(val(c, K), s.k);
        EXPECT_EQ(val(c, L), s.l);
        EXPECT_EQ(val(c, O), s.o);
        EXPECT_EQ(petals.index, s.runs) << "passes of the petal loop";
    }
    EXPECT_EQ(val(last(TYPE_DATAVARS_55), A), handle_of(c));
}

TEST_F(Orbits, AFlowerFollowsTheFirstUnitWithItsOwnerId)
{
    // The offset separates global from layer coordinates: an icon made at 30, 40 stands at 35, 37,
    // and a mix-up of the two would show in the results.
    frame.layers[1].x = 5;
    frame.layers[1].y = -3;
    FrameObject *c = centre(-1, -1);
    val(c, N) = 7;
    // The qualifier walks level icons before paths, each newest first.
    FrameObject *path = make(create_path_213, 300, 300);
    val(path, U) = 7;
    FrameObject *older = make(create_level_85, 10, 10);
    val(older, U) = 7;
    FrameObject *newer = make(create_level_85, 30, 40);
    val(newer, U) = 7;
    FrameObject *gone = make(create_level_85, 90, 90);
    val(gone, U) = 7;
    // Destroyed earlier in the tick, the newest icon is still in its list
    // and still the first; after the clean-up the next one is.
    gone->destroy();
    start(TYPE_FLOWERCENTER_267, frame.foreach_instance_flower_owner,
          &Frames::foreach_flower_owner_267_2_0);
    // The marked icon at 90, 90 still wins: 90 + 5 and 90 - 3.
    EXPECT_EQ(c->x + frame.layers[1].x, 95);
    EXPECT_EQ(c->y + frame.layers[1].y, 87);
    frame.clean_instances();
    start(TYPE_FLOWERCENTER_267, frame.foreach_instance_flower_owner,
          &Frames::foreach_flower_owner_267_2_0);
    EXPECT_EQ(c->x + frame.layers[1].x, 35);
    EXPECT_EQ(c->y + frame.layers[1].y, 37);
    EXPECT_EQ(val(c, D), 35.0);
    EXPECT_EQ(val(c, E), 37.0);

    // No unit with the id: the centre stays where it is.
    val(c, N) = 8;
    c->set_global_position(1, 2);
    // A marker that a match would overwrite. E still holds the 37 from the pass before, so neither
    // coordinate was written.
    val(c, D) = -1;
    start(TYPE_FLOWERCENTER_267, frame.foreach_instance_flower_owner,
          &Frames::foreach_flower_owner_267_2_0);
    EXPECT_EQ(c->x + frame.layers[1].x, 1);
    EXPECT_EQ(val(c, D), -1.0);
    EXPECT_EQ(val(c, E), 37.0);
}

class GatePrizes : public Orbits
{
protected:
    FrameObject *topleft() { return last(TYPE_GAMETOPLEFT_239); }
    // G is the owner's handle, H the angle in degrees and K the radius in units. D and E, where
    // the loop writes the position, start at -99 so that a prize it skips can be recognised.
    FrameObject *prize(double g, double h, double k)
    {
        FrameObject *p = make(create_prize_210);
        val(p, G) = g, val(p, H) = h, val(p, K) = k;
        val(p, D) = -99, val(p, E) = -99;
        return p;
    }
    void run()
    {
        start(TYPE_PRIZE_210, frame.foreach_instance_gateeffect,
              &Frames::foreach_gateeffect_210_2_0);
    }
    void SetUp() override
    {
        Orbits::SetUp();
        frame.group_play = 1;
        // Tile size 24 x 2 x 1.5 = 72 pixels; radius unit 3.
        val(last(TYPE_DATAGENERAL_1), J) = 24;
        val(last(TYPE_DATASPRITE_252), C) = 2;
        val(last(TYPE_DATAGENERAL2_153), M) = 1.5;
        // Shifts the layer under the corner object. The corner is set in global coordinates, so
        // these 10 pixels must not turn up in the results.
        frame.layers[2].x = 10;
        topleft()->set_global_position(100, 20);
    }
};

TEST_F(GatePrizes, APrizeCirclesTheCentreOfItsOwnersCell)
{
    FrameObject *gate = make(create_path_213);
    // Column 2 and row 3 give offsets of 2 * 72 = 144 and 3 * 72 = 216 from the corner; adding
    // half a cell, 36, leads to the middle.
    val(gate, D) = 2, val(gate, E) = 3;
    FrameObject *up = prize(handle_of(gate), 90, 5);
    FrameObject *right = prize(handle_of(gate), 0, 4);
    FrameObject *down_left = prize(handle_of(gate), 225, 2);
    run();
    // 36 + (100 + 144) + 0, 36 + (20 + 216) - 5 x 3
    EXPECT_EQ(val(up, D), 280.0);
    EXPECT_EQ(val(up, E), 257.0);
    // The centre is at 280, 272. Angle 0 adds the radius 4 * 3 = 12 to x and leaves y alone.
    EXPECT_EQ(val(right, D), 292.0);
    EXPECT_EQ(val(right, E), 272.0);
    // At 225 degrees the radius of 6 splits evenly over both axes, to the left and, as y grows
    // downward, towards larger y.
    const double r = std::sqrt(0.5) * 2 * 3;
    EXPECT_NEAR(val(down_left, D), 280.0 - r, 1e-9);
    EXPECT_NEAR(val(down_left, E), 272.0 + r, 1e-9);
}

TEST_F(GatePrizes, APrizeWithoutAnOwnerInTheUnitsStaysPut)
{
    FrameObject *gate = make(create_path_213);
    FrameObject *dying = make(create_level_85);
    // A live object with a valid handle, but of a type outside the units, so finding an object by
    // its handle is not enough to make it an owner.
    FrameObject *not_unit = make(create_hudcounter_285);
    // Cleaned up after the units are made, so that no unit takes its slot.
    FrameObject *cleaned = make(create_path_213);
    // The handle is read while the object exists; afterwards only this number is left, as in a
    // prize whose owner is gone.
    const double cleaned_handle = handle_of(cleaned);
    cleaned->destroy();
    frame.clean_instances();
    std::vector<FrameObject *> idle = {
        prize(0, 90, 5),
        prize(-1, 90, 5),
        prize(cleaned_handle, 90, 5),
        prize(handle_of(not_unit), 90, 5),
        prize(12345.0, 90, 5),
    };
    // Destroyed earlier in the tick, an owner is still in its list until
    // the clean-up, and its prize still circles it.
    FrameObject *of_dying = prize(handle_of(dying), 90, 5);
    dying->destroy();
    FrameObject *live = prize(handle_of(gate), 90, 5);
    run();
    for (FrameObject *p : idle) {
        EXPECT_EQ(val(p, D), -99.0);
        EXPECT_EQ(val(p, E), -99.0);
    }
    // The gate's cell is 0, 0, so x is 36 + 100 = 136. An angle of 90 degrees adds nothing to it.
    EXPECT_EQ(val(live, D), 136.0);
    EXPECT_EQ(val(of_dying, D), 136.0);
    EXPECT_EQ(val(of_dying, E), val(live, E));

    frame.group_play = 0;
    // Puts the marker back, since the run before has moved this prize; otherwise an unchanged 136
    // would prove nothing.
    val(live, D) = -99;
    run();
    EXPECT_EQ(val(live, D), -99.0) << "play group off";
}

// ---- HUD counters --------------------------------------------------------------

class Counters : public SheetLoops
{
protected:
    static constexpr uint32_t HAS_DIGITS = 1u << 1;
    FrameObject *counter() { return last(TYPE_HUDPRIZECOUNT_212); }
    // The digits of c, ones first.
    std::vector<FrameObject *> digits(FrameObject *c)
    {
        std::vector<FrameObject *> out;
        ObjectList &list = frame.instances[TYPE_HUDCOUNTER_285];
        // Entry 0 is the head of the selection chain and holds no object, so the instances begin
        // at 1. They stand in the order they were made, which puts the ones first.
        for (size_t i = 1; i < list.items.size(); i++)
            if (val(list.items[i].obj, A) == handle_of(c))
                out.push_back(list.items[i].obj);
        return out;
    }
    // Selects the counters without the flag. The body sets it, so a counter gets its digits once,
    // however often this is called.
    void create()
    {
        start_qualifier(14, frame.foreach_instance_createcounter,
                        &Frames::foreach_createcounter_32828_2_0, [](FrameObject *o) {
                            return !(o->alterables->flags & HAS_DIGITS);
                        });
    }
    void render()
    {
        start_qualifier(14, frame.foreach_instance_rendercounter,
                        &Frames::foreach_rendercounter_32828_2_0, [](FrameObject *o) {
                            return (o->alterables->flags & HAS_DIGITS) != 0;
                        });
    }
};

TEST_F(Counters, EveryNewCounterGetsThreeDigitsOnce)
{
    const int counters = 4; // the starting HUD's four counters
    ASSERT_EQ(frame.qualifiers[14].lists[0], &frame.instances[TYPE_HUDPRIZECOUNT_212]);
    create();
    ObjectList &list = frame.instances[TYPE_HUDCOUNTER_285];
    ASSERT_EQ(list.size(), size_t(3 * counters));
    std::vector<FrameObject *> mine = digits(counter());
    ASSERT_EQ(mine.size(), 3u);
    for (int place = 0; place < 3; place++) {
        FrameObject *d = mine[place];
        // C is the digit's place and D the power of ten it stands for. E and F start at 10 and 1;
        // F scales the spacing, as the slash test shows.
        EXPECT_EQ(val(d, C), place);
        EXPECT_EQ(val(d, D), std::pow(10.0, place));
        EXPECT_EQ(val(d, E), 10.0);
        EXPECT_EQ(val(d, F), 1.0);
        EXPECT_EQ(d->layer, &frame.layers[1]);
        // Where new digits wait: the three share one spot until the render loop spreads them out.
        EXPECT_EQ(d->x + d->layer->x, 38);
        EXPECT_EQ(d->y + d->layer->y, -129);
    }
    EXPECT_NE(counter()->alterables->flags & HAS_DIGITS, 0u);
    // The last digit made is the only one selected.
    EXPECT_EQ(list.items[list.items[0].next].obj, list.back);
    // The chain leads from the head to the newest digit and then to 0, its end, so exactly one is
    // selected.
    EXPECT_EQ(list.items[list.items[0].next].next, 0);
    create();
    EXPECT_EQ(list.size(), size_t(3 * counters)) << "flag 1 keeps the starter away";
}

// A digit shows (a / 10^place) modulo 10 in whole numbers and is visible once a reaches 10^place.
// 105 gives 5, 0, 1 with the inner zero visible; 1000 gives three visible zeros, its leading 1
// having no digit to show it.
TEST_F(Counters, DigitsStandLeftOfTheRightEdgeAndHideLeadingZeros)
{
    FrameObject *c = counter();
    create();
    val(c, E) = 1;
    // Taken once for all rows: rendering moves and changes the digits but makes no new ones.
    const std::vector<FrameObject *> d = digits(c);
    struct Case {
        double a;
        int shows[3];
        bool visible[3];
    } cases[] = {
        {5, {5, 0, 0}, {true, false, false}},  {50, {0, 5, 0}, {true, true, false}},
        {105, {5, 0, 1}, {true, true, true}}, // the inner zero shows
        {1000, {0, 0, 0}, {true, true, true}}, {7, {7, 0, 0}, {true, false, false}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.a);
        val(c, A) = k.a;
        render();
        const int right = c->get_box_index(2);
        for (int place = 0; place < 3; place++) {
            SCOPED_TRACE(place);
            // Places are 8 pixels apart, starting 4 from the edge: the tens stand 12 and the
            // hundreds 20 pixels to its left.
            EXPECT_EQ(d[place]->x + d[place]->layer->x, right - 4 - 8 * place);
            EXPECT_EQ(d[place]->y + d[place]->layer->y, c->y + c->layer->y);
            EXPECT_EQ(val(d[place], B), k.shows[place]);
            EXPECT_EQ(static_cast<Active *>(d[place])->get_frame(), k.shows[place]);
            EXPECT_EQ(drawn(d[place]), k.visible[place]);
        }
    }
}

TEST_F(Counters, ModeZeroHidesEveryDigitAndOtherModesLeaveThemAlone)
{
    FrameObject *c = counter();
    create();
    const std::vector<FrameObject *> d = digits(c);
    // Large enough for all three digits to be visible in mode 1, so a hidden digit below is the
    // work of the mode and not of a leading zero.
    val(c, A) = 1000;
    val(c, E) = 0;
    render();
    for (FrameObject *digit : d)
        EXPECT_FALSE(drawn(digit));
    // Comes after mode 0 on purpose: the digits are hidden by then, so a mode that set visibility
    // would show itself by turning them on.
    val(c, E) = 2;
    render();
    for (FrameObject *digit : d)
        EXPECT_FALSE(drawn(digit)) << "mode 2 leaves visibility alone";
    EXPECT_EQ(val(d[0], B), 0.0) << "but still places and picks images";
    val(c, E) = 1;
    render();
    for (FrameObject *digit : d)
        EXPECT_TRUE(drawn(digit));
}

TEST_F(Counters, TheSlashAndSpacingMoveTheDigits)
{
    FrameObject *c = counter();
    create();
    const std::vector<FrameObject *> d = digits(c);
    FrameObject *slash = last(TYPE_HUDPRIZECOUNTSLASH_217);
    val(slash, B) = 2;
    val(slash, A) = 0.5;
    // Widens the step for the hundreds digit alone: 8 * 2 * 1.5 = 24 pixels, where 16 is usual.
    val(d[2], F) = 1.5;
    val(c, E) = 1;
    frame.layers[1].y = 4;
    render();
    const int y = c->y + 4;
    // With the slash's B at 2 the height is no longer the counter's own, but its global height
    // times the slash's A, less 28, cut to a whole pixel.
    EXPECT_EQ(d[0]->y + 4, int(-28 + y * 0.5));
    EXPECT_EQ(d[2]->x + d[2]->layer->x, c->get_box_index(2) - 4 - 24);
}

TEST_F(Counters, RemovingCountersDestroysThemAndTheirDigitsOnly)
{
    create();
    // Two in one run: the second is visited after the first is destroyed.
    FrameObject *gone = counter();
    FrameObject *also = last(TYPE_HUDBONUSCOUNT_277);
    FrameObject *kept = last(TYPE_HUDCLEARCOUNT_275);
    // Gathered before the run, while the counters and their digits are untouched, so that the same
    // objects can be examined afterwards.
    const std::vector<FrameObject *> gone_digits = digits(gone), also_digits = digits(also);
    start_qualifier(14, frame.foreach_instance_removecounter,
                    &Frames::foreach_removecounter_32828_2_0,
                    [&](FrameObject *o) { return o == gone || o == also; });
    // The slot keeps the last instance visited, which shows that destroying the first counter did
    // not end the walk early.
    EXPECT_EQ(frame.foreach_instance_removecounter, also);
    EXPECT_TRUE(destroying(gone) && destroying(also));
    for (const std::vector<FrameObject *> &ds : {gone_digits, also_digits}) {
        ASSERT_EQ(ds.size(), 3u);
        for (FrameObject *d : ds)
            EXPECT_TRUE(destroying(d));
    }
    EXPECT_FALSE(destroying(kept));
    for (FrameObject *d : digits(kept))
        EXPECT_FALSE(destroying(d));
    frame.clean_instances();
    // Four counters had twelve digits. Two counters with three digits each are gone, which leaves
    // six.
    EXPECT_EQ(frame.instances[TYPE_HUDCOUNTER_285].size(), 6u);
    EXPECT_EQ(frame.instances[TYPE_HUDPRIZECOUNT_212].size(), 0u);
}

} // namespace
