// The drawing layer: textured, coloured rectangles over the GL 2.1 fixed
// client arrays, the pixel-to-clip mapping, the bound-texture record, screen
// copies, read-back, the display area of the scale modes and the present step.
#ifndef QUILLRUN_RENDER_H
#define QUILLRUN_RENDER_H

#include <cstdint>

// An RGBA colour, red first in memory: as a little-endian 32-bit integer red
// is the low byte and alpha the high byte. Opaque white by default.
struct BaseColor
{
    uint8_t r, g, b, a;

    BaseColor() : r(255), g(255), b(255), a(255) {}
    BaseColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : r(r), g(g), b(b), a(a) {}
    static BaseColor from_int(uint32_t v)
    {
        return BaseColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
    }
    uint32_t get_int() const
    {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }
    bool operator==(const BaseColor &o) const { return get_int() == o.get_int(); }
    bool operator!=(const BaseColor &o) const { return !(*this == o); }
};
static_assert(sizeof(BaseColor) == 4, "BaseColor is four bytes");

struct RenderData
{
    float y_sign;          // 1 into off-screen targets, -1 only while presenting
    uint32_t last_tex;     // texture bound on unit 0 by this layer; ~0 = unknown
    uint32_t back_tex;     // receives screen copies
    int effect;            // effect id of the draw in progress, 0 = none
    float x_factor, y_factor;
};
extern RenderData render_data;

class Framebuffer;
// The target now bound; none = the window's own framebuffer. The targets of
// fbo.h bind and unbind it; the renderer only forgets it on release.
extern Framebuffer *current_fbo;

namespace Render
{
enum Format
{
    RGBA = 0,
    L = 1
};

struct ScaleConfig
{
    int type;   // 0 keep aspect, 1 whole factor, 2 stretch, 3 given factor
    int factor; // used by type 3
};

struct Viewport
{
    int x, y, width, height;
};
struct Offset
{
    int x, y;
};
struct OffsetF
{
    float x, y;
};

extern Viewport viewport;
extern Offset offset;
extern OffsetF offsetf;
extern float scaler;
extern uint32_t white_tex;

extern float positions[12];
extern BaseColor colors[6];
extern float texcoord1[12];
extern float texcoord2[12];
extern const float render_texcoords[12];

void init();
// Deletes what init made and the shader programs, and forgets every cached
// binding, while the context is still current; the next init starts anew.
void release();
void set_view(int x, int y, int width, int height);
// Sets the drawing offset and its float copy together.
void set_offset(int x, int y);
uint32_t create_tex(void *pixels, Format format, int width, int height);
// The driver's largest texture side; the screen target is one texture.
int get_max_texture_size();
// The largest image side a texture can take: the context's
// GL_MAX_TEXTURE_SIZE, read by init, or NO_CONTEXT_TEXTURE_SIZE while there
// is no context. Decoders refuse larger images before allocating for them.
enum { NO_CONTEXT_TEXTURE_SIZE = 16384 };
int largest_texture_size();
// Binds on unit 0 through the record (only when it differs).
void bind_texture(uint32_t tex);
// Forgets the record: the next bind always binds.
void reset_texture();
// Forgets the record when it names tex (call before deleting tex).
void forget_texture(uint32_t tex);
void delete_tex(uint32_t tex);
// Binds tex through the record and sets both filters, linear or nearest.
void set_tex_filter(uint32_t tex, bool linear);
void clear_color(float r, float g, float b, float a);
// Waits until GL has carried out every drawing asked of it so far.
void finish();

// The pixel-to-clip mapping as it stands: the scale factor, the offset, the
// target's factors and y sign, taken at once so that a loop that maps many
// points keeps them in registers. The 0.05 (a twentieth of a target pixel)
// is taken off in double before the offset is added; it is not scaled.
struct ClipMap
{
    float s, ox, oy, xf, yf, y_sign;

    ClipMap()
        : s(scaler), ox(offsetf.x * scaler), oy(offsetf.y * scaler),
          xf(render_data.x_factor), yf(render_data.y_factor), y_sign(render_data.y_sign)
    {
    }
    float x(float px) const { return (float(double(px * s) - 0.05) + ox) * xf - 1.0f; }
    float y(float py) const { return ((float(double(py * s) - 0.05) + oy) * yf - 1.0f) * y_sign; }
};

// The pixel-to-clip mapping of one point.
inline float map_x(float px)
{
    return ClipMap().x(px);
}
inline float map_y(float py)
{
    return ClipMap().y(py);
}
// Fills the position, colour and unit-0 texture-coordinate arrays for the
// axis-aligned rectangle with the full-quad coordinates.
void set_rect(float x1, float y1, float x2, float y2, BaseColor color);

// Fills the one-quad arrays from four corners (top left, top right, bottom
// right, bottom left) of clip positions and unit-0 coordinates.
void set_quad(const float pos[8], const float uv[8], BaseColor color);
// Adds a quad, its corners as set_quad takes them, to the run of plain
// sprite quads, drawing the run first when its texture or blending differs
// or it is full. The run is drawn as the quads would be one by one: the
// texture program, the default blend, blending off for an opaque run.
void batch_quad(uint32_t texture, bool blend, const float pos[8], const float uv[8],
                BaseColor color);
// Draws the run of quads, if any; before any other drawing.
void flush_quads();

// A fingerprint of drawing: two 64-bit lanes, so that two different
// pictures of tens of thousands of quads do not meet by chance.
struct Fingerprint
{
    uint64_t a = 0, b = 0;
    bool operator==(const Fingerprint &o) const { return a == o.a && b == o.b; }
    bool operator!=(const Fingerprint &o) const { return !(*this == o); }
    void mix(uint64_t w)
    {
        a = (a ^ w) * 0x9E3779B97F4A7C15ull;
        a ^= a >> 29;
        b = (b + w * 0xC2B2AE3D27D4EB4Full);
        b = ((b << 31) | (b >> 33)) * 0x9E3779B185EBCA87ull;
    }
};
// Every quad given to batch_quad is mixed, in order, into this print:
// texture, its content's generation, blending, corners, colour; the
// quads are counted beside it. A sprite's quad may be printed instead by
// what its corners are made of (print_sprite).
Fingerprint &quad_print();
uint64_t quad_count();
// While off, batch_quad only fingerprints its quads and draws nothing.
void set_quads_drawn(bool on);
bool quads_are_drawn();
// A sprite's quad printed by what makes it rather than by its corners, so
// a walk that only fingerprints need not work the corners out: texture,
// its content's generation, blending and colour as batch_quad prints them,
// then the words its corners are made of (place, scale, the picture's
// hotspot and size), which the caller names. Counted as a quad. The quad,
// if drawn, then goes to the run through add_quad, which prints nothing.
// The place-to-clip mapping the corners also depend on is printed once per
// layer (print_clip_map), where the layer sets its offset.
void print_sprite(uint32_t texture, bool blend, BaseColor color, uint64_t place, uint64_t scale,
                  uint64_t shape);
void add_quad(uint32_t texture, bool blend, const float pos[8], const float uv[8],
              BaseColor color);
// A sprite's picture row by row, for the run's hidden-pixel cull: for each
// texel row from the top, four numbers: the span [first, end) outside which
// every texel is fully transparent, and the longest span [solid, solid end)
// of fully opaque texels. Made from the pixels (make_sprite_rows), freed
// with delete[].
uint16_t *make_sprite_rows(const unsigned char *rgba, int width, int height);
// add_quad for a sprite drawn texel for texel: its top left corner at view
// pixel (left, top), its picture's rows as make_sprite_rows made them (null:
// the quad is drawn whole and hides nothing). Where the run is drawn one
// target pixel a view pixel, the parts of its quads that later opaque texels
// of the same run cover are left out, and so are rows and ends that are
// transparent: they would not change the picture. What is left is drawn in
// bands of whole rows, in the run's order.
void add_sprite_quad(uint32_t texture, bool blend, const float pos[8], const float uv[8],
                     BaseColor color, int left, int top, int width, int height,
                     const uint16_t *rows);
void print_clip_map();
// Kept copies of the whole current target (width x height pixels), taken
// after some layers are drawn and drawn back in their place later: a copy
// is drawn pixel for pixel with blending off, so it is the same to the bit
// as the layers drawn anew. The copies are dropped with the renderer;
// drawing one says false (and draws nothing) when its slot holds none of
// that size. A few slots, so that an animation's few pictures all stay.
constexpr int KEPT_PICTURES = 4;
void keep_picture(int slot, int width, int height);
bool draw_kept_picture(int slot, int width, int height);
// The most quads of a run in one GL draw. Measured on the editor's big map
// under Mesa's software GL (tens of thousands of sprites of 2 or 3 pixels):
// a tick's CPU was about the same from 8 to 32 quads a draw and least
// there, against 1 (one draw a sprite, 1.4 times as much) and 170 (over
// twice as much).
constexpr int SPRITE_QUADS_PER_DRAW = 16;

void draw_tex(float x1, float y1, float x2, float y2, BaseColor color, uint32_t texture);
void draw_tex_impl_pre(uint32_t texture);
void draw_tex_impl(uint32_t texture);
// The most quads one draw_tex_quads call takes.
constexpr int MAX_BATCH_QUADS = 4096;
// The most quads in one GL draw: 1,020 corner indices. Mesa's software GL
// passes a draw of up to 1,020 indices on whole, and into a BGRA target
// (Framebuffer) it sets up each axis-aligned quad as one rectangle. A longer
// draw is cut into runs of 1,023 indices, which split quads, and then every
// quad costs two triangle set-ups.
constexpr int QUADS_PER_DRAW = 170;
// The corners of a quad's two triangles, in the order a one-quad draw has.
constexpr int QUAD_TRIANGLE_CORNERS[6] = {0, 1, 2, 2, 3, 0};
// Draws quads quads (at most MAX_BATCH_QUADS) with one texture, in GL draws
// of at most QUADS_PER_DRAW quads, then points GL back at the one-quad
// arrays. Each quad is four corners, top left, top right, bottom right,
// bottom left: 8 floats of positions and of unit-0 coordinates and 4
// colours. It is drawn as the triangles top left, top right, bottom right
// and bottom right, bottom left, top left, as a one-quad draw is, with the
// full-quad coordinates on unit 1.
void draw_tex_quads(uint32_t texture, const float *positions, const BaseColor *colors,
                    const float *texcoords, int quads);
// Replaces a box of an RGBA texture's pixels.
void update_tex(uint32_t tex, int x, int y, int width, int height, const void *pixels);

uint32_t copy_rect(int x1, int y1, int x2, int y2);
void get_pixels(uint32_t texture, unsigned char **pixels, int *width, int *height);
void destroy_pixels(uint32_t texture, unsigned char *pixels);

void get_display_area(int sw, int sh, int dw, int dh, int *x1, int *y1, int *x2, int *y2,
                      ScaleConfig config);
void draw_to_screen(uint32_t texture, int sw, int sh, int dw, int dh, int x1, int y1, int x2,
                    int y2);
void draw_to_screen(uint32_t texture, int sw, int sh, int dw, int dh);
// The present as a copy of the target's framebuffer into the window's
// display area (x1, y1)-(x2, y2), black beside it: the same picture as
// draw_to_screen, which through Mesa's software GL shades every pixel of
// the window once more, where the copy moves rows. False, and nothing
// done, where the driver has no framebuffer blit or the area is not the
// target's size (the picture after a resize, which draw_to_screen
// stretches).
bool copy_to_screen(uint32_t framebuffer, int sw, int sh, int dw, int dh, int x1, int y1, int x2,
                    int y2);
// Switches GL blending; opaque sprites draw with it off.
void set_blending(bool on);
// Switches the scissor test off; a drawn image must not leave it clipping
// later draws.
void disable_scissor();
// Clips the draws that follow to the target's pixels that the box x1, y1
// to x2, y2 of drawing coordinates (offset 0) covers, and one more pixel
// round it, until disable_scissor.
void set_scissor_box(int x1, int y1, int x2, int y2);
} // namespace Render

// Puts GL into the state the layer assumes; once per drawn picture.
void set_gl_state();

#endif
