// The main loop's own cost: ticks of the empty frame with vertical sync and
// the limiter's wait off, and 2,000 textured quads drawn into the screen
// target. Needs a display (xvfb-run) and the sample Assets.dat.
#include "fbo.h"
#include "generated/frame1_1.h"
#include "platform_display.h"
#include "render.h"
#include "run.h"

#include "alloc_count.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <unistd.h>

static bool never_needed()
{
    return false;
}

static void start_game()
{
    // The library may call a benchmark function several times while it settles the iteration
    // count, and both benchmarks call this; the flag keeps the set-up to once per process.
    static bool started = false;
    if (started)
        return;
    started = true;
    if (chdir(WUVOLO_SAMPLE_DIR) != 0)
        abort();
    register_game();
    GameManager::init();
    platform_set_vsync(false);
    FPSLimiter::is_needed = never_needed;
}

static void BM_EmptyTick(benchmark::State &state)
{
    start_game();
    // One tick ahead of the count keeps what only the first tick allocates out of the average.
    GameManager::update();
    size_t before = allocation_count();
    for (auto _ : state)
        GameManager::update();
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_tick"] =
        benchmark::Counter(double(allocation_count() - before) / double(state.iterations()));
}
BENCHMARK(BM_EmptyTick)->Unit(benchmark::kMicrosecond);

static void BM_TexturedQuads2000(benchmark::State &state)
{
    start_game();
    // Two by two pixels of four bytes each: red and green, then blue and white.
    unsigned char px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    uint32_t tex = Render::create_tex(px, Render::RGBA, 2, 2);
    size_t before = allocation_count();
    for (auto _ : state) {
        platform_begin_draw();
        Render::scaler = 1.0f;
        static_frames.draw(2);
        for (int i = 0; i < 2000; i++) {
            // The remainders spread the quads over the area without random numbers: i = 23 gives x
            // = 851 % 820 = 31 and y = 1219 % 450 = 319.
            float x = float((i * 37) % 820), y = float((i * 53) % 450);
            Render::draw_tex(x, y, x + 32, y + 32, BaseColor(255, 255, 255, 200), tex);
        }
        // The frame is not presented, so the time holds the drawing calls without a buffer swap.
        platform_get_screen_target().unbind();
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(allocation_count() - before) / double(state.iterations()));
}
BENCHMARK(BM_TexturedQuads2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
