// The level editor's drawing tools in the game's own frame, driven by the
// mouse and keys through SDL: the tool is chosen with Shift and the wheel,
// drags are pressed, moved and released on the fixture level, and the
// script calls they make are checked against cells worked out by hand. A
// fixture cell walker answers "editor_drawline" with the cell the point is
// in; "flood_fill" in its test mode marks its cell and the one to the right;
// "editor_setselectionrect" makes one carried copy at the selection's
// top-left cell.
#include "game/editorframe.h"

#include "game/editor/editor.h"
#include "objects/active.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using namespace sheet;
using namespace editorframe;

namespace
{

// The walker's four answers are: line finished, cell changed, column, row. For h 2.6, i 5.5 with
// end cell (6,5) and last cell (2,5) the point floors to (2,5), so it answers false, false, 2, 5.
// Recording comes before the walker_mode checks, so a call that then fails is still counted.
// flood_fill marks cells only when its sixth argument is given; a real fill leaves it out and
// makes no markers.
const char *TOOL_SCRIPTS = R"(
-- The recorder's own globals, kept the first time so that running this
-- again (after a test removed one) wraps them once.
tool_record = tool_record or {editor_drawline = editor_drawline, flood_fill = flood_fill,
                              editor_setselectionrect = editor_setselectionrect}
local record = tool_record
walker_mode = nil
function editor_drawline(...)
    record.editor_drawline(...)
    local h, i, tx, ty, lx, ly = ...
    if walker_mode == 'never' then return false, false, 0, 0 end
    if walker_mode == 'error' then error('the walker failed') end
    local c, r = math.floor(h), math.floor(i)
    return c == tx and r == ty, c ~= lx or r ~= ly, c, r
end
function flood_fill(...)
    record.flood_fill(...)
    local name, x, y, layer, facing, test = ...
    if test then
        KS_editormarker(x, y)
        KS_editormarker(x + 1, y)
    end
end
function editor_setselectionrect(...)
    record.editor_setselectionrect(...)
    local o = kesh.newObject(KS_specialcreate('object002'))
    o.values[1], o.values[4], o.values[5] = 2, 0, 0
end
)";

// The order is the rule here: the values are compared directly with the tool number the editor
// keeps. The scripts count the same list from 1, so SELECT is 4 here and 5 in the makeselection
// call, and NORMAL is 0 here and 1 there.
enum Tool { NORMAL, LINE, RECTANGLE, FILLED, SELECT, FILL, ERASE };

// Shared base for the tests below. A test usually calls choose() first, then press_at(), move_to()
// and release(), and reads the result either from the recorded script calls or from the objects
// living in the frame. Calls pile up in the record until ScriptFixture::reset(), so where a test
// resets decides which steps its expected string covers.
class EditorTools : public editorframe::EditorFrame
{
protected:
    EditorTools()
    {
        // Set in the constructor so that both sizes are in place before SetUp() runs.
        map_width = 12;
        map_height = 11;
    }
    void SetUp() override
    {
        EditorFrame::SetUp();
        // A failed ASSERT in the base SetUp() returns from that function alone; without this check
        // the scripts and level would be loaded into a frame that was never finished.
        if (HasFatalFailure())
            return;
        scripts.run(TOOL_SCRIPTS);
        load_with_wall();
    }

    // The number comes back as a double, which is why tests compare it with double(FILL) and the
    // like.
    double tool() { return value(data(TYPE_DATAEDITOR2_241), N); }
    // Shift and the wheel toward the user, one tool a step.
    void choose(Tool t)
    {
        push_key(SDLK_LSHIFT, true);
        // Stops at once if the tool is already current. Otherwise seven steps are enough to come
        // round from a later tool to an earlier one, such as LINE back to NORMAL, which takes six.
        for (int i = 0; i < 7 && tool() != t; i++) {
            push_wheel(0, -1, false);
            tick();
        }
        // Shift has to be up again before the caller presses the button, because a press with
        // Shift held starts no drag.
        push_key(SDLK_LSHIFT, false);
        tick();
        // A failed ASSERT leaves choose() but not the test that called it, so later failures in
        // the same test may just follow from this one.
        ASSERT_EQ(tool(), t);
    }
    // The held button is seen a tick late, so each step takes two ticks.
    void press_at(int column, int row)
    {
        // The pointer settles on the cell for two ticks before the button goes down, so the drag
        // starts from this cell and not from where the cursor was before.
        point_at(column, row);
        ticks(2);
        push_button(1, true);
        ticks(2);
    }
    void release()
    {
        push_button(1, false);
        ticks(2);
    }
    void drag(int c0, int r0, int c1, int r1)
    {
        press_at(c0, r0);
        move_to(c1, r1);
        release();
    }
    std::vector<FrameObject *> living(int type)
    {
        // Objects already destroyed are left out, which the tests rely on when they check that
        // something is gone in the very tick that removed it.
        std::vector<FrameObject *> out;
        each(&frame, type, [&](FrameObject *o) {
            if (alive(o))
                out.push_back(o);
        });
        return out;
    }
    std::vector<FrameObject *> indicators() { return living(TYPE_EDITORLINEINDICATOR_327); }
    // (column, row, B, C) of every indicator, sorted.
    std::vector<std::tuple<int, int, int, int>> indicator_cells()
    {
        std::vector<std::tuple<int, int, int, int>> out;
        for (FrameObject *o : indicators())
            out.emplace_back(int(val(o, D)), int(val(o, E)), int(val(o, B)), int(val(o, C)));
        // Tuples sort by column first and then by row, so expected tables have to be written
        // column by column, not row by row.
        std::sort(out.begin(), out.end());
        return out;
    }
    // (kind, column, row) of every outline piece, sorted.
    std::vector<std::tuple<int, int, int>> pieces()
    {
        std::vector<std::tuple<int, int, int>> out;
        for (FrameObject *o : living(TYPE_EDITORSELECTION_356)) {
            // A piece keeps its kind in A and shows it as its animation frame. Checking this here
            // covers every test that asks for the outline.
            EXPECT_EQ(static_cast<Active *>(o)->get_frame(), int(val(o, A)));
            out.emplace_back(int(val(o, A)), int(val(o, D)), int(val(o, E)));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<FrameObject *> copies()
    {
        std::vector<FrameObject *> out;
        // The value 2 in A is what the script's editor_setselectionrect writes to values[1], which
        // tells its copy apart from the level's other objects. The has_alterables test comes first
        // because val() is read only from objects that have such values.
        each_alive_of(&frame, LEVEL_OBJECTS, [&](FrameObject *o) {
            if (has_alterables(o) && val(o, A) == 2.0)
                out.push_back(o);
        });
        return out;
    }
    // Gives the pixel at the middle of a cell. With cells of 24 pixels, column 2 would give tlx()
    // + 48 + 12. The argument is a double because the callers pass object values and computed
    // positions.
    int centre_x(double column) { return int(tlx() + column * cell_size() + cell_size() / 2); }
    int centre_y(double row) { return int(tly() + row * cell_size() + cell_size() / 2); }
};

// ---- Lines ------------------------------------------------------------------

TEST_F(EditorTools, ALineMarksTheCellsItCrossesAndCommitsThemNewestFirst)
{
    // The walk starts at the centre of the start cell and advances 0.05 of a cell a call, so from
    // (2,5) the first point is 2.55, 5.5. The first call passes the end cell as the last cell: 2
    // differs from 6, so the walker reports a change and the start cell gets marked. The second
    // call passes (2,5), and nothing changes until the point enters column 3. Rows run downward,
    // so a heading of 90 lowers the second coordinate.
    const struct Row {
        int c0, r0, c1, r1;
        double heading;
        const char *first_steps; // the walker's first two calls
        const char *cells;       // the committed table
    } rows[] = {
        {2, 5, 6, 5, 0, "editor_drawline(2.55,5.5,6,5,6,5);editor_drawline(2.6,5.5,6,5,2,5)",
         "{{6,5},{5,5},{4,5},{3,5},{2,5}}"},
        {3, 6, 3, 3, 90, "editor_drawline(3.5,6.45,3,3,3,3);editor_drawline(3.5,6.4,3,3,3,6)",
         "{{3,3},{3,4},{3,5},{3,6}}"},
        {3, 3, 3, 5, -90, "editor_drawline(3.5,3.55,3,5,3,5);editor_drawline(3.5,3.6,3,5,3,3)",
         "{{3,5},{3,4},{3,3}}"},
        {6, 2, 4, 2, -180, "editor_drawline(6.45,2.5,4,2,4,2);editor_drawline(6.4,2.5,4,2,6,2)",
         "{{4,2},{5,2},{6,2}}"},
    };
    choose(LINE);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.cells);
        press_at(r.c0, r.r0);
        // Resetting after the press leaves the calls made by the move and the release, so the
        // first recorded step is the first one of this line.
        ScriptFixture::reset();
        RecordedSounds heard({"editor_bop1", "editor_bop2", "editor_bop3", "editor_bop4",
                              "editor_bop5"});
        move_to(r.c1, r.r1);
        FrameObject *cur = cursor();
        EXPECT_EQ(value(cur, J), r.heading);
        // Straight lines keep the other coordinate at the start's centre.
        if (r.r0 == r.r1)
            EXPECT_EQ(value(cur, I), r.r0 + 0.5);
        else
            EXPECT_EQ(value(cur, H), r.c0 + 0.5);
        // rfind with position 0 can match only at the very start, so this is a "begins with"
        // check; the rest of the long walk is not compared.
        EXPECT_EQ(calls_of({"editor_drawline"}).rfind(r.first_steps, 0), 0u)
            << calls_of({"editor_drawline"}).substr(0, 200);
        // Adding both distances counts the cells correctly because the lines here are straight:
        // (2,5) to (6,5) gives 4 + 0 + 1 = 5.
        EXPECT_EQ(indicators().size(), size_t(std::abs(r.c1 - r.c0) + std::abs(r.r1 - r.r0) + 1));
        // The search visits the newest object first, so the front one is the marker at the line's
        // end cell. The committed table runs in that same order.
        FrameObject *newest = indicators().front();
        EXPECT_EQ(newest->x, centre_x(r.c1));
        EXPECT_EQ(newest->y, centre_y(r.r1));
        release();
        // The undo step has to follow the placing, and the two calls are compared as one string so
        // that their order is checked too.
        EXPECT_EQ(calls_of({"placetile_table", "updateundo_editor"}),
                  std::string("placetile_table(wall,") + r.cells + ",0,3);updateundo_editor()");
        // A positive result means that one variant of the sound was played; further down, -1 is
        // what two sounds give.
        EXPECT_GT(variant_played(heard, "editor_bop", 5), 0);
        // O is 1 while a drag is under way and 0 once it has ended or been cancelled; the other
        // tests use it the same way.
        EXPECT_EQ(value(ed2(), O), 0.0);
        EXPECT_TRUE(indicators().empty());
    }
    EXPECT_EQ(value(data(TYPE_DATAEDITOR3_323), P), 1.0);
}

TEST_F(EditorTools, APressOnTheCellTheLastLineEndedOnCommitsNoCells)
{
    choose(LINE);
    // Leaves (4,5) as the cursor's last traced cell, which is the state the second press depends
    // on.
    drag(2, 5, 4, 5);
    ScriptFixture::reset();
    // The cursor's last traced cell is not reset when a drag starts.
    press_at(4, 5);
    release();
    EXPECT_EQ(calls_of({"editor_drawline"}), "");
    // The release still commits, but with an empty table, so the script function must cope with a
    // list of no cells.
    EXPECT_EQ(calls_of({"placetile_table"}), "placetile_table(wall,{},0,3)");
}

TEST_F(EditorTools, CtrlDuringADragCancelsItAndShiftStartsNone)
{
    choose(LINE);
    press_at(2, 5);
    move_to(5, 5);
    // Guards the later check: without markers on screen first, finding none after Ctrl would prove
    // nothing.
    ASSERT_FALSE(indicators().empty());
    RecordedSounds heard({"editor_brap1", "editor_brap2", "editor_brap3", "editor_brap4",
                          "editor_brap5"});
    push_key(SDLK_LCTRL, true);
    tick();
    EXPECT_EQ(value(ed2(), O), 0.0);
    EXPECT_TRUE(indicators().empty()) << "gone in the tick Ctrl went down";
    EXPECT_GT(variant_played(heard, "editor_brap", 5), 0);
    // The button is still down after the cancel. Letting go of it now must not commit the line
    // that was dropped.
    release();
    push_key(SDLK_LCTRL, false);
    tick();
    // Second half of the test: Shift is already down when the button is pressed, so O has to stay
    // 0.
    push_key(SDLK_LSHIFT, true);
    press_at(3, 3);
    EXPECT_EQ(value(ed2(), O), 0.0);
    release();
    push_key(SDLK_LSHIFT, false);
    tick();
    // The record is not reset in this test, so this one check covers both the cancelled drag and
    // the one that never started.
    EXPECT_EQ(calls_of({"placetile_table"}), "");
}

TEST_F(EditorTools, AWalkerThatNeverEndsTheLineIsStoppedWithinItsBudget)
{
    // The line from (2,5) to (6,5) spans 4 columns and 0 rows, which gives 40 * (4 + 0 + 2) = 240
    // steps. A working walker needs about 70 of them, 3.5 cells at 0.05 each. The failing walker
    // is recorded once because it records before it raises its error; the removed one cannot be
    // recorded at all.
    const struct {
        const char *what, *setup, *log_text;
        int calls;
    } rows[] = {
        // 40 steps for each of 4 + 0 + 2 cells.
        {"never done", "walker_mode = 'never'", "did not end within 240 steps", 240},
        {"an error", "walker_mode = 'error'", "no answer from the scripts", 1},
        {"missing", "editor_drawline = nil", "no answer from the scripts", 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        // Each row's scripts are run afresh, as after a level load: the
        // failing global shows its dialog, and so does the missing one.
        if (std::string(r.what) == "an error")
            expect_dialog("the walker failed");
        if (std::string(r.what) == "missing")
            expect_dialog("editor_drawline");
        scripts.run(r.setup);
        choose(LINE);
        press_at(2, 5);
        ScriptFixture::reset();
        log.clear();
        move_to(6, 5);
        EXPECT_EQ(count_of(ScriptFixture::record(), "editor_drawline("), r.calls);
        // One message for the whole walk, even when 240 calls were made.
        EXPECT_EQ(count_of(log.text(), "editor_drawline: "), 1) << log.text();
        EXPECT_TRUE(log.contains(r.log_text));
        release();
        EXPECT_NE(calls_of({"placetile_table"}), "") << "what was marked still commits";
        // Running the scripts again clears walker_mode and puts back editor_drawline. This works
        // even after the row that removed it, because tool_record still holds the original
        // recorder.
        scripts.run(TOOL_SCRIPTS);
        // Going back to the normal tool makes the next row select the line tool anew instead of
        // finding it already current.
        choose(NORMAL);
        ScriptFixture::reset();
    }
}

// ---- Rectangles ---------------------------------------------------------------

TEST_F(EditorTools, RectanglesMarkTheirCellsFromTheTopLeft)
{
    using Cells = std::vector<std::tuple<int, int, int, int>>;
    // B and C are the cell's offset from the rectangle's top-left corner, whichever way the drag
    // went. Dragging from (5,6) to (3,4) still gives cell (5,6) the offset 2, 2. The outline
    // leaves out the inner cell (4,5), and a single row has no inner cells to leave out.
    const struct Row {
        const char *what;
        Tool tool;
        int c0, r0, c1, r1;
        Cells cells; // column, row, B, C
    } rows[] = {
        {"filled", FILLED, 3, 4, 5, 6,
         {{3, 4, 0, 0}, {3, 5, 0, 1}, {3, 6, 0, 2}, {4, 4, 1, 0}, {4, 5, 1, 1},
          {4, 6, 1, 2}, {5, 4, 2, 0}, {5, 5, 2, 1}, {5, 6, 2, 2}}},
        {"outline backwards", RECTANGLE, 5, 6, 3, 4,
         {{3, 4, 0, 0}, {3, 5, 0, 1}, {3, 6, 0, 2}, {4, 4, 1, 0}, {4, 6, 1, 2},
          {5, 4, 2, 0}, {5, 5, 2, 1}, {5, 6, 2, 2}}},
        {"one row outline", RECTANGLE, 6, 2, 3, 2,
         {{3, 2, 0, 0}, {4, 2, 1, 0}, {5, 2, 2, 0}, {6, 2, 3, 0}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        choose(r.tool);
        press_at(r.c0, r.r0);
        move_to(r.c1, r.r1);
        // Compared before the release, since the release removes the indicators.
        EXPECT_EQ(indicator_cells(), r.cells);
        for (FrameObject *o : indicators()) {
            EXPECT_EQ(o->x, centre_x(val(o, D)));
            EXPECT_EQ(o->y, centre_y(val(o, E)));
        }
        ScriptFixture::reset();
        release();
        // The walk goes from the start column to the cursor's, each column
        // from the start row; the table lists the newest first.
        const std::string call = calls_of({"placetile_table"});
        // Cells are counted by the separators between them: nine cells have eight, hence the added
        // 1.
        EXPECT_EQ(count_of(call, "},{") + 1, int(r.cells.size())) << call;
        // The newest cell is the one under the cursor at release, so the backwards outline begins
        // with {3,4} although its drag began at (5,6).
        EXPECT_EQ(call.rfind("placetile_table(wall,{{" + std::to_string(r.c1) + "," +
                                 std::to_string(r.r1) + "}",
                             0),
                  0u)
            << call;
        EXPECT_TRUE(indicators().empty());
    }
}

TEST_F(EditorTools, AOneCellRectangleIsOneIndicator)
{
    choose(FILLED);
    press_at(4, 4);
    EXPECT_EQ(indicator_cells(), (std::vector<std::tuple<int, int, int, int>>{{4, 4, 0, 0}}));
    EXPECT_EQ(value(cursor(), O), 1.0);
    EXPECT_EQ(value(cursor(), P), 1.0);
    // Off the level the old indicators go and no new ones come.
    move_to(0, 4);
    EXPECT_TRUE(indicators().empty());
    // Leaving the level does not end the drag; only the markers disappear.
    EXPECT_EQ(value(ed2(), O), 1.0);
    release();
}

// ---- Selections -------------------------------------------------------------

TEST_F(EditorTools, ADraggedSelectionShowsItsOutlineShapes)
{
    choose(SELECT);
    // Pairs a column with its frame, which is enough to tell the cells of a single row apart.
    auto frames = [&] {
        std::vector<std::pair<int, int>> out; // column, frame
        for (FrameObject *o : indicators())
            out.emplace_back(int(val(o, D)), static_cast<Active *>(o)->get_frame());
        std::sort(out.begin(), out.end());
        return out;
    };
    press_at(4, 4);
    // A lone cell has a shape of its own, 14. Stretched to a row it becomes a left end 8, a middle
    // 12 and a right end 10.
    EXPECT_EQ(frames(), (std::vector<std::pair<int, int>>{{4, 14}}));
    move_to(6, 4);
    EXPECT_EQ(frames(), (std::vector<std::pair<int, int>>{{4, 8}, {5, 12}, {6, 10}}));
    move_to(6, 6);
    // A 3 by 3 outline: the corners and edges of the full shape.
    std::vector<int> shapes;
    for (FrameObject *o : indicators())
        shapes.push_back(static_cast<Active *>(o)->get_frame());
    std::sort(shapes.begin(), shapes.end());
    // Eight markers, each with a different frame: the cell in the middle of the 3 by 3 block gets
    // none.
    EXPECT_EQ(shapes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    release();
}

TEST_F(EditorTools, AReleasedSelectionIsNormalisedAndCarried)
{
    using Pieces = std::vector<std::tuple<int, int, int>>;
    // Positions count from the selection's own top-left cell. Kinds 0, 2, 5 and 7 are the corners,
    // 1 and 6 the top and bottom edges, 3 and 4 the left and right. A 4 by 4 selection needs 4
    // corners and 2 pieces a side, 12 in all; a single cell carries all four corners at once.
    const Pieces four_by_four = {
        {0, 0, 0}, {1, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 0, 1}, {3, 0, 2},
        {4, 3, 1}, {4, 3, 2}, {5, 0, 3}, {6, 1, 3}, {6, 2, 3}, {7, 3, 3}};
    // The carry offset keeps the cursor on the corner where the drag was released. Released at the
    // bottom right it is 0, 0; released at the top left of a 4 by 4 selection it is 3, 3, which is
    // the size less one.
    const struct Row {
        const char *what;
        int c0, r0, c1, r1;
        double carry_x, carry_y;
        const char *call;
        Pieces pieces;
    } rows[] = {
        {"up and left", 7, 8, 4, 5, 3, 3, "editor_setselectionrect(4,5,4,4)", four_by_four},
        {"down and right", 4, 5, 7, 8, 0, 0, "editor_setselectionrect(4,5,4,4)", four_by_four},
        {"one cell", 3, 3, 3, 3, 0, 0, "editor_setselectionrect(3,3,1,1)",
         {{0, 0, 0}, {2, 0, 0}, {5, 0, 0}, {7, 0, 0}}},
        {"one row", 3, 3, 5, 3, 0, 0, "editor_setselectionrect(3,3,3,1)",
         {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {5, 0, 0}, {6, 1, 0}, {7, 2, 0}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        choose(SELECT);
        ScriptFixture::reset();
        RecordedSounds heard({"editor_boop1", "editor_boop2", "editor_boop3", "editor_boop4",
                              "editor_boop5"});
        drag(r.c0, r.r0, r.c1, r.r1);
        FrameObject *cur = cursor();
        // The arguments are left column, top row, width and height, so dragging from (7,8) to
        // (4,5) and the opposite way give the same call.
        EXPECT_EQ(calls_of({"editor_setselectionrect"}), r.call);
        // R and S hold the top-left cell, T and U the size in cells, and V is 1 while a selection
        // exists. With no selection R is -1 and V is 0.
        EXPECT_EQ(value(ed4(), R), std::min(r.c0, r.c1));
        EXPECT_EQ(value(ed4(), S), std::min(r.r0, r.r1));
        EXPECT_EQ(value(ed4(), T), std::abs(r.c1 - r.c0) + 1);
        EXPECT_EQ(value(ed4(), U), std::abs(r.r1 - r.r0) + 1);
        EXPECT_EQ(value(ed4(), V), 1.0);
        EXPECT_EQ(value(cur, R), r.carry_x);
        EXPECT_EQ(value(cur, S), r.carry_y);
        EXPECT_EQ(value(cur, D), r.c1) << "the cursor stays on the release cell";
        EXPECT_EQ(value(cur, E), r.r1);
        EXPECT_EQ(pieces(), r.pieces);
        EXPECT_GT(variant_played(heard, "editor_boop", 5), 0);
        // The copy of the top-left cell follows the cursor, see-through.
        move_to(6, 7);
        const std::vector<FrameObject *> carried = copies();
        // Has to be fatal, because the element is read by index just below.
        ASSERT_EQ(carried.size(), 1u);
        // Without a carry offset the selection's far corner sits on the cursor. For the 4 by 4
        // selection with the cursor in column 6, carry 0 gives 6 - 3 + 0 = 3 and carry 3 gives 6 -
        // 3 + 3 = 6.
        const double left = 6 - (value(ed4(), T) - 1) + r.carry_x;
        const double top = 7 - (value(ed4(), U) - 1) + r.carry_y;
        EXPECT_EQ(carried[0]->x, centre_x(left));
        EXPECT_EQ(carried[0]->y, centre_y(top));
        EXPECT_EQ(carried[0]->blend_color.a, 135);
        FrameObject *corner = nullptr;
        // Kind 0 is the outline's top-left piece, so it has to line up with the copy of the
        // top-left cell.
        for (FrameObject *o : living(TYPE_EDITORSELECTION_356))
            if (val(o, A) == 0.0)
                corner = o;
        ASSERT_NE(corner, nullptr);
        EXPECT_EQ(corner->x, centre_x(left));
        EXPECT_TRUE(shown(corner));
        // The middle click clears it: the outline and the copy go at once.
        click(2);
        EXPECT_EQ(value(ed4(), R), -1.0);
        EXPECT_EQ(value(ed4(), T), 0.0);
        EXPECT_TRUE(pieces().empty());
        EXPECT_TRUE(copies().empty());
        ticks(2);
    }
}

TEST_F(EditorTools, AReleaseOffTheLevelStoresNoSelection)
{
    choose(SELECT);
    press_at(4, 4);
    // Column 0 belongs to the border, where the cursor counts as off the level.
    move_to(0, 4);
    release();
    EXPECT_EQ(calls_of({"editor_setselectionrect"}), "");
    EXPECT_EQ(value(ed4(), R), -1.0);
    EXPECT_EQ(value(ed4(), V), 0.0);
    EXPECT_EQ(value(ed2(), O), 0.0) << "the drag is cancelled";
}

TEST_F(EditorTools, AClickStampsTheSelectionAtTheCursorPlusTheCarryOffset)
{
    choose(SELECT);
    // Drawn up and to the left, so the carry offset is 3, 3 and cannot be mistaken for zero in the
    // stamped position.
    drag(7, 8, 4, 5);
    move_to(2, 3);
    ScriptFixture::reset();
    RecordedSounds heard(
        {"editor_bip1", "editor_bip2", "editor_bip3", "editor_bip4", "editor_bip5"});
    click(1);
    EXPECT_EQ(value(ed2(), O), 0.0) << "a stamp starts no drag";
    push_key(SDLK_LSHIFT, true);
    tick();
    // Shift shows on the outline as direction 1 before any click, and the same key turns the last
    // argument of the call to true.
    EXPECT_EQ(living(TYPE_EDITORSELECTION_356).front()->get_direction(), 1);
    click(1);
    push_key(SDLK_LSHIFT, false);
    tick();
    EXPECT_EQ(living(TYPE_EDITORSELECTION_356).front()->get_direction(), 0);
    // The cell passed is the cursor plus the carry offset, (2 + 3, 3 + 3) = (5,6). That is the
    // selection's far corner, not its top-left cell.
    EXPECT_EQ(calls_of({"editor_selectionrect_place"}),
              "editor_selectionrect_place(5,6,false);editor_selectionrect_place(5,6,true)");
    // Adding up the variants counts both clicks even when they happen to play the same one.
    EXPECT_EQ(heard.plays("editor_bip1") + heard.plays("editor_bip2") +
                  heard.plays("editor_bip3") + heard.plays("editor_bip4") +
                  heard.plays("editor_bip5"),
              2);
    EXPECT_EQ(value(ed4(), V), 1.0) << "stamping keeps the selection";
}

TEST_F(EditorTools, ArrowsRotateAndFlipTheCarriedSelection)
{
    choose(SELECT);
    // A 3 by 1 selection released at its left end: the carry offset is 2, 0. Two unequal numbers
    // make a turn visible.
    drag(6, 5, 4, 5);
    ASSERT_EQ(value(cursor(), R), 2.0);
    ASSERT_EQ(value(cursor(), S), 0.0);
    ScriptFixture::reset();
    RecordedSounds heard({"whoosh_quiet1", "whoosh_quiet2", "whoosh_quiet3", "whoosh_quiet4",
                          "whoosh_quiet5", "editor_chuk1", "editor_chuk2", "editor_chuk3",
                          "editor_chuk4", "editor_chuk5"});
    // A tick with the key down and one with it up, so that pressing again counts as a new press.
    auto press = [&](int key) {
        push_key(key, true);
        tick();
        push_key(key, false);
        tick();
    };
    press(SDLK_RIGHT);
    EXPECT_EQ(value(cursor(), R), 0.0);
    EXPECT_EQ(value(cursor(), S), 2.0);
    EXPECT_EQ(value(ed4(), T), 3.0) << "only the carry offsets turn";
    EXPECT_EQ(value(ed4(), U), 1.0);
    // Six is the count for a 3 by 1 outline, the same as in the one row case of the selection
    // test.
    EXPECT_EQ(pieces().size(), 6u) << "the outline is rebuilt from the same size";
    EXPECT_GT(variant_played(heard, "whoosh_quiet", 5), 0);
    press(SDLK_LEFT);
    EXPECT_EQ(value(cursor(), R), 2.0);
    press(SDLK_UP);
    press(SDLK_DOWN);
    EXPECT_EQ(value(cursor(), R), 2.0) << "a flip keeps the carry offset";
    EXPECT_EQ(variant_played(heard, "editor_chuk", 5), -1) << "two flips, two sounds";
    // Right and left rotate by 1 and -1; up and down flip with 1 and 2.
    EXPECT_EQ(calls_of({"editor_rotateselection", "editor_flipselection"}),
              "editor_rotateselection(1);editor_rotateselection(-1);"
              "editor_flipselection(1);editor_flipselection(2)");
}

TEST_F(EditorTools, EachWayOfClearingPlaysOneSoundAndRemovesTheOutline)
{
    // The wheel changes no tool while a selection is carried; the tool bar
    // does, and the selection goes on the next tick, when the new tool is
    // current as the clearing event runs.
    FrameObject *fill = frame.add_object(create_editoreditorbutton_206(300, 420), 1);
    set_string(fill, A, "tool_fill");
    const struct {
        const char *what;
        int button; // 0: the fill tool's button
    } rows[] = {{"right click", 3}, {"middle click", 2}, {"another tool", 0}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        choose(SELECT);
        drag(3, 3, 5, 4);
        ASSERT_FALSE(pieces().empty());
        // Both the outline and the copy must exist first, or their absence later would say nothing
        // about the clearing.
        ASSERT_EQ(copies().size(), 1u);
        RecordedSounds heard({"editor_brap1", "editor_brap2", "editor_brap3",
                              "editor_brap4", "editor_brap5"});
        if (r.button == 0) {
            ASSERT_TRUE(warp(300, 420));
            push_button(1, true);
            tick();
            EXPECT_EQ(tool(), double(FILL));
            // In the tick of the click the tool has already changed but the outline is still
            // there; the next tick clears it.
            EXPECT_FALSE(pieces().empty());
            tick();
        } else {
            push_button(r.button, true);
            tick();
        }
        // No tick runs between this and the checks below, so they see what the press did, not the
        // release.
        push_button(r.button == 0 ? 1 : r.button, false);
        EXPECT_TRUE(pieces().empty());
        EXPECT_TRUE(copies().empty());
        EXPECT_EQ(value(ed4(), R), -1.0);
        EXPECT_EQ(value(ed4(), V), 0.0);
        ticks(2);
        EXPECT_GT(variant_played(heard, "editor_brap", 5), 0);
        EXPECT_EQ(tool(), r.button == 0 ? double(FILL) : double(SELECT))
            << "clearing keeps the tool";
    }
}

TEST_F(EditorTools, WithoutASelectionTheRightClickOverAnObjectLeavesTheSelectTool)
{
    choose(SELECT);
    // An empty cell: the right click does nothing.
    move_to(5, 5);
    click(3);
    EXPECT_EQ(tool(), double(SELECT));
    // Over the fixture's object at (2, 2) it returns to the normal tool.
    move_to(2, 2);
    ScriptFixture::reset();
    click(3);
    EXPECT_EQ(tool(), double(NORMAL));
    // The closing 1 is the normal tool in the scripts' count, which starts at 1.
    EXPECT_NE(calls_of({"makeselection"}).find("},1)"), std::string::npos);
    // The middle click does so anywhere.
    choose(SELECT);
    move_to(5, 5);
    click(2);
    EXPECT_EQ(tool(), double(NORMAL));
}

TEST_F(EditorTools, ASelectionByNameTakesTheSelectToolWithoutAnOutline)
{
    set_string(data(TYPE_DATAEDITOR_194), A, "wa");
    // Stands in for the script's answer: the list of names and how many there are. The count
    // becomes the selection's width T, with a height U of 1.
    scripts.run("script_set_result('editor_autopick', 'a,b,c', 3)");
    frame.start_loop(LOOP_CREATESELECTION, 1);
    EXPECT_EQ(calls_of({"editor_autopick", "makeselection"}),
              "editor_autopick(wa);makeselection({tool_normal,tool_line,tool_rectangle,"
              "tool_fillrectangle,tool_select,tool_fill,tool_erase},5)");
    EXPECT_EQ(tool(), double(SELECT));
    EXPECT_EQ(value(ed4(), V), 1.0);
    EXPECT_EQ(value(ed4(), T), 3.0);
    EXPECT_EQ(value(ed4(), U), 1.0);
    EXPECT_EQ(value(ed4(), R), -1.0) << "the corner stays as it was";
    EXPECT_EQ(static_cast<StringParser *>(data(TYPE_STRINGPARSERCOMMA_33))->value, "a,b,c");
    tick();
    EXPECT_TRUE(pieces().empty());
}

// ---- Fill ---------------------------------------------------------------------

TEST_F(EditorTools, TheFillPreviewIsRebuiltOnlyOffItsCells)
{
    // The cursor is placed before the tool is chosen, so the first preview is asked for at (3,4).
    move_to(3, 4);
    choose(FILL);
    ticks(2);
    // Several ticks have passed but there is one call: while the cursor is on a marked cell the
    // preview is not asked for again.
    EXPECT_EQ(calls_of({"flood_fill"}), "flood_fill(wall,3,4,0,3,true)");
    EXPECT_EQ(indicator_cells().size(), 2u);
    // (4, 4) is marked: no call, the preview stays.
    ScriptFixture::reset();
    move_to(4, 4);
    EXPECT_EQ(calls_of({"flood_fill"}), "");
    EXPECT_EQ(indicators().size(), 2u);
    move_to(6, 4);
    EXPECT_EQ(calls_of({"flood_fill"}), "flood_fill(wall,6,4,0,3,true)");
    // A click fills once, records the undo step and clears the preview;
    // the preview comes back on the next tick.
    ScriptFixture::reset();
    push_button(1, true);
    tick();
    // The real fill is the call without the closing true, which is how the scripts tell it from a
    // preview.
    EXPECT_EQ(calls_of({"flood_fill", "updateundo_editor"}),
              "flood_fill(wall,6,4,0,3);updateundo_editor()");
    EXPECT_TRUE(indicators().empty());
    tick();
    // The record was not reset after the click, so the fill is still listed ahead of the new
    // preview.
    EXPECT_EQ(calls_of({"flood_fill"}),
              "flood_fill(wall,6,4,0,3);flood_fill(wall,6,4,0,3,true)");
    push_button(1, false);
    ticks(2);
    // With Shift held the click does nothing.
    ScriptFixture::reset();
    push_key(SDLK_LSHIFT, true);
    push_button(1, true);
    tick();
    push_button(1, false);
    push_key(SDLK_LSHIFT, false);
    ticks(2);
    EXPECT_EQ(calls_of({"flood_fill", "updateundo_editor"}), "");
    // Another tool takes the preview away.
    choose(ERASE);
    EXPECT_TRUE(indicators().empty());
}

// ---- Erase and change ---------------------------------------------------------------

TEST_F(EditorTools, TheEraserActsOncePerCellAndNeverOnTheBorder)
{
    // Makes the scripts leave erased objects where they are, so a second erase of the same cell
    // would find something and show up in the record.
    scripts.run("editor_remove_nothing = true");
    FrameObject *left = first_in_qualifier(&frame, LEVEL_OBJECTS, [](FrameObject *o) {
        return has_alterables(o) && val(o, A) == 3.0 && val(o, D) == 2.0 && val(o, E) == 2.0;
    });
    ASSERT_NE(left, nullptr);
    // A second object right beside the first lets one held drag pass from one occupied cell to the
    // next.
    FrameObject *right = unit(3, 2, 0, "wall");
    // An object on the border itself: without it, no removetile call there could simply mean that
    // the cell was empty.
    unit(0, 2, 0, "wall");
    choose(ERASE);
    RecordedSounds heard(
        {"editor_bup1", "editor_bup2", "editor_bup3", "editor_bup4", "editor_bup5"});
    // The pointer over the border leaves the cursor off the level.
    press_at(0, 2);
    ticks(3);
    release();
    EXPECT_EQ(calls_of({"removetile"}), "");
    // The scripts here leave the objects in place: only the cell latch
    // keeps the held button from erasing again.
    press_at(2, 2);
    ticks(3);
    move_to(3, 2);
    ticks(3);
    release();
    // Each cell was held for several ticks, yet each object appears once, in the order the cursor
    // reached them.
    EXPECT_EQ(calls_of({"removetile"}),
              "removetile(" + ScriptFixture::shown(handle(left)) + ",2,2);removetile(" +
                  ScriptFixture::shown(handle(right)) + ",3,2)");
    EXPECT_EQ(value(data(TYPE_DATAEDITOR3_323), S), 0.0)
        << "the entry the erasing opened is closed once the button is up";
    EXPECT_EQ(variant_played(heard, "editor_bup", 5), -1) << "one sound a cell";
    scripts.run("editor_remove_nothing = nil");
}

TEST_F(EditorTools, TheNormalToolChangesTheObjectUnderTheCursor)
{
    FrameObject *pickers[] = {frame.add_object(create_editorpalettepicker_208(0, 0), 1),
                              frame.add_object(create_editorpalettepicker2_268(0, 0), 1)};
    for (FrameObject *p : pickers) {
        // Values other than -1, so the check at the end can tell that the change has reset them.
        set_value(p, D, 2.0);
        set_value(p, E, 1.0);
    }
    FrameObject *wall = unit(5, 5, 0, "rock");
    // Nothing held: nothing to change it into (the empty tile erases, which
    // the scripts here leave undone).
    scripts.run("editor_remove_nothing = true");
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "");
    press_at(5, 5);
    release();
    scripts.run("editor_remove_nothing = nil");
    EXPECT_EQ(calls_of({"changetile"}), "");
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "wall");
    // The cell latch holds until the cursor has been elsewhere.
    move_to(6, 5);
    press_at(5, 5);
    ticks(3);
    release();
    // An occupied cell is changed, not placed on, and the object's handle goes along so the script
    // knows which one to change.
    EXPECT_EQ(calls_of({"changetile", "placetile"}),
              "changetile(wall,5,5,0,3," + ScriptFixture::shown(handle(wall)) + ")");
    for (FrameObject *p : pickers) {
        EXPECT_EQ(value(p, D), -1.0);
        EXPECT_EQ(value(p, E), -1.0);
    }
}

// ---- A dragged object -----------------------------------------------------------------

TEST_F(EditorTools, ADraggedObjectFollowsTheCursorAndOnlyOrdinaryOnesTakeTheLayer)
{
    // Two separate rules: told says whether the scripts hear of the move, takes_layer whether the
    // object follows a change of layer. A level is told but keeps its layer; a special object does
    // neither, though it still moves with the cursor.
    const struct Row {
        const char *name;
        bool told, takes_layer;
    } rows[] = {{"wall", true, true}, {"level", true, false}, {"specialobject", false, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        FrameObject *obj = unit(2, 3, 0, r.name);
        const std::string h = ScriptFixture::shown(handle(obj));
        move_to(2, 3);
        ScriptFixture::reset();
        // Ctrl with the button picks it up; it stays carried while held.
        push_key(SDLK_LCTRL, true);
        push_button(1, true);
        ticks(3);
        // N holds the handle of the object being dragged and goes back to 0 when it is dropped.
        ASSERT_EQ(value(data(TYPE_DATAEDITOR_194), N), handle(obj));
        move_to(4, 5);
        EXPECT_EQ(value(obj, D), 4.0);
        EXPECT_EQ(value(obj, E), 5.0);
        // updateunitmap gets the old cell before the new one, 2,3 and then 4,5, and dynamicat is
        // given the cell that was left.
        EXPECT_EQ(calls_of({"updateunitmap", "dynamicat", "dynamic"}),
                  r.told ? "updateunitmap(" + h + ",2,3,4,5," + r.name + ");dynamicat(2,3);dynamic(" + h + ")"
                         : std::string());
        ScriptFixture::reset();
        // Changes the current layer in mid-drag, without moving the cursor, so any call recorded
        // now comes from the layer alone.
        set_value(data(TYPE_DATAEDITOR_194), I, 1.0);
        ticks(2);
        EXPECT_EQ(value(obj, I), r.takes_layer ? 1.0 : 0.0);
        EXPECT_EQ(calls_of({"updateunitmap"}) != "", r.takes_layer);
        // The layer goes back before the drop, so the next row's object starts out on the current
        // layer.
        set_value(data(TYPE_DATAEDITOR_194), I, 0.0);
        push_button(1, false);
        push_key(SDLK_LCTRL, false);
        ticks(3);
        EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), N), 0.0) << "dropped";
        // The tick after the removal lets it take effect before the next row puts its own object
        // on the same cell.
        obj->destroy();
        ticks(1);
    }
    // Nothing dragged: the cursor moves nothing.
    ScriptFixture::reset();
    move_to(6, 6);
    EXPECT_EQ(calls_of({"updateunitmap", "dynamicat", "dynamic"}), "");
}

} // namespace
