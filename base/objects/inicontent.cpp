#include "objects/inicontent.h"

#include "platform.h"
#include "quillog.h"

#include <cstring>

INICache ini_cache;
void (*ini_content_dropped)(const SectionMap &content) = nullptr;

std::string ini_cache_key(const std::string &converted_path)
{
    std::string key = converted_path;
    for (char &c : key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

SectionMap &get_ini_cache_entry(const std::string &converted_path)
{
    return ini_cache[ini_cache_key(converted_path)];
}

SectionMap *find_ini_cache_entry(const std::string &converted_path)
{
    INICache::iterator it = ini_cache.find(ini_cache_key(converted_path));
    return it != ini_cache.end() ? &it->second : nullptr;
}

void ini_reset_cache(const std::string &path)
{
    std::string converted = convert_path(path);
    SectionMap *content = find_ini_cache_entry(converted);
    if (content == nullptr) {
        quillog_line("No INI cache found for ", converted);
        return;
    }
    quillog_line("Clearing INI cache for ", converted);
    content->clear();
    if (ini_content_dropped != nullptr)
        ini_content_dropped(*content);
}

const std::string *ini_find_value(const SectionMap &content, const std::string &group,
                                  const std::string &item)
{
    SectionMap::const_iterator g = content.find(group);
    if (g == content.end())
        return nullptr;
    ItemMap::const_iterator it = g->second.find(item);
    if (it == g->second.end())
        return nullptr;
    return &it->second;
}

namespace
{

const char ESCAPE = '\x10';

bool is_space(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether byte i of text must be escaped to come back as it is.
bool needs_escape(const std::string &text, size_t i, INITextKind kind)
{
    const char c = text[i];
    if (c == '\n' || c == '\r' || c == '\0' || c == ESCAPE)
        return true;
    if (kind == INI_VALUE) {
        // The reader trims a value: outer whitespace comes back escaped only.
        if (is_space(c))
            return i == 0 || i + 1 == text.size();
        // A ";" after whitespace starts a comment, unless that whitespace
        // is escaped itself (a line break, the first byte).
        return c == ';' && i > 1 && is_space(text[i - 1]) && text[i - 1] != '\n' &&
               text[i - 1] != '\r';
    }
    // A ";" after whitespace starts a comment, which would end a group name
    // before its "]" or an item name before its "=".
    if (c == ';' && i > 0 && is_space(text[i - 1]))
        return true;
    if (kind == INI_GROUP)
        return c == ']';
    if (c == '=')
        return true;
    // The line is trimmed, and a line that begins "[", "#", ";" or "//" is
    // a group or a comment: such an item name keeps its first and last byte
    // by escaping them.
    if (i == 0 && (is_space(c) || c == '[' || c == '#' || c == ';' ||
                   (c == '/' && text.size() > 1 && text[1] == '/')))
        return true;
    return i + 1 == text.size() && is_space(c);
}

const std::string &decoded(const char *text, std::string &buffer)
{
    buffer = ini_decode_text(text, std::strlen(text));
    return buffer;
}

} // namespace

void ini_encode_text(const std::string &text, INITextKind kind, std::string &out)
{
    static const char digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < text.size(); i++) {
        if (!needs_escape(text, i, kind)) {
            out += text[i];
            continue;
        }
        const unsigned char c = (unsigned char)text[i];
        out += ESCAPE;
        out += digits[c >> 4];
        out += digits[c & 15];
    }
}

std::string ini_decode_text(const char *text, size_t size)
{
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; i++) {
        int high, low;
        if (text[i] == ESCAPE && i + 2 < size && (high = hex_digit(text[i + 1])) >= 0 &&
            (low = hex_digit(text[i + 2])) >= 0) {
            out += char(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

int ini_store_line(void *user, const INIParseData &data)
{
    SectionMap &content = *static_cast<SectionMap *>(user);
    // Texts without the escape byte, nearly all of them, are taken as they are.
    std::string group_buffer, name_buffer, value_buffer;
    const std::string &group =
        data.group.find(ESCAPE) == std::string::npos
            ? data.group
            : (group_buffer = ini_decode_text(data.group.data(), data.group.size()));
    ItemMap &items = content[group];
    if (data.name != nullptr) {
        // emplace keeps the first value of an item that occurs twice.
        if (std::strchr(data.name, ESCAPE) == nullptr &&
            std::strchr(data.value, ESCAPE) == nullptr)
            items.emplace(data.name, data.value);
        else
            items.emplace(decoded(data.name, name_buffer), decoded(data.value, value_buffer));
    }
    return 1;
}

int ini_load_content(const std::string &text, SectionMap &content, INISkipCallback skipped,
                     void *user)
{
    if (skipped == nullptr)
        return ini_parse_string(text, ini_store_line, &content);
    // The skip callback has a user of its own: both go through one pair.
    struct Pair {
        SectionMap *content;
        INISkipCallback skipped;
        void *user;
    } pair{&content, skipped, user};
    return ini_parse_string(
        text,
        [](void *p, const INIParseData &data) {
            return ini_store_line(static_cast<Pair *>(p)->content, data);
        },
        &pair,
        [](void *p, int line, const char *t, size_t size, INISkipReason reason) {
            Pair *pair = static_cast<Pair *>(p);
            pair->skipped(pair->user, line, t, size, reason);
        });
}

void ini_write_content(const SectionMap &content, std::string &out)
{
    for (const SectionMap::value_type &group : content) {
        out += '[';
        ini_encode_text(group.first, INI_GROUP, out);
        out += "]\n";
        for (const ItemMap::value_type &item : group.second) {
            ini_encode_text(item.first, INI_ITEM, out);
            out += '=';
            ini_encode_text(item.second, INI_VALUE, out);
            out += '\n';
        }
        out += '\n';
    }
}
