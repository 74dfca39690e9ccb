// Written by hand: the script-callable functions the menus are built with:
// finding buttons by name or group, clicks, removing a button with its
// parts, disabling buttons and giving them their colours back, button icons,
// the page state of paged menus, and the menu cursor, control hints, text
// widths and debug lines that sit in the same family. Buttons are looked up
// by string 1 (their name) or string 2 (their group).
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/tuvo/tuvo.h"

#include <string>

using namespace sheet;

namespace
{

// Buttons and their parts; the pressable buttons among them.
constexpr int BUTTONS = 7;
constexpr int PRESSABLE = 8;

// Narrows every member list of a qualifier to its living instances that
// pass keep, as a condition on the qualifier does; whether any is left.
template <class Keep> bool select_in(Frames *f, int qualifier, Keep keep)
{
    QualifierList &q = f->qualifiers[qualifier];
    bool any = false;
    for (int n = 0; n < q.count; n++) {
        ObjectList &list = *q.lists[n];
        select_all(list);
        narrow(list, [&](FrameObject *o) { return alive(o) && has_alterables(o) && keep(o); });
        any = any || list.items[0].next != 0;
    }
    return any;
}

bool named(const FrameObject *obj, const std::string &name)
{
    return str(const_cast<FrameObject *>(obj), A) == name;
}

// Value M of every shown pressable button that passes keep becomes the
// state; enabling (state 0) also gives them their normal colour back.
template <class Keep> void set_disabled(Frames *f, Keep keep, double state)
{
    auto shown_kept = [&](FrameObject *o) { return shown(o) && keep(o); };
    each_alive_of(f, PRESSABLE, [&](FrameObject *o) {
        if (has_alterables(o) && shown_kept(o))
            val(o, M) = state;
    });
    if (state == 0.0 && select_in(f, PRESSABLE, shown_kept))
        f->for_each(f->qualifiers[PRESSABLE], f->foreach_instance_enablebuttoncolour,
                    &Frames::foreach_enablebuttoncolour_32825_2_0);
}

} // namespace

void Frames::KS_getbutton_groups()
{
    LuaObject::push_return_table_start();
    const std::string name = LuaObject::get_str(1);
    // An empty name finds nothing, even on buttons that have no name.
    if (select_in(this, BUTTONS, [&](FrameObject *o) { return named(o, name); }) &&
        !name.empty())
        for_each(qualifiers[BUTTONS], foreach_instance_getbutton,
                 &Frames::foreach_getbutton_32840_2_0);
    LuaObject::push_return_table_end();
}

void Frames::KS_getbuttongroup_groups()
{
    LuaObject::push_return_table_start();
    const std::string group = LuaObject::get_str(1);
    if (select_in(this, BUTTONS, [&](FrameObject *o) { return str(o, B) == group; }))
        for_each(qualifiers[BUTTONS], foreach_instance_getbuttongroup,
                 &Frames::foreach_getbuttongroup_32840_2_0);
    LuaObject::push_return_table_end();
}

void Frames::KS_getobjbuttonid_groups()
{
    const std::string name = LuaObject::get_str(1);
    FrameObject *found = nullptr;
    each_alive(
        this, TYPE_EDITOROBJLISTBUTTON_320, [&](FrameObject *o) { return named(o, name); },
        [&](FrameObject *o) {
            if (found == nullptr)
                found = o;
        });
    if (found != nullptr)
        LuaObject::push_int_return(handle(found));
    LuaObject::push_int_return(0);
}

void Frames::KS_buttonclicked_groups()
{
    const std::string name = LuaObject::get_str(1);
    bool clicked = false;
    each_alive(
        this, TYPE_EDITOREDITORBUTTON_206,
        [&](FrameObject *o) { return named(o, name) && val(o, N) > 0.0; },
        [&](FrameObject *) { clicked = true; });
    if (clicked)
        LuaObject::push_bool_return(1);
    LuaObject::push_bool_return(0);
}

void Frames::KS_removebutton_groups()
{
    const std::string name = LuaObject::get_str(1);
    if (select_in(this, PRESSABLE, [&](FrameObject *o) { return shown(o) && named(o, name); }))
        for_each(qualifiers[PRESSABLE], foreach_instance_removebutton,
                 &Frames::foreach_removebutton_32825_2_0);
}

void Frames::KS_disablebutton_groups()
{
    const std::string name = LuaObject::get_str(1);
    const double state = LuaObject::get_int(2);
    set_disabled(this, [&](FrameObject *o) { return named(o, name); }, state);
}

void Frames::KS_disablebuttons_groups()
{
    set_disabled(this, [](FrameObject *) { return true; }, LuaObject::get_int(1));
}

void Frames::KS_buttonicon_groups()
{
    FrameObject *owner = referred(LuaObject::get_int(1));
    if (!alive(owner))
        return;
    const double owner_handle = handle(owner);
    // Read before the icon is made, so a bad argument leaves no half-made
    // icon behind.
    const double shown_frame = LuaObject::get_int(2);
    const std::string name = LuaObject::get_str(3);
    Active *icon = static_cast<Active *>(add_object(create_editorebuttonicon_345(-4, -134), 1));
    select_only(instances[TYPE_EDITOREBUTTONICON_345], icon);
    set_value(icon, A, owner_handle);
    set_value(icon, D, shown_frame);
    set_string(icon, A, name);
    icon->force_frame(to_int(shown_frame));
    icon->set_x(frame_x(owner));
    icon->set_y(frame_y(owner));
    set_value(icon, E, frame_x(icon));
    set_value(icon, F, frame_y(icon));
    icon->move_front();
    LuaObject::push_int_return(handle(icon));
}

void Frames::KS_updatebuttonicon_groups()
{
    const double owner = LuaObject::get_int(1);
    const double shown_frame = LuaObject::get_int(2);
    each_holding(this, TYPE_EDITOREBUTTONICON_345, A, owner, [&](FrameObject *icon) {
        val(icon, D) = shown_frame;
        static_cast<Active *>(icon)->force_frame(to_int(shown_frame));
    });
}

void Frames::KS_setbuttongrid_groups()
{
    FrameObject *obj = referred(LuaObject::get_int(1));
    if (!alive(obj))
        return;
    const double column = LuaObject::get_int(2);
    const double row = LuaObject::get_int(3);
    const std::string text = LuaObject::get_str(4);
    set_value(obj, G, column);
    set_value(obj, H, row);
    set_string(obj, E, text);
}

void Frames::KS_setpagemenu_groups()
{
    FrameObject *pages = last(this, TYPE_DATAEDITOR3_323);
    const std::string menu = LuaObject::get_str(1);
    if (!has_alterables(pages))
        return;
    if (str(pages, D) != menu) {
        set_string(pages, D, menu);
        val(pages, D) = 0.0;
    }
    LuaObject::push_int_return(val(pages, D));
}

void Frames::KS_getpagecount_groups()
{
    TuvoObject *extension = static_cast<TuvoObject *>(last(this, TYPE_TUVOEXTENSION_318));
    if (extension == nullptr)
        return;
    FrameObject *general = last(this, TYPE_DATAGENERAL2_153);
    set_value(general, Z, extension->tuvo.GetLevelListPageCount());
    LuaObject::push_int_return(value(general, Z));
}

void Frames::KS_menuselector_hack_groups()
{
    if (!group_play)
        return;
    set_value(last(this, TYPE_INTROSELECTOR_193), A, LuaObject::get_int(1));
}

void Frames::KS_cursorvisible_groups()
{
    const double state = LuaObject::get_int(1);
    FrameObject *cursor = last(this, TYPE_INTROSELECTOR_193);
    if (cursor == nullptr)
        return;
    if (state == 0.0)
        cursor->set_visible(false);
    if (state == 1.0)
        cursor->set_visible(true);
}

void Frames::KS_clearcontrolicons_groups()
{
    const double group = LuaObject::get_int(1);
    each_holding(this, TYPE_CONTROLICON_254, G, group,
                 [](FrameObject *icon) { icon->destroy(); });
}

void Frames::KS_gettextwidth_groups()
{
    const std::string text = LuaObject::get_str(1);
    const int size = to_int(LuaObject::get_int(2));
    TuvoObject *extension = static_cast<TuvoObject *>(last(this, TYPE_TUVOEXTENSION_318));
    if (extension == nullptr)
        return;
    LuaObject::push_int_return(extension->tuvo.GetTextWidth(text, size));
}

void Frames::KS_alert_groups()
{
    const std::string text = LuaObject::get_str(1);
    ListObject *debug = static_cast<ListObject *>(last(this, TYPE_DEBUGLIST_11));
    if (debug != nullptr)
        debug->add_line("A: " + text);
}
