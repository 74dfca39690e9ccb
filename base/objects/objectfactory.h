// What the generated object types share: the factory that builds a type in
// a slot of its base class's pool, and the constructor steps of the
// animated types, driven by each type's constant description.
#ifndef QUILLRUN_OBJECTFACTORY_H
#define QUILLRUN_OBJECTFACTORY_H

#include "objects/active.h"

#include <cstdint>
#include <string>
#include <type_traits>

// Makes a T at (x, y) in its base class's pool. A constructor that throws
// has destroyed its base part already; its slot goes back on the free list
// before the exception goes on, so a failure loses no slot.
template <class T> FrameObject *make_pooled(int x, int y)
{
    static_assert(std::is_base_of<FrameObject, T>::value, "a scene object");
    static_assert(alignof(T) <= decltype(T::pool)::ALIGNMENT,
                  "the pool aligns the class");
    static_assert(sizeof(T) <= decltype(T::pool)::SIZE, "the class fits its pool slot");
    void *slot = T::pool.alloc();
    try {
        return new (slot) T(x, y);
    } catch (...) {
        T::pool.release(slot);
        throw;
    }
}

using ObjectCreator = FrameObject *(*)(int x, int y);

// One authored direction's frame images: filled from the image bank by
// the first construction of its type.
struct ImageFill {
    Image **frames;
    const uint16_t *ids;
    uint16_t count;
};

struct InitialValue {
    uint8_t index; // 0 is value A
    double value;
};

struct InitialString {
    uint8_t index; // 0 is string A
    const std::string *text; // an interned constant
};

enum ActiveTypeOptions : uint8_t {
    TYPE_HIDDEN = 0x1,
    TYPE_NO_SCROLL = 0x2,
    TYPE_FORCED_START = 0x4,
    TYPE_MASK_COLLISION = 0x8,
    TYPE_BLEND_COLOR = 0x10,
    TYPE_START_DIRECTION = 0x20,
    TYPE_RANDOM_DIRECTION = 0x40, // start_direction is the count of 0, 1, ...
};

// Everything an animated type's constructor sets beyond its type id.
struct ActiveType {
    const std::string *name;
    Animations *animations;
    unsigned char *initialized;
    const ImageFill *fill;
    uint16_t fill_count;
    uint8_t options;
    uint32_t blend_color; // RGBA, red in the low byte
    int8_t start_direction;
    const InitialValue *values;
    uint8_t value_count;
    const InitialString *strings;
    uint8_t string_count;
};

// One of the values 0 to count - 1, drawn from the shared random sequence
// the way the events' random pick draws among those values.
int pick_start_direction(int count);

// Runs the steps after Active::Active for a generated animated type.
void construct_active(Active *obj, const ActiveType &type);

// Fetches every frame image of the type from the image bank, animation by
// animation, direction by direction, frame by frame.
void fill_type_images(const ActiveType &type);

// One of the count int values after count, chosen with the shared seed,
// which steps once per call whatever count is. A count of 0 or less picks
// nothing, reads no value and gives 0 (a count of 0 is logged).
int pick_random(int count, ...);

// Stores the initial values, then the initial strings, byte for byte.
void assign_initial(Alterables *record, const InitialValue *values, int value_count,
                    const InitialString *strings, int string_count);

#endif
