#include "layer.h"

#include "collision.h"
#include "glslshader.h"
#include "render.h"
#include "watchedchanges.h"

#include <algorithm>
#include <cmath>

LayerDrawHooks layer_draw_hooks;

uint64_t Layer::ring_clock = 0;

// The placeholder instances point here; it has no grid.
Layer Layer::default_layer{Layer::DefaultTag()};

Layer::Layer(DefaultTag) {}

Layer::Layer(int index, double coeff_x, double coeff_y, bool visible, bool wrap_x,
             bool wrap_y)
{
    init(index, coeff_x, coeff_y, visible, wrap_x, wrap_y);
}

Layer::~Layer()
{
    // Pasted images are never made in this game.
    for (FrameObject *obj : background_objects)
        obj->dealloc();
    background_objects.clear();
}

void Layer::scroll(int new_x, int new_y, int dx, int dy)
{
    scroll_x = new_x;
    scroll_y = new_y;
    if (x != new_x + base_x || y != new_y + base_y)
        watched_changes.layer_moves++;
    x = new_x + base_x;
    y = new_y + base_y;
    set_rectangles();
    if (dx == 0 && dy == 0)
        return;
    for (FrameObject *obj = instances.back(); obj != instances.end(); obj = obj->next) {
        if (obj->flags & SCROLL)
            continue;
        obj->shift(dx, dy);
    }
}

void Layer::link_before(FrameObject *obj, FrameObject *at)
{
    ring_stamp = ++ring_clock;
    obj->next = at;
    obj->prev = at->prev;
    at->prev->next = obj;
    at->prev = obj;
}

void Layer::unlink(FrameObject *obj)
{
    ring_stamp = ++ring_clock;
    obj->prev->next = obj->next;
    obj->next->prev = obj->prev;
    obj->prev = obj->next = nullptr;
}

uint64_t Layer::renumber_count = 0;

// A layer of up to PLAIN_RENUMBER objects keeps a quarter of the key range
// above its front; a larger one is spread over the middle half, so every
// renumbering leaves room for as many moves to either end whatever the
// layer holds. A fixed start would leave the front less room the more
// objects there are, renumber ever more often and wrap past 21,475.
constexpr uint64_t KEY_RANGE = uint64_t(1) << 32;
constexpr size_t PLAIN_RENUMBER = size_t(KEY_RANGE / 4 / Layer::KEY_STEP);

void Layer::key_layout(size_t n, uint64_t *first, uint64_t *step)
{
    *first = FIRST_KEY;
    *step = KEY_STEP;
    if (n > PLAIN_RENUMBER) {
        *step = std::min<uint64_t>(KEY_STEP, KEY_RANGE / 2 / n);
        *first = KEY_RANGE / 2 - *step * n / 2;
    }
}

void Layer::renumber()
{
    renumber_count++;
    size_t n = count > 0 ? size_t(count) : 0;
    uint64_t first, step;
    key_layout(n, &first, &step);
    auto key = [&](size_t place) { return uint32_t(first + step * place); };
    // Past a few thousand objects each step along the ring is a miss that
    // waits on the one before; walks from both ends, which meet in the
    // middle, wait on two at a time. The front walk numbers by the count,
    // so when the walks meet elsewhere the ring is numbered again below.
    size_t from_back = 0, from_front = 0;
    if (!instances.empty()) {
        FrameObject *b = instances.back(), *f = instances.front();
        for (;;) {
            b->depth = key(from_back++);
            if (b == f)
                break;
            f->depth = key(n - 1 - from_front++);
            if (b->next == f)
                break;
            b = b->next;
            f = f->prev;
        }
    }
    if (from_back + from_front == n)
        return;
    n = from_back + from_front;
    key_layout(n, &first, &step);
    size_t i = 0;
    for (FrameObject *o = instances.back(); o != instances.end(); o = o->next)
        o->depth = key(i++);
}

void Layer::add_front(FrameObject *obj)
{
    if (instances.empty()) {
        obj->depth = FIRST_KEY;
        link_before(obj, instances.end());
        return;
    }
    uint32_t front = instances.front()->depth;
    if (front >= FRONT_LIMIT) {
        obj->depth = 0;
        link_before(obj, instances.end());
        renumber();
        return;
    }
    obj->depth = front + KEY_STEP;
    link_before(obj, instances.end());
}

void Layer::add_back(FrameObject *obj)
{
    if (instances.empty()) {
        obj->depth = FIRST_KEY;
        link_before(obj, instances.end());
        return;
    }
    uint32_t back = instances.back()->depth;
    FrameObject *first = instances.back();
    if (back < KEY_STEP) {
        obj->depth = 0;
        link_before(obj, first);
        renumber();
        return;
    }
    obj->depth = back - KEY_STEP;
    link_before(obj, first);
}

namespace
{
// The draw order as one number: background objects first, then by depth.
uint64_t draw_key(const FrameObject *obj)
{
    return ((obj->flags & BACKGROUND) ? 0 : uint64_t(1) << 32) | obj->depth;
}

// Asks for the lines of an object that the draw's walks read: the first
// (flags, place, links and the shape's pointer), the second (colour and
// effect) and, once the first is in, the shape's, where an Active keeps
// its box, picture, angle and scales.
__attribute__((always_inline)) inline void ask_for_object(const FrameObject *obj, bool near)
{
    if (!near) {
        __builtin_prefetch(&obj->flags);
        __builtin_prefetch(&obj->effect);
    } else if (obj->collision != nullptr) {
        __builtin_prefetch(obj->collision);
    }
}

struct DrawCallback {
    std::vector<FrameObject *> *list;
    std::vector<uint64_t> *keys;
    int x1, y1, x2, y2;
    void ask(void *data, bool near) { ask_for_object(static_cast<FrameObject *>(data), near); }
    bool on_callback(void *data)
    {
        FrameObject *obj = static_cast<FrameObject *>(data);
        if ((obj->flags & (VISIBLE | DESTROYING | LAYER_VISIBLE)) !=
            (VISIBLE | LAYER_VISIBLE))
            return true;
        int box[4];
        obj->get_box(box);
        if (box[2] > x1 && box[3] > y1 && box[0] < x2 && box[1] < y2) {
            list->push_back(obj);
            keys->push_back(draw_key(obj));
        }
        return true;
    }
};

struct SortItem {
    uint64_t key;
    uint32_t index;
};

// Reused by every layer and tick, so drawing allocates nothing once warm.
std::vector<FrameObject *> draw_list;
std::vector<uint64_t> query_keys;
std::vector<SortItem> sort_items;
} // namespace

void Layer::sort_draw_list(const std::vector<uint64_t> &keys)
{
    // The sort's result depends on the keys in query order alone, so the
    // same keys give the order of last time.
    if (keys == sorted_keys)
        return;
    sorted_keys = keys;
    sort_items.resize(keys.size());
    for (size_t i = 0; i < keys.size(); i++)
        sort_items[i] = SortItem{keys[i], uint32_t(i)};
    std::sort(sort_items.begin(), sort_items.end(),
              [](const SortItem &a, const SortItem &b) { return a.key < b.key; });
    draw_order.resize(keys.size());
    for (size_t i = 0; i < keys.size(); i++)
        draw_order[i] = sort_items[i].index;
}

bool Layer::draw(int off_x, int off_y, bool draw_quads, DrawRecord *record)
{
    double vx = off_x * coeff_x - base_x;
    double vy = off_y * coeff_y - base_y;
    DrawCallback callback;
    callback.list = &draw_list;
    callback.keys = &query_keys;
    callback.x1 = int(vx);
    callback.y1 = int(vy);
    callback.x2 = callback.x1 + 854;
    callback.y2 = callback.y1 + 480;
    Render::set_offset(-int(std::floor(vx)), -int(std::floor(vy)));
    // What the sprites' printed quads are mapped to the target by.
    Render::Fingerprint &print = Render::quad_print();
    const Render::Fingerprint outer = print;
    print = Render::Fingerprint();
    Render::print_clip_map();
    const Render::Fingerprint head = print;
    print = outer;
    print.mix(head.a);
    print.mix(head.b);
    if (record != nullptr) {
        record->head = head;
        record->objects.clear();
    }

    draw_list.clear();
    query_keys.clear();
    int box[4] = {callback.x1, callback.y1, callback.x2, callback.y2};
    grid.query_ahead(box, callback);
    sort_draw_list(query_keys);
    const size_t n = draw_list.size();
    auto at = [this](size_t i) { return draw_list[draw_order[i]]; };

    bool text_input =
        layer_draw_hooks.text_input_open != nullptr && layer_draw_hooks.text_input_open();
    // The text input's draw hands objects to its hook: drawn for real only.
    if (!draw_quads && text_input)
        return false;
    bool printed = !text_input;
    Render::set_quads_drawn(draw_quads);
    // Plain sprites that follow one another join one run of quads; any
    // other draw comes after the run before it, so the order holds.
    bool (*const shows)(const FrameObject *) = layer_draw_hooks.shows;
    auto draw = [&printed, &print, draw_quads, shows, record](FrameObject *obj) {
        if (shows != nullptr && !shows(obj))
            return true;
        const Render::Fingerprint before = print;
        print = Render::Fingerprint();
        const bool batched = obj->draw_batched();
        const Render::Fingerprint own = print;
        print = before;
        if (batched) {
            print.mix(own.a);
            print.mix(own.b);
            if (record != nullptr)
                record->objects.push_back(DrawnObject{obj, own});
            return true;
        }
        printed = false;
        if (!draw_quads)
            return false;
        Render::flush_quads();
        obj->draw();
        return true;
    };
    size_t i = 0;
    for (; i < n && (at(i)->flags & BACKGROUND); i++)
        if (!draw(at(i)))
            break;
    // Pasted images would be drawn here; nothing in this game pastes.
    // The objects in drawing order are no order in memory: asked for ahead.
    constexpr size_t FAR = 16, NEAR = 8;
    for (; i < n && (draw_quads || printed); i++) {
        if (i + FAR < n)
            ask_for_object(at(i + FAR), false);
        if (i + NEAR < n)
            ask_for_object(at(i + NEAR), true);
        FrameObject *obj = at(i);
        if (text_input && obj->type_id != 252) {
            if (layer_draw_hooks.skip_draw != nullptr)
                layer_draw_hooks.skip_draw(obj);
            continue;
        }
        if (!draw(obj))
            break;
    }
    Render::set_quads_drawn(true);
    if (!draw_quads)
        return printed;
    Render::flush_quads();
    draw_overlay();
    return printed;
}

void Layer::draw_overlay()
{
    if (overlay.r != 255 || overlay.g != 255 || overlay.b != 255) {
        // Multiplied into the picture under the layer.
        render_data.effect = 110;
        shader_set_effect(110, static_cast<FrameObject *>(nullptr), 0, 0);
        Render::set_offset(0, 0);
        Render::draw_tex(0.0f, 0.0f, 854.0f, 480.0f, overlay, Render::white_tex);
        render_data.effect = 0;
    }
}

void Layer::draw_objects(int off_x, int off_y, const std::vector<FrameObject *> &objects)
{
    Render::set_offset(-int(std::floor(off_x * coeff_x - base_x)),
                       -int(std::floor(off_y * coeff_y - base_y)));
    for (FrameObject *obj : objects)
        obj->draw_batched();
    Render::flush_quads();
    draw_overlay();
}

// ---- an object in its layer -------------------------------------------------
//
// What an object does in its layer: its position in layer coordinates and its
// box, the shape's grid item, the activity and kill rectangles, the depth
// ring and the background items it touches. The object module itself knows
// no layer.

InstanceCollision::~InstanceCollision()
{
    if ((flags & GRID_COLLISION) && grid_item != -1) {
        instance->layer->grid.remove(grid_item);
        grid_item = -1;
    }
}

void InstanceCollision::box_changed()
{
    instance->flags &= ~(HAS_COLLISION_CACHE | HAS_COLLISION);
    if (grid_item != -1)
        instance->layer->grid.move(grid_item, aabb);
}

void SpriteCollision::update_aabb()
{
    aabb[0] = instance->x - box_hotspot_x;
    aabb[1] = instance->y - box_hotspot_y;
    aabb[2] = aabb[0] + width;
    aabb[3] = aabb[1] + height;
    box_changed();
}

void InstanceBox::update_aabb()
{
    aabb[0] = instance->x;
    aabb[1] = instance->y;
    aabb[2] = aabb[0] + instance->width;
    aabb[3] = aabb[1] + instance->height;
    box_changed();
}

void OffsetInstanceBox::update_aabb()
{
    aabb[0] = instance->x + off_x;
    aabb[1] = instance->y + off_y;
    aabb[2] = aabb[0] + instance->width;
    aabb[3] = aabb[1] + instance->height;
    box_changed();
}

int FrameObject::get_action_x()
{
    return layer->x + x;
}

int FrameObject::get_action_y()
{
    return layer->y + y;
}

int FrameObject::get_grid_item()
{
    if (collision == nullptr || !(collision->flags & GRID_COLLISION))
        return -1;
    return static_cast<InstanceCollision *>(collision)->grid_item;
}

void FrameObject::set_grid_item(int item)
{
    static_cast<InstanceCollision *>(collision)->grid_item = item;
}

void FrameObject::shift(int dx, int dy)
{
    x += dx;
    y += dy;
    watched_changes.note_looks(type_id);
    flags &= ~(HAS_COLLISION_CACHE | HAS_COLLISION);
    if (collision == nullptr)
        return;
    collision->aabb[0] += dx;
    collision->aabb[1] += dy;
    collision->aabb[2] += dx;
    collision->aabb[3] += dy;
    int item = get_grid_item();
    if (item != -1)
        layer->grid.move(item, collision->aabb);
}

void FrameObject::set_local_x(int value)
{
    if (value != x)
        shift(value - x, 0);
}

void FrameObject::set_local_y(int value)
{
    if (value != y)
        shift(0, value - y);
}

void FrameObject::set_position(int px, int py)
{
    if (px != x || py != y)
        shift(px - x, py - y);
}

void FrameObject::set_x(int value)
{
    set_local_x(value - layer->x);
}

void FrameObject::set_y(int value)
{
    set_local_y(value - layer->y);
}

bool FrameObject::stands_at(int gx, int gy) const
{
    return gx - layer->x == x && gy - layer->y == y;
}

void FrameObject::set_global_position(int gx, int gy)
{
    set_position(gx - layer->x, gy - layer->y);
}

void FrameObject::get_box(int box[4])
{
    if (collision != nullptr) {
        box[0] = collision->aabb[0];
        box[1] = collision->aabb[1];
        box[2] = collision->aabb[2];
        box[3] = collision->aabb[3];
        return;
    }
    box[0] = x;
    box[1] = y;
    box[2] = x + width;
    box[3] = y + height;
}

int FrameObject::get_box_index(int side)
{
    int box[4];
    get_box(box);
    return box[side] + ((side & 1) ? layer->y : layer->x);
}

static bool box_inside(const int *box, const int *r)
{
    return box[0] <= r[2] && box[1] <= r[3] && box[2] >= r[0] && box[3] >= r[1];
}

void FrameObject::update_inactive()
{
    int box[4];
    get_box(box);
    // Stored only when it changes: a walk over many still objects then
    // dirties none of their lines.
    const uint32_t now =
        box_inside(box, layer->inactive_box) ? flags & ~INACTIVE : flags | INACTIVE;
    if (now != flags)
        flags = now;
}

void FrameObject::update_kill()
{
    int box[4];
    get_box(box);
    bool inside = box_inside(box, layer->inactive_box);
    if (flags & INACTIVE) {
        if (inside)
            flags &= ~INACTIVE;
        return;
    }
    if (inside)
        return;
    flags |= INACTIVE;
    if (!box_inside(box, layer->kill_box))
        destroy();
}

namespace
{

struct BackgroundOverlap {
    CollisionBase *shape;
    bool found = false;
    bool on_callback(void *data)
    {
        FrameObject *item = static_cast<FrameObject *>(data);
        if (item->collision == nullptr || !collide(shape, item->collision))
            return true;
        found = true;
        return false;
    }
};

} // namespace

bool FrameObject::overlaps_background()
{
    if (flags & HAS_COLLISION_CACHE)
        return (flags & HAS_COLLISION) != 0;
    bool found = false;
    if (collision != nullptr && layer != nullptr && layer->grid.cells != nullptr) {
        BackgroundOverlap callback{collision};
        int item = get_grid_item();
        if (item != -1)
            layer->grid.query_static(item, callback);
        else
            layer->grid.query_static(collision->aabb, callback);
        found = callback.found;
    }
    flags = (flags & ~HAS_COLLISION) | HAS_COLLISION_CACHE | (found ? HAS_COLLISION : 0u);
    return found;
}

// An object in no depth ring (the placeholder) has no order to change.
void FrameObject::move_back()
{
    if ((flags & BACKGROUND) || prev == nullptr)
        return;
    layer->unlink(this);
    flags = (flags & ~LAYER_VISIBLE) | (layer->visible ? uint32_t(LAYER_VISIBLE) : 0u);
    layer->add_back(this);
}

void FrameObject::move_front()
{
    if ((flags & BACKGROUND) || prev == nullptr)
        return;
    layer->unlink(this);
    flags = (flags & ~LAYER_VISIBLE) | (layer->visible ? uint32_t(LAYER_VISIBLE) : 0u);
    layer->add_front(this);
}

void FrameObject::move_back(FrameObject *other)
{
    if (other == nullptr || other->layer != layer || other->depth >= depth)
        return;
    if ((flags & BACKGROUND) || prev == nullptr || other->prev == nullptr)
        return;
    layer->unlink(this);
    if (other == layer->instances.back()) {
        if (other->depth < Layer::KEY_STEP) {
            depth = 0;
            layer->link_before(this, other);
            layer->renumber();
        } else {
            depth = other->depth - Layer::KEY_STEP;
            layer->link_before(this, other);
        }
        return;
    }
    uint32_t before = other->prev->depth;
    uint32_t gap = other->depth - before;
    uint32_t step;
    if (gap > 10000)
        step = 10000;
    else if (gap > 1000)
        step = 1000;
    else if (gap > 100)
        step = 100;
    else if (gap > 10)
        step = 10;
    else if (gap >= 2)
        step = 1;
    else
        step = 0;
    layer->link_before(this, other);
    if (step == 0) {
        depth = 0;
        layer->renumber();
    } else {
        depth = before + step;
    }
}
