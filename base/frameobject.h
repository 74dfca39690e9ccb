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

struct AlterableStrings {
    std::string values[10];
};

// Records start on a cache line, so the values the events test together
// (A to H, I to P) each share one.
struct alignas(64) Alterables {
    AlterableStrings strings;
    double values[26];
    uint32_t flags;
    Alterables *pool_next;

    // A cleared record from alterable_pool.
    static Alterables *create();
    // Empties the strings and returns the record to the pool.
    void destroy();
};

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
