// The canvas's work on whole objects and the whole level, in the game's own
// frame driven through SDL: Ctrl-drags carry objects (a unit's map cell
// with it), the info line names what the cursor rests on, undo and the
// swaps call the scripts, a test play writes the temporary copy and comes
// back, D/W/A/S move the level, Ctrl+Delete clears it, E opens a marker's
// level, and the debug keys set room sizes. Expected values are worked
// out by hand from the cells and keys used.
#include "game/editorframe.h"

#include "game/editor/editor.h"
#include "objects/active.h"
#include "objects/ini.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace sheet;
using namespace editorframe;

namespace
{

// Kept as an int, the type tap and chord take, so the same name serves as modifier or key.
constexpr int LCTRL = SDLK_LCTRL;

// Each test drives the frame by queueing input and then running ticks, since a queued press does
// nothing until a tick reads it. The helpers below differ mainly in what they leave held: grab
// keeps Ctrl and the button down until let_go, while tap and chord release all they press.
class CanvasLevel : public EditorFrame
{
protected:
    CanvasLevel()
    {
        // Set in the constructor because gtest runs it before SetUp, so the size is in place when
        // EditorFrame::SetUp starts. Columns run from 0 to 11 and rows from 0 to 10, which makes
        // column 11 the right border used below.
        map_width = 12;
        map_height = 11;
    }
    void SetUp() override
    {
        EditorFrame::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would go on with a half-built frame.
        if (HasFatalFailure())
            return;
        // What the frame's start gives the shared splitter.
        split_at_commas();
        // Later tests count on what this loads: on layer 0 the cell 2,2 holds a tile with x 1 and
        // the sublayer value 2, and a plain click places "wall".
        load_with_wall();
    }
    // Ctrl and the left button down over a cell.
    void grab(int column, int row)
    {
        // The cursor goes to the cell before anything is pressed, so the drag starts there. Ctrl
        // is queued ahead of the button, because the button alone is a click that places a tile.
        // Both stay held on return.
        move_to(column, row);
        push_key(LCTRL, true);
        push_button(1, true);
        ticks(3);
    }
    void let_go()
    {
        // The button's release is queued before Ctrl's, so the click never turns into a plain one
        // with the button still down.
        push_button(1, false);
        push_key(LCTRL, false);
        ticks(3);
    }
    void tap(int key, int held_ticks = 1)
    {
        // held_ticks is the time between press and release. The two ticks afterwards let the
        // release be seen before the caller goes on, so the default tap runs three ticks in all.
        push_key(key, true);
        ticks(held_ticks);
        push_key(key, false);
        ticks(2);
    }
    void chord(int modifier, int key)
    {
        // The modifier gets a tick to itself so that it already counts as held when the key
        // arrives, and it is let go only after tap has released the key.
        push_key(modifier, true);
        tick();
        tap(key);
        push_key(modifier, false);
        tick();
    }
    // Writes an object's handle the way the call log shows it, so that expected call strings can
    // be joined from it.
    std::string h(FrameObject *o) { return ScriptFixture::shown(handle(o)); }
    // The canvas's "test" button, clicked on a tick with the input free.
    void press_test()
    {
        set_value(gen(), O, 0.0);
        // The button object is made by hand and marked as clicked, so no cursor work is needed.
        // Just one tick follows, which lets callers check the state straight after the click.
        FrameObject *test = frame.add_object(create_editoreditorbutton_206(0, 0), 2);
        set_string(test, A, "test");
        set_value(test, O, 1.0);
        tick();
    }
};

// ---- Dragging ----------------------------------------------------------------

TEST_F(CanvasLevel, ACtrlDragCarriesAUnitWithItsMapCellAndRecordsTheMove)
{
    set_value(ed(), I, 1.0);
    // The test runs on layer 1, not 0, so a layer lost on the way would show up in the map checks,
    // the undo record and the placetile call.
    map()->set_current_layer(1);
    map()->set_tile(3, 4, 2, 1);
    // The setter writes to the current layer chosen above and takes sublayer, column, row and
    // value. The getter used later names the layer first, hence its arguments 1, 0, 7, 2.
    map()->set_sublayer_int(0, 3, 4, 3);
    FrameObject *wall = unit(3, 4, 1);
    set_value(wall, F, 3.0);
    ticks(2);
    grab(3, 4);
    EXPECT_EQ(value(ed(), N), handle(wall)) << "picked up";
    EXPECT_EQ(string(cursor(), A), "2,1") << "the cell it left";
    EXPECT_EQ(map()->get_tile(1, 3, 4), -1) << "its cell is empty while carried";
    // No ticks call follows, because the frame has already run by the time move_to returns. Other
    // tests here also check results directly after it.
    move_to(7, 2);
    EXPECT_EQ(value(wall, D), 7.0);
    // Clears the call log so that the comparison below holds only what the drop itself calls.
    ScriptFixture::reset();
    let_go();
    EXPECT_EQ(value(ed(), N), 0.0);
    EXPECT_EQ(map()->get_tile_x(1, 7, 2), 2);
    EXPECT_EQ(map()->get_tile_y(1, 7, 2), 1);
    EXPECT_EQ(map()->get_sublayer_int(1, 0, 7, 2), 3) << "the direction goes along";
    EXPECT_EQ(map()->get_tile(1, 3, 4), -1);
    // The record gives the new column, row and layer first and then the old ones: 7,2,1 and 3,4,1.
    EXPECT_EQ(calls_of({"addundo_editor", "updateundo_editor"}),
              "addundo_editor(dragunit,{object002,7,2,1,3,4,1});updateundo_editor()");
    // Both released: a plain click places again.
    ScriptFixture::reset();
    move_to(9, 6);
    push_button(1, true);
    ticks(3);
    push_button(1, false);
    ticks(2);
    // rfind with position 0 can match only at the start, so this is a prefix test: the result is 0
    // when the log begins with the text and npos otherwise. The arguments after the layer are left
    // open.
    EXPECT_EQ(calls_of({"placetile"}).rfind("placetile(wall,9,6,1,", 0), 0u);
}

TEST_F(CanvasLevel, ADropWaitsForAFreeCellAndOffTheLevelDeletes)
{
    FrameObject *carried = unit(3, 4, 0), *other = unit(5, 2, 0);
    ticks(2);
    grab(3, 4);
    move_to(5, 2);
    ScriptFixture::reset();
    let_go();
    EXPECT_EQ(value(ed(), N), handle(carried)) << "over another object it stays carried";
    EXPECT_EQ(calls_of({"addundo_editor"}), "");
    // Button and Ctrl are already up, so the move alone has to finish the drop. The record below
    // still names 3,4 as the old cell, where the drag began, and not 5,2, where the drop was held
    // back.
    move_to(6, 2);
    EXPECT_EQ(value(ed(), N), 0.0) << "dropped on the free cell without a new press";
    EXPECT_EQ(calls_of({"addundo_editor"}), "addundo_editor(dragunit,{object002,6,2,0,3,4,0})");
    EXPECT_TRUE(alive(other));

    // Off the level: deleted through the scripts, nothing recorded.
    grab(6, 2);
    ASSERT_EQ(value(ed(), N), handle(carried));
    // The point aimed at lies four pixels up and left of the level's corner. Both coordinates must
    // exceed 4 for it to stay inside the window; a corner at 5, for example, gives 1.
    ASSERT_GT(tlx(), 4);
    ASSERT_GT(tly(), 4);
    ASSERT_TRUE(warp(tlx() - 4, tly() - 4));
    ticks(2);
    ScriptFixture::reset();
    let_go();
    EXPECT_EQ(value(ed(), N), 0.0);
    // addundo_editor is in the filter though not in the expected text, which is how the check
    // shows that no move was recorded.
    EXPECT_EQ(calls_of({"editordelete", "updateundo_editor", "setundo_editor", "addundo_editor"}),
              "editordelete(" + h(carried) + ");updateundo_editor();setundo_editor()");
}

TEST_F(CanvasLevel, NoDragStartsInTheCooldownOnTheBorderColumnOrWithoutCtrl)
{
    FrameObject *inner = unit(3, 4, 0), *edge = unit(0, 4, 0);
    ticks(2);
    const struct {
        const char *what;
        int column;
        double cooldown;
    } rows[] = {{"cooldown", 3, 100.0}, {"column 0", 0, 0.0}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        // The value 100 is far more than the few ticks grab runs, so the cooldown is still on for
        // the whole attempt.
        set_value(ed(), H, r.cooldown);
        grab(r.column, 4);
        EXPECT_EQ(value(ed(), N), 0.0);
        let_go();
        // Ends the cooldown by hand, so the next row fails to start a drag because of its column
        // and not because of time left over.
        set_value(ed(), H, 0.0);
    }
    EXPECT_EQ(value(inner, D), 3.0);
    EXPECT_EQ(value(edge, D), 0.0);
}

TEST_F(CanvasLevel, MarkersAndSpecialObjectsLeaveTheMapAlone)
{
    for (const char *kind : {"level", "specialobject"}) {
        SCOPED_TRACE(kind);
        map()->set_current_layer(0);
        // A tile is laid under the marker on purpose: a unit's drag would empty this cell and fill
        // the one at the drop, so either change would be seen.
        map()->set_tile(3, 4, 2, 1);
        FrameObject *marker = unit(3, 4, 0, kind);
        ticks(2);
        grab(3, 4);
        EXPECT_EQ(value(ed(), N), handle(marker));
        EXPECT_EQ(map()->get_tile_x(0, 3, 4), 2) << "the cell stays at the start";
        move_to(7, 3);
        ScriptFixture::reset();
        let_go();
        EXPECT_EQ(map()->get_tile(0, 7, 3), -1) << "nothing written at the drop";
        EXPECT_EQ(calls_of({"addundo_editor"}),
                  "addundo_editor(dragunit,{object002,7,3,0,3,4,0})");
        // The marker now stands on 7,3. Left there, it would hold up the second kind's drop on the
        // same cell, as objects in the way do.
        marker->destroy();
        ticks(2);
    }
}

TEST_F(CanvasLevel, CtrlDeleteMidDragClearsNothingAndAGoneObjectEndsTheDrag)
{
    FrameObject *carried = unit(3, 4, 0), *other = unit(8, 8, 0);
    ticks(2);
    grab(3, 4);
    // Ctrl is still held from grab, so tapping Delete alone makes the Ctrl+Delete chord.
    tap(SDLK_DELETE);
    EXPECT_TRUE(alive(carried));
    EXPECT_TRUE(alive(other)) << "no clear while carrying";
    EXPECT_EQ(value(ed(), N), handle(carried));
    // The carried object goes away under the drag: the drag ends.
    carried->destroy();
    // Nothing is released before the next check, so the drag has to end because the object is gone
    // and not because the button came up.
    ticks(2);
    EXPECT_EQ(value(ed(), N), 0.0);
    let_go();
    ScriptFixture::reset();
    move_to(6, 6);
    push_button(1, true);
    ticks(3);
    push_button(1, false);
    ticks(2);
    EXPECT_EQ(calls_of({"placetile"}).rfind("placetile(wall,6,6,0,", 0), 0u)
        << "placing is not blocked";
}

TEST_F(CanvasLevel, WhileCarryingObjectsOnTheBorderAreRemovedButTheCarriedOne)
{
    // With a 12 by 11 map these stand on row 0, on the last column 11, and on 0,0, where two
    // borders meet.
    FrameObject *top = unit(4, 0, 0), *right = unit(11, 5, 0), *corner = unit(0, 0, 0);
    FrameObject *marked = unit(6, 0, 0);
    // With flag 15 set the object must be passed over, though it stands on the same row as one
    // that is removed.
    set_flag(marked, 15, true);
    ticks(3);
    EXPECT_EQ(calls_of({"removetile"}), "") << "no drag, nothing removed";
    FrameObject *carried = unit(3, 4, 0);
    ticks(2);
    grab(3, 4);
    // Copied once, so every check below reads the same log of the drag's first ticks.
    const std::string removed = calls_of({"removetile"});
    for (FrameObject *o : {top, right, corner})
        EXPECT_NE(removed.find("removetile(" + h(o) + ","), std::string::npos) << removed;
    EXPECT_EQ(removed.find("removetile(" + h(marked) + ","), std::string::npos);
    // Equal first and last positions mean a single mention; the loop above has already ruled out
    // that both are npos. The corner lies on row 0 and on column 0, so testing each border
    // separately would name it twice.
    EXPECT_EQ(removed.find("removetile(" + h(corner)), removed.rfind("removetile(" + h(corner)))
        << "a corner counts once a tick";
    ScriptFixture::reset();
    move_to(3, 0);
    EXPECT_EQ(calls_of({"removetile"}).find("removetile(" + h(carried)), std::string::npos)
        << "the carried object stays, even on the border";
    let_go();
}

// ---- The info line ------------------------------------------------------------------

TEST_F(CanvasLevel, TheInfoLineNamesWhatTheCursorRestsOnAndThenTheLevel)
{
    set_string(gen(), D, "Fixture");
    set_string(gen(), C, "1level");
    FrameObject *marker =
        unit(3, 4, 0, "level", frame.add_object(create_level_85(0, 0), 0));
    // These two strings come back in the expected line as "Forest (f01)", followed by the bare
    // "f01" as the second argument.
    set_string(marker, D, "f01");
    set_string(marker, E, "Forest");
    FrameObject *path = unit(5, 4, 0, "path", frame.add_object(create_path_213(0, 0), 0));
    set_string(path, F, "wall");
    // The three numbers differ so that a swapped order would show in getpathdetails(wall,1,2,3).
    set_value(path, M, 1.0);
    set_value(path, N, 2.0);
    set_value(path, P, 3.0);
    const std::string tail = ",nil,editorname,nil,nil,true)";
    // Each row gives the text over the object and the text after leaving it. For the level,
    // "(1level)" is added only when there is a file name and the flavour is not "n". With "n" the
    // file still goes along as the second argument, and with an empty name that argument is empty
    // too.
    const struct {
        const char *what, *flavour, *file;
        int column;
        std::string hover, back;
    } rows[] = {
        {"marker", "release", "1level", 3, "displaylevelname(Forest (f01),f01" + tail,
         "displaylevelname(Fixture (1level),1level" + tail},
        {"empty file name", "release", "", 3, "displaylevelname(Forest (f01),f01" + tail,
         "displaylevelname(Fixture," + tail},
        {"flavour n", "n", "1level", 3, "displaylevelname(Forest (f01),f01" + tail,
         "displaylevelname(Fixture,1level" + tail},
        {"path", "release", "1level", 5,
         "getpathdetails(wall,1,2,3);displaylevelname(gate 2,gate 2" + tail,
         "displaylevelname(Fixture (1level),1level" + tail},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        set_string(gen(), F, r.flavour);
        set_string(gen(), C, r.file);
        move_to(r.column, 4);
        ScriptFixture::reset();
        // The script's answer is fixed to "gate 2", so the path row can tell that the line shows
        // what getpathdetails returned and not the path's own values.
        scripts.run("script_set_result('getpathdetails', 'gate 2')");
        // The cursor already arrived during move_to, before the reset. A call logged on this
        // further tick therefore shows that the line is sent again while the cursor rests there.
        tick();
        EXPECT_EQ(calls_of({"getpathdetails", "displaylevelname"}), r.hover) << "every tick";
        ScriptFixture::reset();
        move_to(8, 8);
        EXPECT_EQ(calls_of({"displaylevelname"}), r.back) << "once";
    }
    // A unit changes nothing.
    unit(2, 6, 0);
    ScriptFixture::reset();
    move_to(2, 6);
    EXPECT_EQ(calls_of({"displaylevelname"}), "");
}

// ---- Undo and the swaps ---------------------------------------------------------------

TEST_F(CanvasLevel, CtrlZUndoesWithASoundButNotWhileCarrying)
{
    RecordedSounds heard({"undo1", "undo2", "undo3", "undo4", "undo5"});
    // A fixed seed makes the choice of sound repeatable, so the one heard can be compared with the
    // first of the variants worked out for seed 7 among five.
    cross_seed = 7;
    chord(LCTRL, 'z');
    EXPECT_EQ(calls_of({"doundo_editor"}), "doundo_editor()");
    EXPECT_EQ(variant_played(heard, "undo", 5), variants(7, 1, 5)[0]);
    EXPECT_GT(value(ed(), H), 0.0) << "the cooldown";
    // The pad's undo input waits for the cooldown; the keys do not.
    ScriptFixture::reset();
    set_value(data(TYPE_DATACONTROLSEDITOR_343), T, 1.0);
    tick();
    EXPECT_EQ(calls_of({"doundo_editor"}), "") << "within the cooldown";
    chord(LCTRL, 'z');
    EXPECT_EQ(calls_of({"doundo_editor"}), "doundo_editor()") << "keys in the cooldown";
    // Sixteen ticks outlast the cooldown that the last undo started; any sooner, the pad's input
    // would be ignored as it was above.
    ticks(16);
    ScriptFixture::reset();
    set_value(data(TYPE_DATACONTROLSEDITOR_343), T, 1.0);
    tick();
    EXPECT_EQ(calls_of({"doundo_editor"}), "doundo_editor()") << "the pad after it";
    ticks(16);
    unit(3, 4, 0);
    ticks(2);
    grab(3, 4);
    ScriptFixture::reset();
    // Ctrl is still down from grab, so z alone is the undo chord here.
    tap('z');
    EXPECT_EQ(calls_of({"doundo_editor"}), "");
    let_go();
}

TEST_F(CanvasLevel, CtrlAndTheWheelSwapTheBrushWordAndModeHidesSpecials)
{
    FrameObject *placer = data(TYPE_EDITORLEVELPLACER_84);
    push_key(LCTRL, true);
    tick();
    push_wheel(0, 1, false);
    ticks(3);
    push_key(LCTRL, false);
    ticks(2);
    EXPECT_EQ(calls_of({"objectwordswap"}).rfind("objectwordswap(" + h(placer) + ",", 0), 0u)
        << calls_of({"objectwordswap"});
    FrameObject *special = frame.add_object(create_specialobject_265(0, 0), 0);
    // Shown by hand first, so the later check can pass only if switching the mode off hides it.
    special->set_visible(true);
    set_value(data(TYPE_DATAEDITOR2_241), S, 1.0);
    tick();
    EXPECT_TRUE(visible(special)) << "mode on";
    set_value(data(TYPE_DATAEDITOR2_241), S, 0.0);
    tick();
    EXPECT_FALSE(visible(special)) << "mode off";
}

// ---- Test play -------------------------------------------------------------------------

TEST_F(CanvasLevel, TheTestButtonWritesTheCopyPlaysAndComesBackToTheSameLevel)
{
    namespace fs = std::filesystem;
    const std::string copy = scripts.scratch.file(own_temp_file("temp.l"));
    // Any older copy is removed first, so finding the file after the click proves that this click
    // wrote it.
    fs::remove(copy);
    press_test();
    EXPECT_TRUE(fs::is_regular_file(copy));
    EXPECT_TRUE(fs::is_regular_file(scripts.scratch.file(own_temp_file("temp.ld"))));
    EXPECT_TRUE(frame.group_play);
    EXPECT_FALSE(frame.group_editor);
    EXPECT_EQ(value(gen(), C), 0.0);
    ticks(6);
    // F3 ends the test play. It is held over one tick so that the press is seen before the
    // release.
    push_key(SDLK_F3, true);
    tick();
    push_key(SDLK_F3, false);
    tick();
    ASSERT_TRUE(frame.group_editor);
    EXPECT_EQ(value(gen(), C), 5.0);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR3_323), O), 0.0);
    EXPECT_EQ(map()->get_tile_x(0, 2, 2), 1) << "the level came back whole";
    EXPECT_EQ(map()->get_sublayer_int(0, 0, 2, 2), 2);
}

TEST_F(CanvasLevel, ACopyThatCannotBeWrittenStartsNoTest)
{
    namespace fs = std::filesystem;
    const std::string copy = scripts.scratch.file(own_temp_file("temp.l"));
    fs::remove(copy);
    // A directory under the copy's name makes opening it as a file for writing fail, whatever
    // rights the test runs with.
    fs::create_directories(copy);
    press_test();
    EXPECT_TRUE(frame.group_editor);
    EXPECT_FALSE(frame.group_play);
    EXPECT_EQ(value(gen(), C), 5.0);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR3_323), O), 0.0) << "no later load of an old copy";
    EXPECT_NE(calls_of({"timedmessage"}), "") << "the player is told";
    EXPECT_EQ(map()->get_tile_x(0, 2, 2), 1);
    // The directory is empty, so a plain remove is enough to take it away.
    fs::remove(copy);
}

// ---- Moving the level ----------------------------------------------------------------

TEST_F(CanvasLevel, AHeldLetterMovesTheLevelOnTicksOneEightAndFifteen)
{
    RecordedSounds heard({"move1", "move2", "move3", "move4", "move5", "move6"});
    cross_seed = 11;
    push_key('d', true);
    std::vector<int> moved_on, sounds;
    // Sixteen ticks hold exactly three moves whether the first comes on tick 1 or tick 2. A start
    // at index 1 gives 1, 8 and 15, the last index of the loop, and a fourth would come only at
    // 22.
    for (int t = 1; t <= 16; t++) {
        // Cleared on every pass, so the log covers a single tick and two moves in one tick would
        // not match the text.
        ScriptFixture::reset();
        tick();
        if (calls_of({"editor_moveall"}) == "editor_moveall(0)") {
            moved_on.push_back(t - 1);
            sounds.push_back(variant_played(heard, "move", 6));
        }
    }
    push_key('d', false);
    ticks(10);
    // The key is seen on the tick after its press.
    ASSERT_FALSE(moved_on.empty());
    const int first = moved_on[0];
    EXPECT_EQ(moved_on, (std::vector<int>{first, first + 7, first + 14}));
    // Three moves take three successive picks among six sounds, in the order seed 11 gives them.
    EXPECT_EQ(sounds, variants(11, 3, 6));
    EXPECT_EQ(value(data(TYPE_DATAEDITOR3_323), P), 1.0);

    const struct {
        const char *what;
        int key;
        bool ctrl;
        double after_save;
    } still[] = {{"ctrl+d", 'd', true, 0.0}, {"s after a save", 's', false, 50.0}};
    for (const auto &r : still) {
        SCOPED_TRACE(r.what);
        ScriptFixture::reset();
        if (r.ctrl)
            push_key(LCTRL, true);
        set_value(data(TYPE_DATA3D_366), K, r.after_save);
        push_key(r.key, true);
        tick();
        // The countdown is put back to full after the first tick, because the key is seen a tick
        // late and must meet it still running.
        set_value(data(TYPE_DATA3D_366), K, r.after_save);
        ticks(2);
        push_key(r.key, false);
        push_key(LCTRL, false);
        ticks(2);
        EXPECT_EQ(calls_of({"editor_moveall"}), "");
    }
    // The countdown must be off again, or the w below would be ignored like the s above. Two held
    // ticks are enough for the press to be seen and too few for the repeat after seven.
    set_value(data(TYPE_DATA3D_366), K, 0.0);
    ScriptFixture::reset();
    tap('w', 2);
    EXPECT_EQ(calls_of({"editor_moveall"}), "editor_moveall(1)");
}

TEST_F(CanvasLevel, TheSecondStickWithThePadModifierMovesTheLevel)
{
    // Directions 0 and 1 are those that d and w give in the test above; 2 and 3 are the opposite
    // pushes on the same axes. The last row repeats the first push without the modifier, and its
    // -1 stands for no call at all.
    const struct {
        Letter axis;
        double push;
        int direction;
        double modifier;
    } rows[] = {{I, 1.0, 0, 1.0}, {J, -1.0, 1, 1.0}, {I, -1.0, 2, 1.0},
                {J, 1.0, 3, 1.0}, {I, 1.0, -1, 0.0}};
    FrameObject *pad = data(TYPE_DATACONTROLSEDITOR_343);
    for (const auto &r : rows) {
        SCOPED_TRACE(r.direction);
        // Eight ticks, one more than the gap between the moves of a held key, keep a row apart
        // from the move before it.
        ticks(8);
        ScriptFixture::reset();
        // The pad's inputs as the binding events leave them for the next tick,
        // here with the post-save countdown on, which only the keys heed.
        set_value(pad, C, 1.0);
        set_value(pad, r.axis, r.push);
        set_value(data(TYPE_DATACONTROLSEDITOR2_344), W, r.modifier);
        set_value(data(TYPE_DATA3D_366), K, 50.0);
        tick();
        EXPECT_EQ(calls_of({"editor_moveall"}),
                  r.direction < 0 ? std::string()
                                  : "editor_moveall(" + std::to_string(r.direction) + ")");
    }
    set_value(data(TYPE_DATA3D_366), K, 0.0);
    set_value(pad, C, 0.0);
}

// ---- Clearing and opening ------------------------------------------------------------

TEST_F(CanvasLevel, CtrlDeleteClearsTheLevelOncePerPress)
{
    RecordedSounds heard({"burn1_short", "burn2_short", "burn3_short", "burn4_short",
                          "burn5_short", "burn6_short"});
    cross_seed = 3;
    FrameObject *a = unit(3, 4, 0);
    ticks(2);
    push_key(LCTRL, true);
    tick();
    push_key(SDLK_DELETE, true);
    // Delete stays down for four ticks, so a clear repeated on each held tick would show as extra
    // calls in the log below.
    ticks(4);
    push_key(SDLK_DELETE, false);
    push_key(LCTRL, false);
    ticks(2);
    EXPECT_FALSE(alive(a));
    EXPECT_EQ(map()->get_tile(0, 2, 2), -1) << "the layers are empty";
    EXPECT_EQ(calls_of({"clearunits", "resetundo_editor"}),
              "clearunits(true);resetundo_editor()");
    // The sum over all six sounds shows that just one was played, and the last check that it was
    // the one seed 3 picks. Neither check alone would show both.
    int played = 0;
    for (int v = 1; v <= 6; v++)
        played += heard.plays("burn" + std::to_string(v) + "_short");
    EXPECT_EQ(played, 1);
    EXPECT_EQ(heard.plays("burn" + std::to_string(variants(3, 1, 6)[0]) + "_short"), 1);
}

TEST_F(CanvasLevel, EOverAMarkerOpensItsLevelAndHostileNamesOpenNothing)
{
    namespace fs = std::filesystem;
    const std::string worlds = scripts.scratch.file("Data/Worlds");
    // Takes a picture of everything under Data: each path with size and last write time for files
    // and "d" for directories. The time is included so that a file rewritten with the same length
    // is noticed as well.
    auto listing = [&] {
        std::vector<std::string> out;
        for (auto &e : fs::recursive_directory_iterator(scripts.scratch.file("Data")))
            out.push_back(e.path().string() + ":" +
                          (e.is_regular_file() ? std::to_string(fs::file_size(e.path())) +
                                                     std::to_string(fs::last_write_time(e.path())
                                                                        .time_since_epoch()
                                                                        .count())
                                               : "d"));
        // Directory iteration has no set order, so two listings of the same tree compare equal
        // only once sorted.
        std::sort(out.begin(), out.end());
        return out;
    };
    for (const char *hostile : {"..\\..\\outside", "", "a:b"}) {
        SCOPED_TRACE(hostile);
        FrameObject *marker =
            unit(3, 4, 0, "level", frame.add_object(create_level_85(0, 0), 0));
        set_string(marker, D, hostile);
        move_to(3, 4);
        // Taken after the cursor move and just before the key, so any difference comes from
        // pressing e.
        const std::vector<std::string> before = listing();
        ScriptFixture::reset();
        tap('e');
        EXPECT_EQ(listing(), before);
        EXPECT_EQ(string(ed(), D), "1level");
        EXPECT_EQ(calls_of({"clearunits"}), "");
        marker->destroy();
        ticks(2);
    }
    // Writing a level's map goes through the editor's: load the first again.
    write_level("2level", "[general]\nname=Second\n");
    load();
    ticks(2);
    FrameObject *marker =
        unit(3, 4, 0, "level", frame.add_object(create_level_85(0, 0), 0));
    set_string(marker, D, "2level");
    map()->set_current_layer(0);
    // An edit not yet written to disk; it is looked for in the first level's file at the end.
    map()->set_tile(5, 5, 1, 1);
    move_to(3, 4);
    tap('e');
    EXPECT_EQ(string(ed(), D), "2level");
    EXPECT_EQ(string(gen(), C), "2level");
    // The level left was saved with its change first.
    TileMap saved(0, 0, TYPE_TILEMAP_0);
    // The file is read into a map of its own, because the frame's map now holds the second level.
    ASSERT_TRUE(saved.load_file(worlds + "/w/1level.l"));
    EXPECT_EQ(saved.get_tile_x(0, 5, 5), 1);
}

// ---- Debug and room-size keys ---------------------------------------------------------

TEST_F(CanvasLevel, TheRoomKeysResizeKeepingTheTopLeftCells)
{
    TileMap *m = map();
    // resize works on the current layer, so each of the three is selected in turn, and the two
    // values set after the loop match the new 35 by 20.
    for (int layer = 0; layer < 3; layer++) {
        m->set_current_layer(layer);
        m->resize(35, 20);
    }
    set_value(gen(), K, 35.0);
    set_value(gen(), M, 20.0);
    m->set_current_layer(1);
    // In a 20 by 18 room columns end at 19 and rows at 17, so this is the very last cell that must
    // survive the cut.
    m->set_tile(19, 17, 1, 2);
    m->set_tile(25, 5, 1, 2);
    // The same chord is tried under "release" first and must leave the width at 35, so the later
    // change can be put down to the flavour alone.
    set_string(gen(), F, "release");
    chord(SDLK_LSHIFT, 'g');
    EXPECT_EQ(m->get_layer_width(0), 35) << "only in a debug build";
    set_string(gen(), F, "debug");
    chord(SDLK_LSHIFT, 'g');
    for (int layer = 0; layer < 3; layer++) {
        EXPECT_EQ(m->get_layer_width(layer), 20);
        EXPECT_EQ(m->get_layer_height(layer), 18);
    }
    EXPECT_EQ(value(gen(), K), 20.0);
    EXPECT_EQ(m->get_tile_x(0, 2, 2), 1) << "kept";
    EXPECT_EQ(m->get_tile_y(1, 3, 3), 1);
    EXPECT_EQ(m->get_tile_y(1, 19, 17), 2) << "inside the new size";
    // Starting from 20 by 18, this chord widens the room to 30 and leaves the height at 18.
    chord(LCTRL, 'g');
    EXPECT_EQ(m->get_layer_width(0), 30);
    EXPECT_EQ(m->get_layer_height(0), 18);
}

TEST_F(CanvasLevel, TheDebugKeysNeedTheSetting)
{
    INI *settings = last<INI>(&frame, TYPE_INISETTINGS_122);
    ASSERT_NE(settings, nullptr);
    // Off comes first, so the calls seen in the second pass are due to the setting and not to the
    // keys alone.
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        settings->set_value_int("settings", "debug", on);
        ScriptFixture::reset();
        chord(LCTRL, 'v');
        chord(LCTRL, 'm');
        EXPECT_EQ(calls_of({"editordebug", "fixspriteroot"}),
                  on ? "editordebug();fixspriteroot()" : "");
    }
    settings->set_value_int("settings", "debug", 0);
}

} // namespace
