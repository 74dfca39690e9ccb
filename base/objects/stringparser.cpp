/*
 * Cuts a text into elements at delimiter texts and answers queries by number or content. set and
 * load only store the text and drop the has_split flag; the element queries go through
 * ensure_split, which cuts the text when needed. replace, remove and get_md5 work on the whole
 * text and need no split.
 */
#include "objects/stringparser.h"

#include "platform.h"
#include "stringcommon.h"
#include "textencoding.h"

namespace
{

const std::string no_element;

} // namespace

ObjectPool<384, alignof(std::max_align_t)> StringParser::pool;

StringParser::StringParser(int x, int y, int type_id) : FrameObject(x, y, type_id) {}

StringParser::~StringParser() {}

void StringParser::dealloc()
{
    static_assert(sizeof(StringParser) <= 384, "StringParser fits its pool slot");
    this->~StringParser();
    pool.release(this);
}

void StringParser::add_delimiter(const std::string &delimiter)
{
    delimiters.push_back(delimiter);
}

void StringParser::reset_delimiters()
{
    delimiters.clear();
}

void StringParser::set(const std::string &text)
{
    value = text;
    has_split = false;
}

void StringParser::load(const std::string &path)
{
    std::string text;
    if (read_file(path.c_str(), text, true))
        set(text);
}

// Scans from left to right, with begin at the start of the current element and pos at the place
// being tested. Without a usable delimiter the whole text becomes one element.
void StringParser::split_string_nonempty()
{
    // The elements of the last split are written over, so a text split
    // again on every tick keeps their buffers.
    size_t count = 0;
    auto add = [&](size_t from, size_t length) {
        if (count < elements.size())
            elements[count].assign(value, from, length);
        else
            elements.emplace_back(value, from, length);
        count++;
    };
    has_split = true;
    size_t begin = 0;
    size_t pos = 0;
    while (pos < value.size()) {
        const std::string *found = nullptr;
        // The first match in list order wins, not the longest: with "a" before "ab", the text
        // "xaby" gives "x" and "by".
        for (const std::string &d : delimiters) {
            // An empty delimiter would match everywhere without advancing.
            if (!d.empty() && value.compare(pos, d.size(), d) == 0) {
                found = &d;
                break;
            }
        }
        if (found == nullptr) {
            pos++;
            continue;
        }
        // Neighbouring delimiters leave nothing between them, so "a,,b" split at "," has two
        // elements.
        if (pos > begin)
            add(begin, pos - begin);
        pos += found->size();
        begin = pos;
    }
    if (begin < value.size())
        add(begin, std::string::npos);
    // Drops what is left over from an earlier split that had more elements.
    elements.resize(count);
}

int StringParser::get_count()
{
    ensure_split();
    return int(elements.size());
}

const std::string &StringParser::get_element(int i)
{
    ensure_split();
    if (i < 1 || i > int(elements.size()))
        return no_element;
    // The reference points into elements, so a later split may overwrite the text behind it.
    return elements[size_t(i - 1)];
}

const std::string &StringParser::get_last_element()
{
    ensure_split();
    if (elements.empty())
        return no_element;
    return elements.back();
}

std::string StringParser::set_element(const std::string &text, int i)
{
    ensure_split();
    const std::string &joint = delimiters.empty() ? no_element : delimiters.front();
    std::string out;
    for (size_t n = 0; n < elements.size(); n++) {
        if (n > 0)
            out += joint;
        // The result is only returned; value and elements stay as they are. With "a,,b" and ",",
        // replacing element 2 by "x" gives "a,x". A number out of range replaces nothing.
        out += int(n) + 1 == i ? text : elements[n];
    }
    return out;
}

int StringParser::find_element(const std::string &s)
{
    ensure_split();
    for (size_t n = 0; n < elements.size(); n++) {
        // An empty s is found in the first element, so the answer is then 1 unless there are no
        // elements.
        if (elements[n].find(s) != std::string::npos)
            return int(n) + 1;
    }
    return 0;
}

int StringParser::find_element_matching(const std::string &s)
{
    ensure_split();
    for (size_t n = 0; n < elements.size(); n++) {
        if (elements[n] == s)
            return int(n) + 1;
    }
    return 0;
}

std::string StringParser::replace(const std::string &from, const std::string &to)
{
    return replace_substring_copy(value, from, to);
}

std::string StringParser::remove(const std::string &s)
{
    return replace_substring_copy(value, s, std::string());
}

std::string StringParser::get_md5()
{
    return ::get_md5(value);
}
