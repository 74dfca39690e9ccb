// Written by hand: the sprite folders and the guard on the names joined to
// them.
#include "game/flow/spritefolders.h"

#include "game/spine/access.h"
#include "pathguard.h"
#include "quillog.h"

#include <string>
#include <vector>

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

namespace
{

// The names the guard let through in this tick: a level's load puts the
// same few sprites on thousands of objects, and each guard walks every
// folder of the path on disk. A link planted since takes effect from the
// next tick.
struct Name {
    std::string root, file, path;
};
struct Passed {
    const Frames *frame = nullptr;
    int tick = -1;
    std::vector<Name> names;
};
Passed passed;

} // namespace

bool sprite_file(Frames *f, SpriteFolder folder, const std::string &file,
                 std::string &out, const char *what)
{
    const std::string root = sprite_folder(f, folder, what);
    if (root.empty())
        return false;
    if (passed.frame != f || passed.tick != f->update_count) {
        passed.frame = f;
        passed.tick = f->update_count;
        passed.names.clear();
    }
    for (const Name &p : passed.names)
        if (p.file == file && p.root == root) {
            out = p.path;
            return true;
        }
    if (!guarded_join(root, file, out, what))
        return false;
    // A tick names few sprites; a script that names thousands starts over.
    if (passed.names.size() >= 64)
        passed.names.clear();
    passed.names.push_back(Name{root, file, out});
    return true;
}
