// The frame harness of the loop-body tests: the generated frame set up as the
// game starts it (its data holders, parsers, palette, text extension and log
// list all there, the palette with an image of the test's pixels on request), the group flags put back afterwards, objects of the
// generated types made on a layer, and a loop run the way its starting event
// runs it after selecting every instance.
#ifndef WUVOLO_SHEETTEST_H
#define WUVOLO_SHEETTEST_H

#include "base/scenetest.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "image.h"
#include "objects/active.h"
#include "selection.h"

#include <cstdlib>

class SheetTest : public SceneTest
{
protected:
    SavedGroups saved_groups;
    Image palette_image;
    Image *saved_palette_image = nullptr;

    void SetUp() override
    {
        SceneTest::SetUp();
        frame.on_frame_1_init();
    }
    void TearDown() override
    {
        if (palette_image.pixels != nullptr)
            static_cast<Active *>(holder(TYPE_DATACOLOURS_74))->image = saved_palette_image;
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
    // Gives the palette holder an 8 x 8 image of black pixels to colour in.
    void use_test_palette()
    {
        palette_image.width = palette_image.height = 8;
        palette_image.pixels = static_cast<unsigned char *>(calloc(8 * 8, 4));
        Active *palette = static_cast<Active *>(holder(TYPE_DATACOLOURS_74));
        saved_palette_image = palette->image;
        palette->image = &palette_image;
    }
    void set_palette_pixel(int x, int y, int r, int g, int b)
    {
        unsigned char *p = palette_image.pixels + (y * 8 + x) * 4;
        p[0] = (unsigned char)r;
        p[1] = (unsigned char)g;
        p[2] = (unsigned char)b;
        p[3] = 255;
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
