/*
 * Converts between text and numbers and searches, replaces and splits byte strings. Integer
 * printing runs through put_signed and put_digits, which fill a small buffer from its end towards
 * its front, since the length is known only when the last digit is out. The signed integer readers
 * share atoi_range, while the strict one has its own loop. Search and replacement are templates
 * over a character comparison, so the exact and the case-insensitive forms differ only in the
 * function they pass. Nothing is kept between calls; DIGITS is the one shared table and it is
 * constant.
 */
#include "stringcommon.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// The pair for v starts at index v * 2, so 42 is found at 84 and 85. The size counts 200
// characters and the terminator.
const char DIGITS[201] = "00010203040506070809"
                         "10111213141516171819"
                         "20212223242526272829"
                         "30313233343536373839"
                         "40414243444546474849"
                         "50515253545556575859"
                         "60616263646566676869"
                         "70717273747576777879"
                         "80818283848586878889"
                         "90919293949596979899";

namespace
{

inline bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes outside A to Z come back unchanged, including those of multi-byte UTF-8 characters, so
// case-insensitive matching stays plain ASCII.
inline char lower_ascii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Writes the decimal digits of v so that they end just before p; returns the
// first digit. Two digits per step from the low end.
template <typename U> inline char *put_digits(U v, char *p)
{
    // 12345 writes "45", then "23", and leaves 1 for the single-digit branch below.
    while (v >= 100) {
        unsigned i = unsigned(v % 100) * 2;
        v /= 100;
        *--p = DIGITS[i + 1];
        *--p = DIGITS[i];
    }
    // What is left is 0 to 99. Zero takes the last branch, so it prints as "0" and not as nothing.
    if (v >= 10) {
        unsigned i = unsigned(v) * 2;
        *--p = DIGITS[i + 1];
        *--p = DIGITS[i];
    } else {
        *--p = char('0' + unsigned(v));
    }
    return p;
}

// Sign and digits of value ending before p. The magnitude is taken as
// unsigned so that the most negative value prints too.
template <typename S, typename U> inline char *put_signed(S value, char *p)
{
    // For -2147483648 the unsigned subtraction gives 2147483648; negating the signed value would
    // overflow.
    U mag = value < 0 ? U(0) - U(value) : U(value);
    p = put_digits(mag, p);
    if (value < 0)
        *--p = '-';
    return p;
}

int atoi_range(const char *p, const char *end, const char **stop)
{
    // Zeros go together with the blanks and before the sign, which is why a sign may still follow
    // them: "0 -5" gives -5.
    while (p != end && (*p == ' ' || *p == '\t' || *p == '0'))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Unsigned, so that too many digits wrap with a defined result: "4294967297" gives 1.
    uint32_t acc = 0;
    while (p != end && is_digit(*p)) {
        acc = acc * 10u + uint32_t(*p - '0');
        ++p;
    }
    // Without any digit the position still lies after the skipped blanks, zeros and sign, not at
    // the start of the text.
    if (stop)
        *stop = p;
    return int(negative ? 0u - acc : acc);
}

// Position of the first occurrence of pattern at or after start, compared
// through eq; npos when there is none.
template <typename Eq>
size_t find_from(const std::string &text, const std::string &pattern, size_t start, Eq eq)
{
    size_t n = text.size();
    size_t m = pattern.size();
    // The first test keeps n - start from wrapping below zero. An empty pattern passes both and
    // matches at start, even when start is the end of the text.
    if (start > n || m > n - start)
        return std::string::npos;
    for (size_t i = start; i + m <= n; ++i) {
        size_t j = 0;
        while (j < m && eq(text[i + j], pattern[j]))
            ++j;
        if (j == m)
            return i;
    }
    return std::string::npos;
}

inline bool eq_exact(char a, char b)
{
    return a == b;
}

inline bool eq_nocase(char a, char b)
{
    return lower_ascii(a) == lower_ascii(b);
}

template <typename Eq>
void replace_all(std::string &text, const std::string &pattern,
                 const std::string &replacement, Eq eq)
{
    // An empty pattern would match at the same place again and again without moving on.
    if (pattern.empty())
        return;
    size_t pos = find_from(text, pattern, 0, eq);
    if (pos == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    while (pos != std::string::npos) {
        out.append(text, from, pos - from);
        out += replacement;
        // The scan goes on in the original text behind the match, so matches do not overlap: "aaa"
        // with "aa" replaced by "b" becomes "ba".
        from = pos + pattern.size();
        pos = find_from(text, pattern, from, eq);
    }
    out.append(text, from, std::string::npos);
    // text is untouched until here, so pattern and replacement may refer to the same string as
    // text.
    text.swap(out);
}

} // namespace

double fast_atof(const char *begin, const char *end)
{
    const char *p = begin;
    if (p == end)
        return 0.0;
    // The packed form is tested before blanks are skipped and needs exactly ten bytes. The copy
    // avoids reading a double from an unaligned address; its bytes are in the machine's own order.
    if (end - p == 10 && (unsigned char)p[0] == 0x12 && (unsigned char)p[1] == 0x34) {
        double packed;
        std::memcpy(&packed, p + 2, sizeof(packed));
        return packed;
    }
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p == end)
        return 0.0;

    double sign = 1.0;
    if (*p == '+') {
        ++p;
    } else if (*p == '-') {
        sign = -1.0;
        ++p;
    }
    // A sign with nothing after it gives zero with that sign.
    if (p == end)
        return sign * 0.0;

    double sum = 0.0;
    while (p != end && is_digit(*p)) {
        sum = sum * 10.0 + double(*p - '0');
        ++p;
    }
    if (p == end)
        return sign * sum;

    if (*p == '.') {
        ++p;
        double divisor = 10.0;
        while (p != end && is_digit(*p)) {
            // Each digit is divided and added on its own: "1.25" is 1 + 2/10 + 5/100. Collecting
            // the digits first and dividing once could round differently.
            sum += double(*p - '0') / divisor;
            divisor *= 10.0;
            ++p;
        }
        if (p == end)
            return sign * sum;
    }

    // At least one byte must follow the letter, as it is read without another check. "5e" is
    // therefore just 5.
    if ((*p != 'e' && *p != 'E') || end - p < 2)
        return sign * sum;
    ++p;
    bool negative_exp = false;
    if (*p == '+' || *p == '-') {
        negative_exp = *p == '-';
        ++p;
        if (p == end)
            return sign * sum;
    }
    // Unsigned on purpose: an exponent that wraps around also clamps to 308.
    uint32_t exponent = 0;
    while (p != end && is_digit(*p)) {
        exponent = exponent * 10u + uint32_t(*p - '0');
        ++p;
    }
    if (exponent > 308)
        exponent = 308;

    // The order of the factors decides the last bits of the result.
    double power = 1.0;
    // The exponent is split into steps of 50, 8 and 1: 123 becomes two factors of 1e50, two of 1e8
    // and seven of 10.
    for (uint32_t i = exponent / 50; i > 0; --i)
        power *= 1e50;
    for (uint32_t i = (exponent % 50) / 8; i > 0; --i)
        power *= 1e8;
    for (uint32_t i = (exponent % 50) % 8; i > 0; --i)
        power *= 10.0;
    // Negative exponents divide by the positive power; multiplying by a reciprocal would round
    // twice.
    if (negative_exp)
        return sign * (sum / power);
    return sign * (power * sum);
}

int fast_atoi(const std::string &text)
{
    const char *p = text.data();
    return atoi_range(p, p + text.size(), nullptr);
}

int fast_atoi(const char *text, const char **stop)
{
    return atoi_range(text, text + std::strlen(text), stop);
}

int fast_atoi_strict(const char *text, const char **stop)
{
    const char *p = text;
    // No length is needed here: the terminator is neither a zero nor a digit and stops both loops.
    // For "-5" the result is 0 and *stop is the text's own start.
    while (*p == '0')
        ++p;
    uint32_t acc = 0;
    while (is_digit(*p)) {
        acc = acc * 10u + uint32_t(*p - '0');
        ++p;
    }
    if (stop)
        *stop = p;
    return int(acc);
}

std::string fast_itoa(int value)
{
    char buf[16];
    char *end = buf + sizeof(buf);
    char *start = put_signed<int, uint32_t>(value, end);
    return std::string(start, end);
}

char *fast_itoa(int value, char *buf)
{
    // The digits come out right-aligned, so they are built aside and then copied to the front of
    // buf.
    char tmp[16];
    char *end = tmp + sizeof(tmp);
    char *start = put_signed<int, uint32_t>(value, end);
    size_t n = size_t(end - start);
    std::memcpy(buf, start, n);
    return buf + n;
}

std::string fast_lltoa(int64_t value)
{
    // The longest result, -9223372036854775808, has 20 characters.
    char buf[24];
    char *end = buf + sizeof(buf);
    char *start = put_signed<int64_t, uint64_t>(value, end);
    return std::string(start, end);
}

std::string fast_dtoa(double value)
{
    // The same text "%e" gives for a NaN, without the call.
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";

    double magnitude = std::fabs(value);
    // Up to this limit the whole part fits uint32_t and ten digits, which the conversion and the
    // buffer below rely on.
    if (magnitude > 2147483647.0) {
        char big[32];
        int n = std::snprintf(big, sizeof(big), "%e", value);
        return std::string(big, size_t(n));
    }

    uint32_t whole = uint32_t(magnitude);
    double t = (magnitude - double(whole)) * 100000.0;
    uint32_t frac = uint32_t(t);
    double diff = t - double(frac);
    // An exact half rounds up from 0 and from odd values only.
    if (diff > 0.5 || (diff == 0.5 && (frac == 0 || (frac & 1u)))) {
        // Rounding can carry into the whole part: 0.999999 scales to about 99999.9, rounds to
        // 100000 and prints as "1".
        if (++frac == 100000) {
            frac = 0;
            ++whole;
        }
    }

    // Sign, up to 10 digits, point and 5 decimals.
    char buf[24];
    // The whole part grows down from here and the decimals grow up, so both meet without a copy.
    char *p = buf + 12;
    char *start = put_digits(whole, p);
    // The sign follows value, not the rounded digits: -0.000001 prints "-0", while negative zero
    // itself prints "0".
    if (value < 0.0)
        *--start = '-';
    if (frac != 0) {
        *p++ = '.';
        char *dec = p + 5;
        // Exactly five digits are written, low end first, which keeps leading zeros: 5000 becomes
        // "05000" and is then trimmed to "05".
        for (char *q = dec; q != p;) {
            *--q = char('0' + frac % 10);
            frac /= 10;
        }
        p = dec;
        // frac is not 0, so a non-zero digit ends this loop before the point.
        while (p[-1] == '0')
            --p;
    }
    return std::string(start, p);
}

int find_string(const std::string &text, const std::string &pattern, int start)
{
    // A negative start counts as 0, and one past the end finds nothing.
    size_t pos = find_from(text, pattern, start < 0 ? 0 : size_t(start), eq_exact);
    return pos == std::string::npos ? -1 : int(pos);
}

int findi_string(const std::string &text, const std::string &pattern, int start)
{
    size_t pos = find_from(text, pattern, start < 0 ? 0 : size_t(start), eq_nocase);
    return pos == std::string::npos ? -1 : int(pos);
}

void replace_substring(std::string &text, const std::string &pattern,
                       const std::string &replacement)
{
    replace_all(text, pattern, replacement, eq_exact);
}

void ireplace_substring(std::string &text, const std::string &pattern,
                        const std::string &replacement)
{
    replace_all(text, pattern, replacement, eq_nocase);
}

std::string replace_substring_copy(const std::string &text, const std::string &pattern,
                                   const std::string &replacement)
{
    std::string out = text;
    replace_substring(out, pattern, replacement);
    return out;
}

std::string ireplace_substring_copy(const std::string &text, const std::string &pattern,
                                    const std::string &replacement)
{
    std::string out = text;
    ireplace_substring(out, pattern, replacement);
    return out;
}

std::string get_string_token(const std::string &text, const std::string &delimiter, int n)
{
    if (n < 0)
        return std::string();
    if (delimiter.empty())
        return n == 0 ? text : std::string();
    size_t pos = 0;
    // Each step moves pos behind one more delimiter. Neighbouring delimiters enclose an empty
    // piece, so piece 1 of "a,,b" is empty, which looks the same to the caller as a missing piece.
    for (; n > 0; --n) {
        size_t next = text.find(delimiter, pos);
        if (next == std::string::npos)
            return std::string();
        pos = next + delimiter.size();
    }
    size_t next = text.find(delimiter, pos);
    return text.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
}

std::string get_string_token(const std::string &text, char delimiter, int n)
{
    return get_string_token(text, std::string(1, delimiter), n);
}
