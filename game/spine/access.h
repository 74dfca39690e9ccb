// Written by hand: how the sheet's hand-written bodies read and write the
// objects they work on: alterables by letter, single data objects as their
// type's last instance, objects named by a handle in an alterable value,
// frame positions and the truth of a script's first result. A missing object
// reads NaN and the empty text, so every comparison with it fails; an object
// without alterables (the INI, parser, array and extension types) reads 0,
// the empty text and false, as the scripts read it. A write to either goes
// nowhere.
#ifndef WUVOLO_SHEET_ACCESS_H
#define WUVOLO_SHEET_ACCESS_H

#include "fixedvalue.h"
#include "layer.h"
#include "generated/frame1_1.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "saturate.h"
#include "selection.h"
#include "stringcommon.h"

#include <climits>
#include <cstdint>
#include <limits>
#include <string>

namespace sheet
{

// Alterable values A to Z and strings A to J by letter.
// clang-format off
enum Letter { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z };
// clang-format on

constexpr double NO_VALUE = std::numeric_limits<double>::quiet_NaN();

inline bool has_alterables(const FrameObject *obj)
{
    return obj != nullptr && obj->alterables != nullptr;
}

inline bool alive(const FrameObject *obj)
{
    return obj != nullptr && !(obj->flags & DESTROYING);
}

// A type's last-created instance, or null.
template <class T = FrameObject> T *last(Frames *f, int type)
{
    return static_cast<T *>(f->instances[type].back);
}

inline double &value(FrameObject *obj, Letter letter)
{
    if (!has_alterables(obj)) {
        static double nowhere;
        nowhere = obj == nullptr ? NO_VALUE : 0.0;
        return nowhere;
    }
    watched_changes.note_value(obj->type_id, letter);
    return obj->alterables->values[letter];
}

inline double value(const FrameObject *obj, Letter letter)
{
    if (!has_alterables(obj))
        return obj == nullptr ? NO_VALUE : 0.0;
    return obj->alterables->values[letter];
}

inline double value(Frames *f, int type, Letter letter)
{
    return value(last(f, type), letter);
}

// A value of a type's last instance; NaN without one, 0 when it has no
// alterables.
inline double last_value(Frames *f, int type, Letter letter)
{
    return value(last(f, type), letter);
}

// Straight to the alterables, for objects known to have them.
inline double &val(FrameObject *obj, Letter letter)
{
    watched_changes.note_value(obj->type_id, letter);
    return obj->alterables->values[letter];
}

// The same for a read, which the watched changes do not count: for the
// walks over every level object, which would otherwise count themselves.
inline double peek(const FrameObject *obj, Letter letter)
{
    return obj->alterables->values[letter];
}

inline const std::string &str(const FrameObject *obj, Letter letter)
{
    return obj->alterables->string(letter);
}

inline void set_value(FrameObject *obj, Letter letter, double v)
{
    if (has_alterables(obj)) {
        watched_changes.note_value(obj->type_id, letter);
        obj->alterables->values[letter] = v;
    }
}

inline const std::string &string(const FrameObject *obj, Letter letter)
{
    if (!has_alterables(obj))
        return AlterableStrings::empty();
    return obj->alterables->string(letter);
}

// String letter to change in place, made on its first write; without
// alterables a scratch string that goes nowhere.
inline std::string &string_to_write(FrameObject *obj, Letter letter)
{
    if (!has_alterables(obj)) {
        static std::string nowhere;
        nowhere.clear();
        return nowhere;
    }
    return obj->alterables->string_to_write(letter);
}

// String letter of a type's last instance; empty without one.
inline const std::string &string(Frames *f, int type, Letter letter)
{
    return string(last(f, type), letter);
}

inline void set_string(FrameObject *obj, Letter letter, const std::string &text)
{
    if (has_alterables(obj))
        obj->alterables->set_string(letter, text);
}

inline bool flag(const FrameObject *obj, int n)
{
    return has_alterables(obj) && (obj->alterables->flags >> n) & 1u;
}

inline void set_flag(FrameObject *obj, int n, bool on)
{
    if (!has_alterables(obj))
        return;
    watched_changes.note(obj->type_id);
    if (on)
        obj->alterables->flags |= 1u << n;
    else
        obj->alterables->flags &= ~(1u << n);
}

// The object's handle as events keep it in an alterable value.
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

inline int frame_x(const FrameObject *obj)
{
    return obj->x + obj->layer->x;
}

inline int frame_y(const FrameObject *obj)
{
    return obj->y + obj->layer->y;
}

// Drawn and on a shown layer.
inline bool shown(const FrameObject *obj)
{
    return (obj->flags & (VISIBLE | LAYER_VISIBLE)) == (VISIBLE | LAYER_VISIBLE);
}

// Whether a whole number fits an int, so converting it narrows nothing.
inline bool in_int_range(double v)
{
    return v >= double(INT_MIN) && v <= double(INT_MAX);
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

// Makes obj the only selected instance of its list, as an event that has
// just created it acts on it alone.
inline void select_only(ObjectList &list, FrameObject *obj)
{
    list.items[0].next = obj->list_index;
    list.items[obj->list_index].next = 0;
}

// Selects the living instances of a list that have alterables and pass
// keep, newest first, as a condition on them narrows the selection.
template <class Keep> void select_living(ObjectList &list, Keep keep)
{
    select_all(list);
    narrow(list,
           [&](FrameObject *o) { return alive(o) && has_alterables(o) && keep(o); });
}

// The same over every member list of a qualifier list.
template <class Keep> void select_living(QualifierList &group, Keep keep)
{
    for (int n = 0; n < group.count; n++)
        select_living(*group.lists[n], keep);
}

// The walks over many instances meet each by a pointer the processor
// cannot guess: the instance a few steps ahead, and the values of the one
// nearer, are asked for before the walk reaches them. Only the walks that
// go down a list by place use it. Always inlined: GCC takes a function of
// prefetches alone for one without effect and drops its calls, so left to
// itself it asks for nothing.
__attribute__((always_inline)) inline void ask_ahead(const ObjectListItem *items, int i)
{
    constexpr int FAR = 16, NEAR = 8;
    if (i > FAR)
        __builtin_prefetch(items[i - FAR].obj);
    if (i > NEAR)
        if (const Alterables *a = items[i - NEAR].obj->alterables)
            __builtin_prefetch(a->values);
}

// The same selection for tests that read nothing of it: made in one walk
// by place in the list instead of selecting all and then narrowing.
template <class Keep> void select_living_plainly(ObjectList &list, Keep keep)
{
    ObjectListItem *items = list.items.data();
    int kept = 0;
    for (int i = int(list.items.size()) - 1; i >= 1; i--) {
        ask_ahead(items, i);
        FrameObject *o = items[i].obj;
        if (alive(o) && has_alterables(o) && keep(o)) {
            items[kept].next = i;
            kept = i;
        }
    }
    items[kept].next = 0;
}

template <class Keep> void select_living_plainly(QualifierList &group, Keep keep)
{
    for (int n = 0; n < group.count; n++)
        select_living_plainly(*group.lists[n], keep);
}

// Selects the instances of every member list of a qualifier list that have
// alterables and pass keep, newest first; instances destroyed earlier in the
// tick are still in their lists and are selected too.
template <class Keep> void select_listed(QualifierList &group, Keep keep)
{
    for (int n = 0; n < group.count; n++) {
        select_all(*group.lists[n]);
        narrow(*group.lists[n], [&](FrameObject *o) { return has_alterables(o) && keep(o); });
    }
}

// Every instance of a type, newest first, as a select-all walks them,
// without touching the selection. Instances the action creates are not
// visited.
template <class Act> void each(Frames *f, int type, Act act)
{
    ObjectList &list = f->instances[type];
    for (size_t i = list.size(); i >= 1; i--)
        act(list.items[i].obj);
}

// The same over a qualifier list, its member lists in order.
template <class Act> void each_of(Frames *f, int qualifier, Act act)
{
    QualifierList &group = f->qualifiers[qualifier];
    for (int n = 0; n < group.count; n++) {
        ObjectList &list = *group.lists[n];
        for (size_t i = list.size(); i >= 1; i--)
            act(list.items[i].obj);
    }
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

// The same, leaving out instances destroyed earlier in the tick and those
// without alterables.
template <class Test, class Act> void each_alive(Frames *f, int type, Test test, Act act)
{
    each(
        f, type, [&](FrameObject *o) { return alive(o) && has_alterables(o) && test(o); }, act);
}

// Every living instance of a qualifier list, each member list selected
// whole in turn: newest first, list after list.
template <class Act> void each_alive_of(Frames *f, int qualifier, Act act)
{
    const QualifierList &q = f->qualifiers[qualifier];
    for (int n = 0; n < q.count; n++) {
        ObjectList &list = *q.lists[n];
        select_all(list);
        for (int i = list.items[0].next; i != 0; i = list.items[i].next) {
            FrameObject *obj = list.items[i].obj;
            if (alive(obj))
                act(obj);
        }
    }
}

// The same walks for actions that touch only the object they are given:
// they select nothing and make no instance. Each list is selected whole as
// the walk goes, by place in the list, so no step waits for the chain's
// next link.
template <class Act> void each_alive_plainly(ObjectList &list, Act act)
{
    ObjectListItem *items = list.items.data();
    const int size = int(list.items.size());
    items[0].next = size - 1;
    for (int i = size - 1; i >= 1; i--) {
        ask_ahead(items, i);
        items[i].next = i - 1;
        if (alive(items[i].obj))
            act(items[i].obj);
    }
}

// The selection each_alive_plainly leaves, without the walk.
inline void select_whole_by_place(ObjectList &list)
{
    ObjectListItem *items = list.items.data();
    const int size = int(list.items.size());
    items[0].next = size - 1;
    for (int i = size - 1; i >= 1; i--)
        items[i].next = i - 1;
}

template <class Act> void each_alive_of_plainly(Frames *f, int qualifier, Act act)
{
    const QualifierList &q = f->qualifiers[qualifier];
    for (int n = 0; n < q.count; n++)
        each_alive_plainly(*q.lists[n], act);
}

// The living instances of a type whose value letter holds exactly v.
template <class Act> void each_holding(Frames *f, int type, Letter letter, double v, Act act)
{
    each_alive(
        f, type, [=](FrameObject *o) { return val(o, letter) == v; }, act);
}

// The object a handle in an alterable value names while it is in its
// type's list, when its type passes is_type; else null (also for -1, 0 and
// NaN). An instance destroyed earlier in the tick stays in its list until
// the clean-up, so a selection by handle still finds it.
template <class IsType> FrameObject *listed_owner(double h, IsType is_type)
{
    FrameObject *obj = get_object_from_handle(h);
    if (obj == nullptr || !is_type(obj->type_id))
        return nullptr;
    return obj;
}

// The same, leaving out an object being destroyed.
template <class IsType> FrameObject *owner(double h, IsType is_type)
{
    FrameObject *obj = listed_owner(h, is_type);
    return alive(obj) ? obj : nullptr;
}

inline FrameObject *owner_of_type(double h, int type)
{
    return owner(h, [type](int id) { return id == type; });
}

inline FrameObject *listed_owner_of_type(double h, int type)
{
    return listed_owner(h, [type](int id) { return id == type; });
}

inline FrameObject *listed_owner_in_qualifier(double h, int list)
{
    return listed_owner(h, [list](int id) { return in_qualifier(list, id); });
}

// The living instances of a type whose value letter holds owner's handle:
// the parts (digits, petals) that belong to owner, newest first.
template <class Act>
void each_part(Frames *f, int type, Letter letter, FrameObject *owner, Act act)
{
    const double h = handle(owner);
    each_alive(
        f, type, [&](FrameObject *o) { return value(o, letter) == h; }, act);
}

// The first instance of qualifier list n, in its walk order (member types
// in list order, each newest first), that passes test; null when none.
// Instances destroyed earlier in the tick are still in their lists.
template <class Test> FrameObject *first_listed(ObjectList &list, Test test)
{
    for (size_t i = list.items.size() - 1; i >= 1; i--) {
        ask_ahead(list.items.data(), int(i));
        FrameObject *obj = list.items[i].obj;
        if (test(obj))
            return obj;
    }
    return nullptr;
}

template <class Test> FrameObject *first_listed_in_qualifier(Frames *f, int n, Test test)
{
    for (ObjectList **l = f->qualifiers[n].lists; l != nullptr && *l != nullptr; l++)
        if (FrameObject *obj = first_listed(**l, test))
            return obj;
    return nullptr;
}

// The same, leaving out instances being destroyed.
template <class Test> FrameObject *first_in_qualifier(Frames *f, int n, Test test)
{
    return first_listed_in_qualifier(f, n, [&](FrameObject *o) { return alive(o) && test(o); });
}

// The living object of the frame that a handle names, through the
// live-object registry: null for -1, 0, a number that is no living object's
// handle, an object being destroyed or one of another frame.
inline FrameObject *object_by_handle(Frames *f, double h)
{
    FrameObject *obj = get_object_from_handle(h);
    if (!alive(obj) || obj->frame != f)
        return nullptr;
    return obj;
}

// The living instance of qualifier list n that a handle names, found through
// the live-object registry instead of a walk: the same instance the walk
// would pick, since a handle names one object. Null as object_by_handle,
// and for an object outside the list.
inline FrameObject *qualifier_by_handle(Frames *f, int n, double h)
{
    FrameObject *obj = object_by_handle(f, h);
    if (obj == nullptr || !in_qualifier(n, obj->type_id))
        return nullptr;
    return obj;
}

// The instance of qualifier list n that a handle names while it is in its
// list, also when it was destroyed earlier in the tick; null for -1, 0, a
// number that names no object, one of another frame or outside the list.
inline FrameObject *listed_in_qualifier(Frames *f, int n, double h)
{
    FrameObject *obj = get_object_from_handle(h);
    if (obj == nullptr || obj->frame != f || !in_qualifier(n, obj->type_id))
        return nullptr;
    return obj;
}

// The alterable flag set on an object just before the sheet destroys it;
// most finders pass over objects that carry it.
constexpr int REMOVAL_MARK = 15;

inline bool marked(const FrameObject *obj)
{
    return flag(obj, REMOVAL_MARK);
}

// The splitter on "," the events share; null while there is none.
inline StringParser *comma_parser(Frames *f)
{
    return static_cast<StringParser *>(last(f, TYPE_STRINGPARSERCOMMA_33));
}

// Element n of the parser as a whole number: 0 for an empty element.
inline int element_int(StringParser *parser, int n)
{
    const std::string &text = parser->get_element(n);
    return saturate_cast<int>(fast_atof(text.data(), text.data() + text.size()));
}

// The palette colour of a cell text "x,y".
inline int cell_colour(Frames *f, const std::string &cell)
{
    StringParser *parser = comma_parser(f);
    if (parser == nullptr)
        return palette_colour(f, 0, 0);
    parser->set(cell);
    return palette_colour(f, element_int(parser, 1), element_int(parser, 2));
}

// The trigger-once rule, for an event whose other conditions hold at this
// tick: it acts unless they also held on the tick before. Its word
// (triggers.tsv) is rewritten either way.
inline bool acts_once(Frames *f, int word)
{
    uint32_t &stamp = f->trigger_once[word];
    const uint32_t now = uint32_t(f->update_count);
    const bool acts = stamp <= now;
    stamp = now + 2;
    return acts;
}

// The palette colour of the cell (x, y) the most recent script call returned
// as its first two results; a coordinate outside int names no cell.
inline int returned_palette_colour(Frames *f)
{
    const double x = LuaObject::get_int_return(1), y = LuaObject::get_int_return(2);
    if (!in_int_range(x) || !in_int_range(y))
        return 0;
    return palette_colour(f, int(x), int(y));
}

// The first result of the most recent script call as the events test it:
// only a boolean or the number 1 is true, only a boolean false, the number
// 0 or no result is false; any other number is neither.
enum class Truth { FALSE, TRUE, NEITHER };
inline Truth script_truth()
{
    // A boolean reads as 0 through the integer getter, a number as itself.
    bool truth = LuaObject::get_bool_return(1);
    const double number = LuaObject::get_int_return(1);
    if (!truth)
        return Truth::FALSE;
    return number == 0 || number == 1 ? Truth::TRUE : Truth::NEITHER;
}

} // namespace sheet

#endif
