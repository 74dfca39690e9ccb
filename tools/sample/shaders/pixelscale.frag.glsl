#version 120
// Sharp upscaling: each source texel covers a whole block of target pixels and
// only the block edges blend, over one target pixel.
uniform sampler2D texture;
uniform float x_scale;
uniform float y_scale;
uniform float x_size;
uniform float y_size;

void main()
{
    vec2 size = vec2(x_size, y_size);
    vec2 scale = max(vec2(x_scale, y_scale), vec2(1.0));
    vec2 texel = gl_TexCoord[0].xy * size;
    vec2 offset = fract(texel) - 0.5;
    vec2 region = 0.5 - 0.5 / scale;
    vec2 f = (offset - clamp(offset, -region, region)) * scale + 0.5;
    gl_FragColor = texture2D(texture, (floor(texel) + f) / size) * gl_Color;
}
