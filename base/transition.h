// Whole-view screen transitions drawn over the picture: a fade or a door.
#ifndef QUILLRUN_TRANSITION_H
#define QUILLRUN_TRANSITION_H

#include "render.h"

namespace Transition
{
enum Type
{
    FADE = 0,
    DOOR = 1
};

// value: 0 at the start, 1 when the view is covered. Other types draw nothing.
void draw(int type, float value, BaseColor color);
} // namespace Transition

#endif
