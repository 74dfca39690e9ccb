// Written by hand: the for-each bodies over a level's objects: tile changes,
// position correction, vision walls, hard-coded removals, edge clearing in
// the editor, decorations that follow their unit and blocked markers that
// follow their unit's visibility.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "objects/luaext.h"

#include <cmath>

using namespace sheet;

void Frames::foreach_changetiles_32768_2_0()
{
    LuaObject::push_int(handle(foreach_instance_changetiles));
    call_script("dochanges");
}

void Frames::foreach_poscorrect_32768_2_0()
{
    if (!group_play)
        return;
    FrameObject *unit = foreach_instance_poscorrect;
    FrameObject *general2 = last(this, TYPE_DATAGENERAL2_153);
    if (general2 == nullptr)
        return;
    // Each event reads K afresh: the first call may change it.
    if (value(unit, K) == 0.0 && !flag(unit, 15)) {
        LuaObject::push_int(handle(unit));
        LuaObject::push_int(value(general2, D));
        LuaObject::push_int(value(general2, M));
        LuaObject::push_float(0.0);
        call_script("poscorrect");
    }
    if (value(unit, K) == 1.0 && !flag(unit, 15)) {
        // Hundredths of a second, in steps of 0.1; at exactly 90 and 270 the
        // wobble is 0 rather than the cosine's rounding residue.
        double t = to_int(frame_time * 1000.0) * 0.1;
        double wobble =
            (t == 90.0 || t == 270.0) ? 0.0 : std::cos(t / 57.29577951308232) * 4.0;
        LuaObject::push_int(handle(unit));
        LuaObject::push_int(value(general2, D));
        LuaObject::push_int(value(general2, M));
        LuaObject::push_float(wobble);
        call_script("poscorrect");
    }
}

void Frames::foreach_setupvision_walls_32768_2_0()
{
    FrameObject *unit = foreach_instance_setupvision_walls;
    if (!group_play || value(unit, A) == 4.0)
        return;
    LuaObject::push_int(handle(unit));
    call_script("setupvision_wall");
}

void Frames::foreach_remove_hardcoded_32768_2_0()
{
    if (group_play)
        foreach_instance_remove_hardcoded->destroy();
}

void Frames::foreach_clearedgeunits_32768_2_0()
{
    FrameObject *unit = foreach_instance_clearedgeunits;
    if (!group_editor || flag(unit, 15))
        return;
    // The object the editor keeps (N) is never cleared; without one nothing is.
    FrameObject *kept = referred(last_value(this, TYPE_DATAEDITOR_194, N));
    if (kept == nullptr || kept == unit)
        return;
    LuaObject::push_int(handle(unit));
    LuaObject::push_int(value(unit, D));
    LuaObject::push_int(value(unit, E));
    LuaObject::push_nil();
    LuaObject::push_bool(1);
    call_script("removetile");
    call_script("resetundo_editor");
}

void Frames::foreach_decor_328_2_0()
{
    if (!group_play)
        return;
    FrameObject *decor = foreach_instance_decor;
    if (FrameObject *unit = referred_in(value(decor, A), 0)) {
        value(decor, F) = value(unit, F);
        decor->set_x(frame_x(unit));
        decor->set_y(frame_y(unit));
        decor->set_direction(to_int(value(decor, F) * 8.0), true);
        value(decor, N) = value(unit, O);
        value(decor, M) = value(unit, K);
        value(decor, C) = 1.0;
    }
    // The offset of the decoration's own direction, whether or not its unit
    // was found.
    static const Letter offsets[4][2] = {{D, E}, {G, H}, {I, J}, {K, L}};
    for (int dir = 0; dir < 4; dir++) {
        if (value(decor, F) != double(dir))
            continue;
        decor->set_x(to_int(frame_x(decor) + value(decor, offsets[dir][0])));
        decor->set_y(to_int(frame_y(decor) + value(decor, offsets[dir][1])));
    }
    FrameObject *unit = referred_in(value(decor, A), 0);
    if (unit != nullptr && value(decor, B) == 0.0) {
        set_string(unit, H, std::string());
        decor->destroy();
    }
}

void Frames::foreach_blockeffect_237_2_0()
{
    if (!group_play)
        return;
    FrameObject *marker = foreach_instance_blockeffect;
    FrameObject *unit = referred_in(value(marker, B), 1);
    if (unit != nullptr && shown(unit) && !shown(marker))
        marker->set_visible(true);
    // Read again: the marker may just have been shown.
    unit = referred_in(value(marker, B), 1);
    if (unit != nullptr && !shown(unit) && shown(marker))
        marker->set_visible(false);
}
