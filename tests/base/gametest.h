// Helpers of the tests that start the game under Xvfb: a scratch working
// folder with an asset file holding the repository's shader sources, and GL
// read-back.
#ifndef WUVOLO_GAMETEST_H
#define WUVOLO_GAMETEST_H

#include "frame.h"
#include "support/testsupport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Writes "Assets.dat" into dir: the full header with the shader items of
// tools/sample/shaders.manifest and no images or sounds.
void write_test_assets(const std::string &dir);

// Pixel (x, y) of the bound read target, y counted from the bottom row.
uint32_t read_pixel(int x, int y);
// The same with y counted from the top of a target of the given height.
uint32_t read_pixel_top(int x, int y, int height);

inline uint32_t rgba(int r, int g, int b, int a = 255)
{
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
}

// Channels equal within tol.
bool near_color(uint32_t a, uint32_t b, int tol = 1);
std::string color_text(uint32_t c);

// Records the frame callbacks in order.
class RecordingFrameData : public FrameData
{
public:
    std::vector<std::string> calls;
    void init(Frame *) override { calls.push_back("init"); }
    void on_start(Frame *) override { calls.push_back("on_start"); }
    void on_end(Frame *) override { calls.push_back("on_end"); }
    void on_app_end(Frame *) override { calls.push_back("on_app_end"); }
    void handle_events(Frame *) override { calls.push_back("events"); }
    void handle_pre_events(Frame *) override { calls.push_back("pre"); }
    void handle_sys_events(Frame *) override { calls.push_back("sys"); }
    void handle_collisions(Frame *) override { calls.push_back("collisions"); }
};

// Runs on every presented picture, before the swap, once present_hook is
// installed as platform_before_swap.
extern std::function<void()> on_present;
void present_hook();

// Draws the frame with the given mode, then fn (when set), at the window
// scale given, and reads the view pixels at (x, y from the top) from the
// presented picture, alpha forced to opaque. Needs present_hook installed.
std::vector<uint32_t> draw_frame_and_read(int mode, const std::function<void()> &fn,
                                          const std::vector<std::pair<int, int>> &at,
                                          float scaler = 1.0f);

// Starts the game with data as the frame's callbacks, then resets the frame
// to three visible layers over the background colour. False when the first
// tick fails.
bool start_three_layer_frame(FrameData *data, BaseColor background);
void reset_three_layer_frame(BaseColor background);

// Gives the game window the input focus and waits up to a second for it;
// false when it never came.
bool focus_game_window();
// focus_game_window, and where the focus never came, again() (which stops
// the game and starts it once more) and focus_game_window again: on a
// loaded machine a start has been seen to come up without X11 video, on a
// window that takes no focus.
bool focus_game_window_or_start_again(const std::function<void()> &again);

// The game started by a test that also calls the scripts between ticks: the
// collector thread is held off outside the ticks, as a frame update holds
// it, so it never runs in the scripts' state beside the test.
class HeldGame
{
public:
    ~HeldGame() { stop(); }
    void start();
    // start(), then the window's focus: where it never comes the game is
    // stopped and started once more (see focus_game_window_or_start_again).
    // prepare, when given, lays out the game's files before each start.
    // False when the focus never came.
    bool start_focused(const std::function<void()> &prepare = nullptr);
    // One tick; false when the game ends.
    bool tick();
    // The game's exit sequence, once, when started; the frame is reset, so
    // the next start sets it up again.
    void stop();
    bool running() const { return started; }

private:
    bool started = false;
};

// A scratch working folder with the asset file, and the log captured.
class GameFolder
{
public:
    GameFolder() : cd(scratch.path()) { write_test_assets(scratch.path()); }
    ScratchDir scratch;
    ChangeDir cd;
    LogCapture log;
};

#endif
