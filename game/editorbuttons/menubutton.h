// Written by hand: the shape the editor's menu buttons share. A button
// entry of the "buttonpress" pass acts only in the editor, only on its menu
// and button, and only while the press is unhandled and the menu delay has
// run out; what it did is marked so no later entry takes the same press.
#ifndef WUVOLO_SHEET_MENUBUTTON_H
#define WUVOLO_SHEET_MENUBUTTON_H

#include "generated/frame1_1.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "game/menus/menus.h"

#include <string>

namespace sheet
{

inline bool press_unhandled(Frames *f)
{
    return value(editor2(f), H) == 0.0;
}

inline bool button_free(Frames *f)
{
    return press_unhandled(f) && value(editor(f), H) == 0.0;
}

inline bool in_menu_pressed(Frames *f, const char *menu_name, const char *button)
{
    return f->group_editor && menu(f) == menu_name && pressed_button(f) == button;
}

inline bool button_pressed_in(Frames *f, const char *menu_name, const char *button)
{
    return in_menu_pressed(f, menu_name, button) && button_free(f);
}

inline void mark_handled(Frames *f)
{
    set_value(editor2(f), H, 1.0);
}

inline void menu_delay(Frames *f)
{
    set_value(editor(f), H, 5.0);
}

// The button the menu cursor goes to in the next tick.
inline void aim_cursor(Frames *f, const char *button)
{
    set_string(editor4(f), I, button);
}

// The next menu's buttons slide in from offset (minus the frame's width:
// from the left) in the given style.
inline void slide_in(Frames *f, double offset, double style)
{
    set_value(editor2(f), Y, offset);
    set_value(editor4(f), C, style);
}

} // namespace sheet

#endif
