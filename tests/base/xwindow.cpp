/*
 * Looks at an SDL window through a separate X11 connection, so tests can see its position, size
 * and pixels as the X server has them. The constructor takes the window id from SDL, and the other
 * methods check for a usable connection first.
 */
#include "xwindow.h"

#include <SDL.h>
// X11's names (None, Bool, Status) stay in this file.
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace
{

Display *dpy(void *d)
{
    return static_cast<Display *>(d);
}

} // namespace

XWindow::XWindow(SDL_Window *sdl_window)
{
    SDL_SysWMinfo info;
    // SDL requires the version to be filled in before the query.
    SDL_VERSION(&info.version);
    if (sdl_window == nullptr || !SDL_GetWindowWMInfo(sdl_window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return;
    window = info.info.x11.window;
    // A null name selects the display from the DISPLAY environment variable.
    display = XOpenDisplay(nullptr);
}

XWindow::~XWindow()
{
    if (display != nullptr)
        XCloseDisplay(dpy(display));
}

bool XWindow::geometry(int *x, int *y, int *w, int *h) const
{
    ::Window root, child;
    int wx, wy;
    unsigned int width, height, border, depth;
    if (!ok() || !XGetGeometry(dpy(display), window, &root, &wx, &wy, &width, &height,
                               &border, &depth))
        return false;
    // XGetGeometry reports a position relative to the parent, which may be a window manager's
    // frame, so the window's own origin is translated to root coordinates.
    if (!XTranslateCoordinates(dpy(display), window, root, 0, 0, x, y, &child))
        return false;
    *w = int(width);
    *h = int(height);
    return true;
}

void XWindow::screen_size(int *w, int *h) const
{
    *w = ok() ? DisplayWidth(dpy(display), DefaultScreen(dpy(display))) : 0;
    *h = ok() ? DisplayHeight(dpy(display), DefaultScreen(dpy(display))) : 0;
}

void XWindow::place(int x, int y, int w, int h) const
{
    if (!ok())
        return;
    XMoveResizeWindow(dpy(display), window, x, y, unsigned(w), unsigned(h));
    // Waits until the server has handled the request, not just until it is sent.
    XSync(dpy(display), False);
}

XPicture XWindow::read() const
{
    XPicture out;
    int x, y, w, h;
    if (!geometry(&x, &y, &w, &h) || w <= 0 || h <= 0)
        return out;
    XImage *img = XGetImage(dpy(display), window, 0, 0, unsigned(w), unsigned(h), AllPlanes,
                            ZPixmap);
    if (img == nullptr)
        return out;
    out.width = w;
    out.height = h;
    out.rgb.resize(size_t(w) * h * 3);
    for (int py = 0; py < h; py++)
        for (int px = 0; px < w; px++) {
            const unsigned long p = XGetPixel(img, px, py);
            uint8_t *o = &out.rgb[(size_t(py) * w + px) * 3];
            // The shifts fit masks of FF0000, FF00 and FF: pixel 0x123456 is stored as 12, 34, 56.
            o[0] = uint8_t((p & img->red_mask) >> 16);
            o[1] = uint8_t((p & img->green_mask) >> 8);
            o[2] = uint8_t(p & img->blue_mask);
        }
    XDestroyImage(img);
    return out;
}
