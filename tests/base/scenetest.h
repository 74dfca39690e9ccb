// Helpers of the scene tests: the frame reset to three visible layers, and a
// plain box object drawn as a filled rectangle in its blend colour.
#ifndef WUVOLO_SCENETEST_H
#define WUVOLO_SCENETEST_H

#include "collision.h"
#include "frame.h"
#include "generated/frame1_1.h"
#include "render.h"
#include "run.h"
#include "selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

class BoxObject : public FrameObject
{
public:
    InstanceBox box;
    BoxObject(int x, int y, int w, int h, int type_id)
        : FrameObject(x, y, type_id), box(this)
    {
        width = w;
        height = h;
        collision = &box;
    }
    static BoxObject *create(int x, int y, int w, int h, int type_id)
    {
        return new (FrameObject::pool.alloc()) BoxObject(x, y, w, h, type_id);
    }
    void draw() override
    {
        Render::draw_tex(float(x), float(y), float(x + width), float(y + height),
                         blend_color, Render::white_tex);
    }
};
static_assert(sizeof(BoxObject) <= 256, "BoxObject fits the pool slot");

// Callbacks that record their order; events run a hook when set.
class SceneEvents : public FrameData
{
public:
    std::vector<std::string> calls;
    std::function<void(Frame *)> events;
    std::function<void(Frame *)> sys;
    void init(Frame *) override { calls.push_back("init"); }
    void on_start(Frame *) override { calls.push_back("on_start"); }
    void handle_events(Frame *f) override
    {
        calls.push_back("events");
        if (events)
            events(f);
    }
    void handle_pre_events(Frame *) override { calls.push_back("pre"); }
    void handle_sys_events(Frame *f) override
    {
        calls.push_back("sys");
        if (sys)
            sys(f);
    }
    void handle_collisions(Frame *) override { calls.push_back("collisions"); }
};

// The generated frame's group flags as a test found them, put back when the
// test ends.
class SavedGroups
{
public:
    SavedGroups() { std::copy(first(), first() + GROUP_COUNT, flags); }
    ~SavedGroups() { std::copy(flags, flags + GROUP_COUNT, first()); }
    SavedGroups(const SavedGroups &) = delete;
    SavedGroups &operator=(const SavedGroups &) = delete;

private:
    static uint8_t *first() { return &static_frames.group_editor; }
    uint8_t flags[GROUP_COUNT];
};

class SceneTest : public ::testing::Test
{
protected:
    Frames &frame = static_frames;
    SceneEvents events;
    FrameData *saved_data = nullptr;

    void SetUp() override
    {
        GameManager::frame = &static_frames;
        saved_data = frame.data;
        frame.reset();
        frame.quit = false;
        frame.width = frame.virtual_width = 854;
        frame.height = frame.virtual_height = 480;
        frame.layers.resize(3);
        for (int i = 0; i < 3; i++)
            frame.layers[i].init(i, 1.0, 1.0, true, false, false);
        frame.data = &events;
        GameManager::dt = 1.0f / 60.0f;
        // Box objects stand in for every type here: the per-tick walk, which
        // treats each listed type as its own class, sees only empty lists.
        std::copy(std::begin(frame.update_variants), std::end(frame.update_variants),
                  saved_variants);
        std::fill(std::begin(frame.update_variants), std::end(frame.update_variants),
                  &no_instances);
    }
    void TearDown() override
    {
        frame.reset();
        frame.data = saved_data;
        std::copy(std::begin(saved_variants), std::end(saved_variants),
                  frame.update_variants);
    }
    ObjectList no_instances;
    ObjectList *saved_variants[UPDATE_VARIANT_COUNT];
    // For fixtures whose objects are of the class their type id names: the
    // walk visits their lists as it does in the game.
    void use_sheet_walk()
    {
        std::copy(std::begin(saved_variants), std::end(saved_variants),
                  frame.update_variants);
    }
    BoxObject *add(int x, int y, int layer = 0, int type_id = 10, int w = 10, int h = 10)
    {
        return static_cast<BoxObject *>(
            frame.add_object(BoxObject::create(x, y, w, h, type_id), layer));
    }
};

#endif
