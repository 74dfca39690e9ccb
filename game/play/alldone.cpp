// Written by hand: the all-done ending once everything is done. After a
// short pause the units get random values for the scripts, which then move
// the phases on through "allisdone": the music gives way to wind and noise,
// a big blob grows and sheds smaller blobs and particles, sprites rise from
// below and burst. Nearby in the sheet: the gate effect's prizes and the
// map cursor's idle call.
#include "game/play/play.h"

#include "generated/objects.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"

#include <algorithm>
#include <cmath>

using namespace sheet;

namespace
{

constexpr int PAUSE_END = 8;
constexpr int WIND = 136;
constexpr int NOISE = 36;
constexpr int MUSIC_CHANNEL = 0;
constexpr int AMBIENCE_CHANNEL = 1;

double phase(Frames *f)
{
    return value(ending_data(f), H);
}

double counter(Frames *f)
{
    return value(ending_data(f), B);
}

double music_volume(Frames *f)
{
    return value(general3(f), E);
}

// Changes the volume by a step, negative at each call here, and stops at 0 so that repeated calls
// after silence do no harm to the value.
void fade(int channel, double by)
{
    media.set_channel_volume(channel, std::max(0.0, media.get_channel_volume(channel) + by));
}

// Raises the volume by a step up to the music volume. A channel that is already louder drops to
// that limit at once: at 80 with a limit of 50, min(50, 81) gives 50.
void fade_in(Frames *f, int channel, double by)
{
    media.set_channel_volume(channel,
                             std::min(music_volume(f), media.get_channel_volume(channel) + by));
}

// Gate prizes are those with A == 4. The walk can also meet destroyed objects, so callers that
// destroy or move prizes put alive in their test.
template <class Test, class Act> void each_gate_prize(Frames *f, Test test, Act act)
{
    each(
        f, TYPE_PRIZE_210,
        [&](FrameObject *o) { return has_alterables(o) && val(o, A) == 4.0 && test(o); }, act);
}

bool any_gate_prize(FrameObject *)
{
    return true;
}

template <class Test, class Act> void each_particle(Frames *f, Test test, Act act)
{
    each(
        f, TYPE_LEVELPARTICLE_224,
        [&](FrameObject *o) { return has_alterables(o) && str(o, A) == "allisdone" && test(o); },
        act);
}

// A division by 0 gives 0.
int cells(double pixels, double cell)
{
    return cell == 0.0 ? 0 : to_int(pixels / cell);
}

} // namespace

void Frames::event_func_1702()
{
    if (group_play && last_value(this, TYPE_DATAEDITOR2_241, J) == 1.0 &&
        value(general(this), C) == 0.0 && in_game(this))
        call_script("mapcursor_idle");
}

void Frames::event_func_1703()
{
    if (!group_play)
        return;
    const int quality = scale_quality(this);
    each_gate_prize(this, any_gate_prize, [quality](FrameObject *o) {
        o->set_angle(o->get_angle() - 1.0f, quality);
    });
}

void Frames::event_func_1704()
{
    if (!group_play)
        return;
    ObjectList &prizes = instances[TYPE_PRIZE_210];
    select_all(prizes);
    narrow(prizes, [](FrameObject *o) { return has_alterables(o) && val(o, A) == 4.0; });
    for_each(prizes, foreach_instance_gateeffect, &Frames::foreach_gateeffect_210_2_0);
}

void Frames::event_func_1705()
{
    if (group_play)
        each_gate_prize(this, any_gate_prize, [](FrameObject *o) {
            val(o, H) += 4.0;
            // K closes a tenth of its distance to 16 at each run: from 0 it goes to 1.6, then
            // 3.04, and levels off below 16.
            val(o, K) += (16.0 - val(o, K)) * 0.1;
        });
}

void Frames::event_func_1706()
{
    if (group_play)
        each_gate_prize(
            this, [](FrameObject *o) { return alive(o) && val(o, F) >= 120.0; },
            [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_1707()
{
    if (group_play)
        each_gate_prize(this, alive, [](FrameObject *o) {
            o->set_x(to_int(val(o, D)));
            o->set_y(to_int(val(o, E)));
        });
}

// The pause counter runs only once something has set it above 0. Started at 1, it reaches
// PAUSE_END after seven runs; event 1709 then sets it back to 0, which stops it.
void Frames::event_func_1708()
{
    FrameObject *ending = ending_data(this);
    if (group_play && value(ending, I) > 0.0)
        value(ending, I) += 1.0;
}

void Frames::event_func_1709()
{
    FrameObject *ending = ending_data(this);
    if (!group_play || value(ending, I) != PAUSE_END)
        return;
    set_value(ending, H, 1.0);
    set_value(ending, I, 0.0);
    each_of(this, 0, [](FrameObject *o) {
        if (!has_alterables(o))
            return;
        set_flag(o, 15, true);
        // Gives a value between -10 and 10 in steps of 0.1; a draw of 37, for example, becomes
        // 3.7.
        val(o, H) = MTRandom::get_int(-100, 100) * 0.1;
        val(o, K) = 2.0;
        val(o, V) = 15.0;
    });
}

// Hands the ending object to the script on each tick from phase 1 on. The sound and sprite events
// below just read phase H and counter B, so their timing depends on how the script advances these
// two.
void Frames::event_func_1710()
{
    if (!group_play || !(phase(this) > 0.0))
        return;
    LuaObject::push_int(handle(ending_data(this)));
    call_script("allisdone");
}

void Frames::event_func_1711()
{
    if (!group_play)
        return;
    const int quality = scale_quality(this);
    bool growing = false;
    each(
        this, TYPE_ENDINGDONEBLOB_283,
        [](FrameObject *o) { return has_alterables(o) && val(o, G) == 1.0; },
        [&](FrameObject *o) {
            growing = true;
            static_cast<Active *>(o)->set_scale(std::max(0.001f, float(val(o, F))), quality);
            val(o, F) = val(o, I) * 100.0 / 9600.0;
            val(o, I) += 1.7;
        });
    if (!growing)
        return;
    start_loop(LOOP_ENDING_DONE_SUBBLOB, 24);
    const double f = last_value(this, TYPE_ENDINGDONEBLOB_283, F);
    // Ten particles per tick while F is 5 or less, then more as the blob grows: F = 10 gives 2 *
    // 10 = 20.
    start_loop(LOOP_ENDING_DONE_PARTICLE, to_int(std::max(f * 0.2, 1.0) * 10.0));
}

void Frames::event_func_1712()
{
    if (!group_play)
        return;
    const int quality = scale_quality(this);
    each(
        this, TYPE_ENDINGDONESUBBLOB_284,
        [](FrameObject *o) { return has_alterables(o) && val(o, A) == 1.0; },
        [quality](FrameObject *o) {
            static_cast<Active *>(o)->set_scale(std::max(0.001f, float(val(o, F))), quality);
            val(o, F) -= 0.005;
            val(o, K) = val(o, I) - val(o, F);
        });
}

void Frames::event_func_1713()
{
    if (group_play)
        each(
            this, TYPE_ENDINGDONESUBBLOB_284,
            [](FrameObject *o) { return alive(o) && has_alterables(o) && val(o, K) > 0.0; },
            [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_1714()
{
    if (!group_play)
        return;
    const int quality = scale_quality(this);
    each_particle(
        this, [](FrameObject *) { return true; },
        [quality](FrameObject *o) {
            o->set_angle(o->get_angle() + 10.0f, quality);
            val(o, G) += 1.0;
        });
}

void Frames::event_func_1715()
{
    if (group_play)
        each_particle(
            this,
            [](FrameObject *o) {
                return alive(o) && static_cast<Active *>(o)->finished_animation == 0;
            },
            [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_1716()
{
    if (group_play)
        each_particle(
            this,
            [](FrameObject *o) { return alive(o) && val(o, G) >= 10.0 && o->is_near_border(-32); },
            [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_1717()
{
    // One sprite each time the counter is a multiple of 30, such as 30, 60 or 90. The test is
    // exact, so it relies on the counter taking whole values.
    if (!group_play || phase(this) != 3.0 || std::fmod(counter(this), 30.0) != 0.0)
        return;
    FrameObject *sprite = add_object(create_customsprite_222(-51, 91), 0);
    select_only(instances[TYPE_CUSTOMSPRITE_222], sprite);
    sprite->set_x(MTRandom::get_int(0, width));
    sprite->set_y(height + 24);
    const double speed = -(MTRandom::get_int(20, 55) * 0.1);
    set_value(sprite, C, speed);
    sprite->set_angle(float(MTRandom::get_int(0, 359)), scale_quality(this));
    sprite->set_direction(int((cross_random() * 17u) >> 15), true);
    // Turns speed into a value for the palette: -2.0 gives 0, -3.3 gives 1 and -4.6 gives 2. The
    // fastest draw, -5.5, gives about 2.7, so faster sprites get a higher palette column.
    const double k = std::min(3.0, std::max(0.0, (std::fabs(speed) - 2.0) / 1.3));
    sprite->set_blend_color(palette_colour(this, 0, to_int(k)));
    set_value(sprite, F, MTRandom::get_int(-25, 25) * 0.1);
    set_value(sprite, O, k);
    set_value(sprite, G, 1.0);
}

void Frames::event_func_1718()
{
    // Sprites start with C at -2 or lower and burst once it has risen to -0.6. However many
    // qualify in one tick, there is a single particle call, placed at the first one's cell, and
    // all that match are destroyed.
    if (!group_play || phase(this) != 3.0)
        return;
    FrameObject *first = nullptr;
    each(
        this, TYPE_CUSTOMSPRITE_222,
        [](FrameObject *o) { return has_alterables(o) && val(o, C) >= -0.6 && val(o, A) > 0.0; },
        [&](FrameObject *o) {
            if (first == nullptr)
                first = o;
        });
    if (first == nullptr)
        return;
    const double cell = value(general(this), J);
    // The pushes make up the argument list of "particles", so their order is fixed. The first
    // sprite's position is read here, before the walk below destroys it with the others.
    LuaObject::push_str("hot");
    LuaObject::push_int(cells(val(first, D), cell));
    LuaObject::push_int(cells(val(first, E), cell));
    each(
        this, TYPE_CUSTOMSPRITE_222,
        [](FrameObject *o) { return has_alterables(o) && val(o, C) >= -0.6 && val(o, A) > 0.0; },
        [](FrameObject *o) { o->destroy(); });
    LuaObject::push_int(10);
    LuaObject::push_table_start();
    LuaObject::push_int(0);
    LuaObject::push_int(1);
    LuaObject::push_table_end();
    LuaObject::push_nil();
    LuaObject::push_int(0);
    call_script("particles");
}

void Frames::event_func_1719()
{
    if (!group_play || phase(this) != 1.0)
        return;
    // Two steps a tick on both channels: a volume of 100 is silent after 50 runs, if phase 1 lasts
    // that long.
    fade(MUSIC_CHANNEL, -2.0);
    fade(AMBIENCE_CHANNEL, -2.0);
}

void Frames::event_func_1720()
{
    if (!group_play || phase(this) != 2.0 || counter(this) != 20.0)
        return;
    media.play_id(WIND, AMBIENCE_CHANNEL, -1);
    media.set_channel_volume(MUSIC_CHANNEL, 0.0);
}

// Together with event 1722 this shapes the wind in phase 2: rising while the counter is under 200,
// left alone from 200 to 450, and falling after that.
void Frames::event_func_1721()
{
    if (group_play && phase(this) == 2.0 && counter(this) < 200.0)
        fade_in(this, AMBIENCE_CHANNEL, 1.0);
}

void Frames::event_func_1722()
{
    if (!group_play || phase(this) != 2.0 || !(counter(this) > 450.0))
        return;
    fade(MUSIC_CHANNEL, -1.0);
    fade(AMBIENCE_CHANNEL, -1.0);
}

void Frames::event_func_1723()
{
    if (group_play && phase(this) == 3.0 && counter(this) == 1.0)
        media.play_id(NOISE, AMBIENCE_CHANNEL, -1);
}

// Brings the noise started by event 1723 up by 1 per tick to the music volume, and goes on holding
// it at that limit in later phases.
void Frames::event_func_1724()
{
    if (group_play && phase(this) >= 3.0)
        fade_in(this, AMBIENCE_CHANNEL, 1.0);
}
