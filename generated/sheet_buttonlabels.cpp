// Written by hand: the custom-font labels of the menu buttons. In
// custom-font mode every visible button with a label has it queued each
// tick; a button with flag 19 has it queued whatever the mode (twice in
// custom-font mode, at the same place).
#include "generated/frame1_1.h"

#include "generated/sheet_access.h"

using namespace sheet;

namespace
{

bool labelled(FrameObject *o)
{
    return (o->flags & VISIBLE) && !string(o, E).empty();
}

} // namespace

void Frames::event_func_2805()
{
    if (last_value(this, TYPE_DATAGENERAL4_259, W) != 1.0)
        return;
    ObjectList &buttons = instances[TYPE_EDITOREDITORBUTTON_206];
    select_living(buttons, labelled);
    for_each(buttons, foreach_instance_button_customfont,
             &Frames::foreach_button_customfont_206_2_0);
}

void Frames::event_func_2806()
{
    ObjectList &buttons = instances[TYPE_EDITOREDITORBUTTON_206];
    select_living(buttons, [](FrameObject *o) { return labelled(o) && flag(o, 19); });
    for_each(buttons, foreach_instance_button_customfont,
             &Frames::foreach_button_customfont_206_2_0);
}
