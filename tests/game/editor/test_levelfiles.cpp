// The level editor's level files: the save loops write the level data file,
// the map and the thumbnail request of the edited level, and the editor's
// loading loops turn a level file's icons and paths back into editable
// objects. Each loop is started as the sheet starts it, in a scratch data
// folder, with the stand-in game scripts recording the calls.
#include "game/editorshared.h"
#include "game/loopharness.h"
#include "game/editor/editor.h"

#include "objects/capture.h"
#include "objects/ini.h"
#include "objects/tilemap.h"
#include "platform.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace sheet;

namespace
{

const std::string LEVEL = "./Data\\Worlds\\w\\3level.ld";
const std::string MAP = "./Data\\Worlds\\w\\3level.l";
const std::string FIRST = "./Data\\Worlds\\w\\1level.ld";
const std::string OTHER = "./Data\\Worlds\\w\\other.ld";
const std::string TEMP = "./Data\\Temp\\temp.ld";
const std::string TEMP_MAP = "./Data\\Temp\\temp.l";

std::vector<std::string> folder_names(const std::string &path)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(path.c_str())) {
        while (dirent *e = readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class EditorFiles : public LoopFrame, protected editorframe::EditorShared
{
protected:
    LogCapture log;
    INI *ini = nullptr;
    TileMap *map = nullptr;
    FrameObject *topleft = nullptr;
    std::string saved_capture_name;
    bool saved_capture = false;

    void SetUp() override
    {
        LoopFrame::SetUp();
        saved_capture_name = CaptureObject::filename;
        saved_capture = CaptureObject::capture;
        scripts.scratch.write("Data/Worlds/w/1level.ld", "[general]\nname=First level\n");
        mkdir(scripts.scratch.file("temp").c_str(), 0755);
        ini = static_cast<INI *>(data(TYPE_INILEVELS_159));
        map = static_cast<TileMap *>(data(TYPE_TILEMAP_0));
        topleft = data(TYPE_GAMETOPLEFT_239);
        topleft->set_x(7);
        topleft->set_y(0);
        set_groups(true, false, false);
        set_string(data(TYPE_DATAGENERAL_1), B, "w");
        set_string(data(TYPE_DATAGENERAL_1), C, "3level");
        set_string(data(TYPE_DATAEDITOR_194), D, "3level");
        value(data(TYPE_DATAGENERAL_1), J) = 24.0;
        value(data(TYPE_DATASPRITE_252), C) = 2.0;
        value(data(TYPE_DATAEDITOR3_323), O) = 1.0;
        value(data(TYPE_DATAEDITOR4_352), I) = 0.0;
        value(data(TYPE_DATAGENERAL5_348), T) = 0.0;
        value(data(TYPE_DATAGENERAL5_348), X) = 0.0;
    }
    void TearDown() override
    {
        // Pending writes land in this test's folder, and no later test
        // reads this test's files from the shared content.
        INI::save_pending();
        for (const std::string &p : {LEVEL, FIRST, OTHER, TEMP})
            INI::reset_cache(p);
        map->delete_all_layers();
        CaptureObject::filename = saved_capture_name;
        CaptureObject::capture = saved_capture;
        LoopFrame::TearDown();
    }
    std::string file(const std::string &name) { return scripts.scratch.file(name); }

    // A level being edited: two icons, a path, a special object, a map of
    // three 6 x 5 layers and the editor's settings.
    FrameObject *older = nullptr, *newer = nullptr, *path = nullptr, *special = nullptr;
    void make_level()
    {
        set_string(data(TYPE_DATAGENERAL_1), D, "Third");
        FrameObject *editor2 = data(TYPE_DATAEDITOR2_241);
        set_string(editor2, A, "1level");
        set_string(editor2, E, "Ann");
        set_string(editor2, F, "below");
        set_string(editor2, G, "crystal");
        set_string(editor2, H, "rain");
        FrameObject *colours = data(TYPE_DATACOLOURS_74);
        set_string(colours, A, "default.png");
        value(colours, A) = 1.0;
        value(colours, D) = 0.0;
        set_string(colours, C, "id9");
        FrameObject *general5 = data(TYPE_DATAGENERAL5_348);
        value(general5, R) = 2.0;
        value(general5, U) = 20.0;
        value(general5, F) = 1.0;
        value(general5, G) = 0.0;
        value(general5, H) = 1.0;
        set_string(general5, B, "lid");
        set_string(general5, D, "word");
        FrameObject *editor = data(TYPE_DATAEDITOR_194);
        value(editor, R) = 1.0;
        value(editor, S) = 2.5; // written truncated
        set_string(editor, G, "baba,keke");
        FrameObject *selector = data(TYPE_EDITORSELECTOR_209);
        value(selector, D) = 4.0;
        value(selector, E) = 5.0;

        older = make(create_level_85);
        newer = make(create_level_85);
        struct Icon {
            FrameObject *icon;
            double d, e, i, l, m, n, f;
            const char *file, *name, *colour, *clear;
        } icons[] = {{older, 1, 2, 5, 3, 7, 1, 0, "1level", "stale", "2,5", "0,3"},
                     {newer, 3, 1, 4, 0, 2, 2, 16, "missing", "x", "1,1", "3,3"}};
        for (const Icon &c : icons) {
            value(c.icon, D) = c.d;
            value(c.icon, E) = c.e;
            value(c.icon, I) = c.i;
            value(c.icon, L) = c.l;
            value(c.icon, M) = c.m;
            value(c.icon, N) = c.n;
            value(c.icon, F) = c.f;
            set_string(c.icon, D, c.file);
            set_string(c.icon, E, c.name);
            set_string(c.icon, J, c.colour);
            set_string(c.icon, I, c.clear);
        }
        path = make(create_path_213);
        const std::pair<Letter, double> path_values[] = {
            {D, 2.0}, {E, 3.0}, {I, 4.0}, {F, 1.0}, {M, 2.0}, {N, 3.0}, {P, 5.0}};
        for (auto [letter, v] : path_values)
            value(path, letter) = v;
        set_string(path, F, "door");
        special = make(create_specialobject_265);
        value(special, D) = 1.0;
        value(special, E) = 1.0;
        value(special, I) = 2.0;
        set_string(special, F, "sign,hi");

        map->delete_all_layers();
        for (int i = 0; i < 3; i++)
            map->add_layer(6, 5);
        map->set_current_layer(0);
        map->set_tile(1, 1, 2, 3);
        map->set_current_layer(1);
        map->add_sublayer();
        map->set_tile(2, 2, 0, 4);
        map->set_sublayer_int(0, 2, 2, 5);
        map->set_current_layer(2);
        map->set_tile(4, 3, 7, 1);
    }
    // Reads a file from disk again, past the shared content.
    void reopen(const std::string &path)
    {
        INI::save_pending();
        INI::reset_cache(path);
        ini->load_file(path);
    }
    std::string text(const char *group, const std::string &key)
    {
        return ini->get_string(group, key);
    }
    std::vector<FrameObject *> loaded(int type)
    {
        std::vector<FrameObject *> out;
        each(&frame, type, alive, [&](FrameObject *o) {
            if (value(o, A) == 3.0)
                out.push_back(o);
        });
        return out;
    }
};

// ---- saving ----------------------------------------------------------------

TEST_F(EditorFiles, AFullSaveWritesTheEditedLevelsDataAndMap)
{
    make_level();
    frame.start_loop(LOOP_FULLSAVE, 1);
    EXPECT_EQ(ini->filename, convert_path(LEVEL));
    reopen(LEVEL);

    struct Key {
        const char *group, *key, *value;
    } keys[] = {
        {"general", "name", "Third"},
        {"general", "customparent", "1level"},
        {"general", "palette", "default.png"},
        {"general", "paletteroot", "1"},
        {"general", "music", "crystal"},
        {"general", "localmusic", "0"},
        {"general", "particles", "rain"},
        {"general", "author", "Ann"},
        {"general", "subtitle", "below"},
        {"general", "rhythm", "2"},
        {"images", "total", "0"},
        {"general", "levelz", "20"},
        {"general", "levelid", "lid"},
        {"general", "customruleword", "word"},
        {"levels", "levelid", "id9"},
        {"general", "levels", "2"},
        {"general", "paths", "1"},
        {"general", "specials", "1"},
        {"general", "leveltype", "1"},
        {"general", "disableparticles", "1"},
        {"general", "disableruleeffect", "0"},
        {"general", "disableshake", "1"},
        {"general", "unlockcount", "2"},
        {"tiles", "changed", "baba,keke"},
        {"hotbar", "saved", "1"},
        {"general", "selectorX", "4"},
        {"general", "selectorY", "5"},
        // Records newest first.
        {"levels", "0file", "missing"},
        {"levels", "1file", "1level"},
        {"levels", "1colour", "2,5"},
        {"levels", "0dir", "16"},
        {"paths", "0object", "door"},
        {"paths", "0requirement", "5"},
        {"specials", "0data", "sign,hi"},
        {"specials", "0Z", "2"},
    };
    for (const Key &k : keys)
        EXPECT_EQ(text(k.group, k.key), k.value) << k.group << " " << k.key;
    // The hotbar's own loop runs once over its ten slots; with no slot
    // buttons it writes no slot keys.
    EXPECT_EQ(frame.fast_loops[LOOP_SAVEHOTBAR].index, 10);
    EXPECT_EQ(text("hotbar", "saved"), "1");
    EXPECT_EQ(text("hotbar", "0target"), "");

    // The map on disk holds the same cells.
    map->delete_all_layers();
    map->load_file(MAP);
    ASSERT_EQ(map->get_layer_count(), 3);
    EXPECT_EQ(map->get_layer_width(2), 6);
    EXPECT_EQ(map->get_layer_height(2), 5);
    EXPECT_EQ(map->get_tile_x(0, 1, 1), 2);
    EXPECT_EQ(map->get_tile_y(0, 1, 1), 3);
    EXPECT_EQ(map->get_tile_y(1, 2, 2), 4);
    EXPECT_EQ(map->get_sublayer_int(1, 0, 2, 2), 5);
    EXPECT_EQ(map->get_tile_x(2, 4, 3), 7);
    EXPECT_EQ(map->get_tile_x(2, 1, 1), -1);
}

TEST_F(EditorFiles, ASavedLevelsIconsAndPathsLoadBackIntoTheEditor)
{
    make_level();
    frame.start_loop(LOOP_FULLSAVE, 1);
    reopen(LEVEL);
    ScriptFixture::reset();
    frame.start_loop(LOOP_LOADL, ini->get_value_int("general", "levels"));
    frame.start_loop(LOOP_LOADP, ini->get_value_int("general", "paths"));

    std::vector<FrameObject *> icons = loaded(TYPE_LEVEL_85);
    std::vector<FrameObject *> paths = loaded(TYPE_PATH_213);
    ASSERT_EQ(icons.size(), 2u);
    ASSERT_EQ(paths.size(), 1u);
    // Saved newest first and loaded in entry order: the newest loaded icon
    // is entry 1, the older icon of the level.
    FrameObject *again_older = icons[0], *again_newer = icons[1];
    for (auto [was, now] : {std::pair{older, again_older}, {newer, again_newer}}) {
        for (Letter l : {D, E, L, M, N, F})
            EXPECT_EQ(value(now, l), value(was, l)) << "value " << char('A' + l);
        for (Letter l : {D, J, I})
            EXPECT_EQ(string(now, l), string(was, l)) << "string " << char('A' + l);
        // The editor's icons lie at depth 3, whatever the file says.
        EXPECT_EQ(value(now, I), 3.0);
        EXPECT_FLOAT_EQ(static_cast<Active *>(now)->x_scale, 0.5f);
        EXPECT_FLOAT_EQ(static_cast<Active *>(now)->y_scale, 0.5f);
    }
    // The name comes from the level the icon enters; a missing file: empty.
    EXPECT_EQ(string(again_older, E), "First level");
    EXPECT_EQ(string(again_newer, E), "");
    // Unzoomed cells for icons, zoomed ones for paths.
    EXPECT_EQ(frame_x(again_older), 7 + 1 * 24 + 12);
    EXPECT_EQ(frame_y(again_older), 0 + 2 * 24 + 12);
    const BaseColor colour = palette_pixel(2, 5);
    EXPECT_EQ(again_older->blend_color.r, colour.r);
    EXPECT_EQ(again_older->blend_color.g, colour.g);
    for (Letter l : {D, E, I, F, M, N, P})
        EXPECT_EQ(value(paths[0], l), value(path, l)) << "value " << char('A' + l);
    EXPECT_EQ(string(paths[0], F), "door");
    EXPECT_EQ(frame_x(paths[0]), 7 + 2 * 48 + 24);
    EXPECT_EQ(frame_y(paths[0]), 0 + 3 * 48 + 24);
    EXPECT_FLOAT_EQ(static_cast<Active *>(paths[0])->x_scale, 0.5f);

    const std::string h = LuaObject::get_str_func("tostring", handle(again_newer));
    EXPECT_EQ(ScriptFixture::record().substr(0, 9 + h.size()), "addunit(" + h + ")");
    EXPECT_EQ(count_of(ScriptFixture::record(), "addunit("), 3);
    // The editor's own file is open again after each icon.
    EXPECT_EQ(ini->filename, convert_path(LEVEL));
    EXPECT_EQ(ini->get_string("general", "name"), "Third");
}

TEST_F(EditorFiles, AFullSaveWritesOnlyTheEditedLevelsFiles)
{
    make_level();
    const std::string other =
        scripts.scratch.write("Data/Worlds/w/other.ld", "[general]\nname=Keep\n");
    set_string(data(TYPE_DATAGENERAL_1), C, "other");
    frame.start_loop(LOOP_HANDLEFULLSAVE, 1);
    INI::save_pending();
    EXPECT_EQ(read_whole_file(other), "[general]\nname=Keep\n");
    EXPECT_EQ(
        folder_names(file("Data/Worlds/w")),
        (std::vector<std::string>{"1level.ld", "3level.l", "3level.ld", "other.ld"}));
    // The thumbnail is asked of the next frame drawn, under the same name.
    EXPECT_TRUE(CaptureObject::capture);
    EXPECT_EQ(CaptureObject::filename, convert_path("./Data\\Worlds\\w\\3level.png"));
    EXPECT_EQ(value(data(TYPE_DATAEDITOR3_323), O), 0.0);

    // With value X set the old thumbnail stays.
    CaptureObject::capture = false;
    value(data(TYPE_DATAGENERAL5_348), X) = 1.0;
    frame.start_loop(LOOP_HANDLEFULLSAVE, 1);
    EXPECT_FALSE(CaptureObject::capture);
}

TEST_F(EditorFiles, TheTemporarySaveReloads)
{
    make_level();
    frame.start_loop(LOOP_TEMPSAVE, 1);
    // Any INI object that opens the copy sees the values at once.
    INI *other = static_cast<INI *>(data(TYPE_INIMAP_86));
    other->load_file(TEMP);
    EXPECT_EQ(other->get_string("general", "name"), "Third");

    reopen(TEMP);
    EXPECT_EQ(text("general", "levels"), "2");
    EXPECT_EQ(text("levels", "1file"), "1level");
    EXPECT_EQ(text("paths", "0object"), "door");
    EXPECT_NE(read_whole_file(file(own_temp_file("temp.ld"))).find("name=Third"),
              std::string::npos);
    map->delete_all_layers();
    map->load_file(TEMP_MAP);
    EXPECT_EQ(map->get_layer_count(), 3);
    EXPECT_EQ(map->get_tile_y(0, 1, 1), 3);
    EXPECT_EQ(map->get_sublayer_int(1, 0, 2, 2), 5);
}

TEST_F(EditorFiles, ASaveThatCannotWriteLeavesTheOldLevelWhole)
{
    make_level();
    const std::string old_data = "[general]\nname=Old\n";
    const std::string old_map = "old map bytes";
    scripts.scratch.write("Data/Worlds/w/3level.ld", old_data);
    scripts.scratch.write("Data/Worlds/w/3level.l", old_map);
    const std::string folder = file("Data/Worlds/w");
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    {
        // Root may write into a read-only folder; a size limit stops it too.
        FileSizeLimit limit(8);
        frame.start_loop(LOOP_FULLSAVE, 1);
        INI::save_pending();
    }
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(read_whole_file(file("Data/Worlds/w/3level.ld")), old_data);
    EXPECT_EQ(read_whole_file(file("Data/Worlds/w/3level.l")), old_map);
    EXPECT_EQ(folder_names(folder),
              (std::vector<std::string>{"1level.ld", "3level.l", "3level.ld"}));
    EXPECT_TRUE(log.contains("Could not save INI file: "));
    EXPECT_TRUE(log.contains("Could not save level " + LEVEL + " with its map " + MAP));
    // The failure is told by whoever asked for the save.
    EXPECT_EQ(ScriptFixture::record(), "storechanges();savecurrobjlist()");
    EXPECT_FALSE(sheet::last_full_save_ok());
    // The unsaved keys were dropped: the level INI reads the old file.
    EXPECT_EQ(ini->get_string("general", "name"), "Old");
    EXPECT_FALSE(ini->changed);
}

namespace
{
// A map that compresses badly, so its file is many times the data file's.
void make_large_map(TileMap *map)
{
    map->delete_all_layers();
    map->add_layer(120, 100);
    unsigned seed = 99;
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 120; x++) {
            seed = seed * 1103515245u + 12345u;
            map->set_tile(x, y, int(seed >> 16) & 255, int(seed >> 24) & 255);
        }
}
} // namespace

// A disk with room for the data file but not for the map (the map is
// written first, then the data file; either may be the one that does not
// fit): the old pair stays byte for byte, and the save works once there is
// room again.
TEST_F(EditorFiles, ALevelIsSavedWholeOrNotAtAll)
{
    make_level();
    make_large_map(map);
    struct {
        const char *what;
        std::function<std::unique_ptr<FileSizeLimit>(size_t data, size_t map)> limit;
    } rows[] = {
        {"files may not grow past the data file's size",
         [](size_t d, size_t) { return std::make_unique<FileSizeLimit>(d + 64); }},
        {"files may not grow past the map's size",
         [](size_t, size_t m) { return std::make_unique<FileSizeLimit>(m - 64); }},
    };
    const std::string folder = file("Data/Worlds/w");
    frame.start_loop(LOOP_FULLSAVE, 1);
    const size_t data_size = read_whole_file(file("Data/Worlds/w/3level.ld")).size();
    const size_t map_size = read_whole_file(file("Data/Worlds/w/3level.l")).size();
    ASSERT_GT(map_size, data_size * 4);
    for (auto &row : rows) {
        SCOPED_TRACE(row.what);
        scripts.scratch.write("Data/Worlds/w/3level.ld", "[general]\nname=Old\n");
        scripts.scratch.write("Data/Worlds/w/3level.l", "old map bytes");
        // Opened as these files, not as another game's save since.
        sheet::forget_known_maps();
        INI::reset_cache(LEVEL);
        ScriptFixture::reset();
        {
            auto limit = row.limit(data_size, map_size);
            frame.start_loop(LOOP_FULLSAVE, 1);
            INI::save_pending();
            for (int i = 0; i < 45; i++)
                INI::perform_deferred_saves();
        }
        EXPECT_EQ(read_whole_file(file("Data/Worlds/w/3level.ld")), "[general]\nname=Old\n");
        EXPECT_EQ(read_whole_file(file("Data/Worlds/w/3level.l")), "old map bytes");
        EXPECT_EQ(folder_names(folder),
                  (std::vector<std::string>{"1level.ld", "3level.l", "3level.ld"}))
            << "no temporary is left";
        EXPECT_FALSE(sheet::last_full_save_ok());
    }
    // With room again: both new.
    ScriptFixture::reset();
    frame.start_loop(LOOP_FULLSAVE, 1);
    EXPECT_EQ(ScriptFixture::record(), "storechanges();savecurrobjlist()");
    EXPECT_TRUE(sheet::last_full_save_ok());
    EXPECT_EQ(read_whole_file(file("Data/Worlds/w/3level.l")).size(), map_size);
    reopen(LEVEL);
    EXPECT_EQ(ini->get_string("general", "name"), "Third");
}

// Another game saved the level after this one read or saved it: its files
// stay as it wrote them and this game's level goes to a free slot, whole,
// and stays there for the next save; a level that nobody else wrote is
// saved in its own slot.
TEST_F(EditorFiles, ALevelAnotherGameSavedSinceIsSavedAsANewLevel)
{
    make_level();
    frame.start_loop(LOOP_FULLSAVE, 1);
    ASSERT_STREQ(sheet::full_save_notice(), "editor_saved");
    const std::string theirs_data = "[general]\nname=Theirs\n", theirs_map = "their map";
    scripts.scratch.write("Data/Worlds/w/3level.ld", theirs_data);
    scripts.scratch.write("Data/Worlds/w/3level.l", theirs_map);
    ScriptFixture::reset();
    frame.start_loop(LOOP_HANDLEFULLSAVE, 1);
    INI::save_pending();
    EXPECT_STREQ(sheet::full_save_notice(), "editor_savedasnew");
    EXPECT_EQ(read_whole_file(file("Data/Worlds/w/3level.ld")), theirs_data);
    EXPECT_EQ(read_whole_file(file("Data/Worlds/w/3level.l")), theirs_map);
    EXPECT_EQ(string(data(TYPE_DATAEDITOR_194), D), "0level");
    EXPECT_EQ(CaptureObject::filename, convert_path("./Data\\Worlds\\w\\0level.png"));
    EXPECT_TRUE(log.contains("Another game saved " + LEVEL)) << log.text();
    const std::string ours = file("Data/Worlds/w/0level.ld");
    EXPECT_NE(read_whole_file(ours).find("name=Third"), std::string::npos);
    map->delete_all_layers();
    ASSERT_TRUE(map->load_file("./Data\\Worlds\\w\\0level.l"));
    EXPECT_EQ(map->get_tile_y(0, 1, 1), 3);

    ScriptFixture::reset();
    frame.start_loop(LOOP_FULLSAVE, 1);
    EXPECT_STREQ(sheet::full_save_notice(), "editor_saved");
    EXPECT_EQ(string(data(TYPE_DATAEDITOR_194), D), "0level");
    EXPECT_EQ(folder_names(file("Data/Worlds/w")),
              (std::vector<std::string>{"0level.l", "0level.ld", "1level.ld", "3level.l",
                                        "3level.ld"}));
}

TEST_F(EditorFiles, ALevelSavedOnAFullDiskKeepsTheOldOneUntilThereIsRoom)
{
    make_level();
    make_large_map(map);
    // The world folder on a disk of its own; its files written anew.
    SmallDisk disk(256, file("Data/Worlds/w"));
    if (!disk.mounted())
        SKIP_OR_FAIL_WHEN_MISSING("mounting a tmpfs needs root");
    scripts.scratch.write("Data/Worlds/w/1level.ld", "[general]\nname=First level\n");
    scripts.scratch.write("Data/Worlds/w/3level.ld", "[general]\nname=Old\n");
    scripts.scratch.write("Data/Worlds/w/3level.l", "old map bytes");
    INI::reset_cache(LEVEL);
    // Room for a small file, not for the map.
    disk.fill(8192);
    for (FastLoop loop : {LOOP_FULLSAVE, LOOP_HANDLEFULLSAVE}) {
        frame.start_loop(loop, 1);
        INI::save_pending();
        EXPECT_EQ(read_whole_file(disk.file("3level.ld")), "[general]\nname=Old\n");
        EXPECT_EQ(read_whole_file(disk.file("3level.l")), "old map bytes");
    }
    EXPECT_EQ(folder_names(disk.path()),
              (std::vector<std::string>{".filler", "1level.ld", "3level.l", "3level.ld"}));
    disk.make_room();
    frame.start_loop(LOOP_FULLSAVE, 1);
    reopen(LEVEL);
    EXPECT_EQ(ini->get_string("general", "name"), "Third");
    map->delete_all_layers();
    map->load_file(MAP);
    EXPECT_EQ(map->get_layer_count(), 1);
    EXPECT_EQ(map->get_layer_width(0), 120);
    INI::reset_cache(LEVEL);
}

// A sign's text, a level name or an author with line breaks, "=", "[",
// "]" or a zero byte: the saved level reads back with exactly its keys.
TEST_F(EditorFiles, TextsThatWouldBreakALineSaveAndLoadUnchanged)
{
    make_level();
    const std::string sign = std::string("sign,hi\r\n[general]\nname=Taken\0!", 32);
    set_string(special, F, sign);
    set_string(data(TYPE_DATAGENERAL_1), D, "Two\nlines");
    set_string(data(TYPE_DATAEDITOR2_241), E, "A=B [c]");
    set_string(path, F, "door]\r");
    frame.start_loop(LOOP_FULLSAVE, 1);
    reopen(LEVEL);
    EXPECT_EQ(text("specials", "0data"), sign);
    EXPECT_EQ(text("general", "name"), "Two\nlines");
    EXPECT_EQ(text("general", "author"), "A=B [c]");
    EXPECT_EQ(text("paths", "0object"), "door]\r");
    EXPECT_EQ(ini->get_group_count(), 7) << "general, images, levels, paths, specials, "
                                            "tiles and hotbar, and no other";
    EXPECT_FALSE(ini->file_damaged());
}

TEST_F(EditorFiles, BackgroundImageNamesAreWrittenOnePerPass)
{
    FrameObject *general5 = data(TYPE_DATAGENERAL5_348);
    value(general5, T) = 2.0;
    set_string(general5, A, "a,b,");
    ini->load_file(LEVEL);
    frame.start_loop(LOOP_SAVE, 1);
    EXPECT_EQ(text("images", "total"), "2");
    EXPECT_EQ(text("images", "0"), "a");
    EXPECT_EQ(text("images", "1"), "b");
    // No icons: a count of 0 and no entry.
    EXPECT_EQ(text("general", "levels"), "0");
    EXPECT_FALSE(ini->has_item("levels", "0file"));
}

TEST_F(EditorFiles, WithTheEditorOffNothingIsSavedOrLoaded)
{
    make_level();
    set_groups(false, true, false);
    for (FastLoop loop :
         {LOOP_FULLSAVE, LOOP_TEMPSAVE, LOOP_HANDLEFULLSAVE, LOOP_LOADL, LOOP_LOADP})
        frame.start_loop(loop, 1);
    INI::save_pending();
    EXPECT_EQ(folder_names(file("Data/Worlds/w")),
              (std::vector<std::string>{"1level.ld"}));
    EXPECT_EQ(folder_names(file("temp")), std::vector<std::string>{});
    EXPECT_TRUE(loaded(TYPE_LEVEL_85).empty());
    EXPECT_EQ(ScriptFixture::record(), "");
}

// ---- names that would lead out of the worlds folder ----------------------------

TEST_F(EditorFiles, NamesThatLeaveTheWorldFolderAreRefused)
{
    make_level();
    ini->load_file(OTHER);
    for (const char *bad : {"../escape", "/abs", "a\\..\\..\\b", "c:x"}) {
        SCOPED_TRACE(bad);
        set_string(data(TYPE_DATAEDITOR_194), D, bad);
        log.clear();
        frame.start_loop(LOOP_HANDLEFULLSAVE, 1);
        EXPECT_TRUE(log.contains("refused the name"));
        EXPECT_EQ(ini->filename, convert_path(OTHER));
        EXPECT_FALSE(CaptureObject::capture);
    }
    set_string(data(TYPE_DATAEDITOR_194), D, "3level");
    set_string(data(TYPE_DATAGENERAL_1), B, "..");
    frame.start_loop(LOOP_FULLSAVE, 1);
    EXPECT_EQ(ini->filename, convert_path(OTHER));
    INI::save_pending();
    EXPECT_FALSE(platform_path_exists(file("Data/3level.ld")));
    EXPECT_FALSE(platform_path_exists(file("Data/3level.l")));

    // An icon or a parent that names such a file reads as nameless.
    set_string(data(TYPE_DATAGENERAL_1), B, "w");
    scripts.scratch.write("secret.ld", "[general]\nname=Secret\n");
    ini->load_file(LEVEL);
    ini->set_value_int("general", "levels", 1);
    ini->set_string("levels", "0file", "..\\..\\..\\secret");
    frame.start_loop(LOOP_LOADL, 1);
    ASSERT_EQ(loaded(TYPE_LEVEL_85).size(), 1u);
    EXPECT_EQ(string(loaded(TYPE_LEVEL_85)[0], E), "");
    EXPECT_EQ(ini->filename, convert_path(LEVEL));
    set_string(data(TYPE_DATAEDITOR2_241), A, "../../../secret");
    set_string(data(TYPE_DATAEDITOR2_241), B, "kept?");
    frame.start_loop(LOOP_CUSTOMPARENT, 1);
    EXPECT_EQ(string(data(TYPE_DATAEDITOR2_241), B), "");
    EXPECT_EQ(ini->filename, convert_path(LEVEL));
}

// ---- the parent level and the placer --------------------------------------------

TEST_F(EditorFiles, TheParentLevelsNameIsReadAndTheEditedFileReopened)
{
    FrameObject *editor2 = data(TYPE_DATAEDITOR2_241);
    FrameObject *editor4 = data(TYPE_DATAEDITOR4_352);
    // An empty parent changes nothing and leaves the open file.
    ini->load_file(OTHER);
    set_string(editor2, B, "before");
    frame.start_loop(LOOP_CUSTOMPARENT, 1);
    EXPECT_EQ(string(editor2, B), "before");
    EXPECT_EQ(ini->filename, convert_path(OTHER));

    struct Case {
        double copy;
        std::string open_after;
    } cases[] = {{0.0, LEVEL}, {1.0, TEMP}, {2.0, FIRST}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.copy);
        value(editor4, I) = c.copy;
        set_string(editor2, A, "1level");
        frame.start_loop(LOOP_CUSTOMPARENT, 1);
        EXPECT_EQ(string(editor2, B), "First level");
        EXPECT_EQ(ini->filename, convert_path(c.open_after));
    }
}

TEST_F(EditorFiles, LoadTilesetResetsThePlacer)
{
    FrameObject *placer = data(TYPE_EDITORLEVELPLACER_84);
    if (placer == nullptr)
        placer = make(create_editorlevelplacer_84);
    set_string(placer, A, "baba");
    value(placer, D) = 3.0;
    value(placer, E) = 4.0;
    placer->set_visible(true);
    value(data(TYPE_DATAEDITOR_194), A) = 5.0;
    frame.start_loop(LOOP_LOADTILESET, 1);
    EXPECT_EQ(string(placer, A), "");
    EXPECT_EQ(value(placer, D), -1.0);
    EXPECT_EQ(value(placer, E), -1.0);
    EXPECT_FALSE(placer->flags & VISIBLE);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), A), 0.0);
}

} // namespace
