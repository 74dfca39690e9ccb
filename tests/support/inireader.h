// A reader of the game's INI text written from its documented format, so
// tests can check what the game put on disk without asking the game's own
// parser: lines end at LF, CR LF or CR; a trimmed line that is empty or
// begins "#", ";" or "//" is a comment; "[name]" opens a group (the name
// raw up to the first "]"); any other line after a group is name "=" value
// (or name ":" value when no "=" comes before an inline comment, a ";"
// right after whitespace); the name loses trailing whitespace, the value
// leading and trailing whitespace and everything from an inline comment.
// An item met twice keeps its first value. Names and values then turn the
// byte 0x10 and two upper-case hexadecimal digits into that byte.
#ifndef WUVOLO_INIREADER_H
#define WUVOLO_INIREADER_H

#include <map>
#include <string>

namespace inireader
{

using Items = std::map<std::string, std::string>;
using Groups = std::map<std::string, Items>;

inline bool white(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

inline std::string unescape(const std::string &s)
{
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '\x10' && i + 2 < s.size() && hex(s[i + 1]) >= 0 &&
            hex(s[i + 2]) >= 0) {
            out += char(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Where an inline comment starts in s, searching from after position from;
// npos for none.
inline size_t comment_at(const std::string &s, size_t from)
{
    for (size_t i = from + 1; i < s.size(); i++)
        if (s[i] == ';' && white(s[i - 1]))
            return i;
    return std::string::npos;
}

inline std::string trimmed(const std::string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && white(s[a]))
        a++;
    while (b > a && white(s[b - 1]))
        b--;
    return s.substr(a, b - a);
}

inline Groups read(const std::string &text)
{
    Groups groups;
    std::string group;
    bool in_group = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size())
            pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
        const size_t nul = line.find('\0');
        if (nul != std::string::npos)
            line.resize(nul);
        line = trimmed(line);
        if (line.empty() || line[0] == '#' || line[0] == ';' ||
            line.compare(0, 2, "//") == 0)
            continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            if (close == std::string::npos || comment_at(line, 0) < close)
                continue;
            group = line.substr(1, close - 1);
            groups[unescape(group)];
            in_group = true;
            continue;
        }
        if (!in_group)
            continue;
        const std::string before = line.substr(0, comment_at(line, 0));
        size_t sep = before.find('=');
        if (sep == std::string::npos)
            sep = before.find(':');
        if (sep == std::string::npos)
            continue;
        std::string name = line.substr(0, sep);
        while (!name.empty() && white(name.back()))
            name.pop_back();
        size_t v = sep + 1;
        while (v < line.size() && white(line[v]))
            v++;
        std::string value = line.substr(v);
        value = trimmed(value.substr(0, comment_at(value, 0)));
        groups[unescape(group)].emplace(unescape(name), unescape(value));
    }
    return groups;
}

// The value of group and item in text, or def when either is missing.
inline std::string value(const std::string &text, const std::string &group,
                         const std::string &item, const std::string &def = "<none>")
{
    const Groups g = read(text);
    auto it = g.find(group);
    if (it == g.end())
        return def;
    auto found = it->second.find(item);
    return found == it->second.end() ? def : found->second;
}

} // namespace inireader

#endif
