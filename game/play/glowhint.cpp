// Written by hand: three small mechanisms of level play. Named objects of
// state 3 get an outer glow once (again after the three-dimensional view,
// which drops it); the scripts are asked to show the undo hint once the
// player has stayed 160 ticks in a level, and its icon swings on a spring;
// a clock counts the seconds of play.
#include "game/play/play.h"

#include "generated/objects.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"
#include "shaderparams.h"

#include <cmath>

using namespace sheet;

namespace
{

constexpr int GLOW_EFFECT = 73;
// The flag that says an object already has its glow. glow sets it, and event_func_1889 clears it
// so that the glow is put on anew.
constexpr int GLOWN = 13;
constexpr double HINT_TICKS = 160.0;

// The selected instances of a group, list after list, each newest first.
template <class Act> void each_selected(QualifierList &group, Act act)
{
    for (int n = 0; n < group.count; n++) {
        ObjectList &list = *group.lists[n];
        // Entry 0 is the head of the linked list and holds no object, so a next of 0 means the
        // end.
        for (int i = list.items[0].next; i != 0; i = list.items[i].next)
            act(list.items[i].obj);
    }
}

void glow(Frames *f, const char *kind)
{
    QualifierList &group = f->qualifiers[1];
    // The selection is made once and then walked three times. The flag is part of the test, so
    // setting it within the last walk is harmless to the walk but drops the object from the next
    // call.
    select_listed(group, [kind](FrameObject *o) {
        return !str(o, D).empty() && val(o, L) == 3.0 && str(o, B) == kind && !flag(o, GLOWN);
    });
    bool any = false;
    each_selected(group, [&any](FrameObject *) { any = true; });
    // Leaves before any shader is set if nothing matched or the view isn't flat, which is Q of 0.
    // The flags stay unset, so the glow comes when the view is flat again.
    if (!any || value(sprite_data(f), Q) != 0.0)
        return;
    each_selected(group, [](FrameObject *o) { o->set_shader(GLOW_EFFECT); });
    each_selected(group, [f](FrameObject *o) {
        val(o, L) = 3.0;
        // An object may have no parameter set yet. One that exists is kept, and the five glow
        // values are written into it.
        if (o->shader_parameters == nullptr)
            o->shader_parameters = ShaderParameters::create();
        ShaderParameters &p = *o->shader_parameters;
        p.set("iRadius", 0.0);
        p.set("oRadius", 1.0);
        p.set("oExponent", 10.0);
        p.set("oColor", double(palette_colour(f, 4, 2)));
        p.set("oAlpha", 2.0);
        set_flag(o, GLOWN, true);
    });
}

// Returned by reference, so that callers can add to it or clear it in place.
double &hint_timer(Frames *f)
{
    return value(general2(f), B);
}

void hint(Frames *f, int on)
{
    // E remembers what the script was last told. event_func_1894 needs it to withdraw a hint that
    // is showing, and to do so once.
    set_value(general2(f), E, on);
    LuaObject::push_int(on);
    f->call_script("undotooltip");
}

template <class Test, class Act> void each_undo_icon(Frames *f, Test test, Act act)
{
    // The mobile flavour "m" has no swinging undo icon.
    if (!f->group_play || string(general(f), F) == "m")
        return;
    each(
        f, TYPE_CONTROLICON_254,
        [&](FrameObject *o) { return has_alterables(o) && str(o, B) == "UndoTooltip" && test(o); },
        act);
}

} // namespace

void Frames::event_func_1887()
{
    if (group_play)
        glow(this, "object");
}

void Frames::event_func_1888()
{
    if (group_play)
        glow(this, "text");
}

void Frames::event_func_1889()
{
    if (!group_play || value(sprite_data(this), Q) != 1.0)
        return;
    // While Q is 1 the flags are taken off, and glow itself does nothing. When Q returns to 0 the
    // objects pass its test again and get their shader back.
    each_of(this, 1, [](FrameObject *o) {
        if (flag(o, GLOWN))
            set_flag(o, GLOWN, false);
    });
}

void Frames::event_func_1890()
{
    FrameObject *g = general(this);
    FrameObject *g2 = general2(this);
    // One tick is counted when all of these hold. When one fails, the count merely stands still;
    // clearing it is left to event_func_1891, event_func_1892 and event_func_1898.
    if (group_play && in_game(this) && value(g, C) == 0.0 && value(g2, C) == 1.0 &&
        value(editor_data(this), R) == 0.0 && value(g2, X) == 0.0 && value(g, U) == 0.0 &&
        !any_instance(this, TYPE_LEVEL_85))
        hint_timer(this) += 1.0;
}

void Frames::event_func_1891()
{
    if (group_play && in_game(this) &&
        (value(general2(this), X) > 0.0 || value(general(this), U) > 0.0))
        hint_timer(this) = 0.0;
}

void Frames::event_func_1892()
{
    if (group_play && in_game(this) && value(general(this), C) == 0.0 &&
        value(general2(this), C) == 0.0)
        hint_timer(this) = 0.0;
}

void Frames::event_func_1893()
{
    // Tested for equality, so the script isn't asked again when the timer goes on to 161.
    if (group_play && hint_timer(this) == HINT_TICKS)
        hint(this, 1);
}

void Frames::event_func_1894()
{
    // After a reset the timer is below 160 while E is still 1, and the hint is withdrawn. hint
    // sets E to 0, so the next call does nothing.
    if (group_play && hint_timer(this) < HINT_TICKS && value(general2(this), E) == 1.0)
        hint(this, 0);
}

void Frames::event_func_1895()
{
    const int quality = scale_quality(this);
    each_undo_icon(
        this, [](FrameObject *o) { return val(o, F) >= 0.0; },
        [quality](FrameObject *o) {
            val(o, F) = std::fmod(val(o, F) + 1.0, 360.0);
            // One degree of phase per call swings the icon between -10 and 10 degrees in 360
            // calls.
            o->set_angle(float(cos_degrees(val(o, F)) * 10.0), quality);
        });
}

void Frames::event_func_1896()
{
    each_undo_icon(
        this, [](FrameObject *o) { return val(o, A) == 1.0; },
        [](FrameObject *o) {
            val(o, F) = MTRandom::get_int(0, 259);
            // Going from state 1 to 2 makes this setup happen once and lets event_func_1897 take
            // over. The icon's D and E are kept in X and Y as its resting place.
            val(o, A) = 2.0;
            val(o, X) = val(o, D);
            val(o, Y) = val(o, E);
            // A random first push of up to 1 either way, without which an icon at rest would feel
            // no pull and stay still.
            val(o, B) = MTRandom::get_int(-100, 100) * 0.01;
            val(o, C) = MTRandom::get_int(-100, 100) * 0.01;
        });
}

void Frames::event_func_1897()
{
    each_undo_icon(
        this, [](FrameObject *o) { return val(o, A) == 2.0; },
        [](FrameObject *o) {
            // The pull is 8% of the way back: with D 5 beyond X, B changes by -0.4. This changes
            // the speeds alone and leaves D and E as they are.
            val(o, B) += (val(o, X) - val(o, D)) * 0.08;
            val(o, C) += (val(o, Y) - val(o, E)) * 0.08;
        });
}

void Frames::event_func_1898()
{
    if (group_play && !in_game(this) && hint_timer(this) > 0.0)
        hint_timer(this) = 0.0;
}

void Frames::event_func_1899()
{
    // N gathers the ticks of the current second, and event_func_1900 turns 60 of them into one
    // second in D of general3. With C or O nonzero the clock stands still and keeps its fraction.
    if (group_play && value(general(this), C) == 0.0 && value(editor_data(this), O) == 0.0)
        value(general4(this), N) += 1.0;
}

void Frames::event_func_1900()
{
    FrameObject *g4 = general4(this);
    if (!group_play || !(value(g4, N) >= 60.0))
        return;
    set_value(g4, N, 0.0);
    value(general3(this), D) += 1.0;
}
