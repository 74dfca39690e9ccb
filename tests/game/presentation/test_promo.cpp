// The promotional builds' time limit and thanks screen: events 2996 to 3001
// run as the pass runs them, over the initialised frame with the stand-in
// scripts recording "dotransition", and a save INI object with a world's
// groups in it.
#include "game/sheettest.h"

#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "objects/ini.h"
#include "run.h"

#include <string>
#include <vector>

using namespace sheet;

namespace
{

// The codes tick() feeds to the keyboard state, given as plain numbers so that the tests add
// exactly the values the key events look up.
const int LCTRL = 1073742048, RCTRL = 1073742052, KEY_T = 116;

class Promo : public SheetTest
{
protected:
    ScriptFixture scripts;

    void SetUp() override
    {
        SheetTest::SetUp();
        GameManager::keyboard.clear();
        set_string(holder(TYPE_DATAGENERAL_1), B, "w");
        INI *save = static_cast<INI *>(holder(TYPE_INISAVE_72));
        // The first four are the groups the thanks screen erases for world "w". "other" and
        // "w_extra" must outlive it; the latter shares the prefix, so erasing by prefix would be
        // caught.
        for (const char *group : {"w", "w_prize", "w_bonus", "w_clears", "other", "w_extra"})
            save->set_value(group, "item", 1.0);
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        GameManager::keyboard.clear();
        SheetTest::TearDown();
    }
    double &of(int type, Letter l) { return val(holder(type), l); }
    // One pass of the six events in ascending order. The order matters because a later event sees
    // what an earlier one wrote in the same tick. The keyboard is cleared before and after, so
    // keys last for one call.
    void tick(std::vector<int> keys = {})
    {
        GameManager::keyboard.clear();
        for (int k : keys)
            GameManager::keyboard.add(k);
        for (int e = 2996; e <= 3001; e++)
            (frame.*sheet_events[e - FIRST_SHEET_EVENT])();
        GameManager::keyboard.clear();
    }
    // Counts the recorded calls since the last ScriptFixture::reset(), as the record keeps growing
    // from tick to tick. Searching on from at + 1 steps past the match just counted.
    int transitions()
    {
        std::string calls = ScriptFixture::record();
        int n = 0;
        for (size_t at = calls.find("dotransition"); at != std::string::npos;
             at = calls.find("dotransition", at + 1))
            n++;
        return n;
    }
    bool has_group(const char *group)
    {
        return static_cast<INI *>(holder(TYPE_INISAVE_72))->has_group(group);
    }
};

TEST_F(Promo, TheTimerEndsPlayAfter54000TicksOnlyInTheTimedBuild)
{
    // Each row differs from the first in a single field, so a failing row points at the one
    // condition that is not respected.
    struct Case {
        const char *what;
        double d, x, replay, debug, state;
        bool blob, fires;
    } cases[] = {
        {"timed", 1, 54000, 0, 0, 0, false, true},
        {"past the limit", 1, 60000, 0, 0, 0, false, true},
        {"one tick short", 1, 53999, 0, 0, 0, false, false},
        {"no timer", 2, 54000, 0, 0, 0, false, false},
        {"release", 0, 54000, 0, 0, 0, false, false},
        {"replay", 1, 54000, 1, 0, 0, false, false},
        {"debug mode", 1, 54000, 0, 1, 0, false, false},
        {"editor", 1, 54000, 0, 0, 5, false, false},
        {"transition", 1, 54000, 0, 0, 0, true, false},
    };
    for (const Case &c : cases) {
        ScriptFixture::reset();
        of(TYPE_DATAGENERAL4_259, D) = c.d;
        of(TYPE_DATAGENERAL3_225, X) = c.x;
        of(TYPE_DATALOG_230, B) = c.replay;
        of(TYPE_DATAGENERAL3_225, W) = c.debug;
        of(TYPE_DATAGENERAL_1, C) = c.state;
        of(TYPE_DATAGENERAL_1, T) = 0;
        of(TYPE_DATAGENERAL3_225, I) = 4;
        FrameObject *blob = c.blob ? make(create_transitionblob_89, 0, 0) : nullptr;
        tick();
        EXPECT_EQ(transitions(), c.fires ? 1 : 0) << c.what;
        EXPECT_EQ(of(TYPE_DATAGENERAL_1, T), c.fires ? 17.0 : 0.0) << c.what;
        // When nothing fires X keeps its starting value, so these six events compare the tick
        // count but do not advance it.
        EXPECT_EQ(of(TYPE_DATAGENERAL3_225, X), c.fires ? 0.0 : c.x) << c.what;
        EXPECT_EQ(of(TYPE_DATAGENERAL3_225, I), c.fires ? 0.0 : 4.0) << c.what;
        if (blob != nullptr) {
            // Destroying marks the object and the clean-up takes it out of its list; without both,
            // a row added after this one would still run under a transition.
            blob->FrameObject::destroy();
            frame.clean_instances();
        }
    }
}

// Without the focus the operator's key does nothing, on a promo build as
// elsewhere. Here no game window exists, so no focus: the keys in the
// focused window, a promo build or not, are DebugKeysGame's
// LeftCtrlAndTLeadAPromoBuildToTheThanks.
TEST_F(Promo, LeftControlAndTDoNothingWithoutTheFocus)
{
    // The first two ticks hold an incomplete combination, the third the complete one, and the
    // record is read after all three. D covers the release, timed and untimed builds.
    for (double d : {0.0, 1.0, 2.0}) {
        ScriptFixture::reset();
        of(TYPE_DATAGENERAL4_259, D) = d;
        tick({RCTRL, KEY_T});
        tick({LCTRL});
        tick({LCTRL, KEY_T});
        EXPECT_EQ(transitions(), 0) << d;
        EXPECT_EQ(of(TYPE_DATAGENERAL_1, T), 0.0) << d;
        EXPECT_EQ(of(TYPE_DATAGENERAL_1, S), 0.0) << d;
    }
}

TEST_F(Promo, TheThanksScreenErasesTheWorldCountsAndLeadsToTheRestart)
{
    // D 2 is the build without a timer, so the thanks screen is shown to work independently of the
    // time limit. T 17 is the value the timer also leaves behind.
    of(TYPE_DATAGENERAL4_259, D) = 2;
    of(TYPE_DATAGENERAL_1, T) = 17;
    of(TYPE_DATAGENERAL_1, R) = 0;
    tick();
    EXPECT_TRUE(has_group("w")) << "only on the tick R is 1";
    // R works as a one-tick signal: the tick that acts on it puts it back to 0, as checked below,
    // so the groups are erased once.
    of(TYPE_DATAGENERAL_1, R) = 1;
    tick();
    for (const char *gone : {"w", "w_prize", "w_bonus", "w_clears"})
        EXPECT_FALSE(has_group(gone)) << gone;
    EXPECT_TRUE(has_group("other"));
    EXPECT_TRUE(has_group("w_extra"));
    EXPECT_EQ(of(TYPE_DATAGENERAL_1, C), 6.0);
    EXPECT_EQ(of(TYPE_DATAGENERAL_1, O), 30.0);
    EXPECT_EQ(of(TYPE_DATAGENERAL_1, R), 0.0);
    EXPECT_EQ(of(TYPE_DATAGENERAL_1, S), 0.0);

    // The clock counts from the tick the state turns 6, while no transition
    // plays; a confirm before 80 ticks does nothing.
    FrameObject *thanks = holder(TYPE_DEMOTHANKS_261);
    // Already 1 because the counting event comes later in the same pass than the one that set the
    // state to 6.
    EXPECT_EQ(val(thanks, A), 1.0);
    FrameObject *blob = make(create_transitionblob_89, 0, 0);
    tick();
    EXPECT_EQ(val(thanks, A), 1.0) << "a transition is drawn";
    blob->FrameObject::destroy();
    frame.clean_instances();
    ScriptFixture::reset();
    // The clock stands at 1, so 78 ticks bring it to 79, one short of the limit, with a confirm
    // present on each of them.
    for (int i = 0; i < 78; i++) {
        of(TYPE_DATACONTROLS_202, I) = 1;
        tick();
    }
    EXPECT_EQ(val(thanks, A), 79.0);
    EXPECT_EQ(transitions(), 0);
    // Tick 80 goes by without a confirm, to show that reaching the limit alone does not leave the
    // screen. The confirm that counts comes on the next tick.
    of(TYPE_DATACONTROLS_202, I) = 0;
    tick();
    EXPECT_EQ(val(thanks, A), 80.0);
    EXPECT_EQ(transitions(), 0) << "no confirm";
    of(TYPE_DATACONTROLS_202, I) = 1;
    tick();
    EXPECT_EQ(transitions(), 1);
    EXPECT_EQ(of(TYPE_DATAGENERAL_1, T), 18.0);
    EXPECT_EQ(of(TYPE_DATAGENERAL_1, S), 1.0);
    EXPECT_EQ(of(TYPE_DATAGENERAL3_225, V), 0.0);
    // T is 18 now, so the same one-tick signal in R leads to the restore instead of the erasing. V
    // was checked to be 0 just before.
    of(TYPE_DATAGENERAL_1, R) = 1;
    of(TYPE_DATACONTROLS_202, I) = 0;
    tick();
    EXPECT_EQ(of(TYPE_DATAGENERAL3_225, V), 1.0) << "the restore starts";
}

// Sets up the erasing (T 17 with R 1) and the confirm (state 6, clock past 80, I 1) at once, so
// that D 0 is the one thing holding them back.
TEST_F(Promo, AReleaseBuildIgnoresEveryPromoValue)
{
    of(TYPE_DATAGENERAL4_259, D) = 0;
    of(TYPE_DATAGENERAL_1, T) = 17;
    of(TYPE_DATAGENERAL_1, R) = 1;
    of(TYPE_DATAGENERAL_1, C) = 6;
    of(TYPE_DATACONTROLS_202, I) = 1;
    val(holder(TYPE_DEMOTHANKS_261), A) = 100;
    tick();
    EXPECT_TRUE(has_group("w"));
    EXPECT_EQ(val(holder(TYPE_DEMOTHANKS_261), A), 100.0);
    EXPECT_EQ(transitions(), 0);
}

} // namespace
