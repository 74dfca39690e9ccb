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
#include "picturecache.h"
#include "platform_display.h"
#include "render.h"
#include "run.h"
#include "shaderparams.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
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
        set_kept_pictures(true);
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

// Three images and a sprite type of each for a crowd: image 0 tells its
// texels apart, image 1 has clear, half and full alpha, image 2 is one
// colour.
class ActiveCrowd : public ActiveDraw
{
protected:
    Image *images[3] = {};
    OneFrameSprite more[2];

    void SetUp() override
    {
        ActiveDraw::SetUp();
        images[0] = solid_image(8, 8, 0);
        for (int i = 0; i < 64; i++) {
            const uint32_t c = rgba(30 * (i % 8), 30 * (i / 8), 200, 255);
            memcpy(images[0]->pixels + i * 4, &c, 4);
        }
        images[1] = solid_image(6, 10, 0);
        for (int i = 0; i < 60; i++) {
            const uint32_t c = rgba(250, 40 * (i % 6), 20, (i % 3) * 127);
            memcpy(images[1]->pixels + i * 4, &c, 4);
        }
        images[2] = solid_image(3, 3, rgba(90, 250, 120, 255));
        use_image(images[0]);
        more[0].use_image(images[1]);
        more[1].use_image(images[2]);
    }
    void TearDown() override
    {
        for (OneFrameSprite &m : more)
            delete m.frames[0];
        ActiveDraw::TearDown();
    }
    // A sprite of image which, not yet in the frame.
    Active *make_of(uint32_t which, int x, int y, uint8_t active_flags)
    {
        return which == 0 ? make(x, y, active_flags, false)
                          : more[which - 1].make(x, y, active_flags);
    }
    // The top left W x H pixels of the presented picture, rows from the
    // bottom, drawn by the frame and then by fn.
    std::vector<uint32_t> read_all(int W, int H, std::function<void()> fn)
    {
        std::vector<uint32_t> got(size_t(W) * H);
        on_present = [&] {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 480 - H, W, H, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
        };
        platform_begin_draw();
        Render::scaler = 1.0f;
        frame.draw(3);
        if (fn)
            fn();
        platform_swap_buffers();
        on_present = nullptr;
        return got;
    }
    // The same, the sprites hidden from the layer and drawn one by one in
    // ring order over the bare background.
    std::vector<uint32_t> one_by_one(const std::vector<Active *> &sprites, int W, int H)
    {
        for (Active *a : sprites)
            a->set_visible(false);
        auto got = read_all(W, H, [&] {
            Layer &layer = frame.layers[0];
            for (FrameObject *o = layer.instances.back(); o != layer.instances.end();
                 o = o->next)
                o->draw();
        });
        for (Active *a : sprites)
            a->set_visible(true);
        return got;
    }
    static void expect_same(const std::vector<uint32_t> &got, const std::vector<uint32_t> &want,
                            int W, int H, const char *what)
    {
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < got.size(); i++)
            if (got[i] != want[i] && differ++ == 0)
                first = i;
        EXPECT_EQ(differ, 0u) << what << ": first at x " << first % W << ", y "
                              << H - 1 - int(first / W) << ": " << color_text(got[first])
                              << " wanted " << color_text(want[first]);
    }
};

// A picture of many sprites of three images, overlapping at many depths,
// tinted, half transparent, scaled, rotated and with an effect among them,
// drawn by the layer (plain sprites in runs of quads) and then drawn again
// sprite by sprite in ring order over the bare background: the two
// pictures are the same to the bit, also after the order changed.
TEST_F(ActiveCrowd, RunsOfSpritesDrawAsTheSpritesOneByOne)
{
    images[0]->hotspot_x = 2;
    images[0]->hotspot_y = 3;

    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const float scales[] = {1.0f, 1.0f, 0.37f, 2.0f, 0.5f};
    std::vector<Active *> sprites;
    // Mostly runs of one image; the rotated and the effect sprite stand on
    // the sprite before them, in the middle of a run.
    const int odd[3] = {100, 300, 400};
    for (int i = 0; i < 600; i++) {
        const uint32_t which = next(8) == 0 ? next(3) : uint32_t(i / 30 % 3);
        int x = int(next(240)), y = int(next(180));
        if (std::count(odd, odd + 3, i) != 0) {
            x = sprites.back()->x;
            y = sprites.back()->y;
        }
        const uint8_t flags = (which == 1 || next(2) == 0) ? TRANSPARENT : 0;
        Active *a = make_of(which, x, y, flags);
        frame.add_object(a, 0);
        if (next(3) == 0)
            a->blend_color =
                BaseColor(uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)),
                          next(2) ? 255 : uint8_t(60 + next(190)));
        a->x_scale = scales[next(5)];
        a->y_scale = scales[next(5)];
        sprites.push_back(a);
    }
    sprites[odd[0]]->angle = 30.0f;
    sprites[odd[1]]->angle = 90.0f;
    sprites[odd[2]]->set_shader(21);
    // Outside the crowd: image 0 at 1:1, and image 2 scaled past its size.
    Active *plain = make(400, 40, 0);
    Active *wide = more[1].make(400, 100, 0);
    frame.add_object(wide, 0);
    wide->x_scale = 2.5f;
    wide->blend_color = BaseColor(255, 128, 0);
    sprites.push_back(plain);
    sprites.push_back(wide);

    const int W = 460, H = 200;
    auto at = [&](const std::vector<uint32_t> &pic, int x, int y) {
        return pic[size_t(H - 1 - y) * W + x] | 0xFF000000u;
    };

    std::vector<uint32_t> runs = read_all(W, H, nullptr);
    expect_same(runs, one_by_one(sprites, W, H), W, H, "as made");
    // Texel (3, 4) of image 0 lies at its hotspot (2, 3) plus (1, 1); image
    // 2 tinted, 3 x 2.5 rounded to 8 wide from x 400.
    EXPECT_EQ(at(runs, 401, 41), rgba(90, 120, 200));
    EXPECT_EQ(at(runs, 406, 101), rgba(90, 125, 0));
    EXPECT_EQ(at(runs, 409, 101), rgba(200, 100, 50)) << "past the scaled width";

    // Drawn twice, so that the second draw follows a draw of the same
    // objects in the old order.
    read_all(W, H, nullptr);
    for (size_t i = 0; i < sprites.size(); i += 7)
        sprites[i]->move_front();
    for (size_t i = 3; i < sprites.size(); i += 11)
        sprites[i]->move_back();
    runs = read_all(W, H, nullptr);
    expect_same(runs, one_by_one(sprites, W, H), W, H, "reordered");
}

// A run leaves out of its quads what later opaque texels of it hide and
// what is transparent: a dense crowd of one picture (an opaque disc, a half
// transparent ring, clear corners), unscaled, in runs of a hundred drawn
// blended and a hundred opaque, some tinted half transparent (they hide
// nothing), some over the picture's edges, is the same to the bit as the
// crowd drawn sprite by sprite, before and after every sprite moved.
TEST_F(ActiveCrowd, WhatLaterSpritesOfARunHideIsLeftOutAndThePictureStaysTheSame)
{
    const int size = 13;
    Image *disc = solid_image(size, size, 0);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size, d = dx * dx + dy * dy;
            const uint8_t alpha = d <= 81 ? 255 : d <= 169 ? 140 : 0;
            const uint32_t c = rgba(uint8_t(20 * x), uint8_t(250 - 15 * y), 90, alpha);
            memcpy(disc->pixels + (y * size + x) * 4, &c, 4);
        }
    disc->hotspot_x = 6;
    disc->hotspot_y = 4;
    use_image(disc);
    uint32_t seed = 99;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    std::vector<Active *> sprites;
    for (int i = 0; i < 1200; i++) {
        const uint8_t flags = i / 100 % 2 ? 0 : TRANSPARENT;
        Active *a = make(int(next(130)) - 6, int(next(90)) - 6, flags, false);
        frame.add_object(a, 0);
        if (next(4) == 0)
            a->blend_color = BaseColor(uint8_t(next(256)), 200, uint8_t(next(256)),
                                       next(2) ? 255 : uint8_t(40 + next(200)));
        sprites.push_back(a);
    }
    const int W = 140, H = 100;
    expect_same(read_all(W, H, nullptr), one_by_one(sprites, W, H), W, H, "as made");
    for (Active *a : sprites)
        a->set_position(a->x + 3, a->y + 1);
    expect_same(read_all(W, H, nullptr), one_by_one(sprites, W, H), W, H, "moved");
}

// A crowd of sprites on the first layer, drawn through its kept picture,
// is the same to the bit as the crowd drawn anew, and so after each kind
// of change: the first draw after it is a fresh one, and once the picture
// is kept again it is the new one.
TEST_F(ActiveCrowd, AKeptPictureOfTheLayersIsTheirPictureDrawnAnew)
{

    uint32_t seed = 777;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const float scales[] = {1.0f, 0.37f, 2.0f};
    std::vector<Active *> sprites;
    for (int i = 0; i < 1500; i++) {
        const uint32_t which = uint32_t(i / 40 % 3);
        const int x = int(next(800)), y = int(next(440));
        const uint8_t flags = (which == 1 || next(2) == 0) ? TRANSPARENT : 0;
        Active *a = make_of(which, x, y, flags);
        frame.add_object(a, 0);
        if (next(3) == 0)
            a->blend_color = BaseColor(uint8_t(next(256)), uint8_t(next(256)),
                                       uint8_t(next(256)), next(2) ? 255 : uint8_t(100));
        a->x_scale = a->y_scale = scales[next(3)];
        sprites.push_back(a);
    }
    // On the layer above: drawn anew over the kept picture.
    Active *above = more[0].make(300, 200, TRANSPARENT);
    frame.add_object(above, 1);

    float scale = 1.0f;
    auto read = [&](bool kept) {
        set_kept_pictures(kept);
        std::vector<uint32_t> got(size_t(854) * 480);
        on_present = [&] {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, 854, 480, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
        };
        platform_begin_draw();
        Render::scaler = scale;
        frame.draw(3);
        platform_swap_buffers();
        Render::scaler = 1.0f;
        on_present = nullptr;
        set_kept_pictures(true);
        return got;
    };
    auto differ = [](const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); i++)
            n += a[i] != b[i];
        return n;
    };
    // Draws until the kept picture is drawn (it is kept after two equal
    // draws, or more after a stale one); that picture.
    auto kept_again = [&](const char *what) {
        const uint64_t before = kept_picture_draws();
        std::vector<uint32_t> got;
        for (int i = 0; i < 8 && kept_picture_draws() == before; i++)
            got = read(true);
        EXPECT_GT(kept_picture_draws(), before) << what << ": the picture was never kept";
        return got;
    };

    Image *replaced = solid_image(8, 8, rgba(10, 20, 30, 255));
    replaced->flags |= Image::KEEP;
    enum How { KEPT, MENDED, ANEW };
    struct Case {
        const char *what;
        std::function<void()> change;
        // How the first draw after it comes: the kept picture as it is, the
        // kept picture mended where the few changed sprites stand, or the
        // layer drawn anew (its order, view or many sprites changed).
        How how;
        // For a change that makes the layer drawn anew every frame (a turn,
        // an effect): what takes it back, after its first draw is checked.
        std::function<void()> undo = nullptr;
    };
    const Case cases[] = {
        {"as made", [] {}, KEPT},
        {"only the layer above changes", [&] { above->x += 20; }, KEPT},
        {"a cell takes another image", [&] { sprites[700]->image = images[0]; }, MENDED},
        {"a sprite moves by a pixel", [&] { sprites[40]->x += 1; }, MENDED},
        {"a sprite moves down by a pixel", [&] { sprites[50]->y += 1; }, MENDED},
        {"a sprite's width scales alone", [&] { sprites[51]->x_scale = 0.5f; }, MENDED},
        {"a sprite's height scales alone", [&] { sprites[52]->y_scale = 0.5f; }, MENDED},
        {"a sprite is tinted", [&] { sprites[41]->blend_color = BaseColor(1, 2, 3); }, MENDED},
        {"a sprite is tinted again", [&] { sprites[41]->blend_color = BaseColor(90, 2, 3); },
         MENDED},
        {"two sprites far apart move",
         [&] {
             sprites[60]->x += 30;
             sprites[1300]->y -= 25;
         },
         MENDED},
        {"too many sprites are tinted to mend",
         [&] {
             for (int i = 0; i < 300; i++)
                 sprites[size_t(i) * 5]->blend_color = BaseColor(200, 100, uint8_t(i), 255);
         },
         ANEW},
        {"a texture's pixels change in place",
         [&] {
             std::vector<uint32_t> px(9, rgba(250, 10, 10, 255));
             Render::update_tex(images[2]->texture, 0, 0, 3, 3, px.data());
         },
         ANEW},
        {"a texture is made anew under its old name",
         [&] {
             Render::delete_tex(images[0]->texture);
             images[0]->texture = 0;
             images[0]->pixels = replaced->pixels;
             images[0]->flags |= Image::KEEP;
             images[0]->upload_texture();
         },
         ANEW},
        {"the camera scrolls", [&] { frame.off_x += 7; }, ANEW},
        {"every sprite scales (the editor's zoom)",
         [&] {
             for (Active *a : sprites)
                 a->x_scale = a->y_scale = 0.37f;
         },
         ANEW},
        {"the renderer's scale changes", [&] { scale = 0.75f; }, ANEW},
        {"a sprite is hidden", [&] { sprites[42]->set_visible(false); }, ANEW},
        {"a hidden sprite is shown", [&] { sprites[42]->set_visible(true); }, ANEW},
        {"a sprite's alpha changes", [&] { sprites[43]->set_alpha(60); }, MENDED},
        {"a sprite stops being see-through",
         [&] { sprites[44]->active_flags ^= TRANSPARENT; }, MENDED},
        {"a sprite comes to the front", [&] { sprites[45]->move_front(); }, ANEW},
        {"a sprite goes to the back", [&] { sprites[600]->move_back(); }, ANEW},
        {"a sprite joins the layer",
         [&] { frame.add_object(more[1].make(410, 230, 0), 0); }, ANEW},
        {"a sprite goes to the layer above", [&] { sprites[47]->set_layer(1); }, ANEW},
        {"an image's hotspot moves", [&] { images[1]->hotspot_x = 3; }, ANEW},
        {"an image's other hotspot coordinate moves", [&] { images[1]->hotspot_y = 4; }, ANEW},
        // Its pixels stay, rows as wide: the quad takes its texture in fewer rows.
        {"an image is made shorter", [&] { images[0]->height = 7; }, ANEW},
        {"a sprite is turned", [&] { sprites[48]->set_angle(90.0f, 0); }, ANEW,
         [&] { sprites[48]->set_angle(0.0f, 0); }},
        {"a sprite takes an effect", [&] { sprites[49]->set_shader(21); }, ANEW,
         [&] { sprites[49]->set_shader(0); }},
    };
    for (const Case &c : cases) {
        kept_again("before the change");
        c.change();
        const uint64_t before = kept_picture_draws(), mended = mended_picture_draws();
        std::vector<uint32_t> first = read(true);
        EXPECT_EQ(kept_picture_draws() - before, c.how == ANEW ? 0u : 1u) << c.what;
        EXPECT_EQ(mended_picture_draws() - mended, c.how == MENDED ? 1u : 0u) << c.what;
        if (c.undo) {
            EXPECT_EQ(differ(first, read(false)), 0u)
                << c.what << ": the first draw after it";
            c.undo();
            continue;
        }
        std::vector<uint32_t> again = kept_again(c.what);
        std::vector<uint32_t> fresh = read(false);
        EXPECT_EQ(differ(first, fresh), 0u) << c.what << ": the first draw after it";
        EXPECT_EQ(differ(again, fresh), 0u) << c.what << ": the picture kept again";
    }
    // The crowd really is drawn: the last picture is not the background.
    EXPECT_NE(differ(read(false), std::vector<uint32_t>(size_t(854) * 480, 0)), 0u);

    images[0]->pixels = nullptr;
    delete replaced;
}

} // namespace
