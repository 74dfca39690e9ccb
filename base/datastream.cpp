// The file and memory readers and the in-memory writer.
#include "datastream.h"

#include <cstring>

// ---- FileStream ------------------------------------------------------------

FileStream::FileStream(BaseFile &fp) : fp(fp) {}

size_t FileStream::read(void *data, size_t size)
{
    return fp.read(data, size);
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

uint64_t FileStream::bytes_left()
{
    if (!fp.is_open())
        return 0;
    // A size of 0 or more is kept, so growth of the file after the first call goes unseen.
    if (file_size < 0)
        file_size = fp.get_size();
    long at = fp.tell();
    // With 100 bytes and position 40 this gives 60; a negative position or one past the end gives
    // 0 instead of wrapping round as unsigned.
    return at >= 0 && file_size > at ? uint64_t(file_size - at) : 0;
}

// ---- ArrayStream -----------------------------------------------------------

ArrayStream::ArrayStream(const char *data, size_t size) : data(data), size(size), pos(0)
{
}

// A short read is no error: with 10 bytes and pos 8, asking for 4 copies 2 and returns 2, and
// fill() then zeroes the whole value.
size_t ArrayStream::read(void *out, size_t n)
{
    size_t left = pos < size ? size - pos : 0;
    if (n > left)
        n = left;
    // An empty block may come with a null pointer, which memcpy must not get even for 0 bytes.
    if (n > 0)
        std::memcpy(out, data + pos, n);
    pos += n;
    return n;
}

void ArrayStream::seek(size_t p)
{
    pos = p > size ? size : p;
}

// ---- WriteStream -----------------------------------------------------------

WriteStream::WriteStream() : pos(0) {}

void WriteStream::write(const void *data, size_t n)
{
    if (n == 0)
        return;
    // Grows only by what passes the end: 4 bytes at pos 6 of 8 make 10, while a patch inside keeps
    // the size.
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
    // Low byte first on any host: 0x1234 is stored as 34 12.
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

// Writes neither length nor terminator; for read_record the caller must write a u32 length first.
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
