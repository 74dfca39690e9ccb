// Off-screen render targets: one RGBA texture with a framebuffer object.
// Binding remembers the target that was current and unbinding returns to it,
// so targets nest like brackets.
#ifndef QUILLRUN_FBO_H
#define QUILLRUN_FBO_H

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

// The target now bound; none = the window's own framebuffer.
extern Framebuffer *current_fbo;

#endif
