#include "image.h"

void preload_images() {}
