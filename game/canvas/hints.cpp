// Written by hand: the gamepad hint icons around the canvas. In pad mode
// each icon slides in to its home and out past the screen edge while the
// cursor comes near it (or, on the left, while a selection is held); in
// keyboard mode they all stay out. The d-pad hint names its four arms with
// Unicode text, on the canvas and at its own place over the palette. Back
// on the canvas, a submenu's dimmed backdrop is put away.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "objects/joytokey.h"
#include "objects/stringparser.h"
#include "objects/tuvo/tuvo.h"

#include <cmath>
#include <string>

using namespace sheet;

namespace
{

constexpr int HINT_ICONS = 15;
constexpr double DEGREES = 57.29577951308232, AWAY = 240.0;
constexpr int LABEL_SIZE = 14;

bool tips_off(Frames *f)
{
    return value(editor4(f), K) != 0.0;
}
bool pad_mode(Frames *f)
{
    return value(controls(f), C) == 1.0;
}
bool keyboard_mode(Frames *f)
{
    return value(controls(f), C) == 0.0;
}
bool flavour_n(Frames *f)
{
    return string(general(f), F) == "n";
}

// cos and sin of an angle in degrees, exact where the sheet's are: no
// stray drift for icons straight above, below or beside the centre.
double cos_degrees(double l)
{
    if (l == 90.0 || l == -90.0 || l == 270.0)
        return 0.0;
    return std::cos(l / DEGREES);
}
double sin_degrees(double l)
{
    if (l == 180.0 || l == -180.0)
        return 0.0;
    return std::sin(l / DEGREES);
}

double away_x(FrameObject *o)
{
    return val(o, H) + AWAY * cos_degrees(val(o, L));
}
double away_y(FrameObject *o)
{
    return val(o, I) - AWAY * sin_degrees(val(o, L));
}

template <class Act> void each_hint(Frames *f, Act act)
{
    each_alive_of(f, HINT_ICONS, [&](FrameObject *o) {
        if (has_alterables(o))
            act(o);
    });
}

void slide(FrameObject *o, double tx, double ty, double share)
{
    const int x = frame_x(o), y = frame_y(o);
    o->set_global_position(to_int((tx - x) * share + x), to_int((ty - y) * share + y));
    show(o);
}

// The four labels of a list, measured once for as long as the list and the
// font stay.
struct Labels {
    std::string list;
    int font_height = -1;
    std::string text[4];
    int width1 = 0, width3 = 0;
    bool measured = false;
};

void draw_labels(Frames *f, FrameObject *pad, const std::string &list, int left_gap,
                 Labels &cache)
{
    FrameObject *ext = last(f, TYPE_TUVOEXTENSION_318);
    StringParser *parser = last<StringParser>(f, TYPE_STRINGPARSERCOMMA_33);
    if (ext == nullptr || parser == nullptr)
        return;
    TuvoImpl &tuvo = static_cast<TuvoObject *>(ext)->tuvo;
    const int font_height = tuvo.GetFontHeight(LABEL_SIZE);
    if (!cache.measured || cache.list != list || cache.font_height != font_height) {
        parser->set(list);
        for (int i = 0; i < 4; i++)
            cache.text[i] = parser->get_element(i + 1);
        cache.list = list;
        cache.font_height = font_height;
        cache.width1 = tuvo.GetTextWidth(cache.text[0], LABEL_SIZE);
        cache.width3 = tuvo.GetTextWidth(cache.text[2], LABEL_SIZE);
        // A width of 0 means no font yet: measure again when one comes.
        cache.measured = cache.width1 != 0 || cache.width3 != 0 ||
                         (cache.text[0].empty() && cache.text[2].empty());
    }
    const int x = frame_x(pad), y = frame_y(pad);
    tuvo.DrawCenterText(cache.text[0], LABEL_SIZE, x + cache.width1 + 16, y);
    tuvo.DrawCenterText(cache.text[1], LABEL_SIZE, x, y - 32);
    tuvo.DrawCenterText(cache.text[2], LABEL_SIZE, x - cache.width3 - left_gap, y);
    tuvo.DrawCenterText(cache.text[3], LABEL_SIZE, x, y + 32);
}

// The newest shown d-pad hint with labels on the canvas list, or null.
FrameObject *labelled_pad(Frames *f)
{
    FrameObject *found = nullptr;
    each_alive(
        f, TYPE_EDITORBUTTONSDPAD_354,
        [&](FrameObject *o) {
            return found == nullptr && has_alterables(o) && visible(o) && !str(o, A).empty();
        },
        [&](FrameObject *o) { found = o; });
    return found;
}

Labels canvas_labels, palette_labels;

} // namespace

// ---- the idle counter ---------------------------------------------------------

void Frames::event_func_2484()
{
    if (group_editor && menu(this) == "editor" && !tips_off(this) &&
        (pad_mode(this) || flavour_n(this)))
        set_value(editor4(this), J, value(editor4(this), J) + 1.0);
}

void Frames::event_func_2485()
{
    if (!group_editor)
        return;
    if ((menu(this) != "editor" && value(editor4(this), J) > 0.0) || keyboard_mode(this) ||
        (pad_mode(this) && value(controls2(this), Y) == 1.0))
        set_value(editor4(this), J, 0.0);
}

void Frames::event_func_2486()
{
    if (group_editor && JoyToKey::any_joystick_pressed_once() &&
        value(controls2(this), X) == 0.0 && pad_mode(this))
        set_value(editor4(this), J, 0.0);
}

// ---- placing and sliding ------------------------------------------------------

void Frames::event_func_2487()
{
    if (!in_editor_menu(this))
        return;
    const double cx = width * 0.5, cy = height * 0.5;
    each_hint(this, [&](FrameObject *o) {
        if (val(o, L) != 0.0 || !(val(o, J) >= 1.0))
            return;
        double l = -std::atan2(val(o, I) - cy, val(o, H) - cx) * DEGREES;
        // Due right computes 0, which reads as unplaced: the same angle
        // once round keeps it placed.
        if (l == 0.0)
            l = 360.0;
        val(o, L) = l;
        o->set_global_position(to_int(away_x(o)), to_int(away_y(o)));
    });
}

void Frames::event_func_2488()
{
    if (!in_editor_menu(this))
        return;
    FrameObject *cur = cursor(this);
    const double x = cur == nullptr ? NO_VALUE : frame_x(cur);
    const double y = cur == nullptr ? NO_VALUE : frame_y(cur);
    each_hint(this, [&](FrameObject *o) {
        val(o, Q) = std::fabs(val(o, H) - x) + std::fabs(val(o, I) - y) * 0.5;
        val(o, P) = 0.0;
    });
}

void Frames::event_func_2489()
{
    if (!in_editor_menu(this) || !pad_mode(this) || tips_off(this))
        return;
    const double near = 3.0 * value(general(this), J);
    each_hint(this, [&](FrameObject *o) {
        if (val(o, Q) > near)
            val(o, P) = 1.0;
    });
}

void Frames::event_func_2490()
{
    if (!in_editor_menu(this) || tips_off(this))
        return;
    const bool all = keyboard_mode(this), pad = pad_mode(this);
    const double near = 3.0 * value(general(this), J);
    each_hint(this, [&](FrameObject *o) {
        if (all || (pad && val(o, Q) <= near))
            val(o, P) = 0.0;
    });
}

void Frames::event_func_2491()
{
    if (!in_editor_menu(this) || value(editor4(this), V) != 1.0)
        return;
    const double half = width / 2;
    each_hint(this, [&](FrameObject *o) {
        if (val(o, H) < half && val(o, I) >= 64.0)
            val(o, P) = 0.0;
    });
}

void Frames::event_func_2492()
{
    if (!in_editor_menu(this) || tutorial(this) || tips_off(this))
        return;
    each_hint(this, [](FrameObject *o) {
        if (val(o, P) == 0.0)
            slide(o, away_x(o), away_y(o), 0.2);
    });
}

void Frames::event_func_2493()
{
    if (!in_editor_menu(this) || tutorial(this) || tips_off(this))
        return;
    each_hint(this, [](FrameObject *o) {
        if (val(o, P) == 1.0)
            slide(o, val(o, H), val(o, I), 0.4);
    });
}

// ---- the d-pad labels and the palette's hints ---------------------------------

// The canvas in front again: a submenu's dimmed backdrop goes with it. A
// tutorial keeps its own.
void Frames::event_func_2480()
{
    if (!in_editor_menu(this) || tutorial(this))
        return;
    each(
        this, TYPE_PAUSEMENUBACKGROUND_125,
        [](FrameObject *o) { return alive(o) && visible(o); }, hide);
}

void Frames::event_func_2481()
{
    if (!group_editor)
        return;
    each(this, TYPE_EDITORBUTTONSDPAD_354, [](FrameObject *o) {
        o->set_direction(0, true);
        hide(o);
    });
}

void Frames::event_func_2482()
{
    if (group_editor && flavour_n(this))
        each(this, TYPE_EDITORBUTTONSDPAD_354,
             [](FrameObject *o) { o->set_direction(1, true); });
}

void Frames::event_func_2483()
{
    if (!group_editor || menu(this) != "currobjlist" || tutorial(this) || tips_off(this) ||
        !(pad_mode(this) || flavour_n(this)))
        return;
    const double u = last_value(this, TYPE_DATASPRITE_252, I);
    const int x = to_int(width - 6.0 * u), y = to_int(8.5 * u);
    each(this, TYPE_EDITORBUTTONSDPAD_354, [&](FrameObject *o) {
        o->set_global_position(x, y);
        show(o);
    });
}

void Frames::event_func_2494()
{
    if (!group_editor || menu(this) != "currobjlist" || !pad_mode(this) || tutorial(this) ||
        tips_off(this))
        return;
    each_hint(this, [](FrameObject *o) {
        if (str(o, B) == "CurrentObjectList")
            show(o);
    });
}

void Frames::event_func_2495()
{
    if (!group_editor || tips_off(this) || !pad_mode(this))
        return;
    FrameObject *pad = labelled_pad(this);
    if (pad != nullptr && menu(this) == "editor")
        draw_labels(this, pad, str(pad, A), 16, canvas_labels);
}

void Frames::event_func_2496()
{
    if (!group_editor || tutorial(this) || tips_off(this) || !pad_mode(this))
        return;
    FrameObject *pad = labelled_pad(this);
    if (pad != nullptr && menu(this) == "currobjlist")
        draw_labels(this, pad, str(pad, B), 8, palette_labels);
}

namespace
{

void hide_palette_icons(Frames *f)
{
    each_alive(
        f, TYPE_CONTROLICON_254, [](FrameObject *o) { return val(o, A) == -1.0; }, hide);
}

} // namespace

void Frames::event_func_2497()
{
    if (group_editor && menu(this) == "currobjlist" && keyboard_mode(this))
        hide_palette_icons(this);
}

void Frames::event_func_2498()
{
    if (group_editor && value(editor4(this), W) > 0.0 && menu(this) == "currobjlist")
        hide_palette_icons(this);
    // The last event of the editor block: by now the info line shows the
    // level a notice was put off for.
    if (group_editor) {
        tell_player_due(this);
        tell_if_undo_stopped(this);
    }
}
