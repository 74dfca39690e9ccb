/*
 * Passes library loads and symbol lookups to SDL, answering a null handle with null so that a
 * failed load can go straight into a lookup.
 */
#include "platform_library.h"

#include <SDL.h>

void *platform_load_library(const char *name)
{
    return SDL_LoadObject(name);
}

void *platform_get_function(void *library, const char *name)
{
    if (library == nullptr)
        return nullptr;
    return SDL_LoadFunction(library, name);
}
