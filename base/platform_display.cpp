#include "platform_display.h"

#include "fbo.h"
#include "fpslimit.h"
#include "platform.h"
#include "platform_joystick.h"
#include "platform_textinput.h"
#include "quillog.h"
#include "render.h"
#include "render_gl.h"
#include "runstate.h"
#include "platform_testpad.h"
#include "platform_x11.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>
#include <cstdlib>

#define QUILL_GL_DEFINE(type, name) type quill_##name = nullptr;
QUILL_GL_ENTRY_POINTS(QUILL_GL_DEFINE)
#undef QUILL_GL_DEFINE

static SDL_Window *global_window = nullptr;
static SDL_GLContext global_context = nullptr;
static bool is_fullscreen = false;
// Frames presented since full screen was last asked for: the server's
// answer (a window manager's) comes a little later, or never.
static int frames_since_fullscreen_ask = 0;
// A full screen left as refused, not yet told to the loop.
static bool refusal_untold = false;
static int scale_type = 0;
static int fullscreen_scale_type = 0;
static Framebuffer screen_fbos;
// The game space, the size the picture is drawn at in a window that large.
constexpr int GAME_WIDTH = 854;
constexpr int GAME_HEIGHT = 480;
// A window a few letters wide is drawn no more than this many times over.
constexpr int MOST_TIMES = 8;
static int old_width = GAME_WIDTH;
static int old_height = GAME_HEIGHT;
static int draw_x_off = 0;
static int draw_y_off = 0;
static int draw_x_size = 0;
static int draw_y_size = 0;
// Read by the scripts' watchdog thread too.
static std::atomic<bool> has_closed{false};
static bool hide_cursor = false;

static int mouse_wheel_x = 0;
static int mouse_wheel_y = 0;

int vsync_value = -2;
int monitor_refresh_rate = 60;
bool force_fps_limiter_despite_vsync = false;
double undershoot_time = 0.0;
double overshoot_time = 0.0;

void (*platform_before_swap)() = nullptr;

// SIGINT and SIGTERM close the window like the user would, so the exit
// sequence runs and the process ends with status 0.
static std::atomic<int> quit_signal{0};

// The backstop behind every quit: the exit sequence normally ends the
// process long before it, but a script that never returns into the game
// (stuck where no budget reaches) must not keep a quit waiting. From
// BACKSTOP_FIRST after the quit on, the process ends at once when one script
// call has been running since the last look, BACKSTOP_STEP before (what is
// saved is saved atomically, so nothing written is lost). A game that is on
// its way out without scripts is left to finish.
std::atomic<unsigned> platform_script_serial{0};
static std::atomic<bool> backstop_armed{false};
static std::atomic<unsigned> backstop_seen{0};
static const long BACKSTOP_FIRST_US = 700000;
static const long BACKSTOP_STEP_US = 100000;
// Whatever else holds the exit (a disk whose syncs take seconds, a slow
// shut-down of the window), the process ends this long after the quit.
// Every file is replaced by a rename of a whole new one, so one cut off
// leaves its old file whole.
static const long QUIT_DEADLINE_US = 850000;
static std::atomic<long long> quit_at_us{0};
static std::atomic<bool> exit_saves_done{false};
// Only the game's own main loop: a program that runs ticks itself (a test)
// decides on its own when it ends.
static std::atomic<bool> deadline_on{false};

void platform_end_quits_in_time()
{
    deadline_on.store(true);
}

static long long monotonic_us()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

long long platform_monotonic_us()
{
    return monotonic_us();
}

// The exit's saves are waited for until this long before the deadline:
// the window and SDL still go after them.
static const long QUIT_SHUTDOWN_US = 200000;

long long platform_quit_wait_left_us()
{
    if (!backstop_armed.load() || !deadline_on.load())
        return -1;
    const long long left = quit_at_us.load() + QUIT_DEADLINE_US - QUIT_SHUTDOWN_US - monotonic_us();
    return left > 0 ? left : 0;
}

static void set_backstop_timer(long us)
{
    struct itimerval t = {};
    t.it_value.tv_sec = us / 1000000;
    t.it_value.tv_usec = us % 1000000;
    setitimer(ITIMER_REAL, &t, nullptr);
}

static void write_all(const char *text)
{
    size_t n = std::strlen(text);
    while (n > 0) {
        ssize_t w = write(STDOUT_FILENO, text, n);
        if (w <= 0)
            return;
        text += w;
        n -= static_cast<size_t>(w);
    }
}

static void on_backstop(int)
{
    if (!backstop_armed.load())
        return;
    const unsigned serial = platform_script_serial.load();
    // Odd while a script runs; the same odd value as at the last look is
    // one call that has not returned since.
    if ((serial & 1u) != 0 && serial == backstop_seen.load()) {
        write_all("Quit: a script did not return in time; the game ends without it\n");
        _exit(1);
    }
    const long long left =
        deadline_on.load() ? quit_at_us.load() + QUIT_DEADLINE_US - monotonic_us() : BACKSTOP_STEP_US;
    if (left <= 0) {
        if (exit_saves_done.load()) {
            write_all("Quit: the shut-down ran past its time; the game ends now\n");
            _exit(0);
        }
        write_all("Quit: the saves did not finish in time; the game ends without them\n");
        _exit(1);
    }
    backstop_seen.store(serial);
    set_backstop_timer(left < BACKSTOP_STEP_US ? long(left) : BACKSTOP_STEP_US);
}

// Async-signal-safe: the quit signals arm it from their handler.
static void arm_quit_backstop()
{
    if (backstop_armed.exchange(true))
        return;
    quit_at_us.store(monotonic_us());
    exit_saves_done.store(false);
    backstop_seen.store(0);
    set_backstop_timer(BACKSTOP_FIRST_US);
}

void platform_exit_saves_done()
{
    exit_saves_done.store(true);
}

void platform_disarm_quit_backstop()
{
    backstop_armed.store(false);
    set_backstop_timer(0);
}

static void on_quit_signal(int)
{
    quit_signal = 1;
    arm_quit_backstop();
}

bool platform_quit_pending()
{
    return quit_signal != 0;
}

static void install_quit_signals()
{
    struct sigaction sa = {};
    sa.sa_handler = on_quit_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    struct sigaction alarm_action = {};
    alarm_action.sa_handler = on_backstop;
    alarm_action.sa_flags = SA_RESTART;
    sigemptyset(&alarm_action.sa_mask);
    sigaction(SIGALRM, &alarm_action, nullptr);
}

// When SDL cannot reach the X server it quietly takes its next video
// driver, and on a desktop without Wayland that is the offscreen one: a
// game that runs where nobody sees it. A busy server can turn a new client
// away for a moment (and a session's server can come up just after the
// game), so with a DISPLAY and no driver asked for, X gets a few seconds
// of tries before SDL chooses on its own.
static bool start_video()
{
    const Uint32 flags = SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE;
    const char *asked = SDL_getenv("SDL_VIDEODRIVER");
    const char *display = SDL_getenv("DISPLAY");
    if ((asked != nullptr && *asked != '\0') || display == nullptr || *display == '\0')
        return SDL_Init(flags) == 0;
    const int tries = 50;
    for (int attempt = 1; attempt <= tries; attempt++) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        const bool up = SDL_Init(flags) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (up) {
            if (attempt > 1)
                quillog_line("X display ", display, " reached on try ", attempt);
            return true;
        }
        if (attempt == 1)
            quillog_line("X display ", display, " not reachable (", SDL_GetError(),
                         "): trying again for 5 s");
        SDL_Delay(100);
    }
    quillog_line("X display ", display, " not reachable after ", tries,
                 " tries: SDL chooses another video driver");
    return SDL_Init(flags) == 0;
}

void platform_init()
{
    setenv("SDL_VIDEO_X11_WMCLASS", "Wuvolo", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "Wuvolo", 0);
    SDL_SetHint("SDL_IOS_ORIENTATIONS", "LandscapeLeft LandscapeRight");
    SDL_SetHint("SDL_TOUCH_MOUSE_EVENTS", "0");
    SDL_SetHint("SDL_GAMECONTROLLER_USE_BUTTON_LABELS", "0");
    SDL_SetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    SDL_SetHint("SDL_ACCELEROMETER_AS_JOYSTICK", "0");
    if (!start_video()) {
        quillog_line("SDL could not be initialized: ", SDL_GetError());
        return;
    }
    quillog_line("Video driver: ", SDL_GetCurrentVideoDriver());
    install_quit_signals();
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    platform_start_time();
    init_joystick();
    if (getenv("QUILLRUN_SDL_DEBUG") || getenv("QUILLRUN_SDL_LOG"))
        platform_install_sdl_log();
}

void platform_exit()
{
    release_joysticks();
    // The screen target belongs to the context; the context and the window
    // go explicitly, so that nothing of them is left to a later start.
    screen_fbos.destroy();
    if (global_context != nullptr)
        SDL_GL_DeleteContext(global_context);
    if (global_window != nullptr)
        SDL_DestroyWindow(global_window);
    global_context = nullptr;
    global_window = nullptr;
    is_fullscreen = false;
    refusal_untold = false;
    has_closed = false;
    platform_disarm_quit_backstop();
    // The swap interval is the context's: the next one sets it again.
    vsync_value = -2;
    SDL_Quit();
}

// A fatal failure anywhere ends with this module's shut-down: SDL is started
// here, so a program without this module has nothing of it to stop.
static const bool fatal_exit_shuts_platform_down = [] {
    RunState::platform_shutdown = &platform_exit;
    return true;
}();

static void center_window()
{
    int display = SDL_GetWindowDisplayIndex(global_window);
    if (display < 0)
        display = 0;
    SDL_SetWindowPosition(global_window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

static const char *required_extensions[] = {
    "GL_EXT_framebuffer_object", "GL_ARB_shader_objects", "GL_ARB_vertex_shader",
    "GL_ARB_fragment_shader", "GL_ARB_texture_non_power_of_two"};

void platform_create_display(bool fullscreen)
{
    is_fullscreen = fullscreen;
    frames_since_fullscreen_ask = 0;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    quillog_line("Create window: ", 854, " ", 480, " ", (unsigned int)flags);

    global_window = SDL_CreateWindow("Wuvolo", SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, 854, 480, flags);
    if (global_window == nullptr) {
        quillog_line("Could not open window: ", SDL_GetError());
        RunState::fatal_exit(1);
    }
    SDL_Surface *icon = SDL_LoadBMP("icon.bmp");
    if (icon == nullptr) {
        quillog_line("Could not load icon.bmp");
    } else {
        SDL_SetWindowIcon(global_window, icon);
        SDL_FreeSurface(icon);
    }
    global_context = SDL_GL_CreateContext(global_window);
    if (global_context == nullptr) {
        quillog_line("Could not create OpenGL context: ", SDL_GetError());
        RunState::fatal_exit(1);
    }
    platform_set_vsync(true);
    quillog_line("Renderer: ", (const char *)glGetString(GL_RENDERER), " - ",
                 (const char *)glGetString(GL_VENDOR), " - ");

#define QUILL_GL_LOAD(type, name) quill_##name = (type)SDL_GL_GetProcAddress(#name);
    QUILL_GL_ENTRY_POINTS(QUILL_GL_LOAD)
#undef QUILL_GL_LOAD
    // Wanted, not required: without it the present draws the target.
    if (!SDL_GL_ExtensionSupported("GL_EXT_framebuffer_blit"))
        quill_glBlitFramebufferEXT = nullptr;

    for (const char *ext : required_extensions) {
        if (SDL_GL_ExtensionSupported(ext))
            continue;
        std::string text = std::string("OpenGL extension '") + ext + "' not supported.";
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "OpenGL error", text.c_str(),
                                 global_window);
        quillog_line("Not all OpenGL extensions supported. Quitting...");
        RunState::fatal_exit(1);
    }
    if (hide_cursor)
        SDL_ShowCursor(SDL_DISABLE);
    screen_fbos.init(GAME_WIDTH, GAME_HEIGHT);
}

void platform_set_fullscreen(bool on)
{
    quillog_line("set fullscreen: ", int(on));
    if (on == is_fullscreen || global_window == nullptr)
        return;
    is_fullscreen = on;
    frames_since_fullscreen_ask = 0;
    SDL_SetWindowFullscreen(global_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!on)
        center_window();
}

// Long enough for a window manager to have answered.
static const int FULLSCREEN_ANSWER_FRAMES = 30;

static void leave_refused_fullscreen()
{
    is_fullscreen = false;
    refusal_untold = true;
    SDL_SetWindowFullscreen(global_window, 0);
}

bool platform_leave_refused_fullscreen()
{
    int w, h, sw, sh;
    if (is_fullscreen && global_window != nullptr &&
        frames_since_fullscreen_ask >= FULLSCREEN_ANSWER_FRAMES &&
        platform_x11_window_size(global_window, &w, &h)) {
        platform_get_screen_size(&sw, &sh);
        if (w != sw || h != sh) {
            quillog_line("Full screen was not granted: the window stays ", w, "x", h);
            leave_refused_fullscreen();
        }
    }
    const bool told = refusal_untold;
    refusal_untold = false;
    return told;
}

// The frame is drawn into a screen target of the window's size: a window
// larger than the display or than the driver's textures cannot be drawn.
static int largest_display_scale()
{
    int sw, sh;
    platform_get_screen_size(&sw, &sh);
    int tex = Render::get_max_texture_size();
    if (tex > 0) {
        sw = std::min(sw, tex);
        sh = std::min(sh, tex);
    }
    return std::max(1, std::min(sw / 427, sh / 240));
}

void platform_set_display_scale(int n)
{
    if (n <= 0 || global_window == nullptr)
        return;
    int most = largest_display_scale();
    if (n > most)
        n = most;
    int w = 427 * n, h = 240 * n;
    // The size the window really has: SDL's follows the requests.
    int cw, ch;
    platform_get_size(&cw, &ch);
    if (cw == w && ch == h)
        return;
    quillog_line("Set display scale: ", cw, ",", ch, " -> ", w, ",", h);
    // A full screen the server never granted (no window manager) leaves SDL
    // holding the window for full screen, which ignores a new size: the
    // window is a window again first.
    int sw, sh;
    platform_get_screen_size(&sw, &sh);
    if ((SDL_GetWindowFlags(global_window) & SDL_WINDOW_FULLSCREEN) && (cw != sw || ch != sh)) {
        quillog_line("Full screen was not granted: leaving it for the new size");
        leave_refused_fullscreen();
    }
    SDL_SetWindowSize(global_window, w, h);
    center_window();
}

void platform_set_scale_type(int type)
{
    quillog_line("Set scale type: ", type);
    scale_type = type;
}

void platform_set_fullscreen_scale_type(int type)
{
    quillog_line("Set fullscreen scale type: ", type);
    fullscreen_scale_type = type;
}

Framebuffer &platform_get_screen_target()
{
    return screen_fbos;
}

void platform_begin_draw()
{
    set_gl_state();
    // The picture is drawn at the window's size; in a window smaller than
    // the game space, at the least whole multiple of it that is not: drawn
    // smaller, a sprite's or a glyph's texels would be sampled past and a
    // letter's one-pixel strokes lost. Render::draw_to_screen takes the
    // mean of each window pixel's texels.
    int times = 1;
    if (draw_x_size > 0 && draw_y_size > 0)
        times = std::min(MOST_TIMES, std::max((GAME_WIDTH + draw_x_size - 1) / draw_x_size,
                                              (GAME_HEIGHT + draw_y_size - 1) / draw_y_size));
    const int want_w = draw_x_size * times, want_h = draw_y_size * times;
    if (draw_x_size != 0 && draw_y_size != 0 && (want_w != old_width || want_h != old_height)) {
        old_width = want_w;
        old_height = want_h;
        screen_fbos.destroy();
        screen_fbos.init(want_w, want_h);
    }
    screen_fbos.bind();
}

void platform_swap_buffers()
{
    if (frames_since_fullscreen_ask < FULLSCREEN_ANSWER_FRAMES)
        frames_since_fullscreen_ask++;
    screen_fbos.unbind();
    int dw, dh;
    platform_get_size(&dw, &dh);
    Render::ScaleConfig config = {is_fullscreen ? scale_type : 0, -1};
    int x1, y1, x2, y2;
    // The area is the game space's, scaled: the picture may be drawn
    // larger than the area it fills. A picture of the area's size is copied
    // as it is where the driver can.
    Render::get_display_area(GAME_WIDTH, GAME_HEIGHT, dw, dh, &x1, &y1, &x2, &y2, config);
    if (!Render::copy_to_screen(screen_fbos.framebuffer, screen_fbos.width, screen_fbos.height,
                                dw, dh, x1, y1, x2, y2))
        Render::draw_to_screen(screen_fbos.texture, screen_fbos.width, screen_fbos.height, dw,
                               dh, x1, y1, x2, y2);
    draw_x_off = x1;
    draw_y_off = y1;
    draw_x_size = x2 - x1;
    draw_y_size = y2 - y1;

    glUseProgramObjectARB(0);
    glVertexPointer(4, GL_FLOAT, 0, nullptr);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glTexCoordPointer(4, GL_FLOAT, 0, nullptr);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glTexCoordPointer(4, GL_FLOAT, 0, nullptr);

    if (platform_before_swap)
        platform_before_swap();
    SDL_GL_SwapWindow(global_window);
}

// The size the window really has, whatever was asked of it: SDL's answer
// follows the requests, and a fullscreen refused (no window manager) would
// leave the picture drawn for the screen and cut by the window.
void platform_get_size(int *w, int *h)
{
    if (global_window == nullptr) {
        *w = *h = 0;
        return;
    }
    if (!platform_x11_window_size(global_window, w, h))
        SDL_GL_GetDrawableSize(global_window, w, h);
}

void platform_get_screen_size(int *w, int *h)
{
    SDL_Rect r = {0, 0, 0, 0};
    int display = global_window ? SDL_GetWindowDisplayIndex(global_window) : 0;
    SDL_GetDisplayBounds(display < 0 ? 0 : display, &r);
    *w = r.w;
    *h = r.h;
}

void platform_get_window_rect(int *x, int *y, int *w, int *h)
{
    *x = draw_x_off;
    *y = draw_y_off;
    *w = draw_x_size;
    *h = draw_y_size;
}

bool platform_has_focus()
{
    if (global_window == nullptr)
        return false;
    Uint32 flags = SDL_GetWindowFlags(global_window);
    return (flags & SDL_WINDOW_SHOWN) && (flags & SDL_WINDOW_INPUT_FOCUS);
}

void platform_set_focus(bool on)
{
    if (global_window == nullptr)
        return;
    if (on)
        SDL_RestoreWindow(global_window);
    else
        SDL_MinimizeWindow(global_window);
}

bool platform_close_requested()
{
    return has_closed;
}

bool platform_peek_close()
{
    if (has_closed || global_window == nullptr)
        return has_closed;
    // Gathers what the window got without taking anything from the queue:
    // the tick's own poll still sees every event in its order.
    SDL_PumpEvents();
    SDL_Event e;
    if (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) {
        quillog_line("SDL quit called while a script ran");
        has_closed = true;
        arm_quit_backstop();
    }
    return has_closed;
}

bool platform_display_closed()
{
    return global_window == nullptr || has_closed;
}

void platform_prepare_frame_change() {}

// ---- vertical sync -----------------------------------------------------------

static bool window_hidden()
{
    if (global_window == nullptr)
        return true;
    Uint32 flags = SDL_GetWindowFlags(global_window);
    return (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

bool platform_is_fpslimit_needed()
{
    if (window_hidden())
        return true;
    if ((vsync_value == 1 || vsync_value == -1) && !force_fps_limiter_despite_vsync) {
        int diff = RunState::fps_limit.framerate - monitor_refresh_rate;
        return diff >= 2 || diff <= -2;
    }
    return true;
}

static const bool limiter_asks_the_display = [] {
    FPSLimiter::is_needed = &platform_is_fpslimit_needed;
    return true;
}();

void platform_set_vsync(bool on)
{
    int value = on ? 1 : 0;
    if (global_window == nullptr || vsync_value == value)
        return;
    vsync_value = value;
    if (SDL_GL_SetSwapInterval(value) != 0)
        quillog_line("Set vsync failed: ", SDL_GetError());
}

bool platform_get_vsync()
{
    return vsync_value == 1 || vsync_value == -1;
}

void update_fps_and_vsync_settings()
{
    if (global_window != nullptr) {
        SDL_DisplayMode mode;
        int display = SDL_GetWindowDisplayIndex(global_window);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0)
            monitor_refresh_rate = mode.refresh_rate;
    }
    if (window_hidden())
        return;
    double period = 1.0 / RunState::fps_limit.framerate;
    double ratio = RunState::fps_limit.dt / period;
    if (ratio > double(1.08f)) {
        overshoot_time += period;
    } else if (ratio < double(0.9259259f)) {
        undershoot_time += period;
    } else {
        overshoot_time = overshoot_time - 0.25 * period;
        if (overshoot_time < 0.0)
            overshoot_time = 0.0;
        undershoot_time = undershoot_time - 0.25 * period;
        if (undershoot_time < 0.0)
            undershoot_time = 0.0;
        return;
    }
    if (undershoot_time > 2.0) {
        force_fps_limiter_despite_vsync = true;
        undershoot_time = 0.0;
    }
    if (overshoot_time > 2.0) {
        overshoot_time = 0.0;
        if (vsync_value == 1) {
            quillog_line("Swap interval causing slowdown, turning off vsync");
            platform_set_vsync(false);
        }
    }
}

// ---- events ------------------------------------------------------------------

DisplayEvents display_events;

int tuvo_set_scale = -1;
static bool relative_mouse = false;
static int relative_mouse_x = 427;
static int relative_mouse_y = 240;

// A window pixel in game pixels through the last presented area.
static void window_to_game(int mx, int my, int *x, int *y)
{
    // Before the first present the area is empty; map as if the game space
    // filled the window from its corner instead of dividing by zero.
    int off_x = draw_x_off, off_y = draw_y_off;
    int size_x = draw_x_size, size_y = draw_y_size;
    if (size_x == 0 || size_y == 0) {
        off_x = off_y = 0;
        size_x = 854;
        size_y = 480;
    }
    *x = int((854.0f / float(size_x)) * float(mx - off_x));
    *y = int((480.0f / float(size_y)) * float(my - off_y));
}

static void on_key_event(const SDL_KeyboardEvent &key)
{
    if (key.repeat != 0)
        return;
    bool down = key.type == SDL_KEYDOWN;
    int k = key.keysym.sym;
    // The modifiers as they were at this event, not SDL's state after the
    // whole queue.
    Uint16 mod = key.keysym.mod;
    if (down && k == SDLK_RETURN && (mod & KMOD_ALT)) {
        if (display_events.toggle_fullscreen != nullptr)
            display_events.toggle_fullscreen();
        return;
    }
    if (down && (k == SDLK_1 || k == SDLK_2 || k == SDLK_3) && (mod & KMOD_LSHIFT))
        tuvo_set_scale = 2 + (k - SDLK_1);
    if (down && k == SDLK_v && (mod & KMOD_CTRL)) {
        std::string text = platform_get_clipboard();
        if (!text.empty()) {
            RunState::input += text;
            return;
        }
    }
    if (k == SDLK_AC_BACK)
        k = SDLK_ESCAPE;
    if (display_events.key != nullptr)
        display_events.key(k, down);
}

void platform_poll_events()
{
    mouse_wheel_x = mouse_wheel_y = 0;
    update_fps_and_vsync_settings();
    RunState::input.clear();
    clipboard_this_frame = false;
    if (quit_signal) {
        quit_signal = 0;
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    testpad_poll();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (text_input_events != nullptr)
            text_input_events(&e);
        switch (e.type) {
        case SDL_QUIT:
            quillog_line("SDL quit called");
            has_closed = true;
            arm_quit_backstop();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            on_key_event(e.key);
            break;
        case SDL_TEXTINPUT:
            RunState::input += e.text.text;
            break;
        case SDL_MOUSEMOTION:
            relative_mouse_x += e.motion.xrel;
            relative_mouse_y += e.motion.yrel;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (display_events.mouse_button != nullptr) {
                int x = relative_mouse_x, y = relative_mouse_y;
                if (!relative_mouse)
                    window_to_game(e.button.x, e.button.y, &x, &y);
                display_events.mouse_button(e.button.button, e.type == SDL_MOUSEBUTTONDOWN,
                                            x, y);
            }
            break;
        case SDL_MOUSEWHEEL: {
            int sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            mouse_wheel_x += e.wheel.x * sign;
            mouse_wheel_y += e.wheel.y * sign;
            break;
        }
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            on_joystick_button(e.jbutton.which, e.jbutton.button,
                               e.type == SDL_JOYBUTTONDOWN);
            break;
        case SDL_JOYDEVICEADDED:
            add_joystick(e.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            remove_joystick(e.jdevice.which);
            break;
        case SDL_CONTROLLERAXISMOTION:
            on_controller_axis(e.caxis.which, e.caxis.axis, e.caxis.value);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            on_controller_button(e.cbutton.which, e.cbutton.button);
            break;
        default:
            break;
        }
    }
}

void platform_get_mouse_pos(int *x, int *y)
{
    if (relative_mouse) {
        *x = relative_mouse_x;
        *y = relative_mouse_y;
        return;
    }
    int mx = 0, my = 0;
    if (global_window != nullptr)
        SDL_GetMouseState(&mx, &my);
    window_to_game(mx, my, x, y);
}

void platform_get_mouse_wheel(int *x, int *y)
{
    *x = mouse_wheel_x;
    *y = mouse_wheel_y;
}

int get_mouse_wheel_y()
{
    return mouse_wheel_y;
}

void platform_set_relative_mouse(bool on)
{
    relative_mouse = on;
    SDL_EventState(SDL_MOUSEMOTION, on ? SDL_ENABLE : SDL_IGNORE);
    SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

void platform_hide_mouse()
{
    hide_cursor = true;
    SDL_ShowCursor(SDL_DISABLE);
}

void platform_show_mouse()
{
    hide_cursor = false;
    SDL_ShowCursor(SDL_ENABLE);
}

bool platform_get_mouse_visible()
{
    return !hide_cursor;
}

int platform_get_finger_count()
{
    int fingers = 0;
    int devices = SDL_GetNumTouchDevices();
    for (int i = 0; i < devices; i++)
        fingers += SDL_GetNumTouchFingers(SDL_GetTouchDevice(i));
    return fingers;
}
