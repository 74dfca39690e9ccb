// Animated objects drawn under Xvfb with Mesa: an effect id selects its
// program and blend, opaque sprites draw without blending, a rotated draw
// goes through the smoothing texture shader, and replacing a frame image
// reaches every instance of the type. Read-back tolerance: 2 per channel.
#include "base/gametest.h"
#include "base/spritetest.h"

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
#include <stb_image_write.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace
{

class ActiveDraw : public ::testing::Test
{
protected:
    GameFolder folder;
    RecordingFrameData rec;
    Frames &frame = static_frames;
    OneFrameSprite sprite;

    void SetUp() override
    {
        ASSERT_TRUE(start_three_layer_frame(&rec, BaseColor(200, 100, 50, 255)));
        platform_before_swap = present_hook;
    }
    void TearDown() override
    {
        on_present = nullptr;
        platform_before_swap = nullptr;
        frame.reset();
        reset_image_cache();
        delete sprite.frames[0];
        GameManager::exit_sequence();
    }
    void use_image(Image *img)
    {
        sprite.use_image(img);
    }
    Active *make(int x, int y, uint8_t active_flags = TRANSPARENT, bool add = true)
    {
        Active *a = sprite.make(x, y, active_flags);
        if (add)
            frame.add_object(a, 0);
        return a;
    }
    // Draws the frame, then fn, and reads the given view pixels (y from the
    // top) from the presented picture.
    std::vector<uint32_t> draw_and_read(std::function<void()> fn,
                                        const std::vector<std::pair<int, int>> &at)
    {
        return draw_frame_and_read(3, fn, at);
    }
};

TEST_F(ActiveDraw, EffectIdSelectsProgramAndBlend)
{
    use_image(solid_image(20, 20, rgba(255, 255, 255)));
    struct Case {
        int effect;
        BaseShader *program;
        int status;
        uint32_t want;
    };
    // Sprite colour (40, 80, 120) over the background (200, 100, 50).
    const Case cases[] = {
        {0, &texture_shader, 0, rgba(40, 80, 120)},
        {32, &texture_shader, 1, rgba(240, 180, 170)}, // additive
        {20, &subtract_shader, 2, rgba(169, 69, 26)},  // darken: d - s * d
        {21, &invert_shader, 0, rgba(40, 80, 120)},    // begun with the object
        {110, &texture_shader, 1, rgba(31, 31, 24)},   // multiply
    };
    for (const Case &c : cases) {
        Active *a = make(10, 10, TRANSPARENT, false);
        a->blend_color = BaseColor(40, 80, 120, 255);
        a->set_shader(c.effect);
        EXPECT_NE(a->shader_parameters, nullptr);
        BaseShader *used = nullptr;
        int status = -1;
        auto got = draw_and_read(
            [&] {
                BaseShader::current = nullptr;
                a->draw();
                used = BaseShader::current;
                status = blend_status;
                EXPECT_EQ(render_data.effect, 0) << "released after the draw";
                // A plain draw after it blends normally again.
                Render::draw_tex(50, 10, 70, 30, BaseColor(0, 0, 0, 128),
                                 Render::white_tex);
            },
            {{20, 20}, {60, 20}});
        EXPECT_EQ(used, c.program) << "effect " << c.effect;
        EXPECT_EQ(status, c.status) << "effect " << c.effect;
        EXPECT_TRUE(near_color(got[0], c.want, 2))
            << "effect " << c.effect << ": " << color_text(got[0]);
        EXPECT_TRUE(near_color(got[1], rgba(100, 50, 25), 2))
            << "after effect " << c.effect << ": " << color_text(got[1]);
        a->dealloc();
    }
}

GLint unit1_texture()
{
    GLint bound = -1;
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    return bound;
}

TEST_F(ActiveDraw, BeginDrawBindsTheObjectsParametersAndScreenBox)
{
    use_image(solid_image(20, 20, rgba(255, 255, 255)));
    Active *a = make(30, 30);
    platform_begin_draw();
    a->begin_draw();
    EXPECT_EQ(render_data.effect, 0) << "nothing without an effect";

    a->set_shader(22);
    a->shader_parameters->set("fhue", 0.25);
    a->begin_draw();
    EXPECT_EQ(render_data.effect, 22);
    ASSERT_EQ(BaseShader::current, &hue_shader);
    float v = -1.0f;
    glGetUniformfvARB(hue_shader.program, HueShader::fHue, &v);
    EXPECT_EQ(v, 0.25f) << "the object's own table";
    a->end_draw();
    EXPECT_EQ(render_data.effect, 0);

    // A background shader copies the screen under the object to unit 1;
    // with no object there is nothing to copy.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    render_data.effect = 24;
    shader_set_effect(24, static_cast<FrameObject *>(nullptr), 20, 20);
    EXPECT_EQ(unit1_texture(), 0);
    a->set_shader(24);
    a->begin_draw();
    EXPECT_EQ(BaseShader::current, &overlayalpha_shader);
    EXPECT_NE(render_data.back_tex, 0u);
    EXPECT_EQ(unit1_texture(), GLint(render_data.back_tex));
    a->end_draw();
    platform_swap_buffers();
}

TEST_F(ActiveDraw, OpaqueSpritesDrawWithoutBlending)
{
    use_image(solid_image(20, 20, rgba(255, 0, 0, 128)));
    make(10, 10, 0);
    make(50, 10, TRANSPARENT);
    Active *faded = make(90, 10, 0);
    faded->blend_color.a = 254;
    Active *effect = make(130, 10, 0);
    effect->set_shader(21);
    auto got = draw_and_read(nullptr, {{20, 20}, {60, 20}, {100, 20}, {140, 20}});
    // Half-transparent red over (200, 100, 50), or written as it is.
    const uint32_t mixed = rgba(228, 50, 25);
    EXPECT_TRUE(near_color(got[0], rgba(255, 0, 0), 2)) << color_text(got[0]);
    EXPECT_TRUE(near_color(got[1], mixed, 2))
        << "blending is back on: " << color_text(got[1]);
    EXPECT_TRUE(near_color(got[2], mixed, 2)) << "alpha below 255 blends";
    EXPECT_TRUE(near_color(got[3], mixed, 2)) << "an effect blends";
}

TEST_F(ActiveDraw, RotatedDrawUsesTheTextureShaderAtTheRendererScale)
{
    use_image(solid_image(20, 10, rgba(255, 255, 255)));
    Active *a = make(100, 100, TRANSPARENT, false);
    a->blend_color = BaseColor(0, 200, 0, 255);
    a->set_angle(90.0f, 0);
    BaseShader *used = nullptr;
    auto got = draw_and_read(
        [&] {
            a->draw();
            used = BaseShader::current;
        },
        {{105, 90}, {115, 105}});
    EXPECT_EQ(used, &tuvotexture_shader);
    EXPECT_EQ(a->effect, 0) << "the object keeps no effect of its own";
    ASSERT_NE(a->shader_parameters, nullptr);
    EXPECT_EQ(a->shader_parameters->get(hash_shader_parameter("scale_factor")), 1.0);
    // Turned counter-clockwise about (100, 100): x 100..110, y 80..100.
    EXPECT_TRUE(near_color(got[0], rgba(0, 200, 0), 2)) << color_text(got[0]);
    EXPECT_TRUE(near_color(got[1], rgba(200, 100, 50), 2)) << color_text(got[1]);
    a->dealloc();
}

TEST_F(ActiveDraw, LoadReplacesTheFrameOfEveryInstance)
{
    Image *old = solid_image(8, 8, rgba(255, 255, 255));
    old->flags |= Image::KEEP;
    use_image(old);
    Active *a = make(20, 20);
    Active *b = make(60, 20);
    ASSERT_EQ(b->image, old);

    mkdir("Data", 0755);
    std::vector<uint32_t> px(4 * 6, rgba(0, 0, 255));
    ASSERT_TRUE(stbi_write_png("Data/blue.png", 4, 6, 4, px.data(), 16));

    // Out of range or unreadable: the frame stays.
    a->load("Data/blue.png", 1, 0, 0, 0, 0, 0, 0);
    a->load("Data/blue.png", 0, 32, 0, 0, 0, 0, 0);
    a->load("Data/blue.png", 0, 0, 1, 0, 0, 0, 0);
    a->load("Data/missing.png", 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(sprite.frames[0], old);

    a->load("Data/blue.png", 0, 0, 0, 100000, 0, 3, 110000);
    Image *img = sprite.frames[0];
    ASSERT_NE(img, old);
    EXPECT_EQ(a->image, img);
    EXPECT_EQ(b->image, img) << "every instance of the type";
    EXPECT_EQ(img->hotspot_x, 2);
    EXPECT_EQ(img->hotspot_y, 0);
    EXPECT_EQ(img->action_x, 3);
    EXPECT_EQ(img->action_y, 6);
    EXPECT_NE(img->texture, 0u);
    EXPECT_NE(img->pixels, nullptr) << "readable like the image it replaced";
    EXPECT_EQ(b->collision.hotspot_x, 2);

    auto got = draw_and_read(nullptr, {{19, 22}, {59, 22}, {23, 22}});
    EXPECT_TRUE(near_color(got[0], rgba(0, 0, 255))) << color_text(got[0]);
    EXPECT_TRUE(near_color(got[1], rgba(0, 0, 255))) << color_text(got[1]);
    EXPECT_TRUE(near_color(got[2], rgba(200, 100, 50))) << "4 wide from x - 2";
    sprite.frames[0] = old; // the cache owns the loaded one
}

} // namespace
