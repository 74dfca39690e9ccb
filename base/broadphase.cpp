/*
 * Lists an item in each grid cell its box covers, so a query walks only the cells under its own
 * box. Adding lists the item at once; moving just records the new cells and queues it, and
 * update_dirty relists it later where its range changed. Removal settles that queue first, then
 * takes the item out of its cells directly or marks it for a shared sweep. The item store and its
 * free list are common to the grids, while the cells and the queue belong to one grid.
 */
#include "broadphase.h"

#include <algorithm>

std::vector<GridItem> &UniformGrid::store = *new std::vector<GridItem>();
int32_t UniformGrid::free_list = -1;

// An item can stand in several cells; the cleared owner keeps its index from entering the free
// list twice.
UniformGrid::~UniformGrid()
{
    for (int i = 0; i < width * height; i++) {
        for (int32_t index : cells[i].items) {
            GridItem &item = store[index];
            if (item.data == nullptr)
                continue;
            item.data = nullptr;
            item.link = free_list;
            free_list = index;
        }
    }
    delete[] cells;
}

void UniformGrid::init(int frame_width, int frame_height)
{
    delete[] cells;
    width = (frame_width + 255) / 256;
    height = (frame_height + 255) / 256;
    // At least one cell, since get_range yields a non-empty range even for a frame of size 0.
    cells = new GridCell[std::max(width * height, 1)];
    dirty = -1;
}

// Takes cell coordinates (box / 256), as stored in the items.
void UniformGrid::get_range(int x1, int y1, int x2, int y2, int r[4]) const
{
    // With 3 columns, cells 5 to 6 give the range 2 to 3, the last column, and cells -2 to -1 give
    // 0 to 1. A box outside the frame is thus still listed, in an edge cell.
    r[0] = std::max(std::min(x1, width - 1), 0);
    r[2] = std::max(x2 < width ? x2 + 1 : width, 1);
    r[1] = std::max(std::min(y1, height - 1), 0);
    r[3] = std::max(y2 < height ? y2 + 1 : height, 1);
}

void UniformGrid::list_in(int index, int cx, int cy)
{
    GridCell &cell = cells[cx + cy * width];
    if (store[index].is_static) {
        // Statics fill the front of the list, which query_static walks up to static_count. The
        // insert shifts the moving items by one, so their slot hints go stale.
        cell.items.insert(cell.items.begin() + cell.static_count, index);
        cell.static_count++;
    } else {
        store[index].slot = int32_t(cell.items.size());
        cell.items.push_back(index);
    }
}

void UniformGrid::unlist(int index, int cx, int cy)
{
    GridCell &cell = cells[cx + cy * width];
    if (store[index].is_static) {
        auto end = cell.items.begin() + cell.static_count;
        auto it = std::find(cell.items.begin(), end, index);
        if (it == end)
            return;
        cell.items.erase(it);
        cell.static_count--;
        return;
    }
    // An item in several cells has only one slot, so the hint may belong to another cell; a
    // mismatch falls back to the search.
    const size_t hint = size_t(store[index].slot);
    size_t i = cell.static_count;
    if (hint >= i && hint < cell.items.size() && cell.items[hint] == index)
        i = hint;
    else
        while (i < cell.items.size() && cell.items[i] != index)
            i++;
    if (i == cell.items.size())
        return;
    cell.items[i] = cell.items.back();
    store[cell.items[i]].slot = int32_t(i);
    cell.items.pop_back();
}

int UniformGrid::new_item(void *data, int *box, bool is_static)
{
    int index;
    if (free_list != -1) {
        index = free_list;
        free_list = store[index].link;
    } else {
        index = int(store.size());
        store.emplace_back();
    }
    GridItem &item = store[index];
    item.data = data;
    // A reused entry carries a stamp from its former use that could equal a coming id and hide the
    // item from that query.
    item.query_id = query_id;
    item.link = -1;
    item.slot = -1;
    item.cell_x1 = box[0] / 256;
    item.cell_y1 = box[1] / 256;
    item.cell_x2 = box[2] / 256;
    item.cell_y2 = box[3] / 256;
    item.is_static = is_static;
    int r[4];
    get_range(item.cell_x1, item.cell_y1, item.cell_x2, item.cell_y2, r);
    item.range_x1 = r[0];
    item.range_y1 = r[1];
    item.range_x2 = r[2];
    item.range_y2 = r[3];
    for (int cy = r[1]; cy < r[3]; cy++)
        for (int cx = r[0]; cx < r[2]; cx++)
            list_in(index, cx, cy);
    return index;
}

int UniformGrid::add(void *data, int *box)
{
    return new_item(data, box, false);
}

int UniformGrid::add_static(void *data, int *box)
{
    return new_item(data, box, true);
}

void UniformGrid::move(int index, int *box)
{
    GridItem &item = store[index];
    int x1 = box[0] / 256, y1 = box[1] / 256, x2 = box[2] / 256, y2 = box[3] / 256;
    if (x1 == item.cell_x1 && y1 == item.cell_y1 && x2 == item.cell_x2 &&
        y2 == item.cell_y2)
        return;
    item.cell_x1 = x1;
    item.cell_y1 = y1;
    item.cell_x2 = x2;
    item.cell_y2 = y2;
    // The queue's tail also has link -1 and can be queued again: A, then B, then A gives A, B, A.
    // update_dirty clears A's link on the first visit, so the walk ends at the second.
    if (item.link == -1) {
        item.link = dirty;
        dirty = index;
    }
}

void UniformGrid::update_dirty()
{
    while (dirty != -1) {
        int index = dirty;
        GridItem &item = store[index];
        dirty = item.link;
        item.link = -1;
        int r[4];
        get_range(item.cell_x1, item.cell_y1, item.cell_x2, item.cell_y2, r);
        if (r[0] == item.range_x1 && r[1] == item.range_y1 && r[2] == item.range_x2 &&
            r[3] == item.range_y2)
            continue;
        // Only the difference is touched: columns 0 to 2 becoming 1 to 3 leave column 0 and enter
        // column 2.
        for (int cy = item.range_y1; cy < item.range_y2; cy++)
            for (int cx = item.range_x1; cx < item.range_x2; cx++)
                if (cx < r[0] || cx >= r[2] || cy < r[1] || cy >= r[3])
                    unlist(index, cx, cy);
        for (int cy = r[1]; cy < r[3]; cy++)
            for (int cx = r[0]; cx < r[2]; cx++)
                if (cx < item.range_x1 || cx >= item.range_x2 || cy < item.range_y1 ||
                    cy >= item.range_y2)
                    list_in(index, cx, cy);
        item.range_x1 = r[0];
        item.range_y1 = r[1];
        item.range_x2 = r[2];
        item.range_y2 = r[3];
    }
}

bool UniformGrid::unlist_later(int index)
{
    const bool first = pending_cells.empty();
    update_dirty();
    GridItem &item = store[index];
    for (int cy = item.range_y1; cy < item.range_y2; cy++) {
        for (int cx = item.range_x1; cx < item.range_x2; cx++) {
            int c = cx + cy * width;
            if (!cells[c].pending) {
                cells[c].pending = true;
                pending_cells.push_back(c);
            }
        }
    }
    // A null owner marks the item for the sweep; listed items always have one.
    item.data = nullptr;
    // The index is free at once, though cells still list it. Sweep before adding to any grid: a
    // reused index has an owner again, and the sweep would keep its old entries.
    item.link = free_list;
    free_list = index;
    return first;
}

void UniformGrid::sweep_unlisted()
{
    for (int32_t c : pending_cells) {
        GridCell &cell = cells[c];
        cell.pending = false;
        size_t out = 0;
        int32_t statics = 0;
        for (size_t i = 0; i < cell.items.size(); i++) {
            int32_t index = cell.items[i];
            if (store[index].data == nullptr)
                continue;
            // Compares with the old static_count, so that is replaced only after the loop.
            if (int32_t(i) < cell.static_count)
                statics++;
            else
                store[index].slot = int32_t(out);
            cell.items[out++] = index;
        }
        cell.items.resize(out);
        cell.static_count = statics;
    }
    pending_cells.clear();
}

void UniformGrid::remove(int index)
{
    // Brings the ranges up to date and empties the queue, which uses the same link field as the
    // free list.
    update_dirty();
    GridItem &item = store[index];
    for (int cy = item.range_y1; cy < item.range_y2; cy++)
        for (int cx = item.range_x1; cx < item.range_x2; cx++)
            unlist(index, cx, cy);
    item.data = nullptr;
    item.link = free_list;
    free_list = index;
}
