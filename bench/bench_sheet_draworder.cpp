// The draw order per tick: events 3152 to 3598 (the three layer-value
// passes, the petals, the depth buckets, the debug-list events and the
// overlay order) over N level objects of a mix of tile types, level markers
// and decorations with spread layer, sublayer and depth values, in the
// layer-value mode (Q 0) and the depth-bucket mode (Q 1). Counts the layer
// renumberings per 1,000 ticks and the allocations per tick. The same ticks
// with every event called one by one, as the sorts done at once stand in
// for, show what those sorts save. The counter time/(n log2 n) stays flat
// while the order grows as n log n; after the runs a line per mode gives
// each step's growth beside what n log n would give.
#include "benchframe.h"
#include "generated/objects.h"
#include "game/draworder/draworder.h"
#include "layer.h"

#include "alloc_count.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

enum Letter { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z };

std::vector<FrameObject *> made;

void set_objects(Frames &frame, int n)
{
    for (FrameObject *o : made)
        o->FrameObject::destroy();
    frame.clean_instances();
    made.clear();
    FrameObject *(*const kinds[])(int, int) = {
        create_object000_3, create_object001_21, create_object002_5, create_object033_7,
        create_edge_75,     create_level_85,     create_leveldecor_328};
    std::mt19937 random(3152);
    for (int i = 0; i < n; i++) {
        FrameObject *o = frame.add_object(kinds[random() % 7](int(random() % 854), 200), 1);
        double *v = o->alterables->values;
        v[A] = 1;
        v[K] = v[M] = double(random() % 4);
        v[O] = v[N] = double(int(random() % 31) - 5);
        v[Y] = double(random() % 1000) / 100.0;
        if (random() % 4 == 0)
            o->alterables->flags |= 1u << 22;
        made.push_back(o);
    }
}

// Every event of the range called on its own, no run done at once.
void one_by_one(Frames *frame, int first, int last)
{
    for (int e = first; e <= last; e++) {
        void (Frames::*const event)() = sheet_events[e - FIRST_SHEET_EVENT];
        (frame->*event)();
    }
}

void draw_order(benchmark::State &state, void (*run)(Frames *, int, int))
{
    Frames &frame = bench_frame();
    static bool init = false;
    if (!init) {
        frame.on_frame_1_init();
        init = true;
    }
    set_objects(frame, int(state.range(0)));
    frame.instances[TYPE_DATASPRITE_252].back->alterables->values[Q] = double(state.range(1));
    auto tick = [&frame, run] { run(&frame, 3152, 3598); };
    tick();
    const size_t allocs = allocation_count();
    const uint64_t renumbered = Layer::renumber_count;
    for (auto _ : state)
        tick();
    // Read before the counters' map grows by a node.
    const size_t allocated = allocation_count() - allocs;
    const double ticks = double(state.iterations());
    const double n = double(state.range(0));
    state.counters["allocs/tick"] = benchmark::Counter(double(allocated) / ticks);
    state.counters["time/(n log2 n)"] =
        benchmark::Counter(n * std::log2(n), benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
    state.counters["renumber/1000 ticks"] =
        benchmark::Counter(double(Layer::renumber_count - renumbered) * 1000.0 / ticks);
    frame.instances[TYPE_DATASPRITE_252].back->alterables->values[Q] = 0;
    set_objects(frame, 0);
}

// As the event pass runs them, the runs done at once included.
void BM_DrawOrder(benchmark::State &state)
{
    draw_order(state, run_sheet_events);
}

void BM_DrawOrderOneByOne(benchmark::State &state)
{
    draw_order(state, one_by_one);
}

// Objects and Q of DataSprite_252.
void scenes(benchmark::internal::Benchmark *b)
{
    for (int q : {0, 1})
        for (int n : {1000, 2000, 5000, 10000, 20000})
            b->Args({n, q});
    b->Unit(benchmark::kMicrosecond);
}
void few_scenes(benchmark::internal::Benchmark *b)
{
    b->Args({2000, 0})->Args({2000, 1})->Args({10000, 0})->Args({10000, 1});
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_DrawOrder)->Apply(scenes);
BENCHMARK(BM_DrawOrderOneByOne)->Apply(few_scenes);

// The console's table, then each benchmark's growth from one object count
// to the next, per mode.
class GrowthReporter : public benchmark::ConsoleReporter
{
public:
    GrowthReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const std::string &args = r.run_name.args; // "n/q"
            const size_t slash = args.find('/');
            if (r.run_type != Run::RT_Iteration || r.iterations == 0 || slash == std::string::npos)
                continue;
            const std::string mode = r.run_name.function_name + " Q " + args.substr(slash + 1);
            times[mode][std::stoi(args.substr(0, slash))] = r.GetAdjustedCPUTime();
        }
    }
    void Finalize() override
    {
        std::ostream &out = GetOutputStream();
        for (const auto &mode : times) {
            out << mode.first << ": growth of the time per tick";
            const std::pair<const int, double> *prev = nullptr;
            for (const auto &at : mode.second) {
                if (prev != nullptr) {
                    const double n0 = prev->first, n1 = at.first;
                    char line[96];
                    std::snprintf(line, sizeof line, "  %d -> %d: %.2fx (n log n %.2fx)",
                                  prev->first, at.first, at.second / prev->second,
                                  n1 * std::log2(n1) / (n0 * std::log2(n0)));
                    out << line;
                }
                prev = &at;
            }
            out << "\n";
        }
        ConsoleReporter::Finalize();
    }

private:
    std::map<std::string, std::map<int, double>> times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
