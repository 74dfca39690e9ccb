// Parsing a settings-sized INI text into a content, and item look-ups.
#include "objects/inicontent.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// About 100 KB: 56 groups of 120 items with short values, comments and
// blank lines between groups.
std::string make_text()
{
    std::string text;
    for (int g = 0; g < 56; g++) {
        text += "; group " + std::to_string(g) + "\n\n[level" + std::to_string(g) + "]\n";
        for (int i = 0; i < 120; i++)
            text += "item" + std::to_string(i) + " = " +
                    std::to_string(i * 7919 % 100000) + "\n";
    }
    return text;
}

void BM_ParseIni100K(benchmark::State &state)
{
    std::string text = make_text();
    for (auto _ : state) {
        SectionMap content;
        benchmark::DoNotOptimize(ini_load_content(text, content));
        benchmark::DoNotOptimize(content.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_ParseIni100K)->Unit(benchmark::kMicrosecond);

void BM_LookupHit(benchmark::State &state)
{
    SectionMap content;
    ini_load_content(make_text(), content);
    std::vector<std::pair<std::string, std::string>> keys;
    for (int i = 0; i < 64; i++)
        keys.emplace_back("level" + std::to_string(i * 13 % 56),
                          "item" + std::to_string(i * 37 % 120));
    size_t n = 0;
    for (auto _ : state) {
        const auto &k = keys[n++ & 63];
        benchmark::DoNotOptimize(ini_find_value(content, k.first, k.second));
    }
}
BENCHMARK(BM_LookupHit);

void BM_LookupMiss(benchmark::State &state)
{
    SectionMap content;
    ini_load_content(make_text(), content);
    std::string group = "level7", item = "missing";
    for (auto _ : state)
        benchmark::DoNotOptimize(ini_find_value(content, group, item));
}
BENCHMARK(BM_LookupMiss);

void BM_WriteIni100K(benchmark::State &state)
{
    SectionMap content;
    ini_load_content(make_text(), content);
    for (auto _ : state) {
        std::string out;
        ini_write_content(content, out);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_WriteIni100K)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
