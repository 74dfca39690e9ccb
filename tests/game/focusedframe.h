// The generated frame started as the real-input fixtures start it: three
// layers over black, its start-up objects made, the collector held off,
// and the game window given the input focus.
#ifndef WUVOLO_FOCUSEDFRAME_H
#define WUVOLO_FOCUSEDFRAME_H

#include "base/gametest.h"
#include "generated/frame1_1.h"
#include "objects/luaext.h"
#include "run.h"

// started tells whether there is a game to stop. Where the focus never
// comes, the game is stopped and started once more (see
// focus_game_window_or_start_again); false when the start fails or the
// focus never comes.
inline bool start_focused_frame(FrameData *data, bool &started)
{
    const auto start = [data, &started] {
        started = start_three_layer_frame(data, BaseColor(0, 0, 0, 255));
        if (!started)
            return;
        LuaObject::stop_gc();
        static_frames.on_frame_1_init();
    };
    start();
    return started && focus_game_window_or_start_again([&] {
               LuaObject::start_gc();
               static_frames.reset();
               GameManager::exit_sequence();
               start();
           }) && started;
}

#endif
