#include "gametest.h"

#include "image.h"
#include "objects/luaext.h"
#include "platform_display.h"
#include "render.h"
#include "run.h"
#include "generated/frame1_1.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

std::function<void()> on_present;

// A test binary runs all its tests in one process: what a test leaves in
// the frame, the hooks and the image bank is put back before the next (the
// runtime itself drops what it made in a window's GL context when it exits).
namespace {
FrameData *data_at_start = nullptr;
int index_at_start = -1;

void remember_frame()
{
    data_at_start = static_frames.data;
    index_at_start = static_frames.index;
}

void restore_after_test()
{
    on_present = nullptr;
    platform_before_swap = nullptr;
    Render::scaler = 1.0f;
    // A recorder of the test is gone with the test: the frame must not
    // call it again.
    static_frames.data = data_at_start;
    static_frames.index = index_at_start;
    static_frames.next_frame = -1;
    // A test's asset file goes with its folder.
    unload_image_bank();
    reset_image_file();
}

struct RegisterHooks
{
    RegisterHooks()
    {
        add_test_start_hook(remember_frame);
        add_test_end_hook(restore_after_test);
    }
} register_hooks;
} // namespace

void present_hook()
{
    if (on_present)
        on_present();
}

std::vector<uint32_t> draw_frame_and_read(int mode, const std::function<void()> &fn,
                                          const std::vector<std::pair<int, int>> &at,
                                          float scaler)
{
    std::vector<uint32_t> got;
    on_present = [&] {
        for (auto p : at)
            got.push_back(read_pixel_top(p.first, p.second, 480) | 0xFF000000u);
    };
    platform_begin_draw();
    Render::scaler = scaler;
    static_frames.draw(mode);
    if (fn)
        fn();
    Render::scaler = 1.0f;
    platform_swap_buffers();
    on_present = nullptr;
    return got;
}

bool focus_game_window()
{
    // Xvfb has no window manager: the focus comes within a few polls, but
    // on a loaded machine (software GL of other tests starving the X server)
    // it has been seen to take over five seconds. A request made before the
    // new window is mapped is refused by the server, so it is made again
    // every half second until the focus is there.
    for (int i = 0; i < 1000 && !platform_has_focus(); i++) {
        if (i % 25 == 0)
            SDL_SetWindowInputFocus(SDL_GL_GetCurrentWindow());
        SDL_PumpEvents();
        SDL_Delay(20);
    }
    if (platform_has_focus())
        return true;
    // What the failure needs to be told apart: no window at all (the video
    // start failed) or a window the server never gave the focus to.
    const char *display = std::getenv("DISPLAY");
    std::fprintf(stderr, "No input focus after 20 s: %s, DISPLAY=%s, SDL: %s\n",
                 SDL_GL_GetCurrentWindow() != nullptr ? "a window is there" : "no window",
                 display != nullptr ? display : "(unset)", SDL_GetError());
    return false;
}

bool focus_game_window_or_start_again(const std::function<void()> &again)
{
    if (focus_game_window())
        return true;
    std::fprintf(stderr, "The game starts once more\n");
    again();
    return focus_game_window();
}

void HeldGame::start()
{
    GameManager::init();
    LuaObject::stop_gc();
    started = true;
}

bool HeldGame::start_focused(const std::function<void()> &prepare)
{
    const auto boot = [&] {
        if (prepare)
            prepare();
        start();
    };
    boot();
    return focus_game_window_or_start_again([&] {
        stop();
        boot();
    });
}

bool HeldGame::tick()
{
    LuaObject::start_gc();
    const bool ok = GameManager::update();
    LuaObject::stop_gc();
    return ok;
}

void HeldGame::stop()
{
    if (!started)
        return;
    started = false;
    LuaObject::start_gc();
    GameManager::exit_sequence();
    static_frames.reset();
}

bool start_three_layer_frame(FrameData *data, BaseColor background)
{
    GameManager::init();
    static_frames.data = data;
    if (!GameManager::update())
        return false;
    reset_three_layer_frame(background);
    return true;
}

void reset_three_layer_frame(BaseColor background)
{
    Frames &frame = static_frames;
    frame.reset();
    frame.background_color = background;
    frame.layers.resize(3);
    for (int i = 0; i < 3; i++)
        frame.layers[i].init(i, 1.0, 1.0, true, false, false);
}

static void put_u32(std::string &s, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}

void write_test_assets(const std::string &dir)
{
    const std::string base = std::string(WUVOLO_SOURCE_DIR) + "/tools/sample/";
    std::ifstream manifest(base + "shaders.manifest");
    std::map<int, std::pair<std::string, std::string>> items;
    std::string line;
    while (std::getline(manifest, line)) {
        std::istringstream in(line);
        std::string kind, vert, frag;
        int id;
        if (!(in >> kind) || kind[0] == '#' || kind != "shader")
            continue;
        in >> id >> vert >> frag;
        items[id] = {read_whole_file(base + vert), read_whole_file(base + frag)};
    }
    const uint32_t header = 14208;
    std::string body;
    uint32_t offsets[117] = {};
    for (auto &item : items) {
        offsets[item.first] = header + uint32_t(body.size());
        put_u32(body, uint32_t(item.second.first.size()));
        body += item.second.first;
        put_u32(body, uint32_t(item.second.second.size()));
        body += item.second.second;
    }
    std::string data(3185 * 4 + 244 * 4, '\0');
    for (uint32_t o : offsets)
        put_u32(data, o);
    const uint32_t sizes[6] = {0, 0, 0, uint32_t(body.size()), 0, 0};
    for (uint32_t s : sizes)
        put_u32(data, s);
    std::ofstream out(dir + "/Assets.dat", std::ios::binary);
    out << data << body;
}

uint32_t read_pixel(int x, int y)
{
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return rgba(p[0], p[1], p[2], p[3]);
}

uint32_t read_pixel_top(int x, int y, int height)
{
    return read_pixel(x, height - 1 - y);
}

bool near_color(uint32_t a, uint32_t b, int tol)
{
    for (int i = 0; i < 4; i++) {
        int ca = (a >> (8 * i)) & 0xFF, cb = (b >> (8 * i)) & 0xFF;
        if (abs(ca - cb) > tol)
            return false;
    }
    return true;
}

std::string color_text(uint32_t c)
{
    char buf[32];
    snprintf(buf, sizeof(buf), "(%u,%u,%u,%u)", c & 0xFF, (c >> 8) & 0xFF,
             (c >> 16) & 0xFF, c >> 24);
    return buf;
}
