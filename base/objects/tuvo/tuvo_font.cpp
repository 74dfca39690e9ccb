// The TrueType font of the Unicode text and its per-size glyph cache.
#include "tuvo_text.h"

#include "tuvo_fontcheck.h"

#include "platform.h"
#include "quillog.h"
#include "render.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

extern const unsigned char tuvo_builtin_face[];
extern const unsigned int tuvo_builtin_face_size;

namespace
{

std::string font_path;
bool font_init = false;
bool can_draw = false;
char *ttf_buffer = nullptr;
size_t ttf_size = 0;
stbtt_fontinfo font;
int ascent = 0, descent = 0, units_per_em = 0;

// Never destroyed at exit: glyph textures need the GL context, which is gone
// by then.
constexpr int MAX_FONT_SIZE = 1024;

std::map<int, TuvoFont> &fonts()
{
    static auto *f = new std::map<int, TuvoFont>;
    return *f;
}

unsigned be16(const unsigned char *p)
{
    return unsigned(p[0]) << 8 | p[1];
}

// The default font, which a damaged font gives way to.
const char DEFAULT_FONT[] = "./Data/merged.ttf";
// Whether the built-in face has stood in for it since the player was last
// told.
bool builtin_taken = false;
bool builtin_told = false;

// Glyphs share atlas pages, so a text draws in one GL draw per page. Each
// glyph sits in a box one texel larger on every side, filled with copies of
// its edge texels: a filtered sample there reads what clamping at the edge
// of a texture of its own reads, so the drawn pixels are those of one
// texture per glyph. Glyphs larger than a slot keep a texture of their own.
constexpr int ATLAS_SIDE = 1024;
constexpr int ATLAS_SLOT = 256;

struct AtlasPage
{
    uint32_t texture = 0;
    bool linear = false;
    int x = 0, y = 0, row = 0; // the free end of the current shelf and its height
};

std::vector<AtlasPage> &atlas_pages()
{
    static auto *p = new std::vector<AtlasPage>;
    return *p;
}

// Where a w by h box goes on the page, moving to a new shelf when the
// current one is full; false when the page has no room.
bool atlas_take(AtlasPage &page, int w, int h, int *x, int *y)
{
    if (page.x + w > ATLAS_SIDE) {
        page.y += page.row;
        page.x = page.row = 0;
    }
    if (page.y + h > ATLAS_SIDE)
        return false;
    *x = page.x;
    *y = page.y;
    page.x += w;
    page.row = std::max(page.row, h);
    return true;
}

AtlasPage &new_atlas_page(bool linear)
{
    const std::vector<unsigned char> clear(size_t(ATLAS_SIDE) * ATLAS_SIDE * 4, 0);
    AtlasPage page;
    page.linear = linear;
    page.texture = Render::create_tex(const_cast<unsigned char *>(clear.data()), Render::RGBA,
                                      ATLAS_SIDE, ATLAS_SIDE);
    Render::set_tex_filter(page.texture, linear);
    atlas_pages().push_back(page);
    return atlas_pages().back();
}

// Puts the glyph's RGBA pixels where it will be drawn from.
void store_glyph(Glyph &g, const unsigned char *rgba, int w, int h, bool linear)
{
    const int bw = w + 2, bh = h + 2;
    if (bw > ATLAS_SLOT || bh > ATLAS_SLOT) {
        g.texture = Render::create_tex(const_cast<unsigned char *>(rgba), Render::RGBA, w, h);
        Render::set_tex_filter(g.texture, linear);
        g.owns_texture = true;
        return;
    }
    int x = 0, y = 0;
    AtlasPage *page = nullptr;
    for (AtlasPage &p : atlas_pages())
        if (p.linear == linear && atlas_take(p, bw, bh, &x, &y)) {
            page = &p;
            break;
        }
    if (page == nullptr) {
        page = &new_atlas_page(linear);
        atlas_take(*page, bw, bh, &x, &y);
    }
    std::vector<unsigned char> box(size_t(bw) * bh * 4);
    for (int by = 0; by < bh; by++) {
        const int sy = std::min(std::max(by - 1, 0), h - 1);
        for (int bx = 0; bx < bw; bx++) {
            const int sx = std::min(std::max(bx - 1, 0), w - 1);
            std::memcpy(&box[(size_t(by) * bw + bx) * 4], &rgba[(size_t(sy) * w + sx) * 4], 4);
        }
    }
    Render::update_tex(page->texture, x, y, bw, bh, box.data());
    g.texture = page->texture;
    g.owns_texture = false;
    g.u0 = float(x + 1) / float(ATLAS_SIDE);
    g.v0 = float(y + 1) / float(ATLAS_SIDE);
    g.u1 = float(x + 1 + w) / float(ATLAS_SIDE);
    g.v1 = float(y + 1 + h) / float(ATLAS_SIDE);
}

void drop_fonts()
{
    fonts().clear();
    for (const AtlasPage &p : atlas_pages())
        Render::delete_tex(p.texture);
    atlas_pages().clear();
    delete[] ttf_buffer;
    ttf_buffer = nullptr;
    ttf_size = 0;
    ascent = descent = units_per_em = 0;
}

// The icons: one colour on transparent, drawn at one frame pixel per image
// pixel. Built once from their shapes.
enum Icon
{
    WIN,
    DONE,
    FLOWER,
    DANDELION,
    TIME,
    SMALL_FULL,
    BIG_FULL,
    SMALL_EMPTY,
    BIG_EMPTY,
    ICON_COUNT
};

const std::vector<unsigned char> &icon_pixels(Icon icon, int w, int h)
{
    static std::vector<unsigned char> images[ICON_COUNT];
    std::vector<unsigned char> &px = images[icon];
    if (!px.empty())
        return px;
    px.assign(size_t(w) * h * 4, 0);
    auto put = [&](int x, int y, int r, int g, int b) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        unsigned char *p = &px[(size_t(y) * w + x) * 4];
        p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b), p[3] = 255;
    };
    const float cx = (w - 1) * 0.5f, cy = (h - 1) * 0.5f;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float dx = (x - cx) / (w * 0.5f), dy = (y - cy) / (h * 0.5f);
            const float r2 = dx * dx + dy * dy;
            switch (icon) {
            case WIN: // pole and flag
                if (x == 1 || (x < 12 && y >= 4 && y < 12))
                    put(x, y + 4, 255, 220, 0);
                break;
            case DONE: // body with two eyes
                if (r2 < 0.8f)
                    put(x, y, (y == 9 && (x == 4 || x == 9)) ? 0 : 255,
                        (y == 9 && (x == 4 || x == 9)) ? 0 : 255,
                        (y == 9 && (x == 4 || x == 9)) ? 0 : 255);
                break;
            case FLOWER:
                if (r2 < 0.5f && (r2 < 0.1f || std::fabs(dx) < 0.25f || std::fabs(dy) < 0.2f))
                    put(x, y, 255, 220, 0);
                break;
            case DANDELION:
                if (r2 < 0.7f && (std::fabs(dx) < 0.15f || std::fabs(dy) < 0.1f ||
                                  std::fabs(std::fabs(dx) - std::fabs(dy)) < 0.12f))
                    put(x, y, 255, 120, 200);
                break;
            case TIME:
                if ((r2 < 0.6f && r2 > 0.35f) || (r2 < 0.35f && (x == int(cx) && y < cy)) ||
                    (y == 2 && x >= 5 && x <= 8))
                    put(x, y, 60, 140, 255);
                break;
            case SMALL_FULL:
            case BIG_FULL:
                if (r2 < 0.9f)
                    put(x, y, 255, 255, 255);
                break;
            case SMALL_EMPTY:
            case BIG_EMPTY:
                if (r2 < 0.9f && r2 > 0.5f)
                    put(x, y, 150, 150, 150);
                break;
            default:
                break;
            }
        }
    return px;
}

} // namespace

Glyph::~Glyph()
{
    if (owns_texture && texture != 0)
        Render::delete_tex(texture);
}

namespace
{

// Takes the checked bytes as the one font; false when stb_truetype will not
// read them.
bool take_font(char *data, size_t size)
{
    ttf_buffer = data;
    ttf_size = size;
    const unsigned char *d = reinterpret_cast<const unsigned char *>(data);
    if (stbtt_GetFontOffsetForIndex(d, 0) != 0 || !stbtt_InitFont(&font, d, 0)) {
        drop_fonts();
        return false;
    }
    int line_gap;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &line_gap);
    units_per_em = int(be16(d + font.head + 18));
    return true;
}

// The face carried in the program, for when the default font cannot be
// used: menus stay readable whatever the data folder holds.
bool load_builtin_font(const std::string &why)
{
    quillog_line("Could not use font ", DEFAULT_FONT, why, ": using the built-in font");
    builtin_taken = true;
    char *copy = new char[tuvo_builtin_face_size];
    std::memcpy(copy, tuvo_builtin_face, tuvo_builtin_face_size);
    return take_font(copy, tuvo_builtin_face_size);
}

// Reads and checks a font file into the one font; false (after one log
// line, the reader's or ours) when it cannot be drawn with. A font that is
// missing or damaged gives way to the default font, and the default font
// to the built-in one.
bool load_font(const std::string &path)
{
    char *data = nullptr;
    size_t size = 0;
    // The default font's own line says why it is not there (missing, a
    // folder, a FIFO), so the reader's is not written as well.
    std::string why;
    if (path == DEFAULT_FONT ? !read_file_quiet(path.c_str(), &data, &size, why)
                             : !read_file(path.c_str(), &data, &size, true)) {
        if (path != DEFAULT_FONT)
            return false;
        return load_builtin_font(": " + why);
    }
    ttf_buffer = data;
    ttf_size = size;
    const unsigned char *d = reinterpret_cast<const unsigned char *>(data);
    // stb_truetype reads nothing of the bytes before they pass the check.
    const FontCheck check = tuvo_check_font(d, size);
    if (!check.usable()) {
        drop_fonts();
        const std::string damage = check.is_font ? check.damage : "not a TrueType font";
        if (path == DEFAULT_FONT)
            return load_builtin_font(": " + damage);
        if (!check.is_font) {
            quillog_line("Could not use font ", path);
            return false;
        }
        quillog_line("Font ", path, " has ", damage, ": using ", DEFAULT_FONT);
        return load_font(DEFAULT_FONT);
    }
    if (take_font(data, size))
        return true;
    quillog_line("Could not use font ", path);
    if (path == DEFAULT_FONT)
        return load_builtin_font("");
    return false;
}

} // namespace

void tuvo_set_font_path(const std::string &path)
{
    if (path == font_path)
        return;
    font_path = path;
    if (font_init)
        drop_fonts();
    font_init = true;
    can_draw = load_font(path);
}

bool tuvo_take_builtin_font_notice()
{
    if (!builtin_taken || builtin_told)
        return false;
    builtin_told = true;
    return true;
}

int tuvo_atlas_pages()
{
    return int(atlas_pages().size());
}

bool tuvo_can_draw()
{
    return font_init && can_draw;
}

int tuvo_font_ascent()
{
    return ascent;
}
int tuvo_font_descent()
{
    return descent;
}
int tuvo_font_units_per_em()
{
    return units_per_em;
}

TuvoFont &get_tuvo_font(int size)
{
    // One font per size; sizes come from scripts too, so they are bounded
    // (no text is drawn taller than the view anyway).
    const int key = std::min(std::max(size, 0), MAX_FONT_SIZE);
    TuvoFont &f = fonts()[key];
    if (f.scale == 0.0f) {
        f.size = key;
        f.scale = units_per_em == 0 ? 0.0f : float(2 * key) / float(units_per_em);
    }
    return f;
}

void tuvo_reset_text()
{
    draw_commands.clear();
    drop_fonts();
    font_path.clear();
    font_init = false;
    can_draw = false;
    builtin_taken = builtin_told = false;
    reset_text_effects();
    current_r = current_g = current_b = current_a = 255;
    current_back_r = current_back_g = current_back_b = current_back_a = 0;
    Render::reset_texture();
}

void init_internal_glyph(TuvoFont &font_, Glyph &glyph, long c, const unsigned char *pixels,
                         int w, int h)
{
    const bool oval = c == 0x2644 || c == 0x264F;
    glyph.advance = float(oval ? (w - 4) * 2 : (w - 4 + 9) * 2);
    glyph.x0 = c == 0x1F608 ? 0 : (c == 0x1F600 || c == 0x1F620) ? 6 : 4;
    glyph.y0 = int(float(ascent) * font_.scale * -0.5f + float(6 - h));
    glyph.x1 = glyph.x0 + 2 * w;
    glyph.y1 = glyph.y0 + 2 * h;
    glyph.has_texture = true;
    store_glyph(glyph, pixels, w, h, false);
}

Glyph &get_glyph(TuvoFont &f, long c)
{
    if (c >= 0 && c < 128 && f.ascii[c] != nullptr)
        return *f.ascii[c];
    Glyph &g = f.glyphs[c];
    if (c >= 0 && c < 128)
        f.ascii[c] = &g;
    if (g.initialised)
        return g;
    g.initialised = true;

    const bool big = f.size >= 23;
    Icon icon = ICON_COUNT;
    switch (c) {
    case 0x1F600: icon = WIN; break;
    case 0x1F603: icon = DONE; break;
    case 0x1F608: icon = FLOWER; break;
    case 0x1F620: icon = DANDELION; break;
    case 0x1F480: icon = TIME; break;
    case 0x2644: icon = big ? BIG_FULL : SMALL_FULL; break;
    case 0x264F: icon = big ? BIG_EMPTY : SMALL_EMPTY; break;
    default: break;
    }
    if (icon != ICON_COUNT) {
        const int w = (icon == BIG_FULL || icon == BIG_EMPTY) ? 24 : 14;
        const int h = w == 24 ? 48 : 24;
        init_internal_glyph(f, g, c, icon_pixels(icon, w, h).data(), w, h);
        return g;
    }

    g.has_texture = false;
    if (!can_draw)
        return g;
    // Code points outside int's range have no glyph either.
    const int index = (c >= 0 && c <= 0x10FFFF) ? stbtt_FindGlyphIndex(&font, int(c)) : 0;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&font, index, &advance, &bearing);
    g.advance = float(advance) * f.scale;
    if (f.scale == 0.0f)
        return g; // size 0: an empty box
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char *bitmap = tuvo_glyph_bitmap(font, index, f.scale, &w, &h, &xoff, &yoff);
    if (bitmap == nullptr) {
        w = h = xoff = yoff = 0;
    }
    g.x0 = xoff;
    g.y0 = yoff;
    g.x1 = xoff + w;
    g.y1 = yoff + h;
    if (w != 0 && h != 0) {
        g.has_texture = true;
        std::vector<unsigned char> rgba(size_t(w) * h * 4);
        for (size_t i = 0; i < size_t(w) * h; i++) {
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
            rgba[i * 4 + 3] = bitmap[i];
        }
        store_glyph(g, rgba.data(), w, h, true);
    }
    stbtt_FreeBitmap(bitmap, nullptr);
    return g;
}
