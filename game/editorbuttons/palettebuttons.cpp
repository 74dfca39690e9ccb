// Written by hand: the buttons of the object palette (tools, search, tags,
// pairs, swap, its remove and edit modes), of the full object list and its
// tag filter, and of the editor's quick menu. A palette or list entry is
// found by its handle; a stale handle does nothing.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "game/editorbuttons/buttons.h"
#include "game/menus/menus.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "run.h"
#include "stringcommon.h"

#include <algorithm>
#include <string>

using namespace sheet;
using namespace sheet::buttons;

namespace
{

const char *const PALETTE = "currobjlist";
const char *const FULL_LIST = "objlist";
const char *const TAGS = "objlist_tags";
const char *const QUICK = "editorquickmenu";


void set_all_visible(Frames *f, int type, bool on)
{
    each(f, type, [on](FrameObject *o) { o->set_visible(on); });
}

void move_all(Frames *f, int type, int x, int y)
{
    each(f, type, [x, y](FrameObject *o) { o->set_global_position(x, y); });
}

// The palette entry under the pointer or the highlight.
FrameObject *highlighted_entry(Frames *f)
{
    // The stored handle may be stale or belong to another kind of object, so type and alterables
    // are checked before callers read the entry's string A.
    FrameObject *obj = referred(value(editor3(f), W));
    return obj != nullptr && obj->type_id == TYPE_EDITOROBJLISTBUTTON_320 &&
                   has_alterables(obj)
               ? obj
               : nullptr;
}

// Splits the meaning of "remove" and "editobject": at 0 the button toggles its mode, at 1 it acts
// on the highlighted entry.
double control_flag(Frames *f)
{
    return value(controls(f), C);
}

// "editor_objects_build" with no search and no tags.
void build_unfiltered(Frames *f)
{
    LuaObject::push_str("");
    LuaObject::push_nil();
    f->call_script("editor_objects_build");
}

// "editor_objects_build" with the switched-on tags.
void build_tagged(Frames *f)
{
    // The arguments are search first, tags second; nil holds the search's place.
    LuaObject::push_nil();
    LuaObject::push_table_start();
    // Runs while the table is open, so what the loop pushes becomes elements of the table and not
    // further arguments.
    f->start_loop(LOOP_OBJLIST_TAGS_GET, 1);
    LuaObject::push_table_end();
    f->call_script("editor_objects_build");
}

// ---- tools --------------------------------------------------------------------

void choose_tool(Frames *f, int tool)
{
    // tool is both the index of the button's name in TOOL_TABLE and the number stored and selected
    // below. The seven handlers pass 0 to 6 and differ in nothing else.
    if (!ready(f, PALETTE, TOOL_TABLE[tool]))
        return;
    lock(f);
    set_value(editor2(f), N, tool);
    cool(f, 4.0);
    // Done before select_tool and LOOP_UPDATECURSOR, so both already find the placer's string
    // changed.
    if (tool == 4 || tool == 6)
        set_string(placer(f), A, "");
    select_tool(f, tool);
    f->start_loop(LOOP_UPDATECURSOR, 1);
}

// ---- modes --------------------------------------------------------------------

void mode_selection(Frames *f)
{
    // Mode values count from 0 but list positions from 1: mode 0 gives the blank first entry, 1
    // gives "remove" and 2 gives "editobject".
    make_selection(f, {"", "remove", "editobject"}, value(editor3(f), C) + 1.0);
}

bool no_palette_drag(Frames *f)
{
    return value(editor3(f), A) == 0.0;
}
bool no_canvas_drag(Frames *f)
{
    return value(editor(f), N) == 0.0;
}

// ---- full list paging -----------------------------------------------------------

void page_full_list(Frames *f, const char *button, double page, double side)
{
    // The page is stored as well as passed to change_menu, because "add" and the next scroll press
    // read it from here.
    set_value(editor3(f), D, page);
    set_value(editor4(f), C, 1.0);
    slide_in(f, side);
    change_menu(f, FULL_LIST, page);
    lock(f);
    // Follows the menu change and names the pressed button again, so the highlight stays with it
    // from page to page.
    reselect(f, button);
}

// ---- quick menu -----------------------------------------------------------------

// The canvas gets its tile placer back, above the view until the canvas
// events put it on its cell.
void restore_placer(Frames *f)
{
    // With no placer there is nothing to bring back, and the calling handler carries on with the
    // rest of its work.
    FrameObject *p = cursor(f);
    if (p == nullptr)
        return;
    set_value(p, B, value(p, D));
    set_value(p, C, value(p, E));
    set_value(p, G, 1.0);
    p->set_visible(true);
    p->set_global_position(170, -146);
    set_value(p, V, 1.0);
}

} // namespace

// ---- object palette ---------------------------------------------------------------

void Frames::event_func_799()
{
    // "swap" sets value X of editor3 to 0, so after a swap the palette can't be left until that
    // value is 1 again.
    if (!ready(this, PALETTE, "editor_return") || tutorial(this) ||
        value(editor3(this), X) != 1.0)
        return;
    set_value(editor3(this), A, 0.0);
    cool(this);
    close_menu(this);
    set_all_visible(this, TYPE_PAUSEMENUBACKGROUND_125, false);
    set_all_visible(this, TYPE_EDITORPREVIEWICON_325, true);
    show_cursor(this, false);
    lock(this);
    move_all(this, TYPE_EDITORBUTTONSDPAD_354, -160, 452);
}

void Frames::event_func_800()
{
    if (!ready(this, PALETTE, "add"))
        return;
    set_value(editor3(this), A, 0.0);
    slide_in(this, 1.0);
    set_value(editor4(this), C, 0.0);
    LuaObject::push_str(FULL_LIST);
    // Opens the list on the page last stored by the scroll buttons; returning from the tag filter
    // to the full list sets it back to 0.
    LuaObject::push_int(value(editor3(this), D));
    call_script("submenu");
    // The backdrop is optional; the list opens without it.
    if (FrameObject *back = last(this, TYPE_PAUSEMENUBACKGROUND_125)) {
        back->set_visible(true);
        back->set_global_position(0, 0);
    }
    cool(this);
    lock(this);
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 2.0);
    set_value(editor(this), B, 0.0);
    set_value(editor(this), I, value(editor3(this), J));
}

void Frames::event_func_801()
{
    choose_tool(this, 0);
}
void Frames::event_func_802()
{
    choose_tool(this, 1);
}
void Frames::event_func_803()
{
    choose_tool(this, 2);
}
void Frames::event_func_804()
{
    choose_tool(this, 3);
}
void Frames::event_func_805()
{
    choose_tool(this, 4);
}
void Frames::event_func_806()
{
    choose_tool(this, 5);
}
void Frames::event_func_807()
{
    choose_tool(this, 6);
}

// The mode pairs: the first of each acts without the lock, so the second
// sees the same press.
void Frames::event_func_808()
{
    if (!ready(this, PALETTE, "remove") || control_flag(this) != 0.0 ||
        !no_palette_drag(this) || value(editor3(this), C) != 2.0)
        return;
    // Turns "editobject" mode (2) off first. The next handler then takes the same press with 0 and
    // makes it 1, so one click goes straight from edit to remove mode. Run without this step or
    // after it, the next handler would compute 1 - 2 = -1.
    set_value(editor3(this), C, 0.0);
    mode_selection(this);
}

void Frames::event_func_809()
{
    if (!ready(this, PALETTE, "remove") || control_flag(this) != 0.0 ||
        !no_palette_drag(this))
        return;
    // Flips between 0 and 1. A press in remove mode skips the handler above, as the value is 1,
    // and lands on 0.
    set_value(editor3(this), C, 1.0 - value(editor3(this), C));
    mode_selection(this);
    cool(this);
    lock(this);
}

// Removes the highlighted entry from the palette. The button conditions are spelled out because
// control flag 1, an entry under the pointer, no canvas drag and a released left Ctrl are needed
// together.
void Frames::event_func_810()
{
    if (!group_editor || menu(this) != PALETTE)
        return;
    FrameObject *entry = highlighted_entry(this);
    if (entry == nullptr || pressed_button(this) != "remove" || tutorial(this) ||
        !no_canvas_drag(this) || !cooled(this) || !unlocked(this) ||
        control_flag(this) != 1.0 || is_key_pressed(KEY_LCTRL))
        return;
    set_value(editor3(this), P, 1.0);
    StringParser *parser = comma_parser(this);
    if (parser != nullptr)
        parser->set(str(entry, A));
    // The entry's string A is a comma-separated list; the script gets element 3 as a number, then
    // element 2 as text. Without a parser it gets 0 and an empty string.
    LuaObject::push_int(parser != nullptr ? element_int(parser, 3) : 0);
    LuaObject::push_str(parser != nullptr ? parser->get_element(2) : std::string());
    call_script("editor_currobjlist_remove");
    // Taken before change_menu and the loops below, since another script call could replace the
    // return values.
    set_string(last(this, TYPE_DATAVARS_55), A, LuaObject::get_str_return(1));
    change_menu(this, "currobjlist_update");
    // Remove mode ends with each removal.
    set_value(editor3(this), C, 0.0);
    cool(this);
    start_loop(LOOP_CURROBJLIST_REMOVALCHECK, 1);
    call_script("setundo_editor");
    start_loop(LOOP_CLEARSELECTION, 1);
    // Scales a random number below 32768 to 1 to 6: 16384 * 6 >> 15 is 3, so n is 4 and the sound
    // is "burn4_short". The largest, 32767, gives 5 + 1 = 6.
    const unsigned n = ((cross_random() * 6u) >> 15) + 1u;
    menu_sound(this, "burn" + std::to_string(n) + "_short");
}

void Frames::event_func_811()
{
    if (!ready(this, PALETTE, "search_edit"))
        return;
    set_naming_text(this, string(editor4(this), F));
    // Tells the text prompt that a search is being typed; the object-edit menu uses 4 and 5 for
    // its own texts. It has to be set before LOOP_GIVENAME starts.
    set_value(editor(this), D, 7.0);
    start_loop(LOOP_GIVENAME, 1);
    cool(this);
    set_all_visible(this, TYPE_EDITORPREVIEWICON_325, false);
    lock(this);
}

void Frames::event_func_812()
{
    if (!ready(this, PALETTE, "search_remove"))
        return;
    cool(this);
    // The list is rebuilt before the menu change that shows it.
    build_unfiltered(this);
    change_menu(this, "currobjlist_update");
    lock(this);
}

void Frames::event_func_813()
{
    if (!ready(this, PALETTE, "search_tags"))
        return;
    cool(this);
    // Records that the tag filter was opened from the palette. Its "return" has one handler for 1
    // and one for 0, and this value decides which list is refreshed.
    set_value(editor2(this), L, 1.0);
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    sub_menu(this, TAGS);
    set_all_visible(this, TYPE_EDITORPREVIEWICON_325, false);
    lock(this);
}

void Frames::event_func_814()
{
    if (!ready(this, PALETTE, "dopairs"))
        return;
    start_loop(LOOP_CHANGEDOPAIRS, 1);
    cool(this);
    lock(this);
}

void Frames::event_func_815()
{
    if (!ready(this, PALETTE, "editobject") || value(editor3(this), C) != 1.0 ||
        !no_canvas_drag(this) || !no_palette_drag(this) || control_flag(this) != 0.0)
        return;
    // Mirror of the "remove" pair: remove mode (1) is switched off here without the lock, and the
    // next handler turns the resulting 0 into 2 on the same press.
    set_value(editor3(this), C, 0.0);
    mode_selection(this);
}

void Frames::event_func_816()
{
    if (!ready(this, PALETTE, "editobject") || !no_canvas_drag(this) ||
        !no_palette_drag(this) || control_flag(this) != 0.0)
        return;
    // Flips between 0 and 2. It relies on the handler above having cleared 1, since 2 - 1 would
    // leave the value at 1, which is remove mode.
    set_value(editor3(this), C, 2.0 - value(editor3(this), C));
    mode_selection(this);
    cool(this);
    lock(this);
}

void Frames::event_func_817()
{
    if (!ready(this, PALETTE, "editobject") || !no_canvas_drag(this) ||
        !no_palette_drag(this) || control_flag(this) != 1.0)
        return;
    FrameObject *entry = highlighted_entry(this);
    if (entry == nullptr)
        return;
    set_value(editor3(this), P, 1.0);
    set_value(last(this, TYPE_DATAVARS_55), C, 0.0);
    set_value(editor3(this), N, 1.0);
    // Keeps the entry's handle for the object-edit menu, whose "reset" passes it to
    // "editor_resetobject".
    set_value(editor4(this), Z, handle(entry));
    StringParser *parser = comma_parser(this);
    if (parser != nullptr)
        parser->set(str(entry, A));
    cool(this);
    LuaObject::push_str("objectedit");
    // Element 2 of the entry's comma-separated string tells the submenu which object to edit;
    // without a parser it is empty.
    LuaObject::push_str(parser != nullptr ? parser->get_element(2) : std::string());
    call_script("submenu");
    if (FrameObject *p = cursor(this))
        p->set_visible(false);
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    set_all_visible(this, TYPE_EDITORCURROBJLISTSELECTOR_347, false);
    lock(this);
}

void Frames::event_func_832()
{
    if (!ready(this, PALETTE, "swap"))
        return;
    // Flips between 0 and 1 with each press, so a second swap undoes the first.
    set_value(editor2(this), K, 1.0 - value(editor2(this), K));
    sub_menu(this, "currobjlist_update_objects");
    cool(this);
    lock(this);
    // Blocks "editor_return", which asks for exactly 1 here.
    set_value(editor3(this), X, 0.0);
}

// ---- full object list and tag filter ----------------------------------------------

void Frames::event_func_819()
{
    if (!ready(this, FULL_LIST, "return"))
        return;
    cool(this);
    slide_in(this, -1.0);
    set_value(editor4(this), C, 0.0);
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    // The full list was opened as a submenu of the palette, so it is closed first and the menu
    // change then applies to the palette.
    close_menu(this);
    change_menu(this, "currobjlist_update");
    lock(this);
}

void Frames::event_func_820()
{
    if (!ready(this, FULL_LIST, "search_edit") || tutorial(this))
        return;
    set_naming_text(this, string(editor2(this), D));
    // Same prompt kind as the palette's search; only the text it starts with comes from a
    // different string.
    set_value(editor(this), D, 7.0);
    start_loop(LOOP_GIVENAME, 1);
    cool(this);
    set_all_visible(this, TYPE_EDITORTHUMBNAILACTIVE_321, false);
    set_all_visible(this, TYPE_EDITORPREVIEWICON_325, false);
    move_all(this, TYPE_EDITORPREVIEWICON_325, -12, -118);
    lock(this);
}

void Frames::event_func_821()
{
    if (!ready(this, FULL_LIST, "search_remove"))
        return;
    cool(this);
    build_unfiltered(this);
    // Same rebuild as the palette's "search_remove", but the full list is refreshed.
    change_menu(this, "objlist_update");
    lock(this);
}

void Frames::event_func_822()
{
    if (!ready(this, FULL_LIST, "search_tags"))
        return;
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    cool(this);
    // 0 marks the full list as the opener, so the tag filter's "return" refreshes that one and not
    // the palette.
    set_value(editor2(this), L, 0.0);
    sub_menu(this, TAGS);
    set_all_visible(this, TYPE_EDITORTHUMBNAILACTIVE_321, false);
    set_all_visible(this, TYPE_EDITORPREVIEWICON_325, false);
    move_all(this, TYPE_EDITORPREVIEWICON_325, -5, -116);
    lock(this);
}

void Frames::event_func_823()
{
    // The pressed button can be any tag, so there is no single name to test; the two buttons that
    // aren't tags have handlers of their own and are excluded.
    if (!group_editor || menu(this) != TAGS || !cooled(this) || !unlocked(this) ||
        !none_of(this, {"return", "cleartags"}))
        return;
    FrameObject *tag = pressed_object(this, TYPE_EDITOREDITORBUTTON_206);
    if (tag == nullptr)
        return;
    cool(this);
    // Value Q is the tag's switch: 0 becomes 1 and 1 becomes 0. The script below gets the new
    // state, so the flip has to come first.
    val(tag, Q) = 1.0 - val(tag, Q);
    LuaObject::push_int(handle(tag));
    LuaObject::push_int(val(tag, Q));
    call_script("updatebuttoncolour");
    lock(this);
}

void Frames::event_func_824()
{
    if (!ready(this, TAGS, "cleartags"))
        return;
    ObjectList &list = instances[TYPE_EDITOREDITORBUTTON_206];
    // Narrows the selection to the tag buttons, so the loop at the end leaves "return" and
    // "cleartags" alone.
    select_living(list, [](FrameObject *o) {
        const std::string &name = str(o, A);
        return name != "return" && name != "cleartags";
    });
    // A next of 0 in the head entry means an empty selection; with no tags the press is neither
    // cooled nor locked.
    if (list.items[0].next == 0)
        return;
    cool(this);
    lock(this);
    for_each(list, foreach_instance_cleartags, &Frames::foreach_cleartags_206_2_0);
}

void Frames::event_func_825()
{
    if (!ready(this, TAGS, "return") || value(editor2(this), L) != 0.0)
        return;
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    // Back to the first page, as the page stored for the old list may not exist in the filtered
    // one. The palette's variant below has no page to reset.
    set_value(editor3(this), D, 0.0);
    cool(this);
    // Runs while the tag menu is still open, because the on and off states sit on its buttons.
    build_tagged(this);
    close_menu(this);
    change_menu(this, "objlist_update");
    lock(this);
}

void Frames::event_func_826()
{
    if (!ready(this, TAGS, "return") || value(editor2(this), L) != 1.0)
        return;
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    cool(this);
    // Same order as above: collect the tags, close the filter, then refresh the menu it was opened
    // from.
    build_tagged(this);
    close_menu(this);
    change_menu(this, "currobjlist_update");
    lock(this);
}

void Frames::event_func_827()
{
    if (!group_editor || menu(this) != FULL_LIST || !cooled(this) || !unlocked(this))
        return;
    FrameObject *entry = pressed_object(this, TYPE_EDITOROBJLISTBUTTON_320);
    // An entry with a nonzero value M can't be added, and two control values can hold the press
    // back as well. All three are tested before anything changes.
    if (entry == nullptr || val(entry, M) != 0.0 ||
        last_value(this, TYPE_DATACONTROLSEDITOR3_363, M) != 0.0 ||
        value(controls(this), N) != 0.0)
        return;
    set_value(editor3(this), P, 1.0);
    slide_in(this, -1.0);
    set_value(editor2(this), B, 10.0);
    set_value(editor2(this), C, 4.0);
    set_value(editor4(this), C, 0.0);
    cool(this);
    call_with(this, "editor_currobjlist_add", str(entry, A));
    // Both returns are fetched straight after the script, before close_menu and change_menu. This
    // is string C of editor4, separate from the value C set to 0 above.
    set_string(editor4(this), C, LuaObject::get_str_return(3));
    set_string(placer(this), A, LuaObject::get_str_return(2));
    close_menu(this);
    change_menu(this, "currobjlist_update");
    lock(this);
    // Comes after the placer's string is set, so the cursor is updated for the object just added.
    start_loop(LOOP_UPDATECURSOR, 1);
    start_loop(LOOP_CLEARSELECTION, 1);
    play_variant(this, "editor_add_short", 5);
}

void Frames::event_func_828()
{
    const double d = value(editor3(this), D);
    // On page 0 the handler leaves before the cooldown and the lock, so the stored page can't fall
    // below 0.
    if (!ready(this, FULL_LIST, "scroll_left") || !(d > 0.0))
        return;
    cool(this);
    page_full_list(this, "scroll_left", d - 1.0, -1.0);
}

void Frames::event_func_829()
{
    const double d = value(editor3(this), D);
    if (!ready(this, FULL_LIST, "scroll_left2") || !(d > 0.0))
        return;
    cool(this);
    // Three pages back, held at the first: from page 2 the difference is -1 and the result 0.
    page_full_list(this, "scroll_left2", std::max(0.0, d - 3.0), -1.0);
}

void Frames::event_func_830()
{
    if (!ready(this, FULL_LIST, "scroll_right"))
        return;
    cool(this);
    page_full_list(this, "scroll_right", value(editor3(this), D) + 1.0, 1.0);
}

void Frames::event_func_831()
{
    if (!ready(this, FULL_LIST, "scroll_right2"))
        return;
    cool(this);
    const double d = value(editor3(this), D);
    // Pages count from 0, so value R minus 1 is the last one. With R at 10, page 8 gives min(9,
    // 11) = 9.
    page_full_list(this, "scroll_right2", std::min(value(editor3(this), R) - 1.0, d + 3.0),
                   1.0);
}

// ---- quick menu -----------------------------------------------------------------

// The save runs two ticks later, from the canvas; presses wait for it.
void Frames::event_func_818()
{
    if (!ready(this, QUICK, "save"))
        return;
    close_menu(this);
    cool(this);
    lock(this);
    show_cursor(this, false);
    set_value(editor3(this), Y, 3.0);
    set_value(general(this), S, 1.0);
    // The canvas needs its placer again before the delayed save, since the menu is already closed.
    restore_placer(this);
    // As "closemenu" does: the selector frames back, the backdrop away.
    set_all_visible(this, TYPE_EDITORSELECTOR_209, true);
    set_all_visible(this, TYPE_PAUSEMENUBACKGROUND_125, false);
}

void Frames::event_func_833()
{
    if (!ready(this, QUICK, "closemenu"))
        return;
    close_menu(this);
    show_cursor(this, false);
    set_all_visible(this, TYPE_EDITORSELECTOR_209, true);
    set_all_visible(this, TYPE_PAUSEMENUBACKGROUND_125, false);
    cool(this);
    set_value(editor(this), A, 0.0);
    lock(this);
    // Leaving for the canvas brings back placer and selector frames; the two handlers below go on
    // to another menu and restore neither.
    restore_placer(this);
}

void Frames::event_func_834()
{
    if (!ready(this, QUICK, "editormenu"))
        return;
    cool(this);
    lock(this);
    // Replaces the quick menu instead of closing it, so no return to the canvas happens in
    // between.
    change_menu(this, "editormenu");
    set_value(editor2(this), C, 0.0);
}

void Frames::event_func_835()
{
    if (!ready(this, QUICK, "editorsettingsmenu"))
        return;
    set_value(editor2(this), Z, 480.0);
    // Set before change_menu, so the new menu's buttons start with this slide style.
    set_value(editor4(this), C, 0.0);
    cool(this);
    lock(this);
    change_menu(this, "editorsettingsmenu");
    set_value(editor2(this), C, 0.0);
}
