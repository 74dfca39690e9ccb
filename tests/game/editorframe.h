// The level editor in the game's own frame under Xvfb, input pushed
// through SDL tick by tick. The recording scripts stand in for the game's,
// with "placetile" making a level object on the grid and "removetile"
// taking it off. The sample's asset file gives the buttons their pictures,
// so the pointer meets them; its editor sounds are recorded instead of
// played. An 8 by 6 level "1level" of world "w" is written for each test.
// EditorFrame is what every editor test stands on: the data holders, keys,
// clicks, grid objects and files of world "w"; MenuButtonFrame opens the
// level for tests that press menu buttons.
#ifndef WUVOLO_EDITORFRAME_H
#define WUVOLO_EDITORFRAME_H

#include "base/gametest.h"
#include "game/focusedframe.h"
#include "base/recordedsounds.h"
#include "base/sdlevents.h"
#include "base/virtualpad.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/editorshared.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/stringparser.h"
#include "objects/tilemap.h"
#include "objects/tuvo/tuvo_textinput.h"
#include "platform_display.h"
#include "run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace editorframe
{

using namespace sheet;

// "placetile" also puts a level object on the grid, "removetile" takes it
// off (neither does while editor_place_nothing or editor_remove_nothing is
// set), "loadtile" names an object after its tile-set cell and "getpath"
// gives the palette folder the test chose.
inline const char *const EDITOR_SCRIPTS = R"(
local record = {placetile = placetile, removetile = removetile, loadtile = loadtile,
                getpath = getpath, updatecursorthumbnail = updatecursorthumbnail}
function loadtile(c, r)
    record.loadtile(c, r)
    return 'obj' .. c .. '_' .. r
end
function getpath(root)
    record.getpath(root)
    return editor_palette_root or 'Data\\'
end
function placetile(name, x, y, layer, ...)
    record.placetile(name, x, y, layer, ...)
    if editor_place_nothing then return end
    local o = kesh.newObject(KS_specialcreate('object002'))
    o.values[1], o.values[4], o.values[5], o.values[9] = 3, x, y, layer
end
-- The preview shows the held object's own picture from the game's
-- sprites, or the one editor_thumb names.
function updatecursorthumbnail(name, h)
    record.updatecursorthumbnail(name, h)
    local icon = kesh.newObject(h)
    local t = editor_thumb or {name = name, number = 1, root = 1}
    icon.strings[1], icon.values[6], icon.values[8] = t.name, t.number, t.root
end
function removetile(h, x, y)
    record.removetile(h, x, y)
    if editor_remove_nothing then return end
    kesh.newObject(h).values[1] = 0
end
)";

// The fixture level, 8 by 6 unless a test asks for more: a tile at (2, 2)
// of layer 0 facing 2, one at (3, 3) of layer 1, and tile-set cell (0, 0),
// which counts as empty, at (4, 2) of layer 0.
inline void write_fixture_map(TileMap *map, const std::string &path, int layer1_width = 8,
                              int width = 8, int height = 6)
{
    map->delete_all_layers();
    for (int layer = 0; layer < 3; layer++) {
        map->add_layer(layer == 1 ? layer1_width : width, height);
        map->add_sublayer();
    }
    map->set_current_layer(0);
    map->set_tile(2, 2, 1, 0);
    map->set_sublayer_int(0, 2, 2, 2);
    map->set_tile(4, 2, 0, 0);
    map->set_current_layer(1);
    map->set_tile(3, 3, 0, 1);
    map->save_file(path);
    map->delete_all_layers();
}

// A virtual controller for a test, closed and detached at its end (the
// binary links tests/base/virtualpad.cpp).
struct AttachedPad {
    VirtualPad pad = VirtualPad::controller("Pad");
    ~AttachedPad()
    {
        pad.close();
        pad.detach();
    }
};

class EditorFrame : public ::testing::Test, protected EditorShared
{
protected:
    ScriptFixture scripts;
    LogCapture log;
    RecordingFrameData rec;
    Frames &frame = static_frames;
    bool started = false;
    // What a test's fixture may set in its constructor. The size of the
    // level write_level writes.
    int map_width = 8, map_height = 6;
    // Whether the comma splitter is set up at the end of SetUp, as the
    // game's start sets it up (this frame skips the start events).
    bool commas = false;
    // Whether the frame's update counts each tick itself, so that tick adds
    // none and once-per-run events see consecutive ticks.
    bool frame_counts_ticks = false;
    // Files whose contents the shared cache forgets at the test's end,
    // beside the fixture level's and the temporary copy's.
    std::vector<std::string> cached;

    void SetUp() override
    {
        std::filesystem::copy_file(std::string(WUVOLO_BINARY_DIR) + "/sample/Assets.dat",
                                   scripts.scratch.file("Assets.dat"));
        ASSERT_TRUE(start_focused_frame(&rec, started)) << "the game window never got input focus";
        scripts.run(EDITOR_SCRIPTS);
        write_level("1level", "[general]\nname=Fixture\n");
        frame.group_editor = true;
        frame.group_play = false;
        frame.group_title = false;
        set_value(data(TYPE_DATAGENERAL_1), O, 0.0);
        set_string(data(TYPE_DATAGENERAL_1), B, "w");
        set_string(data(TYPE_DATAEDITOR_194), D, "1level");
        set_string(data(TYPE_DATAEDITOR_194), C, "editor");
        set_value(data(TYPE_DATAGENERAL_1), C, 5.0);
        if (commas)
            split_at_commas();
    }
    void TearDown() override
    {
        for (const char *f : {"./Data\\Worlds\\w\\1level.ld", "./Data\\Temp\\temp.ld"})
            INI::reset_cache(f);
        for (const std::string &f : cached)
            INI::reset_cache(f);
        // A name dialog a test opened is closed for the next.
        reset_text_input();
        sheet::forget_known_maps();
        if (started) {
            LuaObject::start_gc();
            frame.reset();
            GameManager::exit_sequence();
        }
    }
    FrameObject *data(int type) { return last(&frame, type); }
    FrameObject *cursor() { return data(TYPE_EDITORTILEPLACER_195); }
    // The open menu, and opening one by name.
    const std::string &menu() { return string(ed(), C); }
    void menu(const std::string &name) { set_string(ed(), C, name); }
    // A new instance on layer 1.
    FrameObject *make(FrameObject *o) { return frame.add_object(o, 1); }
    // The comma splitter, as the game's start sets it up.
    void split_at_commas()
    {
        StringParser *parser = comma_parser(&frame);
        ASSERT_NE(parser, nullptr);
        parser->reset_delimiters();
        parser->add_delimiter(",");
    }
    // The level's file name, as opening a level leaves it.
    void name_level() { set_string(gen(), C, "1level"); }
    // The editor holder's handle in the scripts, as editor_holder.
    void holder_in_scripts()
    {
        scripts.run("editor_holder = " + ScriptFixture::lua_number(handle(ed())));
    }
    // A file of world "w" in the scratch data folder.
    std::string world_file(const std::string &name)
    {
        return scripts.scratch.file("Data/Worlds/w/" + name);
    }
    // World "w"'s data file written with the text and read into the world
    // holder past the shared cache.
    void load_world(const std::string &text)
    {
        scripts.scratch.write("Data/Worlds/w/world_data.txt", text);
        INI::reset_cache("./Data\\Worlds\\w\\world_data.txt");
        world()->load_file("./Data\\Worlds\\w\\world_data.txt");
    }
    // Every path under the scratch data folder.
    std::set<std::string> data_listing()
    {
        std::set<std::string> out;
        for (const auto &e :
             std::filesystem::recursive_directory_iterator(scripts.scratch.file("Data")))
            out.insert(e.path().string());
        return out;
    }
    void write_level(const std::string &name, const std::string &ld, int layer1_width = -1)
    {
        scripts.scratch.write("Data/Worlds/w/" + name + ".ld", ld);
        INI::reset_cache("./Data\\Worlds\\w\\" + name + ".ld");
        write_fixture_map(last<TileMap>(&frame, TYPE_TILEMAP_0),
                          scripts.scratch.file("Data/Worlds/w/" + name + ".l"),
                          layer1_width < 0 ? map_width : layer1_width, map_width,
                          map_height);
    }
    void load()
    {
        frame.start_loop(LOOP_LOADEDITOR, 1);
        frame.clean_instances();
    }
    // One press of a menu's button through the game's "buttonpress" pass:
    // the open menu, the pressed button and the menu delay and press flag
    // as given, 0 by default.
    void press(const char *menu, const char *button, double delay = 0, double taken = 0)
    {
        set_string(data(TYPE_DATAEDITOR_194), C, menu);
        set_string(data(TYPE_DATAEDITOR2_241), C, button);
        set_value(data(TYPE_DATAEDITOR2_241), H, taken);
        set_value(data(TYPE_DATAEDITOR_194), H, delay);
        frame.start_loop(LOOP_BUTTONPRESS, 1);
        frame.clean_instances();
    }
    // The level loaded with the wall on the brush, the pointer settled on
    // cell (1, 1) and the record emptied.
    void load_with_wall()
    {
        load();
        set_string(brush(), A, "wall");
        point_at(1, 1);
        ticks(6);
        ScriptFixture::reset();
    }
    // One tick: the poll, then the frame's two passes as the update runs them.
    // The main loop's update of the recording frame counts the tick.
    void tick()
    {
        const int count = frame.update_count;
        ASSERT_TRUE(GameManager::update());
        frame.handle_frame_1_sysevents();
        frame.handle_frame_1_events();
        frame.clean_instances();
        if (!frame_counts_ticks && frame.update_count == count)
            frame.update_count++;
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; i++)
            tick();
    }
    // A key pressed for a tick and let go for one.
    void press_key(int key, Uint16 mod = 0)
    {
        push_key(key, true, mod);
        tick();
        push_key(key, false, mod);
        tick();
    }
    // A click of a mouse button where the pointer is, and two ticks after.
    void click(int button)
    {
        push_button(button, true);
        tick();
        push_button(button, false);
        ticks(2);
    }
    // Opens the test's handle once the game has seen the pad; the game's
    // binding table, whose cells the test binds the pad's buttons in.
    ArrayObject *open_pad(VirtualPad &pad)
    {
        tick();
        pad.open();
        ticks(2);
        return last<ArrayObject>(&frame, TYPE_ARRAY_257);
    }
    // How often the call (or the calls that begin so) was recorded so far.
    static int times_called(const std::string &call)
    {
        return count_of(ScriptFixture::record(), call);
    }
    // The calls of the named globals so far, joined by ";".
    static std::string calls_of(std::initializer_list<const char *> names)
    {
        std::stringstream all(ScriptFixture::record());
        std::string out;
        for (std::string call; std::getline(all, call, ';');)
            for (const char *n : names)
                if (call.compare(0, std::string(n).size() + 1, std::string(n) + "(") == 0)
                    out += (out.empty() ? "" : ";") + call;
        return out;
    }
    // The grid's cell size on screen and its top-left pixel.
    double cell_size()
    {
        return value(data(TYPE_DATAGENERAL_1), J) * value(data(TYPE_DATASPRITE_252), C);
    }
    int tlx() { return frame_x(data(TYPE_GAMETOPLEFT_239)); }
    int tly() { return frame_y(data(TYPE_GAMETOPLEFT_239)); }
    // Puts the pointer on the middle of a cell.
    void point_at(int column, int row)
    {
        const double s = cell_size();
        ASSERT_TRUE(warp(int(tlx() + column * s + s / 2), int(tly() + row * s + s / 2)));
    }
    void move_to(int column, int row)
    {
        point_at(column, row);
        ticks(2);
    }
    // The one variant of word (1 to n) played since the last look, 0 for
    // none, -1 for more than one.
    static int variant_played(RecordedSounds &heard, const std::string &word, int n)
    {
        int found = 0;
        for (int v = 1; v <= n; v++) {
            const int plays = heard.plays(word + std::to_string(v));
            if (plays > 1 || (plays == 1 && found != 0))
                return -1;
            if (plays == 1)
                found = v;
        }
        heard.reset();
        return found;
    }
    // The editor's variant word for draws from the seed, by the shared
    // generator's formula.
    static std::vector<int> variants(uint32_t seed, int n, unsigned k)
    {
        std::vector<int> out;
        for (int i = 0; i < n; i++) {
            seed = seed * 214013u + 2531011u;
            out.push_back(int(((((seed >> 16) & 0x7FFF) * k) >> 15) + 1));
        }
        return out;
    }
    // A level object shown on the grid at a cell of a layer: o, or else a
    // new one of the game's object type.
    FrameObject *on_grid(int column, int row, int layer, FrameObject *o = nullptr)
    {
        if (o == nullptr)
            o = frame.add_object(create_object002_5(0, 0), 1);
        set_value(o, A, 3.0);
        set_value(o, D, column);
        set_value(o, E, row);
        set_value(o, I, layer);
        return o;
    }
    // The same, of the kind named.
    FrameObject *unit(int column, int row, int layer, const std::string &kind = "wall",
                      FrameObject *o = nullptr)
    {
        o = on_grid(column, row, layer, o);
        set_string(o, C, kind);
        return o;
    }
    int grid_objects_at(int column, int row, int layer)
    {
        int n = 0;
        each_alive_of(&frame, 0, [&](FrameObject *o) {
            n += has_alterables(o) && val(o, A) == 3.0 && val(o, D) == column &&
                 val(o, E) == row && val(o, I) == layer;
        });
        return n;
    }
};

// The editor's frame set up for its menu buttons: the comma splitter as the
// game's start sets it up, the level named and loaded and given a few
// ticks, and the record emptied; a test presses through EditorFrame::press.
class MenuButtonFrame : public EditorFrame
{
protected:
    // The ticks the loaded level is given.
    int settle = 2;
    // Whether the level's file name is set first.
    bool named = true;

    MenuButtonFrame() { commas = true; }
    void SetUp() override
    {
        EditorFrame::SetUp();
        if (HasFatalFailure())
            return;
        if (named)
            name_level();
        load();
        ticks(settle);
        ScriptFixture::reset();
    }
};

} // namespace editorframe

#endif
