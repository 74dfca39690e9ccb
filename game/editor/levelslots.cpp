// Written by hand: the editor's level slots. A world's level n is three
// files, n + "level" + ".ld", ".l" and ".png"; "getlevelslot" asks the
// scripts for a free n, "newlevel_init" opens an empty level there, and
// "copylevel" copies the open level's files into a free slot under the name
// "getcopyname" asked for. Both world counters ([levels] "levelid" and
// "rolling_levelid") move with them, except while a tutorial runs.
//
// The slot number comes from a script and the source name from the editor's
// state, so each must be digits + "level" before it reaches a path; a copy
// never replaces a file that is there already, so it can never overwrite
// another level.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "game/editor/names.h"
#include "fileops.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "pathguard.h"
#include "quillog.h"
#include "saturate.h"
#include "stringcommon.h"

#include <cmath>
#include <string>

using namespace sheet;

namespace
{

const std::string WORLDS = "./Data\\Worlds\\";
const char *const EXTENSIONS[] = {".ld", ".l", ".png"};

INI *levels_ini(Frames *f)
{
    return last<INI>(f, TYPE_INILEVELS_159);
}
INI *world_ini(Frames *f)
{
    return last<INI>(f, TYPE_INIMAP_86);
}

// The last four characters of "0000" + n.
std::string four_digits(int n)
{
    const std::string padded = "0000" + fast_itoa(n);
    return padded.substr(padded.size() - 4);
}

bool all_digits(const std::string &s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A level's base name: digits followed by "level".
bool slot_name(const std::string &name)
{
    const size_t n = name.size();
    return n > 5 && name.compare(n - 5, 5, "level") == 0 && all_digits(name.substr(0, n - 5));
}

// The slot "findfreelevelslot" answers: a whole number 0 or more, else -1
// with a log line.
int free_slot(Frames *f, const char *what)
{
    f->call_script("findfreelevelslot");
    const double n = LuaObject::get_int_return(1);
    if (!(n >= 0.0) || !in_int_range(n) || n != std::floor(n)) {
        quillog_line(std::string(what) + ": findfreelevelslot gave no slot (" +
                     fast_dtoa(n) + "), nothing done");
        return -1;
    }
    return int(n);
}

// A world counter one up; the new value.
int raise_counter(Frames *f, const char *key)
{
    INI *world = world_ini(f);
    if (world == nullptr)
        return 0;
    // A counter the file holds at the end of the range stays there.
    const int next = saturate_cast<int>(world->get_value_int("levels", key, 0) + 1.0);
    world->set_value_int("levels", key, next);
    return next;
}

bool world_path(Frames *f, const std::string &name, std::string &out, const char *what)
{
    return guarded_join(WORLDS, string(general(f), B) + "\\" + name, out, what);
}

// Events 598 to 600: a free slot's names, or false when the scripts gave
// none (then nothing changed).
bool take_slot(Frames *f)
{
    const bool counting = !tutorial(f);
    const int n = free_slot(f, "getlevelslot");
    if (n < 0)
        return false;
    if (counting)
        raise_counter(f, "levelid");
    const std::string file = fast_itoa(n) + "level";
    set_string(editor(f), D, file);
    set_string(general(f), C, file);
    set_string(last(f, TYPE_DATACOLOURS_74), C, four_digits(n));
    return true;
}

} // namespace

void sheet::complete_level_map(TileMap *map)
{
    if (map == nullptr)
        return;
    const bool any = map->get_layer_count() > 0;
    const int width = any ? map->get_layer_width(0) : 26;
    const int height = any ? map->get_layer_height(0) : 20;
    for (int layer = map->get_layer_count(); layer < 3; layer++) {
        if (!map->add_layer(width, height))
            break;
        map->set_current_layer(layer);
        map->add_sublayer();
        map->fill_sublayer_int(0, 3);
    }
}

namespace
{

// Events 601 and 602: an empty level of 26 by 20 cells in a new slot, open
// in the canvas.
void init_new_level(Frames *f)
{
    FrameObject *g = general(f), *ed = editor(f), *e2 = editor2(f);
    const double width = value(g, K), height = value(g, M);
    set_value(g, K, 26.0);
    set_value(g, M, 20.0);
    set_value(ed, D, 0.0);
    std::string data;
    if (!take_slot(f) ||
        !world_path(f, string(ed, D) + ".ld", data, "newlevel_init")) {
        set_value(g, K, width);
        set_value(g, M, height);
        return;
    }
    if (INI *ini = levels_ini(f))
        ini->load_file(data);
    if (TileMap *map = last<TileMap>(f, TYPE_TILEMAP_0)) {
        map->delete_all_layers();
        complete_level_map(map);
    }
    set_value(ed, H, 5.0);
    set_value(ed, I, 0.0);
    f->start_loop(LOOP_ROOMSIZE, 1);
    LuaObject::push_str("editor");
    f->call_script("changemenu");
    f->start_loop(LOOP_LOADEDITOR, 1);
    set_string(e2, G, "tuvo");
    INI *settings = last<INI>(f, TYPE_INISETTINGS_122);
    set_string(e2, E, settings != nullptr ? settings->get_string("editor", "author") : "");
    set_string(e2, H, std::string());
    set_value(e2, B, 0.0);
    set_value(e2, C, 0.0);
    set_string(e2, F, std::string());
    set_value(editor3(f), I, 0.0);
    if (tutorial(f))
        return;
    const int rolling = raise_counter(f, "rolling_levelid");
    FrameObject *g5 = last(f, TYPE_DATAGENERAL5_348);
    set_value(g5, X, rolling);
    set_string(g5, B, four_digits(rolling));
}

} // namespace

bool sheet::take_level_slot(Frames *f)
{
    return take_slot(f);
}

namespace
{
bool copy_made = false;
}

bool sheet::last_copy_ok()
{
    return copy_made;
}

void Frames::loop_getlevelslot_0()
{
    if (group_editor)
        take_slot(this);
}

void Frames::loop_newlevel_init_0()
{
    if (group_editor)
        init_new_level(this);
}

void Frames::loop_getcopyname_0()
{
    if (!group_editor)
        return;
    LuaObject::push_str(string(general(this), D));
    call_script("getlevelcopyname");
    set_string(last(this, TYPE_DATAVARS_55), A, LuaObject::get_str_return(1));
}

// Events 618 to 622. The open level's data is written first, so the copy
// has its unsaved changes; a source or slot that is not a level's name, or
// a slot whose files exist, copies nothing.
void Frames::loop_copylevel_0()
{
    copy_made = false;
    if (!group_editor)
        return;
    const std::string source = string(editor(this), D);
    const int n = free_slot(this, "copylevel");
    if (n < 0)
        return;
    const std::string copy = fast_itoa(n) + "level";
    if (!slot_name(source) || !slot_name(copy)) {
        quillog_line("copylevel: " + source + " to " + copy + " is not a level's slot");
        return;
    }
    std::string from[3], to[3];
    for (int i = 0; i < 3; i++)
        if (!world_path(this, source + EXTENSIONS[i], from[i], "copylevel") ||
            !world_path(this, copy + EXTENSIONS[i], to[i], "copylevel"))
            return;
    for (const std::string &path : to)
        if (File::file_exists(path)) {
            quillog_line("copylevel: " + path + " exists, nothing copied");
            return;
        }
    INI *ini = levels_ini(this);
    if (ini != nullptr)
        ini->save_file();
    // A copy cut short (a full disk) takes back the files it made, so no
    // half level is left in the slot.
    for (int i = 0; i < 3; i++) {
        if (!File::file_exists(from[i]) || File::copy_file(from[i], to[i]))
            continue;
        quillog_line("copylevel: could not copy ", from[i], " to ", to[i],
                     "; the copy is taken back");
        for (int j = 0; j < i; j++)
            File::delete_file(to[j]);
        return;
    }
    copy_made = true;
    quillog_line("copylevel: copied ", source, " to ", copy);
    if (INI *world = world_ini(this))
        world->set_value_int("levels", "levelid", n);
    if (ini == nullptr)
        return;
    ini->load_file(to[0]);
    ini->set_string("general", "name",
                    without_controls(string(last(this, TYPE_DATAVARS_55), A)));
    ini->set_value_int("general", "levelid", raise_counter(this, "rolling_levelid"));
    ini->load_file(from[0]);
}
