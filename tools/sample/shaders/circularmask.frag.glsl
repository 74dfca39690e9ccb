#version 120
// Shows the image inside a circle of radius r about (x, y), in pixels of the
// drawn image, fading over the last s pixels; with enable2nd a second
// circle (x2, y2, r2, s2) shows too; i other than 0 turns the mask over.
uniform sampler2D texture;
uniform vec2 texture_size;
uniform float x;
uniform float y;
uniform float r;
uniform float s;
uniform int i;
uniform int enable2nd;
uniform float x2;
uniform float y2;
uniform float r2;
uniform float s2;

float circle(vec2 p, vec2 centre, float radius, float soft)
{
    return clamp((radius - distance(p, centre)) / max(soft, 0.0001), 0.0, 1.0);
}

void main()
{
    vec4 c = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;
    vec2 p = gl_TexCoord[0].xy / texture_size;
    float m = circle(p, vec2(x, y), r, s);
    if (enable2nd != 0)
        m = max(m, circle(p, vec2(x2, y2), r2, s2));
    if (i != 0)
        m = 1.0 - m;
    gl_FragColor = vec4(c.rgb, c.a * m);
}
