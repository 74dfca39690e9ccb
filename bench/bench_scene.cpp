// The scene without GL: a full tick of 5,000 animated objects with turnover
// and what it allocates, depth moves on a crowded layer, grid moves and
// queries, and collide() for a rejected pair, full 256 x 256 scans that miss
// (mask against mask, RGBA against RGBA, mask against a box, rotated against
// mask) and an early hit.
#include "alloc_count.h"
#include "collision.h"
#include "frame.h"
#include "generated/frame1_1.h"
#include "image.h"
#include "objects/active.h"
#include "run.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <new>
#include <random>
#include <vector>

namespace
{

Image images[4];
Image *frame_list[4] = {&images[0], &images[1], &images[2], &images[3]};
Direction direction = {0, 30, 30, 0, -1, 4, frame_list};
Animation animation;
Animation *animation_slots[1] = {&animation};
Animations table = {1, animation_slots};

struct Setup {
    Setup()
    {
        for (Image &i : images)
            i.width = i.height = 16;
        for (Direction *&d : animation.dirs)
            d = &direction;
    }
} setup;

Active *make_active(std::mt19937 &rng)
{
    Active *a = new (Active::pool.alloc())
        Active(int(rng() % 854), int(rng() % 480), 100 + int(rng() % 100));
    a->animations = &table;
    a->active_flags |= TRANSPARENT;
    a->initialize_active(false);
    return a;
}

class TurnoverEvents : public FrameData
{
public:
    std::mt19937 rng{5};
    std::vector<Active *> live;
    void handle_events(Frame *frame) override
    {
        for (int i = 0; i < 500; i++) {
            Active *a = live[rng() % live.size()];
            a->set_position(a->x + int(rng() % 7) - 3, a->y + int(rng() % 7) - 3);
        }
        for (int i = 0; i < 50; i++) {
            size_t k = rng() % live.size();
            live[k]->destroy();
            live[k] = live.back();
            live.pop_back();
        }
        for (int i = 0; i < 50; i++) {
            Active *a = make_active(rng);
            frame->add_object(a, int(rng() % 3));
            live.push_back(a);
        }
    }
};

void reset_frame(Frames &frame, FrameData *data)
{
    GameManager::frame = &frame;
    frame.reset();
    frame.width = frame.virtual_width = 854;
    frame.height = frame.virtual_height = 480;
    frame.layers.resize(3);
    for (int i = 0; i < 3; i++)
        frame.layers[i].init(i, 1.0, 1.0, true, false, false);
    frame.data = data;
    frame.timer_base = 50;
    GameManager::dt = 1.0f / 60.0f;
}

// 5,000 animated objects on three layers, 50 made and 50 destroyed a tick,
// run until the pools, vectors and grid cells are warm.
void start_turnover(Frames &frame, TurnoverEvents &events)
{
    reset_frame(frame, &events);
    for (int i = 0; i < 5000; i++) {
        Active *a = make_active(events.rng);
        frame.add_object(a, i % 3);
        events.live.push_back(a);
    }
    for (int i = 0; i < 300; i++)
        frame.update();
}

void BM_SceneTick(benchmark::State &state)
{
    Frames &frame = static_frames;
    TurnoverEvents events;
    start_turnover(frame, events);
    // Growth of the pools and the grid store in the measured ticks: 0 in the
    // steady state.
    size_t pool = Active::pool.capacity();
    size_t store = UniformGrid::store.capacity();
    size_t queue = frame.destroyed_instances.capacity();
    for (auto _ : state)
        frame.update();
    state.counters["pool_growth"] = double(Active::pool.capacity() - pool);
    state.counters["store_growth"] = double(UniformGrid::store.capacity() - store);
    state.counters["queue_growth"] = double(frame.destroyed_instances.capacity() - queue);
    frame.reset();
}
BENCHMARK(BM_SceneTick)->Unit(benchmark::kMicrosecond);

// The same ticks, counting the global operator new: creating and destroying
// objects each turn should allocate nothing once warm (0 per tick).
void BM_SceneTickAllocations(benchmark::State &state)
{
    Frames &frame = static_frames;
    TurnoverEvents events;
    start_turnover(frame, events);
    // Counted around each tick alone, leaving out the benchmark's own.
    size_t allocations = 0;
    int64_t ticks = 0;
    for (auto _ : state) {
        size_t before = allocation_count();
        frame.update();
        allocations += allocation_count() - before;
        ticks++;
    }
    state.counters["allocations"] = double(allocations);
    state.counters["allocations_per_tick"] = ticks == 0 ? 0.0 : double(allocations) / double(ticks);
    frame.reset();
}
BENCHMARK(BM_SceneTickAllocations)->Unit(benchmark::kMicrosecond);

class BoxOnly : public FrameObject
{
public:
    BoxOnly() : FrameObject(0, 0, 50) {}
};

void BM_DepthMoves(benchmark::State &state)
{
    Frames &frame = static_frames;
    FrameData data;
    reset_frame(frame, &data);
    std::vector<FrameObject *> objs;
    for (int i = 0; i < 5000; i++)
        objs.push_back(frame.add_object(new (FrameObject::pool.alloc()) BoxOnly(), 0));
    std::mt19937 rng(3);
    for (auto _ : state) {
        for (int i = 0; i < 1000000; i++) {
            FrameObject *o = objs[rng() % objs.size()];
            switch (rng() % 3) {
            case 0:
                o->move_front();
                break;
            case 1:
                o->move_back();
                break;
            default:
                o->move_back(objs[rng() % objs.size()]);
                break;
            }
        }
    }
    frame.reset();
}
BENCHMARK(BM_DepthMoves)->Unit(benchmark::kMillisecond);

struct CountCallback {
    int n = 0;
    bool on_callback(void *)
    {
        n++;
        return true;
    }
};

void BM_GridMovesAndQueries(benchmark::State &state)
{
    UniformGrid grid;
    grid.init(854, 480);
    std::mt19937 rng(9);
    std::vector<int> items;
    std::vector<std::array<int, 4>> boxes;
    int dummy;
    for (int i = 0; i < 5000; i++) {
        int x = int(rng() % 854), y = int(rng() % 480);
        boxes.push_back({x, y, x + 16, y + 16});
        items.push_back(grid.add(&dummy, boxes.back().data()));
    }
    for (auto _ : state) {
        for (int i = 0; i < 500; i++) {
            size_t k = rng() % items.size();
            auto &b = boxes[k];
            int dx = int(rng() % 41) - 20;
            b = {b[0] + dx, b[1], b[2] + dx, b[3]};
            grid.move(items[k], b.data());
        }
        CountCallback c;
        int view[4] = {0, 0, 854, 480};
        grid.query(view, c);
        benchmark::DoNotOptimize(c.n);
    }
    for (int item : items)
        grid.remove(item);
}
BENCHMARK(BM_GridMovesAndQueries)->Unit(benchmark::kMicrosecond);

// 256 x 256 test images with both a mask and RGBA bytes: a ring (solid
// 2-pixel border, hollow middle) and a core (a solid 64 x 64 square in the
// middle). Laid over each other they never meet, so a test walks the whole
// intersection.
struct MaskImage {
    Image image;
    std::vector<uint32_t> mask;
    std::vector<unsigned char> pixels;
    MaskImage(int w, int h, bool ring, bool with_mask)
    {
        image.width = int16_t(w);
        image.height = int16_t(h);
        mask.assign(size_t((w * h + 31) / 32), 0);
        pixels.assign(size_t(w * h * 4), 255);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                bool solid = ring ? (x < 2 || y < 2 || x >= w - 2 || y >= h - 2)
                                  : (x >= w / 2 - 32 && x < w / 2 + 32 && y >= h / 2 - 32 &&
                                     y < h / 2 + 32);
                int i = y * w + x;
                if (solid)
                    mask[size_t(i / 32)] |= 1u << (i % 32);
                else
                    pixels[size_t(i) * 4 + 3] = 0;
            }
        image.pixels = pixels.data();
        if (with_mask)
            image.alpha_mask = mask.data();
    }
    ~MaskImage()
    {
        image.alpha_mask = nullptr;
        image.pixels = nullptr;
    }
};

enum CollideCase {
    REJECTED,
    MASK_MASK_MISS,
    ALPHA_ALPHA_MISS,
    MASK_BOX_MISS,
    ROTATED_MASK_MISS,
    MASK_MASK_HIT
};

// items_per_second counts the pixels walked: its inverse is the time per
// pixel.
void BM_Collide(benchmark::State &state)
{
    const CollideCase mode = CollideCase(state.range(0));
    const bool masks = mode != ALPHA_ALPHA_MISS;
    MaskImage ring(256, 256, true, masks), core(256, 256, false, masks);
    FrameObject oa(0, 0, 10), ob(0, 0, 10);
    SpriteCollision a(&oa), b(&ob);
    a.image = &ring.image;
    b.image = &core.image;
    InstanceBox box(&ob);
    CollisionBase *other = &b;
    int64_t pixels = 256 * 256;
    switch (mode) {
    case REJECTED:
        ob.x = 300;
        pixels = 0;
        break;
    case MASK_MASK_MISS:
    case ALPHA_ALPHA_MISS:
        break;
    case MASK_BOX_MISS:
        // A box inside the ring's hollow: only the ring is walked.
        ob.x = ob.y = 8;
        ob.width = ob.height = 240;
        other = &box;
        pixels = 240 * 240;
        break;
    case ROTATED_MASK_MISS:
        // The core turned by 30 degrees and scaled by 1.5 about the ring's
        // centre stays inside the hollow; its box covers the whole ring.
        b.angle = 30.0f;
        b.cos_angle = std::cos(30.0f / 57.29577951308232f);
        b.sin_angle = std::sin(30.0f / 57.29577951308232f);
        b.x_scale = b.y_scale = 1.5f;
        b.hotspot_x = b.hotspot_y = 128;
        ob.x = ob.y = 128;
        break;
    case MASK_MASK_HIT:
        // The ring over a second ring shifted by 20: the first row meets.
        b.image = &ring.image;
        ob.x = ob.y = 20;
        pixels = 0;
        break;
    }
    a.update_transform();
    b.update_transform();
    box.update_aabb();
    bool hit = collide(&a, other);
    if (hit != (mode == MASK_MASK_HIT))
        state.SkipWithError("the case does not hit as it should");
    for (auto _ : state)
        benchmark::DoNotOptimize(collide(&a, other));
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(BM_Collide)
    ->Arg(REJECTED)
    ->Arg(MASK_MASK_MISS)
    ->Arg(ALPHA_ALPHA_MISS)
    ->Arg(MASK_BOX_MISS)
    ->Arg(ROTATED_MASK_MISS)
    ->Arg(MASK_MASK_HIT)
    ->ArgNames({"rejected0_mask1_alpha2_box3_rotated4_hit5"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
