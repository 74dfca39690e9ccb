/*
 * Covers the 854 by 480 view with the given colour, either by setting its opacity or by closing
 * two panels in from the sides.
 */
#include "transition.h"

#include "saturate.h"

#include <algorithm>

namespace Transition
{
void draw(int type, float value, BaseColor color)
{
    if (type == FADE) {
        color.a = saturate_cast<uint8_t>(value * 255.0f);
        Render::draw_tex(0.0f, 0.0f, 854.0f, 480.0f, color, Render::white_tex);
    } else if (type == DOOR) {
        // Beyond the screen a wider door looks the same.
        int w = std::clamp(saturate_cast<int>(value * 427.0f), -1000000, 1000000);
        // At value 1, w is 427, half the width, so the panels meet.
        Render::draw_tex(0.0f, 0.0f, float(w), 480.0f, color, Render::white_tex);
        Render::draw_tex(float(854 - w), 0.0f, 854.0f, 480.0f, color, Render::white_tex);
    }
}
} // namespace Transition
