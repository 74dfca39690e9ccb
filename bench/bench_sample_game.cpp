// The running game on the sample: whole ticks of the real frame (poll,
// events, draw, present) with vertical sync and the limiter's wait off, on
// the title screen with its menu and on the sample's largest level, the map
// "106level" (57 units, six icons), reached the way a player reaches them
// (space skips the intro; the menus by keys), with and without the scripts'
// instruction budget's hook; the map's counters say what the scripts ran to
// load it. The goal is at least 60 ticks a second on software GL. Needs a display (xvfb-run) and build/sample.
#include "generated/frame1_1.h"
#include "game/spine/access.h"
#include "objects/luaext.h"
#include "platform_display.h"
#include "run.h"

#include "alternate.h"
#include "benchfolders.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace sheet;

namespace
{

bool never_needed()
{
    return false;
}

void tick(int n = 1)
{
    for (int i = 0; i < n; i++)
        if (!GameManager::update()) {
            std::fprintf(stderr, "the game ended\n");
            std::exit(1);
        }
}

void key(int sym)
{
    for (bool down : {true, false}) {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
        tick(2);
    }
    tick(12);
}

const std::string &menu()
{
    return string(last(&static_frames, TYPE_DATAEDITOR_194), C);
}

void wait_for(const char *what, const std::function<bool()> &test, int limit,
              const std::function<void()> &nudge = nullptr)
{
    for (int i = 0; i < limit; i++) {
        if (test())
            return;
        if (nudge && i % 60 == 0)
            nudge();
        tick();
    }
    std::fprintf(stderr, "never reached %s (menu %s)\n", what, menu().c_str());
    std::exit(1);
}

// The longest script call of the start: the bootstrap, which runs every
// script file of the game.
double start_largest_call = 0.0;

// A returning player's settings and save in the run's data folder, in a
// window; the game started in the sample's folder.
void start_game()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    const std::string data = bench_data_home() + "/Wuvolo";
    mkdir(data.c_str(), 0700);
    std::ofstream(data + "/SettingsC.txt")
        << "[settings]\ninit=1\nmusic=70\nsound=100\ndelay=10\nfullscreen=0\ngrid=0\n";
    std::ofstream(data + "/tu.vo") << "[tuvo]\nfirsttime=1\n";
    if (chdir(WUVOLO_SAMPLE_DIR) != 0)
        std::abort();
    register_game();
    GameManager::init();
    platform_set_vsync(false);
    FPSLimiter::is_needed = never_needed;
    SDL_SetWindowInputFocus(SDL_GL_GetCurrentWindow());
    for (int i = 0; i < 250 && !platform_has_focus(); i++) {
        SDL_PumpEvents();
        SDL_Delay(20);
    }
    tick(40);
    start_largest_call = double(LuaObject::take_largest_call());
}

void to_title()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    start_game();
    wait_for("the title menu", [] { return menu() == "main"; }, 600, [] { key(SDLK_SPACE); });
    tick(120);
}

// What the scripts ran from the title menu to the map's first still
// picture (the intro question, the world's and the map level's loads): all
// calls, and the longest one (the instruction budget's hook counts them).
double map_load_instructions = 0.0;
double map_load_largest_call = 0.0;

void to_map()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    to_title();
    const uint64_t before = LuaObject::instructions_counted();
    LuaObject::take_largest_call();
    key(SDLK_RETURN);
    wait_for("the level-pack menu", [] { return menu() == "start_new"; }, 120);
    tick(20);
    key(SDLK_RETURN);
    wait_for("the intro question or the map",
             [] { return menu() == "watchintro" || menu() == "ingame"; }, 300);
    if (menu() == "watchintro") {
        tick(20);
        key(SDLK_DOWN);
        key(SDLK_RETURN);
    }
    FrameObject *general = last(&static_frames, TYPE_DATAGENERAL_1);
    wait_for("the map", [&] {
        return menu() == "ingame" && string(general, C) == "106level" &&
               static_frames.instances[TYPE_TRANSITIONBLOB_89].size() == 0;
    }, 600);
    map_load_instructions = double(LuaObject::instructions_counted() - before);
    map_load_largest_call = double(LuaObject::take_largest_call());
    tick(120);
}

void run_ticks(benchmark::State &state)
{
    for (auto _ : state)
        GameManager::update();
    state.counters["ticks_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TitleTick(benchmark::State &state)
{
    to_title();
    run_ticks(state);
    state.counters["start_largest_call"] = start_largest_call;
}
BENCHMARK(BM_TitleTick)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_MapTick(benchmark::State &state)
{
    to_map();
    run_ticks(state);
    state.counters["load_instructions"] = map_load_instructions;
    state.counters["load_largest_call"] = map_load_largest_call;
}
BENCHMARK(BM_MapTick)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The same ticks without the instruction budget's hook: the hook's cost.
void BM_MapTickWithoutHook(benchmark::State &state)
{
    to_map();
    const uint64_t limit = LuaObject::get_instruction_limit();
    LuaObject::set_instruction_limit(0);
    run_ticks(state);
    LuaObject::set_instruction_limit(limit);
}
BENCHMARK(BM_MapTickWithoutHook)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The gateway's cost on the map's ticks: blocks of ticks with the calls by
// name through it and with their look-ups outside it, alternating, the
// medians of the blocks' times per tick and the median of the pairs'
// ratios.
void BM_MapTickGatewayAgainstWithout(benchmark::State &state)
{
    to_map();
    const int ticks = 120;
    Alternated t;
    for (auto _ : state) {
        t = alternate(7, ticks, [&](int outside) {
            LuaObject::set_calls_outside_the_gateway(outside != 0);
            for (int i = 0; i < ticks; i++)
                GameManager::update();
        });
        LuaObject::set_calls_outside_the_gateway(false);
    }
    state.counters["with_ms"] = t.first * 1e3;
    state.counters["without_ms"] = t.second * 1e3;
    state.counters["ratio"] = t.ratio;
}
BENCHMARK(BM_MapTickGatewayAgainstWithout)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
