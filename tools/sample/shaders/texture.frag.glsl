#version 120
// The plain texture program: the image tinted by the vertex colour.
uniform sampler2D texture;

void main()
{
    gl_FragColor = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;
}
