/*
 * Plays sounds on a fixed set of channels, from sources held in a table by id or opened from a
 * path. A play request picks or checks a channel, then Channel::play drops the channel's old
 * sound, asks the source for a new one and gives it the volume, pan and frequency stored on the
 * channel. Those settings live on the channel, so they can be set before a sound exists. Sources
 * in memory lend their sample to the sounds made from them, which is why a source may go only
 * after its channels are released.
 */
#include "media.h"

#include "audiopreload.h"
#include "platform.h"
#include "quillog.h"
#include "saturate.h"

#include <boost/unordered_map.hpp>

#include <cmath>
#include <vector>

using namespace QuillrunAudio;

Media media;

// ---- sources -----------------------------------------------------------------

SoundMemory::SoundMemory(unsigned int id, AudioType type, const unsigned char *data,
                         size_t size)
    : SoundData(id)
{
    // Decoding is finished within the constructor, because add_file passes a buffer that dies
    // right after it.
    SoundDecoder *decoder = create_decoder(data, type, size);
    if (decoder == nullptr)
        return;
    decoded = sample.load(*decoder);
    delete decoder;
}

void SoundMemory::load(SoundBase *&out)
{
    // The sound is given the address of this object's sample, so this source has to outlive it;
    // drop_source sees to that.
    out = decoded ? create_sound(&sample) : nullptr;
}

void SoundCache::load(SoundBase *&out)
{
    out = create_stream(type, offset, size);
}

void SoundFile::load(SoundBase *&out)
{
    out = create_stream(path, type, size);
}

// ---- pan and pitch -------------------------------------------------------------

static double pan_gain(double v)
{
    // The curve is exponential. For v = 0.5, 2 to the power 8.33 is about 322, and over 65535 that
    // is about 0.005. It passes 1 from v = 0.96 up, hence the upper clamp, and it never reaches 0
    // by itself, hence the exact case for silence.
    if (v < 0.0)
        v = 0.0;
    if (v > 1.0)
        v = 1.0;
    if (v == 1.0)
        return 1.0;
    if (v == 0.0)
        return 0.0;
    double g = std::pow(2.0, v * 10000.0 / 600.0) / 65535.0;
    if (g < 0.0)
        g = 0.0;
    return g > 1.0 ? 1.0 : g;
}

void pan_to_gains(double pan, float &left, float &right)
{
    // Pan runs from -100 (left) to 100 (right), and values beyond are clamped. At 0 both sides get
    // full gain; at 50 the right stays at 1 while the left falls to pan_gain(0.5), about 0.005.
    double p = pan / 100.0;
    if (p < -1.0)
        p = -1.0;
    if (p > 1.0)
        p = 1.0;
    left = float(pan_gain(1.0 - p));
    right = float(pan_gain(1.0 + p));
}

void apply_frequency(SoundBase *sound, double frequency)
{
    // The rate is the divisor below, so a sound without one keeps its pitch.
    if (sound->rate == 0)
        return;
    // Frequency 0 stands for the source's own rate, so pitch 1. Otherwise 22050 on a 44100 sound
    // gives pitch 0.5.
    float pitch = 1.0f;
    if (frequency != 0.0)
        pitch = float(double(saturate_cast<long long>(frequency)) / sound->rate);
    if (pitch == sound->pitch.load())
        return;
    sound->set_pitch(pitch);
}

// ---- channels ----------------------------------------------------------------

void Channel::release()
{
    if (sound == nullptr)
        return;
    // The sound is not deleted here: it is stopped, flagged for destruction and forgotten.
    // sample_id stays, so get_sample still finds the channel by its last source.
    sound->stop();
    sound->alive.exchange(0);
    sound->destroy_requested.exchange(1);
    sound = nullptr;
}

void Channel::play(SoundData &source, int loops)
{
    release();
    sample_id = source.id;
    source.load(sound);
    if (sound == nullptr) {
        quillog_line("Ignored play");
        return;
    }
    if (volume < 0.0)
        volume = 0.0;
    if (volume > 100.0)
        volume = 100.0;
    if (is_valid()) {
        float g = float(volume / 100.0);
        sound->gain.exchange(g < 0.0f ? 0.0f : g);
        float left, right;
        pan_to_gains(pan, left, right);
        sound->set_gains(left, right);
        if (frequency != 0.0)
            apply_frequency(sound, frequency);
    }
    // Below 1 loops without end and 1 plays once; 2 or more is logged and also plays once.
    sound->set_loop(loops < 1);
    if (loops >= 2)
        quillog_line("Invalid number of loops (", loops, ")");
    sound->play();
}

// ---- names ---------------------------------------------------------------------

int Media::get_sound_id(const std::string &name)
{
    // Built once, on the first call. emplace keeps an existing entry, so a repeated name keeps its
    // lowest id.
    static const boost::unordered_map<std::string, int> ids = [] {
        boost::unordered_map<std::string, int> m;
        for (int i = 0; i < SOUND_COUNT; i++)
            m.emplace(sound_names[i], i);
        return m;
    }();
    auto it = ids.find(name);
    return it == ids.end() ? -1 : it->second;
}

// ---- start-up and shut-down -------------------------------------------------------

void Media::stop_samples()
{
    for (Channel &c : channels)
        c.release();
}

void Media::stop()
{
    // Channels let go of their sounds before the audio they play through is closed.
    stop_samples();
    close_audio();
}

// ---- playing -----------------------------------------------------------------------

int Media::allocate_channel(int start)
{
    // The first pass wants an unlocked idle channel; a paused one does not count as idle. Failing
    // that, the second takes the first unlocked channel even if it is busy, and Channel::play then
    // cuts its sound off. Locks guard only against this automatic choice, not against a caller
    // naming the channel.
    int chosen = -1;
    for (int i = start; i < CHANNEL_COUNT && chosen < 0; i++) {
        Channel &c = channels[i];
        if (!c.locked && c.get_status() == 0)
            chosen = i;
    }
    for (int i = start; i < CHANNEL_COUNT && chosen < 0; i++)
        if (!channels[i].locked)
            chosen = i;
    if (chosen < 0)
        return -1;
    // A channel picked here starts from default settings, while one named by the caller keeps what
    // was set on it earlier.
    channels[chosen].volume = 100.0;
    channels[chosen].frequency = 0.0;
    channels[chosen].pan = 0.0;
    return chosen;
}

void Media::play_name(const std::string &name, int channel, int volume, int pan,
                      int start_ms, int frequency)
{
    int id = get_sound_id(name);
    if (id == -1) {
        quillog_line("invalid name: ", name);
        return;
    }
    if (sounds[id] == nullptr)
        return;
    if (channel == -1) {
        // Starting at 2 keeps automatic plays by name off channels 0 and 1.
        channel = allocate_channel(2);
        if (channel == -1)
            return;
    } else if (!in_range(channel)) {
        return;
    }
    Channel &c = channels[channel];
    c.release();
    // These are stored before play, which copies them to the new sound.
    c.volume = volume < 0 ? 0 : (volume > 100 ? 100 : volume);
    c.pan = pan;
    c.frequency = frequency;
    c.play(*sounds[id], 1);
    if (start_ms != 0 && c.is_valid())
        c.sound->set_playing_offset(start_ms / 1000.0);
}

int Media::play(const std::string &path, int channel, int loops)
{
    // The last path not found is remembered, so asking for it again each frame costs no file
    // lookup and no log line. Asking for another path forgets it.
    if (!missing_path.empty() && path == missing_path)
        return -1;
    missing_path.clear();
    std::string converted = convert_path(path);
    AudioPreload *preload = get_audio_preload(converted);
    size_t size = preload != nullptr ? size_t(preload->file_size)
                                     : platform_get_file_size(converted);
    if (size == 0) {
        quillog_line("Audio file does not exist: ", converted);
        missing_path = path;
        return -1;
    }
    // This id lies outside the table, so no lookup by a table id matches a sound played by path.
    SoundFile source(0xFFFFFFFFu, get_audio_type(converted), converted, size);
    if (channel == -1) {
        channel = allocate_channel(0);
        if (channel == -1)
            return -1;
    } else if (!in_range(channel)) {
        return -1;
    }
    channels[channel].play(source, loops);
    return channel;
}

int Media::play_id(int id, int channel, int loops)
{
    if (id < 0 || id >= SOUND_COUNT || sounds[id] == nullptr)
        return -1;
    if (channel == -1) {
        channel = allocate_channel(0);
        if (channel == -1)
            return -1;
    } else if (!in_range(channel)) {
        return -1;
    }
    channels[channel].play(*sounds[id], loops);
    return channel;
}

void Media::stop_name(const std::string &name)
{
    int id = get_sound_id(name);
    if (id == -1) {
        quillog_line("invalid name: ", name);
        return;
    }
    int channel = get_sample(unsigned(id));
    if (channel >= 0)
        channels[channel].release();
}

void Media::add_file(unsigned int id, const std::string &path)
{
    if (id >= SOUND_COUNT)
        return;
    std::string converted = convert_path(path);
    AudioType type = get_audio_type(converted);
    size_t size = platform_get_file_size(converted);
    drop_source(id);
    // Small files are decoded once up front and larger ones streamed at each play. A WAV of 300000
    // bytes is streamed, while another type of that size is held in memory. An empty or absent
    // file still gets a streaming entry.
    bool in_memory = type == AUDIO_WAV ? size < 209716 : size <= 524288;
    if (size > 0 && in_memory) {
        std::vector<unsigned char> data(size);
        BaseFile file(converted.c_str(), "r");
        size_t got = file.is_open() ? file.read(data.data(), size) : 0;
        sounds[id] = new SoundMemory(id, type, data.data(), got);
    } else {
        sounds[id] = new SoundFile(id, type, converted, size);
    }
}

void Media::drop_source(unsigned int id)
{
    if (id >= SOUND_COUNT || sounds[id] == nullptr)
        return;
    // The order matters: channels let go of their sounds, the mixer is waited for, and only then
    // is the source deleted, since a sound may still be reading its sample.
    for (Channel &c : channels)
        if (c.sample_id == id)
            c.release();
    wait_for_mixer();
    delete sounds[id];
    sounds[id] = nullptr;
}

// ---- channel operations ---------------------------------------------------------------

void Media::lock(int channel)
{
    if (in_range(channel))
        channels[channel].locked = 1;
}

void Media::unlock(int channel)
{
    if (in_range(channel))
        channels[channel].locked = 0;
}

bool Media::is_channel_valid(int channel) const
{
    return in_range(channel);
}

void Media::stop_channel(int channel)
{
    if (in_range(channel))
        channels[channel].release();
}

void Media::set_channel_volume(int channel, double volume)
{
    if (!in_range(channel))
        return;
    Channel &c = channels[channel];
    c.volume = volume < 0.0 ? 0.0 : (volume > 100.0 ? 100.0 : volume);
    if (c.is_valid())
        c.sound->gain.exchange(float(c.volume / 100.0));
}

double Media::get_channel_volume(int channel) const
{
    return in_range(channel) ? channels[channel].volume : 0.0;
}

void Media::set_channel_pan(int channel, double pan)
{
    if (!in_range(channel))
        return;
    Channel &c = channels[channel];
    // Stored as given; only the gains are clamped, so get_channel_pan returns the caller's value.
    c.pan = pan;
    if (c.is_valid()) {
        float left, right;
        pan_to_gains(pan, left, right);
        c.sound->set_gains(left, right);
    }
}

double Media::get_channel_pan(int channel) const
{
    return in_range(channel) ? channels[channel].pan : 0.0;
}

void Media::set_channel_frequency(int channel, double frequency)
{
    if (!in_range(channel))
        return;
    Channel &c = channels[channel];
    c.frequency = frequency;
    if (c.is_valid())
        apply_frequency(c.sound, frequency);
}

double Media::get_channel_frequency(int channel) const
{
    if (!in_range(channel))
        return 0.0;
    const Channel &c = channels[channel];
    // With no frequency set, the sound's own rate is the answer; without a sound it stays 0.
    if (c.frequency == 0.0 && c.is_valid())
        return c.sound->rate;
    return c.frequency;
}

bool Media::is_channel_playing(int channel) const
{
    // Status 0 is idle, 1 paused and 2 playing, so a paused channel counts as playing here.
    return in_range(channel) && channels[channel].get_status() != 0;
}

bool Media::is_channel_paused(int channel) const
{
    return in_range(channel) && channels[channel].get_status() == 1;
}

void Media::pause_channel(int channel)
{
    if (in_range(channel) && channels[channel].get_status() == 2)
        channels[channel].sound->paused.exchange(1);
}

void Media::resume_channel(int channel)
{
    if (in_range(channel) && channels[channel].get_status() == 1)
        channels[channel].sound->play();
}

double Media::get_channel_position(int channel) const
{
    if (!in_range(channel) || !channels[channel].is_valid())
        return 0.0;
    return channels[channel].sound->get_playing_offset() * 1000.0;
}

void Media::set_channel_position(int channel, double ms)
{
    if (in_range(channel) && channels[channel].is_valid())
        channels[channel].sound->set_playing_offset(ms / 1000.0);
}

double Media::get_channel_duration(int channel) const
{
    if (!in_range(channel) || !channels[channel].is_valid())
        return 0.0;
    const SoundBase *s = channels[channel].sound;
    if (s->rate == 0 || s->channels == 0)
        return 0.0;
    // total_samples counts every channel's samples: 882000 at 44100 Hz in stereo is 10 seconds, so
    // 10000 ms.
    return double(s->total_samples) / s->rate / s->channels * 1000.0;
}

int Media::get_sample(unsigned int id) const
{
    // Gives the lowest channel whose last source was this id, whether or not it still sounds. The
    // operations by sample id act on that channel alone.
    for (int i = 0; i < CHANNEL_COUNT; i++)
        if (channels[i].sample_id == id)
            return i;
    return -1;
}

void Media::set_sample_volume(unsigned int id, double volume)
{
    int channel = get_sample(id);
    if (channel >= 0)
        set_channel_volume(channel, volume);
}

void Media::stop_sample(unsigned int id)
{
    int channel = get_sample(id);
    if (channel >= 0)
        stop_channel(channel);
}

bool Media::is_sample_playing(unsigned int id) const
{
    int channel = get_sample(id);
    return channel >= 0 && is_channel_playing(channel);
}

bool Media::is_all_stopped() const
{
    // A paused channel is not stopped, so it makes this false.
    for (const Channel &c : channels)
        if (c.get_status() != 0)
            return false;
    return true;
}

void Media::pause_samples()
{
    for (int i = 0; i < CHANNEL_COUNT; i++)
        pause_channel(i);
}

void Media::resume_samples()
{
    // Nothing records who paused a channel, so those paused one by one before pause_samples resume
    // as well.
    for (int i = 0; i < CHANNEL_COUNT; i++)
        resume_channel(i);
}

double Media::get_main_volume() const
{
    return Listener::volume.load() * 100.0;
}
