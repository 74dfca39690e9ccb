// The running scene and its event callbacks. This is the frame's core only:
// the update and draw order around the callbacks and the fields the main
// loop and the events use. Object lists and layers come with the scene.
#ifndef QUILLRUN_FRAME_H
#define QUILLRUN_FRAME_H

#include "render.h"

#include <string>

class Frame;
struct GlobalValues;
struct GlobalStrings;

// A frame's event callbacks; all empty in the base.
class FrameData
{
public:
    std::string name;

    virtual void event_callback(Frame *frame, int id) {}
    virtual void init(Frame *frame) {}
    virtual void on_start(Frame *frame) {}
    virtual void on_end(Frame *frame) {}
    virtual void on_app_end(Frame *frame) {}
    virtual void handle_events(Frame *frame) {}
    virtual void handle_pre_events(Frame *frame) {}
    virtual void handle_sys_events(Frame *frame) {}
    virtual void handle_collisions(Frame *frame) {}
};

class Frame
{
public:
    int width = 854, height = 480;
    int virtual_width = 854, virtual_height = 480;
    int index = -1;
    BaseColor background_color;
    void *loops = nullptr;
    FrameData *data = nullptr;
    GlobalValues *global_values = nullptr;
    GlobalStrings *global_strings = nullptr;
    bool quit = false;
    int off_x = 0, off_y = 0;
    int new_off_x = 0, new_off_y = 0;
    int last_key = -1;
    int next_frame = -1;
    int update_count = 0;
    double frame_time = 0.0;
    int timer_base = 0;
    float timer_mul = 1.0f;
    int last_frame = -1;

    Frame();
    void reset();
    // One tick of the scene; false when the run is to end.
    bool update();
    // Draws into the current render target; the main loop passes 2.
    void draw(int mode);
    void set_background_color(const BaseColor &color);

    virtual void update_objects() {}
    virtual void set_index(int index) = 0;
    virtual void load_static_images() {}
};

#endif
