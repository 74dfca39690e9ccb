// The mixer's cost per device callback and the Ogg decoder's speed.
#include "audio.h"
#include "audiodecoder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

using namespace QuillrunAudio;

// 32 looping stereo voices at 48 kHz on a 44.1 kHz device, each at its own
// pitch, so every one goes through the resampler; one iteration is one
// callback of 1,024 frames.
static void BM_Mix32ResampledStereoVoices(benchmark::State &state)
{
    AudioDevice::frequency = 44100;
    Sample sample;
    sample.rate = 48000;
    sample.channels = 2;
    sample.count = 48000 * 2 * 5;
    sample.data = static_cast<float *>(std::malloc(sample.count * sizeof(float)));
    unsigned seed = 1;
    for (uint32_t i = 0; i < sample.count; i++) {
        seed = seed * 1664525u + 1013904223u;
        sample.data[i] = float(int(seed >> 16) - 32768) / 65536.0f;
    }
    std::vector<Sound *> voices;
    for (int v = 0; v < 32; v++) {
        Sound *s = create_sound(&sample);
        s->set_loop(true);
        s->set_pitch(0.8f + 0.01f * v);
        s->gain.store(0.1f);
        s->set_playing_offset(0.1 * v);
        s->play();
        voices.push_back(s);
    }
    std::vector<float> out(2048);
    for (auto _ : state) {
        mix_pools(out.data(), uint32_t(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    for (Sound *s : voices) {
        s->alive.store(0);
        s->destroy_requested.store(1);
    }
    mix_pools(out.data(), uint32_t(out.size()));
}
BENCHMARK(BM_Mix32ResampledStereoVoices)->Unit(benchmark::kMicrosecond);

// Opening a 44.1 kHz stereo Ogg stream from memory and decoding its first
// second.
static void BM_OggDecodeOneSecond(benchmark::State &state)
{
    std::ifstream in(AUDIO_FIXTURES "/music.ogg", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    std::vector<int16_t> out(88200);
    for (auto _ : state) {
        std::unique_ptr<SoundDecoder> dec(
            create_decoder(reinterpret_cast<const unsigned char *>(bytes.data()),
                           AUDIO_OGG, bytes.size()));
        if (!dec) {
            state.SkipWithError("no decoder");
            break;
        }
        size_t got = dec->read(out.data(), out.size());
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_OggDecodeOneSecond)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
