// The script-callable functions of menu buttons, called from the scripts:
// look-ups by name and group, clicks, disabling with the colours given back,
// button icons, grid cells, the page state of paged menus, the menu cursor,
// control hints and debug lines.
#include "game/loopharness.h"

#include "objects/listext.h"

#include <string>
#include <vector>

using namespace sheet;

namespace
{

class MenuButtons : public LoopFrame
{
protected:
    FrameObject *button(FrameObject *(*create)(int, int), const char *name,
                        const char *group = "")
    {
        FrameObject *b = make(create);
        set_string(b, A, name);
        set_string(b, B, group);
        return b;
    }
    static std::string call(const std::string &name, const std::vector<ScriptArg> &args)
    {
        return ScriptFixture::call(name, args);
    }
    static std::string h(FrameObject *obj) { return ScriptFixture::float_text(handle(obj)); }
    int count(int type) { return int(frame.instances[type].size()); }
};

struct Row {
    const char *function;
    std::vector<ScriptArg> args;
    std::string want;
};

TEST_F(MenuButtons, LookUpsAnswerByNameGroupAndClick)
{
    FrameObject *letters = button(create_editorletterbutton_198, "play", "menu");
    FrameObject *older = button(create_editoreditorbutton_206, "play", "menu");
    FrameObject *newer = button(create_editoreditorbutton_206, "play", "side");
    FrameObject *edge = button(create_editorbuttonuledge_243, "play", "menu");
    button(create_editoreditorbutton_206, "", "unnamed");
    FrameObject *gone = button(create_editoreditorbutton_206, "play", "menu");
    gone->destroy();
    FrameObject *tile1 = button(create_editorobjlistbutton_320, "tile");
    FrameObject *tile2 = button(create_editorobjlistbutton_320, "tile");
    const double clicks[] = {1.0, 0.5, 0.0, -1.0};
    const char *names[] = {"go", "half", "idle", "negative"};
    for (int i = 0; i < 4; i++)
        set_value(button(create_editoreditorbutton_206, names[i]), N, clicks[i]);
    // The objlist button's N says nothing about clicks.
    set_value(tile1, N, 1.0);

    const std::string play = "{" + h(letters) + "," + h(newer) + "," + h(older) + "}";
    const Row rows[] = {
        // Type by type in the list's order, newest first; no edge pieces.
        {"KS_getbutton", {"play"}, play},
        {"KS_getbutton", {""}, "{}"},
        {"KS_getbutton", {"none"}, "{}"},
        {"KS_getbuttongroup", {"menu"}, "{" + h(letters) + "," + h(older) + "," + h(edge) + "}"},
        {"KS_getbuttongroup", {"side"}, "{" + h(newer) + "}"},
        {"KS_getbuttongroup", {"Menu"}, "{}"},
        {"KS_getobjbuttonid", {"tile"}, h(tile2) + " 0"},
        {"KS_getobjbuttonid", {"none"}, "0"},
        {"KS_buttonclicked", {"go"}, "true false"},
        {"KS_buttonclicked", {"half"}, "true false"},
        {"KS_buttonclicked", {"idle"}, "false"},
        {"KS_buttonclicked", {"negative"}, "false"},
        {"KS_buttonclicked", {"tile"}, "false"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(call(r.function, r.args), r.want) << r.function;
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(MenuButtons, DisablingSetsTheStateOfShownButtonsAndEnablingGivesTheirColourBack)
{
    FrameObject *a = button(create_editoreditorbutton_206, "save");
    set_string(a, D, "2,5");
    FrameObject *b = button(create_editorspritebutton_215, "save");
    FrameObject *hidden = button(create_editoreditorbutton_206, "save");
    set_string(hidden, D, "2,5");
    hidden->set_visible(false);
    FrameObject *other = button(create_editorhotbarbutton_351, "quit");
    set_string(other, D, "7,7");
    FrameObject *all[] = {a, b, hidden, other};
    for (FrameObject *o : all) {
        set_value(o, M, 5.0);
        o->blend_color = BaseColor(9, 9, 9, 100);
    }
    const BaseColor grey(9, 9, 9, 100);
    // Cells worked out from the palette's pixels: (2, 5), (0, 0), (7, 7).
    const BaseColor cell25(33, 82, 207, 100), cell00(1, 2, 200, 100), cell77(113, 114, 214, 100);

    struct Step {
        const char *function;
        std::vector<ScriptArg> args;
        double m[4];
        BaseColor colour[4];
    } steps[] = {
        {"KS_disablebutton", {"save", 1}, {1, 1, 5, 5}, {grey, grey, grey, grey}},
        {"KS_disablebutton", {"save", 2.5}, {2.5, 2.5, 5, 5}, {grey, grey, grey, grey}},
        {"KS_disablebutton", {"save", 0}, {0, 0, 5, 5}, {cell25, cell00, grey, grey}},
        {"KS_disablebutton", {"none", 0}, {5, 5, 5, 5}, {grey, grey, grey, grey}},
        {"KS_disablebuttons", {3}, {3, 3, 5, 3}, {grey, grey, grey, grey}},
        {"KS_disablebuttons", {0}, {0, 0, 5, 0}, {cell25, cell00, grey, cell77}},
    };
    for (const Step &s : steps) {
        for (FrameObject *o : all) {
            set_value(o, M, 5.0);
            o->blend_color = grey;
        }
        EXPECT_EQ(call(s.function, s.args), "");
        for (int i = 0; i < 4; i++) {
            SCOPED_TRACE(std::string(s.function) + " button " + std::to_string(i));
            EXPECT_EQ(value(all[i], M), s.m[i]);
            EXPECT_TRUE(same_colour(all[i]->blend_color, s.colour[i]))
                << int(all[i]->blend_color.r) << "," << int(all[i]->blend_color.g) << ","
                << int(all[i]->blend_color.b);
        }
    }
}

TEST_F(MenuButtons, RemovingAButtonByNameLeavesHiddenOnesAndOtherNames)
{
    // The continue box starts hidden.
    FrameObject *play = button(create_continuebox_369, "play");
    play->set_visible(true);
    FrameObject *letter = make(create_letter_49);
    set_value(letter, A, handle(play));
    FrameObject *hidden = button(create_editoreditorbutton_206, "play");
    hidden->set_visible(false);
    FrameObject *quit = button(create_editoreditorbutton_206, "quit");
    // Not pressable: only list-8 buttons go.
    FrameObject *slider = button(create_editorslider_226, "play");
    EXPECT_EQ(call("KS_removebutton", {"play"}), "");
    EXPECT_TRUE(play->flags & DESTROYING);
    EXPECT_TRUE(letter->flags & DESTROYING);
    EXPECT_FALSE(hidden->flags & DESTROYING);
    EXPECT_FALSE(quit->flags & DESTROYING);
    EXPECT_FALSE(slider->flags & DESTROYING);
}

TEST_F(MenuButtons, AButtonIconSitsOnItsOwnerAndShowsTheFrameItIsGiven)
{
    frame.layers[2].x = 30;
    frame.layers[2].y = -10;
    FrameObject *owner = make(create_editoreditorbutton_206, 70, 60, 2); // frame (100, 50)
    FrameObject *stranger = make(create_editoreditorbutton_206);
    const int icons = count(TYPE_EDITOREBUTTONICON_345);

    Active *icon = nullptr;
    {
        const std::string got = call("KS_buttonicon", {owner, 5.75, "gear"});
        ASSERT_EQ(count(TYPE_EDITOREBUTTONICON_345), icons + 1);
        icon = static_cast<Active *>(last(&frame, TYPE_EDITOREBUTTONICON_345));
        EXPECT_EQ(got, h(icon));
    }
    EXPECT_EQ(value(icon, A), handle(owner));
    EXPECT_EQ(value(icon, D), 5.75);
    EXPECT_EQ(string(icon, A), "gear");
    EXPECT_EQ(icon->forced_frame, 5);
    EXPECT_EQ(icon->layer, &frame.layers[1]);
    EXPECT_EQ(frame_x(icon), 100);
    EXPECT_EQ(frame_y(icon), 50);
    EXPECT_EQ(value(icon, E), 100.0);
    EXPECT_EQ(value(icon, F), 50.0);
    EXPECT_EQ(frame.layers[1].instances.front(), icon);

    // No owner: nothing made, nothing answered.
    FrameObject *dead = make(create_editoreditorbutton_206);
    const double dead_handle = handle(dead);
    dead->destroy();
    frame.clean_instances();
    for (double none : {0.0, -1.0, dead_handle, 12345.0})
        EXPECT_EQ(call("KS_buttonicon", {none, 1, "x"}), "") << none;
    EXPECT_EQ(count(TYPE_EDITOREBUTTONICON_345), icons + 1);

    Active *foreign = static_cast<Active *>(make(create_editorebuttonicon_345));
    set_value(foreign, A, handle(stranger));
    set_value(foreign, D, 1.0);
    EXPECT_EQ(call("KS_updatebuttonicon", {owner, 9}), "");
    EXPECT_EQ(value(icon, D), 9.0);
    EXPECT_EQ(icon->forced_frame, 9);
    EXPECT_EQ(value(foreign, D), 1.0);
}

TEST_F(MenuButtons, AGridCellIsWrittenOnTheObjectAHandleNames)
{
    FrameObject *b = make(create_editorlevelbutton_203);
    set_value(b, G, 1.0);
    EXPECT_EQ(call("KS_setbuttongrid", {b, 3, 4.5, "cell"}), "");
    EXPECT_EQ(value(b, G), 3.0);
    EXPECT_EQ(value(b, H), 4.5);
    EXPECT_EQ(string(b, E), "cell");
    for (double none : {0.0, -1.0, 99.0})
        EXPECT_EQ(call("KS_setbuttongrid", {none, 7, 7, "x"}), "");
    EXPECT_EQ(value(b, G), 3.0);
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(MenuButtons, APagedMenuKeepsItsPageUntilAnotherMenuIsShown)
{
    FrameObject *pages = data(TYPE_DATAEDITOR3_323);
    set_string(pages, D, "levels");
    set_value(pages, D, 3.0);
    struct Step {
        const char *menu;
        double page_before; // NaN: leave the page as it is
        std::string want;
        double page_after;
    } steps[] = {
        {"levels", NO_VALUE, "3", 3},
        {"worlds", NO_VALUE, "0", 0},
        {"worlds", 2.5, "f2.5", 2.5},
        {"Worlds", NO_VALUE, "0", 0},
    };
    for (const Step &s : steps) {
        if (s.page_before == s.page_before)
            set_value(pages, D, s.page_before);
        EXPECT_EQ(call("KS_setpagemenu", {s.menu}), s.want) << s.menu;
        EXPECT_EQ(string(pages, D), s.menu);
        EXPECT_EQ(value(pages, D), s.page_after) << s.menu;
    }
    // No level list has been fetched: no pages.
    set_value(data(TYPE_DATAGENERAL2_153), Z, 9.0);
    EXPECT_EQ(call("KS_getpagecount", {}), "0");
    EXPECT_EQ(value(data(TYPE_DATAGENERAL2_153), Z), 0.0);
}

TEST_F(MenuButtons, TheCursorShowsForOneAndHidesForZeroOnly)
{
    FrameObject *cursor = data(TYPE_INTROSELECTOR_193);
    cursor->set_visible(true);
    struct Step {
        double state;
        bool visible;
    } steps[] = {{0, false}, {2, false}, {1, true}, {-1, true}, {0.5, true}, {0, false}};
    for (const Step &s : steps) {
        call("KS_cursorvisible", {s.state});
        EXPECT_EQ((cursor->flags & VISIBLE) != 0, s.visible) << s.state;
    }

    set_value(cursor, A, 1.0);
    set_groups(false, false, true);
    call("KS_menuselector_hack", {4});
    EXPECT_EQ(value(cursor, A), 1.0) << "outside the play group";
    set_groups(false, true, false);
    call("KS_menuselector_hack", {4});
    EXPECT_EQ(value(cursor, A), 4.0);
}

TEST_F(MenuButtons, ControlHintsGoByGroupAndAlertsReachTheDebugList)
{
    FrameObject *two = make(create_controlicon_254);
    set_value(two, G, 2.0);
    FrameObject *three = make(create_controlicon_254);
    set_value(three, G, 3.0);
    call("KS_clearcontrolicons", {2});
    EXPECT_TRUE(two->flags & DESTROYING);
    EXPECT_FALSE(three->flags & DESTROYING);

    ListObject *debug = static_cast<ListObject *>(data(TYPE_DEBUGLIST_11));
    const size_t lines = debug->lines.size();
    call("KS_alert", {"hello"});
    call("KS_alert", {3});
    ASSERT_EQ(debug->lines.size(), lines + 2);
    EXPECT_EQ(debug->lines[lines], "A: hello");
    EXPECT_EQ(debug->lines[lines + 1], "A: 3.0");
}

} // namespace
