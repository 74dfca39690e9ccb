// Written by hand: the palette menu (its buttons preview their picture on
// the menu's colour selectors; a press replaces the level's palette and the
// hotbar thumbnails are redrawn), the object settings menu (the edited
// object turning through its directions, its colour picked on the palette)
// and the sprite menu's return into the icon or object menu.
#include "generated/frame1_1.h"

#include "generated/createbyname.h"
#include "generated/objects.h"
#include "game/editor/editor.h"
#include "game/editor/pictures.h"
#include "quillog.h"
#include "pathguard.h"

#include <algorithm>
#include <iterator>
#include <string>

using namespace sheet;

namespace
{

const BaseColor OPAQUE_BLACK(0, 0, 0, 255);
// The words with which events 2433 and 2434 ask acts_once, one for each event, so the two numbers
// have to stay different.
constexpr int WORD_PICK_COLOUR = 16, WORD_PICK_ACTIVE = 17;

// Tests group_editor before the menu's name, so a caller that asks for a menu needs no group test
// of its own.
bool menu_is(Frames *f, const char *name)
{
    return f->group_editor && menu(f) == name;
}

FrameObject *vars(Frames *f)
{
    return last(f, TYPE_DATAVARS_55);
}

// ---- palettes -----------------------------------------------------------------

// The folder of a palette root: getpath(root).
void palette_folder(Frames *f, int root, std::string &folder)
{
    LuaObject::push_int(root);
    f->call_script("getpath");
    // Return 1 is written into the caller's string. It has to be read before another script call
    // puts its own returns there.
    LuaObject::get_str_return(1, folder);
}

// The picture of a palette choice: folder + "Palettes\" + name, the name a
// bare file name and the whole inside the game folder. A name refused is
// logged once while it stays the one asked for.
bool palette_file(const std::string &folder, const std::string &name, std::string &out,
                  const char *what)
{
    // Only the latest refused name is remembered. Two bad names asked for in turn are each logged
    // again at every change, while one asked for over and over is logged once.
    static std::string refused;
    if (!is_bare_name(name)) {
        if (refused != name)
            quillog_line(what, ": palette ", name, " is no bare file name, nothing loaded");
        refused = name;
        return false;
    }
    // The buffer keeps its memory between calls, so joining the path on every preview need not
    // allocate each time.
    static thread_local std::string joined;
    joined.assign(folder).append("Palettes\\").append(name);
    if (!guarded_join("./", joined, out, what)) {
        refused = name;
        return false;
    }
    // A name that passes wipes the memory, so a bad name that comes back later is logged again.
    refused.clear();
    return true;
}

bool palette_path(Frames *f, int root, const std::string &name, std::string &out,
                  const char *what)
{
    static thread_local std::string folder;
    palette_folder(f, root, folder);
    return palette_file(folder, name, out, what);
}

// The previews ask for the same pictures on every tick (the keyboard's
// choice and the one under the mouse, one after the other): the answers for
// the last few folders and names getpath and the menu gave are kept. The
// picture comes from the image cache after its first load, so walking the
// path guard's links again would read nothing anew.
bool preview_path(Frames *f, int root, const std::string &name, const std::string *&path)
{
    // One remembered answer. known marks a filled slot, so a fresh one with empty strings cannot
    // match; found keeps refusals too, so a bad name is not checked again while its slot lasts.
    struct Answer {
        std::string folder, name, path;
        bool found = false, known = false;
    };
    static thread_local Answer answers[4];
    static thread_local size_t next = 0;
    static thread_local std::string folder;
    // getpath runs even when the answer is already kept, because the folder is half of the key:
    // the same name under another folder must not match.
    palette_folder(f, root, folder);
    for (Answer &a : answers) {
        if (a.known && a.folder == folder && a.name == name) {
            path = &a.path;
            return a.found;
        }
    }
    // The slots are overwritten in turn, 0, 1, 2, 3 and then 0 again, so a fifth new choice
    // replaces the first. The path pointer handed out points into the slot and holds only until
    // that slot is reused.
    Answer &a = answers[next];
    next = (next + 1) % std::size(answers);
    // A name that is not bare returns before the path is written, so a.path may still hold the
    // slot's earlier picture. Callers have to look at the result before they use the path.
    a.found = palette_file(folder, name, a.path, "palettepreview");
    a.folder = folder;
    a.name = name;
    a.known = true;
    path = &a.path;
    return a.found;
}

// Events 53 and 54: the selectors show the choice's picture for its root.
void preview_root(Frames *f, StringParser *parser, const char *root)
{
    // The parser holds the picture's name as element 1 and the root as element 2. A choice for the
    // other root is left to the other call.
    if (parser->get_element(2) != root)
        return;
    // A copy: getpath may set the parser anew.
    static thread_local std::string name;
    name = parser->get_element(1);
    const std::string *path = nullptr;
    // The digit character becomes the root number: "1" gives '1' - '0' = 1, "0" gives 0.
    const bool found = preview_path(f, root[0] - '0', name, path);
    each(f, TYPE_EDITORCOLOURSELECTOR_334, [&](FrameObject *s) {
        if (!alive(s))
            return;
        // The name is set and the selector shown even when no picture was found; it then keeps the
        // picture it had.
        set_string(s, A, name);
        if (found)
            static_cast<Active *>(s)->load(*path, 0, 0, 0, Active::CENTRE, Active::CENTRE,
                                           Active::CENTRE, Active::CENTRE, OPAQUE_BLACK);
        show(s);
    });
}

// Events 561 and 562: the level takes the palette of the choice's root.
void change_root(Frames *f, StringParser *parser, const char *root)
{
    FrameObject *ed = editor(f);
    // H of the editor works as a lock. A change made for root "1" sets it to 5, so the call for
    // root "0" that follows in the same loop stops here as long as H is not zero.
    if (parser->get_element(2) != root || value(ed, H) != 0.0)
        return;
    // A copy taken before palette_path runs getpath, which may set the parser anew.
    const std::string name = parser->get_element(1);
    std::string path;
    if (!palette_path(f, root[0] - '0', name, path, "changepalette"))
        return;
    Active *colours = last<Active>(f, TYPE_DATACOLOURS_74);
    if (colours != nullptr)
        colours->load(path, 0, 0, 0, 0, 0, 0, 0, OPAQUE_BLACK);
    // The string A and the value A are separate stores under one letter: the string takes the
    // palette's name, the value further down takes its root.
    set_string(colours, A, name);
    LuaObject::push_bool(1);
    f->call_script("updatecolours");
    set_value(ed, H, 5.0);
    set_value(colours, A, double(root[0] - '0'));
}

// Events 2397 and 2398: the selectors not showing name are hidden, and when
// there were any the choice is previewed.
void preview_if_other(Frames *f, const std::string &name)
{
    // Set by the first live selector that shows something else. With no such selector nothing is
    // hidden and no preview starts.
    bool other = false;
    each(f, TYPE_EDITORCOLOURSELECTOR_334, [&](FrameObject *s) {
        if (!alive(s) || !has_alterables(s) || str(s, A) == name)
            return;
        other = true;
        hide(s);
    });
    StringParser *parser = comma_parser(f);
    if (!other || parser == nullptr)
        return;
    // The preview loop reads its choice from this same comma parser, so the parser must be filled
    // before the loop starts.
    parser->set(name);
    f->start_loop(LOOP_PALETTEPREVIEW, 1);
}

// ---- object settings ----------------------------------------------------------

FrameObject *edited(Frames *f)
{
    // M of the editor says which object is being edited. The lookup can give null, which callers
    // test before they touch the object.
    return level_object(f, value(editor(f), M));
}

FrameObject *picker(Frames *f)
{
    return last(f, TYPE_EDITORPALETTEPICKER_208);
}

// Places a picker's middle on cell (column, row) of the newest colour
// selector, or of the placeholder when there is none.
void place_on_cell(Frames *f, FrameObject *p, double column, double row, double cell)
{
    FrameObject *selector = last(f, TYPE_EDITORCOLOURSELECTOR_334);
    if (selector == nullptr)
        selector = &default_active;
    const double left = selector->get_box_index(0), top = selector->get_box_index(1);
    // Half a cell is added to reach the middle. With left 100, column 2 and cells of 24, x is 100
    // + 48 + 12 = 160.
    p->set_x(to_int(left + column * cell + cell * 0.5));
    p->set_y(to_int(top + row * cell + cell * 0.5));
}

double palette_cell(Frames *f)
{
    return last_value(f, TYPE_DATASPRITE_252, I);
}

// Leaves its answer in the script returns. The caller has to fetch the colour, or the column and
// row, before the next script call.
void ask_object_colour(Frames *f, FrameObject *obj, const char *which)
{
    LuaObject::push_int(handle(obj));
    LuaObject::push_str(which);
    f->call_script("getobjectcolour");
}

bool preview_due(Frames *f)
{
    // Event 2420 adds 1 to C on each run in the object menu. Counting from 0, the preview is due
    // at 26, since 25 is not yet above the limit.
    return last_value(f, TYPE_DATAVARS_55, C) > 25.0;
}

// A preview step: the timer restarts and the object turns to dir.
void preview_turn(Frames *f, double style, int (*next)(int))
{
    FrameObject *obj = edited(f);
    // C of the object is its style. Each turning event passes a different one, so at most one of
    // them fits an object.
    if (!preview_due(f) || obj == nullptr || value(obj, C) != style)
        return;
    // Once C is back at 0, preview_due is false. The text colour events 2421 to 2423 test it
    // without resetting it, so they have to run before the turning events.
    set_value(vars(f), C, 0.0);
    obj->set_direction(next(obj->get_direction()), true);
}

// The selector the colour menu's picker steps on, the first named so.
FrameObject *object_colour_selector(Frames *f)
{
    FrameObject *found = nullptr;
    each_alive(
        f, TYPE_EDITORCOLOURSELECTOR_334, [](FrameObject *s) { return str(s, B) == "object_colour"; },
        [&](FrameObject *s) {
            // Later matches are passed over, so the first live selector with that name wins.
            if (found == nullptr)
                found = s;
        });
    return found;
}

// Events 2438 to 2441: one picker step along an axis, within the
// selector's columns (A) or rows (B).
void picker_step(Frames *f, bool input, Letter axis, double step)
{
    FrameObject *obj = edited(f);
    // H has to be zero for a step. Each step sets it to 10, which holds further steps back until
    // it is zero again.
    if (!menu_is(f, "object_colour") || value(editor(f), H) != 0.0 || !input ||
        obj == nullptr)
        return;
    FrameObject *selector = object_colour_selector(f);
    if (selector == nullptr)
        return;
    // The last cell is one less than the count. With 7 columns D stays within 0 to 6: a step right
    // from 6 gives 7 and is cut back to 6.
    const double bound = val(selector, axis == D ? A : B) - 1.0;
    FrameObject *p = picker(f);
    if (!has_alterables(p))
        return;
    each(f, TYPE_EDITORPALETTEPICKER_208, [&](FrameObject *q) {
        // The lower limit is applied first and the upper one last, so a picker at -1, on no cell,
        // lands on 0 whichever way it steps. A count of 0 would leave it at -1.
        set_value(q, axis, std::min(bound, std::max(0.0, value(q, axis) + step)));
    });
    // Read after the pickers have moved, so the object takes the colour of the new cell. The
    // newest picker decides, although all of them step.
    obj->set_blend_color(palette_colour(f, to_int(val(p, D)), to_int(val(p, E))));
    set_value(editor(f), H, 10.0);
    play_variant(f, "click_", 5);
}

FrameObject *controls_menu(Frames *f)
{
    return last(f, TYPE_DATACONTROLS_202);
}

// ---- sprites ------------------------------------------------------------------

bool any_icon_image(Frames *f)
{
    // An icon image is a live instance with flag 1 set. The sprite return changes the icon only
    // when there is at least one.
    bool any = false;
    each(f, TYPE_EDITORLEVELNUM_152, [&](FrameObject *o) { any = any || (alive(o) && flag(o, 1)); });
    return any;
}

// The icon images show the picture at path in slot T.
void load_icon_slot(Frames *f, const std::string &path, bool found)
{
    // T is both the slot the picture is loaded into and the number save_icon_change records, so
    // the two have to be called with T unchanged.
    const int slot = to_int(value(editor(f), T));
    each(f, TYPE_EDITORLEVELNUM_152, [&](FrameObject *o) {
        // Instances without flag 1 are left alone. With no picture found, an icon image keeps its
        // old one but is still shown.
        if (!alive(o) || !flag(o, 1))
            return;
        if (found)
            static_cast<Active *>(o)->load(path, 0, 31, slot, Active::CENTRE,
                                           Active::CENTRE, Active::CENTRE, Active::CENTRE,
                                           OPAQUE_BLACK);
        show(o);
    });
}

void save_icon_change(Frames *f, const std::string &sprite)
{
    FrameObject *v = vars(f);
    LuaObject::push_str("Editor_levelnum");
    // The calls build the arguments in order: the type name first, then one table of slot, sprite
    // and root. Moving a push changes what the script receives.
    LuaObject::push_table_start();
    LuaObject::push_int(value(editor(f), T));
    LuaObject::push_str(sprite);
    LuaObject::push_int(value(v, K));
    LuaObject::push_table_end();
    f->call_script("savechange");
}

bool as_bool(double v)
{
    return v != 0.0;
}

} // namespace

// ---- palette menu ----------------------------------------------------------------

void Frames::event_func_2397()
{
    if (!menu_is(this, "paletteload"))
        return;
    // "return" is a button of the menu and not a palette, so it has no picture to preview.
    const std::string &selected = string(editor2(this), C);
    if (selected == "return" || value(editor(this), H) != 0.0)
        return;
    preview_if_other(this, selected);
}

void Frames::event_func_2398()
{
    if (!menu_is(this, "paletteload") || value(editor(this), H) != 0.0)
        return;
    FrameObject *hovered = nullptr;
    each(this, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *b) {
        // Only the first matching button under the mouse counts. Hidden buttons are skipped
        // because the mouse may lie over their place as well.
        if (hovered == nullptr && alive(b) && has_alterables(b) && visible(b) &&
            str(b, A) != "return" && b->mouse_over())
            hovered = b;
    });
    if (hovered != nullptr)
        preview_if_other(this, str(hovered, A));
}

void Frames::loop_palettepreview_0()
{
    StringParser *parser = comma_parser(this);
    if (!group_editor || parser == nullptr)
        return;
    // Hiding comes first: preview_root shows the selectors again only for a root of "1" or "0", so
    // a choice with another root leaves them all hidden.
    each(this, TYPE_EDITORCOLOURSELECTOR_334, hide);
    preview_root(this, parser, "1");
    // The first call may have run getpath, so the group is tested again before the second.
    if (group_editor)
        preview_root(this, parser, "0");
}

void Frames::loop_changepalette_0()
{
    StringParser *parser = comma_parser(this);
    if (!group_editor || parser == nullptr)
        return;
    change_root(this, parser, "1");
    if (group_editor)
        change_root(this, parser, "0");
    // Starts even when neither root changed anything. Each of the ten rounds takes its loop index
    // as the hotbar slot.
    if (group_editor)
        start_loop(LOOP_CHANGEPALETTE_HOTBAR, 10);
}

void Frames::loop_changepalette_hotbar_0()
{
    if (!group_editor)
        return;
    const double slot = fast_loops[LOOP_CHANGEPALETTE_HOTBAR].index;
    FrameObject *button = nullptr, *thumb = nullptr;
    bool any_thumb = false;
    each_holding(this, TYPE_EDITORHOTBARBUTTON_351, B, slot, [&](FrameObject *b) {
        if (button == nullptr)
            button = b;
    });
    // The thumbnail to redraw has to have a name in A. One with an empty name is passed over here
    // but still hidden at the end.
    each_holding(this, TYPE_EDITORTHUMBNAILHOTBAR_353, B, slot, [&](FrameObject *t) {
        any_thumb = true;
        if (thumb == nullptr && !str(t, A).empty())
            thumb = t;
    });
    if (any_thumb && button != nullptr && thumb != nullptr) {
        LuaObject::push_str(str(button, A));
        LuaObject::push_int(handle(thumb));
        LuaObject::push_int(slot);
        call_script("hotbar_updatethumbnail");
    }
    if (!group_editor)
        return;
    // The script needs the thumbnail's handle, so hiding waits until after the call. It also
    // happens when nothing was redrawn.
    each_holding(this, TYPE_EDITORTHUMBNAILHOTBAR_353, B, slot, hide);
}

// ---- object settings menu --------------------------------------------------------

void Frames::event_func_2420()
{
    if (menu_is(this, "objectedit"))
        set_value(vars(this), C, last_value(this, TYPE_DATAVARS_55, C) + 1.0);
}

void Frames::event_func_2421()
{
    FrameObject *obj = edited(this);
    // N picks which colour a text object asks for: 0 here, 1 in event 2422. Event 2423 flips it,
    // so the preview alternates between the two.
    if (group_editor && preview_due(this) && obj != nullptr && str(obj, B) == "text" &&
        last_value(this, TYPE_DATAEDITOR3_323, N) == 0.0)
        ask_object_colour(this, obj, "colour");
}

void Frames::event_func_2422()
{
    FrameObject *obj = edited(this);
    if (group_editor && preview_due(this) && obj != nullptr && str(obj, B) == "text" &&
        last_value(this, TYPE_DATAEDITOR3_323, N) == 1.0)
        ask_object_colour(this, obj, "active");
}

void Frames::event_func_2423()
{
    FrameObject *obj = edited(this);
    if (!group_editor || !preview_due(this) || obj == nullptr || str(obj, B) != "text")
        return;
    // Uses the colour that getobjectcolour returned in event 2421 or 2422, so no other script call
    // may come in between.
    obj->set_blend_color(returned_palette_colour(this));
    FrameObject *e3 = editor3(this);
    // 1 - 0 gives 1 and 1 - 1 gives 0, so the other colour is asked for at the next due preview.
    set_value(e3, N, 1.0 - value(e3, N));
}

void Frames::event_func_2424()
{
    // Style 1 steps through directions 0 to 15; from 15, (15 + 1) % 16 leads back to 0.
    if (group_editor)
        preview_turn(this, 1.0, [](int d) { return (d + 1) % 16; });
}
void Frames::event_func_2425()
{
    if (group_editor)
        preview_turn(this, -1.0, [](int) { return 0; });
}
void Frames::event_func_2426()
{
    // The sum is not wrapped here: 0 goes to 8, and 24 would pass 32 on to set_direction.
    if (group_editor)
        preview_turn(this, 0.0, [](int d) { return d + 8; });
}
void Frames::event_func_2427()
{
    if (group_editor)
        preview_turn(this, 2.0, [](int d) { return d + 8; });
}
void Frames::event_func_2428()
{
    if (group_editor)
        preview_turn(this, 3.0, [](int d) { return d + 8; });
}
void Frames::event_func_2429()
{
    // Style 4 uses only directions 0 to 3: 3 leads to (3 + 1) % 4 = 0.
    if (group_editor)
        preview_turn(this, 4.0, [](int d) { return (d + 1) % 4; });
}

void Frames::event_func_2430()
{
    // Restarts the timer for an object whose style no turning event took; otherwise C would stay
    // above 25 and the preview be due on every run. With no edited object C is left as it is.
    if (group_editor && preview_due(this) && edited(this) != nullptr)
        set_value(vars(this), C, 0.0);
}

void Frames::event_func_2431()
{
    if (!menu_is(this, "objectedit"))
        return;
    if (FrameObject *obj = edited(this))
        show(obj);
}

void Frames::event_func_2432()
{
    if (!menu_is(this, "objectedit") || tutorial(this))
        return;
    each_alive(
        this, TYPE_EDITORNUMBER_338, [](FrameObject *n) { return str(n, A) == "objectedit"; },
        show);
}

void Frames::event_func_2433()
{
    FrameObject *obj = edited(this);
    // acts_once stands last, so it is asked only when the menu, the object and U all fit, and an
    // attempt that fails earlier does not reach it.
    if (!menu_is(this, "object_colour") || obj == nullptr ||
        value(editor(this), U) != 0.0 || !acts_once(this, WORD_PICK_COLOUR))
        return;
    ask_object_colour(this, obj, "colour");
    // Both returns are copied out before the pickers are touched, so every picker gets the same
    // cell.
    const double column = LuaObject::get_int_return(1), row = LuaObject::get_int_return(2);
    each(this, TYPE_EDITORPALETTEPICKER_208, [&](FrameObject *p) {
        place_on_cell(this, p, column, row, palette_cell(this));
        set_value(p, D, column);
        set_value(p, E, row);
    });
}

void Frames::event_func_2434()
{
    FrameObject *obj = edited(this);
    if (!menu_is(this, "object_colour") || obj == nullptr ||
        value(editor(this), U) != 1.0 || !acts_once(this, WORD_PICK_ACTIVE))
        return;
    ask_object_colour(this, obj, "active");
    const double column = LuaObject::get_int_return(1), row = LuaObject::get_int_return(2);
    // Only the cell is stored here; event 2435 moves the pickers to it from D and E.
    each(this, TYPE_EDITORPALETTEPICKER_208, [&](FrameObject *p) {
        set_value(p, D, column);
        set_value(p, E, row);
    });
}

void Frames::event_func_2435()
{
    if (!menu_is(this, "object_colour"))
        return;
    each(this, TYPE_EDITORPALETTEPICKER_208, [&](FrameObject *p) {
        // Every picker is hidden first, and event 2436 shows those on a real cell again. It has to
        // run after this one, or no picker would stay visible.
        hide(p);
        place_on_cell(this, p, value(p, D), value(p, E), palette_cell(this));
    });
    each(this, TYPE_EDITORPALETTEPICKER2_268, hide);
}

void Frames::event_func_2436()
{
    if (!menu_is(this, "object_colour"))
        return;
    // A negative column or row means no cell is picked, and such a picker stays hidden.
    each_alive(
        this, TYPE_EDITORPALETTEPICKER_208,
        [](FrameObject *p) { return val(p, D) >= 0.0 && val(p, E) >= 0.0; }, show);
}

void Frames::event_func_2437()
{
    FrameObject *obj = edited(this);
    if (!menu_is(this, "object_colour") || obj == nullptr)
        return;
    FrameObject *p = nullptr;
    each_alive(
        this, TYPE_EDITORPALETTEPICKER_208,
        [](FrameObject *q) { return val(q, D) >= 0.0 && val(q, E) >= 0.0; },
        [&](FrameObject *q) {
            if (p == nullptr)
                p = q;
        });
    if (p != nullptr)
        obj->set_blend_color(palette_colour(this, to_int(val(p, D)), to_int(val(p, E))));
}

void Frames::event_func_2438()
{
    // Only the sign of the control counts: any negative C lowers the row by exactly one, from 3 to
    // 2.
    picker_step(this, value(controls_menu(this), C) < 0.0, E, -1.0);
}
void Frames::event_func_2439()
{
    picker_step(this, value(controls_menu(this), C) > 0.0, E, 1.0);
}
void Frames::event_func_2440()
{
    // The column has its own control, B. A row step taken just before has set H to 10, so the two
    // axes do not step together in one pass.
    picker_step(this, value(controls_menu(this), B) < 0.0, D, -1.0);
}
void Frames::event_func_2441()
{
    picker_step(this, value(controls_menu(this), B) > 0.0, D, 1.0);
}

// ---- the sprite menu's return -------------------------------------------------------

void Frames::loop_spritereturn_0()
{
    if (!group_editor)
        return;
    each(this, TYPE_EDITORTHUMBNAILSPRITE_340, destroy);
    FrameObject *v = vars(this);
    // The scripts are handed the bare name; the file gets ".png" once.
    const std::string sprite = without_png(string(v, A));
    const double root = value(v, K);
    const std::string world = string(general(this), B);
    // With root 0 or 1 the picture is first taken from the world's folder, and B then records
    // where the next block looks: root 0 gives a "\Worlds\" path, root 1 an empty string.
    if (menu_is(this, "iconselect") && any_icon_image(this) && (root == 0.0 || root == 1.0)) {
        std::string path;
        const bool found = sprite_picture(this, SpriteFolder::WORLD, sprite, path, "spritereturn");
        load_icon_slot(this, path, found);
        save_icon_change(this, sprite);
        set_string(v, B, root == 0.0 ? "\\Worlds\\" + world : std::string());
    }
    if (menu_is(this, "iconselect") && any_icon_image(this)) {
        std::string path;
        // An empty B means the shared folder. After root 1 the shared picture is therefore loaded
        // over the world's one; with any other root, B as it stood decides.
        const SpriteFolder folder =
            string(v, B).empty() ? SpriteFolder::SHARED : SpriteFolder::WORLD;
        const bool found = sprite_picture(this, folder, sprite, path, "spritereturn");
        load_icon_slot(this, path, found);
        save_icon_change(this, sprite);
    }
    FrameObject *obj = level_object(this, value(editor(this), M));
    bool displays = false;
    each(this, TYPE_EDITORNUMBER_338, [&](FrameObject *n) {
        displays = displays || (alive(n) && has_alterables(n) && str(n, A) == "objectedit");
    });
    // From here on only the object menu is served, and it needs a live number display named
    // "objectedit" as well as an edited object.
    if (!menu_is(this, "objectedit") || !displays || obj == nullptr)
        return;
    each_alive(
        this, TYPE_EDITORNUMBER_338, [](FrameObject *n) { return str(n, A) == "objectedit"; },
        show);
    const double h = handle(obj);
    const std::string *type = get_name_from_fixed(h);
    set_value(v, A, h);
    // The lookup may find no name, and the type is then an empty string instead of a read through
    // null.
    set_string(v, B, type != nullptr ? *type : std::string());
    set_string(v, C, sprite);
    set_string(v, D, string(obj, C));
    set_value(v, J, h);
    const bool k = as_bool(root);
    LuaObject::push_str(string(v, B));
    LuaObject::push_table_start();
    // The table has eight places: nil, the sprite, five nils and the root flag. The nils hold the
    // positions, so leaving one out would move the flag from the eighth place.
    LuaObject::push_nil();
    LuaObject::push_str(sprite);
    for (int i = 0; i < 5; i++)
        LuaObject::push_nil();
    LuaObject::push_bool(k);
    LuaObject::push_table_end();
    LuaObject::push_int(h);
    call_script("savechange");
    // The arguments are read back from the vars object for each call, so a value a script writes
    // there goes into the next call. k was fixed before the first one.
    LuaObject::push_int(value(v, A));
    call_script("dochanges");
    LuaObject::push_str(string(v, B));
    LuaObject::push_bool(1);
    call_script("dospritechanges");
    LuaObject::push_str(string(v, B));
    LuaObject::push_str(string(v, C));
    LuaObject::push_bool(k);
    call_script("HACK_updatethumbnailsprite");
    LuaObject::push_str(string(v, D));
    LuaObject::push_str(string(v, C));
    LuaObject::push_str(string(v, B));
    LuaObject::push_int(value(v, J));
    call_script("setobjectanimtype_fromsprite");
    set_string(editor4(this), I, "sprite");
    // Event 558: the scripts may have removed the object meanwhile.
    FrameObject *again = level_object(this, value(editor(this), M));
    if (!group_editor || again == nullptr)
        return;
    // Return 1 still belongs to setobjectanimtype_fromsprite, so no script call may be put in
    // between. It becomes the style that preview_turn compares.
    set_value(again, C, LuaObject::get_int_return(1));
    again->set_direction(0, true);
    // The timer starts from zero, so the new sprite stands in direction 0 for a full wait before
    // its first turn.
    set_value(v, C, 0.0);
}
