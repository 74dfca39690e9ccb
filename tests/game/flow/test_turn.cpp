// A turn of level play in the fixture world, driven as the game drives it
// (the rules' "KS_update", the undo input's loop, a restart): the script
// globals it calls and in which order, written out by hand for a move and
// for an undo, in the main world and outside it; the sounds it plays; what
// it leaves on the units, the texts and the edges; a rule that leaves play
// mid-turn; and the instant restart. Loops of other parts are stood in for
// and only seen to start.
#include "game/loopharness.h"
#include "support/fixtureworld.h"

#include "base/recordedsounds.h"
#include "objects/ini.h"
#include "run.h"
#include "shaderparams.h"

#include <functional>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// What a move turn calls, step by step; "cursorcheck();" goes after
// "diceblock();" outside the main world.
const std::string MOVE_BEFORE_CURSOR =
    "doupdate();smallclear();setunitmap();code();"
    "updateeffecthistory();fallblock();doupdate();code();statusblock();domaprotation();"
    "conversion(true);fallblock();"
    "doupdate();code();"
    "levelblock();block();dolevelconversions();"
    "mapcursor_setonlevel(-1);"
    "doupdate();smallclear();setunitmap();"
    "code();findplayer(1);checkturnsound();"
    "effectblock();diceblock();";
// No semicolon at the end: this piece closes the expected string, and the tests compare the whole
// record for equality.
const std::string MOVE_AFTER_CURSOR =
    "shorteffectblock();groupcheck();destroylevel_do();"
    "update_cleanup();"
    "newundo();animate();cleanup();do_mod_hook(turn_end)";
// And an undo turn.
const std::string UNDO_BEFORE_CURSOR = "doupdate();smallclear();setunitmap();code();"
                                       "reseteffecthistory();statusblock(nil,true);"
                                       "doupdate();code();"
                                       "mapcursor_setonlevel(-1);"
                                       "doupdate();smallclear();setunitmap();"
                                       "code();findplayer(2);checkturnsound();"
                                       "effectblock();diceblock();";
// Shorter than the move's tail: an undo turn runs no shorteffectblock, groupcheck or
// destroylevel_do, stores no newundo step and calls no turn_end hook.
const std::string UNDO_AFTER_CURSOR = "update_cleanup();animate();cleanup()";

// Loops the turn starts; those of other parts are stood in for.
const std::vector<FastLoop> watched = {LOOP_UPDATE, LOOP_FUNNYUPDATE, LOOP_TRANSITION,
                                       LOOP_CLEAR,  LOOP_NEW,         LOOP_LOGCHECK};
// LOOP_UPDATE and LOOP_FUNNYUPDATE are watched but left out here, so their real bodies run. The
// last three loops are the reverse: stood in for but not watched, so started_loops() would not
// report them.
const FastLoop elsewhere[] = {LOOP_TRANSITION,        LOOP_CLEAR,   LOOP_NEW,
                              LOOP_LOGCHECK,          LOOP_CHANGES, LOOP_MAPCOMPLETECHECK,
                              LOOP_TUVO_MAP_HARDCODED};

// Installed as loop_hook by SetUp. True means the loop counts as handled here, so its own body
// does not run; false lets the turn's own loops through.
bool stand_in_elsewhere(Frames *, FastLoop loop)
{
    for (FastLoop l : elsewhere)
        if (l == loop)
            return true;
    return false;
}

// Stands in for a script-callable function: leaves level play, as a rule
// that ends the level would.
int leave_play(lua_State *)
{
    // Play is left in the middle of a script call, so the test can see how far the running step
    // gets before the turn notices.
    static_frames.group_play = 0;
    // No values are pushed for the calling script.
    return 0;
}

// The fixture shared by the tests below. The using lines make the harness members public in Turn,
// so that the rows' lambdas can reach them through a Turn &. Tests with several rows call TearDown
// and SetUp themselves to give a row a fresh frame.
class Turn : public LoopFrame
{
public:
    using LoopFrame::data;
    using LoopFrame::frame;
    using LoopFrame::set_groups;
    // Read by the pending sounds test, where a name that matches no sound must leave a message.
    LogCapture log;
    levelfiles::LevelWriter files{scripts.scratch};
    // The sounds known to the tests. "nosuchsound" is absent from the list, and one row depends on
    // that.
    RecordedSounds sounds{
        {"undo1", "undo2", "undo3", "undo4", "undo5", "restart", "move1", "move2"}};
    // Taken when the fixture is constructed, not in SetUp, so rows that set cross_seed and then
    // repeat SetUp cannot replace the value to restore.
    uint32_t saved_seed = cross_seed;
    // Pointers to objects of the current frame, in tile order. They are stale after TearDown and
    // are filled again by the next SetUp.
    std::vector<FrameObject *> units;

    // The order matters: the world files and the general values must be there before the level
    // loads, and the clearing of loop states and recorded calls must follow the load, or its
    // traces would be taken for the turn's.
    void SetUp() override
    {
        LoopFrame::SetUp();
        static_cast<INI *>(data(TYPE_INISAVE_72))
            ->load_file(scripts.scratch.file("save.txt"));
        fixtureworld::write(files);
        FrameObject *g = data(TYPE_DATAGENERAL_1);
        set_string(g, B, fixtureworld::WORLD);
        set_string(g, C, fixtureworld::LEVEL);
        set_string(g, H, "en");
        value(g, J) = 24.0;
        // No turn is pending at the start. An update loop started in this state does nothing, as
        // the test of turns without a kind shows.
        value(g, A) = 0.0;
        value(data(TYPE_DATASPRITE_252), C) = 1.0;
        // Draw mode 0 keeps the wobble loop from starting, so a plain move is expected to start
        // LOOP_UPDATE alone.
        value(data(TYPE_DATASPRITE_252), Q) = 0.0;
        value(data(TYPE_DATAEDITOR_194), O) = 0.0;
        // A starting value the scripts' cursor answer can be told from: it stays 5 in the main
        // world and becomes 7 where cursorcheck is asked.
        value(data(TYPE_DATAEDITOR2_241), J) = 5.0;
        // The fraction is there to tell truncation from rounding: 63.8 must give a channel volume
        // of 63, where rounding would give 64.
        value(data(TYPE_DATAGENERAL3_225), F) = 63.8; // the "sound" setting
        data(TYPE_GAMETOPLEFT_239)->set_x(100);
        data(TYPE_GAMETOPLEFT_239)->set_y(50);
        // The second argument is the play group. Tests that leave the play screen pass false there
        // and true as the third.
        set_groups(false, true, false);
        // Set before the level loads, because loading runs through start_loop too and may reach
        // loops of other parts.
        loop_hook = stand_in_elsewhere;
        sounds.reset();
        load_fixture_level();
        // Overwrites whatever the load left on the watched loops, so that started_loops() tells of
        // the turn under test and not of entering the level.
        for (FastLoop l : watched)
            frame.fast_loops[l] = LoopState{false, -5};
        // Comes last, so calls recorded during the load do not stand in front of the turn's. Tests
        // set their script answers after SetUp for the same reason.
        ScriptFixture::reset();
    }
    // Removes the global hook and puts the seed back before the base takes the frame down. In row
    // tests the first call undoes the SetUp made by the test framework, and the framework's own
    // TearDown ends the last row.
    void TearDown() override
    {
        loop_hook = nullptr;
        cross_seed = saved_seed;
        LoopFrame::TearDown();
    }

    // The fixture level "1level" loaded as entering it loads it: its three
    // tiles become one unit each (tile x 1, 2, 3 name the types).
    void load_fixture_level()
    {
        // Makes the scripted loadtile answer by tile number: 1 gives object000, 2 gives object001
        // and 3 gives object002. Without these answers the tiles would have no type to become.
        for (auto named : {std::make_pair(1, "object000"), std::make_pair(2, "object001"),
                           std::make_pair(3, "object002")})
            scripts.run("script_set_result_for('loadtile', '" +
                        std::to_string(named.first) + "', '" + named.second + "')");
        // Escaped twice: four backslashes here are two in the Lua source and one in the path the
        // script returns.
        scripts.run("script_set_result('getpath', 'Data\\\\Worlds\\\\tuvo\\\\')");
        frame.start_loop(LOOP_LOAD, 1);
        units.clear();
        // The types are visited in tile order, so units[0] to units[2] match tiles 1 to 3 and the
        // expected values can be written by index.
        for (int type : {TYPE_OBJECT000_3, TYPE_OBJECT001_21, TYPE_OBJECT002_5}) {
            ObjectList &list = frame.instances[type];
            // Starts at 1 because entry 0 is not one of the placed objects; the counters test
            // asserts that three units come out.
            for (size_t i = 1; i < list.items.size(); i++)
                units.push_back(list.items[i].obj);
        }
    }
    // The kind of turn pending: 0 for none, 1 after the rules ask for a move. A turn that runs to
    // its end puts it back to 0.
    double kind() { return value(data(TYPE_DATAGENERAL_1), A); }
    // Must come after SetUp, which writes the fixture's own world name into the same string.
    void set_world(const std::string &world)
    {
        set_string(data(TYPE_DATAGENERAL_1), B, world);
    }
    // Returns a reference, so a test can both fill a slot and read what the turn left in it. Slots
    // B and C hold the names of pending sounds.
    std::string &slot(Letter l)
    {
        return string_to_write(data(TYPE_DATAGENERAL2_153), l);
    }
    bool started(FastLoop l) { return started_once(frame, l); }
    std::vector<FastLoop> started_loops() { return started_once_among(frame, watched); }
    // A move as the rules make it.
    void move() { run_script("KS_update()"); }
    // An undo as the undo input starts it.
    void undo() { frame.start_loop(LOOP_UNDO, 1); }
    // Fails the test if the script raised an error dialog, and prints the dialogs' text. Without
    // the count, a broken script would show up only as missing calls further on.
    void run_script(const std::string &code)
    {
        const int before = scripts.dialog_count();
        scripts.run(code);
        EXPECT_EQ(scripts.dialog_count(), before) << read_whole_file(scripts.dialogs);
    }
};

// Compares the whole record, so an extra, missing or swapped call fails. The two rows differ in
// the world name alone.
TEST_F(Turn, AMoveCallsTheRulesInOrderAndEndsTheTurn)
{
    struct Row {
        const char *what;
        const char *world;
        std::string calls;
        double cursor;
    } rows[] = {
        {"in the main world", "tuvo", MOVE_BEFORE_CURSOR + MOVE_AFTER_CURSOR, 5.0},
        {"outside it the scripts' cursor is asked", "moss",
         MOVE_BEFORE_CURSOR + "cursorcheck();" + MOVE_AFTER_CURSOR, 7.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        set_world(row.world);
        // Set in both rows, so the main world's 5 shows that the answer was not asked for, not
        // that there was none. Outside it the first number, 7, ends up in J.
        ScriptFixture::set_numbers("cursorcheck", {7, 9});
        move();
        EXPECT_EQ(ScriptFixture::record(), row.calls);
        EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), J), row.cursor);
        EXPECT_EQ(kind(), 0.0);
        EXPECT_EQ(started_loops(), std::vector<FastLoop>{LOOP_UPDATE})
            << "no wobble in draw mode 0";
    }
}

// The six rows differ in what the undo script answers and in the world. The turn itself runs in
// all of them; the answer decides only whether a sound is drawn and played.
TEST_F(Turn, AnUndoCallsItsShorterListAndPlaysOneUndoSound)
{
    // Seed 2987456065 steps to 1310720000 = 20000 << 16: 20000 * 5 >> 15 is
    // 3, so the fourth undo sound.
    const uint32_t seed = 2987456065u, stepped = 1310720000u;
    struct Row {
        const char *what;
        const char *world;
        std::function<void()> result;
        const char *sound;
        // Equal to the starting seed in rows without a sound: a silent undo must not use up a
        // random draw, or later random choices would shift.
        uint32_t seed_after;
        int dialogs;
    } rows[] = {
        {"a move taken back", "tuvo", [] { ScriptFixture::set_numbers("undo", {1}); },
         "undo4", stepped, 0},
        {"outside the main world", "moss",
         [] { ScriptFixture::set_numbers("undo", {1}); }, "undo4", stepped, 0},
        {"nothing to take back", "tuvo", [] { ScriptFixture::set_numbers("undo", {0}); },
         "", seed, 0},
        {"no answer", "tuvo", [] {}, "", seed, 0},
        {"a true answer is no number 1", "tuvo",
         [] { ScriptFixture::set_result("undo", true, 1); }, "", seed, 0},
        {"the undo script fails", "tuvo", [] { ScriptFixture::set_error("undo"); }, "",
         seed, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        set_world(row.world);
        row.result();
        cross_seed = seed;
        const int dialogs = scripts.dialog_count();
        // Announces the dialog before the undo runs. Rows without a failure announce none.
        for (int n = 0; n < row.dialogs; n++)
            expect_dialog("undo failed");
        undo();
        const std::string cursor =
            std::string(row.world) == "tuvo" ? "" : "cursorcheck();";
        // The same list is expected when nothing was undone and when the script failed, so neither
        // cuts the turn short.
        EXPECT_EQ(ScriptFixture::record(),
                  "undo();" + UNDO_BEFORE_CURSOR + cursor + UNDO_AFTER_CURSOR);
        EXPECT_EQ(sounds.played(), row.sound);
        EXPECT_EQ(cross_seed, row.seed_after) << "one draw for one sound";
        // Rows without a sound leave the channel unchecked; the empty played() list already covers
        // them.
        if (*row.sound != '\0') {
            EXPECT_EQ(media.channels[2].sample_id,
                      unsigned(Media::get_sound_id(row.sound)))
                << "the first free channel";
            EXPECT_EQ(media.channels[2].volume, 63.0) << "the sound setting, truncated";
            EXPECT_EQ(media.channels[2].pan, 0.0);
        }
        EXPECT_EQ(kind(), 0.0);
        EXPECT_TRUE(started(LOOP_UPDATE));
        EXPECT_EQ(scripts.dialog_count(), dialogs + row.dialogs);
    }
}

TEST_F(Turn, AMoveStepsTheUnitCountersAndAnUndoLeavesThem)
{
    // An assert and not an expect, because the loops below index units up to 2.
    ASSERT_EQ(units.size(), 3u) << "one unit per tile of the fixture level";
    // An edge is a level object of another list: no counters of its own.
    FrameObject *edge = make(create_edge_75, 0, 0);
    struct Row {
        const char *what;
        std::function<void(Turn &)> turn;
        // A move takes S from 1 to 4 and lowers T by one without going below zero: 3 to 2, 1 to 0,
        // 0 to 0. An undo leaves both at their starting values.
        double s[3], t[3];
    } rows[] = {
        {"a move", [](Turn &t) { t.move(); }, {4, 4, 4}, {2, 0, 0}},
        {"an undo", [](Turn &t) { t.undo(); }, {1, 1, 1}, {3, 1, 0}},
    };
    // No fresh frame between these rows: the loop sets the counters and flags again by hand, and
    // the first turn has left no kind pending.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const double t_before[3] = {3, 1, 0};
        for (int n = 0; n < 3; n++) {
            val(units[n], S) = 1.0;
            val(units[n], T) = t_before[n];
            // Set on purpose, because both kinds of turn must clear flag 17, even the undo that
            // leaves the counters alone.
            set_flag(units[n], 17, true);
        }
        val(edge, S) = 1.0;
        val(edge, T) = 3.0;
        set_flag(edge, 17, true);
        row.turn(*this);
        for (int n = 0; n < 3; n++) {
            EXPECT_EQ(val(units[n], S), row.s[n]) << n;
            EXPECT_EQ(val(units[n], T), row.t[n]) << n;
            EXPECT_FALSE(flag(units[n], 17)) << n;
        }
        EXPECT_EQ(val(edge, S), 1.0);
        EXPECT_EQ(val(edge, T), 3.0);
        EXPECT_TRUE(flag(edge, 17));
        EXPECT_EQ(kind(), 0.0);
    }
}

// Covers the two slots in turn: their order, the name "silent", an unknown name, the moment in the
// turn when they are emptied, an undo turn, and an update off the play screen.
TEST_F(Turn, PendingSoundsPlayOnceAndTheirSlotsEmpty)
{
    struct Row {
        const char *what;
        const char *first, *second;
        const char *played;
        // Null where the row makes no claim about the log.
        const char *logged;
    } rows[] = {
        {"a sound in the first slot", "move2", "", "move2", nullptr},
        {"one in each", "move1", "move2", "move1,move2", nullptr},
        {"silent plays nothing", "silent", "move1", "move1", nullptr},
        {"both silent", "silent", "silent", "", nullptr},
        {"nothing pending", "", "", "", nullptr},
        {"a name of no sound", "nosuchsound", "", "", "invalid name: nosuchsound"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        slot(B) = row.first;
        slot(C) = row.second;
        move();
        EXPECT_EQ(sounds.played(), row.played);
        // Checked in every row: a silent or unknown name must be cleared as well, or it would come
        // up again next turn.
        EXPECT_EQ(slot(B), "");
        EXPECT_EQ(slot(C), "");
        if (row.logged != nullptr) {
            EXPECT_TRUE(log.contains(row.logged)) << log.text();
        }
    }
    // The rules pick the sound late in the turn; it has played, and its slot
    // is empty, before the effects are worked out.
    TearDown();
    SetUp();
    // A Lua expression that wraps the data object by its handle, so script code can write and read
    // the same slot the turn uses.
    const std::string holder =
        "kesh.newObject(" +
        ScriptFixture::lua_number(handle(data(TYPE_DATAGENERAL2_153))) + ")";
    // The originals are kept twice: as globals, so a later script can put them back, and as locals
    // for the wrappers to call. Calling them keeps the recording going. strings[3] is slot C,
    // counted from A as 1.
    run_script("saved_check, saved_effects = checkturnsound, effectblock\n"
               "local check, effects = checkturnsound, effectblock\n"
               "checkturnsound = function(...) check(...); " +
               holder + ".strings[3] = 'move2' end\n" +
               "effectblock = function(...) effects(...); slot_at_effects = " + holder +
               ".strings[3] end\n");
    move();
    EXPECT_EQ(sounds.played(), "move2");
    scripts.run("return slot_at_effects");
    EXPECT_EQ(LuaObject::get_str_return(1), "");
    // The wrappers hold this frame's handle, which names nothing once the
    // frame is made again.
    scripts.run("checkturnsound, effectblock = saved_check, saved_effects");
    // One sound: on the first free channel at the sound setting's volume.
    TearDown();
    SetUp();
    slot(C) = "move1";
    // No undo answer is set, so no undo sound joins in and the list is exactly "move1".
    undo();
    EXPECT_EQ(sounds.played(), "move1") << "an undo turn plays them too";
    EXPECT_EQ(media.channels[2].sample_id, unsigned(Media::get_sound_id("move1")));
    EXPECT_EQ(media.channels[2].volume, 63.0);
    // Off the play screen the slots wait.
    slot(B) = "move2";
    set_groups(false, false, true);
    // A kind is set by hand so that a turn is pending; being off the play screen is then the one
    // thing that holds it back.
    value(data(TYPE_DATAGENERAL_1), A) = 1.0;
    frame.start_loop(LOOP_UPDATE, 1);
    EXPECT_EQ(slot(B), "move2");
    EXPECT_EQ(sounds.plays("move2"), 0);
}

// The mark is the value 3, held in J for the intro letters and in N for the custom texts. The
// infinity marker is given no mark and goes all the same.
TEST_F(Turn, AnUndoTakesAwayTheMarkedTextsAndEveryInfinityMarker)
{
    struct Row {
        const char *what;
        std::function<void(Turn &)> turn;
        bool removed;
    } rows[] = {
        {"an undo", [](Turn &t) { t.undo(); }, true},
        {"a move", [](Turn &t) { t.move(); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        FrameObject *letter = make(create_levelintrotext_256, 0, 0);
        FrameObject *kept_letter = make(create_levelintrotext_256, 0, 0);
        FrameObject *text = make(create_hudcustomtext_319, 0, 0);
        FrameObject *kept_text = make(create_hudcustomtext_319, 0, 0);
        FrameObject *marker = make(create_specialinfinity_290, 0, 0);
        val(letter, J) = 3.0;
        val(kept_letter, J) = 2.0;
        val(kept_letter, N) = 3.0; // the other type's mark means nothing here
        val(text, N) = 3.0;
        val(kept_text, N) = 1.0;
        // The mirror of the kept letter: a 3 in J must not remove a custom text whose own N is 1.
        val(kept_text, J) = 3.0;
        row.turn(*this);
        EXPECT_EQ(alive(letter), !row.removed);
        EXPECT_EQ(alive(text), !row.removed);
        EXPECT_EQ(alive(marker), !row.removed);
        EXPECT_TRUE(alive(kept_letter));
        EXPECT_TRUE(alive(kept_text));
    }
}

// Crosses six edges with three draw modes. An edge gets shader values only if the mode is 1 and
// the edge itself qualifies.
TEST_F(Turn, TheWobbleTakesOnlyShownFlaggedEdgesInDrawModeOne)
{
    frame.layers[1].x = -20;
    // Layer 1 is shifted by -20, so x 30 shows at 10 and wobbles, while x 10 lands at -10 and does
    // not. On the unshifted layer 0 the point 0, 0 still counts as inside and y -1 does not.
    struct Edge {
        const char *what;
        double a;
        int x, y, layer;
        bool flag21;
        bool wobbles;
    } edges[] = {
        {"an edge on screen", 0, 30, 10, 1, true, true},
        {"at the frame's corner", 2, 0, 0, 0, true, true},
        {"value A 4", 4, 30, 10, 1, true, false},
        {"left of the frame once the layer's offset counts", 0, 10, 10, 1, true, false},
        {"above the frame", 0, 30, -1, 0, true, false},
        {"without flag 21", 0, 30, 10, 1, false, false},
    };
    struct Row {
        const char *what;
        double mode;
        bool runs;
    } rows[] = {
        {"draw mode 1", 1, true}, {"draw mode 0", 0, false}, {"draw mode 2", 2, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        // Set after SetUp, since the frame and its layers are made again for each row.
        frame.layers[1].x = -20;
        value(data(TYPE_DATASPRITE_252), Q) = row.mode;
        std::vector<FrameObject *> made;
        for (const Edge &e : edges) {
            FrameObject *edge = make(create_edge_75, e.x, e.y, e.layer);
            val(edge, A) = e.a;
            set_flag(edge, 21, e.flag21);
            // Eight numbers in the order of the parameter names below: the first goes to w1, the
            // last to hc2.
            set_string(edge, F, "1,2,3,4,5,6,7,8");
            made.push_back(edge);
        }
        move();
        // Whether the loop starts depends on the mode; which edges it touches is settled inside
        // it.
        EXPECT_EQ(started(LOOP_FUNNYUPDATE), row.runs);
        for (size_t n = 0; n < made.size(); n++) {
            SCOPED_TRACE(edges[n].what);
            const bool wobbles = row.runs && edges[n].wobbles;
            ShaderParameters *p = made[n]->shader_parameters;
            // Edges left out must have no parameters at all, not zeroed ones. As an assert it also
            // guards the reads through p below.
            ASSERT_EQ(p != nullptr, wobbles);
            if (!wobbles)
                continue;
            const char *names[8] = {"w1", "w2", "h1", "h2", "wc1", "wc2", "hc1", "hc2"};
            for (int k = 0; k < 8; k++)
                EXPECT_EQ(p->get(hash_shader_parameter(names[k])), k + 1.0) << names[k];
        }
    }
}

// Play ends inside fallblock, and the turn must stop at the next step: no conversion, no sounds
// and no counters stepped.
TEST_F(Turn, ARuleThatLeavesPlayEndsTheRestOfTheTurn)
{
    // Makes KS_getversion run leave_play instead, which gives the script a way to leave play from
    // within a rule.
    StandIn stand_in("KS_getversion", leave_play, &Frames::_lua_KS_getversion);
    for (FrameObject *u : units)
        val(u, S) = 1.0;
    // The recording version is called first, so fallblock still appears in the record before play
    // is left.
    scripts.run("local recorded = fallblock\n"
                "fallblock = function(...) recorded(...); KS_getversion() end\n");
    slot(B) = "move1";
    move();
    // The step that left play still makes its calls; nothing after it runs.
    EXPECT_EQ(ScriptFixture::record(),
              "doupdate();smallclear();setunitmap();code();"
              "updateeffecthistory();fallblock();doupdate();code();"
              "statusblock();domaprotation()");
    EXPECT_EQ(kind(), 1.0) << "the turn kind stays until a turn ends";
    EXPECT_EQ(sounds.played(), "");
    // The pending sound is neither played nor dropped, since the turn ended before the step that
    // empties the slots.
    EXPECT_EQ(slot(B), "move1");
    for (FrameObject *u : units)
        EXPECT_EQ(val(u, S), 1.0);
}

// A turn needs both a pending kind and the play screen. Each row lacks one of them and must leave
// calls, sounds and counters untouched.
TEST_F(Turn, NoTurnWithoutAKindOrOffThePlayScreen)
{
    struct Row {
        const char *what;
        std::function<void(Turn &)> given;
        std::function<void(Turn &)> start;
        double kind_after;
    } rows[] = {
        {"the turn by name with none pending", [](Turn &) {},
         [](Turn &t) { t.run_script("KS_loop('update', 1)"); }, 0.0},
        {"an undo off the play screen", [](Turn &t) { t.set_groups(false, false, true); },
         [](Turn &t) { t.undo(); }, 0.0},
        {"a move off the play screen",
         [](Turn &t) {
             // The kind is written directly and the loop started by hand, so the row tests the
             // update loop's own check. The kind stays 1 because no turn ended.
             t.set_groups(false, false, true);
             value(t.data(TYPE_DATAGENERAL_1), A) = 1.0;
         },
         [](Turn &t) { t.frame.start_loop(LOOP_UPDATE, 1); }, 1.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        // With this answer an undo that did run would play a sound, so the silence below means
        // something.
        ScriptFixture::set_numbers("undo", {1});
        for (FrameObject *u : units)
            val(u, S) = 1.0;
        row.given(*this);
        row.start(*this);
        // Empty even for the undo row: off the play screen the undo script itself is not called.
        EXPECT_EQ(ScriptFixture::record(), "");
        EXPECT_EQ(sounds.played(), "");
        EXPECT_EQ(kind(), row.kind_after);
        for (FrameObject *u : units)
            EXPECT_EQ(val(u, S), 1.0);
    }
}

// Whether asked for by the rules or by its loop, a restart leaves the same request on the general
// data and starts the transition. Off the play screen it changes nothing.
TEST_F(Turn, ARestartPostsItsRequestStartsTheTransitionAndPlaysItsSound)
{
    struct Row {
        const char *what;
        std::function<void(Turn &)> start;
        bool play;
        bool restarts;
    } rows[] = {
        {"the rules restart at once", [](Turn &t) { t.run_script("KS_restart(true)"); },
         true, true},
        {"the restart by its loop",
         [](Turn &t) { t.frame.start_loop(LOOP_RESTARTNOW, 1); }, true, true},
        {"off the play screen", [](Turn &t) { t.frame.start_loop(LOOP_RESTARTNOW, 1); },
         false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        FrameObject *g = data(TYPE_DATAGENERAL_1);
        // Zeroed first, so the values found afterwards can only come from the restart.
        value(g, S) = value(g, T) = value(g, X) = 0.0;
        set_flag(g, 6, false);
        // A value other than 0, because a restart must clear it and a refused one must leave it at
        // 2.
        value(data(TYPE_DATAGENERAL2_153), G) = 2.0;
        set_groups(false, row.play, !row.play);
        row.start(*this);
        // The request consists of flag 6 with S 1, T 3 and X 1. These are checked together, as a
        // partly written request would be as wrong as none.
        EXPECT_EQ(flag(g, 6), row.restarts);
        EXPECT_EQ(value(g, S), row.restarts ? 1.0 : 0.0);
        EXPECT_EQ(value(g, T), row.restarts ? 3.0 : 0.0);
        EXPECT_EQ(value(g, X), row.restarts ? 1.0 : 0.0);
        EXPECT_EQ(value(data(TYPE_DATAGENERAL2_153), G), row.restarts ? 0.0 : 2.0);
        EXPECT_EQ(sounds.played(), row.restarts ? "restart" : "");
        if (row.restarts) {
            EXPECT_EQ(media.channels[2].volume, 63.0);
            EXPECT_EQ(started_loops(), std::vector<FastLoop>{LOOP_TRANSITION})
                << "clearing and entering wait for the transition";
        } else {
            EXPECT_EQ(started_loops(), std::vector<FastLoop>{});
        }
        EXPECT_EQ(ScriptFixture::record(), "")
            << "the transition's own calls are its part's";
        // The transition is stood in for here, so nothing may have removed the units yet.
        for (FrameObject *u : units)
            EXPECT_TRUE(alive(u)) << "the level stays until the transition has run";
    }
}

} // namespace
