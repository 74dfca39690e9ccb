// Written by hand: the menu framework's whole-menu loops. "fixpos" ends a
// menu's slide by putting every shown menu object at its home position
// plus the (now settled) slide offset; "scrollarea" hands the scripts the
// scrollable menu objects they have not seen yet, each once; the others
// show and hide the title screen, disable every menu button, open the
// level-code entry and ask the level objects to place themselves again.
#include "generated/frame1_1.h"
#include "game/menus/menus.h"

#include "game/spine/access.h"
#include "objects/editext.h"
#include "objects/luaext.h"
#include "platform.h"

#include <cctype>
#include <string>

using namespace sheet;

namespace
{

// The frame's qualifier lists the menu loops walk.
constexpr int LEVEL_OBJECTS = 0;
constexpr int TITLE_SCREEN = 4;
constexpr int SCROLLABLE = 7;
constexpr int MENU_BUTTONS = 8;

// Set once "scrollarea" handed an object to the scripts.
constexpr int SEEN_BY_SCROLLAREA = 8;
// Set on a menu button that slides with its page.
constexpr int SLIDES_WITH_PAGE = 20;

FrameObject *menu_state(Frames *f)
{
    return last(f, TYPE_DATAEDITOR4_352);
}

// Whether the placing events of layout mode c may act: the menu is not
// sliding off.
bool settles(Frames *f, double c)
{
    FrameObject *state = menu_state(f);
    return value(state, Q) == 0.0 && value(state, C) == c;
}

// Moves obj to its home position, held in its values hx and hy, plus the
// menu's slide offset.
void place(Frames *f, FrameObject *obj, Letter hx, Letter hy)
{
    FrameObject *menu = last(f, TYPE_DATAEDITOR2_241);
    obj->set_x(to_int(val(obj, hx) + value(menu, Y)));
    obj->set_y(to_int(val(obj, hy) + value(menu, Z)));
}

template <class Test>
void place_where(Frames *f, int type, Letter hx, Letter hy, Test test)
{
    each_alive(f, type, test, [&](FrameObject *obj) { place(f, obj, hx, hy); });
}

void place_shown(Frames *f, int type, Letter hx, Letter hy)
{
    place_where(f, type, hx, hy, shown);
}

template <class Act> void each_of_qualifier(Frames *f, int list, Act act)
{
    each_alive_of(f, list, [&](FrameObject *obj) {
        if (has_alterables(obj))
            act(obj);
    });
}

void set_title_visible(Frames *f, bool on)
{
    each_alive_of(f, TITLE_SCREEN, [on](FrameObject *obj) { obj->set_visible(on); });
}

// A level code as the sharing service gives them: four letters or digits,
// a dash, four more.
bool is_level_code(const std::string &text)
{
    if (text.size() != 9 || text[4] != '-')
        return false;
    for (size_t i = 0; i < text.size(); i++)
        if (i != 4 && !std::isalnum(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

} // namespace

// ---- "fixpos" ---------------------------------------------------------------------

void Frames::event_func_37()
{
    if (settles(this, 0))
        place_shown(this, TYPE_EDITOREBUTTONICON_345, E, F);
}

void Frames::event_func_38()
{
    if (settles(this, 0))
        place_where(this, TYPE_HUDCUSTOMTEXT_319, O, P,
                    [](FrameObject *o) { return val(o, C) == 0.0; });
}

void Frames::event_func_39()
{
    if (settles(this, 0))
        place_shown(this, TYPE_EDITORSLIDER_226, R, S);
}

void Frames::event_func_40()
{
    if (!settles(this, 0))
        return;
    each_of_qualifier(this, MENU_BUTTONS, [&](FrameObject *obj) {
        if (shown(obj))
            place(this, obj, R, S);
    });
}

void Frames::event_func_41()
{
    if (settles(this, 0))
        place_shown(this, TYPE_EDITORNUMBER_338, F, G);
}

void Frames::event_func_42()
{
    if (settles(this, 0))
        place_shown(this, TYPE_TUTORIALARROWBASE_361, X, Y);
}

void Frames::event_func_43()
{
    if (settles(this, 0))
        place_shown(this, TYPE_EDITORCOLOURSELECTOR_334, C, D);
}

void Frames::event_func_44()
{
    if (settles(this, 0))
        place_shown(this, TYPE_HUDCOMPLETIONICON_342, D, E);
}

void Frames::event_func_45()
{
    if (settles(this, 2))
        place_shown(this, TYPE_HUDCOMPLETIONICON_342, D, E);
}

void Frames::event_func_46()
{
    if (settles(this, 0))
        place_where(this, TYPE_LETTER_49, F, G,
                    [](FrameObject *o) { return str(o, A) != "editorname" && shown(o); });
}

void Frames::event_func_47()
{
    if (settles(this, 1))
        place_where(this, TYPE_EDITOROBJLISTBUTTON_320, R, S,
                    [](FrameObject *) { return true; });
}

// The sliding buttons take their letters with them; this one places while
// the menu slides off too.
void Frames::event_func_48()
{
    if (value(menu_state(this), C) != 2.0)
        return;
    QualifierList &buttons = qualifiers[MENU_BUTTONS];
    select_living(buttons,
                  [](FrameObject *o) { return flag(o, SLIDES_WITH_PAGE) && shown(o); });
    for_each(buttons, foreach_instance_buttonslide,
             &Frames::foreach_buttonslide_32825_2_0);
}

void Frames::event_func_49()
{
    if (settles(this, 2))
        place_where(this, TYPE_LETTER_49, F, G,
                    [](FrameObject *o) { return val(o, H) == 1.0 && shown(o); });
}

void Frames::event_func_50()
{
    if (settles(this, 2))
        place_where(this, TYPE_HUDCUSTOMTEXT_319, O, P,
                    [](FrameObject *o) { return val(o, Q) == 1.0 && val(o, C) == 0.0; });
}

void Frames::event_func_51()
{
    if (!settles(this, 0))
        return;
    auto any = [](FrameObject *) { return true; };
    place_where(this, TYPE_EDITORLEVELSIZEFRAME_330, D, E, any);
    place_where(this, TYPE_EDITORCOUNTER_331, F, G, any);
    place_where(this, TYPE_EDITOROBJLISTBUTTONBACK_346, F, G, any);
}

// ---- "scrollarea" ---------------------------------------------------------------------

void Frames::event_func_63()
{
    LuaObject::push_table_start();
}

void Frames::event_func_64()
{
    QualifierList &scrollable = qualifiers[SCROLLABLE];
    select_living(scrollable, [](FrameObject *o) {
        return !flag(o, SEEN_BY_SCROLLAREA) && shown(o);
    });
    for_each(scrollable, foreach_instance_scrollarea,
             &Frames::foreach_scrollarea_32840_2_0);
}

void Frames::event_func_65()
{
    LuaObject::push_table_end();
    call_script("scrollarea");
}

// ---- title, buttons, code entry, level objects
// -----------------------------------------------

void Frames::event_func_409()
{
    set_title_visible(this, false);
}

void Frames::event_func_613()
{
    set_title_visible(this, true);
    each_alive(
        this, TYPE_TITLEBACKGROUND_260, [](FrameObject *) { return true; },
        [](FrameObject *obj) { obj->set_visible(true); });
}

void Frames::event_func_636()
{
    each_of_qualifier(this, MENU_BUTTONS, [](FrameObject *obj) { val(obj, M) = 1.0; });
}

// Only a text of a level code's form enters the box; anything else on the
// clipboard is not the player's code.
void Frames::event_func_632()
{
    const std::string text = platform_get_clipboard();
    if (!is_level_code(text))
        return;
    if (EditObject *box = last<EditObject>(this, TYPE_EDITORNAMING_87))
        box->set_text(text);
}

void Frames::event_func_633()
{
    FrameObject *menu = last(this, TYPE_DATAEDITOR_194);
    set_value(menu, D, 12.0);
    start_loop(LOOP_GIVENAME, 1);
    set_value(menu, H, value(last(this, TYPE_DATAGENERAL5_348), Z));
    set_value(menu, B, 0.0);
    set_string(last(this, TYPE_DATAGENERAL_1), B, "levels");
}

void Frames::event_func_564()
{
    each_of_qualifier(this, LEVEL_OBJECTS, [](FrameObject *obj) { val(obj, V) = 7.0; });
}
