// The image bank of the asset file. Until images land there is nothing to
// preload.
#ifndef QUILLRUN_IMAGE_H
#define QUILLRUN_IMAGE_H

// Decodes and uploads the image bank; needs the renderer.
void preload_images();

#endif
