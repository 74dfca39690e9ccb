// The audio engine: sound objects in two fixed pools, the mixer that adds
// them into the device's buffer, and the stream refill. Three threads meet
// here (main, the device callback, the stream thread); every value one of
// them writes while another reads it is atomic, and mixing takes no lock.
#ifndef QUILLRUN_AUDIO_H
#define QUILLRUN_AUDIO_H

#include "audiodecoder.h"
#include "mutex.h"
#include "platform.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace QuillrunAudio
{

struct AudioPreload;

struct AudioDevice {
    // 44,100 until the device opens, then the rate granted. Written once
    // before any sound exists.
    static uint32_t frequency;
    static std::atomic<uint8_t> paused;
    static std::atomic<uint8_t> closing;
    static Mutex stream_cond_mutex;
    static ConditionVariable stream_cond;
    static Mutex init_buffer_mutex;

    static int _stream_update(void *argument);
    // Wakes the stream thread.
    static void wake_stream_thread();
};

struct Listener {
    static std::atomic<float> volume;
    static float mixer_volume;
};

// A whole sound decoded into memory, shared by every Sound playing it.
struct Sample {
    float *data = nullptr;
    uint32_t count = 0; // interleaved samples
    uint32_t rate = 0;
    uint32_t channels = 0;

    Sample() {}
    ~Sample();
    Sample(const Sample &) = delete;
    Sample &operator=(const Sample &) = delete;

    // Decodes all of the decoder's data; false when nothing could be read.
    bool load(SoundDecoder &decoder);
};

// Fixed-point scale of the resampler: 4,096 = one source frame.
enum { STEP_ONE = 4096, STEP_MAX = 255 * 4096, MIX_BUFFER_FLOATS = 4096 };

class SoundBase
{
public:
    std::atomic<uint8_t> alive{0};
    std::atomic<uint8_t> loop{0};
    uint8_t stream_loop = 0;
    std::atomic<uint8_t> playing{0};
    std::atomic<uint8_t> paused{0};
    std::atomic<uint8_t> destroy_requested{0};
    std::atomic<uint8_t> destroyed{0};
    std::atomic<uint8_t> resample{0};
    std::atomic<uint8_t> refilling{0};
    uint8_t closed = 0;
    // Left and right pan gains as one value, so both change together.
    std::atomic<uint64_t> gain_pair;
    std::atomic<float> gain{1.0f};
    std::atomic<float> pitch{1.0f};
    uint32_t channels = 0;
    std::atomic<uint32_t> step{STEP_ONE};
    std::atomic<uint32_t> frac{0};
    uint32_t rate = 0;
    std::atomic<uint32_t> position{0};
    std::atomic<uint32_t> position_frozen{0};
    std::atomic<int32_t> underruns{0};
    float *data = nullptr;
    std::atomic<int32_t> seek_request{-1};
    std::atomic<uint32_t> read_pos{0};
    uint32_t length = 0;
    std::atomic<int32_t> fill_mark{-1};
    std::atomic<int32_t> end_mark{-1};
    uint32_t total_samples = 0;
    // Set by the mixer while it reads this sound; a stream rewinding its
    // ring waits for it to drop.
    std::atomic<uint8_t> mixing{0};

    SoundBase();
    virtual int get_status();
    virtual void play();
    virtual void stop();
    virtual bool get_loop();
    virtual void set_loop(bool value);
    virtual void set_playing_offset(double seconds) = 0;
    virtual double get_playing_offset() = 0;
    virtual ~SoundBase() {}

    void set_gains(float left, float right);
    void get_gains(float &left, float &right) const;
    // Stores the pitch and decides between the direct and the resampling
    // mixer for it.
    void set_pitch(float value);
    void update_step();

    // Adds up to n output floats (two per frame) into out.
    void mix_audio(float *out, uint32_t n);
    void mix_audio_cvt(float *out, uint32_t n);

protected:
    void advance_position(uint32_t samples);
    double offset_seconds(bool looping);
};

class Sound : public SoundBase
{
public:
    explicit Sound(Sample *sample);
    void set_playing_offset(double seconds) override;
    double get_playing_offset() override;

    Sample *sample;
};

class SoundStream : public SoundBase
{
public:
    // Over a music path; a preload spares opening the file now.
    SoundStream(const std::string &path, AudioType type, size_t size);
    // Over a record of the asset file at an absolute offset.
    SoundStream(AudioType type, uint64_t offset, size_t size);
    ~SoundStream() override;

    // False when no decoder could be made: such a stream never plays.
    bool ok() const { return ready; }

    int get_status() override;
    void play() override;
    void stop() override;
    bool get_loop() override;
    void set_loop(bool value) override;
    void set_playing_offset(double seconds) override;
    double get_playing_offset() override;

    // One service step of the stream thread; true to be served again at once.
    bool update_stream();

    BaseFile file;
    SoundDecoder *decoder = nullptr;
    std::atomic<uint8_t> active{0};
    std::atomic<uint8_t> restart{0};
    std::atomic<double> seek_seconds{-1.0};
    uint32_t write_part = 0;
    uint32_t part_size = 0;
    AudioType audio_type = AUDIO_NONE;
    uint64_t data_size = 0;
    std::string path;
    uint64_t asset_offset = 0;

private:
    void set_up_from_decoder();
    void set_up_ring();
    bool open_source();
    uint32_t fill(uint32_t pos, uint32_t count);
    void refill_parts(uint32_t w, uint32_t k);

    bool ready = false;
    int16_t *convert = nullptr;
};

enum { POOL_SIZE = 256 };

// Both pools: fixed storage, objects built and destroyed in place. The main
// thread builds an object and then sets its in-use byte; the thread that
// destroys it clears the byte.
template <typename T> struct SoundPool {
    alignas(T) unsigned char storage[POOL_SIZE][sizeof(T)];
    std::atomic<uint8_t> in_use[POOL_SIZE];

    T *get(int i) { return reinterpret_cast<T *>(storage[i]); }
    // The first free slot, waiting (busy) while all are taken.
    int find_free();
    void publish(int i)
    {
        get(i)->alive.exchange(1);
        in_use[i].exchange(1);
    }
    void release(int i)
    {
        get(i)->~T();
        in_use[i].store(0, std::memory_order_release);
    }
};

extern SoundPool<Sound> sound_pool;
extern SoundPool<SoundStream> stream_pool;

// Makes a sound over a sample or a stream, alive and stopped; none when the
// stream's source cannot be decoded.
Sound *create_sound(Sample *sample);
SoundStream *create_stream(const std::string &path, AudioType type, size_t size);
SoundStream *create_stream(AudioType type, uint64_t offset, size_t size);

// The callback's work: mixes every playing sound of both pools into buffer
// (n floats, left and right interleaved) and hands released objects on.
void mix_pools(float *buffer, uint32_t n);

// Returns once no mixer call that began before it is still running. A
// sound whose alive flag was cleared before is then read by no mixer.
void wait_for_mixer();

// The service pass of the stream thread over its pool; true when a stream
// wants another pass at once.
bool stream_pass();

// Device control (the device module).
void open_audio();
void close_audio();
void pause_audio();
void resume_audio();
void audio_callback(void *userdata, unsigned char *buffer, int length);

} // namespace QuillrunAudio

#endif
