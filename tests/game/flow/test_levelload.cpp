// Loading a level: the map and data files of a fixture level become the
// tile map, the data holders' fields, the map icons, paths, specials and
// background images, in the order the scripts are told of them; the
// background colour comes from the palette; conversions recorded in the
// save go back to the scripts; and damaged or hostile level files load
// what they can without leaving their folders.
#include "game/loopharness.h"
#include "support/levelfiles.h"

#include "imagecache.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/tilemap.h"

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace sheet;
using namespace levelfiles;

namespace
{

// The names of the recorded calls, in order.
std::vector<std::string> call_names()
{
    // Works on the recorder's text form, "name(args);name(args)". The text is cut at each
    // semicolon and the part before the first bracket is kept, so "addpath(0);addpath(1)" gives
    // addpath twice. An empty record gives an empty list. An argument holding a semicolon would be
    // cut in two and upset the positions.
    std::vector<std::string> out;
    std::stringstream all(ScriptFixture::record());
    for (std::string call; std::getline(all, call, ';');)
        out.push_back(call.substr(0, call.find('(')));
    return out;
}

// The position (from 1) of the k-th call (from 1) of a global; 0 when none.
int call_index(const std::string &name, int k = 1)
{
    // The count k goes down only on a matching name, because the && skips it otherwise. With calls
    // addunit, newid, addunit and k = 2, the result is 3. Positions start at 1 so that 0 can mean
    // "not called" and so that the result can be handed straight to raw_arg.
    std::vector<std::string> names = call_names();
    for (size_t i = 0; i < names.size(); i++)
        if (names[i] == name && --k == 0)
            return int(i) + 1;
    return 0;
}

// Collects the live objects of a type in list order, which the tests read as the order of
// creation. Slot 0 of the list is skipped, as counting starts at 1. The pointers are a snapshot,
// so gather them again after another load or a frame reset.
std::vector<FrameObject *> all_of(int type)
{
    std::vector<FrameObject *> out;
    ObjectList &list = static_frames.instances[type];
    for (size_t i = 1; i < list.items.size(); i++)
        out.push_back(list.items[i].obj);
    return out;
}

// Loops of other game-flow parts that loading starts: marked as never run
// and stood in for, so a start shows as running with its index at the
// count and does nothing else.
const FastLoop started_elsewhere[] = {LOOP_ROOMSIZE, LOOP_X, LOOP_CHANGES,
                                      LOOP_MAPCOMPLETECHECK, LOOP_TUVO_MAP_HARDCODED};

// The answer tells the harness whether the loop is stood in for. True for the listed loops keeps
// their real bodies from running; false lets a loop such as LOOP_LOAD or LOOP_LOADSPECIALS do its
// real work.
bool stand_in_elsewhere(Frames *, FastLoop loop)
{
    for (FastLoop l : started_elsewhere)
        if (l == loop)
            return true;
    return false;
}

// Fixture for the load loop. SetUp puts the data holders into a known state for level "0level" of
// world "pack"; a test then writes level files, changes single fields and calls load(). Results
// are read from the holders, the tile map, the script record and the log.
class LevelLoad : public LoopFrame
{
protected:
    LogCapture log;
    // Built from the scratch folder of the base class, which exists before this member is
    // initialised. Level files therefore land in the folder the tests load from.
    LevelWriter files{scripts.scratch};
    BaseColor saved_background;

    void SetUp() override
    {
        LoopFrame::SetUp();
        // Names that failed to load are remembered per process; each test
        // wants to see its own tries logged.
        unload_cached_images();
        // Loading overwrites the frame's background colour, so the value is kept here and put back
        // in TearDown; otherwise one test's palette colour would reach the next.
        saved_background = frame.background_color;
        save()->load_file(scripts.scratch.file("save.txt"));
        at("pack", "0level");
        // J is the side of a grid cell in pixels at zoom 1. Positions expected below follow from
        // it: the centre of column 2 lies 2 * 24 + 12 = 60 pixels right of the grid corner.
        value(data(TYPE_DATAGENERAL_1), J) = 24.0;
        value(data(TYPE_DATAGENERAL_1), K) = 5.0;
        value(data(TYPE_DATAGENERAL_1), W) = 0.0;
        set_string(data(TYPE_DATAGENERAL_1), H, "en");
        // C is the zoom factor by which cell offsets are multiplied.
        value(data(TYPE_DATASPRITE_252), C) = 1.0;
        value(data(TYPE_DATAEDITOR3_323), O) = 0.0;
        value(data(TYPE_DATAEDITOR_194), O) = 0.0;
        value(data(TYPE_DATACOLOURS_74), B) = 0.0;
        // The grid corner is set off zero and with different x and y, so that a position which
        // forgets the corner or swaps the axes gives a wrong number.
        data(TYPE_GAMETOPLEFT_239)->set_x(100);
        data(TYPE_GAMETOPLEFT_239)->set_y(50);
        // The first switch is the editor group and the second the play group; the load loop needs
        // the second one.
        set_groups(false, true, false);
        // An index of -5 with running off is a state no start leaves behind, so started() can tell
        // a loop begun by the load from one that was never touched.
        for (FastLoop l : started_elsewhere)
            frame.fast_loops[l] = LoopState{false, -5};
        loop_hook = stand_in_elsewhere;
    }
    void TearDown() override
    {
        // The hook is a global pointer, so it is cleared before the base class takes the frame
        // down; left set, it would go on standing in for loops in other tests.
        loop_hook = nullptr;
        frame.background_color = saved_background;
        LoopFrame::TearDown();
    }
    INI *save() { return static_cast<INI *>(data(TYPE_INISAVE_72)); }
    INI *level() { return static_cast<INI *>(data(TYPE_INILEVELS_159)); }
    TileMap *map() { return static_cast<TileMap *>(data(TYPE_TILEMAP_0)); }
    void at(const std::string &world, const std::string &base)
    {
        set_string(data(TYPE_DATAGENERAL_1), B, world);
        set_string(data(TYPE_DATAGENERAL_1), C, base);
    }
    // Runs loop "load" once, recording its calls afresh; results set for
    // the scripts stay.
    void load()
    {
        // Only the lists of calls are emptied. Results given through text_result or set_numbers
        // before load() have to survive, since the load asks for them.
        scripts.run("script_calls, script_args = {}, {}\n");
        frame.start_loop(LOOP_LOAD, 1);
    }
    // Checks the index as well as the running flag: a loop started with count 5 ends with index 5.
    // This also holds for loops that really run, as the conversion test relies on.
    bool started(FastLoop l, int count = 1)
    {
        return frame.fast_loops[l].running && frame.fast_loops[l].index == count;
    }
    // A script result of text, which the fixture's setters do not give.
    void text_result(const std::string &global, const std::string &text)
    {
        // Arguments go onto the Lua stack in call order, the global's name first and its text
        // second, before the helper function is called with them.
        LuaObject::push_str(global);
        LuaObject::push_str(text);
        LuaObject::call_func("script_set_result");
    }
};

// A single load with nearly all general settings given, each read back from the field it ends up
// in. Numbers and strings under the same letter are separate fields: letter A of the colour holder
// has both the number 2 and the text "moss.png".
TEST_F(LevelLoad, TheLevelsSettingsReachTheDataHolders)
{
    LevelData d;
    d.set("general", "name", "Moss").set("general", "author", "Ann");
    d.set("general", "subtitle", "Low").set("general", "customparent", "1level");
    d.set("general", "palette", "moss.png").set("general", "paletteroot", 2);
    d.set("general", "music", "crystal_beta").set("general", "localmusic", 1);
    d.set("general", "forcemusic", 3).set("general", "particles", "dust");
    // Level type 0 is a puzzle level, which is why the map completion check must not start at the
    // end of this test.
    d.set("general", "leveltype", 0).set("general", "unlockcount", 4);
    d.set("general", "levelcode", "ABCD-EFGH").set("general", "showhud", 1);
    d.set("general", "rhythm", 7).set("general", "disableparticles", 1);
    d.set("general", "disableruleeffect", 1).set("general", "disableshake", 0);
    d.set("general", "levelz", 12).set("general", "customobjects", "objs");
    std::vector<MapLayer> layers = room(5, 4);
    // The tile's two parts are stored as first * 1000 + second, so 3 and 4 read back as 3004. The
    // byte 5 goes to sublayer 0 of the same cell.
    layers[0].tile(1, 2, 3, 4).byte(1, 2, 5);
    // Tile (0, 0) is a real tile with number 0. It is placed to show that it stays distinct from
    // an empty cell, which reads as -1.
    layers[2].tile(4, 3, 0, 0);
    files.level("pack", "0level", d, layers);

    FrameObject *gen = data(TYPE_DATAGENERAL_1), *gen2 = data(TYPE_DATAGENERAL2_153),
                *gen4 = data(TYPE_DATAGENERAL4_259), *gen5 = data(TYPE_DATAGENERAL5_348),
                *sprite = data(TYPE_DATASPRITE_252), *three_d = data(TYPE_DATA3D_366),
                *colours = data(TYPE_DATACOLOURS_74), *editor = data(TYPE_DATAEDITOR_194),
                *editor2 = data(TYPE_DATAEDITOR2_241);
    // Fields the load resets, set to something else first.
    for (Letter l : {P, Q, W})
        value(gen5, l) = 9.0;
    // The opposite case: the load sets V to 1, so it starts at 0.
    value(gen5, V) = 0.0;
    set_string(gen5, A, "old,");
    for (Letter l : {U, Q, R})
        value(sprite, l) = 9.0;
    for (Letter l : {L, M, N, O, P})
        value(three_d, l) = 9.0;
    for (Letter l : {H, J, Y, Z})
        value(gen4, l) = 9.0;
    value(gen, L) = 0.0;
    // The image count is left alone when a level lists no images, so the 7 has to come through
    // unchanged, while the list of names in A is emptied.
    value(gen5, T) = 7.0;
    // The script's answer is the folder the load builds on: it appears with "Music\" added in the
    // music path and with "Palettes/moss.png" added in the logged image path.
    text_result("getpath", "Data\\Worlds\\pack\\");
    load();

    EXPECT_EQ(value(colours, A), 2.0);
    EXPECT_EQ(string(colours, A), "moss.png");
    EXPECT_EQ(string(gen, D), "Moss");
    EXPECT_EQ(value(editor, R), 0.0);
    EXPECT_EQ(value(editor, S), 4.0);
    EXPECT_EQ(string(editor2, A), "1level");
    EXPECT_EQ(string(editor2, E), "Ann");
    EXPECT_EQ(string(editor2, F), "Low");
    EXPECT_EQ(value(gen4, P), 1.0);
    // The level code is written to two fields, and both must agree.
    EXPECT_EQ(string(gen4, B), "ABCD-EFGH");
    EXPECT_EQ(string(gen4, C), "ABCD-EFGH");
    for (Letter l : {H, J, Y, Z})
        EXPECT_EQ(value(gen4, l), 0.0) << "DataGeneral4 " << char('A' + l);
    EXPECT_EQ(value(gen5, R), 7.0);
    EXPECT_EQ(value(gen5, U), 12.0) << "levelz";
    EXPECT_EQ(value(gen5, V), 1.0);
    for (Letter l : {P, Q, W})
        EXPECT_EQ(value(gen5, l), 0.0);
    EXPECT_EQ(string(gen5, A), "");
    EXPECT_EQ(value(gen5, T), 7.0) << "no images: the count stays";
    // Two of the three disable switches are on and one is off in the file, so a load that set all
    // three alike would fail here.
    EXPECT_EQ(value(gen5, F), 1.0);
    EXPECT_EQ(value(gen5, G), 1.0);
    EXPECT_EQ(value(gen5, H), 0.0);
    for (Letter l : {U, Q, R})
        EXPECT_EQ(value(sprite, l), 0.0);
    for (Letter l : {L, M, N, O, P})
        EXPECT_EQ(value(three_d, l), 0.0);
    EXPECT_EQ(value(gen, L), 1.0);
    EXPECT_EQ(value(colours, D), 1.0);
    EXPECT_EQ(value(colours, E), 3.0);
    EXPECT_EQ(string(gen2, H), "Data\\Worlds\\pack\\Music\\");
    // The file asks for "crystal_beta", and both music fields hold the name without "_beta".
    EXPECT_EQ(string(gen2, E), "crystal");
    EXPECT_EQ(string(gen2, F), "crystal");

    ASSERT_EQ(map()->get_layer_count(), 3);
    EXPECT_EQ(map()->get_layer_width(0), 5);
    EXPECT_EQ(map()->get_layer_height(0), 4);
    EXPECT_EQ(map()->get_tile(0, 1, 2), 3004);
    EXPECT_EQ(map()->get_sublayer_int(0, 0, 1, 2), 5);
    EXPECT_EQ(map()->get_tile(2, 4, 3), 0);
    // The same cell on another layer was given no tile, which shows that the 0 above is read from
    // the file and is not a default.
    EXPECT_EQ(map()->get_tile(1, 4, 3), -1);

    // The whole record is compared, so an added, missing or reordered call fails. The argument of
    // getpath is the level's palette root, and the random seed text is the file name followed by
    // the level name. The custom object and particle calls appear because this level names both; a
    // level without them makes neither call.
    EXPECT_EQ(ScriptFixture::record(),
              "loadcustomobjects(objs);getpath(2);loadpathgate();createcobjectlist();"
              "setfixedrandom(0levelMoss);overrideundoseeding();levelparticles(dust);"
              "loadlevelcompletion();updatecolours()");
    EXPECT_TRUE(log.contains("Could not load image ./Data/Worlds/pack/Palettes/moss.png"))
        << log.text();
    EXPECT_TRUE(started(LOOP_ROOMSIZE));
    EXPECT_TRUE(started(LOOP_CHANGES));
    EXPECT_TRUE(started(LOOP_X, 5)) << "one pass per column";
    EXPECT_TRUE(started(LOOP_TUVO_MAP_HARDCODED));
    EXPECT_FALSE(frame.fast_loops[LOOP_MAPCOMPLETECHECK].running) << "a puzzle level";
}

// The level files are in place and valid, so an empty record and an empty map can come only from
// the group switch.
TEST_F(LevelLoad, NothingLoadsWithThePlayGroupOff)
{
    files.level("pack", "0level", LevelData().set("general", "name", "Moss"), room(5, 4));
    set_groups(true, false, false);
    load();
    EXPECT_EQ(ScriptFixture::record(), "");
    EXPECT_EQ(map()->get_layer_count(), 0);
    EXPECT_FALSE(frame.fast_loops[LOOP_ROOMSIZE].running);
}

TEST_F(LevelLoad, TheEditorsWorkingCopyLoadsInPlaceOfTheWorldsFiles)
{
    files.level("pack", "0level", LevelData().set("general", "name", "World"),
                room(5, 4));
    // The two copies differ in both name and width, so name and map can each be traced to the file
    // they came from.
    files.working_copy(LevelData().set("general", "name", "Copy"), room(7, 2));
    // Mode 0 reads the world's files and mode 1 the working copy. Mode 2 loads neither: the name
    // stays empty, the map has no layer and the room is not resized.
    const struct {
        double mode;
        const char *name;
        int width;
        bool sized;
    } cases[] = {{0, "World", 5, true}, {1, "Copy", 7, true}, {2, "", 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        // Clears away the result of the previous case. The level data is pointed at another file,
        // and the map, name and loop state are emptied; otherwise mode 2 would show the leftovers
        // of mode 1 and seem to have loaded.
        level()->load_file(scripts.scratch.file("other.ld"));
        map()->delete_all_layers();
        set_string(data(TYPE_DATAGENERAL_1), D, std::string());
        frame.fast_loops[LOOP_ROOMSIZE] = LoopState{false, -5};
        value(data(TYPE_DATAEDITOR3_323), O) = c.mode;
        load();
        EXPECT_EQ(string(data(TYPE_DATAGENERAL_1), D), c.name);
        EXPECT_EQ(map()->get_layer_width(0), c.width);
        EXPECT_EQ(started(LOOP_ROOMSIZE), c.sized);
    }
}

// The working copy comes from a fixed place, but the names inside it are as free as in any level
// file. The palette, parent and image names are therefore checked here too.
TEST_F(LevelLoad, ADownloadedLevelInTheWorkingCopyGetsTheSameChecks)
{
    LevelData d;
    d.set("general", "palette", "..\\..\\x.png").set("general", "customparent", "../p");
    d.set("images", "total", 1).set("images", "0", "/abs/sky");
    files.working_copy(d, room(3, 3));
    value(data(TYPE_DATAEDITOR3_323), O) = 1.0;
    load();
    EXPECT_EQ(string(data(TYPE_DATACOLOURS_74), A), "default.png");
    EXPECT_EQ(string(data(TYPE_DATAEDITOR2_241), A), "");
    // The pair of checks separates "reported" from "tried": the image name appears in the log, yet
    // there is no failed attempt to open it.
    EXPECT_TRUE(log.contains("\"/abs/sky\"")) << log.text();
    EXPECT_FALSE(log.contains("Could not load image /abs"));
    // Refusing names does not stop the load, so the map is still built at its width of 3.
    EXPECT_EQ(map()->get_layer_width(0), 3);
}

TEST_F(LevelLoad, TheDebugListIsClearedAsItsSwitchesSay)
{
    files.level("pack", "0level", LevelData(), {});
    ListObject *debug = static_cast<ListObject *>(data(TYPE_DEBUGLIST_11));
    // With keep at 0 the list ends up empty. With keep at 1 the earlier line stays and the load
    // adds its own, which makes 2. The second switch empties the list even though keep is on.
    const struct {
        double keep, clear_after;
        int lines;
    } cases[] = {{0, 0, 0}, {1, 0, 2}, {1, 1, 0}};
    for (const auto &c : cases) {
        debug->clear();
        debug->add_line("earlier");
        value(data(TYPE_DATAGENERAL2_153), K) = c.keep;
        value(data(TYPE_DATAGENERAL3_225), H) = c.clear_after;
        load();
        ASSERT_EQ(debug->get_count(), c.lines) << c.keep << " " << c.clear_after;
        if (c.lines > 0) {
            EXPECT_EQ(debug->get_line(c.lines - 1), "load called for 0level");
        }
    }
}

TEST_F(LevelLoad, TheDisplayNameComesFromTheLanguageFileOutsideEnglish)
{
    INI *lang = static_cast<INI *>(data(TYPE_INILANG_270));
    lang->load_file(scripts.scratch.file("lang.txt"));
    // The same level has two entries under different keys, which shows which key was looked up:
    // the bare file name for the worlds tuvo and tuvo_m, and world_file for the others.
    lang->set_string("texts", "0level", "Mousse");
    lang->set_string("texts", "pack_0level", "Mousse du paquet");
    const struct {
        // World "other" has no entry in the language file, so its French name falls back to the
        // one in the level file. In English the level's own name is used although entries exist.
        const char *world, *language, *name;
    } cases[] = {
        {"tuvo", "fr", "Mousse"},
        {"tuvo_m", "fr", "Mousse"},
        {"pack", "fr", "Mousse du paquet"},
        {"pack", "en", "Moss"},
        {"tuvo", "en", "Moss"},
        {"other", "fr", "Moss"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.world) + " " + c.language);
        files.level(c.world, "0level", LevelData().set("general", "name", "Moss"), {});
        at(c.world, "0level");
        set_string(data(TYPE_DATAGENERAL_1), H, c.language);
        load();
        EXPECT_EQ(string(data(TYPE_DATAGENERAL_1), D), c.name);
    }
}

// The colour ends up in three places: the frame's background, the fields J, K, L and again M, N,
// O, with red, green and blue in that order.
TEST_F(LevelLoad, TheBackgroundColourIsPaletteCellZeroFour)
{
    // The level's palette file is missing, so the palette image stays the
    // harness's, whose pixel (0, 4) is (1, 66, 204).
    files.level("pack", "0level", LevelData().set("general", "palette", "gone.png"), {});
    load();
    const BaseColor c = frame.background_color;
    EXPECT_TRUE(same_colour(c, BaseColor(1, 66, 204, 255)))
        << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
    FrameObject *sprite = data(TYPE_DATASPRITE_252);
    EXPECT_EQ(value(sprite, J), 1.0);
    EXPECT_EQ(value(sprite, M), 1.0);
    EXPECT_EQ(value(sprite, K), 66.0);
    EXPECT_EQ(value(sprite, N), 66.0);
    EXPECT_EQ(value(sprite, L), 204.0);
    EXPECT_EQ(value(sprite, O), 204.0);
}

TEST_F(LevelLoad, ThePaletteFileFollowsTheLevelAndTheContrastSwitch)
{
    // A level's own palette is looked for in the folder the script gives, while default.png comes
    // from the shared folder without asking. The contrast switch overrides the level's choice, so
    // own.png is not tried in the last case.
    const struct {
        const char *palette;
        double contrast;
        const char *tried;
        bool asks_path;
    } cases[] = {
        {"own.png", 0, "./Data/Worlds/pack/Palettes/own.png", true},
        {"default.png", 0, "./Data/Palettes/default.png", false},
        {"own.png", 1, "./Data/Palettes/contrast.png", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tried);
        files.level("pack", "0level", LevelData().set("general", "palette", c.palette),
                    {});
        value(data(TYPE_DATACOLOURS_74), B) = c.contrast;
        text_result("getpath", "Data\\Worlds\\pack\\");
        // The log grows over the cases, so without clearing it an attempt from an earlier case
        // could satisfy the check of a later one.
        log.clear();
        load();
        EXPECT_TRUE(log.contains("Could not load image " + std::string(c.tried)))
            << log.text();
        EXPECT_EQ(call_index("getpath") != 0, c.asks_path);
    }
    EXPECT_EQ(value(data(TYPE_DATACOLOURS_74), A), 0.0)
        << "paletteroot of the last level";
}

// Covers a map level from file to save. For each icon the load opens the icon's own level file to
// get its name and kind, then returns to the map's file, and at the end it writes the counts and
// level tree to the save.
TEST_F(LevelLoad, MapIconsAreMadeOneAfterTheOtherWithTheirOwnLevelsValues)
{
    LevelData map_level;
    map_level.set("general", "name", "Map").set("general", "leveltype", 1);
    // The depth is present but empty, which is not read as 0: the icons get the default of 20.
    map_level.set("general", "levels", 2).set("general", "levelz", "");
    map_level.entry("levels", 0, "X", 2)
        .entry("levels", 0, "Y", 3)
        .entry("levels", 0, "Z", 4);
    map_level.entry("levels", 0, "state", 1).entry("levels", 0, "number", 7);
    map_level.entry("levels", 0, "style", 2).entry("levels", 0, "dir", 8);
    // The name stored with the icon is deliberately wrong. The icon must show "First" from
    // 1level's own file, so a renamed level shows its new name on the map.
    map_level.entry("levels", 0, "file", "1level").entry("levels", 0, "name", "stale");
    map_level.entry("levels", 0, "colour", "2,5")
        .entry("levels", 0, "clearcolour", "3,3");
    map_level.entry("levels", 1, "X", 0).entry("levels", 1, "Y", 0);
    map_level.entry("levels", 1, "file", "2level")
        .entry("levels", 1, "clearcolour", "1,1");
    files.level("pack", "0level", map_level, room(5, 4));
    files.level("pack", "1level", LevelData().set("general", "name", "First"), {});
    files.level("pack", "2level",
                LevelData()
                    .set("general", "name", "Second")
                    .set("general", "leveltype", 1)
                    .set("general", "notcompleteable", 1),
                {});
    // The two levels have different records. 1level's value under "pack" counts as one cleared
    // puzzle level but brings no flower; 2level's record under "pack_complete" is what gives its
    // icon one.
    save()->set_value_int("pack", "1level", 3);
    save()->set_value_int("pack_complete", "2level", 1);
    save()->set_value_int("pack_prize", "total", 9);
    save()->set_value_int("pack_clears", "total", 6);
    save()->set_value_int("pack_bonus", "total", 2);
    set_string(data(TYPE_DATAGENERAL2_153), D, "surr");
    // R tells how the level was left. The values 5 and 6, tested separately below, would keep the
    // level tree from being written.
    value(data(TYPE_DATAGENERAL2_153), R) = 0.0;
    // The script's id has to reach the icon's U and the flower's N, so a value unlike any other
    // number here is used.
    ScriptFixture::set_numbers("newid", {41});
    text_result("getleveltree", "tree");
    text_result("getleveltree_id", "7");
    load();

    std::vector<FrameObject *> icons = all_of(TYPE_LEVEL_85);
    ASSERT_EQ(icons.size(), 2u);
    FrameObject *first = icons[0], *second = icons[1];
    // Each icon's calls finish before the next icon is made.
    const int a1 = call_index("addunit", 1), n1 = call_index("newid", 1),
              c1 = call_index("checkmaplevel", 1), a2 = call_index("addunit", 2),
              n2 = call_index("newid", 2), c2 = call_index("checkmaplevel", 2);
    // A missing call has position 0, so the strictly rising chain proves both that all six calls
    // were made and that they were made in this order.
    EXPECT_TRUE(a1 > 0 && a1 < n1 && n1 < c1 && c1 < a2 && a2 < n2 && n2 < c2)
        << ScriptFixture::record();
    // The position doubles as the call's number in the record, so this reads the first argument of
    // that very addunit call. The script must be given the icon just made.
    EXPECT_EQ(ScriptFixture::raw_arg(a1, 1), handle(first));
    EXPECT_EQ(ScriptFixture::raw_arg(c1, 1), handle(first));
    EXPECT_EQ(ScriptFixture::raw_arg(c2, 1), handle(second));

    EXPECT_EQ(value(first, A), 1.0);
    EXPECT_EQ(value(first, D), 2.0);
    EXPECT_EQ(value(first, E), 3.0);
    EXPECT_EQ(value(first, I), 4.0);
    EXPECT_EQ(value(first, L), 1.0);
    EXPECT_EQ(value(first, M), 7.0);
    EXPECT_EQ(value(first, N), 2.0);
    EXPECT_EQ(value(first, F), 8.0);
    EXPECT_EQ(value(first, O), 20.0) << "an empty levelz: the default depth";
    EXPECT_EQ(value(first, U), 41.0);
    EXPECT_EQ(string(first, D), "1level");
    EXPECT_EQ(string(first, E), "First") << "the name of the icon's own level";
    EXPECT_EQ(string(first, J), "2,5");
    EXPECT_EQ(string(first, I), "3,3");
    // This is the colour of palette cell 2,5, taken from the icon's "colour" entry and not from
    // its "clearcolour" 3,3.
    EXPECT_COLOUR(first, 33, 82, 207, 255);
    // Grid corner (100, 50), cells of 24 at zoom 1: cell (2, 3)'s centre.
    EXPECT_EQ(frame_x(first), 100 + 48 + 12);
    EXPECT_EQ(frame_y(first), 50 + 72 + 12);
    EXPECT_FALSE(flag(first, 14));
    EXPECT_EQ(string(second, E), "Second");
    EXPECT_TRUE(flag(second, 14)) << "a map level that cannot be completed";

    EXPECT_EQ(value(data(TYPE_DATAGENERAL4_259), H), 1.0) << "one cleared puzzle level";
    std::vector<FrameObject *> flowers = all_of(TYPE_FLOWERCENTER_267);
    ASSERT_EQ(flowers.size(), 1u) << "only the completed level has a flower";
    FrameObject *flower = flowers[0];
    // The flower sits on the icon of the completed level, and its A takes that icon's clear colour
    // "1,1".
    EXPECT_EQ(frame_x(flower), frame_x(second));
    EXPECT_EQ(value(flower, H), 1.0);
    EXPECT_EQ(value(flower, F), 1.0);
    EXPECT_EQ(value(flower, J), 2.0);
    EXPECT_EQ(value(flower, Q), 1.0);
    EXPECT_EQ(value(flower, N), 41.0);
    EXPECT_EQ(string(flower, A), "1,1");
    EXPECT_FALSE(flower->flags & VISIBLE);

    // Reading the icons' levels uses the same data object as the map's own file. It has to be
    // pointed back at the map afterwards, or later steps would read the settings of "Second".
    EXPECT_EQ(level()->get_string("general", "name"), "Map")
        << "the level's own file again";
    EXPECT_TRUE(started(LOOP_MAPCOMPLETECHECK));
    // The default of -1 tells a missing record from a written one. The 1 is this map's own count,
    // also shown in C of the prize counter, while the 9 in B is the world's total.
    EXPECT_EQ(save()->get_value_int("pack_prize", "0level", -1), 1);
    EXPECT_EQ(save()->get_string("pack", "leveltree"), "tree");
    EXPECT_EQ(save()->get_string("pack", "leveltree_id"), "7");
    EXPECT_EQ(save()->get_string("pack", "levelsurrounds"), "surr");
    FrameObject *prizes = data(TYPE_HUDPRIZECOUNT_212);
    EXPECT_EQ(value(prizes, C), 1.0);
    EXPECT_EQ(value(prizes, B), 9.0);
    EXPECT_EQ(value(data(TYPE_HUDCLEARCOUNT_275), A), 6.0);
    EXPECT_EQ(value(data(TYPE_HUDBONUSCOUNT_277), A), 2.0);
}

TEST_F(LevelLoad, AMapLevelLeftByAPassingTransitionWritesNoLevelTree)
{
    files.level("pack", "0level", LevelData().set("general", "leveltype", 1), {});
    // For both values the loop state is set back first, as the completion check would otherwise
    // seem started or not depending on the previous round.
    for (double reason : {5.0, 6.0}) {
        value(data(TYPE_DATAGENERAL2_153), R) = reason;
        frame.fast_loops[LOOP_MAPCOMPLETECHECK] = LoopState{false, -5};
        load();
        EXPECT_EQ(call_index("getleveltree"), 0);
        EXPECT_FALSE(frame.fast_loops[LOOP_MAPCOMPLETECHECK].running);
    }
}

// In play the load passes the entry numbers, counted from 0, to addpath and addspecial and makes
// no objects itself. In the editor the loop makes the object and announces it with addunit.
TEST_F(LevelLoad, SpecialsAndPathsGoToTheScriptsInPlayAndAreMadeInTheEditor)
{
    LevelData d;
    d.set("general", "paths", 2).set("general", "specials", 1);
    d.entry("paths", 0, "X", 1).entry("paths", 1, "X", 2);
    d.entry("specials", 0, "X", 2).entry("specials", 0, "Y", 3);
    d.entry("specials", 0, "data", "level,1level");
    files.level("pack", "0level", d, {});
    load();
    // The level gives no custom objects, particles or name, so those calls are absent and the seed
    // text is the file name alone.
    EXPECT_EQ(ScriptFixture::record(),
              "getpath(0);addpath(0);addpath(1);addspecial(0);loadpathgate();"
              "createcobjectlist();setfixedrandom(0level);overrideundoseeding();"
              "loadlevelcompletion();updatecolours()");
    EXPECT_TRUE(all_of(TYPE_SPECIALOBJECT_265).empty())
        << "play leaves them to the scripts";

    // The editor's own loading runs the loop by itself on the open file.
    const struct {
        // Corner plus zoom * (cell * 24 + 12). At zoom 0.5 cell (2, 3) gives 100 + 24 + 6 = 130
        // and 50 + 36 + 6 = 92; the corner itself is not scaled.
        double zoom;
        int x, y;
    } zooms[] = {{1.0, 100 + 48 + 12, 50 + 72 + 12},
                 {0.5, 100 + 24 + 6, 50 + 36 + 6},
                 {2.0, 100 + 96 + 24, 50 + 144 + 24}};
    // Switched over only after the load above, which needs the play group and leaves the level
    // data open for the loop to read.
    set_groups(true, false, false);
    for (const auto &z : zooms) {
        SCOPED_TRACE(z.zoom);
        value(data(TYPE_DATASPRITE_252), C) = z.zoom;
        ScriptFixture::reset();
        frame.start_loop(LOOP_LOADSPECIALS, 1);
        // Specials from earlier rounds are still in the list, so the newest one is taken from its
        // end.
        FrameObject *special = frame.instances[TYPE_SPECIALOBJECT_265].back;
        ASSERT_NE(special, nullptr);
        EXPECT_EQ(value(special, A), 3.0);
        EXPECT_EQ(value(special, D), 2.0);
        EXPECT_EQ(value(special, E), 3.0);
        EXPECT_EQ(value(special, I), 4.0);
        EXPECT_EQ(string(special, F), "level,1level");
        EXPECT_EQ(frame_x(special), z.x);
        EXPECT_EQ(frame_y(special), z.y);
        EXPECT_EQ(call_names(), std::vector<std::string>{"addunit"});
        EXPECT_EQ(ScriptFixture::raw_arg(1, 1), handle(special));
    }
}

// Each name makes one object, whose direction is its place in the list and whose O is that place
// minus 8, so -8 for sky and -7 for sea. Both stand one cell of 24 pixels in from the grid corner
// (100, 50).
TEST_F(LevelLoad, BackgroundImagesAreMadePerNameAndTheirFramesLookedFor)
{
    LevelData d;
    d.set("images", "total", 2).set("images", "0", "sky").set("images", "1", "sea");
    files.level("pack", "0level", d, {});
    load();
    std::vector<FrameObject *> images = all_of(TYPE_BACKGROUNDIMAGE_242);
    ASSERT_EQ(images.size(), 2u);
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<Active *>(images[i])->direction, i);
        EXPECT_EQ(value(images[i], O), i - 8.0);
        EXPECT_EQ(value(images[i], A), 1.0);
        EXPECT_EQ(frame_x(images[i]), 124);
        EXPECT_EQ(frame_y(images[i]), 74);
    }
    // The list of names keeps a comma after the last one too, and T holds how many there are.
    EXPECT_EQ(string(data(TYPE_DATAGENERAL5_348), A), "sky,sea,");
    EXPECT_EQ(value(data(TYPE_DATAGENERAL5_348), T), 2.0);
    // Without a third frame the first is used for all three.
    EXPECT_TRUE(log.contains("Could not load image ./Data/Worlds/pack/Images/sea_1.png"));
    // The search ends at the first frame that is missing: sea_1 was not found, so sea_2 is not
    // tried.
    EXPECT_FALSE(log.contains("sea_2.png"));

    // A script's names come through the comma parser.
    log.clear();
    comma_parser(&frame)->set("cloud,rain");
    frame.start_loop(LOOP_LOADCUSTOMIMAGES, 2);
    images = all_of(TYPE_BACKGROUNDIMAGE_242);
    // The two custom images are added to the two from the level. Their numbering starts again, so
    // the fourth object overall has direction 1.
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ(static_cast<Active *>(images[3])->direction, 1);
    EXPECT_EQ(string(data(TYPE_DATAGENERAL5_348), A), "sky,sea,")
        << "custom names not listed";
    EXPECT_TRUE(
        log.contains("Could not load image ./Data/Worlds/pack/Images/rain_1.png"));
}

TEST_F(LevelLoad, ResultLoopsHandTheirListsToTheCallingScript)
{
    ListObject *list = static_cast<ListObject *>(data(TYPE_LEVELLIST_32));
    list->clear();
    for (const char *line : {"0level.ld", "[sub]", "x y"})
        list->add_line(line);
    // The empty piece between the two commas is dropped, so three results are a, b and c and not
    // a, an empty text and b.
    comma_parser(&frame)->set("a,,b,c");
    // KS_loop returns its list as several results. The probe gathers them into a table and joins
    // them with a bar, so that one string can be compared.
    scripts.run(
        "function probe(loop, n) return table.concat({KS_loop(loop, n)}, '|') end\n");
    // The count passed in decides how many entries come back: 2 gives the first two lines of the
    // list and 0 gives none. Names are handed over as they stand, with brackets and spaces.
    const struct {
        const char *loop;
        int count;
        const char *got;
    } cases[] = {{"filelist", 3, "0level.ld|[sub]|x y"},
                 {"dirlist", 2, "0level.ld|[sub]"},
                 {"ks_parsestring", 3, "a|b|c"},
                 {"filelist", 0, ""}};
    for (const auto &c : cases) {
        LuaObject::push_str(c.loop);
        LuaObject::push_int(c.count);
        LuaObject::call_func("probe");
        EXPECT_EQ(LuaObject::get_str_return(1), c.got) << c.loop;
    }
}

// ---- conversions -------------------------------------------------------------

TEST_F(LevelLoad, ConversionRecordsGoBackToTheScripts)
{
    // A record starts with a level name and goes on with what it became. The unit named "a" is
    // needed because the list is handed over only for a name some icon carries; record "z,b,c"
    // therefore comes back with an empty list.
    FrameObject *unit = make(create_level_85);
    set_string(unit, D, "a");
    const struct {
        const char *record;
        const char *call;
    } cases[] = {
        {"a,b,c", "handleconvertedlevels(a,{b,c})"},
        {"a", "handleconvertedlevels(a,{})"},
        {"a,,b", "handleconvertedlevels(a,{b})"},
        {"z,b,c", "handleconvertedlevels(z,{})"},
        {"", "handleconvertedlevels(,{})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        // The number of records is stored under "converts" and the records themselves under "0",
        // "1" and so on.
        save()->set_value_int("pack_0level_convert", "converts", 1);
        save()->set_string("pack_0level_convert", "0", c.record);
        ScriptFixture::reset();
        frame.start_loop(LOOP_HANDLECONVERTEDLEVELS, 1);
        EXPECT_EQ(ScriptFixture::record(), c.call);
    }
    // Record 0 is still the empty text from the last case above, hence the first of the two calls.
    // The loop is started with a count of 1 all the same: the number of records comes from the
    // save.
    save()->set_value_int("pack_0level_convert", "converts", 2);
    save()->set_string("pack_0level_convert", "1", "a,d");
    ScriptFixture::reset();
    frame.start_loop(LOOP_HANDLECONVERTEDLEVELS, 1);
    EXPECT_EQ(ScriptFixture::record(),
              "handleconvertedlevels(,{});handleconvertedlevels(a,{d})");
    save()->set_value_int("pack_0level_convert", "converts", 0);
    ScriptFixture::reset();
    frame.start_loop(LOOP_HANDLECONVERTEDLEVELS, 1);
    EXPECT_EQ(ScriptFixture::record(), "");
}

TEST_F(LevelLoad, LoadingHandsBackConversionsOnlyWhenTheLevelHasRecords)
{
    files.level("pack", "0level", LevelData(), {});
    for (int records : {0, 1}) {
        save()->set_value_int("pack_0level_convert", "converts", records);
        // Puts the loop back to "never run" for each round. This loop is not stood in for, so the
        // script call is checked as well as the start.
        frame.fast_loops[LOOP_HANDLECONVERTEDLEVELS] = LoopState{false, -5};
        load();
        EXPECT_EQ(started(LOOP_HANDLECONVERTEDLEVELS), records == 1);
        EXPECT_EQ(call_index("handleconvertedlevels") != 0, records == 1);
    }
}

// The level's own record guards the total: the first run writes 1 for 0level and raises the total
// from 4 to 5, and the second finds the record and adds nothing.
TEST_F(LevelLoad, ASingleLevelConvertedTwiceCountsOnce)
{
    save()->set_value_int("pack_converts_single", "total", 4);
    frame.start_loop(LOOP_LEVELCONVERSION_SINGLE, 1);
    frame.start_loop(LOOP_LEVELCONVERSION_SINGLE, 1);
    EXPECT_EQ(save()->get_value_int("pack_converts_single", "0level", 0), 1);
    EXPECT_EQ(save()->get_value_int("pack_converts_single", "total", 0), 5);
    set_groups(false, false, false);
    // Another level is used because 0level is already counted; its total would stay at 5 even in
    // play and the check would prove nothing.
    at("pack", "1level");
    frame.start_loop(LOOP_LEVELCONVERSION_SINGLE, 1);
    EXPECT_EQ(save()->get_value_int("pack_converts_single", "total", 0), 5)
        << "play only";
}

// ---- damaged and hostile level files -------------------------------------------

TEST_F(LevelLoad, DamagedAndHostileLevelFilesLoadWhatTheyCanInsideTheirFolders)
{
    const std::string good_map = map_file(room(5, 4));
    std::vector<MapLayer> huge(1, MapLayer(1, 1));
    // The header claims 65536 by 65536 cells for a layer made with one. The product is 2^32, which
    // wraps to 0 in 32 bits, so a size check done in 32-bit arithmetic would take it for an empty
    // layer.
    huge[0].width = huge[0].height = 65536;
    std::vector<MapLayer> small = room(2, 2);
    small[1].tile(1, 1, 6, 7);
    // The largest map the game opens, and one a column or a row past it.
    const std::string largest = map_file(std::vector<MapLayer>(1, MapLayer(320, 320)));
    const std::string wide = map_file(std::vector<MapLayer>(1, MapLayer(321, 320)));
    const std::string tall = map_file(std::vector<MapLayer>(1, MapLayer(320, 321)));
    // Builds the check for a refused size. The inner function is stored and called later, so it
    // takes the size text by value; a reference to the parameter would be dead by then.
    auto refused = [&](const char *size) {
        return [this, size] {
            EXPECT_EQ(map()->get_layer_count(), 0) << "nothing of it built";
            EXPECT_TRUE(log.contains(std::string("Map ./Data\\Worlds\\pack\\0level.l "
                                                 "refused: its layer 0 is ") +
                                     size + " cells, the game opens at most 320 x 320"))
                << log.text();
            EXPECT_NE(ScriptFixture::record().find("langtext(maptoolarge,true)"),
                      std::string::npos)
                << ScriptFixture::record();
        };
    };
    files.level("pack", "1level", LevelData().set("general", "name", "Neighbour"), {});
    // This file really exists one folder above the world, where "..\secret" points. If the name
    // were followed, the icon would be called "Secret" instead of staying nameless.
    scripts.scratch.write("Data/Worlds/secret.ld", "[general]\nname=Secret\n");

    auto icon_named = [](const std::string &file) {
        LevelData d;
        d.set("general", "name", "Map").set("general", "levels", 1);
        return d.entry("levels", 0, "file", file).entry("levels", 0, "X", 1);
    };
    auto general = [](const std::string &key, const std::string &v) {
        return LevelData().set("general", "name", "Lvl").set("general", key, v);
    };
    // Shared check for icon names that are refused. The icon itself is still made, with empty file
    // and name fields, and the map's own file is open again afterwards.
    auto only_icon = [this](const char *refused) {
        std::vector<FrameObject *> icons = all_of(TYPE_LEVEL_85);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(string(icons[0], D), "");
        EXPECT_EQ(string(icons[0], E), "") << "no level's name";
        EXPECT_TRUE(log.contains(refused)) << log.text();
        EXPECT_FALSE(log.contains("Loading ./Data/Worlds/secret")) << "nothing outside";
        EXPECT_EQ(level()->get_string("general", "name"), "Map");
    };
    struct Case {
        const char *what;
        LevelData data;
        std::string map;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"icon file up the tree", icon_named("..\\secret"), good_map,
         [&] { only_icon("\"..\\secret\""); }},
        {"icon file absolute", icon_named("/etc/passwd"), good_map,
         [&] { only_icon("\"/etc/passwd\""); }},
        {"icon file through a folder", icon_named("sub/../../secret"), good_map,
         [&] { only_icon("sub/../../secret"); }},
        {"icon file with a drive", icon_named("c:secret"), good_map,
         [&] { only_icon("c:secret"); }},
        {"plain icon file", icon_named("1level"), good_map,
         [&] { EXPECT_EQ(string(all_of(TYPE_LEVEL_85).at(0), E), "Neighbour"); }},
        {"image name up the tree",
         LevelData().set("images", "total", 1).set("images", "0", "..\\..\\sky"),
         good_map,
         [&] {
             // The object is still made, so the count matches the level's list, but it has no
             // picture of its own from a file.
             EXPECT_EQ(all_of(TYPE_BACKGROUNDIMAGE_242).size(), 1u);
             EXPECT_TRUE(log.contains("..\\..\\sky")) << log.text();
             EXPECT_FALSE(log.contains("Could not load image")) << "no file was tried";
         }},
        {"palette up the tree", general("palette", "../../../x.png"), good_map,
         [&] {
             // Replacing the name also changes the palette root to 1. The shared folder is then
             // used, and the script is not asked for a path.
             EXPECT_EQ(string(data(TYPE_DATACOLOURS_74), A), "default.png");
             EXPECT_EQ(value(data(TYPE_DATACOLOURS_74), A), 1.0);
             EXPECT_TRUE(
                 log.contains("Could not load image ./Data/Palettes/default.png"));
             EXPECT_EQ(call_index("getpath"), 0);
         }},
        {"palette absolute", general("palette", "/tmp/x.png"), good_map,
         [&] { EXPECT_EQ(string(data(TYPE_DATACOLOURS_74), A), "default.png"); }},
        {"custom parent up the tree", general("customparent", "..\\other\\0level"),
         good_map, [&] { EXPECT_EQ(string(data(TYPE_DATAEDITOR2_241), A), ""); }},
        {"music absolute", general("music", "/dev/zero"), good_map,
         [&] { EXPECT_EQ(string(data(TYPE_DATAGENERAL2_153), E), ""); }},
        {"a count of icons far beyond its entries", general("levels", "100000000"),
         good_map,
         [&] {
             // The file holds no icon entries at all, so the count is cut down to nothing before
             // any icon is made, and the log names the claimed number.
             EXPECT_TRUE(all_of(TYPE_LEVEL_85).empty());
             EXPECT_TRUE(log.contains("levels = 100000000")) << log.text();
         }},
        {"a count of specials beyond its entries",
         general("specials", "2000000000").entry("specials", 0, "X", 1), good_map,
         [&] {
             // In play specials are not made as objects, so the addspecial calls are counted
             // instead.
             const int made = [] {
                 int n = 0;
                 for (const std::string &c : call_names())
                     n += c == "addspecial";
                 return n;
             }();
             EXPECT_EQ(made, 1) << "one item, so at most one entry";
         }},
        {"a huge layer size", LevelData().set("general", "name", "Huge"), map_file(huge),
         [&] {
             EXPECT_EQ(map()->get_layer_count(), 0);
             EXPECT_TRUE(log.contains("Invalid map")) << log.text();
             // The level data is a separate file from the map, so its name loads although the map
             // is rejected.
             EXPECT_EQ(string(data(TYPE_DATAGENERAL_1), D), "Huge");
         }},
        {"a truncated map file", LevelData().set("general", "name", "Cut"),
         good_map.substr(0, 60),
         [&] {
             EXPECT_EQ(string(data(TYPE_DATAGENERAL_1), D), "Cut");
             EXPECT_TRUE(log.contains("Level ./Data\\Worlds\\pack\\0level.ld is damaged: "
                                      "its map ./Data\\Worlds\\pack\\0level.l did not "
                                      "read whole\n"))
                 << log.text();
             // A cut file may leave some layers behind. How many is not fixed here, but a layer
             // that exists must have a width.
             for (int i = 0; i < map()->get_layer_count(); i++)
                 EXPECT_GT(map()->get_layer_width(i), 0);
         }},
        {"a map of another size than the room",
         LevelData().set("general", "name", "Small"), map_file(small),
         [&] {
             // The map keeps the size in its own file, 2 by 2, and the tile in its last cell reads
             // back as 6 * 1000 + 7.
             EXPECT_EQ(map()->get_layer_count(), 3);
             EXPECT_EQ(map()->get_layer_width(1), 2);
             EXPECT_EQ(map()->get_tile(1, 1, 1), 6007);
         }},
        {"the largest map", LevelData().set("general", "name", "Largest"), largest,
         [&] {
             EXPECT_EQ(map()->get_layer_width(0), 320);
             EXPECT_EQ(map()->get_layer_height(0), 320);
             EXPECT_FALSE(log.contains("Map ")) << log.text();
         }},
        {"a map a column too wide", LevelData().set("general", "name", "Wide"), wide,
         refused("321 x 320")},
        {"a map a row too tall", LevelData().set("general", "name", "Tall"), tall,
         refused("320 x 321")},
        {"no map file", LevelData().set("general", "name", "Bare"), "",
         [&] {
             EXPECT_EQ(string(data(TYPE_DATAGENERAL_1), D), "Bare");
             EXPECT_TRUE(log.contains(" is damaged: its map ")) << log.text();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one test, so the frame is built anew and the fields from SetUp are set
        // again. Without this, icons, images or map layers of one case would be counted in the
        // next.
        frame.reset();
        frame.layers.resize(3);
        for (int i = 0; i < 3; i++)
            frame.layers[i].init(i, 1.0, 1.0, true, false, false);
        frame.on_frame_1_init();
        comma_parser(&frame)->add_delimiter(",");
        // The reset replaces the objects, so the harness's colour pointer has to be fetched again
        // and given the palette image; the old pointer would refer to an object that is gone.
        colours = static_cast<Active *>(data(TYPE_DATACOLOURS_74));
        colours->image = palette;
        save()->load_file(scripts.scratch.file("save.txt"));
        at("pack", "0level");
        value(data(TYPE_DATAGENERAL_1), J) = 24.0;
        set_string(data(TYPE_DATAGENERAL_1), H, "en");
        value(data(TYPE_DATASPRITE_252), C) = 1.0;
        set_groups(false, true, false);
        // Removes the map of the previous case. The case with an empty map text depends on no such
        // file being there.
        std::remove(files.path("Data/Worlds/pack/0level.l").c_str());
        files.level("pack", "0level", c.data, {});
        if (!c.map.empty())
            files.raw("Data/Worlds/pack/0level.l", c.map);
        log.clear();
        load();
        // updatecolours is the last call the load makes, so finding it shows that no damage ended
        // the load early.
        EXPECT_NE(call_index("updatecolours"), 0) << "the load ran to its end";
        c.check();
    }
}

TEST_F(LevelLoad, ABadLineInTheLevelFileLosesOnlyWhatItSpoils)
{
    // Written by hand because the level writer produces well-formed files. One line has no equals
    // sign and one section heading is not closed; the name stands before both and must survive.
    scripts.scratch.write("Data/Worlds/pack/0level.ld",
                          "[general]\nname=Kept\nthis line has no equals sign\n"
                          "author=Also\n[broken\nleveltype=1\n");
    // Parsed files are cached by path, and this one was written without the level writer, so an
    // older parsed copy is dropped. The path is spelled as the load spells it, with mixed slashes.
    INI::reset_cache("./Data\\Worlds\\pack\\0level.ld");
    load();
    EXPECT_EQ(string(data(TYPE_DATAGENERAL_1), D), "Kept") << log.text();
    EXPECT_NE(call_index("updatecolours"), 0);
}

TEST_F(LevelLoad, AWorldOrLevelNameOutsideTheWorldsFolderOpensNothing)
{
    // The files lie directly in Data, one folder above Worlds, so world ".." with level "secret"
    // would reach them if the name were used as given.
    scripts.scratch.write("Data/secret.ld", "[general]\nname=Secret\n");
    scripts.scratch.write("Data/secret.l", map_file(room(3, 3)));
    // Four ways a world name can leave its folder: the parent folder, a path with a slash, an
    // absolute path and a name with a colon as in a drive.
    for (const char *world : {"..", "../Data", "/tmp", "a:b"}) {
        SCOPED_TRACE(world);
        at(world, "secret");
        // Emptied before each round so that a layer count of 0 speaks for this load and not for an
        // earlier one.
        map()->delete_all_layers();
        log.clear();
        load();
        EXPECT_NE(string(data(TYPE_DATAGENERAL_1), D), "Secret");
        EXPECT_EQ(map()->get_layer_count(), 0);
        EXPECT_TRUE(log.contains("refused the name")) << log.text();
    }
}

} // namespace
