// Written by hand: how the sheet's hand-written bodies read and select
// objects. Single data objects are read as their type's last instance; a
// missing one (or one without alterables) reads NaN, so every comparison
// with it fails. Instances being destroyed this tick are skipped by every
// selection here, as the tick's clean-up will take them.
#ifndef WUVOLO_SHEET_ACCESS_H
#define WUVOLO_SHEET_ACCESS_H

#include "generated/frame1_1.h"

#include "fixedvalue.h"

#include <limits>
#include <string>

namespace sheet
{

// Alterable value letters (A is the first value) and string letters (A is
// the first string).
// clang-format off
enum Letter { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z };
// clang-format on

inline bool alive(const FrameObject *obj)
{
    return obj != nullptr && !(obj->flags & DESTROYING);
}

// The last instance of a type, or null.
inline FrameObject *last(Frames *f, int type)
{
    return f->instances[type].back;
}

inline double value(const FrameObject *obj, Letter letter)
{
    if (obj == nullptr || obj->alterables == nullptr)
        return std::numeric_limits<double>::quiet_NaN();
    return obj->alterables->values[letter];
}

inline double value(Frames *f, int type, Letter letter)
{
    return value(last(f, type), letter);
}

// A no-op for an object without alterables.
inline void set_value(FrameObject *obj, Letter letter, double v)
{
    if (obj != nullptr && obj->alterables != nullptr)
        obj->alterables->values[letter] = v;
}

inline const std::string &string(const FrameObject *obj, Letter letter)
{
    static const std::string empty;
    if (obj == nullptr || obj->alterables == nullptr)
        return empty;
    return obj->alterables->strings.values[letter];
}

inline bool flag(const FrameObject *obj, int n)
{
    return obj != nullptr && obj->alterables != nullptr &&
           (obj->alterables->flags >> n) & 1u;
}

// Drawn and on a visible layer.
inline bool shown(const FrameObject *obj)
{
    return (obj->flags & (VISIBLE | LAYER_VISIBLE)) == (VISIBLE | LAYER_VISIBLE);
}

// The object's handle as events keep it in an alterable value.
inline double handle(FrameObject *obj)
{
    return double(FixedValue(obj));
}

inline int frame_x(const FrameObject *obj)
{
    return obj->x + obj->layer->x;
}

inline int frame_y(const FrameObject *obj)
{
    return obj->y + obj->layer->y;
}

// Selects every instance of a type (newest first) and acts on those that
// pass test, in that order.
template <class Test, class Act> void each(Frames *f, int type, Test test, Act act)
{
    ObjectList &list = f->instances[type];
    select_all(list);
    for (int i = list.items[0].next; i != 0; i = list.items[i].next) {
        FrameObject *obj = list.items[i].obj;
        if (alive(obj) && test(obj))
            act(obj);
    }
}

// The instances of a type whose value letter holds owner's handle: the
// parts (digits, petals) that belong to owner, newest first.
template <class Act>
void each_part(Frames *f, int type, Letter letter, FrameObject *owner, Act act)
{
    const double h = handle(owner);
    each(
        f, type, [&](FrameObject *o) { return value(o, letter) == h; }, act);
}

// The first instance of qualifier list n, in its walk order (member types in
// list order, each newest first), that passes test; null when none.
template <class Test> FrameObject *first_in_qualifier(Frames *f, int n, Test test)
{
    for (ObjectList **l = f->qualifiers[n].lists; l != nullptr && *l != nullptr; l++) {
        ObjectList &list = **l;
        for (size_t i = list.items.size() - 1; i >= 1; i--) {
            FrameObject *obj = list.items[i].obj;
            if (alive(obj) && test(obj))
                return obj;
        }
    }
    return nullptr;
}

// The instance of qualifier list n that a handle names, found through the
// live-object registry instead of a walk: the same instance the walk would
// pick, since a handle names one object. Null for -1, 0, a number that is no
// living object's handle, an object of another frame or one outside the list.
inline FrameObject *qualifier_by_handle(Frames *f, int n, double h)
{
    FrameObject *obj = get_object_from_handle(h);
    if (!alive(obj) || obj->frame != f || !in_qualifier(n, obj->type_id))
        return nullptr;
    return obj;
}

} // namespace sheet

#endif
