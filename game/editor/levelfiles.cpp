// Written by hand: the level editor's level files. "save" writes the level
// data file from the editor's objects into whatever file the level INI has
// open; "tempsave" and "fullsave" first open their file and write the map;
// "handlefullsave" asks for the thumbnail first. "loadl", "loadp",
// "customparent" and "loadtileset" rebuild a level's icons and paths as
// editable objects when the editor opens it. Every loop tests the editor
// flag.
//
// A full save writes the data file, the map and the thumbnail of one level,
// the one being edited (DataEditor_194 string 4), so it can never replace
// another level's data file. World and level names come from level files
// and scripts, so each passes the path guard before it becomes part of a
// path. The data file and the map are saved whole or not at all, and the
// capture writes a temporary renamed over the old thumbnail, so a failed
// save leaves the old level whole. A map that did not read whole when the
// level was opened is copied aside as it opens; when that copy could not be
// made, before the first save replaces it, and no save does without one.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "game/canvas/testplay.h"
#include "fileops.h"
#include "objects/active.h"
#include "objects/capture.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "objects/tilemap.h"
#include "pathguard.h"
#include "quillog.h"
#include "stringcommon.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace sheet;

namespace
{

const std::string TEMP_DATA = "./Data\\Temp\\temp.ld";
const std::string TEMP_MAP = "./Data\\Temp\\temp.l";
const std::string WORLDS = "./Data\\Worlds\\";

INI *level_file(Frames *f)
{
    return last<INI>(f, TYPE_INILEVELS_159);
}

const std::string &world(Frames *f)
{
    return string(last(f, TYPE_DATAGENERAL_1), B);
}

// "./Data\Worlds\" + world + "\" + base + extension, when that stays in the
// worlds folder; otherwise logged (naming what asked) and false.
bool level_path(Frames *f, const std::string &base, const char *extension,
                std::string &out, const char *what)
{
    return guarded_join(WORLDS, world(f) + "\\" + base + extension, out, what);
}

// The level being edited, by its base name.
const std::string &edited_level(Frames *f)
{
    return string(last(f, TYPE_DATAEDITOR_194), D);
}

void write_int(INI *ini, const char *group, const std::string &key, double v)
{
    ini->set_value_int(group, key, to_int(v));
}

// Opens the file the editor works on again after a pass read another
// level's: the working copy, or the world's file named by base.
void reopen_edited(Frames *f, const std::string &base, const char *what)
{
    INI *ini = level_file(f);
    const double copy = last_value(f, TYPE_DATAEDITOR4_352, I);
    std::string path;
    if (ini != nullptr && copy == 0.0 && level_path(f, base, ".ld", path, what))
        ini->load_file(path);
    if (ini != nullptr && copy == 1.0)
        ini->load_file(TEMP_DATA);
}

// The display name of another level of the world; empty when its file is
// missing or its name may not become a path.
std::string level_name(Frames *f, const std::string &base, const char *what)
{
    INI *ini = level_file(f);
    std::string path;
    if (ini == nullptr || !level_path(f, base, ".ld", path, what))
        return std::string();
    ini->load_file(path);
    return ini->get_string("general", "name");
}

// Centres an object on the cell of its values D and E, cells being cell
// pixels wide, at half size as the editor shows level objects.
void place_half_size(Frames *f, FrameObject *obj, double cell)
{
    if (FrameObject *topleft = last(f, TYPE_GAMETOPLEFT_239)) {
        obj->set_x(to_int(frame_x(topleft) + value(obj, D) * cell + cell * 0.5));
        obj->set_y(to_int(frame_y(topleft) + value(obj, E) * cell + cell * 0.5));
    }
    Active *a = static_cast<Active *>(obj);
    a->set_x_scale(0.5f, scale_quality(f));
    a->set_y_scale(0.5f, scale_quality(f));
}

// Maps of the levels opened whose files did not read whole (by converted
// path): their bytes are kept beside them before a save replaces them.
std::set<std::string> damaged_maps;
// Maps refused as too large (by converted path): never saved over.
std::set<std::string> refused_maps;

// Opens the data file in the level INI, takes the map as it is, lets
// "save" fill the data file, then writes both as one: each to a temporary
// first, renamed over the old files only when both were written. On a
// failure the old pair stays, the data file's unsaved keys are dropped (read
// again from disk, so no later deferred save writes them beside the old
// map); the editor still holds the level. True when both were written.
bool save_level_files(Frames *f, const std::string &data, const std::string &map_path)
{
    INI *ini = level_file(f);
    if (ini != nullptr)
        ini->load_file(data);
    std::vector<std::pair<std::string, std::string>> map_file;
    bool ok = true;
    if (refused_maps.count(convert_path(map_path)) != 0) {
        quillog_line("Could not save map ", map_path,
                     ": it is larger than the game opens and is kept as it is");
        return false;
    }
    const auto damaged = damaged_maps.find(convert_path(map_path));
    if (damaged != damaged_maps.end()) {
        if (!File::keep_damaged_copy(map_path, "map")) {
            quillog_line("Could not save map ", map_path, "; its damaged file is kept");
            return false;
        }
        damaged_maps.erase(damaged);
    }
    if (TileMap *map = last<TileMap>(f, TYPE_TILEMAP_0)) {
        quillog_line("Save Tilemap: ", map_path);
        map_file.emplace_back(map_path, std::string());
        ok = map->build_file(map_file.back().second);
    }
    f->start_loop(LOOP_SAVE, 1);
    ini = level_file(f);
    const bool paired = ini != nullptr && ini->filename == convert_path(data);
    if (!paired) {
        // The scripts of "save" opened another file, which wrote the data
        // file as it left it: the map follows alone.
        if (!ok || (!map_file.empty() && !File::replace_file(map_path, map_file[0].second))) {
            quillog_line("Could not save map ", map_path);
            return false;
        }
        return true;
    }
    if (ok && ini->save_with(map_file))
        return true;
    quillog_line("Could not save level ", data, " with its map ", map_path,
                 "; the old files are kept");
    INI::reset_cache(data);
    ini->load_file(data);
    return false;
}

// What each map held when this game last read or wrote it (by converted
// path; empty: there was none). Another game that saved the level since
// left other bytes there.
std::map<std::string, std::string> maps_known;

// Another game's save leaves a file; one gone or a folder there is no
// level of anyone's, and the save goes ahead (and fails on a folder).
bool changed_elsewhere(const std::string &map_path)
{
    const auto known = maps_known.find(convert_path(map_path));
    const std::string now = File::identity(map_path);
    return known != maps_known.end() && !now.empty() && known->second != now;
}

// Whether the last full save went to a new slot instead.
bool full_save_moved = false;

// The level leaves the slot another game saved into for a free one, with
// the data as this game holds it, so both versions stay whole; the
// thumbnail asked for follows it. False when no slot is free.
bool move_to_new_slot(Frames *f, std::string &data, std::string &map_path)
{
    INI *ini = level_file(f);
    const std::string old = data;
    const std::string text = ini != nullptr ? ini->as_string() : std::string();
    if (!take_level_slot(f) || !level_path(f, edited_level(f), ".ld", data, "fullsave") ||
        !level_path(f, edited_level(f), ".l", map_path, "fullsave"))
        return false;
    if (ini != nullptr) {
        // Dropped, not written: the old file is the other game's now.
        ini->close();
        INI::reset_cache(old);
        ini->load_file(data);
        ini->load_string(text, false);
    }
    std::string thumbnail;
    if (last_value(f, TYPE_DATAGENERAL5_348, X) == 0.0 &&
        level_path(f, edited_level(f), ".png", thumbnail, "fullsave"))
        CaptureObject::set_filename(thumbnail);
    quillog_line("Another game saved ", old, " since this one read it; saving this level as ",
                 data, " instead");
    return true;
}

// A notice put off, and the ends of the editor block left before it shows.
const char *notice_due = nullptr;
// What stands for "$1" in the notice's text.
std::string notice_detail;
int notice_in = 0;
// Whether the notice waits for the canvas.
bool notice_on_canvas = false;
// An undo global was seen stopped and the player told.
bool undo_stop_told = false;

// Whether the last full save wrote the level's files.
bool full_save_written = false;

// Whether the last "tempsave" wrote its copy whole.
bool tempsave_written = false;

struct Field {
    const char *key;
    Letter letter;
};

} // namespace

void Frames::loop_save_0()
{
    if (!group_editor)
        return;
    INI *ini = level_file(this);
    if (ini == nullptr)
        return;
    FrameObject *general = last(this, TYPE_DATAGENERAL_1);
    FrameObject *editor = last(this, TYPE_DATAEDITOR_194);
    FrameObject *editor2 = last(this, TYPE_DATAEDITOR2_241);
    FrameObject *colours = last(this, TYPE_DATACOLOURS_74);
    FrameObject *general5 = last(this, TYPE_DATAGENERAL5_348);

    ini->set_string("general", "name", string(general, D));
    ini->set_string("general", "customparent", string(editor2, A));
    ini->set_string("general", "palette", string(colours, A));
    write_int(ini, "general", "paletteroot", value(colours, A));
    ini->set_string("general", "music", string(editor2, G));
    write_int(ini, "general", "localmusic", value(colours, D));
    ini->set_string("general", "particles", string(editor2, H));
    ini->set_string("general", "author", string(editor2, E));
    ini->set_string("general", "subtitle", string(editor2, F));
    write_int(ini, "general", "rhythm", value(general5, R));
    write_int(ini, "images", "total", value(general5, T));
    write_int(ini, "general", "levelz", value(general5, U));
    ini->set_string("general", "levelid", string(general5, B));
    ini->set_string("general", "customruleword", string(general5, D));
    ini->set_string("levels", "levelid", string(colours, C));

    ini->set_value_int("general", "levels", int(instances[TYPE_LEVEL_85].size()));
    ini->set_value_int("general", "paths", int(instances[TYPE_PATH_213].size()));
    ini->set_value_int("general", "specials",
                       int(instances[TYPE_SPECIALOBJECT_265].size()));
    write_int(ini, "general", "leveltype", value(editor, R));
    write_int(ini, "general", "disableparticles", value(general5, F));
    write_int(ini, "general", "disableruleeffect", value(general5, G));
    write_int(ini, "general", "disableshake", value(general5, H));
    write_int(ini, "general", "unlockcount", value(editor, S));
    ini->delete_group("tiles");
    ini->set_string("tiles", "changed", string(editor, G));
    call_script("storechanges");
    call_script("savecurrobjlist");

    // The scripts may have opened another file; the rest goes where the
    // level INI points now, as every later step reads it afresh.
    select_all(instances[TYPE_LEVEL_85]);
    for_each(instances[TYPE_LEVEL_85], foreach_instance_savelevels,
             foreach_index_savelevels, foreach_count_savelevels,
             &Frames::foreach_savelevels_85_2_0);
    select_all(instances[TYPE_PATH_213]);
    for_each(instances[TYPE_PATH_213], foreach_instance_savepaths,
             foreach_index_savepaths, foreach_count_savepaths,
             &Frames::foreach_savepaths_213_2_0);
    select_all(instances[TYPE_SPECIALOBJECT_265]);
    for_each(instances[TYPE_SPECIALOBJECT_265], foreach_instance_savespecials,
             foreach_index_savespecials, foreach_count_savespecials,
             &Frames::foreach_savespecials_265_2_0);

    if (!group_editor)
        return;
    if (value(last(this, TYPE_DATAGENERAL5_348), T) > 0.0)
        start_loop(LOOP_SAVEBACKIMAGES,
                   loop_count(value(last(this, TYPE_DATAGENERAL5_348), T)));

    if (!group_editor)
        return;
    if ((ini = level_file(this)) != nullptr)
        ini->set_value_int("hotbar", "saved", 1);
    start_loop(LOOP_SAVEHOTBAR, 10);

    if (!group_editor)
        return;
    FrameObject *selector = last(this, TYPE_EDITORSELECTOR_209);
    if ((ini = level_file(this)) != nullptr) {
        write_int(ini, "general", "selectorX", value(selector, D));
        write_int(ini, "general", "selectorY", value(selector, E));
    }

    // The old thumbnail went through a drawing surface whose save writes no
    // file; only its log line is left. The capture writes the thumbnail.
    std::string thumbnail;
    if (group_editor && last_value(this, TYPE_DATAEDITOR3_323, O) == 0.0 &&
        level_path(this, edited_level(this), ".png", thumbnail, "save"))
        quillog_line("Surface save not implemented: ", thumbnail);
}

void Frames::loop_savebackimages_0()
{
    INI *ini = level_file(this);
    StringParser *comma = comma_parser(this);
    if (!group_editor || ini == nullptr || comma == nullptr)
        return;
    const int i = fast_loops[LOOP_SAVEBACKIMAGES].index;
    comma->set(string(last(this, TYPE_DATAGENERAL5_348), A));
    ini->set_string("images", fast_itoa(i), comma->get_element(i + 1));
}

void Frames::loop_tempsave_0()
{
    tempsave_written = group_editor && save_level_files(this, TEMP_DATA, TEMP_MAP);
}

bool sheet::last_tempsave_written()
{
    return tempsave_written;
}

void Frames::loop_fullsave_0()
{
    full_save_written = false;
    if (!group_editor)
        return;
    const std::string &base = edited_level(this);
    std::string data, map_path;
    // Neither file is touched unless both names are safe, so "save" never
    // writes into a file opened before.
    full_save_moved = false;
    if (!level_path(this, base, ".ld", data, "fullsave") ||
        !level_path(this, base, ".l", map_path, "fullsave"))
        return;
    {
        // Held while it is compared and replaced, so of two games saving
        // the level at once the second sees the first's file.
        File::Hold hold(map_path);
        full_save_moved = changed_elsewhere(map_path);
        if (full_save_moved && !move_to_new_slot(this, data, map_path)) {
            quillog_line("Could not save level ", data,
                         ": another game saved it and no slot is free; the files are kept");
            return;
        }
        full_save_written = save_level_files(this, data, map_path);
        if (full_save_written)
            maps_known[convert_path(map_path)] = File::identity(map_path);
    }
    // The world's files hold the edits now; a failed save leaves them unsaved.
    if (full_save_written)
        set_value(last(this, TYPE_DATAEDITOR3_323), P, 0.0);
}

bool sheet::last_full_save_ok()
{
    return full_save_written;
}

void sheet::forget_known_maps()
{
    maps_known.clear();
}

const char *sheet::full_save_notice()
{
    if (!full_save_written)
        return "editor_savefailed";
    return full_save_moved ? "editor_savedasnew" : "editor_saved";
}

void sheet::note_damaged_map(const std::string &path, bool damaged)
{
    maps_known[convert_path(path)] = File::identity(path);
    refused_maps.erase(convert_path(path));
    if (damaged)
        damaged_maps.insert(convert_path(path));
    else
        damaged_maps.erase(convert_path(path));
}

void sheet::note_refused_map(const std::string &path)
{
    maps_known[convert_path(path)] = File::identity(path);
    damaged_maps.erase(convert_path(path));
    refused_maps.insert(convert_path(path));
}

void sheet::tell_player(Frames *f, const char *key, const std::string &detail)
{
    LuaObject::push_str(key);
    LuaObject::push_bool(1);
    f->call_script("langtext");
    std::string text = LuaObject::get_str_return(1);
    const size_t at = text.find("$1");
    if (at != std::string::npos)
        text.replace(at, 2, detail);
    LuaObject::push_str(text);
    f->call_script("timedmessage");
}

void sheet::tell_player_on_canvas(const char *key, const std::string &detail)
{
    // Counted on the canvas only: its info line, drawn anew as it shows,
    // clears the timed messages before it.
    notice_due = key;
    notice_detail = detail;
    notice_in = 2;
    notice_on_canvas = true;
}

void sheet::tell_player_due(Frames *f)
{
    if (notice_due == nullptr || (notice_on_canvas && menu(f) != "editor") || --notice_in > 0)
        return;
    const char *key = notice_due;
    notice_due = nullptr;
    tell_player(f, key, notice_detail);
}

namespace
{

// At most a few: a key held down repeats, and no player means more.
constexpr size_t MOST_WAITING_KEYS = 8;
std::deque<char> waiting_keys;

} // namespace

void sheet::keep_waiting_key(char key)
{
    if (waiting_keys.size() >= MOST_WAITING_KEYS)
        return;
    waiting_keys.push_back(key);
    quillog_line("Editor: Ctrl+", char(std::toupper(key)),
                 " waits for the work under way to end");
}

char sheet::waiting_key()
{
    return waiting_keys.empty() ? 0 : waiting_keys.front();
}

void sheet::take_waiting_key()
{
    if (!waiting_keys.empty())
        waiting_keys.pop_front();
}

void sheet::forget_waiting_keys()
{
    waiting_keys.clear();
}

void sheet::tell_if_undo_stopped(Frames *f)
{
    static const char *const undo_globals[] = {"setundo_editor", "updateundo_editor",
                                               "doundo_editor", "addundo_editor",
                                               "resetundo_editor"};
    const char *stopped = nullptr;
    for (const char *name : undo_globals)
        if (LuaObject::is_call_stopped(name))
            stopped = name;
    if (stopped == nullptr) {
        undo_stop_told = false;
        return;
    }
    if (undo_stop_told)
        return;
    undo_stop_told = true;
    quillog_line("Editor: undo is off until the level is opened again: script ", stopped,
                 " was stopped");
    tell_player(f, "editor_undostopped");
}

namespace
{

// What the player is told a stopped global turned off, by the globals of
// each part of the editor; the undo's and the whole-level move's are told
// where they are checked, and any other global by the general words with
// its name.
struct StopWords {
    const char *key;
    std::vector<const char *> globals;
};
const StopWords stop_words[] = {
    {"editor_drawstopped",
     {"placetile_table", "placetile", "removetile", "changetile", "editor_drawline",
      "flood_fill", "editor_work"}},
    {"editor_selectstopped",
     {"editor_setselectionrect", "editor_selectionrect_place", "editor_rotateselection",
      "editor_flipselection"}},
    {nullptr,
     {"setundo_editor", "updateundo_editor", "doundo_editor", "addundo_editor",
      "resetundo_editor", "editor_moveall", "editor_moveall_stopped"}},
};

const StopWords *words_of(const std::string &global)
{
    for (const StopWords &words : stop_words)
        for (const char *name : words.globals)
            if (global == name)
                return &words;
    return nullptr;
}

} // namespace

// Stopped globals whose stop was told already where it was met.
static std::set<std::string> stops_told;

void sheet::note_stop_told(const std::string &global)
{
    stops_told.insert(global);
}

void sheet::tell_stopped_scripts(Frames *f)
{
    for (const std::string &global : LuaObject::take_untold_stops()) {
        const StopWords *words = words_of(global);
        if ((words != nullptr && words->key == nullptr) || stops_told.count(global) != 0)
            continue;
        const char *key = words != nullptr ? words->key : "scriptstopped";
        INI *lang = last<INI>(f, TYPE_INILANG_270);
        std::string text = lang != nullptr ? lang->get_string("texts", key) : "";
        if (text.empty())
            text = "A part of the game ran too long and was stopped ($1): it is off until a "
                   "level is opened again";
        const size_t at = text.find("$1");
        if (at != std::string::npos)
            text.replace(at, 2, global);
        if (LuaObject::is_call_stopped("timedmessage")) {
            quillog_line("Script ", global, " stopped; the player cannot be told on screen: ",
                         "timedmessage is stopped too");
            continue;
        }
        quillog_line("Told the player: ", text);
        LuaObject::push_str(text);
        f->call_script("timedmessage");
    }
    stops_told.clear();
    // A mod refused memory at the mods' share of the heap is told by name:
    // the game's own scripts go on in the rest.
    for (const std::string &mod : LuaObject::take_mods_out_of_memory()) {
        INI *lang = last<INI>(f, TYPE_INILANG_270);
        std::string text = lang != nullptr ? lang->get_string("texts", "modmemory") : "";
        if (text.empty())
            text = "Mod stopped, it took all the memory mods may have:";
        text += " " + mod;
        quillog_line("Told the player: ", text);
        LuaObject::push_str(text);
        f->call_script("timedmessage");
    }
}

namespace {

constexpr int MENU_BUTTONS = 8;

// What of the canvas is the level: its backdrop and its objects, not the
// editor's buttons, cursors, previews, hotbar or notices drawn over them.
bool shows_level(const FrameObject *obj)
{
    if (obj->flags & BACKGROUND)
        return true;
    const int type = obj->type_id;
    return in_qualifier(LEVEL_OBJECTS, type) && !in_qualifier(MENU_BUTTONS, type) &&
           type != TYPE_EDITORSELECTOR_209 && type != TYPE_EDITORSLIDER_226 &&
           type != TYPE_HUDCOMPLETIONICON_342;
}

// The thumbnail shows the level: the capture takes its inner cells as the
// canvas draws them, not the editor's bars around them, of a draw of the
// level alone. A room with no inner cells on screen keeps the rectangle it
// had.
void aim_capture_at_level(Frames *f)
{
    CaptureObject::show_only(&shows_level);
    const Grid g = grid(f);
    const double cell = g.size();
    const double x0 = std::max(0.0, g.tlx + cell), y0 = std::max(0.0, g.tly + cell);
    const double x1 = std::min(double(f->width), g.tlx + (g.width - 1.0) * cell);
    const double y1 = std::min(double(f->height), g.tly + (g.height - 1.0) * cell);
    if (!(x1 - x0 >= 1.0 && y1 - y0 >= 1.0))
        return;
    CaptureObject::set_origin(to_int(x0), to_int(y0));
    CaptureObject::set_size(to_int(x1 - x0), to_int(y1 - y0));
}

} // namespace

void Frames::loop_handlefullsave_0()
{
    full_save_written = false;
    if (!group_editor)
        return;
    set_value(last(this, TYPE_DATAEDITOR3_323), O, 0.0);
    std::string thumbnail;
    if (last_value(this, TYPE_DATAGENERAL5_348, X) == 0.0 &&
        level_path(this, edited_level(this), ".png", thumbnail, "handlefullsave")) {
        CaptureObject::set_filename(thumbnail);
        aim_capture_at_level(this);
        CaptureObject::capture_frame();
    }
    if (group_editor)
        start_loop(LOOP_FULLSAVE, 1);
}

void Frames::loop_loadl_0()
{
    INI *ini = level_file(this);
    if (!group_editor || ini == nullptr)
        return;
    const std::string i = fast_itoa(fast_loops[LOOP_LOADL].index);
    FrameObject *icon = add_object(create_level_85(91, -66), 0);
    set_value(icon, A, 3.0);
    static const Field numbers[] = {{"X", D},      {"Y", E},     {"state", L},
                                    {"number", M}, {"style", N}, {"dir", F}};
    static const Field texts[] = {
        {"file", D}, {"name", E}, {"colour", J}, {"clearcolour", I}};
    for (const Field &n : numbers)
        set_value(icon, n.letter, ini->get_value_int("levels", i + n.key));
    for (const Field &t : texts)
        set_string(icon, t.letter, ini->get_string("levels", i + t.key));
    set_value(icon, I, 3.0);
    icon->set_blend_color(cell_colour(this, string(icon, J)));
    // Icons sit on the grid of unzoomed cells.
    place_half_size(this, icon, last_value(this, TYPE_DATAGENERAL_1, J));
    set_value(last(this, TYPE_DATAVARS_55), A, handle(icon));
    LuaObject::push_int(handle(icon));
    call_script("addunit");

    // The scripts may have removed the icon: the rest acts on the one the
    // holder names, if it still lives.
    FrameObject *named =
        owner_of_type(last_value(this, TYPE_DATAVARS_55, A), TYPE_LEVEL_85);
    if (group_editor && named != nullptr) {
        const std::string base = string(named, D);
        set_string(named, E, level_name(this, base, "loadl"));
    }
    if (group_editor)
        reopen_edited(this, string(last(this, TYPE_DATAGENERAL_1), C), "loadl");
}

void Frames::loop_loadp_0()
{
    INI *ini = level_file(this);
    if (!group_editor || ini == nullptr)
        return;
    const std::string i = fast_itoa(fast_loops[LOOP_LOADP].index);
    FrameObject *path = add_object(create_path_213(164, -56), 0);
    set_value(path, A, 3.0);
    static const Field numbers[] = {{"X", D},          {"Y", E},     {"Z", I},
                                    {"dir", F},        {"style", M}, {"gate", N},
                                    {"requirement", P}};
    for (const Field &n : numbers)
        set_value(path, n.letter, ini->get_value_int("paths", i + n.key));
    set_string(path, F, ini->get_string("paths", i + "object"));
    place_half_size(this, path,
                    last_value(this, TYPE_DATAGENERAL_1, J) *
                        last_value(this, TYPE_DATASPRITE_252, C));
    LuaObject::push_int(handle(path));
    call_script("addunit");
}

void Frames::loop_customparent_0()
{
    FrameObject *editor2 = last(this, TYPE_DATAEDITOR2_241);
    if (!group_editor || string(editor2, A).empty())
        return;
    const std::string parent = string(editor2, A);
    set_string(editor2, B, level_name(this, parent, "customparent"));
    reopen_edited(this, edited_level(this), "customparent");
}

void Frames::loop_loadtileset_0()
{
    if (!group_editor)
        return;
    set_value(last(this, TYPE_DATAEDITOR_194), A, 0.0);
    each(this, TYPE_EDITORLEVELPLACER_84, alive, [](FrameObject *placer) {
        set_string(placer, A, std::string());
        set_value(placer, D, -1.0);
        set_value(placer, E, -1.0);
        placer->set_visible(false);
    });
}
