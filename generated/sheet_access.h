// Written by hand: the reads and writes the sheet's loop bodies share:
// alterables by letter, a type's last instance (the data holders), frame
// positions, and the owner an attached object names by handle.
#ifndef WUVOLO_SHEET_ACCESS_H
#define WUVOLO_SHEET_ACCESS_H

#include "generated/frame1_1.h"

#include "fixedvalue.h"
#include "layer.h"
#include "saturate.h"
#include "selection.h"

#include <limits>
#include <string>

namespace sheet
{

// Alterable values A to Z, alterable strings A to J.
enum Letter { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z };

inline double &val(FrameObject *obj, Letter letter)
{
    return obj->alterables->values[letter];
}

inline std::string &str(FrameObject *obj, Letter letter)
{
    return obj->alterables->strings.values[letter];
}

inline bool flag(FrameObject *obj, int n)
{
    return (obj->alterables->flags >> n) & 1u;
}

inline FrameObject *last(Frames *frame, int type)
{
    FrameObject *obj = frame->instances[type].back;
    return obj != nullptr && obj->alterables != nullptr ? obj : nullptr;
}

// Value letter of a type's last instance; NaN without one, so that every
// comparison with it fails.
inline double value(Frames *frame, int type, Letter letter)
{
    FrameObject *obj = last(frame, type);
    return obj != nullptr ? val(obj, letter) : std::numeric_limits<double>::quiet_NaN();
}

// String letter of a type's last instance; empty without one.
inline const std::string &string(Frames *frame, int type, Letter letter)
{
    static const std::string none;
    FrameObject *obj = last(frame, type);
    return obj != nullptr ? str(obj, letter) : none;
}

inline int frame_x(FrameObject *obj)
{
    return obj->x + obj->layer->x;
}

inline int frame_y(FrameObject *obj)
{
    return obj->y + obj->layer->y;
}

// A position or size computed in double, truncated toward zero.
inline int to_int(double v)
{
    return saturate_cast<int>(v);
}

inline double handle(FrameObject *obj)
{
    return double(FixedValue(obj));
}

// The object a handle in an alterable value names, when it lives, is not
// being destroyed and passes is_type; else null (also for -1, 0 and NaN).
template <class IsType> FrameObject *owner(double handle, IsType is_type)
{
    FrameObject *obj = get_object_from_handle(handle);
    if (obj == nullptr || (obj->flags & DESTROYING) || !is_type(obj->type_id))
        return nullptr;
    return obj;
}

inline FrameObject *owner_of_type(double handle, int type)
{
    return owner(handle, [type](int id) { return id == type; });
}

inline FrameObject *owner_in_qualifier(double handle, int list)
{
    return owner(handle, [list](int id) { return in_qualifier(list, id); });
}

// Every instance of a type that passes test, newest first, those being
// destroyed left out; act may move, hide or change them.
template <class Test, class Act> void each(Frames *frame, int type, Test test, Act act)
{
    ObjectList &list = frame->instances[type];
    select_all(list);
    for (int i = list.items[0].next; i != 0; i = list.items[i].next) {
        FrameObject *obj = list.items[i].obj;
        if (!(obj->flags & DESTROYING) && obj->alterables != nullptr && test(obj))
            act(obj);
    }
}

// The instances of a type whose value letter holds exactly v.
template <class Act> void each_holding(Frames *frame, int type, Letter letter, double v, Act act)
{
    each(frame, type, [=](FrameObject *o) { return val(o, letter) == v; }, act);
}

} // namespace sheet

#endif
