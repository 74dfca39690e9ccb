// The real device path with SDL's disk driver: the callback on SDL's audio
// thread and the stream thread run, and the mixed output lands in a file.
#include "audiopreload.h"
#include "audiotestsupport.h"
#include "media.h"
#include "platform.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

using namespace QuillrunAudio;

namespace
{
std::vector<float> read_output(const std::string &path)
{
    std::string bytes = read_bytes(path);
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

// Per block of 1,024 frames of one side: peak and sign changes.
struct Block {
    float peak;
    int crossings;
};

std::vector<Block> blocks(const std::vector<float> &out, int side)
{
    std::vector<Block> b;
    for (size_t start = 0; start + 2048 <= out.size(); start += 2048) {
        Block k{0.0f, 0};
        for (size_t i = start + side; i < start + 2048; i += 2) {
            k.peak = std::max(k.peak, std::fabs(out[i]));
            if (i >= start + 2 + side && (out[i] >= 0) != (out[i - 2] >= 0))
                k.crossings++;
        }
        b.push_back(k);
    }
    return b;
}

// The device opens once per process; every test here shares it.
class Device : public ::testing::Environment
{
public:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_path().c_str(), 1);
        LogCapture log;
        open_audio();
        opened_log = log.text();
        register_audio_preloads();
    }
    void TearDown() override
    {
        media.stop();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    static std::string output_path()
    {
        static ScratchDir dir;
        return dir.file("out.raw");
    }
    static std::string opened_log;
};
std::string Device::opened_log;

// The disk file grows as the callback runs; waits until the sound is over.
std::vector<float> capture(const std::function<void()> &play, double seconds,
                           int wait_channel = -1)
{
    size_t before = read_bytes(Device::output_path()).size() / 4;
    play();
    SDL_Delay(Uint32(seconds * 1000));
    // Under a sanitizer the device runs slower than the clock.
    for (int i = 0;
         i < 300 && wait_channel >= 0 && media.is_channel_playing(wait_channel); i++)
        SDL_Delay(100);
    media.stop_samples();
    SDL_Delay(100);
    std::vector<float> all = read_output(Device::output_path());
    before &= ~size_t(1);
    return std::vector<float>(all.begin() + long(std::min(before, all.size())),
                              all.end());
}

// Drops the silence before and after.
std::vector<Block> loud(const std::vector<Block> &b)
{
    std::vector<Block> out;
    for (const Block &k : b)
        if (k.peak > 0.01f)
            out.push_back(k);
    return out;
}
} // namespace

TEST(MediaDevice, OpensTheDiskDriverAndLogsItsFormat)
{
    EXPECT_EQ(Device::opened_log,
              "Opening audio device\nAudio: disk 44100 33056 2 1024\n");
    EXPECT_EQ(AudioDevice::frequency, 44100u);
}

TEST(MediaDevice, ToneHardLeftIsSilentOnTheRight)
{
    media.sounds[67] = memory_source(67, "stereo.wav");
    auto out = capture([] { media.play_name("click_1", -1, 100, -100, 0, 0); }, 0.8);
    auto left = loud(blocks(out, 0));
    EXPECT_GE(left.size(), 15u);
    for (size_t i = 1; i < out.size(); i += 2)
        ASSERT_EQ(out[i], 0.0f) << i;
}

TEST(MediaDevice, VolumeAndFrequencyChangesShowInTheOutput)
{
    media.sounds[68] = memory_source(68, "mono.wav");
    auto out = capture(
        [] {
            int c = media.play_id(68, -1, 0);
            SDL_Delay(400);
            media.set_channel_volume(c, 25);
            SDL_Delay(400);
            media.set_channel_frequency(c, 88200);
        },
        0.4);
    auto b = loud(blocks(out, 0));
    ASSERT_GE(b.size(), 20u);
    float full = b[3].peak;
    int base_crossings = b[3].crossings;
    EXPECT_NEAR(full, 0.5f, 0.03f);
    EXPECT_NEAR(base_crossings, 20, 2);
    int quiet = 0, fast = 0;
    for (const Block &k : b) {
        if (std::fabs(k.peak - full / 4) < 0.02f &&
            std::abs(k.crossings - base_crossings) <= 2)
            quiet++;
        if (std::fabs(k.peak - full / 4) < 0.02f &&
            std::abs(k.crossings - 2 * base_crossings) <= 3)
            fast++;
    }
    EXPECT_GE(quiet, 8);
    EXPECT_GE(fast, 8);
}

// Six seconds of a sweep through a four-second ring, served by the stream
// thread: the output is the file itself, sample for sample.
TEST(MediaDevice, StreamLongerThanItsRingNeverGapsOrRepeats)
{
    std::string path = audio_fixture("sweep.wav");
    std::string bytes = read_bytes(path);
    std::unique_ptr<SoundDecoder> ref(create_decoder(
        reinterpret_cast<const unsigned char *>(bytes.data()), AUDIO_WAV, bytes.size()));
    std::vector<int16_t> expect(size_t(ref->total_samples));
    ref->read(expect.data(), expect.size());
    auto out = capture([&] { EXPECT_EQ(media.play(path, -1, 1), 0); }, 1.0, 0);
    size_t first = 0;
    while (first < out.size() && out[first] == 0.0f)
        first += 2;
    ASSERT_LT(first, out.size());
    // The sweep starts at a zero crossing: back up to its true start.
    size_t start = first;
    while (start >= 2 && expect[(first - start) / 2 + 1] != 0 &&
           out[first] != expect[(first - start) / 2] / 32768.0f)
        start -= 2;
    size_t offset = 0;
    while (offset < 64 && out[first] != expect[offset] / 32768.0f)
        offset++;
    ASSERT_LT(offset, 64u);
    size_t at = first - 2 * offset;
    ASSERT_GE(out.size(), at + 2 * expect.size());
    for (size_t i = 0; i < expect.size(); i++)
        ASSERT_EQ(out[at + 2 * i], expect[i] / 32768.0f) << "sample " << i;
}

// The callback may be inside a sound at the moment its source is replaced;
// the replacement waits for it before the sample is freed.
TEST(MediaDevice, ReplacingAPlayingSourceWhileTheDeviceMixes)
{
    ScratchDir dir;
    std::string wav = dir.write("tone.wav", read_bytes(audio_fixture("mono.wav")));
    media.add_file(67, wav);
    for (int i = 0; i < 200; i++) {
        ASSERT_EQ(media.play_id(67, 5, 0), 5);
        SDL_Delay(i % 3);
        media.add_file(67, wav);
        ASSERT_FALSE(media.is_channel_playing(5));
    }
    media.stop_samples();
    delete media.sounds[67];
    media.sounds[67] = nullptr;
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Device);
    return RUN_ALL_TESTS();
}
