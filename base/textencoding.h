// Text encodings, MD5 digests and bit arrays.
//
// Text inside the runtime is UTF-8 in byte strings; UTF-16 text is held in a
// byte string as little-endian 16-bit units.
#ifndef QUILLRUN_TEXTENCODING_H
#define QUILLRUN_TEXTENCODING_H

#include <boost/container/vector.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

// UTF-16LE bytes to UTF-8; out is replaced. A leading FF FE is dropped, a
// final odd byte is a unit with a zero high byte. A lead surrogate pairs with
// whatever unit follows it; one that ends the input becomes U+FFFD.
void convert_utf16_to_utf8(const std::string &in, std::string &out);

// Windows-1252 to UTF-8; out is replaced. The five bytes the code page leaves
// unassigned (81, 8D, 8F, 90, 9D) are dropped.
void convert_windows1252_to_utf8(const std::string &in, std::string &out);

// One code point of UTF-8 from s[i..n), advancing i. A byte that does not
// begin a complete, well-formed sequence (at most four bytes, continuation
// bytes 10xxxxxx, the shortest form of its value, no surrogate, no more than
// U+10FFFF) stands for itself; nothing past n is read.
uint32_t decode_utf8(const unsigned char *s, size_t n, size_t &i);

// Whether every byte belongs to a complete, well-formed sequence as
// decode_utf8 takes it.
bool is_valid_utf8(const std::string &text);

// Appends code point cp (at most U+10FFFF) as UTF-8.
void append_utf8(std::string &out, uint32_t cp);

// UTF-8 to UTF-16LE bytes; out is replaced. A byte that does not start a
// complete, well-formed sequence is taken as the code point of its own value.
void convert_utf8_to_utf16(const std::string &in, std::string &out);
// The same into a caller's buffer of max_units units; returns the number of
// units written. Stops before a character that would not fit.
size_t convert_utf8_to_utf16(const std::string &in, uint16_t *out, size_t max_units);

// ---- MD5 (RFC 1321) --------------------------------------------------------

struct MD5_CTX {
    uint32_t state[4];
    // Message length in bytes, low word first.
    uint32_t count[2];
    unsigned char buffer[64];
};

void MD5_Init(MD5_CTX *ctx);
void MD5_Update(MD5_CTX *ctx, const void *data, size_t size);
void MD5_Final(unsigned char digest[16], MD5_CTX *ctx);

// The digest of the text's bytes as 32 lower-case hexadecimal digits.
std::string get_md5(const std::string &text);

// ---- bit arrays ------------------------------------------------------------

// Bits in 32-bit words: bit n is in word n / 32 at position n % 32, least
// significant first.
class BitArray
{
public:
    BitArray() {}
    explicit BitArray(size_t bit_count) { resize(bit_count); }

    void resize(size_t bit_count) { words.assign((bit_count + 31) / 32, 0); }
    size_t size() const { return words.size() * 32; }
    bool get(size_t n) const { return (words[n / 32] >> (n % 32)) & 1; }
    void set(size_t n) { words[n / 32] |= uint32_t(1) << (n % 32); }
    void unset(size_t n) { words[n / 32] &= ~(uint32_t(1) << (n % 32)); }

    boost::container::vector<uint32_t> words;
};

// Writes width and height (32-bit little-endian), then row by row one byte per
// bit, 255 set and 0 clear, bit index row * width + column. Bits beyond the
// array count as clear.
void save_bitarray(const std::string &path, const BitArray &bits, int width, int height);

#endif
