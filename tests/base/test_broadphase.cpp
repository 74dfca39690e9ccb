// The uniform grid on its own (4 x 2 cells of the 854 x 480 frame): cell
// ranges, queued moves, once-per-query visits, removal and item reuse.
#include "broadphase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace
{

using Cells = std::set<std::pair<int, int>>;

// Looks through the cell lists themselves (cell x, y sits at x + y * width), so it reports where
// an item is bucketed now, even when a queued move has made that stale. An item that is in no cell
// gives an empty set.
Cells cells_of(UniformGrid &g, int item)
{
    Cells out;
    for (int cy = 0; cy < g.height; cy++)
        for (int cx = 0; cx < g.width; cx++) {
            auto &items = g.cells[cx + cy * g.width].items;
            if (std::find(items.begin(), items.end(), item) != items.end())
                out.insert({cx, cy});
        }
    return out;
}

// Records the visited data pointers in visit order, duplicates included, so tests can check both
// order and repeats.
struct Collect {
    std::vector<void *> seen;
    int stop_after = -1;
    bool on_callback(void *data)
    {
        seen.push_back(data);
        // The size is compared after the push: stop_after = 1 records one item and then returns
        // false to end the query. The default -1 can never equal a size, so such a query runs to
        // its end.
        return int(seen.size()) != stop_after;
    }
};

TEST(UniformGrid, CellRangesOfBoxes)
{
    UniformGrid g;
    g.init(854, 480);
    EXPECT_EQ(g.width, 4);
    EXPECT_EQ(g.height, 2);
    // The expected cells fit 256-pixel cells with an inclusive far edge: x from 250 to 256 covers
    // columns 0 and 1. Ranges outside the frame clamp to the border cells, so y from 500 to 520
    // stays in row 1.
    struct Case {
        int box[4];
        Cells cells;
    } cases[] = {
        {{-50, -50, 10, 10}, {{0, 0}}},
        {{250, 10, 256, 20}, {{0, 0}, {1, 0}}},
        {{900, 500, 950, 520}, {{3, 1}}},
        {{-5000, -5000, 5000, 5000},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        {{300, 200, 600, 300}, {{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
    };
    int dummy = 0;
    for (Case &c : cases) {
        int item = g.add(&dummy, c.box);
        EXPECT_EQ(cells_of(g, item), c.cells) << c.box[0] << "," << c.box[1];
        g.remove(item);
        EXPECT_TRUE(cells_of(g, item).empty());
    }
}

TEST(UniformGrid, MovesQueueOnlyAcrossCellsAndRebucketAtTheNextQuery)
{
    UniformGrid g;
    g.init(854, 480);
    int a = 0;
    int box[4] = {10, 10, 20, 20};
    int item = g.add(&a, box);
    int small[4] = {15, 12, 25, 22};
    g.move(item, small);
    EXPECT_EQ(g.dirty, -1) << "inside the same cells nothing is queued";
    int far[4] = {600, 300, 610, 310};
    g.move(item, far);
    g.move(item, far);
    EXPECT_EQ(g.dirty, item);
    EXPECT_EQ(UniformGrid::store[item].link, -1) << "queued once";
    EXPECT_EQ(cells_of(g, item), (Cells{{0, 0}})) << "stale until a query";
    Collect c;
    // These are cells (2,1) and (3,1), away from the stale cell (0,0), so the item is found only
    // if the query first works off the queue.
    int q[4] = {512, 256, 854, 480};
    EXPECT_TRUE(g.query(q, c));
    EXPECT_EQ(c.seen, std::vector<void *>{&a});
    EXPECT_EQ(cells_of(g, item), (Cells{{2, 1}}));
    g.remove(item);
}

TEST(UniformGrid, QueriesVisitOnceAndStopOnFalse)
{
    UniformGrid g;
    g.init(854, 480);
    int a = 0, b = 0;
    int big[4] = {200, 200, 300, 300}; // four cells
    int ia = g.add(&a, big);
    int small[4] = {10, 10, 20, 20};
    int ib = g.add(&b, small);
    Collect c;
    int all[4] = {0, 0, 854, 480};
    EXPECT_TRUE(g.query(all, c));
    // The big box sits in four of the queried cells, yet its callback must run once.
    EXPECT_EQ(std::count(c.seen.begin(), c.seen.end(), &a), 1);
    EXPECT_EQ(c.seen.size(), 2u);
    Collect stop;
    stop.stop_after = 1;
    EXPECT_FALSE(g.query(all, stop));
    Collect none;
    int empty_cell[4] = {800, 400, 810, 410};
    g.remove(ia);
    // True means that the query ran to its end, not that it found anything.
    EXPECT_TRUE(g.query(empty_cell, none));
    EXPECT_TRUE(none.seen.empty());
    g.remove(ib);
}

// The query that asks ahead visits what the plain one visits, in its
// order, once each, and stops where it stops; it asks for items' data only.
TEST(UniformGrid, TheQueryThatAsksAheadVisitsAsThePlainOne)
{
    struct Asking : Collect {
        std::set<void *> asked;
        void ask(void *data, bool) { asked.insert(data); }
    };
    UniformGrid g;
    g.init(854, 480);
    std::vector<int> data(300);
    std::vector<int> items;
    uint32_t seed = 5;
    for (int &d : data) {
        seed = seed * 1103515245u + 12345u;
        // The shifted seeds are never negative as int, so x runs from -20 to 879 and y from -20 to
        // 499. Some boxes therefore cross or lie outside the frame border.
        const int x = int(seed >> 8) % 900 - 20, y = int(seed >> 4) % 520 - 20;
        // One box in eight is 300 wide, more than a cell, so the once-each rule is tested on items
        // that span columns.
        const int w = (seed & 7) == 0 ? 300 : 12;
        int box[4] = {x, y, x + w, y + 12};
        items.push_back(g.add(&d, box));
    }
    for (auto box : {std::vector<int>{0, 0, 854, 480}, std::vector<int>{100, 50, 500, 300},
                     std::vector<int>{800, 400, 810, 410}}) {
        for (int stop : {-1, 1, 40}) {
            Collect plain;
            Asking ahead;
            plain.stop_after = ahead.stop_after = stop;
            EXPECT_EQ(g.query(box.data(), plain), g.query_ahead(box.data(), ahead));
            EXPECT_EQ(plain.seen, ahead.seen) << box[0] << "," << box[1] << " stop " << stop;
            for (void *d : ahead.asked)
                EXPECT_TRUE(d >= (void *)data.data() && d < (void *)(data.data() + data.size()));
        }
    }
    for (int item : items)
        g.remove(item);
}

TEST(UniformGrid, RemoveAfterAMoveLeavesNoTraceAndFreesTheIndexForReuse)
{
    UniformGrid g, other;
    g.init(854, 480);
    other.init(854, 480);
    int a = 0;
    int box[4] = {10, 10, 20, 20};
    int item = g.add(&a, box);
    int moved[4] = {700, 400, 720, 420};
    // The new box lies in cell (2,1), so the item is removed while it is still queued and still
    // bucketed in (0,0).
    g.move(item, moved);
    g.remove(item);
    for (int i = 0; i < g.width * g.height; i++)
        EXPECT_TRUE(g.cells[i].items.empty());
    // Both grids take their indices from the one static store, which is why an index freed by g
    // comes back from other.
    EXPECT_EQ(other.add(&a, box), item) << "the next add of any grid reuses the index";
    other.remove(item);
}

TEST(UniformGrid, StaticItemsStayInFrontAndStaticQueriesSeeOnlyThem)
{
    UniformGrid g;
    g.init(854, 480);
    int d = 0, s = 0;
    int box[4] = {10, 10, 20, 20};
    // The dynamic item goes in first, so finding the static one at position 0 shows that it was
    // placed ahead rather than appended.
    int id = g.add(&d, box);
    int is = g.add_static(&s, box);
    EXPECT_EQ(g.cells[0].static_count, 1);
    EXPECT_EQ(g.cells[0].items[0], is);
    Collect c;
    EXPECT_TRUE(g.query_static(box, c));
    EXPECT_EQ(c.seen, std::vector<void *>{&s});
    Collect by_item;
    // The overload that takes an item index also reports the static item only, not the item asked
    // about.
    EXPECT_TRUE(g.query_static(id, by_item));
    EXPECT_EQ(by_item.seen, std::vector<void *>{&s});
    g.remove(is);
    // The dynamic item is still in the cell here, so the count must follow the static items alone.
    EXPECT_EQ(g.cells[0].static_count, 0);
    g.remove(id);
}

} // namespace
