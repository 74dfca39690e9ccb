// Written by hand: the pause menu over a level and the level-report menus.
// The pause control opens "pause" (never in the credits, while the input
// cool-down runs or while transition blobs move); its buttons resume,
// restart, open the settings, report a shared level or leave the level for
// where it was entered from: the world map, the editor or the custom-level
// list, or for the main menu. A leave that goes through a transition acts
// on the tick the screen is covered. Every pressed button flashes.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/menus/menus.h"
#include "game/presentation/playlog.h"
#include "game/flow/saveslots.h"
#include "media.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/tuvo/tuvo.h"

#include <string>

using namespace sheet;

namespace
{

// Play contexts: where the level was entered from.
constexpr double FROM_MAP = 0.0;
// Contexts from 1 up to, but not including, this one lead back to the editor.
constexpr double FROM_CUSTOM = 3.0;

// Transition purposes the pause menu starts.
constexpr double RESTART = 3.0;
// Kept in T while the blobs close. The covered-screen events below compare T with it to know which
// leave to finish.
constexpr double TO_MAIN = 19.0;
constexpr double TO_LEVEL_LIST = 61.0;

FrameObject *general(Frames *f) { return last(f, TYPE_DATAGENERAL_1); }
FrameObject *general2(Frames *f) { return last(f, TYPE_DATAGENERAL2_153); }
FrameObject *general4(Frames *f) { return last(f, TYPE_DATAGENERAL4_259); }
FrameObject *editor(Frames *f) { return last(f, TYPE_DATAEDITOR_194); }
FrameObject *editor2(Frames *f) { return last(f, TYPE_DATAEDITOR2_241); }
FrameObject *ending(Frames *f) { return last(f, TYPE_DATAENDING_253); }
FrameObject *cursor(Frames *f) { return last(f, TYPE_INTROSELECTOR_193); }

// The menu is compared too because button names repeat: "return" is in both "pause" and
// "reportlevel_result".
bool pressed(Frames *f, const char *menu, const char *button)
{
    return current_menu(f) == menu && pressed_button(f) == button;
}

// H lets one press be acted on once: a handler tests for 0 and then sets 1, so a later handler in
// the same tick leaves the press alone, even if the menu has changed meanwhile.
bool unconsumed(Frames *f) { return value(editor2(f), H) == 0.0; }
void consume(Frames *f) { set_value(editor2(f), H, 1.0); }

bool no_blobs(Frames *f) { return f->instances[TYPE_TRANSITIONBLOB_89].empty(); }

double play_context(Frames *f) { return value(editor(f), O); }

void backdrop(Frames *f, bool on)
{
    if (FrameObject *b = last(f, TYPE_PAUSEMENUBACKGROUND_125))
        b->set_visible(on);
}

// The cursor's value A cleared and the cursor hidden, as every leave does.
void drop_cursor(Frames *f)
{
    set_value(cursor(f), A, 0.0);
    show_cursor(f, false);
}

// event_func_2522 sets this again on every tick "pause" is open, so clearing it lasts only once
// that menu is closed.
void paused(Frames *f, bool on) { set_value(general2(f), G, on ? 1.0 : 0.0); }

void end_log(Frames *f) { call_with(f, "dolog", "end"); }
void level_end_hook(Frames *f) { call_with(f, "do_mod_hook", "level_end"); }

// Saved only while a log is recorded and no replay runs.
void save_log(Frames *f)
{
    FrameObject *log = last(f, TYPE_DATALOG_230);
    if (value(log, C) != 1.0 || value(log, B) != 0.0 || string(log, A).empty())
        return;
    write_play_log(f);
}

void run(Frames *f, FastLoop loop) { f->start_loop(loop, 1); }

// S at 1 marks a transition under way, which also keeps event_func_2521 from opening the pause
// menu.
void set_transition(Frames *f, double purpose)
{
    set_value(general(f), S, 1.0);
    set_value(general(f), T, purpose);
}

// Back to play, by the button or the pause control.
void resume(Frames *f)
{
    backdrop(f, false);
    f->call_script("closemenu");
    set_value(general(f), S, 0.0);
    // The cool-down keeps the press that closes the menu from opening it again: event_func_2521
    // reads the same control and needs O at 0.
    set_value(general(f), O, 5.0);
    drop_cursor(f);
    set_value(general(f), D, -1.0);
}

// The pointer leads into the object itself, so it is good only while that object lives. Null when
// there is none.
TuvoImpl *sharing(Frames *f)
{
    TuvoObject *obj = last<TuvoObject>(f, TYPE_TUVOEXTENSION_318);
    return obj == nullptr ? nullptr : &obj->tuvo;
}

// A at 0 also ends the volume steps of event_func_2585 in music.cpp.
void reset_ending(Frames *f)
{
    for (Letter l : {E, G, A, B})
        set_value(ending(f), l, 0.0);
}

// The music state of the level left behind.
void reset_music_state(Frames *f)
{
    // These values steer music.cpp: N at 0 selects channel 0, the empty F lets the menu track
    // start, and R at 0 is none of the values (2, 5, 6) that hold the layer events back.
    set_value(general2(f), N, 0.0);
    set_string(general2(f), F, "");
    set_value(general2(f), R, 0.0);
    set_value(general2(f), S, 0.0);
}

// R is 1 once the screen is covered. It stays so until a handler clears it, so the handler that
// does must come last among those sharing a purpose.
bool covered_for(Frames *f, double purpose)
{
    return value(general(f), T) == purpose && value(general(f), R) == 1.0;
}

// The pressed object's flash, when it is of this button type.
void flash_pressed(Frames *f, int type)
{
    // The value refers to an object of whichever type was pressed. The type test lets only the
    // matching one of the four flash events act.
    FrameObject *obj = referred(value(general4(f), L));
    if (obj != nullptr && obj->type_id == type)
        set_value(obj, N, 5.0);
}

} // namespace

// ---- the pause menu's buttons ---------------------------------------------------

void Frames::event_func_1035()
{
    if (!pressed(this, "pause", "resume") || !unconsumed(this))
        return;
    resume(this);
    consume(this);
    paused(this, false);
    menu_click(this);
}

void Frames::event_func_1036()
{
    // The three "return" events split the play contexts between them: 0 here, 1 and 2 in
    // event_func_1037, 3 in event_func_1038. One press matches one at most.
    if (!pressed(this, "pause", "return") || !no_blobs(this) || !unconsumed(this) ||
        play_context(this) != FROM_MAP)
        return;
    set_value(last(this, TYPE_DATAEDITOR3_323), O, 0.0);
    menu_sound(this, "confirm");
    run(this, LOOP_RETURNTOMAP);
    save_log(this);
}

void Frames::event_func_1037()
{
    if (!pressed(this, "pause", "return") || !no_blobs(this) || !unconsumed(this))
        return;
    const double context = play_context(this);
    if (!(context >= 1.0 && context < FROM_CUSTOM))
        return;
    paused(this, false);
    backdrop(this, false);
    menu_sound(this, "confirm");
    call_script("closemenu");
    run(this, LOOP_RETURNTOEDITOR);
    consume(this);
    // The editor is entered without a transition, so the state and purpose are cleared here
    // instead of on a covered screen.
    set_value(general(this), S, 0.0);
    set_value(general(this), T, 0.0);
    set_value(general(this), O, 5.0);
    // Gets the tile placer ready for editing again: D and E are copied into B and C, and it is
    // shown at a fixed place. Without a placer the return still goes through.
    if (FrameObject *tile = last(this, TYPE_EDITORTILEPLACER_195)) {
        set_value(tile, B, value(tile, D));
        set_value(tile, C, value(tile, E));
        set_value(tile, G, 1.0);
        tile->set_visible(true);
        tile->set_global_position(170, -146);
        set_value(tile, V, 1.0);
    }
}

void Frames::event_func_1038()
{
    if (!pressed(this, "pause", "return") || !no_blobs(this) || !unconsumed(this) ||
        play_context(this) != FROM_CUSTOM)
        return;
    backdrop(this, false);
    menu_sound(this, "confirm");
    // The purpose is in place before the loop runs, unlike in the restart below. event_func_2524
    // finishes this leave once the screen is covered.
    set_transition(this, TO_LEVEL_LIST);
    set_value(general(this), O, 5.0);
    paused(this, false);
    consume(this);
    run(this, LOOP_TRANSITION);
    drop_cursor(this);
    end_log(this);
    call_script("closemenu");
    level_end_hook(this);
}

void Frames::event_func_1039()
{
    if (!pressed(this, "pause", "restart") || !no_blobs(this) || !unconsumed(this))
        return;
    menu_sound(this, "restart");
    backdrop(this, false);
    end_log(this);
    call_script("closemenu");
    // The loop runs before the purpose is set, as the restart always did.
    run(this, LOOP_TRANSITION);
    // Until this line T holds the earlier purpose, so moving it above the loop would change what
    // the loop finds there.
    set_transition(this, RESTART);
    set_value(general(this), O, 5.0);
    drop_cursor(this);
    consume(this);
    paused(this, false);
}

// The level stays paused beneath the settings: backdrop and pause flag are not touched. The cursor
// hidden here comes back through event_func_2522 once "pause" is the open menu again.
void Frames::event_func_1040()
{
    if (!pressed(this, "pause", "settings") || !unconsumed(this))
        return;
    set_value(general(this), O, 5.0);
    call_with(this, "submenu", "settings");
    drop_cursor(this);
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    consume(this);
    menu_sound(this, "confirm_short");
}

void Frames::event_func_1041()
{
    if (!pressed(this, "pause", "returnmain") || !no_blobs(this) || !unconsumed(this))
        return;
    // Comes before the "end" call and the transition loop, so save_log tests the log as the level
    // left it.
    save_log(this);
    backdrop(this, false);
    set_transition(this, TO_MAIN);
    end_log(this);
    call_script("closemenu");
    run(this, LOOP_TRANSITION);
    set_value(general(this), O, 5.0);
    drop_cursor(this);
    consume(this);
    paused(this, false);
    menu_sound(this, "confirm");
    set_value(editor2(this), C, 0.0);
    // The global save file is loaded into the save object, so later reads no longer come from the
    // file that was loaded for play.
    if (INI *save = save_ini(this))
        save->load_file(global_save_path());
    set_string(general(this), B, "");
    call_script("resetleveltree");
    level_end_hook(this);
    set_value(last(this, TYPE_DATAEDITOR3_323), O, 0.0);
}

void Frames::event_func_1042()
{
    if (!pressed(this, "pause", "report") || !unconsumed(this))
        return;
    menu_click(this);
    set_value(editor(this), H, 10.0);
    consume(this);
    call_with(this, "submenu", "reportlevel_confirm");
    set_value(editor2(this), C, 0.0);
}

// ---- the level report -----------------------------------------------------------

void Frames::event_func_1043()
{
    if (!pressed(this, "reportlevel_confirm", "no") || !unconsumed(this))
        return;
    menu_click(this);
    set_value(editor(this), H, 5.0);
    consume(this);
    set_value(editor2(this), C, 0.0);
    call_script("closemenu");
}

void Frames::event_func_1044()
{
    if (!pressed(this, "reportlevel_confirm", "yes") || !unconsumed(this))
        return;
    menu_click(this);
    // Set before the menu changes, and far higher than the 5 and 10 the other report buttons use.
    set_value(editor(this), H, 600.0);
    consume(this);
    set_value(editor2(this), C, 0.0);
    call_with(this, "changemenu", "reportlevel_wait");
    // Without the sharing object no report is sent, but the press still leads to the waiting menu.
    if (TuvoImpl *t = sharing(this))
        t->ReportLevel(string(general4(this), C));
    show_cursor(this, false);
}

void Frames::event_func_1045()
{
    if (!pressed(this, "reportlevel_result", "return"))
        return;
    ObjectList &buttons = instances[TYPE_EDITOREDITORBUTTON_206];
    select_living(buttons, [](FrameObject *o) { return str(o, A) == "report"; });
    // Entry 0 is the head of the selection, not a button, and its next gives the first match. A
    // next of 0 ends the list, so here it means no living "report" button and the press is
    // ignored.
    if (buttons.items[0].next == 0 || !unconsumed(this))
        return;
    for (int i = buttons.items[0].next; i != 0; i = buttons.items[i].next)
        set_value(buttons.items[i].obj, M, 1.0);
    // Empties the text ReportLevel was given, so the finished report leaves no level behind in it.
    set_string(general4(this), C, "");
    menu_click(this);
    set_value(editor(this), H, 5.0);
    consume(this);
    set_value(editor2(this), C, 0.0);
    call_script("closemenu");
}

// ---- the press flash of every menu button ---------------------------------------

void Frames::event_func_1046() { flash_pressed(this, TYPE_EDITOREDITORBUTTON_206); }
void Frames::event_func_1047() { flash_pressed(this, TYPE_EDITORSPRITEBUTTON_215); }
void Frames::event_func_1048() { flash_pressed(this, TYPE_EDITORLEVELBUTTON_203); }
void Frames::event_func_1049() { flash_pressed(this, TYPE_EDITOROBJLISTBUTTON_320); }

// ---- per tick: opening, closing, the covered screen, the texts ------------------

void Frames::event_func_2521()
{
    FrameObject *g = general(this);
    if (value(last(this, TYPE_DATACONTROLS_202), F) != 1.0 || current_menu(this) != "ingame" ||
        value(g, C) == 2.0 || value(g, O) != 0.0 || value(g, Y) != 0.0 ||
        value(g, S) != 0.0 || !no_blobs(this))
        return;
    if (FrameObject *b = last(this, TYPE_PAUSEMENUBACKGROUND_125)) {
        b->set_visible(true);
        b->set_global_position(0, 0);
    }
    // Also keeps event_func_2523 from closing the menu on the tick it opens: it reads the same
    // control, but waits for O to be 0.
    set_value(g, O, 5.0);
    show_cursor(this, true);
    set_value(editor2(this), C, 0.0);
    call_with(this, "submenu", "pause");
    set_value(cursor(this), A, 0.0);
    set_value(general2(this), B, 0.0);
    set_value(editor2(this), B, 0.0);
}

// Repeated every tick, so cursor and pause flag are right however the menu was reached, such as on
// coming back from the settings.
void Frames::event_func_2522()
{
    if (current_menu(this) != "pause")
        return;
    show_cursor(this, true);
    paused(this, true);
}

void Frames::event_func_2523()
{
    if (value(last(this, TYPE_DATACONTROLS_202), F) != 1.0 ||
        value(general(this), O) != 0.0 || current_menu(this) != "pause")
        return;
    // The control closes the menu only when a button named "return" exists, so nothing happens
    // while the menu has no such button.
    bool has_return = false;
    each(this, TYPE_EDITOREDITORBUTTON_206,
         [&](FrameObject *b) { has_return = has_return || string(b, A) == "return"; });
    if (!has_return || !unconsumed(this))
        return;
    resume(this);
    paused(this, false);
    consume(this);
}

void Frames::event_func_2524()
{
    if (!covered_for(this, TO_LEVEL_LIST) || value(general(this), C) != 0.0 ||
        play_context(this) != FROM_CUSTOM)
        return;
    set_value(last(this, TYPE_DATAEDITOR3_323), O, 0.0);
    // R at 0 makes covered_for fail from now on, so this runs once per transition. U at 0 ends the
    // win countdown, which would hold back the music's layer events.
    for (Letter l : {U, R, S})
        set_value(general(this), l, 0.0);
    run(this, LOOP_BACKTOLEVELLIST);
    show_cursor(this, true);
    reset_music_state(this);
    reset_ending(this);
}

// Must run before event_func_2527, which clears the R that covered_for tests. With O at 0 the play
// context is that of the map again.
void Frames::event_func_2525()
{
    if (!covered_for(this, TO_MAIN) || play_context(this) != FROM_CUSTOM)
        return;
    group_title = 0;
    set_value(editor(this), O, 0.0);
    set_value(ending(this), K, 0.0);
}

void Frames::event_func_2526()
{
    if (!covered_for(this, TO_MAIN) || value(general4(this), O) != 1.0)
        return;
    // Sets the flag that stops the usual layer events. Both channels start silent, and
    // event_func_2594 in music.cpp then raises channel 1 by 1 a tick in mode 4.
    set_value(general4(this), C, 1.0);
    media.set_channel_volume(0, 0);
    media.set_channel_volume(1, 0);
}

// The last step of the leave to the main menu: clearing R ends the covered state, so the other
// events for this purpose have to come before it.
void Frames::event_func_2527()
{
    if (!covered_for(this, TO_MAIN))
        return;
    FrameObject *g = general(this);
    set_value(g, C, 4.0);
    set_value(g, O, 10.0);
    set_value(g, R, 0.0);
    set_value(g, S, 0.0);
    // Levels may have pointed the music folder elsewhere; the menu's track names are looked up in
    // this one.
    set_string(general2(this), H, "Data\\Music\\");
    set_value(general2(this), N, 0.0);
    run(this, LOOP_SHOWTITLE);
    // With F empty and the mode no longer 0, event_func_2577 in music.cpp can start the menu
    // track.
    set_string(general2(this), F, "");
    set_value(g, U, 0.0);
    set_value(general2(this), R, 0.0);
    set_value(general2(this), S, 0.0);
    reset_ending(this);
    // The music events use channels 0 and 1 only, so channel 2 would play on if it were not
    // stopped here.
    media.stop_channel(2);
    media.set_channel_volume(2, 0);
}

void Frames::event_func_2528()
{
    if (current_menu(this) == "pause" || value(general4(this), W) != 0.0)
        return;
    // Clears texts marked with A at 1 once the pause menu is no longer the open one. The alive
    // test skips objects already on their way out.
    each(this, TYPE_LETTER_49, [](FrameObject *o) {
        if (alive(o) && value(o, A) == 1.0)
            o->destroy();
    });
}

void Frames::event_func_2529()
{
    if (current_menu(this) == "pause")
        return;
    each(this, TYPE_HUDCUSTOMTEXT_319, [](FrameObject *o) {
        if (alive(o) && value(o, A) == 1.0)
            o->destroy();
    });
}

void Frames::event_func_2530()
{
    if (current_menu(this) != "pause")
        return;
    // Only texts at 0 are moved to 2, and event_func_2531 moves only those at 2 back. A text with
    // another value, say 1, keeps it through a pause.
    each(this, TYPE_HUDCUSTOMTEXT_319, [](FrameObject *o) {
        if (string(o, B) == "InGame" && value(o, C) == 0.0)
            set_value(o, C, 2.0);
    });
}

void Frames::event_func_2531()
{
    // Waits for "ingame" and not merely for "pause" to close, so the texts stay at 2 while a
    // submenu such as the settings is open.
    if (current_menu(this) != "ingame")
        return;
    each(this, TYPE_HUDCUSTOMTEXT_319, [](FrameObject *o) {
        if (string(o, B) == "InGame" && value(o, C) == 2.0)
            set_value(o, C, 0.0);
    });
}
