// The shader binders under Xvfb with Mesa, against parameter lists and
// values written out here by hand: a handful of binders covering every kind
// of parameter, reached through the effect dispatch with a real object on
// screen, upload each parameter under any letter case and by its kind, bind
// their images on units 2, 3, ... with their routine's filters and wrap, and
// leave unit 0 active; a table lacking a name gives that uniform 0, not the
// last object's value.
#include "gametest.h"
#include "spritetest.h"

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

#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
// After the prototypes: the entry points the binders call, to record them.
#include "render_gl.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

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

// A packed colour as a table stores it: red in bits 0-7, green 8-15, blue
// 16-23, alpha 24-31, as a signed 32-bit value.
double colour(int r, int g, int b, int a)
{
    return double(int32_t(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24));
}

// A channel as the binder uploads it: the byte over 255 in single precision.
float by(int byte)
{
    return float(byte) / 255.0f;
}

// One parameter of a binder: the name it is stored under in the object's
// table, the program's uniform it reaches, its kind ('f' float, 'i' int
// truncated toward zero, 'c' colour as four floats), what the table holds
// and what the program must then hold.
struct HandUniform {
    const char *parameter;
    const char *glsl;
    char kind;
    double stored;
    float want[4];
};

// A texture parameter: its name, and its filters and wrap after the bind
// (direct leaves the nearest filters and clamping the texture was made with).
struct HandTexture {
    const char *name;
    GLint filter, wrap;
};

// A handful of binders covering every kind of parameter and every way of
// binding an image, each with the effects that select it. Names, kinds and
// order are those of each effect's parameter list; the programs are the
// sample's (tools/sample/shaders).
struct HandShader {
    const char *what;
    std::vector<int> effects;
    std::vector<HandUniform> uniforms;
    std::vector<HandTexture> textures;
};

const std::vector<HandShader> &hand_shaders()
{
    static const std::vector<HandShader> shaders = {
        {"tint: a colour, then two floats",
         {23},
         {{"fTintColor", "fTintColor", 'c', colour(255, 0, 51, 128), {1, 0, by(51), by(128)}},
          {"fTintPower", "fTintPower", 'f', 0.75, {0.75f}},
          {"fOriginalPower", "fOriginalPower", 'f', 0.25, {0.25f}}},
         {}},
        {"ink removal: colour, float and int",
         {50},
         {{"color", "color", 'c', colour(0, 0, 255, 255), {0, 0, 1, 1}},
          {"threshold", "threshold", 'f', 0.05, {0.05f}},
          {"mode", "mode", 'i', 1.9, {1}}},
         {}},
        {"channel blur, under both of its effects",
         {6, 7},
         {{"fCoeff", "fCoeff", 'f', 0.5, {0.5f}},
          {"iR", "iR", 'i', -2.75, {-2}},
          {"iG", "iG", 'i', 3.5, {3}},
          {"iB", "iB", 'i', 7.0, {7}},
          {"iA", "iA", 'i', -0.5, {0}}},
         {}},
        {"perspective: all five ints, zoom and offset too",
         {111},
         {{"effect", "effect", 'i', 2.0, {2}},
          {"direction", "direction", 'i', -1.0, {-1}},
          {"zoom", "zoom", 'i', 1.75, {1}},
          {"offset", "offset", 'i', 4.99, {4}},
          {"sine_waves", "sine_waves", 'i', 3.0, {3}}},
         {}},
        {"pattern overlay: its image as it was made",
         {30},
         {{"x", "x", 'f', 1.5, {1.5f}},
          {"y", "y", 'f', -2.5, {-2.5f}},
          {"width", "width", 'f', 16.0, {16.0f}},
          {"height", "height", 'f', 8.0, {8.0f}},
          {"alpha", "alpha", 'f', 0.5, {0.5f}}},
         {{"pattern", GL_NEAREST, GL_CLAMP_TO_EDGE}}},
        {"pattern overlay in HSL: its image linear",
         {49},
         {{"x", "x", 'f', 1.0, {1.0f}},
          {"y", "y", 'f', 2.0, {2.0f}},
          {"alpha", "alpha", 'f', 0.5, {0.5f}},
          {"width", "width", 'f', 32.0, {32.0f}},
          {"height", "height", 'f', 24.0, {24.0f}},
          {"h", "h", 'f', 0.125, {0.125f}},
          {"s", "s", 'f', 0.375, {0.375f}},
          {"l", "l", 'f', 0.625, {0.625f}},
          {"mode", "mode", 'i', 2.5, {2}},
          {"angle", "angle", 'f', 90.0, {90.0f}},
          {"centerX", "centerX", 'f', 0.25, {0.25f}},
          {"centerY", "centerY", 'f', 0.75, {0.75f}}},
         {{"pattern", GL_LINEAR, GL_CLAMP_TO_EDGE}}},
        {"clamped stationary offset: its image linear and repeated",
         {76},
         {{"width", "width", 'f', 64.0, {64.0f}},
          {"height", "height", 'f', 48.0, {48.0f}},
          {"texwidth", "texwidth", 'f', 16.0, {16.0f}},
          {"texheight", "texheight", 'f', 12.0, {12.0f}},
          {"offsetX", "offsetX", 'f', 3.5, {3.5f}},
          {"offsetY", "offsetY", 'f', -4.5, {-4.5f}},
          {"subsampling", "subsampling", 'i', 2.25, {2}},
          {"biasX", "biasX", 'f', 0.125, {0.125f}},
          {"biasY", "biasY", 'f', -0.125, {-0.125f}}},
         {{"image", GL_LINEAR, GL_REPEAT}}},
        {"coordinate map: the second binder group, its map linear and repeated",
         {68},
         {{"offsetX", "offsetX", 'f', 0.5, {0.5f}},
          {"offsetY", "offsetY", 'f', 1.5, {1.5f}},
          {"subsample", "subsample", 'f', 2.0, {2.0f}},
          {"mode", "mode", 'i', -3.25, {-3}}},
         {{"map", GL_LINEAR, GL_REPEAT}}},
        {"image distortion: output reaches the uniform _output",
         {77},
         {{"offsetX", "offsetX", 'f', 1.0, {1.0f}},
          {"offsetY", "offsetY", 'f', 2.0, {2.0f}},
          {"scaleX", "scaleX", 'f', 0.5, {0.5f}},
          {"scaleY", "scaleY", 'f', 1.5, {1.5f}},
          {"angle", "angle", 'f', 45.0, {45.0f}},
          {"centerX", "centerX", 'f', 8.0, {8.0f}},
          {"centerY", "centerY", 'f', 4.0, {4.0f}},
          {"shiftX", "shiftX", 'f', -1.0, {-1.0f}},
          {"shiftY", "shiftY", 'f', -2.0, {-2.0f}},
          {"subsample", "subsample", 'f', 3.0, {3.0f}},
          {"texW", "texW", 'i', 16.0, {16}},
          {"texH", "texH", 'i', 8.0, {8}},
          {"mode", "mode", 'i', 1.0, {1}},
          {"output", "_output", 'i', 5.5, {5}}},
         {{"tex", GL_NEAREST, GL_CLAMP_TO_EDGE}}},
        {"flag distortion: two images, on units 2 and 3",
         {81},
         {{"angle", "angle", 'f', 30.0, {30.0f}},
          {"centerX", "centerX", 'f', 0.5, {0.5f}},
          {"centerY", "centerY", 'f', 0.25, {0.25f}},
          {"fC", "fC", 'c', colour(16, 32, 64, 255), {by(16), by(32), by(64), 1}},
          {"fFade", "fFade", 'f', 0.125, {0.125f}},
          {"gradient", "gradient", 'f', 2.5, {2.5f}},
          {"offsetX", "offsetX", 'f', 3.0, {3.0f}},
          {"offsetY", "offsetY", 'f', 4.0, {4.0f}},
          {"outputAngle", "outputAngle", 'f', 60.0, {60.0f}},
          {"overlayScaleX", "overlayScaleX", 'f', 0.75, {0.75f}},
          {"scaleX", "scaleX", 'f', 1.25, {1.25f}},
          {"scaleY", "scaleY", 'f', 1.75, {1.75f}},
          {"shiftX", "shiftX", 'f', -0.5, {-0.5f}},
          {"shiftY", "shiftY", 'f', -1.5, {-1.5f}},
          {"texH", "texH", 'i', 32.0, {32}},
          {"texW", "texW", 'i', 64.0, {64}}},
         {{"overlay", GL_LINEAR, GL_REPEAT}, {"tex", GL_LINEAR, GL_REPEAT}}},
    };
    return shaders;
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
    OneFrameSprite sprite;
    std::vector<GLuint> textures;

    void SetUp() override
    {
        ASSERT_TRUE(start_three_layer_frame(&rec, BaseColor(200, 100, 50, 255)));
        platform_before_swap = present_hook;
        sprite.use_image(solid_image(16, 16, rgba(255, 255, 255)));
    }
    void TearDown() override
    {
        if (!textures.empty())
            glDeleteTextures(GLsizei(textures.size()), textures.data());
        on_present = nullptr;
        platform_before_swap = nullptr;
        frame.reset();
        reset_image_cache();
        delete sprite.frames[0];
        GameManager::exit_sequence();
    }
    Active *make(int x, int y)
    {
        Active *a = sprite.make(x, y, TRANSPARENT);
        frame.add_object(a, 0);
        return a;
    }
    GLuint texture(unsigned char shade)
    {
        textures.push_back(plain_texture(shade));
        return textures.back();
    }
};

// Every uniform of the shader set to a value no binder gives, through
// locations asked of the program by name.
void poison(BaseShader *s, const HandShader &h)
{
    glUseProgramObjectARB(s->program);
    for (const HandUniform &u : h.uniforms) {
        GLint loc = glGetUniformLocationARB(s->program, u.glsl);
        if (u.kind == 'f')
            glUniform1fARB(loc, 999.5f);
        else if (u.kind == 'i')
            glUniform1iARB(loc, 12345);
        else
            glUniform4fARB(loc, 9.0f, 9.0f, 9.0f, 9.0f);
    }
    BaseShader::current = s;
}

// The uniforms as the program holds them against the hand-worked values
// (full) or zeros (not full).
void expect_uniforms(BaseShader *s, const HandShader &h, bool full, int effect)
{
    for (const HandUniform &u : h.uniforms) {
        GLint loc = glGetUniformLocationARB(s->program, u.glsl);
        ASSERT_NE(loc, -1) << h.what << ": " << u.glsl;
        const std::string what =
            std::string(h.what) + " (effect " + std::to_string(effect) + ") " + u.parameter;
        if (u.kind == 'f') {
            float got = -1.0f;
            glGetUniformfvARB(s->program, loc, &got);
            EXPECT_EQ(got, full ? u.want[0] : 0.0f) << what;
        } else if (u.kind == 'i') {
            GLint got = -1;
            glGetUniformivARB(s->program, loc, &got);
            EXPECT_EQ(got, full ? GLint(u.want[0]) : 0) << what;
        } else {
            float got[4] = {-1, -1, -1, -1};
            glGetUniformfvARB(s->program, loc, got);
            for (int ch = 0; ch < 4; ch++)
                EXPECT_EQ(got[ch], full ? u.want[ch] : 0.0f) << what << " channel " << ch;
        }
    }
}

TEST_F(Binders, EveryBinderUploadsItsRowThroughTheDispatch)
{
    shader_preload();
    const GLuint stale = texture(7);
    platform_begin_draw();
    for (const HandShader &h : hand_shaders()) {
        std::vector<GLuint> tex;
        for (size_t i = 0; i < h.textures.size(); i++)
            tex.push_back(texture((unsigned char)(20 + i)));
        for (int effect : h.effects) {
            SCOPED_TRACE(std::string(h.what) + ", effect " + std::to_string(effect));
            BaseShader *s = effect_table[effect].shader;
            ASSERT_NE(s, nullptr);
            Active *full = make(100, 100);
            full->set_shader(effect);
            for (const HandUniform &u : h.uniforms)
                full->shader_parameters->set(scrambled(u.parameter), u.stored);
            for (size_t i = 0; i < h.textures.size(); i++)
                full->shader_parameters->set(scrambled(h.textures[i].name), double(tex[i]));

            poison(s, h);
            for (size_t i = 0; i < h.textures.size(); i++) {
                glActiveTextureARB(GLenum(GL_TEXTURE2_ARB + i));
                glBindTexture(GL_TEXTURE_2D, stale);
            }
            glActiveTextureARB(GL_TEXTURE0_ARB);
            while (glGetError() != GL_NO_ERROR) {
            }
            full->begin_draw();
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            ASSERT_EQ(BaseShader::current, s);
            GLint active = 0;
            glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
            EXPECT_EQ(active, GL_TEXTURE0_ARB);
            const Blend b = blend_state(), want = expected_blend(effect);
            EXPECT_TRUE(b.src_rgb == want.src_rgb && b.dst_rgb == want.dst_rgb &&
                        b.src_alpha == want.src_alpha && b.dst_alpha == want.dst_alpha)
                << "blend of effect " << effect;
            expect_uniforms(s, h, true, effect);
            for (size_t i = 0; i < h.textures.size(); i++) {
                const UnitState u = unit_state(int(2 + i));
                const HandTexture &t = h.textures[i];
                EXPECT_EQ(GLuint(u.bound), tex[i]) << t.name;
                EXPECT_EQ(u.min, t.filter) << t.name;
                EXPECT_EQ(u.mag, t.filter) << t.name;
                EXPECT_EQ(u.wrap_s, t.wrap) << t.name;
                EXPECT_EQ(u.wrap_t, t.wrap) << t.name;
            }
            full->end_draw();

            // Next an object with an empty table: every value of the last
            // one is replaced by zero, every image unit emptied.
            Active *empty = make(120, 100);
            empty->set_shader(effect);
            empty->begin_draw();
            expect_uniforms(s, h, false, effect);
            for (size_t i = 0; i < h.textures.size(); i++)
                EXPECT_EQ(unit_state(int(2 + i)).bound, 0) << h.textures[i].name;
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            empty->end_draw();
        }
    }
    platform_swap_buffers();
}

float upload_from(const ShaderParameters *t, uint32_t hash);

// The four entry points the binders upload through, recorded instead of
// called; the previous pointers come back when the recorder goes.
struct GlCall {
    char kind; // 'f', 'i', 'c' (4f) or 'a' (active texture unit)
    GLint location;
    float f[4];
    GLint i;
};
std::vector<GlCall> *recorded = nullptr;

void APIENTRY record_1f(GLint loc, GLfloat v)
{
    recorded->push_back({'f', loc, {v, 0, 0, 0}, 0});
}
void APIENTRY record_1i(GLint loc, GLint v)
{
    recorded->push_back({'i', loc, {0, 0, 0, 0}, v});
}
void APIENTRY record_4f(GLint loc, GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    recorded->push_back({'c', loc, {r, g, b, a}, 0});
}
void APIENTRY record_active(GLenum unit)
{
    recorded->push_back({'a', 0, {0, 0, 0, 0}, GLint(unit)});
}

class GlRecorder
{
public:
    std::vector<GlCall> calls;
    explicit GlRecorder(bool units = true)
        : f(quill_glUniform1fARB), i(quill_glUniform1iARB), c(quill_glUniform4fARB),
          a(quill_glActiveTextureARB)
    {
        recorded = &calls;
        quill_glUniform1fARB = record_1f;
        quill_glUniform1iARB = record_1i;
        quill_glUniform4fARB = record_4f;
        if (units)
            quill_glActiveTextureARB = record_active;
    }
    ~GlRecorder()
    {
        quill_glUniform1fARB = f;
        quill_glUniform1iARB = i;
        quill_glUniform4fARB = c;
        quill_glActiveTextureARB = a;
        recorded = nullptr;
    }

private:
    PFNGLUNIFORM1FARBPROC f;
    PFNGLUNIFORM1IARBPROC i;
    PFNGLUNIFORM4FARBPROC c;
    PFNGLACTIVETEXTUREARBPROC a;
};

// The float that one set_float of hash uploads from the table.
float upload_from(const ShaderParameters *t, uint32_t hash)
{
    GlRecorder rec;
    BaseShader::set_float(t, hash, 3);
    return rec.calls.size() == 1 ? rec.calls[0].f[0] : -1.0f;
}

TEST_F(Binders, OneUploadPerParameterInRowOrder)
{
    shader_preload();
    platform_begin_draw();
    for (const HandShader &h : hand_shaders()) {
        // The table filled in reverse order, so that its order is not the
        // binder's.
        ShaderParameters *p = ShaderParameters::create();
        for (auto u = h.uniforms.rbegin(); u != h.uniforms.rend(); ++u)
            p->set(u->parameter, u->stored);
        for (int effect : h.effects) {
            SCOPED_TRACE(std::string(h.what) + ", effect " + std::to_string(effect));
            BaseShader *s = effect_table[effect].shader;
            ASSERT_NE(s, nullptr);
            glUseProgramObjectARB(s->program);
            BaseShader::current = s;
            std::vector<GlCall> calls;
            {
                GlRecorder rec;
                effect_table[effect].binder(p);
                calls = rec.calls;
            }
            const size_t n = h.uniforms.size();
            ASSERT_EQ(calls.size(), n + 2 * h.textures.size());
            for (size_t k = 0; k < n; k++) {
                const HandUniform &u = h.uniforms[k];
                const GlCall &c = calls[k];
                EXPECT_EQ(c.kind, u.kind) << u.parameter;
                EXPECT_EQ(c.location, glGetUniformLocationARB(s->program, u.glsl))
                    << "upload " << k << " is " << u.parameter;
                if (u.kind == 'f')
                    EXPECT_EQ(c.f[0], u.want[0]) << u.parameter;
                else if (u.kind == 'i')
                    EXPECT_EQ(c.i, GLint(u.want[0])) << u.parameter;
                else
                    for (int ch = 0; ch < 4; ch++)
                        EXPECT_EQ(c.f[ch], u.want[ch]) << u.parameter << " channel " << ch;
            }
            for (size_t t = 0; t < h.textures.size(); t++) {
                EXPECT_EQ(calls[n + 2 * t].kind, 'a');
                EXPECT_EQ(calls[n + 2 * t].i, GLint(GL_TEXTURE2_ARB + t)) << h.textures[t].name;
                EXPECT_EQ(calls[n + 2 * t + 1].i, GLint(GL_TEXTURE0_ARB)) << h.textures[t].name;
            }
        }
        ShaderParameters::destroy(p);
    }
    glUseProgramObjectARB(0);
    BaseShader::current = nullptr;
    platform_swap_buffers();
}

// What one stored value binds as each kind, worked out by hand.
TEST_F(Binders, ConversionTable)
{
    platform_begin_draw();
    ShaderParameters *p = ShaderParameters::create();
    const uint32_t h = hash_shader_parameter("mode");
    auto upload = [&](double v, void (*setter)(const ShaderParameters *, uint32_t, int)) {
        p->set(h, v);
        GlRecorder rec;
        setter(p, h, 5);
        EXPECT_EQ(rec.calls.size(), 1u);
        return rec.calls.empty() ? GlCall{} : rec.calls[0];
    };

    struct IntCase {
        double v;
        GLint want;
    } ints[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {2147483647.9, INT_MAX},
        {-2147483648.9, INT_MIN},
        {2147483648.0, INT_MIN}, // beyond the range: the lowest int, never the nearest end
        {3e9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {double(NAN), INT_MIN},
        {-INFINITY, INT_MIN},
    };
    for (const IntCase &c : ints) {
        GlCall call = upload(c.v, BaseShader::set_int);
        EXPECT_EQ(call.kind, 'i');
        EXPECT_EQ(call.location, 5);
        EXPECT_EQ(call.i, c.want) << c.v;
    }

    // Each byte over 255 in single precision.
    auto by = [](int b) { return float(b) / 255.0f; };
    struct ColourCase {
        double v;
        float r, g, b, a;
    } colours[] = {
        {255.0, 1, 0, 0, 0},
        {16711680.0, 0, 0, 1, 0},
        {-1.0, 1, 1, 1, 1},
        {-16777216.0, 0, 0, 0, 1},
        {4278190080.0, 0, 0, 0, 1}, // the same opaque black stored unsigned
        {-1.5, 1, 1, 1, 1},
        {287454020.0, by(68), by(51), by(34), by(17)}, // 0x11223344
        {4294967296.0 + 255.0, 1, 0, 0, 0},            // the low 32 bits
        {double(NAN), 0, 0, 0, 0},
        {1e300, 0, 0, 0, 0},
    };
    for (const ColourCase &c : colours) {
        GlCall call = upload(c.v, BaseShader::set_vec4);
        EXPECT_EQ(call.kind, 'c');
        EXPECT_EQ(call.f[0], c.r) << c.v;
        EXPECT_EQ(call.f[1], c.g) << c.v;
        EXPECT_EQ(call.f[2], c.b) << c.v;
        EXPECT_EQ(call.f[3], c.a) << c.v;
    }
    EXPECT_EQ(upload(0.1, BaseShader::set_float).f[0], 0.1f) << "the nearest single";

    // Texture names, bound for real on unit 2; binding an unused name makes
    // a texture of it, deleted again.
    struct TexCase {
        double v;
        GLuint want;
    } texs[] = {
        {7.9, 7u},
        {4294967297.0, 1u},
        {-1.0, 4294967295u},
        {2147483648.0, 2147483648u}, // no saturation at 2^31 - 1
        {double(NAN), 0u},
        {1e20, 0u}, // beyond 64 bits
    };
    for (const TexCase &c : texs) {
        p->set(h, c.v);
        BaseShader::set_image(p, h, 0);
        const GLint bound = unit_state(2).bound;
        EXPECT_EQ(GLuint(bound), c.want) << c.v;
        glActiveTextureARB(GL_TEXTURE2_ARB);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        if (c.want != 0 && glIsTexture(c.want))
            glDeleteTextures(1, &c.want);
    }
    ShaderParameters::destroy(p);

    // The lookup: found in entry 31 behind 31 other names; absent behind 32
    // others; a 33rd name is not stored at all.
    ShaderParameters *t = ShaderParameters::create();
    for (uint32_t other = 3000; other < 3031; other++)
        t->set(other, 1.0);
    t->set(h, 6.5);
    EXPECT_EQ(t->entries[31].hash, h);
    EXPECT_EQ(upload_from(t, h), 6.5f);
    ShaderParameters::destroy(t);
    t = ShaderParameters::create();
    for (uint32_t other = 3000; other < 3032; other++)
        t->set(other, 1.0);
    t->set(h, 6.5);
    EXPECT_EQ(upload_from(t, h), 0.0f);
    ShaderParameters::destroy(t);
    platform_swap_buffers();
}

TEST_F(Binders, OneImageOnBothUnitsAndTheNextPlainDrawShowsIt)
{
    // flagdistortion takes one image for both "overlay" (unit 2) and "tex"
    // (unit 3). A bind skipped because the image equals the renderer's
    // unit-0 record would leave a stale texture on a unit, and a record
    // changed by the binder would make the next plain draw of the image
    // show whatever unit 0 held.
    Image *red = solid_image(8, 8, rgba(255, 0, 0));
    Image *green = solid_image(8, 8, rgba(0, 255, 0));
    green->upload_texture();
    const GLuint stale = texture(9);
    for (int unit : {2, 3}) {
        glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
        glBindTexture(GL_TEXTURE_2D, stale);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    Render::reset_texture();

    Active *a = make(300, 300);
    a->set_shader(81);
    a->shader_parameters->set("overlay", *green);
    a->shader_parameters->set("TEX", *green);
    UnitState u2{}, u3{};
    GLint active = 0;
    auto got = draw_frame_and_read(
        3,
        [&] {
            green->draw(100, 100, BaseColor(255, 255, 255, 255), 0.0f, 1.0f, 1.0f);
            red->draw(10, 10, BaseColor(255, 255, 255, 255), 0.0f, 1.0f, 1.0f);
            a->begin_draw();
            u2 = unit_state(2);
            u3 = unit_state(3);
            glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
            a->end_draw();
            green->draw(50, 10, BaseColor(255, 255, 255, 255), 0.0f, 1.0f, 1.0f);
        },
        {{14, 14}, {54, 14}});
    EXPECT_EQ(GLuint(u2.bound), green->texture);
    EXPECT_EQ(GLuint(u3.bound), green->texture);
    EXPECT_EQ(u3.wrap_s, GL_REPEAT);
    EXPECT_EQ(u3.min, GL_LINEAR);
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(near_color(got[0], rgba(255, 0, 0), 2)) << color_text(got[0]);
    EXPECT_TRUE(near_color(got[1], rgba(0, 255, 0), 2))
        << "the plain draw after the binder shows its own image: " << color_text(got[1]);
    delete red;
    delete green;
}

// A packed colour as a table stores it: the signed 32-bit value.
double packed(int r, int g, int b, int a = 255)
{
    return double(int32_t(rgba(r, g, b, a)));
}

// One real program per binder family, drawn through the dispatch from an
// object's table, read back. The sample's programs (tools/sample/shaders)
// give each effect a formula; the values below are worked from them by hand.
// Tolerance 2 per channel; the background is (200, 100, 50).
TEST_F(Binders, RealProgramsOfEachFamilyDrawTheirParameters)
{
    struct Param {
        const char *name;
        double value;
    };
    struct Case {
        const char *what;
        int effect;
        BaseColor colour; // the white image tinted by it
        std::vector<Param> params;
        int px, py; // read at the object's place plus this
        uint32_t want;
    };
    const uint32_t bg = rgba(200, 100, 50);
    Image *blue = solid_image(4, 4, rgba(0, 0, 255));
    Image *map = solid_image(4, 4, rgba(191, 128, 0));
    const std::vector<Case> cases = {
        // 0.5 x (100, 200, 50) + 0.5 x (255, 0, 0)
        {"tint", 23, BaseColor(100, 200, 50, 255),
         {{"FTINTCOLOR", packed(255, 0, 0)}, {"fTintPower", 0.5}, {"fOriginalPower", 0.5}},
         8, 8, rgba(178, 100, 25)},
        // red x (0, 255, 0) + green x white + 128/255 x (0, 0, 255)
        {"mixer", 34, BaseColor(255, 0, 128, 255),
         {{"R", packed(0, 255, 0)}, {"g", -1.0}, {"B", packed(0, 0, 255)}}, 8, 8,
         rgba(0, 255, 128)},
        // the key colour itself is keyed out, another colour stays
        {"mask keyed", 13, BaseColor(0, 255, 0, 255), {{"fc", packed(0, 255, 0)}, {"fFade", 0.1}},
         8, 8, bg},
        {"mask kept", 13, BaseColor(255, 0, 0, 255), {{"fc", packed(0, 255, 0)}, {"fFade", 0.1}},
         8, 8, rgba(255, 0, 0)},
        // mode 0.7 is 0: remove the near colour; 1.9 is 1: keep only it
        {"ink remove", 50, BaseColor(0, 0, 255, 255),
         {{"color", packed(0, 0, 255)}, {"threshold", 0.05}, {"mode", 0.7}}, 8, 8, bg},
        {"ink keep", 50, BaseColor(0, 0, 255, 255),
         {{"COLOR", packed(0, 0, 255)}, {"threshold", 0.05}, {"Mode", 1.9}}, 8, 8,
         rgba(0, 0, 255)},
        // grey (200 + 100 + 0) / 3 = 100, plus 0.2 x 255
        {"bright sat", 52, BaseColor(200, 100, 0, 255), {{"brightness", 0.2}, {"saturation", 0.0}},
         8, 8, rgba(151, 151, 151)},
        // a circle of radius 4 about the middle hides the left edge...
        {"circle", 56, BaseColor(0, 255, 0, 255), {{"x", 8}, {"y", 8}, {"r", 4}, {"s", 0}}, 1, 8,
         bg},
        {"circle middle", 56, BaseColor(0, 255, 0, 255), {{"x", 8}, {"y", 8}, {"r", 4}, {"s", 0}},
         8, 8, rgba(0, 255, 0)},
        // ...which a second circle there shows again, enable2nd 0.5 being 0
        {"circle second", 56, BaseColor(0, 255, 0, 255),
         {{"x", 8}, {"y", 8}, {"r", 4}, {"enable2nd", 1}, {"X2", 1.5}, {"y2", 8}, {"r2", 2}},
         1, 8, rgba(0, 255, 0)},
        {"circle second off", 56, BaseColor(0, 255, 0, 255),
         {{"x", 8}, {"y", 8}, {"r", 4}, {"enable2nd", 0.5}, {"X2", 1.5}, {"y2", 8}, {"r2", 2}},
         1, 8, bg},
        // (c - 0.5) x 0.5 + 0.5 - 0.1 for (200, 100, 0)
        {"brightness contrast", 80, BaseColor(200, 100, 0, 255),
         {{"fBrightness", -0.1}, {"fContrast", 0.5}}, 8, 8, rgba(138, 88, 38)},
    };
    std::vector<std::pair<int, int>> at;
    int n = 0;
    for (const Case &c : cases) {
        Active *a = make(20 + 24 * n, 20);
        a->blend_color = c.colour;
        a->set_shader(c.effect);
        for (const Param &p : c.params)
            a->shader_parameters->set(p.name, p.value);
        at.push_back({20 + 24 * n + c.px, 20 + c.py});
        n++;
    }
    // Images as parameters: the pattern laid over half (the white image
    // mixed halfway to blue), and the map sending every pixel of a red and
    // green image to its green right half.
    Active *pattern = make(20, 60);
    pattern->set_shader(30);
    pattern->shader_parameters->set("Pattern", *blue);
    pattern->shader_parameters->set("width", 4.0);
    pattern->shader_parameters->set("height", 4.0);
    pattern->shader_parameters->set("alpha", 0.5);
    at.push_back({28, 68});
    Image *halves = solid_image(16, 16, rgba(255, 0, 0));
    for (int y = 0; y < 16; y++)
        for (int x = 8; x < 16; x++)
            memcpy(halves->pixels + (y * 16 + x) * 4, "\x00\xff\x00\xff", 4);
    OneFrameSprite halves_sprite;
    halves_sprite.use_image(halves);
    Active *mapped = halves_sprite.make(60, 60, TRANSPARENT);
    frame.add_object(mapped, 0);
    mapped->set_shader(68);
    mapped->shader_parameters->set("MAP", *map);
    at.push_back({62, 68});

    auto got = draw_frame_and_read(3, nullptr, at);
    ASSERT_EQ(got.size(), cases.size() + 2);
    for (size_t i = 0; i < cases.size(); i++)
        EXPECT_TRUE(near_color(got[i], cases[i].want, 2))
            << cases[i].what << ": " << color_text(got[i]) << ", not " << color_text(cases[i].want);
    EXPECT_TRUE(near_color(got[cases.size()], rgba(128, 128, 255), 2))
        << "pattern: " << color_text(got[cases.size()]);
    EXPECT_TRUE(near_color(got[cases.size() + 1], rgba(0, 255, 0), 2))
        << "coordinate map: " << color_text(got[cases.size() + 1]);
    frame.reset();
    delete halves;
    delete blue;
    delete map;
}

} // namespace
