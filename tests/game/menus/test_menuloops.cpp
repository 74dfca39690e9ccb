// The menu framework's loops on the frame with the recording scripts: a
// menu slide that settles and puts its objects home, the objects handed to
// the scripts once each, the title shown and hidden, buttons disabled, the
// level-code entry filled only from a code on the clipboard, and the level
// objects asked to place themselves again.
#include "game/loopharness.h"
#include "game/menus/menus.h"

#include "objects/editext.h"
#include "platform.h"

#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Holds requests for the name entry alone. The other loops go through the hook without being
// noted.
std::vector<FastLoop> started;
// Stops LOOP_GIVENAME and notes it. For any other loop it returns false, which lets the real loop
// run on the frame, since those are what these tests are about.
bool stand_in(Frames *, FastLoop loop)
{
    if (loop != LOOP_GIVENAME)
        return false;
    started.push_back(loop);
    return true;
}

class MenuLoops : public LoopFrame
{
public:
    void SetUp() override
    {
        LoopFrame::SetUp();
        started.clear();
        loop_hook = stand_in;
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        // The hook and the clipboard mark are put back before the frame goes, so neither carries
        // over into the next test.
        loop_hook = nullptr;
        clipboard_this_frame = false;
        LoopFrame::TearDown();
    }
    FrameObject *menu() { return data(TYPE_DATAEDITOR2_241); }
    FrameObject *state() { return data(TYPE_DATAEDITOR4_352); }
    // The slide's events of one tick, in their sheet order.
    void tick()
    {
        frame.event_func_2661();
        frame.event_func_2662();
        frame.event_func_2663();
        frame.event_func_2679();
        frame.event_func_2680();
    }
    // A shown object of a type with its home position in two values.
    FrameObject *at_home(FrameObject *(*create)(int, int), Letter hx, Letter hy, double x,
                         double y, bool visible = true)
    {
        // Made at (500, 400), which is no object's home in these tests. An object still found
        // there was left alone, and one found elsewhere was placed by a loop.
        FrameObject *obj = make(create, 500, 400);
        set_value(obj, hx, x);
        set_value(obj, hy, y);
        obj->set_visible(visible);
        return obj;
    }
};

// Wrapped in do and while (0) so that both checks act as one statement. The object expression is
// evaluated twice, so it should have no side effects.
#define EXPECT_AT(obj, x_, y_)                                                           \
    do {                                                                                 \
        EXPECT_EQ(frame_x(obj), x_);                                                     \
        EXPECT_EQ(frame_y(obj), y_);                                                     \
    } while (0)

TEST_F(MenuLoops, ASlideFromThreePixelsSnapsInItsFirstTickAndPutsTheMenuHome)
{
    FrameObject *button = at_home(create_editoreditorbutton_206, R, S, 100, 50);
    FrameObject *knob = at_home(create_editorsliderknob_227, R, S, 30, 60);
    FrameObject *slider = at_home(create_editorslider_226, R, S, 200, 70);
    // A hidden slider is passed over in this layout and stays where it was made.
    FrameObject *hidden_slider = at_home(create_editorslider_226, R, S, 10, 10, false);
    FrameObject *text = at_home(create_hudcustomtext_319, O, P, 7, 8);
    FrameObject *letter = at_home(create_letter_49, F, G, 40, 41);
    // A letter of the name "editorname" is not part of the sliding menu, so it keeps its place
    // although it has a home.
    FrameObject *name_letter = at_home(create_letter_49, F, G, 42, 43);
    set_string(name_letter, A, "editorname");
    // A tick first eases the offset to 0.65 of itself and then snaps it if it is within 2. Here 3
    // x 0.65 = 1.95 snaps at once, and the objects go to their homes with an offset of 0.
    set_value(menu(), Y, 3.0);

    tick();
    EXPECT_EQ(value(menu(), Y), 0.0);
    EXPECT_AT(button, 100, 50);
    EXPECT_AT(knob, 30, 60);
    EXPECT_AT(slider, 200, 70);
    EXPECT_AT(hidden_slider, 500, 400);
    EXPECT_AT(text, 7, 8);
    EXPECT_AT(letter, 40, 41);
    EXPECT_AT(name_letter, 500, 400);
}

TEST_F(MenuLoops, ASlideFromFourPixelsEasesOnceAndSnapsTheNextTick)
{
    FrameObject *button = at_home(create_editoreditorbutton_206, R, S, 100, 50);
    set_value(menu(), Y, 4.0);
    tick();
    // 4 x 0.65 = 2.6 is still outside the range. The next tick brings it to 1.69, which snaps.
    EXPECT_DOUBLE_EQ(value(menu(), Y), 2.6);
    // While the offset only eases, these events place nothing. The button moves when the snap runs
    // LOOP_FIXPOS.
    EXPECT_AT(button, 500, 400);
    tick();
    EXPECT_EQ(value(menu(), Y), 0.0);
    EXPECT_AT(button, 100, 50);
}

TEST_F(MenuLoops, ThePageLayoutPlacesOnlyTheSlidingButtonsAndPageObjects)
{
    FrameObject *plain = at_home(create_editoreditorbutton_206, R, S, 100, 50);
    FrameObject *sliding = at_home(create_editoreditorbutton_206, R, S, 110, 55);
    // Flag 20 marks a button as belonging to the sliding page. The plain button has a home too but
    // lacks the flag.
    set_flag(sliding, 20, true);
    FrameObject *icon = at_home(create_hudcompletionicon_342, D, E, 9, 19);
    FrameObject *page_letter = at_home(create_letter_49, F, G, 60, 61);
    // H at 1 makes this a letter of the page, which layout 2 places along with the flagged buttons
    // and the icons.
    set_value(page_letter, H, 1.0);
    FrameObject *objlist = at_home(create_editorobjlistbutton_320, R, S, 70, 71, false);
    // C of this object picks the layout: 0 for the whole menu, 1 for the object list, 2 for the
    // page. The snap uses it and then sets it back to 0.
    set_value(state(), C, 2.0);
    set_value(menu(), Z, -2.0);

    tick();
    EXPECT_AT(plain, 500, 400);
    EXPECT_AT(sliding, 110, 55);
    EXPECT_AT(icon, 9, 19);
    EXPECT_AT(page_letter, 60, 61);
    EXPECT_AT(objlist, 500, 400);
    EXPECT_EQ(value(state(), C), 0.0);

    // Layout 1 moves the object-list buttons, hidden ones too.
    set_value(state(), C, 1.0);
    frame.start_loop(LOOP_FIXPOS, 1);
    EXPECT_AT(objlist, 70, 71);
    EXPECT_AT(plain, 500, 400);

    // While the menu slides off, nothing but the sliding buttons moves.
    set_value(state(), Q, 1.0);
    set_value(state(), C, 2.0);
    // Moved away by hand, so that finding it at 110 again shows that the loop placed it.
    sliding->set_x(0);
    frame.start_loop(LOOP_FIXPOS, 1);
    EXPECT_AT(sliding, 110, 55);
    // Q is still 1 here, yet layout 0 places the plain button at its home.
    set_value(state(), C, 0.0);
    frame.start_loop(LOOP_FIXPOS, 1);
    EXPECT_AT(plain, 500, 400);
}

TEST_F(MenuLoops, TheOffsetIsAddedToTheHomePositionAndTruncated)
{
    // The cut comes after the sum: 100.9 - 10.5 = 90.4 gives 90, where cutting the home to 100
    // first would give 89. Down the screen, 50 + 2.75 = 52.75 gives 52.
    FrameObject *button = at_home(create_editoreditorbutton_206, R, S, 100.9, 50);
    set_value(menu(), Y, -10.5);
    set_value(menu(), Z, 2.75);
    frame.start_loop(LOOP_FIXPOS, 1);
    EXPECT_AT(button, 90, 52);
}

TEST_F(MenuLoops, ScrollAreaHandsEachShownObjectToTheScriptsOnce)
{
    FrameObject *button = at_home(create_editoreditorbutton_206, R, S, 0, 0);
    FrameObject *slider = at_home(create_editorslider_226, R, S, 0, 0);
    // A hidden slider, which must be absent from the list.
    at_home(create_editorslider_226, R, S, 0, 0, false);
    frame.start_loop(LOOP_SCROLLAREA, 1);
    const std::string first = ScriptFixture::record();
    // The test does not depend on which type is walked first, so both orders are accepted.
    EXPECT_TRUE(first == "scrollarea({" + ScriptFixture::shown(handle(button)) + "," +
                             ScriptFixture::shown(handle(slider)) + "})" ||
                first == "scrollarea({" + ScriptFixture::shown(handle(slider)) + "," +
                             ScriptFixture::shown(handle(button)) + "})")
        << first;
    ScriptFixture::reset();
    frame.start_loop(LOOP_SCROLLAREA, 1);
    // The script is still called, with an empty list, because both objects were handed over by the
    // first run.
    EXPECT_EQ(ScriptFixture::record(), "scrollarea({})");
}

TEST_F(MenuLoops, TheTitleHidesWithoutItsBackgroundAndShowsWithIt)
{
    FrameObject *letter = make(create_titleletter1_107);
    FrameObject *background = make(create_titlebackground_260);
    background->set_visible(false);
    frame.start_loop(LOOP_HIDETITLE, 1);
    EXPECT_FALSE(letter->flags & VISIBLE);
    background->set_visible(true);
    frame.start_loop(LOOP_HIDETITLE, 1);
    EXPECT_TRUE(background->flags & VISIBLE) << "not a title object to hide";
    // Hidden by hand, so that its being visible afterwards is the work of LOOP_SHOWTITLE.
    background->set_visible(false);
    frame.start_loop(LOOP_SHOWTITLE, 1);
    EXPECT_TRUE(letter->flags & VISIBLE);
    EXPECT_TRUE(background->flags & VISIBLE);
}

TEST_F(MenuLoops, DisablingReachesHiddenButtonsAndResetAsksEveryLevelObject)
{
    FrameObject *shown_button = make(create_editoreditorbutton_206);
    // The continue box is another type than the button, and hidden besides. The loop has to reach
    // it all the same.
    FrameObject *hidden_box = make(create_continuebox_369);
    hidden_box->set_visible(false);
    frame.start_loop(LOOP_DISABLEBUTTONS, 1);
    EXPECT_EQ(value(shown_button, M), 1.0);
    EXPECT_EQ(value(hidden_box, M), 1.0);

    FrameObject *unit = make(create_level_85);
    frame.start_loop(LOOP_RESETOBJECTPOS, 1);
    EXPECT_EQ(value(unit, V), 7.0);
}

TEST_F(MenuLoops, TheCodeEntryTakesOnlyALevelCodeFromTheClipboard)
{
    // A code is nine bytes: four ASCII letters or digits, a hyphen, four more. Several refused
    // rows have the right length and the hyphen in the right place, so they fail on a single
    // character: a line break, a second hyphen, or a letter of two bytes. That last literal is
    // split because the B and C after it would otherwise be read as further hex digits.
    const struct {
        const char *clipboard;
        bool taken;
    } rows[] = {{"ABCD-EFGH", true},
                {"a1b2-C3d4", true},
                {"ABCD-EFGHI", false},
                {"ABCDEFGHI", false},
                {"AB\nD-EFGH", false},
                {"\xc3\x84"
                 "BC-EFGH",
                 false},
                {"ABC--EFGH", false},
                {"", false}};
    EditObject *box = static_cast<EditObject *>(data(TYPE_EDITORNAMING_87));
    // Z of this object is the cooldown that opening the entry puts into H.
    set_value(data(TYPE_DATAGENERAL5_348), Z, 30.0);
    for (const auto &r : rows) {
        SCOPED_TRACE(r.clipboard);
        started.clear();
        // Known text in the box, so that a refused clipboard can be seen to leave it as it was.
        box->set_text("old");
        platform_set_clipboard(r.clipboard);
        // Set on purpose, to see the loop clear it when the entry opens.
        set_value(data(TYPE_DATAEDITOR_194), B, 1.0);
        frame.start_loop(LOOP_ENTERGETMENU, 1);
        EXPECT_EQ(box->get_text(), r.taken ? r.clipboard : "old");
        EXPECT_EQ(started, std::vector<FastLoop>{LOOP_GIVENAME})
            << "the entry opens anyway";
        EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), D), 12.0);
        EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), H), 30.0);
        EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), B), 0.0);
        EXPECT_EQ(string(data(TYPE_DATAGENERAL_1), B), "levels");
    }
}

} // namespace
