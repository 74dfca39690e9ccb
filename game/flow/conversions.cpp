// Written by hand: level conversions. The scripts record in the save file
// what a level's objects turned into; when the level loads again each
// record goes back to the scripts' "handleconvertedlevels" as the converted
// name and a table of what it became (left empty when no object of the
// level bears that name any more). Levels converted while played on their
// own are counted once each.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/luaext.h"

#include <string>

using namespace sheet;

namespace
{

INI *save_file(Frames *f)
{
    return last<INI>(f, TYPE_INISAVE_72);
}

const std::string &world(Frames *f)
{
    return string(last(f, TYPE_DATAGENERAL_1), B);
}

const std::string &level_name(Frames *f)
{
    return string(last(f, TYPE_DATAGENERAL_1), C);
}

// The save group of the current level's records.
std::string record_group(Frames *f)
{
    return world(f) + "_" + level_name(f) + "_convert";
}

} // namespace

// handleconvertedlevels: one pass per record.
void Frames::event_func_141()
{
    INI *save = save_file(this);
    if (!group_play || save == nullptr)
        return;
    const int records = save->get_value_int(record_group(this), "converts", 0);
    if (records > 0)
        start_loop(LOOP_HANDCONVLEVELS, records);
}

// handconvlevels: record n, its first name.
void Frames::event_func_138()
{
    INI *save = save_file(this);
    StringParser *parser = comma_parser(this);
    if (!group_play || save == nullptr || parser == nullptr)
        return;
    const int n = fast_loops[LOOP_HANDCONVLEVELS].index;
    parser->set(save->get_string(record_group(this), std::to_string(n)));
    LuaObject::push_str(parser->get_element(1));
}

// handconvlevels: the names it became, as one table.
void Frames::event_func_139()
{
    StringParser *parser = comma_parser(this);
    if (!group_play || parser == nullptr)
        return;
    LuaObject::push_table_start();
    start_loop(LOOP_HANDLECONVLEVELS, parser->get_count() - 1);
}

void Frames::event_func_140()
{
    if (!group_play)
        return;
    LuaObject::push_table_end();
    call_script("handleconvertedlevels");
}

// handleconvlevels: name j + 2 of the record, while an object of the level
// still bears the converted name.
void Frames::event_func_137()
{
    StringParser *parser = comma_parser(this);
    if (!group_play || parser == nullptr)
        return;
    const std::string &name = parser->get_element(1);
    auto bears = [&](FrameObject *o) { return has_alterables(o) && str(o, D) == name; };
    if (first_in_qualifier(this, 0, bears) != nullptr)
        LuaObject::push_str(
            parser->get_element(fast_loops[LOOP_HANDLECONVLEVELS].index + 2));
}

// levelconversion_single: the level counts once, however often converted.
void Frames::event_func_99()
{
    INI *save = save_file(this);
    if (!group_play || save == nullptr)
        return;
    const std::string group = world(this) + "_converts_single";
    if (save->get_value_int(group, level_name(this), 0) != 0)
        return;
    save->set_value_int(group, level_name(this), 1);
    save->set_value_int(group, "total", save->get_value_int(group, "total", 0) + 1);
}
