// Start-up preload of a full-size image bank (3,185 records packed by the
// packer's library into a scratch Assets.dat), and the CPU cost of 1,000
// effect draws per picture through the dispatch without an object. Needs a
// display (xvfb-run).
#include "assetfile.h"
#include "benchgame.h"
#include "fpslimit.h"
#include "generated/frame1_1.h"
#include "glslshader.h"
#include "image.h"
#include "packer.h"
#include "platform_display.h"
#include "render.h"
#include "run.h"
#include "shaderparams.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

// Sprites of 16 to 128 pixels a side with flat runs, gradients and holes,
// so that they compress roughly like drawn pictures.
static packer::ImageItem make_sprite(unsigned id)
{
    packer::ImageItem s;
    s.width = 16 + int(id * 37 % 113);
    s.height = 16 + int(id * 53 % 113);
    uint32_t seed = id * 2654435761u;
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) {
            if ((x + y) % 29 == 0)
                seed = seed * 1103515245u + 12345u;
            bool hole =
                ((x - s.width / 2) * (x - s.width / 2) +
                 (y - s.height / 2) * (y - s.height / 2)) > s.width * s.height / 4;
            uint8_t r = uint8_t(seed >> 16), g = uint8_t(x * 4), b = uint8_t(y * 2);
            s.rgba.insert(s.rgba.end(), {r, g, b, uint8_t(hole ? 0 : 255)});
        }
    return s;
}

static void add_bank(packer::AssetSet &set)
{
    for (unsigned id = 0; id < IMAGE_BANK_SIZE; id++)
        set.images[id] = make_sprite(id);
}

static void start_game()
{
    start_bench_game(add_bank);
}

static void BM_PreloadFullBank(benchmark::State &state)
{
    start_game();
    uint64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (unsigned id = 0; id < IMAGE_BANK_SIZE; id++)
            get_internal_image_direct(id)->unload();
        state.ResumeTiming();
        preload_images();
    }
    for (unsigned id = 0; id < IMAGE_BANK_SIZE; id++) {
        Image *img = get_internal_image_direct(id);
        bytes += uint64_t(img->width) * uint64_t(img->height) * 4;
    }
    state.counters["decoded_MiB"] = double(bytes) / (1 << 20);
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_PreloadFullBank)->Unit(benchmark::kMillisecond)->Iterations(5);

// 1,000 rectangles per picture, each through its own dispatch, cycling over
// a binder row (hue), a binder row with a colour (tint), an additive row
// and a multiply row; the parameter tables live in the pool.
static void BM_EffectDraws1000(benchmark::State &state)
{
    start_game();
    ShaderParameters *params = ShaderParameters::create();
    params->set("fHue", 0.3);
    params->set("fTintColor", double(0xFF8040C0u));
    params->set("fTintPower", 0.5);
    params->set("fOriginalPower", 0.5);
    const int ids[4] = {22, 23, 32, 110};
    for (auto _ : state) {
        platform_begin_draw();
        Render::scaler = 1.0f;
        for (int i = 0; i < 1000; i++) {
            ShaderData d = {params, i % 800, i % 400, i % 800 + 32, i % 400 + 32};
            render_data.effect = ids[i & 3];
            shader_set_effect(render_data.effect, &d, 32, 32);
            Render::draw_tex(float(d.x1), float(d.y1), float(d.x2), float(d.y2),
                             BaseColor(), Render::white_tex);
            render_data.effect = 0;
        }
        platform_swap_buffers();
    }
    ShaderParameters::destroy(params);
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_EffectDraws1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
