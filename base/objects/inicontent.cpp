#include "objects/inicontent.h"

#include "platform.h"
#include "quillog.h"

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

int ini_store_line(void *user, const INIParseData &data)
{
    SectionMap &content = *static_cast<SectionMap *>(user);
    ItemMap &items = content[data.group];
    if (data.name != nullptr) {
        // emplace keeps the first value of an item that occurs twice.
        items.emplace(data.name, data.value);
    }
    return 1;
}

int ini_load_content(const std::string &text, SectionMap &content)
{
    return ini_parse_string(text, ini_store_line, &content);
}

void ini_write_content(const SectionMap &content, std::string &out)
{
    for (const SectionMap::value_type &group : content) {
        out += '[';
        out += group.first;
        out += "]\n";
        for (const ItemMap::value_type &item : group.second) {
            out += item.first;
            out += '=';
            out += item.second;
            out += '\n';
        }
        out += '\n';
    }
}
