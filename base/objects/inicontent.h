// The content of an INI file and the process-wide cache of contents.
//
// A content maps group names to item maps, item names to values; all three
// are byte strings compared exactly. Iteration follows the hash tables' own
// order, which is stable only while the content is unchanged.
#ifndef QUILLRUN_INICONTENT_H
#define QUILLRUN_INICONTENT_H

#include "objects/iniparser.h"

#include <boost/unordered_map.hpp>

#include <string>

typedef boost::unordered_map<std::string, std::string> ItemMap;
typedef boost::unordered_map<std::string, ItemMap> SectionMap;

// File key (converted path, A to Z lower-cased) to that file's content.
// Entries are never removed, and the table's nodes do not move, so a
// reference to a content stays valid for the whole run.
typedef boost::unordered_map<std::string, SectionMap> INICache;
extern INICache ini_cache;

// The cache key of a converted path: ASCII A to Z lower-cased, nothing else.
std::string ini_cache_key(const std::string &converted_path);
// The cached content of a converted path, created empty when absent.
SectionMap &get_ini_cache_entry(const std::string &converted_path);
// The cached content of a converted path, or null.
SectionMap *find_ini_cache_entry(const std::string &converted_path);
// Empties the cached content of a path (converted here) so the next load
// reads the file again; the entry itself stays. Logs which case it was.
void ini_reset_cache(const std::string &path);
// Called by ini_reset_cache with the content it has just emptied, so that
// INI objects drop unsaved changes the file on disk now supersedes; null
// until the first INI object exists.
extern void (*ini_content_dropped)(const SectionMap &content);

// The stored value, or null when the group or the item is absent.
const std::string *ini_find_value(const SectionMap &content, const std::string &group,
                                  const std::string &item);

// The line callback that stores parsed text in a content (user is the
// SectionMap): a group line creates its group, an item line adds its value
// unless the group already has that item. Names and values are decoded
// (below). It always accepts the line.
int ini_store_line(void *user, const INIParseData &data);
// Parses text into content (which is not emptied first) with ini_store_line;
// returns the parser's result. skipped, when given, is told of every line
// the parser drops, with user as its first argument.
int ini_load_content(const std::string &text, SectionMap &content,
                     INISkipCallback skipped = nullptr, void *user = nullptr);

// Appends the written layout: per group "[name]\n", then "name=value\n" per
// item, then "\n". No byte-order mark. A byte that would end or cut the line
// or change what it says (CR, LF, NUL; "]" in a group name, "=" in an item
// name, whitespace at either end of a value, and the other cases of
// ini_encode_text) is written as the byte 0x10
// followed by its value in two upper-case hexadecimal digits, and so is the
// byte 0x10 itself; every other byte is written raw, so a text without
// those reads the same to any reader.
void ini_write_content(const SectionMap &content, std::string &out);

// What a name or value is written as; kind tells which rules apply.
enum INITextKind { INI_GROUP, INI_ITEM, INI_VALUE };
void ini_encode_text(const std::string &text, INITextKind kind, std::string &out);
// The text an encoded name or value stands for: 0x10 and two upper-case
// hexadecimal digits give that byte; any other byte, a lone 0x10 included,
// stays.
std::string ini_decode_text(const char *text, size_t size);

#endif
