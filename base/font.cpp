/*
 * Turns a font item into a packed glyph atlas and draws, measures and wraps text with it.
 * read_item parses the metrics, packs the bitmaps and gives the glyphs to FTGlyphContainer, which
 * finds them again by code point; the uploading constructor then makes the texture and stamps it
 * on the glyphs. Text is first decoded to code points, and FTTextureFont draws or measures them by
 * moving a pen along. FTSimpleLayout sits on top: wrap cuts the lines, and output_line either
 * draws a line or adds its box to the bounds, so drawing and measuring break alike. Tint and
 * effect are shared state, read while drawing.
 */
#include "font.h"

#include "datastream.h"
#include "glslshader.h"
#include "quillog.h"
#include "render.h"
#include "textencoding.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <cwctype>

// Both boxes are taken as valid. The marker from invalid(), (1, 1) to (-1, -1), would be merged as
// if it were real corners, which is why output_line replaces such a box instead of merging into
// it.
FTBBox &FTBBox::operator|=(const FTBBox &o)
{
    lower.x = std::min(lower.x, o.lower.x);
    lower.y = std::min(lower.y, o.lower.y);
    upper.x = std::max(upper.x, o.upper.x);
    upper.y = std::max(upper.y, o.upper.y);
    return *this;
}

// ---- glyphs --------------------------------------------------------------

namespace
{

// Pens far outside any target still give a defined integer.
int to_pixel(float v)
{
    // The negated test also catches not-a-number, which fails every ordered comparison; converting
    // it to int would be undefined.
    if (!(v > -1.0e9f))
        return -1000000000;
    if (v > 1.0e9f)
        return 1000000000;
    return int(v);
}

} // namespace

// The quad is the bitmap grown by one pixel on each side, to match the one-texel margin in
// tex_lower and tex_upper. Corner y counts upwards and screen y downwards, hence the subtraction.
// With pen (100, 50), corner (2, 10) and an 8 x 12 bitmap, ex is 102 and ey is 40, so the quad
// runs from (101, 39) to (111, 53), which is 10 x 14.
FTPoint FTGlyph::Render(const FTPoint &pen)
{
    float ex = std::floor(float(corner.x) + float(pen.x));
    float ey = std::floor(float(pen.y) - float(corner.y));
    int x1 = to_pixel(ex - 1.0f), y1 = to_pixel(ey - 1.0f);
    int x2 = to_pixel(float(bitmap_width) + ex + 1.0f);
    int y2 = to_pixel(float(bitmap_height) + ey + 1.0f);
    Render::set_rect(float(x1), float(y1), float(x2), float(y2),
                     BaseColor::from_int(FTTextureFont::color));
    const float u1 = float(tex_lower[0]), v1 = float(tex_lower[1]);
    const float u2 = float(tex_upper[0]), v2 = float(tex_upper[1]);
    // Six corners for two triangles sharing a diagonal: top-left, top-right, bottom-right, then
    // bottom-right, bottom-left, top-left.
    const float coords[12] = {u1, v1, u2, v1, u2, v2, u2, v2, u1, v2, u1, v1};
    std::memcpy(Render::texcoord1, coords, sizeof(coords));
    Render::draw_tex_impl_pre(texture);
    return advance;
}

FTCharToGlyphIndexMap::~FTCharToGlyphIndexMap()
{
    clear();
}

// Splits the code into three 7-bit indices and makes the tables on the way down. 0x3042 goes to
// root 0, middle 96, leaf 66. Inserting a code again replaces its index.
void FTCharToGlyphIndexMap::insert(uint32_t code, int64_t index)
{
    if (code > MAX_CODE)
        return;
    std::unique_ptr<Middle> &middle = root[(code >> 14) & 127];
    if (!middle)
        middle.reset(new Middle);
    std::unique_ptr<Leaf> &leaf = middle->leaves[(code >> 7) & 127];
    if (!leaf) {
        leaf.reset(new Leaf);
        // Index 0 is the container's null entry, so unset slots hold -1, which find turns into 0.
        std::fill(leaf->index, leaf->index + 128, int64_t(-1));
    }
    leaf->index[code & 127] = index;
}

// Absence is reported as 0, and the container keeps a null pointer there, so a missing glyph comes
// out of Glyph as null without a special case.
int64_t FTCharToGlyphIndexMap::find(uint32_t code) const
{
    if (code > MAX_CODE)
        return 0;
    const Middle *middle = root[(code >> 14) & 127].get();
    if (middle == nullptr)
        return 0;
    const Leaf *leaf = middle->leaves[(code >> 7) & 127].get();
    if (leaf == nullptr)
        return 0;
    int64_t index = leaf->index[code & 127];
    return index < 0 ? 0 : index;
}

void FTCharToGlyphIndexMap::clear()
{
    for (std::unique_ptr<Middle> &middle : root)
        middle.reset();
}

// The list starts with one null entry, so real glyphs are numbered from 1 and 0 stays free to mean
// no glyph.
FTGlyphContainer::FTGlyphContainer(FTTextureFont *font) : font(font), glyphs(1, nullptr) {}

FTGlyphContainer::~FTGlyphContainer()
{
    for (FTGlyph *g : glyphs)
        delete g;
    map.clear();
}

// Takes ownership of the glyph. The index is read before the push, so it is the position the glyph
// is about to get. If a code comes twice, the later glyph is the one found; the earlier one stays
// in the list and is still deleted with it.
void FTGlyphContainer::Add(FTGlyph *glyph, uint32_t code)
{
    map.insert(code, int64_t(glyphs.size()));
    glyphs.push_back(glyph);
}

const FTGlyph *FTGlyphContainer::Glyph(uint32_t code) const
{
    int64_t index = map.find(code);
    if (index < 0 || uint64_t(index) >= glyphs.size())
        return nullptr;
    return glyphs[size_t(index)];
}

FTGlyph *FTGlyphContainer::Glyph(uint32_t code)
{
    return const_cast<FTGlyph *>(static_cast<const FTGlyphContainer *>(this)->Glyph(code));
}

int64_t FTGlyphContainer::FontIndex(uint32_t code) const
{
    return map.find(code);
}

float FTGlyphContainer::Advance(uint32_t code, uint32_t) const
{
    const FTGlyph *g = Glyph(code);
    return g ? float(g->advance.x) : 0.0f;
}

// Returns the glyph's advance, not the moved pen; the caller adds it. Without a glyph that is (0,
// 0).
FTPoint FTGlyphContainer::Render(uint32_t code, uint32_t, FTPoint pen)
{
    FTGlyph *g = Glyph(code);
    return g ? g->Render(pen) : FTPoint();
}

FTBBox FTGlyphContainer::BBox(uint32_t code) const
{
    const FTGlyph *g = Glyph(code);
    return g ? g->bbox : FTBBox();
}

// ---- reading a font item ---------------------------------------------------

uint32_t FTTextureFont::color = 0xFFFFFFFFu;
bool FTTextureFont::custom_shader = false;

namespace
{

constexpr int ATLAS_LIMIT = 1024;
// Code, box, advance, corner and bitmap size; the bitmap follows.
constexpr long GLYPH_RECORD_SIZE = 44;
// Metrics beyond this are no font's; they are cut so that the packing and
// drawing arithmetic stays in range.
constexpr float METRIC_LIMIT = 65536.0f;

// A field that is not a finite number within the limit is clipped into it
// (not-a-number becomes 0); bad records it.
float metric(float v, bool &bad)
{
    // Tested first because not-a-number fails both comparisons below and would pass through
    // unchanged. Infinities do satisfy them and are clipped like other large values.
    if (std::isnan(v)) {
        bad = true;
        return 0.0f;
    }
    if (v > METRIC_LIMIT || v < -METRIC_LIMIT) {
        bad = true;
        return v > 0.0f ? METRIC_LIMIT : -METRIC_LIMIT;
    }
    return v;
}

// Rounds to the nearest whole texel, 12.5 giving 13. The minimum of 1 covers zero and negative
// metrics, and keeps read_item from dividing by a zero cell width.
int cell_size(float v)
{
    return std::max(1, int(v + 0.5f));
}

// Stops at limit even when n is larger: 300 gives 512, but 2000 with a limit of 1024 gives 1024.
// The limit has to be a power of two itself, or the last doubling would pass it.
int power_of_two_at_least(int64_t n, int limit)
{
    int p = 1;
    while (p < n && p < limit)
        p *= 2;
    return p;
}

// Moves to absolute byte pos, or to the end when the file is shorter.
void skip_to(FileStream &s, int64_t pos, int64_t end)
{
    // seek takes an int, so the position is capped at INT_MAX before the cast.
    pos = std::min(std::min(pos, end), int64_t(INT_MAX));
    if (int64_t(s.fp.tell()) != pos)
        s.seek(int(pos), SEEK_SET);
}

} // namespace

// The atlas bytes live only as long as this constructor runs. read_item has to come first, since
// it sets the atlas size and the glyph list; the glyphs get their texture last, because none
// exists while they are being read.
FTTextureFont::FTTextureFont(FileStream &s)
{
    std::vector<unsigned char> atlas;
    read_item(s, atlas);
    atlas_texture = Render::create_tex(atlas.data(), Render::L, atlas_width, atlas_height);
    Render::set_tex_filter(atlas_texture, true);
    for (FTGlyph *g : glyphs->list())
        if (g != nullptr)
            g->texture = atlas_texture;
}

FTTextureFont::FTTextureFont(FileStream &s, std::vector<unsigned char> &atlas)
{
    read_item(s, atlas);
}

FTTextureFont::~FTTextureFont()
{
    delete glyphs;
    // A font read without GL keeps texture 0, so destroying it makes no Render call.
    if (atlas_texture != 0)
        Render::delete_tex(atlas_texture);
}

// The reads follow the item's layout, so their order is fixed: size and style, four metrics, the
// glyph count, then for each glyph its fixed fields followed by its bitmap. Damaged values are
// logged and clipped, and reading goes on.
void FTTextureFont::read_item(FileStream &s, std::vector<unsigned char> &atlas)
{
    glyphs = new FTGlyphContainer(this);
    padding = 3;
    const int64_t end = s.fp.is_open() ? int64_t(s.fp.get_size()) : 0;
    size = s.read_uint16();
    style = s.read_uint16();
    bool bad = false;
    max_width = metric(s.read_float(), bad);
    line_height = metric(s.read_float(), bad);
    ascender = metric(s.read_float(), bad);
    descender = metric(s.read_float(), bad);
    if (bad)
        quillog_line("Font item: a metric is not a number within +-65536; clipped");
    int64_t count = s.read_int32();
    if (count < 0) {
        quillog_line("Font item: glyph count ", count, " is negative; no glyphs read");
        count = 0;
    }
    // A record short of the end still reads, its missing fields as 0; a
    // count beyond that is not data.
    int64_t most = (int64_t(s.bytes_left()) + GLYPH_RECORD_SIZE - 1) / GLYPH_RECORD_SIZE;
    // Rounding up lets a partial record count. With 100 bytes left, most is (100 + 43) / 44 = 3:
    // two whole records and 12 bytes of a third. Bitmap bytes are not considered, so this is an
    // upper bound that keeps a wild count from sizing the atlas.
    if (count > most) {
        quillog_line("Font item: glyph count ", count, " exceeds the ", most,
                     " records the data can hold; cut to ", most);
        count = most;
    }
    glyph_count = int(count);
    cell_height = cell_size(line_height);
    cell_width = cell_size(max_width);

    // The width is chosen as if all cells stood in one row, then capped, and the height follows
    // from the rows needed. For 100 cells of 20 x 24, 2006 is capped to 1024; that holds 50
    // columns, so 2 rows need 54 texels and the height becomes 64.
    const int w = power_of_two_at_least(int64_t(cell_width) * count + 2 * padding, ATLAS_LIMIT);
    // At least one column, so that a cell wider than the atlas does not make the row count divide
    // by zero.
    const int columns = std::max(1, (w - 2 * padding) / cell_width);
    const int64_t rows = (count + columns - 1) / columns;
    const int h = power_of_two_at_least(int64_t(cell_height) * rows + 2 * padding, ATLAS_LIMIT);
    atlas_width = w;
    atlas_height = h;
    atlas.assign(size_t(w) * size_t(h), 0);

    pen_x = padding;
    pen_y = padding;
    for (int64_t i = 0; i < count; i++) {
        // A new row starts when a full cell no longer fits, although the pen moves by each glyph's
        // own width, so narrow glyphs can pack more to a row than columns says.
        if (pen_x > w - cell_width) {
            pen_x = padding;
            pen_y += cell_height;
            // Out of rows: the glyphs already packed stay in use, and the codes of the remaining
            // records find no glyph.
            if (pen_y > h - cell_height) {
                quillog_line("Cannot fit glyphs in texture!");
                break;
            }
        }
        FTGlyph *g = new FTGlyph;
        g->char_code = s.read_uint32();
        bool bad_glyph = false;
        float box[4], adv[2], corner[2];
        for (float &v : box)
            v = metric(s.read_float(), bad_glyph);
        for (float &v : adv)
            v = metric(s.read_float(), bad_glyph);
        for (float &v : corner)
            v = metric(s.read_float(), bad_glyph);
        if (bad_glyph)
            quillog_line("Font glyph ", g->char_code,
                         ": a metric is not a number within +-65536; clipped");
        g->bbox = FTBBox(FTPoint(box[0], box[1]), FTPoint(box[2], box[3]));
        g->advance = FTPoint(adv[0], adv[1]);
        g->corner = FTPoint(corner[0], corner[1]);

        int64_t bw = s.read_int32();
        int64_t bh = s.read_int32();
        if (bw < 0 || bh < 0) {
            quillog_line("Font glyph ", g->char_code, ": bitmap size ", bw, " x ", bh,
                         " is negative; no bitmap");
            bw = bh = 0;
        }
        const int64_t start = int64_t(s.fp.tell());
        if (bw * bh > int64_t(s.bytes_left()))
            quillog_line("Font glyph ", g->char_code, ": bitmap ", bw, " x ", bh,
                         " runs past the end of the data; the rest reads as 0");
        // The bitmap is cut at the atlas's bottom and right edges.
        const int copy_h = int(std::min<int64_t>(bh, h - pen_y));
        // At pen_x 1000 in an atlas 1024 wide, a bitmap 30 wide keeps 24 columns. The cut size is
        // also what the glyph stores, so its quad and its texture rectangle stay in step.
        const int copy_w = int(std::min<int64_t>(bw, w - pen_x));
        if (copy_w < bw)
            quillog_line("Font glyph ", g->char_code, ": bitmap ", bw,
                         " wide is cut to ", copy_w, " at the atlas edge");
        for (int r = 0; r < copy_h; r++) {
            s.read(&atlas[size_t(pen_y + r) * size_t(w) + size_t(pen_x)], size_t(copy_w));
            // A cut row leaves unread bytes in the stream. The next row's place is computed from
            // start, so the rows do not slide sideways.
            if (copy_w < bw)
                skip_to(s, start + (r + 1) * bw, end);
        }
        // Steps over rows cut off at the bottom, so that the next record is read from its first
        // byte.
        skip_to(s, start + bw * bh, end);
        g->bitmap_width = copy_w;
        g->bitmap_height = copy_h;

        // The rectangle takes in one empty texel around the bitmap. For pen_x 3, a width of 10 and
        // an atlas 256 wide, u runs from 2/256 to 14/256: 12 texels for the 12-pixel quad that
        // FTGlyph::Render draws.
        g->tex_lower[0] = float(pen_x - 1) / float(w);
        g->tex_lower[1] = float(pen_y - 1) / float(h);
        g->tex_upper[0] = float(pen_x + copy_w + 1) / float(w);
        g->tex_upper[1] = float(pen_y + copy_h + 1) / float(h);
        glyphs->Add(g, g->char_code);

        // A box of negative width does not move the packing pen back.
        const int step = int(float(padding) + (box[2] - box[0]) + 0.5f);
        // A box from 1 to 12 moves the pen int(3 + 11 + 0.5) = 14 texels, padding included. The
        // upper cap still carries the pen past the widest atlas, so the next glyph starts a new
        // row.
        pen_x += std::max(0, std::min(step, 2 * ATLAS_LIMIT));
    }
}

// ---- text ------------------------------------------------------------------

std::vector<uint32_t> decode_font_text(const char *text, int len)
{
    std::vector<uint32_t> codes;
    if (text == nullptr)
        return codes;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    const size_t n = std::strlen(text);
    size_t i = 0;
    // len limits code points, not bytes, so a two-byte sequence uses up one. decode_utf8 moves i
    // past what it has read.
    while (i < n && (len < 0 || codes.size() < size_t(len)))
        codes.push_back(decode_utf8(s, n, i));
    return codes;
}

std::vector<uint32_t> decode_font_text(const wchar_t *text, int len)
{
    std::vector<uint32_t> codes;
    if (text == nullptr)
        return codes;
    // The element is looked at before i is compared with len, so the text needs its terminating
    // NUL even when a len is given.
    for (size_t i = 0; text[i] != 0 && (len < 0 || i < size_t(len)); i++)
        codes.push_back(uint32_t(text[i]));
    return codes;
}

namespace
{

// With custom_shader set, the caller's effect is left alone here and in end_font_shader. The flag
// must therefore not change between the two calls, or the effect would be left on or cleared
// wrongly.
void begin_font_shader()
{
    if (FTTextureFont::custom_shader)
        return;
    render_data.effect = 113;
    shader_set_effect(113, static_cast<FrameObject *>(nullptr), 0, 0);
}

void end_font_shader()
{
    if (!FTTextureFont::custom_shader)
        render_data.effect = 0;
}

} // namespace

// Spacing goes between codes and not after the last, so the returned pen is where following text
// would continue. A code without a glyph draws nothing but keeps its spacing.
FTPoint FTTextureFont::draw_codes(const uint32_t *codes, size_t n, FTPoint pen, FTPoint spacing)
{
    for (size_t k = 0; k < n; k++) {
        FTGlyph *g = glyphs->Glyph(codes[k]);
        if (g != nullptr)
            pen += g->Render(pen);
        if (k + 1 < n)
            pen += spacing;
    }
    return pen;
}

FTPoint FTTextureFont::render_codes(const uint32_t *codes, size_t n, FTPoint pen,
                                    FTPoint spacing)
{
    begin_font_shader();
    pen = draw_codes(codes, n, pen, spacing);
    end_font_shader();
    return pen;
}

// Joins the glyph boxes while moving a pen by the horizontal advances. A later code without a
// glyph is skipped together with its spacing, whereas draw_codes and advance_codes still add it;
// FTSimpleLayout passes zero spacing, so there the three agree.
FTBBox FTTextureFont::bbox_codes(const uint32_t *codes, size_t n, FTPoint pen, FTPoint spacing)
{
    if (n == 0)
        return FTBBox();
    FTBBox result;
    const FTGlyph *first = glyphs->Glyph(codes[0]);
    if (first != nullptr) {
        result = first->bbox.moved(pen);
        pen.x += first->advance.x;
    }
    for (size_t k = 1; k < n; k++) {
        const FTGlyph *g = glyphs->Glyph(codes[k]);
        if (g == nullptr)
            continue;
        pen += spacing;
        result |= g->bbox.moved(pen);
        pen.x += g->advance.x;
    }
    return result;
}

// Three codes of advance 10 with spacing 2 give 34: the spacing is counted twice, not three times.
float FTTextureFont::advance_codes(const uint32_t *codes, size_t n, FTPoint spacing)
{
    float total = 0.0f;
    for (size_t k = 0; k < n; k++) {
        total += glyphs->Advance(codes[k], 0);
        if (k + 1 < n)
            total += float(spacing.x);
    }
    return total;
}

FTPoint FTTextureFont::Render(const char *text, int len, FTPoint pen, FTPoint spacing)
{
    std::vector<uint32_t> codes = decode_font_text(text, len);
    return render_codes(codes.data(), codes.size(), pen, spacing);
}

FTPoint FTTextureFont::Render(const wchar_t *text, int len, FTPoint pen, FTPoint spacing)
{
    std::vector<uint32_t> codes = decode_font_text(text, len);
    return render_codes(codes.data(), codes.size(), pen, spacing);
}

FTBBox FTTextureFont::BBox(const char *text, int len, FTPoint pen, FTPoint spacing)
{
    std::vector<uint32_t> codes = decode_font_text(text, len);
    return bbox_codes(codes.data(), codes.size(), pen, spacing);
}

FTBBox FTTextureFont::BBox(const wchar_t *text, int len, FTPoint pen, FTPoint spacing)
{
    std::vector<uint32_t> codes = decode_font_text(text, len);
    return bbox_codes(codes.data(), codes.size(), pen, spacing);
}

float FTTextureFont::Advance(const char *text, int len, FTPoint spacing)
{
    std::vector<uint32_t> codes = decode_font_text(text, len);
    return advance_codes(codes.data(), codes.size(), spacing);
}

float FTTextureFont::Advance(const wchar_t *text, int len, FTPoint spacing)
{
    std::vector<uint32_t> codes = decode_font_text(text, len);
    return advance_codes(codes.data(), codes.size(), spacing);
}

bool FTTextureFont::CheckGlyph(unsigned code) const
{
    return glyphs->Glyph(code) != nullptr;
}

// ---- layout ------------------------------------------------------------------

bool is_linebreak(uint32_t c)
{
    return c == 10 || c == 11;
}

// Closing brackets, ideographic comma and full stop, full-width exclamation and question marks,
// and the ellipsis. They should not begin a line, so wrap lets them run past the line length.
bool is_line_extender(uint32_t c)
{
    switch (c) {
    case 0x3001:
    case 0x3002:
    case 0x300D:
    case 0x300F:
    case 0x3011:
    case 0xFF01:
    case 0xFF09:
    case 0xFF1F:
    case 0x2026:
        return true;
    }
    return false;
}

// Opening brackets, which should not be left at the end of a line; wrap sets a break point in
// front of them.
bool is_break_start(uint32_t c)
{
    return c == 0x300C || c == 0x300E || c == 0x3010 || c == 0xFF08;
}

static bool is_space(uint32_t c)
{
    return std::iswspace(wint_t(c)) != 0;
}

FTSimpleLayout::FTSimpleLayout() {}

// Places one line from its unused width, then measures or draws it. With a length of 100 and a
// width of 70, remaining is 30: the line starts at 0 when left-aligned, 15 when centred and 30
// when right-aligned, while justifying starts at 0 and spreads the 30 over the gaps. When bounds
// is given, nothing is drawn.
void FTSimpleLayout::output_line(const uint32_t *codes, size_t n, float remaining,
                                 FTBBox *bounds, const FTPoint &position)
{
    float extra = 0.0f;
    switch (alignment) {
    case ALIGN_LEFT:
        pen.x = 0.0;
        break;
    case ALIGN_CENTER:
        pen.x = remaining / 2.0f;
        break;
    case ALIGN_RIGHT:
        pen.x = remaining;
        break;
    case ALIGN_JUSTIFY:
        pen.x = 0.0;
        extra = remaining;
        break;
    default:
        break;
    }
    if (bounds != nullptr) {
        FTBBox box = font->bbox_codes(codes, n, FTPoint(), FTPoint()).moved(pen);
        box.upper.x += extra;
        if (bounds->is_valid())
            *bounds |= box;
        else
            *bounds = box;
        return;
    }
    float space = 0.0f;
    if (extra > 0.0f) {
        // Counts the words that follow whitespace. An extra of 30 over three such words adds 10
        // before each; a run of several spaces counts as one gap. The drawing loop repeats this
        // test, and the two must match for the line to end at the full length.
        int starts = 0;
        for (size_t k = 1; k < n; k++)
            if (!is_space(codes[k]) && is_space(codes[k - 1]))
                starts++;
        if (starts > 0)
            space = extra / float(starts);
    }
    for (size_t k = 0; k < n; k++) {
        if (space > 0.0f && k > 0 && !is_space(codes[k]) && is_space(codes[k - 1]))
            pen.x += space;
        // pen is kept relative to the layout's origin, so position is added for the drawing and
        // taken off again. Left in, it would be added once more for each glyph.
        pen = font->draw_codes(&codes[k], 1, position + pen, FTPoint()) - position;
    }
}

// Makes one pass over the text, calling output_line whenever a line ends. advance is the pen
// travel on the current line, word_length the part of it after the last break point, which moves
// down when the line wraps, and break_width the width of the line if it were cut at that break
// point.
void FTSimpleLayout::wrap(const std::vector<uint32_t> &text, FTBBox *bounds, int *lines,
                          const FTPoint &position)
{
    int count = 0;
    pen.y = 0.0;
    if (bounds != nullptr)
        *bounds = FTBBox::invalid();
    if (lines != nullptr)
        *lines = 0;
    const size_t n = text.size();
    if (n == 0)
        return;

    size_t line_start = 0;
    // The current line ends here when it wraps; the line start means no
    // break point yet.
    size_t break_end = 0;
    float break_width = 0.0f;
    float advance = 0.0f;
    float word_length = 0.0f;
    float width = 0.0f;
    // A break start switches whitespace breaks off for the rest of its line,
    // so East Asian text breaks at the code point that overflows.
    bool break_start_seen = false;
    for (size_t i = 0; i < n; i++) {
        const uint32_t c = text[i];
        const FTBBox box = font->bbox_codes(&c, 1, FTPoint(), FTPoint());
        const float box_width = float(box.upper.x - box.lower.x);
        float c_advance = font->advance_codes(&c, 1, FTPoint());
        const float width_before = width;
        // The new code counts with its box and not its advance, so blank room to its right does
        // not cause a wrap: at advance 95, a box 8 wide gives 103 and overflows a length of 100.
        width = advance + box_width;
        const bool overflow = width > line_length && !is_line_extender(c);
        const bool space = is_space(c);
        if (overflow || is_linebreak(c)) {
            // Without a break point, or at a forced break, the line ends just before c and no word
            // is carried down. i moves on regardless, so a glyph wider than the whole line cannot
            // stall the loop.
            if (break_end == line_start || is_linebreak(c)) {
                break_end = i;
                break_width = width_before;
                word_length = 0.0f;
                if (is_linebreak(c))
                    c_advance = 0.0f;
            }
            output_line(&text[line_start], break_end - line_start, line_length - break_width,
                        bounds, position);
            count++;
            line_start = break_end;
            float spacing = line_spacing;
            // The break character belongs to neither line, so the new line starts after it.
            if (line_start < n && is_linebreak(text[line_start])) {
                if (text[line_start] == 11)
                    spacing = tab_spacing;
                line_start++;
            }
            pen.y += double(font->line_height * spacing);
            // The new line begins with the carried word plus c: a carried 30 and an advance of 10
            // start it at 40. After a forced break both parts are 0.
            advance = word_length + c_advance;
            width = is_linebreak(c) ? 0.0f : word_length + box_width;
            if (!space)
                word_length += c_advance;
            break_end = line_start;
            break_width = 0.0f;
            break_start_seen = false;
        } else if (space) {
            break_end = i + 1;
            word_length = 0.0f;
            // Only the first space of a run sets the width, so trailing spaces do not push a
            // centred or right-aligned line aside.
            if (i == 0 || !is_space(text[i - 1]))
                break_width = width;
            advance += c_advance;
        } else {
            word_length += c_advance;
            advance += c_advance;
        }
        // The break before an opening bracket holds for the next code point: if that one
        // overflows, the bracket moves down with it. Once a later ordinary code has been placed,
        // break_end falls back to line_start, and the line breaks at whichever code overflows.
        if (is_break_start(c)) {
            break_end = i;
            break_width = width_before;
            word_length = c_advance;
            break_start_seen = true;
        } else if (break_start_seen) {
            break_end = line_start;
        }
    }

    // The last line is not stretched when justifying. The setting is put back afterwards because
    // alignment is a member that later calls use.
    const int saved = alignment;
    if (alignment == ALIGN_JUSTIFY)
        alignment = ALIGN_LEFT;
    // After a final line break line_start equals n. The pointer sum may then point one past the
    // end, where text[line_start] would be out of range.
    output_line(&text[0] + line_start, n - line_start, line_length - width, bounds, position);
    alignment = saved;
    // A text ending in a line break does not count the empty line after it: "a" and a line feed
    // make one line.
    if (line_start < n)
        count++;
    if (lines != nullptr)
        *lines = count;
}

void FTSimpleLayout::render_codes(const std::vector<uint32_t> &codes, FTPoint position)
{
    if (font == nullptr)
        return;
    // Selected once for the whole text, since output_line draws through draw_codes, which leaves
    // the effect alone.
    begin_font_shader();
    wrap(codes, nullptr, nullptr, position);
    end_font_shader();
}

FTBBox FTSimpleLayout::bbox_codes(const std::vector<uint32_t> &codes, int *lines)
{
    int count = 0;
    if (font == nullptr) {
        if (lines != nullptr)
            *lines = 0;
        return FTBBox();
    }
    FTBBox bounds;
    wrap(codes, &bounds, &count, FTPoint());
    if (lines != nullptr)
        *lines = count;
    // An empty text has no line to measure.
    if (!bounds.is_valid())
        return FTBBox();
    return bounds;
}

void FTSimpleLayout::Render(const char *text, int, FTPoint position)
{
    render_codes(decode_font_text(text, -1), position);
}

void FTSimpleLayout::Render(const wchar_t *text, int, FTPoint position)
{
    render_codes(decode_font_text(text, -1), position);
}

FTBBox FTSimpleLayout::BBox(const char *text, int)
{
    return bbox_codes(decode_font_text(text, -1), nullptr);
}

FTBBox FTSimpleLayout::BBox(const wchar_t *text, int)
{
    return bbox_codes(decode_font_text(text, -1), nullptr);
}

static FTBBox line_box(FTBBox box, int lines, const FTTextureFont *font)
{
    // BBoxL gets here without a font too, so this test has to come before line_height is read.
    if (font == nullptr)
        return FTBBox();
    box.upper.y = box.lower.y + double(lines) * double(font->line_height);
    return box;
}

FTBBox FTSimpleLayout::BBoxL(const char *text, int)
{
    int lines = 0;
    // Kept as its own statement so that lines is filled before line_box receives it by value.
    FTBBox box = bbox_codes(decode_font_text(text, -1), &lines);
    return line_box(box, lines, font);
}

FTBBox FTSimpleLayout::BBoxL(const wchar_t *text, int)
{
    int lines = 0;
    FTBBox box = bbox_codes(decode_font_text(text, -1), &lines);
    return line_box(box, lines, font);
}

int FTSimpleLayout::get_lines(const char *text, int)
{
    // Runs the full measuring pass and drops the box; the count stays 0 without a font or for
    // empty text.
    int lines = 0;
    bbox_codes(decode_font_text(text, -1), &lines);
    return lines;
}

int FTSimpleLayout::get_lines(const wchar_t *text, int)
{
    int lines = 0;
    bbox_codes(decode_font_text(text, -1), &lines);
    return lines;
}
