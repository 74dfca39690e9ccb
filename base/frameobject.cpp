/*
 * Manages the life of frame objects and the recycled storage of their alterable values, and
 * selects the shader around an object's drawing. Records and strings come from blocks with free
 * lists, so creating and destroying objects mostly reuses memory. The destructor hands back what
 * an object holds, and dealloc then returns its own slot. For drawing, an effect id goes through
 * shader_set_effect to BaseShader::begin, which asks the object for its screen box when the shader
 * needs one.
 */
#include "frameobject.h"

#include "fixedvalue.h"
#include "glslshader.h"
#include "image.h"
#include "runstate.h"
#include "shaderparams.h"
#include "watchedchanges.h"

#include <algorithm>
#include <new>
#include <type_traits>

void (*release_script_proxies)(FrameObject *obj) = nullptr;

AlterablePool alterable_pool = {nullptr, 32, 0, 0};
AlterableStrings alterable_strings;
// With nothing torn down at exit, static objects destroyed late can still release their strings
// here.
static_assert(std::is_trivially_destructible<AlterableStrings>::value,
              "kept past static destruction");

uint32_t AlterableStrings::take()
{
    // A free_head of 0 means no recycled slot is waiting, just as 0 in string_slots means no
    // string. The slot number splits into a block and a place in it; blocks are never moved, so
    // strings keep their addresses.
    uint32_t slot = free_head;
    if (slot != 0) {
        free_head = blocks[slot / BLOCK][slot % BLOCK].next_free;
    } else {
        if (next_unused / BLOCK == block_count) {
            if (block_count == MOST_BLOCKS)
                throw std::bad_alloc();
            // Raw storage, as the record pool's: a slot's string is made
            // when it is handed out.
            blocks[block_count] =
                static_cast<Slot *>(aligned_block(BLOCK * sizeof(Slot), alignof(Slot)));
            block_count++;
        }
        slot = next_unused++;
    }
    new (&at(slot)) std::string();
    live++;
    return slot;
}

// Takes only a live slot from take, never 0 or a shared number. A second release would end a dead
// string and corrupt the free list.
void AlterableStrings::release(uint32_t slot)
{
    Slot &s = blocks[slot / BLOCK][slot % BLOCK];
    s.text.~basic_string();
    s.next_free = free_head;
    free_head = slot;
    live--;
}

Alterables *Alterables::create()
{
    if (alterable_pool.free_head == nullptr) {
        int n = alterable_pool.next_size;
        // Raw storage: records are constructed when handed out. A failing
        // allocation leaves the pool as it was.
        Alterables *block = static_cast<Alterables *>(
            aligned_block(n * sizeof(Alterables), alignof(Alterables)));
        alterable_pool.next_size = std::min(2 * n, int(POOL_LARGEST_BLOCK));
        alterable_pool.blocks++;
        // Linked from the last record down, so the free list runs upwards from block[1] while
        // block[0] is handed out at once. A first block of 32 leaves 31 free.
        for (int i = n - 1; i >= 1; i--) {
            block[i].pool_next = alterable_pool.free_head;
            alterable_pool.free_head = &block[i];
        }
        alterable_pool.live++;
        return new (&block[0]) Alterables();
    }
    Alterables *record = alterable_pool.free_head;
    // The link is read before the constructor writes over the record.
    alterable_pool.free_head = record->pool_next;
    alterable_pool.live++;
    return new (record) Alterables();
}

// Finds the text by address, not by content, and returns its table index with the SHARED bit set.
// The table keeps only the pointer, so the text must outlive its users. The hint makes repeated
// requests for the same text skip the search.
uint32_t AlterableStrings::shared(const std::string *text)
{
    if (shared_hint < shared_count && shared_texts[shared_hint] == text)
        return shared_hint | SHARED;
    // Programs have a few dozen such texts.
    uint32_t i = 0;
    while (i < shared_count && shared_texts[i] != text)
        i++;
    if (i == shared_count) {
        if (shared_count == shared_room) {
            const uint32_t room = shared_room == 0 ? 64 : 2 * shared_room;
            const std::string **grown = new const std::string *[room];
            std::copy(shared_texts, shared_texts + shared_count, grown);
            delete[] shared_texts;
            shared_texts = grown;
            shared_room = room;
        }
        shared_texts[shared_count++] = text;
    }
    shared_hint = i;
    return i | SHARED;
}

void Alterables::share_string(int i, const std::string *text)
{
    // A string of the record's own is given back before its number is overwritten; a shared one
    // has nothing to release.
    const uint32_t slot = string_slots[i];
    if (slot != 0 && !(slot & AlterableStrings::SHARED))
        alterable_strings.release(slot);
    string_slots[i] = alterable_strings.shared(text);
}

void Alterables::destroy()
{
    for (uint32_t &slot : string_slots)
        if (slot != 0 && !(slot & AlterableStrings::SHARED))
            alterable_strings.release(slot);
    this->~Alterables();
    // Written after the destructor, since from here on the record is just free storage.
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
    lua_ref_obj = lua_ref_values = lua_ref_strings = lua_ref_flags = NO_SCRIPT_PROXY;
    fixed_register(this);
}

// A sentinel has type_id -1, which fits no instance list, and is not registered as a fixed value.
FrameObject::FrameObject(SentinelTag)
    : x(0), y(0), flags(0), direction(0), type_id(-1), blend_color(255, 255, 255, 255)
{
    lua_ref_obj = lua_ref_values = lua_ref_strings = lua_ref_flags = NO_SCRIPT_PROXY;
}

FrameObject::~FrameObject()
{
    fixed_unregister(this);
    clear_movements();
    ShaderParameters::destroy(shader_parameters);
    // The alterables of a GLOBAL object outlive it.
    if (alterables != nullptr && !(flags & GLOBAL))
        alterables->destroy();
    if (release_script_proxies != nullptr)
        release_script_proxies(this);
}

void FrameObject::dealloc()
{
    this->~FrameObject();
    pool.release(this);
}

float FrameObject::get_angle()
{
    return 0.0f;
}

void FrameObject::set_angle(float, int) {}
void FrameObject::draw() {}

bool FrameObject::draw_batched()
{
    return false;
}

void FrameObject::get_drawn_box(int box[4])
{
    // What an object other than a sprite draws (a text, a counter, a
    // backdrop) may reach past its box: all of the frame, so a kept
    // picture is mended over everything it may have drawn.
    box[0] = box[1] = -1000000000;
    box[2] = box[3] = 1000000000;
}

int FrameObject::get_direction()
{
    return direction;
}

void FrameObject::flash(float) {}
void FrameObject::set_animation(int) {}
void FrameObject::set_backdrop_offset(int, int) {}
void FrameObject::reset_alterable_values() {}

// Overwrites the pointer, so call it only on an object that has no record yet.
void FrameObject::create_alterables()
{
    alterables = Alterables::create();
}

void FrameObject::set_visible(bool value)
{
    // Comes before the comparison, so the call is made even when the visibility stays the same.
    flash(0.0f);
    if (value == bool(flags & VISIBLE))
        return;
    watched_changes.note_looks(type_id);
    if (value)
        flags |= VISIBLE;
    else
        flags &= ~VISIBLE;
}

void FrameObject::set_alpha(uint8_t alpha)
{
    if (blend_color.a == alpha)
        return;
    watched_changes.note_looks(type_id);
    blend_color.a = alpha;
}

// Red is in the low byte: 0xFF8040 gives red 64, green 128, blue 255. Alpha is left alone.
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
    // An effect of the object's own wins over the smoothing shader. Only an angle of exactly 0
    // takes the direct path; the object's effect field is not changed by the substitute id.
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
    // Set back so that the next plain draw does not run with this effect.
    render_data.effect = 0;
}

// Must be paired with end_draw while effect is unchanged: were it set to 0 in between, end_draw
// would return early and leave render_data.effect set.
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
    // Such a shader gets neither the object nor its size, and its parameters are not bound.
    if (!row.with_object) {
        row.shader->begin(nullptr, 0, 0);
        return;
    }
    // Without an object there is no box to copy and no table to read.
    row.shader->begin(object, width, height);
    if (object != nullptr && row.binder != nullptr && object->shader_parameters != nullptr)
        row.binder(object->shader_parameters);
}

// Bit n stands for direction n: mask 5 accepts directions 0 and 2. The direction must be from 0 to
// 31 for the shift to be defined.
bool FrameObject::test_directions(uint32_t mask)
{
    return (mask >> get_direction()) & 1;
}

// The caller keeps the timer between ticks. With interval 0.5 and ticks of 0.2, the third tick
// reaches 0.6, toggles visibility and restarts from 0, dropping the excess. Interval 0 means no
// flashing.
void FrameObject::update_flash(float interval, float &timer)
{
    if (interval == 0.0f)
        return;
    watched_changes.note_looks(type_id);
    timer += RunState::dt;
    if (interval <= timer) {
        timer = 0.0f;
        flags ^= VISIBLE;
    }
}

const std::string &FrameObject::get_name()
{
    // Generated types point at their authored name; hand-made objects have none.
    static const std::string unspecified = "Unspecified";
    return name != nullptr ? *name : unspecified;
}

