#version 120
// Contrast scales each channel about the middle grey, then brightness is
// added.
uniform sampler2D texture;
uniform float fBrightness;
uniform float fContrast;

void main()
{
    vec4 c = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;
    gl_FragColor = vec4((c.rgb - 0.5) * fContrast + 0.5 + fBrightness, c.a);
}
