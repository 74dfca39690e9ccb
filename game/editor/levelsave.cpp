// Written by hand: the bodies of the editor's save loops for paths and
// specials. Each visit writes one record of the level INI, numbered by the
// loop index, so record 0 is the newest instance. Keys are the index
// followed by the field name; numbers are stored truncated toward zero.
// Records beyond the saved count are left alone: the save writes the counts
// to group "general" and the load reads only that many.
#include "generated/frame1_1.h"

#include "generated/intern0.h"
#include "game/spine/access.h"
#include "objects/ini.h"
#include "saturate.h"

#include <string>

using namespace sheet;

namespace
{

// One field of a record: an alterable string or an alterable value.
struct Field {
    const std::string *name;
    bool text;
    Letter letter;
};

const Field path_fields[] = {
    {&str_object_7, true, F},  {&str_x_169, false, D},
    {&str_y_170, false, E},    {&str_z_221, false, I},
    {&str_dir_225, false, F},  {&str_style_224, false, M},
    {&str_gate_366, false, N}, {&str_requirement_367, false, P},
};

const Field special_fields[] = {
    {&str_x_169, false, D},
    {&str_y_170, false, E},
    {&str_z_221, false, I},
    {&str_data_176, true, F},
};

template <size_t N>
void write_record(Frames *f, const std::string &group, const Field (&fields)[N],
                  FrameObject *obj, int index)
{
    if (!f->group_editor)
        return;
    const std::string prefix = std::to_string(index);
    for (const Field &field : fields) {
        // Looked up afresh per field, as the save sequence may switch files.
        INI *ini = static_cast<INI *>(last(f, TYPE_INILEVELS_159));
        if (ini == nullptr)
            continue;
        const std::string key = prefix + *field.name;
        if (field.text)
            ini->set_string(group, key, string(obj, field.letter));
        else
            ini->set_value_int(group, key, saturate_cast<int>(value(obj, field.letter)));
    }
}

} // namespace

void Frames::foreach_savepaths_213_2_0()
{
    if (!group_editor)
        return;
    write_record(this, str_paths_287, path_fields, foreach_instance_savepaths,
                 foreach_index_savepaths);
}

void Frames::foreach_savespecials_265_2_0()
{
    if (!group_editor)
        return;
    write_record(this, str_specials_175, special_fields, foreach_instance_savespecials,
                 foreach_index_savespecials);
}
