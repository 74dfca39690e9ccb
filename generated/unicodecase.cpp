// Placeholder until tools/gen_unicode_case.py writes it; do not edit.
#include "objects/tuvo/tuvo_case.h"

long unicode_to_lower(long cp)
{
    return cp;
}

long unicode_to_upper(long cp)
{
    return cp;
}
