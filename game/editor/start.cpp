// Written by hand: the editor's start menu. The tutorial is offered on the
// first visit of a run; while one runs the buttons it marks stay disabled,
// its backdrop eases toward the transparency the scripts ask for and its
// arrows bob toward their targets; the help page follows the input device;
// and loop "unlockworlds" enables the world buttons in mod mode only.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "objects/active.h"
#include "objects/luaext.h"

#include <algorithm>
#include <cmath>

using namespace sheet;

namespace
{

constexpr double DEGREES = 57.29577951308232;

FrameObject *editor(Frames *f)
{
    return last(f, TYPE_DATAEDITOR_194);
}
FrameObject *editor2(Frames *f)
{
    return last(f, TYPE_DATAEDITOR2_241);
}
FrameObject *editor4(Frames *f)
{
    return last(f, TYPE_DATAEDITOR4_352);
}

bool in_start_menu(Frames *f)
{
    return f->group_editor && string(editor(f), C) == "editor_start";
}

bool tutorial_runs(Frames *f)
{
    return f->group_editor && value(editor4(f), W) != 0.0;
}

// The buttons the tutorial marks as its own are disabled while it runs.
void lock_tutorial_buttons(Frames *f, int type)
{
    if (!tutorial_runs(f))
        return;
    each_alive(
        f, type, [](FrameObject *o) { return str(o, B) == "tutorial"; },
        [](FrameObject *o) { val(o, M) = 1.0; });
}

// Exact zeros at the quarter turns, where the library leaves a residue.
double cosd(double a)
{
    return a == 90.0 || a == 270.0 ? 0.0 : std::cos(a / DEGREES);
}

double sind(double a)
{
    return a == 180.0 ? 0.0 : std::sin(a / DEGREES);
}

void help_page(Frames *f, double device, const char *page)
{
    if (!f->group_editor || string(editor2(f), C) != "editor_settings_help")
        return;
    FrameObject *g5 = last(f, TYPE_DATAGENERAL5_348);
    if (string(g5, C).empty() && last_value(f, TYPE_DATAGENERAL2_153, Y) == device)
        set_string(g5, C, page);
}

void set_world_buttons(Frames *f, double mod_mode, double disabled)
{
    if (value(editor2(f), S) != mod_mode)
        return;
    each_alive(
        f, TYPE_EDITOREDITORBUTTON_206,
        [](FrameObject *o) { return str(o, A) == "editor_start_world"; },
        [disabled](FrameObject *o) { val(o, M) = disabled; });
    f->call_script("updatecolours");
}

} // namespace

// The tutorial is offered once per run.
void Frames::event_func_1973()
{
    FrameObject *e4 = editor4(this);
    if (!in_start_menu(this) || value(e4, Y) != 0.0)
        return;
    set_value(e4, Y, 1.0);
    LuaObject::push_str("tutorial_intro");
    call_script("changemenu");
    LuaObject::push_str("intro");
    call_script("tutorial_start");
}

void Frames::event_func_1974()
{
    lock_tutorial_buttons(this, TYPE_EDITOREDITORBUTTON_206);
}
void Frames::event_func_1975()
{
    lock_tutorial_buttons(this, TYPE_EDITORLEVELBUTTON_203);
}
void Frames::event_func_1976()
{
    lock_tutorial_buttons(this, TYPE_EDITOROBJLISTBUTTON_320);
}
void Frames::event_func_1977()
{
    lock_tutorial_buttons(this, TYPE_EDITORHOTBARBUTTON_351);
}

// The backdrop moves a fifth of the way to its goal each tick.
void Frames::event_func_1978()
{
    if (!tutorial_runs(this))
        return;
    each(this, TYPE_PAUSEMENUBACKGROUND_125, [](FrameObject *o) {
        if (!has_alterables(o))
            return;
        const double t = 255.0 - o->blend_color.a;
        const double next = std::trunc(t + (val(o, A) - t) * 0.2);
        o->set_alpha(uint8_t(std::clamp(255.0 - next, 0.0, 255.0)));
    });
    each(this, TYPE_EDITORSLIDERKNOB_227, [](FrameObject *o) {
        if (has_alterables(o))
            val(o, M) = 1.0;
    });
}

void Frames::event_func_1979()
{
    if (!group_editor || value(editor4(this), W) != 0.0)
        return;
    each(this, TYPE_PAUSEMENUBACKGROUND_125, [](FrameObject *o) {
        if (!has_alterables(o) || val(o, A) == 58.0)
            return;
        o->set_alpha(197);
        val(o, A) = 58.0;
    });
}

// An arrow aimed at (0, 0) aims at the middle of the screen.
void Frames::event_func_1980()
{
    if (!group_editor)
        return;
    const double cx = width / 2, cy = height / 2;
    each_alive(
        this, TYPE_TUTORIALARROWBASE_361,
        [](FrameObject *o) { return val(o, B) == 0.0 && val(o, C) == 0.0; },
        [&](FrameObject *o) {
            val(o, B) = cx;
            val(o, C) = cy;
        });
}

// The arrow sits at (D, E), points at (B, C) and bobs up to 10 pixels
// along its own direction, a cycle every 720 milliseconds.
void Frames::event_func_1981()
{
    if (!group_editor)
        return;
    const double ms = std::trunc(frame_time * 1000.0);
    const double phase = std::fmod(ms * 0.5, 360.0);
    const double wave = cosd(phase);
    each_alive(
        this, TYPE_TUTORIALARROWBASE_361, [](FrameObject *o) { return val(o, A) == 0.0; },
        [&](FrameObject *o) {
            const double angle =
                std::atan2(val(o, C) - val(o, E), val(o, B) - val(o, D)) * -DEGREES;
            o->set_angle(float(angle), 0);
            const double a = o->get_angle();
            o->set_global_position(to_int(val(o, D) + cosd(a) * (wave * 10.0)),
                                   to_int(val(o, E) + sind(a) * (wave * -10.0)));
            static_cast<Active *>(o)->set_x_scale(float(val(o, F) / 3.0), 0);
        });
}

void Frames::event_func_1982()
{
    if (in_start_menu(this))
        each(this, TYPE_INTROSELECTOR_193, [](FrameObject *o) { o->set_visible(true); });
}

void Frames::event_func_1983()
{
    help_page(this, 0.0, "keyboard");
}
void Frames::event_func_1984()
{
    help_page(this, 1.0, "gamepad");
}

void Frames::loop_unlockworlds_0()
{
    set_world_buttons(this, 0.0, 1.0);
    set_world_buttons(this, 1.0, 0.0);
}
