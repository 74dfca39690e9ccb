// The check for names from outside (a data folder's listing, a world file, a
// script) before they are joined onto a folder to make a path.
#ifndef QUILLRUN_PATHGUARD_H
#define QUILLRUN_PATHGUARD_H

#include <string>

// True when name, appended to a root folder, names something inside that
// root: not empty, no NUL, no colon (drive letters and URL schemes), not
// absolute, and no empty or ".." component. Both '/' and '\' separate
// components, since the path conversion turns one into the other.
bool path_stays_in_root(const std::string &name);

#endif
