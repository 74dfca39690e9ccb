// The sample data set of build/sample: every catalogued image id has a
// picture and every sound slot a sound; the real frame boots on it under
// Xvfb to the title state without a script error; the drawn title matches
// the objects the frame shows; and the sample's rules play its first puzzle
// on the level the game loads from the sample's files.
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

// Every image id of the catalogue's animation tables, read here from the
// table itself: the images column, "N" or "N*K" words.
std::set<int> catalogued_images()
{
    std::ifstream in(std::string(WUVOLO_SOURCE_DIR) + "/tools/catalogue/animations.tsv");
    std::set<int> ids;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream row(line);
        std::string cell;
        while (std::getline(row, cell, '\t'))
            cells.push_back(cell);
        std::stringstream words(cells.at(6));
        std::string word;
        while (words >> word)
            ids.insert(std::stoi(word.substr(0, word.find('*'))));
    }
    return ids;
}

TEST_F(Sample, EveryCataloguedImageHasAPictureAndEverySoundSlotASound)
{
    boot(1);
    const std::set<int> ids = catalogued_images();
    ASSERT_GT(ids.size(), 1000u) << "the catalogue was read";
    for (int id : ids) {
        Image *img = get_internal_image(unsigned(id));
        ASSERT_NE(img, nullptr) << id;
        EXPECT_FALSE(img->flags & Image::EMPTY_SLOT) << "image " << id;
        EXPECT_GT(img->width, 0) << "image " << id;
        EXPECT_GT(img->height, 0) << "image " << id;
    }
    // The palette in the bank is the sample's 7 x 5 palette, so the start's
    // colour reads find their cells.
    Image *palette = get_internal_image(3120);
    EXPECT_EQ(palette->width, 7);
    EXPECT_EQ(palette->height, 5);

    AssetFile assets;
    assets.open();
    for (unsigned id = 0; id < GAME_ASSET_COUNTS.items[AssetFile::SOUND_DATA]; id++) {
        assets.set_item(id, AssetFile::SOUND_DATA);
        FileStream in(assets);
        ASSERT_GE(in.bytes_left(), 8u) << "sound " << id;
        const uint32_t type = in.read_uint32();
        EXPECT_TRUE(type == 1 || type == 2) << "sound " << id << " has audio type " << type;
        EXPECT_GT(in.read_uint32(), 44u) << "sound " << id << " holds more than a header";
    }
}

TEST_F(Sample, TheDataFolderHoldsTheWorldItsLevelsAndTheFonts)
{
    // The two puzzles' maps as drawn in their sources: room size, the
    // player's and the goal's cells, an empty edge ring.
    const struct {
        const char *level;
        int width, height, player_x, player_y, goal_x, goal_y;
    } levels[] = {{"1level", 9, 7, 1, 1, 7, 2}, {"2level", 8, 6, 1, 1, 6, 1}};
    for (const auto &l : levels) {
        SCOPED_TRACE(l.level);
        TileMap map(0, 0, 2);
        map.load_file(std::string("./Data\\Worlds\\tuvo\\") + l.level + ".l");
        ASSERT_EQ(map.get_layer_width(0), l.width);
        ASSERT_EQ(map.get_layer_height(0), l.height);
        EXPECT_EQ(map.get_tile_x(0, l.player_x, l.player_y), 2);
        EXPECT_EQ(map.get_tile_y(0, l.player_x, l.player_y), 0);
        EXPECT_EQ(map.get_tile_x(0, l.goal_x, l.goal_y), 3);
        for (int x = 0; x < l.width; x++)
            for (int y : {0, l.height - 1})
                EXPECT_EQ(map.get_tile_x(0, x, y), -1) << x << "," << y;
        INI data(0, 0, 0);
        data.load_file(std::string("./Data\\Worlds\\tuvo\\") + l.level + ".ld", false, false,
                       false);
        EXPECT_EQ(data.get_value_int("general", "leveltype", -1), 0);
        EXPECT_EQ(data.get_string("general", "palette"), "default.png");
    }
    INI map(0, 0, 0);
    map.load_file("./Data\\Worlds\\tuvo\\106level.ld", false, false, false);
    EXPECT_EQ(map.get_value_int("general", "leveltype", -1), 1);
    EXPECT_EQ(map.get_value_int("general", "levels", -1), 6);
    for (int i = 0; i < 6; i++) {
        const std::string file = std::to_string(i + 1) + "level";
        EXPECT_EQ(map.get_string("levels", std::to_string(i) + "file"), file);
        EXPECT_TRUE(fs::is_regular_file("Data/Worlds/tuvo/" + file + ".l")) << file;
        EXPECT_TRUE(fs::is_regular_file("Data/Worlds/tuvo/" + file + ".ld")) << file;
    }

    for (const char *file : {"Data/Palettes/default.png", "Data/Palettes/contrast.png",
                             "Data/merged.ttf", "Data/mergedsc.ttf",
                             "Data/merged.ttf.LICENSE.txt", "Data/Worlds/tuvo/world_data.txt",
                             "Data/Languages/lang_en.txt", "Data/Sprites/player_1.png"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_EQ(read_whole_file("Data/merged.ttf"),
              read_whole_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));

    // What start-up opens besides: the window icon, the data objects' first
    // files, the on-screen keyboard's pictures; the licences of the content
    // and of each font copy.
    SDL_Surface *icon = SDL_LoadBMP((SAMPLE + "/icon.bmp").c_str());
    ASSERT_NE(icon, nullptr) << SDL_GetError();
    EXPECT_EQ(icon->w, 32);
    SDL_FreeSurface(icon);
    for (const char *file : {"/Data/map0.m", "/Data/levels.m", "/data.txt",
                             "/Data/LICENSE.txt", "/Data/mergedsc.ttf.LICENSE.txt"})
        EXPECT_TRUE(fs::is_regular_file(SAMPLE + file)) << file;
    for (const char *name : {"keyboardupper", "keyboardlower"}) {
        int w = 0, h = 0, channels = 0;
        EXPECT_TRUE(stbi_info((SAMPLE + "/Data/" + name + ".png").c_str(), &w, &h, &channels));
        EXPECT_EQ(w, 972) << name;
        EXPECT_EQ(h, 368) << name;
    }
}

TEST_F(Sample, TheGameBootsToTheTitleWithEveryGlobalItCallsDefined)
{
    boot(10);
    EXPECT_EQ(frame.group_editor, 0);
    EXPECT_EQ(frame.group_play, 0);
    EXPECT_EQ(frame.group_title, 1);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
    const std::string text = log.text();
    EXPECT_EQ(text.find("Lua error"), std::string::npos) << text;
    EXPECT_EQ(text.find("is not a function"), std::string::npos) << text;

    // The globals the game calls by name, beyond those the start reached.
    const char *called[] = {
        "init", "setupmenu", "getuicolour", "setseedingtype", "introlangtext", "command",
        "idleblockcheck", "displaybigtext", "submenu", "do_mod_hook", "dolog", "loadtile",
        "addunit", "updateroomsize", "updatescreen", "levelborder", "specialroomscale",
        "storechanges", "savecurrobjlist", "addpath", "addspecial", "newid", "checkmaplevel",
        "loadpathgate", "createcobjectlist", "loadcustomobjects", "setfixedrandom",
        "overrideundoseeding", "getpath", "levelparticles", "getleveltree", "getleveltree_id",
        "loadlevelcompletion", "updatecolours", "handleconvertedlevels", "setundo",
        "mapcursor_tofront", "dochanges", "poscorrect", "setupvision_wall", "removetile",
        "resetundo_editor", "displaysigntext", "handlespecial", "gateindicatorcheck",
        "rewritecontrolicontext", "updatebuttoncolour", "updateunitcolour",
        "customending_win", "hotbar_updatethumbnail",
        // the turn
        "doupdate", "smallclear", "setunitmap", "code", "updateeffecthistory", "fallblock",
        "statusblock", "domaprotation", "reseteffecthistory", "conversion", "levelblock",
        "block", "dolevelconversions", "mapcursor_setonlevel", "findplayer",
        "checkturnsound", "effectblock", "diceblock", "cursorcheck", "shorteffectblock",
        "groupcheck", "destroylevel_do", "update_cleanup", "newundo", "animate", "cleanup",
        "undo",
        // entering and leaving levels, intro, tile changes, wins, saves, erasing
        "dotransition", "getlevelsurrounds", "sublevel", "clearunits", "clear",
        "resetlogrules", "createobjectpalette", "mapcursor_load", "undostate", "startblock",
        "unlocklevels", "hiddendata", "mapcursor_hardset", "closemenu", "changelevel",
        "uplevel", "handlecustomparent", "langtext", "decode_kesh2", "addchange",
        "handleobjectchanges", "timedmessage", "worldinit", "firstlevel", "storeleveltree",
        "checkerasesafety",
        // play, the map screen, menus and controls, effects the sample leaves out
        "command_auto", "mapcursor_enter", "mapcursor_levelstart", "mapcursor_displayname",
        "mapcursor_idle", "revealpaths", "unlockeffect", "mapunlock", "getgates",
        "gateunlock", "hidecursor", "menu_position", "findmenupos", "menusetx",
        "getinputcount", "getcontrolname", "getcontrolid", "updatecontrolicons",
        "updatebuttontext", "rebuildmenu", "storelevelcode", "effects", "unitcoloureffect",
        "dynamictiling", "openlevels", "extrarender", "updateanimations", "setbackcolour",
        "convertlevel", "genflowercolour", "creditstext", "resetleveltree",
        // the built-in start-up script's own
        "addmod", "addmod_levelpack", "refreshfiles", "sanitycheck"};
    for (const char *name : called)
        EXPECT_EQ(lua_text(std::string("type(") + name + ")"), "function") << name;

    // Texts come from the language file; a key it lacks is the empty text.
    const std::pair<const char *, const char *> texts[] = {
        {"ingame_victory", "Solved!"}, {"ingame_clear", "Map clear!"},
        {"ingame_complete", "All done!"}, {"4level", "Fill the gap"}, {"no_such_key", ""}};
    for (const auto &t : texts)
        EXPECT_EQ(lua_text(std::string("langtext('") + t.first + "', false)"), t.second);
}

// A first start writes the default bindings and fills the controls array
// through the sample's control names: each row holds the binding of the
// role the game reads it for (keyboard rows 8 to 16: idle, undo, restart,
// confirm, pause, then the second idle, undo, restart, confirm; gamepad
// rows 2 to 10 likewise), and the editor's groups fill 26 and 17 rows.
TEST_F(Sample, TheControlsArrayHoldsEachRolesDefaultBinding)
{
    boot(3);
    auto *array = last<ArrayObject>(&frame, TYPE_ARRAY_257);
    ASSERT_NE(array, nullptr);
    const struct {
        int column, row;
        const char *binding;
    } cells[] = {
        {0, 0, "1073741903"}, {0, 3, "1073741905"}, {0, 4, "100"}, {0, 8, "32"},
        {0, 9, "122"},        {0, 10, "114"},       {0, 11, "32"}, {0, 12, "112"},
        {0, 13, "13"},        {0, 14, "8"},         {0, 16, "13"}, {1, 0, "a0"},
        {1, 1, "dpad"},       {1, 2, "0"},          {1, 3, "1"},   {1, 4, "5"},
        {1, 6, "9"},          {1, 7, "2"},          {1, 10, "2"},  {2, 0, "a0"},
        {2, 25, "h0.1"},      {3, 16, "b5"},        {3, 9, "h0.1"},
    };
    for (const auto &c : cells)
        EXPECT_EQ(array->get_string(c.column, c.row, 0), c.binding)
            << c.column << "," << c.row;
    EXPECT_EQ(array->get_string(0, 17, 0), "") << "17 keyboard rows";
    EXPECT_EQ(array->get_string(1, 11, 0), "") << "11 gamepad rows";
    // An action the scripts do not know names no cell.
    scripts.run("return getcontrolid('keyboard', 'jump')");
    EXPECT_EQ(LuaObject::get_int_return(1), -1);
    scripts.run("return getcontrolid('gamepad', 'undo2')");
    EXPECT_EQ(LuaObject::get_int_return(1), 1);
    EXPECT_EQ(LuaObject::get_int_return(2), 8);
}

// The extension object's draw empties the Unicode text queue; while the
// text input is open the layers skip that draw, and the queue is emptied
// all the same, so text queued each tick never piles up.
TEST_F(Sample, TheTextQueueStaysEmptyWhileTheTextInputIsOpen)
{
    boot(10);
    ASSERT_EQ(frame.instances[TYPE_TUVOEXTENSION_318].size(), 1u);
    TuvoImpl tuvo;
    LuaObject::start_gc();
    gc_held = false;
    auto tick_with_text = [&] {
        tuvo.DrawUnicodeText("Wuvolo", 20, 100, 100, 0, 0);
        ASSERT_TRUE(GameManager::update());
    };
    for (int i = 0; i < 3; i++)
        tick_with_text();
    EXPECT_TRUE(draw_commands.empty()) << "drawn and emptied";

    tuvo.SetTextInputTitle("Name");
    tuvo.StartTextInput("");
    ASSERT_TRUE(tuvo_has_textinput());
    for (int i = 0; i < 600; i++)
        tick_with_text();
    EXPECT_TRUE(tuvo_has_textinput()) << "still open";
    EXPECT_EQ(draw_commands.size(), 0u) << "600 ticks of text while the input was open";
    reset_text_input();
    LuaObject::stop_gc();
    gc_held = true;
}

TEST_F(Sample, TheDrawnTitleShowsTheVisibleObjectsOverTheBackground)
{
    // A first run asks for the full screen, which the game takes; the
    // picture is read back from the 854 x 480 window of a windowed player.
    windowed_settings();
    boot(10);
    platform_before_swap = present_hook;
    const uint32_t background = rgba(frame.background_color.r, frame.background_color.g,
                                     frame.background_color.b);
    EXPECT_EQ(background, rgba(0x10, 0x12, 0x1c)) << "palette cell (0, 0)";

    // Boxes on screen of what is drawn, and of what is hidden.
    struct Box {
        FrameObject *obj;
        int b[4];
    };
    std::vector<Box> shown, hidden;
    for (ObjectList &list : frame.instances)
        for (size_t i = 1; i < list.items.size(); i++) {
            FrameObject *obj = list.items[i].obj;
            Active *active = dynamic_cast<Active *>(obj);
            if (active == nullptr || active->image == nullptr)
                continue;
            Box box{obj, {0, 0, 0, 0}};
            obj->get_screen_aabb(box.b);
            if (box.b[2] <= 0 || box.b[3] <= 0 || box.b[0] >= 854 || box.b[1] >= 480)
                continue;
            const bool drawn = (obj->flags & VISIBLE) && (obj->flags & LAYER_VISIBLE) &&
                               obj->blend_color.a > 0;
            (drawn ? shown : hidden).push_back(box);
        }
    ASSERT_FALSE(shown.empty()) << "the title state draws something";
    ASSERT_FALSE(hidden.empty()) << "and hides the title letters";
    auto inside = [](const Box &box, int x, int y) {
        return box.b[0] <= x && x < box.b[2] && box.b[1] <= y && y < box.b[3];
    };
    auto covered = [&](int x, int y) {
        for (const Box &box : shown)
            if (inside(box, x, y))
                return true;
        return false;
    };

    // Each drawn object: some pixel of its box differs from the background.
    for (const Box &box : shown) {
        std::vector<std::pair<int, int>> at;
        for (int y = std::max(box.b[1], 0); y < std::min(box.b[3], 480); y += 2)
            for (int x = std::max(box.b[0], 0); x < std::min(box.b[2], 854); x += 2)
                at.push_back({x, y});
        std::vector<uint32_t> got = draw_frame_and_read(3, nullptr, at);
        bool differs = false;
        for (uint32_t c : got)
            differs = differs || !near_color(c, background, 2);
        EXPECT_TRUE(differs) << box.obj->get_name() << " at " << box.b[0] << "," << box.b[1];
    }
    // Where no drawn object lies, hidden objects included, the background.
    std::vector<std::pair<int, int>> empty;
    for (const Box &box : hidden)
        for (int y = std::max(box.b[1], 0); y < std::min(box.b[3], 480); y += 3)
            for (int x = std::max(box.b[0], 0); x < std::min(box.b[2], 854); x += 3)
                if (!covered(x, y))
                    empty.push_back({x, y});
    for (int y = 5; y < 480; y += 40)
        for (int x = 5; x < 854; x += 40)
            if (!covered(x, y))
                empty.push_back({x, y});
    ASSERT_GT(empty.size(), 50u);
    std::vector<uint32_t> got = draw_frame_and_read(3, nullptr, empty);
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_TRUE(near_color(got[i], background, 2))
            << empty[i].first << "," << empty[i].second << ": " << color_text(got[i]);
}

// The first puzzle as the game loads it from the sample's files, played
// through "command" as level play hands moves to the scripts.
class SamplePlay : public Sample
{
protected:
    void SetUp() override
    {
        Sample::SetUp();
        boot(3);
        if (HasFatalFailure())
            return;
        loop_hook = stand_in;
        frame.group_title = 0;
        frame.group_play = 1;
        FrameObject *general = last(&frame, TYPE_DATAGENERAL_1);
        set_string(general, B, "tuvo");
        set_string(general, C, "1level");
        frame.start_loop(LOOP_LOAD, 1);
        scripts.run("sample_won = 0\n"
                    "sample_hooks.level_win = function() sample_won = sample_won + 1 end\n");
        started.clear();
    }
    void command(const std::string &what)
    {
        scripts.run("command('" + what + "')");
    }
    // The player unit, type "object002" in the sample's tiles.
    FrameObject *player() { return last(&frame, TYPE_OBJECT002_5); }
};

TEST_F(SamplePlay, TheLevelsUnitsComeFromItsMap)
{
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(lua_text("#sample.units"), "7") << "the player, five walls and the goal";
    EXPECT_EQ(lua_text("sample.unit_of('player').x .. ',' .. sample.unit_of('player').y"),
              "1,1");
    EXPECT_EQ(lua_text("sample.unit_of('goal').x .. ',' .. sample.unit_of('goal').y"), "7,2");
    EXPECT_EQ(lua_text("sample.room.width .. 'x' .. sample.room.height"), "9x7");
}

TEST_F(SamplePlay, MovesStopAtWallsAndTheEdgeAndUndoTakesThemBack)
{
    FrameObject *top_left = last(&frame, TYPE_GAMETOPLEFT_239);
    // A cell on screen: the tile size times the room's scale.
    const int size = to_int(last_value(&frame, TYPE_DATAGENERAL_1, J) *
                            last_value(&frame, TYPE_DATASPRITE_252, C));
    ASSERT_GE(size, 24);
    const struct {
        const char *what;
        std::vector<const char *> moves;
        int x, y, turns;
    } rows[] = {
        {"into the edge ring", {"up", "left"}, 1, 1, 0},
        {"along the top row to the wall", {"right", "right", "right", "right", "right"}, 4, 1, 3},
        {"down past the low wall", {"down", "down", "down", "right"}, 2, 4, 4},
        {"numbers are directions", {"3", "0"}, 2, 2, 2},
        {"an unknown command does nothing", {"jump", "idle-ish"}, 1, 1, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        started.clear();
        for (const char *m : row.moves)
            command(m);
        ASSERT_NE(player(), nullptr);
        EXPECT_EQ(value(player(), D), row.x);
        EXPECT_EQ(value(player(), E), row.y);
        EXPECT_EQ(frame_x(player()), frame_x(top_left) + size * row.x + size / 2);
        EXPECT_EQ(frame_y(player()), frame_y(top_left) + size * row.y + size / 2);
        EXPECT_EQ(starts_of(LOOP_UPDATE), row.turns) << "one turn per move made";
        // Undo as the game's undo loop calls it, until nothing is left.
        int undone = 0;
        while (lua_text("undo()") == "1")
            undone++;
        EXPECT_EQ(undone, row.turns);
        EXPECT_EQ(value(player(), D), 1.0);
        EXPECT_EQ(value(player(), E), 1.0);
        EXPECT_EQ(frame_x(player()), frame_x(top_left) + size + size / 2);
    }
    EXPECT_EQ(lua_text("sample_won"), "0");
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

TEST_F(SamplePlay, TheGoalWinsAndRestartAndUndoGoThroughTheGame)
{
    started.clear();
    // Scripts start the undo loop by name, past the stand-ins: its running
    // flag and index show the one pass.
    frame.fast_loops[LOOP_UNDO] = LoopState{false, -5};
    command("undo");
    EXPECT_TRUE(frame.fast_loops[LOOP_UNDO].running);
    EXPECT_EQ(frame.fast_loops[LOOP_UNDO].index, 1);
    EXPECT_EQ(starts_of(LOOP_UPDATE), 1) << "the undo loop's own turn";
    // A restart asks first (the settings' "restartask" is 0): the game
    // opens its question over the level; the instant one restarts at once.
    started.clear();
    scripts.run("changemenu('ingame')");
    command("restart");
    EXPECT_EQ(starts_of(LOOP_RESTARTNOW), 0);
    EXPECT_EQ(string(last(&frame, TYPE_DATAEDITOR_194), C), "restartconfirm");
    scripts.run("closemenu()");
    EXPECT_EQ(string(last(&frame, TYPE_DATAEDITOR_194), C), "ingame") << "back in play";
    command("restart_instant");
    EXPECT_EQ(starts_of(LOOP_RESTARTNOW), 1);
    command("idle");
    EXPECT_EQ(starts_of(LOOP_UPDATE), 1) << "an idle turn";

    for (const char *m : {"down", "down", "down", "right", "right", "right", "right", "right",
                          "right", "up"})
        command(m);
    EXPECT_EQ(lua_text("sample_won"), "0") << "one cell short";
    // Every move made leaves a glow of three effects where the player stands.
    EXPECT_EQ(frame.instances[TYPE_EFFECTGLOW_95].size(), 3u * 10u);
    EXPECT_EQ(frame.instances[TYPE_EFFECTWIN_96].size(), 0u);
    command("up");
    EXPECT_EQ(lua_text("sample_won"), "1");
    EXPECT_EQ(frame.instances[TYPE_EFFECTWIN_96].size(), 10u) << "a burst on the win";
    EXPECT_EQ(value(player(), D), 7.0);
    EXPECT_EQ(value(player(), E), 2.0);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);

    // A level left or restarted forgets its units; moves then do nothing.
    scripts.run("clearunits()");
    started.clear();
    command("left");
    EXPECT_TRUE(started.empty());
}

// The sample's units carry layer values, so the draw order of the event
// pass puts the player over the goal it stands on and the walls behind both.
TEST_F(SamplePlay, ThePlayerIsDrawnOverTheGoalItStandsOnAndTheWallsBehind)
{
    for (const char *m : {"down", "down", "down", "right", "right", "right", "right", "right",
                          "right", "up", "up"})
        command(m);
    ASSERT_EQ(lua_text("sample_won"), "1");
    FrameObject *goal = last(&frame, TYPE_OBJECT000_3);
    ASSERT_NE(goal, nullptr);
    ASSERT_EQ(goal->layer, player()->layer);
    EXPECT_EQ(frame_x(goal), frame_x(player()));
    EXPECT_EQ(frame_y(goal), frame_y(player()));
    for (int e = 3152; e <= 3598; e++)
        (frame.*sheet_events[e - FIRST_SHEET_EVENT])();
    // Front to back: the player, the goal, then every wall.
    std::vector<int> types;
    LayerInstances &ring = player()->layer->instances;
    for (FrameObject *o = ring.front(); o != ring.end(); o = o->prev)
        if (o->type_id == TYPE_OBJECT000_3 || o->type_id == TYPE_OBJECT001_21 ||
            o->type_id == TYPE_OBJECT002_5)
            types.push_back(o->type_id);
    std::vector<int> want = {TYPE_OBJECT002_5, TYPE_OBJECT000_3};
    want.insert(want.end(), 5, TYPE_OBJECT001_21);
    EXPECT_EQ(types, want);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A slot chosen as the title's slot buttons choose one, then the level won
// through the sample's own rules with every loop of the turn and of the win
// running for real: the slot file on disk records the win once.
TEST_F(SamplePlay, AWinThroughTheRulesIsStoredInTheSlotFile)
{
    const std::string file = ScriptFixture::save_folder() + "/0tu.vo";
    const std::string path = ScriptFixture::save_folder() + "\\0tu.vo";
    std::remove(file.c_str());
    INI::reset_cache(path);
    loop_hook = nullptr;
    set_value(last(&frame, TYPE_DATAGENERAL2_153), W, 0.0);
    frame.start_loop(LOOP_SAVELASTSLOT, 1);
    FrameObject *general = last(&frame, TYPE_DATAGENERAL_1);
    set_value(general, C, 0.0); // a game is being played: progress counts
    set_value(general, U, 0.0);
    set_string(general, E, "106level");
    set_value(last(&frame, TYPE_DATAEDITOR_194), O, 0.0);

    const std::vector<const char *> way{"down", "down",  "down",  "right", "right", "right",
                                        "right", "right", "right", "up",    "up"};
    for (const char *m : way)
        command(m);
    ASSERT_EQ(lua_text("sample_won"), "1");
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);

    INI::save_pending();
    ASSERT_TRUE(std::filesystem::exists(file));
    INI::reset_cache(path);
    auto *save = static_cast<INI *>(last(&frame, TYPE_INISAVE_72));
    save->load_file(path);
    EXPECT_EQ(save->get_value_int("tuvo", "1level", -1), 3) << read_whole_file(file);
    EXPECT_EQ(save->get_value_int("tuvo_prize", "106level", -1), 1);
    EXPECT_EQ(save->get_value_int("tuvo_prize", "total", -1), 1);
}

// Every puzzle of the sample, loaded from its files and won by a recorded
// move list through the real turn: every loop of the turn and of the win
// runs. The end state: the player's cell, the blocks still standing and
// the holes filled; the win comes with the last move, not before.
struct LevelRun {
    const char *level;
    std::vector<const char *> moves;
    int player_x, player_y;
    int blocks, filled;
};
const LevelRun level_runs[] = {
    {"1level", {"right", "right", "right", "down", "down", "down", "right", "right", "right",
                "up", "up"}, 7, 2, 0, 0},
    {"2level", {"right", "down", "down", "down", "right", "right", "right", "right", "up",
                "up", "up"}, 6, 1, 0, 0},
    {"3level", {"right", "right", "down", "down", "right", "right", "up", "up", "right",
                "right", "right"}, 8, 2, 1, 0},
    {"4level", {"right", "right", "right", "right", "right", "right", "right"}, 8, 2, 0, 1},
    {"5level", {"right", "right", "down", "down", "left", "up", "left", "up", "right", "right",
                "right", "right", "right", "right"}, 8, 3, 0, 2},
    {"6level", {"right", "up", "right", "right", "right", "down", "right", "down", "right",
                "right", "up", "up", "up", "left", "left", "down", "down", "right", "left",
                "up", "up", "right", "right", "down", "down", "down", "down", "down"},
     9, 7, 2, 1},
};

class SampleLevels : public Sample
{
protected:
    void SetUp() override
    {
        Sample::SetUp();
        boot(3);
        if (HasFatalFailure())
            return;
        frame.group_title = 0;
        frame.group_play = 1;
        scripts.run("sample_won = 0\n"
                    "sample_hooks.level_win = function() sample_won = sample_won + 1 end\n");
        const std::string slot = ScriptFixture::save_folder() + "/0tu.vo";
        std::remove(slot.c_str());
        INI::reset_cache(ScriptFixture::save_folder() + "\\0tu.vo");
        set_value(last(&frame, TYPE_DATAGENERAL2_153), W, 0.0);
        frame.start_loop(LOOP_SAVELASTSLOT, 1);
    }
    void TearDown() override
    {
        std::remove((ScriptFixture::save_folder() + "/0tu.vo").c_str());
        INI::reset_cache(ScriptFixture::save_folder() + "\\0tu.vo");
        Sample::TearDown();
    }
    // Loads a level as the game does, the old one cleared first.
    void load(const char *level)
    {
        loop_hook = stand_in;
        scripts.run("clearunits()");
        frame.start_loop(LOOP_CLEAR, 1);
        FrameObject *general = last(&frame, TYPE_DATAGENERAL_1);
        set_string(general, B, "tuvo");
        set_string(general, C, level);
        frame.start_loop(LOOP_LOAD, 1);
        loop_hook = nullptr;
        set_value(general, C, 0.0); // a game is being played: progress counts
        set_value(general, U, 0.0);
        set_string(general, E, "106level");
        set_value(last(&frame, TYPE_DATAEDITOR_194), O, 0.0);
        scripts.run("sample_won = 0");
    }
    void command(const std::string &what) { scripts.run("command('" + what + "')"); }
    std::string count(const char *kind)
    {
        return lua_text("(function() local n = 0 for _, u in ipairs(sample.units) do "
                        "if u.kind == '" + std::string(kind) +
                        "' then n = n + 1 end end return n end)()");
    }
    std::string player_cell()
    {
        return lua_text("sample.unit_of('player').x .. ',' .. sample.unit_of('player').y");
    }
};

TEST_F(SampleLevels, EachPuzzleIsWonByItsMoveList)
{
    for (const LevelRun &run : level_runs) {
        SCOPED_TRACE(run.level);
        load(run.level);
        ASSERT_EQ(lua_text("sample.unit_of('player') ~= nil"), "true");
        for (size_t i = 0; i < run.moves.size(); i++) {
            EXPECT_EQ(lua_text("sample_won"), "0") << "won before move " << i;
            command(run.moves[i]);
        }
        EXPECT_EQ(lua_text("sample_won"), "1");
        EXPECT_EQ(player_cell(), std::to_string(run.player_x) + "," + std::to_string(run.player_y));
        EXPECT_EQ(count("block"), std::to_string(run.blocks));
        EXPECT_EQ(count("filled"), std::to_string(run.filled));
        INI::save_pending();
        auto *save = static_cast<INI *>(last(&frame, TYPE_INISAVE_72));
        EXPECT_EQ(save->get_value_int("tuvo", run.level, -1), 3) << "the win is stored";
    }
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The rules against the cases that make the puzzles: a push needs free
// floor beyond the block, a block fills a hole and the player walks over
// it, an open hole stops the player, and undo brings back cells and kinds.
TEST_F(SampleLevels, PushesHolesAndUndo)
{
    load("4level");
    const struct {
        const char *what;
        std::vector<const char *> moves;
        const char *cell;
        int blocks, filled, holes;
    } rows[] = {
        {"the player pushes the block a cell", {"right", "right"}, "3,2", 1, 0, 3},
        {"an open hole stops the player", {"up", "right", "right", "right"}, "4,1", 1, 0, 3},
        {"the block fills the hole; the player walks on it",
         {"right", "right", "right", "right"}, "5,2", 0, 1, 2},
        {"a block stops at the edge", {"down", "right", "right", "right", "right", "right",
                                       "right", "right"}, "4,3", 1, 0, 3},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        for (const char *m : row.moves)
            command(m);
        EXPECT_EQ(player_cell(), row.cell);
        EXPECT_EQ(count("block"), std::to_string(row.blocks));
        EXPECT_EQ(count("filled"), std::to_string(row.filled));
        EXPECT_EQ(count("hole"), std::to_string(row.holes));
        while (lua_text("undo()") == "1") {
        }
        EXPECT_EQ(player_cell(), "1,2") << "undone to the start";
        EXPECT_EQ(count("block"), "1");
        EXPECT_EQ(count("hole"), "3");
        EXPECT_EQ(count("filled"), "0");
    }
    EXPECT_EQ(lua_text("sample_won"), "0");
}

// A restart as the game makes it: the question's "yes" runs the restart
// loop, whose transition rebuilds the level over the next ticks. The level
// comes back whole and every move of the recorded list still works.
TEST_F(SampleLevels, AfterARestartTheLevelComesBackWholeAndIsWon)
{
    load("5level");
    frame.start_loop(LOOP_TRANSITION, 0);
    scripts.run("changemenu('ingame')");
    const std::string units = lua_text("#sample.units");
    for (const char *m : {"right", "right", "down", "down"})
        command(m);
    EXPECT_EQ(count("filled"), "1");
    command("restart_instant");
    bool rebuilt = false;
    for (int i = 0; i < 240 && !rebuilt; i++) {
        LuaObject::start_gc();
        ASSERT_TRUE(GameManager::update());
        LuaObject::stop_gc();
        rebuilt = value(last(&frame, TYPE_DATAGENERAL_1), S) == 0.0 &&
                  lua_text("sample.unit_of('player') ~= nil") == "true" &&
                  player_cell() == "2,3";
    }
    ASSERT_TRUE(rebuilt) << "the level was built again";
    EXPECT_EQ(lua_text("#sample.units"), units) << "every unit once";
    EXPECT_EQ(count("filled"), "0");
    EXPECT_EQ(count("hole"), "2");
    for (const char *m : level_runs[4].moves)
        command(m);
    EXPECT_EQ(lua_text("sample_won"), "1");
    EXPECT_EQ(player_cell(), "8,3");
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The map: its icons open as the levels they need are won, a hidden icon
// blocks the path, and confirm on an open icon walks into its level
// through the game's level entry.
TEST_F(SampleLevels, TheMapsIconsOpenAsLevelsAreWonAndConfirmEntersOne)
{
    load("106level");
    ASSERT_EQ(lua_text("#sample.icons"), "6");
    auto states = [&] {
        return lua_text("(function() local t = {} for _, i in ipairs(sample.icons) do "
                        "t[#t + 1] = i.file .. '=' .. i.state end return table.concat(t, ' ') "
                        "end)()");
    };
    EXPECT_EQ(states(), "1level=2 2level=0 3level=0 4level=0 5level=0 6level=0");
    // Each icon's own value L is its state, and only shown icons are seen.
    each(&frame, TYPE_LEVEL_85, [&](FrameObject *icon) {
        if (alive(icon)) {
            EXPECT_EQ(bool(icon->flags & VISIBLE), value(icon, L) > 0.0) << string(icon, D);
        }
    });
    EXPECT_EQ(player_cell(), "2,2");
    for (const char *m : {"right", "right", "right", "right", "right"})
        command(m);
    EXPECT_EQ(player_cell(), "5,2") << "over level 1's icon, stopped by level 2's";

    // Level 1 won: its icon is done and level 2's opens; levels 3 and 4
    // need level 2, level 5 both of them.
    auto *save = static_cast<INI *>(last(&frame, TYPE_INISAVE_72));
    save->set_value_int("tuvo", "1level", 3);
    scripts.run("sample.refreshicons()");
    EXPECT_EQ(states(), "1level=3 2level=2 3level=0 4level=0 5level=0 6level=0");
    command("right");
    EXPECT_EQ(player_cell(), "6,2") << "on level 2's icon";
    save->set_value_int("tuvo", "2level", 3);
    save->set_value_int("tuvo", "3level", 3);
    scripts.run("sample.refreshicons()");
    EXPECT_EQ(states(), "1level=3 2level=3 3level=3 4level=2 5level=0 6level=0");

    // Confirm on the open icon of level 2: the game's level entry runs and
    // its transition leads into "2level".
    FrameObject *general = last(&frame, TYPE_DATAGENERAL_1);
    set_value(general, T, 0.0);
    FrameObject *vars = last(&frame, TYPE_DATAVARS_55);
    set_value(vars, A, 0.0);
    LuaObject::push_int(handle(vars));
    frame.call_script("mapcursor_enter");
    EXPECT_EQ(value(general, T), 9.0) << "the transition into a level";
    EXPECT_EQ(string(general, C), "2level");
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The map's gate: closed, it stops the player like a wall; it asks for the
// game's gate sequence (value L below -1) only once the top row is won, and
// an opened gate stays open when the map is built again.
TEST_F(SampleLevels, TheGateStandsInTheWayUntilItsLevelsAreWon)
{
    auto *save = static_cast<INI *>(last(&frame, TYPE_INISAVE_72));
    const struct {
        const char *what;
        std::vector<const char *> won;
        bool opened;
        double asks;
        const char *reached;
    } rows[] = {
        {"two of three won", {"1level", "2level"}, false, 0, "13,2"},
        {"all three won", {"1level", "2level", "3level"}, false, -2, "13,2"},
        {"opened before", {"1level", "2level", "3level"}, true, 0, "13,5"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        save->delete_group("tuvo");
        for (const char *level : r.won)
            save->set_value_int("tuvo", level, 3);
        if (r.opened)
            save->set_value_int("tuvo", "gate", 1);
        load("106level");
        scripts.run("sample.showgates()");
        FrameObject *gate = last(&frame, TYPE_OBJECT005_66);
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(value(gate, L), r.asks);
        EXPECT_EQ(bool(gate->flags & VISIBLE), !r.opened);
        for (int n = 0; n < 11; n++)
            command("right");
        for (int n = 0; n < 3; n++)
            command("down");
        EXPECT_EQ(player_cell(), r.reached);
    }
}

TEST_F(SampleMenu, SpaceSkipsTheIntroArrowsAndWasdMoveTheCursorEscapeIsBack)
{
    wait_in_intro();
    if (HasFatalFailure())
        return;
    tick(30);
    EXPECT_FALSE(in_menu()) << "the intro waits for the player";
    tap(32);
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL_1), T), 7.0) << "leaving the intro";
    EXPECT_GT(frame.instances[TYPE_TRANSITIONBLOB_89].size(), 0u) << "dotransition's blobs";
    ASSERT_TRUE(tick_until([&] { return in_menu(); }, 80));
    tick();
    EXPECT_EQ(frame.instances[TYPE_INTROGAMEJAM_180].size(), 0u) << "the logos are gone";
    for (const char *name : {"start", "custom", "settings", "credits", "quit"})
        EXPECT_NE(button(name), nullptr) << name;
    ASSERT_TRUE(tick_until([&] { return selected() == "start"; }, 10));

    // The cursor stands left of the selected button.
    tick(2);
    FrameObject *cursor = last(&frame, TYPE_INTROSELECTOR_193);
    EXPECT_TRUE(cursor->flags & VISIBLE);
    EXPECT_EQ(frame_y(cursor), frame_y(button("start")));
    EXPECT_LT(frame_x(cursor), button("start")->get_box_index(0));

    tap(1073741905); // down arrow
    ASSERT_TRUE(tick_until([&] { return selected() == "custom"; }, 15));
    tick(12);
    tap('s');
    ASSERT_TRUE(tick_until([&] { return selected() == "settings"; }, 15));
    tick(12);
    tap(1073741906); // up arrow
    ASSERT_TRUE(tick_until([&] { return selected() == "custom"; }, 15));
    tick(12);
    tap('w');
    ASSERT_TRUE(tick_until([&] { return selected() == "start"; }, 15));
    EXPECT_EQ(frame_y(cursor), frame_y(button("start")));

    // A gamepad's d-pad moves the cursor too.
    pad = VirtualPad::controller("Pad");
    tick();
    pad.open();
    pad_open = true;
    tick(15);
    const std::string before = selected();
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    tick(2);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    EXPECT_TRUE(tick_until([&] { return selected() != before; }, 15)) << before;
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);

    // Escape presses the menu's back button, the main menu's "quit": the
    // frame reports the end.
    tick(12);
    FrameObject *quit = button("quit");
    ASSERT_NE(quit, nullptr);
    const double quit_handle = handle(quit);
    push_key(27, true);
    bool ended = false;
    for (int i = 0; i < 6 && !ended; i++) {
        LuaObject::start_gc();
        ended = !GameManager::update();
        LuaObject::stop_gc();
        push_key(27, false);
    }
    EXPECT_TRUE(ended) << "the back press quits";
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL4_259), L), quit_handle);
    frame.quit = false; // the next test's game runs
}

TEST_F(SampleMenu, AClickSkipsTheIntroAndTheMouseHoversAButton)
{
    wait_in_intro();
    if (HasFatalFailure())
        return;
    push_button(1, true);
    tick();
    push_button(1, false);
    tick();
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL_1), T), 7.0);
    ASSERT_TRUE(tick_until([&] { return in_menu(); }, 80));
    tick(3);
    FrameObject *start = button("credits");
    ASSERT_NE(start, nullptr);
    int box[4];
    start->get_screen_aabb(box);
    ASSERT_TRUE(warp((box[0] + box[2]) / 2, (box[1] + box[3]) / 2));
    tick(2);
    EXPECT_EQ(start->get_direction(), 1) << "the hovered look";
    EXPECT_TRUE(flag(start, 6)) << "its hover click played";
    EXPECT_EQ(button("start")->get_direction(), 0);
}

// The menus behind the main menu, reached from "main" by keys and the
// mouse: the settings with their sliders and toggles, the controls and
// their remapping, the languages, the credits, the custom levels, and the
// pause menu of a level.
class SampleSettings : public SampleMenu
{
protected:
    static constexpr int RETURN = 13, ESCAPE = 27;

    // Past the intro into the main menu, the cursor on "start".
    void open_main()
    {
        wait_in_intro();
        if (HasFatalFailure())
            return;
        tap(32);
        ASSERT_TRUE(tick_until([&] { return in_menu(); }, 80));
        ASSERT_TRUE(tick_until([&] { return selected() == "start"; }, 10));
        tick(10);
    }
    // Walks the menu cursor onto the button with W, A, S and D, one step
    // at a time, as a player does; false when it never got there.
    bool go_to(const std::string &name)
    {
        scripts.run("local m = sample.menus[sample.currentmenu()] "
                    "local c = sample.menugrid(m) for i, b in ipairs(m.rows) do "
                    "if b == '" + name + "' then return (i - 1) % c, (i - 1) // c end end "
                    "return -1, -1");
        const int column = LuaObject::get_int_return(1), row = LuaObject::get_int_return(2);
        if (column < 0)
            return false;
        for (int i = 0; i < 40 && selected() != name; i++) {
            const double c = value(editor2, B), r = value(editor2, C);
            tap(r < row ? 's' : r > row ? 'w' : c < column ? 'd' : 'a');
            tick(10);
            if (HasFatalFailure())
                return false;
        }
        return selected() == name;
    }
    // Return on the selected button, then the menu it leads to.
    bool press_into(const std::string &next, int limit = 30)
    {
        tap(RETURN);
        const bool there = tick_until([&] { return menu() == next; }, limit);
        tick(8);
        return there;
    }
    bool choose(const std::string &button, const std::string &next, int limit = 30)
    {
        return go_to(button) && press_into(next, limit);
    }
    FrameObject *slider(const std::string &name)
    {
        FrameObject *found = nullptr;
        each(&frame, TYPE_EDITORSLIDER_226, [&](FrameObject *o) {
            if (alive(o) && string(o, A) == name)
                found = o;
        });
        return found;
    }
    FrameObject *knob_of(FrameObject *bar)
    {
        FrameObject *found = nullptr;
        each(&frame, TYPE_EDITORSLIDERKNOB_227, [&](FrameObject *o) {
            if (alive(o) && value(o, B) == handle(bar))
                found = o;
        });
        return found;
    }
    // Play takes the pause control once the screen transition has ended.
    bool settled()
    {
        return tick_until(
            [&] {
                return frame.instances[TYPE_TRANSITIONBLOB_89].size() == 0 &&
                       value(last(&frame, TYPE_DATAGENERAL_1), S) == 0.0;
            },
            300);
    }
    // An item of the settings file once the game's deferred save (every
    // 45th tick) has written it.
    std::string saved_setting(const std::string &group, const std::string &key)
    {
        tick(46);
        return file_setting(group, key);
    }
    bool warp_frame(FrameObject *obj, double fraction = 0.5)
    {
        int box[4];
        obj->get_screen_aabb(box);
        return warp(int(box[0] + (box[2] - box[0]) * fraction), (box[1] + box[3]) / 2);
    }
    // main, "start", the main game, the first slot, no intro: the map.
    void open_map()
    {
        open_main();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(press_into("start_new"));
        ASSERT_TRUE(go_to("pack,tuvo"));
        tap(RETURN);
        ASSERT_TRUE(tick_until([&] { return menu() == "watchintro" || menu() == "ingame"; },
                               60));
        if (menu() == "watchintro") {
            tick(10);
            ASSERT_TRUE(go_to("no"));
            tap(RETURN);
        }
        ASSERT_TRUE(tick_until(
            [&] { return menu() == "ingame" && lua_text("sample.levelname()") == "106level"; },
            200));
        ASSERT_TRUE(settled());
        tick(10);
    }
};

// The music slider steps with the arrows, one step a tick, down to its
// lowest value and no further; the sound slider's knob is dragged with the
// mouse to three tenths of its bar. Each value is the game's volume at once
// and the settings file on disk holds it.
TEST_F(SampleSettings, SlidersMoveByArrowsAndByDragAndTheFileKeepsThem)
{
    open_main();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(choose("settings", "settings"));
    FrameObject *music = slider("music");
    FrameObject *sound = slider("sound");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(value(music, F), 70.0) << "the volume the game started with";
    EXPECT_EQ(value(sound, F), 100.0);
    FrameObject *general3 = last(&frame, TYPE_DATAGENERAL3_225);

    ASSERT_TRUE(go_to("music"));
    push_key(1073741904, true); // left arrow, held
    tick(10);
    push_key(1073741904, false);
    tick(3);
    const double stepped = value(music, F);
    EXPECT_GE(stepped, 58.0);
    EXPECT_LE(stepped, 62.0) << "one step a tick";
    EXPECT_EQ(value(general3, E), stepped) << "the music volume follows";
    EXPECT_EQ(saved_setting("settings", "music"), std::to_string(int(stepped)));
    push_key(1073741904, true);
    tick(80);
    push_key(1073741904, false);
    tick(3);
    EXPECT_EQ(value(music, F), 0.0) << "held on, it stops at its lowest";
    EXPECT_EQ(saved_setting("settings", "music"), "0");

    // The drag: grabbed on the knob, let go at 3/10 of the bar.
    FrameObject *knob = knob_of(sound);
    ASSERT_NE(knob, nullptr);
    EXPECT_GT(frame_x(knob), frame_x(sound) + 100) << "the knob shows 100 of 100";
    ASSERT_TRUE(warp_frame(knob));
    tick(2);
    push_button(1, true);
    tick(2);
    ASSERT_TRUE(warp_frame(sound, 36.5 / 120.0));
    tick(3);
    push_button(1, false);
    tick(3);
    EXPECT_EQ(value(sound, F), 30.0);
    EXPECT_EQ(value(general3, F), 30.0) << "the sound volume follows";
    EXPECT_EQ(saved_setting("settings", "sound"), "30");
    EXPECT_EQ(frame_x(knob), frame_x(sound) + 36) << "the knob stands at its value";

    // A toggle: "particles" flips the live value and the file.
    FrameObject *general = last(&frame, TYPE_DATAGENERAL_1);
    const double particles = value(general, W);
    ASSERT_TRUE(go_to("particles"));
    tap(RETURN);
    tick(3);
    EXPECT_EQ(value(general, W), 1.0 - particles);
    EXPECT_EQ(saved_setting("settings", "particles"), std::to_string(int(1.0 - particles)));

    // "return" goes back to the title's main menu.
    tick(10);
    ASSERT_TRUE(choose("return", "main"));
    EXPECT_EQ(frame.group_title, 1);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A key bound in the controls menu acts at once: the key taken in the
// waiting menu moves the menu cursor, the arrow it replaced no longer does;
// Escape there leaves an action unbound. File and controls array agree.
TEST_F(SampleSettings, AKeyRemapActsAtOnceAndEscapeUnbinds)
{
    open_main();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(choose("settings", "settings"));
    ASSERT_TRUE(choose("controls", "controls"));
    ASSERT_TRUE(choose("keyboard", "keyboard"));
    for (const char *action : {"right", "down", "undo", "confirm2", "pause"})
        EXPECT_NE(button(action), nullptr) << action;
    ASSERT_TRUE(choose("down", "change_keyboard"));
    EXPECT_NE(button("down"), nullptr) << "the waiting menu shows the action";
    tick(8);
    tap('j');
    ASSERT_TRUE(tick_until([&] { return menu() == "keyboard"; }, 10));
    auto *array = last<ArrayObject>(&frame, TYPE_ARRAY_257);
    EXPECT_EQ(array->get_string(0, 3, 0), "106");
    tick(2);
    EXPECT_EQ(saved_setting("keyboard", "down"), "106");

    // The cursor is on "down", row 1 of two columns.
    tick(25);
    ASSERT_EQ(selected(), "down");
    tap(1073741905); // down arrow: bound to nothing now
    tick(15);
    EXPECT_EQ(selected(), "down") << "the old key no longer moves the cursor";
    tap('j');
    EXPECT_TRUE(tick_until([&] { return selected() == "up2"; }, 15)) << selected();

    // Escape while waiting: no key for "undo".
    tick(12);
    ASSERT_TRUE(choose("undo", "change_keyboard"));
    tap(ESCAPE);
    ASSERT_TRUE(tick_until([&] { return menu() == "keyboard"; }, 10));
    tick(2);
    EXPECT_EQ(saved_setting("keyboard", "undo"), "-1");
    EXPECT_EQ(array->get_string(0, 9, 0), "-1");

    // Back out through the controls menu: the array is filled again from
    // the file and keeps the new binding.
    tick(25);
    ASSERT_TRUE(choose("return", "controls"));
    ASSERT_TRUE(choose("return", "settings"));
    EXPECT_EQ(array->get_string(0, 3, 0), "106");
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The custom levels menu lists the levels of the custom folder; with
// "remove" on, choosing one asks, and "yes" deletes its files. The other
// level and the main world are untouched.
// The featured levels with no level service to ask: the wait ends in the
// failure menu, which says why, and "return" goes back to the fetch menu.
TEST_F(SampleSettings, FeaturedLevelsWithoutAServiceSayWhyAndLeadBack)
{
    open_main();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(choose("custom", "playlevels"));
    ASSERT_TRUE(choose("customlevels_play_get", "playlevels_getmenu"));
    ASSERT_TRUE(go_to("playlevels_get_featured"));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "playlevels_featured_fail"; }, 200)) << menu();
    EXPECT_EQ(string(editor2, J), "networkerror");
    FrameObject *why = button("error_networkerror");
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(string(why, E), "The level service cannot be reached");
    tick(10);
    ASSERT_TRUE(choose("return", "playlevels_getmenu"));
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

TEST_F(SampleSettings, CustomLevelsAreListedAndOneIsDeleted)
{
    const fs::path levels = scripts.scratch.file("Data/Worlds/levels");
    const fs::path main_world = scripts.scratch.file("Data/Worlds/tuvo");
    fs::create_directories(levels);
    for (const char *ext : {".l", ".ld"}) {
        fs::copy_file(main_world / (std::string("1level") + ext),
                      levels / (std::string("7level") + ext));
        fs::copy_file(main_world / (std::string("2level") + ext),
                      levels / (std::string("8level") + ext));
    }
    std::ofstream(levels / "7level.png", std::ios::binary) << "png";
    std::vector<fs::path> world_files;
    for (const auto &entry : fs::directory_iterator(main_world))
        world_files.push_back(entry.path());

    open_main();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(choose("custom", "playlevels"));
    ASSERT_TRUE(choose("customlevels_play_single", "playlevels_single"));
    EXPECT_NE(button("7level,7level"), nullptr);
    EXPECT_NE(button("8level,8level"), nullptr);

    ASSERT_TRUE(go_to("remove"));
    tap(RETURN);
    tick(10);
    EXPECT_EQ(value(last(&frame, TYPE_DATAEDITOR_194), B), 1.0) << "remove mode";
    ASSERT_TRUE(choose("7level,7level", "playlevels_single_deleteconfirm"));
    EXPECT_TRUE(tick_until([&] { return selected() == "no"; }, 5)) << "asked on \"no\"";
    ASSERT_TRUE(choose("yes", "playlevels_single"));
    for (const char *ext : {".l", ".ld", ".png"})
        EXPECT_FALSE(fs::exists(levels / (std::string("7level") + ext))) << ext;
    EXPECT_TRUE(fs::exists(levels / "8level.l"));
    EXPECT_TRUE(fs::exists(levels / "8level.ld"));
    for (const fs::path &f : world_files)
        EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_EQ(button("7level,7level"), nullptr) << "the list is rebuilt";
    EXPECT_NE(button("8level,8level"), nullptr);
    EXPECT_EQ(value(last(&frame, TYPE_DATAEDITOR_194), B), 0.0) << "remove mode off";

    ASSERT_TRUE(choose("return", "playlevels"));
    ASSERT_TRUE(choose("return", "main"));
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The languages menu switches the texts to the sample's second language
// and the settings file remembers the choice.
TEST_F(SampleSettings, ALanguageButtonSwitchesTheTexts)
{
    open_main();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(lua_text("langtext('start')"), "Play");
    ASSERT_TRUE(choose("settings", "settings"));
    ASSERT_TRUE(choose("language", "languages"));
    EXPECT_NE(button("lang_en"), nullptr);
    ASSERT_TRUE(go_to("lang_de"));
    tap(RETURN);
    tick(3);
    EXPECT_EQ(lua_text("langtext('start')"), "Spielen");
    EXPECT_EQ(lua_text("langtext('ingame_victory')"), "Gelöst!");
    EXPECT_EQ(string(last(&frame, TYPE_DATAGENERAL_1), H), "de");
    EXPECT_EQ(saved_setting("settings", "lang"), "de");
    EXPECT_NE(button("lang_de"), nullptr) << "the menu rebuilt once";
    int buttons = 0;
    each(&frame, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *o) { buttons += alive(o); });
    EXPECT_EQ(buttons, 3);
    tick(10);
    ASSERT_TRUE(go_to("lang_en"));
    tap(RETURN);
    tick(3);
    EXPECT_EQ(lua_text("langtext('start')"), "Play");
    ASSERT_TRUE(choose("return", "settings"));
}

// The credits roll their lines from the main world's credits file; a click
// ends them early and the title's main menu comes back.
TEST_F(SampleSettings, TheCreditsRollAndAClickLeavesThem)
{
    open_main();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(go_to("credits"));
    tap(RETURN);
    FrameObject *general = last(&frame, TYPE_DATAGENERAL_1);
    ASSERT_TRUE(tick_until([&] { return value(general, C) == 2.0; }, 80)) << "credits mode";
    EXPECT_EQ(menu(), "credits");
    ASSERT_TRUE(tick_until([&] { return frame.instances[TYPE_LEVELINTROTEXT_256].size() > 0; },
                           10));
    tick(2);
    const size_t first = frame.instances[TYPE_LEVELINTROTEXT_256].size();
    EXPECT_EQ(first, 12u) << "a letter for each letter of \"Wuvolo sample\"";
    tick(30);
    EXPECT_EQ(frame.instances[TYPE_LEVELINTROTEXT_256].size(), first);
    tick(10);
    EXPECT_EQ(frame.instances[TYPE_LEVELINTROTEXT_256].size(), first + 18)
        << "the second line, 38 ticks after the first";
    tick(10);
    push_button(1, true);
    tick();
    push_button(1, false);
    ASSERT_TRUE(tick_until([&] { return in_menu(); }, 120)) << menu();
    tick(2);
    EXPECT_EQ(frame.instances[TYPE_LEVELINTROTEXT_256].size(), 0u) << "the lines are gone";
    EXPECT_EQ(frame.group_title, 1);
    EXPECT_TRUE(tick_until([&] { return selected() == "credits"; }, 10));
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// Escape in a level opens the pause menu; "resume" closes it, "return"
// leaves the level for the map, and "returnmain" for the main menu.
TEST_F(SampleSettings, EscapePausesALevelResumeReturnAndReturnMain)
{
    open_map();
    if (HasFatalFailure())
        return;
    // Onto level 1's icon and into the level.
    for (int i = 0; i < 2; i++) {
        tap(1073741903);
        tick(12);
    }
    ASSERT_EQ(lua_text("sample.playercell()"), "4,2");
    tap(RETURN);
    ASSERT_TRUE(tick_until(
        [&] { return menu() == "ingame" && lua_text("sample.levelname()") == "1level"; }, 300));
    ASSERT_TRUE(settled());
    tick(10);

    FrameObject *backdrop = last(&frame, TYPE_PAUSEMENUBACKGROUND_125);
    tap(ESCAPE);
    ASSERT_TRUE(tick_until([&] { return menu() == "pause"; }, 5));
    EXPECT_TRUE(backdrop->flags & VISIBLE);
    for (const char *name : {"resume", "restart", "return", "settings", "returnmain"})
        EXPECT_NE(button(name), nullptr) << name;
    tick(10);
    ASSERT_TRUE(choose("resume", "ingame"));
    EXPECT_FALSE(backdrop->flags & VISIBLE);
    EXPECT_EQ(lua_text("sample.levelname()"), "1level");

    // The level plays on: a move goes through the rules.
    tick(10);
    const std::string cell = lua_text("sample.playercell()");
    tap(1073741903);
    EXPECT_TRUE(tick_until([&] { return lua_text("sample.playercell()") != cell; }, 10));

    tick(10);
    tap(ESCAPE);
    ASSERT_TRUE(tick_until([&] { return menu() == "pause"; }, 5));
    tick(10);
    ASSERT_TRUE(go_to("return"));
    tap(RETURN);
    ASSERT_TRUE(tick_until(
        [&] { return menu() == "ingame" && lua_text("sample.levelname()") == "106level"; }, 300));
    ASSERT_TRUE(settled());
    tick(10);
    EXPECT_EQ(lua_text("sample.playercell()"), "4,2") << "back on the level's icon";

    tap(ESCAPE);
    ASSERT_TRUE(tick_until([&] { return menu() == "pause"; }, 5));
    tick(10);
    ASSERT_TRUE(go_to("returnmain"));
    tap(RETURN);
    EXPECT_TRUE(tick_until([&] { return in_menu(); }, 300)) << menu();
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A gamepad input bound in the gamepad menu: a stick for "move" stores
// its first axis and the stick the play input reads; a button for
// "confirm" presses menu buttons at once; Escape there unbinds.
TEST_F(SampleSettings, APadRemapTakesTheStickOrButtonPressedAndActsAtOnce)
{
    open_main();
    if (HasFatalFailure())
        return;
    pad = VirtualPad::controller("Pad");
    tick();
    pad.open();
    pad_open = true;
    tick(15);
    ASSERT_TRUE(choose("settings", "settings"));
    ASSERT_TRUE(choose("controls", "controls"));
    ASSERT_TRUE(choose("gamepad", "gamepad"));
    auto *array = last<ArrayObject>(&frame, TYPE_ARRAY_257);
    FrameObject *controls = last(&frame, TYPE_DATACONTROLS_202);

    // The right stick pushed down: axis 3, the stick of axes 2 and 3.
    ASSERT_TRUE(choose("move", "change_gamepad"));
    tick(8);
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, 30000);
    ASSERT_TRUE(tick_until([&] { return menu() == "gamepad"; }, 10));
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
    EXPECT_EQ(array->get_string(1, 0, 0), "a2");
    EXPECT_EQ(value(controls, Q), 2.0);
    EXPECT_EQ(saved_setting("gamepad", "move"), "a2");

    // "confirm" on the Y button.
    tick(25);
    ASSERT_TRUE(choose("confirm", "change_gamepad"));
    tick(8);
    pad.button(SDL_CONTROLLER_BUTTON_Y, true);
    tick(2);
    pad.button(SDL_CONTROLLER_BUTTON_Y, false);
    ASSERT_TRUE(tick_until([&] { return menu() == "gamepad"; }, 10));
    const std::string y = array->get_string(1, 5, 0);
    EXPECT_EQ(y, "3");
    EXPECT_EQ(saved_setting("gamepad", "confirm"), "3");
    // Y now presses the selected button, "confirm": the waiting menu again,
    // where Escape leaves the action without a binding.
    tick(25);
    ASSERT_EQ(selected(), "confirm");
    pad.button(SDL_CONTROLLER_BUTTON_Y, true);
    tick(2);
    pad.button(SDL_CONTROLLER_BUTTON_Y, false);
    ASSERT_TRUE(tick_until([&] { return menu() == "change_gamepad"; }, 10));
    tick(8);
    tap(ESCAPE);
    ASSERT_TRUE(tick_until([&] { return menu() == "gamepad"; }, 10));
    EXPECT_EQ(array->get_string(1, 5, 0), "-1");
    EXPECT_EQ(saved_setting("gamepad", "confirm"), "-1");
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The level presentation as a returning player meets it: the main game
// started from the menu, the map walked and a level entered by keys, and
// what the window shows read back.
class SampleScreen : public SampleMenu
{
protected:
    static constexpr int RIGHT = SDLK_RIGHT, UP = SDLK_UP, DOWN = SDLK_DOWN,
                         RETURN = SDLK_RETURN;

    FrameObject *general() { return last(&frame, TYPE_DATAGENERAL_1); }
    bool playing(const char *level)
    {
        return frame.group_play && value(general(), C) == 0.0 && string(general(), C) == level &&
               menu() == "ingame" && last_value(&frame, TYPE_DATAGENERAL3_225, S) == 0.0;
    }
    // Space ends the intro, then "start" and the main game's row; a fresh
    // slot may first ask whether to watch the intro, which "no" answers.
    void start_game()
    {
        to_main_menu();
        if (HasFatalFailure())
            return;
        enter_main_game();
    }
    // Space ends the intro; the main menu opens on "start".
    void to_main_menu()
    {
        wait_in_intro();
        if (HasFatalFailure())
            return;
        tap(' ');
        ASSERT_TRUE(tick_until([&] { return in_menu() && selected() == "start"; }, 100));
    }
    // Down, a tap at a time, until the menu cursor is on the button.
    bool cursor_to(const char *name)
    {
        for (int i = 0; i < 20 && selected() != name; i++) {
            tap(DOWN);
            tick(10);
            if (HasFatalFailure())
                return false;
        }
        return selected() == name;
    }
    // From the main menu: "start", the main game's row, and "no" when the
    // slot asks about the intro; asked tells whether it did.
    void enter_main_game(bool *asked = nullptr)
    {
        ASSERT_TRUE(cursor_to("start"));
        tick(12);
        tap(RETURN);
        ASSERT_TRUE(tick_until([&] { return menu() == "start_new"; }, 80));
        tick(12);
        ASSERT_TRUE(cursor_to("pack,tuvo"));
        tick(12);
        tap(RETURN);
        ASSERT_TRUE(
            tick_until([&] { return menu() == "watchintro" || playing("106level"); }, 300));
        if (asked != nullptr)
            *asked = menu() == "watchintro";
        for (int i = 0; i < 4 && menu() == "watchintro" && selected() != "no"; i++) {
            tick(12);
            tap(DOWN);
            tick_until([&] { return selected() == "no"; }, 15);
        }
        if (menu() == "watchintro") {
            tick(12);
            tap(RETURN);
        }
        ASSERT_TRUE(tick_until([&] { return playing("106level"); }, 300)) << menu();
        tick(10);
    }
    std::string cell() { return lua_text("sample.playercell()"); }
    // One move by key: the player leaves its cell.
    void step(int key)
    {
        const std::string from = cell();
        tap(key);
        EXPECT_TRUE(tick_until([&] { return cell() != from; }, 30)) << "stuck at " << from;
        tick(6);
    }
    std::vector<FrameObject *> living(int type, const char *kind = nullptr)
    {
        std::vector<FrameObject *> out;
        each(&frame, type, [&](FrameObject *o) {
            if (alive(o) && (kind == nullptr || string(o, A) == kind))
                out.push_back(o);
        });
        return out;
    }
    // How many of objs the window shows: some pixel of an object's shape
    // (its centre, or a ring's band a quarter in from its sides) is another
    // once they are hidden.
    int seen(const std::vector<FrameObject *> &objs)
    {
        std::vector<std::pair<int, int>> at;
        std::vector<FrameObject *> on;
        for (FrameObject *o : objs) {
            int b[4];
            o->get_screen_aabb(b);
            const int x = (b[0] + b[2]) / 2, y = (b[1] + b[3]) / 2;
            const int dx = (b[2] - b[0]) * 3 / 8, dy = (b[3] - b[1]) * 3 / 8;
            if (x < 0 || x >= 854 || y < 0 || y >= 480)
                continue;
            on.push_back(o);
            for (auto p : {std::make_pair(x, y), std::make_pair(x - dx, y),
                           std::make_pair(x + dx, y), std::make_pair(x, y - dy),
                           std::make_pair(x, y + dy)})
                at.push_back({std::min(std::max(p.first, 0), 853),
                              std::min(std::max(p.second, 0), 479)});
        }
        platform_before_swap = present_hook;
        const std::vector<uint32_t> with = draw_frame_and_read(3, nullptr, at);
        std::vector<bool> visible;
        for (FrameObject *o : on) {
            visible.push_back((o->flags & VISIBLE) != 0);
            o->set_visible(false);
        }
        const std::vector<uint32_t> without = draw_frame_and_read(3, nullptr, at);
        for (size_t i = 0; i < on.size(); i++)
            on[i]->set_visible(visible[i]);
        int n = 0;
        for (size_t i = 0; i < on.size(); i++) {
            bool differs = false;
            for (size_t k = i * 5; k < i * 5 + 5; k++)
                differs = differs || !near_color(with[k], without[k], 6);
            n += differs;
        }
        return n;
    }
    // Whether the picture an object draws changes within some ticks. The
    // units bob by a pixel now and then, so the picture is told by the
    // frame image the renderer is handed rather than by pixels.
    bool animates(FrameObject *o, int ticks)
    {
        const Image *first = static_cast<Active *>(o)->image;
        for (int i = 0; i < ticks; i++) {
            tick();
            if (static_cast<Active *>(o)->image != first)
                return true;
        }
        return false;
    }
};

TEST_F(SampleScreen, ALevelShowsItsParticlesAndAWinGrowsAFlowerOnTheMap)
{
    start_game();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(living(TYPE_LEVELPARTICLE_224).empty()) << "the map's file names none";
    // Neither the grid nor the freeze is on: the grid lines are there but
    // hidden, and the player's picture runs its animation.
    std::vector<FrameObject *> lines = living(TYPE_GRIDHORIZONTAL_228);
    ASSERT_FALSE(lines.empty()) << "the map builds its grid";
    EXPECT_EQ(seen(lines), 0);
    ASSERT_NE(last(&frame, TYPE_OBJECT002_5), nullptr);
    EXPECT_TRUE(animates(last(&frame, TYPE_OBJECT002_5), 40));

    // Onto the first level's icon, and in.
    step(RIGHT);
    step(RIGHT);
    ASSERT_EQ(cell(), "4,2");
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return playing("1level"); }, 400)) << menu();
    tick(5);
    std::vector<FrameObject *> snow = living(TYPE_LEVELPARTICLE_224, "snow");
    ASSERT_EQ(snow.size(), 40u);
    EXPECT_GE(seen(snow), 20);
    // Snow falls and the shared wind blows it: no flake keeps its place.
    std::vector<std::pair<int, int>> was;
    for (FrameObject *f : snow)
        was.push_back({frame_x(f), frame_y(f)});
    tick(10);
    for (size_t i = 0; i < snow.size(); i++)
        EXPECT_NE(std::make_pair(frame_x(snow[i]), frame_y(snow[i])), was[i]) << i;
    EXPECT_GE(value(snow[0], B), -1.0);
    EXPECT_LE(value(snow[0], B), 20.0);

    // Won by keys; back on the map its icon has a flower.
    for (int key : {RIGHT, RIGHT, RIGHT, DOWN, DOWN, DOWN, RIGHT, RIGHT, RIGHT, UP, UP})
        step(key);
    ASSERT_TRUE(tick_until(
        [&] { return lua_text("KS_read('save', 'tuvo_complete', '1level')") == "1"; }, 30));
    tick(30);
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return playing("106level") && cell() == "4,2"; }, 400))
        << menu();
    EXPECT_TRUE(living(TYPE_LEVELPARTICLE_224).empty()) << "the level's went with it";
    std::vector<FrameObject *> centres = living(TYPE_FLOWERCENTER_267);
    ASSERT_EQ(centres.size(), 1u) << "one won level";
    FrameObject *centre = centres[0], *won = icon("1level");
    ASSERT_NE(won, nullptr);
    EXPECT_EQ(value(centre, N), value(won, U)) << "it follows the icon";
    tick(60);
    EXPECT_FALSE(centre->flags & VISIBLE) << "only the petals show";
    EXPECT_EQ(frame_x(centre), frame_x(won));
    EXPECT_EQ(frame_y(centre), frame_y(won));
    std::vector<FrameObject *> petals = living(TYPE_FLOWERPETAL_266);
    ASSERT_EQ(petals.size(), 9u) << "one ring";
    EXPECT_GE(seen(petals), 5);
    for (FrameObject *p : petals) {
        EXPECT_TRUE(refers_to(value(p, F), centre));
        // The icon's clear colour, palette cell (2, 2).
        EXPECT_EQ(rgba(p->blend_color.r, p->blend_color.g, p->blend_color.b),
                  rgba(0x60, 0xc0, 0x60));
        // Open: the ring has eased out towards 12 pixels.
        const double dx = frame_x(p) - frame_x(won), dy = frame_y(p) - frame_y(won);
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 11.5, 1.5);
    }
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// Settings an earlier run left: the grid, the freeze and the debug keys on,
// the particles off.
class SampleScreenToggles : public SampleScreen
{
protected:
    std::string earlier_settings() const override
    {
        return "grid=1\nwobble=1\ndebug=1\nparticles=1\n";
    }
};

TEST_F(SampleScreenToggles, TheGridShowsTheFreezeHoldsAndNoParticlesDriftAndCtrlJShowsTheVersion)
{
    start_game();
    if (HasFatalFailure())
        return;
    std::vector<FrameObject *> lines = living(TYPE_GRIDHORIZONTAL_228);
    for (FrameObject *l : living(TYPE_GRIDVERTICAL_258))
        lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    for (FrameObject *l : lines)
        EXPECT_EQ(l->blend_color.a, 0x51);
    EXPECT_GE(seen(lines), int(lines.size()) / 2) << lines.size() << " lines";

    FrameObject *player = last(&frame, TYPE_OBJECT002_5);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(flag(player, 12)) << "marked frozen";
    EXPECT_FALSE(animates(player, 40));
    EXPECT_EQ(static_cast<Active *>(player)->get_frame(), 0);

    // Left Ctrl + J: the version spelled along the top for 100 ticks.
    push_key(SDLK_LCTRL, true);
    tick();
    push_key('j', true);
    tick();
    push_key('j', false);
    push_key(SDLK_LCTRL, false);
    std::vector<FrameObject *> message = living(TYPE_LETTER_49, "timedmessage");
    EXPECT_EQ(message.size(), std::string("version:451c").size());
    EXPECT_GE(seen(message), 6);
    tick(100);
    EXPECT_TRUE(living(TYPE_LETTER_49, "timedmessage").empty());

    // V does nothing in play, even with the setting on.
    scripts.run("sample_menudebug = 0\n"
                "function menudebug() sample_menudebug = sample_menudebug + 1 end\n");
    tap('v');
    EXPECT_EQ(lua_text("sample_menudebug"), "0");

    // In the first puzzle: no particles, the grid over it, its units held.
    step(RIGHT);
    step(RIGHT);
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return playing("1level"); }, 400)) << menu();
    tick(5);
    EXPECT_TRUE(living(TYPE_LEVELPARTICLE_224).empty()) << "the particles setting is off";
    lines = living(TYPE_GRIDHORIZONTAL_228);
    ASSERT_FALSE(lines.empty());
    EXPECT_GE(seen(lines), int(lines.size()) / 2);
    player = last(&frame, TYPE_OBJECT002_5);
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(animates(player, 30));
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A started slot is opened at once the next time: the main game's row
// checks the slot's own file, which the first visit marked started, and
// the levels won there are still won.
TEST_F(SampleScreen, AStartedSlotOpensAtOnceWithItsProgress)
{
    start_game();
    if (HasFatalFailure())
        return;
    auto *save = static_cast<INI *>(last(&frame, TYPE_INISAVE_72));
    EXPECT_EQ(save->get_string("tuvo", "0level"), "3");
    save->set_string("tuvo", "1level", "3");

    tap(SDLK_ESCAPE);
    ASSERT_TRUE(tick_until([&] { return menu() == "pause"; }, 5));
    tick(10);
    ASSERT_TRUE(cursor_to("returnmain"));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return in_menu(); }, 300)) << menu();
    EXPECT_EQ(save->get_string("tuvo", "0level"), "") << "the title holds the global file";
    tick(12);
    bool asked = true;
    enter_main_game(&asked);
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(asked) << "a started slot asks nothing";
    EXPECT_EQ(save->get_string("tuvo", "1level"), "3") << "its won level kept";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The switches of the settings menu, pressed as a player does: the grid,
// the freeze and the slow fades take effect and the file keeps them; each
// button's caption shows its state.
TEST_F(SampleScreen, TheSettingsSwitchesShowTheGridFreezeAndSlowFadesInPlay)
{
    to_main_menu();
    if (HasFatalFailure())
        return;
    tick(12);
    ASSERT_TRUE(cursor_to("settings"));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "settings"; }, 30));
    tick(10);
    FrameObject *general4 = last(&frame, TYPE_DATAGENERAL4_259);
    FrameObject *general5 = last(&frame, TYPE_DATAGENERAL5_348);
    const struct {
        const char *button, *before, *after;
        FrameObject *holder;
        Letter live;
    } rows[] = {{"grid", "Grid: off", "Grid: on", general4, A},
                {"wobble", "Wobble: on", "Wobble: off", general4, B},
                {"blinking", "Slow fades: off", "Slow fades: on", general5, Y}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.button);
        ASSERT_TRUE(cursor_to(r.button));
        FrameObject *b = button(r.button);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(string(b, E), r.before);
        tap(RETURN);
        tick(3);
        EXPECT_EQ(value(r.holder, r.live), 1.0);
        EXPECT_EQ(string(b, E), r.after);
        tick(10);
    }
    tick(46);
    for (const char *item : {"grid", "wobble", "blinking"})
        EXPECT_EQ(file_setting("settings", item), "1") << item;

    ASSERT_TRUE(cursor_to("return"));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return in_menu(); }, 60)) << menu();
    tick(12);
    enter_main_game();
    if (HasFatalFailure())
        return;
    std::vector<FrameObject *> lines = living(TYPE_GRIDHORIZONTAL_228);
    ASSERT_FALSE(lines.empty()) << "no grid on the map";
    EXPECT_GE(seen(lines), int(lines.size()) / 2) << lines.size() << " lines";
    FrameObject *player = last(&frame, TYPE_OBJECT002_5);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(flag(player, 12)) << "marked frozen";
    EXPECT_FALSE(animates(player, 40));
    EXPECT_EQ(last_value(&frame, TYPE_DATASPRITE_252, P), 0.05) << "the slow fade";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// V outside play, with the window focused as a player's is: the debug list
// is cleared and the scripts' debug menu called.
TEST_F(SampleScreenToggles, VInTheMenuCallsTheDebugMenuWithTheWindowFocused)
{
    wait_in_intro();
    if (HasFatalFailure())
        return;
    tap(' ');
    ASSERT_TRUE(tick_until([&] { return in_menu(); }, 100));
    ASSERT_TRUE(platform_has_focus());
    scripts.run("sample_menudebug = 0\n"
                "function menudebug() sample_menudebug = sample_menudebug + 1 end\n");
    auto *list = last<ListObject>(&frame, TYPE_DEBUGLIST_11);
    list->add_line("old");
    tap('v');
    EXPECT_EQ(lua_text("sample_menudebug"), "1");
    EXPECT_EQ(list->get_count(), 0);
}

// Left Ctrl + F2, for every player: a full cover in palette cell (0, 4)
// over the map, the scripts' defaults, and the game starts again at its
// title.
TEST_F(SampleScreen, CtrlF2CoversTheScreenAndStartsTheGameAgainAtTheTitle)
{
    start_game();
    if (HasFatalFailure())
        return;
    FrameObject *player = last(&frame, TYPE_OBJECT002_5);
    ASSERT_NE(player, nullptr);
    int b[4];
    player->get_screen_aabb(b);
    const int x = (b[0] + b[2]) / 2, y = (b[1] + b[3]) / 2;
    const uint32_t cover_colour = rgba(0x90, 0x20, 0x30);
    const uint32_t player_colour = rgba(0xf0, 0xa0, 0x50);
    std::vector<uint32_t> pictures;
    platform_before_swap = present_hook;
    on_present = [&] { pictures.push_back(read_pixel_top(x, y, 480) | 0xFF000000u); };
    tick();
    ASSERT_FALSE(pictures.empty()) << "each tick presents a picture";
    EXPECT_TRUE(near_color(pictures.back(), player_colour, 2)) << "the player, uncovered";
    push_key(SDLK_LCTRL, true);
    tick();
    push_key(SDLK_F2, true);
    const size_t before = pictures.size();
    tick();
    ASSERT_GT(pictures.size(), before);
    // The picture of the key's tick, drawn before the restart, hides the
    // player under the cover.
    EXPECT_FALSE(near_color(pictures[before], player_colour, 40))
        << color_text(pictures[before]);
    // The cover: the whole screen on the top layer, opaque, in the cell's
    // colour over its picture.
    FrameObject *cover = last(&frame, TYPE_PAUSEMENUBACKGROUND_125);
    int cb[4];
    cover->get_screen_aabb(cb);
    EXPECT_TRUE(shown(cover));
    EXPECT_EQ(cover->layer->index, 2);
    EXPECT_EQ(std::vector<int>(cb, cb + 4), std::vector<int>({0, 0, 854, 480}));
    EXPECT_EQ(rgba(cover->blend_color.r, cover->blend_color.g, cover->blend_color.b,
                   cover->blend_color.a),
              cover_colour);
    push_key(SDLK_F2, false);
    push_key(SDLK_LCTRL, false);
    tick(2);
    on_present = nullptr;
    ASSERT_TRUE(tick_until(
        [&] { return frame.group_title && frame.instances[TYPE_INTROGAMEJAM_180].size() > 0; },
        120))
        << "the title again";
    EXPECT_FALSE(frame.group_play);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A returning player with a save: the main menu starts with "continue", and
// while the cursor stands on it the box beside it shows the saved world's
// icon and the sample's text naming the slot.
class SampleContinue : public SampleMenu
{
protected:
    std::string more_settings() override
    {
        return "[savegame]\nworld=tuvo\nslot=1\n[slotnames]\n1=Home\n";
    }
    FrameObject *box() { return last(&frame, TYPE_CONTINUEBOX_369); }
    FrameObject *icon() { return last(&frame, TYPE_CONTINUEICON_370); }
    int texts()
    {
        int n = 0;
        each(&frame, TYPE_HUDCUSTOMTEXT_319, [&](FrameObject *o) {
            n += alive(o) && string(o, B) == "ContinueText";
        });
        return n;
    }
    bool box_shown() { return (box()->flags & VISIBLE) != 0; }
    // Pixels of the box: its action point (the icon's centre), a corner of
    // the icon, the text's line and a spot of the box itself.
    struct Look {
        uint32_t centre, corner, box;
        bool text;
    };
    Look look()
    {
        FrameObject *b = box();
        const int x = frame_x(b), y = frame_y(b);
        std::vector<std::pair<int, int>> at = {{x + 20, y + 20}, {x + 7, y + 7}, {x + 150, y + 30}};
        for (int tx = x + 44; tx < x + 110; tx++)
            for (int ty = y + 10; ty < y + 30; ty += 2)
                at.push_back({tx, ty});
        // The picture read back is drawn anew: the texts are queued for it
        // as the tick's pass queues them.
        frame.event_func_2808();
        std::vector<uint32_t> got = draw_frame_and_read(3, nullptr, at);
        Look l{got[0], got[1], got[2], false};
        for (size_t i = 3; i < got.size(); i++)
            l.text = l.text || near_color(got[i], rgba(0xf0, 0xf0, 0xf4), 24);
        return l;
    }
    void world(const std::string &name)
    {
        INI *ini = settings_ini(&frame);
        ASSERT_NE(ini, nullptr);
        ini->set_string("savegame", "world", name);
    }
};

const uint32_t GOLD = rgba(250, 200, 40), TEAL = rgba(32, 160, 150);

TEST_F(SampleContinue, TheBoxShowsTheSavedWorldsIconAndTheSlotBesideContinue)
{
    wait_in_intro();
    if (HasFatalFailure())
        return;
    tap(32);
    ASSERT_TRUE(tick_until([&] { return in_menu(); }, 80));
    ASSERT_NE(button("continue"), nullptr) << "a save puts continue in the main menu";
    ASSERT_TRUE(tick_until([&] { return selected() == "continue"; }, 10));
    tick(2);
    platform_before_swap = present_hook;

    // The cursor on "continue": the box 12 pixels right of the button, at
    // its height, filled from the save once.
    ASSERT_TRUE(box_shown());
    FrameObject *cont = button("continue");
    EXPECT_EQ(frame_x(box()), cont->get_box_index(2) + 12);
    EXPECT_EQ(frame_y(box()), frame_y(cont));
    EXPECT_EQ(string(box(), A), "tuvo");
    EXPECT_EQ(string(box(), B), "Home");
    EXPECT_EQ(value(box(), B), 1.0);
    EXPECT_EQ(texts(), 1);
    Look shown = look();
    EXPECT_TRUE(near_color(shown.centre, GOLD, 8)) << color_text(shown.centre);
    EXPECT_TRUE(near_color(shown.corner, TEAL, 8)) << color_text(shown.corner);
    EXPECT_TRUE(shown.text) << "the slot's name is drawn";
    const uint32_t box_colour = shown.box;
    EXPECT_FALSE(near_color(box_colour, rgba(0x10, 0x12, 0x1c), 4)) << "the box is drawn";

    // A world with no icon, one whose icon is no picture, and a name that
    // leaves the worlds folder (there is an icon where it points): the box
    // fills and the text shows, the icon does not, also not the old one.
    scripts.scratch.write("Data/Worlds/bad/icon.png", "not a picture");
    fs::create_directories(scripts.scratch.file("Data/x"));
    fs::copy_file(scripts.scratch.file("Data/Worlds/tuvo/icon.png"),
                  scripts.scratch.file("Data/x/icon.png"));
    for (const char *name : {"nowhere", "bad", "../x"}) {
        SCOPED_TRACE(name);
        tap(1073741905); // down arrow: "start"
        ASSERT_TRUE(tick_until([&] { return selected() == "start"; }, 15));
        tick();
        EXPECT_FALSE(box_shown());
        EXPECT_EQ(texts(), 0) << "the box's texts go with it";
        world(name);
        tick(12);
        tap(1073741906); // up arrow: back on "continue"
        ASSERT_TRUE(tick_until([&] { return selected() == "continue"; }, 15));
        tick();
        ASSERT_TRUE(box_shown());
        EXPECT_EQ(string(box(), A), name);
        EXPECT_EQ(value(icon(), A), 0.0);
        EXPECT_FALSE(icon()->flags & VISIBLE);
        EXPECT_EQ(texts(), 1);
        Look l = look();
        EXPECT_TRUE(near_color(l.centre, box_colour, 8)) << color_text(l.centre);
        EXPECT_TRUE(l.text);
        tick(12);
    }

    // The pointer on "continue" while the cursor is elsewhere shows it too.
    world("tuvo");
    tap(1073741905);
    ASSERT_TRUE(tick_until([&] { return selected() == "start"; }, 15));
    tick();
    ASSERT_FALSE(box_shown());
    int b[4];
    cont->get_screen_aabb(b);
    ASSERT_TRUE(warp((b[0] + b[2]) / 2, (b[1] + b[3]) / 2));
    tick(2);
    EXPECT_TRUE(box_shown());
    Look hovered = look();
    EXPECT_TRUE(near_color(hovered.centre, GOLD, 8)) << color_text(hovered.centre);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The story around the puzzles as a player meets it: a new slot whose
// player asks for the intro sees it on the map and may hold pause to skip
// it; the last puzzle's win leads back to the map and into the ending.
class SampleStory : public SampleMenu
{
protected:
    static constexpr int RIGHT = 1073741903, LEFT = 1073741904, DOWN = 1073741905,
                         UP = 1073741906, RETURN = 13, SPACE = 32, PAUSE = 'p';
    const std::string slot_file = ScriptFixture::save_folder() + "/0tu.vo";
    const std::string slot = ScriptFixture::save_folder() + "\\0tu.vo";

    // The progress of a player who has begun, as items of the main world's
    // group in the first slot's file (levels won): nullptr for none, a new
    // game.
    virtual const char *slot_items() { return nullptr; }
    void SetUp() override
    {
        std::remove(slot_file.c_str());
        if (const char *items = slot_items())
            std::ofstream(slot_file, std::ios::binary)
                << "[tuvo]\n0level=3\nintro=1\nintroseen=1\n" << items;
        INI::reset_cache(slot);
        SampleMenu::SetUp();
    }
    void TearDown() override
    {
        SampleMenu::TearDown();
        std::remove(slot_file.c_str());
        INI::reset_cache(slot);
    }
    FrameObject *ending() { return last(&frame, TYPE_DATAENDING_253); }
    FrameObject *general() { return last(&frame, TYPE_DATAGENERAL_1); }
    // From the intro of the title to the main menu, then "start" and the
    // main game's row: a new slot asks about the intro, an old one goes on.
    void start_main_game()
    {
        wait_in_intro();
        if (HasFatalFailure())
            return;
        tap(SPACE);
        ASSERT_TRUE(tick_until([&] { return in_menu() && selected() == "start"; }, 100));
        tick(12);
        tap(RETURN);
        ASSERT_TRUE(tick_until([&] { return menu() == "start_new"; }, 30));
        ASSERT_TRUE(tick_until([&] { return selected() == "pack,tuvo"; }, 20));
        tick(12);
        tap(RETURN);
    }
    bool on_map()
    {
        return lua_text("sample.onmap() and sample.unit_of('player') ~= nil") == "true" &&
               menu() == "ingame";
    }
    std::string player_cell()
    {
        return lua_text("sample.playercell()");
    }
    // An item of the main world's group in the save file open now.
    std::string slot_item(const char *item)
    {
        return static_cast<INI *>(last(&frame, TYPE_INISAVE_72))->get_string("tuvo", item);
    }
    // One step by an arrow key, as long as a player holds it; false when
    // the player did not arrive at the cell.
    bool step(int key, const std::string &cell)
    {
        push_key(key, true);
        const bool moved = tick_until([&] { return player_cell() == cell; }, 30);
        push_key(key, false);
        tick(6);
        return moved;
    }
    // Steps by a key until the player stands on the cell; false when a step
    // did not move it or the cell was never reached.
    bool walk(int key, int dx, int dy, const std::string &to)
    {
        for (int n = 0; n < 20 && player_cell() != to; n++) {
            const std::string at = player_cell();
            const size_t comma = at.find(',');
            const int x = std::stoi(at.substr(0, comma)), y = std::stoi(at.substr(comma + 1));
            if (!step(key, std::to_string(x + dx) + "," + std::to_string(y + dy)))
                return false;
        }
        return player_cell() == to;
    }
    // A puzzle played by its recorded moves, each an arrow key held until
    // the move is made.
    void play_by_keys(const LevelRun &run)
    {
        const std::map<std::string, int> keys = {
            {"right", RIGHT}, {"left", LEFT}, {"up", UP}, {"down", DOWN}};
        for (const char *m : run.moves) {
            const int before = std::stoi(lua_text("#sample.history"));
            push_key(keys.at(m), true);
            EXPECT_TRUE(tick_until(
                [&] { return std::stoi(lua_text("#sample.history")) != before; }, 30))
                << m;
            push_key(keys.at(m), false);
            tick(6);
        }
    }
    // A level's title shows once it is built; confirm closes it.
    void close_title()
    {
        ASSERT_TRUE(tick_until([&] { return menu() == "levelintro"; }, 200));
        tick(15);
        tap(RETURN);
        ASSERT_TRUE(tick_until([&] { return menu() == "ingame"; }, 30));
        tick(5);
    }
    void to_map()
    {
        start_main_game();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(tick_until([&] { return on_map(); }, 300));
        // A map shows no title; confirm waits for the transition's blobs.
        ASSERT_TRUE(tick_until([&] { return blobs_gone(); }, 300));
    }
    bool blobs_gone()
    {
        bool gone = true;
        each(&frame, TYPE_TRANSITIONBLOB_89, [&](FrameObject *o) { gone = gone && !alive(o); });
        return gone;
    }
};

TEST_F(SampleStory, ANewSlotShowsTheIntroOnTheMapAndHoldingPauseSkipsIt)
{
    start_main_game();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(tick_until([&] { return menu() == "watchintro"; }, 30));
    ASSERT_TRUE(tick_until([&] { return selected() == "yes"; }, 20));
    tick(12);
    tap(RETURN);
    // The map comes with the intro: the units leave their cells and drift.
    ASSERT_TRUE(tick_until([&] { return value(ending(), E) == 2.0; }, 300))
        << "intro stage " << value(ending(), E);
    EXPECT_EQ(lua_text("sample.levelname()"), "106level");
    FrameObject *player = last(&frame, TYPE_OBJECT002_5);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(value(player, K), 3.0) << "scattered";
    EXPECT_EQ(slot_item("introseen"), "1") << "seen once begun";
    tick(20);
    EXPECT_EQ(value(ending(), E), 2.0) << "the intro waits for nobody but takes its time";

    // A short press only tells how to skip.
    tap(PAUSE);
    tick(4);
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL4_259), Q), 0.0);
    EXPECT_NE(value(ending(), E), 7.0);
    // Two seconds held skip it: the units are home at once (the intro's
    // own stage 7 would bring them home a tick later) and play is free.
    push_key(PAUSE, true);
    tick(100);
    EXPECT_EQ(value(ending(), E), 2.0) << "held, but not long enough yet";
    ASSERT_TRUE(tick_until([&] { return value(ending(), E) == 7.0; }, 40));
    push_key(PAUSE, false);
    EXPECT_EQ(value(player, K), 0.0);
    EXPECT_EQ(value(general(), S), 0.0);
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL4_259), Q), 0.0);
    ASSERT_TRUE(tick_until([&] { return value(ending(), E) == 0.0; }, 200))
        << "stage 7 runs out";
    tick(10);
    EXPECT_EQ(player_cell(), "2,2");
    EXPECT_TRUE(step(RIGHT, "3,2")) << "the player walks the map";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

class SampleGate : public SampleStory
{
protected:
    const char *slot_items() override { return "1level=3\n2level=3\n3level=3\n"; }
};

TEST_F(SampleGate, TheGateOpensOnceTheTopRowIsWonAndThePlayerWalksThroughIt)
{
    start_main_game();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(tick_until([&] { return on_map(); }, 300));
    FrameObject *general2 = last(&frame, TYPE_DATAGENERAL2_153);
    // The game runs the gate sequence; the sample opens the gate at its end.
    ASSERT_TRUE(tick_until([&] { return value(general2, R) == 7.0; }, 200))
        << "the gate sequence never began";
    EXPECT_EQ(lua_text("sample.unit_at(13, 3, 'gate').open"), "false");
    ASSERT_TRUE(tick_until([&] { return value(general2, R) == 0.0; }, 100));
    EXPECT_EQ(lua_text("sample.unit_at(13, 3, 'gate').open"), "true");
    FrameObject *gate = last(&frame, TYPE_OBJECT005_66);
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(gate->flags & VISIBLE);
    EXPECT_EQ(slot_item("gate"), "1") << "opened once for good";
    ASSERT_TRUE(walk(RIGHT, 1, 0, "13,2"));
    EXPECT_TRUE(walk(DOWN, 0, 1, "13,5")) << "through the gate";
    EXPECT_TRUE(walk(LEFT, -1, 0, "8,5")) << "to the fourth puzzle";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

class SampleEnding : public SampleStory
{
protected:
    const char *slot_items() override
    {
        return "1level=3\n2level=3\n3level=3\n4level=3\n5level=3\ngate=1\n";
    }
};

TEST_F(SampleEnding, FromTheTwoLevelIconsChooserTheLastWinLeadsIntoTheEnding)
{
    to_map();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(lua_text("sample.unit_at(13, 3, 'gate').open"), "true");
    ASSERT_TRUE(walk(RIGHT, 1, 0, "13,2"));
    ASSERT_TRUE(walk(DOWN, 0, 1, "13,5"));
    ASSERT_TRUE(walk(LEFT, -1, 0, "4,5")) << "the cell of two icons";
    // Confirm there asks which; the pad picks the second and enters it.
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "enterlevel_multiple"; }, 20));
    EXPECT_EQ(value(editor2, E), 2.0) << "return and two levels";
    pad = VirtualPad::controller("Pad");
    tick();
    pad.open();
    pad_open = true;
    tick(15);
    FrameObject *cursor = last(&frame, TYPE_INTROSELECTOR_193);
    for (double want : {1.0, 2.0}) {
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
        EXPECT_TRUE(tick_until([&] { return value(cursor, A) == want; }, 15)) << want;
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
        tick(12);
    }
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    tick(2);
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    ASSERT_TRUE(tick_until([&] { return lua_text("sample.levelname()") == "6level" &&
                                        lua_text("sample.unit_of('player') ~= nil") == "true";
                           }, 300))
        << lua_text("sample.levelname()");
    EXPECT_EQ(frame.instances[TYPE_EDITOREDITORBUTTON_206].size(), 0u) << "the chooser is gone";
    close_title();
    if (HasFatalFailure())
        return;

    // The last puzzle won by its recorded moves, then back to the map.
    play_by_keys(level_runs[5]);
    EXPECT_EQ(slot_item("6level"), "3") << "won";
    tick(30);
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return value(ending(), A) >= 1.0; }, 400))
        << "the ending never began";
    EXPECT_EQ(value(general(), C), 3.0) << "the ending's mode";
    EXPECT_EQ(lua_text("sample.levelname()"), "106level");
    EXPECT_EQ(slot_item("end"), "1");
    // Its loop on channel 2, the flowers of the sample's file and the title
    // come stage by stage; the credits roll in stage 5.
    ASSERT_TRUE(tick_until([&] { return value(ending(), A) == 2.0; }, 200));
    EXPECT_EQ(int(media.channels[2].sample_id), Media::get_sound_id("ending_reverse_tuvo_loop"));
    ASSERT_TRUE(tick_until([&] { return value(ending(), A) == 3.0 && value(ending(), B) > 5.0; },
                           200));
    EXPECT_EQ(frame.instances[TYPE_ENDINGSPROUT_280].size(), 10u) << "one per line";
    EXPECT_EQ(frame.instances[TYPE_ENDINGTHEEND_279].size(), 1u);
    EXPECT_FALSE(last(&frame, TYPE_HUDPRIZE_211)->flags & VISIBLE) << "the counters are off";
    ASSERT_TRUE(tick_until([&] { return value(ending(), A) == 5.0; }, 400));
    tick(2);
    FrameObject *credits = last(&frame, TYPE_ENDINGCREDITS_286);
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(value(credits, C), -7.0) << "rolling";
    ASSERT_TRUE(tick_until([&] { return value(ending(), A) == 6.0; }, 200));
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

class SamplePrize : public SampleStory
{
protected:
    const char *slot_items() override { return ""; }
};

TEST_F(SamplePrize, AWonLevelsPrizeFliesToTheCounterWhichCountsIt)
{
    to_map();
    if (HasFatalFailure())
        return;
    FrameObject *count = last(&frame, TYPE_HUDPRIZECOUNT_212);
    EXPECT_EQ(value(count, E), 1.0) << "the map shows its counter";
    EXPECT_EQ(value(count, A), 0.0);
    ASSERT_TRUE(walk(RIGHT, 1, 0, "4,2"));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return lua_text("sample.levelname()") == "1level" &&
                                        lua_text("sample.unit_of('player') ~= nil") == "true";
                           }, 300));
    close_title();
    if (HasFatalFailure())
        return;
    play_by_keys(level_runs[0]);
    EXPECT_EQ(slot_item("1level"), "3");
    tick(30);
    ASSERT_TRUE(tick_until([&] { return blobs_gone(); }, 300));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return on_map() && player_cell() == "4,2"; }, 300));
    // The prize leaves the icon, grows, then steers to the counter.
    ASSERT_EQ(frame.instances[TYPE_PRIZE_210].size(), 1u) << "one prize for the won level";
    EXPECT_EQ(value(count, B), 0.0) << "not counted before it arrives";
    EXPECT_EQ(slot_item("1level_prized"), "1");
    ASSERT_TRUE(tick_until([&] { return lua_text("sample.prizes_counted") == "1"; }, 400))
        << "the prize never reached the counter";
    EXPECT_TRUE(frame.instances[TYPE_PRIZE_210].empty() ||
                !alive(frame.instances[TYPE_PRIZE_210].back))
        << "gone at the counter";
    tick(2);
    EXPECT_EQ(value(count, B), 1.0) << "the world's total read again from the save";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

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
         [](FrameObject *o) { string(o, A).clear(); });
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

    // A tutorial from the help page starts and hands back to the start menu.
    tick(10);
    choose("editor_start_settings");
    ASSERT_TRUE(tick_until([&] { return menu() == "editor_start_settings"; }, 20));
    tick(10);
    click(button("editor_settings_help"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor_start_settings_help"; }, 20));
    tick(10);
    click(button("editor_tutorial3"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor_start"; }, 20));
    EXPECT_EQ(value(e4, Y), 1.0) << "a tutorial was started";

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
    int letters = 0;
    each(&frame, TYPE_LETTER_49, [&](FrameObject *o) { letters += alive(o); });
    EXPECT_GE(letters, 10) << "\"level saved\" spelled out";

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
    click(button("close"));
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

// The main menu's buttons carry their captions from the language file, and
// the game draws them: the picture over each button shows the lettering
// (anti-aliased text, many shades), which the bare button does not.
TEST_F(SampleMenu, TheMainMenusButtonsShowTheirCaptions)
{
    wait_in_intro();
    if (HasFatalFailure())
        return;
    tap(32);
    ASSERT_TRUE(tick_until([&] { return in_menu(); }, 80));
    tick(30);
    platform_before_swap = present_hook;
    const struct {
        const char *button, *caption;
    } rows[] = {{"start", "Play"}, {"settings", "Settings"}, {"quit", "Quit"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.button);
        FrameObject *b = button(r.button);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(string(b, E), r.caption);
        std::vector<std::pair<int, int>> at;
        for (int y = frame_y(b) - 12; y < frame_y(b) + 12; y++)
            for (int x = frame_x(b) - 40; x < frame_x(b) + 40; x++)
                at.push_back({x, y});
        // The game's own picture: its texts are queued in the tick's events
        // and drawn once.
        std::set<uint32_t> shades;
        on_present = [&] {
            for (auto p : at)
                shades.insert(read_pixel_top(p.first, p.second, 480) | 0xFF000000u);
        };
        tick();
        on_present = nullptr;
        EXPECT_GE(shades.size(), 8u) << "no lettering on the button";
    }
}

// A player with a gamepad plugged in before the game starts, and nothing
// else: the pad leaves the intro, goes through the menus to a new game,
// walks the map, enters the first puzzle and plays it (the d-pad and the
// stick walk, X undoes, the left trigger asks for a restart, the d-pad and
// A answer it), wins and returns to the map. What is checked is what the
// player sees: where the player unit is drawn, the menus, the victory.
class SamplePad : public SampleMenu
{
protected:
    // The defaults the first start gives a pad attached at start: A
    // confirms, X undoes, the left trigger restarts.
    static constexpr int CONFIRM = SDL_CONTROLLER_BUTTON_A;
    static constexpr int UNDO = SDL_CONTROLLER_BUTTON_X;

    void SetUp() override
    {
        // Plugged in before the start: the game opens it with its first
        // look at the devices, and sets up the pad's own defaults.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        pad = VirtualPad::controller("Pad");
        ASSERT_GE(pad.device_index, 0) << SDL_GetError();
        pad.open();
        pad_open = true;
        SampleMenu::SetUp();
    }
    // A button held for two ticks, then let go.
    void press(int b)
    {
        pad.button(b, true);
        tick(2);
        pad.button(b, false);
        tick();
    }
    // The stick pushed to one side for two ticks, then back in the middle.
    void push_stick(int axis, int value)
    {
        pad.axis(axis, value);
        tick(2);
        pad.axis(axis, 0);
        tick();
    }
    FrameObject *general() { return last(&frame, TYPE_DATAGENERAL_1); }
    const std::string &level() { return string(general(), C); }
    FrameObject *player() { return last(&frame, TYPE_OBJECT002_5); }
    // The cell the player unit is drawn on, from its place on screen and
    // the room's corner: the nearest cell centre, within a quarter of a
    // cell (units bob a little where they stand); "-" while it is on its
    // way or not shown.
    std::string seen_cell()
    {
        FrameObject *p = player();
        FrameObject *corner = last(&frame, TYPE_GAMETOPLEFT_239);
        const int size = to_int(last_value(&frame, TYPE_DATAGENERAL_1, J) *
                                last_value(&frame, TYPE_DATASPRITE_252, C));
        if (p == nullptr || corner == nullptr || size <= 0 || !(p->flags & VISIBLE))
            return "-";
        const int dx = frame_x(p) - frame_x(corner) - size / 2;
        const int dy = frame_y(p) - frame_y(corner) - size / 2;
        const int cx = int(std::lround(double(dx) / size));
        const int cy = int(std::lround(double(dy) / size));
        if (std::abs(dx - cx * size) * 4 > size || std::abs(dy - cy * size) * 4 > size)
            return "-";
        return std::to_string(cx) + "," + std::to_string(cy);
    }
    // Ticks until the player is seen standing on the cell.
    bool seen_at(const std::string &cell, int limit = 40)
    {
        return tick_until([&] { return seen_cell() == cell; }, limit);
    }
    // A d-pad step: the player is then seen on the cell, and the game
    // takes input again unless the step won the level.
    void step(int dpad, const std::string &cell, bool wins = false)
    {
        press(dpad);
        EXPECT_TRUE(seen_at(cell)) << "now " << seen_cell() << ", not " << cell;
        if (!wins)
            settle();
    }
    // Until the game takes input again: no turn, lock or transition on
    // (its blobs gone from the screen).
    bool settled()
    {
        return value(general(), A) == 0.0 && value(general(), O) == 0.0 &&
               value(general(), S) == 0.0 && frame.instances[TYPE_TRANSITIONBLOB_89].size() == 0;
    }
    void settle()
    {
        EXPECT_TRUE(tick_until([&] { return settled(); }, 120));
        tick(2);
    }
    // Plays the level until the player can act: its title has gone.
    bool playing(const char *name)
    {
        return tick_until([&] { return level() == name && menu() == "ingame" && settled() &&
                                       seen_cell() != "-"; },
                          400);
    }
    // A key of the save file the game plays into, as written on disk.
    std::string save_key(const char *group, const char *key)
    {
        INI::save_pending();
        INI check(0, 0, 0);
        check.load_string(read_whole_file(static_cast<INI *>(last(&frame, TYPE_INISAVE_72))->filename),
                          false);
        return check.get_string(group, key);
    }
};

TEST_F(SamplePad, APadAloneGoesFromTheIntroThroughALevelWonAndBackOnTheMap)
{
    wait_in_intro();
    if (HasFatalFailure())
        return;
    // The intro, the main menu's "start", the main game and the first slot.
    press(CONFIRM);
    ASSERT_TRUE(tick_until([&] { return in_menu() && selected() == "start"; }, 120));
    tick(12);
    press(CONFIRM);
    ASSERT_TRUE(tick_until([&] { return menu() == "start_new" && selected() != ""; }, 60));
    tick(12);
    press(CONFIRM);
    ASSERT_TRUE(tick_until([&] { return menu() == "watchintro" || level() == "106level"; },
                           200));
    if (menu() == "watchintro") {
        tick(12);
        for (int i = 0; i < 4 && selected() != "no"; i++) {
            press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
            tick(12);
        }
        ASSERT_EQ(selected(), "no");
        press(CONFIRM);
    }
    ASSERT_TRUE(playing("106level")) << "the map, menu " << menu();
    EXPECT_EQ(seen_cell(), "2,2") << "a new game starts on the map's first cell";

    // The map: the d-pad walks onto level 1's icon and A enters it.
    step(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "3,2");
    step(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "4,2");
    press(CONFIRM);
    ASSERT_TRUE(tick_until([&] { return level() == "1level"; }, 200)) << "entered";
    EXPECT_TRUE(tick_until([&] { return menu() == "levelintro"; }, 200)) << "its title first";
    ASSERT_TRUE(playing("1level")) << "menu " << menu();
    EXPECT_EQ(seen_cell(), "1,1");
    tick(10);

    // The stick walks as the d-pad does; X takes the step back.
    push_stick(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_TRUE(seen_at("2,1")) << seen_cell();
    tick(6);
    push_stick(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    EXPECT_TRUE(seen_at("2,2")) << seen_cell();
    tick(6);
    press(UNDO);
    EXPECT_TRUE(seen_at("2,1")) << seen_cell();
    tick(12);
    press(UNDO);
    EXPECT_TRUE(seen_at("1,1")) << seen_cell();
    tick(12);

    // A restart asks first; "no" keeps the level as it is, "yes" (one step
    // up from "no") builds it again.
    step(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "2,1");
    step(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "3,1");
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
        tick(2);
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768); // its rest
        ASSERT_TRUE(tick_until([&] { return menu() == "restartconfirm"; }, 20));
        tick(12);
        if (yes) {
            press(SDL_CONTROLLER_BUTTON_DPAD_UP);
            tick(12);
        }
        press(CONFIRM);
        ASSERT_TRUE(tick_until([&] { return menu() == "ingame"; }, 30));
        if (yes)
            EXPECT_TRUE(playing("1level") && seen_at("1,1")) << seen_cell();
        else
            EXPECT_EQ(seen_cell(), "3,1") << "nothing restarted";
        tick(12);
    }
    EXPECT_EQ(lua_text("#sample.units"), "7") << "the level whole again, once";

    // The recorded way to the goal, by d-pad; the last step wins.
    const std::map<std::string, int> dpad = {{"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
                                             {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
                                             {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
                                             {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN}};
    int x = 1, y = 1;
    const std::vector<const char *> &moves = level_runs[0].moves;
    for (size_t i = 0; i < moves.size(); i++) {
        const std::string move = moves[i];
        x += move == "right" ? 1 : move == "left" ? -1 : 0;
        y += move == "down" ? 1 : move == "up" ? -1 : 0;
        EXPECT_EQ(frame.instances[TYPE_VICTORYTEXT_231].size(), 0u) << "not won yet";
        step(dpad.at(move), std::to_string(x) + "," + std::to_string(y), i + 1 == moves.size());
    }
    EXPECT_EQ(seen_cell(), "7,2") << "on the goal";
    EXPECT_TRUE(tick_until([&] { return frame.instances[TYPE_VICTORYTEXT_231].size() > 0; }, 30))
        << "the victory shows";
    EXPECT_EQ(save_key("tuvo", "1level"), "3") << "the win is stored";
    EXPECT_EQ(save_key("tuvo_prize", "106level"), "1") << "as a prize of the map's area";

    // A leaves the won level: back on the map, on the icon of the level won.
    tick(20);
    press(CONFIRM);
    ASSERT_TRUE(playing("106level")) << "menu " << menu() << ", level " << level();
    EXPECT_EQ(seen_cell(), "4,2");
    step(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "5,2");
    step(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "6,2");
    EXPECT_EQ(lua_text("sample.unit_of('player').x"), "6") << "level 2's icon is open";

    // Every file the way read was there.
    EXPECT_FALSE(log.contains("Could not load file ./Data")) << log.text();
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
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
        wait_in_intro();
        if (HasFatalFailure())
            return;
        tap(32);
        ASSERT_TRUE(tick_until([&] { return in_menu(); }, 80));
        ASSERT_TRUE(tick_until([&] { return selected() == "start"; }, 10));
        for (const char *next : {"custom", "settings", "editor"}) {
            tick(12);
            tap(1073741905); // down arrow
            ASSERT_TRUE(tick_until([&] { return selected() == next; }, 15)) << next;
        }
        tick(12);
        tap(13);
        ASSERT_TRUE(tick_until([&] { return menu() == "editor_start"; }, 30));
        tick(10);
        click(button("editor_start_world"));
        ASSERT_TRUE(tick_until([&] { return menu() == "world"; }, 10));
        tick(10);
        click(button("1world"));
        ASSERT_TRUE(tick_until([&] { return menu() == "level"; }, 10));
        tick(10);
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
    // The tool bar's "objects", clicked near its right edge, which the
    // level brush's button beside it leaves free.
    void open_palette()
    {
        FrameObject *objects = button("objects");
        ASSERT_NE(objects, nullptr);
        int box[4];
        objects->get_screen_aabb(box);
        ASSERT_TRUE(warp(box[2] - 3, (box[1] + box[3]) / 2));
        tick(2);
        push_button(1, true);
        tick();
        push_button(1, false);
        ASSERT_TRUE(tick_until([&] { return menu() == "currobjlist"; }, 5));
        // The palette slides in: its buttons take clicks where they rest.
        FrameObject *brush = button("brush_path");
        ASSERT_NE(brush, nullptr);
        int before = frame_x(brush) - 1;
        ASSERT_TRUE(tick_until(
            [&] {
                const int now = frame_x(brush);
                const bool resting = now == before;
                before = now;
                return resting;
            },
            60));
    }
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
    EXPECT_EQ(string(icon, E), "1level");
    ASSERT_NE(button("changelevel"), nullptr);
    EXPECT_EQ(string(button("changelevel"), E), "1level") << "the button names the level";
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
    click(button("close"));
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

// ---- Tooltips under a resting pointer, and the featured-level page --------
// The main menu's buttons given tooltip texts by the scripts, the real
// pointer moved onto them; the featured list fetched from the local HTTPS
// server by keys, its page of levels named with their authors.
class SampleHoverAndFeatured : public SampleSettings
{
protected:
    void TearDown() override
    {
        tuvo_stop_worker(10.0);
        tuvo_discard_commands();
        tuvo_set_service_host("");
        SampleSettings::TearDown();
    }
    FrameObject *tooltip_state() { return last(&frame, TYPE_DATAEDITOR3_323); }
    FrameObject *strip() { return last(&frame, TYPE_EDITORTOOLTIPBACKGROUND_329); }
    bool strip_shown() { return (strip()->flags & VISIBLE) != 0; }
    // Gives the button a tooltip as a menu script does.
    void give_tooltip(const std::string &button, const std::string &text)
    {
        scripts.run("sample.buttons['" + button + "'].strings[6] = '" + text + "'");
    }
    // The tick (from 1, counted from the pointer's arrival) on which the
    // strip first shows, 0 within limit.
    int ticks_until_shown(int limit)
    {
        for (int t = 1; t <= limit; t++) {
            tick();
            if (HasFatalFailure())
                return 0;
            if (strip_shown())
                return t;
        }
        return 0;
    }
};

TEST_F(SampleHoverAndFeatured, ThePointerRestingOnAButtonShowsItsTooltipOnThe51stTick)
{
    open_main();
    if (HasFatalFailure())
        return;
    give_tooltip("credits", "Who made the game");
    give_tooltip("settings", "Sound, screen and controls");
    // The pointer first rests off every button, so the menu is in pointer
    // mode before it arrives.
    ASSERT_TRUE(warp(5, 5));
    tick(5);
    EXPECT_FALSE(strip_shown());

    FrameObject *credits = button("credits");
    ASSERT_NE(credits, nullptr);
    ASSERT_TRUE(warp_frame(credits));
    EXPECT_EQ(ticks_until_shown(80), 51);
    EXPECT_EQ(value(tooltip_state(), F), handle(credits));
    // Beside the pointer: the text 8 right of it and 12 above, the strip 2
    // left and 13 above the text's baseline, as wide as the text and 4 more.
    const int px = frame.get_mouse_x(), py = frame.get_mouse_y();
    const int w = tuvo_text_width("Who made the game", 14);
    ASSERT_GT(w, 0);
    EXPECT_EQ(frame_x(strip()), px + 8 - 2);
    EXPECT_EQ(frame_y(strip()), py - 12 - 13);
    EXPECT_FLOAT_EQ(static_cast<Active *>(strip())->x_scale, float((w + 4) * 0.25));
    tick(20);
    EXPECT_TRUE(strip_shown()) << "it stays while the pointer rests";

    // Another button counts afresh.
    FrameObject *settings_button = button("settings");
    ASSERT_NE(settings_button, nullptr);
    ASSERT_TRUE(warp_frame(settings_button));
    EXPECT_EQ(ticks_until_shown(80), 51);
    EXPECT_EQ(value(tooltip_state(), F), handle(settings_button));

    // Off the buttons it goes at once; back on one it waits again.
    ASSERT_TRUE(warp(5, 5));
    tick();
    EXPECT_FALSE(strip_shown());
    EXPECT_EQ(value(tooltip_state(), F), 0.0);
    ASSERT_TRUE(warp_frame(credits));
    EXPECT_EQ(ticks_until_shown(80), 51);

    // A right click on the hovered button shows it at once.
    ASSERT_TRUE(warp_frame(settings_button));
    tick(3);
    EXPECT_FALSE(strip_shown());
    push_button(3, true);
    tick();
    push_button(3, false);
    EXPECT_TRUE(strip_shown());
    EXPECT_EQ(value(tooltip_state(), F), handle(settings_button));
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// Two levels on the first of three pages: each gets a button, first in the
// page, captioned with its name and author, then the page buttons and
// "return", which leads back to the fetch menu.
TEST_F(SampleHoverAndFeatured, TheFeaturedPageListsEachLevelByNameAndAuthor)
{
    TlsTestServer &server = TlsTestServer::get();
    TrustTestCA trust;
    const std::string png = read_whole_file(SAMPLE + "/Data/Worlds/tuvo/icon.png");
    ASSERT_FALSE(png.empty());
    server.set_routes({
        {"/prod/list_levels2?category=featured&page=0",
         body_reply(server.url("/files/") + "\n3\n"
                    "id\x01" "ABCDE-123\x01" "name\x01" "Box Garden\x01" "author\x01" "Ana\n"
                    "id\x01" "FGHIJ-456\x01" "name\x01" "Long Way Home\x01" "author\x01" "Bo\n")},
        {"/files/ABCDE-123.png", body_reply(png)},
        {"/files/FGHIJ-456.png", body_reply(png)},
    });
    ASSERT_TRUE(tuvo_set_service_host(server.host()));

    open_main();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(choose("custom", "playlevels"));
    ASSERT_TRUE(choose("customlevels_play_get", "playlevels_getmenu"));
    ASSERT_TRUE(go_to("playlevels_get_featured"));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "playlevels_featured"; }, 600)) << menu();
    tick(10);
    bool asked = false;
    for (const SeenRequest &r : server.requests())
        asked |= r.resource == "/prod/list_levels2?category=featured&page=0";
    EXPECT_TRUE(asked) << "the first page was asked for";

    const struct {
        const char *button, *caption;
    } rows[] = {
        {"ABCDE-123,featured", "Box Garden - Ana"},
        {"FGHIJ-456,featured", "Long Way Home - Bo"},
        {"scroll_left", "Previous page"},
        {"scroll_right", "Next page"},
        {"return", "Back"},
    };
    for (const auto &r : rows) {
        FrameObject *b = button(r.button);
        ASSERT_NE(b, nullptr) << r.button;
        EXPECT_TRUE(b->flags & VISIBLE) << r.button;
        EXPECT_EQ(string(b, E), r.caption) << r.button;
        EXPECT_EQ(string(b, B), "playlevels_featured") << r.button;
    }
    scripts.run("local m = sample.menus['playlevels_featured'] return m.rows[1], m.rows[2], #m.rows");
    EXPECT_EQ(LuaObject::get_str_return(1), "ABCDE-123,featured");
    EXPECT_EQ(LuaObject::get_str_return(2), "FGHIJ-456,featured");
    EXPECT_EQ(LuaObject::get_int_return(3), 5);
    EXPECT_EQ(selected(), "ABCDE-123,featured") << "the cursor on the first level";

    tick(10);
    ASSERT_TRUE(choose("return", "playlevels_getmenu"));
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// ---- the editor menu's themes and the palette's object-edit menu -----------

class SampleEditorObjectEdit : public SampleEditor
{
protected:
    void right_click(FrameObject *obj)
    {
        ASSERT_NE(obj, nullptr);
        int box[4];
        obj->get_screen_aabb(box);
        ASSERT_TRUE(warp((box[0] + box[2]) / 2, (box[1] + box[3]) / 2));
        tick(3);
        push_button(3, true);
        tick();
        push_button(3, false);
        tick(2);
    }
    // The object the object-edit menu works on, null when none lives.
    FrameObject *edited()
    {
        return referred(value(last(&frame, TYPE_DATAEDITOR_194), M));
    }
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
    EXPECT_EQ(value(picker, D), 1.0);
    EXPECT_EQ(value(picker, E), 1.0);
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
    // The info line's letters spelled back, a space where no letter is.
    std::string info_line()
    {
        static const std::string glyphs = "abcdefghijklmnopqrstuvwxyz0123456789-.?!,':_><()&+@";
        std::string out;
        each(&frame, TYPE_LETTER_49, [&](FrameObject *o) {
            if (!alive(o) || string(o, A) != "editorname")
                return;
            const int at = int((value(o, D) - 24) / 12), glyph = int(value(o, B));
            if (at < 0 || at > 80)
                return;
            if (int(out.size()) <= at)
                out.resize(at + 1, ' ');
            out[at] = glyph >= 0 && glyph < int(glyphs.size()) ? glyphs[glyph] : '#';
            EXPECT_TRUE(shown(o)) << "letter " << at;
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
    EXPECT_EQ(info_line(), "draft map (2level)") << "the map's own name on opening";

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
    click(button("close"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
    ASSERT_EQ(value(ed, I), 3.0);
    EXPECT_FALSE(shown(backdrop));
    tick(2);
    EXPECT_FALSE(shown(last(&frame, TYPE_INTROSELECTOR_193))) << "no menu cursor";
    EXPECT_EQ(info_line(), "draft map (2level)") << "kept over the palette";

    // Resting on the icon: its level's name and file; off it, the map again.
    point_at(3, 3);
    tick(3);
    EXPECT_EQ(lua_text("sample.editorinfo"), "First draft (1level)") << "the name its level file gives";
    EXPECT_EQ(info_line(), "first draft (1level)");
    point_at(7, 5);
    tick(3);
    EXPECT_EQ(info_line(), "draft map (2level)");
    point_at(5, 2);
    tick(3);
    EXPECT_EQ(info_line(), "draft map (2level)") << "an empty cell names the map";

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
