// Written by hand: the one shape of the editor's menu-button events. Each
// acts only with the editor group on, in its menu, for its button and with
// the press still unhandled; most also wait out the input cooldown. The
// first event that acts locks the press, so one press sets off at most one.
#ifndef WUVOLO_SHEET_EDITORBUTTONS_H
#define WUVOLO_SHEET_EDITORBUTTONS_H

#include "generated/frame1_1.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "game/menus/menus.h"
#include "objects/editext.h"
#include "objects/luaext.h"

#include <initializer_list>
#include <string>

namespace sheet
{
namespace buttons
{

inline bool unlocked(Frames *f)
{
    return value(editor2(f), H) == 0.0;
}
inline bool cooled(Frames *f)
{
    return value(editor(f), H) == 0.0;
}
inline void lock(Frames *f)
{
    set_value(editor2(f), H, 1.0);
}
inline void cool(Frames *f, double ticks = 5.0)
{
    set_value(editor(f), H, ticks);
}

// Editor group, menu and button: the tests every event begins with.
inline bool at(Frames *f, const char *menu_name, const char *button)
{
    return f->group_editor && menu(f) == menu_name && pressed_button(f) == button;
}
// at, with the press unhandled and the cooldown over.
inline bool ready(Frames *f, const char *menu_name, const char *button)
{
    return at(f, menu_name, button) && unlocked(f) && cooled(f);
}

// The pressed button object of a type, by the handle the press stored;
// null when the handle names no living instance of it.
inline FrameObject *pressed_object(Frames *f, int type)
{
    FrameObject *obj = referred(last_value(f, TYPE_DATAGENERAL4_259, L));
    return obj != nullptr && obj->type_id == type && has_alterables(obj) ? obj : nullptr;
}

// The pressed name is none of names.
inline bool none_of(Frames *f, std::initializer_list<const char *> names)
{
    const std::string &pressed = pressed_button(f);
    for (const char *n : names)
        if (pressed == n)
            return false;
    return true;
}

inline void change_menu(Frames *f, const char *name)
{
    LuaObject::push_str(name);
    f->call_script("changemenu");
}
inline void change_menu(Frames *f, const char *name, double page)
{
    LuaObject::push_str(name);
    LuaObject::push_int(page);
    f->call_script("changemenu");
}
inline void sub_menu(Frames *f, const char *name)
{
    LuaObject::push_str(name);
    f->call_script("submenu");
}
inline void close_menu(Frames *f)
{
    f->call_script("closemenu");
}

// "makeselection" over names, marking entry index (from 1).
inline void make_selection(Frames *f, std::initializer_list<const char *> names, double index)
{
    LuaObject::push_table_start();
    for (const char *n : names)
        LuaObject::push_str(n);
    LuaObject::push_table_end();
    LuaObject::push_int(index);
    f->call_script("makeselection");
}

// The slide of the next menu: from the right for +1, the left for -1.
inline void slide_in(Frames *f, double side)
{
    set_value(editor2(f), Y, side * double(f->width));
}

// The button the menu cursor lands on when the next menu shows.
inline void reselect(Frames *f, const char *name)
{
    set_string(editor4(f), I, name);
}

// The default text of the next name entry.
inline void set_naming_text(Frames *f, const std::string &text)
{
    if (EditObject *box = last<EditObject>(f, TYPE_EDITORNAMING_87))
        box->set_text(text);
}

} // namespace buttons
} // namespace sheet

#endif
