// Written by hand: the sprite folders and the guard on the names joined to
// them.
#include "game/flow/spritefolders.h"

#include "game/spine/access.h"
#include "pathguard.h"
#include "quillog.h"

std::string sprite_folder(Frames *f, SpriteFolder folder, const char *what)
{
    if (folder == SpriteFolder::SHARED)
        return "./Data\\Sprites\\";
    // The world's name comes from level and save files: it must stay one
    // plain folder name below the worlds.
    const std::string &world = sheet::string(f, TYPE_DATAGENERAL_1, sheet::B);
    if (!is_plain_relative_name(world)) {
        quillog_line(what, ": no sprite folder for the world \"", world, "\"");
        return std::string();
    }
    return "./Data\\Worlds\\" + world + "\\Sprites\\";
}

bool sprite_file(Frames *f, SpriteFolder folder, const std::string &file,
                 std::string &out, const char *what)
{
    const std::string root = sprite_folder(f, folder, what);
    return !root.empty() && guarded_join(root, file, out, what);
}
