// The sample data set of build/sample: every catalogued image id has a
// picture and every sound slot a sound; the real frame boots on it under
// Xvfb to the title state without a script error; the drawn title matches
// the objects the frame shows; and the sample's rules play its first puzzle
// on the level the game loads from the sample's files.
#include "game/samplegame.h"
#include "game/samplelevels.h"
#include "objects/active.h"
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_protocol.h"
#include "objects/tuvo/tuvo_textinput.h"
#include "objects/tuvo/tuvohttp.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cctype>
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

// The name box's on-screen keyboard as the player sees it over the title:
// a legend on each of its 48 keys, the letters in the case of the layout
// the box opened with, everything else alike in both.
TEST_F(Sample, EveryKeyOfTheOnScreenKeyboardShowsItsLegendInTheLayoutsCase)
{
    windowed_settings();
    boot(10);
    platform_before_swap = present_hook;
    // The keys' boxes in layout pixels: eleven a row, the wide keys at the
    // right and the space bar below.
    struct Key {
        int x0, y0, x1, y1;
        bool letter;
    };
    const char *rows[] = {"1234567890-", "QWERTYUIOP/", "ASDFGHJKL:'", "ZXCVBNM,.?!"};
    std::vector<Key> keys;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 11; c++)
            keys.push_back({75 * c, 74 * r, 75 * c + 72, 74 * r + 72,
                            std::isalpha(static_cast<unsigned char>(rows[r][c])) != 0});
    for (const Key &k : {Key{825, 0, 972, 72, false}, Key{825, 74, 972, 220, false},
                         Key{825, 222, 972, 294, false}, Key{0, 296, 972, 368, false}})
        keys.push_back(k);
    ASSERT_EQ(keys.size(), 48u);
    // The layout is drawn 554 pixels wide from x 150, centred on y 340; the
    // middle of each key (its edges and bottom bar left out) is read back.
    const float scale = 554.0f / 972.0f, top = 340.0f - 0.5f * 368.0f * scale;
    std::vector<std::pair<int, int>> at;
    std::vector<size_t> key_of;
    for (size_t i = 0; i < keys.size(); i++) {
        const Key &k = keys[i];
        for (int y = int(top + float(k.y0 + 8) * scale); y < int(top + float(k.y1 - 10) * scale);
             y++)
            for (int x = int(150.0f + float(k.x0 + 6) * scale);
                 x < int(150.0f + float(k.x1 - 6) * scale); x++) {
                at.push_back({x, y});
                key_of.push_back(i);
            }
    }
    auto look = [&](const char *rules) {
        TuvoImpl tuvo;
        tuvo.SetTextInputTitle("Name");
        tuvo.StartTextInput(rules);
        EXPECT_TRUE(tuvo_has_textinput());
        draw_frame_and_read(3, TuvoImpl::draw_text_input, {});
        std::vector<uint32_t> got = draw_frame_and_read(3, TuvoImpl::draw_text_input, at);
        reset_text_input();
        return got;
    };
    const std::vector<uint32_t> upper = look("upper"), lower = look("");
    ASSERT_EQ(upper.size(), at.size());
    ASSERT_EQ(lower.size(), at.size());
    // The legends are near white on the keys' slate blue.
    const uint32_t ink = rgba(0xf2, 0xf2, 0xf8);
    std::vector<int> inked_upper(keys.size()), inked_lower(keys.size()), differ(keys.size());
    for (size_t p = 0; p < at.size(); p++) {
        inked_upper[key_of[p]] += near_color(upper[p], ink, 60);
        inked_lower[key_of[p]] += near_color(lower[p], ink, 60);
        differ[key_of[p]] += !near_color(upper[p], lower[p], 30);
    }
    for (size_t i = 0; i < keys.size(); i++) {
        const Key &k = keys[i];
        const bool shift = k.x0 == 825 && k.y0 == 222;
        if (!shift) { // lit in the upper layout
            EXPECT_GE(inked_upper[i], 8) << "key at " << k.x0 << "," << k.y0 << " in upper case";
        }
        EXPECT_GE(inked_lower[i], 8) << "key at " << k.x0 << "," << k.y0 << " in lower case";
        if (k.letter) {
            EXPECT_GE(differ[i], 4) << "letter key at " << k.x0 << "," << k.y0;
        } else if (!shift) {
            EXPECT_EQ(differ[i], 0) << "key at " << k.x0 << "," << k.y0;
        }
    }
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
    // The border covers are the exception: the title is laid out as a room
    // of 35 by 20 cells, and the covers over its 7-pixel margins, beside no
    // room, take the ground's colour, so that no stripe marks the frame's
    // edges.
    for (const Box &box : shown) {
        std::vector<std::pair<int, int>> at;
        for (int y = std::max(box.b[1], 0); y < std::min(box.b[3], 480); y += 2)
            for (int x = std::max(box.b[0], 0); x < std::min(box.b[2], 854); x += 2)
                at.push_back({x, y});
        std::vector<uint32_t> got = draw_frame_and_read(3, nullptr, at);
        bool differs = false;
        for (uint32_t c : got)
            differs = differs || !near_color(c, background, 2);
        const bool cover = box.obj->type_id == TYPE_GAMEBORDERCOVER_240 ||
                           box.obj->type_id == TYPE_GAMEBORDERCOVER2_255;
        EXPECT_EQ(differs, !cover) << box.obj->get_name() << " at " << box.b[0] << ","
                                   << box.b[1];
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

// Every puzzle of the sample, loaded from its files and won by its move
// list through the real turn: every loop of the turn and of the win runs,
// and the win comes with the last move, not before.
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
// it, an open hole stops the player, a block pushed at the room's edge
// stays, and undo brings back cells and kinds.
TEST_F(SampleLevels, PushesHolesAndUndo)
{
    load("4level");
    const auto block_cell = [&] {
        return lua_text("(function() local u = sample.unit_of('block') "
                        "return u and u.x .. ',' .. u.y or '' end)()");
    };
    for (const PushRow &row : push_rows) {
        SCOPED_TRACE(row.what);
        for (const char *m : row.moves)
            command(m);
        EXPECT_EQ(player_cell(), row.cell);
        EXPECT_EQ(block_cell(), row.block);
        EXPECT_EQ(count("block"), std::to_string(row.blocks));
        EXPECT_EQ(count("filled"), std::to_string(row.filled));
        EXPECT_EQ(count("hole"), std::to_string(row.holes));
        while (lua_text("undo()") == "1") {
        }
        EXPECT_EQ(player_cell(), "1,2") << "undone to the start";
        EXPECT_EQ(block_cell(), "3,2");
        EXPECT_EQ(count("block"), "1");
        EXPECT_EQ(count("hole"), "3");
        EXPECT_EQ(count("filled"), "0");
    }
    EXPECT_EQ(lua_text("sample_won"), "0");
}

// A push needs free floor beyond the block: a block pushed into a wall, into
// another block or past the room's inner edge stays, and so does the
// player; the push before each of them moves both.
TEST_F(SampleLevels, ABlockPushedAgainstAWallABlockOrTheEdgeStays)
{
    const struct {
        const char *what, *level;
        std::vector<const char *> moves;
        const char *player, *blocks;
    } rows[] = {
        // 5level: blocks at 3,3 and 3,4, a wall at 5,4.
        {"into a wall", "5level", {"down", "right", "right"}, "3,4", "3,3 4,4"},
        {"into a block", "5level", {"up", "right", "down"}, "3,2", "3,3 3,4"},
        // 4level: the block at 3,2, the room's inner cells rows 1 to 3.
        {"past the edge", "4level", {"down", "right", "right", "up", "up"}, "3,2", "3,1"},
        {"the push before it", "4level", {"down", "right", "right", "up"}, "3,2", "3,1"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        load(row.level);
        for (const char *m : row.moves)
            command(m);
        EXPECT_EQ(player_cell(), row.player);
        EXPECT_EQ(lua_text("(function() local t = {} for _, u in ipairs(sample.units) do "
                           "if u.kind == 'block' then t[#t + 1] = u.x .. ',' .. u.y end end "
                           "table.sort(t) return table.concat(t, ' ') end)()"),
                  row.blocks);
    }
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

    // Escape on the main menu does not end the game, however often a
    // player backing out of the menus behind it presses it; Quit chosen
    // with the keys does.
    tick(12);
    FrameObject *quit = button("quit");
    ASSERT_NE(quit, nullptr);
    const double quit_handle = handle(quit);
    const auto frame_ends = [&](int key, int ticks) {
        push_key(key, true);
        bool ended = false;
        for (int i = 0; i < ticks && !ended; i++) {
            LuaObject::start_gc();
            ended = !GameManager::update();
            LuaObject::stop_gc();
            push_key(key, false);
        }
        return ended;
    };
    for (int press = 0; press < 3; press++)
        EXPECT_FALSE(frame_ends(27, 12)) << "Escape " << press + 1;
    EXPECT_EQ(menu(), "main");
    EXPECT_NE(button("quit"), nullptr) << "the main menu still shows";
    ASSERT_TRUE(cursor_to("quit"));
    tick(12);
    EXPECT_TRUE(frame_ends(13, 6)) << "Quit quits";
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

// The level-pack menus name what they hold: the pack list a world by the
// name its file gives it, the main game's menu the slot it plays in, the
// slot just chosen once the chooser closes.
TEST_F(SampleSettings, APackShowsItsWorldsNameAndTheSlotRowTheSlotChosen)
{
    open_main();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(choose("custom", "playlevels"));
    ASSERT_TRUE(choose("customlevels_play_pack", "playlevels_pack"));
    FrameObject *pack = button("pack,1world");
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(string(pack, E), "Editable world");
    ASSERT_TRUE(choose("return", "playlevels"));
    ASSERT_TRUE(choose("return", "main"));

    ASSERT_TRUE(choose("start", "start_new"));
    ASSERT_NE(button("slot_change"), nullptr);
    EXPECT_EQ(string(button("slot_change"), E), "Change slot: Slot 1");
    ASSERT_TRUE(choose("slot_change", "slots_playlevels"));
    ASSERT_TRUE(choose("2", "start_new"));
    ASSERT_NE(button("slot_change"), nullptr);
    EXPECT_EQ(string(button("slot_change"), E), "Change slot: Slot 2");
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The custom levels menu lists the levels of the custom folder; with
// "remove" on, choosing one asks, and "yes" deletes its files. The other
// level and the main world are untouched.
// The featured levels from a service nothing answers for (no one listens on
// its port): the wait ends in the failure menu, which says why, and
// "return" goes back to the fetch menu.
class SampleUnreachableService : public SampleSettings
{
protected:
    std::string more_settings() override { return "[sharing]\nhost=localhost:1\n"; }
    void TearDown() override
    {
        tuvo_set_service_host("");
        SampleSettings::TearDown();
    }
};

// An older settings file may keep a shared level's name of any length:
// "Shared levels" reads it cut to what the game keeps, captions it cut to
// its button, and the menu still answers Escape.
class SampleLongSharedName : public SampleUnreachableService
{
protected:
    std::string more_settings() override
    {
        return "[sharing]\nhost=localhost:1\n[sharedlevels]\ncount=1\ncode1=ABCD-1234\nname1=" +
               std::string(10240, 'N') + "\n";
    }
};

TEST_F(SampleLongSharedName, IsCappedOnReadAndItsMenuAnswers)
{
    open_main();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(choose("custom", "playlevels"));
    ASSERT_TRUE(choose("customlevels_play_getlist", "playlevels_getlist"));
    FrameObject *row = button("history,ABCD-1234");
    ASSERT_NE(row, nullptr) << "the row is there";
    const std::string caption = string(row, E);
    EXPECT_EQ(caption.substr(0, 3), "NNN");
    EXPECT_NE(caption.find("... (ABCD-1234)"), std::string::npos) << caption.substr(0, 80);
    EXPECT_LT(caption.size(), 60u);
    EXPECT_FALSE(log.contains("stopped")) << log.text();
    tick(10);
    tap(ESCAPE);
    ASSERT_TRUE(tick_until([&] { return menu() == "playlevels"; }, 120)) << menu();
    // A new entry keeps the old one capped.
    scripts.run("addcodetohistory('EFGH-5678', 'x', 'get_d') "
                "return #KS_read('settings', 'sharedlevels', 'name2')");
    EXPECT_EQ(LuaObject::get_int_return(1), 200);
    // A caption of any length is cut in one pass, within the scripts' budget.
    scripts.run("return sample.cutcaption(string.rep('N', 10240), 200)");
    const std::string cut = LuaObject::get_str_return(1);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_LT(cut.size(), 40u);
    EXPECT_FALSE(log.contains("stopped")) << log.text();
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

TEST_F(SampleUnreachableService, FeaturedLevelsWithoutAServiceSayWhyAndLeadBack)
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

// What the player reads when a fetch, a report or the featured list fails:
// the words of the language file for each key the client gives, the
// request's own where the upload's would mislead, and that it failed where
// no word says more.
struct FailureWords {
    const char *key, *download, *report, *featured; // featured: null where a list never ends so
};
class SampleSharingWords : public SampleSettings,
                           public ::testing::WithParamInterface<const char *>
{
protected:
    std::string earlier_settings() const override
    {
        return std::string("lang=") + GetParam() + "\n";
    }
    // The question the result menu shows for the key.
    std::string words(const char *menu, const char *key)
    {
        set_string(editor2, J, key);
        scripts.run(std::string("sample.reported = false sample.menubuilders.") + menu +
                    "() return langtext(sample.questions." + menu + ")");
        return LuaObject::get_str_return(1);
    }
    // The featured list's failure says why on the row above "return".
    std::string list_words(const char *key)
    {
        set_string(editor2, J, key);
        scripts.run("local rows = sample.menubuilders.playlevels_featured_fail() "
                    "return sample.listcaptions[rows[1]]");
        return LuaObject::get_str_return(1);
    }
};

TEST_P(SampleSharingWords, EachFailureOfAFetchAReportOrAListSaysWhy)
{
    open_main();
    if (HasFatalFailure())
        return;
    static const FailureWords english[] = {
        {"networkerror", "The level service cannot be reached",
         "The level service cannot be reached", "The level service cannot be reached"},
        {"timeout", "The level service did not answer", "The level service did not answer",
         "The level service did not answer"},
        {"toolarge", "The level service refused the request as too large",
         "The level service refused the report as too large",
         "The level service refused the request as too large"},
        {"damaged", "The level's files came damaged, so it was not kept",
         "The level service's answer came damaged", "The level service's answer came damaged"},
        {"mapdamaged", "The level's map is damaged, so it was not kept",
         "The level could not be reported", nullptr},
        {"cut", "The level came cut short, so it was not kept",
         "The level service's answer was cut short", "The level service's answer was cut short"},
        {"empty", "The level service sent nothing", "The level service sent nothing",
         "The level service sent nothing"},
        {"untrusted", "The level service's certificate is not trusted",
         "The level service's certificate is not trusted",
         "The level service's certificate is not trusted"},
        {"nothumbnail", "The level came without its picture, so it was not kept",
         "The level could not be reported", nullptr},
        {"writeerror", "The level could not be written to disk", "The level could not be reported",
         nullptr},
        {"invalid", "No level can be fetched with this code", "The level service refused the report",
         "The level service refused to list the levels"},
        {"usagelimit", "Too many downloads: try again later", "Too many reports: try again later",
         "Too many requests: try again later"},
        {"spriteerror", "The level service refused to send the level's pictures",
         "The level service refused the report", "The level service refused to list the levels"},
        {"notfound", "The level service has no level with this code",
         "The level service has no level with this code",
         "The level service does not know what the game asked for"},
        {"refused", "The level service refused the request", "The level service refused the request",
         "The level service refused the request"},
        {"unavailable", "The level service is not available now: try again later",
         "The level service is not available now: try again later",
         "The level service is not available now: try again later"},
        {"", "The level service cannot be reached", "The level could not be reported",
         "The level service cannot be reached"},
    };
    static const FailureWords german[] = {
        {"networkerror", "Der Level-Dienst ist nicht erreichbar",
         "Der Level-Dienst ist nicht erreichbar", "Der Level-Dienst ist nicht erreichbar"},
        {"timeout", "Der Level-Dienst antwortet nicht", "Der Level-Dienst antwortet nicht",
         "Der Level-Dienst antwortet nicht"},
        {"toolarge", "Der Level-Dienst hat die Anfrage als zu groß abgelehnt",
         "Der Level-Dienst hat die Meldung als zu groß abgelehnt",
         "Der Level-Dienst hat die Anfrage als zu groß abgelehnt"},
        {"damaged", "Die Dateien des Levels kamen beschädigt an, es wurde nicht behalten",
         "Die Antwort des Level-Dienstes kam beschädigt an",
         "Die Antwort des Level-Dienstes kam beschädigt an"},
        {"mapdamaged", "Die Karte des Levels ist beschädigt, es wurde nicht behalten",
         "Das Level konnte nicht gemeldet werden", nullptr},
        {"cut", "Das Level kam unvollständig an und wurde nicht behalten",
         "Die Antwort des Level-Dienstes brach vorzeitig ab",
         "Die Antwort des Level-Dienstes brach vorzeitig ab"},
        {"empty", "Der Level-Dienst schickte nichts", "Der Level-Dienst schickte nichts",
         "Der Level-Dienst schickte nichts"},
        {"untrusted", "Dem Zertifikat des Level-Dienstes wird nicht vertraut",
         "Dem Zertifikat des Level-Dienstes wird nicht vertraut",
         "Dem Zertifikat des Level-Dienstes wird nicht vertraut"},
        {"nothumbnail", "Das Level kam ohne sein Bild an und wurde nicht behalten",
         "Das Level konnte nicht gemeldet werden", nullptr},
        {"writeerror", "Das Level konnte nicht auf die Festplatte geschrieben werden",
         "Das Level konnte nicht gemeldet werden", nullptr},
        {"invalid", "Mit diesem Code ist kein Level zu holen",
         "Der Level-Dienst hat die Meldung abgelehnt",
         "Der Level-Dienst hat die Liste der Level verweigert"},
        {"usagelimit", "Zu viele Downloads: später noch einmal versuchen",
         "Zu viele Meldungen: später noch einmal versuchen",
         "Zu viele Anfragen: später noch einmal versuchen"},
        {"spriteerror", "Der Level-Dienst hat die Bilder des Levels nicht geschickt",
         "Der Level-Dienst hat die Meldung abgelehnt",
         "Der Level-Dienst hat die Liste der Level verweigert"},
        {"notfound", "Der Level-Dienst hat kein Level mit diesem Code",
         "Der Level-Dienst hat kein Level mit diesem Code",
         "Der Level-Dienst kennt nicht, wonach das Spiel fragte"},
        {"refused", "Der Level-Dienst hat die Anfrage abgelehnt",
         "Der Level-Dienst hat die Anfrage abgelehnt", "Der Level-Dienst hat die Anfrage abgelehnt"},
        {"unavailable", "Der Level-Dienst ist gerade nicht verfügbar: später noch einmal versuchen",
         "Der Level-Dienst ist gerade nicht verfügbar: später noch einmal versuchen",
         "Der Level-Dienst ist gerade nicht verfügbar: später noch einmal versuchen"},
        {"", "Der Level-Dienst ist nicht erreichbar", "Das Level konnte nicht gemeldet werden",
         "Der Level-Dienst ist nicht erreichbar"},
    };
    const bool de = std::string(GetParam()) == "de";
    for (const FailureWords &c : de ? german : english) {
        EXPECT_EQ(words("playlevels_get_fail", c.key), c.download) << c.key;
        EXPECT_EQ(words("reportlevel_result", c.key), c.report) << c.key;
        if (c.featured != nullptr)
            EXPECT_EQ(list_words(c.key), c.featured) << c.key;
    }
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

INSTANTIATE_TEST_SUITE_P(Languages, SampleSharingWords, ::testing::Values("en", "de"));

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
    // Each shows the name its file gives the level.
    ASSERT_NE(button("7level,7level"), nullptr);
    ASSERT_NE(button("8level,8level"), nullptr);
    EXPECT_EQ(string(button("7level,7level"), E), "Round the wall");
    EXPECT_EQ(string(button("8level,8level"), E), "Under and up");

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
    open_list_with_pad("gamepad");
    if (HasFatalFailure())
        return;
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

// After a remap the key list and the pad list open again with the cursor
// on the row just bound, and seen there, left of its button: rows at the
// top, the middle and the bottom, in either column, the row chosen with
// Return or with the pad's A. The key list takes a key, the pad list a
// pad button.
struct RemapCase {
    const char *list, *row;
    bool by_pad; // the row chosen with the pad's A
    int input;   // the key or the pad button bound
};
void PrintTo(const RemapCase &c, std::ostream *out)
{
    *out << c.list << " " << c.row << (c.by_pad ? " by pad" : " by keys");
}

class SampleRemapCursor : public SampleSettings, public ::testing::WithParamInterface<RemapCase>
{
};

TEST_P(SampleRemapCursor, TheCursorStaysOnTheRowJustBound)
{
    const RemapCase &c = GetParam();
    open_list_with_pad(c.list);
    if (HasFatalFailure())
        return;
    const std::string waiting = std::string("change_") + c.list;
    ASSERT_TRUE(go_to(c.row));
    auto press_pad = [&](int b) {
        pad.button(b, true);
        tick(2);
        pad.button(b, false);
    };
    if (c.by_pad)
        press_pad(SDL_CONTROLLER_BUTTON_A);
    else
        tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == waiting; }, 30)) << menu();
    tick(8);
    if (waiting == "change_gamepad")
        press_pad(c.input);
    else
        tap(c.input);
    ASSERT_TRUE(tick_until([&] { return menu() == c.list; }, 10)) << menu();
    tick(25);
    EXPECT_EQ(selected(), c.row);
    FrameObject *cursor = last(&frame, TYPE_INTROSELECTOR_193);
    FrameObject *row = button(c.row);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(cursor->flags & VISIBLE);
    EXPECT_EQ(frame_y(cursor), frame_y(row));
    EXPECT_LT(frame_x(cursor), row->get_box_index(0));
    EXPECT_GT(frame_x(cursor), row->get_box_index(0) - 40);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SampleRemapCursor,
    ::testing::Values(RemapCase{"keyboard", "right", false, 'j'},
                      RemapCase{"keyboard", "up", false, 'k'},
                      RemapCase{"keyboard", "idle", false, 'l'},
                      RemapCase{"keyboard", "undo", false, 'u'},
                      RemapCase{"keyboard", "restart2", false, 'i'},
                      RemapCase{"keyboard", "confirm2", false, SDLK_RETURN},
                      RemapCase{"gamepad", "move2", true, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
                      RemapCase{"gamepad", "undo", true, SDL_CONTROLLER_BUTTON_X},
                      RemapCase{"gamepad", "pause", true, SDL_CONTROLLER_BUTTON_START},
                      RemapCase{"gamepad", "confirm2", true, SDL_CONTROLLER_BUTTON_B},
                      RemapCase{"gamepad", "idle2", false, SDL_CONTROLLER_BUTTON_Y},
                      RemapCase{"keyboard", "down2", true, 'o'}),
    [](const ::testing::TestParamInfo<RemapCase> &i) {
        return std::string(i.param.list) + "_" + i.param.row + (i.param.by_pad ? "_pad" : "_keys");
    });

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

// ---- Tooltips under a resting pointer, and the featured-level page --------
// The main menu's buttons given tooltip texts by the scripts, the real
// pointer moved onto them; the featured list fetched from the local HTTPS
// server by keys, its page of levels named with their authors.
class SampleHoverAndFeatured : public SampleSettings
{
protected:
    // The service the featured page comes from, as a player names it.
    std::string more_settings() override { return test_service_settings(); }
    void TearDown() override
    {
        stop_sharing();
        SampleSettings::TearDown();
    }
    // The featured page, by keys, from the main menu.
    void to_featured_page()
    {
        open_main();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(choose("custom", "playlevels"));
        ASSERT_TRUE(choose("customlevels_play_get", "playlevels_getmenu"));
        ASSERT_TRUE(go_to("playlevels_get_featured"));
        tap(RETURN);
        ASSERT_TRUE(tick_until([&] { return menu() == "playlevels_featured"; }, 600)) << menu();
        tick(10);
    }
    // The get menu, by keys, of a service that never answers.
    void to_getmenu_of_a_silent_service()
    {
        TlsTestServer &server = TlsTestServer::get();
        server.set_routes({{"*", silent_reply()}});
        ASSERT_TRUE(tuvo_set_service_host(server.host()));
        open_main();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(choose("custom", "playlevels"));
        ASSERT_TRUE(choose("customlevels_play_get", "playlevels_getmenu"));
    }
    // The key held as a player holds it, about 130 ms (past the menus'
    // cool-down), ends the wait; the get menu's cursor stays on the button.
    void cancel_and_stay(int key, const char *button)
    {
        push_key(key, true);
        tick(8);
        push_key(key, false);
        ASSERT_TRUE(tick_until([&] { return menu() == "playlevels_getmenu"; }, 60)) << menu();
        for (int t = 0; t < 40; t++) {
            tick();
            ASSERT_EQ(selected(), button) << "tick " << t << " after the cancel";
        }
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
                    "id\x01" "FGHIJ-456\x01" "name\x01" "Long Way Home\x01" "author\x01" "Bo\n"
                    "id\x01" "KLMNO-789\x01" "name\x01" + std::string(10000, 'N') +
                    "\x01" "author\x01" + std::string(10000, 'A') + "\x01" "desc\x01" +
                    std::string(10000, 'D') + "\n")},
        {"/files/ABCDE-123.png", body_reply(png)},
        // No picture: the page shows the empty frame for it, not the
        // picture of the level the cursor was on before.
        {"/files/FGHIJ-456.png", body_reply("<html>not a picture</html>")},
        {"/files/KLMNO-789.png", body_reply(png)},
    });
    ASSERT_TRUE(tuvo_set_service_host(server.host()));

    to_featured_page();
    if (HasFatalFailure())
        return;
    bool asked = false;
    for (const SeenRequest &r : server.requests())
        asked |= r.resource == "/prod/list_levels2?category=featured&page=0";
    EXPECT_TRUE(asked) << "the first page was asked for";

    const struct {
        const char *button, *caption;
    } rows[] = {
        {"ABCDE-123,featured", "Box Garden - Ana"},
        {"FGHIJ-456,featured", "Long Way Home - Bo"},
        // The first of three pages: a next page, no previous one.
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
    EXPECT_EQ(button("scroll_left"), nullptr) << "no page before the first";
    EXPECT_EQ(selected(), "ABCDE-123,featured") << "the cursor on the first level";
    // The record of 10,000-letter texts: its caption cut to its column, in
    // one pass, and no script stopped on it.
    FrameObject *long_one = button("KLMNO-789,featured");
    ASSERT_NE(long_one, nullptr);
    const std::string caption = string(long_one, E);
    EXPECT_LT(caption.size(), 60u);
    EXPECT_EQ(caption.substr(0, 5), "NNNNN");
    EXPECT_EQ(caption.substr(caption.size() - 3), "...");
    scripts.run("return sample.captionroom(sample.menus.playlevels_featured), "
                "KS_gettextwidth('" + caption + "', 16), KS_gettextwidth('" +
                caption.substr(0, caption.size() - 3) + "N...', 16)");
    EXPECT_LE(LuaObject::get_int_return(2), LuaObject::get_int_return(1)) << "it fits";
    EXPECT_GT(LuaObject::get_int_return(3), LuaObject::get_int_return(1))
        << "one letter more would not";
    EXPECT_FALSE(log.contains("stopped")) << log.text();

    // The picture under the cursor: the level's own, then for a level whose
    // picture is none the empty frame (214 x 120), each in its place.
    const auto picture = [&]() -> const Image * {
        const Image *shown = nullptr;
        each(&frame, TYPE_EDITORTHUMBNAILACTIVE_321, [&](FrameObject *o) {
            if (alive(o) && string(o, B) == "featuredpicture" && (o->flags & VISIBLE))
                shown = static_cast<Active *>(o)->image;
        });
        return shown;
    };
    const Image *own = picture();
    ASSERT_NE(own, nullptr);
    const int own_w = own->width, own_h = own->height;
    EXPECT_NE(own_w, 214);
    ASSERT_TRUE(go_to("FGHIJ-456,featured"));
    tick(2);
    const Image *none = picture();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->width, 214) << "not the last level's " << own_w << " x " << own_h;
    EXPECT_EQ(none->height, 120);
    ASSERT_TRUE(go_to("ABCDE-123,featured"));
    tick(2);
    ASSERT_NE(picture(), nullptr);
    EXPECT_EQ(picture()->width, own_w) << "a level's own picture again";

    tick(10);
    ASSERT_TRUE(choose("return", "playlevels_getmenu"));
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// Escape in the wait for the next page, which the service holds: the page
// the player was on comes back as it was, its levels, captions and page
// buttons, and its "Back" leads to the get menu.
TEST_F(SampleHoverAndFeatured, ACancelledNextPageGoesBackToThePageThePlayerWasOn)
{
    TlsTestServer &server = TlsTestServer::get();
    TrustTestCA trust;
    server.set_routes({
        {"/prod/list_levels2?category=featured&page=0",
         body_reply(server.url("/files/") + "\n2\n"
                    "id\x01" "ABCDE-123\x01" "name\x01" "Box Garden\x01" "author\x01" "Ana\n")},
        {"/files/ABCDE-123.png", body_reply("x", 404)},
        {"*", silent_reply()},
    });
    ASSERT_TRUE(tuvo_set_service_host(server.host()));
    to_featured_page();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(go_to("scroll_right"));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "playlevels_featured_wait"; }, 120)) << menu();
    tick(10);
    push_key(ESCAPE, true);
    tick(8);
    push_key(ESCAPE, false);
    ASSERT_TRUE(tick_until([&] { return menu() == "playlevels_featured"; }, 60)) << menu();
    tick(10);
    const struct {
        const char *button, *caption;
    } rows[] = {{"ABCDE-123,featured", "Box Garden - Ana"},
                {"scroll_right", "Next page"},
                {"return", "Back"}};
    for (const auto &r : rows) {
        FrameObject *b = button(r.button);
        ASSERT_NE(b, nullptr) << r.button;
        EXPECT_TRUE(b->flags & VISIBLE) << r.button;
        EXPECT_EQ(string(b, E), r.caption) << r.button;
    }
    EXPECT_FALSE(log.contains("stopped")) << log.text();
    ASSERT_TRUE(choose("return", "playlevels_getmenu"));
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A wait cancelled by Escape while the service holds the list: the get
// menu comes back with the cursor on the button that opened the wait, and
// it stays there, so a quick Return asks again instead of leaving.
TEST_F(SampleHoverAndFeatured, EscapeOnAWaitLeavesTheCursorOnTheButtonThatOpenedIt)
{
    TrustTestCA trust;
    to_getmenu_of_a_silent_service();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(go_to("playlevels_get_featured"));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "playlevels_featured_wait"; }, 120)) << menu();
    tick(10);
    cancel_and_stay(ESCAPE, "playlevels_get_featured");
    if (HasFatalFailure())
        return;
    tap(RETURN);
    EXPECT_TRUE(tick_until([&] { return menu() == "playlevels_featured_wait"; }, 60)) << menu();
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A download the service holds, its wait opened by a confirmed code: the
// cursor on the wait's "return" leaves nothing; Return on it cancels, and
// the get menu's cursor stays on "Enter a code".
TEST_F(SampleHoverAndFeatured, ADownloadsWaitEndsOnlyWhenItsReturnIsChosenAndLeavesTheCursorOnEnterACode)
{
    TrustTestCA trust;
    to_getmenu_of_a_silent_service();
    if (HasFatalFailure())
        return;
    // The pointer rests where "Back" will stand; the keys choose.
    tick(30);
    ASSERT_TRUE(warp_frame(button("return")));
    tick(5);
    ASSERT_TRUE(go_to("playlevels_get_code"));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return show_text_input; }, 120)) << menu();
    tick(2);
    push_text("ABCD-1234");
    tick(2);
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "playlevels_get_wait"; }, 120)) << menu();
    tick(10);
    // The cursor on "return" alone leaves nothing: Return on it cancels.
    ASSERT_TRUE(go_to("return"));
    tick(20);
    ASSERT_EQ(menu(), "playlevels_get_wait");
    cancel_and_stay(RETURN, "playlevels_get_code");
    if (HasFatalFailure())
        return;
    tap(RETURN);
    EXPECT_TRUE(tick_until([&] { return menu() == "name"; }, 60)) << menu();
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// ---- the sharing settings --------------------------------------------------
// What the settings file says of the service, and what the player meets:
// without a plain host the sharing rows say sharing is not set up and
// nothing is sent; with one whose certificate authorities cannot be read,
// the system's are trusted, so the test service's certificate is refused
// before a request is written.
struct SharingCase {
    const char *what;
    const char *host;   // "{service}" stands for the test service's "localhost:<port>",
                        // "{port}" for its port alone
    const char *cafile; // "good", "missing", "damaged" or ""
    const char *logged;
    bool rows, reached;
};

const SharingCase sharing_cases[] = {
    {"no host", nullptr, "", "Level sharing: not set up", false, false},
    {"a scheme", "https://{service}", "good", "refused service host https://", false, false},
    {"a user part", "ada@{service}", "good", "refused service host ada@", false, false},
    // The test service's certificate names 127.0.0.1 nowhere, and the
    // client matches host names only: an address is refused when set.
    {"an IP address", "127.0.0.1:{port}", "good", "refused service host 127.0.0.1:", false,
     false},
    {"a CA file that is not there", "{service}", "missing", "cannot read the certificate file",
     true, false},
    {"a damaged CA file", "{service}", "damaged", "holds no certificates or damaged ones", true,
     false},
    {"the service and its CA", "{service}", "good", "Level sharing: service host localhost:",
     true, true},
};

void PrintTo(const SharingCase &c, std::ostream *os) { *os << c.what; }

class SampleSharingSettings : public SampleSettings,
                              public ::testing::WithParamInterface<SharingCase>
{
protected:
    TlsTestServer &server = TlsTestServer::get();
    ScratchDir files;

    std::string more_settings() override
    {
        const SharingCase &c = GetParam();
        if (c.host == nullptr)
            return "";
        std::string host = c.host;
        const size_t at = host.find("{service}");
        if (at != std::string::npos)
            host.replace(at, 9, server.host());
        const size_t port = host.find("{port}");
        if (port != std::string::npos)
            host.replace(port, 6, std::to_string(server.port("good")));
        std::string ca;
        if (std::string(c.cafile) == "good")
            ca = server.cert_dir() + "/ca.crt";
        else if (std::string(c.cafile) == "missing")
            ca = files.file("nothing-here.pem");
        else if (std::string(c.cafile) == "damaged")
            ca = files.write("damaged.pem", "-----BEGIN CERTIFICATE-----\nMIIB\x01\x02 not "
                                            "base64\n-----END CERTIFICATE-----\n");
        return "[sharing]\nhost=" + host + "\ncafile=" + ca + "\n";
    }
    void TearDown() override
    {
        stop_sharing();
        tuvohttp_set_ca_bundle("");
        SampleSettings::TearDown();
    }
};

TEST_P(SampleSharingSettings, TheSettingsNameTheServiceOrTheRowsSayItIsNotSetUp)
{
    const SharingCase &c = GetParam();
    server.set_routes({{"*", body_reply("https://" + server.host() + "/t/\n1\n")}});
    open_main();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(log.contains(c.logged)) << log.text();
    ASSERT_TRUE(choose("custom", "playlevels"));
    // Both rows that reach the service, and only they, say so, each with
    // its own action.
    scripts.run("local n = 0 for _, b in ipairs(sample.menus.playlevels.rows) do "
                "if b:match('^sharing_off') then n = n + 1 end end return n");
    EXPECT_EQ(LuaObject::get_int_return(1), c.rows ? 0 : 2);
    FrameObject *off = button("sharing_off_customlevels_play_get");
    FrameObject *list = button("sharing_off_customlevels_play_getlist");
    if (!c.rows) {
        ASSERT_NE(off, nullptr);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(off->flags & VISIBLE);
        EXPECT_TRUE(list->flags & VISIBLE);
        EXPECT_EQ(string(off, E), "Get a level: level sharing is not set up");
        EXPECT_EQ(string(list, E), "Shared levels: level sharing is not set up");
        EXPECT_EQ(button("customlevels_play_get"), nullptr);
        ASSERT_TRUE(go_to("sharing_off_customlevels_play_get"));
        tap(RETURN);
        tick(30);
        EXPECT_EQ(menu(), "playlevels") << "the row leads nowhere";
    } else {
        EXPECT_EQ(off, nullptr);
        EXPECT_EQ(list, nullptr);
        ASSERT_TRUE(choose("customlevels_play_get", "playlevels_getmenu"));
        ASSERT_TRUE(go_to("playlevels_get_featured"));
        tap(RETURN);
        ASSERT_TRUE(tick_until(
            [&] {
                return menu() == "playlevels_featured" || menu() == "playlevels_featured_fail";
            },
            1200))
            << menu();
        EXPECT_EQ(menu(), c.reached ? "playlevels_featured" : "playlevels_featured_fail");
    }
    EXPECT_EQ(server.requests().size(), c.reached ? 1u : 0u) << "requests written";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleSharingSettings, ::testing::ValuesIn(sharing_cases),
                         [](const ::testing::TestParamInfo<SharingCase> &info) {
                             std::string name;
                             for (const char *p = info.param.what; *p; p++)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// The sample's rows and the game's client take the same hosts: each form
// the settings may hold, stored as the player would, and the rows that
// say sharing is off exactly for those the client refuses.
TEST_F(SampleSettings, TheRowsTakeTheHostsTheClientTakes)
{
    open_main();
    if (HasFatalFailure())
        return;
    for (const char *host : {"", "localhost", "levels.example:8443", "a-b.c:1", "h:65535",
                             "https://h", "h/prod", "ada@h", "local host", "h:0", "h:65536",
                             "h:", ":443", "h:80:81", "h:123456", "127.0.0.1",
                             "127.0.0.1:8443", "2130706433", "127.1", "levels2.example",
                             "localhost.", "localhost.:8443", ".localhost", "a..b"}) {
        SCOPED_TRACE(host);
        scripts.run(std::string("KS_store('settings', 'sharing', 'host', '") + host + "')");
        scripts.run("return sample.sharingready()");
        EXPECT_EQ(LuaObject::get_bool_return(1), *host != '\0' && tuvo_set_service_host(host));
    }
    tuvo_set_service_host("");
}

// "Keep it" has the scripts write the fetched level's code into the file
// the game kept, a level "<n>level" of the world the code entry chose, and
// only a code the client would send, which is what the pause menu then
// offers to report; anything else writes nothing.
TEST_F(SampleSettings, AKeptLevelKeepsOnlyACodeTheClientSends)
{
    const fs::path levels = scripts.scratch.file("Data/Worlds/levels");
    const fs::path main_world = scripts.scratch.file("Data/Worlds/tuvo");
    fs::create_directories(levels);
    open_main();
    if (HasFatalFailure())
        return;
    scripts.run("sample.object(sample.objects.general).strings[2] = 'levels'");
    // Each level's file made anew from the main world's first level, unless
    // its name is no file's of the folder.
    const struct {
        const char *level, *code;
        bool kept_level;
    } rows[] = {{"7level", "L000-0041", true},  {"8level", "abcdefghi", true},
                {"12level", "---------", true}, {"9level", "", true},
                {"9level", "L000-004", true},   {"9level", "L000-00411", true},
                {"9level", "L000/0041", true},  {"9level", "L000&0041", true},
                {"9level", "L000 0041", true},  {"9level", "L\xc3\xa9\x30-0041", true},
                {"level", "L000-0041", false},  {"7", "L000-0041", false},
                {"..\\7level", "L000-0041", false}, {"7level.ld", "L000-0041", false}};
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.level) + " " + r.code);
        const fs::path file = levels / (std::string(r.level) + ".ld");
        if (std::string(r.level).find_first_of("\\.") == std::string::npos) {
            fs::copy_file(main_world / "1level.ld", file, fs::copy_options::overwrite_existing);
            INI::reset_cache("./Data\\Worlds\\levels\\" + std::string(r.level) + ".ld");
        }
        LuaObject::push_str(r.level);
        LuaObject::push_str(r.code);
        frame.call_script("storelevelcode");
        tick();
        // The deferred saves of a 45-tick round, now.
        INI::save_pending();
        const bool sent = tuvo_valid_level_code(r.code);
        EXPECT_EQ(fs::exists(file) ? ini_item(read_whole_file(file.string()), "general",
                                              "levelcode")
                                   : "<none>",
                  sent && r.kept_level ? r.code : "<none>");
        scripts.run(std::string("return sample.islevelcode('") + r.code + "')");
        EXPECT_EQ(LuaObject::get_bool_return(1), sent) << "the pause menu's test";
    }
    for (const auto &entry : fs::recursive_directory_iterator(scripts.scratch.file("Data")))
        if (entry.path().extension() == ".ld" && entry.path().parent_path() != levels)
            EXPECT_EQ(ini_item(read_whole_file(entry.path().string()), "general", "levelcode"),
                      "<none>")
                << entry.path();
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// ---- the editor menu's themes and the palette's object-edit menu -----------

} // namespace

// ---- where a menu's cursor starts --------------------------------------------
// A menu opened by a key places its cursor once, where it starts: the log a
// player reads (and the play-throughs wait on) names that button first, and
// Down pressed from the tick after the opening takes the cursor one row on
// from there and stays. Ways in by the credits, the back key and a press,
// into the main menu, the slot pack menu and the pause menu; the player has a
// save, so the main menu starts with "continue".
class SampleCursorStart : public SampleSettings
{
protected:
    std::string more_settings() override { return "[savegame]\nworld=tuvo\nslot=0\n"; }
    void SetUp() override
    {
        SampleSettings::SetUp();
        // The cursor's places the sample logs since a menu last opened.
        scripts.run("local log = sample.log\n"
                    "test_places = {}\n"
                    "function sample.log(what, ...)\n"
                    "    if what == 'menu' then test_places = {} end\n"
                    "    if what == 'cursor' then test_places[#test_places + 1] = (...) end\n"
                    "    return log(what, ...)\n"
                    "end\n");
    }
    std::string places() { return lua_text("table.concat(test_places, '|')"); }
    struct Way {
        const char *what;
        int key;
        const char *menu, *first, *next;
    };
    // The key tapped opens the menu; Down, held from the next tick until
    // the cursor moves (the input cool-down of a press may hold it off),
    // then let go.
    void opens(const Way &w)
    {
        SCOPED_TRACE(w.what);
        push_key(w.key, true);
        tick();
        push_key(w.key, false);
        ASSERT_TRUE(tick_until([&] { return menu() == w.menu; }, 200)) << menu();
        push_key(DOWN, true);
        for (int i = 0; i < 20 && selected() != w.next; i++)
            tick();
        push_key(DOWN, false);
        tick(8);
        EXPECT_EQ(places(), std::string(w.menu) + " " + w.first + "|" + w.menu + " " + w.next);
        EXPECT_EQ(selected(), w.next);
        tick(20);
    }
};

TEST_F(SampleCursorStart, AMenuPlacesItsCursorOnceAsItOpens)
{
    wait_in_intro();
    if (HasFatalFailure())
        return;
    opens({"the intro", ' ', "main", "continue", "start"});
    ASSERT_TRUE(go_to("credits"));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return value(general(), C) == 2.0; }, 80)) << "the credits";
    tick(60);
    opens({"Return on the credits", RETURN, "main", "credits", "quit"});
    ASSERT_TRUE(go_to("settings"));
    ASSERT_TRUE(press_into("settings"));
    opens({"Escape from the settings", ESCAPE, "main", "settings", "editor"});
    ASSERT_TRUE(go_to("start"));
    ASSERT_TRUE(press_into("start_new"));
    ASSERT_TRUE(go_to("slot_change"));
    ASSERT_TRUE(press_into("slots_playlevels"));
    opens({"Escape from the slots", ESCAPE, "start_new", "slot_change", "return"});
    opens({"Escape from the packs", ESCAPE, "main", "continue", "start"});
    ASSERT_TRUE(press_into("start_new"));
    ASSERT_TRUE(go_to("pack,tuvo"));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "watchintro" || menu() == "ingame"; }, 60));
    if (menu() == "watchintro") {
        tick(10);
        ASSERT_TRUE(go_to("no"));
        tap(RETURN);
    }
    ASSERT_TRUE(tick_until([&] { return menu() == "ingame"; }, 200));
    ASSERT_TRUE(settled());
    tick(10);
    opens({"Escape in a level", ESCAPE, "pause", "resume", "restart"});
    ASSERT_TRUE(go_to("settings"));
    ASSERT_TRUE(press_into("settings"));
    opens({"Escape from the pause menu's settings", ESCAPE, "pause", "settings", "returnmain"});
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}
