// Written by hand: the names of palette and sprite pictures that the level
// file, the scripts and the menus hand the editor. Each must be a bare file
// name (no folder part), so it can only name a file of the folder it is
// joined to; ".png" is part of a sprite's file but not of its name.
#ifndef WUVOLO_SHEET_EDITORPICTURES_H
#define WUVOLO_SHEET_EDITORPICTURES_H

#include "game/flow/spritefolders.h"
#include "pathguard.h"
#include "quillog.h"

#include <string>

namespace sheet
{

inline bool is_bare_name(const std::string &name)
{
    return is_plain_relative_name(name) && name.find_first_of("/\\") == std::string::npos;
}

inline bool ends_with_png(const std::string &name)
{
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".png") == 0;
}

inline std::string without_png(const std::string &name)
{
    return ends_with_png(name) ? name.substr(0, name.size() - 4) : name;
}

// The file of a sprite named bare in a sprite folder; false and logged for
// a name that is not bare.
inline bool sprite_picture(Frames *f, SpriteFolder folder, const std::string &name,
                           std::string &out, const char *what)
{
    if (!is_bare_name(name)) {
        quillog_line(what, ": sprite ", name, " is no bare file name, nothing loaded");
        return false;
    }
    return sprite_file(f, folder, ends_with_png(name) ? name : name + ".png", out, what);
}

} // namespace sheet

#endif
