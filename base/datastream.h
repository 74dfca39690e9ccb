// Little-endian readers over a file (FileStream) or a memory block
// (ArrayStream), and the in-memory output stream (WriteStream).
#ifndef QUILLRUN_DATASTREAM_H
#define QUILLRUN_DATASTREAM_H

#include "platform.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The little-endian value readers both streams share; Source supplies
// read(void*, size_t) returning the bytes it could give. Values are built
// byte by byte so the host's byte order never matters, and a value the
// source cannot fill reads as 0, not as a partial value.
template <typename Source>
class LittleEndianReader
{
public:
    uint8_t read_uint8()
    {
        unsigned char b[1];
        fill(b, 1);
        return b[0];
    }
    int8_t read_int8() { return (int8_t)read_uint8(); }
    uint16_t read_uint16()
    {
        unsigned char b[2];
        fill(b, 2);
        return (uint16_t)(b[0] | (b[1] << 8));
    }
    int16_t read_int16() { return (int16_t)read_uint16(); }
    uint32_t read_uint32()
    {
        unsigned char b[4];
        fill(b, 4);
        return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) |
               ((uint32_t)b[3] << 24);
    }
    int32_t read_int32() { return (int32_t)read_uint32(); }
    float read_float()
    {
        uint32_t v = read_uint32();
        float f;
        std::memcpy(&f, &v, sizeof f);
        return f;
    }
    void read_string(std::string &str, size_t size)
    {
        str.resize(size);
        size_t got = size > 0 ? source().read(&str[0], size) : 0;
        str.resize(got);
    }
    // The one reader of a record's u32 length field. The length comes back
    // capped by the bytes left after the field, so no record makes a reader
    // allocate more than the data holds; *stored gets the field as written,
    // for the caller to tell a cut record.
    uint32_t read_length(uint32_t *stored = nullptr)
    {
        uint32_t n = read_uint32();
        if (stored != nullptr)
            *stored = n;
        uint64_t left = source().bytes_left();
        return n <= left ? n : uint32_t(left);
    }
    // A u32 length and that many bytes, at most those left; false when the
    // record is cut short.
    bool read_record(std::string &str)
    {
        uint32_t stored;
        uint32_t n = read_length(&stored);
        read_string(str, n);
        return n == stored && str.size() == n;
    }

private:
    Source &source() { return static_cast<Source &>(*this); }
    void fill(unsigned char *b, size_t n)
    {
        if (source().read(b, n) != n)
            std::memset(b, 0, n);
    }
};

class FileStream : public LittleEndianReader<FileStream>
{
public:
    explicit FileStream(BaseFile &fp);
    size_t read(void *data, size_t size);
    bool seek(int pos, int whence = SEEK_SET);
    size_t tell();
    bool at_end();
    // From the position to the end of the file (its size taken once).
    uint64_t bytes_left();

    BaseFile &fp;

private:
    long file_size = -1;
};

class ArrayStream : public LittleEndianReader<ArrayStream>
{
public:
    ArrayStream(const char *data, size_t size);
    size_t read(void *data, size_t size);
    void seek(size_t pos);
    size_t tell() const { return pos; }
    bool at_end() const { return pos >= size; }
    uint64_t bytes_left() const { return pos < size ? size - pos : 0; }

    const char *data;
    size_t size;
    size_t pos;
};

// Bit fields over a memory block, packed from the least significant bit of
// each byte up (the order Vorbis packs its headers in). A field that runs
// past the end reads as 0 and marks the reader overrun; bits_left lets a
// caller check a whole run of fields against the data before walking it.
class BitReader
{
public:
    BitReader(const unsigned char *data, size_t size) : data(data), size(size) {}
    // n at most 32.
    uint32_t read(int n)
    {
        if (uint64_t(n) > bits_left()) {
            overrun = true;
            bit = uint64_t(size) * 8;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < n; i++, bit++)
            v |= uint32_t((data[bit >> 3] >> (bit & 7)) & 1) << i;
        return v;
    }
    bool skip(uint64_t n)
    {
        if (n > bits_left()) {
            overrun = true;
            bit = uint64_t(size) * 8;
            return false;
        }
        bit += n;
        return true;
    }
    uint64_t bits_left() const { return uint64_t(size) * 8 - bit; }

    bool overrun = false;

private:
    const unsigned char *data;
    size_t size;
    uint64_t bit = 0;
};

// An output stream over a growable memory buffer. Writes go to the current
// position (overwriting or extending); seek moves back to patch an earlier
// field, such as a chunk size written as 0 first.
class WriteStream
{
public:
    WriteStream();
    void write(const void *data, size_t size);
    void write_uint8(uint8_t v);
    void write_int8(int8_t v);
    void write_uint16(uint16_t v);
    void write_int16(int16_t v);
    void write_uint32(uint32_t v);
    void write_int32(int32_t v);
    void write_float(float v);
    void write_string(const std::string &s);
    // Clamped to the content's size.
    void seek(size_t pos);
    size_t tell() const { return pos; }
    size_t get_size() const { return buf.size(); }
    const std::string &get_data() const { return buf; }
    // Writes the whole content to an open file in one write; nothing when empty.
    void save(BaseFile &fp);

private:
    std::string buf;
    size_t pos;
};

#endif
