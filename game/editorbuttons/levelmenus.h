// Written by hand: what the menus over the canvas share with the level's
// own menu buttons.
#ifndef WUVOLO_SHEET_LEVELMENUS_H
#define WUVOLO_SHEET_LEVELMENUS_H

#include "generated/frame1_1.h"

class FrameObject;

namespace sheet
{

// Puts cur's cell values B and C on the canvas cell under the mouse,
// unzoomed; both 0 for a cell size of 0.
void mouse_cell(Frames *f, FrameObject *cur);

} // namespace sheet

#endif
