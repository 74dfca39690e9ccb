// The events only the event pass runs, driven through whole passes over the
// initialised frame: the debug list window and its keys, the input hold
// counter, the depth fixes of selectors, paths and level markers, and the
// editor-flair clean-up; and the bindings reading key and button cells that
// hold numbers beyond the int range, which the sanitizer build, where this
// runs too, would stop at if any reached a conversion to int.
#include "base/scenetest.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/scriptfixture.h"
#include "objects/active.h"
#include "objects/arrayext.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "run.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

enum Letter { B = 1, C = 2, D = 3, E = 4, I = 8, K = 10, L = 11, O = 14, Q = 16, S = 18, V = 21 };

const int TAB = 9, BACKSLASH = 92, DELETE = 127;

class PassOnly : public SceneTest
{
protected:
    SavedGroups saved_groups;
    // Every global the pass calls is there, so no pass opens an error dialog.
    ScriptFixture scripts;

    void SetUp() override
    {
        SceneTest::SetUp();
        frame.on_frame_1_init();
        GameManager::keyboard.clear();
    }
    void TearDown() override
    {
        GameManager::keyboard.clear();
        SceneTest::TearDown();
    }

    FrameObject *last(int type) { return frame.instances[type].back; }
    double &value(int type, Letter letter) { return last(type)->alterables->values[letter]; }
    ListObject *debug_list() { return static_cast<ListObject *>(last(TYPE_DEBUGLIST_11)); }
    bool shown(FrameObject *o)
    {
        return (o->flags & (VISIBLE | LAYER_VISIBLE)) == (VISIBLE | LAYER_VISIBLE);
    }
    // One tick's event pass with these keys going down in it.
    void pass(std::vector<int> keys = {})
    {
        GameManager::keyboard.clear();
        for (int k : keys)
            GameManager::keyboard.add(k);
        frame.handle_frame_1_events();
        GameManager::keyboard.clear();
    }
    void set_debug(int on)
    {
        static_cast<INI *>(last(TYPE_INISETTINGS_122))->set_value_int("settings", "debug", on);
    }
    FrameObject *backmost(FrameObject *o) { return o->layer->instances.back(); }
    FrameObject *frontmost(FrameObject *o)
    {
        Layer &layer = *o->layer;
        FrameObject *front = nullptr;
        for (FrameObject *p = layer.instances.back(); p != layer.instances.end(); p = p->next)
            front = p;
        return front;
    }
};

TEST_F(PassOnly, TabShowsTheDebugListInTheSameTickAndASecondTabHidesIt)
{
    set_debug(1);
    frame.group_editor = 0;
    pass();
    ListObject *list = debug_list();
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(shown(list)) << "starts hidden";

    pass({BACKSLASH});
    EXPECT_FALSE(shown(list)) << "backslash is the editor's key";
    pass({TAB});
    EXPECT_TRUE(shown(list));
    EXPECT_EQ(list->x, 11);
    EXPECT_EQ(list->y, 15);
    pass();
    EXPECT_TRUE(shown(list)) << "the flag holds between presses";
    pass({TAB});
    EXPECT_FALSE(shown(list));
    EXPECT_EQ(list->x, -219);
    EXPECT_EQ(list->y, 12);

    frame.group_editor = 1;
    pass({TAB});
    EXPECT_FALSE(shown(list)) << "Tab is the game's key";
    pass({BACKSLASH});
    EXPECT_TRUE(shown(list));
}

TEST_F(PassOnly, TheDebugKeysNeedTheDebugSetting)
{
    frame.group_editor = 0;
    for (int setting : {0, 2}) {
        set_debug(setting);
        pass({TAB});
        EXPECT_FALSE(shown(debug_list())) << "debug = " << setting;
    }
}

TEST_F(PassOnly, DeleteClearsTheDebugListAndItsSymbolsWhateverTheSetting)
{
    set_debug(0);
    debug_list()->add_line("one");
    debug_list()->add_line("two");
    FrameObject *extra = create_debugsymbol_157(5, 5);
    frame.add_object(extra, 0);
    ASSERT_EQ(frame.instances[TYPE_DEBUGSYMBOL_157].size(), 2u);
    pass();
    EXPECT_EQ(debug_list()->get_count(), 2) << "nothing without the key";
    pass({DELETE});
    EXPECT_EQ(debug_list()->get_count(), 0);
    const ObjectList &symbols = frame.instances[TYPE_DEBUGSYMBOL_157];
    for (size_t i = 1; i < symbols.items.size(); i++)
        EXPECT_TRUE(symbols.items[i].obj->flags & DESTROYING);
}

TEST_F(PassOnly, TheHoldCounterDropsOnlyBetweenZeroAndEightWithNoControlHeld)
{
    struct Case {
        double v;
        Letter held;
        double after;
    } cases[] = {
        {7.5, V, 0.0}, {0.5, V, 0.0}, {8.0, V, 8.0}, {8.5, V, 8.5}, {0.0, V, 0.0},
        {-1.0, V, -1.0}, {7.5, B, 7.5}, {7.5, C, 7.5}, {7.5, K, 7.5}, {7.5, L, 7.5},
        {7.5, E, 7.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("V " + std::to_string(c.v) + " held letter " + std::to_string(c.held));
        for (Letter l : {B, C, K, L})
            value(TYPE_DATACONTROLS_202, l) = 0.0;
        value(TYPE_DATACONTROLSEDITOR2_344, E) = 0.0;
        if (c.held == E)
            value(TYPE_DATACONTROLSEDITOR2_344, E) = 1.0;
        else if (c.held != V)
            value(TYPE_DATACONTROLS_202, c.held) = 1.0;
        value(TYPE_DATAGENERAL2_153, V) = c.v;
        frame.event_func_3605();
        EXPECT_EQ(value(TYPE_DATAGENERAL2_153, V), c.after);
    }
}

TEST_F(PassOnly, WithThePauseMenuShownTheSelectorsGoFrontThenBackInOnePass)
{
    FrameObject *selector = last(TYPE_EDITORSELECTOR_209);
    FrameObject *second = create_editorselector_209(0, 0);
    frame.add_object(second, selector->layer->index);
    FrameObject *pause = last(TYPE_PAUSEMENUBACKGROUND_125);
    ASSERT_NE(pause, nullptr);
    value(TYPE_DATAGENERAL_1, C) = 5.0;
    value(TYPE_DATAGENERAL3_225, S) = 0.0;

    pause->set_visible(false);
    pass();
    // Newest first to the front: the oldest ends frontmost.
    EXPECT_EQ(frontmost(selector), selector);
    pause->set_visible(true);
    pass();
    // Newest first to the back: the oldest ends backmost.
    EXPECT_EQ(backmost(selector), selector);
    EXPECT_EQ(backmost(selector)->next, second);
}

TEST_F(PassOnly, PathsHideAtStateZeroAndComeForwardAtFive)
{
    FrameObject *path = create_path_213(0, 0);
    frame.add_object(path, 1);
    FrameObject *later = create_hudprizecount_212(0, 0);
    frame.add_object(later, 1);
    value(TYPE_DATAGENERAL_1, C) = 5.0;
    // Keeps the object-list selector, which shares the layer, where it is.
    value(TYPE_DATAGENERAL3_225, S) = 1.0;
    // With the editor and play groups already on, neither mode switch acts
    // (the switch into play would clear the level, path and all).
    frame.group_editor = 1;
    frame.group_play = 1;
    pass();
    EXPECT_TRUE(shown(path));
    EXPECT_EQ(frontmost(path), path);
    value(TYPE_DATAGENERAL_1, C) = 0.0;
    pass();
    EXPECT_FALSE(shown(path));
}

TEST_F(PassOnly, DepthBucketsSendLowLevelMarkersBack)
{
    FrameObject *low = create_level_85(0, 0);
    FrameObject *nan_marker = create_level_85(0, 0);
    FrameObject *high = create_level_85(0, 0);
    for (FrameObject *o : {low, nan_marker, high})
        frame.add_object(o, 1);
    low->alterables->values[O] = 10.0;
    nan_marker->alterables->values[O] = std::nan("");
    high->alterables->values[O] = 10.5;
    // Depth-bucket mode is also the 3-D view, whose play events would call
    // the rules; this frame has none.
    frame.group_play = 0;
    value(TYPE_DATASPRITE_252, Q) = 0.0;
    pass();
    EXPECT_NE(backmost(low), low) << "only in depth-bucket mode";
    value(TYPE_DATASPRITE_252, Q) = 1.0;
    pass();
    EXPECT_EQ(backmost(low), low) << "a NaN or an O above 10 stays where it was";
}

TEST_F(PassOnly, AFlairWhoseFirstAnimationEndedIsDestroyed)
{
    Active *done = static_cast<Active *>(create_editorflair_364(0, 0));
    Active *running = static_cast<Active *>(create_editorflair_364(0, 0));
    frame.add_object(done, 1);
    frame.add_object(running, 1);
    done->finished_animation = 0;
    running->finished_animation = 255;
    pass();
    EXPECT_TRUE(done->flags & DESTROYING);
    EXPECT_FALSE(running->flags & DESTROYING);
}

TEST_F(PassOnly, BindingCellsBeyondTheIntRangeBindNothing)
{
    auto packed = [](double v) {
        std::string cell("\x12\x34", 2);
        cell.append(reinterpret_cast<const char *>(&v), sizeof v);
        return cell;
    };
    auto *cells = static_cast<ArrayObject *>(last(TYPE_ARRAY_257));
    const std::string wide[] = {"1e12", "-3e9", packed(std::nan("")), packed(INFINITY),
                                packed(-INFINITY), packed(2147483648.0)};
    for (const std::string &cell : wide) {
        // The confirm and undo key rows, and the pad rows of both.
        for (int y : {11, 16, 10, 15})
            cells->set_string(cell, 0, y, 0);
        for (int y : {5, 10, 4, 9})
            cells->set_string(cell, 1, y, 0);
        pass({13, 'z', 'u'});
        EXPECT_EQ(value(TYPE_DATACONTROLS_202, I), 0.0);
        EXPECT_EQ(value(TYPE_DATACONTROLS_202, D), 0.0);
    }
}

} // namespace
