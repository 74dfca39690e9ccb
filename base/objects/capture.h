// The screen capture object. Until the drawing objects land the capture hook
// run at the end of every frame draw does nothing.
#ifndef QUILLRUN_CAPTURE_H
#define QUILLRUN_CAPTURE_H

class CaptureObject
{
public:
    static void on_capture();
};

#endif
