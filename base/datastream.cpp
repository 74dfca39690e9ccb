#include "datastream.h"
