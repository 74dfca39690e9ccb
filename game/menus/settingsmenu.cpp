// Written by hand: the settings menu. Each option is a whole number kept
// twice, in group "settings" of the settings file and as the live value the
// game reads; a button flips or sets both, plays "good" and asks the scripts
// to redraw it. "return" and the back key leave for where the menu was
// opened from; "language" and "controls" open their submenus. The palette
// follows the contrast option on the next tick.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/menus/menu.h"
#include "game/menus/menus.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/tuvo/tuvo.h"
#include "pathguard.h"

#include <string>

using namespace sheet;

namespace
{

const BaseColor BLACK_KEY(0, 0, 0, 255);
const char DEFAULT_PALETTE[] = "./Data\\Palettes\\default.png";
const char CONTRAST_PALETTE[] = "./Data\\Palettes\\contrast.png";

FrameObject *general(Frames *f) { return last(f, TYPE_DATAGENERAL_1); }
FrameObject *general4(Frames *f) { return last(f, TYPE_DATAGENERAL4_259); }
FrameObject *general5(Frames *f) { return last(f, TYPE_DATAGENERAL5_348); }
FrameObject *editor2(Frames *f) { return last(f, TYPE_DATAEDITOR2_241); }
FrameObject *colours(Frames *f) { return last(f, TYPE_DATACOLOURS_74); }

bool in_settings(Frames *f) { return current_menu(f) == "settings"; }
// H on this object marks the current press as handled. Each button or back-key action here tests
// it first and sets it through consume, so two events that match the same press cannot both act on
// it.
bool unconsumed(Frames *f) { return value(editor2(f), H) == 0.0; }
void consume(Frames *f) { set_value(editor2(f), H, 1.0); }
void lock(Frames *f) { set_value(general(f), O, 5.0); }
double screen_mode(Frames *f) { return value(general(f), C); }

// Without a settings file nothing is stored, yet the callers have already changed the live value,
// so the option still holds for the running game.
void set_setting(Frames *f, const char *key, double v)
{
    if (INI *ini = settings_ini(f))
        ini->set_value_int("settings", key, to_int(v));
}

// The menu is open, the named button is selected and exists, the press is
// unhandled.
FrameObject *toggle_button(Frames *f, const char *name)
{
    if (!in_settings(f) || pressed_button(f) != name)
        return nullptr;
    FrameObject *b = pressed_menu_button(f);
    return b != nullptr && unconsumed(f) ? b : nullptr;
}

// holder and live say where the running game keeps the option: the object type, and the value's
// letter on its last object. The two texts come as a pair or not at all, because update_button
// tests only text0 before it pushes both.
struct Option {
    const char *name;
    int holder;
    Letter live;
    const char *text0, *text1;
};

// The events below pick a row by its index, and toggle treats rows 0 and 3 specially, so a new
// option belongs at the end. Moving a row means changing those numbers too.
const Option OPTIONS[] = {
    {"fullscreen", TYPE_DEBUGLIST_11, A, nullptr, nullptr},
    {"grid", TYPE_DATAGENERAL4_259, A, "m_settings_grid_no", "m_settings_grid"},
    {"wobble", TYPE_DATAGENERAL4_259, B, "m_settings_wobble", "m_settings_wobble_no"},
    {"particles", TYPE_DATAGENERAL_1, W, "m_settings_particles", "m_settings_particles_no"},
    {"shake", TYPE_DATAGENERAL4_259, U, nullptr, nullptr},
    {"contrast", TYPE_DATACOLOURS_74, B, nullptr, nullptr},
    {"blinking", TYPE_DATAGENERAL5_348, Y, nullptr, nullptr},
    {"restartask", TYPE_DATAGENERAL4_259, E, nullptr, nullptr},
};

// The script's arguments are pushed in a fixed order: the button's handle, the value as a whole
// number, then a table with both texts if the option has them.
void update_button(Frames *f, FrameObject *button, double v, const char *text0,
                   const char *text1)
{
    LuaObject::push_int(handle(button));
    LuaObject::push_int(to_int(v));
    if (text0 != nullptr) {
        LuaObject::push_table_start();
        LuaObject::push_str(text0);
        LuaObject::push_str(text1);
        LuaObject::push_table_end();
    }
    f->call_script("updatebuttoncolour");
}

void toggle(Frames *f, int n)
{
    const Option &o = OPTIONS[n];
    FrameObject *button = toggle_button(f, o.name);
    if (button == nullptr)
        return;
    const bool fullscreen = n == 0;
    if (fullscreen)
        menu_sound(f, "good");
    FrameObject *holder = last(f, o.holder);
    double &live = value(holder, o.live);
    lock(f);
    // live is a reference into the holder, so this line changes the game's own value. The flip
    // relies on the value being 0 or 1: 0 becomes 1 and 1 becomes 0, but a stray 2 would become
    // -1.
    live = 1.0 - live;
    const double now = live;
    set_setting(f, o.name, now);
    update_button(f, button, now, o.text0, o.text1);
    consume(f);
    if (!fullscreen)
        menu_sound(f, "good");
    // Row 3 is the particles option. The particle events in settings.cpp remove particles when W
    // is 1 and rebuild them when it is 0, so the loop must start after the flip above.
    if (n == 3)
        f->start_loop(LOOP_SETTINGS_PARTICLE, 1);
}

// Leaving the menu. From the main menu the title comes back.
void leave(Frames *f, int from)
{
    if (from == 1) {
        f->start_loop(LOOP_SHOWTITLE, 1);
        lock(f);
        f->group_title = 1;
        // C is the screen mode that may_leave compares. Moving it from 1 to 4 means none of the
        // leave events, which ask for modes 1, 0 and 3, matches any longer.
        set_value(general(f), C, 4.0);
        f->call_script("closemenu");
        set_menu_cursor(f, 0, 1);
        consume(f);
        menu_click(f);
        set_string(last(f, TYPE_DATAEDITOR4_352), I, "settings");
        return;
    }
    lock(f);
    f->call_script("closemenu");
    // The cursor goes back to a row that depends on the menu below: row 3 when the menu was opened
    // in a level (mode 0), row 2 from the ending (mode 3).
    set_menu_cursor(f, 0, from == 0 ? 3 : 2);
    consume(f);
    menu_click(f);
}

// Screen mode 1 leaves for the title; 0 (a level) and 3 (the ending) only
// with no sub-level entry and no transition waiting.
bool may_leave(Frames *f, double mode)
{
    if (screen_mode(f) != mode)
        return false;
    if (mode != 1.0 &&
        (value(general(f), Y) != 0.0 || value(general(f), S) != 0.0))
        return false;
    return unconsumed(f);
}

// Three events call this, one for each mode. may_leave wants an exact match, so at most one of
// them gets through, and mode then tells leave which way to go.
void return_button(Frames *f, double mode)
{
    if (in_settings(f) && pressed_button(f) == "return" && may_leave(f, mode))
        leave(f, int(mode));
}

// Needs no selected button, only F at 1 on the controls object. It shares the handled mark with
// return_button, so "return" and the back key together leave the menu once.
void back_key(Frames *f, double mode)
{
    if (value(last(f, TYPE_DATACONTROLS_202), F) == 1.0 && in_settings(f) &&
        may_leave(f, mode))
        leave(f, int(mode));
}

void zoom_choice(Frames *f, const char *name, double scale_mode, double zoom)
{
    if (toggle_button(f, name) == nullptr)
        return;
    lock(f);
    set_value(last(f, TYPE_DATASPRITE_252), D, scale_mode);
    set_value(general4(f), K, zoom);
    set_setting(f, "zoom", zoom);
    consume(f);
    f->start_loop(LOOP_ROOMSIZE, 1);
    f->start_loop(LOOP_RESETOBJECTPOS, 1);
    menu_sound(f, "good");
    LuaObject::push_table_start();
    // The names stand in the order of the stored zoom, not of their own numbers: zoom2 stores 0,
    // zoom1 stores 1 and zoom3 stores 2. The pushed zoom + 1 is therefore a position counted from
    // 1: choosing zoom1 pushes 2, the second entry. Reordering the list would mark the wrong
    // button.
    for (const char *z : {"zoom2", "zoom1", "zoom3"})
        LuaObject::push_str(z);
    LuaObject::push_table_end();
    LuaObject::push_int(to_int(zoom + 1));
    f->call_script("makeselection");
}

// A nonzero S, the waiting transition that may_leave also tests, keeps the submenu shut. Unlike
// the toggles, this doesn't look for a living button object.
void open_submenu(Frames *f, const char *button, const char *menu)
{
    if (!in_settings(f) || pressed_button(f) != button ||
        value(general(f), S) != 0.0 || !unconsumed(f))
        return;
    menu_sound(f, "confirm_short");
    lock(f);
    call_with(f, "submenu", menu);
    set_menu_cursor(f, 0, 0);
    consume(f);
}

void load_palette(Frames *f, const std::string &path)
{
    if (Active *c = last<Active>(f, TYPE_DATACOLOURS_74))
        c->load(path, 0, 0, 0, 0, 0, 0, 0, BLACK_KEY);
}

void update_colours(Frames *f)
{
    LuaObject::push_bool(false);
    f->call_script("updatecolours");
}

// B is the option as chosen and C the palette as loaded. B at 0 with C still at 1 means contrast
// was switched off but its palette is still in place. The palette events set C once they have
// loaded, so each change loads a palette once.
bool contrast_dropped(Frames *f)
{
    return value(colours(f), B) == 0.0 && value(colours(f), C) == 1.0;
}

} // namespace

// The full-screen setting follows the window: Alt+Return flips it, and a
// full screen the server refused turns it off with a word why. The live
// value (A) and the one last applied (F) both take the window's state, so
// the upkeep asks nothing more of the window.
void sheet::follow_window(Frames *f)
{
    FrameObject *list = last(f, TYPE_DEBUGLIST_11);
    if (list == nullptr)
        return;
    const bool refused = GameManager::take_fullscreen_refusal();
    const double now = GameManager::is_fullscreen() ? 1.0 : 0.0;
    // The window is compared with F, not with A, because a press in the menu changes A alone. With
    // A at 1 and both F and the window at 0, the request is still pending and must not be
    // overwritten here.
    if (value(list, F) != now) {
        set_value(list, A, now);
        set_value(list, F, now);
        set_setting(f, "fullscreen", now);
        FrameObject *shown = nullptr;
        each(f, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *b) {
            if (shown == nullptr && alive(b) && string(b, A) == "fullscreen")
                shown = b;
        });
        // The stored setting changes wherever the player is, but the button is redrawn only while
        // the settings menu is open.
        if (shown != nullptr && in_settings(f))
            update_button(f, shown, now, nullptr, nullptr);
    }
    if (!refused)
        return;
    INI *lang = last<INI>(f, TYPE_INILANG_270);
    std::string text = lang != nullptr ? lang->get_string("texts", "fullscreen_refused") : "";
    // A language file that lacks the text gives an empty string, which gets the same English
    // fallback as having no language file object.
    if (text.empty())
        text = "Full screen was refused";
    LuaObject::push_str(text);
    f->call_script("timedmessage");
}

// Returns the first living button whose name is the pressed one, or null if there is none. When
// several share a name, the later ones are ignored.
FrameObject *sheet::pressed_menu_button(Frames *f)
{
    FrameObject *found = nullptr;
    const std::string &name = pressed_button(f);
    each(f, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *b) {
        if (found == nullptr && alive(b) && string(b, A) == name)
            found = b;
    });
    return found;
}

void sheet::set_menu_cursor(Frames *f, double column, double row)
{
    set_value(editor2(f), B, column);
    set_value(editor2(f), C, row);
}

void Frames::event_func_1004() { return_button(this, 1.0); }
void Frames::event_func_1005() { return_button(this, 0.0); }
void Frames::event_func_1006() { return_button(this, 3.0); }

void Frames::event_func_1007() { toggle(this, 0); }
void Frames::event_func_1008() { toggle(this, 1); }
void Frames::event_func_1009() { toggle(this, 2); }
void Frames::event_func_1010() { toggle(this, 3); }
void Frames::event_func_1011() { toggle(this, 4); }
void Frames::event_func_1012() { toggle(this, 5); }

void Frames::event_func_1013() { toggle(this, 6); }

void Frames::event_func_1014() { toggle(this, 7); }

void Frames::event_func_1015()
{
    FrameObject *button = toggle_button(this, "zoom");
    if (button == nullptr)
        return;
    lock(this);
    // Zooms 0 and 1 both go with 2.0 here, as in zoom_choice. Only the third choice sets 0.0, so a
    // player coming from it needs this line as well as the new zoom.
    set_value(last(this, TYPE_DATASPRITE_252), D, 2.0);
    // From the two-step zoom only 0 and 1 are toggled; any other zoom
    // (the third choice, or a value a hand-edited file gave) goes to 0.
    double &zoom = value(general4(this), K);
    zoom = zoom == 0.0 ? 1.0 : 0.0;
    const double now = zoom;
    set_setting(this, "zoom", now);
    update_button(this, button, now, nullptr, nullptr);
    consume(this);
    start_loop(LOOP_RESETOBJECTPOS, 1);
    start_loop(LOOP_ROOMSIZE, 1);
    menu_sound(this, "good");
}

void Frames::event_func_1016() { zoom_choice(this, "zoom1", 2.0, 1.0); }
void Frames::event_func_1017() { zoom_choice(this, "zoom2", 2.0, 0.0); }
void Frames::event_func_1018() { zoom_choice(this, "zoom3", 0.0, 2.0); }

void Frames::event_func_1019() { open_submenu(this, "language", "languages"); }
void Frames::event_func_1020() { open_submenu(this, "controls", "controls"); }

void Frames::event_func_1021()
{
    // The option answers only while the string F on the general object is "n".
    if (!in_settings(this) || string(general(this), F) != "n")
        return;
    if (toggle_button(this, "disable_stick") == nullptr)
        return;
    lock(this);
    double &k = value(general5(this), K);
    k = 1.0 - k;
    const double now = k;
    // The key in the file has no underscore, while the button and the script's table use
    // "disable_stick".
    set_setting(this, "disablestick", now);
    consume(this);
    menu_sound(this, "good");
    LuaObject::push_table_start();
    LuaObject::push_str("");
    LuaObject::push_str("disable_stick");
    LuaObject::push_table_end();
    // As with the zoom, this is a position counted from 1: a setting of 0 picks the first entry of
    // the table, 1 the second.
    LuaObject::push_int(to_int(now + 1));
    call_script("makeselection");
    if (TuvoObject *t = last<TuvoObject>(this, TYPE_TUVOEXTENSION_318)) {
        // The client is given the opposite of the setting: with the stick disabled (1), both calls
        // pass 0.
        t->tuvo.SetControlStick(1, to_int(1 - now));
        t->tuvo.SetControlStick(2, to_int(1 - now));
    }
}

void Frames::event_func_2499() { back_key(this, 1.0); }
void Frames::event_func_2500() { back_key(this, 0.0); }
void Frames::event_func_2501() { back_key(this, 3.0); }

void Frames::event_func_2505()
{
    if (in_settings(this))
        show_cursor(this, true);
}

void Frames::event_func_2506()
{
    // This event handles mode 0, where the level names its own palette. The next one handles the
    // other modes with the default palette, so one dropped contrast is answered by one of the two.
    if (!contrast_dropped(this) || screen_mode(this) != 0.0)
        return;
    std::string level_palette;
    if (INI *levels = last<INI>(this, TYPE_INILEVELS_159))
        level_palette = levels->get_string("general", "palette");
    LuaObject::push_int(to_int(value(colours(this), A)));
    // The script takes the number pushed above and returns the folder that the palette path is
    // built from, so it has to run before get_str_return below.
    call_script("getpath");
    // The scripts' folder and the level's palette name must stay inside the
    // game folder; anything else gets the default palette.
    std::string path;
    if (!guarded_join("./", LuaObject::get_str_return(1) + "Palettes\\" + level_palette, path,
                      "palette"))
        path = DEFAULT_PALETTE;
    load_palette(this, path);
    set_value(colours(this), C, 0.0);
    update_colours(this);
}

void Frames::event_func_2507()
{
    if (!contrast_dropped(this) || screen_mode(this) == 0.0)
        return;
    update_colours(this);
    load_palette(this, DEFAULT_PALETTE);
    set_value(colours(this), C, 0.0);
}

void Frames::event_func_2508()
{
    // The opposite change: contrast is chosen but not yet loaded. There is no test of the screen
    // mode, since the contrast palette is the same file everywhere.
    if (value(colours(this), B) != 1.0 || value(colours(this), C) != 0.0)
        return;
    load_palette(this, CONTRAST_PALETTE);
    set_value(colours(this), C, 1.0);
    update_colours(this);
}
