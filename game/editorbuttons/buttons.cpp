// Written by hand: the buttons of the editor's start menu, its settings,
// help, hotkey and tutorial pages, the world and level lists, the sprite
// selection and the new-level question. A world or level name from a button
// becomes part of a path, so it passes the path guard first; a refused name
// makes the press do nothing but log.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "game/editorbuttons/buttons.h"
#include "game/menus/menus.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "pathguard.h"
#include "quillog.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace sheet;
using namespace sheet::buttons;

namespace
{

// Turns presses on the editor's menu buttons into stored state, loops and script calls. A handler
// leaves early unless its own menu and button match, then writes pages, modes or names into the
// shared data objects and moves on to another menu, loop or script. What the next step reads is
// generally stored before that step starts. Numbers and strings under one letter are separate: on
// the editor object, value B is the marking mode while string B is the world, and value D is the
// dialog's purpose while string D is the level file. The lists share value D of editor3 as their
// page.
const char *const WORLDS = "./Data\\Worlds\\";

FrameObject *menu_cursor(Frames *f)
{
    return last(f, TYPE_INTROSELECTOR_193);
}
INI *world_ini(Frames *f)
{
    return last<INI>(f, TYPE_INIMAP_86);
}
void show_menu_cursor_at(Frames *f, int x, int y)
{
    // A frame without this object is tolerated, and nothing is shown.
    if (FrameObject *c = menu_cursor(f)) {
        c->set_visible(true);
        c->set_global_position(x, y);
    }
}
void give_name(Frames *f, double purpose)
{
    // The purpose goes in before the loop opens the name dialog, as the dialog would otherwise
    // start with the one left by its last use.
    set_value(editor(f), D, purpose);
    f->start_loop(LOOP_GIVENAME, 1);
}

// A world's data file, when the folder name is one the guard lets through.
bool world_file(const std::string &world, std::string &path)
{
    // Callers must test the result before they use the path. A world named "abc" asks for
    // "abc\world_data.txt" under the worlds folder.
    return guarded_join(WORLDS, world + "\\world_data.txt", path, "editor world list");
}

// Names the world and tells the scripts, once its data file is loaded.
void enter_world(Frames *f, const std::string &world, const std::string &path)
{
    // Without the INI object the names below are still set, so the world counts as entered
    // although no data was read.
    if (INI *ini = world_ini(f))
        ini->load_file(path, false, false, false);
    // Both copies must stay in step: the level name check builds its folder from the general one,
    // while the marking log reads the editor's.
    set_string(editor(f), B, world);
    set_string(general(f), B, world);
}

// A switch read from a file may hold anything; any value but 0 counts as on.
double flipped(double v)
{
    // The result is exactly 0 or 1 whatever came in: 0 gives 1, while 1, 5 and -2 give 0. Code
    // that compares a switch with 1.0 relies on this.
    return v != 0.0 ? 0.0 : 1.0;
}

void store_switch(Frames *f, const char *key, double v)
{
    // With no settings INI the switch still works in memory, but nothing is stored for it.
    if (INI *ini = settings_ini(f))
        ini->set_value_int("editor", key, to_int(v));
}

void mark_switch(Frames *f, const char *button, double v)
{
    // The selection counts its names from one and the first is empty. Off (0) gives 1, the empty
    // name; on (1) gives 2, the button.
    make_selection(f, {"", button}, 1.0 + v);
}

// ---- help page: the ten tutorials -------------------------------------------

struct Tutorial {
    // The button is matched in the help menu and the name goes to the scripts. They differ, so a
    // new row needs both.
    const char *button, *name;
};
// The row order is what the handlers' numbers refer to, so moving a row changes which tutorial a
// handler starts. Row 0 pairs "editor_tutorial1" with "intro", the name that the first visit to
// the start menu also uses.
constexpr Tutorial TUTORIALS[] = {
    {"editor_tutorial1", "intro"},          {"editor_tutorial2", "tutorial2"},
    {"editor_tutorial3", "tutorial3"},      {"editor_tutorial4", "tutorial4"},
    {"editor_tutorial5", "tutorial5"},      {"editor_tutorial6", "tutorial6"},
    {"editor_tutorial7", "tutorial7"},      {"editor_tutorial8", "tutorial8"},
    {"editor_tutorial9", "tutorial9"},      {"editor_tutorial10", "tutorial10"},
};

// n is a zero-based row of the table and isn't checked here, so callers must keep it from 0 to 9.
void start_tutorial(Frames *f, int n)
{
    if (!ready(f, "editor_start_settings_help", TUTORIALS[n].button))
        return;
    cool(f);
    lock(f);
    // This is the value the start menu tests before it offers the intro tutorial. Set here, it
    // keeps that offer from coming up on top of a tutorial chosen by hand.
    set_value(editor4(f), Y, 1.0);
    // Two menus are closed because two were stacked: the start menu opens the settings as a
    // submenu, and the settings open the help page the same way.
    close_menu(f);
    close_menu(f);
    change_menu(f, "tutorial_intro");
    call_with(f, "tutorial_start", TUTORIALS[n].name);
}

// Picks one part of the hotkey page by number and builds the page again. The layout is passed
// along from string C, so changing the area keeps the keyboard or gamepad view.
void hotkey_area(Frames *f, const char *button, double area)
{
    if (!ready(f, "editor_hotkeys", button))
        return;
    cool(f);
    lock(f);
    set_value(editor3(f), D, area);
    LuaObject::push_str("editor_hotkeys");
    LuaObject::push_str(string(f, TYPE_DATAGENERAL5_348, C));
    f->call_script("changemenu");
}

void hotkey_layout(Frames *f, const char *layout)
{
    if (!ready(f, "editor_hotkeys", layout))
        return;
    lock(f);
    cool(f);
    // The layout is stored as well as passed, since an area button pressed later reads it from
    // here. The area number isn't touched, so the same area stays chosen.
    set_string(last(f, TYPE_DATAGENERAL5_348), C, layout);
    LuaObject::push_str("editor_hotkeys");
    LuaObject::push_str(layout);
    f->call_script("changemenu");
}

// ---- level list ---------------------------------------------------------------

// The level entry pressed while the list cursor is on it.
FrameObject *pressed_entry(Frames *f)
{
    FrameObject *entry = pressed_object(f, TYPE_EDITORLEVELBUTTON_203);
    // Two sources must agree: the object found pressed and the handle the list cursor holds in F.
    // A press on an entry the cursor doesn't refer to gives null, which callers must test.
    return entry != nullptr && refers_to(value(cursor(f), F), entry) ? entry : nullptr;
}

// Whether a level's file name stays inside the world's folder.
bool level_name_ok(Frames *f, const std::string &level)
{
    // The joined path is thrown away and just the verdict counts. The folder comes from the
    // general world name, so a world must have been entered first.
    std::string path;
    return guarded_join(WORLDS + string(general(f), B) + "\\", level, path,
                        "editor level list");
}

void marking_selection(Frames *f)
{
    // Mode 0 gives 1, the empty name, so neither button is lit; mode 1 gives 2, "setstart"; mode 2
    // gives 3, "setmap". Call it after each change of the mode, or the buttons show the old one.
    make_selection(f, {"", "setstart", "setmap"}, value(editor(f), B) + 1.0);
}

// Marks the pressed entry as the world's first level or its map.
void mark_entry(Frames *f, FrameObject *entry, int marker_type, const char *key)
{
    const std::string level = str(entry, A);
    // The name is tested before the marker, the INI or the mode changes, so a refused entry leaves
    // the marking mode on and another entry can be pressed.
    if (!level_name_ok(f, level))
        return;
    set_string(last(f, marker_type), A, level);
    // The world INI is the one loaded on entering the world, so the mark belongs to that world's
    // data.
    if (INI *ini = world_ini(f))
        ini->set_string("general", key, level);
    quillog_line("Editor: world ", string(editor(f), B), " ", key, " ", level);
    // One mark ends the mode. The next press on an entry then opens the level instead of marking
    // again.
    set_value(editor(f), B, 0.0);
    marking_selection(f);
    cool(f);
    lock(f);
}

void list_name_entry(Frames *f, const char *button, double purpose, const std::string *text)
{
    // Naming is refused while a mark is being placed, so a half-finished marking isn't mixed with
    // a dialog.
    if (!ready(f, "level", button) || value(editor(f), B) != 0.0)
        return;
    cool(f);
    set_value(editor(f), D, purpose);
    // A null text leaves the dialog's text as it stands, whereas an empty string would replace it.
    if (text != nullptr)
        set_naming_text(f, *text);
    f->start_loop(LOOP_GIVENAME, 1);
    set_value(editor(f), B, 0.0);
    lock(f);
}

// Shared way out of the level list for both of its return handlers. Besides changing the menu it
// clears the page and the marking mode, so the next visit doesn't start in the middle of either.
void leave_level_list(Frames *f, const char *to, int x, int y)
{
    cool(f);
    set_value(editor2(f), B, 0.0);
    set_value(editor2(f), C, 0.0);
    slide_in(f, -1.0);
    change_menu(f, to);
    if (FrameObject *c = cursor(f)) {
        c->set_global_position(x, y);
        c->set_visible(false);
    }
    if (FrameObject *c = menu_cursor(f))
        c->set_visible(true);
    set_value(editor3(f), D, 0.0);
    set_value(editor(f), B, 0.0);
    lock(f);
}

// The paging of the level list and the sprite selection: the new page, the
// slide from the arrow's side and the cursor kept on the arrow.
enum Step { LEFT, LEFT5, RIGHT, RIGHT5 };
// Indexed by Step, so the names must keep the order of the enum.
constexpr const char *STEP_BUTTONS[] = {"scroll_left", "scroll_left2", "scroll_right",
                                        "scroll_right2"};

// Works out the new page without storing it. Steps to the left stop at 0: from page 3, LEFT5 gives
// max(-2, 0) = 0. RIGHT5 stops at value R: with R at 9, page 7 goes to 9 and not to 12.
double stepped(Frames *f, Step step)
{
    const double d = value(editor3(f), D);
    switch (step) {
    case LEFT:
        return std::max(d - 1.0, 0.0);
    case LEFT5:
        return std::max(d - 5.0, 0.0);
    case RIGHT:
        return std::max(d + 1.0, 0.0);
    case RIGHT5:
        return std::min(d + 5.0, value(editor3(f), R));
    }
    return d;
}

void page_level_list(Frames *f, Step step)
{
    if (!ready(f, "level", STEP_BUTTONS[step]))
        return;
    // The page is stored first because the menu call below reads it back as its argument.
    set_value(editor3(f), D, stepped(f, step));
    slide_in(f, step == LEFT || step == LEFT5 ? -1.0 : 1.0);
    set_value(editor4(f), C, 2.0);
    change_menu(f, "level", value(editor3(f), D));
    cool(f);
    lock(f);
    // This comes after the menu has been changed, so the selection lands on the arrow of the new
    // page and the same arrow can be pressed again.
    reselect(f, STEP_BUTTONS[step]);
}

void sort_switch(Frames *f, const char *button, Letter slot)
{
    if (!ready(f, "level", button))
        return;
    cool(f);
    FrameObject *e2 = editor2(f);
    // Swaps 0 and 1. The new value must be in place before the menu is opened again, so that the
    // list is built with it.
    set_value(e2, slot, 1.0 - value(e2, slot));
    change_menu(f, "level", value(editor3(f), D));
    // The button's name is also the key in the settings, so renaming "sort" or "sorttypes" would
    // lose the stored choice.
    store_switch(f, button, value(e2, slot));
    lock(f);
}

// ---- sprite selection ---------------------------------------------------------

void sprite_page(Frames *f)
{
    // Unlike the level list, this menu takes a table with two numbers, the page first and value Q
    // second. The order is part of the agreement with the script.
    LuaObject::push_str("spriteselect");
    LuaObject::push_table_start();
    LuaObject::push_int(value(editor3(f), D));
    LuaObject::push_int(value(editor3(f), Q));
    LuaObject::push_table_end();
    f->call_script("changemenu");
}

void page_sprites(Frames *f, Step step)
{
    if (!ready(f, "spriteselect", STEP_BUTTONS[step]))
        return;
    set_value(editor3(f), D, stepped(f, step));
    slide_in(f, step == LEFT || step == LEFT5 ? -1.0 : 1.0);
    set_value(editor4(f), C, 2.0);
    sprite_page(f);
    cool(f);
    lock(f);
    reselect(f, STEP_BUTTONS[step]);
}

} // namespace

// ---- the tutorial's own buttons -------------------------------------------------

void Frames::event_func_729()
{
    if (!group_editor)
        return;
    FrameObject *button = pressed_object(this, TYPE_EDITOREDITORBUTTON_206);
    // Value W must be exactly 1 here, while the start menu code treats any value but 0 as a
    // running tutorial. With another non-zero value the buttons stay disabled and a press isn't
    // passed on.
    if (button == nullptr || value(editor4(this), W) != 1.0 || !cooled(this) ||
        !unlocked(this) || str(button, B) != "tutorial")
        return;
    call_with(this, "tutorial_buttonpress", str(button, A));
    lock(this);
    cool(this);
}

// ---- editor start menu ----------------------------------------------------------

void Frames::event_func_730()
{
    if (!at(this, "editor_start", "return") || !unlocked(this))
        return;
    menu_click(this);
    group_title = false;
    start_loop(LOOP_SHOWTITLE, 1);
    set_value(general(this), O, 5.0);
    set_value(general(this), C, 4.0);
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 1.0);
    lock(this);
    reselect(this, "editor");
}

void Frames::event_func_731()
{
    if (!at(this, "editor_start", "editor_start_world") || !unlocked(this))
        return;
    set_value(editor3(this), D, 0.0);
    // Records that the level list will be reached through the world list. Its return button reads
    // this later to find the way back.
    set_value(editor3(this), E, 1.0);
    menu_click(this);
    set_value(general(this), O, 5.0);
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    lock(this);
    slide_in(this, 1.0);
    change_menu(this, "world", 0.0);
}

void Frames::event_func_732()
{
    if (!ready(this, "editor_start", "editor_start_level"))
        return;
    show_cursor(this, false);
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    lock(this);
    slide_in(this, 1.0);
    // Here the world list is skipped, so 0 makes the level list return to the start menu.
    set_value(editor3(this), E, 0.0);
    // The folder and path are fixed text, so they don't go through the path guard. The world is
    // entered before "worldinit" so that the script finds it named.
    enter_world(this, "levels", "./Data\\Worlds\\levels\\world_data.txt");
    call_script("worldinit");
    change_menu(this, "level", value(editor3(this), D));
}

void Frames::event_func_733()
{
    if (!ready(this, "editor_start", "editor_start_settings"))
        return;
    set_value(editor2(this), C, 0.0);
    lock(this);
    sub_menu(this, "editor_start_settings");
    show_menu_cursor_at(this, 169, -158);
}

void Frames::event_func_734()
{
    if (!ready(this, "editor_start", "customlevels_play_get"))
        return;
    // The current menu's name is kept before the change, as afterwards the call would give the new
    // menu.
    set_string(editor3(this), J, menu(this));
    set_value(editor2(this), C, 0.0);
    lock(this);
    change_menu(this, "playlevels_getmenu");
    show_menu_cursor_at(this, 169, -158);
}

void Frames::event_func_735()
{
    if (!ready(this, "editor_start", "editor_start_getlist"))
        return;
    set_value(general(this), O, 5.0);
    set_string(editor3(this), J, menu(this));
    set_value(editor3(this), D, 0.0);
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    lock(this);
    menu_click(this);
    set_value(menu_cursor(this), A, 0.0);
    cool(this);
    set_value(editor(this), B, 0.0);
    sub_menu(this, "playlevels_getlist");
    show_cursor(this, true);
}

// ---- editor settings ------------------------------------------------------------

void Frames::event_func_736()
{
    // This handler and the next split the same button on string F being "n". The tests exclude
    // each other, so one press closes a single menu.
    if (!at(this, "editor_start_settings", "return") || !unlocked(this) ||
        string(general(this), F) == "n")
        return;
    lock(this);
    set_value(editor2(this), C, 4.0);
    close_menu(this);
}

void Frames::event_func_737()
{
    if (!ready(this, "editor_start_settings", "return") || string(general(this), F) != "n")
        return;
    lock(this);
    set_value(editor2(this), C, 3.0);
    close_menu(this);
    cool(this);
}

void Frames::event_func_738()
{
    if (!ready(this, "editor_start_settings", "editor_settings_defaultpad"))
        return;
    cool(this);
    lock(this);
    // Asks for three passes, where the other loops started in this code get one.
    start_loop(LOOP_DEFAULTPAD_EDITOR, 3);
}

void Frames::event_func_739()
{
    if (!ready(this, "editor_start_settings", "editor_settings_advanced"))
        return;
    // A reference into the stored values, so the flip is already saved when it is shown and
    // written. Starting from 0, r becomes 1, the selection gets 2 and the settings get 1.
    double &r = value(editor2(this), R);
    r = flipped(r);
    lock(this);
    mark_switch(this, "editor_settings_advanced", r);
    store_switch(this, "special", r);
    cool(this);
}

void Frames::event_func_740()
{
    if (!ready(this, "editor_start_settings", "editor_settings_mod"))
        return;
    double &s = value(editor2(this), S);
    // The flip also tidies odd values: a 2 read from the settings matches neither case of
    // "unlockworlds", but becomes 0 here.
    s = flipped(s);
    lock(this);
    mark_switch(this, "editor_settings_mod", s);
    store_switch(this, "mode", s);
    // The loop compares S with 0 and 1 to disable or enable the world buttons, so it has to run
    // after the flip.
    start_loop(LOOP_UNLOCKWORLDS, 1);
    cool(this);
}

void Frames::event_func_741()
{
    if (!ready(this, "editor_start_settings", "editor_settings_tips"))
        return;
    lock(this);
    double &k = value(editor4(this), K);
    k = flipped(k);
    cool(this);
    mark_switch(this, "editor_settings_tips", k);
    store_switch(this, "tips", k);
}

void Frames::event_func_742()
{
    if (!ready(this, "editor_start_settings", "editor_settings_slide"))
        return;
    lock(this);
    double &q = value(editor4(this), Q);
    q = flipped(q);
    cool(this);
    mark_switch(this, "editor_settings_slide", q);
    store_switch(this, "slide", q);
}

void Frames::event_func_743()
{
    if (!ready(this, "editor_start_settings", "editor_settings_music"))
        return;
    lock(this);
    cool(this);
    double &m = value(last(this, TYPE_DATAGENERAL5_348), M);
    m = flipped(m);
    mark_switch(this, "editor_settings_music", m);
    store_switch(this, "musictype", m);
}

void Frames::event_func_744()
{
    if (!ready(this, "editor_start_settings", "editor_settings_help"))
        return;
    lock(this);
    set_value(editor2(this), C, 0.0);
    cool(this);
    sub_menu(this, "editor_start_settings_help");
}

// ---- help and hotkeys -----------------------------------------------------------

void Frames::event_func_745()
{
    if (!ready(this, "editor_start_settings_help", "editor_settings_hotkeys"))
        return;
    // Area 0 is the one the "editor" button picks, so the page opens there whatever list page was
    // left in this shared value.
    set_value(editor3(this), D, 0.0);
    lock(this);
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    cool(this);
    LuaObject::push_str("editor_hotkeys");
    LuaObject::push_str(string(this, TYPE_DATAGENERAL5_348, C));
    call_script("submenu");
}

void Frames::event_func_746()
{
    if (!ready(this, "editor_start_settings_help", "return"))
        return;
    lock(this);
    set_value(editor2(this), C, 1.0);
    close_menu(this);
    cool(this);
    // Puts the selection back on the button that opened the help page.
    reselect(this, "editor_settings_help");
}

void Frames::event_func_747()
{
    hotkey_layout(this, "keyboard");
}

void Frames::event_func_748()
{
    hotkey_layout(this, "gamepad");
}

void Frames::event_func_749()
{
    if (!ready(this, "editor_hotkeys", "return"))
        return;
    lock(this);
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 1.0);
    close_menu(this);
    cool(this);
}

void Frames::event_func_750()
{
    hotkey_area(this, "editor", 0.0);
}

void Frames::event_func_751()
{
    hotkey_area(this, "currobjlist", 1.0);
}

void Frames::event_func_752()
{
    hotkey_area(this, "levellist", 2.0);
}

void Frames::event_func_753()
{
    hotkey_area(this, "misc", 3.0);
}

void Frames::event_func_754()
{
    start_tutorial(this, 0);
}
void Frames::event_func_755()
{
    start_tutorial(this, 1);
}
void Frames::event_func_756()
{
    start_tutorial(this, 2);
}
void Frames::event_func_757()
{
    start_tutorial(this, 3);
}
void Frames::event_func_758()
{
    start_tutorial(this, 4);
}
void Frames::event_func_759()
{
    start_tutorial(this, 5);
}
void Frames::event_func_760()
{
    start_tutorial(this, 6);
}
void Frames::event_func_761()
{
    start_tutorial(this, 7);
}
void Frames::event_func_762()
{
    start_tutorial(this, 8);
}
void Frames::event_func_763()
{
    start_tutorial(this, 9);
}

// ---- world list -----------------------------------------------------------------

void Frames::event_func_764()
{
    if (!ready(this, "world", "make a new world"))
        return;
    lock(this);
    set_string(editor2(this), D, "");
    show_cursor(this, false);
    cool(this);
    give_name(this, 1.0);
}

void Frames::event_func_765()
{
    // World buttons have no fixed names, so this accepts any button except the list's own
    // controls. A control added to this menu must be added here too, or its name would be taken
    // for a world's folder.
    if (!group_editor || menu(this) != "world" || !unlocked(this) || !cooled(this) ||
        !none_of(this, {"make a new world", "return", "scroll_left", "scroll_right"}))
        return;
    const std::string world = pressed_button(this);
    std::string path;
    // The guard comes before the lock and the first write, so after a refusal the list stays
    // usable and the former world stays entered.
    if (!world_file(world, path))
        return;
    lock(this);
    // A search typed for one world would otherwise still narrow the level list of the next.
    set_string(editor2(this), D, "");
    // The data file must be loaded before "basicworlddata" and "worldinit" run, since they follow
    // on the newly entered world.
    enter_world(this, world, path);
    slide_in(this, 1.0);
    start_loop(LOOP_BASICWORLDDATA, 1);
    call_script("worldinit");
    change_menu(this, "level", value(editor3(this), D));
    show_cursor(this, true);
    start_loop(LOOP_ADDLEVELPACKMODS, 1);
    menu_sound(this, "confirm");
    reselect(this, "return");
}

void Frames::event_func_766()
{
    if (!ready(this, "world", "return"))
        return;
    set_value(general(this), O, 5.0);
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 1.0);
    lock(this);
    slide_in(this, -1.0);
    change_menu(this, "editor_start");
    cool(this);
}

void Frames::event_func_767()
{
    if (!ready(this, "world", "scroll_left"))
        return;
    // A reference to the shared page, so the change is stored at once and the menu call below gets
    // the new page.
    double &d = value(editor3(this), D);
    d -= 1.0;
    set_value(general(this), O, 5.0);
    lock(this);
    slide_in(this, -1.0);
    set_value(editor4(this), C, 2.0);
    change_menu(this, "world", d);
    cool(this);
    reselect(this, "scroll_left");
}

void Frames::event_func_768()
{
    if (!ready(this, "world", "scroll_right"))
        return;
    double &d = value(editor3(this), D);
    d += 1.0;
    set_value(general(this), O, 5.0);
    lock(this);
    slide_in(this, 1.0);
    change_menu(this, "world", d);
    cool(this);
    set_value(editor4(this), C, 2.0);
    reselect(this, "scroll_right");
}

// ---- level list -----------------------------------------------------------------

void Frames::event_func_769()
{
    if (!group_editor || menu(this) != "level")
        return;
    FrameObject *entry = pressed_entry(this);
    // Mode 0 means an ordinary press that opens the level; modes 1 and 2 belong to the two marking
    // handlers below. The name is checked because it later becomes part of the level's data path.
    if (entry == nullptr || !cooled(this) || !unlocked(this) || tutorial(this) ||
        value(editor(this), B) != 0.0 || !level_name_ok(this, str(entry, A)))
        return;
    each(this, TYPE_EDITORSELECTOR_209, [](FrameObject *o) {
        set_value(o, D, -1.0);
        set_value(o, E, -1.0);
    });
    each(this, TYPE_EDITORSELECTOR_209, [](FrameObject *o) { o->set_global_position(9, -117); });
    const double cell = value(general(this), J);
    // Turns the mouse position into a cell. With a cell of 24, x = 100 gives floor(4.17) = 4.
    // Rounding down rather than toward zero makes x = -5 cell -1, not cell 0.
    set_value(cursor(this), B, std::floor(divide(get_mouse_x(), cell)));
    set_value(cursor(this), C, std::floor(divide(get_mouse_y(), cell)));
    const std::string level = str(entry, A), name = str(entry, C);
    // The same two strings sit under different letters: the editor object has the file in D and
    // the name in E, the general object has the file in C and the name in D. Both must be set
    // before "loadeditor" runs.
    set_string(editor(this), E, name);
    set_string(editor(this), D, level);
    set_string(general(this), D, name);
    set_string(general(this), C, level);
    start_loop(LOOP_LOADEDITOR, 1);
    change_menu(this, "editor");
    set_value(cursor(this), G, 1.0);
    each(this, TYPE_EDITORSELECTOR_209, [](FrameObject *o) { o->set_visible(true); });
    cool(this);
    lock(this);
    menu_sound(this, "confirm");
}

void Frames::event_func_770()
{
    if (!group_editor || menu(this) != "level")
        return;
    FrameObject *entry = pressed_entry(this);
    // Marking resets the mode to 0, so the map handler, which needs 2, can't act on the same
    // press.
    if (entry != nullptr && cooled(this) && unlocked(this) && value(editor(this), B) == 1.0)
        mark_entry(this, entry, TYPE_EDITORSTARTSELECTOR_207, "firstlevel");
}

void Frames::event_func_771()
{
    if (!group_editor || menu(this) != "level" || tutorial(this))
        return;
    FrameObject *entry = pressed_entry(this);
    if (entry != nullptr && cooled(this) && unlocked(this) && value(editor(this), B) == 2.0)
        mark_entry(this, entry, TYPE_EDITORMAPSELECTOR_341, "start");
}

void Frames::event_func_772()
{
    list_name_entry(this, "newlevel", 3.0, nullptr);
}

void Frames::event_func_773()
{
    list_name_entry(this, "setauthor", 10.0, &string(editor2(this), I));
}

void Frames::event_func_774()
{
    // Tested here so that the INI isn't read without a press; the helper then tests the button
    // again along with the marking mode.
    if (!ready(this, "level", "setname"))
        return;
    INI *ini = world_ini(this);
    const std::string name = ini != nullptr ? ini->get_string("general", "name") : "";
    // The helper uses the pointer during the call, so the address of a local string is enough.
    // Without a world INI the dialog starts with an empty name.
    list_name_entry(this, "setname", 11.0, &name);
}

// The marking mode's two pairs: the first of each acts without the lock,
// so the second acts on the same press.
void Frames::event_func_775()
{
    if (!ready(this, "level", "setstart") || value(editor(this), B) != 2.0)
        return;
    // Going from map to start marking takes both steps: 2 becomes 0 here, then the next handler
    // makes it 1 - 0 = 1. Without this step it would compute 1 - 2 = -1, which is no mode.
    set_value(editor(this), B, 0.0);
    marking_selection(this);
}

void Frames::event_func_776()
{
    if (!ready(this, "level", "setstart"))
        return;
    cool(this);
    // Pressing the button twice leaves the mode again: 0 gives 1, then 1 gives 0.
    set_value(editor(this), B, 1.0 - value(editor(this), B));
    marking_selection(this);
    lock(this);
}

void Frames::event_func_777()
{
    if (!ready(this, "level", "setmap") || value(editor(this), B) != 1.0)
        return;
    // The mirror case: 1 becomes 0 here and the next handler makes it 2. Without it, 2 - 1 = 1
    // would leave start marking on.
    set_value(editor(this), B, 0.0);
    marking_selection(this);
}

void Frames::event_func_778()
{
    if (!ready(this, "level", "setmap"))
        return;
    cool(this);
    // A mode of 0 gives 2 and a mode of 2 gives 0, so a second press ends map marking.
    set_value(editor(this), B, 2.0 - value(editor(this), B));
    marking_selection(this);
    lock(this);
}

void Frames::event_func_779()
{
    // Value E tells how the list was entered, through the start menu (0) or the world list (1),
    // and so which of the two return handlers acts.
    if (ready(this, "level", "return") && value(editor3(this), E) == 0.0)
        leave_level_list(this, "editor_start", 176, -90);
}

void Frames::event_func_780()
{
    if (ready(this, "level", "return") && value(editor3(this), E) == 1.0)
        leave_level_list(this, "world", 167, -60);
}

void Frames::event_func_781()
{
    page_level_list(this, LEFT);
}
void Frames::event_func_782()
{
    page_level_list(this, LEFT5);
}
void Frames::event_func_783()
{
    page_level_list(this, RIGHT);
}
void Frames::event_func_784()
{
    page_level_list(this, RIGHT5);
}

void Frames::event_func_785()
{
    sort_switch(this, "sort", U);
}

void Frames::event_func_786()
{
    sort_switch(this, "sorttypes", V);
}

void Frames::event_func_787()
{
    if (!ready(this, "level", "search"))
        return;
    cool(this);
    set_naming_text(this, string(editor2(this), D));
    // Purpose 13 is also what a search begun by typing in this list uses, so both ways end in the
    // same handling.
    give_name(this, 13.0);
    lock(this);
}

void Frames::event_func_788()
{
    if (!ready(this, "level", "removesearch"))
        return;
    lock(this);
    cool(this);
    // The text is emptied before the menu is opened again, so the list is built without the
    // search.
    set_string(editor2(this), D, "");
    change_menu(this, "level", value(editor3(this), D));
}

// ---- sprite selection -----------------------------------------------------------

void Frames::event_func_789()
{
    if (!group_editor || menu(this) != "spriteselect" || !cooled(this) || !unlocked(this) ||
        !none_of(this, {"scroll_left", "scroll_left2", "scroll_right", "scroll_right2",
                        "return", "search", "removesearch"}))
        return;
    FrameObject *button = pressed_object(this, TYPE_EDITORSPRITEBUTTON_215);
    if (button == nullptr)
        return;
    cool(this);
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    // The button's string and number are copied out before the menu closes, and "spritereturn"
    // starts with both already stored.
    set_string(vars, A, str(button, C));
    set_value(vars, K, val(button, C));
    close_menu(this);
    start_loop(LOOP_SPRITERETURN, 1);
    lock(this);
    menu_sound(this, "confirm");
}

void Frames::event_func_790()
{
    page_sprites(this, LEFT);
}
void Frames::event_func_791()
{
    page_sprites(this, LEFT5);
}
void Frames::event_func_792()
{
    page_sprites(this, RIGHT);
}
void Frames::event_func_793()
{
    page_sprites(this, RIGHT5);
}

void Frames::event_func_794()
{
    if (!ready(this, "spriteselect", "return"))
        return;
    lock(this);
    cool(this);
    close_menu(this);
}

void Frames::event_func_795()
{
    if (!ready(this, "spriteselect", "search"))
        return;
    lock(this);
    cool(this);
    // Purpose 14 tells a sprite search from a level search. The two share one search text, so the
    // purpose is what keeps them apart.
    set_value(editor(this), D, 14.0);
    set_naming_text(this, string(editor2(this), D));
    start_loop(LOOP_GIVENAME, 1);
}

void Frames::event_func_796()
{
    if (!ready(this, "spriteselect", "removesearch"))
        return;
    lock(this);
    cool(this);
    set_string(editor2(this), D, "");
    // Goes through the helper since this menu needs its table of numbers, not a single page as the
    // level list does.
    sprite_page(this);
}

// ---- new-level theme question ----------------------------------------------------

void Frames::event_func_797()
{
    if (!at(this, "themeload_confirm_newlevel", "no") || !unlocked(this) || !cooled(this))
        return;
    set_value(editor4(this), L, 0.0);
    set_value(editor3(this), M, 0.0);
    show_cursor(this, false);
    // String A of editor3 holds the theme's name, which loading a theme fills in. Emptied here, a
    // level made without a theme doesn't carry an earlier one.
    set_string(editor3(this), A, "");
    start_loop(LOOP_NEWLEVEL_INIT, 1);
    lock(this);
}

void Frames::event_func_798()
{
    if (!at(this, "themeload_confirm_newlevel", "yes") || !unlocked(this) || !cooled(this))
        return;
    // Both answers set L before "newlevel_init" starts, 1 for a theme and 0 for none.
    set_value(editor4(this), L, 1.0);
    lock(this);
    // The new level is set up before the theme menu opens, so a theme chosen there is applied to
    // it and isn't cleared by the setup.
    start_loop(LOOP_NEWLEVEL_INIT, 1);
    LuaObject::push_str("themeload");
    LuaObject::push_table_start();
    LuaObject::push_bool(1);
    LuaObject::push_int(value(editor3(this), D));
    LuaObject::push_table_end();
    call_script("submenu");
    set_value(editor3(this), M, 1.0);
}
