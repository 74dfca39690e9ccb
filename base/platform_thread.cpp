#include "platform_thread.h"

#include <SDL.h>

void *platform_start_thread(int (*fn)(void *), const char *name, void *data)
{
    return SDL_CreateThread(fn, name, data);
}

void platform_wait_thread(void *thread)
{
    if (thread != nullptr)
        SDL_WaitThread(static_cast<SDL_Thread *>(thread), nullptr);
}
