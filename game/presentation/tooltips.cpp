// Written by hand: hover tooltips. The element under the pointer (or, with
// keyboard and pad, under the menu cursor) is this tick's candidate; once
// it has stayed the candidate for 50 ticks (90 with the cursor), or on a
// right click or the pad's request, its text is drawn beside the pointer or
// the cursor on a strip, kept inside the 854 x 480 frame.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/menus/menus.h"
#include "objects/active.h"
#include "objects/tuvo/tuvo.h"
#include "run.h"

#include <algorithm>
#include <string>

using namespace sheet;

namespace
{

constexpr int CURSOR_TARGETS = 7;
constexpr int TEXT_SIZE = 14;
constexpr int MARK = 8;
constexpr double POINTER_WAIT = 50.0;
constexpr double CURSOR_WAIT = 90.0;

FrameObject *state(Frames *f) { return last(f, TYPE_DATAEDITOR3_323); }
FrameObject *strip(Frames *f) { return last(f, TYPE_EDITORTOOLTIPBACKGROUND_329); }
double input_mode(Frames *f) { return value(f, TYPE_DATACONTROLSEDITOR_343, C); }

bool visible(const FrameObject *o)
{
    return (o->flags & VISIBLE) != 0;
}

bool has_tooltip(const FrameObject *o)
{
    return !string(o, F).empty();
}

// The candidate among the group's members that pass pick: the first of
// them must carry a tooltip text, and the handle is the first visible one's.
template <class Pick> FrameObject *candidate(Frames *f, Pick pick)
{
    FrameObject *first = first_in_qualifier(f, CURSOR_TARGETS, [&](FrameObject *o) {
        return has_alterables(o) && pick(o);
    });
    if (first == nullptr || !has_tooltip(first))
        return nullptr;
    return first_in_qualifier(f, CURSOR_TARGETS, [&](FrameObject *o) {
        return has_alterables(o) && pick(o) && visible(o);
    });
}

void found(Frames *f, FrameObject *element)
{
    FrameObject *s = state(f);
    set_value(s, G, handle(element));
    set_value(s, Z, value(s, Z) + 1.0);
}

// The cursor's candidate: the member named as the selected button.
FrameObject *cursor_candidate(Frames *f)
{
    if (value(f, TYPE_DATAGENERAL2_153, F) != 1.0)
        return nullptr;
    const std::string &selected = string(f, TYPE_DATAEDITOR2_241, C);
    if (selected.empty())
        return nullptr;
    return candidate(f, [&](FrameObject *o) { return str(o, A) == selected; });
}

// Draws the target's text with its left end near (x, y), inside the frame.
void draw_at(Frames *f, int x, int y)
{
    FrameObject *s = state(f);
    const double target = value(s, F);
    if (target == 0.0 || target == -1.0 || value(s, H) != 1.0)
        return;
    FrameObject *element = qualifier_by_handle(f, CURSOR_TARGETS, target);
    if (element == nullptr || !has_alterables(element) || !has_tooltip(element))
        return;
    auto *ext = static_cast<TuvoObject *>(last(f, TYPE_TUVOEXTENSION_318));
    Active *back = static_cast<Active *>(strip(f));
    if (ext == nullptr || back == nullptr)
        return;
    const std::string &text = str(element, F);
    const int w = ext->tuvo.GetTextWidth(text, TEXT_SIZE);
    back->set_visible(true);
    const int ax = x < 9 ? 16 : x + 8;
    const int tx = std::min(854 - w - 8, ax);
    back->set_x(tx - 2);
    const int ay = y < 29 ? 16 : y - 12;
    const int ty = std::min(480 - 16, ay);
    back->set_y(ty - 13);
    ext->tuvo.SetTextColor(255, 255, 255, 255);
    ext->tuvo.DrawUnicodeText(text, TEXT_SIZE, tx, ty, 0, 0);
    const int smooth = scale_quality(f);
    back->set_x_scale(float((w + 4) * 0.25), smooth);
    back->set_y_scale(4.5f, smooth);
}

} // namespace

void Frames::event_func_2815()
{
    each_of(this, CURSOR_TARGETS, [](FrameObject *o) {
        if (alive(o) && !visible(o))
            set_flag(o, MARK, false);
    });
}

void Frames::event_func_2816()
{
    set_value(state(this), G, 0.0);
    if (FrameObject *back = strip(this)) {
        back->set_global_position(173, -95);
        back->set_visible(false);
        back->move_front();
    }
}

void Frames::event_func_2817()
{
    FrameObject *element = cursor_candidate(this);
    if (element == nullptr || current_menu(this) == "currobjlist" || input_mode(this) != 1.0)
        return;
    found(this, element);
}

void Frames::event_func_2818()
{
    FrameObject *element = cursor_candidate(this);
    if (element == nullptr || current_menu(this) != "currobjlist" ||
        input_mode(this) != 1.0 || value(state(this), X) != 1.0)
        return;
    found(this, element);
}

void Frames::event_func_2819()
{
    if (value(this, TYPE_DATAEDITOR4_352, W) != 0.0)
        return;
    FrameObject *element = candidate(this, [](FrameObject *o) { return o->mouse_over(); });
    if (element == nullptr || input_mode(this) != 0.0)
        return;
    found(this, element);
}

void Frames::event_func_2820()
{
    FrameObject *s = state(this);
    if (value(s, G) == 0.0)
        set_value(s, Z, 0.0);
}

void Frames::event_func_2821()
{
    FrameObject *s = state(this);
    if (!has_alterables(s) || val(s, F) == val(s, G))
        return;
    val(s, F) = val(s, G);
    val(s, H) = 0.0;
    val(s, Z) = 0.0;
}

// In the system-event pass: G still holds the previous pass's candidate.
void Frames::event_func_2822()
{
    FrameObject *s = state(this);
    if (is_mouse_pressed_once(3) && has_alterables(s) && val(s, G) != 0.0)
        val(s, H) = 1.0;
}

void Frames::event_func_2823()
{
    FrameObject *s = state(this);
    if (!has_alterables(s) || val(s, G) == 0.0)
        return;
    const std::string &menu = current_menu(this);
    const bool pad = value(this, TYPE_DATACONTROLSEDITOR2_344, L) == 1.0 && menu != "editor" &&
                     menu != "currobjlist";
    const double mode = input_mode(this);
    // Equal, not past: a change of input mode on the same element waits for
    // a new element or a request.
    if (pad || (val(s, Z) == POINTER_WAIT && mode == 0.0) || (val(s, Z) == CURSOR_WAIT && mode == 1.0))
        val(s, H) = 1.0;
}

void Frames::event_func_2824()
{
    FrameObject *s = state(this);
    if (has_alterables(s) && val(s, G) != 0.0 &&
        value(this, TYPE_DATACONTROLSEDITOR2_344, L) == 1.0 &&
        current_menu(this) == "currobjlist")
        val(s, H) = 1.0;
}

void Frames::event_func_2825()
{
    if (input_mode(this) != 0.0)
        return;
    draw_at(this, get_mouse_x(), get_mouse_y());
}

void Frames::event_func_2826()
{
    FrameObject *cursor = last(this, TYPE_INTROSELECTOR_193);
    if (input_mode(this) != 1.0 || cursor == nullptr)
        return;
    draw_at(this, frame_x(cursor), frame_y(cursor));
}
