#version 120
// Lays the pattern over the image, one tile of width x height pixels
// starting at (x, y) of the drawn image, repeated, mixed in by alpha times
// the pattern's own alpha.
uniform sampler2D texture;
uniform sampler2D pattern;
uniform vec2 texture_size;
uniform float x;
uniform float y;
uniform float width;
uniform float height;
uniform float alpha;

void main()
{
    vec4 c = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;
    vec2 p = gl_TexCoord[0].xy / texture_size;
    vec4 o = texture2D(pattern, fract((p - vec2(x, y)) / vec2(width, height)));
    gl_FragColor = vec4(mix(c.rgb, o.rgb, alpha * o.a), c.a);
}
