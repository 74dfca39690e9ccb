// Simple Unicode case mapping (one code point to one), as the text input's
// "upper" and "lower" filters need it: no locale, no special casing, no
// tables read at run time. Generated from the Unicode character database by
// tools/gen_unicode_case.py.
#ifndef QUILLRUN_TUVO_CASE_H
#define QUILLRUN_TUVO_CASE_H

// Both are total: values outside 0..U+10FFFF (such as the -1 of an
// undecodable byte) and code points without a mapping come back unchanged.
long unicode_to_lower(long cp);
long unicode_to_upper(long cp);

#endif
