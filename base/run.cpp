#include "run.h"

#include "fbo.h"
#include "fileops.h"
#include "fonts.h"
#include "frame.h"
#include "frameservices.h"
#include "image.h"
#include "imagecache.h"
#include "media.h"
#include "objects/capture.h"
#include "objects/joytokey.h"
#include "objects/luaext.h"
#include "objects/surface.h"
#include "objects/tuvo/tuvo.h"
#include "picturecache.h"
#include "platform.h"
#include "platform_display.h"
#include "platform_joystick.h"
#include "quillog.h"
#include "render.h"
#include "transition.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// SDL key codes of the default controls (SDLK_UP ... SDLK_RETURN); this
// module sees no SDL header.
enum : int
{
    KEY_RETURN = 13,
    KEY_SPACE = 32,
    KEY_RIGHT = 0x4000004F,
    KEY_LEFT = 0x40000050,
    KEY_DOWN = 0x40000051,
    KEY_UP = 0x40000052,
    KEY_LCTRL = 0x400000E0
};

// The limiter, the input lists, the input text, the frame and the exit
// handlers are runstate.cpp's.
Frame *GameManager::main_frame = nullptr;
void (*GameManager::setup_globals)(GlobalValues *, GlobalStrings *) = nullptr;
GlobalValues *GameManager::values = nullptr;
GlobalStrings *GameManager::strings = nullptr;
bool GameManager::window_created = false;
bool GameManager::fullscreen = false;
bool GameManager::fullscreen_refused = false;
BaseColor GameManager::fade_color(255, 255, 255, 255);
float GameManager::fade_dir = 0.0f;
float GameManager::fade_value = 0.0f;
int GameManager::fade_post = 0;
int GameManager::fade_type = 0;
int GameManager::score[4] = {0, 0, 0, 0};
int GameManager::lives[4] = {0, 0, 0, 0};
int GameManager::last_keyboard = 0;
int GameManager::up = -1;
int GameManager::down = -1;
int GameManager::left = -1;
int GameManager::right = -1;
int GameManager::button1 = -1;
int GameManager::button2 = -1;
int GameManager::button3 = -1;
int GameManager::button4 = -1;
int GameManager::control_type = 0;
bool GameManager::ignore_controls = false;
int GameManager::joystick_left_dir = 0;
int GameManager::joystick_last_left_dir = 0;
int GameManager::joystick_right_dir = 0;
int GameManager::joystick_last_right_dir = 0;
int GameManager::window_scale = 1;

// ---- input ------------------------------------------------------------------

namespace
{

// Keys and buttons that went down and up within one poll, as a fast tap, a
// synthetic click or a press made while a long tick (a level load) held the
// queue send them: each is seen pressed for the tick of its press and
// released in the next, so whatever reads the press this tick (the
// bindings, the on-screen keyboard, a script asking whether it is down)
// gets it.
struct HeldOver {
    int codes[16];
    int count = 0;

    // Holds the release of a code pressed this tick over to the next one;
    // false when the code is not pressed this tick or the list is full.
    bool hold(InputList &list, int code)
    {
        if (!list.is_pressed_once(code))
            return false;
        for (int i = 0; i < count; i++)
            if (codes[i] == code)
                return true;
        if (count >= 16)
            return false;
        codes[count++] = code;
        return true;
    }
    // The code went down again: it stays held.
    void forget(int code)
    {
        for (int i = 0; i < count; i++)
            if (codes[i] == code)
                codes[i--] = codes[--count];
    }
    void release(InputList &list)
    {
        for (int i = 0; i < count; i++)
            list.remove(codes[i]);
        count = 0;
    }
};

HeldOver keys_to_release;
HeldOver clicks_to_release;

// Where the tick's mouse stands when a button went down or up in its poll.
// A slow tick takes a press, its release and the moves after them in one
// poll, and the mouse's place after the poll is where it went next (the
// next button), not where the player clicked: a press acts where it went
// down and a release where it let go. The poll's first press wins over its
// releases, and a release held over to the next tick gives that tick its
// place, since the events that read a press a tick late act then.
struct ButtonPlace {
    bool pressed = false, released = false;
    int x = 0, y = 0;

    void take(bool press, int px, int py)
    {
        if (pressed)
            return;
        pressed = press;
        released = !press;
        x = px;
        y = py;
    }
    bool set() const { return pressed || released; }
};

ButtonPlace poll_place;
ButtonPlace held_release_place;

// Taps held back while the game's lock lasts: keys that went down and up
// within one poll, each pressed once the lock is over.
struct HeldBack {
    int codes[16];
    int count = 0;
    int ticks = 0;

    // False when no lock is on, the key was not pressed in this poll or the
    // list is full: the tap then goes as any other.
    bool hold(InputList &list, int code)
    {
        if (ticks <= 0 || !list.is_pressed_once(code) || count >= 16)
            return false;
        list.drop(code);
        codes[count++] = code;
        return true;
    }
    // One tick of the lock gone; after the last, the held taps are pressed
    // for a tick and released in the next.
    void count_down(InputList &list)
    {
        if (ticks <= 0 || --ticks > 0)
            return;
        for (int i = 0; i < count; i++) {
            list.add(codes[i]);
            if (GameManager::frame)
                GameManager::frame->last_key = codes[i];
            if (!keys_to_release.hold(list, codes[i]))
                list.remove(codes[i]);
        }
        count = 0;
    }
};

HeldBack held_back;

} // namespace

void GameManager::hold_key_presses(int ticks)
{
    held_back.ticks = std::max(held_back.ticks, ticks);
}

void GameManager::on_key(int code, bool down)
{
    if (down) {
        keys_to_release.forget(code);
        keyboard.add(code);
        if (frame)
            frame->last_key = code;
    } else if (held_back.hold(keyboard, code)) {
        if (frame && frame->last_key == code)
            frame->last_key = -1;
    } else if (!keys_to_release.hold(keyboard, code)) {
        keyboard.remove(code);
    }
}

void GameManager::on_mouse(int button, bool down, int x, int y)
{
    if (down) {
        // Held down again: no release is held over to the next tick.
        held_release_place = ButtonPlace();
        poll_place.take(true, x, y);
        clicks_to_release.forget(button);
        mouse.add(button);
    } else if (clicks_to_release.hold(mouse, button)) {
        held_release_place = ButtonPlace();
        held_release_place.take(false, x, y);
    } else {
        poll_place.take(false, x, y);
        mouse.remove(button);
    }
}

static void release_held_over()
{
    keys_to_release.release(GameManager::keyboard);
    clicks_to_release.release(GameManager::mouse);
    poll_place = held_release_place;
    held_release_place = ButtonPlace();
}

static void toggle_fullscreen()
{
    GameManager::set_window(!GameManager::fullscreen);
}

// The display's poll hands its key and button events to the loop.
static const bool display_events_reach_the_loop = [] {
    display_events.key = &GameManager::on_key;
    display_events.mouse_button = &GameManager::on_mouse;
    display_events.toggle_fullscreen = &toggle_fullscreen;
    return true;
}();

// ---- start-up and shut-down ----------------------------------------------------

int quillrun_main(int argc, char **argv)
{
    GameManager::init();
    GameManager::run();
    return 0;
}

void GameManager::init()
{
    if (main_frame == nullptr) {
        // The program's entry point hands the runtime its frame first.
        quillog_line("No frame to run: none was registered before the start");
        std::abort();
    }
    JoyToKey::init();
    frame = main_frame;
    platform_init();
    // A save cut short by a crash is put right before anything reads it.
    File::recover_replacements();
    remove_stale_temp_dirs();
    media.init();

    quillog_line("Set window");
    if (!window_created) {
        fullscreen = false;
        window_created = true;
        platform_create_display(false);
        Render::init();
    } else if (fullscreen) {
        fullscreen = false;
        platform_set_fullscreen(false);
    }
    quillog_line("Set window done");

    preload_images();
    reset_globals();

    control_type = 0;
    up = KEY_UP;
    down = KEY_DOWN;
    left = KEY_LEFT;
    right = KEY_RIGHT;
    button1 = KEY_SPACE;
    button2 = KEY_LCTRL;
    button3 = KEY_SPACE;
    button4 = KEY_RETURN;

    cross_seed = platform_get_global_time();
    fps_limit.start();
    fps_limit.set(60);
    set_frame(0);
}

void GameManager::run()
{
    platform_end_quits_in_time();
    while (update()) {
    }
    exit_sequence();
}

// Everything made in the GL context goes while it is still current: the
// next window's context may hand out the same names, and a stale name would
// then bind or delete another object.
static void release_window_objects()
{
    release_surface_targets();
    CaptureObject::release_target();
    unload_image_bank();
    unload_cached_images();
    reset_fonts();
    Render::release();
}

void GameManager::exit_sequence()
{
    LuaObject::set_exiting(true);
    LuaObject::stop_gc();
    frame->data->on_app_end(frame);
    LuaObject::start_gc();
    frame->data->on_end(frame);
    LuaObject::set_exiting(false);
    media.stop();
    run_exit_handlers();
    platform_exit_saves_done();
    if (window_created)
        release_window_objects();
    platform_exit();
    remove_own_temp_dir();
    // A later init in this process opens a new window, where no key or
    // button is held yet.
    window_created = false;
    fullscreen = false;
    keyboard.clear();
    mouse.clear();
    keys_to_release.count = 0;
    clicks_to_release.count = 0;
    poll_place = held_release_place = ButtonPlace();
    last_keyboard = 0;
    input.clear();
}

void GameManager::set_framerate(int rate)
{
    fps_limit.set(rate);
}

void GameManager::set_frame(int index)
{
    ignore_controls = false;
    media.stop_samples();
    if (frame->index != -1) {
        frame->data->on_end(frame);
        frame->reset();
    }
    if (index == -2) {
        platform_begin_draw();
        media.stop_samples();
        Render::clear_color(0.0f, 0.0f, 0.0f, 1.0f);
        platform_swap_buffers();
        reset_globals();
        index = 0;
    }
    quillog_line("Setting frame: ", index);
    frame->last_frame = frame->index;
    frame->set_index(index);
    quillog_line("Frame set");
    // Recorded so that the next switch ends and resets this frame.
    frame->index = index;
}

void GameManager::reset_globals()
{
    delete values;
    delete strings;
    values = new GlobalValues();
    strings = new GlobalStrings();
    frame->global_values = values;
    frame->global_strings = strings;
    if (setup_globals != nullptr)
        setup_globals(values, strings);
}

// ---- the tick ----------------------------------------------------------------------

namespace
{

// The main loop's tick, from the poll to the limiter's wait, for the work
// that may run beside its draw and wait.
struct Tick {
    Tick()
    {
        if (frame_services.begin_tick != nullptr)
            frame_services.begin_tick();
    }
    ~Tick()
    {
        if (frame_services.end_tick != nullptr)
            frame_services.end_tick();
    }
};

// With WUVOLO_TICK_LOG set, every 60th tick logs the ticks run so far, the
// game's clock and the draws that came from the kept picture of the layers
// (and of them those mended where a few objects changed), so a test
// outside reads the tick rate the game keeps and why.
struct TickLog {
    const bool on = std::getenv("WUVOLO_TICK_LOG") != nullptr;
    uint64_t ticks = 0;

    void count()
    {
        if (on && ++ticks % 60 == 0)
            quillog_line("Ticks: ", ticks, " at ", int64_t(platform_get_time() * 1000.0), " ms, ",
                         kept_picture_draws(), " kept, ", mended_picture_draws(), " mended");
    }
};
TickLog tick_log;

} // namespace

bool GameManager::update()
{
    const Tick tick;
    tick_log.count();
    keyboard.update();
    mouse.update();
    release_held_over();
    held_back.count_down(keyboard);
    last_keyboard = keyboard.last;
    JoyToKey::early_update();
    platform_poll_events();
    update_joystick_rumble();

    int word = 0;
    if (ignore_controls) {
        word = 0;
    } else if (control_type != 0) {
        word = get_joystick_direction_flags(1);
        for (int b = 1; b <= 4; b++)
            if (is_joystick_pressed(1, b))
                word |= 8 << b;
    } else {
        const int keys[8] = {up, down, left, right, button1, button2, button3, button4};
        for (int i = 0; i < 8; i++)
            if (keys[i] >= 0 && keyboard.is_pressed(keys[i]))
                word |= 1 << i;
    }
    player_press_flags = word & ~player_flags;
    player_flags = word;

    int joy = get_joystick_direction_flags(1);
    for (int b = 1; b <= 23; b++)
        if (is_joystick_pressed(1, b))
            joy |= 1 << (b + 3);
    joystick_press_flags = joy & ~joystick_flags;
    joystick_release_flags = joystick_flags & ~joy;
    joystick_last_left_dir = joystick_left_dir;
    joystick_left_dir = get_joystick_direction(1);
    joystick_last_right_dir = joystick_right_dir;
    joystick_right_dir = get_joystick_right_direction(1);
    joystick_flags = joy;

    platform_get_mouse_pos(&mouse_x, &mouse_y);
    if (poll_place.set()) {
        mouse_x = poll_place.x;
        mouse_y = poll_place.y;
    }
    JoyToKey::update();

    // The game's full screen is the window's: a refused one is no longer on.
    if (platform_leave_refused_fullscreen() && fullscreen) {
        fullscreen = false;
        fullscreen_refused = true;
    }
    int result = update_frame();
    if (result == 0)
        return false;
    if (result == 2)
        return true;
    if (platform_display_closed())
        return false;
    media.update();
    draw();
    fps_limit.finish();
    return true;
}

int GameManager::update_frame()
{
    double tick = 1.0 / fps_limit.framerate;
    if (fade_dir != 0.0f) {
        fade_value += fade_dir * float(tick);
        if (fade_value > 0.0f && fade_value < 1.0f)
            return 1;
        if (fade_post < 2) {
            fade_post++;
            return 1;
        }
        fade_dir = 0.0f;
        if (fade_value < 0.0f)
            fade_value = 0.0f;
        else if (fade_value > 1.0f)
            fade_value = 1.0f;
        return 2;
    }
    if (frame->next_frame != -1) {
        platform_prepare_frame_change();
        set_frame(frame->next_frame);
    }
    dt = float(tick);
    return frame->update() ? 1 : 0;
}

void GameManager::draw()
{
    int w, h;
    platform_get_size(&w, &h);
    if (w <= 0 || h <= 0)
        return;
    platform_begin_draw();
    float sx = float(current_fbo->width) / 854.0f;
    float sy = float(current_fbo->height) / 480.0f;
    Render::scaler = sx > sy ? sx : sy;
    frame->draw(2);
    if (fade_dir != 0.0f)
        draw_fade();
    Render::set_offset(0, 0);
    TuvoImpl::draw_text_input();
    Render::scaler = 1.0f;
    platform_swap_buffers();
}

void GameManager::set_fade(int type, const BaseColor &color, float dir)
{
    fade_type = type;
    fade_color = color;
    fade_dir = dir;
    fade_post = 0;
    fade_value = dir < 0.0f ? 1.0f : 0.0f;
}

void GameManager::draw_fade()
{
    Render::set_offset(0, 0);
    Transition::draw(fade_type, fade_value, fade_color);
}

// ---- window --------------------------------------------------------------------------

void GameManager::set_window(bool on)
{
    if (!window_created) {
        fullscreen = on;
        window_created = true;
        platform_create_display(on);
        Render::init();
        return;
    }
    if (on == fullscreen)
        return;
    fullscreen = on;
    fullscreen_refused = false;
    platform_set_fullscreen(on);
}

bool GameManager::is_fullscreen()
{
    return fullscreen;
}

bool GameManager::take_fullscreen_refusal()
{
    const bool refused = fullscreen_refused;
    fullscreen_refused = false;
    return refused;
}

void GameManager::set_window_scale(int n)
{
    window_scale = n;
    platform_set_display_scale(n);
}

void GameManager::set_scale_type(int type)
{
    platform_set_scale_type(type);
}

// ---- player and gamepad queries ---------------------------------------------------

bool GameManager::is_player_pressed(int player, int mask)
{
    if (player != 1 || ignore_controls)
        return false;
    if (mask == 0)
        return player_flags == 0;
    return (player_flags & mask) == mask;
}

bool GameManager::is_player_pressed_once(int player, int mask)
{
    if (player != 1 || ignore_controls)
        return false;
    if (mask == 0)
        return player_press_flags == 0;
    return (player_press_flags & mask) == mask;
}
