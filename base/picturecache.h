// The frame's layers drawn through a kept picture: while the first layers
// draw the same plain-sprite quads over the same cleared target (their
// fingerprint, Render::quad_print), a copy of the target taken after them
// is drawn in their place, and only the layers above are drawn anew. The
// fingerprint covers every quad's texture content, corners (or what they
// are made of) and colour, so any change of an object, a texture, the
// camera or the scale draws anew.
#ifndef QUILLRUN_PICTURECACHE_H
#define QUILLRUN_PICTURECACHE_H

#include "layer.h"
#include "render.h"

#include <cstdint>

// Draws the visible layers in order over the target of width x height just
// cleared to clear.
void draw_layers(LayerList &layers, int off_x, int off_y, int width, int height,
                 BaseColor clear);
// Off, every layer is drawn anew each time (the kept picture is dropped).
void set_kept_pictures(bool on);
bool kept_pictures();
// How many times a kept picture was drawn in place of layers.
uint64_t kept_picture_draws();
// Where a few objects of the kept picture's layers change between draws,
// the picture is drawn with only the boxes where they stand drawn anew
// (everything in them, in order, over the cleared target) and kept so:
// how many of the kept pictures' draws were mended so.
uint64_t mended_picture_draws();

#endif
