// Written by hand: what the flower events hand the "doflower" walk. Before
// the walk the petals are gathered by centre in one pass, so each centre's
// turn meets only its own petals instead of walking them all.
#ifndef WUVOLO_SHEET_ORBITS_H
#define WUVOLO_SHEET_ORBITS_H

#include "generated/frame1_1.h"

namespace orbits
{

// Gathers the living petals of the selected flower centres, each centre's in
// the order a walk of every petal meets them (newest first), and leaves
// every petal selected as such a walk does. Allocates only while the lists
// grow.
void gather_petals(Frames *f);
// The walk is over: the bodies walk the petals themselves again.
void drop_petals();

} // namespace orbits

#endif
