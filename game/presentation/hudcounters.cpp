// Written by hand: the bodies of the HUD counter loops. A counter owns three
// digit sprites (ones, tens, hundreds) that hold its handle in their value A;
// the bodies make them, place them and pick their images every tick with
// leading zeros hidden, and destroy them with their counter.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "objects/active.h"
#include "saturate.h"

#include <cmath>

using namespace sheet;

namespace
{

// Alterable flag 1 of a counter: its digits exist.
constexpr int HAS_DIGITS = 1;

template <class Act> void each_digit(Frames *f, FrameObject *counter, Act act)
{
    each_part(f, TYPE_HUDCOUNTER_285, A, counter, act);
}

// Makes a digit in front on layer 1, the only selected one of its type.
void make_digit(Frames *f, FrameObject *counter, double place, double place_value)
{
    FrameObject *digit = f->add_object(create_hudcounter_285(38, -129), 1);
    ObjectList &list = f->instances[TYPE_HUDCOUNTER_285];
    list.items[0].next = digit->list_index;
    list.items[digit->list_index].next = 0;
    set_value(digit, A, handle(counter));
    set_value(digit, C, place);
    set_value(digit, D, place_value);
    set_value(digit, E, 10.0);
}

// Where the digits stand, what they show and, in mode 1, which show.
void render(Frames *f, FrameObject *counter)
{
    FrameObject *slash = last(f, TYPE_HUDPRIZECOUNTSLASH_217);
    // Without the slash, its values at creation: the digits at the counter's
    // own height.
    const double slash_a = slash != nullptr ? value(slash, A) : 1.0;
    const double slash_b = slash != nullptr ? value(slash, B) : 1.0;
    const double number = value(counter, A);
    const double mode = value(counter, E);
    const int right = counter->get_box_index(2);
    const int top = frame_y(counter);
    each_digit(f, counter, [&](FrameObject *digit) {
        digit->set_x(
            saturate_cast<int>(value(digit, C) * -8.0 * value(digit, F) + (right - 4)));
        digit->set_y(saturate_cast<int>((slash_b - 1.0) * -28.0 + top * slash_a));
        const double base = value(digit, E), place = value(digit, D);
        const double shows = base == 0.0 || place == 0.0
                                 ? 0.0
                                 : std::fmod(std::floor(number / place), base);
        set_value(digit, B, shows);
        static_cast<Active *>(digit)->force_frame(saturate_cast<int>(shows));
    });
    if (mode == 1.0) {
        each_digit(f, counter, [](FrameObject *digit) {
            if (value(digit, B) > 0.0 && !shown(digit))
                digit->set_visible(true);
        });
        // The ones digit always shows.
        each_digit(f, counter, [](FrameObject *digit) {
            if (value(digit, B) == 0.0 && value(digit, C) == 0.0 && !shown(digit))
                digit->set_visible(true);
        });
        // Zeros: compared once against the first zero digit, the highest
        // placed one, as the digits were made ones first.
        FrameObject *first_zero = nullptr;
        each_digit(f, counter, [&](FrameObject *digit) {
            if (value(digit, B) == 0.0 && first_zero == nullptr)
                first_zero = digit;
        });
        if (first_zero != nullptr && number >= value(first_zero, D)) {
            each_digit(f, counter, [](FrameObject *digit) {
                if (value(digit, B) == 0.0 && value(digit, C) > 0.0 && !shown(digit))
                    digit->set_visible(true);
            });
        }
        first_zero = nullptr;
        each_digit(f, counter, [&](FrameObject *digit) {
            if (value(digit, B) == 0.0 && first_zero == nullptr)
                first_zero = digit;
        });
        if (first_zero != nullptr && value(first_zero, D) > number) {
            each_digit(f, counter, [](FrameObject *digit) {
                if (value(digit, B) == 0.0 && value(digit, C) > 0.0 && shown(digit))
                    digit->set_visible(false);
            });
        }
    }
    if (mode == 0.0) {
        each_digit(f, counter, [](FrameObject *digit) {
            if (shown(digit))
                digit->set_visible(false);
        });
    }
}

} // namespace

void Frames::foreach_createcounter_32828_2_0()
{
    FrameObject *counter = foreach_instance_createcounter;
    set_flag(counter, HAS_DIGITS, true);
    make_digit(this, counter, 0.0, 1.0);
    make_digit(this, counter, 1.0, 10.0);
    make_digit(this, counter, 2.0, 100.0);
}

void Frames::foreach_rendercounter_32828_2_0()
{
    render(this, foreach_instance_rendercounter);
}

void Frames::foreach_removecounter_32828_2_0()
{
    FrameObject *counter = foreach_instance_removecounter;
    each_digit(this, counter, [](FrameObject *digit) { digit->destroy(); });
    counter->destroy();
}
