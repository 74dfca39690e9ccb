// The editor on the sample as a player uses it: the canvas and its tools,
// the palette and hotbar, the level settings and menus, the draft map with
// its icons and paths, the level list, object editing, and the pad.
#include "game/samplegame.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace sheet;
namespace fs = std::filesystem;
using namespace sample_game;


namespace
{

TEST_F(SampleEditor, TheMainMenuLeadsToTheCanvasWhereTheMousePaintsAndErases)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    // The draft's cells, rebuilt through the sample's scripts.
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL_1), K), 12.0);
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL_1), M), 8.0);
    EXPECT_EQ(units_at(2, 2), std::vector<std::string>{"object002"});
    EXPECT_EQ(units_at(6, 4), std::vector<std::string>{"object001"});
    EXPECT_EQ(string(last(&frame, TYPE_EDITORLEVELPLACER_84), A), "wall");

    // A press on an empty cell paints the held wall, in the map too.
    tick(10);
    point_at(4, 2);
    tick(3);
    EXPECT_TRUE(last(&frame, TYPE_EDITORPREVIEWICON_325)->flags & VISIBLE)
        << "the preview follows the cursor";
    push_button(1, true);
    tick(3);
    push_button(1, false);
    tick(2);
    EXPECT_EQ(units_at(4, 2), std::vector<std::string>{"object001"});
    EXPECT_EQ(map()->get_tile_x(0, 4, 2), 1);
    EXPECT_EQ(map()->get_tile_y(0, 4, 2), 0);
    EXPECT_EQ(value(last(&frame, TYPE_DATAEDITOR3_323), P), 1.0) << "the level changed";

    // The empty brush erases it again.
    click(button("brush_empty"));
    EXPECT_EQ(string(last(&frame, TYPE_EDITORLEVELPLACER_84), A), "");
    point_at(4, 2);
    tick(3);
    push_button(1, true);
    tick(3);
    push_button(1, false);
    tick(2);
    EXPECT_EQ(units_at(4, 2), std::vector<std::string>{});
    EXPECT_EQ(map()->get_tile(0, 4, 2), -1);
    EXPECT_EQ(units_at(6, 4), std::vector<std::string>{"object001"}) << "the rest stays";

    // Escape opens the editor menu over the canvas and closes it again.
    tick(6);
    tap(27);
    ASSERT_TRUE(tick_until([&] { return menu() == "editormenu"; }, 5));
    tick(6);
    tap(27);
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 5));
    EXPECT_NE(button("brush_wall"), nullptr) << "the tool bar is back";

    // "return" leads back to the world's level list.
    tick(6);
    click(button("return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "level"; }, 10));
    EXPECT_NE(level_button("1level"), nullptr);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The palette and the hotbar on the sample: Tab shows the sample's six
// objects, a click takes one and paints with it, it enters the hotbar, a
// right click on a unit copies it, and the canvas's "save" keeps the hotbar
// for the next time the level is opened.
TEST_F(SampleEditor, ThePaletteTakesAnObjectIntoTheHotbarWhichASavedLevelKeeps)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    tap(9); // Tab
    ASSERT_TRUE(tick_until([&] { return menu() == "currobjlist"; }, 5));
    tick(30);
    EXPECT_EQ(palette_names(), (std::vector<std::string>{"wall", "player", "goal",
                                                         "block", "hole", "gate"}));
    click(palette_button("goal"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 5));
    EXPECT_EQ(string(held(), A), "goal");
    EXPECT_EQ(hotbar(), "goal|||||||||");
    EXPECT_EQ(value(last(&frame, TYPE_DATAEDITOR4_352), A), 0.0)
        << "its slot is selected";

    // It paints.
    tick(12);
    point_at(4, 2);
    tick(3);
    push_button(1, true);
    tick(3);
    push_button(1, false);
    tick(2);
    EXPECT_EQ(units_at(4, 2), std::vector<std::string>{"object000"});

    // A right click on the draft's wall copies it, into the hotbar's front.
    tick(12);
    point_at(6, 4);
    tick(3);
    push_button(3, true);
    tick();
    push_button(3, false);
    tick(2);
    EXPECT_EQ(string(held(), A), "wall");
    EXPECT_EQ(hotbar(), "wall|goal||||||||");

    // Saved, left and opened again: the hotbar comes back from the file.
    tick(12);
    click(button("save"));
    tick(3);
    INI::save_pending();
    INI check(0, 0, 0);
    check.load_string(read_whole_file("Data/Worlds/1world/1level.ld"), false);
    EXPECT_EQ(check.get_string("hotbar", "saved"), "1");
    EXPECT_EQ(check.get_string("hotbar", "0target"), "wall");
    EXPECT_EQ(check.get_string("hotbar", "1target"), "goal");
    click(button("return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "level"; }, 10));
    each(&frame, TYPE_EDITORHOTBARBUTTON_351,
         [](FrameObject *o) { set_string(o, A, std::string()); });
    tick(10);
    click(level_button("1level"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
    tick(3);
    EXPECT_EQ(hotbar(), "wall|goal||||||||");
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The editor's start menu and its pages, the way a player goes through
// them: the menu cursor by the arrows and Enter, clicks, and Escape for each
// page's "return"; then the world list, a world's level list by the cursor
// and back to the title.
TEST_F(SampleEditor, TheStartMenuPagesAnswerTheCursorClicksAndEscape)
{
    wait_in_intro();
    if (HasFatalFailure())
        return;
    tap(32);
    ASSERT_TRUE(tick_until([&] { return in_menu() && selected() == "start"; }, 80));
    // The cursor steps down a menu to a named button, Enter presses it.
    auto choose = [&](const char *name) {
        for (int i = 0; i < 12 && selected() != name; i++) {
            tick(12);
            const std::string was = selected();
            tap(1073741905); // down arrow
            tick_until([&] { return selected() != was; }, 15);
        }
        ASSERT_EQ(selected(), name);
        tick(8);
        tap(13);
    };
    auto back = [&](const char *to) {
        tick(8);
        tap(27);
        ASSERT_TRUE(tick_until([&] { return menu() == to; }, 20)) << "Escape to " << to;
    };
    choose("editor");
    ASSERT_TRUE(tick_until([&] { return menu() == "editor_start"; }, 30));
    FrameObject *e4 = last(&frame, TYPE_DATAEDITOR4_352);
    INI *settings = last<INI>(&frame, TYPE_INISETTINGS_122);

    // Settings: a click flips the tips and stores them.
    tick(10);
    choose("editor_start_settings");
    ASSERT_TRUE(tick_until([&] { return menu() == "editor_start_settings"; }, 20));
    tick(10);
    const double tips = value(e4, K);
    click(button("editor_settings_tips"));
    EXPECT_EQ(value(e4, K), tips != 0.0 ? 0.0 : 1.0);
    EXPECT_EQ(settings->get_value_int("editor", "tips"), tips != 0.0 ? 0 : 1);

    // Help, its hotkey page with a layout switch, and back by Escape: each
    // return lands the cursor where it came from.
    tick(10);
    click(button("editor_settings_help"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor_start_settings_help"; }, 20));
    tick(10);
    click(button("editor_settings_hotkeys"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor_hotkeys"; }, 20));
    tick(10);
    click(button("gamepad"));
    EXPECT_EQ(string(last(&frame, TYPE_DATAGENERAL5_348), C), "gamepad");
    back("editor_start_settings_help");
    EXPECT_TRUE(tick_until([&] { return selected() == "editor_settings_hotkeys"; }, 10));
    back("editor_start_settings");
    EXPECT_TRUE(tick_until([&] { return selected() == "editor_settings_help"; }, 10));
    back("editor_start");
    EXPECT_TRUE(tick_until([&] { return selected() == "editor_start_settings"; }, 10))
        << selected();

    // The sample has no tutorials: its help page offers none, only the
    // keys page and the way back.
    tick(10);
    choose("editor_start_settings");
    ASSERT_TRUE(tick_until([&] { return menu() == "editor_start_settings"; }, 20));
    tick(10);
    click(button("editor_settings_help"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor_start_settings_help"; }, 20));
    tick(10);
    for (int n = 1; n <= 10; n++)
        EXPECT_EQ(button("editor_tutorial" + std::to_string(n)), nullptr) << n;
    EXPECT_NE(button("editor_settings_hotkeys"), nullptr);
    back("editor_start_settings");
    back("editor_start");

    // The world list by the cursor, a world's level list, Escape back to
    // the world list, and the level opened by the cursor.
    tick(10);
    click(button("editor_start_world"));
    ASSERT_TRUE(tick_until([&] { return menu() == "world"; }, 20));
    tick(10);
    ASSERT_TRUE(tick_until([&] { return selected() == "1world"; }, 10)) << selected();
    tap(13);
    ASSERT_TRUE(tick_until([&] { return menu() == "level"; }, 20));
    EXPECT_EQ(string(last(&frame, TYPE_DATAGENERAL_1), B), "1world");
    back("world");
    tick(10);
    ASSERT_TRUE(tick_until([&] { return selected() == "1world"; }, 10)) << selected();
    tap(13);
    ASSERT_TRUE(tick_until([&] { return menu() == "level"; }, 20));
    // The pointer off the list: resting on a level it would hold the
    // highlight there while the keys walk the cursor.
    ASSERT_TRUE(warp(4, 476));
    // The cursor comes in on "return", one row below the levels.
    ASSERT_TRUE(tick_until([&] { return selected() == "return"; }, 20)) << selected();
    tick(12);
    tap(1073741906); // up arrow
    ASSERT_TRUE(tick_until([&] { return selected() == "1level"; }, 20)) << selected();
    tick(8);
    tap(13);
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 20));
    EXPECT_EQ(string(last(&frame, TYPE_DATAEDITOR_194), D), "1level");
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL_1), K), 12.0) << "the draft is on the canvas";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// On the canvas the arrows set the placement direction and turn the unit
// under the pointer, each turn one entry of the sample's undo history; Ctrl+S
// saves the level with its thumbnail and says so; Ctrl+digits and the layer
// buttons choose the tile layer; the palette's brushes take the layer off
// the tiles until another object is held.
TEST_F(SampleEditor, TheCanvasTurnsSavesChoosesLayersAndBrushes)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    FrameObject *ed = last(&frame, TYPE_DATAEDITOR_194);
    FrameObject *player = nullptr;
    each_alive_of(&frame, 0, [&](FrameObject *o) {
        if (has_alterables(o) && val(o, A) == 3.0 && val(o, D) == 2.0 && val(o, E) == 2.0)
            player = o;
    });
    ASSERT_NE(player, nullptr);

    // Left on an empty cell: the direction only.
    tick(10);
    point_at(8, 5);
    tick(3);
    tap(SDLK_LEFT);
    EXPECT_EQ(value(ed, J), 2.0);
    EXPECT_EQ(lua_text("#editor_undo_history"), "0");

    // Over the unit: Right held turns it once, Up again.
    point_at(2, 2);
    tick(3);
    push_key(SDLK_RIGHT, true);
    tick(8);
    push_key(SDLK_RIGHT, false);
    tick(2);
    EXPECT_EQ(value(ed, J), 0.0);
    EXPECT_EQ(value(player, F), 0.0);
    EXPECT_EQ(map()->get_sublayer_int(0, 0, 2, 2), 0);
    EXPECT_EQ(lua_text("#editor_undo_history"), "1") << "one entry for the held key";
    EXPECT_EQ(lua_text("editor_undo_history[1][1].kind"), "changedir");
    tap(SDLK_UP);
    tick(2);
    EXPECT_EQ(value(player, F), 1.0);
    EXPECT_EQ(map()->get_sublayer_int(0, 0, 2, 2), 1);
    EXPECT_EQ(lua_text("table.concat(editor_undo_history[2][1], ',')"), "object002,2,2,0,1,0");
    EXPECT_EQ(lua_text("editor_undo_open"), "nil") << "closed with the button up";
    EXPECT_EQ(value(last(&frame, TYPE_DATAEDITOR3_323), P), 1.0);

    // Ctrl+S: the level's files and its 216 by 112 thumbnail, then the word.
    const std::string folder = scripts.scratch.file("Data/Worlds/1world/");
    std::remove((folder + "1level.png").c_str());
    std::remove((folder + "1level.l").c_str());
    tick(6);
    push_key(SDLK_LCTRL, true);
    tap(SDLK_s);
    push_key(SDLK_LCTRL, false);
    tick(3);
    ASSERT_TRUE(fs::exists(folder + "1level.l"));
    EXPECT_NE(read_whole_file(folder + "1level.ld").find("[general]"), std::string::npos);
    const std::string png = read_whole_file(folder + "1level.png");
    ASSERT_GE(png.size(), 24u) << "the thumbnail";
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 216u);
    EXPECT_EQ(be32(20), 112u);
    EXPECT_TRUE(log.contains("Save Tilemap: "));
    std::string saved;
    each(&frame, TYPE_HUDCUSTOMTEXT_319, [&](FrameObject *o) {
        if (alive(o) && string(o, B) == "timedmessage")
            saved = string(o, A);
    });
    EXPECT_EQ(saved, "Level saved");

    // Layers by Ctrl+2 and by the buttons along the top.
    tick(6);
    push_key(SDLK_LCTRL, true);
    tap(SDLK_2);
    push_key(SDLK_LCTRL, false);
    EXPECT_EQ(value(ed, I), 1.0);
    tick(6);
    click(button("layer3"));
    EXPECT_EQ(value(ed, I), 2.0);
    EXPECT_EQ(lua_text("sample.editorchoice.layer1"), "layer3");
    tick(6);
    click(button("layer1"));
    EXPECT_EQ(value(ed, I), 0.0);

    // The unit opaque on its layer, faded while another is current, and
    // hidden while the other layer is previewed by hovering its button.
    EXPECT_EQ(player->blend_color.a, 255);
    tick(6);
    push_key(SDLK_LCTRL, true);
    tap(SDLK_2);
    push_key(SDLK_LCTRL, false);
    tick(2);
    ASSERT_EQ(value(ed, I), 1.0);
    EXPECT_EQ(player->blend_color.a, 135);
    EXPECT_TRUE(player->flags & VISIBLE);
    FrameObject *l2 = button("l2");
    ASSERT_NE(l2, nullptr);
    int b2[4];
    l2->get_screen_aabb(b2);
    ASSERT_TRUE(warp((b2[0] + b2[2]) / 2, (b2[1] + b2[3]) / 2));
    tick(2);
    EXPECT_FALSE(player->flags & VISIBLE);
    point_at(8, 5);
    tick(2);
    EXPECT_TRUE(player->flags & VISIBLE) << "shown again off the button";
    tick(6);
    click(button("layer1"));
    EXPECT_EQ(value(ed, I), 0.0);

    // The palette's level brush, then a wall from the tool bar ends it.
    tick(6);
    click(button("objects"));
    ASSERT_TRUE(tick_until([&] { return menu() == "currobjlist"; }, 10));
    tick(6);
    click(button("brush_level"));
    EXPECT_EQ(value(ed, B), 1.0);
    EXPECT_EQ(value(ed, I), 3.0);
    EXPECT_EQ(string(last(&frame, TYPE_EDITORLEVELPLACER_84), A), "level");
    EXPECT_EQ(lua_text("sample.editorchoice.brush_normal"), "brush_level");
    tick(6);
    click(button("dir_down"));
    EXPECT_EQ(value(ed, J), 3.0) << "the palette's direction button";
    tick(6);
    click(button("editor_return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
    EXPECT_EQ(value(ed, B), 1.0) << "the level brush stays while it is held";
    EXPECT_EQ(static_cast<Active *>(cursor_object())->direction, 1);
    tick(6);
    click(button("brush_wall"));
    EXPECT_EQ(value(ed, B), 0.0);
    EXPECT_EQ(value(ed, I), 0.0) << "back on the remembered layer";

    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A pad attached at the start: its second stick sets the placement
// direction on the canvas and turns the unit under the pointer.
class SampleEditorPad : public SampleEditor
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        pad = VirtualPad::controller("Pad");
        ASSERT_GE(pad.device_index, 0) << SDL_GetError();
        pad.open();
        pad_open = true;
        SampleEditor::SetUp();
    }
    void push_stick(int axis, int value)
    {
        pad.axis(axis, value);
        tick(3);
        pad.axis(axis, 0);
        tick(2);
    }
};

TEST_F(SampleEditorPad, TheSecondStickSetsTheDirectionAndTurnsTheUnit)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    FrameObject *ed = last(&frame, TYPE_DATAEDITOR_194);
    tick(10);
    point_at(8, 5);
    tick(3);
    push_stick(SDL_CONTROLLER_AXIS_RIGHTX, -30000);
    EXPECT_EQ(value(ed, J), 2.0);
    push_stick(SDL_CONTROLLER_AXIS_RIGHTY, -30000);
    EXPECT_EQ(value(ed, J), 1.0);
    EXPECT_EQ(lua_text("#editor_undo_history"), "0");
    point_at(2, 2);
    tick(3);
    push_stick(SDL_CONTROLLER_AXIS_RIGHTX, 30000);
    EXPECT_EQ(value(ed, J), 0.0);
    EXPECT_EQ(map()->get_sublayer_int(0, 0, 2, 2), 0);
    EXPECT_EQ(lua_text("#editor_undo_history"), "1");
    EXPECT_EQ(lua_text("table.concat(editor_undo_history[1][1], ',')"), "object002,2,2,0,0,4")
        << "from the direction the unit was loaded with";
}

// The drawing tools on the sample, chosen as a player does (the tool bar's
// buttons, Shift and the wheel) and used by the mouse and the arrow keys on
// the draft level (walls on column 6, rows 3 to 5): each changes the level
// on screen through the sample's scripts.
TEST_F(SampleEditor, TheDrawingToolsChangeTheLevel)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    using Units = std::vector<std::string>;
    const Units wall{"object001"}, goal{"object000"}, block{"object003"},
        hole{"object004"}, none{};
    FrameObject *e2 = last(&frame, TYPE_DATAEDITOR2_241), *e4 = last(&frame, TYPE_DATAEDITOR4_352);
    auto tool_button = [&](const char *name, double tool) {
        tick(6);
        click(button(name));
        EXPECT_EQ(value(e2, N), tool) << name;
    };
    auto wheel_to = [&](double tool) {
        tick(6);
        push_key(SDLK_LSHIFT, true);
        push_wheel(0, -1, false);
        tick();
        push_key(SDLK_LSHIFT, false);
        tick();
        EXPECT_EQ(value(e2, N), tool) << "Shift and the wheel toward the player";
    };
    auto brush = [&](const char *name) {
        tick(6);
        click(button(std::string("brush_") + name));
    };
    // The held button is seen a tick late: each step takes two ticks.
    auto drag = [&](std::vector<std::pair<int, int>> cells) {
        point_at(cells[0].first, cells[0].second);
        tick(2);
        push_button(1, true);
        tick(2);
        for (size_t i = 1; i < cells.size(); i++) {
            point_at(cells[i].first, cells[i].second);
            tick(2);
        }
        push_button(1, false);
        tick(3);
    };
    auto copies = [&] {
        int n = 0;
        each_alive_of(&frame, 0, [&](FrameObject *o) {
            n += has_alterables(o) && val(o, A) == 2.0;
        });
        return n;
    };
    auto press_key = [&](int key) {
        push_key(key, true);
        tick();
        push_key(key, false);
        tick(2);
    };

    // A line of walls along row 1, in the map too.
    tool_button("tool_line", 1);
    drag({{1, 1}, {4, 1}});
    for (int c = 1; c <= 4; c++)
        EXPECT_EQ(units_at(c, 1), wall) << c;
    EXPECT_EQ(map()->get_tile_x(0, 3, 1), 1);
    EXPECT_EQ(units_at(5, 1), none);
    EXPECT_EQ(units_at(0, 1), none) << "the edge ring stays empty";

    // A rectangle of goals: its outline only.
    wheel_to(2);
    brush("goal");
    drag({{8, 1}, {10, 3}});
    for (auto cell : std::vector<std::pair<int, int>>{
             {8, 1}, {9, 1}, {10, 1}, {8, 2}, {10, 2}, {8, 3}, {9, 3}, {10, 3}})
        EXPECT_EQ(units_at(cell.first, cell.second), goal) << cell.first << "," << cell.second;
    EXPECT_EQ(units_at(9, 2), none) << "inside the outline";

    // A filled rectangle of blocks, dragged up and to the left.
    wheel_to(3);
    brush("block");
    drag({{2, 6}, {1, 5}});
    for (auto cell : std::vector<std::pair<int, int>>{{1, 5}, {2, 5}, {1, 6}, {2, 6}})
        EXPECT_EQ(units_at(cell.first, cell.second), block) << cell.first << "," << cell.second;
    EXPECT_EQ(units_at(3, 6), none);

    // The fill: over the blocks its preview marks their four cells; a click
    // turns them into walls and leaves their neighbours.
    tool_button("tool_fill", 5);
    brush("wall");
    point_at(1, 5);
    tick(4);
    std::set<std::pair<int, int>> marked;
    each(&frame, TYPE_EDITORLINEINDICATOR_327, [&](FrameObject *o) {
        if (alive(o))
            marked.insert({int(val(o, D)), int(val(o, E))});
    });
    EXPECT_EQ(marked, (std::set<std::pair<int, int>>{{1, 5}, {2, 5}, {1, 6}, {2, 6}}));
    drag({{1, 5}});
    for (auto cell : std::vector<std::pair<int, int>>{{1, 5}, {2, 5}, {1, 6}, {2, 6}})
        EXPECT_EQ(units_at(cell.first, cell.second), wall) << cell.first << "," << cell.second;
    EXPECT_EQ(units_at(3, 5), none);
    EXPECT_EQ(units_at(2, 2), Units{"object002"}) << "the player stays";

    // The normal tool over a wall changes it into the held hole.
    tool_button("tool_normal", 0);
    brush("hole");
    drag({{4, 1}});
    EXPECT_EQ(units_at(4, 1), hole);
    EXPECT_EQ(map()->get_tile_x(0, 4, 1), 5);

    // The eraser swept along row 1 takes each wall once.
    tool_button("tool_erase", 6);
    drag({{1, 1}, {2, 1}, {3, 1}});
    for (int c = 1; c <= 3; c++)
        EXPECT_EQ(units_at(c, 1), none) << c;
    EXPECT_EQ(map()->get_tile(0, 2, 1), -1);
    EXPECT_EQ(units_at(4, 1), hole) << "not swept";

    // The select tool picks the draft's wall column; the cursor carries
    // copies of it, a click stamps it, Right turns it a quarter and the
    // next click lays it along row 6; a right click lets it go.
    tool_button("tool_select", 4);
    drag({{6, 3}, {6, 5}});
    EXPECT_EQ(value(e4, T), 1.0);
    EXPECT_EQ(value(e4, U), 3.0);
    EXPECT_EQ(copies(), 3) << "one carried copy per picked wall";
    point_at(4, 5);
    tick(3);
    drag({{4, 5}});
    for (int r = 3; r <= 5; r++) {
        EXPECT_EQ(units_at(4, r), wall) << r;
        EXPECT_EQ(units_at(6, r), wall) << "the picked walls stay " << r;
    }
    press_key(SDLK_RIGHT);
    EXPECT_EQ(value(e4, T), 3.0) << "turned: three wide";
    EXPECT_EQ(value(e4, U), 1.0);
    EXPECT_EQ(copies(), 3);
    point_at(5, 6);
    tick(3);
    drag({{5, 6}});
    for (int c = 3; c <= 5; c++)
        EXPECT_EQ(units_at(c, 6), wall) << c;
    EXPECT_EQ(units_at(5, 5), none);
    EXPECT_EQ(value(last(&frame, TYPE_DATAEDITOR3_323), P), 1.0) << "the level changed";
    push_button(3, true);
    tick();
    push_button(3, false);
    tick(2);
    EXPECT_EQ(value(e4, V), 0.0);
    EXPECT_EQ(copies(), 0) << "the carried copies go with the selection";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The editable world's draft map: the level settings (F1) lead to the
// palette list, whose buttons preview their palette under the mouse and
// recolour the level when pressed; the level brush places a level icon and
// opens its menu, where the arrows move the armed colour picker.
class SampleEditorMap : public SampleEditor
{
protected:
    void open_map()
    {
        open_level_list();
        if (HasFatalFailure())
            return;
        click(level_button("2level"));
        ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
        tick(10);
    }
    FrameObject *selector(const char *menu)
    {
        FrameObject *found = nullptr;
        each(&frame, TYPE_EDITORCOLOURSELECTOR_334, [&](FrameObject *o) {
            if (alive(o) && string(o, B) == menu)
                found = o;
        });
        return found;
    }
};

TEST_F(SampleEditorMap, ThePaletteListPreviewsOnHoverAndAClickRecoloursTheLevel)
{
    open_map();
    if (HasFatalFailure())
        return;
    // The palette's cells as the level has them.
    Active *colours = last<Active>(&frame, TYPE_DATACOLOURS_74);
    std::vector<uint32_t> before;
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++)
            before.push_back(colours->get_color(x, y));

    tap(1073741882); // F1
    ASSERT_TRUE(tick_until([&] { return menu() == "editorsettingsmenu"; }, 10));
    tick(10);
    click(button("palette"));
    ASSERT_TRUE(tick_until([&] { return menu() == "paletteload"; }, 10));
    FrameObject *preview = selector("paletteload");
    ASSERT_NE(preview, nullptr);
    FrameObject *contrast = button("contrast.png,1");
    ASSERT_NE(contrast, nullptr) << "the game's palettes are listed with root 1";
    ASSERT_NE(button("default.png,1"), nullptr);
    tick(10);
    int box[4];
    contrast->get_screen_aabb(box);
    ASSERT_TRUE(warp((box[0] + box[2]) / 2, (box[1] + box[3]) / 2));
    tick(3);
    EXPECT_EQ(string(preview, A), "contrast.png") << "previewed under the mouse";
    EXPECT_TRUE(shown(preview));
    EXPECT_EQ(string(last(&frame, TYPE_DATACOLOURS_74), A), "default.png") << "not yet chosen";

    click(contrast);
    EXPECT_EQ(string(colours, A), "contrast.png");
    EXPECT_EQ(value(colours, A), 1.0);
    EXPECT_EQ(value(last(&frame, TYPE_DATAEDITOR3_323), P), 1.0) << "an unsaved change";
    std::vector<uint32_t> after;
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++)
            after.push_back(colours->get_color(x, y));
    EXPECT_NE(after, before) << "the level's colours come from the new palette";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

TEST_F(SampleEditorMap, ALevelIconOpensItsMenuWhereTheArrowsPickItsColour)
{
    open_map();
    if (HasFatalFailure())
        return;
    click(button("brush_level"));
    EXPECT_EQ(string(last(&frame, TYPE_EDITORLEVELPLACER_84), A), "level");
    point_at(5, 4);
    tick(3);
    push_button(1, true);
    tick(3);
    push_button(1, false);
    ASSERT_TRUE(tick_until([&] { return menu() == "addlevel"; }, 10));
    FrameObject *icon = last(&frame, TYPE_LEVEL_85);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(value(last(&frame, TYPE_DATAEDITOR_194), M), double(FixedValue(icon)));
    tick(3);
    EXPECT_TRUE(shown(last(&frame, TYPE_PAUSEMENUBACKGROUND_125))) << "the menu's backdrop";
    tick(6);
    click(button("setcolour"));
    EXPECT_EQ(value(last(&frame, TYPE_DATAEDITOR2_241), W), 1.0) << "armed";
    tick(6);
    // The cell it has (a click on the palette may have chosen one), -1, -1
    // for none.
    int column = -1, row = -1;
    if (!string(icon, J).empty()) {
        ASSERT_EQ(std::sscanf(string(icon, J).c_str(), "%d,%d", &column, &row), 2);
    }
    // Right twice, then down once: each a press of its own.
    for (int key : {1073741903, 1073741903, 1073741905}) {
        tap(key);
        tick(14);
    }
    // A picker at -1 steps to 0 first; the palette is 7 by 5 cells.
    const int to_column = std::min(6, std::max(0, column + 1) + 1),
              to_row = std::min(4, row + 1);
    EXPECT_EQ(string(icon, J), std::to_string(to_column) + "," + std::to_string(to_row));
    FrameObject *picker = last(&frame, TYPE_EDITORPALETTEPICKER_208);
    EXPECT_TRUE(shown(picker));
    EXPECT_EQ(value(picker, D), to_column);
    EXPECT_EQ(value(picker, E), to_row);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The level settings over the canvas (F1): a switch, then the size menu,
// where a step, a preset and "apply" resize the level; "return" and
// "closemenu" lead back to the canvas. Then the editor menu (Escape):
// "return" asks about the changed level, "no" (by keys) keeps it, and
// "delete" with "yes" removes its files and leaves for the level list.
TEST_F(SampleEditor, TheLevelSettingsResizeAndTheEditorMenuDeletesTheLevel)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    FrameObject *gen = last(&frame, TYPE_DATAGENERAL_1);
    tap(SDLK_F1);
    ASSERT_TRUE(tick_until([&] { return menu() == "editorsettingsmenu"; }, 5));
    tick(6);
    click(button("disableshake"));
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL5_348), H), 1.0);
    tick(6);
    click(button("levelsize"));
    ASSERT_TRUE(tick_until([&] { return menu() == "levelsize"; }, 5));
    auto counter = [&](const char *name) {
        double v = NO_VALUE;
        each(&frame, TYPE_EDITORCOUNTER_331, [&](FrameObject *o) {
            if (alive(o) && string(o, A) == name)
                v = value(o, A);
        });
        return v;
    };
    EXPECT_EQ(counter("levelw"), 10.0) << "the draft's 12 columns less the border";
    EXPECT_EQ(counter("levelh"), 6.0);
    tick(6);
    click(button("w++"));
    EXPECT_EQ(counter("levelw"), 15.0);
    tick(6);
    click(button("s148"));
    EXPECT_EQ(counter("levelw"), 12.0);
    EXPECT_EQ(counter("levelh"), 6.0);
    EXPECT_EQ(value(gen, K), 12.0) << "only apply resizes";
    tick(6);
    click(button("apply"));
    EXPECT_EQ(value(gen, K), 14.0);
    EXPECT_EQ(value(gen, M), 8.0);
    EXPECT_EQ(map()->get_layer_width(0), 14);
    EXPECT_EQ(value(last(&frame, TYPE_DATAEDITOR3_323), P), 1.0);
    tick(6);
    click(button("return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editorsettingsmenu"; }, 5));
    tick(6);
    click(button("closemenu"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 5));

    tick(6);
    tap(27);
    ASSERT_TRUE(tick_until([&] { return menu() == "editormenu"; }, 5));
    tick(6);
    click(button("return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "unsaved_confirm"; }, 5));
    tick(6);
    tap(1073741905); // down arrow, to "no"
    ASSERT_TRUE(tick_until([&] { return selected() == "no"; }, 15));
    tick(6);
    tap(13);
    ASSERT_TRUE(tick_until([&] { return menu() == "editormenu"; }, 5));
    EXPECT_EQ(value(gen, K), 14.0) << "the level is still on the canvas";

    tick(6);
    click(button("delete"));
    ASSERT_TRUE(tick_until([&] { return menu() == "deleteconfirm"; }, 5));
    tick(6);
    click(button("yes"));
    ASSERT_TRUE(tick_until([&] { return menu() == "level"; }, 5));
    for (const char *f : {"1level.l", "1level.ld"})
        EXPECT_FALSE(std::filesystem::exists(scripts.scratch.file("Data/Worlds/1world/") + f))
            << f;
    EXPECT_EQ(level_button("1level"), nullptr);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// "test" in the editor menu plays the level on the canvas; "closemenu"
// first gives the canvas back.
TEST_F(SampleEditor, TheEditorMenuClosesAndTestsTheLevel)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    tap(27);
    ASSERT_TRUE(tick_until([&] { return menu() == "editormenu"; }, 5));
    tick(6);
    click(button("closemenu"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 5));
    EXPECT_NE(button("brush_wall"), nullptr) << "the tool bar is back";
    tick(6);
    tap(27);
    ASSERT_TRUE(tick_until([&] { return menu() == "editormenu"; }, 5));
    tick(6);
    click(button("test"));
    ASSERT_TRUE(tick_until([&] { return frame.group_play == 1; }, 10));
    EXPECT_FALSE(frame.group_editor);
    EXPECT_EQ(menu(), "ingame");
    EXPECT_EQ(value(last(&frame, TYPE_DATAEDITOR3_323), O), 1.0) << "a play from the editor";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The canvas's quick controls on the sample, as a player meets them: the
// hotbar row the sample's scripts lay out, chosen by digits, the wheel and
// clicks; the quick words I, U, Y; F4's pick by name; F's direction
// markers; the sidebar; then a pad plugged in, whose held stick walks the
// cursor in the repeat's rhythm while the hint icons slide in and the
// d-pad hint's labels are drawn; and R's object list.
TEST_F(SampleEditor, TheCanvassQuickControlsActOnTheSample)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    // A hotbar an earlier session filled: the first three slots hold the
    // wall, the player and the goal.
    scripts.run("for i, h in ipairs(sample.hotbar) do local o = sample.object(h) "
                "if o ~= nil and i <= 3 then o.strings[1] = ({'wall', 'player', 'goal'})[i] end "
                "end");
    FrameObject *e4 = last(&frame, TYPE_DATAEDITOR4_352);
    FrameObject *ed = last(&frame, TYPE_DATAEDITOR_194);
    FrameObject *brush = last(&frame, TYPE_EDITORLEVELPLACER_84);
    FrameObject *mark = last(&frame, TYPE_EDITORCURROBJLISTSELECTOR_347);
    auto slot = [&](int n) {
        FrameObject *found = nullptr;
        each(&frame, TYPE_EDITORHOTBARBUTTON_351, [&](FrameObject *o) {
            if (alive(o) && value(o, B) == n)
                found = o;
        });
        return found;
    };
    for (int n = 0; n < 10; n++)
        ASSERT_NE(slot(n), nullptr) << n;
    tick(8);
    EXPECT_EQ(value(e4, A), -1.0) << "no slot chosen yet";
    EXPECT_EQ(frame_y(mark), -54) << "the highlight parked";
    EXPECT_EQ(int(static_cast<Active *>(slot(0))->current_animation), 1) << "filled";
    EXPECT_EQ(int(static_cast<Active *>(slot(5))->current_animation), 0) << "empty";

    // Digit 2, then the wheel.
    tap('2');
    EXPECT_EQ(value(e4, A), 1.0);
    tick();
    EXPECT_EQ(frame_x(mark), frame_x(slot(1)));
    EXPECT_TRUE(mark->flags & VISIBLE);
    tick(6);
    push_wheel(0, 1, false);
    tick(3);
    EXPECT_EQ(value(e4, A), 2.0);
    // A click takes the slot's object onto the brush.
    tick(6);
    click(slot(1));
    EXPECT_EQ(value(e4, A), 1.0);
    EXPECT_EQ(string(brush, A), "player");
    click(slot(0));
    EXPECT_EQ(string(brush, A), "wall");

    // The quick words: I, then U and Y after the cool-down.
    const std::pair<int, const char *> words[] = {{'i', "player"}, {'u', "block"}, {'y', "hole"}};
    for (const auto &w : words) {
        tick(6);
        tap(w.first);
        EXPECT_EQ(string(brush, A), w.second) << char(w.first);
    }
    // F4 asks for a name to pick by.
    tick(6);
    tap(SDLK_F4);
    EXPECT_EQ(value(ed, D), 17.0);
    // The name dialog is open; Escape leaves it for the canvas.
    tick(6);
    tap(SDLK_ESCAPE);
    ASSERT_TRUE(tick_until([&] { return menu() == "editor" && !show_text_input; }, 30))
        << menu();
    set_value(ed, D, 0.0);

    // F held marks the facing of the level's objects, letting go clears them.
    tick(6);
    push_key('f', true);
    tick(3);
    EXPECT_GT(frame.instances[TYPE_EDITORMULTIDIR_360].size(), 0u);
    push_key('f', false);
    tick(2);
    EXPECT_EQ(frame.instances[TYPE_EDITORMULTIDIR_360].size(), 0u);

    // The sidebar's buttons carry the mark.
    // One "layer1" on the canvas, the sidebar's.
    FrameObject *layer1 = nullptr;
    int layer1s = 0;
    each(&frame, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *o) {
        if (alive(o) && string(o, A) == "layer1" &&
            (layer1 == nullptr || frame_x(o) > frame_x(layer1)))
            layer1 = o;
        layer1s += alive(o) && string(o, A) == "layer1";
    });
    ASSERT_NE(layer1, nullptr);
    EXPECT_EQ(layer1s, 1);
    EXPECT_TRUE(flag(layer1, 10));
    EXPECT_EQ(frame_x(layer1), frame.width - 18);

    // A pad: the held stick steps the cursor on ticks 1, 10, 15, 18.
    pad = VirtualPad::controller("Pad");
    tick();
    pad.open();
    pad_open = true;
    tick(10);
    FrameObject *cur = last(&frame, TYPE_EDITORTILEPLACER_195);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    tick(); // seen held at the end of this tick
    std::vector<int> steps;
    double at = value(cur, D);
    for (int t = 1; t <= 19; t++) {
        tick();
        if (value(cur, D) != at)
            steps.push_back(t);
        at = value(cur, D);
    }
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_EQ(steps, (std::vector<int>{1, 10, 15, 18}));
    EXPECT_EQ(value(last(&frame, TYPE_DATACONTROLSEDITOR_343), C), 1.0) << "pad mode";

    // The hint icons have slid in to their homes, and the d-pad hint's
    // labels are drawn around it.
    tick(20);
    FrameObject *dpad = last(&frame, TYPE_EDITORBUTTONSDPAD_354);
    ASSERT_NE(dpad, nullptr);
    EXPECT_NEAR(frame_x(dpad), 90, 3);
    EXPECT_NEAR(frame_y(dpad), 390, 3);
    platform_before_swap = present_hook;
    auto shades_above = [&] {
        std::set<uint32_t> shades;
        const int x = frame_x(dpad), y = frame_y(dpad) - 32;
        on_present = [&] {
            for (int py = y - 7; py <= y + 7; py++)
                for (int px = x - 14; px <= x + 14; px++)
                    shades.insert(read_pixel_top(px, py, 480) | 0xFF000000u);
        };
        tick();
        on_present = nullptr;
        return shades.size();
    };
    EXPECT_GE(shades_above(), 6u) << "\"up\" over the d-pad hint";
    const std::string labels = string(dpad, A);
    set_string(dpad, A, "");
    EXPECT_LE(shades_above(), 3u) << "no labels without the list";
    set_string(dpad, A, labels);

    // R: the palette, and the whole object list over it.
    tick(6);
    tap('r');
    EXPECT_EQ(menu(), "objlist");
    EXPECT_LT(value(editor2, Y), 0.0) << "the page slides in from the left";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The canvas's work on whole objects in the sample, by mouse and keys: a
// Ctrl-drag carries the wall with its map cell, the "undo" button takes
// the drag back, D moves the whole level and Ctrl+Z moves it back, "test"
// plays the draft and F3 returns to it as it was, Ctrl+Delete clears it.
TEST_F(SampleEditor, TheCanvasCarriesUndoesMovesTestsAndClears)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    using Units = std::vector<std::string>;
    ASSERT_EQ(units_at(6, 4), Units{"object001"});
    const int wall_x = map()->get_tile_x(0, 6, 4), wall_y = map()->get_tile_y(0, 6, 4);
    tick(10);
    point_at(6, 4);
    tick(3);
    push_key(SDLK_LCTRL, true);
    push_button(1, true);
    tick(3);
    point_at(8, 5);
    tick(3);
    push_button(1, false);
    push_key(SDLK_LCTRL, false);
    tick(3);
    EXPECT_EQ(units_at(8, 5), Units{"object001"});
    EXPECT_EQ(units_at(6, 4), Units{});
    EXPECT_EQ(map()->get_tile_x(0, 8, 5), wall_x);
    EXPECT_EQ(map()->get_tile_y(0, 8, 5), wall_y);
    EXPECT_EQ(map()->get_tile(0, 6, 4), -1);

    tick(10);
    click(button("undo"));
    EXPECT_EQ(units_at(6, 4), Units{"object001"}) << "the drag taken back";
    EXPECT_EQ(map()->get_tile_x(0, 6, 4), wall_x);
    EXPECT_EQ(map()->get_tile(0, 8, 5), -1);

    tick(20);
    push_key('d', true);
    tick(2);
    push_key('d', false);
    tick(3);
    EXPECT_EQ(units_at(3, 2), Units{"object002"}) << "everything one cell right";
    EXPECT_EQ(units_at(7, 4), Units{"object001"});
    EXPECT_EQ(map()->get_tile_x(0, 7, 4), wall_x);
    tick(10);
    push_key(SDLK_LCTRL, true);
    tick();
    push_key('z', true);
    tick(2);
    push_key('z', false);
    push_key(SDLK_LCTRL, false);
    tick(3);
    EXPECT_EQ(units_at(2, 2), Units{"object002"}) << "and back";
    EXPECT_EQ(units_at(6, 4), Units{"object001"});

    tick(20);
    click(button("test"));
    ASSERT_TRUE(tick_until([&] { return frame.group_play && !frame.group_editor; }, 10));
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL_1), C), 0.0) << "playing";
    tick(30);
    tap(SDLK_F3);
    ASSERT_TRUE(tick_until([&] { return frame.group_editor && menu() == "editor"; }, 30));
    tick(3);
    EXPECT_EQ(units_at(2, 2), Units{"object002"}) << "the draft as it was";
    EXPECT_EQ(units_at(6, 4), Units{"object001"});

    tick(10);
    push_key(SDLK_LCTRL, true);
    tick();
    push_key(SDLK_DELETE, true);
    tick(2);
    push_key(SDLK_DELETE, false);
    push_key(SDLK_LCTRL, false);
    tick(3);
    EXPECT_EQ(units_at(2, 2), Units{});
    EXPECT_EQ(units_at(6, 4), Units{});
    EXPECT_EQ(map()->get_tile(0, 6, 4), -1);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// ---- New levels and the search in the editor's level list -----------------------

// The level list of "1world", reached as a player reaches it: through the
// menus to the draft's canvas and back.
class SampleEditorLevels : public SampleEditor
{
protected:
    void TearDown() override
    {
        for (const char *f :
             {"./Data\\Worlds\\1world\\world_data.txt", "./Data\\Worlds\\1world\\3level.ld"})
            INI::reset_cache(f);
        SampleEditor::TearDown();
    }
    void open_level_list()
    {
        open_canvas();
        if (HasFatalFailure())
            return;
        click(button("return"));
        ASSERT_TRUE(tick_until([&] { return menu() == "level"; }, 10));
        tick(10);
    }
    int world_counter(const char *key)
    {
        return last<INI>(&frame, TYPE_INIMAP_86)->get_value_int("levels", key, 0);
    }
};

// "newlevel", a name and the question's one answer: the world's first free
// slot opens empty on the canvas, and the mouse paints on it.
TEST_F(SampleEditorLevels, ANewLevelFromTheListOpensEmptyOnTheCanvas)
{
    open_level_list();
    if (HasFatalFailure())
        return;
    const int id = world_counter("levelid"), rolling = world_counter("rolling_levelid");
    ASSERT_NE(button("newlevel"), nullptr);
    EXPECT_EQ(string(button("newlevel"), E), "New level");
    click(button("newlevel"));
    ASSERT_TRUE(tick_until([&] { return menu() == "name" && show_text_input; }, 10));
    EXPECT_EQ(text_input_title, "Name the new level");
    push_text("Fresh");
    tick();
    tap(SDLK_RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "themeload_confirm_newlevel"; }, 10));
    ASSERT_NE(button("no"), nullptr);
    EXPECT_EQ(string(button("no"), E), "Start empty");
    tick(12);
    click(button("no"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
    tick(5);

    // 1world holds 1level and 2level: the new level is 3level, 26 by 20.
    FrameObject *general = last(&frame, TYPE_DATAGENERAL_1);
    EXPECT_EQ(string(last(&frame, TYPE_DATAEDITOR_194), D), "3level");
    EXPECT_EQ(string(general, D), "Fresh");
    EXPECT_EQ(string(last(&frame, TYPE_DATACOLOURS_74), C), "0003");
    EXPECT_EQ(value(general, K), 26.0);
    EXPECT_EQ(value(general, M), 20.0);
    EXPECT_EQ(world_counter("levelid"), id + 1);
    EXPECT_EQ(world_counter("rolling_levelid"), rolling + 1);
    EXPECT_EQ(units_at(2, 2), std::vector<std::string>{}) << "none of the draft's units";
    EXPECT_EQ(units_at(6, 4), std::vector<std::string>{});

    // The wall from the tool bar, painted on the new level.
    tick(10);
    click(button("brush_wall"));
    EXPECT_EQ(string(held(), A), "wall");
    point_at(9, 7);
    tick(3);
    push_button(1, true);
    tick(3);
    push_button(1, false);
    tick(2);
    EXPECT_EQ(units_at(9, 7), std::vector<std::string>{"object001"});
    EXPECT_EQ(map()->get_tile_x(0, 9, 7), 1);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A digit typed in the list begins a search from it; the confirmed search
// leaves the levels whose name holds it. Keys that are no letter or digit,
// or that a control has, search nothing.
TEST_F(SampleEditorLevels, TypingInTheListSearchesItsLevels)
{
    open_level_list();
    if (HasFatalFailure())
        return;
    ASSERT_NE(level_button("1level"), nullptr);
    ASSERT_NE(level_button("2level"), nullptr);
    // F5 is no letter; W moves the list's cursor.
    for (int key : {int(SDLK_F5), int('w')}) {
        tick(12);
        tap(key);
        tick(3);
        EXPECT_EQ(menu(), "level") << key;
        EXPECT_FALSE(show_text_input) << key;
    }
    tick(12);
    tap('2');
    ASSERT_TRUE(tick_until([&] { return menu() == "name" && show_text_input; }, 10));
    EXPECT_EQ(text_input_title, "Search the levels");
    EXPECT_EQ(input_text, "2") << "the typed digit begins the search";
    tick();
    tap(SDLK_RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "level" && !show_text_input; }, 10));
    tick(3);
    EXPECT_EQ(string(editor2, D), "2");
    EXPECT_EQ(level_button("1level"), nullptr);
    EXPECT_NE(level_button("2level"), nullptr);
    EXPECT_NE(button("newlevel"), nullptr) << "the list's own buttons stay";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// ==== A world map's level icons and paths in the editor ====
// On the draft map a player places a level icon and uses its menu by
// mouse: the number steps and style, the state, the level it leads to
// (from the level list, which sorts the other way round and where the
// pointer highlights the entry a click chooses), back to the canvas, and
// the removal of a second icon. Paths:
// the palette's path brush places one, its path set-up button opens the
// path menu on it, whose choices (by mouse and by the menu cursor's keys)
// the path takes.
class SampleEditorIcons : public SampleEditorMap
{
protected:
    // The icon's number display: the newest Editor_levelnum whose value A is 0.
    FrameObject *number_display()
    {
        FrameObject *found = nullptr;
        each(&frame, TYPE_EDITORLEVELNUM_152, [&](FrameObject *o) {
            if (found == nullptr && alive(o) && value(o, A) == 0.0)
                found = o;
        });
        return found;
    }
    // A click of the canvas cell with whatever the brush holds.
    void place_at(int column, int row)
    {
        point_at(column, row);
        tick(3);
        push_button(1, true);
        tick(3);
        push_button(1, false);
        tick(3);
    }
    FrameObject *editor_data() { return last(&frame, TYPE_DATAEDITOR_194); }
};

TEST_F(SampleEditorIcons, ALevelIconsMenuSetsItsNumberStateAndLevelAndRemovesAnIcon)
{
    open_map();
    if (HasFatalFailure())
        return;
    click(button("brush_level"));
    place_at(5, 4);
    ASSERT_TRUE(tick_until([&] { return menu() == "addlevel"; }, 10));
    FrameObject *icon = last(&frame, TYPE_LEVEL_85);
    ASSERT_NE(icon, nullptr);
    tick(6);
    ASSERT_NE(number_display(), nullptr);
    const double start = value(number_display(), B);
    EXPECT_EQ(start, value(icon, M)) << "the display starts from the icon's number";

    click(button("y++"));
    EXPECT_EQ(value(number_display(), B), std::min(99.0, start + 10));
    tick(6);
    click(button("y-"));
    EXPECT_EQ(value(number_display(), B), std::min(99.0, start + 10) - 1);
    tick(6);
    click(button("s2"));
    EXPECT_EQ(value(icon, L), 1.0);
    tick(6);
    click(button("l3"));
    EXPECT_EQ(value(number_display(), C), 1.0);
    EXPECT_EQ(value(number_display(), B), 0.0) << "a new style counts from 0";
    tick(2);
    EXPECT_EQ(value(icon, N), 1.0) << "the icon takes the style";

    // The level it leads to, from the list.
    tick(6);
    click(button("changelevel"));
    ASSERT_TRUE(tick_until([&] { return menu() == "levelselect"; }, 5));
    ASSERT_NE(level_button("1level"), nullptr);
    ASSERT_NE(level_button("2level"), nullptr);
    EXPECT_LT(frame_x(level_button("1level")), frame_x(level_button("2level")));
    tick(6);
    click(button("sort"));
    ASSERT_TRUE(tick_until([&] { return level_button("1level") != nullptr; }, 5));
    EXPECT_GT(frame_x(level_button("1level")), frame_x(level_button("2level")))
        << "the other way round";
    EXPECT_EQ(menu(), "levelselect");
    FrameObject *entry = level_button("1level");
    tick(6);
    click(entry);
    ASSERT_TRUE(tick_until([&] { return menu() == "addlevel"; }, 5));
    EXPECT_EQ(string(icon, D), "1level");
    EXPECT_EQ(string(icon, E), "First draft") << "the level's name, from its file";
    ASSERT_NE(button("changelevel"), nullptr);
    EXPECT_EQ(string(button("changelevel"), E), "First draft") << "the button names the level";
    tick(3);
    EXPECT_EQ(value(icon, L), 1.0) << "the rest of the icon as it was";
    EXPECT_EQ(value(icon, N), 1.0);

    tick(6);
    click(button("return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 5));
    EXPECT_EQ(value(editor_data(), M), 0.0) << "no icon edited any more";
    EXPECT_FALSE(shown(last(&frame, TYPE_PAUSEMENUBACKGROUND_125)));

    // A second icon, removed from its menu.
    // The map's own marker and the first icon stay.
    const size_t icons = frame.instances[TYPE_LEVEL_85].size();
    tick(10);
    click(button("brush_level"));
    place_at(3, 2);
    ASSERT_TRUE(tick_until([&] { return menu() == "addlevel"; }, 10));
    FrameObject *second = last(&frame, TYPE_LEVEL_85);
    ASSERT_NE(second, icon);
    tick(6);
    click(button("removelevel"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 5));
    EXPECT_EQ(frame.instances[TYPE_LEVEL_85].size(), icons) << "the second is off the map";
    EXPECT_EQ(last(&frame, TYPE_LEVEL_85), icon) << "the first stays";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

TEST_F(SampleEditorIcons, ThePathMenuOpensOnThePlacedPathAndItsChoicesReachThePath)
{
    open_map();
    if (HasFatalFailure())
        return;
    open_palette();
    if (HasFatalFailure())
        return;
    tick(6);
    click(button("brush_path"));
    EXPECT_EQ(string(last(&frame, TYPE_EDITORLEVELPLACER_84), A), "path");
    tick(6);
    click(button("editor_return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 5));
    tick(10);
    place_at(4, 3);
    FrameObject *path = last(&frame, TYPE_PATH_213);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(value(path, D), 4.0);
    EXPECT_EQ(value(path, E), 3.0);

    tick(6);
    open_palette();
    if (HasFatalFailure())
        return;
    tick(6);
    click(button("brush_pathsetup"));
    ASSERT_TRUE(tick_until([&] { return menu() == "setpath"; }, 5));
    EXPECT_EQ(value(editor_data(), M), double(FixedValue(path)));
    tick(6);
    click(button("visible"));
    tick(6);
    click(button("s4"));
    tick(2);
    EXPECT_EQ(value(path, M), 1.0) << "shown";
    EXPECT_EQ(value(path, N), 3.0) << "the fourth gate";

    // By keys: the cursor to "y++" (left column, last row), then confirm.
    ASSERT_TRUE(warp(5, 5));
    tick(6);
    // Down to the last row, then left when the cursor is in the right
    // column; the button under the cursor is told a tick after a move.
    for (int i = 0; i < 8 && selected() != "y++" && selected() != "return"; i++) {
        tick(10);
        tap(1073741905); // down arrow
        tick();
    }
    if (selected() == "return") {
        tick(10);
        tap(1073741904); // left arrow
    }
    ASSERT_TRUE(tick_until([&] { return selected() == "y++"; }, 15)) << selected();
    tick(6);
    tap(13);
    tick(2);
    EXPECT_EQ(value(path, P), 5.0) << "the requirement by five";
    bool display = false;
    each(&frame, TYPE_EDITORNUMBER_338, [&](FrameObject *o) {
        display = display || (alive(o) && string(o, B) == "PathSetup" && value(o, B) == 5.0);
    });
    EXPECT_TRUE(display) << "the menu shows the requirement";

    tick(6);
    click(button("return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "currobjlist"; }, 5));
    bool left = false;
    each(&frame, TYPE_EDITORNUMBER_338, [&](FrameObject *o) {
        left = left || (alive(o) && string(o, B) == "PathSetup");
    });
    EXPECT_FALSE(left) << "the display goes with the menu";
    EXPECT_EQ(value(path, P), 5.0);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

class SampleEditorObjectEdit : public SampleEditor
{
protected:
    double number(const char *shows)
    {
        double v = NO_VALUE;
        each(&frame, TYPE_EDITORNUMBER_338, [&](FrameObject *o) {
            if (alive(o) && string(o, A) == "objectedit" && string(o, B) == shows)
                v = value(o, B);
        });
        return v;
    }
};

// Escape's editor menu leads to the themes: the game's theme loads after
// its question, the world's own is deleted after its question; the
// palette's right click opens the object-edit menu, whose buttons change
// the unit and whose "return" gives the palette back.
TEST_F(SampleEditorObjectEdit, TheEditorMenusThemesAndThePalettesObjectEditAnswerThePlayer)
{
    scripts.scratch.write("Data/Worlds/1world/Themes/2theme.txt", "[general]\nname=Old\n");
    open_canvas();
    if (HasFatalFailure())
        return;
    tap(27);
    ASSERT_TRUE(tick_until([&] { return menu() == "editormenu"; }, 5));
    tick(6);
    click(button("theme"));
    ASSERT_TRUE(tick_until([&] { return menu() == "themes"; }, 5));
    tick(6);
    click(button("loadtheme"));
    ASSERT_TRUE(tick_until([&] { return menu() == "themeload"; }, 5));
    EXPECT_NE(button("2theme.txt,0"), nullptr);
    tick(6);
    click(button("1theme.txt,1"));
    ASSERT_TRUE(tick_until([&] { return menu() == "themeload_confirm"; }, 5));
    tick(6);
    click(button("yes"));
    ASSERT_TRUE(tick_until([&] { return menu() == "themeload"; }, 5));
    EXPECT_EQ(string(last(&frame, TYPE_DATAEDITOR3_323), A), "Autumn") << "the theme's name";
    tick(6);
    click(button("return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "themes"; }, 5));
    tick(6);
    click(button("deletetheme"));
    ASSERT_TRUE(tick_until([&] { return menu() == "themedelete"; }, 5));
    EXPECT_EQ(button("1theme.txt,1"), nullptr) << "the game's themes are not offered";
    tick(6);
    click(button("2theme.txt,0"));
    ASSERT_TRUE(tick_until([&] { return menu() == "themedelete_confirm"; }, 5));
    tick(6);
    click(button("yes"));
    ASSERT_TRUE(tick_until([&] { return menu() == "themedelete"; }, 5));
    EXPECT_FALSE(std::filesystem::exists(
        scripts.scratch.file("Data/Worlds/1world/Themes/2theme.txt")));
    EXPECT_TRUE(std::filesystem::exists(scripts.scratch.file("Data/Themes/1theme.txt")));
    EXPECT_EQ(button("2theme.txt,0"), nullptr);
    for (const char *back : {"themes", "editormenu"}) {
        tick(6);
        click(button("return"));
        ASSERT_TRUE(tick_until([&] { return menu() == back; }, 5)) << back;
    }
    tick(6);
    click(button("closemenu"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 5));

    tick(12);
    tap(9); // Tab
    ASSERT_TRUE(tick_until([&] { return menu() == "currobjlist"; }, 5));
    tick(30);
    right_click(palette_button("wall"));
    ASSERT_TRUE(tick_until([&] { return menu() == "objectedit"; }, 5));
    FrameObject *obj = edited();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(std::string(obj->get_name()), "object001") << "the wall";
    const double h = handle(obj);
    tick(6);
    EXPECT_TRUE(shown(obj));
    struct {
        const char *button;
        Letter letter;
        double after;
    } steps[] = {{"+", B, 1}, {"+", B, 2}, {"w5", B, 7}, {"l+", O, 11}, {"a3", C, 4}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.button);
        tick(6);
        click(button(s.button));
        EXPECT_EQ(value(obj, s.letter), s.after);
    }
    EXPECT_EQ(number("TextType"), 7.0);
    EXPECT_EQ(number("ZLevel"), 11.0);
    tick(6);
    click(button("return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "currobjlist"; }, 5));
    EXPECT_EQ(referred(h), nullptr) << "the settings ended";
    EXPECT_TRUE(std::isnan(number("TextType")));

    // Opened again, the wall keeps what the buttons gave it.
    tick(12);
    right_click(palette_button("wall"));
    ASSERT_TRUE(tick_until([&] { return menu() == "objectedit"; }, 5));
    ASSERT_NE(edited(), nullptr);
    EXPECT_EQ(value(edited(), B), 7.0);
    EXPECT_EQ(value(edited(), O), 11.0);
    EXPECT_EQ(value(edited(), C), 4.0);

    // The colour menu starts on the wall's colour and gives the menu back.
    tick(6);
    click(button("colour"));
    ASSERT_TRUE(tick_until([&] { return menu() == "object_colour"; }, 5));
    tick(3);
    FrameObject *picker = last(&frame, TYPE_EDITORPALETTEPICKER_208);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(value(picker, D), 3.0);
    EXPECT_EQ(value(picker, E), 0.0);
    tick(6);
    click(button("return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "objectedit"; }, 5));
    EXPECT_EQ(value(last(&frame, TYPE_DATAEDITOR_194), U), 0.0);
    EXPECT_EQ(number("TextType"), 7.0);

    // "reset" forgets the settings: the menu opens again on a fresh wall.
    const double before = handle(edited());
    tick(6);
    click(button("reset"));
    ASSERT_TRUE(tick_until([&] { return menu() == "objectedit" && edited() != nullptr &&
                                        handle(edited()) != before; },
                           5));
    EXPECT_EQ(value(edited(), B), 0.0);
    EXPECT_EQ(value(edited(), O), 10.0);
    EXPECT_EQ(value(edited(), C), -1.0);
    EXPECT_EQ(number("TextType"), 0.0);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// "savetheme" asks for a name: a new one is written into the world's first
// free theme file, the same one again only after "yes". The Enter that
// ends the entry also presses the button under the menu cursor, which the
// themes menu takes at once: "savetheme" asks again.
TEST_F(SampleEditorObjectEdit, ThemesAreSavedUnderATypedNameAndWrittenOverAfterTheQuestion)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    const std::string file = scripts.scratch.file("Data/Worlds/1world/Themes/1theme.txt");
    auto saved_name = [&] {
        INI::save_pending();
        if (!std::filesystem::exists(file))
            return std::string("(none)");
        INI saved(0, 0, 0);
        saved.load_string(read_whole_file(file), false);
        return saved.get_string("general", "name");
    };
    tap(27);
    ASSERT_TRUE(tick_until([&] { return menu() == "editormenu"; }, 5));
    tick(6);
    click(button("theme"));
    ASSERT_TRUE(tick_until([&] { return menu() == "themes"; }, 5));
    tick(6);
    click(button("savetheme"));
    ASSERT_TRUE(tick_until([&] { return show_text_input; }, 5));
    tick(2);
    push_text("Meadow");
    tick(2);
    push_key(SDLK_RETURN, true);
    tick();
    EXPECT_EQ(menu(), "themes");
    EXPECT_EQ(saved_name(), "Meadow");
    EXPECT_EQ(string(last(&frame, TYPE_DATAEDITOR_194), E), "1theme");
    push_key(SDLK_RETURN, false);
    ASSERT_TRUE(tick_until([&] { return show_text_input; }, 5)) << "asked again";

    // The entry starts on the theme's name: the same name, so the question
    // comes first and "yes" writes the theme again.
    tick(2);
    EXPECT_EQ(input_text, "Meadow");
    tap(SDLK_RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "themesave_confirm"; }, 10)) << menu();
    std::filesystem::remove(file);
    tick(2);
    EXPECT_EQ(saved_name(), "(none)") << "nothing written before the answer";
    tick(6);
    click(button("yes"));
    ASSERT_TRUE(tick_until([&] { return menu() == "themes"; }, 10)) << menu();
    EXPECT_EQ(saved_name(), "Meadow");
    EXPECT_EQ(string(last(&frame, TYPE_DATAEDITOR_194), E), "1theme");
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// ---- The canvas's info line, a map marker's level and a pad on the canvas ----

// The draft map of the editable world, whose one level icon stands for the
// draft level: the info line along the bottom names what is under the
// cursor, E over the icon opens its level, and a pad plugged in drives the
// canvas's whole-level work.
class SampleCanvasInfo : public SampleEditorMap
{
protected:
    // The info line's text objects, their texts joined.
    std::string info_line()
    {
        std::string out;
        each(&frame, TYPE_HUDCUSTOMTEXT_319, [&](FrameObject *o) {
            if (alive(o) && string(o, B) == "editorname")
                out += string(o, A);
        });
        return out;
    }
    FrameObject *marker() { return icon("1level"); }
};

TEST_F(SampleCanvasInfo, TheInfoLineNamesTheMapOrTheIconUnderTheCursorAndEOpensItsLevel)
{
    open_map();
    if (HasFatalFailure())
        return;
    FrameObject *ed = last(&frame, TYPE_DATAEDITOR_194), *gen = last(&frame, TYPE_DATAGENERAL_1);
    ASSERT_NE(marker(), nullptr) << "the map's level icon";
    EXPECT_EQ(value(marker(), D), 3.0);
    EXPECT_EQ(info_line(), "Draft map (2level)") << "the map's own name on opening";

    // The icons lie on the level brush's layer: the palette's brush first.
    // The palette dims the canvas behind it; back on the canvas the
    // backdrop goes.
    FrameObject *backdrop = last(&frame, TYPE_PAUSEMENUBACKGROUND_125);
    tick(6);
    click(button("objects"));
    ASSERT_TRUE(tick_until([&] { return menu() == "currobjlist"; }, 10));
    EXPECT_TRUE(shown(backdrop));
    tick(6);
    click(button("brush_level"));
    tick(6);
    click(button("editor_return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
    ASSERT_EQ(value(ed, I), 3.0);
    EXPECT_FALSE(shown(backdrop));
    tick(2);
    EXPECT_FALSE(shown(last(&frame, TYPE_INTROSELECTOR_193))) << "no menu cursor";
    EXPECT_EQ(info_line(), "Draft map (2level)") << "kept over the palette";

    // Resting on the icon: its level's name and file; off it, the map again.
    point_at(3, 3);
    tick(3);
    EXPECT_EQ(lua_text("sample.editorinfo"), "First draft (1level)") << "the name its level file gives";
    EXPECT_EQ(info_line(), "First draft (1level)");
    point_at(7, 5);
    tick(3);
    EXPECT_EQ(info_line(), "Draft map (2level)");
    point_at(5, 2);
    tick(3);
    EXPECT_EQ(info_line(), "Draft map (2level)") << "an empty cell names the map";

    // E on an empty cell does nothing; on the icon the map is saved and
    // the draft level opens on the canvas from its own files.
    const std::string folder = scripts.scratch.file("Data/Worlds/1world/");
    std::remove((folder + "2level.l").c_str());
    tick(6);
    tap('e');
    tick(3);
    EXPECT_EQ(string(ed, D), "2level");
    EXPECT_FALSE(fs::exists(folder + "2level.l"));
    point_at(3, 3);
    tick(3);
    tap('e');
    tick(3);
    EXPECT_TRUE(fs::exists(folder + "2level.l")) << "the map written before it goes";
    EXPECT_EQ(string(ed, D), "1level");
    EXPECT_EQ(string(gen, C), "1level");
    EXPECT_EQ(menu(), "editor");
    EXPECT_EQ(value(ed, B), 0.0) << "the normal brush";
    EXPECT_EQ(value(ed, I), 0.0) << "on the remembered tile layer";
    tick(3);
    EXPECT_EQ(units_at(2, 2), std::vector<std::string>{"object002"}) << "the draft's player";
    EXPECT_EQ(units_at(6, 4), std::vector<std::string>{"object001"});
    EXPECT_EQ(marker(), nullptr) << "the map's icon went with the map";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A pad plugged in before the start, on the draft level's canvas: the
// sidebar holds the only layer and tool buttons; with X held the second
// stick moves the whole level a cell, Y takes the move back, and the left
// trigger with the d-pad's up plays the draft.
class SampleCanvasPad : public SampleEditorPad
{
protected:
    void press(int b)
    {
        pad.button(b, true);
        tick(2);
        pad.button(b, false);
        tick(2);
    }
};

// In pad mode the hint icons that slide in beside the canvas and the
// palette stand clear of every button shown there: none covers a tool.
TEST_F(SampleCanvasPad, TheHintIconsStandClearOfTheButtons)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    auto on_screen = [&](std::vector<ScreenBox> boxes) {
        std::vector<ScreenBox> kept;
        for (const ScreenBox &box : boxes)
            if (box.b[2] > 0 && box.b[0] < frame.width && box.b[3] > 0 && box.b[1] < frame.height)
                kept.push_back(box);
        return kept;
    };
    auto check = [&](const char *where) {
        // The hint icons: the pad's control icons and the d-pad hint.
        std::vector<ScreenBox> hints = on_screen(
            shown_boxes(TYPE_CONTROLICON_254, [](FrameObject *) { return "control icon"; }));
        for (const ScreenBox &h : on_screen(shown_boxes(TYPE_EDITORBUTTONSDPAD_354,
                                                        [](FrameObject *) { return "d-pad hint"; })))
            hints.push_back(h);
        const std::vector<ScreenBox> buttons = on_screen(shown_boxes(
            TYPE_EDITOREDITORBUTTON_206, [](FrameObject *o) { return string(o, A); }));
        EXPECT_FALSE(hints.empty()) << where << ": the hints on the screen";
        EXPECT_FALSE(buttons.empty()) << where;
        for (const ScreenBox &h : hints)
            for (const ScreenBox &b : buttons)
                EXPECT_TRUE(apart(h, b)) << where << ": " << h.name << " at " << h.b[0] << ","
                                         << h.b[1] << " over " << b.name << " at " << b.b[0]
                                         << "," << b.b[1];
    };
    auto nudge = [&] {
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
        tick(2);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        tick(30); // the icons slide in to their homes
        ASSERT_EQ(value(last(&frame, TYPE_DATACONTROLSEDITOR_343), C), 1.0) << "pad mode";
    };
    tick(10);
    nudge();
    if (HasFatalFailure())
        return;
    check("the canvas");
    open_palette();
    if (HasFatalFailure())
        return;
    nudge();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(menu(), "currobjlist");
    check("the palette");
}

TEST_F(SampleCanvasPad, ThePadMovesTheLevelUndoesTheMoveAndPlaysTheDraft)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    using Units = std::vector<std::string>;
    for (const char *name : {"layer1", "layer2", "layer3", "tool_normal", "tool_line",
                             "tool_rectangle", "tool_fillrectangle", "tool_select", "tool_fill",
                             "tool_erase"}) {
        int n = 0;
        each(&frame, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *o) {
            if (alive(o) && string(o, A) == name) {
                n++;
                EXPECT_EQ(frame_x(o), frame.width - 18) << name << " on the sidebar";
            }
        });
        EXPECT_EQ(n, 1) << name;
    }
    ASSERT_EQ(units_at(2, 2), Units{"object002"});
    ASSERT_EQ(units_at(6, 4), Units{"object001"});

    // The first stick nudged: pad mode.
    tick(10);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    tick(2);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    tick(10);
    ASSERT_EQ(value(last(&frame, TYPE_DATACONTROLSEDITOR_343), C), 1.0) << "pad mode";

    // With X held the second stick moves everything, once for a short push.
    // (X also steps the layer, whose cooldown runs out first.)
    pad.button(SDL_CONTROLLER_BUTTON_X, true);
    tick(12);
    ASSERT_EQ(value(last(&frame, TYPE_DATAEDITOR_194), H), 0.0);
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    tick(4);
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    tick();
    pad.button(SDL_CONTROLLER_BUTTON_X, false);
    tick(3);
    EXPECT_EQ(units_at(3, 2), Units{"object002"}) << "one cell right";
    EXPECT_EQ(units_at(7, 4), Units{"object001"});
    EXPECT_EQ(units_at(8, 4), Units{}) << "once only";
    EXPECT_EQ(value(last(&frame, TYPE_DATAEDITOR3_323), P), 1.0);

    // Y held: the move taken back, once (Y also steps the layer first, and
    // the undo waits for that cooldown).
    tick(10);
    pad.button(SDL_CONTROLLER_BUTTON_Y, true);
    tick(12);
    pad.button(SDL_CONTROLLER_BUTTON_Y, false);
    tick(2);
    EXPECT_EQ(units_at(2, 2), Units{"object002"}) << "and back";
    EXPECT_EQ(units_at(6, 4), Units{"object001"});

    // The left trigger held with the d-pad's up: the draft is played.
    tick(10);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    tick(2);
    press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    ASSERT_TRUE(tick_until([&] { return frame.group_play && !frame.group_editor; }, 10));
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL_1), C), 0.0) << "playing";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

} // namespace
