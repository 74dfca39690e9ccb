#include "tuvo_text.h"

#include "tuvo.h"

std::vector<DrawCommand> draw_commands;
int current_r = 255, current_g = 255, current_b = 255, current_a = 255;
std::string current_text_effects;
uint32_t current_text_effects_id = 0;

Glyph::~Glyph() {}

void tuvo_set_font_path(const std::string &) {}
bool tuvo_can_draw()
{
    return false;
}
TuvoFont &get_font(int)
{
    static TuvoFont f;
    return f;
}
Glyph &get_glyph(TuvoFont &font, long c)
{
    return font.glyphs[c];
}
void init_internal_glyph(TuvoFont &, Glyph &, long, const unsigned char *, int, int) {}
int tuvo_font_ascent()
{
    return 0;
}
int tuvo_font_descent()
{
    return 0;
}
int tuvo_font_units_per_em()
{
    return 0;
}

void set_text_effects(uint32_t id, const std::string &name)
{
    current_text_effects_id = id;
    current_text_effects = name;
}
TextEffects *get_text_effects(const std::string &)
{
    static TextEffects e;
    return &e;
}
void reset_text_effects() {}

unsigned char *utf8_decode(unsigned char *p, long *code_point)
{
    *code_point = *p;
    return p + 1;
}

template <bool measure>
void perform_draw_command_impl(DrawCommand &, DrawCommandOutput &)
{
}
template void perform_draw_command_impl<true>(DrawCommand &, DrawCommandOutput &);
template void perform_draw_command_impl<false>(DrawCommand &, DrawCommandOutput &);

int tuvo_text_width(const std::string &, int)
{
    return 0;
}

void TuvoImpl::SetFontPath(const std::string &path)
{
    tuvo_set_font_path(path);
}
void TuvoImpl::SetTextColor(int r, int g, int b, int a)
{
    current_r = r;
    current_g = g;
    current_b = b;
    current_a = a;
}
void TuvoImpl::SetTextEffects(int id, const std::string &name)
{
    set_text_effects(static_cast<uint32_t>(id), name);
}
void TuvoImpl::SetTextEffects(FrameObject *object, const std::string &name)
{
    set_text_effects(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)) + 5000, name);
}
void TuvoImpl::DrawUnicodeText(const std::string &, int, int, int, int, int) {}
void TuvoImpl::DrawCenterText(const std::string &, int, int, int) {}
int TuvoImpl::GetTextWidth(const std::string &text, int size)
{
    return tuvo_text_width(text, size);
}
int TuvoImpl::GetFontHeight(int)
{
    return 0;
}
void TuvoImpl::draw()
{
    draw_commands.clear();
}
