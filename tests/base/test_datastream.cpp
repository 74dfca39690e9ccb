/*
 * Checks little-endian reading from memory and from files, and writing to a growable buffer.
 * Shared templates run both readers over the same bytes, so they must agree on values, on reads
 * past the end and on lengths capped by the bytes left. The streams keep a position, so most
 * checks depend on where the previous read or seek stopped. The write test patches a size field
 * after the body is known, saves the buffer to a scratch file and reads it back through the memory
 * reader.
 */
#include "datastream.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// 0x0201, -2 as int16, 0x80000001 as int32, 1.5f, 0xab, -1 as int8
const char kValues[] = "\x01\x02\xfe\xff\x01\x00\x00\x80\x00\x00\xc0\x3f\xab\xff";
// Drops the literal's terminating zero and leaves 14 bytes. strlen() would not do, as the data has
// zero bytes inside.
const size_t kValuesSize = sizeof kValues - 1;

// Expects a stream at its start that holds exactly the bytes of kValues, and reads them in the
// order they are laid out. The reads after at_end() must give zero instead of failing.
template <typename Stream>
void expect_values(Stream &s)
{
    EXPECT_EQ(s.read_uint16(), 0x0201u);
    EXPECT_EQ(s.read_int16(), -2);
    EXPECT_EQ(s.read_int32(), (int32_t)0x80000001u);
    EXPECT_EQ(s.read_float(), 1.5f);
    EXPECT_EQ(s.read_uint8(), 0xabu);
    EXPECT_EQ(s.read_int8(), -1);
    EXPECT_TRUE(s.at_end());
    EXPECT_EQ(s.read_uint32(), 0u);
    EXPECT_EQ(s.read_uint8(), 0u);
    EXPECT_EQ(s.read_float(), 0.0f);
}
} // namespace

TEST(ArrayStream, LittleEndianValues)
{
    ArrayStream s(kValues, kValuesSize);
    expect_values(s);
    EXPECT_EQ(s.tell(), kValuesSize);
}

TEST(ArrayStream, ShortReadsAndSeekClamp)
{
    ArrayStream s(kValues, 6);
    // A seek past the end stops at the end, here 6.
    s.seek(100);
    EXPECT_EQ(s.tell(), 6u);
    s.seek(4);
    // Two bytes left: the value reads as 0, the position still reaches the end.
    EXPECT_EQ(s.read_uint32(), 0u);
    EXPECT_EQ(s.tell(), 6u);
    s.seek(3);
    char buf[8] = {};
    EXPECT_EQ(s.read(buf, 8), 3u);
    // The length is given because the expected bytes contain a zero, which would otherwise end the
    // string early.
    EXPECT_EQ(std::string(buf, 3), std::string("\xff\x01\x00", 3));
    EXPECT_EQ(s.read(buf, 8), 0u);
    s.seek(1);
    std::string str;
    s.read_string(str, 100);
    EXPECT_EQ(str, std::string("\x02\xfe\xff\x01\x00", 5));

    // A null buffer is a valid stream as long as its size is 0.
    ArrayStream empty(nullptr, 0);
    EXPECT_TRUE(empty.at_end());
    EXPECT_EQ(empty.read_int32(), 0);
    EXPECT_EQ(empty.read(buf, 4), 0u);
}

TEST(FileStream, LittleEndianValuesAndShortReads)
{
    ScratchDir scratch;
    std::string path = scratch.write("v.bin", std::string(kValues, kValuesSize));
    BaseFile f(path.c_str(), "r");
    ASSERT_TRUE(f.is_open());
    FileStream s(f);
    expect_values(s);

    // The stream has just read past its end, so this also shows that seeking works again
    // afterwards.
    EXPECT_TRUE(s.seek(-2, SEEK_END));
    EXPECT_EQ(s.read_uint32(), 0u);
    EXPECT_TRUE(s.seek(2));
    EXPECT_EQ(s.tell(), 2u);
    std::string str;
    s.read_string(str, 2);
    EXPECT_EQ(str, "\xfe\xff");
    // Only bytes 12 and 13 remain, so a request for 10 gives a string of 2.
    s.seek(12);
    s.read_string(str, 10);
    EXPECT_EQ(str, "\xab\xff");
}

namespace
{
// Length-prefixed records as files carry them: the stored length, the
// bytes present after the field, and what a reader may take.
struct RecordCase {
    const char *what;
    std::string bytes;
    uint32_t stored, length;
    bool whole;
    std::string record;
};

std::string le32(uint32_t v)
{
    // Shifts out the low byte first, so le32(5) is 05 00 00 00 whatever the machine's byte order.
    std::string s;
    for (int i = 0; i < 4; i++)
        s += char((v >> (8 * i)) & 0xFF);
    return s;
}

std::vector<RecordCase> record_cases()
{
    // In "one past" the field says 5 but 4 bytes follow, so the length is cut to 4 and the record
    // is not whole. In "field cut" the length field itself is incomplete and reads as 0, which
    // makes an empty record that counts as whole.
    return {
        {"whole", le32(3) + "abcd", 3, 3, true, "abc"},
        {"empty", le32(0) + "xy", 0, 0, true, ""},
        // A shader item whose length field says 0xFFFFFFF0.
        {"huge", le32(0xFFFFFFF0u) + "void main(){}", 0xFFFFFFF0u, 13, false,
         "void main(){}"},
        {"one past", le32(5) + "abcd", 5, 4, false, "abcd"},
        {"field cut", le32(5).substr(0, 2), 0, 0, true, ""},
    };
}

template <typename Stream> void expect_records(const RecordCase &c, Stream &a, Stream &b)
{
    // Starting from 12345 and "stale" shows that both outputs are overwritten, even when the
    // record is cut short. Two streams are needed because each call reads the length field from
    // the start of the record.
    uint32_t stored = 12345;
    EXPECT_EQ(a.read_length(&stored), c.length);
    EXPECT_EQ(stored, c.stored);
    std::string got = "stale";
    EXPECT_EQ(b.read_record(got), c.whole);
    EXPECT_EQ(got, c.record);
}
} // namespace

TEST(BoundedReader, LengthsAreCappedByTheBytesLeft)
{
    ScratchDir scratch;
    for (const RecordCase &c : record_cases()) {
        SCOPED_TRACE(c.what);
        ArrayStream a(c.bytes.data(), c.bytes.size()), b(c.bytes.data(), c.bytes.size());
        expect_records(c, a, b);
        // The same record in the middle of a file.
        std::string path = scratch.write("r.bin", "head" + c.bytes);
        // Two separate handles give each reader a file position of its own.
        BaseFile fa(path.c_str(), "r"), fb(path.c_str(), "r");
        FileStream sa(fa), sb(fb);
        sa.seek(4);
        sb.seek(4);
        EXPECT_EQ(sa.bytes_left(), c.bytes.size());
        expect_records(c, sa, sb);
        // After "whole", 8 - 4 - 3 leaves 1 byte. "Field cut" has only 2 bytes in all, and the
        // condition keeps the unsigned subtraction from wrapping.
        EXPECT_EQ(sb.bytes_left(), c.bytes.size() >= 4 + c.record.size()
                                       ? c.bytes.size() - 4 - c.record.size()
                                       : 0u);
    }
}

TEST(WriteStream, PatchesSizeFieldAndSaves)
{
    WriteStream w;
    w.write_string("LAYR");
    size_t at = w.tell();
    // A placeholder for the size, which is known only once the body is written.
    w.write_uint32(0);
    w.write_uint16(0x0102);
    w.write_int16(-2);
    w.write_float(1.5f);
    w.write_int8(-1);
    w.write_uint8(7);
    w.write_int32(-1);
    size_t end = w.tell();
    w.seek(at);
    // The size leaves out the field itself: 22 - 4 - 4 = 14, the 0x0e in the expected bytes.
    w.write_uint32((uint32_t)(end - at - 4));
    EXPECT_EQ(w.tell(), at + 4);
    EXPECT_EQ(w.get_size(), end) << "patching does not truncate";
    std::string expected("LAYR\x0e\x00\x00\x00\x02\x01\xfe\xff\x00\x00\xc0\x3f\xff\x07"
                         "\xff\xff\xff\xff",
                         22);
    EXPECT_EQ(w.get_data(), expected);

    w.seek(1000);
    EXPECT_EQ(w.tell(), end);

    ScratchDir scratch;
    std::string path = scratch.file("out.bin");
    BaseFile f(path.c_str(), "w");
    ASSERT_TRUE(f.is_open());
    w.save(f);
    // Closed before the file is read back, so that buffered data has reached it.
    f.close();
    EXPECT_EQ(read_whole_file(path), expected);

    ArrayStream back(w.get_data().data(), w.get_size());
    back.seek(4);
    EXPECT_EQ(back.read_uint32(), 14u);
}

TEST(WriteStream, EmptySaveWritesNothing)
{
    ScratchDir scratch;
    std::string path = scratch.write("keep.bin", "");
    WriteStream w;
    BaseFile f(path.c_str(), "w");
    w.save(f);
    EXPECT_EQ(f.tell(), 0);
    // This file was never opened. No expectation follows, as the check is only that save()
    // returns.
    BaseFile closed;
    w.write_uint8(1);
    w.save(closed);
}
