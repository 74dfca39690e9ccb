// Written by hand: the game's modes follow one number, the mode code
// (DataGeneral_1 value C). These events see it each tick and move the event
// groups, clear or build the level and open the mode's menu; they also set
// up the title's first-run intro, note the last input device, choose the
// credits text of the current world, and end the credits roll once its
// last line has scrolled off.
#include "game/play/play.h"

#include "fileops.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/joytokey.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "pathguard.h"

using namespace sheet;

namespace
{

// The game's title; the mobile build's events test for the other one.
constexpr const char *GAME_TITLE = "Wuvolo";
constexpr const char *MOBILE_TITLE = "WUV_mobile";

constexpr const char *WORLDS = "./Data\\Worlds\\";
constexpr const char *DEFAULT_PALETTE = "./Data\\Palettes\\default.png";
constexpr int TITLE_SCREEN = 4;

// Trigger-once words of these events.
constexpr int WORD_INTRO = 20;
constexpr int WORD_INTRO_MOBILE = 21;
constexpr int WORD_THANKS = 22;
// Events 1594 to 1598 add 0 to 4 to this base, which takes up words 23 to 27. A new trigger-once
// word has to stay clear of that range.
constexpr int WORD_CREDITS = 23; // five words, one per credits file

// Mode codes.
constexpr double PLAY = 0.0;
constexpr double CREDITS = 2.0;
constexpr double TITLE = 4.0;
constexpr double EDITOR = 5.0;
constexpr double THANKS = 6.0;

double mode(Frames *f)
{
    return value(general(f), C);
}

// The argument is pushed before the call, because the script function takes what already lies on
// the Lua side.
void call_with(Frames *f, const char *global, const char *text)
{
    LuaObject::push_str(text);
    f->call_script(global);
}

void show_title_background(Frames *f, bool on)
{
    each_alive(
        f, TYPE_TITLEBACKGROUND_260, [](FrameObject *) { return true; },
        [on](FrameObject *o) { o->set_visible(on); });
}

// The three flags change together, and the calls in this file pass at most one of them as true.
// Events 1591, 1593 and 1599 test the flag they are about to raise, so this write is also what
// stops them from building their mode again on the next tick.
void set_groups(Frames *f, bool editor, bool play, bool title)
{
    f->group_editor = editor;
    f->group_play = play;
    f->group_title = title;
}

// The first-run intro of the title screen, for one build's save group.
void first_run_intro(Frames *f, const char *title, const char *group, int word)
{
    if (!f->group_title || std::string(GAME_TITLE) != title)
        return;
    INI *save = last<INI>(f, TYPE_INISAVE_72);
    // A save without the entry reads as 0 and so counts as a first run, while a missing save
    // object skips the intro. The trigger-once test stands last, so it is not asked before the
    // other conditions hold.
    if (save == nullptr || save->get_value_int(group, "firsttime", 0) != 0 ||
        !any_instance(f, TYPE_INTROGAMEJAM_180) || !acts_once(f, word))
        return;
    call_with(f, "levelparticles", "soot");
    f->call_script("levelborder");
    set_value(ending_data(f), F, 1.0);
    f->start_loop(LOOP_ROOMSIZE, 1);
}

// The credits text of the current world, when the roll begins. A world
// name that would leave the worlds folder reads as a world without the
// file.
void load_credits(Frames *f, const char *file)
{
    auto *lines = last<ListObject>(f, TYPE_LEVELLIST_32);
    // Clearing comes before the path check, so a refused path leaves an empty list and not the
    // lines of an earlier roll.
    if (lines != nullptr)
        lines->clear();
    f->group_editor = 0;
    f->group_title = 0;
    std::string path;
    // The folder in string B goes between the worlds folder and the file name, and the file is
    // loaded when guarded_join accepts the result. Without a list the join is not even tried.
    if (lines != nullptr &&
        guarded_join(WORLDS, string(general(f), B) + "\\" + file, path, "credits text"))
        lines->load_file(path);
    // A nonzero O is the button lock that buttons_free in play.h tests, so menu buttons do not act
    // when the roll begins.
    set_value(general(f), O, 20.0);
    set_value(general3(f), O, 1.0);
    show_title_background(f, false);
}

bool in_main_world(Frames *f)
{
    FrameObject *g = general(f);
    return string(g, B) == string(g, I);
}

// Whether any living instance of type passes test.
template <class Test> bool any_where(Frames *f, int type, Test test)
{
    // The flag can go from false to true but not back, so a type without living instances gives
    // false.
    bool found = false;
    each_alive(f, type, test, [&](FrameObject *) { found = true; });
    return found;
}

// Credits lines past m (two and a half cells beyond 0) leave the roll.
double credits_limit(Frames *f)
{
    // With J at 24 the limit is -60: a line at -60 still belongs to the roll, one at -61 has left
    // it.
    return -2.5 * value(general(f), J);
}

bool roll_finished(Frames *f)
{
    // Events 1069 and 1071 write 0 here as long as they find a line that has not passed the limit,
    // so both kinds of text have to be gone before the value can stay at 1.
    return value(last(f, TYPE_DATAVARS_55), A) == 1.0;
}

void leave_credits(Frames *f)
{
    // S at 1 makes play_free false, so no step is taken while the transition holds play. T at 16
    // keeps out event_func_1652, which rebuilds a level at T 1.
    set_value(general(f), S, 1.0);
    set_value(general(f), T, 16.0);
}

} // namespace

void Frames::event_func_1586()
{
    first_run_intro(this, GAME_TITLE, "tuvo", WORD_INTRO);
}

void Frames::event_func_1587()
{
    first_run_intro(this, MOBILE_TITLE, "tuvo_m", WORD_INTRO_MOBILE);
}

void Frames::event_func_1588() {}

void Frames::event_func_1589()
{
    // Y keeps the last device used: 1 for a joystick here, 0 for a key in event_func_1590. When
    // both are pressed in one tick, the event that runs later decides.
    if (JoyToKey::any_joystick_pressed_once() && value(general4(this), X) == 0.0)
        set_value(general2(this), Y, 1.0);
}

void Frames::event_func_1590()
{
    if (is_any_key_pressed_once() && string(general(this), F) != "n")
        set_value(general2(this), Y, 0.0);
}

void Frames::event_func_1591()
{
    if (mode(this) != EDITOR || group_editor)
        return;
    set_groups(this, true, false, false);
    set_value(editor_data(this), A, 0.0);
    set_value(editor_data(this), B, 0.0);
    each_alive(
        this, TYPE_EDITORSELECTOR_209, [](FrameObject *) { return true; },
        [](FrameObject *o) { val(o, A) = 0.0; });
    show_title_background(this, false);
}

void Frames::event_func_1592()
{
    // Title mode with the editor group still on means that the editor has just been left.
    // event_func_1593 switches that group off, so this event has to run before it or the mark is
    // not written.
    if (mode(this) == TITLE && group_editor)
        set_string(last(this, TYPE_DATAEDITOR4_352), I, "editor");
}

void Frames::event_func_1593()
{
    if (mode(this) != TITLE || group_title)
        return;
    if (auto *colours = last<Active>(this, TYPE_DATACOLOURS_74)) {
        colours->load(DEFAULT_PALETTE, 0, 0, 0, 0, 0, 0, 0, BaseColor(0, 0, 0, 255));
        set_value(colours, A, 1.0);
        set_string(colours, A, "default.png");
    }
    if (auto *map = last<TileMap>(this, TYPE_TILEMAP_0)) {
        map->set_current_layer(0);
        // The map gets its title size of 35 by 20 before the room size loop starts; the other way
        // round the loop would start on the size of whatever was shown before.
        map->resize(35, 20);
    }
    start_loop(LOOP_ROOMSIZE, 1);
    set_groups(this, false, false, true);
    start_loop(LOOP_CLEAR, 1);
    call_script("clearunits");
    call_with(this, "changemenu", "main");
    show_title_background(this, true);
    call_script("setbackcolour");
}

// This event and the next four share out the credits files. With G at 0 the main world reads
// credits.txt, and another world reads credits.txt up to K 1 and credits_done.txt above it. With G
// at 1 the choice falls on H: credits_short.txt at 0, credits_short2.txt above 0. Their conditions
// exclude one another, and each has its own trigger-once word.
void Frames::event_func_1594()
{
    if (mode(this) == CREDITS && value(ending_data(this), G) == 0.0 && in_main_world(this) &&
        acts_once(this, WORD_CREDITS))
        load_credits(this, "credits.txt");
}

void Frames::event_func_1595()
{
    if (mode(this) == CREDITS && value(ending_data(this), G) == 0.0 && !in_main_world(this) &&
        value(ending_data(this), K) <= 1.0 && acts_once(this, WORD_CREDITS + 1))
        load_credits(this, "credits.txt");
}

void Frames::event_func_1596()
{
    if (mode(this) == CREDITS && value(ending_data(this), G) == 0.0 && !in_main_world(this) &&
        value(ending_data(this), K) > 1.0 && acts_once(this, WORD_CREDITS + 2))
        load_credits(this, "credits_done.txt");
}

void Frames::event_func_1597()
{
    // The main world is not asked about here, but load_credits still looks for the short text in
    // the current world's folder.
    if (mode(this) == CREDITS && value(ending_data(this), G) == 1.0 &&
        value(ending_data(this), H) == 0.0 && acts_once(this, WORD_CREDITS + 3))
        load_credits(this, "credits_short.txt");
}

void Frames::event_func_1598()
{
    if (mode(this) == CREDITS && value(ending_data(this), G) == 1.0 &&
        value(ending_data(this), H) > 0.0 && acts_once(this, WORD_CREDITS + 4))
        load_credits(this, "credits_short2.txt");
}

void Frames::event_func_1599()
{
    if (mode(this) != PLAY || group_play)
        return;
    call_script("clearunits");
    set_groups(this, false, true, false);
    // The clear has to start before the build, or it would sweep away the level just made.
    start_loop(LOOP_CLEAR, 1);
    start_loop(LOOP_NEW, 1);
    call_with(this, "changemenu", "ingame");
    show_title_background(this, false);
    if (FrameObject *tools = last(this, TYPE_EDITORTOOLSELECTION_326))
        tools->set_global_position(198, -106);
}

void Frames::event_func_1600()
{
    // No event group stands for this mode, since all three go off, so a trigger-once word does the
    // work that the group test does for the other modes.
    if (mode(this) != THANKS || !acts_once(this, WORD_THANKS))
        return;
    set_groups(this, false, false, false);
    start_loop(LOOP_CLEAR, 1);
    call_script("clearunits");
    call_with(this, "changemenu", "thankyou");
    if (FrameObject *thanks = last(this, TYPE_DEMOTHANKS_261))
        thanks->set_visible(true);
    each_alive_of(this, TITLE_SCREEN, [](FrameObject *o) { o->destroy(); });
    each_alive(
        this, TYPE_TITLEBACKGROUND_260, [](FrameObject *) { return true; },
        [](FrameObject *o) {
            o->set_visible(true);
            o->set_direction(1, true);
        });
}

void Frames::event_func_1069()
{
    const double m = credits_limit(this);
    // One line at or above the limit is enough to hold the roll open.
    if (any_where(this, TYPE_LEVELINTROTEXT_256, [m](FrameObject *o) { return val(o, E) >= m; }))
        set_value(last(this, TYPE_DATAVARS_55), A, 0.0);
}

void Frames::event_func_1070()
{
    const double m = credits_limit(this);
    // This test is the exact opposite of the one in event_func_1069, so a line either holds the
    // roll open or is removed.
    each_alive(
        this, TYPE_LEVELINTROTEXT_256, [m](FrameObject *o) { return val(o, E) < m; },
        [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_1071()
{
    const double m = credits_limit(this);
    // Texts marked "main" do not hold the roll open, though event_func_1072 removes them like the
    // others once they pass the limit.
    if (any_where(this, TYPE_HUDCUSTOMTEXT_319,
                  [m](FrameObject *o) { return val(o, I) >= m && str(o, B) != "main"; }))
        set_value(last(this, TYPE_DATAVARS_55), A, 0.0);
}

void Frames::event_func_1072()
{
    const double m = credits_limit(this);
    each_alive(
        this, TYPE_HUDCUSTOMTEXT_319, [m](FrameObject *o) { return val(o, I) < m; },
        [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_1073()
{
    // Three events end the roll: this one at G 0, event_func_1074 at G 1 with H above 0, and
    // event_func_1075 at G 1 with A above 0. The blob test keeps a second transition from starting
    // over one that is still running.
    if (!roll_finished(this) || any_instance(this, TYPE_TRANSITIONBLOB_89) ||
        value(ending_data(this), G) != 0.0)
        return;
    leave_credits(this);
    set_value(general4(this), C, 0.0);
    start_loop(LOOP_TRANSITION, 1);
}

void Frames::event_func_1074()
{
    FrameObject *ending = ending_data(this);
    if (!roll_finished(this) || !(value(ending, H) > 0.0) || value(ending, G) != 1.0)
        return;
    leave_credits(this);
    start_loop(LOOP_TRANSITION, 1);
    call_script("clearunits");
}

void Frames::event_func_1075()
{
    FrameObject *ending = ending_data(this);
    if (!roll_finished(this) || value(ending, G) != 1.0 || !(value(ending, A) > 0.0))
        return;
    // Unlike the other two endings this one starts no transition, so S goes to 0 and does not hold
    // play. A stays above 0 with its new value 6, so a repeated run writes the same numbers again.
    set_value(general(this), S, 0.0);
    set_value(ending, A, 6.0);
    set_value(ending, B, 0.0);
}
