// The running scene: one instance list per object type, the layers, the
// queue of instances destroyed during the tick, the display offset and the
// clock; and the frame's event callbacks.
#ifndef QUILLRUN_FRAME_H
#define QUILLRUN_FRAME_H

#include "frameobject.h"
#include "layer.h"
#include "render.h"
#include "watchedchanges.h"

#include <cstdint>
#include <string>
#include <vector>

class Frame;
struct QualifierList;
struct GlobalValues;
struct GlobalStrings;

struct ObjectListItem {
    FrameObject *obj;
    int next;
    // The update walk that next has work for the object (0: every walk):
    // an animated object whose frame changes only now and then sleeps in
    // between, and the walk passes it by without reading it. In the item's
    // padding, so a walk over many sleepers reads only this array.
    uint32_t due = 0;
};

// Item 0 is the sentinel; items 1.. are the instances in creation order.
struct ObjectList {
    FrameObject *back = nullptr;
    std::vector<ObjectListItem> items;
    uint32_t saved_first = 0;
    std::vector<int> saved_marks;
    bool dirty = false;

    ObjectList() : items(1, ObjectListItem{nullptr, 0}) {}
    size_t size() const { return items.size() - 1; }
    bool empty() const { return items.size() == 1; }
};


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
    ObjectList instances[MAX_OBJECT_ID];
    std::vector<FrameObject *> destroyed_instances;
    // The clean-up's grids with items to sweep out and background objects
    // to release after their list; empty between ticks.
    std::vector<UniformGrid *> grids_to_sweep;
    std::vector<FrameObject *> backgrounds_to_release;
    LayerList layers;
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
    // Update walks finished, and the timer factor the sleeping objects'
    // steps were worked out with.
    uint32_t update_walks = 0;
    float sleep_timer_mul = 1.0f;
    int last_frame = -1;
    // The pair of the collision trigger whose handler is running.
    FrameObject *collision_instance_a = nullptr, *collision_instance_b = nullptr;

    Frame();
    // Releases every instance and layer; the next update initialises again.
    void reset();
    // One tick of the scene; false when the run is to end.
    bool update();
    // Draws into the current render target; the main loop passes 2, and 3
    // leaves out the screen capture.
    void draw(int mode);

    FrameObject *add_object(FrameObject *obj, Layer *layer);
    FrameObject *add_object(FrameObject *obj, int layer_index);
    void set_object_layer(FrameObject *obj, int layer_index);
    void clean_instances();

    // The collision trigger: every instance of a against every instance of b;
    // a pair runs handler when it starts touching (one of its objects lacked
    // its trigger bit). Returns twice the number of such pairs.
    int test_collisions(ObjectList &a, ObjectList &b, int flag_a, int flag_b,
                        void (Frame::*handler)());
    int test_collisions(QualifierList &a, ObjectList &b, int flag_a, int flag_b,
                        void (Frame::*handler)());
    int test_collisions(QualifierList &a, QualifierList &b, int flag_a, int flag_b,
                        void (Frame::*handler)());
    // The same, also recording every hit pair in both objects' movements.
    int test_collisions_save(ObjectList &a, ObjectList &b, int flag_a, int flag_b,
                             void (Frame::*handler)());
    int test_collisions_save(QualifierList &a, ObjectList &b, int flag_a, int flag_b,
                             void (Frame::*handler)());
    int test_collisions_save(QualifierList &a, QualifierList &b, int flag_a, int flag_b,
                             void (Frame::*handler)());

    int get_mouse_x();
    int get_mouse_y();
    void get_mouse_pos(int *x, int *y);
    void set_width(int width, bool adjust);
    void set_height(int height, bool adjust);
    void set_background_color(const BaseColor &color);
    void set_display_center(int x = -1, int y = -1);

    virtual void update_objects() {}
    virtual void set_index(int index) = 0;
    virtual void load_static_images() {}
};

#endif
