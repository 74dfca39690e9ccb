// The screen capture: a request made by the events is carried out at the end
// of the next frame draw. The capture rectangle of the frame is scaled into a
// 216 x 112 thumbnail, its proportions kept (opaque black beside it), that
// stays on the GPU as CaptureObject::image, is written to the named file as
// an RGBA PNG, and the image cache forgets that path so the next load reads
// the new file. Every capture renders into the same target, so whoever holds
// the image sees the newest thumbnail.
#ifndef QUILLRUN_CAPTURE_H
#define QUILLRUN_CAPTURE_H

#include "image.h"

class FrameObject;

#include <string>

class CaptureObject
{
public:
    // Already through the path conversion.
    static std::string filename;
    static bool capture;
    // Shared, so no image release frees the target's texture.
    static Image image;

    static void set_filename(const std::string &name);
    // The objects the next capture shows: it is then taken of a draw of
    // those alone, before the screen's own draw. Without, the screen as
    // drawn. Holds for one capture.
    static void show_only(bool (*shows)(const FrameObject *obj));
    static void capture_frame();
    static void capture_window();
    // The rectangle in game-space pixels; used as given.
    static void set_origin(int x, int y);
    static void set_size(int w, int h);
    // Called by the frame draw after all layers.
    static void on_capture();
    // Deletes the target (the image then has no texture); before the GL
    // context goes.
    static void release_target();
};

// Encodes w x h RGBA pixels (rows from the top) as PNG in memory, then
// replaces the file with it; an empty path or a failed write logs "Could not
// open file for PNG write: " with the path and leaves the file as it was.
void write_pixels_to_png(const char *path, int w, int h, const char *rgba);

#endif
