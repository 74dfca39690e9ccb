/*
 * Keeps a list of text lines that can be edited by number, searched, sorted, loaded from and saved
 * to a file, or filled from a folder walk. Storage counts from 0, and index_offset converts the
 * numbers callers use; a number outside the list changes nothing. With sort mode on, additions and
 * replacements sort the list again, so a line's number can change. The folder loaders feed each
 * name through add_line, while load_file appends its lines first and sorts once.
 */
#include "objects/listext.h"

#include "datastream.h"
#include "fileops.h"
#include "platform.h"
#include "quillog.h"

#include <algorithm>

namespace
{

// Lookups return references, so a miss needs an object that outlives the call.
const std::string no_line;

bool skipped_in_collation(char c)
{
    return c == '-' || c == '\'';
}

// Byte order with hyphens and apostrophes passed over; texts equal that way
// fall back to plain byte order so the sort is total.
bool collate_less(const std::string &a, const std::string &b)
{
    // "rear" sorts before "re-do" because "a" is compared with "d". "co-op" and "coop" tie, and
    // the byte order of the fallback puts "co-op" first.
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && skipped_in_collation(a[i]))
            i++;
        while (j < b.size() && skipped_in_collation(b[j]))
            j++;
        if (i == a.size() || j == b.size()) {
            if (i == a.size() && j == b.size())
                return a < b;
            // A text that runs out first sorts first.
            return i == a.size();
        }
        // Unsigned, so that bytes of 128 and up sort after ASCII where char is signed.
        unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[j];
        if (ca != cb)
            return ca < cb;
        i++;
        j++;
    }
}

bool ends_with(const std::string &text, const std::string &suffix)
{
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // suffix. An empty suffix matches every name.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class FileListCallback : public FolderCallback
{
public:
    FileListCallback(ListObject &list, const std::string &suffix)
        : list(list), suffix(suffix)
    {
    }
    void on_item(FilesystemItem &item) override
    {
        if (item.is_file && ends_with(item.name, suffix))
            list.add_line(item.name);
    }
    ListObject &list;
    // Only a reference is held, so the suffix string must outlive the walk.
    const std::string &suffix;
};

class DirListCallback : public FolderCallback
{
public:
    explicit DirListCallback(ListObject &list) : list(list) {}
    void on_item(FilesystemItem &item) override
    {
        if (!item.is_file)
            list.add_line("[" + item.name + "]");
    }
    ListObject &list;
};

} // namespace

ObjectPool<384, alignof(std::max_align_t)> ListObject::pool;

ListObject::ListObject(int x, int y, int type_id) : FrameObject(x, y, type_id) {}

ListObject::~ListObject() {}

void ListObject::dealloc()
{
    static_assert(sizeof(ListObject) <= 384, "ListObject fits its pool slot");
    // The storage belongs to the pool, so the destructor is run by hand and the slot handed back.
    // The object must not be used after this.
    this->~ListObject();
    pool.release(this);
}

void ListObject::sort_lines()
{
    if (sort_mode)
        std::stable_sort(lines.begin(), lines.end(), collate_less);
}

void ListObject::set_sort_mode(bool on)
{
    // Turning the mode off leaves the lines in their present order.
    sort_mode = on;
    sort_lines();
}

void ListObject::add_line(const std::string &line)
{
    lines.push_back(line);
    sort_lines();
}

void ListObject::set_line(int i, const std::string &line)
{
    // Added in long long so that an extreme i cannot overflow before the range check. With an
    // offset of -1, for example, i = 1 means lines[0].
    long long index = (long long)i + index_offset;
    if (index < 0 || index >= (long long)lines.size())
        return;
    lines[size_t(index)] = line;
    sort_lines();
}

void ListObject::delete_line(int i)
{
    long long index = (long long)i + index_offset;
    if (index < 0 || index >= (long long)lines.size())
        return;
    // Later lines move down by one and keep their order, so no sort is needed.
    lines.erase(lines.begin() + index);
}

void ListObject::clear()
{
    lines.clear();
}

const std::string &ListObject::get_line(int i)
{
    long long index = (long long)i + index_offset;
    if (index < 0 || index >= (long long)lines.size())
        return no_line;
    return lines[size_t(index)];
}

int ListObject::get_count()
{
    return int(lines.size());
}

const std::string &ListObject::get_current_line()
{
    // Checked on each read because delete_line and clear leave current_line alone. It is a
    // position, so after an edit or a sort it may stand for another text.
    if (current_line < 0 || current_line >= int(lines.size()))
        return no_line;
    return lines[size_t(current_line)];
}

void ListObject::set_current_line(int i)
{
    long long index = (long long)i + index_offset;
    if (index < 0 || index >= (long long)lines.size())
        return;
    current_line = int(index);
}

int ListObject::find_string(const std::string &s)
{
    for (size_t i = 0; i < lines.size(); i++) {
        // Matches a prefix, case included; an empty s matches the first line. The result is in the
        // caller's numbering.
        if (lines[i].compare(0, s.size(), s) == 0)
            return int(i) - index_offset;
    }
    return -1;
}

int ListObject::find_string_exact(const std::string &s)
{
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i] == s)
            return int(i) - index_offset;
    }
    return -1;
}

void ListObject::load_file(const std::string &path)
{
    std::string data;
    if (!read_file(path.c_str(), data, true))
        return;
    size_t start = 0;
    // Lines are added to those already present, and empty ones are dropped: "a\r\n\r\nb" adds "a"
    // and "b". After the last line start becomes size + 1, which ends the loop.
    while (start <= data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size();
        size_t line_end = end;
        if (line_end > start && data[line_end - 1] == '\r')
            line_end--;
        if (line_end > start)
            lines.emplace_back(data, start, line_end - start);
        start = end + 1;
    }
    sort_lines();
}

bool ListObject::save_file(const std::string &path, File::Links links)
{
    WriteStream out;
    for (const std::string &line : lines) {
        out.write_string(line);
        // The last line gets a line end too.
        out.write("\r\n", 2);
    }
    return File::replace_file(path, out.get_data(), links);
}

void ListObject::load_file_list(const std::string &pattern)
{
    if (pattern.empty())
        return;
    size_t star = pattern.find_last_of("*/\\");
    if (star == std::string::npos || pattern[star] != '*') {
        quillog_repeat("load_file_list: invalid", "Invalid value for load_file_list: ", pattern);
        return;
    }
    std::string folder = pattern.substr(0, star);
    std::string suffix = pattern.substr(star + 1);
    quillog_repeat("load_file_list", "arg: ", folder, " ", suffix, " ", pattern);
    FileListCallback callback(*this, suffix);
    platform_walk_folder(folder, callback);
}

void ListObject::load_dir_list(const std::string &pattern)
{
    // Added before the pattern is looked at, so both entries appear even when it is empty or
    // refused.
    add_line("[.]");
    add_line("[..]");
    if (pattern.empty())
        return;
    if (pattern.back() != '*') {
        quillog_repeat("load_dir_list: invalid", "Invalid value for load_dir_list: ", pattern);
        return;
    }
    DirListCallback callback(*this);
    platform_walk_folder(pattern.substr(0, pattern.size() - 1), callback);
}

void ListObject::highlight()
{
    quillog_line("ListObject::highlight");
}

void ListObject::dehighlight()
{
    quillog_line("ListObject::dehighlight");
}
