// The runtime's LZ4 block decoder against liblz4's encoder, and against
// damaged blocks and chunk sequences. Buffers are exactly sized so the
// sanitizer build sees any read or write outside them.
#include "lz4block.h"

#include <gtest/gtest.h>
#include <lz4.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// Compresses into a buffer of the worst-case size, so the encoder cannot run out of room even on
// noise, then trims it to the bytes written. The level is the encoder's acceleration factor: a
// higher one searches less and tends to leave more literals.
Bytes compress(const Bytes &in, int level = 1)
{
    Bytes out(LZ4_compressBound(int(in.size())));
    int n = LZ4_compress_fast(reinterpret_cast<const char *>(in.data()),
                              reinterpret_cast<char *>(out.data()), int(in.size()),
                              int(out.size()), level);
    EXPECT_GT(n, 0);
    out.resize(size_t(n));
    return out;
}

long decode(const Bytes &src, Bytes &dst)
{
    return lz4_decode_block(src.data(), src.size(), dst.data(), dst.size());
}

Bytes noise(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (uint8_t &x : b)
        x = uint8_t(rng());
    return b;
}

// Runs and repeats of every length and distance, as a picture has them:
// single-colour spans (period 4), repeated rows, copies with short periods.
Bytes image_like(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b;
    // A piece may add nothing, so the loop goes by the size reached and not by a number of pieces.
    // The resize below trims what the last piece overshoots.
    while (b.size() < n) {
        switch (rng() % 4) {
        case 0: { // a span of one pixel
            uint32_t px = rng();
            for (unsigned i = rng() % 300; i > 0; i--)
                b.insert(b.end(), reinterpret_cast<uint8_t *>(&px),
                         reinterpret_cast<uint8_t *>(&px) + 4);
            break;
        }
        case 1: { // a copy of earlier bytes, any distance, any overlap
            // With nothing to copy yet, the remainder below would divide by zero.
            if (b.empty())
                break;
            // Distances run from 1 to 70000, past the 65535 that a two-byte match offset can hold,
            // so some repeats may lie out of the encoder's reach.
            size_t dist = 1 + rng() % std::min<size_t>(b.size(), 70000);
            // The size grows with each push, so the source moves along and the distance stays
            // fixed. With dist 2 and a count of 5, a buffer ending in "xy" gains "xyxyx".
            for (unsigned i = rng() % 500; i > 0; i--)
                b.push_back(b[b.size() - dist]);
            break;
        }
        case 2: // a gradient
            // Steps of 3 come back to the same byte value after 256 steps, and a run here has at
            // most 199, so a gradient holds no repeat within itself.
            for (unsigned i = rng() % 200, v = rng(); i > 0; i--, v += 3)
                b.push_back(uint8_t(v));
            break;
        default:
            for (unsigned i = rng() % 40; i > 0; i--)
                b.push_back(uint8_t(rng()));
        }
    }
    b.resize(n);
    return b;
}

TEST(Lz4Block, DecodesWhatLiblz4Encodes)
{
    struct Case {
        const char *name;
        Bytes data;
    } cases[] = {
        {"one byte", Bytes{42}},
        {"noise", noise(65536, 1)},
        {"odd-sized noise", noise(1237, 2)},
        {"zeros", Bytes(65536, 0)},
        {"one pixel repeated", image_like(4, 3)},
        {"image-like", image_like(65536, 4)},
        {"short image-like", image_like(333, 5)},
        {"text", Bytes(std::begin("abcabcabcabd abcabcabcabd the quick brown fox"),
                       std::end("abcabcabcabd abcabcabcabd the quick brown fox"))},
    };
    for (const Case &c : cases) {
        for (int level : {1, 8}) {
            SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level));
            Bytes packed = compress(c.data, level);
            Bytes out(c.data.size());
            EXPECT_EQ(decode(packed, out), long(c.data.size()));
            EXPECT_EQ(out, c.data);
        }
    }
}

TEST(Lz4Block, ManySeedsMatchLiblz4)
{
    for (uint32_t seed = 10; seed < 60; seed++) {
        // The product is taken before the remainder, so sizes go from 9971 at seed 10 to 58824 at
        // seed 59, in steps of 997.
        Bytes data = image_like(1 + seed * 997 % 65536, seed);
        Bytes packed = compress(data);
        Bytes out(data.size());
        ASSERT_EQ(decode(packed, out), long(data.size())) << seed;
        ASSERT_EQ(out, data) << seed;
    }
}

// Each period takes its own copy path; the repeats end near and far from the
// end of the output.
TEST(Lz4Block, EveryShortPeriodRepeats)
{
    for (size_t period = 1; period <= 40; period++) {
        // A tail of 0 ends the data inside the repeats, 3 leaves a few bytes after them and 100 a
        // longer literal run. The encoder still closes each block with literals, as the format
        // asks.
        for (size_t tail : {0, 3, 100}) {
            Bytes data = noise(period, uint32_t(period));
            while (data.size() < 600)
                data.push_back(data[data.size() - period]);
            Bytes rest = noise(tail, 99);
            data.insert(data.end(), rest.begin(), rest.end());
            Bytes out(data.size());
            ASSERT_EQ(decode(compress(data), out), long(data.size()))
                << period << " " << tail;
            ASSERT_EQ(out, data) << period << " " << tail;
        }
    }
}

// Token 0x1F: one literal, then a match of 15 + extension; etc.
TEST(Lz4Block, DamagedBlocksAreRejected)
{
    // A token's high four bits count literals and its low four bits hold the match length less 4;
    // 15 in either adds extension bytes, up to and including the first that is not 255. So 0x50
    // asks for five literals where two follow, and 0x1F with extension 0x10 asks for 1 + 15 + 16 +
    // 4 = 36 bytes where 16 fit.
    struct Case {
        const char *name;
        Bytes block;
        size_t capacity;
    } cases[] = {
        {"empty input", {}, 16},
        {"literal run past the input", {0x50, 'a', 'b'}, 16},
        {"literal run past the output", {0x50, 'a', 'b', 'c', 'd', 'e'}, 4},
        {"literal extension missing", {0xF0}, 64},
        {"literal extension cut in its 255s", {0xF0, 255, 255}, 1024},
        {"literal length overflow",
         Bytes{0xF0, 255, 255, 255, 255, 255, 255, 255, 0, 'x'}, 64},
        {"offset cut", {0x10, 'a', 0x01}, 16},
        {"offset zero", {0x10, 'a', 0x00, 0x00, 0x00}, 16},
        {"match before start", {0x10, 'a', 0x02, 0x00, 0x00}, 16},
        {"match far before start", {0x10, 'a', 0xFF, 0xFF, 0x00}, 16},
        {"match past the output", {0x1F, 'a', 0x01, 0x00, 0x10, 0x00}, 16},
        {"match extension missing", {0x1F, 'a', 0x01, 0x00}, 64},
        {"match length overflow",
         Bytes{0x1F, 'a', 0x01, 0x00, 255, 255, 255, 255, 0, 0x00}, 256},
        {"sequence without token", {0x10, 'a', 0x01, 0x00}, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes src = c.block;
        Bytes out(c.capacity);
        // An empty block goes in as a null pointer with size 0, so the decoder must look at the
        // size before it reads a token.
        EXPECT_EQ(lz4_decode_block(src.empty() ? nullptr : src.data(), src.size(),
                                   out.data(), out.size()),
                  -1);
    }
}

TEST(Lz4Block, OverlappingMatchesRepeatTheirPattern)
{
    // 'a' 'b' 'c' then a match of 13 at offset 3, then a final empty run.
    Bytes block = {0x39, 'a', 'b', 'c', 0x03, 0x00, 0x00};
    // Token 0x39 gives 3 literals and a match of 9 + 4 = 13, which fills the 16 bytes exactly. The
    // offset is shorter than the match, so the match reads bytes it has just written; one plain
    // block copy would read them too early.
    Bytes out(16);
    ASSERT_EQ(decode(block, out), 16);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcabcabcabcabca");
}

// Every cut and every one-byte change of real blocks: the decoder may accept
// or reject, but stays inside its buffers (the sanitizer build checks).
TEST(Lz4Block, CutAndChangedBlocksStayInBounds)
{
    for (const Bytes &data : {image_like(5000, 77), noise(700, 78)}) {
        const Bytes packed = compress(data);
        for (size_t cut = 0; cut < packed.size(); cut++) {
            Bytes src(packed.begin(), packed.begin() + cut);
            Bytes out(data.size());
            long n = lz4_decode_block(src.data(), src.size(), out.data(), out.size());
            // A refusal, -1, meets this bound too: the check is against a count above the
            // capacity.
            EXPECT_LE(n, long(data.size()));
        }
        std::mt19937 rng(5);
        for (int trial = 0; trial < 3000; trial++) {
            Bytes src = packed;
            // The mask is 1 to 255, never 0, so each trial does change its byte.
            src[rng() % src.size()] ^= uint8_t(1 + rng() % 255);
            Bytes out(data.size());
            long n = decode(src, out);
            EXPECT_LE(n, long(data.size()));
        }
    }
}

// Builds what lz4_decode_chunks reads: for each piece, the compressed length as four little-endian
// bytes, then the block. Each piece is compressed on its own, so no match reaches into an earlier
// chunk. A larger piece size makes a chunk the decoder has to refuse.
Bytes chunks_of(const Bytes &pixels, size_t piece = LZ4_CHUNK_LIMIT)
{
    Bytes out;
    for (size_t pos = 0; pos < pixels.size(); pos += piece) {
        Bytes part(pixels.begin() + pos,
                   pixels.begin() + std::min(pixels.size(), pos + piece));
        Bytes block = compress(part);
        uint32_t n = uint32_t(block.size());
        for (int i = 0; i < 4; i++)
            out.push_back(uint8_t(n >> (8 * i)));
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

TEST(Lz4Chunks, JoinsChunksIntoTheWholePicture)
{
    Bytes pixels = image_like(3 * 65536 + 1000, 9);
    Bytes data = chunks_of(pixels);
    Bytes out(pixels.size());
    EXPECT_TRUE(lz4_decode_chunks(data.data(), data.size(), out.data(), out.size()));
    EXPECT_EQ(out, pixels);

    Bytes none;
    EXPECT_TRUE(lz4_decode_chunks(none.data(), 0, none.data(), 0));
}

TEST(Lz4Chunks, DamagedSequencesFail)
{
    const Bytes pixels = image_like(2 * 65536, 11);
    const Bytes good = chunks_of(pixels);
    auto set_len = [](Bytes &d, size_t pos, uint32_t v) {
        for (int i = 0; i < 4; i++)
            d[pos + i] = uint8_t(v >> (8 * i));
    };
    // A block that decodes to more than 64 KiB: one chunk of 70,000 bytes.
    const Bytes big_pixels = image_like(70000, 12);
    // The length prefix and dst_size are both right for this chunk, so the refusal has to come
    // from the size of the chunk itself.
    const Bytes big = chunks_of(big_pixels, 70000);

    struct Case {
        const char *name;
        Bytes data;
        size_t dst_size;
    } cases[] = {
        {"negative chunk length", good, pixels.size()},
        {"zero chunk length", good, pixels.size()},
        {"chunk longer than the limit", good, pixels.size()},
        {"chunk past the source", good, pixels.size()},
        {"length cut", Bytes(good.begin(), good.begin() + 2), pixels.size()},
        {"too few pixels", Bytes(good.begin(), good.end() - 1), pixels.size()},
        {"more pixels than the picture", good, pixels.size() - 1},
        {"fewer pixels than the picture", good, pixels.size() + 1},
        {"block output above the limit", big, big_pixels.size()},
    };
    set_len(cases[0].data, 0, 0xFFFFFFF0u);
    set_len(cases[1].data, 0, 0);
    set_len(cases[2].data, 0, 65537);
    // The total counts the four length bytes as well, so a chunk of that length starting after
    // them ends four bytes past the source.
    set_len(cases[3].data, 0, uint32_t(good.size()));
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(c.dst_size);
        EXPECT_FALSE(
            lz4_decode_chunks(c.data.data(), c.data.size(), out.data(), out.size()));
    }
}

} // namespace
