#include "render.h"

#include "glslshader.h"
#include "render_gl.h"
#include "texturegen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

void set_quad(const float pos[8], const float uv[8], BaseColor color)
{
    // The corners of the two triangles, as a one-quad draw has them.
    for (int i = 0; i < 6; i++) {
        const int c = QUAD_TRIANGLE_CORNERS[i];
        positions[i * 2] = pos[c * 2];
        positions[i * 2 + 1] = pos[c * 2 + 1];
        texcoord1[i * 2] = uv[c * 2];
        texcoord1[i * 2 + 1] = uv[c * 2 + 1];
        colors[i] = color;
    }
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

// The run keeps each quad as the six corners of a one-quad draw, so a GL
// draw of the run is the one-quad draws laid end to end.
struct QuadRun
{
    uint32_t texture = 0;
    bool blend = true;
    int quads = 0;
    float positions[MAX_BATCH_QUADS * 12];
    float texcoords[MAX_BATCH_QUADS * 12];
    BaseColor colors[MAX_BATCH_QUADS * 6];
    float unit1[SPRITE_QUADS_PER_DRAW * 12];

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
        // The layout of the targets (fbo.cpp), so the copy is a plain one.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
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

void add_quad(uint32_t texture, bool blend, const float pos[8], const float uv[8],
              BaseColor color)
{
    QuadRun &run = quad_run();
    if (run.quads > 0 && (run.texture != texture || run.blend != blend ||
                          run.quads == MAX_BATCH_QUADS))
        flush_quads();
    run.texture = texture;
    run.blend = blend;
    const int q = run.quads++;
    for (int i = 0; i < 6; i++) {
        const int c = QUAD_TRIANGLE_CORNERS[i];
        run.positions[q * 12 + i * 2] = pos[c * 2];
        run.positions[q * 12 + i * 2 + 1] = pos[c * 2 + 1];
        run.texcoords[q * 12 + i * 2] = uv[c * 2];
        run.texcoords[q * 12 + i * 2 + 1] = uv[c * 2 + 1];
        run.colors[q * 6 + i] = color;
    }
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
    for (int first = 0; first < run.quads; first += SPRITE_QUADS_PER_DRAW) {
        const int n = std::min(run.quads - first, SPRITE_QUADS_PER_DRAW);
        glVertexPointer(2, GL_FLOAT, 0, run.positions + first * 12);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, run.colors + first * 6);
        glTexCoordPointer(2, GL_FLOAT, 0, run.texcoords + first * 12);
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

void draw_to_screen(uint32_t texture, int sw, int sh, int dw, int dh, int x1, int y1, int x2,
                    int y2)
{
    set_offset(0, 0);
    set_view(0, 0, dw, dh);
    render_data.y_sign = -1.0f;
    glDisable(GL_BLEND);
    clear_color(0.0f, 0.0f, 0.0f, 1.0f);
    draw_tex(float(x1), float(y1), float(x2), float(y2), BaseColor(), texture);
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
