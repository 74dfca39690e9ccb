// Written by hand: corrections to the base world's level tree in the pass
// after a map has loaded, the two store achievements of the ending, and the
// mobile flavour's map rules (dimmed counters, its tutorial menus).
#include "game/play/play.h"

#include "objects/ini.h"
#include "objects/luaext.h"
#include "steamimpl.h"

#include <initializer_list>

using namespace sheet;

namespace
{

const std::string &world(Frames *f)
{
    return string(general(f), B);
}

const std::string &level(Frames *f)
{
    return string(general(f), C);
}

// The pass after a map of the base world has loaded.
bool base_map_loaded(Frames *f)
{
    FrameObject *g = general(f);
    return f->group_play && value(g, L) == 2.0 && string(g, B) == string(g, I);
}

// Takes the newest save object, or null if there is none. Callers check before they use it.
INI *save_file(Frames *f)
{
    return static_cast<INI *>(f->instances[TYPE_INISAVE_72].back);
}

// Gives 0 both without a save object and for a level the save has no entry for, so the two look
// the same to callers.
int saved_state(Frames *f, const std::string &item)
{
    INI *save = save_file(f);
    return save != nullptr ? save->get_value_int(world(f), item, 0) : 0;
}

// A level reached on its own map counts as opened in the save.
void open_in_save(Frames *f, const char *name)
{
    INI *save = save_file(f);
    // Raises 0 or 1 to 2 and leaves a higher state alone, so a level saved as 3 is not set back.
    // The world's name is the section and the level's name the key.
    if (base_map_loaded(f) && level(f) == name && save != nullptr && saved_state(f, name) <= 1)
        save->set_value_int(world(f), name, 2);
}

// Leaves one table as an argument for the next call_script. Callers push two, the levels first and
// then their map ids; the tables must be equally long, as entries belong together by position.
void push_table(std::initializer_list<std::string> entries)
{
    LuaObject::push_table_start();
    for (const std::string &e : entries)
        LuaObject::push_str(e);
    LuaObject::push_table_end();
}

// Element n of the map-id text the scripts returned.
std::string map_id(Frames *f, int n)
{
    // Reads what event_func_1910 stored in A, so that handler has to run first in the same pass.
    // Without a parser the id is empty.
    StringParser *comma = comma_parser(f);
    if (comma == nullptr)
        return std::string();
    comma->set(string(last(f, TYPE_DATAVARS_55), A));
    return comma->get_element(n);
}

void unlock(Frames *f, const char *id)
{
    // The mobile flavour "m" has no store achievements, so it returns before the store is asked
    // for.
    if (string(general(f), F) == "m")
        return;
    SteamImpl::Impl *store = SteamImpl::get();
    // The store may be absent or switched off; the game then goes on without the achievement.
    if (store != nullptr && store->is_enabled())
        store->unlock_achievement(id);
}

bool mobile_map(Frames *f)
{
    return f->group_play && world(f) == "tuvo_m" && string(general(f), F) == "m";
}

void set_alpha(Frames *f, int type, int alpha)
{
    each(f, type, [alpha](FrameObject *o) { o->set_alpha(uint8_t(alpha)); });
}

// Alpha 255 is fully opaque. The counter gets its own value, and the icons and the slash share the
// other.
void dim_counters(Frames *f, int counter, int rest)
{
    set_alpha(f, TYPE_HUDCOUNTER_285, counter);
    for (int type : {TYPE_HUDCLEAR_274, TYPE_HUDPRIZE_211, TYPE_HUDBONUS_276})
        set_alpha(f, type, rest);
    if (FrameObject *slash = last(f, TYPE_HUDPRIZECOUNTSLASH_217))
        slash->set_alpha(uint8_t(rest));
}

void count_down_in(Frames *f, const char *menu)
{
    FrameObject *ed = editor_data(f);
    // Counts H down while this menu is the open one, and stops at 0, so whole numbers don't turn
    // negative.
    if (mobile_map(f) && current_menu(f) == menu && value(ed, H) > 0.0)
        value(ed, H) -= 1.0;
}

} // namespace

void Frames::event_func_1907()
{
    if (base_map_loaded(this) && value(general2(this), R) < 4.0 &&
        value(editor_data(this), O) == 0.0 && level(this) == "106level")
        call_script("collapseleveltree");
}

void Frames::event_func_1908()
{
    open_in_save(this, "264level");
}

void Frames::event_func_1909()
{
    open_in_save(this, "304level");
}

void Frames::event_func_1910()
{
    if (!base_map_loaded(this))
        return;
    // The two keys go in by this order and come back as one text, in which map_id(1) belongs to
    // 264level and map_id(2) to 283level. The three rebuilds below depend on that order.
    LuaObject::push_str("264level_mapid");
    LuaObject::push_str("283level_mapid");
    call_script("hack_tuvo_world_langtext");
    set_string(last(this, TYPE_DATAVARS_55), A, LuaObject::get_str_return(1));
}

void Frames::event_func_1911()
{
    if (!base_map_loaded(this) || level(this) != "264level")
        return;
    push_table({"200level", "264level"});
    push_table({"???", map_id(this, 1)});
    call_script("rebuildleveltree");
}

void Frames::event_func_1912()
{
    if (!base_map_loaded(this) || level(this) != "283level")
        return;
    push_table({"200level", "264level", "283level"});
    push_table({"???", map_id(this, 1), map_id(this, 2)});
    call_script("rebuildleveltree");
}

void Frames::event_func_1913()
{
    if (!base_map_loaded(this) || level(this) != "304level")
        return;
    push_table({"200level", "264level", "283level", "304level"});
    // 304level takes "<empty>" in place of a map id, which keeps this table at four entries like
    // the one above it.
    push_table({"???", map_id(this, 1), map_id(this, 2), "<empty>"});
    call_script("rebuildleveltree");
}

void Frames::event_func_1914()
{
    FrameObject *ending = ending_data(this);
    // Reads H where event_func_1915 reads A, the ending's stage. Both wait for one exact tick in
    // B, 5 here and 900 there, so the store isn't asked on each pass.
    if (group_play && value(ending, H) == 3.0 && value(ending, B) == 5.0)
        unlock(this, "TUVO_DONE");
}

void Frames::event_func_1915()
{
    FrameObject *ending = ending_data(this);
    if (group_play && value(ending, A) == 3.0 && value(ending, B) == 900.0)
        unlock(this, "TUVO_END");
}

void Frames::event_func_1916()
{
    if (!base_map_loaded(this) || level(this) != "283level")
        return;
    // Read once before the loop, as the answer is the same for each cursor. It is 0 if the save
    // knows nothing of 327level.
    const int state = saved_state(this, "327level");
    each_of(this, 1, [state](FrameObject *o) {
        // has_alterables is tested first, since the string after it can't be read from an object
        // without them.
        if (!has_alterables(o) || str(o, C) != "cursor")
            return;
        set_string(o, D, "327level");
        set_string(o, E, "whoa");
        val(o, N) = 2.0;
        val(o, L) = state;
        val(o, M) = 0.0;
    });
}

void Frames::event_func_1917()
{
    const double s = value(general3(this), S);
    // Any S but 1 passes, so this also dims when S is 2. event_func_1918 then has to run later in
    // the pass to bring the counters back to 255.
    if (mobile_map(this) && level(this) == "283level" && s != 1.0 &&
        value(editor_data(this), R) == 1.0)
        dim_counters(this, 135, 175);
}

void Frames::event_func_1918()
{
    if (mobile_map(this) && level(this) == "283level" && value(editor_data(this), R) == 1.0 &&
        value(general3(this), S) == 2.0)
        dim_counters(this, 255, 255);
}

void Frames::event_func_1919()
{
    count_down_in(this, "mobile_tuto1");
}

void Frames::event_func_1920()
{
    FrameObject *g2 = general2(this);
    // Opens the second tutorial menu in 106level once play has begun and the listed states are all
    // at 0, so it doesn't open over something else.
    if (!mobile_map(this) || !in_game(this) || level(this) != "106level" ||
        value(general5(this), S) != 0.0 || value(general3(this), S) != 0.0 ||
        value(g2, R) != 0.0 || value(g2, S) != 0.0)
        return;
    FrameObject *editor2 = last(this, TYPE_DATAEDITOR2_241);
    set_value(last(this, TYPE_DATAEDITOR4_352), C, 0.0);
    // Y and the other object's C are set before the script opens the menu, and B and C are cleared
    // after it. event_func_1779 in intro.cpp keeps the same order for the first tutorial.
    set_value(editor2, Y, width);
    LuaObject::push_str("mobile_tuto2");
    call_script("submenu");
    if (FrameObject *c = last(this, TYPE_INTROSELECTOR_193))
        c->set_visible(false);
    if (FrameObject *back = last(this, TYPE_PAUSEMENUBACKGROUND_125))
        back->set_visible(true);
    set_value(editor2, B, 0.0);
    set_value(editor2, C, 0.0);
}

void Frames::event_func_1921()
{
    count_down_in(this, "mobile_tuto2");
}

void Frames::event_func_1922()
{
    FrameObject *g = general(this);
    // Edges are hidden again on each call while S is 2, so one shown in between doesn't stay.
    if (!group_play || string(g, B) != string(g, I) || level(this) != "338level" ||
        value(general3(this), S) != 2.0)
        return;
    each(this, TYPE_EDGE_75, [](FrameObject *o) { o->set_visible(false); });
}
