// Little-endian readers over a file (FileStream) or a memory block
// (ArrayStream), and the in-memory output stream (WriteStream).
#ifndef QUILLRUN_DATASTREAM_H
#define QUILLRUN_DATASTREAM_H

#include "platform.h"

#include <cstddef>
#include <cstdint>
#include <string>

class FileStream
{
public:
    explicit FileStream(BaseFile &fp);
    uint8_t read_uint8();
    int8_t read_int8();
    uint16_t read_uint16();
    int16_t read_int16();
    uint32_t read_uint32();
    int32_t read_int32();
    float read_float();
    size_t read(void *data, size_t size);
    void read_string(std::string &str, size_t size);
    bool seek(int pos, int whence = SEEK_SET);
    size_t tell();
    bool at_end();

    BaseFile &fp;
};

class ArrayStream
{
public:
    ArrayStream(const char *data, size_t size);
    uint8_t read_uint8();
    int8_t read_int8();
    uint16_t read_uint16();
    int16_t read_int16();
    uint32_t read_uint32();
    int32_t read_int32();
    float read_float();
    size_t read(void *data, size_t size);
    void read_string(std::string &str, size_t size);
    void seek(size_t pos);
    size_t tell() const { return pos; }
    bool at_end() const { return pos >= size; }

    const char *data;
    size_t size;
    size_t pos;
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
