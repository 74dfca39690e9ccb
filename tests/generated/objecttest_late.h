// What the tests of the later generated types add to objecttest.h: an
// identity check by row, the start-state check of an animated type, and
// readers of the static tables.
#ifndef WUVOLO_OBJECTTEST_LATE_H
#define WUVOLO_OBJECTTEST_LATE_H

#include "objecttest.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace objecttest
{

using ::TypeRow;

inline size_t live_in_pool(const std::string &base)
{
    const BaseClass *b = find_base(base.c_str());
    if (b == nullptr) {
        ADD_FAILURE() << "no pool " << base;
        return 0;
    }
    return b->live();
}

inline bool is_base(FrameObject *obj, const std::string &base)
{
    const BaseClass *b = find_base(base.c_str());
    return b != nullptr && b->is(obj);
}

// The first half's fixture, with the identity check of this half's rows.
class GeneratedObjects : public ::ObjectTypes
{
protected:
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
    expect_alterables(a->alterables, row.values, row.strings);
    a->dealloc();
}

const BaseColor white(255, 255, 255, 255);
const std::map<char, double> level_values = {{'C', -1}, {'F', 4}, {'M', -1},
                                             {'O', 10}, {'S', 4}, {'U', -1}};
const std::map<char, std::string> undefined3 = {
    {'A', "undefined"}, {'B', "undefined"}, {'C', "undefined"}};

} // namespace objecttest

#endif
