// Written by hand: the for-each bodies that start a decorative flower, turn
// each effect toward the point it flies to and keep a tutorial pointer's two
// side pieces on it.
#include "generated/frame1_1.h"

#include "game/spine/access.h"

#include <algorithm>
#include <cmath>

using namespace sheet;

void Frames::foreach_createflower_267_2_0()
{
    Active *centre = static_cast<Active *>(foreach_instance_createflower);
    value(centre, A) = 2.0;
    centre->set_blend_color(palette_colour(this, 2, 4));
    centre->set_scale(0.01f, scale_quality(this));
    centre->set_visible(true);
    if (FrameObject *vars = last(this, TYPE_DATAVARS_55))
        value(vars, A) = handle(centre);
    value(centre, O) = std::min(5.0, value(centre, H));
    LoopState &petals = fast_loops[LOOP_FLOWER_PETALLAYERS];
    run_loop(DynamicLoop{&Frames::loop_wrapper_flower_petallayers_0, &petals.running,
                         &petals.index},
             loop_count(value(centre, O)));
}

void Frames::foreach_effects_32843_2_0()
{
    FrameObject *effect = foreach_instance_effects;
    // Adding 0 stores a heading of -0 as +0.
    value(effect, G) = std::atan2(value(effect, E) - value(effect, Y),
                                  value(effect, D) - value(effect, X)) *
                           -57.29577951308232 +
                       0.0;
}

void Frames::foreach_tuto_pointer_361_2_0()
{
    FrameObject *pointer = foreach_instance_tuto_pointer;
    const double h = handle(pointer);
    // Piece 0 turns one way, piece 1 the other.
    for (int side = 0; side < 2; side++) {
        const float turn = side == 0 ? 45.0f : -45.0f;
        each(
            this, TYPE_TUTORIALARROWSIDE_362,
            [&](FrameObject *o) {
                return value(o, A) == h && value(o, B) == double(side);
            },
            [&](FrameObject *o) {
                o->set_global_position(frame_x(pointer), frame_y(pointer));
                o->set_angle(pointer->get_angle() + turn, 0);
            });
    }
}
