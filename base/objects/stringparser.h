// The string parser: splits a text into its non-empty elements at a list of
// delimiter texts. The split is made on the first query after the text
// changes and kept until the next change.
#ifndef QUILLRUN_STRINGPARSER_H
#define QUILLRUN_STRINGPARSER_H

#include "frameobject.h"

#include <string>
#include <vector>

class StringParser : public FrameObject
{
public:
    std::vector<std::string> elements;
    // Tried in order at each position; an empty one never matches.
    std::vector<std::string> delimiters;
    std::string value;
    bool has_split = false;

    static ObjectPool<384, alignof(std::max_align_t)> pool;

    StringParser(int x, int y, int type_id);
    ~StringParser() override;
    void dealloc() override;

    // Takes effect at the next split: the current elements stay.
    void add_delimiter(const std::string &delimiter);
    void reset_delimiters();
    void set(const std::string &text);
    // The text of a file; a file that cannot be read leaves the text as it was.
    void load(const std::string &path);

    int get_count();
    // Numbered from 1; the empty string outside 1 to count.
    const std::string &get_element(int i);
    const std::string &get_last_element();
    // The elements joined by the first delimiter, element i replaced.
    std::string set_element(const std::string &value, int i);
    // The number of the first element containing (or equal to) s, else 0.
    int find_element(const std::string &s);
    int find_element_matching(const std::string &s);
    // The text with every occurrence replaced or removed.
    std::string replace(const std::string &from, const std::string &to);
    std::string remove(const std::string &s);
    std::string get_md5();

private:
    void split_string_nonempty();
    void ensure_split()
    {
        if (!has_split)
            split_string_nonempty();
    }
};

#endif
