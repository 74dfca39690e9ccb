// The renderer, targets and transitions under Xvfb with Mesa: display areas,
// the present into windows of several sizes, a textured quad through the
// plain texture program, target nesting and the fades. Read-back tolerance:
// 1 per channel (software GL rounds blends either way).
#include "gametest.h"

#include "fbo.h"
#include "generated/frame1_1.h"
#include "platform_display.h"
#include "render.h"
#include "run.h"
#include "transition.h"
#include "xwindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>

namespace
{

TEST(DisplayArea, ScaleTypes)
{
    struct Case {
        int sw, sh, dw, dh, type, factor;
        int x1, y1, x2, y2;
    } cases[] = {
        {854, 480, 1920, 1080, 0, -1, 0, 0, 1920, 1079},
        {854, 480, 1920, 1080, 1, -1, 106, 60, 1814, 1020},
        {854, 480, 1920, 1080, 2, -1, 0, 0, 1920, 1080},
        {854, 480, 800, 600, 1, -1, 400, 300, 400, 300},
        {854, 480, 1708, 960, 0, -1, 0, 0, 1708, 960},
        {854, 480, 1000, 480, 0, -1, 73, 0, 927, 480},
        {854, 480, 854, 600, 0, -1, 0, 60, 854, 540},
        {854, 480, 1920, 1080, 3, 2, 106, 60, 1814, 1020},
        // No positive factor: as type 1.
        {854, 480, 1920, 1080, 3, -1, 106, 60, 1814, 1020},
        {854, 480, 1920, 1080, 3, 0, 106, 60, 1814, 1020},
        // Unknown types keep the aspect.
        {854, 480, 1000, 480, 7, -1, 73, 0, 927, 480},
    };
    for (const Case &c : cases) {
        int x1, y1, x2, y2;
        Render::get_display_area(c.sw, c.sh, c.dw, c.dh, &x1, &y1, &x2, &y2,
                                 Render::ScaleConfig{c.type, c.factor});
        EXPECT_EQ(x1, c.x1) << c.dw << "x" << c.dh << " type " << c.type;
        EXPECT_EQ(y1, c.y1) << c.dw << "x" << c.dh << " type " << c.type;
        EXPECT_EQ(x2, c.x2) << c.dw << "x" << c.dh << " type " << c.type;
        EXPECT_EQ(y2, c.y2) << c.dw << "x" << c.dh << " type " << c.type;
    }
}

TEST(Mapping, TwentiethOfAPixelTowardTheOrigin)
{
    Render::scaler = 1.0f;
    Render::set_offset(0, 0);
    render_data.x_factor = 2.0f / 854.0f;
    render_data.y_factor = 2.0f / 480.0f;
    render_data.y_sign = 1.0f;
    EXPECT_FLOAT_EQ(Render::map_x(0.0f), float(-0.05) * (2.0f / 854.0f) - 1.0f);
    EXPECT_FLOAT_EQ(Render::map_x(854.0f), float(853.95) * (2.0f / 854.0f) - 1.0f);
    render_data.y_sign = -1.0f;
    EXPECT_GT(Render::map_y(0.0f), 0.99f) << "presenting puts view y 0 at the top";
    render_data.y_sign = 1.0f;
}

class GameWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameManager::init();
        static_frames.data = &rec;
        platform_before_swap = present_hook;
        ASSERT_TRUE(GameManager::update());
        static_frames.set_background_color(BaseColor(200, 100, 50, 255));
    }
    void TearDown() override
    {
        on_present = nullptr;
        platform_before_swap = nullptr;
        GameManager::exit_sequence();
    }
    void resize(int w, int h)
    {
        SDL_Window *win = SDL_GL_GetCurrentWindow();
        SDL_SetWindowSize(win, w, h);
        for (int i = 0; i < 20; i++) {
            int cw, ch;
            SDL_PumpEvents();
            SDL_GL_GetDrawableSize(win, &cw, &ch);
            if (cw == w && ch == h)
                break;
            SDL_Delay(20);
        }
    }
    GameFolder folder;
    RecordingFrameData rec;
};

// A picture larger than the window it is presented in, by a whole factor
// or not: every one-pixel line of it (a letter's stroke) shows in the
// window with at least the share of a pixel it covers (a half where a
// window pixel spans up to two texels, a third up to three), and the
// ground between two lines stays dark, so no stroke is sampled past or
// smeared away. The lines stand 4 window pixels apart or more.
TEST_F(GameWindow, APictureDrawnLargerThanTheWindowKeepsEveryOnePixelLine)
{
    const struct {
        int pw, ph, w, h;
    } cases[] = {{1280, 720, 640, 360}, {854, 480, 640, 360}, {1400, 800, 700, 400},
                 {854, 480, 800, 450}, {1281, 720, 427, 240}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.pw) + " x " + std::to_string(c.ph) + " into " +
                     std::to_string(c.w) + " x " + std::to_string(c.h));
        resize(c.w, c.h);
        int dw = 0, dh = 0;
        platform_get_size(&dw, &dh);
        ASSERT_EQ(std::make_pair(dw, dh), std::make_pair(c.w, c.h));
        // The window's GL picture takes its new size with the presents.
        for (int i = 0; i < 3; i++)
            ASSERT_TRUE(GameManager::update());
        const int spans = (c.pw + c.w - 1) / c.w; // texels a window pixel spans, at most
        const int every = (4 * c.pw + c.w - 1) / c.w;
        // White columns one texel wide, every few texels, on black.
        std::vector<unsigned char> px(size_t(c.pw) * c.ph * 4, 0);
        for (int y = 0; y < c.ph; y++)
            for (int x = 0; x < c.pw; x++) {
                unsigned char *p = &px[(size_t(y) * c.pw + x) * 4];
                const unsigned char v = x % every == 1 ? 255 : 0;
                p[0] = p[1] = p[2] = v;
                p[3] = 255;
            }
        const uint32_t tex = Render::create_tex(px.data(), Render::RGBA, c.pw, c.ph);
        std::vector<int> row(c.w);
        on_present = [&] {
            for (int x = 0; x < c.w; x++)
                row[x] = int(read_pixel_top(x, c.h / 2, c.h) & 0xFF);
        };
        // The drawing state a present starts from, into the window.
        platform_begin_draw();
        platform_get_screen_target().unbind();
        Render::draw_to_screen(tex, c.pw, c.ph, c.w, c.h, 0, 0, c.w, c.h);
        present_hook();
        on_present = nullptr;
        Render::delete_tex(tex);
        // Each line at the window pixels it falls in, give or take one.
        int faint = 0, lines = 0;
        for (int line = 1; line < c.pw - 1; line += every, lines++) {
            const int x = line * c.w / c.pw;
            int most = 0;
            for (int d = -1; d <= 1; d++)
                if (x + d >= 0 && x + d < c.w)
                    most = std::max(most, row[x + d]);
            faint += most < 255 / spans - 2;
        }
        ASSERT_GT(lines, 100);
        // Halfway between two lines, the ground.
        int lit = 0;
        for (int line = 1; line + every < c.pw - 1; line += every)
            lit += row[(line + every / 2) * c.w / c.pw] > 8;
        EXPECT_EQ(faint, 0) << "of " << lines << " lines drawn fainter than their share";
        EXPECT_EQ(lit, 0) << "ground pixels lit";
    }
}

TEST_F(GameWindow, PresentKeepsTheAspectWithBlackBars)
{
    struct Case {
        int w, h;
    } cases[] = {{854, 480}, {1000, 480}, {854, 600}, {1708, 960}, {427, 240}};
    for (const Case &c : cases) {
        resize(c.w, c.h);
        int dw, dh;
        platform_get_size(&dw, &dh);
        ASSERT_EQ(dw, c.w);
        ASSERT_EQ(dh, c.h);
        int x1, y1, x2, y2;
        Render::get_display_area(854, 480, dw, dh, &x1, &y1, &x2, &y2,
                                 Render::ScaleConfig{0, -1});
        std::vector<uint32_t> got;
        on_present = [&] {
            got = {read_pixel_top((x1 + x2) / 2, (y1 + y2) / 2, dh),
                   read_pixel_top(x1, y1, dh), read_pixel_top(x2 - 1, y2 - 1, dh),
                   read_pixel_top(0, 0, dh)};
        };
        // The screen target follows the presented area one picture late.
        for (int i = 0; i < 3; i++)
            ASSERT_TRUE(GameManager::update());
        int rx, ry, rw, rh;
        platform_get_window_rect(&rx, &ry, &rw, &rh);
        EXPECT_EQ(rx, x1);
        EXPECT_EQ(ry, y1);
        EXPECT_EQ(rw, x2 - x1);
        EXPECT_EQ(rh, y2 - y1);
        // Never drawn below the game space's size: a smaller area gets a
        // picture the least whole multiple of its size that is not.
        const int times = std::max(1, (854 + (x2 - x1) - 1) / (x2 - x1));
        EXPECT_EQ(platform_get_screen_target().width, (x2 - x1) * times) << c.w << "x" << c.h;
        ASSERT_EQ(got.size(), 4u);
        uint32_t frame = rgba(200, 100, 50);
        for (int i = 0; i < 3; i++)
            EXPECT_TRUE(near_color(got[i], frame))
                << c.w << "x" << c.h << " " << color_text(got[i]);
        uint32_t corner = (x1 > 0 || y1 > 0) ? rgba(0, 0, 0) : frame;
        EXPECT_TRUE(near_color(got[3], corner))
            << c.w << "x" << c.h << " " << color_text(got[3]);
    }
}

TEST_F(GameWindow, TexturedQuadLandsOnTheExpectedWindowPixels)
{
    // 2 x 2 texture, rows top to bottom: red green / blue white.
    unsigned char px[16] = {255, 0, 0,   255, 0,   255, 0,   255,
                            0,   0, 255, 255, 255, 255, 255, 255};
    uint32_t tex = Render::create_tex(px, Render::RGBA, 2, 2);
    std::vector<uint32_t> got;
    on_present = [&] {
        got = {read_pixel_top(110, 60, 480),  read_pixel_top(190, 60, 480),
               read_pixel_top(110, 140, 480), read_pixel_top(190, 140, 480),
               read_pixel_top(99, 49, 480),   read_pixel_top(200, 150, 480)};
    };
    platform_begin_draw();
    Render::scaler = 1.0f;
    static_frames.draw(2);
    Render::draw_tex(100, 50, 200, 150, BaseColor(), tex);
    platform_swap_buffers();
    ASSERT_EQ(got.size(), 6u);
    uint32_t want[6] = {rgba(255, 0, 0),     rgba(0, 255, 0),    rgba(0, 0, 255),
                        rgba(255, 255, 255), rgba(200, 100, 50), rgba(200, 100, 50)};
    for (int i = 0; i < 6; i++)
        EXPECT_TRUE(near_color(got[i], want[i])) << i << " " << color_text(got[i]);

    // A tinted draw multiplies by the vertex colour.
    platform_begin_draw();
    static_frames.draw(2);
    Render::draw_tex(100, 50, 200, 150, BaseColor(255, 255, 255, 128), tex);
    platform_swap_buffers();
    EXPECT_TRUE(near_color(got[3], rgba(228, 178, 153))) << color_text(got[3]);
}

TEST_F(GameWindow, DisplayScaleStepsAndFullscreenSwitch)
{
    folder.log.clear();
    GameManager::set_window_scale(3);
    EXPECT_TRUE(folder.log.contains("Set display scale: 854,480 -> 1281,720\n"));
    resize(1281, 720);
    folder.log.clear();
    GameManager::set_window_scale(3);
    GameManager::set_window_scale(0);
    EXPECT_FALSE(folder.log.contains("Set display scale"));
    EXPECT_EQ(GameManager::window_scale, 0);

    GameManager::set_scale_type(2);
    EXPECT_TRUE(folder.log.contains("Set scale type: 2\n"));
    folder.log.clear();
    int dw0, dh0;
    platform_get_size(&dw0, &dh0);
    GameManager::set_window(true);
    GameManager::set_window(true);
    size_t first = folder.log.text().find("set fullscreen: 1\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(folder.log.text().find("set fullscreen: 1\n", first + 1),
              std::string::npos);
    EXPECT_TRUE(GameManager::is_fullscreen());
    // Stretch fills the whole drawable in fullscreen, whatever its size.
    for (int i = 0; i < 5; i++) {
        SDL_PumpEvents();
        SDL_Delay(20);
        ASSERT_TRUE(GameManager::update());
    }
    int dw, dh, x, y, w, h;
    platform_get_size(&dw, &dh);
    platform_get_window_rect(&x, &y, &w, &h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, dw);
    EXPECT_EQ(h, dh);
    // The drawable is what the X server gives the window: the screen once a
    // window manager grants full screen, the window's own size on a server
    // without one (Xvfb), where SDL would report the screen's.
    EXPECT_EQ(dw0, 1281);
    EXPECT_EQ(dh0, 720);
    XWindow server(SDL_GL_GetCurrentWindow());
    ASSERT_TRUE(server.ok());
    int sx, sy, sw = 0, sh = 0;
    ASSERT_TRUE(server.geometry(&sx, &sy, &sw, &sh));
    EXPECT_EQ(dw, sw);
    EXPECT_EQ(dh, sh);
    GameManager::set_window(false);
    EXPECT_TRUE(folder.log.contains("set fullscreen: 0\n"));
}

TEST_F(GameWindow, TargetsNestAndRestoreThePreviousTarget)
{
    Framebuffer a(64, 32), b(16, 16);
    EXPECT_EQ(current_fbo, nullptr);
    set_gl_state(); // the present left the client arrays at address 0
    GLint bound = -1;
    a.bind();
    b.bind();
    EXPECT_EQ(current_fbo, &b);
    Render::set_view(0, 0, 16, 16);
    Render::clear_color(0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_TRUE(near_color(read_pixel(3, 3), rgba(0, 255, 0)));
    b.unbind();
    EXPECT_EQ(current_fbo, &a);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(GLuint(bound), a.framebuffer);
    Render::set_view(0, 0, 64, 32);
    Render::clear_color(0.0f, 0.0f, 1.0f, 1.0f);
    // Draw b's picture into a: the binding record was reset by the unbind.
    Render::draw_tex(10, 10, 20, 20, BaseColor(), b.texture);
    EXPECT_TRUE(near_color(read_pixel(15, 15), rgba(0, 255, 0)));
    EXPECT_TRUE(near_color(read_pixel(40, 5), rgba(0, 0, 255)));
    a.unbind();
    EXPECT_EQ(current_fbo, nullptr);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);

    unsigned char *pixels = nullptr;
    int w = 0, h = 0;
    Render::get_pixels(a.texture, &pixels, &w, &h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 32);
    EXPECT_EQ(pixels[(15 * 64 + 15) * 4 + 1], 255);
    Render::destroy_pixels(a.texture, pixels);

    // Destroying the recorded texture forgets it; destroying twice is harmless.
    Render::bind_texture(a.texture);
    a.destroy();
    EXPECT_EQ(render_data.last_tex, 0xFFFFFFFFu);
    a.destroy();

    folder.log.clear();
    Framebuffer z;
    z.init(0, 0);
    EXPECT_TRUE(folder.log.contains("FBO init: width is 0\nFBO init: height is 0\n"));
    EXPECT_EQ(z.width, 0);
    EXPECT_EQ(z.height, 0);
    GLint tw = 0;
    Render::bind_texture(z.texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    EXPECT_EQ(tw, 1);
}

TEST_F(GameWindow, TransitionsCoverTheView)
{
    struct Case {
        int type;
        float value;
        BaseColor color;
        int x;
        uint32_t want; // over a white target
    } cases[] = {
        {0, 0.5f, BaseColor(0, 0, 0, 255), 400, rgba(128, 128, 128)},
        {0, 1.2f, BaseColor(0, 0, 0, 255), 400, rgba(0, 0, 0)},
        {0, -1.0f, BaseColor(0, 0, 0, 255), 400, rgba(255, 255, 255)},
        {1, 0.5f, BaseColor(255, 0, 0, 255), 212, rgba(255, 0, 0)},
        {1, 0.5f, BaseColor(255, 0, 0, 255), 214, rgba(255, 255, 255)},
        {1, 0.5f, BaseColor(255, 0, 0, 255), 641, rgba(255, 0, 0)},
        {1, 1.0f, BaseColor(255, 0, 0, 255), 427, rgba(255, 0, 0)},
        {2, 1.0f, BaseColor(255, 0, 0, 255), 400, rgba(255, 255, 255)},
        // A fade value that is not a number draws nothing.
        {0, NAN, BaseColor(0, 0, 0, 255), 400, rgba(255, 255, 255)},
        {1, NAN, BaseColor(255, 0, 0, 255), 400, rgba(255, 255, 255)},
        {1, NAN, BaseColor(255, 0, 0, 255), 5, rgba(255, 255, 255)},
    };
    // Twice the view size: the scale factor makes the rectangles cover it.
    Framebuffer target(1708, 960);
    target.bind();
    for (const Case &c : cases) {
        set_gl_state();
        Render::scaler = 2.0f;
        Render::set_offset(0, 0);
        Render::set_view(0, 0, 1708, 960);
        Render::clear_color(1.0f, 1.0f, 1.0f, 1.0f);
        Transition::draw(c.type, c.value, c.color);
        uint32_t got = read_pixel_top(c.x * 2 + 1, 480, 960);
        EXPECT_TRUE(near_color(got, c.want))
            << c.type << " " << c.value << " at " << c.x << ": " << color_text(got);
    }
    // The full fade reaches the target's far corner.
    Render::clear_color(1.0f, 1.0f, 1.0f, 1.0f);
    Transition::draw(0, 1.0f, BaseColor(0, 0, 0, 255));
    EXPECT_TRUE(near_color(read_pixel(1707, 959), rgba(0, 0, 0)));
    Render::scaler = 1.0f;
    target.unbind();
}

TEST_F(GameWindow, FadeMidpointInThePresentedPicture)
{
    GameManager::set_fade(0, BaseColor(0, 0, 0, 255), 1.0f);
    GameManager::fade_value = 0.5f - 1.0f / 60.0f;
    uint32_t got = 0;
    on_present = [&] { got = read_pixel_top(427, 240, 480); };
    ASSERT_TRUE(GameManager::update());
    // Fade alpha 127 over (200, 100, 50).
    EXPECT_TRUE(near_color(got, rgba(100, 50, 25))) << color_text(got);
}

} // namespace
