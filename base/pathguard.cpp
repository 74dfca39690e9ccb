#include "pathguard.h"

bool path_stays_in_root(const std::string &name)
{
    if (name.empty())
        return false;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); i++) {
        const char c = i < name.size() ? name[i] : '/';
        if (c == '\0' || c == ':')
            return false;
        if (c != '/' && c != '\\')
            continue;
        // A leading separator (an absolute path) is an empty first component.
        const size_t len = i - start;
        if (len == 0 || (len == 2 && name[start] == '.' && name[start + 1] == '.'))
            return false;
        start = i + 1;
    }
    return true;
}
