// The file side of the INI codecs and the bit-array writer.
#include "objects/inicodec.h"
#include "support/testsupport.h"
#include "textencoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Builds the number low byte first, so the result is the same on any host. The cast to unsigned
// char matters: a signed char of 0x80 or more would widen with its upper bits set and spoil the
// bytes above it. Nothing checks the range, so callers make sure that at + 4 bytes exist.
uint32_t u32_at(const std::string &s, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v |= uint32_t((unsigned char)s[at + i]) << (8 * i);
    return v;
}

// Byte value i occurs i % 7 + 1 times: 0 once, 6 seven times, 7 once again. That makes 1018 bytes
// in which every value occurs and many values tie in frequency.
std::string all_bytes()
{
    std::string s;
    for (int i = 0; i < 256; i++)
        s.append(size_t(i % 7 + 1), char(i));
    return s;
}
} // namespace

TEST(HuffmanFile, RoundTrips)
{
    ScratchDir scratch;
    const std::string bodies[] = {
        "",
        "a",
        "[settings]\r\nmusic=80\r\nsound=100\r\n",
        all_bytes(),
        std::string(100000, 'z') + "y",
    };
    for (const std::string &body : bodies) {
        std::string path = scratch.file("packed.ini");
        // Each pass writes to the same path, so the comparison with pack_huffman also shows that
        // nothing from an earlier pass is kept in front.
        ASSERT_TRUE(compress_huffman(body, path));
        std::string packed = read_whole_file(path);
        std::string in_memory;
        pack_huffman(body, in_memory);
        EXPECT_EQ(packed, in_memory);
        ASSERT_GE(packed.size(), 8u);
        EXPECT_EQ(u32_at(packed, 0), HUFFMAN_MAGIC);
        EXPECT_EQ(u32_at(packed, 4), body.size());

        // The old text makes the empty body a real check: unpacking has to replace the string, not
        // append to it.
        std::string back = "stale";
        ASSERT_TRUE(decompress_huffman(path, back));
        EXPECT_EQ(back, body);
    }
}

TEST(HuffmanFile, PathsAreConverted)
{
    ScratchDir scratch;
    // The backslash has to act as a folder separator, or the file would not be found under the
    // name that scratch.file gives below.
    std::string windows = scratch.path() + "\\packed.ini";
    ASSERT_TRUE(compress_huffman("x=1\n", windows));
    std::string back;
    ASSERT_TRUE(decompress_huffman(scratch.file("packed.ini"), back));
    EXPECT_EQ(back, "x=1\n");
}

TEST(HuffmanFile, Failures)
{
    ScratchDir scratch;
    LogCapture log;
    // A regular file stands where the path needs a folder, so opening fails.
    std::string blocked = scratch.write("file", "x") + "/packed.ini";
    EXPECT_FALSE(compress_huffman("body", blocked));
    EXPECT_TRUE(log.contains("Could not open Huffman file " + blocked + "\n"));

    std::string missing = scratch.file("missing.ini");
    std::string body = "kept";
    EXPECT_FALSE(decompress_huffman(missing, body));
    EXPECT_TRUE(log.contains("Could not open Huffman file " + missing + "\n"));

    // A plain INI file is not the packed form; an empty file neither.
    for (const char *plain : {"[a]\nb=c\n", ""}) {
        std::string path = scratch.write("plain.ini", plain);
        EXPECT_FALSE(decompress_huffman(path, body)) << plain;
    }
    // A folder cannot be opened as a file.
    EXPECT_FALSE(decompress_huffman(scratch.path(), body));
}

TEST(BitArrayFile, WrittenAndReadBack)
{
    ScratchDir scratch;
    struct {
        int width, height;
        size_t bits;
        std::vector<size_t> set;
    } cases[] = {
        {3, 2, 6, {0, 4, 5}},
        {33, 1, 33, {31, 32}},
        // Bits beyond the array count as clear.
        {8, 8, 8, {1, 7}},
        {0, 5, 0, {}},
        {5, 0, 0, {}},
    };
    for (const auto &c : cases) {
        // The array's size is independent of the picture's: 8 x 8 asks for 64 bits of an 8-bit
        // array, and bits 8 to 63 must come out as 0.
        BitArray bits(c.bits);
        for (size_t n : c.set)
            bits.set(n);
        std::string path = scratch.file("mask.bin");
        save_bitarray(path, bits, c.width, c.height);
        std::string data = read_whole_file(path);
        // The file spends a whole byte on each bit, behind two 4-byte sizes: 3 x 2 gives 8 + 6 =
        // 14 bytes.
        size_t count = size_t(c.width) * size_t(c.height);
        ASSERT_EQ(data.size(), 8 + count) << c.width << "x" << c.height;
        EXPECT_EQ(u32_at(data, 0), uint32_t(c.width));
        EXPECT_EQ(u32_at(data, 4), uint32_t(c.height));
        for (size_t n = 0; n < count; n++) {
            // The size test comes first, so get is not called for a bit beyond the array.
            bool set = n < bits.size() && bits.get(n);
            EXPECT_EQ((unsigned char)data[8 + n], set ? 255 : 0) << "bit " << n;
        }
    }
}

TEST(BitArrayFile, NegativeSizeWritesHeaderOnly)
{
    ScratchDir scratch;
    std::string path = scratch.file("mask.bin");
    // The width is stored as its 32-bit pattern, so -1 reads back as 0xFFFFFFFF, and no bit bytes
    // follow the header.
    save_bitarray(path, BitArray(8), -1, 3);
    std::string data = read_whole_file(path);
    ASSERT_EQ(data.size(), 8u);
    EXPECT_EQ(u32_at(data, 0), 0xFFFFFFFFu);
    EXPECT_EQ(u32_at(data, 4), 3u);
}

TEST(BitArrayFile, UnwritablePathWritesNothing)
{
    ScratchDir scratch;
    std::string blocked = scratch.write("file", "x") + "/mask.bin";
    save_bitarray(blocked, BitArray(4), 2, 2);
    EXPECT_EQ(read_whole_file(scratch.file("file")), "x");
}
