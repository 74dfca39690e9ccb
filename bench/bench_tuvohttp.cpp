// 32 thumbnails of 20 KB over loopback TLS, fetched as one batch on 16
// threads from the level-sharing tests' scripted server (Python's ssl
// module, so the server's side is part of the figure). Goal: under 1 s,
// also for the first batch of the game, whose TLS contexts are new and
// trust the whole system bundle.
#include "objects/tuvo/tlstestserver.h" // tests/base
#include "objects/tuvo/tuvohttp.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

struct Thumbnails {
    std::vector<std::string> urls;
    std::vector<const char *> ptrs;
};

Thumbnails serve_thumbnails()
{
    TlsTestServer &server = TlsTestServer::get();
    std::map<std::string, Reply> routes;
    Thumbnails t;
    for (int i = 0; i < 32; i++) {
        std::string res = "/thumb" + std::to_string(i) + ".png";
        Reply r;
        r.body = std::string(20 * 1024, char('a' + i % 26));
        routes[res] = r;
        t.urls.push_back(server.url(res));
    }
    server.set_routes(routes);
    for (auto &u : t.urls)
        t.ptrs.push_back(u.c_str());
    return t;
}

void fetch_batch(benchmark::State &state, Thumbnails &t, std::vector<HTTPResult> &results)
{
    tuvohttp_download(unsigned(t.ptrs.size()), t.ptrs.data(), results.data(), nullptr);
    for (HTTPResult &r : results) {
        if (r.error || r.size != 20 * 1024)
            state.SkipWithError("a transfer failed");
        free(r.body);
    }
}

void BM_Thumbnails32x20K(benchmark::State &state)
{
    TrustTestCA trust;
    Thumbnails t = serve_thumbnails();
    std::vector<HTTPResult> results(t.urls.size());
    for (auto _ : state)
        fetch_batch(state, t, results);
    state.SetBytesProcessed(int64_t(state.iterations()) * 32 * 20 * 1024);
}
BENCHMARK(BM_Thumbnails32x20K)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each iteration is a first batch: the contexts are made anew, trusting the
// system's bundle (with the test CA added, so the server is reached).
void BM_FirstBatchWithSystemBundle(benchmark::State &state)
{
    TrustTestCA trust;
    std::ifstream in("/etc/ssl/certs/ca-certificates.crt");
    std::stringstream bundle;
    bundle << in.rdbuf();
    std::string pem = bundle.str() + TlsTestServer::get().ca_pem();
    Thumbnails t = serve_thumbnails();
    std::vector<HTTPResult> results(t.urls.size());
    for (auto _ : state) {
        tuvohttp_set_ca_bundle(pem);
        fetch_batch(state, t, results);
    }
}
// The CPU column counts every thread of this process: the client's share.
BENCHMARK(BM_FirstBatchWithSystemBundle)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
