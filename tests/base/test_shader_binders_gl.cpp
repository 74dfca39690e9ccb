// The shader binders under Xvfb with Mesa, driven by the tables under
// tools/ rather than the generated code: every binder class, reached through
// the effect dispatch with a real object on screen, uploads each parameter
// of its row under any letter case and by its kind, binds its images on
// units 2, 3, ... with its routine's filters and wrap, and leaves unit 0
// active; a table lacking a name gives that uniform 0, not the last
// object's value.
#include "gametest.h"

#include "generated/frame1_1.h"
#include "generated/shaders.h"
#include "glslshader.h"
#include "image.h"
#include "imagecache.h"
#include "objects/active.h"
#include "platform_display.h"
#include "render.h"
#include "run.h"
#include "shaderparams.h"
#include "shadertables.h"

#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using shadertables::ShaderClass;

// A bank-like image of one colour, owned by the test.
Image *solid_image(int w, int h, uint32_t color)
{
    Image *img = new Image;
    img->width = int16_t(w);
    img->height = int16_t(h);
    img->flags = Image::SHARED;
    img->pixels = static_cast<unsigned char *>(malloc(size_t(w) * h * 4));
    for (int i = 0; i < w * h; i++)
        memcpy(img->pixels + i * 4, &color, 4);
    return img;
}

// Every other letter's case flipped: "radius" is stored as "RaDiUs".
std::string scrambled(const std::string &name)
{
    std::string s = name;
    for (size_t i = 0; i < s.size(); i += 2) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        s[i] = char(std::isupper(c) ? std::tolower(c) : std::toupper(c));
    }
    return s;
}

// A texture of one texel, nearest filters and clamped, as images are made.
GLuint plain_texture(unsigned char shade)
{
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    unsigned char px[4] = {shade, shade, shade, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    Render::reset_texture();
    return tex;
}

struct UnitState {
    GLint bound, min, mag, wrap_s, wrap_t;
};

UnitState unit_state(int unit)
{
    UnitState u{};
    glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &u.bound);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &u.min);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &u.mag);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &u.wrap_s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &u.wrap_t);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    return u;
}

// What the k-th parameter of a row is given, and what it must bind: floats
// k + 0.25 (exact in single precision), ints -(k + 1) - 0.75 (truncated
// toward zero), colours of distinct bytes whose alpha of 128 and more makes
// the stored signed value negative.
double float_value(int k)
{
    return k + 0.25;
}
double int_value(int k)
{
    return -(k + 1) - 0.75;
}
uint32_t colour_bytes(int k)
{
    return uint32_t(k + 1) | uint32_t(k + 40) << 8 | uint32_t(k + 80) << 16 |
           uint32_t(128 + k) << 24;
}

struct Blend {
    GLint src_rgb, dst_rgb, src_alpha, dst_alpha;
};

Blend blend_state()
{
    Blend b{};
    glGetIntegerv(GL_BLEND_SRC_RGB, &b.src_rgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &b.dst_rgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &b.src_alpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &b.dst_alpha);
    return b;
}

// Effects 7 and 10 add colour only, 84 colour and alpha; every other
// binder's effect draws with the default blend.
Blend expected_blend(int effect)
{
    if (effect == 7 || effect == 10)
        return {GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE};
    if (effect == 84)
        return {GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE};
    return {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
}

class Binders : public ::testing::Test
{
protected:
    GameFolder folder;
    RecordingFrameData rec;
    Frames &frame = static_frames;
    Image *frames[1] = {nullptr};
    Direction dir{};
    Animation anim{};
    Animation *slots[1] = {&anim};
    Animations table{1, slots};
    std::vector<GLuint> textures;

    void SetUp() override
    {
        ASSERT_TRUE(start_three_layer_frame(&rec, BaseColor(200, 100, 50, 255)));
        platform_before_swap = present_hook;
        frames[0] = solid_image(16, 16, rgba(255, 255, 255));
        dir = Direction{0, 0, 0, 0, -1, 1, frames};
        for (Direction *&slot : anim.dirs)
            slot = &dir;
    }
    void TearDown() override
    {
        if (!textures.empty())
            glDeleteTextures(GLsizei(textures.size()), textures.data());
        on_present = nullptr;
        platform_before_swap = nullptr;
        frame.reset();
        reset_image_cache();
        delete frames[0];
        GameManager::exit_sequence();
    }
    Active *make(int x, int y)
    {
        Active *a = new (Active::pool.alloc()) Active(x, y, 30);
        a->animations = &table;
        a->active_flags = TRANSPARENT;
        a->initialize_active(false);
        frame.add_object(a, 0);
        return a;
    }
    GLuint texture(unsigned char shade)
    {
        textures.push_back(plain_texture(shade));
        return textures.back();
    }
};

// Every uniform of the class set to a value no binder gives, through
// locations asked of the program by name.
void poison(BaseShader *s, const ShaderClass &c)
{
    glUseProgramObjectARB(s->program);
    for (const auto &u : c.uniforms) {
        GLint loc = glGetUniformLocationARB(s->program, u.glsl.c_str());
        if (u.kind == "1f")
            glUniform1fARB(loc, 999.5f);
        else if (u.kind == "1i")
            glUniform1iARB(loc, 12345);
        else
            glUniform4fARB(loc, 9.0f, 9.0f, 9.0f, 9.0f);
    }
    BaseShader::current = s;
}

// The uniforms as the program holds them against the row's values (full)
// or zeros (not full), and no GL error since the dispatch began.
void expect_uniforms(BaseShader *s, const ShaderClass &c, bool full, int effect)
{
    for (size_t k = 0; k < c.uniforms.size(); k++) {
        const auto &u = c.uniforms[k];
        const int i = int(k);
        GLint loc = glGetUniformLocationARB(s->program, u.glsl.c_str());
        ASSERT_NE(loc, -1) << c.name << " " << u.glsl;
        std::string what = c.name + " (effect " + std::to_string(effect) + ") " + u.parameter;
        if (u.kind == "1f") {
            float got = -1.0f;
            glGetUniformfvARB(s->program, loc, &got);
            EXPECT_EQ(got, full ? float(float_value(i)) : 0.0f) << what;
        } else if (u.kind == "1i") {
            GLint got = -1;
            glGetUniformivARB(s->program, loc, &got);
            EXPECT_EQ(got, full ? -(i + 1) : 0) << what;
        } else {
            float got[4] = {-1, -1, -1, -1};
            glGetUniformfvARB(s->program, loc, got);
            const uint32_t b = full ? colour_bytes(i) : 0;
            for (int ch = 0; ch < 4; ch++)
                EXPECT_EQ(got[ch], float((b >> (8 * ch)) & 0xFF) / 255.0f)
                    << what << " channel " << ch;
        }
    }
}

TEST_F(Binders, EveryBinderUploadsItsRowThroughTheDispatch)
{
    shader_preload();
    const auto classes = shadertables::shader_classes();
    int binders = 0;
    const GLuint stale = texture(7);
    platform_begin_draw();
    for (const ShaderClass &c : classes) {
        if (c.group == "-")
            continue;
        binders++;
        BaseShader *s = all_shaders[c.index];
        ASSERT_FALSE(c.effects.empty()) << c.name;
        std::vector<GLuint> tex;
        for (size_t i = 0; i < c.textures.size(); i++)
            tex.push_back(texture((unsigned char)(20 + i)));
        for (int effect : c.effects) {
            Active *full = make(100, 100);
            full->set_shader(effect);
            int k = 0;
            for (const auto &u : c.uniforms) {
                const std::string name = scrambled(u.parameter);
                if (u.kind == "1f")
                    full->shader_parameters->set(name, float_value(k));
                else if (u.kind == "1i")
                    full->shader_parameters->set(name, int_value(k));
                else
                    full->shader_parameters->set(name, double(int32_t(colour_bytes(k))));
                k++;
            }
            for (size_t i = 0; i < c.textures.size(); i++)
                full->shader_parameters->set(scrambled(c.textures[i].name), double(tex[i]));

            poison(s, c);
            for (size_t i = 0; i < c.textures.size(); i++) {
                glActiveTextureARB(GLenum(GL_TEXTURE2_ARB + i));
                glBindTexture(GL_TEXTURE_2D, stale);
            }
            glActiveTextureARB(GL_TEXTURE0_ARB);
            while (glGetError() != GL_NO_ERROR) {
            }
            full->begin_draw();
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.name;
            ASSERT_EQ(BaseShader::current, s) << c.name;
            GLint active = 0;
            glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
            EXPECT_EQ(active, GL_TEXTURE0_ARB) << c.name;
            const Blend b = blend_state(), want = expected_blend(effect);
            EXPECT_TRUE(b.src_rgb == want.src_rgb && b.dst_rgb == want.dst_rgb &&
                        b.src_alpha == want.src_alpha && b.dst_alpha == want.dst_alpha)
                << "blend of effect " << effect;
            expect_uniforms(s, c, true, effect);
            for (size_t i = 0; i < c.textures.size(); i++) {
                const UnitState u = unit_state(int(2 + i));
                const std::string &mode = c.textures[i].mode;
                const GLint filter = mode == "direct" ? GL_NEAREST : GL_LINEAR;
                const GLint wrap =
                    mode == "wrap" || mode == "linearwrap" ? GL_REPEAT : GL_CLAMP_TO_EDGE;
                EXPECT_EQ(GLuint(u.bound), tex[i]) << c.name << " " << c.textures[i].name;
                EXPECT_EQ(u.min, filter) << c.name << " " << mode;
                EXPECT_EQ(u.mag, filter) << c.name << " " << mode;
                EXPECT_EQ(u.wrap_s, wrap) << c.name << " " << mode;
                EXPECT_EQ(u.wrap_t, wrap) << c.name << " " << mode;
            }
            full->end_draw();

            // Next an object with an empty table: every value of the last
            // one is replaced by zero, every image unit emptied.
            Active *empty = make(120, 100);
            empty->set_shader(effect);
            empty->begin_draw();
            expect_uniforms(s, c, false, effect);
            for (size_t i = 0; i < c.textures.size(); i++)
                EXPECT_EQ(unit_state(int(2 + i)).bound, 0) << c.name << " " << c.textures[i].name;
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.name;
            empty->end_draw();
        }
    }
    platform_swap_buffers();
    EXPECT_EQ(binders, 90);
}

} // namespace
