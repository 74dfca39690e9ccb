// The list object: an ordered list of text lines, loaded from and saved to
// text files, or filled with the names of the files or sub-folders of a
// folder.
#ifndef QUILLRUN_LISTEXT_H
#define QUILLRUN_LISTEXT_H

#include "fileops.h"
#include "frameobject.h"

#include <string>
#include <vector>

class ListObject : public FrameObject
{
public:
    std::vector<std::string> lines;
    // Keeps the lines in collation order after every change.
    bool sort_mode = false;
    int current_line = -1;
    // Added to every line number a caller gives.
    int index_offset = 0;

    static ObjectPool<384, alignof(std::max_align_t)> pool;

    ListObject(int x, int y, int type_id);
    ~ListObject() override;
    void dealloc() override;

    void add_line(const std::string &line);
    // Out-of-range line numbers change nothing.
    void set_line(int i, const std::string &line);
    void delete_line(int i);
    void clear();
    // The empty string when out of range.
    const std::string &get_line(int i);
    int get_count();

    const std::string &get_current_line();
    void set_current_line(int i);
    // The number of the first line that begins with (or equals) s, else -1.
    int find_string(const std::string &s);
    int find_string_exact(const std::string &s);
    void set_sort_mode(bool on);

    // Appends the non-empty lines of a text file split at LF, one CR at a
    // line's end dropped; the list is not cleared first.
    void load_file(const std::string &path);
    // Every line followed by CR LF. The old file stays whole when the write
    // fails. Links::REFUSE for a path the path guard gave.
    bool save_file(const std::string &path, File::Links links = File::Links::FOLLOW);
    // pattern is folder + "*" + suffix: appends the names of the folder's
    // files that end with suffix.
    void load_file_list(const std::string &pattern);
    // pattern is folder + "*": appends "[.]", "[..]", then "[name]" for each
    // sub-folder.
    void load_dir_list(const std::string &pattern);

    void highlight();
    void dehighlight();
    void disable_focus() {}
    void scroll_to_end() {}
    bool get_focus() { return false; }

private:
    void sort_lines();
};

#endif
