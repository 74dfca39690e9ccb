/*
 * Creates sounds in fixed pools and feeds the streamed ones. A Sound plays straight out of a
 * Sample that load decoded in full; a SoundStream plays out of a ring of four one-second parts.
 * Starting a stream only raises flags and wakes the stream thread, where stream_pass calls
 * update_stream, which opens the source if needed, decodes through fill and only then sets
 * playing. Both sides meet in atomics: read_pos and seek_request say where the ring is being read,
 * fill_mark and end_mark where its data stops. Positions and totals count interleaved samples, not
 * frames.
 */
#include "audio.h"

#include "audiopreload.h"
#include "quillog.h"
#include "saturate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace QuillrunAudio
{

uint32_t AudioDevice::frequency = 44100;
std::atomic<uint8_t> AudioDevice::paused{0};
std::atomic<uint8_t> AudioDevice::closing{0};
Mutex AudioDevice::stream_cond_mutex;
ConditionVariable AudioDevice::stream_cond;
Mutex AudioDevice::init_buffer_mutex;

std::atomic<float> Listener::volume{1.0f};
float Listener::mixer_volume = 1.0f;

// Static storage starts out zeroed, so every in_use byte says free without a set-up call.
SoundPool<Sound> sound_pool;
SoundPool<SoundStream> stream_pool;

void AudioDevice::wake_stream_thread()
{
    stream_cond.broadcast();
}

// ---- samples -----------------------------------------------------------------

Sample::~Sample()
{
    // The buffer comes from malloc and realloc, so it must go back through free and not delete[].
    std::free(data);
}

// Replaces any earlier data. False means that the first allocation failed; a source that yields no
// samples leaves count at 0 and still returns true.
bool Sample::load(SoundDecoder &decoder)
{
    rate = decoder.rate;
    channels = decoder.channels;
    if (decoder.total_samples == 0)
        decoder.init_samples();
    uint64_t total = decoder.total_samples;
    if (total > 0xFFFFFFFFu)
        total = 0xFFFFFFFFu;
    // A corrupt header may promise far more than the data holds: grow the
    // buffer as samples really arrive instead of trusting the total.
    uint64_t capacity = total < (1u << 22) ? total : (1u << 22);
    std::free(data);
    data = nullptr;
    count = 0;
    if (capacity > 0)
        data = static_cast<float *>(std::malloc(capacity * sizeof(float)));
    if (capacity > 0 && data == nullptr)
        return false;
    enum { CHUNK = 16384 };
    int16_t buffer[CHUNK];
    uint64_t got_total = 0;
    while (got_total < total) {
        uint64_t want = total - got_total;
        if (want > CHUNK)
            want = CHUNK;
        size_t got = decoder.read(buffer, size_t(want));
        if (got == 0)
            break;
        // Doubles the buffer but never past the total. For 10,000,000 samples it goes from
        // 4,194,304 to 8,388,608 and then to 10,000,000.
        if (got_total + got > capacity) {
            uint64_t grown = capacity * 2;
            if (grown < got_total + got)
                grown = got_total + got;
            if (grown > total)
                grown = total;
            float *bigger =
                static_cast<float *>(std::realloc(data, grown * sizeof(float)));
            // A failed realloc leaves the old block intact, so the samples decoded so far are kept
            // and the sound is merely cut short.
            if (bigger == nullptr)
                break;
            data = bigger;
            capacity = grown;
        }
        for (size_t i = 0; i < got; i++)
            data[got_total + i] = buffer[i] / 32768.0f;
        got_total += got;
        if (got < want)
            break;
    }
    count = uint32_t(got_total);
    return true;
}

// ---- the common part of sounds --------------------------------------------------

static uint64_t pack_gains(float left, float right)
{
    // The bits of the floats are copied, not their values converted: left fills the low 32 bits
    // and right the high 32. get_gains must unpack them in the same order.
    uint32_t l, r;
    std::memcpy(&l, &left, 4);
    std::memcpy(&r, &right, 4);
    return uint64_t(l) | (uint64_t(r) << 32);
}

SoundBase::SoundBase() : gain_pair(pack_gains(1.0f, 1.0f)) {}

void SoundBase::set_gains(float left, float right)
{
    gain_pair.exchange(pack_gains(left, right));
}

void SoundBase::get_gains(float &left, float &right) const
{
    uint64_t v = gain_pair.load(std::memory_order_relaxed);
    uint32_t l = uint32_t(v), r = uint32_t(v >> 32);
    std::memcpy(&left, &l, 4);
    std::memcpy(&right, &r, 4);
}

// Answers 1 for paused, 2 for playing and 0 for stopped. Paused is tested first because a paused
// sound keeps its playing flag.
int SoundBase::get_status()
{
    if (paused.load())
        return 1;
    if (playing.load())
        return 2;
    return 0;
}

void SoundBase::play()
{
    paused.exchange(0);
    playing.exchange(1);
}

void SoundBase::stop()
{
    closed = 1;
    playing.exchange(0);
}

bool SoundBase::get_loop()
{
    return loop.load(std::memory_order_relaxed) != 0;
}

void SoundBase::set_loop(bool value)
{
    loop.store(value ? 1 : 0);
}

void SoundBase::set_pitch(float value)
{
    pitch.exchange(value);
    update_step();
}

// Works out how far the source moves for each output frame, in 4096ths of a source frame. A 22050
// Hz sound at pitch 1 on a 44100 Hz device has ratio 0.5 and step 2048. It depends on rate, so the
// constructors call it once rate is known.
void SoundBase::update_step()
{
    float p = pitch.load();
    float device = float(AudioDevice::frequency);
    float ratio = float(rate) * p / device;
    // An exact match needs no resampling, and step keeps its old value because the direct path is
    // chosen.
    if (float(rate) * p == device) {
        resample.store(0);
        return;
    }
    uint32_t s;
    if (ratio > 255.0f)
        s = STEP_MAX;
    else {
        // A pitch of 0 or below (a frequency of 0.5 Hz or a negative one)
        // plays at the slowest step.
        s = saturate_cast<uint32_t>(ratio * 4096.0f);
        if (s < 1)
            s = 1;
    }
    // The step is stored before the flag, so a thread that sees resample switched on also sees a
    // step that belongs to it.
    step.store(s);
    resample.store(1);
}

// Counts modulo twice the length, so that a sound that has just run out differs from one at its
// start. With 1000 samples, 990 plus 20 gives 1010: offset_seconds reports that as the end for a
// single play and as sample 10 for a loop.
void SoundBase::advance_position(uint32_t samples)
{
    if (samples == 0 || position_frozen.load(std::memory_order_relaxed))
        return;
    // An empty sound has no length to count modulo.
    uint64_t period = uint64_t(total_samples) * 2;
    if (period == 0)
        return;
    uint32_t old = position.load(std::memory_order_relaxed);
    uint32_t next;
    // A seek on another thread may replace position in between; the exchange then fails, old takes
    // the new value and the sum is redone from there.
    do {
        next = uint32_t((uint64_t(old) + samples) % period);
    } while (!position.compare_exchange_weak(old, next));
}

double SoundBase::offset_seconds(bool looping)
{
    if (total_samples == 0 || rate == 0 || channels == 0)
        return 0.0;
    uint32_t p = position.load();
    if (!looping && p >= total_samples)
        return double(total_samples) / rate / channels;
    return (frac.load() / 4096.0 + p % total_samples) / rate / channels;
}

// ---- sounds over samples -----------------------------------------------------------

Sound::Sound(Sample *sample) : sample(sample)
{
    // The samples are borrowed, so the Sample must outlive every Sound made over it.
    data = sample->data;
    length = sample->count;
    total_samples = sample->count;
    rate = sample->rate;
    channels = sample->channels;
    update_step();
}

void Sound::set_playing_offset(double seconds)
{
    // The time is cut to whole frames before the channels are multiplied in, so the position falls
    // on a left sample: 1.5 seconds of 44100 Hz stereo is frame 66150, sample 132300.
    double t = std::trunc(double(rate) * seconds);
    uint64_t p = t > 0.0 ? uint64_t(t) * channels : 0;
    if (loop.load())
        p = total_samples != 0 ? p % total_samples : 0;
    else if (p > total_samples)
        p = total_samples;
    position.exchange(uint32_t(p));
    seek_request.exchange(int32_t(p));
}

double Sound::get_playing_offset()
{
    return offset_seconds(loop.load() != 0);
}

// ---- streams -----------------------------------------------------------------------

SoundStream::SoundStream(const std::string &path, AudioType type, size_t size)
    : audio_type(type), data_size(size), path(path)
{
    // With a preload the ring is built from its numbers and decoder stays null; update_stream
    // opens the source when the stream is first started.
    AudioPreload *preload = get_audio_preload(path);
    if (preload != nullptr) {
        rate = preload->rate;
        channels = preload->channels;
        uint64_t total = preload->total_samples;
        // The decoder reads more than two channels as stereo.
        if (channels > 2) {
            // The preload counts the samples of all channels. Six channels with 600,000 samples
            // hold 100,000 frames, which makes 200,000 samples in stereo.
            total = total / channels * 2;
            channels = 2;
        }
        total_samples = uint32_t(total);
        set_up_ring();
        return;
    }
    if (!file.open(path.c_str(), "r")) {
        quillog_line("Could not load sound");
        return;
    }
    decoder = create_decoder(file, type, size);
    if (decoder != nullptr)
        set_up_from_decoder();
}

SoundStream::SoundStream(AudioType type, uint64_t offset, size_t size)
    : audio_type(type), data_size(size), asset_offset(offset)
{
    if (!open_source())
        return;
    set_up_from_decoder();
}

SoundStream::~SoundStream()
{
    // The decoder works on the member file, so it has to go first; members are destroyed only
    // after this body has run.
    delete decoder;
    delete[] data;
    delete[] convert;
}

bool SoundStream::open_source()
{
    bool opened;
    // An offset of 0 stands for a stream opened by path. The seek has to come before
    // create_decoder, since a decoder takes the current file position as the start of its data.
    if (asset_offset != 0)
        opened = file.open("./Assets.dat", "r") && file.seek(int(asset_offset), SEEK_SET);
    else
        opened = file.open(path.c_str(), "r");
    if (!opened) {
        quillog_line("Could not load sound");
        return false;
    }
    decoder = create_decoder(file, audio_type, size_t(data_size));
    return decoder != nullptr;
}

void SoundStream::set_up_from_decoder()
{
    rate = decoder->rate;
    channels = decoder->channels;
    if (decoder->total_samples == 0)
        decoder->init_samples();
    total_samples = uint32_t(decoder->total_samples);
    set_up_ring();
}

void SoundStream::set_up_ring()
{
    active.store(0);
    restart.store(0);
    seek_seconds.store(-1.0);
    // This flag concerns the ring, which is always played round. Whether the music itself repeats
    // is kept in stream_loop, which fill consults.
    loop.store(1);
    // A preload row or a decoder may carry any header's numbers; the ring
    // is sized from them, so they are checked here for every stream.
    if (!valid_format(rate, channels)) {
        quillog_line("Unsupported sound format: ", rate, " Hz, ", channels, " channels");
        return;
    }
    update_step();
    // One part holds one second. At 44100 Hz stereo that is 88,200 samples, and the ring is
    // 352,800 floats.
    uint64_t part = uint64_t(rate) * channels;
    part_size = uint32_t(part);
    length = uint32_t(4 * part);
    data = new float[length];
    convert = new int16_t[part_size];
    // Set last, so each early return leaves ok() false and make_stream discards the stream.
    ready = true;
}

int SoundStream::get_status()
{
    if (paused.load())
        return 1;
    // Between play and the first fill playing is still 0; these flags make the stream count as
    // playing during that gap.
    if (active.load() || restart.load())
        return 2;
    if (playing.load())
        return 2;
    return 0;
}

void SoundStream::play()
{
    paused.exchange(0);
    if (playing.load())
        return;
    // restart goes up before active. update_stream tests active first, so once it sees a newly
    // started stream it also finds the request to fill the ring from scratch.
    restart.exchange(1);
    active.exchange(1);
    AudioDevice::wake_stream_thread();
}

void SoundStream::stop()
{
    closed = 1;
    active.exchange(0);
    playing.exchange(0);
}

bool SoundStream::get_loop()
{
    return stream_loop != 0;
}

void SoundStream::set_loop(bool value)
{
    stream_loop = value ? 1 : 0;
}

void SoundStream::set_playing_offset(double seconds)
{
    // Old audio may still be playing from the ring, and its progress must not be added to the new
    // position; update_stream lifts the freeze after the refill. On a stream that is not active,
    // seek_seconds simply waits for play.
    position_frozen.exchange(1);
    double t = std::trunc(double(rate) * seconds);
    position.exchange(t > 0.0 ? uint32_t(uint64_t(t) * channels) : 0);
    seek_seconds.exchange(seconds);
    AudioDevice::wake_stream_thread();
}

double SoundStream::get_playing_offset()
{
    return offset_seconds(stream_loop != 0);
}

// Decodes count samples into the ring from pos on. The range must not cross the ring's end, and
// each read is limited to part_size because convert is no larger.
uint32_t SoundStream::fill(uint32_t pos, uint32_t count)
{
    uint32_t written = 0;
    // Set right after a rewind, cleared by any sample read: a looping
    // source that yields nothing even from its start has to end.
    bool rewound_empty = false;
    while (written < count) {
        uint32_t want = count - written;
        if (want > part_size)
            want = part_size;
        size_t got = decoder->read(convert, want);
        float *out = data + pos + written;
        for (size_t i = 0; i < got; i++)
            out[i] = convert[i] / 32768.0f;
        written += uint32_t(got);
        if (got > 0)
            rewound_empty = false;
        if (got < want) {
            if (stream_loop && !rewound_empty) {
                decoder->seek(0.0);
                rewound_empty = true;
                continue;
            }
            // The mark is the ring index just after the last real sample. If a fill at 88200 gets
            // only 1000 more samples, it becomes 89200. Clearing active stops further refills.
            end_mark.store(int32_t(pos + written));
            active.store(0);
            break;
        }
    }
    return written;
}

void SoundStream::refill_parts(uint32_t w, uint32_t k)
{
    uint32_t written = fill(w * part_size, k * part_size);
    // Published after the samples are in place, so the mark never covers data that is still being
    // written.
    fill_mark.store(int32_t(w * part_size + written));
    write_part = (w + k) % 4;
}

// Has two paths. Without a restart or seek it tops up the parts that have already been played;
// otherwise it rebuilds the ring from its start. True asks for another pass, since one call fills
// only a stretch that does not wrap.
bool SoundStream::update_stream()
{
    if (!active.load())
        return false;
    bool was_restart = restart.exchange(0) != 0;
    double seek = seek_seconds.exchange(-1.0);
    if (!was_restart && seek == -1.0) {
        if (!playing.load() || paused.load() || end_mark.load() != -1)
            return false;
        int32_t missed = underruns.exchange(0);
        if (missed > 0)
            quillog_line("Audio: stream underrun: ", missed);
        int32_t request = seek_request.load();
        // A pending seek request overrides read_pos. One is subtracted so that a position exactly
        // on a boundary still belongs to the part just finished: with parts of 88,200, position
        // 88200 is in part 0 and 88201 in part 1.
        uint32_t p = request != -1 ? uint32_t(request) : read_pos.load();
        uint32_t reading = ((p > 0 ? p - 1 : p) / part_size) % 4;
        if (reading == write_part)
            return false;
        // Fills up to the part being read or to the ring's end, whichever comes first. Reading
        // part 1 with write_part 2 fills parts 2 and 3; the next pass fills part 0, and then
        // write_part has caught up.
        uint32_t k = reading > write_part ? reading - write_part : 4 - write_part;
        refill_parts(write_part, k);
        return true;
    }

    if (decoder == nullptr) {
        if (!open_source()) {
            active.store(0);
            return false;
        }
        decoder->total_samples = total_samples;
    }
    // Opening the file can take a while, so a seek posted meanwhile replaces the earlier one.
    double later = seek_seconds.exchange(-1.0);
    if (later != -1.0)
        seek = later;
    if (seek != -1.0)
        decoder->seek(seek);

    refilling.exchange(1);
    // The mixer may have looked at the flag just before it was set: wait
    // until it has left this stream before the ring is rewritten.
    while (mixing.load())
        std::this_thread::yield();
    seek_request.exchange(0);
    fill_mark.store(-1);
    end_mark.store(-1);
    write_part = 0;
    // Only half the ring is filled before playback starts, which shortens the delay; the pass
    // requested by returning true fills the other half.
    uint32_t written = fill(0, 2 * part_size);
    fill_mark.store(int32_t(written));
    write_part = 2;
    refilling.exchange(0);
    playing.exchange(1);
    position_frozen.exchange(0);
    return end_mark.load() == -1;
}

// ---- pools ---------------------------------------------------------------------------

template <typename T> int SoundPool<T>::find_free()
{
    // Spins until a slot is released. Stream slots are released in stream_pass, so the thread that
    // runs it must not wait here.
    bool logged = false;
    for (;;) {
        for (int i = 0; i < POOL_SIZE; i++)
            if (in_use[i].load(std::memory_order_acquire) == 0)
                return i;
        if (!logged) {
            quillog_line("Could not allocate sound, waiting for deallocation...");
            logged = true;
        }
        std::this_thread::yield();
    }
}

// find_free is defined here and not in the header, so both pool types have to be instantiated here
// for other callers to link.
template struct SoundPool<Sound>;
template struct SoundPool<SoundStream>;

Sound *create_sound(Sample *sample)
{
    int i = sound_pool.find_free();
    Sound *sound = new (sound_pool.storage[i]) Sound(sample);
    sound_pool.publish(i);
    return sound;
}

template <typename... A> static SoundStream *make_stream(A... args)
{
    int i = stream_pool.find_free();
    SoundStream *stream = new (stream_pool.storage[i]) SoundStream(args...);
    if (!stream->ok()) {
        // Never published: no other thread has seen it.
        stream->~SoundStream();
        return nullptr;
    }
    stream_pool.publish(i);
    return stream;
}

SoundStream *create_stream(const std::string &path, AudioType type, size_t size)
{
    // The types are spelled out because deduction would make the path argument a string copy
    // instead of a reference.
    return make_stream<const std::string &, AudioType, size_t>(path, type, size);
}

SoundStream *create_stream(AudioType type, uint64_t offset, size_t size)
{
    return make_stream<AudioType, uint64_t, size_t>(type, offset, size);
}

bool stream_pass()
{
    bool again = false;
    for (int i = 0; i < POOL_SIZE; i++) {
        if (stream_pool.in_use[i].load(std::memory_order_acquire) == 0)
            continue;
        SoundStream *stream = stream_pool.get(i);
        // Destroying the stream in the loop that also services it means that update_stream cannot
        // be running on it at that moment.
        if (stream->destroyed.exchange(0)) {
            stream_pool.release(i);
            continue;
        }
        if (stream->alive.load() && stream->update_stream())
            again = true;
    }
    return again;
}

} // namespace QuillrunAudio
