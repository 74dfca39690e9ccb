// Written by hand: the buttons of the editor's theme menus: save the
// level's look as a theme, load one (after a question, or at once while a
// new level is made), delete one of the world's own. A list entry's button
// names the theme's file and its source, 0 for the world's themes and 1 for
// the game's, joined by a comma; the file name may hold commas itself, so
// the source is what follows the last one.
//
// Only a world's own theme is ever deleted, named through the path guard
// below the world's themes folder.
#include "generated/frame1_1.h"

#include "fileops.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "game/menus/menu.h"
#include "game/editorbuttons/menubutton.h"
#include "game/menus/menus.h"
#include "media.h"
#include "objects/editext.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "pathguard.h"
#include "quillog.h"
#include "selection.h"

#include <string>

using namespace sheet;

namespace
{

const char THEMES[] = "themes";
const char LOAD_LIST[] = "themeload";
const char DELETE_LIST[] = "themedelete";
const std::string WORLDS = "./Data\\Worlds\\";

FrameObject *vars(Frames *f)
{
    return last(f, TYPE_DATAVARS_55);
}
const std::string &world(Frames *f)
{
    return string(general(f), B);
}

// The four buttons of "themes" take a press in the ticks after it opened.
bool themes_pressed(Frames *f, const char *button)
{
    return in_menu_pressed(f, THEMES, button) && press_unhandled(f);
}

bool entry_pressed(Frames *f, const char *list)
{
    const std::string &b = pressed_button(f);
    return f->group_editor && menu(f) == list && b != "return" && b != "scroll_right" &&
           b != "scroll_left" && button_free(f);
}

// The list's name, then {mode, page}.
void open_list(Frames *f, const char *global, const char *list, bool mode)
{
    LuaObject::push_str(list);
    LuaObject::push_table_start();
    LuaObject::push_bool(mode ? 1 : 0);
    push_number(value(editor3(f), D));
    LuaObject::push_table_end();
    f->call_script(global);
}

// The pressed entry's file name and source into DataVars_55 string 0 and
// value B: before and after the last comma; no comma gives source 0.
void take_entry(Frames *f)
{
    const std::string &entry = pressed_button(f);
    if (StringParser *parser = comma_parser(f))
        parser->set(entry);
    const size_t comma = entry.rfind(',');
    const std::string name = comma == std::string::npos ? entry : entry.substr(0, comma);
    const double source =
        comma == std::string::npos ? 0.0 : string_to_number(entry.substr(comma + 1));
    set_string(vars(f), A, name);
    set_value(vars(f), B, source);
}

void play(Frames *f, const char *name)
{
    media.play_name(name, -1, volume(f), 0, 0, 0);
}

// The world's theme named in DataVars_55 string 0 goes; the deletion
// also drops any change to it still waiting to be written.
void delete_world_theme(Frames *f)
{
    std::string path;
    if (guarded_join(WORLDS, world(f) + "\\Themes\\" + string(vars(f), A), path,
                     "Theme deletion"))
        File::delete_file(path);
}

void scroll(Frames *f, double step)
{
    FrameObject *e3 = editor3(f);
    set_value(e3, D, value(e3, D) + step);
    set_value(general(f), O, 5.0);
    mark_handled(f);
    set_value(editor2(f), Y, step * f->width);
    open_list(f, "changemenu", LOAD_LIST, value(editor4(f), L) != 0.0);
    menu_delay(f);
    set_value(editor4(f), C, 2.0);
    aim_cursor(f, step < 0 ? "scroll_left" : "scroll_right");
}

} // namespace

void Frames::event_func_905()
{
    if (!button_pressed_in(this, "editormenu", "theme"))
        return;
    mark_handled(this);
    call_with(this, "submenu", THEMES);
    menu_delay(this);
    set_value(editor2(this), C, 0.0);
    set_value(editor3(this), M, 0.0);
}

void Frames::event_func_906()
{
    if (!themes_pressed(this, "savetheme"))
        return;
    show_cursor(this, false);
    menu_delay(this);
    set_value(editor(this), D, 8.0);
    if (auto *naming = last<EditObject>(this, TYPE_EDITORNAMING_87))
        naming->set_text(string(editor3(this), A));
    start_loop(LOOP_GIVENAME, 1);
}

void Frames::event_func_907()
{
    if (!themes_pressed(this, "loadtheme"))
        return;
    set_value(editor4(this), L, 0.0);
    show_cursor(this, true);
    menu_delay(this);
    open_list(this, "submenu", LOAD_LIST, false);
}

void Frames::event_func_908()
{
    if (!themes_pressed(this, "deletetheme"))
        return;
    show_cursor(this, true);
    open_list(this, "submenu", DELETE_LIST, false);
    menu_delay(this);
}

void Frames::event_func_909()
{
    if (!themes_pressed(this, "return"))
        return;
    call_script("closemenu");
    aim_cursor(this, "theme");
}

void Frames::event_func_910()
{
    if (!button_pressed_in(this, DELETE_LIST, "return"))
        return;
    call_script("closemenu");
    menu_delay(this);
    aim_cursor(this, "deletetheme");
}

void Frames::event_func_911()
{
    if (!entry_pressed(this, DELETE_LIST))
        return;
    call_with(this, "submenu", "themedelete_confirm");
    take_entry(this);
    menu_delay(this);
}

void Frames::event_func_912()
{
    if (!button_pressed_in(this, "themedelete_confirm", "no"))
        return;
    call_script("closemenu");
    menu_delay(this);
}

void Frames::event_func_913()
{
    if (!button_pressed_in(this, "themedelete_confirm", "yes") ||
        value(vars(this), B) != 0.0)
        return;
    delete_world_theme(this);
    call_script("closemenu");
    open_list(this, "changemenu", DELETE_LIST, false);
    play_variant(this, "burn", 6);
}

void Frames::event_func_914()
{
    if (!button_pressed_in(this, "themesave_confirm", "no"))
        return;
    std::string path;
    INI *levels = last<INI>(this, TYPE_INILEVELS_159);
    if (levels != nullptr &&
        guarded_join(WORLDS, world(this) + "\\" + string(general(this), C) + ".ld", path,
                     "Theme question"))
        levels->load_file(path);
    call_script("closemenu");
    menu_delay(this);
}

void Frames::event_func_915()
{
    if (!button_pressed_in(this, "themesave_confirm", "yes"))
        return;
    call_script("closemenu");
    menu_delay(this);
    const std::string &file = string(vars(this), B);
    set_string(editor(this), E,
               file.size() < 5 ? std::string() : file.substr(0, file.size() - 4));
    start_loop(LOOP_SAVETHEME, 1);
    play(this, "confirm");
}

void Frames::event_func_916()
{
    if (!button_pressed_in(this, LOAD_LIST, "return") || value(editor4(this), L) != 0.0)
        return;
    slide_in(this, -width, 0.0);
    set_value(editor3(this), M, 0.0);
    call_script("closemenu");
    menu_delay(this);
    mark_handled(this);
    aim_cursor(this, "loadtheme");
}

void Frames::event_func_917()
{
    if (!button_pressed_in(this, LOAD_LIST, "return") || value(editor4(this), L) != 1.0)
        return;
    set_value(editor3(this), M, 0.0);
    call_script("closemenu");
    menu_delay(this);
    mark_handled(this);
    show_cursor(this, false);
}

void Frames::event_func_918()
{
    if (!entry_pressed(this, LOAD_LIST) || value(editor3(this), M) != 0.0)
        return;
    call_with(this, "submenu", "themeload_confirm");
    take_entry(this);
    menu_delay(this);
    mark_handled(this);
}

void Frames::event_func_919()
{
    if (!entry_pressed(this, LOAD_LIST) || value(editor3(this), M) != 1.0)
        return;
    take_entry(this);
    start_loop(LOOP_LOADTHEME_INIT, 1);
}

void Frames::event_func_920()
{
    if (!button_pressed_in(this, "themeload_confirm", "no"))
        return;
    call_script("closemenu");
    menu_delay(this);
    mark_handled(this);
    set_value(editor3(this), M, 0.0);
}

void Frames::event_func_921()
{
    if (!button_pressed_in(this, "themeload_confirm", "yes"))
        return;
    mark_handled(this);
    start_loop(LOOP_LOADTHEME_INIT, 1);
    call_script("closemenu");
    play(this, "confirm");
}

void Frames::event_func_922()
{
    if (button_pressed_in(this, LOAD_LIST, "scroll_left"))
        scroll(this, -1.0);
}

void Frames::event_func_923()
{
    if (button_pressed_in(this, LOAD_LIST, "scroll_right"))
        scroll(this, 1.0);
}
