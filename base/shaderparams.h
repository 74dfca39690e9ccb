// Effect parameters of an object: up to 32 values under the case-insensitive
// hashes of their names. The shader binders carry the hashes of their uniform
// names as constants, so the hash is part of their contract.
#ifndef QUILLRUN_SHADERPARAMS_H
#define QUILLRUN_SHADERPARAMS_H

#include <cstddef>
#include <cstdint>
#include <string>

class Image;

constexpr uint32_t SHADER_PARAM_EMPTY = 0xFFFFFFFFu;

namespace shader_hash_detail
{
// The weight of each byte: letters alike in both cases, digits and the
// underscore their own, every other byte 1017.
constexpr uint16_t weight(uint8_t c)
{
    constexpr uint16_t letters[26] = {45,  100, 15,  210, 10,  40, 130, 115, 65,
                                      1017, 150, 155, 255, 10, 10, 270, 0,   105,
                                      95,  35,  275, 400, 330, 5,  0,   0};
    constexpr uint16_t digits[10] = {0, 215, 255, 40, 220, 50, 105, 80, 55, 0};
    if (c >= 'a' && c <= 'z')
        return letters[c - 'a'];
    if (c >= 'A' && c <= 'Z')
        return letters[c - 'A'];
    if (c >= '0' && c <= '9')
        return digits[c - '0'];
    return c == '_' ? 210 : 1017;
}
} // namespace shader_hash_detail

// Length plus the weights of the first, second, fourth, sixth and last
// bytes (as far as the name reaches; one byte counts twice). Usable at
// compile time, so generated binders can check their constants.
constexpr uint32_t hash_shader_parameter(const char *name, size_t n)
{
    using shader_hash_detail::weight;
    if (n == 0)
        return 0;
    uint32_t h = uint32_t(n) + weight(uint8_t(name[0])) + weight(uint8_t(name[n - 1]));
    if (n >= 2)
        h += weight(uint8_t(name[1]));
    if (n >= 4)
        h += weight(uint8_t(name[3]));
    if (n >= 6)
        h += weight(uint8_t(name[5]));
    return h;
}
inline uint32_t hash_shader_parameter(const std::string &name)
{
    return hash_shader_parameter(name.data(), name.size());
}

class ShaderParameters
{
public:
    enum { MAX_PARAMS = 32 };
    struct Entry {
        uint32_t hash;
        double value;
    };

    Entry entries[MAX_PARAMS];
    ShaderParameters *next_free;

    // From the pool, every entry empty.
    static ShaderParameters *create();
    // Back to the pool; none is ignored.
    static void destroy(ShaderParameters *table);

    // A 33rd distinct name is dropped.
    void set(uint32_t hash, double value);
    void set(const std::string &name, double value);
    // The image's texture id, uploading it first (image.cpp: this module
    // knows no image, so the shaders under the renderer can read it).
    void set(const std::string &name, Image &image);
    // The texture of an image file through the image cache (black keyed
    // out); nothing when it cannot be loaded (imagecache.cpp).
    void set(const std::string &name, const std::string &path);
    // The value under hash; 0.0 when missing. Inline: every binder
    // parameter of every draw is one lookup.
    double get(uint32_t hash) const
    {
        for (const Entry &e : entries) {
            if (e.hash == SHADER_PARAM_EMPTY)
                return 0.0;
            if (e.hash == hash)
                return e.value;
        }
        return 0.0;
    }
};

// Tables the pool has allocated so far, for tests.
size_t shaderparams_allocated();

#endif
