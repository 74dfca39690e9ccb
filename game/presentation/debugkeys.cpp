// Written by hand: the developer's keys and the play-log controls. A replay
// steps once a tick (more with Left Ctrl and Space held); debug keys start
// or switch a replay behind a covering transition; the exhibition editions
// end one on any press; the log is saved every 300 seconds and on Left
// Ctrl + L. Timed messages live 100 ticks; Left Ctrl + J shows the version,
// Left Ctrl + F2 restores the scripts' defaults behind a cover and
// restarts, and with the debug switch on Left Ctrl + B, I, K and V reach
// the scripts' debug tools, the editor's room size and the sway.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "game/presentation/playlog.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/joytokey.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/text.h"
#include "objects/tilemap.h"
#include "platform_display.h"
#include "run.h"

#include <algorithm>
#include <string>

using namespace sheet;

namespace
{

// Keys that print a character are given by that character, so Space is 32 and later tests pass 'o'
// or 'l'. The others carry 0x40000000 on top of their own number and have to be named here.
constexpr int KEY_LCTRL = 0x400000E0;
constexpr int KEY_F2 = 0x4000003B;
constexpr int KEY_F5 = 0x4000003E;
constexpr int KEY_KP_PLUS = 0x40000057;
constexpr int KEY_KP_MINUS = 0x40000056;
constexpr int KEY_SPACE = 32;
constexpr int LEVEL_OBJECTS = 0;
// The timer that saves the log (timers.tsv).
constexpr int LOG_SAVE_TIMER = 0;

FrameObject *general(Frames *f)
{
    return last(f, TYPE_DATAGENERAL_1);
}

FrameObject *log_state(Frames *f)
{
    return last(f, TYPE_DATALOG_230);
}

bool ctrl()
{
    return is_key_pressed(KEY_LCTRL);
}

bool debug_switch(Frames *f)
{
    return last_value(f, TYPE_DATAGENERAL2_153, K) == 1.0;
}

// [settings] "debug" as it is now, not as it was at start.
bool debug_setting(Frames *f)
{
    // A missing settings object or a missing key both count as off.
    INI *settings = last<INI>(f, TYPE_INISETTINGS_122);
    return settings != nullptr && settings->get_value_int("settings", "debug", 0) == 1;
}

bool replaying(Frames *f)
{
    return value(log_state(f), B) == 1.0;
}

bool transition_running(Frames *f)
{
    // Judged by whether any blob objects exist, not by the S, T or R values that cover_for and
    // covered_for exchange.
    return f->instances[TYPE_TRANSITIONBLOB_89].size() != 0;
}

// A gamepad press counts while the gamepad is not switched off.
bool pad_pressed(Frames *f)
{
    return JoyToKey::any_joystick_pressed_once() &&
           last_value(f, TYPE_DATAGENERAL4_259, X) == 0.0;
}

// Starts a covering transition whose purpose acts once the screen is
// covered.
void cover_for(Frames *f, double purpose)
{
    // T says what the cover is for: 12 starts or switches a replay, 13 ends one. T has to be
    // written before the loop starts, because covered_for later compares it to find whose turn it
    // is.
    FrameObject *g = general(f);
    set_value(g, S, 1.0);
    set_value(g, T, purpose);
    f->start_loop(LOOP_TRANSITION, 1);
}

bool covered_for(Frames *f, double purpose)
{
    // R at 1 signals that the screen is covered. T keeps its purpose afterwards, so whoever acts
    // on the signal must set R back to 0, or it would act again on the next tick.
    FrameObject *g = general(f);
    return value(g, T) == purpose && value(g, R) == 1.0;
}

void reset_idle(Frames *f)
{
    set_value(last(f, TYPE_DATAGENERAL3_225), I, 0.0);
}

double clamp_unit(double v)
{
    return std::min(1.0, std::max(-1.0, v));
}

template <class Act> void timed_messages(Frames *f, int type, Letter marker, Act act)
{
    each_alive(
        f, type, [=](FrameObject *o) { return str(o, marker) == "timedmessage"; }, act);
}

} // namespace

// ---- replay steps and the idle counter
// --------------------------------------------------

void Frames::event_func_2932()
{
    // One step a tick for a replay, which pauses while transition blobs exist. With C at 1 the
    // step runs during a transition as well.
    if ((replaying(this) && !transition_running(this)) ||
        value(log_state(this), C) == 1.0)
        start_loop(LOOP_LOGCHECK, 1);
}

void Frames::event_func_2933()
{
    if (replaying(this) && !transition_running(this) && ctrl())
        start_loop(LOOP_LOGCHECK, 1);
}

// These passes come on top of the other two events: Space alone gives 1 + 10 = 11 steps a tick,
// Left Ctrl and Space together 1 + 1 + 10 = 12.
void Frames::event_func_2934()
{
    if (replaying(this) && !transition_running(this) && is_key_pressed(KEY_SPACE))
        start_loop(LOOP_LOGCHECK, 10);
}

void Frames::event_func_2935()
{
    if (value(general(this), C) != 5.0)
        value(last(this, TYPE_DATAGENERAL3_225), I) += 1.0;
}

void Frames::event_func_2936()
{
    if (!replaying(this))
        return;
    set_value(general(this), S, 1.0);
    // No input delay while a replay plays.
    set_value(last(this, TYPE_DATAGENERAL3_225), G, 0.0);
}

void Frames::event_func_2937()
{
    const bool in_play = value(general(this), C) == 0.0;
    if ((is_any_key_pressed_once() && in_play) || (pad_pressed(this) && in_play))
        reset_idle(this);
}

// Complements the key and gamepad test before it, which sees only the moment of a press: a control
// held down keeps D or E away from zero and so resets the counter on every tick it is held.
void Frames::event_func_2938()
{
    FrameObject *controls = last(this, TYPE_DATACONTROLS_202);
    if ((value(controls, D) != 0.0 || value(controls, E) != 0.0) &&
        value(general(this), C) == 0.0)
        reset_idle(this);
}

// ---- starting and switching a replay
// ----------------------------------------------------

void Frames::event_func_2939()
{
    // Refused during a replay, so this cover finds B at 0 and ends in the start of a playback, not
    // in a switch.
    if (!debug_setting(this) || replaying(this) || !ctrl() ||
        !is_key_pressed_once(KEY_F5) || value(general(this), C) != 0.0)
        return;
    reset_idle(this);
    cover_for(this, 12.0);
}

void Frames::event_func_2940()
{
    if (!covered_for(this, 12.0) || !replaying(this))
        return;
    FrameObject *g = general(this);
    // Taking R away before the loop runs uses up the signal. The start event for the same purpose
    // then finds no cover, even if the loop changes B.
    set_value(g, R, 0.0);
    set_value(g, C, 0.0);
    start_loop(LOOP_NEWPLAYBACK, 1);
}

void Frames::event_func_2941()
{
    if (!covered_for(this, 12.0) || value(log_state(this), B) != 0.0)
        return;
    set_value(log_state(this), B, 0.0);
    FrameObject *g = general(this);
    set_value(g, R, 0.0);
    set_value(g, C, 0.0);
    start_loop(LOOP_STARTPLAYBACK, 1);
    if (FrameObject *press = last(this, TYPE_TITLEPRESSANYKEY_235))
        press->flash(0.2f);
    set_value(last(this, TYPE_DATAGENERAL3_225), X, 0.0);
}

// Unlike F5 this does not ask whether a replay is running. The same key therefore starts a replay
// when B is 0 and switches to another when B is 1; the choice falls once the screen is covered.
void Frames::event_func_2946()
{
    if (!ctrl() || !is_key_pressed_once('o') || !debug_switch(this))
        return;
    set_value(general(this), S, 1.0);
    set_value(general(this), T, 12.0);
    reset_idle(this);
    start_loop(LOOP_TRANSITION, 1);
}

void Frames::event_func_2947()
{
    if (!is_key_pressed_once(KEY_KP_PLUS) || !replaying(this) || transition_running(this))
        return;
    INI *log = last<INI>(this, TYPE_INILOG_121);
    const double sessions =
        log == nullptr ? 0.0 : log->get_value_int("general", "sessions", 0);
    // Sessions count from 1. With 5 sessions, A at 3 stays 3 and the switch lands on 4; A at 5
    // drops to 4 and the switch lands on 5 again.
    FrameObject *l = log_state(this);
    // The switch adds one: at most the last session.
    set_value(l, A, std::min(value(l, A), sessions - 1.0));
    cover_for(this, 12.0);
}

void Frames::event_func_2948()
{
    // The transition test matters here: two quick presses at session 5 would take A to 3 and then
    // to 1 before the switch adds its one, landing on 2 instead of 4.
    if (!is_key_pressed_once(KEY_KP_MINUS) || !replaying(this) ||
        transition_running(this))
        return;
    // From session 3, A becomes 1 and the switch lands on 2. From session 1 the floor holds A at
    // 0, which lands on 1 again.
    FrameObject *l = log_state(this);
    // The switch adds one: at least the first session.
    set_value(l, A, std::max(0.0, value(l, A) - 2.0));
    cover_for(this, 12.0);
}

// ---- ending a replay in the exhibition editions
// -------------------------------------------

void Frames::event_func_2942()
{
    const bool ready = replaying(this) && value(general(this), O) == 0.0 &&
                       !transition_running(this) &&
                       last_value(this, TYPE_DATAGENERAL3_225, H) == 1.0;
    if (ready && (is_any_key_pressed_once() || pad_pressed(this)))
        cover_for(this, 13.0);
}

void Frames::event_func_2943()
{
    if (!covered_for(this, 13.0) || last_value(this, TYPE_DATAGENERAL4_259, D) != 1.0)
        return;
    FrameObject *g = general(this);
    set_value(g, R, 0.0);
    // Drops the played world's progress from the save: for a world "abc" the groups "abc" and
    // "abc_prize". Without a save object the game still goes to frame 0.
    if (INI *save = last<INI>(this, TYPE_INISAVE_72)) {
        const std::string world = string(g, B);
        save->delete_group(world);
        save->delete_group(world + "_prize");
    }
    next_frame = 0;
}

// Purpose 14 leaves for frame 0 as purpose 13 does, but keeps the save's groups.
void Frames::event_func_2945()
{
    if (!covered_for(this, 14.0))
        return;
    set_value(general(this), R, 0.0);
    next_frame = 0;
}

// ---- saving the log
// -------------------------------------------------------------------------

void Frames::event_func_2949()
{
    // Saves on request whatever C and B say, unlike the timed save.
    if (ctrl() && is_key_pressed_once('l') && debug_switch(this))
        write_play_log(this);
}

void Frames::event_func_2950()
{
    float &timer = event_timers[LOG_SAVE_TIMER];
    timer += GameManager::dt;
    if (timer < 300.0f)
        return;
    // Subtracting keeps the remainder, so 300.4 goes on from 0.4 and the interval does not drift.
    // The timer wraps even when nothing is to be saved; that save is skipped, not made up for
    // later.
    timer -= 300.0f;
    if (value(log_state(this), C) == 1.0 && value(log_state(this), B) == 0.0)
        write_play_log(this);
}

// ---- debug keys and timed messages
// ------------------------------------------------------------

void Frames::event_func_2728()
{
    if (debug_switch(this) && ctrl() && is_key_pressed_once('b'))
        call_script("debugfunction");
}

void Frames::event_func_2729()
{
    timed_messages(this, TYPE_LETTER_49, A, [](FrameObject *o) { val(o, O) += 1.0; });
}

// The test is for equality, so O must pass through 100 in whole steps. A message that starts at
// -50 lives 150 ticks; one that starts above 100 is never matched here.
void Frames::event_func_2730()
{
    timed_messages(this, TYPE_LETTER_49, A, [](FrameObject *o) {
        if (val(o, O) == 100.0)
            o->destroy();
    });
}

void Frames::event_func_2731()
{
    if (!ctrl() || !is_key_pressed_once('j'))
        return;
    Text *version = last<Text>(this, TYPE_VERSIONSTRING_129);
    LuaObject::push_str("version: " +
                        (version == nullptr ? std::string() : version->text));
    call_script("timedmessage");
}

void Frames::event_func_2732()
{
    FrameObject *g3 = last(this, TYPE_DATAGENERAL3_225);
    if (!is_key_pressed_once(KEY_F2) || !ctrl() || value(g3, V) != 0.0)
        return;
    // V is the restart's counter: 0 is idle, 1 is set here, and the restart happens at 2. It is
    // set before the cover is looked up, so a missing cover does not stop the restart, and a
    // second press finds V taken.
    set_value(g3, V, 1.0);
    FrameObject *cover = last(this, TYPE_PAUSEMENUBACKGROUND_125);
    if (cover == nullptr)
        return;
    cover->set_visible(true);
    set_object_layer(cover, 2);
    cover->set_alpha(255);
    cover->set_global_position(0, 0);
    // The tint leaves the alpha as it is.
    cover->set_blend_color(palette_colour(this, 0, 4));
}

void Frames::event_func_2733()
{
    FrameObject *g3 = last(this, TYPE_DATAGENERAL3_225);
    if (value(g3, V) > 0.0)
        value(g3, V) += 1.0;
}

void Frames::event_func_2735()
{
    if (last_value(this, TYPE_DATAGENERAL3_225, V) != 2.0)
        return;
    call_script("restoredefaults");
    // The restart builds every object afresh, the counter with them.
    next_frame = index;
}

void Frames::event_func_2736()
{
    FrameObject *g3 = last(this, TYPE_DATAGENERAL3_225);
    if (value(g3, W) != 1.0 || value(g3, H) != 0.0)
        return;
    FrameObject *hovered = nullptr;
    each_alive(
        this, TYPE_LETTER_49, [](FrameObject *o) { return o->mouse_over() && shown(o); },
        [&](FrameObject *o) {
            // The walk goes from newest to oldest, so keeping the first match picks the newest
            // letter under the mouse.
            if (hovered == nullptr)
                hovered = o;
        });
    ListObject *debug = last<ListObject>(this, TYPE_DEBUGLIST_11);
    if (hovered != nullptr && debug != nullptr)
        debug->add_line(str(hovered, A));
}

void Frames::event_func_2737()
{
    FrameObject *g = general(this);
    if (value(g, C) != 5.0 || string(this, TYPE_DATAEDITOR_194, C) != "editor" ||
        !debug_switch(this) || !is_key_pressed_once('i') || !ctrl() ||
        !platform_has_focus())
        return;
    // The order counts: the edges are cleared while K and M still hold the old room size, and the
    // room size loop runs after both the values and the three map layers have become 17 by 10.
    start_loop(LOOP_CLEAREDGES, 1);
    set_value(g, K, 17.0);
    set_value(g, M, 10.0);
    if (TileMap *map = last<TileMap>(this, TYPE_TILEMAP_0))
        for (int layer = 0; layer < 3; layer++) {
            map->set_current_layer(layer);
            map->resize(17, 10);
        }
    start_loop(LOOP_ROOMSIZE, 1);
}

void Frames::event_func_2738()
{
    timed_messages(this, TYPE_HUDCUSTOMTEXT_319, B,
                   [](FrameObject *o) { val(o, O) += 1.0; });
}

void Frames::event_func_2739()
{
    timed_messages(this, TYPE_HUDCUSTOMTEXT_319, B, [](FrameObject *o) {
        if (val(o, O) == 100.0)
            o->destroy();
    });
}

// Needs no Left Ctrl, but C must not be 0, so the key does nothing in play. The list is emptied
// before the script runs, so whatever the script adds stays.
void Frames::event_func_2740()
{
    if (!debug_setting(this) || !is_key_pressed_once('v') ||
        value(general(this), C) == 0.0 || !platform_has_focus())
        return;
    if (ListObject *debug = last<ListObject>(this, TYPE_DEBUGLIST_11))
        debug->clear();
    call_script("menudebug");
}

void Frames::event_func_2741()
{
    if (!debug_switch(this) || !ctrl() || !is_key_pressed_once('k'))
        return;
    // Starts a sway of 16 steps in the negative direction. H is the speed ramp and has to start at
    // 0, or the sway would set off at the speed left by the last one.
    set_value(last(this, TYPE_DATA3D_366), D, -16.0);
    set_value(last(this, TYPE_DATASPRITE_252), V, 1.0);
    set_value(last(this, TYPE_DATAVARS_55), H, 0.0);
}

// H grows by 0.1 a tick and the step taken from G is held to 1 at most: 0, 0.1, 0.2 and so on,
// then a steady 1 until D has run out. The negative twin mirrors this.
void Frames::event_func_2742()
{
    const double d = last_value(this, TYPE_DATA3D_366, D);
    if (!(d > 0.0))
        return;
    each_alive_of(this, LEVEL_OBJECTS, [](FrameObject *o) { set_value(o, V, 0.0); });
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    value(last(this, TYPE_DATASPRITE_252), G) -= clamp_unit(std::min(value(vars, H), d));
    value(vars, H) += 0.1;
}

void Frames::event_func_2743()
{
    const double d = last_value(this, TYPE_DATA3D_366, D);
    if (!(d < 0.0))
        return;
    each_alive_of(this, LEVEL_OBJECTS, [](FrameObject *o) { set_value(o, V, 0.0); });
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    value(last(this, TYPE_DATASPRITE_252), G) -= clamp_unit(std::max(value(vars, H), d));
    value(vars, H) -= 0.1;
}

// D counts the remaining ticks of the sway and must be a whole number. At 0.5 this event would
// take it to -0.5 and its twin back to 0.5, and the sway would not end.
void Frames::event_func_2744()
{
    FrameObject *d3 = last(this, TYPE_DATA3D_366);
    if (value(d3, D) > 0.0)
        value(d3, D) -= 1.0;
}

void Frames::event_func_2745()
{
    FrameObject *d3 = last(this, TYPE_DATA3D_366);
    if (value(d3, D) < 0.0)
        value(d3, D) += 1.0;
}
