#include "frameservices.h"

// Constant-initialised, so registrations from any module's start-up find it
// ready whatever order the modules start in.
FrameServices frame_services;
