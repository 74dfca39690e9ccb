/* xshot <file.png>: saves the root window of $DISPLAY as a PNG. Used by
 * run.sh to show what the game drew under a private Xvfb. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb_image_write.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: xshot <file.png>\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(NULL);
    if (dpy == NULL) {
        fprintf(stderr, "xshot: cannot open display\n");
        return 1;
    }
    Window root = DefaultRootWindow(dpy);
    XWindowAttributes attr;
    XGetWindowAttributes(dpy, root, &attr);
    XImage *img = XGetImage(dpy, root, 0, 0, attr.width, attr.height, AllPlanes, ZPixmap);
    if (img == NULL) {
        fprintf(stderr, "xshot: cannot read the screen\n");
        return 1;
    }
    unsigned char *rgb = malloc((size_t)attr.width * attr.height * 3);
    for (int y = 0; y < attr.height; y++) {
        for (int x = 0; x < attr.width; x++) {
            unsigned long p = XGetPixel(img, x, y);
            unsigned char *o = rgb + ((size_t)y * attr.width + x) * 3;
            o[0] = (p & img->red_mask) >> 16;
            o[1] = (p & img->green_mask) >> 8;
            o[2] = p & img->blue_mask;
        }
    }
    int ok = stbi_write_png(argv[1], attr.width, attr.height, 3, rgb, attr.width * 3);
    free(rgb);
    XDestroyImage(img);
    XCloseDisplay(dpy);
    return ok ? 0 : 1;
}
