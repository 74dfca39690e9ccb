// Written by hand: the editor's way into a test play, shared by the
// canvas's "test" button and pad input and the F3 key.
#ifndef WUVOLO_SHEET_TESTPLAY_H
#define WUVOLO_SHEET_TESTPLAY_H

class Frames;

namespace sheet
{

// Saves the level to the temporary files and switches to its test play;
// when the copy could not be written the editor keeps its level and no
// test starts. clear_moves also clears the game's held move inputs.
void start_test_play(Frames *f, bool clear_moves);

// Saves the level to the temporary files for a test; when they could not
// be written the editor keeps its level, the player is told and false is
// returned.
bool save_for_test(Frames *f);

// Whether the last save of the temporary copy wrote it whole.
bool last_tempsave_written();

} // namespace sheet

#endif
