// Written by hand: screen transitions and the title screen. The blobs that
// the scripts' "dotransition" makes age every tick, turn round once the
// screen is covered (the covered signal R of DataGeneral_1 is 1 for that one
// tick, 2 while the cover is held) and go when they have left. The title
// events skip the intro, send a returning player to the menu "main" and a
// new one straight into the game, grow the intro letters and act on the
// transitions the menus start; small per-tick upkeep (fullscreen, click
// latch, title colours) runs alongside.
#include "generated/frame1_1.h"

#include "fileops.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/menus/menu.h"
#include "media.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"
#include "pathguard.h"
#include "platform_display.h"
#include "quillog.h"
#include "run.h"

#include <string>

using namespace sheet;

namespace
{

constexpr int UNIT_GROUP = 1;
constexpr int TITLE_GROUP = 4;
// Index of this event's word in trigger_once. Another event that used index 0 would share the
// once-only state kept by event 1936.
constexpr int CONTINUE_WORD = 0;
// The purposes a transition can carry that these events own.
constexpr double HIDE_TITLE = 0.0, START_GAME = 4.0, LEAVE_INTRO = 7.0, CREDITS = 15.0;
constexpr int KEY_ESCAPE = 27;
constexpr int NOISE_SAMPLE = 36;
// A covering transition that has seen no blob for this long is reported.
constexpr int BLOBLESS_TICKS = 600;

FrameObject *general(Frames *f) { return last(f, TYPE_DATAGENERAL_1); }
FrameObject *general3(Frames *f) { return last(f, TYPE_DATAGENERAL3_225); }
FrameObject *general4(Frames *f) { return last(f, TYPE_DATAGENERAL4_259); }
FrameObject *editor(Frames *f) { return last(f, TYPE_DATAEDITOR_194); }
FrameObject *editor2(Frames *f) { return last(f, TYPE_DATAEDITOR2_241); }
FrameObject *ending(Frames *f) { return last(f, TYPE_DATAENDING_253); }
FrameObject *cursor(Frames *f) { return last(f, TYPE_INTROSELECTOR_193); }

const std::string &menu(Frames *f)
{
    return string(editor(f), C);
}

// Gives back the one save object that both the global file and the slot files are loaded into.
// What it holds therefore depends on the latest load_save call, so values of one file must be read
// or written before the next is loaded.
INI *save_file(Frames *f)
{
    return last<INI>(f, TYPE_INISAVE_72);
}

// ---- blobs -----------------------------------------------------------------------

// The living blobs of a type that pass test; acts on them in selection
// order and tells whether there were any.
template <class Test, class Act> bool blobs(Frames *f, int type, Test test, Act act)
{
    bool any = false;
    each_alive(f, type, test, [&](FrameObject *o) {
        any = true;
        act(o);
    });
    return any;
}

// Gives the blob its new state in A, restarts its age G at 0 and reverses the signs of B and C.
// Because of the restart, the ages tested for leaving blobs count from the turn, not from the
// blob's creation.
void turn(FrameObject *o, double state)
{
    val(o, A) = state;
    val(o, G) = 0.0;
    val(o, B) = -val(o, B);
    val(o, C) = -val(o, C);
}

void each_big(Frames *f, void (*act)(FrameObject *))
{
    each_alive(
        f, TYPE_TRANSITIONBIGBLOB_229, [](FrameObject *) { return true; }, act);
}

// X of the general data picks one of two timetables. With 0 the blobs pause at age 41, turn at 42
// and go 50 after the turn; with 1 the ages are 21, 22 and 25. The events exist once for each
// timetable, and this test lets one set act.
bool timing(Frames *f, double fast)
{
    return value(general(f), X) == fast;
}

// Events 2604 and 2607: the blobs stop for the tick before the turn.
void pause(Frames *f, double age, double fast)
{
    // The small blobs decide for both kinds: the big ones get Z = 2 only if a small blob in state
    // 1 has exactly this age. The age must be hit exactly, which works because ages rise in steps
    // of 1.
    std::vector<FrameObject *> kept;
    each_alive(
        f, TYPE_TRANSITIONBLOB_89, [&](FrameObject *o) { return val(o, G) == age; },
        [&](FrameObject *o) { kept.push_back(o); });
    if (kept.empty() || !timing(f, fast))
        return;
    bool any = false;
    for (FrameObject *o : kept)
        if (val(o, A) == 1.0) {
            val(o, Z) = 2.0;
            any = true;
        }
    if (any)
        each_big(f, [](FrameObject *o) { val(o, Z) = 2.0; });
}

// Events 2605, 2606, 2608, 2609: at the turning age the blobs reverse, or
// hold still while the cover is held.
void turn_at(Frames *f, double age, double fast, bool held)
{
    std::vector<FrameObject *> kept;
    each_alive(
        f, TYPE_TRANSITIONBLOB_89, [&](FrameObject *o) { return val(o, G) == age; },
        [&](FrameObject *o) { kept.push_back(o); });
    if (kept.empty() || !timing(f, fast))
        return;
    std::vector<FrameObject *> covering;
    for (FrameObject *o : kept)
        if (val(o, A) == 1.0)
            covering.push_back(o);
    // Y of DataGeneral3_225 chooses between the two forms of the event: 1 holds the cover, 0 turns
    // it at once. With another value neither form acts, and the blobs age past the turning point
    // while still in state 1.
    if (covering.empty() || value(general3(f), Y) != (held ? 1.0 : 0.0))
        return;
    if (held) {
        // State -1 takes the blobs out of the ageing in events 2600 and 2601, which ask for A >=
        // 1, so G stays where it is during the hold. It also keeps this function from picking them
        // again, as it wants A == 1. Event 2602 ends the hold.
        for (FrameObject *o : covering)
            val(o, A) = -1.0;
        each_big(f, [](FrameObject *o) { val(o, A) = -1.0; });
        set_value(general(f), R, 2.0);
    } else {
        for (FrameObject *o : covering)
            turn(o, 2.0);
        each_big(f, [](FrameObject *o) { turn(o, 2.0); });
        // R = 1 is the signal that turning() and the title events wait for. Event 2603 clears it,
        // so whatever must happen behind the full cover has to happen while it is still 1. The
        // held form above sets 2 instead, which 2603 leaves alone.
        set_value(general(f), R, 1.0);
    }
    for (FrameObject *o : covering)
        val(o, Z) = 0.0;
    each_big(f, [](FrameObject *o) { val(o, Z) = 0.0; });
}

// State 2 is tested as well as the age, so blobs that are still covering survive even if their G
// matches. Since turn() set G to 0, an age of 50 means 50 steps of ageing on the way out.
void destroy_small(Frames *f, double age, double fast)
{
    std::vector<FrameObject *> kept;
    each_alive(
        f, TYPE_TRANSITIONBLOB_89, [&](FrameObject *o) { return val(o, G) == age; },
        [&](FrameObject *o) { kept.push_back(o); });
    if (kept.empty() || !timing(f, fast))
        return;
    for (FrameObject *o : kept)
        if (val(o, A) == 2.0)
            o->destroy();
}

// Events 2612 to 2616: the big blobs go at the same age; the first form
// also ends the phase.
void destroy_big(Frames *f, double age, double fast, bool ends_phase)
{
    std::vector<FrameObject *> kept;
    // Destroyed ones are still in the list this tick and are met again.
    each(
        f, TYPE_TRANSITIONBIGBLOB_229,
        [&](FrameObject *o) { return has_alterables(o) && val(o, G) == age; },
        [&](FrameObject *o) { kept.push_back(o); });
    if (kept.empty() || !timing(f, fast))
        return;
    if (ends_phase && value(general3(f), S) != 2.0)
        return;
    bool any = false;
    for (FrameObject *o : kept)
        if (val(o, A) == 2.0) {
            any = true;
            if (alive(o))
                o->destroy();
        }
    if (any && ends_phase)
        set_value(general3(f), S, 0.0);
}

// ---- the title ---------------------------------------------------------------------

bool intro_running(Frames *f)
{
    return f->instances[TYPE_INTROGAMEJAM_180].size() > 0;
}

// True while the screen is covered by a transition of this purpose. Handlers that share a purpose
// depend on their order: once one of them sets R to 0, this is false for those after it.
bool turning(Frames *f, double purpose)
{
    return value(general(f), T) == purpose && value(general(f), R) == 1.0;
}

// Destroyed objects can still be in the list for the rest of the tick, so each one is checked with
// alive() before it is destroyed.
void destroy_all(Frames *f, std::initializer_list<int> types)
{
    for (int type : types)
        each(f, type, [](FrameObject *o) {
            if (alive(o))
                o->destroy();
        });
}

void show_all(Frames *f, int type, bool on)
{
    each(f, type, [on](FrameObject *o) { o->set_visible(on); });
}

void show_group(Frames *f, int qualifier, bool on)
{
    each_of(f, qualifier, [on](FrameObject *o) { o->set_visible(on); });
}

void show_cursor(Frames *f, bool on)
{
    if (FrameObject *c = cursor(f))
        c->set_visible(on);
}

void play(Frames *f, const std::string &name)
{
    media.play_name(name, -1, sound_volume(f), 0, 0, 0);
}

void click(Frames *f)
{
    play(f, "click_" + std::to_string(MTRandom::get_int(1, 5)));
}

// The argument has to be on the Lua stack before call_script runs, because the script function
// takes it from there.
void call_with(Frames *f, const char *global, const char *argument)
{
    LuaObject::push_str(argument);
    f->call_script(global);
}

// "firsttime" of the global save file: 0 or missing on the first run.
int first_time(Frames *f)
{
    INI *save = save_file(f);
    return save != nullptr ? save->get_value_int(string(general(f), I), "firsttime", 0) : 0;
}

// A returning player has run the game before. A negative mark, which the
// game never writes, counts as returning so the title does not stall.
bool returning(Frames *f)
{
    const int mark = first_time(f);
    return mark >= 1 || mark < 0;
}

std::string save_path(const std::string &name)
{
    return File::get_appdata_directory() + "\\" + name;
}

void load_save(Frames *f, const std::string &name)
{
    if (INI *save = save_file(f))
        save->load_file(save_path(name));
}

// S of the general data stays 1 until the event that acts on the covered screen clears it. S and T
// are set before the loop starts, so code run by the loop already finds the new purpose.
void start_transition(Frames *f, double purpose)
{
    set_value(general(f), S, 1.0);
    set_value(general(f), T, purpose);
    f->start_loop(LOOP_TRANSITION, 1);
}

void skip_intro(Frames *f)
{
    start_transition(f, LEAVE_INTRO);
}

// The test for S == 0 allows one skip at a time. If a button and a click arrive together, the
// first starts the transition and sets S to 1, and the second is turned away here.
bool may_skip(Frames *f)
{
    return value(general(f), O) == 0.0 && value(general(f), S) == 0.0 && intro_running(f);
}

// The intro letters, or the intro texts in the custom font.
template <class Act> bool each_intro_letter(Frames *f, int flag8, Act act)
{
    bool any = false;
    each_alive(
        f, TYPE_LETTER_49,
        [&](FrameObject *o) {
            return str(o, A) == "IntroText" && (flag8 < 0 || sheet::flag(o, 8) == (flag8 == 1));
        },
        [&](FrameObject *o) {
            any = true;
            act(o);
        });
    return any;
}

// A back press in the menus of the title (events 1937, 1939, 1940).
bool back_in(Frames *f, const char *name, bool needs_no_intro)
{
    if (!f->group_title || value(last(f, TYPE_DATACONTROLS_202), F) != 1.0 ||
        value(editor2(f), H) != 0.0 || menu(f) != name)
        return false;
    if (needs_no_intro && intro_running(f))
        return false;
    click(f);
    set_value(editor2(f), C, 0.0);
    set_value(editor2(f), H, 1.0);
    return true;
}

// Events 1938 and 1968 both call this, so while group_title is on, one run of each takes 2 off H.
// From the 5 set by event 1936 it goes to 3, then 1, then 0; the test for H > 0 keeps the second
// call from going below 0.
void count_down_menu_timer(Frames *f)
{
    FrameObject *e = editor(f);
    if (value(general(f), C) == 4.0 && value(e, H) > 0.0)
        set_value(e, H, value(e, H) - 1.0);
}

} // namespace

// ---- upkeep ------------------------------------------------------------------------

void Frames::event_func_2535()
{
    follow_window(this);
    FrameObject *list = last(this, TYPE_DEBUGLIST_11);
    // A is the wanted state and F the last one passed to set_window. Comparing the two means the
    // window call is made when the setting changes, not on each tick. Event 2536 handles the way
    // back.
    if (value(list, A) == 1.0 && value(list, F) == 0.0) {
        set_value(list, F, 1.0);
        GameManager::set_window(true);
    }
}

void Frames::event_func_2536()
{
    FrameObject *list = last(this, TYPE_DEBUGLIST_11);
    if (value(list, A) == 0.0 && value(list, F) == 1.0) {
        GameManager::set_window(false);
        set_value(list, F, value(list, A));
    }
}

void Frames::event_func_2599()
{
    FrameObject *g4 = general4(this);
    if (value(g4, I) == 1.0 && !is_mouse_pressed(1) &&
        last_value(this, TYPE_DATACONTROLSEDITOR2_344, B) == 0.0)
        set_value(g4, I, 0.0);
}

// ---- the blobs ----------------------------------------------------------------------

void Frames::event_func_2600()
{
    each_alive(
        this, TYPE_TRANSITIONBLOB_89, [](FrameObject *o) { return val(o, A) >= 1.0; },
        [](FrameObject *o) { val(o, G) += 1.0; });
}

void Frames::event_func_2601()
{
    each_alive(
        this, TYPE_TRANSITIONBIGBLOB_229, [](FrameObject *o) { return val(o, A) >= 1.0; },
        [](FrameObject *o) { val(o, G) += 1.0; });
}

// Ends a hold: when Y drops to 0, the blobs parked in state -1 turn as they would have at the
// turning age. Small held blobs must exist for the big ones to be turned too. R is not set to 1
// here, so the events that wait for the covered signal do not fire at this point.
void Frames::event_func_2602()
{
    std::vector<FrameObject *> held;
    each_alive(
        this, TYPE_TRANSITIONBLOB_89, [](FrameObject *o) { return val(o, A) == -1.0; },
        [&](FrameObject *o) { held.push_back(o); });
    if (held.empty() || value(general3(this), Y) != 0.0)
        return;
    for (FrameObject *o : held)
        turn(o, 2.0);
    each_big(this, [](FrameObject *o) { turn(o, 2.0); });
}

void Frames::event_func_2603()
{
    if (value(general(this), R) == 1.0)
        set_value(general(this), R, 0.0);
}

void Frames::event_func_2604() { pause(this, 41.0, 0.0); }
void Frames::event_func_2605() { turn_at(this, 42.0, 0.0, false); }
void Frames::event_func_2606() { turn_at(this, 42.0, 0.0, true); }
void Frames::event_func_2607() { pause(this, 21.0, 1.0); }
void Frames::event_func_2608() { turn_at(this, 22.0, 1.0, false); }
void Frames::event_func_2609() { turn_at(this, 22.0, 1.0, true); }

void Frames::event_func_2610()
{
    // A small blob two steps past its turn moves S of DataGeneral3_225 to 2, the value destroy_big
    // needs before it can end the phase. The age is the same for both timetables, since 2 lies
    // well before 25 and 50.
    const bool uncovering = blobs(
        this, TYPE_TRANSITIONBLOB_89,
        [](FrameObject *o) { return val(o, G) == 2.0 && val(o, A) == 2.0; },
        [](FrameObject *) {});
    if (uncovering)
        set_value(general3(this), S, 2.0);
}

void Frames::event_func_2611() { destroy_small(this, 50.0, 0.0); }
void Frames::event_func_2612() { destroy_big(this, 50.0, 0.0, true); }
void Frames::event_func_2613() { destroy_big(this, 50.0, 0.0, false); }
void Frames::event_func_2614() { destroy_small(this, 25.0, 1.0); }
void Frames::event_func_2615() { destroy_big(this, 25.0, 1.0, true); }
void Frames::event_func_2616() { destroy_big(this, 25.0, 1.0, false); }

void Frames::event_func_2617()
{
    // With the last small blob gone, X falls back to 0, so a transition uses the short timetable
    // only if X is set to 1 for it again.
    if (instances[TYPE_TRANSITIONBLOB_89].size() == 0)
        set_value(general(this), X, 0.0);

    // A covering transition whose scripts made no blob never turns; say so
    // once, and leave it as it is.
    static int blobless = 0;
    const bool covering = value(general3(this), S) == 1.0;
    if (!covering || instances[TYPE_TRANSITIONBLOB_89].size() > 0 ||
        instances[TYPE_TRANSITIONBIGBLOB_229].size() > 0) {
        blobless = 0;
        return;
    }
    // Testing for equality writes the line once: the count goes on past 600 without matching
    // again. The count returns to 0 when a blob appears or the covering phase ends, so a later
    // transition can be reported too.
    if (++blobless == BLOBLESS_TICKS)
        quillog_line("Transition: no blobs after ", BLOBLESS_TICKS,
                     " ticks; the screen stays as it is");
}

void Frames::event_func_2618()
{
    if (value(general3(this), S) != 1.0 || value(general(this), C) != 0.0 ||
        menu(this) != "ingame" || !qualifiers[UNIT_GROUP].has_instances() ||
        value(general(this), T) != 1.0)
        return;
    call_script("hidecursor");
}

void Frames::event_func_2623()
{
    QualifierList &title = qualifiers[TITLE_GROUP];
    // Picks the title objects with a non-empty string A and flag 1 off. The group spans several
    // object lists, and an items[0].next of 0 means nothing is selected in that list, so the loop
    // below looks for one list with a selection before it runs the colouring.
    select_living(title, [](FrameObject *o) { return !str(o, A).empty() && !flag(o, 1); });
    bool any = false;
    for (int n = 0; n < title.count && !any; n++)
        any = title.lists[n]->items[0].next != 0;
    if (any)
        for_each(title, foreach_instance_colourize, &Frames::foreach_colourize_32806_2_0);
}

// ---- the title screen ------------------------------------------------------------------

void Frames::event_func_1936()
{
    if (!group_title || menu(this) != "main" || intro_running(this) ||
        value(editor(this), H) != 0.0 || value(editor2(this), H) != 0.0)
        return;
    FrameObject *box = nullptr;
    each_alive(
        this, TYPE_CONTINUEBOX_369, [](FrameObject *o) { return val(o, O) == 1.0; },
        [&](FrameObject *o) {
            if (box == nullptr)
                box = o;
        });
    if (box == nullptr)
        return;
    // Fires on the first tick of an unbroken run. At update 100 the word becomes 102; at 101 the
    // test 101 >= 102 fails and the word moves on to 103, and so on while the conditions hold.
    // After a tick without them the event can fire again. The word must be renewed even when the
    // event does not fire.
    uint32_t &word = trigger_once[CONTINUE_WORD];
    const uint32_t now = uint32_t(update_count);
    const bool fires = now >= word;
    word = now + 2;
    if (!fires)
        return;
    set_value(editor2(this), H, 1.0);
    set_value(editor(this), H, 5.0);
    set_value(general3(this), T, 1.0);
    start_transition(this, START_GAME);
    set_value(general(this), O, 5.0);
    // String B names the world folder that event 1952 opens once the screen is covered, so it has
    // to be set before then. W holds the slot, and its number leads the name of the save file
    // loaded below.
    set_string(general(this), B, str(box, A));
    play(this, "confirm");
    FrameObject *g2 = last(this, TYPE_DATAGENERAL2_153);
    set_value(g2, W, val(box, B));
    load_save(this, fast_dtoa(value(g2, W)) + "tu.vo");
    set_value(general(this), O, 5.0);
    show_cursor(this, false);
    set_value(ending(this), K, 0.0);
    set_value(general4(this), C, 0.0);
}

void Frames::event_func_1937()
{
    if (!back_in(this, "start_new", true))
        return;
    start_loop(LOOP_SHOWTITLE, 1);
    call_script("closemenu");
}

void Frames::event_func_1938()
{
    if (group_title)
        count_down_menu_timer(this);
}

void Frames::event_func_1939()
{
    if (!back_in(this, "slots", true))
        return;
    start_loop(LOOP_SHOWTITLE, 1);
    call_script("closemenu");
    set_string(last(this, TYPE_DATAEDITOR4_352), I, "start");
    set_value(editor2(this), B, 0.0);
}

void Frames::event_func_1940()
{
    // Unlike the other two back presses, this one is accepted while the intro is running. It loads
    // "tu.vo" into the save object again, replacing whatever file was loaded there.
    if (back_in(this, "watchintro", false))
        load_save(this, "tu.vo");
}

void Frames::event_func_1941()
{
    if (group_title && value(last(this, TYPE_DATACONTROLS_202), I) == 1.0 && may_skip(this))
        skip_intro(this);
}

// A system event: the click is seen on the tick it happens.
void Frames::event_func_1942()
{
    if (group_title && is_mouse_pressed_once(1) && may_skip(this) && platform_has_focus())
        skip_intro(this);
}

// W of DataGeneral4_259 tells how the intro text is drawn: 0 for letter objects, removed here, and
// 1 for custom font texts, removed by event 1944. Both need R still at 1, so they must run before
// event 1946 clears it.
void Frames::event_func_1943()
{
    if (!group_title || !turning(this, LEAVE_INTRO))
        return;
    std::vector<FrameObject *> letters;
    each_intro_letter(this, -1, [&](FrameObject *o) { letters.push_back(o); });
    if (letters.empty() || value(general4(this), W) != 0.0)
        return;
    for (FrameObject *o : letters)
        o->destroy();
}

void Frames::event_func_1944()
{
    if (!group_title || !turning(this, LEAVE_INTRO))
        return;
    std::vector<FrameObject *> texts;
    each_alive(
        this, TYPE_HUDCUSTOMTEXT_319, [](FrameObject *o) { return str(o, B) == "IntroText"; },
        [&](FrameObject *o) { texts.push_back(o); });
    if (texts.empty() || value(general4(this), W) != 1.0)
        return;
    for (FrameObject *o : texts)
        o->destroy();
}

// Brings up the title behind the cover for a returning player. R is left at 1 on purpose of the
// next step: event 1946 tests the same conditions, opens the menu "main" and then sets R to 0, so
// it has to come after this one.
void Frames::event_func_1945()
{
    if (!group_title || value(general(this), T) != LEAVE_INTRO || !returning(this) ||
        value(general(this), R) != 1.0)
        return;
    start_loop(LOOP_SHOWTITLE, 1);
    show_group(this, TITLE_GROUP, true);
    set_value(general(this), S, 0.0);
    destroy_all(this, {TYPE_INTROGAMEJAM_180, TYPE_INTROWINNER_181, TYPE_INTROVELMAR_182});
    show_cursor(this, true);
    destroy_all(this, {TYPE_TITLEQPXR_234, TYPE_INTROGAMEJAM2_251, TYPE_TITLEKESH2_127});
    show_all(this, TYPE_TITLEBACKGROUND_260, true);
    show_all(this, TYPE_INTROPRESENTS2_263, true);
    destroy_all(this, {TYPE_TITLEKESH3_264, TYPE_INTROTOVI_269});
}

void Frames::event_func_1946()
{
    if (!group_title || value(general(this), T) != LEAVE_INTRO || !returning(this) ||
        value(general(this), R) != 1.0)
        return;
    if (first_time(this) < 0)
        quillog_line("Save file: \"firsttime\" is ", first_time(this),
                     "; taken as a returning player");
    set_value(general(this), R, 0.0);
    call_with(this, "changemenu", "main");
    set_value(general(this), C, 4.0);
}

void Frames::event_func_1947()
{
    if (!group_title || value(general(this), T) != LEAVE_INTRO || first_time(this) != 0 ||
        value(general(this), R) != 1.0)
        return;
    call_with(this, "changemenu", "main");
    // Changes the purpose from leaving the intro to starting the game while R stays 1. The events
    // for START_GAME therefore find the screen already covered and act without a second
    // transition.
    set_value(general(this), T, START_GAME);
    set_string(general(this), B, string(general(this), I));
    destroy_all(this, {TYPE_INTROGAMEJAM_180, TYPE_INTROWINNER_181, TYPE_INTROVELMAR_182,
                       TYPE_TITLEQPXR_234, TYPE_INTROGAMEJAM2_251, TYPE_TITLEKESH3_264,
                       TYPE_TITLEKESH2_127, TYPE_INTROTOVI_269});
    // The mark has to be written before the load below, which puts the slot file into the same
    // save object. String I, copied to B, is both the group that holds "firsttime" and the world
    // folder event 1952 opens.
    if (INI *save = save_file(this))
        save->set_value_int(string(general(this), B), "firsttime", 1);
    load_save(this, "0tu.vo");
    set_value(ending(this), J, 1.0);
}

void Frames::event_func_1948()
{
    if (!group_title || !turning(this, CREDITS))
        return;
    FrameObject *g = general(this);
    set_value(g, C, 2.0);
    set_value(g, R, 0.0);
    set_value(g, S, 0.0);
    start_loop(LOOP_HIDETITLE, 1);
    show_cursor(this, false);
    set_value(cursor(this), A, 4.0);
    call_with(this, "submenu", "credits");
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 4.0);
    set_value(editor2(this), H, 1.0);
}

void Frames::event_func_1949()
{
    if (group_title && turning(this, START_GAME) && menu(this) == "watchintro")
        call_script("closemenu");
}

void Frames::event_func_1950()
{
    if (group_title && turning(this, START_GAME) && menu(this) == "start_new")
        call_script("closemenu");
}

void Frames::event_func_1951()
{
    if (group_title && turning(this, START_GAME) && value(ending(this), F) == 0.0)
        media.play_id(NOISE_SAMPLE, 1, -1);
}

// Must be the last of the START_GAME events, because it sets R to 0 and events 1949 to 1951 test
// for 1. If guarded_join refuses the world's path, the map file is not loaded but the rest of the
// start still goes ahead.
void Frames::event_func_1952()
{
    if (!group_title || !turning(this, START_GAME))
        return;
    set_value(ending(this), K, 0.0);
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    std::string path;
    if (guarded_join("./Data\\Worlds\\", string(general(this), B) + "\\world_data.txt", path,
                     "start game"))
        if (INI *map = last<INI>(this, TYPE_INIMAP_86))
            map->load_file(path);
    FrameObject *g = general(this);
    set_value(g, C, 0.0);
    set_value(g, R, 0.0);
    set_value(g, S, 0.0);
    // Clears the string C, which is separate from the number C set to 0 just above: an object
    // keeps numbers and strings under the same letters.
    set_string(g, C, "");
    start_loop(LOOP_HIDETITLE, 1);
    start_loop(LOOP_LOADGAME, 1);
    start_loop(LOOP_CLEAR, 1);
    set_value(editor(this), O, 0.0);
    show_cursor(this, false);
}

void Frames::event_func_1953()
{
    if (!group_title || !turning(this, HIDE_TITLE))
        return;
    start_loop(LOOP_HIDETITLE, 1);
    FrameObject *g = general(this);
    set_value(g, C, 0.0);
    set_value(g, O, 5.0);
    set_value(g, R, 0.0);
    set_value(g, S, 0.0);
    show_group(this, TITLE_GROUP, false);
    // Switches off the title events that test group_title. It comes last, after the title objects
    // have been hidden and the signals R and S cleared.
    group_title = 0;
}

void Frames::event_func_1954()
{
    if (group_title && menu(this) == "main")
        show_cursor(this, true);
}

void Frames::event_func_1955()
{
    if (!group_title || value(general4(this), W) != 0.0)
        return;
    const int quality = scale_quality(this);
    each_intro_letter(this, 0, [&](FrameObject *o) {
        set_flag(o, 8, true);
        static_cast<Active *>(o)->set_scale(0.01f, quality);
        set_flag(o, 8, true);
    });
}

void Frames::event_func_1956()
{
    if (!group_title || value(general4(this), W) != 0.0)
        return;
    // Each tick covers 5% of the distance left to J + 1. With J at 0 a letter goes from 0.01 to
    // 0.0595 and then to about 0.1065, quickly at first and ever more slowly near the target.
    const double target = last_value(this, TYPE_DATAGENERAL5_348, J) + 1.0;
    const int quality = scale_quality(this);
    each_intro_letter(this, 1, [&](FrameObject *o) {
        Active *letter = static_cast<Active *>(o);
        const double s = letter->x_scale;
        letter->set_scale(float(s + (target - s) * 0.05), quality);
    });
}

void Frames::event_func_1957()
{
    if (group_title && is_key_pressed_once(KEY_ESCAPE) && !intro_running(this) &&
        value(general3(this), S) == 0.0 && menu(this) == "main" &&
        string(general(this), F) == "m")
        quillog_line("Minimize window");
}

void Frames::event_func_1958()
{
    if (group_title && menu(this) == "main" && string(general(this), F) == "m" &&
        last_value(this, TYPE_DATACONTROLSEDITOR_343, C) == 1.0)
        show_cursor(this, true);
}

void Frames::event_func_1968()
{
    count_down_menu_timer(this);
}

void Frames::event_func_1969()
{
    // Runs its body once: it turns group_erase1 off, which fails this test from then on, and sees
    // that group_erase2 is on. With "debug" in string F both groups stay as they are.
    if (string(general(this), F) != "debug" && group_erase1) {
        group_erase1 = 0;
        if (!group_erase2)
            group_erase2 = 1;
    }
}
