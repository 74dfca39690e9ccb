#version 120
// Saturation scales the distance from the pixel's grey (the mean of its
// channels), then Brightness is added to every channel.
uniform sampler2D texture;
uniform float Brightness;
uniform float Saturation;

void main()
{
    vec4 c = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;
    float grey = (c.r + c.g + c.b) / 3.0;
    gl_FragColor = vec4(mix(vec3(grey), c.rgb, Saturation) + Brightness, c.a);
}
