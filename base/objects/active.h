// The animated object: one frame image of one direction of one animation of
// its type's shared tables, advanced by a per-tick counter, with forced
// animation, frame, speed and direction, rotation, scale, flashing and the
// disappearing animation or fade.
#ifndef QUILLRUN_ACTIVE_H
#define QUILLRUN_ACTIVE_H

#include "collision.h"
#include "frameobject.h"
#include "objectpool.h"

#include <cmath>
#include <cstdint>
#include <string>

class Image;
struct ObjectListItem;

// Equal and of the same sign: 0 and -0 differ, NaN never matches.
inline bool same_float(float a, float b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

struct Direction {
    uint8_t index;
    int16_t min_speed;
    int16_t max_speed;
    int16_t back_to;
    int16_t loop_count;
    int16_t frame_count;
    Image **frames;
};

struct Animation {
    Direction *dirs[32];
};

struct Animations {
    int8_t count;
    Animation **items;
};

extern const int8_t animation_alias[12][3];

enum ActiveFlags : uint8_t {
    ANIMATION_STOPPED = 0x1,
    AUTO_ROTATE = 0x2,
    TRANSPARENT = 0x4,
    // Out of the update walk until its list item is due; the counter then
    // lags by sleep_step for each walk since it fell asleep.
    ASLEEP = 0x8,
    ANTIALIAS = 0x10
};

class Active : public FrameObject
{
public:
    // The second pair of lines (from byte 128; slots are aligned to pairs,
    // which the processor fetches together) holds, beside the object's own
    // fields, what the update's walk over every instance reads (the
    // animation's state, its direction's data, the counter, the flash) and
    // what the draw's walk reads (angle, scales, picture, the shape's box),
    // so neither walk touches the slot's last pair.
    Direction *direction_data = nullptr;
    uint8_t animation = 0;
    uint8_t forced_animation = 255;
    uint8_t current_animation = 0;
    uint8_t finished_animation = 255;
    int16_t frame = 0;
    int16_t forced_frame = -1;
    uint8_t direction = 0;
    uint8_t forced_direction = 255;
    int16_t forced_speed = -1;
    int16_t loop_count = 0;
    int counter = 0;
    float angle = 0.0f;
    float x_scale = 1.0f, y_scale = 1.0f;
    uint8_t active_flags = 0;
    uint8_t last_direction = 255;
    // What a sleeping object's counter gains each walk (in the padding).
    int16_t sleep_step = 0;
    float flash_interval = 0.0f;
    // On the line of the angle, the scales and the shape's box, which the
    // draw's walk over every object reads with it.
    Image *image = nullptr;
    SpriteCollision collision;
    Animations *animations = nullptr;
    int action_x = 0, action_y = 0;
    float flash_time = 0.0f;
    float fade_time = 0.0f, fade_duration = 0.0f;

    // Instances start on a pair of cache lines: the events walk thousands
    // of them a tick, and an instance's first fields then share one. A slot is the
    // class's own size: a big map holds 100,000 of them, and every byte of
    // them is memory its first load touches.
    static ObjectPool<384, 128> pool;

    Active(int x, int y, int type_id);
    ~Active() override;

    void dealloc() override;
    int get_action_x() override;
    int get_action_y() override;
    float get_angle() override;
    void set_angle(float angle, int smooth) override;
    void draw() override;
    bool draw_batched() override;
    void get_drawn_box(int box[4]) override;
    void set_direction(int dir, bool movement) override;
    void destroy() override;
    void flash(float interval) override;
    void set_animation(int n) override;

    void initialize_active(bool box);
    void update();
    // After this walk's update, walk (the walk's number): when nothing
    // but the counter changes before some later walk, the object sleeps
    // until then and that walk's number is returned (UINT32_MAX: none
    // has work for it); 0 when the next walk has work for it.
    uint32_t sleep(uint32_t walk);
    // Brings a sleeping object's counter up to the walks it slept through
    // and puts it back in every walk; before anything reads or changes
    // what its update works with.
    void wake()
    {
        if (active_flags & ASLEEP)
            wake_up();
    }
    // The animation's counter as the walks slept through left it.
    int get_counter() const;
    int get_animation(int n);
    void force_animation(int n);
    void restore_animation();
    void force_frame(int n);
    void restore_frame();
    int get_frame();
    void force_speed(int n);
    bool test_animation(int n);
    Direction *get_direction_data();
    void set_scale(float scale, int smooth);
    // Whether set_scale(scale) leaves the transform, the box and the action
    // point as they are; it sets the smoothing flag all the same. The
    // shape's scales are only ever set together with these, so they need no
    // comparing.
    bool keeps_scale(float scale) const
    {
        if (scale < 0.0f)
            scale = 0.0f;
        return same_float(scale, x_scale) && same_float(scale, y_scale);
    }
    // Whether set_direction(dir, movement) changes nothing: the object faces
    // dir already, has no movement to tell and turns no picture with it.
    // Asks for the lines the update reads (the first pair, the flags and
    // the frame, and the second, the animation's state and the shape's box)
    // ahead of it.
    __attribute__((always_inline)) void ask_for_update() const
    {
        __builtin_prefetch(&flags);
        __builtin_prefetch(&this->FrameObject::frame);
        __builtin_prefetch(&direction_data);
        __builtin_prefetch(&counter);
    }
    bool faces(int dir) const
    {
        const int d = dir & 31;
        return direction == d && FrameObject::direction == d && movement == nullptr &&
               !(active_flags & AUTO_ROTATE);
    }
    // What every scale and angle change sets first: whether the picture is
    // drawn smoothed.
    void set_smoothing(int smooth)
    {
        const uint8_t now = uint8_t((active_flags & ~ANTIALIAS) | (smooth ? ANTIALIAS : 0));
        if (now != active_flags) {
            active_flags = now;
            note_looks_changed();
        }
    }
    void set_x_scale(float scale, int smooth);
    void set_y_scale(float scale, int smooth);
    // Hot spot and action point values of load that stand for the middle
    // and the far edge of the image, whatever its size.
    static constexpr int CENTRE = 100000, FAR_EDGE = 110000;
    // Replaces a frame image of the type's tables by an image file; false
    // when nothing was replaced (no such frame, a file that does not read).
    bool load(const std::string &path, int anim, int dir, int index, int hot_x, int hot_y,
              int act_x, int act_y, BaseColor transparent = BaseColor(0, 0, 0, 0));
    uint32_t get_color(int x, int y);
    void update_frame();

private:
    void wake_up();
    ObjectListItem *list_item() const;
    uint32_t walks_to_due(int step) const;
    // Counts a change of the smoothing flag among the type's looks.
    void note_looks_changed();
    void enter_animation(int n);
    void load_direction(bool reset_frame);
    void update_action_point();
    void timer_step(float &value);
};

// The placeholder instance (type id 0) that events use where an empty
// selection still needs an object: an instance box on the default layer,
// size 0, with alterables and no animation table. It is in no frame and no
// depth ring; every action on it is harmless: destroying, reordering and
// layer moves do nothing, animation operations find no table, and its empty
// box touches nothing.
class DefaultActive : public Active
{
public:
    InstanceBox box;
    DefaultActive();
    void setup_default_instance();
    void destroy() override;
    void dealloc() override;
};

extern DefaultActive default_active;

#endif
