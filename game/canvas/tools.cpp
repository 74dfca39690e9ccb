// Written by hand: the level editor's drawing tools. A press of the line,
// rectangle, filled-rectangle or select tool opens a drag; while it is held
// indicators mark the cells the tool would change (the line traced by the
// scripts' cell walker, the rectangles walked column by column); release
// hands the cells to the scripts in one call, or makes the selection,
// which the cursor then carries, stamps, rotates and flips. The fill tool
// previews and fills through the scripts, the erase tool removes and the
// normal tool changes the object under the cursor, and a dragged object
// follows the cursor. A drag left open when it should not be is cancelled.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "quillog.h"
#include "run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Degrees in one radian: aim multiplies by it to get a heading, and the line step divides by it
// before taking the cosine and sine.
constexpr double DEGREES = 57.29577951308232;
constexpr int MOUSE_MIDDLE = 2, MOUSE_RIGHT = 3;
constexpr int KEY_RIGHT = 0x4000004F, KEY_LEFT = 0x40000050, KEY_DOWN = 0x40000051,
              KEY_UP = 0x40000052;
// Steps a line trace may take per cell of its reach: the point moves 0.05
// of a cell a step, so a walker that answers as it should ends far sooner.
constexpr int STEPS_PER_CELL = 40;
// A new indicator is created at this point and then moved onto its cell by the step that made it,
// so the position does not matter once that step ends.
constexpr int INDICATOR_X = 134, INDICATOR_Y = -204;
constexpr int PIECE_X = 196, PIECE_Y = -90;
constexpr int DRAWING_LAYER = 1;

// Scratch values shared between events: D and E keep the release cell from event 2113 to 2116 and
// serve as the swap space of rotate, and L holds the handle of the indicator a rectangle step has
// just made.
FrameObject *vars(Frames *f)
{
    return last(f, TYPE_DATAVARS_55);
}

// The current tool by number: 0 changes objects, 1 draws a line, 2 a rectangle's outline, 3 a
// filled rectangle, 4 selects, 5 fills and 6 erases. The range tests below rely on 1 to 4 being
// the dragging tools.
double tool(Frames *f)
{
    return value(editor2(f), N);
}

// O is set to 1 when event 2104 opens a drag, and goes back to 0 when the drag is committed,
// turned into a selection or cancelled.
bool drag_open(Frames *f)
{
    return value(editor2(f), O) > 0.0;
}

// Not the opposite of left_up: while B is 1 and D is not 0, neither of the two holds.
bool left_held(Frames *f)
{
    return value(controls2(f), B) == 1.0 && value(controls2(f), D) == 0.0;
}

bool left_up(Frames *f)
{
    return value(controls2(f), B) == 0.0;
}

// N holds the handle of the object being dragged, which dragged_to_move looks up; 0 means there is
// none.
bool nothing_dragged(Frames *f)
{
    return value(editor(f), N) == 0.0;
}

// Also false while editor_work is nonzero, so no drag, stamp, erase or new fill starts in the
// middle of work spread over several ticks.
bool canvas_free(Frames *f)
{
    FrameObject *ed = editor(f);
    return value(ed, A) == 0.0 && value(ed, B) != 2.0 && f->editor_work == 0;
}

bool button_latch_free(Frames *f)
{
    return last_value(f, TYPE_DATAGENERAL4_259, I) == 0.0;
}

// H is the lock that editor_work_tick keeps at 2 or more for as long as its work lasts.
bool menu_lock_free(Frames *f)
{
    return value(editor(f), H) == 0.0;
}

bool ctrl_held()
{
    return is_key_pressed(KEY_LCTRL);
}

bool shift_held()
{
    return is_key_pressed(KEY_LSHIFT);
}

// The cursor on an inner cell (both coordinates above 0).
bool cursor_on_level(FrameObject *cur)
{
    return value(cur, D) > 0.0 && value(cur, E) > 0.0;
}

// K and L hold the cell of the last trace or walk. Equal to D and E, they mean the indicators
// already fit the cursor and nothing is rebuilt.
bool cursor_moved_since_trace(FrameObject *cur)
{
    return value(cur, K) != value(cur, D) || value(cur, L) != value(cur, E);
}

double m2(Frames *f)
{
    return last_value(f, TYPE_DATAGENERAL2_153, M);
}

// Pixel centre of a cell for the drawing indicators, which also scale by
// the extra placement factor.
int indicator_centre(double origin, double cell_index, const Grid &g, double factor)
{
    // With a cell of 24, a zoom of 2 and a factor of 1, s is 48, so cell 3 from an origin of 100
    // is centred at 100 + 144 + 24 = 268.
    const double s = g.cell * g.zoom * factor;
    return to_int(origin + cell_index * s + 0.5 * s);
}

void destroy_all(Frames *f, int type)
{
    each(f, type, alive, destroy);
}

bool any_alive(Frames *f, int type)
{
    bool found = false;
    each(f, type, [&](FrameObject *o) { found = found || alive(o); });
    return found;
}

// Adds the object to the drawing layer and leaves it as the one selected object of its type.
FrameObject *new_selected(Frames *f, FrameObject *obj)
{
    f->add_object(obj, DRAWING_LAYER);
    select_only(f->instances[obj->type_id], obj);
    return obj;
}

FrameObject *new_indicator(Frames *f)
{
    return new_selected(f, create_editorlineindicator_327(INDICATOR_X, INDICATOR_Y));
}

// The scripts take their arguments by position, so the order of these push helpers and of the
// pushes around them is part of each call.
void push_name(Frames *f)
{
    LuaObject::push_str(string(placer(f), A));
}

void push_layer_and_facing(Frames *f)
{
    LuaObject::push_int(value(editor(f), I));
    LuaObject::push_int(value(editor(f), J));
}

// The direction the line's point heads in, toward the target cell's centre.
double aim(FrameObject *cur)
{
    return -DEGREES *
           std::atan2(val(cur, E) + 0.5 - val(cur, I), val(cur, D) + 0.5 - val(cur, H));
}

// The release and drag guards of the line and rectangle tools: the tool
// range and an open drag with nothing dragged.
bool dragging_with(Frames *f, double lowest, double highest)
{
    return in_editor_menu(f) && nothing_dragged(f) && tool(f) >= lowest &&
           tool(f) <= highest && drag_open(f);
}

} // namespace

// ---- Drags and the line tool ------------------------------------------------

void Frames::event_func_2104()
{
    FrameObject *cur = cursor(this), *e4 = editor4(this);
    // R and S at -1 mean that no selection is placed; with one placed, a press of the select tool
    // is left to stamp instead. G is raised once the erase or normal tool has acted, and while it
    // is up no drag opens.
    if (!in_editor_menu(this) || cur == nullptr || !left_held(this) || !canvas_free(this) ||
        !nothing_dragged(this) || !button_latch_free(this) || tool(this) < 1.0 ||
        tool(this) > 4.0 || drag_open(this) || value(e4, R) != -1.0 ||
        value(e4, S) != -1.0 || val(cur, G) != 0.0 || !cursor_on_level(cur) ||
        !menu_lock_free(this) || tutorial(this) || ctrl_held() || shift_held())
        return;
    FrameObject *e2 = editor2(this);
    // P and Q keep the start cell for the whole drag; the line and the rectangles are measured
    // from it on each rebuild.
    set_value(e2, P, val(cur, D));
    set_value(e2, Q, val(cur, E));
    set_value(e2, O, 1.0);
    quillog_line("Editor: drag from ", fast_dtoa(val(cur, D)), ",", fast_dtoa(val(cur, E)));
}

namespace
{

// Shared by events 2105 and 2106, which must both see the same answer within one retrace.
bool line_needs_trace(Frames *f)
{
    FrameObject *cur = cursor(f);
    return cur != nullptr && left_held(f) && dragging_with(f, 1.0, 1.0) &&
           cursor_moved_since_trace(cur);
}

} // namespace

// Prepares a retrace by putting the point at the centre of the start cell and dropping the old
// indicators. It has to come before 2106, which overwrites the K and L that the shared test
// compares.
void Frames::event_func_2105()
{
    if (!line_needs_trace(this))
        return;
    FrameObject *cur = cursor(this), *e2 = editor2(this);
    val(cur, H) = value(e2, P) + 0.5;
    val(cur, I) = value(e2, Q) + 0.5;
    val(cur, J) = aim(cur);
    destroy_all(this, TYPE_EDITORLINEINDICATOR_327);
}

void Frames::event_func_2106()
{
    if (!line_needs_trace(this))
        return;
    FrameObject *cur = cursor(this), *e2 = editor2(this);
    val(cur, K) = val(cur, D);
    val(cur, L) = val(cur, E);
    // The walk ends on the scripts' word; a walker that never gives it (or
    // fails) would hold the tick for ever, so the trace has a step budget.
    const double reach = std::fabs(val(cur, D) - value(e2, P)) +
                         std::fabs(val(cur, E) - value(e2, Q)) + 2.0;
    // The sum of the column and row distances is at least the straight distance, so the budget has
    // room to spare: from column 2 to column 6 in one row, reach is 4 + 0 + 2 = 6 and the budget
    // 240 steps, while the point needs about 80.
    const double steps = reach * STEPS_PER_CELL;
    // The cap keeps the value within what an int can hold, and a value that is not a number fails
    // the comparison and gives no steps.
    const int budget = steps > 0.0 ? loop_count(std::fmin(steps, 1e9)) : 0;
    start_loop(LOOP_EDITOR_DRAWLINE, budget);
    // The step clears this flag when the walker reports the end or gives no answer, so finding it
    // still set means that the budget ran out.
    if (fast_loops[LOOP_EDITOR_DRAWLINE].running) {
        fast_loops[LOOP_EDITOR_DRAWLINE].running = false;
        quillog_line("editor_drawline: the line to ", fast_dtoa(val(cur, D)), ",",
                     fast_dtoa(val(cur, E)), " did not end within ", budget,
                     " steps; the cells marked so far stay");
    }
}

void Frames::loop_editor_drawline_0()
{
    // One step of the point, then the walker's answer.
    FrameObject *cur = cursor(this);
    if (!group_editor || cur == nullptr)
        return;
    const double heading = val(cur, J);
    // The computed cosine of 90 degrees is about 6e-17 and not 0; the exact zeros keep a straight
    // line from drifting off its axis.
    const double c = heading == 90.0 || heading == 270.0 ? 0.0 : std::cos(heading / DEGREES);
    const double s = heading == 180.0 ? 0.0 : std::sin(heading / DEGREES);
    val(cur, H) += c * 0.05;
    val(cur, I) -= s * 0.05;
    // The heading is taken afresh after each step, so rounding does not build up; the step just
    // made used the previous heading.
    val(cur, J) = aim(cur);
    // The walker receives the point, then the target cell D and E, then the last marked cell K and
    // L, in that order.
    LuaObject::push_float(val(cur, H));
    LuaObject::push_float(val(cur, I));
    for (Letter l : {D, E, K, L})
        LuaObject::push_int(val(cur, l));
    call_script("editor_drawline");
    // Without this stop a failing script would be called again for each step left in the budget.
    if (LuaObject::get_ret_count() == 0) {
        fast_loops[LOOP_EDITOR_DRAWLINE].running = false;
        quillog_line("editor_drawline: no answer from the scripts; the line stops");
        return;
    }
    // The first result says whether the line is complete, the second whether a cell is to be
    // marked, and the third and fourth give that cell. One answer may do both, so the mark is made
    // before the loop is ended.
    const bool complete = LuaObject::get_bool_return(1);
    if (LuaObject::get_bool_return(2)) {
        const double column = LuaObject::get_int_return(3), row = LuaObject::get_int_return(4);
        FrameObject *marker = new_indicator(this);
        const Grid g = grid(this);
        marker->set_x(indicator_centre(g.tlx, column, g, m2(this)));
        marker->set_y(indicator_centre(g.tly, row, g, m2(this)));
        // The marked cell goes back to the walker as K and L on the next step.
        val(cur, K) = column;
        val(cur, L) = row;
        set_value(marker, D, column);
        set_value(marker, E, row);
    }
    if (complete)
        fast_loops[LOOP_EDITOR_DRAWLINE].running = false;
}

// ---- Rectangles -------------------------------------------------------------

namespace
{

// Takes in the select tool too, whose drag is walked like a rectangle. The test for a missing
// cursor is in here, so callers must ask this before they read the cursor's values.
bool rectangle_drag(Frames *f)
{
    return cursor(f) != nullptr && left_held(f) && dragging_with(f, 2.0, 4.0);
}

// Runs loop n times, n as the events truncate it.
void run_times(Frames *f, FastLoop loop, double n)
{
    f->start_loop(loop, Frames::loop_count(std::trunc(n)));
}

// Records the cursor's cell before the walk, so the rectangle is not built again until the cursor
// enters another cell.
void walk_rectangle(Frames *f, double columns)
{
    FrameObject *cur = cursor(f);
    val(cur, K) = val(cur, D);
    val(cur, L) = val(cur, E);
    run_times(f, LOOP_EDITOR_DRAWRECT_X, columns);
}

} // namespace

void Frames::event_func_2107()
{
    FrameObject *cur = cursor(this), *e2 = editor2(this);
    if (!rectangle_drag(this) || !cursor_moved_since_trace(cur))
        return;
    val(cur, H) = value(e2, P);
    val(cur, I) = value(e2, Q);
    destroy_all(this, TYPE_EDITORLINEINDICATOR_327);
}

void Frames::event_func_2108()
{
    FrameObject *cur = cursor(this);
    const double start = value(editor2(this), P);
    // Both end cells count: from start column 3 to cursor column 6 this runs 6 - 3 + 1 = 4
    // columns.
    if (rectangle_drag(this) && cursor_on_level(cur) && val(cur, D) >= start &&
        cursor_moved_since_trace(cur))
        walk_rectangle(this, std::fabs(val(cur, D) - start + 1.0));
}

void Frames::event_func_2109()
{
    FrameObject *cur = cursor(this);
    const double start = value(editor2(this), P);
    // For a leftward drag the 1 is added outside the absolute value: from 6 to 3 that gives 3 + 1
    // = 4 columns, where adding it inside would give 2.
    if (rectangle_drag(this) && cursor_on_level(cur) && start > val(cur, D) &&
        cursor_moved_since_trace(cur))
        walk_rectangle(this, std::fabs(val(cur, D) - start) + 1.0);
}

// Runs once for each column and starts the row loop inside it; the row step reads the indices of
// both loops. The count is formed as for the columns, with both end rows included.
void Frames::loop_editor_drawrect_x_0()
{
    FrameObject *cur = cursor(this);
    if (!group_editor || cur == nullptr)
        return;
    const double start = value(editor2(this), Q);
    if (val(cur, E) >= start)
        run_times(this, LOOP_EDITOR_DRAWRECT_Y, std::fabs(val(cur, E) - start + 1.0));
    if (start > val(cur, E))
        run_times(this, LOOP_EDITOR_DRAWRECT_Y, std::fabs(val(cur, E) - start) + 1.0);
}

void Frames::loop_editor_drawrect_y_0()
{
    FrameObject *cur = cursor(this), *e2 = editor2(this), *scratch = vars(this);
    if (!group_editor || cur == nullptr)
        return;
    const double t = tool(this);
    const bool shaping = t >= 2.0 && t <= 4.0;
    const double ps = value(e2, P), qs = value(e2, Q);
    // The indices are distances from the start cell, whichever way the drag goes.
    const double x = fast_loops[LOOP_EDITOR_DRAWRECT_X].index;
    const double y = fast_loops[LOOP_EDITOR_DRAWRECT_Y].index;
    if (shaping) {
        // O and P are the rectangle's width and height with both ends counted: start 3 and cursor
        // 6 give 6 - 3 + 1 = 4, and start 6 and cursor 3 give 6 - (3 - 1) = 4. shape_outline reads
        // them again when it picks frames.
        val(cur, O) = val(cur, D) >= ps ? val(cur, D) - ps + 1.0 : ps - (val(cur, D) - 1.0);
        val(cur, P) = val(cur, E) >= qs ? val(cur, E) - qs + 1.0 : qs - (val(cur, E) - 1.0);
    }
    // Cleared for each cell, so that an inner cell, which gets no indicator, does not move the one
    // made for the cell before.
    set_value(scratch, L, 0.0);
    // In a rectangle of 4 by 3 this holds for 10 of the 12 cells; the two with x of 1 or 2 and y
    // of 1 are inside.
    const bool outline = x == 0.0 || y == 0.0 || x == val(cur, O) - 1.0 || y == val(cur, P) - 1.0;
    // The filled rectangle marks each cell, the plain one just its edge.
    if (t == 3.0 || (t == 2.0 && outline)) {
        set_value(scratch, L, handle(new_indicator(this)));
    } else if (t == 4.0 && outline) {
        FrameObject *piece = new_indicator(this);
        set_value(piece, B, x);
        set_value(piece, C, y);
        // Direction 1 tells the select tool's pieces from the other indicators; shape_outline
        // gives frames to no others.
        piece->set_direction(1, false);
        set_value(scratch, L, handle(piece));
    }
    FrameObject *marker = owner_of_type(value(scratch, L), TYPE_EDITORLINEINDICATOR_327);
    if (!shaping || marker == nullptr)
        return;
    const Grid g = grid(this);
    const double factor = m2(this);
    // H is the start column, so a leftward drag counts down from it: with start 6 and x of 1 the
    // column is 5.
    const double column = val(cur, D) >= ps ? val(cur, H) + x : val(cur, H) - x;
    // B is stored as the distance from the left edge, whatever the direction of the drag. For a
    // drag from 6 to 3 with x of 1, it is 4 - (1 + 1) = 2, and column 5 is indeed two to the right
    // of column 3. C does the same from the top edge.
    set_value(marker, B, val(cur, D) >= ps ? x : val(cur, O) - (x + 1.0));
    marker->set_x(indicator_centre(g.tlx, column, g, factor));
    set_value(marker, D, column);
    const double row = val(cur, E) >= qs ? val(cur, I) + y : val(cur, I) - y;
    set_value(marker, C, val(cur, E) >= qs ? y : val(cur, P) - (y + 1.0));
    marker->set_y(indicator_centre(g.tly, row, g, factor));
    set_value(marker, E, row);
}

// ---- Committing a line or rectangle -----------------------------------------

namespace
{

// True on release with tools 1 to 3; the select tool's release goes through releases_selection.
// Events 2110 to 2112 share this test and build one script call between them, so they must run in
// that order with no other push in between.
bool commits(Frames *f)
{
    return left_up(f) && dragging_with(f, 1.0, 3.0);
}

} // namespace

void Frames::event_func_2110()
{
    if (!commits(this))
        return;
    push_name(this);
    LuaObject::push_table_start();
}

// Runs between the table's start and its end, so whatever the handler pushes for an indicator
// lands inside the table.
void Frames::event_func_2111()
{
    if (!commits(this))
        return;
    ObjectList &indicators = instances[TYPE_EDITORLINEINDICATOR_327];
    select_living(indicators, [](FrameObject *) { return true; });
    for_each(indicators, foreach_instance_editor_drawline,
             &Frames::foreach_editor_drawline_327_2_0);
}

void Frames::event_func_2112()
{
    if (!commits(this))
        return;
    set_value(editor3(this), P, 1.0);
    // Closing the drag here keeps event 2138, which cancels a drag still open after release, away
    // from a committed one. It also lets event 2117 remove the indicators.
    set_value(editor2(this), O, 0.0);
    LuaObject::push_table_end();
    // The finished argument list is the name, the table, the layer and the facing.
    push_layer_and_facing(this);
    call_script("placetile_table");
    // Comes after the placing, so that the undo step takes in the cells just placed.
    call_script("updateundo_editor");
    play_variant(this, "editor_bop", 5);
}

// ---- Releasing a selection ----------------------------------------------------

namespace
{

bool releases_selection(Frames *f)
{
    return cursor(f) != nullptr && left_up(f) && dragging_with(f, 4.0, 4.0);
}

} // namespace

// Starts the release with no carry offset and saves the cursor's real cell, because normalise_axis
// may overwrite D and E before event 2116 puts them back.
void Frames::event_func_2113()
{
    if (!releases_selection(this))
        return;
    FrameObject *cur = cursor(this), *scratch = vars(this);
    val(cur, R) = 0.0;
    val(cur, S) = 0.0;
    set_value(scratch, D, val(cur, D));
    set_value(scratch, E, val(cur, E));
}

namespace
{

// The release cell on the far side of the start: the start moves to it and
// the carry offset spans the two.
void normalise_axis(Frames *f, Letter cell, Letter start, Letter offset)
{
    FrameObject *cur = cursor(f), *e2 = editor2(f);
    // The cursor test must come after releases_selection, which rules out a missing cursor.
    if (!releases_selection(f) || !cursor_on_level(cur) || !(value(e2, start) > val(cur, cell)))
        return;
    // Swaps the two ends by way of the saved release cell. For a drag from column 6 back to 3, the
    // cursor's cell becomes 6, the start 3 and the offset 3, so the start is the left or top end
    // from here on.
    val(cur, cell) = value(e2, start);
    set_value(e2, start, value(vars(f), cell));
    val(cur, offset) = val(cur, cell) - value(e2, start);
}

// The -1 matters: event 2104 opens a drag only with R and S at exactly -1, and stamp needs both at
// 0 or above.
void clear_selection_geometry(Frames *f)
{
    FrameObject *e4 = editor4(f);
    set_value(e4, R, -1.0);
    set_value(e4, S, -1.0);
    for (Letter l : {T, U, V})
        set_value(e4, l, 0.0);
}

} // namespace

// This event and 2115 depend on the cell saved by 2113 and must run before 2116 measures the
// rectangle; each handles one axis, so a drag may run backwards on one axis alone.
void Frames::event_func_2114()
{
    normalise_axis(this, D, P, R);
}

void Frames::event_func_2115()
{
    normalise_axis(this, E, Q, S);
}

void Frames::event_func_2116()
{
    FrameObject *cur = cursor(this);
    if (!releases_selection(this) || !cursor_on_level(cur))
        return;
    FrameObject *e2 = editor2(this), *e4 = editor4(this), *scratch = vars(this);
    // After the two axis events P and Q are the top-left cell and D and E the bottom-right one, so
    // the extents below are at least 1.
    set_value(e4, R, value(e2, P));
    set_value(e4, S, value(e2, Q));
    set_value(e4, T, val(cur, D) - value(e2, P) + 1.0);
    set_value(e4, U, val(cur, E) - value(e2, Q) + 1.0);
    // From here on the selection is carried: the outline and the copies follow the cursor while V
    // is 1.
    set_value(e4, V, 1.0);
    set_value(e2, O, 0.0);
    for (Letter l : {R, S, T, U})
        LuaObject::push_int(value(e4, l));
    call_script("editor_setselectionrect");
    run_times(this, LOOP_CREATESELECTIONRECT_X, value(e4, T));
    // Gives the cursor back its real cell. After a drag from 6 to 3 it stands at 3 with an offset
    // of 3, and follow_cursor still puts the outline on columns 3 to 6.
    val(cur, D) = value(scratch, D);
    val(cur, E) = value(scratch, E);
    play_variant(this, "editor_boop", 5);
}

void Frames::event_func_2117()
{
    // The fill tool is left out because its preview indicators exist without an open drag.
    if (group_editor && tool(this) != 5.0 && value(editor2(this), O) == 0.0)
        destroy_all(this, TYPE_EDITORLINEINDICATOR_327);
}

// ---- The selection's outline ------------------------------------------------

void Frames::loop_createselectionrect_x_0()
{
    if (group_editor)
        run_times(this, LOOP_CREATESELECTIONRECT_Y, value(editor4(this), U));
}

void Frames::loop_createselectionrect_y_0()
{
    if (!group_editor)
        return;
    FrameObject *e4 = editor4(this);
    const double x = fast_loops[LOOP_CREATESELECTIONRECT_X].index;
    const double y = fast_loops[LOOP_CREATESELECTIONRECT_Y].index;
    const double right = value(e4, T) - 1.0, bottom = value(e4, U) - 1.0;
    const bool left = x == 0.0, middle = x > 0.0 && x < right, at_right = x == right;
    const bool top = y == 0.0, side = y > 0.0 && y < bottom, at_bottom = y == bottom;
    // Kinds 0 to 7: the corners and edges, top row first.
    const bool kinds[8] = {left && top,      middle && top,      at_right && top,
                           left && side,     at_right && side,   left && at_bottom,
                           middle && at_bottom, at_right && at_bottom};
    // A cell can be of several kinds, so the loop does not stop at the first. A selection of a
    // single cell gets the four corner pieces 0, 2, 5 and 7 on top of each other, and an inner
    // cell gets none.
    for (int kind = 0; kind < 8; kind++) {
        if (!kinds[kind])
            continue;
        FrameObject *piece = new_selected(this, create_editorselection_356(PIECE_X, PIECE_Y));
        set_value(piece, A, kind);
        static_cast<Active *>(piece)->force_frame(kind);
        // The piece keeps its place within the selection, not a level cell; follow_cursor turns it
        // into a position.
        set_value(piece, D, x);
        set_value(piece, E, y);
    }
}

// Builds the outline anew from the current width and height, as rotate needs once the selection
// has been turned.
void Frames::loop_recreaterect_0()
{
    if (!group_editor)
        return;
    destroy_all(this, TYPE_EDITORSELECTION_356);
    run_times(this, LOOP_CREATESELECTIONRECT_X, value(editor4(this), T));
}

// Drops the selection without a sound, unlike clear_selection, and leaves the values alone when
// there is none.
void Frames::loop_clearselection_0()
{
    FrameObject *e4 = editor4(this);
    if (group_editor && value(e4, T) > 0.0 && value(e4, U) > 0.0)
        clear_selection_geometry(this);
}

// Makes a selection from the scripts' pick for the current name instead of from a drag. The first
// result goes to the comma parser and the second is the number picked; with a count of 0 the
// selection and the tool stay as they were.
void Frames::loop_createselection_0()
{
    if (!group_editor)
        return;
    LuaObject::push_str(string(editor(this), A));
    call_script("editor_autopick");
    const double count = LuaObject::get_int_return(2);
    if (StringParser *parser = comma_parser(this))
        parser->set(LuaObject::get_str_return(1));
    if (!group_editor || !(count > 0.0))
        return;
    FrameObject *e4 = editor4(this);
    set_value(e4, V, 1.0);
    // The picked objects form one row, so a count of 3 gives a selection of 3 by 1.
    set_value(e4, T, count);
    set_value(e4, U, 1.0);
    // Event 2146 drops a selection while another tool is active, so the select tool has to be
    // chosen along with it.
    select_tool(this, 4.0);
}

// The drag-time outline: each piece's frame from its place in the dragged
// rectangle; later rows win, so the thin shapes (8 to 14) override.
namespace
{

// One rule of the outline: pieces at this place in the dragged rectangle show this frame, provided
// that the whole rectangle passes the size test.
struct OutlineShape {
    int column, row; // 0 first, 1 inner, 2 last
    int size;        // 0 any, else an index into the size tests
    int frame;
};

// Size tests: 1 wide and one row, 2 one column and tall, 3 a single cell,
// 4 wider than two and one row, 5 one column taller than two.
bool size_holds(int test, double w, double h)
{
    switch (test) {
    case 1: return w > 1.0 && h == 1.0;
    case 2: return w == 1.0 && h > 1.0;
    case 3: return w == 1.0 && h == 1.0;
    case 4: return w > 2.0 && h == 1.0;
    case 5: return w == 1.0 && h > 2.0;
    }
    return true;
}

// In an extent of 1 the single place is both first and last and no place is inner, which is why
// the thin shapes need rules of their own.
bool place_holds(int where, double at, double extent)
{
    if (where == 0)
        return at == 0.0;
    if (where == 1)
        return at > 0.0 && at < extent - 1.0;
    return at == extent - 1.0;
}

// For a drag of 3 by 1 the left piece gets frames 0 and 5 and ends with 8, the middle one gets 1
// and 6 and ends with 12, and the right one gets 2 and 7 and ends with 10. A single cell ends with
// 14.
const OutlineShape SHAPES[] = {
    {0, 0, 0, 0},  {1, 0, 0, 1},  {2, 0, 0, 2},  {0, 1, 0, 3},  {2, 1, 0, 4},
    {0, 2, 0, 5},  {1, 2, 0, 6},  {2, 2, 0, 7},  {0, 0, 1, 8},  {0, 2, 2, 9},
    {2, 0, 1, 10}, {0, 0, 2, 11}, {1, 0, 4, 12}, {0, 1, 5, 13}, {0, 0, 3, 14},
};

void shape_outline(Frames *f, const OutlineShape &shape)
{
    FrameObject *cur = cursor(f);
    if (!f->group_editor || cur == nullptr || !size_holds(shape.size, val(cur, O), val(cur, P)))
        return;
    // Each matching piece is forced to the frame at once, so the last rule that matches decides
    // what is seen.
    each(f, TYPE_EDITORLINEINDICATOR_327, [&](FrameObject *o) {
        if (alive(o) && has_alterables(o) && o->get_direction() == 1 &&
            place_holds(shape.column, val(o, B), val(cur, O)) &&
            place_holds(shape.row, val(o, C), val(cur, P)))
            static_cast<Active *>(o)->force_frame(shape.frame);
    });
}

} // namespace

// Events 2118 to 2132 apply the rules one by one in table order. That order must be kept, or a
// general rule would cover the frame of a thin shape.
void Frames::event_func_2118()
{
    shape_outline(this, SHAPES[0]);
}
void Frames::event_func_2119()
{
    shape_outline(this, SHAPES[1]);
}
void Frames::event_func_2120()
{
    shape_outline(this, SHAPES[2]);
}
void Frames::event_func_2121()
{
    shape_outline(this, SHAPES[3]);
}
void Frames::event_func_2122()
{
    shape_outline(this, SHAPES[4]);
}
void Frames::event_func_2123()
{
    shape_outline(this, SHAPES[5]);
}
void Frames::event_func_2124()
{
    shape_outline(this, SHAPES[6]);
}
void Frames::event_func_2125()
{
    shape_outline(this, SHAPES[7]);
}
void Frames::event_func_2126()
{
    shape_outline(this, SHAPES[8]);
}
void Frames::event_func_2127()
{
    shape_outline(this, SHAPES[9]);
}
void Frames::event_func_2128()
{
    shape_outline(this, SHAPES[10]);
}
void Frames::event_func_2129()
{
    shape_outline(this, SHAPES[11]);
}
void Frames::event_func_2130()
{
    shape_outline(this, SHAPES[12]);
}
void Frames::event_func_2131()
{
    shape_outline(this, SHAPES[13]);
}
void Frames::event_func_2132()
{
    shape_outline(this, SHAPES[14]);
}

// ---- Stamping the carried selection -----------------------------------------

namespace
{

// The common part of the three stamp events: triggered is the input that asks for it, keys_ok the
// state of the modifier keys, and shifted is passed on to the scripts. The selection stays carried
// afterwards, so it can be stamped again.
void stamp(Frames *f, bool triggered, bool keys_ok, bool shifted)
{
    FrameObject *cur = cursor(f), *e4 = editor4(f);
    if (!in_editor_menu(f) || cur == nullptr || !triggered || tutorial(f) ||
        !canvas_free(f) || !button_latch_free(f) || tool(f) != 4.0 ||
        value(editor2(f), O) != 0.0 || !(value(e4, R) >= 0.0) || !(value(e4, S) >= 0.0) ||
        val(cur, G) != 0.0 || !menu_lock_free(f) || !keys_ok)
        return;
    // The cell sent is the selection's bottom-right one. With the cursor at column 10 and an
    // offset of 3 it is 13, and a selection four wide covers columns 10 to 13.
    LuaObject::push_int(val(cur, D) + val(cur, R));
    LuaObject::push_int(val(cur, E) + val(cur, S));
    LuaObject::push_bool(shifted);
    f->call_script("editor_selectionrect_place");
    play_variant(f, "editor_bip", 5);
}

bool left_went_down(Frames *f)
{
    return value(controls2(f), A) == 1.0;
}

} // namespace

// Ctrl blocks all three stamps. Shift decides between this event and 2134, so one click stamps at
// most once; 2135 does the same for another input and passes true without shift.
void Frames::event_func_2133()
{
    stamp(this, left_went_down(this), !ctrl_held() && !shift_held(), false);
}

void Frames::event_func_2134()
{
    stamp(this, left_went_down(this), !ctrl_held() && shift_held(), true);
}

void Frames::event_func_2135()
{
    stamp(this, value(controls(this), S) == 1.0, !shift_held() && !ctrl_held(), true);
}

// ---- Erasing, and the fill --------------------------------------------------------

void Frames::event_func_2136()
{
    FrameObject *cur = cursor(this);
    // Works on the held button and not just on the press, so sweeping the cursor can erase one
    // object after another.
    if (!in_editor_menu(this) || cur == nullptr || !left_held(this) ||
        last_value(this, TYPE_DATA3D_366, E) != 0.0 || !nothing_dragged(this) ||
        !canvas_free(this) || !button_latch_free(this) || tool(this) != 6.0 ||
        val(cur, G) != 0.0 || !cursor_on_level(cur) || !menu_lock_free(this))
        return;
    // F holds the handle of the object under the cursor; an empty cell ends the event before
    // anything is marked as changed.
    FrameObject *hovered = level_object(this, val(cur, F));
    if (hovered == nullptr || tutorial(this) || ctrl_held() || shift_held())
        return;
    set_value(editor3(this), P, 1.0);
    set_value(editor3(this), S, 1.0);
    // Bars a further removal until G is cleared again.
    val(cur, G) = 1.0;
    LuaObject::push_int(handle(hovered));
    LuaObject::push_int(val(cur, D));
    LuaObject::push_int(val(cur, E));
    call_script("removetile");
    play_variant(this, "editor_bup", 5);
}

namespace
{

// Pushes the five arguments the real fill and its preview share; the preview adds one more after
// them.
void push_fill(Frames *f)
{
    FrameObject *cur = cursor(f);
    push_name(f);
    LuaObject::push_int(val(cur, D));
    LuaObject::push_int(val(cur, E));
    push_layer_and_facing(f);
}

} // namespace

// A fill, an undo or a whole-level move of more cells than one call of the
// scripts can change goes on in later ticks, a few calls of "editor_work" a tick (each a short
// part, true while some is left: short calls stay far from the scripts'
// time bound on a busy machine), the menu lock held meanwhile so the player
// edits nothing half done. A fill's undo step closes when it ends, also
// when the scripts stopped it.
const int EDITOR_WORK_CALLS = 4;

void Frames::editor_work_tick()
{
    // Leaving the editor abandons the work, without closing a fill's undo step.
    if (!group_editor) {
        editor_work = 0;
        return;
    }
    // Raises the lock to 2 but does not shorten one that is already longer.
    set_value(editor(this), H, std::max(value(editor(this), H), 2.0));
    bool more = true;
    for (int i = 0; more && i < EDITOR_WORK_CALLS; i++) {
        call_script("editor_work");
        more = LuaObject::get_bool_return(1);
    }
    // A move stopped part-way is taken back whole, as one stopped in its
    // first call.
    if (editor_work == 3 && LuaObject::is_call_stopped("editor_work")) {
        editor_work = 0;
        put_move_back(this);
        return;
    }
    // editor_work stays nonzero, so event 2137 comes back here on the next tick.
    if (more)
        return;
    // The kind is read before editor_work is cleared, since only a fill (1) has an undo step to
    // close and a preview to refresh.
    const bool fill = editor_work == 1;
    editor_work = 0;
    if (!fill)
        return;
    call_script("updateundo_editor");
    start_loop(LOOP_UPDATEFLOODFILL, 1);
}

void Frames::event_func_2137()
{
    // Work in progress comes before the input tests and takes the whole event, so no new fill can
    // begin until it is done.
    if (editor_work != 0) {
        editor_work_tick();
        return;
    }
    FrameObject *cur = cursor(this);
    if (!in_editor_menu(this) || cur == nullptr || !left_went_down(this) ||
        value(controls2(this), D) != 0.0 || !canvas_free(this) || !nothing_dragged(this) ||
        !button_latch_free(this) || tool(this) != 5.0 || value(editor2(this), O) != 0.0 ||
        val(cur, G) != 0.0 || !cursor_on_level(cur) || !menu_lock_free(this) ||
        tutorial(this) || ctrl_held() || shift_held())
        return;
    set_value(editor3(this), P, 1.0);
    push_fill(this);
    call_script("flood_fill");
    // True means that cells are left over: the rest is handed to editor_work_tick and the lock is
    // set in this same tick. The undo step is left open, so that the whole fill is undone as one.
    if (LuaObject::get_bool_return(1)) {
        editor_work = 1;
        set_value(editor(this), H, 2.0);
        return;
    }
    call_script("updateundo_editor");
    start_loop(LOOP_UPDATEFLOODFILL, 1);
}

void Frames::loop_filltest_0()
{
    FrameObject *cur = cursor(this);
    if (!group_editor || cur == nullptr)
        return;
    // Q stays 1 only if no indicator stands on the cursor's cell. Moving about inside the area
    // already previewed therefore keeps the preview and saves a call to the scripts.
    val(cur, Q) = 1.0;
    each(this, TYPE_EDITORLINEINDICATOR_327, [&](FrameObject *o) {
        if (alive(o) && has_alterables(o) && val(o, D) == val(cur, D) &&
            val(o, E) == val(cur, E))
            val(cur, Q) = 0.0;
    });
    if (val(cur, Q) != 1.0)
        return;
    destroy_all(this, TYPE_EDITORLINEINDICATOR_327);
    push_fill(this);
    // This extra argument is what sets the preview apart from the real fill, which pushes none.
    LuaObject::push_bool(1);
    call_script("flood_fill");
}

void Frames::loop_updatefloodfill_0()
{
    if (!group_editor)
        return;
    destroy_all(this, TYPE_EDITORLINEINDICATOR_327);
    // Event 2235 brings the 2 down to 1, and 2234, which waits for exactly 1, then asks for the
    // new preview.
    set_value(editor4(this), X, 2.0);
}

// When the fill preview is asked for: a countdown set on each cell change
// and after a fill, run out on an inner cell with the fill tool.
void Frames::event_func_2234()
{
    FrameObject *cur = cursor(this), *gen = general(this), *e4 = editor4(this);
    // An inner cell lies inside the outermost ring: with K at 10, columns 1 to 8 pass.
    if (!in_editor_menu(this) || cur == nullptr || tool(this) != 5.0 ||
        value(editor2(this), O) != 0.0 || value(e4, X) != 1.0 || !(val(cur, D) >= 1.0) ||
        !(val(cur, E) >= 1.0) || !(val(cur, D) < value(gen, K) - 1.0) ||
        !(val(cur, E) < value(gen, M) - 1.0))
        return;
    // Cleared first: a flood-fill update inside the test raises it again.
    set_value(e4, X, 0.0);
    start_loop(LOOP_FILLTEST, 1);
}

// Lowers the countdown whether or not 2234 used it, so a preview that falls due while the cursor
// is off the inner cells is let go until the next request.
void Frames::event_func_2235()
{
    FrameObject *e4 = editor4(this);
    if (group_editor && value(e4, X) > 0.0)
        set_value(e4, X, value(e4, X) - 1.0);
}

// Other tools hold the countdown at 1, so a switch to the fill tool brings up a preview without
// the cursor having to move.
void Frames::event_func_2236()
{
    if (group_editor && tool(this) != 5.0)
        set_value(editor4(this), X, 1.0);
}

// ---- Cancelling a drag, and back to the normal tool ---------------------------

namespace
{

// R and S are not reset, because a drag opens only while both are -1.
void cancel_drag(Frames *f)
{
    FrameObject *e4 = editor4(f);
    set_value(editor2(f), O, 0.0);
    destroy_all(f, TYPE_EDITORLINEINDICATOR_327);
    for (Letter l : {T, U, V})
        set_value(e4, l, 0.0);
    play_variant(f, "editor_brap", 5);
}

bool no_selection(Frames *f)
{
    FrameObject *e4 = editor4(f);
    return value(e4, T) <= 0.0 && value(e4, U) <= 0.0;
}

// Not the exact opposite of no_selection: with one extent at 0 and the other above it, neither
// holds.
bool has_selection(Frames *f)
{
    FrameObject *e4 = editor4(f);
    return value(e4, T) > 0.0 && value(e4, U) > 0.0;
}

// The select tool with no selection, in the editor menu, outside a tutorial.
bool select_tool_idle(Frames *f)
{
    return in_editor_menu(f) && no_selection(f) && !tutorial(f) && tool(f) == 4.0;
}

// Clears the geometry before the tool changes, so no selection values are left behind for the
// normal tool.
void back_to_normal_tool(Frames *f)
{
    clear_selection_geometry(f);
    select_tool(f, 0.0);
    play_variant(f, "editor_brap", 5);
}

bool hovering(Frames *f)
{
    return value(cursor(f), F) != 0.0;
}

// C is 1 in key mode and 0 in mouse mode, the value turn_input asks for.
bool key_mode(Frames *f)
{
    return value(controls(f), C) == 1.0;
}

} // namespace

void Frames::event_func_2138()
{
    if (!group_editor || !drag_open(this))
        return;
    // A release that was accepted has already closed the drag, so one still open here was refused.
    // That happens when a selection is released off the inner cells: 2116 declines it and this
    // event cancels it.
    const bool released = left_up(this) && tool(this) != 5.0 && nothing_dragged(this) &&
                          !tutorial(this);
    const bool ctrl = ctrl_held() && !tutorial(this) && nothing_dragged(this);
    // Leaving the editor menu cancels the drag even in a tutorial or with an object dragged; the
    // other two reasons do not.
    if (released || ctrl || menu(this) != "editor")
        cancel_drag(this);
}

void Frames::event_func_2139()
{
    if (group_editor && is_mouse_pressed_once(MOUSE_RIGHT) && !tutorial(this) &&
        nothing_dragged(this) && drag_open(this))
        cancel_drag(this);
}

// The right button goes back to the normal tool only over an object, as does the pad input of
// 2142; the middle button in 2143 and the input of 2144 do not need one.
void Frames::event_func_2141()
{
    if (group_editor && is_mouse_pressed_once(MOUSE_RIGHT) && select_tool_idle(this) &&
        hovering(this))
        back_to_normal_tool(this);
}

void Frames::event_func_2142()
{
    if (group_editor && value(controls(this), N) == 1.0 && select_tool_idle(this) &&
        hovering(this) && key_mode(this))
        back_to_normal_tool(this);
}

void Frames::event_func_2143()
{
    if (group_editor && is_mouse_pressed_once(MOUSE_MIDDLE) && select_tool_idle(this))
        back_to_normal_tool(this);
}

void Frames::event_func_2144()
{
    if (group_editor && value(controls(this), N) == -1.0 && select_tool_idle(this) &&
        key_mode(this))
        back_to_normal_tool(this);
}

// ---- The carried selection follows the cursor ---------------------------------

namespace
{

bool carried(Frames *f)
{
    return value(editor4(f), V) == 1.0;
}

// Pixel centre of the cell a piece or copy at (column, row) of the
// selection stands on: the bottom-right cell sits at cursor + carry offset.
void follow_cursor(Frames *f, FrameObject *o, const Grid &g)
{
    FrameObject *cur = cursor(f), *e4 = editor4(f);
    // With a width of 4, the cursor at column 10 and no offset, the piece at place 0 stands at 10
    // - 3 = 7 and the one at place 3 at 10.
    const double column = val(cur, D) - (value(e4, T) - 1.0) + val(o, D) + val(cur, R);
    const double row = val(cur, E) - (value(e4, U) - 1.0) + val(o, E) + val(cur, S);
    o->set_x(zoomed_centre(g.tlx, column, g));
    o->set_y(zoomed_centre(g.tly, row, g));
}

// Acts on the level objects whose A is 2, the copies that travel with the selection. The static
// walk and lists are reused from call to call, so act must not start another each_copy of the same
// kind.
template <class Act> void each_copy(Frames *f, Act act)
{
    static LevelWalk walk;
    static std::vector<FrameObject *> copies[MAX_OBJECT_ID];
    each_passing_of_plainly(
        f, LEVEL_OBJECTS, walk, copies,
        [](FrameObject *o) { return has_alterables(o) && peek(o, A) == 2.0; }, act);
}

// Resets the values alone; events 2151 and 2153 see V at 0 and then remove the outline and the
// copies.
void clear_selection(Frames *f)
{
    clear_selection_geometry(f);
    play_variant(f, "editor_brap", 5);
    quillog_line("Editor: selection dropped");
}

} // namespace

void Frames::event_func_2140()
{
    if (!in_editor_menu(this) || cursor(this) == nullptr || !carried(this))
        return;
    const Grid g = grid(this);
    each_alive(
        this, TYPE_EDITORSELECTION_356, [](FrameObject *) { return true; },
        [&](FrameObject *o) {
            follow_cursor(this, o, g);
            show(o);
        });
}

void Frames::event_func_2145()
{
    if (group_editor && is_mouse_pressed_once(MOUSE_RIGHT) && has_selection(this) &&
        menu(this) == "editor" && !tutorial(this))
        clear_selection(this);
}

void Frames::event_func_2146()
{
    if (!group_editor || !has_selection(this) || tutorial(this))
        return;
    const bool pad = value(controls(this), N) == 1.0 && menu(this) == "editor" && key_mode(this);
    // The tool test has no menu condition, so choosing another tool drops the selection in
    // whichever menu that happens.
    if (pad || tool(this) != 4.0)
        clear_selection(this);
}

void Frames::event_func_2147()
{
    if (group_editor && is_mouse_pressed_once(MOUSE_MIDDLE) && has_selection(this) &&
        menu(this) == "editor" && !tutorial(this))
        clear_selection(this);
}

void Frames::event_func_2148()
{
    if (group_editor && value(controls(this), N) == -1.0 && has_selection(this) &&
        in_editor_menu(this) && !tutorial(this) && key_mode(this))
        clear_selection(this);
}

void Frames::event_func_2149()
{
    FrameObject *ctl = controls(this);
    if (group_editor && (value(ctl, P) == 1.0 || value(ctl, R) == 1.0) && key_mode(this) &&
        has_selection(this) && !tutorial(this) && in_editor_menu(this))
        clear_selection(this);
}

// Ends the carrying when either extent is 0, so no outline or copies are kept for an empty
// selection.
void Frames::event_func_2150()
{
    FrameObject *e4 = editor4(this);
    if (group_editor && carried(this) && (value(e4, T) == 0.0 || value(e4, U) == 0.0))
        set_value(e4, V, 0.0);
}

void Frames::event_func_2151()
{
    if (group_editor && value(editor4(this), V) == 0.0)
        destroy_all(this, TYPE_EDITORSELECTION_356);
}

void Frames::event_func_2152()
{
    if (!in_editor_menu(this) || cursor(this) == nullptr || !carried(this))
        return;
    const Grid g = grid(this);
    each_copy(this, [&](FrameObject *o) {
        follow_cursor(this, o, g);
        o->set_alpha(135);
    });
}

void Frames::event_func_2153()
{
    if (in_editor_menu(this) && value(editor4(this), V) == 0.0)
        each_copy(this, destroy);
}

// The same removal as in 2153, for the menu where the carried copies would otherwise remain.
void Frames::event_func_2154()
{
    if (group_editor && menu(this) == "currobjlist" && value(editor4(this), V) == 0.0)
        each_copy(this, destroy);
}

void Frames::event_func_2155()
{
    if (in_editor_menu(this) && carried(this))
        each_copy(this, show);
}

// Has to come after 2140, which shows the pieces whenever it places them; in the other order they
// would stay visible with the cursor off the level.
void Frames::event_func_2156()
{
    FrameObject *cur = cursor(this);
    if (in_editor_menu(this) && cur != nullptr && (val(cur, D) < 0.0 || val(cur, E) < 0.0))
        each(this, TYPE_EDITORSELECTION_356, alive, hide);
}

// Sets the plain look first and lets 2158 change it while shift is held, so letting go of shift
// restores it. The order of the two events matters.
void Frames::event_func_2157()
{
    if (group_editor && any_alive(this, TYPE_EDITORSELECTION_356) && carried(this))
        each(this, TYPE_EDITORSELECTION_356, alive,
             [](FrameObject *o) { o->set_direction(0, false); });
}

void Frames::event_func_2158()
{
    if (group_editor && any_alive(this, TYPE_EDITORSELECTION_356) && carried(this) &&
        shift_held())
        each(this, TYPE_EDITORSELECTION_356, alive,
             [](FrameObject *o) { o->set_direction(1, false); });
}

// ---- Rotating and flipping the selection ----------------------------------------

namespace
{

// A key group (the key went down, mouse mode) or a pad group (its input,
// key mode), with a selection in the editor menu.
bool turn_input(Frames *f, int key, FrameObject *pad, Letter input)
{
    const bool by_key = is_key_pressed_once(key) && value(controls(f), C) == 0.0;
    const bool by_pad = value(pad, input) == 1.0 && key_mode(f);
    return (by_key || by_pad) && has_selection(f) && !tutorial(f) && in_editor_menu(f);
}

void rotate(Frames *f, int key, Letter input, int way)
{
    if (!turn_input(f, key, controls2(f), input))
        return;
    LuaObject::push_int(way);
    f->call_script("editor_rotateselection");
    FrameObject *cur = cursor(f), *scratch = vars(f);
    // A quarter turn exchanges columns and rows, so the carry offsets trade places: 3 and 0 become
    // 0 and 3. The scratch values hold both while they are swapped.
    set_value(scratch, D, value(cur, R));
    set_value(scratch, E, value(cur, S));
    set_value(cur, R, value(scratch, E));
    set_value(cur, S, value(scratch, D));
    // Comes after the script call, because the new outline is built from the width and height as
    // they stand then.
    f->start_loop(LOOP_RECREATERECT, 1);
    play_variant(f, "whoosh_quiet", 5);
}

// The counterpart of rotate for mirroring. A flip keeps the width and height, so neither the
// offsets nor the outline change. Its pad input is read from controls, where rotate reads
// controls2.
void flip(Frames *f, int key, Letter input, int way)
{
    if (!turn_input(f, key, controls(f), input))
        return;
    LuaObject::push_int(way);
    f->call_script("editor_flipselection");
    play_variant(f, "editor_chuk", 5);
}

} // namespace

void Frames::event_func_2159()
{
    rotate(this, KEY_RIGHT, M, 1);
}

void Frames::event_func_2160()
{
    rotate(this, KEY_LEFT, N, -1);
}

void Frames::event_func_2161()
{
    flip(this, KEY_UP, W, 1);
}

void Frames::event_func_2162()
{
    flip(this, KEY_DOWN, X, 2);
}

// ---- Changing the object under the cursor -------------------------------------

void Frames::event_func_2163()
{
    FrameObject *cur = cursor(this);
    if (!in_editor_menu(this) || cur == nullptr || value(controls2(this), B) != 1.0 ||
        !button_latch_free(this) || !nothing_dragged(this) ||
        last_value(this, TYPE_DATA3D_366, E) != 0.0 || tool(this) != 0.0 ||
        !canvas_free(this))
        return;
    FrameObject *hovered = level_object(this, val(cur, F));
    const std::string &name = string(placer(this), A);
    // Nothing changes without a chosen name or an object under the cursor. Ctrl blocks the change
    // but shift does not, unlike when erasing.
    if (hovered == nullptr || name.empty() || val(cur, G) != 0.0 || !cursor_on_level(cur) ||
        !menu_lock_free(this) || tutorial(this) || ctrl_held())
        return;
    set_value(editor3(this), P, 1.0);
    push_name(this);
    LuaObject::push_int(val(cur, D));
    LuaObject::push_int(val(cur, E));
    push_layer_and_facing(this);
    LuaObject::push_int(handle(hovered));
    call_script("changetile");
    // Keeps the held button from changing an object again until G is cleared.
    val(cur, G) = 1.0;
    for (int type : {TYPE_EDITORPALETTEPICKER_208, TYPE_EDITORPALETTEPICKER2_268}) {
        set_value(last(this, type), D, -1.0);
        set_value(last(this, type), E, -1.0);
    }
    set_value(editor3(this), S, 1.0);
    play_variant(this, "editor_bip", 5);
}

// ---- A dragged object follows the cursor ----------------------------------------

namespace
{

// The kinds differ in what counts as a move, whether the object takes the current layer and
// whether the scripts are told.
enum class Dragged { ORDINARY, LEVEL, SPECIAL };

// The dragged object, when the cursor (or, for an ordinary object, the
// layer) moved since its last move and its name is of the kind.
FrameObject *dragged_to_move(Frames *f, Dragged kind)
{
    FrameObject *cur = cursor(f), *ed = editor(f);
    if (!in_editor_menu(f) || cur == nullptr || value(ed, A) != 0.0)
        return nullptr;
    // B and C are the cell of the last move and U the layer recorded then. A change of layer alone
    // moves an ordinary object, so it can be shifted between layers without leaving its cell.
    const bool moved = val(cur, B) != val(cur, D) || val(cur, C) != val(cur, E) ||
                       (kind == Dragged::ORDINARY && val(cur, U) != value(ed, I));
    FrameObject *obj = level_object(f, value(ed, N));
    if (!moved || obj == nullptr || !has_alterables(obj))
        return nullptr;
    const std::string &name = str(obj, C);
    const bool named = kind == Dragged::LEVEL     ? name == "level"
                       : kind == Dragged::SPECIAL ? name == "specialobject"
                                                  : name != "level" && name != "specialobject";
    return named ? obj : nullptr;
}

void move_dragged(Frames *f, FrameObject *obj, bool takes_layer, bool tells_scripts)
{
    FrameObject *cur = cursor(f), *ed = editor(f);
    set_value(editor3(f), P, 1.0);
    val(obj, D) = val(cur, D);
    val(obj, E) = val(cur, E);
    if (takes_layer)
        val(obj, I) = value(ed, I);
    if (!tells_scripts)
        return;
    LuaObject::push_int(handle(obj));
    // The old cell B and C goes before the new one D and E, so the scripts can take the object out
    // of one and enter it in the other.
    for (Letter l : {B, C, D, E})
        LuaObject::push_int(val(cur, l));
    LuaObject::push_str(str(obj, C));
    f->call_script("updateunitmap");
    // The cell the object left is refreshed first, then the object itself in its new place.
    LuaObject::push_int(val(cur, B));
    LuaObject::push_int(val(cur, C));
    f->call_script("dynamicat");
    LuaObject::push_int(handle(obj));
    f->call_script("dynamic");
    // Records the layer as dealt with; otherwise an ordinary object would count as moved on each
    // tick after a layer change.
    val(cur, U) = value(ed, I);
}

} // namespace

// Ordinary objects take the current layer and are reported to the scripts. Levels in 2165 are
// reported but keep their own layer, and special objects in 2166 just get their new cell.
void Frames::event_func_2164()
{
    if (FrameObject *obj = dragged_to_move(this, Dragged::ORDINARY))
        move_dragged(this, obj, true, true);
}

void Frames::event_func_2165()
{
    if (FrameObject *obj = dragged_to_move(this, Dragged::LEVEL))
        move_dragged(this, obj, false, true);
}

void Frames::event_func_2166()
{
    if (FrameObject *obj = dragged_to_move(this, Dragged::SPECIAL))
        move_dragged(this, obj, false, false);
}
