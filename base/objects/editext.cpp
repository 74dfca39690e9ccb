/*
 * Splits the edit box into a tick side and a draw side that meet in its text and flags. update
 * turns clicks, typed input and keys into changes of them, and draw paints border, text and caret
 * from what it finds. The setters change the same state directly, without the checks made for
 * typing.
 */
#include "editext.h"

#include "font.h"
#include "fonts.h"
#include "frame.h"
#include "quillog.h"
#include "render.h"
#include "run.h"

#include <cmath>

ObjectPool<512, alignof(std::max_align_t)> EditObject::pool;

namespace
{

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_RETURN = 13;

Frame *running_frame(EditObject *obj)
{
    return obj->frame ? obj->frame : static_cast<Frame *>(GameManager::frame);
}

} // namespace

EditObject::EditObject(int x, int y, int type_id)
    : FrameObject(x, y, type_id), edit_col(this), font(get_font(14, 0))
{
    collision = &edit_col;
}

EditObject::~EditObject()
{
    // The box's own destructor leaves the layer grid.
}

void EditObject::dealloc()
{
    static_assert(sizeof(EditObject) <= 512, "EditObject fits its pool slot");
    this->~EditObject();
    pool.release(this);
}

void EditObject::update()
{
    // Any such click settles the focus: one elsewhere takes it away. Text that arrives in the same
    // tick as the focusing click is already appended.
    if (is_mouse_pressed_once(1)) {
        int mx, my;
        running_frame(this)->get_mouse_pos(&mx, &my);
        PointCollision probe(mx, my);
        if (collide(&probe, &edit_col))
            edit_flags |= FOCUS;
        else
            edit_flags &= ~FOCUS;
    }
    if (!(edit_flags & FOCUS))
        return;
    // The whole tick's text goes in, even past the limit.
    if (limit == -1 || text.size() < size_t(limit < 0 ? 0 : limit))
        text += GameManager::input;
    // Tested after the append, so with both in one tick it removes the last byte just added. It
    // also works at the limit.
    if (is_key_pressed_once(KEY_BACKSPACE) && !text.empty())
        text.pop_back();
    if (is_key_pressed_once(KEY_RETURN))
        edit_flags &= ~FOCUS;
}

void EditObject::draw()
{
    if (!init_font()) {
        set_visible(false);
        return;
    }
    if (font == nullptr)
        return;
    const bool focused = (edit_flags & FOCUS) != 0;
    // The inner rectangle is one pixel smaller on each side, which leaves this black one as the
    // border.
    Render::draw_tex(float(x), float(y), float(x + width), float(y + height),
                     BaseColor(0, 0, 0, 255), Render::white_tex);
    const BaseColor inner = focused ? BaseColor(230, 230, 230, 255) : BaseColor(255, 255, 255, 255);
    Render::draw_tex(float(x + 1), float(y + 1), float(x + width - 1), float(y + height - 1),
                     inner, Render::white_tex);
    FTTextureFont::color = BaseColor(0, 0, 0, 255).get_int();
    // Centres the line of text in the box: y 100, height 20, ascender 12 and line height 16 give
    // 100 + 12 + 10 - 8 = 114.
    const int baseline = int(double(y) + double(font->ascender) + double(height) * 0.5 -
                             double(font->line_height) * 0.5);

    // Shared by every password box.
    static std::string stars;
    const std::string *shown = &text;
    if (edit_flags & PASSWORD) {
        stars.assign(text.size(), '*');
        shown = &stars;
    }
    const FTPoint origin(double(x + 6), double(baseline));
    font->Render(shown->c_str(), -1, origin);

    // Lit in the second half of each second: off at 3.2, on at 3.7.
    if (focused && std::fmod(running_frame(this)->frame_time, 1.0) >= 0.5) {
        int caret_x = x + 6;
        if (!shown->empty())
            caret_x = int(font->BBox(shown->c_str(), -1, origin).upper.x + 1.0);
        const uint32_t saved = FTTextureFont::color;
        FTTextureFont::color = BaseColor(0x60, 0x60, 0x80, 0xFF).get_int();
        font->Render("I", -1, FTPoint(double(caret_x), double(baseline)));
        FTTextureFont::color = saved;
    }
}

void EditObject::set_text(const std::string &s)
{
    text = s;
}

const std::string &EditObject::get_text()
{
    return text;
}

bool EditObject::get_focus()
{
    return (edit_flags & FOCUS) != 0;
}

void EditObject::enable_focus()
{
    edit_flags |= FOCUS;
}

void EditObject::disable_focus()
{
    edit_flags &= ~FOCUS;
}

void EditObject::set_limit(int n)
{
    // Text already there is not cut. Negative values other than -1 act as 0; with limit 5, 4 bytes
    // present and 3 more typed in one tick make 7.
    limit = n;
}

void EditObject::disable()
{
    quillog_line("EditObject::disable not implemented");
}

void EditObject::scroll_to_end()
{
    quillog_line("EditObject::scroll_to_end not implemented");
}
