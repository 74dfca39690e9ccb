// The profanity filter over texts from other players: the six markup
// characters become '?', and banned words at the start of a word whose chain
// of matches ends at a word boundary are overwritten with '?', so the text
// keeps its byte length. It belongs to the level-sharing worker thread: its
// one-entry cache is not locked.
#ifndef QUILLRUN_TUVO_PROFANITY_H
#define QUILLRUN_TUVO_PROFANITY_H

#include <string>

struct ProfanityResult {
    std::string input;
    std::string output; // same byte length as input
    int hits = 0;
};

extern ProfanityResult last_profanity_res;

// Length of the longest banned entry the text at p begins with (ASCII
// letters compared without case, other bytes exactly); 0 for none. Never
// reads past a NUL. Generated from tools/profanity_words.txt.
int check_profanity(const char *p);

// Filters text; the result stays valid until the next call.
const ProfanityResult &get_profanity(const std::string &text);
const std::string &apply_profanity_filter(const std::string &text);

// The filter with another matcher, without the cache.
void filter_profanity(const std::string &text, int (*matcher)(const char *),
                      ProfanityResult &out);

#endif
