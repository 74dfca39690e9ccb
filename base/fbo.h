// Off-screen render targets: one RGBA texture with a framebuffer object.
// Binding remembers the target that was current and unbinding returns to it,
// so targets nest like brackets. Over the renderer, whose texture record
// they keep; the current target (current_fbo) is declared with the renderer.
#ifndef QUILLRUN_FBO_H
#define QUILLRUN_FBO_H

#include "render.h"

#include <cstdint>

class Framebuffer
{
public:
    int width = 0;
    int height = 0;
    uint32_t texture = 0; // 0 = the target holds nothing
    uint32_t framebuffer = 0;
    Framebuffer *previous = nullptr; // none = the window

    Framebuffer() {}
    Framebuffer(int width, int height);
    ~Framebuffer();
    Framebuffer(const Framebuffer &) = delete;
    Framebuffer &operator=(const Framebuffer &) = delete;

    // Expects an empty target; holders destroy first when they resize.
    void init(int width, int height);
    void bind();
    void unbind();
    void destroy();
};

namespace Render
{
// Copies the box (x1, y1, x2, y2 in pixels of the current target) into the
// back texture and gives the box's place in the copy (x, y offset and width,
// height factors) in out; the background shaders' screen copy
// (shader_screen_copy).
uint32_t copy_rect_offset(int x1, int y1, int x2, int y2, float out[4]);
} // namespace Render

#endif
