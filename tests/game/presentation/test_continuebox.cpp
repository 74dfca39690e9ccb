// The main menu's continue box through its events in sheet order: shown
// while "continue" is selected, filled once per showing from the settings
// file, placed beside the button with the scripts' texts on it, emptied and
// parked when it goes, and its disabled switch undone while it shows. The
// drawn box on the sample is checked in test_sheet_sample.
#include "game/loopharness.h"

#include "game/menus/menus.h"
#include "objects/ini.h"

#include <string>

using namespace sheet;

namespace
{

class ContinueBox : public LoopFrame
{
protected:
    FrameObject *box = nullptr, *icon = nullptr, *button = nullptr;

    void SetUp() override
    {
        LoopFrame::SetUp();
        box = data(TYPE_CONTINUEBOX_369);
        icon = data(TYPE_CONTINUEICON_370);
        button = make(create_editoreditorbutton_206, 300, 200);
        set_string(button, A, "continue");
        button->set_visible(true);
        menu("main");
        ScriptFixture::reset();
    }
    void menu(const char *name) { set_string(data(TYPE_DATAEDITOR_194), C, name); }
    void select(const char *name) { set_string(data(TYPE_DATAEDITOR2_241), C, name); }
    void save(const std::string &group, const std::string &item, const std::string &v)
    {
        settings_ini(&frame)->set_string(group, item, v);
    }
    void pass()
    {
        for (auto event : {&Frames::event_func_2916, &Frames::event_func_2917,
                           &Frames::event_func_2918, &Frames::event_func_2919,
                           &Frames::event_func_2920, &Frames::event_func_2921,
                           &Frames::event_func_2922, &Frames::event_func_2923,
                           &Frames::event_func_2924, &Frames::event_func_2925,
                           &Frames::event_func_2926, &Frames::event_func_2927,
                           &Frames::event_func_2928, &Frames::event_func_2929,
                           &Frames::event_func_2930})
            (frame.*event)();
    }
    bool shown(FrameObject *o) { return (o->flags & VISIBLE) != 0; }
    int calls() { return count_of(ScriptFixture::record(), "continuetext("); }
    static int count_of(const std::string &all, const std::string &what)
    {
        int n = 0;
        for (size_t p = all.find(what); p != std::string::npos; p = all.find(what, p + 1))
            n++;
        return n;
    }
    // A text of the box as the scripts make one, with its offsets.
    FrameObject *box_text(double dx, double dy)
    {
        FrameObject *t = make(create_hudcustomtext_319);
        set_string(t, B, "ContinueText");
        set_value(t, H, dx);
        set_value(t, I, dy);
        return t;
    }
    FrameObject *box_letter(double dx, double dy)
    {
        FrameObject *l = make(create_letter_49);
        set_string(l, A, "ContinueText");
        set_value(l, D, dx);
        set_value(l, E, dy);
        return l;
    }
};

TEST_F(ContinueBox, TheSaveIsReadAndTheScriptCalledOncePerShowing)
{
    save("savegame", "slot", "3");
    save("savegame", "world", "w");
    save("slotnames", "3", "Third");
    select("continue");
    pass();
    ASSERT_TRUE(shown(box));
    EXPECT_EQ(value(box, A), 1.0);
    EXPECT_EQ(value(box, B), 3.0);
    EXPECT_EQ(string(box, A), "w");
    EXPECT_EQ(string(box, B), "Third");
    ASSERT_EQ(calls(), 1);
    EXPECT_EQ(ScriptFixture::raw_arg(1, 1), handle(box));
    EXPECT_EQ(ScriptFixture::raw_arg(1, 2), handle(icon));
    // No icon file: the icon is not put on the box while it fills.
    EXPECT_EQ(value(icon, A), 0.0);
    EXPECT_EQ(frame_x(icon), -240);
    EXPECT_EQ(frame_y(icon), -36);

    // Beside the button: 12 pixels right of its box, at its height.
    EXPECT_EQ(frame_x(box), button->get_box_index(2) + 12);
    EXPECT_EQ(frame_y(box), 200);
    FrameObject *text = box_text(40.7, 9.5);
    FrameObject *letter = box_letter(-3.5, 2);
    FrameObject *other = make(create_hudcustomtext_319);
    for (int i = 0; i < 5; i++)
        pass();
    EXPECT_EQ(calls(), 1) << "nothing is reread while it stays shown";
    EXPECT_EQ(frame_x(text), int(frame_x(box) + 40.7));
    EXPECT_EQ(frame_y(text), int(frame_y(box) + 9.5));
    EXPECT_EQ(frame_x(letter), int(frame_x(box) - 3.5));
    EXPECT_EQ(frame_y(letter), frame_y(box) + 2);

    // Off the button: hidden where the hide puts it, its texts gone.
    select("start");
    pass();
    EXPECT_FALSE(shown(box));
    EXPECT_EQ(frame_x(box), 247);
    EXPECT_EQ(frame_y(box), -78);
    EXPECT_EQ(value(box, A), 0.0);
    EXPECT_TRUE(text->flags & DESTROYING);
    EXPECT_TRUE(letter->flags & DESTROYING);
    EXPECT_FALSE(other->flags & DESTROYING) << "an untagged text stays";

    // Back on it: filled afresh; without a save, slot 0 and item "0".
    settings_ini(&frame)->delete_group("savegame");
    save("slotnames", "0", "Zero");
    select("continue");
    pass();
    EXPECT_EQ(calls(), 2);
    EXPECT_EQ(value(box, B), 0.0);
    EXPECT_EQ(string(box, A), "");
    EXPECT_EQ(string(box, B), "Zero");
}

TEST_F(ContinueBox, LeavingTheMainMenuEmptiesTheBoxAndTheParkingHidesIt)
{
    select("continue");
    pass();
    ASSERT_TRUE(shown(box));
    FrameObject *text = box_text(0, 0);
    menu("settings");
    pass();
    EXPECT_FALSE(shown(box));
    EXPECT_EQ(value(box, A), 0.0);
    EXPECT_TRUE(text->flags & DESTROYING);
    EXPECT_EQ(frame_x(box), 247) << "hidden by the first event of the pass";

    // A box shown off the main menu (the scripts may) is parked with the
    // icon by the pass's last check.
    box->set_visible(true);
    icon->set_visible(true);
    frame.event_func_2929();
    EXPECT_FALSE(shown(box));
    EXPECT_FALSE(shown(icon));
    EXPECT_EQ(frame_x(box), 163);
    EXPECT_EQ(frame_y(box), -191);
    EXPECT_EQ(frame_x(icon), 163);
    EXPECT_EQ(frame_y(icon), -191);
}

TEST_F(ContinueBox, TheDisabledSwitchIsUndoneOnceTheBoxShowsFilled)
{
    set_value(box, M, 1.0);
    select("start");
    pass();
    EXPECT_EQ(value(box, M), 1.0) << "hidden: left as the scripts set it";
    const BaseColor before = box->blend_color;
    select("continue");
    pass();
    EXPECT_EQ(value(box, M), 0.0);
    const BaseColor want = palette_pixel(3, 2);
    EXPECT_EQ(box->blend_color.r, want.r);
    EXPECT_EQ(box->blend_color.g, want.g);
    EXPECT_EQ(box->blend_color.b, want.b);
    EXPECT_EQ(box->blend_color.a, before.a) << "its own alpha kept";
}

} // namespace
