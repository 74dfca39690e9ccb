#include "imagecache.h"

#include "imagebudget.h"
#include "platform.h"
#include "quillog.h"
#include "shaderparams.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace
{
// Lives until exit and is never destroyed: its images are never freed.
std::unordered_map<std::string, FileImage *> &cache =
    *new std::unordered_map<std::string, FileImage *>();
} // namespace

FileImage::FileImage(const std::string &path, int hotspot_x, int hotspot_y, int action_x,
                     int action_y, BaseColor transparent_color, uint32_t offset,
                     uint32_t size)
    : path(path), offset(offset), size(size), transparent_color(transparent_color)
{
    flags = FILE_IMAGE;
    this->hotspot_x = int16_t(hotspot_x);
    this->hotspot_y = int16_t(hotspot_y);
    this->action_x = int16_t(action_x);
    this->action_y = int16_t(action_y);
}

void FileImage::set_decoded(unsigned char *rgba, int w, int h)
{
    width = int16_t(w);
    height = int16_t(h);
    const size_t n = size_t(w) * size_t(h);
    if (transparent_color.a == 254 && n > 0) {
        transparent_color = BaseColor(rgba[0], rgba[1], rgba[2], 255);
    }
    if (transparent_color.a == 255) {
        for (size_t i = 0; i < n; i++) {
            unsigned char *p = rgba + i * 4;
            if (p[0] == transparent_color.r && p[1] == transparent_color.g &&
                p[2] == transparent_color.b)
                p[3] = 0;
        }
    }
    // stb_image allocates with malloc; the image frees its pixels with free.
    pixels = rgba;
    drop_file_image_pixels(held_pixels);
    held_pixels = n;
    hold_file_image_pixels(held_pixels);
}

FileImage::~FileImage()
{
    released();
}

void FileImage::released()
{
    drop_file_image_pixels(held_pixels);
    held_pixels = 0;
}

void FileImage::load_data(const unsigned char *bytes, size_t length)
{
    int w = 0, h = 0;
    if (length == 0) {
        quillog_repeat("empty image", "Could not load image \"", path, "\": the file is empty");
        return;
    }
    if (!checked_image_size(path, bytes, length, &w, &h) ||
        !file_image_pixels_fit(path, w, h))
        return;
    unsigned char *rgba = decode_image_bytes(path, bytes, length, &w, &h);
    if (rgba != nullptr)
        set_decoded(rgba, w, h);
}

void FileImage::load_file()
{
    BaseFile file(path.c_str(), "r");
    if (!file.is_open()) {
        printf("Could not open image \"%s\"\n", path.c_str());
        fflush(stdout);
        return;
    }
    if (offset != 0)
        file.seek(int(offset));
    long total = file.get_size();
    long pos = file.tell();
    size_t left = (total > pos && pos >= 0) ? size_t(total - pos) : 0;
    size_t want = size == 0 ? left : (size < left ? size : left);
    std::vector<unsigned char> data(want);
    data.resize(want ? file.read(data.data(), want) : 0);
    file.close();
    load_data(data.data(), data.size());
}

namespace
{
// Records whose file went away: no longer found by name, kept because
// objects may still hold them.
std::vector<FileImage *> &gone_images()
{
    static auto *gone = new std::vector<FileImage *>;
    return *gone;
}
}

Image *get_image_cache(const std::string &path, int, int, int, int,
                       BaseColor transparent_color)
{
    auto it = cache.find(path);
    if (it != cache.end()) {
        FileImage *image = it->second;
        if (image == nullptr)
            return nullptr;
        if (image->pixels == nullptr && image->texture == 0) {
            image->load();
            if (image->pixels == nullptr && image->texture == 0) {
                // The file went away since it was read: a failed name from
                // now on, as when it was never there. The record itself
                // stays, since objects may still point at it.
                quillog_line("Could not load image ", path);
                gone_images().push_back(image);
                it->second = nullptr;
                return nullptr;
            }
        }
        return image;
    }
    FileImage *image = new FileImage(path, 0, 0, 0, 0, transparent_color);
    image->load();
    if (image->pixels != nullptr || image->texture != 0) {
        image->flags |= Image::USED | Image::SHARED;
    } else {
        quillog_line("Could not load image ", path);
        delete image;
        image = nullptr;
    }
    cache[path] = image;
    return image;
}

bool has_image_cache(const std::string &path)
{
    return cache.find(path) != cache.end();
}

void set_image_cache(const std::string &path, FileImage *image)
{
    cache[path] = image;
}

void unload_image_cache(const std::string &path)
{
    auto it = cache.find(path);
    if (it == cache.end())
        return;
    quillog_line("Found image in cache: ", path);
    if (it->second != nullptr) {
        it->second->unload();
        quillog_line("Unloaded image: ", path);
    } else {
        cache.erase(it);
    }
}

void unload_cached_images()
{
    // Names that failed to load are forgotten too: the next window may run
    // over another data folder, where the file can be there.
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second == nullptr) {
            it = cache.erase(it);
            continue;
        }
        it->second->unload();
        ++it;
    }
}

void reset_image_cache() {}
void flush_image_cache() {}

// An effect's image parameter named by the image's file.
void ShaderParameters::set(const std::string &name, const std::string &path)
{
    if (name.empty())
        return;
    Image *image = get_image_cache(path, 0, 0, 0, 0, BaseColor(0, 0, 0, 255));
    if (image == nullptr)
        return;
    image->upload_texture();
    set(hash_shader_parameter(name), double(image->texture));
}
