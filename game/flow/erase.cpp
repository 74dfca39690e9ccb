// Written by hand: erasing progress from the save files, always through the
// save INI object: a whole slot ("erase"), a custom world in the current slot
// ("erase_custom"), one custom level in all three slots
// ("erase_custom_single") and the records the scripts declare erasable
// ("erase_saveslot_custom").
//
// Every erasure deletes groups and items in the INI object's content, never
// in the file's text. The items of an erased group go with it, and since
// every object attached to a file shares one content, any save of that file
// that is still pending writes it without them.
#include "generated/frame1_1.h"

#include "fileops.h"
#include "game/spine/access.h"
#include "media.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "pathguard.h"
#include "quillog.h"
#include "stringcommon.h"

#include <algorithm>
#include <string>

using namespace sheet;

namespace
{

// The groups of a world's progress in a slot: its level states, then the
// prize, clear, bonus and completion records.
const char *const WORLD_GROUPS[] = {"", "_prize", "_clears", "_bonus", "_complete"};
// The per-level records of a custom world, each with its own "total".
const char *const SINGLE_LEVEL_GROUPS[] = {"_converts_single", "_end_single",
                                           "_done_single"};

INI *save_ini(Frames *f)
{
    return last<INI>(f, TYPE_INISAVE_72);
}

ListObject *line_list(Frames *f)
{
    return last<ListObject>(f, TYPE_LEVELLIST_32);
}

FrameObject *erase_state(Frames *f)
{
    return last(f, TYPE_DATAGENERAL5_348);
}

std::string main_world(Frames *f)
{
    return string(f, TYPE_DATAGENERAL_1, I);
}

std::string save_folder()
{
    return File::get_appdata_directory() + "\\";
}

// Slot n's file: "0tu.vo" to "2tu.vo" in the save folder.
std::string slot_file(double n)
{
    return save_folder() + fast_dtoa(n) + "tu.vo";
}

std::string current_slot_file(Frames *f)
{
    return slot_file(last_value(f, TYPE_DATAGENERAL2_153, W));
}

// The slot button whose handle DataGeneral4_259 M holds, while it lives.
FrameObject *pressed_slot_button(Frames *f)
{
    return owner_of_type(last_value(f, TYPE_DATAGENERAL4_259, M),
                         TYPE_EDITOREDITORBUTTON_206);
}

void play_burn(Frames *f)
{
    media.play_name("burn1", -1, to_int(last_value(f, TYPE_DATAGENERAL3_225, F)), 0, 0,
                    0);
}

// How many names a "_converts" list holds: its "total", a count read from a
// file, so never more passes than the group has items.
int listed_count(INI *save, const std::string &list)
{
    return std::min(save->get_value_int(list, "total", 0), save->get_item_count(list));
}

// Deletes the group that entry index of a "_converts" list names. A missing
// entry names nothing: it must not take the items above the first group
// header with it.
void delete_listed_group(INI *save, const std::string &list, int index)
{
    const std::string name = save->get_string(list, fast_itoa(index));
    if (!name.empty())
        save->delete_group(name);
}

template <size_t N>
void delete_groups(INI *save, const std::string &world, const char *const (&suffixes)[N])
{
    for (const char *suffix : suffixes)
        save->delete_group(world + suffix);
}

// Deletes every group that world's "_converts" list names, one pass of loop
// each, then the list.
void delete_converts(Frames *f, INI *save, const std::string &world, FastLoop loop)
{
    f->start_loop(loop, listed_count(save, world + "_converts"));
    save->delete_group(world + "_converts");
}

// Clears a level's mark in a counted group and takes one off its "total".
void clear_counted(INI *save, const std::string &group, const std::string &level)
{
    if (save->get_value_int(group, level, 0) <= 0)
        return;
    save->set_value_int(group, level, 0);
    save->set_value_int(group, "total", save->get_value_int(group, "total", 0) - 1);
}

bool erase_safety_on(Frames *f)
{
    return f->group_erase1 || f->group_erase2;
}

// The first erase-safety group stays on only in the "debug" build flavour;
// there the erasure is also written at once and the line copy is tidied.
bool debug_erase(Frames *f)
{
    return f->group_erase1 != 0;
}

} // namespace

void Frames::loop_erase_0()
{
    FrameObject *button = pressed_slot_button(this);
    INI *save = save_ini(this);
    if (!group_title || button == nullptr || save == nullptr)
        return;
    // The button's text comes from the menu scripts.
    std::string path;
    if (!guarded_join(save_folder(), string(button, A) + ".vo", path, "erase"))
        return;
    save->load_file(path);
    const std::string world = main_world(this);
    delete_groups(save, world, WORLD_GROUPS);
    delete_converts(this, save, world, LOOP_ERASE_CONVERTS);
    // Switching back writes the erased slot file.
    save->load_file(save_folder() + "tu.vo");
}

void Frames::loop_erase_converts_0()
{
    INI *save = save_ini(this);
    if (!group_title || pressed_slot_button(this) == nullptr || save == nullptr)
        return;
    delete_listed_group(save, main_world(this) + "_converts",
                        fast_loops[LOOP_ERASE_CONVERTS].index);
}

void Frames::loop_erase_custom_0()
{
    INI *save = save_ini(this);
    if (save == nullptr)
        return;
    const std::string name = string(this, TYPE_DATAEDITOR3_323, C);
    const std::string slot = current_slot_file(this);
    // The main world's progress is no pack's to erase.
    if (name == main_world(this))
        quillog_line("Erase: the main world \"", name, "\" is no level pack, kept");
    if (!name.empty() && name != "levels" && name != main_world(this)) {
        save->load_file(slot);
        delete_groups(save, name, WORLD_GROUPS);
        delete_groups(save, name, SINGLE_LEVEL_GROUPS);
        delete_converts(this, save, name, LOOP_ERASE_CONVERTS_CUSTOM);
    }
    save->load_file(slot);
    play_burn(this);
}

void Frames::loop_erase_converts_custom_0()
{
    if (INI *save = save_ini(this))
        delete_listed_group(save, string(this, TYPE_DATAEDITOR3_323, C) + "_converts",
                            fast_loops[LOOP_ERASE_CONVERTS_CUSTOM].index);
}

void Frames::loop_erase_custom_single_0()
{
    const std::string &level = string(this, TYPE_DATAEDITOR3_323, C);
    if (!level.empty() && string(this, TYPE_DATAGENERAL_1, B) != main_world(this))
        start_loop(LOOP_ERASE_CUSTOM_SINGLE_SLOT, 3);
}

void Frames::loop_erase_custom_single_slot_0()
{
    INI *save = save_ini(this);
    if (save == nullptr)
        return;
    save->load_file(slot_file(fast_loops[LOOP_ERASE_CUSTOM_SINGLE_SLOT].index));
    const std::string level = string(this, TYPE_DATAEDITOR3_323, C);
    const std::string world = string(this, TYPE_DATAGENERAL_1, B);
    if (!level.empty()) {
        save->set_value_int(world, level, 0);
        save->set_value_int(world, level + "_intro", 0);
        save->set_value_int(world + "_complete", level, 0);
        // The clears count stays as it is.
        save->set_value_int(world + "_clears", level, 0);
        const std::string prizes = world + "_prize";
        const int won = save->get_value_int(prizes, level, 0);
        if (won >= 1) {
            save->set_value_int(prizes, "total",
                                save->get_value_int(prizes, "total", 0) - won);
            save->set_value_int(prizes, level, 0);
        }
        clear_counted(save, world + "_bonus", level);
        for (const char *suffix : SINGLE_LEVEL_GROUPS)
            clear_counted(save, world + suffix, level);
    }
    save->load_file(current_slot_file(this));
}

void Frames::loop_erase_saveslot_custom_0()
{
    INI *save = save_ini(this);
    ListObject *lines = line_list(this);
    if (!erase_safety_on(this) || save == nullptr || lines == nullptr)
        return;
    const std::string slot = current_slot_file(this);
    // The groups offered are those of the slot's file, and the deletions go
    // to the same file: the object holds it, its pending changes written.
    save->load_file(slot);
    if (save->needs_save())
        save->save_file();
    lines->clear();
    lines->load_file(slot);
    FrameObject *state = erase_state(this);
    set_value(state, D, 0.0);
    set_value(state, E, 0.0);
    const int count = lines->get_count();
    start_loop(LOOP_ESC_LIST, count);
    if (debug_erase(this)) {
        start_loop(LOOP_ESC_CLEAN, count);
        save->save_file();
    }
    lines->clear();
    set_value(state, D, 0.0);
    set_value(state, E, 0.0);
}

void Frames::loop_esc_list_0()
{
    ListObject *lines = line_list(this);
    if (!erase_safety_on(this) || lines == nullptr)
        return;
    const std::string &line = lines->get_line(fast_loops[LOOP_ESC_LIST].index);
    if (line.empty() || line.front() != '[' || line.back() != ']')
        return;
    set_value(erase_state(this), D, 0.0);
    start_loop(LOOP_ESC_CHECK, 1);
}

void Frames::loop_esc_check_0()
{
    ListObject *lines = line_list(this);
    INI *save = save_ini(this);
    if (!erase_safety_on(this) || lines == nullptr || save == nullptr)
        return;
    const int i = fast_loops[LOOP_ESC_LIST].index;
    LuaObject::push_str(lines->get_line(i));
    call_script("checkerasesafety");
    const bool erase = script_truth() == Truth::TRUE;
    set_value(erase_state(this), D, erase ? 1.0 : 0.0);
    if (!erase)
        return;
    save->delete_group(LuaObject::get_str_return(2));
    if (debug_erase(this))
        lines->set_line(i, "");
}

// Drops the emptied header lines from the line copy, E counting them; the
// file itself was changed through the save object.
void Frames::loop_esc_clean_0()
{
    ListObject *lines = line_list(this);
    FrameObject *state = erase_state(this);
    if (!erase_safety_on(this) || lines == nullptr || !has_alterables(state))
        return;
    const int i = fast_loops[LOOP_ESC_CLEAN].index - to_int(val(state, E));
    if (i < 0 || i >= lines->get_count() || !lines->get_line(i).empty())
        return;
    lines->delete_line(i);
    val(state, E) += 1.0;
}
