#include "fpslimit.h"

#include "platform.h"

// Without a window nothing else paces the loop; the display module
// (platform_display.cpp) puts its vertical-sync check here at start-up.
static bool always_needed()
{
    return true;
}

double (*FPSLimiter::get_time)() = platform_get_time;
void (*FPSLimiter::sleep)(double) = platform_sleep;
bool (*FPSLimiter::is_needed)() = always_needed;

void FPSLimiter::set(int rate)
{
    framerate = rate;
}

void FPSLimiter::start()
{
    last_time = next_time = get_time();
}

void FPSLimiter::finish()
{
    double now = get_time();
    if (is_needed()) {
        double wait = next_time - now;
        if (wait < 0.0)
            wait = 0.0;
        // This platform can always draw, so it wakes 5 ms early and spins.
        wait -= 0.005;
        if (wait > 0.0)
            sleep(wait);
        for (;;) {
            now = get_time();
            if (now >= next_time)
                break;
            sleep(0.0);
        }
    }
    next_time = now + 1.0 / framerate;
    dt = now - last_time;
    last_time = now;
    if (dt < 0.0)
        dt = 0.001;
    current_fps = 1.0 / dt;
}

void FPSLimiter::normalize(double v) {}
