#include "fbo.h"

#include "glslshader.h"
#include "quillog.h"
#include "render.h"
#include "render_gl.h"
#include "texturegen.h"

Framebuffer::Framebuffer(int width, int height)
{
    init(width, height);
}

Framebuffer::~Framebuffer()
{
    destroy();
}

void Framebuffer::init(int w, int h)
{
    width = w;
    height = h;
    if (w == 0) {
        _quillog::log("FBO init: width is 0\n");
        w = 1;
    }
    if (h == 0) {
        _quillog::log("FBO init: height is 0\n");
        h = 1;
    }
    GLuint tex;
    glGenTextures(1, &tex);
    texture = tex;
    Render::texture_changed(texture);
    Render::bind_texture(texture);
    // Asked for in BGRA order, Mesa's software GL keeps the target as
    // B8G8R8A8, the only layout (with BGRX) into which it sets up a quad as
    // one rectangle; into an RGBA one every quad is two triangle set-ups. A
    // GPU driver picks its own layout either way, and what is read back in
    // RGBA is the same.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    set_plain_texture_parameters();

    GLuint fbo;
    glGenFramebuffersEXT(1, &fbo);
    framebuffer = fbo;
    bind();
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                              texture, 0);
    unbind();
}

void Framebuffer::bind()
{
    previous = current_fbo;
    current_fbo = this;
    // What is drawn into the target changes its texture.
    Render::texture_changed(texture);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    Render::reset_texture();
}

void Framebuffer::unbind()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, previous ? previous->framebuffer : 0);
    Render::reset_texture();
    current_fbo = previous;
}

void Framebuffer::destroy()
{
    if (texture == 0)
        return;
    Render::forget_texture(texture);
    Render::texture_changed(texture);
    GLuint tex = texture;
    glDeleteTextures(1, &tex);
    GLuint fbo = framebuffer;
    // At process exit the context may already be gone; the entry point is
    // then never resolved.
    if (glDeleteFramebuffersEXT)
        glDeleteFramebuffersEXT(1, &fbo);
    texture = 0;
    framebuffer = 0;
}

namespace Render
{
uint32_t copy_rect_offset(int x1, int y1, int x2, int y2, float out[4])
{
    int tw = current_fbo ? current_fbo->width : viewport.width;
    int th = current_fbo ? current_fbo->height : viewport.height;
    int cx = x1 > 0 ? x1 : 0;
    int cy = y1 > 0 ? y1 : 0;
    int w = (x2 < tw ? x2 : tw) - cx;
    int h = (y2 < th ? y2 : th) - cy;
    // A box wholly outside the target has nothing to copy; the back texture
    // keeps what it held.
    if (w <= 0 || h <= 0) {
        out[0] = out[1] = 0.0f;
        out[2] = out[3] = 1.0f;
        return render_data.back_tex;
    }
    texture_changed(render_data.back_tex);
    bind_texture(render_data.back_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, cx, cy, w, h);
    out[0] = float(x1 - cx) / float(w);
    out[1] = float(y1 - cy) / float(h);
    out[2] = float(x2 - x1) / float(w);
    out[3] = float(y2 - y1) / float(h);
    return render_data.back_tex;
}
} // namespace Render

// The background shaders copy the screen under their object from the
// current target.
static const bool shaders_copy_the_current_target = [] {
    shader_screen_copy = &Render::copy_rect_offset;
    return true;
}();
