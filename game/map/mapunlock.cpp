// Written by hand: the map screen's sequences that the rules drive through
// DataGeneral2_153 value R (the sequence) and S (its timer): an entry
// unlocking, a map cleared, gates opening. The scripts advance S and end
// each sequence; these events call them each tick, mark the unlocked
// entry's objects, turn its icons and show the map-clear text once per
// arming.
#include "game/play/play.h"

#include "generated/objects.h"
#include "objects/luaext.h"

using namespace sheet;

namespace
{

// Timer value at which an unlocking entry changes from state 2 to state 3. Events 1846 and 1847
// test for equality, so the timer has to land on exactly 70: a step of 1 or 0.5 does, a step of 4
// from 0 would jump from 68 to 72.
constexpr double UNLOCK_TURN = 70.0;
// Timer value for the map-clear text, also tested for equality, so it must be hit exactly.
constexpr double MAP_CLEAR_TEXT = 150.0;

double sequence(Frames *f)
{
    return value(general2(f), R);
}

double timer(Frames *f)
{
    return value(general2(f), S);
}

// Hands the script the handle of DataGeneral2, the object that holds the sequence and its timer,
// so the script can advance or end them.
void call_with_state(Frames *f, const char *global)
{
    LuaObject::push_int(handle(general2(f)));
    f->call_script(global);
}

bool unlocking(Frames *f)
{
    return f->group_play && sequence(f) == 2.0;
}

// Every object of the entry being unlocked (its tag in string 3).
template <class Act> void each_tagged(Frames *f, Act act)
{
    const std::string tag = string(general2(f), A);
    // Walks a whole qualifier, not one type, so whatever carries the entry's tag changes state
    // together.
    each_of(f, 1, [&](FrameObject *o) {
        if (has_alterables(o) && str(o, D) == tag)
            act(o);
    });
}

FrameObject *make_text(Frames *f, FrameObject *(*create)(int, int), int type)
{
    // The creation point is of no account, since the caller moves the object at once. The new
    // object is also made the selected one of its type.
    FrameObject *obj = f->add_object(create(153, 131), 1);
    select_only(f->instances[type], obj);
    return obj;
}

} // namespace

// Sequences 2 and 3 share one script. Of the two, only 2 also runs the state changes in events
// 1845 to 1848.
void Frames::event_func_1844()
{
    if (group_play && (sequence(this) == 3.0 || sequence(this) == 2.0))
        call_with_state(this, "unlockeffect");
}

void Frames::event_func_1845()
{
    // Writes state 2 on each tick below 70. At 69 the objects are set to 2, at 70 event 1846 sets
    // 3, and from 71 on neither writes, so the 3 stays.
    if (unlocking(this) && timer(this) < UNLOCK_TURN)
        each_tagged(this, [](FrameObject *o) { val(o, L) = 2.0; });
}

void Frames::event_func_1846()
{
    if (unlocking(this) && timer(this) == UNLOCK_TURN)
        each_tagged(this, [](FrameObject *o) { val(o, L) = 3.0; });
}

// Turns the level icon in the same tick in which event 1846 gives its entry state 3. Other tagged
// objects keep their direction.
void Frames::event_func_1847()
{
    if (!unlocking(this) || timer(this) != UNLOCK_TURN)
        return;
    const std::string tag = string(general2(this), A);
    each(
        this, TYPE_LEVEL_85, [&](FrameObject *o) { return has_alterables(o) && str(o, D) == tag; },
        [](FrameObject *o) { o->set_direction(16, true); });
}

// Shows the map-clear text when the timer reaches 150, provided value J of DataGeneral4 was armed
// with 1 and T is 0.
void Frames::event_func_1848()
{
    FrameObject *g4 = general4(this);
    if (!unlocking(this) || timer(this) != MAP_CLEAR_TEXT || value(g4, J) != 1.0 ||
        value(general2(this), T) != 0.0)
        return;
    // Disarmed before anything is made, so the text and sound come once per arming even if the
    // timer stays at 150 for another tick.
    set_value(g4, J, 0.0);
    FrameObject *shadow = make_text(this, create_victorytextback_232, TYPE_VICTORYTEXTBACK_232);
    FrameObject *text = make_text(this, create_victorytext_231, TYPE_VICTORYTEXT_231);
    text->set_x(width / 2);
    text->set_y(height / 2);
    text->set_blend_color(palette_colour(this, 0, 3));
    shadow->set_x(width / 2);
    // The shadow sits 4 below the text: in a height of 480 the text is at 240 and the shadow at
    // 244.
    shadow->set_y(height / 2 + 4);
    shadow->set_blend_color(palette_colour(this, 1, 1));
    text->set_direction(2, true);
    shadow->set_direction(2, true);
    play_sound(this, "mapclear");
    start_loop(LOOP_CHECKVICTORYTEXTHIDE, 1);
}

void Frames::event_func_1881()
{
    if (group_play && value(general2(this), T) == 1.0)
        call_script("hidecursor");
}

// Sequences 4, 5 and 6 belong to one script, which is told nothing but the state object and must
// read the step from it.
void Frames::event_func_1882()
{
    if (group_play && sequence(this) >= 4.0 && sequence(this) <= 6.0)
        call_with_state(this, "mapunlock");
}

// Starts the gate sequence. It needs the map at rest and both R and S at 0, so it cannot cut into
// an unlock or restart itself while sequence 7 runs.
void Frames::event_func_1883()
{
    FrameObject *g = general(this);
    FrameObject *g2 = general2(this);
    if (!group_play || value(g, C) != 0.0 || value(g, D) != 0.0 || value(g, O) != 0.0 ||
        value(g, L) != 0.0 || value(general3(this), S) != 0.0 || value(g2, R) != 0.0 ||
        value(g2, S) != 0.0)
        return;
    // A value L below -1 marks a waiting gate: -2 counts, -1 does not.
    if (first_listed_in_qualifier(this, 1, [](FrameObject *o) {
            return has_alterables(o) && val(o, L) < -1.0;
        }) == nullptr)
        return;
    // The sequence is set before the script runs, so "getgates" already finds 7 with a timer of 0.
    // Event 1884 then drives it for as long as R stays 7.
    set_value(g2, R, 7.0);
    set_value(g2, S, 0.0);
    call_script("getgates");
}

void Frames::event_func_1884()
{
    if (group_play && sequence(this) == 7.0)
        call_with_state(this, "gateunlock");
}

void Frames::event_func_1885()
{
    FrameObject *g = general(this);
    if (!group_play || value(g, C) != 0.0 || sequence(this) != 0.0 || value(g, S) != 0.0 ||
        last_value(this, TYPE_DATAEDITOR2_241, J) != 1.0 || value(general3(this), S) != 0.0 ||
        !any_instance(this, TYPE_PATH_213))
        return;
    ObjectList &paths = instances[TYPE_PATH_213];
    select_all(paths);
    // Keeps paths with a value N above 0 whose L lies above 0 and below 3, so a path with L at 3
    // gets no indicator. The loop body runs once for each path kept.
    narrow(paths, [](FrameObject *o) {
        return has_alterables(o) && val(o, N) > 0.0 && val(o, L) > 0.0 && val(o, L) < 3.0;
    });
    for_each(paths, foreach_instance_gateindicator, &Frames::foreach_gateindicator_213_2_0);
}

void Frames::event_func_1886()
{
    if (!group_play)
        return;
    // Copied on each tick, so a change of value A shows in the direction without further calls.
    each(
        this, TYPE_HUDGATEREQTYPE_273, [](FrameObject *o) { return has_alterables(o); },
        [](FrameObject *o) { o->set_direction(to_int(val(o, A)), true); });
}
