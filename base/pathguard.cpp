/*
 * Turns a root and a name from outside into a path, and refuses names that would lead elsewhere.
 * The name is first checked as text, then the joined path and the root are both resolved through
 * their links and compared component by component. The two stricter joins call guarded_join first
 * and add their own test on its result. The caller's out is written only after the last test has
 * passed.
 */
#include "pathguard.h"

#include "platform.h"
#include "quillog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

bool is_plain_relative_name(const std::string &name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    size_t start = 0;
    // Runs one step past the last character so that the final component is checked too: "a/.."
    // fails there, and "a/" fails for its empty last component.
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

// The path with every link on it followed, dangling ones too (a link whose
// target does not exist yet still decides where a write lands), and the
// part that does not exist taken as it is; empty for a loop of links or a
// path that cannot be worked out.
fs::path resolved(const std::string &path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path), error);
    if (error)
        return fs::path();
    // Used as a stack with the next component at the back, so a link's target can be pushed on top
    // and walked before what followed the link.
    std::vector<fs::path> rest(absolute.begin(), absolute.end());
    std::reverse(rest.begin(), rest.end());
    fs::path done = absolute.root_path();
    rest.pop_back(); // the root
    int hops = 0;
    while (!rest.empty()) {
        fs::path part = rest.back();
        rest.pop_back();
        if (part.empty() || part == ".")
            continue;
        // Links in done are already followed, so this goes to the parent of the real folder, not
        // of the link that led there.
        if (part == "..") {
            done = done.parent_path();
            continue;
        }
        fs::path next = done / part;
        fs::file_status st = fs::symlink_status(next, error);
        if (!fs::is_symlink(st)) {
            done = next;
            continue;
        }
        fs::path target = fs::read_symlink(next, error);
        // The 41st link gives up, which ends a loop of links.
        if (error || ++hops > 40)
            return fs::path();
        // A relative target continues from done, which is still the folder holding the link; an
        // absolute one starts over at its root.
        if (target.is_absolute())
            done = target.root_path();
        const fs::path relative = target.relative_path();
        std::vector<fs::path> parts(relative.begin(), relative.end());
        rest.insert(rest.end(), parts.rbegin(), parts.rend());
    }
    return done;
}

// Compares whole components, so "/data/mods2" is not below "/data/mods" although the text begins
// the same. Equal paths pass.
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

bool is_link(const std::string &path)
{
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(fs::path(path), error));
}

} // namespace

bool guarded_join(const std::string &root, const std::string &name, std::string &out,
                  const char *what)
{
    if (!is_plain_relative_name(name)) {
        quillog_repeat("path guard: not plain", what, ": refused the name \"", name, "\": not a plain relative name");
        return false;
    }
    std::string joined = join_path(root, name);
    const std::string converted = convert_path(joined);
    fs::path base = resolved(convert_path(root));
    fs::path full = resolved(converted);
    if (base.empty() || full.empty() || !lies_below(full, base)) {
        quillog_repeat("path guard: leads out", what, ": refused the name \"", name, "\": it leads out of ", root);
        return false;
    }
    // A last component linking to somewhere else below root passes the test above, so it is
    // refused here.
    if (is_link(converted)) {
        quillog_repeat("path guard: a link", what, ": refused the name \"", name, "\": it is a link");
        return false;
    }
    out = joined;
    return true;
}

bool guarded_join_file(const std::string &root, const std::string &name, std::string &out,
                       const char *what)
{
    std::string joined;
    if (!guarded_join(root, name, joined, what))
        return false;
    // The error is not looked at: a path that does not exist yet is no directory and passes.
    std::error_code error;
    if (fs::is_directory(fs::path(convert_path(joined)), error)) {
        quillog_repeat("path guard: a folder", what, ": refused the name \"", name,
                       "\": it is a folder");
        return false;
    }
    out = joined;
    return true;
}

bool guarded_join_without_links(const std::string &root, const std::string &name,
                                std::string &out, const char *what)
{
    std::string joined;
    if (!guarded_join(root, name, joined, what))
        return false;
    // Tests the part before each separator, "a" and "a/b" for "a/b/c"; guarded_join has already
    // tested the whole. Links within root itself are not refused.
    for (size_t i = 0; i < name.size(); i++) {
        if (name[i] != '/' && name[i] != '\\')
            continue;
        if (is_link(convert_path(join_path(root, name.substr(0, i))))) {
            quillog_repeat("path guard: a link on the way", what, ": refused the name \"", name, "\": ", name.substr(0, i),
                         " is a link");
            return false;
        }
    }
    out = joined;
    return true;
}
