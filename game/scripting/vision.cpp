// Written by hand: the script-callable functions of vision, the display
// mode in which the level objects of the lower layer values are drawn
// through the distortion effect, the walls among them are handed to the
// scripts and the focus unit is parked off-screen. Every event here belongs
// to the play group and tests its flag anew, so a script called by one
// step that leaves the level stops the steps after it.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "objects/active.h"
#include "objects/luaext.h"

using namespace sheet;

namespace
{

// The distortion effect of the shader framework; 0 is no effect.
constexpr int VISION_EFFECT = 83;
// Set on an object while it carries the vision effect.
constexpr int VISION_FLAG = 20;

bool skipped_kind(const FrameObject *obj)
{
    return value(obj, A) == 4.0;
}

// The unit whose unit id is the focus id, first in selection order.
FrameObject *focus_unit(Frames *f)
{
    const double focus = last_value(f, TYPE_DATASPRITE_252, R);
    return first_in_qualifier(f, 0, [=](FrameObject *o) { return value(o, U) == focus; });
}

} // namespace

void Frames::KS_setupvision_groups()
{
    // Three events, for C of 0, 2 and 3; each reads the object anew.
    for (double c : {0.0, 2.0, 3.0}) {
        if (!group_play)
            return;
        FrameObject *obj = qualifier_by_handle(this, 0, LuaObject::get_int(1));
        if (obj != nullptr && !skipped_kind(obj) && value(obj, C) == c)
            obj->set_direction(8, true);
    }
    if (!group_play)
        return;
    FrameObject *view = last(this, TYPE_DATA3D_366);
    set_value(view, A, last_value(this, TYPE_DATASPRITE_252, U));
    set_value(view, B, 0.0);

    if (!group_play)
        return;
    each_alive(
        this, TYPE_GAMEBORDERCOVER_240, [](FrameObject *o) { return val(o, A) == 0.0; },
        [this](FrameObject *o) {
            Active *cover = static_cast<Active *>(o);
            cover->set_x_scale(2.0f, 0);
            cover->set_x(to_int(width / 2.0 - 264.0 - 120.0 * double(cover->x_scale)));
        });
    if (!group_play)
        return;
    each_alive(
        this, TYPE_GAMEBORDERCOVER_240, [](FrameObject *o) { return val(o, A) == 1.0; },
        [this](FrameObject *o) {
            static_cast<Active *>(o)->set_x_scale(2.0f, 0);
            o->set_x(width / 2 + 264);
        });
    if (!group_play)
        return;
    each_alive(
        this, TYPE_EDGE_75, [](FrameObject *) { return true; },
        [](FrameObject *o) { val(o, O) = 15.0; });

    if (!group_play)
        return;
    each_alive_of(this, 0, [](FrameObject *o) {
        if (value(o, O) <= 15.0 && !skipped_kind(o) && !flag(o, VISION_FLAG)) {
            o->set_shader(VISION_EFFECT);
            set_flag(o, VISION_FLAG, true);
        }
    });
    if (!group_play)
        return;
    each_alive_of(this, 0, [](FrameObject *o) {
        if (value(o, O) > 15.0 && !skipped_kind(o)) {
            o->set_shader(0);
            set_flag(o, VISION_FLAG, false);
        }
    });

    if (!group_play)
        return;
    // The walls, handed to the scripts one by one.
    QualifierList &units = qualifiers[0];
    for (int n = 0; n < units.count; n++) {
        ObjectList &list = *units.lists[n];
        select_all(list);
        narrow(list, [](FrameObject *o) {
            const double layer = value(o, O);
            return alive(o) && layer > 10.0 && layer <= 15.0 && !skipped_kind(o);
        });
    }
    for_each(units, foreach_instance_setupvision_walls,
             &Frames::foreach_setupvision_walls_32768_2_0);

    if (!group_play)
        return;
    each_alive(
        this, TYPE_GAMEBORDERCOVER2_255, [](FrameObject *o) { return val(o, A) == 0.0; },
        [](FrameObject *o) {
            static_cast<Active *>(o)->set_y_scale(1.0f, 0);
            o->set_y(0);
            o->set_x(0);
        });
    if (!group_play)
        return;
    each_alive(
        this, TYPE_GAMEBORDERCOVER2_255, [](FrameObject *o) { return val(o, A) == 1.0; },
        [this](FrameObject *o) {
            Active *cover = static_cast<Active *>(o);
            cover->set_x_scale(1.0f, 0);
            cover->set_y_scale(1.0f, 0);
            cover->set_y(to_int(height - last_value(this, TYPE_DATASPRITE_252, I)));
        });

    if (!group_play)
        return;
    if (FrameObject *focus = focus_unit(this)) {
        const double focus_value = value(focus, F);
        set_value(view, A, focus_value);
        set_value(view, B, 0.0);
        set_value(last(this, TYPE_DATASPRITE_252), U, focus_value);
    }
}

void Frames::KS_setupvision_single_groups()
{
    if (!group_play)
        return;
    FrameObject *obj = qualifier_by_handle(this, 0, LuaObject::get_int(1));
    if (obj == nullptr)
        return;
    obj->set_shader(VISION_EFFECT);
    set_flag(obj, VISION_FLAG, true);
}

void Frames::KS_closevision_groups()
{
    if (!group_play)
        return;
    each_alive_of(this, 0, [](FrameObject *o) {
        if (skipped_kind(o))
            o->destroy();
    });
    if (!group_play)
        return;
    each_alive(
        this, TYPE_EDGE_75, [](FrameObject *) { return true; },
        [](FrameObject *o) { val(o, O) = 20.0; });
    if (!group_play)
        return;
    start_loop(LOOP_BORDERCOVER, 1);
    if (!group_play)
        return;
    const double zoom = last_value(this, TYPE_DATASPRITE_252, C);
    each_alive_of(this, 0, [=](FrameObject *o) {
        static_cast<Active *>(o)->set_scale(float(zoom), 0);
    });
}

void Frames::KS_updatevision_groups()
{
    if (!group_play)
        return;
    const double v = LuaObject::get_int(1);
    FrameObject *view = last(this, TYPE_DATA3D_366);
    set_value(view, A, v);
    set_value(view, B, 0.0);
    set_value(last(this, TYPE_DATASPRITE_252), U, v);
}

void Frames::KS_updatevisionpos_groups()
{
    if (!group_play)
        return;
    FrameObject *sprite = last(this, TYPE_DATASPRITE_252);
    set_value(sprite, S, LuaObject::get_int(1));
    set_value(sprite, T, LuaObject::get_int(2));
    set_value(last(this, TYPE_DATA3D_366), B, 0.0);
    if (!group_play)
        return;
    const double focus = last_value(this, TYPE_DATASPRITE_252, R);
    each_alive_of(this, 0, [=](FrameObject *o) {
        if (value(o, U) != focus)
            return;
        static_cast<Active *>(o)->set_scale(1.0f, 0);
        o->set_visible(false);
        o->set_global_position(-10, -110);
    });
}
