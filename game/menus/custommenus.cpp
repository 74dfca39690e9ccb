// Written by hand: the custom-level menus and their waits on the sharing
// service. The featured list is asked for page by page, a featured level's
// code goes to the clipboard and into the code entry, and a wait ends in
// its result, in a local time-out or by the pause control; a level started
// from these menus returns to them through "backtolevellist" and
// "backtoplaylevels".
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/editor/names.h"
#include "game/menus/menus.h"
#include "media.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "objects/tilemap.h"
#include "objects/tuvo/tuvo.h"
#include "platform.h"
#include "quillog.h"

#include <memory>
#include <string>

using namespace sheet;

namespace
{

FrameObject *general(Frames *f) { return last(f, TYPE_DATAGENERAL_1); }
FrameObject *editor(Frames *f) { return last(f, TYPE_DATAEDITOR_194); }
FrameObject *editor2(Frames *f) { return last(f, TYPE_DATAEDITOR2_241); }
FrameObject *editor3(Frames *f) { return last(f, TYPE_DATAEDITOR3_323); }
FrameObject *editor4(Frames *f) { return last(f, TYPE_DATAEDITOR4_352); }
FrameObject *cursor(Frames *f) { return last(f, TYPE_INTROSELECTOR_193); }

TuvoImpl *sharing(Frames *f)
{
    TuvoObject *obj = last<TuvoObject>(f, TYPE_TUVOEXTENSION_318);
    return obj == nullptr ? nullptr : &obj->tuvo;
}

const char *const TEMP_FOLDER = "./Data\\Temp\\";
const char *const FEATURED = "playlevels_featured";
const char *const FEATURED_WAIT = "playlevels_featured_wait";
const char *const GET_WAIT = "playlevels_get_wait";

double timer(Frames *f) { return value(editor(f), H); }
void set_timer(Frames *f, double v) { set_value(editor(f), H, v); }
// The wait of the sharing requests, in ticks.
double server_wait(Frames *f) { return value(f, TYPE_DATAGENERAL5_348, Z); }

bool unconsumed(Frames *f) { return value(editor2(f), H) == 0.0; }
void consume(Frames *f) { set_value(editor2(f), H, 1.0); }
bool tutorial_free(Frames *f) { return value(editor4(f), W) == 0.0; }

bool pressed(Frames *f, const char *menu, const char *button)
{
    return current_menu(f) == menu && pressed_button(f) == button && unconsumed(f);
}

void reset_navigation(Frames *f)
{
    set_value(editor2(f), B, 0.0);
    set_value(editor2(f), C, 0.0);
}

void reselect(Frames *f, const std::string &name) { set_string(editor4(f), I, name); }

// The slide of the next menu: a step forward comes in from the right.
void slide(Frames *f, double direction, double set)
{
    set_value(editor2(f), Y, direction * double(f->width));
    set_value(editor2(f), Z, 0.0);
    set_value(editor4(f), C, set);
}

void cancel_queries(Frames *f)
{
    if (TuvoImpl *t = sharing(f))
        t->CancelQueries();
}

void list_page(Frames *f)
{
    if (TuvoImpl *t = sharing(f))
        t->ListLevels("featured", to_int(value(editor3(f), D)), TEMP_FOLDER);
}

void burn(Frames *f) { menu_sound(f, "burn1"); }

// A wait is over once the menu timer has reached 1: the countdowns of a
// tick may step past it. While the client still runs a request, its own
// deadline ends the wait (as "timeout"), so an answer that comes within it
// is never thrown away.
bool timed_out(Frames *f, const char *wait_menu)
{
    TuvoImpl *t = sharing(f);
    return timer(f) <= 1.0 && current_menu(f) == wait_menu &&
           (t == nullptr || !t->RequestPending());
}

bool pause_pressed(Frames *f) { return value(f, TYPE_DATACONTROLS_202, F) == 1.0; }

// A name from the service as the history keeps it: the record's reader has
// dropped its control bytes already, and what the INI format cannot hold
// the scripts write escaped, so every character the player saw stays.
std::string history_text(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            continue;
        out += c;
    }
    return out;
}

void change_menu(Frames *f, const char *name) { call_with(f, "changemenu", name); }

// Leaving the featured list or its wait for the get menu.
void back_to_getmenu(Frames *f, bool cancel)
{
    consume(f);
    reset_navigation(f);
    set_timer(f, 5.0);
    slide(f, -1.0, 0.0);
    if (cancel)
        cancel_queries(f);
    change_menu(f, "playlevels_getmenu");
    set_value(last(f, TYPE_DATAGENERAL3_225), Z, 0.0);
    set_value(last(f, TYPE_DATAGENERAL2_153), Z, 0.0);
}

enum Scroll { LEFT, LEFT5, RIGHT, RIGHT5 };
const char *const SCROLL_BUTTONS[] = {"scroll_left", "scroll_left2", "scroll_right",
                                      "scroll_right2"};

void scroll(Frames *f, Scroll kind, bool waiting)
{
    const char *menu = waiting ? FEATURED_WAIT : FEATURED;
    if (!pressed(f, menu, SCROLL_BUTTONS[kind]) || (!waiting && timer(f) != 0.0))
        return;
    consume(f);
    FrameObject *e3 = editor3(f);
    const double d = value(e3, D);
    double page = d;
    switch (kind) {
    case LEFT:
        page = d - 1.0;
        break;
    case LEFT5:
        page = d - 5.0 < 0.0 ? 0.0 : d - 5.0;
        break;
    case RIGHT:
        page = d + 1.0;
        break;
    case RIGHT5:
        page = value(e3, R) < d + 5.0 ? value(e3, R) : d + 5.0;
        break;
    }
    set_value(e3, D, page);
    // The page the player was on, for a cancel to go back to (plus one: 0
    // is a wait the get menu opened). A wait's own page buttons keep it.
    if (!waiting)
        set_value(editor4(f), M, d + 1.0);
    slide(f, kind == LEFT || kind == LEFT5 ? -1.0 : 1.0, 2.0);
    set_timer(f, server_wait(f));
    if (waiting)
        cancel_queries(f);
    list_page(f);
    LuaObject::push_str(FEATURED_WAIT);
    LuaObject::push_int(value(e3, D));
    f->call_script("changemenu");
    reselect(f, SCROLL_BUTTONS[kind]);
    show_cursor(f, false);
}

// A cancelled wait for another page goes back to the page the player was
// on, as the scripts kept it, the cursor on the page button that left it.
bool back_to_page(Frames *f)
{
    FrameObject *e3 = editor3(f);
    const double from = value(editor4(f), M) - 1.0;
    if (current_menu(f) != FEATURED_WAIT || !(from >= 0.0))
        return false;
    const std::string pressed = string(editor4(f), I);
    consume(f);
    set_value(general(f), O, 5.0);
    cancel_queries(f);
    set_value(e3, D, from);
    set_value(editor4(f), M, 0.0);
    set_value(editor2(f), B, 0.0);
    set_value(editor2(f), C, 0.0);
    show_cursor(f, true);
    set_timer(f, 5.0);
    LuaObject::push_str(FEATURED);
    LuaObject::push_int(from);
    LuaObject::push_str("kept");
    f->call_script("changemenu");
    reselect(f, pressed);
    return true;
}

// The end of a wait for a cancel: back to the get menu on its button.
void cancel_wait(Frames *f, const char *reselect_name)
{
    if (back_to_page(f))
        return;
    // The key that cancels (Escape is the pause control and the menus'
    // back) is taken: the get menu must not take it as its own back.
    consume(f);
    set_value(general(f), O, 5.0);
    set_value(editor2(f), C, 0.0);
    show_cursor(f, true);
    cancel_queries(f);
    change_menu(f, "playlevels_getmenu");
    set_timer(f, 5.0);
    reselect(f, reselect_name);
}

void fail_wait(Frames *f, const std::string &error, const char *fail_menu)
{
    set_string(editor2(f), J, error);
    set_value(editor2(f), C, 0.0);
    show_cursor(f, true);
    change_menu(f, fail_menu);
    set_timer(f, 5.0);
}

bool covered_for(Frames *f, double purpose)
{
    return value(general(f), T) == purpose && value(general(f), R) == 2.0;
}

void show_all(Frames *f, int type, bool on)
{
    each(f, type, [on](FrameObject *o) { o->set_visible(on); });
}

// From a level back to a custom-level menu: play ends, the title group
// takes the menus again.
void back_from_level(Frames *f, const char *menu)
{
    f->group_play = 0;
    f->group_title = 1;
    FrameObject *g = general(f);
    set_value(g, C, 4.0);
    set_value(editor(f), O, 0.0);
    set_value(editor(f), A, 0.0);
    set_value(editor(f), B, 0.0);
    f->call_script("clearunits");
    f->start_loop(LOOP_CLEAR, 1);
    change_menu(f, menu);
    each(f, TYPE_EDITORSELECTOR_209, [](FrameObject *o) { set_value(o, A, 0.0); });
    set_value(g, O, 5.0);
    show_all(f, TYPE_GAMEBORDERCOVER_240, false);
    show_all(f, TYPE_GAMEBORDERCOVER2_255, false);
    show_all(f, TYPE_TITLEBACKGROUND_260, true);
}

void erase_slot_answer(Frames *f, bool yes)
{
    if (!pressed(f, "playlevels_eraseslot", yes ? "yes" : "no") || timer(f) != 0.0)
        return;
    set_value(general(f), O, 5.0);
    reset_navigation(f);
    consume(f);
    set_timer(f, 5.0);
    set_value(editor(f), B, 0.0);
    if (yes)
        f->start_loop(LOOP_ERASE_SAVESLOT_CUSTOM, 1);
    f->call_script("closemenu");
    if (yes)
        burn(f);
    reselect(f, "customlevels_play_eraseslot");
}

} // namespace

// ---- the erase confirmation ----------------------------------------------------

void Frames::event_func_715() { erase_slot_answer(this, false); }
void Frames::event_func_716() { erase_slot_answer(this, true); }

// ---- the get menu and the featured list ---------------------------------------

void Frames::event_func_717()
{
    if (!pressed(this, "playlevels_getmenu", "playlevels_get_featured") ||
        !tutorial_free(this) || timer(this) != 0.0)
        return;
    show_cursor(this, false);
    consume(this);
    reset_navigation(this);
    set_timer(this, server_wait(this));
    set_value(editor3(this), D, 0.0);
    set_value(editor4(this), M, 0.0);
    slide(this, 1.0, 0.0);
    list_page(this);
    change_menu(this, FEATURED_WAIT);
}

void Frames::event_func_718()
{
    if (current_menu(this) != FEATURED || !unconsumed(this))
        return;
    const std::string name = pressed_button(this);
    for (const char *other : {"return", "scroll_left", "scroll_left2", "scroll_right",
                              "scroll_right2"})
        if (name == other)
            return;
    if (!tutorial_free(this) || pressed_menu_button(this) == nullptr || timer(this) != 0.0)
        return;
    StringParser *parser = comma_parser(this);
    if (parser != nullptr)
        parser->set(name);
    const std::string code = parser != nullptr ? parser->get_element(1) : name;
    // A listed id that can be no level code is refused at once: the code
    // entry would open with whatever the clipboard held.
    if (!plausible_code(code)) {
        quillog_line("Featured level: \"", code, "\" is no level code, nothing downloaded");
        consume(this);
        menu_click(this);
        fail_wait(this, "invalid", "playlevels_get_fail");
        return;
    }
    group_editor = 1;
    consume(this);
    set_timer(this, server_wait(this));
    set_value(editor4(this), C, 0.0);
    set_value(editor3(this), D, 0.0);
    reset_navigation(this);
    menu_click(this);
    set_value(cursor(this), A, 0.0);
    show_cursor(this, false);
    set_value(editor(this), B, 0.0);
    platform_set_clipboard(code);
    start_loop(LOOP_ENTERGETMENU, 1);
}

void Frames::event_func_719()
{
    if (tutorial_free(this) && pressed(this, FEATURED, "return") && timer(this) == 0.0)
        back_to_getmenu(this, false);
}

void Frames::event_func_720()
{
    if (tutorial_free(this) && pressed(this, FEATURED_WAIT, "return") && !back_to_page(this))
        back_to_getmenu(this, true);
}

// ---- featured pages --------------------------------------------------------------

void Frames::event_func_721() { scroll(this, LEFT, false); }
void Frames::event_func_722() { scroll(this, LEFT5, false); }
void Frames::event_func_723() { scroll(this, RIGHT, false); }
void Frames::event_func_724() { scroll(this, RIGHT5, false); }
void Frames::event_func_725() { scroll(this, LEFT, true); }
void Frames::event_func_726() { scroll(this, LEFT5, true); }
void Frames::event_func_727() { scroll(this, RIGHT, true); }
void Frames::event_func_728() { scroll(this, RIGHT5, true); }

// ---- per tick: the pause control, the waits, the levels they start -------------

void Frames::event_func_1959()
{
    if (!pause_pressed(this) || current_menu(this) != "slots_playlevels" ||
        !unconsumed(this) || timer(this) != 0.0)
        return;
    set_value(general(this), O, 5.0);
    slide(this, 1.0, 0.0);
    call_script("closemenu");
    reset_navigation(this);
    consume(this);
    menu_click(this);
    set_value(cursor(this), A, 0.0);
    set_timer(this, 5.0);
    reselect(this, "slot_change");
}

void Frames::event_func_1960()
{
    if (!covered_for(this, 60.0) || current_menu(this) != "playlevels_single_wait")
        return;
    set_value(last(this, TYPE_DATAENDING_253), K, 0.0);
    set_value(editor(this), O, 3.0);
    start_loop(LOOP_PLAYLEVEL, 1);
    start_loop(LOOP_SHOWLEVELINTRO, 1);
    set_value(general(this), S, 0.0);
    show_all(this, TYPE_TITLEBACKGROUND_260, false);
}

void Frames::event_func_1961()
{
    if (timed_out(this, FEATURED_WAIT))
        fail_wait(this, "timeout", "playlevels_featured_fail");
}

void Frames::event_func_1962()
{
    if (pause_pressed(this) && current_menu(this) == FEATURED_WAIT)
        cancel_wait(this, "playlevels_get_featured");
}

void Frames::event_func_1963()
{
    // The pause control, or the wait's "return" (Back and Escape press it).
    if ((pause_pressed(this) && current_menu(this) == GET_WAIT) ||
        (current_menu(this) == GET_WAIT && unconsumed(this) && chosen_now(this, "return")))
        cancel_wait(this, "playlevels_get_code");
}

namespace
{

// The fetched map reads whole: a level whose map came damaged is never
// offered to play or keep.
bool fetched_map_whole()
{
    auto probe = std::make_unique<TileMap>(0, 0, TYPE_TILEMAP_0);
    return probe->load_file(std::string(TEMP_FOLDER) + "temp.l");
}

} // namespace

void Frames::event_func_1964()
{
    TuvoImpl *t = sharing(this);
    if (t == nullptr || !t->LevelDownloadCompleted() || current_menu(this) != GET_WAIT)
        return;
    if (!fetched_map_whole()) {
        quillog_line("Fetched level ", string(this, TYPE_DATAGENERAL4_259, B),
                     ": its map is damaged; it is neither played nor kept");
        fail_wait(this, "mapdamaged", "playlevels_get_fail");
        return;
    }
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    set_string(vars, A, t->GetDownloadedLevelName());
    set_string(vars, B, t->GetDownloadedLevelAuthor());
    set_string(vars, C, t->GetDownloadedLevelDifficulty());
    LuaObject::push_str("playlevels_get_success");
    LuaObject::push_table_start();
    LuaObject::push_str(t->GetDownloadedLevelName());
    LuaObject::push_str(t->GetDownloadedLevelAuthor());
    LuaObject::push_str(t->GetDownloadedLevelDifficulty());
    LuaObject::push_table_end();
    call_script("changemenu");
    show_cursor(this, true);
    set_value(editor2(this), C, 0.0);
    LuaObject::push_str(string(this, TYPE_DATAGENERAL4_259, B));
    LuaObject::push_str(history_text(string(vars, A)));
    LuaObject::push_str("get_d");
    call_script("addcodetohistory");
    set_timer(this, 5.0);
}

void Frames::event_func_1965()
{
    TuvoImpl *t = sharing(this);
    if (t == nullptr || !t->LevelDownloadFailed() || current_menu(this) != GET_WAIT)
        return;
    set_string(editor2(this), J, t->GetError());
    set_value(editor2(this), C, 0.0);
    change_menu(this, "playlevels_get_fail");
    show_cursor(this, true);
    set_timer(this, 5.0);
}

void Frames::event_func_1966()
{
    if (timed_out(this, GET_WAIT))
        fail_wait(this, "timeout", "playlevels_get_fail");
}

void Frames::event_func_1967()
{
    if (!covered_for(this, 62.0) || current_menu(this) != "uploadlevel_wait")
        return;
    call_script("worldinit");
    show_all(this, TYPE_TITLEBACKGROUND_260, false);
    start_loop(LOOP_TESTLEVEL, 1);
    start_loop(LOOP_SHOWLEVELINTRO, 1);
    set_value(general(this), S, 0.0);
}

// ---- from a level back to the custom-level menus -------------------------------

void Frames::event_func_1050()
{
    if (group_play)
        back_from_level(this, "playlevels_single");
}

void Frames::event_func_1076()
{
    if (!group_play)
        return;
    back_from_level(this, "playlevels");
    reselect(this, "customlevels_play_get");
}
