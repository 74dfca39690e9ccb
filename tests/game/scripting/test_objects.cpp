// The script-callable functions that create objects by name, mark and
// remove them and find them, called from a script on a small level: one row
// per call with what it returns, the undo requests it makes and what it
// leaves on the objects.
#include "game/objectscene.h"

#include "objects/tilemap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace sheet;

namespace
{

using Row = ScriptRow;

void nothing(ObjectScene &) {}

// Lua keeps only the first result of every call but the last in a list of
// arguments, as a script that stores a result keeps only its first.
const Row rows[] = {
    // Finding by handle.
    {"findfixed_in_play", true, "return describe(KS_findfixed(unit1))",
     "unit1 nil {3,4} {-1,-1}", "", nothing},
    {"findfixed_outside_play_gives_the_cell_first", false,
     "return describe(KS_findfixed(unit1))", "{3,4} {-1,-1}", "", nothing},
    {"findfixed_marked", true, "return describe(KS_findfixed(unit2))",
     "nil {5,6} {-1,-1}", "", nothing},
    {"findfixed_value_a_4_has_no_cell", true, "return describe(KS_findfixed(flat))",
     "flat nil {-1,-1}", "", nothing},
    {"findfixed_no_object", true, "return describe(KS_findfixed(0), KS_findfixed(-1))",
     "nil nil {-1,-1}", "", nothing},
    {"findfixed_made_up_handle", true, "return describe(KS_findfixed(12345.678))",
     "nil {-1,-1}", "", nothing},
    {"findunit_fixed", false,
     "return describe(KS_findunit_fixed(unit2), KS_findunit_fixed(edge), "
     "KS_findunit_fixed(0))",
     "true false false", "", nothing},
    {"findunit_fixed_two_results", true, "return describe(KS_findunit_fixed(unit1))",
     "true false", "", nothing},
    // Finding by value, name or cell.
    {"getfixed_unmarked", true, "return describe(KS_getfixed(9))", "unit3 nil", "",
     nothing},
    {"getfixed_marked_or_none", true, "return describe(KS_getfixed(8), KS_getfixed(99))",
     "nil nil", "", nothing},
    {"getfixed_outside_play", false, "return describe(KS_getfixed(9))", "", "", nothing},
    {"findunit_editor_newest_first_then_zero", false,
     "return describe(KS_findunit_editor('object000', 3, 4, 0))", "unit3 unit1 0", "",
     nothing},
    {"findunit_editor_other_name", false,
     "return describe(KS_findunit_editor('level', 3, 4, 0))", "0", "", nothing},
    {"findlevelunit_leaves_out_marked", true,
     "return describe(KS_findlevelunit('keke'), KS_findlevelunit('baba'))",
     "{unit3,unit1} {}", "", nothing},
    {"findlevelunit_empty_name", true, "return describe(KS_findlevelunit(''))", "{}", "",
     nothing},
    {"findlevelunit_outside_play", false, "return describe(KS_findlevelunit('keke'))", "",
     "", nothing},
    {"findspecial_in_any_group", false,
     "return describe(KS_findspecial('sign'), KS_findspecial('none'))", "{special} {}",
     "", nothing},
    {"finddecor", false, "return describe(KS_finddecor(3), KS_finddecor(9))", "decor2",
     "", nothing},
    {"findgates_unmarked_paths", true, "return describe(KS_findgates())", "{path2,path1}",
     "", nothing},
    {"findgates_outside_play", false, "return describe(KS_findgates())", "", "", nothing},
    {"findpaths_by_cell", true, "return describe(KS_findpaths(1, 2), KS_findpaths(1, 9))",
     "{path1} {}", "", nothing},
    {"findpath_id", true, "return describe(KS_findpath_id(6), KS_findpath_id(9))",
     "path2 nil", "", nothing},
    // Marking and removing.
    {"remove_unit_once", true, "KS_remove(unit1)", "", "setundo(1)",
     [](ObjectScene &s) {
         EXPECT_TRUE(marked(s.unit1));
         EXPECT_TRUE(ObjectScene::going(s.unit1));
     }},
    {"remove_level_object_outside_the_units", true, "KS_remove(edge)", "", "setundo(1)",
     [](ObjectScene &s) { EXPECT_TRUE(ObjectScene::going(s.edge)); }},
    {"remove_marked_does_nothing", true, "KS_remove(unit2)", "", "",
     [](ObjectScene &s) { EXPECT_FALSE(ObjectScene::going(s.unit2)); }},
    {"remove_outside_play", false, "KS_remove(unit1)", "", "",
     [](ObjectScene &s) { EXPECT_FALSE(marked(s.unit1)); }},
    {"remove_no_object", true, "KS_remove(0); KS_remove(-1); KS_remove(98765.4321)", "",
     "", nothing},
    {"specialremove_keeps_the_object", true, "KS_specialremove(unit1, 5)", "",
     "setundo(1)",
     [](ObjectScene &s) {
         EXPECT_TRUE(marked(s.unit1));
         EXPECT_FALSE(ObjectScene::going(s.unit1));
         EXPECT_EQ(value(s.unit1, G), 5.0);
         EXPECT_EQ(value(s.unit1, U), -1.0);
     }},
    {"specialremove_then_remove", true, "KS_specialremove(unit1, 5); KS_remove(unit1)",
     "", "setundo(1)", [](ObjectScene &s) { EXPECT_FALSE(ObjectScene::going(s.unit1)); }},
    {"specialremove_not_a_unit", true, "KS_specialremove(edge, 5)", "", "",
     [](ObjectScene &s) { EXPECT_FALSE(marked(s.edge)); }},
    {"cleanremove_answers_string_3", false, "return describe(KS_cleanremove(unit2))",
     "three8", "",
     [](ObjectScene &s) {
         EXPECT_TRUE(marked(s.unit2));
         EXPECT_TRUE(ObjectScene::going(s.unit2));
     }},
    {"cleanspecialremove_answers_string_2", false,
     "return describe(KS_cleanspecialremove(unit1))", "two7", "",
     [](ObjectScene &s) {
         EXPECT_TRUE(marked(s.unit1));
         EXPECT_TRUE(ObjectScene::going(s.unit1));
     }},
    {"delete_by_button_name", false, "KS_delete('nope'); KS_delete('play')", "", "",
     [](ObjectScene &s) {
         EXPECT_TRUE(ObjectScene::going(s.button));
         EXPECT_FALSE(ObjectScene::going(s.special));
     }},
    {"removeblockeffect_by_id", true, "KS_removeblockeffect(3); KS_removeblockeffect(5)",
     "", "",
     [](ObjectScene &s) {
         EXPECT_TRUE(ObjectScene::going(s.blocked2));
         EXPECT_FALSE(ObjectScene::going(s.blocked1));
     }},
    {"removeblockeffect_zero_removes_all", true, "KS_removeblockeffect(0)", "", "",
     [](ObjectScene &s) {
         EXPECT_TRUE(ObjectScene::going(s.blocked1));
         EXPECT_TRUE(ObjectScene::going(s.blocked2));
     }},
    {"removeblockeffect_outside_play", false, "KS_removeblockeffect(0)", "", "",
     [](ObjectScene &s) { EXPECT_FALSE(ObjectScene::going(s.blocked1)); }},
    {"cleandecors", false, "KS_cleandecors()", "", "",
     [](ObjectScene &s) {
         EXPECT_EQ(value(s.decor1, B), 0.0);
         EXPECT_EQ(value(s.decor2, B), 0.0);
     }},
    {"clearborders", false, "KS_clearborders()", "", "",
     [](ObjectScene &s) {
         EXPECT_TRUE(ObjectScene::going(s.edge));
         EXPECT_FALSE(ObjectScene::going(s.unit1));
     }},
    {"resetobjectpos", true, "KS_resetobjectpos()", "", "",
     [](ObjectScene &s) {
         EXPECT_EQ(value(s.unit2, V), 7.0);
         EXPECT_EQ(value(s.edge, V), 7.0);
         EXPECT_NE(value(s.decor1, V), 7.0);
     }},
    // The editor's pick and tile placer.
    {"pickobject_then_pickedtile", false,
     "KS_pickobject('wall'); return describe(KS_pickedtile())", "wall", "",
     [](ObjectScene &s) {
         EXPECT_EQ(value(s.data(TYPE_DATAEDITOR_194), H), 10.0);
         for (FastLoop loop :
              {LOOP_HOTBAR_UPDATESLOT, LOOP_UPDATECURSOR, LOOP_HOTBAR_PICKSELECTED})
             EXPECT_EQ(s.frame.fast_loops[loop].index, 1) << loop_rows[loop].name;
     }},
    {"movetileplacer_and_showtileplacer", false,
     "KS_movetileplacer(3, 4); KS_showtileplacer(2)", "", "",
     [](ObjectScene &s) {
         FrameObject *placer = s.data(TYPE_EDITORTILEPLACER_195);
         EXPECT_EQ(value(placer, D), 3.0);
         EXPECT_EQ(value(placer, E), 4.0);
         EXPECT_EQ(value(placer, T), 2.0);
     }},
    {"create_unknown_name_creates_nothing", false,
     "return describe(KS_specialcreate('nosuchtype'))", "", "", nothing},
};

class ObjectFunctions : public ObjectScene, public ::testing::WithParamInterface<Row>
{
};

TEST_P(ObjectFunctions, ReturnsCallsAndLeaves)
{
    const Row &row = GetParam();
    for (FastLoop loop :
         {LOOP_HOTBAR_UPDATESLOT, LOOP_UPDATECURSOR, LOOP_HOTBAR_PICKSELECTED})
        frame.fast_loops[loop] = LoopState{false, 0};
    set_groups(false, row.play, !row.play);
    EXPECT_EQ(returns(std::string(row.code) + "\n"), row.result);
    EXPECT_EQ(ScriptFixture::record(), row.calls);
    EXPECT_EQ(scripts.dialog_count(), 0);
    row.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Rows, ObjectFunctions, ::testing::ValuesIn(rows), row_name<Row>);

using Objects = ObjectScene;

TEST_F(Objects, CreateFindMarkAndRemoveFromAScript)
{
    // The three names of the creating function, each returning a new object
    // at (-24, -24) on layer 0 that every finder then knows.
    const std::string got = returns(R"(
made = { KS_specialcreate('object000'), KS_create('Object000'), KS_effectcreate('object000') }
for i, h in ipairs(made) do obj_names[h] = 'made' .. i end
return describe(KS_findfixed(made[1])) .. ' | ' .. describe(KS_findunit_fixed(made[2]))
)");
    ObjectList &list = frame.instances[TYPE_OBJECT000_3];
    FrameObject *made[3] = {list.items[list.size() - 2].obj,
                            list.items[list.size() - 1].obj, list.items[list.size()].obj};
    for (FrameObject *o : made) {
        EXPECT_EQ(o->type_id, TYPE_OBJECT000_3);
        EXPECT_EQ(o->x, -24);
        EXPECT_EQ(o->y, -24);
        EXPECT_EQ(o->layer, &frame.layers[0]);
    }
    // A new object000's values all start at 0.
    EXPECT_EQ(got, "made1 nil {0,0} {-1,-1} | true false");
    // Marked and removed: the finders pass it by, then its handle names
    // nothing once the frame has cleaned up.
    EXPECT_EQ(
        returns("KS_remove(made[2]); return describe(KS_findfixed(made[2])) .. ' | ' .. "
                "describe(KS_findunit_fixed(made[2]))"),
        "nil {-1,-1} | false");
    EXPECT_EQ(ScriptFixture::record(), "setundo(1)");
    EXPECT_TRUE(marked(made[1]));
    const double removed = handle(made[1]);
    frame.clean_instances();
    EXPECT_EQ(get_object_from_handle(removed), nullptr);
    EXPECT_EQ(returns("return describe(KS_findfixed(made[2])) .. ' | ' .. "
                      "describe(KS_findunit_fixed(made[2])) .. ' | ' .. "
                      "describe(KS_cleanremove(made[2]))"),
              "nil {-1,-1} | false | ");
    EXPECT_EQ(returns("return describe(KS_findfixed(made[1]))"),
              "made1 nil {0,0} {-1,-1}");
}

TEST_F(Objects, ARemovedObjectsHandleNamesNothingOnceAnotherIsMadeInItsPlace)
{
    returns("old = KS_specialcreate('object000')");
    ObjectList &list = frame.instances[TYPE_OBJECT000_3];
    FrameObject *removed = list.items[list.size()].obj;
    returns("KS_remove(old)");
    frame.clean_instances();
    const std::string got = returns(R"(
new = KS_specialcreate('object000')
obj_names[new] = 'new'
return describe(new ~= old, KS_findfixed(old), KS_findunit_fixed(old), KS_cleanremove(old),
    kesh.newObject(old)) .. ' | ' .. describe(KS_findfixed(new)) .. ' | ' ..
    describe(KS_findunit_fixed(new), kesh.newObject(new) ~= nil)
)");
    // The pool hands the freed slot out again: the same address.
    ASSERT_EQ(list.items[list.size()].obj, removed);
    EXPECT_EQ(got, "true nil false nil nil | new nil {0,0} {-1,-1} | true true");
}

TEST_F(Objects, EmptyCreateStandsTheObjectInTheMiddleOfItsCell)
{
    set_grid(100, 50, 24.0, 1.0);
    EXPECT_EQ(
        returns("local h = KS_emptycreate('object000', 0, 0); obj_names[h] = 'new'; "
                "return describe(h)"),
        "new");
    EXPECT_EQ(ScriptFixture::record(), "setundo(1)");
    FrameObject *made = frame.instances[TYPE_OBJECT000_3].back;
    EXPECT_EQ(made->x, 112);
    EXPECT_EQ(made->y, 62);
    // Zoom 2, column 3 and row 1: (3 + 0.5) x 48 and (1 + 0.5) x 48 on.
    set_value(data(TYPE_DATASPRITE_252), C, 2.0);
    returns("KS_emptycreate('object000', 3, 1)");
    made = frame.instances[TYPE_OBJECT000_3].back;
    EXPECT_EQ(made->x, 100 + 168);
    EXPECT_EQ(made->y, 50 + 72);
    // Outside play nothing is made and nothing returned.
    set_groups(false, false, true);
    const size_t count = frame.instances[TYPE_OBJECT000_3].size();
    ScriptFixture::reset();
    EXPECT_EQ(returns("return describe(KS_emptycreate('object000', 0, 0))"), "");
    EXPECT_EQ(frame.instances[TYPE_OBJECT000_3].size(), count);
    EXPECT_EQ(ScriptFixture::record(), "");
}

TEST_F(Objects, EditorMarkersStandByTheExtraScale)
{
    set_grid(10, 20, 24.0, 1.0);
    set_value(data(TYPE_DATAGENERAL2_153), M, 0.5);
    returns("KS_editormarker(2, 3)");
    FrameObject *marker = frame.instances[TYPE_EDITORLINEINDICATOR_327].back;
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->layer, &frame.layers[1]);
    // (2 + 0.5) x 12 and (3 + 0.5) x 12 from the origin.
    EXPECT_EQ(marker->x, 10 + 30);
    EXPECT_EQ(marker->y, 20 + 42);
    EXPECT_EQ(value(marker, D), 2.0);
    EXPECT_EQ(value(marker, E), 3.0);
    EXPECT_EQ(marker->blend_color.a, 105);

    // A direction marker only on a filled cell, turned to the cell's byte,
    // at 0.8 and 0.2 of the cell.
    TileMap *map = static_cast<TileMap *>(data(TYPE_TILEMAP_0));
    map->delete_all_layers();
    ASSERT_TRUE(map->add_layer(4, 4));
    map->add_sublayer();
    map->set_tile(1, 2, 0, 0);
    map->set_sublayer_int(0, 1, 2, 5);
    const size_t before = frame.instances[TYPE_EDITORMULTIDIR_360].size();
    returns("KS_massdir(0, 0, 0); KS_massdir(3, 1, 2)");
    EXPECT_EQ(frame.instances[TYPE_EDITORMULTIDIR_360].size(), before);
    returns("KS_massdir(0, 1, 2)");
    ASSERT_EQ(frame.instances[TYPE_EDITORMULTIDIR_360].size(), before + 1);
    FrameObject *dir = frame.instances[TYPE_EDITORMULTIDIR_360].back;
    EXPECT_EQ(dir->get_direction(), 5);
    EXPECT_EQ(dir->x, 10 + int((1 + 0.8) * 12));
    EXPECT_EQ(dir->y, 20 + int((2 + 0.2) * 12));
    map->delete_all_layers();
}

TEST_F(Objects, UnitsAreListedMarkedOrNotInWalkOrder)
{
    // Only in play; list 1's member types in order, each newest first.
    const std::string got = returns("return describe(KS_getunits())");
    EXPECT_NE(got.find("{flat,unit3,unit2,unit1,"), std::string::npos) << got;
    EXPECT_NE(got.find("path2,path1"), std::string::npos) << got;
    EXPECT_EQ(got.find("edge"), std::string::npos) << got;
    set_groups(false, false, true);
    EXPECT_EQ(returns("return describe(KS_getunits())"), "");
}

TEST_F(Objects, CountersGoWithTheirDigits)
{
    FrameObject *counter = make(create_hudprizecount_212);
    set_string(counter, A, "prizes");
    FrameObject *digit = make(create_hudcounter_285);
    set_value(digit, A, handle(counter));
    FrameObject *other = make(create_hudcounter_285);
    set_value(other, A, 0.0);
    returns("KS_removecounter('coins')");
    EXPECT_FALSE(going(counter));
    returns("KS_removecounter('prizes')");
    EXPECT_TRUE(going(counter));
    EXPECT_TRUE(going(digit));
    EXPECT_FALSE(going(other));
}

TEST_F(Objects, ACounterDestroyedEarlierInTheTickStillTakesItsDigitsAlong)
{
    // Destroyed, a counter stays in its list until the clean-up, so the
    // selection by name still finds it.
    FrameObject *counter = make(create_hudprizecount_212);
    set_string(counter, A, "prizes");
    FrameObject *digit = make(create_hudcounter_285);
    set_value(digit, A, handle(counter));
    counter->destroy();
    ASSERT_TRUE(counter->flags & DESTROYING);
    returns("KS_removecounter('prizes')");
    EXPECT_TRUE(going(digit));
}

TEST_F(Objects, WrongArgumentKindsRaiseTheScriptError)
{
    for (const char *code : {"KS_findfixed('x')", "KS_remove({})", "KS_specialcreate()",
                             "KS_findpaths(1)"}) {
        expect_dialog("expected");
        const int before = scripts.dialog_count();
        returns(code);
        EXPECT_EQ(scripts.dialog_count(), before + 1) << code;
    }
    EXPECT_NE(read_whole_file(scripts.dialogs).find("number expected"),
              std::string::npos);
    EXPECT_NE(read_whole_file(scripts.dialogs).find("string expected"),
              std::string::npos);
}

} // namespace
