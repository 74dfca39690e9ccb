// Written by hand: where the player's progress lives, the global save file
// and the three slot files of the per-user data folder.
#ifndef WUVOLO_SHEET_SAVESLOTS_H
#define WUVOLO_SHEET_SAVESLOTS_H

#include <string>

namespace sheet
{

// The global save file: which slot was used last and the first-run marks.
std::string global_save_path();
// The file of a slot: the slot number as the sheet writes numbers, then
// "tu.vo" ("0tu.vo" to "2tu.vo").
std::string slot_save_path(double slot);

} // namespace sheet

#endif
