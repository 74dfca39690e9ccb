// Written by hand: the call frame every script-callable function shares,
// the sheet's loop starts by loop, and KS_loop, which starts a fast loop by
// the name a script gives.
#include "generated/frame1_1.h"

#include "game/flow/levelfile.h"
#include "game/presentation/effectbudget.h"
#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "objects/tilemap.h"
#include "quillog.h"

#include <algorithm>
#include <boost/unordered_map.hpp>
#include <string>

using namespace sheet;

#ifdef WUVOLO_EVENT_RECORD
bool (*group_hook)(Frames *frame, void (Frames::*group)()) = nullptr;
bool (*loop_hook)(Frames *frame, FastLoop loop) = nullptr;
#endif

namespace
{

// What a call from a script into the game costs of the script's instruction
// budget, and what a pass of a loop it started by name costs (a pass runs a
// whole group of events). With them the sample's longest call counts about
// 64,000 of the 20 million, and the whole way from the title to the map's
// first picture 500,000; a script that calls the game without end is
// stopped after 20,000 calls.
constexpr uint64_t CALL_COST = 1000;
constexpr uint64_t PASS_COST = 10000;

} // namespace

int Frames::run_script_function(lua_State *state, void (Frames::*group)())
{
    LuaObject::charge(CALL_COST);
    // A Lua error in the group unwinds through here as an exception; the
    // save state's destructor then puts the bookkeeping back.
    LuaObject::SaveState save;
    LuaObject::pre_func_call(&save, state);
#ifdef WUVOLO_EVENT_RECORD
    if (group_hook == nullptr || !group_hook(this, group))
        (this->*group)();
#else
    (this->*group)();
#endif
    return LuaObject::post_func_call(&save);
}

void Frames::start_loop(FastLoop loop, int count)
{
#ifdef WUVOLO_EVENT_RECORD
    if (loop_hook != nullptr && loop_hook(this, loop)) {
        run_loop(DynamicLoop{[](void *) {}, &fast_loops[loop].running, &fast_loops[loop].index},
                 count);
        return;
    }
#endif
    run_loop(DynamicLoop{loop_rows[loop].callback, &fast_loops[loop].running,
                         &fast_loops[loop].index},
             count);
}

namespace
{

// The loops a script may start by name whose passes make effect objects,
// with the most one pass makes (a ring of petals holds at least nine). A
// start by name runs no more whole passes than the effect budget has room
// for, however large the count: a count of 2^31 - 1 costs what a full
// budget does.
struct EffectLoop {
    FastLoop loop;
    int per_pass;
};
constexpr EffectLoop EFFECT_LOOPS[] = {
    {LOOP_INFINITYPARTS, 1},        {LOOP_BLOBSY, 2},
    {LOOP_FLOWER_PETALS, 1},        {LOOP_FLOWER_PETALLAYERS, 9},
    {LOOP_ENDING_DONE_PARTICLE, 1}, {LOOP_ENDING_DONE_SUBBLOB, 1},
    {LOOP_GATEEFFECT, 1},           {LOOP_PARTICLES, 1},
    {LOOP_LEVELNUMBER, 1},          {LOOP_LEVELSUBTITLE, 1},
    {LOOP_LEVELNAME, 1},
};

const EffectLoop *effect_of(Frames *f, const DynamicLoop &loop)
{
    for (const EffectLoop &e : EFFECT_LOOPS)
        if (loop.running == &f->fast_loops[e.loop].running)
            return &e;
    return nullptr;
}

// The map the walks read; without one they take the largest room the
// editor makes, as the level loads do.
int map_width(Frames *f)
{
    TileMap *map = last<TileMap>(f, TYPE_TILEMAP_0);
    return map != nullptr ? std::max(map->get_layer_width(0), 0) : LARGEST_ROOM_WIDTH;
}
int map_height(Frames *f)
{
    TileMap *map = last<TileMap>(f, TYPE_TILEMAP_0);
    return map != nullptr ? std::max(map->get_layer_height(0), 0) : LARGEST_ROOM_HEIGHT;
}
int map_layers(Frames *f)
{
    TileMap *map = last<TileMap>(f, TYPE_TILEMAP_0);
    return map != nullptr ? std::max(map->get_layer_count(), 0) : LARGEST_ROOM_LAYERS;
}

// Entries of a group of the level file a pass reads one of: no more than
// the group holds, nor than the map can show.
int level_entries(Frames *f, const char *group)
{
    INI *ini = last<INI>(f, TYPE_INILEVELS_159);
    if (ini == nullptr || !ini->has_group(group))
        return 0;
    return std::min(ini->get_item_count(group), map_cells(last<TileMap>(f, TYPE_TILEMAP_0)));
}

int list_lines(Frames *f)
{
    ListObject *list = last<ListObject>(f, TYPE_LEVELLIST_32);
    return list != nullptr ? list->get_count() : 0;
}

int parser_elements(Frames *f)
{
    StringParser *parser = comma_parser(f);
    return parser != nullptr ? parser->get_count() : 0;
}

// The loops a script may start by name whose passes each take one column,
// row or layer of the map, one entry of the level file or one line or
// element of a list: a start by name runs no more passes than there are of
// those, since the passes beyond read what is not there. Every other loop
// started by name, but those that make effects, pays PASS_COST of the
// script's budget for each pass.
struct WalkLoop {
    FastLoop loop;
    int (*most)(Frames *);
};
const WalkLoop WALK_LOOPS[] = {
    {LOOP_X, map_width},
    {LOOP_EDITORX, map_width},
    {LOOP_GRIDX, map_width},
    {LOOP_CREATESELECTIONRECT_X, map_width},
    {LOOP_Y, map_height},
    {LOOP_EDITORY, map_height},
    {LOOP_GRIDY, map_height},
    {LOOP_CREATESELECTIONRECT_Y, map_height},
    {LOOP_EDITORZ, map_layers},
    {LOOP_LOADL, [](Frames *f) { return level_entries(f, "levels"); }},
    {LOOP_LOADLEVEL, [](Frames *f) { return level_entries(f, "levels"); }},
    {LOOP_LOADP, [](Frames *f) { return level_entries(f, "paths"); }},
    {LOOP_LOADPATH, [](Frames *f) { return level_entries(f, "paths"); }},
    {LOOP_LOADSPECIALS, [](Frames *f) { return level_entries(f, "specials"); }},
    {LOOP_ICONCHANGES, [](Frames *f) { return level_entries(f, "icons"); }},
    {LOOP_LOADIMAGES,
     [](Frames *f) { return std::min(level_entries(f, "images"), MOST_BACKGROUND_IMAGES); }},
    // One pass per list of changed names, at least the first.
    {LOOP_CHANGETILES_LISTS,
     [](Frames *f) { return std::max(1, level_entries(f, "tiles")); }},
    // One pass per level load.
    {LOOP_CHANGES, [](Frames *) { return 1; }},
    {LOOP_CTILE, parser_elements},
    {LOOP_KS_PARSESTRING, parser_elements},
    {LOOP_ENDINGFLOWERS, list_lines},
    {LOOP_FILELIST, list_lines},
    {LOOP_DIRLIST, list_lines},
};

// However large what they walk has grown (a list a script adds to every
// tick), the walks started by name run at most this many passes in all in
// one tick: twenty times the sample's longest list (45 lines), fourteen
// times the widest room, and within the bridge's queue (2,048 values), so
// a walk that hands back a value a pass never overflows it.
constexpr int WALK_PASSES_PER_TICK = 1024;
int walk_tick = -1;
int walk_passes = 0;

// The passes a walk started by name may run in this tick, of the count it
// asks for and the most it can take; the passes are taken from the tick's.
int walk_passes_now(Frames *f, const std::string &name, int count, int most)
{
    if (walk_tick != f->update_count) {
        walk_tick = f->update_count;
        walk_passes = 0;
    }
    const int wanted = std::min(count, most);
    const int passes = std::min(wanted, WALK_PASSES_PER_TICK - walk_passes);
    if (passes < wanted)
        quillog_repeat("KS_loop walk cut", "KS_loop: \"", name, "\" runs ",
                       std::max(passes, 0), " of ", wanted, " passes: walks by name run ",
                       WALK_PASSES_PER_TICK, " passes a tick");
    walk_passes += std::max(passes, 0);
    return passes;
}

const WalkLoop *walk_of(Frames *f, const DynamicLoop &loop)
{
    for (const WalkLoop &w : WALK_LOOPS)
        if (loop.running == &f->fast_loops[w.loop].running)
            return &w;
    return nullptr;
}

// The body of the innermost loop a script started by name that pays per
// pass; a start within one of its passes puts it back when it ends.
void (*paid_body)(void *) = nullptr;

void paid_pass(void *frame)
{
    LuaObject::charge(PASS_COST);
    paid_body(frame);
}

struct PaidLoop {
    void (*outer)(void *);
    explicit PaidLoop(void (*body)(void *)) : outer(paid_body) { paid_body = body; }
    ~PaidLoop() { paid_body = outer; }
    PaidLoop(const PaidLoop &) = delete;
    PaidLoop &operator=(const PaidLoop &) = delete;
};

} // namespace

void Frames::KS_loop_groups()
{
    if (loops == nullptr)
        return;
    std::string name = LuaObject::get_str(1);
    // ASCII capitals only: bytes of multi-byte characters stay as they are.
    for (char &c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    auto &table = *static_cast<boost::unordered_map<std::string, DynamicLoop> *>(loops);
    auto found = table.find(name);
    if (found == table.end())
        return;
    const DynamicLoop &loop = found->second;
    // Set before the count is read: a bad count leaves the loop marked
    // running, as the sheet's own starts would.
    *loop.running = true;
    const int count = loop_count(LuaObject::get_int(2));
    if (const EffectLoop *effect = effect_of(this, loop)) {
        run_loop(loop, std::min(count, std::max(effects::room(this), 0) / effect->per_pass));
        return;
    }
    if (const WalkLoop *walk = walk_of(this, loop)) {
        run_loop(loop, walk_passes_now(this, name, count, walk->most(this)));
        return;
    }
    PaidLoop paid(loop.callback);
    run_loop(DynamicLoop{paid_pass, loop.running, loop.index}, count);
}
