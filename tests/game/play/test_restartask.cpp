// The restart question over a level, tick by tick: its events run in sheet
// order while the menu framework's countdowns (the input lock and the
// cursor repeat) are lowered between ticks as the framework lowers them.
// Per-tick inputs give the script calls, the sounds and the cursor.
#include "game/playpass.h"

#include "base/recordedsounds.h"

#include <string>
#include <vector>

using namespace sheet;

namespace
{

// The shared seed 2987456065 steps to 1310720000: bits 16 to 30 are 20000,
// 20000 x 5 >> 15 is 3, so the first click is "click_4"; the next draws are
// 5574 and 23879, giving 0 and 3.
constexpr uint32_t SEED = 2987456065u;

// Runs just the question's own events instead of a whole pass. The base fixture supplies the
// objects and the call record, and ask_tick() does the framework's share of a tick by hand.
class RestartAsk : public PlayPass
{
public:
    RecordedSounds sounds{{"click_1", "click_2", "click_3", "click_4", "click_5",
                           "confirm_short", "restart"}};
    // cross_seed is shared by the whole program. It is read here, when the fixture is built,
    // because SetUp() overwrites it, and TearDown() puts it back for the tests that follow.
    uint32_t saved_seed = cross_seed;
    FrameObject *yes = nullptr;
    FrameObject *no = nullptr;

    void SetUp() override
    {
        PlayPass::SetUp();
        heard = {"closemenu", "submenu"};
        // A start of this loop appears in the record as "loop restartnow", which is how the
        // choices table sees a restart.
        stand_in({LOOP_RESTARTNOW});
        sounds.reset();
        cross_seed = SEED;
        set_string(data(TYPE_DATAEDITOR_194), C, "restartconfirm");
        // With a cell of 30 pixels, the cursor's distance of 0.6 cells is a whole 18 pixels.
        value(gen(), J) = 30.0;
        value(gen(), O) = 2.0; // as the question opens
        value(data(TYPE_DATAGENERAL2_153), G) = 2.0;
        // V is the cursor's repeat countdown. At 0 the first held direction moves the cursor at
        // once.
        value(data(TYPE_DATAGENERAL2_153), V) = 0.0;
        value(data(TYPE_DATAGENERAL3_225), F) = 70.0;
        value(cursor(), A) = 0.0;
        yes = button("yes", 400, 200);
        no = button("no", 400, 260);
    }
    void TearDown() override
    {
        cross_seed = saved_seed;
        PlayPass::TearDown();
    }
    FrameObject *gen() { return data(TYPE_DATAGENERAL_1); }
    FrameObject *cursor() { return data(TYPE_INTROSELECTOR_193); }
    FrameObject *button(const char *id, int x, int y)
    {
        FrameObject *b = make(create_editoreditorbutton_206, x, y);
        set_string(b, A, id);
        // O at 1 stands for a click on the button, and the choices table sets it that way.
        value(b, O) = 0.0;
        return b;
    }
    // One tick of the question: its events, then the framework's
    // countdowns; the calls and loop starts noted with the tick.
    void ask_tick(Controls c)
    {
        FrameObject *ctl = data(TYPE_DATACONTROLS_202);
        // All 26 letters are copied, so a control that was down in the tick before does not stay
        // down.
        for (int l = 0; l < 26; l++)
            ctl->alterables->values[l] = c.values[l];
        // Older calls are dropped first, or they would be noted again under this tick's number.
        forget_calls();
        for (int e = 1691; e <= 1701; e++)
            run_event(e);
        std::stringstream calls(ScriptFixture::record());
        // The record is one string with semicolons between entries. Loop starts are always kept; a
        // call is kept only if its name, up to the bracket, is in heard.
        for (std::string call; std::getline(calls, call, ';');)
            if (call.compare(0, 5, "loop ") == 0 || heard.count(call.substr(0, call.find('('))))
                timeline.push_back(std::to_string(tick_number) + ":" + call);
        // The lock is lowered after the events. A lock of 2 is therefore seen as 2, then 1, then
        // 0, and the confirm button first works in the third tick.
        for (Letter l : {O})
            if (value(gen(), l) > 0.0)
                value(gen(), l) -= 1.0;
        if (value(data(TYPE_DATAGENERAL2_153), V) > 0.0)
            value(data(TYPE_DATAGENERAL2_153), V) -= 1.0;
        tick_number++;
        frame.update_count++;
    }
    // The table is indexed by e - 1691, so e must lie between 1691 and 1701 and the entries must
    // stay in the order of their numbers.
    void run_event(int e)
    {
        void (Frames::*events[])() = {
            &Frames::event_func_1691, &Frames::event_func_1692, &Frames::event_func_1693,
            &Frames::event_func_1694, &Frames::event_func_1695, &Frames::event_func_1696,
            &Frames::event_func_1697, &Frames::event_func_1698, &Frames::event_func_1699,
            &Frames::event_func_1700, &Frames::event_func_1701};
        (frame.*events[e - 1691])();
    }
    using PlayPass::data;
    using PlayPass::frame;
    using PlayPass::heard_so_far;
};

Controls pressed(Letter l, double v = 1.0)
{
    Controls c;
    c[l] = v;
    return c;
}

} // namespace

TEST_F(RestartAsk, ConfirmInTheFirstTwoTicksDoesNothingThenClosesOnNo)
{
    for (int n = 0; n < 3; n++)
        ask_tick(pressed(I));
    EXPECT_EQ(heard_so_far(), "2:closemenu()");
    EXPECT_EQ(sounds.played_in_order(), "confirm_short");
    EXPECT_EQ(value(gen(), D), -1.0) << "held actions wait until let go";
    EXPECT_EQ(value(gen(), O), 4.0) << "5, lowered once since";
    EXPECT_EQ(value(data(TYPE_DATAGENERAL2_153), G), 0.0);
    EXPECT_FALSE(shown(cursor()));
    EXPECT_FALSE(shown(data(TYPE_PAUSEMENUBACKGROUND_125)));
}

TEST_F(RestartAsk, WhileOpenTheBackgroundAndCursorShowAndTheCursorSitsByItsButton)
{
    // The background is hidden first, so that finding it visible proves the tick showed it.
    data(TYPE_PAUSEMENUBACKGROUND_125)->set_visible(false);
    ask_tick(Controls());
    EXPECT_TRUE(shown(cursor()));
    EXPECT_TRUE(shown(data(TYPE_PAUSEMENUBACKGROUND_125)));
    EXPECT_EQ(frame_x(data(TYPE_PAUSEMENUBACKGROUND_125)), 0);
    EXPECT_EQ(frame_y(data(TYPE_PAUSEMENUBACKGROUND_125)), 0);
    // 0.6 cells (18 pixels) left of the button's box.
    EXPECT_EQ(frame_x(cursor()), no->get_box_index(0) - 18);
    EXPECT_EQ(frame_y(cursor()), 260);
    // A chooses the button: 0 is "no", 1 is "yes".
    value(cursor(), A) = 1.0;
    ask_tick(Controls());
    EXPECT_EQ(frame_x(cursor()), yes->get_box_index(0) - 18);
    EXPECT_EQ(frame_y(cursor()), 200);
}

TEST_F(RestartAsk, HeldUpMovesTheCursorEveryTenTicksWrappingWithAClick)
{
    std::vector<double> shown_choice;
    for (int n = 0; n < 21; n++) {
        // Up is held in all 21 ticks, so the repeat countdown alone spaces the steps.
        ask_tick(pressed(T, -1.0));
        shown_choice.push_back(value(cursor(), A));
    }
    // Steps at ticks 0, 10 and 20; from "no" up wraps to "yes".
    EXPECT_EQ(shown_choice[0], 1.0);
    EXPECT_EQ(shown_choice[9], 1.0);
    EXPECT_EQ(shown_choice[10], 0.0);
    EXPECT_EQ(shown_choice[19], 0.0);
    EXPECT_EQ(shown_choice[20], 1.0);
    // The seed's next three draws give 3, 0 and 3, one a step: "click_4",
    // "click_1", "click_4" in the order they played.
    EXPECT_EQ(sounds.played_in_order(), "click_4,click_1,click_4");
    EXPECT_EQ(heard_so_far(), "");
    value(cursor(), A) = 0.0;
    // The step in tick 20 left the countdown running. Without this reset the press below would be
    // held back.
    value(data(TYPE_DATAGENERAL2_153), V) = 0.0;
    ask_tick(pressed(T, 1.0));
    EXPECT_EQ(value(cursor(), A), 1.0) << "one step down from no also shows yes";
}

TEST_F(RestartAsk, ChoicesByConfirmPauseAndClickTable)
{
    struct Row {
        const char *what;
        // The cursor's A before the tick. Restarting puts it back to 0, while closing the question
        // leaves it at 1, as choice_after shows.
        double choice;
        bool buttons;
        bool click_no, click_yes;
        Controls input;
        std::string heard;
        std::string sounds;
        double choice_after;
    } rows[] = {
        {"confirm on yes restarts", 1, true, false, false, pressed(I),
         "0:closemenu() 0:loop restartnow", "", 0},
        {"a click on yes restarts", 0, true, false, true, Controls(),
         "0:closemenu() 0:loop restartnow", "", 0},
        {"a click on no closes", 1, true, true, false, Controls(), "0:closemenu()",
         "confirm_short", 1},
        {"pause closes without any button", 1, false, false, false, pressed(F),
         "0:closemenu()", "confirm_short", 1},
        {"a click on no beats confirm on yes in the same tick", 1, true, true, false,
         pressed(I), "0:closemenu()", "confirm_short", 1},
        {"confirm on no without buttons does nothing", 0, false, false, false, pressed(I), "",
         "", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        // SetUp() leaves the lock at 2 and a row has just one tick, so the input must be unlocked
        // here.
        value(gen(), O) = 0.0;
        if (!row.buttons) {
            yes->destroy();
            no->destroy();
            // destroy() alone leaves the buttons in the object lists until they are cleaned, and
            // the events must find none.
            frame.clean_instances();
        }
        value(cursor(), A) = row.choice;
        if (row.click_no)
            value(no, O) = 1.0;
        if (row.click_yes)
            value(yes, O) = 1.0;
        ask_tick(row.input);
        EXPECT_EQ(heard_so_far(), row.heard);
        EXPECT_EQ(sounds.played_in_order(), row.sounds);
        EXPECT_EQ(value(cursor(), A), row.choice_after);
    }
}
