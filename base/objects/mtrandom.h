// The event sheet's random integers: one process-wide MT19937 generator,
// seeded from the wall clock on first use.
#ifndef QUILLRUN_MTRANDOM_H
#define QUILLRUN_MTRANDOM_H

#include "platform.h"

#include <cstdint>

// MT19937 (Matsumoto and Nishimura, 1998).
class MersenneTwister
{
public:
    enum { N = 624 };

    // The standard initialisation; the words are regenerated on the next draw.
    void seed(uint32_t value);
    // The next tempered 32-bit output.
    uint32_t next();
    // a + trunc((b - a + 1) * (u / 2^32)) for the next output u: for b >= a a
    // value from a to b, for b < a one above b + 1 and at most a.
    int next_int(int a, int b);

    uint32_t words[N];
    int index = 0;
    int left = 0;
    bool seeded = false;

private:
    void regenerate();
};

class MTRandom
{
public:
    static MersenneTwister mt;

    static int get_int(int a, int b)
    {
        if (!mt.seeded)
            mt.seed(platform_get_global_time());
        return mt.next_int(a, b);
    }
};

#endif
