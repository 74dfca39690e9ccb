// Written by hand: the settings sliders and the settings that are not
// sliders. A slider moves one step per start of its loop, between the
// bounds its menu gave it, and the settings menu's sliders store their new
// value in the settings file at once; how fast a held direction repeats
// follows from the lock each step sets. The particles setting removes or
// rebuilds the level's particles; the language comes from the command line
// when the player chose none.
#include "generated/frame1_1.h"
#include "game/menus/menus.h"

#include "fileops.h"
#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "pathguard.h"

#include <algorithm>
#include <string>

using namespace sheet;

namespace
{

bool names_pressed(FrameObject *slider, const std::string &button)
{
    return str(slider, A) == button;
}

// How one step of a loop treats its slider.
struct SliderRow {
    const char *menu, *button;
    double lock;
    // Stored under the slider's name in [settings]; the editor's slider
    // is kept by the editor itself.
    bool stored;
    bool editor;
};

constexpr SliderRow AUTODELAY = {"editorsettingsmenu", "autodelay", 1.0, false, true};
constexpr SliderRow MUSIC = {"settings", "music", 1.0, true, false};
constexpr SliderRow SOUND = {"settings", "sound", 1.0, true, false};
constexpr SliderRow DELAY = {"settings", "delay", 5.0, true, false};

void slider_step(Frames *f, const SliderRow &row, bool right)
{
    if (row.editor && !f->group_editor)
        return;
    const std::string &button = pressed_button(f);
    if (current_menu(f) != row.menu || button != row.button)
        return;
    ObjectList &sliders = f->instances[TYPE_EDITORSLIDER_226];
    select_living(sliders, [&](FrameObject *o) { return names_pressed(o, button); });
    const int first = sliders.items[0].next;
    if (first == 0)
        return;
    FrameObject *menu = last(f, TYPE_DATAEDITOR2_241);
    if (value(menu, H) != 0.0)
        return;
    set_value(last(f, TYPE_DATAGENERAL_1), O, row.lock);
    for (int i = first; i != 0; i = sliders.items[i].next) {
        FrameObject *s = sliders.items[i].obj;
        val(s, F) = right ? std::min(val(s, H), val(s, F) + 1)
                          : std::max(val(s, G), val(s, F) - 1);
    }
    if (row.stored) {
        FrameObject *newest = sliders.items[first].obj;
        if (INI *ini = settings_ini(f))
            ini->set_value_int("settings", str(newest, A), to_int(val(newest, F)));
    }
    set_value(menu, H, 1.0);
    if (row.editor)
        set_value(last(f, TYPE_DATAEDITOR_194), H, 4.0);
}

} // namespace

void Frames::event_func_1()
{
    slider_step(this, AUTODELAY, true);
}

void Frames::event_func_2()
{
    slider_step(this, MUSIC, true);
}

void Frames::event_func_3()
{
    slider_step(this, SOUND, true);
}

void Frames::event_func_4()
{
    slider_step(this, DELAY, true);
}

void Frames::event_func_30()
{
    slider_step(this, AUTODELAY, false);
}

void Frames::event_func_31()
{
    slider_step(this, MUSIC, false);
}

void Frames::event_func_32()
{
    slider_step(this, SOUND, false);
}

void Frames::event_func_33()
{
    slider_step(this, DELAY, false);
}



void Frames::event_func_596()
{
    if (value(last(this, TYPE_DATAGENERAL_1), W) != 1.0)
        return;
    each_alive(
        this, TYPE_LEVELPARTICLE_224, [](FrameObject *) { return true; },
        [](FrameObject *p) { p->destroy(); });
}

void Frames::event_func_597()
{
    if (value(last(this, TYPE_DATAGENERAL_1), W) != 0.0)
        return;
    INI *level = last<INI>(this, TYPE_INILEVELS_159);
    const std::string kind =
        level == nullptr ? std::string() : level->get_string("general", "particles");
    if (!kind.empty())
        call_with(this, "levelparticles", kind);
}

// One command-line token: "lang_<code>" picks that language's file unless
// the settings name a language already.
void Frames::event_func_87()
{
    StringParser *tokens = last<StringParser>(this, TYPE_STRINGPARSERSPACEQUOTE_288);
    if (tokens == nullptr)
        return;
    const std::string token = tokens->get_element(fast_loops[LOOP_CMDLINE].index + 1);
    if (token.compare(0, 5, "lang_") != 0)
        return;
    std::string path;
    if (!guarded_join("./Data\\Languages\\", token + ".txt", path, "Language token"))
        return;
    if (!File::file_readable(path))
        return;
    INI *settings = settings_ini(this);
    if (settings == nullptr || !settings->get_string("settings", "lang").empty())
        return;
    if (INI *lang = last<INI>(this, TYPE_INILANG_270))
        lang->load_file(path, false);
    set_string(last(this, TYPE_DATAGENERAL_1), H, token.substr(5));
}
