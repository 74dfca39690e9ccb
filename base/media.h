// The sound interface the events use: the asset file's sounds by name or id,
// music files by path, and 32 channels with volume, pan and frequency.
#ifndef QUILLRUN_MEDIA_H
#define QUILLRUN_MEDIA_H

#include "audio.h"

#include <cstdint>
#include <string>

// A source that can make a new sound object; it keeps its sound id.
class SoundData
{
public:
    explicit SoundData(unsigned int id) : id(id) {}
    virtual ~SoundData() {}
    // Makes a sound, alive and stopped, or leaves out empty.
    virtual void load(QuillrunAudio::SoundBase *&out) = 0;

    unsigned int id;
};

// Decoded once into memory when made.
class SoundMemory : public SoundData
{
public:
    SoundMemory(unsigned int id, QuillrunAudio::AudioType type, const unsigned char *data,
                size_t size);
    void load(QuillrunAudio::SoundBase *&out) override;

    QuillrunAudio::Sample sample;
    bool decoded = false;
};

// A record left in the asset file and streamed from it.
class SoundCache : public SoundData
{
public:
    SoundCache(unsigned int id, QuillrunAudio::AudioType type, uint64_t offset,
               size_t size)
        : SoundData(id), type(type), offset(offset), size(size)
    {
    }
    void load(QuillrunAudio::SoundBase *&out) override;

    QuillrunAudio::AudioType type;
    uint64_t offset;
    size_t size;
};

// An external file, streamed.
class SoundFile : public SoundData
{
public:
    SoundFile(unsigned int id, QuillrunAudio::AudioType type, const std::string &path,
              size_t size)
        : SoundData(id), type(type), path(path), size(size)
    {
    }
    void load(QuillrunAudio::SoundBase *&out) override;

    QuillrunAudio::AudioType type;
    std::string path;
    size_t size;
};

class Channel
{
public:
    uint32_t sample_id = 0;
    uint8_t locked = 0;
    QuillrunAudio::SoundBase *sound = nullptr;
    double volume = 100.0;
    double frequency = 0.0;
    double pan = 0.0;

    void play(SoundData &source, int loops);
    // Stops the sound and hands it to the audio threads to free.
    void release();
    bool is_valid() const { return sound != nullptr && !sound->closed; }
    int get_status() const { return is_valid() ? sound->get_status() : 0; }
};

class Media
{
public:
    enum { SOUND_COUNT = 244, CHANNEL_COUNT = 32 };
    static const char *const sound_names[SOUND_COUNT];
    static int get_sound_id(const std::string &name);

    SoundData *sounds[SOUND_COUNT] = {};
    Channel channels[CHANNEL_COUNT];

    // Opens the audio device and registers the music preloads and the
    // sound bank of the asset file.
    void init();
    // Registers the asset file's sounds (part of init).
    void load_sound_bank();
    // Releases every channel's sound, then shuts the audio threads and the
    // device down.
    void stop();
    // Stops the sound of every channel; called on every frame selection.
    void stop_samples();
    // Per-tick hook of the main loop; mixing and streaming run on their own.
    void update() {}

    void play_name(const std::string &name, int channel, int volume, int pan,
                   int start_ms, int frequency);
    // A file found missing is not looked up (nor logged) again until another
    // path is asked for: music events ask for their track every tick while
    // nothing plays.
    int play(const std::string &path, int channel, int loops);
    int play_id(int id, int channel, int loops);
    void stop_name(const std::string &name);
    void add_file(unsigned int id, const std::string &path);

    int allocate_channel(int start);
    // Deletes the source of a sound id. Its sounds may still be playing
    // from its sample: their channels are stopped and the mixer is waited
    // for first.
    void drop_source(unsigned int id);

    void lock(int channel);
    void unlock(int channel);
    bool is_channel_valid(int channel) const;
    void stop_channel(int channel);
    void set_channel_volume(int channel, double volume);
    double get_channel_volume(int channel) const;
    void set_channel_pan(int channel, double pan);
    double get_channel_pan(int channel) const;
    void set_channel_frequency(int channel, double frequency);
    double get_channel_frequency(int channel) const;
    bool is_channel_playing(int channel) const;
    bool is_channel_paused(int channel) const;
    void pause_channel(int channel);
    void resume_channel(int channel);
    double get_channel_position(int channel) const;
    void set_channel_position(int channel, double ms);
    double get_channel_duration(int channel) const;

    // The first channel whose sample id is id, or -1.
    int get_sample(unsigned int id) const;
    void set_sample_volume(unsigned int id, double volume);
    void stop_sample(unsigned int id);
    bool is_sample_playing(unsigned int id) const;

    bool is_all_stopped() const;
    void pause_samples();
    void resume_samples();
    double get_main_volume() const;
    void set_main_volume(double volume) {}

private:
    bool in_range(int channel) const { return channel >= 0 && channel < CHANNEL_COUNT; }

    std::string missing_path;
};

// Gains of a pan from -100 (left) to 100 (right).
void pan_to_gains(double pan, float &left, float &right);
// Applies a playback rate in Hz to a sound; 0 restores its own rate.
void apply_frequency(QuillrunAudio::SoundBase *sound, double frequency);

extern Media media;

#endif
