// Written by hand: flowers (a centre builds rings of petals, grows, opens
// ring by ring, turns, follows its owner and withers) and the small
// per-tick displays: the scrolling title background, level-name fallbacks,
// gate indicators in transitions, the ending's music fade, the HUD's digit
// counters, the all-done celebration sprites and the intro text's easing.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/presentation/effectbudget.h"
#include "game/presentation/orbits.h"
#include "media.h"
#include "objects/active.h"
#include "objects/mtrandom.h"
#include "objects/objectfactory.h"

#include <algorithm>
#include <cmath>

using namespace sheet;

namespace
{

// Index in qualifiers of the group whose members carry digit sprites. The HUD events split this
// group by flag 1 into counters that still need digits and counters to draw.
constexpr int COUNTED = 14;
constexpr int HAS_DIGITS = 1;

// The cast is unchecked, so pass only objects whose class really is Active.
Active *active(FrameObject *o)
{
    return static_cast<Active *>(o);
}

// Whole numbers only. Callers scale the draw for finer steps, so a draw of 23 in roll(-25, 25) *
// 0.1 means 2.3.
double roll(int a, int b)
{
    return double(MTRandom::get_int(a, b));
}

// Cosine in degrees, with a true 0 at the quarter turns of the first circle. Larger angles are not
// reduced first, so 450 still goes through std::cos and keeps its tiny residue.
double cosd(double a)
{
    return a == 90.0 || a == 270.0 ? 0.0 : std::cos(a / 57.29577951308232);
}

// Callers compute in double; the narrowing to float happens here, once per change.
void rescale(Frames *f, FrameObject *o, double scale)
{
    active(o)->set_scale(float(scale), scale_quality(f));
}

double scale_of(FrameObject *o)
{
    return active(o)->x_scale;
}

// Narrows a group to the living instances that pass keep and runs a
// for-each body over them when any is left.
template <class Keep>
void for_each_kept(Frames *f, QualifierList &group, Keep keep, FrameObject *&slot,
                   void (Frames::*body)())
{
    select_living(group, keep);
    // One non-empty list is enough to start. for_each walks the whole group, so the return keeps
    // the bodies from running again for a second non-empty list.
    for (int n = 0; n < group.count; n++)
        if (group.lists[n]->items[0].next != 0) {
            f->for_each(group, slot, body);
            return;
        }
}

template <class Keep>
void for_each_kept(Frames *f, int type, Keep keep, FrameObject *&slot,
                   void (Frames::*body)())
{
    // Same as above for a single type: the selection left by select_living is what for_each walks.
    ObjectList &list = f->instances[type];
    select_living(list, keep);
    if (list.items[0].next != 0)
        f->for_each(list, slot, body);
}

// Each rule below is its own pass over the living centres, so a later pass sees what an earlier
// one wrote.
template <class Test, class Act> void centres(Frames *f, Test test, Act act)
{
    each_alive(f, TYPE_FLOWERCENTER_267, test, act);
}

template <class Test, class Act> void petals(Frames *f, Test test, Act act)
{
    each_alive(f, TYPE_FLOWERPETAL_266, test, act);
}

// A petal's J is a copy of its centre's F, refreshed by tend_petals. States 1 and 3 open the
// rings, 0 keeps them closed and 2 withers them. On a centre, J is the colour kind instead.
bool opening(FrameObject *p)
{
    return val(p, J) == 1.0 || val(p, J) == 3.0;
}

// One petal of the ring being built, for the centre of the given colour
// kind; the centre is the one the building loops were handed.
void make_petal(Frames *f, double kind)
{
    FrameObject *vars = last(f, TYPE_DATAVARS_55);
    FrameObject *c = owner_of_type(value(vars, A), TYPE_FLOWERCENTER_267);
    // Kind must match, so of the three calls made for each loop pass at most one creates a petal.
    if (c == nullptr || val(c, J) != kind)
        return;
    set_value(vars, A, handle(c));
    FrameObject *p = f->add_object(create_flowerpetal_266(-140, 97), 0);
    select_only(f->instances[TYPE_FLOWERPETAL_266], p);
    // The link back to the centre: gather_petals and each_petal find a flower's petals by this
    // handle.
    val(p, F) = handle(c);
    // Place within the ring. With K petals to a turn, tend_petals puts this one at 360 / K * G
    // degrees, so G 2 of K 8 stands at 90.
    val(p, G) = f->fast_loops[LOOP_FLOWER_PETALS].index;
    val(p, A) = 1.0;
    int colour;
    if (kind == 0.0) {
        colour = palette_colour(f, 1, 3);
    } else if (kind == 1.0) {
        colour = palette_colour(f, 4, 1);
    } else {
        // Kinds 0 and 1 have fixed palette entries, while the rest take the colour named by the
        // centre's string A.
        colour = cell_colour(f, str(c, A));
    }
    p->set_blend_color(colour);
    // K and the ring number are copied, not looked up later, because the centre's own K and L
    // change when the next ring is built.
    val(p, K) = val(c, K);
    const double ring = val(c, L);
    val(p, I) = ring;
    // Degrees turned per tick, which tend_petals adds to M. Even rings turn one way and odd ones
    // the other: ring 0 gets -1.0, ring 1 gets 0.6, ring 2 gets -0.2 and ring 3 gets 0.6.
    val(p, N) =
        (2.0 * std::fmod(ring, 2.0) - 1.0) * (2.0 * cosd(ring * 90.0) + 3.0) * 0.2;
    // Outer rings have larger petals: on ring 2 the scale is 0.65 for kind 2 and 0.9 for the
    // others.
    rescale(f, p, ring * 0.05 + (kind == 2.0 ? 0.55 : 0.8));
    p->set_visible(true);
    val(p, Z) = val(c, Z);
    f->set_object_layer(p, c->layer->index);
    val(p, Q) = val(c, Q);
    p->move_front();
}

void celebrate(Frames *f, double mode)
{
    if (last_value(f, TYPE_DATAGENERAL_1, C) != mode ||
        last_value(f, TYPE_DATAGENERAL4_259, O) != 1.0 ||
        std::fmod(last_value(f, TYPE_DATAGENERAL3_225, I), 30.0) != 0.0)
        return;
    FrameObject *s = f->add_object(create_customsprite_222(-51, 91), 0);
    select_only(f->instances[TYPE_CUSTOMSPRITE_222], s);
    s->set_x(MTRandom::get_int(0, f->width));
    // Starts 24 pixels below the bottom edge, so that it does not pop up in view.
    s->set_y(f->height + 24);
    val(s, C) = 0.0 - roll(20, 55) * 0.1;
    s->set_angle(float(roll(0, 359)), scale_quality(f));
    s->set_direction(
        pick_random(17, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), true);
    // Faster sprites take later palette rows.
    const double row = std::min(3.0, std::max(0.0, (std::fabs(val(s, C)) - 2.0) / 1.3));
    s->set_blend_color(palette_colour(f, 0, to_int(row)));
    // Turn per tick in degrees, from -2.5 to 2.5, applied by event_func_2802.
    val(s, F) = roll(-25, 25) * 0.1;
    // Keeps the row before to_int, fraction included: a C of -5.5 gives about 2.7.
    val(s, O) = row;
    val(s, G) = 1.0;
    set_string(s, A, "AllDone");
}

} // namespace

// ---- flower building loops
// -------------------------------------------------------------

void Frames::loop_flower_petallayers_0()
{
    FrameObject *c = object_by_handle(this, last_value(this, TYPE_DATAVARS_55, A));
    // The loop can be started by name, so it works only when the centre in DataVars is also the
    // one the createflower for-each is on.
    if (c == nullptr || c != foreach_instance_createflower)
        return;
    const double n = fast_loops[LOOP_FLOWER_PETALLAYERS].index;
    // make_petal copies L and K from the centre, so both must be set before the petals loop
    // starts. Layer 2 gives K 24 and asks for 25 passes.
    val(c, L) = n;
    val(c, K) = 8.0 * n + 8.0;
    // A ring grows with the layer: a start by name of many layers must not
    // make more petals than the effect budget holds.
    start_loop(LOOP_FLOWER_PETALS, std::min(loop_count(8.0 * n + 9.0), effects::room(this)));
}

void Frames::loop_flower_petals_0()
{
    // The calls can stand in any order, since make_petal leaves the centre's J alone.
    make_petal(this, 0.0);
    make_petal(this, 1.0);
    make_petal(this, 2.0);
}

// ---- title background, names, indicators, music fade, grid countdown
// --------------------

void Frames::event_func_2770()
{
    each_holding(this, TYPE_TITLEBACKGROUND_260, A, 3.0, [](FrameObject *o) {
        val(o, A) = 0.0;
        val(o, B) += 1.0;
        val(o, C) += 1.0;
        val(o, X) -= 1.0;
        val(o, Y) -= 1.0;
    });
}

// After 792 single steps to the left, the jump of 792 puts X back where it began. Y has its own
// counter because its period, 432, differs. Both tests are for equality, so the counters must keep
// moving in whole ones.
void Frames::event_func_2771()
{
    each_holding(this, TYPE_TITLEBACKGROUND_260, B, 792.0, [](FrameObject *o) {
        val(o, B) = 0.0;
        val(o, X) += 792.0;
    });
}

void Frames::event_func_2772()
{
    each_holding(this, TYPE_TITLEBACKGROUND_260, C, 432.0, [](FrameObject *o) {
        val(o, C) = 0.0;
        val(o, Y) += 432.0;
    });
}

void Frames::event_func_2773()
{
    each_alive(
        this, TYPE_LEVEL_85, [](FrameObject *o) { return str(o, I).empty(); },
        [](FrameObject *o) { set_string(o, I, str(o, J)); });
}

void Frames::event_func_2774()
{
    const double phase = last_value(this, TYPE_DATAGENERAL3_225, S);
    // NaN compares unequal to 0.0, so without its own test it would pass as a running phase.
    if (phase == 0.0 || std::isnan(phase))
        return;
    // Halving fades quickly at first and then slowly: 100, 50, 25, 12.5.
    each_alive(
        this, TYPE_HUDGATEINDICATOR_271, [](FrameObject *) { return true; },
        [](FrameObject *o) { val(o, C) *= 0.5; });
}

void Frames::event_func_2775()
{
    // While all three conditions hold, each run takes 3 off channel 2, so a volume of 60 reaches 0
    // after 20 runs.
    if (last_value(this, TYPE_DATAENDING_253, A) > 0.0 &&
        last_value(this, TYPE_DATAGENERAL3_225, S) > 0.0 &&
        last_value(this, TYPE_DATAGENERAL_1, T) == 19.0)
        media.set_channel_volume(2, media.get_channel_volume(2) - 3.0);
}

void Frames::event_func_2776()
{
    if (string(this, TYPE_DATAGENERAL_1, F) != "m")
        return;
    // Only indicators in the top 47 pixels of the frame are cleared.
    each_alive(
        this, TYPE_HUDGATEINDICATOR_271, [](FrameObject *o) { return frame_y(o) <= 47; },
        [](FrameObject *o) { val(o, C) = 0.0; });
}

void Frames::event_func_2777()
{
    FrameObject *d3 = last(this, TYPE_DATA3D_366);
    if (value(d3, K) > 0.0)
        value(d3, K) -= 1.0;
}

// ---- flowers, every tick
// -------------------------------------------------------------------

void Frames::event_func_2778()
{
    ObjectList &list = instances[TYPE_FLOWERCENTER_267];
    select_living(list, [](FrameObject *o) { return val(o, A) == 1.0; });
    if (list.items[0].next == 0)
        return;
    // All selected centres are marked 2 before any body runs, so each is built once and then
    // belongs to the tending event below.
    for (int i = list.items[0].next; i != 0; i = list.items[i].next)
        val(list.items[i].obj, A) = 2.0;
    for_each(list, foreach_instance_createflower, &Frames::foreach_createflower_267_2_0);
}

void Frames::event_func_2779()
{
    ObjectList &list = instances[TYPE_FLOWERCENTER_267];
    select_living(list, [](FrameObject *o) { return val(o, A) == 2.0; });
    if (list.items[0].next != 0) {
        // Gather after the selection, because only petals of selected centres are indexed, and
        // drop right after the bodies. The index holds raw pointers, which must not outlive this
        // pass as petals are destroyed and made.
        orbits::gather_petals(this);
        for_each(list, foreach_instance_doflower, &Frames::foreach_doflower_267_2_0);
        orbits::drop_petals();
    }
    // make_petal moves each new petal to the front, so the centres are brought back over them
    // here.
    centres(
        this, [](FrameObject *o) { return val(o, A) == 2.0; },
        [](FrameObject *o) { o->move_front(); });
}

void Frames::event_func_2780()
{
    centres(
        this, [](FrameObject *o) { return val(o, F) == 1.0 || val(o, F) == 3.0; },
        [this](FrameObject *o) { rescale(this, o, std::min(1.0, scale_of(o) + 0.05)); });
}

// A kind 2 centre still in state 0 grows only to 0.6; it goes on to full size once F becomes 1 or
// 3.
void Frames::event_func_2781()
{
    centres(
        this, [](FrameObject *o) { return val(o, J) == 2.0 && val(o, F) == 0.0; },
        [this](FrameObject *o) { rescale(this, o, std::min(0.6, scale_of(o) + 0.05)); });
}

// M times the withering. At 30 tend_petals destroys the petals, and at 31 event_func_2788 destroys
// the centre, by when a scale of 1.0 is down to about 0.07.
void Frames::event_func_2782()
{
    centres(
        this, [](FrameObject *o) { return val(o, F) == 2.0; },
        [this](FrameObject *o) {
            rescale(this, o, scale_of(o) - 0.03);
            val(o, M) += 1.0;
        });
}

void Frames::event_func_2783()
{
    centres(
        this, [](FrameObject *o) { return val(o, F) == 1.0; },
        [](FrameObject *o) { val(o, I) += 1.0; });
}

// Runs the timer for extra rings, for centres with H above 5. event_func_2794 acts on it at 16.
void Frames::event_func_2784()
{
    centres(
        this, [](FrameObject *o) { return val(o, F) == 1.0 && val(o, H) > 5.0; },
        [](FrameObject *o) { val(o, P) += 1.0; });
}

void Frames::event_func_2785()
{
    // The cap limits how far state 3 opens: ring 3 needs a clock above 49 and opens, ring 4 needs
    // one above 65 and stays closed.
    centres(
        this, [](FrameObject *o) { return val(o, F) == 3.0; },
        [](FrameObject *o) { val(o, I) = std::min(64.0, val(o, I) + 1.0); });
}

void Frames::event_func_2786()
{
    // Animation 12 plays once and hands over to 13, which also keeps event_func_2790 from starting
    // it again.
    petals(
        this, [](FrameObject *o) { return active(o)->finished_animation == 12; },
        [](FrameObject *o) { active(o)->force_animation(13); });
}

void Frames::event_func_2787()
{
    // L is the distance from the centre. It closes 5 percent of the gap to ring + 8 per run, so
    // the closed rings sit one pixel apart.
    petals(
        this, [](FrameObject *o) { return val(o, J) == 0.0; },
        [](FrameObject *o) { val(o, L) += (val(o, I) + 8.0 - val(o, L)) * 0.05; });
}

// One step later than the petals, which need their centre alive to be found and dropped.
void Frames::event_func_2788()
{
    centres(
        this, [](FrameObject *o) { return val(o, F) == 2.0 && val(o, M) >= 31.0; },
        [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_2789()
{
    // P falls below 0 once the clock passes ring * 16 + 1, so ring 2 opens after 33 and the rings
    // follow each other 16 ticks apart, inner first.
    petals(this, opening,
           [](FrameObject *o) { val(o, P) = val(o, I) * 16.0 + 1.0 - val(o, O); });
}

void Frames::event_func_2790()
{
    petals(
        this,
        [](FrameObject *o) {
            // Testing for animation 0 lets the opening animation start once rather than on every
            // run while P is negative.
            return opening(o) && val(o, P) < 0.0 && active(o)->test_animation(0);
        },
        [](FrameObject *o) { active(o)->force_animation(12); });
}

void Frames::event_func_2791()
{
    petals(
        this,
        [](FrameObject *o) { return opening(o) && val(o, P) < 0.0 && val(o, Q) == 0.0; },
        [](FrameObject *o) {
            const double i = val(o, I);
            // The target grows faster than the ring number, which leaves room for more petals:
            // ring 3 heads for 5 * 54 * 0.16 + 8 = 51.2.
            val(o, L) += ((i + 2.0) * (i * 18.0) * 0.16 + 8.0 - val(o, L)) * 0.05;
        });
}

void Frames::event_func_2792()
{
    petals(
        this,
        [](FrameObject *o) {
            return val(o, J) == 1.0 && val(o, P) < 0.0 && val(o, Q) == 1.0;
        },
        [](FrameObject *o) {
            const double i = val(o, I);
            // The wider spread for petals with Q 1, in state 1 only: ring 3 heads for 69.6.
            val(o, L) += ((i + 2.0) * (i * 24.0) * 0.16 + 12.0 - val(o, L)) * 0.05;
        });
}

void Frames::event_func_2793()
{
    // N is the owner's id, matched against U in the body; 0 means the flower stands on its own.
    for_each_kept(
        this, TYPE_FLOWERCENTER_267, [](FrameObject *o) { return val(o, N) != 0.0; },
        foreach_instance_flower_owner, &Frames::foreach_flower_owner_267_2_0);
}

void Frames::event_func_2794()
{
    ObjectList &list = instances[TYPE_FLOWERCENTER_267];
    select_living(list,
                  [](FrameObject *o) { return val(o, P) == 16.0 && val(o, F) == 1.0; });
    if (list.items[0].next == 0)
        return;
    // The timer restarts before the bodies run, even for a centre whose body then adds no ring
    // because H does not exceed O. The next try comes 16 counts later.
    for (int i = list.items[0].next; i != 0; i = list.items[i].next)
        val(list.items[i].obj, P) = 0.0;
    for_each(list, foreach_instance_newpetallayer,
             &Frames::foreach_newpetallayer_267_2_0);
}

void Frames::event_func_2795()
{
    // Hides the centre alone; its petals stay as they are.
    centres(
        this, [](FrameObject *o) { return val(o, Q) == 1.0; },
        [](FrameObject *o) { o->set_visible(false); });
}

// ---- HUD counters, celebration sprites, intro text
// -------------------------------------

void Frames::event_func_2796()
{
    // The body sets the flag, so a counter gets its three digits once.
    for_each_kept(
        this, qualifiers[COUNTED], [](FrameObject *o) { return !flag(o, HAS_DIGITS); },
        foreach_instance_createcounter, &Frames::foreach_createcounter_32828_2_0);
}

void Frames::event_func_2797()
{
    if (string(this, TYPE_DATAGENERAL_1, F) != "m")
        return;
    // F goes from 1 to 2, so the enlarging happens a single time per sprite.
    each_holding(this, TYPE_HUDCOUNTER_285, F, 1.0, [](FrameObject *o) {
        val(o, F) = 2.0;
        active(o)->set_scale(2.0f, 0);
        o->set_direction(1, true);
    });
}

void Frames::event_func_2798()
{
    for_each_kept(
        this, qualifiers[COUNTED], [](FrameObject *o) { return flag(o, HAS_DIGITS); },
        foreach_instance_rendercounter, &Frames::foreach_rendercounter_32828_2_0);
}

// This and the next event differ only in the mode they ask for, so at most one of them makes a
// sprite per tick.
void Frames::event_func_2799()
{
    celebrate(this, 4.0);
}

void Frames::event_func_2800()
{
    celebrate(this, 1.0);
}

void Frames::event_func_2801()
{
    // J is the tile size before zoom in the gate orbit code, so a sprite goes when it is one such
    // tile above the top edge: at y -16 for a J of 16.
    const double above = -last_value(this, TYPE_DATAGENERAL_1, J);
    each_alive(
        this, TYPE_CUSTOMSPRITE_222,
        [=](FrameObject *o) { return val(o, G) == 1.0 && frame_y(o) <= above; },
        [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_2802()
{
    const int smooth = scale_quality(this);
    each_holding(this, TYPE_CUSTOMSPRITE_222, G, 1.0, [=](FrameObject *o) {
        o->set_angle(float(double(o->get_angle()) + val(o, F)), smooth);
        // A very slow brake: after 1000 runs about 61 percent of C is left.
        val(o, C) *= 0.9995;
    });
}

void Frames::event_func_2803()
{
    each_alive(
        this, TYPE_CUSTOMSPRITE_222,
        [](FrameObject *o) { return str(o, A) == "AllDone"; },
        [](FrameObject *o) { o->move_back(); });
}

void Frames::event_func_2804()
{
    each_holding(this, TYPE_LEVELINTROTEXT_256, A, 1.0, [this](FrameObject *o) {
        const double s = scale_of(o);
        // Covers a tenth of the remaining gap to F: from 2.0 towards 1.0 the first step gives 1.9.
        rescale(this, o, s + (val(o, F) - s) * 0.1);
    });
}
