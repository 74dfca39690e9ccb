// Written by hand: the button events of the title, main, save-slot,
// custom-level and level-fetch menus. Each is one entry of the
// "buttonpress" pass: it compares the open menu and the pressed button
// with its own pair and, when the press is still unhandled, acts and marks
// it handled, so one press moves one menu. The menus themselves are the
// scripts'; these events keep the state between them: the save file the
// save INI holds, the slot, the transition that leaves the menus, the
// cursor's place in the next menu.
//
// The save INI holds the global file "tu.vo" in the menus and the chosen
// slot's file ("0tu.vo" to "2tu.vo") from the moment a slot is picked.
//
// Names from the menus' buttons reach files only through the path guard;
// a pack's delete never reaches the main world; a fetched level is kept
// only when both of its files arrived in full under a fresh number.
#include "generated/frame1_1.h"
#include "game/menus/menus.h"

#include "fileops.h"
#include "game/spine/access.h"
#include "game/flow/saveslots.h"
#include "objects/editext.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "pathguard.h"
#include "platform.h"
#include "quillog.h"
#include "stringcommon.h"

#include <initializer_list>
#include <string>

using namespace sheet;

namespace
{

// ---- the menu state --------------------------------------------------------------

FrameObject *editor(Frames *f)
{
    return last(f, TYPE_DATAEDITOR_194);
}
// The letters repeat from object to object, so only the pair of object and letter has a meaning:
// value H here is the handled mark that unconsumed reads, while value H of editor is the wait that
// cooled reads. Y and Z here are the slide offset that place in menuloops.cpp adds to an object's
// home position.
FrameObject *editor2(Frames *f)
{
    return last(f, TYPE_DATAEDITOR2_241);
}
// Carries what one menu leaves for a later one: the list page in value D, the last page in value
// R, the pack or level picked for deletion in string C, and in string J the menu to go back to
// from the fetch menus.
FrameObject *editor3(Frames *f)
{
    return last(f, TYPE_DATAEDITOR3_323);
}
FrameObject *editor4(Frames *f)
{
    return last(f, TYPE_DATAEDITOR4_352);
}
FrameObject *general(Frames *f)
{
    return last(f, TYPE_DATAGENERAL_1);
}
FrameObject *general3(Frames *f)
{
    return last(f, TYPE_DATAGENERAL3_225);
}
FrameObject *general4(Frames *f)
{
    return last(f, TYPE_DATAGENERAL4_259);
}
FrameObject *vars(Frames *f)
{
    return last(f, TYPE_DATAVARS_55);
}

// The main world's folder, also the save files' group of its keys.
const std::string &main_world(Frames *f)
{
    return string(general(f), I);
}

// Counts from zero: the buttons "s1" to "s3" and "1" to "3" stand for 0 to 2. Code that turns a
// slot into a button name adds 1, and code that reads one from a name takes 1 off.
double current_slot(Frames *f)
{
    return value(last(f, TYPE_DATAGENERAL2_153), W);
}

// ---- conditions
// ------------------------------------------------------------------------

bool pressed(Frames *f, const char *menu, const char *button)
{
    return current_menu(f) == menu && pressed_button(f) == button;
}

// consume sets this value to 1, so once one event has acted, the events after it in the pass that
// ask this test let the same press go by.
bool unconsumed(Frames *f)
{
    return value(editor2(f), H) == 0.0;
}

// A wait apart from the handled mark: cool starts it at 5, and an event that asks for it ignores
// presses until the value is back at exactly 0.
bool cooled(Frames *f)
{
    return value(editor(f), H) == 0.0;
}

// Unconsumed, then cooled: what every custom-level and fetch event asks.
bool ready(Frames *f)
{
    return unconsumed(f) && cooled(f);
}

// Tests whether the object exists, not what it is showing: one instance in the list is enough to
// refuse the press.
bool no_title_animation(Frames *f)
{
    return f->instances[TYPE_INTROGAMEJAM_180].size() == 0;
}

// 0 means that picking a list entry plays it, 1 that picking it asks to delete it. The events for
// a list entry come in pairs that differ mainly in this test. It is the number under B; the text
// under B of the same object is set separately, to "levels".
double remove_mode(Frames *f)
{
    return value(editor(f), B);
}

bool ends_with(const std::string &text, const char *tail)
{
    const std::string t(tail);
    // The length test has to come first: with a text shorter than the tail the unsigned
    // subtraction would wrap to a huge position, and compare would throw. For "a,tuvo" and ",tuvo"
    // it compares the five characters from position 1.
    return text.size() >= t.size() &&
           text.compare(text.size() - t.size(), t.size(), t) == 0;
}

bool is_one_of(const std::string &text, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (text == n)
            return true;
    return false;
}

// The list buttons other than an entry of the list.
bool is_list_control(const std::string &button)
{
    return is_one_of(button, {"return", "scroll_left2", "scroll_left", "scroll_right",
                              "scroll_right2", "remove"});
}

// The level-pack list has two buttons more than the other lists. An entry event that left them out
// would take "slot_change" or "slot_rename" for a pack and split it at commas.
bool is_start_new_control(const std::string &button)
{
    return is_list_control(button) || button == "slot_change" || button == "slot_rename";
}

// The main game's entry in the level-pack list.
bool is_main_game(const std::string &button)
{
    return ends_with(button, ",tuvo");
}

// ---- actions
// -----------------------------------------------------------------------------

void consume(Frames *f)
{
    // Has to happen on the paths that act, or a later event whose menu and button also match would
    // act on the same press, for instance after the menu has been changed in between.
    set_value(editor2(f), H, 1.0);
}

void cool(Frames *f)
{
    set_value(editor(f), H, 5.0);
}

void lock(Frames *f)
{
    set_value(general(f), O, 5.0);
}

void set_remove_mode(Frames *f, double mode)
{
    set_value(editor(f), B, mode);
}

// S is raised and T says which transition is wanted: 4 for a world or pack, 15 for the credits, 60
// for a single level and 62 for a fetched one. Setting them starts nothing by itself; the callers
// run LOOP_TRANSITION afterwards.
void set_transition(Frames *f, double purpose)
{
    set_value(general(f), S, 1.0);
    set_value(general(f), T, purpose);
}

void run(Frames *f, FastLoop loop)
{
    f->start_loop(loop, 1);
}

void cursor_at(Frames *f, double column, double row)
{
    set_value(editor2(f), B, column);
    set_value(editor2(f), C, row);
}

void cursor_row(Frames *f, double row)
{
    set_value(editor2(f), C, row);
}

void cursor_column(Frames *f, double column)
{
    set_value(editor2(f), B, column);
}

// Names the button the cursor should go to by its text, next to the column and row that cursor_at
// gives. Events that step back to a menu mostly name the button that had opened the one being
// left.
void cursor_target(Frames *f, const std::string &button)
{
    set_string(editor4(f), I, button);
}

// The offset moves the shown objects sideways from home: with 854 an object at home x 100 is
// placed at 954, with -854 at -754. Events that go deeper into the menus use the positive offset
// and those going back mostly the negative one. The vertical part is cleared so that an older
// slide cannot linger.
void slide_in(Frames *f, double offset)
{
    set_value(editor2(f), Y, offset);
    set_value(editor2(f), Z, 0.0);
}

// The mode is what settles in menuloops.cpp compares, so it chooses which placing events act. The
// page scrolls use 2, under which the buttons that slide with their page are placed; most menu
// changes here use 0.
void layout(Frames *f, double mode)
{
    set_value(editor4(f), C, mode);
}

void reset_cursor_value(Frames *f)
{
    set_value(last(f, TYPE_INTROSELECTOR_193), A, 0.0);
}

void close_menu(Frames *f)
{
    f->call_script("closemenu");
}

void change_menu(Frames *f, const std::string &menu)
{
    call_with(f, "changemenu", menu);
}

// The script takes its arguments in the order they were pushed, so the menu's name goes first and
// the page second. The other form pushes no page at all.
void change_menu(Frames *f, const std::string &menu, double page)
{
    LuaObject::push_str(menu);
    LuaObject::push_int(to_int(page));
    f->call_script("changemenu");
}

void submenu(Frames *f, const std::string &menu)
{
    call_with(f, "submenu", menu);
}

// Sends the current remove mode to the scripts as a number one higher, 1 for off and 2 for on. It
// reads the mode when called, so a caller that changes the mode must do so before this call, or
// the scripts get the old state.
void make_selection(Frames *f)
{
    LuaObject::push_table_start();
    LuaObject::push_str("");
    LuaObject::push_str("remove");
    LuaObject::push_table_end();
    LuaObject::push_int(to_int(remove_mode(f) + 1));
    f->call_script("makeselection");
}

// Replaces what the shared save INI holds, so writes meant for the file held until now must be
// made before this call. Without an INI object nothing is loaded and the caller goes on.
void load_save(Frames *f, const std::string &path)
{
    if (INI *save = save_ini(f))
        save->load_file(path);
}

void load_current_slot(Frames *f)
{
    load_save(f, slot_save_path(current_slot(f)));
}

// The world that later steps work in: level_path builds file paths from it. Events that pick a
// level or a pack set it before a confirmation opens, because the confirmation's own buttons do
// not name it.
void set_target(Frames *f, const std::string &world)
{
    set_string(general(f), B, world);
}

// Splits the pressed button at its commas; the elements, 1-based.
StringParser *split_pressed(Frames *f)
{
    // The parser is a shared object and keeps the text of its latest split, so the elements should
    // be read before anything else splits with it. It may be null, which element turns into an
    // empty string.
    StringParser *parser = comma_parser(f);
    if (parser != nullptr)
        parser->set(pressed_button(f));
    return parser;
}

std::string element(StringParser *parser, int n)
{
    return parser == nullptr ? std::string() : parser->get_element(n);
}

// ---- shared event bodies ---------------------------------------------------------

// A list's page scroll: one page either way, unbounded; five pages, kept
// between 0 and the last page.
void scroll(Frames *f, const char *menu, const char *button)
{
    if (!pressed(f, menu, button) || !ready(f))
        return;
    const std::string b = button;
    // The page is read once and the new one worked out before anything is written, so the stored
    // page, the one sent to the scripts and the direction of the slide agree.
    FrameObject *lists = editor3(f);
    const double page = value(lists, D);
    double next = page;
    double offset = 854.0;
    if (b == "scroll_left") {
        next = page - 1;
        offset = -854.0;
    } else if (b == "scroll_left2") {
        // Five pages back stop at the first: from page 3 the sum gives -2, which becomes 0, while
        // page 7 goes to 2.
        next = page - 5 < 0 ? 0 : page - 5;
        offset = -854.0;
    } else if (b == "scroll_right") {
        next = page + 1;
    } else {
        // What is left is "scroll_right2". The jump stops at the last page: with a last page of 6,
        // page 4 would go to 9 and gets 6.
        const double last_page = value(lists, R);
        next = page + 5 < last_page ? page + 5 : last_page;
    }
    consume(f);
    set_value(lists, D, next);
    set_value(editor2(f), Y, offset);
    cool(f);
    layout(f, 2.0);
    change_menu(f, menu, next);
    // The cursor goes back to the same scroll button, so the player can press it again on the new
    // page.
    cursor_target(f, b);
}

void remove_toggle(Frames *f, const char *menu, bool with_sound)
{
    if (!pressed(f, menu, "remove") || !ready(f))
        return;
    lock(f);
    consume(f);
    cool(f);
    // Flips between the two modes: 1 - 0 is 1 and 1 - 1 is 0. It must stay ahead of
    // make_selection, which sends the new mode to the scripts.
    set_remove_mode(f, 1.0 - remove_mode(f));
    make_selection(f);
    if (with_sound)
        menu_sound(f, "good");
}

// "slot_change" of the level-pack list and the custom-level menu.
void open_slot_chooser(Frames *f, const char *menu)
{
    if (!pressed(f, menu, "slot_change") || !ready(f))
        return;
    // Remove mode is switched off first, so that the selection sent further down is 1 and the list
    // is not in delete mode when the player comes back from the chooser.
    set_remove_mode(f, 0.0);
    lock(f);
    consume(f);
    cool(f);
    cursor_at(f, 0, 0);
    make_selection(f);
    submenu(f, "slots_playlevels");
    // The chooser's buttons are named from "1", the slot counts from 0: slot 2 puts the cursor on
    // "3".
    cursor_target(f, fast_dtoa(current_slot(f) + 1));
}

// The main menu's pair of tests: its own button, no title animation and
// an unhandled press.
bool main_menu(Frames *f, const char *button)
{
    // This leaves out the wait that cooled tests; the "continue" event asks for it in addition.
    // The group flag comes first, so these events stay silent once the title group is switched
    // off, as the settings event does.
    return f->group_title && pressed(f, "main", button) && no_title_animation(f) &&
           unconsumed(f);
}

// A slot button of "slots": the choice is remembered in the file the save
// INI holds, then the slot's file is loaded and checked.
void choose_slot(Frames *f, const char *button, int slot)
{
    if (!f->group_title || !pressed(f, "slots", button) || !no_title_animation(f) ||
        !unconsumed(f))
        return;
    // The order matters: the INI still holds the global file here, and the load that follows
    // replaces it. Written after that load, "lastslot" would go into the slot's own file, and the
    // "start" event, which reads it to place the cursor, would not find it in the global one.
    if (INI *save = save_ini(f))
        save->set_value_int(main_world(f), "lastslot", slot);
    load_save(f, slot_save_path(slot));
    consume(f);
    // The slot number is stored before LOOP_CHECKSAVESLOT runs, so that the number and the loaded
    // file already belong together when the check is made.
    set_value(last(f, TYPE_DATAGENERAL2_153), W, double(slot));
    run(f, LOOP_CHECKSAVESLOT);
}

// The answer to the intro question of a new slot: the slot starts over.
void answer_intro(Frames *f, const char *button, int intro)
{
    if (!f->group_title || !pressed(f, "watchintro", button) || !unconsumed(f))
        return;
    // Value M is set to 1 on the menu buttons, as event_func_636 does for its own list, before the
    // slot is opened.
    each(f, TYPE_EDITOREDITORBUTTON_206, [](FrameObject *b) { set_value(b, M, 1.0); });
    consume(f);
    if (INI *save = save_ini(f)) {
        // The group is emptied first and the answer written into the empty group. The other way
        // round the deletion would take "intro" away with everything else. The INI holds the
        // slot's file here because choose_slot loaded it, so the other slots keep their data.
        save->delete_group(main_world(f));
        save->set_value_int(main_world(f), "intro", intro);
    }
    run(f, LOOP_OPENSAVESLOT);
}

// The start of play of a fetched level, saved or not.
void play_fetched(Frames *f, const char *button, double not_saved)
{
    // One number settles both the menu and the meaning: 1 is the unsaved level started from the
    // success menu, 0 the saved one started from the menu that follows saving. The same number is
    // kept in value O.
    if (!pressed(f, not_saved != 0.0 ? "playlevels_get_success" : "playlevels_get_play",
                 button) ||
        !ready(f))
        return;
    show_cursor(f, false);
    set_value(editor3(f), O, not_saved);
    set_string(editor(f), B, "levels");
    set_target(f, "levels");
    set_transition(f, 62);
    lock(f);
    set_value(editor(f), O, 3.0);
    set_value(general3(f), Y, 1.0);
    set_value(general3(f), T, 1.0);
    consume(f);
    // A level that was not kept has no name of its own, so its code is stored under "_TEMP_". A
    // kept level needs no call here: event_func_690 stored its code under the level's name when it
    // saved the files.
    if (not_saved != 0.0) {
        LuaObject::push_str("_TEMP_");
        LuaObject::push_str(string(general4(f), B));
        f->call_script("storelevelcode");
    }
    run(f, LOOP_TRANSITION);
    // The menu buttons are disabled and the old menu closed before the waiting menu opens.
    f->event_func_636();
    close_menu(f);
    change_menu(f, "uploadlevel_wait");
}

// Leaving the fetched level's menu for a level list.
void open_levels_list(Frames *f, bool editor_list)
{
    // Both ways end in a list of the world "levels" but differ in the save file behind it: the
    // editor's list goes with the global file, the play list with the current slot's. The group
    // flags and value C of general are changed to match, so the two branches must be kept in step.
    consume(f);
    if (editor_list) {
        f->group_editor = 0;
        f->group_title = 0;
        set_value(general(f), C, 5.0);
    } else {
        f->group_title = 1;
        f->group_editor = 0;
        set_value(general(f), C, 4.0);
    }
    close_menu(f);
    if (editor_list)
        load_save(f, global_save_path());
    else
        load_current_slot(f);
    change_menu(f, editor_list ? "level" : "playlevels_single");
    set_target(f, "levels");
    set_string(editor(f), B, "levels");
    cool(f);
    // Called last, once the target world is "levels" and the right save file is loaded.
    f->call_script("worldinit");
}

// The four delete confirmations begin alike.
bool confirm(Frames *f, const char *menu, const char *button)
{
    // Does the shared part of both answers: it leaves the confirmation and ends remove mode. Since
    // the dialog is already closed when this returns true, current_menu then gives the menu
    // beneath it, and a make_selection made afterwards sends 1. On false nothing has been changed.
    if (!pressed(f, menu, button) || !ready(f))
        return false;
    close_menu(f);
    lock(f);
    cursor_at(f, 0, 0);
    consume(f);
    cool(f);
    set_remove_mode(f, 0.0);
    return true;
}

// The file of a single custom level: "./Data\Worlds\<world>\<level><ext>",
// the world and the level from the menus, both plain names inside the
// worlds folder.
bool level_path(Frames *f, const std::string &level, const char *ext, std::string &out)
{
    // The world is not a parameter but the current target, so a caller must have set the target
    // before asking for a path.
    const std::string &world = string(general(f), B);
    // One folder and one file name: a separator in either names another
    // place.
    for (const std::string *name : {&world, &level})
        if (name->empty() || name->find_first_of("/\\") != std::string::npos) {
            quillog_line("Custom level: \"", world, "\", \"", level,
                         "\" names no level file");
            return false;
        }
    // With the world "levels", the level "7level" and the extension ".ld", the part handed to the
    // guard is "levels\7level.ld". The result is the guard's answer, and a caller must not use out
    // when it is false.
    return guarded_join("./Data\\Worlds\\", world + "\\" + level + ext, out,
                        "Custom level");
}

// ---- keeping a fetched level ------------------------------------------------------

const char *const FETCHED[] = {"./Data\\Temp\\temp.l", "./Data\\Temp\\temp.ld",
                               "./Data\\Temp\\temp.png"};
// Runs parallel to FETCHED: entry i here is the extension under which entry i there is kept. The
// order carries meaning, as keep_fetched demands entries 0 and 1 and treats entry 2, the picture,
// as optional. The delete event walks the same list, so an extension added here is deleted there
// too.
const char *const KEPT_EXT[] = {".l", ".ld", ".png"};

// Copies the fetched level's files under level in the target world: first
// beside their names, then over them once the map and the data are both
// there; the picture is kept when it came. False, with nothing left
// behind, when a name is refused, a file of that name exists or a copy
// fails.
bool keep_fetched(Frames *f, const std::string &level)
{
    std::string final_path[3], temp_path[3];
    // All six paths are worked out before the disk is touched, so a refused name ends the work
    // with nothing to undo. For "7level" the temporary map is ".7level_fetch.l", in the same
    // folder as the final one, so the later step is a rename and not a second copy.
    for (int i = 0; i < 3; i++) {
        if (!level_path(f, level, KEPT_EXT[i], final_path[i]) ||
            !level_path(f, "." + level + "_fetch", KEPT_EXT[i], temp_path[i]))
            return false;
    }
    // Looks at the map and the data, the two files that make up a level. An existing one ends the
    // attempt here, before any copy is made, so a level that is already there is not written over.
    for (int i = 0; i < 2; i++)
        if (File::name_exists(final_path[i])) {
            quillog_line("Fetched level: ", final_path[i],
                         " exists already, kept as it is");
            return false;
        }
    bool copied[3] = {false, false, false};
    for (int i = 0; i < 3; i++)
        copied[i] = File::copy_file(FETCHED[i], temp_path[i]);
    // A picture that did not copy is no reason to stop; without the map or the data there is no
    // level. The clean-up removes just the temporary files whose copy succeeded.
    if (!copied[0] || !copied[1]) {
        quillog_line("Fetched level: the map or the data did not copy, nothing kept");
        for (int i = 0; i < 3; i++)
            if (copied[i])
                File::delete_file(temp_path[i]);
        return false;
    }
    bool ok = true;
    // The test of ok in the loop's head stops at the first rename that fails. A picture that was
    // not copied is passed over and leaves ok as it was.
    for (int i = 0; i < 3 && ok; i++)
        if (copied[i])
            ok = File::rename_file(temp_path[i], final_path[i]);
    if (!ok) {
        quillog_line("Fetched level: could not put ", level, " in place, nothing kept");
        // Depending on how far the renames got, a file may stand under its temporary or its final
        // name, so both names are cleared for each of the three.
        for (int i = 0; i < 3; i++) {
            File::delete_file(temp_path[i]);
            File::delete_file(final_path[i]);
        }
    }
    return ok;
}

} // namespace

// ---- mobile tutorial notes (play group)
// ------------------------------------------------

void Frames::event_func_637()
{
    if (!group_play || current_menu(this) != "mobile_tuto1" || !cooled(this) ||
        pressed_button(this) != "ok" || !unconsumed(this))
        return;
    close_menu(this);
    if (FrameObject *back = last(this, TYPE_PAUSEMENUBACKGROUND_125))
        back->set_visible(false);
    show_cursor(this, false);
    cool(this);
    consume(this);
}

void Frames::event_func_638()
{
    if (!group_play || current_menu(this) != "mobile_tuto2" || !cooled(this) ||
        pressed_button(this) != "ok" || !unconsumed(this))
        return;
    close_menu(this);
    if (FrameObject *back = last(this, TYPE_PAUSEMENUBACKGROUND_125))
        back->set_visible(false);
    show_cursor(this, false);
    // Unlike the first note, this one is recorded when it is closed: in the settings file as
    // "maptuto" and in value S for the running game. Without a settings INI just the running game
    // remembers it.
    if (INI *settings = settings_ini(this))
        settings->set_value_int("mobile", "maptuto", 1);
    set_value(last(this, TYPE_DATAGENERAL5_348), S, 1.0);
    consume(this);
    cool(this);
}

// ---- main menu (title group)
// ------------------------------------------------------------

// Continues the last game. Held down, it acts on the first tick only; a
// box naming no slot continues nothing.
void Frames::event_func_639()
{
    if (!main_menu(this, "continue") || !cooled(this))
        return;
    // The mark holds the earliest tick at which a press counts as new, and each tick with the
    // button down moves it on. A press at tick 10 finds a mark of 0, acts and sets 12; at tick 11,
    // 12 is not reached, so nothing happens and the mark becomes 13. One tick without the press
    // lets the next one act again.
    uint32_t &mark = trigger_once[0];
    const uint32_t now = uint32_t(update_count);
    const bool first = mark <= now;
    mark = now + 2;
    if (!first)
        return;
    FrameObject *box = last(this, TYPE_CONTINUEBOX_369);
    const double slot = value(box, B);
    // The comparison is exact on purpose: a fraction such as 1.5, a number outside 0 to 2 or a
    // value that is no number fails all three tests and leaves here before anything is changed.
    if (!(slot == 0.0 || slot == 1.0 || slot == 2.0)) {
        quillog_line("Continue: the box names no slot (", fast_dtoa(slot),
                     "), nothing done");
        return;
    }
    consume(this);
    cool(this);
    set_transition(this, 4);
    set_value(general3(this), T, 1.0);
    run(this, LOOP_TRANSITION);
    lock(this);
    set_target(this, string(box, A));
    menu_sound(this, "confirm");
    // The slot has to be stored before load_current_slot, which reads it to find the file.
    // Swapped, the file of the previously used slot would be loaded.
    set_value(last(this, TYPE_DATAGENERAL2_153), W, slot);
    load_current_slot(this);
    lock(this);
    show_cursor(this, false);
    set_value(last(this, TYPE_DATAENDING_253), K, 0.0);
    set_value(general4(this), C, 0.0);
}

void Frames::event_func_664()
{
    // The "start" button has two events told apart by this string: with "m" the slot menu opens
    // directly, otherwise event_func_665 opens the level-pack list. Just one of the two can match
    // a press.
    if (!main_menu(this, "start") || string(general(this), F) != "m")
        return;
    menu_sound(this, "confirm_short");
    consume(this);
    INI *save = save_ini(this);
    // Puts the cursor on the slot used last, as choose_slot wrote it into the global file: a
    // "lastslot" of 2 gives the third row. With no INI or no such key it is the first row.
    cursor_row(
        this, save == nullptr ? 0 : save->get_value_int(main_world(this), "lastslot", 0));
    submenu(this, "slots");
    run(this, LOOP_HIDETITLE);
}

void Frames::event_func_665()
{
    if (!main_menu(this, "start") || string(general(this), F) == "m")
        return;
    menu_sound(this, "confirm_short");
    consume(this);
    submenu(this, "start_new");
    run(this, LOOP_HIDETITLE);
}

void Frames::event_func_666()
{
    if (!main_menu(this, "custom"))
        return;
    // The custom levels keep their progress with a slot, so the slot's file takes the place of the
    // global one for as long as the player is in these menus. Going back to the main menu in
    // event_func_673 loads the global file again.
    load_current_slot(this);
    menu_sound(this, "confirm_short");
    run(this, LOOP_HIDETITLE);
    lock(this);
    change_menu(this, "playlevels");
    reset_cursor_value(this);
    cursor_at(this, 0, 0);
    consume(this);
    set_value(general(this), R, 0.0);
    set_value(general(this), T, 0.0);
    show_cursor(this, true);
    cursor_target(this, "customlevels_play_single");
}

void Frames::event_func_667()
{
    if (!main_menu(this, "editor"))
        return;
    cursor_at(this, 0, 0);
    menu_sound(this, "confirm_short");
    consume(this);
    set_value(editor2(this), Y, 854.0);
    run(this, LOOP_HIDETITLE);
    run(this, LOOP_CLEAR);
    set_value(general(this), C, 5.0);
    set_value(general(this), R, 0.0);
    set_value(general(this), S, 0.0);
    lock(this);
    set_value(editor(this), O, 1.0);
    // The editor works with the global save file and not with a slot's, in contrast to the
    // "custom" button above.
    load_save(this, global_save_path());
    change_menu(this, "editor_start");
    cursor_target(this, "editor_start_level");
}

void Frames::event_func_668()
{
    if (main_menu(this, "quit"))
        quit = true;
}

void Frames::event_func_669()
{
    if (!main_menu(this, "settings"))
        return;
    menu_sound(this, "confirm_short");
    run(this, LOOP_HIDETITLE);
    show_cursor(this, false);
    set_value(general(this), C, 1.0);
    lock(this);
    submenu(this, "settings");
    // Switching the title group off keeps the title events that test it quiet while the settings
    // are open.
    group_title = 0;
    reset_cursor_value(this);
    cursor_at(this, 0, 0);
    consume(this);
}

void Frames::event_func_670()
{
    if (!main_menu(this, "credits"))
        return;
    set_transition(this, 15);
    run(this, LOOP_TRANSITION);
    lock(this);
    set_target(this, main_world(this));
    menu_sound(this, "confirm_short");
    consume(this);
}

// ---- intro question (title group) ---------------------------------------------------

void Frames::event_func_655()
{
    // The stored number is the reverse of what the button suggests: "yes" writes an "intro" of 0
    // and "no" writes 1.
    answer_intro(this, "yes", 0);
}

void Frames::event_func_656()
{
    answer_intro(this, "no", 1);
}

void Frames::event_func_657()
{
    if (!group_title || !pressed(this, "watchintro", "cancel") || !unconsumed(this))
        return;
    menu_click(this);
    cursor_row(this, 0);
    consume(this);
    close_menu(this);
    // The question comes after a slot was chosen, and choosing it had loaded that slot's file.
    // Backing out therefore has to load the global file again, or later writes such as "lastslot"
    // would go into the slot's file. The slot's data is left as it was, as nothing was deleted
    // yet.
    load_save(this, global_save_path());
}

// ---- level-pack menu "start_new" (title group)
// --------------------------------------------

void Frames::event_func_640()
{
    if (!group_title || !pressed(this, "start_new", "return") ||
        !no_title_animation(this) || !unconsumed(this))
        return;
    set_remove_mode(this, 0.0);
    load_save(this, global_save_path());
    menu_click(this);
    cursor_row(this, 0);
    consume(this);
    run(this, LOOP_SHOWTITLE);
    close_menu(this);
    cursor_target(this, "start");
}

void Frames::event_func_641()
{
    if (!group_title || current_menu(this) != "start_new" ||
        !is_main_game(pressed_button(this)) || !no_title_animation(this) ||
        remove_mode(this) != 0.0 || !ready(this))
        return;
    set_remove_mode(this, 0.0);
    consume(this);
    // The main game is not started straight away as a pack is: it goes through the same slot check
    // as a choice in the slot menu.
    run(this, LOOP_CHECKSAVESLOT);
}

void Frames::event_func_642()
{
    const std::string &button = pressed_button(this);
    if (!group_title || current_menu(this) != "start_new" ||
        is_start_new_control(button) || is_main_game(button) || !unconsumed(this) ||
        remove_mode(this) != 0.0 || !cooled(this))
        return;
    set_value(last(this, TYPE_DATAENDING_253), K, 0.0);
    // A pack's button carries comma-separated fields, and the second is the world's folder:
    // "x,mypack" makes "mypack" the target. Without a parser the target becomes an empty string.
    StringParser *fields = split_pressed(this);
    set_target(this, element(fields, 2));
    set_transition(this, 4);
    lock(this);
    set_value(general3(this), T, 1.0);
    menu_sound(this, "confirm");
    run(this, LOOP_TRANSITION);
    consume(this);
    close_menu(this);
    change_menu(this, "ingame");
    show_cursor(this, false);
    cool(this);
    set_remove_mode(this, 0.0);
}

// The main game is no pack to delete: its button does nothing in remove
// mode.
void Frames::event_func_643()
{
    const std::string &button = pressed_button(this);
    if (!group_title || current_menu(this) != "start_new" ||
        is_start_new_control(button) || is_main_game(button) || !unconsumed(this) ||
        remove_mode(this) != 1.0 || !cooled(this))
        return;
    StringParser *fields = split_pressed(this);
    // The folder is kept twice, as the target world and in string C of editor3, because the next
    // press comes from the confirmation, whose button says just "yes" or "no". Nothing is deleted
    // here. Remove mode stays on until confirm ends it with either answer.
    set_target(this, element(fields, 2));
    set_string(editor3(this), C, element(fields, 2));
    consume(this);
    submenu(this, "playlevels_pack_deleteconfirm");
    cool(this);
    cursor_at(this, 0, 1);
}

void Frames::event_func_644()
{
    if (group_title)
        scroll(this, "start_new", "scroll_left");
}

void Frames::event_func_645()
{
    if (group_title)
        scroll(this, "start_new", "scroll_left2");
}

void Frames::event_func_646()
{
    if (group_title)
        scroll(this, "start_new", "scroll_right");
}

void Frames::event_func_647()
{
    if (group_title)
        scroll(this, "start_new", "scroll_right2");
}

void Frames::event_func_648()
{
    if (group_title)
        remove_toggle(this, "start_new", true);
}

void Frames::event_func_649()
{
    if (!group_title || !pressed(this, "start_new", "slot_rename") || !ready(this))
        return;
    set_remove_mode(this, 0.0);
    group_editor = 1;
    INI *settings = settings_ini(this);
    // The names are kept in the settings file under the slot's number from 0, so the first slot's
    // key is "0". The box is filled with the present name for the player to edit, or with nothing
    // when there is no settings INI.
    const std::string name =
        settings == nullptr
            ? std::string()
            : settings->get_string("slotnames", fast_dtoa(current_slot(this)));
    if (EditObject *box = last<EditObject>(this, TYPE_EDITORNAMING_87))
        box->set_text(name);
    lock(this);
    consume(this);
    // Tells the name entry what it is for: 15 is the slot's name, here and in event_func_676,
    // while the level code uses 12 in event_func_633. It is set before LOOP_GIVENAME runs.
    set_value(editor(this), D, 15.0);
    cool(this);
    make_selection(this);
    run(this, LOOP_GIVENAME);
}

void Frames::event_func_650()
{
    if (group_title)
        open_slot_chooser(this, "start_new");
}

// ---- slot menu "slots" and erasing (title group) --------------------------------------

void Frames::event_func_651()
{
    choose_slot(this, "s1", 0);
}

void Frames::event_func_652()
{
    choose_slot(this, "s2", 1);
}

void Frames::event_func_653()
{
    choose_slot(this, "s3", 2);
}

void Frames::event_func_654()
{
    if (!group_title || !pressed(this, "slots", "return") || !no_title_animation(this) ||
        !unconsumed(this))
        return;
    menu_click(this);
    cursor_row(this, 0);
    consume(this);
    run(this, LOOP_SHOWTITLE);
    close_menu(this);
    cursor_target(this, "start");
    cursor_column(this, 0);
}

void Frames::event_func_658()
{
    if (!group_title || !pressed(this, "slots", "erase") || !no_title_animation(this) ||
        !unconsumed(this))
        return;
    menu_sound(this, "confirm_short");
    consume(this);
    submenu(this, "slots_erase");
    cursor_row(this, 0);
    cursor_target(this, "0tu");
    cursor_column(this, 0);
}

void Frames::event_func_659()
{
    if (!group_title || !pressed(this, "slots_erase", "return") ||
        !no_title_animation(this) || !unconsumed(this))
        return;
    consume(this);
    close_menu(this);
    cursor_row(this, 0);
    menu_click(this);
    cursor_column(this, 0);
    cursor_target(this, "erase");
}

void Frames::event_func_660()
{
    if (!group_title || current_menu(this) != "slots_erase" ||
        pressed_button(this) == "return" || !no_title_animation(this) ||
        !unconsumed(this))
        return;
    menu_sound(this, "confirm_short");
    // Copies the number of the chosen button from L to M, where slot_to_erase looks it up once the
    // player has confirmed. L may change while the cursor moves about in the confirmation; M keeps
    // the slot that was asked for.
    set_value(general4(this), M, value(general4(this), L));
    consume(this);
    submenu(this, "eraseconfirm");
    cursor_at(this, 0, 0);
    cursor_target(this, "no");
}

namespace
{

// The slot button remembered when the erase was asked for, while it lives.
FrameObject *slot_to_erase(Frames *f)
{
    return owner_of_type(value(general4(f), M), TYPE_EDITOREDITORBUTTON_206);
}

// Shared by two events that answer the same press in turn. The test for a living button belongs to
// it, so the second event can use slot_to_erase without checking it for null again.
bool erase_confirmed(Frames *f)
{
    return f->group_title && pressed(f, "eraseconfirm", "yes") && no_title_animation(f) &&
           unconsumed(f) && slot_to_erase(f) != nullptr;
}

} // namespace

// Fetches the word for a slot and leaves the press to the next event.
void Frames::event_func_661()
{
    if (!erase_confirmed(this))
        return;
    // This event does not mark the press as handled, because event_func_662 still needs it and
    // reads the word stored here. It therefore has to come before that event in the pass. The
    // returned text is fetched right after the call that produced it.
    call_with(this, "langtext", "slot");
    set_string(vars(this), B, LuaObject::get_str_return(1));
}

void Frames::event_func_662()
{
    if (!erase_confirmed(this))
        return;
    FrameObject *button = slot_to_erase(this);
    menu_sound(this, "burn1");
    consume(this);
    const std::string &name = str(button, A);
    // The button's text begins with the slot's digit counted from 0: "0tu" gives "0", which plus 1
    // makes n "1". The button to relabel in "slots" is then "s1", and its new text is the fetched
    // word followed by 1.
    const std::string first = name.substr(0, 1);
    const std::string n =
        fast_dtoa(fast_atof(first.data(), first.data() + first.size()) + 1);
    LuaObject::push_str("s" + n);
    LuaObject::push_str(string(vars(this), B) + " " + n);
    LuaObject::push_str("slots");
    call_script("updatebuttontext");
    run(this, LOOP_ERASE);
    // Two menus were opened on top of "slots", first "slots_erase" and then the confirmation, so
    // it takes two closings to get back before "slots" is opened anew. The "no" answer closes one
    // and stays in "slots_erase".
    close_menu(this);
    close_menu(this);
    cursor_row(this, 0);
    change_menu(this, "slots");
    cursor_column(this, 0);
    cursor_target(this, "erase");
}

void Frames::event_func_663()
{
    if (!group_title || !pressed(this, "eraseconfirm", "no") ||
        !no_title_animation(this) || !unconsumed(this))
        return;
    consume(this);
    cursor_row(this, 0);
    close_menu(this);
    menu_click(this);
    cursor_column(this, 0);
}

// ---- slot chooser "slots_playlevels" -------------------------------------------------

void Frames::event_func_671()
{
    if (!pressed(this, "slots_playlevels", "return") || !ready(this))
        return;
    lock(this);
    slide_in(this, 854.0);
    layout(this, 0.0);
    close_menu(this);
    cursor_at(this, 0, 0);
    consume(this);
    menu_click(this);
    reset_cursor_value(this);
    cool(this);
    cursor_target(this, "slot_change");
}

// A slot is one of the three buttons "1" to "3"; any other name chooses
// nothing.
void Frames::event_func_672()
{
    const std::string &button = pressed_button(this);
    if (current_menu(this) != "slots_playlevels" || button == "return" || !ready(this))
        return;
    if (!is_one_of(button, {"1", "2", "3"})) {
        quillog_line("Slot chooser: no slot named \"", button, "\"");
        return;
    }
    // The test above leaves just three texts, so the number read is 1 to 3 and the slot 0 to 2. It
    // is stored before LOOP_SAVELASTSLOT runs.
    set_value(last(this, TYPE_DATAGENERAL2_153), W,
              fast_atof(button.data(), button.data() + button.size()) - 1);
    cursor_at(this, 0, 0);
    consume(this);
    menu_click(this);
    reset_cursor_value(this);
    run(this, LOOP_SAVELASTSLOT);
    slide_in(this, 854.0);
    layout(this, 0.0);
    close_menu(this);
    // The chooser opens from both the level-pack list and the custom-level menu. Once it is
    // closed, current_menu names whichever of the two lies beneath, and that one is opened again
    // with the new slot in force.
    change_menu(this, current_menu(this));
    cool(this);
    cursor_target(this, "slot_change");
}

// ---- custom-level menu "playlevels"
// ------------------------------------------------------

void Frames::event_func_673()
{
    if (!pressed(this, "playlevels", "return") || !ready(this))
        return;
    change_menu(this, "main");
    cursor_at(this, 0, 2);
    consume(this);
    menu_click(this);
    reset_cursor_value(this);
    cool(this);
    run(this, LOOP_SHOWTITLE);
    group_title = 1;
    // Leaving the custom levels gives the save INI back to the global file, which the slot menu
    // and the editor expect.
    load_save(this, global_save_path());
    cursor_target(this, "custom");
}

void Frames::event_func_674()
{
    if (!pressed(this, "playlevels", "customlevels_play_pack") || !ready(this))
        return;
    set_remove_mode(this, 0.0);
    lock(this);
    set_value(editor3(this), D, 0.0);
    cursor_at(this, 0, 0);
    consume(this);
    menu_click(this);
    reset_cursor_value(this);
    change_menu(this, "playlevels_pack", 0);
    cool(this);
}

void Frames::event_func_675()
{
    if (!pressed(this, "playlevels", "customlevels_play_single") || !ready(this))
        return;
    set_remove_mode(this, 0.0);
    lock(this);
    set_value(editor3(this), D, 0.0);
    cursor_at(this, 0, 0);
    consume(this);
    menu_click(this);
    reset_cursor_value(this);
    // The world is set first, then "worldinit" is called for it, and the list opens last, on page
    // 0 to match the page stored above.
    set_target(this, "levels");
    call_script("worldinit");
    change_menu(this, "playlevels_single", 0);
    cool(this);
}

void Frames::event_func_676()
{
    if (!pressed(this, "playlevels", "customlevels_play_changename") || !ready(this))
        return;
    group_editor = 1;
    lock(this);
    consume(this);
    set_value(editor(this), D, 15.0);
    cool(this);
    run(this, LOOP_GIVENAME);
}

void Frames::event_func_677()
{
    if (!pressed(this, "playlevels", "customlevels_play_eraseslot") || !ready(this))
        return;
    set_remove_mode(this, 0.0);
    lock(this);
    cursor_at(this, 0, 0);
    consume(this);
    menu_click(this);
    reset_cursor_value(this);
    submenu(this, "playlevels_eraseslot");
    cool(this);
}

void Frames::event_func_678()
{
    open_slot_chooser(this, "playlevels");
}

// ---- single levels "playlevels_single"
// ----------------------------------------------------

void Frames::event_func_679()
{
    if (!pressed(this, "playlevels_single", "return") || !ready(this))
        return;
    slide_in(this, -854.0);
    layout(this, 0.0);
    change_menu(this, "playlevels");
    lock(this);
    cursor_at(this, 0, 1);
    consume(this);
    reset_cursor_value(this);
    cool(this);
    set_remove_mode(this, 0.0);
    cursor_target(this, "customlevels_play_single");
}

void Frames::event_func_680()
{
    if (current_menu(this) != "playlevels_single" ||
        is_list_control(pressed_button(this)) || !unconsumed(this) ||
        remove_mode(this) != 0.0 || !cooled(this))
        return;
    StringParser *fields = split_pressed(this);
    FrameObject *g = general(this);
    set_string(editor3(this), I, string(g, C));
    set_target(this, "levels");
    set_string(g, C, element(fields, 1));
    set_string(g, D, element(fields, 2));
    set_transition(this, 60);
    lock(this);
    set_value(general3(this), T, 1.0);
    menu_sound(this, "confirm");
    run(this, LOOP_TRANSITION);
    event_func_636();
    consume(this);
    change_menu(this, "playlevels_single_wait");
    show_cursor(this, false);
    cool(this);
    set_value(general3(this), Y, 1.0);
}

void Frames::event_func_681()
{
    if (current_menu(this) != "playlevels_single" ||
        is_list_control(pressed_button(this)) || !unconsumed(this) ||
        remove_mode(this) != 1.0 || !cooled(this))
        return;
    StringParser *fields = split_pressed(this);
    FrameObject *g = general(this);
    set_target(this, "levels");
    // The first field is the level's file name without an extension. event_func_712 reads it back
    // from string C when the player confirms and builds the paths from it.
    set_string(g, C, element(fields, 1));
    set_string(g, D, element(fields, 2));
    consume(this);
    submenu(this, "playlevels_single_deleteconfirm");
    cool(this);
    cursor_at(this, 0, 1);
}

void Frames::event_func_682()
{
    scroll(this, "playlevels_single", "scroll_left");
}

void Frames::event_func_683()
{
    scroll(this, "playlevels_single", "scroll_left2");
}

void Frames::event_func_684()
{
    scroll(this, "playlevels_single", "scroll_right");
}

void Frames::event_func_685()
{
    scroll(this, "playlevels_single", "scroll_right2");
}

void Frames::event_func_686()
{
    remove_toggle(this, "playlevels_single", false);
}

// ---- level packs "playlevels_pack"
// ----------------------------------------------------------

void Frames::event_func_703()
{
    if (!pressed(this, "playlevels_pack", "return") || !ready(this))
        return;
    slide_in(this, -854.0);
    change_menu(this, "playlevels");
    lock(this);
    cursor_at(this, 0, 2);
    consume(this);
    reset_cursor_value(this);
    cool(this);
    layout(this, 0.0);
    cursor_target(this, "customlevels_play_pack");
}

void Frames::event_func_704()
{
    if (current_menu(this) != "playlevels_pack" ||
        is_list_control(pressed_button(this)) || !unconsumed(this) ||
        remove_mode(this) != 0.0 || !cooled(this))
        return;
    set_value(last(this, TYPE_DATAENDING_253), K, 0.0);
    StringParser *fields = split_pressed(this);
    set_target(this, element(fields, 2));
    set_transition(this, 4);
    lock(this);
    set_value(general3(this), T, 1.0);
    menu_sound(this, "confirm");
    run(this, LOOP_TRANSITION);
    consume(this);
    change_menu(this, "ingame");
    show_cursor(this, false);
    cool(this);
}

void Frames::event_func_705()
{
    if (current_menu(this) != "playlevels_pack" ||
        is_list_control(pressed_button(this)) || !unconsumed(this) ||
        remove_mode(this) != 1.0 || !cooled(this))
        return;
    StringParser *fields = split_pressed(this);
    set_target(this, element(fields, 2));
    set_string(editor3(this), C, element(fields, 2));
    consume(this);
    submenu(this, "playlevels_pack_deleteconfirm");
    cool(this);
    cursor_at(this, 0, 1);
}

void Frames::event_func_706()
{
    scroll(this, "playlevels_pack", "scroll_left");
}

void Frames::event_func_707()
{
    scroll(this, "playlevels_pack", "scroll_left2");
}

void Frames::event_func_708()
{
    scroll(this, "playlevels_pack", "scroll_right");
}

void Frames::event_func_709()
{
    scroll(this, "playlevels_pack", "scroll_right2");
}

void Frames::event_func_710()
{
    remove_toggle(this, "playlevels_pack", true);
}

// ---- delete confirmations
// ----------------------------------------------------------------

void Frames::event_func_711()
{
    // confirm has already ended remove mode, so the selection sent here is 1 and the list's
    // "remove" button shows the mode as off.
    if (confirm(this, "playlevels_single_deleteconfirm", "no"))
        make_selection(this);
}

void Frames::event_func_712()
{
    if (!confirm(this, "playlevels_single_deleteconfirm", "yes"))
        return;
    // Taken as a copy, so the name stays the same through the deletions whatever later happens to
    // string C. A path that level_path refuses is skipped, and the other extensions are still
    // tried.
    const std::string level = string(general(this), C);
    set_string(editor3(this), C, level);
    for (const char *ext : KEPT_EXT) {
        std::string path;
        if (level_path(this, level, ext, path))
            File::delete_file(path);
    }
    run(this, LOOP_ERASE_CUSTOM_SINGLE);
    change_menu(this, "playlevels_single");
}

void Frames::event_func_713()
{
    if (!confirm(this, "playlevels_pack_deleteconfirm", "no"))
        return;
    make_selection(this);
    menu_click(this);
}

void Frames::event_func_714()
{
    if (!confirm(this, "playlevels_pack_deleteconfirm", "yes"))
        return;
    run(this, LOOP_ERASE_CUSTOM);
    // Both pack lists use this confirmation. It is closed by now, so current_menu gives the list
    // the player came from, which is opened again after LOOP_ERASE_CUSTOM has run.
    change_menu(this, current_menu(this));
}

// ---- level fetch
// -------------------------------------------------------------------------

void Frames::event_func_687()
{
    if (!pressed(this, "playlevels", "customlevels_play_get") || !ready(this))
        return;
    // Remembered before the menu changes, as current_menu gives another name afterwards.
    // event_func_688 goes back to the menu named here.
    set_string(editor3(this), J, current_menu(this));
    slide_in(this, 854.0);
    layout(this, 0.0);
    change_menu(this, "playlevels_getmenu");
    cursor_at(this, 0, 0);
    consume(this);
    menu_click(this);
    reset_cursor_value(this);
    cool(this);
}

void Frames::event_func_688()
{
    if (!pressed(this, "playlevels_getmenu", "return") || !ready(this))
        return;
    consume(this);
    cursor_at(this, 0, 0);
    cool(this);
    slide_in(this, -854.0);
    layout(this, 0.0);
    change_menu(this, string(editor3(this), J));
    cursor_target(this, "customlevels_play_get");
}

void Frames::event_func_689()
{
    if (!pressed(this, "playlevels_getmenu", "playlevels_get_code") || !ready(this))
        return;
    group_editor = 1;
    lock(this);
    set_value(editor3(this), D, 0.0);
    cursor_at(this, 0, 0);
    consume(this);
    menu_click(this);
    reset_cursor_value(this);
    cool(this);
    set_remove_mode(this, 0.0);
    show_cursor(this, false);
    // The clipboard is looked at first, so a code found there is already in the box when the entry
    // starts; other text leaves the box alone. event_func_633 then starts the entry and puts a new
    // value in H of editor, in place of the short wait that cool set.
    event_func_632();
    event_func_633();
}

// Keeps the fetched level under the next free number of the world the
// code entry chose; when that cannot be done whole, nothing is kept and
// the failure menu says so.
void Frames::event_func_690()
{
    if (!pressed(this, "playlevels_get_success", "get_save") || !ready(this))
        return;
    call_script("findfreelevelslot");
    const double n = LuaObject::get_float_return(1);
    const std::string level = fast_itoa(to_int(n)) + "level";
    // The script's answer must be a whole number from 1 up: 7 becomes "7level", while 0 or 2.5 is
    // refused before a file is touched. keep_fetched stands last in the test because it is the
    // part that writes to the disk.
    if (!(n >= 1.0 && n == double(to_int(n))) || !keep_fetched(this, level)) {
        quillog_line("Fetched level: not kept as level ", fast_dtoa(n));
        // The service answered whole: the failure menu says the disk failed.
        set_string(editor2(this), J, "writeerror");
        consume(this);
        change_menu(this, "playlevels_get_fail");
        return;
    }
    set_string(general(this), C, level);
    set_string(editor(this), D, level);
    set_string(editor(this), E, string(vars(this), A));
    // From here on the files are in place. The code is stored under the level's own name, which is
    // why play_fetched has nothing to store when it starts a saved level.
    LuaObject::push_str(level);
    LuaObject::push_str(string(general4(this), B));
    call_script("storelevelcode");
    LuaObject::push_str("playlevels_get_play");
    // The menu gets its name first and then one table holding the three strings A, B and C in this
    // order, so this call pushes its arguments by hand instead of using change_menu.
    LuaObject::push_table_start();
    for (Letter s : {A, B, C})
        LuaObject::push_str(string(vars(this), s));
    LuaObject::push_table_end();
    call_script("changemenu");
    consume(this);
}

void Frames::event_func_691()
{
    play_fetched(this, "get_nosave", 1.0);
}

void Frames::event_func_692()
{
    if (!pressed(this, "playlevels_get_success", "return") || !ready(this))
        return;
    consume(this);
    cursor_at(this, 0, 0);
    close_menu(this);
}

void Frames::event_func_693()
{
    if (!pressed(this, "playlevels_get_fail", "return") || !ready(this))
        return;
    consume(this);
    close_menu(this);
}

void Frames::event_func_694()
{
    play_fetched(this, "get_play", 0.0);
}

void Frames::event_func_695()
{
    if (pressed(this, "playlevels_get_play", "get_levellist") && ready(this))
        open_levels_list(this, false);
}

void Frames::event_func_696()
{
    if (pressed(this, "playlevels_get_play", "editor_levellist") && ready(this))
        open_levels_list(this, true);
}

void Frames::event_func_697()
{
    if (!pressed(this, "playlevels_get_play", "return") || !ready(this))
        return;
    consume(this);
    close_menu(this);
    cursor_at(this, 0, 0);
}

void Frames::event_func_698()
{
    if (!pressed(this, "playlevels_featured_fail", "return") || !ready(this))
        return;
    consume(this);
    change_menu(this, "playlevels_getmenu");
}

void Frames::event_func_699()
{
    if (!pressed(this, "playlevels", "customlevels_play_getlist") || !ready(this))
        return;
    lock(this);
    // Records that the list was opened from the custom-level menu. leave_code_list reads it to
    // decide where the cursor goes on the way back.
    set_string(editor3(this), J, current_menu(this));
    set_value(editor3(this), D, 0.0);
    cursor_at(this, 0, 0);
    consume(this);
    menu_click(this);
    reset_cursor_value(this);
    cool(this);
    set_remove_mode(this, 0.0);
    submenu(this, "playlevels_getlist");
    show_cursor(this, true);
}

namespace
{

void leave_code_list(Frames *f, bool to_editor)
{
    // The two events that call this pass opposite flags, so for one press exactly one of them gets
    // past the test: a remembered "editor_start" belongs to the editor, any other name to the
    // custom-level menu. The flag then picks the row, 3 or 4, and the button the cursor returns
    // to.
    if (!pressed(f, "playlevels_getlist", "return") || !ready(f) ||
        (string(editor3(f), J) == "editor_start") != to_editor)
        return;
    slide_in(f, -854.0);
    layout(f, 0.0);
    cursor_at(f, 0, to_editor ? 3 : 4);
    consume(f);
    reset_cursor_value(f);
    cool(f);
    set_remove_mode(f, 0.0);
    close_menu(f);
    cursor_target(f, to_editor ? "editor_start_getlist" : "customlevels_play_getlist");
}

} // namespace

void Frames::event_func_700()
{
    leave_code_list(this, false);
}

void Frames::event_func_701()
{
    leave_code_list(this, true);
}

void Frames::event_func_702()
{
    if (current_menu(this) != "playlevels_getlist" || pressed_button(this) == "return" ||
        !ready(this))
        return;
    group_editor = 1;
    // The entry is split while its button is still the pressed one; the parser keeps the fields,
    // so the second can still be read after the menu has closed.
    StringParser *fields = split_pressed(this);
    lock(this);
    set_value(editor3(this), D, 0.0);
    cursor_at(this, 0, 0);
    consume(this);
    menu_click(this);
    reset_cursor_value(this);
    // A much longer wait than the 5 of cool covers the time while the name entry is being started.
    // event_func_633 replaces it with its own value once LOOP_GIVENAME has run.
    set_value(editor(this), H, 600.0);
    set_remove_mode(this, 0.0);
    show_cursor(this, false);
    close_menu(this);
    // The chosen code takes the same way as one the player copied: it goes onto the clipboard, and
    // event_func_632 reads it back, checks its form and fills the box. A second field such as
    // "AB12-CD34" passes; one of another form leaves the box as it was. What the player had on the
    // clipboard is replaced.
    platform_set_clipboard(element(fields, 2));
    event_func_632();
    event_func_633();
}
