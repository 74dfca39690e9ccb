// Shader programs built from the shader items of the asset file, and the
// plain-draw side of the effect dispatch: the default blend and the texture
// program every draw without an effect uses.
#ifndef QUILLRUN_GLSLSHADER_H
#define QUILLRUN_GLSLSHADER_H

#include <cstdint>

class FrameObject;

struct TextureParameters
{
    int count;
    const char *names[4];
};

class AssetFile;

class BaseShader
{
public:
    enum
    {
        SHADER_HAS_BACK = 1, // copies the screen under the object to unit 1
        SHADER_HAS_TEX_SIZE = 2
    };

    uint32_t program = 0;
    int size_uniform = -1;
    int background_size_uniform = -1;
    bool initialized = false;
    uint32_t id;
    int flags;
    TextureParameters tex_param;

    // The program made current last; none forces the next switch.
    static BaseShader *current;

    BaseShader(uint32_t id, int flags, TextureParameters params = TextureParameters{0, {}});
    virtual ~BaseShader() {}
    virtual void initialize_parameters() {}

    void initialize();
    uint32_t attach_source(AssetFile &file, int type);
    void begin(FrameObject *object, int width, int height);
    // The same with the screen box given directly (x1, y1, x2, y2 in view
    // pixels); box may be null for shaders without the background copy.
    void begin_box(const int *box, int width, int height);
    int get_uniform(const char *name);
};

class TextureShader : public BaseShader
{
public:
    TextureShader();
};

class FontShader : public BaseShader
{
public:
    FontShader();
};

extern TextureShader texture_shader;
extern FontShader font_shader;

// 0 default blend, 1 functions changed, 2 functions and equations changed or
// unknown.
extern int blend_status;
void shader_reset_blend();
void shader_set_texture();

#endif
