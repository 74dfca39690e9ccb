// The music in the running game: a change of track in the menus fades both
// channels out by 3 a tick, starts the new track when the fade counter is
// at 50 and fades channel 0 back in by 3 a tick up to the player's music
// volume; the steady state follows the music volume; a missing track logs
// and plays nothing.
#include "game/gamemenus.h"

#include "media.h"

#include <filesystem>
#include <vector>

using namespace sheet;

namespace
{

class Music : public GameMenus
{
protected:
    FrameObject *general2 = nullptr, *general3 = nullptr, *general5 = nullptr;

    std::string save = ScriptFixture::save_folder() + "/tu.vo";
    void in_menus(double music_volume)
    {
        // A returning player: no first-run intro takes the music.
        std::ofstream(save, std::ios::binary) << "[tuvo]\nfirsttime=1\n";
        INI::reset_cache(ScriptFixture::save_folder() + "\\tu.vo");
        start();
        general2 = data(TYPE_DATAGENERAL2_153);
        general3 = data(TYPE_DATAGENERAL3_225);
        general5 = data(TYPE_DATAGENERAL5_348);
        set_value(data(TYPE_DATAGENERAL_1), C, 4.0);
        // Past the intro, whose track owns the channels while it runs.
        set_value(data(TYPE_DATAENDING_253), F, 0.0);
        set_value(data(TYPE_DATAENDING_253), E, 0.0);
        set_value(general3, E, music_volume);
        media.set_channel_volume(0, music_volume);
        media.set_channel_volume(1, music_volume);
    }
    double counter() { return value(general5, N); }
    void TearDown() override
    {
        GameMenus::TearDown();
        std::remove(save.c_str());
        INI::reset_cache(ScriptFixture::save_folder() + "\\tu.vo");
        media.stop_channel(0);
        media.stop_channel(1);
        media.set_channel_volume(0, 100);
        media.set_channel_volume(1, 100);
    }
};

TEST_F(Music, AMenuTrackChangeFadesOutStartsAtFiftyAndFadesIn)
{
    namespace fs = std::filesystem;
    fs::create_directories(scripts.scratch.file("Data/Music"));
    fs::copy_file(std::string(WUVOLO_BINARY_DIR) + "/sample/Data/Music/menu.ogg",
                  scripts.scratch.file("Data/Music/menu.ogg"));
    in_menus(60);
    set_string(general2, E, "level_track");
    media.stop_channel(0);
    tick();
    EXPECT_EQ(counter(), 2.0) << "started and stepped in one tick";
    EXPECT_EQ(media.get_channel_volume(0), 57.0);
    EXPECT_EQ(media.get_channel_volume(1), 57.0);
    EXPECT_EQ(string(general2, G), "menu");

    // Fading out: 3 a tick, never below 0; nothing starts before 50.
    for (int t = 3; t < 50; t++) {
        tick();
        ASSERT_EQ(counter(), double(t));
        EXPECT_EQ(media.get_channel_volume(0), std::max(0.0, 60.0 - 3.0 * (t - 1)));
        EXPECT_FALSE(media.is_channel_playing(0)) << t;
    }
    tick();
    EXPECT_EQ(counter(), -49.0) << "the switch tick";
    EXPECT_TRUE(media.is_channel_playing(0)) << "the new track at 50";
    EXPECT_EQ(media.get_channel_volume(0), 3.0);

    // Fading in: 3 a tick up to the music volume, then idle.
    std::vector<double> volumes;
    while (counter() != 0.0 && volumes.size() < 60) {
        tick();
        volumes.push_back(media.get_channel_volume(0));
    }
    ASSERT_EQ(volumes.size(), 49u);
    EXPECT_EQ(volumes[0], 6.0);
    EXPECT_EQ(volumes[18], 60.0);
    EXPECT_EQ(volumes.back(), 60.0) << "capped by the music volume";
    EXPECT_EQ(media.get_channel_volume(1), 0.0);

    // Steady state: a lower music volume holds at once, a higher climbs.
    set_value(general3, E, 40);
    tick();
    EXPECT_EQ(media.get_channel_volume(0), 40.0);
    set_value(general3, E, 50);
    tick();
    EXPECT_EQ(media.get_channel_volume(0), 43.0);
}

TEST_F(Music, AMissingTrackLogsAndPlaysNothing)
{
    in_menus(60);
    // After a level with its own music the menu track is looked up in that
    // world's folder.
    set_string(general2, H, "Data\\Worlds\\away\\Music\\");
    set_string(general2, E, "level_track");
    media.stop_channel(0);
    for (int t = 0; t < 49; t++)
        tick();
    EXPECT_EQ(counter(), -49.0);
    EXPECT_FALSE(media.is_channel_playing(0));
    EXPECT_TRUE(log.contains("Audio file does not exist: ./Data/Worlds/away/Music/menu.ogg"))
        << log.text();
    EXPECT_EQ(string(general2, G), "menu") << "the name stays, so it is not retried";
}

TEST_F(Music, WithTheMusicOffTheChannelsKeepBusyAtVolumeZero)
{
    namespace fs = std::filesystem;
    fs::create_directories(scripts.scratch.file("Data/Music"));
    fs::copy_file(std::string(WUVOLO_BINARY_DIR) + "/sample/Data/Music/tuvo.ogg",
                  scripts.scratch.file("Data/Music/tuvo.ogg"));
    in_menus(0);
    set_value(data(TYPE_DATAGENERAL_1), C, 0.0);
    media.stop_channel(0);
    media.stop_channel(1);
    tick();
    EXPECT_TRUE(media.is_channel_playing(0));
    EXPECT_EQ(media.get_channel_volume(0), 0.0);
    ticks(3);
    EXPECT_EQ(media.get_channel_volume(0), 0.0) << "the fade-up holds at 0";
}

// In the editor: music type 0 fades to the editor song, which resumes at
// the position saved while it last played and is sampled once a second;
// music type 1 swaps it for the menu track, and the level menu asks for
// the menu track too.
TEST_F(Music, TheEditorSongResumesWhereItWasAndTypeOneSwapsItForTheMenuTrack)
{
    namespace fs = std::filesystem;
    fs::create_directories(scripts.scratch.file("Data/Music"));
    for (const char *track : {"editorsong.ogg", "menu.ogg"})
        fs::copy_file(std::string(WUVOLO_BINARY_DIR) + "/sample/Data/Music/" + track,
                      scripts.scratch.file(std::string("Data/Music/") + track));
    in_menus(60);
    set_value(data(TYPE_DATAGENERAL_1), C, 5.0);
    set_value(general5, M, 0.0);
    FrameObject *song = data(TYPE_DATA3D_366);
    set_value(song, C, 700.0);
    set_string(general2, E, "menu");
    media.stop_channel(0);
    tick();
    EXPECT_EQ(counter(), 2.0);
    for (Letter l : {E, F, G})
        EXPECT_EQ(string(general2, l), "editor_hardcoded");
    while (counter() > 0.0)
        tick();
    EXPECT_EQ(counter(), -49.0);
    ASSERT_TRUE(media.is_channel_playing(0));
    // Seeks land on a sample: within a millisecond of the position.
    EXPECT_GE(media.get_channel_position(0), 699.0) << "resumed at the saved position";

    // Sampled at most once a second while no fade runs.
    while (counter() != 0.0)
        tick();
    set_value(song, C, -1.0);
    ticks(70);
    EXPECT_GE(value(song, C), 700.0);

    // Music type 1: the menu track instead, and again in the level menu.
    set_value(general5, M, 1.0);
    tick();
    EXPECT_EQ(counter(), 2.0);
    EXPECT_EQ(string(general2, G), "menu");
    while (counter() != 0.0)
        tick();
    set_string(general2, E, "other");
    menu("level");
    tick();
    EXPECT_EQ(counter(), 2.0);
    EXPECT_EQ(string(general2, E), "menu");
}

} // namespace
