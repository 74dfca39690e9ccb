// Fuzzes the level's data file (.ld) as loading a level reads it: the INI
// object's file load (INI::load_file), then every group and item read back
// as text, number and list part.
#include "fuzzreaders.h"

#include "objects/ini.h"

#include <algorithm>

bool fuzz_level(const uint8_t *data, size_t size)
{
    const std::string path = fuzz_file("level.ld", data, size);
    INI *ini = INI::create(0, 0, 0);
    ini->load_file(path);
    const int groups = ini->get_group_count();
    for (int g = 0; g < std::min(groups, 64); g++) {
        const std::string group = ini->get_group_name(g);
        const int items = ini->get_item_count(group);
        for (int i = 0; i < std::min(items, 64); i++) {
            const std::string item = ini->get_item_name(group, i);
            ini->get_string(group, item);
            ini->get_value(group, item);
            ini->get_value_int(group, item);
            ini->get_item_part(group, item, 1, "");
        }
    }
    ini->dealloc();
    // The next input under the same name is read from the file again.
    INI::reset_cache(path);
    return groups > 0;
}
