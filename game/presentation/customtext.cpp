// Written by hand: custom-font texts and thumbnails. The TrueType texts are
// no objects the frame draws: the button labels and the scripts' custom
// texts are queued anew every tick and drawn with the text extension. The
// custom texts take their start position once, then move by a fifth of
// their velocity per tick; thumbnails follow the menu elements they belong
// to and stay in front.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/menus/menus.h"

#include <string>

using namespace sheet;

namespace
{

bool visible(const FrameObject *o)
{
    return (o->flags & VISIBLE) != 0;
}

bool labelled(FrameObject *o)
{
    return !str(o, E).empty() && visible(o);
}

// Runs the for-each loop over the living instances of a type that pass
// keep; none, nothing.
template <class Keep>
void for_kept(Frames *f, int type, FrameObject *&slot, void (Frames::*body)(), Keep keep)
{
    ObjectList &list = f->instances[type];
    select_living(list, keep);
    if (list.items[0].next != 0)
        f->for_each(list, slot, body);
}

template <class Act> void each_text(Frames *f, Act act)
{
    each(f, TYPE_HUDCUSTOMTEXT_319, [&](FrameObject *o) {
        if (alive(o) && has_alterables(o))
            act(o);
    });
}

} // namespace

// ---- button labels ---------------------------------------------------------------

void Frames::event_func_2805()
{
    if (value(this, TYPE_DATAGENERAL4_259, W) != 1.0)
        return;
    for_kept(this, TYPE_EDITOREDITORBUTTON_206, foreach_instance_button_customfont,
             &Frames::foreach_button_customfont_206_2_0, labelled);
}

void Frames::event_func_2806()
{
    for_kept(this, TYPE_EDITOREDITORBUTTON_206, foreach_instance_button_customfont,
             &Frames::foreach_button_customfont_206_2_0,
             [](FrameObject *o) { return labelled(o) && flag(o, 19); });
}

// ---- the scripts' custom texts ---------------------------------------------------

void Frames::event_func_2807()
{
    if (value(this, TYPE_DATAEDITOR4_352, W) != 1.0)
        return;
    // The tutorial's own texts stay, and nothing hides behind the tutorial
    // background.
    if (value(this, TYPE_DATAGENERAL5_348, O) != 0.0)
        return;
    each_text(this, [](FrameObject *o) {
        if (str(o, B) != "tutorial" && val(o, A) == 0.0)
            val(o, C) = 1.0;
    });
}

void Frames::event_func_2808()
{
    for_kept(this, TYPE_HUDCUSTOMTEXT_319, foreach_instance_text_customfont,
             &Frames::foreach_text_customfont_319_2_0,
             [](FrameObject *o) { return !str(o, A).empty() && val(o, C) == 0.0; });
}

void Frames::event_func_2809()
{
    each_text(this, [](FrameObject *o) {
        if (val(o, G) != 0.0 || val(o, O) != 0.0 || val(o, P) != 0.0)
            return;
        val(o, G) = 1.0;
        val(o, H) = frame_x(o);
        val(o, I) = frame_y(o);
    });
}

void Frames::event_func_2810()
{
    each_text(this, [](FrameObject *o) {
        if (val(o, G) != 0.0 || (val(o, O) == 0.0 && val(o, P) == 0.0))
            return;
        val(o, G) = 1.0;
        val(o, H) = val(o, O);
        val(o, I) = val(o, P);
    });
}

void Frames::event_func_2811()
{
    each_text(this, [](FrameObject *o) {
        if (!(val(o, G) > 0.0))
            return;
        const double x = val(o, H) + val(o, J) * 0.2;
        const double y = val(o, I) + val(o, K) * 0.2;
        val(o, H) = x;
        val(o, I) = y;
        o->set_x(to_int(x));
        o->set_y(to_int(y));
    });
}

// ---- thumbnails ----------------------------------------------------------------

void Frames::event_func_2812()
{
    for_kept(this, TYPE_EDITORTHUMBNAILACTIVE_321, foreach_instance_thumbnails,
             &Frames::foreach_thumbnails_321_2_0,
             [](FrameObject *o) { return val(o, E) == 1.0 && val(o, F) == 0.0; });
}

void Frames::event_func_2813()
{
    for_kept(this, TYPE_EDITORTHUMBNAILLEVEL_339, foreach_instance_thumbnails_level,
             &Frames::foreach_thumbnails_level_339_2_0,
             [](FrameObject *o) { return val(o, A) != 0.0; });
}

void Frames::event_func_2814()
{
    if (value(this, TYPE_DATAEDITOR4_352, W) != 0.0)
        return;
    // Newest first, so the oldest ends frontmost.
    each(this, TYPE_EDITORTHUMBNAILACTIVE_321, [](FrameObject *o) {
        if (alive(o))
            o->move_front();
    });
}

// ---- the editor's keyboard hotkeys in Japanese -----------------------------------

void Frames::event_func_2931()
{
    if (current_menu(this) != "editor_hotkeys" ||
        string(this, TYPE_DATAGENERAL5_348, C) != "keyboard" ||
        value(this, TYPE_DATAEDITOR3_323, D) != 0.0 ||
        string(this, TYPE_DATAGENERAL_1, H) != "jpn")
        return;
    each_text(this, [](FrameObject *o) { val(o, D) = 12.0; });
}
