// The presentation's hot paths in the running game (needs a display): 300
// custom texts queued and drawn per tick with a warm glyph cache, a music
// track switch, the continue box's icon load, and the tooltip events over
// 300 menu elements with the pointer resting on one; and a font loaded and
// a line drawn in it, good and with a damaged glyph table.
#include "benchgame.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "media.h"
#include "platform_display.h"
#include "render.h"
#include "objects/active.h"
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_text.h"

#include "alloc_count.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace sheet;

namespace
{

const char *const FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string SAMPLE = WUVOLO_SAMPLE_DIR;

// The sample's pictures, so the menu elements have boxes to rest on.
void add_sample_images(packer::AssetSet &set)
{
    std::string error;
    if (!packer::read_manifest(SAMPLE + "/assets/images.manifest", set, error))
        abort();
}

Frames &game()
{
    start_bench_game(add_sample_images);
    Frames &frame = static_frames;
    if (frame.instances[TYPE_TUVOEXTENSION_318].back == nullptr)
        frame.on_frame_1_init();
    return frame;
}

void report_allocs(benchmark::State &state, size_t before)
{
    state.counters["allocs/run"] = benchmark::Counter(
        double(allocation_count() - before) / double(state.iterations()));
}


} // namespace

enum class TextRun
{
    QUEUE,  // event 2808 only; the queue is emptied undrawn
    DRAW,   // queued and drawn, as the frame draws the extension object
    FINISH, // drawn and then waited for, as a frame's present waits
};

// The texts queued (event 2808) and drawn as the run says.
static void custom_texts(benchmark::State &state, TextRun run)
{
    Frames &frame = game();
    tuvo_set_font_path(FONT);
    TuvoObject *ext = last<TuvoObject>(&frame, TYPE_TUVOEXTENSION_318);
    if (frame.instances[TYPE_HUDCUSTOMTEXT_319].size() < 300)
        for (int i = 0; i < 300; i++) {
            FrameObject *t = frame.add_object(
                create_hudcustomtext_319(20 + i % 20 * 40, 20 + i / 20 * 30), 1);
            set_value(t, D, 16);
            set_value(t, L, 4);
        }
    int i = 0;
    each(&frame, TYPE_HUDCUSTOMTEXT_319,
         [&](FrameObject *o) { set_string(o, A, "Level " + std::to_string(i++ % 30)); });
    // Into the screen target, as the frame draws them.
    platform_begin_draw();
    // Warm: every glyph is in the cache before timing.
    frame.event_func_2808();
    ext->tuvo.draw();
    const size_t before = allocation_count();
    for (auto _ : state) {
        frame.event_func_2808();
        if (run == TextRun::QUEUE) {
            ext->tuvo.skip_draw();
            continue;
        }
        ext->tuvo.draw();
        if (run == TextRun::FINISH)
            Render::finish();
    }
    report_allocs(state, before);
    platform_swap_buffers();
    each(&frame, TYPE_HUDCUSTOMTEXT_319, [](FrameObject *o) { set_string(o, A, ""); });
}

static void BM_ThreeHundredCustomTextsQueued(benchmark::State &state)
{
    custom_texts(state, TextRun::QUEUE);
}
BENCHMARK(BM_ThreeHundredCustomTextsQueued)->Unit(benchmark::kMicrosecond);

static void BM_ThreeHundredCustomTextsQueuedAndDrawn(benchmark::State &state)
{
    custom_texts(state, TextRun::DRAW);
}
BENCHMARK(BM_ThreeHundredCustomTextsQueuedAndDrawn)->Unit(benchmark::kMicrosecond);

// The CPU time counts the main thread only: the software rasteriser's own
// threads draw the pixels while it waits.
static void BM_ThreeHundredCustomTextsDrawnAndFinished(benchmark::State &state)
{
    custom_texts(state, TextRun::FINISH);
}
BENCHMARK(BM_ThreeHundredCustomTextsDrawnAndFinished)->Unit(benchmark::kMicrosecond);

// The font's glyph table with every byte 0xFF, as a damaged file may hold.
static std::string damaged_copy(std::string ttf)
{
    auto be32 = [&](size_t at) {
        const unsigned char *d = reinterpret_cast<const unsigned char *>(ttf.data()) + at;
        return size_t(d[0]) << 24 | size_t(d[1]) << 16 | size_t(d[2]) << 8 | d[3];
    };
    const size_t tables = size_t(static_cast<unsigned char>(ttf[4])) << 8 |
                          static_cast<unsigned char>(ttf[5]);
    for (size_t i = 0; i < tables; i++)
        if (ttf.compare(12 + 16 * i, 4, "glyf") == 0)
            std::fill_n(&ttf[be32(12 + 16 * i + 8)], be32(12 + 16 * i + 12), '\xFF');
    return ttf;
}

// A font loaded afresh (two copies taken in turn) and a line of text
// rasterised and drawn in it: the good font, and the same font with a
// damaged glyph table, which gives way to the default font.
static void font_load_and_draw(benchmark::State &state, bool damaged)
{
    Frames &frame = game();
    TuvoObject *ext = last<TuvoObject>(&frame, TYPE_TUVOEXTENSION_318);
    std::string font;
    {
        std::ifstream in(FONT, std::ios::binary);
        font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::create_directories("Data");
    std::ofstream("Data/merged.ttf", std::ios::binary) << font;
    const std::string shown = damaged ? damaged_copy(font) : font;
    const std::string paths[2] = {"./Data/shown1.ttf", "./Data/shown2.ttf"};
    for (const std::string &path : paths)
        std::ofstream(path.substr(2), std::ios::binary) << shown;
    platform_begin_draw();
    int n = 0;
    for (auto _ : state) {
        tuvo_set_font_path(paths[n++ & 1]);
        ext->tuvo.DrawUnicodeText("Wuvolo: the quick brown fox 0123456789", 24, 20, 100, 0, 0);
        ext->tuvo.draw();
        Render::finish();
    }
    platform_swap_buffers();
    tuvo_set_font_path(FONT);
}

static void BM_FontLoadAndDrawGood(benchmark::State &state)
{
    font_load_and_draw(state, false);
}
BENCHMARK(BM_FontLoadAndDrawGood)->Unit(benchmark::kMillisecond);

static void BM_FontLoadAndDrawDamaged(benchmark::State &state)
{
    font_load_and_draw(state, true);
}
BENCHMARK(BM_FontLoadAndDrawDamaged)->Unit(benchmark::kMillisecond);

static void BM_MusicTrackSwitch(benchmark::State &state)
{
    game();
    const std::string tracks[2] = {SAMPLE + "/Data/Music/menu.ogg",
                                   SAMPLE + "/Data/Music/map.ogg"};
    int n = 0;
    media.play(tracks[1], 0, -1);
    for (auto _ : state)
        media.play(tracks[n++ & 1], 0, -1);
    media.stop_samples();
}
BENCHMARK(BM_MusicTrackSwitch)->Unit(benchmark::kMicrosecond);

// Two icons taken in turn: both stay in the image cache after their first
// read, so this is the switch of the shown image and its texture.
static void BM_ContinueIconLoad(benchmark::State &state)
{
    Frames &frame = game();
    Active *icon = last<Active>(&frame, TYPE_CONTINUEICON_370);
    const std::string icon_file = SAMPLE + "/Data/Worlds/tuvo/icon.png";
    const std::string files[2] = {"icon_a.png", "icon_b.png"};
    for (const std::string &f : files)
        std::filesystem::copy_file(icon_file, f,
                                   std::filesystem::copy_options::overwrite_existing);
    int n = 0;
    bool loaded = true;
    for (auto _ : state)
        loaded = icon->load(files[n++ & 1], 0, 0, 0, Active::CENTRE, Active::CENTRE,
                            Active::CENTRE, Active::CENTRE, BaseColor(0, 0, 0, 255)) &&
                 loaded;
    if (!loaded)
        state.SkipWithError("an icon did not load");
}
BENCHMARK(BM_ContinueIconLoad)->Unit(benchmark::kMicrosecond);

// The first showing of each world: a file never read before, every time,
// in every repetition too (the cache keeps each name it has read).
static void BM_ContinueIconFirstLoad(benchmark::State &state)
{
    Frames &frame = game();
    Active *icon = last<Active>(&frame, TYPE_CONTINUEICON_370);
    const std::string icon_file = SAMPLE + "/Data/Worlds/tuvo/icon.png";
    static int n = 0;
    bool loaded = true;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string name = "first_" + std::to_string(n++) + ".png";
        std::filesystem::copy_file(icon_file, name,
                                   std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        loaded = icon->load(name, 0, 0, 0, Active::CENTRE, Active::CENTRE, Active::CENTRE,
                            Active::CENTRE, BaseColor(0, 0, 0, 255)) &&
                 loaded;
    }
    if (!loaded)
        state.SkipWithError("an icon did not load");
}
BENCHMARK(BM_ContinueIconFirstLoad)->Iterations(200)->Unit(benchmark::kMicrosecond);

static void BM_TooltipsOverThreeHundredElements(benchmark::State &state)
{
    Frames &frame = game();
    tuvo_set_font_path(FONT);
    TuvoObject *ext = last<TuvoObject>(&frame, TYPE_TUVOEXTENSION_318);
    FrameObject *target = nullptr;
    for (int i = 0; i < 300; i++) {
        FrameObject *b =
            frame.add_object(create_editoreditorbutton_206(20 + i % 20 * 40, 20 + i / 20 * 30), 1);
        set_string(b, A, "b" + std::to_string(i));
        set_string(b, F, "The tooltip of button " + std::to_string(i));
        b->set_visible(true);
        target = b;
    }
    set_value(last(&frame, TYPE_DATACONTROLSEDITOR_343), C, 0.0);
    int box[4];
    target->get_box(box);
    GameManager::mouse_x = (box[0] + box[2]) / 2;
    GameManager::mouse_y = (box[1] + box[3]) / 2;
    auto pass = [&] {
        for (auto event : {&Frames::event_func_2815, &Frames::event_func_2816,
                           &Frames::event_func_2817, &Frames::event_func_2818,
                           &Frames::event_func_2819, &Frames::event_func_2820,
                           &Frames::event_func_2821, &Frames::event_func_2823,
                           &Frames::event_func_2824, &Frames::event_func_2825,
                           &Frames::event_func_2826})
            (frame.*event)();
        ext->tuvo.skip_draw();
    };
    // Past the hover time: the tooltip is drawn on every timed pass.
    for (int i = 0; i < 60; i++)
        pass();
    const size_t before = allocation_count();
    for (auto _ : state)
        pass();
    report_allocs(state, before);
    if (value(last(&frame, TYPE_DATAEDITOR3_323), H) != 1.0)
        state.SkipWithError("the tooltip never showed");
    each(&frame, TYPE_EDITOREDITORBUTTON_206, [](FrameObject *o) { o->set_visible(false); });
}
BENCHMARK(BM_TooltipsOverThreeHundredElements)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
