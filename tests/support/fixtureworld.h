// The fixture world of the game-flow tests: the main world "tuvo" with its
// world file, the map level "106level" (one icon entering "1level") and a
// small puzzle level "1level" of 8 x 6 cells in three layers with a data
// plane, a palette and one sprite in the world's sprite folder. What each
// tile becomes is up to the recording script's "loadtile" answer, as in
// the real game, so a test decides which units the level holds.
#ifndef WUVOLO_FIXTUREWORLD_H
#define WUVOLO_FIXTUREWORLD_H

#include "support/levelfiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fixtureworld
{

constexpr const char *WORLD = "tuvo";
constexpr const char *MAP = "106level";
constexpr const char *LEVEL = "1level";
constexpr int LEVEL_WIDTH = 8;
constexpr int LEVEL_HEIGHT = 6;
// The sprite in "Data/Worlds/tuvo/Sprites/", 24 x 24 of one colour.
constexpr const char *SPRITE = "fixture_0_1.png";
constexpr uint32_t SPRITE_COLOUR = 0xff3070c0;
// Palette "fixture.png" (7 x 5 cells): cell (x, y) is 0xff000000 + x * 0x10 +
// y * 0x1000, so every cell differs and its coordinates read back.
constexpr int PALETTE_W = 7;
constexpr int PALETTE_H = 5;
inline uint32_t palette_cell(int x, int y)
{
    return 0xff000000u + uint32_t(x) * 0x10u + uint32_t(y) * 0x1000u;
}

// The map level's data file: a map (leveltype 1) with one icon at cell
// (3, 2) entering LEVEL.
inline levelfiles::LevelData map_data()
{
    levelfiles::LevelData d;
    d.set("general", "name", "fixture map")
        .set("general", "palette", "fixture.png")
        .set("general", "paletteroot", 0)
        .set("general", "leveltype", 1)
        .set("general", "unlockcount", 1)
        .set("general", "levels", 1)
        .set("general", "paths", 0)
        .set("general", "specials", 0);
    d.entry("levels", 0, "X", 3)
        .entry("levels", 0, "Y", 2)
        .entry("levels", 0, "Z", 0)
        .entry("levels", 0, "dir", 0)
        .entry("levels", 0, "state", 2)
        .entry("levels", 0, "number", 1)
        .entry("levels", 0, "style", 0)
        .entry("levels", 0, "file", LEVEL)
        .entry("levels", 0, "name", "fixture level")
        .entry("levels", 0, "colour", "2,2")
        .entry("levels", 0, "clearcolour", "1,3");
    return d;
}

// The puzzle level's data file.
inline levelfiles::LevelData level_data()
{
    levelfiles::LevelData d;
    d.set("general", "name", "fixture level")
        .set("general", "author", "")
        .set("general", "subtitle", "")
        .set("general", "palette", "fixture.png")
        .set("general", "paletteroot", 0)
        .set("general", "leveltype", 0)
        .set("general", "customparent", MAP)
        .set("general", "levels", 0)
        .set("general", "paths", 0)
        .set("general", "specials", 0);
    return d;
}

// The puzzle level's three layers: the edge ring left empty (the walk makes
// it edge), tiles at (2, 2) and (5, 3) on layer 0 with data bytes 1 and 2, a
// tile at (4, 4) on layer 1, layer 2 empty.
inline std::vector<levelfiles::MapLayer> level_layers()
{
    auto layers = levelfiles::room(LEVEL_WIDTH, LEVEL_HEIGHT);
    layers[0].tile(2, 2, 1, 0).byte(2, 2, 1);
    layers[0].tile(5, 3, 2, 0).byte(5, 3, 2);
    layers[1].tile(4, 4, 3, 0);
    return layers;
}

// Writes the whole world below the data folder of files, as the folder of
// world name (the main world WORLD, or a copy of it under another name).
inline void write_as(const levelfiles::LevelWriter &files, const std::string &name)
{
    levelfiles::LevelData world;
    world.set("general", "name", "fixture world")
        .set("general", "author", "tests")
        .set("general", "firstlevel", MAP)
        .set("general", "start", MAP)
        .set("general", "mods", 0);
    files.raw("Data/Worlds/" + name + "/world_data.txt", world.text());
    INI::reset_cache("./Data\\Worlds\\" + name + "\\world_data.txt");
    files.level(name, MAP, map_data(), levelfiles::room(12, 8));
    files.level(name, LEVEL, level_data(), level_layers());
    for (const std::string &folder :
         std::vector<std::string>{"Data/Palettes/", "Data/Worlds/" + name + "/Palettes/"}) {
        files.palette(folder + "fixture.png", PALETTE_W, PALETTE_H, palette_cell);
        files.palette(folder + "default.png", PALETTE_W, PALETTE_H, palette_cell);
    }
    files.palette("Data/Worlds/" + name + "/Sprites/" + SPRITE, 24, 24,
                  [](int, int) { return SPRITE_COLOUR; });
}

inline void write(const levelfiles::LevelWriter &files)
{
    write_as(files, WORLD);
}

} // namespace fixtureworld

#endif
