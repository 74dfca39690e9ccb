// Written by hand: the sixteen events that only the event pass runs (the
// editor-flair clean-up, depth fixes, the debug list window, the input hold
// counter and the map cursor). Each reads single data objects as their
// type's last instance; while one of them does not exist the event does
// nothing.
#include "generated/frame1_1.h"
#include "game/spine/access.h"
#include "game/draworder/draworder.h"

#include "objects/active.h"
#include "objects/ini.h"
#include "objects/listext.h"

using namespace sheet;

namespace
{

ListObject *debug_list(Frames *f)
{
    // The cast relies on this type's list holding nothing but ListObject instances. The result is
    // null while no debug list exists, so each caller tests it before use.
    return static_cast<ListObject *>(f->instances[TYPE_DEBUGLIST_11].back);
}

// Toggles the debug list's flag 1 when the settings' "debug" is 1 and key
// went down this tick.
void toggle_debug_list(Frames *f, int key)
{
    ListObject *list = debug_list(f);
    INI *settings = static_cast<INI *>(f->instances[TYPE_INISETTINGS_122].back);
    if (list == nullptr || settings == nullptr || list->alterables == nullptr)
        return;
    // A missing "debug" entry reads as 0 and keeps the toggle off. Values other than 1 do the
    // same.
    if (settings->get_value_int("settings", "debug", 0) != 1 || !is_key_pressed_once(key))
        return;
    set_flag(list, 1, !flag(list, 1));
}

} // namespace

void Frames::event_func_3586()
{
    draworder::close_level(this);
}

void Frames::event_func_3588()
{
    // This event and event_func_3589 test group_editor in opposite ways, so in one pass only one
    // of the two keys can flip the flag and the flips cannot cancel out.
    if (!group_editor)
        toggle_debug_list(this, 9);
}

void Frames::event_func_3589()
{
    if (group_editor)
        toggle_debug_list(this, 92);
}

void Frames::event_func_3590()
{
    ListObject *list = debug_list(this);
    // Flag 1 is the wanted state and shown() the present one. Acting only when they differ keeps
    // the list from being moved and highlighted again on every tick.
    if (list == nullptr || !flag(list, 1) || shown(list))
        return;
    list->set_visible(true);
    list->disable_focus();
    list->set_global_position(11, 15);
    list->highlight();
}

void Frames::event_func_3591()
{
    ListObject *list = debug_list(this);
    if (list == nullptr || flag(list, 1) || !shown(list))
        return;
    list->set_visible(false);
    list->set_global_position(-219, 12);
    list->dehighlight();
}

void Frames::event_func_3592()
{
    if (ListObject *list = debug_list(this))
        list->scroll_to_end();
}

void Frames::event_func_3593()
{
    ListObject *list = debug_list(this);
    // Without a list the key does nothing at all, so the debug symbols stay too. Whether the list
    // is shown makes no difference.
    if (list == nullptr || !is_key_pressed_once(127))
        return;
    list->clear();
    each(this, TYPE_DEBUGSYMBOL_157, alive, [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_3600()
{
    if (value(this, TYPE_DATAGENERAL_1, C) == 0.0)
        each(this, TYPE_PATH_213, alive, [](FrameObject *o) { o->set_visible(false); });
}

void Frames::event_func_3601()
{
    if (value(this, TYPE_DATAGENERAL_1, C) == 5.0)
        each(this, TYPE_PATH_213, alive, [](FrameObject *o) { o->move_front(); });
}

void Frames::event_func_3602()
{
    each(this, TYPE_EDITORSLIDERKNOB_227, [](FrameObject *o) { return alive(o) && flag(o, 1); },
         [](FrameObject *o) { o->set_direction(2, true); });
}

void Frames::event_func_3603()
{
    // This needs its own test, because the next condition leaves on a C equal to 0 and would let a
    // value that is merely not 0 through.
    if (instances[TYPE_DATAGENERAL_1].back == nullptr)
        return;
    // A NaN counts as not 0.
    if (value(this, TYPE_DATAGENERAL_1, C) == 0.0 || value(this, TYPE_DATAGENERAL3_225, S) != 0.0)
        return;
    each(this, TYPE_EDITORSELECTOR_209, alive, [](FrameObject *o) { o->move_front(); });
}

void Frames::event_func_3605()
{
    const int controls = TYPE_DATACONTROLS_202;
    if (value(this, controls, B) != 0.0 || value(this, controls, C) != 0.0 ||
        value(this, controls, K) != 0.0 || value(this, controls, L) != 0.0 ||
        value(this, TYPE_DATACONTROLSEDITOR2_344, E) != 0.0)
        return;
    double v = value(this, TYPE_DATAGENERAL2_153, V);
    // Both bounds are exclusive: 7.5 becomes 0, while 8, 0 and negative values stay. The unguarded
    // use of back relies on value() giving nothing in this range when the object is missing.
    if (v > 0.0 && v < 8.0)
        instances[TYPE_DATAGENERAL2_153].back->alterables->values[V] = 0.0;
}

void Frames::event_func_3606()
{
    if (value(this, TYPE_DATAEDITOR2_241, J) == 1.0)
        call_script("mapcursor_tofront");
}

void Frames::event_func_3610()
{
    FrameObject *selector = instances[TYPE_EDITORCURROBJLISTSELECTOR_347].back;
    if (selector != nullptr && value(this, TYPE_DATAGENERAL3_225, S) == 0.0)
        selector->move_front();
}

void Frames::event_func_3616()
{
    FrameObject *pause = instances[TYPE_PAUSEMENUBACKGROUND_125].back;
    if (value(this, TYPE_DATAGENERAL_1, C) != 5.0 || pause == nullptr || !shown(pause))
        return;
    // event_func_3603 moves the same selectors to the front when C is not 0 and S is 0. With C at
    // 5 both can apply, and the one that runs last decides the order.
    each(this, TYPE_EDITORSELECTOR_209, alive, [](FrameObject *o) { o->move_back(); });
}

void Frames::event_func_3620()
{
    each(this, TYPE_EDITORFLAIR_364,
         [](FrameObject *o) {
             // The alive test comes first, so the animation state is read from live objects only.
             return alive(o) && static_cast<Active *>(o)->finished_animation == 0;
         },
         [](FrameObject *o) { o->destroy(); });
}
