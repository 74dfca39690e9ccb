// Written by hand: the end of the event sheet after the draw order: the
// per-tick upkeep (background wrap, effects kept in front, victory texts
// under a custom font, the depth moves of the infinity symbol, the "m"
// flavour's cursor and letters), the depth-bucket mode's presentation of the
// level objects, the editor widgets' upkeep and the debug list's save.
// Single data objects are their type's last instance; a single-instance step
// whose instance is gone does nothing.
#include "generated/frame1_1.h"
#include "game/spine/access.h"
#include "game/draworder/draworder.h"

#include "objects/active.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "quillog.h"

#include <cmath>
#include <cstdint>

using namespace sheet;
using draworder::each_selected;
using draworder::select;

namespace
{

constexpr int CHOSEN_GROUP = 0; // qualifier list of the level objects
constexpr int EFFECTS = 6;      // qualifier list of the effect objects
// Qualifier list of the frame pieces around editor buttons. Each piece holds its button's handle
// in its A, which is how hide_direction_button finds the pieces of one button.
constexpr int BUTTON_PIECES = 11;

// The move-to-back step over every instance of a type.
void all_to_back(Frames *f, int type)
{
    // The selection is reset to the whole list first, since each_selected walks just the objects
    // still selected and an earlier filter on this type would otherwise leave some behind.
    ObjectList &list = f->instances[type];
    select_all(list);
    each_selected(list, [](FrameObject *o) { o->move_back(); });
}

// This changes visibility alone: the objects stay in their list, so later selections still find
// them.
void hide_all(Frames *f, int type)
{
    ObjectList &list = f->instances[type];
    select_all(list);
    each_selected(list, [](FrameObject *o) { o->set_visible(false); });
}

// Gate for the depth-bucket events below. It compares with exactly 1, so 0 and other values leave
// the mode off and those events return before touching any selection.
bool depth_mode(Frames *f)
{
    return value(f, TYPE_DATASPRITE_252, Q) == 1.0;
}

const std::string &current_menu(Frames *f)
{
    return string(f, TYPE_DATAEDITOR_194, C);
}

bool flavour_m(Frames *f)
{
    return string(f, TYPE_DATAGENERAL_1, F) == "m";
}

bool no_transition(Frames *f)
{
    return value(f, TYPE_DATAGENERAL3_225, S) == 0.0;
}

} // namespace

// ---- upkeep ------------------------------------------------------------------

void Frames::event_func_3599()
{
    // The span is M times J of the general data object. An effect whose E lies more than 24 past
    // the span is moved back by the span plus 48, which lands it just inside the 24 margin on the
    // other side. With M 20 and J 24 the span is 480: an E of 510 exceeds 504 and becomes -18,
    // while 504 itself stays. One run subtracts once, so an E several spans too large takes
    // several runs to come back.
    FrameObject *general = last(this, TYPE_DATAGENERAL_1);
    auto span = [general]() { return value(general, M) * value(general, J); };
    ObjectList &effects = instances[TYPE_BACKGROUNDEFFECT_179];
    if (!select(effects, [&](FrameObject *o) { return val(o, E) > span() + 24.0; }))
        return;
    each_selected(effects, [&](FrameObject *o) { val(o, E) = (val(o, E) - span()) - 48.0; });
}

void Frames::event_func_3604()
{
    QualifierList &group = qualifiers[EFFECTS];
    if (select(group, [](FrameObject *o) { return flag(o, 16); }))
        each_selected(group, [](FrameObject *o) { o->move_front(); });
}

void Frames::event_func_3607()
{
    if (value(this, TYPE_DATAGENERAL4_259, W) != 1.0)
        return;
    hide_all(this, TYPE_VICTORYTEXT_231);
    hide_all(this, TYPE_VICTORYTEXTBACK_232);
}

void Frames::event_func_3618()
{
    // The cursor is fetched before the tests because the step needs an instance. It is raised just
    // while S of DataGeneral3_225 is 0, so a running transition keeps its own depth order.
    FrameObject *cursor = last(this, TYPE_INTROSELECTOR_193);
    if (cursor != nullptr && flavour_m(this) && no_transition(this))
        cursor->move_front();
}

void Frames::event_func_3624()
{
    // Letters are picked by their string A. Scale is set back to 1 in the "m" flavour alone; in
    // other flavours the selected letters keep the scale they have.
    ObjectList &letters = instances[TYPE_LETTER_49];
    if (!select(letters, [](FrameObject *o) { return str(o, A) == "arttext"; }))
        return;
    if (flavour_m(this))
        each_selected(letters, [](FrameObject *o) { static_cast<Active *>(o)->set_scale(1.0f, 0); });
}

void Frames::event_func_3628()
{
    // The symbol's presence switches the whole step: without an instance the intro texts keep
    // their depth too. The texts are sent back after the symbol, so within one layer they end up
    // behind it.
    if (instances[TYPE_SPECIALINFINITY_290].size() == 0)
        return;
    all_to_back(this, TYPE_SPECIALINFINITY_290);
    all_to_back(this, TYPE_LEVELINTROTEXT_256);
}

void Frames::event_func_3629()
{
    if (instances[TYPE_SPECIALINFINITY_290].size() == 0)
        return;
    // The second cover is moved last and so ends up behind the first where they share a layer.
    // Swapping the two calls would swap their depth.
    all_to_back(this, TYPE_GAMEBORDERCOVER_240);
    all_to_back(this, TYPE_GAMEBORDERCOVER2_255);
}

// ---- depth-bucket mode's presentation ---------------------------------------------

void Frames::event_func_3621()
{
    if (!depth_mode(this))
        return;
    // R names the chosen group: objects whose U equals it are the ones presented. An R of 0 means
    // no choice, so objects with a U of 0 are not shown.
    const double r = value(this, TYPE_DATASPRITE_252, R);
    QualifierList &group = qualifiers[CHOSEN_GROUP];
    if (!select(group, [=](FrameObject *o) { return val(o, U) == r; }))
        return;
    if (r == 0.0) // a NaN passes
        return;
    // Every chosen object gets the same spot, centred across and 280 below the middle. A 1920 by
    // 1080 frame gives x 960 and y 820.
    const int x = width / 2, y = height / 2 + 280;
    for (int n = 0; n < group.count; n++) {
        // The group holds one list per object type, so each list is narrowed on its own to O below
        // 21 and then walked, keeping the U filter made above.
        narrow(*group.lists[n], [](FrameObject *o) { return val(o, O) < 21.0; });
        each_selected(*group.lists[n], [=](FrameObject *o) {
            o->set_visible(true);
            o->set_x(x);
            o->set_y(y);
            static_cast<Active *>(o)->set_scale(16.0f, 0);
            o->set_alpha(191);
        });
    }
}

void Frames::event_func_3622()
{
    if (!depth_mode(this))
        return;
    QualifierList &group = qualifiers[CHOSEN_GROUP];
    // For objects with C at 1, O picks the direction: above 15 and below 21 gives 0 here, above 10
    // up to and including 15 gives 5 in event_func_3625. An O of 15 therefore gets 5 and 15.5 gets
    // 0. The bands do not overlap, so the two events never set the same object for the same O.
    if (select(group, [](FrameObject *o) {
            return val(o, C) == 1.0 && val(o, O) < 21.0 && val(o, O) > 15.0;
        }))
        each_selected(group, [](FrameObject *o) { o->set_direction(0, true); });
}

// Three alternatives, C = 0, 2 or 3, each of the objects whose U is R with O
// below 21; their union is one filter, walked list after list.
void Frames::event_func_3623()
{
    if (!depth_mode(this))
        return;
    const double r = value(this, TYPE_DATASPRITE_252, R);
    if (r == 0.0)
        return;
    QualifierList &group = qualifiers[CHOSEN_GROUP];
    if (select(group, [=](FrameObject *o) {
            // A C of 1 is left out because its direction depends on O and is set by the two band
            // events.
            const double c = val(o, C);
            return val(o, U) == r && val(o, O) < 21.0 && (c == 0.0 || c == 2.0 || c == 3.0);
        }))
        each_selected(group, [](FrameObject *o) { o->set_direction(8, true); });
}

void Frames::event_func_3625()
{
    if (!depth_mode(this))
        return;
    QualifierList &group = qualifiers[CHOSEN_GROUP];
    if (select(group, [](FrameObject *o) {
            return val(o, C) == 1.0 && val(o, O) > 10.0 && val(o, O) <= 15.0;
        }))
        each_selected(group, [](FrameObject *o) { o->set_direction(5, true); });
}

void Frames::event_func_3626()
{
    if (!depth_mode(this))
        return;
    for (int type : {TYPE_GAMEBORDERCOVER2_255, TYPE_GAMEBORDERCOVER_240}) {
        ObjectList &list = instances[type];
        select_all(list);
        each_selected(list, [](FrameObject *o) { o->set_visible(true); });
    }
}

void Frames::event_func_3627()
{
    if (!depth_mode(this))
        return;
    QualifierList &group = qualifiers[CHOSEN_GROUP];
    if (!select(group, [](FrameObject *o) {
            return val(o, O) < 21.0 && val(o, O) >= 0.0 && val(o, K) == 1.0 && frame_y(o) > 0;
        }))
        return;
    // The phase in tenths of a degree, through 64 bits: 32 would overflow
    // after 24.8 days of frame time.
    const double p = double(saturate_cast<int64_t>(frame_time * 1000.0)) * 0.1;
    // At exactly 90 and 270 degrees the cosine is forced to 0, as the division into radians would
    // leave a tiny remainder. The phase is not wrapped, so 450 goes through std::cos. A frame time
    // of 0.9 seconds gives 900 milliseconds and a phase of 90; a full cycle takes 3.6 seconds.
    const double c = (p == 90.0 || p == 270.0) ? 0.0 : std::cos(p / 57.29577951308232);
    const double scale = value(this, TYPE_DATASPRITE_252, C);
    each_selected(group, [&](FrameObject *o) {
        // The offset, at most 8 times the scale either way, is added to the position the object
        // has now and not to a stored base, so a second run without repositioning would add to the
        // first. With a cosine of 1, a scale of 2 and y at 100 the result is 116.
        const int y0 = frame_y(o);
        o->set_y(to_int(c * 8.0 * scale + double(y0)));
    });
}

void Frames::event_func_3630()
{
    if (!depth_mode(this))
        return;
    // The vertical grid goes back second and so lies behind the horizontal one where they share a
    // layer.
    all_to_back(this, TYPE_GRIDHORIZONTAL_228);
    all_to_back(this, TYPE_GRIDVERTICAL_258);
}

// ---- editor widgets --------------------------------------------------------------

void Frames::event_func_3608()
{
    if (current_menu(this) != "playlevels_single")
        return;
    ObjectList &thumbs = instances[TYPE_EDITORTHUMBNAILACTIVE_321];
    select_all(thumbs);
    each_selected(thumbs, [](FrameObject *o) {
        Active *a = static_cast<Active *>(o);
        a->set_y_scale(0.5f, 0);
        a->set_x_scale(0.35f, 0);
    });
}

void Frames::event_func_3609()
{
    ObjectList &thumbs = instances[TYPE_EDITORTHUMBNAILHOTBAR_353];
    if (select(thumbs, [](FrameObject *o) { return str(o, A).empty(); }))
        each_selected(thumbs, [](FrameObject *o) { o->set_visible(false); });
}

// Two alternatives, the tile placer's D or E below 0; their union is one
// filter on the same objects.
void Frames::event_func_3611()
{
    if (current_menu(this) != "editor")
        return;
    // Either coordinate below 0 is enough: D at -1 with E at 5 goes on, while 0 and 0 returns.
    FrameObject *placer = last(this, TYPE_EDITORTILEPLACER_195);
    if (!(value(placer, D) < 0.0 || value(placer, E) < 0.0))
        return;
    if (value(this, TYPE_DATAEDITOR4_352, V) != 1.0)
        return;
    QualifierList &group = qualifiers[CHOSEN_GROUP];
    if (select(group, [](FrameObject *o) { return val(o, A) == 2.0; }))
        each_selected(group, [](FrameObject *o) { o->set_visible(false); });
}

namespace
{
// The palette's direction button of one name, with its frame pieces and icon.
void hide_direction_button(Frames *f, const char *name)
{
    if (current_menu(f) != "currobjlist" || value(f, TYPE_DATACONTROLSEDITOR_343, C) != 1.0)
        return;
    ObjectList &buttons = f->instances[TYPE_EDITOREDITORBUTTON_206];
    if (!select(buttons, [=](FrameObject *o) { return str(o, A) == name; }))
        return;
    // Slot 0 of the selection is its head, and its next is the index of the first selected button.
    // That button's handle links the pieces and icon, so if several buttons share the name, only
    // the first one's parts are matched.
    const double button = handle(buttons.items[buttons.items[0].next].obj);
    QualifierList &pieces = f->qualifiers[BUTTON_PIECES];
    if (!select(pieces, [=](FrameObject *o) { return val(o, A) == button; }))
        return;
    ObjectList &icons = f->instances[TYPE_EDITOREBUTTONICON_345];
    if (!select(icons, [=](FrameObject *o) { return val(o, A) == button; }))
        return;
    // Visibility is tested last, on the buttons already picked by name. A next of 0 marks an empty
    // selection, so once the button is hidden, later runs stop here and leave M, the pieces and
    // the icon alone.
    narrow(buttons, [](FrameObject *o) { return shown(o); });
    if (buttons.items[0].next == 0)
        return;
    each_selected(buttons, [](FrameObject *o) {
        val(o, M) = 1.0;
        o->set_visible(false);
    });
    each_selected(pieces, [](FrameObject *o) { o->set_visible(false); });
    each_selected(icons, [](FrameObject *o) { o->set_visible(false); });
}
} // namespace

void Frames::event_func_3612()
{
    hide_direction_button(this, "dir_right");
}

void Frames::event_func_3613()
{
    hide_direction_button(this, "dir_up");
}

void Frames::event_func_3614()
{
    hide_direction_button(this, "dir_left");
}

void Frames::event_func_3615()
{
    hide_direction_button(this, "dir_down");
}

void Frames::event_func_3617()
{
    if (value(this, TYPE_DATAEDITOR4_352, W) != 1.0)
        return;
    ObjectList &letters = instances[TYPE_LETTER_49];
    // The two tests read different slots: str takes the object's string A and val its number A.
    if (!select(letters, [](FrameObject *o) { return str(o, A) != "tutorial" && val(o, A) == 0.0; }))
        return;
    if (value(this, TYPE_DATAGENERAL5_348, O) == 0.0)
        each_selected(letters, [](FrameObject *o) { o->set_visible(false); });
}

void Frames::event_func_3619()
{
    if (value(this, TYPE_DATAEDITOR2_241, Z) == 0.0) // a NaN passes
        return;
    // Hidden sliders are dropped before the loop, so the body runs once per visible slider, with
    // the current one in foreach_instance_slider_slide.
    ObjectList &sliders = instances[TYPE_EDITORSLIDER_226];
    if (!select(sliders, [](FrameObject *o) { return shown(o); }))
        return;
    for_each(sliders, foreach_instance_slider_slide, &Frames::foreach_slider_slide_226_2_0);
}

void Frames::event_func_3631()
{
    FrameObject *cursor = last(this, TYPE_INTROSELECTOR_193);
    if (cursor != nullptr && value(this, TYPE_DATAEDITOR4_352, W) == 1.0 &&
        current_menu(this) == "currobjlist")
        cursor->set_direction(0, true);
}

// ---- debug list ---------------------------------------------------------------------

// Left Control, left Shift and S, in the game or wherever W of DataEditor4_352
// is 1, with the settings' "debug" at 1.
void Frames::event_func_3594()
{
    const int LEFT_CONTROL = 1073742048, LEFT_SHIFT = 1073742049, KEY_S = 115;
    ListObject *list = last<ListObject>(this, TYPE_DEBUGLIST_11);
    INI *settings = last<INI>(this, TYPE_INISETTINGS_122);
    if (list == nullptr || settings == nullptr)
        return;
    // The setting defaults to 0, so a missing entry keeps the shortcut off. S is tested as a fresh
    // press, so holding the three keys does not save again every tick.
    auto keys = [&]() {
        return settings->get_value_int("settings", "debug", 0) == 1 &&
               is_key_pressed(LEFT_CONTROL) && is_key_pressed(LEFT_SHIFT) &&
               is_key_pressed_once(KEY_S);
    };
    // The two cases are joined before saving, so a press that meets both still writes the file
    // once.
    const bool first = !group_editor && keys();
    const bool second = value(this, TYPE_DATAEDITOR4_352, W) == 1.0 && keys();
    if (!first && !second)
        return;
    // A failed save is logged and the tick goes on. The path is relative to the working directory.
    if (!list->save_file("./log_output.txt"))
        quillog_line("The debug list could not be saved to ./log_output.txt");
}
