// Written by hand: the loop bodies that queue Unicode text each tick: the
// labels beside the control-hint icons and the interface texts set in the
// custom font, with their palette colours and text effects. Both draw
// through the text renderer of the last extension object; without one they
// draw nothing and say so once.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "objects/active.h"
#include "objects/tuvo/tuvo.h"
#include "quillog.h"

using namespace sheet;

namespace
{

TuvoImpl *text_renderer(Frames *frame)
{
    auto *ext = static_cast<TuvoObject *>(frame->instances[TYPE_TUVOEXTENSION_318].back);
    if (ext != nullptr)
        return &ext->tuvo;
    static bool told = false;
    if (!told) {
        told = true;
        quillog_line("No text extension object: interface texts are not drawn");
    }
    return nullptr;
}

const char CURRENT_OBJECT_LIST[] = "currobjlist";
const char TIMED_MESSAGE[] = "timedmessage";
const int HINT_SIZE = 14;

// One label beside the icon on side k (0 right, 1 above, 2 left, 3 below).
void draw_hint(TuvoImpl &text, FrameObject *icon, const std::string &label, int side, double gap)
{
    const int fx = frame_x(icon), fy = frame_y(icon);
    int x = fx, y = fy;
    switch (side) {
    case 0:
        x = to_int(0.75 * gap + (fx + 0.5 * text.GetTextWidth(label, HINT_SIZE)));
        break;
    case 1:
        y = to_int(fy - gap);
        break;
    case 2:
        x = to_int(-0.75 * gap + (fx - 0.5 * text.GetTextWidth(label, HINT_SIZE)));
        break;
    case 3:
        y = to_int(fy + gap);
        break;
    }
    text.DrawCenterText(label, HINT_SIZE, x, y);
}

} // namespace

void Frames::foreach_controlicon_editor_254_2_0()
{
    FrameObject *icon = foreach_instance_controlicon_editor;
    TuvoImpl *text = text_renderer(this);
    if (text == nullptr)
        return;
    const double mode = value(this, TYPE_DATACONTROLSEDITOR2_344, X);
    const double pad = value(this, TYPE_DATAEDITOR4_352, V);
    const bool object_list = string(this, TYPE_DATAEDITOR_194, C) == CURRENT_OBJECT_LIST;
    const std::string &first = str(icon, E), &second = str(icon, F), &third = str(icon, G);
    // The three choices exclude each other, so at most one label is drawn.
    const std::string *label = nullptr;
    if ((mode == 0.0 && pad == 0.0) || (second.empty() && third.empty()) || object_list)
        label = &first;
    else if (mode == 1.0 && pad == 0.0 && !second.empty())
        label = &second;
    else if (pad == 1.0 && !third.empty())
        label = &third;
    const double side = val(icon, K);
    if (label == nullptr || !(side == 0.0 || side == 1.0 || side == 2.0 || side == 3.0))
        return;
    draw_hint(*text, icon, *label, int(side), value(this, TYPE_DATASPRITE_252, I));
}

void Frames::foreach_text_customfont_319_2_0()
{
    FrameObject *item = foreach_instance_text_customfont;
    TuvoImpl *text = text_renderer(this);
    if (text == nullptr)
        return;
    const bool drawing = value(this, TYPE_DATAGENERAL3_225, Y) == 0.0;
    const double state = value(this, TYPE_DATAGENERAL_1, C);
    const std::string &effect = str(item, C);
    if (drawing) {
        auto *palette = static_cast<Active *>(instances[TYPE_DATACOLOURS_74].back);
        const uint32_t c =
            palette != nullptr ? palette->get_color(to_int(val(item, L)), to_int(val(item, M))) : 0;
        text->SetTextColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255);
        // A notice may stand over a level's cells too (a level as large as
        // the canvas leaves no bar beside it): it reads on a plate of the
        // covers' colour, the bar it stands on elsewhere.
        if (str(item, B) == TIMED_MESSAGE) {
            const uint32_t g = palette != nullptr ? palette->get_color(1, 0) : 0;
            text->SetTextBacking(g & 0xFF, (g >> 8) & 0xFF, (g >> 16) & 0xFF, 255);
        }
    }
    if (state == 2.0 && drawing && effect.empty() && value(this, TYPE_DATAENDING_253, H) > 0.0)
        text->SetTextEffects(item, "ending");
    // These two do not look at the drawing gate: while it is shut the effect
    // stays in force for whatever text is queued next.
    if (effect == "congrats" && value(this, TYPE_DATAENDING_253, G) > 0.0)
        text->SetTextEffects(1, "congrats");
    if (state == 0.0 && effect == "wave")
        text->SetTextEffects(2, "wave");
    if (!drawing)
        return;
    const double scale = value(this, TYPE_DATAGENERAL5_348, J);
    const int size = to_int(scale * 12.0 + val(item, D));
    const int fx = frame_x(item), fy = frame_y(item);
    if (val(item, B) == 0.0)
        text->DrawUnicodeText(str(item, A), size, to_int(fx + val(item, E)),
                              to_int(val(item, D) * 0.5 + (fy + val(item, F)) - 1.0), 0, 0);
    if (val(item, B) == 1.0)
        text->DrawCenterText(str(item, A), size, to_int(fx + val(item, E)),
                             to_int(fy + val(item, F)));
    text->SetTextColor(255, 255, 255, 255);
    text->SetTextBacking(0, 0, 0, 0);
    text->SetTextEffects(0, "");
}
