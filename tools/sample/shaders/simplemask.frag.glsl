#version 120
// Keys out one colour: pixels nearer to fC than fFade (as a distance in
// RGB, 0 to 1 per channel) become transparent.
uniform sampler2D texture;
uniform vec4 fC;
uniform float fFade;

void main()
{
    vec4 c = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;
    float keep = distance(c.rgb, fC.rgb) < fFade ? 0.0 : 1.0;
    gl_FragColor = vec4(c.rgb, c.a * keep);
}
