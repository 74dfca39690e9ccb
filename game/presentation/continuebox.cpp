// Written by hand: the main menu's continue box. While "continue" is
// selected or under the mouse the box stands 12 pixels right of it, with
// the icon of the last save's world at its action point and the scripts'
// text about that save ("continuetext"). The save is read, the icon loaded
// and the text asked for once per showing, on the tick the box appears;
// the texts live exactly as long as the box stays filled.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/menus/menus.h"
#include "fileops.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "pathguard.h"
#include "stringcommon.h"

#include <string>
#include <vector>

using namespace sheet;

namespace
{

const char *const CONTINUE = "continue";
const char *const MAIN = "main";
const char *const TAG = "ContinueText";

bool visible(const FrameObject *o)
{
    return (o->flags & VISIBLE) != 0;
}

bool on_main(Frames *f)
{
    return current_menu(f) == MAIN;
}

bool is_continue(const FrameObject *o)
{
    return alive(o) && has_alterables(o) && string(o, A) == CONTINUE;
}

bool continue_button_exists(Frames *f)
{
    bool found = false;
    each(f, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *o) { found = found || is_continue(o); });
    return found;
}

// The living boxes that pass test, newest first. The buffers keep their room
// from tick to tick, so the steady state allocates nothing.
template <class Test>
std::vector<FrameObject *> &boxes(Frames *f, Test test, std::vector<FrameObject *> &out)
{
    out.clear();
    each(f, TYPE_CONTINUEBOX_369, [&](FrameObject *o) {
        if (alive(o) && has_alterables(o) && test(o))
            out.push_back(o);
    });
    return out;
}

std::vector<FrameObject *> &icons(Frames *f, std::vector<FrameObject *> &out)
{
    out.clear();
    each(f, TYPE_CONTINUEICON_370, [&](FrameObject *o) {
        if (alive(o) && has_alterables(o))
            out.push_back(o);
    });
    return out;
}

std::vector<FrameObject *> picked, paired, extra;

bool filling(const FrameObject *o) { return visible(o) && value(o, A) == 0.0; }
bool filled(const FrameObject *o) { return value(o, A) == 1.0; }
bool emptying(const FrameObject *o) { return !visible(o) && filled(o); }

void every_icon(Frames *f, void (*act)(FrameObject *))
{
    each(f, TYPE_CONTINUEICON_370, [&](FrameObject *o) {
        if (alive(o))
            act(o);
    });
}

void clear_icon(FrameObject *o) { set_value(o, A, 0.0); }

// The icon file of a world, through the path guard: a world name from the
// settings file reaches only its own folder under the worlds folder. An
// empty name (no save yet) names no icon and logs nothing.
bool icon_path(const std::string &world, std::string &path)
{
    if (world.empty())
        return false;
    return guarded_join("./Data\\Worlds\\", world + "\\icon.png", path, "continue box icon");
}

template <class Act> void each_tagged(Frames *f, int type, Letter tag, Act act)
{
    each(f, type, [&](FrameObject *o) {
        if (alive(o) && has_alterables(o) && str(o, tag) == TAG)
            act(o);
    });
}

// Places the scripts' texts by their offsets from the box they are paired
// with.
void place_texts(Frames *f, int type, Letter tag, Letter dx, Letter dy)
{
    boxes(f, [](const FrameObject *o) { return visible(o) && filled(o); }, picked);
    if (picked.empty())
        return;
    size_t n = 0;
    each_tagged(f, type, tag, [&](FrameObject *o) {
        FrameObject *box = picked[n++ % picked.size()];
        o->set_x(to_int(frame_x(box) + val(o, dx)));
        o->set_y(to_int(frame_y(box) + val(o, dy)));
    });
}

} // namespace

// ---- shown while "continue" is selected or hovered -----------------------------

void Frames::event_func_2916()
{
    boxes(this, visible, picked);
    if (picked.empty())
        return;
    for (FrameObject *box : picked) {
        box->set_visible(false);
        box->set_global_position(247, -78);
    }
    every_icon(this, [](FrameObject *o) { o->set_visible(false); });
}

void Frames::event_func_2917()
{
    if (!on_main(this) || pressed_button(this) != CONTINUE || !continue_button_exists(this))
        return;
    each(this, TYPE_CONTINUEBOX_369, [](FrameObject *o) { o->set_visible(true); });
}

void Frames::event_func_2918()
{
    bool under = false, hovered = false;
    each(this, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *o) {
        if (!alive(o) || !o->mouse_over())
            return;
        under = true;
        hovered = hovered || (visible(o) && is_continue(o));
    });
    if (!under || !on_main(this) || !hovered)
        return;
    each(this, TYPE_CONTINUEBOX_369, [](FrameObject *o) { o->set_visible(true); });
}

// ---- filled once per showing ---------------------------------------------------

void Frames::event_func_2919()
{
    boxes(this, filling, picked);
    if (picked.empty())
        return;
    INI *settings = settings_ini(this);
    for (FrameObject *box : picked) {
        const int slot = settings ? settings->get_value_int("savegame", "slot", 0) : 0;
        set_value(box, B, double(slot));
        set_string(box, A, settings ? settings->get_string("savegame", "world") : "");
        set_string(box, B,
                   settings ? settings->get_string("slotnames", fast_dtoa(val(box, B))) : "");
    }
    every_icon(this, clear_icon);
}

void Frames::event_func_2920()
{
    FrameObject *newest = last(this, TYPE_CONTINUEBOX_369);
    std::string path;
    if (!has_alterables(newest) || !icon_path(str(newest, A), path) ||
        !File::file_exists(path))
        return;
    boxes(this, filling, picked);
    if (picked.empty())
        return;
    icons(this, paired);
    for (size_t n = 0; n < paired.size(); n++) {
        FrameObject *box = picked[n % picked.size()];
        std::string file;
        if (!icon_path(str(box, A), file))
            continue;
        // The icon counts as loaded only when its image was replaced, so a
        // file that does not decode shows no stale icon.
        if (static_cast<Active *>(paired[n])->load(
                file, 0, 0, 0, Active::CENTRE, Active::CENTRE, Active::CENTRE,
                Active::CENTRE, BaseColor(0, 0, 0, 255)))
            set_value(paired[n], A, 1.0);
    }
}

void Frames::event_func_2921()
{
    boxes(this, filling, picked);
    if (picked.empty())
        return;
    for (FrameObject *box : picked)
        set_value(box, A, 1.0);
    LuaObject::push_int(handle(picked.front()));
    FrameObject *icon = last(this, TYPE_CONTINUEICON_370);
    LuaObject::push_int(icon != nullptr ? handle(icon) : 0.0);
    call_script("continuetext");
}

// ---- emptied once hidden -------------------------------------------------------

void Frames::event_func_2922()
{
    if (boxes(this, emptying, picked).empty())
        return;
    each_tagged(this, TYPE_LETTER_49, A, [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_2923()
{
    if (boxes(this, emptying, picked).empty())
        return;
    each_tagged(this, TYPE_HUDCUSTOMTEXT_319, B, [](FrameObject *o) { o->destroy(); });
}

void Frames::event_func_2924()
{
    if (boxes(this, emptying, picked).empty())
        return;
    every_icon(this, clear_icon);
    for (FrameObject *box : picked)
        set_value(box, A, 0.0);
}

// ---- placed beside the button every tick while filled ---------------------------

void Frames::event_func_2925()
{
    boxes(this, filled, picked);
    if (picked.empty())
        return;
    extra.clear();
    each(this, TYPE_EDITOREDITORBUTTON_206, [](FrameObject *o) {
        if (is_continue(o))
            extra.push_back(o);
    });
    if (extra.empty())
        return;
    for (size_t n = 0; n < picked.size(); n++) {
        FrameObject *button = extra[n % extra.size()];
        picked[n]->set_y(frame_y(button));
        picked[n]->set_x(button->get_box_index(2) + 12);
    }
}

void Frames::event_func_2926()
{
    boxes(this, filled, picked);
    if (picked.empty())
        return;
    paired.clear();
    each(this, TYPE_CONTINUEICON_370, [](FrameObject *o) {
        if (alive(o) && has_alterables(o) && val(o, A) == 1.0)
            paired.push_back(o);
    });
    for (size_t n = 0; n < paired.size(); n++) {
        FrameObject *box = picked[n % picked.size()];
        paired[n]->set_visible(true);
        paired[n]->set_global_position(box->get_action_x(), box->get_action_y());
    }
}

void Frames::event_func_2927()
{
    place_texts(this, TYPE_LETTER_49, A, D, E);
}

void Frames::event_func_2928()
{
    place_texts(this, TYPE_HUDCUSTOMTEXT_319, B, H, I);
}

// ---- off the main menu, and the switch of the button group ---------------------

void Frames::event_func_2929()
{
    boxes(this, visible, picked);
    if (picked.empty() || on_main(this))
        return;
    for (FrameObject *box : picked) {
        box->set_global_position(163, -191);
        box->set_visible(false);
    }
    every_icon(this, [](FrameObject *o) {
        o->set_global_position(163, -191);
        o->set_visible(false);
    });
}

void Frames::event_func_2930()
{
    boxes(this, [](const FrameObject *o) { return filled(o) && visible(o); }, picked);
    if (picked.empty() || !on_main(this) || !continue_button_exists(this))
        return;
    for (FrameObject *box : picked) {
        if (val(box, M) != 1.0)
            continue;
        val(box, M) = 0.0;
        box->set_blend_color(palette_colour(this, 3, 2));
    }
}
