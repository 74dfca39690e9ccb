// Written by hand: the button events of a world map's two object menus in
// the editor. "addlevel" edits one level icon (the level it leads to,
// chosen from the level list, its number and number style, its colours,
// its state, its removal); "setpath" edits one path through three working
// values that the map's per-tick events copy into it. Each is one entry of
// the "buttonpress" pass, acting only on its menu and button while the
// press is unhandled and the menu delay has run out.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "game/editorbuttons/buttons.h"
#include "game/editorbuttons/levelmenus.h"
#include "game/menus/menus.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "pathguard.h"

#include <algorithm>
#include <initializer_list>
#include <string>

using namespace sheet;
using namespace sheet::buttons;

namespace
{

const char ADDLEVEL[] = "addlevel";
const char LEVELSELECT[] = "levelselect";
const char SETPATH[] = "setpath";
const std::string WORLDS = "./Data\\Worlds\\";

// Where the palette markers wait while no colour is being picked.
constexpr int PARKED_X = 98, PARKED_Y = -57;
// The upper clamp in step_number; the lower one there is 0.
constexpr double HIGHEST_NUMBER = 99.0;

// ---- the edited icon and its number display ---------------------------------------

FrameObject *edited_icon(Frames *f)
{
    // Resolved afresh from the stored handle on each call, so callers must test for null.
    // leave_for_canvas zeroes that handle, so anything needed from the icon has to be read before
    // it runs.
    return owner_of_type(value(editor(f), M), TYPE_LEVEL_85);
}

bool is_display(FrameObject *o)
{
    // Tells the menu's own number display from other objects of the same type; the helpers below
    // act only on objects that pass this.
    return val(o, A) == 0.0;
}

template <class Act> void each_display(Frames *f, Act act)
{
    each_alive(f, TYPE_EDITORLEVELNUM_152, is_display, act);
}

// Serves as a precondition: events that need the display leave the press unhandled when none is
// living.
bool has_display(Frames *f)
{
    bool found = false;
    each_display(f, [&](FrameObject *) { found = true; });
    return found;
}

void set_all_shown(Frames *f, int type, bool on)
{
    each(f, type, [on](FrameObject *o) { o->set_visible(on); });
}

void destroy_all(Frames *f, int type)
{
    // Objects already destroyed are skipped, so destroy is not called on them a second time.
    each(f, type, [](FrameObject *o) {
        if (alive(o))
            o->destroy();
    });
}

// Closes an event that acted: the lock makes ready fail for the later events of the pass, and the
// cooldown holds off the next press for 5 ticks. Call it only after ready has been tested, since
// ready is false from then on.
void handled(Frames *f)
{
    lock(f);
    cool(f);
}

// The colour pick's markers leave the screen with the menu.
void park_markers(Frames *f)
{
    for (int type : {TYPE_EDITORPALETTEPICKER_208, TYPE_EDITORPALETTEPICKER2_268})
        each(f, type, [](FrameObject *p) {
            p->set_visible(false);
            p->set_global_position(PARKED_X, PARKED_Y);
        });
}

// The menu's colour choices, its number display and its backdrop go; the
// canvas cursor comes back on the cell under the mouse.
void leave_for_canvas(Frames *f)
{
    // This starts the cooldown but does not lock the press, so the callers lock it themselves.
    destroy_all(f, TYPE_EDITORCOLOURSELECTOR_334);
    each_display(f, destroy);
    set_all_shown(f, TYPE_PAUSEMENUBACKGROUND_125, false);
    set_value(editor(f), M, 0.0);
    cool(f);
    if (FrameObject *cur = cursor(f)) {
        // The cursor is moved to the mouse's cell before it is shown, so it does not appear at its
        // old place.
        mouse_cell(f, cur);
        set_value(cur, G, 1.0);
        cur->set_visible(true);
    }
}

// The order matters: make_selection takes an index from 1 into this list, so "l3" must stay third
// to match the position 3 its event passes.
const std::initializer_list<const char *> STYLES = {"l1", "l2", "l3", "l4", "l5"};
const std::initializer_list<const char *> STATES = {"s1", "s2", "s3"};

// "l1" to "l4": the number shown in style C from 0 again, "l1" showing none.
void number_style(Frames *f, const char *button, double style, double position)
{
    if (!ready(f, ADDLEVEL, button) || !has_display(f))
        return;
    // A style of -2 hides the display, and other styles show it. "l3", for example, passes style 1
    // and position 3: the display takes style 1, becomes visible and restarts at 0, and the third
    // entry is marked.
    each_display(f, [style](FrameObject *d) {
        set_value(d, C, style);
        d->set_visible(style != -2.0);
        set_value(d, B, 0.0);
    });
    make_selection(f, STYLES, position);
    handled(f);
}

void step_number(Frames *f, const char *button, double by)
{
    if (!ready(f, ADDLEVEL, button) || !has_display(f))
        return;
    each_display(f, [by](FrameObject *d) {
        // Clamped to 0 through 99 rather than wrapped: 95 with a step of 10 gives 99, and 3 with a
        // step of -10 gives 0.
        set_value(d, B, std::min(HIGHEST_NUMBER, std::max(0.0, val(d, B) + by)));
    });
    handled(f);
}

void pick_colour(Frames *f, const char *button, double position)
{
    // W on editor2 is nonzero while a colour pick is under way, and a second pick is refused until
    // it is cleared. The menu's "return" event clears it.
    if (!ready(f, ADDLEVEL, button) || value(editor2(f), W) != 0.0)
        return;
    handled(f);
    set_value(editor2(f), W, 1.0);
    make_selection(f, {"setcolour", "setclearcolour"}, position);
}

void set_state(Frames *f, const char *button, double state)
{
    FrameObject *icon = edited_icon(f);
    if (!ready(f, ADDLEVEL, button) || icon == nullptr)
        return;
    set_value(icon, L, state);
    // States count from 0 but selection entries from 1, so state 2 marks the third entry, "s3".
    make_selection(f, STATES, value(icon, L) + 1.0);
    handled(f);
}

// ---- the level list -----------------------------------------------------------------

bool opened_by_icon(Frames *f)
{
    // The "changelevel" event sets this to 0 before it opens the list. The list's "return" and
    // entry events test it, so they stay out of the way when the list was opened for another
    // purpose.
    return value(editor2(f), L) == 0.0;
}

double page(Frames *f)
{
    return value(editor3(f), D);
}

void turn_page(Frames *f, const char *button, double by)
{
    if (!ready(f, LEVELSELECT, button))
        return;
    const double limit = value(editor3(f), R);
    // Only the bound in the direction of travel is applied. From page 3 a step of -5 gives 0; from
    // page 8 with a limit of 10 a step of 5 gives 10.
    const double next =
        by < 0.0 ? std::max(page(f) + by, 0.0) : std::min(page(f) + by, limit);
    // The page is stored first because the next line reads it back through page. At either end the
    // menu is still rebuilt, with the same page number.
    set_value(editor3(f), D, next);
    change_menu(f, LEVELSELECT, page(f));
    handled(f);
    // Keeps the cursor on the same arrow after the rebuild, so the player can go on pressing it.
    reselect(f, button);
}

void flip_sort(Frames *f, const char *button, Letter letter)
{
    if (!ready(f, LEVELSELECT, button))
        return;
    cool(f);
    FrameObject *e2 = editor2(f);
    // Flips between 0 and 1, which relies on the flag holding nothing else. It is flipped before
    // the menu script runs.
    set_value(e2, letter, 1.0 - value(e2, letter));
    change_menu(f, LEVELSELECT, page(f));
    // The button's name is also the key in the settings, so renaming a button would change where
    // its choice is saved. Without a settings object the flip still holds but is not saved.
    if (INI *ini = settings_ini(f))
        ini->set_value_int("editor", button, to_int(value(e2, letter)));
    lock(f);
}

// ---- the path menu ------------------------------------------------------------------

bool is_path_display(FrameObject *o)
{
    // Several uses may share this number type; the string picks out the display that belongs to
    // the path menu.
    return str(o, B) == "PathSetup";
}

const std::initializer_list<const char *> VISIBILITY = {"hidden", "visible"};
const std::initializer_list<const char *> GATES = {"s1", "s2", "s3", "s4", "s5"};

// A working value of the path set to v, marked among names when there are
// any.
void path_choice(Frames *f, const char *button, Letter working, double v,
                 std::initializer_list<const char *> names)
{
    if (!ready(f, SETPATH, button))
        return;
    cool(f);
    // The choice goes to a working value on the editor object, not to a path directly. Values
    // count from 0 and entries from 1, so "s4" stores 3 and marks the fourth entry.
    set_value(editor(f), working, v);
    make_selection(f, names, value(editor(f), working) + 1.0);
    lock(f);
}

// The requirement has no upper bound.
void path_requirement(Frames *f, const char *button, double by)
{
    if (!ready(f, SETPATH, button))
        return;
    cool(f);
    FrameObject *ed = editor(f);
    // Only a decrease is held at 0: a requirement of 3 with a step of -5 becomes 0.
    set_value(ed, X, by < 0.0 ? std::max(value(ed, X) + by, 0.0) : value(ed, X) + by);
    lock(f);
}

} // namespace

// ---- the add-level menu -------------------------------------------------------------

void Frames::event_func_967()
{
    if (!ready(this, ADDLEVEL, "changelevel") || !has_display(this))
        return;
    set_all_shown(this, TYPE_EDITORCOLOURSELECTOR_334, false);
    set_all_shown(this, TYPE_EDITORPALETTEPICKER_208, false);
    each_display(this, hide);
    set_all_shown(this, TYPE_EDITORPALETTEPICKER2_268, false);
    // Marks the list as opened from the icon, which opened_by_icon tests later.
    set_value(editor2(this), L, 0.0);
    set_string(editor3(this), I, string(general(this), C));
    // The pushes are written out because the sub_menu helper takes no page. The name goes before
    // the page, as in change_menu.
    LuaObject::push_str(LEVELSELECT);
    LuaObject::push_int(page(this));
    call_script("submenu");
    handled(this);
}

void Frames::event_func_968()
{
    if (!ready(this, LEVELSELECT, "return") || !opened_by_icon(this))
        return;
    cool(this);
    set_all_shown(this, TYPE_EDITORCOLOURSELECTOR_334, true);
    close_menu(this);
    lock(this);
}

// An entry is known by its object, not its name: the pressed level button
// that the pointer is on.
void Frames::event_func_969()
{
    // These are the tests of ready without the button name, since the entry's name plays no part
    // in the choice.
    if (!group_editor || menu(this) != LEVELSELECT || !unlocked(this) || !cooled(this) ||
        !opened_by_icon(this))
        return;
    FrameObject *icon = edited_icon(this);
    FrameObject *entry = pressed_object(this, TYPE_EDITORLEVELBUTTON_203);
    if (icon == nullptr || entry == nullptr || !refers_to(value(cursor(this), F), entry))
        return;
    // Copied now, so the steps below do not depend on the list's objects still being there.
    const std::string file = str(entry, A), name = str(entry, C);
    set_all_shown(this, TYPE_EDITORCOLOURSELECTOR_334, true);
    // The map's own data is the open level data again.
    std::string data;
    INI *levels = last<INI>(this, TYPE_INILEVELS_159);
    // The data file is loaded only when the guarded join accepts the path. If it refuses, the
    // loaded data stays as it was, yet the icon still takes the new level.
    if (levels != nullptr &&
        guarded_join(WORLDS,
                     string(general(this), B) + "\\" + string(editor(this), D) + ".ld",
                     data, "level choice"))
        levels->load_file(data, false, false, false);
    // These are the icon's strings D and E, separate from its numbers D and E, which the removal
    // event reads as column and row.
    set_string(icon, D, file);
    set_string(icon, E, name);
    destroy_all(this, TYPE_EDITORTHUMBNAILLEVEL_339);
    set_all_shown(this, TYPE_EDITORPALETTEPICKER_208, true);
    set_all_shown(this, TYPE_EDITORPALETTEPICKER2_268, true);
    LuaObject::push_str("changelevel");
    LuaObject::push_str(name);
    LuaObject::push_str(ADDLEVEL);
    call_script("updatebuttontext");
    close_menu(this);
    handled(this);
}

void Frames::event_func_970()
{
    turn_page(this, "scroll_left", -1.0);
}
void Frames::event_func_971()
{
    turn_page(this, "scroll_left2", -5.0);
}
void Frames::event_func_972()
{
    turn_page(this, "scroll_right", 1.0);
}
void Frames::event_func_973()
{
    turn_page(this, "scroll_right2", 5.0);
}
void Frames::event_func_974()
{
    flip_sort(this, "sort", U);
}
void Frames::event_func_975()
{
    flip_sort(this, "sorttypes", V);
}

// The symbol choice keeps the number and its style until a symbol is
// taken.
void Frames::event_func_976()
{
    if (!ready(this, ADDLEVEL, "l5") || !has_display(this))
        return;
    set_all_shown(this, TYPE_EDITORCOLOURSELECTOR_334, false);
    set_all_shown(this, TYPE_EDITORPALETTEPICKER_208, false);
    each_display(this, hide);
    make_selection(this, STYLES, 5.0);
    sub_menu(this, "icons");
    set_all_shown(this, TYPE_EDITORPALETTEPICKER2_268, false);
    handled(this);
}

void Frames::event_func_977()
{
    number_style(this, "l1", -2.0, 1.0);
}
void Frames::event_func_978()
{
    number_style(this, "l2", 0.0, 2.0);
}
void Frames::event_func_979()
{
    number_style(this, "l3", 1.0, 3.0);
}
void Frames::event_func_980()
{
    number_style(this, "l4", 2.0, 4.0);
}

void Frames::event_func_981()
{
    if (!ready(this, ADDLEVEL, "return") || !has_display(this))
        return;
    // This already starts the cooldown, so only the lock is added below.
    leave_for_canvas(this);
    set_value(cursor(this), V, 1.0);
    close_menu(this);
    park_markers(this);
    lock(this);
    // Ends any colour pick; while this stayed set, pick_colour would refuse both colour buttons.
    set_value(editor2(this), W, 0.0);
    show_cursor(this, false);
}

void Frames::event_func_982()
{
    pick_colour(this, "setcolour", 1.0);
}
void Frames::event_func_983()
{
    pick_colour(this, "setclearcolour", 2.0);
}

void Frames::event_func_984()
{
    step_number(this, "y--", -10.0);
}
void Frames::event_func_985()
{
    step_number(this, "y-", -1.0);
}
void Frames::event_func_986()
{
    step_number(this, "y+", 1.0);
}
void Frames::event_func_987()
{
    step_number(this, "y++", 10.0);
}

void Frames::event_func_988()
{
    set_state(this, "s1", 0.0);
}
void Frames::event_func_989()
{
    set_state(this, "s2", 1.0);
}
void Frames::event_func_990()
{
    set_state(this, "s3", 2.0);
}

void Frames::event_func_991()
{
    FrameObject *icon = edited_icon(this);
    if (!ready(this, ADDLEVEL, "removelevel") || icon == nullptr || !has_display(this))
        return;
    show_cursor(this, false);
    // Read before leave_for_canvas clears the stored handle and before the script removes the
    // tile; the icon is not touched after this.
    const double icon_handle = handle(icon), column = value(icon, D),
                 row = value(icon, E);
    leave_for_canvas(this);
    LuaObject::push_int(icon_handle);
    LuaObject::push_int(column);
    LuaObject::push_int(row);
    LuaObject::push_bool(1);
    call_script("removetile");
    close_menu(this);
    call_script("setundo_editor");
    park_markers(this);
    lock(this);
}

// ---- the path menu ------------------------------------------------------------------

void Frames::event_func_992()
{
    if (!ready(this, SETPATH, "return"))
        return;
    bool shown_number = false;
    // The menu's number display must be living for "return" to act. The check has to come before
    // the display is destroyed below.
    each_alive(this, TYPE_EDITORNUMBER_338, is_path_display,
               [&](FrameObject *) { shown_number = true; });
    if (!shown_number)
        return;
    cool(this);
    set_all_shown(this, TYPE_EDITORPALETTEPICKER_208, false);
    set_all_shown(this, TYPE_EDITORSELECTOR_209, true);
    each_alive(this, TYPE_EDITORNUMBER_338, is_path_display, destroy);
    close_menu(this);
    lock(this);
    show_cursor(this, false);
    if (FrameObject *cur = cursor(this))
        cur->set_visible(true);
}

void Frames::event_func_993()
{
    path_choice(this, "hidden", Q, 0.0, VISIBILITY);
}
void Frames::event_func_994()
{
    path_choice(this, "visible", Q, 1.0, VISIBILITY);
}
void Frames::event_func_995()
{
    // This W is on the editor object, apart from the W on editor2 that marks a colour pick. The
    // button name "s1" also occurs in the add-level menu; the menu test in ready keeps the two
    // events apart.
    path_choice(this, "s1", W, 0.0, GATES);
}
void Frames::event_func_996()
{
    path_choice(this, "s2", W, 1.0, GATES);
}
void Frames::event_func_997()
{
    path_choice(this, "s3", W, 2.0, GATES);
}
void Frames::event_func_998()
{
    path_choice(this, "s4", W, 3.0, GATES);
}
void Frames::event_func_999()
{
    path_choice(this, "s5", W, 4.0, GATES);
}
void Frames::event_func_1000()
{
    // The same button names step the icon's number by 10 in the add-level menu, but here the large
    // step is 5.
    path_requirement(this, "y--", -5.0);
}
void Frames::event_func_1001()
{
    path_requirement(this, "y-", -1.0);
}
void Frames::event_func_1002()
{
    path_requirement(this, "y++", 5.0);
}
void Frames::event_func_1003()
{
    path_requirement(this, "y+", 1.0);
}
