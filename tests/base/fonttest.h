// A synthesised glyph-texture font for the font, layout, text and edit box
// tests: every printable ASCII character, the euro sign and a few East Asian
// marks are solid 6 x 10 blocks on an 8-pixel advance; the space is an empty
// glyph with the same advance. Line height 20, ascender 15.
#ifndef WUVOLO_FONTTEST_H
#define WUVOLO_FONTTEST_H

#include "assetfile.h"
#include "packer.h"

#include <string>

constexpr int BLOCK_W = 6, BLOCK_H = 10, BLOCK_ADVANCE = 8, BLOCK_LINE = 20;

inline packer::GlyphItem block_glyph(uint32_t code, int w = BLOCK_W, int h = BLOCK_H,
                                     uint8_t coverage = 255)
{
    packer::GlyphItem g;
    g.code = code;
    g.box[2] = float(w);
    g.box[3] = float(h);
    g.advance[0] = float(BLOCK_ADVANCE);
    g.corner[1] = float(h);
    g.width = w;
    g.height = h;
    g.bitmap.assign(size_t(w) * size_t(h), coverage);
    return g;
}

inline packer::FontItem block_font(uint16_t size = 12, uint16_t style = 0)
{
    packer::FontItem f;
    f.size = size;
    f.style = style;
    f.max_width = 8;
    f.line_height = BLOCK_LINE;
    f.ascender = 15;
    f.descender = -5;
    f.glyphs.push_back(block_glyph(' ', 0, 0));
    for (uint32_t c = 33; c < 127; c++)
        f.glyphs.push_back(block_glyph(c));
    for (uint32_t c : {0x20ACu, 0x3002u, 0x300Cu})
        f.glyphs.push_back(block_glyph(c));
    return f;
}

// The game's counts with n font slots.
inline AssetCounts counts_with_fonts(uint32_t n)
{
    AssetCounts c = GAME_ASSET_COUNTS;
    c.items[AssetFile::FONT_DATA] = n;
    return c;
}

#endif
