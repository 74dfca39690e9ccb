// Shader programs built from the shader items of the asset file, and the
// plain-draw side of the effect dispatch: the default blend and the texture
// program every draw without an effect uses. Under the renderer, which draws
// through it: the module knows boxes and parameter tables, not objects (the
// object form of the dispatch is the object's, in frameobject.cpp) nor the
// renderer (the screen copy is handed in, shader_screen_copy).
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
class ShaderParameters;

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
    // With the object's screen box (frameobject.cpp).
    void begin(FrameObject *object, int width, int height);
    // The same with the screen box given directly (x1, y1, x2, y2 in view
    // pixels); box may be null for shaders without the background copy.
    void begin_box(const int *box, int width, int height);
    int get_uniform(const char *name);

    // The setters the generated binders call, one per parameter: each looks
    // hash up (the first empty entry ends the table; missing is 0) and makes
    // exactly one upload to location.
    static void set_int(const ShaderParameters *params, uint32_t hash, int location);
    static void set_float(const ShaderParameters *params, uint32_t hash, int location);
    static void set_vec4(const ShaderParameters *params, uint32_t hash, int location);
    // Bind the texture named under hash (0 when missing) on unit 2 + index
    // on every call, then make unit 0 active again. set_image leaves the
    // texture's filters and wrap alone, set_linear_image makes both filters
    // linear, the two wrap forms add repeat in both directions.
    static void set_image(const ShaderParameters *params, uint32_t hash, int index);
    static void set_linear_image(const ShaderParameters *params, uint32_t hash, int index);
    static void set_wrap_image(const ShaderParameters *params, uint32_t hash, int index);
    static void set_linear_wrap_image(const ShaderParameters *params, uint32_t hash, int index);
};

// A packed colour as four floats, red from the low byte, each / 255.
void convert_vec4(uint32_t value, float &r, float &g, float &b, float &a);
// The stored double as an int parameter: truncated toward zero; NaN and
// values beyond the signed 32-bit range give INT32_MIN.
int shader_int_value(double v);
// As a colour (and a texture name): the low 32 bits of the 64-bit
// truncation; NaN and values beyond 64 bits give 0.
uint32_t shader_colour_value(double v);

// Builds every program of all_shaders.
void shader_preload();
// Deletes every built program while the context is current; the next use
// builds it again.
void shader_release();
// PixelScaleShader's x_scale, y_scale, x_size and y_size.
void set_scale_uniform(float width, float height, float x_scale, float y_scale);

enum BlendMode
{
    BLEND_DEFAULT,
    BLEND_ADDITIVE,
    BLEND_ADDITIVE_ALPHA,
    BLEND_DARKEN,
    BLEND_SUBTRACT,
    BLEND_SUBTRACT_UNWEIGHTED,
    BLEND_MULTIPLY,
    BLEND_PREMULTIPLIED
};

// A row of the effect table: the shader object (none selects nothing), its
// blend, whether it is begun with the target and its size (else with
// nothing and 0 x 0), and the binder that reads the parameters.
struct EffectRow
{
    BaseShader *shader;
    BlendMode blend;
    bool with_object;
    void (*binder)(ShaderParameters *params);
};

constexpr int EFFECT_COUNT = 116;
extern const EffectRow effect_table[EFFECT_COUNT];

// A drawn target that is not an object: its parameters and screen box
// (x1, y1, x2, y2 in view pixels).
struct ShaderData
{
    ShaderParameters *params;
    int x1, y1, x2, y2;
};

// The screen copy of the background shaders: copies the box of the current
// target into the back texture and gives the box's place in it, as
// Render::copy_rect_offset does; the render targets' module (fbo.cpp), whose
// copy it is, sets it at start-up.
extern uint32_t (*shader_screen_copy)(int x1, int y1, int x2, int y2, float out[4]);

// 0 default blend, 1 functions changed, 2 functions and equations changed or
// unknown.
extern int blend_status;
void shader_reset_blend();
void shader_set_texture();
// Both forms of the dispatch begin here: the default blend, then the row's
// own blend. Null for an id outside the table or a row without a program.
const EffectRow *shader_start_effect(int id);
// Selects the program and blend of effect id for a draw of width x height;
// the caller has set the renderer's current effect to id. With no object,
// rows that need one skip the screen copy and the binder. Defined with the
// object (frameobject.cpp).
void shader_set_effect(int id, FrameObject *object, int width, int height);
// The dispatch for a target that is not an object; the caller has set the
// renderer's current effect to id. With no data, rows that need the target
// skip the screen copy and the binder.
void shader_set_effect(int id, ShaderData *data, int width, int height);

#endif
