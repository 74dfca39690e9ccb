/*
 * Builds GL programs from the shader items of the asset file and selects program, blend and
 * parameters for a draw. shader_set_effect restores the default blend, applies the effect row's
 * own, begins the row's program through begin_box and then lets the row's binder upload parameters
 * with the static setters. A program is built by its first begin_box or by shader_preload, and
 * shader_release undoes that. BaseShader::current and blend_status mirror GL state to save
 * repeated calls, so code that changes that state by other means must reset them.
 */
#include "glslshader.h"

#include "generated/shaders.h"

#include "assetfile.h"
#include "datastream.h"
#include "quillog.h"
#include "render_gl.h"
#include "saturate.h"
#include "shaderparams.h"
#include "texturegen.h"

#include <string>

BaseShader *BaseShader::current = nullptr;
// At 0 restore_default_blend makes no GL call, so a context whose blend is not yet the default one
// needs shader_reset_blend first.
int blend_status = 0;
// begin_box calls this without a null test, so it must be set before a SHADER_HAS_BACK program
// begins with a box.
uint32_t (*shader_screen_copy)(int x1, int y1, int x2, int y2, float out[4]) = nullptr;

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
    // The reported length counts the terminating null and the written length does not, so the
    // final resize cuts it off.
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

// Reads the next record at the file's position, so the calls in initialize must follow the item's
// order: vertex source, then fragment source. A shader that fails to compile is logged and left
// unattached, but still returned so that initialize can delete it.
uint32_t BaseShader::attach_source(AssetFile &file, int type)
{
    GLhandleARB shader = glCreateShaderObjectARB(GLenum(type));
    FileStream in(file);
    std::string src;
    if (!in.read_record(src))
        quillog_line("Shader item ", id, ": source of type ", (unsigned int)type,
                     " runs past the end of the asset file; ", src.size(), " bytes read");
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
    // The linked program keeps what it needs; the shader objects would leak.
    glDeleteObjectARB(vert);
    glDeleteObjectARB(frag);

    // Uniform uploads go to the program in use, so it is bound before its samplers get their
    // units: 0 for the drawn texture, 1 for the background copy.
    glUseProgramObjectARB(program);
    glUniform1iARB(get_uniform("texture"), 0);
    if (flags & SHADER_HAS_BACK) {
        glUniform1iARB(get_uniform("background_texture"), 1);
        background_size_uniform = get_uniform("backtex_offset");
    }
    if (flags & SHADER_HAS_TEX_SIZE)
        size_uniform = get_uniform("texture_size");
    // Extra textures start at unit 2, which must agree with bind_on_unit: names[1] reads unit 3,
    // where index 1 is bound.
    for (int i = 0; i < tex_param.count; i++)
        glUniform1iARB(get_uniform(tex_param.names[i]), i + 2);

    // The program was bound above without going through begin_box; clearing the record makes the
    // next begin_box bind its own.
    current = nullptr;
    initialize_parameters();
    // Set even after a compile or link failure, so a broken shader is logged once per build and
    // not on every draw.
    initialized = true;
}

// Gives -1 for a name the linked program does not use, and GL ignores uploads to location -1.
int BaseShader::get_uniform(const char *name)
{
    return glGetUniformLocationARB(program, name);
}

void BaseShader::begin_box(const int *box, int width, int height)
{
    if (!initialized)
        initialize();
    float off[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bool back = (flags & SHADER_HAS_BACK) && box != nullptr;
    // The copy goes on unit 1, and unit 0 is made active again because the ordinary texture binds
    // work there.
    if (back) {
        uint32_t tex = shader_screen_copy(box[0], box[1], box[2], box[3], off);
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glBindTexture(GL_TEXTURE_2D, tex);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    if (current != this) {
        glUseProgramObjectARB(program);
        current = this;
    }
    // The size of one texel in texture coordinates: a 64 x 32 draw uploads 0.015625 and 0.03125.
    // It is sent on every call, since the size can change while the program stays current.
    if (flags & SHADER_HAS_TEX_SIZE)
        glUniform2fARB(size_uniform, 1.0f / float(width), 1.0f / float(height));
    if (back)
        glUniform4fARB(background_size_uniform, off[0], off[1], off[2], off[3]);
}

namespace
{

double lookup(const ShaderParameters *params, uint32_t hash)
{
    return params ? params->get(hash) : 0.0;
}

// Every mode binds on every call and leaves the renderer's last-texture
// record alone: that record speaks for unit 0 only, and skipping a bind
// because of it would leave a stale image on this unit.
uint32_t bind_on_unit(const ShaderParameters *params, uint32_t hash, int index)
{
    // A double holds every 32-bit texture name exactly, so the name comes back unchanged. The unit
    // stays active on return: the filter and wrap helpers act on it, and the caller must then
    // reactivate unit 0.
    const uint32_t tex = truncate_low32(lookup(params, hash));
    glActiveTextureARB(GLenum(GL_TEXTURE2_ARB + index));
    glBindTexture(GL_TEXTURE_2D, GLuint(tex));
    return tex;
}

// The image may be a sprite's too: its pictures change with its filters.
void linear_filters(uint32_t tex)
{
    Render::texture_changed(tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

void repeat_wrap(uint32_t tex)
{
    Render::texture_changed(tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

} // namespace

void BaseShader::set_image(const ShaderParameters *params, uint32_t hash, int index)
{
    bind_on_unit(params, hash, index);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void BaseShader::set_linear_image(const ShaderParameters *params, uint32_t hash, int index)
{
    linear_filters(bind_on_unit(params, hash, index));
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void BaseShader::set_wrap_image(const ShaderParameters *params, uint32_t hash, int index)
{
    // Leaves the same filters and wrap as set_linear_wrap_image; only the order of the calls
    // differs.
    const uint32_t tex = bind_on_unit(params, hash, index);
    linear_filters(tex);
    repeat_wrap(tex);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void BaseShader::set_linear_wrap_image(const ShaderParameters *params, uint32_t hash, int index)
{
    const uint32_t tex = bind_on_unit(params, hash, index);
    repeat_wrap(tex);
    linear_filters(tex);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void convert_vec4(uint32_t v, float &r, float &g, float &b, float &a)
{
    // 0xFF804020 gives red 32/255, green 64/255, blue 128/255 and alpha 1.
    r = float(v & 0xFF) / 255.0f;
    g = float((v >> 8) & 0xFF) / 255.0f;
    b = float((v >> 16) & 0xFF) / 255.0f;
    a = float(v >> 24) / 255.0f;
}

int shader_int_value(double v)
{
    return truncate_or<int32_t>(v, INT32_MIN);
}

uint32_t shader_colour_value(double v)
{
    // The low 32 bits, so an opaque colour binds alike whether it was stored
    // signed (-16777216) or unsigned (4278190080).
    return truncate_low32(v);
}

void BaseShader::set_int(const ShaderParameters *params, uint32_t hash, int location)
{
    glUniform1iARB(location, shader_int_value(lookup(params, hash)));
}

void BaseShader::set_float(const ShaderParameters *params, uint32_t hash, int location)
{
    glUniform1fARB(location, float(lookup(params, hash)));
}

void BaseShader::set_vec4(const ShaderParameters *params, uint32_t hash, int location)
{
    float r, g, b, a;
    // A stored -1 has the low bits 0xFFFFFFFF and uploads as opaque white.
    convert_vec4(shader_colour_value(lookup(params, hash)), r, g, b, a);
    glUniform4fARB(location, r, g, b, a);
}

void shader_preload()
{
    // The table ends with a null pointer; programs already built by a draw are skipped.
    for (BaseShader *const *s = all_shaders; *s != nullptr; s++)
        if (!(*s)->initialized)
            (*s)->initialize();
}

void shader_release()
{
    for (BaseShader *const *s = all_shaders; *s != nullptr; s++) {
        BaseShader *shader = *s;
        if (shader->initialized && shader->program != 0)
            glDeleteObjectARB(shader->program);
        shader->program = 0;
        shader->initialized = false;
    }
    // The recorded program is deleted now, and a later one could pass for it; status 2 makes the
    // next draw set both blend functions and equations afresh.
    BaseShader::current = nullptr;
    blend_status = 2;
    // The next build reads the asset file as it is then.
    if (shader_file().is_open())
        shader_file().close();
}

void set_scale_uniform(float width, float height, float x_scale, float y_scale)
{
    // The locations belong to PixelScaleShader, so its program must be the one in use when this is
    // called.
    glUniform1fARB(PixelScaleShader::x_scale, x_scale);
    glUniform1fARB(PixelScaleShader::y_scale, y_scale);
    glUniform1fARB(PixelScaleShader::x_size, width);
    glUniform1fARB(PixelScaleShader::y_size, height);
}

void shader_reset_blend()
{
    blend_status = 2;
}

static void restore_default_blend()
{
    if (blend_status == 0)
        return;
    // Status 1 means only the functions were changed, so the equation call is left out then.
    glBlendFuncSeparateEXT(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (blend_status == 2)
        glBlendEquationSeparateEXT(GL_FUNC_ADD, GL_FUNC_ADD);
    blend_status = 0;
}

void shader_set_texture()
{
    restore_default_blend();
    texture_shader.begin_box(nullptr, 0, 0);
}

// Expects the default blend to be in force. Each mode records how much it changed, so that
// restore_default_blend undoes just that; BLEND_DEFAULT changes nothing and leaves the status at
// 0.
static void set_blend(BlendMode mode)
{
    switch (mode) {
    case BLEND_DEFAULT:
        return;
    case BLEND_ADDITIVE:
        // The alpha factors zero and one keep the target's alpha as it was.
        glBlendFuncSeparateEXT(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        blend_status = 1;
        return;
    case BLEND_ADDITIVE_ALPHA:
        glBlendFuncSeparateEXT(GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE);
        blend_status = 1;
        return;
    case BLEND_DARKEN:
        // Reverse subtract takes the source term from the target: target - source x target. A
        // target of 0.8 under a source of 0.25 becomes 0.6.
        glBlendFuncSeparateEXT(GL_DST_COLOR, GL_ONE, GL_ZERO, GL_ONE);
        glBlendEquationSeparateEXT(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD);
        blend_status = 2;
        return;
    case BLEND_SUBTRACT:
        // Target minus source x alpha: 0.8 under 0.5 at half alpha becomes 0.55, where the
        // unweighted form gives 0.3.
        glBlendFuncSeparateEXT(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        glBlendEquationSeparateEXT(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD);
        blend_status = 2;
        return;
    case BLEND_SUBTRACT_UNWEIGHTED:
        glBlendFuncSeparateEXT(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        glBlendEquationSeparateEXT(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD);
        blend_status = 2;
        return;
    case BLEND_MULTIPLY:
        glBlendFuncSeparateEXT(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
        blend_status = 1;
        return;
    case BLEND_PREMULTIPLIED:
        // The source colour is taken as already multiplied by its alpha, so it is added at full
        // weight.
        glBlendFuncSeparateEXT(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        blend_status = 1;
        return;
    }
}

const EffectRow *shader_start_effect(int id)
{
    // Comes before the id check, so a null return also leaves the default blend in force; the
    // current program is then left as it was.
    restore_default_blend();
    if (id < 0 || id >= EFFECT_COUNT)
        return nullptr;
    const EffectRow &row = effect_table[id];
    if (row.shader == nullptr)
        return nullptr;
    set_blend(row.blend);
    return &row;
}

void shader_set_effect(int id, ShaderData *data, int width, int height)
{
    const EffectRow *effect = shader_start_effect(id);
    if (effect == nullptr)
        return;
    const EffectRow &row = *effect;
    if (!row.with_object) {
        row.shader->begin_box(nullptr, 0, 0);
        return;
    }
    // Without a target there is no box to copy and no table to read.
    if (data == nullptr) {
        row.shader->begin_box(nullptr, width, height);
        return;
    }
    const int box[4] = {data->x1, data->y1, data->x2, data->y2};
    row.shader->begin_box(box, width, height);
    // Runs after begin_box because the setters upload into the program in use.
    if (row.binder != nullptr && data->params != nullptr)
        row.binder(data->params);
}
