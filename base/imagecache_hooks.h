// Stand-in for the external-image cache's unload until the image cache
// exists; the image module replaces this header and its source.
#ifndef QUILLRUN_IMAGECACHE_HOOKS_H
#define QUILLRUN_IMAGECACHE_HOOKS_H

#include <string>

// Frees the decoded picture of a converted path so the next request reads the
// file again. Does nothing yet: no picture is cached.
void unload_image_cache(const std::string &path);

#endif
