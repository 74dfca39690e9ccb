// Written by hand: the ambient level particles after they are made. They
// wrap round the screen edges (clouds with a margin), each kind sways,
// spins, fades or scales in its own way off the frame clock, and stars,
// glitter and rain run their small timers. The shared motion moves them by
// their velocity; these events write velocities, positions and looks.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "objects/active.h"
#include "objects/mtrandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace sheet;

namespace
{

// Alterable flag 1: left out of the plain edge wrap.
constexpr int OWN_WRAP = 1;

Active *active(FrameObject *o)
{
    return static_cast<Active *>(o);
}

double roll(int a, int b)
{
    return double(MTRandom::get_int(a, b));
}

double cosd(double a)
{
    // The exact zeros hold for 90 and 270 only. Clock angles run far past one turn and go through
    // std::cos.
    return a == 90.0 || a == 270.0 ? 0.0 : std::cos(a / 57.29577951308232);
}

double sind(double a)
{
    // Only 180 needs the exception, as std::sin is already exact at 0.
    return a == 180.0 ? 0.0 : std::sin(a / 57.29577951308232);
}

// The frame clock in whole milliseconds, read afresh at every use.
double ms(Frames *f)
{
    // Callers multiply this into degrees. A factor of 0.1 makes 100 degrees a second, so a sway
    // repeats every 3.6 seconds; a factor of 0.01 makes it 36 seconds.
    return double(to_int(f->frame_time * 1000.0));
}

bool kind(FrameObject *o, const char *k)
{
    // Compares the text itself, so the spelling and case must match exactly.
    return str(o, A) == k;
}

template <class Test, class Act> void particles(Frames *f, Test test, Act act)
{
    each_alive(f, TYPE_LEVELPARTICLE_224, test, act);
}

template <class Act> void of_kind(Frames *f, const char *k, Act act)
{
    particles(
        f, [k](FrameObject *o) { return kind(o, k); }, act);
}

template <class Test, class Act>
void of_kind(Frames *f, const char *k, Test test, Act act)
{
    // The kind is checked first and && stops there, so a test may read G, H or F in the sense they
    // have for that kind alone.
    particles(
        f, [&](FrameObject *o) { return kind(o, k) && test(o); }, act);
}

// False for clouds once event_func_2961 has flagged them; they wrap with a margin instead.
bool plain_wrap(FrameObject *o)
{
    return !flag(o, OWN_WRAP);
}

void set_alpha(FrameObject *o, int alpha)
{
    // Clamp before narrowing: as a uint8_t, 256 would turn into 0 and -1 into 255.
    o->set_alpha(uint8_t(std::min(255, std::max(0, alpha))));
}

void turn_by(Frames *f, FrameObject *o, double by)
{
    // Adds in double and narrows the sum to float once.
    o->set_angle(float(double(o->get_angle()) + by), scale_quality(f));
}

} // namespace

// ---- edge wrap
// ---------------------------------------------------------------------------

void Frames::event_func_2957()
{
    const double right = new_off_x + 854.0;
    // D and E are the particle's position, and the wrap moves it by a whole frame width. With no
    // offset and a width of 854, a D of 860 becomes 6.
    particles(
        this, [=](FrameObject *o) { return plain_wrap(o) && val(o, D) > right; },
        [this](FrameObject *o) { val(o, D) -= width; });
}

void Frames::event_func_2958()
{
    // The mirror case: at a width of 854, -3 becomes 851. One step per run, so a particle several
    // widths out needs several runs.
    particles(
        this, [](FrameObject *o) { return plain_wrap(o) && val(o, D) < 0.0; },
        [this](FrameObject *o) { val(o, D) += width; });
}

void Frames::event_func_2959()
{
    // Vertically the frame height itself is the limit, with no scroll offset added.
    const double bottom = height;
    particles(
        this, [=](FrameObject *o) { return plain_wrap(o) && val(o, E) > bottom; },
        [this](FrameObject *o) { val(o, E) -= height; });
}

void Frames::event_func_2960()
{
    particles(
        this, [](FrameObject *o) { return plain_wrap(o) && val(o, E) < 0.0; },
        [this](FrameObject *o) { val(o, E) += height; });
}

void Frames::event_func_2961()
{
    // Set again on every run, so a cloud made later is taken out of the plain wrap too.
    of_kind(this, "clouds", [](FrameObject *o) { set_flag(o, OWN_WRAP, true); });
}

void Frames::event_func_2962()
{
    // 902 is 854 plus a margin of 48, and the jump adds that margin on both sides. At a width of
    // 854, 903 becomes -47, just inside the left limit, so the next event does not send it back.
    const double right = new_off_x + 902.0;
    of_kind(
        this, "clouds", [=](FrameObject *o) { return val(o, D) > right; },
        [this](FrameObject *o) { val(o, D) -= width + 96.0; });
}

void Frames::event_func_2963()
{
    // At a width of 854, -49 becomes 901, which is still within the right limit of 902.
    of_kind(
        this, "clouds", [](FrameObject *o) { return val(o, D) < -48.0; },
        [this](FrameObject *o) { val(o, D) += width + 96.0; });
}

void Frames::event_func_2964()
{
    // The same 48 pixel margin below and above: at a height of 480, 529 becomes -47.
    const double bottom = height + 48.0;
    of_kind(
        this, "clouds", [=](FrameObject *o) { return val(o, E) > bottom; },
        [this](FrameObject *o) { val(o, E) -= height + 96.0; });
}

void Frames::event_func_2965()
{
    of_kind(
        this, "clouds", [](FrameObject *o) { return val(o, E) < -48.0; },
        [this](FrameObject *o) { val(o, E) += height + 96.0; });
}

// ---- velocities and looks -------------------------------------------------------------

void Frames::event_func_2966()
{
    of_kind(this, "bubbles", [this](FrameObject *o) {
        // The sway is in proportion to C, so faster bubbles swing wider. F is each bubble's own
        // phase.
        val(o, B) = val(o, C) * 0.8 * cosd(ms(this) * 0.1 + val(o, F));
    });
}

void Frames::event_func_2967()
{
    of_kind(this, "soot", [this](FrameObject *o) {
        // Uses the C left by the previous run, as C is rewritten on the next line; swapping the
        // two lines would change the sway.
        val(o, B) = val(o, C) * 0.4 * cosd(ms(this) * 0.01 + val(o, F));
        // Ranges from -7 to 1 around a mean of -3, so soot now and then changes direction for a
        // moment.
        val(o, C) = cosd(ms(this) * 0.05 + val(o, F)) * -4.0 - 3.0;
    });
}

void Frames::event_func_2968()
{
    of_kind(this, "dust", [this](FrameObject *o) {
        val(o, B) = val(o, C) * 0.4 * cosd(ms(this) * 0.01 + val(o, F));
        // Between -1 and 1 with no constant drift, which also keeps B within 0.4 either way.
        val(o, C) = 0.0 - cosd(ms(this) * 0.05 + val(o, F));
    });
}

void Frames::event_func_2969()
{
    // No phase: all snow shares one wind.
    of_kind(this, "snow", [this](FrameObject *o) {
        // The cosine term runs from 4.96 to 25.06 and is cut at 20, so the wind stays at full
        // strength for about a third of its 180 second cycle.
        val(o, B) =
            std::min(20.0, std::max(-1.0, cosd(ms(this) * 0.002) * 10.05 + 15.01));
    });
}

void Frames::event_func_2970()
{
    of_kind(this, "sparks", [this](FrameObject *o) {
        val(o, B) = (val(o, C) * 0.2 - 1.0) * cosd(ms(this) * 0.02 + val(o, F));
        // C stays between -6.5 and -2.5 and so keeps its sign. The sway above is worked out from
        // the previous C.
        val(o, C) = -4.5 - 2.0 * cosd(ms(this) * 0.05 + val(o, F));
    });
}

void Frames::event_func_2971()
{
    of_kind(this, "smoke", [this](FrameObject *o) {
        // For smoke F is the turn per run in degrees, not a phase.
        turn_by(this, o, val(o, F));
        set_alpha(o, 195);
    });
}

void Frames::event_func_2972()
{
    of_kind(this, "confetti", [this](FrameObject *o) {
        // The fastest sway here, one swing in 1.2 seconds. C is left alone.
        val(o, B) = 5.0 * cosd(ms(this) * 0.3 + val(o, F));
    });
}

void Frames::event_func_2973()
{
    const int smooth = scale_quality(this);
    of_kind(this, "flower", [this, smooth](FrameObject *o) {
        // The angle is set outright, within 20 degrees either way, while the scale closes 5
        // percent of its gap to 1 per run.
        o->set_angle(float(20.0 * cosd(ms(this) * 0.1 + val(o, F))), smooth);
        const double s = active(o)->x_scale;
        active(o)->set_scale(float(s + (1.0 - s) * 0.05), smooth);
        // Both speeds lose 3 percent per run and are down to half after about 23 runs.
        val(o, B) *= 0.97;
        val(o, C) *= 0.97;
    });
}

void Frames::event_func_2974()
{
    of_kind(this, "pollen", [this](FrameObject *o) {
        val(o, B) = 3.05 * cosd(ms(this) * 0.03 + val(o, F));
        // Ranges from 0 to 4, so C does not turn negative. The phase is subtracted here but added
        // for B.
        val(o, C) = 2.0 + 2.0 * sind(ms(this) * 0.1 - val(o, F));
    });
}

// ---- removal and fading
// ---------------------------------------------------------------------

void Frames::event_func_2975()
{
    const int smooth = scale_quality(this);
    of_kind(this, "flowergone", [smooth](FrameObject *o) {
        // Takes 50 runs to use up a scale of 1.0. G counts them, and event_func_2977 destroys the
        // sprite once G passes 50.
        active(o)->set_scale(float(double(active(o)->x_scale) - 0.02), smooth);
        val(o, G) += 1.0;
    });
}

void Frames::event_func_2976()
{
    const int bottom = height;
    // Tests the sprite's place in the frame, not the E that the plain wrap changes.
    particles(
        this, [=](FrameObject *o) { return frame_y(o) > bottom && kind(o, "confetti"); },
        [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_2977()
{
    of_kind(
        this, "flowergone", [](FrameObject *o) { return val(o, G) > 50.0; },
        [](FrameObject *o) { o->destroy(); });
}

// ---- stars
// -----------------------------------------------------------------------------------

void Frames::event_func_2978()
{
    // Drawn so that stars do not blink in step.
    of_kind(
        this, "stars", [](FrameObject *o) { return val(o, G) == 0.0; },
        [](FrameObject *o) { val(o, G) = roll(1, 45); });
}

void Frames::event_func_2979()
{
    // G is the star's timer; each time it passes 50 the next event draws a new H.
    of_kind(this, "stars", [](FrameObject *o) { val(o, G) += 1.0; });
}

void Frames::event_func_2980()
{
    of_kind(
        this, "stars", [](FrameObject *o) { return val(o, G) > 50.0; },
        [](FrameObject *o) {
            val(o, H) = roll(0, 20);
            // Back to 1 and not 0, because 0 would make event_func_2978 draw a new starting time.
            val(o, G) = 1.0;
        });
}

void Frames::event_func_2981()
{
    // Of the values drawn for H only 15 makes the star twinkle. Clearing H at once keeps the
    // animation from being forced again on the next run.
    of_kind(
        this, "stars", [](FrameObject *o) { return val(o, H) == 15.0; },
        [](FrameObject *o) {
            val(o, H) = 0.0;
            active(o)->force_animation(12);
        });
}

void Frames::event_func_2982()
{
    of_kind(
        this, "stars", [](FrameObject *o) { return active(o)->finished_animation == 12; },
        [](FrameObject *o) { active(o)->restore_animation(); });
}

// ---- glitter
// ---------------------------------------------------------------------------------

void Frames::event_func_2983()
{
    // H 0 marks a new sprite. It is left at 0 here, so hiding and drawing repeat until
    // event_func_2985 gives H a value of 1 or more.
    of_kind(
        this, "glitter", [](FrameObject *o) { return val(o, H) == 0.0; },
        [](FrameObject *o) {
            o->set_visible(false);
            val(o, G) = roll(0, 40);
        });
}

void Frames::event_func_2984()
{
    of_kind(this, "glitter", [](FrameObject *o) { val(o, G) += 1.0; });
}

void Frames::event_func_2985()
{
    of_kind(
        this, "glitter", [](FrameObject *o) { return val(o, G) > 40.0; },
        [](FrameObject *o) {
            // Drawn from 1 upwards, so the sprite does not count as new again.
            val(o, H) = roll(1, 20);
            val(o, G) = 1.0;
        });
}

void Frames::event_func_2986()
{
    const bool still = last_value(this, TYPE_DATAGENERAL4_259, B) == 0.0;
    // While B is not 0 a drawn 15 simply waits, and it still plays if B returns to 0 before the
    // next draw.
    of_kind(
        this, "glitter", [=](FrameObject *o) { return val(o, H) == 15.0 && still; },
        [](FrameObject *o) {
            // Leaves 15 so that the animation starts once, and avoids 0, which would hide the
            // sprite again.
            val(o, H) = 1.0;
            active(o)->force_animation(12);
            o->set_visible(true);
            active(o)->force_speed(MTRandom::get_int(40, 80));
        });
}

void Frames::event_func_2987()
{
    of_kind(
        this, "glitter",
        [](FrameObject *o) { return active(o)->finished_animation == 12; },
        [this](FrameObject *o) {
            active(o)->restore_animation();
            o->set_visible(false);
            // The new place is drawn with the sprite hidden, so the jump is not seen.
            val(o, D) = roll(0, width);
            val(o, E) = roll(0, height);
        });
}

// ---- leaves, rain, world motes
// -----------------------------------------------------------

void Frames::event_func_2988()
{
    of_kind(
        this, "leaves", [](FrameObject *o) { return val(o, H) == 0.0; },
        [](FrameObject *o) {
            // H serves as a once-only mark: speed, frame and phase are drawn on the leaf's first
            // run.
            val(o, H) = 1.0;
            active(o)->force_speed(MTRandom::get_int(10, 15));
            active(o)->force_frame(MTRandom::get_int(0, 6));
            val(o, F) = roll(0, 360);
            // The animation runs on from the drawn frame.
            active(o)->restore_frame();
        });
}

void Frames::event_func_2989()
{
    of_kind(this, "leaves", [this](FrameObject *o) {
        // Between -16.05 and -3.95, so leaves keep drifting one way. F * 0.1 squeezes the phases
        // into 36 degrees, which makes them gust almost together.
        val(o, B) = cosd(val(o, F) * 0.1 + ms(this) * 0.003) * -6.05 - 10.0;
        // Between 1.5 and 4.5, here with the full spread of phases.
        val(o, C) = sind(ms(this) * 0.1 - val(o, F)) * 1.5 + 3.0;
    });
}

void Frames::event_func_2990()
{
    of_kind(
        this, "rain", [](FrameObject *o) { return val(o, H) == 0.0; },
        [this](FrameObject *o) {
            // The first wait is at least 20 runs and differs per drop, so the drops do not land in
            // step.
            val(o, H) = roll(0, 180) + 20.0;
            val(o, D) = roll(0, width);
            val(o, E) = roll(0, height);
        });
}

void Frames::event_func_2991()
{
    // Counts down and rests at 1. It does not reach 0, which would mark the drop as new.
    of_kind(
        this, "rain", [](FrameObject *o) { return val(o, H) > 1.0; },
        [](FrameObject *o) { val(o, H) -= 1.0; });
}

void Frames::event_func_2992()
{
    // The last step before the rest value: the drop stops and plays animation 12. H then moves on
    // to 1, so this happens once per fall.
    of_kind(
        this, "rain", [](FrameObject *o) { return val(o, H) == 2.0; },
        [](FrameObject *o) {
            val(o, C) = 0.0;
            active(o)->force_animation(12);
        });
}

void Frames::event_func_2993()
{
    of_kind(
        this, "rain", [](FrameObject *o) { return active(o)->finished_animation == 12; },
        [this](FrameObject *o) {
            active(o)->restore_animation();
            active(o)->force_animation(0);
            // A fresh wait of 100 or more restarts the countdown, and the C set below, 80 or
            // slightly more, sets the drop falling again from its new place.
            val(o, H) = roll(0, 100) + 100.0;
            val(o, D) = roll(0, width);
            val(o, E) = roll(0, height);
            val(o, C) = roll(0, 10) * 0.1 + 80.0;
        });
}

void Frames::event_func_2994()
{
    // As with smoke, F is the turn per run.
    of_kind(this, "world", [this](FrameObject *o) { turn_by(this, o, val(o, F)); });
}

void Frames::event_func_2995()
{
    of_kind(
        this, "world", [](FrameObject *o) { return val(o, H) == 0.0; },
        [](FrameObject *o) {
            val(o, H) = 1.0;
            // Larger motes are fainter: scale 1.0 gives alpha 205, and from 5.1 upwards the alpha
            // is 0. H makes this a single calculation per mote, from its scale at that moment.
            const double fade = double(active(o)->x_scale) * 50.0;
            set_alpha(o, 255 - (fade >= 255.0 ? 255 : to_int(fade)));
        });
}
