// Written by hand: the promotional builds' time limit and thanks screen. In
// every other build the promo mode (D of DataGeneral4_259) is 0 and nothing
// here acts. Single data objects are their type's last instance.
#include "generated/frame1_1.h"
#include "game/spine/access.h"

#include "objects/ini.h"
#include "platform_display.h"
#include "run.h"

using namespace sheet;

namespace
{

// Compared with X of DataGeneral3_225, which event_func_2757 raises by one per run while C of
// DataGeneral_1 is 0, so only those runs count towards the limit.
constexpr double PROMO_TICKS = 54000; // 15 minutes at 60 ticks a second
constexpr double THANKS_TARGET = 17, THANKS_END_TARGET = 18;
constexpr double THANKS_STATE = 6;
constexpr double THANKS_MIN_TICKS = 80;

double promo(Frames *f)
{
    return value(f, TYPE_DATAGENERAL4_259, D);
}

bool in_transition(Frames *f)
{
    return f->instances[TYPE_TRANSITIONBLOB_89].size() != 0;
}

// Hands back a reference, so the events below read and write the same field through one call.
double &general(Frames *f, Letter letter)
{
    return value(last(f, TYPE_DATAGENERAL_1), letter);
}

} // namespace

// Acts in promo mode 1 only, while the shortcut in 2999 takes 1 and above. X goes back to 0 at the
// end, so the limit test fails on the next run and the transition is not started again.
void Frames::event_func_2996()
{
    if (value(this, TYPE_DATALOG_230, B) != 0.0 ||
        !(value(this, TYPE_DATAGENERAL3_225, X) >= PROMO_TICKS) || promo(this) != 1.0 ||
        value(this, TYPE_DATAGENERAL3_225, W) != 0.0 || general(this, C) != 0.0 ||
        in_transition(this))
        return;
    FrameObject *general3 = last(this, TYPE_DATAGENERAL3_225);
    value(general3, I) = 0.0;
    general(this, S) = 1.0;
    general(this, T) = THANKS_TARGET;
    start_loop(LOOP_TRANSITION, 1);
    value(general3, X) = 0.0;
}

// Follows either start of target 17 once R reads 1. Clearing R makes this a single step, and C = 6
// is the state in which event_func_3000 counts.
void Frames::event_func_2997()
{
    if (general(this, T) != THANKS_TARGET || !(promo(this) >= 1.0) || general(this, R) != 1.0)
        return;
    INI *save = last<INI>(this, TYPE_INISAVE_72);
    const std::string world = string(this, TYPE_DATAGENERAL_1, B);
    if (save != nullptr) {
        // For a world "abc" this deletes the groups "abc", "abc_prize", "abc_bonus" and
        // "abc_clears".
        for (const char *suffix : {"", "_prize", "_bonus", "_clears"})
            save->delete_group(world + suffix);
    }
    general(this, C) = THANKS_STATE;
    general(this, O) = 30.0;
    general(this, R) = 0.0;
    general(this, S) = 0.0;
}

void Frames::event_func_2998()
{
    if (general(this, T) != THANKS_END_TARGET || !(promo(this) >= 1.0) ||
        general(this, R) != 1.0)
        return;
    value(last(this, TYPE_DATAGENERAL3_225), V) = 1.0;
}

// The first key must be held while the second is newly pressed. Leads to the same target as the
// time limit, but leaves X as it is.
void Frames::event_func_2999()
{
    const int LEFT_CONTROL = 1073742048, KEY_T = 116;
    if (!is_key_pressed(LEFT_CONTROL) || !is_key_pressed_once(KEY_T) || !(promo(this) >= 1.0) ||
        !platform_has_focus())
        return;
    general(this, S) = 1.0;
    general(this, T) = THANKS_TARGET;
    start_loop(LOOP_TRANSITION, 1);
}

// Counts A only once no transition blob is left, so the 80 counts that event_func_3001 waits for
// start when the transition is over. A negative A stays where it is.
void Frames::event_func_3000()
{
    FrameObject *thanks = last(this, TYPE_DEMOTHANKS_261);
    if (general(this, C) != THANKS_STATE || in_transition(this) || !(promo(this) >= 1.0) ||
        !(value(thanks, A) >= 0.0))
        return;
    value(thanks, A) += 1.0;
}

// R is cleared before the target becomes 18, so event_func_2998 cannot act on a 1 left from before
// and waits until R is 1 again.
void Frames::event_func_3001()
{
    if (!(value(this, TYPE_DEMOTHANKS_261, A) >= THANKS_MIN_TICKS) || !(promo(this) >= 1.0) ||
        value(this, TYPE_DATACONTROLS_202, I) != 1.0)
        return;
    general(this, R) = 0.0;
    general(this, T) = THANKS_END_TARGET;
    start_loop(LOOP_TRANSITION, 1);
    general(this, S) = 1.0;
}
