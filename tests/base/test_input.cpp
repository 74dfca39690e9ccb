// Keyboard, mouse and text input under Xvfb: events pushed into SDL's queue
// go through the real poll into the per-tick lists; one smoke test drives
// the window with real X key events.
#include "gametest.h"

#include "generated/frame1_1.h"
#include "platform.h"
#include "platform_display.h"
#include "run.h"
#include "sdlevents.h"

#include <gtest/gtest.h>
#include <SDL.h>
// After gtest: X11 defines None and friends.
#include <SDL_syswm.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The frame clears its last key at the end of each update; the events see it.
class LastKeyFrameData : public RecordingFrameData
{
public:
    int seen_last_key = -1;
    void handle_events(Frame *f) override { seen_last_key = f->last_key; }
};

class InputGame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameManager::init();
        static_frames.data = &rec;
    }
    void TearDown() override { GameManager::exit_sequence(); }
    void tick() { ASSERT_TRUE(GameManager::update()); }
    void resize(int w, int h)
    {
        SDL_Window *win = SDL_GL_GetCurrentWindow();
        SDL_SetWindowSize(win, w, h);
        for (int i = 0; i < 25; i++) {
            int cw, ch;
            SDL_PumpEvents();
            SDL_GL_GetDrawableSize(win, &cw, &ch);
            if (cw == w && ch == h)
                break;
            SDL_Delay(20);
        }
    }
    GameFolder folder;
    LastKeyFrameData rec;
};

// One tick of a key's life: what is pushed before the tick, then the
// answers during it.
struct KeyStep {
    std::vector<int> events; // +1 down, -1 up, +2 repeated down
    bool pressed, once, released;
    int entries;
};

struct KeyCase {
    const char *name;
    std::vector<KeyStep> steps;
};

TEST_F(InputGame, KeyStatesAcrossTicks)
{
    const KeyCase cases[] = {
        {"press, hold, release",
         {{{1}, true, true, false, 1},
          {{}, true, false, false, 1},
          {{-1}, false, false, true, 1},
          {{}, false, false, false, 0}}},
        {"down and up within one poll",
         {{{1, -1}, true, true, false, 1},
          {{}, false, false, true, 1},
          {{}, false, false, false, 0}}},
        {"down, up and down again within one poll",
         {{{1, -1, 1}, true, true, false, 1}, {{}, true, false, false, 1}}},
        {"two taps within one poll",
         {{{1, -1, 1, -1}, true, true, false, 1}, {{}, false, false, true, 1}}},
        {"pressed again before the release aged",
         {{{1}, true, true, false, 1},
          {{-1, 1}, true, true, false, 1},
          {{}, true, false, false, 1}}},
        {"repeats are no new presses",
         {{{1}, true, true, false, 1}, {{2, 2}, true, false, false, 1}}},
        {"release of a key that is not held", {{{-1}, false, false, false, 0}}},
    };
    const int key = 'k';
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.steps.size(); i++) {
            const KeyStep &s = c.steps[i];
            for (int ev : s.events)
                push_key(key, ev > 0, 0, ev == 2 ? 1 : 0);
            tick();
            SCOPED_TRACE("tick " + std::to_string(i + 1));
            EXPECT_EQ(is_key_pressed(key), s.pressed);
            EXPECT_EQ(is_key_pressed_once(key), s.once);
            EXPECT_EQ(is_key_released_once(key), s.released);
            EXPECT_EQ(GameManager::keyboard.count, s.entries);
        }
        // Settle: release and age out whatever is left.
        push_key(key, false);
        tick();
        tick();
        ASSERT_EQ(GameManager::keyboard.count, 0);
    }
    // A released key is still the last key; the frame saw it in the tick of
    // its last press.
    EXPECT_EQ(get_last_key_pressed(), key);
    push_key(key, true);
    push_key(key, false);
    tick();
    EXPECT_EQ(rec.seen_last_key, key);
    tick();
    EXPECT_EQ(rec.seen_last_key, -1);
    EXPECT_FALSE(is_key_pressed(-1));
}

// The sheet's events, one of which runs a long load in the tick the load
// is asked for: a key tapped while it runs waits in the queue and is
// answered in the tick after it.
class LoadingFrameData : public RecordingFrameData
{
public:
    int tick = 0;
    int load_tick = -1, key = 0;
    std::vector<int> pressed_once_in;
    void handle_events(Frame *) override
    {
        tick++;
        if (is_key_pressed_once(key))
            pressed_once_in.push_back(tick);
        if (tick == load_tick) {
            // The player taps the key while the load holds the tick.
            push_key(key, true);
            push_key(key, false);
        }
    }
};

TEST_F(InputGame, KeyTappedDuringALongLoadIsSeenAfterIt)
{
    LoadingFrameData loading;
    loading.load_tick = 2;
    loading.key = SDLK_ESCAPE;
    static_frames.data = &loading;
    for (int i = 0; i < 5; i++)
        tick();
    static_frames.data = &rec;
    EXPECT_EQ(loading.pressed_once_in, std::vector<int>{3});
    EXPECT_EQ(GameManager::keyboard.count, 0);
}

// A load that locks the game's input for three ticks after it: a key tapped
// during the load is pressed in the tick after the lock and let go in the
// next; a key pressed down in the lock and a key down before the load go
// down and up when they do.
class LockingFrameData : public RecordingFrameData
{
public:
    int tick = 0;
    std::vector<std::vector<int>> once = std::vector<std::vector<int>>(3);
    std::vector<std::vector<int>> down = std::vector<std::vector<int>>(3);
    const int keys[3] = {SDLK_ESCAPE, SDLK_LEFT, SDLK_LCTRL};
    void handle_events(Frame *) override
    {
        tick++;
        for (int i = 0; i < 3; i++) {
            if (is_key_pressed_once(keys[i]))
                once[i].push_back(tick);
            if (is_key_pressed(keys[i]))
                down[i].push_back(tick);
        }
        if (tick == 2) {
            GameManager::hold_key_presses(3);
            push_key(keys[0], true);
            push_key(keys[0], false);
        }
        if (tick == 3) {
            push_key(keys[1], true);
            push_key(keys[2], false);
        }
    }
};

TEST_F(InputGame, AKeyTappedDuringALockAfterALoadIsPressedAfterIt)
{
    LockingFrameData locking;
    static_frames.data = &locking;
    push_key(locking.keys[2], true);
    for (int i = 0; i < 7; i++)
        tick();
    static_frames.data = &rec;
    EXPECT_EQ(locking.once[0], std::vector<int>{5});
    EXPECT_EQ(locking.down[0], std::vector<int>{5});
    EXPECT_EQ(locking.once[1], std::vector<int>{4});
    EXPECT_EQ(locking.down[1], (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(locking.once[2], std::vector<int>{1});
    EXPECT_EQ(locking.down[2], (std::vector<int>{1, 2, 3}));
    push_key(SDLK_LEFT, false);
    tick();
    tick();
    EXPECT_EQ(GameManager::keyboard.count, 0);
}

TEST_F(InputGame, SeventeenthKeyIsDroppedButStillTheLastKey)
{
    for (int i = 0; i < 17; i++)
        push_key('a' + i, true);
    tick();
    EXPECT_EQ(GameManager::keyboard.count, 16);
    EXPECT_TRUE(is_key_pressed('a' + 15));
    EXPECT_FALSE(is_key_pressed('a' + 16));
    EXPECT_EQ(get_last_key_pressed(), 'a' + 16);
    EXPECT_EQ(rec.seen_last_key, 'a' + 16);
    EXPECT_TRUE(is_any_key_pressed_once());
    tick();
    EXPECT_TRUE(is_any_key_pressed());
    EXPECT_FALSE(is_any_key_pressed_once());
    EXPECT_EQ(GameManager::last_keyboard, 'a' + 16);
}

TEST_F(InputGame, PlayerWordFollowsTheControlKeys)
{
    push_key(SDLK_LEFT, true);
    push_key(SDLK_SPACE, true);
    tick();
    // Space is both button 1 and button 3.
    EXPECT_EQ(GameManager::player_flags, 4 | 16 | 64);
    EXPECT_EQ(GameManager::player_press_flags, 4 | 16 | 64);
    push_key(SDLK_LEFT, false);
    tick();
    EXPECT_EQ(GameManager::player_flags, 16 | 64);
    EXPECT_EQ(GameManager::player_press_flags, 0);
}

TEST_F(InputGame, AltReturnTogglesFullscreenAndIsNoKey)
{
    for (Uint16 alt : {KMOD_LALT, KMOD_RALT}) {
        bool before = GameManager::is_fullscreen();
        push_key(SDLK_RETURN, true, alt);
        push_key(SDLK_RETURN, false, alt);
        tick();
        EXPECT_EQ(GameManager::is_fullscreen(), !before);
        EXPECT_FALSE(is_key_pressed_once(SDLK_RETURN));
        EXPECT_NE(get_last_key_pressed(), SDLK_RETURN);
    }
    EXPECT_FALSE(GameManager::is_fullscreen());
    push_key(SDLK_RETURN, true);
    tick();
    EXPECT_TRUE(is_key_pressed_once(SDLK_RETURN));
}

TEST_F(InputGame, LeftShiftDigitRecordsTheScaleRequestAndPassesTheKey)
{
    struct {
        int key;
        Uint16 mod;
        int scale;
    } cases[] = {{SDLK_1, KMOD_LSHIFT, 2},  {SDLK_2, KMOD_LSHIFT, 3},
                 {SDLK_3, KMOD_LSHIFT, 4},  {SDLK_2, KMOD_RSHIFT, -1},
                 {SDLK_4, KMOD_LSHIFT, -1}, {SDLK_2, 0, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        tuvo_set_scale = -1;
        push_key(c.key, true, c.mod);
        tick();
        EXPECT_EQ(tuvo_set_scale, c.scale);
        EXPECT_TRUE(is_key_pressed_once(c.key));
        push_key(c.key, false);
        tick();
    }
    // Only the request is recorded; the window keeps its size.
    int w, h;
    platform_get_size(&w, &h);
    EXPECT_EQ(w, 854);
    EXPECT_EQ(h, 480);
}

TEST_F(InputGame, CtrlVPastesClipboardTextOrIsAPlainKey)
{
    SDL_SetClipboardText("pasted");
    push_text("ab");
    push_key(SDLK_v, true, KMOD_LCTRL);
    push_key(SDLK_v, false, KMOD_LCTRL);
    push_key(SDLK_v, true, KMOD_RCTRL);
    tick();
    EXPECT_EQ(GameManager::input, "abpastedpasted");
    EXPECT_FALSE(is_key_pressed(SDLK_v));
    EXPECT_FALSE(is_key_released_once(SDLK_v));
    push_key(SDLK_v, false, KMOD_RCTRL);
    tick();
    EXPECT_EQ(GameManager::input, "");

    SDL_SetClipboardText("");
    push_key(SDLK_v, true, KMOD_LCTRL);
    tick();
    EXPECT_EQ(GameManager::input, "");
    EXPECT_TRUE(is_key_pressed_once(SDLK_v));
}

TEST_F(InputGame, TextAndWheelLastOneTick)
{
    push_text("h\xC3\xA9");
    push_text("llo");
    push_wheel(1, 2, false);
    push_wheel(0, 1, false);
    push_wheel(3, 1, true);
    tick();
    EXPECT_EQ(GameManager::input, "h\xC3\xA9llo");
    int wx, wy;
    platform_get_mouse_wheel(&wx, &wy);
    EXPECT_EQ(wx, 1 - 3);
    EXPECT_EQ(wy, 2 + 1 - 1);
    EXPECT_EQ(get_mouse_wheel_y(), 2);
    tick();
    EXPECT_EQ(GameManager::input, "");
    EXPECT_EQ(get_mouse_wheel_y(), 0);
}

TEST_F(InputGame, MouseButtonsHaveTheThreeStates)
{
    push_button(SDL_BUTTON_LEFT, true);
    push_button(SDL_BUTTON_RIGHT, true);
    push_button(SDL_BUTTON_RIGHT, false);
    tick();
    EXPECT_TRUE(is_mouse_pressed_once(1));
    // A click inside one tick is pressed for that tick, released the next.
    EXPECT_TRUE(is_mouse_pressed_once(3));
    EXPECT_TRUE(is_mouse_pressed(3));
    EXPECT_FALSE(is_mouse_released_once(3));
    EXPECT_EQ(GameManager::mouse.last, 3);
    push_button(SDL_BUTTON_LEFT, false);
    tick();
    EXPECT_FALSE(is_mouse_pressed(1));
    EXPECT_TRUE(is_mouse_released_once(1));
    EXPECT_FALSE(is_mouse_pressed(3));
    EXPECT_TRUE(is_mouse_released_once(3));
    tick();
    EXPECT_EQ(GameManager::mouse.count, 0);
    // Keys and buttons keep separate lists.
    EXPECT_EQ(GameManager::keyboard.count, 0);
}

// One poll's left-button events, each where the pointer was at it; between
// them and after the last the pointer moves on, and stands at `then` after
// the poll. Each tick after it, the button's states and the mouse's place.
struct ButtonAt {
    bool down;
    int x, y;
};
struct PlaceSeen {
    bool pressed, once, released;
    int x, y;
};
struct PlaceCase {
    const char *name;
    bool held_at_a; // the button went down at A ticks before
    std::vector<ButtonAt> poll;
    int then_x, then_y;
    std::vector<PlaceSeen> ticks;
};

TEST_F(InputGame, AButtonActsWhereItWentDownOrUpNotWhereTheMouseWentInThePoll)
{
    // The window shows the game at its own size: window pixels are game
    // pixels.
    const int ax = 100, ay = 100, bx = 200, by = 150, cx = 300, cy = 200, dx = 400, dy = 250;
    const PlaceCase cases[] = {
        {"down, up, a move",
         false,
         {{true, ax, ay}, {false, ax, ay}},
         cx, cy,
         {{true, true, false, ax, ay}, {false, false, true, ax, ay},
          {false, false, false, cx, cy}}},
        {"down, a move, up, a move",
         false,
         {{true, ax, ay}, {false, bx, by}},
         cx, cy,
         {{true, true, false, ax, ay}, {false, false, true, bx, by},
          {false, false, false, cx, cy}}},
        {"down, a move: held, then where the mouse is",
         false,
         {{true, ax, ay}},
         cx, cy,
         {{true, true, false, ax, ay}, {true, false, false, cx, cy}}},
        {"a held press moved: a drag goes where the mouse is",
         true,
         {},
         bx, by,
         {{true, false, false, bx, by}, {true, false, false, bx, by}}},
        {"a held press: a move, up, a move",
         true,
         {{false, bx, by}},
         cx, cy,
         {{false, false, true, bx, by}, {false, false, false, cx, cy}}},
        {"a held press: up, a move, down, a move",
         true,
         {{false, bx, by}, {true, cx, cy}},
         dx, dy,
         {{true, true, false, cx, cy}, {true, false, false, dx, dy}}},
        {"two clicks",
         false,
         {{true, ax, ay}, {false, ax, ay}, {true, bx, by}, {false, bx, by}},
         cx, cy,
         {{true, true, false, ax, ay}, {false, false, true, bx, by},
          {false, false, false, cx, cy}}},
    };
    tick();
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.held_at_a) {
            ASSERT_TRUE(warp(ax, ay));
            push_button(SDL_BUTTON_LEFT, true);
            tick();
            tick();
            ASSERT_EQ(GameManager::mouse_x, ax);
        }
        ASSERT_TRUE(warp(c.then_x, c.then_y));
        for (const ButtonAt &b : c.poll)
            push_button_at(SDL_BUTTON_LEFT, b.down, b.x, b.y);
        for (size_t i = 0; i < c.ticks.size(); i++) {
            const PlaceSeen &s = c.ticks[i];
            tick();
            SCOPED_TRACE("tick " + std::to_string(i + 1));
            EXPECT_EQ(is_mouse_pressed(1), s.pressed);
            EXPECT_EQ(is_mouse_pressed_once(1), s.once);
            EXPECT_EQ(is_mouse_released_once(1), s.released);
            EXPECT_EQ(GameManager::mouse_x, s.x);
            EXPECT_EQ(GameManager::mouse_y, s.y);
        }
        push_button(SDL_BUTTON_LEFT, false);
        tick();
        tick();
        ASSERT_EQ(GameManager::mouse.count, 0);
    }
}

TEST_F(InputGame, MouseBeforeTheFirstPresentReadsWindowPixels)
{
    ASSERT_TRUE(warp(100, 50));
    int x = -1, y = -1;
    platform_get_mouse_pos(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
}

TEST_F(InputGame, MouseMapsThroughThePresentedArea)
{
    tick();
    resize(1000, 480);
    tick();
    tick();
    int ax, ay, aw, ah;
    platform_get_window_rect(&ax, &ay, &aw, &ah);
    ASSERT_EQ(ax, 73);
    ASSERT_EQ(aw, 854);
    struct {
        int mx, my, gx, gy;
    } window_cases[] = {
        {73, 0, 0, 0}, {500, 240, 427, 240}, {10, 479, -63, 479}, {999, 100, 926, 100}};
    for (const auto &c : window_cases) {
        ASSERT_TRUE(warp(c.mx, c.my));
        tick();
        EXPECT_EQ(GameManager::mouse_x, c.gx) << c.mx;
        EXPECT_EQ(GameManager::mouse_y, c.gy) << c.my;
    }

    resize(1708, 960);
    tick();
    tick();
    ASSERT_TRUE(warp(854, 481));
    tick();
    EXPECT_EQ(GameManager::mouse_x, 427);
    EXPECT_EQ(GameManager::mouse_y, 240);
}

TEST_F(InputGame, MouseMapsInFullscreenForEachScaleType)
{
    GameManager::set_window(true);
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        GameManager::set_scale_type(type);
        for (int i = 0; i < 6; i++) {
            SDL_PumpEvents();
            SDL_Delay(20);
            tick();
        }
        int ax, ay, aw, ah;
        platform_get_window_rect(&ax, &ay, &aw, &ah);
        ASSERT_GT(aw, 0);
        // The area's top-left corner is the game's origin, its centre the
        // game's centre, whatever the scale.
        ASSERT_TRUE(warp(ax, ay));
        tick();
        EXPECT_EQ(GameManager::mouse_x, 0);
        EXPECT_EQ(GameManager::mouse_y, 0);
        ASSERT_TRUE(warp(ax + aw / 2, ay + ah / 2));
        tick();
        EXPECT_NEAR(GameManager::mouse_x, 427, 1);
        EXPECT_NEAR(GameManager::mouse_y, 240, 1);
        if (type == 2) {
            int dw, dh;
            platform_get_size(&dw, &dh);
            EXPECT_EQ(aw, dw);
            EXPECT_EQ(ah, dh);
        }
    }
    GameManager::set_window(false);
}

TEST_F(InputGame, RelativeModeSumsMotion)
{
    platform_set_relative_mouse(true);
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 10;
    e.motion.yrel = -300;
    SDL_PushEvent(&e);
    SDL_PushEvent(&e);
    tick();
    EXPECT_EQ(GameManager::mouse_x, 447);
    EXPECT_EQ(GameManager::mouse_y, -360);
    platform_set_relative_mouse(false);
}

TEST_F(InputGame, CursorVisibility)
{
    EXPECT_TRUE(platform_get_mouse_visible());
    platform_hide_mouse();
    EXPECT_FALSE(platform_get_mouse_visible());
    platform_show_mouse();
    EXPECT_TRUE(platform_get_mouse_visible());
}

TEST_F(InputGame, RealXKeyHeldReachesTheKeyboardList)
{
    tick();
    SDL_Window *win = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11)
        SKIP_OR_FAIL_WHEN_MISSING("the window is not an X11 window");
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        SKIP_OR_FAIL_WHEN_MISSING("xdotool is not installed");
    std::string id = std::to_string((unsigned long)info.info.x11.window);
    SDL_RaiseWindow(win);
    if (std::system(("xdotool windowfocus --sync " + id + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "xdotool cannot focus the window under this X server";
    // Let SDL see the focus change, else it drops the key events.
    for (int i = 0; i < 25 && !(SDL_GetWindowFlags(win) & SDL_WINDOW_INPUT_FOCUS); i++) {
        SDL_Delay(20);
        tick();
    }
    if (!(SDL_GetWindowFlags(win) & SDL_WINDOW_INPUT_FOCUS))
        GTEST_SKIP() << "the window never got input focus";
    ASSERT_EQ(std::system("xdotool keydown q"), 0);
    bool seen_once = false, held = true;
    int ticks_seen = 0;
    for (int i = 0; i < 30 && ticks_seen < 4; i++) {
        SDL_Delay(10);
        tick();
        if (is_key_pressed_once('q'))
            seen_once = true;
        if (seen_once) {
            held = held && is_key_pressed('q');
            ticks_seen++;
        }
    }
    std::system("xdotool keyup q");
    // The window had the focus, so a lost key is a fault, not the server's.
    ASSERT_TRUE(seen_once) << "xdotool's key never reached the focused window";
    EXPECT_TRUE(held) << "the key stays held across ticks";
    EXPECT_EQ(ticks_seen, 4);
    bool released = false;
    for (int i = 0; i < 30 && !released; i++) {
        SDL_Delay(10);
        tick();
        released = is_key_released_once('q');
    }
    EXPECT_TRUE(released);
}

} // namespace
