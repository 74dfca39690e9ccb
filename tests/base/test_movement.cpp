// Movements: the direction table and vectors, sub-pixel stepping, obstacle
// tests (test_position, push_out, fix_position), and the main paths of the
// ball, platform, vector, path, pinball and eight-direction movements, and
// how an object owns and releases them.
#include "scenetest.h"

#include "movement.h"
#include "support/testsupport.h"

#include <cmath>

namespace
{

TEST(MovementTables, DirectionsFromControls)
{
    struct Case {
        bool up, down, left, right;
        int want;
    };
    // The 32 directions run counterclockwise from 0 at right, so 8 is up and 24 down. Opposite
    // controls cancel to -1.
    const Case cases[] = {
        {false, false, false, false, -1}, {true, true, false, false, -1},
        {true, false, false, true, 4},    {false, false, true, false, 16},
        {false, true, false, false, 24},  {false, true, false, true, 28},
        {true, true, true, true, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(get_movement_direction(c.up, c.down, c.left, c.right), c.want)
            << c.up << c.down << c.left << c.right;
    }
    // The packed form holds one bit per control: 1 is up and 8 is right, so 9 gives 4. In -1 every
    // bit is set, so both opposite pairs cancel.
    EXPECT_EQ(get_movement_direction(9), 4);
    EXPECT_EQ(get_movement_direction(16), -1);
    EXPECT_EQ(get_movement_direction(-1), -1);
}

TEST(MovementTables, DirectionVectorsAreExactOnTheAxes)
{
    const int dirs[] = {0, 8, 16, 24};
    // y grows downward, so up is (0, -1). The comparison is exact, and a plain double cosine of a
    // quarter turn, about 6e-17, would fail it.
    const double want[][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    for (int i = 0; i < 4; i++) {
        double x, y;
        get_direction_vector(dirs[i], x, y);
        EXPECT_EQ(x, want[i][0]);
        EXPECT_EQ(y, want[i][1]);
    }
    double x, y;
    get_direction_vector(4, x, y);
    EXPECT_DOUBLE_EQ(x, std::cos(M_PI / 4));
    EXPECT_DOUBLE_EQ(y, -std::sin(M_PI / 4));
    EXPECT_EQ(get_accelerator(0), 2 / 256.0);
    EXPECT_EQ(get_accelerator(100), 100.0);
    EXPECT_EQ(get_accelerator(150), 150.0);
}

class MovementTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        frame.timer_mul = 1.0f;
        // player_flags outlives a test, so it is cleared here and in TearDown; a control left held
        // would steer the next movement.
        GameManager::player_flags = 0;
    }
    void TearDown() override
    {
        GameManager::player_flags = 0;
        SceneTest::TearDown();
    }
};

TEST_F(MovementTest, FourTicksAtSpeedTwoMoveOnePixel)
{
    BoxObject *o = add(10, 10);
    ShootMovement m(o);
    m.speed = 2;
    // Speed counts eighths of a pixel per tick: 2 adds 0.25, so the fraction fills a whole pixel
    // on the fourth tick and returns to 0. old_x is the position before the latest move, hence
    // still 10.
    const int want[] = {10, 10, 10, 11};
    for (int x : want) {
        m.update();
        EXPECT_EQ(o->x, x);
        EXPECT_EQ(m.old_x, 10);
    }
    EXPECT_EQ(m.frac_x, 0.0);
    EXPECT_EQ(o->y, 10);
}

TEST_F(MovementTest, ObstaclesBlockUntilTheNextMove)
{
    BoxObject *o = add(0, 0);
    BoxObject *wall = add(30, 0, 0, 11);
    StaticMovement m(o);
    // Nothing recorded: never blocked.
    for (int x : {0, 25, 30})
        EXPECT_FALSE(m.test_position(x, 0));
    EXPECT_TRUE(m.push_out());

    // The object is 10 wide: at x 25 it reaches into the wall at 30, while at x 20 it only touches
    // it, which counts as free.
    m.move(25, 0);
    m.add_collision(wall);
    EXPECT_TRUE(m.test_position(25, 0));
    EXPECT_FALSE(m.test_position(0, 0));
    EXPECT_EQ(o->x, 25) << "put back";
    // The last free point between the old and the current position.
    EXPECT_TRUE(m.push_out());
    EXPECT_EQ(o->x, 20);
    // A move drops the recorded obstacles, so x 25 tests as free afterwards although the wall
    // still stands there.
    m.move(1, 0);
    EXPECT_TRUE(m.collisions.empty());
    EXPECT_FALSE(m.test_position(25, 0));
}

TEST_F(MovementTest, FixPositionTriesTheProbesWhenPushingOutFails)
{
    BoxObject *o = add(0, 0);
    BoxObject *floor = add(-50, 5, 0, 11, 100, 60);
    StaticMovement m(o);
    m.move(3, 0);
    m.add_collision(floor);
    // The old position is blocked too, so push_out ends on a blocked point;
    // the first free probe of direction 0 is (0, -3) doubled.
    EXPECT_FALSE(m.push_out());
    EXPECT_EQ(o->x, 0);
    // The floor's top is at y 5 and the object is 10 high: at y -3 it still overlaps, at y -6 it
    // is clear.
    m.fix_position();
    EXPECT_EQ(o->x, 0);
    EXPECT_EQ(o->y, -6);
}

TEST_F(MovementTest, BallSlowsDownStopsAndBounces)
{
    BoxObject *o = add(100, 100);
    BallMovement m(o);
    m.speed = 16;
    m.deceleration = 50; // 366 / 256 units per tick
    // The fraction carries over: about 1.43, 2.86 and 4.29 units are lost after each tick in turn,
    // and the whole part taken from 16 leaves 15, 14 and 12.
    const int want[] = {15, 14, 12};
    for (int s : want) {
        m.update();
        EXPECT_EQ(m.speed, s);
    }
    m.stop(false);
    EXPECT_TRUE(m.is_stopped());
    m.update();
    EXPECT_EQ(m.speed, 0);
    m.start();
    EXPECT_EQ(m.speed, 12);
    // Nothing around: the bounce reverses.
    m.bounce(false);
    EXPECT_EQ(o->get_direction(), 16);
}

TEST_F(MovementTest, PlatformNormalStopIsLoggedAndKeepsTheSpeed)
{
    BoxObject *o = add(100, 100);
    PlatformMovement m(o);
    m.max_speed = 40;
    m.speed = 24;
    LogCapture log;
    m.stop(false);
    EXPECT_EQ(log.text(), "platform normal stop\n");
    EXPECT_EQ(m.speed, 0);
    m.start();
    EXPECT_EQ(m.speed, 24);
}

TEST_F(MovementTest, PlatformWalksFallsAndLands)
{
    BoxObject *o = add(100, 100);
    BoxObject *ground = add(0, 131, 0, 11, 300, 20);
    PlatformMovement m(o);
    m.max_speed = 80;
    m.acceleration = 100; // 100 units per tick
    m.gravity = 64;       // 8 units per tick
    o->collision_flags = 0xFF;
    GameManager::player_flags = 8;
    // Acceleration is capped at speed 80, which is 10 pixels to the right; gravity's 8 units make
    // one pixel down.
    m.update();
    EXPECT_EQ(m.speed, 80);
    EXPECT_EQ(o->x, 110);
    EXPECT_EQ(o->y, 101);
    EXPECT_EQ(o->collision_flags, 0u);
    // Fall into the ground, then land on top of it.
    while (o->y < 125)
        m.update();
    // The loop leaves the object's bottom, y + 10, at 135 or more, past the ground's top at 131.
    // stop(true) thus has a real overlap to undo, and 131 - 10 gives 121.
    m.add_collision(ground);
    m.stop(true);
    EXPECT_TRUE(m.on_ground);
    EXPECT_EQ(o->y, 121);
    EXPECT_EQ(m.support, ground);
    // Standing: the platform carries the object along.
    GameManager::player_flags = 0;
    // This exceeds the top speed of 80, so walking ends within one tick and only the ground's
    // shift of 5 moves the object.
    m.deceleration = 100;
    m.add_collision(ground);
    ground->set_position(5, 131);
    int x = o->x;
    m.update();
    EXPECT_EQ(o->x, x + 5);
    EXPECT_EQ(o->y, 121);
}

TEST_F(MovementTest, VectorMovesExactlyAlongTheAxesAndLooksAtPoints)
{
    BoxObject *o = add(100, 100);
    VectorMovement m(o);
    m.speed = 100;
    m.angle = 90.0f;
    for (int i = 0; i < 3; i++)
        m.update();
    EXPECT_EQ(o->x, 100);
    EXPECT_EQ(o->y, 97);
    m.stop(false);
    m.update();
    EXPECT_EQ(o->y, 97);
    m.start();
    m.angle = 180.0f;
    m.update();
    EXPECT_EQ(o->x, 99);
    EXPECT_EQ(o->y, 97);
    // From (99, 97) this point lies 10 right and 10 up; the next one lies straight down, which
    // reads as 270, not -90.
    m.look_at(109, 87);
    EXPECT_FLOAT_EQ(m.angle, 45.0f);
    m.look_at(99, 107);
    EXPECT_FLOAT_EQ(m.angle, 270.0f);
}

TEST_F(MovementTest, PathReachesNodesThenReversesOrFinishes)
{
    struct Case {
        bool loop, reverse;
        int ticks;
        int x, y;
        bool finished;
    };
    // Each node is an offset from the one before: 3 ticks right and 2 down end at (3, 2).
    // Reversing takes 5 more ticks back to (0, 0); looping restarts at the origin, so tick 6
    // stands at (1, 0).
    const Case cases[] = {
        {false, false, 5, 3, 2, true},
        {false, true, 10, 0, 0, true},
        {true, false, 6, 1, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.loop) + std::to_string(c.reverse));
        BoxObject *o = add(0, 0);
        PathMovement m(o);
        m.add_node(8, 3, 0, 0); // one pixel per tick
        m.add_node(8, 0, 2, 0);
        m.set_path(c.loop, c.reverse);
        std::vector<int> reached;
        for (int i = 0; i < c.ticks; i++) {
            m.update();
            for (unsigned n = 0; n < 2; n++)
                if (m.is_node_reached(n))
                    reached.push_back(int(n));
        }
        EXPECT_EQ(o->x, c.x);
        EXPECT_EQ(o->y, c.y);
        EXPECT_EQ(m.is_path_finished(), c.finished);
        // Node 0 is reached on tick 3 and may report it for that tick only; a lasting flag would
        // put a second 0 at index 1.
        EXPECT_EQ(reached.front(), 0);
        EXPECT_EQ(reached[1], 1);
    }
}

TEST_F(MovementTest, PinballFallsAndEightDirectionsFollowsTheControls)
{
    BoxObject *o = add(100, 100);
    PinballMovement p(o);
    p.gravity = 10; // one pixel per tick per tick
    p.update();
    p.update();
    EXPECT_EQ(o->y, 103);
    EXPECT_EQ(o->get_direction(), 24);
    p.bounce(false);
    EXPECT_EQ(p.vy, -2.0);

    BoxObject *e = add(200, 200);
    EightDirections m(e);
    m.max_speed = 16;
    m.acceleration = 100;
    GameManager::player_flags = 1 | 8; // up and right
    m.update();
    EXPECT_EQ(e->get_direction(), 4);
    EXPECT_EQ(m.speed, 16);
    // Speed 16 is 2 pixels per tick, about 1.41 on each axis of the diagonal. Positions round
    // down: 201.41 gives 201 and 198.59 gives 198.
    EXPECT_EQ(e->x, 201);
    EXPECT_EQ(e->y, 198);
}

class RecordingMovement : public Movement
{
public:
    std::vector<int> *told;
    int *deleted;
    RecordingMovement(FrameObject *o, std::vector<int> *told, int *deleted)
        : Movement(o), told(told), deleted(deleted)
    {
    }
    ~RecordingMovement() override { ++*deleted; }
    void set_direction(int d) override { told->push_back(d); }
};

TEST_F(MovementTest, ObjectsTellTheirMovementAndReleaseEachOnce)
{
    BoxObject *o = add(0, 0);
    std::vector<int> told;
    int deleted = 0;
    auto *a = new RecordingMovement(o, &told, &deleted);
    auto *b = new RecordingMovement(o, &told, &deleted);
    o->movement_count = 3;
    // a fills two slots, so releasing slot by slot would delete it twice; the counter must end at
    // 2, not 3.
    o->movements = new Movement *[3]{a, b, a};
    o->movement = b;
    // 35 wraps to 3 in the 32 directions. The single entry in told shows that one movement was
    // told, and none when the flag is false.
    o->set_direction(35, true);
    o->set_direction(7, false);
    EXPECT_EQ(told, std::vector<int>{3});
    o->clear_movements();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(o->movement, nullptr);
    Movement *made = o->get_movement();
    EXPECT_NE(dynamic_cast<StaticMovement *>(made), nullptr);
    EXPECT_EQ(o->get_movement(), made);
}

} // namespace
