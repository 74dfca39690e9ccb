// Written by hand: the victory display of a won level. The text counts 15
// stages of 4 ticks and throws a blob out behind itself at each, to the
// right and to the left by turns; a clear sprays confetti, a completion
// flowers; the word is asked of the scripts once per win and, when the
// game draws its texts with the TrueType font, drawn centred with the
// "congrats" effect instead of the sprite. Then the display shrinks away.
#include "game/play/play.h"

#include "generated/objects.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"
#include "objects/tuvo/tuvo.h"

#include <algorithm>
#include <cmath>

using namespace sheet;

namespace
{

constexpr double LAST_STAGE = 15.0;
constexpr double TICKS_PER_STAGE = 4.0;
// Compared for equality with a count that rises by one a tick and runs on past it, so the ending
// events act in a single tick instead of repeating.
constexpr double DISPLAY_END = 200.0;
constexpr int SHOWING = 0;
constexpr int DISAPPEARING = 12;
// The text's direction is the kind of win.
constexpr int PLAIN_WIN = 0;
// These numbers are also added to WORD_FETCH, giving 28, 29 and 30, so no two kinds of win may
// share a value.
constexpr int CLEAR_WIN = 1;
constexpr int COMPLETE_WIN = 2;
// Trigger-once words of the three word fetches.
constexpr int WORD_FETCH = 28;

// The cast is unchecked: pass only objects whose type is built on Active.
Active *active(FrameObject *obj)
{
    return static_cast<Active *>(obj);
}

template <class Test, class Act> void each_text(Frames *f, Test test, Act act)
{
    each_alive(f, TYPE_VICTORYTEXT_231, test, act);
}

// Walks the whole list even after a match and returns the first text that passes, or null when
// none does.
template <class Test> FrameObject *first_text(Frames *f, Test test)
{
    FrameObject *found = nullptr;
    each_text(f, test, [&](FrameObject *o) {
        if (found == nullptr)
            found = o;
    });
    return found;
}

template <class Act> void each_blob(Frames *f, Act act)
{
    each_alive(
        f, TYPE_VICTORYBLOB_233, [](FrameObject *) { return true; }, act);
}

int kind(FrameObject *text)
{
    return text->get_direction();
}

// Value B is read here as the hold counter of event_func_1666. Events 1667 and 1668 both rely on
// this answer, so B must not change between them.
bool display_ending(Frames *f)
{
    return first_text(f, [](FrameObject *t) {
               return val(t, A) == LAST_STAGE && val(t, B) == DISPLAY_END;
           }) != nullptr;
}

// A particle made by the display, at the spot the factory puts it first.
FrameObject *new_particle(Frames *f)
{
    FrameObject *p = f->add_object(create_levelparticle_224(4, -133), 1);
    select_only(f->instances[TYPE_LEVELPARTICLE_224], p);
    return p;
}

// The colour the script named: result 1 kept, results 2 and 3 the pixel.
void colour_from_script(Frames *f, FrameObject *p)
{
    // These are the results left by "genflowercolour", which ask_colour calls in the preceding
    // event; another script call in between would replace them. Casting a double outside the int
    // range is undefined, so such coordinates give colour 0 instead.
    const double x = LuaObject::get_int_return(2), y = LuaObject::get_int_return(3);
    p->set_blend_color(
        in_int_range(x) && in_int_range(y) ? palette_colour(f, int(x), int(y)) : 0);
    set_string(p, J, LuaObject::get_str_return(1));
}

bool particles_allowed(Frames *f)
{
    return value(general5(f), F) == 0.0 && value(general(f), W) == 0.0;
}

// The timer must equal 2 exactly. One that slipped past would not come due again, so a due timer
// has to return to 0 before it is next counted up.
bool timer_due(FrameObject *t, int win)
{
    return val(t, C) == 2.0 && kind(t) == win;
}

// One call serves however many texts are due. It is made even while particles are not allowed; the
// colour then goes unused.
void ask_colour(Frames *f, int win)
{
    if (f->group_play && first_text(f, [win](FrameObject *t) { return timer_due(t, win); }))
        f->call_script("genflowercolour");
}

// The particle events take the texts whose timer is due; true when any.
bool take_due_texts(Frames *f, int win)
{
    if (!f->group_play || !particles_allowed(f))
        return false;
    // Callers learn only whether a text was due, so several due texts still make one particle.
    bool any = false;
    each_text(
        f, [win](FrameObject *t) { return timer_due(t, win); },
        [&](FrameObject *t) {
            val(t, C) = 0.0;
            any = true;
        });
    return any;
}

// Catches the timers that take_due_texts leaves alone while particles are not allowed. Without
// this they would climb to 3 and the spray would not resume later. It has to run after the
// particle event, which would otherwise find nothing due.
void reset_due_timers(Frames *f, int win)
{
    if (!f->group_play)
        return;
    each_text(
        f, [win](FrameObject *t) { return timer_due(t, win); },
        [](FrameObject *t) { val(t, C) = 0.0; });
}

void fetch_word(Frames *f, int win, const char *key)
{
    if (!f->group_play)
        return;
    auto of_kind = [win](FrameObject *t) { return kind(t) == win; };
    // The order of the tests matters: acts_once is not consulted until a text of this kind exists,
    // so ticks without one leave its trigger-once word alone.
    if (first_text(f, of_kind) == nullptr || !acts_once(f, WORD_FETCH + win))
        return;
    LuaObject::push_str(key);
    f->call_script("langtext");
    const std::string word = LuaObject::get_str_return(1);
    // String A holds the word that event_func_1682 draws; it is separate from value A, the stage.
    each_text(f, of_kind, [&](FrameObject *t) { set_string(t, A, word); });
}

} // namespace

void Frames::event_func_1663()
{
    if (!group_play)
        return;
    each_text(
        this, [](FrameObject *t) { return val(t, A) < LAST_STAGE; },
        [](FrameObject *t) { val(t, B) += 1.0; });
}

void Frames::event_func_1664()
{
    // A stage held by a transition advances as soon as the transition is
    // over; waiting for exactly 4 would hold it for good.
    if (!group_play || value(general3(this), S) != 0.0)
        return;
    // Every due text advances, but only the first one met places a blob, so two texts in step do
    // not double the blobs.
    FrameObject *first = nullptr;
    each_text(
        this, [](FrameObject *t) { return val(t, B) >= TICKS_PER_STAGE && val(t, A) < LAST_STAGE; },
        [&](FrameObject *t) {
            val(t, B) = 0.0;
            val(t, A) += 1.0;
            if (first == nullptr)
                first = t;
        });
    if (first == nullptr)
        return;
    FrameObject *blob = add_object(create_victoryblob_233(-224, 169), 1);
    select_only(instances[TYPE_VICTORYBLOB_233], blob);
    // Read after the increment, so the blobs are numbered from 1 to 15.
    const double stage = val(first, A);
    // Odd stages to the right, even to the left, further out each time.
    const double side = 2.0 * std::fmod(stage, 2.0) - 1.0;
    active(blob)->set_scale(0.01f, 0);
    // The offset is half of J times the stage: with J at 24, stage 3 lands 36 to the right and
    // stage 4 lands 48 to the left.
    val(blob, D) = frame_x(first) + value(general(this), J) * 0.5 * (side * stage);
    val(blob, E) = frame_y(first);
    // Value A is the blob's state: 1 lets event_func_1665 grow it, 2 lets event_func_1669 shrink
    // it.
    val(blob, A) = 1.0;
    blob->set_blend_color(palette_colour(this, 1, 0));
    val(blob, F) = stage;
    if (FrameObject *back = last(this, TYPE_VICTORYTEXTBACK_232))
        blob->move_back(back);
    blob->set_angle(float(MTRandom::get_int(0, 359)), 0);
    blob->move_back();
}

void Frames::event_func_1665()
{
    if (!group_play)
        return;
    each_blob(this, [](FrameObject *b) {
        if (val(b, A) != 1.0)
            return;
        active(b)->set_scale(float(std::max(0.01, val(b, G) * 0.01)), 0);
        // G is the size in percent and closes a tenth of the gap to 100 - 6 * stage each tick.
        // Stage 1 aims at 94, so from 0 it goes to 9.4, then 17.86; stage 15 aims at 10. Outer
        // blobs therefore end up smaller.
        val(b, G) += ((100.0 - 6.0 * val(b, F)) - val(b, G)) * 0.1;
        b->set_angle(b->get_angle() + 1.0f, 0);
    });
}

// B changes its role here: it was set to 0 when the last stage was reached, and now counts how
// long the finished display has been held.
void Frames::event_func_1666()
{
    if (!group_play)
        return;
    each_text(
        this, [](FrameObject *t) { return val(t, A) == LAST_STAGE; },
        [](FrameObject *t) { val(t, B) += 1.0; });
}

void Frames::event_func_1667()
{
    if (!group_play || !display_ending(this))
        return;
    // Confetti keeps its name, since only particles named "flower" match.
    each_alive(
        this, TYPE_LEVELPARTICLE_224,
        [](FrameObject *p) { return str(p, A) == "flower"; },
        [](FrameObject *p) { set_string(p, A, "flowergone"); });
}

void Frames::event_func_1668()
{
    if (!group_play || !display_ending(this))
        return;
    each_alive(
        this, TYPE_VICTORYTEXTBACK_232, [](FrameObject *) { return true; },
        [](FrameObject *o) { active(o)->force_animation(DISAPPEARING); });
    each_text(
        this, [](FrameObject *t) { return val(t, A) == LAST_STAGE && val(t, B) == DISPLAY_END; },
        [](FrameObject *t) { active(t)->force_animation(DISAPPEARING); });
    // Leaving state 1 also stops the growth, which would otherwise overwrite the shrinking scale.
    each_blob(this, [](FrameObject *b) { val(b, A) = 2.0; });
}

void Frames::event_func_1669()
{
    if (!group_play)
        return;
    const int quality = scale_quality(this);
    each_blob(this, [quality](FrameObject *b) {
        // At 0.02 a tick a blob near 0.94 needs about 47 ticks to vanish. Nothing is destroyed
        // here; event_func_1670 removes the blobs along with the text.
        if (val(b, A) == 2.0)
            active(b)->set_scale(active(b)->x_scale - 0.02f, quality);
    });
}

void Frames::event_func_1670()
{
    if (!group_play)
        return;
    bool gone = false;
    each_text(
        this,
        [](FrameObject *t) {
            // The end of the text's animation decides when the display goes, whatever size the
            // blobs have reached by then.
            return val(t, A) == LAST_STAGE && active(t)->finished_animation == DISAPPEARING;
        },
        [&](FrameObject *t) {
            t->destroy();
            gone = true;
        });
    if (!gone)
        return;
    each_alive(
        this, TYPE_VICTORYTEXTBACK_232, [](FrameObject *) { return true; },
        [](FrameObject *o) { o->destroy(); });
    each_blob(this, [](FrameObject *b) { b->destroy(); });
}

// No stage is tested, so confetti continues through the hold until the text leaves its showing
// animation.
void Frames::event_func_1671()
{
    if (!group_play)
        return;
    each_text(
        this,
        [](FrameObject *t) { return active(t)->test_animation(SHOWING) && kind(t) == CLEAR_WIN; },
        [](FrameObject *t) { val(t, C) += 1.0; });
}

void Frames::event_func_1672()
{
    if (!group_play)
        return;
    each_text(
        this,
        [](FrameObject *t) {
            // Stages 2 to 14 only, so flowers stop once the last stage is reached. With no
            // transition holding a stage that is 13 * 4 = 52 ticks, or about 26 flowers at one
            // every second tick.
            return active(t)->test_animation(SHOWING) && kind(t) == COMPLETE_WIN &&
                   val(t, A) > 1.0 && val(t, A) < LAST_STAGE;
        },
        [](FrameObject *t) { val(t, C) += 1.0; });
}

void Frames::event_func_1673()
{
    ask_colour(this, CLEAR_WIN);
}

void Frames::event_func_1674()
{
    if (!take_due_texts(this, CLEAR_WIN))
        return;
    FrameObject *p = new_particle(this);
    p->set_x(MTRandom::get_int(0, width));
    p->set_y(0);
    // Gives a value from 5 to 15.
    val(p, C) = MTRandom::get_int(100, 300) * 0.05;
    set_string(p, A, "confetti");
    set_flag(p, 1, true);
    val(p, F) = MTRandom::get_int(0, 359);
    p->set_direction(1, true);
    colour_from_script(this, p);
}

void Frames::event_func_1675()
{
    reset_due_timers(this, CLEAR_WIN);
}

void Frames::event_func_1676()
{
    ask_colour(this, COMPLETE_WIN);
}

void Frames::event_func_1677()
{
    if (!take_due_texts(this, COMPLETE_WIN))
        return;
    FrameObject *p = new_particle(this);
    // A point on a circle of 24 pixels round the centre, turning 400
    // degrees a second.
    const double a = clock_ms(this) * 0.4;
    p->set_x(to_int(width * 0.5 + cos_degrees(a) * 24.0));
    p->set_y(to_int(height * 0.5 + sin_degrees(a) * -24.0));
    set_string(p, A, "flower");
    val(p, F) = MTRandom::get_int(0, 359);
    p->set_direction(4, true);
    active(p)->set_scale(0.1f, scale_quality(this));
    // The angle from the centre to the flower, negated because screen y grows downwards.
    const double b =
        std::atan2(frame_y(p) - height * 0.5, frame_x(p) - width * 0.5) * -DEGREES_PER_RADIAN;
    // B and C take the signs of the flower's offset from the centre, so they point outwards.
    // Directly right of it the angle is 0, giving B 22.5 to 40 and C 0; directly below it is -90,
    // giving B 0 and C 6 to 22.5.
    val(p, B) = MTRandom::get_int(45, 80) * cos_degrees(b) * 0.5;
    val(p, C) = MTRandom::get_int(12, 45) * sin_degrees(b) * -0.5;
    set_flag(p, 1, true);
    colour_from_script(this, p);
}

void Frames::event_func_1678()
{
    reset_due_timers(this, COMPLETE_WIN);
}

void Frames::event_func_1679()
{
    fetch_word(this, PLAIN_WIN, "ingame_victory");
}

void Frames::event_func_1680()
{
    fetch_word(this, CLEAR_WIN, "ingame_clear");
}

void Frames::event_func_1681()
{
    fetch_word(this, COMPLETE_WIN, "ingame_complete");
}

void Frames::event_func_1682()
{
    FrameObject *newest = last(this, TYPE_VICTORYTEXT_231);
    FrameObject *ext = last(this, TYPE_TUVOEXTENSION_318);
    if (!group_play || value(general4(this), W) != 1.0 || newest == nullptr)
        return;
    each_text(
        this, [](FrameObject *) { return true; }, [](FrameObject *t) { t->set_visible(false); });
    // Without the extension no word is drawn, yet the sprites are still hidden and D still counts.
    if (ext != nullptr) {
        TuvoImpl &tuvo = static_cast<TuvoObject *>(ext)->tuvo;
        tuvo.SetTextEffects(3, "congrats");
        // Only the newest text's word is drawn, however many texts are alive. The size grows with
        // J: a J of 4 gives 60.
        tuvo.DrawCenterText(string(newest, A), to_int(value(general5(this), J) * 6.0 + 36.0),
                            width / 2, height / 2);
        // Clears the effect so that it does not carry over to later texts drawn through the same
        // object.
        tuvo.SetTextEffects(0, "");
    }
    each_alive(
        this, TYPE_VICTORYTEXTBACK_232, [](FrameObject *) { return true; },
        [](FrameObject *o) { o->set_visible(false); });
    each_text(
        this, [](FrameObject *) { return true; }, [](FrameObject *t) { val(t, D) += 1.0; });
}
