// Collision shapes: a bounding box in layer coordinates (x2, y2 exclusive)
// and a rule for which pixels inside it are solid; collide() is the one
// pairwise test everything else goes through.
#ifndef QUILLRUN_COLLISION_H
#define QUILLRUN_COLLISION_H

#include <cstdint>

class FrameObject;
class Image;

enum CollisionFlags : uint8_t {
    BOX_COLLISION = 0x1,
    LADDER_COLLISION = 0x2,
    GRID_COLLISION = 0x8
};

enum CollisionType : uint8_t {
    NONE_COLLISION = 0,
    BACKDROP_COLLISION = 1,
    BACKGROUND_COLLISION = 2,
    SPRITE_COLLISION = 3,
    TRANSFORMED_COLLISION = 4,
    SPRITE_BOX_COLLISION = 5,
    INSTANCE_BOX_COLLISION = 6,
    POINT_COLLISION = 7
};

struct CollisionBase {
    int aabb[4];
    uint8_t flags;
    uint8_t type;

    CollisionBase(uint8_t flags, uint8_t type)
        : aabb{0, 0, 0, 0}, flags(flags), type(type)
    {
    }
};

// A shape that follows its object and sits in the object's layer grid; the
// members that reach the object and the grid are defined with the layer
// (layer.cpp), so this module knows neither.
class InstanceCollision : public CollisionBase
{
public:
    FrameObject *instance;
    int32_t grid_item = -1;

    InstanceCollision(FrameObject *instance, uint8_t flags, uint8_t type)
        : CollisionBase(flags, type), instance(instance)
    {
    }
    // Leaves the owner layer's grid.
    virtual ~InstanceCollision();
    virtual void update_aabb() = 0;

protected:
    // Clears the owner's background cache and moves the grid item.
    void box_changed();
};

class SpriteCollision : public InstanceCollision
{
public:
    Image *image = nullptr;
    float angle = 0.0f;
    // The owner's scales: Active sets these only together with its own.
    float x_scale = 1.0f, y_scale = 1.0f;
    int32_t hotspot_x = 0, hotspot_y = 0;
    float cos_angle = 1.0f, sin_angle = 0.0f;
    int32_t cos_x = 0, sin_x = 0, cos_y = 0, sin_y = 0;
    int32_t origin_x = 0, origin_y = 0;
    int32_t width = 0, height = 0;
    int32_t box_hotspot_x = 0, box_hotspot_y = 0;
    // A zero scale leaves nothing solid.
    bool empty = false;

    explicit SpriteCollision(FrameObject *instance)
        : InstanceCollision(instance, GRID_COLLISION, SPRITE_COLLISION)
    {
    }
    void update_aabb() override;
    void update_transform();
};

class InstanceBox : public InstanceCollision
{
public:
    explicit InstanceBox(FrameObject *instance)
        : InstanceCollision(instance, BOX_COLLISION | GRID_COLLISION,
                            INSTANCE_BOX_COLLISION)
    {
    }
    void update_aabb() override;
};

class OffsetInstanceBox : public InstanceCollision
{
public:
    int off_x = 0, off_y = 0;
    explicit OffsetInstanceBox(FrameObject *instance)
        : InstanceCollision(instance, BOX_COLLISION | GRID_COLLISION,
                            INSTANCE_BOX_COLLISION)
    {
    }
    void update_aabb() override;
};

// A 1 x 1 probe box for point and mouse tests; never in a grid.
struct PointCollision : public CollisionBase {
    PointCollision(int x, int y) : CollisionBase(BOX_COLLISION, POINT_COLLISION)
    {
        aabb[0] = x;
        aabb[1] = y;
        aabb[2] = x + 1;
        aabb[3] = y + 1;
    }
};

bool collide(CollisionBase *a, CollisionBase *b);
bool collide(CollisionBase *a, CollisionBase *b, int *box);
bool collide_direct(CollisionBase *a, CollisionBase *b);

// The background item's source offset into its image; kept by the layer's
// pasted images, which this game never makes.
struct BackgroundCollision : public CollisionBase {
    Image *image = nullptr;
    int src_x = 0, src_y = 0;
    BackgroundCollision() : CollisionBase(0, BACKGROUND_COLLISION) {}
};

// Whether pixel (x, y) of the shape's box (relative to its top-left) is
// solid; the reference rule the kernels follow.
bool shape_solid_at(const CollisionBase *shape, int x, int y);

#endif
