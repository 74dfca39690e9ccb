// The sample data set of build/sample: every catalogued image id has a
// picture and every sound slot a sound; the real frame boots on it under
// Xvfb to the title state without a script error; the drawn title matches
// the objects the frame shows; and the sample's rules play its first puzzle
// on the level the game loads from the sample's files.
#include "base/gametest.h"
#include "base/sdlevents.h"
#include "base/virtualpad.h"

#include "assetfile.h"
#include "datastream.h"
#include "generated/frame1_1.h"
#include "generated/scriptfixture.h"
#include "generated/sheet_access.h"
#include "image.h"
#include "objects/active.h"
#include "objects/arrayext.h"
#include "objects/ini.h"
#include "objects/tilemap.h"
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_text.h"
#include "objects/tuvo/tuvo_textinput.h"
#include "platform.h"
#include "platform_display.h"
#include "run.h"

#include <gtest/gtest.h>
#include <stb_image.h>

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

namespace
{

const std::string SAMPLE = std::string(WUVOLO_BINARY_DIR) + "/sample";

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

// Every loop started is recorded in order. Loading itself, the room layout
// and the tile walk run for real; the loops of the turn, of wins and of the
// other game-flow parts are stood in for.
const FastLoop run_for_real[] = {LOOP_LOAD,     LOOP_ROOMSIZE, LOOP_GRID,
                                 LOOP_BORDERCOVER, LOOP_X,    LOOP_Y,
                                 LOOP_LOADLEVEL, LOOP_LOADPATH, LOOP_LOADSPECIALS,
                                 LOOP_LOADIMAGES, LOOP_PARTICLES};
std::vector<FastLoop> started;
bool stand_in(Frames *, FastLoop loop)
{
    started.push_back(loop);
    for (FastLoop l : run_for_real)
        if (l == loop)
            return false;
    return true;
}
int starts_of(FastLoop loop)
{
    int n = 0;
    for (FastLoop l : started)
        n += l == loop;
    return n;
}

// The real game started in a scratch copy of the sample's asset file and
// data folder. The fixture's recording globals are dropped, so every global
// the game calls must come from the sample's own scripts.
class Sample : public ::testing::Test
{
protected:
    ScriptFixture scripts;
    LogCapture log;
    Frames &frame = static_frames;
    std::string settings = ScriptFixture::save_folder() + "/SettingsC.txt";
    bool booted = false;
    bool gc_held = false;

    void SetUp() override
    {
        fs::copy(SAMPLE + "/Data", scripts.scratch.file("Data"),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(SAMPLE + "/Assets.dat", scripts.scratch.file("Assets.dat"),
                      fs::copy_options::overwrite_existing);
        scripts.run(std::string("for _, n in ipairs({") + ScriptFixture::globals +
                    "}) do _G[n] = nil end\n");
        std::remove(settings.c_str());
        INI::reset_cache(ScriptFixture::save_folder() + "\\SettingsC.txt");
        for (const char *level :
             {"106level", "1level", "2level", "3level", "4level", "5level", "6level"})
            INI::reset_cache(std::string("./Data\\Worlds\\tuvo\\") + level + ".ld");
        started.clear();
    }
    void TearDown() override
    {
        loop_hook = nullptr;
        on_present = nullptr;
        platform_before_swap = nullptr;
        if (gc_held)
            LuaObject::start_gc();
        if (booted) {
            // The font and its glyph textures belong to this game's window;
            // the next start in the process loads its own.
            tuvo_reset_text();
            GameManager::exit_sequence();
            static_frames.reset();
        }
        std::remove(settings.c_str());
        INI::reset_cache(ScriptFixture::save_folder() + "\\SettingsC.txt");
    }
    // Starts the game and runs it for some ticks; then the test calls the
    // scripts outside a frame update, so the collector thread is held off
    // as the update does, until the test ends.
    void boot(int ticks)
    {
        booted = true;
        GameManager::init();
        for (int i = 0; i < ticks; i++) {
            const bool running = GameManager::update();
            if (!running) {
                ADD_FAILURE() << "tick " << i;
                break;
            }
        }
        LuaObject::stop_gc();
        gc_held = true;
    }
    // Settings of a player who has run the game before, in a window.
    void windowed_settings()
    {
        std::ofstream(settings, std::ios::binary)
            << "[settings]\ninit=1\nmusic=70\nsound=100\ndelay=10\nfullscreen=0\ngrid=0\n";
    }
    std::string lua_text(const std::string &expr)
    {
        scripts.run("return tostring(" + expr + ")");
        return LuaObject::get_str_return(1);
    }
};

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
        "convertlevel", "genflowercolour",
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

// The menus driven the way a player drives them: keys, clicks, the mouse and
// a gamepad pushed through the game's own poll, from the intro to the
// sample's "main" menu, with the controls the first start sets up.
class SampleMenu : public Sample
{
protected:
    VirtualPad pad;
    bool pad_open = false;
    FrameObject *editor2 = nullptr;

    void SetUp() override
    {
        Sample::SetUp();
        windowed_settings();
        // A returning player: the intro leads to the menu.
        const std::string save = ScriptFixture::save_folder() + "/tu.vo";
        std::ofstream(save, std::ios::binary) << "[tuvo]\nfirsttime=1\n";
        INI::reset_cache(ScriptFixture::save_folder() + "\\tu.vo");
        boot(1);
        if (HasFatalFailure())
            return;
        editor2 = last(&frame, TYPE_DATAEDITOR2_241);
        ASSERT_TRUE(focus_game_window()) << "the game window never got input focus";
    }
    void TearDown() override
    {
        if (pad_open)
            pad.close();
        std::remove((ScriptFixture::save_folder() + "/tu.vo").c_str());
        INI::reset_cache(ScriptFixture::save_folder() + "\\tu.vo");
        Sample::TearDown();
    }
    void tick(int n = 1)
    {
        for (int i = 0; i < n; i++) {
            LuaObject::start_gc();
            const bool running = GameManager::update();
            LuaObject::stop_gc();
            ASSERT_TRUE(running);
        }
    }
    // Ticks until the test holds, at most limit ticks; false when it never did.
    template <class Test> bool tick_until(Test test, int limit)
    {
        for (int i = 0; i < limit; i++) {
            if (test())
                return true;
            tick();
            if (HasFatalFailure())
                return false;
        }
        return test();
    }
    void tap(int key)
    {
        push_key(key, true);
        tick();
        push_key(key, false);
        tick();
    }
    const std::string &selected() { return string(editor2, C); }
    const std::string &menu() { return string(last(&frame, TYPE_DATAEDITOR_194), C); }
    FrameObject *button(const std::string &name)
    {
        FrameObject *found = nullptr;
        each(&frame, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *o) {
            if (alive(o) && string(o, A) == name)
                found = o;
        });
        return found;
    }
    bool in_menu() { return menu() == "main" && value(last(&frame, TYPE_DATAGENERAL_1), C) == 4.0; }
    // The intro runs until a confirm or a click; the input cool-down of the
    // start goes first.
    void wait_in_intro()
    {
        tick(25);
        ASSERT_EQ(frame.group_title, 1);
        ASSERT_GT(frame.instances[TYPE_INTROGAMEJAM_180].size(), 0u) << "the intro runs";
        EXPECT_FALSE(in_menu());
    }
};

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

} // namespace
