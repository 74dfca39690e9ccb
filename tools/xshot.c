/* xshot <file.png|file.ppm>: saves the root window of $DISPLAY as a PNG,
 * or as a binary PPM when the name ends in ".ppm" (which a test script
 * reads without an image library). Used by run.sh to show what the game
 * drew under a private Xvfb, and by the play-through test. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb_image_write.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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
    size_t len = strlen(argv[1]);
    int ok;
    if (len > 4 && strcmp(argv[1] + len - 4, ".ppm") == 0) {
        FILE *f = fopen(argv[1], "wb");
        size_t n = (size_t)attr.width * attr.height * 3;
        ok = f != NULL && fprintf(f, "P6\n%d %d\n255\n", attr.width, attr.height) > 0 &&
             fwrite(rgb, 1, n, f) == n;
        if (f != NULL && fclose(f) != 0)
            ok = 0;
    } else {
        ok = stbi_write_png(argv[1], attr.width, attr.height, 3, rgb, attr.width * 3);
    }
    free(rgb);
    XDestroyImage(img);
    XCloseDisplay(dpy);
    return ok ? 0 : 1;
}
