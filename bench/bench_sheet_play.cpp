// One pass of the level-play events (the play block of the event pass) over
// levels of 0, 500, 1,000 and 2,000 placed units in the flat view, with
// no-op scripts for every global the pass calls; and one call of the
// per-tick "effects" global as the effect timer makes it (with its wrap).
// Allocations per pass are counted too.
//
// The same pass with a step of the player in every pass, handed to stand-in
// rules that move units and start the turn: some of the level's units
// walking, or one unit pushing a row of others; the moved units ease to
// their new cells while the next passes run.
#include "benchframe.h"
#include "frame.h"
#include "game/spine/access.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "objects/luaext.h"
#include "run.h"

#include "alloc_count.h"

#include <benchmark/benchmark.h>
#include <lauxlib.h>
#include <lua.h>

#include <cstdio>
#include <cstdlib>

namespace
{

enum Letter {
    A = 0,
    B = 1,
    C = 2,
    D = 3,
    E = 4,
    G = 6,
    J = 9,
    K = 10,
    O = 14,
    S = 18,
    V = 21,
    W = 22
};

double &value(int type, Letter l)
{
    return static_frames.instances[type].back->alterables->values[l];
}

void run_lua(const char *code)
{
    if (luaL_dostring(global_state, code) != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(global_state, -1));
        std::exit(1);
    }
}

double lua_number(const char *global)
{
    lua_getglobal(global_state, global);
    const double v = lua_tonumber(global_state, -1);
    lua_pop(global_state, 1);
    return v;
}

void setup_frame()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Frames &frame = bench_frame();
    frame.on_frame_1_init();
    const char *script = R"(
for _, name in ipairs({'command', 'command_auto', 'dolog', 'effects', 'unitcoloureffect',
                       'extrarender', 'updateanimations', 'idleblockcheck', 'poscorrect',
                       'do_mod_hook', 'getuicolour',
                       -- the turn's
                       'doupdate', 'smallclear', 'setunitmap', 'code', 'updateeffecthistory',
                       'fallblock', 'statusblock', 'domaprotation', 'conversion',
                       'levelblock', 'block', 'dolevelconversions', 'mapcursor_setonlevel',
                       'findplayer', 'checkturnsound', 'effectblock', 'diceblock',
                       'shorteffectblock', 'groupcheck', 'destroylevel_do', 'update_cleanup',
                       'newundo', 'animate', 'cleanup', 'cursorcheck'}) do
    _G[name] = function() end
end
)";
    run_lua(script);
    frame.group_editor = 0;
    frame.group_title = 0;
    frame.group_play = 1;
    Alterables *editor = static_frames.instances[TYPE_DATAEDITOR_194].back->alterables;
    editor->set_string(2, "ingame");
    value(TYPE_DATAGENERAL_1, J) = 24.0;
}

// A unit of kind 0 resting on cell (x, y).
FrameObject *add_unit(int x, int y)
{
    FrameObject *u = static_frames.add_object(create_object000_3(x * 24, y * 24), 1);
    u->alterables->values[A] = 1.0;
    u->alterables->values[D] = x;
    u->alterables->values[E] = y;
    u->alterables->values[K] = 0.0;
    u->alterables->values[O] = 30.0;
    u->alterables->values[V] = 20.0;
    return u;
}

// The level holds n units of kind 0 resting on their cells.
void set_units(int n)
{
    Frames &frame = static_frames;
    ObjectList &list = frame.instances[TYPE_OBJECT000_3];
    for (size_t i = 1; i < list.items.size(); i++)
        list.items[i].obj->destroy();
    frame.clean_instances();
    for (int i = 0; i < n; i++)
        add_unit(i % 35, i / 35);
}

void BM_PlayPass(benchmark::State &state)
{
    setup_frame();
    set_units(int(state.range(0)));
    Frames &frame = static_frames;
    frame.handle_frame_1_events();
    size_t before = allocation_count();
    for (auto _ : state)
        frame.handle_frame_1_events();
    state.counters["allocs/pass"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
    set_units(0);
}
BENCHMARK(BM_PlayPass)->Arg(0)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Stand-in rules after the sample's (tools/sample/data/movement.lua):
// "command" takes the step level play hands over, moves units a cell and
// starts the turn (KS_update). A moved unit gets its new cell and its settle
// count V back at 0, as the game gives units it sends to their cells, so the
// motion events ease it there over the next 20 passes. Walkers step one cell
// each move. A pushing row is a row of blocks with a player at each end and
// a free cell beyond each player: the player ahead walks, the one behind
// pushes the blocks into the cell it left, so every move is a push.
const char *const RULES = R"(
bench_moves, bench_pushed, bench_walkers, bench_rows = 0, 0, {}, {}

local function place(unit, x)
    unit.x = x
    local obj = kesh.newObject(unit.handle)
    if obj ~= nil then obj.values[4], obj.values[22] = x, 0 end
end

-- The player steps when the cells ahead hold blocks up to a free cell of
-- the row; those blocks go a cell further.
local function step(row, player, dx)
    local x = player.x + dx
    while row.cells[x] ~= nil and row.cells[x].kind == 'block' do x = x + dx end
    if row.cells[x] ~= nil or x < row.first or x > row.last then return end
    local from = player.x
    bench_pushed = bench_pushed + math.abs(x - from) - 1
    while x ~= from do
        local unit = row.cells[x - dx]
        row.cells[x], row.cells[x - dx] = unit, nil
        place(unit, x)
        x = x - dx
    end
end

function command(direction)
    local dx = direction == 'right' and 1 or direction == 'left' and -1 or 0
    if dx == 0 then return end
    for _, unit in ipairs(bench_walkers) do place(unit, unit.x + dx) end
    for _, row in ipairs(bench_rows) do
        -- The player ahead first, so the one behind finds the cell free.
        local behind, ahead = row.players[1], row.players[2]
        if dx < 0 then behind, ahead = ahead, behind end
        step(row, ahead, dx)
        step(row, behind, dx)
    end
    bench_moves = bench_moves + 1
    KS_update()
end

function bench_walker(handle, x)
    bench_walkers[#bench_walkers + 1] = { handle = handle, x = x }
end

function bench_row(first, last)
    bench_rows[#bench_rows + 1] = { first = first, last = last, cells = {}, players = {} }
end

function bench_rowunit(handle, x, kind)
    local row = bench_rows[#bench_rows]
    local unit = { handle = handle, x = x, kind = kind }
    row.cells[x] = unit
    if kind == 'player' then row.players[#row.players + 1] = unit end
end
)";

void add_walker(FrameObject *unit)
{
    LuaObject::push_int(sheet::handle(unit));
    LuaObject::push_int(unit->alterables->values[D]);
    LuaObject::call_func("bench_walker");
}

// A row on line y of cells 1 to blocks + 4: free, player, the blocks,
// player, free.
void add_pushing_row(int y, int blocks)
{
    LuaObject::push_int(1);
    LuaObject::push_int(blocks + 4);
    LuaObject::call_func("bench_row");
    for (int x = 2; x <= blocks + 3; x++) {
        LuaObject::push_int(sheet::handle(add_unit(x, y)));
        LuaObject::push_int(x);
        LuaObject::push_str(x == 2 || x == blocks + 3 ? "player" : "block");
        LuaObject::call_func("bench_rowunit");
    }
}

// Passes with a step in each, right and left in turn: the direction held on
// the controls with a repeat delay of 0, as a player's input arrives.
void stepping_passes(benchmark::State &state)
{
    Frames &frame = static_frames;
    double *controls = frame.instances[TYPE_DATACONTROLS_202].back->alterables->values;
    value(TYPE_DATAGENERAL3_225, G) = 0.0;
    double direction = 1.0;
    auto pass = [&] {
        controls[B] = direction;
        direction = -direction;
        frame.handle_frame_1_events();
    };
    pass();
    pass();
    const double moves = lua_number("bench_moves"), pushed = lua_number("bench_pushed");
    const size_t before = allocation_count();
    for (auto _ : state)
        pass();
    const double passes = double(state.iterations());
    state.counters["allocs/pass"] =
        benchmark::Counter(double(allocation_count() - before) / passes);
    state.counters["moves/pass"] = (lua_number("bench_moves") - moves) / passes;
    state.counters["pushed/pass"] = (lua_number("bench_pushed") - pushed) / passes;
    int easing = 0;
    ObjectList &list = frame.instances[TYPE_OBJECT000_3];
    for (size_t i = 1; i < list.items.size(); i++)
        easing += list.items[i].obj->alterables->values[V] < 20.0;
    state.counters["easing units"] = easing;
    controls[B] = 0.0;
    set_units(0);
    run_lua("bench_walkers, bench_rows = {}, {}");
}

// A level of n units of which every n / m-th walks a cell each move, there
// and back: the turn each pass, and m units easing to their cells.
void BM_PlayPassMovingUnits(benchmark::State &state)
{
    setup_frame();
    run_lua(RULES);
    const int n = int(state.range(0)), m = int(state.range(1));
    set_units(n);
    ObjectList &list = static_frames.instances[TYPE_OBJECT000_3];
    for (size_t i = 1; i < list.items.size(); i++)
        if ((i - 1) % (n / m) == 0)
            add_walker(list.items[i].obj);
    stepping_passes(state);
}
BENCHMARK(BM_PlayPassMovingUnits)
    ->Args({500, 50})
    ->Args({1000, 100})
    ->Args({2000, 200})
    ->Args({1000, 1000})
    ->Unit(benchmark::kMicrosecond);

// 1,000 resting units and a pushing row of k blocks below them: each move
// one unit pushes the k others a cell while the player at the row's other
// end walks, and those k + 2 ease to their cells.
void BM_PlayPassPushingUnits(benchmark::State &state)
{
    setup_frame();
    run_lua(RULES);
    set_units(1000);
    add_pushing_row(30, int(state.range(0)));
    stepping_passes(state);
}
BENCHMARK(BM_PlayPassPushingUnits)
    ->Arg(3)
    ->Arg(10)
    ->Arg(30)
    ->Unit(benchmark::kMicrosecond);

void BM_EffectsCall(benchmark::State &state)
{
    setup_frame();
    Frames &frame = static_frames;
    for (Letter l : {S, W, O, V})
        value(TYPE_DATAGENERAL_1, l) = 0.0;
    for (auto _ : state) {
        frame.event_func_1821();
        frame.event_func_1822();
    }
}
BENCHMARK(BM_EffectsCall)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
