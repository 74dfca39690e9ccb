// Written by hand: the effect budget, the most effect objects (qualifier 3)
// there may be at once. Whatever a script asks for (a particle, a burst of
// them, a loop by name that makes effects) is made only while there are
// fewer, so no count a script passes can stall a tick or fill memory.
#ifndef WUVOLO_SHEET_EFFECTBUDGET_H
#define WUVOLO_SHEET_EFFECTBUDGET_H

#include "generated/frame1_1.h"

namespace effects
{

constexpr int BUDGET = 1500;

// The effect objects, counted by their lists' lengths, at most BUDGET.
// Objects destroyed this tick still count until the clean-up takes them out.
int count(Frames *f);

// How many more the budget has room for.
inline int room(Frames *f)
{
    return BUDGET - count(f);
}

} // namespace effects

#endif
