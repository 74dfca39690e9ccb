// The TrueType font of the Unicode text and its per-size glyph cache.
#include "tuvo_text.h"

#include "platform.h"
#include "quillog.h"
#include "render.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

uint32_t be32(const unsigned char *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
unsigned be16(const unsigned char *p)
{
    return unsigned(p[0]) << 8 | p[1];
}

// The largest glyph bitmap rasterised, per side: twice the view's width,
// which no text of the game comes near; anything larger is a hostile font
// or size, and stb_truetype's own size arithmetic overflows not far above.
constexpr double MAX_GLYPH_SIDE = 2048.0;
// The pixels per em at which a font's header box is checked when it loads:
// twice a text size of 127, larger than the game's own texts draw. Larger
// sizes, which only scripts ask for, are caught glyph by glyph by the cap.
constexpr double LARGEST_EM = 254.0;

int16_t be16s(const unsigned char *p)
{
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

// The font header's units per em (16 to 16,384 in a valid font) and its
// bounding box of all glyphs: at the largest text size that box must fit a
// glyph bitmap, so a header changed to claim 1 unit per em is refused here.
bool glyph_boxes_fit(const unsigned char *head)
{
    const unsigned em = be16(head + 18);
    if (em < 16 || em > 16384)
        return false;
    const int x0 = be16s(head + 36), y0 = be16s(head + 38);
    const int x1 = be16s(head + 40), y1 = be16s(head + 42);
    return x0 <= x1 && y0 <= y1 && double(x1 - x0) * LARGEST_EM / em <= MAX_GLYPH_SIDE &&
           double(y1 - y0) * LARGEST_EM / em <= MAX_GLYPH_SIDE;
}

struct Table
{
    uint32_t offset = 0, length = 0;
};

// stb_truetype trusts every offset in the file. The font comes from the data
// folder, so the tables it reads are checked to lie inside the file first:
// the table directory, the fixed-size headers, the glyph locations and the
// character-map subtables.
bool font_is_sane(const unsigned char *d, size_t n)
{
    if (n < 12)
        return false;
    const uint32_t tag = be32(d);
    if (tag != 0x00010000u && tag != 0x74727565u) // TrueType outlines only
        return false;
    const unsigned count = be16(d + 4);
    if (12 + size_t(count) * 16 > n)
        return false;
    Table head, hhea, hmtx, maxp, cmap, loca, glyf;
    for (unsigned i = 0; i < count; i++) {
        const unsigned char *r = d + 12 + size_t(i) * 16;
        Table t;
        t.offset = be32(r + 8);
        t.length = be32(r + 12);
        if (uint64_t(t.offset) + t.length > n)
            return false;
        const char *name = reinterpret_cast<const char *>(r);
        if (!memcmp(name, "head", 4))
            head = t;
        else if (!memcmp(name, "hhea", 4))
            hhea = t;
        else if (!memcmp(name, "hmtx", 4))
            hmtx = t;
        else if (!memcmp(name, "maxp", 4))
            maxp = t;
        else if (!memcmp(name, "cmap", 4))
            cmap = t;
        else if (!memcmp(name, "loca", 4))
            loca = t;
        else if (!memcmp(name, "glyf", 4))
            glyf = t;
    }
    if (head.length < 54 || hhea.length < 36 || maxp.length < 6 || cmap.length < 4 ||
        glyf.offset == 0 || loca.offset == 0 || hmtx.offset == 0)
        return false;
    if (!glyph_boxes_fit(d + head.offset))
        return false;
    const unsigned loc_format = be16(d + head.offset + 50);
    const unsigned glyphs = be16(d + maxp.offset + 4);
    const unsigned metrics = be16(d + hhea.offset + 34);
    if (loc_format > 1 || glyphs == 0 || metrics == 0 || metrics > glyphs)
        return false;
    if (uint64_t(metrics) * 4 + (uint64_t(glyphs) - metrics) * 2 > hmtx.length)
        return false;
    const unsigned entry = loc_format ? 4 : 2;
    if (uint64_t(glyphs + 1) * entry > loca.length)
        return false;
    uint64_t last = 0;
    for (unsigned g = 0; g <= glyphs; g++) {
        const unsigned char *e = d + loca.offset + size_t(g) * entry;
        const uint64_t at = loc_format ? be32(e) : uint64_t(be16(e)) * 2;
        if (at < last || at > glyf.length)
            return false;
        last = at;
    }
    const unsigned subtables = be16(d + cmap.offset + 2);
    if (4 + uint64_t(subtables) * 8 > cmap.length)
        return false;
    for (unsigned i = 0; i < subtables; i++) {
        const uint64_t at = be32(d + cmap.offset + 4 + size_t(i) * 8 + 4);
        if (at + 4 > cmap.length)
            return false;
        const unsigned char *s = d + cmap.offset + at;
        const unsigned format = be16(s);
        const uint64_t len = format >= 8 ? (at + 8 <= cmap.length ? be32(s + 4) : ~0ull)
                                         : be16(s + 2);
        if (at + len > cmap.length)
            return false;
    }
    return true;
}

// The default font, which a font with damaged outlines gives way to.
const char DEFAULT_FONT[] = "./Data/merged.ttf";
// The most points one glyph's outline may have, its components included,
// and how deep components may nest: far above any real font (the sample's
// largest glyph has a few hundred points), so the rasteriser's work per
// glyph stays bounded whatever a damaged glyph table claims.
constexpr long MAX_OUTLINE_POINTS = 4096;
constexpr int MAX_COMPONENT_DEPTH = 8;

// The points of glyph g's outline, components included, or -1 when the
// outline does not lie within the glyph's own bytes (stb_truetype reads on
// past them: a damaged table makes it rasterise whatever follows), refers
// to glyphs that are not there or nest too deep, or has more points than
// the cap. Reads exactly what stb_truetype's outline reader reads.
long outline_points(const unsigned char *d, int g, int depth)
{
    if (depth > MAX_COMPONENT_DEPTH || g < 0 || g >= font.numGlyphs)
        return -1;
    const unsigned char *entry = d + font.loca + size_t(g) * (font.indexToLocFormat ? 4 : 2);
    const size_t start = font.indexToLocFormat ? be32(entry) : size_t(be16(entry)) * 2;
    const size_t end = font.indexToLocFormat ? be32(entry + 4) : size_t(be16(entry + 2)) * 2;
    if (start == end)
        return 0;
    if (end < start + 10)
        return -1;
    const unsigned char *p = d + font.glyf + start + 10, *e = d + font.glyf + end;
    const int contours = be16s(d + font.glyf + start);
    if (contours == 0)
        return 0;
    if (contours > 0) {
        if (size_t(e - p) < size_t(contours) * 2 + 2)
            return -1;
        const long points = long(be16(p + (contours - 1) * 2)) + 1;
        p += size_t(contours) * 2;
        const size_t instructions = be16(p);
        p += 2;
        if (size_t(e - p) < instructions || points > MAX_OUTLINE_POINTS)
            return -1;
        p += instructions;
        size_t coordinates = 0;
        for (long i = 0; i < points;) {
            if (p >= e)
                return -1;
            const unsigned flags = *p++;
            long repeat = 1;
            if (flags & 8) {
                if (p >= e)
                    return -1;
                repeat += *p++;
            }
            repeat = std::min(repeat, points - i);
            const size_t x = (flags & 2) ? 1 : (flags & 16) ? 0 : 2;
            const size_t y = (flags & 4) ? 1 : (flags & 32) ? 0 : 2;
            coordinates += size_t(repeat) * (x + y);
            i += repeat;
        }
        return size_t(e - p) < coordinates ? -1 : points;
    }
    long total = 0;
    for (;;) {
        if (e - p < 4)
            return -1;
        const unsigned flags = be16(p), component = be16(p + 2);
        p += 4;
        // Components placed by matching points are not drawn by the rasteriser
        // (it asserts on them).
        if (!(flags & 2))
            return -1;
        const size_t args = (flags & 1) ? 4 : 2;
        const size_t transform = (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
        if (size_t(e - p) < args + transform)
            return -1;
        p += args + transform;
        const long n = outline_points(d, int(component), depth + 1);
        if (n < 0 || (total += n) > MAX_OUTLINE_POINTS)
            return -1;
        if (!(flags & 0x20))
            return total;
    }
}

bool outlines_bounded(const unsigned char *d)
{
    for (int g = 0; g < font.numGlyphs; g++)
        if (outline_points(d, g, 0) < 0)
            return false;
    return true;
}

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

// Every rasterising call goes through here. The glyph's own box, which the
// file states and stb_truetype sizes its bitmap by, is scaled in double
// first: a box that is inverted or beyond the cap at this scale (a hostile
// glyph, or a size no text asks for) is not rasterised; the glyph keeps its
// advance and draws nothing.
unsigned char *glyph_bitmap(int index, float scale, int *w, int *h, int *xoff, int *yoff)
{
    int x0, y0, x1, y1;
    if (!stbtt_GetGlyphBox(&font, index, &x0, &y0, &x1, &y1))
        return nullptr; // no outline
    const double s = scale;
    const double width = std::ceil(x1 * s) - std::floor(x0 * s);
    const double height = std::ceil(-y0 * s) - std::floor(-y1 * s);
    if (!(width >= 0.0 && width <= MAX_GLYPH_SIDE && height >= 0.0 &&
          height <= MAX_GLYPH_SIDE)) {
        quillog_line("Glyph ", index, " too large to draw at scale ", scale);
        return nullptr;
    }
    return stbtt_GetGlyphBitmap(&font, scale, scale, index, w, h, xoff, yoff);
}

} // namespace

Glyph::~Glyph()
{
    if (owns_texture && texture != 0)
        Render::delete_tex(texture);
}

namespace
{

// Reads and checks a font file into the one font; false (after one log
// line, the reader's or ours) when it cannot be drawn with. A font whose
// glyph outlines are damaged gives way to the default font.
bool load_font(const std::string &path)
{
    char *data = nullptr;
    size_t size = 0;
    if (!read_file(path.c_str(), &data, &size, true))
        return false;
    ttf_buffer = data;
    ttf_size = size;
    const unsigned char *d = reinterpret_cast<const unsigned char *>(data);
    const int offset = font_is_sane(d, size) ? stbtt_GetFontOffsetForIndex(d, 0) : -1;
    if (offset != 0 || !stbtt_InitFont(&font, d, offset)) {
        quillog_line("Could not use font ", path);
        drop_fonts();
        return false;
    }
    if (!outlines_bounded(d)) {
        drop_fonts();
        if (path == DEFAULT_FONT) {
            quillog_line("Could not use font ", path, ": damaged glyph outlines");
            return false;
        }
        quillog_line("Font ", path, " has damaged glyph outlines: using ", DEFAULT_FONT);
        return load_font(DEFAULT_FONT);
    }
    int line_gap;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &line_gap);
    units_per_em = int(be16(d + font.head + 18));
    return true;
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
    reset_text_effects();
    current_r = current_g = current_b = current_a = 255;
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
    unsigned char *bitmap = glyph_bitmap(index, f.scale, &w, &h, &xoff, &yoff);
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
