// Written by hand: the one cap on the counts a level file claims.
#ifndef WUVOLO_SHEET_LEVELFILE_H
#define WUVOLO_SHEET_LEVELFILE_H

#include <string>

class INI;
class TileMap;

// The number of entries of a group that a count key claims, capped by the
// items the group holds and by most, what the level can show of them
// (logged in one line, naming what, when it claims more); a claim of 0 or
// less, or no file, is returned as it is.
int entry_count(INI *ini, const char *group, int claimed, int most, const char *what);

// The most icons, paths or specials a level's map can show: one on each
// cell of each of its layers (the cells of layer 0, as every walk of the
// map takes them); for a level without a map, those of the largest room
// the editor makes.
int map_cells(TileMap *map);

// The largest room the editor makes.
constexpr int LARGEST_ROOM_WIDTH = 70, LARGEST_ROOM_HEIGHT = 40, LARGEST_ROOM_LAYERS = 3;

// The largest map the game opens, in play and in the editor: 320 cells a
// side, which fit the frame's 480 rows at the least zoom. A larger one is
// refused, never built.
constexpr int LARGEST_MAP_SIDE = 320;

// True when a layer of the map just read from path is wider or taller than
// LARGEST_MAP_SIDE: the map is then emptied (no layers) and one line logged.
// A refused map's word to the player is "maptoolarge" of the language file.
bool refuse_large_map(TileMap *map, const std::string &path);

// Background images are the directions of one object, which has 32.
constexpr int MOST_BACKGROUND_IMAGES = 32;

#endif
