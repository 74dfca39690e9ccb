// Written by hand: the control values of a tick turned into what the rules
// hear: steps of both key sets with their repeat, the idle turn, undo with
// its accelerating repeat, restart and instant restart, the automatic
// command of rhythm levels, and the rebuild of a level once the transition
// into it has covered the screen. A value pressed while its conditions do
// not hold is dropped, not queued.
#include "game/play/play.h"

#include "objects/luaext.h"

#include <algorithm>
#include <cmath>

using namespace sheet;

namespace
{

// SDL key codes: non-printing keys are 0x40000000 + their scan code.
constexpr int KEY_LEFT_CTRL = 0x40000000 + 224;
constexpr int KEY_R = 'r';

// A countdown is cleared when its axis is let go, so a new press steps at
// once.
void clear_released(Frames *f, Letter axis, Letter countdown)
{
    if (!f->group_play)
        return;
    FrameObject *g3 = general3(f);
    if (value(controls(f), axis) == 0.0 && value(g3, countdown) > 0.0)
        set_value(g3, countdown, 0.0);
}

void count_down(Frames *f, FrameObject *holder, Letter letter)
{
    if (f->group_play && value(holder, letter) > 0.0)
        set_value(holder, letter, value(holder, letter) - 1.0);
}

// One step event: its axis has the sign (+1 or -1), the other axis of the
// key set is still, play is in game and free and the axis may fire.
void step(Frames *f, Letter axis, double sign, Letter other, Letter countdown,
          const char *direction, bool second_set)
{
    if (!f->group_play)
        return;
    FrameObject *c = controls(f);
    FrameObject *g3 = general3(f);
    if (!(value(c, axis) * sign > 0.0) || value(c, other) != 0.0 || !in_game(f) ||
        !play_free(f) || value(g3, countdown) != 0.0)
        return;
    set_value(g3, countdown, value(g3, G));
    LuaObject::push_str(direction);
    if (second_set)
        LuaObject::push_int(2);
    f->call_script("command");
    set_value(view3d(f), B, 1.0);
}

// What restart and instant restart share besides their key.
bool restart_allowed(Frames *f)
{
    FrameObject *g = general(f);
    return f->group_play && value(g, D) >= 0.0 && value(g, A) == 0.0 && value(g, S) == 0.0 &&
           value(g, Y) == 0.0 && in_game(f) && value(g, C) != 2.0 &&
           !any_instance(f, TYPE_TRANSITIONBLOB_89);
}

// Undo is taken while a turn runs or a load is pending, not while a
// transition holds play or outside level play.
bool undo_open(Frames *f)
{
    FrameObject *g = general(f);
    return in_game(f) && value(g, C) == 0.0 && value(g, Y) == 0.0 && value(g, S) == 0.0;
}

} // namespace

void Frames::event_func_1630()
{
    if (!group_play)
        return;
    FrameObject *c = controls(this);
    FrameObject *g = general(this);
    if (value(c, B) == 0.0 && value(c, C) == 0.0 && value(c, J) == 0.0 && value(c, H) == 0.0 &&
        value(g, D) > 1.0)
        set_value(g, D, 0.0);
}

void Frames::event_func_1631()
{
    clear_released(this, B, J);
}

void Frames::event_func_1632()
{
    clear_released(this, C, K);
}

void Frames::event_func_1633()
{
    clear_released(this, K, L);
}

void Frames::event_func_1634()
{
    clear_released(this, L, M);
}

void Frames::event_func_1635()
{
    FrameObject *g = general(this);
    if (group_play && value(g, D) < 0.0 && value(controls(this), J) == 0.0)
        set_value(g, D, 0.0);
}

void Frames::event_func_1636()
{
    step(this, B, 1.0, C, J, "right", false);
}

void Frames::event_func_1637()
{
    step(this, B, -1.0, C, J, "left", false);
}

void Frames::event_func_1638()
{
    step(this, C, -1.0, B, K, "up", false);
}

void Frames::event_func_1639()
{
    step(this, C, 1.0, B, K, "down", false);
}

void Frames::event_func_1640()
{
    step(this, K, 1.0, L, L, "right", true);
}

void Frames::event_func_1641()
{
    step(this, K, -1.0, L, L, "left", true);
}

void Frames::event_func_1642()
{
    step(this, L, -1.0, K, M, "up", true);
}

void Frames::event_func_1643()
{
    step(this, L, 1.0, K, M, "down", true);
}

void Frames::event_func_1644()
{
    if (!group_play)
        return;
    FrameObject *c = controls(this);
    FrameObject *g = general(this);
    if (value(g, A) != 0.0 || value(g, S) != 0.0 || !in_game(this))
        return;
    const bool pressed = value(c, E) == 1.0 && value(g, D) >= 0.0;
    const bool held = value(c, J) == 1.0 && value(g, D) == 0.0;
    if (pressed || held)
        start_loop(LOOP_IDLE, 1);
}

void Frames::event_func_1645()
{
    if (value(controls(this), D) == 1.0 && restart_allowed(this)) {
        LuaObject::push_str("restart");
        call_script("command");
    }
}

void Frames::event_func_1646()
{
    if (is_key_pressed(KEY_LEFT_CTRL) && is_key_pressed_once(KEY_R) && restart_allowed(this)) {
        LuaObject::push_str("restart_instant");
        call_script("command");
    }
}

void Frames::event_func_1647()
{
    FrameObject *g5 = general5(this);
    if (group_play && value(g5, P) == 0.0)
        set_value(g5, Q, 0.0);
}

void Frames::event_func_1648()
{
    FrameObject *g5 = general5(this);
    if (group_play && value(g5, R) <= 0.0)
        set_value(g5, R, 10.0);
}

void Frames::event_func_1649()
{
    FrameObject *g5 = general5(this);
    if (!group_play || !(value(g5, Q) >= value(g5, R)) || !(value(g5, P) >= 1.0))
        return;
    set_value(g5, Q, 0.0);
    call_script("command_auto");
}

void Frames::event_func_1650()
{
    FrameObject *g = general(this);
    FrameObject *g5 = general5(this);
    if (group_play && in_game(this) && value(g, A) == 0.0 && value(g, S) == 0.0 &&
        value(g5, P) >= 1.0)
        set_value(g5, Q, value(g5, Q) + 1.0);
}

void Frames::event_func_1651()
{
    if (group_play && value(controls(this), H) == 1.0 && undo_open(this))
        set_value(general5(this), Q, 0.0);
}

void Frames::event_func_1652()
{
    if (!group_play)
        return;
    FrameObject *g = general(this);
    if (value(g, T) != 1.0 || value(g, R) != 1.0 || value(g, C) != 0.0 ||
        value(editor_data(this), O) != 0.0 || value(ending_data(this), K) != 0.0)
        return;
    set_value(g, U, 0.0);
    set_value(g, R, 0.0);
    set_value(g, S, 0.0);
    start_loop(LOOP_CLEAR, 1);
    start_loop(LOOP_NEW, 1);
}

void Frames::event_func_1798()
{
    if (!group_play || !undo_open(this))
        return;
    FrameObject *c = controls(this);
    FrameObject *g = general(this);
    const bool pressed = value(c, G) == 1.0 && value(g, D) >= 0.0;
    const bool held = value(c, H) == 1.0 && value(g, D) == 0.0;
    if (!pressed && !held)
        return;
    // The repeat quickens by one tick every six steps, down to four.
    const double steps = value(g, Q);
    set_value(g, D, 9.0 - std::min(5.0, std::floor(steps / 6.0)));
    LuaObject::push_str("undo");
    call_script("dolog");
    start_loop(LOOP_UNDO, 1);
    set_value(g, Q, value(g, Q) + 1.0);
    set_value(general5(this), Q, 0.0);
    set_value(view3d(this), B, 0.0);
}

void Frames::event_func_1799()
{
    if (group_play && value(controls(this), H) == 0.0)
        set_value(general(this), Q, 0.0);
}

void Frames::event_func_1800()
{
    count_down(this, general(this), D);
}

void Frames::event_func_1801()
{
    count_down(this, general3(this), J);
}

void Frames::event_func_1802()
{
    count_down(this, general3(this), K);
}

void Frames::event_func_1803()
{
    count_down(this, general3(this), L);
}

void Frames::event_func_1804()
{
    count_down(this, general3(this), M);
}
