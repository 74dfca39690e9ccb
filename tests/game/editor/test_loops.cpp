// The level editor's for-each bodies: renaming object-list entries from a
// script, collecting the selected tags, the end of a grid drag, the grid
// place of the placed tile, and the cells of the line tool.
#include "game/loopharness.h"

#include "objects/luaext.h"

#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Runs the bodies of the editor's for-each loops directly, without the events that normally
// surround them. Each run_ helper first makes the selection and then passes for_each the loop's
// instance slot and the body. What a body produces goes to object values or is staged as arguments
// for the next script call, which is why tests call handlespecial after a walk. A walk goes from
// the newest object to the oldest, and the first argument of set_groups switches the editor group
// that these bodies depend on.
class EditorLoops : public LoopFrame
{
protected:
    FrameObject *objlist_button(const std::string &entry)
    {
        FrameObject *b = make(create_editorobjlistbutton_320);
        set_string(b, A, entry);
        return b;
    }
    void run_tags()
    {
        // The fast loop's selection: tag-list buttons that are switched on.
        select_where(frame.instances[TYPE_EDITOREDITORBUTTON_206], [](FrameObject *o) {
            return string(o, B) == "EditorObjectList_tags" && string(o, A) != "return" &&
                   string(o, A) != "cleartags" && value(o, Q) == 1.0;
        });
        frame.for_each(frame.instances[TYPE_EDITOREDITORBUTTON_206],
                       frame.foreach_instance_objlist_tags_get,
                       &Frames::foreach_objlist_tags_get_206_2_0);
    }
    // Selects every button without a filter, so whether anything changes is left to the body and
    // its group.
    void run_dragend()
    {
        select_all(frame.instances[TYPE_EDITOROBJLISTBUTTON_320]);
        frame.for_each(frame.instances[TYPE_EDITOROBJLISTBUTTON_320],
                       frame.foreach_instance_editor_objectgrid_dragend,
                       &Frames::foreach_editor_objectgrid_dragend_320_2_0);
    }
    // Walks all the buttons; the body itself has to find the one that matches the placer's text.
    void run_oldtile()
    {
        select_all(frame.instances[TYPE_EDITOROBJLISTBUTTON_320]);
        frame.for_each(frame.instances[TYPE_EDITOROBJLISTBUTTON_320],
                       frame.foreach_instance_currobjlist_oldtile,
                       &Frames::foreach_currobjlist_oldtile_320_2_0);
    }
};

// Every object-list button, as the script-callable group walks them.
int rename_stand_in(lua_State *)
{
    // A plain Lua callback has no fixture to refer to, so the frame is reached through
    // static_frames.
    return run_group([] {
        Frames &f = static_frames;
        select_all(f.instances[TYPE_EDITOROBJLISTBUTTON_320]);
        f.for_each(f.instances[TYPE_EDITOROBJLISTBUTTON_320], f.foreach_instance_updateobjlistname,
                   &Frames::foreach_updateobjlistname_320_2_0);
    });
}

TEST_F(EditorLoops, ARenameFromAScriptRebuildsEveryEntryWithTheOldNameFromThreeFields)
{
    StandIn rename("KS_updateobjlistname_byname", rename_stand_in,
                   &Frames::_lua_KS_updateobjlistname_byname);
    // The entry is split at commas with empty pieces skipped, and rebuilt as first field, new
    // name, third field. So t5,,rock,x has the fields t5, rock and x and becomes t5,stone,x, while
    // t2,rock ends in a comma because its third field is empty. An entry whose second field is not
    // the old name keeps its text.
    struct Case {
        const char *entry, *after;
    } cases[] = {
        {"tile,rock,grass", "tile,stone,grass"},
        {"tile,rock,grass,extra", "tile,stone,grass"}, // a fourth field is lost
        {"t2,rock", "t2,stone,"},                       // no third field: empty
        {"t3,rocky,x", "t3,rocky,x"},                   // exact names only
        {"t4,Rock,x", "t4,Rock,x"},
        {"rock,sand,rock", "rock,sand,rock"},           // only the second field counts
        {"t5,,rock,x", "t5,stone,x"},                   // empty pieces are no fields
    };
    // Kept in step with cases: the button at index i is checked against the row at i.
    std::vector<FrameObject *> buttons;
    for (const Case &c : cases)
        buttons.push_back(objlist_button(c.entry));
    // The old name comes first, then the new one.
    ScriptFixture::keep("KS_updateobjlistname_byname", {"rock", "stone"});
    for (size_t i = 0; i < buttons.size(); i++)
        EXPECT_EQ(string(buttons[i], A), cases[i].after) << cases[i].entry;

    // A name that no entry carries changes nothing.
    ScriptFixture::keep("KS_updateobjlistname_byname", {"marble", "glass"});
    for (size_t i = 0; i < buttons.size(); i++)
        EXPECT_EQ(string(buttons[i], A), cases[i].after) << cases[i].entry;
}

TEST_F(EditorLoops, SelectedTagsAreStagedNewestFirstAndAppendedToTheTagList)
{
    const char *tags[] = {"red", "blue", "green"};
    for (const char *t : tags) {
        FrameObject *b = make(create_editoreditorbutton_206);
        set_string(b, A, std::string("tag,") + t);
        set_string(b, B, "EditorObjectList_tags");
        set_value(b, Q, 1.0);
    }
    // Q is never set on this button, so both the selection in run_tags and the body's own test
    // leave it out.
    FrameObject *off = make(create_editoreditorbutton_206);
    set_string(off, A, "tag,grey");
    set_string(off, B, "EditorObjectList_tags");
    FrameObject *holder = data(TYPE_DATAEDITOR4_352);
    set_string(holder, H, "old,");

    set_groups(false, true, false);
    run_tags();
    EXPECT_EQ(string(holder, H), "old,") << "the editor group is off";
    // Called with nothing staged on purpose: the empty handlespecial() in the record shows that
    // the walk with the group off pushed no arguments.
    frame.call_script("handlespecial");

    set_groups(true, false, false);
    run_tags();
    // The fast loop's call after the walk takes the staged tags.
    frame.call_script("handlespecial");
    EXPECT_EQ(ScriptFixture::record(), "handlespecial();handlespecial(green,blue,red)");
    EXPECT_EQ(string(holder, H), "old,green,blue,red,") << "nothing clears it here";

    // The body tests Q itself: walked over every button, the grey one that
    // is off still adds nothing.
    select_all(frame.instances[TYPE_EDITOREDITORBUTTON_206]);
    frame.for_each(frame.instances[TYPE_EDITOREDITORBUTTON_206],
                   frame.foreach_instance_objlist_tags_get,
                   &Frames::foreach_objlist_tags_get_206_2_0);
    EXPECT_EQ(string(holder, H), "old,green,blue,red,green,blue,red,");
    // Takes the tags that the last walk staged, so that they are not left waiting for a later
    // script call.
    frame.call_script("handlespecial");
}

TEST_F(EditorLoops, TheEndOfAGridDragClearsTheMarkAndRecoloursFromTheButtonsCell)
{
    // With x and y as the cell, the expected colours follow red 1 + 16x, green 2 + 16y and blue
    // 200 + x + y: cell 2,5 gives 33, 82 and 207. A missing number counts as 0, so an empty text
    // means (0, 0) and 7 means (7, 0).
    struct Case {
        const char *cell;
        BaseColor colour;
    } cases[] = {
        {"2,5", BaseColor(33, 82, 207)},
        {"", BaseColor(1, 2, 200)},   // cell (0, 0)
        {"7", BaseColor(113, 2, 207)}, // (7, 0)
        {"8,1", BaseColor(0, 0, 0)},  // outside the palette: black
    };
    std::vector<FrameObject *> buttons;
    for (const Case &c : cases) {
        FrameObject *b = objlist_button("tile,x,y");
        set_string(b, D, c.cell);
        set_value(b, M, 1.0);
        // The alpha of 140 has to outlast the recolouring, which replaces just red, green and
        // blue.
        b->blend_color = BaseColor(9, 9, 9, 140);
        buttons.push_back(b);
    }
    // The other two groups are on here, which shows that they cannot stand in for the editor
    // group.
    set_groups(false, true, true);
    run_dragend();
    EXPECT_EQ(value(buttons[0], M), 1.0) << "the editor group is off";
    EXPECT_COLOUR(buttons[0], 9, 9, 9, 140);

    set_groups(true, false, false);
    run_dragend();
    for (size_t i = 0; i < buttons.size(); i++) {
        SCOPED_TRACE(cases[i].cell);
        EXPECT_EQ(value(buttons[i], M), 0.0);
        const BaseColor &c = cases[i].colour;
        EXPECT_COLOUR(buttons[i], c.r, c.g, c.b, 140);
    }
}

TEST_F(EditorLoops, ThePlacedTilesButtonGivesItsGridPlaceAndNoMatchKeepsTheOld)
{
    FrameObject *placer = data(TYPE_EDITORLEVELPLACER_84);
    FrameObject *editor = data(TYPE_DATAEDITOR3_323);
    // Old values that neither button carries, so a walk without a match can be told from one that
    // wrote something.
    set_value(editor, U, 7.0);
    set_value(editor, V, 8.0);
    FrameObject *sand = objlist_button("a,sand");
    set_string(sand, E, "sand");
    set_value(sand, G, 1.0);
    set_value(sand, H, 2.0);
    FrameObject *rock = objlist_button("a,rock");
    set_string(rock, E, "rock");
    set_value(rock, G, 3.0);
    // The half shows that the place is passed on as it is, without rounding to a whole cell.
    set_value(rock, H, 4.5);
    set_groups(true, false, false);

    set_string(placer, A, "Rock");
    run_oldtile();
    EXPECT_EQ(value(editor, U), 7.0) << "case counts";
    EXPECT_EQ(value(editor, V), 8.0);

    set_string(placer, A, "rock");
    // Here the text does match, so the group alone keeps the old place.
    frame.group_editor = 0;
    run_oldtile();
    EXPECT_EQ(value(editor, U), 7.0) << "the editor group is off";

    frame.group_editor = 1;
    run_oldtile();
    EXPECT_EQ(value(editor, U), 3.0);
    EXPECT_EQ(value(editor, V), 4.5);
}

TEST_F(EditorLoops, TheLineToolHandsTheScriptOneCellPerIndicatorInWalkOrder)
{
    const double cells[][2] = {{1, 2}, {3, 4}, {10, 0}};
    for (const auto &c : cells) {
        FrameObject *ind = make(create_editorlineindicator_327);
        set_value(ind, D, c[0]);
        set_value(ind, E, c[1]);
    }
    // The body adds one small table per indicator, so the enclosing table has to be open before
    // the walk and closed after it. The script call then takes the name and the table, leaving
    // nothing staged for the second draw.
    auto draw = [&] {
        // The line tool's events around the walk: the tile name and the
        // enclosing table before, the call after.
        LuaObject::push_str("wall");
        LuaObject::push_table_start();
        select_all(frame.instances[TYPE_EDITORLINEINDICATOR_327]);
        frame.for_each(frame.instances[TYPE_EDITORLINEINDICATOR_327],
                       frame.foreach_instance_editor_drawline,
                       &Frames::foreach_editor_drawline_327_2_0);
        LuaObject::push_table_end();
        frame.call_script("handlespecial");
    };
    set_groups(false, true, false);
    draw();
    set_groups(true, false, false);
    draw();
    // With the group off the script is still called, but with an empty table. With it on, the cell
    // made last, (10, 0), comes first.
    EXPECT_EQ(ScriptFixture::record(),
              "handlespecial(wall,{});handlespecial(wall,{{10,0},{3,4},{1,2}})");
}

} // namespace
