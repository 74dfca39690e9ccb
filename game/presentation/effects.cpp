// Written by hand: the life of the short effect sprites (a burst on their
// first running tick, damping and ageing, a closing animation at a fixed
// age, gone when it has played) and the fast loops that spawn effects,
// ending decorations and the small transition blobs one per pass. The
// shared motion moves them; these events only write their values.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "objects/active.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"
#include "objects/objectfactory.h"

#include <algorithm>
#include <cmath>

using namespace sheet;

namespace
{

constexpr double DEGREES = 57.29577951308232;
constexpr int PARTICLE_RESET = 6;

// The generator is shared, so one added, dropped or reordered roll changes the values that later
// rolls get.
double roll(int a, int b)
{
    return double(MTRandom::get_int(a, b));
}

// Exact zeros at the quarter turns, where the library leaves a residue.
double cosd(double a)
{
    return a == 90.0 || a == 270.0 ? 0.0 : std::cos(a / DEGREES);
}

// Meant for whole degrees from 0 to 360. An angle of 0 needs no case of its own, as its sine is
// exactly 0.
double sind(double a)
{
    return a == 180.0 ? 0.0 : std::sin(a / DEGREES);
}

// The cast is unchecked, so the helpers built on it may be given only object types that really are
// Active.
Active *active(FrameObject *o)
{
    return static_cast<Active *>(o);
}

// For most effects A is the stage of life: a spawner sets 1 once the object is ready, and the
// first running tick turns that into 2 so that the start happens once.
bool state(FrameObject *o, double a)
{
    return val(o, A) == a;
}

// Effects that end on animation 0 die when it has played through for the first time. The field
// must therefore hold something other than 0 until then, or they would vanish at birth.
bool finished(FrameObject *o, int animation)
{
    return active(o)->finished_animation == animation;
}

template <class Test, class Act> void each_effect(Frames *f, int type, Test test, Act act)
{
    each_alive(f, type, test, act);
}

// The start of most effects: a burst along G, drawn in the order B, C, F.
struct Burst {
    // Speeds are rolled as whole numbers between lo and hi and scaled by k, so 30 to 60 with 0.1
    // gives 3 to 6. With ages false, F is left as it was and the age range is not read.
    int lo, hi;
    double k;
    bool ages;
    int age_lo, age_hi;
};

void start_burst(FrameObject *o, const Burst &b)
{
    val(o, A) = 2.0;
    const double g = val(o, G);
    // B is the sideways and C the downward speed, hence the minus on C: G at 90 flies up. The two
    // get separate rolls, so the flight only roughly follows G. At 45 degrees, rolls of 30 and 60
    // give a path near 63 degrees.
    val(o, B) = roll(b.lo, b.hi) * cosd(g) * b.k;
    // Adding 0 turns a negative zero into zero.
    val(o, C) = roll(b.lo, b.hi) * sind(g) * -b.k + 0.0;
    if (b.ages)
        val(o, F) = roll(b.age_lo, b.age_hi);
}

template <class Then> void burst(Frames *f, int type, const Burst &b, Then then)
{
    each_effect(
        f, type, [](FrameObject *o) { return state(o, 1.0); },
        [&](FrameObject *o) {
            start_burst(o, b);
            // Runs last because callbacks such as point_along_velocity read the B and C just
            // written.
            then(o);
        });
}

void burst(Frames *f, int type, const Burst &b)
{
    burst(f, type, b, [](FrameObject *) {});
}

// Always upwards whatever G says, and never below the spawn point.
void rise(Frames *f, int type, int b_lo, int b_hi, int c_lo, int c_hi, int f_lo, int f_hi)
{
    each_effect(
        f, type, [](FrameObject *o) { return state(o, 1.0); },
        [&](FrameObject *o) {
            val(o, A) = 2.0;
            val(o, B) = roll(b_lo, b_hi) * cosd(val(o, G)) * 0.1;
            val(o, C) = 0.0 - roll(c_lo, c_hi) * 0.1;
            val(o, F) = roll(f_lo, f_hi);
            // Y grows downwards, so the smaller value is the higher place: with E at 250 and Y at
            // 240 the sprite starts at 240.
            val(o, E) = std::min(val(o, E), val(o, Y));
            o->set_y(to_int(val(o, E)));
            o->set_visible(true);
        });
}

template <class Act> void running(Frames *f, int type, Act act)
{
    each_effect(
        f, type, [](FrameObject *o) { return state(o, 2.0); }, act);
}

void damp(FrameObject *o, double by)
{
    val(o, B) *= by;
    val(o, C) *= by;
}

// Equality makes the animation start on a single tick, as F has moved on by the next. It works
// only where F starts whole and grows by 1; effects that age by 0.2 use age_from, since their sums
// need not hit the mark exactly.
void age_at(Frames *f, int type, double age, int animation)
{
    each_effect(
        f, type, [=](FrameObject *o) { return val(o, F) == age; },
        [=](FrameObject *o) { active(o)->force_animation(animation); });
}

void age_from(Frames *f, int type, double age, int animation)
{
    each_effect(
        f, type, [=](FrameObject *o) { return val(o, F) >= age; },
        [=](FrameObject *o) { active(o)->force_animation(animation); });
}

// The animation number must be the one that age_at or age_from forced for the same type; with
// another number the sprite would play its closing animation and stay.
void end_after(Frames *f, int type, int animation)
{
    each_effect(
        f, type, [=](FrameObject *o) { return finished(o, animation); },
        [](FrameObject *o) { o->destroy(); });
}

// A tear points where it flies.
void point_along_velocity(FrameObject *o)
{
    // The minus turns the downward axis round, so the angle reads like G: B 0 with C -3 gives 90,
    // straight up, and C 3 gives -90. Adding 0 removes a negative zero.
    o->set_angle(float(std::atan2(val(o, C), val(o, B)) * -DEGREES + 0.0), 0);
}

// ---- spawning ----------------------------------------------------------------------

FrameObject *spawn(Frames *f, FrameObject *(*create)(int, int), int x, int y, int layer)
{
    FrameObject *obj = f->add_object(create(x, y), layer);
    // Narrows the selection of this type to the new object, so whatever was selected before is
    // gone after a spawn.
    select_only(f->instances[obj->type_id], obj);
    return obj;
}

// On false x and y are left unset, so a caller has to return before reading them.
bool grid_origin(Frames *f, double &x, double &y)
{
    FrameObject *corner = last(f, TYPE_GAMETOPLEFT_239);
    if (corner == nullptr)
        return false;
    x = frame_x(corner);
    y = frame_y(corner);
    return true;
}

// The newest emitting all-done blob, or null.
FrameObject *emitting_blob(Frames *f)
{
    FrameObject *blob = nullptr;
    each_effect(
        f, TYPE_ENDINGDONEBLOB_283,
        [](FrameObject *o) { return val(o, A) == 1.0 && val(o, G) == 1.0; },
        [&](FrameObject *o) {
            if (blob == nullptr)
                blob = o;
        });
    return blob;
}

int loop_index(Frames *f, FastLoop loop)
{
    return f->fast_loops[loop].index;
}

void blob(Frames *f, double m, double n)
{
    FrameObject *b = spawn(f, create_transitionblob_89, -64, -65, 1);
    val(b, M) = m;
    val(b, N) = n;
    // A side of 0 puts the blob anywhere along x and 64 pixels above or below the screen; 1 puts
    // it anywhere along y and 64 pixels to the left or right. For a width of 640 and a at 1, x is
    // 768 - 64 = 704. All five rolls are made either way.
    const double side = roll(0, 1);
    val(b, F) = side;
    const double a = roll(0, 1);
    const double w = f->width, h = f->height;
    b->set_x(to_int((1.0 - side) * roll(0, f->width) + ((w + 128.0) * a - 64.0) * side));
    const double c = roll(0, 1);
    b->set_y(to_int(roll(0, f->height) * side + (1.0 - side) * ((h + 128.0) * c - 64.0)));
    set_flag(b, 10, true);
    b->set_blend_color(palette_colour(f, 1, 0));
}

void ending_flower(Frames *f, bool mobile)
{
    // The loop calls this for both values of mobile in every pass. The comparison lets at most one
    // of them through, so a pass makes no more than one sprout.
    if (!f->group_play || (string(f, TYPE_DATAGENERAL_1, F) == "m") != mobile)
        return;
    FrameObject *target = nullptr;
    each_effect(
        f, TYPE_FLOWERCENTER_267,
        [](FrameObject *o) { return str(o, B) == "endingflower"; },
        [&](FrameObject *o) {
            if (target == nullptr)
                target = o;
        });
    ListObject *lines = last<ListObject>(f, TYPE_LEVELLIST_32);
    StringParser *parser = comma_parser(f);
    double gx, gy;
    // Everything needed is checked before the spawn, so a missing object leaves no half-made
    // sprout behind.
    if (target == nullptr || lines == nullptr || parser == nullptr ||
        !grid_origin(f, gx, gy))
        return;
    FrameObject *sprout = spawn(f, create_endingsprout_280, 0, 0, 0);
    parser->set(lines->get_line(loop_index(f, LOOP_ENDINGFLOWERS)));
    const std::string &ex = parser->get_element(1), &ey = parser->get_element(2);
    const double px = fast_atof(ex.data(), ex.data() + ex.size());
    const double py = fast_atof(ey.data(), ey.data() + ey.size());
    if (mobile) {
        const double s = last_value(f, TYPE_DATASPRITE_252, B);
        // With px 100, s 2 and gx 20, x is 200 + 20 - 64 = 156 here, against 120 in the unscaled
        // branch.
        sprout->set_x(to_int(px * s + gx - 64.0));
        sprout->set_y(to_int(py * s + gy - 28.0));
    } else {
        sprout->set_x(to_int(gx + px));
        sprout->set_y(to_int(gy + py));
    }
    Active *s = active(sprout);
    s->set_angle(float(roll(0, 359)), 0);
    s->set_scale(0.001f, scale_quality(f));
    const int row = MTRandom::get_int(1, 2);
    s->set_blend_color(palette_colour(f, 4, row));
    s->move_back();
    const double dx = frame_x(sprout) - frame_x(target),
                 dy = frame_y(sprout) - frame_y(target);
    // The distance to the flower's centre, taken after the sprout has its place: offsets of 30 and
    // 40 give 50.
    val(sprout, B) = std::sqrt(dy * dy + dx * dx);
    s->set_visible(false);
}

} // namespace

// ---- effect objects ------------------------------------------------------------------

void Frames::event_func_2827()
{
    burst(this, TYPE_EFFECTGLOW_95, Burst{30, 60, 0.1, true, -20, 10});
}

void Frames::event_func_2828()
{
    // At 0.98 a tick about half the speed is left after 34 ticks.
    running(this, TYPE_EFFECTGLOW_95, [](FrameObject *o) {
        damp(o, 0.98);
        val(o, F) += 1.0;
    });
}

// F starts between -20 and 10, so sprites of one burst begin to close 10 to 40 ticks later instead
// of all together.
void Frames::event_func_2829()
{
    age_at(this, TYPE_EFFECTGLOW_95, 20.0, 12);
}

void Frames::event_func_2830()
{
    burst(this, TYPE_EFFECTWIN_96, Burst{10, 80, 0.2, true, -20, 60});
}

void Frames::event_func_2831()
{
    running(this, TYPE_EFFECTWIN_96, [](FrameObject *o) {
        damp(o, 0.98);
        val(o, F) += 1.0;
    });
}

// A start between -20 and 60 spreads the closing over 20 to 100 ticks.
void Frames::event_func_2832()
{
    age_at(this, TYPE_EFFECTWIN_96, 80.0, 11);
}

void Frames::event_func_2833()
{
    end_after(this, TYPE_EFFECTWIN_96, 11);
}

void Frames::event_func_2834()
{
    end_after(this, TYPE_EFFECTGLOW_95, 12);
}

// With no age to count, the smoke lasts as long as animation 0 plays. The random quarter turn and
// start frame make puffs of one burst differ.
void Frames::event_func_2835()
{
    burst(this, TYPE_EFFECTSMOKE_101, Burst{10, 80, 0.05, false, 0, 0},
          [](FrameObject *o) {
              o->set_angle(float(90.0 * roll(0, 3)), 0);
              // Playback goes on from the drawn frame.
              active(o)->force_frame(MTRandom::get_int(0, 1));
              active(o)->restore_frame();
          });
}

void Frames::event_func_2836()
{
    burst(this, TYPE_EFFECTHOT_124, Burst{10, 50, 0.05, false, 0, 0});
}

void Frames::event_func_2837()
{
    end_after(this, TYPE_EFFECTSMOKE_101, 0);
}

void Frames::event_func_2838()
{
    end_after(this, TYPE_EFFECTHOT_124, 0);
}

void Frames::event_func_2839()
{
    burst(this, TYPE_EFFECTBONUS_105, Burst{10, 60, 0.05, true, -20, 60});
}

void Frames::event_func_2840()
{
    running(this, TYPE_EFFECTBONUS_105, [](FrameObject *o) { val(o, F) += 1.0; });
}

// Closes after 50 to 130 ticks, from starts between -20 and 60. Nothing here damps this effect, so
// the speed of the burst is kept until then.
void Frames::event_func_2841()
{
    age_at(this, TYPE_EFFECTBONUS_105, 110.0, 11);
}

void Frames::event_func_2842()
{
    end_after(this, TYPE_EFFECTBONUS_105, 11);
}

void Frames::event_func_2843()
{
    burst(this, TYPE_EFFECTUNLOCK_106, Burst{20, 60, 0.1, true, -5, 10});
}

void Frames::event_func_2844()
{
    running(this, TYPE_EFFECTUNLOCK_106, [](FrameObject *o) { val(o, F) += 1.0; });
}

void Frames::event_func_2845()
{
    age_at(this, TYPE_EFFECTUNLOCK_106, 20.0, 11);
}

void Frames::event_func_2846()
{
    end_after(this, TYPE_EFFECTUNLOCK_106, 11);
}

void Frames::event_func_2847()
{
    burst(this, TYPE_EFFECTDESTROY_128, Burst{50, 100, 0.05, false, 0, 0});
}

void Frames::event_func_2848()
{
    end_after(this, TYPE_EFFECTDESTROY_128, 0);
}

void Frames::event_func_2849()
{
    burst(this, TYPE_EFFECTPOOF_154, Burst{20, 40, 0.05, false, 0, 0});
}

void Frames::event_func_2850()
{
    end_after(this, TYPE_EFFECTPOOF_154, 0);
}

void Frames::event_func_2851()
{
    rise(this, TYPE_EFFECTWONDER_156, 10, 30, 20, 60, -5, 10);
}

void Frames::event_func_2852()
{
    running(this, TYPE_EFFECTWONDER_156, [](FrameObject *o) { val(o, F) += 1.0; });
}

void Frames::event_func_2853()
{
    age_at(this, TYPE_EFFECTWONDER_156, 30.0, 11);
}

void Frames::event_func_2854()
{
    end_after(this, TYPE_EFFECTWONDER_156, 11);
}

void Frames::event_func_2855()
{
    burst(this, TYPE_EFFECTEAT_163, Burst{20, 40, 0.05, false, 0, 0});
}

void Frames::event_func_2856()
{
    end_after(this, TYPE_EFFECTEAT_163, 0);
}

void Frames::event_func_2857()
{
    burst(this, TYPE_EFFECTTEAR_164, Burst{30, 60, 0.1, true, -5, 10},
          point_along_velocity);
}

void Frames::event_func_2858()
{
    running(this, TYPE_EFFECTTEAR_164, [](FrameObject *o) {
        val(o, B) *= 0.98;
        // Damping and a constant pull down together: a tear rising at -3 is at -2.74 a tick later,
        // slows, turns and falls, and its fall can never pass 10, where 2 percent of the speed
        // equals the pull.
        val(o, C) = val(o, C) * 0.98 + 0.2;
        val(o, F) += 1.0;
        // Has to follow the new B and C, or the picture would lag one tick behind the flight.
        point_along_velocity(o);
    });
}

void Frames::event_func_2859()
{
    age_at(this, TYPE_EFFECTTEAR_164, 20.0, 12);
}

void Frames::event_func_2860()
{
    end_after(this, TYPE_EFFECTTEAR_164, 12);
}

void Frames::event_func_2861()
{
    rise(this, TYPE_EFFECTSLEEP_168, 10, 30, 10, 20, -25, 10);
}

void Frames::event_func_2862()
{
    running(this, TYPE_EFFECTSLEEP_168, [](FrameObject *o) {
        // Five ticks make one unit of age, so starts between -25 and 10 reach 30 after about 100
        // to 275 ticks. Only the sideways drift is damped; the rise keeps its speed.
        val(o, F) += 0.2;
        val(o, B) *= 0.98;
    });
}

void Frames::event_func_2863()
{
    age_from(this, TYPE_EFFECTSLEEP_168, 30.0, 12);
}

void Frames::event_func_2864()
{
    end_after(this, TYPE_EFFECTSLEEP_168, 12);
}

void Frames::event_func_2865()
{
    burst(this, TYPE_EFFECTBLING_171, Burst{10, 60, 0.1, false, 0, 0});
}

void Frames::event_func_2866()
{
    end_after(this, TYPE_EFFECTBLING_171, 0);
}

void Frames::event_func_2867()
{
    running(this, TYPE_EFFECTBLING_171, [](FrameObject *o) { damp(o, 0.95); });
}

void Frames::event_func_2868()
{
    const int smooth = scale_quality(this);
    burst(this, TYPE_EFFECTELECTRICITY_289, Burst{26, 60, 0.1, true, -5, 10},
          [&](FrameObject *o) {
              o->set_visible(true);
              // At G 90, straight up, the picture is not turned at all; other directions turn it
              // by their difference from that.
              o->set_angle(float(val(o, G) - 90.0), smooth);
          });
}

void Frames::event_func_2869()
{
    running(this, TYPE_EFFECTELECTRICITY_289, [](FrameObject *o) { val(o, F) += 1.0; });
}

void Frames::event_func_2870()
{
    age_at(this, TYPE_EFFECTELECTRICITY_289, 15.0, 11);
}

void Frames::event_func_2871()
{
    end_after(this, TYPE_EFFECTELECTRICITY_289, 11);
}

// Here A is a step counter, not a stage of life. It climbs to 11 and rests there, so steps 5 and
// 10, which the next two events wait for, each last one tick and fire once. That holds for whole
// starting values.
void Frames::event_func_2872()
{
    each_effect(
        this, TYPE_SPECIALINFINITY_290, [](FrameObject *o) { return val(o, A) < 11.0; },
        [](FrameObject *o) { val(o, A) += 1.0; });
}

void Frames::event_func_2873()
{
    each_effect(
        this, TYPE_SPECIALINFINITY_290, [](FrameObject *o) { return val(o, A) == 10.0; },
        [](FrameObject *o) {
            active(o)->force_animation(13);
            o->set_visible(true);
        });
}

void Frames::event_func_2874()
{
    bool any = false;
    each_effect(
        this, TYPE_SPECIALINFINITY_290, [](FrameObject *o) { return val(o, A) == 5.0; },
        [&](FrameObject *) { any = true; });
    // One burst a tick however many emitters are at that step.
    if (any)
        start_loop(LOOP_INFINITYPARTS, 80);
}

void Frames::event_func_2875()
{
    const int smooth = scale_quality(this);
    burst(this, TYPE_EFFECTINFINITY_291, Burst{5, 30, 0.1, true, -80, 10},
          [&](FrameObject *o) {
              o->set_visible(true);
              o->set_angle(float(roll(-30, 30)), smooth);
          });
}

void Frames::event_func_2876()
{
    running(this, TYPE_EFFECTINFINITY_291, [](FrameObject *o) { val(o, F) += 1.0; });
}

void Frames::event_func_2877()
{
    each_effect(
        this, TYPE_EFFECTINFINITY_291,
        [](FrameObject *o) { return val(o, F) >= 30.0 && active(o)->test_animation(0); },
        [](FrameObject *o) {
            active(o)->restore_animation();
            active(o)->force_animation(11);
        });
}

void Frames::event_func_2878()
{
    end_after(this, TYPE_EFFECTINFINITY_291, 11);
}

void Frames::event_func_2879()
{
    rise(this, TYPE_EFFECTMUSIC_292, 10, 30, 10, 20, -25, 10);
}

void Frames::event_func_2880()
{
    running(this, TYPE_EFFECTMUSIC_292, [](FrameObject *o) {
        val(o, F) += 1.0;
        val(o, B) *= 0.98;
    });
}

void Frames::event_func_2881()
{
    age_from(this, TYPE_EFFECTMUSIC_292, 30.0, 12);
}

void Frames::event_func_2882()
{
    end_after(this, TYPE_EFFECTMUSIC_292, 12);
}

void Frames::event_func_2883()
{
    each_effect(
        this, TYPE_EFFECTERROR_335, [](FrameObject *o) { return state(o, 1.0); },
        [](FrameObject *o) {
            val(o, A) = 2.0;
            const double g = val(o, G);
            // M and N hold the free velocity. B and C, which move the sprite, get one of the two
            // at a time from the events below, so the flight runs along one axis.
            val(o, M) = roll(10, 60) * cosd(g) * 0.1;
            val(o, N) = roll(10, 60) * sind(g) * -0.1 + 0.0;
        });
}

void Frames::event_func_2884()
{
    running(this, TYPE_EFFECTERROR_335, [](FrameObject *o) {
        // Both rolls are named because the order in which a subtraction evaluates its operands is
        // not fixed. Their difference shifts the velocity by up to 2 either way each tick.
        const double r3 = roll(0, 20), r4 = roll(0, 20);
        val(o, M) += (r3 - r4) * 0.1;
        const double r5 = roll(0, 20), r6 = roll(0, 20);
        val(o, N) += (r5 - r6) * 0.1;
        // Positive when the sideways part is the stronger: M 3 and N -2 give 1, so B becomes 3 and
        // C 0. At exactly 0 neither event applies and the last B and C stay.
        val(o, O) = std::fabs(val(o, M)) - std::fabs(val(o, N));
    });
}

void Frames::event_func_2885()
{
    each_effect(
        this, TYPE_EFFECTERROR_335, [](FrameObject *o) { return val(o, O) > 0.0; },
        [](FrameObject *o) {
            val(o, B) = val(o, M);
            val(o, C) = 0.0;
        });
}

void Frames::event_func_2886()
{
    each_effect(
        this, TYPE_EFFECTERROR_335, [](FrameObject *o) { return val(o, O) < 0.0; },
        [](FrameObject *o) {
            val(o, B) = 0.0;
            val(o, C) = val(o, N);
        });
}

// The picture turns only beyond 1 or -1, while the axis of flight changes at 0. The gap keeps the
// direction from flickering when M and N are nearly equal.
void Frames::event_func_2887()
{
    each_effect(
        this, TYPE_EFFECTERROR_335, [](FrameObject *o) { return val(o, O) > 1.0; },
        [](FrameObject *o) { o->set_direction(0, true); });
}

void Frames::event_func_2888()
{
    each_effect(
        this, TYPE_EFFECTERROR_335, [](FrameObject *o) { return val(o, O) < -1.0; },
        [](FrameObject *o) { o->set_direction(8, true); });
}

void Frames::event_func_2889()
{
    running(this, TYPE_EFFECTERROR_335, [](FrameObject *o) { val(o, F) += 0.2; });
}

void Frames::event_func_2890()
{
    age_from(this, TYPE_EFFECTERROR_335, 1.0, 12);
}

void Frames::event_func_2891()
{
    end_after(this, TYPE_EFFECTERROR_335, 12);
}

void Frames::event_func_2892()
{
    each_effect(
        this, TYPE_EFFECTCONFETTI_367, [](FrameObject *o) { return state(o, 1.0); },
        [](FrameObject *o) {
            // The random head start lets pieces go after 60 to 90 ticks, as they are destroyed
            // when F reaches 90.
            val(o, F) = roll(0, 30);
            val(o, A) = 2.0;
        });
}

void Frames::event_func_2893()
{
    each_effect(
        this, TYPE_EFFECTCONFETTI_367,
        [](FrameObject *o) { return state(o, 2.0) && val(o, C) < 5.0; },
        [](FrameObject *o) { val(o, C) += 0.5; });
}

void Frames::event_func_2894()
{
    running(this, TYPE_EFFECTCONFETTI_367, [](FrameObject *o) {
        val(o, F) += 1.0;
        val(o, B) *= 0.95;
    });
}

void Frames::event_func_2895()
{
    each_effect(
        this, TYPE_EFFECTCONFETTI_367, [](FrameObject *o) { return val(o, F) == 90.0; },
        [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_2896()
{
    end_after(this, TYPE_EFFECTPET_371, 0);
}

// ---- spawning loops -------------------------------------------------------------------

void Frames::loop_gateeffect_0()
{
    if (!group_play)
        return;
    // The script passes the gate's handle, the number of prizes and the direction. A handle of 0
    // or -1, or one that finds no object, makes nothing.
    const double gate = LuaObject::get_int(1);
    FrameObject *target = object_by_handle(this, gate);
    if (gate == -1.0 || gate == 0.0 || target == nullptr)
        return;
    FrameObject *prize = spawn(this, create_prize_210, 156, -62, 1);
    Active *p = active(prize);
    const int smooth = scale_quality(this);
    val(prize, A) = 4.0;
    // The handle is stored instead of the pointer, so the prize can look the gate up again even if
    // that object has since gone.
    val(prize, G) = handle(target);
    p->set_scale(float(last_value(this, TYPE_DATASPRITE_252, C) * 0.65 *
                       last_value(this, TYPE_DATAGENERAL2_153, M)),
                 smooth);
    const double n = LuaObject::get_int(2);
    // Spreads the prizes evenly round the circle: with n at 8, index 2 gets 90 degrees. A count of
    // 0 is caught before the division.
    val(prize, H) = n == 0.0 ? 0.0 : loop_index(this, LOOP_GATEEFFECT) * (360.0 / n);
    FrameObject *g = last(this, TYPE_DATAGENERAL_1);
    val(prize, K) = value(g, K) * value(g, J) * 2.0;
    p->set_direction(to_int(LuaObject::get_int(3) - 1.0), true);
    p->set_angle(float(roll(0, 359)), smooth);
    val(prize, D) = -10.0;
    val(prize, E) = -10.0;
    p->set_visible(true);
}

void Frames::loop_infinityparts_0()
{
    double gx, gy;
    if (!grid_origin(this, gx, gy))
        return;
    FrameObject *part = spawn(this, create_effectinfinity_291, -36, -57, 1);
    part->set_blend_color(palette_colour(this, 4, 1));
    FrameObject *g = last(this, TYPE_DATAGENERAL_1);
    const double zoom = last_value(this, TYPE_DATASPRITE_252, C);
    const double cell = value(g, J);
    part->set_x(to_int(gx + roll(0, to_int(value(g, K) * cell * zoom))));
    part->set_y(to_int(gy + roll(0, to_int(value(g, M) * cell * zoom))));
    // G, D and E must be ready before A becomes 1, which is what the burst event waits for. D and
    // E repeat the place just rolled, so the part sets off from there.
    val(part, G) = roll(0, 360);
    val(part, D) = frame_x(part);
    val(part, E) = frame_y(part);
    val(part, A) = 1.0;
}

void Frames::loop_spawnparticles_0()
{
    // The old particles go before the script makes the new ones; the other way round the new ones
    // would be destroyed too.
    each_alive_of(this, PARTICLE_RESET, [](FrameObject *o) { o->destroy(); });
    LuaObject::push_str(string(this, TYPE_DATAEDITOR2_241, H));
    call_script("levelparticles");
}

void Frames::loop_ending_done_particle_0()
{
    if (!group_play || last_value(this, TYPE_DATAGENERAL5_348, F) != 0.0 ||
        last_value(this, TYPE_DATAGENERAL_1, W) != 0.0)
        return;
    FrameObject *b = emitting_blob(this);
    if (b == nullptr)
        return;
    FrameObject *p = spawn(this, create_levelparticle_224, -11, -132, 2);
    // Angles from 180 to 360 cover the lower half of the circle, as the sine is negated for the
    // downward axis. At 270 with the blob's F at 1 the particle sits 70.56 pixels below the
    // centre.
    const double angle = roll(180, 360);
    val(p, F) = angle;
    val(p, D) = val(b, D) + cosd(angle) * (val(b, F) * 49.0 * 1.44);
    val(p, E) = val(b, E) + sind(angle) * (val(b, F) * -49.0 * 1.44);
    val(p, A) = 1.0;
    set_string(p, A, "allisdone");
    p->set_direction(31, true);
    val(p, C) = -5.0;
    Active *back = last<Active>(this, TYPE_BACKGROUNDIMAGE_242);
    // The colour is read from the background at the particle's D and E, so both must be set first.
    // Without a background image it is 0.
    p->set_blend_color(back == nullptr ? 0
                                       : int(back->get_color(to_int(val(p, D)),
                                                             to_int(val(p, E) + 480.0))));
    set_flag(p, 1, true);
    active(p)->set_scale(1.2f, scale_quality(this));
}

void Frames::loop_ending_done_subblob_0()
{
    if (!group_play)
        return;
    FrameObject *b = emitting_blob(this);
    if (b == nullptr)
        return;
    FrameObject *s = spawn(this, create_endingdonesubblob_284, 0, 0, 0);
    val(s, A) = 1.0;
    s->set_x(-95);
    s->set_y(-95);
    // Steps of 15 degrees close the ring after 24 passes.
    const double g = loop_index(this, LOOP_ENDING_DONE_SUBBLOB) * 15.0;
    val(s, G) = g;
    val(s, D) = val(b, D) + cosd(g) * (val(b, F) * 1.2 * 49.0);
    val(s, E) = val(b, E) + sind(g) * (val(b, F) * -1.2 * 49.0);
    val(s, F) = std::min(1.2, roll(95, 105) * 0.01 * (val(b, F) / 6.0));
    s->set_blend_color(palette_colour(this, 0, 4));
    val(s, I) = val(s, F) * 0.95;
    s->set_angle(float(g), scale_quality(this));
}

void Frames::loop_blobsy_0()
{
    // Each pass makes two blobs. At index 3 they get N 112 and 64; the second is held between 0
    // and the frame's height, so at index 1 its -64 becomes 0.
    const double i = loop_index(this, LOOP_BLOBSY);
    blob(this, -80.0, 64.0 * i - 80.0);
    blob(this, 0.0, std::min(double(height), std::max(0.0, 64.0 * i - 128.0)));
}

void Frames::loop_endingflowers_0()
{
    ending_flower(this, false);
    ending_flower(this, true);
}

void Frames::loop_removecredits_0()
{
    each(this, TYPE_LEVELINTROTEXT_256, [](FrameObject *o) { o->destroy(); });
    each(this, TYPE_ENDINGCREDITS_286, [](FrameObject *o) { o->destroy(); });
    // Custom texts serve other purposes as well, so only those tagged "main" go; the intro texts
    // and the credits are removed without a test.
    each_alive(
        this, TYPE_HUDCUSTOMTEXT_319, [](FrameObject *o) { return str(o, B) == "main"; },
        [](FrameObject *o) { o->destroy(); });
}
