// Written by hand: the editor's themes. A theme file has a level data
// file's format and holds a name, a palette, music, particles and the
// scripts' object palette. "savetheme" writes the open level's settings
// into a theme of the world; "loadtheme_init" opens a theme of the world or
// of the game, and "loadtheme" empties the level and takes the theme's
// settings. The level INI holds one file at a time, so each switch back to
// the level's data file also writes the theme.
//
// A world's theme is written only under a name of digits + "theme.txt"; a
// game theme is opened read-only, so nothing ever writes it. The palette a
// theme names is a bare picture name in a folder under Data.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "game/editor/names.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "pathguard.h"
#include "quillog.h"
#include "stringcommon.h"

#include <string>

using namespace sheet;

namespace
{

const std::string WORLDS = "./Data\\Worlds\\";
const std::string GAME_THEMES = "./Data\\Themes\\";
const BaseColor OPAQUE_BLACK(0, 0, 0, 255);

INI *levels_ini(Frames *f)
{
    return last<INI>(f, TYPE_INILEVELS_159);
}
FrameObject *vars(Frames *f)
{
    return last(f, TYPE_DATAVARS_55);
}
FrameObject *colours(Frames *f)
{
    return last(f, TYPE_DATACOLOURS_74);
}
const std::string &world(Frames *f)
{
    return string(general(f), B);
}

// The level's data file open in the level INI again (this writes the
// theme's changes, unless it was opened read-only).
void reopen_level(Frames *f, const char *what)
{
    std::string path;
    INI *ini = levels_ini(f);
    if (ini != nullptr &&
        guarded_join(WORLDS, world(f) + "\\" + string(general(f), C) + ".ld", path, what))
        ini->load_file(path);
}

// The theme's palette: a bare picture name in the folder "getpath" gives
// for its root, under Data. Anything else, or a missing file, leaves the
// picture as it was.
void load_theme_palette(Frames *f, INI *theme)
{
    FrameObject *c = colours(f);
    set_value(c, A, theme->get_value_int("general", "paletteroot", 0));
    const std::string palette = theme->get_string("general", "palette");
    set_string(c, A, palette);
    LuaObject::push_int(value(c, A));
    f->call_script("getpath");
    const std::string root = LuaObject::get_str_return(1);
    const bool bare = !palette.empty() && palette.find_first_of("/\\") == std::string::npos;
    const bool under_data =
        root.compare(0, 5, "Data\\") == 0 || root.compare(0, 5, "Data/") == 0;
    std::string path;
    if (!bare || !under_data) {
        if (!palette.empty())
            quillog_line("loadtheme: palette ", root, palette, " refused");
        return;
    }
    Active *picture = last<Active>(f, TYPE_DATACOLOURS_74);
    if (picture != nullptr && guarded_join("./", root + "Palettes\\" + palette, path, "loadtheme"))
        picture->load(path, 0, 0, 0, 0, 0, 0, 0, OPAQUE_BLACK);
}

} // namespace

// Events 486 to 489.
void Frames::loop_savetheme_0()
{
    if (!group_editor)
        return;
    INI *ini = levels_ini(this);
    const std::string name = string(vars(this), B);
    std::string path;
    if (ini == nullptr)
        return;
    if (!theme_file_name(name)) {
        quillog_line("savetheme: ", name, " is no theme's name, nothing written");
        return;
    }
    if (!guarded_join(WORLDS, world(this) + "\\Themes\\" + name, path, "savetheme"))
        return;
    ini->load_file(path);
    FrameObject *e2 = editor2(this);
    ini->set_string("general", "name", without_controls(string(editor3(this), A)));
    ini->set_string("general", "palette", string(colours(this), A));
    ini->set_value_int("general", "paletteroot", to_int(value(colours(this), A)));
    ini->set_string("general", "music", string(e2, G));
    ini->set_string("general", "particles", string(e2, H));
    call_script("storechanges");
    call_script("savecurrobjlist");
    reopen_level(this, "savetheme");
}

// Events 594 and 595.
void Frames::loop_loadtheme_init_0()
{
    if (!group_editor)
        return;
    INI *ini = levels_ini(this);
    const std::string name = string(vars(this), A);
    const double folder = value(vars(this), B);
    std::string path;
    if (ini == nullptr)
        return;
    if (folder == 1.0 && guarded_join(GAME_THEMES, name, path, "loadtheme_init")) {
        ini->load_file(path, true);
        start_loop(LOOP_LOADTHEME, 1);
    } else if (folder == 0.0 &&
               guarded_join(WORLDS, world(this) + "\\Themes\\" + name, path, "loadtheme_init")) {
        ini->load_file(path);
        start_loop(LOOP_LOADTHEME, 1);
    }
}

// Events 588 to 593, with the theme open in the level INI.
void Frames::loop_loadtheme_0()
{
    if (!group_editor)
        return;
    if (TileMap *map = last<TileMap>(this, TYPE_TILEMAP_0))
        for (int layer = 0; layer < 3 && layer < map->get_layer_count(); layer++) {
            map->set_current_layer(layer);
            map->clear_layer();
            map->clear_sublayer(0);
        }
    call_script("clearunits");
    start_loop(LOOP_CLEAR_EDITOR, 1);
    start_loop(LOOP_CLEAR_HOTBAR, 1);
    call_script("clearcurrobjlist");
    call_script("loadcurrobjlist");
    LuaObject::push_str("");
    LuaObject::push_table_start();
    LuaObject::push_table_end();
    call_script("editor_objects_build");
    INI *theme = levels_ini(this);
    if (theme == nullptr)
        return;
    FrameObject *e2 = editor2(this);
    set_string(editor3(this), A, theme->get_string("general", "name"));
    set_string(e2, H, theme->get_string("general", "particles"));
    set_string(e2, G, theme->get_string("general", "music"));
    start_loop(LOOP_SPAWNPARTICLES, 1);
    load_theme_palette(this, theme);
    start_loop(LOOP_CHANGES, 1);
    LuaObject::push_bool(1);
    call_script("updatecolours");
    reopen_level(this, "loadtheme");
    start_loop(LOOP_LOAD_HOTBAR_DEFAULT, 1);
}
