#version 120
// A rotated draw without an effect: the image tinted by the vertex colour,
// sampled no closer to the edge than half a target pixel so that turned
// edges do not pick up the texture border.
uniform sampler2D texture;
uniform vec2 texture_size;
uniform float scale_factor;

void main()
{
    vec2 margin = 0.5 * texture_size / max(scale_factor, 1.0);
    vec2 uv = clamp(gl_TexCoord[0].xy, margin, 1.0 - margin);
    gl_FragColor = texture2D(texture, uv) * gl_Color;
}
