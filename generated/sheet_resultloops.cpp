// Written by hand: the three loops that hand a list back to the script call
// that started them, one string result per pass: the lines of the level
// list (file and folder listings) and the elements of the comma parser.
#include "generated/frame1_1.h"

#include "generated/sheet_access.h"
#include "objects/listext.h"
#include "objects/luaext.h"

using namespace sheet;

namespace
{

void queue_list_line(Frames *f, FastLoop loop)
{
    if (ListObject *list = last<ListObject>(f, TYPE_LEVELLIST_32))
        LuaObject::push_str_return(list->get_line(f->fast_loops[loop].index));
}

} // namespace

void Frames::loop_filelist_0()
{
    queue_list_line(this, LOOP_FILELIST);
}

void Frames::loop_dirlist_0()
{
    queue_list_line(this, LOOP_DIRLIST);
}

void Frames::loop_ks_parsestring_0()
{
    if (StringParser *parser = comma_parser(this))
        LuaObject::push_str_return(parser->get_element(fast_loops[LOOP_KS_PARSESTRING].index + 1));
}
