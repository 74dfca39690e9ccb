/*
 * Runs a scene tick by tick: update calls the FrameData callbacks in a fixed order around the
 * object updates and the clean-up, then moves the view, and draw paints the layers at that view.
 * add_object ties an object to its type's instance list and to a layer. Removal takes two steps:
 * destroy flags and queues, and clean_instances later unlinks and frees, so pointers stay good in
 * between. View changes wait in new_off_x and new_off_y until the events are done.
 */
#include "frame.h"

#include "collision.h"
#include "fbo.h"
#include "frameservices.h"
#include "picturecache.h"
#include "quillog.h"
#include "runstate.h"

#include <algorithm>

WatchedChanges watched_changes;

Frame::Frame()
{
    reset();
}

// Queued objects other than backgrounds still stand in their instance lists, so this walk frees
// them too and the queue is just emptied. Item 0 survives as the sentinel with an empty chain, and
// update_count 0 makes the next update call init and on_start.
void Frame::reset()
{
    for (ObjectList &list : instances) {
        for (size_t i = 1; i < list.items.size(); i++) {
            FrameObject *obj = list.items[i].obj;
            if (obj != nullptr && !(obj->flags & BACKGROUND))
                obj->dealloc();
        }
    }
    layers.clear();
    for (ObjectList &list : instances) {
        list.back = nullptr;
        list.items.resize(1);
        list.items[0].next = 0;
    }
    destroyed_instances.clear();
    for (uint64_t &count : watched_changes.counts)
        count++;
    next_frame = -1;
    update_count = 0;
    frame_time = 0.0;
    off_x = off_y = 0;
    new_off_x = new_off_y = 0;
}

void Frame::set_background_color(const BaseColor &color)
{
    background_color = color;
}

bool Frame::update()
{
    // The work around the update brackets it on every return path.
    struct AroundUpdate {
        AroundUpdate()
        {
            if (frame_services.before_update != nullptr)
                frame_services.before_update();
        }
        ~AroundUpdate()
        {
            if (frame_services.after_update != nullptr)
                frame_services.after_update();
        }
    } around;

    frame_time += RunState::dt;
    // A timer_base of 60 gives 1.0 and 30 gives 0.5; 0 gives 1.0 as well.
    timer_mul = timer_base != 0 ? float(timer_base) * (1.0f / 60.0f) : 1.0f;

    // A quit or frame change found here ends the tick before any object moves and without counting
    // it. The first tick calls init instead.
    if (update_count != 0) {
        data->handle_sys_events(this);
        if (quit)
            return false;
        if (next_frame != -1)
            return true;
    } else {
        data->init(this);
    }
    data->handle_pre_events(this);
    update_objects();
    // Comes before the collision and event handlers, so what those destroy stays in memory until a
    // later tick. On the first tick the queue is left waiting.
    if (update_count != 0)
        clean_instances();
    else
        data->on_start(this);
    data->handle_collisions(this);
    data->handle_events(this);

    if (new_off_x != off_x || new_off_y != off_y) {
        int old_x = off_x, old_y = off_y;
        off_x = new_off_x;
        off_y = new_off_y;
        for (size_t i = 0; i < layers.size(); i++) {
            Layer &layer = layers[i];
            // The step is the difference of two truncated positions, so rounding never adds up.
            // With a factor of 0.5, going from 100 to 101 moves the layer by 50 - 50 = 0, and from
            // 101 to 102 by 51 - 50 = 1.
            int sx = int(new_off_x * layer.coeff_x), sy = int(new_off_y * layer.coeff_y);
            layer.scroll(new_off_x - sx, new_off_y - sy, sx - int(old_x * layer.coeff_x),
                         sy - int(old_y * layer.coeff_y));
        }
    }
    if (next_frame != -1)
        data->handle_sys_events(this);

    // Cleared only at the end of a full tick, so each callback above can still read them; the
    // early returns leave them set.
    for (int i = 0; i < 4; i++)
        RunState::player_died[i] = false;
    last_key = -1;
    update_count++;
    if (frame_services.end_of_update != nullptr)
        frame_services.end_of_update();
    return !quit;
}

void Frame::draw(int mode)
{
    int w = current_fbo ? current_fbo->width : width;
    int h = current_fbo ? current_fbo->height : height;
    Render::set_view(0, 0, w, h);
    auto clear = [this] {
        Render::clear_color(background_color.r / 255.0f, background_color.g / 255.0f,
                            background_color.b / 255.0f, background_color.a / 255.0f);
    };
    bool (*shows)(const FrameObject *) = nullptr;
    if (mode != 3 && frame_services.capture_shows != nullptr && frame_services.after_draw)
        shows = frame_services.capture_shows();
    if (shows != nullptr) {
        // The capture's own picture, taken and then drawn over; no kept
        // picture stands in for it nor is taken of it.
        const bool kept = kept_pictures();
        set_kept_pictures(false);
        layer_draw_hooks.shows = shows;
        clear();
        draw_layers(layers, off_x, off_y, w, h, background_color);
        // The filter must be gone before the second pass, or the screen would lack the same
        // objects as the capture.
        layer_draw_hooks.shows = nullptr;
        frame_services.after_draw();
        set_kept_pictures(kept);
    }
    clear();
    draw_layers(layers, off_x, off_y, w, h, background_color);
    if (mode != 3 && frame_services.after_draw != nullptr)
        frame_services.after_draw();
}

// Keeps the layer's visibility as a bit in the object itself; it has to be copied again whenever
// the object changes layer.
static void copy_layer_visible(FrameObject *obj, Layer *layer)
{
    obj->flags =
        (obj->flags & ~LAYER_VISIBLE) | (layer->visible ? uint32_t(LAYER_VISIBLE) : 0u);
}

FrameObject *Frame::add_object(FrameObject *obj, Layer *layer)
{
    obj->frame = this;
    obj->layer = layer;
    ObjectList &list = instances[obj->type_id];
    // Taken before the push, so items[list_index] is this object: with the sentinel and two
    // instances present it gets 3. clean_instances finds the slot by this number without a search.
    obj->list_index = int(list.items.size());
    list.items.push_back(ObjectListItem{obj, 0});
    list.back = obj;
    watched_changes.note(obj->type_id);
    copy_layer_visible(obj, layer);
    // Counted first: a renumbering the add makes numbers by the count.
    layer->count++;
    layer->add_front(obj);
    if (obj->collision != nullptr) {
        InstanceCollision *shape = static_cast<InstanceCollision *>(obj->collision);
        // The grid files the object by its box, so the box is brought up to date first. A
        // grid_item of -1 means not filed yet and prevents a second entry.
        shape->update_aabb();
        if ((shape->flags & GRID_COLLISION) && shape->grid_item == -1)
            shape->grid_item = layer->grid.add(obj, shape->aabb);
    }
    return obj;
}

FrameObject *Frame::add_object(FrameObject *obj, int layer_index)
{
    // Clamps rather than refuses: with three layers, 7 becomes 2 and -1 becomes 0. At least one
    // layer must exist.
    layer_index = std::max(0, std::min(layer_index, int(layers.size()) - 1));
    return add_object(obj, &layers[layer_index]);
}

void Frame::set_object_layer(FrameObject *obj, int layer_index)
{
    if (layer_index < 0 || layer_index >= int(layers.size()))
        return;
    if (obj->flags & BACKGROUND) {
        quillog_line("Cannot move background object layer");
        return;
    }
    Layer *old_layer = obj->layer;
    Layer *new_layer = &layers[layer_index];
    if (old_layer == new_layer)
        return;
    watched_changes.note(obj->type_id);
    old_layer->unlink(obj);
    old_layer->count--;
    // The item number belongs to the old layer's grid, so it is removed there and reset before the
    // object is filed in the new one.
    int item = obj->get_grid_item();
    if (item != -1) {
        old_layer->grid.remove(item);
        obj->set_grid_item(-1);
    }
    copy_layer_visible(obj, new_layer);
    obj->layer = new_layer;
    new_layer->count++;
    new_layer->add_front(obj);
    // Keeps the object in place on the screen: at x 10 on a layer at 70, it gets x 80 on a layer
    // at 0. The grid entry follows the shift so that it is made with the final box.
    int nx = obj->x + old_layer->x - new_layer->x;
    int ny = obj->y + old_layer->y - new_layer->y;
    if (nx != obj->x || ny != obj->y)
        obj->shift(nx - obj->x, ny - obj->y);
    if (obj->collision != nullptr && (obj->collision->flags & GRID_COLLISION) &&
        obj->get_grid_item() == -1)
        obj->set_grid_item(new_layer->grid.add(obj, obj->collision->aabb));
}

void Frame::clean_instances()
{
    if (destroyed_instances.empty())
        return;
    // One pass over the queue, then one sweep per touched grid cell,
    // background list and instance list: removing n objects at once costs
    // O(n), never a search per object. Nothing below reads a released
    // object; background objects are released after their list is swept.
    const size_t n = destroyed_instances.size();
    for (size_t q = 0; q < n; q++) {
        FrameObject *obj = destroyed_instances[q];
        // Many objects at once are far apart in memory: fetch the next ones
        // and their alterables while this one is released.
        if (q + 16 < n)
            __builtin_prefetch(destroyed_instances[q + 16]);
        if (q + 8 < n)
            __builtin_prefetch(destroyed_instances[q + 8]->alterables);
        ObjectList &list = instances[obj->type_id];
        list.dirty = true;
        // Only emptied here: closing the gap now would make the list_index of objects later in the
        // queue wrong.
        list.items[obj->list_index].obj = nullptr;
        Layer *layer = obj->layer;
        int item = obj->get_grid_item();
        if (item != -1) {
            if (layer->grid.unlist_later(item))
                grids_to_sweep.push_back(&layer->grid);
            obj->set_grid_item(-1);
        }
        // The sweep below reads the flags of each background object, so these must still be alive
        // then.
        if (obj->flags & BACKGROUND) {
            backgrounds_to_release.push_back(obj);
            continue;
        }
        layer->unlink(obj);
        layer->count--;
        obj->dealloc();
    }
    destroyed_instances.clear();
    for (UniformGrid *grid : grids_to_sweep)
        grid->sweep_unlisted();
    grids_to_sweep.clear();
    if (!backgrounds_to_release.empty()) {
        for (size_t i = 0; i < layers.size(); i++) {
            auto &bg = layers[i].background_objects;
            bg.erase(std::remove_if(bg.begin(), bg.end(),
                                    [](FrameObject *o) { return (o->flags & DESTROYING) != 0; }),
                     bg.end());
        }
        for (FrameObject *obj : backgrounds_to_release)
            obj->dealloc();
        backgrounds_to_release.clear();
    }
    for (ObjectList &list : instances) {
        if (!list.dirty)
            continue;
        list.dirty = false;
        // The instances move up to their new places: a walk that kept
        // anything of the list by place sees it changed.
        watched_changes.note(int(&list - instances));
        // Closes the gaps in creation order: sentinel, A, empty, C becomes sentinel, A, C, with
        // C's list_index going from 3 to 2.
        size_t out = 1;
        for (size_t i = 1; i < list.items.size(); i++) {
            FrameObject *item = list.items[i].obj;
            if (item == nullptr)
                continue;
            item->list_index = int(out);
            list.items[out++] = list.items[i];
        }
        list.items.resize(out);
        // The moved items' links may point past the end: leave an empty
        // chain until the next select-all rather than a stale one.
        list.items[0].next = 0;
        list.back = out > 1 ? list.items[out - 1].obj : nullptr;
    }
}

int Frame::get_mouse_x()
{
    return RunState::mouse_x + off_x;
}

int Frame::get_mouse_y()
{
    return RunState::mouse_y + off_y;
}

void Frame::get_mouse_pos(int *x, int *y)
{
    *x = get_mouse_x();
    *y = get_mouse_y();
}

void Frame::set_width(int value, bool adjust)
{
    if (value == width)
        return;
    width = virtual_width = value;
    _quillog::log("Set frame width: ");
    _quillog::log(value);
    _quillog::log(' ');
    _quillog::log(adjust ? 1 : 0);
    _quillog::log('\n');
}

void Frame::set_height(int value, bool adjust)
{
    if (value == height)
        return;
    height = virtual_height = value;
    _quillog::log("Set frame height: ");
    _quillog::log(value);
    _quillog::log(' ');
    _quillog::log(adjust ? 1 : 0);
    _quillog::log('\n');
}

// Puts the point in the middle of the 854 by 480 view, held inside the frame; -1 leaves an axis
// alone. In a frame 2000 wide, x 1000 gives 573, x 100 gives 0 and x 1900 is held at 1146. Only
// the pending offset is written, so off_x stays steady for the rest of the events.
void Frame::set_display_center(int x, int y)
{
    if (x != -1) {
        int v = std::min(std::max(0, x - 427), virtual_width - 854);
        if (v != off_x)
            new_off_x = v;
    }
    if (y != -1) {
        int v = std::min(std::max(0, y - 240), virtual_height - 480);
        if (v != off_y)
            new_off_y = v;
    }
}

// ---- the layers and objects in the frame ------------------------------------------
//
// A layer's grid and rectangles follow the running frame's size and view, and
// an object reaches the frame for its screen box, its layer moves and its
// destruction: the layer and the object modules know no frame.

Layer::Layer()
{
    set_rectangles();
    grid.init(RunState::frame ? RunState::frame->width : 0,
              RunState::frame ? RunState::frame->height : 0);
}

void Layer::init(int index, double coeff_x, double coeff_y, bool visible, bool wrap_x,
                 bool wrap_y)
{
    this->index = index;
    this->coeff_x = coeff_x;
    this->coeff_y = coeff_y;
    this->visible = visible;
    this->wrap_x = wrap_x;
    this->wrap_y = wrap_y;
    scrolls = coeff_x != 1.0 || coeff_y != 1.0;
    // The position must be zero before set_rectangles, which subtracts it from both boxes.
    x = y = scroll_x = scroll_y = 0;
    watched_changes.layer_moves++;
    set_rectangles();
    if (RunState::frame != nullptr)
        grid.init(RunState::frame->width, RunState::frame->height);
    else
        grid.init(0, 0);
}

void Layer::set_rectangles()
{
    Frame *frame = RunState::frame;
    if (frame == nullptr) {
        std::fill(inactive_box, inactive_box + 4, 0);
        std::fill(kill_box, kill_box + 4, 0);
        return;
    }
    int vx = frame->off_x, vy = frame->off_y;
    int vw = frame->virtual_width, vh = frame->virtual_height;
    // The boxes run left, top, right, bottom. The inactive box is the view plus 64 pixels at the
    // sides and 16 above and below, but near a frame edge it reaches out to the kill box: a view
    // at x 100 starts it at 36, one at x 30 at -480.
    inactive_box[0] = vx < 64 ? -480 : vx - 64;
    inactive_box[2] = vx + 918 > vw ? vw + 480 : vx + 918;
    inactive_box[1] = vy < 16 ? -300 : vy - 16;
    inactive_box[3] = vy + 496 > vh ? vh + 300 : vy + 496;
    kill_box[0] = -480;
    kill_box[1] = -300;
    kill_box[2] = vw + 480;
    kill_box[3] = vh + 300;
    // Turns frame coordinates into the layer's own, in which its objects' positions are kept.
    inactive_box[0] -= x;
    inactive_box[2] -= x;
    inactive_box[1] -= y;
    inactive_box[3] -= y;
    kill_box[0] -= x;
    kill_box[2] -= x;
    kill_box[1] -= y;
    kill_box[3] -= y;
}

// The flag keeps an object from being queued twice, which would free it twice. The object must
// already be in a frame, as the queue is the frame's.
void FrameObject::destroy()
{
    if (flags & DESTROYING)
        return;
    flags |= DESTROYING;
    watched_changes.note(type_id);
    frame->destroyed_instances.push_back(this);
}

void FrameObject::set_layer(int index)
{
    if (frame != nullptr)
        frame->set_object_layer(this, index);
}

void FrameObject::get_screen_aabb(int out[4])
{
    get_box(out);
    int off_x = frame != nullptr ? frame->off_x : 0;
    int off_y = frame != nullptr ? frame->off_y : 0;
    out[0] += layer->x - off_x;
    out[2] += layer->x - off_x;
    out[1] += layer->y - off_y;
    out[3] += layer->y - off_y;
}

// Tests against the pending view, not the one last applied. With that view at x 0 and d 10, a left
// edge up to 10 or a right edge from 844 on counts, so objects wholly outside count too.
bool FrameObject::is_near_border(int d)
{
    if (frame == nullptr || collision == nullptr)
        return false;
    int *b = collision->aabb;
    int left = b[0] + layer->x, right = b[2] + layer->x;
    int top = b[1] + layer->y, bottom = b[3] + layer->y;
    int nx = frame->new_off_x, ny = frame->new_off_y;
    return left <= nx + d || right >= nx - d + 854 || top <= ny + d ||
           bottom >= ny - d + 480;
}

bool FrameObject::mouse_over()
{
    if (flags & (DESTROYING | DISABLE_COL))
        return false;
    if (collision == nullptr || frame == nullptr)
        return false;
    // The box is in layer coordinates, so the pointer is moved there: the view offset is added and
    // the layer's position taken off.
    int mx = RunState::mouse_x + frame->off_x - layer->x;
    int my = RunState::mouse_y + frame->off_y - layer->y;
    PointCollision probe(mx, my);
    return collide(&probe, collision);
}
