// The check for names that outside data (scripts, level and INI files, the
// server) put into a path below a folder of the program's: the name must
// stay below that folder whatever the platform does with it.
#ifndef QUILLRUN_PATHGUARD_H
#define QUILLRUN_PATHGUARD_H

#include <string>

// Whether path, taken relative to some folder, names a place inside it:
// not absolute, no drive or other colon, no NUL, and no empty or ".."
// component, with both "/" and "\" counted as separators (the path
// conversion turns one into the other). The empty path is refused too.
bool relative_path_stays_inside(const std::string &path);

#endif
