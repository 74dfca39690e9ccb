// Channels, sources, the sound bank and the music preloads, without a
// device: the mixer is never run, so sounds stay playing until released.
#include "assetfile.h"
#include "audiopreload.h"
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
// Slots 67 and 68 get a source and the others stay empty, so tests have ids that play and ids that
// do not. Each test makes its own Media, but the device frequency and the pools outlive it.
class MediaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AudioDevice::frequency = 44100;
        m = std::make_unique<Media>();
        m->sounds[67] = memory_source(67, "mono.wav");   // "click_1"
        m->sounds[68] = memory_source(68, "stereo.ogg"); // "click_2"
    }
    void TearDown() override
    {
        // The channels stop first because their sounds mix from samples the sources own. A stopped
        // sound waits for the mixer to free it; no mixer runs here, so draining the pools takes
        // its place.
        m->stop_samples();
        for (SoundData *s : m->sounds)
            delete s;
        drain_pools();
    }
    std::unique_ptr<Media> m;
};
} // namespace

TEST_F(MediaTest, NamesMapToIds)
{
    // 0 is a real id, so a caller has to test for -1 and not for zero. Names match by exact case.
    EXPECT_EQ(Media::get_sound_id("whoosh_alt1"), 0);
    EXPECT_EQ(Media::get_sound_id("click_1"), 67);
    EXPECT_EQ(Media::get_sound_id("splash"), 243);
    EXPECT_EQ(Media::get_sound_id("Click_1"), -1);
    EXPECT_EQ(Media::get_sound_id(""), -1);
}

TEST_F(MediaTest, PlayNameChoosesFreeChannelsFromTwo)
{
    // Channel -1 asks for a free channel, and play_name searches from 2, so 0 and 1 stay silent
    // even when the rest are full.
    m->play_name("click_1", -1, 100, 0, 0, 0);
    EXPECT_TRUE(m->is_channel_playing(2));
    m->play_name("click_1", -1, 100, 0, 0, 0);
    EXPECT_TRUE(m->is_channel_playing(3));
    // With the two above, 28 more fill channels 2 to 31, the last one.
    for (int i = 0; i < 28; i++)
        m->play_name("click_1", -1, 100, 0, 0, 0);
    EXPECT_FALSE(m->is_channel_playing(0));
    EXPECT_FALSE(m->is_channel_playing(1));
    SoundBase *old = m->channels[2].sound;
    // With no channel free, the sound on channel 2 gives way. The old pointer can still be read
    // below because a stopped sound is first marked and stays allocated until the mixer or a drain
    // frees it.
    m->play_name("click_2", -1, 40, 0, 0, 0);
    EXPECT_NE(m->channels[2].sound, old);
    EXPECT_EQ(m->channels[2].sample_id, 68u);
    EXPECT_EQ(m->get_channel_volume(2), 40.0);
    // The cut sound went to the mixer for freeing.
    EXPECT_TRUE(old->destroy_requested.load());
}

TEST_F(MediaTest, VolumePanAndFrequencyReachTheSound)
{
    struct Case {
        int volume;
        double stored;
    } cases[] = {{150, 100}, {-5, 0}, {37, 37}};
    // Each pass replaces the sound on channel 5. The volume is clamped to 0 to 100 and becomes a
    // gain of 0 to 1; pan -100 keeps the left side whole and silences the right. 22050 over 44100
    // Hz is pitch 0.5 and step 2048, so a step of 4096 means normal speed.
    for (const Case &c : cases) {
        m->play_name("click_1", 5, c.volume, -100, 0, 22050);
        EXPECT_EQ(m->get_channel_volume(5), c.stored);
        SoundBase *s = m->channels[5].sound;
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->gain.load(), float(c.stored / 100.0));
        float l, r;
        s->get_gains(l, r);
        EXPECT_EQ(l, 1.0f);
        EXPECT_EQ(r, 0.0f);
        EXPECT_FLOAT_EQ(s->pitch.load(), 0.5f);
        EXPECT_EQ(s->step.load(), 2048u);
    }
    m->set_channel_volume(5, 250);
    EXPECT_EQ(m->channels[5].sound->gain.load(), 1.0f);
    // 0 stands for the sound's own rate, so resampling is switched off instead of the step
    // becoming nothing.
    m->set_channel_frequency(5, 0);
    EXPECT_FALSE(m->channels[5].sound->resample.load());
    EXPECT_EQ(m->get_channel_frequency(5), 44100.0);

    // Frequencies from scripts that no integer holds, or below 0.
    struct Wild {
        double frequency;
        uint32_t step;
    } wild[] = {{-22050.0, 1u}, {NAN, 1u}, {1e300, uint32_t(STEP_MAX)}, {-1e300, 1u}};
    // The frequency has to be bounded before it becomes a step, since converting NaN or 1e300 to
    // an integer is undefined. NaN and negatives end at step 1, not 0, and unlike a frequency of 0
    // they leave resampling on.
    for (const Wild &w : wild) {
        m->set_channel_frequency(5, w.frequency);
        EXPECT_EQ(m->channels[5].sound->step.load(), w.step) << w.frequency;
        EXPECT_TRUE(m->channels[5].sound->resample.load()) << w.frequency;
    }
}

TEST_F(MediaTest, BadArgumentsAreIgnored)
{
    LogCapture log;
    m->play_name("nope", -1, 100, 0, 0, 0);
    EXPECT_EQ(log.text(), "invalid name: nope\n");
    m->stop_name("nope2");
    EXPECT_TRUE(log.contains("invalid name: nope2\n"));
    m->play_name("click_1", 40, 100, 0, 0, 0);
    m->play_name("click_1", -3, 100, 0, 0, 0);
    EXPECT_TRUE(m->is_all_stopped());
    // The 32 channels and 244 ids both count from 0, so 32 and 244 are the first values past the
    // end. play_id reports a refusal as -1.
    EXPECT_EQ(m->play_id(67, 32, 1), -1);
    EXPECT_EQ(m->play_id(244, -1, 1), -1);
    EXPECT_EQ(m->play_id(-2, -1, 1), -1);
    // An empty slot plays nothing.
    EXPECT_EQ(m->play_id(0, -1, 1), -1);
    m->play_name("whoosh_alt1", -1, 100, 0, 0, 0);
    EXPECT_TRUE(m->is_all_stopped());
    EXPECT_EQ(m->get_channel_volume(99), 0.0);
    EXPECT_FALSE(m->is_channel_playing(99));
    m->set_channel_volume(99, 10);
    m->stop_channel(99);
}

TEST_F(MediaTest, LoopCounts)
{
    LogCapture log;
    // play_id returns the channel it took and, unlike play_name, searches from 0. A count of 0
    // loops without end, 1 plays once, and 3 is logged and played without looping.
    EXPECT_EQ(m->play_id(67, -1, 0), 0);
    EXPECT_TRUE(m->channels[0].sound->get_loop());
    EXPECT_EQ(m->play_id(67, -1, 1), 1);
    EXPECT_FALSE(m->channels[1].sound->get_loop());
    EXPECT_EQ(m->play_id(67, -1, 3), 2);
    EXPECT_FALSE(m->channels[2].sound->get_loop());
    EXPECT_EQ(log.text(), "Invalid number of loops (3)\n");
}

TEST_F(MediaTest, StopNameStopsOnlyTheLowestMatchingChannel)
{
    m->play_name("click_1", 4, 100, 0, 0, 0);
    m->play_name("click_1", 6, 100, 0, 0, 0);
    m->stop_name("click_1");
    EXPECT_FALSE(m->is_channel_playing(4));
    EXPECT_TRUE(m->is_channel_playing(6));
    m->stop_samples();
    EXPECT_TRUE(m->is_all_stopped());
}

TEST_F(MediaTest, LockedChannelsAreNotChosen)
{
    m->lock(2);
    m->play_name("click_1", -1, 100, 0, 0, 0);
    EXPECT_FALSE(m->is_channel_playing(2));
    EXPECT_TRUE(m->is_channel_playing(3));
}

TEST_F(MediaTest, PausedChannelsResume)
{
    m->play_name("click_1", 3, 100, 0, 0, 0);
    m->pause_channel(3);
    EXPECT_TRUE(m->is_channel_paused(3));
    // A paused channel still counts as playing, so code that waits for a sound to end has to ask
    // for both states.
    EXPECT_TRUE(m->is_channel_playing(3));
    m->resume_channel(3);
    EXPECT_FALSE(m->is_channel_paused(3));
    EXPECT_NEAR(m->get_channel_duration(3), 500.0, 1e-9);
    m->set_channel_position(3, 250);
    EXPECT_NEAR(m->get_channel_position(3), 250.0, 1e-9);
}

TEST_F(MediaTest, MusicUsesThePreloadsWithoutTouchingTheDisk)
{
    ScratchDir dir;
    ChangeDir cd(dir.path());
    clear_audio_preloads();
    register_audio_preloads();
    LogCapture log;
    // The scratch directory holds no music, so the play succeeds just because the path, with its
    // backslashes turned to slashes, matches a preload row.
    EXPECT_EQ(m->play("./Data\\Music\\map.ogg", -1, 0), 0);
    EXPECT_EQ(log.text(), "");
    SoundBase *s = m->channels[0].sound;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(m->channels[0].sample_id, 0xFFFFFFFFu);
    // Totals count the samples of both channels: 7451136 / (44100 * 2) is 84.48 seconds. The ring
    // length checked below is four seconds in the same unit.
    EXPECT_EQ(s->total_samples, 7451136u);
    EXPECT_EQ(s->rate, 44100u);
    EXPECT_EQ(s->length, 4u * 88200u);
    EXPECT_NEAR(m->get_channel_duration(0), 7451136.0 / 88200.0 * 1000.0, 1e-6);
    EXPECT_EQ(m->get_channel_volume(0), 100.0);

    log.clear();
    // The lookup is exact in case, so the upper-case M finds no row. Such a path falls back to the
    // disk, which gives the second message.
    EXPECT_EQ(m->play("./Data\\Music\\Map.ogg", -1, 0), -1);
    EXPECT_EQ(log.text(), "No preloads for ./Data/Music/Map.ogg\n"
                          "Audio file does not exist: ./Data/Music/Map.ogg\n");
    AudioPreload *nothing = get_audio_preload("./Data/Music/nothing.ogg");
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(nothing->total_samples, 44982u);
    EXPECT_EQ(nothing->channels, 1);
}

// Music events ask for their track every tick while nothing plays: a missing
// file is reported once, until another path is asked for.
TEST_F(MediaTest, AMissingTrackIsReportedOnceUntilAnotherIsAsked)
{
    ScratchDir dir;
    ChangeDir cd(dir.path());
    LogCapture log;
    const std::string gone = "./Data\\Music\\gone.ogg";
    const std::string line = "Audio file does not exist: ./Data/Music/gone.ogg\n";
    auto reports = [&] {
        size_t n = 0;
        for (size_t at = log.text().find(line); at != std::string::npos;
             at = log.text().find(line, at + 1))
            n++;
        return n;
    };
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(m->play(gone, 0, -1), -1);
    EXPECT_EQ(reports(), 1u);
    // One missing path is remembered, not a list, so this one takes the place of gone.ogg and the
    // next request for that is reported again.
    EXPECT_EQ(m->play("./Data\\Music\\other.ogg", 0, -1), -1);
    EXPECT_EQ(m->play(gone, 0, -1), -1);
    EXPECT_EQ(reports(), 2u);
    EXPECT_FALSE(m->is_channel_playing(0));
}

TEST(Preload, OggFactsFromTheFile)
{
    for (const char *name : {"music.ogg", "mono.ogg", "rate48k.ogg"}) {
        SCOPED_TRACE(name);
        std::string path = audio_fixture(name);
        std::string bytes = read_bytes(path);
        BaseFile file(path.c_str(), "r");
        AudioPreload p;
        ASSERT_TRUE(setup_ogg_preload(file, bytes.size(), p));
        std::unique_ptr<SoundDecoder> dec(
            create_decoder(reinterpret_cast<const unsigned char *>(bytes.data()),
                           AUDIO_OGG, bytes.size()));
        ASSERT_TRUE(dec);
        dec->init_samples();
        EXPECT_EQ(p.total_samples, dec->total_samples);
        EXPECT_EQ(p.rate, dec->rate);
        EXPECT_EQ(p.channels, dec->channels);
        EXPECT_EQ(p.file_size, bytes.size());
    }
    std::string wav = audio_fixture("mono.wav");
    BaseFile file(wav.c_str(), "r");
    AudioPreload p;
    EXPECT_FALSE(setup_ogg_preload(file, 44144, p));
}

TEST(Preload, OtherMusicIsMeasuredAtStartUp)
{
    ScratchDir dir;
    std::string bytes = read_bytes(audio_fixture("music.ogg"));
    dir.write("Data/Music/tuvo.ogg", bytes);
    ChangeDir cd(dir.path());
    clear_audio_preloads();
    register_audio_preloads();
    AudioPreload *p = get_audio_preload("./Data/Music/tuvo.ogg");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->file_size, bytes.size());
    EXPECT_EQ(p->total_samples, 10u * 44100u * 2u);
    // The scratch directory has no burn.ogg: its row comes from facts built into the program,
    // while tuvo.ogg above was measured from the file.
    EXPECT_EQ(get_audio_preload("./Data/Music/burn.ogg")->file_size, 2303549u);
}

// The asset file's header is read once per process: tests that read one
// forget it before and after.
TEST(SoundBank, RecordsBecomeMemorySoundsOrStreams)
{
    reset_assets();
    // A table of 244 four-byte record offsets starts at 12740 and ends at 13716, inside these
    // 14208 bytes.
    const size_t header = 14208;
    std::string small = read_bytes(audio_fixture("mono.wav"));
    std::string large = read_bytes(audio_fixture("large.wav"));
    std::string file(header, '\0');
    auto put32 = [](std::string &s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            s[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    // Appends a record, its type and payload size as 32-bit little-endian numbers and then the
    // payload, and returns its offset for the table. The offset is taken before the append;
    // afterwards the file's size would point past the record.
    auto record = [&](uint32_t type, const std::string &data) {
        uint32_t at = uint32_t(file.size());
        std::string r(8, '\0');
        put32(r, 0, type);
        put32(r, 4, uint32_t(data.size()));
        file += r + data;
        return at;
    };
    uint32_t empty = record(0, "");
    // This record and the next both have type 1, so it is the payload's size that decides between
    // a sound held in memory and one streamed.
    uint32_t a = record(1, small);
    uint32_t b = record(1, large);
    uint32_t c = record(7, "junk");
    for (int id = 0; id < 244; id++)
        put32(file, 12740 + 4 * id, id == 5 ? a : id == 6 ? b : id == 8 ? c : empty);
    ScratchDir dir;
    dir.write("Assets.dat", file);
    ChangeDir cd(dir.path());

    AudioDevice::frequency = 44100;
    Media m;
    LogCapture log;
    m.load_sound_bank();
    EXPECT_TRUE(log.contains("Sound bank took "));
    EXPECT_NE(dynamic_cast<SoundMemory *>(m.sounds[5]), nullptr);
    EXPECT_NE(dynamic_cast<SoundCache *>(m.sounds[6]), nullptr);
    EXPECT_EQ(m.sounds[7], nullptr);
    EXPECT_NE(m.sounds[8], nullptr);

    EXPECT_EQ(m.play_id(5, -1, 1), 0);
    log.clear();
    // The record of type 7 still gets a source and a channel; playing it does nothing but log.
    EXPECT_EQ(m.play_id(8, -1, 1), 1);
    EXPECT_EQ(log.text(), "Ignored play\n");

    // The large record streams from the asset file.
    EXPECT_EQ(m.play_id(6, 3, 1), 3);
    auto *s = static_cast<SoundStream *>(m.channels[3].sound);
    ASSERT_NE(s, nullptr);
    // Fills the ring by hand for the comparison below. True means the data did not end within this
    // fill.
    EXPECT_TRUE(s->update_stream());
    std::unique_ptr<SoundDecoder> ref(create_decoder(
        reinterpret_cast<const unsigned char *>(large.data()), AUDIO_WAV, large.size()));
    std::vector<int16_t> expect(2000);
    ref->read(expect.data(), expect.size());
    // Dividing by 32768, a power of two, is exact in a float, so the samples can be compared for
    // equality: 16384 gives 0.5.
    for (size_t i = 0; i < expect.size(); i++)
        ASSERT_EQ(s->data[i], expect[i] / 32768.0f) << i;
    m.stop_samples();
    for (SoundData *d : m.sounds)
        delete d;
    drain_pools();
    reset_assets();
}

// A stream sizes its ring from the rate and channels its header or preload
// row claims: both are checked before any buffer is made.
TEST(Stream, RatesNoRingCanHoldAreRefused)
{
    // Writes a 44-byte header for 16-bit samples and 64 bytes of data. The rate goes in as given,
    // and the byte rate made from it may wrap in 32 bits.
    auto wav = [](unsigned channels, uint32_t rate) {
        std::string s = "RIFF";
        auto put = [&s](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; i++)
                s += char((v >> (8 * i)) & 0xFF);
        };
        put(36 + 64, 4);
        s += "WAVEfmt ";
        put(16, 4);
        put(1, 2);
        put(channels, 2);
        put(rate, 4);
        put(rate * channels * 2, 4);
        put(channels * 2, 2);
        put(16, 2);
        s += "data";
        put(64, 4);
        s.append(64, '\x10');
        return s;
    };
    AudioDevice::frequency = 44100;
    ScratchDir dir;
    struct Case {
        unsigned channels;
        uint32_t rate;
    } cases[] = {{1, 0x40000001u}, {2, 0x80000000u}, {2, 0}, {1, 384001}};
    // A ring is four seconds long, so the first two rates wrap in 32 bits: 4 * 0x40000001 comes
    // out as 4, and 2 * 0x80000000 as 0. A ring sized that way would be far too small. 384001 is
    // one above the highest rate taken.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " x " << c.rate);
        std::string bytes = wav(c.channels, c.rate);
        std::string path = dir.write("odd.wav", bytes);
        LogCapture log;
        EXPECT_EQ(create_stream(path, AUDIO_WAV, bytes.size()), nullptr);
        EXPECT_TRUE(log.contains("Could not load sound\n")) << log.text();

        // A preload row is trusted no more than a header.
        const std::string music = "./Data/Music/odd.ogg";
        // The test writes no odd.ogg, so the message about the format shows that the row was
        // refused for its rate and not for a missing file.
        const AudioPreloadInput row = {music.c_str(), music.size(), 1000,
                                       4000,          c.rate,       uint8_t(c.channels)};
        create_audio_preload(row);
        log.clear();
        EXPECT_EQ(create_stream(music, AUDIO_OGG, 1000), nullptr);
        EXPECT_TRUE(log.contains("Unsupported sound format: ")) << log.text();
    }
    // The largest rate still makes a ring of four one-second parts.
    std::string bytes = wav(2, 384000);
    std::string path = dir.write("fast.wav", bytes);
    SoundStream *s = create_stream(path, AUDIO_WAV, bytes.size());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length, 4u * 768000u);
    s->play();
    EXPECT_FALSE(s->update_stream()); // the 16 frames end inside the first fill
    // The mark counts samples, not frames: 16 stereo frames are 32.
    EXPECT_EQ(s->end_mark.load(), 32);
    clear_audio_preloads();
    drain_pools();
}

// Replacing a source frees the sample its sounds mix from: the channels
// playing it stop first, so the mixer never reads the freed buffer.
TEST_F(MediaTest, ReplacingASourceStopsTheChannelsPlayingIt)
{
    ScratchDir dir;
    std::string wav = dir.write("other.wav", read_bytes(audio_fixture("stereo.wav")));
    m->play_name("click_1", -1, 100, 0, 0, 0);
    m->play_name("click_2", -1, 100, 0, 0, 0);
    ASSERT_TRUE(m->is_channel_playing(2));
    ASSERT_TRUE(m->is_channel_playing(3));
    m->add_file(67, wav);
    EXPECT_FALSE(m->is_channel_playing(2));
    EXPECT_TRUE(m->is_channel_playing(3)) << "another source's channel plays on";
    // If channel 2 were still playing, this mix would read the freed sample, which a sanitizer
    // build reports.
    std::vector<float> out(2048);
    mix_pools(out.data(), uint32_t(out.size()));
    // The new source plays.
    m->play_name("click_1", 2, 100, 0, 0, 0);
    EXPECT_TRUE(m->is_channel_playing(2));
    EXPECT_EQ(m->channels[2].sound->channels, 2u);
}

TEST_F(MediaTest, ReloadingTheSoundBankStopsTheChannelsPlayingIt)
{
    std::string file(14208, '\0');
    std::string wav = read_bytes(audio_fixture("stereo.wav"));
    auto put32 = [](std::string &s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            s[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    std::string record(8, '\0');
    put32(record, 0, 1);
    put32(record, 4, uint32_t(wav.size()));
    uint32_t at = uint32_t(file.size());
    file += record + wav;
    // All 244 ids share this one record, so the load replaces every slot, including the 68 that is
    // playing.
    for (int id = 0; id < 244; id++)
        put32(file, 12740 + 4 * id, at);
    ScratchDir dir;
    dir.write("Assets.dat", file);
    ChangeDir cd(dir.path());
    reset_assets();

    m->play_name("click_2", -1, 100, 0, 0, 0);
    ASSERT_TRUE(m->is_channel_playing(2));
    m->load_sound_bank();
    EXPECT_FALSE(m->is_channel_playing(2));
    std::vector<float> out(2048);
    mix_pools(out.data(), uint32_t(out.size()));
    reset_assets();
}
