/*
 * Masks markup characters and banned words in place. get_profanity runs filter_profanity with the
 * generated matcher and keeps one result, which the next different text overwrites, so callers
 * copy what they need to keep.
 */
#include "tuvo_profanity.h"

#include <cstring>

ProfanityResult last_profanity_res;

namespace
{

bool word_byte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

void filter_profanity(const std::string &text, int (*matcher)(const char *),
                      ProfanityResult &out)
{
    out.input = text;
    out.output = text;
    for (char &c : out.output) {
        if (c == '#' || c == '%' || c == '\\' || c == '{' || c == '}' || c == '@')
            c = '?';
    }
    out.hits = 0;
    if (out.output.empty())
        return;
    // Matches are searched in the text after the markup pass; the scan stops
    // at the first NUL.
    const std::string scan = out.output;
    const char *s = scan.c_str();
    size_t len = strlen(s);
    size_t i = 0;
    while (i < len) {
        if (!word_byte(s[i])) {
            i++;
            continue;
        }
        size_t n = 0;
        int count = 0;
        // Matches may follow each other directly, and the chain counts only when it ends at a word
        // boundary. With "foo" and "bar" banned, "foobar" is masked with two hits, while "foobars"
        // is skipped whole.
        while (int m = matcher(s + i + n)) {
            n += static_cast<size_t>(m);
            count++;
        }
        if (n > 0 && !word_byte(s[i + n])) {
            out.output.replace(i, n, n, '?');
            out.hits += count;
            i += n;
            continue;
        }
        while (i < len && word_byte(s[i]))
            i++;
    }
}

const ProfanityResult &get_profanity(const std::string &text)
{
    // The empty text matches the initial empty cache.
    if (text == last_profanity_res.input)
        return last_profanity_res;
    filter_profanity(text, check_profanity, last_profanity_res);
    return last_profanity_res;
}

const std::string &apply_profanity_filter(const std::string &text)
{
    return get_profanity(text).output;
}
