// Built-in movements an object can carry. Speeds are in 1/8 pixel per tick
// at timer factor 1 (the vector movement's in 1/100); positions advance by
// whole pixels with the remainder kept. Obstacles are recorded by the "save"
// overlap conditions and tested against before the next move.
#ifndef QUILLRUN_MOVEMENT_H
#define QUILLRUN_MOVEMENT_H

#include <cstdint>
#include <string>
#include <vector>

class FrameObject;

// Indexed by up + 2 down + 4 left + 8 right: a direction 0..31, or -1.
extern const int32_t movement_directions[16];
// Setting v (0..100) of an acceleration is accelerators[v] / 256 speed units
// per tick.
extern const int32_t accelerators[101];
// Per principal direction (direction / 4), 8 probe offsets (x, y).
extern const int32_t fix_pos_table[128];
// Row: blocked probe points (top-left 1, top-right 2, bottom-right 4,
// bottom-left 8); column: the direction; entry: the direction after a bounce.
extern const int32_t rebond_list[16][32];

int get_movement_direction(bool up, bool down, bool left, bool right);
int get_movement_direction(int index);
// Exactly axis-aligned for 0, 8, 16 and 24; y grows downwards.
void get_direction_vector(int direction, double &x, double &y);
// Speed units per tick of an acceleration or deceleration setting.
double get_accelerator(int setting);

enum MovementFlags : uint8_t {
    MOVE_AT_START = 0x1,
    MOVE_BACKGROUND = 0x8,
    MOVE_OBSTACLE = 0x10
};

class Movement
{
public:
    int32_t speed = 0;
    int32_t max_speed = 0;
    int32_t old_x = 0, old_y = 0;
    double frac_x = 0.0, frac_y = 0.0;
    FrameObject *instance;
    std::vector<FrameObject *> collisions;
    uint32_t directions = 0;
    uint8_t flags = 0;

    explicit Movement(FrameObject *instance);
    virtual ~Movement();
    Movement(const Movement &) = delete;
    Movement &operator=(const Movement &) = delete;

    virtual void init();
    virtual void update();
    virtual void set_max_speed(int value);
    virtual void set_speed(int value);
    virtual void set_rotate_speed(int value);
    virtual void set_acceleration(int value);
    virtual void set_deceleration(int value);
    virtual void set_gravity(int value);
    virtual void start();
    virtual void stop(bool collision);
    virtual void bounce(bool collision);
    virtual bool is_stopped();
    virtual void reverse();
    virtual int get_deceleration();
    virtual int get_gravity();
    virtual int get_speed();
    virtual void set_node(unsigned node);
    virtual bool is_path_finished();
    virtual bool is_node_reached();
    virtual bool is_node_reached(unsigned node);
    virtual void set_direction(int direction);
    virtual void look_at(int x, int y);

    void set_directions(uint32_t mask) { directions = mask; }
    // Adds (dx, dy) to the remainder and moves by its whole part; forgets the
    // obstacles.
    void move(double dx, double dy);
    // One tick of a straight move at the current speed and direction.
    void move_forward();
    // Whether the object would be blocked at (x, y); it is put back.
    bool test_position(int x, int y);
    // Back along the last move to the last free point; false when that
    // ends on a blocked point.
    bool push_out();
    void fix_position();
    void add_collision(FrameObject *obj);
    void set_background_collision();
    void clear_collisions();

protected:
    bool nothing_to_test() const;
    double timer_factor() const;
    // Whether the point d pixels ahead in direction dir is blocked.
    bool blocked_ahead(int dir, int d);
};

class StaticMovement : public Movement
{
public:
    using Movement::Movement;
};

class ShootMovement : public Movement
{
public:
    using Movement::Movement;
    void update() override;
};

class BallMovement : public Movement
{
public:
    int deceleration = 0;
    int randomness = 0;
    double slow_down = 0.0;
    int stopped_speed = 0;
    bool stopped = false;
    bool background_bounce = false;

    using Movement::Movement;
    void update() override;
    void set_deceleration(int value) override;
    int get_deceleration() override;
    void start() override;
    void stop(bool collision) override;
    void bounce(bool collision) override;
    bool is_stopped() override;
};

class PlatformMovement : public Movement
{
public:
    int acceleration = 0;
    int deceleration = 0;
    int gravity = 0;
    int x_direction = 0;
    double y_speed = 0.0;
    double speed_change = 0.0;
    bool on_ground = false;
    int crouch_ticks = 0;
    bool crouched = false;
    int stopped_speed = 0;
    bool stopped = false;
    FrameObject *support = nullptr;
    int support_x = 0, support_y = 0;

    using Movement::Movement;
    void update() override;
    void set_acceleration(int value) override;
    void set_deceleration(int value) override;
    void set_gravity(int value) override;
    int get_deceleration() override;
    int get_gravity() override;
    void start() override;
    void stop(bool collision) override;
    bool is_stopped() override;
};

class VectorMovement : public Movement
{
public:
    float angle = 0.0f;
    bool stopped = false;

    using Movement::Movement;
    void update() override;
    void start() override;
    void stop(bool collision) override;
    bool is_stopped() override;
    void look_at(int x, int y) override;
};

struct PathNode {
    int speed;
    int dx, dy;
    double cosine, sine;
    double length;
    int direction;
    int pause;
};

class PathMovement : public Movement
{
public:
    std::vector<PathNode> nodes;
    std::vector<std::string> named_nodes;
    bool loop = false;
    bool reverse_at_end = false;
    // -1 before the start, -2 finished.
    int node = -1;
    double distance_left = 0.0;
    int step = 1;
    double moved_x = 0.0, moved_y = 0.0;
    int origin_x = 0, origin_y = 0;
    int pause_left = 0;
    int reached = -1;

    using Movement::Movement;
    void add_node(int speed, int dx, int dy, int pause);
    void add_named_node(int node, const std::string &name);
    void set_path(bool loop, bool reverse);
    void update() override;
    void start() override;
    void set_node(unsigned node) override;
    void reverse() override;
    bool is_path_finished() override;
    bool is_node_reached() override;
    bool is_node_reached(unsigned node) override;

private:
    void enter_node(int index);
    // The displacement from the path's start to the given end of a node.
    void node_end(int index, bool forward, int &x, int &y) const;
};

class PinballMovement : public Movement
{
public:
    double vx = 0.0, vy = 0.0;
    int gravity = 0;
    int deceleration = 0;
    bool stopped = false;

    using Movement::Movement;
    void update() override;
    void set_speed(int value) override;
    void set_gravity(int value) override;
    void set_deceleration(int value) override;
    int get_gravity() override;
    int get_deceleration() override;
    void start() override;
    void stop(bool collision) override;
    void bounce(bool collision) override;
    bool is_stopped() override;
};

class EightDirections : public Movement
{
public:
    int acceleration = 0;
    int deceleration = 0;
    double speed_change = 0.0;

    using Movement::Movement;
    void update() override;
    void set_acceleration(int value) override;
    void set_deceleration(int value) override;
    int get_deceleration() override;
    void stop(bool collision) override;
};

#endif
