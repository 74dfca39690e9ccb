// Written by hand: a world map in the editor. The add-level menu edits one
// level icon (its two palette cells, stepped with the direction inputs, and
// its marker, kept in step with the menu's preview); the markers and icons
// are drawn by state; the world's custom icons are loaded into the marker
// type; the path menu copies its choices into the edited path; the level
// choice slides its highlight to the chosen button and names its level.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/editor/editor.h"
#include "game/editor/pictures.h"
#include "objects/ini.h"
#include "stringcommon.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

const BaseColor OPAQUE_BLACK(0, 0, 0, 255);
// Keys for acts_once, one for event_func_2459 and one for event_func_2461. They must differ so
// that one event's single run does not count as the other's.
constexpr int WORD_PREVIEW_MARKER = 18, WORD_MENU_SETUP = 19;
// The direction that holds the custom pictures. A marker's C of -1 leads here, because
// event_func_2462 masks it with 31 and -1 & 31 is 31.
constexpr int ICON_DIRECTION = 31;

// Includes the editor group test, so a caller that checks the menu needs no group check of its
// own.
bool menu_is(Frames *f, const char *name)
{
    return f->group_editor && menu(f) == name;
}

FrameObject *vars(Frames *f)
{
    return last(f, TYPE_DATAVARS_55);
}

// M of the editor data is the handle of whatever is being edited: a level icon here, a path in
// event_func_2474. The type check gives null when M refers to the other kind, so callers test for
// null before writing.
FrameObject *edited_icon(Frames *f)
{
    return owner_of_type(value(editor(f), M), TYPE_LEVEL_85);
}

FrameObject *menu_controls(Frames *f)
{
    return last(f, TYPE_DATACONTROLS_202);
}

// A of 0 marks the menu's preview among the markers. The has_alterables test comes before val so
// that A is read only from an instance that has values.
bool is_preview(FrameObject *o)
{
    return alive(o) && has_alterables(o) && val(o, A) == 0.0;
}

FrameObject *first_preview(Frames *f)
{
    FrameObject *found = nullptr;
    each(f, TYPE_EDITORLEVELNUM_152, [&](FrameObject *o) {
        // The walk has no early exit, so the null test is what keeps the first match rather than
        // the last.
        if (found == nullptr && is_preview(o))
            found = o;
    });
    return found;
}

template <class Act> void each_preview(Frames *f, Act act)
{
    each_alive(
        f, TYPE_EDITORLEVELNUM_152, [](FrameObject *o) { return val(o, A) == 0.0; }, act);
}

void set_alpha(FrameObject *o, int alpha)
{
    o->set_alpha(uint8_t(alpha));
}

void click(Frames *f)
{
    play_variant(f, "click_", 5);
}

// Pushes one table argument. Arguments reach the script in push order, so anything that follows
// the table is pushed after this call and before call_script.
void push_names(std::initializer_list<const char *> names)
{
    LuaObject::push_table_start();
    for (const char *n : names)
        LuaObject::push_str(n);
    LuaObject::push_table_end();
}

// The position counts from 1 over the two names. disarm passes 3, which is past both.
void mark_colour_button(Frames *f, double position)
{
    push_names({"setcolour", "setclearcolour"});
    LuaObject::push_int(position);
    f->call_script("makeselection");
}

// "column,row" with the numbers as the game writes them.
std::string cell_text(FrameObject *p)
{
    return fast_dtoa(value(p, D)) + "," + fast_dtoa(value(p, E));
}

// A picker's middle on its cell of the selector, cells of the editor's size.
void place_picker(Frames *f, FrameObject *p, FrameObject *selector)
{
    // Cells count from 0 and the added half cell centres the picker. With cells of 24 and a
    // selector whose left edge is at 100, column 2 lands at 2 * 24 + 100 + 12 = 160.
    const double cell = last_value(f, TYPE_DATAGENERAL_1, J);
    const double left = selector->get_box_index(0), top = selector->get_box_index(1);
    p->set_x(to_int(value(p, D) * cell + left + cell * 0.5));
    p->set_y(to_int(value(p, E) * cell + top + cell * 0.5));
}

FrameObject *addlevel_selector(Frames *f)
{
    FrameObject *found = nullptr;
    each_alive(
        f, TYPE_EDITORCOLOURSELECTOR_334, [](FrameObject *s) { return str(s, B) == "addlevel"; },
        [&](FrameObject *s) {
            if (found == nullptr)
                found = s;
        });
    return found;
}

// Events 2451 to 2458: the armed picker steps one cell along an axis and
// the icon takes both pickers' cells.
void step_picker(Frames *f, const char *button, bool input, int picker_type, Letter axis,
                 double step)
{
    // C of editor2 names the armed button and W of 1 says it is armed. H must be 0, and a step
    // sets it to 10, so a held direction cannot step again until H is back at 0.
    FrameObject *icon = edited_icon(f);
    if (!menu_is(f, "addlevel") || string(editor2(f), C) != button ||
        value(editor(f), H) != 0.0 || !input || value(editor2(f), W) != 1.0 || icon == nullptr)
        return;
    FrameObject *selector = addlevel_selector(f);
    if (selector == nullptr)
        return;
    set_value(editor(f), H, 10.0);
    // The selector's A is the last column and its B the last row, both inclusive.
    const double bound = val(selector, axis == D ? A : B);
    each(f, picker_type, [&](FrameObject *p) {
        if (!alive(p))
            return;
        // Keeps the cell within 0 and the bound. With a bound of 6, a step of +1 from 6 stays at 6
        // and a step of -1 from 0 stays at 0.
        set_value(p, axis, std::min(bound, std::max(0.0, value(p, axis) + step)));
        place_picker(f, p, selector);
        p->move_front();
    });
    // Both pickers are read whichever one moved, since the icon stores both cells. Its tint comes
    // from the first picker alone, so stepping the clear colour leaves the tint as it was.
    FrameObject *colour = last(f, TYPE_EDITORPALETTEPICKER_208);
    FrameObject *clear = last(f, TYPE_EDITORPALETTEPICKER2_268);
    icon->set_blend_color(
        palette_colour(f, to_int(value(colour, D)), to_int(value(colour, E))));
    // These texts are what lasts: event_func_2465 wipes the pickers' cells and event_func_2466
    // reads them back from J and I. A step not written here would be lost.
    set_string(icon, J, cell_text(colour));
    set_string(icon, I, cell_text(clear));
    click(f);
}

void disarm(Frames *f, const char *button)
{
    FrameObject *ctl = menu_controls(f);
    if (!menu_is(f, "addlevel") || string(editor2(f), C) != button ||
        value(editor(f), H) != 0.0 || value(editor2(f), W) != 1.0 ||
        !(value(ctl, I) == 1.0 || value(ctl, F) == 1.0))
        return;
    set_value(editor(f), H, 5.0);
    set_value(editor2(f), W, 0.0);
    mark_colour_button(f, 3.0);
    click(f);
}

bool pressed_return(Frames *f)
{
    bool found = false;
    each(f, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *b) {
        found = found || (alive(b) && has_alterables(b) && str(b, A) == "return" &&
                          val(b, O) == 1.0);
    });
    return found;
}

// Reads a cell text into a picker and shows it.
void picker_from(Frames *f, FrameObject *p, const std::string &cell)
{
    // Elements count from 1, so "3,5" gives column 3 and row 5. Without a parser the picker is not
    // shown and stays as event_func_2465 left it.
    StringParser *parser = comma_parser(f);
    if (parser == nullptr || p == nullptr)
        return;
    parser->set(cell);
    auto number = [&](int n) {
        const std::string &t = parser->get_element(n);
        return fast_atof(t.data(), t.data() + t.size());
    };
    set_value(p, D, number(1));
    set_value(p, E, number(2));
    show(p);
}

// The edited path's last values, so the path menu opened on a path starts
// from that path's own.
struct PathOpen {
    // The handle and the update count of the last run of event_func_2474. Starting at -2 makes the
    // first run count as an opening, since -2 + 1 is no running count.
    double path = 0;
    int tick = -2;
} path_open;

} // namespace

// ---- the add-level menu ----------------------------------------------------------

void Frames::event_func_2442()
{
    if (menu_is(this, "addlevel"))
        each(this, TYPE_INTROSELECTOR_193, show);
}

void Frames::event_func_2449()
{
    disarm(this, "setcolour");
}
void Frames::event_func_2450()
{
    disarm(this, "setclearcolour");
}

void Frames::event_func_2451()
{
    // In the eight step events, B of the controls drives columns and C rows, and the sign of the
    // input is the sign of the step. On a diagonal input the first event to run sets H to 10, so
    // the other axis is refused.
    step_picker(this, "setcolour", value(menu_controls(this), B) > 0.0,
                TYPE_EDITORPALETTEPICKER_208, D, 1.0);
}
void Frames::event_func_2452()
{
    step_picker(this, "setcolour", value(menu_controls(this), B) < 0.0,
                TYPE_EDITORPALETTEPICKER_208, D, -1.0);
}
void Frames::event_func_2453()
{
    step_picker(this, "setcolour", value(menu_controls(this), C) < 0.0,
                TYPE_EDITORPALETTEPICKER_208, E, -1.0);
}
void Frames::event_func_2454()
{
    step_picker(this, "setcolour", value(menu_controls(this), C) > 0.0,
                TYPE_EDITORPALETTEPICKER_208, E, 1.0);
}
void Frames::event_func_2455()
{
    // The same four steps for the clear colour's picker, taken only while "setclearcolour" is the
    // armed button.
    step_picker(this, "setclearcolour", value(menu_controls(this), B) > 0.0,
                TYPE_EDITORPALETTEPICKER2_268, D, 1.0);
}
void Frames::event_func_2456()
{
    step_picker(this, "setclearcolour", value(menu_controls(this), B) < 0.0,
                TYPE_EDITORPALETTEPICKER2_268, D, -1.0);
}
void Frames::event_func_2457()
{
    step_picker(this, "setclearcolour", value(menu_controls(this), C) < 0.0,
                TYPE_EDITORPALETTEPICKER2_268, E, -1.0);
}
void Frames::event_func_2458()
{
    step_picker(this, "setclearcolour", value(menu_controls(this), C) > 0.0,
                TYPE_EDITORPALETTEPICKER2_268, E, 1.0);
}

void Frames::event_func_2459()
{
    // Loads the icon's marker into the preview. It has to come before event_func_2470 copies the
    // other way, or the preview's old values would overwrite the icon's. acts_once is tested last,
    // so the single run is not spent while the icon or the preview is still absent.
    FrameObject *icon = edited_icon(this);
    if (!menu_is(this, "addlevel") || first_preview(this) == nullptr || icon == nullptr ||
        !acts_once(this, WORD_PREVIEW_MARKER))
        return;
    each_preview(this, [&](FrameObject *p) {
        set_value(p, B, value(icon, M));
        set_value(p, C, value(icon, N));
    });
}

void Frames::event_func_2460()
{
    if (!menu_is(this, "addlevel"))
        return;
    each_preview(this, [](FrameObject *p) {
        // A C of -2 means the icon has no marker, so there is nothing to preview.
        if (val(p, C) == -2.0)
            hide(p);
    });
}

void Frames::event_func_2461()
{
    if (!menu_is(this, "addlevel") || first_preview(this) == nullptr ||
        !acts_once(this, WORD_MENU_SETUP))
        return;
    set_value(editor3(this), P, 1.0);
    if (FrameObject *cur = cursor(this))
        hide(cur);
    set_value(editor(this), A, 0.0);
    each(this, TYPE_PAUSEMENUBACKGROUND_125, [](FrameObject *o) {
        show(o);
        o->set_global_position(0, 0);
    });
    // This also shows a preview whose C is -2. event_func_2460 has no once-only guard, so it hides
    // that one again whenever it runs.
    each_preview(this, show);
}

// ---- markers ---------------------------------------------------------------------

void Frames::event_func_2462()
{
    if (!group_editor)
        return;
    // B picks the frame and C the direction. The mask keeps negative styles within 0 to 31: -1
    // becomes 31, the custom pictures, and -2 becomes 30.
    auto draw_number = [](FrameObject *o) {
        if (!has_alterables(o))
            return;
        Active *a = static_cast<Active *>(o);
        a->force_frame(to_int(val(o, B)));
        a->set_direction(to_int(val(o, C)) & 31, true);
    };
    each(this, TYPE_EDITORLEVELNUM_152, draw_number);
    // Everything goes back to full opacity first, and the events that follow dim what needs it.
    // Run after them, this would undo their dimming.
    each(this, TYPE_LEVEL_85, [](FrameObject *o) { set_alpha(o, 255); });
    each(this, TYPE_EDITORLEVELNUM_152, [](FrameObject *o) { set_alpha(o, 255); });
    each(this, TYPE_EDITORNUMBER_338, [&](FrameObject *o) {
        draw_number(o);
        set_alpha(o, 255);
    });
}

void Frames::event_func_2463()
{
    if (!group_editor)
        return;
    // Flag 1 marks the icons that loop_removeicons_0 destroys, and those are never dimmed here.
    // The other markers with E at 0 go down to 55.
    each(this, TYPE_EDITORLEVELNUM_152, [](FrameObject *o) {
        if (has_alterables(o) && !flag(o, 1) && val(o, E) == 0.0)
            set_alpha(o, 55);
    });
}

void Frames::event_func_2464()
{
    if (!group_editor)
        return;
    // The weaker dimming, for markers with E at 1. A of 0, the preview, and A of -1 are left at
    // full opacity.
    each(this, TYPE_EDITORLEVELNUM_152, [](FrameObject *o) {
        if (has_alterables(o) && !flag(o, 1) && val(o, E) == 1.0 && val(o, A) != -1.0 &&
            val(o, A) != 0.0)
            set_alpha(o, 155);
    });
}

// ---- the add-level menu, after the markers ------------------------------------------

void Frames::event_func_2465()
{
    if (!menu_is(this, "addlevel") || edited_icon(this) == nullptr)
        return;
    // Runs on each pass, not just on opening, so the pickers are rebuilt from the icon every time.
    // If the icon has no colour text, event_func_2466 does nothing and they stay hidden at -1.
    for (int type : {TYPE_EDITORPALETTEPICKER_208, TYPE_EDITORPALETTEPICKER2_268})
        each(this, type, [](FrameObject *p) {
            hide(p);
            set_value(p, D, -1.0);
            set_value(p, E, -1.0);
        });
}

void Frames::event_func_2466()
{
    FrameObject *icon = edited_icon(this);
    if (!menu_is(this, "addlevel") || icon == nullptr || str(icon, J).empty())
        return;
    const std::string colour = str(icon, J), clear = str(icon, I);
    each(this, TYPE_EDITORPALETTEPICKER_208,
         [&](FrameObject *p) { picker_from(this, p, colour); });
    each(this, TYPE_EDITORPALETTEPICKER2_268,
         [&](FrameObject *p) { picker_from(this, p, clear); });
}

void Frames::event_func_2467()
{
    if (!menu_is(this, "addlevel"))
        return;
    FrameObject *selector = last(this, TYPE_EDITORCOLOURSELECTOR_334);
    // Falls back to the default object so that place_picker always has a box to measure from. It
    // needs the cells event_func_2466 has just read, so it must run after it.
    if (selector == nullptr)
        selector = &default_active;
    for (int type : {TYPE_EDITORPALETTEPICKER_208, TYPE_EDITORPALETTEPICKER2_268})
        each(this, type, [&](FrameObject *p) { place_picker(this, p, selector); });
}

void Frames::event_func_2468()
{
    // Leaving the icon list by "return" keeps the preview's present style, unlike event_func_2469,
    // which takes a new picture.
    FrameObject *preview = first_preview(this);
    if (!menu_is(this, "icons") || !pressed_return(this) || preview == nullptr)
        return;
    each_preview(this, show);
    const double style = val(preview, C);
    set_value(vars(this), K, style);
    set_value(editor(this), H, 5.0);
    each(this, TYPE_EDITORCOLOURSELECTOR_334, show);
    call_script("closemenu");
    push_names({"l1", "l2", "l3", "l4", "l5"});
    // Turns the style into a position from 1 to 5 in the names above: -2 gives 1, styles 0, 1 and
    // 2 give 2, 3 and 4, and -1, the custom picture, gives 5.
    LuaObject::push_int(style == -2.0 ? 1.0 : style == -1.0 ? 5.0 : style + 2.0);
    call_script("makeselection");
    start_loop(LOOP_REMOVEICONS, 1);
}

void Frames::event_func_2469()
{
    if (!menu_is(this, "icons") || first_preview(this) == nullptr)
        return;
    // The pressed buttons are gathered before any preview changes, and an empty list ends the
    // event, which also keeps the modulo below from dividing by zero.
    std::vector<FrameObject *> pressed;
    each(this, TYPE_EDITORSPRITEBUTTON_215, [&](FrameObject *b) {
        if (alive(b) && has_alterables(b) && val(b, O) == 1.0)
            pressed.push_back(b);
    });
    if (pressed.empty())
        return;
    size_t n = 0;
    each_preview(this, [&](FrameObject *p) {
        // Previews pair with the pressed buttons in walk order and wrap around, so with one button
        // pressed every preview takes its picture. B is the picture's slot, and C of -1 selects
        // the custom direction.
        set_value(p, B, val(pressed[n++ % pressed.size()], B));
        set_value(p, C, -1.0);
        show(p);
    });
    start_loop(LOOP_REMOVEICONS, 1);
    call_script("closemenu");
    set_value(editor(this), H, 5.0);
    each(this, TYPE_EDITORCOLOURSELECTOR_334, show);
}

void Frames::event_func_2470()
{
    // The way back from event_func_2459: the icon follows the preview. It checks only the editor
    // group and not the menu, so it works for as long as both objects exist, including while the
    // icon list is open.
    FrameObject *icon = edited_icon(this), *preview = first_preview(this);
    if (!group_editor || icon == nullptr || preview == nullptr)
        return;
    set_value(icon, N, val(preview, C));
    set_value(icon, M, val(preview, B));
}

void Frames::event_func_2471()
{
    if (!group_editor)
        return;
    // Dims icons whose L is 0. It relies on event_func_2462 having restored full opacity earlier,
    // since nothing here raises it again.
    each(this, TYPE_LEVEL_85, [](FrameObject *o) {
        if (has_alterables(o) && val(o, L) == 0.0)
            set_alpha(o, 135);
    });
}

// ---- custom icons ----------------------------------------------------------------

void Frames::loop_iconchanges_0()
{
    INI *ini = last<INI>(this, TYPE_INILEVELS_159);
    FrameObject *v = vars(this);
    if (ini == nullptr)
        return;
    // The loop index is both the record number in the level file and the frame the picture is
    // loaded into. Slot 3 reads "3root" and "3file" and fills frame 3, which a marker shows when
    // its B is 3.
    const int slot = fast_loops[LOOP_ICONCHANGES].index;
    const std::string i = fast_itoa(slot);
    const int root = ini->get_value_int("icons", i + "root");
    // The prefix stays from the slot before for any other root.
    if (root == 0)
        set_string(v, B, "Worlds\\" + string(general(this), B) + "\\");
    else if (root == 1)
        set_string(v, B, std::string());
    const std::string file = ini->get_string("icons", i + "file");
    std::string path;
    bool found = false;
    // A slot without a file gets the stock picture, so its frame does not keep one from an earlier
    // load.
    if (file.empty()) {
        path = "./Data\\Sprites\\icon.png";
        found = true;
    } else {
        // An empty prefix means the shared sprite folder, any other the world's own. When no
        // picture is found the frame keeps what it had.
        found = sprite_picture(this,
                               string(v, B).empty() ? SpriteFolder::SHARED : SpriteFolder::WORLD,
                               file, path, "iconchanges");
    }
    if (found)
        each(this, TYPE_EDITORLEVELNUM_152, [&](FrameObject *o) {
            static_cast<Active *>(o)->load(path, 0, ICON_DIRECTION, slot, Active::CENTRE,
                                           Active::CENTRE, Active::CENTRE, Active::CENTRE,
                                           OPAQUE_BLACK);
        });
    // Only slots that name a file are reported to the script. The report is made even when the
    // picture was not found.
    if (file.empty())
        return;
    LuaObject::push_str("Editor_levelnum");
    LuaObject::push_table_start();
    LuaObject::push_int(slot);
    LuaObject::push_str(file);
    LuaObject::push_str(ini->get_string("icons", i + "root"));
    LuaObject::push_table_end();
    call_script("savechange");
}

void Frames::loop_removeicons_0()
{
    if (!group_editor)
        return;
    // Destroys only the markers with flag 1, so the preview and the level icons' own markers
    // survive if they lack it.
    each(this, TYPE_EDITORLEVELNUM_152, [](FrameObject *o) {
        if (alive(o) && flag(o, 1))
            o->destroy();
    });
}

// ---- the path menu ----------------------------------------------------------------

void Frames::event_func_2472()
{
    if (!menu_is(this, "setpath"))
        return;
    each(this, TYPE_EDITORBACKGROUND_196, show);
    FrameObject *tl = last(this, TYPE_GAMETOPLEFT_239), *gen = general(this);
    const double left = tl != nullptr ? frame_x(tl) : 0.0, top = tl != nullptr ? frame_y(tl) : 0.0;
    const double j = value(gen, J), k = value(gen, K), m = value(gen, M);
    // The anchor sits a quarter of the way across the level less one cell, and four tenths down.
    // With cells of 24, a level of 26 by 20 and a corner at 0,0, that is 156 - 24 = 132 and 192.
    each(this, TYPE_EDITORTOPLEFT_214, [&](FrameObject *a) {
        a->set_x(to_int(left + k * j * 0.25 - j));
        a->set_y(to_int(top + m * j * 0.4));
    });
    if (FrameObject *cur = cursor(this))
        hide(cur);
}

void Frames::event_func_2473()
{
    if (!menu_is(this, "setpath"))
        return;
    const double x = value(editor(this), X);
    // The text B picks out the number and the value B is its picture, two separate slots.
    // event_func_2462 draws that value as the frame.
    each_alive(
        this, TYPE_EDITORNUMBER_338, [](FrameObject *n) { return str(n, B) == "PathSetup"; },
        [x](FrameObject *n) { set_value(n, B, x); });
}

void Frames::event_func_2474()
{
    if (!menu_is(this, "setpath"))
        return;
    FrameObject *ed = editor(this);
    FrameObject *path = owner_of_type(value(ed, M), TYPE_PATH_213);
    if (path == nullptr)
        return;
    // Opened on this path (not open on it the tick before): the menu starts
    // from the path's own values.
    const int now = int(update_count);
    // A different path, or a gap in the update count, means the menu was just opened. After a run
    // at 100, a run at 101 carries on and one at 105 loads afresh. Without the load, choices left
    // from another path would be written into this one.
    if (path_open.path != value(ed, M) || path_open.tick + 1 != now) {
        set_value(ed, Q, val(path, M));
        set_value(ed, W, val(path, N));
        set_value(ed, X, val(path, P));
    }
    // Stored only after the test above, which needs the values of the previous run.
    path_open.path = value(ed, M);
    path_open.tick = now;
    // Copied on every run, so a change in the menu reaches the path at once. Just after opening it
    // writes back the values loaded above and changes nothing.
    set_value(path, M, value(ed, Q));
    set_value(path, N, value(ed, W));
    set_value(path, P, value(ed, X));
}

// ---- the level choice's highlight -----------------------------------------------------

void Frames::event_func_2443()
{
    // Only sets the cell the highlight should go to; event_func_2445 does the moving. With no
    // button under the mouse the last target stays.
    FrameObject *cur = cursor(this);
    if (!menu_is(this, "levelselect") || cur == nullptr)
        return;
    FrameObject *hovered = nullptr;
    each(this, TYPE_EDITORLEVELBUTTON_203, [&](FrameObject *b) {
        if (hovered == nullptr && alive(b) && has_alterables(b) && b->mouse_over())
            hovered = b;
    });
    if (hovered == nullptr)
        return;
    set_value(cur, D, val(hovered, D));
    set_value(cur, E, val(hovered, E));
}

void Frames::event_func_2444()
{
    FrameObject *cur = cursor(this);
    if (!menu_is(this, "levelselect") || cur == nullptr)
        return;
    // The same target, set from the button whose name is in C of editor2, so the highlight also
    // follows choices made without the mouse.
    const std::string &pressed = string(editor2(this), C);
    FrameObject *button = nullptr;
    each_alive(
        this, TYPE_EDITORLEVELBUTTON_203, [&](FrameObject *b) { return str(b, A) == pressed; },
        [&](FrameObject *b) {
            if (button == nullptr)
                button = b;
        });
    if (button == nullptr)
        return;
    set_value(cur, D, val(button, D));
    set_value(cur, E, val(button, E));
}

void Frames::event_func_2445()
{
    FrameObject *cur = cursor(this);
    if (!menu_is(this, "levelselect") || !has_alterables(cur))
        return;
    // Looks the button up again by its cell, so either way of choosing ends in the same slide. If
    // no button has that cell, neither the position nor F changes.
    FrameObject *button = nullptr;
    each_alive(
        this, TYPE_EDITORLEVELBUTTON_203,
        [&](FrameObject *b) { return val(b, D) == val(cur, D) && val(b, E) == val(cur, E); },
        [&](FrameObject *b) {
            if (button == nullptr)
                button = b;
        });
    if (button == nullptr)
        return;
    const int x = frame_x(cur);
    // Covers half the remaining distance on each run, so the slide slows as it arrives: from 100
    // to 200 it passes 150 and then 175.
    cur->set_x(to_int(x + double(frame_x(button) - x) * 0.5));
    const int y = frame_y(cur);
    cur->set_y(to_int(y + double(frame_y(button) - y) * 0.5));
    // Kept as a handle and not a pointer, so event_func_2448 can look it up and get null if the
    // button has gone.
    set_value(cur, F, handle(button));
}

void Frames::event_func_2446()
{
    if (!menu_is(this, "levelselect"))
        return;
    // Clears the name text before event_func_2448 asks for it again; otherwise each run would add
    // to the old letters. The next event does the same for the other text type, which has its tag
    // in B instead of A.
    each_alive(
        this, TYPE_LETTER_49, [](FrameObject *o) { return str(o, A) == "leveltext"; }, destroy);
}

void Frames::event_func_2447()
{
    if (!menu_is(this, "levelselect"))
        return;
    each_alive(
        this, TYPE_HUDCUSTOMTEXT_319, [](FrameObject *o) { return str(o, B) == "leveltext"; },
        destroy);
}

void Frames::event_func_2448()
{
    FrameObject *cur = cursor(this);
    if (!menu_is(this, "levelselect") || cur == nullptr)
        return;
    // F may be from an earlier run, so the handle is checked against the button type before C is
    // read.
    FrameObject *button = owner_of_type(value(cur, F), TYPE_EDITORLEVELBUTTON_203);
    if (button == nullptr || !has_alterables(button))
        return;
    LuaObject::push_str(str(button, C));
    LuaObject::push_int(0);
    LuaObject::push_int(1);
    call_script("levelname_old");
}
