// The shader binders: one binder call with no-op GL entry points and a full
// 32-entry table (effect 92's 30 colours, effect 115's one float found in the
// last entry), allocations counted; and 2,000 rotated sprites per picture
// under the real dispatch, with the binders' share of the picture and the
// program switches per effect change. The drawing benchmark needs a display
// (xvfb-run).
#include "alloc_count.h"
#include "benchgame.h"
#include "generated/shaders.h"
#include "glslshader.h"
#include "image.h"
#include "objects/active.h"
#include "platform_display.h"
#include "render.h"
#include "render_gl.h"
#include "shaderparams.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace
{

void APIENTRY no_1f(GLint, GLfloat) {}
void APIENTRY no_1i(GLint, GLint) {}
void APIENTRY no_4f(GLint, GLfloat, GLfloat, GLfloat, GLfloat) {}
void APIENTRY no_active(GLenum) {}

// The binders' entry points replaced by ones that do nothing, for the
// lifetime of the object.
struct NoGl {
    PFNGLUNIFORM1FARBPROC f = quill_glUniform1fARB;
    PFNGLUNIFORM1IARBPROC i = quill_glUniform1iARB;
    PFNGLUNIFORM4FARBPROC c = quill_glUniform4fARB;
    PFNGLACTIVETEXTUREARBPROC a = quill_glActiveTextureARB;
    NoGl()
    {
        quill_glUniform1fARB = no_1f;
        quill_glUniform1iARB = no_1i;
        quill_glUniform4fARB = no_4f;
        quill_glActiveTextureARB = no_active;
    }
    ~NoGl()
    {
        quill_glUniform1fARB = f;
        quill_glUniform1iARB = i;
        quill_glUniform4fARB = c;
        quill_glActiveTextureARB = a;
    }
};

void run_binder(benchmark::State &state, void (*binder)(ShaderParameters *),
                ShaderParameters *table)
{
    NoGl no_gl;
    const size_t before = allocation_count();
    for (auto _ : state) {
        binder(table);
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] = double(allocation_count() - before);
    ShaderParameters::destroy(table);
}

// The 30 colours stored last first, two other names in front, so that each
// lookup walks far into the table.
void BM_Binder92FullTable(benchmark::State &state)
{
    ShaderParameters *t = ShaderParameters::create();
    t->set("radius", 1.0);
    t->set("zoom", 2.0);
    const char *names[] = {"from1", "from10", "from11", "from12", "from13", "from14",
                           "from15", "from2", "from3", "from4", "from5", "from6",
                           "from7", "from8", "from9", "to1", "to10", "to11",
                           "to12", "to13", "to14", "to15", "to2", "to3",
                           "to4", "to5", "to6", "to7", "to8", "to9"};
    for (int i = 29; i >= 0; i--)
        t->set(names[i], double(-16777216 + i));
    run_binder(state, dynamiccolorreplacerShader::set_parameters, t);
}
BENCHMARK(BM_Binder92FullTable);

// scale_factor behind 31 other names: the longest walk a lookup makes.
void BM_Binder115FullTable(benchmark::State &state)
{
    ShaderParameters *t = ShaderParameters::create();
    for (uint32_t other = 5000; other < 5031; other++)
        t->set(other, 1.0);
    t->set("scale_factor", 2.0);
    run_binder(state, TuvoTextureShader::set_parameters, t);
}
BENCHMARK(BM_Binder115FullTable);

int program_switches = 0;
PFNGLUSEPROGRAMOBJECTARBPROC real_use_program = nullptr;
void APIENTRY counting_use_program(GLhandleARB program)
{
    program_switches++;
    real_use_program(program);
}

// 2,000 sprites of 32 x 32 per picture, all turned 30 degrees (so each goes
// through effect 115 and its binder) except every hundredth, drawn plainly:
// 40 effect changes per picture. binder_share is the time of 2,000 binder
// calls against the live program over the time of one picture.
void BM_RotatedSprites2000(benchmark::State &state)
{
    start_bench_game();
    Image img;
    img.width = 32;
    img.height = 32;
    img.flags = Image::SHARED;
    img.pixels = static_cast<unsigned char *>(malloc(32 * 32 * 4));
    memset(img.pixels, 0xC0, 32 * 32 * 4);
    Image *frames[1] = {&img};
    Direction dir{0, 0, 0, 0, -1, 1, frames};
    Animation anim{};
    for (Direction *&slot : anim.dirs)
        slot = &dir;
    Animation *slots[1] = {&anim};
    Animations table{1, slots};
    std::vector<Active *> sprites;
    for (int i = 0; i < 2000; i++) {
        Active *a = new (Active::pool.alloc()) Active(20 + i % 800, 20 + (i / 800) * 150, 30);
        a->animations = &table;
        a->active_flags = TRANSPARENT;
        a->initialize_active(false);
        if (i % 100 != 99)
            a->set_angle(30.0f, 0);
        sprites.push_back(a);
    }
    // One picture first: the tables come from their pool, the texture is made.
    platform_begin_draw();
    for (Active *a : sprites)
        a->draw();
    platform_swap_buffers();
    real_use_program = quill_glUseProgramObjectARB;
    quill_glUseProgramObjectARB = counting_use_program;
    double frame_ns = 0, binder_ns = 0;
    int switches = 0;
    const size_t before = allocation_count();
    for (auto _ : state) {
        platform_begin_draw();
        Render::scaler = 1.0f;
        program_switches = 0;
        auto t0 = std::chrono::steady_clock::now();
        for (Active *a : sprites)
            a->draw();
        glFinish();
        auto t1 = std::chrono::steady_clock::now();
        switches += program_switches;
        // The binder alone, on the program the sprites used.
        tuvotexture_shader.begin(nullptr, 32, 32);
        for (Active *a : sprites)
            TuvoTextureShader::set_parameters(a->shader_parameters);
        glFinish();
        auto t2 = std::chrono::steady_clock::now();
        frame_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
        binder_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
        platform_swap_buffers();
    }
    quill_glUseProgramObjectARB = real_use_program;
    const double n = double(state.iterations());
    state.counters["frame_ms"] = frame_ns / n / 1e6;
    state.counters["binder_share_pct"] = 100.0 * binder_ns / frame_ns;
    state.counters["switches_per_picture"] = switches / n;
    state.counters["effect_changes_per_picture"] = 40;
    state.counters["allocs"] = double(allocation_count() - before);
    for (Active *a : sprites)
        a->dealloc();
}
BENCHMARK(BM_RotatedSprites2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
