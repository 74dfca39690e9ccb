// Menu input on the generated frame: the press events turn an input flag or
// a clicked mark into one pass of "buttonpress" (stood in for here by a
// pass that calls "changemenu" with the pressed button, as a menu's button
// event does), the cursor moves through the scripts' grid with its repeat
// delays, sliders step and the slide offset eases. The events of a tick run
// in their sheet order.
#include "base/recordedsounds.h"
#include "game/loopharness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Handed to the sounds recorder as its list of names; the wrap test then tells a cursor move from
// a blocked one by whether anything was played.
const std::vector<std::string> CLICKS = {"click_1", "click_2", "click_3", "click_4", "click_5"};

// Both counters sit outside the fixture because the hook is a free function, so SetUp has to zero
// them for each test. slider_steps is a net count: four steps right and one left give 3.
int passes = 0;
int slider_steps = 0;
// The pass stands in for the button events: the pressed button's menu
// event calls "changemenu" with its name.
bool stand_in(Frames *f, FastLoop loop)
{
    if (loop == LOOP_BUTTONPRESS) {
        passes++;
        // The name is read from the string slot C of the editor2 object and pushed before the
        // call, which is how it shows up in the record as "changemenu(play)".
        LuaObject::push_str(string(last(f, TYPE_DATAEDITOR2_241), C));
        f->call_script("changemenu");
        return true;
    }
    if (loop == LOOP_SLIDERRIGHT || loop == LOOP_SLIDERLEFT) {
        slider_steps += loop == LOOP_SLIDERRIGHT ? 1 : -1;
        return true;
    }
    return false;
}

// Each test writes input flags straight into the data objects, sets the grid the scripts will
// report, calls tick() and reads the same objects back. Values stay set between ticks unless an
// event changes them, so tests clear by hand whatever would disturb the next step.
class Menus : public LoopFrame
{
protected:
    RecordedSounds sounds{CLICKS};
    // Looked up again in SetUp for every test; the fixture only borrows them and never deletes
    // them.
    FrameObject *general, *general2, *editor, *editor2, *editor3, *editor4, *controls;

    void SetUp() override
    {
        LoopFrame::SetUp();
        general = data(TYPE_DATAGENERAL_1);
        general2 = data(TYPE_DATAGENERAL2_153);
        editor = data(TYPE_DATAEDITOR_194);
        editor2 = data(TYPE_DATAEDITOR2_241);
        editor3 = data(TYPE_DATAEDITOR3_323);
        editor4 = data(TYPE_DATAEDITOR4_352);
        controls = data(TYPE_DATACONTROLS_202);
        // A press leaves 5 here as the cool-down, so a test starts from 0 to have its first press
        // accepted.
        value(general, O) = 0;
        value(general2, F) = 1;
        set_string(editor, C, "main");
        passes = slider_steps = 0;
        loop_hook = stand_in;
    }
    void TearDown() override
    {
        loop_hook = nullptr;
        LoopFrame::TearDown();
    }
    FrameObject *button(int type, const char *name, bool visible = true)
    {
        // A type other than the three named here falls through to the object list button, so a
        // wrong constant gives a wrong button and not an error.
        FrameObject *b = make(type == TYPE_EDITOREDITORBUTTON_206  ? create_editoreditorbutton_206
                              : type == TYPE_EDITORSPRITEBUTTON_215 ? create_editorspritebutton_215
                              : type == TYPE_EDITORLEVELBUTTON_203  ? create_editorlevelbutton_203
                                                                    : create_editorobjlistbutton_320,
                              10, 10);
        set_string(b, A, name);
        b->set_visible(visible);
        return b;
    }
    // The press block of one tick in sheet order: the counters, the position
    // request, the presses, then the moves, sliders and easing.
    void tick()
    {
        // Only selected events run here, not a whole frame update, so the tick count has to be
        // advanced by hand.
        frame.update_count++;
        for (int n : {2597, 2598, 2624})
            (frame.*event(n))();
        // Every number in this range needs an entry in event(): the result is called unchecked,
        // and a missing one would be a null member pointer.
        for (int n = 2625; n <= 2663; n++)
            (frame.*event(n))();
    }
    using Event = void (Frames::*)();
    static Event event(int n)
    {
        static const std::pair<int, Event> table[] = {
            {2597, &Frames::event_func_2597}, {2598, &Frames::event_func_2598},
            {2624, &Frames::event_func_2624}, {2625, &Frames::event_func_2625},
            {2626, &Frames::event_func_2626}, {2627, &Frames::event_func_2627},
            {2628, &Frames::event_func_2628}, {2629, &Frames::event_func_2629},
            {2630, &Frames::event_func_2630}, {2631, &Frames::event_func_2631},
            {2632, &Frames::event_func_2632}, {2633, &Frames::event_func_2633},
            {2634, &Frames::event_func_2634}, {2635, &Frames::event_func_2635},
            {2636, &Frames::event_func_2636}, {2637, &Frames::event_func_2637},
            {2638, &Frames::event_func_2638}, {2639, &Frames::event_func_2639},
            {2640, &Frames::event_func_2640}, {2641, &Frames::event_func_2641},
            {2642, &Frames::event_func_2642}, {2643, &Frames::event_func_2643},
            {2644, &Frames::event_func_2644}, {2645, &Frames::event_func_2645},
            {2646, &Frames::event_func_2646}, {2647, &Frames::event_func_2647},
            {2648, &Frames::event_func_2648}, {2649, &Frames::event_func_2649},
            {2650, &Frames::event_func_2650}, {2651, &Frames::event_func_2651},
            {2652, &Frames::event_func_2652}, {2653, &Frames::event_func_2653},
            {2654, &Frames::event_func_2654}, {2655, &Frames::event_func_2655},
            {2656, &Frames::event_func_2656}, {2657, &Frames::event_func_2657},
            {2658, &Frames::event_func_2658}, {2659, &Frames::event_func_2659},
            {2660, &Frames::event_func_2660}, {2661, &Frames::event_func_2661},
            {2662, &Frames::event_func_2662}, {2663, &Frames::event_func_2663},
        };
        // A linear search is enough for a table this small; a number without an entry gives null.
        for (const auto &e : table)
            if (e.first == n)
                return e.second;
        return nullptr;
    }
    int changemenus() const
    {
        const std::string r = ScriptFixture::record();
        int n = 0;
        // The search resumes one character after each hit, so repeated calls are all counted
        // whatever their arguments are.
        for (size_t p = r.find("changemenu("); p != std::string::npos;
             p = r.find("changemenu(", p + 1))
            n++;
        return n;
    }
    // The scripts' grid: the button at the cursor and the grid's size.
    void grid(const char *name, int columns, int rows, const char *kind = "")
    {
        // Builds Lua source, so grid("play", 1, 3) sets the result 'play', 1, 3, 0, 0, ''. The
        // names are pasted between single quotes unescaped and must not contain quotes or
        // backslashes. "menusetx" goes back to 0 on each call, so a test wanting another column
        // must set it afterwards.
        scripts.run(std::string("script_set_result('menu_position', '") + name + "', " +
                    std::to_string(columns) + ", " + std::to_string(rows) + ", 0, 0, '" +
                    kind + "')\nscript_set_result('menusetx', 0)\n");
    }
};

TEST_F(Menus, AHeldConfirmPressesOnceThenAgainWhenTheCoolDownIsOver)
{
    button(TYPE_EDITOREDITORBUTTON_206, "play");
    grid("play", 1, 3);
    std::vector<int> pass_ticks;
    for (int t = 0; t < 12; t++) {
        // Set anew before every tick to act as a held key, whether or not the events clear the
        // flag.
        value(controls, I) = 1;
        const int before = passes;
        tick();
        if (passes != before)
            pass_ticks.push_back(t);
    }
    // The presses are five ticks apart, matching the cool-down of 5 that a press sets: ticks 0, 5
    // and 10 out of 12.
    EXPECT_EQ(pass_ticks, (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(changemenus(), 3);
    EXPECT_NE(ScriptFixture::record().find("changemenu(play)"), std::string::npos);
    EXPECT_EQ(value(data(TYPE_DATACONTROLSEDITOR_343), C), 1.0) << "keyboard mode after";
}

TEST_F(Menus, DisabledHiddenAndUnnamedButtonsAreNeverPressed)
{
    FrameObject *disabled = button(TYPE_EDITOREDITORBUTTON_206, "play");
    value(disabled, M) = 1;
    button(TYPE_EDITOREDITORBUTTON_206, "play", false);
    grid("play", 1, 1);
    value(controls, I) = 1;
    tick();
    // The first tick tried the confirm input on the disabled button; this adds a click mark, and
    // neither may start a pass.
    value(disabled, O) = 1;
    tick();
    EXPECT_EQ(passes, 0);

    // Back in a menu without a back button does nothing; with one it
    // presses that button and selects it.
    FrameObject *back = button(TYPE_EDITOREDITORBUTTON_206, "return");
    // Confirm is released so that only the back input can cause the next press.
    value(controls, I) = 0;
    value(controls, F) = 1;
    tick();
    EXPECT_EQ(passes, 0);
    set_string(editor3, E, "return");
    grid("play", 1, 1);
    tick();
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), L), handle(back));
    EXPECT_EQ(ScriptFixture::record().find("changemenu(return)") != std::string::npos, true);

    // A pending transition stops every press.
    value(controls, F) = 0;
    value(general, S) = 1;
    // The earlier press left its cool-down here; clearing it makes the pending transition the only
    // thing that can hold back the click below.
    value(general, O) = 0;
    value(back, O) = 1;
    tick();
    EXPECT_EQ(passes, 1);
}

TEST_F(Menus, AClickPressesTheNewestClickedButtonAndHoldsTheCursor)
{
    FrameObject *old_one = button(TYPE_EDITORSPRITEBUTTON_215, "sprite");
    FrameObject *new_one = button(TYPE_EDITORSPRITEBUTTON_215, "sprite");
    value(old_one, O) = 1;
    value(new_one, O) = 1;
    // The cursor is on a name that no button has, so the press can only come from the click marks.
    grid("other", 1, 1);
    tick();
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), L), handle(new_one));
    EXPECT_EQ(value(data(TYPE_INTROSELECTOR_193), B), 1.0);
    EXPECT_EQ(value(general, O), 5.0);
}

TEST_F(Menus, ScrollInputsPressTheirButtonsWithAFlairOnEach)
{
    button(TYPE_EDITOREDITORBUTTON_206, "scroll_right");
    button(TYPE_EDITOREDITORBUTTON_206, "scroll_right");
    grid("play", 1, 1);
    value(data(TYPE_DATACONTROLSEDITOR_343), W) = 1;
    tick();
    EXPECT_EQ(passes, 1);
    // Two buttons share the name, yet there is one pass: the flair is made per button, the press
    // once per input.
    EXPECT_EQ(frame.instances[TYPE_EDITORFLAIR_364].size(), 2u);
    EXPECT_EQ(string(editor2, C), "scroll_right");
}

TEST_F(Menus, TheCursorWrapsThroughTheRows)
{
    struct Row {
        int rows, row, dir;
        double expected;
        bool clicked;
    };
    // With three rows, down from row 2 gives 0 and up from row 0 gives 2. A single row has nowhere
    // to go, so it neither clicks nor starts the repeat delay.
    const Row rows[] = {{3, 2, 1, 0, true}, {3, 0, -1, 2, true}, {3, 1, 1, 2, true},
                        {1, 0, 1, 0, false}, {1, 0, -1, 0, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.rows) + " rows, row " + std::to_string(r.row));
        sounds.reset();
        grid("b", 1, r.rows);
        // The value slot C is the cursor's row, separate from the string slot C that holds the
        // button name.
        value(editor2, C) = r.row;
        // The case before may have left a delay of 10, which would block this move.
        value(general2, V) = 0;
        value(controls, T) = r.dir;
        tick();
        EXPECT_EQ(value(editor2, C), r.expected);
        EXPECT_EQ(sounds.played().empty(), !r.clicked);
        EXPECT_EQ(value(general2, V), r.clicked ? 10.0 : 0.0);
    }
    // The vertical move comes first; the column follows "menusetx".
    grid("b", 4, 3);
    // Must follow grid(), which resets it. A plain step right from column 1 would give 2, so the
    // expected 3 shows that the script's column wins.
    scripts.run("script_set_result('menusetx', 3)");
    value(editor2, C) = 0;
    value(editor2, B) = 1;
    value(general2, V) = 0;
    value(controls, T) = 1;
    value(controls, S) = 1;
    tick();
    EXPECT_EQ(value(editor2, C), 1.0);
    EXPECT_EQ(value(editor2, B), 3.0);
}

TEST_F(Menus, HeldMovesRepeatEveryTenTicksOrFasterOverSpriteButtons)
{
    auto move_ticks = [&](int ticks) {
        std::vector<int> at;
        for (int t = 0; t < ticks; t++) {
            const double before = value(editor2, B);
            tick();
            if (value(editor2, B) != before)
                at.push_back(t);
        }
        return at;
    };
    // Fifty columns leave room for every move below without reaching the wrap, so each step shows
    // as a changed column.
    grid("plain", 50, 1);
    value(controls, S) = 1;
    EXPECT_EQ(move_ticks(25), (std::vector<int>{0, 10, 20}));

    // One tick with the direction released and the delay cleared separates the two holds, so the
    // second starts afresh at tick 0.
    value(controls, S) = 0;
    value(general2, V) = 0;
    tick();
    button(TYPE_EDITORSPRITEBUTTON_215, "sprite");
    grid("sprite", 50, 1);
    value(controls, S) = 1;
    // The gaps shrink by one per move, 7, 6, 5, 4, 3, and then stay at 3.
    EXPECT_EQ(move_ticks(30), (std::vector<int>{0, 7, 13, 18, 22, 25, 28}));

    // Leaving the sprite buttons drops the step with a 10-tick delay.
    grid("plain", 50, 1);
    value(general2, V) = 0;
    tick();
    EXPECT_EQ(value(editor, Z), 0.0);
    EXPECT_EQ(value(general2, V), 10.0);
}

TEST_F(Menus, CustomCursorsAndTheObjectListMoveNothing)
{
    grid("b", 1, 3, "custom");
    value(controls, T) = 1;
    tick();
    tick();
    EXPECT_EQ(value(editor2, C), 0.0);
    grid("b", 1, 3);
    // The grid is an ordinary one again, so it is the menu's name alone that keeps the cursor
    // still.
    set_string(editor, C, "currobjlist");
    tick();
    EXPECT_EQ(value(editor2, C), 0.0);
}

TEST_F(Menus, HeldSlidersStepOncePerTick)
{
    FrameObject *slider = make(create_editorslider_226, 0, 0);
    set_string(slider, A, "music");
    grid("music", 1, 1);
    value(controls, S) = 1;
    for (int t = 0; t < 4; t++)
        tick();
    // Unlike cursor moves, slider steps have no repeat delay: four ticks give four steps.
    EXPECT_EQ(slider_steps, 4);
    value(controls, S) = -1;
    value(editor, H) = 3;
    tick();
    EXPECT_EQ(slider_steps, 4) << "the menu timer holds the slider";
    value(editor, H) = 0;
    tick();
    EXPECT_EQ(slider_steps, 3);
}

TEST_F(Menus, TheSlideOffsetEasesByAThirdAndAStopZeroesIt)
{
    value(editor2, Y) = 100;
    grid("b", 1, 1);
    value(general2, F) = 0;
    tick();
    // Each tick keeps 0.65 of the offset: 100, 65, 42.25, 27.4625.
    EXPECT_DOUBLE_EQ(value(editor2, Y), 65.0);
    tick();
    EXPECT_DOUBLE_EQ(value(editor2, Y), 42.25);
    tick();
    EXPECT_DOUBLE_EQ(value(editor2, Y), 27.4625);
    value(editor2, Z) = -7;
    value(editor4, C) = 2;
    value(editor4, Q) = 1;
    tick();
    // Easing alone would have left about 17.85 here, so the exact zero comes from the stop.
    EXPECT_EQ(value(editor2, Y), 0.0);
    EXPECT_EQ(value(editor2, Z), 0.0);
    EXPECT_EQ(value(editor4, C), 0.0);
}

TEST_F(Menus, ThePositionRequestNamesTheSelectedButtonEveryTick)
{
    set_string(data(TYPE_DATAGENERAL_1), F, "release");
    value(editor2, B) = 2;
    value(editor2, C) = 1;
    grid("start", 3, 4, "bigcursor");
    // The whole record is compared below, so it is emptied first; the grid is set again afterwards
    // to be in place for the tick.
    ScriptFixture::reset();
    grid("start", 3, 4, "bigcursor");
    tick();
    // The arguments are the menu name, column, row and the general object's string F. The script's
    // answer is then spread over editor2 (name, columns, rows) and editor3 (cursor kind).
    EXPECT_EQ(ScriptFixture::record(), "menu_position(main,2,1,release)");
    EXPECT_EQ(string(editor2, C), "start");
    EXPECT_EQ(value(editor2, D), 3.0);
    EXPECT_EQ(value(editor2, E), 4.0);
    EXPECT_EQ(string(editor3, F), "bigcursor");
}

} // namespace
