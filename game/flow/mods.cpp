// Written by hand: mods, Lua files run after the game's own scripts. The
// sheet only lists them and hands each name to the start-up script's
// "addmod" (global mods of "./Data\Lua\") or "addmod_levelpack" (a world's
// "Lua\" folder, when its world file asks for them).
//
// Names come from the data folder and the world file, so before one is put
// into a path it must stay inside its folder; a level-pack mod is never run
// from a world that downloaded levels are stored in.
//
// A mod that fails while it loads is skipped (the start-up script puts back
// the globals it touched): one log line names it and its error, and once the
// listing is through, one timed notice on screen names the mods skipped, in
// the words of the language file ([texts] "modfailed").
//
// The mods of one listing share one bound: once they have held the game
// MODS_SECONDS, the rest are not started; the same notice says how many
// ([texts] "modsskipped").
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "fileops.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/luaext_io.h"
#include "pathguard.h"
#include "platform_thread.h"
#include "quillog.h"

#include <chrono>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

ListObject *file_list(Frames *f)
{
    return last<ListObject>(f, TYPE_LEVELLIST_32);
}

// Line i of the list when it names a mod: it ends in ".lua", compared case
// by case, it is a plain file name, and neither it nor a folder on the way
// from folder (below root) is a link.
bool mod_line(Frames *f, int i, const std::string &root, const std::string &folder,
              std::string &name)
{
    ListObject *list = file_list(f);
    if (list == nullptr || i < 0 || i >= list->get_count())
        return false;
    name = list->get_line(i);
    const std::string suffix = ".lua";
    const std::string tail = name.size() < suffix.size() ? name : name.substr(name.size() - 4);
    if (tail != suffix)
        return false;
    if (!is_plain_relative_name(name)) {
        quillog_line("Skipping mod whose name is no file name: ", name);
        return false;
    }
    std::string path;
    if (!guarded_join_without_links(root, folder + name, path, "mod")) {
        quillog_line("Skipping mod that is reached through a link: ", name);
        return false;
    }
    // A FIFO, a device or a folder would hang or fail the load; the load
    // itself refuses them too (a file may change in between).
    if (!File::file_exists(path)) {
        quillog_line("Skipping mod that is no regular file: ", name);
        return false;
    }
    if (File::get_size(path) > SCRIPT_SIZE_CAP) {
        quillog_line("Skipping mod larger than ", SCRIPT_SIZE_CAP, " bytes: ", name);
        return false;
    }
    return true;
}

// The mods of the current listing that failed to load.
std::vector<std::string> failed_mods;

// The time the current listing's mods have held the game: wall time less
// what the game waited for a processor meanwhile, so a busy machine does
// not skip mods a quiet one loads (each mod's own bounds count so too). A
// mod started before the bound runs under its own bounds (0.8 s, the
// loader's putting back after it), so the listing holds the game at most
// MODS_SECONDS and one mod's bounds more.
const double MODS_SECONDS = 2.0;
double mods_held = 0.0;
int mods_not_started = 0;

void start_listing()
{
    failed_mods.clear();
    mods_held = 0.0;
    mods_not_started = 0;
}

// Whether the listing's mods still have time for the named one; the first
// that has none is logged.
bool time_left_for(const std::string &name)
{
    if (mods_held < MODS_SECONDS)
        return true;
    if (mods_not_started++ == 0)
        quillog_line("Mods took ", MODS_SECONDS, " s: ", name, " and the mods after it are not started");
    return false;
}

// Calls the mod loader with the staged arguments; a mod it answers false
// for is logged and remembered for the notice.
void run_mod(Frames *f, const char *loader, const std::string &name)
{
    const int thread = platform_thread_id();
    const double waited = platform_thread_waited(thread);
    const auto began = std::chrono::steady_clock::now();
    f->call_script(loader);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double now_waited = platform_thread_waited(thread);
    mods_held += waited >= 0.0 && now_waited >= waited ? wall - (now_waited - waited) : wall;
    if (LuaObject::get_ret_count() < 1 || LuaObject::get_bool_return(1))
        return;
    quillog_line("Skipping mod ", name, ": ", LuaObject::get_str_return(2));
    failed_mods.push_back(name);
    LuaObject::forget_mod_out_of_memory(name);
}

// The notice for the mods the listing skipped, if any.
void show_failed_mods(Frames *f)
{
    if (failed_mods.empty() && mods_not_started == 0)
        return;
    INI *lang = last<INI>(f, TYPE_INILANG_270);
    std::string text;
    if (!failed_mods.empty()) {
        text = lang != nullptr ? lang->get_string("texts", "modfailed") : "";
        if (text.empty())
            text = "mod not loaded:";
        for (size_t i = 0; i < failed_mods.size(); i++)
            text += (i == 0 ? " " : ", ") + failed_mods[i];
    }
    if (mods_not_started > 0) {
        std::string more = lang != nullptr ? lang->get_string("texts", "modsskipped") : "";
        if (more.empty())
            more = "more mods not started, the others took too long:";
        text += (text.empty() ? "" : "; ") + more + " " + std::to_string(mods_not_started);
    }
    failed_mods.clear();
    mods_not_started = 0;
    LuaObject::push_str(text);
    f->call_script("timedmessage");
}

const char DATA_FOLDER[] = "./Data\\";
const char WORLDS_FOLDER[] = "./Data\\Worlds\\";

const std::string &world(Frames *f)
{
    return string(last(f, TYPE_DATAGENERAL_1), B);
}

// The worlds of the game itself and the one that holds downloaded levels
// never run level-pack mods.
bool levelpack_world(const std::string &name)
{
    return name != "tuvo" && name != "tuvo_m" && name != "levels";
}

// A world whose folder name could lead out of the worlds folder (to the
// downloaded-level folder, say) has no mods, nor has any world that the
// first test leaves out, however the listing was started.
bool safe_world(const std::string &name)
{
    if (!levelpack_world(name))
        return false;
    if (!is_plain_relative_name(name)) {
        quillog_line("No level-pack mods for a world name that is no folder name: ", name);
        return false;
    }
    // The world folder and its Lua folder are no links (into the
    // downloaded-level folder, say).
    std::string path;
    if (!guarded_join_without_links(WORLDS_FOLDER, name + "\\Lua", path, "mod")) {
        quillog_line("No level-pack mods for a world reached through a link: ", name);
        return false;
    }
    return true;
}

} // namespace

// setupglobalmods: lists the global mods.
void Frames::event_func_284()
{
    ListObject *list = file_list(this);
    if (list == nullptr)
        return;
    list->clear();
    start_listing();
    list->load_file_list("./Data\\Lua\\*.lua");
}

// setupglobalmods: runs each listed file.
void Frames::event_func_285()
{
    if (ListObject *list = file_list(this))
        start_loop(LOOP_MODS, list->get_count());
    show_failed_mods(this);
}

// mods: one listed file per pass.
void Frames::event_func_283()
{
    std::string name;
    if (!mod_line(this, fast_loops[LOOP_MODS].index, DATA_FOLDER, "Lua\\", name) ||
        !time_left_for(name))
        return;
    LuaObject::push_str(name);
    run_mod(this, "addmod", name);
}

// addlevelpackmods: the editor's way in; a game load runs the same test.
void Frames::event_func_548()
{
    if (!group_editor || !levelpack_world(world(this)))
        return;
    INI *map = last<INI>(this, TYPE_INIMAP_86);
    if (map != nullptr && map->get_value_int("general", "mods", 0) == 1)
        start_loop(LOOP_HANDLEMODS, 1);
}

// handlemods: lists the world's mods.
void Frames::event_func_398()
{
    ListObject *list = file_list(this);
    if (list == nullptr)
        return;
    list->clear();
    start_listing();
    const std::string &name = world(this);
    if (!safe_world(name))
        return;
    list->load_file_list("./Data\\Worlds\\" + name + "\\Lua\\*.lua");
}

// handlemods: runs each listed file.
void Frames::event_func_399()
{
    ListObject *list = file_list(this);
    if (list != nullptr && list->get_count() > 0)
        start_loop(LOOP_MODS_LEVELPACK, list->get_count());
    show_failed_mods(this);
}

// mods_levelpack: one listed file per pass.
void Frames::event_func_397()
{
    std::string name;
    const std::string &pack = world(this);
    if (!safe_world(pack) ||
        !mod_line(this, fast_loops[LOOP_MODS_LEVELPACK].index, WORLDS_FOLDER, pack + "\\Lua\\",
                  name) ||
        !time_left_for(name))
        return;
    LuaObject::push_str(name);
    LuaObject::push_str(pack);
    run_mod(this, "addmod_levelpack", name);
}
