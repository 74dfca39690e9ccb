// Written by hand: searching the editor's list menus and narrowing the
// object lists by tags. A key typed in the level list, the sprite choice or
// either object list is offered to the scripts; when they say it begins a
// search, "testforsearch" opens the name dialog with that menu's search text
// and the purpose that applies the confirmed text to it. The tag submenu
// collects its switched-on tags into a table for the scripts' list builder.
//
// An object search asks the scripts for its title and rules as a search
// (the purpose is set before the dialog opens), not with whatever purpose
// the last dialog left behind.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "game/editorbuttons/buttons.h"
#include "game/editor/search.h"
#include "keyconv.h"
#include "objects/luaext.h"
#include "run.h"

#include <string>

using namespace sheet;
using namespace sheet::buttons;

namespace
{

constexpr double LEVEL_SEARCH = 13, SPRITE_SEARCH = 14, OBJECT_SEARCH = 7;
const char CURRENT_LIST[] = "currobjlist", FULL_LIST[] = "objlist", TAGS[] = "objlist_tags";

FrameObject *vars(Frames *f)
{
    return last(f, TYPE_DATAVARS_55);
}

bool in_menu(Frames *f, const char *name)
{
    return f->group_editor && menu(f) == name;
}

// A key went down this tick in a list menu that takes commands.
bool key_typed(Frames *f, const char *list)
{
    return in_menu(f, list) && f->last_key != -1 && !tutorial(f) && cooled(f);
}

bool nothing_dragged(Frames *f)
{
    return value(editor(f), N) == 0.0;
}

void hide_every(Frames *f, int type)
{
    each(f, type, [](FrameObject *o) { hide(o); });
}

// The scripts said the typed key begins a search, and no command has acted
// in this pass yet.
bool search_begins(Frames *f, const char *list)
{
    return in_menu(f, list) && value(vars(f), M) == 1.0 && cooled(f);
}

void open_search(Frames *f, const std::string &text, double purpose)
{
    set_naming_text(f, text);
    set_value(editor(f), D, purpose);
    f->start_loop(LOOP_GIVENAME, 1);
    cool(f);
}

} // namespace

namespace sheet
{

void offer_typed_key(Frames *f)
{
    LuaObject::push_str(translate_key_to_string(f->last_key));
    LuaObject::push_int(f->last_key);
    f->call_script("editor_testforsearch");
    set_value(vars(f), M, LuaObject::get_int_return(1));
    f->start_loop(LOOP_TESTFORSEARCH, 1);
}

} // namespace sheet

// ---- typing in a list menu -------------------------------------------------------

void Frames::event_func_2007()
{
    if (key_typed(this, "spriteselect"))
        offer_typed_key(this);
}

void Frames::event_func_2095()
{
    if (key_typed(this, CURRENT_LIST) && !is_key_pressed(KEY_LCTRL) && nothing_dragged(this))
        offer_typed_key(this);
}

void Frames::event_func_2307()
{
    if (key_typed(this, FULL_LIST))
        offer_typed_key(this);
}

// Events 1051 to 1054: the first that acts locks the menu, so one verdict
// opens one dialog.
void Frames::loop_testforsearch_0()
{
    if (search_begins(this, "level")) {
        open_search(this, string(editor2(this), D), LEVEL_SEARCH);
        lock(this);
    }
    if (search_begins(this, "spriteselect")) {
        open_search(this, string(editor2(this), D), SPRITE_SEARCH);
        lock(this);
    }
    if (search_begins(this, CURRENT_LIST) && nothing_dragged(this)) {
        open_search(this, string(editor4(this), F), OBJECT_SEARCH);
        hide_every(this, TYPE_EDITORPREVIEWICON_325);
        lock(this);
    }
    if (search_begins(this, FULL_LIST)) {
        open_search(this, string(editor2(this), D), OBJECT_SEARCH);
        each(this, TYPE_EDITORPREVIEWICON_325, [](FrameObject *o) {
            hide(o);
            o->set_global_position(-12, -118);
        });
        hide_every(this, TYPE_EDITORTHUMBNAILACTIVE_321);
        lock(this);
    }
}

// ---- the tag submenu ---------------------------------------------------------------

void Frames::event_func_2093()
{
    if (!in_menu(this, CURRENT_LIST) || !cooled(this) || !nothing_dragged(this) ||
        tutorial(this) || value(controls2(this), T) != 1.0)
        return;
    cool(this);
    FrameObject *e2 = editor2(this);
    set_value(e2, L, 1.0);
    set_value(e2, B, 0.0);
    set_value(e2, C, 0.0);
    sub_menu(this, TAGS);
    hide_every(this, TYPE_EDITORPREVIEWICON_325);
    lock(this);
}

void Frames::event_func_2308()
{
    if (!in_menu(this, FULL_LIST) || value(controls2(this), T) != 1.0 ||
        value(this, TYPE_DATAGENERAL4_259, X) != 0.0 || !cooled(this) || !unlocked(this))
        return;
    FrameObject *e2 = editor2(this);
    set_value(e2, B, 0.0);
    set_value(e2, C, 0.0);
    cool(this);
    set_value(e2, L, 0.0);
    sub_menu(this, TAGS);
    hide_every(this, TYPE_EDITORTHUMBNAILACTIVE_321);
    each(this, TYPE_EDITORPREVIEWICON_325, [](FrameObject *o) {
        hide(o);
        o->set_global_position(-5, -116);
    });
    lock(this);
}

// The pad confirms the tags chosen over the current object list; over the
// full list only the submenu's own buttons do.
void Frames::event_func_2310()
{
    if (!in_menu(this, TAGS) || !unlocked(this) || value(editor2(this), L) != 1.0 ||
        !cooled(this) || tutorial(this) ||
        value(this, TYPE_DATACONTROLSEDITOR3_363, L) != 1.0)
        return;
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    cool(this);
    LuaObject::push_nil();
    LuaObject::push_table_start();
    start_loop(LOOP_OBJLIST_TAGS_GET, 1);
    LuaObject::push_table_end();
    call_script("editor_objects_build");
    close_menu(this);
    change_menu(this, "currobjlist_update");
    lock(this);
}

// Events 569 and 570: the switched-on tags, newest button first, into the
// open table and the editor's tag text.
void Frames::loop_objlist_tags_get_0()
{
    if (!group_editor)
        return;
    set_string(editor4(this), H, std::string());
    ObjectList &buttons = instances[TYPE_EDITOREDITORBUTTON_206];
    select_living(buttons, [](FrameObject *o) {
        const std::string &name = str(o, A);
        return name != "return" && name != "cleartags" && val(o, Q) == 1.0 &&
               str(o, B) == "EditorObjectList_tags";
    });
    for_each(buttons, foreach_instance_objlist_tags_get,
             &Frames::foreach_objlist_tags_get_206_2_0);
}
