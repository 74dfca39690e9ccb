// Parsing a settings-sized INI text into a content, item look-ups, and
// through the INI object: look-ups and saving a large file.
#include "objects/ini.h"
#include "objects/inicontent.h"
#include "quillog.h"

#include "benchfolders.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// About 100 KB: 56 groups of 120 items with short values, comments and
// blank lines between groups.
std::string make_text()
{
    // The text depends only on the two loop counters, so each benchmark works on the same content.
    // Values stay below 100000 and vary in length: item0 is 0 and item13 is 13 * 7919 % 100000 =
    // 2947.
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
        // Built anew in each pass, so that each parse starts from an empty map; freeing it at the
        // end of the pass is timed too.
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
    // The 64 keys are built ahead so that the loop times no string building. The steps 13 and 37
    // scatter them, and the remainders keep them within make_text's 56 groups and 120 items, so
    // each look-up hits: i = 5 gives level9 and item65.
    for (int i = 0; i < 64; i++)
        keys.emplace_back("level" + std::to_string(i * 13 % 56),
                          "item" + std::to_string(i * 37 % 120));
    size_t n = 0;
    for (auto _ : state) {
        // The mask wraps the index and needs a power of two as the number of keys: after keys[63],
        // n = 64 gives 0 again.
        const auto &k = keys[n++ & 63];
        benchmark::DoNotOptimize(ini_find_value(content, k.first, k.second));
    }
}
BENCHMARK(BM_LookupHit);

void BM_LookupMiss(benchmark::State &state)
{
    SectionMap content;
    ini_load_content(make_text(), content);
    // level7 is one of the groups and missing is none of its items, so the miss comes from the
    // item, not from the group.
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

void BM_ObjectGetString(benchmark::State &state)
{
    INI *ini = INI::create(0, 0, 72);
    ini->load_string(make_text(), false);
    std::vector<std::pair<std::string, std::string>> keys;
    for (int i = 0; i < 64; i++)
        keys.emplace_back("level" + std::to_string(i * 13 % 56),
                          "item" + std::to_string(i * 37 % 120));
    size_t n = 0;
    for (auto _ : state) {
        const auto &k = keys[n++ & 63];
        benchmark::DoNotOptimize(ini->get_string(k.first, k.second));
    }
    ini->dealloc();
}
BENCHMARK(BM_ObjectGetString);

void BM_ObjectGetValue(benchmark::State &state)
{
    INI *ini = INI::create(0, 0, 72);
    ini->load_string(make_text(), false);
    std::string group = "level7", item = "item42";
    for (auto _ : state)
        benchmark::DoNotOptimize(ini->get_value(group, item, -1.0));
    ini->dealloc();
}
BENCHMARK(BM_ObjectGetValue);

// 20,000 keys in 100 groups: written, synced and renamed over the file.
void BM_ObjectSave20000Keys(benchmark::State &state)
{
    BenchWorkFolder folder;
    if (!folder.ok()) {
        // SkipWithError only marks the run as failed; the function must return by itself. The log
        // sink is still untouched here, so there is nothing to put back.
        state.SkipWithError("no scratch folder");
        return;
    }
    // Loads and saves log a line each; keep them out of the output.
    _quillog::set_sink([](const char *, size_t) {});
    INI *ini = INI::create(0, 0, 72);
    ini->set_auto(false);
    ini->load_file(folder.path() + "/big.ini");
    // Filled before the timed loop, which then holds the saves alone. With i below 200 no two
    // values are equal: key7 of group3 is 3007.
    for (int g = 0; g < 100; g++)
        for (int i = 0; i < 200; i++)
            ini->set_value_int("group" + std::to_string(g), "key" + std::to_string(i),
                               g * 1000 + i);
    for (auto _ : state)
        ini->save_file(false);
    _quillog::set_sink(nullptr);
    state.counters["bytes"] = double(ini->as_string().size());
    ini->dealloc();
}
BENCHMARK(BM_ObjectSave20000Keys)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
