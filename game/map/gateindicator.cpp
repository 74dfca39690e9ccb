// Written by hand: the gate badge of the map (indicator, number and type
// icon) made, eased, shrunk and removed each tick as the scripts' gate check
// answers.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "objects/luaext.h"

#include <vector>

using namespace sheet;

namespace
{

// The parts of one gate's badge, each in selection order (newest first).
struct Badge {
    std::vector<Active *> indicators, numbers, icons;
    // Guards indicator_of, whose modulo would divide by zero without an indicator, so callers test
    // this before they pair parts.
    bool complete() const
    {
        return !indicators.empty() && !numbers.empty() && !icons.empty();
    }
    // The indicator the k-th number or icon copies from.
    Active *indicator_of(size_t k) const { return indicators[k % indicators.size()]; }
};

// Collects the objects of one type whose owner value equals the gate's handle. The list is cleared
// first because the badge is reused from gate to gate and would otherwise keep pointers to another
// gate's parts.
template <class Test>
void select_parts(Frames *f, int type, Letter owner, double gate, Test test,
                  std::vector<Active *> &out)
{
    out.clear();
    each(
        f, type, [&](FrameObject *o) { return value(o, owner) == gate && test(o); },
        [&](FrameObject *o) { out.push_back(static_cast<Active *>(o)); });
}

// The test narrows the indicators only; numbers and icons match by owner alone. Each call refills
// the one static badge, so a reference from an earlier call shows the newest selection.
template <class Test>
Badge &select_badge(Frames *f, FrameObject *gate, Test indicator_test)
{
    // One badge at a time: the body is not entered again from within.
    static Badge badge;
    const double h = handle(gate);
    auto any = [](FrameObject *) { return true; };
    select_parts(f, TYPE_HUDGATEINDICATOR_271, F, h, indicator_test, badge.indicators);
    select_parts(f, TYPE_HUDGATEREQUIREMENT_272, B, h, any, badge.numbers);
    select_parts(f, TYPE_HUDGATEREQTYPE_273, B, h, any, badge.icons);
    return badge;
}

// Needs at least one indicator. With a single one, k % 1 is 0 and every part copies its scale.
void copy_scale(const Badge &badge, const std::vector<Active *> &parts, int quality)
{
    for (size_t k = 0; k < parts.size(); k++) {
        Active *from = badge.indicator_of(k);
        parts[k]->set_x_scale(from->x_scale, quality);
        parts[k]->set_y_scale(from->y_scale, quality);
    }
}

} // namespace

// Value G of an indicator is 0 while the badge stands and counts up while it shrinks. FALSE runs
// the three shrink stages in one pass; TRUE eases a complete badge, or makes one if a part is
// missing.
void Frames::foreach_gateindicator_213_2_0()
{
    if (!group_play)
        return;
    FrameObject *gate = foreach_instance_gateindicator;
    LuaObject::push_int(value(gate, D));
    LuaObject::push_int(value(gate, E));
    call_script("gateindicatorcheck");
    // Nothing else calls a script before the last step, so the answer holds.
    const Truth r = script_truth();
    const int quality = scale_quality(this);
    const double s = last_value(this, TYPE_HUDPRIZECOUNTSLASH_217, A);

    if (r == Truth::FALSE) {
        Badge &shown =
            select_badge(this, gate, [](FrameObject *o) { return value(o, G) == 0.0; });
        // G goes from 0 to 1 here, so the selection below picks the badge up in this same pass.
        if (shown.complete())
            for (Active *ind : shown.indicators)
                value(ind, G) = 1.0;

        Badge &shrinking =
            select_badge(this, gate, [](FrameObject *o) { return value(o, G) > 0.0; });
        if (shrinking.complete()) {
            // The first FALSE pass leaves G at 2 and the eighth at 9, which removes the badge.
            // From full scale s, eight steps take off 0.96 * s, leaving 0.04 * s.
            for (Active *ind : shrinking.indicators) {
                value(ind, G) += 1.0;
                ind->set_x_scale(float(ind->x_scale - 0.12 * s), quality);
                ind->set_y_scale(float(ind->y_scale - 0.12 * s), quality);
            }
            copy_scale(shrinking, shrinking.numbers, quality);
            copy_scale(shrinking, shrinking.icons, quality);
        }

        Badge &done =
            select_badge(this, gate, [](FrameObject *o) { return value(o, G) > 8.0; });
        if (done.complete()) {
            for (std::vector<Active *> *parts :
                 {&done.indicators, &done.numbers, &done.icons})
                for (Active *part : *parts)
                    part->destroy();
        }
    }
    // Any answer other than TRUE or FALSE leaves the badge as it is.
    if (r != Truth::TRUE)
        return;

    // Value A of the vars holder serves as the "make a badge" mark: set here, taken back once a
    // complete badge is found. Without the holder nothing is made.
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    if (vars != nullptr)
        value(vars, A) = 1.0;

    Badge &badge = select_badge(this, gate, [](FrameObject *) { return true; });
    if (badge.complete()) {
        if (vars != nullptr)
            value(vars, A) = 0.0;
        const double j = last_value(this, TYPE_DATAGENERAL_1, J);
        const double b = last_value(this, TYPE_HUDPRIZECOUNTSLASH_217, B);
        for (Active *ind : badge.indicators) {
            // C becomes 80% of the way left to a point 1.5 * j * b above the gate. With j 32, b 1
            // and both at y 200, C is -38.4.
            value(ind, C) = (j * -1.5 * b + frame_y(gate) - frame_y(ind)) * 0.8;
            // Closes 40% of the gap to s per pass: with s at 1, 0.001 grows to about 0.401, then
            // 0.640.
            ind->set_x_scale(float((s - ind->x_scale) * 0.4 + ind->x_scale), quality);
            ind->set_y_scale(float((s - ind->y_scale) * 0.4 + ind->y_scale), quality);
        }
        for (size_t k = 0; k < badge.numbers.size(); k++) {
            Active *number = badge.numbers[k];
            Active *ind = badge.indicator_of(k);
            number->set_x(to_int(frame_x(ind) + s * -16.0));
            number->set_y(frame_y(ind));
            number->set_x_scale(ind->x_scale, quality);
            number->set_y_scale(ind->y_scale, quality);
            number->force_frame(to_int(value(gate, P)));
        }
        for (size_t k = 0; k < badge.icons.size(); k++) {
            Active *icon = badge.icons[k];
            Active *ind = badge.indicator_of(k);
            icon->set_global_position(frame_x(ind) + 12, frame_y(ind));
            icon->set_x_scale(ind->x_scale, quality);
            icon->set_y_scale(ind->y_scale, quality);
            icon->set_direction(to_int(value(gate, N)), true);
        }
        // Ends a shrink under way: the badge eases back from its present scale, and a later FALSE
        // starts the count anew.
        for (Active *ind : badge.indicators)
            value(ind, G) = 0.0;
    }

    if (vars == nullptr || value(vars, A) != 1.0)
        return;
    const double h = handle(gate);
    Active *ind = static_cast<Active *>(
        add_object(create_hudgateindicator_271(gate->x, gate->y), gate->layer));
    // The gate's handle ties the parts to it: F on the indicator, B on the number and icon, as
    // select_badge looks them up.
    value(ind, F) = h;
    ind->set_blend_color(palette_colour(this, 3, 2));
    // Starts almost at nothing so that later TRUE passes grow it.
    ind->set_x_scale(0.001f, quality);
    ind->set_y_scale(0.001f, quality);
    ind->set_layer(1);
    // Number and icon wait at -64, -64 until the next TRUE pass sets them beside the indicator.
    FrameObject *number = add_object(create_hudgaterequirement_272(-64, -64), 1);
    value(number, A) = value(gate, P);
    value(number, B) = h;
    FrameObject *icon = add_object(create_hudgatereqtype_273(-64, -64), 1);
    value(icon, A) = value(gate, N) - 1.0;
    value(icon, B) = h;
}
