// Font files taken apart by tests that damage them: where a table or a
// glyph's outline lies in the file, and big-endian writes into it.
#ifndef WUVOLO_TEST_FONTBYTES_H
#define WUVOLO_TEST_FONTBYTES_H

#include <gtest/gtest.h>

#include <stb_truetype.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace fontbytes
{

inline size_t be32(const std::string &ttf, size_t at)
{
    const unsigned char *d = reinterpret_cast<const unsigned char *>(ttf.data()) + at;
    return size_t(d[0]) << 24 | size_t(d[1]) << 16 | size_t(d[2]) << 8 | d[3];
}

inline size_t be16(const std::string &ttf, size_t at)
{
    const unsigned char *d = reinterpret_cast<const unsigned char *>(ttf.data()) + at;
    return size_t(d[0]) << 8 | d[1];
}

inline void put_be16(std::string &ttf, size_t at, int v)
{
    ttf[at] = char((v >> 8) & 0xFF);
    ttf[at + 1] = char(v & 0xFF);
}

inline void put_be32(std::string &ttf, size_t at, uint32_t v)
{
    put_be16(ttf, at, int(v >> 16));
    put_be16(ttf, at + 2, int(v & 0xFFFF));
}

// Where a table starts and how long it is, by its directory entry.
inline std::pair<size_t, size_t> table(const std::string &ttf, const char *tag)
{
    const size_t count = be16(ttf, 4);
    for (size_t i = 0; i < count; i++) {
        const size_t r = 12 + 16 * i;
        if (ttf.compare(r, 4, tag) == 0)
            return {be32(ttf, r + 8), be32(ttf, r + 12)};
    }
    ADD_FAILURE() << "no table " << tag;
    return {0, 0};
}

inline size_t table_at(const std::string &ttf, const char *tag)
{
    return table(ttf, tag).first;
}

// The character map's encoding record that stb_truetype's glyph lookup
// goes by: the last one of Unicode (platform 0, or 3 with encoding 1 or 10).
inline size_t lookup_record(const std::string &ttf)
{
    const size_t cmap = table_at(ttf, "cmap");
    size_t found = 0;
    for (size_t i = 0; i < be16(ttf, cmap + 2); i++) {
        const size_t r = cmap + 4 + 8 * i;
        const size_t platform = be16(ttf, r), encoding = be16(ttf, r + 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
            found = r;
    }
    if (found == 0)
        ADD_FAILURE() << "no Unicode character map";
    return found;
}

// Where the first character-map subtable of a format starts in the file.
inline size_t cmap_subtable(const std::string &ttf, size_t format)
{
    const size_t cmap = table_at(ttf, "cmap");
    for (size_t i = 0; i < be16(ttf, cmap + 2); i++) {
        const size_t at = cmap + be32(ttf, cmap + 4 + 8 * i + 4);
        if (be16(ttf, at) == format)
            return at;
    }
    ADD_FAILURE() << "no character map of format " << format;
    return 0;
}

// Where the outline of glyph g starts and ends in the file.
inline std::pair<size_t, size_t> outline_bytes(const std::string &ttf, const stbtt_fontinfo &info,
                                               size_t g)
{
    const size_t loca = size_t(info.loca), glyf = size_t(info.glyf);
    if (info.indexToLocFormat)
        return {glyf + be32(ttf, loca + 4 * g), glyf + be32(ttf, loca + 4 * g + 4)};
    return {glyf + 2 * be16(ttf, loca + 2 * g), glyf + 2 * be16(ttf, loca + 2 * g + 2)};
}

inline stbtt_fontinfo font_info(const std::string &ttf)
{
    stbtt_fontinfo info = {};
    if (!stbtt_InitFont(&info, reinterpret_cast<const unsigned char *>(ttf.data()), 0))
        ADD_FAILURE() << "not a font";
    return info;
}

// The same for the glyph of code point c.
inline std::pair<size_t, size_t> glyph_bytes(const std::string &ttf, int c)
{
    const stbtt_fontinfo info = font_info(ttf);
    return outline_bytes(ttf, info, size_t(stbtt_FindGlyphIndex(&info, c)));
}

// The first glyph made of components, 0 when there is none.
inline size_t first_composite(const std::string &ttf)
{
    const stbtt_fontinfo info = font_info(ttf);
    for (size_t g = 0; g < size_t(info.numGlyphs); g++) {
        const auto bytes = outline_bytes(ttf, info, g);
        if (bytes.second > bytes.first && be16(ttf, bytes.first) >= 0x8000)
            return g;
    }
    return 0;
}

// The font with every byte of its glyph table set to 0xFF, the rest whole:
// every outline then claims components beyond the font's last glyph.
inline std::string with_glyf_overwritten(std::string ttf)
{
    const auto glyf = table(ttf, "glyf");
    std::memset(&ttf[glyf.first], 0xFF, glyf.second);
    return ttf;
}

} // namespace fontbytes

#endif
