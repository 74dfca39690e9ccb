// Written by hand: the canvas's shared rules and its first run of per-tick
// events. Arrows, the second stick and the palette's direction buttons set
// the placement direction and refresh the cursor's thumbnail; the same input
// turns the object under the cursor, recorded once per onset as a
// "changedir" undo entry that closes when the place input is released or the
// canvas loses the input. Then the tool indicators, saving (at once by key,
// button or pad, or two ticks after the quick menu's press), the tile layer,
// the brushes, the parked selection markers, the layer preview and fading,
// and the path opacity and fixed directions.
#include "generated/frame1_1.h"

#include "generated/createbyname.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/spine/runs.h"
#include "watchedchanges.h"
#include "game/editor/editor.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "objects/tuvo/tuvo.h"
#include "run.h"

#include <bitset>
#include <vector>
#include <cmath>
#include <string>

using namespace sheet;

namespace
{

constexpr int KEY_RIGHT = 0x4000004F, KEY_LEFT = 0x40000050, KEY_DOWN = 0x40000051,
              KEY_UP = 0x40000052, KEY_S = 's', KEY_1 = '1';
constexpr int LEVEL_AND_BUTTONS = 1;
constexpr int FADED = 135, OPAQUE = 255, PATH_FAINT = 105;
// The turning events' trigger-once words, right, up, left, down for the
// keys, then the same for the stick.
constexpr int TURN_WORD_KEYS = 8, TURN_WORD_STICK = 12;

const char *const DIRECTION_BUTTONS[] = {"dir_right", "dir_up", "dir_left", "dir_down"};
const char *const LAYER_BUTTONS[] = {"layer1", "layer2", "layer3"};
const char *const BRUSH_BUTTONS[] = {"brush_normal", "brush_level", "_brush_cursor",
                                     "brush_path", "brush_special"};
const int ARROWS[] = {KEY_RIGHT, KEY_UP, KEY_LEFT, KEY_DOWN};

TileMap *tile_map(Frames *f)
{
    return last<TileMap>(f, TYPE_TILEMAP_0);
}

int layer_count(Frames *f)
{
    TileMap *map = tile_map(f);
    return map == nullptr ? 0 : map->get_layer_count();
}

bool in_menu(Frames *f, const char *name)
{
    return f->group_editor && menu(f) == name;
}

bool no_input_block(Frames *f)
{
    return value(editor(f), A) == 0.0;
}

bool no_cooldown(Frames *f)
{
    return value(editor(f), H) == 0.0;
}

bool no_selection(Frames *f)
{
    return value(editor4(f), V) == 0.0;
}

bool keyboard_mode(Frames *f)
{
    return value(controls(f), C) == 0.0;
}

bool no_pad_modifier(Frames *f)
{
    FrameObject *c2 = controls2(f);
    return value(c2, W) == 0.0 && value(c2, X) == 0.0;
}

// The second stick pushed along one axis only, towards direction d.
bool stick_towards(Frames *f, int d)
{
    FrameObject *c = controls(f);
    const double i = value(c, I), j = value(c, J);
    switch (d) {
    case 0:
        return i > 0.0 && j == 0.0;
    case 1:
        return j < 0.0 && i == 0.0;
    case 2:
        return i < 0.0 && j == 0.0;
    default:
        return j > 0.0 && i == 0.0;
    }
}

// A button of the editor's generic type named name, clicked this tick.
bool button(Frames *f, const char *name)
{
    bool found = false;
    each(f, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *b) {
        found = found || (alive(b) && has_alterables(b) && str(b, A) == name && val(b, O) == 1.0);
    });
    return found;
}

bool any_preview_behind(Frames *f, double j)
{
    bool found = false;
    each(f, TYPE_EDITORPREVIEWICON_325, [&](FrameObject *o) {
        found = found || (alive(o) && has_alterables(o) && val(o, G) != j);
    });
    return found;
}

void previews_show(Frames *f, double j)
{
    each(f, TYPE_EDITORPREVIEWICON_325, [&](FrameObject *o) { set_value(o, G, j); });
}

void push_names(const char *const *names, int n)
{
    LuaObject::push_table_start();
    for (int i = 0; i < n; i++)
        LuaObject::push_str(names[i]);
    LuaObject::push_table_end();
}

template <int N> void select_in(Frames *f, const char *const (&names)[N], double position)
{
    push_names(names, N);
    LuaObject::push_int(position);
    f->call_script("makeselection");
}

// The placement direction becomes d; the thumbnail follows.
void set_direction(Frames *f, int d)
{
    set_value(editor(f), J, d);
    f->start_loop(LOOP_UPDATECURSOR, 1);
}

void refresh_thumbnail(Frames *f)
{
    f->start_loop(LOOP_UPDATECURSOR, 1);
    previews_show(f, value(editor(f), J));
}

bool arrow_gates(Frames *f, int d, bool thumbnail)
{
    if (!in_editor_menu(f) || !no_input_block(f))
        return false;
    if (!thumbnail)
        return !tutorial(f) && no_selection(f) && is_key_pressed(ARROWS[d]);
    return is_key_pressed(ARROWS[d]) && !tutorial(f) && no_selection(f) &&
           any_preview_behind(f, value(editor(f), J));
}

bool stick_gates(Frames *f, int d, bool thumbnail)
{
    if (!in_editor_menu(f) || !no_input_block(f) || !stick_towards(f, d) || !no_selection(f))
        return false;
    if (thumbnail && !any_preview_behind(f, value(editor(f), J)))
        return false;
    return !tutorial(f) && no_pad_modifier(f);
}

void arrow_direction(Frames *f, int d)
{
    if (arrow_gates(f, d, false))
        set_direction(f, d);
}

void arrow_thumbnail(Frames *f, int d)
{
    if (arrow_gates(f, d, true))
        refresh_thumbnail(f);
}

void stick_direction(Frames *f, int d)
{
    if (stick_gates(f, d, false))
        set_direction(f, d);
}

void stick_thumbnail(Frames *f, int d)
{
    if (stick_gates(f, d, true))
        refresh_thumbnail(f);
}

void palette_direction(Frames *f, int d)
{
    if (!in_menu(f, "currobjlist") || !keyboard_mode(f) || tutorial(f) ||
        !button(f, DIRECTION_BUTTONS[d]) || !no_cooldown(f))
        return;
    set_value(editor(f), H, 5.0);
    set_value(editor(f), J, d);
    f->start_loop(LOOP_UPDATECURSOR, 1);
    previews_show(f, d);
    select_in(f, DIRECTION_BUTTONS, d + 1.0);
}

// ---- Turning -----------------------------------------------------------------

// The living level object the cursor points at, or null.
FrameObject *pointed_object(Frames *f)
{
    return level_object(f, value(cursor(f), F));
}

// The turn of obj to the placement direction, with its undo entry; the
// first event raises the changed mark before the entry goes to the scripts.
void turn(Frames *f, FrameObject *obj, bool changed_first)
{
    FrameObject *cur = cursor(f), *ed = editor(f), *e3 = editor3(f);
    const double j = value(ed, J);
    if (TileMap *map = tile_map(f))
        map->set_sublayer_int(0, to_int(val(cur, D)), to_int(val(cur, E)), to_int(j));
    set_value(last(f, TYPE_DATAVARS_55), F, val(obj, F));
    val(obj, F) = j;
    if (changed_first)
        set_value(e3, P, 1.0);
    const std::string *name = get_name_from_fixed(handle(obj));
    LuaObject::push_str("changedir");
    LuaObject::push_table_start();
    LuaObject::push_str(name != nullptr ? *name : std::string());
    for (Letter l : {D, E, I, F})
        LuaObject::push_int(val(obj, l));
    LuaObject::push_int(last_value(f, TYPE_DATAVARS_55, F));
    LuaObject::push_table_end();
    f->call_script("addundo_editor");
    if (!changed_first)
        set_value(e3, P, 1.0);
    set_value(e3, S, 1.0);
    f->start_loop(LOOP_UPDATEOBJDIR, 1);
}

void arrow_turn(Frames *f, int d)
{
    FrameObject *obj = nullptr;
    if (!in_editor_menu(f) || (obj = pointed_object(f)) == nullptr || !no_input_block(f) ||
        !is_key_pressed(ARROWS[d]) || tutorial(f) || !no_selection(f) ||
        !acts_once(f, TURN_WORD_KEYS + d))
        return;
    turn(f, obj, d == 0);
}

void stick_turn(Frames *f, int d)
{
    FrameObject *obj = nullptr;
    if (!in_editor_menu(f) || (obj = pointed_object(f)) == nullptr || !no_input_block(f) ||
        !stick_towards(f, d) || !no_pad_modifier(f) || !no_selection(f) || tutorial(f) ||
        !acts_once(f, TURN_WORD_STICK + d))
        return;
    turn(f, obj, false);
}

void close_undo_entry(Frames *f)
{
    set_value(editor3(f), S, 0.0);
    f->call_script("updateundo_editor");
}

// ---- Saving --------------------------------------------------------------------

// The full save, then the message that tells how it went.
void full_save_and_tell(Frames *f)
{
    f->start_loop(LOOP_HANDLEFULLSAVE, 1);
    tell_player(f, full_save_notice());
}

// The next full save captures the thumbnail first.
void with_thumbnail(Frames *f)
{
    set_value(last(f, TYPE_DATAGENERAL5_348), X, 0.0);
}

// ---- Layers --------------------------------------------------------------------

void choose_layer(Frames *f, int layer)
{
    FrameObject *ed = editor(f);
    set_value(editor3(f), J, layer);
    set_value(ed, H, 5.0);
    set_value(ed, I, layer);
    set_value(ed, B, 0.0);
    select_in(f, LAYER_BUTTONS, value(ed, I) + 1.0);
    set_value(cursor(f), G, 0.0);
}

void layer_event(Frames *f, int layer)
{
    if (!in_editor_menu(f) || !no_input_block(f))
        return;
    const bool by_key = is_key_pressed_once(KEY_1 + layer) && (layer < 2 || layer_count(f) > 2) &&
                        is_key_pressed(KEY_LCTRL) && !tutorial(f);
    const bool by_button = button(f, LAYER_BUTTONS[layer]) && (layer < 2 || layer_count(f) >= 3);
    if (by_key || by_button)
        choose_layer(f, layer);
}

void cycle_layer(Frames *f, Letter input, double step)
{
    FrameObject *ed = editor(f);
    if (!in_editor_menu(f) || !no_input_block(f) || value(controls(f), input) != 1.0 ||
        !no_cooldown(f))
        return;
    set_value(ed, I, std::fmod(value(ed, I) + step + 3.0, 3.0));
    set_value(ed, H, 5.0);
    set_value(ed, B, 0.0);
    set_value(editor3(f), J, value(ed, I));
    select_in(f, LAYER_BUTTONS, value(ed, I) + 1.0);
    set_value(cursor(f), G, 0.0);
}

// ---- Brushes -------------------------------------------------------------------

// The canvas's bar may hold a brush button of the palette's too: taken there
// it is the same brush, with the same layer, so E and the rings agree.
void brush_event(Frames *f, const char *name, int brush, const char *to_place)
{
    if (!(in_menu(f, "currobjlist") || in_editor_menu(f)) || !button(f, name) ||
        !no_cooldown(f))
        return;
    FrameObject *ed = editor(f);
    set_value(ed, H, 4.0);
    set_value(ed, B, brush);
    if (brush == 1 || brush == 4) {
        set_value(ed, I, brush == 1 ? 3.0 : 4.0);
        set_value(editor2(f), N, 0.0);
    } else {
        set_value(ed, I, value(editor3(f), J));
    }
    select_in(f, BRUSH_BUTTONS, value(ed, B) + 1.0);
    set_string(placer(f), A, to_place);
    f->start_loop(LOOP_UPDATECURSOR, 1);
}

bool brush_left(Frames *f, const char *name, double brush)
{
    return f->group_editor && string(placer(f), A) != name && in_editor_menu(f) &&
           value(editor(f), B) == brush;
}

// ---- Layer preview and fading ---------------------------------------------------

bool level_piece(const FrameObject *o)
{
    return alive(o) && has_alterables(o) && o->alterables->values[A] == 3.0;
}

bool off_layer(const FrameObject *o, double layer)
{
    return level_piece(o) && o->alterables->values[I] != layer;
}

bool any_off_layer(Frames *f, double layer)
{
    return first_in_qualifier(f, LEVEL_AND_BUTTONS, [&](FrameObject *o) {
               return off_layer(o, layer);
           }) != nullptr;
}

bool layer_button_hovered(Frames *f, const char *name)
{
    bool over = false;
    each(f, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *b) {
        over = over || (alive(b) && has_alterables(b) && str(b, A) == name && b->mouse_over());
    });
    return over;
}

// What a layer's preview answers this tick: the hovered layer button, Ctrl
// with the layer's digit, or the pad on that layer. The tests change nothing.
struct Preview {
    bool hover = false, key = false, pad = false;
    bool any() const { return hover || key || pad; }
};

Preview preview_of(Frames *f, int layer, const char *name)
{
    Preview p;
    if (!f->group_editor)
        return p;
    p.hover =
        layer_button_hovered(f, name) && in_editor_menu(f) && any_off_layer(f, layer);
    p.key = is_key_pressed(KEY_1 + layer) && is_key_pressed(KEY_LCTRL) && !tutorial(f) &&
            in_editor_menu(f) && any_off_layer(f, layer);
    // The walk for an off-layer object comes last: the pad is rarely held.
    p.pad = in_editor_menu(f) && value(editor(f), I) == layer &&
            value(controls2(f), F) != 0.0 && any_off_layer(f, layer);
    return p;
}

const char *const PREVIEW_BUTTONS[] = {"l1", "l2", "l3"};

void preview_layer(Frames *f, int layer)
{
    const char *name = PREVIEW_BUTTONS[layer];
    const Preview p = preview_of(f, layer, name);
    if (!p.any())
        return;
    // Only the hover narrows the layer buttons, to the hovered ones.
    each_alive_of_plainly(f, LEVEL_AND_BUTTONS, [&](FrameObject *o) {
        if (!off_layer(o, layer))
            return;
        if (o->type_id == TYPE_EDITOREDITORBUTTON_206 && !p.key && !p.pad &&
            !(str(o, A) == name && o->mouse_over()))
            return;
        hide(o);
    });
}

void make_opaque(FrameObject *o)
{
    if (level_piece(o))
        o->set_alpha(OPAQUE);
}

// The layer an off-layer fade applies to this tick, or -1.
int faded_layer(Frames *f)
{
    if (!in_editor_menu(f))
        return -1;
    const double layer = value(editor(f), I);
    for (int l = 0; l < 3; l++)
        if (layer == l)
            return l;
    return -1;
}

void fade_off(Frames *f, int layer)
{
    if (faded_layer(f) != layer)
        return;
    each_alive_of_plainly(f, LEVEL_AND_BUTTONS, [&](FrameObject *o) {
        if (off_layer(o, layer))
            o->set_alpha(FADED);
    });
}

void paths_styled(Frames *f, double style, int alpha)
{
    if (f->group_editor)
        each_holding(f, TYPE_PATH_213, M, style,
                     [&](FrameObject *p) { p->set_alpha(uint8_t(alpha)); });
}

bool fixed_kind(FrameObject *o, double kind)
{
    return has_alterables(o) && peek(o, C) == kind && peek(o, A) > 1.0;
}

// Turning one that faces right already would change nothing.
void face_right(FrameObject *o)
{
    if (!static_cast<Active *>(o)->faces(0))
        o->set_direction(0, true);
}

void fixed_direction(Frames *f, double kind)
{
    each_alive_of_plainly(f, LEVEL_OBJECTS, [&](FrameObject *o) {
        if (fixed_kind(o, kind))
            face_right(o);
    });
}

bool second_fixed_kind_applies(Frames *f)
{
    return f->group_editor && menu(f) != "objectedit";
}

} // namespace

// ---- Tool indicators -------------------------------------------------------------

void Frames::event_func_2201()
{
    if (group_editor && value(editor2(this), N) == 0.0 && placer(this) != nullptr &&
        string(placer(this), A).empty())
        each(this, TYPE_EDITORTOOLINDICATOR_355,
             [](FrameObject *o) { static_cast<Active *>(o)->force_frame(7); });
}

void Frames::event_func_2202()
{
    if (group_editor && value(editor4(this), W) == 1.0 &&
        last_value(this, TYPE_DATAGENERAL5_348, O) == 0.0)
        each(this, TYPE_EDITORTOOLINDICATOR_355, hide);
}

void Frames::event_func_2203()
{
    if (!group_editor || !keyboard_mode(this) || general(this) == nullptr ||
        string(general(this), F) == "n")
        return;
    FrameObject *chosen = nullptr;
    each(this, TYPE_EDITORTOOLINDICATOR_355, [&](FrameObject *o) {
        if (chosen == nullptr && alive(o) && visible(o) &&
            static_cast<Active *>(o)->get_frame() != 6)
            chosen = o;
    });
    auto *extension = static_cast<TuvoObject *>(last(this, TYPE_TUVOEXTENSION_318));
    if (chosen == nullptr || extension == nullptr)
        return;
    const std::string &text = string(chosen, D);
    const double w = extension->tuvo.GetTextWidth(text, 12);
    extension->tuvo.DrawCenterText(text, 12, to_int(frame_x(chosen) - 0.5 * w - 16.0),
                                   frame_y(chosen));
}

// ---- Placement direction ---------------------------------------------------------

void Frames::event_func_2204() { arrow_direction(this, 0); }
void Frames::event_func_2205() { arrow_direction(this, 1); }
void Frames::event_func_2206() { arrow_direction(this, 2); }
void Frames::event_func_2207() { arrow_direction(this, 3); }
void Frames::event_func_2208() { arrow_thumbnail(this, 0); }
void Frames::event_func_2209() { arrow_thumbnail(this, 1); }
void Frames::event_func_2210() { arrow_thumbnail(this, 2); }
void Frames::event_func_2211() { arrow_thumbnail(this, 3); }
void Frames::event_func_2212() { arrow_turn(this, 0); }
void Frames::event_func_2213() { arrow_turn(this, 1); }
void Frames::event_func_2214() { arrow_turn(this, 2); }
void Frames::event_func_2215() { arrow_turn(this, 3); }
void Frames::event_func_2216() { stick_direction(this, 0); }
void Frames::event_func_2217() { stick_direction(this, 1); }
void Frames::event_func_2218() { stick_direction(this, 2); }
void Frames::event_func_2219() { stick_direction(this, 3); }
void Frames::event_func_2220() { stick_thumbnail(this, 0); }
void Frames::event_func_2221() { stick_thumbnail(this, 1); }
void Frames::event_func_2222() { stick_thumbnail(this, 2); }
void Frames::event_func_2223() { stick_thumbnail(this, 3); }
void Frames::event_func_2224() { stick_turn(this, 0); }
void Frames::event_func_2225() { stick_turn(this, 1); }
void Frames::event_func_2226() { stick_turn(this, 2); }
void Frames::event_func_2227() { stick_turn(this, 3); }
void Frames::event_func_2228() { palette_direction(this, 0); }
void Frames::event_func_2229() { palette_direction(this, 1); }
void Frames::event_func_2230() { palette_direction(this, 2); }
void Frames::event_func_2231() { palette_direction(this, 3); }

// ---- Closing undo entries --------------------------------------------------------

void Frames::event_func_2232()
{
    if (value(controls2(this), B) == 0.0 && in_editor_menu(this) &&
        value(editor(this), B) != 2.0 && value(editor3(this), S) == 1.0)
        close_undo_entry(this);
}

void Frames::event_func_2233()
{
    if (group_editor && menu(this) != "editor" && value(general(this), C) == 5.0 &&
        value(editor3(this), S) == 1.0)
        close_undo_entry(this);
}

// ---- Saving ----------------------------------------------------------------------

void Frames::event_func_2237()
{
    if (!in_editor_menu(this))
        return;
    const bool pressed = is_key_pressed_once(KEY_S) && is_key_pressed(KEY_LCTRL);
    // Pressed during long work, the save waits for it (and for the keys
    // pressed before it) to end.
    if (editor_work != 0 || (pressed && waiting_key() != 0)) {
        if (pressed)
            keep_waiting_key('s');
        return;
    }
    const bool waited = waiting_key() == 's' && no_cooldown(this);
    if (waited)
        take_waiting_key();
    const bool by_key = no_input_block(this) && (pressed || waited) && no_cooldown(this) &&
                        !tutorial(this);
    const bool by_button = !by_key && no_input_block(this) && no_cooldown(this) &&
                           button(this, "save");
    const bool by_pad = !by_key && !by_button && no_cooldown(this) && no_input_block(this) &&
                        last_value(this, TYPE_DATACONTROLSEDITOR3_363, H) == 1.0;
    if (!by_key && !by_button && !by_pad)
        return;
    with_thumbnail(this);
    set_value(editor(this), H, 5.0);
    full_save_and_tell(this);
    set_value(editor2(this), H, 1.0);
    set_value(last(this, TYPE_DATA3D_366), K, 50.0);
}

void Frames::event_func_2238()
{
    FrameObject *e3 = editor3(this);
    if (group_editor && value(e3, Y) > 0.0)
        val(e3, Y) -= 1.0;
}

// A save falling due outside the edited level saves nothing but still lets
// the menus take presses again.
void Frames::event_func_2239()
{
    if (!group_editor || value(editor3(this), Y) != 1.0)
        return;
    if (value(general(this), C) == 5.0) {
        with_thumbnail(this);
        full_save_and_tell(this);
    }
    set_value(general(this), S, 0.0);
}

// ---- Tile layers -----------------------------------------------------------------

void Frames::event_func_2240() { layer_event(this, 0); }
void Frames::event_func_2241() { layer_event(this, 1); }
void Frames::event_func_2242() { layer_event(this, 2); }
void Frames::event_func_2243() { cycle_layer(this, Y, 1.0); }
void Frames::event_func_2244() { cycle_layer(this, Z, -1.0); }

void Frames::event_func_2245()
{
    FrameObject *ed = editor(this);
    if (!in_editor_menu(this) || value(ed, I) != 2.0 || layer_count(this) > 2)
        return;
    set_value(ed, H, 5.0);
    set_value(ed, I, 1.0);
    set_value(ed, B, 0.0);
    set_value(editor3(this), J, 1.0);
    select_in(this, LAYER_BUTTONS, value(ed, I) + 1.0);
}

void Frames::event_func_2246()
{
    TileMap *map = tile_map(this);
    if (group_editor && map != nullptr)
        map->set_current_layer(to_int(value(editor(this), I)));
}

// ---- Brushes ---------------------------------------------------------------------

void Frames::event_func_2247() { brush_event(this, "brush_normal", 0, ""); }
void Frames::event_func_2248() { brush_event(this, "brush_level", 1, "level"); }
void Frames::event_func_2249() { brush_event(this, "brush_path", 3, "path"); }
void Frames::event_func_2250() { brush_event(this, "brush_special", 4, "specialobject"); }

void Frames::event_func_2251()
{
    if (FrameObject *cur = cursor(this); group_editor && cur != nullptr)
        cur->set_direction(0, true);
}

void Frames::event_func_2252()
{
    if (FrameObject *cur = cursor(this); in_editor_menu(this) && cur != nullptr)
        cur->set_direction(to_int(value(editor(this), B)), true);
}

void Frames::event_func_2253()
{
    if (brush_left(this, "level", 1.0)) {
        set_value(editor(this), B, 0.0);
        set_value(editor(this), I, value(editor3(this), J));
    }
}

void Frames::event_func_2254()
{
    if (brush_left(this, "path", 3.0))
        set_value(editor(this), B, 0.0);
}

void Frames::event_func_2255()
{
    if (!brush_left(this, "specialobject", 4.0))
        return;
    set_value(editor(this), B, 0.0);
    set_value(editor(this), I, value(editor3(this), J));
    start_loop(LOOP_UPDATECURSOR, 1);
    select_in(this, BRUSH_BUTTONS, value(editor(this), B) + 1.0);
}

void Frames::event_func_2256()
{
    FrameObject *p = placer(this);
    if (!group_editor || p == nullptr || string(p, A) != "level" || !in_editor_menu(this) ||
        value(editor(this), B) != 0.0)
        return;
    FrameObject *found = first_in_qualifier(this, LEVEL_OBJECTS, [&](FrameObject *o) {
        return has_alterables(o) && peek(o, A) == 2.0 && peek(o, D) == peek(p, D) &&
               peek(o, E) == peek(p, E);
    });
    if (found != nullptr)
        set_string(p, A, std::string(str(found, C)));
}

// ---- Path set-up, parked markers, the canvas shown -----------------------------

void Frames::event_func_2257()
{
    if (!in_menu(this, "currobjlist") || !button(this, "brush_pathsetup") || !no_cooldown(this))
        return;
    each(this, TYPE_EDITORSELECTOR_209, hide);
    set_value(editor(this), H, 5.0);
    each(this, TYPE_PAUSEMENUBACKGROUND_125, [](FrameObject *o) {
        show(o);
        o->set_global_position(0, 0);
    });
    set_value(editor(this), M, 0.0);
    LuaObject::push_str("setpath");
    LuaObject::push_int(0);
    call_script("submenu");
}

void Frames::event_func_2258()
{
    if (!group_editor)
        return;
    const int away = to_int(-last_value(this, TYPE_DATAGENERAL_1, J));
    each_alive(
        this, TYPE_EDITORSELECTOR_209,
        [](FrameObject *o) { return val(o, D) == 0.0 && val(o, E) == 0.0; },
        [&](FrameObject *o) {
            o->set_x(away);
            o->set_y(away);
            val(o, D) = -1.0;
            val(o, E) = -1.0;
        });
}

void Frames::event_func_2259()
{
    if (group_editor)
        each_alive(
            this, TYPE_EDITORSELECTOR_209,
            [](FrameObject *o) { return val(o, D) <= 0.0 && val(o, E) <= 0.0; }, hide);
}

void Frames::event_func_2260()
{
    if (in_editor_menu(this))
        each_alive_of_plainly(this, LEVEL_AND_BUTTONS, show);
}

// ---- Layer preview and fading ----------------------------------------------------

void Frames::event_func_2261() { preview_layer(this, 0); }
void Frames::event_func_2262() { preview_layer(this, 1); }
void Frames::event_func_2263() { preview_layer(this, 2); }

void Frames::event_func_2264()
{
    if (in_editor_menu(this))
        each_alive_of_plainly(this, LEVEL_AND_BUTTONS, make_opaque);
}

void Frames::event_func_2265() { fade_off(this, 0); }
void Frames::event_func_2266() { fade_off(this, 1); }
void Frames::event_func_2267() { fade_off(this, 2); }

// Outside the editor's canvas none of the eight acts. The previews' tests
// read no visibility, so they may come before the showing; with no layer
// previewed, showing, making opaque and fading are one object's business
// each and go in one walk.
void runs::layer_looks(Frames *f)
{
    if (!in_editor_menu(f))
        return;
    for (int layer = 0; layer < 3; layer++)
        if (preview_of(f, layer, PREVIEW_BUTTONS[layer]).any()) {
            f->event_func_2260();
            f->event_func_2261();
            f->event_func_2262();
            f->event_func_2263();
            f->event_func_2264();
            f->event_func_2265();
            f->event_func_2266();
            f->event_func_2267();
            return;
        }
    // The walk reads the objects' kind and layer (A, I), visibility,
    // flashing and alpha, all counted: a list as it left it, under the same
    // fade, is only selected.
    const int faded = faded_layer(f);
    static LevelWalk walk(true);
    walk.start(f, double(faded), 0.0, 0.0, nullptr);
    const QualifierList &group = f->qualifiers[LEVEL_AND_BUTTONS];
    for (int n = 0; n < group.count; n++) {
        ObjectList &list = *group.lists[n];
        if (walk.unchanged(int(&list - f->instances))) {
            select_whole_by_place(list);
            continue;
        }
        each_alive_plainly(list, [&](FrameObject *o) {
            show(o);
            if (level_piece(o))
                o->set_alpha(faded >= 0 && off_layer(o, faded) ? FADED : OPAQUE);
        });
    }
}

// ---- Path opacity and fixed directions -------------------------------------------

void Frames::event_func_2286() { paths_styled(this, 0.0, PATH_FAINT); }
void Frames::event_func_2287() { paths_styled(this, 1.0, OPAQUE); }

void Frames::event_func_2288()
{
    if (in_editor_menu(this)) {
        set_value(editor(this), K, 0.0);
        set_value(editor(this), L, 0.0);
    }
}

void Frames::event_func_2289()
{
    if (group_editor)
        fixed_direction(this, -1.0);
}

void Frames::event_func_2290()
{
    if (second_fixed_kind_applies(this))
        fixed_direction(this, 4.0);
}

// Turning an object changes no object's kind, so the first walk can tell
// which lists the second would act on; the others it leaves as the second
// walk would, all selected. The walks keep each list's objects of the two
// kinds: a list as it was is selected whole as the walks leave it and only
// those objects are turned.
namespace
{
// Whether a kept list of one type's objects of a fixed kind all faced right
// when last turned, turning none: while no turn of the type's objects
// (watched_changes.turns) came since, turning them again changes nothing
// and is left out.
struct Settled {
    bool all_facing = false;
    uint64_t turns = 0;
};

void face_all_right(const std::vector<FrameObject *> &objects, int type, Settled &s)
{
    if (s.all_facing && s.turns == watched_changes.turns[type])
        return;
    bool turned = false;
    for (FrameObject *o : objects)
        if (!static_cast<Active *>(o)->faces(0)) {
            o->set_direction(0, true);
            turned = true;
        }
    s.all_facing = !turned;
    s.turns = watched_changes.turns[type];
}
} // namespace

void runs::fixed_directions(Frames *f)
{
    if (!f->group_editor)
        return;
    const bool second = second_fixed_kind_applies(f);
    static LevelWalk walk;
    static std::vector<FrameObject *> first_kind[MAX_OBJECT_ID], second_kind[MAX_OBJECT_ID];
    static Settled first_settled[MAX_OBJECT_ID], second_settled[MAX_OBJECT_ID];
    walk.start(f, 0.0, 0.0, 0.0, nullptr);
    std::bitset<MAX_OBJECT_ID> again;
    const QualifierList &group = f->qualifiers[LEVEL_OBJECTS];
    for (int n = 0; n < group.count; n++) {
        ObjectList &list = *group.lists[n];
        const size_t type = size_t(&list - f->instances);
        if (walk.unchanged(int(type))) {
            select_whole_by_place(list);
            face_all_right(first_kind[type], int(type), first_settled[type]);
        } else {
            first_kind[type].clear();
            second_kind[type].clear();
            first_settled[type] = Settled();
            second_settled[type] = Settled();
            each_alive_plainly(list, [&](FrameObject *o) {
                if (fixed_kind(o, -1.0)) {
                    face_right(o);
                    first_kind[type].push_back(o);
                } else if (fixed_kind(o, 4.0)) {
                    second_kind[type].push_back(o);
                }
            });
        }
        again[type] = second && !second_kind[type].empty();
    }
    // The second walk's lists are selected whole already.
    for (int n = 0; n < group.count && again.any(); n++) {
        const size_t type = size_t(group.lists[n] - f->instances);
        if (again[type])
            face_all_right(second_kind[type], int(type), second_settled[type]);
    }
}
