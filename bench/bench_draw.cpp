// Drawing throughput of whole ticks: N animated objects of one 24 x 24 image,
// tinted in three alternating colours on one layer, updated, drawn by the
// frame's own draw and presented, with vertical sync and the limiter's wait
// off, at 854 x 480. Two scenes, 5 seconds each:
// - "kept": the objects stand still and step through four frames of the
//   same image, so the picture never changes and every tick draws the kept
//   picture (what the frame's draw does for a screen at rest);
// - "moving": every object moves one pixel every tick, so every tick draws
//   every object anew. Goal: at most 0.4 of the time LOVE 11.4 takes for
//   the same scene (tools/bench-draw-love.sh runs both).
// Prints "scene=<kept|moving> N=<n> frames=<f> seconds=<s> ms_per_frame=<m>
// cpu_ms_per_frame=<c>" for each: the wall time a frame, and the processor
// time of every thread of the process (the software renderer's too) a frame. N comes from the environment (default 2000), SCENE=kept or
// moving runs one. Needs a display: run it as xvfb-run -a bench_draw, which
// gives Mesa's software OpenGL.
#include "frame.h"
#include "generated/frame1_1.h"
#include "image.h"
#include "objects/active.h"
#include "platform.h"
#include "platform_display.h"
#include "run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const double SECONDS = 5.0;

bool never_needed()
{
    return false;
}

// A 24 x 24 disc: opaque inside, transparent corners, so the alpha blend
// and the tint both do work.
void make_image(Image &image)
{
    const int size = 24;
    image.width = image.height = size;
    image.hotspot_x = image.hotspot_y = size / 2;
    image.pixels = static_cast<unsigned char *>(std::malloc(size * size * 4));
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            unsigned char *p = image.pixels + (y * size + x) * 4;
            int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
            bool inside = dx * dx + dy * dy <= size * size;
            p[0] = p[1] = p[2] = (unsigned char)(255 - 4 * y);
            p[3] = inside ? 255 : 0;
        }
    image.upload_texture();
}

// The process's user and system time in seconds, read as
// tools/bench-love/main.lua reads LOVE's: the kernel's count of clock ticks
// in /proc/self/stat (fields 14 and 15). 0 where it cannot be read.
double cpu_seconds()
{
    FILE *f = std::fopen("/proc/self/stat", "r");
    if (f == nullptr)
        return 0.0;
    char text[1024];
    const size_t got = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[got] = '\0';
    // The command's name may hold spaces: count from its closing parenthesis.
    const char *p = std::strrchr(text, ')');
    unsigned long long utime = 0, stime = 0;
    if (p == nullptr ||
        std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                    &stime) != 2)
        return 0.0;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

int count_from_environment()
{
    const char *text = std::getenv("N");
    if (text == nullptr || *text == '\0')
        return 2000;
    char *end;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || n < 0 || n > 1000000) {
        std::fprintf(stderr, "bench_draw: N must be a count from 0 to 1000000, not \"%s\"\n",
                     text);
        std::exit(2);
    }
    return int(n);
}

} // namespace

int main()
{
    const int n = count_from_environment();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (chdir(WUVOLO_SAMPLE_DIR) != 0) {
        std::perror("bench_draw: " WUVOLO_SAMPLE_DIR);
        return 1;
    }
    register_game();
    GameManager::init();
    FrameData empty;
    static_frames.data = &empty;
    GameManager::update();
    platform_set_vsync(false);
    FPSLimiter::is_needed = never_needed;

    Frames &frame = static_frames;
    frame.reset();
    frame.layers.resize(1);
    frame.layers[0].init(0, 1.0, 1.0, true, false, false);

    static Image image;
    make_image(image);
    // Four frames of the same image at full speed, looping: every object
    // changes frame on every tick.
    static Image *frames[4] = {&image, &image, &image, &image};
    static Direction direction = {0, 100, 100, 0, -1, 4, frames};
    static Animation animation;
    for (Direction *&d : animation.dirs)
        d = &direction;
    static Animation *animation_slots[1] = {&animation};
    static Animations table = {1, animation_slots};

    const int tints[3] = {0xFF6040, 0x40FF60, 0x6040FF};
    std::vector<Active *> objects;
    for (int i = 0; i < n; i++) {
        int x = 12 + (i * 37) % 830, y = 12 + (i * 53) % 456;
        Active *a = new (Active::pool.alloc()) Active(x, y, 100);
        a->animations = &table;
        a->active_flags |= TRANSPARENT;
        a->initialize_active(false);
        a->set_blend_color(tints[i % 3]);
        frame.add_object(a, 0);
        objects.push_back(a);
    }

    const char *only = std::getenv("SCENE");
    for (const char *scene : {"kept", "moving"}) {
        if (only != nullptr && *only != '\0' && std::string(only) != scene)
            continue;
        const bool moving = std::string(scene) == "moving";
        for (int i = 0; i < 10; i++)
            GameManager::update();
        long ticks = 0;
        const double start = platform_get_time();
        const double start_cpu = cpu_seconds();
        double seconds = 0.0;
        while (seconds < SECONDS) {
            if (moving)
                for (size_t i = 0; i < objects.size(); i++) {
                    Active *a = objects[i];
                    a->set_position(12 + (a->x - 12 + 1) % 830, a->y);
                }
            if (!GameManager::update())
                break;
            ticks++;
            seconds = platform_get_time() - start;
        }
        const double cpu = cpu_seconds() - start_cpu;
        std::printf("scene=%s N=%d frames=%ld seconds=%.3f ms_per_frame=%.3f "
                    "cpu_ms_per_frame=%.3f\n",
                    scene, n, ticks, seconds, ticks > 0 ? seconds * 1000.0 / double(ticks) : 0.0,
                    ticks > 0 ? cpu * 1000.0 / double(ticks) : 0.0);
        std::fflush(stdout);
    }
    frame.reset();
    GameManager::exit_sequence();
    return 0;
}
