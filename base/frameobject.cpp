#include "frameobject.h"

#include "collision.h"
#include "fixedvalue.h"
#include "frame.h"
#include "glslshader.h"
#include "image.h"
#include "layer.h"
#include "movement.h"
#include "objects/luaext.h"
#include "runstate.h"
#include "shaderparams.h"

#include <algorithm>

AlterablePool alterable_pool = {nullptr, 32, 0, 0};

Alterables *Alterables::create()
{
    if (alterable_pool.free_head == nullptr) {
        int n = alterable_pool.next_size;
        alterable_pool.next_size *= 2;
        alterable_pool.blocks++;
        // Raw storage: records are constructed when handed out.
        Alterables *block =
            static_cast<Alterables *>(::operator new(n * sizeof(Alterables)));
        for (int i = n - 1; i >= 1; i--) {
            block[i].pool_next = alterable_pool.free_head;
            alterable_pool.free_head = &block[i];
        }
        alterable_pool.live++;
        return new (&block[0]) Alterables();
    }
    Alterables *record = alterable_pool.free_head;
    alterable_pool.free_head = record->pool_next;
    alterable_pool.live++;
    return new (record) Alterables();
}

void Alterables::destroy()
{
    this->~Alterables();
    pool_next = alterable_pool.free_head;
    alterable_pool.free_head = this;
    alterable_pool.live--;
}

ObjectPool<256, alignof(std::max_align_t)> FrameObject::pool;
static_assert(sizeof(FrameObject) <= 256, "FrameObject fits its pool slot");

FrameObject::FrameObject(int x, int y, int type_id)
    : x(x), y(y), flags(VISIBLE | SCROLL), direction(0), type_id(type_id),
      blend_color(255, 255, 255, 255)
{
    lua_init_obj(this);
    fixed_register(this);
}

FrameObject::FrameObject(SentinelTag)
    : x(0), y(0), flags(0), direction(0), type_id(-1), blend_color(255, 255, 255, 255)
{
    lua_init_obj(this);
}

FrameObject::~FrameObject()
{
    fixed_unregister(this);
    clear_movements();
    ShaderParameters::destroy(shader_parameters);
    if (alterables != nullptr && !(flags & GLOBAL))
        alterables->destroy();
    lua_deinit_obj(this);
}

void FrameObject::dealloc()
{
    this->~FrameObject();
    pool.release(this);
}

int FrameObject::get_action_x()
{
    return layer->x + x;
}

int FrameObject::get_action_y()
{
    return layer->y + y;
}

float FrameObject::get_angle()
{
    return 0.0f;
}

void FrameObject::set_angle(float, int) {}
void FrameObject::draw() {}

void FrameObject::set_direction(int dir, bool tell_movement)
{
    direction = dir & 31;
    if (tell_movement && movement != nullptr)
        movement->set_direction(direction);
}

int FrameObject::get_direction()
{
    return direction;
}

void FrameObject::destroy()
{
    if (flags & DESTROYING)
        return;
    flags |= DESTROYING;
    frame->destroyed_instances.push_back(this);
}

void FrameObject::flash(float) {}
void FrameObject::set_animation(int) {}
void FrameObject::set_backdrop_offset(int, int) {}
void FrameObject::reset_alterable_values() {}

void FrameObject::create_alterables()
{
    alterables = Alterables::create();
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

void FrameObject::set_global_position(int gx, int gy)
{
    set_position(gx - layer->x, gy - layer->y);
}

void FrameObject::set_visible(bool value)
{
    flash(0.0f);
    if (value)
        flags |= VISIBLE;
    else
        flags &= ~VISIBLE;
}

void FrameObject::set_blend_color(int rgb)
{
    blend_color.r = rgb & 0xFF;
    blend_color.g = (rgb >> 8) & 0xFF;
    blend_color.b = (rgb >> 16) & 0xFF;
}

void FrameObject::set_shader(int value)
{
    if (shader_parameters == nullptr)
        shader_parameters = ShaderParameters::create();
    effect = value;
}

void FrameObject::draw_image(Image *img, int px, int py, BaseColor color, float angle,
                             float scale_x, float scale_y, bool flip_x)
{
    int id = effect;
    if (id == 0) {
        if (angle == 0.0f) {
            if (flip_x)
                img->draw_flip_x(px, py, color, angle, scale_x, scale_y);
            else
                img->draw(px, py, color, angle, scale_x, scale_y);
            return;
        }
        // The plain program samples unfiltered; rotated sprites go through
        // the texture shader that smooths at the target's scale.
        static const uint32_t scale_factor = hash_shader_parameter("scale_factor", 12);
        if (shader_parameters == nullptr)
            shader_parameters = ShaderParameters::create();
        shader_parameters->set(scale_factor, double(Render::scaler));
        id = 115;
    }
    render_data.effect = id;
    shader_set_effect(id, this, img->width, img->height);
    if (flip_x)
        img->draw_flip_x(px, py, color, angle, scale_x, scale_y);
    else
        img->draw(px, py, color, angle, scale_x, scale_y);
    render_data.effect = 0;
}

void FrameObject::begin_draw(int w, int h)
{
    if (effect == 0)
        return;
    render_data.effect = effect;
    shader_set_effect(effect, this, w, h);
}

void FrameObject::begin_draw()
{
    begin_draw(width, height);
}

void FrameObject::end_draw()
{
    if (effect == 0)
        return;
    render_data.effect = 0;
}

// The object form of the effect dispatch: the shader module knows boxes, the
// object knows where it is on the screen.
void BaseShader::begin(FrameObject *object, int width, int height)
{
    // Only background shaders need the box; an object off any layer has none.
    if (object == nullptr || !(flags & SHADER_HAS_BACK) || object->layer == nullptr ||
        object->frame == nullptr) {
        begin_box(nullptr, width, height);
        return;
    }
    int box[4];
    object->get_screen_aabb(box);
    begin_box(box, width, height);
}

void shader_set_effect(int id, FrameObject *object, int width, int height)
{
    const EffectRow *effect = shader_start_effect(id);
    if (effect == nullptr)
        return;
    const EffectRow &row = *effect;
    if (!row.with_object) {
        row.shader->begin(nullptr, 0, 0);
        return;
    }
    // Without an object there is no box to copy and no table to read.
    row.shader->begin(object, width, height);
    if (object != nullptr && row.binder != nullptr && object->shader_parameters != nullptr)
        row.binder(object->shader_parameters);
}

void FrameObject::set_layer(int index)
{
    if (frame != nullptr)
        frame->set_object_layer(this, index);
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
    int mx = RunState::mouse_x + frame->off_x - layer->x;
    int my = RunState::mouse_y + frame->off_y - layer->y;
    PointCollision probe(mx, my);
    return collide(&probe, collision);
}

static bool box_inside(const int *box, const int *r)
{
    return box[0] <= r[2] && box[1] <= r[3] && box[2] >= r[0] && box[3] >= r[1];
}

void FrameObject::update_inactive()
{
    int box[4];
    get_box(box);
    if (box_inside(box, layer->inactive_box))
        flags &= ~INACTIVE;
    else
        flags |= INACTIVE;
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

bool FrameObject::test_directions(uint32_t mask)
{
    return (mask >> get_direction()) & 1;
}

void FrameObject::update_flash(float interval, float &timer)
{
    if (interval == 0.0f)
        return;
    timer += RunState::dt;
    if (interval <= timer) {
        timer = 0.0f;
        flags ^= VISIBLE;
    }
}

void FrameObject::clear_movements()
{
    // The current movement may also sit in the array: delete each once.
    for (int i = 0; i < movement_count; i++) {
        Movement *m = movements[i];
        if (m == nullptr || m == movement)
            continue;
        bool seen = false;
        for (int j = 0; j < i; j++)
            seen = seen || movements[j] == m;
        if (!seen)
            delete m;
    }
    delete movement;
    delete[] movements;
    movements = nullptr;
    movement = nullptr;
    movement_count = 0;
}

Movement *FrameObject::get_movement()
{
    if (movement == nullptr)
        movement = new StaticMovement(this);
    return movement;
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

const std::string &FrameObject::get_name()
{
    // Generated types point at their authored name; hand-made objects have none.
    static const std::string unspecified = "Unspecified";
    return name != nullptr ? *name : unspecified;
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
