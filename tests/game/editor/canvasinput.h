// The sample's canvas driven the way a player drives it, with the mouse and
// keys through the game's own input: the tools and brushes picked by their
// buttons, presses and drags over cells, Ctrl+Z. The brushes are named by
// their buttons ("brush_" + name; "empty" for the empty brush).
#ifndef WUVOLO_TESTS_CANVASINPUT_H
#define WUVOLO_TESTS_CANVASINPUT_H

#include "game/samplegame.h"

#include "fpslimit.h"

#include <string>
#include <utility>
#include <vector>

namespace sample_game
{

class SampleCanvas : public SampleEditor
{
protected:
    // The edits go at the speed the game takes them: each tick's input is
    // seen by the next tick, not by the clock, so the limiter's wait for the
    // next sixtieth of a second only makes the run longer.
    bool (*limiter_needed)() = FPSLimiter::is_needed;
    static bool never() { return false; }
    void SetUp() override
    {
        FPSLimiter::is_needed = never;
        SampleEditor::SetUp();
    }
    void TearDown() override
    {
        SampleEditor::TearDown();
        FPSLimiter::is_needed = limiter_needed;
    }

    FrameObject *ed() { return last(&frame, TYPE_DATAEDITOR_194); }
    FrameObject *ed2() { return last(&frame, TYPE_DATAEDITOR2_241); }
    FrameObject *ed4() { return last(&frame, TYPE_DATAEDITOR4_352); }

    // The canvas takes input again: no menu lock, no open drag, no press.
    void wait_for_canvas()
    {
        ASSERT_TRUE(tick_until(
            [&] {
                return menu() == "editor" && value(ed(), H) == 0.0 &&
                       value(ed2(), O) == 0.0 && value(ed(), N) == 0.0 &&
                       value(last(&frame, TYPE_DATA3D_366), E) == 0.0;
            },
            40));
    }
    void use_tool(const char *name, double tool)
    {
        if (value(ed2(), N) == tool)
            return;
        wait_for_canvas();
        click(button(name));
        ASSERT_TRUE(tick_until([&] { return value(ed2(), N) == tool; }, 10)) << name;
    }
    void use_brush(const std::string &name)
    {
        const std::string want = name == "empty" ? "" : name;
        if (string(held(), A) == want)
            return;
        wait_for_canvas();
        click(button("brush_" + name));
        ASSERT_TRUE(tick_until([&] { return string(held(), A) == want; }, 10)) << name;
    }
    // Point at a cell and wait until the tile cursor stands on it.
    void cursor_to(int c, int r)
    {
        point_at(c, r);
        ASSERT_TRUE(tick_until(
            [&] { return val(cursor_object(), D) == c && val(cursor_object(), E) == r; },
            10))
            << c << "," << r;
    }
    // The left button pressed on a cell and let go there: the held button is
    // seen a tick late, so the press lasts two ticks.
    void press_at(int c, int r)
    {
        wait_for_canvas();
        cursor_to(c, r);
        push_button(1, true);
        tick(2);
        push_button(1, false);
        tick();
    }
    // A drag of the left button over cells, with left Ctrl held for a move.
    void drag(const std::vector<std::pair<int, int>> &cells, bool ctrl = false)
    {
        wait_for_canvas();
        cursor_to(cells[0].first, cells[0].second);
        if (ctrl)
            push_key(SDLK_LCTRL, true);
        push_button(1, true);
        tick(2);
        for (size_t i = 1; i < cells.size(); i++) {
            cursor_to(cells[i].first, cells[i].second);
            tick();
        }
        push_button(1, false);
        if (ctrl)
            push_key(SDLK_LCTRL, false);
        tick(2);
    }
    // Left Ctrl held over a key's press, as the editor's shortcuts take it.
    void ctrl_press(int key)
    {
        push_key(SDLK_LCTRL, true);
        tick();
        push_key(key, true);
        tick();
        push_key(key, false);
        push_key(SDLK_LCTRL, false);
    }
    void undo()
    {
        ctrl_press('z');
        tick();
    }
    // ---- The edits, each made the way a player makes it ------------------------------

    // The normal tool with a brush, pressed on a cell: on an empty cell it
    // places the brush's unit, on a unit it changes it into that one, and
    // the empty brush removes the unit.
    void place(const char *brush, int c, int r)
    {
        use_tool("tool_normal", 0);
        use_brush(brush);
        press_at(c, r);
    }
    void erase(int c, int r)
    {
        use_tool("tool_erase", 6);
        press_at(c, r);
    }
    void fill(const char *brush, int c, int r)
    {
        use_tool("tool_fill", 5);
        use_brush(brush);
        press_at(c, r);
    }
    void line(const char *brush, int c, int r, int to_c, int to_r)
    {
        use_tool("tool_line", 1);
        use_brush(brush);
        drag({{c, r}, {to_c, to_r}});
    }
    // The unit picked up with left Ctrl and the left button, let go on an
    // empty cell.
    void move(int c, int r, int to_c, int to_r) { drag({{c, r}, {to_c, to_r}}, true); }
    // The select tool picks a rectangle, a click stamps it with its
    // bottom-right cell under the cursor, a right click lets it go.
    void paste(int left, int top, int w, int h, int right, int bottom)
    {
        use_tool("tool_select", 4);
        drag({{left, top}, {left + w - 1, top + h - 1}});
        ASSERT_TRUE(tick_until([&] { return value(ed4(), V) == 1.0; }, 10)) << "carried";
        cursor_to(right, bottom);
        push_button(1, true);
        tick();
        push_button(1, false);
        tick(2);
        push_button(3, true);
        tick();
        push_button(3, false);
        ASSERT_TRUE(tick_until([&] { return value(ed4(), V) == 0.0; }, 10)) << "let go";
    }
    // A middle click takes the unit into the brush and off the level.
    void cut(int c, int r)
    {
        use_tool("tool_normal", 0);
        wait_for_canvas();
        cursor_to(c, r);
        push_button(2, true);
        tick();
        push_button(2, false);
        tick(2);
    }
};

} // namespace sample_game

#endif
