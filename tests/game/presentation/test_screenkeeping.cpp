// The per-tick upkeep of small screen elements on the generated frame: the
// grid's visibility and its 3-D swap, title centring, the play-time
// counter, the animation freeze, control hints on the grid, decorations
// leaving with their objects, the background fade, the flavour-"n"
// picture exchange, object-list looks and the menu timer.
#include "game/loopharness.h"

#include <gtest/gtest.h>

using namespace sheet;

namespace
{

using Event = void (Frames::*)();

// Loops handed to note_start, in call order. It lives at namespace level and so outlasts a single
// test, which is why SetUp empties it.
std::vector<FastLoop> starts;
// Installed as loop_hook by SetUp. It notes which loop was asked for, so a test can check both the
// kind and the number of starts.
bool note_start(Frames *, FastLoop loop)
{
    starts.push_back(loop);
    return true;
}

// Shared ground for these tests: holds the data objects whose values steer the events, and groups
// the events into ticks. A test sets values, runs a tick, then reads back objects and values.
class Screen : public LoopFrame
{
protected:
    // Looked up afresh in SetUp once the base fixture has run.
    FrameObject *g, *g2, *g3, *g4, *sprite, *d3, *editor;
    void SetUp() override
    {
        LoopFrame::SetUp();
        g = data(TYPE_DATAGENERAL_1);
        g2 = data(TYPE_DATAGENERAL2_153);
        g3 = data(TYPE_DATAGENERAL3_225);
        g4 = data(TYPE_DATAGENERAL4_259);
        sprite = data(TYPE_DATASPRITE_252);
        d3 = data(TYPE_DATA3D_366);
        editor = data(TYPE_DATAEDITOR_194);
        starts.clear();
        loop_hook = note_start;
        // The tests compare the whole script record with an exact string, so calls left from an
        // earlier test would fail them.
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        // The hook is a global, so it is cleared here to keep later fixtures from recording into
        // starts.
        loop_hook = nullptr;
        LoopFrame::TearDown();
    }
    // Calls the events on the frame strictly in the order listed. It does not clean up instances,
    // so callers that expect destroyed objects to be gone must do that themselves.
    void run(std::initializer_list<Event> events)
    {
        for (Event e : events)
            (frame.*e)();
    }
    // One tick of the grid events in number order. The final clean_instances takes destroyed
    // objects out of the instance lists, so sizes can be checked straight after.
    void grid_tick()
    {
        run({&Frames::event_func_2746, &Frames::event_func_2747, &Frames::event_func_2748,
             &Frames::event_func_2749, &Frames::event_func_2750, &Frames::event_func_2751,
             &Frames::event_func_2752, &Frames::event_func_2753});
        frame.clean_instances();
    }
    // One tick of the animation-freeze events. No instances are cleaned here, so a test that
    // destroys objects first must clean them before calling this.
    void freeze_tick()
    {
        run({&Frames::event_func_2759, &Frames::event_func_2760, &Frames::event_func_2761,
             &Frames::event_func_2762, &Frames::event_func_2763, &Frames::event_func_2764,
             &Frames::event_func_2765, &Frames::event_func_2766,
             &Frames::event_func_2767});
    }
    // One tick of the in-play events shared by the control hint, decoration and background tests,
    // with destroyed instances cleaned at the end.
    void play_tick()
    {
        run({&Frames::event_func_1923, &Frames::event_func_1924, &Frames::event_func_1925,
             &Frames::event_func_1926, &Frames::event_func_1927, &Frames::event_func_1928,
             &Frames::event_func_1929, &Frames::event_func_1930, &Frames::event_func_1931,
             &Frames::event_func_1932, &Frames::event_func_1933, &Frames::event_func_1934,
             &Frames::event_func_1935});
        frame.clean_instances();
    }
};

TEST_F(Screen, GridLinesShowOnlyInPlayOrTheEditorWithTheSettingOn)
{
    FrameObject *h = make(create_gridhorizontal_228);
    FrameObject *v = make(create_gridvertical_258);
    EXPECT_EQ(h->blend_color.a, 0x51) << "drawn faint";
    struct Row {
        double setting, mode, ending;
        const char *menu;
        bool shows;
    };
    // Starting from the second row, which shows the grid, the third hides it through the ending
    // value alone. The fourth and fifth share mode 4 and differ just in the menu name, and the
    // last shows that the editor does not override the setting.
    const Row rows[] = {{0, 0, 0, "ingame", false}, {1, 0, 0, "ingame", true},
                        {1, 0, 1, "ingame", false}, {1, 4, 0, "main", false},
                        {1, 4, 0, "editor", true},  {0, 5, 0, "editor", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.setting) + " " + row.menu);
        value(g4, A) = row.setting;
        value(g, C) = row.mode;
        value(data(TYPE_DATAENDING_253), H) = row.ending;
        set_string(editor, C, row.menu);
        grid_tick();
        EXPECT_EQ(shown(h), row.shows);
        EXPECT_EQ(shown(v), row.shows);
    }
}

TEST_F(Screen, DepthModeSwapsTheFlatGridForTheScriptsOneAndBack)
{
    FrameObject *h = make(create_gridhorizontal_228);
    value(g4, A) = 1;
    // Mode wanted (Q = 1) but swap not yet done (I = 0): the state that triggers the exchange.
    value(d3, I) = 0;
    value(sprite, Q) = 1;
    grid_tick();
    // Removal takes two ticks: the first sets A to 1 and leaves the line in place, the second
    // removes it.
    EXPECT_EQ(value(h, A), 1.0) << "marked";
    EXPECT_EQ(frame.instances[TYPE_GRIDHORIZONTAL_228].size(), 1u)
        << "removed a tick later";
    EXPECT_EQ(ScriptFixture::record(), "grid_3d()");
    EXPECT_EQ(value(d3, I), 1.0);
    grid_tick();
    EXPECT_EQ(frame.instances[TYPE_GRIDHORIZONTAL_228].size(), 0u);
    // Reading the record does not empty it, so an unchanged string means the second tick made no
    // further call.
    EXPECT_EQ(ScriptFixture::record(), "grid_3d()") << "called once";
    value(sprite, Q) = 0;
    grid_tick();
    EXPECT_EQ(value(d3, I), 0.0);
    // Across all three ticks exactly one loop was started, so the ticks do not keep restarting it.
    EXPECT_EQ(starts, (std::vector<FastLoop>{LOOP_GRID}));
    // With the setting off, no swap whatever the mode.
    value(g4, A) = 0;
    value(sprite, Q) = 1;
    grid_tick();
    EXPECT_EQ(value(d3, I), 0.0);
}

TEST_F(Screen, TitleObjectsStayCentredOnlyWhileVisibleAndThePlayTimeCounts)
{
    FrameObject *letter = make(create_titleletter1_107, 5, 5);
    // X and Y are offsets from the centre point: 427 - 30 = 397 across and 240 + 12 = 252 down. D
    // ends up with the same 397.
    value(letter, X) = -30;
    value(letter, Y) = 12;
    letter->set_visible(true);
    frame.event_func_2754();
    EXPECT_EQ(frame_x(letter), 427 - 30);
    EXPECT_EQ(frame_y(letter), 252);
    EXPECT_EQ(value(letter, D), 397.0);
    letter->set_visible(false);
    letter->set_x(3);
    frame.event_func_2754();
    EXPECT_EQ(frame_x(letter), 3) << "a hidden one keeps its place";

    value(g3, X) = 10;
    // Three passes raise the counter from 10 to 11, so just one of these modes counts and the
    // other two neither add nor reset.
    for (double mode : {0.0, 4.0, 2.0}) {
        value(g, C) = mode;
        frame.event_func_2757();
        frame.event_func_2758();
    }
    EXPECT_EQ(value(g3, X), 11.0) << "counts in play only";
    value(g, C) = 5;
    frame.event_func_2757();
    frame.event_func_2758();
    EXPECT_EQ(value(g3, X), 0.0) << "reset in the editor";
}

TEST_F(Screen, TheWobbleSettingHoldsSpritesOnFrameZeroAndReleasesThem)
{
    Active *unit = static_cast<Active *>(make(create_path_213));
    Active *marker = static_cast<Active *>(make(create_prize_210));
    Active *title = static_cast<Active *>(make(create_titleletter1_107));
    // Held means both flag 12 and forced frame 0. The release checks below test the two
    // separately, since clearing one would already make this false.
    auto frozen = [](Active *a) { return flag(a, 12) && a->forced_frame == 0; };
    // The frame starts with a Qpxr of its own; these ticks run without it.
    each(&frame, TYPE_TITLEQPXR_234, [](FrameObject *o) { o->destroy(); });
    // Without the clean-up the destroyed Qpxr could still be in the instance list when the freeze
    // events run.
    frame.clean_instances();
    value(g4, B) = 1;
    freeze_tick();
    EXPECT_TRUE(frozen(unit));
    EXPECT_TRUE(frozen(marker));
    EXPECT_TRUE(frozen(title));
    value(g4, B) = 0;
    // With the general hold B off, H alone keeps the path object held while the prize and the
    // title letter are let go.
    value(g2, H) = 1;
    freeze_tick();
    EXPECT_TRUE(frozen(unit)) << "the unit hold keeps the units";
    EXPECT_FALSE(flag(marker, 12));
    EXPECT_EQ(marker->forced_frame, -1)
        << "released: the forced frame becomes the current";
    EXPECT_FALSE(flag(title, 12));
    value(g2, H) = 0;
    freeze_tick();
    EXPECT_FALSE(flag(unit, 12));
    EXPECT_EQ(unit->forced_frame, -1);
    // A title-screen Qpxr leaves the title objects as they are.
    make(create_titleqpxr_234);
    value(g4, B) = 1;
    freeze_tick();
    // The title letter was released two ticks earlier, so a clear flag here shows the new hold
    // passed it over, while the prize was caught.
    EXPECT_FALSE(flag(title, 12));
    EXPECT_TRUE(frozen(marker));
}

TEST_F(Screen, ControlHintsSitOnTheirCellsAtTheZoom)
{
    set_groups(false, true, false);
    FrameObject *corner = data(TYPE_GAMETOPLEFT_239);
    corner->set_x(100);
    corner->set_y(50);
    // A cell is 24 x 2 = 48 pixels. Cell (3, 1) from the corner (100, 50), plus 24, gives 3 x 48 +
    // 100 + 24 = 268 and 48 + 50 + 24 = 122.
    value(g, J) = 24;
    value(sprite, C) = 2;
    FrameObject *on = make(create_controlicon_254, 7, 7);
    value(on, G) = 1;
    value(on, W) = 3;
    value(on, X) = 1;
    FrameObject *off = make(create_controlicon_254, 7, 7);
    play_tick();
    EXPECT_EQ(frame_x(on), 3 * 48 + 100 + 24);
    EXPECT_EQ(frame_y(on), 48 + 50 + 24);
    EXPECT_EQ(static_cast<Active *>(on)->x_scale, 2.0f);
    EXPECT_EQ(value(on, A), -1.0);
    EXPECT_EQ(frame_x(off), 7) << "an icon with G = 0 keeps its place";
}

TEST_F(Screen, DecorationsFollowTheirObjectsAndLeaveWithThem)
{
    set_groups(false, true, false);
    FrameObject *unit = make(create_path_213, 60, 70);
    FrameObject *decor = make(create_leveldecor_328);
    // A links the decoration to its object by handle. The second decoration is left without a link
    // and must vanish on the first tick.
    value(decor, A) = handle(unit);
    FrameObject *orphan = make(create_leveldecor_328);
    // A kind the decoration loop keeps (0 is removed by it).
    value(decor, B) = 1;
    play_tick();
    EXPECT_EQ(frame.instances[TYPE_LEVELDECOR_328].size(), 1u)
        << "A = 0 goes on its first tick";
    EXPECT_EQ(value(decor, C), 1.0);
    EXPECT_EQ(frame_x(decor), 60) << "on its object";
    (void)orphan;
    unit->destroy();
    // The unit has to be out of the instances before the tick, while the decoration's A still
    // carries its old handle.
    frame.clean_instances();
    play_tick();
    EXPECT_EQ(frame.instances[TYPE_LEVELDECOR_328].size(), 0u) << "gone with its object";
}

TEST_F(Screen, TheBackgroundEasesToItsTargetAndStopsWritingThere)
{
    set_groups(false, true, false);
    value(data(TYPE_DATAGENERAL5_348), Y) = 0;
    // J, K and L are the target colour and M, N and O the current one. Only red differs, so it
    // moves 0 + (100 - 0) x 0.2 = 20 while green stays at 50.
    value(sprite, J) = 100;
    value(sprite, K) = 50;
    value(sprite, L) = 0;
    value(sprite, M) = 0;
    value(sprite, N) = 50;
    value(sprite, O) = 0;
    play_tick();
    EXPECT_DOUBLE_EQ(value(sprite, P), 0.2);
    EXPECT_DOUBLE_EQ(value(sprite, M), 20.0);
    EXPECT_EQ(frame.background_color.r, 20);
    EXPECT_EQ(frame.background_color.g, 50);
    value(data(TYPE_DATAGENERAL5_348), Y) = 1;
    play_tick();
    EXPECT_DOUBLE_EQ(value(sprite, M), 20 + 80 * 0.05) << "blinking off eases slower";
    value(sprite, M) = 100;
    // A marker colour unlike the target: if the tick wrote the background, red would become 100
    // instead of staying 1.
    frame.background_color = BaseColor(1, 2, 3, 255);
    play_tick();
    EXPECT_EQ(frame.background_color.r, 1) << "at its target the colour is not written";
}

TEST_F(Screen, FlavourNExchangesIconPicturesOnceAndTheMenuTimerRunsDown)
{
    Active *icon = static_cast<Active *>(make(create_controlicon_254));
    icon->force_animation(2);
    // The exchange is checked only if animation 2 really took hold, so the later direction check
    // depends on this result.
    const bool playing = icon->test_animation(2);
    icon->set_direction(13, true);
    const Event exchange[] = {
        &Frames::event_func_2898, &Frames::event_func_2899, &Frames::event_func_2900,
        &Frames::event_func_2901, &Frames::event_func_2902, &Frames::event_func_2903,
        &Frames::event_func_2904, &Frames::event_func_2905, &Frames::event_func_2906,
        &Frames::event_func_2907, &Frames::event_func_2908};
    for (Event e : exchange)
        (frame.*e)();
    EXPECT_EQ(icon->get_direction(), 13) << "release flavour: untouched";
    set_string(g, F, "n");
    // The same events as before, now with F set to "n": direction 13 becomes 16.
    for (Event e : exchange)
        (frame.*e)();
    if (playing) {
        EXPECT_EQ(icon->get_direction(), 16);
    }

    value(editor, H) = 2;
    value(g, C) = 5;
    frame.event_func_2915();
    EXPECT_EQ(value(editor, H), 2.0) << "held in the editor";
    value(g, C) = 0;
    // Three calls from 2 must end at exactly 0, so the countdown stops there and does not go
    // negative.
    frame.event_func_2915();
    frame.event_func_2915();
    frame.event_func_2915();
    EXPECT_EQ(value(editor, H), 0.0);

    FrameObject *button = make(create_editorobjlistbutton_320);
    value(button, M) = 1;
    frame.event_func_2912();
    EXPECT_EQ(button->get_direction(), 3);
    set_string(editor, C, "main");
    value(data(TYPE_DATAEDITOR3_323), S) = 1;
    frame.event_func_2897();
    EXPECT_EQ(value(data(TYPE_DATAEDITOR3_323), S), 0.0);
}

} // namespace
