#include "glslshader.h"

#include "assetfile.h"
#include "quillog.h"
#include "render.h"
#include "render_gl.h"

#include <string>

BaseShader *BaseShader::current = nullptr;
int blend_status = 0;

// The shader module reads the asset file through a handle of its own.
static AssetFile &shader_file()
{
    static AssetFile file;
    return file;
}

BaseShader::BaseShader(uint32_t id, int flags, TextureParameters params)
    : id(id), flags(flags), tex_param(params)
{
}

static std::string info_log(GLhandleARB obj)
{
    GLint len = 0;
    glGetObjectParameterivARB(obj, GL_OBJECT_INFO_LOG_LENGTH_ARB, &len);
    if (len <= 0)
        return std::string();
    std::string s(size_t(len), '\0');
    GLsizei written = 0;
    glGetInfoLogARB(obj, len, &written, &s[0]);
    s.resize(size_t(written));
    return s;
}

uint32_t BaseShader::attach_source(AssetFile &file, int type)
{
    GLhandleARB shader = glCreateShaderObjectARB(GLenum(type));
    uint32_t size = 0;
    if (file.read(&size, 4) != 4)
        size = 0;
    std::string src(size, '\0');
    if (size > 0)
        src.resize(file.read(&src[0], size));
    const GLcharARB *text = src.data();
    GLint length = GLint(src.size());
    glShaderSourceARB(shader, 1, &text, &length);
    glCompileShaderARB(shader);
    GLint ok = 0;
    glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &ok);
    if (ok)
        glAttachObjectARB(program, shader);
    else
        quillog_line("Compile error in ", (unsigned int)type, ":\n", info_log(shader));
    return shader;
}

void BaseShader::initialize()
{
    AssetFile &file = shader_file();
    if (!file.is_open())
        file.open();
    file.set_item(id, AssetFile::SHADER_DATA);

    program = glCreateProgramObjectARB();
    GLhandleARB vert = attach_source(file, GL_VERTEX_SHADER_ARB);
    GLhandleARB frag = attach_source(file, GL_FRAGMENT_SHADER_ARB);
    glLinkProgramARB(program);
    GLint linked = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    if (!linked)
        quillog_line("Linker failure: ", info_log(program));
    glDetachObjectARB(program, vert);
    glDetachObjectARB(program, frag);

    glUseProgramObjectARB(program);
    glUniform1iARB(get_uniform("texture"), 0);
    if (flags & SHADER_HAS_BACK) {
        glUniform1iARB(get_uniform("background_texture"), 1);
        background_size_uniform = get_uniform("backtex_offset");
    }
    if (flags & SHADER_HAS_TEX_SIZE)
        size_uniform = get_uniform("texture_size");
    for (int i = 0; i < tex_param.count; i++)
        glUniform1iARB(get_uniform(tex_param.names[i]), i + 2);

    current = nullptr;
    initialize_parameters();
    initialized = true;
}

int BaseShader::get_uniform(const char *name)
{
    return glGetUniformLocationARB(program, name);
}

void BaseShader::begin(FrameObject *object, int width, int height)
{
    // The object's screen box comes with the object types; until then only
    // shaders without the background copy can be begun for an object.
    begin_box(nullptr, width, height);
}

void BaseShader::begin_box(const int *box, int width, int height)
{
    if (!initialized)
        initialize();
    float off[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bool back = (flags & SHADER_HAS_BACK) && box != nullptr;
    if (back) {
        uint32_t tex = Render::copy_rect_offset(box[0], box[1], box[2], box[3], off);
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glBindTexture(GL_TEXTURE_2D, tex);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    if (current != this) {
        glUseProgramObjectARB(program);
        current = this;
    }
    if (flags & SHADER_HAS_TEX_SIZE)
        glUniform2fARB(size_uniform, 1.0f / float(width), 1.0f / float(height));
    if (back)
        glUniform4fARB(background_size_uniform, off[0], off[1], off[2], off[3]);
}

TextureShader::TextureShader() : BaseShader(14, 0) {}
FontShader::FontShader() : BaseShader(9, 0) {}

TextureShader texture_shader;
FontShader font_shader;

void shader_reset_blend()
{
    blend_status = 2;
}

static void restore_default_blend()
{
    if (blend_status == 0)
        return;
    glBlendFuncSeparateEXT(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (blend_status == 2)
        glBlendEquationSeparateEXT(GL_FUNC_ADD, GL_FUNC_ADD);
    blend_status = 0;
}

void shader_set_texture()
{
    restore_default_blend();
    texture_shader.begin(nullptr, 0, 0);
}
