#include "lz4block.h"

#include <algorithm>
#include <cstring>

namespace
{

// Reads the bytes that extend a length nibble of 15: each is added, up to
// and including the first that is not 255. False when the input ends first
// or the length outgrows `limit` (what could still fit anyway).
inline bool read_extension(const uint8_t *&ip, const uint8_t *iend, size_t &length,
                           size_t limit)
{
    uint8_t b;
    do {
        if (ip >= iend)
            return false;
        b = *ip++;
        length += b;
        if (length > limit)
            return false;
    } while (b == 255);
    return true;
}

// Checks and copies the match of a sequence whose offset has been read;
// `length` is the token's match nibble.
__attribute__((always_inline)) inline bool
copy_match(const uint8_t *&ip, const uint8_t *iend, uint8_t *&op, const uint8_t *dst,
           const uint8_t *oend, size_t offset, size_t length)
{
    if (offset == 0 || offset > size_t(op - dst))
        return false;
    if (length == 15 && !read_extension(ip, iend, length, size_t(oend - dst)))
        return false;
    length += 4;
    if (length > size_t(oend - op))
        return false;

    const uint8_t *match = op - offset;
    if (size_t(oend - op) < length + 32) {
        // No room for whole-word copies near the end of the output.
        for (size_t i = 0; i < length; i++)
            op[i] = match[i];
    } else if (offset >= 32) {
        for (size_t i = 0; i < length; i += 32)
            std::memcpy(op + i, match + i, 32);
    } else if (offset >= 16) {
        for (size_t i = 0; i < length; i += 16)
            std::memcpy(op + i, match + i, 16);
    } else {
        // A short period (a run of one pixel is period 4): writing from a
        // copy of the pattern avoids reading back each word just written.
        // pattern[j] = match[j % offset]; 16-byte step k starts at phase
        // k % offset.
        uint8_t pattern[32];
        size_t advance;
        if (offset == 1 || offset == 2 || offset == 4 || offset == 8) {
            // Periods that divide 16: every step writes the same 16 bytes.
            uint64_t word;
            if (offset == 1) {
                word = 0x0101010101010101ull * match[0];
            } else if (offset == 2) {
                uint16_t v;
                std::memcpy(&v, match, 2);
                word = 0x0001000100010001ull * v;
            } else if (offset == 4) {
                uint32_t v;
                std::memcpy(&v, match, 4);
                word = 0x0000000100000001ull * v;
            } else {
                std::memcpy(&word, match, 8);
            }
            std::memcpy(pattern, &word, 8);
            std::memcpy(pattern + 8, &word, 8);
            advance = 0;
        } else {
            for (size_t j = 0; j < offset; j++)
                pattern[j] = match[j];
            for (size_t j = offset; j < 16 + offset; j++)
                pattern[j] = pattern[j - offset];
            advance = 16 % offset;
        }
        size_t phase = 0;
        for (size_t i = 0; i < length; i += 16) {
            std::memcpy(op + i, pattern + phase, 16);
            phase += advance;
            if (phase >= offset)
                phase -= offset;
        }
    }
    op += length;
    return true;
}

} // namespace

long lz4_decode_block(const uint8_t *src, size_t src_size, uint8_t *dst, size_t dst_size)
{
    if (src == nullptr || src_size == 0 || (dst == nullptr && dst_size > 0))
        return -1;
    const uint8_t *ip = src;
    const uint8_t *const iend = src + src_size;
    uint8_t *op = dst;
    uint8_t *const oend = dst + dst_size;

    for (;;) {
        if (ip >= iend)
            return -1;
        const unsigned token = *ip++;
        size_t literals = token >> 4;

        // The common short sequence, with room in both buffers for whole
        // 16-byte literal and 18-byte match copies: at most 14 literals, a
        // match of at most 18 bytes from at least 8 back.
        if (literals < 15 && iend - ip >= 32 && oend - op >= 32) {
            std::memcpy(op, ip, 16);
            ip += literals;
            op += literals;
            const size_t offset = size_t(ip[0]) | size_t(ip[1]) << 8;
            ip += 2;
            size_t length = token & 15;
            if (length < 15 && offset >= 8 && offset <= size_t(op - dst)) {
                const uint8_t *match = op - offset;
                std::memcpy(op, match, 8);
                std::memcpy(op + 8, match + 8, 8);
                std::memcpy(op + 16, match + 16, 2);
                op += length + 4;
                continue;
            }
            if (!copy_match(ip, iend, op, dst, oend, offset, length))
                return -1;
            continue;
        }

        if (literals == 15 && !read_extension(ip, iend, literals, src_size))
            return -1;
        if (literals > size_t(iend - ip) || literals > size_t(oend - op))
            return -1;
        std::memcpy(op, ip, literals);
        ip += literals;
        op += literals;

        // The last sequence has literals only.
        if (ip == iend)
            return long(op - dst);

        if (iend - ip < 2)
            return -1;
        const size_t offset = size_t(ip[0]) | size_t(ip[1]) << 8;
        ip += 2;
        if (!copy_match(ip, iend, op, dst, oend, offset, token & 15))
            return -1;
    }
}

namespace
{
// The next chunk's length at `in`, moving `in` past it; 0 when the length
// is missing, not positive, above the limit or past the source.
size_t next_chunk(const uint8_t *src, size_t src_size, size_t &in)
{
    if (src_size - in < 4)
        return 0;
    const int32_t length = int32_t(uint32_t(src[in]) | uint32_t(src[in + 1]) << 8 |
                                   uint32_t(src[in + 2]) << 16 | uint32_t(src[in + 3]) << 24);
    in += 4;
    if (length <= 0 || size_t(length) > LZ4_CHUNK_LIMIT || size_t(length) > src_size - in)
        return 0;
    return size_t(length);
}
} // namespace

uint64_t lz4_chunks_capacity(const uint8_t *src, size_t src_size)
{
    uint64_t most = 0;
    size_t in = 0;
    while (in < src_size) {
        const size_t length = next_chunk(src, src_size, in);
        if (length == 0)
            return 0;
        // A sequence of k bytes yields at most 255 k: a length byte adds 255,
        // a literal 1, and the 34 of a token's nibbles fit in its 3 bytes.
        most += std::min<uint64_t>(LZ4_CHUNK_LIMIT, uint64_t(length) * 255);
        in += length;
    }
    return most;
}

bool lz4_decode_chunks(const uint8_t *src, size_t src_size, uint8_t *dst, size_t dst_size)
{
    size_t in = 0;
    size_t out = 0;
    while (in < src_size) {
        const size_t length = next_chunk(src, src_size, in);
        if (length == 0)
            return false;
        size_t room = dst_size - out;
        if (room > LZ4_CHUNK_LIMIT)
            room = LZ4_CHUNK_LIMIT;
        const long n = lz4_decode_block(src + in, size_t(length), dst + out, room);
        if (n < 0)
            return false;
        in += size_t(length);
        out += size_t(n);
    }
    return out == dst_size;
}
