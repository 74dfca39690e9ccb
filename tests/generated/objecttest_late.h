// What the tests of the generated object types share: the base classes and
// their pools by name, a fixture that releases what the factories made, the
// start-state check of an animated type, and readers of the static tables.
#ifndef WUVOLO_OBJECTTEST_LATE_H
#define WUVOLO_OBJECTTEST_LATE_H

#include "base/scenetest.h"

#include "generated/objects.h"
#include "image.h"
#include "objects/arrayext.h"
#include "objects/editext.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/steamext.h"
#include "objects/stringparser.h"
#include "objects/surface.h"
#include "objects/text.h"
#include "objects/tilemap.h"
#include "objects/tuvo/tuvo.h"
#include "objects/windowcontrol.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace objecttest
{

struct TypeRow {
    ObjectCreator create;
    int type_id;
    const char *name;
    const char *base;
};

template <class B> bool base_is(FrameObject *obj)
{
    return dynamic_cast<B *>(obj) != nullptr;
}

// The live slots of the pool of the base class named, and whether obj
// derives from it.
inline size_t live_in_pool(const std::string &base)
{
    const std::map<std::string, size_t> live = {
        {"Active", Active::pool.live_count()},
        {"INI", INI::pool.live_count()},
        {"ListObject", ListObject::pool.live_count()},
        {"StringParser", StringParser::pool.live_count()},
        {"TileMap", TileMap::pool.live_count()},
        {"WindowControl", WindowControl::pool.live_count()},
        {"EditObject", EditObject::pool.live_count()},
        {"Text", Text::pool.live_count()},
        {"SurfaceObject", SurfaceObject::pool.live_count()},
        {"ArrayObject", ArrayObject::pool.live_count()},
        {"SteamObject", SteamObject::pool.live_count()},
        {"TuvoObject", TuvoObject::pool.live_count()},
    };
    auto it = live.find(base);
    if (it == live.end()) {
        ADD_FAILURE() << "no pool " << base;
        return 0;
    }
    return it->second;
}

inline bool is_base(FrameObject *obj, const std::string &base)
{
    using Test = bool (*)(FrameObject *);
    const std::map<std::string, Test> tests = {
        {"Active", base_is<Active>},
        {"INI", base_is<INI>},
        {"ListObject", base_is<ListObject>},
        {"StringParser", base_is<StringParser>},
        {"TileMap", base_is<TileMap>},
        {"WindowControl", base_is<WindowControl>},
        {"EditObject", base_is<EditObject>},
        {"Text", base_is<Text>},
        {"SurfaceObject", base_is<SurfaceObject>},
        {"ArrayObject", base_is<ArrayObject>},
        {"SteamObject", base_is<SteamObject>},
        {"TuvoObject", base_is<TuvoObject>},
    };
    auto it = tests.find(base);
    return it != tests.end() && it->second(obj);
}

class GeneratedObjects : public SceneTest
{
protected:
    std::vector<FrameObject *> made;

    void SetUp() override
    {
        SceneTest::SetUp();
        frame.timer_mul = 1.0f;
    }
    void TearDown() override
    {
        for (FrameObject *obj : made)
            obj->dealloc();
        made.clear();
        frame.timer_mul = 1.0f;
        SceneTest::TearDown();
    }
    // A factory's object, released by the fixture unless added to the frame.
    template <class T = FrameObject> T *make(ObjectCreator create, int x = 0, int y = 0)
    {
        FrameObject *obj = create(x, y);
        made.push_back(obj);
        return static_cast<T *>(obj);
    }
    Active *add(ObjectCreator create, int layer = 0)
    {
        FrameObject *obj = create(10, 10);
        frame.add_object(obj, layer);
        return static_cast<Active *>(obj);
    }
    // Each row's factory makes its type with its id, name and position, from
    // its base's pool, outside the frame.
    void check_identity(const TypeRow &row)
    {
        SCOPED_TRACE(row.name);
        size_t live = live_in_pool(row.base);
        FrameObject *obj = row.create(-7, 13);
        EXPECT_EQ(live_in_pool(row.base), live + 1) << "slot from the base's pool";
        EXPECT_TRUE(is_base(obj, row.base));
        EXPECT_EQ(obj->type_id, row.type_id);
        EXPECT_EQ(obj->get_name(), row.name);
        EXPECT_EQ(obj->x, -7);
        EXPECT_EQ(obj->y, 13);
        EXPECT_EQ(obj->layer, nullptr) << "the caller adds it to the frame";
        EXPECT_EQ(frame.instances[row.type_id].items.size(), 1u) << "in no list";
        obj->dealloc();
    }
};

// The start state of an animated type as its entry gives it.
struct StartRow {
    const char *what;
    ObjectCreator create;
    bool visible;
    bool box;
    int animation, forced, current;
    BaseColor blend;
    std::map<char, double> values;
    std::map<char, std::string> strings;
    int direction = 0;
};

inline void check_start(const StartRow &row)
{
    SCOPED_TRACE(row.what);
    Active *a = static_cast<Active *>(row.create(0, 0));
    EXPECT_EQ(bool(a->flags & VISIBLE), row.visible);
    EXPECT_EQ(bool(a->collision.flags & BOX_COLLISION), row.box);
    EXPECT_EQ(a->collision.type, row.box ? SPRITE_BOX_COLLISION : SPRITE_COLLISION);
    EXPECT_EQ(int(a->animation), row.animation);
    EXPECT_EQ(int(int8_t(a->forced_animation)), row.forced);
    EXPECT_EQ(int(a->current_animation), row.current);
    EXPECT_EQ(a->get_direction(), row.direction);
    EXPECT_TRUE(a->active_flags & TRANSPARENT) << "always blend";
    EXPECT_EQ(a->blend_color.r, row.blend.r);
    EXPECT_EQ(a->blend_color.g, row.blend.g);
    EXPECT_EQ(a->blend_color.b, row.blend.b);
    EXPECT_EQ(a->blend_color.a, row.blend.a);
    if (a->alterables == nullptr) {
        ADD_FAILURE() << "no alterable record";
        a->dealloc();
        return;
    }
    for (int i = 0; i < 26; i++) {
        auto it = row.values.find(char('A' + i));
        EXPECT_EQ(a->alterables->values[i], it == row.values.end() ? 0.0 : it->second)
            << "value " << char('A' + i);
    }
    for (int i = 0; i < 10; i++) {
        auto it = row.strings.find(char('A' + i));
        EXPECT_EQ(a->alterables->strings.values[i],
                  it == row.strings.end() ? std::string() : it->second)
            << "string " << char('A' + i);
    }
    EXPECT_EQ(a->alterables->flags, 0u);
    a->dealloc();
}

// Which authored direction each slot of an animation holds; -1 null.
inline std::vector<int> slots(const Animations &table, int anim)
{
    std::vector<int> out;
    for (Direction *d : table.items[anim]->dirs)
        out.push_back(d == nullptr ? -1 : d->index);
    return out;
}

// Slots from ranges: {{first, last}, direction}, -1 for null.
inline std::vector<int>
expect_slots(std::initializer_list<std::pair<std::pair<int, int>, int>> ranges)
{
    std::vector<int> out(32, -2);
    for (auto &r : ranges)
        for (int d = r.first.first; d <= r.first.second; d++)
            out[d] = r.second;
    return out;
}

// The image ids of a direction's frames; -1 for a slot not filled.
inline std::vector<int> frame_ids(const Animations &table, int anim, int dir)
{
    std::vector<int> out;
    Direction *d = table.items[anim]->dirs[dir];
    for (int i = 0; i < d->frame_count; i++)
        out.push_back(d->frames[i] == nullptr ? -1 : d->frames[i]->id);
    return out;
}

const BaseColor white(255, 255, 255, 255);
const std::map<char, double> level_values = {{'C', -1}, {'F', 4}, {'M', -1},
                                             {'O', 10}, {'S', 4}, {'U', -1}};
const std::map<char, std::string> undefined3 = {
    {'A', "undefined"}, {'B', "undefined"}, {'C', "undefined"}};

} // namespace objecttest

#endif
