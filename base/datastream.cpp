// Little-endian readers and the in-memory writer. Values are assembled byte
// by byte so the host's byte order never matters.
#include "datastream.h"

#include <cstring>

namespace {
inline uint16_t le16(const unsigned char *b)
{
    return (uint16_t)(b[0] | (b[1] << 8));
}

inline uint32_t le32(const unsigned char *b)
{
    return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) |
           ((uint32_t)b[3] << 24);
}

inline float bits_to_float(uint32_t v)
{
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}
} // namespace

// ---- FileStream ------------------------------------------------------------

FileStream::FileStream(BaseFile &fp) : fp(fp) {}

// A value the file cannot fill reads as 0, not as a partial value.
#define READ_VALUE(n)                                                          \
    unsigned char b[n];                                                        \
    if (read(b, n) != n)                                                       \
        std::memset(b, 0, n);

uint8_t FileStream::read_uint8()
{
    READ_VALUE(1)
    return b[0];
}

int8_t FileStream::read_int8()
{
    return (int8_t)read_uint8();
}

uint16_t FileStream::read_uint16()
{
    READ_VALUE(2)
    return le16(b);
}

int16_t FileStream::read_int16()
{
    return (int16_t)read_uint16();
}

uint32_t FileStream::read_uint32()
{
    READ_VALUE(4)
    return le32(b);
}

int32_t FileStream::read_int32()
{
    return (int32_t)read_uint32();
}

float FileStream::read_float()
{
    return bits_to_float(read_uint32());
}

size_t FileStream::read(void *data, size_t size)
{
    return fp.read(data, size);
}

void FileStream::read_string(std::string &str, size_t size)
{
    str.resize(size);
    size_t got = size > 0 ? read(&str[0], size) : 0;
    str.resize(got);
}

bool FileStream::seek(int pos, int whence)
{
    return fp.seek(pos, whence);
}

size_t FileStream::tell()
{
    return (size_t)fp.tell();
}

bool FileStream::at_end()
{
    return fp.at_end();
}

// ---- ArrayStream -----------------------------------------------------------

ArrayStream::ArrayStream(const char *data, size_t size) : data(data), size(size), pos(0)
{
}

uint8_t ArrayStream::read_uint8()
{
    READ_VALUE(1)
    return b[0];
}

int8_t ArrayStream::read_int8()
{
    return (int8_t)read_uint8();
}

uint16_t ArrayStream::read_uint16()
{
    READ_VALUE(2)
    return le16(b);
}

int16_t ArrayStream::read_int16()
{
    return (int16_t)read_uint16();
}

uint32_t ArrayStream::read_uint32()
{
    READ_VALUE(4)
    return le32(b);
}

int32_t ArrayStream::read_int32()
{
    return (int32_t)read_uint32();
}

float ArrayStream::read_float()
{
    return bits_to_float(read_uint32());
}

size_t ArrayStream::read(void *out, size_t n)
{
    size_t left = pos < size ? size - pos : 0;
    if (n > left)
        n = left;
    if (n > 0)
        std::memcpy(out, data + pos, n);
    pos += n;
    return n;
}

void ArrayStream::read_string(std::string &str, size_t n)
{
    str.resize(n);
    size_t got = n > 0 ? read(&str[0], n) : 0;
    str.resize(got);
}

void ArrayStream::seek(size_t p)
{
    pos = p > size ? size : p;
}

#undef READ_VALUE

// ---- WriteStream -----------------------------------------------------------

WriteStream::WriteStream() : pos(0) {}

void WriteStream::write(const void *data, size_t n)
{
    if (n == 0)
        return;
    if (pos + n > buf.size())
        buf.resize(pos + n);
    std::memcpy(&buf[pos], data, n);
    pos += n;
}

void WriteStream::write_uint8(uint8_t v)
{
    write(&v, 1);
}

void WriteStream::write_int8(int8_t v)
{
    write_uint8((uint8_t)v);
}

void WriteStream::write_uint16(uint16_t v)
{
    unsigned char b[2] = {(unsigned char)v, (unsigned char)(v >> 8)};
    write(b, 2);
}

void WriteStream::write_int16(int16_t v)
{
    write_uint16((uint16_t)v);
}

void WriteStream::write_uint32(uint32_t v)
{
    unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8),
                          (unsigned char)(v >> 16), (unsigned char)(v >> 24)};
    write(b, 4);
}

void WriteStream::write_int32(int32_t v)
{
    write_uint32((uint32_t)v);
}

void WriteStream::write_float(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    write_uint32(bits);
}

void WriteStream::write_string(const std::string &s)
{
    write(s.data(), s.size());
}

void WriteStream::seek(size_t p)
{
    // Moving past the end would leave a hole of unwritten bytes.
    pos = p > buf.size() ? buf.size() : p;
}

void WriteStream::save(BaseFile &fp)
{
    if (buf.empty())
        return;
    fp.write(buf.data(), buf.size());
}
