#include "pathguard.h"

bool relative_path_stays_inside(const std::string &path)
{
    // A leading separator makes the path absolute and gives an empty first
    // component, so the component rule covers it.
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); i++) {
        const char c = i < path.size() ? path[i] : '/';
        if (c == '\0' || c == ':')
            return false;
        if (c != '/' && c != '\\')
            continue;
        const size_t length = i - start;
        if (length == 0 || (length == 2 && path.compare(start, 2, "..") == 0))
            return false;
        start = i + 1;
    }
    return true;
}
