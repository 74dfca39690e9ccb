// Unicode text: the TrueType font and its per-size glyph cache, the queue of
// text commands the events fill and the extension object draws, the two
// layout passes (measure, draw) and the animated text effects.
//
// Layout works in doubled units (half a frame pixel): glyphs are rasterised
// at twice the requested size and drawn with the renderer's scale halved.
// Main thread only; drawing needs the GL context.
#ifndef QUILLRUN_TUVO_TEXT_H
#define QUILLRUN_TUVO_TEXT_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// ---- font and glyph cache --------------------------------------------------

struct Glyph
{
    bool initialised = false;
    bool has_texture = false;
    float advance = 0.0f;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // box from pen and baseline, y down
    // A shared atlas page, or the glyph's own texture when it is too large
    // for one (owns_texture); u0 v0 u1 v1 is its box there.
    unsigned texture = 0;
    bool owns_texture = false;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;

    Glyph() = default;
    Glyph(const Glyph &) = delete;
    Glyph &operator=(const Glyph &) = delete;
    // Deletes an own texture, clearing the renderer's bound record if it
    // names it; atlas pages go with the font.
    ~Glyph();
};

struct TuvoFont
{
    int size = 0;       // requested size, not doubled
    float scale = 0.0f; // pixels per font unit at twice the size; 0 = unset
    std::map<long, Glyph> glyphs;
    // The ASCII glyphs of the map once made, found without a search.
    Glyph *ascii[128] = {};
};

// Loads the font file when the path differs from the current one. A file
// that cannot be read or parsed turns drawing off, with one log line; the
// default font ("./Data/merged.ttf") gives way to a face built into the
// program instead.
void tuvo_set_font_path(const std::string &path);
// True once, the first time it is asked after the built-in face stood in
// for the default font: the player is told then.
bool tuvo_take_builtin_font_notice();
// Whether a font was set and accepted: the draw draws only then.
bool tuvo_can_draw();
// The font of a text size, created on first use; one per size from 0 to 1024.
TuvoFont &get_tuvo_font(int size);
// The glyph of a code point at the font's size, rasterised on first request.
Glyph &get_glyph(TuvoFont &font, long code_point);
void init_internal_glyph(TuvoFont &font, Glyph &glyph, long code_point,
                         const unsigned char *pixels, int width, int height);
// The font's ascender and descender in font units (descent negative) and
// units per em; 0 while no font is loaded.
int tuvo_font_ascent();
int tuvo_font_descent();
int tuvo_font_units_per_em();
// The atlas pages made so far (for tests).
int tuvo_atlas_pages();
// Drops the font, every glyph, the atlas pages, the queue and the effect states and sets the
// colour back to white (needs the GL context while glyphs exist).
void tuvo_reset_text();

// ---- text effects ----------------------------------------------------------

struct TextEffects
{
    enum : uint8_t { NONE = 0, CONGRATS = 1, WAVE = 2, ENDING = 3 };
    static const int RECORDS = 40;

    uint8_t type = NONE;
    int start_tick = 0;
    int last_tick = 0;
    float zoom = 0.0f;
    std::string text;
    int count = 0;
    float records[RECORDS][6] = {};
};

extern std::string current_text_effects;
extern uint32_t current_text_effects_id;

void set_text_effects(uint32_t id, const std::string &name);
// The state of the current id for text, restarted or advanced once per
// tick; the pointer stays valid for the rest of the run.
TextEffects *get_text_effects(const std::string &text);
// Drops every effect state and selects id 0 with no name (for tests).
void reset_text_effects();

// ---- text commands ---------------------------------------------------------

struct DrawCommand
{
    std::string text; // UTF-8
    int size = 0;
    int x = 0, y = 0; // frame pixels; not centred: left end of the baseline
    int r = 255, g = 255, b = 255, a = 255;
    // A plate of this colour under the text's line; alpha 0: none.
    int back_r = 0, back_g = 0, back_b = 0, back_a = 0;
    bool centred = false;
    int first = 0; // byte offset of the first drawn character
    int end = -1;  // byte offset where drawing stops; -1 = end of text
    TextEffects *effects = nullptr;
};

struct DrawCommandOutput
{
    int width = 0;   // extent of the glyph boxes, frame pixels
    int advance = 0; // from the leftmost box edge to the final pen position
};

extern std::vector<DrawCommand> draw_commands;
extern int current_r, current_g, current_b, current_a;
extern int current_back_r, current_back_g, current_back_b, current_back_a;

// Decodes one UTF-8 sequence at p; stores the code point or -1 and returns
// the position after it. The text must be readable three bytes past its end
// (the passes grow the storage first).
unsigned char *utf8_decode(unsigned char *p, long *code_point);

// measure = true: fills out; measure = false: draws (out untouched), in as
// few GL draws as the glyphs' textures allow. Both need a loaded font.
template <bool measure>
void perform_draw_command_impl(DrawCommand &cmd, DrawCommandOutput &out);
extern template void perform_draw_command_impl<true>(DrawCommand &, DrawCommandOutput &);
extern template void perform_draw_command_impl<false>(DrawCommand &, DrawCommandOutput &);

// The 12 clip-space positions of the last glyph quad drawn (for tests).
const float *tuvo_last_drawn_quad();

// Line height in frame pixels: (ascent - descent) at size; 0 without a font.
int tuvo_font_height(int size);
// Width in frame pixels of text at size as the draw lays it out; 0 without
// a font.
int tuvo_text_width(const std::string &text, int size);

#endif
