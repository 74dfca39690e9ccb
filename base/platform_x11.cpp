#include "platform_x11.h"

#include <SDL.h>
// X11 names (None, Bool, Status) come with this header; it stays last and
// alone in this file.
#include <SDL_syswm.h>

bool platform_x11_window_size(SDL_Window *window, int *w, int *h)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return false;
    // One round trip; GLX draws into the window itself, so its size is the
    // drawable's.
    ::Window root;
    int x, y;
    unsigned int width, height, border, depth;
    if (!XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width,
                      &height, &border, &depth))
        return false;
    *w = int(width);
    *h = int(height);
    return true;
#else
    (void)window;
    (void)w;
    (void)h;
    return false;
#endif
}
