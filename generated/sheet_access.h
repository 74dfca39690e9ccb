// Written by hand: what the sheet's for-each bodies use to read and write
// the objects they visit: alterables by letter, a type's last instance,
// handles kept in alterable values, the palette and the comma parser.
// An object without an alterable record reads as NaN values, empty strings
// and clear flags, so every comparison with it fails; writes to it are
// dropped.
#ifndef WUVOLO_SHEET_ACCESS_H
#define WUVOLO_SHEET_ACCESS_H

#include "generated/frame1_1.h"

#include "fixedvalue.h"
#include "layer.h"
#include "objects/active.h"
#include "objects/stringparser.h"
#include "saturate.h"
#include "stringcommon.h"

#include <limits>
#include <string>

namespace sheet
{

enum Letter { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z };

inline double value(const FrameObject *obj, Letter letter)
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

inline const std::string &string(const FrameObject *obj, Letter letter)
{
    static const std::string none;
    if (obj == nullptr || obj->alterables == nullptr)
        return none;
    return obj->alterables->strings.values[letter];
}

inline void set_string(FrameObject *obj, Letter letter, const std::string &text)
{
    if (obj != nullptr && obj->alterables != nullptr)
        obj->alterables->strings.values[letter] = text;
}

inline bool flag(const FrameObject *obj, int n)
{
    return obj != nullptr && obj->alterables != nullptr && (obj->alterables->flags >> n) & 1u;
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

// The type's last-created instance, the one single-instance data objects
// are read through; null while there is none.
inline FrameObject *last(Frames *frame, int type)
{
    return frame->instances[type].back;
}

// Drawn and on a visible layer.
inline bool shown(const FrameObject *obj)
{
    return (obj->flags & (VISIBLE | LAYER_VISIBLE)) == (VISIBLE | LAYER_VISIBLE);
}

// Positions as the events see them: stored position plus the layer offset.
inline int frame_x(const FrameObject *obj)
{
    return obj->x + obj->layer->x;
}

inline int frame_y(const FrameObject *obj)
{
    return obj->y + obj->layer->y;
}

// The number an object crosses scripts and alterable values as.
inline double handle(FrameObject *obj)
{
    return double(FixedValue(obj));
}

// Whether an alterable value holds obj's handle. No handle is -1 or 0 and
// NaN equals nothing, so "no object" refers to nothing.
inline bool refers_to(double v, FrameObject *obj)
{
    return v == handle(obj);
}

// Every instance of a type, newest first, as a select-all walks them.
// Instances the action creates are not visited.
template <class Act> void each(Frames *frame, int type, Act act)
{
    ObjectList &list = frame->instances[type];
    for (size_t i = list.size(); i >= 1; i--)
        act(list.items[i].obj);
}

// The same over a qualifier list, its member lists in order.
template <class Act> void each_of(Frames *frame, int qualifier, Act act)
{
    QualifierList &group = frame->qualifiers[qualifier];
    for (int n = 0; n < group.count; n++) {
        ObjectList &list = *group.lists[n];
        for (size_t i = list.size(); i >= 1; i--)
            act(list.items[i].obj);
    }
}

// The colour of pixel (x, y) of the palette image (0x00BBGGRR); 0 outside
// it or without a palette object.
inline int palette_colour(Frames *frame, int x, int y)
{
    Active *palette = static_cast<Active *>(last(frame, TYPE_DATACOLOURS_74));
    if (palette == nullptr)
        return 0;
    return int(palette->get_color(x, y));
}

// The splitter on "," the events share; null while there is none.
inline StringParser *comma_parser(Frames *frame)
{
    return static_cast<StringParser *>(last(frame, TYPE_STRINGPARSERCOMMA_33));
}

// Element n of the parser as a whole number: 0 for an empty element.
inline int element_int(StringParser *parser, int n)
{
    const std::string &text = parser->get_element(n);
    return saturate_cast<int>(fast_atof(text.data(), text.data() + text.size()));
}

// The palette colour of a cell text "x,y".
inline int cell_colour(Frames *frame, const std::string &cell)
{
    StringParser *parser = comma_parser(frame);
    if (parser == nullptr)
        return palette_colour(frame, 0, 0);
    parser->set(cell);
    return palette_colour(frame, element_int(parser, 1), element_int(parser, 2));
}

} // namespace sheet

#endif
