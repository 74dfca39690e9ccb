// Levels that claim more than they hold, and levels too big to walk in one
// breath, opened in the sample's editor the way a player opens them: a
// forged count is cut to what the file holds and the level can show, with
// one log line for each; a map of 320 by 320 cells opens and the editor
// answers the next key, and every kind of edit of it is undone with no
// script stopped by the budget; a quit (SIGTERM) that arrives while such a level is
// read ends the game, here in the test's own game and in the real game
// binary started on a scratch copy of the sample.
#include "canvasinput.h"
#include "imagecache.h"
#include "mapreader.h"
#include "support/levelfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <tuple>
#include <vector>

using namespace sheet;
using namespace sample_game;
namespace fs = std::filesystem;

namespace
{

// The sample's tile-set cell of a wall (tools/sample/levels).
constexpr int WALL_X = 1, WALL_Y = 0;

// The editable world's first level as the editor finds it on disk: its
// room of 12 by 8 cells on three layers, the player's cell and a wall,
// and whatever data the test forges.
void write_first_level(const ScratchDir &scratch, const levelfiles::LevelData &data,
                       int width = 12, int height = 8)
{
    std::vector<levelfiles::MapLayer> layers = levelfiles::room(width, height);
    layers[0].tile(2, 2, 2, 0).tile(6, 4, WALL_X, WALL_Y);
    levelfiles::LevelWriter(scratch).level("1world", "1level", data, layers);
}

levelfiles::LevelData named_level()
{
    levelfiles::LevelData d;
    d.set("general", "name", "Forged").set("general", "palette", "default.png");
    return d;
}

// The first level as a room of 320 by 320 cells, a wall on every inner
// cell of layer 0: about 101,000 objects to rebuild.
void write_big_map(const ScratchDir &scratch)
{
    std::vector<levelfiles::MapLayer> layers = levelfiles::room(320, 320);
    for (int y = 1; y < 319; y++)
        for (int x = 1; x < 319; x++)
            layers[0].tile(x, y, WALL_X, WALL_Y);
    levelfiles::LevelWriter(scratch).level("1world", "1level", named_level(), layers);
}

int living(Frames &frame, int type)
{
    int n = 0;
    each(&frame, type, [&](FrameObject *o) { n += alive(o); });
    return n;
}

class SampleEditorBounds : public SampleEditor
{
protected:
    // Escape over the canvas opens the editor menu: the editor takes keys.
    void editor_answers_escape()
    {
        tick(6);
        tap(27);
        ASSERT_TRUE(tick_until([&] { return menu() == "editormenu"; }, 10))
            << "the editor did not answer Escape";
    }
};

// One forged level file, every list of it claiming another count. The map
// has 12 by 8 cells on three layers: 288 is the most icons, paths or
// specials it can show; background images are the directions of one
// object, 32.
TEST_F(SampleEditorBounds, ForgedCountsAreCutToWhatTheFileHoldsAndTheLevelShows)
{
    levelfiles::LevelData d = named_level();
    d.set("general", "levels", 100000)
        .set("general", "paths", 5000)
        .set("general", "specials", 7)
        .set("images", "total", 1000);
    for (int i = 0; i < 300; i++)
        d.entry("levels", i, "X", 1 + i % 10).entry("levels", i, "Y", 1 + i / 10 % 6)
            .entry("levels", i, "file", "2level");
    d.entry("specials", 0, "X", 3).entry("specials", 0, "Y", 3).entry("specials", 0, "Z", 0)
        .entry("specials", 0, "data", "x");
    for (int i = 0; i < 40; i++)
        d.set("images", std::to_string(i), "none");
    write_first_level(scripts.scratch, d);

    open_canvas();
    if (HasFatalFailure())
        return;
    const struct {
        const char *what;
        int type;
        const char *line;
        int shown;
    } cases[] = {
        // 900 keys hold 300 entries, more than the map can show.
        {"levels", TYPE_LEVEL_85,
         "Level file: levels = 100000 but the level shows at most 288; reading 288", 288},
        {"paths", TYPE_PATH_213,
         "Level file: paths = 5000 but group \"paths\" holds 0 items; reading 0", 0},
        {"specials", TYPE_SPECIALOBJECT_265,
         "Level file: specials = 7 but group \"specials\" holds 4 items; reading 4", 4},
        {"images", TYPE_BACKGROUNDIMAGE_242,
         "Level file: images total = 1000 but the level shows at most 32; reading 32", 32},
    };
    const std::string text = log.text();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        size_t at = text.find(c.line);
        EXPECT_NE(at, std::string::npos) << text.substr(0, 4000);
        EXPECT_EQ(text.find(c.line, at + 1), std::string::npos) << "one line";
        EXPECT_EQ(living(frame, c.type), c.shown);
    }
    // The count a later save writes back is the one read.
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL5_348), T), 32.0);
    editor_answers_escape();
}

// A level list of 100,000 levels, each with a record: the editor opens it
// with what the map can show and takes the next key.
TEST_F(SampleEditorBounds, AHundredThousandLevelsOpenAndTheEditorAnswers)
{
    levelfiles::LevelData d = named_level();
    d.set("general", "levels", 100000);
    for (int i = 0; i < 100000; i++)
        d.entry("levels", i, "X", 1 + i % 10).entry("levels", i, "file", "2level");
    write_first_level(scripts.scratch, d);
    open_canvas();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(living(frame, TYPE_LEVEL_85), 288);
    editor_answers_escape();
}

// A map of 320 by 320 cells, a wall on every inner cell of layer 0: the
// editor rebuilds it whole and takes the next key.
TEST_F(SampleEditorBounds, AMapOf320By320CellsOpensWholeAndTheEditorAnswers)
{
    write_big_map(scripts.scratch);
    open_canvas();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL_1), K), 320.0);
    EXPECT_EQ(units_at(1, 1), std::vector<std::string>{"object001"});
    EXPECT_EQ(units_at(318, 318), std::vector<std::string>{"object001"}) << "the last cell";
    editor_answers_escape();
}

// A map as the canvas shows it after the open, from its level file: one
// unit on each cell with a tile and none elsewhere, of the tile's type
// (constants.lua: wall object001, player object002, goal object000, block
// object003, hole object004), a level object of the grid on its cell and
// layer, centred on it and shown, with its kind's palette cell as its
// colour text and its kind's sprite. Worked by hand: a room of 12 by 8
// cells fits at zoom 2, 48 pixels a cell, from (854 - 576) / 2 = 139 and
// (480 - 384) / 2 = 48; one of 320 by 320 at 0.0625, 1.5 pixels a cell,
// from (187, 0).
struct OpenedMap {
    const char *name;
    int side_x, side_y;
    double left, top, cell;
};
const OpenedMap opened_maps[] = {{"Room12x8", 12, 8, 139.0, 48.0, 48.0},
                                 {"Room320x320", 320, 320, 187.0, 0.0, 1.5}};

class SampleOpenedMap : public SampleEditorBounds,
                        public ::testing::WithParamInterface<OpenedMap>
{
};

TEST_P(SampleOpenedMap, EveryTileOfTheFileIsOneUnitOnItsCell)
{
    struct Kind {
        int tx;
        const char *type, *colour, *sprite;
    };
    const Kind kinds[] = {{1, "object001", "3,0", "wall"},  {2, "object002", "3,1", "player"},
                          {3, "object000", "3,2", "goal"},  {4, "object003", "5,1", "block"},
                          {5, "object004", "6,0", "hole"}};
    const OpenedMap &c = GetParam();
    // Layer 0 holds a wall on every inner cell but the first four of the
    // top row, which hold the other kinds; the other layers are empty.
    auto kind_at = [&](int x, int y) -> const Kind * {
        if (x < 1 || y < 1 || x > c.side_x - 2 || y > c.side_y - 2)
            return nullptr;
        const int n = (y - 1) * (c.side_x - 2) + (x - 1);
        return &kinds[n < 5 ? n : 0];
    };
    std::vector<levelfiles::MapLayer> layers = levelfiles::room(c.side_x, c.side_y);
    int tiles = 0;
    for (int y = 0; y < c.side_y; y++)
        for (int x = 0; x < c.side_x; x++)
            if (const Kind *k = kind_at(x, y)) {
                layers[0].tile(x, y, k->tx, 0);
                tiles++;
            }
    levelfiles::LevelWriter(scripts.scratch).level("1world", "1level", named_level(), layers);
    open_canvas();
    if (HasFatalFailure())
        return;
    int units = 0, wrong = 0;
    std::string first_wrong;
    each_alive_of(&frame, 0, [&](FrameObject *o) {
        if (!has_alterables(o) || peek(o, A) != 3.0)
            return;
        units++;
        const int x = int(peek(o, D)), y = int(peek(o, E));
        const Kind *k = kind_at(x, y);
        Active *a = dynamic_cast<Active *>(o);
        // The unit shows one of its type's three pictures, the kind's
        // "<sprite>_1.png" to "_3.png".
        bool sprite = k != nullptr && a != nullptr && a->animations != nullptr;
        bool shown = false;
        for (int n = 0; sprite && n < 3; n++) {
            Image *picture = a->animations->items[0]->dirs[0]->frames[n];
            const std::string file = convert_path("./Data\\Sprites\\" +
                                                  std::string(k->sprite) + "_" +
                                                  std::to_string(n + 1) + ".png");
            sprite = picture != nullptr && has_image_cache(file) &&
                     get_image_cache(file, 0, 0, 0, 0, BaseColor(0, 0, 0, 255)) == picture;
            shown = shown || a->image == picture;
        }
        const bool right =
            k != nullptr && o->get_name() == k->type && peek(o, I) == 0.0 &&
            o->x == int(std::floor(c.left + (x + 0.5) * c.cell)) &&
            o->y == int(std::floor(c.top + (y + 0.5) * c.cell)) && (o->flags & VISIBLE) &&
            str(o, J) == k->colour && sprite && shown;
        if (!right && wrong++ == 0)
            first_wrong = o->get_name() + " on " + std::to_string(x) + "," + std::to_string(y) +
                          " at " + std::to_string(o->x) + "," + std::to_string(o->y) +
                          " colour " + str(o, J) + (o->flags & VISIBLE ? "" : " hidden") +
                          (sprite ? "" : " not its sprite") + (shown ? "" : " no picture");
    });
    EXPECT_EQ(units, tiles);
    EXPECT_EQ(wrong, 0) << "first: " << first_wrong;
    EXPECT_FALSE(log.contains("stopped")) << log.text().substr(0, 2000);
    editor_answers_escape();
}

INSTANTIATE_TEST_SUITE_P(Maps, SampleOpenedMap, ::testing::ValuesIn(opened_maps),
                         [](const ::testing::TestParamInfo<OpenedMap> &info) {
                             return std::string(info.param.name);
                         });

// The first level as a room of 320 by 320 cells with 25 rows of walls
// (rows 100 to 124, 7,950 units) and below them a ring of walls around a
// pocket of three by three empty cells (150 to 152, 180 to 182). At the
// least zoom a cell is 2.4 pixels and the canvas shows rows 77 to 226 and
// columns from 30 on between its bars: every edit is made there.
// With facings, layer 0 has a data plane (every unit facing right, 0).
void write_big_edited_map(const ScratchDir &scratch, bool facings = false)
{
    std::vector<levelfiles::MapLayer> layers = levelfiles::room(320, 320);
    if (facings)
        layers[0].byte(0, 0, 0);
    for (int y = 100; y <= 124; y++)
        for (int x = 1; x < 319; x++)
            layers[0].tile(x, y, WALL_X, WALL_Y);
    for (int i = 0; i <= 4; i++)
        layers[0].tile(149 + i, 179, WALL_X, WALL_Y).tile(149 + i, 183, WALL_X, WALL_Y)
            .tile(149, 179 + i, WALL_X, WALL_Y).tile(153, 179 + i, WALL_X, WALL_Y);
    levelfiles::LevelWriter(scratch).level("1world", "1level", named_level(), layers);
}

class SampleBigCanvas : public SampleCanvas
{
protected:
    // The unit of layer 0 on a cell as the canvas holds it, "" for none,
    // "*" for more than one.
    std::string unit(int c, int r)
    {
        const std::vector<std::string> u = units_at(c, r);
        return u.empty() ? "" : u.size() == 1 ? u[0] : "*";
    }
};

// Each kind of edit the canvas makes, on a map of the largest size, then
// Ctrl+Z: the canvas shows the cells as before, the map saved after all the
// undos holds them as the file did, and no script was stopped on the way.
TEST_F(SampleBigCanvas, EveryEditOfA320By320MapIsUndoneWithNoScriptStopped)
{
    write_big_edited_map(scripts.scratch);
    open_canvas();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(value(last(&frame, TYPE_DATAGENERAL_1), K), 320.0);
    const std::string W = "object001", B = "object003", G = "object000", H = "object004";
    struct Cell {
        int c, r;
        std::string before, after;
    };
    struct Edit {
        const char *what;
        std::function<void()> act;
        std::vector<Cell> cells;
    };
    FrameObject *turned = nullptr;
    const std::vector<Edit> edits = {
        {"the eraser on a wall", [&] { erase(60, 110); }, {{60, 110, W, ""}}},
        {"a block placed", [&] { place("block", 60, 150); }, {{60, 150, "", B}}},
        {"a wall changed into a hole", [&] { place("hole", 61, 110); }, {{61, 110, W, H}}},
        {"the pocket filled with goals", [&] { fill("goal", 151, 181); },
         {{150, 180, "", G}, {152, 182, "", G}, {149, 180, W, W}}},
        {"a line of blocks", [&] { line("block", 70, 160, 76, 160); },
         {{70, 160, "", B}, {73, 160, "", B}, {76, 160, "", B}}},
        {"a wall carried off with Ctrl", [&] { move(62, 110, 80, 170); },
         {{62, 110, W, ""}, {80, 170, "", W}}},
        {"two by two walls pasted", [&] { paste(65, 105, 2, 2, 91, 171); },
         {{90, 170, "", W}, {91, 171, "", W}}},
        {"a wall cut out", [&] { cut(63, 110); }, {{63, 110, W, ""}}},
        {"a wall turned left",
         [&] {
             wait_for_canvas();
             cursor_to(64, 110);
             tap(SDLK_LEFT);
             each_alive_of(&frame, 0, [&](FrameObject *o) {
                 if (has_alterables(o) && val(o, A) == 3.0 && val(o, D) == 64 &&
                     val(o, E) == 110)
                     turned = o;
             });
             ASSERT_NE(turned, nullptr);
             EXPECT_EQ(val(turned, F), 2.0) << "turned";
         },
         {{64, 110, W, W}}},
        {"the whole level moved right",
         [&] {
             wait_for_canvas();
             tap('d');
             // It goes on over ticks, as a fill does.
             ASSERT_TRUE(tick_until([&] { return frame.editor_work == 0; }, 600));
         },
         {{1, 105, W, ""}, {2, 105, W, W}, {318, 105, W, W}, {150, 180, "", W},
          {154, 180, "", W}}},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        e.act();
        if (HasFatalFailure())
            return;
        tick();
        for (const Cell &c : e.cells)
            EXPECT_EQ(unit(c.c, c.r), c.after) << c.c << "," << c.r << " after the edit";
        wait_for_canvas();
        undo();
        tick();
        for (const Cell &c : e.cells)
            EXPECT_EQ(unit(c.c, c.r), c.before) << c.c << "," << c.r << " after the undo";
    }
    wait_for_canvas();
    log.clear();
    ctrl_press('s');
    ASSERT_TRUE(tick_until([&] { return log.contains("Save Tilemap: "); }, 60));
    tick();
    const std::string file =
        read_whole_file(scripts.scratch.file("Data/Worlds/1world/1level.l"));
    for (const Edit &e : edits)
        for (const Cell &c : e.cells)
            EXPECT_EQ(mapreader::tile(file, c.c, c.r),
                      c.before.empty() ? std::make_pair(255, 255)
                                       : std::make_pair(WALL_X, WALL_Y))
                << e.what << ": " << c.c << "," << c.r << " saved";
    const std::string text = log.text();
    EXPECT_EQ(text.find("stopped"), std::string::npos) << text.substr(0, 4000);
    EXPECT_EQ(text.find("undo lost"), std::string::npos) << text.substr(0, 4000);
}

// A change of more cells than the undo history keeps (200,000; here two
// layers filled whole) cannot be undone: the player is told,
// the log says why, and the history starts afresh from there, so Ctrl+Z
// does not take back the block placed before it.
TEST_F(SampleBigCanvas, AChangeTooBigToRecordIsToldAndTheHistoryStartsAfresh)
{
    write_big_edited_map(scripts.scratch);
    open_canvas();
    if (HasFatalFailure())
        return;
    place("block", 60, 150);
    ASSERT_EQ(unit(60, 150), "object003");
    // The sample's log lines, kept as they are written (the next boot
    // makes the sample's own writer again).
    scripts.run("printed = '' local write = sample.log "
                "function sample.log(...) local parts = {} "
                "for i, v in ipairs({...}) do parts[i] = tostring(v) end "
                "printed = printed .. 'Sample: ' .. table.concat(parts, ' ') .. '|' "
                "write(...) end");
    for (int layer = 1; layer <= 2; layer++) {
        map()->set_current_layer(layer);
        map()->fill_area(0, 0, 319, 319, 2, 0);
    }
    scripts.run("updateundo_editor()");
    EXPECT_NE(lua_text("printed").find("Sample: editor undo lost full|"), std::string::npos);
    EXPECT_EQ(notice(), "thiseditcannotbeundone:undostartsagainfromhere");
    wait_for_canvas();
    undo();
    tick();
    EXPECT_EQ(unit(60, 150), "object003");
    EXPECT_EQ(lua_text("printed").find("Sample: editor undo 1"), std::string::npos);
    scripts.run("printed = nil");
}

// An undo script stopped by the budget is skipped until the level is opened
// again: the player is told undo is off, and the log says which script.
TEST_F(SampleBigCanvas, AStoppedUndoScriptIsToldOnScreenAndInTheLog)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    scripts.run("function doundo_editor() while true do end end");
    wait_for_canvas();
    undo();
    tick(3);
    EXPECT_TRUE(log.contains("Script doundo_editor stopped: "));
    EXPECT_TRUE(log.contains("Editor: undo is off until the level is opened again: "
                             "script doundo_editor was stopped"));
    EXPECT_EQ(notice(), "undoisoff:itworksagainoncethelevelisopenedagain");
}

// Any global the budget stops is told on screen the tick after, in the
// language file's words of what stopped and what is off now: the drawing
// tools', the selection's, and any other's by its name; each once.
TEST_F(SampleBigCanvas, AStoppedScriptIsToldOnScreenWithWhatIsNowOff)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    // The notice as the screen's letters read, and the start of its words
    // as the log has them.
    const struct {
        const char *global, *told, *words;
    } stops[] = {
        {"placetile_table",
         "drawingwasstopped:itrantoolong.placing,lines,rectanglesandfills"
         "areoffuntilthelevelisopenedagain",
         "Drawing was stopped"},
        {"editor_rotateselection",
         "theselectionwasstopped:itrantoolong.selectingandstamping"
         "areoffuntilthelevelisopenedagain",
         "The selection was stopped"},
        {"objectwordswap", "apartofthegamerantoolongandwasstopped",
         "A part of the game ran too long and was stopped (objectwordswap): it is off"},
    };
    for (const auto &stop : stops) {
        SCOPED_TRACE(stop.global);
        scripts.run(std::string("function ") + stop.global + "() while true do end end");
        frame.call_script(stop.global);
        tick(2);
        EXPECT_TRUE(log.contains(std::string("Script ") + stop.global + " stopped: "));
        EXPECT_NE(notice().find(stop.told), std::string::npos) << notice();
        EXPECT_TRUE(log.contains(std::string("Told the player: ") + stop.words)) << log.text();
        log.clear();
        frame.call_script(stop.global);
        tick(2);
        EXPECT_FALSE(log.contains("Told the player: ")) << "told once";
    }
}

// The whole-level move on the largest map, stopped part-way by the budget
// (a take-off of a unit pushed onto the border that never returns): the
// game has the scripts take it back, so the map and the canvas's units are
// as before it, the player is told and the log says so; stopped in its
// walk, before any write, likewise. The move let run to its end carries
// each unit's facing with it.
TEST_F(SampleBigCanvas, AWholeLevelMoveIsWholeOrNoneAndCarriesTheFacing)
{
    write_big_edited_map(scripts.scratch, true);
    open_canvas();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(value(last(&frame, TYPE_DATAGENERAL_1), K), 320.0);
    // A wall turned left (facing 2) in the rows of walls.
    wait_for_canvas();
    cursor_to(64, 110);
    tap(SDLK_LEFT);
    tick();
    ASSERT_EQ(map()->get_sublayer_int(0, 0, 64, 110), 2);
    using Unit = std::tuple<int, double, double, double, double>;
    auto units = [&] {
        std::vector<Unit> out;
        each_alive_of(&frame, 0, [&](FrameObject *o) {
            if (has_alterables(o) && val(o, A) == 3.0)
                out.emplace_back(o->type_id, val(o, D), val(o, E), val(o, I), val(o, F));
        });
        std::sort(out.begin(), out.end());
        return out;
    };
    auto cells = [&] {
        std::vector<std::vector<uint8_t>> out;
        TileMap *m = map();
        for (int i = 0; i < m->get_layer_count(); i++) {
            const TileMap::Layer &l = m->layers[i];
            out.emplace_back(l.tiles, l.tiles + l.cell_count() * 2);
            if (l.data != nullptr)
                out.back().insert(out.back().end(), l.data, l.data + l.cell_count());
        }
        return out;
    };
    const std::vector<Unit> units_before = units();
    const auto cells_before = cells();
    ASSERT_GT(units_before.size(), 7950u);
    // Moving right, the units go row by row from the right: the first of
    // each of the 25 rows leaves the level.
    const struct {
        const char *what, *wrapped;
        int at;
    } stops[] = {
        {"in the walk, before any write", "sample.unitat", 3000},
        {"at the first unit", "KS_cleanremove", 1},
        {"after twelve rows", "KS_cleanremove", 13},
        {"in the last row", "KS_cleanremove", 25},
    };
    for (const auto &st : stops) {
        SCOPED_TRACE(st.what);
        // Only the move is stopped so (on a loaded machine its wall-time
        // bound may stop it sooner), never the taking back.
        scripts.run(std::string("stop_real = ") + st.wrapped + " stop_count = 0 " +
                    st.wrapped + " = function(...) stop_count = stop_count + 1 " +
                    "if stop_count == " + std::to_string(st.at) +
                    " then while true do end end return stop_real(...) end "
                    "stop_back = editor_moveall_stopped "
                    "function editor_moveall_stopped() stop_count = -1e9 return stop_back() end");
        log.clear();
        wait_for_canvas();
        tap('d');
        // The move goes on over ticks: stopped in its first call or in a
        // later one of its work.
        tick_until([&] { return log.contains("Editor: the whole-level move was stopped"); }, 600);
        scripts.run(std::string(st.wrapped) + " = stop_real editor_moveall_stopped = stop_back");
        EXPECT_TRUE(log.contains("Script editor_moveall stopped: ") ||
                    log.contains("Script editor_work stopped: "))
            << log.text();
        EXPECT_TRUE(log.contains("Editor: the whole-level move was stopped; the level is as "
                                 "before it"))
            << log.text();
        EXPECT_NE(notice().find("themovewasstoppedbeforeitsend:thelevelisasbeforeit,andmoving"
                                "isoffuntilthelevelisopenedagain"),
                  std::string::npos);
        EXPECT_TRUE(cells() == cells_before) << "the map as before";
        EXPECT_TRUE(units() == units_before) << "the units as before";
        // As opening the level again does.
        LuaObject::forget_stopped_calls();
    }
    log.clear();
    wait_for_canvas();
    tap('d');
    ASSERT_TRUE(tick_until([&] { return frame.editor_work == 0; }, 600)) << "the move ends";
    tick();
    EXPECT_FALSE(log.contains("stopped")) << log.text();
    EXPECT_EQ(unit(1, 105), "");
    EXPECT_EQ(unit(2, 105), "object001");
    EXPECT_EQ(map()->get_sublayer_int(0, 0, 65, 110), 2) << "the facing moved with its wall";
    EXPECT_EQ(map()->get_sublayer_int(0, 0, 64, 110), 0);
    FrameObject *turned = nullptr;
    each_alive_of(&frame, 0, [&](FrameObject *o) {
        if (has_alterables(o) && val(o, A) == 3.0 && val(o, D) == 65 && val(o, E) == 110)
            turned = o;
    });
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(val(turned, F), 2.0);
    EXPECT_EQ(units().size(), units_before.size() - 25) << "a wall of each row left";
}

// SIGTERM while the editor rebuilds a big map: the rebuild stops where it
// is and the next tick ends the game, as closing its window would.
TEST_F(SampleEditorBounds, SigtermWhileABigMapIsRebuiltEndsTheGame)
{
    write_big_map(scripts.scratch);
    static int columns = 0;
    columns = 0;
    // The signal comes from outside, as a column of the map is read.
    loop_hook = [](Frames *, FastLoop loop) {
        if (loop == LOOP_EDITORY && ++columns == 20)
            std::raise(SIGTERM);
        return false;
    };
    open_level_list();
    if (HasFatalFailure())
        return;
    // The click that opens the level, then ticks until the game ends.
    FrameObject *level = level_button("1level");
    ASSERT_NE(level, nullptr);
    int box[4];
    level->get_screen_aabb(box);
    ASSERT_TRUE(warp((box[0] + box[2]) / 2, (box[1] + box[3]) / 2));
    tick(2);
    push_button(1, true);
    bool ended = false;
    for (int i = 0; i < 10 && !ended; i++) {
        LuaObject::start_gc();
        ended = !GameManager::update();
        LuaObject::stop_gc();
        if (i == 0)
            push_button(1, false);
    }
    EXPECT_TRUE(ended) << "the game went on after SIGTERM";
    EXPECT_GE(columns, 20) << "the map was being read";
    EXPECT_LT(columns, 3 * 320) << "the rebuild went on to the end";
    EXPECT_TRUE(log.contains("Quit requested: the level's loading stops"));
    EXPECT_TRUE(log.contains("SDL quit called"));
}

// ---- the real game binary --------------------------------------------------------

// The game binary in a child process, on a scratch copy of the sample with
// a data folder of its own, its output in a file.
class GameProcess
{
public:
    ScratchDir dir;
    std::string folder = dir.file("game"), out = dir.file("out.txt");
    pid_t pid = -1;

    GameProcess()
    {
        fs::copy(SAMPLE, folder, fs::copy_options::recursive);
        fs::create_directories(dir.file("xdg"));
    }
    ~GameProcess()
    {
        if (pid > 0) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    void start()
    {
        const std::string game = std::string(WUVOLO_BINARY_DIR) + "/wuvolo";
        pid = fork();
        if (pid != 0)
            return;
        setpgid(0, 0);
        if (chdir(folder.c_str()) != 0)
            _exit(90);
        setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        FILE *f = freopen(out.c_str(), "w", stdout);
        f = freopen("/dev/null", "w", stderr);
        (void)f;
        execl(game.c_str(), game.c_str(), (char *)nullptr);
        _exit(91);
    }
    std::string log() const { return read_whole_file(out); }
    bool running() { return pid > 0 && waitpid(pid, &status, WNOHANG) == 0; }
    // Until the log holds the text, doing act every half second meanwhile;
    // false when the game ended or a minute went by.
    template <class Act> bool until_logged(const std::string &text, Act act)
    {
        for (int i = 0; i < 600; i++) {
            if (log().find(text) != std::string::npos)
                return true;
            if (!running())
                return false;
            if (i % 5 == 0)
                act();
            usleep(100000);
        }
        return false;
    }
    // The exit status once the game ended; false when it ran on for a
    // minute (a hang guard, not a measure of speed).
    bool ended(int &code)
    {
        for (int i = 0; i < 600; i++) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return true;
            }
            usleep(100000);
        }
        return false;
    }
    // A key to the game's window, which takes the keyboard first.
    void key(const char *name)
    {
        const std::string find = "xdotool search --onlyvisible --pid " + std::to_string(pid);
        const std::string press = "for w in $(" + find + "); do xdotool windowfocus $w key " +
                                  name + "; done >/dev/null 2>&1";
        int rc = system(press.c_str());
        (void)rc;
    }

private:
    int status = 0;
};

// The first start leads from the intro straight onto the sample's map;
// here its level file lists 100,000 levels. SIGTERM sent while the game
// reads it ends the game with status 0.
TEST(SampleGameProcess, SigtermWhileTheMapOfAHundredThousandLevelsLoadsEndsTheGame)
{
    GameProcess game;
    {
        std::string text = read_whole_file(game.folder + "/Data/Worlds/tuvo/106level.ld");
        const size_t count = text.find("\nlevels=6\n"), group = text.find("[levels]\n");
        ASSERT_NE(count, std::string::npos);
        ASSERT_NE(group, std::string::npos);
        std::string records;
        for (int i = 6; i < 100000; i++)
            records += std::to_string(i) + "X=" + std::to_string(1 + i % 14) + "\n" +
                       std::to_string(i) + "Y=2\n" + std::to_string(i) + "file=1level\n";
        text.insert(group + 9, records);
        text.replace(count, 10, "\nlevels=100000\n");
        std::FILE *f = std::fopen((game.folder + "/Data/Worlds/tuvo/106level.ld").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    game.start();
    ASSERT_TRUE(game.until_logged("Set window visible: 1", [] {})) << game.log();
    // Space until the intro gives way and the map's file is read.
    ASSERT_TRUE(game.until_logged("Worlds/tuvo/106level.ld", [&] { game.key("space"); }))
        << game.log().substr(0, 4000);
    ASSERT_EQ(kill(game.pid, SIGTERM), 0);
    int code = -1;
    ASSERT_TRUE(game.ended(code)) << "the game ran on after SIGTERM";
    EXPECT_EQ(code, 0);
    EXPECT_NE(game.log().find("SDL quit called"), std::string::npos);
}



// The largest map's layers as bytes: every cell's tile and data byte.
std::string map_bytes(TileMap *map)
{
    std::string out;
    for (int i = 0; map != nullptr && i < map->get_layer_count(); i++) {
        const TileMap::Layer &l = map->layers[i];
        out.append(reinterpret_cast<const char *>(l.tiles), l.cell_count() * 2);
        if (l.data != nullptr)
            out.append(reinterpret_cast<const char *>(l.data), l.cell_count());
        out += '|';
    }
    return out;
}

// A fill on the largest map with each brush: the whole empty room, and on
// the map of the band of walls (rows 100 to 124) and the pocket below it,
// the floor under the band, the band replaced and the band erased. The fill
// goes a part a tick; it is done when the canvas takes edits again. The
// cells it changes and those it stops at are as worked out from the map;
// Ctrl+Z then gives back the map byte for byte and the units as they were,
// and no script was stopped.
struct FillCell {
    int c, r;
    const char *before, *after;
};
struct FillCase {
    const char *what;
    bool band;
    const char *brush;
    int c, r;
    std::vector<FillCell> cells;
};
const char *const W = "object001", *const B = "object003", *const H = "object004";
const FillCase fill_cases[] = {
    {"WholeEmptyRoomWithWalls", false, "wall", 160, 160,
     {{1, 1, "", W}, {318, 1, "", W}, {1, 318, "", W}, {318, 318, "", W},
      {160, 160, "", W}, {0, 0, "", ""}, {319, 319, "", ""}, {319, 5, "", ""}}},
    {"FloorUnderTheBandWithBlocks", true, "block", 60, 150,
     {{60, 150, "", B}, {1, 125, "", B}, {318, 318, "", B}, {148, 181, "", B},
      {154, 181, "", B}, {149, 179, W, W}, {153, 183, W, W}, {151, 181, "", ""},
      {150, 180, "", ""}, {60, 124, W, W}, {60, 99, "", ""}, {1, 1, "", ""},
      {60, 319, "", ""}}},
    {"BandReplacedWithHoles", true, "hole", 60, 110,
     {{60, 110, W, H}, {1, 100, W, H}, {318, 124, W, H}, {60, 99, "", ""},
      {60, 125, "", ""}, {149, 179, W, W}, {0, 110, "", ""}}},
    {"BandErased", true, "empty", 60, 110,
     {{60, 110, W, ""}, {1, 100, W, ""}, {318, 124, W, ""}, {149, 183, W, W},
      {153, 180, W, W}}},
};

// A call closing a step lists at most two pages of 4,000 cells, 10
// instructions a cell; the whole room's step at once is over a million.
// (A bound well under that: the whole rooms' rows fail with it.)
const uint64_t CLOSING_CALL_BOUND = 200000;

class SampleBigFill : public SampleBigCanvas, public ::testing::WithParamInterface<FillCase>
{
};

TEST_P(SampleBigFill, IsDoneAPartATickAndUndoneByteForByte)
{
    const FillCase &c = GetParam();
    if (c.band)
        write_big_edited_map(scripts.scratch);
    else
        levelfiles::LevelWriter(scripts.scratch)
            .level("1world", "1level", named_level(), levelfiles::room(320, 320));
    open_canvas();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(value(last(&frame, TYPE_DATAGENERAL_1), K), 320.0);
    const std::string before = map_bytes(map());
    log.clear();
    fill(c.brush, c.c, c.r);
    if (HasFatalFailure())
        return;
    // The rest of the fill call by call, a call a tick, as the game goes on
    // with it (a few a tick), each call's instructions kept with the map
    // after it. Once the map holds the fill, what is left is the closing of
    // its undo step: no call of it may list a whole-room step at once.
    if (frame.editor_work == 1) {
        frame.editor_work = 0;
        struct Call {
            uint64_t used;
            size_t map;
        };
        std::vector<Call> calls;
        const auto call = [&](const char *name) {
            LuaObject::take_largest_call();
            frame.call_script(name);
            const bool more = LuaObject::get_bool_return(1);
            calls.push_back(
                {LuaObject::take_largest_call(), std::hash<std::string>()(map_bytes(map()))});
            return more;
        };
        while (call("editor_work")) {
            ASSERT_LT(calls.size(), 3000u) << "the fill ends";
            tick();
        }
        call("updateundo_editor");
        size_t filled = 0;
        while (calls[filled].map != calls.back().map)
            filled++;
        uint64_t closing = 0;
        for (size_t i = filled + 1; i < calls.size(); i++)
            closing = std::max(closing, calls[i].used);
        EXPECT_LT(closing, CLOSING_CALL_BOUND)
            << calls.size() - filled - 1 << " calls after the map held the fill";
        // The game's own end of the work follows in the next tick.
        frame.editor_work = 1;
    }
    ASSERT_TRUE(tick_until([&] { return frame.editor_work == 0; }, 600)) << "the fill ends";
    tick();
    for (const FillCell &cell : c.cells)
        EXPECT_EQ(unit(cell.c, cell.r), cell.after) << cell.c << "," << cell.r << " filled";
    EXPECT_NE(map_bytes(map()), before);
    wait_for_canvas();
    undo();
    ASSERT_TRUE(tick_until([&] { return frame.editor_work == 0; }, 600)) << "the undo ends";
    tick();
    for (const FillCell &cell : c.cells)
        EXPECT_EQ(unit(cell.c, cell.r), cell.before) << cell.c << "," << cell.r << " undone";
    EXPECT_TRUE(map_bytes(map()) == before) << "the map after the undo";
    const std::string text = log.text();
    EXPECT_EQ(text.find("stopped"), std::string::npos) << text.substr(0, 4000);
    EXPECT_EQ(text.find("undo lost"), std::string::npos) << text.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(EachBrush, SampleBigFill, ::testing::ValuesIn(fill_cases),
                         [](const ::testing::TestParamInfo<FillCase> &info) {
                             return std::string(info.param.what);
                         });

// The fill's preview over the largest empty room marks the first 4,000 of
// its 101,124 cells, nearest the cursor, and no script is stopped (the
// walk of the whole room in the scripts was).
TEST_F(SampleBigCanvas, TheFillsPreviewOfTheWholeRoomMarksItsFirstCells)
{
    levelfiles::LevelWriter(scripts.scratch)
        .level("1world", "1level", named_level(), levelfiles::room(320, 320));
    open_canvas();
    if (HasFatalFailure())
        return;
    log.clear();
    use_tool("tool_fill", 5);
    use_brush("wall");
    cursor_to(160, 160);
    const auto marks = [&] { return living(frame, TYPE_EDITORLINEINDICATOR_327); };
    ASSERT_TRUE(tick_until([&] { return marks() > 0; }, 60)) << "the preview";
    EXPECT_EQ(marks(), 4000);
    bool near = false, far = false;
    each(&frame, TYPE_EDITORLINEINDICATOR_327, [&](FrameObject *o) {
        if (!alive(o))
            return;
        near = near || (val(o, D) == 160 && val(o, E) == 160);
        far = far || std::abs(val(o, D) - 160) + std::abs(val(o, E) - 160) > 45;
    });
    EXPECT_TRUE(near) << "the cursor's cell";
    EXPECT_FALSE(far) << "4,000 cells from the cursor lie within 45 steps";
    EXPECT_FALSE(log.contains("stopped")) << log.text().substr(0, 4000);
}

} // namespace
