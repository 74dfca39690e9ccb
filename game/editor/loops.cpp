// Written by hand: the for-each bodies of the level editor: renaming and
// tagging object-list entries, the end of a drag in the object grid, the
// grid place of the placed tile, and the cells of the line tool.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "objects/luaext.h"

using namespace sheet;

// Called inside "KS_updateobjlistname_byname" (old name, new name): an
// entry whose second field is the old name is rebuilt from its first field,
// the new name and its third field; later fields are dropped.
void Frames::foreach_updateobjlistname_320_2_0()
{
    FrameObject *button = foreach_instance_updateobjlistname;
    StringParser *parser = comma_parser(this);
    if (parser == nullptr)
        return;
    parser->set(string(button, A));
    if (parser->get_element(2) != LuaObject::get_str(1))
        return;
    set_string(button, A,
               parser->get_element(1) + "," + LuaObject::get_str(2) + "," +
                   parser->get_element(3));
}

// Each selected tag is staged for the fast loop's script call and appended
// to the editor's tag list.
void Frames::foreach_objlist_tags_get_206_2_0()
{
    FrameObject *button = foreach_instance_objlist_tags_get;
    if (!group_editor || value(button, Q) != 1.0)
        return;
    StringParser *parser = comma_parser(this);
    FrameObject *tags = last(this, TYPE_DATAEDITOR4_352);
    if (parser == nullptr)
        return;
    parser->set(string(button, A));
    const std::string tag = parser->get_element(2);
    LuaObject::push_str(tag);
    set_string(tags, H, string(tags, H) + tag + ",");
}

// A drag in the object grid ended: the button drops its drag mark and
// takes back its own palette colour.
void Frames::foreach_editor_objectgrid_dragend_320_2_0()
{
    FrameObject *button = foreach_instance_editor_objectgrid_dragend;
    if (!group_editor)
        return;
    set_value(button, M, 0.0);
    button->set_blend_color(cell_colour(this, string(button, D)));
}

// Remembers the grid place of the button that stands for the placed tile.
void Frames::foreach_currobjlist_oldtile_320_2_0()
{
    FrameObject *button = foreach_instance_currobjlist_oldtile;
    FrameObject *placer = last(this, TYPE_EDITORLEVELPLACER_84);
    if (!group_editor || placer == nullptr || string(placer, A) != string(button, E))
        return;
    FrameObject *editor = last(this, TYPE_DATAEDITOR3_323);
    set_value(editor, U, value(button, G));
    set_value(editor, V, value(button, H));
}

// One {D, E} cell per line indicator inside the table the line tool opened.
void Frames::foreach_editor_drawline_327_2_0()
{
    FrameObject *indicator = foreach_instance_editor_drawline;
    if (!group_editor)
        return;
    LuaObject::push_table_start();
    LuaObject::push_int(value(indicator, D));
    LuaObject::push_int(value(indicator, E));
    LuaObject::push_table_end();
}
