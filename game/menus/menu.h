// Written by hand: what the menu events share: a number pushed to a script
// as an integer when it is whole, the effect volume, and the random click
// that a cursor move or a hover plays.
#ifndef WUVOLO_SHEET_MENU_H
#define WUVOLO_SHEET_MENU_H

class FrameObject;
class Frames;

namespace sheet
{

void push_number(double v);
// The sound volume of DataGeneral3_225, as an int.
int sound_volume(Frames *f);
// "click_1" to "click_5", drawn from the shared seed.
void play_cross_click(Frames *f);
// The level list's question whether to delete the level of a button.
void ask_to_delete_level(Frames *f, FrameObject *button);

// A reselect name waiting (cursor mode 1, no editor tutorial) is handed to
// the scripts, which put the cursor's cell on that button, and dropped. The
// position request takes it first, so a menu opened earlier in the tick is
// asked about once, at the cell it starts on, and a key pressed after that
// is never undone by a late reselect.
void take_reselect(Frames *f);

// Once a tick: the full-screen setting and its caption take the window's
// state, and a refused full screen says so on screen.
void follow_window(Frames *f);

} // namespace sheet

#endif
