#include "render.h"

#include "glslshader.h"
#include "render_gl.h"
#include "texturegen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

RenderData render_data = {1.0f, 0xFFFFFFFFu, 0, 0, 2.0f / 854.0f, 2.0f / 480.0f};
Framebuffer *current_fbo = nullptr;

namespace Render
{
Viewport viewport = {0, 0, 854, 480};
Offset offset = {0, 0};
OffsetF offsetf = {0.0f, 0.0f};
float scaler = 1.0f;
uint32_t white_tex = 0;
// GL_MAX_TEXTURE_SIZE of the current context; 0 without one.
int context_texture_size = 0;
// The kept pictures' textures and sizes; 0 = none.
struct KeptPicture {
    uint32_t texture = 0;
    int width = 0, height = 0;
};
KeptPicture kept[KEPT_PICTURES];

float positions[12];
BaseColor colors[6];
float texcoord1[12];
float texcoord2[12];
const float render_texcoords[12] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f,
                                    1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};

void init()
{
    static const unsigned char white[4] = {255, 255, 255, 255};
    // A new context has nothing bound.
    render_data.last_tex = 0xFFFFFFFFu;
    context_texture_size = get_max_texture_size();
    white_tex = create_tex((void *)white, RGBA, 1, 1);
    for (int i = 0; i < 12; i++)
        texcoord2[i] = render_texcoords[i];
    render_data.y_sign = 1.0f;
    set_gl_state();

    GLuint back;
    glGenTextures(1, &back);
    render_data.back_tex = back;
    glBindTexture(GL_TEXTURE_2D, back);
    set_plain_texture_parameters();
    render_data.last_tex = 0xFFFFFFFFu;
}

void release()
{
    if (white_tex != 0)
        delete_tex(white_tex);
    if (render_data.back_tex != 0)
        delete_tex(render_data.back_tex);
    for (KeptPicture &k : kept) {
        if (k.texture != 0)
            delete_tex(k.texture);
        k = KeptPicture();
    }
    white_tex = 0;
    render_data.back_tex = 0;
    context_texture_size = 0;
    // A new context may hand out the same names: nothing counts as bound.
    render_data.last_tex = 0xFFFFFFFFu;
    render_data.effect = 0;
    current_fbo = nullptr;
    shader_release();
}

void set_view(int x, int y, int width, int height)
{
    viewport.x = x;
    viewport.y = y;
    viewport.width = width;
    viewport.height = height;
    render_data.x_factor = 2.0f / float(width);
    render_data.y_factor = 2.0f / float(height);
    glViewport(x, y, width, height);
    offsetf.x = float(offset.x);
    offsetf.y = float(offset.y);
}

void set_offset(int x, int y)
{
    offset.x = x;
    offset.y = y;
    offsetf.x = float(x);
    offsetf.y = float(y);
}

int get_max_texture_size()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return int(size);
}

int largest_texture_size()
{
    return context_texture_size > 0 ? context_texture_size : NO_CONTEXT_TEXTURE_SIZE;
}

uint32_t create_tex(void *pixels, Format format, int width, int height)
{
    GLuint tex;
    glGenTextures(1, &tex);
    texture_changed(tex);
    bind_texture(tex);
    GLenum gl_format = format == RGBA ? GL_RGBA : GL_ALPHA;
    glTexImage2D(GL_TEXTURE_2D, 0, gl_format, width, height, 0, gl_format, GL_UNSIGNED_BYTE,
                 pixels);
    set_plain_texture_parameters();
    return tex;
}

void bind_texture(uint32_t tex)
{
    if (render_data.last_tex == tex)
        return;
    glBindTexture(GL_TEXTURE_2D, tex);
    render_data.last_tex = tex;
}

void reset_texture()
{
    render_data.last_tex = 0xFFFFFFFFu;
}

void forget_texture(uint32_t tex)
{
    if (render_data.last_tex == tex)
        render_data.last_tex = 0xFFFFFFFFu;
}

void delete_tex(uint32_t tex)
{
    forget_texture(tex);
    texture_changed(tex);
    GLuint t = tex;
    glDeleteTextures(1, &t);
}

void set_tex_filter(uint32_t tex, bool linear)
{
    texture_changed(tex);
    bind_texture(tex);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

void finish()
{
    glFinish();
}

void clear_color(float r, float g, float b, float a)
{
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void set_rect(float x1, float y1, float x2, float y2, BaseColor color)
{
    float cx1 = map_x(x1), cx2 = map_x(x2);
    float cy1 = map_y(y1), cy2 = map_y(y2);
    float *p = positions;
    p[0] = cx1, p[1] = cy1;
    p[2] = cx2, p[3] = cy1;
    p[4] = cx2, p[5] = cy2;
    p[6] = cx2, p[7] = cy2;
    p[8] = cx1, p[9] = cy2;
    p[10] = cx1, p[11] = cy1;
    for (int i = 0; i < 6; i++)
        colors[i] = color;
    for (int i = 0; i < 12; i++)
        texcoord1[i] = render_texcoords[i];
}

namespace
{
// A quad's four corners as the six of its two triangles, as a one-quad
// draw has them.
void lay_corners(const float pos[8], const float uv[8], BaseColor color, float *positions,
                 float *texcoords, BaseColor *colors)
{
    for (int i = 0; i < 6; i++) {
        const int c = QUAD_TRIANGLE_CORNERS[i];
        positions[i * 2] = pos[c * 2];
        positions[i * 2 + 1] = pos[c * 2 + 1];
        texcoords[i * 2] = uv[c * 2];
        texcoords[i * 2 + 1] = uv[c * 2 + 1];
        colors[i] = color;
    }
}

} // namespace

void set_quad(const float pos[8], const float uv[8], BaseColor color)
{
    lay_corners(pos, uv, color, positions, texcoord1, colors);
}

namespace
{
// Points GL back at the one-quad arrays after a draw from other arrays.
void point_at_one_quad_arrays()
{
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glTexCoordPointer(2, GL_FLOAT, 0, texcoord2);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glTexCoordPointer(2, GL_FLOAT, 0, texcoord1);
    glVertexPointer(2, GL_FLOAT, 0, positions);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
}

// The most quads of a run: a run is culled within itself, so that the
// sprites of a screen full of them hide one another in one run.
constexpr int RUN_QUADS = 16384;
// The most bands a culled sprite quad is drawn in; past them the last band
// takes in the rest of the quad's visible rows.
constexpr int CULL_BANDS = 4;
// The pixels a band of its own must save to be worth it: Mesa's software GL
// spends about as long setting up a rectangle as shading a hundred or two
// of its pixels.
constexpr int BAND_SAVING = 128;

// Where a quad of the run lies, for the cull: its top left view pixel, its
// size and its picture's rows (null: drawn whole, hides nothing).
struct QuadPlace
{
    int left, top, width, height;
    const uint16_t *rows;
};

// The run keeps each quad as the six corners of a one-quad draw, so a GL
// draw of the run is the one-quad draws laid end to end.
struct QuadRun
{
    uint32_t texture = 0;
    bool blend = true;
    int quads = 0;
    // The mapping the run's first quad was placed by.
    ClipMap map;
    float positions[RUN_QUADS * 12];
    float texcoords[RUN_QUADS * 12];
    BaseColor colors[RUN_QUADS * 6];
    QuadPlace places[RUN_QUADS];
    float unit1[SPRITE_QUADS_PER_DRAW * 12];
    // What is left of the quads after the cull, filled from the end; grown
    // to the longest run culled.
    std::vector<float> kept_positions, kept_texcoords;
    std::vector<BaseColor> kept_colors;
    // The target's pixels that a later quad of the run covers with opaque
    // texels, a bit each, rows of whole words.
    std::vector<uint64_t> covered;
    std::vector<int> visible;

    QuadRun()
    {
        for (int q = 0; q < SPRITE_QUADS_PER_DRAW; q++)
            std::copy(render_texcoords, render_texcoords + 12, unit1 + q * 12);
    }
};

QuadRun &quad_run()
{
    static QuadRun *run = new QuadRun;
    return *run;
}

Fingerprint print;
uint64_t quads_printed = 0;
bool quads_drawn = true;

uint64_t bits(float a, float b)
{
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return uint64_t(x) | (uint64_t(y) << 32);
}

void mix_quad(uint32_t texture, bool blend, const float pos[8], const float uv[8],
              BaseColor color)
{
    print.mix(uint64_t(texture) | (uint64_t(texture_generation(texture)) << 32));
    print.mix(uint64_t(color.get_int()) | (uint64_t(blend) << 32));
    for (int i = 0; i < 8; i += 2) {
        print.mix(bits(pos[i], pos[i + 1]));
        print.mix(bits(uv[i], uv[i + 1]));
    }
    quads_printed++;
}
} // namespace

Fingerprint &quad_print()
{
    return print;
}

uint64_t quad_count()
{
    return quads_printed;
}

void set_quads_drawn(bool on)
{
    quads_drawn = on;
}

void keep_picture(int slot, int width, int height)
{
    if (slot < 0 || slot >= KEPT_PICTURES || width <= 0 || height <= 0)
        return;
    KeptPicture &k = kept[slot];
    if (k.texture == 0 || k.width != width || k.height != height) {
        if (k.texture == 0) {
            GLuint tex;
            glGenTextures(1, &tex);
            k.texture = tex;
        }
        bind_texture(k.texture);
        // The layout of the targets (fbo.cpp), so the copy is a plain one:
        // unsized, so the driver stores the bytes in the order given rather
        // than swizzling each keep into its own RGBA8.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
        set_plain_texture_parameters();
        k.width = width;
        k.height = height;
    }
    bind_texture(k.texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
}

bool draw_kept_picture(int slot, int width, int height)
{
    if (slot < 0 || slot >= KEPT_PICTURES)
        return false;
    const KeptPicture &k = kept[slot];
    if (k.texture == 0 || k.width != width || k.height != height)
        return false;
    // The whole target in clip space, texel (0, 0) at GL's first pixel as
    // the copy took it: each pixel centre samples its own texel.
    static const float pos[8] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    static const float uv[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    set_quad(pos, uv, BaseColor());
    set_blending(false);
    draw_tex_impl_pre(k.texture);
    set_blending(true);
    return true;
}

void batch_quad(uint32_t texture, bool blend, const float pos[8], const float uv[8],
                BaseColor color)
{
    mix_quad(texture, blend, pos, uv, color);
    if (!quads_drawn)
        return;
    add_quad(texture, blend, pos, uv, color);
}

bool quads_are_drawn()
{
    return quads_drawn;
}

void print_sprite(uint32_t texture, bool blend, BaseColor color, uint64_t place, uint64_t scale,
                  uint64_t shape)
{
    print.mix(uint64_t(texture) | (uint64_t(texture_generation(texture)) << 32));
    print.mix(uint64_t(color.get_int()) | (uint64_t(blend) << 32));
    print.mix(place);
    print.mix(scale);
    print.mix(shape);
    quads_printed++;
}

void print_clip_map()
{
    const ClipMap map;
    print.mix(bits(map.s, map.ox));
    print.mix(bits(map.oy, map.xf));
    print.mix(bits(map.yf, map.y_sign));
}

namespace
{
bool same_map(const ClipMap &a, const ClipMap &b)
{
    return a.s == b.s && a.ox == b.ox && a.oy == b.oy && a.xf == b.xf && a.yf == b.yf &&
           a.y_sign == b.y_sign;
}

QuadRun &next_quad(uint32_t texture, bool blend, BaseColor color, const float pos[8],
                   const float uv[8])
{
    QuadRun &run = quad_run();
    if (run.quads > 0 && (run.texture != texture || run.blend != blend ||
                          run.quads == RUN_QUADS))
        flush_quads();
    if (run.quads == 0)
        run.map = ClipMap();
    run.texture = texture;
    run.blend = blend;
    const int q = run.quads++;
    lay_corners(pos, uv, color, run.positions + q * 12, run.texcoords + q * 12,
                run.colors + q * 6);
    run.places[q].rows = nullptr;
    return run;
}

// The first and the last pixel of [x1, x2) in the row that no later quad
// covers; false when every one is covered.
bool uncovered(const uint64_t *row, int x1, int x2, int *first, int *last)
{
    int found = -1;
    for (int x = x1; x < x2;) {
        const int word = x >> 6, bit = x & 63;
        uint64_t free_bits = ~row[word] >> bit;
        const int span = std::min(64 - bit, x2 - x);
        if (span < 64)
            free_bits &= (uint64_t(1) << span) - 1;
        if (free_bits != 0) {
            if (found < 0)
                found = x + __builtin_ctzll(free_bits);
            *last = x + 63 - __builtin_clzll(free_bits);
        }
        x += span;
    }
    if (found < 0)
        return false;
    *first = found;
    return true;
}

void cover(uint64_t *row, int x1, int x2)
{
    for (int x = x1; x < x2;) {
        const int word = x >> 6, bit = x & 63;
        const int span = std::min(64 - bit, x2 - x);
        const uint64_t bits = span < 64 ? ((uint64_t(1) << span) - 1) << bit : ~uint64_t(0);
        row[word] |= bits;
        x += span;
    }
}

// One band of a sprite quad, rows [r1, r2) and texel columns [c1, c2), as
// the six corners of a one-quad draw at slot o of the kept arrays.
void put_band(QuadRun &run, int o, const QuadPlace &p, BaseColor color, int r1, int r2, int c1,
              int c2)
{
    const float x1 = run.map.x(float(p.left + c1)), x2 = run.map.x(float(p.left + c2));
    const float y1 = run.map.y(float(p.top + r1)), y2 = run.map.y(float(p.top + r2));
    const float u1 = float(c1) / float(p.width), u2 = float(c2) / float(p.width);
    const float v1 = float(r1) / float(p.height), v2 = float(r2) / float(p.height);
    const float pos[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    const float uv[8] = {u1, v1, u2, v1, u2, v2, u1, v2};
    lay_corners(pos, uv, color, run.kept_positions.data() + o * 12,
                run.kept_texcoords.data() + o * 12, run.kept_colors.data() + o * 6);
}

// Leaves out of the run what later opaque texels of it cover and what is
// transparent, walking the quads from the last; fills the kept arrays from
// the end and says where they begin. Needs one target pixel a view pixel.
int cull_run(QuadRun &run, int width, int height)
{
    const int words = (width + 63) / 64;
    const int ox = int(run.map.ox), oy = int(run.map.oy);
    // Only the rows the sprites reach are cleared.
    int low = height, high = 0;
    for (int q = 0; q < run.quads; q++) {
        const QuadPlace &p = run.places[q];
        if (p.rows == nullptr)
            continue;
        low = std::min(low, std::max(0, p.top + oy));
        high = std::max(high, std::min(height, p.top + oy + p.height));
    }
    if (size_t(words) * size_t(height) > run.covered.size())
        run.covered.resize(size_t(words) * size_t(height));
    if (low < high)
        std::fill(run.covered.begin() + size_t(low) * words,
                  run.covered.begin() + size_t(high) * words, 0);
    int o = run.quads * CULL_BANDS;
    if (run.kept_colors.size() < size_t(o) * 6) {
        run.kept_positions.resize(size_t(o) * 12);
        run.kept_texcoords.resize(size_t(o) * 12);
        run.kept_colors.resize(size_t(o) * 6);
    }
    for (int q = run.quads - 1; q >= 0; q--) {
        const QuadPlace &p = run.places[q];
        const BaseColor color = run.colors[q * 6];
        if (p.rows == nullptr) {
            o--;
            std::copy(run.positions + q * 12, run.positions + q * 12 + 12,
                      run.kept_positions.data() + o * 12);
            std::copy(run.texcoords + q * 12, run.texcoords + q * 12 + 12,
                      run.kept_texcoords.data() + o * 12);
            std::copy(run.colors + q * 6, run.colors + q * 6 + 6,
                      run.kept_colors.data() + o * 6);
            continue;
        }
        const bool hides = !run.blend || color.a == 255;
        const int tx = p.left + ox;
        run.visible.resize(size_t(p.height) * 2);
        for (int r = 0; r < p.height; r++) {
            int *seen = &run.visible[size_t(r) * 2];
            seen[0] = seen[1] = 0;
            const int ty = p.top + oy + r;
            if (ty < 0 || ty >= height)
                continue;
            const uint16_t *row = p.rows + size_t(r) * 4;
            // Unblended, every texel is written; blended, a transparent one
            // changes nothing.
            const int a = run.blend ? row[0] : 0, b = run.blend ? row[1] : p.width;
            uint64_t *line = run.covered.data() + size_t(ty) * words;
            int first, last;
            if (a < b && uncovered(line, std::max(0, tx + a), std::min(width, tx + b), &first,
                                   &last)) {
                seen[0] = first - tx;
                seen[1] = last + 1 - tx;
            }
            if (hides) {
                const int s1 = run.blend ? row[2] : 0, s2 = run.blend ? row[3] : p.width;
                if (s1 < s2)
                    cover(line, std::max(0, tx + s1), std::min(width, tx + s2));
            }
        }
        // Bands of rows: a row joins the band above it (over the rows
        // between that show nothing) unless that draws more than
        // BAND_SAVING pixels more than a band of its own would, or the
        // quad has all its bands.
        int bands[CULL_BANDS][5]; // rows, columns, pixels shown in it
        int count = 0;
        for (int r = 0; r < p.height; r++) {
            const int c1 = run.visible[size_t(r) * 2], c2 = run.visible[size_t(r) * 2 + 1];
            if (c1 >= c2)
                continue;
            int *last = count > 0 ? bands[count - 1] : nullptr;
            if (last != nullptr) {
                const int u1 = std::min(last[2], c1), u2 = std::max(last[3], c2);
                const int before = (last[1] - last[0]) * (last[3] - last[2]) - last[4];
                const int after = (r + 1 - last[0]) * (u2 - u1) - last[4] - (c2 - c1);
                if (after - before <= BAND_SAVING || count == CULL_BANDS) {
                    last[1] = r + 1, last[2] = u1, last[3] = u2, last[4] += c2 - c1;
                    continue;
                }
            }
            int *band = bands[count++];
            band[0] = r, band[1] = r + 1, band[2] = c1, band[3] = c2, band[4] = c2 - c1;
        }
        for (int i = count - 1; i >= 0; i--)
            put_band(run, --o, p, color, bands[i][0], bands[i][1], bands[i][2], bands[i][3]);
    }
    return o;
}
} // namespace

void add_quad(uint32_t texture, bool blend, const float pos[8], const float uv[8],
              BaseColor color)
{
    next_quad(texture, blend, color, pos, uv);
}

void add_sprite_quad(uint32_t texture, bool blend, const float pos[8], const float uv[8],
                     BaseColor color, int left, int top, int width, int height,
                     const uint16_t *rows)
{
    QuadRun &run = next_quad(texture, blend, color, pos, uv);
    // A quad placed by another mapping than the run's is drawn whole.
    if (rows == nullptr || width <= 0 || height <= 0 || !same_map(run.map, ClipMap()))
        return;
    run.places[run.quads - 1] = QuadPlace{left, top, width, height, rows};
}

uint16_t *make_sprite_rows(const unsigned char *rgba, int width, int height)
{
    if (rgba == nullptr || width <= 0 || height <= 0 || width > 65535)
        return nullptr;
    uint16_t *rows = new uint16_t[size_t(height) * 4];
    for (int y = 0; y < height; y++) {
        const unsigned char *p = rgba + size_t(y) * width * 4;
        int first = width, end = 0, solid = 0, solid_end = 0;
        for (int x = 0, run_start = -1; x <= width; x++) {
            const int alpha = x < width ? p[x * 4 + 3] : 0;
            if (alpha != 0) {
                first = std::min(first, x);
                end = x + 1;
            }
            if (alpha == 255 && run_start < 0)
                run_start = x;
            if (alpha != 255 && run_start >= 0) {
                if (x - run_start > solid_end - solid)
                    solid = run_start, solid_end = x;
                run_start = -1;
            }
        }
        if (first >= end)
            first = end = 0;
        uint16_t *row = rows + size_t(y) * 4;
        row[0] = uint16_t(first), row[1] = uint16_t(end);
        row[2] = uint16_t(solid), row[3] = uint16_t(solid_end);
    }
    return rows;
}

void flush_quads()
{
    QuadRun &run = quad_run();
    if (run.quads == 0)
        return;
    if (!run.blend)
        set_blending(false);
    if (render_data.effect == 0)
        shader_set_texture();
    bind_texture(run.texture);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glTexCoordPointer(2, GL_FLOAT, 0, run.unit1);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    const float *positions = run.positions, *texcoords = run.texcoords;
    const BaseColor *colors = run.colors;
    int quads = run.quads;
    // One target pixel a view pixel, into a target the right way up, with
    // the plain program's blend: then a pixel under an opaque texel shows
    // that texel whatever was drawn before it.
    if (quads > 1 && run.map.s == 1.0f && run.map.y_sign == 1.0f && render_data.effect == 0 &&
        viewport.width > 0 && viewport.height > 0) {
        const int first = cull_run(run, viewport.width, viewport.height);
        positions = run.kept_positions.data() + first * 12;
        texcoords = run.kept_texcoords.data() + first * 12;
        colors = run.kept_colors.data() + first * 6;
        quads = run.quads * CULL_BANDS - first;
    }
    for (int first = 0; first < quads; first += SPRITE_QUADS_PER_DRAW) {
        const int n = std::min(quads - first, SPRITE_QUADS_PER_DRAW);
        glVertexPointer(2, GL_FLOAT, 0, positions + first * 12);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors + first * 6);
        glTexCoordPointer(2, GL_FLOAT, 0, texcoords + first * 12);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(n * 6));
    }
    point_at_one_quad_arrays();
    if (!run.blend)
        set_blending(true);
    run.quads = 0;
}

void draw_tex(float x1, float y1, float x2, float y2, BaseColor color, uint32_t texture)
{
    set_rect(x1, y1, x2, y2, color);
    draw_tex_impl_pre(texture);
}

void draw_tex_impl_pre(uint32_t texture)
{
    if (render_data.effect == 0)
        shader_set_texture();
    bind_texture(texture);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void draw_tex_impl(uint32_t texture)
{
    bind_texture(texture);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

namespace
{
// The corner numbers and unit-1 coordinates of one draw's quads, made once:
// the same for every draw.
struct QuadTables
{
    uint16_t indices[QUADS_PER_DRAW * 6];
    float unit1[QUADS_PER_DRAW * 8];

    QuadTables()
    {
        static const float full[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
        for (int q = 0; q < QUADS_PER_DRAW; q++) {
            for (int i = 0; i < 6; i++)
                indices[q * 6 + i] = uint16_t(q * 4 + QUAD_TRIANGLE_CORNERS[i]);
            for (int i = 0; i < 8; i++)
                unit1[q * 8 + i] = full[i];
        }
    }
};
static_assert(QUADS_PER_DRAW * 4 <= 65536, "corner numbers fit 16 bits");

const QuadTables &quad_tables()
{
    static const QuadTables *t = new QuadTables;
    return *t;
}
} // namespace

void draw_tex_quads(uint32_t texture, const float *batch_positions,
                    const BaseColor *batch_colors, const float *texcoords, int quads)
{
    if (quads <= 0)
        return;
    if (quads > MAX_BATCH_QUADS)
        quads = MAX_BATCH_QUADS;
    const QuadTables &tables = quad_tables();
    if (render_data.effect == 0)
        shader_set_texture();
    bind_texture(texture);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glTexCoordPointer(2, GL_FLOAT, 0, tables.unit1);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    // Each draw's arrays start at its first quad, so its corners are
    // numbered from 0 by the one index list.
    for (int first = 0; first < quads; first += QUADS_PER_DRAW) {
        const int n = std::min(quads - first, QUADS_PER_DRAW);
        glVertexPointer(2, GL_FLOAT, 0, batch_positions + first * 8);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, batch_colors + first * 4);
        glTexCoordPointer(2, GL_FLOAT, 0, texcoords + first * 8);
        glDrawRangeElements(GL_TRIANGLES, 0, GLuint(n * 4 - 1), GLsizei(n * 6),
                            GL_UNSIGNED_SHORT, tables.indices);
    }
    point_at_one_quad_arrays();
}

void update_tex(uint32_t tex, int x, int y, int width, int height, const void *pixels)
{
    texture_changed(tex);
    bind_texture(tex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

uint32_t copy_rect(int x1, int y1, int x2, int y2)
{
    texture_changed(render_data.back_tex);
    bind_texture(render_data.back_tex);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, x1, y1, x2 - x1, y2 - y1, 0);
    return render_data.back_tex;
}

void get_pixels(uint32_t texture, unsigned char **pixels, int *width, int *height)
{
    bind_texture(texture);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    *width = w;
    *height = h;
    size_t size = size_t(w) * size_t(h) * 4;
    *pixels = (unsigned char *)malloc(size > 0 ? size : 1);
    if (size > 0)
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, *pixels);
}

void destroy_pixels(uint32_t texture, unsigned char *pixels)
{
    free(pixels);
}

void get_display_area(int sw, int sh, int dw, int dh, int *x1, int *y1, int *x2, int *y2,
                      ScaleConfig config)
{
    int type = config.type;
    // A given factor that is not positive would show nothing: fall back to
    // the largest whole factor.
    if (type == 3 && config.factor <= 0)
        type = 1;
    int w, h;
    if (type == 2) {
        w = dw;
        h = dh;
    } else if (type == 3) {
        w = sw * config.factor;
        h = sh * config.factor;
    } else {
        float e = float(dw) / float(sw);
        float d = float(dh) / float(sh);
        if (type == 1) {
            float f = std::floor(d < e ? d : e);
            w = int(float(sw) * f);
            h = int(float(sh) * f);
        } else if (d > e) {
            w = dw;
            h = sh * dw / sw;
        } else {
            w = sw * dh / sh;
            h = dh;
        }
    }
    *x1 = (dw - w) / 2;
    *y1 = (dh - h) / 2;
    *x2 = *x1 + w;
    *y2 = *y1 + h;
}

constexpr int MOST_PARTS = 8;

void draw_to_screen(uint32_t texture, int sw, int sh, int dw, int dh, int x1, int y1, int x2,
                    int y2)
{
    set_offset(0, 0);
    set_view(0, 0, dw, dh);
    render_data.y_sign = -1.0f;
    glDisable(GL_BLEND);
    clear_color(0.0f, 0.0f, 0.0f, 1.0f);
    if (x2 - x1 < sw || y2 - y1 < sh) {
        // Drawn smaller (the picture drawn n times the window's size): each
        // window pixel is the mean of its n x n texels, so every texel, a
        // letter's one-pixel stroke too, keeps its share of the pixel it
        // falls in and no other pixel's texels blur into it. A picture not
        // a whole multiple of the window's size is taken at the middles of
        // each pixel's n x n parts, the least n that keeps them no more
        // than a texel apart. (A window an eighth of the picture's size or
        // less, a few letters wide, gets no more than 8 x 8.) A filtered
        // sample between four texels is their mean, so an even whole
        // multiple takes (n / 2)^2 of those; each sample after the first
        // is blended in, rounded to 8 bits: one sample, the common picture
        // of twice the window's size, is exact.
        const int n = std::min(MOST_PARTS, std::max((sw + (x2 - x1) - 1) / std::max(x2 - x1, 1),
                                                    (sh + (y2 - y1) - 1) / std::max(y2 - y1, 1)));
        const bool pairs = n % 2 == 0 && sw == n * (x2 - x1) && sh == n * (y2 - y1);
        const int m = pairs ? n / 2 : n;
        set_tex_filter(texture, pairs);
        // The mapping draws a twentieth of a pixel toward the origin; a
        // filtered sample must fall exactly between its four texels.
        const auto at = [&](int i) {
            return pairs ? float(2 * i + 1) / float(n) - 0.5f + 0.05f
                         : (float(i) + 0.5f) / float(n) - 0.5f;
        };
        if (m == 1) {
            draw_tex(float(x1) + at(0), float(y1) + at(0), float(x2) + at(0), float(y2) + at(0),
                     BaseColor(), texture);
        } else {
            // A running mean: the k-th sample (from 0) drawn over the mean
            // of those before at a k + 1-th of its weight.
            int k = 0;
            for (int i = 0; i < m; i++)
                for (int j = 0; j < m; j++, k++) {
                    if (k == 1)
                        glEnable(GL_BLEND);
                    const uint8_t a = uint8_t(std::lround(255.0 / double(k + 1)));
                    draw_tex(float(x1) + at(i), float(y1) + at(j), float(x2) + at(i),
                             float(y2) + at(j), BaseColor(255, 255, 255, a), texture);
                }
        }
        set_tex_filter(texture, false);
    } else {
        draw_tex(float(x1), float(y1), float(x2), float(y2), BaseColor(), texture);
    }
    render_data.effect = 0;
    glEnable(GL_BLEND);
    render_data.y_sign = 1.0f;
}

void draw_to_screen(uint32_t texture, int sw, int sh, int dw, int dh)
{
    int x1, y1, x2, y2;
    get_display_area(sw, sh, dw, dh, &x1, &y1, &x2, &y2, ScaleConfig{0, -1});
    draw_to_screen(texture, sw, sh, dw, dh, x1, y1, x2, y2);
}

bool copy_to_screen(uint32_t framebuffer, int sw, int sh, int dw, int dh, int x1, int y1, int x2,
                    int y2)
{
    if (glBlitFramebufferEXT == nullptr || x2 - x1 != sw || y2 - y1 != sh)
        return false;
    set_offset(0, 0);
    set_view(0, 0, dw, dh);
    if (x1 > 0 || y1 > 0 || x2 < dw || y2 < dh)
        clear_color(0.0f, 0.0f, 0.0f, 1.0f);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffer);
    // The target holds the picture's top row first; the window's rows
    // count from its bottom.
    glBlitFramebufferEXT(0, 0, sw, sh, x1, dh - y1, x2, dh - y2, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    render_data.effect = 0;
    glEnable(GL_BLEND);
    return true;
}

void set_blending(bool on)
{
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

void disable_scissor()
{
    glDisable(GL_SCISSOR_TEST);
}

void set_scissor_box(int x1, int y1, int x2, int y2)
{
    set_offset(0, 0);
    const ClipMap map;
    // Clip to the viewport's pixels, either way up.
    const float ax = (map.x(float(x1)) + 1.0f) * 0.5f * float(viewport.width);
    const float bx = (map.x(float(x2)) + 1.0f) * 0.5f * float(viewport.width);
    const float ay = (map.y(float(y1)) + 1.0f) * 0.5f * float(viewport.height);
    const float by = (map.y(float(y2)) + 1.0f) * 0.5f * float(viewport.height);
    const int l = int(std::floor(std::min(ax, bx))) - 1, r = int(std::ceil(std::max(ax, bx))) + 1;
    const int b = int(std::floor(std::min(ay, by))) - 1, t = int(std::ceil(std::max(ay, by))) + 1;
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport.x + l, viewport.y + b, std::max(0, r - l), std::max(0, t - b));
}
} // namespace Render

void set_gl_state()
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_BLEND);
    shader_reset_blend();
    glVertexPointer(2, GL_FLOAT, 0, Render::positions);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, Render::colors);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glTexCoordPointer(2, GL_FLOAT, 0, Render::texcoord1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glTexCoordPointer(2, GL_FLOAT, 0, Render::texcoord2);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    BaseShader::current = nullptr;
}
