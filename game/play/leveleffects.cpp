// Written by hand: the loop bodies of level play that change the look of
// many objects at once: effect objects go with their hidden units, units
// take their distortion parameters from a text and their tint from the
// palette. All of them act only while the play group is on.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "objects/active.h"
#include "objects/stringparser.h"
#include "shaderparams.h"
#include "stringcommon.h"

#include <algorithm>

using namespace sheet;

namespace
{

const int UNITS = 0;

// Piece n of the parser's text as a number; an empty piece reads as 0.
double number(StringParser *parser, int n)
{
    const std::string &piece = parser->get_element(n);
    return fast_atof(piece.data(), piece.data() + piece.size());
}

// The parameter names of the distortion shader, in the order of the text.
const char *const DISTORTION[8] = {"w1", "w2", "h1", "h2", "wc1", "wc2", "hc1", "hc2"};

} // namespace

void Frames::foreach_particles_visible_32774_2_0()
{
    FrameObject *effect = foreach_instance_particles_visible;
    if (group_play)
        set_flag(effect, 15, true);
    if (!group_play)
        return;
    FrameObject *unit = listed_owner_in_qualifier(val(effect, W), UNITS);
    if (unit == nullptr || shown(unit))
        return;
    effect->set_visible(false);
    effect->destroy();
}

void Frames::foreach_funnyupdate_32768_2_0()
{
    FrameObject *unit = foreach_instance_funnyupdate;
    StringParser *parser = comma_parser(this);
    if (!group_play || parser == nullptr)
        return;
    parser->set(str(unit, F));
    if (unit->shader_parameters == nullptr)
        unit->shader_parameters = ShaderParameters::create();
    for (int n = 1; n <= 8; n++)
        unit->shader_parameters->set(DISTORTION[n - 1], number(parser, n));
}

void Frames::foreach_funnycolours_32768_2_0()
{
    FrameObject *unit = foreach_instance_funnycolours;
    StringParser *parser = comma_parser(this);
    // A NaN on either side counts as different.
    if (!group_play || parser == nullptr || val(unit, U) == value(this, TYPE_DATASPRITE_252, R))
        return;
    parser->set(str(unit, I));
    auto *palette = static_cast<Active *>(instances[TYPE_DATACOLOURS_74].back);
    const int px = to_int(number(parser, 1)), py = to_int(number(parser, 2));
    const uint32_t c = palette != nullptr ? palette->get_color(px, py) : 0;
    const double darken = number(parser, 3);
    int rgb = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double channel = std::max(0.0, double((c >> shift) & 0xFF) - darken);
        rgb |= (to_int(channel) & 0xFF) << shift;
    }
    unit->set_blend_color(rgb);
}
