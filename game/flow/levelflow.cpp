// Written by hand: entering and leaving a level. "transition" covers the
// screen, "enterlevel" asks to enter the level the map cursor stands on,
// "clear" empties the scene, "new" builds the current level again (through
// "load") and tells the scripts, "returntomap" leaves a level from the
// pause menu and "gettimestamp" writes the play clocks as text.
//
// What acts once a transition has covered the screen (running "clear" and
// "new" for the request on DataGeneral_1) belongs to the play events.
#include "generated/frame1_1.h"

#include "fileops.h"
#include "generated/objects.h"
#include "game/flow/saveslots.h"
#include "game/spine/access.h"
#include "media.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "pathguard.h"
#include "stringcommon.h"

#include <cmath>
#include <string>

using namespace sheet;

namespace
{

// Base folder that guarded_join gets for enterlevel; the world name and the level's map file
// follow below it, so world "w" and level "5level" ask for "w\5level.l" under this folder.
const char WORLDS[] = "./Data\\Worlds\\";
// Level objects (units and map icons).
constexpr int UNITS = 1;
// Effects that a level leaves behind, without the bling.
constexpr int LEVEL_EFFECTS = 6;
constexpr int EVERY_OBJECT = 0;

// What a transition asks for once it has covered the screen.
constexpr double LEAVE_LEVEL = 1.0;
// Goes into value T of DataGeneral_1 beside S = 1: enterlevel writes 9 there and begin_leaving
// writes 1, which is how the code that acts behind the covered screen can tell the two requests
// apart.
constexpr double ENTER_LEVEL = 9.0;

FrameObject *general(Frames *f)
{
    return last(f, TYPE_DATAGENERAL_1);
}

FrameObject *general2(Frames *f)
{
    return last(f, TYPE_DATAGENERAL2_153);
}

FrameObject *general3(Frames *f)
{
    return last(f, TYPE_DATAGENERAL3_225);
}

FrameObject *general4(Frames *f)
{
    return last(f, TYPE_DATAGENERAL4_259);
}

FrameObject *editor(Frames *f)
{
    return last(f, TYPE_DATAEDITOR_194);
}

FrameObject *editor2(Frames *f)
{
    return last(f, TYPE_DATAEDITOR2_241);
}

FrameObject *play_log(Frames *f)
{
    return last(f, TYPE_DATALOG_230);
}

const std::string &world(Frames *f)
{
    return string(general(f), B);
}

const std::string &level_name(Frames *f)
{
    return string(general(f), C);
}

INI *save_file(Frames *f)
{
    return last<INI>(f, TYPE_INISAVE_72);
}

// A missing save file and a missing key both read as 0, so a caller cannot tell an absent counter
// from one saved as 0.
int save_int(Frames *f, const std::string &group, const std::string &key)
{
    INI *save = save_file(f);
    return save != nullptr ? save->get_value_int(group, key, 0) : 0;
}

// A play started from the editor belongs to no slot, so the write is dropped without a word; the
// same happens when no save file object exists.
void save_text(Frames *f, const std::string &group, const std::string &key,
               const std::string &text)
{
    INI *save = save_file(f);
    if (save != nullptr && !editor_play(f))
        save->set_string(group, key, text);
}

// An absent level file and an absent or empty key all give the empty string. A non-empty result
// therefore proves that the INI object exists, which event_func_296 relies on.
std::string level_general(Frames *f, const char *key)
{
    INI *ini = last<INI>(f, TYPE_INILEVELS_159);
    return ini != nullptr ? ini->get_string("general", key) : std::string();
}

int settings_int(Frames *f, const char *key)
{
    INI *ini = last<INI>(f, TYPE_INISETTINGS_122);
    return ini != nullptr ? ini->get_value_int("settings", key, 0) : 0;
}

// Unlike settings_int this keeps a fraction, which the zoom needs.
double settings_value(Frames *f, const char *key)
{
    INI *ini = last<INI>(f, TYPE_INISETTINGS_122);
    return ini != nullptr ? ini->get_value("settings", key, 0.0) : 0.0;
}

int sound_volume(Frames *f)
{
    return to_int(last_value(f, TYPE_DATAGENERAL3_225, F));
}

void destroy(FrameObject *obj)
{
    obj->destroy();
}

void hide(FrameObject *obj)
{
    obj->set_visible(false);
}

// The alive filter skips instances that are already destroyed, so clear can name a type here even
// when an earlier qualifier sweep has removed its objects.
void destroy_all(Frames *f, int type)
{
    each(f, type, alive, destroy);
}

void destroy_every_unit(Frames *f)
{
    each_alive_of(f, UNITS, destroy);
}

// Empties layers 0 to layers - 1 and does not restore the current layer: after a call with 3 the
// last one selected is layer 2, so later code must select the layer it wants.
void clear_map_layers(Frames *f, int layers)
{
    TileMap *map = last<TileMap>(f, TYPE_TILEMAP_0);
    if (map == nullptr)
        return;
    for (int layer = 0; layer < layers; layer++) {
        map->set_current_layer(layer);
        map->clear_layer();
    }
}

// set_x and set_y take frame coordinates.
void move_in_frame(FrameObject *obj, int x, int y)
{
    obj->set_x(x);
    obj->set_y(y);
}

// The living unit that DataVars_55 value A names; -1 and 0 name none.
FrameObject *unit_to_enter(Frames *f)
{
    const double h = last_value(f, TYPE_DATAVARS_55, A);
    if (h == -1.0 || h == 0.0)
        return nullptr;
    // The lookup is limited to level objects, so a handle of some other kind of object finds no
    // unit and the callers do nothing.
    return qualifier_by_handle(f, UNITS, h);
}

// The first living unit, in the walk order of the level objects, leading
// to the level DataGeneral2_153 string 1 names (the level just left).
FrameObject *unit_leading_to_left_level(Frames *f)
{
    const std::string &left = string(general2(f), A);
    return first_in_qualifier(f, UNITS,
                              [&](FrameObject *o) { return string(o, D) == left; });
}

// A number of the play clocks as the number-to-text conversion writes it.
std::string clock_part(double v)
{
    return fast_dtoa(v);
}

// A tick count (60 a second) as hours:minutes:seconds:hundredths, the
// seconds with their fraction.
std::string play_time_stamp(double ticks)
{
    // Worked example: 219690 ticks are 3661.5 seconds, which gives 1 hour, 1 minute, 1.5 seconds
    // and, from the 30 ticks left over (30 * 100 / 60), 50 hundredths. The last part thus repeats
    // the fraction that the seconds already carry.
    const double seconds = ticks / 60.0;
    const double h = std::floor(seconds / 3600.0);
    const double m = std::fmod(std::floor(seconds / 60.0), 60.0);
    const double s = std::fmod(seconds, 60.0);
    const double c = std::floor(std::fmod(ticks, 60.0) * 100.0 / 60.0);
    return clock_part(h) + ":" + clock_part(m) + ":" + clock_part(s) + ":" + clock_part(c);
}

} // namespace

// transition
void Frames::event_func_286()
{
    set_value(general3(this), S, 1.0);
    call_script("dotransition");
}

// enterlevel: the start sound.
void Frames::event_func_287()
{
    if (group_play)
        media.play_name("start", -1, sound_volume(this), 0, 0, 0);
}

// enterlevel: hands the scripts the handle of the unit about to be entered; without a living unit
// the script is not called at all.
void Frames::event_func_288()
{
    if (!group_play)
        return;
    if (FrameObject *unit = unit_to_enter(this)) {
        LuaObject::push_int(handle(unit));
        call_script("getlevelsurrounds");
    }
}

// enterlevel: only a level whose map file is there is entered.
void Frames::event_func_289()
{
    if (!group_play)
        return;
    FrameObject *unit = unit_to_enter(this);
    if (unit == nullptr)
        return;
    const std::string target = string(unit, D);
    std::string path;
    // Both tests come before the first write, so a name that leaves the worlds folder or a level
    // without a map file leaves the save, the request and the screen as they were.
    if (!guarded_join(WORLDS, world(this) + "\\" + target + ".l", path, "enterlevel") ||
        !File::file_exists(path))
        return;
    // Written before "sublevel" runs, while DataGeneral_1 still names the level being left.
    save_text(this, world(this), "Previous", level_name(this));
    LuaObject::push_str(target);
    LuaObject::push_int(value(unit, M));
    LuaObject::push_int(value(unit, N));
    call_script("sublevel");
    // The request must be in place before the transition loop starts, because the covered screen
    // is what triggers reading it.
    FrameObject *gen = general(this);
    set_value(gen, S, 1.0);
    set_value(gen, T, ENTER_LEVEL);
    set_value(general3(this), Y, 1.0);
    start_loop(LOOP_TRANSITION, 1);
}

// gettimestamp
void Frames::event_func_290()
{
    if (!group_play)
        return;
    FrameObject *log = play_log(this);
    if (!has_alterables(log))
        return;
    // Values and strings under the same letter are separate: string C is made from value D and
    // string D from value E, so the first line does not disturb what the second reads.
    set_string(log, C, play_time_stamp(val(log, D)));
    set_string(log, D, play_time_stamp(val(log, E)));
}

// new: the music channel is silenced unless the ending plays.
void Frames::event_func_291()
{
    if (!group_play || last_value(this, TYPE_DATAENDING_253, F) != 0.0)
        return;
    media.set_channel_volume(0, 0.0);
    set_value(general2(this), N, 0.0);
}

// new: value A of DataGeneral_1 and the editor's P go back to 0 along with the effects; the bling
// is not covered by LEVEL_EFFECTS and needs its own call.
void Frames::event_func_292()
{
    if (!group_play)
        return;
    call_script("clearunits");
    set_value(general(this), A, 0.0);
    each_alive_of(this, LEVEL_EFFECTS, destroy);
    destroy_all(this, TYPE_EFFECTBLING_171);
    set_value(editor(this), P, 0.0);
}

// new: the play log's start line, not while a replay runs.
void Frames::event_func_293()
{
    FrameObject *log = play_log(this);
    if (!group_play || value(log, C) != 1.0 || value(log, B) != 0.0)
        return;
    // The clock is zeroed before gettimestamp turns it into string C, so the start line below
    // carries a time of zero and not the time of the previous level.
    val(log, D) = 0.0;
    start_loop(LOOP_GETTIMESTAMP, 1);
    if (ListObject *lines = last<ListObject>(this, TYPE_LOGGINGNEW_368))
        lines->add_line(str(log, B) + "," + str(log, D) + "," + str(log, C) +
                        ",event,start," + level_name(this) + ",");
}

// new: the units go first, then the map and then the scripts' own state through "clear". This loop
// is used in place of destroy_every_unit because each unit also needs the removal mark, and the
// object must still be reachable after destroy for that.
void Frames::event_func_294()
{
    if (!group_play)
        return;
    each_alive_of(this, UNITS, [](FrameObject *unit) {
        unit->destroy();
        set_flag(unit, REMOVAL_MARK, true);
    });
    // Three layers here, whereas the clear event empties two.
    clear_map_layers(this, 3);
    call_script("clear");
    set_value(general4(this), K, settings_value(this, "zoom"));
}

void Frames::event_func_295()
{
    if (!group_play)
        return;
    destroy_all(this, TYPE_LETTER_49);
    destroy_all(this, TYPE_HUDCUSTOMTEXT_319);
}

// new: the level's own seeding, else the setting's; "0" is a level's own.
void Frames::event_func_296()
{
    if (!group_play || level_general(this, "seeding").empty())
        return;
    // No null check is needed: the seeding text read above was not empty, so the INI exists.
    INI *ini = last<INI>(this, TYPE_INILEVELS_159);
    LuaObject::push_int(ini->get_value_int("general", "seeding", 0));
    call_script("setseedingtype");
}

// new: the counterpart of event_func_296. Their tests on the level's seeding text are opposites,
// so one "new" sets the seeding type from the level or from the settings, not from both; a missing
// setting gives 0.
void Frames::event_func_297()
{
    if (!group_play || !level_general(this, "seeding").empty())
        return;
    LuaObject::push_int(settings_int(this, "seeding"));
    call_script("setseedingtype");
}

void Frames::event_func_298()
{
    if (group_play && last_value(this, TYPE_DATALOG_230, C) == 1.0)
        call_script("resetlogrules");
}

// new: the world and level name must be set by now, since loading builds the file paths from them
// unless the editor's working copy is in use.
void Frames::event_func_299()
{
    if (group_play)
        start_loop(LOOP_LOAD, 1);
}

// new: the level counts as started in the slot (a play of the editor's is
// in no slot).
void Frames::event_func_300()
{
    if (!group_play)
        return;
    INI *save = save_file(this);
    if (save == nullptr || editor_play(this))
        return;
    const std::string &w = world(this);
    // The world is the save group: level "106level" of world "w" becomes key "106level_intro" in
    // group "w", next to the two clocks, which are cut to whole numbers.
    save->set_value_int(w, level_name(this) + "_intro", 1);
    save->set_value_int(w, "time", to_int(last_value(this, TYPE_DATAGENERAL3_225, D)));
    save->set_value_int(w, "time_frames",
                        to_int(last_value(this, TYPE_DATAGENERAL4_259, N)));
}

void Frames::event_func_301()
{
    if (group_play)
        call_script("createobjectpalette");
}

void Frames::event_func_302()
{
    if (group_play)
        call_script("code");
}

void Frames::event_func_303()
{
    if (group_play)
        call_script("mapcursor_load");
}

// new: the level's first state is not one to undo to.
void Frames::event_func_304()
{
    if (!group_play)
        return;
    // The scripts between the two undostate calls run with undo recording off. A return added
    // among them would leave it off for the rest of the level, so keep both calls paired.
    LuaObject::push_bool(0);
    call_script("undostate");
    call_script("conversion");
    call_script("startblock");
    call_script("animate");
    call_script("clear");
    LuaObject::push_bool(1);
    call_script("undostate");
}

// new: the script's answer is read straight after the call, with no other script call in between
// that could replace it.
void Frames::event_func_305()
{
    if (!group_play)
        return;
    call_script("cursorcheck");
    set_value(editor2(this), J, LuaObject::get_int_return(1));
}

// new: back on the map after a win, the cursor goes to the level just left.
void Frames::event_func_306()
{
    // Value R of DataGeneral2_153 selects how the map is re-entered: 1 is handled here and becomes
    // 2, event_func_309 looks for 2, and 5 and 6 have the handlers in between.
    FrameObject *gen2 = general2(this);
    if (!group_play || value(gen2, R) != 1.0)
        return;
    FrameObject *unit = unit_leading_to_left_level(this);
    if (unit == nullptr)
        return;
    const std::string &w = world(this);
    // The prize counters show one less than the save holds, so a saved 5 appears as 4. The clears
    // below are shown in full, and event_func_309 lowers them by one for a first clear.
    const double prizes = save_int(this, w + "_prize", level_name(this)) - 1.0;
    const double prize_total = save_int(this, w + "_prize", "total") - 1.0;
    each(this, TYPE_HUDPRIZECOUNT_212, alive, [&](FrameObject *o) {
        set_value(o, C, prizes);
        set_value(o, B, prize_total);
    });
    const double clears = save_int(this, w + "_clears", "total");
    each(this, TYPE_HUDCLEARCOUNT_275, alive, [&](FrameObject *o) { set_value(o, A, clears); });
    set_value(general(this), S, 1.0);
    // Moving R from 1 to 2 keeps this handler from running again at the next "new" until something
    // sets R back to 1.
    val(gen2, R) = 2.0;
    val(gen2, S) = 0.0;
    save_text(this, w, "Previous", str(gen2, A));
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    // D and E are the unit's grid cell. The cell is kept in DataVars_55 and pushed anew for both
    // scripts, since each call takes its own arguments.
    set_value(vars, H, value(unit, D));
    set_value(vars, I, value(unit, E));
    for (const char *global : {"unlocklevels", "hiddendata"}) {
        LuaObject::push_int(value(vars, H));
        LuaObject::push_int(value(vars, I));
        call_script(global);
    }
}

// new: for R = 5 the clear counter shows one less than the saved total, and the cursor is left
// alone.
void Frames::event_func_307()
{
    if (!group_play || last_value(this, TYPE_DATAGENERAL2_153, R) != 5.0)
        return;
    const double clears = save_int(this, world(this) + "_clears", "total") - 1.0;
    each(this, TYPE_HUDCLEARCOUNT_275, alive, [&](FrameObject *o) { set_value(o, A, clears); });
}

// new: for R = 6 the scripts place the map cursor on the icon that leads to the level just left;
// if no living unit leads there, nothing happens.
void Frames::event_func_308()
{
    if (!group_play || last_value(this, TYPE_DATAGENERAL2_153, R) != 6.0)
        return;
    if (FrameObject *unit = unit_leading_to_left_level(this)) {
        LuaObject::push_int(handle(unit));
        call_script("mapcursor_hardset");
    }
}

// new: a level cleared for the first time has a saved count of 1, and then the counter starts one
// below the total: a saved 7 shows as 6. A repeated clear has a higher count and keeps the full
// total set by event_func_306.
void Frames::event_func_309()
{
    FrameObject *gen2 = general2(this);
    const std::string clears_group = world(this) + "_clears";
    if (!group_play || value(gen2, R) != 2.0 || value(gen2, T) != 1.0 ||
        save_int(this, clears_group, level_name(this)) != 1)
        return;
    const double clears = save_int(this, clears_group, "total") - 1.0;
    each(this, TYPE_HUDCLEARCOUNT_275, alive, [&](FrameObject *o) { set_value(o, A, clears); });
}

// new: tells mods that the level has started; level_end_hook is the counterpart on the way out.
void Frames::event_func_310()
{
    if (!group_play)
        return;
    LuaObject::push_str("level_start");
    call_script("do_mod_hook");
}

// clear: runs whatever the groups are, since the editor and the menus
// clear too.
void Frames::event_func_311()
{
    clear_map_layers(this, 2);
    destroy_every_unit(this);
    call_script("clear");

    destroy_all(this, TYPE_EDGE_75);
    each_alive_of(this, EVERY_OBJECT, destroy);
    destroy_all(this, TYPE_LEVEL_85);
    destroy_all(this, TYPE_LETTER_49);
    each_alive_of(this, LEVEL_EFFECTS, destroy);
    // A type that must not outlive a level has to stand in this list unless a sweep above already
    // covers it.
    for (int type :
         {TYPE_EDITORLEVELNUM_152,        TYPE_DEBUGSYMBOL_157,       TYPE_FPSGRAPH_170,
          TYPE_BACKGROUNDEFFECT_179,      TYPE_EDITORLETTERBUTTON_198, TYPE_EDITORBACKGROUND_196,
          TYPE_EDITORTHUMBNAIL_205,       TYPE_PRIZE_210,             TYPE_LEVELPARTICLE_224,
          TYPE_VICTORYTEXT_231,           TYPE_VICTORYTEXTBACK_232,   TYPE_VICTORYBLOB_233,
          TYPE_BACKGROUNDIMAGE_242,       TYPE_EFFECTBLING_171,       TYPE_CONTROLICON_254,
          TYPE_FLOWERPETAL_266,           TYPE_FLOWERCENTER_267,      TYPE_SPECIALOBJECT_265,
          TYPE_CUSTOMSPRITE_222,          TYPE_HUDGATEINDICATOR_271,  TYPE_HUDGATEREQUIREMENT_272,
          TYPE_HUDGATEREQTYPE_273,        TYPE_ENDINGTHEEND_279,      TYPE_ENDINGSPROUT_280,
          TYPE_ENDINGTHEENDBACK_281,      TYPE_ENDINGDONEBLOB_283,    TYPE_ENDINGDONESUBBLOB_284,
          TYPE_ENDINGCREDITS_286,         TYPE_SECRETART_287,         TYPE_SPECIALINFINITY_290,
          TYPE_HUDCUSTOMTEXT_319,         TYPE_EDITORTHUMBNAILACTIVE_321,
          TYPE_EDITORPREVIEWICON_325,     TYPE_LEVELDECOR_328,        TYPE_EDITORLEVELSIZEFRAME_330,
          TYPE_EDITORCOUNTER_331,         TYPE_EDITORLEVELSIZEW_332,  TYPE_EDITORLEVELSIZEH_333,
          TYPE_EDITORNUMBER_338,          TYPE_EDITORTHUMBNAILLEVEL_339,
          TYPE_EDITORTHUMBNAILSPRITE_340, TYPE_HUDCOMPLETIONICON_342, TYPE_EDITOREBUTTONICON_345,
          TYPE_SIGNPOST_349,              TYPE_EDITORTHUMBNAILHOTBAR_353,
          TYPE_EDITORBUTTONSDPAD_354,     TYPE_EDITORTOOLINDICATOR_355,
          TYPE_EDITORSELECTION_356,       TYPE_EDITORLINEINDICATOR_327, TYPE_EDITORMULTIDIR_360,
          TYPE_TUTORIALARROWBASE_361})
        destroy_all(this, type);

    // These are hidden, not destroyed, so the same instances are there to be shown again later.
    for (int type : {TYPE_EDITORTILEPLACER_195, TYPE_HUDPRIZE_211, TYPE_HUDPRIZECOUNTSLASH_217,
                     TYPE_INTROSELECTOR_193, TYPE_EDITORDIRECTION_238, TYPE_HUDCLEAR_274,
                     TYPE_HUDBONUS_276, TYPE_EDITORTOOLSELECTION_326, TYPE_CONTINUEBOX_369,
                     TYPE_CONTINUEICON_370})
        each(this, type, alive, hide);

    // The negative y values put these objects above the top edge of the frame, out of view.
    each(this, TYPE_EDITORLEVELPLACER_84, alive,
         [](FrameObject *o) { move_in_frame(o, -25, -77); });
    each(this, TYPE_EDITORDIRECTION_238, alive,
         [](FrameObject *o) { move_in_frame(o, 155, -63); });
    for (int type : {TYPE_CONTINUEBOX_369, TYPE_CONTINUEICON_370})
        each(this, type, alive, [](FrameObject *o) { move_in_frame(o, 163, -191); });

    // No alive filter here: the map icons were destroyed a few lines earlier and must still
    // receive the mark, which a filtered walk would skip.
    auto mark = [](FrameObject *o) { set_flag(o, REMOVAL_MARK, true); };
    each(this, TYPE_LEVEL_85, mark);
    each(this, TYPE_EDITORHOTBARBUTTON_351, mark);

    // R and string A of DataGeneral2_153 are deliberately absent from this reset: the "new" that
    // follows a clear still reads them to find the level just left.
    for (Letter l : {B, C, E, X})
        set_value(general2(this), l, 0.0);
    FrameObject *ending = last(this, TYPE_DATAENDING_253);
    for (Letter l : {A, B, C, D, H})
        set_value(ending, l, 0.0);
    for (int type : {TYPE_HUDBONUSCOUNT_277, TYPE_HUDCLEARCOUNT_275, TYPE_HUDPRIZECOUNTNEEDED_216,
                     TYPE_HUDPRIZECOUNT_212})
        each(this, type, alive, [](FrameObject *o) { set_value(o, E, 0.0); });
    set_value(general4(this), P, 0.0);
    set_value(general4(this), R, 0.0);
    each(this, TYPE_HUDCOUNTER_285, alive, [](FrameObject *o) { set_value(o, B, 0.0); });
    set_value(general3(this), O, 0.0);
    FrameObject *editor4 = last(this, TYPE_DATAEDITOR4_352);
    // R and S rest at -1, not at 0 like the values around them.
    set_value(editor4, R, -1.0);
    set_value(editor4, S, -1.0);
    for (Letter l : {T, U, V})
        set_value(editor4, l, 0.0);
    set_value(last(this, TYPE_DATASPRITE_252), Q, 0.0);
    set_value(editor(this), N, 0.0);
}

// clear: only a 3 is reset; other numbers in value C survive the clear. The level name is string C
// and is not touched.
void Frames::event_func_312()
{
    FrameObject *gen = general(this);
    if (value(gen, C) == 3.0)
        val(gen, C) = 0.0;
}

// clear: the intro letters of a level; the credits' own letters stay.
void Frames::event_func_313()
{
    each_alive(
        this, TYPE_LEVELINTROTEXT_256, [](FrameObject *o) { return val(o, J) >= 3.0; },
        destroy);
}

namespace
{

// Only from the pause menu, and once until the flag is reset elsewhere.
bool leaving_from_pause(Frames *f)
{
    return string(editor(f), C) == "pause" && value(editor2(f), H) == 0.0;
}

// What every way out of a level does before the scripts pick the level.
void begin_leaving(Frames *f)
{
    each(f, TYPE_PAUSEMENUBACKGROUND_125, alive, hide);
    FrameObject *gen = general(f);
    set_value(gen, S, 1.0);
    set_value(gen, T, LEAVE_LEVEL);
    LuaObject::push_str("end");
    f->call_script("dolog");
    f->call_script("closemenu");
}

// Must come after the scripts have picked the level, as the last shared step of each way out,
// because it closes the door that leaving_from_pause checks.
void finish_leaving(Frames *f)
{
    set_value(general(f), O, 5.0);
    each(f, TYPE_INTROSELECTOR_193, alive, [](FrameObject *o) {
        set_value(o, A, 0.0);
        o->set_visible(false);
    });
    // With H at 1 leaving_from_pause turns false, so once event_func_571 has dealt with "200level"
    // the two general handlers after it do not leave a second time.
    set_value(editor2(f), H, 1.0);
    set_value(general2(f), G, 0.0);
}

void level_end_hook(Frames *f)
{
    LuaObject::push_str("level_end");
    f->call_script("do_mod_hook");
}

} // namespace

// returntomap: the main world's "200level" goes back to its map directly.
void Frames::event_func_571()
{
    if (!leaving_from_pause(this) || world(this) != string(general(this), I) ||
        level_name(this) != "200level")
        return;
    begin_leaving(this);
    start_loop(LOOP_TRANSITION, 1);
    LuaObject::push_str("106level");
    call_script("changelevel");
    // The returned name goes into string A of DataGeneral2_153, which unit_leading_to_left_level
    // later compares with the level names of the map icons, and into the save as "Previous".
    const std::string left = LuaObject::get_str_return(1);
    set_string(general2(this), A, left);
    save_text(this, world(this), "Previous", left);
    finish_leaving(this);
}

// returntomap: a level without a "customreturn" key goes up through "uplevel", whose first return
// value is stored as the level just left.
void Frames::event_func_572()
{
    if (!leaving_from_pause(this) || !level_general(this, "customreturn").empty())
        return;
    begin_leaving(this);
    start_loop(LOOP_TRANSITION, 1);
    call_script("uplevel");
    set_string(general2(this), A, LuaObject::get_str_return(1));
    finish_leaving(this);
    level_end_hook(this);
}

// returntomap: the opposite case of event_func_572, for a level that names its own return. The
// name is copied first, so it stays valid while the scripts run, and the transition starts only
// after handlecustomparent has answered.
void Frames::event_func_573()
{
    const std::string custom = level_general(this, "customreturn");
    if (!leaving_from_pause(this) || custom.empty())
        return;
    begin_leaving(this);
    LuaObject::push_str(custom);
    call_script("handlecustomparent");
    set_string(general2(this), A, LuaObject::get_str_return(1));
    start_loop(LOOP_TRANSITION, 1);
    finish_leaving(this);
    level_end_hook(this);
}
