// Entering and leaving a level with the fixture world: the map enters its
// puzzle level, the level restarts and is left for the map again, and at
// each step the scripts hear the calls in order while the scene holds the
// objects of the level shown. Then what "clear" removes and resets, what
// "new" writes to the save slot and the play log, the play clocks as text
// and the ways out of the pause menu.
#include "game/loopharness.h"
#include "support/fixtureworld.h"
#include "support/levelfiles.h"

#include "imagecache.h"
#include "media.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/tilemap.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Loops of other parts of the game flow that these loops start: stood in
// for, each start noted.
const FastLoop stood_in[] = {LOOP_CHANGES,    LOOP_MAPCOMPLETECHECK, LOOP_TUVO_MAP_HARDCODED,
                             LOOP_UNDO,       LOOP_RESTARTNOW,       LOOP_LOGCHECK,
                             LOOP_WIN};
// Filled by stand_in in the order of the starts. It is global because the hook is a plain
// function; SetUp and forget_calls empty it, so it speaks for the step since then.
std::vector<FastLoop> stand_in_starts;

// Returning true tells the harness that the loop is taken care of, so its real body does not run.
// The frame pointer is unused, which is why the hooks in later tests may pass nullptr.
bool stand_in(Frames *, FastLoop loop)
{
    for (FastLoop l : stood_in)
        if (l == loop) {
            stand_in_starts.push_back(loop);
            return true;
        }
    return false;
}

// The globals that entering, building and leaving a level call; the level
// load's own calls are left to its tests.
const std::set<std::string> flow_globals = {
    "dotransition", "getlevelsurrounds", "sublevel",      "clearunits",   "clear",
    "setseedingtype", "resetlogrules",   "createobjectpalette", "code",   "mapcursor_load",
    "undostate",    "conversion",        "startblock",    "animate",      "cursorcheck",
    "unlocklevels", "hiddendata",        "mapcursor_hardset", "do_mod_hook", "dolog",
    "closemenu",    "changelevel",       "uplevel",       "handlecustomparent", "langtext",
    "decode_kesh2", "submenu"};

// The record is one text of calls joined by ";". It is split there, the name is what stands before
// "(", and calls of other globals are dropped: "clear();loadtile(1);code()" becomes
// "clear();code()". Order and repeats are kept, so a test can compare the whole text.
std::string flow_calls()
{
    std::stringstream all(ScriptFixture::record());
    std::string out;
    for (std::string call; std::getline(all, call, ';');)
        if (flow_globals.count(call.substr(0, call.find('('))) != 0)
            out += (out.empty() ? "" : ";") + call;
    return out;
}

// The calls of "new" on a level, the level load's aside.
const std::string NEW_CALLS = "clearunits();clear();setseedingtype(0);createobjectpalette();"
                              "code();mapcursor_load();undostate(false);conversion();"
                              "startblock();animate();clear();undostate(true);code();"
                              "cursorcheck();do_mod_hook(level_start)";

// The scripts' globals are recorders here: they note their calls and give back preset answers but
// change no game state. Where a real script would switch the level, a test has to write that state
// itself before it runs the next loop.
class LevelFlow : public LoopFrame
{
protected:
    LogCapture log;
    levelfiles::LevelWriter files{scripts.scratch};

    // The base comes first, since it sets up the frame and the data objects used below, and the
    // fixture world is written before the files are loaded from the same scratch folder.
    void SetUp() override
    {
        LoopFrame::SetUp();
        unload_cached_images();
        fixtureworld::write(files);
        save()->load_file(scripts.scratch.file("save.txt"));
        settings()->load_file(scripts.scratch.file("settings.txt"));
        level()->load_file(scripts.scratch.file("none.ld"));
        lang()->load_file(scripts.scratch.file("lang.txt"));
        // Inside SetUp this local hides the method gen(), which returns the same object.
        FrameObject *gen = data(TYPE_DATAGENERAL_1);
        value(gen, J) = 24.0;
        set_string(gen, B, fixtureworld::WORLD);
        set_string(gen, C, fixtureworld::MAP);
        set_string(gen, H, "en");
        set_string(gen, I, fixtureworld::WORLD);
        value(data(TYPE_DATASPRITE_252), C) = 1.0;
        value(data(TYPE_DATAEDITOR3_323), O) = 0.0;
        value(data(TYPE_DATAEDITOR_194), O) = 0.0;
        value(data(TYPE_DATAENDING_253), F) = 0.0;
        // -1 stands for no unit, so LOOP_ENTERLEVEL has no target until a test puts a handle here.
        value(data(TYPE_DATAVARS_55), A) = -1.0;
        for (Letter l : {B, C})
            value(data(TYPE_DATALOG_230), l) = 0.0;
        value(data(TYPE_DATAGENERAL4_259), W) = 0.0;
        data(TYPE_GAMETOPLEFT_239)->set_x(100);
        data(TYPE_GAMETOPLEFT_239)->set_y(50);
        // The order is editor, play, title, as in groups_are. Play has to be on: the build, enter,
        // timestamp and intro loops do nothing without it.
        set_groups(false, true, false);
        stand_in_starts.clear();
        loop_hook = stand_in;
    }
    void TearDown() override
    {
        loop_hook = nullptr;
        LoopFrame::TearDown();
    }
    // The cast is unchecked: the type constant has to be that of an INI object, here and in the
    // three below.
    INI *save() { return static_cast<INI *>(data(TYPE_INISAVE_72)); }
    INI *settings() { return static_cast<INI *>(data(TYPE_INISETTINGS_122)); }
    INI *level() { return static_cast<INI *>(data(TYPE_INILEVELS_159)); }
    INI *lang() { return static_cast<INI *>(data(TYPE_INILANG_270)); }
    FrameObject *gen() { return data(TYPE_DATAGENERAL_1); }
    FrameObject *gen2() { return data(TYPE_DATAGENERAL2_153); }
    FrameObject *gen3() { return data(TYPE_DATAGENERAL3_225); }

    // Forgets the calls so far; results set for the scripts stay.
    void forget_calls()
    {
        scripts.run("script_calls, script_args = {}, {}\n");
        stand_in_starts.clear();
    }
    // Runs one pass and then removes the destroyed objects, as the end of a tick would. A test
    // that must look at an object between the two calls start_loop itself.
    void run(FastLoop loop)
    {
        frame.start_loop(loop, 1);
        frame.clean_instances();
    }
    // The global answers text (and a second result) from now on, or only
    // for a first argument.
    void answer(const std::string &global, const std::string &text)
    {
        // Both texts are pasted into a Lua chunk between single quotes, so they must hold no
        // quote, backslash or line break.
        scripts.run("script_set_result('" + global + "', '" + text + "')");
    }
    void answer_for(const std::string &global, const std::string &arg,
                    const std::string &results)
    {
        // Unlike arg, results is pasted as Lua source and brings its own quotes, so it can give
        // several results: "'6,57,9', false" answers with a text and a boolean.
        scripts.run("script_set_result_for('" + global + "', '" + arg + "', " + results + ")");
    }
    // The pointers hold until the next clean_instances removes an object; after that they are good
    // for comparing at most.
    std::vector<FrameObject *> living(int type)
    {
        std::vector<FrameObject *> out;
        each(&frame, type, alive, [&](FrameObject *o) { out.push_back(o); });
        return out;
    }
    // How many living instances of type lie on layer.
    int on_layer(int type, int layer)
    {
        // Layers count from 0, so the third layer is 2. An object belongs to a layer when its
        // pointer is the address of that entry of frame.layers.
        int n = 0;
        for (FrameObject *o : living(type))
            n += o->layer == &frame.layers[size_t(layer)];
        return n;
    }
    // What the play events do once a transition has covered the screen:
    // clear, build the current level and, when entering, show its intro.
    void transition_covered(bool entering)
    {
        // LOOP_CLEAR calls the script's "clear" once on its own, before the calls LOOP_NEW makes.
        // That is why the tests expect "clear();" in front of NEW_CALLS.
        run(LOOP_CLEAR);
        run(LOOP_NEW);
        if (entering)
            run(LOOP_SHOWLEVELINTRO);
        value(gen(), R) = 0.0;
        // Entering and returning both set S to 1. Put back to 0 here, a 1 found in the next step
        // was set by that step's own loop.
        value(gen(), S) = 0.0;
    }
    // Looks at the starts since the last forget_calls, so a test that wants one step's starts has
    // to forget those of the step before.
    static bool started_elsewhere(FastLoop loop)
    {
        return std::find(stand_in_starts.begin(), stand_in_starts.end(), loop) !=
               stand_in_starts.end();
    }
    // Gives the text under which the recorder notes this object as an argument, for building
    // expected calls. The base's function needs its full name because this one hides it.
    std::string shown(FrameObject *obj) { return ScriptFixture::shown(handle(obj)); }
    bool groups_are(bool editor, bool play, bool title)
    {
        return bool(frame.group_editor) == editor && bool(frame.group_play) == play &&
               bool(frame.group_title) == title;
    }
};

// One chain of steps in which each relies on what the one before left: the current level in C, the
// transition values S and T, and the save. Steps cannot be moved or run alone.
TEST_F(LevelFlow, EnterRestartAndReturnToTheMap)
{
    // The level's tiles: tile 1 a box, tile 2 a key, tile 3 a rock.
    answer_for("loadtile", "1", "'object000'");
    answer_for("loadtile", "2", "'object000'");
    answer_for("loadtile", "3", "'object001'");
    // The intro decodes two texts, G first and then D, which are set just below. These answers
    // decide how many letters it makes: one for "1" and two for the name, three in all.
    answer_for("decode_kesh2", "fixture level", "'6,57,9', false");
    answer_for("decode_kesh2", "1", "'1', false");
    set_string(gen(), D, "fixture level");
    set_string(gen(), G, "1");

    // The map: built as any level.
    transition_covered(false);
    // An assert and not an expect, since the next line takes the first element.
    ASSERT_EQ(living(TYPE_LEVEL_85).size(), 1u);
    FrameObject *icon = living(TYPE_LEVEL_85)[0];
    EXPECT_EQ(string(icon, D), fixtureworld::LEVEL);
    EXPECT_EQ(on_layer(TYPE_LEVEL_85, 0), 1);
    EXPECT_EQ(living(TYPE_OBJECT000_3).size(), 0u);
    EXPECT_EQ(flow_calls(), "clear();" + NEW_CALLS);
    EXPECT_TRUE(groups_are(false, true, false));
    EXPECT_TRUE(started_elsewhere(LOOP_TUVO_MAP_HARDCODED));
    EXPECT_TRUE(started_elsewhere(LOOP_MAPCOMPLETECHECK)) << "a map level";

    // Enter the icon's level.
    forget_calls();
    // LOOP_ENTERLEVEL reads its target from this value, as the handle of a level object.
    value(data(TYPE_DATAVARS_55), A) = handle(icon);
    run(LOOP_ENTERLEVEL);
    EXPECT_EQ(flow_calls(), "getlevelsurrounds(" + shown(icon) + ");sublevel(1level,1,0);"
                            "dotransition()");
    EXPECT_EQ(value(gen(), S), 1.0);
    // T tells the transitions apart: 9 when a level is entered, 1 when it is left for the map. The
    // tests of refused calls rely on these two values.
    EXPECT_EQ(value(gen(), T), 9.0);
    EXPECT_EQ(value(gen3(), Y), 1.0);
    EXPECT_EQ(value(gen3(), S), 1.0);
    // "Previous" is the level being left, here the map. Once the map is built again after the win
    // it names the puzzle level.
    EXPECT_EQ(save()->get_string("tuvo", "Previous"), "106level");
    EXPECT_EQ(living(TYPE_LEVEL_85).size(), 1u) << "the map stays until the screen is covered";

    // The scripts' "sublevel" made the level current; the screen is covered.
    set_string(gen(), C, fixtureworld::LEVEL);
    forget_calls();
    transition_covered(true);
    EXPECT_TRUE(living(TYPE_LEVEL_85).empty());
    // Tiles 1 and 2 both load as object000 and tile 3 as object001, so the box and the key make
    // two of the first kind and the rock one of the second.
    EXPECT_EQ(on_layer(TYPE_OBJECT000_3, 0), 2);
    EXPECT_EQ(on_layer(TYPE_OBJECT001_21, 0), 1);
    // Top row "1", name row "6,57,9": one and two letters on the third layer.
    EXPECT_EQ(on_layer(TYPE_LEVELINTROTEXT_256, 2), 3);
    EXPECT_EQ(flow_calls(), "clear();" + NEW_CALLS +
                                ";decode_kesh2(1);decode_kesh2(fixture level);"
                                "submenu(levelintro)");
    // The mark comes from LOOP_NEW and not from the intro loop: NewWritesTheSlotAndThePlayLog
    // finds it after LOOP_NEW alone.
    EXPECT_EQ(save()->get_value_int("tuvo", "1level_intro", 0), 1);
    EXPECT_TRUE(groups_are(false, true, false));
    EXPECT_TRUE(started_elsewhere(LOOP_CHANGES));
    EXPECT_FALSE(started_elsewhere(LOOP_MAPCOMPLETECHECK)) << "a puzzle level";
    // Kept so that the restart can be shown to make new objects and not to reuse these.
    std::vector<FrameObject *> units = living(TYPE_OBJECT000_3);

    // An undo and a restart are their own loops; after the restart's
    // transition the level is built anew.
    forget_calls();
    // Not running and an index of -5 are values the script's call has to change, so running with
    // index 1 afterwards is its doing.
    frame.fast_loops[LOOP_UNDO] = LoopState{false, -5};
    scripts.run("KS_loop('undo', 1)\nKS_restart(true)");
    EXPECT_TRUE(frame.fast_loops[LOOP_UNDO].running);
    EXPECT_EQ(frame.fast_loops[LOOP_UNDO].index, 1);
    // Undo is missing here although stand_in knows it: KS_loop has so far just marked the loop as
    // running, while KS_restart has started its loop already.
    EXPECT_EQ(stand_in_starts, (std::vector<FastLoop>{LOOP_RESTARTNOW}));
    // The stood-in restart runs no code, so the transition's values are put in by hand.
    value(gen(), T) = 3.0;
    value(gen(), S) = 1.0;
    forget_calls();
    transition_covered(false);
    EXPECT_EQ(flow_calls(), "clear();" + NEW_CALLS);
    ASSERT_EQ(on_layer(TYPE_OBJECT000_3, 0), 2);
    for (FrameObject *old : units)
        for (FrameObject *now : living(TYPE_OBJECT000_3))
            EXPECT_NE(old, now) << "the restart makes the units again";
    EXPECT_EQ(on_layer(TYPE_OBJECT001_21, 0), 1);

    // Back to the map from the pause menu, after a win.
    forget_calls();
    // Both are needed for the return: with another menu open, or with H already 1,
    // LOOP_RETURNTOMAP does nothing. The loop sets H to 1 itself, which blocks a second return
    // during the transition.
    set_string(data(TYPE_DATAEDITOR_194), C, "pause");
    value(data(TYPE_DATAEDITOR2_241), H) = 0.0;
    answer("uplevel", fixtureworld::LEVEL);
    run(LOOP_RETURNTOMAP);
    EXPECT_EQ(flow_calls(),
              "dolog(end);closemenu();dotransition();uplevel();do_mod_hook(level_end)");
    EXPECT_EQ(value(gen(), T), 1.0);
    EXPECT_EQ(value(gen(), S), 1.0);
    EXPECT_EQ(value(gen(), O), 5.0);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), H), 1.0);
    // The answer of "uplevel" is stored as the level just left. The next build of the map looks
    // for the icon of that level to place the cursor.
    EXPECT_EQ(string(gen2(), A), fixtureworld::LEVEL);
    EXPECT_EQ(on_layer(TYPE_OBJECT000_3, 0), 2) << "the level stays until the screen is covered";

    // The stood-in "uplevel" does not switch levels, so the map is made current here.
    set_string(gen(), C, fixtureworld::MAP);
    set_string(data(TYPE_DATAEDITOR_194), C, "");
    // Stage 1 is the return after a win. The build that follows moves it on to 2, while the other
    // stages tested stay as they are.
    value(gen2(), R) = 1.0;
    value(gen2(), T) = 0.0;
    FrameObject *prizes = make(create_hudprizecount_212);
    FrameObject *clears = make(create_hudclearcount_275);
    // The save holds 3 prizes for the map and 5 in total. While the new one is still to come the
    // HUD shows one less of each, 2 and 4; the clears show their total of 2.
    save()->set_value_int("tuvo_prize", "106level", 3);
    save()->set_value_int("tuvo_prize", "total", 5);
    save()->set_value_int("tuvo_clears", "total", 2);
    forget_calls();
    transition_covered(false);
    EXPECT_TRUE(living(TYPE_OBJECT000_3).empty());
    EXPECT_TRUE(living(TYPE_OBJECT001_21).empty());
    ASSERT_EQ(on_layer(TYPE_LEVEL_85, 0), 1);
    // The map cursor goes to the icon of the level just left, at (3, 2).
    EXPECT_EQ(value(gen2(), R), 2.0);
    EXPECT_EQ(value(data(TYPE_DATAVARS_55), H), 3.0);
    EXPECT_EQ(value(data(TYPE_DATAVARS_55), I), 2.0);
    EXPECT_EQ(save()->get_string("tuvo", "Previous"), "1level");
    // The HUD counts the prize just won as still to come.
    EXPECT_EQ(value(prizes, C), 2.0);
    EXPECT_EQ(value(prizes, B), 4.0);
    EXPECT_EQ(value(clears, A), 2.0);
    // After a win two more calls, with the cursor's place (3, 2), come just before the level_start
    // hook. The expected text is therefore the usual one cut at its last hook call, with the two
    // calls and the hook put behind it.
    const std::string map_calls = "clear();" + NEW_CALLS;
    EXPECT_EQ(flow_calls(),
              map_calls.substr(0, map_calls.rfind(";do_mod_hook")) +
                  ";unlocklevels(3,2);hiddendata(3,2);do_mod_hook(level_start)");
    EXPECT_TRUE(groups_are(false, true, false));
}

// There are two gates. A target that is not a living level object stops the loop before any script
// call; a level without a usable map file stops it after "getlevelsurrounds" but before the
// transition.
TEST_F(LevelFlow, EnteringNeedsALivingUnitAndTheLevelsMapFile)
{
    FrameObject *to_level = make(create_level_85, 0, 0, 0);
    set_string(to_level, D, fixtureworld::LEVEL);
    FrameObject *nowhere = make(create_level_85, 0, 0, 0);
    set_string(nowhere, D, "9level");
    FrameObject *gone = make(create_level_85, 0, 0, 0);
    set_string(gone, D, fixtureworld::LEVEL);
    // Taken while the object still exists, so that the row tests a handle that was once good.
    const double gone_handle = handle(gone);
    gone->destroy();
    frame.clean_instances();
    FrameObject *not_a_unit = make(create_levelintrotext_256);
    // A map file outside the worlds folder is no level to enter.
    scripts.scratch.write("Data/outside.l", "not a level");
    FrameObject *escaping = make(create_level_85, 0, 0, 0);
    // With ".l" added this name leads to the file just written. The file exists, so the refusal
    // comes from where it lies.
    set_string(escaping, D, "..\\..\\outside");
    const struct {
        const char *what;
        double target;
        bool surrounds, entered;
    } cases[] = {
        {"a level on the map", handle(to_level), true, true},
        {"no map file", handle(nowhere), true, false},
        {"no unit (-1)", -1.0, false, false},
        {"no unit (0)", 0.0, false, false},
        {"a unit gone", gone_handle, false, false},
        {"no level object", handle(not_a_unit), false, false},
        {"a level outside the worlds", handle(escaping), true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        forget_calls();
        // Cleared for each row, or the 9 of the first row would make the later ones look entered.
        value(gen(), T) = 0.0;
        value(data(TYPE_DATAVARS_55), A) = c.target;
        run(LOOP_ENTERLEVEL);
        // find gives 0 when the call is the first one recorded and npos when it is missing, so
        // this checks its place too.
        EXPECT_EQ(flow_calls().find("getlevelsurrounds") == 0, c.surrounds) << flow_calls();
        EXPECT_EQ(value(gen(), T) == 9.0, c.entered);
        EXPECT_EQ(flow_calls().find("dotransition") != std::string::npos, c.entered);
    }
    EXPECT_TRUE(log.contains("enterlevel")) << log.text();
}

TEST_F(LevelFlow, ClearRemovesTheLevelAndResetsItsCounters)
{
    // Clear has to work whatever part of the game is shown, so no group is on.
    set_groups(false, false, false);
    answer_for("loadtile", "1", "'object000'");
    FrameObject *unit = make(create_object000_3, 0, 0, 0);
    FrameObject *icon = make(create_level_85, 0, 0, 0);
    FrameObject *letter = make(create_letter_49);
    FrameObject *edge = make(create_edge_75);
    FrameObject *bling = make(create_effectbling_171);
    FrameObject *intro[3];
    for (int j = 2; j <= 4; j++) {
        intro[j - 2] = make(create_levelintrotext_256, 0, 0, 2);
        // The letters get J 2, 3 and 4. Clear takes those from 3 up, so the first is left out of
        // the list of removed objects below.
        value(intro[j - 2], J) = j;
    }
    FrameObject *prize_hud = make(create_hudprize_211);
    prize_hud->set_visible(true);
    FrameObject *placer = make(create_editorlevelplacer_84, 5, 5, 1);
    frame.layers[1].x = 10;
    FrameObject *counter = make(create_hudprizecount_212);
    value(counter, E) = 4.0;
    value(gen(), C) = 3.0;
    value(gen2(), X) = 7.0;
    value(data(TYPE_DATAEDITOR4_352), R) = 2.0;
    TileMap *map = static_cast<TileMap *>(data(TYPE_TILEMAP_0));
    map->delete_all_layers();
    for (int l = 0; l < 3; l++) {
        map->add_layer(4, 4);
        map->set_current_layer(l);
        // The tile is set on each of the three layers in turn. It reads back as 2000, and an
        // emptied place as -1.
        map->set_tile(1, 1, 2, 0);
    }

    // Not through run: that would also clean the instances, and the icon's mark could no longer be
    // read.
    frame.start_loop(LOOP_CLEAR, 1);
    EXPECT_TRUE(flag(icon, REMOVAL_MARK)) << "icons are marked as they go";
    frame.clean_instances();
    // The pointers of removed objects are compared with the living ones and not followed, as the
    // objects may be gone.
    for (FrameObject *o : {unit, icon, letter, edge, bling, intro[1], intro[2]})
        for (int type : {TYPE_OBJECT000_3, TYPE_LEVEL_85, TYPE_LETTER_49, TYPE_EDGE_75,
                         TYPE_EFFECTBLING_171, TYPE_LEVELINTROTEXT_256})
            for (FrameObject *left : living(type))
                EXPECT_NE(left, o);
    ASSERT_EQ(living(TYPE_LEVELINTROTEXT_256).size(), 1u);
    EXPECT_EQ(value(living(TYPE_LEVELINTROTEXT_256)[0], J), 2.0) << "J below 3 stays";
    EXPECT_FALSE(prize_hud->flags & VISIBLE);
    EXPECT_EQ(frame_x(placer), -25);
    EXPECT_EQ(frame_y(placer), -77);
    EXPECT_EQ(value(counter, E), 0.0);
    EXPECT_EQ(value(gen(), C), 0.0);
    EXPECT_EQ(value(gen2(), X), 0.0);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR4_352), R), -1.0);
    EXPECT_EQ(map->get_tile(0, 1, 1), -1);
    EXPECT_EQ(map->get_tile(1, 1, 1), -1);
    EXPECT_EQ(map->get_tile(2, 1, 1), 2000) << "clear leaves the third layer";
    EXPECT_EQ(flow_calls(), "clear()") << "with every group off";
    frame.layers[1].x = 0;
}

TEST_F(LevelFlow, NewWritesTheSlotAndThePlayLog)
{
    set_string(gen(), C, fixtureworld::LEVEL);
    value(gen3(), D) = 1234.0;
    value(data(TYPE_DATAGENERAL4_259), N) = 56.75;
    FrameObject *log_data = data(TYPE_DATALOG_230);
    // Strings and values are separate slots under the same letters: string B is the "7" that opens
    // the log line, value B below is the replay switch.
    set_string(log_data, B, "7");
    value(log_data, D) = 500.0;
    // E is the global clock and D the level's. 90 ticks at 60 a second give the line's
    // "0:0:1.5:50"; the "0:0:0:0" after it shows that D was set from 500 to 0 before the line was
    // written.
    value(log_data, E) = 90.0;
    ListObject *lines = static_cast<ListObject *>(data(TYPE_LOGGINGNEW_368));
    const struct {
        const char *what;
        double logging, replay;
        const char *line; // "" for none
        bool reset_rules;
    } cases[] = {
        {"logging", 1, 0, "7,0:0:1.5:50,0:0:0:0,event,start,1level,", true},
        {"logging off", 0, 0, "", false},
        {"a replay", 1, 1, "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        lines->clear();
        // The rows share one save, so what the row before wrote has to go.
        save()->delete_group("tuvo");
        value(log_data, C) = c.logging;
        value(log_data, B) = c.replay;
        value(log_data, D) = 500.0;
        forget_calls();
        run(LOOP_NEW);
        if (*c.line == '\0') {
            EXPECT_EQ(lines->get_count(), 0);
        } else {
            ASSERT_EQ(lines->get_count(), 1);
            EXPECT_EQ(lines->get_line(0), c.line);
        }
        EXPECT_EQ(flow_calls().find("resetlogrules") != std::string::npos, c.reset_rules);
        EXPECT_EQ(save()->get_value_int("tuvo", "1level_intro", 0), 1);
        EXPECT_EQ(save()->get_value_int("tuvo", "time", 0), 1234);
        // The frames are cut and not rounded: 56.75 is saved as 56.
        EXPECT_EQ(save()->get_value_int("tuvo", "time_frames", 0), 56);
        // The mark belongs to the level being built; the map's stays unset.
        EXPECT_EQ(save()->get_value_int("tuvo", "106level_intro", 0), 0);
    }
}

// A level the editor plays (a test, the play before an upload) is in no
// slot of the player's: the save it opens in is left as it was. A single
// custom level is the player's own play.
TEST_F(LevelFlow, ALevelTheEditorPlaysCountsInNoSlot)
{
    set_string(gen(), C, fixtureworld::LEVEL);
    value(gen3(), D) = 1234.0;
    const struct {
        double kind; // value O of the editor holder
        bool counted;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // With the group gone, a row that writes nothing reads the defaults of 0, which is how an
        // uncounted play shows.
        save()->delete_group("tuvo");
        value(data(TYPE_DATAEDITOR_194), O) = c.kind;
        run(LOOP_NEW);
        EXPECT_EQ(save()->get_value_int("tuvo", "1level_intro", 0), c.counted ? 1 : 0);
        EXPECT_EQ(save()->get_value_int("tuvo", "time", 0), c.counted ? 1234 : 0);
    }
    value(data(TYPE_DATAEDITOR_194), O) = 0.0;
}

TEST_F(LevelFlow, TheMapReturnStagesOfNew)
{
    // The map's load makes its icon anew each time and sets the clear
    // count to the total, 4.
    FrameObject *clears = make(create_hudclearcount_275);
    save()->set_value_int("tuvo_clears", "total", 4);
    save()->set_value_int("tuvo_clears", "106level", 1);
    // The level just left, whose icon stage 6 hands to "mapcursor_hardset".
    set_string(gen2(), A, "1level");
    const struct {
        const char *what;
        double stage, clear_update;
        double count;
        bool hardset;
    } cases[] = {
        {"stage 5", 5, 0, 3, false},
        {"stage 6", 6, 0, 4, true},
        {"stage 2 with the clear update", 2, 1, 3, false},
        {"stage 2 without", 2, 0, 4, false},
        {"no stage", 0, 1, 4, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        forget_calls();
        value(gen2(), R) = c.stage;
        value(gen2(), T) = c.clear_update;
        // 9 is neither the total of 4 nor the 3 that holds back the newest clear, so either result
        // was written in this pass.
        value(clears, A) = 9.0;
        run(LOOP_NEW);
        ASSERT_EQ(living(TYPE_LEVEL_85).size(), 1u);
        // Built after the run, because the pass makes a new icon and the call names that one.
        const std::string hardset =
            "mapcursor_hardset(" + shown(living(TYPE_LEVEL_85)[0]) + ")";
        EXPECT_EQ(value(clears, A), c.count);
        EXPECT_EQ(flow_calls().find(hardset) != std::string::npos, c.hardset) << flow_calls();
        EXPECT_EQ(value(gen2(), R), c.stage) << "only a win's stage 1 moves on";
    }
}

TEST_F(LevelFlow, NewSilencesTheMusicChannelUnlessTheEndingPlays)
{
    // The media state is shared beyond this fixture, so the volume is kept and put back at the
    // end.
    const double saved = media.channels[0].volume;
    // The level load is stood in for as well, so what happens to the channel comes from LOOP_NEW
    // itself. Without the ending, volume and N both drop to 0; with it they keep 80 and 4.
    loop_hook = [](Frames *, FastLoop l) { return l == LOOP_LOAD || stand_in(nullptr, l); };
    const struct {
        double ending, volume, n;
    } cases[] = {{0, 0, 0}, {1, 80, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ending);
        media.channels[0].volume = 80.0;
        value(gen2(), N) = 4.0;
        value(data(TYPE_DATAENDING_253), F) = c.ending;
        run(LOOP_NEW);
        EXPECT_EQ(media.channels[0].volume, c.volume);
        EXPECT_EQ(value(gen2(), N), c.n);
    }
    media.channels[0].volume = saved;
}

TEST_F(LevelFlow, TheSeedingTypeIsTheLevelsElseTheSettings)
{
    settings()->set_value_int("settings", "seeding", 3);
    settings()->set_value("settings", "zoom", 2.0);
    const struct {
        const char *level_key; // null: no key
        // The settings say 3. A level's "0" is a choice of its own and does not fall back to them.
        const char *call;
    } cases[] = {{nullptr, "setseedingtype(3)"}, {"", "setseedingtype(3)"},
                 {"0", "setseedingtype(0)"},   {"5", "setseedingtype(5)"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level_key ? c.level_key : "none");
        // The level object is shared by the rows, so the key of the row before is removed first.
        level()->delete_item("general", "seeding");
        if (c.level_key)
            level()->set_string("general", "seeding", c.level_key);
        // The stood-in load leaves the level file as it is.
        frame.start_loop(LOOP_CLEAR, 1);
        forget_calls();
        loop_hook = [](Frames *, FastLoop l) { return l == LOOP_LOAD || stand_in(nullptr, l); };
        run(LOOP_NEW);
        loop_hook = stand_in;
        const std::string calls = flow_calls();
        EXPECT_NE(calls.find(std::string(";") + c.call + ";"), std::string::npos) << calls;
        // The first and the last place found are the same only when the call was made once.
        EXPECT_EQ(calls.find("setseedingtype"), calls.rfind("setseedingtype")) << "called once";
        EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), K), 2.0) << "the zoom setting";
    }
}

TEST_F(LevelFlow, OnlyClearActsWithThePlayGroupOff)
{
    FrameObject *icon = make(create_level_85, 0, 0, 0);
    set_string(icon, D, fixtureworld::LEVEL);
    // A good target, so nothing but the group can keep LOOP_ENTERLEVEL from acting.
    value(data(TYPE_DATAVARS_55), A) = handle(icon);
    FrameObject *log_data = data(TYPE_DATALOG_230);
    value(log_data, D) = 90.0;
    set_groups(true, false, true);
    for (FastLoop l : {LOOP_NEW, LOOP_ENTERLEVEL, LOOP_GETTIMESTAMP, LOOP_SHOWLEVELINTRO,
                       LOOP_LEVELINTRO}) {
        SCOPED_TRACE(loop_rows[l].name);
        forget_calls();
        run(l);
        // The whole record and not flow_calls, so a call of any recorded global would show.
        EXPECT_EQ(ScriptFixture::record(), "");
        EXPECT_TRUE(stand_in_starts.empty());
    }
    // The 90 ticks set above would have become "0:0:1.5:50" had the timestamp loop run.
    EXPECT_EQ(string(log_data, C), "");
    EXPECT_EQ(value(gen(), T), 0.0);
    // The load is not among the stood-in loops, so its own state is looked at.
    EXPECT_FALSE(frame.fast_loops[LOOP_LOAD].running);
    run(LOOP_TRANSITION);
    EXPECT_EQ(ScriptFixture::record(), "dotransition()") << "the transition has no gate";
}

TEST_F(LevelFlow, PlayClocksAsText)
{
    const struct {
        // 60 ticks make a second. The text is hours, minutes, seconds with their fraction, and
        // that fraction again in hundredths, cut: 7 ticks are 0.116666 s, shown as 0.11667 and 11.
        double ticks;
        const char *text;
    } cases[] = {
        {0, "0:0:0:0"},
        {90, "0:0:1.5:50"},
        {216000, "1:0:0:0"},
        // 3661.5 seconds: one hour, one minute, 1.5 seconds.
        {219690, "1:1:1.5:50"},
        // The seconds keep their fraction, to five places.
        {7, "0:0:0.11667:11"},
        {3599, "0:0:59.98333:98"},
    };
    FrameObject *log_data = data(TYPE_DATALOG_230);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ticks);
        value(log_data, D) = c.ticks;
        // The global clock runs 60 ticks ahead, so the check after the loop can tell the two texts
        // apart: 3599 + 60 = 3659 ticks, one minute and 0.98333 s.
        value(log_data, E) = c.ticks + 60.0;
        run(LOOP_GETTIMESTAMP);
        EXPECT_EQ(string(log_data, C), c.text);
    }
    EXPECT_EQ(string(log_data, D), "0:1:0.98333:98") << "the global clock, 3659 ticks";
}

TEST_F(LevelFlow, LeavingFromThePauseMenu)
{
    FrameObject *selector = last(&frame, TYPE_INTROSELECTOR_193);
    ASSERT_NE(selector, nullptr);
    const struct {
        const char *what, *menu, *world, *level, *customreturn;
        double done;
        // left is the answer of the global that chose where to go, so it shows which of the three
        // ways was taken. It is empty when the loop did nothing.
        const char *calls, *left;
    } cases[] = {
        {"to the parent", "pause", "tuvo", "1level", "", 0,
         "dolog(end);closemenu();dotransition();uplevel();do_mod_hook(level_end)", "up"},
        {"the main world's 200level", "pause", "tuvo", "200level", "", 0,
         "dolog(end);closemenu();dotransition();changelevel(106level)", "changed"},
        {"200level elsewhere", "pause", "pack", "200level", "", 0,
         "dolog(end);closemenu();dotransition();uplevel();do_mod_hook(level_end)", "up"},
        {"a custom return", "pause", "tuvo", "1level", "5level", 0,
         "dolog(end);closemenu();handlecustomparent(5level);dotransition();"
         "do_mod_hook(level_end)",
         "custom"},
        {"outside the pause menu", "levelintro", "tuvo", "1level", "", 0, "", ""},
        {"a second time", "pause", "tuvo", "1level", "", 1, "", ""},
    };
    answer("uplevel", "up");
    answer("changelevel", "changed");
    answer("handlecustomparent", "custom");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        forget_calls();
        set_string(data(TYPE_DATAEDITOR_194), C, c.menu);
        value(data(TYPE_DATAEDITOR2_241), H) = c.done;
        set_string(gen(), B, c.world);
        set_string(gen(), C, c.level);
        set_string(gen2(), A, "");
        level()->set_string("general", "customreturn", c.customreturn);
        save()->delete_group(c.world);
        value(gen(), O) = 0.0;
        value(gen(), T) = 0.0;
        // Values that leaving has to change: the selector goes back to 0 and is hidden, while a
        // refused call leaves it at 4 and in view.
        value(selector, A) = 4.0;
        selector->set_visible(true);
        run(LOOP_RETURNTOMAP);
        // Compared with the unfiltered record, so a script call too many fails the row too.
        EXPECT_EQ(ScriptFixture::record(), c.calls);
        EXPECT_EQ(string(gen2(), A), c.left);
        const bool left = *c.calls != '\0';
        EXPECT_EQ(value(gen(), T), left ? 1.0 : 0.0);
        EXPECT_EQ(value(gen(), O), left ? 5.0 : 0.0);
        EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), H), left ? 1.0 : c.done);
        EXPECT_EQ(value(selector, A), left ? 0.0 : 4.0);
        EXPECT_EQ(bool(selector->flags & VISIBLE), !left);
        // Of the three ways out, the one through "changelevel" writes "Previous" at once; the
        // others leave it unset here.
        EXPECT_EQ(save()->get_string(c.world, "Previous"),
                  std::string(c.left) == "changed" ? "changed" : "");
    }
}

} // namespace
