// The X server's own answer about a window, where SDL's can be stale: on a
// server without a window manager a fullscreen request is never granted,
// yet SDL then reports the screen's size for a window that keeps its own.
#ifndef QUILLRUN_PLATFORM_X11_H
#define QUILLRUN_PLATFORM_X11_H

struct SDL_Window;

// The window's size in pixels as the X server has it; false when the window
// is no X11 window or the server gives no answer.
bool platform_x11_window_size(SDL_Window *window, int *w, int *h);

#endif
