// Written by hand: how sheet code reads and writes the objects it works on:
// alterables by letter, single data objects as their type's last instance,
// objects named by a handle in an alterable value, frame positions and the
// truth of a script's first result.
#ifndef WUVOLO_SHEET_ACCESS_H
#define WUVOLO_SHEET_ACCESS_H

#include "fixedvalue.h"
#include "generated/frame1_1.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "saturate.h"
#include "selection.h"

#include <cstdint>
#include <limits>

namespace sheet
{

// Alterable values A to Z and strings A to J by letter.
enum Letter {
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z
};

constexpr double NO_VALUE = std::numeric_limits<double>::quiet_NaN();

inline double &value(FrameObject *obj, Letter letter)
{
    return obj->alterables->values[letter];
}

inline std::string &string(FrameObject *obj, Letter letter)
{
    return obj->alterables->strings.values[letter];
}

inline bool flag(FrameObject *obj, int n)
{
    return (obj->alterables->flags >> n) & 1u;
}

inline void set_flag(FrameObject *obj, int n, bool on)
{
    if (on)
        obj->alterables->flags |= 1u << n;
    else
        obj->alterables->flags &= ~(1u << n);
}

// A type's last-created instance, null when it has none or no alterables.
inline FrameObject *last(Frames *f, int type)
{
    FrameObject *obj = f->instances[type].back;
    return obj != nullptr && obj->alterables != nullptr ? obj : nullptr;
}

// A value of a type's last instance; NaN without one, so every comparison
// with it fails.
inline double last_value(Frames *f, int type, Letter letter)
{
    FrameObject *obj = last(f, type);
    return obj != nullptr ? value(obj, letter) : NO_VALUE;
}

// The object's handle as events keep it in an alterable value.
inline double handle(FrameObject *obj)
{
    return double(FixedValue(obj));
}

// The live object a value refers to, null for -1, 0 and anything that is
// not the handle of a living object.
inline FrameObject *referred(double value)
{
    return get_object_from_handle(value);
}

// The object a value refers to, when it is of a member type of qualifier
// list n: what selecting the list's instances that are that object keeps.
inline FrameObject *referred_in(double value, int list)
{
    FrameObject *obj = referred(value);
    return obj != nullptr && in_qualifier(list, obj->type_id) ? obj : nullptr;
}

inline int frame_x(FrameObject *obj)
{
    return obj->x + obj->layer->x;
}

inline int frame_y(FrameObject *obj)
{
    return obj->y + obj->layer->y;
}

// Drawn and on a shown layer.
inline bool shown(FrameObject *obj)
{
    return (obj->flags & (VISIBLE | LAYER_VISIBLE)) == (VISIBLE | LAYER_VISIBLE);
}

// The truncated int of a value, the one conversion the events use.
inline int to_int(double v)
{
    return saturate_cast<int>(v);
}

// The second argument of every scale change: value U of the last
// DataGeneral3_225, as an int.
inline int scale_quality(Frames *f)
{
    return to_int(last_value(f, TYPE_DATAGENERAL3_225, U));
}

// Palette colour (x, y): pixel (x, y) of the palette holder's current
// image, 0 outside it or without the holder.
inline int palette_colour(Frames *f, int x, int y)
{
    FrameObject *colours = f->instances[TYPE_DATACOLOURS_74].back;
    if (colours == nullptr)
        return 0;
    return int(static_cast<Active *>(colours)->get_color(x, y));
}

// Every instance of a type that passes test, in selection order (newest
// first). Instances destroyed earlier in the pass are still met, as they
// stay in their list until the clean-up.
template <class Test, class Act> void each(Frames *f, int type, Test test, Act act)
{
    ObjectList &list = f->instances[type];
    select_all(list);
    for (int i = list.items[0].next; i != 0; i = list.items[i].next) {
        FrameObject *obj = list.items[i].obj;
        if (test(obj))
            act(obj);
    }
}

// The first result of the most recent script call as the events test it:
// only a boolean or the number 1 is true, only a boolean false, the number
// 0 or no result is false; any other number is neither.
enum class Truth { FALSE, TRUE, NEITHER };
inline Truth script_truth()
{
    // A boolean reads as 0 through the integer getter, a number as itself.
    bool truth = LuaObject::get_bool_return(1);
    int number = LuaObject::get_int_return(1);
    if (!truth)
        return Truth::FALSE;
    return number == 0 || number == 1 ? Truth::TRUE : Truth::NEITHER;
}

} // namespace sheet

#endif
