// Written by hand: the steps of the draw order (see game/draworder/draworder.h), the
// event of the chosen objects before the buckets, the closing tile event and
// the overlay order that ends the draw order. No step tests visibility or
// the destroyed state: a dying object keeps its place in the sort.
#include "game/draworder/draworder.h"

#include "generated/frame1_1.h"
#include "game/spine/access.h"
#include "layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace sheet;
using draworder::ask_for_object;
using draworder::each_selected;
using draworder::select;

namespace
{

constexpr int TILE_GROUP = 10;   // qualifier list of the tile objects
constexpr int CHOSEN_GROUP = 0;  // qualifier list of the chosen objects
constexpr int EFFECTS = 6;       // qualifier list of the effect objects
constexpr int FLAG_FRONT = 16;   // effect objects kept out of the back step
constexpr int FLAG_ROW = 22;     // depth-bucket rows of their own
constexpr double TOP_LAYER_VALUE = 30.0; // the highest the layer-value passes sort

void move_selected_back(ObjectList &list)
{
    each_selected(list, [](FrameObject *o) { o->move_back(); });
}

void move_selected_front(ObjectList &list)
{
    each_selected(list, [](FrameObject *o) { o->move_front(); });
}

void move_selected_back(QualifierList &group)
{
    each_selected(group, [](FrameObject *o) { o->move_back(); });
}

// Taking part in the layer-value passes (value A above 0 and not 2) with
// this layer value and sublayer. The comparisons have no effects, so the
// rarest match, the layer value, is tested first.
inline bool in_layer(FrameObject *o, double sublayer, double layer_value)
{
    const double *v = o->alterables->values;
    return v[O] == layer_value && v[K] == sublayer && v[A] > 0.0 && v[A] != 2.0;
}

bool depth_mode(Frames *f)
{
    return value(f, TYPE_DATASPRITE_252, Q) == 1.0;
}

template <class Keep> void back_of_type(Frames *f, int type, Keep keep)
{
    if (select(f->instances[type], keep))
        move_selected_back(f->instances[type]);
}

template <class Keep> void back_of_tiles(Frames *f, Keep keep)
{
    if (select(f->qualifiers[TILE_GROUP], keep))
        move_selected_back(f->qualifiers[TILE_GROUP]);
}

// Past a few thousand objects each one met and each ring neighbour it is
// unlinked from is a miss; the walks that relink many ask for them a few
// objects ahead.
constexpr ptrdiff_t AHEAD = 8;

DRAWORDER_ASK_AHEAD void ask_for_relink(const FrameObject *o)
{
    if (o->prev != nullptr) {
        __builtin_prefetch(&o->prev->next);
        __builtin_prefetch(&o->next->prev);
    }
}

// Selects every instance of a list and moves each, newest first.
template <class Move> void move_all(Frames *f, int type, Move move)
{
    ObjectList &list = f->instances[type];
    select_all(list);
    ObjectListItem *items = list.items.data();
    for (int i = int(list.items.size()) - 1; i >= 1; i--) {
        if (i > 2 * AHEAD)
            ask_for_object(items[i - 2 * AHEAD].obj);
        if (i > AHEAD)
            ask_for_relink(items[i - AHEAD].obj);
        move(items[i].obj);
    }
}

void all_to_front(Frames *f, int type)
{
    move_all(f, type, [](FrameObject *o) { o->move_front(); });
}

void all_to_back(Frames *f, int type)
{
    move_all(f, type, [](FrameObject *o) { o->move_back(); });
}

// A single-instance step: the type's newest instance; none, nothing.
void newest_to_front(Frames *f, int type)
{
    if (FrameObject *o = f->instances[type].back)
        o->move_front();
}

} // namespace

namespace draworder
{

void layer_level(Frames *f, double sublayer, double layer_value)
{
    ObjectList &list = f->instances[TYPE_LEVEL_85];
    if (!select(list, [=](FrameObject *o) { return in_layer(o, sublayer, layer_value); }))
        return;
    // Read only once something matched; a missing holder reads NaN.
    if (value(f, TYPE_DATASPRITE_252, Q) != 0.0)
        return;
    move_selected_back(list);
}

void layer_decor(Frames *f, double sublayer, double layer_value)
{
    back_of_type(f, TYPE_LEVELDECOR_328, [=](FrameObject *o) {
        return val(o, M) == sublayer && val(o, N) == layer_value;
    });
}

void layer_tiles(Frames *f, double sublayer, double layer_value)
{
    back_of_tiles(f, [=](FrameObject *o) { return in_layer(o, sublayer, layer_value); });
}

namespace
{
// The petal passes run back to back, ring 30 down to ring 0, and nothing
// between them makes, takes or renumbers a petal. The first pass notes
// which of those rings have petals at all, so the passes of empty rings
// skip their walk and leave what an empty walk leaves: nothing selected.
// The last pass ends the note; a pass met on its own walks as ever.
constexpr int FIRST_RING = 30;
struct RingNote {
    bool valid = false;
    size_t listed = 0;
    bool has[FIRST_RING + 1] = {};
};
RingNote rings;
} // namespace

void petals_to_front(Frames *f, double petal_layer)
{
    ObjectList &list = f->instances[TYPE_FLOWERPETAL_266];
    if (petal_layer == double(FIRST_RING)) {
        rings = RingNote();
        rings.listed = list.items.size();
        const bool any = select(list, [](FrameObject *o) {
            const double ring = val(o, I);
            if (ring >= 0.0 && ring < double(FIRST_RING) && ring == double(int(ring)))
                rings.has[int(ring)] = true;
            return ring == double(FIRST_RING);
        });
        rings.valid = true;
        if (any)
            move_selected_front(list);
        return;
    }
    const bool noted = rings.valid && rings.listed == list.items.size() &&
                       petal_layer >= 0.0 && petal_layer < double(FIRST_RING) &&
                       petal_layer == double(int(petal_layer));
    if (petal_layer == 0.0)
        rings.valid = false;
    if (noted && !rings.has[int(petal_layer)]) {
        list.items[0].next = 0;
        return;
    }
    if (select(list, [=](FrameObject *o) { return val(o, I) == petal_layer; }))
        move_selected_front(list);
}

namespace
{
struct BucketRow {
    double from, to;
    bool flag22;
    bool operator()(FrameObject *o) const
    {
        return val(o, Y) >= from && val(o, Y) < to && val(o, O) < 21.0 &&
               flag(o, FLAG_ROW) == flag22;
    }
};
} // namespace

void bucket_level(Frames *f, double from, double to, bool flag22)
{
    if (depth_mode(f))
        back_of_type(f, TYPE_LEVEL_85, BucketRow{from, to, flag22});
}

void bucket_tiles(Frames *f, double from, double to, bool flag22)
{
    if (depth_mode(f))
        back_of_tiles(f, BucketRow{from, to, flag22});
}

void bucket_edges(Frames *f, double from, double to, bool flag22)
{
    if (depth_mode(f))
        back_of_type(f, TYPE_EDGE_75, BucketRow{from, to, flag22});
}

void close_level(Frames *f)
{
    if (depth_mode(f))
        back_of_type(f, TYPE_LEVEL_85, [](FrameObject *o) { return val(o, O) <= 10.0; });
}

void close_tiles(Frames *f)
{
    if (depth_mode(f))
        back_of_tiles(f, [](FrameObject *o) { return val(o, O) <= 10.0; });
}

// ---- the runs done at once -------------------------------------------------------

namespace
{

// One object's last move in a run and where it leaves it: the layer, then
// the moves to the back before those to the front, then the place from the
// back. Of two objects sent back the later sent is further back; of two
// brought forward the later is further forward. An object's time is its
// step, then its list's place in the step's qualifier list, then its place
// in the list's selection (newest first).
struct Move {
    uint64_t key;
    FrameObject *obj;
};

constexpr int LAYER_SHIFT = 49;
constexpr uint64_t FRONT_BIT = uint64_t(1) << 48;
constexpr uint64_t TIME_MASK = FRONT_BIT - 1;
constexpr size_t MAX_LAYERS = 128;

// Reused by every run, so a warm run allocates nothing. The last sort's
// moves as they came and as sorted are kept: a run with the same moves, as
// on a tick where nothing changed, takes the same order without sorting.
std::vector<Move> moves, sorted_moves, last_moves, last_sorted;
// The overlay's moves to the front, kept apart so the runs' last sort stays.
std::vector<Move> front_moves;

uint64_t move_time(int step, int list_pos, size_t list_size, int item)
{
    return uint64_t(step) << 38 | uint64_t(list_pos) << 24 | uint64_t(list_size - item);
}

// The frame's place of an object's layer.
uint64_t layer_slot(Frames *f, const Layer *layer)
{
    const size_t n = size_t(layer->index);
    if (n < f->layers.size() && &f->layers[n] == layer)
        return n;
    for (size_t i = 0; i < f->layers.size(); i++)
        if (&f->layers[i] == layer)
            return i;
    return MAX_LAYERS - 1;
}

// A move the single step would make; placeholders and background objects
// stay where they are. The move takes the layer's visibility, as the single
// moves do, here, where the walk has the object at hand.
void add_move(Frames *f, FrameObject *o, bool front, uint64_t time,
              std::vector<Move> *to = &moves)
{
    if ((o->flags & BACKGROUND) || o->prev == nullptr)
        return;
    // Stored only when it changes: a still object's line stays clean.
    const uint32_t flags =
        (o->flags & ~LAYER_VISIBLE) | (o->layer->visible ? uint32_t(LAYER_VISIBLE) : 0u);
    if (flags != o->flags)
        o->flags = flags;
    const uint64_t place = front ? FRONT_BIT | time : ~time & TIME_MASK;
    to->push_back(Move{layer_slot(f, o->layer) << LAYER_SHIFT | place, o});
}

// Sorts the moves by key, a byte at a time from the lowest; bytes every key
// shares are skipped.
void radix_sort_moves()
{
    sorted_moves.resize(moves.size());
    for (int shift = 0; shift < 64; shift += 8) {
        size_t count[257] = {};
        for (const Move &m : moves)
            count[((m.key >> shift) & 0xFF) + 1]++;
        if (std::find(count + 1, count + 257, moves.size()) != count + 257)
            continue;
        for (int b = 1; b < 257; b++)
            count[b] += count[b - 1];
        for (const Move &m : moves)
            sorted_moves[count[(m.key >> shift) & 0xFF]++] = m;
        moves.swap(sorted_moves);
    }
}

// The moves in their sorted order; *same when they are the last run's.
const std::vector<Move> &sort_moves(bool *same)
{
    *same = !moves.empty() && moves.size() == last_moves.size() &&
            std::memcmp(moves.data(), last_moves.data(), moves.size() * sizeof(Move)) == 0;
    if (*same)
        return last_sorted;
    last_moves = moves;
    radix_sort_moves();
    last_sorted = moves;
    return last_sorted;
}

// Each layer's ring as the last run left it, in the order of its moves: a
// run with the same moves finds a layer whose ring is unchanged since in
// the order those moves leave, without walking them.
struct PlacedLayer {
    const Layer *layer;
    uint64_t ring_stamp;
};
std::vector<PlacedLayer> placed, placed_now;

// The checks and relinks below meet the moved objects in sorted order,
// which is no order in memory: each asks for the object a few moves ahead,
// and the relink for that one's neighbours.
DRAWORDER_ASK_AHEAD void ask_for_move(const Move *m, ptrdiff_t ahead, const Move *first,
                                      const Move *last)
{
    if (ahead > 0 ? last - m > ahead : m - first >= -ahead)
        ask_for_object(m[ahead].obj);
}

// True when the layer already runs from the back through the back moves,
// then objects nobody moved, then the front moves.
// Each moved object's neighbour is read from the object itself rather than
// by following the chain, so the reads need not wait on each other.
bool in_place(Layer *layer, const Move *begin, const Move *front, const Move *end)
{
    if (begin != front) {
        if (layer->instances.back() != begin->obj)
            return false;
        for (const Move *m = begin + 1; m != front; m++) {
            ask_for_move(m, AHEAD, begin, front);
            if ((m - 1)->obj->next != m->obj)
                return false;
        }
    }
    if (end != front) {
        if (layer->instances.front() != (end - 1)->obj)
            return false;
        for (const Move *m = end - 1; m != front; m--) {
            ask_for_move(m, -AHEAD, front, end);
            if (m->obj->prev != (m - 1)->obj)
                return false;
        }
    }
    return true;
}

// The key step for count objects placed in room keys beyond the others. A
// single move takes a whole step past the end; a step as wide for each of
// thousands of objects brought to an end every tick, past objects single
// moves bring there between the runs, would climb the keys by thousands of
// steps a tick and renumber the layer every few ticks. A run takes at most
// a share of the room left, so the room lasts many ticks whatever the count.
constexpr uint64_t ROOM_SHARE = 256;
uint64_t spacing(uint64_t room, uint64_t count)
{
    const uint64_t even = room / (count + 1);
    return std::min<uint64_t>(
        Layer::KEY_STEP,
        std::max<uint64_t>(even / ROOM_SHARE, std::min<uint64_t>(even, 1)));
}

// Links the moved objects of one layer behind and in front of the others,
// with keys spaced as the single moves space them, or closer where spacing
// picks less, below the backmost and above the frontmost of the others.
// A layer whose objects all moved is numbered afresh along the moves, as a
// renumbering would number it, without walking its ring again.
void relink(Layer *layer, const Move *begin, const Move *front, const Move *end)
{
    for (const Move *k = begin; k != end; k++) {
        ask_for_move(k, 2 * AHEAD, begin, end);
        if (end - k > AHEAD)
            ask_for_relink((k + AHEAD)->obj);
        layer->unlink(k->obj);
    }
    if (layer->instances.empty()) {
        Layer::renumber_count++;
        uint64_t key, step;
        Layer::key_layout(size_t(end - begin), &key, &step);
        for (const Move *k = begin; k != end; k++, key += step) {
            layer->link_before(k->obj, layer->instances.end());
            k->obj->depth = uint32_t(key);
        }
        return;
    }
    const uint64_t below = layer->instances.back()->depth;
    const uint64_t above = layer->instances.front()->depth;
    const uint64_t backs = uint64_t(front - begin), fronts = uint64_t(end - front);
    const uint64_t back_step = spacing(below, backs);
    const uint64_t top = above < Layer::FRONT_LIMIT ? Layer::FRONT_LIMIT - 1 - above : 0;
    const uint64_t front_step = spacing(top, fronts);
    for (const Move *k = front; k != begin;) {
        ask_for_move(k - 1, -AHEAD, begin, front);
        FrameObject *o = (--k)->obj;
        layer->link_before(o, layer->instances.back());
        o->depth = uint32_t(below - back_step * uint64_t(front - k));
    }
    for (const Move *k = front; k != end; k++) {
        ask_for_move(k, AHEAD, front, end);
        layer->link_before(k->obj, layer->instances.end());
        k->obj->depth = uint32_t(above + front_step * uint64_t(k - front + 1));
    }
    if ((backs != 0 && back_step == 0) || (fronts != 0 && front_step == 0))
        layer->renumber();
}

// Puts every layer in the order the moves leave it.
void apply_moves()
{
    bool same;
    const std::vector<Move> &sorted = sort_moves(&same);
    const Move *m = sorted.data(), *all_end = m + sorted.size();
    placed_now.clear();
    while (m != all_end) {
        Layer *layer = m->obj->layer;
        const uint64_t slot = m->key >> LAYER_SHIFT;
        const Move *front = m, *end;
        while (front != all_end && (front->key >> LAYER_SHIFT) == slot && !(front->key & FRONT_BIT))
            front++;
        for (end = front; end != all_end && (end->key >> LAYER_SHIFT) == slot;)
            end++;
        // The frame's last slot gathers the objects of layers outside its
        // list, which may be more than one: never taken as placed.
        const size_t k = placed_now.size();
        const bool known = same && slot != MAX_LAYERS - 1 && k < placed.size() &&
                           placed[k].layer == layer && placed[k].ring_stamp == layer->ring_stamp;
        if (!known && !in_place(layer, m, front, end))
            relink(layer, m, front, end);
        placed_now.push_back(PlacedLayer{layer, layer->ring_stamp});
        m = end;
    }
    placed.swap(placed_now);
    moves.clear();
}

// Moves every layer's front moves, given in the order the single moves
// would make them (all in one layer but for a rare object elsewhere), as
// apply_moves does: a layer already ending in them in that order keeps its
// keys, so bringing the same objects forward tick after tick renumbers
// nothing, where the single moves would climb the keys every tick.
void apply_front_moves(std::vector<Move> &fronts)
{
    Move *m = fronts.data(), *all_end = m + fronts.size();
    if (std::any_of(m, all_end,
                    [m](const Move &k) { return k.obj->layer != m->obj->layer; }))
        std::stable_sort(m, all_end, [](const Move &a, const Move &b) {
            return a.key >> LAYER_SHIFT < b.key >> LAYER_SHIFT;
        });
    while (m != all_end) {
        Layer *layer = m->obj->layer;
        Move *end = m;
        while (end != all_end && end->obj->layer == layer)
            end++;
        if (!in_place(layer, m, m, end))
            relink(layer, m, m, end);
        m = end;
    }
    fronts.clear();
}

// Drops the moves of the objects that event 3595 brings to the front of
// their layers later in the tick, with nothing between that reads the
// order: where the run leaves them changes neither their place after it
// nor the order of the others, and a layer whose order is as last tick's is
// then found in place and left alone, instead of sending them back every
// tick for the overlay to bring forward again. Of the overlay's single
// instances, neither type is in a family of the run.
void leave_to_overlay()
{
    moves.erase(std::remove_if(moves.begin(), moves.end(),
                               [](const Move &m) {
                                   const int type = m.obj->type_id;
                                   return type == TYPE_LEVELDECOR_328 ||
                                          type == TYPE_INGAMEBLOCKED_237;
                               }),
                moves.end());
}

// Each type's families in a run and its list's place in the qualifier lists.
struct TypeFamilies {
    uint8_t mask[MAX_OBJECT_ID];
    uint16_t tile_pos[MAX_OBJECT_ID];
    uint16_t chosen_pos[MAX_OBJECT_ID];

    void clear() { std::fill(mask, mask + MAX_OBJECT_ID, uint8_t(0)); }
    void add(int type, int family) { mask[type] |= uint8_t(1u << family); }
    void add(Frames *f, QualifierList &group, int family, uint16_t *pos)
    {
        for (int n = 0; n < group.count; n++) {
            const ptrdiff_t type = group.lists[n] - f->instances;
            if (type >= 0 && type < MAX_OBJECT_ID) {
                add(int(type), family);
                pos[type] = uint16_t(n);
            }
        }
    }
    bool has(int type, int family) const { return (mask[type] >> family) & 1u; }
};
TypeFamilies families;
// The chosen objects' event's family, beside the table's.
constexpr int CHOSEN_FAMILY = EDGES + 1;

constexpr int NO_STEP = -1;
constexpr int LAYER_STEPS = int(sizeof(draworder::layer_steps) / sizeof(draworder::layer_steps[0]));
constexpr int BUCKET_STEPS =
    int(sizeof(draworder::bucket_steps) / sizeof(draworder::bucket_steps[0]));

// The layer steps by family, sublayer and whole layer value, built once from
// the table: a value the table lacks (a fraction, NaN, out of range) matches
// no step, as it equals no step's value.
struct LayerIndex {
    static constexpr int SUBLAYERS = 4, LOW = -10, VALUES = 41;
    double sublayers[SUBLAYERS];
    int sublayer_count = 0;
    int16_t step[PETALS + 1][SUBLAYERS][VALUES];
    int last[PETALS + 1];

    LayerIndex()
    {
        std::fill(&step[0][0][0], &step[0][0][0] + sizeof(step) / sizeof(int16_t), int16_t(NO_STEP));
        std::fill(last, last + PETALS + 1, NO_STEP);
        for (int n = 0; n < LAYER_STEPS; n++) {
            const draworder::LayerStep &s = draworder::layer_steps[n];
            const int z = int(s.value) - LOW;
            step[s.family][sublayer_slot(s.sublayer, true)][z] = int16_t(n);
            last[s.family] = n;
        }
    }
    int sublayer_slot(double s, bool add = false)
    {
        for (int i = 0; i < sublayer_count; i++)
            if (sublayers[i] == s)
                return i;
        if (!add)
            return -1;
        sublayers[sublayer_count] = s;
        return sublayer_count++;
    }
    int find(int family, double sublayer, double value)
    {
        if (!(value >= LOW && value < LOW + VALUES) || value != std::floor(value))
            return NO_STEP;
        const int slot = sublayer_slot(sublayer);
        return slot < 0 ? NO_STEP : step[family][slot][int(value) - LOW];
    }
};

LayerIndex &layer_index()
{
    static LayerIndex index;
    return index;
}

bool passes_a(FrameObject *o)
{
    const double a = o->alterables->values[A];
    return a > 0.0 && a != 2.0;
}

// Whether a layer step's selection keeps o.
inline bool layer_step_keeps(const draworder::LayerStep &s, FrameObject *o)
{
    switch (s.family) {
    case draworder::LEVEL:
    case draworder::TILES:
        return in_layer(o, s.sublayer, s.value);
    case draworder::DECOR:
        return val(o, M) == s.sublayer && val(o, N) == s.value;
    default:
        return val(o, I) == s.value;
    }
}

// The buckets' steps by family and whole part of Y, latest first, built once
// from the table.
struct BucketIndex {
    static constexpr int BINS = 10, PER_BIN = 8;
    int16_t rows[EDGES + 1][BINS][PER_BIN];
    int count[EDGES + 1][BINS] = {};
    int last[EDGES + 1];

    BucketIndex()
    {
        std::fill(last, last + EDGES + 1, NO_STEP);
        for (int n = BUCKET_STEPS - 1; n >= 0; n--) {
            const draworder::BucketStep &s = draworder::bucket_steps[n];
            if (last[s.family] == NO_STEP)
                last[s.family] = n;
            for (int bin = 0; bin < BINS; bin++)
                if (s.from < bin + 1 && s.to > bin && count[s.family][bin] < PER_BIN)
                    rows[s.family][bin][count[s.family][bin]++] = int16_t(n);
        }
    }
    // The last bucket step of family that takes o, or NO_STEP.
    int find(int family, FrameObject *o) const
    {
        const double *v = o->alterables->values;
        const double y = v[Y];
        if (!(y >= 0.0 && y < BINS) || !(v[O] < 21.0))
            return NO_STEP;
        const bool flag22 = (o->alterables->flags >> FLAG_ROW) & 1u;
        const int bin = int(y);
        for (int i = 0; i < count[family][bin]; i++) {
            const draworder::BucketStep &s = draworder::bucket_steps[rows[family][bin][i]];
            if (y >= s.from && y < s.to && s.flag22 == flag22)
                return rows[family][bin][i];
        }
        return NO_STEP;
    }
};

const BucketIndex &bucket_index()
{
    static const BucketIndex index;
    return index;
}

} // namespace

namespace
{
// The chosen objects' event, as written but for the moves: selects the
// objects whose U equals R and, unless R is 0, narrows them to O below 21
// and takes them out of the buckets; true when it moves any. Only in the
// depth-bucket mode.
bool choose(Frames *f)
{
    const double r = value(f, TYPE_DATASPRITE_252, R);
    QualifierList &group = f->qualifiers[CHOSEN_GROUP];
    if (!(select(group, [=](FrameObject *o) { return val(o, U) == r; }, U) && r != 0.0))
        return false;
    for (int n = 0; n < group.count; n++) {
        narrow(*group.lists[n], [](FrameObject *o) { return val(o, O) < 21.0; });
        each_selected(*group.lists[n], [](FrameObject *o) { val(o, Y) = -1.0; });
    }
    return true;
}

// Each list keeps the selection of the last layer-value or petal step that
// selected on it: the step of the type's families that comes last.
int last_selecting_step(int type)
{
    const LayerIndex &index = layer_index();
    int step = NO_STEP;
    for (int family : {LEVEL, DECOR, TILES, PETALS})
        if (families.has(type, family))
            step = std::max(step, index.last[family]);
    return step;
}

// In the depth mode the closing events select last on the Level_85 list and
// on every tile object's list, so what the bucket rows selected there is
// replaced and the walk links the closing selection itself. Only an edge
// list outside the tile objects keeps the selection of the edges' last row.
void leave_edge_selection(Frames *f)
{
    const BucketIndex &index = bucket_index();
    if (families.has(TYPE_EDGE_75, TILES) || index.last[EDGES] == NO_STEP)
        return;
    const draworder::BucketStep &s = bucket_steps[index.last[EDGES]];
    select(f->instances[TYPE_EDGE_75], BucketRow{s.from, s.to, s.flag22});
}

// Steps of a run, in the order of their events: the layer-value and petal
// steps, then the chosen objects' event, the bucket rows and the two closing
// events.
constexpr int CHOSEN_STEP = LAYER_STEPS;
constexpr int FIRST_BUCKET_STEP = CHOSEN_STEP + 1;
constexpr int CLOSE_LEVEL_STEP = FIRST_BUCKET_STEP + BUCKET_STEPS;
constexpr int CLOSE_TILES_STEP = CLOSE_LEVEL_STEP + 1;
static_assert(CLOSE_TILES_STEP < (1 << 10), "a step fits the move time's ten bits");

// Which of a type's families take part in a run, read once per type.
struct TypeSteps {
    bool level_layers, decor, petal, tile_layers; // the layer-value steps
    bool level_buckets, edge, tile_buckets;       // the buckets
    int tile_pos;
};

// One object's last step of the layer-value passes and petals, or NO_STEP.
inline int last_layer_step(LayerIndex &index, const TypeSteps &t, FrameObject *o, int *pos)
{
    const double *v = o->alterables->values;
    int step = NO_STEP;
    if (t.decor)
        step = index.find(DECOR, v[M], v[N]);
    if (t.petal)
        step = std::max(step, index.find(PETALS, 0.0, v[I]));
    if ((t.level_layers || t.tile_layers) && passes_a(o)) {
        if (t.level_layers)
            step = std::max(step, index.find(LEVEL, v[K], v[O]));
        const int tile = t.tile_layers ? index.find(TILES, v[K], v[O]) : NO_STEP;
        if (tile > step) {
            step = tile;
            *pos = t.tile_pos;
        }
    }
    return step;
}

// One object's last step of the buckets and the closing events, or NO_STEP.
inline int last_bucket_step(const BucketIndex &index, const TypeSteps &t, FrameObject *o, int *pos)
{
    int step = NO_STEP;
    auto later = [&](int b, int list_pos) {
        if (b > step) {
            step = b;
            *pos = list_pos;
        }
    };
    auto bucket = [&](int family) {
        const int b = index.find(family, o);
        return b == NO_STEP ? NO_STEP : FIRST_BUCKET_STEP + b;
    };
    const bool low = o->alterables->values[O] <= 10.0;
    if (t.level_buckets)
        later(low ? CLOSE_LEVEL_STEP : bucket(LEVEL), 0);
    if (t.edge)
        later(bucket(EDGES), 0);
    if (t.tile_buckets)
        later(low ? CLOSE_TILES_STEP : bucket(TILES), t.tile_pos);
    return step;
}

// What a type's walk of the layer-value passes gave, kept for the next run:
// the walk reads only the values A, I, K, M, N and O, which the watched
// changes count, the list's instances, which they count too, and inputs
// from outside the type (the mode, Q, the frame's layers and their
// visibility), so a list whose count and inputs are as then gives the same
// moves and the same selection without being walked. The buckets read
// more (Y, U, R, the rows' flag) and write Y: in the depth mode nothing is
// kept.
constexpr uint32_t WALKED_VALUES = 1u << A | 1u << I | 1u << K | 1u << M | 1u << N | 1u << O;

struct TypeWalk {
    uint64_t inputs = 0; // the run inputs' number it was walked under; 0 none
    uint64_t count = 0;  // the type's watched changes then
    size_t size = 0;     // its list's length then
    bool chained = false;
    std::vector<Move> moves;
    std::vector<int32_t> chain; // the selection it left, by list place
};
TypeWalk type_walks[MAX_OBJECT_ID];

// The inputs of a run from outside the types, and their number: a new
// number whenever any of them is not as in the run before.
struct RunInputs {
    const Frames *frame = nullptr;
    bool levels_move = false;
    uint64_t layer_moves = 0;
    std::vector<const Layer *> layers;
    std::vector<char> visible;
    uint64_t number = 0;

    uint64_t now(Frames *f, bool levels)
    {
        bool same = number != 0 && frame == f && levels_move == levels &&
                    layer_moves == watched_changes.layer_moves &&
                    layers.size() == f->layers.size();
        for (size_t i = 0; same && i < layers.size(); i++)
            same = layers[i] == &f->layers[i] && visible[i] == char(f->layers[i].visible);
        if (!same) {
            number++;
            frame = f;
            levels_move = levels;
            layer_moves = watched_changes.layer_moves;
            layers.clear();
            visible.clear();
            for (size_t i = 0; i < f->layers.size(); i++) {
                layers.push_back(&f->layers[i]);
                visible.push_back(char(f->layers[i].visible));
            }
        }
        return number;
    }
};
RunInputs run_inputs;

// The layer-value passes with the petals, the depth buckets (in their mode)
// or both, one after the other as the events run them: every object's last
// move decides its place, in one sort.
void run_steps(Frames *f, bool layers, bool buckets, bool overlay_follows = false)
{
    const bool depth = buckets && depth_mode(f);
    if (!layers && !depth)
        return;
    LayerIndex &layer_steps_of = layer_index();
    const BucketIndex &bucket_steps_of = bucket_index();
    const bool levels_move = value(f, TYPE_DATASPRITE_252, Q) == 0.0;
    families.clear();
    if (depth && choose(f))
        families.add(f, f->qualifiers[CHOSEN_GROUP], CHOSEN_FAMILY, families.chosen_pos);
    families.add(f, f->qualifiers[TILE_GROUP], TILES, families.tile_pos);
    families.add(TYPE_LEVEL_85, LEVEL);
    families.add(TYPE_LEVELDECOR_328, DECOR);
    families.add(TYPE_FLOWERPETAL_266, PETALS);
    families.add(TYPE_EDGE_75, EDGES);
    // Kept walks stand only for a run of the layer-value passes alone.
    const bool keep = layers && !depth;
    uint64_t inputs = 0;
    if (keep) {
        watched_changes.values |= WALKED_VALUES;
        inputs = run_inputs.now(f, levels_move);
    }
    int16_t selecting_step[MAX_OBJECT_ID];
    for (int type = 0; type < MAX_OBJECT_ID; type++)
        selecting_step[type] = int16_t(layers ? last_selecting_step(type) : NO_STEP);
    for (int type = 0; type < MAX_OBJECT_ID; type++) {
        if (families.mask[type] == 0)
            continue;
        const bool level = families.has(type, LEVEL), tile = families.has(type, TILES);
        const TypeSteps t{layers && level && levels_move,
                          layers && families.has(type, DECOR),
                          layers && families.has(type, PETALS),
                          layers && tile,
                          depth && level,
                          depth && families.has(type, EDGES),
                          depth && tile,
                          families.tile_pos[type]};
        if (!(t.level_layers || t.decor || t.petal || t.tile_layers || t.level_buckets || t.edge ||
              t.tile_buckets || families.has(type, CHOSEN_FAMILY)))
            continue;
        ObjectList &list = f->instances[type];
        ObjectListItem *items = list.items.data();
        TypeWalk &walked = type_walks[type];
        const uint64_t count = watched_changes.counts[type];
        if (keep && walked.inputs == inputs && walked.count == count &&
            walked.size == list.items.size()) {
            moves.insert(moves.end(), walked.moves.begin(), walked.moves.end());
            if (walked.chained) {
                int chained = 0;
                for (int32_t i : walked.chain) {
                    items[chained].next = i;
                    chained = i;
                }
                items[chained].next = 0;
                selecting_step[type] = NO_STEP;
            }
            continue;
        }
        const size_t first_move = moves.size();
        walked.chain.clear();
        // The chosen event's selection runs newest first, as this walk.
        int next_chosen = families.has(type, CHOSEN_FAMILY) ? items[0].next : 0;
        // The selection the steps leave is linked on the way, behind the
        // walk, so the chosen links are read before they are written: the
        // closing events' in the depth mode, else the last layer step's.
        const bool close_chain = depth && (level || tile);
        const int chain_step = layers && !close_chain ? selecting_step[type] : NO_STEP;
        int chained = 0;
        for (int i = int(list.items.size()) - 1; i >= 1; i--) {
            // The values the steps read: A; I to O; in the depth mode Y with the flags.
            ask_ahead(items, i, A, O, depth ? Y : -1);
            FrameObject *o = items[i].obj;
            if (o->alterables == nullptr)
                continue; // in no selection
            int step = NO_STEP, pos = 0;
            if (layers)
                step = last_layer_step(layer_steps_of, t, o, &pos);
            if (i == next_chosen) {
                step = CHOSEN_STEP;
                pos = families.chosen_pos[type];
                next_chosen = items[i].next;
            }
            if (close_chain ? o->alterables->values[O] <= 10.0
                            : chain_step != NO_STEP && layer_step_keeps(layer_steps[chain_step], o)) {
                items[chained].next = i;
                chained = i;
                if (keep)
                    walked.chain.push_back(i);
            }
            if (depth) {
                int bucket_pos = 0;
                const int b = last_bucket_step(bucket_steps_of, t, o, &bucket_pos);
                if (b > step) {
                    step = b;
                    pos = bucket_pos;
                }
            }
            if (step != NO_STEP)
                add_move(f, o, step < LAYER_STEPS && layer_steps[step].family == PETALS,
                         move_time(step, pos, list.items.size(), i));
        }
        if (close_chain || chain_step != NO_STEP) {
            items[chained].next = 0;
            selecting_step[type] = NO_STEP;
        }
        walked.inputs = keep ? inputs : 0;
        if (keep) {
            walked.count = count;
            walked.size = list.items.size();
            walked.chained = chain_step != NO_STEP;
            walked.moves.assign(moves.begin() + ptrdiff_t(first_move), moves.end());
        }
    }
    if (overlay_follows)
        leave_to_overlay();
    apply_moves();
    // The lists the walk passed by get their selection as the steps leave it.
    for (int type = 0; type < MAX_OBJECT_ID && layers; type++)
        if (selecting_step[type] != NO_STEP) {
            const draworder::LayerStep &s = layer_steps[selecting_step[type]];
            select(f->instances[type], [&](FrameObject *o) { return layer_step_keeps(s, o); });
        }
    if (depth)
        leave_edge_selection(f);
}

} // namespace

namespace
{
// The moves to the front, noted in the order they would be made.
void newest_to_front_at_once(Frames *f, int type)
{
    if (FrameObject *o = f->instances[type].back)
        add_move(f, o, true, front_moves.size(), &front_moves);
}

void all_to_front_at_once(Frames *f, int type)
{
    move_all(f, type, [f](FrameObject *o) {
        add_move(f, o, true, front_moves.size(), &front_moves);
    });
}
} // namespace

void overlay_to_front(Frames *f)
{
    newest_to_front_at_once(f, TYPE_TITLEPRESSANYKEY_235);
    all_to_front_at_once(f, TYPE_INGAMEBLOCKED_237);
    newest_to_front_at_once(f, TYPE_TUVOEXTENSION_318);
    all_to_front_at_once(f, TYPE_LEVELDECOR_328);
    apply_front_moves(front_moves);
}

void run_layer_passes(Frames *f)
{
    run_steps(f, true, false);
}

void run_depth_buckets(Frames *f)
{
    run_steps(f, false, true);
}

void run_draw_order(Frames *f)
{
    run_steps(f, true, true);
}

void run_draw_order_to_overlay(Frames *f)
{
    run_steps(f, true, true, true);
    // The debug list's events (3588 to 3594) between, which show, hide and
    // place the list and destroy its markers: none moves or reads an
    // object's place in its layer.
    f->event_func_3588();
    f->event_func_3589();
    f->event_func_3590();
    f->event_func_3591();
    f->event_func_3592();
    f->event_func_3593();
    f->event_func_3594();
    overlay_to_front(f);
}

} // namespace draworder

// The chosen objects (U equal to R) to the back, out of the buckets.
void Frames::event_func_3483()
{
    if (!depth_mode(this))
        return;
    const double r = value(this, TYPE_DATASPRITE_252, R);
    QualifierList &group = qualifiers[CHOSEN_GROUP];
    if (!select(group, [=](FrameObject *o) { return val(o, U) == r; }))
        return;
    if (r == 0.0) // a NaN passes
        return;
    for (int n = 0; n < group.count; n++) {
        ObjectList &list = *group.lists[n];
        narrow(list, [](FrameObject *o) { return val(o, O) < 21.0; });
        each_selected(list, [](FrameObject *o) {
            o->move_back();
            val(o, Y) = -1.0;
        });
    }
}

void Frames::event_func_3587()
{
    draworder::close_tiles(this);
}

void Frames::event_func_3595()
{
    draworder::overlay_to_front(this);
}

void Frames::event_func_3596()
{
    ObjectList &effects = instances[TYPE_BACKGROUNDEFFECT_179];
    select_all(effects);
    each_selected(effects, [](FrameObject *o) {
        o->move_back();
        // The turn is summed in double and stored in single precision.
        o->set_angle(float(double(o->get_angle()) + value(o, F)), 0);
    });
    all_to_back(this, TYPE_LEVELPARTICLE_224);
    newest_to_front(this, TYPE_HUDPRIZECOUNTSLASH_217);
    all_to_front(this, TYPE_HUDPRIZE_211);
    all_to_front(this, TYPE_HUDCLEAR_274);
    all_to_front(this, TYPE_HUDCOUNTER_285);
    all_to_front(this, TYPE_FLOWERCENTER_267);
    // A tile object whose layer value lies above all the passes sort (a
    // map's player) stands in front of the flowers too, which the petal
    // passes and the step above bring forward every tick.
    if (select(qualifiers[TILE_GROUP], [](FrameObject *o) { return val(o, O) > TOP_LAYER_VALUE; }))
        each_selected(qualifiers[TILE_GROUP], [](FrameObject *o) { o->move_front(); });
}

void Frames::event_func_3597()
{
    ObjectList &blobs = instances[TYPE_TRANSITIONBLOB_89];
    select_all(blobs);
    each_selected(blobs, [](FrameObject *o) {
        o->set_angle(o->get_angle() + 1.0f, 0);
        o->move_front();
    });
    all_to_front(this, TYPE_TRANSITIONBIGBLOB_229);
    ObjectList &icons = instances[TYPE_HUDCOMPLETIONICON_342];
    select_all(icons);
    each_selected(icons, [](FrameObject *o) { o->set_direction(to_int(value(o, A)), true); });
    all_to_back(this, TYPE_SIGNPOST_349);
    all_to_front(this, TYPE_EDITORTOOLINDICATOR_355);
    all_to_back(this, TYPE_EDITORSELECTION_356);
    all_to_front(this, TYPE_TUTORIALARROWBASE_361);
    all_to_front(this, TYPE_TUTORIALARROWSIDE_362);
    all_to_front(this, TYPE_EDITORMULTIDIR_360);
    newest_to_front(this, TYPE_EDITORDIRECTION_238);
}

void Frames::event_func_3598()
{
    QualifierList &group = qualifiers[EFFECTS];
    if (select(group, [](FrameObject *o) { return !flag(o, FLAG_FRONT); }))
        move_selected_back(group);
}
