// What the catalogue tests share: a scene fixture that releases the objects
// its factories made, and readers of a type's direction slots and frames.
#ifndef WUVOLO_OBJECTTEST_H
#define WUVOLO_OBJECTTEST_H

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

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One generated type as the catalogue gives it.
struct TypeRow {
    ObjectCreator create;
    int type_id;
    const char *name;
    const char *base;
};

// A runtime base class by name: its pool's live slots and a class test.
struct BaseClass {
    const char *name;
    size_t (*live)();
    bool (*is)(FrameObject *);
};

template <class B> BaseClass base_class(const char *name)
{
    return {name, [] { return B::pool.live_count(); },
            [](FrameObject *obj) { return dynamic_cast<B *>(obj) != nullptr; }};
}

inline const BaseClass *find_base(const char *name)
{
    static const BaseClass bases[] = {
        base_class<Active>("Active"),
        base_class<ArrayObject>("ArrayObject"),
        base_class<EditObject>("EditObject"),
        base_class<INI>("INI"),
        base_class<ListObject>("ListObject"),
        base_class<SteamObject>("SteamObject"),
        base_class<StringParser>("StringParser"),
        base_class<SurfaceObject>("SurfaceObject"),
        base_class<Text>("Text"),
        base_class<TileMap>("TileMap"),
        base_class<TuvoObject>("TuvoObject"),
        base_class<WindowControl>("WindowControl"),
    };
    for (const BaseClass &b : bases)
        if (std::strcmp(b.name, name) == 0)
            return &b;
    return nullptr;
}

class ObjectTypes : public SceneTest
{
protected:
    std::vector<FrameObject *> made;

    void SetUp() override
    {
        SceneTest::SetUp();
        use_sheet_walk();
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
    // Each row's factory: its type id (rising from first_id without a gap),
    // authored name, base class and pool, the position as given, and no
    // place in the frame yet.
    void expect_types(const TypeRow *rows, size_t count, int first_id)
    {
        for (size_t i = 0; i < count; i++) {
            const TypeRow &row = rows[i];
            SCOPED_TRACE(row.name);
            EXPECT_EQ(row.type_id, first_id + int(i)) << "type ids in handle order";
            const BaseClass *base = find_base(row.base);
            ASSERT_NE(base, nullptr) << row.base;
            size_t live = base->live();
            FrameObject *obj = make<FrameObject>(row.create, -7, 13);
            EXPECT_EQ(base->live(), live + 1) << "slot from the base's pool";
            EXPECT_TRUE(base->is(obj));
            EXPECT_EQ(obj->type_id, row.type_id);
            EXPECT_EQ(obj->get_name(), row.name);
            EXPECT_EQ(obj->x, -7);
            EXPECT_EQ(obj->y, 13);
            EXPECT_EQ(obj->layer, nullptr) << "the caller adds it to the frame";
            EXPECT_EQ(frame.instances[row.type_id].items.size(), 1u) << "in no list";
        }
    }
};

// Exactly the given values and strings; every other one 0 or empty, flags 0.
inline void expect_alterables(const Alterables *record, const std::map<char, double> &values,
                              const std::map<char, std::string> &strings)
{
    ASSERT_NE(record, nullptr);
    for (int i = 0; i < 26; i++) {
        auto it = values.find(char('A' + i));
        EXPECT_EQ(record->values[i], it == values.end() ? 0.0 : it->second)
            << "value " << char('A' + i);
    }
    for (int i = 0; i < 10; i++) {
        auto it = strings.find(char('A' + i));
        EXPECT_EQ(record->string(i), it == strings.end() ? std::string() : it->second)
            << "string " << char('A' + i);
    }
    EXPECT_EQ(record->flags, 0u);
}

// Which authored direction each slot of an animation holds; -1 null.
inline std::vector<int> slots(const Animations &table, int anim)
{
    std::vector<int> out;
    for (Direction *d : table.items[anim]->dirs)
        out.push_back(d == nullptr ? -1 : d->index);
    return out;
}

// 32 slots from ranges of directions: {{first, last}, record}.
inline std::vector<int>
expect_slots(std::initializer_list<std::pair<std::pair<int, int>, int>> ranges)
{
    std::vector<int> out(32, -2);
    for (auto &r : ranges)
        for (int d = r.first.first; d <= r.first.second; d++)
            out[d] = r.second;
    return out;
}

// The image ids of a direction's frames; -1 for a frame not fetched.
inline std::vector<int> frame_ids(const Animations &table, int anim, int dir)
{
    std::vector<int> out;
    Direction *d = table.items[anim]->dirs[dir];
    for (int i = 0; i < d->frame_count; i++)
        out.push_back(d->frames[i] == nullptr ? -1 : d->frames[i]->id);
    return out;
}

#endif
