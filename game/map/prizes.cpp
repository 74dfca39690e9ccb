// Written by hand: prizes on the map screen and the counters they fly into.
// A prize grows and wobbles, then steers into the prize counter, the clears
// counter or a flower; the effect placement events move it by its speeds.
// On arrival the counter's numbers are read again from the save file. The
// counters show, hide, swing and lay themselves out beside their icons.
#include "game/play/play.h"

#include "objects/active.h"
#include "objects/ini.h"
#include "generated/objects.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"
#include "overlap.h"

#include <algorithm>
#include <cmath>

using namespace sheet;

namespace
{

// Limit for each axis on its own, so a prize moving diagonally can reach about 226.
constexpr double MOST_SPEED = 160.0;
// Compared with value F, which event 1850 raises by 1 per tick: a prize of state 2 moves on its
// first speeds for 80 such ticks before it steers.
constexpr double STEER_AGE = 80.0;

// The instance of type paired with the n-th object of a walk: position
// N - (n mod N) in creation order, the newest first; the placeholder when
// the type has none.
FrameObject *paired(Frames *f, int type, size_t n)
{
    // The list counts from 1, as entry 0 is the head of the selection. With three instances, n of
    // 0, 1, 2, 3 gives entries 3, 2, 1, 3. The placeholder is shared, so callers may read the
    // result but should not write to it.
    ObjectList &list = f->instances[type];
    const size_t count = list.size();
    if (count == 0)
        return &default_active;
    return list.items[count - n % count].obj;
}

// Every instance of type with alterables, newest first, with its place in
// the walk.
template <class Act> void walk(Frames *f, int type, Act act)
{
    // Objects without alterables take no number, so they do not shift the pairing of those after
    // them.
    size_t n = 0;
    each(
        f, type, [](FrameObject *o) { return has_alterables(o); },
        [&](FrameObject *o) { act(o, n++); });
}

// Alterables are checked before the test runs, so tests and actions passed in can use the values
// directly.
template <class Test, class Act> void each_prize(Frames *f, Test test, Act act)
{
    each(
        f, TYPE_PRIZE_210, [&](FrameObject *o) { return has_alterables(o) && test(o); }, act);
}

bool facing(FrameObject *o, int direction)
{
    return o->get_direction() == direction;
}

// One tick of growth and tilt. The scale rises by 0.05 up to 1, so a prize starting at 0 is full
// size after 20 ticks. The tilt is left in J, and event 1850 applies it as the angle.
void grow_and_wobble(FrameObject *o, double swing)
{
    Active *prize = static_cast<Active *>(o);
    prize->set_x_scale(std::min(1.0f, float(prize->x_scale + 0.05)), 0);
    prize->set_y_scale(std::min(1.0f, float(prize->y_scale + 0.05)), 0);
    val(o, I) += 0.01;
    val(o, J) = cos_degrees(val(o, I)) * swing;
}

void steer(Frames *f, int target_type, FrameObject *prize, size_t n)
{
    FrameObject *target = paired(f, target_type, n);
    const double dx = frame_x(target) - frame_x(prize);
    const double dy = frame_y(target) - frame_y(prize);
    // Screen y grows downwards, so the angle is negated here and the sine is negated again below.
    // The result is 1% of the distance on each axis: dx 300 and dy 400 add 3 to B and 4 to C.
    const double angle = std::atan2(dy, dx) * -DEGREES_PER_RADIAN;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Clamped after the pull is added, so a far target cannot drive the speed past the limit.
    val(prize, B) = std::clamp(val(prize, B) + cos_degrees(angle) * d * 0.01, -MOST_SPEED,
                               MOST_SPEED);
    val(prize, C) = std::clamp(val(prize, C) + sin_degrees(angle) * d * -0.01, -MOST_SPEED,
                               MOST_SPEED);
}

template <class Test> void steer_all(Frames *f, int target_type, Test test)
{
    ObjectList &prizes = f->instances[TYPE_PRIZE_210];
    select_all(prizes);
    narrow(prizes, [&](FrameObject *o) { return has_alterables(o) && test(o); });
    size_t n = 0;
    // Follows the selection's links from the head, where 0 ends the chain. The count n pairs the
    // prizes with the targets in turn, so several counters share the prizes out.
    for (int i = prizes.items[0].next; i != 0; i = prizes.items[i].next)
        steer(f, target_type, prizes.items[i].obj, n++);
}

INI *save_file(Frames *f)
{
    return static_cast<INI *>(f->instances[TYPE_INISAVE_72].back);
}

int saved(Frames *f, const std::string &suffix, const std::string &item)
{
    INI *save = save_file(f);
    // Without a save file the count reads as 0.
    if (save == nullptr)
        return 0;
    // The suffix is part of the group name: world "tuvo" with "_prize" reads group "tuvo_prize".
    return save->get_value_int(string(general(f), B) + suffix, item, 0);
}

// Prizes of state 2 facing direction that overlap an icon of icon_type are
// destroyed; the icon they reached, or null when none arrived.
FrameObject *arrivals(Frames *f, int icon_type, int direction)
{
    ObjectList &prizes = f->instances[TYPE_PRIZE_210];
    ObjectList &icons = f->instances[icon_type];
    select_all(prizes);
    narrow(prizes, [](FrameObject *o) { return has_alterables(o) && val(o, A) == 2.0; });
    select_all(icons);
    // The steps below rely on this leaving just the overlapping objects selected in both lists.
    if (!check_overlap(prizes, icons))
        return nullptr;
    // Direction tells the two kinds apart: 0 goes to the prize counter, 1 to the clears counter. A
    // prize that touches the other counter's icon is left alone.
    narrow(prizes, [&](FrameObject *o) { return facing(o, direction); });
    if (prizes.items[0].next == 0)
        return nullptr;
    // The link is read after the object is destroyed, which works as long as destroying does not
    // take the entry out of the list within the tick.
    for (int i = prizes.items[0].next; i != 0; i = prizes.items[i].next)
        prizes.items[i].obj->destroy();
    const int first = icons.items[0].next;
    // If no icon is left selected, the newest one stands in, so an arrival still has an icon to
    // report.
    return first != 0 ? icons.items[first].obj : icons.back;
}

// Called once per event, so several prizes landing in one tick make one call.
void told(Frames *f, FrameObject *icon)
{
    LuaObject::push_int(handle(icon));
    f->call_script("prizeget");
}

void swing(Frames *f, int type, double rate, double reach)
{
    const int k = clock_ms(f);
    const int quality = scale_quality(f);
    each(
        f, type, [](FrameObject *o) { return has_alterables(o) && shown(o); },
        [&](FrameObject *o) {
            // Taken from the clock and not added up, so an icon that was hidden rejoins the swing
            // at the right point.
            val(o, G) = cos_degrees(k * rate) * reach;
            o->set_angle(float(val(o, G)), quality);
        });
}

FrameObject *slash(Frames *f)
{
    return last(f, TYPE_HUDPRIZECOUNTSLASH_217);
}

void show_all(Frames *f, int type, bool on)
{
    each(f, type, [on](FrameObject *o) { o->set_visible(on); });
}

void set_all(Frames *f, int type, Letter letter, double v)
{
    each(f, type, [&](FrameObject *o) { set_value(o, letter, v); });
}

bool no_exit(Frames *f)
{
    return f->group_play && value(general(f), C) == 0.0;
}

// Either flag is enough to ask for the counters. Event 1864 hides them when both are 0; other
// values change nothing.
bool counters_wanted(Frames *f)
{
    return no_exit(f) && in_game(f) &&
           (value(editor_data(f), R) == 1.0 || value(general4(f), P) == 1.0);
}

// Each count beside its paired icon, 1.2 scaled cells to its left.
void place_counts(Frames *f, int count_type, int icon_type, double factor)
{
    const double j = value(general(f), J);
    const double b = value(slash(f), B);
    walk(f, count_type, [&](FrameObject *count, size_t n) {
        // The factor is negative for a place to the left. With the icon at 600, J at 24, a factor
        // of -1.2 and the slash's B at 1, the count goes to 571.2 before rounding.
        count->set_x(to_int(frame_x(paired(f, icon_type, n)) + j * factor * b));
    });
}

// Moves the slash left for a needed count of two or three digits.
void widen_slash(Frames *f, double from, double to, double step)
{
    FrameObject *s = slash(f);
    bool wide = false;
    // The range includes from but not to, so 100 belongs to the three-digit case alone.
    each(
        f, TYPE_HUDPRIZECOUNTNEEDED_216,
        [&](FrameObject *o) { return has_alterables(o) && val(o, A) >= from && val(o, A) < to; },
        [&](FrameObject *) { wide = true; });
    if (!no_exit(f) || !wide || s == nullptr)
        return;
    // The shift is relative to where the slash stands. Event 1865 must put it back first on each
    // tick, or it would creep further left every time.
    s->set_x(to_int(frame_x(s) + value(s, A) * step + value(s, C)));
}

} // namespace

// Moves new prizes from state 1 to state 2. As they leave state 1 here, the random phase is drawn
// once and prizes made together tilt differently.
void Frames::event_func_1849()
{
    if (!group_play)
        return;
    each_prize(
        this, [](FrameObject *o) { return val(o, A) == 1.0; },
        [](FrameObject *o) {
            val(o, A) = 2.0;
            val(o, I) = MTRandom::get_int(0, 360);
        });
}

// Upkeep for states 2 and 3: applies the tilt, ages the prize and takes 5% off both speeds, so 100
// becomes 95 and then 90.25. Without this loss a steered prize would keep swinging past its
// target.
void Frames::event_func_1850()
{
    if (!group_play)
        return;
    const int quality = scale_quality(this);
    each_prize(
        this, [](FrameObject *o) { return val(o, A) >= 2.0; },
        [&](FrameObject *o) {
            o->set_angle(float(val(o, J)), quality);
            val(o, B) *= 0.95;
            val(o, C) *= 0.95;
            val(o, F) += 1.0;
        });
}

// Prizes of direction 0 tilt by up to 8 degrees, those of direction 1 in the next event by up to
// 2.
void Frames::event_func_1851()
{
    if (group_play)
        each_prize(
            this, [](FrameObject *o) { return val(o, A) == 2.0 && facing(o, 0); },
            [](FrameObject *o) { grow_and_wobble(o, 8.0); });
}

void Frames::event_func_1852()
{
    if (group_play)
        each_prize(
            this, [](FrameObject *o) { return val(o, A) == 2.0 && facing(o, 1); },
            [](FrameObject *o) { grow_and_wobble(o, 2.0); });
}

// State 3 is for prizes bound for a flower; the direction makes no difference to them.
void Frames::event_func_1853()
{
    if (group_play)
        each_prize(
            this, [](FrameObject *o) { return val(o, A) == 3.0; },
            [](FrameObject *o) { grow_and_wobble(o, 2.0); });
}

void Frames::event_func_1854()
{
    if (group_play)
        steer_all(this, TYPE_HUDPRIZE_211, [](FrameObject *o) {
            return val(o, A) == 2.0 && val(o, F) >= STEER_AGE && facing(o, 0);
        });
}

void Frames::event_func_1855()
{
    if (group_play)
        steer_all(this, TYPE_HUDCLEAR_274, [](FrameObject *o) {
            return val(o, A) == 2.0 && val(o, F) >= STEER_AGE && facing(o, 1);
        });
}

// No age is tested, so these steer from their first tick in state 3.
void Frames::event_func_1856()
{
    if (group_play)
        steer_all(this, TYPE_FLOWERCENTER_267, [](FrameObject *o) { return val(o, A) == 3.0; });
}

void Frames::event_func_1857()
{
    if (!group_play)
        return;
    FrameObject *icon = arrivals(this, TYPE_HUDPRIZE_211, 0);
    if (icon == nullptr)
        return;
    // Read from the save after the arrival and not counted up, so the counter agrees with the file
    // even if several prizes land together. "here" is the count for the current level, "total" the
    // one for the world.
    const int here = saved(this, "_prize", string(general(this), C));
    const int total = saved(this, "_prize", "total");
    // C and B are stores, and A is the number in use: event 1865 copies C into A, while events
    // 1869 and 1872 copy B.
    set_all(this, TYPE_HUDPRIZECOUNT_212, C, here);
    set_all(this, TYPE_HUDPRIZECOUNT_212, B, total);
    told(this, icon);
}

void Frames::event_func_1858()
{
    if (!group_play)
        return;
    FrameObject *icon = arrivals(this, TYPE_HUDCLEAR_274, 1);
    if (icon == nullptr)
        return;
    // The clears counter has a single number, so it goes straight into A.
    set_all(this, TYPE_HUDCLEARCOUNT_275, A, saved(this, "_clears", "total"));
    told(this, icon);
}

// Prizes that reach a flower just vanish: no count is read and no script is told.
void Frames::event_func_1859()
{
    if (!group_play)
        return;
    ObjectList &prizes = instances[TYPE_PRIZE_210];
    ObjectList &flowers = instances[TYPE_FLOWERCENTER_267];
    select_all(prizes);
    narrow(prizes, [](FrameObject *o) { return has_alterables(o) && val(o, A) == 3.0; });
    select_all(flowers);
    if (!check_overlap(prizes, flowers))
        return;
    for (int i = prizes.items[0].next; i != 0; i = prizes.items[i].next)
        prizes.items[i].obj->destroy();
}

// With R at 0, prizes on their way to a counter are dropped. Those of state 3 go on to their
// flowers.
void Frames::event_func_1860()
{
    if (!group_play || value(editor_data(this), R) != 0.0)
        return;
    each_prize(
        this, [](FrameObject *o) { return val(o, A) == 2.0; },
        [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_1861()
{
    if (group_play)
        swing(this, TYPE_HUDPRIZE_211, 0.08, 15.0);
}

void Frames::event_func_1862()
{
    if (group_play)
        swing(this, TYPE_HUDCLEAR_274, -0.09, 17.0);
}

// Shows the icons and raises E on their counts. The slash and the needed count are left to event
// 1870, since they depend on whether a number is needed.
void Frames::event_func_1863()
{
    if (!counters_wanted(this))
        return;
    for (int type : {TYPE_HUDPRIZE_211, TYPE_HUDCLEAR_274, TYPE_HUDBONUS_276})
        show_all(this, type, true);
    for (int type : {TYPE_HUDBONUSCOUNT_277, TYPE_HUDCLEARCOUNT_275, TYPE_HUDPRIZECOUNT_212})
        set_all(this, type, E, 1.0);
}

// Counts are switched through value E, while icons and the slash are hidden directly.
void Frames::event_func_1864()
{
    if (!no_exit(this) || value(editor_data(this), R) != 0.0 ||
        value(general4(this), P) != 0.0 || !in_game(this))
        return;
    show_all(this, TYPE_HUDPRIZE_211, false);
    if (FrameObject *s = slash(this))
        s->set_visible(false);
    show_all(this, TYPE_HUDCLEAR_274, false);
    show_all(this, TYPE_HUDBONUS_276, false);
    for (int type : {TYPE_HUDBONUSCOUNT_277, TYPE_HUDCLEARCOUNT_275, TYPE_HUDPRIZECOUNTNEEDED_216,
                     TYPE_HUDPRIZECOUNT_212})
        set_all(this, type, E, 0.0);
}

// Lays out the counters from the icons leftwards: needed count, then slash. Events 1866 to 1868
// carry on from here, so these positions have to be fresh on each tick.
void Frames::event_func_1865()
{
    if (!no_exit(this))
        return;
    const double j = value(general(this), J);
    FrameObject *s = slash(this);
    const double b = value(s, B);
    walk(this, TYPE_HUDPRIZECOUNTNEEDED_216, [&](FrameObject *o, size_t n) {
        o->set_x(to_int(frame_x(paired(this, TYPE_HUDPRIZE_211, n)) + j * -1.25 * b));
    });
    // Measured from the needed count's box, which must have been placed first. With its edge at
    // 540, B at 1 and C at 0, the slash goes to 535.
    if (FrameObject *needed = last(this, TYPE_HUDPRIZECOUNTNEEDED_216); needed && s)
        s->set_x(to_int(needed->get_box_index(0) + b * -5.0 + value(s, C)));
    walk(this, TYPE_HUDCLEARCOUNT_275, [&](FrameObject *o, size_t n) {
        o->set_x(to_int(frame_x(paired(this, TYPE_HUDCLEAR_274, n)) + j * -1.25 * b));
    });
    walk(this, TYPE_HUDBONUSCOUNT_277, [&](FrameObject *o, size_t n) {
        o->set_x(to_int(frame_x(paired(this, TYPE_HUDBONUS_276, n)) + j * -1.25 * b));
    });
    // The default view shows the current level's count against the number needed. Events 1869 and
    // 1872 put the world's total in its place.
    each(this, TYPE_HUDPRIZECOUNT_212, [](FrameObject *o) { set_value(o, A, value(o, C)); });
    set_all(this, TYPE_HUDPRIZECOUNTNEEDED_216, A, value(editor_data(this), S));
}

// Needed counts from 10 to 99 move the slash by -7 times its value A, plus C: with A at 1 and C at
// 0, 7 to the left.
void Frames::event_func_1866()
{
    if (group_play)
        widen_slash(this, 10.0, 100.0, -7.0);
}

void Frames::event_func_1867()
{
    if (group_play)
        widen_slash(this, 100.0, 1000.0, -15.0);
}

void Frames::event_func_1868()
{
    FrameObject *s = slash(this);
    if (!no_exit(this) || s == nullptr)
        return;
    // Read from the slash's box, so it has to follow the shifts for wide numbers, or the count
    // would run into the slash.
    const int x = to_int(s->get_box_index(0) + value(s, B) * -9.0);
    each(this, TYPE_HUDPRIZECOUNT_212, [x](FrameObject *o) { o->set_x(x); });
}

// When no number is needed, the world's total stands alone beside the icon. This replaces the
// position and number that events 1865 and 1868 gave the count, so it must come after them.
void Frames::event_func_1869()
{
    if (!counters_wanted(this) || value(editor_data(this), S) != 0.0)
        return;
    place_counts(this, TYPE_HUDPRIZECOUNT_212, TYPE_HUDPRIZE_211, -1.2);
    set_all(this, TYPE_HUDPRIZECOUNTNEEDED_216, E, 0.0);
    if (FrameObject *s = slash(this))
        s->set_visible(false);
    each(this, TYPE_HUDPRIZECOUNT_212, [](FrameObject *o) { set_value(o, A, value(o, B)); });
}

// The counterpart of event 1869. It asks for R at 1, so counters shown through value P of
// DataGeneral4 alone do not bring up the slash.
void Frames::event_func_1870()
{
    FrameObject *ed = editor_data(this);
    if (!(value(ed, S) > 0.0) || !no_exit(this) || value(ed, R) != 1.0 || !in_game(this))
        return;
    if (FrameObject *s = slash(this))
        s->set_visible(true);
    set_all(this, TYPE_HUDPRIZECOUNTNEEDED_216, E, 1.0);
}

void Frames::event_func_1871()
{
    if (!group_play)
        return;
    const int w = width;
    for (int type : {TYPE_HUDPRIZE_211, TYPE_HUDCLEAR_274, TYPE_HUDBONUS_276})
        each(this, type, [w](FrameObject *o) { set_value(o, D, w + value(o, B) * -24.0); });
}

void Frames::event_func_1872()
{
    if (!no_exit(this))
        return;
    // The chooser counts as a reason only with R at 1; a G of 1 or more is enough by itself.
    const bool choosing =
        current_menu(this) == "enterlevel_multiple" && value(editor_data(this), R) == 1.0;
    if (!choosing && !(value(general2(this), G) >= 1.0))
        return;
    // The same view as in event 1869, but whatever number is needed: the total beside the icon,
    // without slash or needed count.
    place_counts(this, TYPE_HUDPRIZECOUNT_212, TYPE_HUDPRIZE_211, -1.2);
    each(this, TYPE_HUDPRIZECOUNT_212, [](FrameObject *o) { set_value(o, A, value(o, B)); });
    if (FrameObject *s = slash(this))
        s->set_visible(false);
    for (int type : {TYPE_HUDCLEAR_274, TYPE_HUDPRIZE_211, TYPE_HUDBONUS_276})
        show_all(this, type, true);
    set_all(this, TYPE_HUDBONUSCOUNT_277, E, 1.0);
    set_all(this, TYPE_HUDCLEARCOUNT_275, E, 1.0);
    set_all(this, TYPE_HUDPRIZECOUNTNEEDED_216, E, 0.0);
    set_all(this, TYPE_HUDPRIZECOUNT_212, E, 1.0);
}

void Frames::event_func_1873()
{
    if (!group_play)
        return;
    // Both facts are gathered before anything is hidden, since hiding the icons would change the
    // second answer.
    bool empty_count = false, shown_icon = false;
    each(
        this, TYPE_HUDBONUSCOUNT_277, [](FrameObject *o) { return has_alterables(o) && val(o, A) == 0.0; },
        [&](FrameObject *) { empty_count = true; });
    each(
        this, TYPE_HUDBONUS_276, [](FrameObject *o) { return shown(o); },
        [&](FrameObject *) { shown_icon = true; });
    if (!empty_count || !shown_icon)
        return;
    // A bonus count of 0 is not worth showing, so the icons and the empty counts go again after
    // events 1863 and 1872 have shown them. Counts above 0 keep their E.
    each(
        this, TYPE_HUDBONUS_276, [](FrameObject *o) { return shown(o); },
        [](FrameObject *o) { o->set_visible(false); });
    each(
        this, TYPE_HUDBONUSCOUNT_277, [](FrameObject *o) { return has_alterables(o) && val(o, A) == 0.0; },
        [](FrameObject *o) { val(o, E) = 0.0; });
}

// Hides every counter while value O of the editor data is set and G is 1 or more. Event 1872 shows
// them for the same G, so this one has to come later to win.
void Frames::event_func_1874()
{
    if (!no_exit(this) || value(editor_data(this), O) == 0.0 ||
        !(value(general2(this), G) >= 1.0))
        return;
    show_all(this, TYPE_HUDPRIZE_211, false);
    set_all(this, TYPE_HUDPRIZECOUNT_212, E, 0.0);
    set_all(this, TYPE_HUDPRIZECOUNTNEEDED_216, E, 0.0);
    if (FrameObject *s = slash(this))
        s->set_visible(false);
    show_all(this, TYPE_HUDCLEAR_274, false);
    set_all(this, TYPE_HUDCLEARCOUNT_275, E, 0.0);
    show_all(this, TYPE_HUDBONUS_276, false);
    set_all(this, TYPE_HUDBONUSCOUNT_277, E, 0.0);
}
