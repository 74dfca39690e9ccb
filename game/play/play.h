// Written by hand: what the per-tick events of level play share: the data
// holders they read as their type's last instance, the tests of being in
// game and free to move, the event arithmetic of
// degrees and the sound of a menu click.
#ifndef WUVOLO_SHEET_PLAY_H
#define WUVOLO_SHEET_PLAY_H

#include "generated/frame1_1.h"
#include "game/spine/access.h"
#include "media.h"
#include "run.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace sheet
{

inline FrameObject *general(Frames *f)
{
    return last(f, TYPE_DATAGENERAL_1);
}
inline FrameObject *general2(Frames *f)
{
    return last(f, TYPE_DATAGENERAL2_153);
}
inline FrameObject *general3(Frames *f)
{
    return last(f, TYPE_DATAGENERAL3_225);
}
inline FrameObject *general4(Frames *f)
{
    return last(f, TYPE_DATAGENERAL4_259);
}
inline FrameObject *general5(Frames *f)
{
    return last(f, TYPE_DATAGENERAL5_348);
}
inline FrameObject *controls(Frames *f)
{
    return last(f, TYPE_DATACONTROLS_202);
}
inline FrameObject *editor_data(Frames *f)
{
    return last(f, TYPE_DATAEDITOR_194);
}
inline FrameObject *ending_data(Frames *f)
{
    return last(f, TYPE_DATAENDING_253);
}
inline FrameObject *sprite_data(Frames *f)
{
    return last(f, TYPE_DATASPRITE_252);
}
inline FrameObject *view3d(Frames *f)
{
    return last(f, TYPE_DATA3D_366);
}

// The current menu, DataEditor_194 string 2.
inline const std::string &current_menu(Frames *f)
{
    return string(editor_data(f), C);
}

// Level play takes input only while its menu is the current one.
inline bool in_game(Frames *f)
{
    return current_menu(f) == "ingame";
}

// No turn runs, no transition holds play and no level load is pending.
inline bool play_free(Frames *f)
{
    FrameObject *g = general(f);
    return value(g, A) == 0.0 && value(g, S) == 0.0 && value(g, L) == 0.0;
}

inline bool any_instance(Frames *f, int type)
{
    return !f->instances[type].empty();
}

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

// Exact at the quarter turns where the library leaves a residue.
inline double cos_degrees(double angle)
{
    if (angle == 90.0 || angle == 270.0)
        return 0.0;
    return std::cos(angle / DEGREES_PER_RADIAN);
}

inline double sin_degrees(double angle)
{
    if (angle == 180.0)
        return 0.0;
    return std::sin(angle / DEGREES_PER_RADIAN);
}

// The frame's running time in milliseconds, truncated, as the bobbing,
// pulsing and turning effects read the clock.
inline int clock_ms(Frames *f)
{
    return to_int(f->frame_time * 1000.0);
}

inline int sound_volume(Frames *f)
{
    return to_int(last_value(f, TYPE_DATAGENERAL3_225, F));
}

inline void play_sound(Frames *f, const std::string &name)
{
    media.play_name(name, -1, sound_volume(f), 0, 0, 0);
}

// "click_1" to "click_5", from the shared random sequence.
inline void play_click(Frames *f)
{
    play_sound(f, "click_" + std::to_string(1 + ((cross_random() * 5u) >> 15)));
}

// The small menus over a level (the restart question, the level chooser)
// share the menu cursor and the half-transparent background.
inline FrameObject *menu_cursor(Frames *f)
{
    return last(f, TYPE_INTROSELECTOR_193);
}

inline FrameObject *menu_background(Frames *f)
{
    return last(f, TYPE_PAUSEMENUBACKGROUND_125);
}

inline void set_shown(FrameObject *obj, bool on)
{
    if (obj != nullptr)
        obj->set_visible(on);
}

// Menu buttons act only while the button lock is off.
inline bool buttons_free(Frames *f)
{
    return value(general(f), O) == 0.0;
}

// One step of the menu cursor; a held key repeats it every 10 ticks.
inline void step_menu_cursor(Frames *f, double step)
{
    FrameObject *c = menu_cursor(f);
    set_value(c, A, value(c, A) + step);
    set_value(general2(f), V, 10.0);
    play_click(f);
}

} // namespace sheet

#endif
