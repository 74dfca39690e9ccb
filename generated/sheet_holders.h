// Written by hand: how the sheet's hand-written events reach the single data
// objects and walk a type's instances. A single object is its type's last
// created instance; while it does not exist reads give NaN or the empty
// text and writes do nothing, so an event without its objects does nothing
// harmful.
#ifndef WUVOLO_SHEET_HOLDERS_H
#define WUVOLO_SHEET_HOLDERS_H

#include "generated/frame1_1.h"
#include "selection.h"

#include <limits>
#include <string>

namespace holders
{

// Alterable values by the letter the scripts use.
enum Letter { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z };

template <class T = FrameObject> T *single(Frames *f, int type)
{
    return static_cast<T *>(f->instances[type].back);
}

inline double value(FrameObject *obj, Letter letter)
{
    if (obj == nullptr || obj->alterables == nullptr)
        return std::numeric_limits<double>::quiet_NaN();
    return obj->alterables->values[letter];
}

inline void set_value(FrameObject *obj, Letter letter, double v)
{
    if (obj != nullptr && obj->alterables != nullptr)
        obj->alterables->values[letter] = v;
}

// Strings are numbered from 1, as the scripts number them.
inline const std::string &string(FrameObject *obj, int n)
{
    static const std::string none;
    if (obj == nullptr || obj->alterables == nullptr)
        return none;
    return obj->alterables->strings.values[n - 1];
}

inline void set_string(FrameObject *obj, int n, const std::string &s)
{
    if (obj != nullptr && obj->alterables != nullptr)
        obj->alterables->strings.values[n - 1] = s;
}

inline void set_flag(FrameObject *obj, int n, bool on)
{
    if (obj == nullptr || obj->alterables == nullptr)
        return;
    if (on)
        obj->alterables->flags |= 1u << n;
    else
        obj->alterables->flags &= ~(1u << n);
}

// Every live instance of a type, selected by a select-all: newest first.
template <class Act> void each(Frames *f, int type, Act act)
{
    ObjectList &list = f->instances[type];
    select_all(list);
    for (int i = list.items[0].next; i != 0; i = list.items[i].next) {
        FrameObject *obj = list.items[i].obj;
        if (!(obj->flags & DESTROYING))
            act(obj);
    }
}

// The same over the member lists of a qualifier list, list after list.
template <class Act> void each_of(Frames *f, int qualifier, Act act)
{
    const QualifierList &q = f->qualifiers[qualifier];
    for (int n = 0; n < q.count; n++) {
        ObjectList &list = *q.lists[n];
        select_all(list);
        for (int i = list.items[0].next; i != 0; i = list.items[i].next) {
            FrameObject *obj = list.items[i].obj;
            if (!(obj->flags & DESTROYING))
                act(obj);
        }
    }
}

} // namespace holders

#endif
