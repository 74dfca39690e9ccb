// Written by hand: the for-each bodies that answer the scripts' requests
// for objects with handles as results, and the two that notify the scripts
// once per instance. Names come from the live-object registry, so an
// instance is named only while it lives.
#include "generated/frame1_1.h"

#include "generated/createbyname.h"
#include "game/spine/access.h"
#include "objects/luaext.h"
#include "selection.h"

using namespace sheet;

namespace
{

void answer_in_play(Frames *frame, FrameObject *obj)
{
    if (frame->group_play)
        LuaObject::push_int_return(handle(obj));
}

} // namespace

// The scratch text keeps the name of the last instance walked, matched or
// not.
void Frames::foreach_findunit_editor_32768_2_0()
{
    FrameObject *obj = foreach_instance_findunit_editor;
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    set_string(vars, A, *get_name_from_fixed(handle(obj)));
    if (vars != nullptr && string(vars, A) == LuaObject::get_str(1))
        LuaObject::push_int_return(handle(obj));
}

void Frames::foreach_ks_findlevelunit_32769_2_0()
{
    answer_in_play(this, foreach_instance_ks_findlevelunit);
}

void Frames::foreach_getunits_32769_2_0()
{
    answer_in_play(this, foreach_instance_getunits);
}

void Frames::foreach_findpaths_213_2_0()
{
    answer_in_play(this, foreach_instance_findpaths);
}

void Frames::foreach_findgates_213_2_0()
{
    answer_in_play(this, foreach_instance_findgates);
}

// Buttons and interface objects, but no edge pieces (their names end in
// "_edge").
void Frames::foreach_getbutton_32840_2_0()
{
    FrameObject *obj = foreach_instance_getbutton;
    if (right_string(*get_name_from_fixed(handle(obj)), 5) != "_edge")
        LuaObject::push_int_return(handle(obj));
}

void Frames::foreach_gridunitcolours_32768_2_0()
{
    LuaObject::push_int(handle(foreach_instance_gridunitcolours));
    LuaObject::push_bool(1);
    call_script("updateunitcolour");
}

void Frames::foreach_cleartags_206_2_0()
{
    FrameObject *button = foreach_instance_cleartags;
    if (!group_editor)
        return;
    set_value(button, Q, 0.0);
    LuaObject::push_int(handle(button));
    LuaObject::push_int(value(button, Q));
    call_script("updatebuttoncolour");
}
