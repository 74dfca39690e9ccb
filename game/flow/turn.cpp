// Written by hand: one turn of level play and the two short loops around it.
// The rules live in the scripts; the turn fixes which of their globals run,
// in which order and on which kind of turn, and does the few things the
// sheet keeps for itself between them: the turn's sounds, the texts an undo
// takes away, the edge wobble, the unit counters and the mod hook. Every
// step tests the play group first, so a script that leaves play mid-turn
// ends the rest of the turn (the calls of the step in progress still run).
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "media.h"
#include "objects/luaext.h"
#include "run.h"

#include <algorithm>
#include <initializer_list>
#include <string>

using namespace sheet;

namespace
{

const int UNITS = 1;
const double MOVE = 1.0, UNDO = 2.0;

FrameObject *general(Frames *f)
{
    return last(f, TYPE_DATAGENERAL_1);
}

// Read afresh by every step: a script may have changed it since.
double kind(Frames *f)
{
    return value(general(f), A);
}

bool any_turn(Frames *f)
{
    return f->group_play && kind(f) >= MOVE;
}

bool turn_of(Frames *f, double k)
{
    return f->group_play && kind(f) == k;
}

void call(Frames *f, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        f->call_script(name);
}

// Once, on the first free channel, at the "sound" setting's volume.
void play_sound(Frames *f, const std::string &name)
{
    media.play_name(name, -1, to_int(last_value(f, TYPE_DATAGENERAL3_225, F)), 0, 0, 0);
}

// A pending turn sound: played unless it is "silent", emptied either way.
// The slots are strings 2 and 3 of the second general holder.
void sound_slot(Frames *f, Letter slot)
{
    if (!any_turn(f))
        return;
    std::string &pending = string_to_write(last(f, TYPE_DATAGENERAL2_153), slot);
    if (pending.empty() || pending == "silent")
        return;
    play_sound(f, pending);
    pending.clear();
}

void silent_slot(Frames *f, Letter slot)
{
    if (!any_turn(f))
        return;
    std::string &pending = string_to_write(last(f, TYPE_DATAGENERAL2_153), slot);
    if (pending == "silent")
        pending.clear();
}

// Every unit, list after list, newest first; destroyed ones are still met
// until the tick's clean-up.
template <class Act> void each_unit(Frames *f, Act act)
{
    each_of(f, UNITS, [&](FrameObject *o) {
        if (has_alterables(o))
            act(o);
    });
}

void destroy_where(Frames *f, int type, Letter letter, double v)
{
    each(
        f, type, [=](FrameObject *o) { return has_alterables(o) && val(o, letter) == v; },
        [](FrameObject *o) { o->destroy(); });
}

} // namespace

// ---- update: the turn --------------------------------------------------------

// Runs twice in a turn: before the rules settle and after the units moved.
void Frames::event_func_427()
{
    if (any_turn(this))
        call(this, {"doupdate", "smallclear", "setunitmap"});
}

void Frames::event_func_428()
{
    if (any_turn(this))
        call_script("code");
}

void Frames::event_func_429()
{
    if (turn_of(this, MOVE))
        call(this, {"updateeffecthistory", "fallblock", "doupdate", "code", "statusblock",
                    "domaprotation"});
}

void Frames::event_func_430()
{
    if (!turn_of(this, UNDO))
        return;
    call_script("reseteffecthistory");
    LuaObject::push_nil();
    LuaObject::push_bool(1);
    call_script("statusblock");
}

void Frames::event_func_431()
{
    if (!turn_of(this, MOVE))
        return;
    LuaObject::push_bool(1);
    call_script("conversion");
    call_script("fallblock");
}

void Frames::event_func_432()
{
    if (any_turn(this))
        call(this, {"doupdate", "code"});
}

void Frames::event_func_433()
{
    if (turn_of(this, MOVE))
        call(this, {"levelblock", "block", "dolevelconversions"});
}

void Frames::event_func_434()
{
    if (!any_turn(this))
        return;
    each_unit(this, [](FrameObject *o) { set_flag(o, 17, false); });
    LuaObject::push_int(-1);
    call_script("mapcursor_setonlevel");
}

void Frames::event_func_435()
{
    if (!any_turn(this))
        return;
    call_script("code");
    LuaObject::push_int(kind(this));
    call_script("findplayer");
    call_script("checkturnsound");
}

void Frames::event_func_436()
{
    sound_slot(this, B);
}

void Frames::event_func_437()
{
    silent_slot(this, B);
}

void Frames::event_func_438()
{
    sound_slot(this, C);
}

void Frames::event_func_439()
{
    silent_slot(this, C);
}

// An undo takes back the letters and texts the level put up for the move.
void Frames::event_func_440()
{
    if (turn_of(this, UNDO))
        destroy_where(this, TYPE_LEVELINTROTEXT_256, J, 3.0);
}

void Frames::event_func_441()
{
    if (turn_of(this, UNDO))
        destroy_where(this, TYPE_HUDCUSTOMTEXT_319, N, 3.0);
}

void Frames::event_func_442()
{
    if (turn_of(this, UNDO))
        each(this, TYPE_SPECIALINFINITY_290, [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_443()
{
    if (any_turn(this))
        call(this, {"effectblock", "diceblock"});
}

void Frames::event_func_444()
{
    if (group_play && last_value(this, TYPE_DATASPRITE_252, Q) == 1.0 &&
        kind(this) >= MOVE)
        start_loop(LOOP_FUNNYUPDATE, 1);
}

// Only outside the main world do the scripts keep a cursor of their own.
void Frames::event_func_445()
{
    FrameObject *g = general(this);
    if (!any_turn(this) || string(g, B) == string(g, I))
        return;
    call_script("cursorcheck");
    set_value(last(this, TYPE_DATAEDITOR2_241), J, LuaObject::get_int_return(1));
}

void Frames::event_func_446()
{
    if (turn_of(this, MOVE))
        call(this, {"shorteffectblock", "groupcheck", "destroylevel_do"});
}

void Frames::event_func_447()
{
    if (any_turn(this))
        call_script("update_cleanup");
}

// The end of a move: the unit counters step, and only a move is recorded
// for undo and told to the mods.
void Frames::event_func_448()
{
    if (!turn_of(this, MOVE))
        return;
    each_unit(this, [](FrameObject *o) {
        val(o, T) = std::max(0.0, val(o, T) - 1.0);
        val(o, S) = 4.0;
    });
    set_value(general(this), A, 0.0);
    call(this, {"newundo", "animate", "cleanup"});
    LuaObject::push_str("turn_end");
    call_script("do_mod_hook");
}

void Frames::event_func_449()
{
    if (!turn_of(this, UNDO))
        return;
    set_value(general(this), A, 0.0);
    call(this, {"animate", "cleanup"});
}

// ---- funnyupdate: the edge wobble ------------------------------------------------

// Edges on screen that take part in the wobble get their distortion from
// their own text.
void Frames::event_func_426()
{
    if (!group_play || last_value(this, TYPE_DATASPRITE_252, Q) != 1.0)
        return;
    ObjectList &edges = instances[TYPE_EDGE_75];
    select_all(edges);
    narrow(edges, [](FrameObject *o) {
        return has_alterables(o) && val(o, A) != 4.0 && frame_x(o) >= 0 &&
               frame_y(o) >= 0 && flag(o, 21);
    });
    for_each(edges, foreach_instance_funnyupdate, &Frames::foreach_funnyupdate_32768_2_0);
}

// ---- undo ------------------------------------------------------------------------

void Frames::event_func_450()
{
    if (group_play)
        call_script("undo");
}

// One of five undo sounds when the scripts took a move back.
void Frames::event_func_451()
{
    if (!group_play || LuaObject::get_int_return(1) != 1)
        return;
    const int n = int((cross_random() * 5u) >> 15) + 1;
    play_sound(this, "undo" + std::to_string(n));
}

// The undo turn runs whether or not there was a move to take back.
void Frames::event_func_452()
{
    if (!group_play)
        return;
    set_value(general(this), A, UNDO);
    start_loop(LOOP_UPDATE, 1);
}

// ---- restartnow ------------------------------------------------------------------

// Posts the restart on the general holder; the play events clear and enter
// the level again once the transition has covered the screen.
void Frames::event_func_544()
{
    if (!group_play)
        return;
    FrameObject *g = general(this);
    set_flag(g, 6, true);
    set_value(g, S, 1.0);
    set_value(g, T, 3.0);
    set_value(g, X, 1.0);
    start_loop(LOOP_TRANSITION, 1);
    play_sound(this, "restart");
    set_value(last(this, TYPE_DATAGENERAL2_153), G, 0.0);
}
