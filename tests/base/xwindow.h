// The game window as the X server has it, asked on a connection of the
// test's own: where it stands, moved or resized as a user (or a window
// manager) would, and the picture it shows, read back from the server.
#ifndef WUVOLO_XWINDOW_H
#define WUVOLO_XWINDOW_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Window;

// What the window shows: rows top to bottom, 3 bytes a pixel.
struct XPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t *at(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

class XWindow
{
public:
    // The X window of an SDL window; ok() is false when it is none or the
    // display cannot be opened.
    explicit XWindow(SDL_Window *window);
    ~XWindow();
    XWindow(const XWindow &) = delete;
    XWindow &operator=(const XWindow &) = delete;
    bool ok() const { return display != nullptr && window != 0; }
    // Position on the screen and size; false without an answer.
    bool geometry(int *x, int *y, int *w, int *h) const;
    void screen_size(int *w, int *h) const;
    // Moves and resizes the window and waits until the server did it.
    void place(int x, int y, int w, int h) const;
    XPicture read() const;

private:
    void *display = nullptr;
    unsigned long window = 0;
};

#endif
