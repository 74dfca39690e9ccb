// Written by hand: the level's title while the menu "levelintro" is open.
// Lines that need the TrueType font are queued as waving Unicode text every
// tick above the level; confirm or 200 idle ticks close the title, and the
// title's letter sprites glide to their places, wait, shrink and go.
#include "game/play/play.h"

#include "objects/luaext.h"
#include "objects/tuvo/tuvo.h"

using namespace sheet;

namespace
{

constexpr double IDLE_CLOSE = 200.0;

bool title_open(Frames *f)
{
    return f->group_play && current_menu(f) == "levelintro";
}

TuvoObject *extension(Frames *f)
{
    return last<TuvoObject>(f, TYPE_TUVOEXTENSION_318);
}

// Whether a line needs the TrueType font: all interface text does, or
// the level load found the line needs it.
bool truetype_line(Frames *f, Letter line)
{
    return value(general4(f), W) == 1.0 || value(general5(f), line) == 1.0;
}

void draw_line(Frames *f, int cell_x, int cell_y, int effect, const std::string &text, int size,
               int offset)
{
    TuvoObject *ext = extension(f);
    if (ext == nullptr)
        return;
    const int c = palette_colour(f, cell_x, cell_y);
    // The lowest byte is red: 0x204060 gives red 96, green 64 and blue 32.
    ext->tuvo.SetTextColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255);
    ext->set_layer(2);
    ext->tuvo.SetTextEffects(effect, "wave");
    ext->tuvo.DrawCenterText(text, size, f->width / 2, f->height / 2 + offset);
    // The effect stays on the shared object until changed, so it is switched off here to keep
    // later text from waving.
    ext->tuvo.SetTextEffects(0, "");
}

// Checks has_alterables before the caller's test, so the tests can read a letter's values
// directly.
template <class Test, class Act> void each_letter(Frames *f, Test test, Act act)
{
    if (!f->group_play)
        return;
    each(
        f, TYPE_LEVELINTROTEXT_256, [&](FrameObject *o) { return has_alterables(o) && test(o); },
        act);
}

} // namespace

void Frames::event_func_1786()
{
    each_letter(
        this, [](FrameObject *o) { return val(o, A) >= 1.0 && val(o, H) == 0.0; },
        [](FrameObject *o) {
            // The step is a fixed 2% of the span from D to M, not of what is left, so 50 calls
            // cover it. With D 100 and M 200, B grows by 2 each call.
            val(o, B) += (val(o, M) - val(o, D)) * 0.02;
            val(o, C) += (val(o, N) - val(o, E)) * 0.02;
        });
}

void Frames::event_func_1787()
{
    if (title_open(this) && truetype_line(this, A))
        draw_line(this, 4, 2, 2, string(general(this), G), 22, -48);
}

void Frames::event_func_1788()
{
    if (title_open(this) && truetype_line(this, B))
        draw_line(this, 0, 3, 1, string(general(this), D), 32, 0);
}

// Shares the place 48 below the centre with event_func_1790. The editor data's O decides between
// them: below 2 the text comes from here, from 2 up from there.
void Frames::event_func_1789()
{
    const std::string &below = string(general4(this), A);
    if (title_open(this) && truetype_line(this, C) && !below.empty() &&
        value(editor_data(this), O) < 2.0)
        draw_line(this, 1, 3, 4, below, 22, 48);
}

void Frames::event_func_1790()
{
    const std::string &below = string(last(this, TYPE_DATAEDITOR2_241), F);
    if (title_open(this) && truetype_line(this, C) && !below.empty() &&
        value(editor_data(this), O) >= 2.0)
        draw_line(this, 1, 3, 4, below, 22, 48);
}

// Closes on a confirm or when the idle count is exactly 200, and only while O is 0. Setting G to 1
// starts the closing clock of all letters together.
void Frames::event_func_1791()
{
    FrameObject *g = general(this);
    FrameObject *g3 = general3(this);
    if (!title_open(this) || value(g, O) != 0.0 ||
        (value(controls(this), I) != 1.0 && value(g3, I) != IDLE_CLOSE))
        return;
    call_script("closemenu");
    set_value(g, R, 0.0);
    set_value(g3, Y, 0.0);
    set_value(g, S, 0.0);
    each(this, TYPE_LEVELINTROTEXT_256, [](FrameObject *o) { set_value(o, G, 1.0); });
    for (Letter l : {J, K, L, M})
        set_value(g3, l, 5.0);
    set_value(g, D, -5.0);
    // Undoes the layer and colour that draw_line left on the shared object.
    if (TuvoObject *ext = extension(this)) {
        ext->set_layer(1);
        ext->tuvo.SetTextColor(255, 255, 255, 255);
    }
}

void Frames::event_func_1792()
{
    each_letter(
        this, [](FrameObject *o) { return val(o, G) > 0.0; },
        [](FrameObject *o) { val(o, G) += 1.0; });
}

// G passes 2 once on its way up, and A at 2 then keeps event_func_1794 shrinking the letter on
// each later call.
void Frames::event_func_1793()
{
    each_letter(
        this, [](FrameObject *o) { return val(o, G) == 2.0; },
        [](FrameObject *o) { val(o, A) = 2.0; });
}

void Frames::event_func_1794()
{
    const int quality = scale_quality(this);
    each_letter(
        this, [](FrameObject *o) { return val(o, A) == 2.0; },
        [quality](FrameObject *o) {
            Active *letter = static_cast<Active *>(o);
            // Takes off a fixed 0.04, so a scale of 1 goes to 0.96, then 0.92.
            letter->set_scale(float(letter->x_scale - 0.04), quality);
        });
}

void Frames::event_func_1795()
{
    // Tests alive itself, so that a letter already destroyed is not destroyed again. From G at 1
    // this takes 49 steps.
    each_letter(
        this, [](FrameObject *o) { return alive(o) && val(o, G) >= 50.0; },
        [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_1796()
{
    each_letter(
        this, [](FrameObject *o) { return val(o, I) > 0.0; },
        [](FrameObject *o) { val(o, I) -= 1.0; });
}

void Frames::event_func_1797()
{
    each_letter(
        this, [](FrameObject *o) { return val(o, I) == 1.0; },
        [](FrameObject *o) { val(o, G) = 1.0; });
}
