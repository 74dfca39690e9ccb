// Written by hand: the credits. The lines of the credits file go to the
// scripts one by one ("creditstext"), 38 ticks apart (3 in the fast
// credits); once every line has scrolled out, or on a click or confirm, a
// transition ends them, and on its covered tick the title screen and main
// menu come back. The credit letters spring towards their targets; the
// credits texts start after their delay.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "media.h"
#include "objects/active.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"
#include "platform_display.h"
#include "run.h"

#include <string>

using namespace sheet;

namespace
{

// Written to general's T when the credits end and compared in covered(), so the covered tick of
// this transition is told apart from that of a transition with another value in T.
constexpr double END_CREDITS = 16.0;

FrameObject *general(Frames *f) { return last(f, TYPE_DATAGENERAL_1); }
FrameObject *general2(Frames *f) { return last(f, TYPE_DATAGENERAL2_153); }
FrameObject *general3(Frames *f) { return last(f, TYPE_DATAGENERAL3_225); }
FrameObject *general4(Frames *f) { return last(f, TYPE_DATAGENERAL4_259); }
FrameObject *ending(Frames *f) { return last(f, TYPE_DATAENDING_253); }
ListObject *lines(Frames *f) { return last<ListObject>(f, TYPE_LEVELLIST_32); }

bool in_credits(Frames *f) { return value(general(f), C) == 2.0; }
double fast(Frames *f) { return value(ending(f), H); }
double counter(Frames *f) { return value(general3(f), O); }
void set_counter(Frames *f, double v) { set_value(general3(f), O, v); }

// The line the counter points at, when it is one of the list's.
bool line_due(Frames *f, std::string &line)
{
    ListObject *list = lines(f);
    const double k = counter(f);
    // The range is checked before the cast, because turning a double that does not fit into an int
    // is undefined. A counter of 0 means the feed is off, which is how the return handlers stop it
    // with set_counter(f, 0.0).
    if (list == nullptr || !(k > 0.0) || !in_int_range(k))
        return false;
    line = list->get_line(int(k) - 1);
    // The counter is one-based: with 3 lines, 3 reads index 2 and passes (3 < 4), while 4 is
    // refused. An empty line is refused too, and since hand_out then leaves the counter alone, the
    // feed halts there.
    return !line.empty() && k < double(list->get_count()) + 1.0;
}

void hand_out(Frames *f, double timer, double number)
{
    std::string line;
    if (!line_due(f, line))
        return;
    // The timer restarts below zero and event_func_2537 adds 1 per call while a line is due. From
    // -37 it takes 38 steps to get above 0, from -2 it takes 3.
    set_value(general4(f), R, timer);
    LuaObject::push_str(line);
    LuaObject::push_int(to_int(number));
    f->call_script("creditstext");
    set_counter(f, counter(f) + 1.0);
}

// The limit is negative for a positive J: a J of 20 gives -50, and a text counts as out once its
// value is below that.
double scroll_limit(Frames *f) { return -2.5 * value(general(f), J); }

bool may_end(Frames *f)
{
    // S is 1 from end_credits until back_to_title, so a second request during the running
    // transition is refused. A transition blob still on screen refuses it as well.
    return in_credits(f) && value(general(f), O) == 0.0 && value(general(f), S) == 0.0 &&
           f->instances[TYPE_TRANSITIONBLOB_89].empty();
}

void end_credits(Frames *f)
{
    // S and T are set before the loop starts, so whatever runs in it already finds the credits
    // marked as ending and the purpose in T.
    set_value(general(f), S, 1.0);
    set_value(general(f), T, END_CREDITS);
    set_value(general4(f), C, 0.0);
    f->start_loop(LOOP_TRANSITION, 1);
}

bool covered(Frames *f)
{
    // T keeps its value after the return; it is R, set to 0 in back_to_title, that makes this
    // false again. Handlers that test covered() must therefore run before the return on that tick.
    return value(general(f), T) == END_CREDITS && value(general(f), R) == 1.0;
}

// The return clears the covered signal before the credits texts are
// cleared on the same tick; the tick of the return is kept for them.
const Frames *returned_frame = nullptr;
int returned_tick = -1;

void mark_return(Frames *f)
{
    returned_frame = f;
    returned_tick = f->update_count;
}

bool returned_now(Frames *f)
{
    // The frame is compared as well as the tick, since update_count belongs to a frame and another
    // one could hold the same number.
    return returned_frame == f && returned_tick == f->update_count &&
           value(general(f), T) == END_CREDITS;
}

void destroy_all(Frames *f, int type)
{
    each(f, type, [](FrameObject *o) {
        if (alive(o))
            o->destroy();
    });
}

void show_all(Frames *f, int type, bool on)
{
    each(f, type, [on](FrameObject *o) { o->set_visible(on); });
}

void name_colour(Frames *f, int type, const char *colour)
{
    each(f, type, [colour](FrameObject *o) { set_string(o, B, colour); });
}

void menu_track(Frames *f)
{
    // The volume goes to 0 before the track is started, so the music does not come in at the level
    // the channel had before.
    media.set_channel_volume(0, 0);
    media.play("./Data\\Music\\menu.ogg", 0, -1);
}

// The title screen is back: shown, its group on, the cursor on "credits".
void back_to_title(Frames *f)
{
    mark_return(f);
    FrameObject *g = general(f);
    // Leaving 2 here makes in_credits() false, which shuts the handlers that end the credits.
    // Clearing R ends the covered signal, and clearing S lets the next credits be ended again.
    set_value(g, C, 4.0);
    set_value(g, R, 0.0);
    set_value(g, S, 0.0);
    if (FrameObject *cursor = last(f, TYPE_INTROSELECTOR_193)) {
        cursor->set_visible(true);
        set_value(cursor, A, 4.0);
    }
    f->group_title = 1;
    f->start_loop(LOOP_SHOWTITLE, 1);
}

// Gives a speed between -2 and 2 in steps of 0.1; text_speed stays between -0.3 and 0.3 in steps
// of 0.01.
double letter_speed() { return MTRandom::get_int(-20, 20) * 0.1; }
double text_speed() { return MTRandom::get_int(-30, 30) * 0.01; }

template <class Act> void each_letter(Frames *f, Act act)
{
    each(f, TYPE_ENDINGCREDITS_286, [&](FrameObject *o) {
        // val gives direct access to an object's values, so objects without any are skipped here
        // and the actions need no check of their own.
        if (has_alterables(o))
            act(o);
    });
}

template <class Act> void each_text(Frames *f, Act act)
{
    each(f, TYPE_LEVELINTROTEXT_256, [&](FrameObject *o) {
        if (has_alterables(o))
            act(o);
    });
}

// A is the letter's stage: 1 waits for its set-up, 2 is set up, 3 is shown and growing, 4 is
// shrinking away. The spring acts from stage 2 on, and a G other than 0 suspends it.
bool springs(FrameObject *o) { return val(o, G) == 0.0 && val(o, A) > 1.0; }

} // namespace

// ---- the line feed --------------------------------------------------------------

void Frames::event_func_2537()
{
    std::string line;
    if (line_due(this, line))
        set_value(general4(this), R, value(general4(this), R) + 1.0);
}

void Frames::event_func_2538()
{
    if (value(general4(this), R) > 0.0 && fast(this) == 0.0)
        hand_out(this, -37.0, 0.0);
}

void Frames::event_func_2539()
{
    // The number passed is the line's zero-based index, as the counter is read before hand_out
    // raises it: the first line, at counter 1, is sent with 0.
    if (value(general4(this), R) > 0.0 && fast(this) > 0.0)
        hand_out(this, -2.0, counter(this) - 1.0);
}

// ---- the end: every line gone, a click or confirm -------------------------------

void Frames::event_func_2540()
{
    if (!in_credits(this))
        return;
    const double limit = scroll_limit(this);
    ObjectList &list = instances[TYPE_LEVELINTROTEXT_256];
    // The selection is narrowed to the texts beyond the limit, and a first link of 0 means none
    // was left. A single such text is enough to go on.
    select_living(list, [limit](FrameObject *o) { return val(o, E) < limit; });
    if (list.items[0].next == 0)
        return;
    // The flag is raised before the loop so that the loop's handlers find it set. This handler
    // does not end the credits itself; it just starts the check.
    set_value(last(this, TYPE_DATAVARS_55), A, 1.0);
    start_loop(LOOP_CHECKCREDITEND, 1);
}

void Frames::event_func_2541()
{
    if (!in_credits(this))
        return;
    const double limit = scroll_limit(this);
    ObjectList &list = instances[TYPE_HUDCUSTOMTEXT_319];
    select_living(list, [limit](FrameObject *o) { return val(o, I) < limit; });
    if (list.items[0].next == 0)
        return;
    set_value(last(this, TYPE_DATAVARS_55), A, 1.0);
    start_loop(LOOP_CHECKCREDITEND, 1);
}

void Frames::event_func_2542()
{
    // These are the conditions of may_end plus N at 0 and the window having focus, so a click
    // meant for another window does not end the credits.
    if (!is_mouse_pressed_once(1) || !in_credits(this) || value(general(this), O) != 0.0 ||
        value(general3(this), N) != 0.0 || value(general(this), S) != 0.0 ||
        !instances[TYPE_TRANSITIONBLOB_89].empty() || !platform_has_focus())
        return;
    end_credits(this);
}

void Frames::event_func_2543()
{
    // When a click has ended the credits earlier on the same tick, S is already 1 and may_end
    // refuses the confirm, so the transition is not started twice.
    if (value(last(this, TYPE_DATACONTROLS_202), I) != 1.0 || !may_end(this) ||
        value(general3(this), N) != 0.0)
        return;
    end_credits(this);
}

void Frames::event_func_2544()
{
    if (in_credits(this) && value(general3(this), S) == 1.0 && value(general4(this), C) == 0.0 &&
        value(general4(this), O) == 1.0)
        set_value(general4(this), C, 1.0);
}

// ---- the covered tick: back to the title ----------------------------------------

void Frames::event_func_2545()
{
    // H picks the clean-up: 0 comes here, above 0 goes to event_func_2546 and event_func_2547.
    // This one has to run before event_func_2547 sets H to 0, or both clean-ups would happen on
    // one tick.
    if (!covered(this) || fast(this) != 0.0)
        return;
    set_value(ending(this), B, 0.0);
    set_value(ending(this), H, 0.0);
    destroy_all(this, TYPE_CUSTOMSPRITE_222);
    set_value(general2(this), X, 0.0);
    set_value(general4(this), C, 0.0);
    set_counter(this, 0.0);
}

void Frames::event_func_2546()
{
    // Needs H still above 0, so it must run before event_func_2547, which clears it.
    if (!covered(this) || !(fast(this) > 0.0))
        return;
    menu_track(this);
    for (int type : {TYPE_TITLELETTER1_107, TYPE_TITLELETTER2_108, TYPE_TITLELETTER5_111,
                     TYPE_TITLELETTER6_112, TYPE_TITLELETTER7_113})
        name_colour(this, type, "dim_purple");
    for (int type : {TYPE_TITLELETTER3_109, TYPE_TITLELETTER4_110})
        name_colour(this, type, "dim_white");
    name_colour(this, TYPE_TITLEDASH_120, "dim_white");
    name_colour(this, TYPE_INTROPRESENTS2_263, "dim_white");
    destroy_all(this, TYPE_TITLEBACKGROUND_260);
    set_value(general4(this), O, 1.0);
    set_counter(this, 0.0);
    name_colour(this, TYPE_TITLEEDITORHYPE_365, "dim_white");
}

void Frames::event_func_2547()
{
    if (!covered(this) || !(fast(this) > 0.0))
        return;
    set_value(ending(this), B, 0.0);
    set_value(ending(this), H, 0.0);
    set_value(general2(this), X, 0.0);
    call_script("setbackcolour");
    set_counter(this, 0.0);
    set_value(general3(this), T, 1.0);
    group_play = 0;
}

void Frames::event_func_2548()
{
    // G picks the way back: 0 closes the menu here, 1 or more opens the main menu in
    // event_func_2549. Both call back_to_title, which clears R, so after one of them the other
    // finds covered() false.
    if (!covered(this) || value(ending(this), G) != 0.0)
        return;
    back_to_title(this);
    call_script("closemenu");
    show_all(this, TYPE_TITLEBACKGROUND_260, true);
    set_value(last(this, TYPE_DATAEDITOR2_241), C, 0.0);
    destroy_all(this, TYPE_LEVELINTROTEXT_256);
    set_counter(this, 0.0);
    set_string(last(this, TYPE_DATAEDITOR4_352), I, "credits");
}

void Frames::event_func_2549()
{
    if (!covered(this) || !(value(ending(this), G) >= 1.0))
        return;
    set_value(ending(this), G, 0.0);
    back_to_title(this);
    show_all(this, TYPE_TITLEBACKGROUND_260, true);
    LuaObject::push_str("main");
    call_script("changemenu");
    start_loop(LOOP_REMOVECREDITS, 1);
    set_value(general2(this), X, 0.0);
    set_value(last(this, TYPE_DATAEDITOR2_241), C, 0.0);
    destroy_all(this, TYPE_LEVELINTROTEXT_256);
    menu_track(this);
    set_value(ending(this), A, 0.0);
    set_value(ending(this), B, 0.0);
    set_counter(this, 0.0);
    set_value(ending(this), K, 0.0);
    group_play = 0;
    set_string(last(this, TYPE_DATAEDITOR4_352), I, "credits");
}

void Frames::event_func_2550()
{
    // By now the return may have cleared the covered signal, so the remembered tick counts too.
    // Texts whose B is "main" are kept.
    if (!covered(this) && !returned_now(this))
        return;
    each(this, TYPE_HUDCUSTOMTEXT_319, [](FrameObject *o) {
        if (alive(o) && string(o, B) != "main")
            o->destroy();
    });
}

// ---- the credit letters ---------------------------------------------------------

void Frames::event_func_2551()
{
    each_letter(this, [](FrameObject *o) {
        // Stage 2 is reached in event_func_2552 after the height was set to 0.1, so the letter
        // appears flat and then grows.
        if (val(o, A) != 2.0)
            return;
        val(o, A) = 3.0;
        o->set_visible(true);
    });
}

void Frames::event_func_2552()
{
    const int smooth = scale_quality(this);
    each_letter(this, [smooth](FrameObject *o) {
        if (val(o, A) != 1.0)
            return;
        val(o, A) = 2.0;
        static_cast<Active *>(o)->set_y_scale(0.1f, smooth);
        // The target (O, P) and the point that trails it (M, N) both start at the letter's own D
        // and E, so there is no pull until the target moves.
        val(o, M) = val(o, O) = val(o, D);
        val(o, N) = val(o, P) = val(o, E);
        val(o, B) = letter_speed();
        val(o, C) = letter_speed();
    });
}

void Frames::event_func_2553()
{
    const int smooth = scale_quality(this);
    each_letter(this, [smooth](FrameObject *o) {
        if (val(o, A) != 3.0)
            return;
        Active *a = static_cast<Active *>(o);
        // Each call closes a fifth of the gap to full height: 0.1 becomes 0.28, then 0.424. It
        // nears 1 without a jump.
        a->set_y_scale(float(a->y_scale + (1.0 - a->y_scale) * 0.2), smooth);
    });
}

void Frames::event_func_2554()
{
    each_letter(this, [](FrameObject *o) {
        if (!(val(o, A) > 1.0) || val(o, G) != 0.0)
            return;
        // The speed grows by 2% of the distance to the trailing point: with M 50 ahead of D, B
        // gains 1 per call.
        val(o, B) += (val(o, M) - val(o, D)) * 0.02;
        val(o, C) += (val(o, N) - val(o, E)) * 0.02;
    });
}

void Frames::event_func_2555()
{
    const int smooth = scale_quality(this);
    each_letter(this, [smooth](FrameObject *o) {
        if (val(o, A) != 4.0)
            return;
        Active *a = static_cast<Active *>(o);
        // Each call keeps 80% of the height, so after 15 calls about 3.5% is left. F counts those
        // calls, and event_func_2556 destroys the letter at 15, when it is nearly flat.
        a->set_y_scale(float(a->y_scale + (0.0 - a->y_scale) * 0.2), smooth);
        val(o, F) += 1.0;
    });
}

void Frames::event_func_2556()
{
    each_letter(this, [](FrameObject *o) {
        if (alive(o) && val(o, A) == 4.0 && val(o, F) >= 15.0)
            o->destroy();
    });
}

void Frames::event_func_2557()
{
    each_letter(this, [](FrameObject *o) {
        if (!springs(o))
            return;
        // The order matters, as D and E use the M and N just moved. With O at 100 and M and D at
        // 0, M becomes 20, D gains 0.2 * 80 = 16, and Q is left at 84 for the damping handlers.
        val(o, M) += (val(o, O) - val(o, M)) * 0.2;
        val(o, N) += (val(o, P) - val(o, N)) * 0.2;
        val(o, D) += (val(o, O) - val(o, M)) * 0.2;
        val(o, E) += (val(o, P) - val(o, N)) * 0.2;
        val(o, Q) = val(o, O) - val(o, D);
        val(o, R) = val(o, P) - val(o, E);
    });
}

void Frames::event_func_2558()
{
    each_letter(this, [](FrameObject *o) {
        // Q below -8 means D is more than 8 past the target, and a positive B still points away
        // from it, so it is cut to 70%: 2 becomes 1.4. A speed pointing back is left alone. The
        // next three handlers do the same for the other side and for R with C.
        if (springs(o) && val(o, Q) < -8.0 && val(o, B) > 0.0)
            val(o, B) *= 0.7;
    });
}

void Frames::event_func_2559()
{
    each_letter(this, [](FrameObject *o) {
        if (springs(o) && val(o, Q) > 8.0 && val(o, B) < 0.0)
            val(o, B) *= 0.7;
    });
}

void Frames::event_func_2560()
{
    each_letter(this, [](FrameObject *o) {
        if (springs(o) && val(o, R) > 8.0 && val(o, C) < 0.0)
            val(o, C) *= 0.7;
    });
}

void Frames::event_func_2561()
{
    each_letter(this, [](FrameObject *o) {
        if (springs(o) && val(o, R) < -8.0 && val(o, C) > 0.0)
            val(o, C) *= 0.7;
    });
}

// ---- the credits texts ----------------------------------------------------------

void Frames::event_func_2619()
{
    each_text(this, [](FrameObject *o) {
        // The delay is a negative count that climbs to 0 and stays there.
        if (val(o, G) < 0.0)
            val(o, G) += 1.0;
    });
}

void Frames::event_func_2620()
{
    each_text(this, [](FrameObject *o) {
        // The exact match fires on one step of the count: a G of -3 goes to -2, then -1, and A is
        // set. It needs whole numbers, since -1.5 would step over -1.
        if (val(o, G) == -1.0)
            val(o, A) = 1.0;
    });
}

void Frames::event_func_2621()
{
    if (!(fast(this) > 0.0))
        return;
    const int smooth = scale_quality(this);
    each_text(this, [smooth](FrameObject *o) {
        o->set_angle(float(o->get_angle() + val(o, I)), smooth);
    });
}

void Frames::event_func_2622()
{
    if (!(fast(this) > 0.0))
        return;
    each_text(this, [](FrameObject *o) {
        // A B of 0 marks a text that has no speed yet, so one that already has it is not given a
        // new one. The second draw is added to C, which keeps what it held.
        if (val(o, B) != 0.0)
            return;
        val(o, B) = text_speed();
        val(o, C) += text_speed();
    });
}
