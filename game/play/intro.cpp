// Written by hand: the intro played on a level, and the small duties beside
// it in the sheet. In the load tick the units scatter over the room and
// drift, text units and hints hide; "dointro" runs the stages; at stage 7
// the units settle and the hints pop up one by one. Holding pause for two
// seconds skips it: the units come home, the volumes are read again and a
// first-time start marks the game as begun in the save file. Also: the
// mobile tutorial note, the movement hints of the first levels, the
// scripts' art text and the flat-mode clean-ups.
#include "game/play/play.h"

#include "fileops.h"
#include "generated/objects.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"

#include <cmath>

using namespace sheet;

namespace
{

// Counted in ticks. The tap itself sets the count to 1, and holding adds one at a time.
constexpr double SKIP_HOLD = 120.0;

// The intro keeps its stage in E, while ending.cpp keeps its own in A of the same object. The tick
// B is shared by both.
double stage(Frames *f)
{
    return value(ending_data(f), E);
}

double stage_tick(Frames *f)
{
    return value(ending_data(f), B);
}

// The level the intro is played on has just been loaded and seen.
bool setting_up(Frames *f)
{
    // True while the stage is still 1. event_func_1760 raises it to 2, so each handler that hides
    // or scatters something on this condition has to run before that one.
    return f->group_play && stage(f) == 1.0 && value(general(f), L) == 2.0;
}

bool at_stage(Frames *f, double s)
{
    return f->group_play && stage(f) == s;
}

double cell_size(Frames *f)
{
    return value(general(f), J) * value(sprite_data(f), C);
}

// Without the corner object the room is taken to begin at 0.
int corner_x(Frames *f)
{
    FrameObject *corner = last(f, TYPE_GAMETOPLEFT_239);
    return corner != nullptr ? frame_x(corner) : 0;
}

int corner_y(Frames *f)
{
    FrameObject *corner = last(f, TYPE_GAMETOPLEFT_239);
    return corner != nullptr ? frame_y(corner) : 0;
}

// A division by 0 gives 0.
int in_cells(double pixels, double cell)
{
    return cell == 0.0 ? 0 : to_int(pixels / cell);
}

// The objects of qualifier group 1 that pass test, newest first, list
// after list.
template <class Test, class Act> void each_unit(Frames *f, Test test, Act act)
{
    each_of(f, 1, [&](FrameObject *o) {
        // Values and strings exist on objects with alterables alone, so that check guards the
        // tests passed in.
        if (has_alterables(o) && test(o))
            act(o);
    });
}

bool is_text(FrameObject *o)
{
    return str(o, B) == "text";
}

bool is_movehelp(FrameObject *o)
{
    return str(o, C) == "movehelp";
}

// The same mark that ending.cpp puts on its floating blossoms. event_func_1764 takes it off when
// the units settle.
bool scattered(FrameObject *o)
{
    return val(o, K) == 3.0;
}

template <class Act> void each_named(Frames *f, int type, Letter letter, const char *name, Act act)
{
    each(
        f, type, [&](FrameObject *o) { return has_alterables(o) && str(o, letter) == name; }, act);
}

void whoosh(Frames *f)
{
    play_sound(f, "whoosh_quiet" + std::to_string(MTRandom::get_int(1, 5)));
}

// The pushes are the script's arguments in order, with the place given in cells and not in pixels.
// The last argument is a table holding 0 and 3.
void hot_particles(Frames *f, int x, int y)
{
    LuaObject::push_str("hot");
    LuaObject::push_int(x);
    LuaObject::push_int(y);
    LuaObject::push_int(10);
    LuaObject::push_table_start();
    LuaObject::push_int(0);
    LuaObject::push_int(3);
    LuaObject::push_table_end();
    f->call_script("particles");
}

void destroy_all(Frames *f, int type)
{
    each(f, type, [](FrameObject *o) {
        // Skips an object already destroyed earlier in the tick, as several handlers may clear the
        // same type.
        if (alive(o))
            o->destroy();
    });
}

bool skip_held(Frames *f)
{
    // True for the one value 120. event_func_1780 sets the count back to 0, so the other handlers
    // of the skip must run before it.
    return f->group_play && value(general4(f), Q) == SKIP_HOLD && stage(f) > 0.0;
}

bool first_time_skip(Frames *f)
{
    // J of 1 marks a first-time start. event_func_1780 clears it as well, after the save has been
    // written.
    return skip_held(f) && value(ending_data(f), J) == 1.0;
}

INI *save_file(Frames *f)
{
    return static_cast<INI *>(f->instances[TYPE_INISAVE_72].back);
}

// A volume setting as the skip reads it again; a missing key keeps the
// volume as it is rather than muting the game.
void reread_volume(Frames *f, const char *item, Letter letter)
{
    INI *settings = last<INI>(f, TYPE_INISETTINGS_122);
    if (settings != nullptr && settings->has_item("settings", item))
        set_value(general3(f), letter, settings->get_value_int("settings", item, 0));
}

// A fresh press with no hold under way. event_func_1772 ends this condition by setting the count
// to 1, so the two handlers that show the message must come before it.
bool pause_tapped(Frames *f)
{
    return f->group_play && stage(f) > 0.0 && value(controls(f), F) == 1.0 &&
           value(general4(f), Q) == 0.0;
}

} // namespace

void Frames::event_func_1752()
{
    if (!setting_up(this))
        return;
    LuaObject::push_str("soot");
    call_script("levelparticles");
}

void Frames::event_func_1753()
{
    if (!setting_up(this))
        return;
    bool any = false;
    // With nothing but text on the level there is nothing to scatter, and the edges keep their O.
    each_unit(this, [](FrameObject *o) { return !is_text(o); }, [&](FrameObject *) { any = true; });
    if (!any)
        return;
    each(this, TYPE_EDGE_75, [](FrameObject *o) { set_value(o, O, 30.0); });
    const double j = value(general(this), J);
    const double cell = cell_size(this);
    // The room's size less one J, so that a unit isn't placed beyond the right or bottom side.
    // With 20 columns, a cell of 24 and J of 24, the upper limit is 480 - 24 = 456, and the lower
    // one is 24.
    const int room_w = to_int(value(general(this), K) * cell - j);
    const int room_h = to_int(value(general(this), M) * cell - j);
    const int x0 = corner_x(this), y0 = corner_y(this);
    const int quality = scale_quality(this);
    each_unit(
        this, [](FrameObject *o) { return !is_text(o); },
        [&](FrameObject *o) {
            // The mark that lets event_func_1759 move the unit.
            val(o, K) = 3.0;
            o->set_angle(float(MTRandom::get_int(0, 359)), quality);
            o->set_x(x0 + MTRandom::get_int(to_int(j), room_w));
            o->set_y(y0 + MTRandom::get_int(to_int(j), room_h));
            o->move_back();
            val(o, O) = MTRandom::get_int(0, 1);
            // O is first the draw, 0 or 1, which picks the palette column. The 4 is added
            // afterwards, leaving 4 or 5; adding it earlier would pick another colour.
            o->set_blend_color(palette_colour(this, 1, to_int(val(o, O))));
            val(o, O) += 4.0;
            // The turning speed, from -0.2 to 0.2 degrees per call: a draw of 100 gives 0.1.
            val(o, J) = MTRandom::get_int(-200, 200) * 0.001;
            val(o, I) = MTRandom::get_int(0, 359);
            // Read after the unit was placed, because N and L are the centre its drift is reckoned
            // from. Taken earlier, they would send it back to its cell.
            val(o, N) = frame_x(o);
            val(o, L) = frame_y(o);
            val(o, M) = MTRandom::get_int(4, 11) * 0.1;
        });
}

void Frames::event_func_1754()
{
    if (at_stage(this, 2.0))
        each(
            this, TYPE_CONTROLICON_254,
            [](FrameObject *o) { return has_alterables(o) && str(o, B) == "InGame" && val(o, A) == -1.0; },
            [](FrameObject *o) { o->set_visible(false); });
}

void Frames::event_func_1755()
{
    if (setting_up(this))
        each_unit(this, is_text, [](FrameObject *o) { o->set_visible(false); });
}

void Frames::event_func_1756()
{
    if (setting_up(this))
        each_unit(this, is_movehelp, [](FrameObject *o) { o->set_visible(false); });
}

void Frames::event_func_1757()
{
    if (setting_up(this))
        each_named(this, TYPE_LETTER_49, A, "InGame", [](FrameObject *o) { o->set_visible(false); });
}

void Frames::event_func_1758()
{
    // C of 1 is set here, and event_func_1769 returns it to 0 when the hints appear.
    if (setting_up(this))
        each_named(this, TYPE_HUDCUSTOMTEXT_319, B, "InGame",
                   [](FrameObject *o) { val(o, C) = 1.0; });
}

void Frames::event_func_1759()
{
    if (!group_play || !(stage(this) >= 1.0))
        return;
    const double j = value(general(this), J);
    const int quality = scale_quality(this);
    each_unit(this, scattered, [&](FrameObject *o) {
        o->set_angle(float(o->get_angle() + val(o, J)), quality);
        // The height is worked out from the fixed centre L, so rounding doesn't build up. With J
        // of 24 the unit bobs 12 pixels up and down.
        o->set_y(to_int(val(o, L) + cos_degrees(val(o, I)) * j * 0.5));
        o->set_x(to_int(val(o, N)));
        // M is the speed of the bobbing, 0.4 to 1.1 degrees per call. At 0.5 one full wave takes
        // 720 calls.
        val(o, I) = std::fmod(val(o, I) + val(o, M), 360.0);
    });
}

void Frames::event_func_1760()
{
    if (!setting_up(this))
        return;
    // The tick goes back to 0 together with the change of stage, so the new stage is timed from
    // its own start.
    set_value(ending_data(this), E, 2.0);
    set_value(ending_data(this), B, 0.0);
}

void Frames::event_func_1761()
{
    if (!at_stage(this, 2.0))
        return;
    // Passes the handle of the object that holds both the stage and the tick, which is how the
    // script can reach them.
    LuaObject::push_int(handle(ending_data(this)));
    call_script("dointro");
}

void Frames::event_func_1762()
{
    if (!at_stage(this, 6.0))
        return;
    const int quality = scale_quality(this);
    each(this, TYPE_LEVELPARTICLE_224, [quality](FrameObject *o) {
        Active *p = static_cast<Active *>(o);
        // Loses 0.01 per call, so a particle of full size is down to 0 after 100 calls.
        // event_func_1763 destroys the particles at tick 100 to match.
        p->set_scale(float(p->x_scale - 0.01), quality);
    });
}

void Frames::event_func_1763()
{
    if (at_stage(this, 6.0) && stage_tick(this) == 100.0)
        destroy_all(this, TYPE_LEVELPARTICLE_224);
}

void Frames::event_func_1764()
{
    if (!at_stage(this, 7.0) || stage_tick(this) != 1.0)
        return;
    const int colour = palette_colour(this, 0, 3);
    each_unit(this, scattered, [colour](FrameObject *o) {
        // Taking the mark off stops the drift in event_func_1759. The colour is fetched once
        // before the loop, as it is the same for all units.
        val(o, K) = 0.0;
        val(o, V) = -10.0;
        o->set_blend_color(colour);
    });
}

void Frames::event_func_1765()
{
    if (!at_stage(this, 7.0) || stage_tick(this) != 1.0)
        return;
    set_value(ending_data(this), F, 0.0);
    set_value(general2(this), N, 0.0);
    set_value(general4(this), C, 0.0);
    set_value(general3(this), T, 1.0);
}

void Frames::event_func_1766()
{
    const double b = stage_tick(this);
    // Both conditions must hold, so the first icon comes at tick 60 and not at 45, then one at 80,
    // 100 and so on.
    if (!at_stage(this, 7.0) || !(b >= 45.0) || std::fmod(b, 20.0) != 0.0)
        return;
    ObjectList &icons = instances[TYPE_CONTROLICON_254];
    select_all(icons);
    // Narrows the icon list to those still hidden. The count and the pick below walk this same
    // list.
    narrow(icons, [](FrameObject *o) { return alive(o) && !shown(o); });
    int count = 0;
    for (int i = icons.items[0].next; i != 0; i = icons.items[i].next)
        count++;
    // When all icons are showing, it stops before drawing a random number or using an icon that
    // doesn't exist.
    if (count == 0)
        return;
    // Scales a draw below 32768 to an index below count without a division: with 4 icons, a draw
    // of 20000 gives 80000 >> 15 = 2.
    int pick = int((cross_random() * unsigned(count)) >> 15);
    FrameObject *icon = nullptr;
    for (int i = icons.items[0].next; i != 0; i = icons.items[i].next)
        if (pick-- == 0)
            icon = icons.items[i].obj;
    icon->set_visible(true);
    whoosh(this);
    const double cell = cell_size(this);
    // Pixels from the room's corner become cells: 130 pixels with a cell of 24 give cell 5.
    hot_particles(this, in_cells(frame_x(icon) - corner_x(this), cell),
                  in_cells(frame_y(icon) - corner_y(this), cell));
}

void Frames::event_func_1767()
{
    if (!at_stage(this, 7.0) || stage_tick(this) != 140.0)
        return;
    // One movement hint is enough to place the burst, so the first in the group is taken and a
    // level without any has no burst or sound.
    FrameObject *hint = first_listed_in_qualifier(
        this, 1, [](FrameObject *o) { return has_alterables(o) && is_movehelp(o); });
    if (hint == nullptr)
        return;
    // D and E already count cells, so no conversion from pixels is needed here.
    hot_particles(this, to_int(val(hint, D)), to_int(val(hint, E)));
    whoosh(this);
}

void Frames::event_func_1768()
{
    // W of general4 chooses between two kinds of hint text: 0 shows the letters, and 1 leaves it
    // to event_func_1769 to bring back the custom texts.
    if (at_stage(this, 7.0) && stage_tick(this) == 140.0 && value(general4(this), W) == 0.0)
        each_named(this, TYPE_LETTER_49, A, "InGame", [](FrameObject *o) { o->set_visible(true); });
}

void Frames::event_func_1769()
{
    if (at_stage(this, 7.0) && stage_tick(this) == 140.0 && value(general4(this), W) == 1.0)
        each_named(this, TYPE_HUDCUSTOMTEXT_319, B, "InGame",
                   [](FrameObject *o) { val(o, C) = 0.0; });
}

void Frames::event_func_1770()
{
    if (!pause_tapped(this))
        return;
    LuaObject::push_str("intro_hold");
    call_script("langtext");
    // Stored in A, from where event_func_1771 reads it in the same pass.
    set_string(last(this, TYPE_DATAVARS_55), A, LuaObject::get_str_return(1));
}

void Frames::event_func_1771()
{
    const std::string text = string(last(this, TYPE_DATAVARS_55), A);
    // "not found" is the answer for a missing translation, and no message is shown then.
    if (!pause_tapped(this) || text == "not found")
        return;
    LuaObject::push_str(text);
    call_script("timedmessage");
}

void Frames::event_func_1772()
{
    if (pause_tapped(this))
        set_value(general4(this), Q, 1.0);
}

void Frames::event_func_1773()
{
    FrameObject *g4 = general4(this);
    // Counts while pause stays down, but needs a count above 0, so a hold must have begun with a
    // tap during the intro.
    if (group_play && stage(this) > 0.0 && value(controls(this), U) == 1.0 && value(g4, Q) > 0.0)
        value(g4, Q) += 1.0;
}

void Frames::event_func_1774()
{
    FrameObject *g4 = general4(this);
    FrameObject *c = controls(this);
    // Letting go before 120 drops the count to 0, and the next tap starts a new hold with its
    // message.
    if (group_play && stage(this) > 0.0 && value(c, U) == 0.0 && value(c, F) == 0.0 &&
        value(g4, Q) > 0.0)
        set_value(g4, Q, 0.0);
}

void Frames::event_func_1775()
{
    if (!skip_held(this))
        return;
    // Movement hints are left out, so the skip neither shows them nor changes their values.
    const auto home = [](FrameObject *o) { return !is_movehelp(o); };
    each_unit(this, home, [](FrameObject *o) {
        // K of 0 ends the drift, so a unit is no longer held at its scattered place. Clearing J
        // further down stops its turning as well.
        val(o, K) = 0.0;
        val(o, V) = 0.0;
    });
    destroy_all(this, TYPE_LEVELPARTICLE_224);
    each_unit(this, home, [](FrameObject *o) { o->set_visible(true); });
    destroy_all(this, TYPE_FLOWERCENTER_267);
    destroy_all(this, TYPE_FLOWERPETAL_266);
    each_unit(this, home, [](FrameObject *o) { val(o, J) = 0.0; });
}

void Frames::event_func_1776()
{
    if (INI *save = save_file(this); save != nullptr && first_time_skip(this))
        save->load_file(File::get_appdata_directory() + "\\tu.vo");
}

void Frames::event_func_1777()
{
    INI *save = save_file(this);
    if (save == nullptr || !first_time_skip(this))
        return;
    const std::string &world = string(general(this), I);
    save->set_value_int(world, "firsttime", 1);
    save->set_value_int(world, "0level", 3);
}

void Frames::event_func_1778()
{
    INI *save = save_file(this);
    if (save == nullptr || !first_time_skip(this))
        return;
    // Switches the save object to the other file after event_func_1777 has written its two marks.
    save->load_file(File::get_appdata_directory() + "\\0tu.vo");
    destroy_all(this, TYPE_FLOWERCENTER_267);
    destroy_all(this, TYPE_FLOWERPETAL_266);
}

void Frames::event_func_1779()
{
    if (!at_stage(this, 7.0) || stage_tick(this) != 120.0 || string(general(this), F) != "m")
        return;
    FrameObject *editor2 = last(this, TYPE_DATAEDITOR2_241);
    // Prepared before the menu opens, while B and C are cleared after the script has returned.
    set_value(editor2, Y, width);
    set_value(last(this, TYPE_DATAEDITOR4_352), C, 0.0);
    LuaObject::push_str("mobile_tuto1");
    call_script("submenu");
    set_value(editor2, B, 0.0);
    set_value(editor2, C, 0.0);
}

void Frames::event_func_1780()
{
    // Closes the skip. It clears both the hold count and J, the values that the skip's other
    // handlers test, so it has to run last among them.
    if (!skip_held(this))
        return;
    FrameObject *ending = ending_data(this);
    // Jumps to stage 7 with its tick at 0, the stage in which the icons and hints come out.
    set_value(ending, E, 7.0);
    set_value(ending, F, 0.0);
    set_value(ending, B, 0.0);
    set_value(general4(this), C, 0.0);
    set_value(general2(this), X, 0.0);
    set_value(general(this), S, 0.0);
    set_value(general4(this), Q, 0.0);
    // E and F of general3 hold the two volumes. The ending later fades its channels up to E.
    reread_volume(this, "music", E);
    reread_volume(this, "sound", F);
    call_script("updateallcolours");
    set_value(ending, J, 0.0);
    set_value(general2(this), N, 0.0);
    each_of(this, 0, [](FrameObject *o) { set_value(o, I, 0.0); });
}

void Frames::event_func_1781()
{
    FrameObject *g = general(this);
    const std::string &level = string(g, C);
    // The movement hints are kept hidden on two levels, and there only in the base world, where B
    // equals I.
    if (!group_play || string(g, B) != string(g, I) || (level != "0level" && level != "106level"))
        return;
    each_unit(this, is_movehelp, [](FrameObject *o) { o->set_visible(false); });
}

void Frames::event_func_1782()
{
    if (!group_play)
        return;
    bool changed = false;
    each(
        this, TYPE_SECRETART_287,
        [](FrameObject *o) { return has_alterables(o) && str(o, B) != str(o, A); },
        [&](FrameObject *) { changed = true; });
    // B holds the text last written and A the wanted one. Old letters are cleared when they
    // differ, and this must run before event_func_1783, which makes the two equal.
    if (!changed)
        return;
    LuaObject::push_str("arttext");
    call_script("clearletters");
}

void Frames::event_func_1783()
{
    if (!group_play)
        return;
    FrameObject *first = nullptr;
    each(
        this, TYPE_SECRETART_287,
        [](FrameObject *o) { return has_alterables(o) && str(o, B) != str(o, A); },
        [&](FrameObject *o) {
            if (first == nullptr)
                first = o;
            // Records the text as written, so it isn't written again on the next call.
            set_string(o, B, str(o, A));
        });
    if (first == nullptr)
        return;
    // Half of J, used for both x and y: a J of 24 gives 12.
    const int half = to_int(value(general(this), J) * 0.5);
    LuaObject::push_str(str(first, A));
    LuaObject::push_int(0);
    LuaObject::push_int(half);
    LuaObject::push_int(half);
    // The same tag that event_func_1782 hands to "clearletters", which ties these letters to the
    // later clearing.
    LuaObject::push_str("arttext");
    LuaObject::push_bool(false);
    LuaObject::push_int(3);
    call_script("writetext");
}

void Frames::event_func_1784()
{
    if (!group_play || value(sprite_data(this), Q) != 0.0)
        return;
    each_of(this, 0, [](FrameObject *o) {
        // Takes the shader off once per object, as flag 20 is cleared with it. Objects with A of 4
        // are passed over, because event_func_1785 destroys them in the same flat mode.
        if (has_alterables(o) && val(o, A) != 4.0 && flag(o, 20)) {
            o->set_shader(0);
            set_flag(o, 20, false);
        }
    });
}

void Frames::event_func_1785()
{
    if (!group_play || value(sprite_data(this), Q) != 0.0)
        return;
    each_of(this, 0, [](FrameObject *o) {
        // alive is asked first, so an object destroyed earlier in the tick isn't destroyed a
        // second time.
        if (alive(o) && has_alterables(o) && val(o, A) == 4.0)
            o->destroy();
    });
}
