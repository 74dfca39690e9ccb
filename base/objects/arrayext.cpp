/*
 * Keeps a three-dimensional grid in one flat vector and carries it to and from a file. Reads
 * resolve their coordinates through read_index and change nothing; writes pass through
 * write_position, which moves the cursor, then the check of the cell kind, then expand, and only
 * then store. The sizes, the kind and the vector in use must agree, so initialize, expand and load
 * change them together. Loading parses into locals first, and saving builds the whole file in
 * memory.
 */
#include "objects/arrayext.h"

#include "datastream.h"
#include "fileops.h"
#include "quillog.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace
{

const char array_magic[10] = "QVZ ARRAY"; // with its NUL: 10 bytes
const uint16_t array_major_version = 2;
const uint16_t array_minor_version = 0;
const uint32_t array_flag_numeric = 0x1;
const uint32_t array_flag_base_one = 0x4;

// get_string returns a reference, so a miss needs a string that outlives the call.
const std::string empty_cell;

// The cell count of a grid, or max_cells + 1 when it would pass the limit.
size_t cell_count(long long sx, long long sy, long long sz)
{
    const long long limit = (long long)ArrayObject::max_cells;
    if (sx <= 0 || sy <= 0 || sz <= 0)
        return 0;
    // The sides are tested singly before any product: each is then at most 2^24, so sx * sy stays
    // within 2^48, and the triple product is reached only with sx * sy within 2^24. 5000 x 5000 x
    // 1 is 25,000,000 cells, past the 16,777,216 allowed.
    if (sx > limit || sy > limit || sz > limit || sx * sy > limit || sx * sy * sz > limit)
        return ArrayObject::max_cells + 1;
    return size_t(sx * sy * sz);
}

} // namespace

ObjectPool<384, alignof(std::max_align_t)> ArrayObject::pool;

ArrayObject::ArrayObject(int x, int y, int type_id) : FrameObject(x, y, type_id) {}

ArrayObject::~ArrayObject() {}

void ArrayObject::dealloc()
{
    static_assert(sizeof(ArrayObject) <= 384, "ArrayObject fits its pool slot");
    this->~ArrayObject();
    pool.release(this);
}

void ArrayObject::initialize(bool numeric, int base, int size_x, int size_y, int size_z)
{
    this->numeric = numeric;
    this->base = base;
    this->size_x = size_x < 0 ? 0 : size_x;
    this->size_y = size_y < 0 ? 0 : size_y;
    this->size_z = size_z < 0 ? 0 : size_z;
    if (cell_count(this->size_x, this->size_y, this->size_z) > max_cells) {
        quillog_line("Array too large: ", size_x, " ", size_y, " ", size_z);
        this->size_x = this->size_y = this->size_z = 0;
    }
    cursor_x = cursor_y = cursor_z = base;
    clear();
}

void ArrayObject::clear()
{
    // Both vectors are emptied because the kind may just have changed; clearing alone would keep
    // their old capacity, hence shrink_to_fit.
    size_t n = cell_count(size_x, size_y, size_z);
    values.clear();
    strings.clear();
    values.shrink_to_fit();
    strings.shrink_to_fit();
    if (numeric)
        values.assign(n, 0);
    else
        strings.assign(n, std::string());
}

long long ArrayObject::read_index(int x, int y, int z) const
{
    // Widened before the subtraction so a coordinate near INT_MIN cannot wrap. In a 4 x 3 x 2 grid
    // with base 1, cell (2, 3, 1) becomes (1, 2, 0), element 1 + 4 * (2 + 0 * 3) = 9.
    long long cx = (x == -1 ? cursor_x : x) - (long long)base;
    long long cy = (y == -1 ? cursor_y : y) - (long long)base;
    long long cz = (z == -1 ? cursor_z : z) - (long long)base;
    if (cx < 0 || cy < 0 || cz < 0 || cx >= size_x || cy >= size_y || cz >= size_z)
        return -1;
    return cx + (long long)size_x * (cy + cz * (long long)size_y);
}

const std::string &ArrayObject::get_string(int x, int y, int z)
{
    long long i = read_index(x, y, z);
    // The kind is tested too, since a numeric array holds no strings to index. The reference
    // returned for a real cell should not be kept across a write, which may replace the vector.
    if (i < 0 || numeric)
        return empty_cell;
    return strings[size_t(i)];
}

int ArrayObject::get_value(int x, int y, int z)
{
    long long i = read_index(x, y, z);
    if (i < 0 || !numeric)
        return 0;
    return values[size_t(i)];
}

bool ArrayObject::write_position(int &x, int &y, int &z)
{
    if (x == -1)
        x = cursor_x;
    else
        cursor_x = x;
    if (y == -1)
        y = cursor_y;
    else
        cursor_y = y;
    if (z == -1)
        z = cursor_z;
    else
        cursor_z = z;
    // A coordinate at INT_MIN + 1 and base 1 must not wrap to a large one.
    long long cx = (long long)x - base, cy = (long long)y - base,
              cz = (long long)z - base;
    if (cx < 0 || cy < 0 || cz < 0)
        return false;
    x = int(cx);
    y = int(cy);
    z = int(cz);
    return true;
}

void ArrayObject::set_string(const std::string &value, int x, int y, int z)
{
    // The order matters: the cursor moves even for an array of the other kind, but such a write
    // never grows the grid.
    if (!write_position(x, y, z) || numeric || !expand(x, y, z))
        return;
    strings[size_t(x) + size_t(size_x) * (size_t(y) + size_t(z) * size_t(size_y))] =
        value;
}

void ArrayObject::set_value(int value, int x, int y, int z)
{
    if (!write_position(x, y, z) || !numeric || !expand(x, y, z))
        return;
    values[size_t(x) + size_t(size_x) * (size_t(y) + size_t(z) * size_t(size_y))] = value;
}

bool ArrayObject::expand(int x, int y, int z)
{
    if (x < size_x && y < size_y && z < size_z)
        return true;
    // Each side grows only as far as needed and never shrinks; 1LL keeps INT_MAX + 1 from
    // overflowing. Writing x = 6 in a 4 x 3 x 1 grid gives 7 x 3 x 1.
    long long nx = x + 1LL > size_x ? x + 1LL : size_x;
    long long ny = y + 1LL > size_y ? y + 1LL : size_y;
    long long nz = z + 1LL > size_z ? z + 1LL : size_z;
    size_t n = cell_count(nx, ny, nz);
    if (n > max_cells) {
        quillog_line("Array too large: ", nx, " ", ny, " ", nz);
        return false;
    }
    size_t ox = size_t(size_x), oy = size_t(size_y), oz = size_t(size_z);
    size_t sx = size_t(nx), sy = size_t(ny);
    if (numeric) {
        std::vector<int> grown(n, 0);
        // A wider row shifts the later elements, so cells are placed one by one: in a grid widened
        // from 4 to 7, cell (1, 2, 0) goes from 1 + 4 * 2 = 9 to 1 + 7 * 2 = 15.
        for (size_t k = 0; k < oz; k++)
            for (size_t j = 0; j < oy; j++)
                for (size_t i = 0; i < ox; i++)
                    grown[i + sx * (j + k * sy)] = values[i + ox * (j + k * oy)];
        values.swap(grown);
    } else {
        std::vector<std::string> grown(n);
        for (size_t k = 0; k < oz; k++)
            for (size_t j = 0; j < oy; j++)
                for (size_t i = 0; i < ox; i++)
                    grown[i + sx * (j + k * sy)] =
                        std::move(strings[i + ox * (j + k * oy)]);
        strings.swap(grown);
    }
    size_x = int(nx);
    size_y = int(ny);
    size_z = int(nz);
    return true;
}

bool ArrayObject::load(const std::string &path)
{
    BaseFile fp(path.c_str(), "r");
    if (!fp.is_open()) {
        quillog_line("Could not load array ", path);
        return false;
    }
    long file_size = fp.get_size();
    std::string data(file_size > 0 ? size_t(file_size) : 0, '\0');
    data.resize(data.empty() ? 0 : fp.read(&data[0], data.size()));
    fp.close();

    ArrayStream in(data.data(), data.size());
    auto left = [&in]() { return in.bytes_left(); };
    char magic[sizeof array_magic];
    if (in.read(magic, sizeof magic) != sizeof magic ||
        std::memcmp(magic, array_magic, sizeof magic) != 0) {
        quillog_line("Invalid ZX_ARRAY_MAGIC: ", path);
        return false;
    }
    if (in.read_uint16() != array_major_version) {
        quillog_line("Invalid ARRAY_MAJOR_VERSION");
        return false;
    }
    if (in.read_uint16() != array_minor_version) {
        quillog_line("Invalid ARRAY_MINOR_VERSION");
        return false;
    }
    if (left() < 16) {
        quillog_line("Invalid array data: ", path);
        return false;
    }
    int32_t sx = in.read_int32(), sy = in.read_int32(), sz = in.read_int32();
    uint32_t file_flags = in.read_uint32();
    // A negative size counts as 0 cells here, which is why the signs are tested on their own
    // below.
    size_t n = cell_count(sx, sy, sz);
    // Every cell takes at least four bytes, so the file bounds the count.
    if (sx < 0 || sy < 0 || sz < 0 || n > max_cells || n > left() / 4) {
        quillog_line("Invalid array data: ", path);
        return false;
    }
    bool is_numeric = (file_flags & array_flag_numeric) != 0;
    std::vector<int> new_values;
    std::vector<std::string> new_strings;
    if (is_numeric) {
        new_values.resize(n);
        for (size_t i = 0; i < n; i++)
            new_values[i] = in.read_int32();
    } else {
        new_strings.resize(n);
        for (size_t i = 0; i < n; i++) {
            // A negative length reads as more than any file holds.
            if (left() < 4 || !in.read_record(new_strings[i])) {
                quillog_line("Invalid array data: ", path);
                return false;
            }
        }
    }
    // Nothing of the object has changed up to here, so each return above leaves it intact. The
    // swaps also empty the vector of the other kind.
    numeric = is_numeric;
    base = (file_flags & array_flag_base_one) ? 1 : 0;
    size_x = sx;
    size_y = sy;
    size_z = sz;
    cursor_x = cursor_y = cursor_z = base;
    values.swap(new_values);
    strings.swap(new_strings);
    return true;
}

bool ArrayObject::save(const std::string &path)
{
    // The fields must keep the order load reads them in: 10 bytes of magic, two 16-bit versions,
    // three sizes and the flags, then the cells with x running fastest.
    WriteStream out;
    out.write(array_magic, sizeof array_magic);
    out.write_uint16(array_major_version);
    out.write_uint16(array_minor_version);
    out.write_int32(size_x);
    out.write_int32(size_y);
    out.write_int32(size_z);
    uint32_t file_flags = 0;
    if (numeric)
        file_flags |= array_flag_numeric;
    if (base == 1)
        file_flags |= array_flag_base_one;
    out.write_uint32(file_flags);
    if (numeric) {
        for (int v : values)
            out.write_int32(v);
    } else {
        for (const std::string &s : strings) {
            // With its length in front even an empty string takes four bytes, the minimum by which
            // load bounds the cell count.
            out.write_int32(int32_t(s.size()));
            out.write_string(s);
        }
    }
    return File::replace_file(path, out.get_data());
}
