// Written by hand: where play goes once a transition has covered the
// screen (the credits, the title, back to the editor or the custom-level
// menus, a fresh level, the level-conversion paths), the count after a win
// that leaves the level, the removal of units marked to go, and the music
// channels during transitions of kind 3. Exactly one exit acts per covered
// screen: each resets the transition phase it tests.
#include "game/play/play.h"

#include "fileops.h"
#include "objects/luaext.h"
#include "pathguard.h"

using namespace sheet;

namespace
{

// Carries play onward from the flags kept in the general and editor data objects. A count in U
// leads from a win to a transition of kind 1: event_func_1660 steps it, event_func_1661 calls a
// mod hook on the way and event_func_1662 starts the transition. While R is 1, the exits tell
// themselves apart by the kind in T, the mode in C and the level source in the editor data's O.
// Most of them clear R at once, so a handler that runs later in the same pass no longer matches.
constexpr const char *WORLDS = "./Data\\Worlds\\";
// The unit types and the editor button edges.
constexpr int LEVEL_OBJECTS = 1;

// Transition kinds.
constexpr double INTO_LEVEL = 1.0;
constexpr double MUSIC_FADE = 3.0;
constexpr double CONVERSION = 6.0;

// Needs group_play, the exact kind and R at exactly 1. Clearing R or group_play turns it false,
// which is how one exit shuts out the next.
bool covered(Frames *f, double kind)
{
    FrameObject *g = general(f);
    return f->group_play && value(g, T) == kind && value(g, R) == 1.0;
}

double mode(Frames *f)
{
    return value(general(f), C);
}

double level_source(Frames *f)
{
    return value(editor_data(f), O);
}

// Leaves the kind in T as it was; R at 0 is enough to make covered fail. U at 0 also stops the
// count in event_func_1660.
void reset_transition(Frames *f)
{
    FrameObject *g = general(f);
    set_value(g, U, 0.0);
    set_value(g, R, 0.0);
    set_value(g, S, 0.0);
}

// A credits file of the current world; a world name that would leave the
// worlds folder has none.
bool world_has(Frames *f, const char *file)
{
    std::string path;
    // The join has to come first, because file_exists looks at the path it fills in; if the join
    // fails, the file system is not asked.
    return guarded_join(WORLDS, string(general(f), B) + "\\" + file, path, "credits text") &&
           File::file_exists(path);
}

// The argument has to be pushed before the call, since call_script itself is given only the
// function's name.
void call_with(Frames *f, const char *global, const char *text)
{
    LuaObject::push_str(text);
    f->call_script(global);
}

void hide_all(Frames *f, int type)
{
    each_alive(
        f, type, [](FrameObject *) { return true; }, [](FrameObject *o) { o->set_visible(false); });
}

void show(Frames *f, int type)
{
    if (FrameObject *obj = last(f, type))
        obj->set_visible(true);
}

// Acts on the last object of the type and does nothing when there is none, while hide_all covers
// the living objects of its type.
void hide(Frames *f, int type)
{
    if (FrameObject *obj = last(f, type))
        obj->set_visible(false);
}

// What the credits and the title exits share before their menus differ.
void leave_level(Frames *f, double next_mode)
{
    reset_transition(f);
    set_value(ending_data(f), G, 0.0);
    set_value(ending_data(f), H, 0.0);
    set_value(general(f), C, next_mode);
    f->call_script("clearunits");
    f->start_loop(LOOP_CLEAR, 1);
    // The main menu comes first, so that credits_exit can then ask for its submenu.
    call_with(f, "changemenu", "main");
}

void hide_border_covers(Frames *f)
{
    hide_all(f, TYPE_GAMEBORDERCOVER_240);
    hide_all(f, TYPE_GAMEBORDERCOVER2_255);
}

void credits_exit(Frames *f)
{
    leave_level(f, 2.0);
    call_with(f, "submenu", "credits");
    hide_border_covers(f);
    f->group_play = 0;
    FrameObject *g2 = general2(f);
    set_value(g2, R, 0.0);
    set_value(g2, S, 0.0);
    set_value(g2, T, 0.0);
    set_value(g2, X, 1.0);
    hide(f, TYPE_INTROSELECTOR_193);
}

void clear_upload_state(Frames *f)
{
    set_string(general2(f), F, "");
    set_value(general2(f), N, 0.0);
}

// The ending's loop on channel 2 stops; the channel gets the sound volume.
void stop_ending_loop(Frames *f)
{
    media.stop_channel(2);
    media.set_channel_volume(2, value(general3(f), F));
}

void reset_after_ending(Frames *f)
{
    set_value(general4(f), C, 0.0);
    set_value(ending_data(f), A, 0.0);
    set_value(ending_data(f), B, 0.0);
    set_value(general(f), Y, 0.0);
    set_value(general2(f), X, 0.0);
}

// LOOP_CLEAR has to go before LOOP_NEW, or the new level would be cleared too. The credits and
// title exits run only LOOP_CLEAR, through leave_level.
void rebuild_level(Frames *f)
{
    f->start_loop(LOOP_CLEAR, 1);
    f->start_loop(LOOP_NEW, 1);
}

} // namespace

// K in the ending data picks the ending: 1 wants credits.txt, 2 wants credits_done.txt. If the
// file is not there, nothing is reset, so event_func_1655 can still take the same covered screen
// to the title.
void Frames::event_func_1653()
{
    if (covered(this, INTO_LEVEL) && mode(this) == 0.0 && level_source(this) == 0.0 &&
        value(ending_data(this), K) == 1.0 && world_has(this, "credits.txt"))
        credits_exit(this);
}

void Frames::event_func_1654()
{
    if (covered(this, INTO_LEVEL) && mode(this) == 0.0 && level_source(this) == 0.0 &&
        value(ending_data(this), K) == 2.0 && world_has(this, "credits_done.txt"))
        credits_exit(this);
}

// Takes an ending with K above 0 that neither credits handler used, so it must run after them. If
// credits_exit has acted, R and group_play are already 0 and this returns.
void Frames::event_func_1655()
{
    if (!covered(this, INTO_LEVEL) || mode(this) != 0.0 || level_source(this) != 0.0 ||
        !(value(ending_data(this), K) > 0.0))
        return;
    leave_level(this, 4.0);
    hide_border_covers(this);
    group_play = 0;
    group_title = 1;
    FrameObject *g2 = general2(this);
    for (Letter l : {X, R, S, T})
        set_value(g2, l, 0.0);
    start_loop(LOOP_SHOWTITLE, 1);
}

void Frames::event_func_1656()
{
    if (!covered(this, INTO_LEVEL) || mode(this) != 0.0 || level_source(this) != 1.0)
        return;
    reset_transition(this);
    start_loop(LOOP_SWAPEDITOR, 1);
}

void Frames::event_func_1657()
{
    if (!covered(this, INTO_LEVEL) || mode(this) != 0.0 || level_source(this) != 2.0)
        return;
    reset_transition(this);
    set_value(last(this, TYPE_DATAEDITOR2_241), C, 0.0);
    start_loop(LOOP_SWAPEDITOR, 1);
    call_with(this, "submenu", "upload_do_ask");
    show(this, TYPE_PAUSEMENUBACKGROUND_125);
    // Source 2 becomes 1, the plain editor source. With R already cleared, event_func_1656 does
    // not act on the new value for this screen.
    set_value(editor_data(this), O, 1.0);
    clear_upload_state(this);
}

void Frames::event_func_1658()
{
    if (!covered(this, INTO_LEVEL) || mode(this) != 0.0 || level_source(this) != 3.0)
        return;
    set_value(editor_data(this), H, 5.0);
    reset_transition(this);
    start_loop(LOOP_BACKTOPLAYLEVELS, 1);
    show(this, TYPE_INTROSELECTOR_193);
    clear_upload_state(this);
}

void Frames::event_func_1659()
{
    if (!covered(this, INTO_LEVEL) || mode(this) != 3.0 || level_source(this) != 0.0)
        return;
    // Mode 3 goes back to 0 before the rebuild, so the new level starts in the mode that the other
    // kind 1 exits test for.
    set_value(general(this), C, 0.0);
    reset_transition(this);
    rebuild_level(this);
    reset_after_ending(this);
    stop_ending_loop(this);
}

// Steps the count only once something else has set U to 1 or more; at 0 it rests. From 1, it
// reaches 9 after 8 calls and 130 after 129.
void Frames::event_func_1660()
{
    FrameObject *g = general(this);
    if (!group_play || !(value(g, U) >= 1.0))
        return;
    val(g, U) += 1.0;
    set_value(general4(this), Y, 0.0);
}

void Frames::event_func_1661()
{
    FrameObject *g = general(this);
    // Tests for exactly 9, so the hook runs as the count passes that value and not on the later
    // steps.
    if (group_play && value(g, U) == 9.0 && value(g, C) == 0.0 && value(g, O) == 0.0)
        call_with(this, "do_mod_hook", "level_win_after");
}

void Frames::event_func_1662()
{
    FrameObject *g = general(this);
    if (!group_play)
        return;
    // From 10 on, a confirm ends the wait, provided C, O and Y are all 0. Before that, a confirm
    // has no effect.
    const bool confirmed = value(g, U) >= 10.0 && value(g, C) == 0.0 && value(g, O) == 0.0 &&
                           value(g, Y) == 0.0 && value(controls(this), I) == 1.0;
    // At exactly 130 the transition starts without a confirm and whatever C, O and Y hold. At 50
    // without a confirm, for example, this returns.
    if (!confirmed && value(g, U) != 130.0)
        return;
    set_value(g, U, 0.0);
    set_value(g, S, 1.0);
    set_value(g, T, 1.0);
    start_loop(LOOP_TRANSITION, 1);
}

// Converts a level with source 0. The script is called after the rebuild, so it works on the new
// level.
void Frames::event_func_1683()
{
    if (!covered(this, CONVERSION) || mode(this) != 0.0 || level_source(this) != 0.0)
        return;
    reset_transition(this);
    rebuild_level(this);
    call_script("convertlevel");
}

// Sources 1 and 2 both return to the editor, and O ends as 1 for either.
void Frames::event_func_1684()
{
    const double source = level_source(this);
    if (!covered(this, CONVERSION) || mode(this) != 0.0 || !(source >= 1.0 && source <= 2.0))
        return;
    reset_transition(this);
    rebuild_level(this);
    start_loop(LOOP_RETURNTOEDITOR, 1);
    set_value(editor_data(this), O, 1.0);
}

// Source 3 goes back to the level list, so it runs the single conversion loop and does not rebuild
// the level.
void Frames::event_func_1685()
{
    if (!covered(this, CONVERSION) || mode(this) != 0.0 || level_source(this) != 3.0)
        return;
    reset_transition(this);
    start_loop(LOOP_LEVELCONVERSION_SINGLE, 1);
    start_loop(LOOP_BACKTOLEVELLIST, 1);
    show(this, TYPE_INTROSELECTOR_193);
    set_value(last(this, TYPE_DATAEDITOR3_323), O, 0.0);
}

void Frames::event_func_1686()
{
    if (!group_play)
        return;
    each_alive_of(this, LEVEL_OBJECTS, [](FrameObject *o) {
        // G at -1 is the mark for removal. has_alterables is tested first so that G is read only
        // from objects that have such values.
        if (has_alterables(o) && val(o, G) == -1.0)
            o->destroy();
    });
}

void Frames::event_func_1687()
{
    if (covered(this, MUSIC_FADE) && media.is_channel_paused(0))
        media.set_channel_volume(0, 0.0);
}

// Does not wait for the screen to be covered: each call takes 5 off channel 1, so a volume of 50
// goes to 45, then 40.
void Frames::event_func_1688()
{
    if (group_play && value(general(this), T) == MUSIC_FADE &&
        value(general3(this), S) == 1.0 && media.is_channel_paused(0))
        media.set_channel_volume(1, media.get_channel_volume(1) - 5.0);
}

// Leaves R at 1 on purpose of order: event_func_1690 needs the same covered screen and must
// therefore run after this one.
void Frames::event_func_1689()
{
    if (!covered(this, MUSIC_FADE) || mode(this) != 3.0)
        return;
    stop_ending_loop(this);
    reset_after_ending(this);
}

void Frames::event_func_1690()
{
    if (!covered(this, MUSIC_FADE))
        return;
    rebuild_level(this);
    // R and S are cleared here one by one, not through reset_transition, so U keeps its value.
    // Once R is 0, the other kind 3 handlers that test covered stop matching.
    set_value(general(this), R, 0.0);
    set_value(general(this), S, 0.0);
}
