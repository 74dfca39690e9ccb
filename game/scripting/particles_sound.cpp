// Written by hand: the script-callable functions that spawn the level's
// effect objects at grid cells, the fast loop "particles" that spawns many,
// and those that play, stop and adjust sounds and music.
#include "generated/frame1_1.h"

#include "generated/createbyname.h"
#include "game/presentation/effectbudget.h"
#include "game/spine/access.h"
#include "media.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"
#include "pathguard.h"
#include "quillog.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace sheet;

// A few dozen lists, however many effects there are.
int effects::count(Frames *f)
{
    const QualifierList &list = f->qualifiers[3];
    size_t n = 0;
    for (int i = 0; i < list.count; i++)
        n += list.lists[i]->size();
    return int(std::min<size_t>(n, BUDGET));
}

namespace
{

// A particle is made only while the effect budget has room.
constexpr int EFFECT_BUDGET = effects::BUDGET;
constexpr double DEGREES = 57.29577951308232;

int effect_count(Frames *f)
{
    return effects::count(f);
}

// The particle setting, the level's own switch and the depth draw mode
// all off.
bool particles_on(Frames *f)
{
    return last_value(f, TYPE_DATAGENERAL_1, W) == 0.0 &&
           last_value(f, TYPE_DATAGENERAL5_348, F) == 0.0 &&
           last_value(f, TYPE_DATASPRITE_252, Q) == 0.0;
}

double zoom(Frames *f)
{
    return last_value(f, TYPE_DATASPRITE_252, C);
}

double extra_scale(Frames *f)
{
    return last_value(f, TYPE_DATAGENERAL2_153, M);
}

// The grid origin in frame pixels.
bool grid_origin(Frames *f, double &x, double &y)
{
    FrameObject *topleft = last(f, TYPE_GAMETOPLEFT_239);
    if (topleft == nullptr)
        return false;
    x = frame_x(topleft);
    y = frame_y(topleft);
    return true;
}

// Cell (c, r) turned with the level about its pivot, in frame pixels.
bool rotated_cell(Frames *f, double c, double r, double &x, double &y)
{
    double ox, oy;
    if (!grid_origin(f, ox, oy))
        return false;
    FrameObject *sprite = last(f, TYPE_DATASPRITE_252);
    const double dx = c - (value(sprite, G) - 0.5);
    const double dy = r - (value(sprite, H) - 0.5);
    const double d = std::sqrt(dx * dx + dy * dy);
    const double a =
        std::atan2(dy, dx) * -DEGREES + last_value(f, TYPE_DATAGENERAL2_153, D);
    // Exact zeros where a quarter turn would leave a rounding error.
    const double cos_a = a == 90.0 || a == 270.0 ? 0.0 : std::cos(a / DEGREES);
    const double sin_a = a == 180.0 ? 0.0 : std::sin(a / DEGREES);
    const double s = last_value(f, TYPE_DATAGENERAL_1, J) * zoom(f) * extra_scale(f);
    x = ox + value(sprite, E) + cos_a * d * s;
    y = oy + value(sprite, F) - sin_a * d * s;
    return true;
}

// The centre of cell (c, r), in frame pixels.
bool grid_cell(Frames *f, double c, double r, double &x, double &y)
{
    double ox, oy;
    if (!grid_origin(f, ox, oy))
        return false;
    const double cell = last_value(f, TYPE_DATAGENERAL_1, J) * zoom(f);
    x = ox + (c + 0.5) * cell;
    y = oy + (r + 0.5) * cell;
    return true;
}

// Makes the effect object "effect_" + name at (x, y) on layer, its frame
// position kept in X and Y; null when the name has no object type.
FrameObject *make_particle(Frames *f, const std::string &name, double x, double y,
                           double layer)
{
    ObjectCreator create = get_object_creator("effect_" + name);
    if (create == nullptr)
        return nullptr;
    FrameObject *obj = f->add_object(create(to_int(x), to_int(y)), to_int(layer));
    set_value(obj, X, frame_x(obj));
    set_value(obj, Y, frame_y(obj));
    return obj;
}

// What every particle gets once placed.
void finish_particle(Frames *f, FrameObject *obj, double palette_x, double palette_y)
{
    obj->set_blend_color(palette_colour(f, to_int(palette_x), to_int(palette_y)));
    static_cast<Active *>(obj)->set_scale(float(extra_scale(f) * zoom(f)),
                                          scale_quality(f));
    set_value(obj, D, -20.0);
    set_value(obj, E, -20.0);
}

// KS_particle and KS_staticparticle: the particle's handle, if one was
// made, then nil.
void one_particle(Frames *f, bool jitter)
{
    if (!f->group_play)
        return;
    if (particles_on(f) && effect_count(f) < EFFECT_BUDGET) {
        const std::string name = LuaObject::get_str(1);
        double x, y;
        FrameObject *obj = nullptr;
        if (rotated_cell(f, LuaObject::get_int(2), LuaObject::get_int(3), x, y))
            obj = make_particle(f, name, x, y, LuaObject::get_int(6));
        if (obj != nullptr) {
            if (jitter) {
                const int h = to_int(last_value(f, TYPE_DATAGENERAL_1, J) * zoom(f) *
                                     extra_scale(f) * 0.5);
                const int jx = MTRandom::get_int(-h, h);
                obj->set_x(to_int(x + jx));
                const int jy = MTRandom::get_int(-h, h);
                obj->set_y(to_int(y + jy));
            }
            finish_particle(f, obj, LuaObject::get_int(4), LuaObject::get_int(5));
            LuaObject::push_int_return(handle(obj));
        }
    }
    LuaObject::push_nil_return();
}

// KS_particles and KS_particles_for_unit: owner goes to every particle.
void many_particles(Frames *f, bool for_unit)
{
    if (!f->group_play || !particles_on(f) || effect_count(f) >= EFFECT_BUDGET)
        return;
    const double asked = LuaObject::get_int(4);
    // A count below 0 asks for nothing.
    if (asked < 0.0)
        return;
    set_value(last(f, TYPE_DATAVARS_55), G, for_unit ? LuaObject::get_int(9) : 0.0);
    const double n = asked * last_value(f, TYPE_DATAGENERAL2_153, A);
    // A pass makes at most one particle: more passes than the budget has
    // room for could make nothing more, however large the count.
    const double room = double(EFFECT_BUDGET - effect_count(f));
    f->start_loop(LOOP_PARTICLES, Frames::loop_count(std::min(std::max(1.0, n), room)));
}

// Script channels count from 1, and 0 asks for a free channel; numbers
// beyond the channels are refused.
bool media_channel(double script_channel, int &channel)
{
    // NaN is no number at all: not the free channel 0 would ask for.
    if (std::isnan(script_channel))
        return false;
    const int n = to_int(script_channel);
    if (n < 0 || n > Media::CHANNEL_COUNT)
        return false;
    channel = n - 1;
    return true;
}

int sound_volume(Frames *f)
{
    return to_int(last_value(f, TYPE_DATAGENERAL3_225, F));
}

int music_volume(Frames *f)
{
    return to_int(last_value(f, TYPE_DATAGENERAL3_225, E));
}

} // namespace

void Frames::KS_particle_groups()
{
    one_particle(this, true);
}

void Frames::KS_staticparticle_groups()
{
    one_particle(this, false);
}

void Frames::KS_particles_groups()
{
    many_particles(this, false);
}

void Frames::KS_particles_for_unit_groups()
{
    many_particles(this, true);
}

// One pass makes one particle from the arguments of the call that started
// the loop. Once the budget is full no later pass could make one, so the
// loop ends there rather than run out a count a script made too large.
void Frames::loop_particles_0()
{
    if (!group_play)
        return;
    if (effect_count(this) >= EFFECT_BUDGET) {
        fast_loops[LOOP_PARTICLES].running = false;
        return;
    }
    const std::string name = LuaObject::get_str(1);
    const double c = LuaObject::get_int(2), r = LuaObject::get_int(3);
    const double placement = LuaObject::get_int(8);
    double x, y;
    bool placed = false;
    if (placement == 0.0)
        placed = grid_cell(this, c, r, x, y);
    else if (placement == 1.0)
        placed = rotated_cell(this, c, r, x, y);
    // Every pass has the same arguments: a pass that makes nothing means
    // none will, so the loop ends there with one log line.
    FrameObject *obj = placed ? make_particle(this, name, x, y, LuaObject::get_int(7)) : nullptr;
    if (obj == nullptr) {
        quillog_repeat("KS_particles: no particle", "KS_particles: no particle \"", name, "\" with placement ", placement);
        fast_loops[LOOP_PARTICLES].running = false;
        return;
    }
    finish_particle(this, obj, LuaObject::get_int(5), LuaObject::get_int(6));
    set_value(obj, W, last_value(this, TYPE_DATAVARS_55, G));
}

void Frames::KS_gateeffect_groups()
{
    if (!group_play)
        return;
    // Bounded by the effects that could still be made, as the particles are.
    const int count = std::min(loop_count(LuaObject::get_int(2)),
                               EFFECT_BUDGET - effect_count(this));
    if (count > 0)
        start_loop(LOOP_GATEEFFECT, count);
}

void Frames::KS_playsound_groups()
{
    media.play_name(LuaObject::get_str(1), -1, sound_volume(this), 0, 0, 0);
}

void Frames::KS_playsound_full_groups()
{
    const std::string name = LuaObject::get_str(1);
    const int pan = to_int(LuaObject::get_int(2));
    const int start = to_int(LuaObject::get_int(3));
    const int frequency = to_int(LuaObject::get_int(4));
    media.play_name(name, -1, sound_volume(this), pan, start, frequency);
}

void Frames::KS_playsound_freq_groups()
{
    const std::string name = LuaObject::get_str(1);
    media.play_name(name, -1, sound_volume(this), 0, 0, to_int(LuaObject::get_int(2)));
}

void Frames::KS_playsound_channel_groups()
{
    const std::string name = LuaObject::get_str(1);
    int channel;
    if (media_channel(LuaObject::get_int(2), channel))
        media.play_name(name, channel, sound_volume(this), 0, 0, 0);
}

void Frames::KS_playsound_musicvolume_groups()
{
    const std::string name = LuaObject::get_str(1);
    int channel;
    if (media_channel(LuaObject::get_int(2), channel))
        media.play_name(name, channel, music_volume(this), 0, 0, 0);
}

void Frames::KS_playmusic_groups()
{
    const std::string name = LuaObject::get_str(1);
    const double source = LuaObject::get_int(2);
    std::string path;
    if (source == 0.0) {
        if (!guarded_join("./Data\\Music\\", name + ".ogg", path, "KS_playmusic"))
            return;
    } else if (source == 1.0) {
        const std::string &world = string(this, TYPE_DATAGENERAL_1, B);
        if (!guarded_join("./Data\\Worlds\\", world + "\\Music\\" + name + ".ogg", path,
                          "KS_playmusic"))
            return;
    } else {
        return;
    }
    int channel;
    if (!media_channel(LuaObject::get_int(3), channel))
        return;
    media.play(path, channel, to_int(LuaObject::get_int(4)));
}

void Frames::KS_stopsound_groups()
{
    media.stop_name(LuaObject::get_str(1));
}

void Frames::KS_channelvolume_groups()
{
    int channel;
    if (!media_channel(LuaObject::get_int(1), channel))
        return;
    const double volume =
        std::min(LuaObject::get_int(2), last_value(this, TYPE_DATAGENERAL3_225, E));
    media.set_channel_volume(channel, to_int(volume));
}

void Frames::KS_sound_groups()
{
    if (group_play)
        set_value(last(this, TYPE_DATAGENERAL_1), G, LuaObject::get_int(1));
}

void Frames::KS_musicstate_groups()
{
    if (group_play)
        set_value(last(this, TYPE_DATAGENERAL2_153), N, LuaObject::get_int(1));
}
