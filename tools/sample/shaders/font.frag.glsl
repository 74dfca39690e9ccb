#version 120
// Glyph textures hold coverage in alpha only; the colour comes from the run.
uniform sampler2D texture;

void main()
{
    gl_FragColor = vec4(gl_Color.rgb, gl_Color.a * texture2D(texture, gl_TexCoord[0].xy).a);
}
