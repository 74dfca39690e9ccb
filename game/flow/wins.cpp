// Written by hand: what a won level leaves in the save slot. "win" and
// "win_single" mark the level won and count the prize of its map area,
// "mapclearcheck" clears the area once it holds enough prizes,
// "mapcompletecheck" marks a map complete when all its levels are won (and
// repairs a slot whose area lost its clear record), and "mark_levelwin"
// with "mark_levelwin_proper" keep a ring of records of won shared levels
// by their level code. Every writer tests the state or record first, so a
// second win counts nothing again.
#include "generated/frame1_1.h"

#include "game/flow/saveslots.h"
#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "pathguard.h"
#include "stringcommon.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

const char WORLDS[] = "./Data\\Worlds\\";
const char RING[] = "levels_won";
constexpr int WON = 3;
constexpr size_t CODE_LENGTH = 9;

FrameObject *general(Frames *f)
{
    return last(f, TYPE_DATAGENERAL_1);
}

const std::string &world(Frames *f)
{
    return string(general(f), B);
}

const std::string &level(Frames *f)
{
    return string(general(f), C);
}

// The map level whose area the current level belongs to.
const std::string &area(Frames *f)
{
    return string(general(f), E);
}

INI *save_file(Frames *f)
{
    return last<INI>(f, TYPE_INISAVE_72);
}

INI *level_file(Frames *f)
{
    return last<INI>(f, TYPE_INILEVELS_159);
}

// Slot keys: no slot object reads 0 and takes no writes.
int slot_int(Frames *f, const std::string &group, const std::string &key)
{
    INI *save = save_file(f);
    return save != nullptr ? save->get_value_int(group, key, 0) : 0;
}

void set_slot_int(Frames *f, const std::string &group, const std::string &key, int v)
{
    if (INI *save = save_file(f))
        save->set_value_int(group, key, v);
}

void add_to_slot(Frames *f, const std::string &group, const std::string &key)
{
    set_slot_int(f, group, key, slot_int(f, group, key) + 1);
}

void set_slot_text(Frames *f, const std::string &group, const std::string &key,
                   const std::string &text)
{
    if (INI *save = save_file(f))
        save->set_string(group, key, text);
}

int level_general_int(Frames *f, const char *key)
{
    INI *ini = level_file(f);
    return ini != nullptr ? ini->get_value_int("general", key, 0) : 0;
}

// Opens level base's data file of the current world in the level file
// object; false (nothing opened) when world or base would lead outside the
// worlds folder: both come from the scripts.
bool open_level_file(Frames *f, const std::string &base)
{
    std::string path;
    if (!guarded_join(WORLDS, world(f) + "\\" + base + ".ld", path, "mapclearcheck"))
        return false;
    if (INI *ini = level_file(f))
        ini->load_file(path);
    return true;
}

// The current level won and the prize of its area counted, once: a level
// already at state 3 keeps its counts.
bool mark_level_won(Frames *f)
{
    const std::string &w = world(f);
    if (slot_int(f, w, level(f)) > 2)
        return false;
    set_slot_int(f, w, level(f), WON);
    add_to_slot(f, w + "_prize", area(f));
    add_to_slot(f, w + "_prize", "total");
    return true;
}

void debug_line(Frames *f, const std::string &line)
{
    if (ListObject *list = last<ListObject>(f, TYPE_DEBUGLIST_11))
        list->add_line(line);
}

double &counter(Frames *f, Letter letter)
{
    return value(last(f, TYPE_DATAVARS_55), letter);
}

// The five figures of a shared-level record, in record order.
constexpr Letter RECORD[] = {L, O, M, N, P};

std::string record_text(FrameObject *d3)
{
    std::string text;
    for (Letter l : RECORD) {
        if (!text.empty())
            text += ',';
        text += fast_dtoa(value(d3, l));
    }
    return text;
}

// Element n of the comma parser as a number; empty or missing reads 0.
double element_number(StringParser *parser, int n)
{
    const std::string &text = parser->get_element(n);
    return fast_atof(text.data(), text.data() + text.size());
}

// Ring slot s is about to take a new record: every level code that points
// at it loses its item, so a later win of that code starts a record of its
// own instead of merging into the newcomer's. Codes are the 9-character
// keys; slot numbers, "current" and "total" are shorter.
void evict_slot(INI *save, const std::string &slot)
{
    if (save->get_string(RING, slot).empty() || save->data == nullptr)
        return;
    auto group = save->data->find(RING);
    if (group == save->data->end())
        return;
    std::vector<std::string> evicted;
    for (const auto &item : group->second)
        if (item.first.size() == CODE_LENGTH && item.second == slot)
            evicted.push_back(item.first);
    for (const std::string &key : evicted)
        save->delete_item(RING, key);
}

} // namespace

void Frames::loop_win_0()
{
    FrameObject *g = general(this);
    FrameObject *g2 = last(this, TYPE_DATAGENERAL2_153);
    if (!group_play)
        return;
    if (value(g, C) == 0.0 && last_value(this, TYPE_DATAEDITOR_194, O) == 0.0 &&
        mark_level_won(this)) {
        counter(this, A) = slot_int(this, world(this) + "_prize", area(this));
        set_value(g2, R, 1.0);
        start_loop(LOOP_MAPCLEARCHECK, 1);
    }
    // Where leaving the won level leads: the scripts decide, by the level's
    // custom parent (read each time: a script call may change it).
    auto parent = [this]() -> const std::string & {
        return string(this, TYPE_DATAEDITOR2_241, A);
    };
    if (!group_play)
        return;
    if (parent().empty()) {
        call_script("uplevel");
        set_string(g2, A, LuaObject::get_str_return(1));
    }
    if (!group_play)
        return;
    if (!parent().empty() && parent() != "<win>") {
        LuaObject::push_str(parent());
        call_script("handlecustomparent");
        set_string(g2, A, LuaObject::get_str_return(1));
    }
    if (!group_play)
        return;
    if (parent() == "<win>") {
        LuaObject::push_str("<win>");
        call_script("handlecustomparent");
        set_string(g2, A, std::string());
    }
    if (!group_play)
        return;
    if (!parent().empty() && parent() != "<win>" && world(this) != string(g, I) &&
        !editor_play(this))
        set_slot_text(this, world(this), "Previous", string(g2, A));
}

void Frames::loop_win_single_0()
{
    if (!group_play)
        return;
    if (value(general(this), C) == 0.0 && slot_int(this, world(this), level(this)) <= 2 &&
        last_value(this, TYPE_DATAGENERAL4_259, Z) == 0.0)
        mark_level_won(this);
}

void Frames::loop_mapclearcheck_0()
{
    if (!group_play)
        return;
    // An area whose map level cannot be opened has no unlock count, so it
    // is never cleared.
    const bool opened = open_level_file(this, area(this));
    if (!group_play)
        return;
    counter(this, B) = opened ? level_general_int(this, "unlockcount") : 0;
    if (!group_play)
        return;
    const double prizes = counter(this, A), needed = counter(this, B);
    const std::string &w = world(this);
    if (prizes >= needed && needed > 0.0 && slot_int(this, w, area(this)) <= 2) {
        set_value(last(this, TYPE_DATAGENERAL2_153), T, 1.0);
        set_slot_int(this, w, area(this), WON);
        set_slot_int(this, w + "_clears", area(this), 1);
        add_to_slot(this, w + "_clears", "total");
        counter(this, A) += 1.0;
    }
    if (!group_play)
        return;
    open_level_file(this, level(this));
}

void Frames::loop_mapcompletecheck_0()
{
    if (!group_play)
        return;
    counter(this, A) = 0.0;
    counter(this, B) = 0.0;
    if (!group_play)
        return;
    select_all(instances[TYPE_LEVEL_85]);
    for_each(instances[TYPE_LEVEL_85], foreach_instance_mapcompletecheck,
             &Frames::foreach_mapcompletecheck_32769_2_0);
    if (!group_play)
        return;
    select_all(instances[TYPE_SPECIALOBJECT_265]);
    for_each(instances[TYPE_SPECIALOBJECT_265], foreach_instance_mapcompletecheck_special,
             &Frames::foreach_mapcompletecheck_special_32769_2_0);
    if (!group_play)
        return;
    const std::string w = world(this);
    if (counter(this, A) > 0.0 && counter(this, B) > 0.0 &&
        counter(this, B) >= counter(this, A)) {
        set_value(last(this, TYPE_DATAGENERAL4_259), J, 1.0);
        set_slot_int(this, w + "_complete", level(this), 1);
        start_loop(LOOP_MAPACHIEVEMENTCHECK, 1);
    }
    if (!group_play)
        return;
    debug_line(this, fast_dtoa(counter(this, B)) + "/" + fast_dtoa(counter(this, A)));
    if (!group_play)
        return;
    // A slot whose area has its prizes but no clear record is repaired.
    const int needed = level_general_int(this, "unlockcount");
    if (needed > 0 && counter(this, B) >= needed &&
        slot_int(this, w + "_clears", level(this)) == 0) {
        set_slot_int(this, w, level(this), WON);
        set_slot_int(this, w + "_clears", level(this), 1);
        add_to_slot(this, w + "_clears", "total");
        const double total = slot_int(this, w + "_clears", "total");
        each(this, TYPE_HUDCLEARCOUNT_275,
             [total](FrameObject *o) { set_value(o, A, total); });
        debug_line(this, "hello");
        LuaObject::push_str("area clear inconsistency detected - updating");
        call_script("timedmessage");
    }
}

void Frames::loop_mark_levelwin_0()
{
    if (!group_play)
        return;
    INI *ini = level_file(this);
    const std::string code =
        ini != nullptr ? ini->get_string("general", "levelcode") : "";
    if (code.size() != CODE_LENGTH)
        return;
    set_string(last(this, TYPE_DATAGENERAL4_259), C, code);
    FrameObject *d3 = last(this, TYPE_DATA3D_366);
    set_string(d3, A, record_text(d3));
    if (!group_play)
        return;
    start_loop(LOOP_MARK_LEVELWIN_PROPER, 1);
    debug_line(this, "sad");
}

void Frames::loop_mark_levelwin_proper_0()
{
    INI *save = save_file(this);
    FrameObject *d3 = last(this, TYPE_DATA3D_366);
    if (!group_play || save == nullptr)
        return;
    // Started by name the code may be anything: only a level code may
    // become a key beside the slot numbers, "current" and "total".
    const std::string code = string(this, TYPE_DATAGENERAL4_259, C);
    if (code.size() != CODE_LENGTH)
        return;
    if (save->get_string(RING, "current").empty()) {
        save->set_value_int(RING, "current", 0);
        save->set_value_int(RING, "total", 0);
    }
    if (!group_play)
        return;
    if (save->get_string(RING, code).empty())
        evict_slot(save, fast_itoa(save->get_value_int(RING, "current", 0)));
    if (!group_play)
        return;
    if (!save->get_string(RING, code).empty()) {
        // A level recorded before: each figure keeps the larger of the two.
        const std::string slot = fast_itoa(save->get_value_int(RING, code, 0));
        if (StringParser *parser = comma_parser(this)) {
            parser->set(save->get_string(RING, slot));
            int n = 1;
            for (Letter l : RECORD)
                set_value(d3, l, std::max(value(d3, l), element_number(parser, n++)));
        }
        set_string(d3, A, record_text(d3));
        save->set_string(RING, slot, string(d3, A));
        return;
    }
    if (!group_play)
        return;
    const int current = save->get_value_int(RING, "current", 0);
    const int total = save->get_value_int(RING, "total", 0);
    save->set_string(RING, fast_itoa(current), string(d3, A));
    save->set_value_int(RING, code, current);
    const double size = value(d3, Q);
    const int next = size == 0.0 ? 0 : to_int(std::fmod(current + 1.0, size));
    save->set_value_int(RING, "current", next);
    save->set_value_int(RING, "total", std::max(next, total));
}
