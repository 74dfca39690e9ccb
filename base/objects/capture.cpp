#include "capture.h"

void CaptureObject::on_capture() {}
