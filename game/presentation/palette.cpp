// Written by hand: the for-each bodies that colour objects from the
// palette. A colour text is a palette cell "x,y" or a colour name that the
// script global "getuicolour" turns into a cell (its results 1 and 2).
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "objects/luaext.h"

using namespace sheet;

namespace
{

// The palette colour of the cell the most recent script call returned.
int answered_colour(Frames *frame)
{
    return returned_palette_colour(frame);
}

} // namespace

void Frames::foreach_enablebuttoncolour_32825_2_0()
{
    FrameObject *button = foreach_instance_enablebuttoncolour;
    button->set_blend_color(cell_colour(this, string(button, D)));
}

void Frames::foreach_updatelevelcolours_85_2_0()
{
    FrameObject *level = foreach_instance_updatelevelcolours;
    level->set_blend_color(cell_colour(this, string(level, J)));
}

void Frames::foreach_levelparticlecolour_224_2_0()
{
    FrameObject *particle = foreach_instance_levelparticlecolour;
    particle->set_blend_color(cell_colour(this, string(particle, J)));
}

// An empty colour text takes the colour "editorui", a name (a text of at
// most one piece) the colour of that name, a cell that cell; a switched-on
// toggle button then takes "toggle_on" instead. Each step reads the text and
// the parser afresh: a script called by an earlier step may have changed
// them.
void Frames::foreach_editoruicolours_32840_2_0()
{
    FrameObject *obj = foreach_instance_editoruicolours;
    StringParser *parser = comma_parser(this);
    if (parser == nullptr)
        return;
    if (string(obj, D).empty()) {
        parser->set(string(obj, D));
        LuaObject::push_str("editorui");
        call_script("getuicolour");
    }
    if (!string(obj, D).empty())
        parser->set(string(obj, D));
    if (!string(obj, D).empty() && parser->get_count() <= 1) {
        LuaObject::push_str(string(obj, D));
        call_script("getuicolour");
    }
    if (parser->get_count() <= 1)
        obj->set_blend_color(answered_colour(this));
    if (!string(obj, D).empty() && parser->get_count() >= 2)
        obj->set_blend_color(palette_colour(this, element_int(parser, 1), element_int(parser, 2)));
    auto toggled_on = [obj] {
        return obj->type_id == TYPE_EDITOREDITORBUTTON_206 && value(obj, Q) == 1.0;
    };
    if (toggled_on()) {
        LuaObject::push_str("toggle_on");
        call_script("getuicolour");
    }
    if (toggled_on())
        obj->set_blend_color(answered_colour(this));
}

// Flag 1 keeps the starting event from colouring the object again.
void Frames::foreach_colourize_32806_2_0()
{
    FrameObject *obj = foreach_instance_colourize;
    LuaObject::push_str(string(obj, A));
    LuaObject::push_str(string(obj, B));
    call_script("getuicolour");
    obj->set_blend_color(answered_colour(this));
    set_flag(obj, 1, true);
}
