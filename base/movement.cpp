/*
 * Moves frame objects tick by tick. The moving classes turn speed, direction and input into a
 * displacement in update and pass it to Movement::move, which keeps the fractions, remembers the
 * old position and forgets the recorded collisions. Collisions are recorded after a move with
 * add_collision and set_background_collision; stop or bounce then uses test_position, push_out and
 * the old position to resolve them, so it has to run before the next move. Directions count 0 to
 * 31 counter-clockwise from right, with y growing downwards.
 */
#include "movement.h"

#include "fixedvalue.h"
#include "frame.h"
#include "frameobject.h"
#include "quillog.h"
#include "watchedchanges.h"
#include "runstate.h"

#include <algorithm>
#include <cmath>

// Indexed by the input bits up 1, down 2, left 4 and right 8; -1 means no direction. Opposite keys
// cancel: up, down and left together make 7, which gives 16, plain left.
const int32_t movement_directions[16] = {-1, 8,  24, -1, 16, 12, 20, 16,
                                         0,  4,  28, 0,  -1, 8,  24, -1};

int get_movement_direction(bool up, bool down, bool left, bool right)
{
    return movement_directions[int(up) + 2 * int(down) + 4 * int(left) + 8 * int(right)];
}

int get_movement_direction(int index)
{
    if (index < 0 || index > 15)
        return -1;
    return movement_directions[index];
}

// Gives a unit vector for a direction, with y negated because the screen's y grows downwards. The
// four axes are spelled out because cosine and sine leave tiny residues there, and a tiny negative
// one would be floored to a whole pixel in move.
void get_direction_vector(int direction, double &x, double &y)
{
    switch (direction & 31) {
    case 0:
        x = 1.0, y = 0.0;
        return;
    case 8:
        x = 0.0, y = -1.0;
        return;
    case 16:
        x = -1.0, y = 0.0;
        return;
    case 24:
        x = 0.0, y = 1.0;
        return;
    }
    // Each step is 11.25 degrees: direction 4 is 45 degrees, giving about 0.707 and -0.707, up and
    // to the right.
    double a = (direction & 31) * 11.25 * (M_PI / 180.0);
    x = std::cos(a);
    y = -std::sin(a);
}

// Turns a setting into the speed change per tick. From 0 to 100 it goes through the table in
// 256ths; larger settings are used as they are, and negative ones count as 0.
double get_accelerator(int setting)
{
    if (setting < 0)
        return 0.0;
    if (setting > 100)
        return double(setting);
    return accelerators[setting] / 256.0;
}

namespace
{

int next_random()
{
    return int(cross_random());
}

// Converts to int, dropping the fraction. NaN becomes 0 and large values are clamped to a billion
// either way, because converting a double outside the range of int is undefined.
int whole_pixels(double v)
{
    if (!(v == v))
        return 0;
    return int(std::max(-1e9, std::min(1e9, v)));
}

} // namespace

Movement::Movement(FrameObject *instance) : instance(instance) {}

Movement::~Movement() = default;

void Movement::init()
{
    if (flags & MOVE_AT_START)
        start();
}

void Movement::update() {}

// Lowering the limit also cuts the current speed; raising it leaves the speed alone.
void Movement::set_max_speed(int value)
{
    max_speed = value;
    if (speed > value)
        speed = value;
}

void Movement::set_speed(int value)
{
    speed = value;
}

void Movement::set_rotate_speed(int) {}
void Movement::set_acceleration(int) {}
void Movement::set_deceleration(int) {}
void Movement::set_gravity(int) {}

// An object already moving keeps its speed; one at rest gets the maximum, unless that is 0.
void Movement::start()
{
    if (max_speed != 0 && speed < 1)
        set_speed(max_speed);
}

void Movement::stop(bool)
{
    set_speed(0);
}

void Movement::bounce(bool)
{
    set_speed(0);
}

bool Movement::is_stopped()
{
    return speed == 0;
}

void Movement::reverse()
{
    set_speed(-speed);
}

int Movement::get_deceleration()
{
    return 0;
}

int Movement::get_gravity()
{
    return 0;
}

int Movement::get_speed()
{
    return speed;
}

void Movement::set_node(unsigned) {}

bool Movement::is_path_finished()
{
    return false;
}

bool Movement::is_node_reached()
{
    return false;
}

bool Movement::is_node_reached(unsigned)
{
    return false;
}

void Movement::set_direction(int) {}
void Movement::look_at(int, int) {}

// Scale for per-tick amounts, taken from the frame; 1.0 when the object has no frame.
double Movement::timer_factor() const
{
    Frame *frame = instance->frame;
    return frame != nullptr ? double(frame->timer_mul) : 1.0;
}

// Only whole pixels reach the object; the rest stays in frac_x and frac_y for later ticks.
// Flooring keeps the remainder from 0 up to 1 in both directions: -0.3 moves one pixel left and
// keeps 0.7.
void Movement::move(double dx, double dy)
{
    frac_x += dx;
    frac_y += dy;
    double step_x = std::floor(frac_x), step_y = std::floor(frac_y);
    frac_x -= step_x;
    frac_y -= step_y;
    // The position before the move is what push_out, fix_position and the stop methods fall back
    // on.
    old_x = instance->x;
    old_y = instance->y;
    instance->set_position(old_x + whole_pixels(step_x), old_y + whole_pixels(step_y));
    // The records belong to the position just left. Code that needs them has to test before it
    // moves.
    clear_collisions();
}

void Movement::move_forward()
{
    double vx, vy;
    get_direction_vector(instance->get_direction(), vx, vy);
    // Speed counts eighths of a pixel per tick: 50 at a factor of 1.0 moves 6.25 pixels.
    double d = speed * timer_factor() / 8.0;
    move(d * vx, d * vy);
}

bool Movement::nothing_to_test() const
{
    return !(flags & (MOVE_BACKGROUND | MOVE_OBSTACLE)) && collisions.empty();
}

// Tries the object at a position and puts it back before returning. Only the background, if it was
// recorded, and the recorded obstacles are tested, so false does not mean that nothing else is
// there.
bool Movement::test_position(int x, int y)
{
    if (nothing_to_test())
        return false;
    int saved_x = instance->x, saved_y = instance->y;
    instance->set_position(x, y);
    bool blocked = (flags & MOVE_BACKGROUND) && instance->overlaps_background();
    for (size_t i = 0; !blocked && i < collisions.size(); i++) {
        // An obstacle may have been released since it was recorded.
        FrameObject *obj = collisions[i];
        blocked = fixed_is_live(obj) && instance->overlaps(obj);
    }
    instance->set_position(saved_x, saved_y);
    return blocked;
}

// Moves the object back towards its old position by halving the distance, and returns whether it
// ends up free. With old x 0, new x 10 and blocking from 7 on, it tries 5 (free), 7 (blocked) and
// 6 (free) and stays at 6. The old position is assumed free during the search, so the last test
// catches the case where it is not.
bool Movement::push_out()
{
    if (nothing_to_test())
        return true;
    int x = instance->x, y = instance->y;
    if (!test_position(x, y))
        return true;
    int free_x = old_x, free_y = old_y;
    int hit_x = x, hit_y = y;
    for (;;) {
        int mid_x = free_x + (hit_x - free_x) / 2;
        int mid_y = free_y + (hit_y - free_y) / 2;
        // Integer division rounds towards the free end, so the midpoint meets it once the two ends
        // are at most a pixel apart on each axis.
        if (mid_x == free_x && mid_y == free_y)
            break;
        if (test_position(mid_x, mid_y)) {
            hit_x = mid_x;
            hit_y = mid_y;
        } else {
            free_x = mid_x;
            free_y = mid_y;
        }
    }
    instance->set_position(free_x, free_y);
    return !test_position(free_x, free_y);
}

// If push_out fails, tries eight offsets chosen by direction and takes the first free one. If all
// are blocked, the object returns to its old position without a test.
void Movement::fix_position()
{
    if (push_out())
        return;
    // A row holds eight x, y pairs and serves four directions: direction 8 picks row 2, which
    // starts at entry 32. The offsets are doubled below.
    const int32_t *row = fix_pos_table + ((instance->get_direction() & 31) / 4) * 16;
    int x = instance->x, y = instance->y;
    for (int k = 0; k < 8; k++) {
        int px = x + row[k * 2] * 2, py = y + row[k * 2 + 1] * 2;
        if (!test_position(px, py)) {
            instance->set_position(px, py);
            return;
        }
    }
    instance->set_position(old_x, old_y);
}

void Movement::add_collision(FrameObject *obj)
{
    collisions.push_back(obj);
}

void Movement::set_background_collision()
{
    flags |= MOVE_BACKGROUND;
}

void Movement::clear_collisions()
{
    collisions.clear();
    flags &= ~(MOVE_BACKGROUND | MOVE_OBSTACLE);
}

bool Movement::blocked_ahead(int dir, int d)
{
    double vx, vy;
    get_direction_vector(dir, vx, vy);
    return test_position(instance->x + whole_pixels(d * vx), instance->y + whole_pixels(d * vy));
}

// Shoot

void ShootMovement::update()
{
    move_forward();
}

// Ball

void BallMovement::update()
{
    // A stopped or exhausted ball does not move, so its collision records are not cleared here.
    if (stopped || speed <= 0) {
        instance->set_animation(0);
        return;
    }
    instance->set_animation(1);
    double vx, vy;
    get_direction_vector(instance->get_direction(), vx, vy);
    double d = speed * timer_factor() / 8.0;
    // After a background bounce, a fast ball covers one tick in four parts so that it cannot jump
    // through a thin wall: speed 120 is 15 pixels, taken as 3.75 at a time. The flag serves one
    // tick. The background is asked directly, as move has just cleared the records.
    if (speed > 100 && background_bounce) {
        background_bounce = false;
        for (int i = 0; i < 4; i++) {
            move(d * vx / 4.0, d * vy / 4.0);
            if (instance->overlaps_background())
                break;
        }
    } else {
        move(d * vx, d * vy);
    }
    // Collects fractions of deceleration until they make a whole unit: at 0.25 per tick, the speed
    // drops by 1 every fourth tick.
    slow_down += get_accelerator(deceleration) * timer_factor();
    double whole = std::floor(slow_down);
    slow_down -= whole;
    speed = std::max(0, speed - whole_pixels(whole));
}

void BallMovement::set_deceleration(int value)
{
    deceleration = value;
}

int BallMovement::get_deceleration()
{
    return deceleration;
}

// Resumes with the speed saved by stop; a ball that was not stopped gets the base behaviour.
void BallMovement::start()
{
    if (!stopped) {
        Movement::start();
        return;
    }
    stopped = false;
    speed = stopped_speed;
}

void BallMovement::stop(bool)
{
    // A second stop would otherwise overwrite the saved speed with 0, and start could not restore
    // it.
    if (stopped)
        return;
    stopped = true;
    stopped_speed = speed;
    speed = 0;
}

bool BallMovement::is_stopped()
{
    return stopped || speed == 0;
}

// Picks a new direction from the corners that are blocked 8 pixels away diagonally. The push out
// comes first so that the corners are probed from a free spot where one was found.
void BallMovement::bounce(bool collision)
{
    if (collision) {
        if (flags & MOVE_BACKGROUND)
            background_bounce = true;
        push_out();
    }
    int x = instance->x, y = instance->y;
    // Bits run clockwise from the upper left. Flat ground blocks both lower corners, which gives 4
    // + 8 = 12 and so row 12 of rebond_list.
    int mask = 0;
    if (test_position(x - 8, y - 8))
        mask |= 1;
    if (test_position(x + 8, y - 8))
        mask |= 2;
    if (test_position(x + 8, y + 8))
        mask |= 4;
    if (test_position(x - 8, y + 8))
        mask |= 8;
    int dir = rebond_list[mask][instance->get_direction() & 31];
    // If the table's direction is itself blocked, tries 45 degrees to either side, then settles
    // for a random direction that is not tested.
    if (blocked_ahead(dir, 8)) {
        if (!blocked_ahead((dir + 4) & 31, 8))
            dir = (dir + 4) & 31;
        else if (!blocked_ahead((dir - 4) & 31, 8))
            dir = (dir - 4) & 31;
        else
            dir = next_random() & 31;
    }
    // With randomness set, the direction may be replaced by a drawn one, but only if that way is
    // free. Non-negative draws give 20 to 31 and 0 to 12, leaving out those around left.
    if (randomness > 0 && next_random() % 100 < randomness) {
        int other = (20 + next_random() % 25) % 32;
        if (!blocked_ahead(other, 8))
            dir = other;
    }
    instance->set_direction(dir, false);
}

// Platform

void PlatformMovement::set_acceleration(int value)
{
    acceleration = value;
}

void PlatformMovement::set_deceleration(int value)
{
    deceleration = value;
}

void PlatformMovement::set_gravity(int value)
{
    gravity = value;
}

int PlatformMovement::get_deceleration()
{
    return deceleration;
}

int PlatformMovement::get_gravity()
{
    return gravity;
}

void PlatformMovement::start()
{
    if (stopped) {
        stopped = false;
        speed = stopped_speed;
        return;
    }
    Movement::start();
}

bool PlatformMovement::is_stopped()
{
    return stopped || speed == 0;
}

// The ground test has to come before move, which clears the records it relies on. While stopped,
// walking input is ignored, but falling and following the support go on.
void PlatformMovement::update()
{
    double t = timer_factor();
    int controls = RunState::player_flags;
    bool left = controls & 4, right = controls & 8, down = controls & 2;

    // Still standing: the obstacles recorded since the last move hold the
    // object up; otherwise it falls.
    if (on_ground && !test_position(instance->x, instance->y + 1))
        on_ground = false;

    if (!stopped) {
        if (left != right) {
            x_direction = get_movement_direction(false, false, left, right);
            speed_change += get_accelerator(acceleration) * t;
        } else {
            speed_change -= get_accelerator(deceleration) * t;
        }
        // Flooring makes braking bite at once: a change of -0.3 takes 1 off the speed and carries
        // 0.7 forward. The speed stays between 0 and max_speed; the side is held apart in
        // x_direction.
        double whole = std::floor(speed_change);
        speed_change -= whole;
        speed = std::max(0, std::min(max_speed, speed + whole_pixels(whole)));
    }

    // Falling speed grows by an eighth of gravity per tick, up to 250: gravity 40 adds 5 at a
    // factor of 1.0.
    if (!on_ground)
        y_speed = std::min(250.0, y_speed + gravity / 8.0 * t);

    // Adds the distance the support has travelled since the last tick, so the object rides along
    // with it. A support that has been released is dropped before its position is read.
    int follow_x = 0, follow_y = 0;
    if (on_ground && support != nullptr) {
        if (fixed_is_live(support)) {
            follow_x = support->x - support_x;
            follow_y = support->y - support_y;
            support_x = support->x;
            support_y = support->y;
        } else {
            support = nullptr;
        }
    }

    double dx = speed * t / 8.0 * (x_direction == 16 ? -1.0 : 1.0);
    double dy = on_ground ? 0.0 : y_speed * t / 8.0;
    move(dx + follow_x, dy + follow_y);

    int anim;
    if (!on_ground) {
        anim = y_speed < 0.0 ? 7 : 8;
        crouch_ticks = 0;
        crouched = false;
    } else if (down) {
        crouch_ticks++;
        // Down has to be held for two ticks before the crouch counts; letting go afterwards shows
        // animation 11 for one tick.
        crouched = crouched || crouch_ticks >= 2;
        anim = crouched ? 10 : (speed > 0 ? 1 : 0);
    } else if (crouched) {
        crouched = false;
        crouch_ticks = 0;
        anim = 11;
    } else {
        crouch_ticks = 0;
        anim = speed > 0 ? 1 : 0;
    }
    instance->set_animation(anim);
    instance->collision_flags = 0;
}

// Without a collision it saves the speed and halts. With one, it tries in turn to land, to stop at
// a wall, and to push out.
void PlatformMovement::stop(bool collision)
{
    if (!collision) {
        _quillog::log("platform normal stop\n");
        if (!stopped) {
            stopped = true;
            stopped_speed = speed;
            speed = 0;
        }
        return;
    }
    int x = instance->x, y = instance->y;
    // Lifts the object pixel by pixel, no higher than it fell this tick, and lands at the first
    // free height. From 100 to 105 with blocking below 103, it tries 105 and 104 and lands at 103.
    // When it moved upwards, fall is negative and the loop is skipped.
    int fall = y - old_y;
    for (int h = 0; h <= fall; h++) {
        if (test_position(x, y - h))
            continue;
        // The first recorded obstacle just below is the one stood on.
        support = nullptr;
        for (FrameObject *obj : collisions) {
            if (!fixed_is_live(obj))
                continue;
            int sx = instance->x, sy = instance->y;
            // Set one pixel lower, the object overlaps what it stands on. On plain background
            // nothing matches and support stays null.
            instance->set_position(x, y - h + 1);
            bool under = instance->overlaps(obj);
            instance->set_position(sx, sy);
            if (under) {
                support = obj;
                support_x = obj->x;
                support_y = obj->y;
                break;
            }
        }
        instance->set_position(x, y - h);
        on_ground = true;
        y_speed = 0.0;
        return;
    }
    // Free at the old x means a wall was hit: the vertical part of the move is kept and the
    // walking speed is lost.
    if (!test_position(old_x, y)) {
        instance->set_position(old_x, y);
        speed = 0;
        return;
    }
    push_out();
}

// Vector

void VectorMovement::update()
{
    if (stopped)
        return;
    // Here speed counts hundredths of a pixel, not eighths: 250 moves 2.5 pixels per tick at a
    // factor of 1.0.
    float d = float(speed) * float(timer_factor()) / 100.0f;
    float a = angle * float(M_PI / 180.0);
    // Exact zeros on the axes keep rounding residue from causing sideways drift.
    float cx = (angle == 90.0f || angle == 270.0f) ? 0.0f : std::cos(a);
    float cy = angle == 180.0f ? 0.0f : -std::sin(a);
    move(double(d * cx), double(d * cy));
}

void VectorMovement::start()
{
    stopped = false;
}

void VectorMovement::stop(bool)
{
    stopped = true;
}

bool VectorMovement::is_stopped()
{
    return stopped || speed == 0;
}

// Aims from the action point, with y flipped so that angles run counter-clockwise from 0 to 360: a
// target straight below gives -90, stored as 270.
void VectorMovement::look_at(int x, int y)
{
    double dx = double(x) - instance->get_action_x();
    double dy = double(instance->get_action_y()) - y;
    double a = std::atan2(dy, dx) * (180.0 / M_PI);
    if (a < 0.0)
        a += 360.0;
    angle = float(a);
}

// Path

void PathMovement::add_node(int node_speed, int dx, int dy, int pause)
{
    PathNode n;
    n.speed = node_speed;
    n.dx = dx;
    n.dy = dy;
    n.length = std::sqrt(double(dx) * dx + double(dy) * dy);
    n.cosine = n.length > 0.0 ? dx / n.length : 0.0;
    n.sine = n.length > 0.0 ? dy / n.length : 0.0;
    double a = std::atan2(-double(dy), double(dx));
    n.direction = int(std::lround(a * 16.0 / M_PI)) & 31;
    n.pause = pause;
    nodes.push_back(n);
}

void PathMovement::add_named_node(int, const std::string &) {}

void PathMovement::set_path(bool loop_path, bool reverse_path)
{
    loop = loop_path;
    reverse_at_end = reverse_path;
}

// Sums the node offsets from the path's origin up to the far end of the node when going forward,
// or up to its near end when going back.
void PathMovement::node_end(int index, bool forward, int &x, int &y) const
{
    x = y = 0;
    int last = forward ? index : index - 1;
    for (int i = 0; i <= last; i++) {
        x += nodes[i].dx;
        y += nodes[i].dy;
    }
}

// The index must be valid. The full length is set whichever way the node is walked.
void PathMovement::enter_node(int index)
{
    node = index;
    distance_left = nodes[index].length;
    speed = nodes[index].speed;
}

// Acts only while node is -1, not yet started; -2 marks a finished path, which this does not
// restart. The current position becomes the origin for all later nodes.
void PathMovement::start()
{
    if (node != -1 || nodes.empty())
        return;
    origin_x = instance->x;
    origin_y = instance->y;
    moved_x = moved_y = 0.0;
    step = 1;
    enter_node(0);
}

// Walks along one node at most per tick. The value of reached lasts until the next update, so node
// queries hold for a single tick.
void PathMovement::update()
{
    reached = -1;
    if (nodes.empty() || node == -2)
        return;
    if (node == -1)
        start();
    // Pauses count updates and are not scaled by the timer factor.
    if (pause_left > 0) {
        pause_left--;
        return;
    }
    const PathNode &n = nodes[node];
    // Never goes past the node's end; distance left over in a tick is not carried into the next
    // node.
    double d = std::min(distance_left, speed * timer_factor() / 8.0);
    double dx = n.cosine * d * step, dy = n.sine * d * step;
    moved_x += dx;
    moved_y += dy;
    move(dx, dy);
    distance_left -= d;
    if (distance_left > 0.0)
        return;

    int end_x, end_y;
    node_end(node, step > 0, end_x, end_y);
    // Snaps to the exact end, worked out from the origin, so rounding does not build up over a
    // long or looping path.
    frac_x = frac_y = 0.0;
    moved_x = end_x;
    moved_y = end_y;
    instance->set_position(origin_x + end_x, origin_y + end_y);
    reached = node;
    pause_left = n.pause;

    int next = node + step;
    if (next >= 0 && next < int(nodes.size())) {
        enter_node(next);
        return;
    }
    // At the far end, reversing takes precedence over looping and walks the same node back. Back
    // at the start, loop sends the object forward again, so both flags together make it go to and
    // fro. Loop alone jumps to the origin; with neither, the path is finished.
    if (step > 0 && reverse_at_end) {
        step = -1;
        enter_node(node);
    } else if (step < 0 && loop) {
        step = 1;
        enter_node(0);
    } else if (step > 0 && loop) {
        instance->set_position(origin_x, origin_y);
        moved_x = moved_y = 0.0;
        enter_node(0);
    } else {
        node = -2;
    }
}

// Puts the object at the start of a node and goes forward from there, even on a finished path. An
// index out of range is ignored. If the path had not started, the current position becomes the
// origin first.
void PathMovement::set_node(unsigned index)
{
    if (index >= nodes.size())
        return;
    if (node == -1) {
        origin_x = instance->x;
        origin_y = instance->y;
    }
    int x, y;
    node_end(int(index), false, x, y);
    instance->set_position(origin_x + x, origin_y + y);
    moved_x = x;
    moved_y = y;
    frac_x = frac_y = 0.0;
    step = 1;
    enter_node(int(index));
}

void PathMovement::reverse()
{
    if (node < 0)
        return;
    step = -step;
    // What was already walked is now what remains: with 30 of 100 left, 70 lie ahead on the way
    // back.
    distance_left = nodes[node].length - distance_left;
}

bool PathMovement::is_path_finished()
{
    return node == -2;
}

bool PathMovement::is_node_reached()
{
    return reached != -1;
}

bool PathMovement::is_node_reached(unsigned index)
{
    return reached != -1 && unsigned(reached) == index;
}

// Pinball

void PinballMovement::set_speed(int value)
{
    speed = value;
    double mag = std::sqrt(vx * vx + vy * vy);
    if (mag > 0.0) {
        vx = vx / mag * value;
        vy = vy / mag * value;
    } else {
        get_direction_vector(instance->get_direction(), vx, vy);
        vx *= value;
        vy *= value;
    }
}

void PinballMovement::set_gravity(int value)
{
    gravity = value;
}

void PinballMovement::set_deceleration(int value)
{
    deceleration = value;
}

int PinballMovement::get_gravity()
{
    return gravity;
}

int PinballMovement::get_deceleration()
{
    return deceleration;
}

// A velocity kept through stop is taken up again; the base start is needed only when there is
// none.
void PinballMovement::start()
{
    stopped = false;
    if (vx == 0.0 && vy == 0.0)
        Movement::start();
}

void PinballMovement::stop(bool)
{
    stopped = true;
}

bool PinballMovement::is_stopped()
{
    return stopped || speed == 0;
}

void PinballMovement::update()
{
    if (stopped)
        return;
    double t = timer_factor();
    vy += gravity / 10.0;
    double mag = std::sqrt(vx * vx + vy * vy);
    // The angle is taken before deceleration shortens the vector, so braking does not turn the
    // ball.
    double a = std::atan2(-vy, vx);
    mag = std::max(0.0, mag - deceleration * t / 50.0);
    vx = std::cos(a) * mag;
    vy = -std::sin(a) * mag;
    // The reported speed is capped at 100, while the velocity itself is not.
    speed = whole_pixels(std::min(mag, 100.0));
    if (a < 0.0)
        a += 2.0 * M_PI;
    instance->set_direction(int(std::lround(a * 32.0 / (2.0 * M_PI))) & 31, false);
    move(t * vx, t * vy);
}

// Without a collision the velocity is simply turned round. With one, the ball is pushed out and
// its heading turned in steps of 11.25 degrees until a point 10 pixels away is free.
void PinballMovement::bounce(bool collision)
{
    if (!collision) {
        vx = -vx;
        vy = -vy;
        return;
    }
    push_out();
    double mag = std::sqrt(vx * vx + vy * vy);
    double a = std::atan2(-vy, vx);
    for (int k = 1; k < 32; k++) {
        double turn = k * (M_PI / 16.0);
        double px = std::cos(a + turn) * 10.0, py = -std::sin(a + turn) * 10.0;
        if (test_position(instance->x + whole_pixels(px), instance->y + whole_pixels(py)))
            continue;
        // Turning twice as far mirrors the heading about the free direction. Falling at -90
        // degrees onto a flat floor, the first free way is level, a turn of 90, so the ball leaves
        // at 90, straight up.
        double b = a + 2.0 * turn;
        vx = std::cos(b) * mag;
        vy = -std::sin(b) * mag;
        return;
    }
    // Blocked all round: it goes back the way it came.
    vx = -vx;
    vy = -vy;
}

// Eight directions

void EightDirections::set_acceleration(int value)
{
    acceleration = value;
}

void EightDirections::set_deceleration(int value)
{
    deceleration = value;
}

int EightDirections::get_deceleration()
{
    return deceleration;
}

void EightDirections::update()
{
    double t = timer_factor();
    int controls = RunState::player_flags;
    int dir = get_movement_direction(controls & 15);
    // Gives 0 to 7 for the eight directions and 8 for no input: up and right is direction 4, so 1,
    // and is turned back into 4 below.
    int input = dir < 0 ? 8 : dir / 4;
    if (input != 8) {
        instance->set_direction(input * 4, false);
        speed_change += get_accelerator(acceleration) * t;
    } else {
        // Without input the object keeps its direction and glides on until the speed is used up.
        speed_change -= get_accelerator(deceleration) * t;
    }
    double whole = std::floor(speed_change);
    speed_change -= whole;
    speed = std::max(0, std::min(max_speed, speed + whole_pixels(whole)));
    if (speed > 0)
        move_forward();
}

// On a collision it gives up one axis at a time, x first, so a diagonal move slides along a wall
// and keeps its speed. Only if both fail does fix_position look for a free spot.
void EightDirections::stop(bool collision)
{
    if (!collision) {
        Movement::stop(false);
        return;
    }
    int x = instance->x, y = instance->y;
    if (!test_position(old_x, y)) {
        instance->set_position(old_x, y);
        return;
    }
    if (!test_position(x, old_y)) {
        instance->set_position(x, old_y);
        return;
    }
    fix_position();
}

// ---- an object's movements -------------------------------------------------------
//
// The object module knows no movement: an object's current movement and its
// array are made, told the direction and deleted here.

void FrameObject::set_direction(int dir, bool tell_movement)
{
    watched_changes.note_turn(type_id);
    direction = dir & 31;
    if (tell_movement && movement != nullptr)
        movement->set_direction(direction);
}

// The object owns its movements, so pointers got from get_movement are dead after this. The fields
// are reset, which makes a second call harmless.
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

// Makes a static movement on first use, so callers get a movement even for an object without one;
// clear_movements deletes it.
Movement *FrameObject::get_movement()
{
    if (movement == nullptr) {
        watched_changes.note_turn(type_id);
        movement = new StaticMovement(this);
    }
    return movement;
}
