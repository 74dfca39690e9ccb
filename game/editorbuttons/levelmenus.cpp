// Written by hand: the button events of the level's own menus in the
// editor: the level settings (names, the three effect switches, closing
// back to the canvas), the level size, and the editor menu over the canvas
// (close, leave with or without asking, delete, test, upload, copy,
// convert). Each is one entry of the "buttonpress" pass: it acts only on
// its menu and button, only while the press is unhandled and the menu delay
// has run out, and marks what it did so no later entry takes the same
// press.
//
// A level's files are named through the path guard below the world's
// folder; a name it refuses deletes nothing.
#include "generated/frame1_1.h"

#include "fileops.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/canvas/testplay.h"
#include "game/editor/editor.h"
#include "game/editorbuttons/levelmenus.h"
#include "game/menus/menu.h"
#include "game/menus/menus.h"
#include "objects/editext.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "platform.h"
#include "pathguard.h"
#include "quillog.h"
#include "stringcommon.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

using namespace sheet;

// ---- shared with the other menus over the canvas ----------------------------

void sheet::mouse_cell(Frames *f, FrameObject *cur)
{
    // The cell comes out relative to the top-left object, with J as the cell size in the mouse's
    // own units. When that object is absent the origin is 0,0.
    FrameObject *tl = last(f, TYPE_GAMETOPLEFT_239);
    const double j = last_value(f, TYPE_DATAGENERAL_1, J);
    const double tlx = tl != nullptr ? frame_x(tl) : 0.0,
                 tly = tl != nullptr ? frame_y(tl) : 0.0;
    // With the origin at x 10, a cell size of 24 and the mouse at 250, B becomes floor(240 / 24) =
    // 10. Floor rather than truncation puts a mouse just left of the origin in cell -1, not in
    // cell 0. A size of zero gives cell 0 instead of a division by zero.
    set_value(cur, B, j == 0.0 ? 0.0 : std::floor((f->get_mouse_x() - tlx) / j));
    set_value(cur, C, j == 0.0 ? 0.0 : std::floor((f->get_mouse_y() - tly) / j));
}

namespace
{

const char EDITORMENU[] = "editormenu";
const char SETTINGS[] = "editorsettingsmenu";
const char LEVELSIZE[] = "levelsize";

// Two fields with the same letter in two objects: H of editor2 is the mark that handled() sets, H
// of editor is the wait that delay() sets. Either one blocks the press.
bool press_free(Frames *f)
{
    return value(editor2(f), H) == 0.0 && value(editor(f), H) == 0.0;
}

// The shape of every entry: the editor's, the menu and the button named,
// the press not taken yet and the menu delay run out.
bool pressed(Frames *f, const char *menu_name, const char *button)
{
    return f->group_editor && menu(f) == menu_name && pressed_button(f) == button &&
           press_free(f);
}

// From here on press_free and taken_now both fail, so an entry tested later in the same pass
// cannot take the button, even if the menu has changed to one where it would fit.
void handled(Frames *f)
{
    set_value(editor2(f), H, 1.0);
}
// Entries that test press_free stay shut until this value is back at exactly zero. Those that test
// taken_now do not look at it.
void delay(Frames *f)
{
    set_value(editor(f), H, 5.0);
}
void menu_row(Frames *f, double row)
{
    set_value(editor2(f), C, row);
}
void cursor_target(Frames *f, const char *button)
{
    set_string(editor4(f), I, button);
}

void set_shown(Frames *f, int type, bool on)
{
    each(f, type, [on](FrameObject *o) { o->set_visible(on); });
}

// Arguments pushed through LuaObject beforehand go with this call. Keep the pushes directly in
// front of it, with no other script call between them.
void call(Frames *f, const char *global)
{
    f->call_script(global);
}

// {"", button} marked at index.
void mark_switch(Frames *f, const char *button, double index)
{
    // Script tables count from 1, so index 1 picks the empty name and index 2 the button. That is
    // why effect_switch passes its value plus one.
    LuaObject::push_table_start();
    LuaObject::push_str("");
    LuaObject::push_str(button);
    LuaObject::push_table_end();
    push_number(index);
    f->call_script("makeselection");
}

// The canvas gets its markers and its cursor back, the cursor on the cell
// under the mouse, parked above the screen until the canvas moves it.
void back_to_canvas(Frames *f)
{
    call(f, "closemenu");
    set_shown(f, TYPE_PAUSEMENUBACKGROUND_125, false);
    delay(f);
    set_shown(f, TYPE_EDITORSELECTOR_209, true);
    // mouse_cell writes only the cell numbers B and C. It does not move the object on the screen,
    // so an entry that wants the cursor somewhere has to place it itself.
    if (FrameObject *cur = cursor(f)) {
        mouse_cell(f, cur);
        set_value(cur, G, 1.0);
        cur->set_visible(true);
    }
}

void canvas_cursor_back(Frames *f)
{
    show_cursor(f, false);
    set_shown(f, TYPE_EDITORCURROBJLISTSELECTOR_347, true);
    set_value(cursor(f), V, 1.0);
}

} // namespace

// ---- level settings: closing, names and switches ----------------------------

void Frames::event_func_836()
{
    if (!pressed(this, SETTINGS, "closemenu"))
        return;
    back_to_canvas(this);
    // Must follow back_to_canvas, which makes the cursor visible again. The negative y puts it
    // above the top edge.
    if (FrameObject *cur = cursor(this))
        cur->set_global_position(170, -146);
    show_cursor(this, false);
    handled(this);
    canvas_cursor_back(this);
}

namespace
{

// The text entry opens on the current text for its purpose; the level
// counts as changed from here, kept or not.
void name_entry(Frames *f, const char *button, const std::string &text, double purpose)
{
    // The purpose tells the name loop what the text is for: 2 for the level name, 9 for the
    // author, 16 for the subtitle. A new kind of entry needs a number of its own.
    if (!pressed(f, SETTINGS, button))
        return;
    // P of editor3 is the mark that unsaved() reads. Once it is 1, leaving through the editor menu
    // asks first.
    set_value(editor3(f), P, 1.0);
    handled(f);
    show_cursor(f, false);
    // The text passed in can be a reference to a string stored in a data object, so a copy of it
    // is what goes to the edit box.
    const std::string seed = text;
    if (FrameObject *naming = last(f, TYPE_EDITORNAMING_87))
        static_cast<EditObject *>(naming)->set_text(seed);
    // Stored before the loop starts, so the purpose is already in place when the loop runs.
    set_value(editor(f), D, purpose);
    delay(f);
    f->start_loop(LOOP_GIVENAME, 1);
}

void effect_switch(Frames *f, const char *button, Letter slot)
{
    if (!pressed(f, SETTINGS, button))
        return;
    delay(f);
    FrameObject *general5 = last(f, TYPE_DATAGENERAL5_348);
    // One minus the value flips between 0 and 1, provided the slot holds nothing else. From 0 it
    // becomes 1 and the mark index is 2, the button; the next press gives 0 and index 1, the empty
    // name. The mark therefore has to be worked out after the flip.
    set_value(general5, slot, 1.0 - value(general5, slot));
    handled(f);
    mark_switch(f, button, 1.0 + value(general5, slot));
}

} // namespace

void Frames::event_func_837()
{
    name_entry(this, "rename", string(general(this), D), 2.0);
}
void Frames::event_func_838()
{
    name_entry(this, "author", string(editor2(this), E), 9.0);
}
void Frames::event_func_839()
{
    name_entry(this, "subtitle", string(editor2(this), F), 16.0);
}
void Frames::event_func_877()
{
    effect_switch(this, "disableparticles", F);
}
void Frames::event_func_878()
{
    effect_switch(this, "disableruleeffect", G);
}
void Frames::event_func_879()
{
    effect_switch(this, "disableshake", H);
}

// ---- level settings: music, particle and palette pickers --------------------

namespace
{

// One page number is shared by several menus. The music and palette pickers both turn it,
// event_func_889 sets it back to 0, and event_func_927 passes it to the level list. A change for
// one menu is seen by the others.
double page(Frames *f)
{
    return value(editor3(f), D);
}

// A paged picker gets the current page as a second argument, so it opens where the page number was
// last left. Opening alone does not count as a change to the level.
void open_picker(Frames *f, const char *button, const char *picker, bool paged)
{
    if (!pressed(f, SETTINGS, button))
        return;
    handled(f);
    LuaObject::push_str(picker);
    if (paged)
        LuaObject::push_int(page(f));
    f->call_script("submenu");
    delay(f);
    set_menu_cursor(f, 0, 0);
}

// Any button of a picker but its named ones is an entry.
bool entry_pressed(Frames *f, const char *picker, std::initializer_list<const char *> named)
{
    // The named list has to hold each control button of the picker. One that is added to the menu
    // but not to the list would be taken for an entry, and its name used as a music file, a
    // particle effect or a palette.
    if (!f->group_editor || menu(f) != picker || !press_free(f))
        return false;
    for (const char *n : named)
        if (pressed_button(f) == n)
            return false;
    return true;
}

// The page by one, without bounds; the new page slides in from the side
// of the button, which the cursor lands on.
void turn_page(Frames *f, const char *picker, const char *button, double by)
{
    if (!pressed(f, picker, button))
        return;
    // The page is changed before it is pushed below, because page() reads the same field again.
    // From page 2 with a step of 1 the script gets page 3 and the offset in Y is 854; with a step
    // of -1 it gets page 1 and -854.
    set_value(editor3(f), D, page(f) + by);
    set_value(general(f), O, 5.0);
    handled(f);
    set_value(editor2(f), Y, 854.0 * by);
    LuaObject::push_str(picker);
    LuaObject::push_int(page(f));
    f->call_script("changemenu");
    delay(f);
    set_value(editor4(f), C, 2.0);
    set_string(editor4(f), I, button);
}

void back_to_settings(Frames *f)
{
    call(f, "closemenu");
    call_with(f, "changemenu", SETTINGS);
}

// The row is where the cursor goes in the menu underneath: 4 after music, 5 after particles.
// Nothing is chosen on this way out, so the unsaved mark stays as it was.
void leave_picker(Frames *f, const char *picker, double row)
{
    if (!pressed(f, picker, "return"))
        return;
    handled(f);
    set_menu_cursor(f, 0, row);
    call(f, "closemenu");
}

// The name is stored before the loop starts, so the loop finds the new choice. An empty name
// stands for no particles and comes from the "none" button.
void choose_particles(Frames *f, const std::string &name)
{
    set_value(editor3(f), P, 1.0);
    handled(f);
    set_string(editor2(f), H, name);
    back_to_settings(f);
    f->start_loop(LOOP_SPAWNPARTICLES, 1);
}

} // namespace

void Frames::event_func_840()
{
    open_picker(this, "music", "musicload", true);
}

void Frames::event_func_841()
{
    leave_picker(this, "musicload", 4);
}

// "song.ogg,1": the music "song" from the world's own folder.
void Frames::event_func_842()
{
    // The three named buttons have entries of their own. Any other button name on this menu is
    // read as a file and a number joined by a comma.
    if (!entry_pressed(this, "musicload", {"return", "scroll_right", "scroll_left"}))
        return;
    set_menu_cursor(this, 0, 4);
    set_value(editor3(this), P, 1.0);
    handled(this);
    StringParser *parser = comma_parser(this);
    if (parser != nullptr) {
        parser->set(pressed_button(this));
        const std::string &file = parser->get_element(1);
        // Drops the last four characters, the dot and a three-letter extension: "song.ogg" has 8,
        // so the first 4 stay and give "song". A name of four characters or fewer becomes empty,
        // which also keeps the subtraction from wrapping below zero.
        set_string(editor2(this), G, file.size() > 4 ? file.substr(0, file.size() - 4) : "");
        const std::string &source = parser->get_element(2);
        set_value(last(this, TYPE_DATACOLOURS_74), D,
                  fast_atof(source.data(), source.data() + source.size()));
    }
    // Comes after G and D are filled from the button's name, so the loop works with the new choice
    // and not with the one before it.
    start_loop(LOOP_SETMUSICPATH, 1);
    back_to_settings(this);
}

void Frames::event_func_843()
{
    turn_page(this, "musicload", "scroll_left", -1);
}
void Frames::event_func_844()
{
    turn_page(this, "musicload", "scroll_right", 1);
}

void Frames::event_func_845()
{
    open_picker(this, "particles", "particlesload", false);
}

void Frames::event_func_846()
{
    leave_picker(this, "particlesload", 5);
}

void Frames::event_func_847()
{
    if (pressed(this, "particlesload", "none"))
        choose_particles(this, "");
}

void Frames::event_func_848()
{
    if (entry_pressed(this, "particlesload", {"return", "none"}))
        choose_particles(this, pressed_button(this));
}

void Frames::event_func_849()
{
    open_picker(this, "palette", "paletteload", true);
}

void Frames::event_func_850()
{
    if (!pressed(this, "paletteload", "return"))
        return;
    // The colour selectors are objects of the frame, apart from the script's menu, and are
    // destroyed here before the menu closes.
    each(this, TYPE_EDITORCOLOURSELECTOR_334, [](FrameObject *o) { o->destroy(); });
    handled(this);
    set_menu_cursor(this, 0, 6);
    back_to_settings(this);
}

// The palette applies at once; the picker stays open to try another.
void Frames::event_func_851()
{
    if (!entry_pressed(this, "paletteload", {"return", "scroll_right", "scroll_left"}))
        return;
    set_value(editor3(this), P, 1.0);
    handled(this);
    // The parser is left holding the pressed entry, split at its commas, when the loop starts. No
    // menu is closed and no delay is set, so another palette can be pressed straight away.
    if (StringParser *parser = comma_parser(this))
        parser->set(pressed_button(this));
    start_loop(LOOP_CHANGEPALETTE, 1);
}

void Frames::event_func_852()
{
    turn_page(this, "paletteload", "scroll_left", -1);
}
void Frames::event_func_853()
{
    turn_page(this, "paletteload", "scroll_right", 1);
}

// ---- level size --------------------------------------------------------------

namespace
{

// Lets step() leave the press untaken when no live counter has the name, instead of marking it
// handled with nothing changed.
bool counter_exists(Frames *f, const char *name)
{
    bool found = false;
    each(f, TYPE_EDITORCOUNTER_331, [&](FrameObject *o) {
        found = found || (alive(o) && string(o, A) == name);
    });
    return found;
}

// A step of every counter of its name, kept within [low, high]; the pair
// of limits the debug mode picks is tested by the caller.
void step(Frames *f, const char *button, const char *counter, double by, double low,
          double high)
{
    // String A of a counter is its name and value A its number: the same letter, but two separate
    // slots.
    if (!pressed(f, LEVELSIZE, button) || !counter_exists(f, counter))
        return;
    handled(f);
    delay(f);
    each(f, TYPE_EDITORCOUNTER_331, [&](FrameObject *o) {
        // The lower limit is applied first and the upper one last. A width of 5 stepped by -5
        // gives 0 and is raised to 3; a width of 31 stepped by 5 gives 36 and is cut to 33.
        // Callers pass infinity for a side they leave open.
        if (alive(o) && has_alterables(o) && str(o, A) == counter)
            val(o, A) = std::min(high, std::max(low, val(o, A) + by));
    });
}

bool debug_mode(Frames *f, double on)
{
    return last_value(f, TYPE_DATAGENERAL2_153, K) == on;
}

// The same button has two entries, one for each debug value, and only the one whose value matches
// K goes on to step(). This is how one press gets one of two upper limits and is never counted
// twice.
void grow(Frames *f, const char *button, const char *counter, double by, double debug,
          double high)
{
    if (debug_mode(f, debug))
        step(f, button, counter, by, -INFINITY, high);
}

// A preset names the room; the counters take it less the border.
void preset(Frames *f, const char *button, const char *size)
{
    // The size is handed over as text in the comma parser, so it must be set before the loop
    // starts. Only the counters are concerned here; the level itself changes with "apply".
    if (!pressed(f, LEVELSIZE, button))
        return;
    handled(f);
    if (auto *parser = last<StringParser>(f, TYPE_STRINGPARSERCOMMA_33))
        parser->set(size);
    f->start_loop(LOOP_SETLEVELSIZECOUNTERS, 1);
}

} // namespace

void Frames::event_func_854()
{
    if (!pressed(this, SETTINGS, "levelsize"))
        return;
    handled(this);
    call_with(this, "submenu", LEVELSIZE);
    delay(this);
    set_menu_cursor(this, 0, 0);
}

void Frames::event_func_855()
{
    // Leaves without applying. Neither the unsaved mark nor the resize loop is touched, so counter
    // values that were stepped but not applied do not change the level.
    if (!pressed(this, LEVELSIZE, "return"))
        return;
    handled(this);
    set_menu_cursor(this, 0, 7);
    delay(this);
    call(this, "closemenu");
    call_with(this, "changemenu", SETTINGS);
    start_loop(LOOP_LEVELSIZE_DELETE, 1);
}

void Frames::event_func_856()
{
    if (!pressed(this, LEVELSIZE, "apply"))
        return;
    // Applying is the point where the size counts as an edit, so the unsaved mark is set here and
    // not in the counter steps. The menu stays open.
    set_value(editor3(this), P, 1.0);
    handled(this);
    delay(this);
    start_loop(LOOP_CHANGELEVELSIZE, 1);
}

// Shrinking has one floor whatever the debug mode: 3 for the width and 1 for the height. Growing
// comes in pairs, with limits of 33 and 18 when the debug value is 0, and 68 and 38 when it is 1.
void Frames::event_func_857() { step(this, "w--", "levelw", -5, 3, INFINITY); }
void Frames::event_func_858() { step(this, "w-", "levelw", -1, 3, INFINITY); }
void Frames::event_func_859() { grow(this, "w+", "levelw", 1, 0, 33); }
void Frames::event_func_860() { grow(this, "w++", "levelw", 5, 0, 33); }
void Frames::event_func_861() { grow(this, "w+", "levelw", 1, 1, 68); }
void Frames::event_func_862() { grow(this, "w++", "levelw", 5, 1, 68); }
void Frames::event_func_863() { step(this, "h-", "levelh", -1, 1, INFINITY); }
void Frames::event_func_864() { step(this, "h--", "levelh", -5, 1, INFINITY); }
void Frames::event_func_865() { grow(this, "h+", "levelh", 1, 0, 18); }
void Frames::event_func_866() { grow(this, "h++", "levelh", 5, 0, 18); }
void Frames::event_func_867() { grow(this, "h+", "levelh", 1, 1, 38); }
void Frames::event_func_868() { grow(this, "h++", "levelh", 5, 1, 38); }
// The button name runs width and height together, while the parser needs them apart: "s148" stands
// for "14,8". Keep the two in step when a preset is added.
void Frames::event_func_869() { preset(this, "s148", "14,8"); }
void Frames::event_func_870() { preset(this, "s1710", "17,10"); }
void Frames::event_func_871() { preset(this, "s1616", "16,16"); }
void Frames::event_func_872() { preset(this, "s2616", "26,16"); }
void Frames::event_func_873() { preset(this, "s3018", "30,18"); }
void Frames::event_func_874() { preset(this, "s2020", "20,20"); }
void Frames::event_func_875() { preset(this, "s2620", "26,20"); }
void Frames::event_func_876() { preset(this, "s3520", "35,20"); }

// ---- map setup ----------------------------------------------------------------

namespace
{

const char MAPSETUP[] = "mapsetup";

// A press not taken yet; these entries let the menu delay run.
bool taken_now(Frames *f, const char *menu_name, const char *button)
{
    // Differs from pressed() in one thing: H of editor, the delay, is not tested. The unlock
    // buttons can therefore be pressed in quick succession, while the handled mark still stops a
    // second entry from taking the same press.
    return f->group_editor && menu(f) == menu_name && pressed_button(f) == button &&
           value(editor2(f), H) == 0.0;
}

// String B tells the map setup's numbers from other objects of the type. Hidden ones are visited
// too, since visibility is not tested. The icon entries rely on this, as they hide the number and
// still ask number_field for it.
template <class Act> void each_number(Frames *f, Act act)
{
    each(f, TYPE_EDITORNUMBER_338, [&](FrameObject *o) {
        if (alive(o) && has_alterables(o) && str(o, B) == "MapSetup")
            act(o);
    });
}

// The menu's number field: without it the scripts built no map setup.
bool number_field(Frames *f)
{
    bool found = false;
    each_number(f, [&](FrameObject *) { found = true; });
    return found;
}

void level_type(Frames *f, const char *button, double type)
{
    if (!taken_now(f, MAPSETUP, button))
        return;
    // Type 0 becomes index 1, "islevel", and type 1 becomes index 2, "ismap". The order of the
    // names in the table below has to match these numbers.
    set_value(editor(f), R, type);
    LuaObject::push_table_start();
    LuaObject::push_str("islevel");
    LuaObject::push_str("ismap");
    LuaObject::push_table_end();
    LuaObject::push_int(type + 1.0);
    f->call_script("makeselection");
    handled(f);
}

void unlock_step(Frames *f, const char *button, double by)
{
    if (!taken_now(f, MAPSETUP, button) || !number_field(f))
        return;
    // Kept within 0 and 99: 95 stepped by 10 gives 105 and is cut to 99, 5 stepped by -10 gives -5
    // and is raised to 0. Value B is the number; string B is the "MapSetup" mark.
    each_number(f, [by](FrameObject *o) { val(o, B) = std::min(99.0, std::max(0.0, val(o, B) + by)); });
    handled(f);
}

// Index 1 marks "reset" and 2 marks "win". event_func_895 passes 3, which is past both names,
// because a picked level is neither of them.
void parent_marks(Frames *f, double index)
{
    LuaObject::push_table_start();
    LuaObject::push_str("reset");
    LuaObject::push_str("win");
    LuaObject::push_table_end();
    LuaObject::push_int(index);
    f->call_script("makeselection");
}

void parent(Frames *f, const char *button, const char *to, double index)
{
    if (!taken_now(f, MAPSETUP, button) || !number_field(f))
        return;
    delay(f);
    // A takes the parent itself and B the text shown for it. Neither choice here has a level name
    // to show, so B is emptied and the button gets a language key instead. event_func_895 fills
    // both fields from the picked entry.
    set_string(editor2(f), A, to);
    set_string(editor2(f), B, "");
    LuaObject::push_str("changelevel");
    LuaObject::push_str("editor_map_selectlevel");
    LuaObject::push_str(menu(f));
    f->call_script("updatebuttontext_lang");
    parent_marks(f, index);
    handled(f);
    menu_sound(f, "good");
}

} // namespace

void Frames::event_func_880()
{
    // The settings button has the same name as the menu it opens, so the one constant serves as
    // both.
    if (!taken_now(this, SETTINGS, MAPSETUP))
        return;
    handled(this);
    set_menu_cursor(this, 0, 0);
    call_with(this, "submenu", MAPSETUP);
    delay(this);
}

void Frames::event_func_881() { level_type(this, "ismap", 1); }
void Frames::event_func_882() { level_type(this, "islevel", 0); }
void Frames::event_func_883() { unlock_step(this, "y--", -10); }
void Frames::event_func_884() { unlock_step(this, "y-", -1); }
void Frames::event_func_885() { unlock_step(this, "y+", 1); }
void Frames::event_func_886() { unlock_step(this, "y++", 10); }

void Frames::event_func_887()
{
    if (!pressed(this, MAPSETUP, "return") || !number_field(this))
        return;
    // Destroyed, not hidden, because the map setup is being left. The entries that open a further
    // menu only hide the number, so its value is still there on the way back.
    each_number(this, [](FrameObject *o) { o->destroy(); });
    set_menu_cursor(this, 0, 12);
    call(this, "closemenu");
    delay(this);
    handled(this);
}

void Frames::event_func_888()
{
    if (!pressed(this, MAPSETUP, "seticons") || !number_field(this))
        return;
    set_menu_cursor(this, 0, 0);
    FrameObject *icon = add_object(create_editorlevelnum_152(-7, -141), 0);
    select_only(instances[TYPE_EDITORLEVELNUM_152], icon);
    set_flag(icon, 1, true);
    each_number(this, [](FrameObject *o) { o->set_visible(false); });
    handled(this);
    delay(this);
    // The type's current instance: its newest, or the placeholder.
    FrameObject *sprite_button = last(this, TYPE_EDITORSPRITEBUTTON_215);
    // Holds the handle of the sprite button, or 0 when there is none. event_func_890 puts it back
    // to 0 on return.
    set_value(editor(this), N, sprite_button != nullptr ? handle(sprite_button) : 0.0);
    call_with(this, "submenu", "iconselect");
}

void Frames::event_func_891() { parent(this, "reset", "", 1); }
void Frames::event_func_892() { parent(this, "win", "<win>", 2); }

void Frames::event_func_893()
{
    if (!pressed(this, MAPSETUP, "changelevel") || !number_field(this))
        return;
    each_number(this, [](FrameObject *o) { o->set_visible(false); });
    // Notes that the level list was opened to choose a parent. event_func_894 and event_func_895
    // act only while L is 1. The delete question uses the same field for where it was asked from,
    // so each opener has to set it afresh.
    set_value(editor2(this), L, 1.0);
    handled(this);
    call_with(this, "submenu", "levelselect");
    delay(this);
}

// ---- icon and parent selection ---------------------------------------------------

void Frames::event_func_889()
{
    if (!group_editor || menu(this) != "iconselect" || !press_free(this))
        return;
    // The pressed icon is found through a stored handle, not a button name. The handle may refer
    // to nothing or to an object of another type, so both are ruled out before value B of the
    // entry is read.
    FrameObject *entry = referred(value(last(this, TYPE_DATAGENERAL4_259), L));
    if (entry == nullptr || entry->type_id != TYPE_EDITORSPRITEBUTTON_215 || !number_field(this))
        return;
    each_number(this, [](FrameObject *o) { o->set_visible(false); });
    set_menu_cursor(this, 0, 0);
    // The page starts over for the sprite list. The 0 pushed below is this page, and the value
    // after it is Q, which has just been set to 1.
    set_value(editor3(this), D, 0.0);
    set_value(editor3(this), Q, 1.0);
    delay(this);
    set_value(editor(this), T, value(entry, B));
    LuaObject::push_str("spriteselect");
    LuaObject::push_table_start();
    LuaObject::push_int(0);
    push_number(value(editor3(this), Q));
    LuaObject::push_table_end();
    call(this, "submenu");
    start_loop(LOOP_HIDEICONS, 1);
    handled(this);
}

void Frames::event_func_890()
{
    if (!pressed(this, "iconselect", "return") || !number_field(this))
        return;
    set_value(editor(this), N, 0.0);
    set_menu_cursor(this, 0, 3);
    // Undoes the hiding done by event_func_888. The number kept its value, so only its visibility
    // has to change.
    each_number(this, [](FrameObject *o) { o->set_visible(true); });
    delay(this);
    handled(this);
    start_loop(LOOP_REMOVEICONS, 1);
    call(this, "closemenu");
}

void Frames::event_func_894()
{
    if (!pressed(this, "levelselect", "return") || value(editor2(this), L) != 1.0)
        return;
    set_menu_cursor(this, 0, 0);
    each(this, TYPE_EDITORTHUMBNAILLEVEL_339, [](FrameObject *o) { o->destroy(); });
    handled(this);
    delay(this);
    call(this, "closemenu");
}

// ---- the editor menu: closing and leaving ------------------------------------

void Frames::event_func_896()
{
    if (!pressed(this, EDITORMENU, "closemenu"))
        return;
    handled(this);
    back_to_canvas(this);
    canvas_cursor_back(this);
}

namespace
{

// The leaving entries compare this with exactly 0 and exactly 1, so the mark may hold only these
// two. With any other value neither "return" nor "returnfull" would do anything.
double unsaved(Frames *f)
{
    return value(editor3(f), P);
}

void leave_for_list(Frames *f)
{
    f->start_loop(LOOP_RETURNTOLEVELLIST, 1);
}

// The way back to the level list is run first and the menu is then changed to the editor's start,
// so leaving fully includes everything that leaving for the list does.
void leave_for_start(Frames *f)
{
    leave_for_list(f);
    call_with(f, "changemenu", "editor_start");
    cursor_target(f, "editor_start_level");
}

} // namespace

void Frames::event_func_897()
{
    if (!pressed(this, EDITORMENU, "return") || unsaved(this) != 0.0)
        return;
    set_menu_cursor(this, 0, 0);
    set_string(editor2(this), D, "");
    handled(this);
    leave_for_list(this);
    delay(this);
    set_string(editor4(this), F, "");
    set_value(editor4(this), A, -1.0);
}

void Frames::event_func_898()
{
    // The counterpart of event_func_897 for the same button. The unsaved mark decides between
    // them, so one press either leaves or asks.
    if (!pressed(this, EDITORMENU, "return") || unsaved(this) != 1.0)
        return;
    call_with(this, "submenu", "unsaved_confirm");
    set_menu_cursor(this, 0, 0);
    delay(this);
}

void Frames::event_func_899()
{
    if (!pressed(this, "unsaved_confirm", "no"))
        return;
    set_menu_cursor(this, 0, 4);
    call(this, "closemenu");
    delay(this);
    cursor_target(this, "return");
}

void Frames::event_func_900()
{
    if (!pressed(this, "unsaved_confirm", "yes"))
        return;
    // No save is started here: "yes" means leaving with the edits unsaved. Apart from the question
    // being closed, the way out is the loop that event_func_897 uses.
    handled(this);
    set_menu_cursor(this, 0, 0);
    call(this, "closemenu");
    leave_for_list(this);
    delay(this);
}

void Frames::event_func_901()
{
    if (!pressed(this, EDITORMENU, "returnfull") || unsaved(this) != 0.0)
        return;
    handled(this);
    leave_for_start(this);
}

void Frames::event_func_902()
{
    if (!pressed(this, EDITORMENU, "returnfull") || unsaved(this) != 1.0)
        return;
    set_menu_cursor(this, 0, 0);
    call_with(this, "submenu", "unsaved_confirmfull");
    show_cursor(this, true);
}

void Frames::event_func_903()
{
    if (!pressed(this, "unsaved_confirmfull", "no"))
        return;
    set_menu_cursor(this, 0, 5);
    call(this, "closemenu");
}

void Frames::event_func_904()
{
    if (!pressed(this, "unsaved_confirmfull", "yes"))
        return;
    handled(this);
    set_menu_cursor(this, 0, 0);
    call(this, "closemenu");
    leave_for_start(this);
}

// ---- the editor menu: delete, test, upload, copy, convert -------------------

namespace
{

// The order is the order of deletion, so a new extension belongs after ".l".
const char *const LEVEL_FILES[] = {".l", ".ld", ".png"};

const std::string &world(Frames *f)
{
    return string(general(f), B);
}

// The level named in DataEditor_194 string 3, guarded below the world's
// folder; false (and a log line) for a name that leaves it.
bool level_file(Frames *f, const char *ext, std::string &out)
{
    // An empty level name would leave a bare extension such as ".l", and a slash or backslash
    // would point into another folder, so both are refused before the path is built. World "abc",
    // level "1level" and ".ld" give "abc\1level.ld" below the worlds folder. The join can still
    // refuse, so the path may be used only when the result is true.
    const std::string &level = string(editor(f), D);
    if (level.empty() || world(f).empty() || !is_plain_relative_name(world(f)) ||
        level.find_first_of("/\\") != std::string::npos) {
        quillog_line("Editor: \"", world(f), "\", \"", level, "\" names no level file");
        return false;
    }
    return guarded_join("./Data\\Worlds\\", world(f) + "\\" + level + ext, out,
                        "Editor level");
}

// The world's first level and start map never name a level that is gone:
// a mark of the deleted level is cleared, as a click beside the list clears
// it, and the world's data file gets the change by its deferred save.
void forget_marks_of(Frames *f, const std::string &level)
{
    INI *ini = last<INI>(f, TYPE_INIMAP_86);
    std::string path;
    if (ini == nullptr ||
        !guarded_join("./Data\\Worlds\\", world(f) + "\\world_data.txt", path, "Editor world"))
        return;
    // The INI keeps its file name in converted form, so the path is converted before comparing. A
    // file that is already attached is not loaded again, as it may hold changes that its deferred
    // save has yet to write.
    if (ini->filename != convert_path(path))
        ini->load_file(path, false, false, false);
    const struct {
        const char *key;
        int marker;
    } marks[] = {{"firstlevel", TYPE_EDITORSTARTSELECTOR_207},
                 {"start", TYPE_EDITORMAPSELECTOR_341}};
    for (const auto &m : marks) {
        // The marker object and the key in the file are checked separately. Either may name the
        // deleted level without the other, and a mark that names another level is left alone.
        if (FrameObject *marker = last(f, m.marker); marker != nullptr && str(marker, A) == level)
            set_string(marker, A, std::string());
        if (ini->get_string("general", m.key) != level)
            continue;
        ini->set_string("general", m.key, std::string());
        quillog_line("Editor: world ", world(f), " has no ", m.key, " now: ", level,
                     " was deleted");
    }
}

// The level's three files go, the map first (it puts the level in the
// list); an INI still attached to one of them lets it go too, so no
// deferred save brings it back. A file that stays stops the rest, so a
// level is never left in the list without its data. Logged; true when all
// went.
bool delete_level_files(Frames *f)
{
    // The name is copied before anything is deleted, so the log lines can still use it whatever
    // the later steps do to the editor's data.
    const std::string named = world(f) + "\\" + string(editor(f), D);
    for (const char *ext : LEVEL_FILES) {
        std::string path;
        if (!level_file(f, ext, path))
            return false;
        const std::string converted = convert_path(path);
        for (int type : {TYPE_INILEVELS_159}) {
            each(f, type, [&](FrameObject *o) {
                INI *ini = static_cast<INI *>(o);
                if (ini->filename == converted)
                    ini->close();
            });
        }
        File::delete_file(path);
        // Success is judged by whether the name is gone, not by the delete call. A level that
        // never had a picture passes, while a file that cannot be removed ends the function before
        // the list is read again or a mark is cleared.
        if (File::name_exists(path)) {
            quillog_line("Editor: could not delete ", path, "; level ", named,
                         " is kept from there on");
            return false;
        }
    }
    if (auto *list = last<ListObject>(f, TYPE_LEVELLIST_32)) {
        // The list is emptied and filled again from the ".l" files now on disk, so it follows the
        // folder and not what the list held before.
        list->clear();
        list->load_file_list("./Data\\Worlds\\" + world(f) + "\\*.l");
    }
    f->start_loop(LOOP_ERASE_CUSTOM_SINGLE, 1);
    quillog_line("Editor: deleted level ", named);
    forget_marks_of(f, string(editor(f), D));
    return true;
}

void reload_save(Frames *f)
{
    if (INI *save = last<INI>(f, TYPE_INISAVE_72))
        save->load_file(File::get_appdata_directory() + "\\tu.vo");
}

// After the full save a step that works on the saved files needs: when the
// save failed, the question closes, the player is told why nothing was
// done, and false.
bool stop_unsaved(Frames *f, const char *what, const char *key)
{
    // True means the save went through and the caller may go on; false means the player has
    // already been told, and the caller should simply return. The word in what also names the
    // button the cursor goes back to, so it must be a button of the editor menu, as "upload" and
    // "copy" are.
    if (last_full_save_ok())
        return true;
    quillog_line("Editor: the level could not be saved, so no ", what, " was made");
    call(f, "closemenu");
    cursor_target(f, what);
    tell_player(f, key);
    return false;
}

// A name that level_file refuses counts as no map, so the delete question then ends in the "No
// level found" message.
bool level_map_exists(Frames *f)
{
    std::string path;
    return level_file(f, ".l", path) && File::file_exists(path);
}

bool delete_yes(Frames *f, bool map_there, double origin)
{
    // Three entries share the "yes" button and this test keeps them apart: map present with L at
    // 0, map present with L at 1, and no map, where L does not matter. The answer changes once the
    // map is deleted, so each entry must call handled() first, or event_func_928 could take the
    // same press and report a missing level. The disk is looked at only after pressed() has
    // passed.
    return pressed(f, "deleteconfirm", "yes") && level_map_exists(f) == map_there &&
           (!map_there || value(editor2(f), L) == origin);
}

} // namespace

void Frames::event_func_924()
{
    if (!pressed(this, EDITORMENU, "delete"))
        return;
    handled(this);
    menu_row(this, 0);
    // Records that the question was asked from the editor menu, so "yes" goes to event_func_926,
    // which also clears the canvas.
    set_value(editor2(this), L, 0.0);
    call_with(this, "submenu", "deleteconfirm");
    delay(this);
}

void Frames::event_func_925()
{
    if (!pressed(this, "deleteconfirm", "no"))
        return;
    handled(this);
    call(this, "closemenu");
    delay(this);
    cursor_target(this, "delete");
}

void Frames::event_func_926()
{
    if (!delete_yes(this, true, 0.0))
        return;
    handled(this);
    set_string(editor3(this), C, string(editor(this), D));
    start_loop(LOOP_CLEAR, 1);
    delay(this);
    call(this, "clearunits");
    // Closed twice: once for the question and once for the editor menu it was opened over.
    call(this, "closemenu");
    call(this, "closemenu");
    set_shown(this, TYPE_PAUSEMENUBACKGROUND_125, false);
    each(this, TYPE_EDITORLEVELNUM_152, [](FrameObject *o) { o->destroy(); });
    each(this, TYPE_EDITORSELECTOR_209, [](FrameObject *o) {
        set_value(o, D, -1.0);
        set_value(o, E, -1.0);
        o->set_global_position(9, -117);
    });
    if (FrameObject *cur = cursor(this)) {
        mouse_cell(this, cur);
        set_value(cur, G, 1.0);
    }
    // The result is kept for the message at the end. The menu goes back to the level list whether
    // or not the files went.
    const bool deleted = delete_level_files(this);
    call_with(this, "changemenu", "level");
    each(this, TYPE_EDITORNUMBER_338, [](FrameObject *o) { o->destroy(); });
    // The canvas has been cleared, so there are no edits left to ask about when leaving.
    set_value(editor3(this), P, 0.0);
    reload_save(this);
    show_cursor(this, false);
    if (FrameObject *cur = cursor(this))
        cur->set_visible(false);
    play_variant(this, "burn", 6);
    tell_player(this, deleted ? "editor_deleted" : "editor_deletefailed");
}

void Frames::event_func_927()
{
    if (!delete_yes(this, true, 1.0))
        return;
    handled(this);
    set_string(editor3(this), C, string(editor(this), D));
    delay(this);
    call(this, "closemenu");
    set_shown(this, TYPE_PAUSEMENUBACKGROUND_125, false);
    // This variant does not clear the canvas and closes one menu only. The list is then shown at
    // the page it was on, through D of editor3.
    const bool deleted = delete_level_files(this);
    LuaObject::push_str("level");
    push_number(value(editor3(this), D));
    call(this, "changemenu");
    reload_save(this);
    show_cursor(this, false);
    play_variant(this, "burn", 6);
    tell_player(this, deleted ? "editor_deleted" : "editor_deletefailed");
}

void Frames::event_func_928()
{
    if (!delete_yes(this, false, 0.0))
        return;
    handled(this);
    call(this, "closemenu");
    call_with(this, "timedmessage", "Alert! No level found with this file");
}

void Frames::event_func_929()
{
    // pressed() takes a single menu, so the test is written out here for two. S of general must
    // also be 0; the upload sets it to 1, which keeps a test from starting at that time.
    if (!group_editor || (menu(this) != EDITORMENU && menu(this) != "editorquickmenu") ||
        pressed_button(this) != "test" || !press_free(this) ||
        value(general(this), S) != 0.0)
        return;
    set_value(editor3(this), O, 1.0);
    handled(this);
    set_value(editor(this), B, 0.0);
    set_value(editor(this), I, value(editor3(this), J));
    // Without the copy the test is not played and the menu stays open.
    if (save_for_test(this)) {
        call(this, "closemenu");
        start_loop(LOOP_TESTLEVEL, 1);
    }
    // Set whether or not the copy was made, so after a failure the button cannot be taken again at
    // once in the menu that stayed open.
    delay(this);
}

void Frames::event_func_930()
{
    if (!pressed(this, EDITORMENU, "upload"))
        return;
    handled(this);
    menu_row(this, 0);
    call_with(this, "submenu", "uploadlevel");
}

void Frames::event_func_931()
{
    if (!pressed(this, "uploadlevel", "no"))
        return;
    handled(this);
    call(this, "closemenu");
    cursor_target(this, "upload");
}

void Frames::event_func_932()
{
    if (!pressed(this, "uploadlevel", "yes"))
        return;
    set_value(last(this, TYPE_DATAGENERAL5_348), X, 1.0);
    handled(this);
    // The upload sends the files on disk: without the save it would send the
    // old level, or none, as if it were this one.
    start_loop(LOOP_HANDLEFULLSAVE, 1);
    // Reads the result of the loop started just above, so it depends on start_loop having run the
    // loop to its end before returning. The transition and the waiting menu must stay below this
    // check.
    if (!stop_unsaved(this, "upload", "editor_uploadfailed"))
        return;
    show_cursor(this, false);
    set_value(general(this), S, 1.0);
    set_value(general(this), T, 20.0);
    set_value(general(this), O, 5.0);
    start_loop(LOOP_TRANSITION, 1);
    start_loop(LOOP_DISABLEBUTTONS, 1);
    set_value(editor(this), O, 2.0);
    set_value(last(this, TYPE_DATAGENERAL3_225), Y, 1.0);
    // As in the delete, one close is for the question and one for the editor menu below it. Only
    // then is the waiting menu put up.
    call(this, "closemenu");
    call(this, "closemenu");
    call_with(this, "changemenu", "uploadlevel_wait");
    call(this, "resetundo_editor");
}

void Frames::event_func_933()
{
    if (!pressed(this, "upload_done", "copy"))
        return;
    handled(this);
    // Copies string B of editor3 and leaves the menu open, so "return" can still be pressed
    // afterwards.
    platform_set_clipboard(string(editor3(this), B));
    menu_sound(this, "good");
}

void Frames::event_func_934()
{
    if (!pressed(this, "upload_done", "return"))
        return;
    handled(this);
    set_shown(this, TYPE_PAUSEMENUBACKGROUND_125, false);
    show_cursor(this, false);
    call(this, "closemenu");
    cursor_target(this, "upload");
}

void Frames::event_func_935()
{
    if (!pressed(this, "upload_do_ask", "no"))
        return;
    show_cursor(this, false);
    handled(this);
    menu_row(this, 0);
    call(this, "closemenu");
    delay(this);
    set_shown(this, TYPE_EDITORTHUMBNAILHOTBAR_353, true);
    cursor_target(this, "upload");
}

void Frames::event_func_936()
{
    if (!pressed(this, "upload_do_ask", "yes"))
        return;
    show_cursor(this, false);
    handled(this);
    delay(this);
    call_with(this, "changemenu", "upload_do");
}

void Frames::event_func_937()
{
    if (!pressed(this, EDITORMENU, "copy"))
        return;
    handled(this);
    delay(this);
    menu_row(this, 0);
    // The loop runs before the push because the question shows string A of the data object as its
    // second argument. With the order reversed it would show whatever was there before.
    start_loop(LOOP_GETCOPYNAME, 1);
    LuaObject::push_str("copyconfirm");
    LuaObject::push_str(string(last(this, TYPE_DATAVARS_55), A));
    call(this, "submenu");
}

void Frames::event_func_938()
{
    if (!pressed(this, "copyconfirm", "yes"))
        return;
    handled(this);
    delay(this);
    menu_row(this, 0);
    set_value(last(this, TYPE_DATAGENERAL5_348), X, 1.0);
    // The copy is made of the files on disk: without the save it would copy
    // the old level as if it held the edits.
    start_loop(LOOP_HANDLEFULLSAVE, 1);
    if (!stop_unsaved(this, "copy", "editor_copyfailed"))
        return;
    start_loop(LOOP_COPYLEVEL, 1);
    // Checked right after the loop, like the save before it. On failure the question closes and
    // the player is told, so "copydone" is reached only when both the save and the copy succeeded.
    if (!last_copy_ok()) {
        quillog_line("Editor: the level was not copied");
        call(this, "closemenu");
        cursor_target(this, "copy");
        tell_player(this, "editor_copyfailed");
        return;
    }
    call_with(this, "changemenu", "copydone");
}

void Frames::event_func_939()
{
    if (!pressed(this, "copyconfirm", "no"))
        return;
    handled(this);
    delay(this);
    call(this, "closemenu");
    cursor_target(this, "copy");
}

void Frames::event_func_940()
{
    if (!pressed(this, "copydone", "ok"))
        return;
    handled(this);
    delay(this);
    call(this, "closemenu");
    // The menu is changed back to the editor menu by name after the close, and the cursor is then
    // sent to the button the copy began from.
    call_with(this, "changemenu", EDITORMENU);
    cursor_target(this, "copy");
}

void Frames::event_func_941()
{
    if (!pressed(this, EDITORMENU, "convert"))
        return;
    handled(this);
    call(this, "convertoldlevel");
}

// The entry under the grid cursor, pressed, becomes the level's parent;
// the level's own data is read again.
void Frames::event_func_895()
{
    if (!group_editor || menu(this) != "levelselect")
        return;
    // The entry is taken from the cursor's handle in F and must also be the object that L of the
    // other data object refers to. If the two differ, nothing is chosen.
    FrameObject *entry = referred(value(cursor(this), F));
    if (entry == nullptr || entry->type_id != TYPE_EDITORLEVELBUTTON_203 ||
        !refers_to(value(last(this, TYPE_DATAGENERAL4_259), L), entry) || !press_free(this) ||
        value(editor2(this), L) != 1.0)
        return;
    set_menu_cursor(this, 0, 0);
    // A is what the level keeps as its parent and B the text put on the button below.
    set_string(editor2(this), A, string(entry, A));
    set_string(editor2(this), B, string(entry, C));
    std::string data;
    // The path is built from the level being edited, not from the entry just picked. If the name
    // is refused, the INI stays on the file it has.
    if (level_file(this, ".ld", data))
        if (INI *levels = last<INI>(this, TYPE_INILEVELS_159))
            levels->load_file(data);
    LuaObject::push_str("changelevel");
    LuaObject::push_str(string(editor2(this), B));
    LuaObject::push_str(MAPSETUP);
    call(this, "updatebuttontext");
    call(this, "closemenu");
    parent_marks(this, 3);
    each(this, TYPE_EDITORTHUMBNAILLEVEL_339, [](FrameObject *o) { o->destroy(); });
    handled(this);
    delay(this);
    menu_sound(this, "good");
}
