// Written by hand: where a confirmed name goes. The name dialog leaves the
// cleaned text in the editor holder's string 0 and the purpose in its
// value D; "name" runs before the name menu closes (the mod hook, a new
// world, object renames), "name2" after it (storing the text, opening the
// next menu) and always ends with no purpose.
//
// A new world's number must be whole, 1 to 99999, so its folder stays a
// number + "world"; a theme's file name from the scripts must be digits +
// "theme.txt"; a level code is downloaded only when it looks like one.
// Names lose their control bytes before they reach an INI file.
#include "generated/frame1_1.h"

#include "generated/createbyname.h"

#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "game/editor/names.h"
#include "fileops.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/tuvo/tuvo.h"
#include "pathguard.h"
#include "quillog.h"
#include "stringcommon.h"

#include <climits>
#include <cmath>
#include <string>

using namespace sheet;

namespace
{

const std::string WORLDS = "./Data\\Worlds\\";

const std::string &entered(Frames *f)
{
    return string(editor(f), A);
}
double purpose(Frames *f)
{
    return value(editor(f), D);
}
void clear_purpose(Frames *f)
{
    set_value(editor(f), D, 0.0);
}
INI *world_ini(Frames *f)
{
    return last<INI>(f, TYPE_INIMAP_86);
}
INI *settings_ini(Frames *f)
{
    return last<INI>(f, TYPE_INISETTINGS_122);
}
FrameObject *vars(Frames *f)
{
    return last(f, TYPE_DATAVARS_55);
}
void menu_cursor(Frames *f, bool on)
{
    if (FrameObject *c = last(f, TYPE_INTROSELECTOR_193))
        c->set_visible(on);
}
void change_menu(Frames *f, const char *name)
{
    LuaObject::push_str(name);
    f->call_script("changemenu");
}
const std::string type_name(FrameObject *obj)
{
    const std::string *name = get_name_from_fixed(handle(obj));
    return name != nullptr ? *name : std::string();
}
void set_lock(Frames *f, double ticks)
{
    set_value(editor(f), H, ticks);
}

// The object of the object settings menu, when it still exists.
FrameObject *edited_object(Frames *f)
{
    const double h = value(editor(f), M);
    if (h == -1.0 || h == 0.0)
        return nullptr;
    return qualifier_by_handle(f, LEVEL_OBJECTS, h);
}

std::string lower_ascii(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// Events 19 to 22: the world folder of the scripts' free number with its
// four subfolders, its world file named and given the settings' author.
void new_world(Frames *f)
{
    auto *list = last<ListObject>(f, TYPE_LEVELLIST_32);
    LuaObject::push_int((list != nullptr ? list->get_count() : 0) + 1);
    f->call_script("findfreeworldslot");
    const double n = LuaObject::get_int_return(1);
    if (!(n >= 1.0 && n <= 99999.0) || n != std::floor(n)) {
        quillog_line("name: findfreeworldslot gave no world number (", fast_dtoa(n),
                     "), no world made");
        return;
    }
    const std::string folder = WORLDS + fast_itoa(int(n)) + "world\\";
    File::create_directory(folder);
    for (const char *sub : {"Palettes\\", "Sprites\\", "Themes\\", "Music\\"})
        File::create_directory(folder + sub);
    INI *world = world_ini(f);
    if (world == nullptr)
        return;
    world->load_file(folder + "world_data.txt");
    world->set_string("general", "name", without_controls(entered(f)));
    INI *settings = settings_ini(f);
    const std::string author =
        settings != nullptr ? settings->get_string("editor", "author") : std::string();
    if (!author.empty())
        world->set_string("general", "author", without_controls(author));
}

// Events 495 and 496: a new theme file of the world, named after the
// theme count raised by one; stem and file name take the same number. The
// level's data file is opened again after, so the theme is written and
// later level writes go to the level.
void new_theme(Frames *f)
{
    INI *world = world_ini(f);
    INI *level = last<INI>(f, TYPE_INILEVELS_159);
    if (world == nullptr || level == nullptr)
        return;
    const int count = world->get_value_int("general", "themecount", 0);
    // The next number names the theme's file: a count at the end of the
    // range has none left, and one again would replace a theme.
    if (count == INT_MAX) {
        quillog_line("name2: the world's themecount is ", count, "; no new theme");
        return;
    }
    const int t = count + 1;
    set_string(editor(f), E, fast_itoa(t) + "theme");
    world->set_value_int("general", "themecount", t);
    set_lock(f, 5.0);
    std::string theme, data;
    const std::string folder = string(general(f), B) + "\\";
    if (!guarded_join(WORLDS, folder + "Themes\\" + fast_itoa(t) + "theme.txt", theme, "name2") ||
        !guarded_join(WORLDS, folder + string(general(f), C) + ".ld", data, "name2"))
        return;
    level->load_file(theme);
    level->set_string("general", "name", without_controls(entered(f)));
    level->set_string("general", "palette", "default.png");
    level->load_file(data);
}

// Events 499 to 501: a theme saved under the name, at once when the name
// is new, after a confirmation when a theme of that name exists.
void save_theme_named(Frames *f)
{
    const std::string name = entered(f);
    LuaObject::push_str(name);
    f->call_script("checkthemename");
    const bool exists = LuaObject::get_bool_return(1);
    const double number = LuaObject::get_int_return(1);
    const std::string file = LuaObject::get_str_return(2);
    FrameObject *e2 = editor2(f);
    set_value(e2, X, exists ? 2.0 : 1.0);
    if (value(e2, X) == 1.0) {
        set_string(editor3(f), A, name);
        f->call_script("findfreethemeslot");
        const int slot = to_int(LuaObject::get_int_return(1));
        if (INI *world = world_ini(f))
            world->set_value_int("general", "themecount", slot);
        set_string(editor(f), E, fast_itoa(slot) + "theme");
        set_string(vars(f), B, string(editor(f), E) + ".txt");
        f->start_loop(LOOP_SAVETHEME, 1);
        set_value(e2, X, 0.0);
    }
    if (value(e2, X) == 2.0) {
        if (!theme_file_name(file)) {
            quillog_line("name2: checkthemename gave ", file, ", no theme's file");
        } else {
            set_string(vars(f), B, file);
            set_string(editor(f), E, fast_itoa(to_int(number)) + "theme");
            set_string(editor3(f), A, name);
            LuaObject::push_str("themesave_confirm");
            f->call_script("submenu");
        }
        set_value(e2, X, 0.0);
    }
}

// Events 506 and 507.
void download_code(Frames *f, bool leave_editor)
{
    set_lock(f, value(f, TYPE_DATAGENERAL5_348, Z));
    clear_purpose(f);
    const std::string code = entered(f);
    set_string(last(f, TYPE_DATAGENERAL4_259), B, code);
    set_value(general(f), O, 10.0);
    TuvoObject *sharing = last<TuvoObject>(f, TYPE_TUVOEXTENSION_318);
    if (leave_editor)
        f->group_editor = false;
    // What cannot be a level code is refused at once, as the client would
    // refuse it, without a wait for an answer that never comes.
    if (!plausible_code(code)) {
        quillog_line("name2: \"", code, "\" is no level code, nothing downloaded");
        set_string(editor2(f), J, "invalid");
        set_value(editor2(f), C, 0.0);
        change_menu(f, "playlevels_get_fail");
        menu_cursor(f, true);
        set_lock(f, 5.0);
        return;
    }
    if (sharing != nullptr)
        sharing->tuvo.DownloadLevel(code, "./Data\\Temp\\temp.l", "./Data\\Temp\\temp.ld",
                                    "./Data\\Temp\\temp.png");
    LuaObject::push_str("playlevels_get_wait");
    f->call_script("submenu");
    menu_cursor(f, false);
}

} // namespace

// Events 18 to 25.
void Frames::loop_name_0()
{
    if (!group_editor)
        return;
    LuaObject::push_str("text_input_ok");
    LuaObject::push_table_start();
    LuaObject::push_str(entered(this));
    LuaObject::push_table_end();
    call_script("do_mod_hook");
    const double p = purpose(this);
    if (p == 1.0)
        new_world(this);
    if (p == 2.0)
        set_string(general(this), D, entered(this));
    if (p == 4.0) {
        FrameObject *obj = edited_object(this);
        if (obj != nullptr && entered(this) != "level") {
            LuaObject::push_str(type_name(obj));
            LuaObject::push_str(entered(this));
            LuaObject::push_int(handle(obj));
            LuaObject::push_int(value(editor4(this), Z));
            LuaObject::push_str(string(obj, C));
            call_script("editor_trynamechange");
            set_value(vars(this), L, LuaObject::get_bool_return(1) ? 1.0 : 0.0);
        }
    }
    if (p == 5.0) {
        if (FrameObject *obj = edited_object(this)) {
            clear_purpose(this);
            LuaObject::push_str(type_name(obj));
            LuaObject::push_table_start();
            for (int i = 0; i < 5; i++)
                LuaObject::push_nil();
            LuaObject::push_str(entered(this));
            LuaObject::push_table_end();
            LuaObject::push_int(handle(obj));
            call_script("savechange");
        }
    }
}

// Events 490 to 514.
void Frames::loop_name2_0()
{
    if (!group_editor)
        return;
    FrameObject *ed = editor(this), *e2 = editor2(this);
    const double p = purpose(this);
    const std::string name = entered(this);
    if (p == 1.0) {
        change_menu(this, "world");
        set_value(ed, C, 0.0);
        set_value(ed, D, 0.0);
    } else if (p == 2.0) {
        // A level's name is only shown: its files keep their slot's names
        // whatever it says, so another level's name, separators or dots
        // reach no path.
        clear_purpose(this);
        set_flag(ed, 1, true);
        set_string(general(this), D, without_controls(name));
        change_menu(this, "editorsettingsmenu");
        quillog_line("Editor: level ", string(general(this), B), "\\", string(ed, D),
                     " renamed \"", string(general(this), D), "\"");
        tell_player_on_canvas("editor_renamed");
    } else if (p == 3.0) {
        if (auto *list = last<ListObject>(this, TYPE_LEVELLIST_32)) {
            list->clear();
            std::string pattern;
            if (guarded_join(WORLDS, string(general(this), B) + "\\*.l", pattern, "name2"))
                list->load_file_list(pattern);
        }
        each(this, TYPE_EDITORTHUMBNAILLEVEL_339, [](FrameObject *o) {
            if (alive(o))
                o->destroy();
        });
        set_string(general(this), D, name);
        clear_purpose(this);
        change_menu(this, "themeload_confirm_newlevel");
        set_value(e2, B, 0.0);
        set_value(e2, C, 0.0);
        menu_cursor(this, true);
    } else if (p == 4.0) {
        if (value(vars(this), L) == 0.0) {
            LuaObject::push_str("editor_object_name_invalid");
            LuaObject::push_bool(1);
            call_script("langtext");
            LuaObject::push_str(LuaObject::get_str_return(1));
            call_script("timedmessage");
            clear_purpose(this);
        }
    } else if (p == 6.0) {
        new_theme(this);
        clear_purpose(this);
    } else if (p == 7.0) {
        const bool current = value(e2, L) == 1.0;
        if (!current)
            set_value(editor3(this), D, 0.0);
        set_string(current ? editor4(this) : e2, current ? F : D, name);
        clear_purpose(this);
        LuaObject::push_str(name);
        LuaObject::push_nil();
        call_script("editor_objects_build");
        change_menu(this, current ? "currobjlist_update" : "objlist_update");
    } else if (p == 8.0) {
        save_theme_named(this);
        clear_purpose(this);
        menu_cursor(this, true);
    } else if (p == 9.0 || p == 10.0) {
        clear_purpose(this);
        menu_cursor(this, true);
        set_string(e2, p == 9.0 ? E : I, name);
        if (INI *settings = settings_ini(this))
            settings->set_string("editor", "author", without_controls(name));
        if (INI *world = world_ini(this); world != nullptr && p == 10.0)
            world->set_string("general", "author", without_controls(name));
        change_menu(this, p == 9.0 ? "editorsettingsmenu" : "level");
    } else if (p == 11.0) {
        clear_purpose(this);
        menu_cursor(this, true);
        if (INI *world = world_ini(this))
            world->set_string("general", "name", without_controls(name));
        change_menu(this, "level");
    } else if (p == 12.0) {
        download_code(this, string(editor3(this), J) != "editor_start");
    } else if (p == 13.0 || p == 14.0) {
        clear_purpose(this);
        set_value(general(this), O, 10.0);
        set_string(e2, D, p == 13.0 ? lower_ascii(name) : name);
        set_lock(this, 5.0);
        LuaObject::push_str(p == 13.0 ? "level" : "spriteselect");
        if (p == 13.0) {
            LuaObject::push_int(value(editor3(this), D));
        } else {
            LuaObject::push_table_start();
            LuaObject::push_int(value(editor3(this), D));
            LuaObject::push_int(value(editor3(this), Q));
            LuaObject::push_table_end();
        }
        call_script("changemenu");
    } else if (p == 15.0) {
        clear_purpose(this);
        set_value(general(this), O, 10.0);
        set_lock(this, 5.0);
        if (INI *settings = settings_ini(this))
            settings->set_string("slotnames", fast_dtoa(value(this, TYPE_DATAGENERAL2_153, W)),
                                 without_controls(name));
    } else if (p == 16.0) {
        clear_purpose(this);
        menu_cursor(this, true);
        set_string(e2, F, name);
        change_menu(this, "editorsettingsmenu");
    } else if (p == 17.0) {
        clear_purpose(this);
        start_loop(LOOP_CREATESELECTION, 1);
        set_value(cursor(this), V, 1.0);
    } else if (p == 18.0) {
        clear_purpose(this);
        LuaObject::push_str(name);
        call_script("editor_autoadd");
        set_value(cursor(this), V, 1.0);
    }
    // 514, unless a level code from the main menu left the editor group.
    if (group_editor) {
        set_value(ed, C, 0.0);
        set_value(ed, D, 0.0);
    }
}
