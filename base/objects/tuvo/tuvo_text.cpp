// The queue of Unicode text commands and the two layout passes over it.
#include "tuvo_text.h"

#include "render.h"
#include "tuvo.h"

#include <algorithm>
#include <cmath>

std::vector<DrawCommand> draw_commands;
int current_r = 255, current_g = 255, current_b = 255, current_a = 255;
int current_back_r = 0, current_back_g = 0, current_back_b = 0, current_back_a = 0;

unsigned char *utf8_decode(unsigned char *p, long *code_point)
{
    const unsigned b = p[0];
    int len;
    long cp;
    if (b < 0x80) {
        *code_point = long(b);
        return p + 1;
    } else if ((b & 0xE0) == 0xC0) {
        len = 2;
        cp = long(b & 0x1F);
    } else if ((b & 0xF0) == 0xE0) {
        len = 3;
        cp = long(b & 0x0F);
    } else if ((b & 0xF8) == 0xF0 && b <= 0xF4) {
        len = 4;
        cp = long(b & 0x07);
    } else {
        *code_point = -1;
        return p + 1;
    }
    for (int i = 1; i < len; i++) {
        if ((p[i] & 0xC0) != 0x80) {
            *code_point = -1;
            return p + len;
        }
        cp = (cp << 6) | long(p[i] & 0x3F);
    }
    *code_point = (cp >= 0xD800 && cp <= 0xDFFF) ? -1 : cp;
    return p + len;
}

namespace
{

// Sizes come from scripts: each glyph is rasterised at twice the size, so a
// size of thousands takes seconds and hundreds of megabytes per glyph. No
// text of the game is taller than its window.
constexpr int MAX_TEXT_SIZE = 512;

int bounded_text_size(int size)
{
    return std::min(size, MAX_TEXT_SIZE);
}

bool is_thai_mark(long c)
{
    return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

uint8_t clamp_channel(int v)
{
    return uint8_t(std::min(255, std::max(0, v)));
}

// Calls fn(offset, code point) for each decoded character, stopping at the
// first undecodable one. The text gets four zero bytes of room past its end
// for the duration, so a cut-off sequence reads zeros.
template <class Fn>
void each_char(std::string &text, Fn fn)
{
    const size_t n = text.size();
    text.append(4, '\0');
    unsigned char *begin = reinterpret_cast<unsigned char *>(&text[0]);
    unsigned char *p = begin;
    while (size_t(p - begin) < n) {
        long c;
        unsigned char *next = utf8_decode(p, &c);
        if (c == -1)
            break;
        fn(int(p - begin), c);
        p = next;
    }
    text.resize(n);
}

struct Extent
{
    double pen = 0.0, max_right = 0.0, min_left = 0.0;
};

Extent measure_text(TuvoFont &font, std::string &text)
{
    Extent e;
    each_char(text, [&](int, long c) {
        const Glyph &g = get_glyph(font, c);
        const double left = float(g.x0 + e.pen);
        const double right = float(g.x1 + e.pen);
        const double new_pen = std::trunc(e.pen + g.advance);
        e.max_right = std::max(e.max_right, right);
        if (c == 32)
            e.max_right = std::max(e.max_right, new_pen);
        e.min_left = std::min(e.min_left, left);
        e.pen = new_pen;
    });
    return e;
}

// The quads of the texts drawn so far that share one texture, drawn in one
// GL draw when the texture changes, the batch is full or the text (or the
// queue) ends. The arrays are sized once for a full batch.
struct TextBatch
{
    uint32_t texture = 0;
    int quads = 0;
    float positions[Render::MAX_BATCH_QUADS * 8];
    float texcoords[Render::MAX_BATCH_QUADS * 8];
    BaseColor colors[Render::MAX_BATCH_QUADS * 4];
    float last_quad[12] = {}; // positions of the last quad drawn, for tests
};

TextBatch &batch()
{
    // Never destroyed at exit, like the glyphs whose pages it names.
    static auto *b = new TextBatch;
    return *b;
}

void flush_text()
{
    TextBatch &tb = batch();
    if (tb.quads == 0)
        return;
    Render::draw_tex_quads(tb.texture, tb.positions, tb.colors, tb.texcoords, tb.quads);
    // The last quad as its two triangles' six corners.
    const float *q = tb.positions + (tb.quads - 1) * 8;
    for (int i = 0; i < 6; i++) {
        tb.last_quad[i * 2] = q[Render::QUAD_TRIANGLE_CORNERS[i] * 2];
        tb.last_quad[i * 2 + 1] = q[Render::QUAD_TRIANGLE_CORNERS[i] * 2 + 1];
    }
    tb.quads = 0;
}

// xy holds the corners top left, top right, bottom right, bottom left. The
// mapping is the caller's own copy, which stores into the batch cannot
// change, so it stays in registers.
void put_quad(const float xy[8], BaseColor color, const Glyph &g, const Render::ClipMap &map)
{
    TextBatch &tb = batch();
    if (tb.texture != g.texture || tb.quads == Render::MAX_BATCH_QUADS)
        flush_text();
    tb.texture = g.texture;
    float *p = tb.positions + tb.quads * 8;
    for (int i = 0; i < 8; i += 2) {
        p[i] = map.x(xy[i]);
        p[i + 1] = map.y(xy[i + 1]);
    }
    float *uv = tb.texcoords + tb.quads * 8;
    uv[0] = g.u0, uv[1] = g.v0;
    uv[2] = g.u1, uv[3] = g.v0;
    uv[4] = g.u1, uv[5] = g.v1;
    uv[6] = g.u0, uv[7] = g.v1;
    BaseColor *c = tb.colors + tb.quads * 4;
    c[0] = c[1] = c[2] = c[3] = color;
    tb.quads++;
}

void draw_quad(float l, float t, float r, float b, float angle, BaseColor color,
               const Glyph &g, const Render::ClipMap &map)
{
    float xy[8];
    if (angle == 0.0f) {
        l = std::trunc(l), t = std::trunc(t), r = std::trunc(r), b = std::trunc(b);
        xy[0] = l, xy[1] = t;
        xy[2] = r, xy[3] = t;
        xy[4] = r, xy[5] = b;
        xy[6] = l, xy[7] = b;
    } else {
        const double rad = double(angle) / 57.29577951308232;
        const float cs = float(std::cos(rad)), sn = float(std::sin(rad));
        const float cx = (l + r) / 2, cy = (t + b) / 2;
        auto corner = [&](int i, float x, float y) {
            const float dx = x - cx, dy = y - cy;
            xy[i * 2] = cx + dx * cs + dy * sn;
            xy[i * 2 + 1] = cy - dx * sn + dy * cs;
        };
        corner(0, l, t);
        corner(1, r, t);
        corner(2, r, b);
        corner(3, l, b);
    }
    put_quad(xy, color, g, map);
}

// Frame pixels the plate under a text reaches past its letters.
constexpr double PLATE_MARGIN = 3.0;

// The plate under a line of text whose pen starts at (ox, oy), in the
// doubled pixels the text is drawn in: from the line's ascent to its
// descent and across its letters, a margin round them.
void draw_plate(DrawCommand &cmd, TuvoFont &font, double ox, double oy,
                const Render::ClipMap &map)
{
    const Extent e = measure_text(font, cmd.text);
    const double margin = 2.0 * PLATE_MARGIN;
    const float l = float(ox + e.min_left - margin), r = float(ox + e.max_right + margin);
    const float t = float(oy - double(float(tuvo_font_ascent()) * font.scale) - margin);
    const float b = float(oy - double(float(tuvo_font_descent()) * font.scale) + margin);
    Glyph plate;
    plate.has_texture = true;
    plate.texture = Render::white_tex;
    const BaseColor colour(clamp_channel(cmd.back_r), clamp_channel(cmd.back_g),
                           clamp_channel(cmd.back_b), clamp_channel(cmd.back_a));
    draw_quad(l, t, r, b, 0.0f, colour, plate, map);
}

void draw_text(DrawCommand &cmd)
{
    TuvoFont &font = get_tuvo_font(cmd.size);
    const float saved_scaler = Render::scaler;
    Render::scaler = saved_scaler * 0.5f;
    const Render::ClipMap map;

    const double bx = 2.0 * cmd.x, by = 2.0 * cmd.y;
    double ox = bx, oy = by;
    if (cmd.centred) {
        const Extent e = measure_text(font, cmd.text);
        const double hw = std::trunc((e.max_right - e.min_left) * 0.5);
        const double hh = std::trunc(
            double(float(tuvo_font_ascent() + tuvo_font_descent()) * font.scale) * 0.5);
        ox = 2.0 * cmd.x - hw;
        oy = 2.0 * cmd.y + hh;
    }
    const int end = cmd.end < 0 ? int(cmd.text.size()) : cmd.end;
    const BaseColor color(clamp_channel(cmd.r), clamp_channel(cmd.g), clamp_channel(cmd.b),
                          clamp_channel(cmd.a));
    const TextEffects *fx = cmd.effects;
    if (cmd.back_a > 0)
        draw_plate(cmd, font, ox, oy, map);

    double pen = ox;
    int mark = 0;
    int i = 0;
    each_char(cmd.text, [&](int at, long c) {
        const Glyph &g = get_glyph(font, c);
        const int index = i++;
        if (!g.has_texture) {
            mark = 0;
            pen = std::trunc(pen + g.advance);
            return;
        }
        int offset = 0;
        if (is_thai_mark(c)) {
            offset = mark;
            if (g.y1 < 0)
                mark = int(std::trunc(mark + (g.y0 - g.y1) * 1.3));
        } else {
            mark = 0;
        }
        double px = pen, py = oy;
        float s = 1.0f, angle = 0.0f;
        if (fx != nullptr) {
            const float *rec = fx->records[index % TextEffects::RECORDS];
            switch (fx->type) {
            case TextEffects::CONGRATS:
                px = bx + (pen - bx) * fx->zoom;
                s = rec[0];
                break;
            case TextEffects::WAVE:
                px += std::trunc(2.0 * rec[1]);
                py += std::trunc(2.0 * rec[2]);
                s = rec[0];
                break;
            case TextEffects::ENDING:
                px += std::trunc(2.0 * rec[0]);
                py += std::trunc(2.0 * rec[1]);
                angle = rec[4];
                break;
            default:
                break;
            }
        }
        float l = float(g.x0 + px), r = float(g.x1 + px);
        float t = float(g.y0 + py + offset), b = float(g.y1 + py + offset);
        if (s != 1.0f) {
            const float cx = (l + r) / 2, cy = (t + b) / 2;
            l = cx + (l - cx) * s;
            r = cx + (r - cx) * s;
            t = cy + (t - cy) * s;
            b = cy + (b - cy) * s;
        }
        if (at >= cmd.first && at < end)
            draw_quad(l, t, r, b, angle, color, g, map);
        pen = std::trunc(pen + g.advance);
    });
    Render::scaler = saved_scaler;
}

// The text storage of the commands drawn or skipped, kept for the next
// ticks' commands, so a steady queue allocates nothing.
std::vector<std::string> &spare_texts()
{
    static auto *s = new std::vector<std::string>;
    return *s;
}

// Copies text into str with the four bytes of room the passes append.
void store_text(std::string &str, const std::string &text)
{
    str.reserve(text.size() + 4);
    str.assign(text);
}

void queue(const std::string &text, int size, int x, int y, bool centred)
{
    draw_commands.emplace_back();
    DrawCommand &c = draw_commands.back();
    std::vector<std::string> &spare = spare_texts();
    if (!spare.empty()) {
        c.text.swap(spare.back());
        spare.pop_back();
    }
    store_text(c.text, text);
    c.size = bounded_text_size(size);
    c.x = x;
    c.y = y;
    c.r = current_r;
    c.g = current_g;
    c.b = current_b;
    c.a = current_a;
    c.back_r = current_back_r;
    c.back_g = current_back_g;
    c.back_b = current_back_b;
    c.back_a = current_back_a;
    c.centred = centred;
    c.first = 0;
    c.end = -1;
    c.effects = get_text_effects(c.text);
}

} // namespace

template <bool measure>
void perform_draw_command_impl(DrawCommand &cmd, DrawCommandOutput &out)
{
    if (measure) {
        const Extent e = measure_text(get_tuvo_font(cmd.size), cmd.text);
        out.width = int(std::trunc((e.max_right - e.min_left) * 0.5));
        out.advance = int(std::trunc((e.pen - e.min_left) * 0.5));
    } else {
        draw_text(cmd);
        flush_text();
    }
}
template void perform_draw_command_impl<true>(DrawCommand &, DrawCommandOutput &);
template void perform_draw_command_impl<false>(DrawCommand &, DrawCommandOutput &);

const float *tuvo_last_drawn_quad()
{
    return batch().last_quad;
}

int tuvo_text_width(const std::string &text, int size)
{
    if (!tuvo_can_draw())
        return 0;
    // One command kept for measuring, so its text keeps its room.
    static DrawCommand &cmd = *new DrawCommand;
    store_text(cmd.text, text);
    cmd.size = bounded_text_size(size);
    DrawCommandOutput out;
    perform_draw_command_impl<true>(cmd, out);
    return out.width;
}

void TuvoImpl::SetFontPath(const std::string &path)
{
    tuvo_set_font_path(path);
}

bool TuvoImpl::TakeBuiltinFontNotice()
{
    return tuvo_take_builtin_font_notice();
}

void TuvoImpl::SetTextColor(int r, int g, int b, int a)
{
    current_r = r;
    current_g = g;
    current_b = b;
    current_a = a;
}

void TuvoImpl::SetTextBacking(int r, int g, int b, int a)
{
    current_back_r = r;
    current_back_g = g;
    current_back_b = b;
    current_back_a = a;
}

void TuvoImpl::DrawUnicodeText(const std::string &text, int size, int x, int y, int, int)
{
    queue(text, size, x, y, false);
}

void TuvoImpl::DrawCenterText(const std::string &text, int size, int x, int y)
{
    queue(text, size, x, y, true);
}

int TuvoImpl::GetTextWidth(const std::string &text, int size)
{
    return tuvo_text_width(text, size);
}

int TuvoImpl::GetFontHeight(int size)
{
    return tuvo_font_height(size);
}

int tuvo_font_height(int size)
{
    const int em = tuvo_font_units_per_em();
    if (!tuvo_can_draw() || em == 0)
        return 0;
    return int(float(tuvo_font_ascent() - tuvo_font_descent()) *
               (float(bounded_text_size(size)) / float(em)));
}

void TuvoImpl::draw()
{
    if (tuvo_can_draw()) {
        for (DrawCommand &c : draw_commands)
            draw_text(c);
        flush_text();
    }
    skip_draw();
}

void TuvoImpl::skip_draw()
{
    std::vector<std::string> &spare = spare_texts();
    for (DrawCommand &c : draw_commands) {
        spare.emplace_back();
        spare.back().swap(c.text);
    }
    draw_commands.clear();
}
