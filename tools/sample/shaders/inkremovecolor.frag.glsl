#version 120
// Removes the pixels within threshold of color (mode 0), or keeps only
// those (any other mode).
uniform sampler2D texture;
uniform vec4 color;
uniform float threshold;
uniform int mode;

void main()
{
    vec4 c = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;
    bool near = distance(c.rgb, color.rgb) <= threshold;
    bool drop = mode == 0 ? near : !near;
    gl_FragColor = vec4(c.rgb, drop ? 0.0 : c.a);
}
