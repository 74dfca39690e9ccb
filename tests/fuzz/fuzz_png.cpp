// Fuzzes a picture file loaded the way a script's sprite is (KS_loadsprite):
// the header check and decode of FileImage with the black key colour, then
// the upload's collision mask over the decoded pixels.
#include "fuzzreaders.h"

#include "imagecache.h"

bool fuzz_png(const uint8_t *data, size_t size)
{
    FileImage image(fuzz_file("sprite.png", data, size), 0, 0, 0, 0, BaseColor(0, 0, 0, 255));
    image.load();
    const bool accepted = image.pixels != nullptr;
    image.upload_texture();
    if (accepted && image.width > 0 && image.height > 0)
        image.solid_at(image.width - 1, image.height - 1);
    return accepted;
}
