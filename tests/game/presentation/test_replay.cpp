// Replaying a play log: the log named in the settings is opened, its sessions
// are played one after another from the one the settings name, and each
// step hands the next entry to "command" or ends the session, undoes or
// restarts; after the last session the first comes again. A damaged log
// stops the replay with a log line, and a log's name never leaves the log
// folder. The loops of other parts that the replay starts stand in here.
#include "game/loopharness.h"

#include "generated/frame1_1.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/listext.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Runs parallel to stood_in_names: a loop and its name share an index, so an entry added to one
// array must be added at the same place in the other.
const FastLoop stood_in[] = {LOOP_LOADGAME, LOOP_HIDETITLE,  LOOP_CLEAR,
                             LOOP_NEW,      LOOP_TRANSITION, LOOP_UNDO};
const char *const stood_in_names[] = {"loadgame", "hidetitle",  "clear",
                                      "new",      "transition", "undo"};

// Kept outside the fixture because stand_in is a free function with no fixture to reach. It
// outlives a test, so SetUp empties it.
std::vector<std::string> started;

// Called for a loop about to start. Returning true claims the loop, which is then just noted in
// started; returning false lets it run for real, as the playback loops under test must.
bool stand_in(Frames *, FastLoop loop)
{
    for (size_t i = 0; i < std::size(stood_in); i++)
        if (stood_in[i] == loop) {
            started.push_back(stood_in_names[i]);
            return true;
        }
    return false;
}

std::string joined(const std::vector<std::string> &names)
{
    std::string out;
    for (const std::string &n : names)
        out += (out.empty() ? "" : ",") + n;
    return out;
}

// Two sessions: the first ends with "end", the second undoes once and ends
// with "restart".
const char TWO_SESSIONS[] =
    "[general]\nsessions=2\n"
    "[1logs]\nlevel=3level\n1=right\n2=up\n3=end\n"
    "[2logs]\nlevel=5level\n1=left\n2=undo\n3=wait,2\n4=restart\n";

class Replay : public LoopFrame
{
public:
    LogCapture log;

    void SetUp() override
    {
        LoopFrame::SetUp();
        // A "run" log left by an earlier test, on disk or in the INI cache, would otherwise be
        // replayed by a test that expects no file.
        forget("run");
        started.clear();
        loop_hook = stand_in;
        settings()->load_string("", false);
        settings()->set_string("log", "file", "run");
        for (Letter l : {A, B, C, D, E})
            set_value(replay(), l, 0.0);
        set_string(replay(), A, "");
        // The world, level and state are given values a started replay has to replace, so a test
        // can tell a replay that began from one that was refused.
        set_string(general(), B, "pack");
        set_string(general(), C, "title");
        set_value(general(), C, 3.0);
        // The undo step computes its delay from Q, so the value has to be known for the numbers
        // checked in the first test.
        set_value(general(), Q, 12.0);
        set_value(general(), D, 0.0);
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        // The hook goes first, so that loops started while the base class tears down are no longer
        // noted here.
        loop_hook = nullptr;
        LoopFrame::TearDown();
        forget("run");
    }
    INI *settings() { return last<INI>(&frame, TYPE_INISETTINGS_122); }
    FrameObject *replay() { return data(TYPE_DATALOG_230); }
    FrameObject *general() { return data(TYPE_DATAGENERAL_1); }
    double state(Letter l) { return value(replay(), l); }
    // Removes the file and its cached copy. The cache is keyed by the path as the game spells it,
    // with "./" and a backslash, so that spelling is used here; without this a rewritten log would
    // still read as its former text.
    static void forget(const std::string &name)
    {
        std::remove(("Logs/" + name + ".txt").c_str());
        INI::reset_cache("./Logs\\" + name + ".txt");
    }
    void write_log(const std::string &name, const std::string &text)
    {
        forget(name);
        scripts.scratch.write("Logs/" + name + ".txt", text);
    }
    // One run of the loop is one replay step and consumes one entry of the current session.
    void step() { frame.start_loop(LOOP_LOGCHECK, 1); }
    // A replay transition that has covered the screen moves to the next
    // session, as the playback events do.
    void next_session() { frame.start_loop(LOOP_NEWPLAYBACK, 1); }
    std::string level() { return string(general(), C); }
};

// Follows the log through both sessions and back to the first. The string A of the replay data
// holds the log's name while the value A holds the session number: two separate stores under one
// letter.
TEST_F(Replay, TwoSessionsPlayInOrderAndWrapToTheFirst)
{
    write_log("run", TWO_SESSIONS);
    frame.start_loop(LOOP_STARTPLAYBACK, 1);
    EXPECT_EQ(joined(started), "loadgame,clear,new,hidetitle");
    // A replay moves to this world whatever world was current; SetUp had put "pack" there.
    EXPECT_EQ(string(general(), B), "tuvo");
    EXPECT_EQ(level(), "3level");
    EXPECT_EQ(value(general(), C), 0.0);
    EXPECT_EQ(string(replay(), A), "run");
    EXPECT_EQ(state(A), 1.0);
    EXPECT_EQ(state(B), 1.0);
    EXPECT_EQ(state(D), 0.0);
    EXPECT_EQ(last<INI>(&frame, TYPE_INIMAP_86)->filename,
              "./Data/Worlds/tuvo/world_data.txt");
    ListObject *lines = last<ListObject>(&frame, TYPE_LOGGINGNEW_368);
    ASSERT_GE(lines->get_count(), 2);
    // The list holds the log's lines in file order, so its last line is the last entry of the
    // second session.
    EXPECT_EQ(lines->get_line(lines->get_count() - 1), "4=restart");

    started.clear();
    step();
    step();
    EXPECT_EQ(ScriptFixture::record(), "command(right);command(up)");
    EXPECT_EQ(joined(started), "");
    // The third step reads "3=end", which starts a transition and hands nothing to "command", so
    // the record stays as it was.
    step();
    EXPECT_EQ(ScriptFixture::record(), "command(right);command(up)")
        << "end is no command";
    EXPECT_EQ(joined(started), "transition");
    EXPECT_EQ(value(general(), S), 1.0);
    EXPECT_EQ(value(general(), T), 12.0);
    // D counts the entries played in a session. -1 marks the session as over until the next one is
    // loaded, which sets it to 0.
    EXPECT_EQ(state(D), -1.0);

    started.clear();
    ScriptFixture::reset();
    next_session();
    // "loadgame" and "hidetitle" belong to starting the replay; moving on to another session
    // clears and builds the level without them.
    EXPECT_EQ(joined(started), "clear,new");
    EXPECT_EQ(state(A), 2.0);
    EXPECT_EQ(state(D), 0.0);
    EXPECT_EQ(level(), "5level");
    started.clear();
    step();
    step();
    EXPECT_EQ(joined(started), "undo");
    // Q was 12: the undo key's delay of 9 - min(5, floor(12 / 6)).
    EXPECT_EQ(value(general(), D), 7.0);
    // An undo raises Q by one, so repeated undoes come faster: the delay falls from 7 at Q 12 to 6
    // at Q 18 and stays at 4 from Q 30 on.
    EXPECT_EQ(value(general(), Q), 13.0);
    EXPECT_FALSE(log.contains("invalid name")) << "the undo sounds are sounds of the bank";
    step();
    step();
    // "wait,2" arrives whole, comma included. The undo before it and the restart after it leave no
    // command in the record, but show up as the loops they start.
    EXPECT_EQ(ScriptFixture::record(), "command(left);command(wait,2)");
    EXPECT_EQ(joined(started), "undo,transition");

    ScriptFixture::reset();
    next_session();
    EXPECT_EQ(state(A), 1.0) << "after the last session the first";
    EXPECT_EQ(level(), "3level");
    step();
    EXPECT_EQ(ScriptFixture::record(), "command(right)");
}

// Each session has a level of its own and a single "end", so the sequence of level names shows the
// order of play. A number above the count wraps: 6 with four sessions gives 6 - 4 = 2, hence
// "b,c,d,a". Zero and an empty setting start at the first.
TEST_F(Replay, TheSessionSettingChoosesTheFirstSession)
{
    write_log("run", "[general]\nsessions=4\n"
                     "[1logs]\nlevel=a\n1=end\n[2logs]\nlevel=b\n1=end\n"
                     "[3logs]\nlevel=c\n1=end\n[4logs]\nlevel=d\n1=end\n");
    const struct {
        const char *session;
        const char *levels;
    } cases[] = {
        {"3", "c,d,a,b"}, {"4", "d,a,b,c"}, {"1", "a,b,c,d"},
        {"0", "a,b,c,d"}, {"", "a,b,c,d"},  {"6", "b,c,d,a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.session);
        // Ends the replay of the previous row, so that the start below begins from the setting
        // again.
        set_value(replay(), B, 0.0);
        settings()->set_string("log", "session", c.session);
        frame.start_loop(LOOP_STARTPLAYBACK, 1);
        std::vector<std::string> levels{level()};
        // A step reads "end" and next_session loads the following session, so three rounds after
        // the first level visit all four.
        for (int i = 0; i < 3; i++) {
            step();
            next_session();
            levels.push_back(level());
        }
        EXPECT_EQ(joined(levels), c.levels);
    }
}

// The log exists and is valid, but startplayback has not run. Stepping still advances D and E;
// what must not happen is that an entry is read and passed on.
TEST_F(Replay, AStoppedReplayHandsNothingOn)
{
    write_log("run", TWO_SESSIONS);
    step();
    EXPECT_EQ(state(D), 1.0) << "a step counts even while no replay runs";
    EXPECT_EQ(state(E), 1.0);
    EXPECT_EQ(ScriptFixture::record(), "");
    EXPECT_EQ(joined(started), "");
}

// What a damaged log does: the replay does not start (or stops at the
// session it cannot find), with a line saying why; nothing is played.
struct DamagedLog {
    const char *what;
    // What the settings name, not where the text goes: the text is written as "run" in every row
    // that has one.
    const char *name;
    const char *text; // null: no file
    const char *logged;
};

TEST_F(Replay, ADamagedLogStopsTheReplayWithALogLine)
{
    // The groups counted include [general], so sessions=3 with one session group is refused at
    // once, while a count just one too high passes this check and fails when its session is looked
    // up. The huge count is 2^64 + 1, which would look like 1 if it were cut to 64 bits; the
    // message has to quote it whole.
    const DamagedLog cases[] = {
        {"no file", "run", nullptr, "the log has no session count"},
        {"no count", "run", "[general]\n[1logs]\nlevel=a\n1=right\n",
         "the log has no session count"},
        {"count not a number", "run", "[general]\nsessions=two\n[1logs]\n1=right\n",
         "the log has no session count"},
        {"negative count", "run", "[general]\nsessions=-1\n[1logs]\n1=right\n",
         "the log has no session count"},
        {"fractional count", "run", "[general]\nsessions=1.5\n[1logs]\n1=right\n",
         "the log has no session count"},
        {"huge count", "run",
         "[general]\nsessions=18446744073709551617\n[1logs]\n1=right\n",
         "the log claims 18446744073709551617 sessions but holds 2 groups"},
        {"count above the groups", "run", "[general]\nsessions=3\n[1logs]\n1=right\n",
         "the log claims 3 sessions but holds 2 groups"},
        {"missing session", "run", "[general]\nsessions=1\n[2logs]\n1=right\n",
         "the log has no session 1"},
        {"no groups at all", "run", "\xff\xfe\x01garbage\nsessions=1\n",
         "the log has no session count"},
        {"name leaving the folder", "../run", TWO_SESSIONS,
         "startplayback: refused the name"},
        {"absolute name", "/tmp/run", TWO_SESSIONS, "startplayback: refused the name"},
    };
    for (const DamagedLog &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh frame for each row. The calls stay paired, since the framework's own TearDown
        // follows the last row's SetUp.
        TearDown();
        SetUp();
        // The rows with a refused name also put a good log under "run", so what stops them is the
        // name and not an absent file.
        if (c.text != nullptr)
            write_log("run", c.text);
        settings()->set_string("log", "file", c.name);
        set_value(replay(), B, 0.0);
        frame.start_loop(LOOP_STARTPLAYBACK, 1);
        EXPECT_TRUE(log.contains("Replay stopped")) << log.text();
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        EXPECT_EQ(state(B), 0.0);
        EXPECT_EQ(joined(started), "") << "nothing loaded";
        // The refusal comes before the world is changed, so the player stays where they were.
        EXPECT_EQ(string(general(), B), "pack") << "the world stays";
        step();
        EXPECT_EQ(ScriptFixture::record(), "");
        // The capture belongs to the fixture object and outlives the TearDown and SetUp above;
        // uncleared, a row could pass on an earlier row's message.
        log.clear();
    }
}

TEST_F(Replay, ASessionMissingLaterStopsTheReplayThere)
{
    // Two sessions counted, only the first there.
    write_log("run", "[general]\nsessions=2\n[1logs]\nlevel=a\n1=right\n2=end\n");
    frame.start_loop(LOOP_STARTPLAYBACK, 1);
    // The count is 2 and the groups are [general] and [1logs], so the start finds nothing wrong
    // and the first session plays.
    ASSERT_EQ(state(B), 1.0);
    step();
    step();
    // Starting the replay and ending the first session have left entries here. Cleared, the list
    // shows whether the failed move to session 2 starts anything.
    started.clear();
    ScriptFixture::reset();
    next_session();
    EXPECT_EQ(state(B), 0.0);
    EXPECT_TRUE(log.contains("the log has no session 2")) << log.text();
    EXPECT_EQ(joined(started), "");
    // With B back at 0 the steps find no replay to advance, just as before a replay is started.
    step();
    step();
    EXPECT_EQ(ScriptFixture::record(), "");
    EXPECT_EQ(joined(started), "");
}

// Zero is accepted where a negative count is refused. Session 1 plays, and after its end the next
// session is 1 again, so "right" is recorded twice.
TEST_F(Replay, ACountOfNoSessionsPlaysTheFirst)
{
    write_log("run", "[general]\nsessions=0\n[1logs]\nlevel=a\n1=right\n2=end\n");
    frame.start_loop(LOOP_STARTPLAYBACK, 1);
    EXPECT_EQ(state(A), 1.0);
    EXPECT_EQ(level(), "a");
    step();
    step();
    next_session();
    EXPECT_EQ(state(A), 1.0);
    step();
    EXPECT_EQ(ScriptFixture::record(), "command(right);command(right)");
}

} // namespace

// A log as the game records it, comma lines under their header, replays as
// its sessions: each level start begins one, a "command" line gives its
// command, an undo, restart or end event gives itself, other lines nothing,
// and a session left without an end gets one.
TEST_F(Replay, ARecordedLogReplaysItsLevelStartsAsSessions)
{
    const std::string header = "ID,Global timestamp,Timestamp,Event type,Event,Level,Details\r\n";
    // The sessions column is the converted log in short form: level, colon, entries joined by
    // commas, and a bar between sessions.
    const struct {
        const char *what, *lines, *sessions;
    } cases[] = {
        {"a map, then a level left at its end",
         "p,1,1,event,start,106level,\r\np,2,2,command,right,106level:Map,\r\n"
         "p,3,3,event,start,1level,\r\np,4,1,command,down,1level:Round,\r\n"
         "p,5,2,event,undo,1level:Round,\r\np,6,3,event,win,1level:Round,\r\n"
         "p,7,4,event,end,1level:Round,\r\n",
         "106level:right,end|1level:down,undo,end"},
        {"a restart, and the last session without an end",
         "p,1,1,event,start,2level,\r\np,2,1,event,restart,2level:Two,\r\n"
         "p,3,1,event,start,2level,\r\np,4,1,command,up,2level:Two,a,b\r\n",
         "2level:restart|2level:up"},
        {"lines before the first start, short lines and empty commands",
         "p,1,1,command,left,x,\r\nshort,line\r\np,2,1,event,start,3level,\r\n"
         "p,3,1,command,,3level:Three,\r\np,4,1,command,idle,3level:Three,\r\n",
         "3level:idle"},
    };
    // The level comes from the start line, so the longer names such as "1level:Round" on later
    // lines do not appear. In the first row the map gets its "end" from the next start, and the
    // "win" event adds nothing. The second row's restart closes its session without an extra
    // "end". In the last row the command before the start, the line with too few fields and the
    // empty command are dropped.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Stops the previous row's replay, so that the new log is converted by a start of its own.
        set_value(replay(), B, 0.0);
        write_log("run", header + c.lines);
        frame.start_loop(LOOP_STARTPLAYBACK, 1);
        EXPECT_EQ(state(B), 1.0) << "the replay runs";
        // Hides the fixture's log capture of the same name within the loop; this is the converted
        // log as the replay reads it.
        INI *log = last<INI>(&frame, TYPE_INILOG_121);
        std::string sessions;
        // With no session count the -1 keeps the loop below from running, and the comparison fails
        // on an empty string.
        const int count = log->get_value_int("general", "sessions", -1);
        for (int n = 1; n <= count; n++) {
            const std::string group = std::to_string(n) + "logs";
            sessions += (n > 1 ? "|" : "") + log->get_string(group, "level") + ":";
            // Entries are numbered from 1 without gaps, so the first empty one marks the end of
            // the session.
            for (int k = 1; !log->get_string(group, std::to_string(k)).empty(); k++)
                sessions += (k > 1 ? "," : "") + log->get_string(group, std::to_string(k));
        }
        EXPECT_EQ(sessions, c.sessions);
    }
}
