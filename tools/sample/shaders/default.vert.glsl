#version 120
// The renderer hands over clip coordinates in gl_Vertex, a colour per vertex,
// the image's coordinates on unit 0 and the full-quad coordinates on unit 1.
void main()
{
    gl_Position = gl_Vertex;
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_TexCoord[1] = gl_MultiTexCoord1;
}
