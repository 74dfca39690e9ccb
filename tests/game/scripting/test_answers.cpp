// The for-each bodies that answer the scripts with handles, and the two
// that call a script global once per instance. The scripts call the
// script-callable functions by name and keep the tables they get.
#include "game/loopharness.h"

#include "generated/createbyname.h"
#include "objects/luaext.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

class AnswerLoops : public LoopFrame
{
protected:
    // Only this test's objects take part: the frame's own initial objects
    // stay out of the selections.
    static std::vector<FrameObject *> mine;
    void SetUp() override
    {
        // The base sets up the frame first. The list is static and outlives each test, so without
        // the clear it would still hold pointers from the test before.
        LoopFrame::SetUp();
        mine.clear();
    }
    FrameObject *own(FrameObject *(*create)(int, int))
    {
        // An object made with make alone would exist in the frame but fail is_mine, and so be left
        // out of every selection here.
        FrameObject *o = make(create);
        mine.push_back(o);
        return o;
    }
    static bool is_mine(FrameObject *o)
    {
        // Compares pointers, not names or types, so two objects of one type stay distinct.
        return std::find(mine.begin(), mine.end(), o) != mine.end();
    }
    static std::vector<double> handles(std::initializer_list<FrameObject *> objs)
    {
        // Keeps the order of the arguments, because the tests compare whole vectors and so check
        // the walk order as well as the contents.
        std::vector<double> out;
        for (FrameObject *o : objs)
            out.push_back(handle(o));
        return out;
    }

public:
    // What a script-callable group does around its loop: select, open the
    // result table, walk, close it.
    template <class Source>
    static int answer(Source &source, FrameObject *&slot, void (Frames::*body)())
    {
        return run_group([&] {
            select_where(source, is_mine);
            LuaObject::push_return_table_start();
            static_frames.for_each(source, slot, body);
            LuaObject::push_return_table_end();
        });
    }
};
std::vector<FrameObject *> AnswerLoops::mine;

Frames &f = static_frames;

int findunit_stand_in(lua_State *)
{
    // List, slot and body have to belong together. Every slot has the same pointer type and every
    // body the same signature, so the compiler accepts a mismatched pair.
    return AnswerLoops::answer(f.qualifiers[0], f.foreach_instance_findunit_editor,
                               &Frames::foreach_findunit_editor_32768_2_0);
}
int findlevelunit_stand_in(lua_State *)
{
    return AnswerLoops::answer(f.qualifiers[1], f.foreach_instance_ks_findlevelunit,
                               &Frames::foreach_ks_findlevelunit_32769_2_0);
}
int getunits_stand_in(lua_State *)
{
    return AnswerLoops::answer(f.qualifiers[1], f.foreach_instance_getunits,
                               &Frames::foreach_getunits_32769_2_0);
}
int findpaths_stand_in(lua_State *)
{
    // Paths and gates walk the same instances of one type; only the slot and the body differ,
    // which is why one expected list serves both in the test below.
    return AnswerLoops::answer(f.instances[TYPE_PATH_213], f.foreach_instance_findpaths,
                               &Frames::foreach_findpaths_213_2_0);
}
int findgates_stand_in(lua_State *)
{
    return AnswerLoops::answer(f.instances[TYPE_PATH_213], f.foreach_instance_findgates,
                               &Frames::foreach_findgates_213_2_0);
}
int getbutton_stand_in(lua_State *)
{
    return AnswerLoops::answer(f.qualifiers[7], f.foreach_instance_getbutton,
                               &Frames::foreach_getbutton_32840_2_0);
}

TEST_F(AnswerLoops, FindUnitEditorAnswersTheInstancesOfTheNamedTypeAndKeepsTheLastName)
{
    StandIn stand_in("KS_findunit_editor", findunit_stand_in, &Frames::_lua_KS_findunit_editor);
    FrameObject *wall1 = own(create_object000_3);
    FrameObject *other = own(create_object002_5);
    FrameObject *wall2 = own(create_object000_3);
    FrameObject *level = own(create_level_85);
    (void)other;
    FrameObject *vars = data(TYPE_DATAVARS_55);
    // No group flag is tested.
    set_groups(false, false, false);
    // The newest instance comes first, so wall2 precedes wall1, and object002 is left out because
    // its name differs.
    EXPECT_EQ(ScriptFixture::keep("KS_findunit_editor", {"object000"}),
              handles({wall2, wall1}));
    // List 0 ends with the level type here: its name stays, matched or not.
    EXPECT_EQ(string(vars, A), "level");
    EXPECT_EQ(ScriptFixture::keep("KS_findunit_editor", {"level"}), handles({level}));
    EXPECT_TRUE(ScriptFixture::keep("KS_findunit_editor", {"Object000"}).empty())
        << "names compare exactly";
    // A name that is only the beginning of object000 does not match either.
    EXPECT_TRUE(ScriptFixture::keep("KS_findunit_editor", {"object00"}).empty());
}

TEST_F(AnswerLoops, UnitPathAndGateRequestsAnswerInWalkOrderOnlyInPlay)
{
    StandIn s1("KS_findlevelunit", findlevelunit_stand_in, &Frames::_lua_KS_findlevelunit);
    StandIn s2("KS_getunits", getunits_stand_in, &Frames::_lua_KS_getunits);
    StandIn s3("KS_findpaths", findpaths_stand_in, &Frames::_lua_KS_findpaths);
    StandIn s4("KS_findgates", findgates_stand_in, &Frames::_lua_KS_findgates);
    FrameObject *unit1 = own(create_object000_3);
    FrameObject *edge = own(create_editorbuttonuledge_243);
    FrameObject *level = own(create_level_85);
    FrameObject *unit2 = own(create_object000_3);
    FrameObject *path1 = own(create_path_213);
    FrameObject *path2 = own(create_path_213);
    // List 1 by type id, each type newest first.
    const std::vector<double> units = handles({unit2, unit1, level, path2, path1, edge});
    const std::vector<double> paths = handles({path2, path1});
    set_groups(false, true, false);
    EXPECT_EQ(ScriptFixture::keep("KS_findlevelunit", {}), units);
    EXPECT_EQ(ScriptFixture::keep("KS_getunits", {}), units);
    EXPECT_EQ(ScriptFixture::keep("KS_findpaths", {}), paths);
    EXPECT_EQ(ScriptFixture::keep("KS_findgates", {}), paths);
    // Every flag but the middle one is now on, so the empty answers depend on the play group alone
    // and not on all groups being off.
    set_groups(true, false, true);
    for (const char *name : {"KS_findlevelunit", "KS_getunits", "KS_findpaths", "KS_findgates"})
        EXPECT_TRUE(ScriptFixture::keep(name, {}).empty()) << name;
}

TEST_F(AnswerLoops, GetButtonLeavesOutEveryEdgePieceByItsName)
{
    StandIn stand_in("KS_getbutton", getbutton_stand_in, &Frames::_lua_KS_getbutton);
    FrameObject *button = own(create_editoreditorbutton_206);
    const int edge_types[] = {TYPE_EDITORBUTTONULEDGE_243, TYPE_EDITORBUTTONUEDGE_244,
                              TYPE_EDITORBUTTONUREDGE_245, TYPE_EDITORBUTTONLEDGE_246,
                              TYPE_EDITORBUTTONREDGE_247,  TYPE_EDITORBUTTONDLEDGE_248,
                              TYPE_EDITORBUTTONDEDGE_249,  TYPE_EDITORBUTTONDREDGE_250,
                              TYPE_EDITORBUTTONSEDGE_282};
    for (int type : edge_types)
        own(object_creators[type - 2]);
    FrameObject *icon = own(create_controlicon_254);
    FrameObject *box = own(create_continuebox_369);
    FrameObject *slider = own(create_editorslider_226);
    // Names shorter than "_edge" are compared whole, so they are answered.
    static const std::string short_name = "edge";
    FrameObject *short_named = own(create_controlicon_254);
    // The object keeps a pointer to the string, not a copy. The string is static so that the
    // pointer still holds when the frame is torn down after this function returns.
    short_named->name = &short_name;
    // The answer follows type numbers 206, 226, 254, 254, 369. The two of type 254 come newest
    // first, so short_named stands before icon although icon was made earlier.
    EXPECT_EQ(ScriptFixture::keep("KS_getbutton", {}),
              handles({button, slider, short_named, icon, box}));
}

TEST_F(AnswerLoops, EveryUnitIsToldToUpdateItsColour)
{
    FrameObject *a = own(create_object000_3);
    FrameObject *b = own(create_level_85);
    // With all three flags off the calls are still expected, so this loop must not depend on a
    // group.
    set_groups(false, false, false);
    select_where(frame.qualifiers[0], is_mine);
    frame.for_each(frame.qualifiers[0], frame.foreach_instance_gridunitcolours,
                   &Frames::foreach_gridunitcolours_32768_2_0);
    const std::string record = ScriptFixture::record();
    // The record joins calls with a semicolon, so one semicolon means exactly two calls, one for
    // each object.
    EXPECT_EQ(std::count(record.begin(), record.end(), ';'), 1) << record;
    EXPECT_EQ(record.substr(0, 17), "updateunitcolour(");
    EXPECT_NE(record.find(",true);updateunitcolour("), std::string::npos) << record;
    // Handles are compared as numbers taken from the stored arguments, since the text record shows
    // them through tostring, which can drop digits. Object a has the lower type number and is
    // called first.
    EXPECT_EQ(ScriptFixture::raw_arg(1, 1), handle(a));
    EXPECT_EQ(ScriptFixture::raw_arg(2, 1), handle(b));
}

TEST_F(AnswerLoops, ClearingTagsSwitchesEveryButtonOffBeforeTellingTheScript)
{
    FrameObject *on = own(create_editoreditorbutton_206);
    set_value(on, Q, 1.0);
    FrameObject *off = own(create_editoreditorbutton_206);
    // Selects afresh on each use, so the second run does not depend on what the first left
    // selected.
    auto clear = [&] {
        select_where(frame.instances[TYPE_EDITOREDITORBUTTON_206], is_mine);
        frame.for_each(frame.instances[TYPE_EDITOREDITORBUTTON_206],
                       frame.foreach_instance_cleartags, &Frames::foreach_cleartags_206_2_0);
    };
    set_groups(false, true, true);
    clear();
    EXPECT_EQ(value(on, Q), 1.0) << "the editor group is off";
    // Besides showing that nothing was called, the empty record means call 1 below is the first
    // call of the second run, without a reset in between.
    EXPECT_EQ(ScriptFixture::record(), "");

    set_groups(true, false, false);
    clear();
    EXPECT_EQ(value(on, Q), 0.0);
    EXPECT_EQ(value(off, Q), 0.0);
    EXPECT_EQ(ScriptFixture::raw_arg(1, 1), handle(off)) << "newest first";
    EXPECT_EQ(ScriptFixture::raw_arg(1, 2), 0.0);
    // The script is told about both buttons, including the one this test never switched on.
    EXPECT_EQ(ScriptFixture::raw_arg(2, 1), handle(on));
    EXPECT_EQ(ScriptFixture::raw_arg(2, 2), 0.0) << "always 0";
}

} // namespace
