// Glyph-texture fonts: prebuilt glyph bitmaps from a font item of the asset
// file, packed into one alpha atlas and drawn as tinted quads through the
// font shader; and the line layout that wraps and aligns text over them.
//
// UTF-8 text is decoded by the runtime's checked reader: a byte that does not
// begin a complete, well-formed sequence stands for itself. Wide-character
// text holds one code point per element.
#ifndef QUILLRUN_FONT_H
#define QUILLRUN_FONT_H

#include <cstdint>
#include <memory>
#include <vector>

class FileStream;

struct FTPoint {
    double x = 0.0, y = 0.0;
    FTPoint() {}
    FTPoint(double x, double y) : x(x), y(y) {}
    FTPoint operator+(const FTPoint &o) const { return FTPoint(x + o.x, y + o.y); }
    FTPoint operator-(const FTPoint &o) const { return FTPoint(x - o.x, y - o.y); }
    FTPoint &operator+=(const FTPoint &o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    bool operator==(const FTPoint &o) const { return x == o.x && y == o.y; }
};

// Lower greater than upper marks an invalid box.
struct FTBBox {
    FTPoint lower, upper;
    FTBBox() {}
    FTBBox(FTPoint lower, FTPoint upper) : lower(lower), upper(upper) {}
    static FTBBox invalid() { return FTBBox(FTPoint(1, 1), FTPoint(-1, -1)); }
    bool is_valid() const { return lower.x <= upper.x && lower.y <= upper.y; }
    FTBBox moved(const FTPoint &p) const { return FTBBox(lower + p, upper + p); }
    // Smaller lower, larger upper.
    FTBBox &operator|=(const FTBBox &o);
};

struct FTGlyph {
    uint32_t char_code = 0;
    FTPoint advance;
    FTBBox bbox;
    int bitmap_width = 0, bitmap_height = 0;
    // Top-left of the bitmap relative to the pen, y upwards.
    FTPoint corner;
    // The glyph's atlas rectangle, one texel larger on every side.
    double tex_lower[2] = {0.0, 0.0};
    double tex_upper[2] = {0.0, 0.0};
    uint32_t texture = 0;

    // Draws the glyph's quad at the pen; returns the advance.
    FTPoint Render(const FTPoint &pen);
};

// Code point to glyph index through three 128-entry levels (bits 14-20, 7-13,
// 0-6); tables exist only below an inserted code point.
class FTCharToGlyphIndexMap
{
public:
    static constexpr uint32_t MAX_CODE = 0x10FFFF;

    virtual ~FTCharToGlyphIndexMap();
    // Ignores code points above MAX_CODE.
    void insert(uint32_t code, int64_t index);
    // 0 for an absent entry or a code point above MAX_CODE.
    int64_t find(uint32_t code) const;
    void clear();

private:
    struct Leaf {
        int64_t index[128];
    };
    struct Middle {
        std::unique_ptr<Leaf> leaves[128];
    };
    std::unique_ptr<Middle> root[128];
};

class FTTextureFont;

// Owns the glyphs; entry 0 of the list is always null.
class FTGlyphContainer
{
public:
    explicit FTGlyphContainer(FTTextureFont *font);
    ~FTGlyphContainer();
    FTGlyphContainer(const FTGlyphContainer &) = delete;
    FTGlyphContainer &operator=(const FTGlyphContainer &) = delete;

    void Add(FTGlyph *glyph, uint32_t code);
    const FTGlyph *Glyph(uint32_t code) const;
    FTGlyph *Glyph(uint32_t code);
    int64_t FontIndex(uint32_t code) const;
    // Kerning is never applied: the glyph's own advance, 0 without a glyph.
    float Advance(uint32_t code, uint32_t next) const;
    FTPoint Render(uint32_t code, uint32_t next, FTPoint pen);
    // The all-zero box without a glyph.
    FTBBox BBox(uint32_t code) const;
    size_t size() const { return glyphs.size(); }
    const std::vector<FTGlyph *> &list() const { return glyphs; }

private:
    FTTextureFont *font;
    FTCharToGlyphIndexMap map;
    std::vector<FTGlyph *> glyphs;
};

class FTTextureFont
{
public:
    int size = 0;
    int style = 0;
    float max_width = 0.0f;
    float line_height = 0.0f;
    float ascender = 0.0f;
    float descender = 0.0f;
    int glyph_count = 0;
    int atlas_width = 0, atlas_height = 0;
    uint32_t atlas_texture = 0;
    int cell_height = 1;
    int cell_width = 1;
    int padding = 3;
    int pen_x = 0, pen_y = 0;
    FTGlyphContainer *glyphs = nullptr;

    // Tint of every glyph drawn, red in the low byte.
    static uint32_t color;
    // Set by a caller that has begun its own effect around the drawing.
    static bool custom_shader;

    // Reads one font item and uploads its atlas (GL context needed).
    explicit FTTextureFont(FileStream &s);
    // Reads one font item without GL: the atlas bytes (atlas_width x
    // atlas_height, rows from the top) are handed back, atlas_texture stays 0.
    FTTextureFont(FileStream &s, std::vector<unsigned char> &atlas);
    ~FTTextureFont();
    FTTextureFont(const FTTextureFont &) = delete;
    FTTextureFont &operator=(const FTTextureFont &) = delete;

    // A negative len reads up to the NUL, else exactly len code points.
    FTPoint Render(const char *text, int len = -1, FTPoint pen = FTPoint(),
                   FTPoint spacing = FTPoint());
    FTPoint Render(const wchar_t *text, int len = -1, FTPoint pen = FTPoint(),
                   FTPoint spacing = FTPoint());
    FTBBox BBox(const char *text, int len = -1, FTPoint pen = FTPoint(),
                FTPoint spacing = FTPoint());
    FTBBox BBox(const wchar_t *text, int len = -1, FTPoint pen = FTPoint(),
                FTPoint spacing = FTPoint());
    float Advance(const char *text, int len = -1, FTPoint spacing = FTPoint());
    float Advance(const wchar_t *text, int len = -1, FTPoint spacing = FTPoint());

    // The same over decoded code points.
    FTPoint render_codes(const uint32_t *codes, size_t n, FTPoint pen, FTPoint spacing);
    FTBBox bbox_codes(const uint32_t *codes, size_t n, FTPoint pen, FTPoint spacing);
    float advance_codes(const uint32_t *codes, size_t n, FTPoint spacing);

    float Ascender() const { return ascender; }
    float Descender() const { return descender; }
    float LineHeight() const { return line_height; }
    FTPoint KernAdvance(unsigned, unsigned) const { return FTPoint(); }
    bool CheckGlyph(unsigned code) const;

private:
    void read_item(FileStream &s, std::vector<unsigned char> &atlas);
    // Glyph quads only, without selecting the font shader.
    FTPoint draw_codes(const uint32_t *codes, size_t n, FTPoint pen, FTPoint spacing);
    friend class FTSimpleLayout;
};

// Code points of UTF-8 text (up to the NUL when len < 0, else at most len
// code points) and of wide text.
std::vector<uint32_t> decode_font_text(const char *text, int len);
std::vector<uint32_t> decode_font_text(const wchar_t *text, int len);

enum TextAlignment {
    ALIGN_LEFT = 1,
    ALIGN_CENTER = 2,
    ALIGN_RIGHT = 4,
    ALIGN_JUSTIFY = 8
};

// Lines of text over a glyph-texture font: word wrap at the line length,
// breaks at line feeds and vertical tabs, alignment per line. The length
// arguments are ignored: text is always read up to its NUL.
class FTSimpleLayout
{
public:
    FTSimpleLayout();

    void SetFont(FTTextureFont *f) { font = f; }
    FTTextureFont *GetFont() const { return font; }
    void SetLineLength(float v) { line_length = v; }
    float GetLineLength() const { return line_length; }
    void SetAlignment(int a) { alignment = a; }
    int GetAlignment() const { return alignment; }
    void SetLineSpacing(float v) { line_spacing = v; }
    float GetLineSpacing() const { return line_spacing; }

    void Render(const char *text, int len = -1, FTPoint position = FTPoint());
    void Render(const wchar_t *text, int len = -1, FTPoint position = FTPoint());
    // Union of the line boxes, origin (0, 0); all zero for an empty text.
    FTBBox BBox(const char *text, int len = -1);
    FTBBox BBox(const wchar_t *text, int len = -1);
    // As BBox with upper y := lower y + lines x line height; all zero
    // without a font.
    FTBBox BBoxL(const char *text, int len = -1);
    FTBBox BBoxL(const wchar_t *text, int len = -1);
    int get_lines(const char *text, int len = -1);
    int get_lines(const wchar_t *text, int len = -1);

    FTPoint pen;

private:
    FTTextureFont *font = nullptr;
    float line_length = 100.0f;
    int alignment = ALIGN_LEFT;
    float line_spacing = 1.0f;
    float tab_spacing = 5.0f / 3.0f;

    void render_codes(const std::vector<uint32_t> &codes, FTPoint position);
    FTBBox bbox_codes(const std::vector<uint32_t> &codes, int *lines);
    void wrap(const std::vector<uint32_t> &codes, FTBBox *bounds, int *lines,
              const FTPoint &position);
    void output_line(const uint32_t *codes, size_t n, float remaining, FTBBox *bounds,
                     const FTPoint &position);
};

bool is_linebreak(uint32_t c);
bool is_line_extender(uint32_t c);
bool is_break_start(uint32_t c);

#endif
