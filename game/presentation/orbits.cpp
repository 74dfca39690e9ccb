// Written by hand: the bodies of the flower and gate-prize orbit loops. They
// compute each ring sprite's target point into its values D and E (the
// surrounding events move the sprites), turn petals, wilt and drop them, keep
// a flower on its owner and start new rings.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "game/presentation/orbits.h"
#include "objects/active.h"
#include "saturate.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace sheet;

namespace
{

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

// Exact at the quarter turns where the library leaves a residue, so a point
// straight above or beside the centre lands on its pixel.
double cos_degrees(double angle)
{
    if (angle == 90.0 || angle == 270.0)
        return 0.0;
    return std::cos(angle / DEGREES_PER_RADIAN);
}

double sin_degrees(double angle)
{
    if (angle == 180.0)
        return 0.0;
    return std::sin(angle / DEGREES_PER_RADIAN);
}

// The smoothing argument of the turn and scale actions.
int smoothing(Frames *f)
{
    return saturate_cast<int>(value(f, TYPE_DATAGENERAL3_225, U));
}

// The petals by centre, from orbits::gather_petals: the petals of the
// centre at list place c are petals[start[c]] up to petals[start[c + 1]].
struct Gathered {
    bool ready = false;
    std::vector<int> start;
    std::vector<int> owner;
    std::vector<FrameObject *> petals;
};
Gathered gathered;

template <class Act> void each_petal(Frames *f, FrameObject *centre, Act act)
{
    const size_t c = size_t(centre->list_index);
    if (!gathered.ready || c + 1 >= gathered.start.size()) {
        each_part(f, TYPE_FLOWERPETAL_266, F, centre, act);
        return;
    }
    for (int i = gathered.start[c]; i < gathered.start[c + 1]; i++)
        act(gathered.petals[size_t(i)]);
}

// Each petal takes the centre's state, turns about it and, while the flower
// withers, shrinks and spreads; at M 30 they all go. Petals do not read each
// other, so one walk does it all.
void tend_petals(Frames *f, FrameObject *centre)
{
    const int smooth = smoothing(f);
    const bool withering = value(centre, F) == 2.0;
    const bool dropping = withering && value(centre, M) >= 30.0;
    each_petal(f, centre, [&](FrameObject *petal) {
        set_value(petal, J, value(centre, F));
        set_value(petal, O, value(centre, I));
        const double k = value(petal, K);
        const double step = k == 0.0 ? 0.0 : 360.0 / k;
        const double angle = step * value(petal, G) + value(petal, M);
        set_value(petal, H, angle);
        set_value(petal, D, value(centre, D) + cos_degrees(angle) * value(petal, L));
        set_value(petal, E, value(centre, E) - sin_degrees(angle) * value(petal, L));
        petal->set_angle(float(angle), smooth);
        set_value(petal, M, std::fmod(value(petal, M) + value(petal, N), 360.0));
        if (withering) {
            Active *sprite = static_cast<Active *>(petal);
            sprite->set_scale(float(double(sprite->x_scale) - 0.03), smooth);
            set_value(petal, L, value(petal, L) + (value(petal, I) + 3.0) * 2.5);
        }
        if (dropping)
            petal->destroy();
    });
}

} // namespace

void orbits::gather_petals(Frames *f)
{
    ObjectList &centres = f->instances[TYPE_FLOWERCENTER_267];
    ObjectList &petals = f->instances[TYPE_FLOWERPETAL_266];
    const size_t n = centres.items.size();
    // Counts first, by list place; a centre left out of the selection keeps
    // -1 and gathers nothing.
    std::vector<int> &start = gathered.start;
    start.assign(n + 1, -1);
    for (int i = centres.items[0].next; i != 0; i = centres.items[i].next)
        start[size_t(i)] = 0;
    std::vector<int> &owner = gathered.owner;
    owner.assign(petals.items.size(), -1);
    select_all(petals);
    // A flower's petals are made one after another, so most petals name the
    // centre the one before named: that answer is kept.
    double last_handle = 0.0;
    int last_owner = -1;
    for (int i = petals.items[0].next; i != 0; i = petals.items[i].next) {
        FrameObject *p = petals.items[i].obj;
        if (!alive(p) || !has_alterables(p))
            continue;
        const double h = value(p, F);
        if (!(h == last_handle && last_owner >= 0)) {
            FrameObject *c = get_object_from_handle(h);
            last_handle = h;
            last_owner = -1;
            if (c == nullptr || size_t(c->list_index) >= n ||
                centres.items[c->list_index].obj != c || start[size_t(c->list_index)] < 0 ||
                h != handle(c))
                continue;
            last_owner = c->list_index;
        }
        owner[size_t(i)] = last_owner;
        start[size_t(last_owner)]++;
    }
    // Then the places: each centre's petals follow the ones before it.
    int at = 0;
    for (size_t c = 0; c <= n; c++) {
        const int count = c < n ? std::max(start[c], 0) : 0;
        start[c] = at;
        at += count;
    }
    gathered.petals.resize(size_t(at));
    std::vector<int> &fill = gathered.owner;
    for (int i = petals.items[0].next; i != 0; i = petals.items[i].next) {
        const int c = fill[size_t(i)];
        if (c < 0)
            continue;
        // The next free place of the centre: its start, moved on as filled.
        gathered.petals[size_t(start[size_t(c)]++)] = petals.items[i].obj;
    }
    // The fill moved each start to the next centre's: move them back.
    for (size_t c = n; c > 0; c--)
        start[c] = start[c - 1];
    start[0] = 0;
    gathered.ready = true;
}

void orbits::drop_petals()
{
    gathered.ready = false;
}

void Frames::foreach_doflower_267_2_0()
{
    tend_petals(this, foreach_instance_doflower);
}

void Frames::foreach_flower_owner_267_2_0()
{
    FrameObject *centre = foreach_instance_flower_owner;
    const double id = value(centre, N);
    FrameObject *owner =
        first_listed_in_qualifier(this, 1, [&](FrameObject *o) { return value(o, U) == id; });
    if (owner == nullptr)
        return;
    const int x = frame_x(owner), y = frame_y(owner);
    centre->set_global_position(x, y);
    set_value(centre, D, x);
    set_value(centre, E, y);
}

void Frames::foreach_newpetallayer_267_2_0()
{
    FrameObject *centre = foreach_instance_newpetallayer;
    if (!(value(centre, H) > value(centre, O)))
        return;
    const double rings = value(centre, O);
    set_value(centre, L, rings);
    set_value(centre, K, rings * 8.0 + 8.0);
    set_value(centre, O, rings + 1.0);
    // The petal-making events read the centre from here.
    set_value(last(this, TYPE_DATAVARS_55), A, handle(centre));
    LoopState &petals = fast_loops[LOOP_FLOWER_PETALS];
    run_loop(DynamicLoop{&Frames::loop_wrapper_flower_petals_0, &petals.running,
                         &petals.index},
             loop_count(1.0 + value(centre, K)));
}

void Frames::foreach_gateeffect_210_2_0()
{
    if (!group_play)
        return;
    FrameObject *prize = foreach_instance_gateeffect;
    const double g = value(prize, G);
    if (g == -1.0 || g == 0.0)
        return;
    FrameObject *owner = listed_in_qualifier(this, 1, g);
    FrameObject *topleft = last(this, TYPE_GAMETOPLEFT_239);
    if (owner == nullptr || topleft == nullptr)
        return;
    const double zoom =
        value(this, TYPE_DATASPRITE_252, C) * value(this, TYPE_DATAGENERAL2_153, M);
    const double tile = value(this, TYPE_DATAGENERAL_1, J) * zoom;
    const double angle = value(prize, H);
    const double radius = value(prize, K);
    set_value(prize, D,
              tile * 0.5 + (frame_x(topleft) + value(owner, D) * tile) +
                  cos_degrees(angle) * radius * zoom);
    set_value(prize, E,
              tile * 0.5 + (frame_y(topleft) + value(owner, E) * tile) -
                  sin_degrees(angle) * radius * zoom);
}
