/*
 * Scans INI text line by line and passes group and item lines to a callback, with an optional
 * second callback for dropped text. UTF-16LE input is converted to UTF-8 first, then both
 * encodings take the same path through ini_parse_string_impl. Names and values are cut inside one
 * reused copy of the line, while comment_start and line_start point into the scanned text, so a
 * callback must copy what it wants to keep. A bad line is noted and the scan goes on.
 */
#include "objects/iniparser.h"

#include "textencoding.h"

#include <cstring>

// Bytes of 128 and up fail both tests whether char is signed or not, so UTF-8 letters are never
// trimmed.
static inline bool is_ini_space(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// Position of the first ";" in s[from, end) that directly follows whitespace
// at or after s[from]; end when there is none.
static size_t find_inline_comment(const char *s, size_t from, size_t end)
{
    for (size_t i = from + 1; i < end; i++) {
        if (s[i] == ';' && is_ini_space(s[i - 1]))
            return i;
    }
    return end;
}

static size_t find_char(const char *s, size_t end, char c)
{
    const void *p = std::memchr(s, c, end);
    return p != nullptr ? size_t(static_cast<const char *>(p) - s) : end;
}

int ini_parse_string_impl(const std::string &text, INIParseCallback callback, void *user,
                          INISkipCallback skipped)
{
    const char *start = text.data();
    const char *text_end = start + text.size();
    const char *p = start;

    std::string group;
    bool group_seen = false;
    int error = 0;
    const char *comment_start = start;
    // The line is copied so names and values can be cut in place.
    std::string line;
    int line_number = 0;

    const char *line_start = start;
    const char *eol = start;
    auto skip = [&](INISkipReason reason) {
        if (skipped != nullptr)
            skipped(user, line_number, line_start, size_t(eol - line_start), reason);
    };
    auto fail = [&]() {
        if (error == 0)
            error = line_number;
        skip(INI_SKIP_ERROR);
    };

    while (p < text_end) {
        line_number++;
        line_start = p;
        eol = p;
        while (eol < text_end && *eol != '\n' && *eol != '\r')
            eol++;
        p = eol;
        if (p < text_end) {
            // CR LF is consumed as one line end; taking the CR alone would count an extra empty
            // line and shift the later line numbers.
            if (*p == '\r' && p + 1 < text_end && p[1] == '\n')
                p += 2;
            else
                p++;
        }

        const char *content = line_start;
        if (line_number == 1 && eol - content >= 3 &&
            std::memcmp(content, "\xEF\xBB\xBF", 3) == 0)
            content += 3;
        size_t len = size_t(eol - content);
        const void *nul = std::memchr(content, '\0', len);
        if (nul != nullptr) {
            len = size_t(static_cast<const char *>(nul) - content);
            // A torn write leaves zero bytes; what follows one is lost.
            for (size_t i = len; i < size_t(eol - content); i++) {
                // The part before the zero byte is still parsed, so one line can reach both
                // callbacks. A tail of zeros and whitespace is dropped without a report.
                if (content[i] != '\0' && !is_ini_space(content[i])) {
                    skip(INI_SKIP_AFTER_NUL);
                    break;
                }
            }
        }
        while (len > 0 && is_ini_space(content[len - 1]))
            len--;
        size_t lead = 0;
        while (lead < len && is_ini_space(content[lead]))
            lead++;
        line.assign(content + lead, len - lead);
        // Taken after the assign, which may move the buffer.
        char *s = &line[0];
        size_t n = line.size();

        if (n == 0 || s[0] == '#' || s[0] == ';' ||
            (s[0] == '/' && n > 1 && s[1] == '/')) {
            if (comment_start == nullptr)
                comment_start = line_start;
            continue;
        }

        if (s[0] == '[') {
            size_t close = find_char(s, n, ']');
            // A ";" after whitespace ahead of the "]" is an error: "[a ;b]" fails, while "[a;b]"
            // opens the group "a;b".
            if (close == n || find_inline_comment(s, 0, close) < close) {
                fail();
                continue;
            }
            group.assign(s + 1, close - 1);
            INIParseData data{line_number, group,   comment_start,
                              line_start,  nullptr, nullptr};
            callback(user, data);
            group_seen = true;
            comment_start = nullptr;
            continue;
        }

        if (!group_seen) {
            skip(INI_SKIP_BEFORE_GROUP);
            continue;
        }

        size_t comment = find_inline_comment(s, 0, n);
        size_t sep = find_char(s, comment, '=');
        // "=" wins over an earlier ":", so "a:b=c" has the name "a:b". In "a:b ;c=d" the "=" lies
        // in the comment, so the name is "a" and the value "b".
        if (sep == comment)
            sep = find_char(s, comment, ':');
        if (sep == comment) {
            fail();
            continue;
        }

        size_t name_end = sep;
        while (name_end > 0 && is_ini_space(s[name_end - 1]))
            name_end--;
        size_t value_start = sep + 1;
        while (value_start < n && is_ini_space(s[value_start]))
            value_start++;
        // The search begins past the value's first character, so "a= ;x" has the value ";x" while
        // "a=b ;x" has "b".
        size_t value_end = value_start < n ? find_inline_comment(s, value_start, n) : n;
        while (value_end > value_start && is_ini_space(s[value_end - 1]))
            value_end--;
        // name_end is at most sep and the value starts after sep, so this zero cannot touch the
        // value. When value_end is n, the next write lands on the string's own terminator.
        s[name_end] = '\0';
        s[value_end] = '\0';

        INIParseData data{line_number, group, comment_start,
                          line_start,  s,     s + value_start};
        if (callback(user, data) == 0)
            fail();
        comment_start = nullptr;
    }
    return error;
}

int ini_parse_string(const std::string &text, INIParseCallback callback, void *user,
                     INISkipCallback skipped)
{
    if (text.size() >= 2 && (unsigned char)text[0] == 0xFF &&
        (unsigned char)text[1] == 0xFE) {
        // Lives for this call only, so comment_start and line_start are dangling once the parse
        // has returned.
        std::string utf8;
        convert_utf16_to_utf8(text, utf8);
        return ini_parse_string_impl(utf8, callback, user, skipped);
    }
    return ini_parse_string_impl(text, callback, user, skipped);
}
