// Written by hand: the script-callable functions that spell interface text
// one letter object at a time (optionally owned by a button), build the
// credits roll's letters, move and retire the ending's credit lines, and
// clear or hide letters, button icons and custom texts by name or by owner.
// Letters and icons are named by string 1, custom texts by string 2.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"
#include "stringcommon.h"

#include <cmath>
#include <string>

using namespace sheet;

namespace
{

// Every living instance of type whose string letter is text.
template <class Act>
void each_named(Frames *f, int type, Letter letter, const std::string &text, Act act)
{
    // The match is exact, so an empty text picks the instances whose string is empty.
    each_alive(
        f, type, [&](FrameObject *o) { return str(o, letter) == text; }, act);
}

void destroy(FrameObject *obj)
{
    obj->destroy();
}

// Timed messages go whatever name a clear asks for.
const std::string timed_message = "timedmessage";

// Draws a whole number and scales it down, so -20 and 20 give steps of 0.01 between -0.2 and 0.2.
double hundredths(int from, int to)
{
    return MTRandom::get_int(from, to) * 0.01;
}

// A credit-line step given as text; an empty text moves nothing.
double step(const std::string &text)
{
    return fast_atof(text.data(), text.data() + text.size());
}

} // namespace

void Frames::KS_letter_groups()
{
    const double owner_value = LuaObject::get_int(2);
    FrameObject *owner = nullptr;
    // Both 0 and -1 mean a letter without an owner. Any other value must refer to a living object,
    // or the call ends with no letter made and nothing returned.
    if (owner_value != 0.0 && owner_value != -1.0) {
        owner = referred(owner_value);
        if (!alive(owner))
            return;
    }
    // The remaining arguments are read before the letter is added, so a bad one cannot leave a
    // half-made letter in the frame.
    const double glyph = LuaObject::get_int(1);
    const std::string name = LuaObject::get_str(3);
    const double x = LuaObject::get_int(4), y = LuaObject::get_int(5);
    const double layer = LuaObject::get_int(6);
    const bool marked = LuaObject::get_bool(7) == 1;

    Active *letter = static_cast<Active *>(add_object(create_letter_49(52, -59), 2));
    select_only(instances[TYPE_LETTER_49], letter);
    // Kept exactly as the script gave it, 0 or -1 included, because KS_buttonletterclear finds
    // letters by this value.
    set_value(letter, A, owner_value);
    set_string(letter, A, name);
    // Relative to the owner's frame position; D and E keep what was given.
    const double ox = owner != nullptr ? frame_x(owner) : 0.0;
    const double oy = owner != nullptr ? frame_y(owner) : 0.0;
    letter->set_x(to_int(x + ox));
    letter->set_y(to_int(y + oy));
    set_value(letter, D, x);
    set_value(letter, E, y);
    // Script layers are one higher than the object's own: 3 becomes 2.
    letter->set_layer(to_int(layer - 1.0));
    set_value(letter, B, glyph);
    letter->force_frame(to_int(glyph));
    // Read back from the object, so this has to follow set_x and set_y. With an owner at 100 and x
    // 12, D holds 12 while the letter is placed at 112.
    set_value(letter, F, frame_x(letter));
    set_value(letter, G, frame_y(letter));
    set_value(letter, H, marked ? 1.0 : 0.0);
    // The stored value is an addition to normal size: 0 gives scale 1, 0.5 gives 1.5.
    letter->set_scale(float(last_value(this, TYPE_DATAGENERAL5_348, J) + 1.0), 0);
    LuaObject::push_int_return(handle(letter));
}

void Frames::KS_letterclear_groups()
{
    const std::string name = LuaObject::get_str(1);
    each_named(this, TYPE_LETTER_49, A, name, destroy);
    each_named(this, TYPE_EDITOREBUTTONICON_345, A, name, destroy);
    each_named(this, TYPE_HUDCUSTOMTEXT_319, B, name, destroy);
    // These two passes run on every call, even when no object has the requested name. Button icons
    // are left out of them.
    each_named(this, TYPE_HUDCUSTOMTEXT_319, B, timed_message, destroy);
    each_named(this, TYPE_LETTER_49, A, timed_message, destroy);
}

void Frames::KS_letterhide_groups()
{
    const std::string name = LuaObject::get_str(1);
    const double state = LuaObject::get_int(2);
    // A state other than 0 or 1 changes nothing.
    if (state != 0.0 && state != 1.0)
        return;
    const bool show = state == 1.0;
    each_named(this, TYPE_LETTER_49, A, name, [&](FrameObject *o) { o->set_visible(show); });
    // Custom texts draw themselves; C tells them whether to.
    each_named(this, TYPE_HUDCUSTOMTEXT_319, B, name,
               [&](FrameObject *o) { val(o, C) = show ? 0.0 : 1.0; });
    each_named(this, TYPE_EDITOREBUTTONICON_345, A, name,
               [&](FrameObject *o) { o->set_visible(show); });
}

void Frames::KS_buttonletterclear_groups()
{
    const double owner = LuaObject::get_int(1);
    each_holding(this, TYPE_LETTER_49, A, owner, destroy);
    each_holding(this, TYPE_EDITOREBUTTONICON_345, A, owner, destroy);
    each_holding(this, TYPE_HUDCUSTOMTEXT_319, A, owner, destroy);
}

void Frames::KS_creditsletter_groups()
{
    const double kind = LuaObject::get_int(5);
    // Zero and negative kinds count as plain too. A kind above 1 that is not exactly 2, 3 or 4
    // ends the call before a letter is made or a handle returned.
    const bool plain = kind <= 1.0;
    if (!plain && kind != 2.0 && kind != 3.0 && kind != 4.0)
        return;
    const double glyph = LuaObject::get_int(1);
    const double x = LuaObject::get_int(2), y = LuaObject::get_int(3);
    const double layer = LuaObject::get_int(4);
    const double index = LuaObject::get_int(6);
    const std::string name = LuaObject::get_str(7);

    Active *letter = static_cast<Active *>(add_object(create_levelintrotext_256(7, -93), 0));
    select_only(instances[TYPE_LEVELINTROTEXT_256], letter);
    set_value(letter, A, plain ? 1.0 : -1.0);
    letter->set_layer(to_int(layer - 2.0));
    set_value(letter, D, x);
    set_value(letter, E, y);
    letter->force_frame(to_int(glyph));
    if (plain) {
        set_value(letter, C, -7.0);
        set_value(letter, H, 1.0);
        set_value(letter, F, 0.85);
    } else {
        set_value(letter, F, 1.0);
    }
    set_value(letter, J, kind);
    if (kind == 4.0)
        set_value(letter, I, 260.0);
    set_string(letter, A, name);
    // Pushed before the branches because the plain kind leaves early; the code below goes on
    // setting up the same letter.
    LuaObject::push_int_return(handle(letter));

    const int quality = scale_quality(this);
    if (plain) {
        // Two separate draws, taken in a fixed order, give a difference from -0.5 to 0.5 that
        // falls near 0 more often than near the ends. Draws of 40 and 10 give 0.3.
        const int r1 = MTRandom::get_int(0, 50);
        const int r2 = MTRandom::get_int(0, 50);
        set_value(letter, I, (r1 - r2) * 0.01);
        letter->set_scale(0.01f, quality);
        return;
    }
    if (kind == 4.0) {
        // Grows more negative with the index: 0 gives -2, 2 gives -8. Kinds 2 and 3 use steps of 5
        // instead, so there 2 gives -12.
        set_value(letter, G, index * -3.0 - 2.0);
        letter->set_scale(0.01f, quality);
        // cos and sin of a right angle in radians are not exactly 0; the
        // letters that start there must not drift sideways.
        const double degrees = index * 30.0;
        const double radians = degrees * (3.14159265358979323846 / 180.0);
        const double c = degrees == 90.0 || degrees == 270.0 ? 0.0 : std::cos(radians);
        const double s = degrees == 180.0 ? 0.0 : std::sin(radians);
        // B and C form a step of length 0.2 whose angle advances 30 degrees per index. Index 0
        // gives B 0.2 and C zero; index 3, at 90 degrees, gives B 0 and C -0.2.
        set_value(letter, B, 0.2 * c);
        set_value(letter, C, -0.2 * s);
    } else {
        // Kind 2 scatters B and C within 0.2 either way, kind 3 within 0.8.
        const int spread = kind == 2.0 ? 20 : 80;
        set_value(letter, G, index * -5.0 - 2.0);
        letter->set_scale(0.01f, quality);
        set_value(letter, B, hundredths(-spread, spread));
        set_value(letter, C, hundredths(-spread, spread));
    }
    // A second copy of the starting position, which plain letters do not get because they have
    // already returned.
    set_value(letter, M, value(letter, D));
    set_value(letter, N, value(letter, E));
}

void Frames::KS_creditsletterclear_groups()
{
    const std::string name = LuaObject::get_str(1);
    each_named(this, TYPE_LEVELINTROTEXT_256, A, name, destroy);
}

void Frames::KS_hack_movecredit_groups()
{
    const std::string name = LuaObject::get_str(1);
    // Steps arrive as text and are scaled by 96, so "0.5" moves a line by 48.
    const double dx = step(LuaObject::get_str(2)) * 96.0;
    const double dy = step(LuaObject::get_str(3)) * 96.0;
    bool any = false;
    each_named(this, TYPE_ENDINGCREDITS_286, B, name, [&](FrameObject *line) {
        any = true;
        val(line, O) += dx;
        val(line, P) += dy;
        // Halved on every call, even when both steps are empty: 4 becomes 2, then 1 on the next
        // call.
        val(line, B) /= 2.0;
        val(line, C) /= 2.0;
    });
    if (!any)
        return;
    // Read only once a line has matched. A direction of -1 or less keeps the lines' present
    // direction.
    const double direction = LuaObject::get_int(4);
    if (direction > -1.0)
        each_named(this, TYPE_ENDINGCREDITS_286, B, name,
                   [&](FrameObject *line) { line->set_direction(to_int(direction), true); });
}

void Frames::KS_hack_removecredit_groups()
{
    const std::string name = LuaObject::get_str(1);
    // The line is not destroyed here, only given a new value A, so it can still be found by name
    // after this call.
    each_named(this, TYPE_ENDINGCREDITS_286, B, name,
               [](FrameObject *line) { val(line, A) = 4.0; });
}

void Frames::KS_credits_groups()
{
    // Outside play the call does nothing and the argument is not read.
    if (!group_play)
        return;
    set_value(last(this, TYPE_DATAENDING_253), K, LuaObject::get_int(1));
}
