// Written by hand: the loops that hand a list back to the running script
// call, one text result per pass: the lines of the shared file list
// (files, or folders in brackets) and the parts of the comma parser.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "objects/listext.h"
#include "objects/luaext.h"

using namespace sheet;

namespace
{

void queue_list_line(Frames *f, int i)
{
    if (ListObject *list = last<ListObject>(f, TYPE_LEVELLIST_32))
        LuaObject::push_str_return(list->get_line(i));
}

} // namespace

void Frames::loop_filelist_0()
{
    queue_list_line(this, fast_loops[LOOP_FILELIST].index);
}

void Frames::loop_dirlist_0()
{
    queue_list_line(this, fast_loops[LOOP_DIRLIST].index);
}

void Frames::loop_ks_parsestring_0()
{
    if (StringParser *parser = comma_parser(this))
        LuaObject::push_str_return(
            parser->get_element(fast_loops[LOOP_KS_PARSESTRING].index + 1));
}
