// Fuzzes the TrueType font of the texts: the load check of
// tuvo_set_font_path, then the glyph lookup, metrics and rasterising that
// measuring and drawing a text run, at the sizes texts use.
#include "fuzzreaders.h"

#include "objects/tuvo/tuvo_text.h"

namespace
{

uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

bool fuzz_font(const uint8_t *data, size_t size)
{
    tuvo_set_font_path(fuzz_file("font.ttf", data, size));
    // Taken by the reader itself, not drawn with the face built into the
    // program, which stands in when the default font (none here) fails.
    const bool accepted = tuvo_can_draw() && !tuvo_take_builtin_font_notice();
    // ASCII (the seed fonts of tools/make-fuzz-fonts.py map A to C, and
    // a to c in one of them), Latin-1, a Thai mark, CJK, an icon of the
    // game's own, the last code point and one past it.
    static const char text[] = "ABC abc Wuvolo \xC3\xA9\xE0\xB8\xB1\xE4\xB8\xAD\xF0\x9F\x98\x80"
                               "\xF4\x8F\xBF\xBF\xF4\x90\x80\x80";
    for (int text_size : {0, 12, 20, 127}) {
        tuvo_font_height(text_size);
        tuvo_text_width(text, text_size);
    }
    // Two code points the fuzzer chooses from the file's last bytes, which
    // rarely belong to a table.
    if (size >= 8) {
        TuvoFont &font = get_tuvo_font(20);
        get_glyph(font, long(le32(data + size - 8) % 0x110000));
        get_glyph(font, long(le32(data + size - 4) % 0x110000));
    }
    tuvo_reset_text();
    return accepted;
}
