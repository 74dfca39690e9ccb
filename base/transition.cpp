#include "transition.h"

namespace Transition
{
void draw(int type, float value, BaseColor color)
{
    if (type == FADE) {
        // Clamped in float so that a wild value cannot overflow the int.
        float a = value * 255.0f;
        color.a = a >= 255.0f ? 255 : (a > 0.0f ? uint8_t(int(a)) : 0);
        Render::draw_tex(0.0f, 0.0f, 854.0f, 480.0f, color, Render::white_tex);
    } else if (type == DOOR) {
        float fw = value * 427.0f;
        int w = fw > 1e6f ? 1000000 : (fw < -1e6f ? -1000000 : int(fw));
        Render::draw_tex(0.0f, 0.0f, float(w), 480.0f, color, Render::white_tex);
        Render::draw_tex(float(854 - w), 0.0f, 854.0f, 480.0f, color, Render::white_tex);
    }
}
} // namespace Transition
