// Written by hand: the game's ending, driven stage by stage by the script
// "ending". Blossoms float off their cells, prizes fly from the counter to
// the flowers, sprouts grow across the level from the flower file, the
// title settles and the credits roll, while three channels fade in and out.
#include "game/play/play.h"

#include "generated/objects.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"
#include "quillog.h"

#include <algorithm>
#include <cmath>

using namespace sheet;

namespace
{

constexpr int ENDING_LOOP = 133;
constexpr int WIND = 136;
constexpr int MUSIC_CHANNEL = 0, AMBIENCE_CHANNEL = 1, ENDING_CHANNEL = 2;
// The flower file is data anyone can change; more sprouts than this would
// only stall the tick that makes them.
constexpr int MOST_FLOWERS = 2000;
const char FLOWER_FILE[] = "./Data\\endingflowers.txt";

// The stage and, in ticks below, the time within it come from A and B of one object. Nothing in
// ending.cpp writes either; the script "ending" is given that object's handle in event_func_1725.
double stage(Frames *f)
{
    return value(ending_data(f), A);
}

double ticks(Frames *f)
{
    return value(ending_data(f), B);
}

// Compares for equality, so a handler built on it runs at one stage and not from that stage on.
// Handlers that must go on through later stages test stage(f) >= 1.0 themselves.
bool at(Frames *f, double s)
{
    return f->group_play && stage(f) == s;
}

double volume(int channel)
{
    return media.get_channel_volume(channel);
}

// The floor makes a fade land on exactly 0.0 whatever the step: 4 less 6 gives 0, not -2.
// event_func_1744 and event_func_1745 compare a volume with 0.0 and rely on that.
void fade_out(int channel, double by)
{
    media.set_channel_volume(channel, std::max(0.0, volume(channel) - by));
}

// The ceiling is E of general3, which the intro's skip fills from the "music" setting. With a
// ceiling of 100, a step of 3 takes 98 to 100. A channel already above the ceiling is pulled down
// to it at once.
void fade_in(Frames *f, int channel, double by)
{
    media.set_channel_volume(channel, std::min(value(general3(f), E), volume(channel) + by));
}

// Walks qualifier group 1. The has_alterables check has to come before test, because the tests
// passed in read the object's values and strings straight away.
template <class Test, class Act> void each_blossom(Frames *f, Test test, Act act)
{
    each_of(f, 1, [&](FrameObject *o) {
        if (has_alterables(o) && test(o))
            act(o);
    });
}

// K of 3 marks an object as adrift. event_func_1729 sets the mark, and the two motion handlers
// after it move nothing without it.
bool floating(FrameObject *o)
{
    return val(o, K) == 3.0;
}

// Picks sprouts by one exact value. B is a countdown that reaches 1 when the sprout is due, and A
// of 1 means it is growing.
template <class Act> void each_sprout(Frames *f, Letter letter, double v, Act act)
{
    each(
        f, TYPE_ENDINGSPROUT_280,
        [&](FrameObject *o) { return has_alterables(o) && val(o, letter) == v; }, act);
}

// Switches the title's pieces whose first animation has just ended.
void settle_title(Frames *f, int type)
{
    if (!f->group_play)
        return;
    each(f, type, [](FrameObject *o) {
        Active *a = static_cast<Active *>(o);
        if (a->finished_animation == 0)
            a->force_animation(12);
    });
}

// Repeats on each call up to tick 800 of stage 3. event_func_1739 passes 0 and event_func_1740
// passes -1, so whichever runs later leaves its pieces in front; swapping the two changes how the
// title is stacked.
void bring_front(Frames *f, double order)
{
    if (!at(f, 3.0) || !(ticks(f) <= 800.0))
        return;
    each(
        f, TYPE_ENDINGTHEEND_279,
        [order](FrameObject *o) { return has_alterables(o) && val(o, O) == order; },
        [](FrameObject *o) { o->move_front(); });
}

// Stage 5 passes -7 and stage 6 passes 0, so the same three values both start and stop the roll.
// They are written again on each call, which overrides a change made to them elsewhere during
// those stages.
void roll_credits(Frames *f, double speed)
{
    each(f, TYPE_ENDINGCREDITS_286, [speed](FrameObject *o) {
        set_value(o, G, 1.0);
        set_value(o, B, 0.0);
        set_value(o, C, speed);
    });
}

// Takes 6 off per call, so a volume of 100 is gone in 17 calls. The two callers ask for different
// values of T, so at most one of them acts for a given T.
void quick_fade(Frames *f, double kind)
{
    if (f->group_play && stage(f) > 0.0 && value(general3(f), S) > 0.0 &&
        value(general(f), T) == kind)
        fade_out(ENDING_CHANNEL, 6.0);
}

void show_all(Frames *f, int type, bool on)
{
    each(f, type, [on](FrameObject *o) { o->set_visible(on); });
}

void set_all(Frames *f, int type, Letter letter, double v)
{
    each(f, type, [&](FrameObject *o) { set_value(o, letter, v); });
}

} // namespace

// Runs the script on each call from stage 1 on. The handle has to be pushed before the call, as it
// is the script's argument.
void Frames::event_func_1725()
{
    if (!group_play || !(stage(this) >= 1.0))
        return;
    // A nonzero S in general3 holds the ending still, unless Y of general is 1.
    if (value(general3(this), S) != 0.0 && value(general(this), Y) != 1.0)
        return;
    LuaObject::push_int(handle(ending_data(this)));
    call_script("ending");
}

void Frames::event_func_1726()
{
    if (!at(this, 1.0) || ticks(this) != 204.0)
        return;
    // The volume goes to 0 before the loop starts, so it can't sound at the channel's former
    // level. event_func_1727 raises it from tick 205 on.
    media.set_channel_volume(ENDING_CHANNEL, 0.0);
    media.play_id(ENDING_LOOP, ENDING_CHANNEL, -1);
}

void Frames::event_func_1727()
{
    if (at(this, 1.0) && ticks(this) > 204.0 && value(general(this), T) != 19.0)
        fade_in(this, ENDING_CHANNEL, 3.0);
}

void Frames::event_func_1728()
{
    // One unit per call, so a loop at volume 100 needs 100 calls after tick 270 to fall silent.
    if (at(this, 2.0) && ticks(this) > 270.0)
        fade_out(ENDING_CHANNEL, 1.0);
}

void Frames::event_func_1729()
{
    if (!at(this, 1.0) || ticks(this) != 225.0)
        return;
    // Leaves out blossoms that already have K at 3, so that one adrift keeps its speed and angle
    // instead of being given new ones.
    each_blossom(
        this, [](FrameObject *o) { return str(o, C) == "blossom" && val(o, K) != 3.0; },
        [](FrameObject *o) {
            val(o, K) = 3.0;
            // M and P are the sideways and downward speeds, in steps of 0.02: a draw of 50 gives
            // 1.0 and the limits are -2 and 2. Q is a starting angle, so the blossoms don't sway
            // in step.
            val(o, M) = MTRandom::get_int(-100, 100) * 0.02;
            val(o, P) = MTRandom::get_int(-100, 100) * 0.02;
            val(o, Q) = MTRandom::get_int(0, 359);
            // The column is copied to W, and event_func_1730 reckons x from that copy. The row has
            // no copy and is read from E each time.
            val(o, W) = val(o, D);
        });
}

void Frames::event_func_1730()
{
    if (!group_play || !(stage(this) >= 1.0))
        return;
    const double cell = value(general(this), J) * value(sprite_data(this), C);
    FrameObject *corner = last(this, TYPE_GAMETOPLEFT_239);
    const int x0 = corner != nullptr ? frame_x(corner) : 0;
    const int y0 = corner != nullptr ? frame_y(corner) : 0;
    const int quality = scale_quality(this);
    each_blossom(this, floating, [&](FrameObject *o) {
        // Works the place out anew from the cell and the offsets L and N, so fractions of a pixel
        // build up in the offsets and are not lost in whole coordinates. With a cell of 24, W 3,
        // x0 100 and L 5, x is 12 + 72 + 100 + 5 = 189.
        o->set_x(to_int(cell * 0.5 + (val(o, W) * cell + x0) + val(o, L)));
        o->set_y(to_int(cell * 0.5 + (val(o, E) * cell + y0) + val(o, N)));
        // The offsets move after they were used, so a new speed shows one call later. A speed of 2
        // shifts the blossom by 0.4 of a pixel per call.
        val(o, L) += val(o, M) * 0.2;
        val(o, N) += val(o, P) * 0.2;
        val(o, Q) = std::fmod(val(o, Q) + 1.0, 360.0);
        // Q gains one degree per call, so the tilt swings between -15 and 15 degrees once in 360
        // calls.
        o->set_angle(float(cos_degrees(val(o, Q)) * 15.0), quality);
    });
}

void Frames::event_func_1731()
{
    if (!group_play || !(stage(this) >= 1.0))
        return;
    each_blossom(this, floating, [](FrameObject *o) {
        // A spring: the speed is pulled back by 2% of the offset, so L of 10 gives -0.2. Nothing
        // here damps it, so the blossom hovers around its cell instead of coming to rest.
        val(o, M) += (0.0 - val(o, L)) * 0.02;
        // A small push that turns with Q, cosine for x and negated sine for y, bends the swing
        // into a wandering path.
        val(o, M) += cos_degrees(val(o, Q)) * 0.05;
        val(o, P) += (0.0 - val(o, N)) * 0.02;
        val(o, P) += sin_degrees(val(o, Q)) * -0.05;
    });
}

void Frames::event_func_1732()
{
    // Acts from tick 180 on, at each fourth tick: 180, 184, 188 and so on.
    if (!at(this, 2.0) || !(ticks(this) >= 180.0) || std::fmod(ticks(this), 4.0) != 0.0)
        return;
    // Looks for a count still above 0 before anything is created. Without this, prizes would go on
    // appearing after the counter had run out.
    bool to_release = false;
    each(
        this, TYPE_HUDPRIZECOUNT_212, [](FrameObject *o) { return has_alterables(o) && val(o, B) > 0.0; },
        [&](FrameObject *) { to_release = true; });
    if (!to_release)
        return;
    FrameObject *first_icon = nullptr, *first_prize = nullptr;
    // A prize is made at each icon's place and on its layer. The first one and its icon are
    // remembered, because the flight values below are set for that pair.
    each(this, TYPE_HUDPRIZE_211, [&](FrameObject *icon) {
        FrameObject *p = add_object(create_prize_210(icon->x, icon->y), icon->layer);
        if (first_prize == nullptr) {
            first_prize = p;
            first_icon = icon;
        }
    });
    if (first_prize != nullptr) {
        // Starts from the icon's D and E, shifted by up to 10 either way, so that prizes released
        // one after another don't lie on the same spot.
        set_value(first_prize, D, value(first_icon, D) + MTRandom::get_int(-10, 10));
        set_value(first_prize, E, value(first_icon, E) + MTRandom::get_int(-10, 10));
        set_value(first_prize, A, 3.0);
        set_value(first_prize, I, MTRandom::get_int(0, 360));
    }
    each(
        this, TYPE_HUDPRIZECOUNT_212, [](FrameObject *o) { return has_alterables(o) && val(o, B) > 0.0; },
        [](FrameObject *o) {
            // B is what remains to be released and A follows it: 3 becomes 2 in both. When B
            // reaches 0 the check at the top ends the release.
            val(o, B) -= 1.0;
            val(o, A) = val(o, B);
        });
    if (first_prize != nullptr)
        first_prize->set_layer(0);
}

void Frames::event_func_1733()
{
    if (!at(this, 3.0) || ticks(this) != 5.0)
        return;
    ListObject *list = last<ListObject>(this, TYPE_LEVELLIST_32);
    if (list == nullptr)
        return;
    // Cleared first, so no line from an earlier use of the list is counted as a flower.
    list->clear();
    list->load_file(FLOWER_FILE);
    const int lines = list->get_count();
    if (lines > MOST_FLOWERS) {
        _quillog::log(std::string(FLOWER_FILE) + ": " + std::to_string(lines) +
                      " lines, only the first " + std::to_string(MOST_FLOWERS) + " are used");
        _quillog::log('\n');
        // Cuts the list itself, so the loop below, which asks for the count again, runs 2000 times
        // for a file of 2500 lines. The variable lines still holds 2500 and must not be passed
        // there.
        list->lines.resize(MOST_FLOWERS);
    }
    start_loop(LOOP_ENDINGFLOWERS, list->get_count());
}

void Frames::event_func_1734()
{
    if (!group_play)
        return;
    const int quality = scale_quality(this);
    each_sprout(this, A, 1.0, [quality](FrameObject *o) {
        Active *s = static_cast<Active *>(o);
        // Closes a tenth of the gap to full size per call: 0, 0.1, 0.19, 0.271. The steps shrink
        // with the gap, so a sprout starting below 1 doesn't overshoot.
        s->set_scale(float(s->x_scale + (1.0 - s->x_scale) * 0.1), quality);
    });
}

void Frames::event_func_1735()
{
    const double b = ticks(this);
    // Ticks 40 to 120 of stage 3, both included, and not while W of general is nonzero.
    if (!at(this, 3.0) || !(b >= 40.0 && b <= 120.0) || value(general(this), W) != 0.0)
        return;
    FrameObject *first_flower = nullptr, *first_effect = nullptr;
    each(
        this, TYPE_FLOWERCENTER_267,
        [](FrameObject *o) { return has_alterables(o) && str(o, B) == "endingflower"; },
        [&](FrameObject *flower) {
            // An effect appears at each flower named "endingflower". The first effect is paired
            // with its flower, and the colour, position and random B and C below go to that one.
            FrameObject *e =
                add_object(create_effectunlock_106(flower->x, flower->y), flower->layer);
            if (first_effect == nullptr) {
                first_effect = e;
                first_flower = flower;
            }
        });
    if (first_effect == nullptr)
        return;
    first_effect->set_blend_color(palette_colour(this, 2, 4));
    set_value(first_effect, D, value(first_flower, D));
    set_value(first_effect, E, value(first_flower, E));
    set_value(first_effect, A, 2.0);
    set_value(first_effect, B, MTRandom::get_int(-30, 30));
    set_value(first_effect, C, MTRandom::get_int(-30, 30));
    first_effect->set_layer(1);
}

void Frames::event_func_1736()
{
    if (!at(this, 3.0) || !(ticks(this) >= 200.0))
        return;
    // The countdown to sprouting, from tick 200. It stops at exactly 1.0, also from a fraction
    // such as 1.4, because event_func_1737 looks for that value. A sprout with B of 5 is due after
    // four calls.
    each(
        this, TYPE_ENDINGSPROUT_280, [](FrameObject *o) { return has_alterables(o) && val(o, B) > 1.0; },
        [](FrameObject *o) { val(o, B) = std::max(1.0, val(o, B) - 1.0); });
}

void Frames::event_func_1737()
{
    if (!group_play)
        return;
    each_sprout(this, B, 1.0, [](FrameObject *o) {
        // A of 1 hands the sprout to event_func_1734, which grows it.
        val(o, A) = 1.0;
        o->set_visible(true);
        // Moving B off 1 makes this happen once per sprout.
        val(o, B) = 0.0;
    });
}

void Frames::event_func_1738()
{
    settle_title(this, TYPE_ENDINGTHEEND_279);
}

void Frames::event_func_1739()
{
    bring_front(this, 0.0);
}

void Frames::event_func_1740()
{
    bring_front(this, -1.0);
}

void Frames::event_func_1741()
{
    settle_title(this, TYPE_ENDINGTHEENDBACK_281);
}

void Frames::event_func_1742()
{
    if (at(this, 5.0))
        roll_credits(this, -7.0);
}

void Frames::event_func_1743()
{
    // Clears the counters away when C of general is 3 during stage 3. Icons are hidden outright,
    // while the number counters have their E set to 0.
    if (!at(this, 3.0) || value(general(this), C) != 3.0)
        return;
    show_all(this, TYPE_HUDPRIZE_211, false);
    set_all(this, TYPE_HUDPRIZECOUNT_212, E, 0.0);
    set_all(this, TYPE_HUDPRIZECOUNTNEEDED_216, E, 0.0);
    if (FrameObject *slash = last(this, TYPE_HUDPRIZECOUNTSLASH_217))
        slash->set_visible(false);
    show_all(this, TYPE_HUDCLEAR_274, false);
    set_all(this, TYPE_HUDCLEARCOUNT_275, E, 0.0);
    show_all(this, TYPE_HUDBONUS_276, false);
    set_all(this, TYPE_HUDBONUSCOUNT_277, E, 0.0);
}

void Frames::event_func_1744()
{
    // Silence on the ambience channel is the trigger. Once event_func_1746 has lifted the volume
    // above 0 the test fails, so the wind isn't started again while it can be heard.
    if (!at(this, 3.0) || volume(AMBIENCE_CHANNEL) != 0.0)
        return;
    media.resume_channel(AMBIENCE_CHANNEL);
    media.play_id(WIND, AMBIENCE_CHANNEL, -1);
    media.set_channel_volume(MUSIC_CHANNEL, 0.0);
}

void Frames::event_func_1745()
{
    // The wind is cut at once, not faded, while event_func_1748 brings the music in.
    if (at(this, 4.0) && (volume(AMBIENCE_CHANNEL) > 0.0 || volume(MUSIC_CHANNEL) == 0.0))
        media.set_channel_volume(AMBIENCE_CHANNEL, 0.0);
}

void Frames::event_func_1746()
{
    // From silence, 34 calls reach a volume of 100. Between tick 750 and tick 1080 neither this
    // nor the fade in event_func_1747 touches the channel, so the wind holds its level.
    if (at(this, 3.0) && ticks(this) < 750.0)
        fade_in(this, AMBIENCE_CHANNEL, 3.0);
}

void Frames::event_func_1747()
{
    if (!at(this, 3.0) || !(ticks(this) > 1080.0))
        return;
    fade_out(MUSIC_CHANNEL, 1.0);
    fade_out(AMBIENCE_CHANNEL, 1.0);
}

void Frames::event_func_1748()
{
    // Rises by 1 per call where the wind rose by 3, so the same climb takes three times as long.
    if (at(this, 4.0))
        fade_in(this, MUSIC_CHANNEL, 1.0);
}

void Frames::event_func_1749()
{
    if (at(this, 6.0))
        roll_credits(this, 0.0);
}

void Frames::event_func_1750()
{
    quick_fade(this, 1.0);
}

void Frames::event_func_1751()
{
    quick_fade(this, 3.0);
}
