// The animated text effects: one state per effects id, restarted when its
// text changes or a tick was skipped, advanced once per tick otherwise.
#include "tuvo.h"
#include "tuvo_text.h"

#include "runstate.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Animates text, keeping one state per effects id. set_text_effects stores an id and an effect
// name in two globals, and get_text_effects reads that selection, so the id must be set before the
// text is looked up. The lookup finds or creates the state, then restarts it, advances it or
// returns it unchanged, timing everything by global_loop_count.
std::string current_text_effects;
uint32_t current_text_effects_id = 0;

namespace
{

// Entries live for the rest of the run; the commands keep pointers to them.
std::map<uint32_t, std::unique_ptr<TextEffects>> &text_effects()
{
    static auto *m = new std::map<uint32_t, std::unique_ptr<TextEffects>>;
    return *m;
}

float random_unit(float factor)
{
    return float(cross_random()) * factor / 32768.0f;
}

float blend_to_one(float v, double rate)
{
    // Closes the fraction rate of the gap to 1, so steps shrink as v nears it: 0.7 at rate 0.07
    // gives 0.721.
    return float(double(v) + (1.0 - double(v)) * rate);
}

void restart(TextEffects &e, const std::string &text, int now)
{
    e.zoom = 0.0f;
    e.type = TextEffects::NONE;
    e.start_tick = e.last_tick = now;
    e.count = 0;
    e.text = text;
    // The name is read only on a restart; an unknown one leaves NONE and a count of 0, so nothing
    // animates.
    if (current_text_effects == "wave")
        e.type = TextEffects::WAVE;
    else if (current_text_effects == "congrats")
        e.type = TextEffects::CONGRATS;
    else if (current_text_effects == "ending")
        e.type = TextEffects::ENDING;
    else
        return;
    // Records go by byte, not by character, and bytes beyond RECORDS get none.
    e.count = int(std::min<size_t>(text.size(), TextEffects::RECORDS));
    if (e.type == TextEffects::CONGRATS)
        e.zoom = 0.7f;
    for (int i = 0; i < e.count; i++) {
        float *r = e.records[i];
        switch (e.type) {
        case TextEffects::CONGRATS:
            // A start delay in seconds: advance leaves r[0] at 0 until t reaches it.
            r[1] = random_unit(0.4f);
            r[0] = 0.0f;
            break;
        case TextEffects::WAVE: {
            r[1] = r[2] = 0.0f;
            // A random angle in radians; its cosine and sine form the unit direction the wave
            // swings along.
            const float a = random_unit(6.2831855f);
            r[3] = std::cos(a);
            r[4] = std::sin(a);
            r[0] = 0.0f;
            break;
        }
        case TextEffects::ENDING: {
            r[0] = r[1] = 0.0f;
            r[2] = random_unit(0.6f) - 0.3f;
            r[3] = random_unit(0.6f) - 0.3f;
            // Drawn in its own statement because C++ leaves the operand order of a subtraction
            // open.
            const float r1 = random_unit(0.5f);
            r[5] = r1 - random_unit(0.5f);
            r[4] = 0.0f;
            break;
        }
        default:
            break;
        }
    }
}

void advance(TextEffects &e, float t)
{
    switch (e.type) {
    case TextEffects::CONGRATS:
        e.zoom = blend_to_one(e.zoom, 0.07);
        for (int i = 0; i < e.count; i++)
            if (e.records[i][1] <= t)
                e.records[i][0] = blend_to_one(e.records[i][0], 0.1);
        break;
    case TextEffects::WAVE:
        for (int i = 0; i < e.count; i++) {
            float *r = e.records[i];
            const float d = std::cos(100.0f * r[3] + 3.0f * t) * 1.25f;
            r[1] = r[3] * d;
            r[2] = d * r[4];
            r[0] = blend_to_one(r[0], 0.15);
        }
        break;
    case TextEffects::ENDING:
        for (int i = 0; i < e.count; i++) {
            float *r = e.records[i];
            // These steps ignore t and add up per call, so a second advance within one tick would
            // double the speed.
            r[0] += r[2] * 0.2f;
            r[1] += r[3] * 0.2f;
            r[4] += r[5];
        }
        break;
    default:
        break;
    }
}

} // namespace

void set_text_effects(uint32_t id, const std::string &name)
{
    current_text_effects_id = id;
    current_text_effects = name;
}

TextEffects *get_text_effects(const std::string &text)
{
    const int now = int(global_loop_count);
    std::unique_ptr<TextEffects> &slot = text_effects()[current_text_effects_id];
    if (!slot) {
        slot.reset(new TextEffects);
        slot->start_tick = now;
    }
    TextEffects &e = *slot;
    // With last_tick 10, tick 11 continues and tick 12 restarts.
    if (e.text == text && uint32_t(e.last_tick) + 1u >= uint32_t(now)) {
        if (e.last_tick == now)
            return &e;
        e.last_tick = now;
        // Ticks become seconds at 60 per second.
        const float t = float(now - e.start_tick) * 0.016666668f;
        advance(e, t);
        return &e;
    }
    restart(e, text, now);
    return &e;
}

void reset_text_effects()
{
    // Frees every state, so pointers returned earlier become invalid; tuvo_reset_text clears
    // draw_commands first.
    text_effects().clear();
    current_text_effects.clear();
    current_text_effects_id = 0;
}

void TuvoImpl::SetTextEffects(int id, const std::string &name)
{
    set_text_effects(static_cast<uint32_t>(id), name);
}

void TuvoImpl::SetTextEffects(FrameObject *object, const std::string &name)
{
    // Keeps the address's low 32 bits; the sum wraps, and a null object gives 5000.
    set_text_effects(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)) + 5000u, name);
}
