// Number and text conversions of the runtime and the substring helpers that
// share their module. These are the only conversions the core and the event
// code use: no locale, no standard-library parsing or printing. Their rules
// are observable (saved numbers are read back and texts are compared), so
// keep them exactly as they are.
#ifndef QUILLRUN_STRINGCOMMON_H
#define QUILLRUN_STRINGCOMMON_H

#include <cstdint>
#include <string>

// Two characters per value 0..99: "00", "01", ... "99".
extern const char DIGITS[201];

// The number in [begin, end); the range need not be terminated. Blanks and
// tabs first, one sign, digits, a fraction and an exponent (clamped to 308);
// the first other byte ends the number. A 10-byte range 0x12 0x34 + 8 bytes
// is a packed double and gives those bytes back unchanged.
double fast_atof(const char *begin, const char *end);

// Leading blanks, tabs and zeros skipped, one sign, then digits; 32-bit
// arithmetic that wraps. "007" gives 7, "0-5" gives -5, "0x10" gives 0.
int fast_atoi(const std::string &text);
// The same over a terminated text; *stop gets the first byte not used
// (stop may be null).
int fast_atoi(const char *text, const char **stop);
// Leading zeros, then digits only: no sign and no blanks.
int fast_atoi_strict(const char *text, const char **stop);

std::string fast_itoa(int value);
// Writes the digits (and sign) into buf without a terminator and returns the
// position after the last one; buf needs 11 bytes.
char *fast_itoa(int value, char *buf);
std::string fast_lltoa(int64_t value);

// At most five decimals, trailing zeros and a bare point dropped; magnitudes
// above 2147483647 (and infinities) in "%e" form; NaN as "nan" or "-nan".
std::string fast_dtoa(double value);

// First position at or after start where pattern occurs, -1 when absent.
int find_string(const std::string &text, const std::string &pattern, int start = 0);
// The same with ASCII letters compared case-insensitively.
int findi_string(const std::string &text, const std::string &pattern, int start = 0);

// Replaces every occurrence, scanning on after each inserted replacement (so
// a replacement containing the pattern is not replaced again). An empty
// pattern changes nothing.
void replace_substring(std::string &text, const std::string &pattern,
                       const std::string &replacement);
void ireplace_substring(std::string &text, const std::string &pattern,
                        const std::string &replacement);
std::string replace_substring_copy(const std::string &text, const std::string &pattern,
                                   const std::string &replacement);
std::string ireplace_substring_copy(const std::string &text, const std::string &pattern,
                                    const std::string &replacement);

// The n-th piece (from 0) of text split at delimiter; the empty text when n
// is negative or there are fewer pieces. An empty delimiter text leaves the
// whole text as the only piece.
std::string get_string_token(const std::string &text, const std::string &delimiter,
                             int n);
std::string get_string_token(const std::string &text, char delimiter, int n);

#endif
