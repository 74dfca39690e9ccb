// The main loop's frame-rate limiter: sleeps until 5 ms before the deadline,
// then spins with processor yields; the next deadline counts from the end of
// this tick.
#ifndef QUILLRUN_FPSLIMIT_H
#define QUILLRUN_FPSLIMIT_H

class FPSLimiter
{
public:
    int framerate = -1;
    double current_fps = 0.0;
    double last_time = 0.0;
    double next_time = 0.0;
    double dt = 0.0;

    void set(int rate);
    void start();
    void finish();
    void normalize(double v);

    // What the limiter reads and calls; tests replace them to drive its
    // arithmetic without the wall clock. is_needed is the display's check
    // once the display module is linked, else always true.
    static double (*get_time)();
    static void (*sleep)(double seconds);
    static bool (*is_needed)();
};

#endif
