#version 120
// The map's red and green say where in the image each pixel samples, read
// at the pixel's own place moved by (offsetX, offsetY); mode 1 uses them as
// a displacement about the pixel instead, of subsample times their distance
// from the middle.
uniform sampler2D texture;
uniform sampler2D map;
uniform float offsetX;
uniform float offsetY;
uniform float subsample;
uniform int mode;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec2 to = texture2D(map, uv + vec2(offsetX, offsetY)).rg;
    if (mode == 1)
        to = uv + (to - 0.5) * subsample;
    gl_FragColor = texture2D(texture, to) * gl_Color;
}
