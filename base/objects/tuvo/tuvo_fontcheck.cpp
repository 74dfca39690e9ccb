// The TrueType check and the capped rasteriser; see the header for what is
// read. Every read goes through Bytes, which refuses what lies past the
// table it is in.
#include "tuvo_fontcheck.h"

#include "quillog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// The largest glyph bitmap rasterised, per side: twice the view's width,
// which no text of the game comes near; anything larger is a hostile font
// or size, and stb_truetype's own size arithmetic overflows not far above.
constexpr double MAX_GLYPH_SIDE = 2048.0;
// The pixels per em at which a font's header box is checked when it loads:
// twice a text size of 127, larger than the game's own texts draw. Larger
// sizes, which only scripts ask for, are caught glyph by glyph by the cap.
constexpr double LARGEST_EM = 254.0;
// The most points one glyph's outline may have, its components included,
// how many components its tree may hold and how deep they may nest: far
// above any real font (the sample's largest glyph has a few hundred
// points), so the rasteriser's work per glyph stays bounded whatever a
// damaged glyph table claims.
constexpr long MAX_OUTLINE_POINTS = 4096;
constexpr long MAX_COMPONENTS = 4096;
constexpr int MAX_COMPONENT_DEPTH = 8;

// A range of the file. A read past its end is never made: it gives 0 and
// marks the range, so a loop driven by a count the file states stops at
// the range's end however large the count.
struct Bytes {
    const unsigned char *d = nullptr;
    uint64_t n = 0;
    mutable bool overrun = false;

    bool has(uint64_t at, uint64_t len) const { return at <= n && len <= n - at; }
    unsigned u8(uint64_t at) const { return inside(at, 1) ? d[at] : 0; }
    unsigned u16(uint64_t at) const
    {
        return inside(at, 2) ? unsigned(d[at]) << 8 | d[at + 1] : 0;
    }
    int s16(uint64_t at) const { return int16_t(uint16_t(u16(at))); }
    uint32_t u32(uint64_t at) const
    {
        return inside(at, 4) ? uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 |
                                   uint32_t(d[at + 2]) << 8 | d[at + 3]
                             : 0;
    }
    // The part at..at+len, or an empty range when it is not all here.
    Bytes part(uint64_t at, uint64_t len) const
    {
        return has(at, len) ? Bytes{d + at, len} : Bytes{};
    }

private:
    bool inside(uint64_t at, uint64_t len) const
    {
        if (has(at, len))
            return true;
        overrun = true;
        return false;
    }
};

const char NOT_A_FONT[] = "";

// The font header's units per em (16 to 16,384 in a valid font) and its
// bounding box of all glyphs: at the largest text size that box must fit a
// glyph bitmap, so a header changed to claim 1 unit per em is refused here.
bool glyph_boxes_fit(const Bytes &head)
{
    const unsigned em = head.u16(18);
    if (em < 16 || em > 16384)
        return false;
    const int x0 = head.s16(36), y0 = head.s16(38);
    const int x1 = head.s16(40), y1 = head.s16(42);
    return x0 <= x1 && y0 <= y1 && double(x1 - x0) * LARGEST_EM / em <= MAX_GLYPH_SIDE &&
           double(y1 - y0) * LARGEST_EM / em <= MAX_GLYPH_SIDE;
}

// ---- cmap ------------------------------------------------------------------

// stb_truetype's format-4 lookup of code point cp, step for step, with its
// reads bounded by the subtable: the glyph it answers, or -1 when a read
// falls outside. Its binary search follows the header's search fields,
// which a file may set to anything.
long format4_glyph(const Bytes &s, unsigned cp)
{
    const uint64_t segments = s.u16(6) >> 1;
    uint64_t range = s.u16(8) >> 1;
    unsigned selector = s.u16(10);
    const uint64_t shift = s.u16(12) >> 1;
    uint64_t search = 14;
    if (!s.has(search + shift * 2, 2))
        return -1;
    if (cp >= s.u16(search + shift * 2))
        search += shift * 2;
    search -= 2;
    for (; selector != 0; selector--) {
        range >>= 1;
        if (!s.has(search + range * 2, 2))
            return -1;
        if (cp > s.u16(search + range * 2))
            search += range * 2;
        if (range == 0)
            break; // the passes left read the same place and move nowhere
    }
    search += 2;
    const uint64_t item = ((search - 14) >> 1) & 0xFFFF;
    const uint64_t start_at = 14 + segments * 2 + 2 + 2 * item, last_at = 14 + 2 * item;
    const uint64_t offset_at = 14 + segments * 6 + 2 + 2 * item;
    if (!s.has(start_at, 2) || !s.has(last_at, 2))
        return -1;
    const unsigned start = s.u16(start_at), last = s.u16(last_at);
    if (cp < start || cp > last)
        return 0;
    if (!s.has(offset_at, 2))
        return -1;
    const unsigned offset = s.u16(offset_at);
    if (offset == 0) {
        const uint64_t delta_at = 14 + segments * 4 + 2 + 2 * item;
        return s.has(delta_at, 2) ? long((cp + unsigned(s.s16(delta_at))) & 0xFFFF) : -1;
    }
    const uint64_t glyph_at = offset + uint64_t(cp - start) * 2 + offset_at;
    return s.has(glyph_at, 2) ? long(s.u16(glyph_at)) : -1;
}

// Whether every lookup stb_truetype can make in the subtable reads inside it
// and answers a glyph below `glyphs`. Formats it does not handle are refused:
// it asserts on them.
bool subtable_sound(const Bytes &cmap, uint64_t at, unsigned glyphs)
{
    if (!cmap.has(at, 4))
        return false;
    const unsigned format = cmap.u16(at);
    const bool wide = format == 12 || format == 13;
    if (wide && !cmap.has(at, 8))
        return false;
    const Bytes s = cmap.part(at, wide ? cmap.u32(at + 4) : cmap.u16(at + 2));
    switch (format) {
    case 0: // a glyph byte per code point below length - 6
        if (s.n < 6)
            return false;
        for (uint64_t i = 6; i < s.n; i++)
            if (s.u8(i) >= glyphs)
                return false;
        return true;
    case 6: { // a glyph per code point from the first, a count of them
        if (s.n < 10)
            return false;
        const uint64_t count = s.u16(8);
        for (uint64_t i = 0; i < count && !s.overrun; i++)
            if (s.u16(10 + i * 2) >= glyphs)
                return false;
        return !s.overrun;
    }
    case 4: // segments found by a binary search, only below U+10000
        if (s.n < 14)
            return false;
        for (unsigned cp = 0; cp <= 0xFFFF; cp++) {
            const long g = format4_glyph(s, cp);
            if (g < 0 || g >= long(glyphs))
                return false;
        }
        return !s.overrun;
    case 12:
    case 13: { // groups of code points; the lookup only meets code points the text has
        if (s.n < 16)
            return false;
        // The count is the file's; the reader ends the loop at the
        // subtable's end.
        const uint64_t groups = s.u32(12);
        for (uint64_t i = 0; i < groups && !s.overrun; i++) {
            const uint64_t first = s.u32(16 + i * 12);
            const uint64_t last = std::min<uint64_t>(s.u32(16 + i * 12 + 4), 0x10FFFF);
            const uint64_t glyph = s.u32(16 + i * 12 + 8);
            if (first <= last && glyph + (format == 12 ? last - first : 0) >= glyphs)
                return false;
        }
        return !s.overrun;
    }
    default:
        return false;
    }
}

// The subtable stb_truetype's lookup uses: the last encoding record of
// Unicode (Microsoft's BMP or full repertoire, or any of the Unicode
// platform), its offset in the cmap table, or -1 when there is none or the
// records run past the table.
int64_t lookup_subtable(const Bytes &cmap)
{
    if (!cmap.has(0, 4))
        return -1;
    const uint64_t records = cmap.u16(2);
    if (!cmap.has(4, records * 8))
        return -1;
    int64_t chosen = -1;
    for (uint64_t i = 0; i < records; i++) {
        const uint64_t r = 4 + i * 8;
        const unsigned platform = cmap.u16(r), encoding = cmap.u16(r + 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
            chosen = cmap.u32(r + 4);
    }
    return chosen;
}

// Whether every subtable the encoding records name is whole: the one the
// lookup uses and every other a reader may take instead (another record of
// Unicode, the Mac one) are checked as the lookup's is, so no damaged
// subtable is left in a font the game accepts, whichever record is last;
// those of formats the lookup never reads (2, 8, 10, 14) lie inside the
// table with the length they state.
bool cmap_sound(const Bytes &cmap, unsigned glyphs)
{
    const int64_t lookup = lookup_subtable(cmap);
    if (lookup < 0 || !subtable_sound(cmap, uint64_t(lookup), glyphs))
        return false;
    std::vector<uint32_t> checked{uint32_t(lookup)};
    const uint64_t records = cmap.u16(2);
    for (uint64_t i = 0; i < records; i++) {
        const uint32_t at = cmap.u32(4 + i * 8 + 4);
        if (std::find(checked.begin(), checked.end(), at) != checked.end())
            continue;
        checked.push_back(at);
        if (!cmap.has(at, 2))
            return false;
        switch (cmap.u16(at)) {
        case 0:
        case 4:
        case 6:
        case 12:
        case 13:
            if (!subtable_sound(cmap, at, glyphs))
                return false;
            break;
        case 2: // a 16-bit length after the format
            if (!cmap.has(at, 4) || !cmap.has(at, cmap.u16(at + 2)))
                return false;
            break;
        case 14: // a 32-bit length after the format
            if (!cmap.has(at, 6) || !cmap.has(at, cmap.u32(at + 2)))
                return false;
            break;
        default: // 8 and 10: a reserved word, then a 32-bit length
            if (!cmap.has(at, 8) || !cmap.has(at, cmap.u32(at + 4)))
                return false;
            break;
        }
    }
    return true;
}

// ---- glyph outlines --------------------------------------------------------

// Every glyph's outline, read as stb_truetype's outline reader reads it,
// each glyph once: its points (components included), how many components
// its tree holds and how deep they nest.
class Outlines
{
public:
    Outlines(const Bytes &loca, const Bytes &glyf, bool long_loca, unsigned glyphs)
        : loca(loca), glyf(glyf), long_loca(long_loca), state(glyphs)
    {
    }

    bool sound()
    {
        for (size_t g = 0; g < state.size(); g++)
            if (!read(g))
                return false;
        return true;
    }

private:
    struct Glyph {
        enum { UNREAD, READING, READ } stage = UNREAD;
        bool sound = false;
        long points = 0, components = 0;
        int depth = 0;
        // The box of every coordinate the reader gives the glyph's points
        // and control points, 0 among them (a straight edge's control
        // point).
        long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    Bytes loca, glyf;
    bool long_loca;
    std::vector<Glyph> state;
    std::vector<unsigned char> flags;

    // The glyph's bytes (loca has been checked to hold them in order).
    Bytes bytes(size_t g) const
    {
        const uint64_t start =
            long_loca ? loca.u32(g * 4) : uint64_t(loca.u16(g * 2)) * 2;
        const uint64_t end =
            long_loca ? loca.u32(g * 4 + 4) : uint64_t(loca.u16(g * 2 + 2)) * 2;
        return glyf.part(start, end - start);
    }

    bool read(size_t g)
    {
        Glyph &s = state[g];
        if (s.stage == Glyph::READ)
            return s.sound;
        if (s.stage == Glyph::READING)
            return false; // a composite made of itself
        s.stage = Glyph::READING;
        s.sound = outline(g);
        s.stage = Glyph::READ;
        return s.sound;
    }

    bool outline(size_t g)
    {
        const Bytes b = bytes(g);
        if (b.n == 0)
            return true; // no outline: the reader stops before reading any
        if (b.n < 10)
            return false;
        const int contours = b.s16(0);
        if (contours > 0)
            return simple(g, b, size_t(contours));
        if (contours < 0)
            return composite(g, b);
        return true;
    }

    bool simple(size_t g, const Bytes &b, size_t contours)
    {
        uint64_t p = 10;
        if (!b.has(p, contours * 2 + 2))
            return false;
        const long points = long(b.u16(p + (contours - 1) * 2)) + 1;
        if (points > MAX_OUTLINE_POINTS)
            return false;
        const uint64_t ends = p;
        p += contours * 2;
        const uint64_t instructions = b.u16(p);
        p += 2;
        if (!b.has(p, instructions))
            return false;
        p += instructions;
        flags.clear();
        uint64_t coordinates = 0;
        while (long(flags.size()) < points) {
            if (!b.has(p, 1))
                return false;
            const unsigned f = b.u8(p++);
            long repeat = 1;
            if (f & 8) {
                if (!b.has(p, 1))
                    return false;
                repeat += long(b.u8(p++));
            }
            repeat = std::min(repeat, points - long(flags.size()));
            const uint64_t x = (f & 2) ? 1 : (f & 16) ? 0 : 2;
            const uint64_t y = (f & 4) ? 1 : (f & 32) ? 0 : 2;
            coordinates += uint64_t(repeat) * (x + y);
            flags.insert(flags.end(), size_t(repeat), static_cast<unsigned char>(f));
        }
        if (!b.has(p, coordinates))
            return false;
        box_of_points(g, b, p);
        // Where the reader starts each contour: one that starts off the curve
        // looks at the point after it, which past the last point is not there.
        size_t next = 0, contour = 0;
        for (size_t i = 0; i < size_t(points); i++) {
            if (i != next)
                continue;
            if (!(flags[i] & 1)) {
                if (i + 1 == size_t(points))
                    return false;
                if (flags[i + 1] & 1)
                    i++;
            }
            if (contour >= contours)
                return false;
            next = 1 + size_t(b.u16(ends + contour * 2));
            contour++;
        }
        state[g].points = points;
        return true;
    }

    // The points' coordinates as the reader decodes them: deltas summed,
    // each kept as a 16-bit value.
    void box_of_points(size_t g, const Bytes &b, uint64_t p)
    {
        Glyph &s = state[g];
        for (int axis = 0; axis < 2; axis++) {
            const unsigned is_byte = axis == 0 ? 2 : 4, same = axis == 0 ? 16 : 32;
            long sum = 0, low = 0, high = 0;
            for (const unsigned char f : flags) {
                if (f & is_byte) {
                    const long d = long(b.u8(p++));
                    sum += (f & same) ? d : -d;
                } else if (!(f & same)) {
                    sum += b.s16(p);
                    p += 2;
                }
                const long v = int16_t(uint16_t(sum & 0xFFFF));
                low = std::min(low, v);
                high = std::max(high, v);
            }
            (axis == 0 ? s.x0 : s.y0) = low;
            (axis == 0 ? s.x1 : s.y1) = high;
        }
    }

    // The component's box moved by its offsets and transform as the reader
    // moves each point (in float, then kept as a 16-bit value): false when
    // a corner leaves the 16-bit range, where that conversion is undefined.
    // The transform is affine, so the corners bound every point.
    static bool place(const Glyph &c, const double m[6], Glyph &into)
    {
        const double scale_x = std::sqrt(m[0] * m[0] + m[1] * m[1]);
        const double scale_y = std::sqrt(m[2] * m[2] + m[3] * m[3]);
        for (const long x : {c.x0, c.x1})
            for (const long y : {c.y0, c.y1}) {
                const double px = scale_x * (m[0] * double(x) + m[2] * double(y) + m[4]);
                const double py = scale_y * (m[1] * double(x) + m[3] * double(y) + m[5]);
                // A unit inside the range, for float's rounding.
                if (!(std::fabs(px) < 32767.0 && std::fabs(py) < 32767.0))
                    return false;
                into.x0 = std::min(into.x0, long(std::floor(px)));
                into.x1 = std::max(into.x1, long(std::ceil(px)));
                into.y0 = std::min(into.y0, long(std::floor(py)));
                into.y1 = std::max(into.y1, long(std::ceil(py)));
            }
        return true;
    }

    bool composite(size_t g, const Bytes &b)
    {
        uint64_t p = 10;
        long points = 0, components = 0;
        int depth = 0;
        for (;;) {
            if (!b.has(p, 4))
                return false;
            const unsigned f = b.u16(p), component = b.u16(p + 2);
            p += 4;
            // Components placed by matching points are not drawn by the
            // rasteriser (it asserts on them).
            if (!(f & 2))
                return false;
            const uint64_t args = (f & 1) ? 4 : 2;
            const uint64_t transform = (f & 8) ? 2 : (f & 0x40) ? 4 : (f & 0x80) ? 8 : 0;
            if (!b.has(p, args + transform))
                return false;
            double m[6] = {1, 0, 0, 1, 0, 0};
            m[4] = (f & 1) ? b.s16(p) : int8_t(uint8_t(b.u8(p)));
            m[5] = (f & 1) ? b.s16(p + 2) : int8_t(uint8_t(b.u8(p + 1)));
            p += args;
            auto scale = [&](uint64_t at) { return float(b.s16(at)) / 16384.0f; };
            if (f & 8) {
                m[0] = m[3] = scale(p);
            } else if (f & 0x40) {
                m[0] = scale(p);
                m[3] = scale(p + 2);
            } else if (f & 0x80) {
                for (int i = 0; i < 4; i++)
                    m[i] = scale(p + 2 * uint64_t(i));
            }
            p += transform;
            if (component >= state.size() || !read(component))
                return false;
            const Glyph &c = state[component];
            // The reader moves no point of a component without any.
            if (c.points > 0 && !place(c, m, state[g]))
                return false;
            points += c.points;
            components += 1 + c.components;
            depth = std::max(depth, 1 + c.depth);
            if (points > MAX_OUTLINE_POINTS || components > MAX_COMPONENTS ||
                depth > MAX_COMPONENT_DEPTH)
                return false;
            if (!(f & 0x20))
                break;
        }
        state[g].points = points;
        state[g].components = components;
        state[g].depth = depth;
        return true;
    }
};

// ---- the table directory ---------------------------------------------------

// The first directory entry of the tag, as stb_truetype finds tables; an
// empty range when there is none (or it lies at offset 0, which
// stb_truetype takes for none).
Bytes table(const Bytes &file, const char *tag)
{
    const uint64_t count = file.u16(4);
    for (uint64_t i = 0; i < count; i++) {
        const uint64_t r = 12 + i * 16;
        if (std::memcmp(file.d + r, tag, 4) == 0) {
            const uint32_t offset = file.u32(r + 8);
            return offset == 0 ? Bytes{} : file.part(offset, file.u32(r + 12));
        }
    }
    return Bytes{};
}

const char *damage(const Bytes &file)
{
    const Bytes head = table(file, "head"), hhea = table(file, "hhea");
    const Bytes maxp = table(file, "maxp"), hmtx = table(file, "hmtx");
    const Bytes cmap = table(file, "cmap"), loca = table(file, "loca");
    const Bytes glyf = table(file, "glyf");
    if (!head.d || !hhea.d || !maxp.d || !hmtx.d || !cmap.d || !loca.d || !glyf.d)
        return NOT_A_FONT;
    if (head.n < 54 || !glyph_boxes_fit(head) || head.u16(50) > 1)
        return "a damaged head table";
    const bool long_loca = head.u16(50) == 1;
    if (maxp.n < 6 || maxp.u16(4) == 0)
        return "a damaged maxp table";
    const unsigned glyphs = maxp.u16(4);
    if (hhea.n < 36)
        return "a damaged hhea table";
    const unsigned metrics = hhea.u16(34);
    if (metrics == 0 || metrics > glyphs)
        return "a damaged hhea table";
    if (uint64_t(metrics) * 4 + (uint64_t(glyphs) - metrics) * 2 > hmtx.n)
        return "a damaged hmtx table";
    const uint64_t entry = long_loca ? 4 : 2;
    if (!loca.has(0, (uint64_t(glyphs) + 1) * entry))
        return "a damaged loca table";
    uint64_t last = 0;
    for (uint64_t g = 0; g <= glyphs; g++) {
        const uint64_t at = long_loca ? loca.u32(g * 4) : uint64_t(loca.u16(g * 2)) * 2;
        if (at < last || at > glyf.n)
            return "a damaged loca table";
        last = at;
    }
    if (!cmap_sound(cmap, glyphs))
        return "a damaged cmap table";
    if (!Outlines(loca, glyf, long_loca, glyphs).sound())
        return "damaged glyph outlines";
    return nullptr;
}

} // namespace

FontCheck tuvo_check_font(const unsigned char *data, size_t size)
{
    FontCheck check;
    // stb_truetype keeps offsets in int.
    if (size < 12 || size > size_t(INT_MAX))
        return check;
    const Bytes file{data, size};
    const uint32_t tag = file.u32(0);
    if (tag != 0x00010000u && tag != 0x74727565u) // TrueType outlines only
        return check;
    const uint64_t count = file.u16(4);
    if (!file.has(12, count * 16))
        return check;
    for (uint64_t i = 0; i < count; i++)
        if (!file.has(file.u32(12 + i * 16 + 8), file.u32(12 + i * 16 + 12)))
            return check;
    const char *what = damage(file);
    if (what == NOT_A_FONT)
        return check;
    check.is_font = true;
    check.damage = what;
    return check;
}

// The glyph's own box, which the file states and stb_truetype sizes its
// bitmap by, is scaled in double first: a box that is inverted or beyond
// the cap at this scale (a hostile glyph, or a size no text asks for) is
// not rasterised; the glyph keeps its advance and draws nothing.
unsigned char *tuvo_glyph_bitmap(const stbtt_fontinfo &font, int g, float scale, int *w,
                                 int *h, int *xoff, int *yoff)
{
    int x0, y0, x1, y1;
    if (!stbtt_GetGlyphBox(&font, g, &x0, &y0, &x1, &y1))
        return nullptr; // no outline
    const double s = scale;
    const double width = std::ceil(x1 * s) - std::floor(x0 * s);
    const double height = std::ceil(-y0 * s) - std::floor(-y1 * s);
    if (!(width >= 0.0 && width <= MAX_GLYPH_SIDE && height >= 0.0 &&
          height <= MAX_GLYPH_SIDE)) {
        quillog_line("Glyph ", g, " too large to draw at scale ", scale);
        return nullptr;
    }
    return stbtt_GetGlyphBitmap(&font, scale, scale, g, w, h, xoff, yoff);
}

void tuvo_font_check_and_exercise(const unsigned char *data, size_t size)
{
    if (!tuvo_check_font(data, size).usable())
        return;
    stbtt_fontinfo font;
    if (stbtt_GetFontOffsetForIndex(data, 0) != 0 || !stbtt_InitFont(&font, data, 0))
        return;
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    const unsigned em = unsigned(data[font.head + 18]) << 8 | data[font.head + 19];
    // Letters, a code point past the font, one above the BMP, the highest.
    for (int cp : {0, int('A'), int('g'), 0xE9, 0x4E2D, 0xFFFF, 0x1F600, 0x10FFFF}) {
        const int g = stbtt_FindGlyphIndex(&font, cp);
        int advance, bearing;
        stbtt_GetGlyphHMetrics(&font, g, &advance, &bearing);
        for (int text_size : {10, 40, 127}) {
            int w = 0, h = 0, xoff = 0, yoff = 0;
            unsigned char *bitmap = tuvo_glyph_bitmap(
                font, g, float(2 * text_size) / float(em), &w, &h, &xoff, &yoff);
            stbtt_FreeBitmap(bitmap, nullptr);
        }
    }
}
