// Written by hand: what the editor's name handling shares. Names typed by
// the player, returned by the scripts or read from files end up in INI
// files, where a line break or other control byte would start a new line
// (a new group or key), so they are removed before any such write.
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

} // namespace sheet

#endif
