// The array object: a three-dimensional grid of integer or string cells that
// grows when a cell beyond its size is written, with a write cursor that
// stands in for any coordinate given as -1.
#ifndef QUILLRUN_ARRAYEXT_H
#define QUILLRUN_ARRAYEXT_H

#include "frameobject.h"

#include <cstddef>
#include <string>
#include <vector>

class ArrayObject : public FrameObject
{
public:
    // Index of the first cell on every axis: 0 or 1.
    int base = 0;
    bool numeric = false;
    // Cell (x, y, z), base subtracted, is element x + size_x * (y + z * size_y).
    // Only the vector of the array's kind holds cells.
    std::vector<int> values;
    std::vector<std::string> strings;
    int size_x = 0, size_y = 0, size_z = 0;
    // The last coordinates given explicitly to a write.
    int cursor_x = 0, cursor_y = 0, cursor_z = 0;

    // Growth past this many cells is refused, so a stray coordinate cannot
    // take all memory.
    static const size_t max_cells = size_t(1) << 24;

    static ObjectPool<384, alignof(std::max_align_t)> pool;

    ArrayObject(int x, int y, int type_id);
    ~ArrayObject() override;
    void dealloc() override;

    void initialize(bool numeric, int base, int size_x, int size_y, int size_z);
    // New cells for the current sizes: 0 or empty.
    void clear();

    // A coordinate of -1 reads the cursor's value on that axis. A cell
    // outside the array (or of the other kind) reads as the shared empty
    // string or 0.
    const std::string &get_string(int x, int y, int z);
    int get_value(int x, int y, int z);
    // Each coordinate other than -1 becomes the cursor's value on its axis,
    // even when the write is refused for a coordinate below the base. The
    // array grows to hold the cell.
    void set_string(const std::string &value, int x, int y, int z);
    void set_value(int value, int x, int y, int z);

    // Coordinates with the base subtracted. False when the grown array would
    // pass max_cells (logged; the array is unchanged).
    bool expand(int x, int y, int z);

    // The array file. A file that fails a check is logged and leaves the
    // array as it was.
    bool load(const std::string &path);
    // Replaces the file only once the new content is completely written.
    bool save(const std::string &path);

private:
    // Resolves -1 to the cursor, moves the cursor on the other axes and
    // subtracts the base; false when a coordinate is then negative.
    bool write_position(int &x, int &y, int &z);
    // The element of a readable cell, or -1.
    long long read_index(int x, int y, int z) const;
};

#endif
