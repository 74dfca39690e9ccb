// Written by hand: where sprite images named by scripts, levels and the
// editor are read from: the shared folder "./Data\Sprites\" or the current
// world's "Sprites\" folder. Every such name goes through the one path guard
// here, so no sprite name reaches a file outside its folder.
#ifndef WUVOLO_SHEET_SPRITEFOLDERS_H
#define WUVOLO_SHEET_SPRITEFOLDERS_H

#include <string>

class Frames;

enum class SpriteFolder { SHARED, WORLD };

// The folder itself, as the game writes paths: "./Data\Sprites\" or
// "./Data\Worlds\" + the current world (DataGeneral_1 string 2) +
// "\Sprites\". Empty for the world folder when the world's name is not a
// plain relative name (logged, naming what).
std::string sprite_folder(Frames *f, SpriteFolder folder, const char *what);

// The path of the file name (extension included) in that folder, into out;
// false, logged and out untouched when the name (or the world's name) could
// lead out of the folder.
bool sprite_file(Frames *f, SpriteFolder folder, const std::string &file,
                 std::string &out, const char *what);

#endif
