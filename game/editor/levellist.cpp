// Written by hand: a world's level list in the editor. The highlight slides
// halfway to its level button each tick and the level's name is redrawn;
// the "setstart" and "setmap" modes show their marker on the highlighted
// level and end with a click beside the buttons (which clears the world's
// first level or start map), a right click or the back action; outside a
// mode each marker sits on the level it marks. The gamepad deletes, makes a
// new level and searches; a typed key is offered to the search. Loop
// "basicworlddata" takes the world's author and marked levels.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/menus/menu.h"
#include "game/editor/search.h"
#include "objects/active.h"
#include "objects/editext.h"
#include "objects/ini.h"
#include "objects/luaext.h"

#include <cmath>
#include <string>

using namespace sheet;

namespace sheet
{

// Only prepares the question; nothing is deleted here. The button's A goes into the edited level's
// name (string D) and its handle into the shared holder, so both are in place before the
// "deleteconfirm" submenu opens. Strings and values are separate slots, so string D here has
// nothing to do with the value D set by open_name_entry.
void ask_to_delete_level(Frames *f, FrameObject *button)
{
    FrameObject *ed = last(f, TYPE_DATAEDITOR_194), *e2 = last(f, TYPE_DATAEDITOR2_241);
    set_string(ed, D, str(button, A));
    set_value(ed, H, 5.0);
    // With H also set on the first object, unlocked() is false from here on, so the delete,
    // new-level and search handlers cannot fire again over the prompt.
    set_value(e2, H, 1.0);
    set_value(e2, L, 1.0);
    set_value(last(f, TYPE_DATAVARS_55), A, handle(button));
    set_value(e2, B, 0.0);
    set_value(e2, C, 1.0);
    LuaObject::push_str("deleteconfirm");
    f->call_script("submenu");
}

} // namespace sheet

namespace
{

constexpr int MENU_BUTTONS = 8;
// Values of the mode; 0 means no mode. They must keep the order of the names in mode_selection,
// which uses the mode as an index.
constexpr double SET_START = 1.0, SET_MAP = 2.0;

FrameObject *editor(Frames *f)
{
    return last(f, TYPE_DATAEDITOR_194);
}
FrameObject *editor2(Frames *f)
{
    return last(f, TYPE_DATAEDITOR2_241);
}
FrameObject *highlight(Frames *f)
{
    return last(f, TYPE_EDITORTILEPLACER_195);
}
FrameObject *controls3(Frames *f)
{
    return last(f, TYPE_DATACONTROLSEDITOR3_363);
}
FrameObject *start_marker(Frames *f)
{
    return last(f, TYPE_EDITORSTARTSELECTOR_207);
}
FrameObject *map_marker(Frames *f)
{
    return last(f, TYPE_EDITORMAPSELECTOR_341);
}

double mode(Frames *f)
{
    return value(editor(f), B);
}

bool tutorial_off(Frames *f)
{
    return last_value(f, TYPE_DATAEDITOR4_352, W) == 0.0;
}

// The editor flag is tested first, so the editor object is not read while the group is off.
bool in_level_list(Frames *f)
{
    return f->group_editor && string(editor(f), C) == "level";
}

// Both locks open: the menu lock and the press latch.
bool unlocked(Frames *f)
{
    return value(editor(f), H) == 0.0 && value(editor2(f), H) == 0.0;
}

// The name of the button last pressed, matched against a button's string A. This is a reference
// into the object, so copy it if it must outlast a change there.
const std::string &pressed(Frames *f)
{
    return string(editor2(f), C);
}

// The first of the level buttons that pass test, in selection order.
template <class Test> FrameObject *first_button(Frames *f, Test test)
{
    FrameObject *found = nullptr;
    // The lambdas cannot break off the pass, so once found is set the filter turns down the rest.
    // This relies on a match being handled before the next object is tested.
    each_alive(
        f, TYPE_EDITORLEVELBUTTON_203,
        [&](FrameObject *o) { return found == nullptr && test(o); },
        [&](FrameObject *o) { found = o; });
    return found;
}

// The level button the highlight's F names, or null.
FrameObject *highlighted(Frames *f)
{
    FrameObject *h = highlight(f);
    if (h == nullptr)
        return nullptr;
    FrameObject *button = object_by_handle(f, val(h, F));
    // F is a handle stored earlier by event_func_1987, and it may no longer name a level button.
    // The type and the alterables are therefore checked before callers read any values through it.
    return button != nullptr && button->type_id == TYPE_EDITORLEVELBUTTON_203 &&
                   has_alterables(button)
               ? button
               : nullptr;
}

// Sets only the target cell (D and E); event_func_1987 does the moving. With no button given, the
// old target stays.
void aim_highlight(Frames *f, FrameObject *button)
{
    FrameObject *h = highlight(f);
    if (h == nullptr || button == nullptr)
        return;
    val(h, D) = val(button, D);
    val(h, E) = val(button, E);
}

// Sends the three choices and the chosen position, counted from 1: mode 0 selects the empty entry,
// mode 2 gives 3, "setmap". It reads the mode from the editor object, so change B before calling
// it.
void mode_selection(Frames *f)
{
    LuaObject::push_table_start();
    LuaObject::push_str("");
    LuaObject::push_str("setstart");
    LuaObject::push_str("setmap");
    LuaObject::push_table_end();
    LuaObject::push_int(int(mode(f)) + 1);
    f->call_script("makeselection");
}

// Ends the mode and keeps the world's marks as they were, unlike clear_mark.
void leave_mode(Frames *f)
{
    set_value(editor(f), H, 5.0);
    set_value(editor(f), B, 0.0);
    mode_selection(f);
}

bool over_menu_button(Frames *f)
{
    bool over = false;
    each_of(f, MENU_BUTTONS,
            [&](FrameObject *o) { over = over || (alive(o) && o->mouse_over()); });
    return over;
}

// A left click beside the buttons in a mode: the world loses that mark.
void clear_mark(Frames *f, double in_mode, FrameObject *marker, const char *key)
{
    if (!in_level_list(f) || !tutorial_off(f) || mode(f) != in_mode ||
        !is_mouse_pressed_once(1) || over_menu_button(f))
        return;
    // The marker's own copy of the name goes too, or marker_on_its_level would put it back on the
    // old level once the mode ends.
    if (marker != nullptr)
        set_string(marker, A, std::string());
    if (INI *world = last<INI>(f, TYPE_INIMAP_86))
        world->set_string("general", key, std::string());
    set_value(editor(f), B, 0.0);
    mode_selection(f);
}

// Without a button the marker stays where it is, which is outside the frame if event_func_1997 has
// just parked it.
void show_marker_at(FrameObject *marker, FrameObject *button)
{
    if (marker == nullptr || button == nullptr)
        return;
    marker->set_global_position(frame_x(button), frame_y(button));
    marker->set_visible(true);
}

// In a mode the marker follows the highlighted button while it is under
// the mouse or just pressed.
void follow_highlight(Frames *f, double in_mode, FrameObject *marker, bool by_press)
{
    if (!in_level_list(f) || !tutorial_off(f) || mode(f) != in_mode)
        return;
    FrameObject *button = highlighted(f);
    if (button == nullptr)
        return;
    if (by_press ? str(button, A) == pressed(f) : button->mouse_over())
        show_marker_at(marker, button);
}

// Skipped in the marker's own mode, where follow_highlight places it. In mode 1 the map marker
// thus still sits on its level while the start marker follows the highlight.
void marker_on_its_level(Frames *f, double its_mode, FrameObject *marker)
{
    if (!in_level_list(f) || marker == nullptr || string(marker, A).empty() ||
        mode(f) == its_mode)
        return;
    const std::string level = string(marker, A);
    show_marker_at(marker,
                   first_button(f, [&](FrameObject *o) { return str(o, A) == level; }));
}

// The purpose must be stored first, because the loop runs within this call. Here 3 is used for a
// new level and 13 for the search.
void open_name_entry(Frames *f, double purpose)
{
    set_value(editor(f), D, purpose);
    f->start_loop(LOOP_GIVENAME, 1);
}

} // namespace

void Frames::event_func_1985()
{
    if (in_level_list(this))
        aim_highlight(this, first_button(this, [&](FrameObject *o) {
                          return str(o, A) == pressed(this);
                      }));
}

// With the keyboard or gamepad cursor, hovering leaves the highlight.
void Frames::event_func_1986()
{
    if (!in_level_list(this) || last_value(this, TYPE_DATACONTROLSEDITOR_343, C) != 0.0 ||
        !tutorial_off(this))
        return;
    aim_highlight(this,
                  first_button(this, [](FrameObject *o) { return o->mouse_over(); }));
}

void Frames::event_func_1987()
{
    FrameObject *h = highlight(this);
    if (!in_level_list(this) || h == nullptr)
        return;
    // The target is found by cell, not by handle, so whatever set D and E last decides where the
    // highlight goes.
    FrameObject *button = first_button(this, [&](FrameObject *o) {
        return val(o, D) == val(h, D) && val(o, E) == val(h, E);
    });
    if (button == nullptr)
        return;
    const double x = frame_x(h), y = frame_y(h);
    // Half the remaining distance each time: from x 100 to a button at 200 it goes to 150, then
    // 175.
    h->set_global_position(to_int(x + (frame_x(button) - x) * 0.5),
                           to_int(y + (frame_y(button) - y) * 0.5));
    // Until this is stored, highlighted() still returns the previous button, so the name, delete
    // and marker code follow the aim only after this step.
    val(h, F) = handle(button);
}

// Removes the letters of the name drawn before; since it is drawn again every tick, copies would
// otherwise pile up.
void Frames::event_func_1988()
{
    if (!in_level_list(this) || last_value(this, TYPE_DATAGENERAL4_259, W) != 0.0)
        return;
    each_alive(
        this, TYPE_LETTER_49, [](FrameObject *o) { return str(o, A) == "leveltext"; },
        [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_1989()
{
    if (!in_level_list(this))
        return;
    // These objects carry the tag in string B, where the letters have it in A.
    each_alive(
        this, TYPE_HUDCUSTOMTEXT_319,
        [](FrameObject *o) { return str(o, B) == "leveltext"; },
        [](FrameObject *o) { o->destroy(); });
}

// The highlighted level's name, drawn again every tick.
void Frames::event_func_1990()
{
    FrameObject *button = highlighted(this);
    if (!in_level_list(this) || button == nullptr || !alive(button) || !shown(button) ||
        !tutorial_off(this))
        return;
    LuaObject::push_str(str(button, C));
    call_script("levelname_old");
}

// The highlighted button must also be the pressed one, so a highlight moved by the mouse alone
// cannot pick the level to delete.
void Frames::event_func_1991()
{
    FrameObject *button = highlighted(this);
    if (!in_level_list(this) || !tutorial_off(this) || !unlocked(this) ||
        button == nullptr || str(button, A) != pressed(this) ||
        value(controls3(this), J) != 1.0)
        return;
    ask_to_delete_level(this, button);
}

void Frames::event_func_1992()
{
    clear_mark(this, SET_START, start_marker(this), "firstlevel");
}

void Frames::event_func_1993()
{
    // In the world file "start" is the start map, while the first level is under "firstlevel";
    // loop_basicworlddata reads the same two keys.
    clear_mark(this, SET_MAP, map_marker(this), "start");
}

// The gamepad's new-level button, when the menu offers "newlevel".
void Frames::event_func_1994()
{
    if (!in_level_list(this) || value(controls3(this), S) != 1.0 || !unlocked(this) ||
        mode(this) != 0.0 || last_value(this, TYPE_DATAGENERAL4_259, X) != 0.0)
        return;
    bool offered = false;
    // The gamepad may do only what the menu shows: a living "newlevel" button with M at 0 is
    // required.
    each_alive(
        this, TYPE_EDITOREDITORBUTTON_206,
        [](FrameObject *o) { return str(o, A) == "newlevel" && val(o, M) == 0.0; },
        [&](FrameObject *) { offered = true; });
    if (!offered)
        return;
    set_value(editor(this), H, 5.0);
    open_name_entry(this, 3.0);
    set_value(editor(this), B, 0.0);
    set_value(editor2(this), H, 1.0);
}

void Frames::event_func_1995()
{
    if (in_level_list(this) && tutorial_off(this) && is_mouse_pressed_once(3) &&
        value(editor(this), H) == 0.0 && mode(this) > 0.0)
        leave_mode(this);
}

void Frames::event_func_1996()
{
    FrameObject *controls = last(this, TYPE_DATACONTROLS_202);
    // Only the menu lock is tested, not the press latch, so a latched press does not keep the
    // player in a mode.
    if (in_level_list(this) && tutorial_off(this) && value(editor(this), H) == 0.0 &&
        mode(this) > 0.0 && (value(controls, F) == 1.0 || value(controls, G) == 1.0))
        leave_mode(this);
}

void Frames::event_func_1997()
{
    if (!group_editor)
        return;
    for (FrameObject *marker : {start_marker(this), map_marker(this)}) {
        if (marker == nullptr)
            continue;
        // Parks both markers above the frame's top edge. The handlers below bring back those that
        // have a place, so this must run before them; a marker without a level stays out of sight.
        marker->set_global_position(55, -88);
        marker->move_front();
    }
}

void Frames::event_func_1998()
{
    follow_highlight(this, SET_START, start_marker(this), false);
}
// The same marker as the hover case, placed by press, so the mode also works when the mouse is not
// over the button.
void Frames::event_func_1999()
{
    follow_highlight(this, SET_START, start_marker(this), true);
}
void Frames::event_func_2000()
{
    follow_highlight(this, SET_MAP, map_marker(this), false);
}
void Frames::event_func_2001()
{
    follow_highlight(this, SET_MAP, map_marker(this), true);
}
void Frames::event_func_2002()
{
    marker_on_its_level(this, SET_START, start_marker(this));
}
void Frames::event_func_2003()
{
    marker_on_its_level(this, SET_MAP, map_marker(this));
}

void Frames::event_func_2004()
{
    if (!in_level_list(this) || value(controls3(this), K) != 1.0 || !tutorial_off(this) ||
        !unlocked(this))
        return;
    set_value(editor(this), H, 5.0);
    // The box gets its text before the name entry opens, so the entry starts from the string in D.
    if (EditObject *box = last<EditObject>(this, TYPE_EDITORNAMING_87))
        box->set_text(string(editor2(this), D));
    open_name_entry(this, 13.0);
    set_value(editor2(this), H, 1.0);
}

// A typed key is offered to the search.
void Frames::event_func_2005()
{
    // A last_key of -1 means no key was typed.
    if (!in_level_list(this) || last_key == -1 || !tutorial_off(this) ||
        value(editor(this), H) != 0.0)
        return;
    offer_typed_key(this);
}

void Frames::loop_basicworlddata_0()
{
    INI *world = last<INI>(this, TYPE_INIMAP_86);
    if (world == nullptr)
        return;
    set_string(editor2(this), I, world->get_string("general", "author"));
    FrameObject *start = start_marker(this), *map = map_marker(this);
    if (start != nullptr) {
        // An empty name here means no mark, and marker_on_its_level then leaves the marker parked.
        set_string(start, A, world->get_string("general", "firstlevel"));
        start->set_blend_color(palette_colour(this, 4, 2));
    }
    if (map != nullptr) {
        set_string(map, A, world->get_string("general", "start"));
        map->set_blend_color(palette_colour(this, 2, 4));
    }
}
