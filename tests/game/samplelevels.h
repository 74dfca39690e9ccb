// The sample's puzzles as the tests play them.
#ifndef WUVOLO_SAMPLELEVELS_H
#define WUVOLO_SAMPLELEVELS_H

#include <vector>

namespace sample_game
{

// A move list that wins each puzzle of the sample, with the end state it
// leaves: the player's cell, the blocks still standing and the holes
// filled.
struct LevelRun {
    const char *level;
    std::vector<const char *> moves;
    int player_x, player_y;
    int blocks, filled;
};

inline const LevelRun level_runs[] = {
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

// The rules' cases on the fourth puzzle, each played from its start (the
// player on 1,2, the block on 3,2, holes down column 5): the player's cell,
// the blocks, filled and open holes after the moves, and the block's cell
// ("" for none).
struct PushRow {
    const char *what;
    std::vector<const char *> moves;
    const char *cell;
    int blocks, filled, holes;
    const char *block;
};

inline const PushRow push_rows[] = {
    {"the player pushes the block a cell", {"right", "right"}, "3,2", 1, 0, 3, "4,2"},
    {"an open hole stops the player", {"up", "right", "right", "right"}, "4,1", 1, 0, 3, "3,2"},
    {"the block fills the hole; the player walks on it", {"right", "right", "right", "right"},
     "5,2", 0, 1, 2, ""},
    // The block at 3,2 pushed up to the inner edge, row 1, then again.
    {"a block stops at the edge", {"down", "right", "right", "up", "up"}, "3,2", 1, 0, 3, "3,1"},
};

} // namespace sample_game

#endif
