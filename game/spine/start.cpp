// Written by hand: the start-of-frame events, which take the bare frame to
// the title screen on its first tick: the bootstrap script, the screen
// layout, the game's INI files, the first-run settings and their copies in
// the data holders, the language, the play log, the default control
// bindings, the global mods and the switch to the title group.
#include "generated/frame1_1.h"

#include "fileops.h"
#include "fixedvalue.h"
#include "game/spine/access.h"
#include "game/flow/saveslots.h"
#include "game/menus/menus.h"
#include "game/presentation/playlog.h"
#include "media.h"
#include "objects/active.h"
#include "objects/capture.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"
#include "objects/stringparser.h"
#include "objects/tilemap.h"
#include "objects/tuvo/tuvo.h"
#include "objects/windowcontrol.h"
#include "pathguard.h"
#include "platform.h"
#include "platform_joystick.h"
#include "quillog.h"
#include "saturate.h"
#include "stringcommon.h"

#include <algorithm>
#include <cmath>

using namespace sheet;

namespace
{

// The game's title constant, which some events compare with flavour names.
const char *const game_title = "Wuvolo";

INI *settings(Frames *f)
{
    return last<INI>(f, TYPE_INISETTINGS_122);
}

// A setting read as the events read them: an integer, 0 when missing or
// without the settings object.
int setting(Frames *f, const char *group, const char *item)
{
    INI *ini = settings(f);
    return ini == nullptr ? 0 : ini->get_value_int(group, item, 0);
}

std::string setting_text(Frames *f, const char *group, const char *item)
{
    INI *ini = settings(f);
    // An empty result can mean an empty entry or no settings object, so callers cannot tell the
    // two apart.
    return ini == nullptr ? std::string() : ini->get_string(group, item);
}

void write_setting(Frames *f, const char *group, const char *item, double v)
{
    // Without a settings object the write is dropped silently. Code that must know whether it took
    // effect has to test settings() itself, as the first-run events do.
    if (INI *ini = settings(f))
        ini->set_value(group, item, v);
}

void load_ini(Frames *f, int type, const std::string &path)
{
    // A missing holder object means the file is not loaded, and nothing is reported.
    if (INI *ini = last<INI>(f, type))
        ini->load_file(path);
}

void set_delimiter(Frames *f, int type, const char *delimiter)
{
    if (StringParser *p = last<StringParser>(f, type)) {
        // The reset comes first so that the parser splits on the new delimiter alone and not on
        // earlier ones as well.
        p->reset_delimiters();
        p->add_delimiter(delimiter);
    }
}

TuvoImpl *tuvo(Frames *f)
{
    TuvoObject *obj = last<TuvoObject>(f, TYPE_TUVOEXTENSION_318);
    // The pointer leads into the object itself and is good only while that object lives, so
    // callers fetch it anew in each event instead of keeping it.
    return obj == nullptr ? nullptr : &obj->tuvo;
}

double handle(Frames *f, int type)
{
    return double(FixedValue(last(f, type)));
}

// Screen coordinates of title objects relative to the title's centre.
void store_offsets(FrameObject *obj)
{
    // 240 is taken off both coordinates: an object at x 300, y 200 stores 60 in X and -40 in Y.
    set_value(obj, X, double(obj->x - 240));
    set_value(obj, Y, double(obj->y - 240));
}

void start(Frames *f, FastLoop id, int count = 1)
{
    f->start_loop(id, count);
}

// Opens the play log under the session number the settings hold now.
void open_play_log(Frames *f)
{
    set_flag(last(f, TYPE_DATAGENERAL_1), 5, true);
    FrameObject *log = last(f, TYPE_DATALOG_230);
    set_value(log, A, setting(f, "logging", "session"));
    set_string(log, B, setting_text(f, "logging", "id"));
    // This reads back value A and string B, so both must be stored before it. The result is the
    // id, an underscore and the session number.
    set_string(log, A, string(log, B) + "_" + fast_dtoa(value(log, A)));
    // C at 1 marks the log as open. event_func_3663 tests it to decide whether the session number
    // goes up.
    set_value(log, C, 1.0);
}

} // namespace

void Frames::event_func_3632()
{
    if (ListObject *list = last<ListObject>(this, TYPE_DEBUGLIST_11))
        list->dehighlight();
    if (ListObject *list = last<ListObject>(this, TYPE_LEVELLIST_32))
        list->dehighlight();
}

void Frames::event_func_3633()
{
    LuaObject::run_script("Main");
}

void Frames::event_func_3634()
{
    each_alive_of(this, 4, store_offsets);
    FrameObject *general = last(this, TYPE_DATAGENERAL_1);
    FrameObject *sprite = last(this, TYPE_DATASPRITE_252);
    const double a100 = value(sprite, A) * 100.0;
    // The hundreds cancel out, so B is J divided by A: J 24 and A 2 give 100 * 24 / 200 = 12. An A
    // of 0 gives 0 instead of a division by zero.
    set_value(sprite, B, a100 == 0.0 ? 0.0 : 100.0 * value(general, J) / a100);
    const double m100 = value(general, M) * 100.0;
    // C is the whole-number zoom that event_func_3635 lays the screen out with, so this event must
    // run before that one. It is 20 / M rounded down: M 8 gives 2000 / 800 = 2.5, hence 2. An M
    // above 20 gives 0.
    set_value(sprite, C, m100 == 0.0 ? 0.0 : std::floor(2000.0 / m100));
    each_alive_of(this, 12, store_offsets);
    each(this, TYPE_TITLEDASH_120, alive, [](FrameObject *obj) {
        Active *dash = static_cast<Active *>(obj);
        dash->force_frame(MTRandom::get_int(0, 2));
        dash->restore_frame();
    });
    if (TuvoImpl *t = tuvo(this))
        t->SetFontPath("./Data/merged.ttf");
    sheet::tell_font_fallback(this);
}

void Frames::event_func_3635()
{
    FrameObject *general = last(this, TYPE_DATAGENERAL_1);
    FrameObject *general2 = last(this, TYPE_DATAGENERAL2_153);
    FrameObject *sprite = last(this, TYPE_DATASPRITE_252);
    const double tile = value(general, J), cols = value(general, K), rows = value(general, M);
    const double zoom = value(sprite, C), inset = value(sprite, I);
    const double w = width, h = height;
    // P and Q are the margins that centre the zoomed grid in the window. With 15 columns, tile 24
    // and zoom 2 the grid is 720 wide, so a window of 854 leaves (854 - 720) / 2 = 67 on the left.
    // A grid larger than the window gives a negative margin.
    set_value(general2, P, (w - cols * tile * zoom) * 0.5);
    set_value(general2, Q, (h - rows * tile * zoom) * 0.5);

    TileMap *map = last<TileMap>(this, TYPE_TILEMAP_0);
    if (map != nullptr)
        map->add_layer(to_int(cols), to_int(rows));
    set_delimiter(this, TYPE_STRINGPARSERCOMMA_33, ",");
    // The sublayer, fill and tile size calls name no layer, so their place after each add_layer
    // matters. Keep the sequence as it is: one group follows the first layer, the same group
    // follows the second.
    if (map != nullptr) {
        map->delete_all_tilesets();
        map->add_sublayer();
        map->fill_sublayer_int(0, 3);
        map->set_tile_size(to_int(tile), to_int(tile));
        map->add_layer(to_int(cols), to_int(rows));
        map->add_sublayer();
        map->fill_sublayer_int(0, 3);
        map->set_tile_size(to_int(tile), to_int(tile));
    }

    // E and F are half the grid's size in zoomed pixels, G and H half its size in cells. For 15
    // columns, tile 24 and zoom 2, E is 360 and G is 7.5.
    set_value(sprite, E, cols * tile * 0.5 * zoom);
    set_value(sprite, F, rows * tile * 0.5 * zoom);
    set_value(sprite, G, cols * 0.5);
    set_value(sprite, H, rows * 0.5);

    // The margins are read back from the holder and used for the corner object and for the covers
    // below, so they must be stored before this point.
    const double p = value(general2, P), q = value(general2, Q);
    if (FrameObject *topleft = last(this, TYPE_GAMETOPLEFT_239)) {
        topleft->set_y(to_int(q));
        topleft->set_x(to_int(p));
    }
    int n = 0;
    each(this, TYPE_GAMEBORDERCOVER_240, alive, [&](FrameObject *obj) {
        Active *cover = static_cast<Active *>(obj);
        // The scale follows the left margin p, taking 120 as the unscaled width: p 67 gives about
        // 0.56. The lower bound equals a margin of 4, so a zero or negative margin still leaves a
        // narrow strip. The other cover kind does the same with q, where 4 / 24 is the bound of
        // 1/6.
        cover->set_x_scale(float(std::max(1.0 / 30.0, p / 120.0)), 0);
        cover->set_y_scale(float(h / 480.0), 0);
    });
    // Each cover gets its number in the order of the walk, starting at 0. The counter is set back
    // before the second kind, so both kinds count from 0.
    each(this, TYPE_GAMEBORDERCOVER_240, alive, [&](FrameObject *obj) { set_value(obj, A, n++); });
    n = 0;
    each(this, TYPE_GAMEBORDERCOVER2_255, alive, [&](FrameObject *obj) {
        Active *cover = static_cast<Active *>(obj);
        cover->set_x_scale(float(w / 854.0), 0);
        cover->set_y_scale(float(std::max(1.0 / 6.0, q / 24.0)), 0);
    });
    each(this, TYPE_GAMEBORDERCOVER2_255, alive, [&](FrameObject *obj) { set_value(obj, A, n++); });

    // The capture area leaves 1.5 insets free on the left and right and one inset at the top and
    // bottom. With inset 10 and a window of 854 by 480, it starts at 15, 10 and measures 824 by
    // 460.
    CaptureObject::set_origin(to_int(1.5 * inset), to_int(inset));
    CaptureObject::set_size(to_int(w - 3.0 * inset), to_int(h - 2.0 * inset));
    set_delimiter(this, TYPE_STRINGPARSERSPACEQUOTE_288, " -");
    set_delimiter(this, TYPE_STRINGPARSEREQUALS_350, "=");
    if (ListObject *log = last<ListObject>(this, TYPE_LOGGINGNEW_368))
        log->add_line(PLAY_LOG_HEADER);
}

void Frames::event_func_3636()
{
    start(this, LOOP_LUASETUP);
}

void Frames::event_func_3637()
{
    load_ini(this, TYPE_INIMAP_86, "./Data\\map0.m");
    load_ini(this, TYPE_INILEVELS_159, "./Data\\levels.m");
    set_string(last(this, TYPE_DATAEDITOR_194), I, "Sprites");
    load_default_language(this);
    const uint32_t colour = uint32_t(palette_colour(this, 3, 2));
    each(this, TYPE_CONTINUEBOX_369, alive, [&](FrameObject *obj) { obj->set_blend_color(int(colour)); });
}

void Frames::event_func_3638()
{
    set_flag(last(this, TYPE_EDITORTILEPLACER_195), 9, true);
    // The script receives these handles by position, so the order of this list is part of the
    // call. All of them must be pushed before call_script.
    for (int type : {TYPE_DATAEDITOR_194, TYPE_DATAEDITOR2_241, TYPE_DATAEDITOR3_323,
                     TYPE_DATAEDITOR4_352, TYPE_EDITORLEVELPLACER_84, TYPE_EDITORTILEPLACER_195})
        LuaObject::push_int(handle(this, type));
    call_script("setupmenu");
}

void Frames::event_func_3639()
{
    // event_func_3640 loads the settings from this directory, so the check for it and its creation
    // belong before that event.
    const std::string folder = File::get_appdata_directory() + "\\";
    if (!File::name_exists(folder))
        File::create_directory(folder);
}

void Frames::event_func_3640()
{
    // Every later event that reads a setting depends on this load. Run before it, such an event
    // would take missing entries as 0 and could treat the start as a first run.
    load_ini(this, TYPE_INISETTINGS_122, File::get_appdata_directory() + "\\SettingsC.txt");
    apply_sharing_settings(this);
}

void Frames::event_func_551()
{
    load_ini(this, TYPE_INISAVE_72, global_save_path());
}

void Frames::event_func_3641()
{
    // setting() also gives 0 when there is no settings object, so the object is tested on its own.
    // Writing "init" as 1 below keeps the defaults from overwriting the player's choices later.
    // Settings not listed here stay missing and read as 0.
    if (settings(this) == nullptr || setting(this, "settings", "init") != 0)
        return;
    write_setting(this, "settings", "init", 1);
    write_setting(this, "settings", "music", 70);
    write_setting(this, "settings", "sound", 100);
    write_setting(this, "settings", "delay", 10);
    write_setting(this, "settings", "fullscreen", 1);
    write_setting(this, "settings", "grid", 0);
}

void Frames::event_func_3642()
{
    const int type = setting(this, "settings", "fullscreentype");
    // A missing or 0 entry leaves the scale type as it is.
    if (type > 0)
        GameManager::set_scale_type(type);
}

namespace
{

// Which settings the holders keep a copy of, in the order they are copied.
struct SettingCopy {
    // The type whose last instance receives the copy.
    int type;
    // The alterable value of that instance which holds the copy.
    Letter letter;
    const char *group;
    // Read through setting(), so the copy is a whole number, and 0 when the item is missing.
    const char *item;
};

// event_func_3643 walks this whole table, so a new copy needs only a new row. An item may have
// several rows: "contrast" goes to both B and C. Other events read the copies and not the
// settings, such as K for "zoom" and X for "disablegamepad", so a changed letter must be changed
// there too.
const SettingCopy setting_copies[] = {
    {TYPE_DATAGENERAL3_225, E, "settings", "music"},
    {TYPE_DATAGENERAL3_225, F, "settings", "sound"},
    {TYPE_DATAGENERAL3_225, G, "settings", "delay"},
    {TYPE_DEBUGLIST_11, A, "settings", "fullscreen"},
    {TYPE_DATAGENERAL4_259, A, "settings", "grid"},
    {TYPE_DATAGENERAL4_259, B, "settings", "wobble"},
    {TYPE_DATAGENERAL4_259, E, "settings", "restartask"},
    {TYPE_DATAGENERAL4_259, F, "settings", "nogamepad"},
    {TYPE_DATAGENERAL4_259, K, "settings", "zoom"},
    {TYPE_DATAGENERAL4_259, U, "settings", "shake"},
    {TYPE_DATAGENERAL4_259, X, "settings", "disablegamepad"},
    {TYPE_DATAGENERAL_1, W, "settings", "particles"},
    {TYPE_DATACOLOURS_74, B, "settings", "contrast"},
    {TYPE_DATACOLOURS_74, C, "settings", "contrast"},
    {TYPE_DATAEDITOR2_241, R, "editor", "special"},
    {TYPE_DATAEDITOR2_241, S, "editor", "mode"},
    {TYPE_DATAEDITOR2_241, U, "editor", "sort"},
    {TYPE_DATAEDITOR2_241, V, "editor", "sorttypes"},
    {TYPE_DATAEDITOR4_352, K, "editor", "tips"},
    {TYPE_DATAEDITOR4_352, Q, "editor", "slide"},
    {TYPE_DATAEDITOR4_352, Y, "editor", "firsttime"},
    {TYPE_DATAGENERAL5_348, K, "settings", "disablestick"},
    {TYPE_DATAGENERAL5_348, M, "editor", "musictype"},
    {TYPE_DATAGENERAL5_348, Y, "settings", "blinking"},
};

} // namespace

void Frames::event_func_3643()
{
    // This has to follow event_func_3641, so that a first run copies the defaults just written:
    // "music" at 70 ends up as 70 in E.
    for (const SettingCopy &copy : setting_copies)
        set_value(last(this, copy.type), copy.letter, setting(this, copy.group, copy.item));
    LuaObject::push_int(setting(this, "settings", "seeding"));
    call_script("setseedingtype");
    // K was filled from "disablestick" by the loop above, and this turns it round: 0 gives stick 1
    // and 1 gives stick 0. Both SetControlStick calls get the same result.
    const int stick = to_int(1.0 - value(last(this, TYPE_DATAGENERAL5_348), K));
    if (TuvoImpl *t = tuvo(this)) {
        t->SetControlStick(1, stick);
        t->SetControlStick(2, stick);
    }
}

void Frames::event_func_192()
{
    // K is the copy of "zoom" made by event_func_3643. Before that event has run, this test would
    // see an older value.
    if (value(last(this, TYPE_DATAGENERAL4_259), K) == 2.0)
        set_value(last(this, TYPE_DATASPRITE_252), D, 0.0);
}

void Frames::event_func_3644()
{
    if (setting(this, "settings", "debug") == 1)
        set_value(last(this, TYPE_DATAGENERAL2_153), K, 1.0);
}

void Frames::event_func_3645()
{
    // Both volumes are set to 0 before the sound starts on the two channels, so neither is heard
    // at its start.
    media.set_channel_volume(0, 0.0);
    media.set_channel_volume(1, 0.0);
    media.play_id(36, 0, -1);
    media.play_id(36, 1, -1);
}

void Frames::event_func_3646()
{
    // The name must be pushed before the call, and the colour is read back straight after it,
    // before another script can leave a different result.
    auto ui_colour = [this](const char *name) {
        LuaObject::push_str(name);
        call_script("getuicolour");
        return uint32_t(returned_palette_colour(this));
    };
    const uint32_t background = ui_colour("background");
    // The lowest byte is the first component: 0x804020 gives 32, 64 and 128. The last component is
    // fixed at 255.
    set_background_color(BaseColor(background & 0xFF, (background >> 8) & 0xFF,
                                   (background >> 16) & 0xFF, 255));
    set_value(last(this, TYPE_DATAGENERAL2_153), O, double(ui_colour("backparticles")));
    const uint32_t menu = ui_colour("menu_background");
    if (Active *back = last<Active>(this, TYPE_PAUSEMENUBACKGROUND_125)) {
        back->set_blend_color(int(menu));
        // The scales take 480 as the unscaled width and height, so a window 960 wide gives an x
        // scale of 2.
        back->set_x_scale(float(width / 480.0), 0);
        back->set_y_scale(float(height / 480.0), 0);
    }
    const uint32_t border = uint32_t(palette_colour(this, 1, 0));
    auto tint = [&](FrameObject *obj) { obj->set_blend_color(int(border)); };
    each(this, TYPE_GAMEBORDERCOVER_240, alive, tint);
    each(this, TYPE_GAMEBORDERCOVER2_255, alive, tint);
}

void Frames::event_func_3647()
{
    const std::string &command = get_command_line();
    StringParser *parser = last<StringParser>(this, TYPE_STRINGPARSERSPACEQUOTE_288);
    if (command.empty() || parser == nullptr)
        return;
    parser->set(command);
    // The loop runs once for each piece of the command line. The pieces come from the delimiter
    // that event_func_3635 gave this parser, so that event must have run first.
    start(this, LOOP_CMDLINE, parser->get_count());
}

void Frames::event_func_3648()
{
    const std::string code = setting_text(this, "settings", "lang");
    // The code becomes part of a file name: one that could lead out of the
    // language folder is no language.
    if (!code.empty() && !is_plain_relative_name(code))
        quillog_line("Ignoring language code that is no file name: ", code);
    else if (!code.empty())
        switch_language(this, code);
    // This runs in every case, also when the code is empty or was refused.
    settle_language(this);
}

void Frames::event_func_3650()
{
    if (string(last(this, TYPE_DATAGENERAL_1), H) == "en")
        return;
    // The objects are made transparent and not destroyed, so they stay alive and later walks still
    // find them.
    auto hide = [](FrameObject *obj) { obj->set_alpha(0); };
    each(this, TYPE_INTROPRESENTS2_263, alive, hide);
    each(this, TYPE_TITLEKESH3_264, alive, hide);
    each(this, TYPE_TITLEKESH2_127, alive, hide);
    INI *lang = last<INI>(this, TYPE_INILANG_270);
    // Without a language file object W becomes 0. It is stored before the script call below.
    set_value(last(this, TYPE_DATAGENERAL4_259), W,
              lang == nullptr ? 0.0 : lang->get_value("general", "customfont"));
    call_script("introlangtext");
    each(this, TYPE_TITLEQPXR_234, alive, [](FrameObject *obj) { obj->set_direction(1, false); });
}

void Frames::event_func_574()
{
    if (string(last(this, TYPE_DATAGENERAL_1), H) != "zhcn")
        return;
    if (TuvoImpl *t = tuvo(this))
        t->SetFontPath("./Data/mergedsc.ttf");
}

void Frames::event_func_3653()
{
    // Later events compare F with "n" and "debug" to choose what they do. It must be set before
    // them, and changing the word here changes which of them act.
    set_string(last(this, TYPE_DATAGENERAL_1), F, "release");
}

void Frames::event_func_3656()
{
    if (string(last(this, TYPE_DATAGENERAL_1), F) == "n")
        return;
    each(this, TYPE_TITLEBIGTUVO_262, alive, [](FrameObject *obj) { obj->destroy(); });
}

void Frames::event_func_3657()
{
    INI *ini = settings(this);
    // An empty file name stands for a log section that was not set up yet. Writing a name below
    // makes this test fail from then on, so the session number is not put back to 0.
    if (ini == nullptr || !ini->get_string("log", "file").empty())
        return;
    ini->set_string("log", "file", "logfile");
    ini->set_value("log", "log", 1);
    ini->set_value("log", "session", 0);
}

void Frames::event_func_3658()
{
    if (string(last(this, TYPE_DATAGENERAL_1), F) != "debug" &&
        std::string(game_title) != "syntaxes")
        return;
    if (global_strings != nullptr)
        global_strings->values[0] = "new-editor";
}

void Frames::event_func_3659()
{
    load_ini(this, TYPE_INILOG_121, "./data.txt");
}

namespace
{

std::string log_id(Frames *f)
{
    INI *log = last<INI>(f, TYPE_INILOG_121);
    return log == nullptr ? std::string() : log->get_string("data", "id");
}

} // namespace

void Frames::event_func_3660()
{
    // An empty id leaves the one already in the settings untouched. event_func_3661 opens the log
    // with the id from the settings, so this copy has to be made first.
    const std::string id = log_id(this);
    if (!id.empty())
        if (INI *ini = settings(this))
            ini->set_string("logging", "id", id);
}

void Frames::event_func_3661()
{
    if (!log_id(this).empty())
        open_play_log(this);
}

void Frames::event_func_3662()
{
    // The log may already have been opened by event_func_3661. Opening it again stores the same
    // values, as long as the session number has not been raised in between.
    if (setting(this, "logging", "active") == 1)
        open_play_log(this);
}

void Frames::event_func_3663()
{
    // The number goes up only after the log has taken its own: with 4 in the settings the open log
    // keeps 4 and the settings then hold 5 for the next one. Raising it earlier would give the log
    // the wrong session.
    if (value(last(this, TYPE_DATALOG_230), C) == 1.0)
        write_setting(this, "logging", "session", setting(this, "logging", "session") + 1);
}

void Frames::event_func_3664()
{
    if (settings(this) == nullptr || setting(this, "settings", "controlinit") != 0)
        return;
    // The mark is written before the loops start, so the default bindings are laid down once and
    // the player's own are not overwritten later.
    write_setting(this, "settings", "controlinit", 1);
    start(this, LOOP_DEFAULT_KEYBOARD);
    start(this, LOOP_DEFAULT_GAMEPAD);
    start(this, LOOP_DEFAULT_GAMEPAD_EDITOR);
}

void Frames::event_func_3665()
{
    // The mark is set only once a joystick is attached, so a start without one leaves the gamepad
    // defaults for a later start. The keyboard bindings are not touched here.
    if (settings(this) == nullptr || setting(this, "settings", "gamepadprofileinit") != 0 ||
        !is_joystick_attached(1))
        return;
    write_setting(this, "settings", "gamepadprofileinit", 1);
    start(this, LOOP_DEFAULT_GAMEPAD);
    start(this, LOOP_DEFAULT_GAMEPAD_EDITOR);
}

void Frames::event_func_3666()
{
    if (settings(this) == nullptr)
        return;
    // With F at "n" the editor defaults are set again each time this event runs. With another F
    // they are set only while the mark is still 0.
    if (setting(this, "settings", "editorcontrolinit") != 0 &&
        string(last(this, TYPE_DATAGENERAL_1), F) != "n")
        return;
    write_setting(this, "settings", "editorcontrolinit", 1);
    start(this, LOOP_DEFAULT_GAMEPAD_EDITOR);
}

void Frames::event_func_3667()
{
    start(this, LOOP_CONTROLSETUP);
}

void Frames::event_func_3668()
{
    if (string(last(this, TYPE_DATAGENERAL_1), F) == "n")
        start(this, LOOP_DEFAULTPAD_EDITOR_N, 2);
}

void Frames::event_func_3669()
{
    start(this, LOOP_SETUPGLOBALMODS);
}

void Frames::event_func_3670()
{
    if (setting(this, "editor", "musichack") != 1)
        return;
    // event_func_3643 has already copied "musictype" into M, so the copy and the setting must both
    // be put to 0. Clearing "musichack" makes this reset happen once.
    set_value(last(this, TYPE_DATAGENERAL5_348), M, 0.0);
    write_setting(this, "editor", "musictype", 0);
    write_setting(this, "editor", "musichack", 0);
}

void Frames::event_func_3671()
{
    // A value in F other than 0 keeps the present W. Otherwise W takes the last slot from the save
    // file loaded by event_func_551, or 0 when there is no save object or entry.
    if (value(last(this, TYPE_DATAENDING_253), F) != 0.0)
        return;
    INI *save = last<INI>(this, TYPE_INISAVE_72);
    set_value(last(this, TYPE_DATAGENERAL2_153), W,
              save == nullptr ? 0 : save->get_value_int("tuvo", "lastslot", 0));
}

void Frames::event_func_3672()
{
    set_value(last(this, TYPE_DATAGENERAL_1), D, 5.0);
    // The title group is switched on and the play group off together, so that the events of both
    // do not run side by side.
    group_title = 1;
    group_play = 0;
}

void Frames::event_func_3673()
{
    // X is the copy of "disablegamepad" made by event_func_3643, so a missing setting counts as 0
    // and lets the gamepad info objects get their A of 1.
    if (value(last(this, TYPE_DATAGENERAL4_259), X) == 0.0)
        each(this, TYPE_TITLEGAMEPADINFO_236, alive, [](FrameObject *obj) { set_value(obj, A, 1.0); });
}

void Frames::event_func_3674()
{
    if (WindowControl *window = last<WindowControl>(this, TYPE_WINDOWCONTROL_2))
        window->set_visible(true);
}
