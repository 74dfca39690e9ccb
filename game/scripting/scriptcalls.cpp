// Written by hand: the call frame every script-callable function shares,
// the sheet's loop starts by loop, and KS_loop, which starts a fast loop by
// the name a script gives.
#include "generated/frame1_1.h"

#include "objects/luaext.h"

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
    int count = loop_count(LuaObject::get_int(2));
    run_loop(loop, count);
}
