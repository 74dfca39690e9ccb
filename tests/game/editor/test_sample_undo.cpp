// The sample's editor edited the way a player edits, with the mouse and
// keys through the game's own input: after every tool the canvas shows the
// objects a save writes, on objects the level was loaded with as on those
// just placed, and undo takes every kind of edit back, last first. The
// saved map is read back from disk by a reader of the map format of its own.
#include "canvasinput.h"


#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace sheet;
using namespace sample_game;

namespace
{

// ---- The map file, read independently of the game ---------------------------------

// The layers of a map file: per layer its size and, per cell, the tile-set
// position (255 and 255 for an empty cell).
struct MapLayers {
    struct Layer {
        int width = 0, height = 0;
        std::string tiles;
        std::string data; // the data plane (a unit's direction), empty when none
    };
    std::vector<Layer> layers;
    std::string error;
};

class Reader
{
public:
    explicit Reader(const std::string &bytes) : s(bytes) {}
    bool take(size_t n, std::string &out)
    {
        if (s.size() - at < n)
            return false;
        out = s.substr(at, n);
        at += n;
        return true;
    }
    bool u32(uint32_t &v)
    {
        std::string b;
        if (!take(4, b))
            return false;
        v = uint32_t(uint8_t(b[0])) | uint32_t(uint8_t(b[1])) << 8 |
            uint32_t(uint8_t(b[2])) << 16 | uint32_t(uint8_t(b[3])) << 24;
        return true;
    }
    bool u16(unsigned &v)
    {
        std::string b;
        if (!take(2, b))
            return false;
        v = unsigned(uint8_t(b[0])) | unsigned(uint8_t(b[1])) << 8;
        return true;
    }
    bool u8(unsigned &v)
    {
        std::string b;
        if (!take(1, b))
            return false;
        v = uint8_t(b[0]);
        return true;
    }
    // A u32 size and that many bytes of a zlib stream, inflated to n bytes.
    bool packed(size_t n, std::string &out)
    {
        uint32_t size;
        std::string z;
        if (!u32(size) || !take(size, z))
            return false;
        out.assign(n, '\0');
        uLongf got = uLongf(n);
        return uncompress(reinterpret_cast<Bytef *>(&out[0]), &got,
                          reinterpret_cast<const Bytef *>(z.data()),
                          uLong(z.size())) == Z_OK &&
               got == n;
    }

private:
    const std::string &s;
    size_t at = 0;
};

MapLayers read_map_file(const std::string &path)
{
    MapLayers out;
    const std::string bytes = read_whole_file(path);
    Reader r(bytes);
    std::string magic, id;
    unsigned version = 0, count = 0;
    uint32_t size = 0;
    if (!r.take(8, magic) || magic != "ACHTUNG!" || !r.u16(version) || version != 261) {
        out.error = "no map header in " + path;
        return out;
    }
    std::string skip;
    if (!r.take(4, id) || id != "MAP " || !r.u32(size) || !r.take(size, skip) ||
        !r.take(4, id) || id != "LAYR" || !r.u32(size) || !r.u16(count)) {
        out.error = "no layer chunk";
        return out;
    }
    for (unsigned i = 0; i < count; i++) {
        MapLayers::Layer layer;
        uint32_t w, h;
        unsigned subs;
        if (!r.u32(w) || !r.u32(h) || w > 1000 || h > 1000 || !r.take(32, skip) ||
            !r.u8(subs)) {
            out.error = "layer " + std::to_string(i) + " cut short";
            return out;
        }
        layer.width = int(w);
        layer.height = int(h);
        for (unsigned k = 0; k < subs; k++) {
            if (!r.take(4, id)) {
                out.error = "sub-chunk cut short";
                return out;
            }
            if (id == "MAIN" && r.packed(size_t(w) * h * 2, layer.tiles))
                continue;
            unsigned one;
            uint32_t zero;
            if (id == "DATA" && r.u8(one) && r.u32(zero) &&
                r.packed(size_t(w) * h, layer.data))
                continue;
            out.error = "bad sub-chunk " + id + " of layer " + std::to_string(i);
            return out;
        }
        out.layers.push_back(layer);
    }
    return out;
}

// ---- Grids --------------------------------------------------------------------------

// A level's cells as rows of letters: '.' empty, else the unit's letter;
// '*' where a cell shows or holds more than one unit.
using Grid = std::vector<std::string>;

struct Unit {
    char letter;
    const char *brush;  // the canvas's brush button ("brush_" + this)
    const char *type;   // object type the sample makes
    int tile_x, tile_y; // tile-set position in the map
};
// The sample's units (tools/sample/data/constants.lua), as a player meets
// them on the canvas's brushes.
const Unit UNITS[] = {
    {'W', "wall", "object001", 1, 0}, {'P', "player", "object002", 2, 0},
    {'G', "goal", "object000", 3, 0}, {'B', "block", "object003", 4, 0},
    {'H', "hole", "object004", 5, 0},
};
const Unit *unit_of_type(const std::string &type)
{
    for (const Unit &u : UNITS)
        if (type == u.type)
            return &u;
    return nullptr;
}
const Unit *unit_of_letter(char letter)
{
    for (const Unit &u : UNITS)
        if (letter == u.letter)
            return &u;
    return nullptr;
}

void put(Grid &g, int c, int r, char letter)
{
    char &cell = g[size_t(r)][size_t(c)];
    cell = cell == '.' || letter == '.' ? letter : '*';
}

std::string show(const Grid &g)
{
    std::string out = "\n";
    for (const std::string &row : g)
        out += row + "\n";
    return out;
}

// The grid a saved map's layers hold; a cell of an unknown tile is '?'.
Grid grid_of(const MapLayers &map)
{
    if (map.layers.empty())
        return {};
    const int w = map.layers[0].width, h = map.layers[0].height;
    Grid g(size_t(h), std::string(size_t(w), '.'));
    for (const MapLayers::Layer &layer : map.layers)
        for (int y = 0; y < h && y < layer.height; y++)
            for (int x = 0; x < w && x < layer.width; x++) {
                const size_t at = (size_t(y) * size_t(layer.width) + size_t(x)) * 2;
                const int tx = uint8_t(layer.tiles[at]),
                          ty = uint8_t(layer.tiles[at + 1]);
                if (tx == 255 && ty == 255)
                    continue;
                char letter = '?';
                for (const Unit &u : UNITS)
                    if (u.tile_x == tx && u.tile_y == ty)
                        letter = u.letter;
                put(g, x, y, letter);
            }
    return g;
}

// ---- The model of the tools -----------------------------------------------------------

// What the canvas's tools do to a level, worked out here: only the inner
// cells change, the ring stays empty.
struct Model {
    Grid g;
    int width() const { return int(g[0].size()); }
    int height() const { return int(g.size()); }
    bool inner(int c, int r) const
    {
        return c >= 1 && r >= 1 && c <= width() - 2 && r <= height() - 2;
    }
    char at(int c, int r) const { return g[size_t(r)][size_t(c)]; }
    void set(int c, int r, char v) { g[size_t(r)][size_t(c)] = v; }
    // The cells joined to (c, r) through their sides that hold what it holds.
    std::vector<std::pair<int, int>> area(int c, int r) const
    {
        const char want = at(c, r);
        std::vector<std::pair<int, int>> cells{{c, r}};
        std::vector<std::string> seen(g.size(), std::string(g[0].size(), 0));
        seen[size_t(r)][size_t(c)] = 1;
        for (size_t i = 0; i < cells.size(); i++) {
            const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto &s : steps) {
                const int x = cells[i].first + s[0], y = cells[i].second + s[1];
                if (!inner(x, y) || seen[size_t(y)][size_t(x)])
                    continue;
                seen[size_t(y)][size_t(x)] = 1;
                if (at(x, y) == want)
                    cells.push_back({x, y});
            }
        }
        return cells;
    }
    void fill(int c, int r, char v)
    {
        for (const auto &cell : area(c, r))
            set(cell.first, cell.second, v);
    }
    // The rectangle (left, top, w, h) copied with its bottom-right cell at
    // (right, bottom); the covered cells of the level take its cells, empty
    // ones included.
    void paste(int left, int top, int w, int h, int right, int bottom)
    {
        Grid from = g;
        for (int x = 0; x < w; x++)
            for (int y = 0; y < h; y++) {
                const int c = right - (w - 1) + x, r = bottom - (h - 1) + y;
                if (inner(c, r))
                    set(c, r, from[size_t(top + y)][size_t(left + x)]);
            }
    }
};

// ---- The editor driven by the player
// ----------------------------------------------------

class SampleEditorEdits : public SampleCanvas
{
protected:
    std::string map_path() { return scripts.scratch.file("Data/Worlds/1world/1level.l"); }
    static const char *brush_of(char letter)
    {
        return letter == '.' ? "empty" : unit_of_letter(letter)->brush;
    }
    void place(char letter, int c, int r) { SampleCanvas::place(brush_of(letter), c, r); }
    void fill(char letter, int c, int r) { SampleCanvas::fill(brush_of(letter), c, r); }
    void line(char letter, int c, int r, int to_c, int to_r)
    {
        SampleCanvas::line(brush_of(letter), c, r, to_c, to_r);
    }
    // The draft the editable world's first level is (tools/sample/levels).
    Grid loaded_draft()
    {
        return {"............", "............", "..P.........", "......W.....",
                "......W..G..", "......W.....", "............", "............"};
    }
    // The units the canvas shows: every visible unit sprite, at the cell its
    // picture stands on.
    Grid drawn()
    {
        FrameObject *gen = last(&frame, TYPE_DATAGENERAL_1);
        FrameObject *topleft = last(&frame, TYPE_GAMETOPLEFT_239);
        const double s = value(gen, J) * value(last(&frame, TYPE_DATASPRITE_252), C);
        const int w = int(value(gen, K)), h = int(value(gen, M));
        Grid g(size_t(h), std::string(size_t(w), '.'));
        each_alive_of(&frame, 0, [&](FrameObject *o) {
            const Unit *u = unit_of_type(o->get_name());
            if (u == nullptr || !(o->flags & VISIBLE))
                return;
            const int c = int(std::floor((frame_x(o) - frame_x(topleft)) / s));
            const int r = int(std::floor((frame_y(o) - frame_y(topleft)) / s));
            if (c < 0 || r < 0 || c >= w || r >= h) {
                ADD_FAILURE() << u->type << " drawn off the level at " << frame_x(o)
                              << "," << frame_y(o);
                return;
            }
            put(g, c, r, u->letter);
        });
        return g;
    }
    // The picture of the level's inner cells: 'U' where the drawn frame
    // shows anything but the floor inside the cell (on a lattice of points
    // a few pixels apart, which no unit's strokes slip through), '.' where
    // it shows the floor. The tools' markers go first (the normal tool has
    // none), the mouse leaves the level and the units grow to their size.
    uint32_t floor_colour = 0;
    Grid pictured()
    {
        use_tool("tool_normal", 0);
        EXPECT_TRUE(warp(4, 4));
        tick(15);
        FrameObject *gen = last(&frame, TYPE_DATAGENERAL_1);
        FrameObject *topleft = last(&frame, TYPE_GAMETOPLEFT_239);
        const int s = int(value(gen, J) * value(last(&frame, TYPE_DATASPRITE_252), C));
        const int w = int(value(gen, K)), h = int(value(gen, M));
        const int step = 3, per_cell = (s - 4 + step - 1) / step;
        std::vector<std::pair<int, int>> at;
        for (int r = 1; r < h - 1; r++)
            for (int c = 1; c < w - 1; c++)
                for (int i = 0; i < per_cell; i++)
                    for (int k = 0; k < per_cell; k++)
                        at.push_back({frame_x(topleft) + c * s + 2 + i * step,
                                      frame_y(topleft) + r * s + 2 + k * step});
        platform_before_swap = present_hook;
        const std::vector<uint32_t> px = draw_frame_and_read(3, nullptr, at);
        Grid g(size_t(h), std::string(size_t(w), '.'));
        size_t n = 0;
        for (int r = 1; r < h - 1; r++)
            for (int c = 1; c < w - 1; c++)
                for (int i = 0; i < per_cell * per_cell; i++, n++)
                    if (n < px.size() && !near_color(px[n], floor_colour, 6))
                        g[size_t(r)][size_t(c)] = 'U';
        return g;
    }
    static Grid occupied(Grid g)
    {
        for (std::string &row : g)
            for (char &c : row)
                c = c == '.' ? '.' : 'U';
        return g;
    }
    // Ctrl+S, then the map as the game wrote it to disk.
    Grid saved() { return grid_of(saved_map()); }
    MapLayers saved_map()
    {
        log.clear();
        wait_for_canvas();
        ctrl_press('s');
        EXPECT_TRUE(tick_until([&] { return log.contains("Save Tilemap: "); }, 30))
            << "the save never ran";
        tick();
        const MapLayers map = read_map_file(map_path());
        EXPECT_EQ(map.error, "");
        EXPECT_EQ(map.layers.size(), 3u);
        return map;
    }

    // Escape, the editor menu's "return" to the level list, and the level
    // opened again from its files.
    void reopen()
    {
        wait_for_canvas();
        tap(27);
        ASSERT_TRUE(tick_until([&] { return menu() == "editormenu"; }, 10));
        tick(6);
        click(button("return"));
        // The editor asks first when the level changed since it was opened.
        ASSERT_TRUE(tick_until(
            [&] { return menu() == "level" || menu() == "unsaved_confirm"; }, 10));
        if (menu() == "unsaved_confirm") {
            tick(6);
            click(button("yes"));
        }
        ASSERT_TRUE(tick_until([&] { return menu() == "level"; }, 10));
        tick(10);
        click(level_button("1level"));
        ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
    }
    // Opened again from its files, the level shows the grid; no script
    // error came up on the way.
    void expect_reopened_as(const Grid &g)
    {
        reopen();
        if (HasFatalFailure())
            return;
        tick(2);
        EXPECT_EQ(show(drawn()), show(g)) << "opened again";
        EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
    }
    // The "test" button plays the level; F3 brings the editor back on the
    // working copy, whose undo history is kept.
    void test_and_return()
    {
        wait_for_canvas();
        click(button("test"));
        ASSERT_TRUE(
            tick_until([&] { return frame.group_play && !frame.group_editor; }, 20));
        tick(30);
        tap(SDLK_F3);
        ASSERT_TRUE(
            tick_until([&] { return frame.group_editor && menu() == "editor"; }, 40));
    }
};

// One edit of the table: what the player does and what it makes of the
// level, worked out by hand.
struct Edit {
    const char *what;
    std::function<void()> act;
    std::function<void(Model &)> expect;
};

// Each tool on the units the level was loaded with: the canvas then shows
// what the save writes, the level as worked out here; undo gives back the
// draft, drawn and saved.
TEST_F(SampleEditorEdits, EachToolOnLoadedUnitsShowsWhatTheSaveWritesAndUndoTakesItBack)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    const Grid draft = loaded_draft();
    ASSERT_EQ(show(drawn()), show(draft));
    // The floor's colour, from the centre of a cell the draft leaves empty.
    {
        FrameObject *topleft = last(&frame, TYPE_GAMETOPLEFT_239);
        const double s = value(last(&frame, TYPE_DATAGENERAL_1), J) *
                         value(last(&frame, TYPE_DATASPRITE_252), C);
        EXPECT_TRUE(warp(4, 4));
        tick(15);
        platform_before_swap = present_hook;
        floor_colour = draw_frame_and_read(
            3, nullptr,
            {{int(frame_x(topleft) + 1.5 * s), int(frame_y(topleft) + 1.5 * s)}})[0];
    }
    ASSERT_EQ(show(pictured()), show(occupied(draft))) << "the picture of the draft";
    const std::vector<Edit> edits = {
        {"the eraser on a loaded wall", [this] { erase(6, 4); },
         [](Model &m) { m.set(6, 4, '.'); }},
        {"the empty brush on the loaded goal", [this] { place('.', 9, 4); },
         [](Model &m) { m.set(9, 4, '.'); }},
        {"a hole placed beside the loaded walls", [this] { place('H', 7, 4); },
         [](Model &m) { m.set(7, 4, 'H'); }},
        {"the normal tool changes a loaded wall into a hole",
         [this] { place('H', 6, 3); }, [](Model &m) { m.set(6, 3, 'H'); }},
        {"the fill turns the loaded walls into blocks", [this] { fill('B', 6, 5); },
         [](Model &m) {
             for (int r = 3; r <= 5; r++)
                 m.set(6, r, 'B');
         }},
        {"the fill of the loaded floor with goals", [this] { fill('G', 1, 1); },
         [](Model &m) {
             for (int c = 1; c <= 10; c++)
                 for (int r = 1; r <= 6; r++)
                     if (m.at(c, r) == '.')
                         m.set(c, r, 'G');
         }},
        {"the empty fill takes the loaded walls away", [this] { fill('.', 6, 3); },
         [](Model &m) {
             for (int r = 3; r <= 5; r++)
                 m.set(6, r, '.');
         }},
        {"a line of blocks across a loaded wall", [this] { line('B', 4, 4, 8, 4); },
         [](Model &m) {
             for (int c = 4; c <= 8; c++)
                 m.set(c, 4, 'B');
         }},
        {"a loaded wall carried off with Ctrl", [this] { move(6, 4, 8, 6); },
         [](Model &m) {
             m.set(6, 4, '.');
             m.set(8, 6, 'W');
         }},
        {"the loaded walls pasted over the player", [this] { paste(5, 3, 2, 3, 3, 5); },
         [](Model &m) { m.paste(5, 3, 2, 3, 3, 5); }},
        {"the loaded goal cut out", [this] { cut(9, 4); },
         [](Model &m) { m.set(9, 4, '.'); }},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        Model want{draft};
        e.expect(want);
        ASSERT_NE(show(want.g), show(draft)) << "the case changes the level";
        e.act();
        if (HasFatalFailure())
            return;
        tick();
        EXPECT_EQ(show(drawn()), show(want.g)) << "drawn";
        EXPECT_EQ(show(saved()), show(want.g)) << "saved";
        EXPECT_EQ(show(pictured()), show(occupied(want.g))) << "the picture";
        wait_for_canvas();
        undo();
        tick();
        EXPECT_EQ(show(drawn()), show(draft)) << "drawn after the undo";
        EXPECT_EQ(show(saved()), show(draft)) << "saved after the undo";
        EXPECT_EQ(show(pictured()), show(occupied(draft)))
            << "the picture after the undo";
    }
    expect_reopened_as(draft);
}

// A turn is an edit too: Left over the loaded player turns it, in the saved
// map's direction byte and in the unit's own, and undo turns it back.
TEST_F(SampleEditorEdits, ATurnOfALoadedUnitIsSavedAndUndone)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    auto direction = [&](const MapLayers &m) {
        return m.layers.empty() || m.layers[0].data.empty()
                   ? -1
                   : int(uint8_t(m.layers[0].data[size_t(2 + 2 * m.layers[0].width)]));
    };
    auto player = [&] {
        Active *found = nullptr;
        each_alive_of(&frame, 0, [&](FrameObject *o) {
            if (o->get_name() == "object002")
                found = static_cast<Active *>(o);
        });
        return found;
    };
    const int loaded = direction(saved_map());
    ASSERT_NE(loaded, 2) << "the draft's player does not face left";
    ASSERT_NE(player(), nullptr);
    const double facing = val(player(), F);

    wait_for_canvas();
    cursor_to(2, 2);
    tap(SDLK_LEFT);
    EXPECT_EQ(direction(saved_map()), 2) << "turned left";
    EXPECT_EQ(val(player(), F), 2.0);
    wait_for_canvas();
    undo();
    tick();
    EXPECT_EQ(direction(saved_map()), loaded) << "turned back";
    EXPECT_EQ(val(player(), F), facing);
    EXPECT_EQ(show(drawn()), show(loaded_draft()));
}

// ---- A thousand edits and back
// ---------------------------------------------------------

// A fixed-seed run of edits of every kind, each one that changes the level:
// placing, erasing (with the eraser or the empty brush), filling, changing,
// moving with Ctrl and pasting a selection. After each the canvas shows the
// level worked out here; the save writes it; a test play and the return
// keep it; then Ctrl+Z takes the edits back one by one, last first, to the
// draft, which the save writes and the level list opens again.
TEST_F(SampleEditorEdits, AThousandEditsAreSavedAsDrawnAndUndoneToTheDraft)
{
    const int EDITS = 1000;
    open_canvas();
    if (HasFatalFailure())
        return;
    Model model{loaded_draft()};
    ASSERT_EQ(show(drawn()), show(model.g));
    std::vector<Grid> before; // the level before each edit
    uint32_t seed = 71;
    auto draw = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    const char letters[] = {'W', 'P', 'G', 'B', 'H'};
    auto random_cell = [&](auto test, int &c, int &r) {
        std::vector<std::pair<int, int>> cells;
        for (int y = 1; y <= model.height() - 2; y++)
            for (int x = 1; x <= model.width() - 2; x++)
                if (test(model.at(x, y)))
                    cells.push_back({x, y});
        if (cells.empty())
            return false;
        const auto &cell = cells[size_t(draw(int(cells.size())))];
        c = cell.first;
        r = cell.second;
        return true;
    };
    auto empty = [](char v) { return v == '.'; };
    auto unit = [](char v) { return v != '.'; };
    // The edits come in runs of one kind with one brush, as a player works:
    // a tool and a brush are picked for some edits in a row.
    int kinds[6] = {};
    int done = 0;
    while (done < EDITS) {
        const int kind = draw(20);
        const int run = 1 + draw(6);
        const char v = letters[draw(5)];
        const char fill_with = draw(6) == 5 ? '.' : v;
        const bool eraser = draw(2) == 0;
        for (int k = 0; k < run && done < EDITS; k++) {
            Model next = model;
            std::function<void()> act;
            int c, r, to_c, to_r, which;
            if (kind < 6) { // a place
                which = 0;
                if (random_cell(empty, c, r)) {
                    next.set(c, r, v);
                    act = [=] { place(v, c, r); };
                }
            } else if (kind < 9) { // an erasure, by the eraser or the empty brush
                which = 1;
                if (random_cell(unit, c, r)) {
                    next.set(c, r, '.');
                    act = [=] { eraser ? erase(c, r) : place('.', c, r); };
                }
            } else if (kind < 11) { // a fill, the empty one too
                which = 2;
                if (random_cell([&](char here) { return here != fill_with; }, c, r)) {
                    next.fill(c, r, fill_with);
                    act = [=] { fill(fill_with, c, r); };
                }
            } else if (kind < 15) { // a change of a unit into another
                which = 3;
                if (random_cell([&](char here) { return here != '.' && here != v; }, c,
                                r)) {
                    next.set(c, r, v);
                    act = [=] { place(v, c, r); };
                }
            } else if (kind < 18) { // a move
                which = 4;
                if (random_cell(unit, c, r) && random_cell(empty, to_c, to_r)) {
                    next.set(to_c, to_r, model.at(c, r));
                    next.set(c, r, '.');
                    act = [=] { move(c, r, to_c, to_r); };
                }
            } else { // a paste
                which = 5;
                const int w = 1 + draw(3), h = 1 + draw(3);
                const int left = 1 + draw(model.width() - 1 - w);
                const int top = 1 + draw(model.height() - 1 - h);
                const int right = 1 + draw(model.width() - 2),
                          bottom = 1 + draw(model.height() - 2);
                next.paste(left, top, w, h, right, bottom);
                if (next.g != model.g)
                    act = [=] { paste(left, top, w, h, right, bottom); };
            }
            if (!act)
                break;
            kinds[which]++;
            before.push_back(model.g);
            model = next;
            act();
            if (HasFatalFailure())
                return;
            ASSERT_EQ(show(drawn()), show(model.g)) << "after edit " << done;
            done++;
        }
    }
    EXPECT_EQ(show(saved()), show(model.g)) << "the save writes what the canvas shows";
    test_and_return();
    if (HasFatalFailure())
        return;
    tick(2);
    ASSERT_EQ(show(drawn()), show(model.g)) << "back from the test";

    // Ctrl+Z, each press one edit back.
    wait_for_canvas();
    push_key(SDLK_LCTRL, true);
    tick();
    for (int i = EDITS - 1; i >= 0; i--) {
        push_key('z', true);
        tick();
        push_key('z', false);
        tick();
        ASSERT_EQ(show(drawn()), show(before[size_t(i)])) << "undoing edit " << i;
    }
    push_key(SDLK_LCTRL, false);
    tick();
    const Grid draft = loaded_draft();
    EXPECT_EQ(show(drawn()), show(draft));
    EXPECT_EQ(show(saved()), show(draft));
    expect_reopened_as(draft);
    // Every kind of edit was made.
    for (int n : kinds)
        EXPECT_GT(n, 0);
}

} // namespace
