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

uint32_t hash_shader_parameter(const char *name, size_t length);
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
    // The image's texture id, uploading it first.
    void set(const std::string &name, Image &image);
    // The texture of an image file through the image cache (black keyed
    // out); nothing when it cannot be loaded.
    void set(const std::string &name, const std::string &path);
    // The value under hash; 0.0 when missing.
    double get(uint32_t hash) const;
};

// Tables the pool has allocated so far, for tests.
size_t shaderparams_allocated();

#endif
