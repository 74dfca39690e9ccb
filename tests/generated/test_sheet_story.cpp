// The story sequences inside level play, through whole event passes: the
// level's title with its Unicode lines and letter sprites, and the all-done
// ending's pause, blob, particles, rising sprites and channel fades. The
// recording scripts stand in for the rules that drive the stages.
#include "generated/playpass.h"
#include "generated/sheet_play.h"

#include "objects/ini.h"
#include "objects/mtrandom.h"
#include "platform.h"
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_text.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Gives each story test a whole level-play frame from PlayPass with the values the stories read
// set back to zero. Tests then either run whole passes through tick() or call one numbered event
// directly when later events in the pass would disturb the result.
class Story : public PlayPass
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because data() looks up objects in the frame that it
        // builds.
        PlayPass::SetUp();
        // These five objects lose every letter value, so a counter or flag left nonzero by the
        // level's start cannot set off a title or ending stage.
        for (int type : {TYPE_DATAGENERAL2_153, TYPE_DATAGENERAL4_259, TYPE_DATAVARS_55,
                         TYPE_DATAEDITOR2_241, TYPE_DATAENDING_253})
            for (int l = A; l <= Z; l++)
                set_value(data(type), Letter(l), 0.0);
        // Here, and for the next two objects, just the listed letters are zeroed; their other
        // values stay as the base set-up left them.
        for (Letter l : {P, R, S, H, O})
            value(data(TYPE_DATAEDITOR_194), l) = 0.0;
        FrameObject *g3 = data(TYPE_DATAGENERAL3_225);
        for (Letter l : {E, F, I, Y})
            value(g3, l) = 0.0;
        for (Letter l : {A, B, C})
            value(data(TYPE_DATAGENERAL5_348), l) = 0.0;
        // The draw queue and the media channels live outside the fixture's own members, so they
        // are reset both here and in TearDown to keep one test's text or volume out of the next.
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
    // Flattens the whole draw queue, in queue order, into one string that a test can compare at
    // once. Each command reads as text, size, x,y and colour, then "centred" and "wave" if they
    // apply, with " | " between commands. An empty queue gives an empty string.
    std::string queued()
    {
        std::string out;
        for (const DrawCommand &d : draw_commands) {
            out += (out.empty() ? "" : " | ") + d.text + " " + std::to_string(d.size) + " " +
                   std::to_string(d.x) + "," + std::to_string(d.y) + " rgb " +
                   std::to_string(d.r) + "," + std::to_string(d.g) + "," + std::to_string(d.b);
            out += d.centred ? " centred" : "";
            // A command may carry no effects, so the pointer is tested before its type is read.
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
    // The first four numbers are requests: one for all lines, then one each for the line above,
    // the title and the line below. The last, lock, also picks the source of the line below: at 0
    // it is the text in A of the general data, at 2 the editor's text in F.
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
        // Set again for every row, so each pass starts with the same hold on the title whatever
        // the pass before did to it.
        value(gen(), O) = 5.0;
        draw_commands.clear();
        // A full pass is used rather than a single event, so the expected queue is everything that
        // pass leaves behind.
        tick();
        EXPECT_EQ(queued(), r.queued);
        if (!r.queued.empty()) {
            EXPECT_EQ(extension()->layer->index, 2) << "drawn above the level";
        }
    }
    // An empty line below draws nothing there.
    set_string(data(TYPE_DATAGENERAL4_259), A, "");
    // With this lock back at 0 the line below comes from the general text, which is now empty. Its
    // request is on, so the empty queue shows that the missing text is what stops the drawing.
    value(data(TYPE_DATAEDITOR_194), O) = 0.0;
    value(data(TYPE_DATAGENERAL5_348), C) = 1.0;
    value(data(TYPE_DATAGENERAL5_348), B) = 0.0;
    draw_commands.clear();
    tick();
    EXPECT_EQ(queued(), "");
}

// The title closes on a confirm press or when the idle timer equals exactly 200, and in both cases
// only if O is 0. The rows at 199 and 201 pin the equality: a timer already past 200 does not
// close it.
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
        // O, D and J are all written for each row, since a row that closes the title leaves D at
        // -5 and J at 4.
        value(gen(), O) = r.lock;
        value(gen(), D) = 0.0;
        value(g3, J) = 0.0;
        // The idle timer is counted up later in the pass; the title reads it first.
        value(g3, I) = r.idle;
        // The record prefixes each call with its tick number, so restarting at 0 lets every row
        // expect the same "0:" text.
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
        // Each row makes its own letter, so this one is removed before the next row closes the
        // title again.
        letter->destroy();
    }
}

// Follows two letters through release and shrinking. The release belongs to the step from 2 to 1,
// so a letter that starts its countdown at 1 reaches 0 and stays unreleased; it is the one still
// there at the end.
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
    // G is 2 here and grows by one a tick, so 47 more ticks bring it to 49, the last value at
    // which the letter still exists. The next tick makes it 50 and removes it.
    for (int n = 0; n < 47; n++)
        tick();
    ASSERT_EQ(frame.instances[TYPE_LEVELINTROTEXT_256].size(), 2u);
    tick();
    EXPECT_EQ(frame.instances[TYPE_LEVELINTROTEXT_256].size(), 1u) << "gone at G = 50";
}

// ---- All-done ending -----------------------------------------------------

TEST_F(Story, AfterThePauseTheUnitsGetTheirValuesInTheTickIReachesEight)
{
    // Only the scripts named in heard are recorded, and heard_so_far() hands over the calls since
    // it was last asked. That is why later checks list new calls alone.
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
    // Only the range is checked, since H has no single expected value.
    EXPECT_GE(value(unit, H), -10.0);
    EXPECT_LE(value(unit, H), 10.0);
    // Ticks are numbered from 0, so the seventh one is recorded as 6.
    EXPECT_EQ(heard_so_far(), "6:allisdone(" + ScriptFixture::shown(handle(ending())) + ")");
    // The event alone: V is 15 (the level's own events move it on later).
    value(ending(), I) = 8.0;
    value(unit, V) = 0.0;
    // The counter was put back to 8 above because the full pass had already cleared it. Calling
    // the event directly reads V before other events can change it.
    frame.event_func_1709();
    EXPECT_EQ(value(unit, V), 15.0);
}

// The number of particle runs follows the blob's growth but has a floor of ten, and the sub-blob
// loop runs 24 times whatever the size.
TEST_F(Story, TheBlobsParticleLoopRunsAtLeastTenTimes)
{
    FrameObject *blob = make(create_endingdoneblob_283, 0, 0);
    value(blob, G) = 1.0;
    const struct {
        double i; // F after the step is I x 100 / 9600
        // The rows fit twice F with a floor of ten: I = 768 gives F = 8 and 16 runs, I = 480 gives
        // F = 5 and exactly 10, and I = 0 gives F = 0, which is lifted to 10.
        int runs;
    } rows[] = {{0.0, 10}, {480.0, 10}, {768.0, 16}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.i);
        value(blob, I) = r.i;
        frame.event_func_1711();
        // After a fast loop ends, its index holds the number of runs, so the count can be read
        // without recording each run.
        EXPECT_EQ(frame.fast_loops[LOOP_ENDING_DONE_PARTICLE].index, r.runs);
        EXPECT_EQ(frame.fast_loops[LOOP_ENDING_DONE_SUBBLOB].index, 24);
        EXPECT_DOUBLE_EQ(value(blob, I), r.i + 1.7);
    }
    value(blob, G) = 0.0;
    // The last row left 16 here. Zeroing the index first makes an unchanged 0 proof that the loop
    // was not started.
    frame.fast_loops[LOOP_ENDING_DONE_PARTICLE].index = 0;
    frame.event_func_1711();
    EXPECT_EQ(frame.fast_loops[LOOP_ENDING_DONE_PARTICLE].index, 0) << "no growing blob";
}

// Steps the phase counter B by hand through 0 to 90 and counts new sprites, then slows one of them
// to check that it bursts and disappears.
TEST_F(Story, InPhaseThreeASpriteRisesEveryThirtyTicksAndSlowOnesBurst)
{
    heard = {"particles"};
    value(ending(), H) = 3.0;
    int made = 0;
    for (int b = 0; b < 91; b++) {
        value(ending(), B) = b;
        const size_t before = frame.instances[TYPE_CUSTOMSPRITE_222].size();
        frame.event_func_1717();
        // Adds the growth in the instance list on each step, so sprites already present before the
        // loop would not be counted.
        made += int(frame.instances[TYPE_CUSTOMSPRITE_222].size() - before);
    }
    EXPECT_EQ(made, 4) << "at 0, 30, 60 and 90";
    FrameObject *s = data(TYPE_CUSTOMSPRITE_222);
    // New sprites start 24 pixels below y = 480 and rise from there, which is why the speed in C
    // is negative, between -5.5 and -2.
    EXPECT_EQ(frame_y(s), 480 + 24);
    EXPECT_LE(value(s, C), -2.0);
    EXPECT_GE(value(s, C), -5.5);
    EXPECT_EQ(value(s, G), 1.0);
    // A slowed sprite bursts; with no cell size its cell is 0, 0.
    value(s, C) = -0.5;
    // The speed was just set to -0.5, slower than any starting speed, so this sprite meets the
    // burst condition while the other three keep theirs.
    value(s, A) = 1.0;
    value(s, D) = 100.0;
    value(s, E) = 50.0;
    value(gen(), J) = 0.0;
    frame.event_func_1718();
    EXPECT_EQ(ScriptFixture::record().find("particles(hot,0,0,10,{0,1},nil,0)") !=
                  std::string::npos,
              true)
        << ScriptFixture::record();
    // A destroyed object stays in its instance list until the list is cleaned, so the size drops
    // from 4 to 3 only after this call.
    frame.clean_instances();
    EXPECT_EQ(frame.instances[TYPE_CUSTOMSPRITE_222].size(), 3u);
}

// E holds the music setting, here 60. Phase 1 lowers channels 0 and 1 by 2 a call and phase 3
// raises channel 1 again, and neither may leave the range from 0 to the setting.
TEST_F(Story, ThePhasesFadeTheChannelsWithinTheMusicSetting)
{
    value(data(TYPE_DATAGENERAL3_225), E) = 60.0;
    media.set_channel_volume(0, 50.0);
    media.set_channel_volume(1, 3.0);
    value(ending(), H) = 1.0;
    frame.event_func_1719();
    EXPECT_EQ(media.get_channel_volume(0), 48.0);
    EXPECT_EQ(media.get_channel_volume(1), 1.0);
    // Channel 1 is at 1, less than a full step, so this call has to clamp it instead of reaching
    // -1.
    frame.event_func_1719();
    EXPECT_EQ(media.get_channel_volume(1), 0.0) << "stops at 0";
    value(ending(), H) = 3.0;
    // More calls than the rise to 60 takes, so the equality below tests the ceiling and not just
    // the climb.
    for (int n = 0; n < 70; n++)
        frame.event_func_1724();
    EXPECT_EQ(media.get_channel_volume(1), 60.0) << "stops at the music setting";
    value(data(TYPE_DATAGENERAL3_225), E) = 0.0;
    media.set_channel_volume(1, 0.0);
    frame.event_func_1724();
    EXPECT_EQ(media.get_channel_volume(1), 0.0) << "music 0 stays silent";
}

// The exact position is kept in D and E as fractions, and the object is placed from them. Movement
// can then build up in steps smaller than a pixel.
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
    // Angles wrap within a full circle, so a small turn below 0 shows as 359 and not as -1.
    EXPECT_FLOAT_EQ(p->get_angle(), 359.0f);
    EXPECT_EQ(value(p, H), 4.0);
    EXPECT_DOUBLE_EQ(value(p, K), 1.6);
    EXPECT_EQ(frame_x(p), 10);
    // The fraction is cut off towards zero: -3.2 becomes -3, where rounding down would give -4. In
    // the same way 10.7 becomes 10.
    EXPECT_EQ(frame_y(p), -3);
    // At F = 120 the prize is too old. D is moved to 50 so that a placement would be visible, but
    // the age event runs first and the placing event passes over the destroyed prize, leaving x at
    // 10.
    value(p, F) = 120.0;
    value(p, D) = 50.0;
    frame.event_func_1706();
    frame.event_func_1707();
    EXPECT_EQ(frame_x(p), 10) << "destroyed before it would move";
}

// ---- Intro ---------------------------------------------------------------

class Intro : public Story
{
protected:
    // Each save file is spelled two ways: with a backslash for the INI object and its cache, and
    // with a slash for the standard file functions. Both spellings of a pair must name the same
    // file.
    const std::string global_save = ScriptFixture::save_folder() + "\\tu.vo";
    const std::string global_file = ScriptFixture::save_folder() + "/tu.vo";
    const std::string slot = ScriptFixture::save_folder() + "\\0tu.vo";
    const std::string slot_file = ScriptFixture::save_folder() + "/0tu.vo";
    INI *save() { return static_cast<INI *>(data(TYPE_INISAVE_72)); }
    INI *settings() { return static_cast<INI *>(data(TYPE_INISETTINGS_122)); }

    void SetUp() override
    {
        Story::SetUp();
        // A cell is 24 pixels and the room is 10 by 8 cells with its corner at (100, 50). The
        // pixel limits and cell numbers expected below are worked out from these figures.
        value(gen(), J) = 24.0;
        value(gen(), K) = 10.0;
        value(gen(), M) = 8.0;
        value(data(TYPE_DATASPRITE_252), C) = 1.0;
        data(TYPE_GAMETOPLEFT_239)->set_x(100);
        data(TYPE_GAMETOPLEFT_239)->set_y(50);
        set_string(gen(), B, "tuvo");
        set_string(gen(), I, "tuvo");
        // The files and the INI caches are both cleared, since either one could carry save
        // contents from one test into the next.
        for (const std::string &f : {global_file, slot_file})
            std::remove(f.c_str());
        INI::reset_cache(global_save);
        INI::reset_cache(slot);
    }
    void TearDown() override
    {
        INI::reset_cache(global_save);
        INI::reset_cache(slot);
        for (const std::string &f : {global_file, slot_file})
            std::remove(f.c_str());
        Story::TearDown();
    }
    // Makes a level unit of the given kind, "object" or "text", with an optional name. K starts at
    // 0, meaning it is not floating; the intro sets it to 3.
    FrameObject *unit(const char *kind, const char *name = "")
    {
        FrameObject *u = make(create_object000_3, 0, 0);
        string(u, B) = kind;
        string(u, C) = name;
        value(u, K) = 0.0;
        return u;
    }
    // F is true only in the tick the pause key goes down and U for as long as it stays down. A tap
    // is therefore (true, true) followed by (false, false), and a hold continues with (false,
    // true).
    Controls pause(bool pressed, bool held)
    {
        Controls c;
        c[F] = pressed;
        c[U] = held;
        return c;
    }
};

// Runs the load tick, where E goes from 1 to 2, and checks the scattering and hiding together. The
// second tick shows that the intro script is called again while the particle call is not repeated.
TEST_F(Intro, TheLoadTickScattersTheUnitsInsideTheRoomAndHidesTextAndHints)
{
    heard = {"levelparticles", "dointro"};
    std::vector<FrameObject *> units;
    // Twenty units rather than one, so that the position limits are tested on many placements.
    for (int n = 0; n < 20; n++)
        units.push_back(unit("object"));
    FrameObject *text = unit("text");
    FrameObject *hint = unit("object", "movehelp");
    FrameObject *letter = make(create_letter_49, 0, 0);
    string(letter, A) = "InGame";
    value(ending(), E) = 1.0;
    value(gen(), L) = 2.0;
    tick();
    EXPECT_EQ(heard_so_far(),
              "0:levelparticles(soot) 0:dointro(" + ScriptFixture::shown(handle(ending())) + ")");
    EXPECT_EQ(value(ending(), E), 2.0);
    for (FrameObject *u : units) {
        EXPECT_EQ(value(u, K), 3.0);
        // One cell in from each side of the 10 x 8 room at (100, 50); the
        // bob moves y by half a cell at most.
        EXPECT_GE(frame_x(u), 100 + 24);
        // The upper limits are 100 + 240 - 24 = 316 for x and 50 + 192 - 24 + 12 = 230 for y, the
        // extra 12 being the half cell of bob.
        EXPECT_LE(frame_x(u), 100 + 10 * 24 - 24);
        EXPECT_GE(frame_y(u), 50 + 24 - 12);
        EXPECT_LE(frame_y(u), 50 + 8 * 24 - 24 + 12);
        EXPECT_GE(value(u, O), 4.0);
        EXPECT_LE(value(u, O), 5.0);
    }
    EXPECT_EQ(value(text, K), 0.0) << "text is never scattered";
    EXPECT_FALSE(shown(text));
    EXPECT_FALSE(shown(hint));
    EXPECT_FALSE(shown(letter));
    value(gen(), L) = 0.0;
    tick();
    EXPECT_EQ(heard_so_far(), "1:dointro(" + ScriptFixture::shown(handle(ending())) + ")");
}

// Q counts the held ticks. A release puts it back to 0, and reaching 120 skips the intro by moving
// E to stage 7.
TEST_F(Intro, ATapShowsTheHoldMessageOnceAndAHoldOfTwoSecondsSkips)
{
    heard = {"langtext", "timedmessage", "updateallcolours"};
    value(ending(), E) = 3.0;
    // Sets what the recorded langtext call returns, which the event then passes on to
    // timedmessage.
    scripts.run("script_results['langtext'] = table.pack('Hold to skip')");
    tick(pause(true, true));
    tick(pause(false, false));
    EXPECT_EQ(heard_so_far(), "0:langtext(intro_hold) 0:timedmessage(Hold to skip)");
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), Q), 0.0) << "released: back to 0";
    // "not found" is the answer for a missing text: the lookup is still made, but no message
    // follows.
    scripts.run("script_results['langtext'] = table.pack('not found')");
    tick(pause(true, true));
    EXPECT_EQ(heard_so_far(), "2:langtext(intro_hold)") << "no message without a text";
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), Q), 2.0) << "the press is seen held too";
    // The press tick already brought Q to 2, so 117 held ticks make 119. They are ticks 3 to 119,
    // which puts the skip in tick 120.
    for (int n = 0; n < 117; n++)
        tick(pause(false, true));
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), Q), 119.0);
    EXPECT_EQ(value(ending(), E), 3.0) << "one tick short";
    tick(pause(false, true));
    EXPECT_EQ(value(ending(), E), 7.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), Q), 0.0);
    EXPECT_EQ(heard_so_far(), "120:updateallcolours()");
    tick(pause(false, true));
    EXPECT_EQ(heard_so_far(), "") << "the skip acts once";
}

// J tells whether the intro came from the first start. Only then does a skip write the progress
// marks to the global save, but in both cases it clears J and leaves the first slot's file open.
TEST_F(Intro, ASkipFromTheFirstStartMarksTheSaveOtherwiseLeavesItAlone)
{
    for (double first : {1.0, 0.0}) {
        SCOPED_TRACE(first);
        // Both values of J need fresh files and caches. Calling TearDown before SetUp keeps the
        // calls paired with the ones the test framework makes around the whole test.
        TearDown();
        SetUp();
        scripts.scratch.write("before.vo", "[tuvo]\nfirsttime=0\n");
        std::rename(scripts.scratch.file("before.vo").c_str(), global_file.c_str());
        const std::string before = read_whole_file(global_file);
        save()->load_file(slot);
        value(ending(), E) = 2.0;
        value(ending(), J) = first;
        // One held tick short of the skip, so the single tick below triggers it.
        value(data(TYPE_DATAGENERAL4_259), Q) = 119.0;
        tick(pause(false, true));
        EXPECT_EQ(value(ending(), E), 7.0);
        EXPECT_EQ(value(ending(), J), 0.0);
        // Writes are held back until this call, so the file is read only after it.
        INI::save_pending();
        if (first == 1.0) {
            // A separate INI object parses the bytes on disk, so the check does not depend on what
            // save() holds in memory.
            INI check(0, 0, 0);
            check.load_string(read_whole_file(global_file), false);
            EXPECT_EQ(check.get_string("tuvo", "firsttime"), "1");
            EXPECT_EQ(check.get_string("tuvo", "0level"), "3");
        } else {
            EXPECT_EQ(read_whole_file(global_file), before) << "the save's bytes unchanged";
        }
        EXPECT_EQ(save()->filename, convert_path(slot)) << "the first slot is open after";
    }
}

// Music is present in the settings and replaces 90 with 40. Sound is deleted, so its volume must
// stay at 70 instead of falling to the 0 that a missing number might give.
TEST_F(Intro, TheSkipReadsTheVolumesAgainAndAMissingOneKeepsItsVolume)
{
    settings()->set_value_int("settings", "music", 40);
    settings()->delete_item("settings", "sound");
    value(data(TYPE_DATAGENERAL3_225), E) = 90.0;
    value(data(TYPE_DATAGENERAL3_225), F) = 70.0;
    value(ending(), E) = 2.0;
    value(data(TYPE_DATAGENERAL4_259), Q) = 119.0;
    tick(pause(false, true));
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), E), 40.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), F), 70.0) << "not muted";
}

// Stage 7 ends the floating: the units go from K = 3 back to 0, and hidden hint icons then appear
// one at a time as B counts on.
TEST_F(Intro, StageSevenSettlesTheUnitsAndPopsUpOneHiddenHintEveryTwentyTicks)
{
    heard = {"particles"};
    FrameObject *u = unit("object");
    value(u, K) = 3.0;
    std::vector<FrameObject *> icons;
    for (int n = 0; n < 3; n++) {
        // The icons sit two cells right of and one cell below the room's corner, which is the cell
        // 2,1 in the particle call expected at the end.
        icons.push_back(make(create_controlicon_254, 100 + 48, 50 + 24));
        icons.back()->set_visible(false);
    }
    value(ending(), E) = 7.0;
    value(ending(), B) = 1.0;
    frame.event_func_1764();
    frame.event_func_1765();
    EXPECT_EQ(value(u, K), 0.0);
    EXPECT_EQ(value(u, V), -10.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), T), 1.0);
    int shown_icons = 0;
    // Of these values only 60 and 80 are multiples of 20, so two of the three icons appear. The
    // third staying hidden shows that each step reveals just one.
    for (double b : {45.0, 50.0, 60.0, 70.0, 80.0}) {
        value(ending(), B) = b;
        frame.event_func_1766();
    }
    for (FrameObject *i : icons)
        shown_icons += shown(i) ? 1 : 0;
    EXPECT_EQ(shown_icons, 2) << "at 60 and 80";
    EXPECT_NE(ScriptFixture::record().find("particles(hot,2,1,10,{0,3})"), std::string::npos)
        << ScriptFixture::record();
}

// Both objects copy A into B in the first tick, but only the newest text is written. With B equal
// to A there is nothing new in the second tick, so the letters are not cleared and written again.
TEST_F(Intro, ArtTextIsClearedOnceAndTheNewestTextWritten)
{
    heard = {"clearletters", "writetext"};
    FrameObject *older = make(create_secretart_287, 0, 0);
    FrameObject *newer = make(create_secretart_287, 0, 0);
    string(older, A) = "old art";
    string(newer, A) = "new art";
    tick();
    EXPECT_EQ(heard_so_far(), "0:clearletters(arttext) 0:writetext(new art,0,12,12,arttext,false,3)");
    EXPECT_EQ(string(older, B), "old art");
    EXPECT_EQ(string(newer, B), "new art");
    tick();
    EXPECT_EQ(heard_so_far(), "");
}

// World and level must both match: "5level" in the main world and "0level" in another world each
// leave the hint in view.
TEST_F(Intro, MoveHintsHideOnTheMainWorldsFirstLevelsOnly)
{
    FrameObject *hint = unit("object", "movehelp");
    const struct {
        const char *world, *level;
        bool hidden;
    } rows[] = {{"tuvo", "0level", true}, {"tuvo", "106level", true}, {"tuvo", "5level", false},
                {"pack", "0level", false}};
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.world) + " " + r.level);
        // A row that hides the hint would otherwise leave it hidden for the next one.
        hint->set_visible(true);
        set_string(gen(), B, r.world);
        set_string(gen(), C, r.level);
        frame.event_func_1781();
        EXPECT_EQ(shown(hint), !r.hidden);
    }
}

// Both events act only while Q is 0. The first round, with Q = 1, must leave the finished unit in
// place; the second removes it and clears the other unit's shader and flag 20.
TEST_F(Intro, FlatModeRemovesFinishedUnitsAndShaderMarks)
{
    FrameObject *done = unit("object");
    value(done, A) = 4.0;
    FrameObject *marked = unit("object");
    value(marked, A) = 1.0;
    set_flag(marked, 20, true);
    marked->set_shader(73);
    value(data(TYPE_DATASPRITE_252), Q) = 1.0;
    frame.event_func_1784();
    frame.event_func_1785();
    EXPECT_TRUE(alive(done)) << "not in the 3-D view";
    value(data(TYPE_DATASPRITE_252), Q) = 0.0;
    frame.event_func_1784();
    frame.event_func_1785();
    EXPECT_FALSE(alive(done));
    EXPECT_EQ(marked->effect, 0);
    EXPECT_FALSE(flag(marked, 20));
}

// ---- Ending --------------------------------------------------------------

class Ending : public Story
{
protected:
    void SetUp() override
    {
        Story::SetUp();
        value(gen(), C) = 3.0;
        value(gen(), T) = 0.0;
        // The flower file is removed before and after each test, because its mere presence changes
        // what the flower event does.
        std::remove(scripts.scratch.file("Data/endingflowers.txt").c_str());
    }
    void TearDown() override
    {
        std::remove(scripts.scratch.file("Data/endingflowers.txt").c_str());
        Story::TearDown();
    }
    // Puts the ending at a stage, A, and a tick within that stage, B. Events called directly do
    // not move B on, so it holds until the next at().
    void at(double stage, double b)
    {
        value(ending(), A) = stage;
        value(ending(), B) = b;
    }
    int flower_runs()
    {
        // An index of -1 marks a loop that was never started, which sets "not this tick" apart
        // from "started with no lines", where the index becomes 0.
        frame.fast_loops[LOOP_ENDINGFLOWERS] = LoopState{false, -1};
        frame.event_func_1733();
        return frame.fast_loops[LOOP_ENDINGFLOWERS].index;
    }
};

// S marks a running transition and Y allows the script in spite of it. The call is made in tick 0,
// held back in tick 1 and made again in tick 2 once Y is set.
TEST_F(Ending, TheScriptIsCalledEveryTickButNotDuringATransitionUnlessAllowed)
{
    heard = {"ending"};
    const std::string h = ScriptFixture::shown(handle(ending()));
    at(1, 0);
    tick();
    value(data(TYPE_DATAGENERAL3_225), S) = 1.0;
    tick();
    value(gen(), Y) = 1.0;
    tick();
    EXPECT_EQ(heard_so_far(), "0:ending(" + h + ") 2:ending(" + h + ")");
}

TEST_F(Ending, TheFlowerFileRunsOneSproutPerLineAtMostTwoThousand)
{
    LogCapture log;
    at(3, 5);
    EXPECT_EQ(flower_runs(), 0) << "no file";
    scripts.scratch.write("Data/endingflowers.txt", "");
    EXPECT_EQ(flower_runs(), 0) << "an empty file";
    scripts.scratch.write("Data/endingflowers.txt", "10,20\n30,40\n50,60\n");
    EXPECT_EQ(flower_runs(), 3);
    // The same file read a second time must replace the earlier lines; adding to them would give
    // 6.
    EXPECT_EQ(flower_runs(), 3) << "read again, never doubled";
    EXPECT_FALSE(log.contains("only the first"));
    std::string many;
    // Well over the limit, so both the cut to 2000 and the logged line count can be checked.
    for (int n = 0; n < 5000; n++)
        many += std::to_string(n) + ",1\n";
    scripts.scratch.write("Data/endingflowers.txt", many);
    EXPECT_EQ(flower_runs(), 2000);
    EXPECT_TRUE(log.contains("5000 lines, only the first 2000 are used")) << log.text();
    at(3, 6);
    EXPECT_EQ(flower_runs(), -1) << "only in the tick B = 5";
}

// Runs the fades with music off and at 60. Every expected volume is limited by the setting, so
// with music at 0 the channel must stay silent throughout.
TEST_F(Ending, ChannelsFadeTickByTickWithinTheMusicSetting)
{
    for (double music : {0.0, 60.0}) {
        SCOPED_TRACE(music);
        value(data(TYPE_DATAGENERAL3_225), E) = music;
        media.set_channel_volume(2, 0.0);
        at(1, 205);
        std::vector<double> seen;
        // Steps of 3 would reach 75 after 25 calls, so the last value seen tests the ceiling of
        // 60.
        for (int n = 0; n < 25; n++) {
            frame.event_func_1727();
            seen.push_back(media.get_channel_volume(2));
        }
        EXPECT_EQ(seen[0], std::min(music, 3.0));
        EXPECT_EQ(seen[1], std::min(music, 6.0));
        EXPECT_EQ(seen[24], music) << "held at the music setting";
        at(2, 271);
        frame.event_func_1728();
        EXPECT_EQ(media.get_channel_volume(2), std::max(0.0, music - 1.0));
        // A transition of kind 1 fades the loop fast, down to 0.
        value(data(TYPE_DATAGENERAL3_225), S) = 1.0;
        value(gen(), T) = 1.0;
        // The volume is at most 59 here, so eleven calls are enough only because this fade is much
        // faster than the single step taken above.
        for (int n = 0; n < 11; n++)
            frame.event_func_1750();
        EXPECT_EQ(media.get_channel_volume(2), 0.0);
        // The transition is switched off again so that the next music setting starts its rise
        // without it.
        value(data(TYPE_DATAGENERAL3_225), S) = 0.0;
        value(gen(), T) = 0.0;
    }
}

// A blossom that starts to float gets K = 3 and copies D into W, here 4. One already at K = 3 is
// passed over, which its unchanged W of 9 shows.
TEST_F(Ending, BlossomsStartFloatingOnceAtTwoHundredTwentyFive)
{
    FrameObject *blossom = make(create_object000_3, 0, 0);
    string(blossom, C) = "blossom";
    value(blossom, K) = 0.0;
    value(blossom, D) = 4.0;
    FrameObject *already = make(create_object000_3, 0, 0);
    string(already, C) = "blossom";
    value(already, K) = 3.0;
    value(already, W) = 9.0;
    at(1, 224);
    frame.event_func_1729();
    EXPECT_EQ(value(blossom, K), 0.0);
    at(1, 225);
    frame.event_func_1729();
    EXPECT_EQ(value(blossom, K), 3.0);
    EXPECT_EQ(value(blossom, W), 4.0);
    EXPECT_EQ(value(already, W), 9.0) << "not set up again";
}

TEST_F(Ending, EveryFourthTickOnePrizeLeavesTheCounterPerIcon)
{
    // The level brings its own counter icons, so they are removed to make the number of icons
    // known. The clean-up inside the loop is needed because a destroyed icon stays in the list,
    // and the loop would otherwise never end.
    while (!frame.instances[TYPE_HUDPRIZE_211].empty()) {
        frame.instances[TYPE_HUDPRIZE_211].back->destroy();
        frame.clean_instances();
    }
    make(create_hudprize_211, 400, 20);
    make(create_hudprize_211, 300, 20);
    FrameObject *count = data(TYPE_HUDPRIZECOUNT_212);
    // B is the number of prizes still in the counter. One is left, so the first fourth tick
    // empties it and the next finds nothing to send.
    value(count, B) = 1.0;
    at(2, 182);
    frame.event_func_1732();
    EXPECT_TRUE(frame.instances[TYPE_PRIZE_210].empty()) << "not a fourth tick";
    // 184 is divisible by 4 and 182 is not. One prize leaves the counter, yet two objects fly, as
    // each icon sends its own.
    at(2, 184);
    frame.event_func_1732();
    ASSERT_EQ(frame.instances[TYPE_PRIZE_210].size(), 2u) << "one per icon";
    // The items of an instance list are numbered from 1, so with two prizes these are the first
    // and the last made.
    FrameObject *first = frame.instances[TYPE_PRIZE_210].items[1].obj;
    FrameObject *second = frame.instances[TYPE_PRIZE_210].items[2].obj;
    EXPECT_EQ(value(first, A), 3.0) << "the first made flies to a flower";
    EXPECT_EQ(first->layer->index, 0);
    EXPECT_NE(value(second, A), 3.0) << "the other keeps its start";
    EXPECT_EQ(value(count, B), 0.0);
    EXPECT_EQ(value(count, A), 0.0);
    at(2, 188);
    frame.event_func_1732();
    EXPECT_EQ(frame.instances[TYPE_PRIZE_210].size(), 2u) << "the counter is empty";
}

} // namespace
