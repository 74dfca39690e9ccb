// The text-input overlay: the dimmed screen, title, text with its IME
// composition and caret, and the on-screen keyboard driven by the mouse and
// gamepad 1. Its key presses travel as the events a physical keyboard gives.
#include "tuvo_textinput.h"

#include "glslshader.h"
#include "image.h"
#include "imagecache.h"
#include "objects/joytokey.h"
#include "platform_joystick.h"
#include "platform_textinput.h"
#include "render.h"
#include "run.h"
#include "tuvo.h"
#include "tuvo_text.h"

#include <cmath>

namespace
{

// These three codes lie below the space character, so no character in the row tables can be
// mistaken for one of them.
const uint8_t CODE_BACKSPACE = 8;
const uint8_t CODE_RETURN = 13;
const uint8_t CODE_SHIFT = 15;
// Four rows of 11 characters make 44, and Backspace, Return, Shift and the space bar make 48. The
// Layout constructor fills keys without a bounds check, so a longer row needs a larger count here.
const uint32_t KEY_COUNT = 48;

// The images these rectangles are measured on; placement uses the loaded
// image's own size, and this one when there is no image.
const int LAYOUT_W = 972;
const int LAYOUT_H = 368;

// Keys of 72 x 72 on a pitch of 75 across and 74 down, rows of characters in
// table order, each row followed by its wide key (Return covers column 11 of
// rows 1 and 2, so row 2 has none).
struct Layout
{
    VirtualKey keys[KEY_COUNT];

    explicit Layout(const char *const rows[4])
    {
        uint32_t n = 0;
        for (int r = 0; r < 4; r++) {
            // Column 2 of row 1, the E, gets x 150 to 222 and y 74 to 146. The 3 units beside a
            // key and the 2 below it belong to no key.
            for (int c = 0; rows[r][c] != '\0'; c++)
                keys[n++] = {75 * c, 74 * r, 75 * c + 72, 74 * r + 72, uint8_t(rows[r][c])};
            if (r == 0)
                keys[n++] = {825, 0, 972, 72, CODE_BACKSPACE};
            else if (r == 1)
                keys[n++] = {825, 74, 972, 220, CODE_RETURN};
            else if (r == 3)
                keys[n++] = {825, 222, 972, 294, CODE_SHIFT};
        }
        keys[n++] = {0, 296, 972, 368, ' '};
    }
};

const char *const upper_rows[4] = {"1234567890-", "QWERTYUIOP/", "ASDFGHJKL:'", "ZXCVBNM,.?!"};
const char *const lower_rows[4] = {"1234567890-", "qwertyuiop/", "asdfghjkl:'", "zxcvbnm,.?!"};
// The two keyboards point into these layouts' keys, so the layouts have to live as long as the
// program does.
const Layout upper_layout(upper_rows);
const Layout lower_layout(lower_rows);

int32_t last_mouse_x = 0, last_mouse_y = 0;
bool mouse_seen = false;
// Where the keyboard stood when last drawn. Hover runs before the new placement is computed, so it
// maps the mouse with these values; the scale starts at 1 because hover divides by it.
float last_keyboard_x1 = 0.0f, last_keyboard_y1 = 0.0f;
float last_keyboard_scale = 1.0f;
int32_t lastaddx = 0, lastaddy = 0;
int32_t lastaddxtimer = 0, lastaddytimer = 0;

// With either case filter on, switching case makes no sense: get_key then hides Shift and
// draw_text_input paints it grey.
bool case_filter()
{
    return text_input_filters[FILTER_UPPER] || text_input_filters[FILTER_LOWER];
}

int clamp_byte(double v)
{
    // Written as a negation so that NaN also ends up as 0; converting NaN to int would be
    // undefined.
    if (!(v > 0.0))
        return 0;
    if (v > 255.0)
        return 255;
    return int(v);
}

void fill(double x1, double y1, double x2, double y2, BaseColor color)
{
    Render::draw_tex(float(x1), float(y1), float(x2), float(y2), color, Render::white_tex);
}

int positive_mod(int v, int m)
{
    // The % operator keeps the sign of the dividend: -75 % 975 is -75, which becomes 900.
    int r = v % m;
    return r < 0 ? r + m : r;
}

// Stick or d-pad as -1, 0 or 1.
int direction(int positive_button, int negative_button, int axis)
{
    // Buttons come before the stick and count as full deflection, so the deadzone test below
    // serves both.
    float v;
    if (is_joystick_pressed(1, positive_button))
        v = 1.0f;
    else if (is_joystick_pressed(1, negative_button))
        v = -1.0f;
    else
        v = get_joystick_axis_raw(1, axis);
    if (v > JoyToKey::deadzone)
        return 1;
    if (v < -JoyToKey::deadzone)
        return -1;
    return 0;
}

// A held direction steps at once, again 16 ticks later, then every 8.
int repeat(int dir, int32_t &last, int32_t &held)
{
    // Letting go is a change as well: it returns 0 and restarts the count, so the next push steps
    // at once.
    if (dir != last) {
        last = dir;
        held = 0;
        return dir;
    }
    // The 16th call after the change has old = 15 and held = 16 and steps; the 8th has old = 7 and
    // does not. After that 24, 32 and so on step.
    int32_t old = held++;
    return (held % 8 == 0 && old >= 15) ? dir : 0;
}

// Moves the cursor by whole key pitches and wraps at the edges. Adding the gap to the image size
// makes the wrap length a multiple of the pitch: 972 + 3 is 13 x 75 and 368 + 2 is 5 x 74. Going
// left from x = 1 gives 901, which is Backspace; going right from there, 976 wraps to 1, the first
// key.
void move_cursor(VirtualKeyboard &kb, int dx, int dy, int w, int h)
{
    const VirtualKey *cur = get_cur_key(kb);
    int W = w + 3, H = h + 2;
    // A wide key is left by trying one, two and three pitches.
    for (int step = 1; step <= 3; step++) {
        int x = positive_mod(keyboard_x + dx * 75 * step + W, W);
        int y = positive_mod(keyboard_y + dy * 74 * step + H, H);
        const VirtualKey *k = get_key(kb, x, y);
        // A gap or a greyed Shift ends the move and leaves the cursor where it was.
        if (k == nullptr)
            return;
        if (k != cur) {
            keyboard_x = x;
            keyboard_y = y;
            return;
        }
    }
}

void press_key(const VirtualKey *key)
{
    if (key == nullptr)
        return;
    if (key->code == CODE_BACKSPACE || key->code == CODE_RETURN) {
        platform_send_text_key(key->code);
    } else if (key->code == CODE_SHIFT) {
        // Both layouts use the same rectangles, so the cursor is still on Shift after the switch.
        cur_kb = cur_kb == &keyboardupper ? &keyboardlower : &keyboardupper;
    } else {
        platform_send_text(std::string(1, char(key->code)));
    }
}

void draw_texts(float *caret_x)
{
    *caret_x = 430.0f;
    // The caret position is set before this return because the caller draws the caret even when no
    // text can be drawn.
    if (!tuvo_can_draw())
        return;
    DrawCommand cmd;
    cmd.text = text_input_title;
    cmd.size = 16;
    cmd.x = 427;
    cmd.y = 40;
    cmd.centred = true;
    cmd.effects = get_text_effects(cmd.text);
    DrawCommandOutput out;
    perform_draw_command_impl<false>(cmd, out);

    cmd.size = 32;
    cmd.y = 140;
    // Both passes get the joined string and pick their part through first and end, so the
    // composition is laid out as the continuation of the typed text.
    cmd.text = input_text + marked_text;
    cmd.effects = get_text_effects(cmd.text);
    cmd.first = 0;
    cmd.end = int(input_text.size());
    perform_draw_command_impl<false>(cmd, out);
    if (!marked_text.empty()) {
        cmd.first = int(input_text.size());
        cmd.end = -1;
        cmd.g = 150;
        cmd.b = 150;
        perform_draw_command_impl<false>(cmd, out);
    }
    // The caret is placed from this call's measures. With advance and width both 100, a text
    // centred on 427 ends at 477 and the caret goes to 480.
    perform_draw_command_impl<true>(cmd, out);
    *caret_x = 430.0f + float(out.advance - out.width / 2);
}

} // namespace

VirtualKeyboard keyboardupper = {"keyboardupper", KEY_COUNT, upper_layout.keys, nullptr};
VirtualKeyboard keyboardlower = {"keyboardlower", KEY_COUNT, lower_layout.keys, nullptr};

// Null means no layout has been chosen yet. The first frame of a dialog picks one only after its
// press check, so the click that opened the dialog types nothing.
VirtualKeyboard *cur_kb = nullptr;
int32_t keyboard_x = 1, keyboard_y = 1;
float backa = 0.0f;
int32_t timer = 0;

Image *VirtualKeyboard::get_image()
{
    // Loaded on first use. While the image is null each call asks the cache again, and drawing
    // falls back to the LAYOUT sizes.
    if (image == nullptr)
        image = get_image_cache(std::string("./Data/") + name + ".png", 0, 0, 0, 0,
                                BaseColor(0, 0, 0, 0));
    return image;
}

const VirtualKey *get_key(VirtualKeyboard &kb, int x, int y)
{
    // The right and bottom edges are exclusive. Returning null for a Shift that is out of use
    // keeps hover, gamepad and presses off it in one place.
    for (uint32_t i = 0; i < kb.count; i++) {
        const VirtualKey &k = kb.keys[i];
        if (x >= k.x1 && x < k.x2 && y >= k.y1 && y < k.y2)
            return (k.code == CODE_SHIFT && case_filter()) ? nullptr : &k;
    }
    return nullptr;
}

const VirtualKey *get_cur_key(VirtualKeyboard &kb)
{
    return get_key(kb, keyboard_x, keyboard_y);
}

void reset_virtual_keyboard()
{
    cur_kb = nullptr;
    keyboard_x = 1;
    keyboard_y = 1;
}

void reset_text_input_overlay()
{
    reset_virtual_keyboard();
    backa = 0.0f;
    timer = 0;
    mouse_seen = false;
    last_mouse_x = last_mouse_y = 0;
    last_keyboard_x1 = last_keyboard_y1 = 0.0f;
    last_keyboard_scale = 1.0f;
    lastaddx = lastaddy = 0;
    lastaddxtimer = lastaddytimer = 0;
    // The image cache may have been emptied; ask it again.
    keyboardupper.image = nullptr;
    keyboardlower.image = nullptr;
}

void TuvoImpl::draw_text_input()
{
    // The first call only records where the mouse rests, so a mouse that has not moved cannot pull
    // the cursor onto a key.
    if (!mouse_seen) {
        mouse_seen = true;
        last_mouse_x = GameManager::mouse_x;
        last_mouse_y = GameManager::mouse_y;
    }

    // 1. Dimming, which also fades out after the dialog has closed.
    float target = show_text_input ? 100.0f : 0.0f;
    // Covers a quarter of the remaining distance per frame: 0, 25, 43.75 and so on. The snap
    // within 0.5 lets the fade arrive at exactly 100 or 0, and 0 is what ends the drawing.
    backa += (target - backa) * 0.25f;
    if (std::fabs(backa - target) <= 0.5f)
        backa = target;
    if (backa <= 0.0f)
        return;
    fill(0, 0, 854, 480, BaseColor(0, 0, 0, uint8_t(clamp_byte(backa))));
    if (!show_text_input)
        return;

    // 2 to 4. Title, text and composition, caret.
    float caret_x;
    draw_texts(&caret_x);
    timer++;
    // The alpha is clamped from a sine that runs from -1.5 to 2.5 times 255, so the caret is solid
    // for part of the cycle and gone for another part; one blink takes about 63 frames.
    fill(caret_x, 122, caret_x + 3.0f, 158,
         BaseColor(150, 150, 150, uint8_t(clamp_byte((2.0 * std::sin(0.1 * timer) + 0.5) * 255.0))));

    // 5. A press takes the cursor as it stood before this frame's moves.
    if (cur_kb != nullptr &&
        (is_mouse_pressed_once(1) || GameManager::is_joystick_pressed_once(1, 1))) {
        press_key(get_cur_key(*cur_kb));
    }

    // 6. Layout of the first frame, and its image.
    if (cur_kb == nullptr)
        cur_kb = text_input_filters[FILTER_UPPER] ? &keyboardupper : &keyboardlower;
    // Bound after the press, which may have swapped the layout, so this frame already shows the
    // new case.
    VirtualKeyboard &kb = *cur_kb;
    Image *image = kb.get_image();
    int w = image != nullptr ? image->width : LAYOUT_W;
    int h = image != nullptr ? image->height : LAYOUT_H;
    if (w <= 0 || h <= 0) {
        w = LAYOUT_W;
        h = LAYOUT_H;
    }

    // 7. Hover: only a moving mouse over a key moves the cursor.
    int mx = GameManager::mouse_x, my = GameManager::mouse_y;
    if (mx != last_mouse_x || my != last_mouse_y) {
        last_mouse_x = mx;
        last_mouse_y = my;
        double px = std::trunc((mx - last_keyboard_x1) / last_keyboard_scale);
        double py = std::trunc((my - last_keyboard_y1) / last_keyboard_scale);
        // The bounds come first because casting a double outside the range of int is undefined.
        if (std::fabs(px) < 1e9 && std::fabs(py) < 1e9 &&
            get_key(kb, int(px), int(py)) != nullptr) {
            keyboard_x = int(px);
            keyboard_y = int(py);
        }
    }

    // 8. Gamepad steps with auto-repeat.
    int dx = repeat(direction(15, 14, 1), lastaddx, lastaddxtimer);
    int dy = repeat(direction(13, 12, 2), lastaddy, lastaddytimer);
    if (dx != 0 || dy != 0)
        move_cursor(kb, dx, dy, w, h);

    // 9. The keyboard, greyed Shift keys and the highlighted key.
    float scale = 554.0f / float(w);
    float top = 340.0f - 0.5f * float(h) * scale;
    if (image != nullptr) {
        image->upload_texture();
        Render::set_tex_filter(image->texture, true);
        Render::draw_tex(150.0f, std::trunc(top), 704.0f, std::trunc(top + float(h) * scale),
                         BaseColor(255, 255, 255, 255), image->texture);
    }
    last_keyboard_x1 = 150.0f;
    last_keyboard_y1 = top;
    last_keyboard_scale = scale;

    auto view_rect = [&](const VirtualKey &k, float r[4]) {
        r[0] = float(k.x1) * scale + 150.0f;
        r[1] = float(k.y1) * scale + top;
        r[2] = float(k.x2) * scale + 150.0f;
        r[3] = float(k.y2) * scale + top;
    };
    float r[4];
    if (case_filter()) {
        for (uint32_t i = 0; i < kb.count; i++) {
            if (kb.keys[i].code != CODE_SHIFT)
                continue;
            view_rect(kb.keys[i], r);
            fill(std::trunc(r[0]), std::trunc(r[1]), std::trunc(r[2]), std::trunc(r[3]),
                 BaseColor(80, 80, 80, 255));
        }
    }
    const VirtualKey *cur = get_cur_key(kb);
    if (cur == nullptr)
        return;
    view_rect(*cur, r);
    float L = std::trunc(r[0]), T = std::trunc(r[1]), R = std::trunc(r[2]), B = std::trunc(r[3]);
    // The effect is meant for the key's own fill only and is set back to 0 before the frame is
    // drawn.
    render_data.effect = 32;
    shader_set_effect(32, static_cast<FrameObject *>(nullptr), 0, 0);
    fill(L, T, R, B, BaseColor(0, 0, 20, 255));
    render_data.effect = 0;
    // The green part swings between 100 and 255, once in about 31 frames.
    BaseColor frame(0, uint8_t(clamp_byte(std::trunc(177.5 + 77.5 * std::sin(0.2 * timer)))), 255,
                    255);
    // Four strips one pixel wide around the key. They overlap at some corners, which does not show
    // because the colour is opaque.
    float l1 = std::trunc(r[0] - 1.0f), t1 = std::trunc(r[1] - 1.0f);
    float r1 = std::trunc(r[2] + 1.0f), b1 = std::trunc(r[3] + 1.0f);
    fill(l1, t1, L, b1, frame);
    fill(R, t1, r1, b1, frame);
    fill(L, t1, r1, T, frame);
    fill(L, B, r1, b1, frame);
}
