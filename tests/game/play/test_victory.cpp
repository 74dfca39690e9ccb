// The victory display of a won level through whole event passes: 15 stages
// of 4 ticks with a blob each on alternating sides, the display's end, the
// confetti and flowers of the two special wins, the word fetched once per
// win, and the word queued as centred TrueType text when the game draws
// its texts so.
#include "game/playpass.h"

#include "objects/active.h"
#include "objects/tuvo/tuvo_text.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// A test makes a win with win(), runs ticks through PlayPass and reads the display back from the
// objects. The text object carries the progress in its values: A is the stage reached, B the ticks
// counted in it, C the timer of the thrown particles. blobs() and particles() gather what the
// events made, in list order.
class Victory : public PlayPass
{
public:
    Active *text = nullptr;
    FrameObject *back = nullptr;

    void SetUp() override
    {
        PlayPass::SetUp();
        // tick() notes a script call if the name before its bracket is in this set, so the
        // timelines compared below hold these two globals and no other call of the pass.
        heard = {"langtext", "genflowercolour"};
        draw_commands.clear();
        value(data(TYPE_DATAGENERAL4_259), W) = 0.0;
        value(data(TYPE_DATAGENERAL5_348), J) = 0.0;
        scripts.run("script_set_result('langtext', 'Victory!')");
        // The results are a colour name and a palette position, so thrown particles should carry
        // 'pink' in string J and the colour of pixel (2, 5).
        scripts.run("script_set_result('genflowercolour', 'pink', 2, 5)");
    }
    void TearDown() override
    {
        draw_commands.clear();
        set_text_effects(0, "");
        PlayPass::TearDown();
    }
    // The win's text and its back, as the win makes them.
    void win(int kind)
    {
        text = static_cast<Active *>(make(create_victorytext_231, 427, 240));
        back = make(create_victorytextback_232, 427, 244);
        // The stage and the counters must start at 0, or the tick counts in the tests would no
        // longer hold.
        for (Letter l : {A, B, C, D})
            value(text, l) = 0.0;
        // The direction tells the events which win it is: 0 fetches ingame_victory, 1 ingame_clear
        // and 2 ingame_complete.
        text->set_direction(kind, true);
    }
    std::vector<FrameObject *> blobs()
    {
        std::vector<FrameObject *> out;
        ObjectList &list = frame.instances[TYPE_VICTORYBLOB_233];
        // Objects start at index 1 of an instance list, so slot 0 is passed over.
        for (size_t i = 1; i < list.items.size(); i++)
            out.push_back(list.items[i].obj);
        return out;
    }
    std::vector<FrameObject *> particles(const std::string &kind)
    {
        std::vector<FrameObject *> out;
        ObjectList &list = frame.instances[TYPE_LEVELPARTICLE_224];
        for (size_t i = 1; i < list.items.size(); i++)
            if (string(list.items[i].obj, A) == kind)
                out.push_back(list.items[i].obj);
        return out;
    }
    using PlayPass::data;
    using PlayPass::frame;
    using PlayPass::heard_so_far;
    using PlayPass::make;
    using PlayPass::tick;
};

} // namespace

TEST_F(Victory, FifteenStagesOfFourTicksThrowABlobEachOnAlternatingSides)
{
    win(0);
    for (int n = 0; n < 60; n++)
        tick();
    EXPECT_EQ(value(text, A), 15.0);
    const std::vector<FrameObject *> b = blobs();
    ASSERT_EQ(b.size(), 15u);
    // Half a cell (12 pixels) further out each stage: right, left, right...
    struct Row {
        int stage;
        double x;
    } rows[] = {{1, 439}, {2, 403}, {3, 463}, {4, 379}, {14, 427 - 168}, {15, 427 + 180}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stage);
        // Blobs stand in the list in the order they were thrown, so stage n is at index n - 1.
        // Stage 3 is odd and goes right to 427 + 3 x 12 = 463, stage 4 goes left to 427 - 4 x 12 =
        // 379.
        FrameObject *blob = b[size_t(row.stage - 1)];
        EXPECT_EQ(value(blob, D), row.x);
        EXPECT_EQ(value(blob, E), 240.0);
        EXPECT_EQ(value(blob, F), row.stage);
        EXPECT_EQ(value(blob, A), 1.0);
        EXPECT_EQ(int(blob->blend_color.r), 17) << "palette pixel (1, 0)";
        EXPECT_EQ(int(blob->blend_color.g), 2);
        EXPECT_EQ(int(blob->blend_color.b), 201);
    }
    // The last blob, one tick old: made at 0.01 and growing towards 10 per
    // cent (100 - 6 x 15) by a tenth of the gap a tick.
    EXPECT_NEAR(value(b[14], G), 1.0, 1e-12);
    EXPECT_FLOAT_EQ(static_cast<Active *>(b[14])->x_scale, 0.01f);
    EXPECT_TRUE(particles("confetti").empty() && particles("flower").empty())
        << "a plain win throws no particles";
}

TEST_F(Victory, AStageHeldByATransitionAdvancesOnceItIsOverAndTheDisplayEnds)
{
    win(0);
    for (int n = 0; n < 3; n++)
        tick();
    // Set with B at 3, one tick short of the advance, so the next tick would have ended the stage
    // without the hold.
    value(data(TYPE_DATAGENERAL3_225), S) = 1.0;
    tick();
    tick();
    EXPECT_EQ(value(text, A), 0.0);
    EXPECT_EQ(value(text, B), 5.0) << "counts on past 4";
    EXPECT_TRUE(blobs().empty());
    value(data(TYPE_DATAGENERAL3_225), S) = 0.0;
    tick();
    EXPECT_EQ(value(text, A), 1.0);
    EXPECT_EQ(blobs().size(), 1u);
    // On to stage 15 and 200 ticks more.
    for (int n = 0; n < 56; n++)
        tick();
    // B restarted when the stage advanced: 14 more stages x 4 ticks = 56 lead from stage 1 to 15.
    ASSERT_EQ(value(text, A), 15.0);
    // A plain win throws neither kind, so one of each is made by hand to show that the ending
    // renames flowers and leaves confetti alone.
    FrameObject *confetti = make(create_levelparticle_224);
    set_string(confetti, A, "confetti");
    FrameObject *flower = make(create_levelparticle_224);
    set_string(flower, A, "flower");
    while (value(text, B) < 200.0)
        tick();
    EXPECT_EQ(int(text->forced_animation), 12) << "the disappearing animation";
    EXPECT_EQ(string(flower, A), "flowergone");
    EXPECT_EQ(string(confetti, A), "confetti");
    for (FrameObject *blob : blobs())
        EXPECT_EQ(value(blob, A), 2.0) << "shrinking";
    const float scale = static_cast<Active *>(blobs()[0])->x_scale;
    tick();
    EXPECT_FLOAT_EQ(static_cast<Active *>(blobs()[0])->x_scale, scale - 0.02f);
    // The end of the animation is set by hand instead of played. The events then destroy the text,
    // its back and the blobs, and clean_instances() at the end of tick() takes them out of the
    // lists.
    text->finished_animation = 12;
    tick();
    EXPECT_TRUE(frame.instances[TYPE_VICTORYTEXT_231].empty());
    EXPECT_TRUE(frame.instances[TYPE_VICTORYTEXTBACK_232].empty());
    EXPECT_TRUE(blobs().empty());
}

TEST_F(Victory, AClearThrowsConfettiEverySecondTickInThePalettesColour)
{
    win(1);
    for (int n = 0; n < 6; n++)
        tick();
    EXPECT_EQ(heard_so_far(),
              "0:langtext(ingame_clear) 1:genflowercolour() 3:genflowercolour() "
              "5:genflowercolour()");
    const std::vector<FrameObject *> c = particles("confetti");
    ASSERT_EQ(c.size(), 3u);
    // Thrown from the top edge in ticks 1, 3 and 5, each has since moved a
    // fifth of its speed per tick, the tick it was thrown in included.
    std::multiset<long> moved;
    for (FrameObject *p : c) {
        // E is the distance from the top and C the speed, so E / (C x 0.2) gives the number of
        // moves: 5 for the piece thrown in tick 1, 3 for tick 3 and 1 for tick 5. Rounding takes
        // out the floating-point error.
        moved.insert(std::lround(value(p, E) / (value(p, C) * 0.2)));
        EXPECT_EQ(frame_y(p), int(value(p, E)));
        EXPECT_GE(frame_x(p), 0);
        EXPECT_LE(frame_x(p), 854);
        EXPECT_GE(value(p, C), 5.0);
        EXPECT_LE(value(p, C), 15.0);
        EXPECT_EQ(p->get_direction(), 1);
        EXPECT_TRUE(flag(p, 1));
        EXPECT_EQ(string(p, J), "pink");
        EXPECT_EQ(int(p->blend_color.r), 33) << "palette pixel (2, 5)";
        EXPECT_EQ(int(p->blend_color.g), 82);
        EXPECT_EQ(int(p->blend_color.b), 207);
    }
    EXPECT_EQ(moved, (std::multiset<long>{1, 3, 5}));
    value(data(TYPE_DATAGENERAL_1), W) = 1.0;
    tick();
    tick();
    EXPECT_EQ(particles("confetti").size(), 3u) << "particles off: the timer only resets";
    // C was back at 0 after tick 5, so two ticks complete one more period without a throw.
    EXPECT_EQ(value(text, C), 0.0);
}

// The first flower thrown, as it is before the pass moves it on.
struct Thrown {
    bool seen = false;
    int x = 0, y = 0, direction = 0;
    float scale = 0;
    double b = 0, c = 0;
    std::string colour;
} thrown;
void note_thrown_flower(Frames *f, int event)
{
    // At this event the new flower still has its starting values; once the pass is over it has
    // moved and could no longer be checked exactly.
    if (event != 2951 || thrown.seen)
        return;
    ObjectList &list = f->instances[TYPE_LEVELPARTICLE_224];
    for (size_t i = 1; i < list.items.size(); i++) {
        FrameObject *p = list.items[i].obj;
        if (sheet::string(p, A) != "flower")
            continue;
        thrown = {true, frame_x(p), frame_y(p), p->get_direction(),
                  static_cast<Active *>(p)->x_scale, value(p, B), value(p, C),
                  sheet::string(p, J)};
        return;
    }
}

TEST_F(Victory, ACompletionThrowsFlowersOnlyFromStageTwoToFourteen)
{
    win(2);
    // The angle of the throw comes from the frame time, and tick() does not advance it, so the
    // point on the circle is known.
    frame.frame_time = 0.0;
    for (int n = 0; n < 8; n++)
        tick();
    EXPECT_TRUE(particles("flower").empty()) << "stages 0 and 1";
    // The record is global and would otherwise keep a flower from an earlier run of this test.
    thrown = Thrown();
    event_observer = note_thrown_flower;
    for (int n = 0; n < 3; n++)
        tick();
    // Cleared before the ASSERT, which leaves the test at once on failure and would let the
    // observer run on in later tests.
    event_observer = nullptr;
    ASSERT_TRUE(thrown.seen);
    // At time 0 the point on the circle is 24 pixels right of the centre,
    // thrown straight right.
    EXPECT_EQ(thrown.x, 451);
    EXPECT_EQ(thrown.y, 240);
    EXPECT_EQ(thrown.direction, 4);
    EXPECT_FLOAT_EQ(thrown.scale, 0.1f);
    EXPECT_GE(thrown.b, 22.5);
    EXPECT_LE(thrown.b, 40.0);
    EXPECT_EQ(thrown.c, 0.0);
    EXPECT_EQ(thrown.colour, "pink");
}

TEST_F(Victory, TheWordIsFetchedOncePerWin)
{
    win(0);
    for (int n = 0; n < 3; n++)
        tick();
    EXPECT_EQ(heard_so_far(), "0:langtext(ingame_victory)");
    EXPECT_EQ(string(text, A), "Victory!");
    text->destroy();
    back->destroy();
    // This tick clears the destroyed objects from the lists. It is tick 3, so the second win
    // fetches in tick 4.
    tick();
    win(0);
    tick();
    EXPECT_EQ(heard_so_far(), "4:langtext(ingame_victory)") << "a second win fetches again";
    // The text of the win before is still there and has its word, so tick 5 shows a single fetch.
    win(2);
    tick();
    EXPECT_EQ(heard_so_far(), "5:langtext(ingame_complete)");
}

TEST_F(Victory, WithTrueTypeTextsTheWordIsQueuedCentredWithItsEffect)
{
    win(0);
    tick();
    EXPECT_TRUE(draw_commands.empty()) << "W = 0 draws no text";
    EXPECT_TRUE(shown(text));
    value(data(TYPE_DATAGENERAL4_259), W) = 1.0;
    value(data(TYPE_DATAGENERAL5_348), J) = 16.0;
    tick();
    tick();
    // One command is queued per drawing tick, and tick() does not empty the queue.
    ASSERT_EQ(draw_commands.size(), 2u);
    const DrawCommand &cmd = draw_commands.back();
    EXPECT_EQ(cmd.text, "Victory!");
    EXPECT_EQ(cmd.size, 132) << "16 x 6 + 36";
    EXPECT_TRUE(cmd.centred);
    EXPECT_EQ(cmd.x, 427);
    EXPECT_EQ(cmd.y, 240);
    ASSERT_NE(cmd.effects, nullptr);
    EXPECT_EQ(int(cmd.effects->type), int(TextEffects::CONGRATS));
    EXPECT_EQ(current_text_effects, "") << "id 0 selected again afterwards";
    EXPECT_FALSE(shown(text));
    EXPECT_FALSE(shown(back));
    EXPECT_EQ(value(text, D), 2.0);
}
