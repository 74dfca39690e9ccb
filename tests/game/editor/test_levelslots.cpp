// The editor's level slots in the game's own frame: the scripts' free slot
// becomes the level's file name and four-digit id, a new level opens empty
// in it, and a copy of the open level lands in a free slot with its
// unsaved changes, under the name the scripts chose. The world's two
// counters are read back from its file.
#include "game/editorframe.h"

#include "game/editor/editor.h"
#include "fileops.h"

#include <gtest/gtest.h>

#include <string>

using namespace sheet;
using namespace editorframe;

namespace
{

const char *SLOT_SCRIPTS = R"(
free_slot, copy_name = 7, 'Copy'
function findfreelevelslot() return free_slot end
-- Recorded like the fixture's own globals.
function getlevelcopyname(name)
    script_calls[#script_calls + 1] = 'getlevelcopyname(' .. tostring(name) .. ')'
    return copy_name
end
)";

const char *WORLD = "./Data\\Worlds\\w\\world_data.txt";

class LevelSlots : public EditorFrame
{
protected:
    LevelSlots()
    {
        cached = {WORLD, "./Data\\Worlds\\w\\5level.ld", "./Data\\Worlds\\w\\7level.ld",
                  "./Data\\Worlds\\w\\12345level.ld"};
    }
    // The Lua functions must exist before a loop asks for a slot. The final reset drops calls
    // recorded while loading, so calls_of sees just what the test itself causes.
    void SetUp() override
    {
        EditorFrame::SetUp();
        if (HasFatalFailure())
            return;
        scripts.run(SLOT_SCRIPTS);
        load_world("[levels]\nlevelid=3\nrolling_levelid=40\n");
        load();
        ScriptFixture::reset();
    }
    // The default of -99 is a value no test expects, so a missing key cannot pass for a real
    // count.
    int counter(const char *key) { return world()->get_value_int("levels", key, -99); }
    void answer(const std::string &lua) { scripts.run(lua); }
    bool exists(const std::string &name) { return File::file_exists(world_file(name)); }
    std::string file_text(const std::string &name)
    {
        return read_whole_file(world_file(name));
    }
};

TEST_F(LevelSlots, TheFreeSlotNamesTheLevelAndItsFourDigitId)
{
    // The id is the slot padded to four digits or cut to its last four: 7 gives 0007 and 12345
    // gives 2345. levelid rises from 3 to 4 for a named slot, but stays at 3 in the tutorial row
    // although the file and id are still set.
    const struct {
        const char *slot;
        bool tutorial;
        const char *file, *id;
        int levelid;
    } rows[] = {
        {"7", false, "7level", "0007", 4},
        {"12345", false, "12345level", "2345", 4},
        {"7", true, "7level", "0007", 3},
        // No whole slot: nothing named, nothing counted.
        {"-1", false, "1level", "", 3},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.slot);
        // The counter and both strings are put back for each row; otherwise the counts would add
        // up and a row that names nothing would show the previous row's result.
        world()->set_value_int("levels", "levelid", 3);
        set_string(data(TYPE_DATAEDITOR_194), D, "1level");
        set_string(data(TYPE_DATACOLOURS_74), C, "");
        set_value(data(TYPE_DATAEDITOR4_352), W, r.tutorial ? 1.0 : 0.0);
        answer(std::string("free_slot = ") + r.slot);
        frame.start_loop(LOOP_GETLEVELSLOT, 1);
        EXPECT_EQ(string(data(TYPE_DATAEDITOR_194), D), r.file);
        EXPECT_EQ(string(data(TYPE_DATACOLOURS_74), C), r.id);
        EXPECT_EQ(counter("levelid"), r.levelid);
        // This holder is not put back between rows, so it is compared only when a slot was found.
        if (r.id[0] != '\0') {
            EXPECT_EQ(string(data(TYPE_DATAGENERAL_1), C), r.file);
        }
    }
    set_value(data(TYPE_DATAEDITOR4_352), W, 0.0);
}

TEST_F(LevelSlots, ANewLevelOpensEmptyInTheFreeSlot)
{
    last<INI>(&frame, TYPE_INISETTINGS_122)->set_string("editor", "author", "Ada");
    // Leftovers from an earlier level: both strings must be empty after the loop.
    set_string(data(TYPE_DATAEDITOR2_241), H, "snow");
    set_string(data(TYPE_DATAEDITOR2_241), F, "old subtitle");
    frame.start_loop(LOOP_NEWLEVEL_INIT, 1);
    FrameObject *g = data(TYPE_DATAGENERAL_1), *e2 = data(TYPE_DATAEDITOR2_241);
    EXPECT_EQ(string(data(TYPE_DATAEDITOR_194), D), "7level");
    EXPECT_EQ(value(g, K), 26.0);
    EXPECT_EQ(value(g, M), 20.0);
    TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
    ASSERT_EQ(map->get_layer_count(), 3);
    for (int layer = 0; layer < 3; layer++) {
        SCOPED_TRACE(layer);
        EXPECT_EQ(map->get_layer_width(layer), 26);
        EXPECT_EQ(map->get_layer_height(layer), 20);
        EXPECT_EQ(map->get_tile(layer, 2, 2), -1) << "no tiles";
        // (25, 19) is the last cell of a 26 by 20 layer, so the fill with 3 has to reach the far
        // corner.
        EXPECT_EQ(map->get_sublayer_int(layer, 0, 25, 19), 3);
    }
    EXPECT_EQ(string(e2, G), "tuvo");
    EXPECT_EQ(string(e2, E), "Ada");
    EXPECT_EQ(string(e2, H), "");
    EXPECT_EQ(string(e2, F), "");
    EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), H), 5.0);
    EXPECT_EQ(calls_of({"changemenu"}), "changemenu(editor)");
    EXPECT_EQ(counter("levelid"), 4);
    EXPECT_EQ(counter("rolling_levelid"), 41);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL5_348), X), 41.0);
    EXPECT_EQ(string(data(TYPE_DATAGENERAL5_348), B), "0041");
    EXPECT_FALSE(exists("7level.ld")) << "nothing is written until the level is saved";
}

TEST_F(LevelSlots, ANewLevelInTheTutorialUsesNoIdAndNoSlotChangesNothing)
{
    set_value(data(TYPE_DATAEDITOR4_352), W, 1.0);
    frame.start_loop(LOOP_NEWLEVEL_INIT, 1);
    EXPECT_EQ(string(data(TYPE_DATAEDITOR_194), D), "7level");
    EXPECT_EQ(counter("levelid"), 3);
    EXPECT_EQ(counter("rolling_levelid"), 40);
    set_value(data(TYPE_DATAEDITOR4_352), W, 0.0);

    // The scripts find no slot: the open level stays as it was.
    set_string(data(TYPE_DATAEDITOR_194), D, "1level");
    // 8 differs from the 26 that a new level would write, so an unchanged 8 shows the loop stopped
    // before setting up the level.
    set_value(data(TYPE_DATAGENERAL_1), K, 8.0);
    ScriptFixture::reset();
    answer("free_slot = -1");
    frame.start_loop(LOOP_NEWLEVEL_INIT, 1);
    EXPECT_EQ(string(data(TYPE_DATAEDITOR_194), D), "1level");
    EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), K), 8.0);
    EXPECT_EQ(calls_of({"changemenu"}), "");
    EXPECT_EQ(counter("rolling_levelid"), 40);
}

TEST_F(LevelSlots, ACopyTakesTheOpenLevelsFilesWithItsUnsavedChanges)
{
    scripts.scratch.write("Data/Worlds/w/1level.png", "picture");
    // Set in the open level's INI and not saved to its file, so finding it in the copy shows that
    // the copy is written from memory.
    levels()->set_string("general", "unsaved", "yes");
    answer("free_slot = 5");
    frame.start_loop(LOOP_GETCOPYNAME, 1);
    EXPECT_EQ(calls_of({"getlevelcopyname"}), "getlevelcopyname(Fixture)");
    frame.start_loop(LOOP_COPYLEVEL, 1);
    ASSERT_TRUE(exists("5level.ld"));
    EXPECT_EQ(file_text("5level.l"), file_text("1level.l"));
    EXPECT_EQ(file_text("5level.png"), "picture");
    INI::reset_cache("./Data\\Worlds\\w\\5level.ld");
    // A separate INI parses the text on disk, so the checks below do not read the editor's own
    // data.
    INI copy(0, 0, 0);
    copy.load_string(file_text("5level.ld"), false);
    EXPECT_EQ(copy.get_string("general", "name"), "Copy");
    EXPECT_EQ(copy.get_string("general", "levelid"), "41") << "no leading zeros";
    EXPECT_EQ(copy.get_string("general", "unsaved"), "yes");
    // levelid ends two above its start of 3 once both loops have run, while rolling_levelid rises
    // by one, from 40 to 41.
    EXPECT_EQ(counter("levelid"), 5);
    EXPECT_EQ(counter("rolling_levelid"), 41);
    EXPECT_EQ(levels()->get_string("general", "name"), "Fixture") << "the editor stays";
    EXPECT_EQ(string(data(TYPE_DATAEDITOR_194), D), "1level");
}

// A copy never replaces a file, never leaves the world folder and keeps a
// name on one line.
TEST_F(LevelSlots, ACopyRefusesWhatWouldHarmAndStripsControlBytes)
{
    // The order of the rows matters: the rolling counter is not put back, so the three refusals,
    // which leave it at 40, come before the row that copies and makes it 41. The doubled
    // backslashes let Lua, not C++, turn the escapes into a carriage return and line feed.
    const struct {
        const char *what, *setup;
        const char *source;
        bool copied;
    } rows[] = {
        {"an existing slot", "free_slot = 5", "1level", false},
        {"no slot", "free_slot = -1", "1level", false},
        {"a source that is no level", "free_slot = 6", "..\\..\\x", false},
        {"a name of two lines", "free_slot = 6; copy_name = 'A\\r\\n[general]\\nx=1'", "1level",
         true},
    };
    scripts.scratch.write("Data/Worlds/w/5level.ld", "[general]\nname=Mine\n");
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        answer(r.setup);
        set_string(data(TYPE_DATAEDITOR_194), D, r.source);
        frame.start_loop(LOOP_GETCOPYNAME, 1);
        frame.start_loop(LOOP_COPYLEVEL, 1);
        EXPECT_EQ(file_text("5level.ld"), "[general]\nname=Mine\n");
        EXPECT_EQ(exists("6level.ld"), r.copied);
        EXPECT_EQ(counter("rolling_levelid"), r.copied ? 41 : 40);
    }
    // 6level.ld is not in the constructor's cached list, so its cache is reset by hand, here and
    // again at the end.
    INI::reset_cache("./Data\\Worlds\\w\\6level.ld");
    INI copy(0, 0, 0);
    copy.load_string(file_text("6level.ld"), false);
    EXPECT_EQ(copy.get_string("general", "name"), "A[general]x=1");
    EXPECT_FALSE(copy.has_item("general", "x"));
    INI::reset_cache("./Data\\Worlds\\w\\6level.ld");
}

} // namespace
