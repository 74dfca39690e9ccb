// The mixer as a function over the pools, without a device.
#include "audio.h"
#include "audiotestsupport.h"
#include "media.h"
#include "platform.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace QuillrunAudio;

namespace
{
class Mixer : public ::testing::Test
{
protected:
    // No device is opened, so the output rate that playback steps are worked out from has to be
    // set by hand.
    void SetUp() override { AudioDevice::frequency = 44100; }
    // The pools are shared by the whole process; a sound left in them would be mixed into the next
    // test.
    void TearDown() override { drain_pools(); }

    // The tests do not delete the sound: it stays in the pools until drain_pools(). Looping is set
    // before play() so that the first mix already knows what follows the last frame.
    Sound *start(Sample &sample, bool looping = false)
    {
        Sound *s = create_sound(&sample);
        s->set_loop(looping);
        s->play();
        return s;
    }

    // The output is interleaved stereo and mix_pools() takes its length in samples: 256 frames are
    // 512 floats.
    std::vector<float> mix(uint32_t frames)
    {
        std::vector<float> out(frames * 2);
        mix_pools(out.data(), frames * 2);
        return out;
    }
};

// A sawtooth that starts again every 100 values: with scale 0.5, index 150 gives 0.5 * 50 / 100 =
// 0.25.
std::vector<float> ramp(size_t n, float scale)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = scale * float(i % 100) / 100.0f;
    return v;
}
} // namespace

TEST_F(Mixer, DirectPathAppliesGainsAndPan)
{
    Sample sample;
    fill_sample(sample, ramp(4000, 0.5f), 44100, 2);
    Sound *s = start(sample);
    // Sample and output rate agree, so the samples are taken as they are, and the test can compare
    // them index by index.
    EXPECT_FALSE(s->resample.load());
    float l, r;
    pan_to_gains(-100, l, r);
    EXPECT_EQ(l, 1.0f);
    EXPECT_EQ(r, 0.0f);
    s->set_gains(l, r);
    s->gain.store(0.5f);
    auto out = mix(512);
    for (size_t i = 0; i < 1024; i += 2) {
        EXPECT_FLOAT_EQ(out[i], sample.data[i] * 0.5f);
        EXPECT_EQ(out[i + 1], 0.0f);
    }
    // The position counts samples over both channels: 512 stereo frames are 1,024.
    EXPECT_EQ(s->read_pos.load(), 1024u);
}

TEST(PanLaw, Table)
{
    struct Case {
        double pan;
        float left, right;
    } cases[] = {
        {0, 1.0f, 1.0f},    {-100, 1.0f, 0.0f},
        {100, 0.0f, 1.0f},  {10, float(32768.0 / 65535.0), 1.0f},
        {-250, 1.0f, 0.0f},
    };
    for (const Case &c : cases) {
        float l, r;
        pan_to_gains(c.pan, l, r);
        EXPECT_FLOAT_EQ(l, c.left) << c.pan;
        EXPECT_FLOAT_EQ(r, c.right) << c.pan;
    }
    float l, r;
    pan_to_gains(50, l, r);
    // The curve is far steeper than a straight line: pan 10 already halves the left side, and pan
    // 50 leaves less than 0.005 where a line would leave 0.5.
    EXPECT_LT(l, 1.0f / 200.0f);
}

TEST_F(Mixer, StepRule)
{
    Sample sample;
    fill_sample(sample, ramp(100, 1.0f), 22050, 1);
    Sound *s = start(sample);
    EXPECT_TRUE(s->resample.load());
    // A step of 4096 is one source frame for each output frame, so 22,050 Hz into 44,100 Hz gives
    // half of it.
    EXPECT_EQ(s->step.load(), 2048u);
    s->set_pitch(300.0f * 2.0f);
    EXPECT_EQ(s->step.load(), uint32_t(STEP_MAX));
    // 2048 * 0.000001 is far below one. The step is held at 1, because with 0 the sound would
    // stand still and not end.
    s->set_pitch(1e-6f);
    EXPECT_EQ(s->step.load(), 1u);
    // A pitch below 0 (from a negative frequency) is the slowest step too.
    s->set_pitch(-2.0f);
    EXPECT_EQ(s->step.load(), 1u);
    s->set_pitch(NAN);
    EXPECT_EQ(s->step.load(), 1u);
    // Twice the speed at half the rate is exactly one frame per output frame, so resampling is
    // switched off again.
    s->set_pitch(2.0f);
    EXPECT_FALSE(s->resample.load());
}

TEST_F(Mixer, HalfRateFeedsEachFrameTwice)
{
    Sample sample;
    std::vector<float> v(1000);
    for (size_t i = 0; i < v.size(); i++)
        v[i] = float(i) / 1000.0f;
    fill_sample(sample, v, 22050, 1);
    Sound *s = start(sample);
    auto out = mix(256);
    for (int j = 0; j < 256; j++) {
        // Even outputs fall on a source frame, odd ones halfway to the next: output 3 is the mean
        // of frames 1 and 2, 0.0015.
        float expect = v[j / 2] + (v[j / 2 + 1] - v[j / 2]) * ((j % 2) * 0.5f);
        EXPECT_FLOAT_EQ(out[2 * j], expect) << j;
    }
    EXPECT_EQ(s->read_pos.load(), 128u);
}

TEST_F(Mixer, LoopingInterpolatesTowardFrameZeroAndOneShotTowardSilence)
{
    for (bool looping : {true, false}) {
        SCOPED_TRACE(looping);
        Sample sample;
        fill_sample(sample, {1.0f, 0.5f, 0.25f, 0.75f}, 22050, 1);
        start(sample, looping);
        auto out = mix(8);
        // Frame 7 lies halfway between the last frame (0.75) and what
        // follows it.
        EXPECT_FLOAT_EQ(out[14], looping ? (0.75f + 1.0f) / 2 : 0.75f / 2);
        // The sample lives only for this pass of the loop, so the sound using it has to leave the
        // pools first.
        drain_pools();
    }
}

TEST_F(Mixer, SoundEndingInsideACallbackStops)
{
    Sample sample;
    fill_sample(sample, std::vector<float>(100, 0.25f), 44100, 1);
    Sound *s = start(sample);
    auto out = mix(1024);
    for (int j = 0; j < 1024; j++)
        EXPECT_EQ(out[2 * j], j < 100 ? 0.25f : 0.0f) << j;
    EXPECT_FALSE(s->playing.load());
    // The position stays at the end after the sound stops: 100 frames, about 2.3 ms.
    EXPECT_EQ(s->get_playing_offset(), 100.0 / 44100.0);
}

TEST_F(Mixer, LoudMixIsClipped)
{
    Sample a, b;
    fill_sample(a, std::vector<float>(64, 0.8f), 44100, 1);
    fill_sample(b, std::vector<float>(64, -0.7f), 44100, 1);
    start(a);
    start(a);
    auto out = mix(16);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 1.0f);
    // Without this the first pair would still play, and 1.6 - 1.4 would give 0.2 instead of a
    // clipped -1.
    drain_pools();
    start(b);
    start(b);
    out = mix(16);
    EXPECT_EQ(out[1], -1.0f);
}

TEST_F(Mixer, EmptySoundsStopAtOnce)
{
    // The first rate takes the direct path and the second the resampler; both have to cope with a
    // length of 0, where a looping sound has nothing to wrap to.
    for (uint32_t rate : {44100u, 22050u}) {
        for (bool looping : {true, false}) {
            Sample sample;
            fill_sample(sample, {}, rate, 2);
            Sound *s = start(sample, looping);
            auto out = mix(64);
            EXPECT_FALSE(s->playing.load());
            EXPECT_EQ(out[0], 0.0f);
            s->set_playing_offset(1.0);
            EXPECT_EQ(s->get_playing_offset(), 0.0);
            drain_pools();
        }
    }
}

TEST_F(Mixer, ResamplerStandingAtAnUnderrunLimitMixesNothing)
{
    Sample sample;
    fill_sample(sample, std::vector<float>(400, 0.5f), 22050, 2);
    Sound *s = start(sample);
    // Stands in for a stream whose writer has delivered only 40 samples, although the buffer holds
    // 400.
    s->fill_mark.store(40);
    s->read_pos.store(40);
    s->frac.store(4000);
    auto out = mix(256);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(s->underruns.load(), 1);
    EXPECT_EQ(s->read_pos.load(), 40u);
    // Short of the limit it mixes up to it and stops there.
    s->read_pos.store(20);
    s->frac.store(0);
    out = mix(256);
    EXPECT_EQ(s->underruns.load(), 2);
    EXPECT_EQ(s->read_pos.load(), 40u);
    EXPECT_EQ(out[0], 0.5f);
}

TEST_F(Mixer, SeekOffsetsClampOrWrap)
{
    Sample sample;
    fill_sample(sample, std::vector<float>(44100, 0.1f), 44100, 1);
    Sound *once = start(sample, false);
    once->set_playing_offset(5.0);
    // Five seconds is clamped to the end of a one-second sound. The seek is only a request until
    // the next mix() carries it out, and that mix then finds nothing to play. The looping sound
    // below wraps 2.5 s to 0.5 s, sample 22,050.
    EXPECT_EQ(once->seek_request.load(), 44100);
    mix(16);
    EXPECT_FALSE(once->playing.load());
    EXPECT_DOUBLE_EQ(once->get_playing_offset(), 1.0);
    Sound *looped = start(sample, true);
    looped->set_playing_offset(2.5);
    EXPECT_EQ(looped->seek_request.load(), 22050);
}

// A stream longer than its four-second ring, served by hand between mixer
// calls: the output is the file's samples, in order, without a gap or a
// repeat.
TEST_F(Mixer, StreamLongerThanItsRingPlaysThrough)
{
    std::string path = audio_fixture("sweep.wav");
    std::string bytes = read_bytes(path);
    std::unique_ptr<SoundDecoder> ref(create_decoder(
        reinterpret_cast<const unsigned char *>(bytes.data()), AUDIO_WAV, bytes.size()));
    ASSERT_TRUE(ref);
    std::vector<int16_t> expect(size_t(ref->total_samples));
    ASSERT_EQ(ref->read(expect.data(), expect.size()), expect.size());

    LogCapture log;
    SoundStream *s = create_stream(path, AUDIO_WAV, bytes.size());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(log.contains("No preloads for " + path + "\n"));
    EXPECT_EQ(s->part_size, 44100u);
    EXPECT_EQ(s->length, 4u * 44100u);
    s->set_loop(false);
    s->play();
    EXPECT_EQ(s->get_status(), 2);
    size_t at = 0;
    // The cap on calls makes a stalled stream fail the count below instead of looping for ever.
    for (int call = 0; call < 400 && at < expect.size(); call++) {
        // Passes are repeated until one reports nothing left to do, so the ring is as full as it
        // can be before each mix and no underrun is excused.
        while (stream_pass()) {
        }
        auto out = mix(1024);
        for (int j = 0; j < 1024 && at < expect.size(); j++, at++)
            ASSERT_EQ(out[2 * j], expect[at] / 32768.0f) << "sample " << at;
    }
    EXPECT_EQ(at, expect.size());
    mix(1024);
    EXPECT_FALSE(s->playing.load());
    EXPECT_EQ(s->underruns.load(), 0);
}

TEST_F(Mixer, LoopingStreamOfAnEmptySourceEnds)
{
    // A WAV with a data chunk of no samples.
    ScratchDir dir;
    // The first 44 bytes are the RIFF header (12), the format chunk (24) and the data chunk's
    // header (8), whose size field at 40 to 43 is set to 0 next.
    std::string wav = read_bytes(audio_fixture("mono.wav")).substr(0, 44);
    wav[40] = wav[41] = wav[42] = wav[43] = 0;
    std::string path = dir.write("empty.wav", wav);
    SoundStream *s = create_stream(path, AUDIO_WAV, wav.size());
    ASSERT_NE(s, nullptr);
    s->set_loop(true);
    s->play();
    // Looping would rewind an empty source again and again without gaining a sample, so the stream
    // has to end, with its end mark at 0.
    EXPECT_FALSE(s->update_stream());
    EXPECT_EQ(s->end_mark.load(), 0);
    EXPECT_FALSE(s->active.load());
    mix(64);
    EXPECT_FALSE(s->playing.load());
}

TEST_F(Mixer, ShortLoopingStreamRepeatsItsSource)
{
    std::string path = audio_fixture("mono.wav");
    std::string bytes = read_bytes(path);
    SoundStream *s = create_stream(path, AUDIO_WAV, bytes.size());
    ASSERT_NE(s, nullptr);
    s->set_loop(true);
    s->play();
    EXPECT_TRUE(s->update_stream());
    // Two seconds are filled from half a second of source, so this one update goes through the
    // file four times. The end mark stays at -1 because a looping stream has no end.
    EXPECT_EQ(s->fill_mark.load(), int32_t(2 * 44100));
    EXPECT_EQ(s->end_mark.load(), -1);
    // Half a second of source: the same data again after 22,050 samples.
    EXPECT_EQ(s->data[100], s->data[22050 + 100]);
    EXPECT_EQ(s->data[100], s->data[3 * 22050 + 100]);
}
