// Written by hand: the script-callable functions through which the game's
// rules drive play: take a turn, restart, report a level won, ended or done,
// record bonuses and completion marks in the save slot, debug markers and
// the unfinished query. They set values on the data holders and start the
// game-flow loops; the loops and the per-tick play events act on them.
#include "generated/frame1_1.h"

#include "fixedvalue.h"
#include "generated/objects.h"
#include "game/flow/saveslots.h"
#include "game/spine/access.h"
#include "game/presentation/playlog.h"
#include "media.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "run.h"
#include "steamimpl.h"

#include <string>

using namespace sheet;

namespace
{

FrameObject *general(Frames *f)
{
    return last(f, TYPE_DATAGENERAL_1);
}

// The play kind of the current level: 0 plain play, 1 and 2 the editor's
// test plays, 3 a single level from the custom-level menus.
double play_kind(Frames *f)
{
    // The callers read this afresh for each test, since KS_end_single and KS_done_single change
    // the value from 2 to 1 midway.
    return last_value(f, TYPE_DATAEDITOR_194, O);
}

// Doubles as a save-slot group name: the bare world name holds "end", "done", "time" and
// "time_frames", and with a suffix such as "_bonus" it names the group of per-level marks.
const std::string &world(Frames *f)
{
    return string(general(f), B);
}

// Serves as the key of a level's mark inside those suffixed groups.
const std::string &level(Frames *f)
{
    return string(general(f), C);
}

// Save-slot keys: a missing slot object reads 0 and takes no writes.
int slot_key(Frames *f, const std::string &group, const std::string &key)
{
    INI *save = last<INI>(f, TYPE_INISAVE_72);
    return save != nullptr ? save->get_value_int(group, key, 0) : 0;
}

// Nothing of a play of the editor's goes into the player's save.
void set_slot_key(Frames *f, const std::string &group, const std::string &key, int v)
{
    INI *save = last<INI>(f, TYPE_INISAVE_72);
    if (save != nullptr && !editor_play(f))
        save->set_value_int(group, key, v);
}

// Marks the current level in group world + suffix once, counting it in the
// group's "total"; true when it was not marked before.
bool mark_level_once(Frames *f, const std::string &suffix)
{
    // The result tells what was read, not what was written: where set_slot_key drops the write, in
    // an editor play or without a slot object, the level stays unmarked and a later call returns
    // true again.
    const std::string group = world(f) + suffix;
    if (slot_key(f, group, level(f)) != 0)
        return false;
    set_slot_key(f, group, level(f), 1);
    // An absent total reads 0, so the first marked level makes it 1. The early return above keeps
    // a repeated win from counting twice.
    set_slot_key(f, group, "total", slot_key(f, group, "total") + 1);
    return true;
}

// Changes only what the counters show; the saved total is untouched, so KS_bonus can use this to
// preview a bonus that is not yet recorded.
void set_bonus_counters(Frames *f, double count)
{
    each(f, TYPE_HUDBONUSCOUNT_277, [count](FrameObject *o) { set_value(o, A, count); });
}

// Creates an object on a layer as the only selected instance of its type.
FrameObject *create_only(Frames *f, FrameObject *(*create)(int, int), int x, int y, int layer)
{
    FrameObject *obj = f->add_object(create(x, y), layer);
    ObjectList &list = f->instances[obj->type_id];
    // Item 0 heads the chain of selected instances. Pointing it at the new object and ending the
    // chain there with 0 deselects the others without destroying them. The index is read only
    // after add_object has put the object in the list.
    list.items[0].next = obj->list_index;
    list.items[obj->list_index].next = 0;
    return obj;
}

void play_win_sound(Frames *f)
{
    // Channel -1 leaves the choice of a free channel to the media player, and the volume is the
    // sound setting, not the music one.
    media.play_name("winner2", -1, to_int(last_value(f, TYPE_DATAGENERAL3_225, F)), 0, 0, 0);
}

void show_victory_text(Frames *f)
{
    // Both objects are created at negative coordinates and then moved to the middle of the frame,
    // the backing 4 pixels lower: in a 640 by 480 frame the text lands at (320, 240) and the
    // backing at (320, 244).
    FrameObject *back = create_only(f, create_victorytextback_232, -47, -70, 1);
    FrameObject *text = create_only(f, create_victorytext_231, -29, -51, 1);
    back->set_x(f->width / 2);
    back->set_y(f->height / 2 + 4);
    back->set_blend_color(palette_colour(f, 1, 1));
    text->set_x(f->width / 2);
    text->set_y(f->height / 2);
    text->set_blend_color(palette_colour(f, 0, 3));
}

bool logging(Frames *f)
{
    return last_value(f, TYPE_DATALOG_230, C) == 1.0 &&
           last_value(f, TYPE_DATALOG_230, B) == 0.0;
}

} // namespace

void Frames::KS_update_groups()
{
    if (!group_play)
        return;
    FrameObject *g = general(this);
    // Both values are set before the loop starts, so its single pass already finds them.
    set_value(g, D, last_value(this, TYPE_DATAGENERAL3_225, G));
    set_value(g, A, 1.0);
    start_loop(LOOP_UPDATE, 1);
}

// A true argument restarts at once. A false one restarts if E is 1 and opens the confirmation
// submenu if E is 0; with E at another value it does neither.
void Frames::KS_restart_groups()
{
    if (!group_play)
        return;
    const double ask = last_value(this, TYPE_DATAGENERAL4_259, E);
    if (LuaObject::get_bool(1) == 0 && ask == 0.0) {
        // Without a background object the submenu still opens; only the backdrop is left out.
        if (FrameObject *back = last(this, TYPE_PAUSEMENUBACKGROUND_125)) {
            back->set_visible(true);
            back->set_x(0);
            back->set_y(0);
        }
        set_value(general(this), O, 2.0);
        set_value(last(this, TYPE_DATAGENERAL2_153), G, 2.0);
        LuaObject::push_str("restartconfirm");
        call_script("submenu");
    }
    if (!group_play)
        return;
    const int now = LuaObject::get_bool(1);
    // E is read again rather than reusing ask, because the submenu script may have run in between
    // and changed it.
    const double ask_now = last_value(this, TYPE_DATAGENERAL4_259, E);
    if ((now == 0 && ask_now == 1.0) || now == 1)
        start_loop(LOOP_RESTARTNOW, 1);
}

// A on the ending holder is the latch: once it is nonzero, further calls change nothing, so the
// first call's two arguments stay in D and C.
void Frames::KS_end_groups()
{
    FrameObject *ending = last(this, TYPE_DATAENDING_253);
    if (!group_play || value(ending, A) != 0.0)
        return;
    FrameObject *g = general(this);
    // KS_win tests this C for 0, so from here on it skips its "win" log entry, the custom ending
    // and all four wins.
    set_value(g, C, 3.0);
    set_value(g, T, 0.0);
    set_value(ending, D, LuaObject::get_int(1));
    set_value(ending, C, LuaObject::get_int(2));
    set_value(ending, A, 1.0);
    set_value(last(this, TYPE_DATAGENERAL4_259), C, 1.0);
    set_slot_key(this, world(this), "end", 1);
}

// The world's "end" key is written for plain play only, while the level's own mark is made for
// each kind but the two editor plays.
void Frames::KS_end_single_groups()
{
    if (!group_play)
        return;
    set_value(last(this, TYPE_DATAGENERAL4_259), Z, 1.0);
    if (!group_play)
        return;
    if (play_kind(this) == 3.0) {
        // Set before the loop starts so that its pass can see it. KS_done_single starts the same
        // loop with N set, and KS_win with L.
        set_value(last(this, TYPE_DATA3D_366), M, 1.0);
        start_loop(LOOP_MARK_LEVELWIN, 1);
    }
    if (!group_play)
        return;
    // This turns play kind 2 into 1 for the tests below, which leave out both kinds, so the change
    // does not let an editor play through.
    if (play_kind(this) == 2.0)
        set_value(last(this, TYPE_DATAEDITOR_194), O, 1.0);
    if (!group_play)
        return;
    if (play_kind(this) == 0.0 && slot_key(this, world(this), "end") == 0)
        set_slot_key(this, world(this), "end", 1);
    if (!group_play)
        return;
    if (play_kind(this) != 1.0 && play_kind(this) != 2.0)
        mark_level_once(this, "_end_single");
}

void Frames::KS_done_single_groups()
{
    if (!group_play)
        return;
    set_value(last(this, TYPE_DATAGENERAL4_259), Z, 1.0);
    if (!group_play)
        return;
    // Wider than the matching test in KS_end_single, which starts the loop for kind 3 alone; here
    // plain play starts it too.
    if (play_kind(this) != 1.0 && play_kind(this) != 2.0) {
        set_value(last(this, TYPE_DATA3D_366), N, 1.0);
        start_loop(LOOP_MARK_LEVELWIN, 1);
    }
    if (!group_play)
        return;
    if (play_kind(this) == 2.0)
        set_value(last(this, TYPE_DATAEDITOR_194), O, 1.0);
    else if (play_kind(this) == 0.0 && slot_key(this, world(this), "done") == 0)
        set_slot_key(this, world(this), "done", 1);
    if (!group_play)
        return;
    if (play_kind(this) != 1.0 && play_kind(this) != 2.0)
        mark_level_once(this, "_done_single");
}

// Works as a fixed sequence: mod hook, event log, times, level marks, bonus, custom ending, the
// win itself, translated text and play log. Later steps read values that earlier ones set, so the
// order matters.
void Frames::KS_win_groups()
{
    FrameObject *g = general(this);
    FrameObject *g3 = last(this, TYPE_DATAGENERAL3_225);
    FrameObject *g4 = last(this, TYPE_DATAGENERAL4_259);
    // Every step tests the play flag: a script that a step calls may end
    // play, and the steps after it then do nothing.
    if (!group_play)
        return;
    // Cleared first so that a value from an earlier win cannot linger; the custom ending step
    // below sets it to 1 again.
    set_value(last(this, TYPE_DATAENDING_253), K, 0.0);
    LuaObject::push_str("level_win");
    call_script("do_mod_hook");

    if (!group_play)
        return;
    if (value(g, C) == 0.0) {
        LuaObject::push_str("win");
        LuaObject::push_str("event");
        call_script("dolog");
    }

    if (!group_play)
        return;
    // Both times are overwritten at each win, with no comparison to the value already saved.
    set_slot_key(this, world(this), "time", to_int(value(g3, D)));
    set_slot_key(this, world(this), "time_frames", to_int(value(g4, N)));

    if (!group_play)
        return;
    if (play_kind(this) == 3.0) {
        set_value(last(this, TYPE_DATA3D_366), L, 1.0);
        start_loop(LOOP_MARK_LEVELWIN, 1);
    }

    if (!group_play)
        return;
    const std::string bonus_group = world(this) + "_bonus";
    // Y is the bonus flag that KS_bonus sets, and W is set to 1 near the end of this method, so a
    // second call skips this step while W stays set.
    if (play_kind(this) != 1.0 && play_kind(this) != 2.0 && value(g4, Y) == 1.0 &&
        slot_key(this, bonus_group, level(this)) == 0 &&
        last_value(this, TYPE_DATAGENERAL5_348, W) == 0.0) {
        mark_level_once(this, "_bonus");
        // The total is read back after marking and so includes this level: 4 becomes 5, the number
        // KS_bonus has already shown.
        set_bonus_counters(this, slot_key(this, bonus_group, "total"));
    }

    if (!group_play)
        return;
    if (value(g, C) == 0.0 && play_kind(this) == 0.0 &&
        string(this, TYPE_DATAEDITOR2_241, A) == "<win>") {
        // K is set before the call so that the script can see it. If the script calls KS_end, C
        // becomes 3 and the wins below are skipped.
        set_value(last(this, TYPE_DATAENDING_253), K, 1.0);
        call_script("customending_win");
    }

    // One of the four wins, by play kind; each needs and sets the latch U.
    if (!group_play)
        return;
    // The flags and the latch are set before the loop starts, so its pass runs with the win
    // already registered.
    if (value(g, C) == 0.0 && value(g, U) == 0.0 && play_kind(this) == 0.0) {
        set_value(g, S, 1.0);
        set_value(g, T, 1.0);
        set_value(g, U, 1.0);
        play_win_sound(this);
        show_victory_text(this);
        start_loop(LOOP_WIN, 1);
    }
    if (!group_play)
        return;
    if (value(g, U) == 0.0 && value(g, C) == 0.0 && play_kind(this) == 1.0) {
        play_win_sound(this);
        set_value(g, U, 1.0);
        set_value(g, S, 1.0);
        set_value(g, T, 1.0);
        show_victory_text(this);
    }
    if (!group_play)
        return;
    if (value(g, U) == 0.0 && value(g, C) == 0.0 && play_kind(this) == 2.0) {
        play_win_sound(this);
        // The latch tests compare with 0 only, so 90 blocks a further win just as 1 does. This
        // kind shows no victory text and starts no loop.
        set_value(g, U, 90.0);
        set_value(g, S, 1.0);
        set_value(g, T, 1.0);
        set_value(g3, T, 1.0);
    }
    if (!group_play)
        return;
    if (value(g, U) == 0.0 && value(g, C) == 0.0 && play_kind(this) == 3.0) {
        play_win_sound(this);
        set_value(g, U, 1.0);
        set_value(g, S, 1.0);
        set_value(g, T, 1.0);
        // This O belongs to another holder than the one play_kind reads, so the play kind stays 3.
        set_value(last(this, TYPE_DATAEDITOR3_323), O, 0.0);
        show_victory_text(this);
        start_loop(LOOP_WIN_SINGLE, 1);
        set_value(g3, T, 1.0);
    }

    if (!group_play)
        return;
    set_value(last(this, TYPE_DATAGENERAL5_348), W, 1.0);

    if (!group_play)
        return;
    // For languages other than English the victory objects are hidden, not destroyed, and a script
    // draws the text instead. Its arguments are pushed in the order it receives them: the text
    // key, a table of four numbers, then true.
    if (string(g, H) != "en" && value(g4, W) == 0.0) {
        each(this, TYPE_VICTORYTEXT_231, [](FrameObject *o) { o->set_visible(false); });
        each(this, TYPE_VICTORYTEXTBACK_232, [](FrameObject *o) { o->set_visible(false); });
        LuaObject::push_str("ingame_victory");
        LuaObject::push_table_start();
        for (int n : {0, 3, 1, 3})
            LuaObject::push_int(n);
        LuaObject::push_table_end();
        LuaObject::push_bool(1);
        call_script("displaybigtext");
    }

    if (!group_play)
        return;
    // Comes last so that the log is written after the marks, flags and scripts above have taken
    // effect.
    if (logging(this))
        write_play_log(this);
}

// An argument of 1 flags the bonus and 0 takes it back. Nothing is saved here: KS_win records the
// bonus, so one collected in a level that is never won does not count.
void Frames::KS_bonus_groups()
{
    FrameObject *g4 = last(this, TYPE_DATAGENERAL4_259);
    FrameObject *d3 = last(this, TYPE_DATA3D_366);
    const std::string group = world(this) + "_bonus";
    if (!group_play)
        return;
    if (LuaObject::get_int(1) == 1.0) {
        set_value(g4, Y, 1.0);
        set_value(d3, O, 1.0);
    }
    if (!group_play)
        return;
    // The extra one is added only for a level not yet marked: with a saved total of 4 the counters
    // show 5, but replaying a marked level leaves them alone.
    if (LuaObject::get_int(1) == 1.0 && slot_key(this, group, level(this)) == 0)
        set_bonus_counters(this, slot_key(this, group, "total") + 1.0);
    if (!group_play)
        return;
    if (LuaObject::get_int(1) == 0.0) {
        set_bonus_counters(this, slot_key(this, group, "total"));
        set_value(g4, Y, LuaObject::get_int(1));
        set_value(d3, O, LuaObject::get_int(1));
    }
    if (!group_play)
        return;
    // The store pointer can be null, so its test must stay ahead of is_enabled in the condition.
    SteamImpl::Impl *store = SteamImpl::get();
    if (world(this) == "tuvo" && string(general(this), F) != "m" && store != nullptr &&
        store->is_enabled())
        store->unlock_achievement("TUVO_BONUS");
}

void Frames::KS_allisdone_groups()
{
    FrameObject *ending = last(this, TYPE_DATAENDING_253);
    if (!group_play || value(ending, H) != 0.0 || value(ending, I) != 0.0)
        return;
    set_value(ending, I, 1.0);
    FrameObject *g2 = last(this, TYPE_DATAGENERAL2_153);
    set_value(g2, X, 1.0);
    set_value(general(this), S, 1.0);
    set_value(g2, B, 0.0);
    set_value(g2, E, 0.0);
    set_value(last(this, TYPE_DATAGENERAL4_259), C, 1.0);
    set_slot_key(this, world(this), "done", 1);
}

// Has no latch, so a repeated call sets the same values again, and it writes nothing to the save
// slot.
void Frames::KS_intro_groups()
{
    if (!group_play)
        return;
    set_value(general(this), S, 1.0);
    FrameObject *ending = last(this, TYPE_DATAENDING_253);
    set_value(ending, E, 1.0);
    set_value(ending, F, 1.0);
    set_value(last(this, TYPE_DATAGENERAL4_259), C, 1.0);
}

// Mode 0 answers from H and mode 1 answers false; in another mode nothing is pushed and the script
// gets no value. The play flag is not tested, so the query also answers outside play.
void Frames::KS_unfinished_groups()
{
    const double mode = last_value(this, TYPE_DATAGENERAL2_153, K);
    if (mode == 0.0)
        LuaObject::push_bool_return(to_int(last_value(this, TYPE_DATAGENERAL3_225, H)) != 0);
    else if (mode == 1.0)
        LuaObject::push_bool_return(0);
}

void Frames::KS_initagain_groups()
{
    // The script tells these handles apart by position alone, so the order of the types must match
    // what "setupmenu" expects.
    for (int type : {TYPE_DATAEDITOR_194, TYPE_DATAEDITOR2_241, TYPE_DATAEDITOR3_323,
                     TYPE_DATAEDITOR4_352, TYPE_EDITORLEVELPLACER_84, TYPE_EDITORTILEPLACER_195})
        LuaObject::push_int(double(FixedValue(last(this, type))));
    LuaObject::push_bool(1);
    call_script("setupmenu");
    start_loop(LOOP_LUASETUP, 1);
    start_loop(LOOP_SETUPGLOBALMODS, 1);
}

// The marker goes to the centre of the given cell: with a tile of 24, column 3 and a left edge of
// 10, x is 12 + 72 + 10 = 94. Without a top-left object the grid is taken to start at 0.
void Frames::KS_debug_groups()
{
    FrameObject *marker = create_only(this, create_debugsymbol_157, 106, -16, 2);
    const double tile = value(general(this), J);
    FrameObject *topleft = last(this, TYPE_GAMETOPLEFT_239);
    const double left = topleft != nullptr ? frame_x(topleft) : 0.0;
    marker->set_x(to_int(tile / 2 + LuaObject::get_int(1) * tile + left));
    const double top = topleft != nullptr ? frame_y(topleft) : 0.0;
    marker->set_y(to_int(tile / 2 + LuaObject::get_int(2) * tile + top));
    marker->set_direction(to_int(LuaObject::get_int(3)), true);
    // Scales the random draw to degrees in whole numbers: a draw of 16384 gives 180, and one of
    // 32767 gives 359.
    marker->set_angle(float((cross_random() * 360u) >> 15), 0);
}

void Frames::KS_debugmode_groups()
{
    set_value(last(this, TYPE_DATAGENERAL3_225), W, LuaObject::get_int(1));
}
