#include "ini.h"

void INI::perform_deferred_saves() {}
