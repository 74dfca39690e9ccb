// Written by hand: where the player's progress lives, the global save file
// and the three slot files of the per-user data folder. Both are INI text
// read and written through the save INI object only.
//
// The global file has the group "tuvo" with "lastslot" (the slot chosen
// last), "firsttime" (1 once the opening was seen) and "0level"; "tuvo_m"
// holds the other flavour's "firsttime".
//
// A slot file keeps each world under the world's folder name ("levels" for
// the custom levels): the state of each level by its name (3 won, 0
// erased), "<level>_intro", "intro", "leveltree" and "leveltree_id" (comma
// lists from the world's root map to the current level), "levelsurrounds",
// "Previous", "time" and "time_frames" (seconds, and ticks 0 to 59 beyond
// them), "end", "done" and the map paths "<level>,<x>,<y>". Beside it lie
// "<world>_prize", "_clears", "_complete" and "_bonus" (per map area or
// level, with a "total"), the conversion and single-level records, and
// "levels_won", the ring of won shared levels. "0level" of the main world
// above 0 means the slot was started. Everything else there is the
// scripts', stored unchanged.
#ifndef WUVOLO_SHEET_SAVESLOTS_H
#define WUVOLO_SHEET_SAVESLOTS_H

#include <string>

class Frames;

namespace sheet
{

// Whether the level being played is the editor's (a test play, or the play
// a level needs before its upload): such a play is no game of the player's
// and writes nothing into the save files.
bool editor_play(Frames *f);

// The global save file: which slot was used last and the first-run marks.
std::string global_save_path();
// The file of a slot: the slot number as the sheet writes numbers, then
// "tu.vo" ("0tu.vo" to "2tu.vo").
std::string slot_save_path(double slot);

} // namespace sheet

#endif
