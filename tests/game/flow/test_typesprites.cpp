// Sprite images of object types from image files: the default sprites of
// the game's and the world's sprite folders, and the tile changes a level
// file lists in its "tiles" group, on the fixture world. Names from scripts
// and level files that would leave their folder are refused.
#include "game/loopharness.h"
#include "support/fixtureworld.h"

#include "fixedvalue.h"
#include "imagecache.h"
#include "objects/ini.h"
#include "objects/stringparser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace sheet;
using namespace levelfiles;

namespace
{

// SetUp saves the pictures of these types and TearDown puts them back, both walking the array in
// the same order. A test that changes the sprites of a further type has to add it here, or the
// changed frames stay in that type's table after the test.
Animations *const changed_types[] = {&anim_object000_3, &anim_object001_21,
                                     &anim_object002_5};

// The file a frame of animation 0 shows: its path for an image read from a
// file ("./Data/..."), "bank" for the type's own picture.
std::string shown_file(Animations &anims, int dir, int frame)
{
    // Neither index is checked, so both have to lie within the type's tables. Frames count from 0
    // here but from 1 in the file names: frame 0 of direction 5 shows "rock_5_1.png". A null frame
    // also comes out as "bank", since the cast of a null pointer gives null.
    Image *img = anims.items[0]->dirs[dir]->frames[frame];
    const FileImage *file = dynamic_cast<const FileImage *>(img);
    return file != nullptr ? file->path : "bank";
}

// The three frames of a direction, joined by spaces.
std::string shown_files(Animations &anims, int dir)
{
    return shown_file(anims, dir, 0) + " " + shown_file(anims, dir, 1) + " " +
           shown_file(anims, dir, 2);
}

// The expected text for a direction in which one file fills all three frames. It has to be joined
// just as shown_files joins, with single spaces and none at the end.
std::string three(const std::string &path)
{
    return path + " " + path + " " + path;
}

class TypeSprites : public LoopFrame
{
protected:
    LogCapture log;
    LevelWriter files{scripts.scratch};
    // A flat list with no note of where an entry came from: type, then direction, then frame.
    // TearDown can match it up only because it repeats that walk and no frame count changes in
    // between.
    std::vector<Image *> saved_frames;
    FrameObject *unit = nullptr;

    void SetUp() override
    {
        LoopFrame::SetUp();
        // The same paths, such as "./Data/Sprites/rock_5_1.png", recur from test to test with
        // other files behind them, so a picture kept from an earlier test must not answer for this
        // one.
        unload_cached_images();
        fixtureworld::write(files);
        // Made first, so each type's pictures are in its tables before they
        // are saved.
        unit = make(create_object000_3);
        make(create_object001_21);
        make(create_object002_5);
        for (Animations *a : changed_types)
            for (Direction *d : a->items[0]->dirs)
                for (int k = 0; k < d->frame_count; k++)
                    saved_frames.push_back(d->frames[k]);
        set_string(data(TYPE_DATAGENERAL_1), B, fixtureworld::WORLD);
        set_string(data(TYPE_DATAGENERAL_1), H, "en");
        set_string(data(TYPE_DATAEDITOR_194), H, "");
        set_groups(false, true, false);
        // Comes last so that the record starts with the test's own calls. The tests address calls
        // by number, as in raw_arg(1, 1), and a call recorded during set-up would shift those
        // numbers.
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        // The tests that set the hook clear it themselves after their run; this covers a test that
        // ends before it reaches that line.
        loop_hook = nullptr;
        size_t i = 0;
        // The saved pictures go back before the cache is unloaded, because until then the tables
        // may still point at pictures that were read from files.
        for (Animations *a : changed_types)
            for (Direction *d : a->items[0]->dirs)
                for (int k = 0; k < d->frame_count; k++)
                    d->frames[k] = saved_frames[i++];
        unload_cached_images();
        LoopFrame::TearDown();
    }
    // A 24 x 24 picture of one colour below the working folder.
    void picture(const std::string &name)
    {
        // The colour is the same for all tests, since they tell pictures apart by path and not by
        // content. The name is given without the "./" that the path of a loaded image starts with.
        files.palette(name, 24, 24, [](int, int) { return 0xff102030u; });
    }
    // The level's data file with its "tiles" group, read into the level
    // object as the loader reads it.
    void level_tiles(const std::vector<std::pair<std::string, std::string>> &tiles)
    {
        // Starts from fresh fixture data and writes the whole file again, so keys given in an
        // earlier call are not in it. The test that loops over refused image names depends on
        // this.
        LevelData d = fixtureworld::level_data();
        for (const auto &kv : tiles)
            d.set("tiles", kv.first, kv.second);
        files.level(fixtureworld::WORLD, fixtureworld::LEVEL, d,
                    fixtureworld::level_layers());
        static_cast<INI *>(data(TYPE_INILEVELS_159))
            ->load_file(std::string("./Data\\Worlds\\") + fixtureworld::WORLD + "\\" +
                        fixtureworld::LEVEL + ".ld");
    }
    // The recorded calls' names, in order.
    static std::vector<std::string> call_names()
    {
        // Splits the record at ';' and cuts each call at its '(':
        // "addchange(7);handleobjectchanges()" gives "addchange" and "handleobjectchanges". An
        // argument that itself held a ';' would add an entry and shift the call numbers
        // changed_names works out.
        std::vector<std::string> out;
        std::stringstream all(ScriptFixture::record());
        for (std::string call; std::getline(all, call, ';');)
            out.push_back(call.substr(0, call.find('(')));
        return out;
    }
    // The authored type names of the objects handed to "addchange", in
    // order.
    static std::vector<std::string> changed_names()
    {
        // The objects are marked as dying by the time the loop returns, but their handles still
        // find them until clean_instances runs. Call this before that, or the names are lost.
        std::vector<std::string> out;
        const std::vector<std::string> names = call_names();
        for (size_t i = 0; i < names.size(); i++) {
            if (names[i] != "addchange")
                continue;
            // The list counts from 0 and raw_arg counts calls from 1, hence the 1 added; the
            // second argument picks the first value passed. An object that is gone or has no name
            // becomes "?", which fails the comparison instead of ending the test run.
            FrameObject *obj =
                get_object_from_handle(ScriptFixture::raw_arg(int(i) + 1, 1));
            out.push_back(obj != nullptr && obj->name != nullptr ? *obj->name : "?");
        }
        return out;
    }
    // Every instance of every type, dying ones included.
    int object_count()
    {
        int n = 0;
        for (const ObjectList &list : frame.instances)
            n += int(list.size());
        return n;
    }
};

// Spelled as FileImage::path spells it, with "./" and forward slashes, although the level file is
// opened with backslashes. The world's folder is written out here and in the rows, so it has to
// agree with fixtureworld::WORLD.
const std::string WORLD_SPRITES = "./Data/Worlds/tuvo/Sprites/";
const std::string GAME_SPRITES = "./Data/Sprites/";

// ---- default sprites -------------------------------------------------------------

struct DefaultRow {
    // Becomes part of the test's name, so GoogleTest needs it to be unique in the table and made
    // of letters, digits and underscores.
    const char *name;
    std::vector<std::string> files; // below the working folder
    // Passed as the third argument of KS_restoredefaults: true for "Data/Sprites", false for the
    // world's own "Sprites". Neither falls back on the other, as the last two rows show.
    bool game_folder;
    // Direction and what its three frames show afterwards.
    std::vector<std::pair<int, std::string>> shown;
};

void PrintTo(const DefaultRow &row, std::ostream *out)
{
    *out << row.name;
}

// Constants of one file are initialised in the order they are written, so these have to stay below
// the two folder names and above the table that is built from them.
const std::string G5 = GAME_SPRITES + "rock_5_", W5 = WORLD_SPRITES + "rock_5_",
                  G0 = GAME_SPRITES + "rock_0_";

// Frame 1 decides whether a direction has files of its own, and frame 3 whether it has three. With
// "rock_0_1" to "rock_0_3" and "rock_5_1" present, direction 5 shows its one file three times,
// while direction 7, which has none, shows the three of direction 0.
const DefaultRow default_rows[] = {
    {"own_three_frames",
     {"Data/Sprites/rock_5_1.png", "Data/Sprites/rock_5_2.png",
      "Data/Sprites/rock_5_3.png"},
     true,
     {{5, G5 + "1.png " + G5 + "2.png " + G5 + "3.png"}, {4, "bank bank bank"}}},
    {"frame_one_alone_fills_all_three",
     {"Data/Sprites/rock_5_1.png"},
     true,
     {{5, three(G5 + "1.png")}}},
    {"without_frame_three_frame_two_is_not_used",
     {"Data/Sprites/rock_5_1.png", "Data/Sprites/rock_5_2.png"},
     true,
     {{5, three(G5 + "1.png")}}},
    {"a_direction_without_its_own_takes_direction_zero",
     {"Data/Sprites/rock_0_1.png", "Data/Sprites/rock_0_2.png",
      "Data/Sprites/rock_0_3.png", "Data/Sprites/rock_5_1.png"},
     true,
     {{0, G0 + "1.png " + G0 + "2.png " + G0 + "3.png"},
      {7, G0 + "1.png " + G0 + "2.png " + G0 + "3.png"},
      {5, three(G5 + "1.png")}}},
    {"direction_zero_without_frame_one_loads_nothing",
     {"Data/Sprites/rock_0_2.png", "Data/Sprites/rock_0_3.png"},
     true,
     {{0, "bank bank bank"}, {7, "bank bank bank"}}},
    {"false_reads_the_world_folder",
     {"Data/Worlds/tuvo/Sprites/rock_5_1.png", "Data/Worlds/tuvo/Sprites/rock_5_2.png",
      "Data/Worlds/tuvo/Sprites/rock_5_3.png", "Data/Sprites/rock_5_1.png"},
     false,
     {{5, W5 + "1.png " + W5 + "2.png " + W5 + "3.png"}}},
    {"true_never_reads_the_world_folder",
     {"Data/Worlds/tuvo/Sprites/rock_5_1.png", "Data/Worlds/tuvo/Sprites/rock_0_1.png"},
     true,
     {{5, "bank bank bank"}, {0, "bank bank bank"}}},
    {"false_never_reads_the_game_folder",
     {"Data/Sprites/rock_5_1.png", "Data/Sprites/rock_0_1.png"},
     false,
     {{5, "bank bank bank"}, {0, "bank bank bank"}}},
};

class DefaultSprites : public TypeSprites,
                       public ::testing::WithParamInterface<DefaultRow>
{
};

TEST_P(DefaultSprites, EachDirectionFromItsFiles)
{
    const DefaultRow &row = GetParam();
    for (const std::string &f : row.files)
        picture(f);
    scripts.run("KS_restoredefaults(" + ScriptFixture::lua_number(handle(unit)) +
                ", 'rock', " + (row.game_folder ? "true" : "false") + ")");
    // A loop that ran to its end keeps its count as index, so 32 means that directions 0 to 31
    // were all passed, also in the rows where nothing was loaded.
    EXPECT_EQ(frame.fast_loops[LOOP_RESTOREDEFAULTS].index, 32);
    for (const auto &s : row.shown)
        EXPECT_EQ(shown_files(anim_object000_3, s.first), s.second)
            << "direction " << s.first;
    EXPECT_EQ(scripts.dialog_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, DefaultSprites, ::testing::ValuesIn(default_rows),
                         [](const ::testing::TestParamInfo<DefaultRow> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(TypeSprites, NoObjectRunsNoPassAndHostileNamesReachNoFile)
{
    // This file would load if either call found an object, so the unchanged pictures come from the
    // handles and not from a missing file. The next one lies where "../x" leads from
    // "Data/Sprites".
    picture("Data/Sprites/rock_0_1.png");
    picture("Data/x_0_1.png");
    // No run leaves an index of -5, so finding it again shows that the loop was not started at
    // all, rather than started and ended early.
    frame.fast_loops[LOOP_RESTOREDEFAULTS] = LoopState{false, -5};
    scripts.run(
        "KS_restoredefaults(-1, 'rock', true); KS_restoredefaults(0, 'rock', true)");
    EXPECT_EQ(frame.fast_loops[LOOP_RESTOREDEFAULTS].index, -5);
    EXPECT_EQ(shown_files(anim_object000_3, 0), "bank bank bank");

    const std::string u = ScriptFixture::lua_number(handle(unit));
    // The quotes belong to the script text. Backslashes pass through two languages: the four in
    // the third name are two in the script, which Lua reads as one, giving "..\x".
    for (const char *bad : {"'../x'", "'/etc/x'", "'..\\\\x'", "'C:x'"}) {
        SCOPED_TRACE(bad);
        log.clear();
        scripts.run("KS_restoredefaults(" + u + ", " + bad + ", true)");
        const std::string text = log.text();
        EXPECT_NE(text.find("restoredefaults: refused the name"), std::string::npos)
            << text;
        // Logged once, and the remaining directions are not tried.
        EXPECT_EQ(text.find("refused", text.find("refused") + 1), std::string::npos)
            << text;
        // A loop that completes its count stays marked as running; one that is stopped does not.
        // This tells the stop at the refused name from a run through directions that merely have
        // no files.
        EXPECT_FALSE(frame.fast_loops[LOOP_RESTOREDEFAULTS].running);
        EXPECT_EQ(shown_files(anim_object000_3, 0), "bank bank bank");
    }
}

// ---- tile changes ----------------------------------------------------------------

TEST_F(TypeSprites, ALevelRenamesAndReimagesAType)
{
    // Frames 2 and 3 only: the picture for frame 1, "fixture_0_1.png", is already there from the
    // fixture world written in SetUp.
    picture("Data/Worlds/tuvo/Sprites/fixture_0_2.png");
    picture("Data/Worlds/tuvo/Sprites/fixture_0_3.png");
    level_tiles({{"changed", "object000"},
                 {"changed_short", "object000"},
                 {"object000_name", "rock"},
                 {"object000_image", "fixture"}});
    // A second object beside "unit", with 2 in the value where "unit" has 0. The record expected
    // below names this one alone in its "dochanges" call, after "addchange" and
    // "handleobjectchanges".
    FrameObject *changing = make(create_object001_21);
    value(changing, A) = 2.0;
    value(unit, A) = 0.0;
    frame.start_loop(LOOP_CHANGES, 1);

    EXPECT_EQ(ScriptFixture::record(),
              "addchange(" + ScriptFixture::shown(ScriptFixture::raw_arg(1, 1)) +
                  ");handleobjectchanges();dochanges(" +
                  ScriptFixture::shown(handle(changing)) + ")");
    // The level gives the type the name "rock", yet the object handed over still carries its
    // authored one.
    EXPECT_EQ(changed_names(), std::vector<std::string>{"object000"});
    FrameObject *temp = get_object_from_handle(ScriptFixture::raw_arg(1, 1));
    ASSERT_NE(temp, nullptr);
    // The object handed to the scripts is one made for the change, not the instance that was
    // already in the level. It is marked for removal when the loop ends.
    EXPECT_NE(temp, unit);
    EXPECT_EQ(temp->x, 53);
    EXPECT_EQ(temp->y, -53);
    EXPECT_TRUE(temp->flags & DESTROYING);
    // The world's picture in direction 0, whose only files these are.
    EXPECT_EQ(shown_files(anim_object000_3, 0), WORLD_SPRITES + "fixture_0_1.png " +
                                                    WORLD_SPRITES + "fixture_0_2.png " +
                                                    WORLD_SPRITES + "fixture_0_3.png");
    EXPECT_EQ(shown_files(anim_object000_3, 1), "bank bank bank");
    EXPECT_EQ(string(data(TYPE_DATAEDITOR_194), I), "Worlds\\tuvo\\Sprites");
    EXPECT_EQ(string(data(TYPE_DATAEDITOR_194), H), "fixture");
    EXPECT_EQ(string(data(TYPE_DATAEDITOR_194), G), "object000");
    EXPECT_EQ(string(data(TYPE_DATAVARS_55), A), "object000");
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(TypeSprites, ATypeWithoutAnImageDoesNotBlockTheNext)
{
    // The type without an image stands first, so a walk that stopped there would leave the other
    // two unchanged. The last one has a picture for direction 3 alone, which shows that directions
    // are loaded independently.
    level_tiles({{"changed", "object001,object000,object002"},
                 {"object000_image", "fixture"},
                 {"object002_image", "stone"}});
    picture("Data/Worlds/tuvo/Sprites/stone_3_1.png");
    // Left by an earlier change: it is not what decides.
    set_string(data(TYPE_DATAEDITOR_194), H, "earlier");
    frame.start_loop(LOOP_CHANGES, 1);
    EXPECT_EQ(changed_names(),
              (std::vector<std::string>{"object001", "object000", "object002"}));
    EXPECT_EQ(shown_files(anim_object001_21, 0), "bank bank bank");
    EXPECT_EQ(shown_file(anim_object000_3, 0, 0), WORLD_SPRITES + "fixture_0_1.png");
    EXPECT_EQ(shown_file(anim_object002_5, 3, 0), WORLD_SPRITES + "stone_3_1.png");
    EXPECT_EQ(shown_files(anim_object002_5, 0), "bank bank bank");
    // Frames 2 and 3 are loaded without a test: missing ones are logged and
    // keep their picture.
    EXPECT_TRUE(
        log.contains("Could not load image " + WORLD_SPRITES + "fixture_0_2.png"));
    // Differs from KS_restoredefaults, which shows the first file in all three frames when the
    // third is missing. A tile change leaves the type's own picture in such a frame.
    EXPECT_EQ(shown_file(anim_object000_3, 0, 1), "bank");
}

TEST_F(TypeSprites, AHostileImageNameIsRefusedAndTheTypeKeepsItsPicture)
{
    // Placed where "../x" and "a\..\..\x" lead from the world's sprite folder, so that the
    // unchanged pictures are due to the refusal and not to a missing file.
    picture("Data/Worlds/tuvo/x_0_1.png");
    picture("Data/x_0_1.png");
    for (const char *bad : {"../x", "..\\..\\x", "/tmp/x", "C:x", "a\\..\\..\\x"}) {
        SCOPED_TRACE(bad);
        // Needed for each name: raw_arg(1, 1) below means the first call of this pass, and the log
        // is searched for a second refusal.
        ScriptFixture::reset();
        log.clear();
        level_tiles({{"changed", "object000"}, {"object000_image", bad}});
        frame.start_loop(LOOP_CHANGES, 1);
        const std::string text = log.text();
        EXPECT_NE(text.find("ctile_image: refused the name"), std::string::npos) << text;
        EXPECT_EQ(text.find("refused", text.find("refused") + 1), std::string::npos)
            << "one line per name: " << text;
        // The first two directions and the last one, since the loop counts from 0 to 31.
        for (int d : {0, 1, 31})
            EXPECT_EQ(shown_files(anim_object000_3, d), "bank bank bank");
        // The type is still handed over and its object still goes.
        EXPECT_EQ(changed_names(), std::vector<std::string>{"object000"});
        EXPECT_TRUE(get_object_from_handle(ScriptFixture::raw_arg(1, 1))->flags &
                    DESTROYING);
    }
}

TEST_F(TypeSprites, ChangingTypesLeavesNoObjectBehind)
{
    // Four data and editor types and an unknown name stand between two level-object types, so the
    // last name is reached only if the others are passed over and do not end the walk.
    level_tiles({{"changed", "object000,Data_general,Data_vars,edge,Editor_levelnum,"
                             "nosuchtype,object001"},
                 {"object000_image", "fixture"}});
    // Both counts are taken right after a clean-up, as object_count includes dying objects.
    // Without this one, leftovers from set-up would make the first count too high.
    frame.clean_instances();
    const int before = object_count();
    // Kept as pointers, since a change that made a second data object or removed the first could
    // still leave one of that type to be found.
    FrameObject *general = data(TYPE_DATAGENERAL_1), *vars = data(TYPE_DATAVARS_55),
                *edges = data(TYPE_EDGE_75);
    frame.start_loop(LOOP_CHANGES, 1);
    // Only level-object types are made, and those go again.
    EXPECT_EQ(changed_names(), (std::vector<std::string>{"object000", "object001"}));
    EXPECT_EQ(data(TYPE_DATAGENERAL_1), general);
    EXPECT_EQ(data(TYPE_DATAVARS_55), vars);
    EXPECT_EQ(data(TYPE_EDGE_75), edges);
    frame.clean_instances();
    EXPECT_EQ(object_count(), before);
    EXPECT_TRUE(log.contains("ctile: \"Data_general\" is not a level object type"))
        << log.text();
    EXPECT_TRUE(log.contains("ctile: no object type is named \"nosuchtype\""));
    // A second load makes no more either.
    frame.start_loop(LOOP_CHANGES, 1);
    frame.clean_instances();
    EXPECT_EQ(object_count(), before);
}

// Loops of other parts that loading starts, stood in for.
bool elsewhere(Frames *, FastLoop loop)
{
    // Returning true answers for the loop, so that its own passes do not run; any other loop gets
    // false and runs as usual.
    return loop == LOOP_ROOMSIZE || loop == LOOP_X || loop == LOOP_MAPCOMPLETECHECK ||
           loop == LOOP_TUVO_MAP_HARDCODED;
}

TEST_F(TypeSprites, LoadingTheLevelAppliesItsChanges)
{
    // Writes the file but does not open it, as level_tiles would. The changes can therefore only
    // be seen if the load loop opens the level and then starts the changes itself.
    LevelData d = fixtureworld::level_data();
    d.set("tiles", "changed", "object000").set("tiles", "object000_image", "fixture");
    files.level(fixtureworld::WORLD, fixtureworld::LEVEL, d,
                fixtureworld::level_layers());
    static_cast<INI *>(data(TYPE_INISAVE_72))
        ->load_file(scripts.scratch.file("slot.txt"));
    set_string(data(TYPE_DATAGENERAL_1), C, fixtureworld::LEVEL);
    value(data(TYPE_DATAGENERAL_1), J) = 24.0;
    value(data(TYPE_DATASPRITE_252), C) = 1.0;
    loop_hook = elsewhere;
    frame.start_loop(LOOP_LOAD, 1);
    loop_hook = nullptr;
    EXPECT_EQ(shown_file(anim_object000_3, 0, 0), WORLD_SPRITES + "fixture_0_1.png");
    EXPECT_EQ(changed_names(), std::vector<std::string>{"object000"});
}

// Which lists are read, and what DataEditor_194 string 7 and the parser
// keep afterwards.
struct ListRow {
    const char *name;
    std::vector<std::pair<std::string, std::string>> tiles;
    std::vector<std::string> changed; // the types handed over, in order
    const char *short_list;           // string 7
    const char *parser;               // the parser's elements, joined by ","
    bool scripts_told;                // handleobjectchanges called
};

void PrintTo(const ListRow &row, std::ostream *out)
{
    *out << row.name;
}

// The number of lists is "changed_count", at least 1 and at most the number of keys in the group.
// A list that is missing leaves the parser as it was, so a count of 2 with one list hands
// "object000" over twice. The forged count ends the same way: its group has two keys, so
// 2000000000 becomes 2.
const ListRow list_rows[] = {
    {"one_list",
     {{"changed", "object000,object001"}},
     {"object000", "object001"},
     "",
     "object000,object001",
     true},
    {"three_lists",
     {{"changed", "object000"},
      {"changed2", "object001"},
      {"changed3", "object002"},
      {"changed_count", "3"}},
     {"object000", "object001", "object002"},
     "",
     "object002",
     true},
    {"no_count_reads_the_first_list_only",
     {{"changed", "object000"}, {"changed2", "object001"}},
     {"object000"},
     "",
     "object000",
     true},
    {"count_zero_reads_the_first_list_only",
     {{"changed", "object000"}, {"changed2", "object001"}, {"changed_count", "0"}},
     {"object000"},
     "",
     "object000",
     true},
    {"empty_elements_are_not_names",
     {{"changed", ",object000,,object001,"}},
     {"object000", "object001"},
     "",
     "object000,object001",
     true},
    {"an_empty_list_walks_the_previous_again",
     {{"changed", "object000"}, {"changed_count", "2"}},
     {"object000", "object000"},
     "",
     "object000",
     true},
    {"the_short_list_is_kept_and_parsed_last",
     {{"changed", "object000"}, {"changed_short", "a,b"}},
     {"object000"},
     "a,b",
     "a,b",
     true},
    {"nothing_changed_keeps_the_short_list_only",
     {{"changed_short", "a,b"}},
     {},
     "a,b",
     "a,b",
     false},
    {"nothing_at_all", {}, {}, "before", "before", false},
    // Two keys in the group: at most two lists, not two thousand million.
    {"a_forged_count_is_capped_by_the_keys",
     {{"changed", "object000"}, {"changed_count", "2000000000"}},
     {"object000", "object000"},
     "",
     "object000",
     true},
};

class TileChangeLists : public TypeSprites, public ::testing::WithParamInterface<ListRow>
{
};

TEST_P(TileChangeLists, ReadAndWalked)
{
    const ListRow &row = GetParam();
    level_tiles(row.tiles);
    // Both places start with the same word, so a row can tell text that was cleared or replaced
    // from text that was not touched: "nothing_at_all" expects the word back, "one_list" expects
    // it gone.
    set_string(data(TYPE_DATAEDITOR_194), G, "before");
    comma_parser(&frame)->set("before");
    frame.start_loop(LOOP_CHANGES, 1);
    EXPECT_EQ(changed_names(), row.changed);
    const std::vector<std::string> names = call_names();
    const bool told =
        std::find(names.begin(), names.end(), "handleobjectchanges") != names.end();
    EXPECT_EQ(told, row.scripts_told);
    EXPECT_EQ(string(data(TYPE_DATAEDITOR_194), G), row.short_list);
    StringParser *parser = comma_parser(&frame);
    std::string elements;
    // The parser numbers its elements from 1, so the loop runs up to and including the count.
    for (int i = 1; i <= parser->get_count(); i++)
        elements += (i > 1 ? "," : "") + parser->get_element(i);
    EXPECT_EQ(elements, row.parser);
}

INSTANTIATE_TEST_SUITE_P(Rows, TileChangeLists, ::testing::ValuesIn(list_rows),
                         [](const ::testing::TestParamInfo<ListRow> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(TypeSprites, TheIconStepRunsForEveryLevel)
{
    level_tiles({});
    // Becomes the count of the icon loop: 3 here is the index 3 expected below. The hook stands in
    // for that loop, so no icons need to exist.
    value(data(TYPE_DATAGENERAL2_153), U) = 3.0;
    frame.fast_loops[LOOP_ICONCHANGES] = LoopState{false, -5};
    loop_hook = [](Frames *, FastLoop loop) { return loop == LOOP_ICONCHANGES; };
    frame.start_loop(LOOP_CHANGES, 1);
    loop_hook = nullptr;
    EXPECT_TRUE(frame.fast_loops[LOOP_ICONCHANGES].running);
    EXPECT_EQ(frame.fast_loops[LOOP_ICONCHANGES].index, 3);
    FrameObject *marker = get_object_from_handle(value(data(TYPE_DATAVARS_55), A));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->type_id, TYPE_EDITORLEVELNUM_152);
    EXPECT_EQ(marker->x, -4);
    EXPECT_EQ(marker->y, -90);
    EXPECT_TRUE(marker->flags & DESTROYING);
    EXPECT_EQ(ScriptFixture::record(), "");

    // The second half needs no hook, because with a count of 0 the loop is not started and the
    // index stays at -5.
    value(data(TYPE_DATAGENERAL2_153), U) = 0.0;
    frame.fast_loops[LOOP_ICONCHANGES] = LoopState{false, -5};
    frame.start_loop(LOOP_CHANGES, 1);
    EXPECT_EQ(frame.fast_loops[LOOP_ICONCHANGES].index, -5) << "no icons, no pass";
}

// "KS_changesprite" names the folder and the sprite; the loop reads the
// language's folder first unless the language is "en".
struct LanguageRow {
    const char *name;
    const char *language;
    std::vector<std::string> files;
    bool game_folder;
    std::string shown; // direction 2's frame 0 afterwards
};

void PrintTo(const LanguageRow &row, std::ostream *out)
{
    *out << row.name;
}

// Rows that offer two files settle which folder wins; those with one file settle whether a folder
// is read at all. For "fi", "Data/Sprites_fi" comes before "Data/Sprites", and the plain folder is
// used when the first has no such file.
const LanguageRow language_rows[] = {
    {"game_folder",
     "en",
     {"Data/Sprites/rock_2_1.png"},
     true,
     GAME_SPRITES + "rock_2_1.png"},
    {"world_folder",
     "en",
     {"Data/Worlds/tuvo/Sprites/rock_2_1.png"},
     false,
     WORLD_SPRITES + "rock_2_1.png"},
    {"language_folder_first",
     "fi",
     {"Data/Sprites_fi/rock_2_1.png", "Data/Sprites/rock_2_1.png"},
     true,
     "./Data/Sprites_fi/rock_2_1.png"},
    {"world_language_folder",
     "fi",
     {"Data/Worlds/tuvo/Sprites_fi/rock_2_1.png",
      "Data/Worlds/tuvo/Sprites/rock_2_1.png"},
     false,
     "./Data/Worlds/tuvo/Sprites_fi/rock_2_1.png"},
    {"en_never_reads_a_language_folder",
     "en",
     {"Data/Sprites_en/rock_2_1.png", "Data/Sprites/rock_2_1.png"},
     true,
     GAME_SPRITES + "rock_2_1.png"},
    {"no_language_folder_reads_the_plain_one",
     "fi",
     {"Data/Sprites/rock_2_1.png"},
     true,
     GAME_SPRITES + "rock_2_1.png"},
    {"a_hostile_language_reads_the_plain_folder",
     "../fi",
     {"Data/fi/rock_2_1.png", "Data/Sprites/rock_2_1.png"},
     true,
     GAME_SPRITES + "rock_2_1.png"},
    {"the_game_folder_only_when_asked",
     "en",
     {"Data/Worlds/tuvo/Sprites/rock_2_1.png"},
     true,
     "bank"},
};

class ChangeSprite : public TypeSprites, public ::testing::WithParamInterface<LanguageRow>
{
};

TEST_P(ChangeSprite, ReadsTheFolderItNames)
{
    const LanguageRow &row = GetParam();
    // Replaces the "en" from SetUp, and has to come before the script runs, because the loop takes
    // the language from here.
    set_string(data(TYPE_DATAGENERAL_1), H, row.language);
    for (const std::string &f : row.files)
        picture(f);
    scripts.run("KS_changesprite(" + ScriptFixture::lua_number(handle(unit)) +
                ", 'rock', " + (row.game_folder ? "true" : "false") + ")");
    EXPECT_EQ(shown_file(anim_object000_3, 2, 0), row.shown);
    EXPECT_EQ(shown_files(anim_object000_3, 3), "bank bank bank");
    // The last direction had no file: nothing loaded in it.
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), I), 0.0);
    // The loop goes on to the end after the one direction that has a file, so a sprite may have
    // pictures for some directions only.
    EXPECT_EQ(frame.fast_loops[LOOP_CTILE_IMAGE].index, 32);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChangeSprite, ::testing::ValuesIn(language_rows),
                         [](const ::testing::TestParamInfo<LanguageRow> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(TypeSprites, AChangedSpriteIsRestoredFromTheGameFolder)
{
    level_tiles({{"changed", "object000"}, {"object000_image", "fixture"}});
    frame.start_loop(LOOP_CHANGES, 1);
    // Stops the test if the change did not show, as restoring would then prove nothing.
    ASSERT_EQ(shown_file(anim_object000_3, 0, 0), WORLD_SPRITES + "fixture_0_1.png");
    for (const char *k : {"1", "2", "3"})
        picture(std::string("Data/Sprites/object000_0_") + k + ".png");
    scripts.run("KS_restoredefaults(" + ScriptFixture::lua_number(handle(unit)) +
                ", 'object000', true)");
    // Direction 0's own files, which stand in for every other direction.
    const std::string g = GAME_SPRITES + "object000_0_";
    for (int d : {0, 17})
        EXPECT_EQ(shown_files(anim_object000_3, d),
                  g + "1.png " + g + "2.png " + g + "3.png");
}

} // namespace
