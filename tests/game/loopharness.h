// A frame for driving the sheet's for-each bodies: the generated frame set
// up with its initial objects and qualifier lists, the comma parser given
// its delimiter as the start events give it, an 8 x 8 palette image of
// known pixels on the palette object, and the stand-in game scripts.
// Loops are started as their starting events start them: narrow a
// selection, then Frames::for_each.
#ifndef WUVOLO_LOOPHARNESS_H
#define WUVOLO_LOOPHARNESS_H

#include "base/scenetest.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "image.h"
#include "objects/active.h"
#include "selection.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// Keeps in the selection chain only the instances that pass, after
// selecting all.
template <class Keep> void select_where(ObjectList &list, Keep keep)
{
    select_all(list);
    narrow(list, keep);
}

template <class Keep> void select_where(QualifierList &group, Keep keep)
{
    for (int n = 0; n < group.count; n++)
        select_where(*group.lists[n], keep);
}

inline bool everything(FrameObject *)
{
    return true;
}

// The palette's pixel (x, y): red 16x + 1, green 16y + 2, blue 200 + x + y,
// alpha 255. Cell (2, 5) is (33, 82, 207), cell (0, 3) (1, 50, 203).
inline BaseColor palette_pixel(int x, int y)
{
    return BaseColor(uint8_t(16 * x + 1), uint8_t(16 * y + 2), uint8_t(200 + x + y), 255);
}

namespace sheet
{
// The editor's record of the maps it read and wrote (game/editor/editor.h,
// which clashes with play.h that tests of play include beside this).
void forget_known_maps();
} // namespace sheet

class LoopFrame : public SceneTest
{
protected:
    ScriptFixture scripts;
    SavedGroups saved_groups;
    Image *palette = nullptr;
    Active *colours = nullptr;
    Image *saved_colour_image = nullptr;

    void SetUp() override
    {
        SceneTest::SetUp();
        frame.on_frame_1_init();
        sheet::comma_parser(&frame)->add_delimiter(",");
        palette = new Image();
        palette->width = palette->height = 8;
        palette->pixels = static_cast<unsigned char *>(std::malloc(8 * 8 * 4));
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                BaseColor c = palette_pixel(x, y);
                unsigned char *p = palette->pixels + (y * 8 + x) * 4;
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        colours = static_cast<Active *>(sheet::last(&frame, TYPE_DATACOLOURS_74));
        saved_colour_image = colours->image;
        colours->image = palette;
    }
    void TearDown() override
    {
        colours->image = saved_colour_image;
        delete palette;
        sheet::forget_known_maps();
        SceneTest::TearDown();
    }
    void set_groups(bool editor, bool play, bool title)
    {
        frame.group_editor = editor;
        frame.group_play = play;
        frame.group_title = title;
    }
    // A new instance added to layer 1.
    FrameObject *make(FrameObject *(*create)(int, int), int x = 0, int y = 0, int layer = 1)
    {
        return frame.add_object(create(x, y), layer);
    }
    // The data holder's last instance.
    FrameObject *data(int type) { return sheet::last(&frame, type); }
};

// Runs a group as a script-callable function's entry point does, between
// the bridge's save and restore of its queues.
template <class Group> int run_group(Group group)
{
    LuaObject::SaveState state;
    LuaObject::pre_func_call(&state);
    group();
    return LuaObject::post_func_call(&state);
}

// A stand-in for the group of a script-callable function that is built
// elsewhere: it narrows the selection and starts the loop as that group's
// starting event does. The real entry is put back when the stand-in goes.
class StandIn
{
public:
    StandIn(const std::string &name, int (*stand_in)(lua_State *), int (*real)(lua_State *))
        : name(name), real(real)
    {
        LuaObject::add_function(name, stand_in);
    }
    ~StandIn() { LuaObject::add_function(name, real); }
    StandIn(const StandIn &) = delete;
    StandIn &operator=(const StandIn &) = delete;

private:
    std::string name;
    int (*real)(lua_State *);
};

// Whether a loop was started once since its state was marked as not
// running: a run of count 1 leaves it running at index 1.
inline bool started_once(const Frames &f, FastLoop l)
{
    return f.fast_loops[l].running && f.fast_loops[l].index == 1;
}

// Those of the watched loops that were started once, in the watched order.
inline std::vector<FastLoop> started_once_among(const Frames &f,
                                                const std::vector<FastLoop> &watched)
{
    std::vector<FastLoop> out;
    for (FastLoop l : watched)
        if (started_once(f, l))
            out.push_back(l);
    return out;
}

inline bool same_colour(BaseColor a, BaseColor b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

#define EXPECT_COLOUR(obj, r_, g_, b_, a_)                                                  \
    do {                                                                                   \
        const BaseColor c_ = (obj)->blend_color;                                           \
        EXPECT_TRUE(same_colour(c_, BaseColor(r_, g_, b_, a_)))                            \
            << int(c_.r) << "," << int(c_.g) << "," << int(c_.b) << "," << int(c_.a);      \
    } while (0)

#endif
