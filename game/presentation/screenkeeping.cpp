// Written by hand: the per-tick upkeep of the level's and menus' small
// elements. Control hints sit on their grid cells, decorations on their
// objects, the background colour eases to its target; the grid shows only
// in play or the editor with the setting on and gives way to the scripts'
// 3-D grid in depth mode; title objects stay centred; the wobble setting
// holds sprites on frame 0; hint labels, object-list looks, tutorial
// pointers and the menu timer keep in step.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "game/spine/levelwalk.h"
#include "game/spine/runs.h"
#include "objects/active.h"

#include <string>
#include <vector>

using namespace sheet;

namespace
{

constexpr int UNITS = 1;
constexpr int TITLE = 4;
constexpr int TITLE_BACKDROP = 12;
constexpr int MARKERS = 13;
// A flag number on the object. It shares its value with TITLE_BACKDROP, which is a qualifier
// group, and the two have nothing to do with each other.
constexpr int FROZEN = 12;

// The cast is unchecked, so pass only objects whose type really is an Active.
Active *active(FrameObject *o)
{
    return static_cast<Active *>(o);
}

FrameObject *general(Frames *f)
{
    return last(f, TYPE_DATAGENERAL_1);
}

const std::string &menu(Frames *f)
{
    return string(f, TYPE_DATAEDITOR_194, C);
}

bool grid_on(Frames *f)
{
    return last_value(f, TYPE_DATAGENERAL4_259, A) == 1.0;
}

// Runs one action over both line types, so horizontal and vertical lines are shown, hidden and
// marked alike.
template <class Act> void grid_lines(Frames *f, Act act)
{
    each(f, TYPE_GRIDHORIZONTAL_228, act);
    each(f, TYPE_GRIDVERTICAL_258, act);
}

// Callers ask for exactly 1 or exactly 0. Any other setting neither freezes nor releases, and
// objects keep the freeze flag they have.
bool wobble(Frames *f, double v)
{
    return last_value(f, TYPE_DATAGENERAL4_259, B) == v;
}

bool unit_hold(Frames *f, double v)
{
    return last_value(f, TYPE_DATAGENERAL2_153, H) == v;
}

bool no_qpxr(Frames *f)
{
    return f->instances[TYPE_TITLEQPXR_234].size() == 0;
}

// Sets only the flag; the picture stays on frame 0 because hold() forces it there. Objects already
// frozen are not written again.
void freeze(Frames *f, int group)
{
    each_alive_of_plainly(f, group, [](FrameObject *o) {
        if (!flag(o, FROZEN))
            set_flag(o, FROZEN, true);
    });
}

bool frozen(FrameObject *o)
{
    return flag(o, FROZEN);
}

// Only the frozen objects are acted on, so a list that did not change
// since the last walk is not walked again.
void release(Frames *f, int group)
{
    // Kept between calls and shared by the three groups that release() is called for. hold() has
    // its own pair, as its walk acts differently on the same objects.
    static LevelWalk walk;
    static std::vector<FrameObject *> passed[MAX_OBJECT_ID];
    each_passing_of_plainly(f, group, walk, passed, frozen, [](FrameObject *o) {
        // With the flag gone the object no longer passes frozen(), so its frame is restored once
        // per freeze and hold() leaves it alone afterwards.
        set_flag(o, FROZEN, false);
        active(o)->restore_frame();
    });
}

void hold(Frames *f, int group)
{
    static LevelWalk walk;
    static std::vector<FrameObject *> passed[MAX_OBJECT_ID];
    // The flag stays set, so a frozen object passes again on the next run and is put back on frame
    // 0 each time.
    each_passing_of_plainly(f, group, walk, passed, frozen,
                            [](FrameObject *o) { active(o)->force_frame(0); });
}

// Narrows a type to the living instances that pass keep; true when any is
// left.
template <class Keep> bool kept(ObjectList &list, Keep keep)
{
    // The selection outlives this call: callers go on to loop over the same list. Index 0 is the
    // head of the chain, and a next of 0 means that nothing passed.
    select_living(list, keep);
    return list.items[0].next != 0;
}

// The same for a qualifier group, whose instances are spread over several type lists; one list
// with a selected instance is enough.
template <class Keep> bool kept(QualifierList &group, Keep keep)
{
    select_living(group, keep);
    for (int n = 0; n < group.count; n++)
        if (group.lists[n]->items[0].next != 0)
            return true;
    return false;
}

// Moves current by the fraction by of the remaining gap, so steps shrink near the target: from 0
// to 100 at 0.2 it goes 20, 36, 48.8. A value already at its target is not touched. Keep by
// between 0 and 1, or the value runs past the target or away from it.
void ease(double &current, double target, double by)
{
    if (current != target)
        current = (target - current) * by + current;
}

// The editor's hint icons that draw their labels in keyboard or gamepad
// mode, selected for the label loop.
bool label_icons(Frames *f)
{
    ObjectList &icons = f->instances[TYPE_CONTROLICON_254];
    // The tests stop at the first that fails. If one of the two mode tests fails, the icons stay
    // selected by J alone and hidden ones may be among them, so the selection may be used only
    // when the result is true.
    return kept(icons, [](FrameObject *o) { return val(o, J) == 1.0; }) &&
           last_value(f, TYPE_DATAEDITOR4_352, W) == 0.0 &&
           last_value(f, TYPE_DATACONTROLSEDITOR_343, C) == 1.0 &&
           kept(icons, [](FrameObject *o) { return val(o, J) == 1.0 && shown(o); });
}

// Changes icons on animation 2 from one direction to another, and only while string F of the
// general data is "n". There is no way back here: an icon keeps its new direction when F changes.
void exchange_picture(Frames *f, int from, int to)
{
    if (string(general(f), F) != "n")
        return;
    each_alive(
        f, TYPE_CONTROLICON_254,
        [=](FrameObject *o) {
            return active(o)->test_animation(2) && o->get_direction() == from;
        },
        [=](FrameObject *o) { o->set_direction(to, true); });
}

} // namespace

// ---- level decorations, control icons, background fade (play group) -----------------

void Frames::event_func_1923()
{
    // Each event of the play group starts with this test, so nothing in this section acts while
    // the group is off.
    if (!group_play)
        return;
    FrameObject *corner = last(this, TYPE_GAMETOPLEFT_239);
    if (corner == nullptr)
        return;
    const double j = value(general(this), J),
                 c = last_value(this, TYPE_DATASPRITE_252, C);
    const double gx = frame_x(corner), gy = frame_y(corner);
    const int smooth = scale_quality(this);
    each_holding(this, TYPE_CONTROLICON_254, G, 1.0, [&](FrameObject *o) {
        // W and X are cell indices, j * c is the scaled cell size, and the last term moves the
        // icon to the middle of its cell. With W = 3, j = 24, c = 2 and the corner at 10, x is 144
        // + 10 + 24 = 178.
        val(o, A) = -1.0;
        o->set_x(to_int(val(o, W) * j * c + gx + j * c * 0.5));
        o->set_y(to_int(val(o, X) * j * c + gy + j * c * 0.5));
        active(o)->set_scale(float(c), smooth);
    });
}

// First of three steps that must keep their order. C is cleared here, event_func_1925 runs the
// for-each over the same decorations, and event_func_1926 destroys those whose C is still 0.
// Without the for-each in between, every decoration cleared here would be destroyed.
void Frames::event_func_1924()
{
    if (!group_play)
        return;
    each_alive(
        this, TYPE_LEVELDECOR_328, [](FrameObject *o) { return val(o, A) != 0.0; },
        [](FrameObject *o) { val(o, C) = 0.0; });
}

void Frames::event_func_1925()
{
    if (!group_play)
        return;
    ObjectList &decor = instances[TYPE_LEVELDECOR_328];
    if (kept(decor, [](FrameObject *o) { return val(o, A) != 0.0; }))
        for_each(decor, foreach_instance_decor, &Frames::foreach_decor_328_2_0);
}

void Frames::event_func_1926()
{
    if (!group_play)
        return;
    each_holding(this, TYPE_LEVELDECOR_328, C, 0.0, [](FrameObject *o) { o->destroy(); });
}

// Decorations with A at 0 are passed over by the clearing and the for-each above, so they are
// removed by this separate test.
void Frames::event_func_1927()
{
    if (!group_play)
        return;
    each_holding(this, TYPE_LEVELDECOR_328, A, 0.0, [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_1928()
{
    if (!group_play || value(general(this), C) != 0.0 || menu(this) != "ingame" ||
        last_value(this, TYPE_DATAGENERAL3_225, S) != 0.0)
        return;
    // Only units with a text in G are selected. U is tested after the selection, so a nonzero U
    // stops the for-each but leaves the units narrowed.
    QualifierList &units = qualifiers[UNITS];
    if (!kept(units, [](FrameObject *o) { return !str(o, G).empty(); }) ||
        value(general(this), U) != 0.0)
        return;
    for_each(units, foreach_instance_signpost, &Frames::foreach_signpost_32769_2_0);
}

void Frames::event_func_1929()
{
    if (!group_play || value(general(this), C) != 0.0 || menu(this) != "ingame")
        return;
    ObjectList &blocked = instances[TYPE_INGAMEBLOCKED_237];
    if (kept(blocked, [](FrameObject *o) { return val(o, B) != 0.0; }))
        for_each(blocked, foreach_instance_blockeffect,
                 &Frames::foreach_blockeffect_237_2_0);
}

// P is the fraction that the three easing events below use, so it has to be set before them to
// count in the same tick. At 0.2 a gap of 100 shrinks to 80 in one step, at 0.05 in
// event_func_1931 only to 95. Another Y leaves P as it was.
void Frames::event_func_1930()
{
    if (group_play && last_value(this, TYPE_DATAGENERAL5_348, Y) == 0.0)
        set_value(last(this, TYPE_DATASPRITE_252), P, 0.2);
}

void Frames::event_func_1931()
{
    if (group_play && last_value(this, TYPE_DATAGENERAL5_348, Y) == 1.0)
        set_value(last(this, TYPE_DATASPRITE_252), P, 0.05);
}

// The current colour is in M, N and O, its target in J, K and L. This event and the next two ease
// one channel each, all by the same P, so the channels keep pace.
void Frames::event_func_1932()
{
    FrameObject *s = last(this, TYPE_DATASPRITE_252);
    if (group_play && has_alterables(s))
        ease(val(s, M), val(s, J), val(s, P));
}

void Frames::event_func_1933()
{
    FrameObject *s = last(this, TYPE_DATASPRITE_252);
    if (group_play && has_alterables(s))
        ease(val(s, N), val(s, K), val(s, P));
}

void Frames::event_func_1934()
{
    FrameObject *s = last(this, TYPE_DATASPRITE_252);
    if (group_play && has_alterables(s))
        ease(val(s, O), val(s, L), val(s, P));
}

void Frames::event_func_1935()
{
    FrameObject *s = last(this, TYPE_DATASPRITE_252);
    if (!group_play || !has_alterables(s))
        return;
    // The background is left alone once all three channels equal their targets; while even one
    // differs, the whole colour is set.
    if (val(s, O) == val(s, L) && val(s, N) == val(s, K) && val(s, M) == val(s, J))
        return;
    // The narrowing to uint8_t keeps only the low eight bits, so channels must stay within 0 to
    // 255; 256 would become 0. Easing by a fraction between two values in that range stays in it.
    set_background_color(BaseColor(uint8_t(to_int(val(s, M))), uint8_t(to_int(val(s, N))),
                                   uint8_t(to_int(val(s, O))), 255));
}

// ---- grid lines and title layout
// ----------------------------------------------------------

void Frames::event_func_2746()
{
    grid_lines(this, [](FrameObject *o) { o->set_visible(false); });
}

void Frames::event_func_2747()
{
    if (grid_on(this) && value(general(this), C) == 0.0 &&
        last_value(this, TYPE_DATAENDING_253, H) == 0.0)
        grid_lines(this, [](FrameObject *o) { o->set_visible(true); });
}

// Needs no test of C or of the ending, so in the editor the lines show whatever those hold.
void Frames::event_func_2748()
{
    if (grid_on(this) && menu(this) == "editor")
        grid_lines(this, [](FrameObject *o) { o->set_visible(true); });
}

// Removes the lines that event_func_2751 has marked with A = 1. The mark is set in a later event,
// so a marked line goes when this one next runs.
void Frames::event_func_2749()
{
    each_holding(this, TYPE_GRIDHORIZONTAL_228, A, 1.0,
                 [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_2750()
{
    each_holding(this, TYPE_GRIDVERTICAL_258, A, 1.0,
                 [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_2751()
{
    const double mode = last_value(this, TYPE_DATASPRITE_252, Q);
    const double built = last_value(this, TYPE_DATA3D_366, I);
    if (grid_on(this) && mode != built && built == 0.0)
        grid_lines(this, [](FrameObject *o) { set_value(o, A, 1.0); });
}

void Frames::event_func_2752()
{
    FrameObject *d3 = last(this, TYPE_DATA3D_366);
    if (grid_on(this) && last_value(this, TYPE_DATASPRITE_252, Q) == 1.0 &&
        value(d3, I) == 0.0) {
        call_script("grid_3d");
        set_value(d3, I, 1.0);
    }
}

void Frames::event_func_2753()
{
    FrameObject *d3 = last(this, TYPE_DATA3D_366);
    if (grid_on(this) && last_value(this, TYPE_DATASPRITE_252, Q) == 0.0 &&
        value(d3, I) == 1.0) {
        set_value(d3, I, 0.0);
        start_loop(LOOP_GRID, 1);
    }
}

// Places each visible title object at the middle of the frame plus its own offset X, Y: with a
// width of 800 and X = -100, x becomes 300. Hidden objects are skipped and keep their place until
// they are shown.
void Frames::event_func_2754()
{
    const double cx = width * 0.5, cy = height * 0.5;
    each_alive_of(this, TITLE, [=](FrameObject *o) {
        if (!shown(o) || !has_alterables(o))
            return;
        o->set_x(to_int(cx + val(o, X)));
        o->set_y(to_int(cy + val(o, Y)));
        // Read back after the move, so D and E hold the position just taken and not the offset.
        val(o, D) = frame_x(o);
        val(o, E) = frame_y(o);
    });
}

// Centres on the level instead of the frame: K and M are its size in cells, J * s is the scaled
// cell, and P and Q shift the result. With K = 10, J = 24 and s = 2, the middle is 240 + P. Unlike
// the titles, these objects do not store their position.
void Frames::event_func_2755()
{
    FrameObject *g = general(this), *g2 = last(this, TYPE_DATAGENERAL2_153);
    const double s = last_value(this, TYPE_DATASPRITE_252, C);
    const double cx = value(g, K) * value(g, J) * s * 0.5 + value(g2, P);
    const double cy = value(g, M) * value(g, J) * s * 0.5 + value(g2, Q);
    each_alive_of(this, TITLE_BACKDROP, [=](FrameObject *o) {
        if (!shown(o) || !has_alterables(o))
            return;
        o->set_x(to_int(cx + val(o, X)));
        o->set_y(to_int(cy + val(o, Y)));
    });
}

void Frames::event_func_2756()
{
    FrameObject *corner = last(this, TYPE_GAMETOPLEFT_239);
    if (corner == nullptr)
        return;
    FrameObject *g3 = last(this, TYPE_DATAGENERAL3_225);
    const double j = value(general(this), J);
    // B and C of the third general data shift all images together; D and E of each image add its
    // own offset. One unscaled J is added on both axes.
    const double x = frame_x(corner) + j + value(g3, B),
                 y = frame_y(corner) + j + value(g3, C);
    each(this, TYPE_BACKGROUNDIMAGE_242, [=](FrameObject *o) {
        o->set_x(to_int(x + value(o, D)));
        o->set_y(to_int(y + value(o, E)));
    });
}

// The count that the promo time limit reads. It rises in state 0 and returns to 0 in state 5 just
// below; in other states it stands still here.
void Frames::event_func_2757()
{
    if (value(general(this), C) == 0.0)
        value(last(this, TYPE_DATAGENERAL3_225), X) += 1.0;
}

void Frames::event_func_2758()
{
    if (value(general(this), C) == 5.0)
        set_value(last(this, TYPE_DATAGENERAL3_225), X, 0.0);
}

// Both D and E must be -1 for a selector to be hidden. This event never shows one again.
void Frames::event_func_2768()
{
    each_alive(
        this, TYPE_EDITORSELECTOR_209,
        [](FrameObject *o) { return val(o, D) == -1.0 && val(o, E) == -1.0; },
        [](FrameObject *o) { o->set_visible(false); });
}

// The filter lets everything through, so each living background counts one step per run.
void Frames::event_func_2769()
{
    each_alive(
        this, TYPE_TITLEBACKGROUND_260, [](FrameObject *) { return true; },
        [](FrameObject *o) { val(o, A) += 1.0; });
}

// ---- animation freeze
// ------------------------------------------------------------------

void Frames::event_func_2759()
{
    // Either setting is enough to freeze the units, while letting them go in event_func_2762 needs
    // both at 0. Otherwise one setting would undo the freeze of the other.
    if (wobble(this, 1.0) || unit_hold(this, 1.0))
        freeze(this, UNITS);
}

void Frames::event_func_2760()
{
    if (wobble(this, 1.0))
        freeze(this, MARKERS);
}

// Titles are left alone while a TitleQpxr_234 instance exists, and so are their release and hold.
void Frames::event_func_2761()
{
    if (wobble(this, 1.0) && no_qpxr(this))
        freeze(this, TITLE);
}

namespace
{
bool units_released(Frames *f)
{
    return wobble(f, 0.0) && unit_hold(f, 0.0);
}
} // namespace

void Frames::event_func_2762()
{
    if (units_released(this))
        release(this, UNITS);
}

void Frames::event_func_2763()
{
    if (wobble(this, 0.0))
        release(this, MARKERS);
}

void Frames::event_func_2764()
{
    if (wobble(this, 0.0) && no_qpxr(this))
        release(this, TITLE);
}

// Needs no test of the settings, because only objects with the freeze flag are acted on.
void Frames::event_func_2765()
{
    hold(this, UNITS);
}

// Letting go only clears the freeze, so once the units are let go none of
// them is frozen for the hold, and the letting go's walk has left them all
// selected as the hold's would.
void runs::animation_release(Frames *f)
{
    // Runs the three releases and then the units' hold in their event order. The holds of the
    // titles and the markers are not part of this run.
    const bool released = units_released(f);
    f->event_func_2762();
    f->event_func_2763();
    f->event_func_2764();
    if (!released)
        f->event_func_2765();
}

void Frames::event_func_2766()
{
    if (no_qpxr(this))
        hold(this, TITLE);
}

// Holds the markers without the title instance test, since only the title group depends on it.
void Frames::event_func_2767()
{
    hold(this, MARKERS);
}

// ---- control hints, object-list looks, tutorial pointers, menu timer
// -------------------

void Frames::event_func_2897()
{
    // S is taken back only from exactly 1 and only outside the editor; other values are left as
    // they are.
    FrameObject *e3 = last(this, TYPE_DATAEDITOR3_323);
    if (menu(this) != "editor" && value(e3, S) == 1.0)
        set_value(e3, S, 0.0);
}

// The eleven exchanges from here on can run in any order and on every tick: no direction they set
// is one they look for. An icon at 4 goes to 24, and no later pair picks up 24.
void Frames::event_func_2898()
{
    exchange_picture(this, 4, 24);
}
void Frames::event_func_2899()
{
    exchange_picture(this, 5, 21);
}
void Frames::event_func_2900()
{
    exchange_picture(this, 7, 25);
}
void Frames::event_func_2901()
{
    exchange_picture(this, 8, 26);
}
void Frames::event_func_2902()
{
    exchange_picture(this, 9, 27);
}
void Frames::event_func_2903()
{
    exchange_picture(this, 10, 28);
}
void Frames::event_func_2904()
{
    exchange_picture(this, 13, 16);
}
void Frames::event_func_2905()
{
    exchange_picture(this, 15, 22);
}
void Frames::event_func_2906()
{
    exchange_picture(this, 17, 23);
}
void Frames::event_func_2907()
{
    exchange_picture(this, 18, 29);
}
void Frames::event_func_2908()
{
    exchange_picture(this, 19, 30);
}

void Frames::event_func_2909()
{
    ObjectList &icons = instances[TYPE_CONTROLICON_254];
    // The selection comes first, so the icons are narrowed to those with J = 1 even when the menu
    // or mode test then ends the event.
    if (!kept(icons, [](FrameObject *o) { return val(o, J) == 1.0; }) ||
        menu(this) != "currobjlist" ||
        last_value(this, TYPE_DATACONTROLSEDITOR_343, C) != 0.0)
        return;
    // Follows the selected chain by index until 0, so only the icons narrowed above are hidden.
    for (int i = icons.items[0].next; i != 0; i = icons.items[i].next)
        icons.items[i].obj->set_visible(false);
}

void Frames::event_func_2910()
{
    // label_icons comes first because it also makes the selection that the for-each walks.
    if (label_icons(this) && menu(this) != "currobjlist")
        for_each(instances[TYPE_CONTROLICON_254], foreach_instance_controlicon_editor,
                 &Frames::foreach_controlicon_editor_254_2_0);
}

// Has no menu test, so icons on the "currobjlist" menu are reached as well. It cannot meet the
// hiding in event_func_2909 in one mode: that needs C at 0, label_icons needs it at 1.
void Frames::event_func_2911()
{
    if (label_icons(this))
        for_each(instances[TYPE_CONTROLICON_254], foreach_instance_controlicon_editor,
                 &Frames::foreach_controlicon_editor_254_2_0);
}

void Frames::event_func_2912()
{
    each_holding(this, TYPE_EDITOROBJLISTBUTTON_320, M, 1.0,
                 [](FrameObject *o) { o->set_direction(3, true); });
}

void Frames::event_func_2913()
{
    // Leaves the buttons' animation alone on every other menu; here it is forced again on each
    // run, for visible buttons only.
    if (menu(this) != "currobjlist")
        return;
    each_alive(
        this, TYPE_EDITOROBJLISTBUTTON_320, [](FrameObject *o) { return shown(o); },
        [](FrameObject *o) { active(o)->force_animation(1); });
}

void Frames::event_func_2914()
{
    ObjectList &bases = instances[TYPE_TUTORIALARROWBASE_361];
    // Every living base is selected, and the for-each is skipped when there is none.
    if (kept(bases, [](FrameObject *) { return true; }))
        for_each(bases, foreach_instance_tuto_pointer,
                 &Frames::foreach_tuto_pointer_361_2_0);
}

// Counts H down to 0 and stops there, as 2, 1, 0, and pauses in state 5. A fractional H may end
// just below 0: 0.5 becomes -0.5 and then stays.
void Frames::event_func_2915()
{
    FrameObject *e = last(this, TYPE_DATAEDITOR_194);
    if (value(general(this), C) != 5.0 && value(e, H) > 0.0)
        value(e, H) -= 1.0;
}
