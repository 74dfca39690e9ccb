// Shader programs and the effect dispatch under Xvfb with Mesa: every program
// of the sample builds and keeps every uniform of its class; the blend modes
// of the rows that need no object, by read-back; the binders' uniforms and
// texture units. Read-back tolerance: 2 per channel (blends round either way).
#include "gametest.h"

#include "generated/frame1_1.h"
#include "generated/shaders.h"
#include "platform_display.h"
#include "render.h"
#include "run.h"
#include "shaderparams.h"
#include "shadertables.h"

#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace
{

using shadertables::tsv_rows;

class Effects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameManager::init();
        static_frames.data = &rec;
        platform_before_swap = present_hook;
        static_frames.set_background_color(BaseColor(200, 100, 50, 255));
    }
    void TearDown() override
    {
        on_present = nullptr;
        platform_before_swap = nullptr;
        GameManager::exit_sequence();
    }
    // Draws a white rectangle in colour c through effect id over the frame
    // background, then a plain one beside it; reads both.
    std::vector<uint32_t> draw_effect(int id, BaseColor c)
    {
        std::vector<uint32_t> got;
        on_present = [&] {
            got = {read_pixel_top(20, 20, 480) | 0xFF000000u,
                   read_pixel_top(60, 20, 480) | 0xFF000000u};
        };
        platform_begin_draw();
        Render::scaler = 1.0f;
        static_frames.draw(2);
        render_data.effect = id;
        shader_set_effect(id, static_cast<FrameObject *>(nullptr), 0, 0);
        Render::draw_tex(10, 10, 40, 40, c, Render::white_tex);
        render_data.effect = 0;
        Render::draw_tex(50, 10, 80, 40, BaseColor(0, 0, 0, 128), Render::white_tex);
        platform_swap_buffers();
        return got;
    }
    GameFolder folder;
    RecordingFrameData rec;
};

TEST_F(Effects, EveryProgramBuildsWithItsUniforms)
{
    shader_preload();
    EXPECT_FALSE(folder.log.contains("Compile error")) << folder.log.text();
    EXPECT_FALSE(folder.log.contains("Linker failure")) << folder.log.text();

    // Every uniform under its GLSL name, every sampler under its own.
    std::map<std::string, std::vector<std::string>> uniforms;
    for (const auto &col : tsv_rows("shader_uniforms.tsv")) {
        ASSERT_EQ(col.size(), 4u);
        uniforms[col[0]].push_back(col[2]);
    }
    int i = 0;
    for (const auto &col : tsv_rows("shaders.tsv")) {
        ASSERT_EQ(col.size(), 7u);
        BaseShader *s = all_shaders[i++];
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->id, uint32_t(std::stoul(col[2]))) << col[0];
        std::vector<std::string> names = uniforms[col[0]];
        if (col[4] != "-") {
            std::istringstream list(col[4]);
            std::string w;
            while (std::getline(list, w, ','))
                names.push_back(w.substr(0, w.find(':')));
        }
        for (const std::string &n : names)
            EXPECT_NE(glGetUniformLocationARB(s->program, n.c_str()), -1)
                << col[0] << " " << n;
    }
    EXPECT_EQ(i, 110);
    EXPECT_EQ(all_shaders[110], nullptr);
    EXPECT_NE(HueShader::fHue, -1) << "locations land in the class statics";
    EXPECT_NE(BackgroundDistortionShader::output, -1);
}

TEST_F(Effects, BlendModesOfTheRowsWithoutObject)
{
    const uint32_t normal = rgba(100, 50, 25); // black at half alpha over the background
    struct Case {
        int id;
        BaseColor color;
        uint32_t want;
    } cases[] = {
        {20, BaseColor(128, 64, 255, 255), rgba(100, 75, 0)},   // dst - src x dst
        {32, BaseColor(40, 80, 100, 128), rgba(220, 140, 100)}, // dst + src x alpha
        {108, BaseColor(40, 80, 100, 128), rgba(180, 60, 0)},   // dst - src x alpha
        {109, BaseColor(40, 80, 100, 128), rgba(160, 20, 0)},   // dst - src
        {110, BaseColor(128, 255, 0, 255), rgba(100, 100, 0)},  // dst x src
        {114, BaseColor(40, 80, 100, 128),
         rgba(140, 130, 125)},                 // src + dst x (1 - alpha)
        {28, BaseColor(0, 0, 0, 128), normal}, // selects nothing
    };
    for (const Case &c : cases) {
        auto got = draw_effect(c.id, c.color);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_TRUE(near_color(got[0], c.want, 2)) << c.id << " " << color_text(got[0]);
        EXPECT_TRUE(near_color(got[1], normal, 2))
            << c.id << ": the next plain draw blends normally " << color_text(got[1]);
        EXPECT_EQ(blend_status, 0);
    }
}

TEST_F(Effects, BinderSetsUniformsAndTextureUnits)
{
    platform_begin_draw();
    ShaderParameters *p = ShaderParameters::create();
    p->set("fhue", 0.25);
    ShaderData data = {p, 10, 10, 50, 50};
    render_data.effect = 22;
    shader_set_effect(22, &data, 40, 40);
    ASSERT_EQ(BaseShader::current, &hue_shader);
    float v = -1.0f;
    glGetUniformfvARB(hue_shader.program, HueShader::fHue, &v);
    EXPECT_EQ(v, 0.25f);

    // A missing name reads 0; a packed colour splits red from the low byte.
    ShaderParameters *q = ShaderParameters::create();
    q->set("fTintColor", double(BaseColor(255, 0, 51, 102).get_int()));
    q->set("fTintPower", 1.5);
    data.params = q;
    shader_set_effect(23, &data, 40, 40);
    float c[4];
    glGetUniformfvARB(tint_shader.program, TintShader::fTintColor, c);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_EQ(c[2], 0.2f);
    EXPECT_EQ(c[3], 0.4f);
    glGetUniformfvARB(tint_shader.program, TintShader::fOriginalPower, &v);
    EXPECT_EQ(v, 0.0f);

    // A texture parameter of a repeating class lands on unit 2 with linear
    // filters and repeat; unit 0 keeps what the renderer's record says (the
    // background copy of this class binds the copy through the record).
    GLuint tex;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    unsigned char px[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    Render::reset_texture();
    Render::bind_texture(Render::white_tex);
    ShaderParameters *r = ShaderParameters::create();
    r->set("image", double(tex));
    data.params = r;
    shader_set_effect(39, &data, 40, 40);
    EXPECT_EQ(render_data.last_tex, render_data.back_tex);
    GLint active = 0, bound = 0, wrap = 0, filter = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), render_data.last_tex);
    glActiveTextureARB(GL_TEXTURE2_ARB);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_EQ(GLuint(bound), tex);
    EXPECT_EQ(wrap, GL_REPEAT);
    EXPECT_EQ(filter, GL_LINEAR);
    render_data.effect = 0;
    platform_swap_buffers();
    glDeleteTextures(1, &tex);
    for (ShaderParameters *t : {p, q, r})
        ShaderParameters::destroy(t);
}

TEST_F(Effects, OutputParameterReachesTheUnderscoredUniform)
{
    // The binders look "output" up and upload it to the program's "_output";
    // a value kept only under "_output" is not theirs. innerglowmask's
    // "mode" is an int uniform.
    platform_begin_draw();
    struct Case {
        int effect;
        BaseShader *shader;
        const int *location;
        const char *name;
        double value;
        int want;
    } cases[] = {
        {51, &backgrounddistortion_shader, &BackgroundDistortionShader::output, "_output", 7.0, 0},
        {51, &backgrounddistortion_shader, &BackgroundDistortionShader::output, "output", 7.0, 7},
        {51, &backgrounddistortion_shader, &BackgroundDistortionShader::output, "OUTPUT", -3.9, -3},
        {77, &imagedistortion_shader, &ImageDistortionShader::output, "_output", 5.0, 0},
        {77, &imagedistortion_shader, &ImageDistortionShader::output, "output", 5.0, 5},
        {88, &innerglowmask_shader, &innerglowmaskShader::mode, "mode", 2.75, 2},
    };
    for (const Case &c : cases) {
        ShaderParameters *p = ShaderParameters::create();
        p->set(c.name, c.value);
        ShaderData data = {p, 10, 10, 50, 50};
        render_data.effect = c.effect;
        shader_set_effect(c.effect, &data, 40, 40);
        ASSERT_EQ(BaseShader::current, c.shader);
        ASSERT_NE(*c.location, -1) << c.effect;
        GLint got = 12345;
        glGetUniformivARB(c.shader->program, *c.location, &got);
        EXPECT_EQ(got, c.want) << c.effect << " " << c.name;
        ShaderParameters::destroy(p);
    }
    EXPECT_EQ(glGetUniformLocationARB(backgrounddistortion_shader.program, "_output"),
              BackgroundDistortionShader::output);
    EXPECT_EQ(glGetUniformLocationARB(imagedistortion_shader.program, "_output"),
              ImageDistortionShader::output);
    render_data.effect = 0;
    platform_swap_buffers();
}

TEST_F(Effects, WildParameterValuesBindDefinedIntegers)
{
    // Parameter tables hold doubles from the events and scripts; NaN and
    // values beyond an int match no int, so they bind the lowest one.
    platform_begin_draw();
    shader_preload();
    ShaderParameters *p = ShaderParameters::create();
    const uint32_t mode = hash_shader_parameter("mode");
    struct IntCase {
        double value;
        GLint want;
    } ints[] = {{NAN, INT_MIN}, {1e10, INT_MIN}, {-1e300, INT_MIN}, {-2.9, -2}, {7.9, 7}};
    glUseProgramObjectARB(lightcutout_shader.program);
    BaseShader::current = &lightcutout_shader;
    for (const IntCase &c : ints) {
        p->set(mode, c.value);
        BaseShader::set_int(p, mode, LightCutoutShader::mode);
        GLint got = 12345;
        glGetUniformivARB(lightcutout_shader.program, LightCutoutShader::mode, &got);
        EXPECT_EQ(got, c.want) << c.value;
    }

    // A packed colour keeps its low 32 bits, also when negative; NaN is 0.
    const uint32_t tint = hash_shader_parameter("fTintColor");
    struct ColorCase {
        double value;
        float r, a;
    } colors[] = {{-1.0, 1.0f, 1.0f}, {NAN, 0.0f, 0.0f}, {4294967296.0 + 255.0, 1.0f, 0.0f}};
    glUseProgramObjectARB(tint_shader.program);
    BaseShader::current = &tint_shader;
    for (const ColorCase &c : colors) {
        p->set(tint, c.value);
        BaseShader::set_vec4(p, tint, TintShader::fTintColor);
        float got[4] = {-1, -1, -1, -1};
        glGetUniformfvARB(tint_shader.program, TintShader::fTintColor, got);
        EXPECT_EQ(got[0], c.r) << c.value;
        EXPECT_EQ(got[3], c.a) << c.value;
    }

    // Texture names wrap to their low 32 bits like colours; NaN is none.
    // 10^12 = 232 x 2^32 + 3567587328.
    const uint32_t image = hash_shader_parameter("image");
    struct TexCase {
        double value;
        GLuint want;
    } texs[] = {{-5.0, 4294967291u}, {double(NAN), 0u}, {1e12, 3567587328u}};
    for (const TexCase &c : texs) {
        p->set(image, c.value);
        BaseShader::set_image(p, image, 0);
        glActiveTextureARB(GL_TEXTURE2_ARB);
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        EXPECT_EQ(GLuint(bound), c.want) << c.value;
        // Binding an unused name made a texture of it.
        if (c.want != 0)
            glDeleteTextures(1, &c.want);
    }
    glUseProgramObjectARB(0);
    BaseShader::current = nullptr;
    platform_swap_buffers();
    ShaderParameters::destroy(p);
}

TEST_F(Effects, ProgramSwitchesOnlyOnChange)
{
    platform_begin_draw();
    BaseShader::current = nullptr;
    shader_set_texture();
    EXPECT_EQ(BaseShader::current, &texture_shader);
    GLint prog = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &prog);
    EXPECT_EQ(GLuint(prog), texture_shader.program);
    // Effect 28 keeps whatever was current.
    render_data.effect = 28;
    shader_set_effect(28, static_cast<FrameObject *>(nullptr), 0, 0);
    EXPECT_EQ(BaseShader::current, &texture_shader);
    render_data.effect = 0;
    platform_swap_buffers();
}

} // namespace
