// Written by hand: the for-each bodies over menu buttons and interface
// objects: removing a button with its parts, laying out its edge pieces,
// sliding it with the menu, its custom-font caption, answering the scripts'
// requests for groups and scroll areas, storing slider values and redoing
// the control hints. A part belongs to its button by the handle in its
// value A.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/tuvo/tuvo.h"

using namespace sheet;

namespace
{

constexpr int EDGE_PIECES = 11;

// Every instance of type whose value A refers to owner.
template <class Act> void each_part(Frames *f, int type, FrameObject *owner, Act act)
{
    each(f, type, [&](FrameObject *part) {
        if (refers_to(value(part, A), owner))
            act(part);
    });
}

} // namespace

void Frames::foreach_removebutton_32825_2_0()
{
    FrameObject *button = foreach_instance_removebutton;
    auto destroy = [](FrameObject *part) { part->destroy(); };
    each_part(this, TYPE_LETTER_49, button, destroy);
    each_part(this, TYPE_HUDCUSTOMTEXT_319, button, destroy);
    each_part(this, TYPE_EDITOREBUTTONICON_345, button, destroy);
    each_of(this, EDGE_PIECES, [&](FrameObject *piece) {
        if (refers_to(value(piece, A), button))
            piece->destroy();
    });
    button->destroy();
}

void Frames::foreach_buttonbits_206_2_0()
{
    FrameObject *button = foreach_instance_buttonbits;
    const double unit = value(last(this, TYPE_DATASPRITE_252), I);
    const int bx = frame_x(button), by = frame_y(button);
    each_of(this, EDGE_PIECES, [&](FrameObject *piece) {
        if (!refers_to(value(piece, A), button))
            return;
        piece->set_x(saturate_cast<int>(bx + value(piece, B) * unit * 0.5 * value(piece, D)));
        piece->set_y(saturate_cast<int>(by + value(piece, C) * unit * 0.5 * value(piece, E)));
        piece->blend_color.r = button->blend_color.r;
        piece->blend_color.g = button->blend_color.g;
        piece->blend_color.b = button->blend_color.b;
        piece->set_direction(button->get_direction(), true);
    });
    bool has_shadow = false;
    each_part(this, TYPE_EDITORBUTTONSEDGE_282, button, [&](FrameObject *shadow) {
        has_shadow = true;
        shadow->set_blend_color(palette_colour(this, 0, 3));
        set_value(shadow, P, value(button, Q));
        set_value(shadow, C, flag(button, 18) ? 1.0 : 0.0);
    });
    // Nothing here shows the shadow again once the button is shown.
    if (has_shadow && !shown(button))
        each_part(this, TYPE_EDITORBUTTONSEDGE_282, button, [](FrameObject *shadow) {
            set_value(shadow, C, 1.0);
            shadow->set_visible(false);
        });
}

void Frames::foreach_buttonslide_32825_2_0()
{
    FrameObject *button = foreach_instance_buttonslide;
    FrameObject *menu = last(this, TYPE_DATAEDITOR2_241);
    const double dx = value(menu, Y), dy = value(menu, Z);
    button->set_x(saturate_cast<int>(value(button, R) + dx));
    button->set_y(saturate_cast<int>(value(button, S) + dy));
    each_part(this, TYPE_LETTER_49, button, [&](FrameObject *letter) {
        if (!shown(letter))
            return;
        letter->set_x(saturate_cast<int>(value(letter, F) + dx));
        letter->set_y(saturate_cast<int>(value(letter, G) + dy));
    });
    each_part(this, TYPE_HUDCUSTOMTEXT_319, button, [&](FrameObject *text) {
        if (value(text, C) != 0.0)
            return;
        text->set_x(saturate_cast<int>(value(text, O) + dx));
        text->set_y(saturate_cast<int>(value(text, P) + dy));
    });
}

// Queued for the extension object's draw in the current text colour.
void Frames::foreach_button_customfont_206_2_0()
{
    FrameObject *button = foreach_instance_button_customfont;
    TuvoObject *extension = static_cast<TuvoObject *>(last(this, TYPE_TUVOEXTENSION_318));
    if (extension == nullptr)
        return;
    const double scale = value(last(this, TYPE_DATAGENERAL5_348), J);
    extension->tuvo.DrawCenterText(string(button, E), saturate_cast<int>(scale * 12.0 + 16.0),
                                   frame_x(button), frame_y(button) - 1);
}

// Inside the result table "KS_getbuttongroup" opened.
void Frames::foreach_getbuttongroup_32840_2_0()
{
    LuaObject::push_int_return(handle(foreach_instance_getbuttongroup));
}

// Flag 8 keeps an object from being collected twice.
void Frames::foreach_scrollarea_32840_2_0()
{
    FrameObject *obj = foreach_instance_scrollarea;
    set_flag(obj, 8, true);
    LuaObject::push_int(handle(obj));
}

void Frames::foreach_setslider_227_2_0()
{
    FrameObject *knob = foreach_instance_setslider;
    const double owner = value(knob, B);
    FrameObject *slider = nullptr;
    each(this, TYPE_EDITORSLIDER_226, [&](FrameObject *s) {
        if (refers_to(owner, s))
            slider = s;
    });
    if (slider == nullptr)
        return;
    set_flag(knob, 1, false);
    INI *settings = static_cast<INI *>(last(this, TYPE_INISETTINGS_122));
    if (settings != nullptr)
        settings->set_value_int("settings", string(slider, A),
                                saturate_cast<int>(value(slider, F)));
}

void Frames::foreach_resetcontrolindicators_254_2_0()
{
    LuaObject::push_int(handle(foreach_instance_resetcontrolindicators));
    call_script("rewritecontrolicontext");
}
