// Written by hand: the main world's map level "106level" carries its
// tutorial hints as level content (tagged units, texts and letters, control
// icons, special objects). Loop "tuvo_map_hardcoded", run at the end of
// every level load, removes them once the level has been started before.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "objects/ini.h"

#include <cstdint>
#include <string>

using namespace sheet;

namespace
{

constexpr int LEVEL_OBJECTS = 0;
constexpr const char *MAP_LEVEL = "106level";
// The trigger-once words of the loop's six removals, one each.
constexpr int FIRST_WORD = 31;

// The trigger-once rule of a removal whose conditions hold now.
bool first_tick(Frames *f, int removal)
{
    return acts_once(f, FIRST_WORD + removal);
}

// The main world's map, started before: the save slot's "_intro" key,
// which loop "new" sets after the load that runs this loop.
bool started_map(Frames *f)
{
    FrameObject *general = last(f, TYPE_DATAGENERAL_1);
    const std::string &world = string(general, B);
    if (world != string(general, I) || string(general, C) != MAP_LEVEL)
        return false;
    INI *save = last<INI>(f, TYPE_INISAVE_72);
    return save != nullptr &&
           save->get_value(world, std::string(MAP_LEVEL) + "_intro") >= 1.0;
}

bool pause_menu_open(Frames *f)
{
    bool open = false;
    each_alive(
        f, TYPE_PAUSEMENUBACKGROUND_125, [](FrameObject *o) { return shown(o); },
        [&](FrameObject *) { open = true; });
    return open;
}

template <class Test> bool any_of_type(Frames *f, int type, Test test)
{
    bool found = false;
    each_alive(f, type, test, [&](FrameObject *) { found = true; });
    return found;
}

bool any_of_type(Frames *f, int type)
{
    return any_of_type(f, type, [](FrameObject *) { return true; });
}

template <class Test> void destroy_all(Frames *f, int type, Test test)
{
    each_alive(f, type, test, [](FrameObject *o) { o->destroy(); });
}

// Selects the living units of the level-object list tagged so (string 3);
// false when there is none.
bool select_tagged(Frames *f, const char *tag)
{
    bool found = false;
    QualifierList &units = f->qualifiers[LEVEL_OBJECTS];
    for (int n = 0; n < units.count; n++) {
        ObjectList &list = *units.lists[n];
        select_all(list);
        narrow(list, [&](FrameObject *o) {
            const bool tagged = alive(o) && has_alterables(o) && str(o, C) == tag;
            found = found || tagged;
            return tagged;
        });
    }
    return found;
}

bool in_game_text(FrameObject *o, Letter tag)
{
    return str(o, tag) == "InGame";
}

} // namespace

// Each removal tests the play flag, the map case and its own condition
// before its trigger-once word, so a pass where one of them fails leaves
// the word as it was.
void Frames::loop_tuvo_map_hardcoded_0()
{
    auto may = [this](int removal, auto condition) {
        return group_play && started_map(this) && condition() &&
               first_tick(this, removal);
    };
    const struct {
        int removal;
        const char *tag;
    } tagged[] = {{0, "control_move"}, {1, "control_enter"}};
    for (const auto &t : tagged)
        if (may(t.removal, [&] { return select_tagged(this, t.tag); }))
            for_each(qualifiers[LEVEL_OBJECTS], foreach_instance_remove_hardcoded,
                     &Frames::foreach_remove_hardcoded_32768_2_0);
    auto text = [](FrameObject *o) { return in_game_text(o, B); };
    if (may(2, [&] { return any_of_type(this, TYPE_HUDCUSTOMTEXT_319, text); }))
        destroy_all(this, TYPE_HUDCUSTOMTEXT_319, text);
    auto letter = [](FrameObject *o) { return in_game_text(o, A); };
    if (may(3, [&] { return any_of_type(this, TYPE_LETTER_49, letter); }))
        destroy_all(this, TYPE_LETTER_49, letter);
    // The control icons are the main world's own: a renamed main world
    // keeps them.
    auto all = [](FrameObject *) { return true; };
    if (may(4, [&] {
            return string(this, TYPE_DATAGENERAL_1, B) == "tuvo" &&
                   !pause_menu_open(this) && any_of_type(this, TYPE_CONTROLICON_254);
        }))
        destroy_all(this, TYPE_CONTROLICON_254, all);
    if (may(5, [&] {
            return !pause_menu_open(this) && any_of_type(this, TYPE_SPECIALOBJECT_265);
        }))
        destroy_all(this, TYPE_SPECIALOBJECT_265, all);
}
