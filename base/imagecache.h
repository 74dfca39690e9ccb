// External images: pictures read from image files through stb_image, with an
// optional transparent key colour, and the cache that keeps one per path for
// the whole run.
#ifndef QUILLRUN_IMAGECACHE_H
#define QUILLRUN_IMAGECACHE_H

#include "image.h"

#include <string>

class FileImage : public Image
{
public:
    std::string path;
    uint32_t offset = 0; // where the picture starts in the file
    uint32_t size = 0;   // bytes to read; 0 = the whole file
    // Alpha 255: its RGB is the key colour; 254: the top-left pixel's RGB is;
    // anything else: no key colour.
    BaseColor transparent_color;

    FileImage() {}
    FileImage(const std::string &path, int hotspot_x, int hotspot_y, int action_x,
              int action_y, BaseColor transparent_color, uint32_t offset = 0,
              uint32_t size = 0);
    ~FileImage() override;
    // Decodes a picture from memory with the same key-colour rules.
    void load_data(const unsigned char *bytes, size_t length);
    void load_file() override;

protected:
    void released() override;

private:
    // What this picture counts in the pixels held by pictures read from
    // files (imagebudget.h), while it has pixels or a texture.
    uint64_t held_pixels = 0;
    // Takes ownership of RGBA pixels from stb_image.
    void set_decoded(unsigned char *rgba, int w, int h);
};

// The picture of a path exactly as given, loaded on first request; none when
// it could not be loaded (remembered until unloaded). The key colour counts
// only on the request that creates the entry; the points are ignored.
Image *get_image_cache(const std::string &path, int hotspot_x, int hotspot_y,
                       int action_x, int action_y, BaseColor transparent_color);
bool has_image_cache(const std::string &path);
void set_image_cache(const std::string &path, FileImage *image);
// Frees a path's decoded picture so the next request reads the file again; a
// failed entry is dropped so the next request retries.
void unload_image_cache(const std::string &path);
// Unloads every cached picture (pixels and texture) and keeps the entries,
// so the next request reads its file again, and forgets the names that
// failed; before the GL context goes.
void unload_cached_images();
void reset_image_cache();
void flush_image_cache();

#endif
