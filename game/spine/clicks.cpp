// Written by hand: the click dispatch, first in every tick's system events,
// and the click events it runs. A mouse button that went down this tick is
// matched against a fixed list of (button, object type) conditions; every
// instance under the mouse, oldest first, becomes the clicked instance and
// runs its condition's events. The button latch lets only the first ready
// button of a press call "buttonclicked".
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/menus/menu.h"
#include "media.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "platform_display.h"
#include "quillog.h"
#include "run.h"
#include "stringcommon.h"

#include <cmath>
#include <string>

using namespace sheet;

namespace
{

constexpr int LEFT = 1, MIDDLE = 2, RIGHT = 3;
constexpr int KEY_LCTRL = 0x400000E0;
constexpr int LEVEL_OBJECTS = 0;
const BaseColor OPAQUE_BLACK(0, 0, 0, 255);

enum class Gate { NONE, PLAY, EDITOR };

struct ClickRow {
    int button;
    int type;
    Gate gate;
    void (Frames::*events[4])();
};

// clang-format off
const ClickRow CLICK_ROWS[] = {
    {LEFT,   TYPE_LEVEL_85,                 Gate::PLAY,   {&Frames::event_func_1079}},
    {LEFT,   TYPE_EDITORLETTERBUTTON_198,   Gate::NONE,   {&Frames::event_func_1080}},
    {LEFT,   TYPE_EDITORLEVELBUTTON_203,    Gate::NONE,   {&Frames::event_func_1080}},
    {RIGHT,  TYPE_EDITORLEVELBUTTON_203,    Gate::EDITOR, {&Frames::event_func_1081}},
    {LEFT,   TYPE_EDITOREDITORBUTTON_206,   Gate::NONE,   {&Frames::event_func_1080}},
    {LEFT,   TYPE_EDITORSPRITEBUTTON_215,   Gate::NONE,   {&Frames::event_func_1080}},
    {RIGHT,  TYPE_EDITORSPRITEBUTTON_215,   Gate::EDITOR, {&Frames::event_func_1082}},
    {LEFT,   TYPE_EDITORSLIDERKNOB_227,     Gate::NONE,   {&Frames::event_func_1080}},
    {LEFT,   TYPE_EDITOROBJLISTBUTTON_320,  Gate::NONE,   {&Frames::event_func_1080}},
    {RIGHT,  TYPE_EDITOROBJLISTBUTTON_320,  Gate::EDITOR, {&Frames::event_func_1083,
                                                           &Frames::event_func_1084,
                                                           &Frames::event_func_1085}},
    {RIGHT,  TYPE_EDITORCOLOURSELECTOR_334, Gate::EDITOR, {&Frames::event_func_1086}},
    {LEFT,   TYPE_EDITORCOLOURSELECTOR_334, Gate::EDITOR, {&Frames::event_func_1087,
                                                           &Frames::event_func_1088,
                                                           &Frames::event_func_1089,
                                                           &Frames::event_func_1090}},
    {MIDDLE, TYPE_EDITORHOTBARBUTTON_351,   Gate::EDITOR, {&Frames::event_func_1091}},
    {RIGHT,  TYPE_EDITORHOTBARBUTTON_351,   Gate::EDITOR, {&Frames::event_func_1092}},
    {LEFT,   TYPE_EDITORHOTBARBUTTON_351,   Gate::NONE,   {&Frames::event_func_1080}},
    {LEFT,   TYPE_CONTINUEBOX_369,          Gate::NONE,   {&Frames::event_func_1080}},
};
// clang-format on

bool gate_open(const Frames *f, Gate gate)
{
    return gate == Gate::NONE || (gate == Gate::PLAY ? f->group_play : f->group_editor);
}

FrameObject *editor(Frames *f)
{
    return last(f, TYPE_DATAEDITOR_194);
}
FrameObject *editor2(Frames *f)
{
    return last(f, TYPE_DATAEDITOR2_241);
}
const std::string &menu(Frames *f)
{
    return string(editor(f), C);
}
bool menu_ready(Frames *f)
{
    return value(editor(f), H) == 0.0;
}
bool tutorial_off(Frames *f)
{
    return last_value(f, TYPE_DATAEDITOR4_352, W) == 0.0;
}
bool press_free(Frames *f)
{
    return value(editor2(f), H) == 0.0;
}
int volume(Frames *f)
{
    return to_int(last_value(f, TYPE_DATAGENERAL3_225, F));
}

void play_variant(Frames *f, const char *word, unsigned k)
{
    const unsigned n = (cross_random() * k) >> 15;
    media.play_name(word + std::to_string(n + 1), -1, volume(f), 0, 0, 0);
}

void click_sound(Frames *f)
{
    play_variant(f, "click_", 5);
}

// The palette cell under the mouse on the clicked selector.
struct Cell {
    double column, row;
};

Cell cell_under_mouse(Frames *f, FrameObject *selector, double size)
{
    if (size == 0.0)
        return {0.0, 0.0};
    return {std::floor((f->get_mouse_x() - selector->get_box_index(0)) / size),
            std::floor((f->get_mouse_y() - selector->get_box_index(1)) / size)};
}

void move_picker(FrameObject *picker, FrameObject *selector, Cell c, double size)
{
    picker->set_x(to_int(selector->get_box_index(0) + c.column * size + size * 0.5));
    picker->set_y(to_int(selector->get_box_index(1) + c.row * size + size * 0.5));
    picker->move_front();
}

std::string cell_text(Cell c)
{
    return fast_dtoa(c.column) + "," + fast_dtoa(c.row);
}

// Puts a picker on the cell under the mouse; its cell text, or empty
// without a picker.
std::string pick_cell(Frames *f, int picker_type, FrameObject *selector, Cell c,
                      double size, bool move)
{
    FrameObject *picker = last(f, picker_type);
    if (picker == nullptr)
        return cell_text(c);
    set_value(picker, D, c.column);
    set_value(picker, E, c.row);
    if (move)
        move_picker(picker, selector, c, size);
    return cell_text(c);
}

// The level icon being placed in the add-level menu.
FrameObject *edited_level_icon(Frames *f)
{
    FrameObject *obj = object_by_handle(f, value(editor(f), M));
    return obj != nullptr && obj->type_id == TYPE_LEVEL_85 ? obj : nullptr;
}

double level_cell(Frames *f)
{
    return last_value(f, TYPE_DATAGENERAL_1, J);
}

// An armed colour button of the add-level menu.
bool armed(Frames *f, const char *name)
{
    bool found = false;
    each(f, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *b) {
        found = found ||
                (alive(b) && has_alterables(b) && str(b, A) == name && val(b, Q) == 1.0);
    });
    return found;
}

// An INI key that keeps its line: no line break and no group or item mark.
bool plain_key(const std::string &key)
{
    return key.find_first_of("\r\n[]=") == std::string::npos;
}

// Events 1089 and 1090: one colour of the icon set, the button disarmed.
void armed_colour_click(Frames *f, const char *button, bool clear_colour)
{
    FrameObject *selector = f->clicked_instance;
    if (!f->group_editor || value(editor2(f), W) != 1.0 || menu(f) != "addlevel" ||
        !menu_ready(f) || !armed(f, button))
        return;
    FrameObject *icon = edited_level_icon(f);
    if (icon == nullptr)
        return;
    const double size = level_cell(f);
    const Cell c = cell_under_mouse(f, selector, size);
    const std::string text = pick_cell(
        f, clear_colour ? TYPE_EDITORPALETTEPICKER2_268 : TYPE_EDITORPALETTEPICKER_208,
        selector, c, size, true);
    if (clear_colour) {
        set_string(icon, I, text);
    } else {
        icon->set_blend_color(palette_colour(f, to_int(c.column), to_int(c.row)));
        set_string(icon, J, text);
    }
    click_sound(f);
    set_value(editor(f), H, 5.0);
    set_value(editor2(f), W, 0.0);
    LuaObject::push_table_start();
    LuaObject::push_str("setcolour");
    LuaObject::push_str("setclearcolour");
    LuaObject::push_table_end();
    LuaObject::push_int(3);
    f->call_script("makeselection");
}

} // namespace

void Frames::test_clicked_0()
{
    const bool down[4] = {false, is_mouse_pressed_once(LEFT),
                          is_mouse_pressed_once(MIDDLE), is_mouse_pressed_once(RIGHT)};
    if (!down[RIGHT] && !down[LEFT] && !down[MIDDLE])
        return;
    // A new press of the left button ends the button latch of the last
    // one. The latch is let go by a tick that sees the button up, and in
    // slow ticks (a big level) a release and the next press can both come
    // in between two ticks: no tick sees it up, and every later click
    // would be taken for the old press still held.
    if (down[LEFT])
        set_value(last(this, TYPE_DATAGENERAL4_259), I, 0.0);
    bool on_button = false;
    for (const ClickRow &row : CLICK_ROWS) {
        if (!down[row.button])
            continue;
        ObjectList &list = instances[row.type];
        // Read again after each visit: an instance a click event adds is
        // visited too.
        for (size_t i = 1; i < list.items.size(); i++) {
            FrameObject *obj = list.items[i].obj;
            if (obj == nullptr || !obj->mouse_over())
                continue;
            clicked_instance = obj;
            if (!gate_open(this, row.gate))
                continue;
            on_button = on_button || (row.button == LEFT && row.events[0] ==
                                      &Frames::event_func_1080 && shown(obj));
            for (void (Frames::*event)() : row.events)
                if (event != nullptr)
                    (this->*event)();
        }
    }
    // On the canvas, a press on a shown button is the button's even when it
    // turns the press away (cooling down from its last click): the canvas
    // under it must not take it for a stroke.
    if (on_button && group_editor && string(editor(this), C) == "editor")
        set_value(last(this, TYPE_DATAGENERAL4_259), I, 1.0);
}

// A debug click on a map level: one state further, stored as progress.
void Frames::event_func_1079()
{
    FrameObject *icon = clicked_instance;
    INI *settings = last<INI>(this, TYPE_INISETTINGS_122);
    if (!group_play || !has_alterables(icon) || settings == nullptr ||
        settings->get_value_int("settings", "debug", 0) != 1 ||
        last_value(this, TYPE_DATAGENERAL_1, C) != 0.0 || !is_key_pressed(KEY_LCTRL))
        return;
    val(icon, L) = std::min(val(icon, L) + 1.0, 3.0);
    INI *save = last<INI>(this, TYPE_INISAVE_72);
    const std::string &key = str(icon, D);
    if (save == nullptr)
        return;
    if (!plain_key(key)) {
        quillog_line("Level icon name ", key, " is no save key; its state is not stored");
        return;
    }
    save->set_value_int(string(last(this, TYPE_DATAGENERAL_1), B), key,
                        to_int(val(icon, L)));
}

// A button press: the scripts hear the button's name.
void Frames::event_func_1080()
{
    FrameObject *button = clicked_instance;
    FrameObject *gen = last(this, TYPE_DATAGENERAL_1);
    FrameObject *g4 = last(this, TYPE_DATAGENERAL4_259);
    if (!has_alterables(button) || value(g4, I) != 0.0 || value(gen, S) != 0.0 ||
        val(button, M) != 0.0 || val(button, N) != 0.0 || !shown(button) ||
        !platform_has_focus() || string(gen, F) == "m")
        return;
    val(g4, I) = 1.0;
    val(button, N) = 5.0;
    val(button, O) = 1.0;
    LuaObject::push_str(str(button, A));
    call_script("buttonclicked");
}

// A right click on a level of the level list asks whether to delete it.
void Frames::event_func_1081()
{
    FrameObject *button = clicked_instance, *ed = editor(this);
    if (!group_editor || !has_alterables(button) || menu(this) != "level" ||
        !menu_ready(this) || !tutorial_off(this) || !press_free(this) ||
        value(ed, B) != 0.0)
        return;
    ask_to_delete_level(this, button);
}

// A right click on a custom icon slot puts the default icon back.
void Frames::event_func_1082()
{
    FrameObject *button = clicked_instance;
    if (!group_editor || !has_alterables(button) || menu(this) != "iconselect" ||
        !press_free(this) || !menu_ready(this))
        return;
    bool any = false;
    const int slot = to_int(val(button, B));
    each(this, TYPE_EDITORLEVELNUM_152, [&](FrameObject *o) {
        if (alive(o) && flag(o, 1)) {
            any = true;
            static_cast<Active *>(o)->load("./Data\\Sprites\\icon.png", 0, 31, slot,
                                           Active::CENTRE, Active::CENTRE, Active::CENTRE,
                                           Active::CENTRE, OPAQUE_BLACK);
        }
    });
    if (!any)
        return;
    LuaObject::push_str("Editor_levelnum");
    LuaObject::push_table_start();
    LuaObject::push_int(val(button, B));
    LuaObject::push_nil();
    LuaObject::push_nil();
    LuaObject::push_table_end();
    call_script("savechange");
}

namespace
{

// The level icon and the palette cell of a click on the palette while a
// level is placed and no colour button is armed; no icon otherwise.
struct PaletteClick {
    FrameObject *icon = nullptr;
    Cell cell{0.0, 0.0};
    double size = 0.0;
};

PaletteClick unarmed_palette_click(Frames *f)
{
    PaletteClick click;
    if (!f->group_editor || value(editor2(f), W) != 0.0 || menu(f) != "addlevel")
        return click;
    click.icon = edited_level_icon(f);
    click.size = level_cell(f);
    if (click.icon != nullptr)
        click.cell = cell_under_mouse(f, f->clicked_instance, click.size);
    return click;
}

} // namespace

// A right click on the palette while placing a level: its clear colour.
void Frames::event_func_1086()
{
    const PaletteClick click = unarmed_palette_click(this);
    if (click.icon == nullptr)
        return;
    set_string(click.icon, I,
               pick_cell(this, TYPE_EDITORPALETTEPICKER2_268, clicked_instance,
                         click.cell, click.size, true));
    click_sound(this);
}

// A left click on the palette of the object colour menu tints the object.
void Frames::event_func_1087()
{
    FrameObject *selector = clicked_instance;
    if (!group_editor || menu(this) != "object_colour" || !menu_ready(this))
        return;
    FrameObject *obj = qualifier_by_handle(this, LEVEL_OBJECTS, value(editor(this), M));
    if (obj == nullptr)
        return;
    const double size = last_value(this, TYPE_DATASPRITE_252, I);
    const Cell c = cell_under_mouse(this, selector, size);
    pick_cell(this, TYPE_EDITORPALETTEPICKER_208, selector, c, size, false);
    set_value(editor(this), H, 5.0);
    obj->set_blend_color(palette_colour(this, to_int(c.column), to_int(c.row)));
}

// A left click on the palette while placing a level, nothing armed: both.
void Frames::event_func_1088()
{
    const PaletteClick click = unarmed_palette_click(this);
    if (click.icon == nullptr)
        return;
    const Cell c = click.cell;
    set_string(click.icon, J,
               pick_cell(this, TYPE_EDITORPALETTEPICKER_208, clicked_instance, c,
                         click.size, true));
    click.icon->set_blend_color(palette_colour(this, to_int(c.column), to_int(c.row)));
    set_string(click.icon, I,
               pick_cell(this, TYPE_EDITORPALETTEPICKER2_268, clicked_instance, c,
                         click.size, true));
    click_sound(this);
}

void Frames::event_func_1089()
{
    armed_colour_click(this, "setcolour", false);
}
void Frames::event_func_1090()
{
    armed_colour_click(this, "setclearcolour", true);
}

// A middle click on a hotbar slot empties it.
void Frames::event_func_1091()
{
    FrameObject *button = clicked_instance;
    if (!group_editor || !has_alterables(button) || menu(this) != "editor" ||
        !tutorial_off(this))
        return;
    bool any = false;
    each(this, TYPE_EDITORTHUMBNAILHOTBAR_353, [&](FrameObject *t) {
        any = any || (alive(t) && has_alterables(t) && val(t, B) == val(button, B));
    });
    if (!any)
        return;
    set_string(button, A, std::string());
    val(button, D) = -1.0;
    val(button, E) = -1.0;
    const double slot = val(button, B);
    each(this, TYPE_EDITORTHUMBNAILHOTBAR_353, [&](FrameObject *t) {
        if (alive(t) && has_alterables(t) && val(t, B) == slot) {
            set_string(t, A, std::string());
            t->set_visible(false);
        }
    });
}

// A right click on a hotbar slot locks or unlocks it.
void Frames::event_func_1092()
{
    FrameObject *button = clicked_instance;
    if (!group_editor || !has_alterables(button) || !tutorial_off(this) ||
        menu(this) != "editor")
        return;
    val(button, C) = 1.0 - val(button, C);
    FrameObject *flair =
        add_object(create_editorflair_364(button->x, button->y), button->layer);
    flair->set_layer(2);
    play_variant(this, "editor_lock", 4);
}
