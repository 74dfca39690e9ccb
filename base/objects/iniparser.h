// The INI text format: a callback-driven line scanner.
//
// Lines end at LF, CR LF or a lone CR. Whitespace is the blank and bytes 9 to
// 13. After trimming, a line is a comment (empty, "#", ";" or "//"), a group
// line ("[name]", the name taken raw up to the first "]"), or an item line
// (name "=" value, or name ":" value when no "=" comes before an inline
// comment). An inline comment is a ";" right after a whitespace character.
// Item lines above the first group line are ignored. A bad line never stops
// the scan; the first one's number is the result.
#ifndef QUILLRUN_INIPARSER_H
#define QUILLRUN_INIPARSER_H

#include <string>

struct INIParseData {
    int line;
    // The current group; for a group line, the group it opens.
    const std::string &group;
    // Start of the comment and blank lines before this line, null when there
    // are none since the previous group or item line; the text start before
    // the first group or item line.
    const char *comment_start;
    const char *line_start;
    // Both null for a group line. They point into the parser's copy of the
    // line and are valid during the call only.
    const char *name;
    const char *value;
};

// Non-zero accepts the line, 0 marks it in error.
typedef int (*INIParseCallback)(void *user, const INIParseData &data);

// Why text of a line was not handed to the line callback.
enum INISkipReason {
    INI_SKIP_ERROR,        // a line in error (it also sets the result)
    INI_SKIP_BEFORE_GROUP, // an item line above the first group line
    INI_SKIP_AFTER_NUL,    // the bytes after a zero byte of the line
};
// Told about every line the scan drops wholly or in part; text and size are
// the whole line as it stands in the text, without its line end.
typedef void (*INISkipCallback)(void *user, int line, const char *text, size_t size,
                                INISkipReason reason);

// 0 when every line was accepted, else the number of the first line that was
// not (lines count from 1). A text that begins with FF FE is read as UTF-16LE.
int ini_parse_string(const std::string &text, INIParseCallback callback, void *user,
                     INISkipCallback skipped = nullptr);

// The scanner proper, on UTF-8 text; a UTF-8 byte-order mark on line 1 is
// skipped.
int ini_parse_string_impl(const std::string &text, INIParseCallback callback, void *user,
                          INISkipCallback skipped = nullptr);

#endif
