// The credits in the running game: the lines go to the scripts 38 ticks
// apart (3 in the fast credits), confirm or a click ends them early unless
// a transition runs, the covered screen brings the title back, and the
// credit letters and texts age as the credits run.
#include "game/gamemenus.h"

#include "objects/listext.h"

#include <vector>

using namespace sheet;

namespace
{

// Each test rolls its own credits text in the running game and then steps it by ticks. Values are
// set directly on the data objects where waiting for them would take many ticks.
class Credits : public GameMenus
{
protected:
    FrameObject *general = nullptr;

    // The credits of world "tuvo" start with the given lines in its file.
    void roll(std::initializer_list<const char *> text, double fast)
    {
        std::string file;
        for (const char *line : text)
            file += std::string(line) + "\r\n";
        // The file has to be in place before the game starts. Its lines end in CR LF, and an empty
        // list gives an empty file.
        scripts.scratch.write("Data/Worlds/tuvo/credits.txt", file);
        start();
        // Fetched again on every roll, because the object belongs to the game just started and a
        // pointer from an earlier start must not be used.
        general = data(TYPE_DATAGENERAL_1);
        set_string(general, B, "tuvo");
        set_value(data(TYPE_DATAENDING_253), H, fast);
        set_value(data(TYPE_DATAGENERAL4_259), R, 0.0);
        set_value(general, C, 2.0);
    }
};

// Ticks are counted from 0, so the first line goes out in the very first tick after roll and the
// others at 38 and 76, or at 3 and 6. The 100 ticks leave room to notice a line too many. The
// second argument stays 0 at normal speed and counts up when fast.
TEST_F(Credits, TheLinesGoOutThirtyEightTicksApartOrThreeWhenFast)
{
    const struct {
        double fast;
        std::vector<int> ticks;
        const char *calls;
    } rows[] = {{0, {0, 38, 76}, "creditstext(one,0);creditstext(two,0);creditstext(three,0)"},
                {1, {0, 3, 6}, "creditstext(one,0);creditstext(two,1);creditstext(three,2)"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.fast);
        roll({"one", "two", "three"}, r.fast);
        std::vector<int> at;
        // Each line handed out moves the line counter on.
        FrameObject *general3 = data(TYPE_DATAGENERAL3_225);
        for (int t = 0; t < 100; t++) {
            const double before = value(general3, O);
            tick();
            if (value(general3, O) > before)
                at.push_back(t);
        }
        EXPECT_EQ(at, r.ticks);
        std::string all = calls();
        std::string only;
        // Keeps only the creditstext calls, each cut from its name up to and including the closing
        // bracket and joined by semicolons, so other script calls of the running game do not
        // matter.
        for (size_t p = all.find("creditstext("); p != std::string::npos;
             p = all.find("creditstext(", p + 1))
            only += (only.empty() ? "" : ";") + all.substr(p, all.find(')', p) - p + 1);
        EXPECT_EQ(only, r.calls);
        EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), O), 4.0) << "past the last line";
        EXPECT_EQ(last<ListObject>(&frame(), TYPE_LEVELLIST_32)->get_count(), 3);
        // The game is stopped so that the next row's roll can start it afresh with its own speed.
        stop();
    }
}

TEST_F(Credits, ConfirmEndsThemButNotDuringATransition)
{
    roll({"one"}, 0);
    ticks(21); // the credits' own cool-down
    FrameObject *blob = frame().add_object(create_transitionblob_89(0, 0), 2);
    // The cool-down has already run out, so the transition object is the only thing left to refuse
    // this key. Once it is destroyed the same key is accepted.
    key(SDLK_SPACE);
    EXPECT_EQ(value(general, S), 0.0);
    blob->destroy();
    ticks(2);
    key(SDLK_SPACE);
    EXPECT_EQ(value(general, S), 1.0);
    EXPECT_EQ(value(general, T), 16.0);
    EXPECT_TRUE(called("dotransition()")) << calls();
}

TEST_F(Credits, AClickEndsThemOnceTheCoolDownIsOver)
{
    roll({"one"}, 0);
    ASSERT_TRUE(warp(300, 200));
    // 30 outlasts the two ticks of the first click, which is therefore ignored. Setting it to 0
    // then lets an identical click through.
    set_value(general, O, 30.0);
    push_button(1, true);
    tick();
    push_button(1, false);
    tick();
    EXPECT_EQ(value(general, S), 0.0) << "cool-down";
    set_value(general, O, 0.0);
    push_button(1, true);
    tick();
    push_button(1, false);
    tick();
    EXPECT_EQ(value(general, T), 16.0);
    EXPECT_EQ(value(general, S), 1.0);
}

TEST_F(Credits, TheCoveredScreenBringsBackTheTitle)
{
    roll({"one"}, 0);
    FrameObject *text = frame().add_object(create_levelintrotext_256(0, 0), 1);
    FrameObject *kept = frame().add_object(create_hudcustomtext_319(0, 0), 1);
    set_string(kept, B, "main");
    FrameObject *gone = frame().add_object(create_hudcustomtext_319(0, 0), 1);
    // The covered screen is set by hand instead of playing a transition; 16 is the value that
    // confirm and a click leave in T.
    set_value(general, T, 16.0);
    set_value(general, R, 1.0);
    tick();
    EXPECT_EQ(value(general, C), 4.0);
    EXPECT_EQ(frame().group_title, 1);
    EXPECT_TRUE(called("closemenu()")) << calls();
    EXPECT_TRUE(called("findmenupos(credits)"));
    EXPECT_FALSE(alive(text));
    // Two texts of the same type differ only in B: the one marked "main" survives the return to
    // the title and the unmarked one does not.
    EXPECT_FALSE(alive(gone));
    EXPECT_TRUE(alive(kept));
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), O), 0.0);
}

TEST_F(Credits, LettersShrinkAwayAndTextsStartAfterTheirDelay)
{
    // No lines are given, so the credits add no letters or texts that could mix with the ones made
    // here.
    roll({}, 0);
    FrameObject *letter = frame().add_object(create_endingcredits_286(100, 100), 1);
    set_value(letter, A, 4.0);
    static_cast<Active *>(letter)->set_y_scale(1.0f, 0);
    tick();
    EXPECT_FLOAT_EQ(static_cast<Active *>(letter)->y_scale, 0.8f);
    // One tick has passed already, so these 13 bring the letter to 14, still alive, and the next
    // removes it.
    ticks(13);
    EXPECT_TRUE(alive(letter));
    tick();
    EXPECT_FALSE(alive(letter)) << "gone on the 15th tick";

    FrameObject *late = frame().add_object(create_levelintrotext_256(0, 0), 1);
    // The value rises by one per tick, from -5 to -2 after three ticks and -1 after the fourth,
    // when A is 1. The text that starts at -1 is at 0 by then and has not climbed on to 3.
    set_value(late, G, -5.0);
    FrameObject *at_once = frame().add_object(create_levelintrotext_256(0, 0), 1);
    set_value(at_once, G, -1.0);
    ticks(3);
    EXPECT_EQ(value(late, G), -2.0);
    tick();
    EXPECT_EQ(value(late, G), -1.0) << "its 4th tick";
    EXPECT_EQ(value(late, A), 1.0);
    EXPECT_EQ(value(at_once, G), 0.0);
}

} // namespace
