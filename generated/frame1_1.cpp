// Hand-written stand-in for the converter's frame1_1 (see frame1_1.h).
#include "frame1_1.h"

#include "generated/objects.h"
#include "objects/active.h"

#include <memory>

// Only slot 0 of the values and of the strings is written; every other slot keeps what it held
// before the call.
void setup_globals(GlobalValues *values, GlobalStrings *strings)
{
    values->values[0] = 0.0;
    strings->values[0].clear();
    for (unsigned char *flag : anim_initialized_flags)
        *flag = 0;
}

Frames::Frames() {}

void Frames::set_index(int index)
{
    // Built on first use and kept until exit.
    static std::unique_ptr<Frame1> frame1;
    // Index 0 is the one frame there is; any other index, negative ones included, leaves data
    // null.
    if (index != 0) {
        data = nullptr;
        return;
    }
    // The static is shared by all Frames objects. That works because the callbacks act on the
    // frame passed to them, and coming back to frame 0 reuses the same Frame1.
    if (!frame1)
        frame1.reset(new Frame1());
    data = frame1.get();
}

// Stand-in until the generated per-type updates: every animated instance of
// every list, in creation order, skipping the destroyed.
void Frames::update_objects()
{
    for (ObjectList &list : instances) {
        // Slot 0 holds no instance: its next field heads the selection chain, so objects start at
        // 1. The size is read again each pass, so an instance appended by an update is still
        // reached in this walk.
        for (size_t i = 1; i < list.items.size(); i++) {
            FrameObject *obj = list.items[i].obj;
            if (obj->flags & DESTROYING)
                continue;
            // Lists of other object types are walked too; the cast gives null for them and they
            // are passed over.
            if (Active *active = dynamic_cast<Active *>(obj))
                active->update();
        }
    }
}
void Frames::on_frame_1_init()
{
    width = virtual_width = 854;
    height = virtual_height = 480;
    background_color = BaseColor(8, 8, 8, 255);
    timer_base = 50;
    // The layers must exist before the loop below indexes them.
    layers.resize(3);
    for (int i = 0; i < 3; i++)
        layers[i].init(i, 1.0, 1.0, true, false, false);
}
void Frames::on_frame_1_start_events() {}
void Frames::on_app_1_end() {}
void Frames::handle_frame_1_events() {}
void Frames::handle_frame_1_pre_events() {}
void Frames::handle_frame_1_sysevents() {}
void Frames::test_collisions_0() {}

Frame1::Frame1()
{
    name = "Everything";
}

// The cast is unchecked, here and in the callbacks below: the frame handed in must really be a
// Frames.
void Frame1::init(Frame *frame)
{
    ((Frames *)frame)->on_frame_1_init();
}

void Frame1::on_start(Frame *frame)
{
    ((Frames *)frame)->on_frame_1_start_events();
}

void Frame1::on_app_end(Frame *frame)
{
    ((Frames *)frame)->on_app_1_end();
}

void Frame1::handle_events(Frame *frame)
{
    ((Frames *)frame)->handle_frame_1_events();
}

void Frame1::handle_pre_events(Frame *frame)
{
    ((Frames *)frame)->handle_frame_1_pre_events();
}

void Frame1::handle_sys_events(Frame *frame)
{
    ((Frames *)frame)->handle_frame_1_sysevents();
}

void Frame1::handle_collisions(Frame *frame)
{
    ((Frames *)frame)->test_collisions_0();
}
