// Hand-written stand-in for the converter's frame1_1: the generated frame with
// empty event callbacks, until the converter produces the event sheet.
#ifndef WUVOLO_GENERATED_FRAME1_1_H
#define WUVOLO_GENERATED_FRAME1_1_H

#include "frame.h"
#include "run.h"

class Frames : public Frame
{
public:
    Frames();
    void set_index(int index) override;
    void update_objects() override;

    void on_frame_1_init();
    void on_frame_1_start_events();
    void on_app_1_end();
    void handle_frame_1_events();
    void handle_frame_1_pre_events();
    void handle_frame_1_sysevents();
    void test_collisions_0();
};

// Frame 0's callbacks, forwarding to the generated frame.
class Frame1 : public FrameData
{
public:
    Frame1();
    void init(Frame *frame) override;
    void on_start(Frame *frame) override;
    void on_app_end(Frame *frame) override;
    void handle_events(Frame *frame) override;
    void handle_pre_events(Frame *frame) override;
    void handle_sys_events(Frame *frame) override;
    void handle_collisions(Frame *frame) override;
};

extern Frames static_frames;

// Writes the game's initial globals and re-arms the image look-up of every
// generated animated type.
void setup_globals(GlobalValues *values, GlobalStrings *strings);

#endif
