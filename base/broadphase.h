// A layer's uniform grid of 256-pixel cells over the frame. Items live in one
// store shared by every grid and are referred to by index; moves only queue
// the item, which is re-bucketed before the next query or removal.
#ifndef QUILLRUN_BROADPHASE_H
#define QUILLRUN_BROADPHASE_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct GridItem {
    void *data;
    int32_t cell_x1, cell_y1, cell_x2, cell_y2;
    int32_t range_x1, range_y1, range_x2, range_y2;
    uint32_t query_id;
    bool is_static;
    int32_t link;
    // Where the item last went into a cell's list: tried first when it
    // leaves a cell, so a cell of thousands (a level wider than the frame
    // piles them into its edge cells) is not searched for each. A hint,
    // checked before use.
    int32_t slot;
};

struct GridCell {
    int32_t static_count = 0;
    bool pending = false;
    std::vector<int32_t> items;
};

class UniformGrid
{
public:
    int32_t width = 0;
    int32_t height = 0;
    int32_t dirty = -1;
    GridCell *cells = nullptr;
    // The cells unlist_later touched, each once (GridCell::pending).
    std::vector<int32_t> pending_cells;
    uint32_t query_id = 0;

    // Never destroyed, so grids torn down at exit can still release items.
    static std::vector<GridItem> &store;
    static int32_t free_list;

    UniformGrid() = default;
    UniformGrid(const UniformGrid &) = delete;
    UniformGrid &operator=(const UniformGrid &) = delete;
    ~UniformGrid();

    // Sizes the grid to a frame of that size.
    void init(int frame_width, int frame_height);
    int add(void *data, int *box);
    int add_static(void *data, int *box);
    void remove(int item);
    // Removal of many items at once: each unlisted item is dropped from its
    // cells by one sweep per touched cell in sweep_unlisted, instead of a
    // search per item and cell. No query may come between the two.
    // True when it is the first since the last sweep: the caller keeps the
    // grid to sweep then.
    bool unlist_later(int item);
    void sweep_unlisted();
    void move(int item, int *box);
    void update_dirty();

    // Cell range of a box: first column and row, and the ones after the last.
    void get_range(int x1, int y1, int x2, int y2, int range[4]) const;

    template <class Callback> bool query(int *box, Callback &callback)
    {
        return query_box<false>(box, callback);
    }

    // query, for a callback that reads more of each item's data than the
    // processor can guess in a walk over thousands: each cell's items are
    // asked for a few places ahead, and the callback's ask(data, near) for
    // their data, first with near false (the data itself), then, a few
    // places later, with near true (what the data points to). The same
    // items in the same order as query.
    template <class Callback> bool query_ahead(int *box, Callback &callback)
    {
        return query_box<true>(box, callback);
    }

    template <class Callback> bool query_static(int *box, Callback &callback)
    {
        update_dirty();
        query_id++;
        int r[4];
        get_range(box[0] / 256, box[1] / 256, box[2] / 256, box[3] / 256, r);
        return query_static_range(r, callback);
    }

    template <class Callback> bool query_static(int item, Callback &callback)
    {
        update_dirty();
        query_id++;
        GridItem &it = store[item];
        int r[4] = {it.range_x1, it.range_y1, it.range_x2, it.range_y2};
        return query_static_range(r, callback);
    }

private:
    template <bool AHEAD, class Callback> bool query_box(int *box, Callback &callback)
    {
        constexpr std::size_t ITEM = 32, DATA = 20, NEAR = 10;
        update_dirty();
        query_id++;
        int r[4];
        get_range(box[0] / 256, box[1] / 256, box[2] / 256, box[3] / 256, r);
        for (int cy = r[1]; cy < r[3]; cy++) {
            for (int cx = r[0]; cx < r[2]; cx++) {
                GridCell &cell = cells[cx + cy * width];
                const int32_t *items = cell.items.data();
                const std::size_t n = cell.items.size();
                for (std::size_t k = 0; k < n; k++) {
                    if constexpr (AHEAD) {
                        if (k + ITEM < n)
                            __builtin_prefetch(&store[items[k + ITEM]]);
                        if (k + DATA < n)
                            callback.ask(store[items[k + DATA]].data, false);
                        if (k + NEAR < n)
                            callback.ask(store[items[k + NEAR]].data, true);
                    }
                    GridItem &item = store[items[k]];
                    if (item.query_id == query_id)
                        continue;
                    item.query_id = query_id;
                    if (!callback.on_callback(item.data))
                        return false;
                }
            }
        }
        return true;
    }
    template <class Callback> bool query_static_range(const int r[4], Callback &callback)
    {
        for (int cy = r[1]; cy < r[3]; cy++) {
            for (int cx = r[0]; cx < r[2]; cx++) {
                GridCell &cell = cells[cx + cy * width];
                for (int32_t i = 0; i < cell.static_count; i++) {
                    GridItem &item = store[cell.items[i]];
                    if (item.query_id == query_id)
                        continue;
                    item.query_id = query_id;
                    if (!callback.on_callback(item.data))
                        return false;
                }
            }
        }
        return true;
    }
    int new_item(void *data, int *box, bool is_static);
    void list_in(int index, int cx, int cy);
    void unlist(int index, int cx, int cy);
};

#endif
