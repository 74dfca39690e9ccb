#include "keyconv.h"
