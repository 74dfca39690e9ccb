// Written by hand: what the editor's name handling shares: the checks of
// names from scripts and players before they reach paths, downloads or INI
// files. In an INI file a line break or other control byte would start a
// new line (a new group or key), so such bytes are removed before a write.
#ifndef WUVOLO_SHEET_NAMES_H
#define WUVOLO_SHEET_NAMES_H

#include <string>

namespace sheet
{

inline std::string without_controls(const std::string &text)
{
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            out += c;
    return out;
}

// digits + "theme.txt": the only names a world's theme file may have.
inline bool theme_file_name(const std::string &name)
{
    const std::string tail = "theme.txt";
    if (name.size() <= tail.size() ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    for (size_t i = 0; i < name.size() - tail.size(); i++)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

// A level code as the sharing service gives them: 9 letters, digits or
// dashes.
inline bool plausible_code(const std::string &code)
{
    if (code.size() != 9)
        return false;
    for (char c : code)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-'))
            return false;
    return true;
}

} // namespace sheet

#endif
