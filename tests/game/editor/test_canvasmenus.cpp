// The menus over the canvas in the game's frame (editorframe.h): the quick
// menu's toggle, F1 and Escape open and close their menus with the menu
// lock between; the gamepad's editor menu ignores the lock, its settings
// menu does not; Backspace leaves or asks about unsaved changes. The
// recording "submenu" opens nothing, so the tests name the open menu.
#include "game/editorframe.h"

#include <cmath>

using namespace sheet;
using namespace editorframe;

namespace
{

class EditorMenus : public EditorFrame
{
protected:
    void SetUp() override
    {
        EditorFrame::SetUp();
        if (HasFatalFailure())
            return;
        load();
        point_at(3, 2);
        ticks(6);
    }
    void toggle()
    {
        // The binding's one-tick flag, seen by the menus before the
        // bindings clear it.
        set_value(data(TYPE_DATACONTROLSEDITOR_343), V, 1.0);
        tick();
    }
    void key(int code)
    {
        push_key(code, true);
        tick();
        push_key(code, false);
    }
    bool backdrop_shown() { return shown(data(TYPE_PAUSEMENUBACKGROUND_125)); }
};

TEST_F(EditorMenus, TheQuickMenuClosesOnlyOnceTheLockHasRunOut)
{
    ScriptFixture::reset();
    // The toggle's tick, its opening event first: the recording "submenu"
    // switches no menu, and on the canvas the rest of the tick would put
    // the backdrop away again.
    set_value(data(TYPE_DATACONTROLSEDITOR_343), V, 1.0);
    frame.event_func_2393();
    EXPECT_EQ(calls_of({"submenu"}), "submenu(editorquickmenu)");
    EXPECT_TRUE(backdrop_shown());
    menu("editorquickmenu");
    tick();
    EXPECT_TRUE(backdrop_shown());
    EXPECT_FALSE(shown(cursor()));
    EXPECT_TRUE(shown(data(TYPE_INTROSELECTOR_193)));
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), C), 1.0);
    // That tick counted the lock down once already.
    ticks(2);
    toggle();
    EXPECT_EQ(calls_of({"closemenu"}), "") << "4 ticks after opening";
    toggle();
    EXPECT_EQ(calls_of({"closemenu"}), "closemenu()") << "the 5th";
    EXPECT_FALSE(backdrop_shown());
    EXPECT_TRUE(shown(cursor()));
    EXPECT_EQ(frame_x(cursor()), 170) << "parked until the canvas moves it";
    EXPECT_EQ(frame_y(cursor()), -146);
    EXPECT_EQ(value(cursor(), V), 1.0);
    EXPECT_EQ(value(cursor(), B), 3.0) << "the cell it had";
}

TEST_F(EditorMenus, F1OpensTheSettingsAndEscapeTheEditorMenu)
{
    ScriptFixture::reset();
    key(SDLK_F1);
    EXPECT_EQ(calls_of({"submenu"}), "submenu(editorsettingsmenu)");
    EXPECT_FALSE(shown(data(TYPE_EDITORCURROBJLISTSELECTOR_347)));
    menu("editorsettingsmenu");
    ticks(5);
    toggle();
    EXPECT_EQ(calls_of({"closemenu"}), "closemenu()");
    // The mouse cell, unzoomed.
    const double j = value(data(TYPE_DATAGENERAL_1), J);
    const double column = std::floor((frame.get_mouse_x() - tlx()) / j),
                 row = std::floor((frame.get_mouse_y() - tly()) / j);
    EXPECT_EQ(value(cursor(), B), column);
    EXPECT_EQ(value(cursor(), C), row);
    EXPECT_TRUE(shown(data(TYPE_EDITORCURROBJLISTSELECTOR_347)));
    menu("editor");
    ticks(6);
    ScriptFixture::reset();
    key(SDLK_ESCAPE);
    EXPECT_EQ(calls_of({"submenu"}), "submenu(editormenu)");
    menu("editormenu");
    tick();
    key(SDLK_ESCAPE);
    EXPECT_EQ(calls_of({"closemenu"}), "") << "within the lock";
    ticks(4);
    key(SDLK_ESCAPE);
    EXPECT_EQ(calls_of({"closemenu"}), "closemenu()");
    EXPECT_EQ(value(cursor(), B), column) << "the mouse cell again";
    EXPECT_EQ(value(cursor(), V), 1.0);
    EXPECT_TRUE(shown(cursor()));
}

TEST_F(EditorMenus, TheGamepadsEditorMenuIgnoresTheLockItsSettingsDoNot)
{
    FrameObject *c3 = data(TYPE_DATACONTROLSEDITOR3_363);
    const struct {
        const char *what;
        Letter flag;
        double lock, disabled;
        const char *opened;
    } rows[] = {
        {"settings, lock up", Q, 3, 0, ""},
        {"settings", Q, 0, 0, "submenu(editorsettingsmenu)"},
        {"editor menu, lock up", R, 3, 0, "submenu(editormenu)"},
        {"editor menu, gamepad off", R, 0, 1, ""},
        {"settings, gamepad off", Q, 0, 1, ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        menu("editor");
        ScriptFixture::reset();
        set_value(data(TYPE_DATAGENERAL4_259), X, r.disabled);
        set_value(ed(), H, r.lock + 1.0); // the pass lowers it first
        set_value(c3, r.flag, 1.0);
        tick();
        EXPECT_EQ(calls_of({"submenu"}), r.opened);
    }
    set_value(data(TYPE_DATAGENERAL4_259), X, 0.0);
}

TEST_F(EditorMenus, BackspaceLeavesOrAsksAboutUnsavedChanges)
{
    ScriptFixture::reset();
    set_value(data(TYPE_DATAEDITOR3_323), P, 1.0);
    key(SDLK_BACKSPACE);
    EXPECT_EQ(calls_of({"submenu", "changemenu"}),
              "submenu(editormenu);submenu(unsaved_confirm)");
    EXPECT_EQ(value(ed(), H), 5.0);
    menu("editor");
    set_value(data(TYPE_DATAEDITOR3_323), P, 0.0);
    ticks(6);
    ScriptFixture::reset();
    key(SDLK_BACKSPACE);
    EXPECT_EQ(calls_of({"submenu", "changemenu"}),
              "submenu(editor_return);changemenu(level,0)");
    EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), K), 35.0) << "the level list's grid";
}

TEST_F(EditorMenus, TheMapSetupNumberAndTheLevelChoiceFollowEachTick)
{
    FrameObject *number = frame.add_object(create_editornumber_338(0, 0), 1);
    set_string(number, B, "MapSetup");
    set_value(number, B, 4.0);
    menu("mapsetup");
    tick();
    EXPECT_EQ(value(ed(), S), 4.0);
    FrameObject *button = frame.add_object(create_editorlevelbutton_203(300, 300), 1);
    set_string(button, A, "7level");
    FrameObject *letter = frame.add_object(create_letter_49(0, 0), 1);
    set_string(letter, A, "leveltext");
    menu("levelselect");
    set_value(data(TYPE_DATAEDITOR2_241), L, 1.0);
    set_value(cursor(), F, handle(button));
    ScriptFixture::reset();
    frame.event_func_2407();
    frame.event_func_2408();
    frame.clean_instances();
    EXPECT_EQ(frame.instances[TYPE_LETTER_49].size(), 0u);
    EXPECT_EQ(calls_of({"levelname_old"}), "levelname_old(7level)");
}

} // namespace
