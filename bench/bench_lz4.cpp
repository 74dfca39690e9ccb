// Throughput of the runtime's LZ4 block decoder against liblz4's
// LZ4_decompress_safe on 64 KiB blocks like those of the image records.
#include "lz4block.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <random>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// kind 0: picture-like (single-colour spans, repeated rows, gradients,
// some noise); kind 1: text-like bytes from a small alphabet.
Bytes sample(int kind)
{
    // A fixed seed for each kind gives the same bytes in every run, so that results can be
    // compared.
    std::mt19937 rng(1234 + kind);
    Bytes b;
    const size_t n = LZ4_CHUNK_LIMIT;
    while (b.size() < n) {
        if (kind == 1) {
            b.push_back(uint8_t('a' + rng() % 6));
            continue;
        }
        switch (rng() % 4) {
        case 0: {
            uint32_t px = rng();
            for (unsigned i = rng() % 64; i > 0; i--)
                b.insert(b.end(), reinterpret_cast<uint8_t *>(&px),
                         reinterpret_cast<uint8_t *>(&px) + 4);
            break;
        }
        case 1:
            // Repeats 256 bytes from 1024 back, a match for the compressor to find. The start
            // stays fixed while b grows, and reading by index holds up when push_back moves the
            // storage. With fewer than 1024 bytes nothing is added and the outer loop draws again.
            if (b.size() >= 1024)
                for (size_t i = 0, from = b.size() - 1024; i < 256; i++)
                    b.push_back(b[from + i]);
            break;
        case 2:
            // The cast wraps the gradient at 256: 250, 255, 4.
            for (unsigned i = rng() % 64, v = rng(); i > 0; i--, v += 5)
                b.push_back(uint8_t(v));
            break;
        default:
            for (unsigned i = rng() % 16; i > 0; i--)
                b.push_back(uint8_t(rng()));
        }
    }
    // The last span may run past n, so the surplus is cut off.
    b.resize(n);
    return b;
}

struct Block {
    Bytes plain;
    Bytes packed;
};

const Block &block(int kind)
{
    // Each kind is made on first use and kept, so both decoders get the same packed bytes and the
    // compression stays out of the timed loops. kind indexes the array and must be 0 or 1.
    static Block blocks[2];
    Block &b = blocks[kind];
    if (b.plain.empty()) {
        b.plain = sample(kind);
        // The bound covers the worst case, so the compressor has room enough; the buffer is then
        // cut to the n bytes written, because the decoders take its size as the input length.
        b.packed.resize(LZ4_compressBound(int(b.plain.size())));
        int n = LZ4_compress_default(reinterpret_cast<const char *>(b.plain.data()),
                                     reinterpret_cast<char *>(b.packed.data()),
                                     int(b.plain.size()), int(b.packed.size()));
        b.packed.resize(size_t(n));
    }
    return b;
}

void BM_quillrun_lz4(benchmark::State &state)
{
    const Block &b = block(int(state.range(0)));
    Bytes out(b.plain.size());
    for (auto _ : state) {
        long n =
            lz4_decode_block(b.packed.data(), b.packed.size(), out.data(), out.size());
        benchmark::DoNotOptimize(n);
        // Makes the compiler treat the output as read, so that the decoder's writes are not
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.plain.size()));
}

void BM_liblz4_safe(benchmark::State &state)
{
    const Block &b = block(int(state.range(0)));
    Bytes out(b.plain.size());
    for (auto _ : state) {
        int n = LZ4_decompress_safe(reinterpret_cast<const char *>(b.packed.data()),
                                    reinterpret_cast<char *>(out.data()),
                                    int(b.packed.size()), int(out.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.plain.size()));
}

} // namespace

BENCHMARK(BM_quillrun_lz4)->Arg(0)->Arg(1);
BENCHMARK(BM_liblz4_safe)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
