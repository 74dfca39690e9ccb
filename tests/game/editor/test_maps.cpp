// The world map's menus in the game's frame (editorframe.h): the add-level
// menu's pickers and preview, the markers' transparency, the world's custom
// icons, the path menu and the level choice's sliding highlight.
#include "game/editorpictures.h"

#include <filesystem>
#include <tuple>

using namespace sheet;
using namespace editorframe;

namespace
{

// Base for the tests of the world map's menus. SetUp puts a plain icon picture into the scratch
// folder, loads the level and runs two ticks, so a test starts in a running frame. The tests then
// make the objects a menu works on, tie them together through handles, values and flags, switch to
// the menu and let ticks or single events run. The results are read back from the same objects.
// AddLevel extends it with the icon, selector and pickers of the add-level menu.
class EditorMaps : public CountedEditorFrame
{
protected:
    void SetUp() override
    {
        CountedEditorFrame::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // rest would go on with a frame that was not set up.
        if (HasFatalFailure())
            return;
        // The plain icon, there before the level loads.
        write_picture(scripts.scratch.file("Data/Sprites/icon.png"), 0xFFF00000u);
        load();
        ticks(2);
    }
    FrameObject *inputs() { return data(TYPE_DATACONTROLS_202); }
};

// ---- add-level menu --------------------------------------------------------

class AddLevel : public EditorMaps
{
protected:
    // Null until SetUp has made them. The two pickers start at 0,0 and are moved onto their cells
    // by the menu's ticks.
    FrameObject *icon = nullptr, *selector = nullptr, *colour = nullptr, *clear = nullptr;
    void SetUp() override
    {
        EditorMaps::SetUp();
        if (HasFatalFailure())
            return;
        icon = make(create_level_85(100, 100));
        selector = make(create_editorcolourselector_334(400, 200));
        set_string(selector, B, "addlevel");
        // The largest column and row. Cells count from 0, so 5 and 6 make "5,6" the last cell,
        // from which the bounds rows below start.
        set_value(selector, A, 5.0);
        set_value(selector, B, 6.0);
        colour = make(create_editorpalettepicker_208(0, 0));
        clear = make(create_editorpalettepicker2_268(0, 0));
        set_value(ed(), M, handle(icon));
        menu("addlevel");
    }
    // One tick with a direction input (dx right, dy down) seen by the menu.
    void step(double dx, double dy)
    {
        // A step leaves 10 here, so it is cleared first; otherwise the step before could hold this
        // one back.
        set_value(ed(), H, 0.0);
        set_value(inputs(), B, dx);
        set_value(inputs(), C, dy);
        tick();
        // Back to 0, so that a later plain tick does not count as another step.
        set_value(inputs(), B, 0.0);
        set_value(inputs(), C, 0.0);
    }
};

// Each row writes both strings afresh, arms one button and makes one step. With "setcolour" a step
// right turns "3,4" into "4,4" and leaves the other string at "1,1"; from "5,6" the same step
// stays at column 5. The rows at the bounds expect the lock of 10 and a click as well, so a step
// held at the edge still counts as one.
TEST_F(AddLevel, TheArmedPickerStepsWithinTheSelectorAndWritesBothCells)
{
    Active *palette = static_cast<Active *>(data(TYPE_DATACOLOURS_74));
    const struct {
        const char *button;
        double dx, dy;
        const char *from_colour, *from_clear, *colour, *clear;
    } rows[] = {
        {"setcolour", 1, 0, "3,4", "1,1", "4,4", "1,1"},
        {"setcolour", -1, 0, "3,4", "1,1", "2,4", "1,1"},
        {"setcolour", 0, -1, "3,4", "1,1", "3,3", "1,1"},
        {"setcolour", 0, 1, "3,4", "1,1", "3,5", "1,1"},
        {"setclearcolour", 1, 0, "3,4", "1,1", "3,4", "2,1"},
        {"setclearcolour", -1, 0, "3,4", "1,1", "3,4", "0,1"},
        {"setclearcolour", 0, -1, "3,4", "1,1", "3,4", "1,0"},
        {"setclearcolour", 0, 1, "3,4", "1,1", "3,4", "1,2"},
        // The bounds: the selector's largest column and row themselves.
        {"setcolour", 1, 0, "5,6", "0,0", "5,6", "0,0"},
        {"setcolour", 0, 1, "5,6", "0,0", "5,6", "0,0"},
        {"setclearcolour", -1, 0, "5,6", "0,0", "5,6", "0,0"},
        {"setclearcolour", 0, -1, "5,6", "0,0", "5,6", "0,0"},
    };
    RecordedSounds heard({"click_1", "click_2", "click_3", "click_4", "click_5"});
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.button) + " " + r.from_colour + " " +
                     std::to_string(r.dx) + "," + std::to_string(r.dy));
        set_string(icon, J, r.from_colour);
        set_string(icon, I, r.from_clear);
        set_string(ed2(), C, r.button);
        set_value(ed2(), W, 1.0);
        // The pickers show the strings from the next tick on.
        tick();
        // Forgets what the arming tick played, so the click counted below comes from the step.
        heard.reset();
        step(r.dx, r.dy);
        EXPECT_EQ(str(icon, J), r.colour);
        EXPECT_EQ(str(icon, I), r.clear);
        EXPECT_EQ(value(ed(), H), 10.0);
        EXPECT_GT(variant_played(heard, "click_", 5), 0);
        // Takes the digits at positions 0 and 2 of the string, which holds only while column and
        // row have one digit each, as in this table.
        const int cx = r.colour[0] - '0', cy = r.colour[2] - '0';
        // Packed with red in the lowest byte and blue in the third, to match the number the
        // palette returns. Alpha is left out.
        const uint32_t tint = uint32_t(icon->blend_color.r) |
                              uint32_t(icon->blend_color.g) << 8 |
                              uint32_t(icon->blend_color.b) << 16;
        EXPECT_EQ(tint, palette->get_color(cx, cy)) << "tinted with the colour cell";
        // The pickers show the strings on their cells.
        const double cell = value(data(TYPE_DATAGENERAL_1), J);
        // The middle of the cell, cut to a whole pixel. With a cell size of 24, column 4 lies 4 *
        // 24 + 12 = 108 pixels right of the selector's left edge.
        EXPECT_EQ(frame_x(colour), int(cx * cell + selector->get_box_index(0) + cell * 0.5));
        EXPECT_EQ(frame_y(colour), int(cy * cell + selector->get_box_index(1) + cell * 0.5));
    }
}

TEST_F(AddLevel, AnUnarmedOrDisarmedButtonStepsNothing)
{
    set_string(icon, J, "3,4");
    set_string(icon, I, "");
    set_string(ed2(), C, "setcolour");
    set_value(ed2(), W, 0.0);
    tick();
    step(1, 0);
    EXPECT_EQ(str(icon, J), "3,4") << "not armed";
    // Select on the tick of a direction: the disarm comes first.
    set_value(ed2(), W, 1.0);
    set_value(inputs(), I, 1.0);
    ScriptFixture::reset();
    step(1, 0);
    set_value(inputs(), I, 0.0);
    EXPECT_EQ(str(icon, J), "3,4");
    EXPECT_EQ(value(ed2(), W), 0.0);
    EXPECT_NE(value(ed(), H), 10.0) << "no step";
    // Position 3 lies past the two names in the list, so the call names neither button as the
    // chosen one.
    EXPECT_EQ(calls_of({"makeselection"}), "makeselection({setcolour,setclearcolour},3)");
    // A colourless icon: the stepped picker goes to 0, the other stays -1.
    set_string(icon, J, "");
    // Armed again, because the select press above has just disarmed it.
    set_value(ed2(), W, 1.0);
    set_string(ed2(), C, "setclearcolour");
    tick();
    step(0, 1);
    // Both cells count as -1,-1 while their strings are empty. The step down takes the armed
    // picker's row from -1 to 0 and leaves its column, which gives "-1,0"; the other cell is
    // written out unmoved.
    EXPECT_EQ(str(icon, J), "-1,-1");
    EXPECT_EQ(str(icon, I), "-1,0");
}

// The copy runs in two directions. On the first tick of an opening the icon's marker goes into the
// preview, and on the following ticks the preview goes into the icon, so a choice made in the menu
// is not overwritten by the old marker.
TEST_F(AddLevel, ThePreviewTakesTheIconsMarkerOncePerOpening)
{
    FrameObject *preview = make(create_editorlevelnum_152(300, 300));
    set_value(preview, A, 0.0);
    set_value(icon, M, 7.0);
    set_value(icon, N, 1.0);
    FrameObject *backdrop = data(TYPE_PAUSEMENUBACKGROUND_125);
    backdrop->set_visible(false);
    set_value(data(TYPE_DATAEDITOR3_323), P, 0.0);
    tick();
    EXPECT_EQ(value(preview, B), 7.0);
    EXPECT_EQ(value(preview, C), 1.0);
    EXPECT_TRUE(shown(backdrop));
    EXPECT_EQ(value(data(TYPE_DATAEDITOR3_323), P), 1.0);
    EXPECT_FALSE(shown(cursor()));
    // The menu's choice goes into the icon, not the other way.
    set_value(preview, B, 9.0);
    set_value(preview, C, -2.0);
    tick();
    EXPECT_EQ(value(icon, M), 9.0);
    EXPECT_EQ(value(icon, N), -2.0);
    EXPECT_FALSE(shown(preview)) << "style -2 hides it";
    // Closed one tick and opened again: the icon's marker again.
    menu("editor");
    tick();
    // Unlike the 9 and -2 still in the preview, so the checks below can tell which side was
    // copied.
    set_value(icon, M, 4.0);
    set_value(icon, N, 2.0);
    menu("addlevel");
    tick();
    EXPECT_EQ(value(preview, B), 4.0);
    EXPECT_EQ(value(preview, C), 2.0);
}

// The styles map to button positions out of order: -2 is the first, 0 and 2 are the second and
// fourth, and -1, the style of a custom icon, is the fifth. Leaving the submenu also removes its
// icon images, which are told from the preview by their flag.
TEST_F(AddLevel, TheIconsSubmenuHandsBackAStyleOrACustomIcon)
{
    FrameObject *preview = make(create_editorlevelnum_152(300, 300));
    set_value(preview, A, 0.0);
    FrameObject *image = make(create_editorlevelnum_152(200, 300));
    set_flag(image, 1, true);
    set_value(image, A, 1.0);
    const struct {
        double style;
        int position;
    } rows[] = {{-2, 1}, {0, 2}, {2, 4}, {-1, 5}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.style);
        menu("icons");
        set_value(preview, C, r.style);
        FrameObject *ret = make(create_editoreditorbutton_206(10, 10));
        set_string(ret, A, "return");
        set_value(ret, O, 1.0);
        ScriptFixture::reset();
        // Runs the one event for the return button instead of a whole tick, so nothing else can
        // change the style in between.
        frame.event_func_2468();
        EXPECT_EQ(calls_of({"makeselection"}),
                  "makeselection({l1,l2,l3,l4,l5}," + std::to_string(r.position) + ")");
        EXPECT_EQ(value(data(TYPE_DATAVARS_55), K), r.style);
        // Without this the next row would find two pressed return buttons. The instance only
        // leaves the list with the cleaning call that follows.
        ret->destroy();
        frame.clean_instances();
    }
    frame.clean_instances();
    EXPECT_EQ(frame.instances[TYPE_EDITORLEVELNUM_152].size(), 1u) << "icon images removed";
    // A custom icon: its frame and style -1, through the preview into the icon.
    menu("icons");
    FrameObject *choice = make(create_editorspritebutton_215(10, 10));
    set_value(choice, B, 7.0);
    set_value(choice, O, 1.0);
    // The order matters: the choice first reaches the preview and from there the icon.
    frame.event_func_2469();
    frame.event_func_2470();
    EXPECT_EQ(value(icon, M), 7.0);
    EXPECT_EQ(value(icon, N), -1.0);
}

// ---- markers -----------------------------------------------------------------

TEST_F(EditorMaps, MarkersAreDrawnByStateAndIconsDimmedWhenHidden)
{
    FrameObject *level = make(create_level_85(100, 100));
    const double h = handle(level);
    // State 2 is opaque, state 1 is dimmed to 155 only when the marker belongs to a level, and
    // state 0 is dimmed to 55 with or without an owner. A menu image ignores the state and stays
    // at 255.
    const struct {
        double state, owner;
        bool image;
        int alpha;
    } rows[] = {
        {2, h, false, 255}, {1, h, false, 155}, {1, -1, false, 255},
        {0, h, false, 55},  {0, 0, false, 55},  {0, h, true, 255},
    };
    std::vector<FrameObject *> marks;
    for (const auto &r : rows) {
        FrameObject *m = make(create_editorlevelnum_152(50, 50));
        set_value(m, E, r.state);
        set_value(m, A, r.owner);
        set_flag(m, 1, r.image);
        set_value(m, B, 3.0);
        set_value(m, C, 1.0);
        marks.push_back(m);
    }
    FrameObject *hidden = make(create_level_85(120, 100));
    set_value(hidden, L, 0.0);
    set_value(level, L, 3.0);
    set_value(level, M, 3.0);
    set_value(level, N, 1.0);
    tick();
    for (size_t i = 0; i < marks.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(marks[i]->blend_color.a, rows[i].alpha);
        EXPECT_EQ(marks[i]->get_direction(), 1);
        EXPECT_EQ(static_cast<Active *>(marks[i])->get_frame(), 3);
    }
    EXPECT_EQ(hidden->blend_color.a, 135);
    EXPECT_EQ(level->blend_color.a, 255);
}

TEST_F(EditorMaps, TheWorldsIconsLoadIntoTheMarkerTypeByRoot)
{
    // A different colour for each folder, so that the three pictures cannot be mixed up.
    constexpr uint32_t GAME = 0xFF0000F0u, WORLD = 0xFF00F000u, OUTSIDE = 0xFF808080u;
    write_picture(scripts.scratch.file("Data/Sprites/star.png"), GAME);
    write_picture(scripts.scratch.file("Data/Worlds/w/Sprites/star.png"), WORLD);
    // From Data/Sprites the name ../../x leads to this very file. It exists, so slot 0 stays as it
    // was because of the name and not because a picture is missing.
    write_picture(scripts.scratch.file("x.png"), OUTSIDE);
    // Root 1 stands for the game's sprites and root 0 for the world's. Slot 2 has an empty name
    // and slot 5 carries its extension already.
    write_level("1level", "[general]\nname=Map\n[icons]\n0file=../../x\n0root=1\n"
                          "2file=\n2root=1\n4file=star\n4root=1\n5file=star.png\n5root=0\n"
                          "6file=star\n6root=7\n");
    // SetUp loaded the level before this file was written, so it has to be loaded again.
    load();
    FrameObject *marker = make(create_editorlevelnum_152(50, 50));
    Direction *d = static_cast<Active *>(marker)->animations->items[0]->dirs[31];
    ASSERT_NE(d, nullptr);
    Image *slot0 = d->frames[0];
    ScriptFixture::reset();
    // Seven passes, for slots 0 to 6. They run in order, which is what lets slot 6 depend on the
    // folder slot 5 used.
    frame.start_loop(LOOP_ICONCHANGES, 7);
    EXPECT_EQ(d->frames[0], slot0) << "nothing outside Data read";
    EXPECT_TRUE(slot_holds(marker, 2, "./Data\\Sprites\\icon.png"));
    EXPECT_TRUE(slot_holds(marker, 4, "./Data\\Sprites\\star.png"));
    EXPECT_TRUE(slot_holds(marker, 5, "./Data\\Worlds\\w\\Sprites\\star.png"));
    EXPECT_TRUE(slot_holds(marker, 6, "./Data\\Worlds\\w\\Sprites\\star.png"))
        << "root 7 keeps slot 5's folder";
    const std::string calls = calls_of({"savechange"});
    EXPECT_EQ(calls.find("{2,"), std::string::npos) << "no change for an empty slot";
    EXPECT_NE(calls.find("savechange(Editor_levelnum,{4,star,1})"), std::string::npos)
        << calls;
    EXPECT_NE(calls.find("savechange(Editor_levelnum,{6,star,7})"), std::string::npos);
    EXPECT_TRUE(log.contains("is no bare file name"));
}

// ---- the path menu --------------------------------------------------------------

TEST_F(EditorMaps, ThePathMenuStartsFromThePathAndCopiesItsChoices)
{
    FrameObject *gen = data(TYPE_DATAGENERAL_1);
    FrameObject *tl = data(TYPE_GAMETOPLEFT_239);
    tl->set_x(100);
    tl->set_y(40);
    FrameObject *anchor = make(create_editortopleft_214(0, 0));
    FrameObject *number = make(create_editornumber_338(0, 0));
    set_string(number, B, "PathSetup");
    FrameObject *first = make(create_path_213(10, 10)), *second = make(create_path_213(20, 10));
    for (auto [p, m, n, q] : {std::tuple{first, 1.0, 3.0, 2.0}, {second, 0.0, 1.0, 12.0}}) {
        set_value(p, M, m);
        set_value(p, N, n);
        set_value(p, P, q);
    }
    // Left over from another path.
    set_value(ed(), Q, 0.0);
    set_value(ed(), W, 4.0);
    set_value(ed(), X, 50.0);
    set_value(ed(), M, handle(first));
    menu("setpath");
    tick();
    // Ticks change the grid's values back; the anchor is read with these.
    set_value(gen, J, 24.0);
    set_value(gen, K, 20.0);
    set_value(gen, M, 10.0);
    tick();
    // Four cells of 24 in from the corner both ways: 100 + 96 = 196 and 40 + 96 = 136.
    EXPECT_EQ(frame_x(anchor), 196);
    EXPECT_EQ(frame_y(anchor), 136);
    EXPECT_FALSE(shown(cursor()));
    EXPECT_EQ(value(first, M), 1.0);
    EXPECT_EQ(value(first, N), 3.0);
    EXPECT_EQ(value(first, P), 2.0) << "its own, not the last path's";
    EXPECT_EQ(value(number, B), 2.0);
    // From the second tick on the menu's values go into the path, so these two changes must arrive
    // there.
    set_value(ed(), X, 0.0);
    set_value(ed(), W, 2.0);
    tick();
    EXPECT_EQ(value(first, P), 0.0);
    EXPECT_EQ(value(first, N), 2.0);
    EXPECT_EQ(value(number, B), 0.0);
    // Another path under the same open menu is read afresh: its 12 replaces the 0 in the menu, and
    // the first path keeps what it had.
    set_value(ed(), M, handle(second));
    tick();
    EXPECT_EQ(value(second, P), 12.0);
    EXPECT_EQ(value(ed(), X), 12.0);
    EXPECT_EQ(value(first, P), 0.0);
    // No path: the values stay in the menu.
    set_value(ed(), M, 0.0);
    set_value(ed(), X, 7.0);
    tick();
    EXPECT_EQ(value(ed(), X), 7.0);
    EXPECT_EQ(value(number, B), 7.0);
}

// ---- the level choice's highlight ------------------------------------------------------

TEST_F(EditorMaps, TheHighlightSlidesHalfWayAndNamesItsLevel)
{
    FrameObject *cur = cursor();
    FrameObject *near = make(create_editorlevelbutton_203(109, 300));
    FrameObject *far = make(create_editorlevelbutton_203(100, 300));
    set_string(near, A, "near");
    set_string(near, C, "2level");
    set_value(near, D, 1.0);
    set_string(far, A, "far");
    set_string(far, C, "1level");
    set_value(far, D, 0.0);
    FrameObject *letter = make(create_letter_49(0, 0));
    set_string(letter, A, "leveltext");
    menu("levelselect");
    // Keeps the pointer off both buttons, so that only the values set below choose the level.
    ASSERT_TRUE(warp(700, 20));
    cur->set_x(100);
    cur->set_y(300);
    set_value(cur, D, 1.0);
    set_value(cur, E, 0.0);
    set_string(ed2(), C, "");
    ScriptFixture::reset();
    std::vector<int> xs;
    for (int i = 0; i < 5; i++) {
        tick();
        xs.push_back(frame_x(cur));
    }
    // Half of the remaining way each tick, cut to whole pixels: 104.5 shows as 104, then come 106,
    // 107 and 108. The fifth tick still shows 108, one short of the button at 109.
    EXPECT_EQ(xs, (std::vector<int>{104, 106, 107, 108, 108}));
    EXPECT_EQ(value(cur, F), handle(near));
    EXPECT_NE(calls_of({"levelname_old"}).find("levelname_old(2level,0,1)"), std::string::npos);
    frame.clean_instances();
    EXPECT_EQ(frame.instances[TYPE_LETTER_49].size(), 0u);
    // Back to the other, named by the pressed button.
    cur->set_x(109);
    set_string(ed2(), C, "far");
    xs.clear();
    for (int i = 0; i < 4; i++) {
        tick();
        xs.push_back(frame_x(cur));
    }
    // Going left the cut works towards the target, so the button at 100 is reached on the fourth
    // tick.
    EXPECT_EQ(xs, (std::vector<int>{104, 102, 101, 100}));
}

} // namespace
