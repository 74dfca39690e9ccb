/*
 * Decides which game objects touch and narrows the events' selections to those that do. A
 * selection is a chain threaded through a list's items: slot 0 is the head, next names the
 * following slot, and 0 ends it. The list overlap tests unlink items that missed, the negated
 * tests only read, and the collision triggers look at whole lists and call a handler for new
 * contacts. List against list goes through a grid of cells, or through a nested walk when a list
 * occurs twice; both end in pair_hits.
 */
#include "overlap.h"

#include "collision.h"
#include "movement.h"
#include "objects/active.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <vector>

namespace
{

// The operands are not interchangeable: DESTROYING rules out q but not p, so swapping them can
// change the answer. The cheap checks come first and collide runs last.
bool pair_hits(FrameObject *p, FrameObject *q)
{
    if (p == q)
        return false;
    if (p->flags & (INACTIVE | DISABLE_COL))
        return false;
    if (q->flags & (DESTROYING | INACTIVE | DISABLE_COL))
        return false;
    if (p->layer != q->layer)
        return false;
    if (p->collision == nullptr || q->collision == nullptr)
        return false;
    return collide(p->collision, q->collision);
}

// With record set, each side's movement is given the other object; a side without a movement is
// skipped.
bool hits(FrameObject *p, FrameObject *q, bool record)
{
    if (!pair_hits(p, q))
        return false;
    if (record) {
        if (p->movement != nullptr)
            p->movement->add_collision(q);
        if (q->movement != nullptr)
            q->movement->add_collision(p);
    }
    return true;
}

// A single list as a null-terminated operand.
struct One {
    // The second element is the null that ends the operand. The array lives inside One, so a
    // pointer to it is good only while the One exists; a temporary in a call's arguments lasts
    // until that call returns.
    ObjectList *lists[2];
    explicit One(ObjectList &list) : lists{&list, nullptr} {}
};

bool any_instances(ObjectList *const *lists)
{
    for (; *lists != nullptr; lists++) {
        if (!(*lists)->empty())
            return true;
    }
    return false;
}

// Scratch of the queries, reused so that a query allocates nothing once it
// has grown; main thread only, and no query runs inside another.
std::vector<uint64_t> mark_bits;
std::vector<ObjectList *> list_scratch;

// Sorts the list pointers of both operands together, so equal ones become neighbours. A list that
// occurs twice inside one operand counts too.
bool shares_a_list(ObjectList *const *a, ObjectList *const *b)
{
    list_scratch.clear();
    for (; *a != nullptr; a++)
        list_scratch.push_back(*a);
    for (; *b != nullptr; b++)
        list_scratch.push_back(*b);
    std::sort(list_scratch.begin(), list_scratch.end());
    return std::adjacent_find(list_scratch.begin(), list_scratch.end()) !=
           list_scratch.end();
}

// The walk as the condition is defined: each selected outer item against
// the marked operand's chain, unlinking the marked operand's shapeless
// items while it is walked; then the marked operand keeps its hit items.
bool overlap_walk(ObjectList *const *outer, ObjectList *const *marked, bool outer_is_p,
                  bool record)
{
    // Leaves before the outer chains are touched, so the outer selection stays as it was.
    if (!any_instances(marked))
        return false;
    size_t total = 0;
    for (ObjectList *const *l = marked; *l != nullptr; l++)
        total += (*l)->size();
    mark_bits.assign((total + 63) / 64, 0);
    bool any = false;
    for (ObjectList *const *l = outer; *l != nullptr; l++) {
        ObjectListItem *items = (*l)->items.data();
        int prev = 0;
        for (int i = items[0].next; i != 0;) {
            // Taken before the inner walk, which may relink this very chain when the list stands
            // on both sides.
            int next = items[i].next;
            FrameObject *o = items[i].obj;
            bool hit = false;
            if (o->collision != nullptr) {
                size_t base = 0;
                for (ObjectList *const *m = marked; *m != nullptr; m++) {
                    ObjectListItem *mitems = (*m)->items.data();
                    int mprev = 0;
                    for (int j = mitems[0].next; j != 0;) {
                        int mnext = mitems[j].next;
                        FrameObject *q = mitems[j].obj;
                        if (q->collision == nullptr) {
                            mitems[mprev].next = mnext;
                            j = mnext;
                            continue;
                        }
                        mprev = j;
                        if (outer_is_p ? hits(o, q, record) : hits(q, o, record)) {
                            hit = true;
                            // Slots count from 1 and the lists are laid end to end: slot 3 of a
                            // list that follows one of 64 items gets bit 64 + 3 - 1 = 66, which is
                            // bit 2 of word 1.
                            size_t bit = base + size_t(j) - 1;
                            mark_bits[bit / 64] |= uint64_t(1) << (bit % 64);
                        }
                        j = mnext;
                    }
                    base += (*m)->size();
                }
            }
            if (hit) {
                prev = i;
                any = true;
            } else {
                items[prev].next = next;
            }
            i = next;
        }
    }
    // After a complete miss the outer chains are empty, and the marked ones, unless shared, have
    // lost at most their shapeless items.
    if (!any)
        return false;
    size_t base = 0;
    for (ObjectList *const *m = marked; *m != nullptr; m++) {
        ObjectListItem *mitems = (*m)->items.data();
        int mprev = 0;
        // An unlinked item keeps its own next, so the step still finds the rest of the chain.
        for (int j = mitems[0].next; j != 0; j = mitems[j].next) {
            size_t bit = base + size_t(j) - 1;
            if (mark_bits[bit / 64] & (uint64_t(1) << (bit % 64)))
                mprev = j;
            else
                mitems[mprev].next = mitems[j].next;
        }
        base += (*m)->size();
    }
    return true;
}

// The same selections with the marked operand bucketed by the layer grid's
// 256-pixel cells. A pair whose boxes fail collide's box test never hits,
// so each outer item is tested only against the marked items of its cells
// whose boxes pass it, in the marked chain order: the hit pairs come out in
// the walk's order, which the recording forms rely on.
struct Entry {
    int x1, y1, x2, y2;
    Layer *layer;
    FrameObject *obj;
    bool live; // not stopped by its flags
    bool hit;
};

// An entry's index is its place in its operand's chains, in walking order; keep_hits and the
// sorting of candidates rely on that.
std::vector<Entry> outer_entries, marked_entries;
// Each cell's live marked entries in bands of 32 rows by their y1, each
// band sorted by x1, the boxes kept beside their entry number so the scan
// reads one run of memory: band b (cell c = b / BANDS) holds
// cell_items[cell_start[b] .. cell_start[b + 1]).
struct CellItem {
    int x1, y1, x2, y2;
    int entry;
};
std::vector<int> cell_start, cell_fill, by_x;
std::vector<CellItem> cell_items;
// The greatest box width in each band and height in each cell, INT64_MIN where nothing was put; 64
// bits because the difference of two ints may not fit an int.
std::vector<int64_t> band_widest, cell_tallest;
const int BANDS = 8;
// For each marked entry, the serial of the outer item that last met it; a new serial makes the old
// marks stale without clearing them.
std::vector<uint32_t> seen_by;
std::vector<int> candidates;

// Copies the selected items that have a shape, in chain order, and unlinks the others. An item
// stopped by its flags still gets an entry, because keep_hits needs one for each item left in the
// chain.
void gather(ObjectList *const *lists, std::vector<Entry> &entries, uint32_t stop)
{
    for (; *lists != nullptr; lists++) {
        ObjectListItem *items = (*lists)->items.data();
        int prev = 0;
        for (int i = items[0].next; i != 0; i = items[i].next) {
            FrameObject *obj = items[i].obj;
            CollisionBase *shape = obj->collision;
            if (shape == nullptr) {
                items[prev].next = items[i].next;
                continue;
            }
            prev = i;
            entries.push_back(Entry{shape->aabb[0], shape->aabb[1], shape->aabb[2],
                                    shape->aabb[3], obj->layer, obj,
                                    (obj->flags & stop) == 0, false});
        }
    }
}

// Walks the same chains as gather, taking the entries in step, so the chains must not have changed
// since. k runs on across the lists.
void keep_hits(ObjectList *const *lists, const std::vector<Entry> &entries)
{
    size_t k = 0;
    for (; *lists != nullptr; lists++) {
        ObjectListItem *items = (*lists)->items.data();
        int prev = 0;
        for (int i = items[0].next; i != 0; i = items[i].next) {
            if (entries[k++].hit)
                prev = i;
            else
                items[prev].next = items[i].next;
        }
    }
}

// The cells a box can meet another box in. A box of no size or a reversed
// one still passes the box test against a box around it, so the span runs
// from the lower to the higher of the two edges on each axis; any two boxes
// that pass the test share a cell of their spans.
struct Cells {
    int columns, rows;
    // Truncates, then clamps to the grid: with 3 columns, 600 gives 2, 900 gives 3 and so 2, and
    // -300 gives -1 and so 0. A larger coordinate never gets a smaller cell, so boxes that overlap
    // off the grid still share one.
    int cell(int v, int n) const { return std::max(0, std::min(v / 256, n - 1)); }
    // Bands only order the items of a cell, so clamping keeps them exact.
    static int band(int64_t y, int cy)
    {
        // Distance from the top of cell row cy: y = 300 in row 1 is 44, band 1. Anything above the
        // cell goes to band 0, and anything from 224 on to band 7.
        int64_t d = y - int64_t(cy) * 256;
        return d < 0 ? 0 : int(std::min<int64_t>(d / 32, BANDS - 1));
    }
    // Fills r with first column, first row, last column, last row, ends included. A box from (200,
    // 10) to (530, 40) on a grid at least 3 columns wide gives 0, 0, 2, 0.
    void span(const Entry &e, int r[4]) const
    {
        r[0] = cell(std::min(e.x1, e.x2), columns);
        r[2] = cell(std::max(e.x1, e.x2), columns);
        r[1] = cell(std::min(e.y1, e.y2), rows);
        r[3] = cell(std::max(e.y1, e.y2), rows);
    }
};

// A counting sort: the first pass counts the items of each band, the second deals them out. A box
// is stored in each cell it spans, so cell_items can be longer than marked_entries. Both passes
// must work out the same cells and bands, or the places counted would not match those filled.
void bucket_marked(const Cells &cells)
{
    const size_t n = size_t(cells.columns) * size_t(cells.rows) * BANDS;
    cell_start.assign(n + 1, 0);
    band_widest.assign(n, INT64_MIN);
    cell_tallest.assign(n / BANDS, INT64_MIN);
    by_x.clear();
    for (size_t k = 0; k < marked_entries.size(); k++) {
        if (!marked_entries[k].live)
            continue;
        by_x.push_back(int(k));
        int r[4];
        cells.span(marked_entries[k], r);
        for (int cy = r[1]; cy <= r[3]; cy++)
            for (int cx = r[0]; cx <= r[2]; cx++)
                cell_start[size_t(cx + cy * cells.columns) * BANDS +
                           size_t(Cells::band(marked_entries[k].y1, cy)) + 1]++;
    }
    // Counts were stored one place up, so the running sum turns them into starts: counts 2, 0, 3
    // become 0, 2, 2, 5, the last being the total.
    for (size_t c = 0; c < n; c++)
        cell_start[c + 1] += cell_start[c];
    // Dealing out in x1 order leaves each band sorted after a single sort; the index settles ties.
    std::sort(by_x.begin(), by_x.end(), [](int a, int b) {
        return marked_entries[size_t(a)].x1 < marked_entries[size_t(b)].x1 ||
               (marked_entries[size_t(a)].x1 == marked_entries[size_t(b)].x1 && a < b);
    });
    cell_items.resize(size_t(cell_start[n]));
    cell_fill.assign(cell_start.begin(), cell_start.end() - 1);
    for (int k : by_x) {
        const Entry &e = marked_entries[size_t(k)];
        int r[4];
        cells.span(e, r);
        for (int cy = r[1]; cy <= r[3]; cy++)
            for (int cx = r[0]; cx <= r[2]; cx++) {
                size_t c = size_t(cx + cy * cells.columns);
                size_t b = c * BANDS + size_t(Cells::band(e.y1, cy));
                cell_items[size_t(cell_fill[b]++)] = CellItem{e.x1, e.y1, e.x2, e.y2, k};
                band_widest[b] = std::max(band_widest[b], int64_t(e.x2) - e.x1);
                cell_tallest[c] = std::max(cell_tallest[c], int64_t(e.y2) - e.y1);
            }
    }
}

// Snapshots both operands, buckets the marked one, confirms the likely pairs with hits, and only
// then narrows the chains to the hits. The operands must not share a list, since each side's
// entries have to match a chain of its own.
bool overlap_buckets(ObjectList *const *outer, ObjectList *const *marked, bool outer_is_p,
                     bool record)
{
    if (!any_instances(marked))
        return false;
    // The flags pair_hits tests for each role, so an entry that is not live could not have hit
    // anyway.
    const uint32_t p_stop = INACTIVE | DISABLE_COL;
    const uint32_t q_stop = DESTROYING | INACTIVE | DISABLE_COL;
    outer_entries.clear();
    marked_entries.clear();
    gather(outer, outer_entries, outer_is_p ? p_stop : q_stop);
    // The marked operand is only walked (and loses its shapeless items)
    // when some outer item has a shape.
    if (!outer_entries.empty())
        gather(marked, marked_entries, outer_is_p ? q_stop : p_stop);

    Cells cells{1, 1};
    // The first outer item's grid serves entries of other layers too: it only sets the bucketing,
    // and both boxes of a pair go through the same cells. Layers are compared later.
    if (!outer_entries.empty() && outer_entries[0].layer != nullptr) {
        const UniformGrid &grid = outer_entries[0].layer->grid;
        cells = Cells{std::max(grid.width, 1), std::max(grid.height, 1)};
    }
    bucket_marked(cells);
    seen_by.assign(marked_entries.size(), 0);

    bool any = false;
    uint32_t serial = 0;
    for (Entry &o : outer_entries) {
        serial++;
        if (!o.live)
            continue;
        int r[4];
        cells.span(o, r);
        candidates.clear();
        for (int cy = r[1]; cy <= r[3]; cy++) {
            for (int cx = r[0]; cx <= r[2]; cx++) {
                size_t c = size_t(cx + cy * cells.columns);
                // Skipping an empty cell also keeps its INT64_MIN out of the subtraction below,
                // which could overflow.
                if (cell_tallest[c] == INT64_MIN)
                    continue;
                // y2 <= y1 + tallest and x2 <= x1 + widest: a box with
                // y1 <= o.y1 - tallest or x1 <= o.x1 - widest cannot reach
                // past o's top or left edge.
                int b0 = Cells::band(int64_t(o.y1) - cell_tallest[c] + 1, cy);
                // With o from y 300 to 340, cell row 1 and a tallest box of 40, b0 is the band of
                // 261, 0, and b1 the band of 339, 2, so bands 0 to 2 are read.
                int b1 = Cells::band(int64_t(o.y2) - 1, cy);
                for (int band = b0; band <= b1; band++) {
                    size_t b = c * BANDS + size_t(band);
                    const CellItem *first = cell_items.data() + cell_start[b];
                    const CellItem *last = cell_items.data() + cell_start[b + 1];
                    if (first == last)
                        continue;
                    int64_t lowest = int64_t(o.x1) - band_widest[b];
                    // The first item with x1 above lowest. With o.x1 = 500 and a widest box of 64,
                    // lowest is 436; a box starting there ends at 500 at the latest and fails the
                    // strict test.
                    const CellItem *it =
                        std::upper_bound(first, last, lowest,
                                         [](int64_t v, const CellItem &m) { return v < m.x1; });
                    for (; it != last && it->x1 < o.x2; ++it) {
                        if (!(o.x1 < it->x2 && it->y1 < o.y2 && o.y1 < it->y2))
                            continue;
                        size_t k = size_t(it->entry);
                        // A box in several cells of o's span is met once.
                        if (seen_by[k] == serial)
                            continue;
                        seen_by[k] = serial;
                        if (marked_entries[k].layer == o.layer)
                            candidates.push_back(int(k));
                    }
                }
            }
        }
        // Without recording, a pair of two items that have both hit
        // already cannot change the result; with it, every pair counts.
        std::sort(candidates.begin(), candidates.end());
        for (int k : candidates) {
            Entry &m = marked_entries[size_t(k)];
            if (!record && o.hit && m.hit)
                continue;
            if (outer_is_p ? hits(o.obj, m.obj, record) : hits(m.obj, o.obj, record)) {
                o.hit = m.hit = true;
                any = true;
            }
        }
    }

    // Done even after a complete miss, which empties the outer chains just as overlap_walk does.
    keep_hits(outer, outer_entries);
    if (!any)
        return false;
    keep_hits(marked, marked_entries);
    return true;
}

// outer_is_p tells which role the outer operand plays in pair_hits; when it is false the marked
// items are p, and only the nesting of the loops is turned round.
bool overlap_lists(ObjectList *const *outer, ObjectList *const *marked, bool outer_is_p,
                   bool record)
{
    // A list on both sides shares one chain, which only the walk itself
    // narrows as defined.
    if (shares_a_list(outer, marked))
        return overlap_walk(outer, marked, outer_is_p, record);
    return overlap_buckets(outer, marked, outer_is_p, record);
}

// Keeps the selected items that obj hits. If obj is null or shapeless, or the lists have no
// instances, the chains stay untouched; a miss after that leaves them empty.
bool overlap_object(FrameObject *obj, ObjectList *const *lists, bool obj_is_p, bool record)
{
    if (obj == nullptr || obj->collision == nullptr || !any_instances(lists))
        return false;
    bool any = false;
    for (; *lists != nullptr; lists++) {
        ObjectListItem *items = (*lists)->items.data();
        int prev = 0;
        for (int i = items[0].next; i != 0; i = items[i].next) {
            FrameObject *q = items[i].obj;
            bool hit = q->collision != nullptr &&
                       (obj_is_p ? hits(obj, q, record) : hits(q, obj, record));
            if (hit) {
                prev = i;
                any = true;
            } else {
                items[prev].next = items[i].next;
            }
        }
    }
    return any;
}

// Pairs the selected items of a with all instances of b, selected or not, and changes no chain.
// The flags are only ever set, never cleared, so the caller must start them at false.
bool not_overlap_walk(ObjectList *const *a, ObjectList *const *b, bool &has_selected,
                      bool &visited)
{
    for (; *a != nullptr; a++) {
        ObjectListItem *items = (*a)->items.data();
        for (int i = items[0].next; i != 0; i = items[i].next) {
            has_selected = true;
            FrameObject *p = items[i].obj;
            if (p->collision == nullptr)
                continue;
            for (ObjectList *const *l = b; *l != nullptr; l++) {
                ObjectList &list = **l;
                for (size_t j = 1; j < list.items.size(); j++) {
                    // Set even for a shapeless q: it tells that a shaped p had an instance to be
                    // tested against.
                    visited = true;
                    FrameObject *q = list.items[j].obj;
                    if (q->collision != nullptr && pair_hits(p, q))
                        return false;
                }
            }
        }
    }
    return true;
}

bool not_overlap(ObjectList *const *a, ObjectList *const *b)
{
    bool has_selected = false, visited = false;
    if (!not_overlap_walk(a, b, has_selected, visited))
        return false;
    // If a has selected items but none with a shape, or b has no instances, nothing was visited
    // and the answer is false. With nothing selected in a it is true.
    return !has_selected || visited;
}

// The order of the checks matters: a null or shapeless object gives true even when the lists are
// empty, while a shaped object with no instances to test gives false.
bool not_overlap_object(FrameObject *obj, ObjectList *const *lists)
{
    if (obj == nullptr || obj->collision == nullptr)
        return true;
    if (!any_instances(lists))
        return false;
    for (; *lists != nullptr; lists++) {
        ObjectList &list = **lists;
        for (size_t j = 1; j < list.items.size(); j++) {
            if (pair_hits(obj, list.items[j].obj))
                return false;
        }
    }
    return true;
}

// Liang-Barsky clipping of the segment against the closed box.
bool segment_crosses(double ax, double ay, double bx, double by, const int *box)
{
    // The stretch still inside, from 0 at a to 1 at b; a clip that would empty it fails. For (0,
    // 5) to (10, 5) and a box from (4, 0) to (6, 10), the left edge raises t0 to 0.4 and the right
    // lowers t1 to 0.6, so the segment crosses.
    double t0 = 0.0, t1 = 1.0;
    auto clip = [&](double p, double q) {
        // Parallel to this edge: there is nothing to divide by, and only the side the segment lies
        // on counts, the edge included.
        if (p == 0.0)
            return q >= 0.0;
        double r = q / p;
        if (p < 0.0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    double dx = bx - ax, dy = by - ay;
    return clip(-dx, ax - box[0]) && clip(dx, box[2] - ax) && clip(-dy, ay - box[1]) &&
           clip(dy, box[3] - ay);
}

// Converting NaN or a float outside int's range is undefined in C++, so those are caught first.
int trunc_to_int(float v)
{
    if (!(v == v))
        return 0;
    // 2147483647 has no exact float and becomes 2147483648; the next float below it still fits an
    // int.
    if (v >= 2147483647.0f)
        return INT_MAX;
    if (v <= -2147483648.0f)
        return INT_MIN;
    return int(v);
}

bool ranges_meet(int a1, int a2, int b1, int b2)
{
    return std::max(std::min(a1, a2), b1) <= std::min(std::max(a1, a2), b2);
}

bool line_enters(const int *box, int x1, int y1, int x2, int y2)
{
    int dx = x2 - x1, dy = y2 - y1;
    if (dy < dx) {
        int lo = std::min(x1, x2), hi = std::max(x1, x2);
        for (int edge : {box[0], box[2]}) {
            if (edge < lo || edge > hi)
                continue;
            // A vertical line lies along the edge.
            if (dx == 0) {
                if (ranges_meet(y1, y2, box[1], box[3]))
                    return true;
                continue;
            }
            // From (0, 0) to (100, 50) the slope is 0.5, so edge 40 gives y = 20, a hit for a box
            // from y 10 to 30.
            float slope = float(dy) / float(dx);
            int y = trunc_to_int(float(y1) + slope * float(edge - x1));
            if (y >= box[1] && y <= box[3])
                return true;
        }
        return false;
    }
    int edge = box[1];
    if (edge < std::min(y1, y2) || edge > std::max(y1, y2))
        return false;
    if (dy == 0)
        return ranges_meet(x1, x2, box[0], box[2]);
    float slope = float(dx) / float(dy);
    int x = trunc_to_int(float(x1) + slope * float(edge - y1));
    return x >= box[0] && x <= box[2];
}

// The pair list of the collision trigger, on the for-each stack while it
// fits, else on the heap; released when it goes.
class PairBuffer
{
public:
    // Only remembers where the free part of the stack begins, so nothing else may save a selection
    // between the first push and commit.
    PairBuffer() : base(SavedSelection::offset) {}
    ~PairBuffer()
    {
        // Works only in stack order: whatever was stacked on top of the pairs must have been
        // released before.
        if (committed)
            SavedSelection::offset -= count;
    }
    PairBuffer(const PairBuffer &) = delete;
    PairBuffer &operator=(const PairBuffer &) = delete;

    void push(FrameObject *p, FrameObject *q)
    {
        if (!on_heap && SavedSelection::fits(count + 2)) {
            SavedSelection::buffer[base + count] = p;
            SavedSelection::buffer[base + count + 1] = q;
            count += 2;
            return;
        }
        // The pairs so far move over once and later ones follow them, so at reads from one place
        // only.
        if (!on_heap) {
            heap.assign(SavedSelection::buffer + base, SavedSelection::buffer + base + count);
            on_heap = true;
        }
        heap.push_back(p);
        heap.push_back(q);
        count += 2;
    }
    // Claims the stack space before any handler can stack on top of it.
    void commit()
    {
        if (!on_heap) {
            SavedSelection::offset += count;
            committed = true;
        }
    }
    FrameObject *at(int i) { return on_heap ? heap[i] : SavedSelection::buffer[base + i]; }
    int size() const { return count; }

private:
    int base;
    int count = 0;
    bool on_heap = false;
    bool committed = false;
    std::vector<FrameObject *> heap;
};

// One byte for each instance of the b operand. A collision test started by a handler would refill
// it, so it is read only before handlers run.
std::vector<uint8_t> b_hit;

} // namespace

bool check_overlap(FrameObject *a, FrameObject *b)
{
    return a != nullptr && b != nullptr && pair_hits(a, b);
}

// This object takes the p role, so DESTROYING stops the hit on other but not on this one.
bool FrameObject::overlaps(FrameObject *other)
{
    return other != nullptr && pair_hits(this, other);
}

bool check_overlap(FrameObject *a, ObjectList &b)
{
    return overlap_object(a, One(b).lists, true, false);
}

bool check_overlap(FrameObject *a, QualifierList &b)
{
    return overlap_object(a, b.lists, true, false);
}

// The object is passed first but plays q: with obj_is_p false, a's items are p.
bool check_overlap(ObjectList &a, FrameObject *b)
{
    return overlap_object(b, One(a).lists, false, false);
}

bool check_overlap(QualifierList &a, FrameObject *b)
{
    return overlap_object(b, a.lists, false, false);
}

bool check_overlap(ObjectList &a, ObjectList &b)
{
    return overlap_lists(One(a).lists, One(b).lists, true, false);
}

// The plain list b becomes the outer operand while a's items remain p. This decides the order in
// which pairs are met and which side keeps its selection when nothing hits.
bool check_overlap(QualifierList &a, ObjectList &b)
{
    return overlap_lists(One(b).lists, a.lists, false, false);
}

bool check_overlap(ObjectList &a, QualifierList &b)
{
    return overlap_lists(One(a).lists, b.lists, true, false);
}

bool check_overlap(QualifierList &a, QualifierList &b)
{
    return overlap_lists(b.lists, a.lists, false, false);
}

// The save forms differ from check_overlap only in recording the hits in the objects' movements.
bool check_overlap_save(FrameObject *a, FrameObject *b)
{
    return a != nullptr && b != nullptr && hits(a, b, true);
}

bool check_overlap_save(FrameObject *a, ObjectList &b)
{
    return overlap_object(a, One(b).lists, true, true);
}

bool check_overlap_save(FrameObject *a, QualifierList &b)
{
    return overlap_object(a, b.lists, true, true);
}

bool check_overlap_save(ObjectList &a, FrameObject *b)
{
    return overlap_object(b, One(a).lists, false, true);
}

bool check_overlap_save(QualifierList &a, FrameObject *b)
{
    return overlap_object(b, a.lists, false, true);
}

bool check_overlap_save(ObjectList &a, ObjectList &b)
{
    return overlap_lists(One(a).lists, One(b).lists, true, true);
}

bool check_overlap_save(QualifierList &a, ObjectList &b)
{
    return overlap_lists(One(b).lists, a.lists, false, true);
}

bool check_overlap_save(ObjectList &a, QualifierList &b)
{
    return overlap_lists(One(a).lists, b.lists, true, true);
}

bool check_overlap_save(QualifierList &a, QualifierList &b)
{
    return overlap_lists(b.lists, a.lists, false, true);
}

bool check_not_overlap(ObjectList &a, ObjectList &b)
{
    return not_overlap(One(a).lists, One(b).lists);
}

bool check_not_overlap(QualifierList &a, ObjectList &b)
{
    return not_overlap(a.lists, One(b).lists);
}

bool check_not_overlap(ObjectList &a, QualifierList &b)
{
    return not_overlap(One(a).lists, b.lists);
}

bool check_not_overlap(QualifierList &a, QualifierList &b)
{
    return not_overlap(a.lists, b.lists);
}

bool check_not_overlap(FrameObject *a, ObjectList &b)
{
    return not_overlap_object(a, One(b).lists);
}

bool check_not_overlap(FrameObject *a, QualifierList &b)
{
    return not_overlap_object(a, b.lists);
}

// Hands the walk's flags to the caller in place of the final verdict. They are not reset here, so
// they can gather over several calls.
bool check_not_overlap_impl(ObjectList &a, ObjectList &b, bool &has_selected,
                            bool &visited)
{
    return not_overlap_walk(One(a).lists, One(b).lists, has_selected, visited);
}

// Treats obj as a line from 10 units behind its position to x_scale + 10 ahead, and asks whether
// it hits an instance of group. Selections are neither read nor changed.
bool check_overlap_line(FrameObject *obj, QualifierList &group)
{
    if (obj == nullptr)
        return false;
    float sx = 1.0f, c = 1.0f, s = 0.0f;
    if (Active *active = dynamic_cast<Active *>(obj)) {
        sx = active->x_scale;
        c = active->collision.cos_angle;
        s = active->collision.sin_angle;
    }
    // At (100, 50) with sx 200, c 1 and s 0 the ends are (90, 50) and (310, 50).
    int p1x = obj->x - trunc_to_int(10.0f * c);
    int p1y = obj->y + trunc_to_int(10.0f * s);
    int p2x = trunc_to_int(float(obj->x) + (sx + 10.0f) * c);
    int p2y = trunc_to_int(float(obj->y) - (sx + 10.0f) * s);
    for (ObjectList **l = group.lists; *l != nullptr; l++) {
        ObjectList &list = **l;
        for (size_t j = 1; j < list.items.size(); j++) {
            FrameObject *q = list.items[j].obj;
            if (q->collision == nullptr)
                continue;
            // Only a cheap way to pass over boxes off the line; pair_hits still decides.
            if (!segment_crosses(p1x, p1y, p2x, p2y, q->collision->aabb))
                continue;
            if (pair_hits(obj, q))
                return true;
        }
    }
    return false;
}

// Goes by the box alone, without asking collide, and drops items being destroyed or fading out. If
// none matches, the chains end up empty.
void pick_objects_in_line(QualifierList &group, int x1, int y1, int x2, int y2)
{
    for (ObjectList **l = group.lists; *l != nullptr; l++) {
        ObjectListItem *items = (*l)->items.data();
        int prev = 0;
        for (int i = items[0].next; i != 0; i = items[i].next) {
            FrameObject *obj = items[i].obj;
            bool keep = obj->collision != nullptr && !(obj->flags & (DESTROYING | FADEOUT)) &&
                        line_enters(obj->collision->aabb, x1, y1, x2, y2);
            if (keep)
                prev = i;
            else
                items[prev].next = items[i].next;
        }
    }
}

namespace
{

// Works in a fixed order: test all instances of a against all of b and collect the new contacts,
// clear the flags of objects that touch nothing, then call the handler for each collected pair.
// The result counts pointers, twice the number of pairs.
int run_collisions(Frame *frame, ObjectList *const *a, ObjectList *const *b, int flag_a,
                   int flag_b, void (Frame::*handler)(), bool record)
{
    // Only the low five bits of the number count, so 33 means the same bit as 1.
    const uint32_t bit_a = uint32_t(1) << (flag_a & 31);
    const uint32_t bit_b = uint32_t(1) << (flag_b & 31);
    size_t b_total = 0;
    for (ObjectList *const *l = b; *l != nullptr; l++)
        b_total += (*l)->size();
    b_hit.assign(b_total, 0);
    PairBuffer pairs;
    for (ObjectList *const *la = a; *la != nullptr; la++) {
        ObjectList &list_a = **la;
        for (size_t i = 1; i < list_a.items.size(); i++) {
            FrameObject *p = list_a.items[i].obj;
            bool any = false;
            size_t k = 0;
            for (ObjectList *const *lb = b; *lb != nullptr; lb++) {
                ObjectList &list_b = **lb;
                for (size_t j = 1; j < list_b.items.size(); j++, k++) {
                    FrameObject *q = list_b.items[j].obj;
                    if (!hits(p, q, record))
                        continue;
                    any = true;
                    b_hit[k] = 1;
                    // Contact is remembered per object, not per pair. While p and q1 stay in touch
                    // both bits are set and the pair is silent; when p meets q2 whose bit is
                    // clear, that pair is collected.
                    if (!(p->collision_flags & bit_a) || !(q->collision_flags & bit_b)) {
                        p->collision_flags |= bit_a;
                        q->collision_flags |= bit_b;
                        pairs.push(p, q);
                    }
                }
            }
            // Arms the object again, so its next contact is collected.
            if (!any)
                p->collision_flags &= ~bit_a;
        }
    }
    // Waits until all of a has been tested, since a b item missed by one p may be hit by a later
    // one.
    size_t k = 0;
    for (ObjectList *const *lb = b; *lb != nullptr; lb++) {
        ObjectList &list_b = **lb;
        for (size_t j = 1; j < list_b.items.size(); j++, k++) {
            if (!b_hit[k])
                list_b.items[j].obj->collision_flags &= ~bit_b;
        }
    }
    pairs.commit();
    // The pairs were fixed before the first handler ran, so a handler's changes to flags or
    // positions neither add nor remove one. They are plain pointers, so the objects must stay
    // allocated until the loop ends.
    for (int n = 0; n < pairs.size(); n += 2) {
        frame->collision_instance_a = pairs.at(n);
        frame->collision_instance_b = pairs.at(n + 1);
        if (handler != nullptr)
            (frame->*handler)();
    }
    return pairs.size();
}

} // namespace

int Frame::test_collisions(ObjectList &a, ObjectList &b, int flag_a, int flag_b,
                           void (Frame::*handler)())
{
    return run_collisions(this, One(a).lists, One(b).lists, flag_a, flag_b, handler, false);
}

int Frame::test_collisions(QualifierList &a, ObjectList &b, int flag_a, int flag_b,
                           void (Frame::*handler)())
{
    return run_collisions(this, a.lists, One(b).lists, flag_a, flag_b, handler, false);
}

int Frame::test_collisions(QualifierList &a, QualifierList &b, int flag_a, int flag_b,
                           void (Frame::*handler)())
{
    return run_collisions(this, a.lists, b.lists, flag_a, flag_b, handler, false);
}

// As test_collisions, but hits are also recorded in the movements, including those of pairs that
// are not new and reach no handler.
int Frame::test_collisions_save(ObjectList &a, ObjectList &b, int flag_a, int flag_b,
                                void (Frame::*handler)())
{
    return run_collisions(this, One(a).lists, One(b).lists, flag_a, flag_b, handler, true);
}

int Frame::test_collisions_save(QualifierList &a, ObjectList &b, int flag_a, int flag_b,
                                void (Frame::*handler)())
{
    return run_collisions(this, a.lists, One(b).lists, flag_a, flag_b, handler, true);
}

int Frame::test_collisions_save(QualifierList &a, QualifierList &b, int flag_a, int flag_b,
                                void (Frame::*handler)())
{
    return run_collisions(this, a.lists, b.lists, flag_a, flag_b, handler, true);
}
