#version 120
// Each channel of the image sends its share into the colours r, g and b:
// the result is red x r + green x g + blue x b; alpha unchanged.
uniform sampler2D texture;
uniform vec4 r;
uniform vec4 g;
uniform vec4 b;

void main()
{
    vec4 c = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;
    gl_FragColor = vec4(c.r * r.rgb + c.g * g.rgb + c.b * b.rgb, c.a);
}
