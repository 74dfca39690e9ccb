// The number conversions against the C library on the kind of values the
// event code prints and reads: counters, coordinates, colours, fractions of
// a scale and the odd large or negative value.
#include "stringcommon.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Times fast_dtoa against snprintf and fast_atof against strtod. The fixed seed in value_mix gives
// every benchmark the same 1,024 doubles, and text_mix prints them so that both parsers read
// identical strings. Inputs are built before the timed loop, and the items processed count single
// conversions, so the rates compare directly.
std::vector<double> value_mix()
{
    std::vector<double> v;
    unsigned seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is well defined and repeats on
        // every run. The shift drops the low 8 bits, the least random ones of such a generator,
        // and the mask leaves 0 to 65535.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (int i = 0; i < 1024; ++i) {
        switch (i % 8) {
        case 0:
            v.push_back(double(next() % 100));
            break; // counters
        case 1:
            v.push_back(double(next() % 854) + 0.5);
            break; // coordinates
        case 2:
            v.push_back(double(next() % 16777216));
            break; // colours
        case 3:
            v.push_back(double(next()) / 65536.0);
            break; // fractions
        case 4:
            // Eighths from -124.875 up; a remainder of 0 gives negative zero.
            v.push_back(-double(next() % 1000) / 8.0);
            break; // negative steps
        case 5:
            v.push_back(double(next()) * 0.001);
            break; // timers
        case 6:
            v.push_back(double(next() % 3));
            break; // slots
        default:
            // Spans -1000 to about 2,430,348.5, mostly with a fraction.
            v.push_back(double(next()) * 37.1 - 1000.0);
            break;
        }
    }
    return v;
}

std::vector<std::string> text_mix()
{
    std::vector<std::string> t;
    for (double d : value_mix())
        t.push_back(fast_dtoa(d));
    return t;
}

void BM_fast_dtoa(benchmark::State &state)
{
    std::vector<double> values = value_mix();
    for (auto _ : state) {
        for (double d : values) {
            std::string s = fast_dtoa(d);
            benchmark::DoNotOptimize(s.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}
BENCHMARK(BM_fast_dtoa);

void snprintf_bench(benchmark::State &state, const char *format)
{
    std::vector<double> values = value_mix();
    for (auto _ : state) {
        for (double d : values) {
            char buf[64];
            int n = std::snprintf(buf, sizeof(buf), format, d);
            // Building a string charges snprintf for the same kind of result fast_dtoa returns.
            // The longest text here, such as 2430348.50000, is far below 64 characters, so n is
            // the full length.
            std::string s(buf, size_t(n));
            benchmark::DoNotOptimize(s.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}

void BM_snprintf_g(benchmark::State &state)
{
    // Keeps six significant digits, so large values switch to an exponent: 2430348.5 prints as
    // 2.43035e+06.
    snprintf_bench(state, "%g");
}
BENCHMARK(BM_snprintf_g);

void BM_snprintf_5f(benchmark::State &state)
{
    snprintf_bench(state, "%.5f");
}
BENCHMARK(BM_snprintf_5f);

void BM_fast_atof(benchmark::State &state)
{
    std::vector<std::string> texts = text_mix();
    for (auto _ : state) {
        for (const std::string &s : texts)
            benchmark::DoNotOptimize(fast_atof(s.data(), s.data() + s.size()));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}
BENCHMARK(BM_fast_atof);

void BM_strtod(benchmark::State &state)
{
    std::vector<std::string> texts = text_mix();
    for (auto _ : state) {
        for (const std::string &s : texts)
            benchmark::DoNotOptimize(std::strtod(s.c_str(), nullptr));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}
BENCHMARK(BM_strtod);

} // namespace

BENCHMARK_MAIN();
