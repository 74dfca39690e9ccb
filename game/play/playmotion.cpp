// Written by hand: what level play does to its units every tick besides
// the rules: their facing, the script calls that finish a level load, the
// name suffix of a custom level, the eased motion towards their cells with
// the map's rotation, the bob and the rise, the turning three-dimensional
// view; then the screen shake, settling and pulsing, pop-in and pop-out,
// the view snap, the effect timers and the effect objects' visibility.
#include "game/play/play.h"

#include "objects/active.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"

#include <algorithm>
#include <cmath>

using namespace sheet;

namespace
{

// Units and the few level objects that move like them.
constexpr int UNITS = 0;
// The same with the editor button edges, whose facing is set too.
constexpr int FACING = 1;
// Everything that pops in and out.
constexpr int POPPING = 2;
// Effect, HUD, transition and ending objects.
constexpr int EFFECTS = 3;

// Every member type of the lists above is an animated object.
Active *active(FrameObject *obj)
{
    // static_cast checks nothing at run time. A type put into UNITS or POPPING without deriving
    // from Active would make the scale calls undefined behaviour.
    return static_cast<Active *>(obj);
}

bool view_3d(Frames *f)
{
    return value(sprite_data(f), Q) == 1.0;
}

// The flat view takes every unit; the three-dimensional one only those
// drawn as plain units.
bool drawn_flat(Frames *f, FrameObject *unit)
{
    // With Q at 1 a unit whose O is 20 is refused and one with 21 is taken; event_func_1601 faces
    // those below 21. A Q other than 0 or 1 takes no unit.
    const double q = value(sprite_data(f), Q);
    return q == 0.0 || (q == 1.0 && val(unit, O) >= 21.0);
}

// The menus' sliders share the units' groups, and a pause menu shows them
// over a level; their values are their own (low and high where a unit
// keeps its pop state), so the units' moves, pops and scales leave them.
bool menu_slider(FrameObject *o)
{
    return o->type_id == TYPE_EDITORSLIDER_226 || o->type_id == TYPE_EDITORSLIDERKNOB_227;
}

template <class Test, class Act> void each_where(Frames *f, int qualifier, Test test, Act act)
{
    each_alive_of(f, qualifier, [&](FrameObject *o) {
        // The order of the three tests matters: has_alterables comes first because the callers'
        // tests read values and strings without checking for them, and sliders drop out before the
        // caller's test sees them.
        if (has_alterables(o) && !menu_slider(o) && test(o))
            act(o);
    });
}

template <class Test> FrameObject *first_where(Frames *f, int qualifier, Test test)
{
    // The result is null when nothing matches, so callers have to check it before reading the
    // unit.
    return first_in_qualifier(f, qualifier,
                              [&](FrameObject *o) {
                                  return has_alterables(o) && !menu_slider(o) && test(o);
                              });
}

bool not_text(FrameObject *o)
{
    return str(o, B) != "text";
}

void face(Frames *f, int qualifier, bool (*test)(Frames *, FrameObject *),
          int (*direction)(Frames *, FrameObject *))
{
    // Both callbacks are plain function pointers, so the lambdas handed in cannot capture
    // anything; that is why the frame is passed to them as an argument. When several of the events
    // 1601 to 1605 match one object, the direction set last is the one that stays.
    if (!f->group_play)
        return;
    each_where(
        f, qualifier, [&](FrameObject *o) { return test(f, o); },
        [&](FrameObject *o) { o->set_direction(direction(f, o), true); });
}

void call_if_loading(Frames *f, const char *global)
{
    // L at 1 marks a level load waiting for these calls. event_func_1612 moves it on to 2, so
    // events that use this helper have to run before that one in the tick.
    if (f->group_play && value(general(f), L) == 1.0)
        f->call_script(global);
}

// A unit eased 30 per cent of the way (plus one pixel) to where its cell
// lies on the turned and scaled map; kind 1 also bobs.
void move_to_cell(Frames *f, FrameObject *unit, bool bob)
{
    FrameObject *sprite = sprite_data(f);
    FrameObject *g2 = general2(f);
    FrameObject *g3 = general3(f);
    FrameObject *topleft = last(f, TYPE_GAMETOPLEFT_239);
    // The offset from the turning point is counted in cells: a unit at D 7 with G at 5.5 has a dx
    // of 2.
    const double dx = val(unit, D) - (value(sprite, G) - 0.5);
    const double dy = val(unit, E) - (value(sprite, H) - 0.5);
    const double r = std::sqrt(dx * dx + dy * dy);
    // Screen y grows downward, so the angle is negated here and the sine is subtracted below. A
    // unit two cells under the centre has t = -90 and lands 2 * s below it. With the map turned by
    // D = 90, t becomes 0 and the same unit lands 2 * s to the right.
    const double t = std::atan2(dy, dx) * -DEGREES_PER_RADIAN + value(g2, D);
    const double s = value(general(f), J) * value(sprite, C) * value(g2, M);
    const double left = topleft != nullptr ? frame_x(topleft) : 0.0;
    const double top = topleft != nullptr ? frame_y(topleft) : 0.0;
    const double tx = left + value(sprite, E) + cos_degrees(t) * r * s;
    double ty = top + value(sprite, F) - sin_degrees(t) * r * s;
    // The clock advances the angle by a tenth of a degree per millisecond, so one bob takes 3600
    // ms and reaches 4 pixels either way, times the zoom.
    if (bob)
        ty += 4.0 * cos_degrees(clock_ms(f) * 0.1) * value(sprite, C);
    const double x = frame_x(unit), y = frame_y(unit);
    // From x = 100 towards tx = 110 the step is 11 * 0.3 = 3.3, and 103.3 is stored as 103. The
    // shake offsets in B and C are added after the easing, so they act at full size, and the next
    // tick eases back from the shaken position.
    unit->set_x(to_int(x + (tx - (x - 1.0)) * 0.3 + value(g3, B)));
    unit->set_y(to_int(y + (ty - (y - 1.0)) * 0.3 + value(g3, C)));
    const int quality = scale_quality(f);
    unit->set_angle(float(value(g2, D)), quality);
    active(unit)->set_scale(float(value(g2, M) * value(sprite, B) * value(sprite, C)), quality);
}

void motion(Frames *f, double kind)
{
    if (!f->group_play)
        return;
    each_where(
        f, UNITS,
        [&](FrameObject *u) {
            // A unit of kind 0 rests once V has reached 20, and is moved again when the shake in
            // event_func_1805 puts V back to 0. Kind 1 has no such limit, since its bob shifts the
            // target all the time.
            return val(u, A) == 1.0 && val(u, K) == kind && (kind != 0.0 || val(u, V) < 20.0) &&
                   drawn_flat(f, u);
        },
        [&](FrameObject *u) { move_to_cell(f, u, kind == 1.0); });
}

// The units the three-dimensional view follows: number R, when R is set.
template <class Test> FrameObject *followed_unit(Frames *f, Test test)
{
    // An R of 0 means that no unit is followed. Without this early return, units whose own U is 0
    // would match.
    const double r = value(sprite_data(f), R);
    if (r == 0.0)
        return nullptr;
    return first_where(f, UNITS, [&](FrameObject *u) { return val(u, U) == r && test(u); });
}

void set_alpha(FrameObject *obj, int alpha)
{
    // The clamp has to come before the narrowing to 8 bits. The fade in event_func_1616 passes -1
    // once alpha is 0, and an unclamped -1 would wrap to 255 and show the unit fully again.
    obj->set_alpha(uint8_t(std::max(0, std::min(255, alpha))));
}

double pop_scale(Frames *f)
{
    FrameObject *sprite = sprite_data(f);
    // This is the same product that move_to_cell uses for its scale, so an object that has
    // finished popping in has the size it keeps while moving.
    return value(sprite, B) * value(sprite, C) * value(general2(f), M);
}

void start_pop(Frames *f, double request, double state, bool flat_start)
{
    if (!f->group_play)
        return;
    const double s = pop_scale(f);
    const int quality = scale_quality(f);
    each_where(
        f, POPPING, [&](FrameObject *o) { return val(o, G) == request; },
        [&](FrameObject *o) {
            // The request in G is overwritten by the running state, so it is taken once and
            // run_pop finds the object by its new value. H then holds the five steps still to go.
            val(o, G) = state;
            val(o, H) = 5.0;
            active(o)->set_x_scale(float(s), quality);
            active(o)->set_y_scale(flat_start ? 0.001f : float(s), quality);
        });
}

void run_pop(Frames *f, double state, bool growing)
{
    if (!f->group_play)
        return;
    const double s = pop_scale(f);
    const int quality = scale_quality(f);
    each_where(
        f, POPPING, [&](FrameObject *o) { return val(o, G) == state && val(o, H) > 0.0; },
        [&](FrameObject *o) {
            // The count drops before the scale is worked out. At H 5 the first step leaves 4,
            // which gives a fifth of the height when growing and four fifths when shrinking. The
            // fifth step leaves 0, which gives full height or none, and the test on H then ends
            // the run.
            val(o, H) -= 1.0;
            const double left = val(o, H);
            active(o)->set_y_scale(float((growing ? 5.0 - left : left) / 5.0 * s), quality);
        });
}

} // namespace

void Frames::event_func_1601()
{
    if (!view_3d(this))
        return;
    // The facing is taken relative to the turned view, at 8 directions per quarter turn. With F 2
    // and U 1 the result is (2 - 0) * 8 = 16. The floor keeps that result while U eases through
    // 1.6 and changes it when U reaches 2.
    face(
        this, FACING,
        [](Frames *, FrameObject *o) { return val(o, C) == 0.0 && not_text(o) && val(o, O) < 21.0; },
        [](Frames *f, FrameObject *o) {
            const double shown = value(sprite_data(f), U);
            return to_int((val(o, F) - std::floor(shown - 1.0)) * 8.0);
        });
}

void Frames::event_func_1602()
{
    // Without a turned view the facing alone counts: F 1 gives direction 8 and F 3 gives 24. In
    // the three-dimensional view this covers the units with O from 21 up, which event_func_1601
    // leaves out.
    face(
        this, FACING,
        [](Frames *f, FrameObject *o) {
            return val(o, C) == 0.0 && not_text(o) && drawn_flat(f, o);
        },
        [](Frames *, FrameObject *o) { return to_int(val(o, F) * 8.0); });
}

void Frames::event_func_1603()
{
    // Facing 4 comes out as 4 * 8 = 32 in event_func_1602. Here it gets 24, the direction of
    // facing 3, and this event has to run later for that to last.
    face(
        this, FACING,
        [](Frames *, FrameObject *o) { return val(o, F) == 4.0 && val(o, C) == 0.0 && not_text(o); },
        [](Frames *, FrameObject *) { return 24; });
}

void Frames::event_func_1604()
{
    // A facing of -1 gets direction 0 where the multiplication would give -8. Text objects are
    // included here, as the test does not ask for not_text.
    face(
        this, FACING, [](Frames *, FrameObject *o) { return val(o, F) == -1.0; },
        [](Frames *, FrameObject *) { return 0; });
}

void Frames::event_func_1605()
{
    // The first three facing events ask for C at 0, so an object with C at -1 gets its direction
    // here, whatever its facing.
    face(
        this, FACING, [](Frames *, FrameObject *o) { return val(o, C) == -1.0; },
        [](Frames *, FrameObject *) { return 0; });
}

void Frames::event_func_1606()
{
    call_if_loading(this, "setunitmap");
    call_if_loading(this, "dynamictiling");
}

void Frames::event_func_1607()
{
    if (any_instance(this, TYPE_LEVEL_85))
        call_if_loading(this, "openlevels");
}

void Frames::event_func_1608()
{
    FrameObject *g = general(this);
    // Editor value O at 1 drops the text in G without touching the name in D. That also removes
    // the "_NONE_" left behind by event_func_1609.
    if (group_play && value(general3(this), S) == 0.0 && value(editor_data(this), O) == 1.0 &&
        !string(g, G).empty())
        set_string(g, G, "");
}

void Frames::event_func_1609()
{
    FrameObject *g = general(this);
    const std::string &bracket = string(last(this, TYPE_DATAEDITOR2_241), E);
    const std::string &state = string(g, G);
    if (!group_play || value(general3(this), S) != 0.0 ||
        !(value(editor_data(this), O) >= 2.0) || bracket.empty() || state.empty() ||
        state == "_NONE_")
        return;
    // "_NONE_" marks the suffix as added, and the test above stops on it; otherwise the name would
    // grow on every tick. With D "Lake" and E "easy" the name becomes "Lake (easy)" once.
    set_string(g, G, "_NONE_");
    set_string(g, D, string(g, D) + " (" + bracket + ")");
}

void Frames::event_func_1610()
{
    FrameObject *g = general(this);
    // With no bracket text there is nothing to append, so the waiting text in G is simply dropped
    // and the name stays as it is.
    if (group_play && value(general3(this), S) == 0.0 && value(editor_data(this), O) >= 2.0 &&
        string(last(this, TYPE_DATAEDITOR2_241), E).empty() && !string(g, G).empty())
        set_string(g, G, "");
}

void Frames::event_func_1611()
{
    if (!group_play || value(general(this), L) != 1.0)
        return;
    // Flag 17 is lowered on the units and button edges before the script call, so "startblock"
    // begins with it off on all of them.
    each_where(
        this, FACING, [](FrameObject *) { return true; },
        [](FrameObject *o) { set_flag(o, 17, false); });
    LuaObject::push_bool(1);
    call_script("startblock");
}

void Frames::event_func_1612()
{
    if (!group_play || value(general(this), L) != 1.0)
        return;
    call_script("visionblock");
    FrameObject *g = general(this);
    // Moving L to 2 ends the calls made at L 1, so this has to come after the other load events in
    // the tick. Play is not free yet, because play_free asks for L at 0.
    set_value(g, L, 2.0);
    set_flag(g, 6, false);
}

void Frames::event_func_1613()
{
    if (!group_play)
        return;
    // The motion events pass over a unit while its A is 0; raising it to 1 here hands the unit
    // over to them.
    each_where(
        this, UNITS, [](FrameObject *u) { return val(u, A) == 0.0; },
        [](FrameObject *u) { val(u, A) = 1.0; });
}

void Frames::event_func_1614()
{
    motion(this, 0.0);
}

void Frames::event_func_1615()
{
    motion(this, 1.0);
}

void Frames::event_func_1616()
{
    if (!group_play)
        return;
    const double cell = value(general(this), J);
    const double zoom = value(sprite_data(this), C);
    FrameObject *topleft = last(this, TYPE_GAMETOPLEFT_239);
    const double top = topleft != nullptr ? frame_y(topleft) : 0.0;
    const int quality = scale_quality(this);
    each_where(
        this, UNITS, [](FrameObject *u) { return val(u, A) == 1.0 && val(u, K) == 2.0; },
        [&](FrameObject *u) {
            // H drives both the spin and the rise. With H at 3 the unit turns by 0.75 degrees a
            // tick and M falls by 0.04 a tick. M feeds the offset I, so the unit climbs faster and
            // faster.
            u->set_angle(float(u->get_angle() + val(u, H) * 0.25), quality);
            u->set_y(to_int(std::max(-96.0, cell * 0.5 + val(u, E) * cell * zoom + top + val(u, I))));
            val(u, M) -= 0.01 * (std::fabs(val(u, H)) + 1.0);
            val(u, I) += val(u, M) * 0.2;
            set_alpha(u, int(u->blend_color.a) - 1);
        });
}

void Frames::event_func_1617()
{
    FrameObject *g2 = general2(this);
    if (!group_play || g2 == nullptr)
        return;
    // From D 350 to a target of 10 the difference is -340, which atan2 turns into +20, so D goes
    // to 360 and not back through 180. D is not wrapped afterwards; the sine and cosine take care
    // of that.
    const double a = value(g2, I) - value(g2, D);
    // Half the shortest way round, whichever side the target lies.
    val(g2, D) += 0.5 * std::atan2(sin_degrees(a), cos_degrees(a)) * DEGREES_PER_RADIAN;
}

void Frames::event_func_1618()
{
    FrameObject *g2 = general2(this);
    // J counts ticks up to 20 and rests there. It has to be put back to a lower number for the
    // snap in event_func_1619 to come again.
    if (group_play && value(g2, J) < 20.0)
        set_value(g2, J, value(g2, J) + 1.0);
}

void Frames::event_func_1619()
{
    FrameObject *g2 = general2(this);
    // Halving the gap rarely lands exactly on the target, so the angle is set to it at count 15.
    // By then even a gap of 180 degrees has shrunk to about 0.005, so the jump cannot be seen.
    if (group_play && value(g2, J) == 15.0)
        set_value(g2, D, value(g2, I));
}

void Frames::event_func_1620()
{
    FrameObject *sprite = sprite_data(this);
    FrameObject *v = view3d(this);
    if (!group_play || !view_3d(this) || !(value(v, B) > 0.0))
        return;
    const double u = value(sprite, U), a = value(v, A);
    // U is the shown quarter turn and A the wanted one. This event eases straight towards A and
    // leaves the two ways across the seam between 3 and 0 to the next two events. For a target
    // from 0 to 3, one of the three conditions fits any U, and each adds one to B, the progress of
    // the turn.
    if ((u > 0.0 && u < 3.0) || (u >= 3.0 && a > 0.0) || (u <= 0.0 && a < 3.0)) {
        val(v, B) += 1.0;
        val(sprite, U) = u + (a - u) * 0.2;
    }
}

void Frames::event_func_1621()
{
    FrameObject *sprite = sprite_data(this);
    FrameObject *v = view3d(this);
    if (!group_play || !view_3d(this) || !(value(v, B) > 0.0))
        return;
    const double u = value(sprite, U);
    if (u >= 3.0 && value(v, A) == 0.0) {
        val(v, B) += 1.0;
        // Going from 3 to 0, the view heads for 4 instead of back through 2 and 1: U 3 becomes
        // 3.2. The remainder keeps U below 4.
        val(sprite, U) = std::fmod(u + (4.0 - u) * 0.2, 4.0);
    }
}

void Frames::event_func_1622()
{
    FrameObject *sprite = sprite_data(this);
    FrameObject *v = view3d(this);
    if (!group_play || !view_3d(this) || !(value(v, B) > 0.0))
        return;
    const double u = value(sprite, U);
    if (u <= 0.0 && value(v, A) == 3.0) {
        val(v, B) += 1.0;
        // Going from 0 to 3, the view heads for -1, and adding 4 brings the result back into
        // range: U 0 becomes -0.2 and is stored as 3.8. From there event_func_1620 eases it down
        // to 3.
        val(sprite, U) = std::fmod(u + (-1.0 - u) * 0.2 + 4.0, 4.0);
    }
}

void Frames::event_func_1623()
{
    if (group_play && view_3d(this))
        call_script("extrarender");
}

void Frames::event_func_1624()
{
    FrameObject *v = view3d(this);
    // A step sets B to 1 and the turn events raise it by one, so 5 comes about halfway to the end
    // at 10. The test for equality makes the script call once per turn.
    if (!group_play || !view_3d(this) || value(v, B) != 5.0)
        return;
    LuaObject::push_int(value(v, A));
    call_script("updateanimations");
}

void Frames::event_func_1625()
{
    FrameObject *v = view3d(this);
    if (!group_play || !view_3d(this) || value(v, B) != 10.0)
        return;
    // The easing covers a fifth of the gap at a time and does not arrive by itself, so the last
    // bit is set here. B at 0 then stops the turn events until a new step starts them.
    set_value(sprite_data(this), U, value(v, A));
    set_value(v, B, 0.0);
}

void Frames::event_func_1626()
{
    if (!group_play || !view_3d(this))
        return;
    FrameObject *unit = followed_unit(this, [](FrameObject *) { return true; });
    if (unit == nullptr)
        return;
    FrameObject *sprite = sprite_data(this);
    // The wanted view follows the unit's facing at once, while the turn events ease the shown one
    // towards it. The position closes 40 per cent of its gap per tick: S at 2 with the unit at 7
    // goes to 4.
    set_value(view3d(this), A, val(unit, F));
    val(sprite, S) += (val(unit, D) - val(sprite, S)) * 0.4;
    val(sprite, T) += (val(unit, E) - val(sprite, T)) * 0.4;
}

void Frames::event_func_1627()
{
    if (!group_play || !view_3d(this))
        return;
    QualifierList &units = qualifiers[UNITS];
    // The selection is kept in the qualifier's own lists, which for_each then walks, so another
    // selection on UNITS must not come between the two calls.
    select_living(units, [](FrameObject *u) {
        return val(u, A) != 4.0 && val(u, O) <= 15.0 && flag(u, 21);
    });
    for_each(units, foreach_instance_funnyupdate, &Frames::foreach_funnyupdate_32768_2_0);
}

void Frames::event_func_1628()
{
    if (!group_play || !view_3d(this))
        return;
    QualifierList &units = qualifiers[UNITS];
    select_living(units, [](FrameObject *u) { return flag(u, 21); });
    for_each(units, foreach_instance_funnycolours, &Frames::foreach_funnycolours_32768_2_0);
}

void Frames::event_func_1629()
{
    if (!group_play || !view_3d(this))
        return;
    QualifierList &units = qualifiers[UNITS];
    // The same loop as in event_func_1628 runs here over a different choice of units: those with
    // neither coordinate below 0, whatever their flag 21.
    select_living(units, [](FrameObject *u) { return frame_x(u) >= 0 && frame_y(u) >= 0; });
    for_each(units, foreach_instance_funnycolours, &Frames::foreach_funnycolours_32768_2_0);
}

void Frames::event_func_1805()
{
    FrameObject *g = general(this);
    FrameObject *g3 = general3(this);
    if (!group_play || !(value(g, F) > 0.0) || value(general4(this), U) != 0.0 ||
        value(general5(this), H) != 0.0)
        return;
    // The strength drops before it is used, so F at 5 shakes by up to 4 pixels either way. The
    // difference of two random numbers is centred on 0 and favours small offsets.
    val(g, F) -= 1.0;
    const int amplitude = to_int(val(g, F));
    set_value(g3, B, MTRandom::get_int(0, amplitude) - MTRandom::get_int(0, amplitude));
    set_value(g3, C, MTRandom::get_int(0, amplitude) - MTRandom::get_int(0, amplitude));
    // Settled units have V at 20 and would be left out of the motion; back at 0 they take part in
    // the shake.
    each_where(
        this, UNITS, [](FrameObject *) { return true; }, [](FrameObject *u) { val(u, V) = 0.0; });
}

void Frames::event_func_1806()
{
    FrameObject *g = general(this);
    if (!group_play || !(value(g, F) > 0.0) ||
        !(value(general4(this), U) == 1.0 || value(general5(this), H) == 1.0))
        return;
    // With either of the two values at 1 the shake still runs down, but without offsets, so the
    // screen stays still and F does not linger above 0.
    val(g, F) -= 1.0;
    set_value(general3(this), B, 0.0);
    set_value(general3(this), C, 0.0);
}

void Frames::event_func_1807()
{
    if (!group_play || value(general(this), F) != 1.0)
        return;
    // The offsets are added to every unit move, so the last count of the shake clears them; a
    // leftover would push the units aside for good.
    set_value(general3(this), B, 0.0);
    set_value(general3(this), C, 0.0);
}

void Frames::event_func_1808()
{
    if (!group_play)
        return;
    // V counts the ticks since a unit was last unsettled. At 8 the events below set its alpha, the
    // view and its position; at 20 the count stops and so does the motion of kind 0.
    each_where(
        this, UNITS, [](FrameObject *u) { return val(u, A) == 1.0 && val(u, V) < 20.0; },
        [](FrameObject *u) { val(u, V) += 1.0; });
}

void Frames::event_func_1809()
{
    if (!group_play)
        return;
    // Rising units, of kind 2, are left out here because this would undo their fade.
    each_where(
        this, UNITS, [](FrameObject *u) { return val(u, V) == 8.0 && val(u, K) != 2.0; },
        [](FrameObject *u) { set_alpha(u, 255); });
}

void Frames::event_func_1810()
{
    if (!group_play || !view_3d(this))
        return;
    FrameObject *unit = followed_unit(this, [](FrameObject *u) { return val(u, V) == 8.0; });
    if (unit == nullptr)
        return;
    // The view jumps to the unit at its eighth tick, where event_func_1626 would let it glide
    // there from its old place.
    set_value(sprite_data(this), S, val(unit, D));
    set_value(sprite_data(this), T, val(unit, E));
}

void Frames::event_func_1811()
{
    if (!group_play || !view_3d(this))
        return;
    FrameObject *unit = followed_unit(this, [](FrameObject *u) { return val(u, V) == 8.0; });
    FrameObject *sprite = sprite_data(this);
    // When the view already shows the unit's facing there is nothing to turn, and the script call
    // is spared.
    if (unit == nullptr || value(sprite, U) == val(unit, F))
        return;
    FrameObject *v = view3d(this);
    set_value(v, A, val(unit, F));
    set_value(v, B, 10.0);
    // Setting the shown value together with the wanted one turns the view at once, without the
    // easing used after a step.
    set_value(sprite, U, val(unit, F));
    LuaObject::push_int(value(v, A));
    call_script("updateanimations");
}

void Frames::event_func_1812()
{
    if (!group_play || value(sprite_data(this), V) != 0.0)
        return;
    QualifierList &units = qualifiers[UNITS];
    // Selecting at exactly 8 takes a unit once per count, since V rises by one at a time, and long
    // before kind 0 comes to rest at 20.
    select_living(units, [](FrameObject *u) { return val(u, V) == 8.0; });
    for_each(units, foreach_instance_poscorrect, &Frames::foreach_poscorrect_32768_2_0);
}

void Frames::event_func_1813()
{
    if (!group_play)
        return;
    // The cosine swings the amount taken off between 60 and 100, so alpha moves between 195 and
    // 155. At half a degree per millisecond one pulse lasts 720 ms.
    const int alpha = 255 - to_int(80.0 + 20.0 * cos_degrees(clock_ms(this) * 0.5));
    each_where(
        this, UNITS, [](FrameObject *u) { return flag(u, 18); },
        [&](FrameObject *u) { set_alpha(u, alpha); });
}

void Frames::event_func_1814()
{
    if (!group_play)
        return;
    // A unit whose flag 18 goes off gets its full alpha back here and does not stay at some point
    // of the pulse. Kind 2 keeps its fade.
    each_where(
        this, UNITS, [](FrameObject *u) { return !flag(u, 18) && val(u, K) != 2.0; },
        [](FrameObject *u) { set_alpha(u, 255); });
}

void Frames::event_func_1815()
{
    start_pop(this, 1.0, 99.0, true);
}

void Frames::event_func_1816()
{
    start_pop(this, 2.0, 100.0, false);
}

void Frames::event_func_1817()
{
    run_pop(this, 99.0, true);
}

void Frames::event_func_1818()
{
    run_pop(this, 100.0, false);
}

void Frames::event_func_1819()
{
    if (!group_play || !view_3d(this))
        return;
    // In the three-dimensional view an object popping out is removed while it still has steps
    // left, without waiting for the shrinking to finish.
    each_where(
        this, POPPING, [](FrameObject *o) { return val(o, G) == 100.0 && val(o, H) > 0.0; },
        [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_1820()
{
    if (!group_play)
        return;
    // Here the object goes once run_pop has used up its five steps and its height is 0.
    each_where(
        this, POPPING, [](FrameObject *o) { return val(o, G) == 100.0 && val(o, H) == 0.0; },
        [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_1821()
{
    FrameObject *g = general(this);
    if (!group_play || value(g, S) != 0.0 || value(g, W) != 0.0 || value(g, O) != 0.0)
        return;
    // The count rises before it is pushed. event_func_1822 puts 100 back to 0, so the script sees
    // 1 to 100 and then 1 again. Nothing counts while S, W or the button lock O is set.
    val(g, V) += 1.0;
    LuaObject::push_int(val(g, V));
    call_script("effects");
}

void Frames::event_func_1822()
{
    FrameObject *g = general(this);
    if (group_play && value(g, V) == 100.0)
        set_value(g, V, 0.0);
}

void Frames::event_func_1823()
{
    FrameObject *g5 = general5(this);
    // The count stands still under the button lock, so the colour effect in event_func_1824 comes
    // on every tenth tick that is free of it.
    if (group_play && value(general(this), O) == 0.0)
        set_value(g5, I, value(g5, I) + 1.0);
}

void Frames::event_func_1824()
{
    FrameObject *g5 = general5(this);
    if (!group_play || !(value(g5, I) >= 10.0))
        return;
    set_value(g5, I, 0.0);
    call_script("unitcoloureffect");
}

void Frames::event_func_1825()
{
    if (!group_play)
        return;
    QualifierList &effects = qualifiers[EFFECTS];
    select_living(effects,
                  [](FrameObject *o) { return val(o, W) != 0.0 && !shown(o) && !flag(o, 15); });
    bool any = false;
    for (int n = 0; n < effects.count; n++) {
        ObjectList &list = *effects.lists[n];
        // The list is linked by index: entry 0 is the anchor that leads to the first selected
        // object, and a next of 0 ends the walk.
        for (int i = list.items[0].next; i != 0; i = list.items[i].next) {
            list.items[i].obj->set_visible(true);
            any = true;
        }
    }
    // The loop starts when at least one object was turned visible above, and it runs over that
    // same selection.
    if (any)
        for_each(effects, foreach_instance_particles_visible,
                 &Frames::foreach_particles_visible_32774_2_0);
}

void Frames::event_func_1826()
{
    if (!group_play)
        return;
    each_where(
        this, EFFECTS, [](FrameObject *o) { return val(o, W) != 0.0 && !flag(o, 15); },
        [](FrameObject *o) { o->set_visible(false); });
}

void Frames::event_func_1827()
{
    if (!group_play || value(general(this), C) != 0.0)
        return;
    // Levels with L at 0 stay hidden during play; open_all in the debug keys raises L to 2, which
    // takes a level out of this test.
    each_alive(
        this, TYPE_LEVEL_85, [](FrameObject *o) { return val(o, L) == 0.0; },
        [](FrameObject *o) { o->set_visible(false); });
}
