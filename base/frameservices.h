// The frame's services: work of other modules around every frame update
// and draw, handed to the frame without the frame knowing those modules.
#ifndef QUILLRUN_FRAMESERVICES_H
#define QUILLRUN_FRAMESERVICES_H

class FrameObject;

// A module with such work registers it here once, at start-up, from its own
// source file; a module not linked registers nothing and has nothing to do.
struct FrameServices {
    // Run before and after the whole update (the Lua collector waits
    // while the events and scripts run).
    void (*before_update)() = nullptr;
    void (*after_update)() = nullptr;
    // Run at the end of an update (the deferred INI saves).
    void (*end_of_update)() = nullptr;
    // Run after a draw into the screen (pending screen captures).
    void (*after_draw)() = nullptr;
    // Asked before a draw into the screen: the objects a pending capture
    // shows, when it shows only some (then drawn once for it alone, before
    // the screen's own draw), else none.
    bool (*(*capture_shows)())(const FrameObject *obj) = nullptr;
    // Run by the main loop around its whole tick: work an update starts
    // may go on beside the draw and the limiter's wait, and is done when
    // the tick ends (the deferred INI saves' disk writes).
    void (*begin_tick)() = nullptr;
    void (*end_tick)() = nullptr;
};
extern FrameServices frame_services;

#endif
