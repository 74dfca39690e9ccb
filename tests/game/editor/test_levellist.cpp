// A world's level list in the game's frame (editorframe.h), with the mouse:
// the highlight follows the hovered or pressed level and halves its way
// there each tick; the placement modes end with a click beside the
// buttons (clearing the world's mark), a right click or the back action;
// the markers sit on the levels they mark; the gamepad and typed keys
// reach delete, new level and search; the world's data fills the holders.
#include "game/editorframe.h"
#include "objects/tuvo/tuvo_textinput.h"

#include "objects/editext.h"

using namespace sheet;
using namespace editorframe;

namespace
{

class LevelList : public EditorFrame
{
protected:
    FrameObject *first = nullptr, *second = nullptr, *menu_button = nullptr;

    LevelList() { cached = {"./Data\\Worlds\\w\\world_data.txt"}; }
    void SetUp() override
    {
        EditorFrame::SetUp();
        if (HasFatalFailure())
            return;
        menu("level");
        first = add_level("1level", "First", 200, 150, 0);
        second = add_level("2level", "Second", 320, 150, 1);
        menu_button = frame.add_object(create_editoreditorbutton_206(427, 400), 1);
        set_string(menu_button, A, "return");
        highlight()->set_global_position(20, 20);
    }
    FrameObject *add_level(const char *file, const char *name, int x, int y, int column)
    {
        FrameObject *b = frame.add_object(create_editorlevelbutton_203(x, y), 1);
        set_string(b, A, file);
        set_string(b, C, name);
        set_value(b, D, column);
        set_value(b, E, 0.0);
        return b;
    }
    FrameObject *highlight() { return data(TYPE_EDITORTILEPLACER_195); }
    FrameObject *start_marker() { return data(TYPE_EDITORSTARTSELECTOR_207); }
    FrameObject *map_marker() { return data(TYPE_EDITORMAPSELECTOR_341); }
    double mode() { return value(ed(), B); }
    void click(int x, int y, int button)
    {
        ASSERT_TRUE(warp(x, y));
        tick();
        EditorFrame::click(button);
    }
};

TEST_F(LevelList, TheHighlightSlidesHalfwayToTheHoveredLevelAndItsNameIsDrawn)
{
    ASSERT_TRUE(warp(320, 150));
    tick();
    ScriptFixture::reset();
    for (int i = 0; i < 3; i++) {
        const int x = frame_x(highlight()), y = frame_y(highlight());
        tick();
        EXPECT_EQ(frame_x(highlight()), int(x + (320 - x) * 0.5));
        EXPECT_EQ(frame_y(highlight()), int(y + (150 - y) * 0.5));
    }
    EXPECT_EQ(value(highlight(), D), 1.0);
    EXPECT_EQ(value(highlight(), F), handle(second));
    EXPECT_EQ(calls_of({"levelname_old"}), "levelname_old(Second);levelname_old(Second);"
                                           "levelname_old(Second)");
}

TEST_F(LevelList, WithTheKeyCursorOnlyAPressMovesTheHighlight)
{
    set_value(data(TYPE_DATACONTROLSEDITOR_343), C, 1.0);
    ASSERT_TRUE(warp(320, 150));
    ticks(3);
    EXPECT_EQ(value(highlight(), D), 0.0) << "hover is not followed";
    set_string(data(TYPE_DATAEDITOR2_241), C, "2level");
    frame.event_func_1985();
    EXPECT_EQ(value(highlight(), D), 1.0);
}

TEST_F(LevelList, AClickBesideTheButtonsClearsTheMarkOfItsMode)
{
    load_world("[general]\nfirstlevel=2level\nstart=1level\n");
    frame.start_loop(LOOP_BASICWORLDDATA, 1);
    ASSERT_EQ(string(start_marker(), A), "2level");
    ASSERT_EQ(string(map_marker(), A), "1level");
    struct Row {
        const char *what;
        double mode;
        int x, y, button;
        double mode_after;
        const char *first_level, *start;
    };
    const Row rows[] = {
        {"left on a menu button", 1, 427, 400, 1, 1, "2level", "1level"},
        {"right in setstart", 1, 600, 300, 3, 0, "2level", "1level"},
        {"left beside, setmap", 2, 600, 300, 1, 0, "2level", ""},
        {"left beside, setstart", 1, 600, 300, 1, 0, "", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        set_value(data(TYPE_DATAEDITOR_194), B, r.mode);
        set_value(data(TYPE_DATAEDITOR_194), H, 0.0);
        ScriptFixture::reset();
        click(r.x, r.y, r.button);
        EXPECT_EQ(mode(), r.mode_after);
        EXPECT_EQ(string(start_marker(), A), r.first_level);
        EXPECT_EQ(string(map_marker(), A), r.start);
        EXPECT_EQ(world()->get_string("general", "firstlevel"), r.first_level);
        EXPECT_EQ(world()->get_string("general", "start"), r.start);
        if (r.mode_after == 0.0) {
            EXPECT_NE(
                calls_of({"makeselection"}).find("makeselection({,setstart,setmap},1)"),
                std::string::npos);
        }
    }
}

TEST_F(LevelList, TheBackActionLeavesTheModeAndTheMarkersSitOnTheirLevels)
{
    load_world("[general]\nfirstlevel=1level\nstart=9level\n");
    frame.start_loop(LOOP_BASICWORLDDATA, 1);
    tick();
    // The first level has a button; the start map "9level" has none.
    EXPECT_EQ(frame_x(start_marker()), 200);
    EXPECT_EQ(frame_y(start_marker()), 150);
    EXPECT_TRUE(shown(start_marker()));
    EXPECT_EQ(frame_x(map_marker()), 55);
    EXPECT_EQ(frame_y(map_marker()), -88);
    // In setstart the marker follows the highlighted level under the mouse.
    set_value(data(TYPE_DATAEDITOR_194), B, 1.0);
    ASSERT_TRUE(warp(320, 150));
    ticks(2);
    EXPECT_EQ(frame_x(start_marker()), 320);
    ASSERT_TRUE(warp(600, 300));
    tick();
    EXPECT_EQ(frame_x(start_marker()), 55) << "off the highlighted level: off screen";
    // Escape is the back action.
    push_key(SDLK_ESCAPE, true);
    ticks(2);
    push_key(SDLK_ESCAPE, false);
    tick();
    EXPECT_EQ(mode(), 0.0);
    EXPECT_EQ(string(start_marker(), A), "1level") << "the back action clears nothing";
}

TEST_F(LevelList, TheWorldsDataFillsTheHolders)
{
    const struct {
        const char *ini, *author, *first, *start;
    } rows[] = {{"[general]\nauthor=Ann\nfirstlevel=3level\nstart=4level\n", "Ann",
                 "3level", "4level"},
                {"[general]\n", "", "", ""}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.ini);
        load_world(r.ini);
        frame.start_loop(LOOP_BASICWORLDDATA, 1);
        EXPECT_EQ(string(data(TYPE_DATAEDITOR2_241), I), r.author);
        EXPECT_EQ(string(start_marker(), A), r.first);
        EXPECT_EQ(string(map_marker(), A), r.start);
    }
    Active *palette = static_cast<Active *>(data(TYPE_DATACOLOURS_74));
    const BaseColor c = BaseColor::from_int(palette->get_color(4, 2));
    EXPECT_EQ(start_marker()->blend_color.r, c.r);
    EXPECT_EQ(start_marker()->blend_color.g, c.g);
    EXPECT_EQ(start_marker()->blend_color.b, c.b);
}

TEST_F(LevelList, TheGamepadDeletesAndSearchesAndATypedKeySearches)
{
    FrameObject *ed = data(TYPE_DATAEDITOR_194), *e2 = data(TYPE_DATAEDITOR2_241);
    FrameObject *c3 = data(TYPE_DATACONTROLSEDITOR3_363);
    ASSERT_TRUE(warp(200, 150));
    ticks(2);
    // Delete: the highlighted level is the pressed one.
    set_string(e2, C, "1level");
    set_value(c3, J, 1.0);
    ScriptFixture::reset();
    frame.event_func_1991();
    EXPECT_EQ(calls_of({"submenu"}), "submenu(deleteconfirm)");
    EXPECT_EQ(string(ed, D), "1level");
    EXPECT_EQ(value(data(TYPE_DATAVARS_55), A), handle(first));
    EXPECT_EQ(value(ed, H), 5.0);
    // Locked: the search waits.
    set_value(c3, J, 0.0);
    set_value(c3, K, 1.0);
    set_string(e2, D, "wall");
    frame.event_func_2004();
    EXPECT_EQ(value(ed, D), 0.0);
    set_value(ed, H, 0.0);
    set_value(e2, H, 0.0);
    frame.event_func_2004();
    EXPECT_EQ(value(ed, D), 13.0);
    EXPECT_EQ(input_text, "wall") << "the dialog starts from the naming box's text";
    EXPECT_EQ(last<EditObject>(&frame, TYPE_EDITORNAMING_87)->get_text(), "");
    EXPECT_EQ(value(e2, H), 1.0);
    set_value(c3, K, 0.0);
    // A key typed while the menu lock is up searches nothing; after it, the
    // script hears the key's name and code. (The harness's frame update
    // forgets the tick's key before the sheet's pass, so the key is set.)
    set_value(ed, H, 3.0);
    ScriptFixture::reset();
    frame.last_key = 'a';
    frame.event_func_2005();
    EXPECT_EQ(calls_of({"editor_testforsearch"}), "");
    set_value(ed, H, 0.0);
    scripts.run("script_set_result('editor_testforsearch', 7)");
    frame.event_func_2005();
    frame.last_key = -1;
    EXPECT_EQ(calls_of({"editor_testforsearch"}), "editor_testforsearch(A,97)");
    EXPECT_EQ(value(data(TYPE_DATAVARS_55), M), 7.0);
}

} // namespace
