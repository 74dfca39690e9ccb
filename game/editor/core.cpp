// Written by hand: the level editor's core. "loadeditor" turns a level's
// files into the editor's state and has the scripts rebuild its objects cell
// by cell; "testlevel", "playlevel", "returntoeditor", "swapeditor" and
// "returntolevellist" move between the editor, play and the level list; the
// clean-up loops empty the map and hide or remove the menus' helpers. Per
// tick the tile cursor follows the mouse or the move inputs, the preview
// icon follows the cursor, a held button paints or erases one cell at a
// time, the tool cycles, and the cursor's companions are placed.
//
// World, level and palette names come from level files and scripts, so each
// passes the path guard before it becomes part of a path.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/spine/runs.h"
#include "game/editor/editor.h"
#include "game/flow/levelfile.h"
#include "media.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "pathguard.h"
#include "fileops.h"
#include "platform_display.h"
#include "quillog.h"
#include "run.h"
#include "stringcommon.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace sheet;

namespace
{

const std::string WORLDS = "./Data\\Worlds\\";
const std::string TEMP_DATA = "./Data\\Temp\\temp.ld";
const std::string TEMP_MAP = "./Data\\Temp\\temp.l";
const std::string DEFAULT_PALETTE = "./Data\\Palettes\\default.png";
const BaseColor OPAQUE_BLACK(0, 0, 0, 255);
constexpr int LEVEL_EFFECTS = 6, CONTROL_ICONS = 15;
constexpr double MODE_EDITOR = 5.0, MODE_PLAY = 0.0;
// The canvas's input lock after a level opens, in ticks.
constexpr double OPEN_LOCK = 5.0;

FrameObject *general5(Frames *f)
{
    return last(f, TYPE_DATAGENERAL5_348);
}
FrameObject *colours(Frames *f)
{
    return last(f, TYPE_DATACOLOURS_74);
}
INI *level_file(Frames *f)
{
    return last<INI>(f, TYPE_INILEVELS_159);
}
TileMap *tile_map(Frames *f)
{
    return last<TileMap>(f, TYPE_TILEMAP_0);
}

std::string general_string(Frames *f, const char *key)
{
    INI *ini = level_file(f);
    return ini == nullptr ? std::string() : ini->get_string("general", key);
}

int ini_int(Frames *f, const char *group, const char *key)
{
    INI *ini = level_file(f);
    return ini == nullptr ? 0 : ini->get_value_int(group, key, 0);
}

int general_int(Frames *f, const char *key)
{
    return ini_int(f, "general", key);
}

int settings_int(Frames *f, const char *group, const char *key)
{
    INI *ini = last<INI>(f, TYPE_INISETTINGS_122);
    return ini == nullptr ? 0 : ini->get_value_int(group, key, 0);
}

FrameObject *only_living(Frames *f, int type)
{
    FrameObject *found = nullptr;
    int n = 0;
    each(f, type, [&](FrameObject *o) {
        if (alive(o)) {
            found = o;
            n++;
        }
    });
    return n == 1 ? found : nullptr;
}

// "./Data\Worlds\" + world + "\" + name, when the names keep it there.
bool world_file(Frames *f, const std::string &name, std::string &out, const char *what)
{
    return guarded_join(WORLDS, string(general(f), B) + "\\" + name, out, what);
}

void load_palette(Frames *f, const std::string &path)
{
    if (Active *c = last<Active>(f, TYPE_DATACOLOURS_74))
        c->load(path, 0, 0, 0, 0, 0, 0, 0, OPAQUE_BLACK);
}

// The palette the level names, in the folder "getpath" gives for its root:
// a bare picture name in a plain folder under Data, else the default.
void load_level_palette(Frames *f)
{
    FrameObject *c = colours(f);
    const std::string palette = general_string(f, "palette");
    LuaObject::push_int(value(c, A));
    f->call_script("getpath");
    const std::string root = LuaObject::get_str_return(1);
    std::string path;
    const bool bare = palette.size() > 4 &&
                      palette.find_first_of("/\\") == std::string::npos &&
                      palette.compare(palette.size() - 4, 4, ".png") == 0;
    const bool under_data =
        root.compare(0, 5, "Data\\") == 0 || root.compare(0, 5, "Data/") == 0;
    if (!bare && !palette.empty())
        quillog_line("loadeditor: palette ", palette,
                     " is no picture name, default used");
    else if (!under_data && !palette.empty())
        quillog_line("loadeditor: palette folder ", root,
                     " is not under Data, default used");
    if (bare && under_data &&
        guarded_join("./", root + "Palettes\\" + palette, path, "loadeditor") &&
        File::file_exists(path)) {
        load_palette(f, path);
        set_string(c, A, palette);
        return;
    }
    load_palette(f, DEFAULT_PALETTE);
    set_string(c, A, "default.png");
    set_value(c, A, 1.0);
}

// How a map read into the editor came: whole (or missing, a new level's),
// or damaged with or without a copy of its bytes beside it.
enum class MapRead { WHOLE, DAMAGED_KEPT, DAMAGED_UNKEPT, TOO_LARGE };

// Reads the level's map into the editor's. One that did not read whole
// leaves the editor what could be read of it, the layers it lacks empty,
// never the map of the level before, which a save would write over this
// level's; its bytes are copied beside it at once, so the player is told
// the truth. Without a copy no save replaces the file until one is made. A
// missing file (a new level's) keeps the map.
// A map in the game's own temporary folder, which goes at the game's end,
// has its copy kept beside the level's map (beside) instead, and kept_as
// names the copy either way.
MapRead load_map(TileMap *map, const std::string &path, const std::string &beside,
                 std::string &kept_as)
{
    const bool exists = File::file_exists(path);
    const bool read = map == nullptr || !exists || map->load_file(path);
    // A map larger than the game opens is left as it is on disk: the
    // editor holds an empty room, which no save writes over it.
    if (exists && refuse_large_map(map, path)) {
        note_refused_map(path);
        complete_level_map(map);
        return MapRead::TOO_LARGE;
    }
    if (read) {
        note_damaged_map(path, false);
        return MapRead::WHOLE;
    }
    const bool kept = File::keep_damaged_copy(path, "map", beside.empty() ? path : beside,
                                              &kept_as);
    note_damaged_map(path, !kept);
    quillog_line("loadeditor: the map ", path, " did not read whole; ",
                 kept ? "its copy is kept as " + kept_as : "no copy of it could be kept");
    complete_level_map(map);
    return kept ? MapRead::DAMAGED_KEPT : MapRead::DAMAGED_UNKEPT;
}

// What the player is told of a map opened so (null: nothing).
const char *map_notice(MapRead read)
{
    switch (read) {
    case MapRead::DAMAGED_KEPT:
        return "editor_mapdamaged";
    case MapRead::DAMAGED_UNKEPT:
        return "editor_mapdamaged_nocopy";
    case MapRead::TOO_LARGE:
        return "maptoolarge";
    default:
        return nullptr;
    }
}

// Where a notice says a kept copy is: the folder it lies in (a world's),
// by its name; the copy's own name is in the log.
std::string place_of_copy(const std::string &path)
{
    const std::string native = convert_path(path);
    const size_t slash = native.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash);
    const size_t up = folder.find_last_of('/');
    return up == std::string::npos ? folder : folder.substr(up + 1);
}

// The preview icon and the map selector's start marker of a loaded level.
void create_cursor_objects(Frames *f)
{
    FrameObject *icon = f->add_object(create_editorpreviewicon_325(3, -100), 2);
    f->add_object(create_editorselector_209(67, -46), 1);
    set_value(icon, F, 1.0);
    icon->set_alpha(85);
    icon->set_direction(1, false);
    f->start_loop(LOOP_ROOMSIZE, 1);
    each(f, TYPE_EDITORPREVIEWICON_325, [](FrameObject *o) { set_value(o, H, 1.0); });
}

// Cell centre on the grid of unzoomed cells.
int unzoomed_centre(double origin, double cell_index, double cell)
{
    return to_int(origin + cell_index * cell + cell * 0.5);
}

void hide_editor_markers(Frames *f)
{
    each(f, TYPE_EDITORSELECTOR_209, [](FrameObject *o) { set_value(o, A, 0.0); });
}

} // namespace

void sheet::forget_level_texts(Frames *f)
{
    set_string(general(f), D, std::string());
    set_string(colours(f), C, std::string());
    set_string(general5(f), B, std::string());
}

// ---- Loading a level into the editor ----------------------------------------

void Frames::loop_loadeditor_0()
{
    // 1
    if (!group_editor)
        return;
    set_value(last(this, TYPE_DATAGENERAL4_259), K, 0.0);
    FrameObject *d3 = last(this, TYPE_DATA3D_366);
    for (Letter l : {L, M, N, O, P})
        set_value(d3, l, 0.0);
    FrameObject *e3 = editor3(this), *e4 = editor4(this);
    INI *ini = level_file(this);
    TileMap *map = tile_map(this);
    const std::string level = string(editor(this), D);
    const char *notice = nullptr;
    // The kept copy of a damaged map, which its notice names.
    std::string data, map_path, kept_as;
    const bool named = world_file(this, level + ".ld", data, "loadeditor") &&
                       world_file(this, level + ".l", map_path, "loadeditor");
    // The level's own files, with no unsaved change and (below) a fresh
    // undo history.
    auto open_saved = [&] {
        set_value(e4, I, 0.0);
        set_value(e3, P, 0.0);
        if (!named)
            return MapRead::WHOLE;
        if (ini != nullptr)
            ini->load_file(data);
        return load_map(map, map_path, std::string(), kept_as);
    };
    // 2, 3: from the world folder, or once from the copy a test left.
    const double from_copy = value(e3, O);
    bool fresh = false;
    if (from_copy == 0.0) {
        notice = map_notice(open_saved());
        fresh = true;
    } else if (from_copy == 1.0) {
        set_value(e4, I, 1.0);
        set_value(e3, O, 0.0);
        if (ini != nullptr)
            ini->load_file(TEMP_DATA);
        const MapRead copy = load_map(map, TEMP_MAP, named ? map_path : std::string(), kept_as);
        notice = map_notice(copy);
        // A copy that came back damaged is never saved over the level's
        // map: the level as last saved opens instead, the copy's bytes kept
        // beside it. A level never saved keeps what could be read.
        if (copy != MapRead::WHOLE && named && File::file_exists(map_path)) {
            quillog_line("loadeditor: the test's copy did not read whole; ", map_path,
                         " is opened as last saved");
            const std::string copy_kept_as = kept_as;
            const MapRead saved = open_saved();
            if (saved == MapRead::WHOLE)
                kept_as = copy_kept_as;
            notice = saved != MapRead::WHOLE      ? map_notice(saved)
                     : copy == MapRead::DAMAGED_KEPT ? "editor_testmapdamaged"
                                                     : "editor_testmapdamaged_nocopy";
            fresh = true;
        }
    }
    if (from_copy == 0.0 || from_copy == 1.0)
        create_cursor_objects(this);
    if (fresh)
        call_script("setundo_editor");
    if (!group_editor)
        return;
    // 4
    each(this, TYPE_INTROSELECTOR_193, hide);
    FrameObject *ctl = controls(this);
    const int width0 = map == nullptr ? 0 : map->get_layer_width(0);
    const int height0 = map == nullptr ? 0 : map->get_layer_height(0);
    set_value(ctl, A, double(width0 / 2));
    set_value(ctl, B, double(height0 / 2));
    FrameObject *cur = cursor(this);
    set_value(cur, D, -1.0);
    set_value(cur, E, -1.0);
    if (cur != nullptr)
        hide(cur);
    set_string(e3, I, level);
    each(this, TYPE_EDITORCURROBJLISTSELECTOR_347, show);
    set_value(e4, H, 1.0);
    set_value(e4, J, 0.0);
    each_of(this, CONTROL_ICONS, hide);
    // 5
    FrameObject *c = colours(this);
    set_value(c, A, general_int(this, "paletteroot"));
    set_value(c, D, general_int(this, "localmusic"));
    set_value(c, E, general_int(this, "forcemusic"));
    // 6
    set_value(e3, M, 0.0);
    set_value(e3, D, 0.0);
    FrameObject *e2 = editor2(this), *g5 = general5(this);
    set_string(e2, A, general_string(this, "customparent"));
    set_string(e2, F, general_string(this, "subtitle"));
    set_string(e2, D, std::string());
    set_string(e2, B, std::string());
    set_value(g5, R, general_int(this, "rhythm"));
    set_string(g5, D, general_string(this, "customruleword"));
    set_string(g5, A, std::string());
    set_value(g5, U, 20.0);
    set_value(g5, P, 0.0);
    set_value(g5, Q, 0.0);
    set_value(g5, V, 1.0);
    set_string(e4, F, std::string());
    // 7
    if (!string(e2, A).empty() && string(e2, A) != "<win>")
        start_loop(LOOP_CUSTOMPARENT, 1);
    if (!group_editor)
        return;
    // 8 to 10
    if (!general_string(this, "levelz").empty())
        set_value(g5, U, general_int(this, "levelz"));
    if (ini != nullptr && !ini->get_string("levels", "levelid").empty())
        set_string(c, C, ini->get_string("levels", "levelid"));
    if (!general_string(this, "levelid").empty())
        set_string(g5, B, general_string(this, "levelid"));
    // 11, 12
    loop_setmusicpath_0();
    // 13, 14
    load_level_palette(this);
    // 15 to 17
    if (!general_string(this, "name").empty())
        set_string(general(this), D, general_string(this, "name"));
    const std::string author = general_string(this, "author");
    if (!author.empty())
        set_string(e2, E, author);
    else if (INI *settings = last<INI>(this, TYPE_INISETTINGS_122))
        set_string(e2, E, settings->get_string("editor", "author"));
    const int pairs = settings_int(this, "editor", "dopairs");
    if (pairs > 0)
        set_value(e2, M, pairs - 1.0);
    // 18: a count the file claims is cut to the entries it holds and the
    // level can show, so a forged one neither stalls the load nor makes a
    // later save write entries that were never there.
    const int cells = map_cells(map);
    const int images = entry_count(ini, "images", ini_int(this, "images", "total"),
                                   MOST_BACKGROUND_IMAGES, "images total");
    set_value(g5, T, images);
    start_loop(LOOP_LOADTILESET, 1);
    if (!group_editor)
        return;
    call_script("levelborder");
    call_script("editor_setunitmap");
    start_loop(LOOP_CHANGES, 1);
    if (!group_editor)
        return;
    if (map != nullptr)
        start_loop(LOOP_EDITORZ, map->get_layer_count());
    // 19 to 22
    const struct {
        const char *group;
        int claimed, most;
        FastLoop loop;
    } lists[] = {{"levels", general_int(this, "levels"), cells, LOOP_LOADL},
                 {"paths", general_int(this, "paths"), cells, LOOP_LOADP},
                 {"specials", general_int(this, "specials"), cells, LOOP_LOADSPECIALS},
                 {"images", images, MOST_BACKGROUND_IMAGES, LOOP_LOADIMAGES}};
    for (const auto &l : lists) {
        if (!group_editor)
            return;
        const int n = entry_count(ini, l.group, l.claimed, l.most, l.group);
        if (n > 0)
            start_loop(l.loop, n);
    }
    if (!group_editor)
        return;
    // 23
    LuaObject::push_bool(1);
    call_script("updatecolours");
    const Grid g = grid(this);
    const double sx = general_int(this, "selectorX"), sy = general_int(this, "selectorY");
    each(this, TYPE_EDITORSELECTOR_209, [&](FrameObject *o) {
        set_value(o, D, sx);
        set_value(o, E, sy);
        o->set_x(unzoomed_centre(g.tlx, sx, g.cell));
        o->set_y(unzoomed_centre(g.tly, sy, g.cell));
        show(o);
    });
    call_script("loadcurrobjlist");
    LuaObject::push_str(std::string());
    LuaObject::push_table_start();
    LuaObject::push_table_end();
    call_script("editor_objects_build");
    call_script("editor_resetselectionrect");
    // 24
    if (map != nullptr)
        map->set_current_layer(0);
    FrameObject *ed = editor(this);
    set_value(ed, R, general_int(this, "leveltype"));
    set_value(ed, S, general_int(this, "unlockcount"));
    set_string(ed, G,
               ini == nullptr ? std::string() : ini->get_string("tiles", "changed"));
    set_string(e2, G, general_string(this, "music"));
    set_string(e2, H, general_string(this, "particles"));
    set_value(g5, F, general_int(this, "disableparticles"));
    set_value(g5, G, general_int(this, "disableruleeffect"));
    set_value(g5, H, general_int(this, "disableshake"));
    start_loop(LOOP_SPAWNPARTICLES, 1);
    if (!group_editor)
        return;
    // 25 to 27
    if (string(e2, G) == "crystal_beta")
        set_string(e2, G, "crystal");
    if (value(ctl, C) == 1.0 && cur != nullptr) {
        FrameObject *gen = general(this);
        set_value(cur, D, std::floor(value(gen, K) * 0.5));
        set_value(cur, E, std::floor(0.5 * value(gen, M)));
        show(cur);
    }
    if (value(g5, R) == 0.0)
        set_value(g5, R, 10.0);
    // 28
    // The canvas takes no input for five ticks, so that the press that
    // opened the level does not act on it too; a key tapped in them, as
    // one tapped while the level opened, is pressed after them.
    set_value(ed, H, OPEN_LOCK);
    GameManager::hold_key_presses(int(OPEN_LOCK) + 1);
    set_value(ed, B, 0.0);
    set_value(ed, I, value(e3, J));
    set_string(placer(this), A, std::string());
    set_value(placer(this), F, -1.0);
    select_tool(this, 0.0);
    start_loop(LOOP_UPDATECURSOR, 1);
    if (notice != nullptr && group_editor)
        // Told once the canvas shows: before that the editor's layout and
        // its info line's clear would leave it unseen.
        tell_player_on_canvas(notice, place_of_copy(kept_as));
}

void Frames::loop_editorz_0()
{
    TileMap *map = tile_map(this);
    if (group_editor && map != nullptr)
        start_loop(LOOP_EDITORX, map->get_layer_width(0));
}

void Frames::loop_editorx_0()
{
    TileMap *map = tile_map(this);
    if (group_editor && map != nullptr)
        start_loop(LOOP_EDITORY, map->get_layer_height(0));
}

// One cell of the rebuild: the scripts name the object of its tile-set
// cell and place it. Cell (0, 0) of the tile set counts as empty.
void Frames::loop_editory_0()
{
    TileMap *map = tile_map(this);
    if (!group_editor || map == nullptr)
        return;
    const int z = fast_loops[LOOP_EDITORZ].index, x = fast_loops[LOOP_EDITORX].index,
              y = fast_loops[LOOP_EDITORY].index;
    if (map->get_tile(z, x, y) <= 0)
        return;
    const double lookup = value(editor3(this), T);
    if (lookup != 0.0 && lookup != 1.0)
        return;
    LuaObject::push_int(map->get_tile_x(z, x, y));
    LuaObject::push_int(map->get_tile_y(z, x, y));
    call_script(lookup == 0.0 ? "loadtile" : "loadtile_oldlevel");
    const std::string name = LuaObject::get_str_return(1);
    LuaObject::push_str(name);
    LuaObject::push_int(x);
    LuaObject::push_int(y);
    LuaObject::push_int(z);
    LuaObject::push_int(map->get_sublayer_int(z, 0, x, y));
    LuaObject::push_bool(1);
    call_script("placetile");
}

void Frames::loop_setmusicpath_0()
{
    if (!group_editor)
        return;
    FrameObject *g2 = last(this, TYPE_DATAGENERAL2_153);
    set_string(g2, H, "Data\\Music\\");
    if (group_editor && last_value(this, TYPE_DATACOLOURS_74, D) == 1.0)
        set_string(g2, H, "Data\\Worlds\\" + string(general(this), B) + "\\Music\\");
}

// ---- Test, play and return ----------------------------------------------------

namespace
{

// What "testlevel" and "playlevel" share before the level starts.
void leave_for_play(Frames *f)
{
    each(f, TYPE_PAUSEMENUBACKGROUND_125, hide);
    f->group_play = true;
    f->group_editor = false;
    set_value(general(f), C, MODE_PLAY);
}

void start_play(Frames *f)
{
    f->start_loop(LOOP_CLEAR, 1);
    f->start_loop(LOOP_NEW, 1);
    LuaObject::push_str("ingame");
    f->call_script("changemenu");
    hide_editor_markers(f);
    set_value(general(f), O, 5.0);
    f->call_script("updatecolours");
}

} // namespace

void Frames::loop_testlevel_0()
{
    leave_for_play(this);
    FrameObject *gen = general(this), *ed = editor(this);
    set_string(gen, B, string(ed, B));
    set_string(gen, C, string(ed, D));
    set_string(gen, D, string(ed, E));
    set_value(ed, A, 0.0);
    set_value(ed, B, 0.0);
    call_script("clearunits");
    start_play(this);
    set_value(ed, O, std::max(value(ed, O), 1.0));
    each(this, TYPE_EDITORCURROBJLISTSELECTOR_347, hide);
}

void Frames::loop_playlevel_0()
{
    leave_for_play(this);
    FrameObject *ed = editor(this);
    set_value(ed, A, 0.0);
    set_value(ed, B, 0.0);
    start_play(this);
}

void Frames::loop_returntoeditor_0()
{
    group_editor = true;
    group_play = false;
    FrameObject *gen = general(this), *ed = editor(this);
    set_value(gen, C, MODE_EDITOR);
    set_string(ed, B, string(gen, B));
    set_string(ed, D, string(gen, C));
    set_string(ed, E, string(gen, D));
    set_value(ed, A, 0.0);
    set_value(ed, B, 0.0);
    set_value(ed, O, 1.0);
    call_script("clearunits");
    start_loop(LOOP_CLEAR, 1);
    start_loop(LOOP_LOADEDITOR, 1);
    LuaObject::push_str("editor");
    call_script("changemenu");
    hide_editor_markers(this);
    set_value(gen, O, 5.0);
    each(this, TYPE_EDITORCURROBJLISTSELECTOR_347, show);
}

void Frames::loop_swapeditor_0()
{
    FrameObject *gen = general(this);
    if (value(gen, O) == 0.0 && value(gen, C) == MODE_PLAY) {
        set_value(editor4(this), A, -1.0);
        start_loop(LOOP_RETURNTOEDITOR, 1);
    }
    if (value(gen, O) == 0.0 && value(gen, C) == MODE_EDITOR) {
        start_loop(LOOP_TESTLEVEL, 1);
        set_value(editor4(this), A, -1.0);
    }
}

void Frames::loop_returntolevellist_0()
{
    if (!group_editor)
        return;
    set_string(last(this, TYPE_DATAGENERAL2_153), H, "Data\\Music\\");
    set_value(colours(this), D, 0.0);
    FrameObject *e3 = editor3(this), *gen = general(this), *ed = editor(this);
    set_value(e3, O, 0.0);
    set_string(e3, I, string(gen, C));
    forget_level_texts(this);
    start_loop(LOOP_CLEAR, 1);
    each(this, TYPE_EDITORSELECTOR_209, [](FrameObject *o) {
        set_value(o, D, -1.0);
        set_value(o, E, -1.0);
        o->set_global_position(9, -117);
    });
    call_script("clearunits");
    call_script("clearobjlist");
    each(this, TYPE_PAUSEMENUBACKGROUND_125, hide);
    call_script("closemenu");
    LuaObject::push_str("level");
    LuaObject::push_int(value(e3, D));
    call_script("changemenu");
    set_value(ed, H, 5.0);
    const Grid g = grid(this);
    if (FrameObject *cur = cursor(this)) {
        set_value(cur, B, std::floor(divide(get_mouse_x() - g.tlx, g.cell)));
        set_value(cur, C, std::floor(divide(get_mouse_y() - g.tly, g.cell)));
        set_value(cur, G, 1.0);
    }
    each(this, TYPE_EDITORLEVELNUM_152, destroy);
    if (FrameObject *cur = cursor(this))
        hide(cur);
    set_value(gen, K, 35.0);
    set_value(gen, M, 20.0);
    set_value(editor4(this), A, -1.0);
    start_loop(LOOP_CHANGELEVELSIZE, 1);
    start_loop(LOOP_BORDERCOVER, 1);
    each(this, TYPE_EDITORNUMBER_338, destroy);
    set_value(ed, B, 0.0);
    set_value(ed, I, value(e3, J));
}

// ---- Clean-up loops ------------------------------------------------------------

void Frames::loop_editor_clearmap_0()
{
    TileMap *map = tile_map(this);
    if (!group_editor || map == nullptr)
        return;
    for (int layer = 0; layer < 3; layer++) {
        map->set_current_layer(layer);
        map->clear_layer();
        map->clear_sublayer(0);
    }
}

void Frames::loop_clear_editor_0()
{
    if (!group_editor)
        return;
    each_alive_of(this, LEVEL_OBJECTS, [](FrameObject *o) {
        if (has_alterables(o) && val(o, A) == 3.0)
            o->destroy();
    });
}

void Frames::loop_hideobjects_0()
{
    if (!group_editor)
        return;
    const std::string open = menu(this);
    each_alive(
        this, TYPE_EDITORNUMBER_338, [&](FrameObject *o) { return str(o, A) == open; },
        hide);
}

void Frames::loop_removelevelnum_hack_0()
{
    if (!group_editor)
        return;
    each_alive(
        this, TYPE_EDITORNUMBER_338,
        [](FrameObject *o) { return str(o, A) == "objectedit"; }, destroy);
}

void Frames::loop_closeobjectsettings_0()
{
    if (!group_editor)
        return;
    if (level_object(this, value(editor(this), M)) != nullptr &&
        string(placer(this), A) == string(last(this, TYPE_DATAVARS_55), A))
        start_loop(LOOP_UPDATECURSOR, 1);
    if (!group_editor)
        return;
    FrameObject *shown_object = level_object(this, value(editor(this), M));
    if (shown_object == nullptr)
        return;
    set_value(editor(this), H, 5.0);
    shown_object->destroy();
    each(this, TYPE_EDITORCOLOURSELECTOR_334, destroy);
    start_loop(LOOP_HIDEOBJECTS, 1);
    if (FrameObject *cur = cursor(this))
        show(cur);
    start_loop(LOOP_REMOVELEVELNUM_HACK, 1);
}

void Frames::loop_hideicons_0()
{
    if (!group_editor)
        return;
    each_alive(
        this, TYPE_EDITORLEVELNUM_152, [](FrameObject *o) { return flag(o, 1); }, hide);
}

// ---- The preview icon's refresh -------------------------------------------------

void Frames::loop_updatecursor_0()
{
    if (!group_editor)
        return;
    FrameObject *icon = only_living(this, TYPE_EDITORPREVIEWICON_325);
    if (icon == nullptr)
        return;
    LuaObject::push_str(string(placer(this), A));
    LuaObject::push_int(handle(icon));
    call_script("updatecursorthumbnail");
    // The scripts may have replaced the icon.
    icon = only_living(this, TYPE_EDITORPREVIEWICON_325);
    if (!group_editor || icon == nullptr || str(icon, A).empty())
        return;
    const std::string file = str(icon, A) + "_" + fast_dtoa(val(icon, F)) + "_1.png";
    std::string path;
    if (val(icon, H) == 1.0) {
        if (!guarded_join("./Data\\Sprites\\", file, path, "updatecursor"))
            return;
    } else if (val(icon, H) == 0.0) {
        if (!world_file(this, "Sprites\\" + file, path, "updatecursor"))
            return;
    } else {
        return;
    }
    static_cast<Active *>(icon)->load(path, 0, 0, 0, Active::CENTRE, Active::CENTRE,
                                      Active::CENTRE, Active::CENTRE, OPAQUE_BLACK);
}

// ---- Per tick: the menu lock --------------------------------------------------

void Frames::event_func_2016()
{
    FrameObject *ed = editor(this);
    if (group_editor && value(ed, H) > 0.0)
        val(ed, H) -= 1.0;
}

// ---- Per tick: the tile cursor ------------------------------------------------

void Frames::event_func_2038()
{
    FrameObject *cur = cursor(this);
    if (group_editor && cur != nullptr && !visible(cur))
        cur->set_global_position(171, -128);
}

void Frames::event_func_2039()
{
    if (FrameObject *cur = cursor(this); group_editor && cur != nullptr)
        cur->move_front();
}

void Frames::event_func_2040()
{
    if (!in_editor_menu(this))
        return;
    set_value(cursor(this), F, 0.0);
    const Grid g = grid(this);
    each(this, TYPE_EDITORLEVELPLACER_84, alive, [&](FrameObject *p) {
        hide(p);
        p->set_x(to_int(g.tlx + val(p, D) * g.cell + 1.5 * g.cell));
        p->set_y(to_int(g.tly + val(p, E) * g.cell + 1.5 * g.cell));
    });
}

namespace
{

double mouse_mode(Frames *f)
{
    return std::min(1.0, last_value(f, TYPE_DATA3D_366, J));
}

// The mouse over an inner cell, with no button under it and no tutorial.
bool mouse_on_grid(Frames *f, int mx, int my, const Grid &g)
{
    const double s = g.size();
    return mx >= g.tlx + s && my >= g.tly + s &&
           mx < g.tlx + g.width * g.cell * g.zoom - s &&
           my < g.tly + g.height * g.cell * g.zoom - s && value(editor2(f), A) == 0.0 &&
           !tutorial(f);
}

void track_mouse(FrameObject *cur, int mx, int my, const Grid &g)
{
    val(cur, D) = std::floor(divide(double(mx - to_int(g.tlx)), g.size()));
    val(cur, E) = std::floor(divide(double(my - to_int(g.tly)), g.size()));
    show(cur);
}

} // namespace

void Frames::event_func_2041()
{
    FrameObject *cur = cursor(this);
    if (!in_editor_menu(this) || cur == nullptr || value(controls(this), C) != 0.0 ||
        tutorial(this))
        return;
    val(cur, D) = -1.0;
    val(cur, E) = -1.0;
    hide(cur);
}

void Frames::event_func_2042()
{
    FrameObject *cur = cursor(this);
    if (!in_editor_menu(this) || cur == nullptr)
        return;
    const int mx = get_mouse_x(), my = get_mouse_y();
    const Grid g = grid(this);
    if (mouse_on_grid(this, mx, my, g) && value(controls(this), C) == mouse_mode(this))
        track_mouse(cur, mx, my, g);
}

namespace
{

// Events 2043 and 2044: the mouse moved to another zoom-1 column or row.
void mouse_moved(Frames *f, bool by_column)
{
    FrameObject *cur = cursor(f), *ctl = controls(f);
    if (!in_editor_menu(f) || cur == nullptr || ctl == nullptr)
        return;
    const int mx = f->get_mouse_x(), my = f->get_mouse_y();
    const Grid g = grid(f);
    if (!mouse_on_grid(f, mx, my, g))
        return;
    const double column = std::floor(divide(double(mx - to_int(g.tlx)), g.cell));
    const double row = std::floor(divide(double(my - to_int(g.tly)), g.cell));
    if (by_column ? val(ctl, K) == column : val(ctl, L) == row)
        return;
    track_mouse(cur, mx, my, g);
    val(ctl, C) = mouse_mode(f);
    val(ctl, A) = val(cur, D);
    val(ctl, B) = val(cur, E);
    val(ctl, K) = column;
    val(ctl, L) = row;
}

} // namespace

void Frames::event_func_2043()
{
    mouse_moved(this, true);
}
void Frames::event_func_2044()
{
    mouse_moved(this, false);
}

void Frames::event_func_2045()
{
    FrameObject *cur = cursor(this), *ctl = controls(this);
    if (!in_editor_menu(this) || cur == nullptr || ctl == nullptr)
        return;
    if ((val(ctl, G) != 0.0 || val(ctl, H) != 0.0) && !tutorial(this) &&
        val(ctl, C) == 0.0) {
        val(ctl, C) = 1.0;
        val(cur, D) = val(ctl, A);
        val(cur, E) = val(ctl, B);
        show(cur);
    }
}

namespace
{

// One step of the key cursor on an axis of inner cells, with wrap-around.
double stepped(double at, int step, double inner)
{
    if (inner == 0.0)
        return 1.0;
    return std::fmod(at + step - 1.0 + inner, inner) + 1.0;
}

// Events 2046 to 2053: input holds with its sign, the hold-off allows the
// direction, the repeat stage allows a step.
void cursor_step(Frames *f, bool second_pair, bool vertical, int step)
{
    FrameObject *cur = cursor(f), *ctl = controls(f), *e4 = editor4(f);
    if (!in_editor_menu(f) || cur == nullptr || ctl == nullptr || tutorial(f))
        return;
    if (second_pair && value(controls2(f), X) != 1.0)
        return;
    const double input = val(ctl, second_pair ? (vertical ? J : I) : (vertical ? H : G));
    if (!(step > 0 ? input > 0.0 : input < 0.0))
        return;
    const double hold = val(ctl, vertical ? E : D);
    if (!(step > 0 ? hold <= 0.0 : hold >= 0.0))
        return;
    double &stage = val(e4, vertical ? P : N);
    if (stage > 0.0)
        return;
    FrameObject *gen = general(f);
    double &at = val(cur, vertical ? E : D);
    at = stepped(at, step, value(gen, vertical ? M : K) - 2.0);
    stage = std::fabs(std::min(-2.0, stage));
    val(e4, J) = 0.0;
    play_variant(f, "editor_bp", 5);
}

} // namespace

void Frames::event_func_2046()
{
    cursor_step(this, false, false, 1);
}
void Frames::event_func_2047()
{
    cursor_step(this, false, false, -1);
}
void Frames::event_func_2048()
{
    cursor_step(this, false, true, 1);
}
void Frames::event_func_2049()
{
    cursor_step(this, false, true, -1);
}
void Frames::event_func_2050()
{
    cursor_step(this, true, false, 1);
}
void Frames::event_func_2051()
{
    cursor_step(this, true, false, -1);
}
void Frames::event_func_2052()
{
    cursor_step(this, true, true, 1);
}
void Frames::event_func_2053()
{
    cursor_step(this, true, true, -1);
}

namespace
{

bool key_cursor_lost(Frames *f, FrameObject *cur)
{
    return in_editor_menu(f) && cur != nullptr &&
           (val(cur, D) == -1.0 || val(cur, E) == -1.0) && value(controls(f), C) == 1.0 &&
           !tutorial(f);
}

} // namespace

void Frames::event_func_2054()
{
    FrameObject *cur = cursor(this);
    if (key_cursor_lost(this, cur) && val(cur, M) >= 0.0 && val(cur, N) >= 0.0) {
        val(cur, D) = val(cur, M);
        val(cur, E) = val(cur, N);
    }
}

void Frames::event_func_2055()
{
    FrameObject *cur = cursor(this);
    if (key_cursor_lost(this, cur) && val(cur, M) < 0.0 && val(cur, N) < 0.0) {
        val(cur, D) = std::floor(value(general(this), K) * 0.5);
        val(cur, E) = std::floor(0.5 * value(general(this), M));
    }
}

void Frames::event_func_2056()
{
    FrameObject *cur = cursor(this);
    if (!in_editor_menu(this) || cur == nullptr || value(controls(this), C) != 1.0)
        return;
    show(cur);
    val(cur, M) = val(cur, D);
    val(cur, N) = val(cur, E);
}

namespace
{

void ease_hold_off(Frames *f, Letter letter, bool above)
{
    FrameObject *ctl = controls(f);
    if (!f->group_editor || !has_alterables(ctl))
        return;
    if (above && val(ctl, letter) > 0.0)
        val(ctl, letter) -= 1.0;
    else if (!above && val(ctl, letter) < 0.0)
        val(ctl, letter) += 1.0;
}

} // namespace

void Frames::event_func_2057()
{
    ease_hold_off(this, D, true);
}
void Frames::event_func_2058()
{
    ease_hold_off(this, D, false);
}
void Frames::event_func_2059()
{
    ease_hold_off(this, E, true);
}
void Frames::event_func_2060()
{
    ease_hold_off(this, E, false);
}

void Frames::event_func_2061()
{
    Active *cur = static_cast<Active *>(cursor(this));
    if (!in_editor_menu(this) || cur == nullptr)
        return;
    const Grid g = grid(this);
    cur->set_x(zoomed_centre(g.tlx, val(cur, D), g));
    cur->set_y(zoomed_centre(g.tly, val(cur, E), g));
    cur->set_scale(float(last_value(this, TYPE_DATASPRITE_252, B) * g.zoom),
                   scale_quality(this));
}

void Frames::event_func_2062()
{
    FrameObject *cur = cursor(this);
    if (group_editor && cur != nullptr && value(editor4(this), W) == 1.0 &&
        val(cur, T) == 0.0)
        hide(cur);
}

void Frames::event_func_2063()
{
    FrameObject *cur = cursor(this);
    if (group_editor && cur != nullptr && val(cur, T) == 1.0)
        show(cur);
}

namespace
{

// The scale events' tests and targets. A carried copy (A = 2) shrinks to 1,
// a level object (A = 3) grows to the cell's scale, both by 0.1 a tick, in
// single precision.
bool carried_copy(FrameObject *o)
{
    return has_alterables(o) && peek(o, A) == 2.0 && o->type_id != 0;
}
bool placed(FrameObject *o)
{
    return has_alterables(o) && peek(o, A) == 3.0;
}
float shrunk(const Active *a)
{
    return std::max(1.0f, a->x_scale - 0.1f);
}
float grown(const Active *a, float top)
{
    return std::min(top, a->x_scale + 0.1f);
}
float top_scale(Frames *f)
{
    return float(last_value(f, TYPE_DATASPRITE_252, B) *
                 last_value(f, TYPE_DATASPRITE_252, C));
}
int cell_x(FrameObject *o, const Grid &g)
{
    return zoomed_centre(g.tlx, peek(o, D), g);
}
int cell_y(FrameObject *o, const Grid &g)
{
    return zoomed_centre(g.tly, peek(o, E), g);
}

} // namespace

void Frames::event_func_2064()
{
    if (!group_editor)
        return;
    each_alive_of_plainly(this, LEVEL_OBJECTS, [](FrameObject *o) {
        if (carried_copy(o)) {
            Active *a = static_cast<Active *>(o);
            a->set_scale(shrunk(a), 0);
        }
    });
}

void Frames::event_func_2065()
{
    if (!group_editor)
        return;
    const float top = top_scale(this);
    each_alive_of_plainly(this, LEVEL_OBJECTS, [&](FrameObject *o) {
        if (placed(o)) {
            Active *a = static_cast<Active *>(o);
            a->set_scale(grown(a, top), 0);
        }
    });
}

void Frames::event_func_2066()
{
    if (!group_editor)
        return;
    const Grid g = grid(this);
    each_alive_of_plainly(this, LEVEL_OBJECTS, [&](FrameObject *o) {
        if (placed(o)) {
            o->set_x(cell_x(o, g));
            o->set_y(cell_y(o, g));
        }
    });
}

// The walk does what the calls that change nothing do (they set the
// smoothing flag) until it meets an object whose scale or place would
// change; then the events run whole, since the grids list real changes in
// the order they come. It reads the objects' kind, cell, scale, place and
// smoothing, all counted, so a list as the last walk left it, under the
// same targets, would give nothing and is only selected. A list the events
// changed counts as changed; one they left is at rest as the walk leaves it.
void runs::scale_and_place(Frames *f)
{
    if (!f->group_editor)
        return;
    const float top = top_scale(f);
    const Grid g = grid(f);
    static LevelWalk walk(true);
    const double inputs[] = {double(top), g.tlx,  g.tly, g.cell,
                             g.zoom,      double(watched_changes.layer_moves)};
    walk.start(f, inputs, nullptr);
    bool changes = false;
    const QualifierList &group = f->qualifiers[LEVEL_OBJECTS];
    for (int n = 0; n < group.count; n++) {
        ObjectList &list = *group.lists[n];
        if (walk.unchanged(int(&list - f->instances)) || changes) {
            select_whole_by_place(list);
            continue;
        }
        each_alive_plainly(list, [&](FrameObject *o) {
            if (changes)
                return;
            Active *a = static_cast<Active *>(o);
            float scale;
            if (carried_copy(o))
                scale = shrunk(a);
            else if (placed(o))
                scale = grown(a, top);
            else
                return;
            if (!a->keeps_scale(scale) ||
                (placed(o) && !o->stands_at(cell_x(o, g), cell_y(o, g))))
                changes = true;
            else
                a->set_smoothing(0);
        });
    }
    if (changes) {
        f->event_func_2064();
        f->event_func_2065();
        f->event_func_2066();
    }
}

// ---- Per tick: the preview icon -------------------------------------------------

namespace
{

FrameObject *editor_icon(Frames *f)
{
    return in_editor_menu(f) ? only_living(f, TYPE_EDITORPREVIEWICON_325) : nullptr;
}

void hide_icons_for_tool(Frames *f, double tool)
{
    if (in_editor_menu(f) && value(editor2(f), N) == tool)
        each(f, TYPE_EDITORPREVIEWICON_325, alive, hide);
}

} // namespace

void Frames::event_func_2081()
{
    if (FrameObject *icon = editor_icon(this))
        hide(icon);
}

void Frames::event_func_2082()
{
    if (FrameObject *icon = editor_icon(this); icon != nullptr && str(icon, A).empty())
        hide(icon);
}

void Frames::event_func_2083()
{
    if (FrameObject *icon = editor_icon(this); icon != nullptr && !str(icon, A).empty())
        show(icon);
}

void Frames::event_func_2084()
{
    if (FrameObject *icon = editor_icon(this))
        icon->set_direction(1, false);
}

void Frames::event_func_2085()
{
    FrameObject *icon = editor_icon(this), *cur = cursor(this);
    if (icon != nullptr && cur != nullptr)
        icon->set_global_position(frame_x(cur), frame_y(cur));
}

void Frames::event_func_2086()
{
    FrameObject *cur = cursor(this);
    if (!group_editor || cur == nullptr || visible(cur))
        return;
    each(this, TYPE_EDITORPREVIEWICON_325, alive, [](FrameObject *icon) {
        if (visible(icon))
            hide(icon);
    });
}

void Frames::event_func_2087()
{
    hide_icons_for_tool(this, 6.0);
}
void Frames::event_func_2088()
{
    hide_icons_for_tool(this, 5.0);
}
void Frames::event_func_2089()
{
    hide_icons_for_tool(this, 4.0);
}

void Frames::event_func_2090()
{
    if (!group_editor || !(value(editor4(this), V) > 0.0))
        return;
    each(this, TYPE_EDITORPREVIEWICON_325, alive, [](FrameObject *icon) {
        if (visible(icon))
            hide(icon);
    });
}

// The object under the cursor on the current layer, but the one dragged.
void Frames::event_func_2091()
{
    FrameObject *cur = cursor(this), *ed = editor(this);
    if (!in_editor_menu(this) || cur == nullptr || value(ed, A) != 0.0)
        return;
    FrameObject *dragged = object_by_handle(this, value(ed, N));
    const double d = peek(cur, D), e = peek(cur, E), layer = value(ed, I);
    // A list as it was, under the same cell, layer and dragged object,
    // holds the same first match.
    static LevelWalk walk;
    static FrameObject *first_of[MAX_OBJECT_ID];
    walk.start(this, d, e, layer, dragged);
    FrameObject *found = nullptr;
    for (ObjectList **l = qualifiers[LEVEL_OBJECTS].lists; l != nullptr && *l != nullptr; l++) {
        const size_t type = size_t(*l - instances);
        if (!walk.unchanged(int(type)))
            first_of[type] = first_listed(**l, [&](FrameObject *o) {
                return alive(o) && has_alterables(o) && peek(o, A) == 3.0 && peek(o, D) == d &&
                       peek(o, E) == e && peek(o, I) == layer && o != dragged;
            });
        if ((found = first_of[type]) != nullptr)
            break;
    }
    if (found != nullptr)
        val(cur, F) = handle(found);
}

// ---- Per tick: placing and removing single tiles ----------------------------------

namespace
{

// The tests events 2101 to 2103 share.
bool may_act_on_cell(Frames *f)
{
    FrameObject *cur = cursor(f), *ed = editor(f);
    return in_editor_menu(f) && cur != nullptr && value(controls2(f), B) == 1.0 &&
           last_value(f, TYPE_DATAGENERAL4_259, I) == 0.0 &&
           value(editor2(f), N) == 0.0 && value(ed, N) == 0.0 &&
           last_value(f, TYPE_DATA3D_366, E) == 0.0 && value(ed, A) == 0.0 &&
           value(ed, B) != 2.0 && val(cur, G) == 0.0 && !tutorial(f) &&
           val(cur, D) > 0.0 && val(cur, E) > 0.0 && value(ed, H) == 0.0 &&
           !is_key_pressed(KEY_LCTRL);
}

void mark_changed(Frames *f)
{
    FrameObject *e3 = editor3(f);
    set_value(e3, P, 1.0);
    set_value(e3, S, 1.0);
}

void push_cell_and_facing(Frames *f)
{
    FrameObject *cur = cursor(f), *ed = editor(f);
    LuaObject::push_int(val(cur, D));
    LuaObject::push_int(val(cur, E));
    LuaObject::push_int(value(ed, I));
    LuaObject::push_int(value(ed, J));
}

// A place needs an empty cell on the current layer and no Ctrl drag.
bool may_place(Frames *f)
{
    return may_act_on_cell(f) && value(controls2(f), D) == 0.0 &&
           val(cursor(f), F) == 0.0;
}

} // namespace

void Frames::event_func_2101()
{
    if (!may_act_on_cell(this) || !string(placer(this), A).empty())
        return;
    FrameObject *cur = cursor(this);
    FrameObject *hovered = level_object(this, val(cur, F));
    if (hovered == nullptr)
        return;
    LuaObject::push_int(handle(hovered));
    LuaObject::push_int(val(cur, D));
    LuaObject::push_int(val(cur, E));
    call_script("removetile");
    val(cur, G) = 1.0;
    mark_changed(this);
    play_variant(this, "editor_bup", 5);
}

void Frames::event_func_2102()
{
    if (!may_place(this) || string(placer(this), A).empty() || is_key_pressed(KEY_LSHIFT))
        return;
    mark_changed(this);
    LuaObject::push_str(string(placer(this), A));
    push_cell_and_facing(this);
    call_script("placetile");
    set_value(cursor(this), G, 1.0);
    play_variant(this, "editor_bip", 5);
}

void Frames::event_func_2103()
{
    if (!may_place(this) || string(placer(this), A) != "level" ||
        !is_key_pressed(KEY_LSHIFT))
        return;
    mark_changed(this);
    LuaObject::push_str("level");
    push_cell_and_facing(this);
    LuaObject::push_nil();
    LuaObject::push_nil();
    LuaObject::push_bool(1);
    call_script("placetile");
    set_value(cursor(this), G, 1.0);
}

// ---- Tool cycling, tool buttons and the cursor's companions ---------------------

namespace
{

bool may_cycle(Frames *f)
{
    FrameObject *e4 = editor4(f);
    return in_editor_menu(f) && value(editor2(f), O) == 0.0 && value(e4, W) == 0.0 &&
           value(e4, V) == 0.0;
}

void cycle_tool(Frames *f, int step)
{
    set_value(editor(f), H, 4.0);
    select_tool(f, std::fmod(value(editor2(f), N) + step + 7.0, 7.0));
}

void pad_cycle(Frames *f, Letter input, int step)
{
    if (may_cycle(f) && value(controls2(f), input) == 1.0 && value(editor(f), H) == 0.0)
        cycle_tool(f, step);
}

void wheel_cycle(Frames *f, bool toward_user, int step)
{
    const int wheel = get_mouse_wheel_y();
    if ((toward_user ? wheel < 0 : wheel > 0) && is_key_pressed(KEY_LSHIFT) &&
        may_cycle(f))
        cycle_tool(f, step);
}

void tool_button(Frames *f, int tool)
{
    if (!in_editor_menu(f) || value(editor2(f), H) != 0.0 || value(editor(f), H) != 0.0)
        return;
    bool pressed = false;
    each(f, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *b) {
        pressed = pressed || (alive(b) && has_alterables(b) &&
                              str(b, A) == TOOL_TABLE[tool] && val(b, O) == 1.0);
    });
    if (!pressed)
        return;
    set_value(editor2(f), H, 1.0);
    set_value(editor2(f), N, tool);
    if (tool == 4 || tool == 6)
        set_string(placer(f), A, std::string());
    set_value(editor(f), H, 4.0);
    select_tool(f, tool);
    f->start_loop(LOOP_UPDATECURSOR, 1);
}

} // namespace

void Frames::event_func_2181()
{
    pad_cycle(this, M, 1);
}
void Frames::event_func_2182()
{
    wheel_cycle(this, true, 1);
}
void Frames::event_func_2183()
{
    pad_cycle(this, N, -1);
}
void Frames::event_func_2184()
{
    wheel_cycle(this, false, -1);
}
void Frames::event_func_2185()
{
    tool_button(this, 0);
}
void Frames::event_func_2186()
{
    tool_button(this, 1);
}
void Frames::event_func_2187()
{
    tool_button(this, 2);
}
void Frames::event_func_2188()
{
    tool_button(this, 3);
}
void Frames::event_func_2189()
{
    tool_button(this, 4);
}
void Frames::event_func_2190()
{
    tool_button(this, 5);
}
void Frames::event_func_2191()
{
    tool_button(this, 6);
}

void Frames::event_func_2192()
{
    FrameObject *cur = cursor(this);
    if (!in_editor_menu(this) || cur == nullptr || value(editor(this), A) != 0.0)
        return;
    if (val(cur, D) != val(cur, B) || val(cur, E) != val(cur, C)) {
        val(cur, B) = val(cur, D);
        val(cur, C) = val(cur, E);
        val(cur, G) = 0.0;
        set_value(editor4(this), X, 1.0);
    }
}

void Frames::event_func_2193()
{
    FrameObject *cur = cursor(this);
    if (!in_editor_menu(this) || cur == nullptr || val(cur, V) != 1.0)
        return;
    val(cur, G) = 1.0;
    val(cur, B) = val(cur, D);
    val(cur, C) = val(cur, E);
}

void Frames::event_func_2194()
{
    FrameObject *cur = cursor(this);
    if (!group_editor || cur == nullptr || val(cur, V) != 1.0)
        return;
    const bool held = value(controls(this), M) != 0.0 ||
                      value(controls(this), T) != 0.0 ||
                      last_value(this, TYPE_DATACONTROLSEDITOR3_363, T) != 0.0;
    if (menu(this) != "editor" || !held) {
        val(cur, V) = 0.0;
        val(cur, G) = 0.0;
    }
}

namespace
{

const int PARK_X = 148, PARK_Y = -58;

// The guard of the arrow and the badge: the cursor shown on the level.
bool companions_shown(Frames *f)
{
    FrameObject *cur = cursor(f), *ed = editor(f);
    return in_editor_menu(f) && cur != nullptr && value(ed, B) == 0.0 &&
           value(ed, A) == 0.0 && visible(cur) && val(cur, D) > 0.0 && val(cur, E) > 0.0;
}

void point_arrow(Frames *f, double direction)
{
    FrameObject *cur = cursor(f);
    const double y =
        std::max(1.2 * last_value(f, TYPE_DATASPRITE_252, I), frame_y(cur) - 20.0);
    each(f, TYPE_EDITORDIRECTION_238, alive, [&](FrameObject *arrow) {
        arrow->set_x(frame_x(cur) - 20);
        arrow->set_y(to_int(y));
        set_value(arrow, A, direction);
        arrow->set_direction(to_int(direction), true);
        show(arrow);
    });
}

int cursor_tile_x(Frames *f)
{
    TileMap *map = tile_map(f);
    FrameObject *cur = cursor(f);
    if (map == nullptr)
        return -1;
    return map->get_tile_x(to_int(value(editor(f), I)), to_int(val(cur, D)),
                           to_int(val(cur, E)));
}

} // namespace

void Frames::event_func_2195()
{
    if (!group_editor)
        return;
    each(this, TYPE_EDITORDIRECTION_238, alive, [](FrameObject *arrow) {
        arrow->set_global_position(PARK_X, PARK_Y);
        hide(arrow);
    });
}

void Frames::event_func_2196()
{
    if (companions_shown(this) && cursor_tile_x(this) == -1 &&
        !string(placer(this), A).empty())
        point_arrow(this, value(editor(this), J));
}

void Frames::event_func_2197()
{
    if (!companions_shown(this) || cursor_tile_x(this) < 0)
        return;
    FrameObject *cur = cursor(this);
    const int layer = to_int(value(editor(this), I));
    point_arrow(this, tile_map(this)->get_sublayer_int(layer, 0, to_int(val(cur, D)),
                                                       to_int(val(cur, E))));
}

void Frames::event_func_2198()
{
    if (!group_editor)
        return;
    each(this, TYPE_EDITORTOOLSELECTION_326, alive, [](FrameObject *badge) {
        badge->set_global_position(PARK_X, PARK_Y);
        hide(badge);
    });
    const int tool = to_int(value(editor2(this), N));
    each(this, TYPE_EDITORTOOLINDICATOR_355, alive,
         [&](FrameObject *o) { static_cast<Active *>(o)->force_frame(tool); });
}

void Frames::event_func_2199()
{
    if (!companions_shown(this))
        return;
    FrameObject *cur = cursor(this);
    const double tool = value(editor2(this), N);
    each(this, TYPE_EDITORTOOLSELECTION_326, alive, [&](FrameObject *badge) {
        badge->set_global_position(frame_x(cur) + 20, frame_y(cur) - 20);
        set_value(badge, A, tool);
        badge->set_direction(to_int(tool), true);
    });
}

void Frames::event_func_2200()
{
    if (!group_editor)
        return;
    each(this, TYPE_EDITORTOOLSELECTION_326, alive, [](FrameObject *badge) {
        if (value(badge, A) > 0.0)
            show(badge);
    });
}
