// The one check for names that come from scripts, level files and the
// level-sharing server before they are joined into a path: such a name may
// only reach files below the folder it is meant for.
#ifndef WUVOLO_PATHGUARD_H
#define WUVOLO_PATHGUARD_H

#include <string>

// Whether name is a relative name made of plain components: not empty, no
// NUL byte, no colon (so no drive), no leading separator, no empty and no
// ".." component. Both '/' and '\' separate components.
bool is_plain_relative_name(const std::string &name);

// Joins root (a game path such as "./Data\Sprites\") and name into out when
// name is plain, the joined path, once every link on it is followed
// (dangling ones too), still lies below root, and its last component is no
// link of any kind. Otherwise logs one line naming what asked (what) and the
// name, leaves out as it was and returns false. A file so named is written
// with File::replace_file(..., File::Links::REFUSE), which never follows a
// link planted there since.
bool guarded_join(const std::string &root, const std::string &name, std::string &out,
                  const char *what);

// guarded_join for a file that is read or written whole (an INI file, a
// list): the joined path is no folder either (a file, or nothing yet).
bool guarded_join_file(const std::string &root, const std::string &name, std::string &out,
                       const char *what);

// guarded_join for files that are run (mods): no component of name is a
// link either.
bool guarded_join_without_links(const std::string &root, const std::string &name,
                                std::string &out, const char *what);

#endif
