/*
 * Gives the audio tests their input and their clean-up: fixture files read whole into memory,
 * sources built from them, samples filled by hand, and pools emptied between tests. Paths are
 * built from the WUVOLO_BINARY_DIR macro, so the fixtures have to be present in the build tree.
 */
#include "audiotestsupport.h"

#include "audiodecoder.h"
#include "media.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

std::string audio_fixture(const std::string &name)
{
    return std::string(WUVOLO_BINARY_DIR) + "/tests/base/audio_fixtures/" + name;
}

std::string read_bytes(const std::string &path)
{
    // A file that can't be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void fill_sample(QuillrunAudio::Sample &sample, const std::vector<float> &values,
                 uint32_t rate, uint32_t channels)
{
    // The old buffer is freed first, so data must be null or come from malloc.
    std::free(sample.data);
    // The extra float keeps the request above zero bytes when values is empty.
    sample.data = static_cast<float *>(std::malloc((values.size() + 1) * sizeof(float)));
    if (!values.empty())
        std::memcpy(sample.data, values.data(), values.size() * sizeof(float));
    // Counts single values across all channels: six values in stereo give 6, not 3.
    sample.count = uint32_t(values.size());
    sample.rate = rate;
    sample.channels = channels;
}

void drain_pools()
{
    using namespace QuillrunAudio;
    for (int i = 0; i < POOL_SIZE; i++) {
        if (sound_pool.in_use[i].load()) {
            SoundBase *s = sound_pool.get(i);
            s->stop();
            s->alive.exchange(0);
            s->destroy_requested.exchange(1);
        }
        if (stream_pool.in_use[i].load()) {
            SoundBase *s = stream_pool.get(i);
            s->stop();
            s->alive.exchange(0);
            s->destroy_requested.exchange(1);
        }
    }
    std::vector<float> out(64);
    mix_pools(out.data(), uint32_t(out.size()));
    stream_pass();
}

// The caller owns the returned object.
SoundMemory *memory_source(unsigned id, const std::string &file)
{
    std::string bytes = read_bytes(audio_fixture(file));
    return new SoundMemory(id, QuillrunAudio::get_audio_type(file),
                           reinterpret_cast<const unsigned char *>(bytes.data()),
                           bytes.size());
}
