#include "luaext.h"

#include "luaext_gate.h"
#include "luaext_io.h"
#include "luaext_pattern.h"
#include "luaext_proxy.h"
#include "frameobject.h"
#include "frameservices.h"
#include "mutex.h"
#include "objects/tilemap.h"
#include "platform.h"
#include "platform_display.h"
#include "platform_thread.h"
#include "quillog.h"
#include "runstate.h"
#include "saturate.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <ctime>
#include <set>
#include <unordered_map>
#include <vector>
#include <pthread.h>
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

extern const unsigned char lua_script_embed[];
extern const unsigned int lua_script_embed_size;

lua_State *global_state = nullptr;
lua_State *LuaObject::lua_state = nullptr;

namespace
{

// Made before the state; the collector thread and the frame update share it.
Mutex gc_mutex;
void *gc_thread = nullptr;
std::atomic<bool> gc_stopping{false};
bool gc_mutex_locked_from_mainthread = false;

struct CommandQueue {
    ParameterCommand slots[LuaObject::QUEUE_SIZE];
    uint32_t count = 0;
    // Tables opened and not yet closed by the staged values.
    int depth = 0;
    // Whether a table mark was staged since the queue was last pushed.
    bool tables = false;
};

CommandQueue commands;
CommandQueue ret_commands;
int32_t ret_count = 0;
int32_t arg_count = 0;
int32_t func_depth = 0;

const char *const error_tail = "\nPlease report this to the developers.";

// Every call into the scripts from the game (a global by name, the
// bootstrap, the finalisers of an update) runs under an instruction budget
// counted by a hook, so no script can hold the tick: past the limit, or as
// soon as a quit is pending, the hook raises an error in the script. The
// sample's longest call runs about 3,000 instructions (the bootstrap about
// 2,000, the whole way from the title to the map's first picture 44,000);
// the limit is thousands of times that, and a script that never returns
// still reaches it in a fraction of a second. Calls a script makes back
// into the game, and the scripts those call, share the budget of the call
// that began it.
const uint64_t DEFAULT_INSTRUCTION_LIMIT = 20000000;
// Instructions between two calls of the hook while nothing is stopped;
// once a script is stopped, every instruction raises the error again, so no
// pcall (in a loop or not) keeps it going.
const int HOOK_STEP = 1000;
// The time bounds of one outermost call, for the work the instruction
// count does not see (native calls, long single instructions). The
// processor time the calling thread spends is the main bound: the sample's
// longest call (the first menu after the title) takes under 0.1 s of it
// however busy the machine, where on a loaded machine it has taken 0.35 s
// of wall time.
// The wall-clock bound is the backstop for a call that waits rather than
// works: a script that never returns still hands the tick back within a
// second. It does not count the time the thread waited for a processor
// (the scheduler says how long), so a call is not stopped for a machine so
// busy that it barely runs, up to CALL_WALL_LIMIT_SECONDS in all. A mod's
// file gets bounds of its own, and the mod loader more to put back what
// the mod changed.
const double CALL_SECONDS = 0.5;
const double CALL_WALL_SECONDS = 0.8;
const double CALL_WALL_LIMIT_SECONDS = 3.0;
// Once a call's wall time is past a bound, how often it reads its
// processor and waiting times (system calls, not for every hook step).
const double CPU_LOOK_SECONDS = 0.005;
// After a quit, the scripts of the exit sequence (which may save) run to
// their end within this time; a tick's scripts stop at once.
const double EXIT_SECONDS = 0.25;
// A call that runs this long looks at the window between hook steps, so a
// close is seen while the tick is held.
const double CLOSE_LOOK_SECONDS = 0.05;

enum class Stop { NONE, LIMIT, TIME, WALL, QUIT };

uint64_t instruction_limit = DEFAULT_INSTRUCTION_LIMIT;
uint64_t instructions_total = 0;
uint64_t largest_call = 0;
// Outermost entries into the scripts in progress: 0 or 1, more only while a
// script calls back into the game and the game into the scripts.
int entry_depth = 0;
uint64_t call_used = 0;
// Within a frame update (set by the update's bracket below).
bool updating = false;
Stop stop = Stop::NONE;
bool every_instruction = false;
// The clock of the outermost call: started at its first hook step or native
// charge, so the many short calls of a tick never read it.
double call_started = 0.0;
double cpu_started = 0.0;
double last_cpu_look = 0.0;
// The thread's time waited for a processor at the call's start (negative:
// not read; the watchdog's reading serves then).
double wait_started = -1.0;
double last_wait_look = 0.0;
double last_close_look = 0.0;
// When a quit was first seen (0: none yet), and whether the exit sequence
// runs.
double quit_seen = 0.0;
bool exiting = false;
// The mod loader's fresh budget is given once per outermost call.
bool fresh_budget_given = false;

double now_seconds()
{
    // The coarse clock is a few nanoseconds and a few milliseconds fine,
    // far finer than the bounds it measures.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double cpu_seconds(clockid_t clock)
{
    timespec ts;
    if (clock_gettime(clock, &ts) != 0)
        return 0.0;
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The processor time of the thread that runs the scripts (the main
// thread, or the collector's for finalisers), readable by the watchdog.
std::atomic<clockid_t> script_clock{CLOCK_THREAD_CPUTIME_ID};
std::atomic<int> script_thread{0};

void note_script_thread()
{
    clockid_t clock;
    if (pthread_getcpuclockid(pthread_self(), &clock) == 0)
        script_clock.store(clock, std::memory_order_relaxed);
    script_thread.store(platform_thread_id(), std::memory_order_relaxed);
}

void count_hook(lua_State *L, lua_Debug *);

// A count hook costs a call on every VM instruction, a tenth of a short
// call's time, and nearly every call is short. So the hook is set only
// once a call has run for a while: a watchdog thread looks every
// WATCH_SECONDS and sets it for a call it finds still running at its next
// look (at once when a quit is pending). Lua allows lua_sethook from
// another thread or a signal (its own interpreter sets it from SIGINT). The
// budget therefore counts a call's instructions from its first few
// milliseconds on; the native work charged to it counts from the start.
// A call still running past its bound (one VM instruction can take long: a
// concatenation of long strings, a table of a million fields) gets the hook
// on every instruction, so the clock is read at the next one; so does every
// call while a quit is pending.
const double WATCH_SECONDS = 0.002;
std::atomic<bool> hook_set{false};
std::atomic<int> hook_step{HOOK_STEP};
std::atomic<bool> watch_enabled{true};
std::atomic<bool> watch_stopping{false};
void *watch_thread = nullptr;
// When the watchdog first saw the call of a serial running: the call's
// start to a look's step, without a clock read on the call path.
std::atomic<double> watch_start_time{0.0};
std::atomic<double> watch_start_cpu{0.0};
std::atomic<unsigned> watch_start_serial{0};
// The script thread's time waited for a processor, read at the watchdog's
// second look at a call (only calls that run a while cost the reading).
std::atomic<double> watch_wait_base{-1.0};
std::atomic<unsigned> watch_wait_serial{0};

// The wall time of a call less what its thread waited for a processor
// since base (negative: unknown, the wall time counts whole).
double working_wall(double wall, double base, int thread)
{
    if (base < 0.0)
        return wall;
    const double waited = platform_thread_waited(thread);
    return waited < base ? wall : wall - (waited - base);
}

void set_hook(lua_State *L, int step)
{
    if (instruction_limit == 0) {
        lua_sethook(L, nullptr, 0, 0);
        hook_set.store(false);
    } else {
        hook_set.store(true);
        hook_step.store(step);
        lua_sethook(L, count_hook, LUA_MASKCOUNT, step);
    }
}

// Plain loads and stores on the call path (no locked instruction: a short
// call is a few dozen nanoseconds). Should the watchdog set the hook just
// as a call ends, the hook stays until the next call's end takes it away.
void clear_hook(lua_State *L)
{
    if (hook_set.load(std::memory_order_relaxed)) {
        hook_set.store(false, std::memory_order_relaxed);
        lua_sethook(L, nullptr, 0, 0);
    }
}

// Only the main thread counts the serial up.
void step_serial()
{
    const unsigned serial = platform_script_serial.load(std::memory_order_relaxed);
    platform_script_serial.store(serial + 1, std::memory_order_relaxed);
}

int watch_func(void *)
{
    unsigned last = 0;
    unsigned hurried = 0;
    while (!watch_stopping.load()) {
        platform_sleep(WATCH_SECONDS);
        const unsigned serial = platform_script_serial.load();
        const double now = now_seconds();
        const clockid_t clock = script_clock.load(std::memory_order_relaxed);
        if (serial != last) {
            watch_start_time.store(now, std::memory_order_relaxed);
            watch_start_cpu.store(cpu_seconds(clock), std::memory_order_relaxed);
            watch_start_serial.store(serial, std::memory_order_release);
        }
        const bool running = (serial & 1u) != 0 && watch_enabled.load();
        const int thread = script_thread.load(std::memory_order_relaxed);
        if (running && serial == last && watch_wait_serial.load() != serial) {
            watch_wait_base.store(platform_thread_waited(thread), std::memory_order_relaxed);
            watch_wait_serial.store(serial, std::memory_order_release);
        }
        const bool quit = platform_quit_pending() || platform_close_requested();
        const double wall = now - watch_start_time.load(std::memory_order_relaxed);
        // Past a bound, the call gets the hook on every instruction; a call
        // that is only slow for a busy machine is left at the usual step.
        const double base = watch_wait_serial.load() == serial
                                ? watch_wait_base.load(std::memory_order_relaxed)
                                : -1.0;
        const bool past =
            running && (wall > CALL_WALL_LIMIT_SECONDS ||
                        (wall > CALL_WALL_SECONDS &&
                         working_wall(wall, base, thread) > CALL_WALL_SECONDS) ||
                        (wall > CALL_SECONDS &&
                         cpu_seconds(clock) - watch_start_cpu.load(std::memory_order_relaxed) >
                             CALL_SECONDS));
        if (running && serial != hurried && (quit || past)) {
            hurried = serial;
            hook_set.store(true);
            hook_step.store(1);
            lua_sethook(global_state, count_hook, LUA_MASKCOUNT, 1);
        } else if (running && serial == last && !hook_set.exchange(true)) {
            hook_step.store(HOOK_STEP);
            lua_sethook(global_state, count_hook, LUA_MASKCOUNT, HOOK_STEP);
        }
        last = serial;
    }
    return 0;
}

void stop_watch_thread()
{
    watch_stopping.store(true);
    if (watch_thread != nullptr) {
        platform_wait_thread(watch_thread);
        watch_thread = nullptr;
    }
    watch_stopping.store(false);
}

// A child of fork has no watchdog: its first call starts one.
void forget_watch_thread_in_child()
{
    watch_thread = nullptr;
}

void start_watch_thread()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        RunState::call_on_exit(stop_watch_thread);
        std::atexit(stop_watch_thread);
        pthread_atfork(nullptr, nullptr, forget_watch_thread_in_child);
    }
    watch_thread = platform_start_thread(watch_func, "QuillrunWatch", nullptr);
}

std::string limit_text()
{
    if (stop == Stop::TIME)
        return "it ran past 0.5 s of processor time";
    if (stop == Stop::WALL)
        return "it ran past 0.8 s";
    return "it ran past " + std::to_string(instruction_limit) + " instructions";
}

std::string stop_text()
{
    if (stop == Stop::QUIT)
        return "script stopped: the game is quitting";
    return "script stopped: " + limit_text();
}

void raise_stop(lua_State *L, int level)
{
    luaL_where(L, level);
    const std::string text = stop_text();
    lua_pushlstring(L, text.data(), text.size());
    lua_concat(L, 2);
    lua_error(L);
}

// Whether the call has spent more than its bound of processor time; read
// at most every CPU_LOOK_SECONDS (the processor time is never more than
// the wall time, so a call is looked at only once its wall time is past
// the bound).
bool cpu_past_bound(double now, double wall)
{
    if (now - last_cpu_look < CPU_LOOK_SECONDS)
        return false;
    last_cpu_look = now;
    const double cpu = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    if (cpu_started < 0.0) {
        // The watchdog's reading at its first sight of the call; a call it
        // never saw counts its whole wall time.
        const unsigned serial = platform_script_serial.load(std::memory_order_relaxed);
        cpu_started = watch_start_serial.load(std::memory_order_acquire) == serial
                          ? watch_start_cpu.load(std::memory_order_relaxed)
                          : cpu - wall;
    }
    return cpu - cpu_started > CALL_SECONDS;
}

// Whether the call has taken more than its bound of wall time, less the
// time its thread waited for a processor; read as cpu_past_bound is.
bool wall_past_bound(double now, double wall)
{
    if (wall > CALL_WALL_LIMIT_SECONDS)
        return true;
    if (now - last_wait_look < CPU_LOOK_SECONDS)
        return false;
    last_wait_look = now;
    double base = wait_started;
    const unsigned serial = platform_script_serial.load(std::memory_order_relaxed);
    if (base < 0.0 && watch_wait_serial.load(std::memory_order_acquire) == serial)
        base = watch_wait_base.load(std::memory_order_relaxed);
    return working_wall(wall, base, platform_thread_id()) > CALL_WALL_SECONDS;
}

// Counts n instructions' worth of work against the call's budget; true
// once the script is to stop.
bool spend(uint64_t n)
{
    call_used += n;
    instructions_total += n;
    if (stop != Stop::NONE)
        return true;
    const double now = now_seconds();
    if (call_started == 0.0) {
        // The watchdog's first sight of this call, where it has had one.
        const unsigned serial = platform_script_serial.load(std::memory_order_relaxed);
        const bool seen = watch_start_serial.load(std::memory_order_acquire) == serial;
        call_started = seen ? watch_start_time.load(std::memory_order_relaxed) : now;
        // Read only for a call that runs past a bound: most calls are short,
        // and the clock is a system call.
        cpu_started = seen ? watch_start_cpu.load(std::memory_order_relaxed) : -1.0;
        last_cpu_look = 0.0;
        last_wait_look = 0.0;
    }
    if (now - call_started > CLOSE_LOOK_SECONDS && now - last_close_look > CLOSE_LOOK_SECONDS) {
        last_close_look = now;
        platform_peek_close();
    }
    // The tick in which the window closes is the last: its scripts stop
    // too. The exit sequence's, which may save, run to their end, within
    // a time of their own.
    const bool quitting = platform_quit_pending() || platform_close_requested();
    if (quitting && quit_seen == 0.0)
        quit_seen = now;
    if (exiting ? quitting && now - quit_seen > EXIT_SECONDS
                : platform_quit_pending() || (updating && platform_close_requested())) {
        stop = Stop::QUIT;
        return true;
    }
    const double wall = now - call_started;
    if (call_used > instruction_limit)
        stop = Stop::LIMIT;
    else if (wall > CALL_WALL_SECONDS && wall_past_bound(now, wall))
        stop = Stop::WALL;
    else if (wall > CALL_SECONDS && cpu_past_bound(now, wall))
        stop = Stop::TIME;
    else
        return false;
    return true;
}

void stop_script(lua_State *L, int level)
{
    if (!every_instruction) {
        every_instruction = true;
        set_hook(L, 1);
    }
    raise_stop(L, level);
}

void show_pending_dialog();

std::string running_mod(lua_State *L);
// A mod's code took memory past the mods' share: the count hook raises a
// memory error in it at its next instruction.
bool mod_memory_due = false;
// While the count hook makes that error's message.
bool memory_error_message = false;

void count_hook(lua_State *L, lua_Debug *)
{
    // Outside every entry (a chunk a test runs on its own) nothing is
    // counted, so no count is left over for a later call.
    if (entry_depth == 0)
        return;
    if (mod_memory_due) {
        mod_memory_due = false;
        if (!every_instruction)
            set_hook(L, HOOK_STEP);
        // Only a mod's code gets the error; the game's goes on.
        if (stop == Stop::NONE && !running_mod(L).empty()) {
            // The message is the error's, not the mod's new memory: were it
            // charged, a pcall that catches the error would raise it again
            // in the code around it.
            memory_error_message = true;
            luaL_where(L, 0);
            lua_pushliteral(L, "not enough memory");
            lua_concat(L, 2);
            memory_error_message = false;
            lua_error(L);
        }
    }
    // Level 0 is the script function that is running.
    if (spend(uint64_t(hook_step.load(std::memory_order_relaxed))))
        stop_script(L, 0);
}

// Brackets one entry into the scripts; the outermost starts a fresh budget.
struct ScriptEntry {
    ScriptEntry()
    {
        if (entry_depth++ > 0)
            return;
        call_used = 0;
        call_started = 0.0;
        fresh_budget_given = false;
        stop = Stop::NONE;
        wait_started = -1.0;
        note_script_thread();
        if (watch_thread == nullptr)
            start_watch_thread();
        step_serial();
    }
    ~ScriptEntry()
    {
        if (--entry_depth > 0)
            return;
        step_serial();
        largest_call = std::max(largest_call, call_used);
        every_instruction = false;
        mod_memory_due = false;
        clear_hook(global_state);
        show_pending_dialog();
    }
    ScriptEntry(const ScriptEntry &) = delete;
    ScriptEntry &operator=(const ScriptEntry &) = delete;
    bool outermost() const { return entry_depth == 1; }
};

// The gateway: the one way the game runs Lua code. A call through it is
// protected and made inside a ScriptEntry (the budget, the clocks, the
// watchdog and the quit backstop's serial), which the caller shows by
// passing its entry. Everything that can run a script (a look-up of a
// global, an argument pushed under the memory cap, a metamethod) is done in
// the function called, never outside it; the rest of the bridge reads and
// writes raw or calls the lua_gate functions (luaext_gate.h).
int guarded_pcall(const ScriptEntry &, lua_State *L, int nargs, int nresults, int handler = 0)
{
    return lua_pcall(L, nargs, nresults, handler);
}

void restart_clocks()
{
    call_started = now_seconds();
    cpu_started = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    wait_started = platform_thread_waited(platform_thread_id());
    last_cpu_look = 0.0;
    last_wait_look = 0.0;
}

// The file name of the mod whose file is loading, while it does.
std::string mod_loading;

// The bootstrap's own pcall for a mod's file: the file runs under a budget
// of its own, so when it is stopped the mod loader still has all of its
// budget to put back what the mod changed. Only the bootstrap holds it (as
// an argument of its chunk), so no script can make itself a fresh budget.
// Once per outermost call: a loader that runs mods from a mod gets no more
// than one fresh budget, and the call no more than twice its bound.
int budget_pcall(lua_State *L)
{
    luaL_checkany(L, 1);
    if (fresh_budget_given || stop != Stop::NONE) {
        // Called from a script: its entry's bounds hold.
        const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
        lua_pushboolean(L, status == LUA_OK);
        lua_insert(L, 1);
        return lua_gettop(L);
    }
    fresh_budget_given = true;
    const uint64_t used = call_used;
    call_used = 0;
    restart_clocks();
    // The mod's file (the loader's second argument): what compiles and
    // allocates while it loads is the mod's.
    const std::string loading = mod_loading;
    if (const char *path = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr) {
        const char *slash = std::strrchr(path, '/');
        mod_loading = slash != nullptr ? slash + 1 : path;
    }
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    mod_loading = loading;
    largest_call = std::max(largest_call, call_used);
    call_used = used;
    restart_clocks();
    // A quit stays: the loader's own work stops with it.
    if (stop != Stop::QUIT)
        stop = Stop::NONE;
    if (every_instruction && stop == Stop::NONE) {
        every_instruction = false;
        set_hook(L, HOOK_STEP);
    }
    lua_pushboolean(L, status == LUA_OK);
    lua_insert(L, 1);
    return lua_gettop(L);
}

// Globals stopped by the budget, skipped until the next level load; those
// not yet handed to the game to tell the player, in the order they stopped.
std::set<std::string> stopped_calls;
std::vector<std::string> stops_untold;
bool quit_stop_reported = false;

bool is_stopped(const char *name)
{
    // Empty but for a hostile script: no string is made on the way.
    return !stopped_calls.empty() && stopped_calls.count(name) != 0;
}

// After a call stopped by the budget: the outermost one is told and, when
// it ran out of budget, skipped from now on. An inner one, made by the game
// for a script that is being stopped, passes the stop on to that script:
// the game's code between them unwinds as for any script error, so no loop
// of the game goes on calling scripts that can only stop.
void after_stop(lua_State *L, const ScriptEntry &entry, const char *name)
{
    if (!entry.outermost())
        raise_stop(L, 1);
    if (stop == Stop::QUIT) {
        if (!quit_stop_reported)
            quillog_line("Quit requested: script ", name, " stopped");
        quit_stop_reported = true;
        return;
    }
    if (stopped_calls.insert(name).second) {
        quillog_line("Script ", name, " stopped: ", limit_text(),
                     "; it is skipped until the next level loads");
        stops_untold.emplace_back(name);
    }
}

// The Lua heap's ceiling, far above what scripts need (the sample's hold
// under 1 MiB, and the collector runs whole cycles from 80 MiB on): a mod
// that allocates without end gets a memory error here instead of the
// machine's memory. Counted under the collector lock, on whichever thread
// holds it.
const size_t LUA_HEAP_CAP = size_t(512) << 20;
size_t lua_heap_bytes = 0;
bool lua_heap_cap_reported = false;
// While the game itself pushes a call's name and arguments outside the
// protected call: the cap bounds the scripts, and a memory error there
// would have no call to end but the process.
bool game_allocates = false;

// The mods' share of the heap: their code gets no memory past this, so the
// game's own scripts keep the rest of the cap whatever a mod holds (the
// sample's scripts live in under 1 MiB). Mod code is a chunk a mod
// compiled (its file, and every chunk loaded while a mod's code runs) as
// the innermost Lua frame, or the loading of a mod's file.
const size_t LUA_MOD_HEAP_CAP = LUA_HEAP_CAP - (size_t(64) << 20);
// Chunk names by a key of their first bytes and length (a chunk loaded from
// text may be named by all of its text): the mods' with the mod's file
// name, and the game's own. At most this many are kept of each; the mods'
// chunks past that share one name.
const size_t SOURCE_NAMES_KEPT = 100000;
const size_t SOURCE_KEY_BYTES = 512;
std::unordered_map<std::string, std::string> mod_sources;
std::set<std::string> game_sources;
// Mods whose code was refused memory, each told once.
std::set<std::string> mods_out_of_memory;
std::vector<std::string> mods_out_of_memory_untold;
bool lua_state_built = false;

std::string source_key(const char *source)
{
    const size_t n = strnlen(source, SOURCE_KEY_BYTES + 1);
    return std::string(source, std::min(n, SOURCE_KEY_BYTES)) + '\0' + std::to_string(n);
}

// The mod whose code runs: the innermost Lua frame's (past C functions
// such as string.rep, which allocate for the Lua code that called them),
// so the game's own code that a mod calls (a hook it wraps) takes the
// game's part of the heap. With no Lua frame, or none of a mod's on the
// stack, the mod whose file loads (its compile); empty when neither. Reads
// the stack only (lua_getinfo "S" allocates nothing), so it may run inside
// an allocation.
std::string running_mod(lua_State *L)
{
    if (!mod_sources.empty()) {
        lua_Debug ar;
        bool innermost = true;
        for (int level = 0; lua_getstack(L, level, &ar) != 0; level++) {
            if (lua_getinfo(L, "S", &ar) == 0 || ar.source == nullptr || ar.what[0] == 'C')
                continue;
            auto it = mod_sources.find(source_key(ar.source));
            if (it != mod_sources.end())
                return innermost ? it->second : std::string();
            innermost = false;
        }
    }
    return mod_loading;
}

// The name a chunk is compiled under: a mod's chunk named like one of the
// game's gets a name of its own, so no mod code passes for the game's.
std::string chunk_name_for(lua_State *L, const char *chunkname)
{
    const std::string mod = running_mod(L);
    std::string name = chunkname;
    if (mod.empty()) {
        if (game_sources.size() < SOURCE_NAMES_KEPT)
            game_sources.insert(source_key(name.c_str()));
        return name;
    }
    if (game_sources.count(source_key(name.c_str())) != 0)
        name += " (mod " + mod + ")";
    if (mod_sources.size() >= SOURCE_NAMES_KEPT)
        name = "=(chunk of mod " + mod + ")";
    mod_sources.emplace(source_key(name.c_str()), mod);
    return name;
}

// Above the heap's pacing mark, allocation pays for collection on the
// thread that allocates (Lua's own incremental collector, a new cycle as
// soon as one ends, ten units of work a byte), so a script that makes
// garbage faster than the collector's thread takes it pays for it in its
// own budget and the heap stays below the mods' share while the live data
// does (at ten units a byte, a cycle over 400 MiB lets the heap grow by
// 40 MiB); below half the mark the collector's thread alone collects
// again. The mark leaves heaps up to three quarters of the cap to the
// thread alone, so the ticks of a script that merely holds much are not
// charged for collecting it.
const size_t GC_PACE_MARK = size_t(384) << 20;
const int GC_PACE_PAUSE = 100;
const int GC_PACE_STEPMUL = 1000;
bool gc_paced = false;

void pace_collector(lua_State *L, bool on)
{
    if (on == gc_paced)
        return;
    gc_paced = on;
    if (on) {
        lua_gc(L, LUA_GCSETPAUSE, GC_PACE_PAUSE);
        lua_gc(L, LUA_GCSETSTEPMUL, GC_PACE_STEPMUL);
        lua_gc(L, LUA_GCRESTART, 0);
    } else {
        lua_gc(L, LUA_GCSTOP, 0);
    }
}

void *capped_alloc(void *, void *ptr, size_t osize, size_t nsize)
{
    // Without a block, osize names the kind of object Lua makes.
    const size_t old = ptr != nullptr ? osize : 0;
    if (nsize == 0) {
        std::free(ptr);
        lua_heap_bytes -= old;
        return nullptr;
    }
    const bool grows = nsize > old && !game_allocates;
    // lua_gc of these kinds only sets fields of the state: it may run inside
    // an allocation, and the collector steps from the next one on.
    if (grows && lua_state_built && !gc_paced && lua_heap_bytes > GC_PACE_MARK)
        pace_collector(global_state, true);
    if (grows && lua_state_built && !memory_error_message &&
        (lua_heap_bytes > LUA_MOD_HEAP_CAP || nsize - old > LUA_MOD_HEAP_CAP - lua_heap_bytes)) {
        const std::string mod = running_mod(global_state);
        if (!mod.empty()) {
            if (mods_out_of_memory.insert(mod).second) {
                quillog_line("Mod ", mod, " reached the mods' memory limit of ",
                             LUA_MOD_HEAP_CAP >> 20, " MiB: its code gets a memory error");
                mods_out_of_memory_untold.push_back(mod);
            }
            // Not refused here: Lua would first collect the whole heap (a
            // second or more of it) inside the call. The block is given (the
            // cap below still holds), and the count hook raises the error at
            // the mod's next instruction.
            if (!mod_memory_due) {
                mod_memory_due = true;
                hook_set.store(true);
                hook_step.store(1);
                lua_sethook(global_state, count_hook, LUA_MASKCOUNT, 1);
            }
        }
    }
    // What the game allocated past the cap counts, so the scripts get
    // nothing more until it is free again.
    if (grows &&
        (lua_heap_bytes > LUA_HEAP_CAP || nsize - old > LUA_HEAP_CAP - lua_heap_bytes)) {
        if (!lua_heap_cap_reported) {
            lua_heap_cap_reported = true;
            quillog_line("Lua memory limit of ", LUA_HEAP_CAP >> 20,
                         " MiB reached: the script gets a memory error");
        }
        return nullptr;
    }
    void *p = std::realloc(ptr, nsize);
    if (p == nullptr) {
        // Lua counts on a block that shrinks staying where it is.
        return nsize <= old ? ptr : nullptr;
    }
    lua_heap_bytes = lua_heap_bytes - old + nsize;
    return p;
}

// The standard panic handler's message, as luaL_newstate's handler writes it.
int lua_panic(lua_State *L)
{
    const char *msg = lua_tostring(L, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n",
                 msg != nullptr ? msg : "error object is not a string");
    std::fflush(stderr);
    return 0;
}

ParameterCommand *stage(CommandQueue &q, ParameterCommand::Type type)
{
    if (q.count >= LuaObject::QUEUE_SIZE) {
        quillog_repeat("Lua queue full", "Lua queue full: value dropped");
        return nullptr;
    }
    ParameterCommand *c = &q.slots[q.count++];
    c->type = type;
    c->length = 0;
    c->d = 0.0;
    return c;
}

void stage_str(CommandQueue &q, const std::string &value)
{
    ParameterCommand *c = stage(q, ParameterCommand::STRING);
    if (c == nullptr)
        return;
    c->str = value.size() <= ParameterCommand::SHORT_TEXT ? c->short_text
                                                          : new char[value.size()];
    std::memcpy(c->str, value.data(), value.size());
    c->length = static_cast<uint32_t>(value.size());
}

void stage_int(CommandQueue &q, int value)
{
    ParameterCommand *c = stage(q, ParameterCommand::INTEGER);
    if (c != nullptr)
        c->i = value;
}

void stage_float(CommandQueue &q, double value)
{
    ParameterCommand *c = stage(q, ParameterCommand::NUMBER);
    if (c != nullptr)
        c->d = value;
}

// Integral doubles in the int range go as integers.
void stage_number(CommandQueue &q, double value)
{
    if (value >= -2147483648.0 && value <= 2147483647.0 &&
        static_cast<double>(static_cast<int>(value)) == value)
        stage_int(q, static_cast<int>(value));
    else
        stage_float(q, value);
}

void stage_bool(CommandQueue &q, int value)
{
    ParameterCommand *c = stage(q, ParameterCommand::BOOLEAN);
    if (c != nullptr)
        c->b = value != 0 ? 1 : 0;
}

void stage_table_start(CommandQueue &q)
{
    if (q.depth >= LuaObject::MAX_LEVELS - 1) {
        quillog_line("Lua tables nested too deep: table dropped");
        return;
    }
    if (stage(q, ParameterCommand::TABLE_START) != nullptr) {
        q.depth++;
        q.tables = true;
    }
}

void stage_table_end(CommandQueue &q)
{
    if (q.depth <= 0) {
        quillog_line("Lua table end without a start: ignored");
        return;
    }
    if (stage(q, ParameterCommand::TABLE_END) != nullptr)
        q.depth--;
}

// Drops the values from index mark on.
void drop_from(CommandQueue &q, uint32_t mark)
{
    for (uint32_t i = mark; i < q.count; i++) {
        if (q.slots[i].type == ParameterCommand::STRING) {
            if (q.slots[i].text_on_heap())
                delete[] q.slots[i].str;
            q.slots[i].str = nullptr;
        }
    }
    if (mark < q.count)
        q.count = mark;
}

// Pushes one plain value (not a table mark); a string's copy is freed.
inline void push_value(lua_State *L, ParameterCommand &c)
{
    switch (c.type) {
    case ParameterCommand::STRING: {
        char *s = c.str;
        bool heap = c.text_on_heap();
        c.str = nullptr;
        lua_pushlstring(L, s, c.length);
        if (heap)
            delete[] s;
        break;
    }
    case ParameterCommand::INTEGER:
        lua_pushinteger(L, c.i);
        break;
    case ParameterCommand::NUMBER:
        lua_pushnumber(L, c.d);
        break;
    case ParameterCommand::BOOLEAN:
        lua_pushboolean(L, c.b);
        break;
    case ParameterCommand::NIL:
    default:
        lua_pushnil(L);
        break;
    }
}

// Pushes the queue from entry first on onto the stack and drops those
// entries, the tables open before first staying open (depth of them);
// returns the number of top-level values. Tables left open are closed at
// the end.
int push_commands(lua_State *L, CommandQueue &q, uint32_t first = 0, int depth = 0)
{
    uint32_t n = q.count;
    if (!lua_checkstack(L, static_cast<int>(n - first) + LuaObject::MAX_LEVELS + 2))
        luaL_error(L, "stack overflow (too many staged values)");
    q.count = first;
    q.depth = depth;
    if (!q.tables) {
        // No table marks: every value is one argument.
        for (uint32_t i = first; i < n; i++)
            push_value(L, q.slots[i]);
        return static_cast<int>(n - first);
    }
    // Marks before first may still be there.
    if (first == 0)
        q.tables = false;
    int counters[LuaObject::MAX_LEVELS];
    int level = 0;
    counters[0] = 0;
    for (uint32_t i = first; i < n; i++) {
        ParameterCommand &c = q.slots[i];
        if (c.type == ParameterCommand::TABLE_START) {
            lua_newtable(L);
            counters[++level] = 0;
            continue;
        }
        if (c.type == ParameterCommand::TABLE_END)
            level--;
        else
            push_value(L, c);
        counters[level]++;
        if (level > 0)
            lua_rawseti(L, -2, counters[level]);
    }
    while (level > 0) {
        level--;
        counters[level]++;
        if (level > 0)
            lua_rawseti(L, -2, counters[level]);
    }
    return counters[0];
}

const char *error_text(lua_State *L, int idx)
{
    const char *msg = lua_tostring(L, idx);
    return msg != nullptr ? msg : luaL_typename(L, idx);
}

// A dialog waits for the player, so none is shown while a script runs (its
// clocks would count the wait, and the quit backstop would take it for a
// script that never returns): the dialogs of an entry wait for the end of
// the outermost one (each global shows one, see below). None is shown once
// a quit is pending: a quit never waits for a dialog.
std::vector<std::string> pending_dialogs;

void show_dialog_later(const std::string &text)
{
    pending_dialogs.push_back(text);
}

void show_pending_dialog()
{
    if (pending_dialogs.empty())
        return;
    std::vector<std::string> texts;
    texts.swap(pending_dialogs);
    for (const std::string &text : texts) {
        // A quit that stopped the scripts while they loaded leaves them half
        // read: what fails for that is logged, and no dialog holds the exit.
        if (quit_stop_reported || platform_quit_pending() || platform_close_requested())
            return;
        platform_show_dialog("Lua error", text, DIALOG_OK);
    }
}

// The globals that showed their dialog since the scripts started or a level
// loaded. Each shows one: the errors after it, whatever their text, are
// logged at the repeat rate, so a global that fails every tick with a new
// message cannot hold the game with dialogs.
std::set<std::string> dialog_shown;

void report_error(const char *name, const std::string &dialog, const std::string &log)
{
    if (dialog_shown.insert(name).second) {
        quillog_line("Lua error: ", log);
        show_dialog_later(dialog + error_tail);
    } else {
        quillog_repeat("Lua error", "Lua error: ", log);
    }
}

// The last error of each global whose last call failed: one that keeps
// failing the same way is not logged again until it succeeds.
std::unordered_map<std::string, std::string> failing_calls;

// Reports the error on top of the stack of a call of the global, and pops it.
void report_call_error(lua_State *L, const char *name)
{
    const char *msg = error_text(L, -1);
    auto it = failing_calls.find(name);
    if (it != failing_calls.end() && it->second == msg) {
        lua_pop(L, 1);
        return;
    }
    failing_calls[name] = msg;
    report_error(name, std::string("Lua error: ") + msg, msg);
    lua_pop(L, 1);
}

void report_nil_function(const char *name)
{
    report_error(name, "Lua error (notnil): invalid function", "invalid function");
}

// Logs a result of the wrong type read outside any protected call.
void log_type_mismatch(lua_State *L, const char *expected, int idx)
{
    quillog_line("Lua error: ", expected, " expected, got ", luaL_typename(L, idx));
}

// Stack index of result i of the last call_func, or 0 when there is none.
int result_index(int i)
{
    if (i < 1 || i > ret_count)
        return 0;
    return i - ret_count - 1;
}

// print as Lua's own (each value through the global tostring, tabs
// between), written through the game's log, which cuts a long message,
// instead of straight to standard output. The line is written whole once
// every value is text: a tostring that fails leaves no part of it. What
// the log would cut is not kept.
int log_print(lua_State *L)
{
    const size_t kept = _quillog::MESSAGE_BYTES + 4;
    const int n = lua_gettop(L);
    std::string line;
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; i++) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t length = 0;
        const char *text = lua_tolstring(L, -1, &length);
        if (text == nullptr)
            return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1 && line.size() < kept)
            line += '\t';
        line.append(text, std::min(length, kept - std::min(kept, line.size())));
        lua_pop(L, 1);
    }
    quillog_line(line);
    return 0;
}

int platformtime(lua_State *L)
{
    lua_pushnumber(L, platform_get_time());
    return 1;
}

int fixed_to_str(lua_State *L)
{
    double value = lua_tonumberx(L, 1, nullptr);
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    char out[10];
    out[0] = 0x12;
    out[1] = 0x34;
    for (int i = 0; i < 8; i++)
        out[2 + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    lua_pushlstring(L, out, sizeof(out));
    return 1;
}

int lua_reset_object_cache(lua_State *)
{
    return 0;
}

const luaL_Reg tilemap_libf[] = {{"new", lua_tilemap_new}, {nullptr, nullptr}};
const luaL_Reg kesh_libf[] = {{"newObject", lua_kesh_new},
                              {"resetObjectCache", lua_reset_object_cache},
                              {nullptr, nullptr}};

// A library table that is both a global and an entry of the loaded-modules
// table.
void open_library(lua_State *L, const char *name, const luaL_Reg *funcs)
{
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    if (lua_raw_getfield(L, -1, name) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_raw_setfield(L, -3, name);
    }
    lua_remove(L, -2);
    luaL_setfuncs(L, funcs, 0);
    lua_raw_setglobal(L, name);
}

// Finalisers of scripts ("__gc" of a table's metatable) run on the main
// thread, between script calls of a frame update, never inside a collection:
// the collector thread may touch the Lua state but nothing else of the game,
// and a finaliser may call any "KS_" function. So the collector never sees a
// script's "__gc": setmetatable hides it while the metatable is set, and gives
// the table a sentinel instead, a userdata only the table holds (through a
// weak-keyed registry table). The collector finalises the sentinel when the
// table is garbage, which keeps the table alive and puts it on the due list;
// the next frame update calls its "__gc" then. As with Lua's own finalisers,
// a table is finalised once for each setmetatable that gave it a "__gc", the
// "__gc" called is the one its metatable holds then, and only a function is
// called.
const char FINALISED_KEY[] = "quillrun.finalised"; // table -> its sentinel, weak keys
const char DUE_KEY[] = "quillrun.finalisers_due";  // tables whose finaliser is due
const char SENTINEL_META[] = "quillrun.finaliser_sentinel";
// The due list runs from due_first to due_last - 1.
lua_Integer due_first = 1;
lua_Integer due_last = 1;
// A tick runs at most this many: a mod that drops finalised tables by the
// million slows collection, not the tick.
const int FINALISERS_PER_UPDATE = 500;

// Whether the globals table has a metatable: set here, the only way a
// script has to give a table one (debug.setmetatable is gone), and read by
// the calls by name, whose look-up is a plain one while it has none.
bool globals_have_metatable = false;

int sentinel_gc(lua_State *L)
{
    lua_raw_getfield(L, LUA_REGISTRYINDEX, DUE_KEY);
    lua_getuservalue(L, 1);
    lua_rawseti(L, -2, due_last);
    due_last++;
    return 0;
}

int guarded_setmetatable(lua_State *L)
{
    const int t = lua_type(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
    if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL)
        return luaL_error(L, "cannot change a protected metatable");
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    if (lua_rawequal(L, 1, -1))
        globals_have_metatable = t == LUA_TTABLE;
    lua_pop(L, 1);
    lua_settop(L, 2);
    if (t == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        lua_rawget(L, 2);
    }
    if (lua_isnoneornil(L, 3)) {
        lua_settop(L, 2);
        lua_setmetatable(L, 1);
        return 1;
    }
    // Index 3: the metatable's own "__gc", hidden while it is set.
    lua_pushliteral(L, "__gc");
    lua_pushnil(L);
    lua_rawset(L, 2);
    lua_pushvalue(L, 2);
    lua_setmetatable(L, 1);
    lua_pushliteral(L, "__gc");
    lua_pushvalue(L, 3);
    lua_rawset(L, 2);
    lua_raw_getfield(L, LUA_REGISTRYINDEX, FINALISED_KEY);
    lua_pushvalue(L, 1);
    if (lua_rawget(L, -2) == LUA_TNIL) {
        lua_pop(L, 1);
        lua_pushvalue(L, 1);
        lua_newuserdata(L, 0);
        luaL_setmetatable(L, SENTINEL_META);
        lua_pushvalue(L, 1);
        lua_setuservalue(L, -2);
        lua_rawset(L, -3);
    }
    lua_settop(L, 1);
    return 1;
}

void install_finalisers(lua_State *L)
{
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_raw_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_raw_setfield(L, LUA_REGISTRYINDEX, FINALISED_KEY);
    lua_newtable(L);
    lua_raw_setfield(L, LUA_REGISTRYINDEX, DUE_KEY);
    luaL_newmetatable(L, SENTINEL_META);
    lua_pushcfunction(L, sentinel_gc);
    lua_raw_setfield(L, -2, "__gc");
    lua_pop(L, 1);
    lua_raw_register(L, "setmetatable", guarded_setmetatable);
}

// Calls the "__gc" of the table on top of the stack and pops it.
int call_finaliser(lua_State *L)
{
    lua_raw_getfield(L, LUA_REGISTRYINDEX, FINALISED_KEY);
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    if (!lua_getmetatable(L, 1))
        return 0;
    lua_pushliteral(L, "__gc");
    if (lua_rawget(L, -2) != LUA_TFUNCTION)
        return 0;
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
    return 0;
}

void run_due_finalisers()
{
    lua_State *L = global_state;
    const int base = lua_gettop(L);
    // One budget for the update's finalisers; once it is spent the rest
    // wait for the next update.
    ScriptEntry entry;
    // A finaliser stopped by the budget stops them all until the next level
    // loads: the tables due meanwhile are let go without one.
    const bool skipped = is_stopped("__gc");
    for (int n = 0; n < FINALISERS_PER_UPDATE && due_first < due_last && stop == Stop::NONE;
         n++) {
        if (skipped) {
            lua_raw_getfield(L, LUA_REGISTRYINDEX, DUE_KEY);
            lua_pushnil(L);
            lua_rawseti(L, -2, due_first);
            lua_pop(L, 1);
            due_first++;
            continue;
        }
        lua_pushcfunction(L, call_finaliser);
        lua_raw_getfield(L, LUA_REGISTRYINDEX, DUE_KEY);
        lua_rawgeti(L, -1, due_first);
        lua_pushnil(L);
        lua_rawseti(L, -3, due_first);
        lua_remove(L, -2);
        due_first++;
        if (guarded_pcall(entry, L, 1, 0) != LUA_OK) {
            quillog_repeat("Lua error in a finaliser", "Lua error in a finaliser: ",
                           error_text(L, -1));
            lua_pop(L, 1);
        }
    }
    if (stop != Stop::NONE)
        after_stop(L, entry, "__gc");
    if (due_first == due_last)
        due_first = due_last = 1;
    lua_settop(L, base);
}

// xpcall's message handler runs where the error was raised, and a stop is
// raised from inside the count hook, where Lua calls no hooks: a handler
// that never returned would hold the game for good. So a stopped script's
// handler is not called (the stop goes on as it is), and any other error's
// handler runs as script code under the call's budget like any other.
int guarded_handler(lua_State *L)
{
    if (stop != Stop::NONE)
        return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

int guarded_xpcall(lua_State *L)
{
    const int n = lua_gettop(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, guarded_handler, 1);
    lua_replace(L, 2);
    // handler, f, arguments...
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 1);
    lua_replace(L, 2);
    lua_replace(L, 1);
    const int status = lua_pcall(L, n - 2, LUA_MULTRET, 1);
    lua_pushboolean(L, status == LUA_OK);
    lua_replace(L, 1);
    return lua_gettop(L);
}

// debug.getinfo without the functions of the stack ("f", also in its
// default options): the frames below a script are the game's own (the mod
// loader's budget, the file loaders), and handing one out would let a
// script call into the machinery that bounds it.
int guarded_getinfo(lua_State *L)
{
    const int top = lua_gettop(L);
    const int what = lua_isthread(L, 1) ? 3 : 2;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    const int what_at = what + 1;
    if (top >= what) {
        size_t len = 0;
        const char *options = luaL_checklstring(L, what_at, &len);
        std::string kept;
        for (size_t i = 0; i < len; i++) {
            if (options[i] != 'f')
                kept += options[i];
        }
        lua_pushlstring(L, kept.data(), kept.size());
        lua_replace(L, what_at);
    } else {
        // The default options, less "f".
        lua_settop(L, what);
        lua_pushliteral(L, "lnStu");
    }
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

void guard_handlers_and_stack(lua_State *L)
{
    lua_raw_register(L, "xpcall", guarded_xpcall);
    lua_raw_getglobal(L, "debug");
    if (lua_istable(L, -1)) {
        lua_raw_getfield(L, -1, "getinfo");
        lua_pushcclosure(L, guarded_getinfo, 1);
        lua_raw_setfield(L, -2, "getinfo");
    }
    lua_pop(L, 1);
}

struct LuaInit {
    LuaInit()
    {
        lua_State *L = lua_newstate(capped_alloc, nullptr);
        lua_atpanic(L, lua_panic);
        global_state = L;
        LuaObject::lua_state = L;
        const luaL_Reg libs[] = {{"_G", luaopen_base},
                                 {LUA_LOADLIBNAME, luaopen_package},
                                 {LUA_TABLIBNAME, luaopen_table},
                                 {LUA_STRLIBNAME, luaopen_string},
                                 {LUA_MATHLIBNAME, luaopen_math},
                                 {LUA_DBLIBNAME, luaopen_debug}};
        for (const luaL_Reg &lib : libs) {
            luaL_requiref(L, lib.name, lib.func, 1);
            lua_pop(L, 1);
        }
        install_finalisers(L);
        lua_install_file_loaders(L);
        lua_restrict_debug_library(L);
        guard_handlers_and_stack(L);
        lua_raw_register(L, "platformtime", platformtime);
        open_library(L, "TileMap", tilemap_libf);
        open_library(L, "kesh", kesh_libf);
        lua_raw_register(L, "fixed_to_str", fixed_to_str);
        lua_raw_register(L, "print", log_print);
        lua_gc(L, LUA_GCSTOP, 0);
        lua_install_bounded_library(L, &LuaObject::charge);
        lua_state_built = true;
    }
};

LuaInit lua_init;

// One pass of the collector thread, under the lock. A small heap gets a
// 10 KiB step. From 80 MiB on the pass works in steps of 64 KiB for up to
// GC_PASS_SECONDS, never a whole cycle at once: a frame update waiting for
// the lock waits no longer than that (and one step) however large the
// heap, and the thread, which passes once a millisecond, still finishes a
// cycle of the largest heap in a few seconds.
const double GC_PASS_SECONDS = 0.002;

int collect_step(lua_State *L)
{
    if (gc_paced && lua_heap_bytes < GC_PACE_MARK / 2)
        pace_collector(L, false);
    if (lua_gc(L, LUA_GCCOUNT, 0) < 81920) {
        lua_gc(L, LUA_GCSTEP, 10);
        return 0;
    }
    // The fine clock: the coarse one moves in steps longer than a pass.
    auto now = [] {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    };
    const double end = now() + GC_PASS_SECONDS;
    // A step that ends a cycle ends the pass.
    while (lua_gc(L, LUA_GCSTEP, 64) == 0 && now() < end) {
    }
    return 0;
}

int gc_thread_func(void *)
{
    while (!gc_stopping.load()) {
        gc_mutex.lock();
        lua_State *L = global_state;
        // Protected: a memory error (the sentinels' finaliser grows the due
        // list) must not end the process here. No script runs in it (the
        // scripts' finalisers are hidden from the collector, see above),
        // so it needs no budget.
        lua_pushcfunction(L, collect_step);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
            quillog_line("Lua error: ", error_text(L, -1));
            lua_pop(L, 1);
        }
        gc_mutex.unlock();
        platform_sleep(0.001);
    }
    return 0;
}

// What a call by name does inside the gateway: looks the global up (a
// metatable on the globals may run a script for it), pushes the staged
// arguments (which may fail under the memory cap) and calls it. Arguments:
// the name (a light userdata) and the kind; the call's results, or for an
// event call of a global that is no function the single result nil after
// the name (a second light userdata) marks it.
enum CallKind { CALL_ANY, CALL_EVENT };
const char NOT_A_FUNCTION = 0;

int call_by_name(lua_State *L)
{
    const char *name = static_cast<const char *>(lua_touserdata(L, 1));
    const int kind = static_cast<int>(lua_tointegerx(L, 2, nullptr));
    lua_settop(L, 0);
    const int type = lua_getglobal(L, name);
    if (type != LUA_TFUNCTION && kind == CALL_EVENT) {
        lua_settop(L, 0);
        const int n = push_commands(L, commands);
        lua_settop(L, 0);
        (void)n;
        lua_pushlightuserdata(L, const_cast<char *>(&NOT_A_FUNCTION));
        return 1;
    }
    if (type == LUA_TNIL)
        report_nil_function(name);
    const int n = push_commands(L, commands);
    lua_call(L, n, LUA_MULTRET);
    return lua_gettop(L);
}

// Drops the staged arguments as a call would take them, outside any call:
// the strings' copies are freed, nothing is pushed.
void drop_staged()
{
    drop_from(commands, 0);
    commands.depth = 0;
    commands.tables = false;
}

// A number's text as Lua writes it, made here: converting it in the state
// would allocate outside any protected call.
void number_text(lua_State *L, int idx, std::string &out)
{
    char buf[64];
    int isint = 0;
    const lua_Integer i = lua_tointegerx(L, idx, &isint);
    if (lua_isinteger(L, idx) && isint) {
        std::snprintf(buf, sizeof buf, LUA_INTEGER_FMT, static_cast<LUAI_UACINT>(i));
    } else {
        std::snprintf(buf, sizeof buf, LUA_NUMBER_FMT,
                      static_cast<LUAI_UACNUMBER>(lua_tonumber(L, idx)));
        // Lua marks a float that looks like an integer.
        if (buf[std::strspn(buf, "-0123456789")] == '\0')
            std::strncat(buf, ".0", sizeof buf - std::strlen(buf) - 1);
    }
    out.assign(buf);
}

// str_func's call and its one argument.
struct StrCall {
    enum Arg { NONE, TEXT, INTEGER, NUMBER };
    const char *name;
    Arg arg = NONE;
    const std::string *text = nullptr;
    lua_Integer i = 0;
    double d = 0.0;
};

// str_func's call inside the gateway: the global, its argument, the call,
// and its result, a number turned into its text. Argument: the StrCall.
int str_by_name(lua_State *L)
{
    const StrCall *c = static_cast<const StrCall *>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    if (lua_getglobal(L, c->name) == LUA_TNIL)
        report_nil_function(c->name);
    switch (c->arg) {
    case StrCall::TEXT:
        lua_pushlstring(L, c->text->data(), c->text->size());
        break;
    case StrCall::INTEGER:
        lua_pushinteger(L, c->i);
        break;
    case StrCall::NUMBER:
        lua_pushnumber(L, c->d);
        break;
    case StrCall::NONE:
        break;
    }
    lua_call(L, c->arg == StrCall::NONE ? 0 : 1, 1);
    if (lua_type(L, -1) == LUA_TNUMBER)
        lua_tolstring(L, -1, nullptr);
    return 1;
}

std::string str_func(const StrCall &c)
{
    lua_State *L = global_state;
    int base = lua_gettop(L);
    ScriptEntry entry;
    if (stop != Stop::NONE || is_stopped(c.name)) {
        if (stop != Stop::NONE)
            raise_stop(L, 1);
        return std::string();
    }
    std::string out;
    if (!lua_checkstack(L, 2)) {
        quillog_line("Lua error: no stack left to call ", c.name);
        return out;
    }
    lua_pushcfunction(L, str_by_name);
    lua_pushlightuserdata(L, const_cast<StrCall *>(&c));
    int code = guarded_pcall(entry, L, 1, 1);
    if (code != LUA_OK && stop != Stop::NONE) {
        lua_settop(L, base);
        after_stop(L, entry, c.name);
    } else if (code != LUA_OK) {
        report_call_error(L, c.name);
    } else if (lua_type(L, -1) == LUA_TSTRING) {
        size_t len;
        const char *s = lua_tolstring(L, -1, &len);
        out.assign(s, len);
    } else {
        log_type_mismatch(L, "string", -1);
    }
    lua_settop(L, base);
    return out;
}

// The start-up script, compiled and run inside the gateway; it is handed
// the mod loader's pcall.
int run_bootstrap(lua_State *L)
{
    if (luaL_loadbufferx(L, reinterpret_cast<const char *>(lua_script_embed),
                         lua_script_embed_size, "Main", "t") != LUA_OK)
        return lua_error(L);
    lua_pushcfunction(L, budget_pcall);
    lua_call(L, 1, 0);
    return 0;
}

// Globals an event call found no function in, reported once each for the
// process.
std::set<std::string> reported_not_functions;

void report_not_a_function(const char *name)
{
    // A quit that stopped the scripts while they loaded leaves the rest
    // of them unread: nothing a player or a modder has to hear about.
    if (quit_stop_reported || !reported_not_functions.insert(name).second)
        return;
    quillog_line("Lua error: ", name, " is not a function");
    // One dialog for the global, whatever it reports.
    if (dialog_shown.insert(name).second)
        show_dialog_later(std::string("Lua error: ") + name + " is not a function" +
                          error_tail);
}

// The common case of a call by name, with no script run outside the
// protected call: a function found raw in the globals (a metatable's
// __index is reached only for a global that is not there) and room on the
// stack for the staged arguments, which are then pushed where the call is
// made. Pushes the function and returns true; else pushes nothing.
bool push_function_raw(lua_State *L, const char *name)
{
    if (!lua_checkstack(L, static_cast<int>(commands.count) + LuaObject::MAX_LEVELS + 4))
        return false;
    game_allocates = true;
    int type;
    if (!globals_have_metatable) {
        // No metamethod to run: the plain look-up is a raw one.
        type = lua_getglobal(L, name);
    } else {
        lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        lua_pushstring(L, name);
        type = lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    game_allocates = false;
    if (type != LUA_TFUNCTION) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// Set by benchmarks only (set_calls_outside_the_gateway).
bool calls_outside_the_gateway = false;

void call_by_name_guarded(const char *name, CallKind kind)
{
    lua_State *L = global_state;
    int base = lua_gettop(L);
    if (ret_count > 0) {
        base = std::max(base - ret_count, 0);
        lua_settop(L, base);
        ret_count = 0;
    }
    ScriptEntry entry;
    if (stop != Stop::NONE || is_stopped(name)) {
        // Dropped with its staged arguments, as a call would consume them.
        drop_staged();
        if (stop != Stop::NONE)
            raise_stop(L, 1);
        return;
    }
    if (!lua_checkstack(L, 3)) {
        drop_staged();
        quillog_line("Lua error: no stack left to call ", name);
        return;
    }
    int code;
    if (calls_outside_the_gateway) {
        // The benchmarks' comparison: the look-up and the arguments outside
        // the protected call.
        if (lua_getglobal(L, name) != LUA_TFUNCTION && kind == CALL_EVENT) {
            lua_settop(L, base);
            drop_staged();
            report_not_a_function(name);
            return;
        }
        code = guarded_pcall(entry, L, push_commands(L, commands), LUA_MULTRET);
    } else if (push_function_raw(L, name)) {
        // Found raw, so no metamethod ran for it: the arguments follow (see
        // game_allocates) and the call is made at once.
        game_allocates = true;
        const int n = push_commands(L, commands);
        game_allocates = false;
        code = guarded_pcall(entry, L, n, LUA_MULTRET);
    } else {
        lua_pushcfunction(L, call_by_name);
        lua_pushlightuserdata(L, const_cast<char *>(name));
        lua_pushinteger(L, kind);
        code = guarded_pcall(entry, L, 2, LUA_MULTRET);
    }
    // A failed call may leave its arguments staged.
    drop_staged();
    if (code != LUA_OK && stop != Stop::NONE) {
        lua_settop(L, base);
        ret_count = 0;
        after_stop(L, entry, name);
        return;
    }
    if (code != LUA_OK) {
        report_call_error(L, name);
        lua_settop(L, base);
        ret_count = 0;
        return;
    }
    if (kind == CALL_EVENT && lua_gettop(L) == base + 1 &&
        lua_touserdata(L, -1) == &NOT_A_FUNCTION) {
        lua_settop(L, base);
        report_not_a_function(name);
        return;
    }
    if (!failing_calls.empty())
        failing_calls.erase(name);
    ret_count = lua_gettop(L) - base;
}

} // namespace

// The bridge's other modules reach these only from a native function the
// scripts called: inside the gateway's call, whose bounds hold. A chunk run
// on its own (no entry: a test's) gets an entry of its own for the length
// of the operation, so no Lua runs without a budget.
template <typename Op>
auto in_gate(Op op) -> decltype(op())
{
    if (entry_depth > 0)
        return op();
    ScriptEntry entry;
    return op();
}

void lua_gate_call(lua_State *L, int nargs, int nresults)
{
    in_gate([&] { lua_call(L, nargs, nresults); });
}

int lua_gate_gettable(lua_State *L, int idx)
{
    return in_gate([&] { return lua_gettable(L, idx); });
}

int lua_gate_getfield(lua_State *L, int idx, const char *k)
{
    return in_gate([&] { return lua_getfield(L, idx, k); });
}

const char *lua_gate_tolstring(lua_State *L, int idx, size_t *len)
{
    return in_gate([&] { return luaL_tolstring(L, idx, len); });
}

lua_Integer lua_gate_len(lua_State *L, int idx)
{
    return in_gate([&] { return luaL_len(L, idx); });
}

namespace
{

// Compiling costs up to about 300 ns a byte of source (a table constructor
// or a call on every few bytes), some 10 instructions' worth: at this rate
// a budget compiles about 1.6 MiB, which takes no longer than the budget's
// instructions (a 32 MiB chunk would hold the tick for seconds). The
// game's own scripts, 0.2 MiB, cost an eighth of the start-up's budget.
const uint64_t COMPILE_BYTE_COST = 12;

// Source is charged whole as it comes (a text before the compile starts, a
// reader's piece as it is read), then reaches the compiler in slices of at
// most this many bytes, the bounds looked at between two: some constructs
// cost more than their size (a long chain of "or" patches a list of jumps
// that grows with it, so 300 KB of it takes seconds), and the clocks and a
// quit stop such a compile part-way.
const size_t COMPILE_PIECE = 1024;

struct ChargedReader {
    lua_Reader reader; // none: the text below is all
    void *data;
    const char *rest;
    size_t left;
};

const char *read_charged(lua_State *L, void *ud, size_t *size)
{
    ChargedReader *r = static_cast<ChargedReader *>(ud);
    if (r->left == 0) {
        size_t n = 0;
        const char *piece = r->reader != nullptr ? r->reader(L, r->data, &n) : nullptr;
        if (piece == nullptr || n == 0) {
            *size = 0;
            return nullptr;
        }
        // The reader's piece stays valid until it is called again, which
        // is after the last of its slices.
        lua_gate_charge_compile(n);
        r->rest = piece;
        r->left = n;
    }
    const size_t n = std::min(r->left, COMPILE_PIECE);
    const char *at = r->rest;
    r->rest += n;
    r->left -= n;
    LuaObject::charge(0);
    *size = n;
    return at;
}

} // namespace

void lua_gate_charge_compile(size_t bytes)
{
    const uint64_t n = uint64_t(bytes);
    LuaObject::charge(n > UINT64_MAX / COMPILE_BYTE_COST ? UINT64_MAX : n * COMPILE_BYTE_COST);
}

int lua_gate_load(lua_State *L, lua_Reader reader, void *data, const char *chunkname,
                  const char *mode)
{
    ChargedReader r{reader, data, nullptr, 0};
    const std::string name = chunk_name_for(L, chunkname != nullptr ? chunkname : "?");
    return in_gate([&] { return lua_load(L, read_charged, &r, name.c_str(), mode); });
}

int lua_gate_loadbuffer(lua_State *L, const char *text, size_t length, const char *chunkname,
                        const char *mode)
{
    const std::string name = chunk_name_for(L, chunkname != nullptr ? chunkname : "?");
    // Charged whole before the compile starts: a chunk over the budget is
    // refused before any of it is compiled; then read a piece at a time.
    return in_gate([&] {
        lua_gate_charge_compile(length);
        ChargedReader r{nullptr, nullptr, text, length};
        return lua_load(L, read_charged, &r, name.c_str(), mode);
    });
}

void LuaObject::forget_mod_out_of_memory(const std::string &mod)
{
    auto &untold = mods_out_of_memory_untold;
    untold.erase(std::remove(untold.begin(), untold.end(), mod), untold.end());
}

std::vector<std::string> LuaObject::take_mods_out_of_memory()
{
    std::vector<std::string> names;
    names.swap(mods_out_of_memory_untold);
    return names;
}

void LuaObject::forget_failing_calls()
{
    failing_calls.clear();
    dialog_shown.clear();
}

void LuaObject::forget_stopped_calls()
{
    stopped_calls.clear();
    stops_untold.clear();
}

std::vector<std::string> LuaObject::take_untold_stops()
{
    std::vector<std::string> names;
    names.swap(stops_untold);
    return names;
}

bool LuaObject::is_call_stopped(const char *name)
{
    return is_stopped(name);
}

void LuaObject::set_exiting(bool on)
{
    exiting = on;
    quit_seen = on ? now_seconds() : 0.0;
}

void LuaObject::set_calls_outside_the_gateway(bool on)
{
    calls_outside_the_gateway = on;
}

void LuaObject::set_instruction_limit(uint64_t limit)
{
    instruction_limit = limit;
    watch_enabled.store(limit != 0);
    if (limit == 0)
        set_hook(global_state, HOOK_STEP);
}

void LuaObject::charge(uint64_t cost)
{
    // Outside every entry (a chunk run on its own) there is no budget.
    if (instruction_limit == 0 || entry_depth == 0)
        return;
    if (spend(cost))
        stop_script(global_state, 1);
}

uint64_t LuaObject::get_instruction_limit()
{
    return instruction_limit;
}

uint64_t LuaObject::instructions_counted()
{
    return instructions_total;
}

uint64_t LuaObject::take_largest_call()
{
    const uint64_t n = largest_call;
    largest_call = 0;
    return n;
}

void LuaObject::run_script(const std::string &)
{
    lua_State *L = global_state;
    // The scripts start afresh: so do their reports and their stops.
    forget_failing_calls();
    forget_stopped_calls();
    quit_stop_reported = false;
    int base = lua_gettop(L);
    ScriptEntry entry;
    lua_pushcfunction(L, run_bootstrap);
    int code = guarded_pcall(entry, L, 0, 0);
    if (code != LUA_OK && stop == Stop::QUIT) {
        // A quit that came while the scripts load is no fault of theirs.
        lua_settop(L, base);
        after_stop(L, entry, "Main");
        return;
    }
    if (code != LUA_OK)
        report_call_error(L, "Main");
    lua_settop(L, base);
}

void LuaObject::push_str(const std::string &value)
{
    stage_str(commands, value);
}
void LuaObject::push_int(int value)
{
    stage_int(commands, value);
}
void LuaObject::push_int(double value)
{
    stage_number(commands, value);
}
void LuaObject::push_float(double value)
{
    stage_float(commands, value);
}
void LuaObject::push_bool(int value)
{
    stage_bool(commands, value);
}
void LuaObject::push_nil()
{
    stage(commands, ParameterCommand::NIL);
}
void LuaObject::push_table_start()
{
    stage_table_start(commands);
}
void LuaObject::push_table_end()
{
    stage_table_end(commands);
}

void LuaObject::push_int_return(int value)
{
    stage_int(ret_commands, value);
}
void LuaObject::push_int_return(double value)
{
    stage_number(ret_commands, value);
}
void LuaObject::push_str_return(const std::string &value)
{
    stage_str(ret_commands, value);
}
void LuaObject::push_bool_return(int value)
{
    stage_bool(ret_commands, value);
}
void LuaObject::push_nil_return()
{
    stage(ret_commands, ParameterCommand::NIL);
}
void LuaObject::push_return_table_start()
{
    stage_table_start(ret_commands);
}
void LuaObject::push_return_table_end()
{
    stage_table_end(ret_commands);
}

void LuaObject::call_func(const std::string &name)
{
    call_func(name.c_str());
}

void LuaObject::call_func(const char *name)
{
    call_by_name_guarded(name, CALL_ANY);
}

void LuaObject::call_event_func(const char *name)
{
    call_by_name_guarded(name, CALL_EVENT);
}

int LuaObject::get_ret_count()
{
    return ret_count;
}

double LuaObject::get_int_return(int i)
{
    int idx = result_index(i);
    if (idx == 0)
        return 0.0;
    return double(lua_tointegerx(global_state, idx, nullptr));
}

double LuaObject::get_float_return(int i)
{
    lua_State *L = global_state;
    int idx = result_index(i);
    if (idx == 0)
        return 0.0;
    if (!lua_isnumber(L, idx)) {
        log_type_mismatch(L, "number", idx);
        return 0.0;
    }
    return lua_tonumber(L, idx);
}

std::string LuaObject::get_str_return(int i)
{
    std::string out;
    get_str_return(i, out);
    return out;
}

void LuaObject::get_str_return(int i, std::string &out)
{
    out.clear();
    lua_State *L = global_state;
    int idx = result_index(i);
    if (idx == 0)
        return;
    int t = lua_type(L, idx);
    if (t != LUA_TSTRING && t != LUA_TNUMBER)
        return;
    if (t == LUA_TNUMBER) {
        // Written here: a conversion in the state allocates, outside any
        // protected call.
        number_text(L, idx, out);
        return;
    }
    size_t len;
    const char *s = lua_tolstring(L, idx, &len);
    out.assign(s, len);
}

bool LuaObject::get_bool_return(int i)
{
    lua_State *L = global_state;
    int idx = result_index(i);
    if (idx == 0)
        return false;
    if (lua_isboolean(L, idx))
        return lua_toboolean(L, idx) != 0;
    return lua_tointegerx(L, idx, nullptr) != 0;
}

std::string LuaObject::get_str_func(const std::string &name)
{
    StrCall c;
    c.name = name.c_str();
    return str_func(c);
}

std::string LuaObject::get_str_func(const std::string &name, const std::string &arg)
{
    StrCall c;
    c.name = name.c_str();
    c.arg = StrCall::TEXT;
    c.text = &arg;
    return str_func(c);
}

std::string LuaObject::get_str_func(const std::string &name, int arg)
{
    StrCall c;
    c.name = name.c_str();
    c.arg = StrCall::INTEGER;
    c.i = arg;
    return str_func(c);
}

std::string LuaObject::get_str_func(const std::string &name, double arg)
{
    StrCall c;
    c.name = name.c_str();
    c.arg = StrCall::NUMBER;
    c.d = arg;
    return str_func(c);
}

void LuaObject::add_function(const std::string &name, int (*function)(lua_State *))
{
    lua_pushcfunction(global_state, function);
    // Raw: the scripts may have put a metatable on their globals.
    lua_raw_setglobal(global_state, name.c_str());
}

void LuaObject::add_function(const std::string &name, void *function)
{
    lua_CFunction f;
    static_assert(sizeof(f) == sizeof(function),
                  "function pointers must fit a data pointer");
    std::memcpy(&f, &function, sizeof(f));
    add_function(name, f);
}

void LuaObject::pre_func_call(SaveState *s, lua_State *L)
{
    if (L == nullptr)
        L = global_state;
    s->arg_count = arg_count;
    s->ret_count = ret_count;
    s->ret_mark = ret_commands.count;
    s->ret_depth = ret_commands.depth;
    s->state = L;
    s->caller = lua_state;
    s->active = true;
    lua_state = L;
    arg_count = lua_gettop(L);
    ret_count = 0;
    func_depth++;
}

int LuaObject::post_func_call(SaveState *s)
{
    func_depth--;
    arg_count = s->arg_count;
    ret_count = s->ret_count;
    s->active = false;
    // Only what this call queued: results an enclosing call queued before
    // it called the script stay the enclosing call's. They go to the thread
    // that made this call, then the caller's thread is the readers' again.
    int n = push_commands(s->state, ret_commands, s->ret_mark, s->ret_depth);
    lua_state = s->caller;
    return n;
}

LuaObject::SaveState::~SaveState()
{
    // Only reached active when a Lua error unwinds the function: touch no
    // Lua here, just put the counts back and drop what the group staged.
    if (!active)
        return;
    ::arg_count = this->arg_count;
    ::ret_count = this->ret_count;
    func_depth--;
    LuaObject::lua_state = caller;
    drop_from(ret_commands, ret_mark);
    ret_commands.depth = std::min(ret_commands.depth, ret_depth);
}

int LuaObject::get_param_count()
{
    return arg_count;
}

int LuaObject::get_func_depth()
{
    return func_depth;
}

double LuaObject::get_int(int i)
{
    return luaL_checknumber(lua_state, i);
}

double LuaObject::get_float(int i)
{
    return luaL_checknumber(lua_state, i);
}

int LuaObject::get_int_force(int i)
{
    return saturate_cast<int>(luaL_checknumber(lua_state, i));
}

int LuaObject::get_bool(int i)
{
    lua_State *L = lua_state;
    if (lua_isboolean(L, i))
        return lua_toboolean(L, i) != 0 ? 1 : 0;
    int isnum = 0;
    lua_Integer v = lua_tointegerx(L, i, &isnum);
    if (!isnum)
        return 0;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int(v);
}

std::string LuaObject::get_str(int i)
{
    lua_State *L = lua_state;
    if (lua_isboolean(L, i))
        return lua_toboolean(L, i) ? "1" : "0";
    size_t len;
    const char *s = luaL_checklstring(L, i, &len);
    return std::string(s, len);
}

std::string LuaObject::get_error()
{
    quillog_line("Lua get_error: ");
    return std::string();
}

std::string LuaObject::get_print_str()
{
    quillog_line("Lua get_print_str: ");
    return std::string();
}

void LuaObject::stop_gc()
{
    static bool thread_init = false;
    if (!thread_init) {
        gc_thread = platform_start_thread(gc_thread_func, "QuillrunThread", nullptr);
        RunState::call_on_exit(stop_gc_thread);
        // A process that ends without the game's exit sequence (a test, an
        // early exit) must not leave the thread collecting while the
        // process's statics, the lock among them, are torn down.
        std::atexit(stop_gc_thread);
        thread_init = true;
    }
    gc_mutex.lock();
    gc_mutex_locked_from_mainthread = true;
}

void LuaObject::start_gc()
{
    gc_mutex_locked_from_mainthread = false;
    gc_mutex.unlock();
}

// The collector waits while a frame updates: the events and scripts of the
// tick own the state.
// The finalisers that came due since the last update run first, on the
// main thread, under the lock like every script call.
static void begin_frame_update()
{
    LuaObject::stop_gc();
    updating = true;
    run_due_finalisers();
}

static void end_frame_update()
{
    updating = false;
    LuaObject::start_gc();
}

static const bool collector_waits_for_frame_updates = [] {
    frame_services.before_update = &begin_frame_update;
    frame_services.after_update = &end_frame_update;
    return true;
}();

void stop_gc_thread()
{
    if (gc_mutex_locked_from_mainthread) {
        gc_mutex_locked_from_mainthread = false;
        gc_mutex.unlock();
    }
    gc_stopping.store(true);
    if (gc_thread != nullptr) {
        platform_wait_thread(gc_thread);
        gc_thread = nullptr;
    }
}

bool gc_thread_running()
{
    return gc_thread != nullptr;
}

// Releasing proxies touches the state. Objects usually go inside the frame
// update, under the collector lock; a frame switch resets the frame outside
// it, so the release takes the lock itself: true when it did.
static bool gc_lock_for_release()
{
    // Held by the update, or no collector (not started yet, or joined at
    // exit, after which the lock itself may be gone).
    if (gc_mutex_locked_from_mainthread || gc_thread == nullptr)
        return false;
    gc_mutex.lock();
    return true;
}

static void gc_unlock_after_release()
{
    gc_mutex.unlock();
}

template <class Native>
static void release_proxies(void (*release)(lua_State *, Native *), Native *native)
{
    lua_State *L = global_state;
    bool locked = gc_lock_for_release();
    release(L, native);
    if (locked)
        gc_unlock_after_release();
}

static_assert(FrameObject::NO_SCRIPT_PROXY == LUA_NOREF, "an object starts without proxies");

// Natives that scripts never saw do not touch the state (nor need the lock).
void lua_deinit_obj(FrameObject *obj)
{
    if (obj->lua_ref_obj == LUA_NOREF && obj->lua_ref_values == LUA_NOREF &&
        obj->lua_ref_strings == LUA_NOREF && obj->lua_ref_flags == LUA_NOREF)
        return;
    release_proxies(lua_release_obj_proxies, obj);
}

void lua_deinit_tilemap(TileMap *map)
{
    bool any = false;
    for (TileMap::Layer &layer : map->layers)
        for (int32_t ref : layer.lua_refs)
            any = any || ref != LUA_NOREF;
    if (any)
        release_proxies(lua_release_tilemap_proxies, map);
}

// Every object and tile map that goes cuts the proxies scripts made of it.
static const bool natives_release_their_proxies = [] {
    release_script_proxies = &lua_deinit_obj;
    release_tilemap_proxies = &lua_deinit_tilemap;
    lua_proxy_charge = [](unsigned long long cost) { LuaObject::charge(cost); };
    return true;
}();
