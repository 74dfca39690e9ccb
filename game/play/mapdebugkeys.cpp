// Written by hand: the debug keys of level play, each off unless the
// settings file holds 1 for its key: V lists the rules, Ctrl+M forces a
// victory, a click marks a debug point for the scripts, Ctrl+Shift+backslash
// completes every level of the map; "debug_openall" opens every level and
// path.
#include "game/play/play.h"

#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "platform_display.h"

using namespace sheet;

namespace
{

// SDL key codes.
constexpr int KEY_V = 0x76;
constexpr int KEY_M = 0x6D;
constexpr int KEY_BACKSLASH = 0x5C;
constexpr int KEY_LCTRL = 0x400000E0;
constexpr int KEY_LSHIFT = 0x400000E1;

// The debug point's cells are of the original 24 pixels whatever the zoom:
// the scripts divide by the same.
constexpr int DEBUG_CELL = 24;

bool enabled(Frames *f, const char *item)
{
    INI *settings = last<INI>(f, TYPE_INISETTINGS_122);
    return settings != nullptr && settings->get_value_int("settings", item, 0) == 1;
}

// Opens the entries of type whose state is below 2.
bool open_all(Frames *f, int type, bool show)
{
    bool any = false;
    each(
        f, type, [](FrameObject *o) { return has_alterables(o) && val(o, L) < 2.0; },
        [&](FrameObject *) { any = true; });
    if (!any || !enabled(f, "debug_openall") || !in_game(f) || value(general(f), C) != 0.0)
        return false;
    each(
        f, type, [](FrameObject *o) { return has_alterables(o) && val(o, L) < 2.0; },
        [show](FrameObject *o) {
            val(o, L) = 2.0;
            if (show)
                o->set_visible(true);
        });
    return true;
}

} // namespace

void Frames::event_func_1901()
{
    if (!group_play || !enabled(this, "debug") || !is_key_pressed_once(KEY_V) ||
        !platform_has_focus())
        return;
    if (ListObject *list = last<ListObject>(this, TYPE_DEBUGLIST_11))
        list->clear();
    call_script("listrules");
}

void Frames::event_func_1902()
{
    if (!group_play || !enabled(this, "debug") || !is_key_pressed_once(KEY_M) ||
        !is_key_pressed(KEY_LCTRL) || value(editor_data(this), O) == 2.0 || !platform_has_focus())
        return;
    call_script("victory");
    each_of(this, 1, [](FrameObject *o) { set_flag(o, 9, false); });
}

void Frames::event_func_1903()
{
    if (group_play)
        open_all(this, TYPE_LEVEL_85, true);
}

void Frames::event_func_1904()
{
    if (group_play)
        open_all(this, TYPE_PATH_213, false);
}

void Frames::event_func_1905()
{
    if (!group_play || !is_mouse_pressed_once(1) || value(general(this), C) == 5.0 ||
        !enabled(this, "debug"))
        return;
    FrameObject *corner = last(this, TYPE_GAMETOPLEFT_239);
    const int x0 = corner != nullptr ? frame_x(corner) : 0;
    const int y0 = corner != nullptr ? frame_y(corner) : 0;
    LuaObject::push_int((get_mouse_x() - x0) / DEBUG_CELL);
    LuaObject::push_int((get_mouse_y() - y0) / DEBUG_CELL);
    call_script("debugpoint");
}

void Frames::event_func_1906()
{
    if (!group_play || !is_key_pressed(KEY_LCTRL) || !is_key_pressed(KEY_LSHIFT) ||
        !is_key_pressed_once(KEY_BACKSLASH) || value(general(this), C) != 0.0 ||
        !enabled(this, "debug"))
        return;
    ObjectList &levels = instances[TYPE_LEVEL_85];
    select_all(levels);
    for_each(levels, foreach_instance_completeall, &Frames::foreach_completeall_85_2_0);
}
