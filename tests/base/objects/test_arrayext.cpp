// The array object: cells addressed from 0 or 1 in three dimensions, growth
// that keeps every cell where it was, the write cursor, and the array file
// with its corrupt forms.
#include "objects/arrayext.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace
{

// Checks the array object against small hand-computed models of its cells, its write cursor and
// its file bytes. Each test starts with a fresh array from the fixture and sets its kind, base and
// sizes through initialize before using it. Writes go through set_value or set_string, and the
// tests then read back cells, sizes and cursor, or the raw stores where the element position
// matters. The file tests build the expected or damaged bytes with header and le32, independently
// of save, so a matching mistake in save and load would still show.
class ArrayTest : public ::testing::Test
{
protected:
    ArrayObject *array = nullptr;

    void SetUp() override { array = make(); }
    void TearDown() override { array->dealloc(); }
    // Constructs into a slot from the object pool, so the result has to be given back with
    // dealloc(), as TearDown does for the shared array and the round trip does for its second one.
    static ArrayObject *make()
    {
        return new (ArrayObject::pool.alloc()) ArrayObject(0, 0, 5);
    }

    // A value unique to each cell, so a misplaced copy shows.
    static int tag(int x, int y, int z) { return 1 + x + 10 * y + 100 * z; }
    // The text form of tag, so (3, 25, 0) gives "c254". It is never empty, so a lost cell can't
    // pass for one that was never written.
    static std::string text_tag(int x, int y, int z)
    {
        return "c" + std::to_string(tag(x, y, z));
    }
};

// Builds the bytes by shifting, lowest first, so the result doesn't depend on the host's byte
// order: 0x80000000 becomes 00 00 00 80.
std::string le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++)
        s[size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return s;
}

// The 30 bytes before the cells: 10 of magic, two 16-bit versions, three sizes and the flags.
// Sizes are signed so that a corrupt file can carry -1, which is written as FF FF FF FF.
std::string header(uint16_t major, uint16_t minor, int32_t sx, int32_t sy, int32_t sz,
                   uint32_t flags)
{
    // The explicit length of 10 keeps the literal's closing NUL, which is part of the magic;
    // without it the string would stop after nine characters.
    std::string s("QVZ ARRAY", 10);
    s += char(major & 0xFF);
    s += char(major >> 8);
    s += char(minor & 0xFF);
    s += char(minor >> 8);
    return s + le32(uint32_t(sx)) + le32(uint32_t(sy)) + le32(uint32_t(sz)) + le32(flags);
}

TEST_F(ArrayTest, GameArrayReadsEmptyInsideAndOutside)
{
    array->initialize(false, 0, 4, 26, 1);
    EXPECT_EQ(array->size_x * array->size_y * array->size_z, 104);
    EXPECT_EQ(array->get_string(3, 25, 0), "");
    EXPECT_EQ(array->get_string(4, 0, 0), "");
    EXPECT_EQ(array->get_string(0, 26, 0), "");
    EXPECT_EQ(array->get_string(0, 0, 1), "");
    // -2 rather than -1, because -1 would stand for the cursor and read a real cell.
    EXPECT_EQ(array->get_string(-2, 0, 0), "");
    // Cells outside share one empty string; a write elsewhere must not reach it.
    array->set_string("kept", 0, 0, 0);
    EXPECT_EQ(array->get_string(4, 0, 0), "");
    // Comparing addresses shows that no new string is made for each miss; it relies on get_string
    // returning a reference.
    EXPECT_EQ(&array->get_string(4, 0, 0), &array->get_string(9, 9, 9));
}

TEST_F(ArrayTest, GrowthKeepsEveryCellWhereItWas)
{
    // An axis grows to the written coordinate minus the base plus one, and only if that exceeds
    // its present size. Writing (1, 5, 2) with base 1 into 2x3x1 keeps x at 2, takes y to 5 and z
    // to 2.
    struct Case {
        bool numeric;
        int base;
        int sx, sy, sz;
        int wx, wy, wz; // the write that grows, as the caller gives it
        int gx, gy, gz; // sizes afterwards
    } cases[] = {
        {false, 0, 4, 26, 1, 5, 30, 0, 6, 31, 1},
        {false, 0, 4, 26, 1, 3, 25, 0, 4, 26, 1}, // inside: no growth
        {true, 0, 3, 2, 2, 3, 2, 2, 4, 3, 3},
        {true, 0, 3, 2, 2, 0, 0, 4, 3, 2, 5}, // one axis only
        {true, 1, 2, 3, 1, 1, 5, 2, 2, 5, 2},
        {false, 1, 2, 2, 2, 4, 1, 1, 4, 2, 2},
        {true, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2}, // from no cells at all
        {false, 0, 0, 5, 1, 0, 0, 0, 1, 5, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.numeric ? "numeric " : "text ") << c.sx << "x" << c.sy << "x"
                     << c.sz << " base " << c.base << " write " << c.wx << "," << c.wy
                     << "," << c.wz);
        // The same array serves every case, so initialize must also shrink it: the first case
        // leaves 6x31x1 and the second expects 4x26x1.
        array->initialize(c.numeric, c.base, c.sx, c.sy, c.sz);
        const int b = c.base;
        for (int z = 0; z < c.sz; z++)
            for (int y = 0; y < c.sy; y++)
                for (int x = 0; x < c.sx; x++) {
                    if (c.numeric)
                        array->set_value(tag(x, y, z), x + b, y + b, z + b);
                    else
                        array->set_string(text_tag(x, y, z), x + b, y + b, z + b);
                }
        // -7 and "new" match no tag and no empty cell, so the new write can't be confused with an
        // old cell or a gap.
        if (c.numeric)
            array->set_value(-7, c.wx, c.wy, c.wz);
        else
            array->set_string("new", c.wx, c.wy, c.wz);
        EXPECT_EQ(array->size_x, c.gx);
        EXPECT_EQ(array->size_y, c.gy);
        EXPECT_EQ(array->size_z, c.gz);
        for (int z = 0; z < c.gz; z++)
            for (int y = 0; y < c.gy; y++)
                for (int x = 0; x < c.gx; x++) {
                    // The written cell is tested first because it may lie inside the old sizes: in
                    // the second case (3, 25, 0) already held "c254" and must now read "new".
                    bool written = x + b == c.wx && y + b == c.wy && z + b == c.wz;
                    // Uses the sizes from before the write. A cell beyond them on even one axis
                    // was added by the growth and must read 0 or empty.
                    bool old = x < c.sx && y < c.sy && z < c.sz;
                    if (c.numeric) {
                        int want = written ? -7 : old ? tag(x, y, z) : 0;
                        ASSERT_EQ(array->get_value(x + b, y + b, z + b), want)
                            << x << "," << y << "," << z;
                    } else {
                        std::string want = written ? "new" : old ? text_tag(x, y, z) : "";
                        ASSERT_EQ(array->get_string(x + b, y + b, z + b), want)
                            << x << "," << y << "," << z;
                    }
                }
    }
}

TEST_F(ArrayTest, CursorStandsInForMinusOne)
{
    array->initialize(false, 0, 4, 26, 1);
    array->set_string("b", 2, 7, 0);
    EXPECT_EQ(array->get_string(-1, -1, -1), "b");
    // Each axis is replaced on its own: only x and z come from the cursor at (2, 7, 0) here.
    EXPECT_EQ(array->get_string(-1, 7, -1), "b");

    // Reading never moves the cursor.
    EXPECT_EQ(array->get_string(0, 0, 0), "");
    EXPECT_EQ(array->get_string(-1, -1, -1), "b");

    // A write takes the cursor on its -1 axes and moves it on the others.
    array->set_string("e", 1, -1, -1);
    EXPECT_EQ(array->get_string(1, 7, 0), "e");
    EXPECT_EQ(array->cursor_x, 1);
    EXPECT_EQ(array->cursor_y, 7);

    // A refused write still moves the cursor, and nothing is written.
    array->set_string("c", -5, 0, 0);
    EXPECT_EQ(array->cursor_x, -5);
    EXPECT_EQ(array->cursor_y, 0);
    EXPECT_EQ(array->size_x, 4);
    // The -1 now resolves to the cursor's x of -5, so this reads outside the array instead of a
    // cell in column 0.
    EXPECT_EQ(array->get_string(-1, 0, 0), "");
    for (int x = 0; x < 4; x++)
        EXPECT_EQ(array->get_string(x, 0, 0), "") << x;
    // With the cursor's x negative, a -1 write is refused too.
    array->set_string("d", -1, 3, 0);
    // The refused write left x at -5 but still moved y from 0 to 3, so the axes are updated before
    // the range check decides.
    EXPECT_EQ(array->cursor_y, 3);
    for (int x = 0; x < 4; x++)
        EXPECT_EQ(array->get_string(x, 3, 0), "") << x;

    // initialize puts the cursor on the base.
    array->initialize(true, 1, 2, 2, 2);
    EXPECT_EQ(array->cursor_x, 1);
    EXPECT_EQ(array->cursor_z, 1);
    array->set_value(42, -1, -1, -1);
    // With base 1 the cursor's (1, 1, 1) is the very first element, which the raw store confirms
    // without going through the base again.
    EXPECT_EQ(array->values[0], 42);
}

TEST_F(ArrayTest, AddressedFromOneRefusesZero)
{
    array->initialize(true, 1, 2, 2, 2);
    array->set_value(9, 0, 1, 1);
    EXPECT_EQ(array->get_value(0, 1, 1), 0);
    // Looks at the raw store, since a write that landed in the wrong element would be missed by
    // reading back only (0, 1, 1).
    for (int v : array->values)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(array->cursor_x, 0) << "the cursor moves even so";
    array->set_value(5, 2, 2, 2);
    // Each coordinate less the base is 1, so the offset is 1 + 2 + 4 = 7.
    EXPECT_EQ(array->values[7], 5) << "the last element of 2x2x2";
    EXPECT_EQ(array->get_value(3, 1, 1), 0);
}

TEST_F(ArrayTest, ClearEmptiesCellsAndKeepsSizes)
{
    array->initialize(false, 0, 2, 2, 1);
    array->set_string("x", 1, 1, 0);
    array->set_string("y", 2, 0, 0);
    array->clear();
    // The write at x = 2 had grown the array from 2 to 3 columns; clear must keep the grown size,
    // not return to the one given to initialize.
    EXPECT_EQ(array->size_x, 3);
    EXPECT_EQ(array->get_string(1, 1, 0), "");
    EXPECT_EQ(array->get_string(2, 0, 0), "");
}

TEST_F(ArrayTest, OtherKindReadsEmptyAndIsNotWritten)
{
    array->initialize(true, 0, 2, 2, 1);
    array->set_string("x", 1, 1, 0);
    EXPECT_EQ(array->get_string(1, 1, 0), "");
    // Reads with the matching kind as well, since the "" above would come back even if the text
    // write had disturbed the number.
    EXPECT_EQ(array->get_value(1, 1, 0), 0);
    array->initialize(false, 0, 2, 2, 1);
    array->set_value(3, 1, 1, 0);
    EXPECT_EQ(array->get_value(1, 1, 0), 0);
}

TEST_F(ArrayTest, ExtremeCoordinatesAreRefusedWithoutGrowing)
{
    array->initialize(false, 0, 4, 26, 1);
    array->set_string("a", 1, 1, 0);
    LogCapture log;
    // The size needed would be INT_MAX + 1, which doesn't fit in an int, so the limit has to be
    // checked without computing it in one.
    array->set_string("x", INT_MAX, 0, 0);
    array->set_string("x", 0, 0, INT_MAX);
    // Each axis is modest alone, but 70001 x 70001 is 4,900,140,001 cells, more than 32 bits can
    // count. The product needs checking too.
    array->set_string("x", 70000, 70000, 0);
    EXPECT_TRUE(log.contains("Array too large: "));
    EXPECT_EQ(array->size_x, 4);
    EXPECT_EQ(array->size_y, 26);
    EXPECT_EQ(array->size_z, 1);
    EXPECT_EQ(array->get_string(1, 1, 0), "a");
    // INT_MIN stays negative once the base is subtracted.
    array->initialize(false, 1, 1, 1, 1);
    array->set_string("x", INT_MIN, 1, 1);
    // INT_MIN - 1 would wrap to INT_MAX in 32 bits and look like a huge positive index; neither
    // the write nor the read may take it so.
    EXPECT_EQ(array->get_string(1, 1, 1), "");
    EXPECT_EQ(array->get_string(INT_MIN, 1, 1), "");
}

// ---- the array file ----------------------------------------------------------

TEST_F(ArrayTest, FileLayoutIsExact)
{
    ScratchDir dir;
    array->initialize(true, 1, 1, 1, 2);
    array->set_value(7, 1, 1, 1);
    array->set_value(-1, 1, 1, 2);
    ASSERT_TRUE(array->save(dir.file("n.arr")));
    // A numeric cell is four bytes with no length, and -1 is stored as FFFFFFFF. Numeric with base
    // 1 gives flags 0x5; the text array with base 0 below gives 0.
    EXPECT_EQ(read_whole_file(dir.file("n.arr")),
              header(2, 0, 1, 1, 2, 0x5) + le32(7) + le32(0xFFFFFFFFu));

    array->initialize(false, 0, 2, 1, 1);
    array->set_string("hi", 0, 0, 0);
    ASSERT_TRUE(array->save(dir.file("s.arr")));
    // A text cell is a byte count followed by the bytes with no terminator, so the empty second
    // cell is just a zero count.
    EXPECT_EQ(read_whole_file(dir.file("s.arr")),
              header(2, 0, 2, 1, 1, 0) + le32(2) + "hi" + le32(0));
}

TEST_F(ArrayTest, FileRoundTrips)
{
    ScratchDir dir;
    struct Case {
        bool numeric;
        int base;
        int sx, sy, sz;
    } cases[] = {
        {true, 0, 3, 4, 2}, {false, 1, 2, 3, 4}, {false, 0, 0, 0, 0}, {true, 1, 5, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.numeric << " " << c.sx << "x" << c.sy << "x" << c.sz);
        array->initialize(c.numeric, c.base, c.sx, c.sy, c.sz);
        for (int z = 0; z < c.sz; z++)
            for (int y = 0; y < c.sy; y++)
                for (int x = 0; x < c.sx; x++) {
                    // Odd columns are negative to cover the sign. Text cells carry an embedded NUL
                    // and a two-byte UTF-8 character, so a copy that stops at NUL or counts
                    // characters instead of bytes fails.
                    if (c.numeric)
                        array->set_value(tag(x, y, z) * (x % 2 ? -1 : 1), x + c.base,
                                         y + c.base, z + c.base);
                    else if ((x + y + z) % 3 != 0) // some cells stay empty
                        array->set_string(text_tag(x, y, z) + std::string(1, '\0') +
                                              "\xC3\xA9",
                                          x + c.base, y + c.base, z + c.base);
                }
        ASSERT_TRUE(array->save(dir.file("a.arr")));
        ArrayObject *back = make();
        // Starts with the opposite kind, the other base and different sizes, so anything load
        // forgets to replace shows in the comparisons below.
        back->initialize(!c.numeric, 1 - c.base, 1, 1, 1);
        back->set_string("stale", 7, 7, 7);
        EXPECT_TRUE(back->load(dir.file("a.arr")));
        EXPECT_EQ(back->numeric, c.numeric);
        EXPECT_EQ(back->base, c.base);
        EXPECT_EQ(back->size_x, c.sx);
        EXPECT_EQ(back->size_y, c.sy);
        EXPECT_EQ(back->size_z, c.sz);
        EXPECT_EQ(back->values, array->values);
        // Both stores are compared whatever the kind, so "stale" must be gone even when the file
        // holds numbers.
        EXPECT_EQ(back->strings, array->strings);
        EXPECT_EQ(back->cursor_x, c.base);
        back->dealloc();
    }
}

TEST_F(ArrayTest, CorruptFilesAreLoggedAndChangeNothing)
{
    ScratchDir dir;
    const std::string good = header(2, 0, 1, 1, 2, 0) + le32(1) + "a" + le32(0);
    // Each entry has one defect. Cutting at 11 leaves half the major version, and at 20 ends
    // inside the second size. Sizes -1, -1, 1 multiply to one cell, which the four bytes present
    // would satisfy, so signs need their own check. The 100x100 entry needs 40,000 bytes for its
    // cells and has four.
    struct Case {
        const char *name;
        std::string data;
        const char *message; // the path follows where the message ends in ": "
    } cases[] = {
        {"empty", "", "Invalid ZX_ARRAY_MAGIC: "},
        {"magic", "QVZ ARRAX" + good.substr(9), "Invalid ZX_ARRAY_MAGIC: "},
        {"magic without its NUL", "QVZ ARRAY!" + good.substr(10),
         "Invalid ZX_ARRAY_MAGIC: "},
        {"major", header(3, 0, 1, 1, 2, 0) + le32(0) + le32(0),
         "Invalid ARRAY_MAJOR_VERSION"},
        {"minor", header(2, 1, 1, 1, 2, 0) + le32(0) + le32(0),
         "Invalid ARRAY_MINOR_VERSION"},
        {"version cut", good.substr(0, 11), "Invalid ARRAY_MAJOR_VERSION"},
        {"header cut", good.substr(0, 20), "Invalid array data: "},
        {"negative size", header(2, 0, -1, -1, 1, 1) + le32(0), "Invalid array data: "},
        {"more cells than bytes", header(2, 0, 1000, 1000, 1000, 1) + le32(5),
         "Invalid array data: "},
        {"cells need four bytes each", header(2, 0, 100, 100, 1, 1) + le32(5),
         "Invalid array data: "},
        {"numeric cell cut", header(2, 0, 2, 1, 1, 1) + le32(5) + "\x01\x02",
         "Invalid array data: "},
        {"string length past the end", header(2, 0, 1, 1, 1, 0) + le32(100) + "abc",
         "Invalid array data: "},
        {"negative string length", header(2, 0, 2, 1, 1, 0) + le32(0x80000000u) + le32(0),
         "Invalid array data: "},
        {"second length cut", header(2, 0, 2, 1, 1, 0) + le32(1) + "a" + "\x01",
         "Invalid array data: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back known contents for each case, so the checks after the failed load show that
        // neither kind, sizes nor text were touched.
        array->initialize(false, 0, 1, 1, 1);
        array->set_string("before", 0, 0, 0);
        std::string path = dir.write("bad.arr", c.data);
        LogCapture log;
        EXPECT_FALSE(array->load(path));
        std::string want = c.message;
        if (want.back() == ' ')
            want += path;
        // The added newline pins the end of the message, so a version error with a path after it,
        // or a path with extra text, would fail.
        EXPECT_TRUE(log.contains(want + "\n")) << log.text();
        EXPECT_FALSE(array->numeric);
        EXPECT_EQ(array->size_x * array->size_y * array->size_z, 1);
        EXPECT_EQ(array->get_string(0, 0, 0), "before");
    }
    // The good file really is good.
    EXPECT_TRUE(array->load(dir.write("good.arr", good)));
    EXPECT_EQ(array->get_string(0, 0, 0), "a");
    EXPECT_EQ(array->get_string(0, 0, 1), "");

    LogCapture log;
    EXPECT_FALSE(array->load(dir.file("missing.arr")));
    // Compares the whole log, so a missing file must give this one line and no complaint about the
    // magic after it.
    EXPECT_EQ(log.text(), "Could not load array " + dir.file("missing.arr") + "\n");
}

} // namespace
