#include "stringcommon.h"
