// The base of every scene object: position, layer and depth links, flags,
// alterables, collision shape, tint and effect; and the alterable record.
//
// The object sits under its layer, its frame and its movements, so this
// module knows only the object itself, its effect and its parameters: the
// members that reach the layer are defined in layer.cpp, those that reach
// the frame in frame.cpp, the movement ones in movement.cpp, overlaps() in
// overlap.cpp.
#ifndef QUILLRUN_FRAMEOBJECT_H
#define QUILLRUN_FRAMEOBJECT_H

#include "objectpool.h"
#include "render.h"

#include <cstdint>
#include <string>

class Frame;
class Layer;
class Image;
class Movement;
struct CollisionBase;
class InstanceCollision;
struct ShaderParameters;

// The alterable strings' storage: slots in blocks that never move, so a
// string read stays where it is until its record lets it go. A record
// takes a slot for a string on its first write: a level's units write one
// or two of their ten, and ten strings of every record were most of a big
// map's fresh memory. Until then a string may read a text that never
// changes nor goes (a type's initial string), kept once for every record.
class AlterableStrings
{
public:
    // Marks the slots that name a shared text.
    static constexpr uint32_t SHARED = 0x80000000u;
    static constexpr uint32_t BLOCK = 4096;
    // Room for 268 million strings, more than memory holds; the table is
    // constant-initialised, so records made during static initialisation
    // find it.
    static constexpr uint32_t MOST_BLOCKS = 65536;

    // A fresh empty string's slot, never 0.
    uint32_t take();
    void release(uint32_t slot);
    std::string &at(uint32_t slot) { return blocks[slot / BLOCK][slot % BLOCK].text; }
    // The SHARED slot that reads text, which lives as long as the program.
    uint32_t shared(const std::string *text);
    const std::string &shared_text(uint32_t slot) const
    {
        return *shared_texts[slot & ~SHARED];
    }
    // The empty string every unwritten slot reads.
    static const std::string &empty()
    {
        static const std::string none;
        return none;
    }
    // Slots handed out and not released; for leak checks.
    size_t live_count() const { return live; }

private:
    union Slot {
        std::string text;
        uint32_t next_free;
        Slot() {}
        ~Slot() {}
    };
    Slot *blocks[MOST_BLOCKS] = {};
    uint32_t block_count = 0;
    // Slot 0 stands for "never written" and is never handed out.
    uint32_t next_unused = 1;
    uint32_t free_head = 0;
    size_t live = 0;
    const std::string **shared_texts = nullptr;
    uint32_t shared_count = 0, shared_room = 0;
    // The shared text found last, which the next record of a type asks
    // for again.
    uint32_t shared_hint = 0;
};
extern AlterableStrings alterable_strings;

// Values A to Z, the flags and strings A to J. Records start on a cache
// line, so the values the events test together (A to H, I to P) each share
// one; a record is four lines.
struct alignas(64) Alterables {
    union {
        double values[26];
        Alterables *pool_next; // while in the pool's free list
    };
    uint32_t flags;
    // Each string's slot in alterable_strings, 0 before its first write.
    uint32_t string_slots[10];

    const std::string &string(int i) const
    {
        const uint32_t slot = string_slots[i];
        if (slot == 0)
            return AlterableStrings::empty();
        return slot & AlterableStrings::SHARED ? alterable_strings.shared_text(slot)
                                               : alterable_strings.at(slot);
    }
    // String i to write to, made on its first write with what it read.
    std::string &string_to_write(int i)
    {
        const uint32_t slot = string_slots[i];
        if (slot == 0 || slot & AlterableStrings::SHARED) {
            const uint32_t made = alterable_strings.take();
            if (slot != 0)
                alterable_strings.at(made) = alterable_strings.shared_text(slot);
            string_slots[i] = made;
        }
        return alterable_strings.at(string_slots[i]);
    }
    // String i reads text, which lives as long as the program, until its
    // next write.
    void share_string(int i, const std::string *text);
    // The empty string written to a string without a slot of its own
    // leaves it without one: it reads empty either way.
    void set_string(int i, const char *text, size_t length)
    {
        uint32_t &slot = string_slots[i];
        if (slot == 0 || slot & AlterableStrings::SHARED) {
            if (length == 0) {
                slot = 0;
                return;
            }
            slot = alterable_strings.take();
        }
        alterable_strings.at(slot).assign(text, length);
    }
    void set_string(int i, const std::string &text)
    {
        set_string(i, text.data(), text.size());
    }

    // A cleared record from alterable_pool.
    static Alterables *create();
    // Lets the strings go and returns the record to the pool.
    void destroy();
};
static_assert(sizeof(Alterables) == 256, "a record is four cache lines");

struct AlterablePool {
    Alterables *free_head;
    int next_size;
    int blocks; // blocks made so far
    int live;   // records handed out
};
extern AlterablePool alterable_pool;

enum FrameObjectFlags : uint32_t {
    VISIBLE = 0x1,
    DESTROYING = 0x2,
    SCROLL = 0x4,
    FADEOUT = 0x8,
    BACKGROUND = 0x10,
    BACKGROUND_COL = 0x20,
    GLOBAL = 0x40,
    INACTIVE = 0x80,
    HAS_COLLISION_CACHE = 0x100,
    HAS_COLLISION = 0x200,
    LAYER_VISIBLE = 0x1000,
    DISABLE_COL = 0x2000
};

class FrameObject
{
public:
    // With the vtable these fill the instance's first cache line, which the
    // walks over thousands of objects each tick read: the draw order reads
    // the depth links, the rest the flags and the alterables.
    int x, y;
    Layer *layer = nullptr;
    uint32_t flags;
    uint32_t depth = 0;
    Alterables *alterables = nullptr;
    FrameObject *prev = nullptr, *next = nullptr;
    CollisionBase *collision = nullptr;
    int list_index = 0;
    int width = 0, height = 0;
    int direction;
    int type_id;
    BaseColor blend_color;
    int effect = 0;
    Frame *frame = nullptr;
    ShaderParameters *shader_parameters = nullptr;
    int movement_count = 0;
    // In the second cache line with the facing, which turning reads.
    Movement *movement = nullptr;
    Movement **movements = nullptr;
    const std::string *name = nullptr;
    // One bit per collision trigger of the events: set while touching.
    uint32_t collision_flags = 0;
    // Registry references of the script proxies; NO_SCRIPT_PROXY none.
    int lua_ref_obj, lua_ref_values, lua_ref_strings, lua_ref_flags;
    // Lua's LUA_NOREF; the Lua bridge checks that they agree.
    static constexpr int NO_SCRIPT_PROXY = -2;

    static ObjectPool<256, alignof(std::max_align_t)> pool;

    FrameObject(int x, int y, int type_id);
    virtual ~FrameObject();

    virtual void dealloc();
    virtual int get_action_x();
    virtual int get_action_y();
    virtual float get_angle();
    virtual void set_angle(float angle, int quality);
    virtual void draw();
    // Hands a plain sprite's quad to the renderer's run of quads
    // (Render::batch_quad) and says true; false for an object that draws
    // through draw(), after the run is drawn.
    virtual bool draw_batched();
    // A box, in layer coordinates, that holds every pixel the object draws
    // as it stands now: a sprite's worked out from what its quad is made
    // of, anything else's the whole frame.
    virtual void get_drawn_box(int box[4]);
    virtual void set_direction(int dir, bool movement);
    virtual int get_direction();
    virtual void destroy();
    virtual void flash(float value);
    virtual void set_animation(int value);
    virtual void set_backdrop_offset(int dx, int dy);
    virtual void reset_alterable_values();

    void create_alterables();

    void set_x(int x);
    void set_y(int y);
    void set_global_position(int x, int y);
    void set_local_x(int x);
    void set_local_y(int y);
    void set_position(int x, int y);
    // Whether set_x(x) and set_y(y) leave the object where it is.
    bool stands_at(int x, int y) const;
    // Moves the object by (dx, dy) with its box; the position setters and the
    // layer scroll share it.
    void shift(int dx, int dy);

    // Visibility, flashing, alpha and place are counted among the type's
    // looks (frame.h, WatchedChanges): write them through these setters.
    void set_visible(bool value);
    void set_alpha(uint8_t alpha);
    void set_blend_color(int rgb);
    void set_shader(int effect);
    void set_layer(int index);

    // Draws img through the object's effect, or directly without one; a
    // rotated draw without an effect uses the smoothing texture shader.
    void draw_image(Image *img, int x, int y, BaseColor color, float angle, float scale_x,
                    float scale_y, bool flip_x = false);
    // Bind and release the object's effect around drawing done by the
    // caller; nothing without an effect.
    void begin_draw(int w, int h);
    void begin_draw();
    void end_draw();

    FrameObject *get_fixed() { return this; }
    int get_box_index(int side);
    void get_screen_aabb(int out[4]);
    bool is_near_border(int border);
    bool mouse_over();
    void update_inactive();
    void update_kill();
    bool test_directions(uint32_t mask);
    void update_flash(float interval, float &timer);
    void clear_movements();
    // The current movement, a static one made on first request.
    Movement *get_movement();
    // The pair rule of the overlap conditions, with this object first.
    bool overlaps(FrameObject *other);
    // Whether the shape touches a background item of the layer; cached in
    // flags 0x100 and 0x200 until the object moves.
    bool overlaps_background();
    const std::string &get_name();

    void move_back();
    void move_front();
    void move_back(FrameObject *other);

    // The collision box, or the object's rectangle without a shape.
    void get_box(int box[4]);
    // The shape's grid item, -1 none or without a grid shape.
    int get_grid_item();
    void set_grid_item(int item);

protected:
    // For the layer's sentinel node only.
    struct SentinelTag {
    };
    FrameObject(SentinelTag);
    friend class Layer;
};

// Run by the destructor: cuts the script proxies an object leaves behind.
// The Lua bridge (objects/luaext.cpp) sets it at start-up; without it no
// script can have made one.
extern void (*release_script_proxies)(FrameObject *obj);

#endif
