// The script-callable functions that change how objects look, called from a
// script on a small level: one row per call with what it leaves on the
// objects; sprite names from scripts, hostile ones refused; the data-plane
// bytes of the level map.
#include "game/objectscene.h"

#include "game/flow/spritefolders.h"
#include "imagebudget.h"
#include "imagecache.h"
#include "objects/active.h"
#include "objects/tilemap.h"
#include "platform.h"
#include "support/pngfiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

using namespace sheet;

namespace
{

using Row = ScriptRow;

const Row rows[] = {
    {"visible_hides_and_shows_buttons_by_name", false,
     "KS_visible('play', 0); KS_visible('other', 1)", "", "",
     [](ObjectScene &s) { EXPECT_FALSE(s.button->flags & VISIBLE); }},
    {"visible_state_2_changes_nothing", false,
     "KS_visible('play', 0); KS_visible('play', 2)", "", "",
     [](ObjectScene &s) { EXPECT_FALSE(s.button->flags & VISIBLE); }},
    {"visible_shows_again", false, "KS_visible('play', 0); KS_visible('play', 1)", "", "",
     [](ObjectScene &s) { EXPECT_TRUE(s.button->flags & VISIBLE); }},
    {"specialvisible_by_handle", false,
     "KS_specialvisible(unit1, 0); KS_specialvisible(0, 0)", "", "",
     [](ObjectScene &s) {
         EXPECT_FALSE(s.unit1->flags & VISIBLE);
         EXPECT_TRUE(s.unit3->flags & VISIBLE);
     }},
    {"specialvisible_string_by_name", false,
     "KS_specialvisible_string('sign', 0); KS_specialvisible_string('play', 0)", "", "",
     [](ObjectScene &s) {
         EXPECT_FALSE(s.special->flags & VISIBLE);
         EXPECT_TRUE(s.button->flags & VISIBLE) << "a button is not a special";
     }},
    {"setcolour_remembers_and_tints", false, "KS_setcolour(unit1, 2, 5)", "", "",
     [](ObjectScene &s) {
         EXPECT_EQ(string(s.unit1, J), "2,5");
         EXPECT_COLOUR(s.unit1, 33, 82, 207, 255);
     }},
    {"setcolour_fraction_text_and_truncated_cell", false, "KS_setcolour(unit1, 2.5, 5)",
     "", "",
     [](ObjectScene &s) {
         EXPECT_EQ(string(s.unit1, J), "2.5,5");
         EXPECT_COLOUR(s.unit1, 33, 82, 207, 255);
     }},
    {"setcolour_value_a_4_tints_only", false, "KS_setcolour(flat, 0, 3)", "", "",
     [](ObjectScene &s) {
         EXPECT_EQ(string(s.flat, J), "");
         EXPECT_COLOUR(s.flat, 1, 50, 203, 255);
     }},
    {"setcolour_outside_the_palette_is_black", false, "KS_setcolour(unit1, 40, 1)", "",
     "", [](ObjectScene &s) { EXPECT_COLOUR(s.unit1, 0, 0, 0, 255); }},
    {"setcolourfromstring", false, "KS_setcolourfromstring(unit1, '0,3')", "", "",
     [](ObjectScene &s) {
         EXPECT_EQ(string(s.unit1, J), "0,3");
         EXPECT_COLOUR(s.unit1, 1, 50, 203, 255);
     }},
    {"defaultcolour_clears_and_whitens", false,
     "KS_setcolour(unit1, 2, 5); KS_defaultcolour(unit1)", "", "",
     [](ObjectScene &s) {
         EXPECT_EQ(string(s.unit1, J), "");
         EXPECT_COLOUR(s.unit1, 255, 255, 255, 255);
     }},
    {"colours_keep_alpha", false, "KS_setcolour(unit3, 2, 5)", "", "",
     [](ObjectScene &s) { EXPECT_COLOUR(s.unit3, 33, 82, 207, 128); }},
    {"levelrotation_in_play", true, "KS_levelrotation(3)", "", "",
     [](ObjectScene &s) {
         EXPECT_EQ(value(s.data(TYPE_DATAGENERAL2_153), I), 3.0);
         EXPECT_EQ(value(s.data(TYPE_DATAGENERAL2_153), J), 0.0);
         EXPECT_EQ(value(s.unit2, V), -8.0);
         EXPECT_EQ(value(s.edge, V), -8.0);
         EXPECT_EQ(s.frame.fast_loops[LOOP_GRID].index, 1) << "the grid is rebuilt once";
     }},
    {"levelrotation_outside_play", false, "KS_levelrotation(3)", "", "",
     [](ObjectScene &s) {
         EXPECT_NE(value(s.unit2, V), -8.0);
         EXPECT_EQ(s.frame.fast_loops[LOOP_GRID].index, 0);
     }},
    {"animframe_in_play", true, "KS_animframe(unit1, 2); KS_animframe(unit3, 9)", "", "",
     [](ObjectScene &s) {
         EXPECT_EQ(static_cast<Active *>(s.unit1)->get_frame(), 2);
         EXPECT_EQ(static_cast<Active *>(s.unit3)->get_frame(), 2) << "the last frame";
     }},
    {"animframe_outside_play", false, "KS_animframe(unit1, 2)", "", "",
     [](ObjectScene &s) { EXPECT_EQ(static_cast<Active *>(s.unit1)->get_frame(), 0); }},
    {"changesprite_fills_the_request", false, "KS_changesprite(unit1, 'rock', false)", "",
     "",
     [](ObjectScene &s) {
         EXPECT_EQ(string(s.data(TYPE_DATAEDITOR_194), I), "Worlds\\mine\\Sprites");
         EXPECT_EQ(string(s.data(TYPE_DATAEDITOR_194), H), "rock");
         EXPECT_EQ(string(s.data(TYPE_DATAVARS_55), A), "object000");
         EXPECT_EQ(value(s.data(TYPE_DATAVARS_55), A), handle(s.unit1));
         // The tile-change loop walks the 32 directions; the world has no
         // such files, so none was loaded.
         EXPECT_TRUE(s.frame.fast_loops[LOOP_CTILE_IMAGE].running);
         EXPECT_EQ(s.frame.fast_loops[LOOP_CTILE_IMAGE].index, 32);
         EXPECT_EQ(value(s.data(TYPE_DATAEDITOR2_241), I), 0.0);
     }},
    {"changesprite_hostile_name_stops_the_loop", false,
     "KS_changesprite(unit1, '../rock', true)", "", "",
     [](ObjectScene &s) {
         // Kept as given; the loop refuses it on its first pass.
         EXPECT_EQ(string(s.data(TYPE_DATAEDITOR_194), H), "../rock");
         EXPECT_FALSE(s.frame.fast_loops[LOOP_CTILE_IMAGE].running);
         EXPECT_EQ(s.frame.fast_loops[LOOP_CTILE_IMAGE].index, 0);
         EXPECT_TRUE(s.log.contains("ctile_image: refused the name \"../rock_0_1.png\""))
             << s.log.text();
     }},
    {"changesprite_no_object_sets_the_folder_only", false,
     "KS_changesprite(0, 'rock', true)", "", "",
     [](ObjectScene &s) {
         EXPECT_EQ(string(s.data(TYPE_DATAEDITOR_194), I), "Sprites");
         EXPECT_EQ(string(s.data(TYPE_DATAEDITOR_194), H), "");
         EXPECT_EQ(s.frame.fast_loops[LOOP_CTILE_IMAGE].index, 0);
     }},
};

class AppearanceFunctions : public ObjectScene, public ::testing::WithParamInterface<Row>
{
};

TEST_P(AppearanceFunctions, Leave)
{
    const Row &row = GetParam();
    frame.fast_loops[LOOP_GRID] = frame.fast_loops[LOOP_CTILE_IMAGE] =
        LoopState{false, 0};
    set_string(data(TYPE_DATAGENERAL_1), B, "mine");
    set_string(data(TYPE_DATAEDITOR_194), H, "");
    for (FrameObject *o : {unit1, unit3, flat})
        o->blend_color = BaseColor(9, 9, 9, 255);
    unit3->blend_color.a = 128;
    set_groups(false, row.play, !row.play);
    EXPECT_EQ(returns(row.code), row.result);
    EXPECT_EQ(ScriptFixture::record(), row.calls);
    EXPECT_EQ(scripts.dialog_count(), 0);
    row.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Rows, AppearanceFunctions, ::testing::ValuesIn(rows),
                         row_name<Row>);

class Sprites : public ObjectScene
{
public:
    std::vector<std::string> asked;
    void TearDown() override
    {
        for (const std::string &p : asked)
            unload_image_cache(p);
        ObjectScene::TearDown();
    }
    // Whether the image cache was asked for the file (it remembers the
    // names it could not load).
    bool requested(const std::string &game_path)
    {
        const std::string path = convert_path(game_path);
        asked.push_back(path);
        return has_image_cache(path);
    }
};

TEST_F(Sprites, TheTwoFoldersAndTheGuardOnNames)
{
    set_string(data(TYPE_DATAGENERAL_1), B, "mine");
    std::string out = "kept";
    EXPECT_TRUE(sprite_file(&frame, SpriteFolder::SHARED, "rock.png", out, "test"));
    EXPECT_EQ(out, "./Data\\Sprites\\rock.png");
    EXPECT_TRUE(sprite_file(&frame, SpriteFolder::WORLD, "rock_1.png", out, "test"));
    EXPECT_EQ(out, "./Data\\Worlds\\mine\\Sprites\\rock_1.png");
    for (const char *bad :
         {"../x.png", "/etc/passwd", "a\\..\\..\\b", "C:x", "", "a//b"}) {
        out = "kept";
        EXPECT_FALSE(sprite_file(&frame, SpriteFolder::SHARED, bad, out, "test")) << bad;
        EXPECT_EQ(out, "kept");
    }
    EXPECT_FALSE(
        sprite_file(&frame, SpriteFolder::SHARED, std::string("a\0b.png", 7), out, "t"));
    // A world name that leads elsewhere gives no world folder.
    for (const char *world : {"..", "", "/tmp", "a/../.."}) {
        set_string(data(TYPE_DATAGENERAL_1), B, world);
        EXPECT_FALSE(sprite_file(&frame, SpriteFolder::WORLD, "rock.png", out, "test"))
            << world;
    }
}

// Every function that joins a script's name to a sprite folder refuses the
// same names, logs each and reads nothing.
TEST_F(Sprites, HostileNamesAreRefusedByEveryFunctionThatTakesOne)
{
    set_string(data(TYPE_DATAGENERAL_1), B, "mine");
    scripts.scratch.write("Data/Worlds/x_1.png", "x");
    scripts.scratch.write("Data/Worlds/x.png", "x");
    // As Lua string literals. The empty name is refused as a file name, but
    // with a frame's "_1.png" or the ".png" after it, it names a plain file
    // in the folder.
    struct {
        const char *name;
        int refusals;
    } cases[] = {{"'../x'", 5}, {"'/etc/passwd'", 5}, {"'a\\\\..\\\\..\\\\b'", 5},
                 {"'C:x'", 5},  {"'a\\0b'", 5},       {"'..\\\\x'", 5},
                 {"''", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        const std::string n = c.name;
        EXPECT_EQ(returns("return describe(KS_findsprite(" + n +
                          ", true), KS_findsprite(" + n + ", false))"),
                  "false false");
        returns("KS_loadsprite(unit1, " + n + ", 0, false); KS_loadsprite(unit1, " + n +
                ", 0, true); KS_defaultsprite(unit1, 0, 0, " + n + ")");
        const std::string text = log.text();
        int refused = 0;
        for (size_t p = text.find("refused the name"); p != std::string::npos;
             p = text.find("refused the name", p + 1))
            refused++;
        EXPECT_EQ(refused, c.refusals) << text;
    }
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(Sprites, FindSpriteLooksInTheAskedFolderOnly)
{
    set_string(data(TYPE_DATAGENERAL_1), B, "mine");
    scripts.scratch.write("Data/Sprites/shared.png", "x");
    scripts.scratch.write("Data/Worlds/mine/Sprites/own.png", "x");
    scripts.scratch.write("Data/secret.png", "x");
    EXPECT_EQ(returns("return describe(KS_findsprite('own.png', false), "
                      "KS_findsprite('own.png', true))"),
              "true false");
    EXPECT_EQ(
        returns("return describe(KS_findsprite('shared.png', true), "
                "KS_findsprite('shared.png', false), KS_findsprite('shared', true))"),
        "true false false");
    // The file exists, but a name may not climb out of the folder.
    log.clear();
    EXPECT_EQ(returns("return describe(KS_findsprite('../secret.png', true), "
                      "KS_findsprite('..\\\\..\\\\secret.png', false), "
                      "KS_findsprite('/etc/passwd', true))"),
              "false false false");
    EXPECT_TRUE(log.contains("KS_findsprite: refused the name \"../secret.png\""))
        << log.text();
}

TEST_F(Sprites, LoadSpriteAsksTheCacheForThreeFramesOfTheChosenFolder)
{
    set_string(data(TYPE_DATAGENERAL_1), B, "mine");
    Active *unit = static_cast<Active *>(unit1);
    Image *before = anim_object000_3.items[0]->dirs[1]->frames[0];
    scripts.run(
        "KS_loadsprite(unit1, 'rock', 1, true); KS_loadsprite(unit1, 'stone', 1, false)"
        "; KS_defaultsprite(unit1, 1, 2, 'pebble'); KS_loadsprite(0, 'none', 1, false)");
    for (int k = 1; k <= 3; k++) {
        EXPECT_TRUE(requested("./Data\\Worlds\\mine\\Sprites\\rock_" + std::to_string(k) +
                              ".png"));
        EXPECT_TRUE(requested("./Data\\Sprites\\stone_" + std::to_string(k) + ".png"));
    }
    EXPECT_TRUE(requested("./Data\\Sprites\\pebble.png"));
    EXPECT_FALSE(requested("./Data\\Sprites\\none_1.png"));
    // Missing files leave the frames as they were.
    EXPECT_EQ(anim_object000_3.items[0]->dirs[1]->frames[0], before);
    (void)unit;

    // Hostile names reach no file and ask the cache for nothing.
    log.clear();
    scripts.run(
        "KS_loadsprite(unit1, '../../x', 0, false); KS_defaultsprite(unit1, 0, 0, "
        "'/etc/passwd'); KS_loadsprite(unit1, 'C:x', 0, true)");
    EXPECT_FALSE(requested("./Data\\Sprites\\../../x_1.png"));
    EXPECT_FALSE(requested("/etc/passwd.png"));
    EXPECT_TRUE(log.contains("KS_loadsprite: refused the name \"../../x_1.png\""))
        << log.text();
    EXPECT_TRUE(log.contains("KS_defaultsprite: refused")) << log.text();
    EXPECT_EQ(scripts.dialog_count(), 0);
}

// The pictures read from files share one budget of pixels held at a time,
// and a script's sprites count in it: eight of the largest picture fill it,
// a picture of one pixel more is refused from its header with one line and
// leaves its frame as it was, and a picture unloaded gives its pixels
// back. Refusals in a row log at most one line a second.
TEST_F(Sprites, SpritesShareOneBudgetOfPixelsHeld)
{
    Direction *d = anim_object000_3.items[0]->dirs[1];
    ASSERT_GE(d->frame_count, 3);
    struct Restore {
        Direction *d;
        Image *frames[3];
        ~Restore()
        {
            for (int k = 0; k < 3; k++)
                d->frames[k] = frames[k];
        }
    } restore{d, {d->frames[0], d->frames[1], d->frames[2]}};
    ASSERT_EQ(file_image_pixels(), 0u) << "a test before left pictures loaded";
    auto sprite = [&](const std::string &name, const std::string &png) {
        scripts.scratch.write("Data/Sprites/" + name + ".png", png);
        asked.push_back(convert_path("./Data\\Sprites\\" + name + ".png"));
        return asked.back();
    };
    const uint64_t largest = 2048 * 2048;
    const std::string square = pngfiles::black_png(2048, 2048);
    for (const char *name : {"big_1", "big_2", "big_3", "bigger_1", "bigger_2", "bigger_3",
                             "more_1", "flood_1", "flood_2", "flood_3"})
        sprite(name, square);
    sprite("more_2", pngfiles::black_png(16384, 256));
    const std::string more_3 = sprite("more_3", pngfiles::black_png(1, 1));
    for (const char *name : {"other_1", "other_2", "other_3"})
        sprite(name, pngfiles::black_png(1, 1));

    const auto start = std::chrono::steady_clock::now();
    // Three of the largest pictures take about a call's half second under
    // the sanitizers on a loaded machine: this test is about pixels, so the
    // scripts' bounds are off while it loads them.
    struct NoBudget {
        uint64_t limit = LuaObject::get_instruction_limit();
        NoBudget() { LuaObject::set_instruction_limit(0); }
        ~NoBudget() { LuaObject::set_instruction_limit(limit); }
    } no_budget;
    scripts.run("KS_loadsprite(unit1, 'big', 1, false)");
    scripts.run("KS_loadsprite(unit1, 'bigger', 1, false)");
    scripts.run("KS_loadsprite(unit1, 'more', 1, false)");
    EXPECT_EQ(file_image_pixels(), 8 * largest);
    EXPECT_EQ(d->frames[0]->width, 2048);
    EXPECT_EQ(d->frames[1]->width, 16384) << "the last to fit";
    EXPECT_EQ(d->frames[2]->width, 2048) << "kept when the next was refused";
    const std::string refusal = "Could not load image \"" + more_3 +
                                "\": its 1x1 pixels would take the pictures read from "
                                "files past 33554432 pixels (33554432 held)\n";
    EXPECT_TRUE(log.contains(refusal)) << log.text();

    unload_image_cache(asked[0]);
    EXPECT_EQ(file_image_pixels(), 7 * largest);
    scripts.run("KS_loadsprite(unit1, 'other', 1, false)");
    EXPECT_EQ(file_image_pixels(), 7 * largest + 3);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(d->frames[k]->width, 1) << k;

    // Each name is refused once and then remembered, so every pass asks
    // for new ones: the same files under other spellings of the folder.
    scripts.run("for i = 1, 100 do KS_loadsprite(unit1, string.rep('./', i) .. 'flood', 1, "
                "false) end");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string text = log.text();
    int lines = 0;
    for (size_t p = text.find("would take the pictures"); p != std::string::npos;
         p = text.find("would take the pictures", p + 1))
        lines++;
    // Ten lines of a kind a second at most.
    EXPECT_LE(lines, 10 * (1 + int(seconds))) << text;
    EXPECT_EQ(file_image_pixels(), 7 * largest + 3);
}

TEST_F(Sprites, ChangeSpriteLeavesTheNameToTheTileChangeLoop)
{
    // The request holds the name as given; the loop that reads it resolves
    // it through the same folders and guard.
    set_string(data(TYPE_DATAGENERAL_1), B, "mine");
    scripts.run("KS_changesprite(unit1, 'rock', true)");
    EXPECT_EQ(string(data(TYPE_DATAEDITOR_194), H), "rock");
}

using DataPlanes = ObjectScene;

TEST_F(DataPlanes, BytesAreWrittenToTheCurrentLayerAndReadBackSigned)
{
    TileMap *map = static_cast<TileMap *>(data(TYPE_TILEMAP_0));
    map->delete_all_layers();
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(map->add_layer(4, 3));
        if (i != 1)
            map->add_sublayer();
    }
    struct {
        const char *code;
        const char *result;
    } cases[] = {
        {"KS_setsublayer('unused', 1, 2, 2, 200); return describe(KS_getsublayer(2, 1, "
         "2))",
         "-56"},
        {"KS_sublayer(nil, 3, 0, 7); return describe(KS_getsublayer(2, 3, 0))", "7"},
        {"return describe(KS_getsublayer(0, 3, 0))", "0"},
        {"KS_setsublayer(0, 0, 0, 0, 300); return describe(KS_getsublayer(0, 0, 0))",
         "44"},
        {"KS_sublayer(0, 4, 0, 9); KS_sublayer(0, 0, 3, 9); "
         "return describe(KS_getsublayer(0, 3, 2), KS_getsublayer(0, 0, 2))",
         "0 0"},
        {"KS_setsublayer(0, 0, 0, 1, 5); return describe(KS_getsublayer(1, 0, 0))", "0"},
        {"KS_setsublayer(0, 0, 0, 9, 5); KS_sublayer(0, 1, 1, 6); "
         "return describe(KS_getsublayer(9, 0, 0), KS_getsublayer(0, 1, 1), "
         "KS_getsublayer(2, 1, 1), KS_getsublayer(-1, 0, 0))",
         "0 0 0 0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(returns(c.code), c.result) << c.code;
    EXPECT_EQ(scripts.dialog_count(), 0);
    map->delete_all_layers();
}

} // namespace
