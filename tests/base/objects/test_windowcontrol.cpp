// The window-control and store objects in a real window under Xvfb: every
// query and change is read back through the platform layer.
#include "base/gametest.h"
#include "base/fakestoreloader.h"

#include "generated/frame1_1.h"
#include "objects/steamext.h"
#include "objects/windowcontrol.h"
#include "fbo.h"
#include "platform_display.h"
#include "run.h"
#include "steamimpl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Runs a WindowControl object inside an initialised GameManager and compares what it reports and
// changes with the platform functions, SDL's own window state and the text in folder.log. SetUp
// runs one update before it creates the object and then clears the log, so a test starts with no
// startup messages in it. Window changes reach SDL as events, so tests call wait_size when they
// expect a new size and pump when they expect none or wait for something else. TearDown releases
// the object before the manager's exit sequence.
class WindowControlGame : public ::testing::Test
{
protected:
    GameFolder folder;
    // static_frames.data points at this member, so it has to outlive the manager. It does, because
    // TearDown runs exit_sequence before the fixture's members are destroyed.
    RecordingFrameData rec;
    WindowControl *wc = nullptr;

    void SetUp() override
    {
        GameManager::init();
        static_frames.data = &rec;
        ASSERT_TRUE(GameManager::update());
        // The pool supplies raw storage and placement new constructs in it, so the object is
        // released with dealloc and not with delete.
        wc = new (WindowControl::pool.alloc()) WindowControl(0, 0, 4);
        folder.log.clear();
    }
    void TearDown() override
    {
        wc->dealloc();
        GameManager::exit_sequence();
    }
    // Waits until the drawable size is w x h; false when it never gets there.
    static bool wait_size(int w, int h)
    {
        // At most 50 tries 20 ms apart, about one second. The size is compared before the delay,
        // so a window that already fits returns at once.
        for (int i = 0; i < 50; i++) {
            SDL_PumpEvents();
            int cw, ch;
            platform_get_size(&cw, &ch);
            if (cw == w && ch == h)
                return true;
            SDL_Delay(20);
        }
        return false;
    }
    // Handles events for a fixed time in steps of 10 ms, which suits checks that nothing happened,
    // where there is no condition to wait for. A value below 10 does nothing.
    static void pump(int ms)
    {
        for (int i = 0; i < ms / 10; i++) {
            SDL_PumpEvents();
            SDL_Delay(10);
        }
    }
};

TEST_F(WindowControlGame, SizesAreTheWindowsAndTheScreens)
{
    int w, h, sw, sh;
    platform_get_size(&w, &h);
    platform_get_screen_size(&sw, &sh);
    EXPECT_EQ(wc->get_width(), w);
    EXPECT_EQ(wc->get_height(), h);
    EXPECT_EQ(wc->get_screen_width(), sw);
    EXPECT_EQ(wc->get_screen_height(), sh);
    // The X server's own root window, asked outside SDL.
    int xw = -1, xh = -1;
    // popen starts a shell, so it succeeds even when the command is missing; the exit status from
    // pclose shows that case. Lines that don't match leave xw and xh alone, and -1 can't equal a
    // real screen size.
    FILE *p = popen("xwininfo -root", "r");
    ASSERT_NE(p, nullptr);
    char line[256];
    while (fgets(line, sizeof line, p) != nullptr) {
        sscanf(line, " Width: %d", &xw);
        sscanf(line, " Height: %d", &xh);
    }
    ASSERT_EQ(pclose(p), 0) << "xwininfo -root failed";
    EXPECT_EQ(sw, xw);
    EXPECT_EQ(sh, xh);
}

// The request is divided by 854 and truncated, while each scale step is worth 427 x 240 of window.
// A request of 1708 gives 1708 / 854 = 2, and so a window of 2 x 427 = 854 by 2 x 240 = 480.
TEST_F(WindowControlGame, SetWidthPicksTheWholeWindowScale)
{
    wc->set_width(2562); // 3 x 854: the scale-3 window, 1281 x 720
    EXPECT_EQ(GameManager::window_scale, 3);
    ASSERT_TRUE(wait_size(1281, 720));
    EXPECT_EQ(wc->get_width(), 1281);
    EXPECT_EQ(wc->get_height(), 720);
    EXPECT_TRUE(folder.log.contains("Set window width: 2562\n"));

    wc->set_width(1708); // scale 2 is 854 x 480
    EXPECT_EQ(GameManager::window_scale, 2);
    ASSERT_TRUE(wait_size(854, 480));

    // 800 / 854 truncates to scale 0, which leaves the window as it is.
    folder.log.clear();
    wc->set_width(800);
    // The scale is stored as 0 although the window keeps its size, so window_scale and the real
    // window disagree here.
    EXPECT_EQ(GameManager::window_scale, 0);
    pump(100);
    EXPECT_EQ(wc->get_width(), 854);
    EXPECT_EQ(wc->get_height(), 480);
    // Comparing the whole log also shows that no change of display scale was reported.
    EXPECT_EQ(folder.log.text(), "Set window width: 800\n");

    // Just below the next multiple stays on the lower scale.
    wc->set_width(2561);
    EXPECT_EQ(GameManager::window_scale, 2);
}

// The test screen is 1920 x 1080, so scale 4 (1708 x 960) is the largest
// window it holds; Mesa's textures reach further.
TEST_F(WindowControlGame, WindowScaleIsClampedToTheDisplayAndIgnoredBelowOne)
{
    folder.log.clear();
    // 1920 / 427 and 1080 / 240 both truncate to 4, which gives the 1708 x 960 expected below.
    wc->set_width(100000); // scale 117 would be 49,959 x 28,080
    ASSERT_TRUE(wait_size(1708, 960));
    EXPECT_TRUE(folder.log.contains("Set display scale: 854,480 -> 1708,960\n"))
        << folder.log.text();
    EXPECT_TRUE(folder.log.contains("Set window width: 100000\n"));
    // The next picture is drawn at the clamped size.
    platform_begin_draw();
    platform_swap_buffers();
    platform_begin_draw();
    EXPECT_EQ(platform_get_screen_target().width, 1708);
    platform_swap_buffers();

    // These divide to -1, -117 and a large negative scale. The smallest int is written as a
    // subtraction because 2147483648 doesn't fit an int, and the list needs one common type.
    for (int w : {-854, -100000, -2147483647 - 1}) {
        SCOPED_TRACE(w);
        folder.log.clear();
        wc->set_width(w);
        pump(100);
        EXPECT_EQ(wc->get_width(), 1708);
        EXPECT_EQ(wc->get_height(), 960);
        EXPECT_FALSE(folder.log.contains("Set display scale")) << folder.log.text();
    }
    wc->set_width(1708);
    ASSERT_TRUE(wait_size(854, 480));
}

TEST_F(WindowControlGame, LoggingOperationsLeaveTheWindowAlone)
{
    // SDL's own view of the window: the drawn area would only change at the
    // next present.
    SDL_Window *win = SDL_GL_GetCurrentWindow();
    ASSERT_NE(win, nullptr);
    // Lets events left over from startup arrive before the state is recorded.
    pump(100);
    int x0, y0, w0, h0;
    SDL_GetWindowPosition(win, &x0, &y0);
    SDL_GetWindowSize(win, &w0, &h0);
    // Only these flags are compared, since others, such as mouse focus, can change without any
    // call from the test.
    const Uint32 state = SDL_WINDOW_SHOWN | SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED |
                         SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN;
    Uint32 flags0 = SDL_GetWindowFlags(win) & state;
    std::string title0 = SDL_GetWindowTitle(win);
    bool focus0 = platform_has_focus();

    wc->set_height(960);
    wc->maximize();
    wc->restore();
    wc->minimize();
    wc->set_visible(false);
    wc->set_visible(true);
    wc->set_placement(3);
    wc->set_title("Other title");
    wc->set_x(100);
    wc->set_y(200);
    wc->set_position(300, 400);
    wc->set_mouse_x(10);
    wc->set_mouse_y(20);
    wc->set_mouse_speed(5);
    pump(200);

    // An exact match, so it also proves that the position and mouse setters log nothing.
    EXPECT_EQ(folder.log.text(), "Set window height: 960\n"
                                 "Maximize window\n"
                                 "Restore window\n"
                                 "Minimize window\n"
                                 "Set window visible: 0\n"
                                 "Set window visible: 1\n"
                                 "Set window placement: 3\n"
                                 "Set window title: Other title\n");
    int x, y, w, h;
    SDL_GetWindowPosition(win, &x, &y);
    SDL_GetWindowSize(win, &w, &h);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    EXPECT_EQ(w, w0);
    EXPECT_EQ(h, h0);
    EXPECT_EQ(SDL_GetWindowFlags(win) & state, flags0);
    EXPECT_EQ(SDL_GetWindowTitle(win), title0);
    EXPECT_EQ(platform_has_focus(), focus0);
    EXPECT_FALSE(wc->is_maximized());
    EXPECT_EQ(wc->get_x(), 0);
    EXPECT_EQ(wc->get_y(), 0);
    EXPECT_EQ(wc->get_mouse_speed(), 0);
    // The control object's own position does not move either.
    EXPECT_EQ(wc->x, 0);
    EXPECT_EQ(wc->y, 0);
}

TEST_F(WindowControlGame, FocusFollowsTheWindow)
{
    SDL_Window *win = SDL_GL_GetCurrentWindow();
    EXPECT_EQ(wc->has_focus(), platform_has_focus());

    wc->set_focus(false);
    pump(300);
    // Iconifying is the window manager's job; a bare X server ignores it.
    if (!(SDL_GetWindowFlags(win) & SDL_WINDOW_MINIMIZED))
        GTEST_SKIP() << "no window manager minimises windows under this X server";
    EXPECT_FALSE(wc->has_focus());
    EXPECT_FALSE(platform_has_focus());

    wc->set_focus(true);
    pump(300);
    EXPECT_FALSE(SDL_GetWindowFlags(win) & SDL_WINDOW_MINIMIZED);
    // Compared with the platform instead of with true, because a restored window isn't certain to
    // be given focus.
    EXPECT_EQ(wc->has_focus(), platform_has_focus());
}

TEST_F(WindowControlGame, FocusIsLostToAnotherWindow)
{
    SDL_Window *win = SDL_GL_GetCurrentWindow();
    SDL_Window *other = SDL_CreateWindow("other", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
    ASSERT_NE(other, nullptr);
    // Polls for up to about a second and reads the flag once more at the end, so a timeout returns
    // false.
    auto wait_focus = [](SDL_Window *w) {
        for (int i = 0; i < 50 && !(SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS); i++) {
            SDL_PumpEvents();
            SDL_Delay(20);
        }
        return (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS) != 0;
    };
    pump(100);
    SDL_SetWindowInputFocus(win);
    if (!wait_focus(win)) {
        // GTEST_SKIP returns from the test, so the second window has to be destroyed first.
        SDL_DestroyWindow(other);
        GTEST_SKIP() << "the game window never got input focus";
    }
    EXPECT_TRUE(wc->has_focus());

    SDL_SetWindowInputFocus(other);
    ASSERT_TRUE(wait_focus(other));
    // One window's gain and the other's loss are separate events, so the loss gets time to arrive.
    pump(50);
    EXPECT_FALSE(wc->has_focus());

    SDL_SetWindowInputFocus(win);
    ASSERT_TRUE(wait_focus(win));
    EXPECT_TRUE(wc->has_focus());
    SDL_DestroyWindow(other);
}

TEST_F(WindowControlGame, MouseIsThisTicksGamePosition)
{
    SDL_Window *win = SDL_GL_GetCurrentWindow();
    SDL_WarpMouseInWindow(win, 100, 50);
    pump(50);
    // The warp only reaches the game's mouse position through an update, after the pump has let
    // the motion event in.
    ASSERT_TRUE(GameManager::update());
    EXPECT_EQ(wc->get_mouse_x(), GameManager::mouse_x);
    EXPECT_EQ(wc->get_mouse_y(), GameManager::mouse_y);
    EXPECT_EQ(wc->get_mouse_x(), 100);
    EXPECT_EQ(wc->get_mouse_y(), 50);
}

TEST_F(WindowControlGame, FrameSizeGoesToTheRunningFrame)
{
    wc->set_frame_width(1000, true);
    wc->set_frame_height(700, false);
    EXPECT_EQ(GameManager::frame->width, 1000);
    EXPECT_EQ(GameManager::frame->height, 700);
    EXPECT_TRUE(folder.log.contains("Set frame width: 1000 1\n"));
    // Puts the frame back to 854 x 480 directly, without going through the control object.
    GameManager::frame->set_width(854, false);
    GameManager::frame->set_height(480, false);
}

TEST_F(WindowControlGame, StoreObjectUpdateRunsTheBackend)
{
    // CTest puts the stand-in store library on the search path; its
    // statistics notification only arrives through the client's callbacks.
    FakeStore *fake = load_fake_store();
    ASSERT_NE(fake, nullptr);
    SteamImpl::init();
    EXPECT_TRUE(folder.log.contains("Initialized Steam API\n")) << folder.log.text();
    SteamImpl::Impl *backend = SteamImpl::get();
    ASSERT_NE(backend, nullptr);
    ASSERT_TRUE(backend->is_enabled());
    // Taken as a baseline: the statistics must become current through the updates below, not
    // through init.
    EXPECT_FALSE(backend->has_current_stats());
    // Drops the calls made during init, so the exact list below holds one RunCallbacks per update
    // and nothing else.
    fake->calls.clear();

    SteamObject *store = new (SteamObject::pool.alloc()) SteamObject(0, 0, 5);
    for (int i = 0; i < 3; i++)
        store->update();
    EXPECT_EQ(fake->calls,
              (std::vector<std::string>{"RunCallbacks", "RunCallbacks", "RunCallbacks"}));
    EXPECT_TRUE(backend->has_current_stats());
    store->dealloc();
    EXPECT_EQ(SteamObject::pool.live_count(), 0u);
}

} // namespace
