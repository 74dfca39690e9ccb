// The story sequences inside level play, through whole event passes: the
// level's title with its Unicode lines and letter sprites, and the all-done
// ending's pause, blob, particles, rising sprites and channel fades. The
// recording scripts stand in for the rules that drive the stages.
#include "generated/playpass.h"
#include "generated/sheet_play.h"

#include "objects/mtrandom.h"
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_text.h"

#include <string>
#include <vector>

using namespace sheet;

namespace
{

class Story : public PlayPass
{
protected:
    void SetUp() override
    {
        PlayPass::SetUp();
        for (int type : {TYPE_DATAGENERAL2_153, TYPE_DATAGENERAL4_259, TYPE_DATAVARS_55,
                         TYPE_DATAEDITOR2_241, TYPE_DATAENDING_253})
            for (int l = A; l <= Z; l++)
                set_value(data(type), Letter(l), 0.0);
        for (Letter l : {P, R, S, H, O})
            value(data(TYPE_DATAEDITOR_194), l) = 0.0;
        FrameObject *g3 = data(TYPE_DATAGENERAL3_225);
        for (Letter l : {E, F, I, Y})
            value(g3, l) = 0.0;
        for (Letter l : {A, B, C})
            value(data(TYPE_DATAGENERAL5_348), l) = 0.0;
        draw_commands.clear();
        for (int c = 0; c < 3; c++)
            media.set_channel_volume(c, 0.0);
    }
    void TearDown() override
    {
        draw_commands.clear();
        for (int c = 0; c < 3; c++)
            media.stop_channel(c);
        PlayPass::TearDown();
    }
    FrameObject *gen() { return data(TYPE_DATAGENERAL_1); }
    FrameObject *ending() { return data(TYPE_DATAENDING_253); }
    FrameObject *extension() { return data(TYPE_TUVOEXTENSION_318); }
    std::string queued()
    {
        std::string out;
        for (const DrawCommand &d : draw_commands) {
            out += (out.empty() ? "" : " | ") + d.text + " " + std::to_string(d.size) + " " +
                   std::to_string(d.x) + "," + std::to_string(d.y) + " rgb " +
                   std::to_string(d.r) + "," + std::to_string(d.g) + "," + std::to_string(d.b);
            out += d.centred ? " centred" : "";
            out += d.effects != nullptr && d.effects->type == TextEffects::WAVE ? " wave" : "";
        }
        return out;
    }
};

// ---- Level title ---------------------------------------------------------

TEST_F(Story, TitleLinesAreQueuedWavingOnlyWhereTheyNeedTheTrueTypeFont)
{
    string(data(TYPE_DATAEDITOR_194), C) = "levelintro";
    set_string(gen(), G, "above");
    set_string(gen(), D, "Title");
    set_string(data(TYPE_DATAGENERAL4_259), A, "below");
    set_string(data(TYPE_DATAEDITOR2_241), F, "below from the editor");
    value(gen(), O) = 5.0; // the title stays open
    struct Row {
        const char *what;
        double all, above, title, below, lock;
        std::string queued;
    } rows[] = {
        {"nothing needs it", 0, 0, 0, 0, 0, ""},
        {"the title alone", 0, 0, 1, 0, 0,
         "Title 32 427,240 rgb 1,50,203 centred wave"},
        // Palette cells (4, 2) and (1, 3) of the harness's palette.
        {"all text, lock below 2", 1, 0, 0, 0, 0,
         "above 22 427,192 rgb 65,34,206 centred wave | Title 32 427,240 rgb 1,50,203 "
         "centred wave | below 22 427,288 rgb 17,50,204 centred wave"},
        {"the line below from the editor at lock 2", 0, 0, 0, 1, 2,
         "below from the editor 22 427,288 rgb 17,50,204 centred wave"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        value(data(TYPE_DATAGENERAL4_259), W) = r.all;
        value(data(TYPE_DATAGENERAL5_348), A) = r.above;
        value(data(TYPE_DATAGENERAL5_348), B) = r.title;
        value(data(TYPE_DATAGENERAL5_348), C) = r.below;
        value(data(TYPE_DATAEDITOR_194), O) = r.lock;
        value(gen(), O) = 5.0;
        draw_commands.clear();
        tick();
        EXPECT_EQ(queued(), r.queued);
        if (!r.queued.empty()) {
            EXPECT_EQ(extension()->layer->index, 2) << "drawn above the level";
        }
    }
    // An empty line below draws nothing there.
    set_string(data(TYPE_DATAGENERAL4_259), A, "");
    value(data(TYPE_DATAEDITOR_194), O) = 0.0;
    value(data(TYPE_DATAGENERAL5_348), C) = 1.0;
    value(data(TYPE_DATAGENERAL5_348), B) = 0.0;
    draw_commands.clear();
    tick();
    EXPECT_EQ(queued(), "");
}

TEST_F(Story, TheTitleClosesOnConfirmOrAtIdle200OnlyWithTheLockOff)
{
    heard = {"closemenu"};
    string(data(TYPE_DATAEDITOR_194), C) = "levelintro";
    FrameObject *g3 = data(TYPE_DATAGENERAL3_225);
    const struct {
        const char *what;
        double lock, idle;
        Controls input;
        bool closes;
    } rows[] = {
        {"confirm", 0, 0, [] { Controls c; c[I] = 1; return c; }(), true},
        {"confirm under the lock", 3, 0, [] { Controls c; c[I] = 1; return c; }(), false},
        {"idle 199", 0, 199, Controls(), false},
        {"idle 200", 0, 200, Controls(), true},
        {"idle 201", 0, 201, Controls(), false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        value(gen(), O) = r.lock;
        value(gen(), D) = 0.0;
        value(g3, J) = 0.0;
        // The idle timer is counted up later in the pass; the title reads it first.
        value(g3, I) = r.idle;
        tick_number = 0;
        FrameObject *letter = make(create_levelintrotext_256, 0, 0);
        value(letter, G) = 0.0;
        value(letter, I) = 0.0;
        tick(r.input);
        EXPECT_EQ(heard_so_far(), r.closes ? "0:closemenu()" : "");
        EXPECT_EQ(value(gen(), D), r.closes ? -5.0 : 0.0);
        // 5, lowered once by its countdown later in the pass.
        EXPECT_EQ(value(g3, J), r.closes ? 4.0 : 0.0);
        EXPECT_EQ(value(letter, G), r.closes ? 2.0 : 0.0) << "released and aged in one pass";
        if (r.closes) {
            EXPECT_EQ(value(letter, A), 2.0) << "shrinking";
        }
        if (r.closes) {
            EXPECT_EQ(extension()->layer->index, 1);
        }
        letter->destroy();
    }
}

TEST_F(Story, ALetterReleasedByItsCountdownShrinksAndGoesAtFifty)
{
    FrameObject *one = make(create_levelintrotext_256, 0, 0);
    FrameObject *two = make(create_levelintrotext_256, 0, 0);
    value(one, I) = 1.0;
    value(two, I) = 2.0;
    tick();
    EXPECT_EQ(value(one, I), 0.0);
    EXPECT_EQ(value(one, G), 0.0) << "a countdown at 1 drops to 0 first";
    EXPECT_EQ(value(two, G), 1.0) << "released as 2 drops to 1";
    tick();
    EXPECT_EQ(value(two, G), 2.0);
    EXPECT_EQ(value(two, A), 2.0);
    EXPECT_FLOAT_EQ(static_cast<Active *>(two)->x_scale, 0.96f);
    for (int n = 0; n < 47; n++)
        tick();
    ASSERT_EQ(frame.instances[TYPE_LEVELINTROTEXT_256].size(), 2u);
    tick();
    EXPECT_EQ(frame.instances[TYPE_LEVELINTROTEXT_256].size(), 1u) << "gone at G = 50";
}

// ---- All-done ending -----------------------------------------------------

TEST_F(Story, AfterThePauseTheUnitsGetTheirValuesInTheTickIReachesEight)
{
    heard = {"allisdone"};
    FrameObject *unit = make(create_level_85, 0, 0);
    value(unit, K) = 0.0;
    value(ending(), I) = 1.0;
    for (int n = 0; n < 6; n++)
        tick();
    EXPECT_EQ(value(ending(), I), 7.0);
    EXPECT_EQ(value(unit, K), 0.0);
    EXPECT_EQ(heard_so_far(), "");
    tick();
    EXPECT_EQ(value(ending(), I), 0.0);
    EXPECT_EQ(value(ending(), H), 1.0);
    EXPECT_EQ(value(unit, K), 2.0);
    EXPECT_TRUE(flag(unit, 15));
    EXPECT_GE(value(unit, H), -10.0);
    EXPECT_LE(value(unit, H), 10.0);
    EXPECT_EQ(heard_so_far(), "6:allisdone(" + ScriptFixture::shown(handle(ending())) + ")");
    // The event alone: V is 15 (the level's own events move it on later).
    value(ending(), I) = 8.0;
    value(unit, V) = 0.0;
    frame.event_func_1709();
    EXPECT_EQ(value(unit, V), 15.0);
}

TEST_F(Story, TheBlobsParticleLoopRunsAtLeastTenTimes)
{
    FrameObject *blob = make(create_endingdoneblob_283, 0, 0);
    value(blob, G) = 1.0;
    const struct {
        double i; // F after the step is I x 100 / 9600
        int runs;
    } rows[] = {{0.0, 10}, {480.0, 10}, {768.0, 16}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.i);
        value(blob, I) = r.i;
        frame.event_func_1711();
        EXPECT_EQ(frame.fast_loops[LOOP_ENDING_DONE_PARTICLE].index, r.runs);
        EXPECT_EQ(frame.fast_loops[LOOP_ENDING_DONE_SUBBLOB].index, 24);
        EXPECT_DOUBLE_EQ(value(blob, I), r.i + 1.7);
    }
    value(blob, G) = 0.0;
    frame.fast_loops[LOOP_ENDING_DONE_PARTICLE].index = 0;
    frame.event_func_1711();
    EXPECT_EQ(frame.fast_loops[LOOP_ENDING_DONE_PARTICLE].index, 0) << "no growing blob";
}

TEST_F(Story, InPhaseThreeASpriteRisesEveryThirtyTicksAndSlowOnesBurst)
{
    heard = {"particles"};
    value(ending(), H) = 3.0;
    int made = 0;
    for (int b = 0; b < 91; b++) {
        value(ending(), B) = b;
        const size_t before = frame.instances[TYPE_CUSTOMSPRITE_222].size();
        frame.event_func_1717();
        made += int(frame.instances[TYPE_CUSTOMSPRITE_222].size() - before);
    }
    EXPECT_EQ(made, 4) << "at 0, 30, 60 and 90";
    FrameObject *s = data(TYPE_CUSTOMSPRITE_222);
    EXPECT_EQ(frame_y(s), 480 + 24);
    EXPECT_LE(value(s, C), -2.0);
    EXPECT_GE(value(s, C), -5.5);
    EXPECT_EQ(value(s, G), 1.0);
    // A slowed sprite bursts; with no cell size its cell is 0, 0.
    value(s, C) = -0.5;
    value(s, A) = 1.0;
    value(s, D) = 100.0;
    value(s, E) = 50.0;
    value(gen(), J) = 0.0;
    frame.event_func_1718();
    EXPECT_EQ(ScriptFixture::record().find("particles(hot,0,0,10,{0,1},nil,0)") !=
                  std::string::npos,
              true)
        << ScriptFixture::record();
    frame.clean_instances();
    EXPECT_EQ(frame.instances[TYPE_CUSTOMSPRITE_222].size(), 3u);
}

TEST_F(Story, ThePhasesFadeTheChannelsWithinTheMusicSetting)
{
    value(data(TYPE_DATAGENERAL3_225), E) = 60.0;
    media.set_channel_volume(0, 50.0);
    media.set_channel_volume(1, 3.0);
    value(ending(), H) = 1.0;
    frame.event_func_1719();
    EXPECT_EQ(media.get_channel_volume(0), 48.0);
    EXPECT_EQ(media.get_channel_volume(1), 1.0);
    frame.event_func_1719();
    EXPECT_EQ(media.get_channel_volume(1), 0.0) << "stops at 0";
    value(ending(), H) = 3.0;
    for (int n = 0; n < 70; n++)
        frame.event_func_1724();
    EXPECT_EQ(media.get_channel_volume(1), 60.0) << "stops at the music setting";
    value(data(TYPE_DATAGENERAL3_225), E) = 0.0;
    media.set_channel_volume(1, 0.0);
    frame.event_func_1724();
    EXPECT_EQ(media.get_channel_volume(1), 0.0) << "music 0 stays silent";
}

TEST_F(Story, GatePrizesTurnAgeOutAndFollowTheirExactPosition)
{
    FrameObject *p = make(create_prize_210, 0, 0);
    value(p, A) = 4.0;
    value(p, D) = 10.7;
    value(p, E) = -3.2;
    value(p, F) = 0.0;
    value(p, K) = 0.0;
    frame.event_func_1703();
    frame.event_func_1705();
    frame.event_func_1707();
    EXPECT_FLOAT_EQ(p->get_angle(), 359.0f);
    EXPECT_EQ(value(p, H), 4.0);
    EXPECT_DOUBLE_EQ(value(p, K), 1.6);
    EXPECT_EQ(frame_x(p), 10);
    EXPECT_EQ(frame_y(p), -3);
    value(p, F) = 120.0;
    value(p, D) = 50.0;
    frame.event_func_1706();
    frame.event_func_1707();
    EXPECT_EQ(frame_x(p), 10) << "destroyed before it would move";
}

} // namespace
