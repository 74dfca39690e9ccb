// Sounds and music from the scripts' side reach the mixer's channels: read
// back from the sound interface's own channels, with SDL's dummy audio
// driver running the mixer.
#include "base/audiotestsupport.h"
#include "game/loopharness.h"

#include "audio.h"
#include "media.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

using namespace sheet;
using namespace QuillrunAudio;

namespace
{

// "click_1" and "click_2" of the sound names.
constexpr unsigned CLICK_1 = 67, CLICK_2 = 68;

// Scripts run through call(), and the tests then read media.channels directly. The device is
// opened once for the suite and media outlives a test, so whatever a test changes on a channel has
// to be undone in TearDown.
class Sound : public LoopFrame
{
protected:
    LogCapture log;

    static void SetUpTestSuite()
    {
        // SDL reads this variable when its audio subsystem starts, so it must be set before
        // open_audio().
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        open_audio();
    }
    static void TearDownTestSuite()
    {
        media.stop();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        unsetenv("SDL_AUDIODRIVER");
    }
    void SetUp() override
    {
        LoopFrame::SetUp();
        media.sounds[CLICK_1] = memory_source(CLICK_1, "stereo.ogg");
        media.sounds[CLICK_2] = memory_source(CLICK_2, "mono.wav");
        // The two settings differ so that a channel's volume tells which one was applied: 70 for
        // music, 90 for sounds.
        set_value(data(TYPE_DATAGENERAL3_225), E, 70); // music
        set_value(data(TYPE_DATAGENERAL3_225), F, 90); // sound
    }
    void TearDown() override
    {
        // Playback stops before the sources are dropped below, so no channel is left playing from
        // a dropped one.
        media.stop_samples();
        for (int c = 0; c < Media::CHANNEL_COUNT; c++) {
            // A test can leave its own values here, such as the volume 0 that
            // ChannelVolumesStayBelowTheMusicSetting ends with, while
            // ChannelNumbersOutsideTheChannelsDoNothing expects 100 on every channel.
            media.channels[c].sample_id = 0;
            media.channels[c].volume = 100.0;
            media.channels[c].pan = 0.0;
            media.channels[c].frequency = 0.0;
        }
        media.drop_source(CLICK_1);
        media.drop_source(CLICK_2);
        LoopFrame::TearDown();
    }
    // Also fails the test if the script raised a dialog, so bad names and channel numbers have to
    // be handled without one.
    void call(const std::string &code)
    {
        scripts.run(code);
        EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
    }
    const Channel &channel(int n) { return media.channels[n]; }
    bool has_sound(int n) { return media.channels[n].sound != nullptr; }
    int channels_with_sound()
    {
        int n = 0;
        for (int c = 0; c < Media::CHANNEL_COUNT; c++)
            n += has_sound(c);
        return n;
    }
};

TEST_F(Sound, SamplesGoToTheirChannelsAtTheSoundOrMusicVolume)
{
    // The rows run in order and nothing stops in between, so the expected free channel depends on
    // the rows before. Scripts count channels from 1 and media.channels from 0: 32 is index 31.
    // The frequency is truncated, 22050.7 to 22050.
    const struct {
        const char *call;
        int channel;
        unsigned sample;
        double volume, pan, frequency;
    } cases[] = {
        {"KS_playsound('click_1')", 2, CLICK_1, 90, 0, 0}, // the first free from 2
        {"KS_playsound_freq('click_2', 22050.7)", 3, CLICK_2, 90, 0, 22050},
        {"KS_playsound_full('click_1', -50, 0, 30000)", 4, CLICK_1, 90, -50, 30000},
        {"KS_playsound_channel('click_2', 1)", 0, CLICK_2, 90, 0, 0},
        {"KS_playsound_channel('click_1', 32)", 31, CLICK_1, 90, 0, 0},
        {"KS_playsound_channel('click_1', 0)", 5, CLICK_1, 90, 0, 0}, // 0: a free one
        {"KS_playsound_musicvolume('click_2', 2)", 1, CLICK_2, 70, 0, 0},
    };
    int playing = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        call(c.call);
        playing++;
        ASSERT_TRUE(has_sound(c.channel));
        EXPECT_EQ(channel(c.channel).sample_id, c.sample);
        EXPECT_EQ(channel(c.channel).volume, c.volume);
        EXPECT_EQ(channel(c.channel).pan, c.pan);
        EXPECT_EQ(channel(c.channel).frequency, c.frequency);
        // One more channel in use after each row shows that no call replaced a playing sound or
        // started two.
        EXPECT_EQ(channels_with_sound(), playing);
    }

    // click_2 is on channels 3, 0 and 1 by now. Only index 0 is stopped, which takes the count
    // from 7 to 6.
    call("KS_stopsound('click_2')");
    EXPECT_FALSE(has_sound(0)) << "the first channel of that sample";
    EXPECT_TRUE(has_sound(1));
    EXPECT_EQ(channels_with_sound(), playing - 1);

    call("KS_playsound('whatever')");
    EXPECT_NE(log.text().find("invalid name: whatever"), std::string::npos);
    EXPECT_EQ(channels_with_sound(), playing - 1);
}

TEST_F(Sound, ChannelNumbersOutsideTheChannelsDoNothing)
{
    // 33 is one past the last channel. 0 is not in the list because it asks for a free channel.
    // 1e10, NaN (0/0) and the infinities do not fit an int, so they must be caught before any
    // conversion to a channel index.
    for (const char *n : {"33", "-1", "-7", "1e10", "-1e10", "100", "0/0", "math.huge",
                          "-math.huge"}) {
        SCOPED_TRACE(n);
        call(std::string("KS_playsound_channel('click_1', ") + n + ")");
        call(std::string("KS_playsound_musicvolume('click_1', ") + n + ")");
        call(std::string("KS_channelvolume(") + n + ", 5)");
        EXPECT_EQ(channels_with_sound(), 0);
    }
    for (int c = 0; c < Media::CHANNEL_COUNT; c++)
        EXPECT_EQ(channel(c).volume, 100.0);
}

TEST_F(Sound, ChannelVolumesStayBelowTheMusicSetting)
{
    // Script channel 3 is index 2. Its volume is capped at the music setting, 100 to 70,
    // truncated, 25.8 to 25, and raised to 0 when negative. Channel 0 names no channel here, so
    // the last call leaves the 0 in place.
    call("KS_playsound_channel('click_1', 3)");
    call("KS_channelvolume(3, 100)");
    EXPECT_EQ(channel(2).volume, 70.0);
    call("KS_channelvolume(3, 25.8)");
    EXPECT_EQ(channel(2).volume, 25.0);
    call("KS_channelvolume(3, -5)");
    EXPECT_EQ(channel(2).volume, 0.0);
    call("KS_channelvolume(0, 40)");
    EXPECT_EQ(channel(2).volume, 0.0);
}

TEST_F(Sound, MusicPlaysFromTheSharedOrTheWorldFolder)
{
    // theme exists only in the shared folder and lake only in the world's, so a sound that starts
    // proves which folder was used. The second argument picks it: 0 for shared, 1 for the world
    // named in string B.
    const std::string song = read_bytes(audio_fixture("music.ogg"));
    scripts.scratch.write("Data/Music/theme.ogg", song);
    scripts.scratch.write("Data/Worlds/tuvo/Music/lake.ogg", song);
    set_string(data(TYPE_DATAGENERAL_1), B, "tuvo");

    call("KS_playmusic('theme', 0, 1, 0)");
    ASSERT_TRUE(has_sound(0));
    EXPECT_EQ(channel(0).sample_id, 0xFFFFFFFFu) << "a file, not a sample";
    call("KS_playmusic('lake', 1, 2, 1)");
    ASSERT_TRUE(has_sound(1));
    call("KS_playmusic('theme', 0, 0, 0)");
    EXPECT_TRUE(has_sound(2)) << "0: the first free channel";
    EXPECT_EQ(channels_with_sound(), 3);

    // None of these may start a sound: 2 is neither folder, 40 is past the last channel, and lake
    // is not in the shared folder.
    call("KS_playmusic('theme', 2, 4, 0)");
    call("KS_playmusic('theme', 0, 40, 0)");
    call("KS_playmusic('lake', 0, 5, 0)");
    EXPECT_NE(log.text().find("Audio file does not exist: ./Data/Music/lake.ogg"),
              std::string::npos)
        << log.text();
    EXPECT_EQ(channels_with_sound(), 3);

    // This path leads to the lake.ogg written above, so the silence comes from the refusal and not
    // from a missing file.
    call("KS_playmusic('../Worlds/tuvo/Music/lake', 0, 6, 0)");
    EXPECT_FALSE(has_sound(5));
    EXPECT_NE(log.text().find("KS_playmusic: refused the name"), std::string::npos);
    // With this world name the path would be Data/Worlds/../Music/theme.ogg, which is the shared
    // theme and does exist. Only a check of the world name itself keeps channel index 5 empty.
    set_string(data(TYPE_DATAGENERAL_1), B, "..");
    call("KS_playmusic('theme', 1, 6, 0)");
    EXPECT_FALSE(has_sound(5)) << "nor a world name that leaves the worlds";
    EXPECT_EQ(channels_with_sound(), 3);
}

TEST_F(Sound, TheSoundAndMusicStatesAreKeptInLevelPlayOnly)
{
    set_groups(false, true, false);
    call("KS_sound(3); KS_musicstate(4)");
    EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), G), 3.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL2_153), N), 4.0);
    // The values 3 and 4 are still there after this switch, so the second pair of calls was
    // ignored, without a dialog.
    set_groups(false, false, true);
    call("KS_sound(5); KS_musicstate(6)");
    EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), G), 3.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL2_153), N), 4.0);
}

} // namespace
