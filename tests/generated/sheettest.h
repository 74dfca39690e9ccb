// The frame harness of the loop-body tests: the generated frame set up as the
// game starts it (its data holders, parsers, palette, text extension and log
// list all there), the group flags put back afterwards, objects of the
// generated types made on a layer, and a loop run the way its starting event
// runs it after selecting every instance.
#ifndef WUVOLO_SHEETTEST_H
#define WUVOLO_SHEETTEST_H

#include "base/scenetest.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "selection.h"

class SheetTest : public SceneTest
{
protected:
    uint8_t saved_groups[GROUP_COUNT] = {};

    void SetUp() override
    {
        SceneTest::SetUp();
        uint8_t *g = &frame.group_editor;
        std::copy(g, g + GROUP_COUNT, saved_groups);
        frame.on_frame_1_init();
    }
    void TearDown() override
    {
        std::copy(saved_groups, saved_groups + GROUP_COUNT, &frame.group_editor);
        SceneTest::TearDown();
    }
    void set_groups(bool editor, bool play, bool title)
    {
        frame.group_editor = editor;
        frame.group_play = play;
        frame.group_title = title;
    }
    template <class T = FrameObject>
    T *make(FrameObject *(*create)(int, int), int x, int y, int layer = 1)
    {
        return static_cast<T *>(frame.add_object(create(x, y), layer));
    }
    // The last instance of a type: the data holder events read.
    FrameObject *holder(int type) { return frame.instances[type].back; }
    void run_over_all(int type, FrameObject *&slot, void (Frames::*body)())
    {
        select_all(frame.instances[type]);
        frame.for_each(frame.instances[type], slot, body);
    }
    void run_over_all(QualifierList &list, FrameObject *&slot, void (Frames::*body)())
    {
        list.clear_selection();
        frame.for_each(list, slot, body);
    }
};

#endif
