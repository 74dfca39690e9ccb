// The canvas's quick controls in the game's own frame (editorframe.h):
// hotbar slots chosen by digits, wheel and clicks with the highlight over
// the chosen one, the hotbar row and the sidebar sliding out of the
// cursor's way, the stick's repeat rhythm from a virtual pad, the quick
// word and list shortcuts, and the multi-direction mode.
#include "game/editorframe.h"

#include "base/virtualpad.h"

#include <cmath>

using namespace sheet;
using namespace editorframe;

namespace
{

using Event = void (Frames::*)();
// These run in this order before the three slide events 2386 to 2388. Once they have run, flag 10
// is expected on the layer button and not on the return button, so the slides can tell which
// buttons to move.
const Event SIDEBAR_MARKS[] = {
    &Frames::event_func_2376, &Frames::event_func_2377, &Frames::event_func_2378,
    &Frames::event_func_2379, &Frames::event_func_2380, &Frames::event_func_2381,
    &Frames::event_func_2382, &Frames::event_func_2383, &Frames::event_func_2384,
    &Frames::event_func_2385};
// The whole array runs even when an early event has acted. That is what lets the two-key rows show
// that one shortcut shuts out the next.
const Event SHORTCUT_EVENTS[] = {&Frames::event_func_2369, &Frames::event_func_2370,
                                 &Frames::event_func_2371, &Frames::event_func_2372,
                                 &Frames::event_func_2373, &Frames::event_func_2374};
// One pass over this array stands for one tick of the repeat clock, whose stage is held in N of
// ed4().
const Event REPEAT_EVENTS[] = {
    &Frames::event_func_2344, &Frames::event_func_2345, &Frames::event_func_2346,
    &Frames::event_func_2347, &Frames::event_func_2348, &Frames::event_func_2349,
    &Frames::event_func_2350, &Frames::event_func_2351, &Frames::event_func_2352,
    &Frames::event_func_2353, &Frames::event_func_2354, &Frames::event_func_2355,
    &Frames::event_func_2356, &Frames::event_func_2357, &Frames::event_func_2358,
    &Frames::event_func_2359, &Frames::event_func_2360, &Frames::event_func_2361,
    &Frames::event_func_2362, &Frames::event_func_2363, &Frames::event_func_2364,
    &Frames::event_func_2365, &Frames::event_func_2366, &Frames::event_func_2367};

// Fixture for the tests below, which share one loaded frame within a test. They either run whole
// ticks with pushed input or call single events on the frame, so that nothing else in the tick can
// touch the values under test.
class EditorHotbar : public EditorFrame
{
protected:
    void SetUp() override
    {
        EditorFrame::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check load() would go on with a frame that was not set up.
        if (HasFatalFailure())
            return;
        load();
        ticks(2);
    }
    // Slots count from 0, so the button for key 7 has slot 6. An empty object name makes an empty
    // slot. The frame holds the button; a test that adds buttons in a loop must destroy them and
    // call clean_instances() before the next round.
    FrameObject *slot_button(int slot, int x, int y, const char *object = "")
    {
        FrameObject *b = frame.add_object(create_editorhotbarbutton_351(x, y), 1);
        set_value(b, B, slot);
        set_string(b, A, object);
        return b;
    }
    // Call this before each case that looks at H or at script calls. A shortcut leaves H at 5,
    // which would otherwise carry over into the next case, and the script fixture is reset so that
    // the calls compared later belong to the current one.
    void ready()
    {
        set_value(ed(), H, 0.0);
        ScriptFixture::reset();
    }
};

TEST_F(EditorHotbar, DigitsWheelAndClicksChooseSlots)
{
    // Both sound families come in five variants. The checks add up the variants of a family
    // through variant_played, so they hold whichever one the game picks.
    RecordedSounds heard({"editor_chok1", "editor_chok2", "editor_chok3", "editor_chok4",
                          "editor_chok5", "editor_chk1", "editor_chk2", "editor_chk3",
                          "editor_chk4", "editor_chk5"});
    // This button serves the click at the end. Its object, D and E differ from what the brush
    // holds by then, which shows that the click copies them.
    FrameObject *slot3 = slot_button(3, 400, 18, "wall");
    set_value(slot3, D, 2.0);
    set_value(slot3, E, 5.0);
    const int WHEEL_UP = 1, WHEEL_DOWN = -1;
    const struct Case {
        const char *what;
        // The slot chosen beforehand, with -1 for none.
        double from;
        // Digit keys are one ahead of the slot: '1' gives 0 and '5' gives 4, while '0' comes last
        // and gives 9.
        int sym;     // a digit key, or 0 for the wheel
        // The expected slots wrap around ten. Up from 9 gives 0, and down from 0 gives 9. From
        // none the step starts at -1, so up gives 0, but down gives -2 + 10 = 8 and not 9.
        int wheel;   // with sym 0
        bool ctrl, shift, selection;
        // The marker for unchanged has to be -2, since -1 is a real value of A.
        double slot; // -2: unchanged
        const char *sound;
    } cases[] = {
        {"1", -1, '1', 0, false, false, false, 0, "editor_chok"},
        {"5", 0, '5', 0, false, false, false, 4, "editor_chok"},
        {"0 is the tenth", 9, '0', 0, false, false, false, 9, "editor_chok"},
        {"0 from none", -1, '0', 0, false, false, false, 9, "editor_chok"},
        {"ctrl+1 previews a layer", 5, '1', 0, true, false, false, -2, nullptr},
        {"next from none", -1, 0, WHEEL_UP, false, false, false, 0, "editor_chk"},
        {"next after 9", 9, 0, WHEEL_UP, false, false, false, 0, "editor_chk"},
        {"next after 0", 0, 0, WHEEL_UP, false, false, false, 1, "editor_chk"},
        {"previous from none", -1, 0, WHEEL_DOWN, false, false, false, 8, "editor_chk"},
        {"previous after 0", 0, 0, WHEEL_DOWN, false, false, false, 9, "editor_chk"},
        {"previous after 9", 9, 0, WHEEL_DOWN, false, false, false, 8, "editor_chk"},
        {"shift turns the wheel into tools", 4, 0, WHEEL_UP, false, true, false, -2, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ready();
        set_value(ed4(), A, c.from);
        set_value(ed4(), V, c.selection ? 1.0 : 0.0);
        // Sounds from the row before must be dropped, or a silent row would fail on them.
        heard.reset();
        if (c.ctrl)
            push_key(SDLK_LCTRL, true);
        if (c.shift)
            push_key(SDLK_LSHIFT, true);
        if (c.sym != 0) {
            press_key(c.sym, c.ctrl ? KMOD_LCTRL : 0);
        } else {
            // press_key runs its own ticks, but a pushed wheel event needs them run here before
            // the slot can change.
            push_wheel(0, c.wheel, false);
            ticks(2);
        }
        if (c.ctrl)
            push_key(SDLK_LCTRL, false);
        if (c.shift)
            push_key(SDLK_LSHIFT, false);
        // Lets the released modifiers be seen, so that ctrl or shift does not reach into the next
        // row.
        tick();
        set_value(ed4(), V, 0.0);
        EXPECT_EQ(value(ed4(), A), c.slot == -2 ? c.from : c.slot);
        // A row without a sound must be silent in both families, hence the sum of the two counts.
        if (c.sound != nullptr)
            EXPECT_GT(variant_played(heard, c.sound, 5), 0);
        else
            EXPECT_EQ(variant_played(heard, "editor_chok", 5) +
                          variant_played(heard, "editor_chk", 5),
                      0);
    }

    // A held selection stops the steps.
    ready();
    // The same event is called twice with the step input W held at 1. With V set, slot 4 stays;
    // with V cleared it becomes 5, so V alone made the difference.
    set_value(ed4(), A, 4.0);
    set_value(ed4(), V, 1.0);
    set_value(data(TYPE_DATACONTROLSEDITOR_343), W, 1.0);
    frame.event_func_2327();
    EXPECT_EQ(value(ed4(), A), 4.0);
    set_value(ed4(), V, 0.0);
    frame.event_func_2327();
    EXPECT_EQ(value(ed4(), A), 5.0);
    set_value(data(TYPE_DATACONTROLSEDITOR_343), W, 0.0);

    // A click takes the slot and its object, even with a selection held.
    ready();
    // Starting from no slot and a brush holding "goal" makes both results of the click visible:
    // slot 3 and "wall".
    set_value(ed4(), A, -1.0);
    set_value(ed4(), V, 1.0);
    set_string(brush(), A, "goal");
    heard.reset();
    ASSERT_TRUE(warp(400, 18));
    // The cursor needs to have arrived over the button before the press, so the warp is given two
    // ticks first.
    ticks(2);
    push_button(1, true);
    tick();
    push_button(1, false);
    EXPECT_EQ(value(ed4(), A), 3.0);
    EXPECT_EQ(string(brush(), A), "wall");
    EXPECT_EQ(value(brush(), D), 2.0);
    EXPECT_EQ(value(brush(), E), 5.0);
    EXPECT_GT(variant_played(heard, "editor_chok", 5), 0);
    set_value(ed4(), V, 0.0);
}

// The two buttons show that the highlight goes by slot number: key 7 picks slot 6 and lands at
// 500, not on the first button at 300. Without a slot it waits at y -54, above the top edge of the
// frame.
TEST_F(EditorHotbar, TheHighlightSitsOverTheChosenSlotAndParksWithoutOne)
{
    FrameObject *mark = data(TYPE_EDITORCURROBJLISTSELECTOR_347);
    ASSERT_NE(mark, nullptr);
    slot_button(2, 300, 18);
    slot_button(6, 500, 18);
    ready();
    set_value(ed4(), A, -1.0);
    tick();
    EXPECT_EQ(frame_x(mark), 289);
    EXPECT_EQ(frame_y(mark), -54);
    press_key('7');
    EXPECT_EQ(value(ed4(), A), 6.0);
    EXPECT_EQ(frame_x(mark), 500);
    EXPECT_EQ(frame_y(mark), 18);
    EXPECT_TRUE(mark->flags & VISIBLE);
    // The palette keeps it; another menu over the canvas hides it.
    set_string(ed(), C, "currobjlist");
    tick();
    EXPECT_TRUE(mark->flags & VISIBLE);
    set_string(ed(), C, "editorsettingsmenu");
    tick();
    EXPECT_FALSE(mark->flags & VISIBLE);
}

// The animation tells the state: 0 for empty, 1 for filled and 2 for locked, where the lock wins
// over the object in the slot. A thumbnail belongs to the button with the same B, here slot 1, and
// takes its position from it.
TEST_F(EditorHotbar, SlotsShowTheirStateAndThePadLocksAndEmptiesTheChosenOne)
{
    FrameObject *empty = slot_button(0, 300, 18);
    FrameObject *filled = slot_button(1, 330, 18, "wall");
    FrameObject *locked = slot_button(2, 360, 18, "goal");
    set_value(locked, C, 1.0);
    FrameObject *thumb = frame.add_object(create_editorthumbnailhotbar_353(0, 0), 1);
    set_value(thumb, B, 1.0);
    set_string(thumb, A, "wall");
    tick();
    EXPECT_EQ(int(static_cast<Active *>(empty)->current_animation), 0);
    EXPECT_EQ(int(static_cast<Active *>(filled)->current_animation), 1);
    EXPECT_EQ(int(static_cast<Active *>(locked)->current_animation), 2);
    EXPECT_EQ(frame_x(thumb), 330) << "the thumbnail follows its button";

    // The lock input flips the chosen slot's lock, with a flash and a sound.
    RecordedSounds heard({"editor_lock1", "editor_lock2", "editor_lock3", "editor_lock4"});
    FrameObject *c3 = data(TYPE_DATACONTROLSEDITOR3_363);
    set_value(ed4(), A, 1.0);
    // The count from before the lock, since the flash is recognised as one more instance of this
    // type.
    const size_t flairs = frame.instances[TYPE_EDITORFLAIR_364].size();
    // F stays at 1 through the calls below. The event flips the lock on each call with a chosen
    // slot, so C goes from 0 to 1 and back to 0; holding the input down is not filtered out here.
    set_value(c3, F, 1.0);
    frame.event_func_2336();
    EXPECT_EQ(value(filled, C), 1.0);
    EXPECT_EQ(frame.instances[TYPE_EDITORFLAIR_364].size(), flairs + 1);
    EXPECT_GT(variant_played(heard, "editor_lock", 4), 0);
    frame.event_func_2336();
    EXPECT_EQ(value(filled, C), 0.0) << "twice gives the earlier look";
    set_value(ed4(), A, -1.0);
    frame.event_func_2336();
    EXPECT_EQ(value(filled, C), 0.0) << "no slot chosen, nothing locked";
    set_value(c3, F, 0.0);

    // The empty input clears the chosen slot, lock or not, if it has a
    // thumbnail.
    set_value(c3, G, 1.0);
    // Slot 2 goes first: the one thumbnail has B at 1, so "goal" survives. The same call for slot
    // 1 then empties the button, sets its D to -1 and clears and hides the thumbnail.
    set_value(ed4(), A, 2.0);
    frame.event_func_2337();
    EXPECT_EQ(string(locked, A), "goal") << "slot 2 has no thumbnail";
    set_value(ed4(), A, 1.0);
    set_value(filled, C, 1.0);
    frame.event_func_2337();
    EXPECT_EQ(string(filled, A), "");
    EXPECT_EQ(value(filled, D), -1.0);
    EXPECT_EQ(value(filled, C), 1.0) << "it stays locked";
    EXPECT_EQ(string(thumb, A), "");
    EXPECT_FALSE(thumb->flags & VISIBLE);
    set_value(c3, G, 0.0);
}

// The row rests at y 18 and moves up to 10 while the cursor's y is from 0 to 48, both ends
// included. This needs a level 20 cells high: 20 * 24 = 480 pixels fill the frame, while 19 cells
// make 456 and leave the row where it is.
TEST_F(EditorHotbar, TheRowSlidesOutOfTheCursorsWayOnAFullHeightLevel)
{
    FrameObject *gen = data(TYPE_DATAGENERAL_1), *cur = cursor();
    // The cursor limits and heights in the table are worked out for cells of 24 pixels, so another
    // size would make the rows meaningless.
    ASSERT_EQ(value(data(TYPE_DATASPRITE_252), I), 24.0);
    const struct {
        int cursor_y;
        double height;
        int settles_at;
    } rows[] = {{0, 20, 10}, {48, 20, 10}, {49, 20, 18}, {-1, 20, 18},
                {0, 19, 18}, {48, 19, 18}};
    for (const auto &r : rows) {
        SCOPED_TRACE(std::to_string(r.cursor_y) + " on " + std::to_string(r.height));
        // New objects at 18 are made for each row. One left at 10 by an earlier row would come
        // back to 17, and the rows that expect 18 would fail.
        FrameObject *b = slot_button(0, 300, 18);
        FrameObject *tool = frame.add_object(create_editortoolindicator_355(200, 18), 1);
        set_value(gen, M, r.height);
        cur->set_global_position(100, r.cursor_y);
        for (int i = 0; i < 8; i++) {
            // 2338 brings the row back to rest and 2339 pushes it out. Eight rounds are enough for
            // either to settle.
            frame.event_func_2338();
            frame.event_func_2339();
        }
        EXPECT_EQ(frame_y(b), r.settles_at);
        EXPECT_EQ(frame_y(tool), r.settles_at);
        EXPECT_EQ(frame_x(b), 300);
        b->destroy();
        tool->destroy();
        // Takes the destroyed objects out of the frame before the next row adds its own.
        frame.clean_instances();
    }
    // Back from 10 the halving stops one short of rest.
    FrameObject *b = slot_button(0, 300, 10);
    set_value(gen, M, 20.0);
    cur->set_global_position(100, 200);
    // Each call covers half of the way to 18 and drops the fraction: 10, 14, 16, 17, and then 17.5
    // is cut to 17 again.
    for (int i = 0; i < 8; i++)
        frame.event_func_2338();
    EXPECT_EQ(frame_y(b), 17);
    // The script block holds the push-out, not the return.
    set_value(ed4(), W, 1.0);
    cur->set_global_position(100, 10);
    // Cursor and height would both call for the push-out here, so the unmoved 17 comes from the
    // block.
    frame.event_func_2339();
    EXPECT_EQ(frame_y(b), 17);
    set_value(ed4(), W, 0.0);
}

TEST_F(EditorHotbar, TheSidebarSlidesRightWhileTheCursorIsInItsBand)
{
    FrameObject *gen = data(TYPE_DATAGENERAL_1), *cur = cursor();
    // This local W hides the value index W that other tests pass to set_value, so within this test
    // W means the frame width in pixels.
    const int W = frame.width;
    // Puts the cursor at the given x and runs whole passes. The marks come first in each pass
    // because the slides after them depend on which buttons are marked.
    auto run = [&](int cursor_x, int times) {
        cur->set_global_position(cursor_x, 200);
        for (int i = 0; i < times; i++) {
            for (void (Frames::*mark)() : SIDEBAR_MARKS)
                (frame.*mark)();
            frame.event_func_2386();
            frame.event_func_2387();
            frame.event_func_2388();
        }
    };
    FrameObject *layer = frame.add_object(create_editoreditorbutton_206(W - 18, 100), 1);
    set_string(layer, A, "layer1");
    FrameObject *tool = frame.add_object(create_editoreditorbutton_206(W - 18, 150), 1);
    set_string(tool, A, "tool_erase");
    FrameObject *other = frame.add_object(create_editoreditorbutton_206(W - 18, 200), 1);
    set_string(other, A, "return");
    // The letter is tied to the layer button by the handle in A, and D and E are its offset. With
    // the button at y 100 it must sit at 104, and 3 pixels to the right of the button's x.
    FrameObject *letter = frame.add_object(create_letter_49(0, 0), 1);
    set_value(letter, A, handle(layer));
    set_value(letter, D, 3.0);
    set_value(letter, E, 4.0);
    // The band runs from W - 48 to W - 24, both included, and moves the buttons 7 pixels right,
    // from W - 18 to W - 11. A level 35 cells wide takes 840 pixels and triggers this; one of 34
    // does not. The return is seen at 35 by 20 cells, while at a height of 19 buttons that are
    // already out stay out.
    const struct {
        int cursor_x;
        double width, height;
        int from, settles_at;
    } rows[] = {
        {W - 48, 35, 20, W - 18, W - 11}, {W - 24, 35, 20, W - 18, W - 11},
        {W - 23, 35, 20, W - 11, W - 18}, {W - 49, 35, 20, W - 11, W - 18},
        {W - 49, 35, 19, W - 11, W - 11}, {W - 30, 34, 20, W - 18, W - 18},
        {W - 23, 34, 19, W - 11, W - 11},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.cursor_x - W);
        set_value(gen, K, r.width);
        set_value(gen, M, r.height);
        // Both buttons start where the row says, so a row can test the way back, or that nothing
        // moves, without relying on the row before.
        layer->set_global_position(r.from, 100);
        tool->set_global_position(r.from, 150);
        run(r.cursor_x, 10);
        EXPECT_EQ(frame_x(layer), r.settles_at);
        EXPECT_EQ(frame_x(tool), r.settles_at);
        EXPECT_EQ(frame_y(layer), 100);
        EXPECT_EQ(frame_x(other), W - 18) << "only the layer and tool buttons";
        EXPECT_EQ(frame_x(letter), frame_x(layer) + 3);
        EXPECT_EQ(frame_y(letter), 104);
    }
    // The mark explains why the return button stayed at W - 18 in the rows above.
    EXPECT_TRUE(flag(layer, 10));
    EXPECT_FALSE(flag(other, 10));
}

// The first stick held on a virtual pad: the cursor steps on the ticks of
// the repeat's rhythm, and a tick let go starts it again.
TEST_F(EditorHotbar, AHeldStickStepsTheCursorInTheRepeatRhythm)
{
    // The destructor closes and detaches the pad even when an ASSERT below leaves the test early,
    // so the device does not linger into later tests.
    struct Pad {
        VirtualPad pad = VirtualPad::controller("Pad");
        ~Pad()
        {
            pad.close();
            pad.detach();
        }
    } attached;
    VirtualPad &pad = attached.pad;
    tick();
    pad.open();
    ticks(2);
    ArrayObject *bindings = last<ArrayObject>(&frame, TYPE_ARRAY_257);
    ASSERT_NE(bindings, nullptr);
    bindings->set_string("a0", 2, 0, 0);
    set_value(data(TYPE_DATACONTROLSEDITOR_343), C, 1.0);
    FrameObject *cur = cursor();
    // The cursor starts in cell 1. The steps take it to 7, then 9, then back to 7, so the level
    // width of 40 set below keeps the far edge out of the way.
    val(cur, D) = 1.0;
    val(cur, E) = 1.0;
    ticks(3);
    set_value(data(TYPE_DATAGENERAL_1), K, 40.0);
    // Returns the ticks on which the cursor's D changed, counted from 1 after the unrecorded tick.
    // The stick is still held when this returns, so the caller has to let go or carry on from
    // there.
    auto hold = [&](int ticks_held) {
        std::vector<int> steps;
        double at = val(cur, D);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
        tick(); // the bindings see it at the end of this tick
        for (int t = 1; t <= ticks_held; t++) {
            tick();
            if (val(cur, D) != at)
                steps.push_back(t);
            at = val(cur, D);
        }
        return steps;
    };
    // The waits shrink from 9 ticks to 5 and then stay at 3: 1, 10, 15, 18, 21, 24.
    EXPECT_EQ(hold(26), (std::vector<int>{1, 10, 15, 18, 21, 24}));
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    ticks(2);
    EXPECT_EQ(value(ed4(), N), 0.0) << "released";
    EXPECT_EQ(hold(12), (std::vector<int>{1, 10})) << "the rhythm starts again";
    // Flipping without a tick at rest keeps the rhythm going.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    // The count goes on at 13 because hold(12) left the stick held. Steps at 15 and 18 are those
    // of the first long hold, so the change of direction did not reset the clock.
    std::vector<int> flipped;
    double at = val(cur, D);
    for (int t = 13; t <= 20; t++) {
        tick();
        if (val(cur, D) != at)
            flipped.push_back(t);
        at = val(cur, D);
    }
    EXPECT_EQ(flipped, (std::vector<int>{15, 18}));
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    ticks(2);
}

// The palette's list steps from stage 1, and stage 3 repeats outside the
// canvas: a step taken by the clock's contract lands on its ticks.
TEST_F(EditorHotbar, ThePaletteRhythmStaysAtStageThree)
{
    set_string(ed(), C, "currobjlist");
    FrameObject *ctl = data(TYPE_DATACONTROLSEDITOR_343);
    std::vector<int> steps;
    for (int t = 1; t <= 36; t++) {
        // A reference into N, so the assignment below starts the next wait. Above zero the clock
        // is still waiting; at zero or below a step is due.
        double &stage = val(ed4(), N);
        if (stage <= 0.0) {
            steps.push_back(t);
            // Taking a step turns the stage positive. From rest, 0 becomes -1 and then 1, the
            // first wait; a stage of -2 becomes 2, the second.
            stage = std::fabs(std::min(stage, -1.0));
        }
        // Set again before each pass to stand for an input that is still held.
        val(ctl, G) = 1.0;
        for (void (Frames::*event)() : REPEAT_EVENTS)
            (frame.*event)();
    }
    // The waits are 14, 10 and then 5 ticks, longer than the 9, 5 and 3 of the canvas. The
    // repeated 5 shows that the last stage is kept.
    EXPECT_EQ(steps, (std::vector<int>{1, 15, 25, 30, 35}));
    val(ctl, G) = 0.0;
}

TEST_F(EditorHotbar, ShortcutsHandTheBrushToTheScripts)
{
    // The scripts receive the brush as a handle, so the expected calls are built with the same
    // text form.
    const std::string handle_text = ScriptFixture::shown(handle(brush()));
    const struct {
        const char *what;
        std::vector<int> keys;
        // U is tried with brush 1 and Y with brush 2, since these two also work away from the
        // normal brush and leave B as it was.
        double tool, brush_kind;
        // In these rows tools 4 and 6 fall back to 0, which also makes the makeselection call,
        // while the fill tool 5 stays as it is.
        double tool_after;
        std::string calls;
    } rows[] = {
        {"I with the select tool", {'i'}, 4, 0, 0,
         "makeselection({tool_normal,tool_line,tool_rectangle,tool_fillrectangle,tool_select,"
         "tool_fill,tool_erase},1);editor_quickis(" + handle_text + ")"},
        {"I with the fill tool", {'i'}, 5, 0, 5, "editor_quickis(" + handle_text + ")"},
        {"I and U: only I", {'i', 'u'}, 0, 0, 0, "editor_quickis(" + handle_text + ")"},
        {"U and Y: only U", {'u', 'y'}, 6, 1, 0,
         "makeselection({tool_normal,tool_line,tool_rectangle,tool_fillrectangle,tool_select,"
         "tool_fill,tool_erase},1);editor_quickand(" + handle_text + ")"},
        {"Y", {'y'}, 0, 2, 0, "editor_quicknot(" + handle_text + ")"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        ready();
        set_value(data(TYPE_DATAEDITOR2_241), N, r.tool);
        set_value(ed(), B, r.brush_kind);
        // A trace of an unfinished tool. It must vanish when the tool falls back to 0 and survive
        // when the tool is kept.
        FrameObject *marker = frame.add_object(create_editorlineindicator_327(0, 0), 1);
        for (int k : r.keys)
            push_key(k, true);
        // The keys polled, then the shortcuts alone.
        ASSERT_TRUE(GameManager::update());
        for (void (Frames::*event)() : SHORTCUT_EVENTS)
            (frame.*event)();
        for (int k : r.keys)
            push_key(k, false);
        EXPECT_EQ(calls_of({"makeselection", "editor_quickis", "editor_quickand",
                            "editor_quicknot"}),
                  r.calls);
        EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), N), r.tool_after);
        EXPECT_EQ(value(ed(), H), 5.0);
        EXPECT_EQ(alive(marker), r.tool_after == r.tool) << "markers go with the tool";
        EXPECT_EQ(value(ed(), B), r.keys[0] == 'i' ? 0.0 : r.brush_kind);
        // The shortcut may have destroyed the marker already, so it is destroyed here only if it
        // is still alive.
        if (alive(marker))
            marker->destroy();
        frame.clean_instances();
        // The releases have to be polled before the next row, or its keys would join those still
        // held.
        tick();
    }
}

TEST_F(EditorHotbar, F4AndROpenTheirMenus)
{
    ready();
    set_value(ed(), B, 0.0);
    set_value(ed(), D, 0.0);
    push_key(SDLK_F4, true);
    ASSERT_TRUE(GameManager::update());
    frame.event_func_2368();
    push_key(SDLK_F4, false);
    EXPECT_EQ(value(ed(), D), 17.0) << "the entry picks by name";
    EXPECT_EQ(value(ed(), H), 5.0);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), H), 1.0);
    ticks(2);
    // The name dialog that F4 opened is put away.
    reset_text_input();
    ticks(2);

    // Not with another brush: the level brush with its object in hand (a
    // bare B = 1 ends by itself earlier in the tick, back to the normal
    // brush, and F4 acts).
    ready();
    // The canvas must be in front here. Otherwise an open menu could be what stops F4, and the
    // brush would not be tested.
    ASSERT_EQ(string(ed(), C), "editor");
    set_value(ed(), B, 1.0);
    set_string(brush(), A, "level");
    set_value(ed(), D, 0.0);
    press_key(SDLK_F4);
    EXPECT_EQ(value(ed(), D), 0.0);
    EXPECT_EQ(value(ed(), B), 1.0) << "still the level brush";
    EXPECT_EQ(calls_of({"getnamegivingtitle", "submenu"}), "");
    set_value(ed(), B, 0.0);
    set_string(brush(), A, "");

    // R: the palette, then the whole list over it.
    ready();
    // This value comes back as the second argument of submenu(objlist,3).
    set_value(data(TYPE_DATAEDITOR3_323), D, 3.0);
    push_key('r', true);
    ASSERT_TRUE(GameManager::update());
    frame.event_func_2375();
    push_key('r', false);
    EXPECT_EQ(calls_of({"submenu"}), "submenu(currobjlist);submenu(objlist,3)");
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), Y), -double(frame.width));
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), C), 2.0);
    EXPECT_TRUE(data(TYPE_PAUSEMENUBACKGROUND_125)->flags & VISIBLE);
    EXPECT_EQ(value(ed(), H), 5.0);

    // A held selection stops every shortcut.
    set_string(ed(), C, "editor");
    ready();
    set_value(ed4(), V, 1.0);
    push_key('r', true);
    push_key('i', true);
    ASSERT_TRUE(GameManager::update());
    frame.event_func_2375();
    frame.event_func_2370();
    frame.event_func_2368();
    push_key('r', false);
    push_key('i', false);
    EXPECT_EQ(calls_of({"submenu", "editor_quickis"}), "");
    set_value(ed4(), V, 0.0);
    tick();
}

TEST_F(EditorHotbar, HoldingFIsMultiDirectionModeAndLettingGoClearsTheMarkers)
{
    FrameObject *g5 = data(TYPE_DATAGENERAL5_348);
    ready();
    push_key('f', true);
    // Four ticks with F down must give a single script call, so the call belongs to the press and
    // not to the hold.
    ticks(4);
    EXPECT_EQ(calls_of({"editor_massdir"}), "editor_massdir()") << "once for the hold";
    EXPECT_TRUE(flag(g5, 1));
    // Added while the mode is on, so that its removal can be put down to letting go of F.
    FrameObject *marker = frame.add_object(create_editormultidir_360(0, 0), 1);
    push_key('f', false);
    tick();
    EXPECT_FALSE(flag(g5, 1));
    EXPECT_FALSE(alive(marker));
    frame.clean_instances();

    // The script keeps it on, F or not.
    ready();
    set_string(ed4(), G, "multidir");
    ticks(3);
    // Unlike the held key, the script's own setting calls the script on each tick: three ticks,
    // three calls.
    EXPECT_EQ(calls_of({"editor_massdir"}), "editor_massdir();editor_massdir();editor_massdir()");
    // Another menu ends it at once.
    set_string(ed(), C, "editormenu");
    tick();
    EXPECT_FALSE(flag(g5, 1));
    set_string(ed4(), G, "");
    set_string(ed(), C, "editor");

    // Not with another brush.
    ready();
    // Brush 2 is enough to keep F from starting the mode, even when it is held for two ticks.
    set_value(ed(), B, 2.0);
    push_key('f', true);
    ticks(2);
    push_key('f', false);
    tick();
    EXPECT_EQ(calls_of({"editor_massdir"}), "");
    set_value(ed(), B, 0.0);
}

} // namespace
