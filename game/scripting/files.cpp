// Written by hand: the scripts' only file access, always through the sheet's
// own data objects: keys of the five INI files by file key, pointing those
// INI objects at other files, file and folder listings, file tests, the
// general-purpose text list, comma splitting, the tile map, the play log,
// the global strings and the gamepad query.
//
// Every name a script gives is joined into a path through the one path
// guard and must stay in its folder: the data folder for the names the
// game takes relative to its own folder ("Data\..."), the per-user data
// folder for the save and settings files.
#include "generated/frame1_1.h"

#include "fileops.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "game/flow/levelfile.h"
#include "game/presentation/playlog.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "objects/tilemap.h"
#include "pathguard.h"
#include "platform_joystick.h"
#include "quillog.h"
#include "run.h"

#include <cctype>
#include <cstdio>
#include <string>

using namespace sheet;

namespace
{

const char DATA_FOLDER[] = "./Data\\";
// Kept apart by the path conversion, so it is a root of its own.
const char TEMP_FOLDER[] = "./Data\\Temp\\";
const char LANGUAGE_FOLDER[] = "./Data\\Languages\\";

bool starts_with_folder(const std::string &name, const std::string &folder)
{
    return name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0 &&
           (name[folder.size()] == '/' || name[folder.size()] == '\\');
}

// A name relative to the data folder, as KS_savelist takes it.
bool in_data_folder(const std::string &name, std::string &out, const char *what)
{
    if (starts_with_folder(name, "Temp"))
        return guarded_join(TEMP_FOLDER, name.substr(5), out, what);
    return guarded_join(DATA_FOLDER, name, out, what);
}

// in_data_folder for a file that is read and written whole: never a folder.
bool in_data_file(const std::string &name, std::string &out, const char *what)
{
    if (starts_with_folder(name, "Temp"))
        return guarded_join_file(TEMP_FOLDER, name.substr(5), out, what);
    return guarded_join_file(DATA_FOLDER, name, out, what);
}

// Whether a name a script writes to (KS_savelist, an INI file KS_setfile
// opens for KS_store and the save deletions) would be a script the game
// runs: one ending in ".lua" in any letter case, or one inside a "Lua"
// folder (a mod folder), whatever the file. Logged when so. Every file the
// game runs is so named: its own scripts and the mods.
bool names_a_script(const std::string &name, const char *what)
{
    std::string lower = name;
    for (char &c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    bool script = lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".lua") == 0;
    size_t start = 0;
    // The last component too: "Data/Lua" names the mod folder itself.
    for (size_t i = 0; i <= lower.size() && !script; i++) {
        if (i < lower.size() && lower[i] != '/' && lower[i] != '\\')
            continue;
        script = lower.compare(start, i - start, "lua") == 0;
        start = i + 1;
    }
    if (script)
        quillog_repeat("script name refused", what, ": refused the name \"", name, "\": scripts are not written");
    return script;
}

// A name relative to the game's folder, as the scripts give paths to files
// of the data folder ("Data\Worlds\..."); nothing else of the game's folder
// may be reached.
bool in_game_data(const std::string &name, std::string &out, const char *what)
{
    if (!starts_with_folder(name, "Data")) {
        quillog_repeat("not in the data folder", what, ": refused the name \"", name, "\": not in the data folder");
        return false;
    }
    return in_data_folder(name.substr(5), out, what);
}

// The INI objects by the file keys the scripts name them with.
enum class Root { GAME, SAVE, LANGUAGE };
struct IniFile {
    const char *key;
    int type;
    Root root;
};
const IniFile ini_files[] = {
    {"level", TYPE_INILEVELS_159, Root::GAME},  {"world", TYPE_INIMAP_86, Root::GAME},
    {"save", TYPE_INISAVE_72, Root::SAVE},      {"settings", TYPE_INISETTINGS_122, Root::SAVE},
    {"lang", TYPE_INILANG_270, Root::LANGUAGE},
};

// The file key of argument 1, or null when it is none of the five.
const IniFile *ini_file_of_argument()
{
    const std::string key = LuaObject::get_str(1);
    for (const IniFile &file : ini_files)
        if (key == file.key)
            return &file;
    return nullptr;
}

bool ini_path(Root root, const std::string &name, std::string &out)
{
    const char *what = "KS_setfile";
    // The object writes its file back once a script stores into it.
    if (names_a_script(name, what))
        return false;
    switch (root) {
    case Root::GAME:
        return starts_with_folder(name, "Data") ? in_data_file(name.substr(5), out, what)
                                                : in_game_data(name, out, what);
    case Root::SAVE:
        return guarded_join_file(File::get_appdata_directory() + "\\", name, out, what);
    case Root::LANGUAGE:
        return guarded_join_file(LANGUAGE_FOLDER, name, out, what);
    }
    return false;
}

// The INI object of a file key that a script may read and store into: none
// when its last KS_setfile was refused (logged).
INI *script_ini(Frames *f, const IniFile &file, const char *what)
{
    INI *ini = last<INI>(f, file.type);
    if (ini == nullptr || !ini->refused_for_scripts)
        return ini;
    quillog_repeat("file key without a file", what, ": the file key \"", file.key,
                   "\" names no file: its last KS_setfile was refused");
    return nullptr;
}

ListObject *level_list(Frames *f)
{
    return last<ListObject>(f, TYPE_LEVELLIST_32);
}

ListObject *play_log(Frames *f)
{
    return last<ListObject>(f, TYPE_LOGGINGNEW_368);
}

// Queues a table of one result per pass of loop, run count times.
void queue_table(Frames *f, FastLoop loop, int count)
{
    LuaObject::push_return_table_start();
    f->start_loop(loop, count);
    LuaObject::push_return_table_end();
}

} // namespace

void Frames::KS_read_groups()
{
    const IniFile *file = ini_file_of_argument();
    if (file == nullptr)
        return;
    const std::string group = LuaObject::get_str(2), key = LuaObject::get_str(3);
    INI *ini = script_ini(this, *file, "KS_read");
    LuaObject::push_str_return(ini != nullptr ? ini->get_string(group, key) : std::string());
}

// A play from the editor is no game of the player's: nothing of it goes in
// the save, nor in the settings' [savegame] that "continue" opens, whichever
// script asks. True (and logged) for a write kept out so.
static bool kept_from_test_play(Frames *f, const IniFile &file, const std::string &group,
                                const char *call)
{
    const double play = value(last(f, TYPE_DATAEDITOR_194), O);
    if (!(play == 1.0 || play == 2.0))
        return false;
    if (file.type != TYPE_INISAVE_72 && !(file.type == TYPE_INISETTINGS_122 && group == "savegame"))
        return false;
    quillog_repeat("test play keeps the save", call, ": ", file.key, " [", group,
                   "] not written: a test play from the editor keeps the player's files");
    return true;
}

void Frames::KS_store_groups()
{
    const IniFile *file = ini_file_of_argument();
    if (file == nullptr)
        return;
    const std::string group = LuaObject::get_str(2), key = LuaObject::get_str(3);
    const std::string text = LuaObject::get_str(4);
    if (kept_from_test_play(this, *file, group, "KS_store"))
        return;
    if (INI *ini = script_ini(this, *file, "KS_store"))
        ini->set_string(group, key, text);
}

void Frames::KS_setfile_groups()
{
    const IniFile *file = ini_file_of_argument();
    if (file == nullptr)
        return;
    INI *ini = last<INI>(this, file->type);
    std::string path;
    const bool accepted = ini_path(file->root, LuaObject::get_str(2), path);
    if (ini == nullptr)
        return;
    // Refused, the key names no file at all rather than the one before, so
    // no later KS_store lands in that one.
    ini->refused_for_scripts = !accepted;
    if (accepted) {
        ini->links_refused = true;
        ini->load_file(path, false);
    }
}

void Frames::KS_filelist_groups()
{
    ListObject *list = level_list(this);
    if (list == nullptr)
        return;
    list->clear();
    const std::string folder = LuaObject::get_str(1);
    std::string path;
    if (in_game_data(folder + LuaObject::get_str(2), path, "KS_filelist")) {
        list->load_file_list(path);
        set_string(list, A, "./" + folder);
    }
    queue_table(this, LOOP_FILELIST, list->get_count());
}

void Frames::KS_dirlist_groups()
{
    ListObject *list = level_list(this);
    if (list == nullptr)
        return;
    list->clear();
    const std::string pattern = LuaObject::get_str(1);
    std::string path;
    if (in_game_data(pattern, path, "KS_dirlist")) {
        list->load_dir_list(path);
        // "[.]" and "[..]" are not sub-folders.
        list->delete_line(0);
        list->delete_line(0);
        set_string(list, B, "./" + pattern.substr(0, pattern.size() - 1));
    }
    queue_table(this, LOOP_DIRLIST, list->get_count());
}

void Frames::KS_findfile_groups()
{
    std::string path;
    if (in_game_data(LuaObject::get_str(1), path, "KS_findfile") && File::file_readable(path))
        LuaObject::push_bool_return(1);
    LuaObject::push_bool_return(0);
}

void Frames::KS_savelist_groups()
{
    ListObject *list = level_list(this);
    const std::string name = LuaObject::get_str(1);
    std::string path;
    if (list != nullptr && !names_a_script(name, "KS_savelist") &&
        in_data_file(name, path, "KS_savelist"))
        list->save_file(path, File::Links::REFUSE);
}

void Frames::KS_resetlist_groups()
{
    if (ListObject *list = level_list(this))
        list->clear();
}

static const IniFile &save_file()
{
    return ini_files[2];
}

void Frames::KS_deletesave_group_groups()
{
    if (kept_from_test_play(this, save_file(), LuaObject::get_str(1), "KS_deletesave_group"))
        return;
    if (INI *save = script_ini(this, save_file(), "KS_deletesave_group"))
        save->delete_group(LuaObject::get_str(1));
}

void Frames::KS_deletesave_item_groups()
{
    if (kept_from_test_play(this, save_file(), LuaObject::get_str(1), "KS_deletesave_item"))
        return;
    INI *save = script_ini(this, save_file(), "KS_deletesave_item");
    if (save == nullptr)
        return;
    const std::string group = LuaObject::get_str(1);
    save->delete_item(group, LuaObject::get_str(2));
}

void Frames::KS_log_groups()
{
    FrameObject *log_state = last(this, TYPE_DATALOG_230);
    if (!group_play || value(log_state, C) != 1.0 || value(log_state, B) != 0.0)
        return;
    start_loop(LOOP_GETTIMESTAMP, 1);
    ListObject *log = play_log(this);
    if (log == nullptr)
        return;
    const std::string type = LuaObject::get_str(1), event = LuaObject::get_str(2);
    const std::string details = LuaObject::get_str(3);
    FrameObject *g = last(this, TYPE_DATAGENERAL_1);
    log->add_line(string(log_state, B) + "," + string(log_state, D) + "," +
                  string(log_state, C) + "," + type + "," + event + "," + string(g, C) + ":" +
                  string(g, D) + "," + details);
}

void Frames::KS_resetlog_groups()
{
    ListObject *log = play_log(this);
    if (!group_play || log == nullptr)
        return;
    log->clear();
    log->add_line(PLAY_LOG_HEADER);
}

void Frames::KS_savelog_groups()
{
    if (group_play)
        write_play_log(this);
}

void Frames::KS_getprint_groups()
{
    // The print capture of the bridge captures nothing.
    std::fputs(("Lua get_print_str: " + LuaObject::get_print_str() + "\n").c_str(), stdout);
    LuaObject::push_str_return("");
}

void Frames::KS_parsestring_groups()
{
    StringParser *parser = comma_parser(this);
    if (parser != nullptr)
        parser->set(LuaObject::get_str(1));
    const int count = parser != nullptr ? parser->get_count() : 0;
    LuaObject::push_return_table_start();
    if (count > 0)
        start_loop(LOOP_KS_PARSESTRING, count);
    LuaObject::push_return_table_end();
}

void Frames::KS_loadtilemap_groups()
{
    std::string path;
    TileMap *map = last<TileMap>(this, TYPE_TILEMAP_0);
    if (map != nullptr && in_game_data(LuaObject::get_str(1), path, "KS_loadtilemap")) {
        map->load_file(path);
        if (refuse_large_map(map, path))
            tell_player(this, "maptoolarge");
    }
}

void Frames::KS_getglobalstr_groups()
{
    const double n = LuaObject::get_int(1) - 1.0;
    // The frame holds 256 (positions from 0, truncated toward zero); any
    // other index, NaN included, reads the empty text.
    if (global_strings != nullptr && n > -1.0 && n < 256.0)
        LuaObject::push_str_return(global_strings->values[to_int(n)]);
    else
        LuaObject::push_str_return("");
}

void Frames::KS_profilefound_groups()
{
    if (!is_joystick_attached(1)) {
        LuaObject::push_nil_return();
        LuaObject::push_str_return("");
        return;
    }
    LuaObject::push_bool_return(1);
    LuaObject::push_str_return(get_joystick_name(1));
}
