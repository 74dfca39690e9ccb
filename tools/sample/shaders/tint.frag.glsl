#version 120
// The image's own colour weighted by fOriginalPower plus the tint colour
// weighted by fTintPower; alpha unchanged.
uniform sampler2D texture;
uniform vec4 fTintColor;
uniform float fTintPower;
uniform float fOriginalPower;

void main()
{
    vec4 c = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;
    gl_FragColor = vec4(c.rgb * fOriginalPower + fTintColor.rgb * fTintPower, c.a);
}
