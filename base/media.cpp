#include "media.h"

// Until the audio system lands these do nothing.
Media media;

void Media::init() {}
void Media::stop() {}
void Media::stop_samples() {}
void Media::update() {}
