// OpenGL for the drawing modules: the GL 2.1 headers plus the extension entry
// points resolved at window creation. Only render*, fbo, glslshader and
// platform* include this.
#ifndef QUILLRUN_RENDER_GL_H
#define QUILLRUN_RENDER_GL_H

#include <GL/gl.h>
#include <GL/glext.h>

// The pointers carry a prefix so that they cannot interpose libGL's own
// exported symbols of the same names; the macros let code use the GL names.
#define QUILL_GL_ENTRY_POINTS(X)                                                 \
    X(PFNGLBLENDEQUATIONSEPARATEEXTPROC, glBlendEquationSeparateEXT)             \
    X(PFNGLBLENDEQUATIONEXTPROC, glBlendEquationEXT)                             \
    X(PFNGLBLENDFUNCSEPARATEEXTPROC, glBlendFuncSeparateEXT)                     \
    X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB)                             \
    X(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB)                 \
    X(PFNGLGENFRAMEBUFFERSEXTPROC, glGenFramebuffersEXT)                         \
    X(PFNGLDELETEFRAMEBUFFERSEXTPROC, glDeleteFramebuffersEXT)                   \
    X(PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, glFramebufferTexture2DEXT)               \
    X(PFNGLBINDFRAMEBUFFEREXTPROC, glBindFramebufferEXT)                         \
    X(PFNGLUNIFORM1IARBPROC, glUniform1iARB)                                     \
    X(PFNGLUSEPROGRAMOBJECTARBPROC, glUseProgramObjectARB)                       \
    X(PFNGLDETACHOBJECTARBPROC, glDetachObjectARB)                               \
    X(PFNGLDELETEOBJECTARBPROC, glDeleteObjectARB)                               \
    X(PFNGLGETINFOLOGARBPROC, glGetInfoLogARB)                                   \
    X(PFNGLGETOBJECTPARAMETERIVARBPROC, glGetObjectParameterivARB)               \
    X(PFNGLLINKPROGRAMARBPROC, glLinkProgramARB)                                 \
    X(PFNGLCREATEPROGRAMOBJECTARBPROC, glCreateProgramObjectARB)                 \
    X(PFNGLATTACHOBJECTARBPROC, glAttachObjectARB)                               \
    X(PFNGLCOMPILESHADERARBPROC, glCompileShaderARB)                             \
    X(PFNGLSHADERSOURCEARBPROC, glShaderSourceARB)                               \
    X(PFNGLCREATESHADEROBJECTARBPROC, glCreateShaderObjectARB)                   \
    X(PFNGLUNIFORM2FARBPROC, glUniform2fARB)                                     \
    X(PFNGLUNIFORM1FARBPROC, glUniform1fARB)                                     \
    X(PFNGLUNIFORM4FARBPROC, glUniform4fARB)                                     \
    X(PFNGLGETUNIFORMLOCATIONARBPROC, glGetUniformLocationARB)                   \
    X(PFNGLBLITFRAMEBUFFEREXTPROC, glBlitFramebufferEXT)

// Turns one list entry into one declaration: the entry for glUniform1iARB becomes extern
// PFNGLUNIFORM1IARBPROC quill_glUniform1iARB. The semicolon is part of the macro because the list
// puts nothing between its entries. An operand of ## is pasted without being expanded first, so
// the same paste still gives a single quill_ prefix where the list is expanded after the defines
// below.
#define QUILL_GL_DECLARE(type, name) extern type quill_##name;
// Only declares the pointers; each needs exactly one definition in a source file, and must be
// filled before its first call. A new entry point needs a line in the list and a define below:
// without the define, code that uses the plain GL name does not reach the pointer.
QUILL_GL_ENTRY_POINTS(QUILL_GL_DECLARE)
#undef QUILL_GL_DECLARE

#define glBlendEquationSeparateEXT quill_glBlendEquationSeparateEXT
#define glBlendEquationEXT quill_glBlendEquationEXT
#define glBlendFuncSeparateEXT quill_glBlendFuncSeparateEXT
#define glActiveTextureARB quill_glActiveTextureARB
#define glClientActiveTextureARB quill_glClientActiveTextureARB
#define glGenFramebuffersEXT quill_glGenFramebuffersEXT
#define glDeleteFramebuffersEXT quill_glDeleteFramebuffersEXT
#define glFramebufferTexture2DEXT quill_glFramebufferTexture2DEXT
#define glBindFramebufferEXT quill_glBindFramebufferEXT
#define glUniform1iARB quill_glUniform1iARB
#define glUseProgramObjectARB quill_glUseProgramObjectARB
#define glDetachObjectARB quill_glDetachObjectARB
#define glDeleteObjectARB quill_glDeleteObjectARB
#define glGetInfoLogARB quill_glGetInfoLogARB
#define glGetObjectParameterivARB quill_glGetObjectParameterivARB
#define glLinkProgramARB quill_glLinkProgramARB
#define glCreateProgramObjectARB quill_glCreateProgramObjectARB
#define glAttachObjectARB quill_glAttachObjectARB
#define glCompileShaderARB quill_glCompileShaderARB
#define glShaderSourceARB quill_glShaderSourceARB
#define glCreateShaderObjectARB quill_glCreateShaderObjectARB
#define glUniform2fARB quill_glUniform2fARB
#define glUniform1fARB quill_glUniform1fARB
#define glUniform4fARB quill_glUniform4fARB
#define glGetUniformLocationARB quill_glGetUniformLocationARB
#define glBlitFramebufferEXT quill_glBlitFramebufferEXT

// The bound 2D texture sampled as stored: nearest texel, clamped to its
// edge.
inline void set_plain_texture_parameters()
{
    // The parameters belong to the texture object bound on the active unit, so bind the texture
    // first. GL's default minifying filter reads mipmaps, and a texture given only level 0 would
    // be incomplete and not sample its image.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // The default here is GL_LINEAR, which would blend neighbouring texels when the texture is
    // enlarged.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The default, GL_REPEAT, wraps at the edge: in a texture 4 texels wide, s = 1.0 would read
    // texel 0. Clamping limits s to 1/8 to 7/8, so the same coordinate reads texel 3.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    // GL keeps the wrap mode per axis, so rows need their own call. It also matters once a texture
    // is switched to linear filtering: at t = 0, repeating would mix the first and last rows half
    // and half, while clamping gives the first row alone.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

#endif
