/*
 * Builds a generated animated object from its constant type description and makes the events'
 * random picks. construct_active loads the type's shared frame images on first use, sets up
 * animation, collision and direction, then creates the alterables and fills them through
 * assign_initial. pick_start_direction and pick_random both scale one cross_random draw through
 * random_index, so each call moves the shared sequence on by one step.
 */
#include "objects/objectfactory.h"

#include "image.h"
#include "quillog.h"
#include "runstate.h"

#include <cstdarg>

void fill_type_images(const ActiveType &type)
{
    for (int i = 0; i < type.fill_count; i++) {
        const ImageFill &f = type.fill[i];
        for (int frame = 0; frame < f.count; frame++)
            f.frames[frame] = get_internal_image_direct(f.ids[frame]);
    }
}

void assign_initial(Alterables *record, const InitialValue *values, int value_count,
                    const InitialString *strings, int string_count)
{
    for (int i = 0; i < value_count; i++)
        record->values[values[i].index] = values[i].value;
    for (int i = 0; i < string_count; i++)
        record->share_string(strings[i].index, strings[i].text);
}

namespace
{
// One draw of the shared sequence scaled to 0 .. count - 1 (count > 0).
uint64_t random_index(int count)
{
    // The shift divides by 32768, so a draw of 16384 with count 5 gives 81920 >> 15 = 2. The
    // product is taken in 64 bits so that a large count cannot overflow it.
    return (uint64_t(cross_random()) * uint64_t(count)) >> 15;
}
}

int pick_start_direction(int count)
{
    // The same draw as pick_random over the directions 0 .. count - 1.
    return int(random_index(count));
}

void construct_active(Active *obj, const ActiveType &type)
{
    obj->name = type.name;
    if (type.options & TYPE_HIDDEN)
        obj->set_visible(false);
    if (type.options & TYPE_NO_SCROLL)
        obj->flags &= ~uint32_t(SCROLL);
    obj->animations = type.animations;
    // The flag goes up only once the fill has succeeded, so a fill that
    // throws half-way is tried again by the next construction.
    if (!*type.initialized) {
        fill_type_images(type);
        *type.initialized = 1;
    }
    obj->active_flags |= TRANSPARENT;
    obj->animation = 0;
    if (type.options & TYPE_FORCED_START) {
        obj->forced_animation = 3;
        obj->current_animation = 3;
    } else {
        obj->current_animation = 0;
    }
    obj->initialize_active(!(type.options & TYPE_MASK_COLLISION));
    if (type.options & TYPE_BLEND_COLOR)
        obj->blend_color = BaseColor::from_int(type.blend_color);
    // A fixed direction wins when both direction options are set.
    if (type.options & TYPE_START_DIRECTION)
        obj->set_direction(type.start_direction, true);
    else if (type.options & TYPE_RANDOM_DIRECTION)
        obj->set_direction(pick_start_direction(type.start_direction), true);
    // The record must exist before assign_initial writes through it.
    obj->create_alterables();
    assign_initial(obj->alterables, type.values, type.value_count, type.strings,
                   type.string_count);
}

int pick_random(int count, ...)
{
    if (count == 0)
        quillog_line("Invalid pick_random count!");
    if (count <= 0) {
        cross_random();
        return 0;
    }
    uint64_t index = random_index(count);
    va_list args;
    va_start(args, count);
    int value = 0;
    // Variable arguments can only be read in order, so index 2 takes three reads and keeps the
    // last.
    for (uint64_t i = 0; i <= index; i++)
        value = va_arg(args, int);
    va_end(args);
    return value;
}
