// Custom-font texts and thumbnails through their per-tick events: which
// button labels and custom texts are queued, where and at what size; how a
// custom text takes its start and moves; the editor tutorial's hiding; the
// Japanese hotkey page; thumbnails on their elements and in front.
#include "game/loopharness.h"

#include "objects/tuvo/tuvo_text.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Each test makes its own objects, calls the frame's event methods one by one and then reads
// either the objects' values or the list of queued draw commands. That list is a global the
// queueing events append to, so it is emptied before and after every test.
class CustomText : public LoopFrame
{
protected:
    void SetUp() override
    {
        LoopFrame::SetUp();
        draw_commands.clear();
    }
    void TearDown() override
    {
        draw_commands.clear();
        LoopFrame::TearDown();
    }
    // Puts the label's text in string E. Flag 19 decides whether the label is queued while W of
    // the general data is 0.
    FrameObject *label(const char *text, bool flagged, bool visible = true)
    {
        FrameObject *b = make(create_editoreditorbutton_206, 100, 50);
        set_string(b, E, text);
        set_flag(b, 19, flagged);
        b->set_visible(visible);
        return b;
    }
    FrameObject *custom(const char *text, double x, double y)
    {
        FrameObject *t = make(create_hudcustomtext_319, int(x), int(y));
        set_string(t, A, text);
        return t;
    }
    // Gives each command as text and size, such as "flagged@16", sorted so that the drawing order
    // does not matter and with duplicates kept. Reading empties the list, so a second call sees
    // only what was queued in between.
    std::vector<std::string> queued()
    {
        std::vector<std::string> texts;
        for (const DrawCommand &c : draw_commands)
            texts.push_back(c.text + "@" + std::to_string(c.size));
        std::sort(texts.begin(), texts.end());
        draw_commands.clear();
        return texts;
    }
    // The three custom-text events of one tick after the queueing.
    void motion()
    {
        frame.event_func_2809();
        frame.event_func_2810();
        frame.event_func_2811();
    }
};

// In mode 0 only the flagged label is queued, once. In mode 1 it comes twice and the plain one
// joins it, so the duplicates in the expected lists matter. Hidden and empty labels are in no row,
// and a scale of 1 turns size 16 into 28.
TEST_F(CustomText, ButtonLabelsAreQueuedByModeFlagAndScale)
{
    label("plain", false);
    label("flagged", true);
    label("hidden", true, false);
    label("", true);
    const struct {
        double mode, scale;
        std::vector<std::string> want;
    } rows[] = {
        {0, 0, {"flagged@16"}},
        {1, 0, {"flagged@16", "flagged@16", "plain@16"}},
        {1, 1, {"flagged@28", "flagged@28", "plain@28"}},
    };
    for (const auto &r : rows) {
        // Gives the rows the distinct trace numbers 0, 10 and 11.
        SCOPED_TRACE(r.mode * 10 + r.scale);
        set_value(data(TYPE_DATAGENERAL4_259), W, r.mode);
        set_value(data(TYPE_DATAGENERAL5_348), J, r.scale);
        frame.event_func_2805();
        frame.event_func_2806();
        EXPECT_EQ(queued(), r.want);
    }
}

TEST_F(CustomText, CustomTextsAreQueuedAtTheirSizeUnlessHiddenOrEmpty)
{
    FrameObject *t = custom("hello", 40, 30);
    set_value(t, D, 12);
    set_value(t, E, 5);
    set_value(t, F, -2);
    custom("", 0, 0);
    FrameObject *held = custom("held", 0, 0);
    // C at 1 holds a text back, the same value the tutorial event sets on the texts it hides.
    set_value(held, C, 1);
    for (double scale : {0.0, 1.0}) {
        set_value(data(TYPE_DATAGENERAL5_348), J, scale);
        frame.event_func_2808();
        // Must stop the test on a wrong count, because the next line indexes the first command.
        ASSERT_EQ(draw_commands.size(), 1u);
        const DrawCommand c = draw_commands[0];
        EXPECT_EQ(c.text, "hello");
        // The scale doubles the size from 12 to 24 but leaves the place alone: x is 40 + 5 and y
        // is 33 in both rounds, so the D / 2 in y uses the unscaled 12.
        EXPECT_EQ(c.size, scale == 0 ? 12 : 24);
        EXPECT_EQ(c.x, 45);
        EXPECT_EQ(c.y, 30 - 2 + 6 - 1) << "y + F + D / 2 - 1";
        draw_commands.clear();
    }
}

// A start counts as given when either O or P is not zero, so 0, 50 moves the text to x 0, while 0,
// 0 leaves it at 7, 9. A J of 5 then adds one pixel per pass. A J of 1 adds 0.2, and the fraction
// must survive between passes: 7.2, 7.4, 7.6 and 7.8 all show as 7, and the fifth pass reaches 8.
TEST_F(CustomText, ATextStartsWhereGivenOrWhereItStandsAndMovesByAFifth)
{
    const struct {
        double o, p, j, k;
        int x0, y0;
        std::vector<int> xs;
    } rows[] = {
        {100, 50, 0, 0, 100, 50, {100, 100, 100}},
        {0, 50, 0, 0, 0, 50, {0, 0, 0}},
        {0, 0, 5, -5, 7, 9, {8, 9, 10}},
        {0, 0, 1, 0, 7, 9, {7, 7, 7, 7, 8}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.o + r.j);
        FrameObject *t = custom("x", 7, 9);
        set_value(t, O, r.o);
        set_value(t, P, r.p);
        set_value(t, J, r.j);
        set_value(t, K, r.k);
        std::vector<int> xs;
        for (size_t i = 0; i < r.xs.size(); i++) {
            motion();
            // Only rows without movement can check the start, since the first pass already applies
            // J and K after placing the text.
            if (i == 0 && r.j == 0) {
                EXPECT_EQ(frame_x(t), r.x0);
                EXPECT_EQ(frame_y(t), r.y0);
            }
            xs.push_back(frame_x(t));
        }
        EXPECT_EQ(xs, r.xs);
        EXPECT_EQ(value(t, G), 1.0);
        t->destroy();
    }
}

TEST_F(CustomText, TheEditorTutorialHidesAllButItsOwnAndKeptTexts)
{
    FrameObject *tuto = custom("t", 0, 0);
    set_string(tuto, B, "tutorial");
    FrameObject *kept = custom("k", 0, 0);
    set_value(kept, A, 1);
    FrameObject *other = custom("o", 0, 0);
    for (FrameObject *t : {tuto, kept, other})
        set_value(t, D, 12);

    set_value(data(TYPE_DATAEDITOR4_352), W, 1);
    // The case that hides nothing has to come first, because once C is set on a text this event
    // does not clear it again.
    set_value(data(TYPE_DATAGENERAL5_348), O, 1);
    frame.event_func_2807();
    EXPECT_EQ(value(other, C), 0.0) << "not behind the tutorial background";

    set_value(data(TYPE_DATAGENERAL5_348), O, 0);
    frame.event_func_2807();
    EXPECT_EQ(value(tuto, C), 0.0);
    EXPECT_EQ(value(kept, C), 0.0);
    EXPECT_EQ(value(other, C), 1.0);
    // With the tutorial over, the hiding event runs once more before the queueing, which shows
    // that the other text keeps its C of 1 and stays out of the list.
    set_value(data(TYPE_DATAEDITOR4_352), W, 0);
    frame.event_func_2807();
    frame.event_func_2808();
    EXPECT_EQ(queued(), (std::vector<std::string>{"k@12", "t@12"})) << "and stays hidden";
}

TEST_F(CustomText, TheJapaneseKeyboardHotkeyPageSetsEveryTextToSize12)
{
    FrameObject *t = custom("a", 0, 0);
    set_string(t, B, "tutorial");
    set_string(data(TYPE_DATAEDITOR_194), C, "editor_hotkeys");
    set_string(data(TYPE_DATAGENERAL5_348), C, "keyboard");
    set_value(data(TYPE_DATAEDITOR3_323), D, 0);
    for (const char *lang : {"en", "jpn"}) {
        // Set back to 20 in each round, so that the 12 can come only from the language of that
        // round; the page, the device and D are the same in both.
        set_value(t, D, 20);
        set_string(data(TYPE_DATAGENERAL_1), H, lang);
        frame.event_func_2931();
        EXPECT_EQ(value(t, D), std::string(lang) == "jpn" ? 12.0 : 20.0) << lang;
    }
}

TEST_F(CustomText, ThumbnailsFollowTheirElementsAndStayInFront)
{
    FrameObject *button = make(create_editoreditorbutton_206, 200, 120);
    FrameObject *follows = make(create_editorthumbnailactive_321);
    // A holds the handle of the element to follow, and B and C are offsets from it: 200 + 10 and
    // 120 - 4.
    set_value(follows, A, handle(button));
    set_value(follows, B, 10);
    set_value(follows, C, -4);
    set_value(follows, E, 1);
    FrameObject *still = make(create_editorthumbnailactive_321, 5, 5);
    set_value(still, A, handle(button));
    set_value(still, E, 1);
    // F at 1 keeps the thumbnail at its own 5, 5 even though it names the same button.
    set_value(still, F, 1);
    FrameObject *level = make(create_editorthumbnaillevel_339);
    set_value(level, A, handle(button));
    frame.event_func_2812();
    frame.event_func_2813();
    EXPECT_EQ(frame_x(follows), 210);
    EXPECT_EQ(frame_y(follows), 116);
    EXPECT_EQ(frame_x(still), 5);
    EXPECT_EQ(frame_x(level), 200);
    EXPECT_EQ(frame_y(level), 120);

    // Raised every tick, the oldest frontmost, unless the tutorial runs.
    FrameObject *later = make(create_editoreditorbutton_206);
    // The button made last starts at the front of the layer. The first check confirms that the
    // event leaves it there during the tutorial, so the change in the second check is the event's
    // doing.
    Layer *layer = follows->layer;
    set_value(data(TYPE_DATAEDITOR4_352), W, 1);
    frame.event_func_2814();
    EXPECT_EQ(layer->instances.front(), later);
    set_value(data(TYPE_DATAEDITOR4_352), W, 0);
    frame.event_func_2814();
    EXPECT_EQ(layer->instances.front(), follows);
}

} // namespace
