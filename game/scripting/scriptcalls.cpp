// Written by hand: the call frame every script-callable function shares,
// the sheet's loop starts by loop, and KS_loop, which starts a fast loop by
// the name a script gives.
#include "generated/frame1_1.h"

#include "game/presentation/effectbudget.h"
#include "objects/luaext.h"

#include <algorithm>
#include <boost/unordered_map.hpp>
#include <string>

#ifdef WUVOLO_EVENT_RECORD
bool (*group_hook)(Frames *frame, void (Frames::*group)()) = nullptr;
bool (*loop_hook)(Frames *frame, FastLoop loop) = nullptr;
#endif

int Frames::run_script_function(lua_State *state, void (Frames::*group)())
{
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

int within_effect_budget(Frames *f, const DynamicLoop &loop, int count)
{
    for (const EffectLoop &e : EFFECT_LOOPS)
        if (loop.running == &f->fast_loops[e.loop].running) {
            const int room = std::max(effects::room(f), 0);
            return std::min(count, room / e.per_pass);
        }
    return count;
}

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
    run_loop(loop, within_effect_budget(this, loop, count));
}
