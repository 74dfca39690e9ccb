/*
 * Converts text between UTF-8, UTF-16LE and Windows-1252, and computes MD5 digests. Multi-byte
 * UTF-8 is written by append_utf8 and read by decode_utf8, which the validity check and both
 * UTF-16 writers share, so they agree on what is well formed. Malformed input raises no error; it
 * is mapped to some code point or dropped. For a digest, MD5_Init comes first, then any number of
 * MD5_Update calls, then MD5_Final, with MD5_CTX carrying the chaining state, the byte count and
 * the unfinished block between them.
 */
#include "textencoding.h"

#include <cstring>

// The lead byte tells the length and each following byte carries six bits: U+20AC becomes E2 82
// AC. The range of cp is not checked.
void append_utf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// in and out must be different strings, because out is cleared before in is read.
void convert_utf16_to_utf8(const std::string &in, std::string &out)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(in.data());
    size_t n = in.size();
    size_t i = 0;
    if (n >= 2 && s[0] == 0xFF && s[1] == 0xFE)
        i = 2;
    // The low byte comes first; a missing high byte reads as zero instead of going past the end.
    auto unit = [&](size_t pos) -> uint32_t {
        uint32_t hi = pos + 1 < n ? s[pos + 1] : 0;
        return s[pos] | (hi << 8);
    };
    out.clear();
    // One unit needs at most three bytes, and a pair of units at most four.
    out.reserve((n - i) / 2 * 3);
    while (i < n) {
        uint32_t u1 = unit(i);
        i += 2;
        if (u1 < 0xD800 || u1 > 0xDBFF) {
            append_utf8(out, u1);
            continue;
        }
        if (i >= n) {
            append_utf8(out, 0xFFFD);
            break;
        }
        // The constant subtracted below joins both surrogate bases and the 0x10000 offset, so D83D
        // DE00 gives U+1F600.
        uint32_t u2 = unit(i);
        i += 2;
        // Not checked to be a trail surrogate: any unit after a lead is
        // combined with it. The result is at least 0x2400, so it never takes
        // fewer than three bytes.
        append_utf8(out, u1 * 1024 + u2 - 0x35FDC00);
    }
}

// Code points of 0x80 to 0x9F; 0 marks the bytes the code page leaves out.
static const uint16_t windows1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void convert_windows1252_to_utf8(const std::string &in, std::string &out)
{
    out.clear();
    // Only a starting size: a byte from 0x80 up can take two or three bytes in UTF-8.
    out.reserve(in.size());
    for (unsigned char c : in) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0xA0) {
            uint16_t cp = windows1252_high[c - 0x80];
            if (cp != 0)
                append_utf8(out, cp);
        } else {
            // From 0xA0 up the code page and Unicode agree, so the byte is its own code point.
            append_utf8(out, c);
        }
    }
}

// i must be below n on entry, since the first byte is read at once. i moves one byte here and past
// the continuation bytes only on full success, so after a failure the next call resumes at the
// very next byte.
uint32_t decode_utf8(const unsigned char *s, size_t n, size_t &i)
{
    uint32_t b = s[i++];
    size_t extra;
    uint32_t cp;
    if (b < 0x80)
        return b;
    if (b >= 0xC0 && b < 0xE0) {
        extra = 1;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b < 0xF0) {
        extra = 2;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b < 0xF8) {
        extra = 3;
        cp = b & 0x07;
    } else {
        return b;
    }
    // Compared as the bytes still left, so a sequence cut off by the end is refused before its
    // missing bytes are read.
    if (n - i < extra)
        return b;
    for (size_t k = 0; k < extra; k++) {
        if ((s[i + k] & 0xC0) != 0x80)
            return b;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Over-long forms would hide a NUL or a "/" from the callers' checks,
    // and surrogates are no characters of their own.
    static const uint32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
    // The table is indexed by the number of continuation bytes. C0 AF would decode to 0x2F, below
    // the 0x80 that two bytes require, so C0 is returned alone.
    if (cp < smallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return b;
    i += extra;
    return cp;
}

bool is_valid_utf8(const std::string &text)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text.data());
    size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // decode_utf8 returns no failure flag, so validity is read from how far i moved: C3 A9
        // moves two and passes, C3 41 moves one and fails.
        size_t at = i;
        decode_utf8(s, n, i);
        // A byte above 0x7F that stands for itself began no valid sequence.
        if (s[at] >= 0x80 && i == at + 1)
            return false;
    }
    return true;
}

void convert_utf8_to_utf16(const std::string &in, std::string &out)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(in.data());
    size_t n = in.size();
    out.clear();
    // Never too small: one to three input bytes give one unit of two bytes, and four give two
    // units.
    out.reserve(n * 2);
    auto put = [&](uint32_t u) {
        out += char(u & 0xFF);
        out += char(u >> 8);
    };
    size_t i = 0;
    while (i < n) {
        uint32_t cp = decode_utf8(s, n, i);
        if (cp < 0x10000) {
            put(cp);
        } else {
            // The remaining 20 bits are split into two halves of ten: U+1F600 leaves 0xF600, which
            // gives D83D and DE00.
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        }
    }
}

size_t convert_utf8_to_utf16(const std::string &in, uint16_t *out, size_t max_units)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(in.data());
    size_t n = in.size();
    size_t written = 0;
    size_t i = 0;
    while (i < n) {
        uint32_t cp = decode_utf8(s, n, i);
        if (cp < 0x10000) {
            if (written + 1 > max_units)
                break;
            out[written++] = uint16_t(cp);
        } else {
            // A pair is written whole or not at all. No terminator is added, so a caller must use
            // the returned count.
            if (written + 2 > max_units)
                break;
            cp -= 0x10000;
            out[written++] = uint16_t(0xD800 + (cp >> 10));
            out[written++] = uint16_t(0xDC00 + (cp & 0x3FF));
        }
    }
    return written;
}

// ---- MD5 -------------------------------------------------------------------

// floor(abs(sin(i + 1)) * 2^32), RFC 1321 section 3.4.
static const uint32_t md5_sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391,
};

// One row per round; the four amounts of a row repeat every four steps.
static const unsigned char md5_shifts[4][4] = {
    {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must be 1 to 31, as a shift by 32 is undefined. The table above holds 4 to 23.
static inline uint32_t rotl32(uint32_t x, unsigned n)
{
    return (x << n) | (x >> (32 - n));
}

// Mixes one 64-byte block into state. The words are put together byte by byte, so neither the
// alignment of block nor the machine's byte order matters.
static void md5_block(uint32_t state[4], const unsigned char *block)
{
    uint32_t m[16];
    for (int i = 0; i < 16; i++) {
        const unsigned char *p = block + i * 4;
        m[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
               (uint32_t(p[3]) << 24);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; i++) {
        int round = i / 16;
        uint32_t f;
        int g;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (d & b) | (~d & c);
            // Each round visits all 16 words in another order; this one starts with 1, 6, 11.
            g = (5 * i + 1) & 15;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
            break;
        }
        // The old a has to enter the sum before the registers move on. b is changed last, when c
        // already holds its old value.
        f += a + md5_sines[i] + m[g];
        a = d;
        d = c;
        c = b;
        b += rotl32(f, md5_shifts[round][i & 3]);
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// buffer needs no clearing, because a count of 0 means that none of its bytes are in use.
void MD5_Init(MD5_CTX *ctx)
{
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
    ctx->count[0] = 0;
    ctx->count[1] = 0;
}

void MD5_Update(MD5_CTX *ctx, const void *data, size_t size)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    uint64_t total = (uint64_t(ctx->count[1]) << 32) | ctx->count[0];
    // The byte count also tells how full buffer is, so no separate fill level is kept.
    size_t used = size_t(total % 64);
    total += size;
    ctx->count[0] = uint32_t(total);
    ctx->count[1] = uint32_t(total >> 32);

    // Bytes left from an earlier call come first in the message, so they must be completed to a
    // block before the new data is hashed directly.
    if (used != 0) {
        size_t take = 64 - used;
        if (size < take) {
            std::memcpy(ctx->buffer + used, p, size);
            return;
        }
        std::memcpy(ctx->buffer + used, p, take);
        md5_block(ctx->state, ctx->buffer);
        p += take;
        size -= take;
    }
    for (; size >= 64; p += 64, size -= 64)
        md5_block(ctx->state, p);
    // Fewer than 64 bytes remain and buffer is free at this point. 70 bytes into an empty context
    // hash one block and keep 6.
    if (size != 0)
        std::memcpy(ctx->buffer, p, size);
}

void MD5_Final(unsigned char digest[16], MD5_CTX *ctx)
{
    // The length is taken before padding, because the MD5_Update calls below add to the count.
    uint64_t bits = ((uint64_t(ctx->count[1]) << 32) | ctx->count[0]) << 3;
    size_t used = ctx->count[0] % 64;
    unsigned char pad[72] = {0x80};
    // Padding ends 8 bytes short of a block boundary and is at least one byte: with 3 bytes used
    // it is 53, with 60 used it is 60 and runs into a second block.
    size_t pad_size = used < 56 ? 56 - used : 120 - used;
    unsigned char length[8];
    for (int i = 0; i < 8; i++)
        length[i] = (unsigned char)(bits >> (8 * i));
    MD5_Update(ctx, pad, pad_size);
    MD5_Update(ctx, length, 8);
    for (int i = 0; i < 4; i++) {
        for (int k = 0; k < 4; k++)
            digest[i * 4 + k] = (unsigned char)(ctx->state[i] >> (8 * k));
    }
    // The context is wiped, starting values included, so it needs MD5_Init before another message.
    std::memset(ctx, 0, sizeof(*ctx));
}

std::string get_md5(const std::string &text)
{
    static const char digits[] = "0123456789abcdef";
    MD5_CTX ctx;
    MD5_Init(&ctx);
    MD5_Update(&ctx, text.data(), text.size());
    unsigned char digest[16];
    MD5_Final(digest, &ctx);
    std::string out(32, '0');
    for (int i = 0; i < 16; i++) {
        // The high half of each byte comes first, the usual way of writing a digest.
        out[i * 2] = digits[digest[i] >> 4];
        out[i * 2 + 1] = digits[digest[i] & 15];
    }
    return out;
}
