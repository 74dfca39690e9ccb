// PNG files made byte by byte for the image tests: small files that claim,
// or really hold, pictures far larger than they are.
#ifndef WUVOLO_TESTS_PNGFILES_H
#define WUVOLO_TESTS_PNGFILES_H

#include <cstdint>
#include <string>

namespace pngfiles
{

inline void be32(std::string &s, uint32_t v)
{
    for (int i = 3; i >= 0; i--)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}

inline uint32_t crc32(const std::string &bytes)
{
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; k++)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// Signature, IHDR of w x h at the bit depth and colour type (Adam7 rows
// if interlaced), one IDAT holding the zlib stream, IEND; every chunk with
// its CRC.
inline std::string png(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour_type,
                       const std::string &zlib, bool interlaced = false)
{
    auto chunk = [](std::string &out, const char *type, const std::string &data) {
        be32(out, uint32_t(data.size()));
        const std::string body = type + data;
        out += body;
        be32(out, crc32(body));
    };
    std::string ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    ihdr += std::string{char(depth), char(colour_type), 0, 0, char(interlaced)};
    std::string out = "\x89PNG\r\n\x1a\n";
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", zlib);
    chunk(out, "IEND", "");
    return out;
}

// A zlib stream of n zero bytes, in one block of the fixed codes: a
// literal, then copies of 258 bytes from one back (13 bits each), then
// literals for the rest. n >= 1.
inline std::string zlib_zeros(uint64_t n)
{
    std::string out = "\x78\x01";
    uint32_t bits = 0;
    int count = 0;
    // Huffman codes go most significant bit first, everything else least.
    auto put = [&](uint32_t value, int length, bool code) {
        for (int i = 0; i < length; i++) {
            const int at = code ? length - 1 - i : i;
            bits |= ((value >> at) & 1u) << count;
            if (++count == 8) {
                out.push_back(char(bits));
                bits = 0;
                count = 0;
            }
        }
    };
    put(1, 1, false); // the last block
    put(1, 2, false); // fixed codes
    put(0x30, 8, true); // literal 0
    uint64_t left = n - 1;
    for (; left >= 258; left -= 258) {
        put(0xC5, 8, true); // length 258 (code 285)
        put(0, 5, true);    // distance 1
    }
    for (; left > 0; left--)
        put(0x30, 8, true);
    put(0, 7, true); // end of block
    if (count > 0)
        out.push_back(char(bits));
    // Adler-32 of zeros: the first sum stays 1, the second adds 1 a byte.
    be32(out, uint32_t((n % 65521) << 16 | 1));
    return out;
}

// A real picture of w x h black pixels: one bit of grey a pixel, every row
// filtered with "none". 16384 x 16384 takes 211 KB and decodes to 1 GiB.
inline std::string black_png(uint32_t w, uint32_t h)
{
    return png(w, h, 1, 0, zlib_zeros(uint64_t(h) * (1 + (uint64_t(w) + 7) / 8)));
}

// A PNG of a few bytes whose header claims w x h pixels of 8 bits a channel
// of the colour type, with an image stream of one byte.
inline std::string png_claiming(uint32_t w, uint32_t h, uint8_t colour_type)
{
    return png(w, h, 8, colour_type, std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
}

} // namespace pngfiles

#endif
