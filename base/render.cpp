#include "render.h"

#include "glslshader.h"
#include "render_gl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    for (int i = 0; i < 12; i++)
        texcoord2[i] = render_texcoords[i];
    render_data.y_sign = 1.0f;
    set_gl_state();

    GLuint back;
    glGenTextures(1, &back);
    render_data.back_tex = back;
    glBindTexture(GL_TEXTURE_2D, back);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    render_data.last_tex = 0xFFFFFFFFu;
}

void release()
{
    if (white_tex != 0)
        delete_tex(white_tex);
    if (render_data.back_tex != 0)
        delete_tex(render_data.back_tex);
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
    bind_texture(tex);
    GLenum gl_format = format == RGBA ? GL_RGBA : GL_ALPHA;
    glTexImage2D(GL_TEXTURE_2D, 0, gl_format, width, height, 0, gl_format, GL_UNSIGNED_BYTE,
                 pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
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
    GLuint t = tex;
    glDeleteTextures(1, &t);
}

void set_tex_filter(uint32_t tex, bool linear)
{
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
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glTexCoordPointer(2, GL_FLOAT, 0, texcoord2);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glTexCoordPointer(2, GL_FLOAT, 0, texcoord1);
    glVertexPointer(2, GL_FLOAT, 0, positions);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
}

void update_tex(uint32_t tex, int x, int y, int width, int height, const void *pixels)
{
    bind_texture(tex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

uint32_t copy_rect(int x1, int y1, int x2, int y2)
{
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
