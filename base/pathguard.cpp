#include "pathguard.h"

#include "platform.h"
#include "quillog.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool is_plain_relative_name(const std::string &name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); i++) {
        if (i < name.size()) {
            char c = name[i];
            if (c == '\0' || c == ':')
                return false;
            if (c != '/' && c != '\\')
                continue;
        }
        size_t len = i - start;
        if (len == 0 || (len == 2 && name.compare(start, 2, "..") == 0))
            return false;
        start = i + 1;
    }
    return true;
}

namespace
{

// The path with the links of its existing part followed; empty when that
// cannot be worked out.
fs::path resolved(const std::string &path)
{
    std::error_code error;
    fs::path p = fs::weakly_canonical(fs::absolute(fs::path(path), error), error);
    if (error)
        return fs::path();
    return p;
}

bool lies_below(const fs::path &path, const fs::path &root)
{
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        // A trailing separator leaves an empty last element.
        if (r->empty())
            continue;
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

} // namespace

bool guarded_join(const std::string &root, const std::string &name, std::string &out,
                  const char *what)
{
    if (!is_plain_relative_name(name)) {
        quillog_line(what, ": refused the name \"", name, "\": not a plain relative name");
        return false;
    }
    std::string joined = join_path(root, name);
    fs::path base = resolved(convert_path(root));
    fs::path full = resolved(convert_path(joined));
    if (base.empty() || full.empty() || !lies_below(full, base)) {
        quillog_line(what, ": refused the name \"", name, "\": it leads out of ", root);
        return false;
    }
    out = joined;
    return true;
}
