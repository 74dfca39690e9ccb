// Written by hand: what the list menus' searches share. A key typed in a
// list menu is offered to the scripts, whose verdict opens the name dialog
// with the menu's search text.
#ifndef WUVOLO_SHEET_SEARCH_H
#define WUVOLO_SHEET_SEARCH_H

#include "generated/frame1_1.h"

namespace sheet
{

// Hands the key that went down this tick to "editor_testforsearch", keeps
// its verdict in value M of DataVars_55 and runs "testforsearch" once.
void offer_typed_key(Frames *f);

} // namespace sheet

#endif
