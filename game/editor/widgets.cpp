// Written by hand: the loop bodies that keep the editor's composite widgets
// together: thumbnails, letters, texts and icons follow the buttons they
// belong to, hotbar slots are emptied on a script's request, the
// current-object selector finds its button, and slider knobs turn drags into
// values. A part names its owner by handle (or shares a slot number) in an
// alterable value; an owner that is gone moves nothing, one destroyed
// earlier in the tick is still in its list and still leads its parts.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"

#include <algorithm>
#include <cmath>

using namespace sheet;

namespace
{

const int EDITOR_BUTTONS = 7;

void move_onto(FrameObject *obj, FrameObject *owner, double dx, double dy)
{
    obj->set_x(to_int(frame_x(owner) + dx));
    obj->set_y(to_int(frame_y(owner) + dy));
}

} // namespace

// ---- thumbnails and attached objects -----------------------------------------

void Frames::foreach_thumbnails_level_339_2_0()
{
    FrameObject *thumb = foreach_instance_thumbnails_level;
    if (FrameObject *button = listed_owner_in_qualifier(val(thumb, A), EDITOR_BUTTONS))
        move_onto(thumb, button, 0.0, 0.0);
}

void Frames::foreach_thumbnails_321_2_0()
{
    FrameObject *thumb = foreach_instance_thumbnails;
    if (FrameObject *button = listed_owner_in_qualifier(val(thumb, A), EDITOR_BUTTONS))
        move_onto(thumb, button, val(thumb, B), val(thumb, C));
}

void Frames::foreach_sprite_thumbnail_340_2_0()
{
    if (!group_editor)
        return;
    FrameObject *thumb = foreach_instance_sprite_thumbnail;
    FrameObject *button = listed_owner_of_type(val(thumb, A), TYPE_EDITORSPRITEBUTTON_215);
    if (button == nullptr)
        return;
    thumb->set_global_position(frame_x(button), frame_y(button));
    thumb->move_front();
}

void Frames::foreach_sidebar_206_2_0()
{
    FrameObject *button = foreach_instance_sidebar;
    const double own = handle(button);
    if (group_editor)
        each_holding(this, TYPE_LETTER_49, A, own,
                     [&](FrameObject *o) { move_onto(o, button, val(o, D), val(o, E)); });
    if (group_editor)
        each_holding(this, TYPE_HUDCUSTOMTEXT_319, A, own,
                     [&](FrameObject *o) { move_onto(o, button, val(o, E), val(o, F)); });
    if (group_editor)
        each_holding(this, TYPE_EDITOREBUTTONICON_345, A, own,
                     [&](FrameObject *o) { move_onto(o, button, 0.0, 0.0); });
}

void Frames::foreach_hotbar_351_2_0()
{
    if (!group_editor)
        return;
    FrameObject *slot = foreach_instance_hotbar;
    each_holding(this, TYPE_EDITORTHUMBNAILHOTBAR_353, B, val(slot, B), [&](FrameObject *o) {
        o->set_global_position(frame_x(slot), frame_y(slot));
    });
}

void Frames::foreach_removequickbar_351_2_0()
{
    FrameObject *slot = foreach_instance_removequickbar;
    if (str(slot, A) != LuaObject::get_str(1))
        return;
    bool any = false;
    each_holding(this, TYPE_EDITORTHUMBNAILHOTBAR_353, B, val(slot, B),
                 [&](FrameObject *) { any = true; });
    if (!any)
        return;
    set_string(slot, A, std::string());
    val(slot, D) = -1.0;
    val(slot, E) = -1.0;
    each_holding(this, TYPE_EDITORTHUMBNAILHOTBAR_353, B, val(slot, B),
                 [](FrameObject *o) {
                     set_string(o, A, std::string());
                     o->set_visible(false);
                 });
    val(slot, C) = 0.0;
}

// ---- the current-object selector -------------------------------------------

namespace
{

const char TEXT_PREFIX[] = "text_";

// Loads the comma parser with the button's string A, ", " and the pending
// name; false when a holder is missing.
bool load_selector_parser(Frames *frame, FrameObject *button)
{
    auto *parser = static_cast<StringParser *>(frame->instances[TYPE_STRINGPARSERCOMMA_33].back);
    if (parser == nullptr || last(frame, TYPE_DATAEDITOR4_352) == nullptr)
        return false;
    parser->set(str(button, A) + ", " + string(frame, TYPE_DATAEDITOR4_352, C));
    return true;
}

void record_selector_target(Frames *frame, FrameObject *button)
{
    if (FrameObject *target = last(frame, TYPE_DATAEDITOR3_323)) {
        val(target, U) = val(button, G);
        val(target, V) = val(button, H);
        val(target, W) = handle(button);
        set_string(target, G, str(button, A));
    }
    set_string(last(frame, TYPE_DATAEDITOR4_352), C, std::string());
}

} // namespace

void Frames::foreach_positioncurrobjselector_320_2_0()
{
    FrameObject *button = foreach_instance_positioncurrobjselector;
    if (!load_selector_parser(this, button))
        return;
    auto *parser = static_cast<StringParser *>(instances[TYPE_STRINGPARSERCOMMA_33].back);
    const std::string &pending = str(last(this, TYPE_DATAEDITOR4_352), C);
    // Each of the three tests reads the pending name anew: a match clears it.
    const std::string second = parser->get_element(2);
    if (second == pending)
        record_selector_target(this, button);
    if (left_string(pending, 5) == TEXT_PREFIX && second == pending.substr(5))
        record_selector_target(this, button);
    if (left_string(pending, 5) != TEXT_PREFIX && second == TEXT_PREFIX + pending)
        record_selector_target(this, button);
}

void Frames::foreach_positioncurrobjselector2_320_2_0()
{
    load_selector_parser(this, foreach_instance_positioncurrobjselector2);
}

// ---- sliders -----------------------------------------------------------------

namespace
{

double slider_scale(FrameObject *slider)
{
    return double(static_cast<Active *>(slider)->x_scale);
}

} // namespace

void Frames::foreach_sliders_227_2_0()
{
    FrameObject *knob = foreach_instance_sliders;
    const double width_unit = value(this, TYPE_DATASPRITE_252, I);
    FrameObject *slider = listed_owner_of_type(val(knob, B), TYPE_EDITORSLIDER_226);
    if (slider == nullptr)
        return;
    if (flag(knob, 1)) {
        const double u = slider_scale(slider) * width_unit * 100.0;
        const int offset = get_mouse_x() - slider->get_box_index(0);
        const double f = u == 0.0 ? 0.0 : offset * 100.0 / u;
        const double low = val(slider, G), high = val(slider, H);
        double v = low + (high - low) * f;
        v = std::max(low, v);
        v = std::min(high, v);
        val(slider, F) = std::floor(v + 0.5);
    }
    const double span = (val(slider, H) - val(slider, G)) * 100.0;
    const double r = span == 0.0 ? 0.0 : (val(slider, F) - val(slider, G)) * 100.0 / span;
    knob->set_x(to_int(frame_x(slider) + slider_scale(slider) * width_unit * r));
    knob->set_y(frame_y(slider));
    val(knob, R) = frame_x(knob);
    val(knob, S) = frame_y(knob);
}

void Frames::foreach_slider_slide_226_2_0()
{
    FrameObject *slider = foreach_instance_slider_slide;
    const double scroll = value(this, TYPE_DATAEDITOR2_241, Z);
    each_holding(this, TYPE_EDITORSLIDERKNOB_227, B, handle(slider), [&](FrameObject *knob) {
        knob->set_y(to_int(val(slider, S) + scroll));
        val(knob, S) = frame_y(slider);
    });
}
