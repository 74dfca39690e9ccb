// The frame: callback order of the first and later ticks, the quit and
// frame-change returns, adding with clamped layers, deferred destruction and
// list compaction, layer changes, and a soak against a brute-force model of
// lists, depth rings and grid cells.
#include "scenetest.h"

#include "support/testsupport.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace
{

using Calls = std::vector<std::string>;

TEST_F(SceneTest, FirstTickInitsAndStartsLaterTicksRunSysEventsAndCleanUp)
{
    // The multiplier is the base times one sixtieth, 50 x (1/60) = 0.8333334 as a float. Both
    // checks are exact, so they also pin the rounding of a product with the float reciprocal.
    frame.timer_base = 50;
    EXPECT_TRUE(frame.update());
    EXPECT_EQ(events.calls, (Calls{"init", "pre", "on_start", "collisions", "events"}));
    EXPECT_EQ(frame.timer_mul, 50.0f * (1.0f / 60.0f));
    EXPECT_EQ(frame.timer_mul, 0.8333334f);
    events.calls.clear();
    EXPECT_TRUE(frame.update());
    EXPECT_EQ(events.calls, (Calls{"sys", "pre", "collisions", "events"}));
    EXPECT_EQ(frame.update_count, 2);
    // A base of 0 gives a multiplier of 1, not 0, so timed steps go on at their normal rate.
    frame.timer_base = 0;
    frame.update();
    EXPECT_EQ(frame.timer_mul, 1.0f);
}

TEST_F(SceneTest, QuitAndNextFrameFromSysEventsEndTheTickEarly)
{
    // This tick uses up the init and start calls, so the cleared list below shows a later tick
    // alone.
    frame.update();
    events.calls.clear();
    // A frame change asked for in the system events ends the tick before "pre", yet update() still
    // returns true. Only quit makes it return false.
    events.sys = [](Frame *f) { f->next_frame = 0; };
    EXPECT_TRUE(frame.update());
    EXPECT_EQ(events.calls, (Calls{"sys"}));
    // The request is put back to -1 so that the second half tests quit on its own.
    frame.next_frame = -1;
    events.calls.clear();
    events.sys = [](Frame *f) { f->quit = true; };
    EXPECT_FALSE(frame.update());
    EXPECT_EQ(events.calls, (Calls{"sys"}));
}

TEST_F(SceneTest, NextFrameSetByEventsRunsSysEventsAgainAtTheEnd)
{
    frame.update();
    events.calls.clear();
    // The request now comes from the last callback of the tick. The tick has run in full by then,
    // and the system events run a second time after it.
    events.events = [](Frame *f) { f->next_frame = 0; };
    // Both values are set away from their resting state so that the reset at the end of this tick
    // shows: the death flag goes back to false and the key to -1.
    GameManager::player_died[2] = true;
    frame.last_key = 65;
    EXPECT_TRUE(frame.update());
    EXPECT_EQ(events.calls, (Calls{"sys", "pre", "collisions", "events", "sys"}));
    EXPECT_FALSE(GameManager::player_died[2]);
    EXPECT_EQ(frame.last_key, -1);
}

TEST_F(SceneTest, AddObjectClampsTheLayerIndexAndCopiesLayerVisibility)
{
    // The layer is hidden before the objects are added, because its visibility is copied into the
    // object's flag on adding.
    frame.layers[2].visible = false;
    BoxObject *a = add(0, 0, -5);
    BoxObject *b = add(0, 0, 99);
    // Indices are clamped to the ends of the layer list: -5 becomes 0 and 99 becomes 2.
    EXPECT_EQ(a->layer, &frame.layers[0]);
    EXPECT_EQ(b->layer, &frame.layers[2]);
    EXPECT_TRUE(a->flags & LAYER_VISIBLE);
    EXPECT_FALSE(b->flags & LAYER_VISIBLE);
    EXPECT_EQ(frame.instances[10].back, b);
    // Positions in the list count from 1, as slot 0 holds no object.
    EXPECT_EQ(a->list_index, 1);
    EXPECT_EQ(b->list_index, 2);
    EXPECT_NE(a->box.grid_item, -1);
}

TEST_F(SceneTest, DestroyQueuesOnceAndCleanUpCompactsTheList)
{
    // The pool is shared by all frames, so its count is compared with this starting value and not
    // with zero.
    size_t live = FrameObject::pool.live_count();
    BoxObject *o[4];
    for (int i = 0; i < 4; i++)
        o[i] = add(i * 20, 0);
    frame.update();
    o[1]->destroy();
    o[1]->destroy();
    o[3]->destroy();
    // Three calls leave two entries: the second destroy() of o[1] finds it already queued.
    EXPECT_EQ(frame.destroyed_instances.size(), 2u);
    // Still listed and linked until the clean-up of the next tick.
    EXPECT_EQ(frame.instances[10].items.size(), 5u);
    EXPECT_EQ(frame.layers[0].count, 4);
    frame.update();
    ObjectList &list = frame.instances[10];
    // Slot 0 and the two survivors remain of five items. The survivors keep their order and get
    // new indices, so o[2] moves from index 3 to 2 and becomes the back in place of o[3].
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items[1].obj, o[0]);
    EXPECT_EQ(list.items[2].obj, o[2]);
    EXPECT_EQ(o[2]->list_index, 2);
    EXPECT_EQ(list.back, o[2]);
    EXPECT_FALSE(list.dirty);
    EXPECT_EQ(frame.layers[0].count, 2);
    EXPECT_EQ(FrameObject::pool.live_count(), live + 2);
    o[0]->destroy();
    o[2]->destroy();
    // With the last objects gone, the back pointer must become null and not keep pointing at a
    // released object.
    frame.update();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.back, nullptr);
    EXPECT_EQ(FrameObject::pool.live_count(), live);
}

TEST_F(SceneTest, ResetReleasesInstancesAndLayers)
{
    size_t live = FrameObject::pool.live_count();
    add(0, 0);
    add(0, 0, 1, 20);
    frame.update();
    // Neither object was destroyed first: reset() itself has to release them, across two types and
    // two layers.
    frame.reset();
    EXPECT_EQ(FrameObject::pool.live_count(), live);
    EXPECT_TRUE(frame.layers.empty());
    EXPECT_TRUE(frame.instances[20].empty());
    EXPECT_EQ(frame.update_count, 0);
}

TEST_F(SceneTest, SetObjectLayerKeepsTheFramePosition)
{
    frame.layers[1].x = 100;
    BoxObject *a = add(300, 40, 0);
    // The frame position 300 is kept by taking off the new layer's offset: 300 - 100 = 200. The
    // box has to follow, and the object must have a grid item after the move.
    frame.set_object_layer(a, 1);
    EXPECT_EQ(a->layer, &frame.layers[1]);
    EXPECT_EQ(a->x, 200);
    EXPECT_EQ(a->box.aabb[0], 200);
    EXPECT_NE(a->box.grid_item, -1);
    EXPECT_EQ(frame.layers[0].count, 0);
    EXPECT_EQ(frame.layers[1].count, 1);
    frame.set_object_layer(a, 7); // out of range: nothing
    EXPECT_EQ(a->layer, &frame.layers[1]);

    LogCapture log;
    a->flags |= BACKGROUND;
    frame.set_object_layer(a, 0);
    EXPECT_EQ(log.text(), "Cannot move background object layer\n");
    a->flags &= ~BACKGROUND;
}

TEST_F(SceneTest, SizeSettersLogChanges)
{
    LogCapture log;
    // 854 is the width the frame already has, so this call logs nothing. The log shows the second
    // argument as 1 or 0.
    frame.set_width(854, true);
    frame.set_width(1000, true);
    frame.set_height(600, false);
    EXPECT_EQ(log.text(), "Set frame width: 1000 1\nSet frame height: 600 0\n");
    EXPECT_EQ(frame.virtual_width, 1000);
}

// Soak: random adds, destroys, moves, layer changes and depth moves; after
// every tick the lists, rings and grids must agree with a plain model.
void check_scene(Frame &frame, const std::vector<BoxObject *> &live)
{
    // The model's vector must be in creation order, since the lists are compared element by
    // element and keep that order through compaction.
    std::map<int, std::vector<FrameObject *>> by_type;
    for (BoxObject *o : live)
        by_type[o->type_id].push_back(o);
    for (int t = 0; t < MAX_OBJECT_ID; t++) {
        ObjectList &list = frame.instances[t];
        std::vector<FrameObject *> got;
        // The walk starts at 1 to pass over the slot without an object; each stored index must
        // match its slot.
        for (size_t i = 1; i < list.items.size(); i++) {
            ASSERT_EQ(list.items[i].obj->list_index, int(i));
            got.push_back(list.items[i].obj);
        }
        ASSERT_EQ(got, by_type[t]) << "type " << t;
        ASSERT_EQ(list.back, got.empty() ? nullptr : got.back());
    }
    for (size_t l = 0; l < frame.layers.size(); l++) {
        Layer &layer = frame.layers[l];
        int n = 0;
        // The ring runs from back() through next to the end marker. The marker is linked too, so
        // the prev check also holds for the last object. Depths must rise strictly: two equal keys
        // fail as well.
        for (FrameObject *o = layer.instances.back(); o != layer.instances.end();
             o = o->next) {
            ASSERT_EQ(o->layer, &layer);
            ASSERT_EQ(o->next->prev, o);
            if (o->next != layer.instances.end()) {
                ASSERT_LT(o->depth, o->next->depth) << "ring follows the keys";
            }
            n++;
        }
        ASSERT_EQ(n, layer.count);
        UniformGrid &grid = layer.grid;
        // Pending changes are applied first, so that the cells can be compared with the objects'
        // present boxes.
        grid.update_dirty();
        std::set<std::pair<int, FrameObject *>> expect, got;
        for (BoxObject *o : live) {
            if (o->layer != &layer)
                continue;
            const int *b = o->box.aabb;
            int r[4];
            // Box coordinates become cell coordinates by dividing by 256, and the range is
            // half-open on both axes. It comes from the grid's own function, so this checks which
            // cells hold an object, not how the range is worked out.
            grid.get_range(b[0] / 256, b[1] / 256, b[2] / 256, b[3] / 256, r);
            for (int cy = r[1]; cy < r[3]; cy++)
                for (int cx = r[0]; cx < r[2]; cx++)
                    expect.insert({cx + cy * grid.width, o});
        }
        for (int c = 0; c < grid.width * grid.height; c++)
            for (int32_t i : grid.cells[c].items)
                got.insert({c, static_cast<FrameObject *>(UniformGrid::store[i].data)});
        ASSERT_EQ(got, expect);
    }
}

TEST_F(SceneTest, SoakAgainstBruteForceModel)
{
    size_t pool_live = FrameObject::pool.live_count();
    // A fixed seed repeats the same sequence on each run, so a failing tick can be reproduced.
    std::mt19937 rng(1234);
    auto rnd = [&](int n) { return int(rng() % unsigned(n)); };
    std::vector<BoxObject *> live; // creation order, without the destroyed
    std::vector<BoxObject *> pending;
    events.events = [&](Frame *) {
        int ops = 1 + rnd(20);
        for (int i = 0; i < ops; i++) {
            int op = rnd(8);
            // Below ten objects every step adds one, and no more are added at 300. At that limit
            // operation 1 destroys instead, and 0 falls through to the default case.
            if (live.size() < 10 || (op <= 1 && live.size() < 300)) {
                // Positions from -120 to 979 and sizes up to 300 put objects across the frame's
                // edges and over several cells.
                BoxObject *o = add(rnd(1100) - 120, rnd(700) - 110, rnd(3), 2 + rnd(6),
                                   1 + rnd(300), 1 + rnd(300));
                live.push_back(o);
            } else {
                BoxObject *o = live[rnd(int(live.size()))];
                // An object already queued must not be picked again: it would enter the pending
                // list twice, and the second erase below would not find it.
                if (o->flags & DESTROYING)
                    continue;
                switch (op) {
                case 1:
                case 2:
                    o->destroy();
                    pending.push_back(o);
                    break;
                case 3:
                    o->set_position(rnd(1100) - 120, rnd(700) - 110);
                    break;
                case 4:
                    o->set_layer(rnd(3));
                    break;
                case 5:
                    o->move_front();
                    break;
                case 6:
                    o->move_back();
                    break;
                default: {
                    // The other object may be the same one, or one already queued for destruction.
                    BoxObject *other = live[rnd(int(live.size()))];
                    o->move_back(other);
                    break;
                }
                }
            }
        }
    };
    for (int tick = 0; tick < 3000; tick++) {
        frame.update();
        // This happens on ticks 1, 301, 601 and so on, ten times in all.
        if (tick % 300 == 1) {
            // Crowd the keys so the renumbering paths run: near the top on
            // layer 0, near the bottom on layer 1, one apart on layer 2.
            const uint32_t start[3] = {0xFFFE0000u, 50u, 1000u};
            for (int l = 0; l < 3; l++) {
                Layer &layer = frame.layers[l];
                uint32_t key = start[l];
                // Numbering in ring order keeps the keys strictly rising, as the check demands,
                // but leaves no free key between neighbours: 1000, 1001, 1002.
                for (FrameObject *o = layer.instances.back(); o != layer.instances.end();
                     o = o->next)
                    o->depth = key++;
            }
        }
        // Queued objects leave at the next tick's clean-up; the model keeps
        // them until then.
        check_scene(frame, live);
        // An ASSERT in the helper returns only from the helper, so the test has to stop itself
        // here.
        if (HasFatalFailure())
            return;
        // This must come before the next update(), whose clean-up releases these objects before
        // the callback picks from the model again. Erasing keeps the creation order.
        for (BoxObject *o : pending)
            live.erase(std::find(live.begin(), live.end(), o));
        pending.clear();
    }
    frame.reset();
    EXPECT_EQ(FrameObject::pool.live_count(), pool_live);
    // The free list is a chain of indices ending in -1. If it is as long as the store, no grid
    // still holds an item.
    int32_t free_items = 0;
    for (int32_t i = UniformGrid::free_list; i != -1; i = UniformGrid::store[i].link)
        free_items++;
    EXPECT_EQ(size_t(free_items), UniformGrid::store.size()) << "every grid item freed";
}

} // namespace
