// 32 thumbnails of 20 KB over loopback TLS, fetched as one batch on 16
// threads from the level-sharing tests' scripted server (Python's ssl
// module, so the server's side is part of the figure). Goal: under 1 s.
#include "objects/tuvo/tlstestserver.h" // tests/base
#include "objects/tuvo/tuvohttp.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

void BM_Thumbnails32x20K(benchmark::State &state)
{
    TlsTestServer &server = TlsTestServer::get();
    TrustTestCA trust;
    std::map<std::string, Reply> routes;
    std::vector<std::string> urls;
    for (int i = 0; i < 32; i++) {
        std::string res = "/thumb" + std::to_string(i) + ".png";
        Reply r;
        r.body = std::string(20 * 1024, char('a' + i % 26));
        routes[res] = r;
        urls.push_back(server.url(res));
    }
    server.set_routes(routes);
    std::vector<const char *> ptrs;
    for (auto &u : urls)
        ptrs.push_back(u.c_str());
    std::vector<HTTPResult> results(urls.size());
    for (auto _ : state) {
        tuvohttp_download(unsigned(ptrs.size()), ptrs.data(), results.data(), nullptr);
        for (HTTPResult &r : results) {
            if (r.error || r.size != 20 * 1024)
                state.SkipWithError("a transfer failed");
            free(r.body);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 32 * 20 * 1024);
}
BENCHMARK(BM_Thumbnails32x20K)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
