// The story sequences inside level play, through whole event passes: the
// level's title with its Unicode lines and letter sprites, and the all-done
// ending's pause, blob, particles, rising sprites and channel fades. The
// recording scripts stand in for the rules that drive the stages.
#include "base/recordedsounds.h"
#include "game/playpass.h"
#include "game/play/play.h"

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

// Clears the values that stage the title, the intro and the endings, so that a test sets only the
// ones its sequence reads. Intro and Ending below build on it.
class Story : public PlayPass
{
protected:
    void SetUp() override
    {
        PlayPass::SetUp();
        // These objects have all their letters cleared. On the ones that follow just the listed
        // letters go to 0 and the rest keep what PlayPass gave them.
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
        // The queue of text to draw outlives a test, so it is emptied on both sides of one.
        // Otherwise queued() would report text from the test before.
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
        // One entry per command, joined by bars: text, size, position and colour, then "centred"
        // and "wave" where they hold.
        std::string out;
        for (const DrawCommand &d : draw_commands) {
            out += (out.empty() ? "" : " | ") + d.text + " " + std::to_string(d.size) + " " +
                   std::to_string(d.x) + "," + std::to_string(d.y) + " rgb " +
                   std::to_string(d.r) + "," + std::to_string(d.g) + "," + std::to_string(d.b);
            out += d.centred ? " centred" : "";
            // A command without effects has a null pointer here, so it is tested before the type
            // is read.
            out += d.effects != nullptr && d.effects->type == TextEffects::WAVE ? " wave" : "";
        }
        return out;
    }
};

// ---- Level title ---------------------------------------------------------

TEST_F(Story, TitleLinesAreQueuedWavingOnlyWhereTheyNeedTheTrueTypeFont)
{
    set_string(data(TYPE_DATAEDITOR_194), C, "levelintro");
    set_string(gen(), G, "above");
    set_string(gen(), D, "Title");
    set_string(data(TYPE_DATAGENERAL4_259), A, "below");
    set_string(data(TYPE_DATAEDITOR2_241), F, "below from the editor");
    // While O is above 0 the title takes no closing input. A tick lowers it, and for that reason
    // the loop sets it again for each row.
    value(gen(), O) = 5.0; // the title stays open
    struct Row {
        const char *what;
        // "all" asks for the TrueType font on all three lines, while above, title and below ask
        // for one line each. The lock chooses where the line below comes from: the level's text
        // below 2, the editor's at 2.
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
        // Without this the lines of the row before would still be in the queue and be counted
        // again.
        draw_commands.clear();
        tick();
        EXPECT_EQ(queued(), r.queued);
        // The row that draws nothing says nothing about the layer, so the layer is checked only
        // where text was queued.
        if (!r.queued.empty()) {
            EXPECT_EQ(extension()->layer->index, 2) << "drawn above the level";
        }
    }
    // An empty line below draws nothing there.
    set_string(data(TYPE_DATAGENERAL4_259), A, "");
    // The lock at 0 selects the level's own line, which is now empty, and C still asks for it.
    // With the title switched off as well, the queue must stay empty.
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
    set_string(data(TYPE_DATAEDITOR_194), C, "levelintro");
    FrameObject *g3 = data(TYPE_DATAGENERAL3_225);
    const struct {
        const char *what;
        // The idle time has to be exactly 200. At 201 the title stays open, so the close happens
        // in one single tick of the timer.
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
        // The row before may have closed the title and left -5 in D and a running countdown in J,
        // so both start again from 0.
        value(gen(), D) = 0.0;
        value(g3, J) = 0.0;
        // The idle timer is counted up later in the pass; the title reads it first.
        value(g3, I) = r.idle;
        // Each row runs one tick and expects its call under number 0.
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
        // The letter goes before the next row makes its own.
        letter->destroy();
    }
}

TEST_F(Story, ALetterReleasedByItsCountdownShrinksAndGoesAtFifty)
{
    FrameObject *one = make(create_levelintrotext_256, 0, 0);
    FrameObject *two = make(create_levelintrotext_256, 0, 0);
    // The release happens on the step from 2 to 1. A countdown that starts at 1 has already passed
    // that step, so this letter just drops to 0 and stays.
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
    // G stands at 2 here. 47 more ticks bring it to 49, the last value at which the letter still
    // exists.
    for (int n = 0; n < 47; n++)
        tick();
    ASSERT_EQ(frame.instances[TYPE_LEVELINTROTEXT_256].size(), 2u);
    tick();
    // The letter that is left is the one that was never released.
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
    // K at 2 is the rising kind, so from here the icons spin upwards and fade.
    EXPECT_EQ(value(unit, K), 2.0);
    EXPECT_TRUE(flag(unit, 15));
    // H is drawn at random for each unit, so only its range is certain.
    EXPECT_GE(value(unit, H), -10.0);
    EXPECT_LE(value(unit, H), 10.0);
    // The script receives the handle of the ending's data object, and the call falls in tick 6,
    // the seventh.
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
    // G at 1 marks the blob as growing. The last part of the test shows that the loops do not run
    // without it.
    value(blob, G) = 1.0;
    const struct {
        // F comes out as 0, 5 and 8. The loop runs twice F, but at least ten times, so 0 and 5
        // both give 10 and only 8 gives more, 16.
        double i; // F after the step is I x 100 / 9600
        int runs;
    } rows[] = {{0.0, 10}, {480.0, 10}, {768.0, 16}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.i);
        value(blob, I) = r.i;
        frame.event_func_1711();
        // After a run the loop's index is left at the number of passes, which serves as the count
        // here.
        EXPECT_EQ(frame.fast_loops[LOOP_ENDING_DONE_PARTICLE].index, r.runs);
        EXPECT_EQ(frame.fast_loops[LOOP_ENDING_DONE_SUBBLOB].index, 24);
        EXPECT_DOUBLE_EQ(value(blob, I), r.i + 1.7);
    }
    value(blob, G) = 0.0;
    // The last row left 16 in the index. It is cleared by hand so that a loop that does not start
    // can be told from one that ran earlier.
    frame.fast_loops[LOOP_ENDING_DONE_PARTICLE].index = 0;
    frame.event_func_1711();
    EXPECT_EQ(frame.fast_loops[LOOP_ENDING_DONE_PARTICLE].index, 0) << "no growing blob";
}

TEST_F(Story, InPhaseThreeASpriteRisesEveryThirtyTicksAndSlowOnesBurst)
{
    heard = {"particles"};
    // Phase 3 is the one in which sprites rise. B is then set directly, as the ending's tick
    // within the phase.
    value(ending(), H) = 3.0;
    int made = 0;
    for (int b = 0; b < 91; b++) {
        value(ending(), B) = b;
        // The list is measured around each call, because the sprites made earlier stay in it.
        const size_t before = frame.instances[TYPE_CUSTOMSPRITE_222].size();
        frame.event_func_1717();
        made += int(frame.instances[TYPE_CUSTOMSPRITE_222].size() - before);
    }
    EXPECT_EQ(made, 4) << "at 0, 30, 60 and 90";
    FrameObject *s = data(TYPE_CUSTOMSPRITE_222);
    // A sprite starts one cell of 24 pixels below the 480-pixel screen, and its negative C carries
    // it up into view.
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
    // The burst only marks the sprite as destroyed. It leaves the list here, and four become
    // three.
    frame.clean_instances();
    EXPECT_EQ(frame.instances[TYPE_CUSTOMSPRITE_222].size(), 3u);
}

TEST_F(Story, ThePhasesFadeTheChannelsWithinTheMusicSetting)
{
    // 60 is the music setting, the ceiling for channels that fade in.
    value(data(TYPE_DATAGENERAL3_225), E) = 60.0;
    media.set_channel_volume(0, 50.0);
    media.set_channel_volume(1, 3.0);
    value(ending(), H) = 1.0;
    // Phase 1 takes 2 from each channel per call: 50 to 48 and 3 to 1. The second call would take
    // the 1 below zero, so it stops at 0.
    frame.event_func_1719();
    EXPECT_EQ(media.get_channel_volume(0), 48.0);
    EXPECT_EQ(media.get_channel_volume(1), 1.0);
    frame.event_func_1719();
    EXPECT_EQ(media.get_channel_volume(1), 0.0) << "stops at 0";
    value(ending(), H) = 3.0;
    // 70 calls are more than a rise from 0 to 60 takes, so the channel has to hold at the setting
    // for the rest.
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
    // D and E keep the exact position, and the frame gets it cut towards zero: 10.7 becomes 10 and
    // -3.2 becomes -3, not -4.
    value(p, D) = 10.7;
    value(p, E) = -3.2;
    value(p, F) = 0.0;
    value(p, K) = 0.0;
    // Turning, speed and placing are separate events and are run in the order of their numbers.
    // The angle falls by one from 0 and wraps to 359.
    frame.event_func_1703();
    frame.event_func_1705();
    frame.event_func_1707();
    EXPECT_FLOAT_EQ(p->get_angle(), 359.0f);
    EXPECT_EQ(value(p, H), 4.0);
    EXPECT_DOUBLE_EQ(value(p, K), 1.6);
    EXPECT_EQ(frame_x(p), 10);
    EXPECT_EQ(frame_y(p), -3);
    value(p, F) = 120.0;
    // D is moved to 50 so that a prize that was still being placed would show it. The frame
    // position staying at 10 proves that event 1706 took it out first.
    value(p, D) = 50.0;
    frame.event_func_1706();
    frame.event_func_1707();
    EXPECT_EQ(frame_x(p), 10) << "destroyed before it would move";
}

// ---- Intro ---------------------------------------------------------------

class Intro : public Story
{
protected:
    // The same save in two spellings. The INI code is given the backslash path, while the C file
    // calls need the plain slash.
    const std::string global_save = ScriptFixture::save_folder() + "\\tu.vo";
    const std::string global_file = ScriptFixture::save_folder() + "/tu.vo";
    const std::string slot = ScriptFixture::save_folder() + "\\0tu.vo";
    const std::string slot_file = ScriptFixture::save_folder() + "/0tu.vo";
    INI *save() { return static_cast<INI *>(data(TYPE_INISAVE_72)); }
    INI *settings() { return static_cast<INI *>(data(TYPE_INISETTINGS_122)); }

    void SetUp() override
    {
        Story::SetUp();
        // J, K and M give a room of 10 by 8 cells of 24 pixels, the box in which the scattered
        // units must land.
        value(gen(), J) = 24.0;
        value(gen(), K) = 10.0;
        value(gen(), M) = 8.0;
        value(data(TYPE_DATASPRITE_252), C) = 1.0;
        data(TYPE_GAMETOPLEFT_239)->set_x(100);
        data(TYPE_GAMETOPLEFT_239)->set_y(50);
        // B names the world in play. The move hint test swaps it for another world to show that
        // the hint then stays.
        set_string(gen(), B, "tuvo");
        set_string(gen(), I, "tuvo");
        for (const std::string &f : {global_file, slot_file})
            std::remove(f.c_str());
        // Removing the files is not enough. INI keeps what it has loaded in a cache, and a stale
        // copy would give the next test the old save.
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
    // kind goes into B and name into C, the strings by which the events pick text, hints and
    // blossoms. K at 0 makes it a plain unit.
    FrameObject *unit(const char *kind, const char *name = "")
    {
        FrameObject *u = make(create_object000_3, 0, 0);
        set_string(u, B, kind);
        set_string(u, C, name);
        value(u, K) = 0.0;
        return u;
    }
    // F is the press in this very tick and U the button being down. A real press sets both, and a
    // button kept down sets U alone.
    Controls pause(bool pressed, bool held)
    {
        Controls c;
        c[F] = pressed;
        c[U] = held;
        return c;
    }
};

TEST_F(Intro, TheLoadTickScattersTheUnitsInsideTheRoomAndHidesTextAndHints)
{
    heard = {"levelparticles", "dointro"};
    // The places are random, so twenty units are tried to make a place outside the room likely to
    // show.
    std::vector<FrameObject *> units;
    for (int n = 0; n < 20; n++)
        units.push_back(unit("object"));
    FrameObject *text = unit("text");
    FrameObject *hint = unit("object", "movehelp");
    FrameObject *letter = make(create_letter_49, 0, 0);
    set_string(letter, A, "InGame");
    // E is the intro's stage. The load tick, with L at 2, moves it from 1 to 2.
    value(ending(), E) = 1.0;
    value(gen(), L) = 2.0;
    tick();
    EXPECT_EQ(heard_so_far(),
              "0:levelparticles(soot) 0:dointro(" + ScriptFixture::shown(handle(ending())) + ")");
    EXPECT_EQ(value(ending(), E), 2.0);
    for (FrameObject *u : units) {
        // K at 3 is the floating kind.
        EXPECT_EQ(value(u, K), 3.0);
        // One cell in from each side of the 10 x 8 room at (100, 50); the
        // bob moves y by half a cell at most.
        EXPECT_GE(frame_x(u), 100 + 24);
        // In numbers, x lies between 124 and 316, and y between 62 and 230 with the bob included.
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
    // Once the load is over only dointro is called, so the soot is started a single time.
    value(gen(), L) = 0.0;
    tick();
    EXPECT_EQ(heard_so_far(), "1:dointro(" + ScriptFixture::shown(handle(ending())) + ")");
}

TEST_F(Intro, ATapShowsTheHoldMessageOnceAndAHoldOfTwoSecondsSkips)
{
    heard = {"langtext", "timedmessage", "updateallcolours"};
    value(ending(), E) = 3.0;
    // Sets what the recording script returns for langtext, so the message that follows carries
    // this text.
    scripts.run("script_results['langtext'] = table.pack('Hold to skip')");
    tick(pause(true, true));
    tick(pause(false, false));
    EXPECT_EQ(heard_so_far(), "0:langtext(intro_hold) 0:timedmessage(Hold to skip)");
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), Q), 0.0) << "released: back to 0";
    // This reply means that the language has no such text. The lookup is still made, but nothing
    // is shown.
    scripts.run("script_results['langtext'] = table.pack('not found')");
    tick(pause(true, true));
    EXPECT_EQ(heard_so_far(), "2:langtext(intro_hold)") << "no message without a text";
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), Q), 2.0) << "the press is seen held too";
    // Q is 2 after the press, so 117 held ticks make 119. The next one reaches 120 and skips the
    // intro.
    for (int n = 0; n < 117; n++)
        tick(pause(false, true));
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), Q), 119.0);
    EXPECT_EQ(value(ending(), E), 3.0) << "one tick short";
    tick(pause(false, true));
    EXPECT_EQ(value(ending(), E), 7.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), Q), 0.0);
    // Ticks 0 and 1 were the tap and tick 2 the new press. The 117 held ones end with 119, so the
    // skip falls in tick 120.
    EXPECT_EQ(heard_so_far(), "120:updateallcolours()");
    tick(pause(false, true));
    EXPECT_EQ(heard_so_far(), "") << "the skip acts once";
}

TEST_F(Intro, ASkipFromTheFirstStartMarksTheSaveOtherwiseLeavesItAlone)
{
    // J at 1 is the very first start. Both cases begin from the same save, so that writing and
    // leaving alone can be compared.
    for (double first : {1.0, 0.0}) {
        SCOPED_TRACE(first);
        TearDown();
        SetUp();
        // The file is written in the scratch folder and then moved to where the save is looked
        // for. It already holds firsttime=0, so a changed value can be told from a missing one.
        scripts.scratch.write("before.vo", "[tuvo]\nfirsttime=0\n");
        std::rename(scripts.scratch.file("before.vo").c_str(), global_file.c_str());
        const std::string before = read_whole_file(global_file);
        // The slot is opened before the skip. The marks go into the global save, so the object has
        // to end up back on this file.
        save()->load_file(slot);
        value(ending(), E) = 2.0;
        value(ending(), J) = first;
        // One held tick short of the 120 that skip, so the single tick below does it.
        value(data(TYPE_DATAGENERAL4_259), Q) = 119.0;
        tick(pause(false, true));
        EXPECT_EQ(value(ending(), E), 7.0);
        EXPECT_EQ(value(ending(), J), 0.0);
        // INI changes wait in memory. They have to be written out before the file itself is read
        // below.
        INI::save_pending();
        if (first == 1.0) {
            // A separate INI object is filled from the file's text, so the check sees what is on
            // disk and not the cached copy.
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

TEST_F(Intro, TheSkipReadsTheVolumesAgainAndAMissingOneKeepsItsVolume)
{
    settings()->set_value_int("settings", "music", 40);
    // The item is deleted, not set to 0. A missing volume must not be read as 0, so F keeps its 70
    // while the music goes from 90 to 40.
    settings()->delete_item("settings", "sound");
    value(data(TYPE_DATAGENERAL3_225), E) = 90.0;
    value(data(TYPE_DATAGENERAL3_225), F) = 70.0;
    value(ending(), E) = 2.0;
    value(data(TYPE_DATAGENERAL4_259), Q) = 119.0;
    tick(pause(false, true));
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), E), 40.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), F), 70.0) << "not muted";
}

TEST_F(Intro, StageSevenSettlesTheUnitsAndPopsUpOneHiddenHintEveryTwentyTicks)
{
    heard = {"particles"};
    FrameObject *u = unit("object");
    // The unit starts afloat, as the scattering leaves it, so that its return to K = 0 can be
    // seen.
    value(u, K) = 3.0;
    std::vector<FrameObject *> icons;
    for (int n = 0; n < 3; n++) {
        // All three icons sit two cells right of and one below the top-left corner, which is the
        // 2,1 in the particles call.
        icons.push_back(make(create_controlicon_254, 100 + 48, 50 + 24));
        icons.back()->set_visible(false);
    }
    value(ending(), E) = 7.0;
    // The units are settled in the first tick of the stage, before any hint pops up.
    value(ending(), B) = 1.0;
    frame.event_func_1764();
    frame.event_func_1765();
    EXPECT_EQ(value(u, K), 0.0);
    EXPECT_EQ(value(u, V), -10.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), T), 1.0);
    int shown_icons = 0;
    // 60 and 80 are multiples of twenty; 45, 50 and 70 are not. Each hit shows one hidden icon, so
    // one of the three is still hidden at the end.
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

TEST_F(Intro, ArtTextIsClearedOnceAndTheNewestTextWritten)
{
    heard = {"clearletters", "writetext"};
    FrameObject *older = make(create_secretart_287, 0, 0);
    FrameObject *newer = make(create_secretart_287, 0, 0);
    set_string(older, A, "old art");
    set_string(newer, A, "new art");
    tick();
    EXPECT_EQ(heard_so_far(), "0:clearletters(arttext) 0:writetext(new art,0,12,12,arttext,false,3)");
    // B remembers the text last handled. It is set on the older object too, although only the
    // newer text was written, so neither counts as changed in the next tick.
    EXPECT_EQ(string(older, B), "old art");
    EXPECT_EQ(string(newer, B), "new art");
    tick();
    EXPECT_EQ(heard_so_far(), "");
}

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
        // A row may have hidden the hint, so it is shown again before the next one.
        hint->set_visible(true);
        set_string(gen(), B, r.world);
        set_string(gen(), C, r.level);
        frame.event_func_1781();
        EXPECT_EQ(shown(hint), !r.hidden);
    }
}

TEST_F(Intro, FlatModeRemovesFinishedUnitsAndShaderMarks)
{
    FrameObject *done = unit("object");
    value(done, A) = 4.0;
    FrameObject *marked = unit("object");
    value(marked, A) = 1.0;
    set_flag(marked, 20, true);
    marked->set_shader(73);
    // The first round runs in the 3-D view, where neither event may touch the units. The same
    // calls are then made with Q at 0.
    value(data(TYPE_DATASPRITE_252), Q) = 1.0;
    frame.event_func_1784();
    frame.event_func_1785();
    EXPECT_TRUE(alive(done)) << "not in the 3-D view";
    value(data(TYPE_DATASPRITE_252), Q) = 0.0;
    frame.event_func_1784();
    frame.event_func_1785();
    EXPECT_FALSE(alive(done));
    // Effect 0 means that the shader is gone, and flag 20, its mark, goes with it.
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
        // C at 3 is the ending's own mode. The map cursor test uses the same value to show that
        // the cursor does not idle here.
        value(gen(), C) = 3.0;
        value(gen(), T) = 0.0;
        // The file is removed before the test as well as after it, since a run that broke off
        // could have left one behind.
        std::remove(scripts.scratch.file("Data/endingflowers.txt").c_str());
    }
    void TearDown() override
    {
        std::remove(scripts.scratch.file("Data/endingflowers.txt").c_str());
        Story::TearDown();
    }
    void at(double stage, double b)
    {
        // A is the ending's stage and B the tick within it. The tests jump straight to a moment
        // and do not run the hundreds of ticks before it.
        value(ending(), A) = stage;
        value(ending(), B) = b;
    }
    int flower_runs()
    {
        // The index starts at -1 so that two cases stay apart: 0 means the loop was started with
        // no lines, -1 that it was not started at all.
        frame.fast_loops[LOOP_ENDINGFLOWERS] = LoopState{false, -1};
        frame.event_func_1733();
        return frame.fast_loops[LOOP_ENDINGFLOWERS].index;
    }
};

TEST_F(Ending, TheScriptIsCalledEveryTickButNotDuringATransitionUnlessAllowed)
{
    heard = {"ending"};
    const std::string h = ScriptFixture::shown(handle(ending()));
    at(1, 0);
    tick();
    // S at 1 is a running transition, which leaves the call of tick 1 out. Y at 1 then allows the
    // calls although S is still set.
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
    // Same file, same count: the lines are read into a fresh list and not added to those of the
    // run before.
    EXPECT_EQ(flower_runs(), 3) << "read again, never doubled";
    EXPECT_FALSE(log.contains("only the first"));
    std::string many;
    // 5000 lines are well over the limit. The loop stops at 2000 and the log names both numbers,
    // while the short file above logs nothing.
    for (int n = 0; n < 5000; n++)
        many += std::to_string(n) + ",1\n";
    scripts.scratch.write("Data/endingflowers.txt", many);
    EXPECT_EQ(flower_runs(), 2000);
    EXPECT_TRUE(log.contains("5000 lines, only the first 2000 are used")) << log.text();
    at(3, 6);
    EXPECT_EQ(flower_runs(), -1) << "only in the tick B = 5";
}

TEST_F(Ending, ChannelsFadeTickByTickWithinTheMusicSetting)
{
    for (double music : {0.0, 60.0}) {
        SCOPED_TRACE(music);
        value(data(TYPE_DATAGENERAL3_225), E) = music;
        media.set_channel_volume(2, 0.0);
        // From tick 205 the channel rises by 3 a call and meets the setting of 60 after twenty
        // calls. The other five must not push it further.
        at(1, 205);
        std::vector<double> seen;
        for (int n = 0; n < 25; n++) {
            frame.event_func_1727();
            seen.push_back(media.get_channel_volume(2));
        }
        EXPECT_EQ(seen[0], std::min(music, 3.0));
        EXPECT_EQ(seen[1], std::min(music, 6.0));
        EXPECT_EQ(seen[24], music) << "held at the music setting";
        // From tick 271 the channel falls by 1 a call. With the music at 0 the result has to stay
        // 0, hence the max.
        at(2, 271);
        frame.event_func_1728();
        EXPECT_EQ(media.get_channel_volume(2), std::max(0.0, music - 1.0));
        // A transition of kind 1 fades the loop fast, down to 0.
        value(data(TYPE_DATAGENERAL3_225), S) = 1.0;
        value(gen(), T) = 1.0;
        // Eleven calls must bring 59 down to 0, so the step has to be larger than 5, faster than
        // the plain fade.
        for (int n = 0; n < 11; n++)
            frame.event_func_1750();
        EXPECT_EQ(media.get_channel_volume(2), 0.0);
        // The transition is ended again, or the second music setting would start in the middle of
        // one.
        value(data(TYPE_DATAGENERAL3_225), S) = 0.0;
        value(gen(), T) = 0.0;
    }
}

TEST_F(Ending, BlossomsStartFloatingOnceAtTwoHundredTwentyFive)
{
    FrameObject *blossom = make(create_object000_3, 0, 0);
    set_string(blossom, C, "blossom");
    value(blossom, K) = 0.0;
    value(blossom, D) = 4.0;
    FrameObject *already = make(create_object000_3, 0, 0);
    set_string(already, C, "blossom");
    value(already, K) = 3.0;
    // The unit already floats, so the 9 in W would be overwritten if the event set it up again.
    // The other one gets W from its D, 4.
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
    // The fixture's own counter icons are removed to leave exactly the two made below. destroy()
    // only marks an icon, so without the cleaning the list would never get empty.
    while (!frame.instances[TYPE_HUDPRIZE_211].empty()) {
        frame.instances[TYPE_HUDPRIZE_211].back->destroy();
        frame.clean_instances();
    }
    make(create_hudprize_211, 400, 20);
    make(create_hudprize_211, 300, 20);
    FrameObject *count = data(TYPE_HUDPRIZECOUNT_212);
    // One prize is left in the counter, so the next fourth tick uses it up.
    value(count, B) = 1.0;
    // 182 leaves a remainder of 2 when divided by 4; 184 and 188 divide evenly.
    at(2, 182);
    frame.event_func_1732();
    EXPECT_TRUE(frame.instances[TYPE_PRIZE_210].empty()) << "not a fourth tick";
    at(2, 184);
    frame.event_func_1732();
    ASSERT_EQ(frame.instances[TYPE_PRIZE_210].size(), 2u) << "one per icon";
    // The object lists count from 1, so items[1] is the prize made first.
    FrameObject *first = frame.instances[TYPE_PRIZE_210].items[1].obj;
    FrameObject *second = frame.instances[TYPE_PRIZE_210].items[2].obj;
    EXPECT_EQ(value(first, A), 3.0) << "the first made flies to a flower";
    EXPECT_EQ(first->layer->index, 0);
    EXPECT_NE(value(second, A), 3.0) << "the other keeps its start";
    // Two prizes were made, one per icon, but the counter went down by one.
    EXPECT_EQ(value(count, B), 0.0);
    EXPECT_EQ(value(count, A), 0.0);
    at(2, 188);
    frame.event_func_1732();
    EXPECT_EQ(frame.instances[TYPE_PRIZE_210].size(), 2u) << "the counter is empty";
}

// ---- Map cursor idle -----------------------------------------------------

TEST_F(Story, TheMapCursorIdlesEveryTickOfInGamePlayWhileItsFlagIsOne)
{
    heard = {"mapcursor_idle"};
    const struct {
        const char *what;
        double flag, mode;
        const char *menu;
        bool called;
    } rows[] = {
        {"in game", 1, 0, "ingame", true},
        {"flag 0", 0, 0, "ingame", false},
        {"flag 2", 2, 0, "ingame", false},
        {"the ending's mode", 1, 3, "ingame", false},
        {"a menu open", 1, 0, "pause", false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        value(data(TYPE_DATAEDITOR2_241), J) = r.flag;
        value(gen(), C) = r.mode;
        set_string(data(TYPE_DATAEDITOR_194), C, r.menu);
        tick();
        // tick() has already moved the number on, so the call carries the one before it.
        EXPECT_EQ(heard_so_far(),
                  r.called ? std::to_string(tick_number - 1) + ":mapcursor_idle()" : "");
    }
}

// ---- All-done ending: shed blobs and its particles -----------------------

TEST_F(Story, ShedBlobsShrinkEachTickAndGoBelowTheirThreshold)
{
    auto blob = [&](double alive_flag, double f, double i) {
        Active *b = static_cast<Active *>(make(create_endingdonesubblob_284));
        value(b, A) = alive_flag;
        value(b, F) = f;
        value(b, I) = i;
        value(b, K) = 0.0;
        return b;
    };
    Active *at_threshold = blob(1, 0.5, 0.5);
    Active *above = blob(1, 0.5, 0.2475);
    // A scale of -1 checks the floor for drawing. The threshold of -5 lies lower still, so the
    // blob is not removed.
    Active *tiny = blob(1, -1.0, -5.0);
    Active *resting = blob(0, 0.5, 0.5);
    frame.event_func_1712();
    frame.event_func_1713();
    EXPECT_FLOAT_EQ(at_threshold->x_scale, 0.5f);
    // The old F of 0.5 is what was drawn, and F is lowered by 0.005 after that. K is then 0.5 -
    // 0.495, above 0, so the blob goes.
    EXPECT_DOUBLE_EQ(value(at_threshold, F), 0.495);
    EXPECT_NEAR(value(at_threshold, K), 0.005, 1e-12);
    EXPECT_FALSE(alive(at_threshold)) << "fell below its threshold";
    EXPECT_TRUE(alive(above));
    EXPECT_NEAR(value(above, K), 0.2475 - 0.495, 1e-12);
    EXPECT_FLOAT_EQ(tiny->x_scale, 0.001f) << "never below a thousandth";
    EXPECT_TRUE(alive(tiny));
    EXPECT_FLOAT_EQ(resting->x_scale, 1.0f) << "not alive: left alone";
    EXPECT_EQ(value(resting, F), 0.5);
    EXPECT_TRUE(alive(resting));
    // Its scale falls by 0.005 a pass; it goes in the pass that takes F
    // below I (0.5 - 51 x 0.005 = 0.245).
    int ticks = 1;
    while (alive(above) && ticks < 100) {
        frame.event_func_1712();
        frame.event_func_1713();
        ticks++;
    }
    EXPECT_EQ(ticks, 51);
}

TEST_F(Story, AllDoneParticlesTurnAgeAndGoWhenFinishedOrFarOffScreen)
{
    const struct {
        const char *what, *tag;
        int x, y;
        // Age matters only far off the screen: a particle that starts at 9 is removed and one at 8
        // is kept. A finished animation removes one of any age, even 0.
        double age;
        bool finished, stays;
    } rows[] = {
        {"on screen", "allisdone", 427, 240, 20, false, true},
        {"its animation finished", "allisdone", 427, 240, 0, true, false},
        {"far left, old enough", "allisdone", -200, 240, 9, false, false},
        {"far left, too young", "allisdone", -200, 240, 8, false, true},
        {"near the left edge, inside the margin", "allisdone", 12, 240, 20, false, true},
        {"far right", "allisdone", 854 + 200, 240, 20, false, false},
        {"far below", "allisdone", 427, 480 + 200, 20, false, false},
        {"far above", "allisdone", 427, -200, 20, false, false},
        {"another kind, finished and far off", "soot", -200, 240, 20, true, true},
    };
    std::vector<Active *> made;
    for (const auto &r : rows) {
        Active *p = static_cast<Active *>(make(create_levelparticle_224, r.x, r.y));
        set_string(p, A, r.tag);
        value(p, G) = r.age;
        if (r.finished)
            p->finished_animation = 0;
        made.push_back(p);
    }
    frame.event_func_1714();
    frame.event_func_1715();
    frame.event_func_1716();
    for (size_t n = 0; n < made.size(); n++) {
        SCOPED_TRACE(rows[n].what);
        EXPECT_EQ(alive(made[n]), rows[n].stays);
        const bool ours = std::string(rows[n].tag) == "allisdone";
        // Removed particles are still checked here, since the lists are not cleaned and their
        // values can be read. They were turned by 10 degrees and aged by one like those that stay.
        EXPECT_FLOAT_EQ(made[n]->get_angle(), ours ? 10.0f : 0.0f);
        EXPECT_EQ(value(made[n], G), rows[n].age + (ours ? 1.0 : 0.0));
    }
}

// ---- The channels of both endings ----------------------------------------

TEST_F(Story, TheEndingsStartTheirLoopsAndFadeChannelsByStageAndTick)
{
    RecordedSounds sounds({"wind", "noise", "ending_reverse_tuvo_loop"});
    // The setting of 60 caps the fades in the table. A step of 3 from 59 therefore gives 60, not
    // 62.
    value(data(TYPE_DATAGENERAL3_225), E) = 60.0;
    using Event = void (Frames::*)();
    const int wind = Media::get_sound_id("wind"), noise = Media::get_sound_id("noise"),
              loop = Media::get_sound_id("ending_reverse_tuvo_loop");
    // The ids are checked first because the table uses 0 for no sample, and a lookup that gave 0
    // would make the played column meaningless.
    ASSERT_EQ(wind, 136);
    ASSERT_EQ(noise, 36);
    ASSERT_EQ(loop, 133);
    const struct Row {
        const char *what;
        Event event;
        Letter stage_value; // H for the all-done phases, A for the ending's stages
        double stage, b;
        double before[3], after[3];
        int played[3]; // the sample each channel was given, 0 none
    } rows[] = {
        {"all-done: wind at 20 of phase 2", &Frames::event_func_1720, H, 2, 20,
         {50, 10, 40}, {0, 10, 40}, {0, wind, 0}},
        {"all-done: no wind at 21", &Frames::event_func_1720, H, 2, 21,
         {50, 10, 40}, {50, 10, 40}, {0, 0, 0}},
        {"all-done: wind fades in before 200", &Frames::event_func_1721, H, 2, 199,
         {50, 10, 40}, {50, 11, 40}, {0, 0, 0}},
        {"all-done: up to the music setting", &Frames::event_func_1721, H, 2, 0,
         {50, 60, 40}, {50, 60, 40}, {0, 0, 0}},
        {"all-done: not from 200", &Frames::event_func_1721, H, 2, 200,
         {50, 10, 40}, {50, 10, 40}, {0, 0, 0}},
        {"all-done: both fade out after 450, not below 0", &Frames::event_func_1722, H, 2, 451,
         {50, 0.5, 40}, {49, 0, 40}, {0, 0, 0}},
        {"all-done: not at 450", &Frames::event_func_1722, H, 2, 450,
         {50, 10, 40}, {50, 10, 40}, {0, 0, 0}},
        {"all-done: noise at 1 of phase 3", &Frames::event_func_1723, H, 3, 1,
         {50, 10, 40}, {50, 10, 40}, {0, noise, 0}},
        {"all-done: no noise at 2", &Frames::event_func_1723, H, 3, 2,
         {50, 10, 40}, {50, 10, 40}, {0, 0, 0}},
        {"all-done: no noise in phase 2", &Frames::event_func_1723, H, 2, 1,
         {50, 10, 40}, {50, 10, 40}, {0, 0, 0}},
        {"ending: its loop starts silent at 204", &Frames::event_func_1726, A, 1, 204,
         {50, 10, 40}, {50, 10, 0}, {0, 0, loop}},
        {"ending: not at 205", &Frames::event_func_1726, A, 1, 205,
         {50, 10, 40}, {50, 10, 40}, {0, 0, 0}},
        {"ending: wind in stage 3 once channel 1 is silent", &Frames::event_func_1744, A, 3, 0,
         {50, 0, 40}, {0, 0, 40}, {0, wind, 0}},
        {"ending: not while channel 1 sounds", &Frames::event_func_1744, A, 3, 0,
         {50, 1, 40}, {50, 1, 40}, {0, 0, 0}},
        {"ending: stage 4 silences the ambience", &Frames::event_func_1745, A, 4, 0,
         {50, 5, 40}, {50, 0, 40}, {0, 0, 0}},
        {"ending: stage 3 keeps it", &Frames::event_func_1745, A, 3, 0,
         {50, 5, 40}, {50, 5, 40}, {0, 0, 0}},
        {"ending: wind fades in by 3 before 750", &Frames::event_func_1746, A, 3, 749,
         {50, 10, 40}, {50, 13, 40}, {0, 0, 0}},
        {"ending: up to the music setting", &Frames::event_func_1746, A, 3, 0,
         {50, 59, 40}, {50, 60, 40}, {0, 0, 0}},
        {"ending: not from 750", &Frames::event_func_1746, A, 3, 750,
         {50, 10, 40}, {50, 10, 40}, {0, 0, 0}},
        {"ending: music and wind fade out after 1080", &Frames::event_func_1747, A, 3, 1081,
         {50, 10, 40}, {49, 9, 40}, {0, 0, 0}},
        {"ending: not at 1080", &Frames::event_func_1747, A, 3, 1080,
         {50, 10, 40}, {50, 10, 40}, {0, 0, 0}},
        {"ending: stage 4 brings the music back", &Frames::event_func_1748, A, 4, 0,
         {10, 0, 40}, {11, 0, 40}, {0, 0, 0}},
        {"ending: up to the music setting", &Frames::event_func_1748, A, 4, 0,
         {60, 0, 40}, {60, 0, 40}, {0, 0, 0}},
        {"ending: not in stage 3", &Frames::event_func_1748, A, 3, 0,
         {10, 0, 40}, {10, 0, 40}, {0, 0, 0}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        sounds.reset();
        for (int c = 0; c < 3; c++)
            media.set_channel_volume(c, r.before[c]);
        // Both stage letters are cleared before the row sets its own. A stage left over from the
        // other ending could let an event run for the wrong reason.
        value(ending(), A) = 0.0;
        value(ending(), H) = 0.0;
        value(ending(), r.stage_value) = r.stage;
        value(ending(), B) = r.b;
        (frame.*r.event)();
        // All three channels are compared, not just the one the row is about, so an event that
        // touches a neighbour's volume or sample is noticed.
        for (int c = 0; c < 3; c++) {
            EXPECT_EQ(media.get_channel_volume(c), r.after[c]) << "channel " << c;
            EXPECT_EQ(int(media.channels[c].sample_id), r.played[c]) << "channel " << c;
        }
    }
}

// ---- Ending: sprouts, sparkles, the title and the credits ----------------

TEST_F(Ending, SproutsCountDownFromTwoHundredThenShowAndGrow)
{
    auto sprout = [&](double growing, double wait) {
        Active *s = static_cast<Active *>(make(create_endingsprout_280));
        // A at 1 marks a sprout that is growing, and B is the number of ticks it still waits.
        value(s, A) = growing;
        value(s, B) = wait;
        s->set_scale(0.5f, 0);
        s->set_visible(false);
        return s;
    };
    Active *waiting = sprout(0, 3);
    Active *growing = sprout(1, 0);
    // In sheet order, as a pass runs them.
    auto pass = [&](double stage, double b) {
        at(stage, b);
        frame.event_func_1734();
        frame.event_func_1736();
        frame.event_func_1737();
    };
    pass(3, 199);
    EXPECT_EQ(value(waiting, B), 3.0) << "not before 200";
    EXPECT_FLOAT_EQ(growing->x_scale, 0.55f) << "a tenth of the way to full size";
    pass(2, 300);
    EXPECT_EQ(value(waiting, B), 3.0) << "only in stage 3";
    pass(3, 200);
    EXPECT_EQ(value(waiting, B), 2.0);
    EXPECT_FALSE(shown(waiting));
    pass(3, 201);
    // The countdown goes from 2 to 1, and at 1 the sprout is shown, marked as growing and has its
    // counter cleared, all in one pass.
    EXPECT_EQ(value(waiting, B), 0.0) << "shown as it reached 1";
    EXPECT_EQ(value(waiting, A), 1.0);
    EXPECT_TRUE(shown(waiting));
    EXPECT_FLOAT_EQ(waiting->x_scale, 0.5f) << "grows from the next pass";
    // Growth does not depend on the stage: a sprout that has begun goes on, while the countdown
    // needs stage 3.
    pass(0, 0);
    EXPECT_FLOAT_EQ(waiting->x_scale, 0.55f) << "whatever the stage";
    EXPECT_FALSE(shown(growing)) << "a growing sprout is shown only by its countdown";
}

TEST_F(Ending, TheEndingFlowersSparkleFromFortyToOneHundredTwenty)
{
    FrameObject *older = make(create_flowercenter_267, 100, 60, 0);
    FrameObject *newer = make(create_flowercenter_267, 200, 80, 0);
    FrameObject *other = make(create_flowercenter_267, 300, 90, 0);
    set_string(older, B, "endingflower");
    set_string(newer, B, "endingflower");
    // Same object type with a different tag, so this flower must add no sparkle and the count
    // stays at 2.
    set_string(other, B, "flower");
    // These two odd values are there to be recognised when they are copied into the sparkle.
    value(newer, D) = 17.0;
    value(newer, E) = 23.0;
    const struct {
        const char *what;
        double stage, b, w;
        size_t made;
    } rows[] = {
        {"39", 3, 39, 0, 0},   {"40", 3, 40, 0, 2},         {"120", 3, 120, 0, 2},
        {"121", 3, 121, 0, 0}, {"W set", 3, 80, 1, 0},      {"stage 2", 2, 80, 0, 0},
    };
    ObjectList &effects = frame.instances[TYPE_EFFECTUNLOCK_106];
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        at(r.stage, r.b);
        value(gen(), W) = r.w;
        // Sparkles from earlier rows stay in the list, so each row compares the size before and
        // after its call.
        const size_t before = effects.size();
        frame.event_func_1735();
        ASSERT_EQ(effects.size() - before, r.made);
        if (r.made == 0)
            continue;
        // The one made first, for the newest flower, gets the sparkle's values.
        FrameObject *first = effects.items[before + 1].obj;
        FrameObject *second = effects.items[before + 2].obj;
        EXPECT_EQ(frame_x(first), 200);
        EXPECT_EQ(frame_x(second), 100);
        EXPECT_EQ(value(first, A), 2.0);
        EXPECT_EQ(value(first, D), 17.0);
        EXPECT_EQ(value(first, E), 23.0);
        EXPECT_GE(value(first, B), -30.0);
        EXPECT_LE(value(first, B), 30.0);
        EXPECT_GE(value(first, C), -30.0);
        EXPECT_LE(value(first, C), 30.0);
        EXPECT_EQ(first->layer->index, 1);
        EXPECT_EQ(second->layer->index, 0) << "the others stay in the flower's layer";
        EXPECT_NE(value(second, A), 2.0);
        BaseColor want = palette_pixel(2, 4);
        EXPECT_EQ(first->blend_color.r, want.r);
        EXPECT_EQ(first->blend_color.g, want.g);
        EXPECT_EQ(first->blend_color.b, want.b);
    }
}

TEST_F(Ending, TheTitleSettlesAfterItsFirstAnimationAndComesToTheFront)
{
    Active *title = static_cast<Active *>(make(create_endingtheend_279));
    Active *back = static_cast<Active *>(make(create_endingtheendback_281));
    Active *playing = static_cast<Active *>(make(create_endingtheend_279));
    // The title and its back have finished animation 0. The third object is left playing to show
    // that it is not switched early.
    title->finished_animation = 0;
    back->finished_animation = 0;
    frame.event_func_1738();
    frame.event_func_1741();
    EXPECT_EQ(title->forced_animation, title->get_animation(12));
    EXPECT_EQ(back->forced_animation, back->get_animation(12));
    // 255 is the value of an object on which no animation is forced.
    EXPECT_EQ(playing->forced_animation, 255) << "still in its first animation";

    value(title, O) = 0.0;
    value(playing, O) = -1.0;
    // Made last, the filler starts in front of both titles. They can only get ahead of it if the
    // events move them.
    FrameObject *filler = make(create_endingtheendback_281);
    LayerInstances &ring = title->layer->instances;
    at(3, 801);
    frame.event_func_1739();
    frame.event_func_1740();
    EXPECT_EQ(ring.front(), filler) << "after 800 the order stays";
    // 800 is the last tick in which the order is changed, one less than in the check above.
    at(3, 800);
    frame.event_func_1739();
    frame.event_func_1740();
    // The lower O ends up in front, so the object with -1 stands before the one with 0, although
    // it was made later and the filler later still.
    EXPECT_EQ(ring.front(), playing) << "O = -1 in front";
    EXPECT_EQ(ring.front()->prev, title) << "then O = 0";
}

TEST_F(Ending, TheCreditsRollInStagesFiveAndSixAndStageThreeHidesTheCounters)
{
    FrameObject *credits = make(create_endingcredits_286);
    const struct {
        double stage, g, b, c;
    } rows[] = {{5, 1, 0, -7}, {6, 1, 0, 0}, {4, 0, 9, 3}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.stage);
        // 9 and 3 are values the events do not set, so a stage that leaves the credits alone can
        // be told from one that writes 0.
        value(credits, G) = 0.0;
        value(credits, B) = 9.0;
        value(credits, C) = 3.0;
        at(r.stage, 0);
        frame.event_func_1742();
        frame.event_func_1749();
        EXPECT_EQ(value(credits, G), r.g);
        EXPECT_EQ(value(credits, B), r.b);
        EXPECT_EQ(value(credits, C), r.c);
    }
    // The counters vanish in two ways: the icons lose their visible flag, while the number objects
    // have E set to 0.
    const int icons[] = {TYPE_HUDPRIZE_211, TYPE_HUDPRIZECOUNTSLASH_217, TYPE_HUDCLEAR_274,
                         TYPE_HUDBONUS_276};
    const int counts[] = {TYPE_HUDPRIZECOUNT_212, TYPE_HUDPRIZECOUNTNEEDED_216,
                          TYPE_HUDCLEARCOUNT_275, TYPE_HUDBONUSCOUNT_277};
    // Stage 3 alone is not enough. In mode 0 the same call must leave the counters as they are.
    for (double mode : {0.0, 3.0}) {
        SCOPED_TRACE(mode);
        for (int t : icons)
            data(t)->set_visible(true);
        for (int t : counts)
            value(data(t), E) = 1.0;
        value(gen(), C) = mode;
        at(3, 0);
        frame.event_func_1743();
        for (int t : icons)
            EXPECT_EQ(bool(data(t)->flags & VISIBLE), mode != 3.0) << t;
        for (int t : counts)
            EXPECT_EQ(value(data(t), E), mode == 3.0 ? 0.0 : 1.0) << t;
    }
}

// ---- Intro: the soot's end and the stage 7 reveal ------------------------

TEST_F(Intro, StageSixFadesTheSootAndClearsItAtOneHundred)
{
    Active *soot = static_cast<Active *>(make(create_levelparticle_224));
    Active *faint = static_cast<Active *>(make(create_levelparticle_224));
    soot->set_scale(0.5f, 0);
    // Less than one fade step of 0.01 is left on this one, so a plain subtraction would turn its
    // scale negative.
    faint->set_scale(0.005f, 0);
    value(ending(), E) = 5.0;
    value(ending(), B) = 100.0;
    frame.event_func_1762();
    frame.event_func_1763();
    EXPECT_FLOAT_EQ(soot->x_scale, 0.5f) << "not before stage 6";
    EXPECT_TRUE(alive(soot));
    value(ending(), E) = 6.0;
    // Fading works throughout stage 6, but removal waits for tick 100, so at 99 the particle is
    // smaller and still there.
    value(ending(), B) = 99.0;
    frame.event_func_1762();
    frame.event_func_1763();
    EXPECT_FLOAT_EQ(soot->x_scale, 0.49f);
    EXPECT_EQ(faint->x_scale, 0.0f) << "never below 0";
    EXPECT_TRUE(alive(soot));
    value(ending(), B) = 100.0;
    frame.event_func_1763();
    EXPECT_FALSE(alive(soot));
    EXPECT_FALSE(alive(faint));
}

TEST_F(Intro, AtOneFortyTheMoveHintSparklesAndTheInGameTextComesBack)
{
    // One of the five whooshes is picked at random, so the test asks only whether any was played.
    RecordedSounds whooshes(
        {"whoosh_quiet1", "whoosh_quiet2", "whoosh_quiet3", "whoosh_quiet4", "whoosh_quiet5"});
    FrameObject *letter = make(create_letter_49);
    set_string(letter, A, "InGame");
    // A letter of another text, which must stay hidden when the in-game ones return.
    FrameObject *stray = make(create_letter_49);
    set_string(stray, A, "Menu");
    FrameObject *text = make(create_hudcustomtext_319);
    set_string(text, B, "InGame");
    const struct {
        const char *what;
        double truetype, b;
        bool hint;
        bool letters;
        // C of the custom text after the call. It drops from 1 to 0 when the text is drawn with
        // the TrueType font, and the letter sprites then stay hidden.
        double text_c;
        const char *particles;
    } rows[] = {
        {"letter sprites", 0, 140, true, true, 1, "particles(hot,4,2,10,{0,3})"},
        {"TrueType text", 1, 140, true, false, 0, "particles(hot,4,2,10,{0,3})"},
        {"no move hint", 0, 140, false, true, 1, ""},
        {"not yet", 0, 139, true, false, 1, ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        FrameObject *hint = nullptr;
        if (r.hint) {
            hint = unit("object", "movehelp");
            // The hint's cell (4, 2) is where the particles must appear, as the 4,2 in the
            // expected call.
            value(hint, D) = 4.0;
            value(hint, E) = 2.0;
        }
        letter->set_visible(false);
        stray->set_visible(false);
        value(text, C) = 1.0;
        whooshes.reset();
        value(data(TYPE_DATAGENERAL4_259), W) = r.truetype;
        value(ending(), E) = 7.0;
        value(ending(), B) = r.b;
        forget_calls();
        frame.event_func_1767();
        frame.event_func_1768();
        frame.event_func_1769();
        const std::string calls = ScriptFixture::record();
        if (*r.particles != '\0') {
            EXPECT_NE(calls.find(r.particles), std::string::npos) << calls;
        } else {
            EXPECT_EQ(calls.find("particles("), std::string::npos) << calls;
        }
        // Sound and sparkle belong together: without a hint, or a tick too early, neither may
        // happen.
        EXPECT_EQ(whooshes.played().empty(), *r.particles == '\0') << whooshes.played();
        EXPECT_EQ(shown(letter), r.letters);
        EXPECT_FALSE(shown(stray));
        EXPECT_EQ(value(text, C), r.text_c);
        if (hint != nullptr) {
            // The hint is taken out at once, because a later row tests what happens when none
            // exists.
            hint->destroy();
            frame.clean_instances();
        }
    }
}

TEST_F(Intro, OnlyTheMobileBuildOpensItsNoteAtOneHundredTwentyOfStageSeven)
{
    heard = {"submenu"};
    FrameObject *editor2 = data(TYPE_DATAEDITOR2_241);
    FrameObject *editor4 = data(TYPE_DATAEDITOR4_352);
    const struct {
        const char *flavour;
        double stage, b;
        bool opens;
    } rows[] = {
        {"m", 7, 120, true}, {"release", 7, 120, false}, {"m", 7, 121, false}, {"m", 6, 120, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.flavour) + " " + std::to_string(r.stage) + " " +
                     std::to_string(r.b));
        set_string(gen(), F, r.flavour);
        value(ending(), E) = r.stage;
        value(ending(), B) = r.b;
        // The four letters start with values the event does not write, so both outcomes can be
        // seen: changed when the note opens, untouched otherwise.
        value(editor2, Y) = 5.0;
        value(editor2, B) = 3.0;
        value(editor2, C) = 2.0;
        value(editor4, C) = 4.0;
        forget_calls();
        frame.event_func_1779();
        // The event is called directly and not through tick(), so the call is looked up in the raw
        // record.
        EXPECT_EQ(ScriptFixture::record().find("submenu(mobile_tuto1)") != std::string::npos,
                  r.opens)
            << ScriptFixture::record();
        EXPECT_EQ(value(editor2, Y), r.opens ? 854.0 : 5.0);
        EXPECT_EQ(value(editor2, B), r.opens ? 0.0 : 3.0);
        EXPECT_EQ(value(editor2, C), r.opens ? 0.0 : 2.0);
        EXPECT_EQ(value(editor4, C), r.opens ? 0.0 : 4.0);
    }
    set_string(gen(), F, "release");
}

} // namespace
