// Written by hand: the steps of the draw order's table-driven events
// (tools/sheet/draworder.tsv, tools/sheet/buckets.tsv). Each step selects
// every instance of one family, keeps those its test passes and moves them,
// in selection order (newest first, qualifier lists list after list), to the
// back or the front of their layer, so the order of the calls is the order
// of the sort. Nothing is allocated: selections are the lists' own chains.
#ifndef WUVOLO_SHEET_DRAWORDER_H
#define WUVOLO_SHEET_DRAWORDER_H

#include "generated/frame1_1.h"
#include "selection.h"

namespace draworder
{

// Past a few thousand objects each object a walk down a list meets, and its
// values, is a miss the processor cannot guess: the object FAR places ahead
// is asked for, and for the one NEAR places ahead the lines of the values
// the walk will read (-1 for none). Always inlined: a call left standing to
// a function of prefetches alone is taken for one without effect and dropped.
#define DRAWORDER_ASK_AHEAD __attribute__((always_inline)) inline

// The fields of an object that the draw order reads and writes: its layer,
// flags, depth, alterables and ring links. A pool slot is not a whole number
// of lines, so these may start on the line after the object's first.
DRAWORDER_ASK_AHEAD void ask_for_object(const FrameObject *o)
{
    __builtin_prefetch(&o->layer);
    __builtin_prefetch(&o->next);
}

DRAWORDER_ASK_AHEAD void ask_ahead(const ObjectListItem *items, int i, int value,
                                   int value2 = -1, int value3 = -1)
{
    constexpr int FAR = 24, NEAR = 8;
    if (i > FAR)
        ask_for_object(items[i - FAR].obj);
    if (i <= NEAR)
        return;
    if (const Alterables *a = items[i - NEAR].obj->alterables)
        for (int v : {value, value2, value3})
            if (v >= 0)
                __builtin_prefetch(&a->values[v]);
}

// Selects every instance of list that has alterables and passes keep, newest
// first; true when any is left. The chain is what selecting all and then
// narrowing leaves, linked in one walk. A walk over many instances names
// the value keep reads first, to have it asked for ahead.
template <class Keep> bool select(ObjectList &list, Keep keep, int ask = -1)
{
    ObjectListItem *items = list.items.data();
    int prev = 0;
    for (int i = int(list.items.size()) - 1; i >= 1; i--) {
        if (ask >= 0)
            ask_ahead(items, i, ask);
        FrameObject *o = items[i].obj;
        if (o->alterables != nullptr && keep(o)) {
            items[prev].next = i;
            prev = i;
        }
    }
    items[prev].next = 0;
    return items[0].next != 0;
}

// The same over every list of a qualifier list.
template <class Keep> bool select(QualifierList &group, Keep keep, int ask = -1)
{
    bool any = false;
    for (int n = 0; n < group.count; n++)
        any = select(*group.lists[n], keep, ask) || any;
    return any;
}

// Acts on the current selection, in selection order.
template <class Act> void each_selected(ObjectList &list, Act act)
{
    for (int i = list.items[0].next; i != 0; i = list.items[i].next)
        act(list.items[i].obj);
}

template <class Act> void each_selected(QualifierList &group, Act act)
{
    for (int n = 0; n < group.count; n++)
        each_selected(*group.lists[n], act);
}

// Layer-value passes: the matches of one layer value and sublayer value to
// the back. Level_85 objects take part only while Q of DataSprite_252 is 0.
void layer_level(Frames *f, double sublayer, double layer_value);
void layer_decor(Frames *f, double sublayer, double layer_value);
void layer_tiles(Frames *f, double sublayer, double layer_value);
// The petals of one petal layer to the front.
void petals_to_front(Frames *f, double petal_layer);
// Depth buckets, while Q of DataSprite_252 is 1: the instances with Y in
// [from, to), O below 21 and alterable flag 22 as flag22 to the back.
void bucket_level(Frames *f, double from, double to, bool flag22);
void bucket_tiles(Frames *f, double from, double to, bool flag22);
void bucket_edges(Frames *f, double from, double to, bool flag22);
// After the buckets: Level_85 objects, then tile objects, of O 10 or less
// to the back.
void close_level(Frames *f);
void close_tiles(Frames *f);

// The steps' tables (written with the events from the same tables).
enum Family : uint8_t { LEVEL, DECOR, TILES, PETALS, EDGES };
struct LayerStep {
    uint16_t event;
    uint8_t family;
    double sublayer; // 0 for petals
    double value;
};
struct BucketStep {
    uint16_t event;
    uint8_t family;
    double from, to;
    bool flag22;
};
extern const LayerStep layer_steps[331];
extern const BucketStep bucket_steps[102];

// Events 3152 to 3482 (the layer-value passes and the petals), 3483 to 3587
// (the chosen objects, the buckets and the two closing events) and both
// together, which the event pass runs, each done at once: the same rings,
// selections and values as the events one by one, in one sort of the
// objects by their last move instead of one move per match. A layer whose
// order is already right is left alone; run together, an object the buckets
// move again is placed once, so a layer is renumbered at most once a tick.
void run_layer_passes(Frames *f);
void run_depth_buckets(Frames *f);
void run_draw_order(Frames *f);
// The draw order with the debug list's events and event 3595 after it, as
// the event pass runs them: the same orders, the objects event 3595 brings
// to the front left out of the sort before it.
void run_draw_order_to_overlay(Frames *f);

// Event 3595's steps to the front (the title prompt, the blocked marks, the
// extension object, the decorations) in one relink of each layer they
// change: a layer that already ends in them in that order is left alone.
void overlay_to_front(Frames *f);

} // namespace draworder

// Runs events first to last as the event pass runs them (a run it does at
// once, held whole by the range, at once) with every gate ignored; for tests
// and benchmarks. Defined with the pass in the generated frame.
void run_sheet_events(Frames *frame, int first, int last);

namespace draworder
{

} // namespace draworder

#endif
