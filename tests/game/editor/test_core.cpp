// The level editor's core in the game's own frame (editorframe.h): loading
// a level rebuilds its cells through the scripts and sets the holders; the
// mouse moves the tile cursor, paints one object per cell and erases with
// the empty tile; clicks reach the buttons once per press; the test key
// plays the level and brings the editor back.
#include "game/editorframe.h"

#include "game/editor/editor.h"
#include "image.h"
#include "support/levelfiles.h"

#include <cmath>
#include <cstdio>

using namespace sheet;
using namespace editorframe;

namespace
{
// A picture of one colour, its folders made first.
bool write_picture(const std::string &path, int w, int h)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return levelfiles::write_palette(path, w, h, [](int, int) { return 0xFF0000FFu; });
}

// The one picture of a one-frame object, which the preview loads into.
Image **first_picture(FrameObject *o)
{
    return &static_cast<Active *>(o)->animations->items[0]->dirs[0]->frames[0];
}

class EditorCore : public EditorFrame
{
};

TEST_F(EditorCore, LoadingALevelRebuildsItsCellsThroughTheScripts)
{
    ScriptFixture::reset();
    load();
    EXPECT_EQ(calls_of({"loadtile", "placetile"}),
              "loadtile(1,0);placetile(obj1_0,2,2,0,2,true);"
              "loadtile(0,1);placetile(obj0_1,3,3,1,0,true)");
    FrameObject *gen = data(TYPE_DATAGENERAL_1);
    EXPECT_EQ(value(gen, K), 8.0);
    EXPECT_EQ(value(gen, M), 6.0);
    EXPECT_EQ(value(data(TYPE_DATACONTROLSEDITOR_343), A), 4.0);
    EXPECT_EQ(value(data(TYPE_DATACONTROLSEDITOR_343), B), 3.0);
    EXPECT_EQ(string(gen, D), "Fixture");
    EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), H), 5.0);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), N), 0.0);
    EXPECT_EQ(value(cursor(), D), -1.0);
    EXPECT_NE(
        calls_of({"makeselection"})
            .find(
                "makeselection({tool_normal,tool_line,tool_rectangle,tool_fillrectangle,"
                "tool_select,tool_fill,tool_erase},1)"),
        std::string::npos);
    EXPECT_NE(calls_of({"setundo_editor"}), "");
    EXPECT_NE(calls_of({"updatecursorthumbnail"}), "");
    EXPECT_EQ(grid_objects_at(2, 2, 0), 1);
}

TEST_F(EditorCore, LevelSettingsBecomeTheHolders)
{
    struct Row {
        const char *what, *ld;
        double rhythm, levelz;
        const char *music, *parent_name, *palette;
        double root;
    };
    // The parent level's name is read only for a real parent.
    scripts.scratch.write("Data/Worlds/w/2level.ld", "[general]\nname=Parent\n");
    scripts.scratch.write("Data/Palettes/mine.png", "");
    const Row rows[] = {
        {"nothing set", "", 10, 20, "", "", "default.png", 1},
        {"rhythm 0", "[general]\nrhythm=0\nlevelz=7\n", 10, 7, "", "", "default.png", 1},
        {"rhythm 4", "[general]\nrhythm=4\nmusic=crystal_beta\n", 4, 20, "crystal", "",
         "default.png", 1},
        {"a parent", "[general]\ncustomparent=2level\n", 10, 20, "", "Parent",
         "default.png", 1},
        {"the win parent", "[general]\ncustomparent=<win>\n", 10, 20, "", "",
         "default.png", 1},
        {"a palette", "[general]\npalette=mine.png\npaletteroot=3\n", 10, 20, "", "",
         "mine.png", 3},
        {"a missing palette", "[general]\npalette=gone.png\npaletteroot=3\n", 10, 20, "",
         "", "default.png", 1},
        {"a palette outside", "[general]\npalette=../x.png\npaletteroot=3\n", 10, 20, "",
         "", "default.png", 1},
        {"an absolute palette", "[general]\npalette=/etc/passwd\n", 10, 20, "", "",
         "default.png", 1},
        {"a back-slashed palette", "[general]\npalette=a\\..\\b.png\n", 10, 20, "", "",
         "default.png", 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        write_level("1level", r.ld);
        load();
        FrameObject *g5 = data(TYPE_DATAGENERAL5_348), *e2 = data(TYPE_DATAEDITOR2_241);
        EXPECT_EQ(value(g5, R), r.rhythm);
        EXPECT_EQ(value(g5, U), r.levelz);
        EXPECT_EQ(string(e2, G), r.music);
        EXPECT_EQ(string(e2, B), r.parent_name);
        EXPECT_EQ(string(data(TYPE_DATACOLOURS_74), A), r.palette);
        EXPECT_EQ(value(data(TYPE_DATACOLOURS_74), A), r.root);
    }
    EXPECT_TRUE(log.contains("palette ../x.png"));
}

TEST_F(EditorCore, AFolderFromGetpathOutsideDataGivesTheDefaultPalette)
{
    write_level("1level", "[general]\npalette=mine.png\npaletteroot=3\n");
    scripts.scratch.write("Palettes/mine.png", "");
    scripts.run("editor_palette_root = '../../'");
    load();
    EXPECT_EQ(string(data(TYPE_DATACOLOURS_74), A), "default.png");
    EXPECT_EQ(value(data(TYPE_DATACOLOURS_74), A), 1.0);
    EXPECT_TRUE(log.contains("palette folder ../../"));
    scripts.run("editor_palette_root = nil");
}

TEST_F(EditorCore, ALayerOfAnotherSizeIsWalkedWithTheSizeOfLayerZero)
{
    write_level("1level", "", 3);
    ScriptFixture::reset();
    load();
    // Layer 1 is 3 cells wide; its tile at column 3 lies outside it.
    EXPECT_EQ(calls_of({"placetile"}), "placetile(obj1_0,2,2,0,2,true)");
    EXPECT_EQ(ScriptFixture::record().find("loadtile(-1"), std::string::npos);
}

// A map that does not read whole gives the editor what could be read of
// it, at its size (a damaged first layer too), or a new level's empty map
// when no size could be read, and the player is told, truly: the damaged
// bytes lie beside the file as the notice shows. Never the map before,
// which a save would write over the level's. A missing one (a new
// level's) keeps the map.
TEST_F(EditorCore, ADamagedMapGivesWhatItHoldsAndAMissingOneKeepsTheMap)
{
    load();
    const std::string map_file = scripts.scratch.file("Data/Worlds/w/1level.l");
    const std::string whole = read_whole_file(map_file);
    // Layer 0's width, after the 30 bytes of the header and chunk heads.
    const std::string bad_width =
        std::string(whole).replace(30, 4, std::string("\xff\xff\xff\x7f", 4));
    struct Row {
        const char *what;
        std::string bytes; // empty for no file
        int width, layer1_tile, painted_tile;
        bool told;
    };
    const Row rows[] = {
        {"no file", "", 8, 1, 1000, false},
        {"cut in its last layer", whole.substr(0, whole.size() - 3), 8, 1, -1, true},
        {"a first layer of no size", bad_width, 8, 1, -1, true},
        {"cut before any size", whole.substr(0, 12), 26, -1, -1, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        std::remove(map_file.c_str());
        std::remove((map_file + ".damaged-1").c_str());
        if (!r.bytes.empty())
            scripts.scratch.write("Data/Worlds/w/1level.l", r.bytes);
        // A wall painted since, which the file does not hold.
        TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
        map->set_current_layer(0);
        map->set_tile(5, 4, 1, 0);
        log.clear();
        ScriptFixture::reset();
        load();
        EXPECT_EQ(map->get_layer_count(), 3);
        EXPECT_EQ(map->get_layer_width(0), r.width);
        EXPECT_EQ(map->get_tile(1, 3, 3), r.layer1_tile);
        EXPECT_EQ(map->get_tile(0, 5, 4), r.painted_tile);
        EXPECT_EQ(log.contains("did not read whole; its copy is kept"), r.told);
        // Told once the info line shows the level.
        ticks(2);
        EXPECT_EQ(calls_of({"langtext"}).find("langtext(editor_mapdamaged,true)") !=
                      std::string::npos,
                  r.told);
        EXPECT_EQ(read_whole_file(map_file + ".damaged-1"), r.told ? r.bytes : "");
    }
}

// A copy a test left that does not read whole is never saved over the
// level's map: the level opens as last saved (its own data file and map, no
// unsaved change, a fresh undo history), the copy's bytes are kept beside
// it, and the player is told both; a full save writes the level's map back.
TEST_F(EditorCore, ADamagedCopyFromATestIsNeverSavedOverTheLevelsMap)
{
    const std::string level_map = world_file("1level.l");
    const std::string whole = read_whole_file(level_map);
    const std::string copy = scripts.scratch.file(own_temp_file("temp.l"));
    auto with = [&](size_t at, const std::string &bytes) {
        return std::string(whole).replace(at, bytes.size(), bytes);
    };
    // Layer 0 starts at byte 30; the third "MAIN" is layer 2's block.
    const size_t third_main = whole.find("MAIN", whole.find("MAIN", whole.find("MAIN") + 4) + 4);
    ASSERT_NE(third_main, std::string::npos);
    const struct {
        const char *what;
        std::string bytes;
    } kinds[] = {
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"a bad header", with(0, "NOTAMAP!")},
        {"a bad first layer", with(30, std::string("\xff\xff\xff\x7f", 4))},
        {"a bad later layer", with(third_main, "WHAT")},
    };
    TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.what);
        std::filesystem::remove_all(scripts.scratch.file("temp"));
        std::filesystem::remove(level_map + ".damaged-1");
        scripts.scratch.write(own_temp_file("temp.ld"), "[general]\nname=Copy\n");
        INI::reset_cache("./Data\\Temp\\temp.ld");
        scripts.scratch.write(own_temp_file("temp.l"), k.bytes);
        set_value(data(TYPE_DATAEDITOR3_323), O, 1.0);
        set_value(data(TYPE_DATAEDITOR3_323), P, 1.0);
        ScriptFixture::reset();
        load();
        ticks(2);
        EXPECT_EQ(string(data(TYPE_DATAGENERAL_1), D), "Fixture") << "the level's data file";
        EXPECT_EQ(value(data(TYPE_DATAEDITOR3_323), P), 0.0) << "nothing unsaved";
        EXPECT_EQ(value(data(TYPE_DATAEDITOR4_352), I), 0.0) << "the world's files";
        EXPECT_NE(calls_of({"setundo_editor"}), "");
        EXPECT_NE(calls_of({"langtext"}).find("langtext(editor_testmapdamaged,true)"),
                  std::string::npos)
            << calls_of({"langtext"});
        // Beside the level's map, which lasts: the game's own temporary
        // folder goes at its end.
        EXPECT_EQ(read_whole_file(level_map + ".damaged-1"), k.bytes) << "the copy kept";
        EXPECT_FALSE(File::file_exists(copy + ".damaged-1"));
        EXPECT_EQ(map->get_tile(1, 3, 3), 1);
        frame.start_loop(LOOP_FULLSAVE, 1);
        EXPECT_TRUE(last_full_save_ok());
        EXPECT_EQ(read_whole_file(level_map), whole) << "the level's map as it was";
    }
}

// A damaged map whose copy cannot be made is said to be so, not kept; the
// first save makes the copy before it replaces the file.
TEST_F(EditorCore, ADamagedMapThatCannotBeCopiedIsSaidSoAndCopiedBeforeASave)
{
    const std::string map_file = world_file("1level.l");
    const std::string cut = read_whole_file(map_file).substr(0, 60);
    scripts.scratch.write("Data/Worlds/w/1level.l", cut);
    ScriptFixture::reset();
    {
        FileSizeLimit limit(4);
        load();
    }
    ticks(2);
    EXPECT_NE(calls_of({"langtext"}).find("langtext(editor_mapdamaged_nocopy,true)"),
              std::string::npos)
        << calls_of({"langtext"});
    EXPECT_FALSE(File::file_exists(map_file + ".damaged-1"));
    frame.start_loop(LOOP_FULLSAVE, 1);
    EXPECT_TRUE(last_full_save_ok());
    EXPECT_EQ(read_whole_file(map_file + ".damaged-1"), cut);
}

TEST_F(EditorCore, TheCopyATestLeftIsReadOnce)
{
    scripts.scratch.write(own_temp_file("temp.ld"), "[general]\nname=Copy\n");
    write_fixture_map(last<TileMap>(&frame, TYPE_TILEMAP_0),
                      scripts.scratch.file(own_temp_file("temp.l")));
    set_value(data(TYPE_DATAEDITOR3_323), O, 1.0);
    set_value(data(TYPE_DATAEDITOR3_323), P, 1.0);
    ScriptFixture::reset();
    load();
    EXPECT_EQ(string(data(TYPE_DATAGENERAL_1), D), "Copy");
    EXPECT_EQ(value(data(TYPE_DATAEDITOR3_323), O), 0.0);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR3_323), P), 1.0) << "the change mark stays";
    EXPECT_EQ(value(data(TYPE_DATAEDITOR4_352), I), 1.0);
    EXPECT_EQ(calls_of({"setundo_editor"}), "") << "the undo history stays";
    load();
    EXPECT_EQ(string(data(TYPE_DATAGENERAL_1), D), "Fixture");
    EXPECT_EQ(value(data(TYPE_DATAEDITOR3_323), P), 0.0);
}

TEST_F(EditorCore, AHeldButtonPaintsOnceInEachCell)
{
    load();
    set_string(data(TYPE_DATAEDITOR_194), C, "editor");
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "wall");
    set_value(data(TYPE_DATAEDITOR_194), I, 0.0);
    set_value(data(TYPE_DATAEDITOR_194), J, 3.0);
    point_at(2, 3);
    ticks(6);
    EXPECT_EQ(frame.get_mouse_x(), int(tlx() + 2 * cell_size() + cell_size() / 2));
    EXPECT_EQ(value(cursor(), D), 2.0);
    EXPECT_EQ(value(cursor(), E), 3.0);
    ScriptFixture::reset();
    RecordedSounds heard(
        {"editor_bip1", "editor_bip2", "editor_bip3", "editor_bip4", "editor_bip5"});
    std::vector<int> played;
    cross_seed = 0;
    push_button(1, true);
    ticks(2);
    played.push_back(variant_played(heard, "editor_bip", 5));
    for (int column = 3; column <= 6; column++) {
        point_at(column, 3);
        ticks(2);
        played.push_back(variant_played(heard, "editor_bip", 5));
    }
    // Back over a painted cell: it holds an object now, which the held
    // object changes instead.
    point_at(5, 3);
    ticks(2);
    push_button(1, false);
    tick();
    played.push_back(variant_played(heard, "editor_bip", 5));
    EXPECT_EQ(calls_of({"placetile"}),
              "placetile(wall,2,3,0,3);placetile(wall,3,3,0,3);placetile(wall,4,3,0,3);"
              "placetile(wall,5,3,0,3);placetile(wall,6,3,0,3)");
    EXPECT_EQ(calls_of({"changetile"}).rfind("changetile(wall,5,3,0,3,", 0), 0u);
    const std::vector<int> want = variants(0, 6, 5);
    EXPECT_EQ(std::vector<int>(want.begin(), want.begin() + 5),
              (std::vector<int>{1, 2, 4, 1, 2}));
    EXPECT_EQ(played, want);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR3_323), P), 1.0);
    EXPECT_EQ(grid_objects_at(4, 3, 0), 1);
}

TEST_F(EditorCore, AButtonHeldOnOneCellActsOnceTillTheCursorLeavesIt)
{
    load();
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "wall");
    // The scripts place nothing, so only the cell latch holds the press.
    scripts.run("editor_place_nothing = true");
    point_at(3, 2);
    ticks(6);
    ScriptFixture::reset();
    push_button(1, true);
    ticks(6);
    EXPECT_EQ(calls_of({"placetile"}), "placetile(wall,3,2,0,3)");
    point_at(4, 2);
    ticks(4);
    push_button(1, false);
    tick();
    EXPECT_EQ(calls_of({"placetile"}), "placetile(wall,3,2,0,3);placetile(wall,4,2,0,3)");
    scripts.run("editor_place_nothing = nil");
}

TEST_F(EditorCore, TheEmptyTileErasesOnlyTheCurrentLayer)
{
    load();
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "");
    point_at(2, 2);
    ticks(6);
    ScriptFixture::reset();
    // Layer 1 holds nothing at (2, 2): nothing to erase.
    set_value(data(TYPE_DATAEDITOR_194), I, 1.0);
    push_button(1, true);
    ticks(3);
    push_button(1, false);
    ticks(2);
    EXPECT_EQ(calls_of({"removetile"}), "");
    set_value(data(TYPE_DATAEDITOR_194), I, 0.0);
    FrameObject *wall = first_in_qualifier(&frame, 0, [](FrameObject *o) {
        return has_alterables(o) && val(o, A) == 3.0 && val(o, D) == 2.0 &&
               val(o, E) == 2.0;
    });
    ASSERT_NE(wall, nullptr);
    const std::string removal =
        "removetile(" + ScriptFixture::shown(handle(wall)) + ",2,2)";
    RecordedSounds heard(
        {"editor_bup1", "editor_bup2", "editor_bup3", "editor_bup4", "editor_bup5"});
    push_button(1, true);
    ticks(3);
    push_button(1, false);
    ticks(2);
    EXPECT_EQ(calls_of({"removetile"}), removal);
    EXPECT_EQ(grid_objects_at(2, 2, 0), 0);
    EXPECT_GT(variant_played(heard, "editor_bup", 5), 0);
    EXPECT_EQ(calls_of({"placetile"}), "");
}

TEST_F(EditorCore, CtrlOrShiftTurnThePressIntoOtherActions)
{
    load();
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "wall");
    point_at(3, 2);
    ticks(6);
    ScriptFixture::reset();
    // Ctrl makes the press a drag; Shift places only the level brush. The
    // held button is seen a tick late, so the key goes up a tick after it.
    for (int key : {SDLK_LCTRL, SDLK_LSHIFT}) {
        push_key(key, true);
        push_button(1, true);
        ticks(3);
        push_button(1, false);
        ticks(2);
        push_key(key, false);
        tick();
    }
    EXPECT_EQ(calls_of({"placetile"}), "");
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "level");
    push_key(SDLK_LSHIFT, true);
    push_button(1, true);
    ticks(3);
    push_button(1, false);
    ticks(2);
    push_key(SDLK_LSHIFT, false);
    tick();
    EXPECT_EQ(calls_of({"placetile"}), "placetile(level,3,2,0,3,nil,nil,true)");
}

TEST_F(EditorCore, TheMouseCellFollowsTheZoomAndTheBorder)
{
    load();
    ticks(1);
    FrameObject *sprite = data(TYPE_DATASPRITE_252);
    const struct {
        double zoom;
        int dx;
        double column; // -1: the cursor is hidden
    } rows[] = {
        {1, 24, 1}, {1, 7 * 24, -1}, {1, 6 * 24 + 23, 6}, {2, 100, 2}, {2, 47, -1}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.dx);
        set_value(sprite, C, r.zoom);
        ASSERT_TRUE(warp(tlx() + r.dx, tly() + int(1.5 * 24 * r.zoom)));
        ticks(2);
        EXPECT_EQ(value(cursor(), D), r.column);
        EXPECT_EQ(shown(cursor()), r.column != -1.0);
    }
    // The movement detector works on the zoom-1 grid: floor(100 / 24) from
    // the last move over the grid.
    EXPECT_EQ(value(data(TYPE_DATACONTROLSEDITOR_343), K), 4.0);
}

TEST_F(EditorCore, KeyStepsWrapInsideTheBorder)
{
    load();
    ticks(1);
    FrameObject *ctl = data(TYPE_DATACONTROLSEDITOR_343),
                *e4 = data(TYPE_DATAEDITOR4_352);
    FrameObject *cur = cursor();
    set_value(ctl, C, 1.0);
    set_value(cur, D, 6.0);
    set_value(cur, E, 1.0);
    set_value(cur, M, 6.0);
    set_value(cur, N, 1.0);
    const struct {
        sheet::Letter input;
        double sign, column, row;
    } steps[] = {{G, 1, 1, 1}, {G, -1, 6, 1}, {H, -1, 6, 4}, {H, 1, 6, 1}};
    for (const auto &s : steps) {
        set_value(e4, N, 0.0);
        set_value(e4, P, 0.0);
        set_value(ctl, D, 0.0);
        set_value(ctl, E, 0.0);
        set_value(ctl, s.input, s.sign);
        frame.event_func_2046();
        frame.event_func_2047();
        frame.event_func_2048();
        frame.event_func_2049();
        set_value(ctl, s.input, 0.0);
        EXPECT_EQ(value(cur, D), s.column);
        EXPECT_EQ(value(cur, E), s.row);
    }
    // The repeat stage: |min(-2, stage)|.
    set_value(e4, N, -3.0);
    set_value(ctl, G, 1.0);
    frame.event_func_2046();
    EXPECT_EQ(value(e4, N), 3.0);
    EXPECT_EQ(value(cur, D), 1.0);
    frame.event_func_2046();
    EXPECT_EQ(value(cur, D), 1.0) << "a stage above 0 holds the step";
}

TEST_F(EditorCore, F3PlaysTheLevelAndBringsTheEditorBack)
{
    load();
    ticks(2);
    set_value(data(TYPE_DATAGENERAL_1), O, 0.0);
    set_value(data(TYPE_DATAEDITOR_194), O, 3.0);
    ScriptFixture::reset();
    push_key(SDLK_F3, true);
    tick();
    push_key(SDLK_F3, false);
    EXPECT_FALSE(frame.group_editor);
    EXPECT_TRUE(frame.group_play);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), C), 0.0);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), O), 3.0)
        << "a single custom level keeps its reason";
    EXPECT_NE(calls_of({"changemenu"}).find("changemenu(ingame)"), std::string::npos);
    // Within the cool-down the key does nothing.
    tick();
    push_key(SDLK_F3, true);
    tick();
    push_key(SDLK_F3, false);
    EXPECT_TRUE(frame.group_play);
    ticks(5);
    ScriptFixture::reset();
    push_key(SDLK_F3, true);
    tick();
    push_key(SDLK_F3, false);
    EXPECT_TRUE(frame.group_editor);
    EXPECT_FALSE(frame.group_play);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), C), 5.0);
    EXPECT_EQ(calls_of({"setundo_editor"}), "") << "the test came back from the copy";
    EXPECT_EQ(value(data(TYPE_DATAEDITOR3_323), O), 0.0);
    EXPECT_NE(calls_of({"changemenu"}).find("changemenu(editor)"), std::string::npos);
}

TEST_F(EditorCore, ShiftAndTheWheelCycleTheTools)
{
    load();
    ticks(6);
    set_value(data(TYPE_DATAEDITOR2_241), N, 6.0);
    ScriptFixture::reset();
    push_key(SDLK_LSHIFT, true);
    push_wheel(0, -1, false);
    tick();
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), N), 0.0);
    EXPECT_NE(calls_of({"makeselection"}).find("},1)"), std::string::npos);
    push_wheel(0, 1, false);
    tick();
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), N), 6.0);
    push_key(SDLK_LSHIFT, false);
    push_wheel(0, 1, false);
    tick();
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), N), 6.0) << "no Shift, no change";
}

TEST_F(EditorCore, AToolButtonChoosesItsToolAndTheSelectToolDropsTheObject)
{
    load();
    ticks(6);
    FrameObject *line = frame.add_object(create_editoreditorbutton_206(300, 420), 1);
    FrameObject *select = frame.add_object(create_editoreditorbutton_206(500, 420), 1);
    set_string(line, A, "tool_line");
    set_string(select, A, "tool_select");
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "wall");
    const struct {
        int x;
        double tool;
        const char *held;
    } presses[] = {{300, 1, "wall"}, {500, 4, ""}};
    for (const auto &p : presses) {
        SCOPED_TRACE(p.tool);
        ScriptFixture::reset();
        ASSERT_TRUE(warp(p.x, 420));
        push_button(1, true);
        tick();
        push_button(1, false);
        ticks(6);
        EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), N), p.tool);
        EXPECT_EQ(string(data(TYPE_EDITORLEVELPLACER_84), A), p.held);
        EXPECT_NE(calls_of({"makeselection"})
                      .find("}," + std::to_string(int(p.tool) + 1) + ")"),
                  std::string::npos);
        EXPECT_NE(calls_of({"updatecursorthumbnail"}), "");
    }
}

TEST_F(EditorCore, OnePressReachesOneOfOverlappingButtons)
{
    frame.group_editor = true;
    set_string(data(TYPE_DATAEDITOR_194), C, "level");
    FrameObject *level_button =
        frame.add_object(create_editorlevelbutton_203(400, 240), 1);
    FrameObject *menu_button =
        frame.add_object(create_editoreditorbutton_206(400, 240), 1);
    FrameObject *hidden = frame.add_object(create_editorletterbutton_198(400, 240), 1);
    set_string(level_button, A, "lb");
    set_string(menu_button, A, "mb");
    set_string(hidden, A, "hb");
    hidden->set_visible(false);
    ASSERT_TRUE(warp(400, 240));
    ScriptFixture::reset();
    push_button(1, true);
    tick();
    EXPECT_EQ(calls_of({"buttonclicked"}), "buttonclicked(lb)");
    EXPECT_EQ(value(level_button, O), 0.0) << "the pressed mark lasts for its tick only";
    EXPECT_EQ(value(level_button, N), 4.0);
    tick();
    push_button(1, false);
    tick();
    EXPECT_EQ(calls_of({"buttonclicked"}), "buttonclicked(lb)") << "held is no new press";
    // The latch opens on the first tick the held flag is down too.
    tick();
    // Once the level button is not ready, the one behind it takes the press.
    set_value(level_button, M, 1.0);
    push_button(1, true);
    tick();
    push_button(1, false);
    tick();
    EXPECT_EQ(calls_of({"buttonclicked"}), "buttonclicked(lb);buttonclicked(mb)");
}

TEST_F(EditorCore, ARightClickLocksAHotbarSlotAndUnlocksIt)
{
    frame.group_editor = true;
    // A level lower than 20 cells: the hotbar row stays where it is put.
    set_value(data(TYPE_DATAGENERAL_1), M, 6.0);
    FrameObject *slot = frame.add_object(create_editorhotbarbutton_351(300, 200), 1);
    ASSERT_TRUE(warp(300, 200));
    std::vector<double> states;
    RecordedSounds heard(
        {"editor_lock1", "editor_lock2", "editor_lock3", "editor_lock4"});
    for (int i = 0; i < 2; i++) {
        const int flairs = int(frame.instances[TYPE_EDITORFLAIR_364].size());
        push_button(3, true);
        tick();
        push_button(3, false);
        tick();
        states.push_back(value(slot, C));
        EXPECT_EQ(int(frame.instances[TYPE_EDITORFLAIR_364].size()), flairs + 1);
        EXPECT_GT(variant_played(heard, "editor_lock", 4), 0);
    }
    EXPECT_EQ(states, (std::vector<double>{1.0, 0.0}));
}

TEST_F(EditorCore, RightAndMiddleClicksActInTheirMenusOnly)
{
    FrameObject *level_button =
        frame.add_object(create_editorlevelbutton_203(200, 200), 1);
    set_string(level_button, A, "3level");
    // A level lower than 20 cells: the hotbar row stays where it is put.
    set_value(data(TYPE_DATAGENERAL_1), M, 6.0);
    FrameObject *slot = frame.add_object(create_editorhotbarbutton_351(500, 200), 1);
    set_value(slot, B, 2.0);
    set_string(slot, A, "wall");
    FrameObject *thumb = frame.add_object(create_editorthumbnailhotbar_353(0, 0), 1);
    set_value(thumb, B, 2.0);
    set_string(thumb, A, "wall");
    auto click = [&](int x, int y, int button) {
        ASSERT_TRUE(warp(x, y));
        push_button(button, true);
        tick();
        push_button(button, false);
        ticks(2);
    };
    FrameObject *ed = data(TYPE_DATAEDITOR_194);
    // Outside the level list the right click does nothing.
    ScriptFixture::reset();
    click(200, 200, 3);
    EXPECT_EQ(calls_of({"submenu"}), "");
    // That right click on the canvas copied its empty cell: the menus wait
    // 10 ticks, and the empty held object went into the hotbar's one slot.
    ticks(10);
    EXPECT_EQ(string(slot, A), "");
    set_string(slot, A, "wall");
    set_string(thumb, A, "wall");
    set_string(ed, C, "level");
    click(200, 200, 3);
    EXPECT_EQ(calls_of({"submenu"}), "submenu(deleteconfirm)");
    EXPECT_EQ(string(ed, D), "3level");
    EXPECT_EQ(value(data(TYPE_DATAVARS_55), A), handle(level_button));
    // The middle click empties a slot in the editor menu only.
    click(500, 200, 2);
    EXPECT_EQ(string(slot, A), "wall");
    set_string(ed, C, "editor");
    click(500, 200, 2);
    EXPECT_EQ(string(slot, A), "");
    EXPECT_EQ(value(slot, D), -1.0);
    EXPECT_EQ(string(thumb, A), "");
    EXPECT_FALSE(shown(thumb));
}

TEST_F(EditorCore, ADebugClickOnAMapLevelStoresItsState)
{
    frame.group_editor = false;
    frame.group_play = true;
    set_value(data(TYPE_DATAGENERAL_1), C, 0.0);
    last<INI>(&frame, TYPE_INISETTINGS_122)->set_value_int("settings", "debug", 1);
    INI *save = last<INI>(&frame, TYPE_INISAVE_72);
    ASSERT_TRUE(warp(300, 300));
    // Play gives a level icon the look of its state: each click meets a
    // fresh icon of the state the last one reached.
    double state = 1.0;
    auto ctrl_click = [&](const std::string &name) {
        FrameObject *icon = frame.add_object(create_level_85(300, 300), 1);
        set_string(icon, D, name);
        set_value(icon, L, state);
        push_key(SDLK_LCTRL, true);
        push_button(1, true);
        tick();
        push_button(1, false);
        push_key(SDLK_LCTRL, false);
        state = value(icon, L);
        icon->destroy();
        ticks(2);
    };
    for (double want : {2.0, 3.0, 3.0}) {
        ctrl_click("2level");
        EXPECT_EQ(state, want);
        EXPECT_EQ(save->get_value_int("w", "2level", 0), int(want));
    }
    // A name that would change the file's lines is no key.
    ctrl_click("x=1\n[y]");
    EXPECT_EQ(save->get_string("w", "x=1\n[y]"), "");
    EXPECT_TRUE(log.contains("is no save key"));
}

TEST_F(EditorCore, TheCleanUpLoopsEmptyTheMapAndHideTheirObjects)
{
    load();
    FrameObject *number = frame.add_object(create_editornumber_338(0, 0), 1);
    FrameObject *other = frame.add_object(create_editornumber_338(0, 0), 1);
    set_string(number, A, "editor");
    set_string(other, A, "levelsize");
    frame.start_loop(LOOP_HIDEOBJECTS, 1);
    EXPECT_FALSE(shown(number));
    EXPECT_TRUE(shown(other));
    frame.start_loop(LOOP_EDITOR_CLEARMAP, 1);
    TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
    EXPECT_EQ(map->get_tile(0, 2, 2), -1);
    EXPECT_EQ(map->get_sublayer_int(0, 0, 2, 2), 0);
    EXPECT_EQ(map->get_tile(1, 3, 3), -1);
    frame.start_loop(LOOP_CLEAR_EDITOR, 1);
    frame.clean_instances();
    EXPECT_EQ(grid_objects_at(2, 2, 0), 0);
    // Nothing shown in the object settings: nothing closes.
    set_value(data(TYPE_DATAEDITOR_194), M, -1.0);
    set_value(data(TYPE_DATAEDITOR_194), H, 0.0);
    frame.start_loop(LOOP_CLOSEOBJECTSETTINGS, 1);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), H), 0.0);
}

TEST_F(EditorCore, TestingTakesTheEditorsLevelPlayingTakesTheChosenOne)
{
    write_level("3level", "[general]\nname=Three\n");
    const struct {
        FastLoop loop;
        const char *level, *name;
        double reason;
        bool clears_units, hides_selector;
    } rows[] = {{LOOP_TESTLEVEL, "3level", "Three", 1.0, true, true},
                {LOOP_PLAYLEVEL, "1level", "Fixture", 0.0, false, false}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.level);
        load();
        ticks(2);
        FrameObject *gen = data(TYPE_DATAGENERAL_1), *ed = data(TYPE_DATAEDITOR_194);
        FrameObject *selector = data(TYPE_EDITORCURROBJLISTSELECTOR_347);
        ASSERT_NE(selector, nullptr);
        selector->set_visible(true);
        set_string(gen, B, "w");
        set_string(gen, C, "1level");
        set_string(gen, D, "Fixture");
        set_string(ed, B, "w");
        set_string(ed, D, "3level");
        set_string(ed, E, "Three");
        set_value(ed, A, 1.0);
        set_value(ed, B, 1.0);
        set_value(ed, O, 0.0);
        set_value(gen, O, 0.0);
        ScriptFixture::reset();
        frame.start_loop(r.loop, 1);
        EXPECT_TRUE(frame.group_play);
        EXPECT_FALSE(frame.group_editor);
        EXPECT_EQ(value(gen, C), 0.0);
        EXPECT_EQ(string(gen, C), r.level);
        EXPECT_EQ(string(gen, D), r.name);
        EXPECT_EQ(value(ed, A), 0.0);
        EXPECT_EQ(value(ed, B), 0.0);
        EXPECT_EQ(value(ed, O), r.reason);
        EXPECT_EQ(value(gen, O), 5.0);
        // Only the test clears the editor's units before the level's own
        // clearing starts.
        EXPECT_EQ(ScriptFixture::record().rfind("clearunits()", 0) == 0, r.clears_units);
        EXPECT_NE(calls_of({"changemenu"}).find("changemenu(ingame)"), std::string::npos);
        EXPECT_NE(calls_of({"updatecolours"}), "");
        EXPECT_EQ(shown(selector), !r.hides_selector);
        frame.group_play = false;
        frame.group_editor = true;
        set_value(gen, C, 5.0);
    }
}

// A single level chosen in the custom-level menus: its button names the
// level, the screen covers, and the level is played outside the editor.
// A single level chosen in the custom-level menus: the press names the
// level and covers the screen; once covered, the level is played outside
// the editor.
TEST_F(EditorCore, ASingleLevelChosenFromTheMenusIsPlayedOnceTheScreenCovers)
{
    write_level("3level", "[general]\nname=Three\n");
    // The custom-level menus are the title group's.
    frame.group_editor = false;
    frame.group_play = false;
    frame.group_title = true;
    FrameObject *gen = data(TYPE_DATAGENERAL_1), *ed = data(TYPE_DATAEDITOR_194);
    set_value(gen, C, 2.0);
    set_value(data(TYPE_DATAEDITOR3_323), O, 0.0);
    set_value(ed, O, 0.0);
    set_value(ed, A, 1.0);
    set_value(ed, B, 1.0);
    // What the press on "3level,two" leaves: the level named, the wait
    // menu, the cover for a single level on its way.
    set_string(gen, C, "3level");
    set_string(gen, D, "two");
    set_string(ed, C, "playlevels_single_wait");
    set_value(gen, T, 60.0);
    set_value(gen, R, 1.0);
    ticks(3);
    EXPECT_FALSE(frame.group_play) << "not before the screen is covered";
    ScriptFixture::reset();
    set_value(gen, R, 2.0);
    tick();
    ASSERT_TRUE(frame.group_play);
    EXPECT_FALSE(frame.group_editor);
    EXPECT_EQ(value(gen, C), 0.0) << "level play";
    EXPECT_EQ(string(gen, B), "w");
    EXPECT_EQ(string(gen, C), "3level") << "the level the menu named";
    EXPECT_EQ(value(ed, O), 3.0) << "a single custom level";
    EXPECT_EQ(value(ed, A), 0.0);
    EXPECT_EQ(value(ed, B), 0.0);
    EXPECT_GT(value(gen, O), 0.0) << "the swap cool-down runs";
    EXPECT_NE(calls_of({"changemenu"}).find("changemenu(ingame)"), std::string::npos);
    EXPECT_NE(calls_of({"updatecolours"}), "");
    // Not a test: the editor's units are not cleared before the level's
    // own clearing.
    EXPECT_NE(ScriptFixture::record().rfind("clearunits()", 0), 0u);
}

TEST_F(EditorCore, ReturningToTheLevelListClosesTheLevel)
{
    load();
    ticks(2);
    FrameObject *gen = data(TYPE_DATAGENERAL_1), *ed = data(TYPE_DATAEDITOR_194),
                *e3 = data(TYPE_DATAEDITOR3_323), *cur = cursor();
    FrameObject *selector = data(TYPE_EDITORSELECTOR_209);
    ASSERT_NE(selector, nullptr);
    frame.add_object(create_editorlevelnum_152(100, 100), 1);
    frame.add_object(create_editornumber_338(100, 100), 1);
    set_value(e3, D, 2.0);
    set_value(e3, J, 2.0);
    set_value(e3, O, 1.0);
    set_value(data(TYPE_DATACOLOURS_74), D, 3.0);
    set_value(ed, B, 1.0);
    set_value(selector, D, 4.0);
    set_string(gen, C, "1level");
    const double j = value(gen, J);
    ASSERT_GT(j, 0.0);
    ASSERT_TRUE(warp(int(tlx() + 2.5 * j), int(tly() + 1.5 * j)));
    tick();
    // Nothing while the editor group is off.
    frame.group_editor = false;
    ScriptFixture::reset();
    frame.start_loop(LOOP_RETURNTOLEVELLIST, 1);
    EXPECT_EQ(ScriptFixture::record(), "");
    EXPECT_EQ(value(e3, O), 1.0);
    frame.group_editor = true;
    frame.start_loop(LOOP_RETURNTOLEVELLIST, 1);
    frame.clean_instances();
    EXPECT_EQ(string(data(TYPE_DATAGENERAL2_153), H), "Data\\Music\\");
    EXPECT_EQ(value(data(TYPE_DATACOLOURS_74), D), 0.0);
    EXPECT_EQ(value(e3, O), 0.0) << "the next load reads the world folder";
    EXPECT_EQ(string(e3, I), "1level");
    EXPECT_EQ(value(selector, D), -1.0);
    EXPECT_EQ(value(selector, E), -1.0);
    EXPECT_EQ(frame_x(selector), 9);
    EXPECT_EQ(frame_y(selector), -117);
    EXPECT_EQ(calls_of({"clearunits", "clearobjlist", "closemenu", "changemenu"}),
              "clearunits();clearobjlist();closemenu();changemenu(level,2)");
    EXPECT_EQ(value(ed, H), 5.0);
    EXPECT_EQ(value(cur, B), 2.0);
    EXPECT_EQ(value(cur, C), 1.0);
    EXPECT_EQ(value(cur, G), 1.0);
    EXPECT_FALSE(shown(cur));
    EXPECT_EQ(frame.instances[TYPE_EDITORLEVELNUM_152].size(), 0u);
    EXPECT_EQ(frame.instances[TYPE_EDITORNUMBER_338].size(), 0u);
    EXPECT_EQ(value(gen, K), 35.0);
    EXPECT_EQ(value(gen, M), 20.0);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR4_352), A), -1.0);
    EXPECT_EQ(value(ed, B), 0.0);
    EXPECT_EQ(value(ed, I), 2.0) << "the layer the list keeps";
    // A cell size of 0 gives cell (0, 0).
    set_value(gen, J, 0.0);
    frame.start_loop(LOOP_RETURNTOLEVELLIST, 1);
    EXPECT_EQ(value(cur, B), 0.0);
    EXPECT_EQ(value(cur, C), 0.0);
    set_value(gen, J, j);
}

TEST_F(EditorCore, ARightClickOnAnIconSlotPutsTheDefaultIconBack)
{
    ASSERT_TRUE(write_picture(scripts.scratch.file("Data/Sprites/icon.png"), 10, 6));
    frame.group_editor = true;
    set_string(data(TYPE_DATAEDITOR_194), C, "iconselect");
    FrameObject *slot = frame.add_object(create_editorspritebutton_215(300, 200), 1);
    set_value(slot, B, 3.0);
    FrameObject *number = frame.add_object(create_editorlevelnum_152(500, 100), 1);
    Direction *dir = static_cast<Active *>(number)->animations->items[0]->dirs[31];
    ASSERT_NE(dir, nullptr);
    ASSERT_GT(dir->frame_count, 3);
    Image *before = dir->frames[3];
    auto right_click = [&] {
        ASSERT_TRUE(warp(300, 200));
        push_button(3, true);
        tick();
        push_button(3, false);
        ticks(2);
    };
    // No level number of the icon menu: nothing.
    ScriptFixture::reset();
    right_click();
    EXPECT_EQ(calls_of({"savechange"}), "");
    EXPECT_EQ(dir->frames[3], before);
    set_flag(number, 1, true);
    // Another menu: nothing.
    set_string(data(TYPE_DATAEDITOR_194), C, "editor");
    right_click();
    EXPECT_EQ(calls_of({"savechange"}), "");
    set_string(data(TYPE_DATAEDITOR_194), C, "iconselect");
    right_click();
    EXPECT_EQ(calls_of({"savechange"}), "savechange(Editor_levelnum,{3})");
    ASSERT_NE(dir->frames[3], nullptr);
    EXPECT_EQ(dir->frames[3]->width, 10);
    EXPECT_EQ(dir->frames[3]->height, 6);
    EXPECT_NE(dir->frames[2], dir->frames[3]) << "only the slot's frame";
    // Neither while a press is being handled nor while the menus are locked.
    for (bool latch : {true, false}) {
        SCOPED_TRACE(latch ? "press latch" : "menu lock");
        dir->frames[3] = before;
        ScriptFixture::reset();
        ASSERT_TRUE(warp(300, 200));
        if (latch)
            set_value(data(TYPE_DATAEDITOR2_241), H, 1.0);
        else
            set_value(data(TYPE_DATAEDITOR_194), H, 5.0);
        push_button(3, true);
        tick();
        push_button(3, false);
        ticks(6);
        EXPECT_EQ(calls_of({"savechange"}), "");
        EXPECT_EQ(dir->frames[3], before);
    }
    // The type's tables are the process's: put the old image back.
    dir->frames[3] = before;
}

TEST_F(EditorCore, ClicksOnThePaletteSetTheColoursTheirMenuNames)
{
    frame.group_editor = true;
    // The start events' delimiter, for the cell texts the menu reads back.
    comma_parser(&frame)->reset_delimiters();
    comma_parser(&frame)->add_delimiter(",");
    FrameObject *ed = data(TYPE_DATAEDITOR_194), *e2 = data(TYPE_DATAEDITOR2_241);
    FrameObject *selector =
        frame.add_object(create_editorcolourselector_334(400, 240), 1);
    FrameObject *icon = frame.add_object(create_level_85(100, 100), 1);
    FrameObject *unit = frame.add_object(create_object002_5(150, 100), 1);
    FrameObject *set_colour = frame.add_object(create_editoreditorbutton_206(700, 50), 1);
    FrameObject *set_clear = frame.add_object(create_editoreditorbutton_206(700, 120), 1);
    set_string(set_colour, A, "setcolour");
    set_string(set_clear, A, "setclearcolour");
    FrameObject *picker = data(TYPE_EDITORPALETTEPICKER_208),
                *picker2 = data(TYPE_EDITORPALETTEPICKER2_268);
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker2, nullptr);
    const int left = selector->get_box_index(0), top = selector->get_box_index(1);
    // Cells of 8 pixels, so the sample's selector holds three columns.
    const double cell = 8.0, obj_cell = 8.0;
    const double saved_cell = value(data(TYPE_DATAGENERAL_1), J);
    set_value(data(TYPE_DATAGENERAL_1), J, cell);
    set_value(data(TYPE_DATASPRITE_252), I, obj_cell);
    ASSERT_GE(selector->get_box_index(2) - left, 3 * cell);
    ASSERT_GE(selector->get_box_index(3) - top, 2 * cell);
    Active *palette = static_cast<Active *>(data(TYPE_DATACOLOURS_74));
    const uint32_t colour21 = palette->get_color(2, 1);
    ASSERT_NE(colour21, palette->get_color(0, 0)) << "the cells must tell apart";
    const BaseColor white(255, 255, 255, 255);
    auto colour_of = [](FrameObject *o) {
        return uint32_t(o->blend_color.r) | uint32_t(o->blend_color.g) << 8 |
               uint32_t(o->blend_color.b) << 16;
    };
    const int x21 = int(left + 2 * cell + cell * 0.5), y21 = int(top + cell + cell * 0.5);
    const struct {
        const char *what, *menu;
        int button;
        double armed;
        FrameObject *armed_button;
        double target; // 0 the level icon, 1 the unit, 2 no handle
        const char *colour, *clear;
        bool tinted, moves_picker, moves_picker2, disarms;
        double lock = 0;
    } rows[] = {
        {"right: the clear colour", "addlevel", 3, 0, nullptr, 0, "", "2,1", false, false,
         true, false},
        {"left: both", "addlevel", 1, 0, nullptr, 0, "2,1", "2,1", true, true, true,
         false},
        {"left, colour armed", "addlevel", 1, 1, set_colour, 0, "2,1", "", true, true,
         false, true},
        {"left, clear colour armed", "addlevel", 1, 1, set_clear, 0, "", "2,1", false,
         false, true, true},
        {"left, armed but no button", "addlevel", 1, 1, nullptr, 0, "", "", false, false,
         false, false},
        {"left, no level icon", "addlevel", 1, 0, nullptr, 2, "", "", false, false, false,
         false},
        {"right in another menu", "editor", 3, 0, nullptr, 0, "", "", false, false, false,
         false},
        {"right, colour armed", "addlevel", 3, 1, set_colour, 0, "", "", false, false,
         false, false},
        {"right, no level icon", "addlevel", 3, 0, nullptr, 2, "", "", false, false, false,
         false},
        {"left, object colour", "object_colour", 1, 0, nullptr, 1, "", "", true, false,
         false, false},
        // The menu open already: its first tick's own colour is behind it.
        {"left, object colour, locked", "object_colour", 1, 0, nullptr, 1, "", "", false,
         false, false, false, 5},
        // The menu lock holds the armed and the object colour clicks only.
        {"left: both, locked", "addlevel", 1, 0, nullptr, 0, "2,1", "2,1", true, true, true,
         false, 5},
        {"right: the clear colour, locked", "addlevel", 3, 0, nullptr, 0, "", "2,1", false,
         false, true, false, 5},
        {"left, colour armed, locked", "addlevel", 1, 1, set_colour, 0, "", "", false, false,
         false, false, 5},
        {"left, clear colour armed, locked", "addlevel", 1, 1, set_clear, 0, "", "", false,
         false, false, false, 5},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        set_string(ed, C, r.menu);
        set_value(ed, H, r.lock);
        set_value(e2, W, r.armed);
        set_value(set_colour, Q, r.armed_button == set_colour ? 1.0 : 0.0);
        set_value(set_clear, Q, r.armed_button == set_clear ? 1.0 : 0.0);
        FrameObject *target = r.target == 0 ? icon : (r.target == 1 ? unit : nullptr);
        set_value(ed, M, target != nullptr ? handle(target) : 0.0);
        // A clear colour left empty would take the colour in the same
        // tick's pass.
        set_string(icon, I, "5,5");
        set_string(icon, J, "");
        for (FrameObject *o : {icon, unit})
            o->blend_color = white;
        for (FrameObject *p : {picker, picker2}) {
            set_value(p, D, -1.0);
            set_value(p, E, -1.0);
            p->set_global_position(80, -80);
        }
        ScriptFixture::reset();
        // The menu's first tick also loads the object's own colour: the
        // cell the click picks.
        ScriptFixture::set_numbers("getobjectcolour", {2, 1});
        RecordedSounds heard({"click_1", "click_2", "click_3", "click_4", "click_5"});
        // The object colour menu's cells are the sprite cells.
        ASSERT_TRUE(r.target == 1
                        ? warp(int(left + 2 * obj_cell + 1), int(top + obj_cell + 1))
                        : warp(x21, y21));
        push_button(r.button, true);
        tick();
        push_button(r.button, false);
        ticks(2);
        EXPECT_EQ(string(icon, J), r.colour);
        EXPECT_EQ(string(icon, I), *r.clear ? r.clear : "5,5");
        FrameObject *tinted = r.target == 1 ? unit : icon;
        EXPECT_EQ(colour_of(tinted), r.tinted ? (colour21 & 0xFFFFFFu) : 0xFFFFFFu);
        const bool sets_picker = r.moves_picker || (r.target == 1 && r.lock == 0);
        EXPECT_EQ(value(picker, D), sets_picker ? 2.0 : -1.0);
        EXPECT_EQ(value(picker, E), sets_picker ? 1.0 : -1.0);
        // The same tick's menu events then show the pickers from the icon's
        // strings (both at -1 while it has no colour); the object colour's
        // picker sits on its cell.
        const bool coloured =
            std::string(r.menu) == "addlevel" && r.target == 0 && *r.colour != '\0';
        EXPECT_EQ(frame_x(picker) == x21 && frame_y(picker) == y21, sets_picker);
        EXPECT_EQ(value(picker2, D), coloured ? (*r.clear ? 2.0 : 5.0) : -1.0);
        EXPECT_EQ(frame_x(picker2) == x21 && frame_y(picker2) == y21, coloured && *r.clear);
        EXPECT_EQ(value(e2, W), r.disarms ? 0.0 : r.armed);
        EXPECT_EQ(calls_of({"makeselection"}),
                  r.disarms ? "makeselection({setcolour,setclearcolour},3)" : "");
        const bool sounds = r.moves_picker || r.moves_picker2;
        EXPECT_EQ(heard.plays("click_1") + heard.plays("click_2") +
                      heard.plays("click_3") + heard.plays("click_4") +
                      heard.plays("click_5"),
                  sounds ? 1 : 0);
    }
    set_value(data(TYPE_DATAGENERAL_1), J, saved_cell);
    set_value(data(TYPE_DATASPRITE_252), I, 24.0);
}

TEST_F(EditorCore, ThePreviewIconShowsTheHeldObjectOnTheCursor)
{
    ASSERT_TRUE(write_picture(scripts.scratch.file("Data/Sprites/wall_1_1.png"), 9, 7));
    ASSERT_TRUE(write_picture(
        scripts.scratch.file("Data/Worlds/myworld/Sprites/tree_2_1.png"), 5, 3));
    load();
    FrameObject *icon = data(TYPE_EDITORPREVIEWICON_325);
    ASSERT_NE(icon, nullptr);
    Image **frame0 = first_picture(icon);
    Image *before = *frame0;
    FrameObject *e2 = data(TYPE_DATAEDITOR2_241);
    point_at(3, 2);
    ticks(3);
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "wall");
    ScriptFixture::reset();
    frame.start_loop(LOOP_UPDATECURSOR, 1);
    EXPECT_EQ(calls_of({"updatecursorthumbnail"}),
              "updatecursorthumbnail(wall," + ScriptFixture::shown(handle(icon)) + ")");
    ASSERT_NE(*frame0, nullptr);
    EXPECT_EQ((*frame0)->width, 9) << "the game's sprite wall_1_1.png";
    tick();
    EXPECT_TRUE(shown(icon));
    EXPECT_EQ(frame_x(icon), frame_x(cursor()));
    EXPECT_EQ(frame_y(icon), frame_y(cursor()));
    // The tools that hold no object hide it; the drawing tools keep it.
    const struct {
        double tool;
        bool shown;
    } tools[] = {{4, false}, {5, false}, {6, false}, {1, true}, {3, true}, {0, true}};
    for (const auto &t : tools) {
        SCOPED_TRACE(t.tool);
        set_value(e2, N, t.tool);
        tick();
        EXPECT_EQ(shown(icon), t.shown);
    }
    // A selection rectangle hides it.
    set_value(data(TYPE_DATAEDITOR4_352), V, 1.0);
    tick();
    EXPECT_FALSE(shown(icon));
    set_value(data(TYPE_DATAEDITOR4_352), V, 0.0);
    // Off the level the cursor hides, and the icon with it.
    ASSERT_TRUE(warp(tlx() + int(7 * cell_size()) + 2, tly() + 30));
    ticks(2);
    EXPECT_FALSE(shown(cursor()));
    EXPECT_FALSE(shown(icon));
    point_at(3, 2);
    ticks(2);
    EXPECT_TRUE(shown(icon));
    // Holding nothing: no picture, hidden.
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "");
    frame.start_loop(LOOP_UPDATECURSOR, 1);
    tick();
    EXPECT_FALSE(shown(icon));
    EXPECT_EQ((*frame0)->width, 9) << "the last picture stays";
    // A world's own sprite.
    set_string(data(TYPE_DATAGENERAL_1), B, "myworld");
    scripts.run("editor_thumb = {name = 'tree', number = 2, root = 0}");
    frame.start_loop(LOOP_UPDATECURSOR, 1);
    EXPECT_EQ((*frame0)->width, 5) << "tree_2_1.png of the world's Sprites";
    scripts.run("editor_thumb = nil");
    *frame0 = before;
}

TEST_F(EditorCore, ThePreviewIconKeepsStillOutsideTheCanvasAndWhenItIsNotTheOnlyOne)
{
    ASSERT_TRUE(write_picture(scripts.scratch.file("Data/Sprites/wall_1_1.png"), 9, 7));
    load();
    FrameObject *icon = data(TYPE_EDITORPREVIEWICON_325);
    ASSERT_NE(icon, nullptr);
    Image **frame0 = first_picture(icon);
    Image *before = *frame0;
    point_at(3, 2);
    ticks(3);
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "wall");
    frame.start_loop(LOOP_UPDATECURSOR, 1);
    icon->set_direction(4, false);
    tick();
    ASSERT_TRUE(shown(icon));
    EXPECT_EQ(icon->get_direction(), 1) << "turned back every tick";
    const int x = frame_x(icon);
    // In another menu the icon keeps its place and its look, even with
    // nothing held.
    set_string(data(TYPE_DATAEDITOR_194), C, "editorsettingsmenu");
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "");
    point_at(4, 2);
    ticks(2);
    ASSERT_TRUE(shown(cursor())) << "the cursor stays under this menu";
    EXPECT_TRUE(shown(icon));
    EXPECT_EQ(frame_x(icon), x);
    set_string(data(TYPE_DATAEDITOR_194), C, "editor");
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "wall");
    point_at(3, 2);
    ticks(2);
    ASSERT_TRUE(shown(icon));
    // A second icon: the refresh asks nothing and the icons stay put.
    FrameObject *second = frame.add_object(create_editorpreviewicon_325(10, 10), 2);
    ScriptFixture::reset();
    frame.start_loop(LOOP_UPDATECURSOR, 1);
    EXPECT_EQ(calls_of({"updatecursorthumbnail"}), "");
    point_at(5, 3);
    ticks(2);
    EXPECT_EQ(frame_x(icon), x) << "not moved to the cursor";
    EXPECT_EQ(frame_x(second), 10);
    EXPECT_EQ(frame_y(second), 10);
    EXPECT_TRUE(shown(icon));
    second->destroy();
    ticks(2);
    EXPECT_EQ(frame_x(icon), frame_x(cursor())) << "the only one again";
    *frame0 = before;
}

TEST_F(EditorCore, TheGamepadCyclesTheToolsAfterAPause)
{
    AttachedPad attached;
    VirtualPad &pad = attached.pad;
    ArrayObject *bindings = open_pad(pad);
    ASSERT_NE(bindings, nullptr);
    // The next and previous tool bindings of the editor's gamepad column:
    // the game's shoulder buttons.
    bindings->set_string("b6", 2, 8, 0);
    bindings->set_string("b7", 2, 9, 0);
    load();
    ticks(2);
    FrameObject *e2 = data(TYPE_DATAEDITOR2_241), *ed = data(TYPE_DATAEDITOR_194);
    auto press = [&](int button) {
        pad.button(button, true);
        tick();
        pad.button(button, false);
    };
    const int NEXT = SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
              PREVIOUS = SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    // An input is seen the tick after its press: the second input lands
    // delay ticks after the change the first made.
    for (int delay = 1; delay <= 4; delay++) {
        SCOPED_TRACE(delay);
        set_value(e2, N, 6.0);
        set_value(ed, H, 0.0);
        ScriptFixture::reset();
        pad.button(NEXT, true);
        tick();
        pad.button(NEXT, false);
        ticks(delay - 1);
        press(PREVIOUS);
        tick();
        EXPECT_NE(calls_of({"makeselection"}).find("},1)"), std::string::npos)
            << "6 goes on to 0";
        EXPECT_EQ(value(e2, N), delay < 4 ? 0.0 : 6.0);
        ticks(6);
    }
    // The wheel is not held back by the pause.
    set_value(e2, N, 2.0);
    press(NEXT);
    tick();
    EXPECT_EQ(value(e2, N), 3.0);
    push_key(SDLK_LSHIFT, true);
    push_wheel(0, -1, false);
    tick();
    push_key(SDLK_LSHIFT, false);
    EXPECT_EQ(value(e2, N), 4.0);
    // While a stroke is dragged the pad changes nothing.
    ticks(6);
    set_value(e2, O, 1.0);
    press(NEXT);
    tick();
    EXPECT_EQ(value(e2, N), 4.0);
    set_value(e2, O, 0.0);
    tick();
    // Nor while the tutorial runs, a selection is carried or another menu
    // is open.
    FrameObject *e4 = data(TYPE_DATAEDITOR4_352);
    const struct {
        const char *what;
        FrameObject *holder;
        sheet::Letter field;
    } blocks[] = {{"tutorial", e4, W}, {"carried selection", e4, V}};
    for (const auto &b : blocks) {
        SCOPED_TRACE(b.what);
        ticks(6);
        ScriptFixture::reset();
        set_value(b.holder, b.field, 1.0);
        press(NEXT);
        tick();
        set_value(b.holder, b.field, 0.0);
        EXPECT_EQ(value(e2, N), 4.0);
        EXPECT_EQ(calls_of({"makeselection"}), "");
    }
    ticks(6);
    set_string(ed, C, "currobjlist");
    press(NEXT);
    tick();
    set_string(ed, C, "editor");
    EXPECT_EQ(value(e2, N), 4.0) << "another menu";
    ticks(6);
    press(NEXT);
    tick();
    EXPECT_EQ(value(e2, N), 5.0) << "and on again";
}

} // namespace
