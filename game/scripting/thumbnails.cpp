// Written by hand: the script-callable functions of the thumbnails, the
// small pictures of the menus and the editor: making one, loading a picture
// into a frame slot, tinting from the palette, raising, showing and hiding
// by group, and removing by group or owner. A picture replaces the image of
// one frame slot of its type, so every thumbnail showing that slot shows it.
// Picture names come from the scripts and go through the path guard.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "pathguard.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace sheet;

namespace
{

// Always treated in this order.
constexpr int THUMBNAIL_TYPES[] = {TYPE_EDITORTHUMBNAILACTIVE_321, TYPE_EDITORTHUMBNAILLEVEL_339,
                                   TYPE_EDITORTHUMBNAILSPRITE_340,
                                   TYPE_EDITORTHUMBNAILHOTBAR_353};

// Loads a picture into a frame slot of the object's type: opaque black is
// transparent. A file that cannot be read leaves the slot's image as it was.
void load_picture(Active *obj, const std::string &path, int direction, int slot)
{
    obj->load(path, 0, direction, slot, Active::CENTRE, Active::CENTRE, Active::CENTRE,
              Active::CENTRE, BaseColor(0, 0, 0, 255));
}

template <class Test, class Act> void each_thumbnail(Frames *f, Test test, Act act)
{
    for (int type : THUMBNAIL_TYPES)
        each_alive(f, type, test, act);
}

void destroy(FrameObject *obj)
{
    obj->destroy();
}

} // namespace

void Frames::KS_thumbnail_groups()
{
    const std::string folder = LuaObject::get_str(1);
    const std::string name = LuaObject::get_str(2);
    const double slot = LuaObject::get_int(3);
    const double x = LuaObject::get_int(4), y = LuaObject::get_int(5);
    const double owner = LuaObject::get_int(6);
    const double column = LuaObject::get_int(7), row = LuaObject::get_int(8);
    const double b = LuaObject::get_int(9), c = LuaObject::get_int(10);
    const std::string group = LuaObject::get_str(11);
    const std::string second = LuaObject::get_str(12);

    Active *thumb =
        static_cast<Active *>(add_object(create_editorthumbnailactive_321(-3, -147), 1));
    select_only(instances[TYPE_EDITORTHUMBNAILACTIVE_321], thumb);
    thumb->set_x(to_int(x));
    thumb->set_y(to_int(y));
    set_value(thumb, A, owner);
    set_string(thumb, A, name);
    // Folder and name run together: the scripts give the folder with its
    // separator.
    std::string path;
    if (guarded_join("./Data\\", folder + name + ".png", path, "KS_thumbnail"))
        load_picture(thumb, path, 0, to_int(slot));
    thumb->set_blend_color(
        palette_colour(this, to_int(std::max(column, 0.0)), to_int(std::max(row, 0.0))));
    set_value(thumb, B, b);
    set_value(thumb, C, c);
    set_value(thumb, E, std::min(1.0, std::fabs(owner - 1.0)));
    set_value(thumb, D, slot);
    set_string(thumb, B, group);
    set_string(thumb, C, second);
    thumb->force_frame(to_int(slot));
}

void Frames::KS_thumbnail_loadimage_groups()
{
    FrameObject *obj = referred(LuaObject::get_int(1));
    Active *thumb = alive(obj) ? dynamic_cast<Active *>(obj) : nullptr;
    if (thumb == nullptr)
        return;
    const int direction = to_int(LuaObject::get_int(2));
    const int slot = to_int(LuaObject::get_int(3));
    const std::string name = LuaObject::get_str(4);
    std::string path;
    if (guarded_join("./", name, path, "KS_thumbnail_loadimage"))
        load_picture(thumb, path, direction, slot);
    thumb->set_direction(direction, true);
    thumb->force_frame(slot);
}

void Frames::KS_thumbnail_updatesprite_groups()
{
    const std::string second = LuaObject::get_str(1);
    const std::string name = LuaObject::get_str(2);
    std::string path;
    if (!guarded_join("./", name, path, "KS_thumbnail_updatesprite"))
        return;
    each_alive(
        this, TYPE_EDITORTHUMBNAILACTIVE_321,
        [&](FrameObject *o) { return str(o, C) == second; },
        [&](FrameObject *o) {
            load_picture(static_cast<Active *>(o), path, 0, to_int(val(o, D)));
        });
}

void Frames::KS_thumbnail_updatecolour_groups()
{
    const std::string second = LuaObject::get_str(1);
    const int column = to_int(LuaObject::get_int(2));
    const int row = to_int(LuaObject::get_int(3));
    const int colour = palette_colour(this, column, row);
    each_thumbnail(
        this, [&](FrameObject *o) { return str(o, C) == second; },
        [&](FrameObject *o) { o->set_blend_color(colour); });
}

void Frames::KS_thumbnail_tofront_hack_groups()
{
    each_alive(
        this, TYPE_EDITORTHUMBNAILACTIVE_321, [](FrameObject *) { return true; },
        [](FrameObject *o) { o->move_front(); });
}

void Frames::KS_clearthumbnail_withowner_groups()
{
    const double owner = LuaObject::get_int(1);
    for (int type : THUMBNAIL_TYPES)
        each_holding(this, type, A, owner, destroy);
}

void Frames::KS_clearthumbnails_groups()
{
    const std::string group = LuaObject::get_str(1);
    auto everything = [](FrameObject *) { return true; };
    if (group.empty()) {
        // The hotbar keeps its thumbnails.
        for (int type : THUMBNAIL_TYPES)
            if (type != TYPE_EDITORTHUMBNAILHOTBAR_353)
                each_alive(this, type, everything, destroy);
    } else {
        each_thumbnail(
            this, [&](FrameObject *o) { return str(o, B) == group; }, destroy);
    }
    if (group == "tutorial") {
        each_alive(this, TYPE_TUTORIALARROWBASE_361, everything, destroy);
        each_alive(this, TYPE_TUTORIALARROWSIDE_362, everything, destroy);
    }
}

void Frames::KS_visible_thumbnail_groups()
{
    const std::string group = LuaObject::get_str(1);
    const double state = LuaObject::get_int(2);
    if (state != 0.0 && state != 1.0)
        return;
    const bool show = state == 1.0;
    each_thumbnail(
        this, [&](FrameObject *o) { return group.empty() || str(o, B) == group; },
        [show](FrameObject *o) { o->set_visible(show); });
}
