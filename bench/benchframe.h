// The game's frame as the sheet benchmarks use it: current, with its three
// layers, set up once per process.
#pragma once

#include "frame.h"
#include "generated/frame1_1.h"
#include "run.h"

inline Frames &bench_frame()
{
    static bool done = false;
    Frames &frame = static_frames;
    if (!done) {
        done = true;
        GameManager::frame = &frame;
        frame.layers.resize(3);
        for (int i = 0; i < 3; i++)
            frame.layers[i].init(i, 1.0, 1.0, true, false, false);
    }
    return frame;
}
