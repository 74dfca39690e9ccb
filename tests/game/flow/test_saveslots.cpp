// The save slots: choosing a slot remembers it in the global save file and
// loads the slot's file; a started slot opens (its broken level tree
// mended), a new one asks about the intro; loading the game hands the
// world, the level tree and the play time to the scripts and the holders,
// and the level it names is the one that loads. Damaged and missing slot
// files fall back as documented, and a write that fails leaves the file
// that was there before.
#include "game/loopharness.h"
#include "support/fixtureworld.h"
#include "support/levelfiles.h"

#include "objects/ini.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// A loop built elsewhere, started from here: which one, and the transition
// request as it stood then.
struct Start {
    FastLoop loop;
    double s, t;
};
std::vector<Start> starts;
Frames *hooked = nullptr;

// The loops built elsewhere that opening a slot, loading the game and
// loading the level start; each start is recorded and does nothing else.
const FastLoop stood_in[] = {LOOP_TRANSITION, LOOP_HANDLEMODS, LOOP_ROOMSIZE, LOOP_X,
                             LOOP_CHANGES, LOOP_MAPCOMPLETECHECK, LOOP_TUVO_MAP_HARDCODED};

bool stand_in(Frames *f, FastLoop loop)
{
    if (std::find(std::begin(stood_in), std::end(stood_in), loop) == std::end(stood_in))
        return false;
    FrameObject *g = last(f, TYPE_DATAGENERAL_1);
    starts.push_back(Start{loop, value(g, S), value(g, T)});
    return true;
}

int starts_of(FastLoop loop)
{
    return int(std::count_if(starts.begin(), starts.end(),
                             [loop](const Start &s) { return s.loop == loop; }));
}

void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string &path)
{
    return std::ifstream(path).good();
}

// A file's groups and items as the INI object reads them, sorted, so that
// what a test expects does not hang on the order the writer chose:
// "[g] a=1 b=2 [h] ...". "missing" for no file.
std::string content_of(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "missing";
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SectionMap content;
    ini_load_content(text, content);
    std::map<std::string, std::map<std::string, std::string>> sorted;
    for (const auto &group : content)
        sorted[group.first].insert(group.second.begin(), group.second.end());
    std::string out;
    for (const auto &group : sorted) {
        out += (out.empty() ? "[" : " [") + group.first + "]";
        for (const auto &item : group.second)
            out += " " + item.first + "=" + item.second;
    }
    return out;
}

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> names_in(const std::string &folder)
{
    std::vector<std::string> out;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                out.push_back(name);
        }
        closedir(dir);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class SaveSlots : public LoopFrame
{
public:
    using LoopFrame::frame;
    // Before anything asks for the per-user folder, so it is the fixture's.
    const std::string &folder = ScriptFixture::save_folder();
    LogCapture log;
    levelfiles::LevelWriter files{scripts.scratch};

    void SetUp() override
    {
        LoopFrame::SetUp();
        // The save folder lives as long as the process: every test starts
        // without save files and without their cached content.
        for (const std::string &name : names_in(folder))
            std::remove((folder + "/" + name).c_str());
        for (const char *name : {"tu.vo", "0tu.vo", "1tu.vo", "2tu.vo"})
            INI::reset_cache(folder + "\\" + name);
        fixtureworld::write(files);
        set_groups(false, false, true);
        starts.clear();
        hooked = &frame;
        loop_hook = stand_in;
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        loop_hook = nullptr;
        hooked = nullptr;
        LoopFrame::TearDown();
    }
    INI *save() { return static_cast<INI *>(data(TYPE_INISAVE_72)); }
    std::string file(const std::string &name) { return read_whole_file(folder + "/" + name); }
    std::string content(const std::string &name) { return content_of(folder + "/" + name); }
    // Writes the changes made so far, as the deferred save does.
    void flush() { INI::save_pending(); }
    // What the title's slot button does before it checks the slot: the
    // slot file is loaded.
    void choose_slot(int slot)
    {
        set_value(data(TYPE_DATAGENERAL2_153), W, slot);
        frame.start_loop(LOOP_SAVELASTSLOT, 1);
    }
    // What the title does once the open-slot transition covered the screen.
    void answer_transition()
    {
        FrameObject *g = data(TYPE_DATAGENERAL_1);
        static_cast<INI *>(data(TYPE_INIMAP_86))
            ->load_file("./Data\\Worlds\\" + string(g, B) + "\\world_data.txt");
        set_value(g, C, 0.0);
        set_value(g, R, 0.0);
        set_value(g, S, 0.0);
        set_string(g, C, "");
        frame.start_loop(LOOP_LOADGAME, 1);
    }
};

const char STARTED_SLOT[] = "[tuvo]\n"
                            "0level=3\n"
                            "1level=2\n"
                            "leveltree=106level,1level\n"
                            "leveltree_id=map,0\n"
                            "time=125\n"
                            "time_frames=33\n"
                            "Previous=106level\n";

TEST_F(SaveSlots, AStartedSlotOpensLoadsItsGameAndStartsItsLevel)
{
    write_file(folder + "/tu.vo", "[tuvo]\nfirsttime=1\nlastslot=0\n");
    write_file(folder + "/1tu.vo", STARTED_SLOT);
    FrameObject *g = data(TYPE_DATAGENERAL_1);
    set_string(g, B, "levels");

    choose_slot(1);
    EXPECT_EQ(content("tu.vo"), "[tuvo] firsttime=1 lastslot=1");
    EXPECT_EQ(save()->filename, folder + "/1tu.vo");

    frame.start_loop(LOOP_CHECKSAVESLOT, 1);
    EXPECT_TRUE(frame.fast_loops[LOOP_OPENSAVESLOT].running);
    EXPECT_EQ(frame.fast_loops[LOOP_OPENSAVESLOT].index, 1);
    EXPECT_EQ(string(g, B), "tuvo") << "the main world is the current one";
    ASSERT_EQ(starts_of(LOOP_TRANSITION), 1);
    EXPECT_EQ(starts[0].s, 1.0);
    EXPECT_EQ(starts[0].t, 4.0) << "the open-slot request";
    EXPECT_EQ(value(g, O), 5.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), T), 1.0);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), H), 1.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), C), 0.0);
    EXPECT_EQ(ScriptFixture::record(), "") << "no question, no mending";
    EXPECT_FALSE(log.contains("invalid name")) << "the sounds are the game's";

    ScriptFixture::reset();
    answer_transition();
    EXPECT_EQ(ScriptFixture::record(),
              "worldinit();firstlevel();storeleveltree({106level,1level},{map,0})");
    EXPECT_EQ(string(g, C), "1level") << "the end of the level tree";
    EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), D), 125.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), N), 33.0);
    EXPECT_FALSE(frame.group_play) << "the level start switches it on";
    EXPECT_EQ(starts_of(LOOP_HANDLEMODS), 0) << "the main world has no level-pack mods";
    EXPECT_EQ(frame.fast_loops[LOOP_STORELEVELTREE].index, 2);
    EXPECT_EQ(frame.fast_loops[LOOP_STORELEVELTREE_ID].index, 2);

    // The level start loads the level the slot named, from the slot's world.
    set_groups(false, true, false);
    value(g, J) = 24.0;
    LuaObject::push_str("getpath");
    LuaObject::push_str("Data\\Worlds\\tuvo\\");
    LuaObject::call_func("script_set_result");
    frame.start_loop(LOOP_LOAD, 1);
    INI *level = static_cast<INI *>(data(TYPE_INILEVELS_159));
    EXPECT_EQ(level->filename, "./Data/Worlds/tuvo/1level.ld");
    EXPECT_EQ(string(g, D), "fixture level");
    EXPECT_EQ(starts_of(LOOP_ROOMSIZE), 1);
    Image *palette = static_cast<Active *>(data(TYPE_DATACOLOURS_74))->image;
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->width, fixtureworld::PALETTE_W) << "the world's palette";
}

// A slot file as the title finds it, and what checking it does.
struct SlotRow {
    const char *what;
    bool present; // false: no file at all
    std::string bytes;
    bool opens, asks, mended;
    bool damaged = false; // lines of it did not read
};

TEST_F(SaveSlots, CheckingASlotOpensItAsksAboutTheIntroOrNeither)
{
    // A NUL, bytes that are no text, a group line without its end, and the
    // started mark below it.
    const char damaged[] = "\x00\xff[[=\n\x01]=3\n[tuvo\n0level=3\n";
    const std::vector<SlotRow> rows = {
        {"no file: a new slot", false, "", false, true, false},
        {"an empty file", true, "", false, true, false},
        // Not taken for a new slot: it opens, mended, and is kept aside.
        {"bytes that are no INI text", true, std::string(damaged, sizeof damaged - 1), true,
         false, true, true},
        {"a first level that is no number", true, "[tuvo]\n0level=won\n", false, true, false},
        {"started in another world only", true, "[levels]\n0level=3\n", false, true, false},
        {"a negative first level", true, "[tuvo]\n0level=-1\n", false, false, false},
        {"started, level tree missing", true, "[tuvo]\n0level=3\n", true, false, true},
        {"started, level tree empty", true, "[tuvo]\n0level=1\nleveltree=\n", true, false,
         true},
        {"started with a level tree", true, "[tuvo]\n0level=3\nleveltree=106level,5level\n",
         true, false, false},
    };
    for (const SlotRow &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        if (row.present)
            write_file(folder + "/2tu.vo", row.bytes);
        choose_slot(2);
        FrameObject *editor2 = data(TYPE_DATAEDITOR2_241);
        set_value(editor2, B, 7.0);
        set_value(editor2, C, 7.0);
        set_value(editor2, H, 0.0);
        frame.start_loop(LOOP_CHECKSAVESLOT, 1);

        EXPECT_EQ(starts_of(LOOP_TRANSITION), row.opens ? 1 : 0);
        std::string record;
        if (row.asks)
            record = "submenu(watchintro)";
        if (row.mended)
            record = "timedmessage(error: leveltree broken. using default level.)";
        if (row.damaged)
            record = "timedmessage(error: save file damaged. a copy was kept beside it.)";
        EXPECT_EQ(ScriptFixture::record(), record);
        if (row.damaged)
            EXPECT_EQ(file("2tu.vo.damaged-1"), row.bytes) << "kept as the player is told";
        EXPECT_EQ(string(data(TYPE_DATAEDITOR4_352), I), row.asks ? "yes" : "");
        EXPECT_EQ(value(editor2, B), row.asks ? 0.0 : 7.0);
        EXPECT_EQ(value(editor2, C), row.asks ? 0.0 : 7.0);
        EXPECT_EQ(value(editor2, H), row.asks || row.opens ? 1.0 : 0.0);
        EXPECT_FALSE(log.contains("invalid name"));

        flush();
        if (row.damaged) {
            EXPECT_EQ(content("2tu.vo"), "[tuvo] leveltree=106level leveltree_id=map");
            EXPECT_EQ(file("2tu.vo.damaged-1"), row.bytes) << "the old bytes, kept";
            EXPECT_TRUE(log.contains("INI " + folder + "/2tu.vo: skipped line 3"));
        } else if (row.mended) {
            EXPECT_EQ(save()->get_string("tuvo", "leveltree"), "106level");
            EXPECT_EQ(save()->get_string("tuvo", "leveltree_id"), "map");
            const std::string kept = save()->get_string("tuvo", "0level");
            EXPECT_EQ(content("2tu.vo"),
                      "[tuvo] 0level=" + kept + " leveltree=106level leveltree_id=map")
                << "written before the world loads";
        } else {
            EXPECT_EQ(row.present ? file("2tu.vo") : "missing",
                      row.present ? row.bytes : "missing")
                << "checking alone changes nothing";
        }
    }
}

TEST_F(SaveSlots, CheckingNeedsTheTitleGroup)
{
    write_file(folder + "/0tu.vo", "[tuvo]\n0level=3\n");
    choose_slot(0);
    set_groups(false, true, false);
    frame.start_loop(LOOP_CHECKSAVESLOT, 1);
    frame.start_loop(LOOP_OPENSAVESLOT, 1);
    EXPECT_EQ(starts_of(LOOP_TRANSITION), 0);
    EXPECT_EQ(ScriptFixture::record(), "");
    EXPECT_EQ(save()->get_string("tuvo", "leveltree"), "") << "not mended either";
}

// What a slot file holds for loading its game, and what the scripts and
// the holders get from it.
struct LoadRow {
    const char *what;
    const char *world;
    const char *slot;
    int mods;
    const char *record;
    const char *level;
    int handlemods;
    double time, frames;
};

TEST_F(SaveSlots, LoadingTheGameOfASlot)
{
    const char *done = "worldinit();firstlevel()";
    const std::vector<LoadRow> rows = {
        {"no level tree: the scripts start from the first level", "tuvo",
         "[tuvo]\n0level=3\ntime=7\ntime_frames=59\n", 0, done, "", 0, 7, 59},
        {"level tree without ids", "pack", "[pack]\nleveltree=106level,2level\n", 0,
         "worldinit();firstlevel();storeleveltree({106level,2level},{})", "2level", 0, 0, 0},
        {"empty elements are left out", "pack", "[pack]\nleveltree=,a,,b,\nleveltree_id=1,,2\n",
         0, "worldinit();firstlevel();storeleveltree({a,b},{1,2})", "b", 0, 0, 0},
        {"a level pack with mods", "pack", "[pack]\ntime=3\n", 1, done, "", 1, 3, 0},
        {"the custom levels never run mods", "levels", "[levels]\n", 1, done, "", 0, 0, 0},
        {"nor the main world of either flavour", "tuvo_m", "", 1, done, "", 0, 0, 0},
        {"the group of another world is not read", "pack",
         "[tuvo]\nleveltree=106level\ntime=9\n", 0, done, "", 0, 0, 0},
        {"a damaged play time starts from 0", "pack", "[pack]\ntime=-40\ntime_frames=60\n", 0,
         done, "", 0, 0, 0},
        {"ticks below 0", "pack", "[pack]\ntime=12\ntime_frames=-1\n", 0, done, "", 0, 12, 0},
    };
    for (const LoadRow &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        write_file(folder + "/0tu.vo", row.slot);
        choose_slot(0);
        static_cast<INI *>(data(TYPE_INIMAP_86))
            ->load_string("[general]\nmods=" + std::to_string(row.mods) + "\n", false);
        FrameObject *g = data(TYPE_DATAGENERAL_1);
        set_string(g, B, row.world);
        set_string(g, C, "");
        set_value(data(TYPE_DATAGENERAL3_225), D, 99.0);
        set_value(data(TYPE_DATAGENERAL4_259), N, 99.0);
        set_groups(false, true, true);

        frame.start_loop(LOOP_LOADGAME, 1);
        EXPECT_EQ(ScriptFixture::record(), row.record);
        EXPECT_EQ(string(g, C), row.level);
        EXPECT_EQ(starts_of(LOOP_HANDLEMODS), row.handlemods);
        EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), D), row.time);
        EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), N), row.frames);
        EXPECT_FALSE(frame.group_play);
        EXPECT_TRUE(frame.group_title) << "loading leaves the title group alone";
    }
}

TEST_F(SaveSlots, TheModsOfALevelPackRunBetweenTheWorldAndItsFirstLevel)
{
    write_file(folder + "/0tu.vo", "[pack]\nleveltree=a\n");
    choose_slot(0);
    static_cast<INI *>(data(TYPE_INIMAP_86))->load_string("[general]\nmods=1\n", false);
    set_string(data(TYPE_DATAGENERAL_1), B, "pack");
    // The stand-in notes what the scripts had been told when the mods ran.
    static std::string told;
    told.clear();
    loop_hook = [](Frames *f, FastLoop loop) {
        if (loop == LOOP_HANDLEMODS) {
            told = ScriptFixture::record();
            EXPECT_TRUE(f->group_play) << "the play group is on while the game loads";
        }
        return loop == LOOP_HANDLEMODS;
    };
    frame.start_loop(LOOP_LOADGAME, 1);
    EXPECT_EQ(told, "worldinit()");
    EXPECT_EQ(ScriptFixture::record(), "worldinit();firstlevel();storeleveltree({a},{})");
}

TEST_F(SaveSlots, TheLastSlotIsRememberedInTheGlobalFile)
{
    // The other groups and items of the global file stay as they were; the
    // slot is remembered under the main world's literal name.
    write_file(folder + "/tu.vo", "[tuvo]\nfirsttime=1\n0level=3\n\n[tuvo_m]\nfirsttime=1\n\n");
    write_file(folder + "/2tu.vo", "[tuvo]\n0level=3\n");
    set_string(data(TYPE_DATAGENERAL_1), I, "other");
    choose_slot(2);
    EXPECT_EQ(content("tu.vo"), "[tuvo] 0level=3 firsttime=1 lastslot=2 [tuvo_m] firsttime=1");
    EXPECT_EQ(save()->filename, folder + "/2tu.vo");
    EXPECT_EQ(save()->get_value_int("tuvo", "0level"), 3) << "the slot file is loaded";
    EXPECT_FALSE(exists(folder + "/other")) << "no stray files";

    // Choosing again writes the slot the game was in before it leaves it.
    save()->set_value_int("tuvo", "5level", 3);
    choose_slot(0);
    EXPECT_EQ(content("2tu.vo"), "[tuvo] 0level=3 5level=3");
    EXPECT_EQ(content("tu.vo"), "[tuvo] 0level=3 firsttime=1 lastslot=0 [tuvo_m] firsttime=1");
    EXPECT_EQ(save()->filename, folder + "/0tu.vo");
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"2tu.vo", "tu.vo"}))
        << "the empty slot 0 is not written until something changes in it";
}

// A write that fails after its temporary file was begun (the file may not
// grow past a few bytes) leaves the file that was there, and no temporary.
TEST_F(SaveSlots, AFailedWriteLeavesThePreviousFileWhole)
{
    const std::string global = "[tuvo]\nfirsttime=1\nlastslot=0\n\n[tuvo_m]\nfirsttime=1\n\n";
    // Started, but its level tree is lost, so opening mends it.
    const std::string broken_slot = "[tuvo]\n0level=3\ntime=125\ntime_frames=33\n";
    struct {
        const char *what;
        std::function<void(SaveSlots &)> write;
        const char *file;
        std::string before;
    } rows[] = {
        {"the global file, when the slot is chosen",
         [](SaveSlots &t) { t.choose_slot(1); }, "tu.vo", global},
        {"a slot file mended on opening, when the title loads the global file again",
         [](SaveSlots &t) {
             t.frame.start_loop(LOOP_CHECKSAVESLOT, 1);
             t.frame.event_func_551();
         },
         "1tu.vo", broken_slot},
    };
    for (auto &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        write_file(folder + "/tu.vo", global);
        write_file(folder + "/1tu.vo", broken_slot);
        if (std::string(row.file) != "tu.vo")
            choose_slot(1);
        {
            FileSizeLimit limit(8);
            row.write(*this);
        }
        EXPECT_EQ(file(row.file), row.before);
        EXPECT_EQ(names_in(folder), (std::vector<std::string>{"1tu.vo", "tu.vo"}))
            << "no temporary is left";
        EXPECT_TRUE(log.contains("Could not save INI file: " + folder + "/" + row.file));
    }
}

} // namespace
