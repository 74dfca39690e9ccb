/*
 * Gives a frame object a picture taken from its type's animation tables, advances it each tick and
 * keeps the collision shape and action point matching. A change of animation or direction goes
 * through load_direction, which picks the table entry, and update_frame, which hands its picture
 * to the shape. The animation shown is current_animation: the forced one if there is one,
 * otherwise the ordinary one, entered at the next update if not at once. An object whose updates
 * would only add to its counter can sleep; changes to its animation state call wake first, so the
 * skipped steps are counted before anything depends on them.
 */
#include "active.h"

#include "frame.h"
#include "image.h"
#include "imagecache.h"
#include "layer.h"
#include "quillog.h"
#include "render.h"
#include "platform.h"
#include "runstate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Row: the animation asked for; entries: the substitutes get_animation tries from left to right
// when it is missing, -1 for none. A missing animation 1 is replaced by 2, then by 0.
const int8_t animation_alias[12][3] = {
    {3, 1, 2}, {2, 0, -1}, {1, 0, -1}, {0, 1, 2}, {0, -1, -1}, {0, 1, 2},
    {0, 1, 2}, {1, 2, 0},  {0, 1, 2},  {1, 2, 0}, {0, 1, 2},   {0, 1, 2},
};

// Slots of 384 bytes aligned to 128. dealloc checks at compile time that the class still fits, so
// adding members may call for a larger size here.
ObjectPool<384, 128> Active::pool;

Active::Active(int x, int y, int type_id) : FrameObject(x, y, type_id), collision(this)
{
    // The member named collision hides the base class's pointer of the same name; the base must
    // point at this shape for code that only knows FrameObject.
    FrameObject::collision = &collision;
}

Active::~Active()
{
    // The shape's own destructor leaves the layer grid.
}

// Ends the object's life by an explicit destructor call and puts its memory back in the pool, so
// only an object placed in a pool slot may come here, and nothing may touch it afterwards.
void Active::dealloc()
{
    static_assert(sizeof(Active) <= decltype(pool)::SIZE, "Active fits its pool slot");
    this->~Active();
    pool.release(this);
}

int Active::get_action_x()
{
    return layer->x + x + action_x;
}

int Active::get_action_y()
{
    return layer->y + y + action_y;
}

float Active::get_angle()
{
    return angle;
}

static float timer_factor(Active *obj)
{
    // The running frame: constructors run before the object is added.
    Frame *frame = obj->FrameObject::frame ? obj->FrameObject::frame : RunState::frame;
    // With no frame at all, speeds count at factor 1.
    return frame ? frame->timer_mul : 1.0f;
}

// Resolves a requested animation to one that exists: the last one if n is past the end, then the
// aliases, then the first present in the table. With 5 animations, a request for 7 becomes 4, and
// if 4 is missing its row offers 0. The result is 0 even when nothing exists, so callers still
// have to cope with a null entry.
int Active::get_animation(int n)
{
    if (animations == nullptr)
        return 0;
    int count = animations->count;
    if (n >= count)
        n = count - 1;
    if (n >= 0 && animations->items[n] != nullptr)
        return n;
    // A negative request uses row 0 of the aliases.
    int m = n > 0 ? n : 0;
    // The alias table has 12 rows; higher numbers go straight to the scan below.
    if (m <= 11) {
        for (int i = 0; i < 3; i++) {
            int a = animation_alias[m][i];
            if (a >= 0 && a < count && animations->items[a] != nullptr)
                return a;
        }
    }
    for (int i = 0; i < count; i++)
        if (animations->items[i] != nullptr)
            return i;
    return 0;
}

// Finds the table entry for the direction faced, or the nearest substitute in the search order
// below. Null means there is nothing to show.
Direction *Active::get_direction_data()
{
    if (animations == nullptr)
        return nullptr;
    Animation *anim = current_animation < animations->count
                          ? animations->items[current_animation]
                          : nullptr;
    if (anim == nullptr) {
        quillog_repeat("Invalid animation", "Invalid animation: ", int(current_animation));
        return nullptr;
    }
    int d = forced_direction != 255 ? forced_direction : direction;
    Direction *dir = anim->dirs[d];
    // An entry can stand in a slot other than its own index; only a direction that has its own
    // entry is remembered as the last one.
    if (dir != nullptr) {
        if (dir->index == d)
            last_direction = uint8_t(d);
        return dir;
    }
    // Searches back towards the last direction that had its own entry, the shorter way round. From
    // 0 to 10 the difference is below 16, so it tries 9, 8 and so on; from 0 to 24 it tries 25, 26
    // and on through 31 to 0. Exactly opposite, or with none remembered (255), it counts up.
    int step = 1;
    if (last_direction != 255 && !(uint8_t(d - last_direction) & 16))
        step = -1;
    for (int i = 1; i < 32; i++) {
        d = (d + step) & 31;
        if (anim->dirs[d] != nullptr)
            return anim->dirs[d];
    }
    return nullptr;
}

// Reloads everything that depends on the direction entry. The loop count starts afresh, while the
// frame number is kept unless reset_frame is set or the new entry is too short for it.
void Active::load_direction(bool reset_frame)
{
    if (reset_frame)
        frame = 0;
    direction_data = get_direction_data();
    if (direction_data == nullptr)
        return;
    loop_count = direction_data->loop_count;
    // A forced frame the new entry does not have is dropped rather than clamped.
    if (forced_frame != -1 && forced_frame >= direction_data->frame_count)
        forced_frame = -1;
    if (frame >= direction_data->frame_count)
        frame = 0;
    // A stopped animation keeps its old picture, unless a frame is forced.
    if (!(active_flags & ANIMATION_STOPPED) || forced_frame != -1)
        update_frame();
}

void Active::enter_animation(int n)
{
    frame = 0;
    // Must be set before load_direction, which looks the entry up by it.
    current_animation = uint8_t(n);
    load_direction(true);
}

void Active::update_frame()
{
    if (direction_data == nullptr || direction_data->frame_count <= 0)
        return;
    Image *img = direction_data->frames[forced_frame != -1 ? forced_frame : frame];
    // The same picture needs no new transform. Code that swaps pictures in the tables therefore
    // clears image before calling this.
    if (img == image)
        return;
    image = img;
    // Pixels and textures come with the image bank.
    collision.image = img;
    if (img != nullptr) {
        collision.hotspot_x = img->hotspot_x;
        collision.hotspot_y = img->hotspot_y;
    }
    // The transform comes first: the action point is worked out from the shape's origin and box
    // hotspot.
    collision.update_transform();
    update_action_point();
}

// Works out the action point relative to the object's position. A plain sprite only subtracts the
// hotspot; otherwise the point is scaled and turned with y growing downwards. A point (10, 0) at
// scale 2 and 90 degrees becomes (0, -20), above the object, before the origin and box hotspot are
// taken off.
void Active::update_action_point()
{
    int ax = image ? image->action_x : 0;
    int ay = image ? image->action_y : 0;
    if (collision.type == SPRITE_COLLISION) {
        action_x = ax - collision.box_hotspot_x;
        action_y = ay - collision.box_hotspot_y;
        return;
    }
    float sx = collision.x_scale, sy = collision.y_scale;
    float c = collision.cos_angle, s = collision.sin_angle;
    action_x = int(float(ax) * sx * c + float(ay) * sy * s) - collision.origin_x -
               collision.box_hotspot_x;
    action_y = int(float(ay) * sy * c - float(ax) * sx * s) - collision.origin_y -
               collision.box_hotspot_y;
}

void Active::initialize_active(bool box)
{
    wake();
    if (box) {
        collision.flags |= BOX_COLLISION;
        collision.type = SPRITE_BOX_COLLISION;
    }
    load_direction(false);
    int mul = 1;
    // Animations 3 and 4 must come to an end, so an endless loop count (-1) becomes a single pass.
    // Their counter also gets a double head start: at speed 50 and factor 1 it gains 100 instead
    // of 50.
    if (current_animation == 3 || current_animation == 4) {
        if (loop_count == -1)
            loop_count = 1;
        mul = 2;
    }
    if (direction_data != nullptr)
        counter += mul * int(float(direction_data->max_speed) * timer_factor(this));
}

void Active::update()
{
    wake();
    if (flags & FADEOUT) {
        // A timed fade lowers the alpha with the time left and skips the rest of the update, so
        // the picture stands still. With 1 of 2 seconds left the alpha is 127.
        if (fade_time > 0.0f) {
            fade_time -= RunState::dt;
            if (fade_time <= 0.0f)
                FrameObject::destroy();
            int a = int(fade_time / fade_duration * 255.0f);
            set_alpha(uint8_t(a < 0 ? 0 : (a > 255 ? 255 : a)));
            return;
        }
        // The mark was set by the previous update and is cleared further down, so this test has to
        // come before that. The object goes one update after animation 4 ends.
        if (finished_animation == 4) {
            FrameObject::destroy();
            return;
        }
    }
    update_flash(flash_interval, flash_time);
    // Stores only what changes: a walk over many still objects then dirties
    // none of their lines.
    if (finished_animation != 255)
        finished_animation = 255;
    // Enters an ordinary animation still waiting, such as after a forced one has run out.
    if (forced_animation == 255 && animation != current_animation)
        enter_animation(animation);
    if (forced_frame != -1 || (active_flags & ANIMATION_STOPPED) || loop_count == 0 ||
        direction_data == nullptr)
        return;
    int speed = forced_speed != -1 ? forced_speed : direction_data->max_speed;
    int c = counter + int(float(speed) * timer_factor(this));
    // A frame step needs more than 100, not 100 itself. At speed 50 from 0 the counter goes 50,
    // 100, then 150, which steps the frame and leaves 50.
    if (c <= 100) {
        if (c != counter)
            counter = c;
        return;
    }
    int f = frame;
    // One update can pass several frames: a counter of 250 steps twice and leaves 50.
    do {
        int next = f + 1;
        if (next >= direction_data->frame_count) {
            // A count of -1 is never lowered, so it never reaches 0 and loops for ever.
            if (loop_count > 0)
                loop_count--;
            if (loop_count == 0) {
                // Finished: the frame shown before this update stays, even
                // when the counter had already stepped past it, and so does
                // the counter.
                finished_animation = current_animation;
                // Only the forced state is released here; the next update enters the ordinary
                // animation if it differs.
                if (forced_animation != 255) {
                    forced_animation = 255;
                    forced_speed = -1;
                    forced_direction = 255;
                }
                return;
            }
            next = direction_data->back_to;
        }
        c -= 100;
        f = next;
    } while (c > 100);
    counter = c;
    if (f != frame) {
        frame = int16_t(f);
        update_frame();
    }
}

// How many walks of step take a counter at most 100 past it.
uint32_t Active::walks_to_due(int step) const
{
    // With the counter at 40 and a step of 20 the walks give 60, 80, 100 and 120, so the fourth is
    // due: 60 / 20 + 1. The step must be above 0.
    return uint32_t((100 - counter) / step) + 1;
}

// Decides whether updates can be skipped from this walk on. Returns the walk at which the next one
// is needed, UINT32_MAX when the counter will not call for one, or 0 when the object must stay
// awake. Its tests must cover everything update would change.
uint32_t Active::sleep(uint32_t walk)
{
    // What the update changes whatever the counter says: the fade, the
    // flash, the finished animation's mark, the animation entered.
    if ((flags & FADEOUT) || flash_interval != 0.0f || finished_animation != 255 ||
        (forced_animation == 255 && animation != current_animation))
        return 0;
    int step = 0;
    uint32_t due = UINT32_MAX;
    if (forced_frame == -1 && !(active_flags & ANIMATION_STOPPED) && loop_count != 0 &&
        direction_data != nullptr) {
        const int speed = forced_speed != -1 ? forced_speed : direction_data->max_speed;
        step = int(float(speed) * timer_factor(this));
        // Stays awake if the step does not fit sleep_step or the very next update would already
        // change the frame.
        if (step < 0 || step > INT16_MAX || counter + step > 100)
            return 0;
        if (step > 0) {
            const uint32_t n = walks_to_due(step);
            // Keeps the sum from wrapping round or reaching UINT32_MAX, which means no due walk.
            if (n >= UINT32_MAX - walk)
                return 0;
            due = walk + n;
        }
    }
    active_flags |= ASLEEP;
    sleep_step = int16_t(step);
    return due;
}

// The object's own entry in its type's list, or null when it is not listed. Index 0 counts as
// unlisted, and comparing the object rejects an index that no longer belongs to it.
ObjectListItem *Active::list_item() const
{
    Frame *f = FrameObject::frame;
    if (f == nullptr)
        return nullptr;
    ObjectList &list = f->instances[type_id];
    if (list_index <= 0 || size_t(list_index) >= list.items.size() ||
        list.items[size_t(list_index)].obj != this)
        return nullptr;
    return &list.items[size_t(list_index)];
}

int Active::get_counter() const
{
    const ObjectListItem *item = list_item();
    if (!(active_flags & ASLEEP) || item == nullptr || sleep_step <= 0 ||
        item->due == UINT32_MAX)
        return counter;
    // The counter stood still while it slept, so the walk it fell asleep
    // in is its due walk less the walks its steps needed; each walk since
    // would have added the step and found the counter at most 100.
    const uint32_t slept_in = item->due - walks_to_due(sleep_step);
    // Asleep at counter 40 with step 20 since walk 10, the object is due at 14. In walk 12 this
    // gives 14 - 4 = 10 and 40 + 20 * 2 = 80.
    return counter + sleep_step * int(FrameObject::frame->update_walks - slept_in);
}

void Active::wake_up()
{
    // Read before the flag and the due walk are cleared, as get_counter needs both to add the
    // skipped steps.
    counter = get_counter();
    active_flags &= ~ASLEEP;
    if (ObjectListItem *item = list_item())
        item->due = 0;
}

// Changes the ordinary animation. While another is forced, the choice is only stored and shows
// once the forced one is gone. Comparing again after get_animation keeps a request that resolves
// to the present animation from restarting it.
void Active::set_animation(int n)
{
    wake();
    if (n == animation)
        return;
    n = get_animation(n);
    if (n == animation)
        return;
    animation = uint8_t(n);
    if (forced_animation == 255)
        enter_animation(n);
}

void Active::force_animation(int n)
{
    wake();
    if (n == forced_animation)
        return;
    n = get_animation(n);
    if (n == forced_animation)
        return;
    // An object already on its way out is removed at once when a different animation is forced on
    // it.
    if (flags & FADEOUT) {
        FrameObject::destroy();
        return;
    }
    forced_animation = uint8_t(n);
    // If the animation is already showing, it carries on from its present frame.
    if (n != current_animation)
        enter_animation(n);
}

void Active::restore_animation()
{
    wake();
    if (forced_animation == 255)
        return;
    forced_animation = 255;
    if (animation != current_animation)
        enter_animation(animation);
}

// Holds one frame, clamped to those the direction has; update steps nothing until restore_frame. A
// finished animation ignores the request.
void Active::force_frame(int n)
{
    wake();
    if (loop_count == 0 || direction_data == nullptr)
        return;
    int last = direction_data->frame_count - 1;
    forced_frame = int16_t(n < 0 ? 0 : (n > last ? last : n));
    update_frame();
}

void Active::restore_frame()
{
    wake();
    if (forced_frame == -1)
        return;
    // The animation goes on from the held frame instead of jumping back to where it was.
    frame = forced_frame;
    forced_frame = -1;
    update_frame();
}

int Active::get_frame()
{
    return forced_frame != -1 ? forced_frame : frame;
}

// Takes a setting clamped to 0..100. Where the direction has a speed range it is a percentage of
// that range: 50 between 20 and 80 gives 50, and 0 gives 20. Without a range it is the speed
// itself.
void Active::force_speed(int n)
{
    wake();
    int p = n < 0 ? 0 : (n > 100 ? 100 : n);
    if (direction_data != nullptr &&
        direction_data->max_speed != direction_data->min_speed) {
        int lo = direction_data->min_speed, hi = direction_data->max_speed;
        int v = lo + (hi - lo) * p / 100;
        forced_speed = int16_t(v < hi ? v : hi);
    } else {
        forced_speed = int16_t(p);
    }
    if (forced_animation == 255 && animation != current_animation)
        enter_animation(animation);
}

// A finished animation has a loop count of 0 and no longer counts as playing, though its picture
// still shows.
bool Active::test_animation(int n)
{
    return current_animation == n && loop_count != 0;
}

void Active::set_direction(int dir, bool movement)
{
    wake();
    int d = dir & 31;
    FrameObject::set_direction(d, movement);
    // Done before the early return, so the angle is set even if the direction stays the same. The
    // division is in whole degrees: direction 8 gives 90, direction 1 gives 11.
    if (active_flags & AUTO_ROTATE)
        set_angle(float(d * 360 / 32), 0);
    if (d == direction)
        return;
    direction = uint8_t(d);
    // Directions that resolve to the same entry keep the loop count running; only a different
    // entry is loaded.
    Direction *data = get_direction_data();
    if (data != direction_data)
        load_direction(false);
}

void Active::set_angle(float a, int smooth)
{
    set_smoothing(smooth);
    // Brings the angle into one turn: -90 becomes 270.
    a = a - std::floor(a / 360.0f) * 360.0f;
    angle = a;
    collision.angle = a;
    // Quarter turns get exact values, since a computed cosine of 90 degrees is slightly off 0 and
    // would disturb the rounding of the transform and the action point.
    if (a == 0.0f) {
        collision.cos_angle = 1.0f, collision.sin_angle = 0.0f;
    } else if (a == 90.0f) {
        collision.cos_angle = 0.0f, collision.sin_angle = 1.0f;
    } else if (a == 180.0f) {
        collision.cos_angle = -1.0f, collision.sin_angle = 0.0f;
    } else if (a == 270.0f) {
        collision.cos_angle = 0.0f, collision.sin_angle = -1.0f;
    } else {
        float r = float(double(a) / 57.29577951308232);
        collision.cos_angle = std::cos(r);
        collision.sin_angle = std::sin(r);
    }
    collision.update_transform();
    update_action_point();
}

void Active::note_looks_changed()
{
    watched_changes.note_looks(type_id);
}

void Active::set_scale(float s, int smooth)
{
    // Applied even when the scale stays the same and the rest is skipped.
    set_smoothing(smooth);
    // Every change of what the transform is made of remakes it, so the
    // same scale again leaves it, the box and the action point as they are.
    if (keeps_scale(s))
        return;
    if (s < 0.0f)
        s = 0.0f;
    watched_changes.note_looks(type_id);
    // The scale is held twice, for drawing and for the shape, and both must change together.
    x_scale = y_scale = collision.x_scale = collision.y_scale = s;
    collision.update_transform();
    update_action_point();
}

void Active::set_x_scale(float s, int smooth)
{
    set_smoothing(smooth);
    if (s < 0.0f)
        s = 0.0f;
    watched_changes.note_looks(type_id);
    x_scale = collision.x_scale = s;
    collision.update_transform();
    update_action_point();
}

void Active::set_y_scale(float s, int smooth)
{
    set_smoothing(smooth);
    if (s < 0.0f)
        s = 0.0f;
    watched_changes.note_looks(type_id);
    y_scale = collision.y_scale = s;
    collision.update_transform();
    update_action_point();
}

void Active::flash(float interval)
{
    wake();
    // Restarting a flash that has the same interval and no time elapsed changes nothing watchers
    // need to hear of.
    if (flash_interval != interval || flash_time != 0.0f)
        watched_changes.note_looks(type_id);
    flash_interval = interval;
    flash_time = 0.0f;
}

// Starts the object's disappearance: through animation 4 if it has one, else through a timed fade,
// else at once. In the first two cases update removes it later, and further calls meanwhile do
// nothing.
void Active::destroy()
{
    wake();
    if (flags & FADEOUT)
        return;
    if (animations != nullptr && animations->count >= 5 &&
        animations->items[4] != nullptr) {
        clear_movements();
        if (forced_animation != 255 && forced_animation != 4) {
            forced_animation = 255;
            if (animation != current_animation)
                enter_animation(animation);
        }
        // Must run before FADEOUT is set, because with that flag force_animation would remove the
        // object at once.
        force_animation(4);
        // An endless animation would never finish, and the object would never be removed.
        if (loop_count == -1)
            loop_count = 1;
        flags |= FADEOUT | DISABLE_COL;
        return;
    }
    if (fade_duration != 0.0f) {
        clear_movements();
        fade_time = fade_duration;
        flags |= FADEOUT | DISABLE_COL;
        return;
    }
    FrameObject::destroy();
}

// Only the plain draw joins a run: an effect or a rotation (drawn through
// the smoothing shader) binds its own program.
// The quad is printed by what Image::quad makes it of (the place, the
// scales, the picture's hotspot and size, and the layer's clip mapping,
// which Layer::draw prints), after the same refusals, so the fingerprint
// walk works no corners out.
void Active::get_drawn_box(int box[4])
{
    // The unturned quad's corners as Image::quad works them out, a pixel
    // wider each way for the mapping's rounding; nothing drawn, an empty
    // box at the point.
    if (angle != 0.0f || effect != 0) {
        // Turned or drawn through a shader: not the quad worked out below.
        FrameObject::get_drawn_box(box);
        return;
    }
    // Written as a negation so that a scale that is not a number also counts as nothing drawn.
    if (image == nullptr || !(x_scale > 0.0f) || !(y_scale > 0.0f)) {
        box[0] = box[2] = x;
        box[1] = box[3] = y;
        return;
    }
    const float hx = float(image->hotspot_x), hy = float(image->hotspot_y);
    const float w = float(image->width), h = float(image->height);
    // With a hotspot at 16, a width of 32 and a scale of 1.5 the edges lie at -24 and 24, so the
    // box spans x - 25 to x + 25.
    const double x1 = double(floorf(-hx * x_scale + 0.5f)), x2 = double(floorf((w - hx) * x_scale + 0.5f));
    const double y1 = double(floorf(-hy * y_scale + 0.5f)), y2 = double(floorf((h - hy) * y_scale + 0.5f));
    // Converting a double beyond the range of int is undefined, so huge scales are cut off first.
    auto clamp = [](double v) { return int(std::max(-1e9, std::min(1e9, v))); };
    box[0] = clamp(double(x) + std::min(x1, x2) - 1.0);
    box[1] = clamp(double(y) + std::min(y1, y2) - 1.0);
    box[2] = clamp(double(x) + std::max(x1, x2) + 1.0);
    box[3] = clamp(double(y) + std::max(y1, y2) + 1.0);
}

// True means the object is dealt with, even if there was nothing to draw; false means it needs
// draw instead.
bool Active::draw_batched()
{
    if (image == nullptr)
        return true;
    if (effect != 0 || angle != 0.0f)
        return false;
    if (x_scale <= 0.0f || y_scale <= 0.0f)
        return true;
    if (image->texture == 0)
        image->upload_texture();
    if (image->texture == 0)
        return true;
    const bool opaque = !(active_flags & TRANSPARENT) && blend_color.a == 255;
    uint32_t sx, sy;
    // The scales are printed by their bits, so the slightest change alters the print.
    std::memcpy(&sx, &x_scale, 4);
    std::memcpy(&sy, &y_scale, 4);
    // Printed before asking whether quads are drawn, so a walk that only takes the fingerprint
    // still sees this sprite.
    Render::print_sprite(
        image->texture, !opaque, blend_color, uint64_t(uint32_t(x)) | uint64_t(uint32_t(y)) << 32,
        uint64_t(sx) | uint64_t(sy) << 32,
        uint64_t(uint16_t(image->hotspot_x)) | uint64_t(uint16_t(image->hotspot_y)) << 16 |
            uint64_t(uint16_t(image->width)) << 32 | uint64_t(uint16_t(image->height)) << 48);
    if (!Render::quads_are_drawn())
        return true;
    float pos[8], uv[8];
    if (!image->quad(x, y, angle, x_scale, y_scale, false, pos, uv))
        return true;
    // Unscaled, the quad is the picture texel for texel: what later sprites
    // hide of it can be left out.
    const uint16_t *rows = image->current_sprite_rows();
    if (rows != nullptr && x_scale == 1.0f && y_scale == 1.0f)
        Render::add_sprite_quad(image->texture, !opaque, pos, uv, blend_color,
                                x - image->hotspot_x, y - image->hotspot_y, image->width,
                                image->height, rows);
    else
        Render::add_quad(image->texture, !opaque, pos, uv, blend_color);
    return true;
}

void Active::draw()
{
    if (image == nullptr)
        return;
    bool opaque = !(active_flags & TRANSPARENT) && blend_color.a == 255 && effect == 0;
    // Blending is expected to be on between draws, so it is switched off only around this one and
    // then restored.
    if (opaque)
        Render::set_blending(false);
    draw_image(image, x, y, blend_color, angle, x_scale, y_scale);
    if (opaque)
        Render::set_blending(true);
}

// CENTRE stands for half the size and FAR_EDGE for the full size.
static int16_t image_point(int value, int size)
{
    if (value == Active::CENTRE)
        return int16_t(size / 2);
    if (value == Active::FAR_EDGE)
        return int16_t(size);
    return int16_t(value);
}

// Replaces one picture in the animation tables. Returns false, with the tables unchanged, if the
// slot does not exist or the picture cannot be had.
bool Active::load(const std::string &path, int anim, int dir, int index, int hot_x, int hot_y,
                  int act_x, int act_y, BaseColor transparent)
{
    if (animations == nullptr || anim < 0 || anim >= animations->count ||
        unsigned(dir) > 31)
        return false;
    Animation *a = animations->items[anim];
    if (a == nullptr)
        return false;
    Direction *d = a->dirs[dir];
    if (d == nullptr || index < 0 || index >= d->frame_count)
        return false;
    // Pictures are loaded again on every tick by some menus: the converted
    // path keeps its buffer.
    static thread_local std::string file;
    file.clear();
    // A path into the data folder is made explicitly relative: "Data/a.png" becomes "./Data/a.png"
    // before conversion.
    if (path.size() >= 6 && path.compare(0, 5, "Data/") == 0)
        file = "./";
    file += path;
    convert_path_in_place(file);
    Image *img = get_image_cache(file, hot_x, hot_y, act_x, act_y, transparent);
    if (img == nullptr)
        return false;
    // The new picture takes over the KEEP flag from the one this object shows.
    if (image != nullptr)
        img->flags = uint16_t((img->flags & ~Image::KEEP) | (image->flags & Image::KEEP));
    // CENTRE and FAR_EDGE can only be resolved now that the size is known.
    img->hotspot_x = image_point(hot_x, img->width);
    img->hotspot_y = image_point(hot_y, img->height);
    img->action_x = image_point(act_x, img->width);
    img->action_y = image_point(act_y, img->height);
    Image *old = d->frames[index];
    // Has to come before old is destroyed, since both are then the same picture.
    if (img == old)
        return true;
    if (old != nullptr)
        old->destroy();
    img->upload_texture();
    d->frames[index] = img;
    // The tables are shared by the type: every instance shows the change.
    if (FrameObject::frame == nullptr) {
        // Clears the pointer to the replaced picture, so update_frame cannot take the new one for
        // it and return early.
        image = nullptr;
        update_frame();
        return true;
    }
    ObjectList &list = FrameObject::frame->instances[type_id];
    // Objects start at index 1, as list_item also assumes. The cast relies on a type's instances
    // all being of this class.
    for (size_t i = 1; i < list.items.size(); i++) {
        Active *other = static_cast<Active *>(list.items[i].obj);
        if (other == nullptr)
            continue;
        other->image = nullptr;
        other->update_frame();
    }
    return true;
}

// Reads a pixel of the unscaled, unturned picture, with the first byte lowest and the fourth left
// out: bytes 255, 128, 0 give 33023. A point outside gives 0, the same as black.
uint32_t Active::get_color(int px, int py)
{
    if (image == nullptr || image->pixels == nullptr)
        return 0;
    // The casts turn negative coordinates into huge values, so one comparison checks both ends.
    if (unsigned(px) >= unsigned(image->width) || unsigned(py) >= unsigned(image->height))
        return 0;
    const unsigned char *p = image->pixels + (size_t(py) * image->width + px) * 4;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

DefaultActive::DefaultActive() : Active(0, 0, 0), box(this)
{
    setup_default_instance();
}

// Points the base at the placeholder's own box instead of the sprite shape set by the Active
// constructor, and gives it zero extents. A layer is set because get_action_x and get_action_y
// read it unchecked.
void DefaultActive::setup_default_instance()
{
    FrameObject::collision = &box;
    layer = &Layer::default_layer;
    width = height = 0;
    box.aabb[0] = box.aabb[1] = box.aabb[2] = box.aabb[3] = 0;
    create_alterables();
}

// The placeholder belongs to no frame and no pool: it is never queued for
// removal and never released.
void DefaultActive::destroy() {}
void DefaultActive::dealloc() {}

DefaultActive default_active;
