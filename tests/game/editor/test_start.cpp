// The editor's start menu in the game's frame (editorframe.h): the tutorial
// is offered once per run, its buttons stay locked while it runs, its
// backdrop eases and its arrows bob; the help page follows the device; mod
// mode enables the world buttons.
#include "game/editorframe.h"

using namespace sheet;
using namespace editorframe;

namespace
{

// Each test sets named values and strings straight on the editor's data objects and buttons. It
// then runs either whole ticks or one event function or loop, and reads the same slots back.
// Script calls are recorded as well, so a test can check which menus or tutorials were asked for.
// Values W and Y of ed4() tell whether a tutorial runs and whether it was already offered, and
// TearDown zeroes both before the base class takes the frame down.
class EditorStart : public EditorFrame
{
protected:
    FrameObject *backdrop() { return data(TYPE_PAUSEMENUBACKGROUND_125); }
    void TearDown() override
    {
        set_value(ed4(), W, 0.0);
        set_value(ed4(), Y, 0.0);
        EditorFrame::TearDown();
    }
};

TEST_F(EditorStart, TheTutorialIsOfferedOnTheFirstVisitOnly)
{
    // Cleared once, outside the loop: the second visit must find the 1 that the first one left, or
    // the tutorial would be offered again.
    set_value(ed4(), Y, 0.0);
    for (int visit = 0; visit < 2; visit++) {
        SCOPED_TRACE(visit);
        set_string(data(TYPE_DATAEDITOR_194), C, "editor_start");
        // Forgets the calls recorded so far, so each visit is judged by its own calls alone.
        ScriptFixture::reset();
        ticks(2);
        EXPECT_EQ(calls_of({"changemenu", "tutorial_start"}),
                  visit == 0 ? "changemenu(tutorial_intro);tutorial_start(intro)" : "");
        EXPECT_EQ(value(ed4(), Y), 1.0);
    }
    EXPECT_TRUE(shown(data(TYPE_INTROSELECTOR_193))) << "the start menu's cursor";
}

TEST_F(EditorStart, WhileATutorialRunsItsButtonsStayLockedAndTheBackdropEases)
{
    const int types[] = {TYPE_EDITOREDITORBUTTON_206, TYPE_EDITORLEVELBUTTON_203,
                         TYPE_EDITOROBJLISTBUTTON_320, TYPE_EDITORHOTBARBUTTON_351};
    std::vector<FrameObject *> marked, unmarked;
    for (int type : types) {
        // Each type needs its own factory. The last branch takes whatever is left, so a type added
        // to the list without a branch here would silently be tested as a hotbar button.
        FrameObject *(*create)(int, int) =
            type == TYPE_EDITOREDITORBUTTON_206    ? create_editoreditorbutton_206
            : type == TYPE_EDITORLEVELBUTTON_203   ? create_editorlevelbutton_203
            : type == TYPE_EDITOROBJLISTBUTTON_320 ? create_editorobjlistbutton_320
                                                   : create_editorhotbarbutton_351;
        marked.push_back(frame.add_object(create(100, 100), 1));
        unmarked.push_back(frame.add_object(create(200, 100), 1));
        // String B alone separates the two groups: "tutorial" ends with M at 1, "editor" keeps it
        // at 0.
        set_string(marked.back(), B, "tutorial");
        set_string(unmarked.back(), B, "editor");
    }
    // The knob gets no mark in string B, yet it is expected to lock too.
    FrameObject *knob = frame.add_object(create_editorsliderknob_227(300, 100), 1);
    FrameObject *bg = backdrop();
    ASSERT_NE(bg, nullptr);
    // The ease starts from the alpha, not from value A, which already stands at 255. In steps: 58
    // + 197/5 = 97.4, then 97 + 158/5 = 128.6, with the fractions cut off.
    bg->blend_color.a = 197;
    set_value(bg, A, 255.0);
    set_value(ed4(), W, 1.0);
    std::vector<int> alphas;
    for (int i = 0; i < 2; i++) {
        tick();
        alphas.push_back(bg->blend_color.a);
    }
    // 255 - 197 = 58 moves a fifth of the way to 255: 97, then 128.
    EXPECT_EQ(alphas, (std::vector<int>{255 - 97, 255 - 128}));
    for (FrameObject *b : marked)
        EXPECT_EQ(value(b, M), 1.0);
    for (FrameObject *b : unmarked)
        EXPECT_EQ(value(b, M), 0.0);
    EXPECT_EQ(value(knob, M), 1.0);
    // After the tutorial the marks stay; the backdrop is put back at once.
    set_value(ed4(), W, 0.0);
    tick();
    EXPECT_EQ(value(marked[0], M), 1.0);
    EXPECT_EQ(int(bg->blend_color.a), 197);
    EXPECT_EQ(value(bg, A), 58.0);
}

TEST_F(EditorStart, AnArrowAimsAtItsPointAndBobsAlongItsDirection)
{
    // B and C are left unset on this arrow, so that the first event has to fill them in.
    FrameObject *centred = frame.add_object(create_tutorialarrowbase_361(0, 0), 1);
    FrameObject *up = frame.add_object(create_tutorialarrowbase_361(0, 0), 1);
    set_value(centred, D, 100.0);
    set_value(centred, E, 240.0);
    set_value(up, B, 427.0);
    set_value(up, C, 100.0);
    set_value(up, D, 427.0);
    set_value(up, E, 300.0);
    set_value(up, F, 6.0);
    frame.event_func_1980();
    EXPECT_EQ(value(centred, B), 427.0);
    EXPECT_EQ(value(centred, C), 240.0);
    // The wave: cos of half the milliseconds in degrees.
    const struct {
        // Half of 180 ms is 90 degrees, where the cosine is 0 and y stays at 300. At 360 ms it is
        // -1, giving 310, and at 720 ms the wave is back at its start, 290.
        double seconds;
        int y;
    } steps[] = {{0.0, 290}, {0.18, 300}, {0.36, 310}, {0.72, 290}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.seconds);
        frame.frame_time = s.seconds;
        frame.event_func_1981();
        EXPECT_EQ(frame_x(up), 427) << "straight up keeps x";
        EXPECT_EQ(frame_y(up), s.y);
    }
    EXPECT_FLOAT_EQ(up->get_angle(), 90.0f);
    EXPECT_FLOAT_EQ(static_cast<Active *>(up)->x_scale, 2.0f);
    EXPECT_FLOAT_EQ(centred->get_angle(), 0.0f) << "pointing right at the centre";
    // This relies on the last step above, 0.72 s, being a peak: 100 + 10.
    EXPECT_EQ(frame_x(centred), 110) << "10 pixels on at the wave's peak";
    frame.frame_time = 0.0;
}

TEST_F(EditorStart, TheHelpPageFollowsTheDeviceAndModModeUnlocksTheWorlds)
{
    FrameObject *g5 = data(TYPE_DATAGENERAL5_348), *g2 = data(TYPE_DATAGENERAL2_153);
    FrameObject *e2 = data(TYPE_DATAEDITOR2_241);
    const struct {
        // The device decides only while the page is empty; the third row keeps "keyboard" although
        // the device is 1.
        double device;
        const char *before, *after;
    } rows[] = {{0, "", "keyboard"}, {1, "", "gamepad"}, {1, "keyboard", "keyboard"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.device);
        set_string(e2, C, "editor_settings_help");
        set_string(g5, C, r.before);
        set_value(g2, Y, r.device);
        frame.event_func_1983();
        frame.event_func_1984();
        EXPECT_EQ(string(g5, C), r.after);
    }
    set_string(e2, C, "");
    FrameObject *world = frame.add_object(create_editoreditorbutton_206(100, 100), 1);
    FrameObject *other = frame.add_object(create_editoreditorbutton_206(200, 100), 1);
    set_string(world, A, "editor_start_world");
    set_string(other, A, "editor_start_level");
    // The order matters: the pass with 0 sets the world button's M to 1, so the pass with 1 proves
    // that the loop also clears it.
    for (double mod : {0.0, 1.0}) {
        SCOPED_TRACE(mod);
        set_value(e2, S, mod);
        ScriptFixture::reset();
        frame.start_loop(LOOP_UNLOCKWORLDS, 1);
        EXPECT_EQ(value(world, M), mod == 0.0 ? 1.0 : 0.0);
        EXPECT_EQ(value(other, M), 0.0);
        EXPECT_EQ(calls_of({"updatecolours"}), "updatecolours()");
    }
}

} // namespace
