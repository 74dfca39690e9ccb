// Written by hand: the name entry every typed text of the editor and the
// custom-level menus goes through. "givename" asks the scripts for the
// purpose's title and rules, opens the modal text input over the menu
// "name" and empties the naming box; on the tick after the dialog ends the
// ending events either put everything back (cancelled) or hand the text,
// cleaned by "sanitizetext", to the loops "name" and "name2" (confirmed).
// The level code (purpose 12) and the save slot's name (15) come from the
// main menu, which switched the editor group on for the dialog only.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "game/editor/editor.h"
#include "keyconv.h"
#include "objects/editext.h"
#include "objects/luaext.h"
#include "objects/tuvo/tuvo.h"

#include <string>

using namespace sheet;

namespace
{

constexpr double LEVEL_CODE = 12, SLOT_NAME = 15;

TuvoImpl *text_input(Frames *f)
{
    TuvoObject *obj = last<TuvoObject>(f, TYPE_TUVOEXTENSION_318);
    return obj == nullptr ? nullptr : &obj->tuvo;
}

EditObject *naming_box(Frames *f)
{
    return last<EditObject>(f, TYPE_EDITORNAMING_87);
}

void empty_naming_box(Frames *f)
{
    if (EditObject *box = naming_box(f))
        box->set_text(std::string());
}

double purpose(Frames *f)
{
    return value(editor(f), D);
}

bool from_start_menu(Frames *f)
{
    return string(editor3(f), J) == "editor_start";
}

// The dialog ended this tick the given way, over the menu "name".
bool ended(Frames *f, bool confirmed)
{
    TuvoImpl *t = text_input(f);
    if (!f->group_editor || t == nullptr || menu(f) != "name")
        return false;
    return confirmed ? t->OnTextInput() : t->OnTextInputCancelled();
}

// The tile cursor out of the view again, on its usual layer.
void park_cursor(Frames *f, bool hide_it)
{
    FrameObject *c = cursor(f);
    if (c == nullptr)
        return;
    c->set_position(83, -57);
    c->set_layer(1);
    if (hide_it)
        hide(c);
}

void cancel_steps(Frames *f)
{
    FrameObject *ed = editor(f);
    empty_naming_box(f);
    set_value(ed, C, 0.0);
    park_cursor(f, false);
    set_string(ed, A, std::string());
    set_value(ed, H, 5.0);
    set_value(editor2(f), H, 1.0);
    f->call_script("closemenu");
}

void confirm_steps(Frames *f, double lock)
{
    FrameObject *ed = editor(f);
    empty_naming_box(f);
    TuvoImpl *t = text_input(f);
    LuaObject::push_str(t != nullptr ? t->GetTextInput() : std::string());
    LuaObject::push_int(purpose(f));
    f->call_script("sanitizetext");
    set_string(ed, A, LuaObject::get_str_return(1));
    set_value(ed, C, 0.0);
    park_cursor(f, true);
    f->start_loop(LOOP_NAME, 1);
    f->call_script("closemenu");
    f->start_loop(LOOP_NAME2, 1);
    set_string(ed, A, std::string());
    // A code refused at once leaves nothing to wait for: its failure menu
    // takes input as any menu does.
    set_value(ed, H, string(ed, C) == "playlevels_get_fail" ? 5.0 : lock);
}

double download_lock(Frames *f)
{
    return value(f, TYPE_DATAGENERAL5_348, Z);
}

void leave_editor_group(Frames *f)
{
    f->group_editor = false;
}

} // namespace

// Events 565 to 568.
void Frames::loop_givename_0()
{
    if (!group_editor)
        return;
    const bool custom_text = value(last(this, TYPE_DATAGENERAL4_259), W) == 1.0;
    if (!custom_text)
        each(this, TYPE_LETTER_49, [](FrameObject *o) {
            if (alive(o) && string(o, A) == "leveltext")
                o->destroy();
        });
    else
        each(this, TYPE_HUDCUSTOMTEXT_319, [](FrameObject *o) {
            if (alive(o) && string(o, B) == "leveltext")
                o->destroy();
        });
    TuvoImpl *t = text_input(this);
    LuaObject::push_int(purpose(this));
    call_script("getnamegivingtitle");
    if (t != nullptr)
        t->SetTextInputTitle(LuaObject::get_str_return(1));
    set_string(editor3(this), H, LuaObject::get_str_return(2));
    EditObject *box = naming_box(this);
    if (t != nullptr) {
        t->SetTextInputDefault(box != nullptr ? box->get_text() : std::string());
        t->StartTextInput(string(editor3(this), H));
    }
    if (FrameObject *c = cursor(this))
        c->set_layer(2);
    empty_naming_box(this);
    LuaObject::push_str("name");
    call_script("submenu");
    set_string(last(this, TYPE_DATACONTROLS_202), A, translate_key_to_string(last_key));
    if (t != nullptr)
        t->SetTextInputDefault(std::string());
}

void Frames::event_func_2009()
{
    if (ended(this, false) && purpose(this) == LEVEL_CODE && from_start_menu(this))
        cancel_steps(this);
}

void Frames::event_func_2010()
{
    if (ended(this, false) && purpose(this) != LEVEL_CODE && purpose(this) != SLOT_NAME)
        cancel_steps(this);
}

void Frames::event_func_2011()
{
    if (!ended(this, false) ||
        !((purpose(this) == LEVEL_CODE && !from_start_menu(this)) || purpose(this) == SLOT_NAME))
        return;
    cancel_steps(this);
    leave_editor_group(this);
    if (FrameObject *selector = last(this, TYPE_INTROSELECTOR_193))
        show(selector);
}

void Frames::event_func_2012()
{
    if (ended(this, true) && purpose(this) == LEVEL_CODE && from_start_menu(this))
        confirm_steps(this, download_lock(this));
}

void Frames::event_func_2013()
{
    if (ended(this, true) && purpose(this) != LEVEL_CODE && purpose(this) != SLOT_NAME)
        confirm_steps(this, 10.0);
}

void Frames::event_func_2014()
{
    if (!ended(this, true) || purpose(this) != LEVEL_CODE || from_start_menu(this))
        return;
    confirm_steps(this, download_lock(this));
    leave_editor_group(this);
}

void Frames::event_func_2015()
{
    if (!ended(this, true) || purpose(this) != SLOT_NAME)
        return;
    confirm_steps(this, 5.0);
    leave_editor_group(this);
    LuaObject::push_str(menu(this));
    call_script("changemenu");
}
