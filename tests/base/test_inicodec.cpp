#include "objects/inicodec.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace
{
std::string pack(const std::string &body)
{
    std::string out = "stale";
    pack_huffman(body, out);
    return out;
}

bool unpack(const std::string &data, std::string &body)
{
    return unpack_huffman(data.data(), data.size(), body);
}

uint32_t u32_at(const std::string &s, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v |= uint32_t((unsigned char)s[at + i]) << (8 * i);
    return v;
}

std::string hex(const std::string &s)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string random_bytes(std::mt19937 &rng, size_t n, int alphabet)
{
    std::string s(n, '\0');
    for (char &c : s)
        c = char(rng() % unsigned(alphabet));
    return s;
}
} // namespace

TEST(Huffman, HeaderOfEmptySingleAndFullAlphabets)
{
    std::string empty = pack("");
    ASSERT_EQ(empty.size(), 9u);
    EXPECT_EQ(empty.substr(0, 4), "\x3C\xB8\x82\xE4");
    EXPECT_EQ(u32_at(empty, 4), 0u);
    EXPECT_EQ((unsigned char)empty[8], 255);

    std::string single = pack(std::string(1000, 'x'));
    ASSERT_EQ(single.size(), 14u);
    EXPECT_EQ(u32_at(single, 4), 1000u);
    EXPECT_EQ((unsigned char)single[8], 0);
    EXPECT_EQ(u32_at(single, 9), 1000u);
    EXPECT_EQ(single[13], 'x');

    std::string all;
    for (int i = 0; i < 256; i++)
        all += std::string(size_t(i % 3 + 1), char(i));
    std::string full = pack(all);
    EXPECT_EQ((unsigned char)full[8], 255);
    // Entries in descending frequency, ties by ascending byte value.
    EXPECT_EQ(u32_at(full, 9), 3u);
    EXPECT_EQ((unsigned char)full[13], 2);
    EXPECT_EQ(u32_at(full, 9 + 5 * 255), 1u);
    EXPECT_EQ((unsigned char)full[9 + 5 * 255 + 4], 255);
}

TEST(Huffman, TwoSymbolsTakeOneBitEach)
{
    // "b" is more frequent, so it is first in the list and is child 1 of the
    // root; "a" gets bit 0.
    std::string p = pack("abbab"
                         "bbbbb"
                         "a");
    ASSERT_EQ(p.size(), 9u + 10u + 2u);
    EXPECT_EQ((unsigned char)p[19], 0xF6); // bits 0 1 1 0 1 1 1 1, LSB first
    EXPECT_EQ((unsigned char)p[20], 0x03); // 1 1 0, high bits zero
}

TEST(Huffman, MergedNodesGoBehindEqualFrequencies)
{
    // Round trips cannot show where a merged node is put among equal
    // frequencies, but the code bits written depend on it.
    struct Case {
        const char *body;
        size_t size;
        unsigned char last;
    } cases[] = {
        // a2 b1 c1: the node c+b goes behind a, so a is child 1 of the root:
        // a = 1, b = 0 1, c = 0 0; bits 1 1 0 1 0 0.
        {"aabc", 9 + 15 + 1, 0x0B},
        // a b c d, one each: d+c goes in front of the leaves, b+a behind it;
        // a = 0 1, b = 0 0, c = 1 1, d = 1 0.
        {"abcd", 9 + 20 + 1, 0x72},
    };
    for (const Case &c : cases) {
        std::string p = pack(c.body);
        ASSERT_EQ(p.size(), c.size) << c.body;
        EXPECT_EQ((unsigned char)p.back(), c.last) << c.body;
        std::string back;
        ASSERT_TRUE(unpack(p, back));
        EXPECT_EQ(back, c.body);
    }
}

TEST(Huffman, RoundTrips)
{
    std::mt19937 rng(7);
    std::string all;
    for (int i = 0; i < 256; i++)
        all += char(i);
    std::string bodies[] = {
        "",
        "a",
        std::string(77, '\0'),
        "ab",
        "[settings]\nvolume=80\nname=caf\xC3\xA9\n\n",
        all,
        random_bytes(rng, 1, 256),
        random_bytes(rng, 9, 3),
        random_bytes(rng, 1000, 5),
        random_bytes(rng, 20000, 256),
    };
    for (const std::string &body : bodies) {
        std::string back = "stale";
        ASSERT_TRUE(unpack(pack(body), back));
        EXPECT_EQ(back, body) << "size " << body.size();
    }
}

TEST(Huffman, TreesDeeperThan32LevelsStillRoundTrip)
{
    // Fibonacci frequencies give the deepest tree: 34 symbols, 33 levels.
    std::string body;
    uint32_t a = 1, b = 1;
    for (int i = 0; i < 34; i++) {
        body += std::string(a, char('A' + i));
        uint32_t c = a + b;
        a = b;
        b = c;
    }
    HuffmanNode nodes[HUFFMAN_NODE_COUNT] = {};
    a = 1, b = 1;
    for (int i = 0; i < 34; i++) {
        nodes[33 - i].frequency = a;
        nodes[33 - i].value = uint8_t('A' + i);
        uint32_t c = a + b;
        a = b;
        b = c;
    }
    EXPECT_EQ(get_huffman_tree(nodes, true), 34);
    EXPECT_EQ(nodes[33].code_length, 33u);

    std::string back;
    ASSERT_TRUE(unpack(pack(body), back));
    EXPECT_TRUE(back == body);
}

TEST(Huffman, CorruptInput)
{
    std::string good = pack("[g]\nkey=value\nother=thing\n");
    std::string magic = good.substr(0, 4);
    auto with_length = [](std::string s, uint32_t n) {
        for (int i = 0; i < 4; i++)
            s[4 + i] = char((n >> (8 * i)) & 0xFF);
        return s;
    };
    std::string single = pack(std::string(5, 'q'));

    struct Case {
        const char *what;
        std::string data;
        bool ok;
        size_t size;
    } cases[] = {
        {"empty file", "", false, 0},
        {"short of the magic", magic.substr(0, 3), false, 0},
        {"wrong magic", "\x3D" + good.substr(1), false, 0},
        {"plain text", "[g]\nk=v\n", false, 0},
        {"magic only", magic, true, 0},
        // The first entry keeps 3 of its 4 frequency bytes: one symbol left.
        {"header cut inside the entries", good.substr(0, 12), true, u32_at(good, 9)},
        {"huge length, frequencies", with_length(good, 0xFFFFFFFF), true, 26},
        {"huge length, one symbol", with_length(single, 0xFFFFFFFF), true, 5},
        // Missing bits read as zeros while the length fits the bits left.
        {"code bits cut off", good.substr(0, good.size() - 3), true, 26},
    };
    ASSERT_EQ((unsigned char)good[8], 17); // 18 distinct bytes
    LogCapture log;
    for (const Case &c : cases) {
        std::string body = "stale";
        EXPECT_EQ(unpack(c.data, body), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(body.size(), c.size) << c.what;
        }
    }
}

TEST(Huffman, CutLengthIsLoggedAndKeepsTheDecodedStart)
{
    std::string body = "[group]\nalpha=1\nbeta=22\ngamma=333\n";
    std::string p = pack(body);
    size_t header = 9 + 5 * (size_t((unsigned char)p[8]) + 1);
    LogCapture log;
    std::string back;
    ASSERT_TRUE(unpack(p.substr(0, header + 1), back));
    EXPECT_EQ(back.size(), 8u);
    EXPECT_EQ(back[0], '[');
    EXPECT_TRUE(
        log.contains("Huffman data too short for its length 34, reading 8 bytes\n"));
}

TEST(Huffman, RandomGarbageNeverReadsOutOfBounds)
{
    // Garbage after the magic, and a real packed body with bytes of its
    // header changed: lengths up to 0xFFFFFFFF and any frequencies. The body
    // never outgrows the code bits present, or the run limit for a single
    // symbol that needs no bits.
    const std::string good = pack("[group]\nalpha=1\nbeta=22\ngamma=333\n");
    const size_t header = 9 + 5 * (size_t((unsigned char)good[8]) + 1);
    std::mt19937 rng(1234);
    LogCapture log;
    int huge = 0;
    for (int i = 0; i < 4000; i++) {
        std::string data;
        size_t bound = HUFFMAN_RUN_LIMIT;
        if (i % 2 == 0) {
            data = "\x3C\xB8\x82\xE4" + random_bytes(rng, rng() % 64, 256);
            bound = std::max<size_t>(8 * data.size(), HUFFMAN_RUN_LIMIT);
        } else {
            // A random length and changed frequencies or symbols; the entry
            // count stays, so the code bits start where they did.
            data = good;
            for (int k = 4; k < 8; k++)
                data[k] = char(rng() % 256);
            for (unsigned k = 0, n = 1 + rng() % 4; k < n; k++) {
                size_t at = 9 + rng() % (header - 9);
                data[at] = char(rng() % 256);
            }
            int symbols = 0;
            for (size_t e = 9; e < header; e += 5)
                symbols += u32_at(data, e) != 0;
            if (symbols >= 2)
                bound = 8 * (data.size() - header);
        }
        if (data.size() >= 8 && (unsigned char)data[7] >= 0x80)
            huge++;
        SCOPED_TRACE(i);
        std::string body;
        EXPECT_TRUE(unpack(data, body));
        EXPECT_LE(body.size(), bound);
    }
    // Lengths past 2 GiB came up often.
    EXPECT_GT(huge, 500);
}

TEST(Rc4, MatchesPublishedKeystreams)
{
    // RFC 6229: keystream bytes at offsets 0, 16 and 4096.
    struct Case {
        std::string key;
        const char *at0, *at16, *at4096;
    } cases[] = {
        {"\x01\x02\x03\x04\x05", "b2396305f03dc027ccc3524a0a1118a8",
         "6982944f18fc82d589c403a47a0d0919", "ff25b58995996707e51fbdf08b34d875"},
        {"\x83\x32\x22\x77\x2a", "80ad97bdc973df8a2e879e92a497efda",
         "20f060c2f2e5126501d3d4fea10d5fc0", "bf42c3018c2f7c66bfde524975768115"},
        {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10",
         "9ac7cc9a609d1ef7b2932899cde41b97", "5248c4959014126a6e8a84f11d1a9e1c",
         "a36a4c301ae8ac13610ccbc12256cacc"},
    };
    for (const Case &c : cases) {
        std::string stream(4112, '\0');
        encrypt_ini_data(stream, c.key);
        EXPECT_EQ(hex(stream.substr(0, 16)), c.at0);
        EXPECT_EQ(hex(stream.substr(16, 16)), c.at16);
        EXPECT_EQ(hex(stream.substr(4096, 16)), c.at4096);
    }
    std::string text = "Plaintext";
    encrypt_ini_data(text, "Key");
    EXPECT_EQ(hex(text), "bbf316e8d940af0ad3");
}

TEST(Rc4, RoundTripsAndEdgeKeys)
{
    std::string body = "[g]\nsecret=42\n";
    std::string data = body;
    encrypt_ini_data(data, "k");
    EXPECT_NE(data, body);
    encrypt_ini_data(data, "k");
    EXPECT_EQ(data, body);

    encrypt_ini_data(data, "");
    EXPECT_EQ(data, body);

    std::string long_key(300, 'z');
    for (size_t i = 0; i < long_key.size(); i++)
        long_key[i] = char(i * 31);
    std::string a = body, b = body;
    encrypt_ini_data(a, long_key);
    encrypt_ini_data(b, long_key.substr(0, 256));
    EXPECT_EQ(a, b);
}

// A one-symbol file carries no code bits: 14 bytes whose entry claims a huge
// frequency must not unpack to gigabytes.
TEST(Huffman, OneSymbolBodyIsCappedToARun)
{
    auto u32 = [](uint32_t v) {
        std::string s;
        for (int i = 0; i < 4; i++)
            s += char((v >> (8 * i)) & 0xFF);
        return s;
    };
    // Magic, length, one entry: frequency and byte value.
    auto file = [&](uint32_t length, uint32_t frequency) {
        return "\x3C\xB8\x82\xE4" + u32(length) + '\0' + u32(frequency) + 'z';
    };
    struct Case {
        uint32_t length, frequency;
        size_t size;
        bool logged;
    } cases[] = {
        {0x01000000u, 0x01000000u, 65536, true},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 65536, true},
        {65536, 65536, 65536, false},
        {1000, 1000, 1000, false},
        // The frequency still bounds a shorter run.
        {0xFFFFFFFFu, 7, 7, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " / " << c.frequency);
        std::string data = file(c.length, c.frequency);
        ASSERT_EQ(data.size(), 14u);
        LogCapture log;
        std::string body;
        EXPECT_TRUE(unpack(data, body));
        EXPECT_EQ(body.size(), c.size);
        EXPECT_EQ(body.find_first_not_of('z'), std::string::npos);
        EXPECT_EQ(log.contains("Huffman data too short for its length "), c.logged)
            << log.text();
    }
    // What the packer writes for a run within the limit comes back whole.
    std::string run(65536, '\n'), back;
    ASSERT_TRUE(unpack(pack(run), back));
    EXPECT_EQ(back, run);
}
