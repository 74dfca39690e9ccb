// Texture generations: a counter per texture name that changes whenever
// the texture is made, written, drawn into, filtered anew or deleted, so
// that a fingerprint of drawing names a texture's content and not only its
// name, which GL hands out again after a delete.
#ifndef QUILLRUN_TEXTUREGEN_H
#define QUILLRUN_TEXTUREGEN_H

#include <cstdint>

namespace Render
{
uint32_t texture_generation(uint32_t tex);
void texture_changed(uint32_t tex);
} // namespace Render

#endif
