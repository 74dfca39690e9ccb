// The bridge between the event code and the one Lua state of the process:
// typed argument and result queues, calls of script globals by name, the
// script-callable native functions, and the collector lock.
#ifndef QUILLRUN_LUAEXT_H
#define QUILLRUN_LUAEXT_H

#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

extern lua_State *global_state;

struct ParameterCommand {
    enum Type : int32_t {
        STRING = 0,
        INTEGER = 1,
        NUMBER = 2,
        BOOLEAN = 3,
        NIL = 4,
        TABLE_START = 5,
        TABLE_END = 6
    };

    // Texts up to this long are kept in the slot: the sheet passes short
    // texts every tick, and a copy on the heap for each would allocate.
    enum { SHORT_TEXT = 32 };

    Type type;
    union {
        int32_t i;
        double d;
        uint8_t b;
        char *str; // short_text or a heap copy
    };
    uint32_t length;
    char short_text[SHORT_TEXT];

    bool text_on_heap() const { return str != short_text; }
};

class LuaObject
{
public:
    enum {
        QUEUE_SIZE = 2048,
        // The top level and up to 11 nested tables.
        MAX_LEVELS = 12
    };

    // Saved around a script-callable function. If the function's group
    // ends in a Lua error, the destructor puts the counts, the depth and
    // the state back and drops the results it staged.
    struct SaveState {
        int32_t arg_count = 0;
        int32_t ret_count = 0;
        uint32_t ret_mark = 0;
        int32_t ret_depth = 0;
        lua_State *state = nullptr;
        lua_State *caller = nullptr;
        bool active = false;
        ~SaveState();
    };

    // The thread of the innermost script-callable call, whose stack the
    // argument readers read and the results go to: a coroutine's own
    // thread when a coroutine makes the call. global_state outside calls.
    static lua_State *lua_state;

    static void run_script(const std::string &name);

    // Arguments of the next call_func.
    static void push_str(const std::string &value);
    static void push_int(int value);
    static void push_int(double value);
    static void push_float(double value);
    static void push_bool(int value);
    static void push_nil();
    static void push_table_start();
    static void push_table_end();

    // Results of a script-callable function.
    static void push_int_return(int value);
    static void push_int_return(double value);
    static void push_str_return(const std::string &value);
    static void push_bool_return(int value);
    static void push_nil_return();
    static void push_return_table_start();
    static void push_return_table_end();

    // Calls a global with the staged arguments, through the gateway: the
    // look-up, the arguments and the call all inside one protected call
    // under the budget. A failing global shows one dialog until
    // forget_failing_calls (a level load), after the outermost call into the
    // scripts returns and only while no quit is pending; its other errors
    // are logged at the repeat rate, and one that fails with the error
    // text of its last failed call is not reported again until a call of
    // it succeeds.
    static void call_func(const std::string &name);
    static void call_func(const char *name);
    // Forgets which globals are failing and which showed their dialog, so
    // the next failure of each is reported; the scripts' start and a level
    // load do it.
    static void forget_failing_calls();
    // Every call into the scripts (call_func and its like, the bootstrap,
    // the finalisers of an update) runs under an instruction budget, shared
    // with the calls it makes back through the game: past the limit, or as
    // soon as a quit is pending, the script is stopped with an error. A
    // global stopped by the limit is logged once and skipped until
    // forget_stopped_calls, which a level load runs. The limit 0 takes the
    // hook away (for benchmarks); the default is far above what the game's
    // own scripts run in one call.
    static void forget_stopped_calls();
    // Whether the global is skipped so.
    static bool is_call_stopped(const char *name);
    // The globals stopped so since the last call, each once, for the game
    // to tell the player.
    static std::vector<std::string> take_untold_stops();
    // The mods refused memory at the mods' share of the heap since the last
    // call (each mod once a run), for the game to tell the player.
    static std::vector<std::string> take_mods_out_of_memory();
    // A mod whose loading failed is told as not loaded: not twice.
    static void forget_mod_out_of_memory(const std::string &mod);
    // Around the exit sequence: after a quit its scripts, which may save,
    // run to their end within a short time of their own, where a tick's
    // scripts stop at once.
    static void set_exiting(bool on);
    static void set_instruction_limit(uint64_t limit);
    // For benchmarks only: on, call_func and call_event_func look the
    // global up and push its arguments outside the protected call, as
    // before the gateway took them in, so what the gateway costs can be
    // measured. Never on in the game: a metatable on the globals would run
    // outside every bound.
    static void set_calls_outside_the_gateway(bool on);
    // Counts native work done for the running script (a call into the game,
    // a pass of a loop it started) as cost instructions of its budget, so
    // a script that spends it in native calls is stopped as one that spends
    // it in instructions: past the limit, or with a quit pending, raises
    // the stop in the script. Only from a function the scripts called.
    static void charge(uint64_t cost);
    static uint64_t get_instruction_limit();
    // Instructions counted since the start, to the hook's step of 1,000,
    // and the most one outermost call ran since the last take.
    static uint64_t instructions_counted();
    static uint64_t take_largest_call();
    // call_func for the sheet's calls, many of them made every tick: a
    // global that is not a function is reported once per name for the
    // process (log line and dialog) and the call is dropped with its staged
    // arguments; a script error is reported once, like call_func's. Takes
    // the name as it is, so a long name costs no copy.
    static void call_event_func(const char *name);
    // Result i as a whole number, never narrowed: a number or numeric text
    // with an integer value, 0 for anything else or no result. A value
    // outside int stays outside it, so it equals no int the events test for.
    static double get_int_return(int i);
    static double get_float_return(int i);
    static std::string get_str_return(int i);
    // The same into out, keeping its buffer.
    static void get_str_return(int i, std::string &out);
    static bool get_bool_return(int i);
    // Number of results the last call_func left.
    static int get_ret_count();

    static std::string get_str_func(const std::string &name);
    static std::string get_str_func(const std::string &name, const std::string &arg);
    static std::string get_str_func(const std::string &name, int arg);
    static std::string get_str_func(const std::string &name, double arg);

    // function is a lua_CFunction.
    static void add_function(const std::string &name, void *function);
    static void add_function(const std::string &name, int (*function)(lua_State *));
    // Enter and leave a script-callable call made on state L.
    static void pre_func_call(SaveState *s, lua_State *L = nullptr);
    static int post_func_call(SaveState *s);
    // The innermost call's argument count, and how many calls are in
    // progress.
    static int get_param_count();
    static int get_func_depth();

    // Arguments inside a script-callable function, 1-based.
    static double get_int(int i);
    static double get_float(int i);
    static int get_int_force(int i);
    // 1 or 0 for a boolean, the value of an integral number or numeric
    // string (so 2 stays 2), anything else 0; never an error.
    static int get_bool(int i);
    static std::string get_str(int i);

    static std::string get_error();
    static std::string get_print_str();

    // Take and release the collector lock around a frame update.
    static void stop_gc();
    static void start_gc();
};

// Exit handler: releases the lock if still held and ends the collector thread.
void stop_gc_thread();
// Whether the collector thread is running (for tests).
bool gc_thread_running();

class FrameObject;
class TileMap;

// The script proxies of an object. Run by the object's destructor
// (release_script_proxies) under the collector lock, cuts every proxy and
// moveToFront closure scripts may still hold loose from the object, so they
// read nil and ignore writes, and releases the slots.
void lua_deinit_obj(FrameObject *obj);
// The same for the cached layer proxies and method closures of a tile map
// that goes; its destructor calls it (release_tilemap_proxies).
void lua_deinit_tilemap(TileMap *map);

#endif
