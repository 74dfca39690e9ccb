// What winning leaves in the save slot: a fixture level played to its win
// through the scripts (the slot file read back from disk), where leaving it
// leads, the clearing and completion of map areas with the repair of a
// lost clear record, the ring of won shared levels, and the store
// achievements of completed map areas.
#include "game/loopharness.h"
#include "game/storestandin.h"
#include "support/fixtureworld.h"
#include "support/levelfiles.h"

#include "fileops.h"
#include "objects/ini.h"
#include "objects/listext.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// The slot's file name; slot_path and slot_file put the save folder before it in the two spellings
// the tests need.
const char SLOT[] = "0tu.vo";

class Wins : public LoopFrame
{
protected:
    LogCapture log;
    levelfiles::LevelWriter files{scripts.scratch};

    void SetUp() override
    {
        LoopFrame::SetUp();
        fixtureworld::write(files);
        // The file goes first, then what is remembered of it, and only then is it loaded.
        // Otherwise the items an earlier test stored under the same path could come back.
        std::remove(slot_file().c_str());
        INI::reset_cache(slot_path());
        save()->load_file(slot_path());
        FrameObject *g = data(TYPE_DATAGENERAL_1);
        // Clears the numbers of five data objects, so that a count or mode left by another test
        // cannot decide a win. It has to come before the single values set below, which it would
        // wipe out.
        for (int l = A; l <= Z; l++)
            for (int type : {TYPE_DATAGENERAL_1, TYPE_DATAGENERAL2_153,
                             TYPE_DATAGENERAL4_259, TYPE_DATAVARS_55, TYPE_DATALOG_230})
                set_value(data(type), Letter(l), 0.0);
        set_value(g, J, 24.0);
        set_string(g, H, "en");
        set_string(g, F, "release");
        set_string(g, I, "tuvo");
        at(fixtureworld::WORLD, fixtureworld::LEVEL, fixtureworld::MAP);
        set_value(data(TYPE_DATASPRITE_252), C, 1.0);
        set_value(data(TYPE_DATAEDITOR_194), O, 0.0);
        set_value(data(TYPE_DATAEDITOR3_323), O, 0.0);
        set_string(data(TYPE_DATAEDITOR2_241), A, "");
        set_groups(false, true, false);
        data(TYPE_GAMETOPLEFT_239)->set_x(100);
        data(TYPE_GAMETOPLEFT_239)->set_y(50);
        debug()->clear();
        // Not running, with index 5, is a state that fails both halves of started(). A loop found
        // running at index 1 must therefore have been started after this point.
        for (FastLoop l : watched)
            frame.fast_loops[l] = LoopState{false, 5};
        // Last, so that calls made while setting up do not show in the record the tests compare.
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        loop_hook = nullptr;
        LoopFrame::TearDown();
    }

    const std::vector<FastLoop> watched{LOOP_MAPCLEARCHECK, LOOP_MAPACHIEVEMENTCHECK,
                                        LOOP_MARK_LEVELWIN_PROPER};
    // Started once since SetUp: a run of count 1 leaves it running at index 1.
    bool started(FastLoop l)
    {
        return frame.fast_loops[l].running && frame.fast_loops[l].index == 1;
    }

    // Both name the same file. The INI calls take the form with a backslash; the file functions
    // take the one with a slash, which is also how the log writes it.
    static std::string slot_path() { return ScriptFixture::save_folder() + "\\" + SLOT; }
    static std::string slot_file() { return ScriptFixture::save_folder() + "/" + SLOT; }
    INI *save() { return static_cast<INI *>(data(TYPE_INISAVE_72)); }
    INI *level() { return static_cast<INI *>(data(TYPE_INILEVELS_159)); }
    ListObject *debug() { return static_cast<ListObject *>(data(TYPE_DEBUGLIST_11)); }
    // The current world, level and prize key.
    void at(const std::string &world, const std::string &base, const std::string &area)
    {
        // Sets the three names only and opens no level file. A test that needs the level's data
        // loads it itself or starts the load loop.
        FrameObject *g = data(TYPE_DATAGENERAL_1);
        set_string(g, B, world);
        set_string(g, C, base);
        set_string(g, E, area);
    }
    int key(const std::string &group, const std::string &k)
    {
        // The default of -1 sets a missing item apart from a stored 0, so an expected -1 means
        // that nothing was written.
        return save()->get_value_int(group, k, -1);
    }
    std::string text(const std::string &group, const std::string &k)
    {
        return save()->get_string(group, k);
    }
    double vars(Letter l) { return value(data(TYPE_DATAVARS_55), l); }
    // Lines are joined by "|": a count followed by a second line reads "2/3|hello", and an empty
    // list gives an empty string.
    std::string debug_lines()
    {
        std::string out;
        for (int i = 0; i < debug()->get_count(); i++)
            out += (i ? "|" : "") + debug()->get_line(i);
        return out;
    }
    // Writes the slot file to disk and reads it back from there.
    void reread_slot()
    {
        // Pending changes are written first, since they may exist only in memory. Then the
        // remembered content is dropped, so that loading has to read the disk and the checks see
        // what a restart would see.
        INI::save_pending();
        INI::reset_cache(slot_path());
        save()->load_file(slot_path());
    }
    // A level data file of the current world with these general keys.
    void level_file(const std::string &base,
                    const std::vector<std::pair<std::string, int>> &keys)
    {
        // Goes into the folder of the world set at the time of the call, so at() has to name the
        // world first. The file gets no layers, which is enough where only its keys are read.
        levelfiles::LevelData d;
        d.set("general", "name", base);
        for (const auto &k : keys)
            d.set("general", k.first, k.second);
        files.level(string(data(TYPE_DATAGENERAL_1), B), base, d, {});
    }
    // The current level is loaded as a level starts, then the scripts
    // report its win; the scripts send the player on to "map2level".
    void play_to_win(double seconds, double ticks)
    {
        // Loading comes before the values below, so nothing it does to them can affect the win.
        // The record is emptied after it, leaving just the calls the win makes.
        frame.start_loop(LOOP_LOAD, 1);
        FrameObject *g = data(TYPE_DATAGENERAL_1);
        set_value(g, C, 0.0);
        set_value(g, U, 0.0);
        set_value(data(TYPE_DATAGENERAL3_225), D, seconds);
        set_value(data(TYPE_DATAGENERAL4_259), N, ticks);
        ScriptFixture::reset();
        // Has to follow the reset, so that the answer is in place when the win asks the scripts
        // where to go.
        scripts.run("script_set_result('handlecustomparent', 'map2level')");
        EXPECT_EQ(scripts.describe("KS_win()"), "0:");
    }
};

TEST_F(Wins, AWonLevelIsStoredInTheSlotFileAndCountedOnce)
{
    struct Case {
        const char *world;
        const char *previous; // "" when not written
    } cases[] = {
        // The main world keeps its way back elsewhere.
        {"tuvo", ""},
        {"pack", "map2level"},
    };
    // Prizes and totals start above zero, so that adding can be told from setting: one win turns 2
    // into 3 and 5 into 6. The line "0level=3" gives the first world an earlier level of its own.
    File::replace_file(slot_file(),
                       "[tuvo]\n0level=3\n[tuvo_prize]\n106level=2\ntotal=5\n"
                       "[pack_prize]\n106level=2\ntotal=5\n");
    // SetUp has already loaded this path, so without the reset the load could return the empty
    // slot instead of the text just written.
    INI::reset_cache(slot_path());
    save()->load_file(slot_path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.world);
        const std::string w = c.world;
        fixtureworld::write_as(files, w);
        at(w, fixtureworld::LEVEL, fixtureworld::MAP);
        // Both numbers have a fraction close to the next whole one. The file is expected to hold
        // 12 and 42, so the fraction is dropped; rounding would give 13 and 43.
        play_to_win(12.7, 42.9);
        EXPECT_NE(ScriptFixture::record().find("handlecustomparent(106level)"),
                  std::string::npos)
            << ScriptFixture::record();
        EXPECT_EQ(string(data(TYPE_DATAGENERAL2_153), A), "map2level");
        reread_slot();
        EXPECT_EQ(key(w, "1level"), 3);
        EXPECT_EQ(key(w + "_prize", "106level"), 3);
        EXPECT_EQ(key(w + "_prize", "total"), 6);
        EXPECT_EQ(key(w, "time"), 12);
        EXPECT_EQ(key(w, "time_frames"), 42);
        EXPECT_EQ(text(w, "Previous"), c.previous);
        // A missing item also reads as an empty text, so the line above cannot tell the two apart.
        // In the main world the item must not exist at all.
        EXPECT_EQ(save()->has_item(w, "Previous"), *c.previous != '\0');
        // The map's unlock count is 1: its area is cleared with this prize.
        EXPECT_EQ(key(w, "106level"), 3);
        EXPECT_EQ(key(w + "_clears", "106level"), 1);
        EXPECT_EQ(key(w + "_clears", "total"), 1);
        // The level's own file is open again afterwards.
        EXPECT_EQ(level()->get_string("general", "customparent"), fixtureworld::MAP);

        // Played and won again: the times change, no count does.
        play_to_win(20.2, 7.0);
        reread_slot();
        EXPECT_EQ(key(w, "1level"), 3);
        EXPECT_EQ(key(w + "_prize", "106level"), 3);
        EXPECT_EQ(key(w + "_prize", "total"), 6);
        EXPECT_EQ(key(w + "_clears", "total"), 1);
        EXPECT_EQ(key(w, "time"), 20);
        EXPECT_EQ(key(w, "time_frames"), 7);
    }
}

// A slot file damaged as torn writes and stray bytes leave it: one more
// win and the pending saves never leave less than there was. Every item of
// the old file is in the file or, byte for byte, in the copy kept aside,
// and the log names the file.
TEST_F(Wins, ADamagedSlotFileIsNeverOverwrittenWithLess)
{
    // Starts without a group line. Each row puts its own, whole or broken, in front, so the same
    // items follow every kind of damage.
    const std::string items = "0level=3\n2level=3\n5level=1\ntime=50\n"
                              "leveltree=106level,2level\n[tuvo_prize]\n106level=2\ntotal=5\n";
    std::string noise(300, '\0');
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same bytes in each
    // run, so a failure can be repeated. The higher bits are taken because the lowest ones of such
    // a generator repeat after a few steps.
    unsigned seed = 12345;
    for (char &c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    struct Row {
        const char *what;
        // A std::string because some rows hold zero bytes. The second row passes the length 8 for
        // that reason: without it the text would end at the zero, before "vo]" and the newline.
        std::string bytes;
        bool damaged;
        bool copy_taken; // a copy of an earlier damage is there already
    } rows[] = {
        {"the first group line without its bracket", "[tuvo\n" + items, true, false},
        {"a zero byte in the group name", std::string("[tu\0vo]\n", 8) + items, true, false},
        {"a brace for the bracket", "{tuvo]\n" + items, true, false},
        {"zero bytes of a torn write at the front", std::string(16, '\0') + "[tuvo]\n" + items,
         true, false},
        {"damaged again, an earlier copy beside it", "[tuvo\n" + items, true, true},
        {"a zero-length file", "", false, false},
        {"random bytes", noise, true, false},
        {"a valid file", "[tuvo]\n" + items, false, false},
    };
    const std::string copy1 = slot_file() + ".damaged-1";
    const std::string copy2 = slot_file() + ".damaged-2";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Copies take the next free number, so one left by the row before would move this row's
        // copy from 1 to 2.
        std::remove(copy1.c_str());
        std::remove(copy2.c_str());
        if (row.copy_taken)
            File::replace_file(copy1, "an earlier copy");
        File::replace_file(slot_file(), row.bytes);
        INI::reset_cache(slot_path());
        // Emptied before the load, as the lines about skipped text and the kept copy have to come
        // from this row's file.
        log.clear();
        save()->load_file(slot_path());
        EXPECT_EQ(save()->file_damaged(), row.damaged);
        at("tuvo", fixtureworld::LEVEL, fixtureworld::MAP);
        play_to_win(12.0, 0.0);
        INI::save_pending();

        // With number 1 taken, the old file has to go to number 2. The earlier copy is read again
        // below to see that it was left as it was.
        const std::string copy = row.copy_taken ? copy2 : copy1;
        if (row.damaged) {
            EXPECT_EQ(read_whole_file(copy), row.bytes) << "the old file, byte for byte";
            EXPECT_TRUE(log.contains("INI " + slot_file() + ": skipped line 1 ("));
            EXPECT_TRUE(log.contains("INI " + slot_file() +
                                     " did not read cleanly; kept it as " + copy + "\n"));
        } else {
            EXPECT_FALSE(File::file_exists(copy1));
            EXPECT_FALSE(log.contains("skipped line"));
        }
        if (row.copy_taken) {
            EXPECT_EQ(read_whole_file(copy1), "an earlier copy") << "never overwritten";
        }
        reread_slot();
        EXPECT_EQ(key("tuvo", "1level"), 3) << "the new win";
        // Compared as a std::string, since comparing two character pointers would compare
        // addresses. Only this row promises that the old items are in the slot file itself; for a
        // damaged one they may be in the copy alone.
        if (row.what == std::string("a valid file")) {
            EXPECT_EQ(key("tuvo", "0level"), 3);
            EXPECT_EQ(key("tuvo", "2level"), 3);
            EXPECT_EQ(key("tuvo", "5level"), 1);
            EXPECT_EQ(text("tuvo", "leveltree"), "106level,2level");
            EXPECT_EQ(key("tuvo_prize", "total"), 6);
        }
        // The file written from what was read is clean, and no further copy
        // is taken of it.
        EXPECT_FALSE(save()->file_damaged());
        EXPECT_FALSE(File::file_exists(row.copy_taken ? slot_file() + ".damaged-3" : copy2));
    }
    std::remove(copy1.c_str());
    std::remove(copy2.c_str());
}

TEST_F(Wins, TheScriptsSayWhereLeavingTheWonLevelLeads)
{
    struct Case {
        const char *what, *world, *parent;
        const char *calls, *next, *previous;
    } cases[] = {
        {"no custom parent asks for the level above", "pack", "", "uplevel()", "up", ""},
        {"a custom parent is handed to the scripts", "tuvo", "5level",
         "handlecustomparent(5level)", "back", ""},
        {"outside the main world it is also the way back", "pack", "5level",
         "handlecustomparent(5level)", "back", "back"},
        {"<win> leads nowhere", "pack", "<win>", "handlecustomparent(<win>)", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the "Previous" item of the case before, which would otherwise still be there in
        // a case that expects none.
        save()->delete_group(c.world);
        at(c.world, "1level", "106level");
        set_string(data(TYPE_DATAEDITOR2_241), A, c.parent);
        // A value that no case expects, so the empty result of "<win>" has to be written by the
        // loop and cannot be a leftover.
        set_string(data(TYPE_DATAGENERAL2_153), A, "old");
        ScriptFixture::reset();
        scripts.run("script_set_result('uplevel', 'up')\n"
                    "script_set_result('handlecustomparent', 'back')");
        frame.start_loop(LOOP_WIN, 1);
        const std::string calls = ScriptFixture::record();
        // Takes the last call of the record. With a single call there is no ';', and npos + 1
        // wraps to 0, which leaves the whole text.
        EXPECT_EQ(calls.substr(calls.rfind(';') + 1), c.calls) << calls;
        EXPECT_EQ(string(data(TYPE_DATAGENERAL2_153), A), c.next);
        EXPECT_EQ(text(c.world, "Previous"), c.previous);
    }
}

TEST_F(Wins, WhatAWinRecordsByPlayAndState)
{
    struct Case {
        const char *what;
        FastLoop loop;
        // What the loops check before they count a win. The third one stops a single level from
        // being counted twice even though its state is not 3 yet.
        double mode, kind, single_done;
        int state_before;
        int state_after, prizes_after;
        bool cleared;
    } cases[] = {
        {"a world's level", LOOP_WIN, 0, 0, 0, 2, 3, 5, true},
        {"a level won before", LOOP_WIN, 0, 0, 0, 3, 3, 4, false},
        {"not while the game mode is not 0", LOOP_WIN, 3, 0, 0, 0, 0, 4, false},
        {"not in a single-level play", LOOP_WIN, 0, 3, 0, 0, 0, 4, false},
        {"a single level", LOOP_WIN_SINGLE, 0, 3, 0, 1, 3, 5, false},
        {"a single level already done", LOOP_WIN_SINGLE, 0, 3, 1, 1, 1, 4, false},
        {"a single level won before", LOOP_WIN_SINGLE, 0, 3, 0, 3, 3, 4, false},
    };
    // The prizes start at 4 in each case, so one counted win reaches 5 and clears the area, while
    // a win that is not counted stays one short.
    level_file("106level", {{"unlockcount", 5}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        save()->delete_group("tuvo");
        save()->delete_group("tuvo_clears");
        save()->set_value_int("tuvo", "1level", c.state_before);
        save()->set_value_int("tuvo_prize", "106level", 4);
        save()->set_value_int("tuvo_prize", "total", 9);
        set_value(data(TYPE_DATAGENERAL_1), C, c.mode);
        set_value(data(TYPE_DATAEDITOR_194), O, c.kind);
        set_value(data(TYPE_DATAGENERAL4_259), Z, c.single_done);
        set_value(data(TYPE_DATAGENERAL2_153), R, 0.0);
        set_value(data(TYPE_DATAVARS_55), A, 0.0);
        frame.fast_loops[LOOP_MAPCLEARCHECK] = LoopState{false, 5};
        frame.start_loop(c.loop, 1);
        EXPECT_EQ(key("tuvo", "1level"), c.state_after);
        EXPECT_EQ(key("tuvo_prize", "106level"), c.prizes_after);
        // The area starts at 4 prizes and the total at 9, five apart. A counted win raises both,
        // to 5 and 10, and any other win leaves both, so the distance holds in all cases.
        EXPECT_EQ(key("tuvo_prize", "total"), c.prizes_after + 5);
        // Only a world's win looks at the area, and clears it with its fifth
        // prize.
        const bool counted = c.loop == LOOP_WIN && c.prizes_after == 5;
        EXPECT_EQ(started(LOOP_MAPCLEARCHECK), counted);
        EXPECT_EQ(value(data(TYPE_DATAGENERAL2_153), R), counted ? 1.0 : 0.0);
        EXPECT_EQ(key("tuvo_clears", "106level") == 1, c.cleared);
        if (counted) {
            EXPECT_EQ(vars(A), 6.0); // the prizes, one more once cleared
        }
    }
}

TEST_F(Wins, AnAreaIsClearedOnceItHoldsEnoughPrizes)
{
    struct Case {
        const char *what, *area;
        int unlock; // -1: no map level file
        double prizes;
        int area_state;
        bool cleared;
    } cases[] = {
        {"the third prize of three", "3map", 3, 3, 0, true},
        {"more than enough", "3map", 3, 5, 2, true},
        {"one short", "3map", 3, 2, 0, false},
        {"cleared before", "3map", 3, 3, 3, false},
        {"an area that needs nothing is never cleared", "0map", 0, 3, 0, false},
        {"no map level file", "gone", -1, 3, 0, false},
        {"a prize key that leaves the world", "../../x", -1, 3, 0, false},
    };
    level_file("3map", {{"unlockcount", 3}});
    level_file("0map", {{"unlockcount", 0}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        save()->delete_group("tuvo");
        save()->delete_group("tuvo_clears");
        save()->set_value_int("tuvo_clears", "total", 4);
        save()->set_value_int("tuvo", c.area, c.area_state);
        at("tuvo", "1level", c.area);
        set_value(data(TYPE_DATAVARS_55), A, c.prizes);
        set_value(data(TYPE_DATAGENERAL2_153), T, 0.0);
        frame.start_loop(LOOP_MAPCLEARCHECK, 1);
        // A map file that is missing or refused gives the same 0 as one that asks for nothing, and
        // 0 never clears an area. That is why three prizes clear "3map" but neither "0map" nor
        // "gone".
        EXPECT_EQ(vars(B), c.unlock < 0 ? 0 : c.unlock);
        EXPECT_EQ(key("tuvo_clears", c.area), c.cleared ? 1 : -1);
        // The total starts at 4 and rises by one for an area cleared now. An area whose state is
        // already 3 adds nothing, even though its clear record is missing.
        EXPECT_EQ(key("tuvo_clears", "total"), c.cleared ? 5 : 4);
        EXPECT_EQ(key("tuvo", c.area), c.cleared ? 3 : c.area_state);
        EXPECT_EQ(value(data(TYPE_DATAGENERAL2_153), T), c.cleared ? 1.0 : 0.0);
        EXPECT_EQ(vars(A), c.prizes + (c.cleared ? 1 : 0));
        // The current level's file is open again.
        EXPECT_EQ(level()->get_string("general", "name"), "fixture level");
    }
    // The key that leads out of the world's folder is named in the log, beside counting as an area
    // without a map file.
    EXPECT_TRUE(log.contains("../../x")) << log.text();
}

TEST_F(Wins, AMapIsCompleteWhenAllItsLevelsAreWon)
{
    // Icons that carry this bit are left out of both numbers of the debug line, so a map holding
    // nothing else counts "0/0".
    constexpr uint32_t FLAG14 = 1u << 14;
    struct Icon {
        const char *level;
        int state;
        uint32_t flags;
    };
    struct Case {
        const char *what, *world, *map;
        // The icons placed on the map, each with the state its level has in the save slot and
        // extra flag bits. State 3 counts as won, while 2 and 0 do not.
        std::vector<Icon> icons;
        bool complete;
        const char *counted; // the debug line: won/levels
    } cases[] = {
        {"every level won",
         "pack",
         "9map",
         {{"1level", 3, 0}, {"2level", 3, 0}},
         true,
         "2/2"},
        {"one level open",
         "pack",
         "9map",
         {{"1level", 3, 0}, {"2level", 2, 0}},
         false,
         "1/2"},
        {"only excluded icons",
         "pack",
         "9map",
         {{"1level", 3, FLAG14}, {"2level", 3, FLAG14}},
         false,
         "0/0"},
        {"a map without levels", "pack", "9map", {}, false, "0/0"},
        {"the two open levels of the main map do not count",
         "tuvo",
         "106level",
         {{"1level", 3, 0}, {"264level", 0, 0}, {"283level", 0, 0}},
         true,
         "1/1"},
        {"nor do they when won",
         "tuvo",
         "106level",
         {{"1level", 2, 0}, {"264level", 3, 0}, {"283level", 3, 0}},
         false,
         "0/1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Runs the fixture's own clean-up and set-up between cases, because icons of the case
        // before would be counted again and its loops would still look started.
        TearDown();
        SetUp();
        at(c.world, c.map, "");
        level_file(c.map, {{"unlockcount", 0}});
        level()->load_file(std::string("./Data\\Worlds\\") + c.world + "\\" + c.map +
                           ".ld");
        for (const Icon &i : c.icons) {
            FrameObject *icon = make(create_level_85);
            // Ties the icon to its level: the same name is the key under which the state is stored
            // two lines below.
            set_string(icon, D, i.level);
            icon->alterables->flags |= i.flags;
            save()->set_value_int(c.world, i.level, i.state);
        }
        frame.start_loop(LOOP_MAPCOMPLETECHECK, 1);
        EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), J), c.complete ? 1.0 : 0.0);
        // A map counted "0/0" is not complete although no level of it is open, so at least one
        // counted level is needed. With the two left-out levels won and "1level" at 2, the count
        // is "0/1" and the map stays open.
        EXPECT_EQ(key(std::string(c.world) + "_complete", c.map), c.complete ? 1 : -1);
        EXPECT_EQ(started(LOOP_MAPACHIEVEMENTCHECK), c.complete);
        EXPECT_EQ(debug_lines(), c.counted);
    }
}

TEST_F(Wins, AMapWithItsPrizesButNoClearRecordIsRepaired)
{
    struct Case {
        const char *what;
        // Two levels are won in each case, so an unlock count of 2 is met and 3 is not. A count of
        // 0 needs nothing and brings no repair.
        int unlock, clear_before;
        bool repaired;
    } cases[] = {
        {"two won of two needed", 2, 0, true},
        {"cleared before", 2, 1, false},
        {"three needed", 3, 0, false},
        {"nothing needed", 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts anew, or the three icons and the counter object of the case before
        // would take part.
        TearDown();
        SetUp();
        at("pack", "9map", "");
        level_file("9map", {{"unlockcount", c.unlock}});
        level()->load_file("./Data\\Worlds\\pack\\9map.ld");
        for (const char *won : {"1level", "2level"}) {
            set_string(make(create_level_85), D, won);
            save()->set_value_int("pack", won, 3);
        }
        // An open level keeps the map from being complete.
        set_string(make(create_level_85), D, "3level");
        save()->set_value_int("pack_clears", "9map", c.clear_before);
        save()->set_value_int("pack_clears", "total", 6);
        FrameObject *hud = make(create_hudclearcount_275);
        // Set by hand to the stored total of 6, so that a repair has to raise the number on
        // display together with the one in the slot, both to 7.
        set_value(hud, A, 6.0);
        frame.start_loop(LOOP_MAPCOMPLETECHECK, 1);
        EXPECT_EQ(key("pack", "9map"), c.repaired ? 3 : -1);
        // Without a repair the record keeps what the case put there, 0 or 1, and the map's own
        // state is not written, which reads as -1.
        EXPECT_EQ(key("pack_clears", "9map"), c.repaired ? 1 : c.clear_before);
        EXPECT_EQ(key("pack_clears", "total"), c.repaired ? 7 : 6);
        EXPECT_EQ(value(hud, A), c.repaired ? 7.0 : 6.0);
        EXPECT_EQ(debug_lines(), c.repaired ? "2/3|hello" : "2/3");
        EXPECT_EQ(ScriptFixture::record(),
                  c.repaired
                      ? "timedmessage(area clear inconsistency detected - updating)"
                      : "");
        // The map still has an open level, so the repair restores the clear record without
        // treating the map as complete.
        EXPECT_FALSE(started(LOOP_MAPACHIEVEMENTCHECK));
    }
}

// The shared-level ring, run as the sheet runs it: the level's file names
// its code, and a win marks the figures of Data3d_366 first.
class Ring : public Wins
{
protected:
    void SetUp() override
    {
        Wins::SetUp();
        // The ring's size, small enough for a fourth code to come round to the first slot. Two
        // tests below replace it with 600 and 0.
        set_value(data(TYPE_DATA3D_366), Q, 3.0);
    }
    // Needs five figures. They go to the letters in the order L, O, M, N, P, which is the order of
    // the stored text: {1, 2, 0, 0, 0} puts 2 in O and is recorded as "1,2,0,0,0".
    void win(const std::string &code, std::vector<double> figures)
    {
        levelfiles::LevelData d;
        d.set("general", "levelcode", code);
        files.level("tuvo", "shared", d, {});
        level()->load_file("./Data\\Worlds\\tuvo\\shared.ld");
        const Letter letters[] = {L, O, M, N, P};
        for (int i = 0; i < 5; i++)
            set_value(data(TYPE_DATA3D_366), letters[i], figures[size_t(i)]);
        frame.start_loop(LOOP_MARK_LEVELWIN, 1);
    }
    std::string ring(const std::string &k) { return text("levels_won", k); }
    // Every item of the ring, "key=value" in key order joined by " ".
    std::string items()
    {
        // Sorted so that the comparison does not depend on the order in which items were stored.
        // As it covers the whole group, a key left behind by an evicted code fails the test too.
        std::vector<std::string> all;
        for (int i = 0; i < save()->get_item_count("levels_won"); i++) {
            const std::string k = save()->get_item_name("levels_won", i);
            all.push_back(k + "=" + ring(k));
        }
        std::sort(all.begin(), all.end());
        std::string out;
        for (const std::string &item : all)
            out += (out.empty() ? "" : " ") + item;
        return out;
    }
};

TEST_F(Ring, ALevelCodeIsRecordedInTheNextSlot)
{
    win("aaaaaaaaa", {1, 2, 0, 0, 0});
    EXPECT_EQ(string(data(TYPE_DATAGENERAL4_259), C), "aaaaaaaaa");
    EXPECT_EQ(string(data(TYPE_DATA3D_366), A), "1,2,0,0,0");
    // One win leaves four items: the figures under slot 0, the code pointing to that slot, the
    // slot to be used next, and the total.
    EXPECT_EQ(items(), "0=1,2,0,0,0 aaaaaaaaa=0 current=1 total=1");
    EXPECT_EQ(debug_lines(), "sad");
    // Codes of any other length record nothing.
    for (const char *code : {"", "aaaaaaaa", "aaaaaaaaaa"}) {
        SCOPED_TRACE(code);
        debug()->clear();
        win(code, {1, 0, 0, 0, 0});
        EXPECT_EQ(items(), "0=1,2,0,0,0 aaaaaaaaa=0 current=1 total=1");
        EXPECT_EQ(debug_lines(), "");
    }
}

TEST_F(Ring, ALevelWonAgainKeepsTheLargerFigures)
{
    win("aaaaaaaaa", {1, 2, 0, 0, 0});
    win("bbbbbbbbb", {1, 0, 0, 0, 0});
    // The larger figure is kept place by place: 1,2,0,0,0 with 0,1,1,0,1 gives 1,2,1,0,1. The code
    // keeps slot 0 and the next slot stays 2, so winning again uses up no room.
    win("aaaaaaaaa", {0, 1, 1, 0, 1});
    EXPECT_EQ(ring("0"), "1,2,1,0,1");
    EXPECT_EQ(ring("aaaaaaaaa"), "0");
    EXPECT_EQ(ring("current"), "2");
    // The figures of the record are the level's from now on.
    EXPECT_EQ(value(data(TYPE_DATA3D_366), O), 2.0);
    EXPECT_EQ(ring("1"), "1,0,0,0,0");
}

TEST_F(Ring, AFullRingEvictsTheOldestCodeAndMergesNothing)
{
    // Each code marks another figure, so a record mixed from two of them would show two ones.
    win("aaaaaaaaa", {1, 0, 0, 0, 0});
    win("bbbbbbbbb", {0, 1, 0, 0, 0});
    win("ccccccccc", {0, 0, 1, 0, 0});
    // After slot 2 the next slot is 0 again. The total stops at 2, the last slot's number, and no
    // longer counts the wins.
    EXPECT_EQ(items(), "0=1,0,0,0,0 1=0,1,0,0,0 2=0,0,1,0,0 aaaaaaaaa=0 bbbbbbbbb=1 "
                       "ccccccccc=2 current=0 total=2");
    // The fourth code takes slot 0: the first code's key goes, no other
    // record changes.
    win("ddddddddd", {0, 0, 0, 1, 0});
    EXPECT_EQ(items(), "0=0,0,0,1,0 1=0,1,0,0,0 2=0,0,1,0,0 bbbbbbbbb=1 ccccccccc=2 "
                       "current=1 ddddddddd=0 total=2");
    // The first code won again is a new level: its record is its own, in
    // the next slot, and the code evicted from there goes.
    win("aaaaaaaaa", {0, 0, 0, 0, 1});
    EXPECT_EQ(ring("0"), "0,0,0,1,0");
    EXPECT_EQ(ring("1"), "0,0,0,0,1");
    EXPECT_EQ(ring("aaaaaaaaa"), "1");
    EXPECT_FALSE(save()->has_item("levels_won", "bbbbbbbbb"));
    EXPECT_EQ(ring("ddddddddd"), "0");
}

TEST_F(Ring, TheSixHundredAndFirstLevelTakesSlotZeroAgain)
{
    set_value(data(TYPE_DATA3D_366), Q, 600.0);
    // The loop below is started directly, without the step that gathers the figures in win(), so
    // the figures and their text are set by hand.
    set_value(data(TYPE_DATA3D_366), L, 1.0);
    set_string(data(TYPE_DATA3D_366), A, "1,0,0,0,0");
    auto code = [](int n) {
        char c[16];
        // Four letters and five digits make the nine characters of a code; 16 bytes hold them and
        // the closing zero.
        std::snprintf(c, sizeof c, "code%05d", n);
        return std::string(c);
    };
    // Numbers 0 to 599 fill the 600 slots. Number 600 then takes slot 0, which removes the key of
    // number 0 and moves the next slot to 1.
    for (int n = 0; n < 601; n++) {
        set_string(data(TYPE_DATAGENERAL4_259), C, code(n));
        frame.start_loop(LOOP_MARK_LEVELWIN_PROPER, 1);
    }
    EXPECT_EQ(ring("current"), "1");
    EXPECT_EQ(ring("total"), "599");
    EXPECT_EQ(ring(code(600)), "0");
    EXPECT_FALSE(save()->has_item("levels_won", code(0)));
    EXPECT_EQ(ring(code(1)), "1");
    EXPECT_EQ(ring(code(599)), "599");
    // 600 slots, 600 codes, "current" and "total".
    EXPECT_EQ(save()->get_item_count("levels_won"), 1202);
}

TEST_F(Ring, AnEmptyRingSizeKeepsSlotZero)
{
    // With a size of 0 the next slot is always 0, so the second code replaces the first together
    // with its key.
    set_value(data(TYPE_DATA3D_366), Q, 0.0);
    win("aaaaaaaaa", {1, 0, 0, 0, 0});
    win("bbbbbbbbb", {0, 1, 0, 0, 0});
    EXPECT_EQ(items(), "0=0,1,0,0,0 bbbbbbbbb=0 current=0 total=0");
}

// Achievements against the stand-in store library.
class MapAchievements : public Wins
{
protected:
    StoreStandIn store;
    void SetUp() override
    {
        Wins::SetUp();
        // Started after the base set-up and stopped before the base clean-up, so the store is
        // there for as long as a test's loops can ask for it.
        store.start();
    }
    void TearDown() override
    {
        store.stop();
        Wins::TearDown();
    }
};

TEST_F(MapAchievements, ACompletedMapOfTheMainWorldUnlocksItsAchievement)
{
    // An achievement needs the world's name in exact case, a listed map and a flavour of "release"
    // or none. The last five rows break one of these at a time and expect no unlock.
    struct Case {
        const char *world, *flavour, *map, *unlocks;
    } cases[] = {
        {"tuvo", "release", "177level", "TUVO_LAKE"},
        {"tuvo", "release", "169level", "TUVO_FOREST"},
        {"tuvo", "release", "206level", "TUVO_RUINS"},
        {"tuvo", "release", "179level", "TUVO_CAVE"},
        {"tuvo", "release", "16level", "TUVO_FALL"},
        {"tuvo", "release", "207level", "TUVO_ISLE"},
        {"tuvo", "release", "232level", "TUVO_MOUNTAIN"},
        {"tuvo", "release", "282level", "TUVO_LET"},
        {"tuvo", "release", "180level", "TUVO_GARDEN"},
        {"tuvo", "release", "182level", "TUVO_ABSTRACT"},
        {"tuvo", "release", "87level", "TUVO_SPACE"},
        {"tuvo", "release", "264level", "TUVO_META"},
        {"tuvo", "release", "200level", "TUVO_SECRET"},
        {"tuvo", "release", "106level", "TUVO_MAP"},
        {"tuvo", "release", "283level", "TUVO_DEPTHS"},
        {"tuvo", "", "106level", "TUVO_MAP"},
        {"tuvo", "m", "106level", ""},
        {"levels", "release", "106level", ""},
        {"Tuvo", "release", "106level", ""},
        {"tuvo", "release", "1level", ""},
        {"tuvo", "release", "106Level", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.world) + " " + c.flavour + " " + c.map);
        store.forget();
        at(c.world, c.map, "");
        set_string(data(TYPE_DATAGENERAL_1), F, c.flavour);
        frame.start_loop(LOOP_MAPACHIEVEMENTCHECK, 1);
        EXPECT_EQ(store.unlocks(), c.unlocks);
    }
    store.forget();
    at("tuvo", "106level", "");
    // World, map and flavour would unlock here; the changed groups alone keep the loop from asking
    // the store.
    set_groups(false, false, true);
    frame.start_loop(LOOP_MAPACHIEVEMENTCHECK, 1);
    EXPECT_EQ(store.unlocks(), "");
}

TEST_F(MapAchievements, LoadingACompletedMapAsksAgainEachTime)
{
    at("tuvo", "16level", "");
    level_file("16level", {{"unlockcount", 0}});
    level()->load_file("./Data\\Worlds\\tuvo\\16level.ld");
    set_string(make(create_level_85), D, "1level");
    save()->set_value_int("tuvo", "1level", 3);
    // Run twice on purpose: the first run stores the map as complete, and the second asks the
    // store again all the same.
    frame.start_loop(LOOP_MAPCOMPLETECHECK, 1);
    frame.start_loop(LOOP_MAPCOMPLETECHECK, 1);
    EXPECT_EQ(store.unlocks(), "TUVO_FALL,TUVO_FALL");
    // The same map in the custom-levels world unlocks nothing.
    store.forget();
    // Put back to 0, so that the 1 expected below comes from the run in the other world and not
    // from the two before it.
    set_value(data(TYPE_DATAGENERAL4_259), J, 0.0);
    at("levels", "16level", "");
    // The icon made above is still there, but its state is looked up under the current world, so
    // the level has to be won in this one as well.
    save()->set_value_int("levels", "1level", 3);
    frame.start_loop(LOOP_MAPCOMPLETECHECK, 1);
    // The map does count as complete here, which shows that the missing unlock is due to the
    // world's name.
    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), J), 1.0);
    EXPECT_EQ(store.unlocks(), "");
}

} // namespace
