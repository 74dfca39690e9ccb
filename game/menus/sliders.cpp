// Written by hand: the settings sliders and the languages menu. A knob
// clicked in one tick follows the pointer from the next until mouse button 1
// is let go, when the slider's value is written to the settings file; every
// tick the "music", "sound" and "delay" sliders are copied to the volumes
// the game plays at. A language button stores its code, loads the language
// file and has the scripts rebuild their menus.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/menus/menus.h"
#include "objects/ini.h"
#include "pathguard.h"
#include "run.h"
#include "quillog.h"
#include "selection.h"

#include <string>

using namespace sheet;

namespace
{

// A language button's name is a five-character prefix and the code.
constexpr size_t LANGUAGE_PREFIX = 5;
constexpr size_t LONGEST_CODE = 16;

FrameObject *general(Frames *f) { return last(f, TYPE_DATAGENERAL_1); }
FrameObject *editor2(Frames *f) { return last(f, TYPE_DATAEDITOR2_241); }

bool mobile(Frames *f) { return string(general(f), F) == "m"; }

// The newest slider of that name, null without one.
FrameObject *slider_named(Frames *f, const char *name)
{
    FrameObject *found = nullptr;
    each(f, TYPE_EDITORSLIDER_226, [&](FrameObject *s) {
        if (found == nullptr && alive(s) && string(s, A) == name)
            found = s;
    });
    return found;
}

void copy_slider(Frames *f, const char *name, int holder, Letter into)
{
    if (FrameObject *s = slider_named(f, name))
        set_value(last(f, holder), into, value(s, F));
}

ObjectList &knobs(Frames *f) { return f->instances[TYPE_EDITORSLIDERKNOB_227]; }

bool any_selected(ObjectList &list) { return list.items[0].next != 0; }

void drop(Frames *f)
{
    f->for_each(knobs(f), f->foreach_instance_setslider, &Frames::foreach_setslider_227_2_0);
}

// The code of a language button: 1 to 16 of a-z, 0-9 and "_", so the
// language file's name stays one plain name of the languages folder.
bool language_code(const std::string &button, std::string &code)
{
    code = button.size() > LANGUAGE_PREFIX ? button.substr(LANGUAGE_PREFIX) : std::string();
    if (code.empty() || code.size() > LONGEST_CODE)
        return false;
    for (unsigned char c : code)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

void leave_languages(Frames *f)
{
    set_value(general(f), O, 5.0);
    menu_sound(f, "confirm_short");
    f->call_script("closemenu");
}

bool choosing_language(Frames *f)
{
    return current_menu(f) == "languages" && pressed_button(f) != "return" &&
           value(editor2(f), H) == 0.0;
}

} // namespace

// ---- the volumes follow their sliders ---------------------------------------------

void Frames::event_func_2502() { copy_slider(this, "music", TYPE_DATAGENERAL3_225, E); }
void Frames::event_func_2503() { copy_slider(this, "sound", TYPE_DATAGENERAL3_225, F); }
void Frames::event_func_2504() { copy_slider(this, "delay", TYPE_DATAGENERAL3_225, G); }

void Frames::event_func_2405()
{
    if (!group_editor || current_menu(this) != "editorsettingsmenu")
        return;
    copy_slider(this, "autodelay", TYPE_DATAGENERAL5_348, R);
}

// ---- dragging ---------------------------------------------------------------------

void Frames::event_func_2515()
{
    ObjectList &list = knobs(this);
    select_living(list, [](FrameObject *k) { return val(k, B) != 0.0; });
    if (any_selected(list))
        for_each(list, foreach_instance_sliders, &Frames::foreach_sliders_227_2_0);
}

void Frames::event_func_2516()
{
    ObjectList &list = knobs(this);
    select_living(list, [](FrameObject *k) { return val(k, O) == 1.0; });
    if (!any_selected(list) || value(last(this, TYPE_DATAEDITOR4_352), W) != 0.0 ||
        mobile(this))
        return;
    for (int i = list.items[0].next; i != 0; i = list.items[i].next)
        set_flag(list.items[i].obj, 1, true);
}

void Frames::event_func_2517()
{
    FrameObject *touched = referred(value(last(this, TYPE_DATAGENERAL5_348), L));
    if (touched == nullptr || touched->type_id != TYPE_EDITORSLIDERKNOB_227 || !mobile(this))
        return;
    set_flag(touched, 1, true);
}

void Frames::event_func_2518()
{
    if (is_mouse_pressed(1))
        return;
    ObjectList &list = knobs(this);
    select_living(list, [](FrameObject *k) { return flag(k, 1); });
    if (!any_selected(list) || mobile(this))
        return;
    drop(this);
}

void Frames::event_func_2519()
{
    ObjectList &list = knobs(this);
    FrameObject *touched = referred(value(last(this, TYPE_DATAGENERAL5_348), L));
    if (touched != nullptr)
        select_living(list, [&](FrameObject *k) { return k != touched; });
    narrow(list, [](FrameObject *k) { return flag(k, 1); });
    if (!any_selected(list) || !mobile(this))
        return;
    drop(this);
}

// ---- the languages menu -----------------------------------------------------------

void Frames::event_func_1032()
{
    if (current_menu(this) != "languages" || pressed_button(this) != "return" ||
        value(editor2(this), H) != 0.0)
        return;
    leave_languages(this);
    set_value(editor2(this), H, 1.0);
    set_value(editor2(this), C, 3.0);
}

void Frames::event_func_2520()
{
    if (current_menu(this) != "languages" ||
        value(last(this, TYPE_DATACONTROLS_202), F) != 1.0 || value(general(this), O) != 0.0)
        return;
    leave_languages(this);
    set_value(editor2(this), C, 3.0);
}

void Frames::event_func_1033()
{
    if (!choosing_language(this))
        return;
    const std::string &button = pressed_button(this);
    set_string(last(this, TYPE_DATAVARS_55), A, button);
    std::string code;
    std::string path;
    if (!language_code(button, code) ||
        !guarded_join("./Data\\Languages\\", "lang_" + code + ".txt", path, "language")) {
        quillog_line("Language button \"", button, "\" names no language; keeping ",
                     string(general(this), H));
        return;
    }
    if (!switch_language(this, code))
        return;
    if (INI *ini = settings_ini(this))
        ini->set_string("settings", "lang", code);
    menu_sound(this, "confirm_short");
}

void Frames::event_func_1034()
{
    if (!choosing_language(this))
        return;
    set_value(editor2(this), H, 1.0);
    set_value(general(this), O, 5.0);
    call_script("refreshleveltree");
    call_script("rebuildmenu");
    start_loop(LOOP_RESETCONTROLINDICATORS, 1);
    each(this, TYPE_INTROPRESENTS2_263, [](FrameObject *o) { o->destroy(); });
}
