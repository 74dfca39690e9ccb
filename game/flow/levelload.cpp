// Written by hand: loading a level. Loop "load" reads the level's map file
// and data file (the world's, or the editor's working copy) into the tile
// map and the data holders, then makes the map icons, paths, specials and
// background images through the loops of the same name and hands the rest
// to the scripts; the palette gives the background colour.
//
// Level files also arrive as downloads, so every value that becomes part
// of a path (an icon's level, an image name, the palette, the custom
// parent, the music) must be a plain name inside its folder, else it is
// logged and the default (the empty name, the default palette) is used,
// and no entry count may exceed what the file holds or the level can show.
#include "generated/frame1_1.h"

#include "fileops.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/flow/levelfile.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "pathguard.h"
#include "quillog.h"

#include <algorithm>
#include <climits>
#include <string>

using namespace sheet;

namespace sheet
{
// The editor's word to the player (game/editor/editor.h, whose helpers this
// file has its own of).
void tell_player(Frames *f, const char *key, const std::string &detail = std::string());
} // namespace sheet

namespace
{

const char WORLDS[] = "./Data\\Worlds\\";
const char TEMP_MAP[] = "./Data\\Temp\\temp.l";
const char TEMP_LEVEL[] = "./Data\\Temp\\temp.ld";
// A key colour with alpha 255: black pixels of the file become transparent.
const BaseColor BLACK_KEY(0, 0, 0, 255);

INI *level_file(Frames *f)
{
    return last<INI>(f, TYPE_INILEVELS_159);
}

TileMap *tile_map(Frames *f)
{
    return last<TileMap>(f, TYPE_TILEMAP_0);
}

INI *save_file(Frames *f)
{
    return last<INI>(f, TYPE_INISAVE_72);
}

FrameObject *general(Frames *f)
{
    return last(f, TYPE_DATAGENERAL_1);
}

const std::string &world(Frames *f)
{
    return string(general(f), B);
}

const std::string &level_name(Frames *f)
{
    return string(general(f), C);
}

std::string general_string(Frames *f, const char *key)
{
    INI *ini = level_file(f);
    return ini != nullptr ? ini->get_string("general", key) : std::string();
}

int general_int(Frames *f, const char *key)
{
    INI *ini = level_file(f);
    return ini != nullptr ? ini->get_value_int("general", key, 0) : 0;
}

int save_int(Frames *f, const std::string &group, const std::string &key)
{
    INI *save = save_file(f);
    return save != nullptr ? save->get_value_int(group, key, 0) : 0;
}

// A world file path: world + "\" + rest below the worlds folder, when both
// stay inside it.
bool world_path(Frames *f, const std::string &rest, std::string &out, const char *what)
{
    return guarded_join(WORLDS, world(f) + "\\" + rest, out, what);
}

// A value of the level file that names a file: kept when it is empty or a
// plain name inside its folder, else logged and replaced by the default.
std::string plain_value(const std::string &value, const char *what,
                        const std::string &def)
{
    if (value.empty() || is_plain_relative_name(value))
        return value;
    quillog_line("Level file: ", what, " \"", value, "\" is no plain name; using \"", def,
                 "\"");
    return def;
}

} // namespace

// The number of entries of a group that a count key claims, capped by the
// items the group holds (every entry has at least one key, so a count
// beyond them names entries the file does not have) and by what the level
// can show: a damaged or forged file could claim millions, each making an
// object in one tick.
int entry_count(INI *ini, const char *group, int claimed, int most, const char *what)
{
    if (ini == nullptr || claimed <= 0)
        return claimed;
    const int held = ini->has_group(group) ? ini->get_item_count(group) : 0;
    if (claimed <= held && claimed <= most)
        return claimed;
    most = std::max(most, 0);
    if (held <= most)
        quillog_line("Level file: ", what, " = ", claimed, " but group \"", group, "\" holds ",
                     held, " items; reading ", held);
    else
        quillog_line("Level file: ", what, " = ", claimed, " but the level shows at most ",
                     most, "; reading ", most);
    return std::min(held, most);
}

int map_cells(TileMap *map)
{
    const long long cells =
        map == nullptr || map->get_layer_count() <= 0
            ? 0
            : (long long)std::max(map->get_layer_width(0), 0) *
                  std::max(map->get_layer_height(0), 0) * map->get_layer_count();
    // Without a map of its own a level is taken to be the largest room the
    // editor makes: 70 by 40 cells on three layers.
    if (cells <= 0)
        return LARGEST_ROOM_WIDTH * LARGEST_ROOM_HEIGHT * LARGEST_ROOM_LAYERS;
    return int(std::min<long long>(cells, INT_MAX));
}

bool refuse_large_map(TileMap *map, const std::string &path)
{
    if (map == nullptr)
        return false;
    for (int i = 0; i < map->get_layer_count(); i++) {
        const int width = map->get_layer_width(i), height = map->get_layer_height(i);
        if (width > LARGEST_MAP_SIDE || height > LARGEST_MAP_SIDE) {
            quillog_line("Map ", path, " refused: its layer ", i, " is ", width, " x ", height,
                         " cells, the game opens at most ", LARGEST_MAP_SIDE, " x ",
                         LARGEST_MAP_SIDE);
            map->delete_all_layers();
            return true;
        }
    }
    return false;
}

namespace
{

ListObject *debug_list(Frames *f)
{
    return last<ListObject>(f, TYPE_DEBUGLIST_11);
}

// An object's frame position from its grid cell (values D and E).
void place_on_grid(Frames *f, FrameObject *obj)
{
    FrameObject *origin = last(f, TYPE_GAMETOPLEFT_239);
    if (origin == nullptr)
        return;
    const double cell = value(general(f), J);
    const double zoom = value(last(f, TYPE_DATASPRITE_252), C);
    obj->set_x(to_int(frame_x(origin) + val(obj, D) * cell * zoom + cell * 0.5 * zoom));
    obj->set_y(to_int(frame_y(origin) + val(obj, E) * cell * zoom + cell * 0.5 * zoom));
}

void add_unit(Frames *f, FrameObject *obj)
{
    LuaObject::push_int(handle(obj));
    f->call_script("addunit");
}

// The map and data file of the level, the HUD totals and the room size.
void open_level(Frames *f, bool working_copy)
{
    FrameObject *gen = general(f);
    set_value(gen, L, 1.0);
    FrameObject *gen4 = last(f, TYPE_DATAGENERAL4_259);
    set_value(gen4, H, 0.0);
    set_value(gen4, J, 0.0);
    const std::string &w = world(f);
    const std::string &b = level_name(f);
    const double prizes = save_int(f, w + "_prize", b);
    const double prize_total = save_int(f, w + "_prize", "total");
    each(f, TYPE_HUDPRIZECOUNT_212, alive, [&](FrameObject *o) {
        set_value(o, C, prizes);
        set_value(o, B, prize_total);
    });
    const double clears = save_int(f, w + "_clears", "total");
    each(f, TYPE_HUDCLEARCOUNT_275, alive,
         [&](FrameObject *o) { set_value(o, A, clears); });
    std::string map_path = TEMP_MAP, level_path = TEMP_LEVEL;
    const bool named = working_copy || (world_path(f, b + ".l", map_path, "load") &&
                                        world_path(f, b + ".ld", level_path, "load"));
    if (named) {
        TileMap *map = last<TileMap>(f, TYPE_TILEMAP_0);
        const bool read = map == nullptr || map->load_file(map_path);
        if (refuse_large_map(map, map_path))
            tell_player(f, "maptoolarge");
        else if (!read)
            quillog_line("Level ", level_path, " is damaged: its map ", map_path,
                         " did not read whole");
        if (INI *ini = level_file(f))
            ini->load_file(level_path);
    }
    f->start_loop(LOOP_ROOMSIZE, 1);
    const double bonus = save_int(f, w + "_bonus", "total");
    each(f, TYPE_HUDBONUSCOUNT_277, alive,
         [&](FrameObject *o) { set_value(o, A, bonus); });
}

// The palette holder's image from a file; a file that does not load keeps
// the old one.
void load_palette(Frames *f, const std::string &path)
{
    if (Active *colours = last<Active>(f, TYPE_DATACOLOURS_74))
        colours->load(path, 0, 0, 0, 0, 0, 0, 0, BLACK_KEY);
}

bool is_map_level(Frames *f)
{
    return last_value(f, TYPE_DATAEDITOR_194, R) == 1.0;
}

// Map levels played as part of a world (not an editor test) and not left
// through the two transitions that only pass by write the level tree.
bool records_map_progress(Frames *f)
{
    const double reason = last_value(f, TYPE_DATAGENERAL2_153, R);
    return is_map_level(f) && last_value(f, TYPE_DATAEDITOR_194, O) == 0.0 &&
           reason != 5.0 && reason != 6.0;
}

} // namespace

// load: a line for the debug list. A level load is a fresh start for the
// script globals stopped by the instruction budget, and for their reports:
// each failing global shows its dialog again once.
void Frames::event_func_217()
{
    if (!group_play)
        return;
    LuaObject::forget_stopped_calls();
    LuaObject::forget_failing_calls();
    if (ListObject *list = debug_list(this))
        list->add_line("load called for " + level_name(this));
}

void Frames::event_func_218()
{
    if (!group_play || last_value(this, TYPE_DATAGENERAL2_153, K) != 0.0)
        return;
    if (ListObject *list = debug_list(this))
        list->clear();
}

// load: the world's files.
void Frames::event_func_219()
{
    if (group_play && last_value(this, TYPE_DATAEDITOR3_323, O) == 0.0)
        open_level(this, false);
}

// load: the editor's working copy.
void Frames::event_func_220()
{
    if (group_play && last_value(this, TYPE_DATAEDITOR3_323, O) == 1.0)
        open_level(this, true);
}

// load: the level's settings into the data holders.
void Frames::event_func_221()
{
    if (!group_play)
        return;
    FrameObject *colours = last(this, TYPE_DATACOLOURS_74);
    set_value(colours, A, general_int(this, "paletteroot"));
    set_string(colours, A,
               plain_value(general_string(this, "palette"), "palette", "default.png"));
    set_string(general(this), D, general_string(this, "name"));
    FrameObject *editor = last(this, TYPE_DATAEDITOR_194);
    set_value(editor, R, general_int(this, "leveltype"));
    set_value(editor, S, general_int(this, "unlockcount"));
    FrameObject *editor2 = last(this, TYPE_DATAEDITOR2_241);
    set_string(editor2, A,
               plain_value(general_string(this, "customparent"), "customparent", ""));
    set_string(editor2, E, general_string(this, "author"));
    set_string(editor2, F, general_string(this, "subtitle"));
    FrameObject *gen4 = last(this, TYPE_DATAGENERAL4_259);
    set_value(gen4, P, general_int(this, "showhud"));
    const std::string code = general_string(this, "levelcode");
    set_string(gen4, C, code);
    set_string(gen4, B, code);
    set_value(gen4, Y, 0.0);
    set_value(gen4, Z, 0.0);
    FrameObject *gen5 = last(this, TYPE_DATAGENERAL5_348);
    set_value(gen5, P, 0.0);
    set_value(gen5, R, general_int(this, "rhythm"));
    set_string(gen5, A, "");
    set_value(gen5, Q, 0.0);
    set_value(gen5, U, 20.0);
    set_value(gen5, V, 1.0);
    set_value(gen5, W, 0.0);
    FrameObject *sprite = last(this, TYPE_DATASPRITE_252);
    for (Letter l : {U, Q, R})
        set_value(sprite, l, 0.0);
    FrameObject *three_d = last(this, TYPE_DATA3D_366);
    for (Letter l : {L, M, N, O, P})
        set_value(three_d, l, 0.0);
}

void Frames::event_func_222()
{
    if (!group_play)
        return;
    FrameObject *gen5 = last(this, TYPE_DATAGENERAL5_348);
    set_value(gen5, F, general_int(this, "disableparticles"));
    set_value(gen5, G, general_int(this, "disableruleeffect"));
    set_value(gen5, H, general_int(this, "disableshake"));
}

// load: the icon depth, when the level sets one.
void Frames::event_func_223()
{
    if (group_play && !general_string(this, "levelz").empty())
        set_value(last(this, TYPE_DATAGENERAL5_348), U, general_int(this, "levelz"));
}

// load: the author is shown in the editor's test plays.
void Frames::event_func_224()
{
    if (!group_play || !(last_value(this, TYPE_DATAEDITOR_194, O) >= 2.0))
        return;
    const std::string &author = string(last(this, TYPE_DATAEDITOR2_241), E);
    if (!author.empty())
        set_string(general(this), G, author);
}

namespace
{

// The display name from the language file, for languages other than
// English: the game's own worlds by level name, others by world and level.
void translate_name(Frames *f, bool own_world)
{
    FrameObject *gen = general(f);
    if (string(gen, H) == "en")
        return;
    const std::string &w = world(f);
    if ((w == "tuvo" || w == "tuvo_m") != own_world)
        return;
    INI *lang = last<INI>(f, TYPE_INILANG_270);
    if (lang == nullptr)
        return;
    const std::string key = own_world ? level_name(f) : w + "_" + level_name(f);
    std::string text = lang->get_string("texts", key);
    if (!text.empty())
        set_string(gen, D, text);
}

} // namespace

void Frames::event_func_225()
{
    if (group_play && world(this) == "tuvo")
        translate_name(this, true);
}

void Frames::event_func_226()
{
    if (group_play && world(this) == "tuvo_m")
        translate_name(this, true);
}

void Frames::event_func_227()
{
    if (group_play)
        translate_name(this, false);
}

void Frames::event_func_228()
{
    if (!group_play)
        return;
    const std::string objects = general_string(this, "customobjects");
    if (objects.empty())
        return;
    LuaObject::push_str(objects);
    call_script("loadcustomobjects");
}

void Frames::event_func_229()
{
    if (group_play)
        start_loop(LOOP_CHANGES, 1);
}

// load: the tile-map walk, one pass per column.
void Frames::event_func_230()
{
    if (group_play)
        start_loop(LOOP_X, loop_count(value(general(this), K)));
}

// load: a palette of the level's own, in the folder the scripts name.
void Frames::event_func_231()
{
    if (!group_play)
        return;
    FrameObject *colours = last(this, TYPE_DATACOLOURS_74);
    if (value(colours, B) != 0.0 || string(colours, A) == "default.png")
        return;
    LuaObject::push_int(value(colours, A));
    call_script("getpath");
    // The scripts' folder and the level's name together must stay inside
    // the game folder.
    std::string path;
    if (guarded_join("./",
                     LuaObject::get_str_return(1) + "Palettes\\" + string(colours, A),
                     path, "palette"))
        load_palette(this, path);
}

void Frames::event_func_232()
{
    if (!group_play)
        return;
    FrameObject *colours = last(this, TYPE_DATACOLOURS_74);
    if (value(colours, B) != 0.0 || string(colours, A) != "default.png")
        return;
    load_palette(this, "./Data\\Palettes\\default.png");
    set_value(colours, A, 1.0);
}

void Frames::event_func_233()
{
    if (group_play && last_value(this, TYPE_DATACOLOURS_74, B) == 1.0)
        load_palette(this, "./Data\\Palettes\\contrast.png");
}

void Frames::event_func_234()
{
    if (group_play)
        start_loop(LOOP_LOADLEVEL, entry_count(level_file(this), "levels",
                                               general_int(this, "levels"),
                                               map_cells(tile_map(this)), "levels"));
}

void Frames::event_func_235()
{
    if (group_play)
        start_loop(LOOP_LOADPATH, entry_count(level_file(this), "paths",
                                              general_int(this, "paths"),
                                              map_cells(tile_map(this)), "paths"));
}

void Frames::event_func_236()
{
    if (group_play)
        start_loop(LOOP_LOADSPECIALS,
                   entry_count(level_file(this), "specials", general_int(this, "specials"),
                               map_cells(tile_map(this)), "specials"));
}

// load: the background images, when the level has any; the count becomes
// the number the editor saves back.
void Frames::event_func_237()
{
    INI *ini = level_file(this);
    if (!group_play || ini == nullptr)
        return;
    const int total = ini->get_value_int("images", "total", 0);
    if (total <= 0)
        return;
    const int count =
        entry_count(ini, "images", total, MOST_BACKGROUND_IMAGES, "images total");
    set_value(last(this, TYPE_DATAGENERAL5_348), T, count);
    start_loop(LOOP_LOADIMAGES, count);
}

void Frames::event_func_238()
{
    if (group_play)
        call_script("loadpathgate");
}

void Frames::event_func_239()
{
    if (group_play)
        call_script("createcobjectlist");
}

// load: the level's random seed text is its base name and display name.
void Frames::event_func_240()
{
    if (!group_play)
        return;
    LuaObject::push_str(level_name(this) + string(general(this), D));
    call_script("setfixedrandom");
    call_script("overrideundoseeding");
}

// load: the background colour from palette cell (0, 4), now and as the
// target the colour fades toward.
void Frames::event_func_241()
{
    if (!group_play)
        return;
    const int colour = palette_colour(this, 0, 4);
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    set_background_color(BaseColor(uint8_t(r), uint8_t(g), uint8_t(b), 255));
    FrameObject *sprite = last(this, TYPE_DATASPRITE_252);
    set_value(sprite, J, r);
    set_value(sprite, M, r);
    set_value(sprite, K, g);
    set_value(sprite, N, g);
    set_value(sprite, L, b);
    set_value(sprite, O, b);
}

void Frames::event_func_242()
{
    if (!group_play)
        return;
    FrameObject *colours = last(this, TYPE_DATACOLOURS_74);
    set_value(colours, D, general_int(this, "localmusic"));
    set_value(colours, E, general_int(this, "forcemusic"));
    set_string(last(this, TYPE_DATAGENERAL2_153), H, "Data\\Music\\");
}

void Frames::event_func_243()
{
    if (group_play && last_value(this, TYPE_DATACOLOURS_74, D) == 1.0)
        set_string(last(this, TYPE_DATAGENERAL2_153), H,
                   "Data\\Worlds\\" + world(this) + "\\Music\\");
}

void Frames::event_func_244()
{
    if (!group_play)
        return;
    const std::string music = plain_value(general_string(this, "music"), "music", "");
    FrameObject *gen2 = last(this, TYPE_DATAGENERAL2_153);
    set_string(gen2, E, music);
    set_string(gen2, F, music);
}

void Frames::event_func_245()
{
    if (!group_play || general_string(this, "music") != "crystal_beta")
        return;
    FrameObject *gen2 = last(this, TYPE_DATAGENERAL2_153);
    set_string(gen2, E, "crystal");
    set_string(gen2, F, "crystal");
}

void Frames::event_func_246()
{
    if (!group_play || value(general(this), W) != 0.0)
        return;
    const std::string particles = general_string(this, "particles");
    if (particles.empty())
        return;
    LuaObject::push_str(particles);
    call_script("levelparticles");
}

// load: each special of the level does what its kind says.
void Frames::event_func_247()
{
    if (!group_play)
        return;
    ObjectList &specials = instances[TYPE_SPECIALOBJECT_265];
    select_all(specials);
    for_each(specials, foreach_instance_handlespecials,
             &Frames::foreach_handlespecials_265_2_0);
}

// load: a map level counts the prizes of its cleared levels.
void Frames::event_func_248()
{
    if (!group_play || !is_map_level(this))
        return;
    const double prizes = last_value(this, TYPE_DATAGENERAL4_259, H);
    if (!(prizes > 0.0) || last_value(this, TYPE_DATAGENERAL2_153, R) != 0.0)
        return;
    if (INI *save = save_file(this))
        save->set_value_int(world(this) + "_prize", level_name(this), to_int(prizes));
    each(this, TYPE_HUDPRIZECOUNT_212, alive,
         [&](FrameObject *o) { set_value(o, C, prizes); });
}

void Frames::event_func_249()
{
    if (!group_play || !records_map_progress(this))
        return;
    INI *save = save_file(this);
    if (save == nullptr)
        return;
    const std::string &w = world(this);
    call_script("getleveltree");
    save->set_string(w, "leveltree", LuaObject::get_str_return(1));
    call_script("getleveltree_id");
    save->set_string(w, "leveltree_id", LuaObject::get_str_return(1));
    save->set_string(w, "levelsurrounds", string(last(this, TYPE_DATAGENERAL2_153), D));
}

void Frames::event_func_250()
{
    if (group_play && records_map_progress(this))
        start_loop(LOOP_MAPCOMPLETECHECK, 1);
}

void Frames::event_func_251()
{
    if (group_play &&
        save_int(this, world(this) + "_" + level_name(this) + "_convert", "converts") > 0)
        start_loop(LOOP_HANDLECONVERTEDLEVELS, 1);
}

void Frames::event_func_252()
{
    if (group_play)
        call_script("loadlevelcompletion");
}

void Frames::event_func_253()
{
    if (group_play)
        call_script("updatecolours");
}

void Frames::event_func_254()
{
    if (!group_play || last_value(this, TYPE_DATAGENERAL3_225, H) != 1.0)
        return;
    if (ListObject *list = debug_list(this))
        list->clear();
}

void Frames::event_func_255()
{
    if (group_play)
        start_loop(LOOP_TUVO_MAP_HARDCODED, 1);
}

// ---- loadlevel: one map icon per pass ---------------------------------------

namespace
{

std::string entry_key(int i, const char *field)
{
    return std::to_string(i) + field;
}

// The icon the pass made: the map icon whose handle DataVars_55 A holds.
FrameObject *pass_icon(Frames *f)
{
    FrameObject *obj = referred(last_value(f, TYPE_DATAVARS_55, A));
    return alive(obj) && obj->type_id == TYPE_LEVEL_85 ? obj : nullptr;
}

} // namespace

// loadlevel: the icon from entry i of group "levels".
void Frames::event_func_128()
{
    if (!group_play)
        return;
    INI *ini = level_file(this);
    const int i = fast_loops[LOOP_LOADLEVEL].index;
    FrameObject *icon = add_object(create_level_85(91, -66), 0);
    set_value(last(this, TYPE_DATAVARS_55), A, handle(icon));
    auto number = [&](const char *field) {
        return ini != nullptr ? ini->get_value_int("levels", entry_key(i, field), 0) : 0;
    };
    auto text = [&](const char *field) {
        return ini != nullptr ? ini->get_string("levels", entry_key(i, field))
                              : std::string();
    };
    set_value(icon, A, 1.0);
    set_value(icon, D, number("X"));
    set_value(icon, E, number("Y"));
    set_value(icon, I, number("Z"));
    set_value(icon, L, number("state"));
    set_value(icon, M, number("number"));
    set_value(icon, N, number("style"));
    set_value(icon, F, number("dir"));
    set_string(icon, D, plain_value(text("file"), "icon file", ""));
    set_string(icon, E, text("name"));
    set_string(icon, J, text("colour"));
    set_string(icon, I, text("clearcolour"));
    set_value(icon, O, last_value(this, TYPE_DATAGENERAL5_348, U));
    icon->set_blend_color(cell_colour(this, string(icon, J)));
    place_on_grid(this, icon);
    add_unit(this, icon);
}

namespace
{

// The icon's own level file is open in the level INI while the pass reads
// it; an icon without a level (an empty or refused name) reads as a level
// file without keys.
bool icon_level_open(FrameObject *icon)
{
    return icon != nullptr && !string(icon, D).empty();
}

int icon_level_int(Frames *f, FrameObject *icon, const char *key)
{
    return icon_level_open(icon) ? general_int(f, key) : 0;
}

} // namespace

void Frames::event_func_129()
{
    FrameObject *icon = pass_icon(this);
    if (!group_play || icon == nullptr)
        return;
    std::string path;
    if (icon_level_open(icon) &&
        world_path(this, string(icon, D) + ".ld", path, "icon file")) {
        if (INI *ini = level_file(this))
            ini->load_file(path);
    } else {
        set_string(icon, D, "");
    }
    call_script("newid");
}

void Frames::event_func_130()
{
    FrameObject *icon = pass_icon(this);
    if (!group_play || icon == nullptr)
        return;
    const double id = LuaObject::get_int_return(1);
    set_string(icon, E,
               icon_level_open(icon) ? general_string(this, "name") : std::string());
    set_value(icon, U, id);
}

void Frames::event_func_131()
{
    FrameObject *icon = pass_icon(this);
    if (!group_play || icon == nullptr || icon_level_int(this, icon, "leveltype") != 0 ||
        !is_map_level(this))
        return;
    if (save_int(this, world(this), string(icon, D)) == 3) {
        FrameObject *gen4 = last(this, TYPE_DATAGENERAL4_259);
        set_value(gen4, H, value(gen4, H) + 1.0);
    }
}

// loadlevel: a completed level's icon gets its flower.
void Frames::event_func_132()
{
    FrameObject *icon = pass_icon(this);
    if (!group_play || icon == nullptr ||
        save_int(this, world(this) + "_complete", string(icon, D)) != 1)
        return;
    FrameObject *flower =
        add_object(create_flowercenter_267(icon->x, icon->y), icon->layer);
    set_value(flower, H, 1.0);
    set_value(flower, F, 1.0);
    set_value(flower, J, 2.0);
    set_value(flower, Q, 1.0);
    set_value(flower, N, value(icon, U));
    set_string(flower, A, string(icon, I));
    flower->set_layer(0);
    flower->set_visible(false);
}

void Frames::event_func_133()
{
    FrameObject *icon = pass_icon(this);
    if (group_play && icon != nullptr && icon_level_int(this, icon, "leveltype") == 1 &&
        icon_level_int(this, icon, "notcompleteable") == 1)
        set_flag(icon, 14, true);
}

// loadlevel: back to the current level's own file.
void Frames::event_func_134()
{
    if (!group_play || last_value(this, TYPE_DATAEDITOR3_323, O) != 0.0)
        return;
    std::string path;
    if (world_path(this, level_name(this) + ".ld", path, "load"))
        if (INI *ini = level_file(this))
            ini->load_file(path);
}

void Frames::event_func_135()
{
    if (!group_play || last_value(this, TYPE_DATAEDITOR3_323, O) != 1.0)
        return;
    if (INI *ini = level_file(this))
        ini->load_file(TEMP_LEVEL);
}

void Frames::event_func_136()
{
    FrameObject *icon = pass_icon(this);
    if (!group_play || icon == nullptr || general_int(this, "leveltype") != 1)
        return;
    LuaObject::push_int(handle(icon));
    call_script("checkmaplevel");
}

// ---- paths and specials -----------------------------------------------------

void Frames::loop_loadpath_0()
{
    if (!group_play)
        return;
    LuaObject::push_int(fast_loops[LOOP_LOADPATH].index);
    call_script("addpath");
}

void Frames::loop_loadspecials_0()
{
    if (group_play) {
        LuaObject::push_int(fast_loops[LOOP_LOADSPECIALS].index);
        call_script("addspecial");
    }
    // The editor makes the objects itself; play leaves them to the scripts.
    if (!group_editor)
        return;
    const int n = fast_loops[LOOP_LOADSPECIALS].index;
    INI *ini = level_file(this);
    FrameObject *special = add_object(create_specialobject_265(0, 0), 0);
    set_value(special, A, 3.0);
    if (ini != nullptr) {
        set_value(special, D, ini->get_value_int("specials", entry_key(n, "X"), 0));
        set_value(special, E, ini->get_value_int("specials", entry_key(n, "Y"), 0));
        set_string(special, F, ini->get_string("specials", entry_key(n, "data")));
    }
    set_value(special, I, 4.0);
    place_on_grid(this, special);
    add_unit(this, special);
}

// ---- background images ------------------------------------------------------

namespace
{

// The new background image of pass i, at the grid's corner.
FrameObject *new_background_image(Frames *f, int i)
{
    FrameObject *image = f->add_object(create_backgroundimage_242(24, -17), 0);
    const double cell = value(general(f), J);
    if (FrameObject *origin = last(f, TYPE_GAMETOPLEFT_239)) {
        image->set_x(to_int(frame_x(origin) + cell));
        image->set_y(to_int(frame_y(origin) + cell));
    }
    image->set_direction(i, false);
    set_value(last(f, TYPE_DATAVARS_55), A, handle(image));
    set_value(image, O, i - 8);
    set_value(image, A, 1.0);
    return image;
}

FrameObject *pass_image(Frames *f)
{
    FrameObject *obj = referred(last_value(f, TYPE_DATAVARS_55, A));
    return alive(obj) && obj->type_id == TYPE_BACKGROUNDIMAGE_242 ? obj : nullptr;
}

// The three frames of direction i of the background image type from the
// world's "Images\" folder: name_1 to name_3, or name_1 three times when
// there is no third frame.
void load_background_frames(Frames *f, const std::string &name, int i)
{
    Active *image = static_cast<Active *>(pass_image(f));
    if (image == nullptr || plain_value(name, "image name", "").empty())
        return;
    std::string base;
    if (!world_path(f, "Images\\" + name, base, "image name"))
        return;
    const bool three = File::file_exists(base + "_3.png");
    for (int frame = 0; frame < 3; frame++) {
        const std::string file =
            base + "_" + std::to_string(three ? frame + 1 : 1) + ".png";
        image->load(file, 0, i, frame, 0, 0, 0, 0, BLACK_KEY);
    }
}

std::string image_name(Frames *f, int i)
{
    INI *ini = level_file(f);
    return ini != nullptr ? ini->get_string("images", std::to_string(i)) : std::string();
}

} // namespace

void Frames::event_func_125()
{
    const int i = fast_loops[LOOP_LOADIMAGES].index;
    new_background_image(this, i);
    std::string &names = string_to_write(last(this, TYPE_DATAGENERAL5_348), A);
    names += image_name(this, i) + ",";
}

void Frames::event_func_126()
{
    const int i = fast_loops[LOOP_LOADIMAGES].index;
    load_background_frames(this, image_name(this, i), i);
}

// A build flavour that scales the level also scales its images.
void Frames::event_func_97()
{
    if (string(general(this), F) != "m")
        return;
    if (Active *image = static_cast<Active *>(pass_image(this)))
        image->set_scale(float(last_value(this, TYPE_DATASPRITE_252, B)),
                         scale_quality(this));
}

// loadcustomimages: the names come from the comma parser, one per pass.
void Frames::event_func_94()
{
    new_background_image(this, fast_loops[LOOP_LOADCUSTOMIMAGES].index);
}

void Frames::event_func_95()
{
    const int i = fast_loops[LOOP_LOADCUSTOMIMAGES].index;
    StringParser *parser = comma_parser(this);
    if (parser != nullptr)
        load_background_frames(this, parser->get_element(i + 1), i);
}
