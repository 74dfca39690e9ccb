// Written by hand: the map screen's side of the map cursor. The rules move
// the cursor; these events tell them a map has loaded, hand them the
// confirm key, rebuild the level once the transition into it has covered
// the screen, and run the small chooser "enterlevel_multiple" for an entry
// that holds several levels. They also ask for the name under the cursor,
// clear the letters of an editor-made level name and ask for paths to be
// revealed.
#include "game/play/play.h"

#include "objects/luaext.h"

using namespace sheet;

namespace
{

// Gate shared by the chooser events 1832 to 1843. With the play group off, the current menu is not
// even asked for.
bool choosing(Frames *f)
{
    return f->group_play && current_menu(f) == "enterlevel_multiple";
}

FrameObject *editor2(Frames *f)
{
    return last(f, TYPE_DATAEDITOR2_241);
}

// The cursor's value A is the choice: 0 stands for the "return" button, and 1 up to value E of
// DataEditor2 for the levels. It can leave that range for a moment, until events 1837 and 1838
// wrap it.
double choice(Frames *f)
{
    return value(menu_cursor(f), A);
}

// The newest chooser button that passes test; null when none.
template <class Test> FrameObject *chooser_button(Frames *f, Test test)
{
    FrameObject *found = nullptr;
    each(
        f, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *o) { return has_alterables(o) && test(o); },
        [&](FrameObject *o) {
            // The walk cannot be stopped from here, so later hits are passed over and the first
            // one stays.
            if (found == nullptr)
                found = o;
        });
    return found;
}

// Back to the map; held actions wait until let go.
void close_chooser(Frames *f)
{
    FrameObject *g = general(f);
    // Event 1829 needs O at 0 before it takes the confirm key. With O at 5, the press that closed
    // the chooser cannot at once count as entering the entry under the map cursor.
    set_value(g, O, 5.0);
    set_value(g, D, -1.0);
    f->call_script("closemenu");
    set_shown(menu_cursor(f), false);
    set_value(menu_cursor(f), A, 0.0);
    set_shown(menu_background(f), false);
}

// Into the level whose number DataVars_55 value A holds, or that the
// clicked button names.
void enter_chosen(Frames *f, FrameObject *clicked)
{
    FrameObject *g = general(f);
    set_value(g, O, 5.0);
    set_value(g, D, -1.0);
    set_shown(menu_cursor(f), false);
    set_value(menu_cursor(f), A, 0.0);
    set_shown(menu_background(f), false);
    // R and S are the map sequence and its timer. Both go back to 0, so no unlock or gate sequence
    // is left running on the way into the level.
    set_value(general2(f), R, 0.0);
    set_value(general2(f), S, 0.0);
    // A null button means the choice was made by key. Value A of DataVars_55 then already holds
    // the level, written by foreach_multiplelevels_206_2_0 while the choice was above 0.
    if (clicked != nullptr) {
        if (StringParser *comma = comma_parser(f)) {
            comma->set(str(clicked, A));
            // Element 1 of a button's text is its place in the chooser and element 2 its level. A
            // button with elements 3 and 17 is picked by choice 3 and puts 17 in value A.
            const std::string &level = comma->get_element(2);
            set_value(last(f, TYPE_DATAVARS_55), A,
                      fast_atof(level.data(), level.data() + level.size()));
        }
    }
    f->call_script("closemenu");
    // Started last, because the level number must be in value A before the loop looks for it.
    f->start_loop(LOOP_ENTERLEVEL, 1);
}

// The shared condition of the cursor-name and editor-name events.
bool map_settled(Frames *f)
{
    // Value P of the editor data is the latch: events 1877 and 1879 set it to 1 once they have
    // found name objects, which shuts this condition until P is 0 again.
    FrameObject *g = general(f);
    return f->group_play && value(g, C) == 0.0 && value(g, L) == 0.0 &&
           value(editor_data(f), P) == 0.0;
}

// Destroys the objects of type whose string letter is "editorname"; true
// when there were any. Objects destroyed earlier in the tick still count,
// so the second event of each pair sees what the first destroyed.
bool destroy_editor_name(Frames *f, int type, Letter letter)
{
    bool any = false;
    each(
        f, type, [&](FrameObject *o) { return has_alterables(o) && str(o, letter) == "editorname"; },
        [&](FrameObject *o) {
            any = true;
            o->destroy();
        });
    return any;
}

// Looks without destroying, so that event 1879 can set its latch before it removes the texts.
bool has_editor_name(Frames *f, int type, Letter letter)
{
    bool any = false;
    each(
        f, type, [&](FrameObject *o) { return has_alterables(o) && str(o, letter) == "editorname"; },
        [&](FrameObject *) { any = true; });
    return any;
}

// Letters wait for value W of DataGeneral4 as well, which the texts in texts_may_go do not.
bool letters_may_go(Frames *f)
{
    return map_settled(f) && value(general2(f), G) == 0.0 && value(general4(f), W) == 0.0;
}

bool texts_may_go(Frames *f)
{
    return map_settled(f) && value(general2(f), G) == 0.0;
}

} // namespace

void Frames::event_func_1828()
{
    FrameObject *g = general(this);
    if (!group_play || value(g, L) != 2.0 || value(g, C) != 0.0)
        return;
    // One object is enough. A value L of 2 or 3 counts, while 1 or less does not.
    if (first_listed_in_qualifier(this, 1, [](FrameObject *o) {
            return has_alterables(o) && val(o, L) > 1.0;
        }) != nullptr)
        call_script("mapcursor_levelstart");
}

// Takes the confirm key on the map. Every condition has to hold in the same tick: no transition
// blob, no exit under way (C), no hold (O), and the other state values at rest.
void Frames::event_func_1829()
{
    FrameObject *g = general(this);
    if (!group_play || value(controls(this), I) != 1.0 || value(general3(this), Y) != 0.0 ||
        value(g, C) != 0.0 || value(g, O) != 0.0 || value(g, A) != 0.0 ||
        any_instance(this, TYPE_TRANSITIONBLOB_89) || !in_game(this) || value(g, S) != 0.0 ||
        value(editor_data(this), O) != 0.0)
        return;
    // The handle is pushed before the call, so the script finds it as its argument.
    LuaObject::push_int(handle(last(this, TYPE_DATAVARS_55)));
    call_script("mapcursor_enter");
    // O leaves 0 here, so a key that stays down does not call the script again on the next tick.
    set_value(g, O, 5.0);
}

// Waits for T at 9 and R at 2, then rebuilds. The old level has to be cleared before loop "new"
// fills the room again, or the objects of both would mix.
void Frames::event_func_1830()
{
    FrameObject *g = general(this);
    if (!group_play || value(g, T) != 9.0 || value(g, R) != 2.0 || !in_game(this))
        return;
    call_script("clearunits");
    start_loop(LOOP_CLEAR, 1);
    start_loop(LOOP_NEW, 1);
    // O at 10 keeps event 1829 from taking the confirm key at once. S goes back to 0, which events
    // 1829 and 1885 both need before they act.
    set_value(g, O, 10.0);
    set_value(g, S, 0.0);
    start_loop(LOOP_SHOWLEVELINTRO, 1);
}

void Frames::event_func_1831()
{
    if (!group_play || value(general(this), C) != 0.0)
        return;
    // Shows the icons whose value L is above 0. Those at 0 or below are left as they are, not
    // hidden.
    each(
        this, TYPE_LEVEL_85, [](FrameObject *o) { return has_alterables(o) && val(o, L) > 0.0; },
        [](FrameObject *o) { o->set_visible(true); });
}

// Repeated each tick while the chooser is open, so the background returns to the corner and the
// cursor is visible whatever else moved or hid them.
void Frames::event_func_1832()
{
    if (!choosing(this))
        return;
    if (FrameObject *back = menu_background(this)) {
        back->set_visible(true);
        back->set_global_position(0, 0);
    }
    set_shown(menu_cursor(this), true);
}

void Frames::event_func_1833()
{
    if (!choosing(this) || !(choice(this) > 0.0))
        return;
    ObjectList &buttons = instances[TYPE_EDITOREDITORBUTTON_206];
    // All buttons are selected first, as narrowing can only take objects away from the selection.
    // The loop body then compares each button's number with the choice, moves the cursor to the
    // match and stores its level for event 1843.
    select_all(buttons);
    narrow(buttons,
           [](FrameObject *o) { return has_alterables(o) && str(o, B) == "MultipleLevels"; });
    for_each(buttons, foreach_instance_multiplelevels, &Frames::foreach_multiplelevels_206_2_0);
}

void Frames::event_func_1834()
{
    if (!choosing(this) || choice(this) != 0.0)
        return;
    FrameObject *back = chooser_button(
        this, [](FrameObject *o) { return str(o, A) == "return" && str(o, B) == "MultipleLevels"; });
    FrameObject *c = menu_cursor(this);
    if (back == nullptr || c == nullptr)
        return;
    // The cursor stands 0.6 of value J before the button's box edge. With the edge at 200 and J at
    // 24 that is 200 - 14.4 = 185.6, then made an integer. The level buttons use the same offset.
    c->set_x(to_int(back->get_box_index(0) + value(general(this), J) * -0.6));
    c->set_y(frame_y(back));
}

// Steps back by one and may leave the choice at -1, which event 1837 turns into the last level.
void Frames::event_func_1835()
{
    if (choosing(this) && value(controls(this), T) < 0.0 && value(general2(this), V) == 0.0)
        step_menu_cursor(this, -1.0);
}

void Frames::event_func_1836()
{
    if (choosing(this) && value(controls(this), T) > 0.0 && value(general2(this), V) == 0.0)
        step_menu_cursor(this, 1.0);
}

// Wraps downwards: with E at 4, a step back from 0 gives -1 and the choice becomes 4.
void Frames::event_func_1837()
{
    if (choosing(this) && choice(this) < 0.0)
        set_value(menu_cursor(this), A, value(editor2(this), E));
}

// Wraps upwards: with E at 4, a step on from 4 gives 5 and the choice becomes 0, the "return"
// button. A choice equal to E is still valid.
void Frames::event_func_1838()
{
    if (choosing(this) && choice(this) > value(editor2(this), E))
        set_value(menu_cursor(this), A, 0.0);
}

void Frames::event_func_1839()
{
    if (!choosing(this))
        return;
    // Value O at 1 marks the clicked button. The cursor's choice plays no part, so a click on
    // "return" closes the chooser from any position.
    if (chooser_button(this, [](FrameObject *o) {
            return str(o, A) == "return" && val(o, O) == 1.0;
        }) != nullptr &&
        buttons_free(this))
        close_chooser(this);
}

void Frames::event_func_1840()
{
    if (choosing(this) && buttons_free(this) && value(controls(this), F) == 1.0)
        close_chooser(this);
}

// The confirm key on choice 0 closes the chooser. A choice above 0 belongs to event 1843, so one
// press cannot meet both conditions.
void Frames::event_func_1841()
{
    if (choosing(this) && choice(this) == 0.0 && buttons_free(this) &&
        value(controls(this), I) == 1.0)
        close_chooser(this);
}

void Frames::event_func_1842()
{
    if (!choosing(this))
        return;
    // Any clicked button not named "return" is taken as a level, and its own text gives the
    // number, whatever the cursor points at.
    FrameObject *clicked = chooser_button(
        this, [](FrameObject *o) { return str(o, A) != "return" && val(o, O) == 1.0; });
    if (clicked != nullptr && buttons_free(this))
        enter_chosen(this, clicked);
}

void Frames::event_func_1843()
{
    if (choosing(this) && choice(this) > 0.0 && buttons_free(this) &&
        value(controls(this), I) == 1.0)
        enter_chosen(this, nullptr);
}

void Frames::event_func_1875()
{
    if (map_settled(this) && value(editor2(this), J) == 1.0 && value(general2(this), G) == 0.0)
        call_script("mapcursor_displayname");
}

void Frames::event_func_1876()
{
    if (letters_may_go(this))
        destroy_editor_name(this, TYPE_LETTER_49, A);
}

// Second of the letter pair. Letters that event 1876 destroyed in this tick still count, so the
// result is true and P becomes 1. That also shuts the text pair, which asks map_settled too.
void Frames::event_func_1877()
{
    if (letters_may_go(this) && destroy_editor_name(this, TYPE_LETTER_49, A))
        set_value(editor_data(this), P, 1.0);
}

void Frames::event_func_1878()
{
    if (texts_may_go(this))
        destroy_editor_name(this, TYPE_HUDCUSTOMTEXT_319, B);
}

void Frames::event_func_1879()
{
    // The latch is set before the texts go. Once P is 1, texts_may_go fails, so the removal is not
    // repeated on later ticks.
    if (texts_may_go(this) && has_editor_name(this, TYPE_HUDCUSTOMTEXT_319, B)) {
        set_value(editor_data(this), P, 1.0);
        destroy_editor_name(this, TYPE_HUDCUSTOMTEXT_319, B);
    }
}

void Frames::event_func_1880()
{
    FrameObject *g = general(this);
    if (!group_play || !in_game(this) || value(g, C) != 0.0 || value(g, L) != 0.0)
        return;
    bool hidden_path = false;
    // A path with L above 0 and Q still at 0 is waiting to be revealed. The walk merely notes that
    // one exists; the script is called once per tick, however many there are.
    each(
        this, TYPE_PATH_213,
        [](FrameObject *o) { return has_alterables(o) && val(o, L) > 0.0 && val(o, Q) == 0.0; },
        [&](FrameObject *) { hidden_path = true; });
    if (!hidden_path)
        return;
    LuaObject::push_int(handle(general3(this)));
    call_script("revealpaths");
}
