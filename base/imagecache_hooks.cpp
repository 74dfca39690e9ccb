/*
 * Satisfies the linker with an empty unload; a second definition would clash.
 */
#include "imagecache_hooks.h"

void unload_image_cache(const std::string &) {}
