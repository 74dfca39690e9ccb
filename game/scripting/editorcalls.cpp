// Written by hand: the script-callable functions of the level editor and a
// few level-flow scripts: hotbar slots (fill, lock, empty), the
// current-object list and its selector, renaming list entries, the online
// level list, a level's best result and visited path cells in the save
// file, the level-conversion transition, a level's palette cells in the
// pickers, the editor group around text input, and default sprites.
// Objects named by a script's number go through the live-object registry:
// -1, 0, a dead or a made-up handle name nothing and change nothing.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "media.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "objects/objectfactory.h"
#include "objects/stringparser.h"
#include "objects/tuvo/tuvo.h"
#include "stringcommon.h"

#include <string>
#include <vector>

using namespace sheet;

namespace
{

// The living instances of a type whose value letter is v, newest first, as
// a selection by that value keeps them.
std::vector<FrameObject *> holding(Frames *f, int type, Letter letter, double v)
{
    std::vector<FrameObject *> kept;
    each_holding(f, type, letter, v, [&](FrameObject *o) { kept.push_back(o); });
    return kept;
}

std::vector<FrameObject *> slot_buttons(Frames *f, double slot)
{
    return holding(f, TYPE_EDITORHOTBARBUTTON_351, B, slot);
}

std::vector<FrameObject *> slot_thumbnails(Frames *f, double slot)
{
    return holding(f, TYPE_EDITORTHUMBNAILHOTBAR_353, B, slot);
}

void empty_thumbnail(FrameObject *thumb)
{
    set_string(thumb, A, std::string());
    thumb->set_visible(false);
}

// The object a script's number names, when it has alterables to act on.
FrameObject *named_object(double h)
{
    FrameObject *obj = referred(h);
    return has_alterables(obj) ? obj : nullptr;
}

// Element 1 + "," + name + "," + element 3 of an entry's old text.
std::string renamed_entry(StringParser *parser, const std::string &old,
                          const std::string &name)
{
    parser->set(old);
    return parser->get_element(1) + "," + name + "," + parser->get_element(3);
}

double element_number(StringParser *parser, int n)
{
    const std::string &text = parser->get_element(n);
    return fast_atof(text.data(), text.data() + text.size());
}

const char CURRENT_OBJECT_MENU[] = "currobjlist";

} // namespace

// ---- the hotbar --------------------------------------------------------------

void Frames::KS_hotbar_empty_groups()
{
    const double slot = LuaObject::get_int(1);
    const std::vector<FrameObject *> buttons = slot_buttons(this, slot);
    if (buttons.empty())
        return;
    for (FrameObject *thumb : slot_thumbnails(this, val(buttons.front(), B)))
        empty_thumbnail(thumb);
    for (FrameObject *button : buttons) {
        set_string(button, A, std::string());
        val(button, D) = -1.0;
        val(button, E) = -1.0;
    }
}

void Frames::KS_hotbar_lock_groups()
{
    const std::vector<FrameObject *> buttons = slot_buttons(this, LuaObject::get_int(1));
    if (buttons.empty())
        return;
    const double state = LuaObject::get_int(2);
    for (FrameObject *button : buttons)
        val(button, C) = state;
    FrameObject *first_flair = nullptr;
    for (FrameObject *button : buttons) {
        FrameObject *flair =
            add_object(create_editorflair_364(button->x, button->y), button->layer);
        if (first_flair == nullptr)
            first_flair = flair;
    }
    first_flair->set_layer(2);
    const int n = pick_random(4, 1, 2, 3, 4);
    media.play_name("editor_lock" + std::to_string(n), -1,
                    to_int(last_value(this, TYPE_DATAGENERAL3_225, F)), 0, 0, 0);
}

void Frames::KS_addquickbar_groups()
{
    const double slot = LuaObject::get_int(1);
    std::vector<FrameObject *> buttons = slot_buttons(this, slot);
    if (buttons.empty())
        return;
    const std::vector<FrameObject *> thumbs = slot_thumbnails(this, slot);
    if (thumbs.empty())
        return;
    std::vector<FrameObject *> unmarked;
    for (FrameObject *button : buttons)
        if (!flag(button, 15))
            unmarked.push_back(button);
    if (unmarked.empty())
        return;
    const std::string name = LuaObject::get_str(2);
    const double c = LuaObject::get_int(3);
    for (FrameObject *button : unmarked) {
        set_string(button, A, name);
        val(button, D) = 0.0;
        val(button, E) = 0.0;
        val(button, C) = c;
    }
    // A slot with more pictures than buttons repeats its buttons' names.
    for (size_t k = 0; k < thumbs.size(); k++) {
        set_string(thumbs[k], A, str(unmarked[k % unmarked.size()], A));
        thumbs[k]->set_visible(true);
    }
    LuaObject::push_str(str(unmarked.front(), A));
    LuaObject::push_int(handle(thumbs.front()));
    LuaObject::push_int(slot);
    call_script("hotbar_updatethumbnail");
}

void Frames::KS_removequickbar_groups()
{
    ObjectList &buttons = instances[TYPE_EDITORHOTBARBUTTON_351];
    select_all(buttons);
    for_each(buttons, foreach_instance_removequickbar,
             &Frames::foreach_removequickbar_351_2_0);
}

// ---- the current-object list -------------------------------------------------

void Frames::KS_currobjlist_back_groups()
{
    Active *piece =
        static_cast<Active *>(add_object(create_editorobjlistbuttonback_346(13, -134), 1));
    piece->set_global_position(to_int(LuaObject::get_int(1)), to_int(LuaObject::get_int(2)));
    val(piece, F) = frame_x(piece);
    val(piece, G) = frame_y(piece);
    piece->force_animation(to_int(LuaObject::get_int(3)));
    LuaObject::push_int_return(handle(piece));
}

void Frames::KS_currobjlist_backdel_groups()
{
    each(this, TYPE_EDITOROBJLISTBUTTONBACK_346, alive,
         [](FrameObject *piece) { piece->destroy(); });
}

void Frames::KS_positioncurrobjselector_groups()
{
    ObjectList &entries = instances[TYPE_EDITOROBJLISTBUTTON_320];
    if (string(this, TYPE_DATAEDITOR_194, C) == CURRENT_OBJECT_MENU) {
        select_all(entries);
        for_each(entries, foreach_instance_positioncurrobjselector,
                 &Frames::foreach_positioncurrobjselector_320_2_0);
    }
    // The first walk may have cleared the wanted name, or a script it
    // called may have closed the menu.
    if (string(this, TYPE_DATAEDITOR_194, C) == CURRENT_OBJECT_MENU &&
        !string(this, TYPE_DATAEDITOR4_352, C).empty()) {
        select_all(entries);
        for_each(entries, foreach_instance_positioncurrobjselector2,
                 &Frames::foreach_positioncurrobjselector2_320_2_0);
    }
}

void Frames::KS_setobjlisttopleft_groups()
{
    const int x = to_int(LuaObject::get_int(1));
    const int y = to_int(LuaObject::get_int(2));
    each(this, TYPE_GAMEOBJLISTTOPLEFT_322, alive,
         [&](FrameObject *corner) { corner->set_global_position(x, y); });
}

void Frames::KS_updateobjlistname_byname_groups()
{
    ObjectList &entries = instances[TYPE_EDITOROBJLISTBUTTON_320];
    select_all(entries);
    for_each(entries, foreach_instance_updateobjlistname,
             &Frames::foreach_updateobjlistname_320_2_0);
}

void Frames::KS_updateobjlistname_hack_groups()
{
    FrameObject *entry = named_object(LuaObject::get_int(1));
    StringParser *parser = comma_parser(this);
    if (entry == nullptr || parser == nullptr)
        return;
    set_string(entry, A, renamed_entry(parser, str(entry, A), LuaObject::get_str(2)));
}

// ---- the online level list and the scripts' line list ----------------------

void Frames::KS_getlistlevel_groups()
{
    const int i = to_int(LuaObject::get_int(1));
    auto *extension = static_cast<TuvoObject *>(last(this, TYPE_TUVOEXTENSION_318));
    if (extension == nullptr) {
        // Six empty texts, as for an index outside the list.
        for (int n = 0; n < 6; n++)
            LuaObject::push_str_return(std::string());
        return;
    }
    TuvoImpl &tuvo = extension->tuvo;
    LuaObject::push_str_return(tuvo.GetLevelListID(i));
    LuaObject::push_str_return(tuvo.GetLevelListName(i));
    LuaObject::push_str_return(tuvo.GetLevelListAuthor(i));
    LuaObject::push_str_return(tuvo.GetLevelListDifficulty(i));
    LuaObject::push_str_return(tuvo.GetLevelListTagline(i));
    LuaObject::push_str_return(tuvo.GetLevelListThumbnail(i));
}

void Frames::KS_getlevelcount_groups()
{
    auto *extension = static_cast<TuvoObject *>(last(this, TYPE_TUVOEXTENSION_318));
    const int count = extension != nullptr ? extension->tuvo.GetLevelListCount() : 0;
    set_value(last(this, TYPE_DATAGENERAL3_225), Z, count);
    LuaObject::push_int_return(count);
}

void Frames::KS_addtolist_groups()
{
    const std::string line = LuaObject::get_str(1);
    if (auto *list = last<ListObject>(this, TYPE_LEVELLIST_32))
        list->add_line(line);
}

// ---- results and paths in the save file ------------------------------------

void Frames::KS_savelevel_groups()
{
    if (!group_play)
        return;
    FrameObject *level = named_object(LuaObject::get_int(1));
    INI *save = last<INI>(this, TYPE_INISAVE_72);
    if (level == nullptr || save == nullptr || str(level, D).empty())
        return;
    const std::string &world = string(this, TYPE_DATAGENERAL_1, B);
    const double result = LuaObject::get_int(2);
    if (result > save->get_value_int(world, str(level, D), 0))
        save->set_value_int(world, str(level, D), to_int(result));
}

void Frames::KS_savepath_groups()
{
    if (!group_play)
        return;
    FrameObject *cell = named_object(LuaObject::get_int(1));
    INI *save = last<INI>(this, TYPE_INISAVE_72);
    if (cell == nullptr || save == nullptr)
        return;
    const std::string key = string(this, TYPE_DATAGENERAL_1, C) + "," +
                            fast_dtoa(val(cell, D)) + "," + fast_dtoa(val(cell, E));
    const std::string &world = string(this, TYPE_DATAGENERAL_1, B);
    // A cell once visited keeps its first number.
    if (save->get_value_int(world, key, 0) == 0)
        save->set_value_int(world, key, to_int(LuaObject::get_int(2)));
}

// ---- level conversion --------------------------------------------------------

void Frames::KS_levelconversion_groups()
{
    FrameObject *general = last(this, TYPE_DATAGENERAL_1);
    if (group_play && value(general, U) == 0.0 && value(general, S) == 0.0) {
        set_value(general, S, 1.0);
        set_value(general, T, 6.0);
        start_loop(LOOP_TRANSITION, 1);
    }
    if (group_play && value(general, U) == 0.0 &&
        last_value(this, TYPE_DATAEDITOR_194, O) == 3.0) {
        set_value(last(this, TYPE_DATA3D_366), P, 1.0);
        start_loop(LOOP_MARK_LEVELWIN, 1);
    }
}

// ---- a level's data in the editor's pickers and numbers --------------------

void Frames::KS_leveldata_groups()
{
    FrameObject *level = named_object(LuaObject::get_int(1));
    if (level == nullptr)
        return;
    const std::vector<FrameObject *> numbers = holding(this, TYPE_EDITORNUMBER_338, A, 0.0);
    if (numbers.empty())
        return;
    if (StringParser *parser = comma_parser(this)) {
        const std::pair<int, Letter> pickers[] = {{TYPE_EDITORPALETTEPICKER_208, J},
                                                  {TYPE_EDITORPALETTEPICKER2_268, I}};
        for (const auto &[type, cell] : pickers) {
            parser->set(str(level, cell));
            const double x = element_number(parser, 1), y = element_number(parser, 2);
            each(this, type, alive, [&](FrameObject *picker) {
                set_value(picker, D, x);
                set_value(picker, E, y);
            });
        }
    }
    for (FrameObject *number : numbers) {
        val(number, B) = val(level, M);
        val(number, C) = val(level, N);
        val(number, E) = val(level, L);
    }
}

// ---- text input and default sprites ----------------------------------------

void Frames::KS_enabletextinput_groups()
{
    // Only true and false act: get_bool reads 2 as 2.
    const int on = LuaObject::get_bool(1);
    if (on == 0)
        group_editor = 0;
    if (on == 1 && !group_editor)
        group_editor = 1;
}

void Frames::KS_restoredefaults_groups()
{
    // The loop reads the call's three arguments itself.
    if (referred(LuaObject::get_int(1)) != nullptr)
        start_loop(LOOP_RESTOREDEFAULTS, 32);
}
