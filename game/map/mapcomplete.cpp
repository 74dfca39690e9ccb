// Written by hand: the bodies of the map completion counting loops. They
// count the enterable levels of the map shown into value A of the vars
// holder and the completed ones (save state 3) into its value B; the map
// "106level" of world "tuvo" holds two level icons that never count.
#include "generated/frame1_1.h"

#include "generated/intern0.h"
#include "game/spine/access.h"
#include "objects/ini.h"

using namespace sheet;

namespace
{

constexpr int COMPLETED = 3;

bool excluded(const FrameObject *obj)
{
    return flag(obj, 14) || flag(obj, 15);
}

// The save's state of the instance's level (its string D) in the current
// world (the general holder's string B) is exactly 3; no save, no state.
bool completed(Frames *f, const FrameObject *obj)
{
    INI *save = static_cast<INI *>(last(f, TYPE_INISAVE_72));
    if (save == nullptr)
        return false;
    const std::string &world = string(last(f, TYPE_DATAGENERAL_1), B);
    return save->get_value_int(world, string(obj, D), 0) == COMPLETED;
}

// The world is "tuvo", the map "106level" and the icon's level is level.
bool uncounted_icon(Frames *f, const FrameObject *obj, const std::string &level)
{
    const FrameObject *general = last(f, TYPE_DATAGENERAL_1);
    return string(general, B) == str_tuvo_4 && string(general, C) == str_106level_205 &&
           string(obj, D) == level;
}

void add(Frames *f, Letter counter, double delta)
{
    FrameObject *vars = last(f, TYPE_DATAVARS_55);
    set_value(vars, counter, value(vars, counter) + delta);
}

} // namespace

void Frames::foreach_mapcompletecheck_32769_2_0()
{
    if (!group_play)
        return;
    FrameObject *obj = foreach_instance_mapcompletecheck;
    if (group_play && !excluded(obj))
        add(this, A, 1.0);
    if (group_play && uncounted_icon(this, obj, str_264level_201) && !excluded(obj))
        add(this, A, -1.0);
    if (group_play && uncounted_icon(this, obj, str_283level_207) && !excluded(obj))
        add(this, A, -1.0);
    if (group_play && !excluded(obj) && completed(this, obj))
        add(this, B, 1.0);
    if (group_play && uncounted_icon(this, obj, str_264level_201) && !excluded(obj) &&
        completed(this, obj))
        add(this, B, -1.0);
    if (group_play && uncounted_icon(this, obj, str_283level_207) && !excluded(obj) &&
        completed(this, obj))
        add(this, B, -1.0);
}

void Frames::foreach_mapcompletecheck_special_32769_2_0()
{
    if (!group_play)
        return;
    FrameObject *obj = foreach_instance_mapcompletecheck_special;
    // Only flag 14 excludes a special.
    if (group_play && string(obj, B) == str_level_11 && !flag(obj, 14))
        add(this, A, 1.0);
    if (group_play && string(obj, B) == str_level_11 && !string(obj, D).empty() &&
        completed(this, obj) && !flag(obj, 14))
        add(this, B, 1.0);
}
