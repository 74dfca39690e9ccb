// Written by hand: the yes/no question before a restart, the menu
// "restartconfirm" over the level. The vertical input moves the cursor
// between the two buttons at most once every 10 ticks; confirm, pause or a
// click chooses. The lock set when the question opens keeps its first two
// ticks from taking a choice.
#include "game/play/play.h"

#include "objects/luaext.h"

using namespace sheet;

namespace
{

bool asking(Frames *f)
{
    return f->group_play && current_menu(f) == "restartconfirm";
}

// The newest button with this id that passes test; null when none.
template <class Test> FrameObject *button(Frames *f, const char *id, Test test)
{
    FrameObject *found = nullptr;
    each_alive(
        f, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *o) { return str(o, A) == id && test(o); },
        [&](FrameObject *o) {
            if (found == nullptr)
                found = o;
        });
    return found;
}

FrameObject *button(Frames *f, const char *id)
{
    return button(f, id, [](FrameObject *) { return true; });
}

FrameObject *clicked(Frames *f, const char *id)
{
    return button(f, id, [](FrameObject *o) { return val(o, O) == 1.0; });
}

double choice(Frames *f)
{
    return value(menu_cursor(f), A);
}

void place_cursor_on(Frames *f, FrameObject *target)
{
    FrameObject *c = menu_cursor(f);
    if (c == nullptr)
        return;
    c->set_x(to_int(target->get_box_index(0) - 0.6 * value(general(f), J)));
    c->set_y(frame_y(target));
}

// Back to play without a restart; held actions wait until let go.
void close_question(Frames *f, bool background_first)
{
    FrameObject *g = general(f);
    set_value(g, O, 5.0);
    set_value(g, D, -1.0);
    play_sound(f, "confirm_short");
    f->call_script("closemenu");
    set_shown(background_first ? menu_background(f) : menu_cursor(f), false);
    set_shown(background_first ? menu_cursor(f) : menu_background(f), false);
    set_value(general2(f), G, 0.0);
}

void restart(Frames *f)
{
    set_shown(menu_cursor(f), false);
    set_shown(menu_background(f), false);
    set_value(menu_cursor(f), A, 0.0);
    f->call_script("closemenu");
    f->start_loop(LOOP_RESTARTNOW, 1);
    set_value(general2(f), G, 0.0);
}

} // namespace

void Frames::event_func_1691()
{
    if (!asking(this))
        return;
    set_shown(menu_cursor(this), true);
    if (FrameObject *back = menu_background(this)) {
        back->set_visible(true);
        back->set_global_position(0, 0);
    }
}

void Frames::event_func_1692()
{
    if (asking(this) && value(controls(this), T) < 0.0 && value(general2(this), V) == 0.0)
        step_menu_cursor(this, -1.0);
}

void Frames::event_func_1693()
{
    if (asking(this) && value(controls(this), T) > 0.0 && value(general2(this), V) == 0.0)
        step_menu_cursor(this, 1.0);
}

void Frames::event_func_1694()
{
    if (asking(this) && choice(this) < 0.0)
        set_value(menu_cursor(this), A, 1.0);
}

void Frames::event_func_1695()
{
    if (asking(this) && choice(this) > 1.0)
        set_value(menu_cursor(this), A, 0.0);
}

void Frames::event_func_1696()
{
    if (!asking(this) || choice(this) != 0.0)
        return;
    if (FrameObject *no = button(this, "no"))
        place_cursor_on(this, no);
}

void Frames::event_func_1697()
{
    if (!asking(this) || choice(this) != 1.0)
        return;
    if (FrameObject *yes = button(this, "yes"))
        place_cursor_on(this, yes);
}

void Frames::event_func_1698()
{
    if (asking(this) && buttons_free(this) && clicked(this, "no") != nullptr)
        close_question(this, true);
}

void Frames::event_func_1699()
{
    if (!asking(this) || !buttons_free(this))
        return;
    const bool confirmed_no = button(this, "no") != nullptr && choice(this) == 0.0 &&
                              value(controls(this), I) == 1.0;
    if (confirmed_no || value(controls(this), F) == 1.0)
        close_question(this, false);
}

void Frames::event_func_1700()
{
    if (asking(this) && buttons_free(this) && clicked(this, "yes") != nullptr)
        restart(this);
}

void Frames::event_func_1701()
{
    if (asking(this) && buttons_free(this) && button(this, "yes") != nullptr && choice(this) == 1.0 &&
        value(controls(this), I) == 1.0)
        restart(this);
}
