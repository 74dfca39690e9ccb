#include "objects/mtrandom.h"

MersenneTwister MTRandom::mt;

void MersenneTwister::seed(uint32_t value)
{
    words[0] = value;
    for (uint32_t i = 1; i < N; i++)
        words[i] = 1812433253u * (words[i - 1] ^ (words[i - 1] >> 30)) + i;
    index = 0;
    left = 0;
    seeded = true;
}

void MersenneTwister::regenerate()
{
    const uint32_t upper = 0x80000000u;
    const uint32_t lower = 0x7FFFFFFFu;
    const int m = 397;
    for (int i = 0; i < N; i++) {
        uint32_t y = (words[i] & upper) | (words[(i + 1) % N] & lower);
        uint32_t v = words[(i + m) % N] ^ (y >> 1);
        if (y & 1)
            v ^= 0x9908B0DFu;
        words[i] = v;
    }
    index = 0;
    left = N;
}

uint32_t MersenneTwister::next()
{
    if (left == 0)
        regenerate();
    left--;
    uint32_t y = words[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

int MersenneTwister::next_int(int a, int b)
{
    // A signed range: for b < a it is 0 or negative and the results count
    // down from a. It is held in 64 bits so that ranges wider than 2^31 do
    // not wrap; the result lies between a and b + 1 either way.
    int64_t range = int64_t(b) - int64_t(a) + 1;
    double scaled = double(range) * (double(next()) / 4294967296.0);
    return int(int64_t(a) + int64_t(scaled));
}
