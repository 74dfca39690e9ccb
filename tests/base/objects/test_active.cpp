// The animated object with hand-built animation tables: frame timing by
// tick at the game's timer factor, loops and back_to, forced animation,
// frame and speed, direction resolution, angle and scale, and dying through
// animation 4.
#include "base/scenetest.h"

#include "image.h"
#include "objects/active.h"

#include <memory>
#include <random>
#include <vector>

namespace
{

// The pictures are shared by all tests here. SetUp() puts each back to 8 x 8, so a test may resize
// one without upsetting the next.
Image images[8];
// Each Direction built below points at this list, so frame n of an animation shows images[n] and a
// test can tell the frame from the image pointer. Eight entries is the most frames a table may
// have.
Image *frame_list[8] = {&images[0], &images[1], &images[2], &images[3],
                        &images[4], &images[5], &images[6], &images[7]};

// Owns the rows an object animates from. The object keeps a pointer to table, and table points
// into slots of the same instance, so a Tables must stay at its address for as long as its object
// is updated. It has room for twelve animations.
struct Tables {
    Direction dirs[12];
    Animation anims[12];
    Animation *slots[12] = {};
    Animations table;
    int used = 0;

    // count is the number of rows the object may look up, so it must be above the highest n given
    // to add(). Rows not added stay null, which stands for a missing animation.
    Tables(int count) { table = Animations{int8_t(count), slots}; }
    // Animation n with one authored direction (0) in every slot.
    Direction &add(int n, int frames, int speed, int loops, int back_to = 0,
                   int min_speed = -1)
    {
        // The direction and the animation use the same index, and used moves on only once both are
        // taken.
        Direction &d = dirs[used];
        // Without a min_speed both speeds are equal, which changes what force_speed() yields: the
        // percentage itself instead of a point between the two speeds.
        d = Direction{0,
                      int16_t(min_speed < 0 ? speed : min_speed),
                      int16_t(speed),
                      int16_t(back_to),
                      int16_t(loops),
                      int16_t(frames),
                      frame_list};
        Animation &a = anims[used++];
        // With the same direction in each slot, any direction the object faces resolves to this
        // data, so turning does not change the frames.
        for (Direction *&slot : a.dirs)
            slot = &d;
        slots[n] = &a;
        return d;
    }
};

class ActiveTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The objects here take a level-object type, which the walk animates
        // whatever its activity: each frame update animates them once.
        use_sheet_walk();
        // The factor is 50/60 = 0.8333334, and steps are cut to whole numbers: speed 12 adds 10
        // per tick, speed 100 adds 83.
        frame.timer_base = 50;
        frame.timer_mul = 50.0f * (1.0f / 60.0f);
        for (int i = 0; i < 8; i++)
            images[i].width = images[i].height = 8;
    }
    // Unlisted, the object is in no walk: the test updates it by hand.
    Active *make(Tables &t, int start_animation = 0, bool listed = true)
    {
        // The object comes from the pool by placement new, so it goes back through destroy() or
        // dealloc(), not delete.
        Active *a = new (Active::pool.alloc()) Active(100, 100, TYPE_OBJECT044_31);
        a->animations = &t.table;
        a->active_flags |= TRANSPARENT;
        a->animation = 0;
        a->current_animation = uint8_t(start_animation);
        // Forcing the start animation keeps the first update from switching to the object's own
        // animation 0. It is released when the start animation finishes.
        if (start_animation != 0)
            a->forced_animation = uint8_t(start_animation);
        if (!listed) {
            // add_object() is not called for an unlisted object, so frame and layer are set by
            // hand. The qualifier is needed because Active has a frame of its own, the number of
            // the frame shown.
            a->FrameObject::frame = &frame;
            a->layer = &frame.layers[0];
        }
        // Initialisation comes after the table and the start animation are set, since it takes the
        // loop count and the start counter from them.
        a->initialize_active(false);
        if (listed)
            frame.add_object(a, 0);
        return a;
    }
    // Frame shown after each of n ticks.
    std::vector<int> run(Active *a, int n)
    {
        std::vector<int> out;
        for (int i = 0; i < n; i++) {
            frame.update();
            out.push_back(a->get_frame());
        }
        return out;
    }
};

TEST_F(ActiveTest, SpeedTwelveAdvancesEveryTenTicks)
{
    Tables t(1);
    t.add(0, 4, 12, -1);
    Active *a = make(t);
    EXPECT_EQ(a->counter, 10) << "t(12 x 0.8333334) on initialisation";
    std::vector<int> frames = run(a, 21);
    // The counter starts at 10 and gains 10 per tick. After nine ticks it is exactly 100, which
    // does not yet step; the tenth makes 110, which shows frame 1 and leaves 10.
    EXPECT_EQ(frames[8], 0);
    EXPECT_EQ(frames[9], 1) << "tenth tick";
    EXPECT_EQ(frames[18], 1);
    EXPECT_EQ(frames[19], 2);
    EXPECT_EQ(a->image, &images[2]);
}

TEST_F(ActiveTest, TwoLoopsOfThreeFramesThenFinished)
{
    Tables t(1);
    t.add(0, 3, 100, 2);
    Active *a = make(t);
    // +83 per tick from 83: frames change when the counter passes 100.
    std::vector<int> shown{a->get_frame()};
    // By hand: 83, then 166 steps and leaves 66, 149 leaves 49, 132 wraps and leaves 32, 115
    // leaves 15, 98 waits, 181 leaves 81, and 164 ends the second loop in the seventh tick.
    int finished_tick = -1;
    for (int i = 0; i < 12 && finished_tick < 0; i++) {
        frame.update();
        if (shown.back() != a->get_frame())
            shown.push_back(a->get_frame());
        // finished_animation holds the number of the animation that ended in this update, 255 when
        // none did, so 0 here means animation 0.
        if (a->finished_animation == 0)
            finished_tick = i;
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    ASSERT_GE(finished_tick, 0);
    EXPECT_EQ(a->loop_count, 0);
    EXPECT_FALSE(a->test_animation(0));
    frame.update();
    EXPECT_EQ(a->finished_animation, 255) << "only the tick it finished";
    EXPECT_EQ(a->get_frame(), 2);
    a->force_frame(0);
    EXPECT_EQ(a->forced_frame, -1) << "a finished animation takes no forced frame";
}

TEST_F(ActiveTest, BackToRepeatsFromItsFrameAndBigSpeedsSkipFrames)
{
    Tables t(1);
    t.add(0, 3, 120, -1, 1); // +100 per tick
    Active *a = make(t);
    // From 1, each tick reaches 101, steps one frame and leaves 1 again. After frame 2 the next
    // would be 3, past the end, so it goes on at back_to = 1.
    a->counter = 1;
    EXPECT_EQ(run(a, 7), (std::vector<int>{1, 2, 1, 2, 1, 2, 1}));
    Tables fast(1);
    fast.add(0, 8, 100, -1);
    Active *b = make(fast);
    // This turns the forced speed on through the normal call; the field is then overwritten with
    // 360, beyond a plain percentage, to reach a step of 300.
    b->force_speed(100);
    b->counter = 0;
    b->forced_speed = 100 * 3 + 60; // t(360 x 0.8333334) = 300
    frame.update();
    EXPECT_EQ(b->get_frame(), 2) << "counter 300: two frames, then 100 left";
    EXPECT_EQ(b->counter, 100);
}

TEST_F(ActiveTest, FinishingInTheSameUpdateKeepsTheFrameShown)
{
    // Appearing animation, played once: the doubled start gives 2 x t(217 x
    // 0.8333334) = 360, the first update 540, enough to step past the last
    // of 3 frames at once; the frame shown (0) and the counter stay.
    Tables t(4);
    t.add(0, 2, 10, -1);
    t.add(3, 3, 217, -1);
    Active *a = make(t, 3);
    EXPECT_EQ(a->counter, 360);
    // The table says endless (-1), but the appearing animation is limited to one pass when it
    // starts.
    EXPECT_EQ(a->loop_count, 1);
    frame.update();
    EXPECT_EQ(a->finished_animation, 3);
    EXPECT_EQ(a->get_frame(), 0);
    EXPECT_EQ(a->image, &images[0]);
    EXPECT_EQ(a->counter, 360);
    EXPECT_EQ(a->forced_animation, 255);
    // The finishing update only releases the forced animation. The change to animation 0 happens
    // at the start of the following one, so the finished number can be read for a whole tick.
    frame.update();
    EXPECT_EQ(a->current_animation, 0) << "back to the own animation";
}

// The per-tick frame step as the rule states it, for one authored direction
// per animation: the object's own animation is 0, and animation 3, when it
// starts, plays once with a doubled start counter.
struct AnimationModel {
    struct Row {
        int frames, speed, loops, back_to;
    };
    // Only rows 0 and 3 are filled in, and current is one of these two.
    Row rows[4];
    int current, frame = 0, counter = 0, loop_count = 0, finished = 255;
    bool forced;
    float factor;

    AnimationModel(const Row &own, const Row &appearing, bool appear, float factor)
        : current(appear ? 3 : 0), forced(appear), factor(factor)
    {
        rows[0] = own;
        rows[3] = appearing;
        loop_count = rows[current].loops;
        int multiplier = 1;
        // An appearing row with an authored loop count keeps it; just the endless -1 becomes 1.
        // The doubled start applies in both cases.
        if (current == 3) {
            if (loop_count == -1)
                loop_count = 1;
            multiplier = 2;
        }
        // The product is cut to a whole number before it is doubled: speed 217 gives 2 x 180 =
        // 360, where doubling first would give 361.
        counter += multiplier * int(float(rows[current].speed) * factor);
    }
    void tick()
    {
        finished = 255;
        // The switch to the own animation resets frame and loops but not the counter, so what the
        // appearing animation left carries over and may step several frames at once.
        if (!forced && current != 0) {
            current = 0;
            frame = 0;
            loop_count = rows[0].loops;
        }
        // No loops left means the animation stands still. A row authored with 0 loops never
        // starts, and as an appearing animation it also stays forced, since it never reaches its
        // finish.
        if (loop_count == 0)
            return;
        const Row &r = rows[current];
        int c = counter + int(float(r.speed) * factor);
        // Exactly 100 still waits; a step needs more than 100.
        if (c <= 100) {
            counter = c;
            return;
        }
        // Steps are made on copies, so that finishing halfway through several steps leaves the
        // shown frame and the counter as they were before the tick.
        int f = frame;
        do {
            int next = f + 1;
            if (next >= r.frames) {
                // An endless -1 is not counted down, so it cannot reach 0 and the animation wraps
                // for good.
                if (loop_count > 0)
                    loop_count--;
                if (loop_count == 0) {
                    finished = current;
                    forced = false;
                    return;
                }
                next = r.back_to;
            }
            c -= 100;
            f = next;
        } while (c > 100);
        frame = f;
        counter = c;
    }
};

TEST_F(ActiveTest, UpdateFollowsTheRuleOverRandomTables)
{
    // The fixed seed gives the same tables in each run, so a failing round can be repeated.
    std::mt19937 rng(18);
    auto row = [&] {
        // frames is drawn first because back_to must lie below it. Loops range from -1 to 3, and
        // speeds up to 419 add as much as 349 per tick, which covers several steps in one update.
        int frames = 1 + int(rng() % 5);
        return AnimationModel::Row{frames, int(rng() % 420), int(rng() % 5) - 1,
                                   int(rng() % unsigned(frames))};
    };
    for (int round = 0; round < 300; round++) {
        AnimationModel::Row own = row(), appearing = row();
        bool appear = rng() % 2 == 0;
        Tables t(4);
        t.add(0, own.frames, own.speed, own.loops, own.back_to);
        t.add(3, appearing.frames, appearing.speed, appearing.loops, appearing.back_to);
        Active *a = make(t, appear ? 3 : 0);
        AnimationModel m(own, appearing, appear, frame.timer_mul);
        for (int tick = 0; tick < 40; tick++) {
            frame.update();
            m.tick();
            // The counter is read through get_counter() because the walk may have passed the
            // object by; the call must still answer what updating each tick would have left.
            ASSERT_TRUE(a->current_animation == m.current && a->frame == m.frame &&
                        a->get_counter() == m.counter && a->loop_count == m.loop_count &&
                        a->finished_animation == m.finished &&
                        a->image == frame_list[m.frame])
                << "round " << round << " tick " << tick << ": own " << own.frames << "/"
                << own.speed << "/" << own.loops << "/" << own.back_to << ", appearing "
                << appearing.frames << "/" << appearing.speed << "/" << appearing.loops
                << "/" << appearing.back_to << (appear ? " shown first" : "")
                << "; object " << int(a->current_animation) << " frame " << a->frame
                << " counter " << a->get_counter() << " loops " << a->loop_count
                << ", model " << m.current << " frame " << m.frame << " counter "
                << m.counter << " loops " << m.loop_count;
        }
        // The table ends with the round, so the object has to leave the frame before then.
        a->destroy();
    }
}

// The walk passes by objects whose frame does not change for a while; each
// shows, tick by tick, what one updated every tick shows (its twin, in no
// walk), whatever its speed, its start, the changes made to it between
// ticks and a change of the timer factor.
TEST_F(ActiveTest, TheWalkShowsWhatUpdatingEveryObjectEveryTickShows)
{
    struct Case {
        int frames, speed, loops, back_to, born;
    };
    // The rows mix steps of 0 (speed 0, and speed 1 as 0.83 is cut to 0), steps longer than a
    // frame (150 gives 125), finite loops and late births. The last object is born at tick 29,
    // before the first change at tick 60.
    const Case cases[] = {
        {3, 1, -1, 0, 0},  {3, 7, -1, 0, 0},   {3, 12, -1, 0, 3},  {3, 25, -1, 1, 0},
        {4, 33, -1, 2, 7}, {2, 50, -1, 0, 1},  {3, 99, -1, 0, 0},  {3, 100, -1, 0, 2},
        {5, 150, -1, 0, 0}, {3, 0, -1, 0, 0},  {3, 20, 2, 0, 0},   {1, 40, -1, 0, 5},
        {3, 9, 1, 2, 13},  {6, 17, -1, 3, 29},
    };
    // Held by pointer because the vector grows while objects already point into earlier tables;
    // moving a Tables would leave them pointing at its old place.
    std::vector<std::unique_ptr<Tables>> tables;
    std::vector<std::pair<Active *, Active *>> objects; // walked, twin
    for (int tick = 0; tick < 400; tick++) {
        for (const Case &c : cases) {
            if (c.born != tick)
                continue;
            tables.push_back(std::make_unique<Tables>(4));
            tables.back()->add(0, c.frames, c.speed, c.loops, c.back_to);
            Tables &t = *tables.back();
            // Both objects read the same table, so any difference between them comes from how they
            // are updated.
            objects.push_back({make(t), make(t, 0, false)});
        }
        // Changes between ticks, made to both alike.
        for (size_t i = 0; i < objects.size(); i++) {
            // i counts objects in order of birth, not rows of cases. The moduli pick different
            // groups, some of which overlap: object 9 gets both a forced speed at tick 60 and a
            // forced frame at tick 90.
            for (Active *a : {objects[i].first, objects[i].second}) {
                if (tick == 60 && i % 3 == 0)
                    a->force_speed(10 + int(i) * 7);
                if (tick == 90 && i % 4 == 1)
                    a->force_frame(1);
                if (tick == 97 && i % 4 == 1)
                    a->restore_frame();
                if (tick == 130 && i % 5 == 2)
                    a->set_direction(8, false);
            }
        }
        if (tick == 200)
            frame.timer_base = 60;
        if (tick == 300)
            frame.timer_base = 35;
        frame.update();
        for (auto &[walked, twin] : objects) {
            // The twin is in no walk, so it moves only through this call. The comparison comes
            // after both have had their update for the tick.
            twin->update();
            // walked refers into the pair, and a pair is two pointers long, so the distance to the
            // first one is halved to give the object's index in the message.
            ASSERT_TRUE(walked->get_frame() == twin->get_frame() &&
                        walked->image == twin->image &&
                        walked->get_counter() == twin->get_counter() &&
                        walked->loop_count == twin->loop_count &&
                        walked->finished_animation == twin->finished_animation)
                << "tick " << tick << ", object " << (&walked - &objects[0].first) / 2
                << ": frame " << walked->get_frame() << " counter " << walked->get_counter()
                << ", every tick: frame " << twin->get_frame() << " counter "
                << twin->get_counter();
        }
    }
    // Most walks passed most objects by.
    int asleep = 0;
    for (auto &pair : objects)
        asleep += (pair.first->active_flags & ASLEEP) != 0;
    // Without this check the test would also pass if the walk updated each object each tick and
    // passed none by. There are 14 walked objects.
    EXPECT_GE(asleep, 8);
    for (auto &[walked, twin] : objects) {
        walked->destroy();
        // The twin was not added to the frame, so it is not sent through destroy(): the frame set
        // by hand in make() is cleared and the object goes straight back to the pool.
        twin->FrameObject::frame = nullptr;
        twin->dealloc();
    }
}

TEST_F(ActiveTest, AnimationAliasesAndForcedSpeeds)
{
    Tables t(8);
    t.add(0, 1, 10, -1);
    t.add(2, 1, 30, -1, 0, 10);
    Active *a = make(t);
    EXPECT_EQ(a->get_animation(7), 2) << "row 7 tries 1, then 2";
    EXPECT_EQ(a->get_animation(1), 2);
    EXPECT_EQ(a->get_animation(4), 0);
    Tables three(3);
    three.add(0, 1, 12, -1);
    three.add(2, 1, 12, -1);
    Active *b = make(three);
    // A number past the end of a table of three gives its last row.
    EXPECT_EQ(b->get_animation(20), 2);
    b->force_speed(50);
    EXPECT_EQ(b->forced_speed, 50) << "equal speeds give the percentage";
    // Animation 2 has the speeds 10 and 30, so 50 percent lies halfway: 10 + (30 - 10) x 50 / 100
    // = 20. On animation 0, with equal speeds, the result would be 50.
    a->set_animation(2);
    a->force_speed(50);
    EXPECT_EQ(a->forced_speed, 20);
    a->force_frame(5);
    EXPECT_EQ(a->get_frame(), 0) << "one frame: clamped to 0";
}

TEST_F(ActiveTest, HalfwayDirectionsTurnTowardTheLastShown)
{
    Tables t(1);
    Direction &d0 = t.add(0, 1, 10, -1);
    Direction d8 = d0;
    d8.index = 8;
    Animation &anim = t.anims[0];
    // add() put d0 in all 32 slots. They are emptied so that just 0 and 8 are authored and the
    // directions between them have to be resolved.
    for (int i = 0; i < 32; i++)
        anim.dirs[i] = nullptr;
    anim.dirs[0] = &d0;
    anim.dirs[8] = &d8;
    Active *a = make(t);
    // 255 stands for no direction shown yet. Direction 4 is four steps from both 0 and 8, so
    // distance alone cannot decide.
    a->last_direction = 255;
    a->direction = 4;
    EXPECT_EQ(a->get_direction_data(), &d8) << "none shown: counter-clockwise";
    a->last_direction = 8;
    // 20 is also halfway, twelve steps from 8 and twelve from 0 the other way round the circle of
    // 32.
    a->direction = 20;
    EXPECT_EQ(a->get_direction_data(), &d8) << "20 - 8 = 12: bit 4 clear, step back to 8";
    a->last_direction = 0;
    a->direction = 4;
    EXPECT_EQ(a->get_direction_data(), &d0);
}

TEST_F(ActiveTest, AngleAndScale)
{
    Tables t(1);
    t.add(0, 1, 10, -1);
    Active *a = make(t);
    a->set_angle(-90.0f, 0);
    EXPECT_EQ(a->angle, 270.0f);
    // The comparison is exact on purpose: a cosine computed from 270 degrees in float radians
    // comes out as a tiny non-zero value, so quarter turns need exact results.
    EXPECT_EQ(a->collision.cos_angle, 0.0f);
    EXPECT_EQ(a->collision.sin_angle, -1.0f);
    EXPECT_EQ(a->collision.type, TRANSFORMED_COLLISION);
    a->set_angle(0.0f, 0);
    EXPECT_EQ(a->collision.type, SPRITE_COLLISION);
    // A negative scale is taken as 0 and does not mirror the object.
    a->set_scale(-2.0f, 1);
    EXPECT_EQ(a->x_scale, 0.0f);
    EXPECT_EQ(a->collision.width, 0);
    EXPECT_TRUE(a->active_flags & ANTIALIAS);
}

// A scale set again unchanged, as the editor does every tick, keeps the box
// of the frame shown now and of the scale before it.
TEST_F(ActiveTest, TheSameScaleAgainKeepsTheBoxOfTheFrameShown)
{
    Tables t(1);
    t.add(0, 2, 10, -1);
    images[1].width = 20;
    images[1].height = 12;
    Active *a = make(t);
    auto box = [&] {
        int b[4];
        a->get_screen_aabb(b);
        return std::vector<int>{b[2] - b[0], b[3] - b[1]};
    };
    a->set_scale(2.0f, 0);
    EXPECT_EQ(box(), (std::vector<int>{16, 16}));
    // The image changes from 8 x 8 to 20 x 12 with the scale still 2, so a shortcut for an
    // unchanged scale must also notice the new frame: 20 x 2 = 40 and 12 x 2 = 24.
    a->force_frame(1);
    a->set_scale(2.0f, 1);
    EXPECT_EQ(box(), (std::vector<int>{40, 24})) << "the new frame's box at the same scale";
    EXPECT_TRUE(a->active_flags & ANTIALIAS) << "the smoothing still follows each call";
    a->set_scale(3.0f, 0);
    a->set_scale(3.0f, 0);
    EXPECT_EQ(box(), (std::vector<int>{60, 36}));
    // Only the x scale now differs from 3, so checking one axis for a change would not be enough.
    a->set_x_scale(1.0f, 0);
    a->set_scale(3.0f, 0);
    EXPECT_EQ(box(), (std::vector<int>{60, 36})) << "one axis changed alone is set back";
    // Negative zero is not less than 0, so a test for negative scales does not catch it; the box
    // must be empty all the same.
    a->set_scale(-0.0f, 0);
    EXPECT_EQ(box(), (std::vector<int>{0, 0}));
}

TEST_F(ActiveTest, DyingPlaysAnimationFourOnceThenLeaves)
{
    // The pool is shared between tests, so the count is compared with its value before this object
    // was made.
    size_t live = Active::pool.live_count();
    Tables t(5);
    t.add(0, 2, 10, -1);
    // Authored as endless, yet dying must play it once, or the object would never leave.
    t.add(4, 2, 120, -1);
    Active *a = make(t);
    frame.update();
    a->destroy();
    EXPECT_EQ(a->current_animation, 4);
    EXPECT_EQ(a->loop_count, 1);
    EXPECT_EQ(a->flags & (FADEOUT | DISABLE_COL), uint32_t(FADEOUT | DISABLE_COL));
    // A second destroy() while the object is dying must neither queue it for removal nor cut the
    // animation short.
    a->destroy();
    EXPECT_TRUE(frame.destroyed_instances.empty());
    int ticks = 0;
    // The limit of 20 ticks turns an object that never leaves into a failed check instead of an
    // endless loop.
    while (Active::pool.live_count() > live && ticks < 20) {
        frame.update();
        ticks++;
    }
    EXPECT_EQ(Active::pool.live_count(), live) << "removed after animation 4";
    EXPECT_LT(ticks, 6);
}

TEST(DefaultActive, IsAnEmptyBoxOnTheDefaultLayer)
{
    EXPECT_EQ(default_active.type_id, 0);
    EXPECT_EQ(default_active.layer, &Layer::default_layer);
    // Active has a collision member of its own that hides the base's pointer of the same name,
    // hence the qualifier.
    EXPECT_EQ(default_active.FrameObject::collision, &default_active.box);
    EXPECT_EQ(default_active.box.aabb[2], 0);
    EXPECT_NE(default_active.alterables, nullptr);
    EXPECT_EQ(default_active.animations, nullptr);
}

TEST_F(ActiveTest, EveryActionOnThePlaceholderIsHarmless)
{
    // Event code reaches the placeholder through empty selections; it has no
    // frame, no depth-ring links and no animation table.
    DefaultActive &d = default_active;
    FrameObject *p = &d;
    // Its neighbours are box objects of a level-object type, which the
    // sheet's walk would update as the Actives they are not (reading past
    // their slots): the walk sees no lists, as in the other scenes.
    std::fill(std::begin(frame.update_variants), std::end(frame.update_variants), &no_instances);
    // The placeholder is one shared object, so what the calls below change has to be put back for
    // later tests.
    const uint32_t flags = d.flags;
    const uint8_t active_flags = d.active_flags;
    BoxObject *near = add(-5, -5);
    BoxObject *far = add(20, 20);
    // Depths, object count and pool count are noted first: moving, layering or freeing the
    // placeholder must not touch its neighbours or the pool.
    const uint32_t near_depth = near->depth, far_depth = far->depth;
    const size_t live = Active::pool.live_count();

    p->destroy();
    p->dealloc();
    p->move_front();
    p->move_back();
    p->move_back(near);
    p->set_layer(1);
    p->set_animation(3);
    p->set_direction(7, true);
    p->set_angle(45.0f, 0);
    p->flash(0.5f);
    p->set_visible(false);
    d.force_animation(4);
    d.restore_animation();
    d.force_frame(2);
    d.restore_frame();
    d.force_speed(50);
    d.set_x_scale(2.0f, 0);
    d.set_scale(0.0f, 0);
    d.update_kill();
    EXPECT_EQ(d.get_direction_data(), nullptr);
    EXPECT_FALSE(d.test_animation(4));
    EXPECT_FALSE(p->mouse_over());
    EXPECT_FALSE(p->is_near_border(1000));
    int box[4];
    p->get_screen_aabb(box);
    EXPECT_EQ(box[2] - box[0], 0);
    PointCollision probe(0, 0);
    EXPECT_FALSE(collide(&probe, p->collision));
    EXPECT_FALSE(collide(p->collision, &near->box)) << "its empty box touches nothing";

    // Two updates let anything the calls might have queued take effect before the checks.
    frame.update();
    frame.update();
    EXPECT_FALSE(d.flags & DESTROYING);
    EXPECT_EQ(d.FrameObject::frame, nullptr);
    EXPECT_EQ(d.layer, &Layer::default_layer);
    EXPECT_EQ(d.prev, nullptr);
    EXPECT_EQ(d.next, nullptr);
    EXPECT_TRUE(Layer::default_layer.instances.empty());
    EXPECT_EQ(d.type_id, 0);
    EXPECT_NE(d.alterables, nullptr);
    EXPECT_EQ(Active::pool.live_count(), live);
    EXPECT_EQ(near->depth, near_depth);
    EXPECT_EQ(far->depth, far_depth);
    EXPECT_EQ(frame.layers[0].count, 2);

    // Put the shared placeholder back as it was.
    d.forced_animation = 255;
    d.forced_speed = -1;
    d.set_angle(0.0f, 0);
    d.set_scale(1.0f, 0);
    d.set_direction(0, false);
    d.flash(0.0f);
    // The flags come last because the setters above change them too; set_scale(), for one, sets
    // the smoothing flag on each call.
    d.flags = flags;
    d.active_flags = active_flags;
}

} // namespace
