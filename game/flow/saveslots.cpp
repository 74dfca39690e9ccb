// Written by hand: the save slots. A slot button remembers the slot in the
// global save file and loads the slot's file; "checksaveslot" then either
// opens a started slot or asks whether to watch the intro of a new one;
// "opensaveslot" mends a broken level tree and covers the screen, and the
// title's answer runs "loadgame", which hands the world, the level tree
// and the play time of the slot to the scripts and the data holders.
//
// Every file goes through the save INI object, which writes a whole file
// beside the old one and renames it over, so a failed or cut-off write
// leaves the previous file as it was, and which copies a file that did not
// read cleanly aside before replacing it. A damaged slot opens (its level
// tree mended) and says so, rather than asking about the intro of a new one.
#include "generated/frame1_1.h"
#include "game/flow/saveslots.h"

#include "fileops.h"
#include "game/spine/access.h"
#include "media.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "quillog.h"
#include "stringcommon.h"

#include <string>

using namespace sheet;

std::string sheet::global_save_path()
{
    return File::get_appdata_directory() + "\\tu.vo";
}

std::string sheet::slot_save_path(double slot)
{
    return File::get_appdata_directory() + "\\" + fast_dtoa(slot) + "tu.vo";
}

bool sheet::editor_play(Frames *f)
{
    const double kind = last_value(f, TYPE_DATAEDITOR_194, O);
    return kind == 1.0 || kind == 2.0;
}

namespace
{

// The level a slot whose level tree is lost starts from, and its id.
const char DEFAULT_TREE[] = "106level";
const char DEFAULT_TREE_ID[] = "map";

INI *save_file(Frames *f)
{
    return last<INI>(f, TYPE_INISAVE_72);
}

FrameObject *general(Frames *f)
{
    return last(f, TYPE_DATAGENERAL_1);
}

const std::string &main_world(Frames *f)
{
    return string(general(f), I);
}

const std::string &world(Frames *f)
{
    return string(general(f), B);
}

int saved_int(Frames *f, const std::string &group, const char *item)
{
    INI *save = save_file(f);
    return save == nullptr ? 0 : save->get_value_int(group, item, 0);
}

std::string saved_text(Frames *f, const std::string &group, const char *item)
{
    INI *save = save_file(f);
    return save == nullptr ? std::string() : save->get_string(group, item);
}

// "0level" of the main world's group: above 0 once the slot was started.
int slot_started(Frames *f)
{
    return saved_int(f, main_world(f), "0level");
}

// A slot file that did not read cleanly may hold progress the content
// lacks: it is never taken for a new slot, whose intro question would
// clear the main world's group. Its old bytes are kept beside it by the
// first write.
bool slot_damaged(Frames *f)
{
    INI *save = save_file(f);
    return save != nullptr && save->file_damaged();
}

void play_sound(Frames *f, const char *name)
{
    media.play_name(name, -1, to_int(last_value(f, TYPE_DATAGENERAL3_225, F)), 0, 0, 0);
}

// The elements of a comma list as one table argument, one pass of the
// loop staging each.
void stage_list(Frames *f, StringParser *parser, FastLoop loop, const std::string &list)
{
    parser->set(list);
    LuaObject::push_table_start();
    f->start_loop(loop, parser->get_count());
    LuaObject::push_table_end();
}

void stage_element(Frames *f, FastLoop loop)
{
    if (StringParser *parser = comma_parser(f))
        LuaObject::push_str(parser->get_element(f->fast_loops[loop].index + 1));
}

// A play time read back from a slot; a damaged file may hold any number,
// and a count the timer never meets would never wrap.
int saved_time(Frames *f, const char *item, int limit)
{
    const int v = saved_int(f, world(f), item);
    if (v >= 0 && (limit < 0 || v < limit))
        return v;
    quillog_line("Save slot: ", item, " out of range (", v, "), using 0");
    return 0;
}

// Whether the scripts' world has level-pack mods of its own to run.
bool runs_levelpack_mods(const std::string &name)
{
    return name != "tuvo" && name != "tuvo_m" && name != "levels";
}

} // namespace

void Frames::loop_savelastslot_0()
{
    event_func_551();
    INI *save = save_file(this);
    if (save == nullptr)
        return;
    const double slot = last_value(this, TYPE_DATAGENERAL2_153, W);
    // The global file's group is always "tuvo", whatever the main world.
    save->set_value_int("tuvo", "lastslot", to_int(slot));
    // Leaving the global file writes it.
    save->load_file(slot_save_path(slot));
}

void Frames::loop_checksaveslot_0()
{
    if (!group_title)
        return;
    if (slot_started(this) > 0 || slot_damaged(this))
        start_loop(LOOP_OPENSAVESLOT, 1);

    if (!group_title || slot_started(this) != 0 || slot_damaged(this))
        return;
    play_sound(this, "confirm_short");
    FrameObject *editor2 = last(this, TYPE_DATAEDITOR2_241);
    set_value(editor2, H, 1.0);
    set_value(editor2, C, 0.0);
    LuaObject::push_str("watchintro");
    call_script("submenu");
    set_string(last(this, TYPE_DATAEDITOR4_352), I, "yes");
    set_value(editor2, B, 0.0);
}

void Frames::loop_opensaveslot_0()
{
    if (!group_title)
        return;
    INI *save = save_file(this);
    const std::string &main = main_world(this);
    const bool damaged = slot_damaged(this);
    if (save != nullptr && (slot_started(this) > 0 || damaged) &&
        saved_text(this, main, "leveltree").empty()) {
        save->set_string(main, "leveltree", DEFAULT_TREE);
        save->set_string(main, "leveltree_id", DEFAULT_TREE_ID);
        if (!damaged) {
            LuaObject::push_str("error: leveltree broken. using default level.");
            call_script("timedmessage");
        }
    }
    if (damaged) {
        const bool kept = save->keep_damaged_copy();
        quillog_line("Save slot ", save->filename, " is damaged; ",
                     kept ? "its old file is kept" : "no copy of it could be kept");
        LuaObject::push_str(kept ? "error: save file damaged. a copy was kept beside it."
                                 : "error: save file damaged. no copy could be kept, so "
                                   "it is not written.");
        call_script("timedmessage");
    }

    if (!group_title)
        return;
    set_string(general(this), B, main_world(this));

    if (!group_title)
        return;
    FrameObject *g = general(this);
    set_value(g, S, 1.0);
    set_value(g, T, 4.0);
    set_value(g, O, 5.0);
    set_value(last(this, TYPE_DATAGENERAL3_225), T, 1.0);
    play_sound(this, "confirm");
    start_loop(LOOP_TRANSITION, 1);
    set_value(last(this, TYPE_DATAEDITOR2_241), H, 1.0);
    set_value(last(this, TYPE_DATAGENERAL4_259), C, 0.0);
}

void Frames::loop_loadgame_0()
{
    group_play = 1;

    call_script("worldinit");

    INI *map = last<INI>(this, TYPE_INIMAP_86);
    if (runs_levelpack_mods(world(this)) && map != nullptr &&
        map->get_value_int("general", "mods", 0) == 1)
        start_loop(LOOP_HANDLEMODS, 1);

    call_script("firstlevel");

    // The scripts may have changed the world; the slot's group is the one
    // current now.
    const std::string tree = saved_text(this, world(this), "leveltree");
    StringParser *parser = comma_parser(this);
    if (!tree.empty() && parser != nullptr) {
        parser->set(tree);
        set_string(general(this), C, parser->get_last_element());
        stage_list(this, parser, LOOP_STORELEVELTREE, tree);
        stage_list(this, parser, LOOP_STORELEVELTREE_ID,
                   saved_text(this, world(this), "leveltree_id"));
        call_script("storeleveltree");
    }

    set_value(last(this, TYPE_DATAGENERAL3_225), D, saved_time(this, "time", -1));
    set_value(last(this, TYPE_DATAGENERAL4_259), N, saved_time(this, "time_frames", 60));

    group_play = 0;
}

void Frames::loop_storeleveltree_0()
{
    stage_element(this, LOOP_STORELEVELTREE);
}

void Frames::loop_storeleveltree_id_0()
{
    stage_element(this, LOOP_STORELEVELTREE_ID);
}
