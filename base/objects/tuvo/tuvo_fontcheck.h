// The check a TrueType file passes before stb_truetype reads any of it, and
// the capped rasterising call every glyph goes through.
//
// stb_truetype trusts every offset and count in the file; the font comes
// from the data folder. The check reads, with every read bounded, exactly
// the tables and records that the calls the game makes read: the table
// directory, head, hhea, maxp, hmtx, the cmap subtable the glyph lookup
// uses (formats 0, 4, 6, 12 and 13: every lookup it can answer stays inside
// the subtable and names a glyph of the font) and every other subtable the
// cmap's records name (those of these formats checked alike), loca and
// every glyph's outline. Kerning, GPOS, SVG and CFF are never read by those calls.
#ifndef QUILLRUN_TUVO_FONTCHECK_H
#define QUILLRUN_TUVO_FONTCHECK_H

#include <stb_truetype.h>

#include <cstddef>

struct FontCheck {
    // False when the bytes are not a TrueType font at all: too short for
    // the table directory, another format, a table outside the file or one
    // the font cannot do without missing.
    bool is_font = false;
    // What is damaged in a font, for the log ("a damaged cmap table",
    // "damaged glyph outlines"); null when stb_truetype may read it.
    const char *damage = nullptr;

    bool usable() const { return is_font && damage == nullptr; }
};

FontCheck tuvo_check_font(const unsigned char *data, size_t size);

// The glyph of index g rasterised at the scale, as stbtt_GetGlyphBitmap does,
// or null when it has no outline or its box at this scale is beyond the cap
// (logged). Only for a font that passed the check.
unsigned char *tuvo_glyph_bitmap(const stbtt_fontinfo &font, int g, float scale, int *w,
                                 int *h, int *xoff, int *yoff);

// For the fuzzer: checks the bytes as the font loader does and, when they
// pass, reads what the game's text reads from a font: the vertical metrics
// and, for a few code points at a few sizes, the glyph lookup, the
// horizontal metrics and the rasterised bitmap.
void tuvo_font_check_and_exercise(const unsigned char *data, size_t size);

#endif
