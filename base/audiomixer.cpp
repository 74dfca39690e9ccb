// The mixing routines of the device callback. Nothing here locks, allocates
// or touches a file.
#include "audio.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace QuillrunAudio
{

namespace
{
// What happens at the limit: END stops the sound, UNDERRUN is counted and leaves it playing, so a
// later call resumes there, and WRAP restarts a looping sound at 0 and stops any other.
enum LimitKind { LIMIT_END, LIMIT_UNDERRUN, LIMIT_WRAP };

// Picks the position ahead at which mixing must halt. The end is tested before the fill mark and
// wins when both lie ahead; a mark behind r is ignored. With length 1000, fill 400 and end -1, r =
// 300 halts at 400 and r = 600 at 1000.
inline int64_t find_limit(int64_t r, int32_t fill, int32_t end, uint32_t length,
                          LimitKind &kind)
{
    if (r <= end) {
        kind = LIMIT_END;
        return end;
    }
    if (r <= fill) {
        kind = LIMIT_UNDERRUN;
        return fill;
    }
    kind = LIMIT_WRAP;
    return length;
}
} // namespace

// Adds to out in left and right pairs, straight from data. Positions count single samples while d
// counts floats still to write, so d = 512 takes 512 stereo samples but only 256 mono ones.
void SoundBase::mix_audio(float *out, uint32_t n)
{
    if (resample.load(std::memory_order_relaxed)) {
        mix_audio_cvt(out, n);
        return;
    }
    // A sound without samples has nothing to play or wrap to.
    if (length < channels || channels == 0 || channels > 2) {
        playing.exchange(0);
        return;
    }
    float left, right;
    get_gains(left, right);
    float volume = Listener::mixer_volume * gain.load(std::memory_order_relaxed);
    float gl = left * volume, gr = right * volume;
    int32_t fill = fill_mark.load(std::memory_order_acquire);
    int32_t end = end_mark.load(std::memory_order_acquire);
    bool looping = loop.load(std::memory_order_relaxed) != 0;
    int64_t r = read_pos.load(std::memory_order_relaxed);
    uint32_t d = n;
    while (d >= 2) {
        LimitKind kind;
        int64_t e = find_limit(r, fill, end, length, kind);
        // A position past the limit would make k negative; pulled back, it gives k = 0 and the
        // limit is handled as usual.
        if (r > e)
            r = e;
        int64_t k;
        if (channels == 2) {
            k = (r + d < e ? r + d : e) - r;
            // Keeps left and right in step: 5 samples to the limit give k = 4, and the next pass
            // finds k = 0 and steps over the fifth.
            k &= ~int64_t(1);
            const float *src = data + r;
            for (int64_t i = 0; i < k; i += 2) {
                out[0] += src[i] * gl;
                out[1] += src[i + 1] * gr;
                out += 2;
            }
            d -= uint32_t(k);
        } else {
            k = (r + d / 2 < e ? r + d / 2 : e) - r;
            const float *src = data + r;
            for (int64_t i = 0; i < k; i++) {
                float v = src[i];
                out[0] += v * gl;
                out[1] += v * gr;
                out += 2;
            }
            d -= uint32_t(2 * k);
        }
        r += k;
        advance_position(uint32_t(k));
        if (r != e) {
            if (k == 0)
                r = e; // a stray half frame before the limit
            else
                continue;
        }
        if (kind == LIMIT_UNDERRUN) {
            underruns.fetch_add(1);
            break;
        }
        if (kind == LIMIT_END || !looping) {
            playing.exchange(0);
            break;
        }
        r = 0;
    }
    read_pos.store(uint32_t(r), std::memory_order_release);
}

// The same walk at another speed. r is the current frame and fr the way to the next in 4096ths;
// each output frame blends two neighbours and advances by st, so 2048 plays at half speed. Storing
// both keeps the phase unbroken between buffers.
void SoundBase::mix_audio_cvt(float *out, uint32_t n)
{
    if (length < channels || channels == 0 || channels > 2) {
        playing.exchange(0);
        return;
    }
    float left, right;
    get_gains(left, right);
    float volume = Listener::mixer_volume * gain.load(std::memory_order_relaxed);
    float gl = left * volume, gr = right * volume;
    int32_t fill = fill_mark.load(std::memory_order_acquire);
    int32_t end = end_mark.load(std::memory_order_acquire);
    bool looping = loop.load(std::memory_order_relaxed) != 0;
    int64_t r = read_pos.load(std::memory_order_relaxed);
    int64_t st = step.load(std::memory_order_relaxed);
    // st divides the frame count below, and a step of 0 would not move on.
    if (st < 1)
        st = 1;
    int64_t fr = frac.load(std::memory_order_relaxed);
    const int64_t ch = channels;
    const int64_t chunk = MIX_BUFFER_FLOATS / ch;
    // One frame more than a chunk, for the neighbour of the last frame.
    float buffer[MIX_BUFFER_FLOATS + 2];
    uint32_t d = n;
    while (d >= 2) {
        LimitKind kind;
        int64_t e = find_limit(r, fill, end, length, kind);
        if (r > e)
            r = e;
        int64_t available = (e - r) / ch;
        if (available <= 0) {
            // Standing at the limit: nothing to interpolate.
            if (kind == LIMIT_UNDERRUN) {
                underruns.fetch_add(1);
                break;
            }
            if (kind == LIMIT_END || !looping) {
                playing.exchange(0);
                r = e;
                break;
            }
            r = 0;
            continue;
        }
        int64_t frames;
        if (available < chunk) {
            std::memcpy(buffer, data + r, size_t(available * ch) * sizeof(float));
            float *extra = buffer + available * ch;
            // What follows an end or a fill mark must not be heard, so the last frame blends
            // towards silence.
            if (kind != LIMIT_WRAP || !looping) {
                for (int64_t c = 0; c < ch; c++)
                    extra[c] = 0.0f;
            } else {
                // Interpolate across the loop point into frame 0.
                for (int64_t c = 0; c < ch; c++)
                    extra[c] = data[c];
            }
            frames = available + 1;
        } else {
            std::memcpy(buffer, data + r, size_t(chunk * ch) * sizeof(float));
            frames = chunk;
        }
        // Output frames whose two neighbours both lie in the buffer.
        int64_t q = (frames * STEP_ONE - fr + st - (STEP_ONE + 1)) / st;
        // q counts the positions fr + j * st that lie before the last buffered frame. With 5
        // frames, fr = 0, st = 2048 and STEP_ONE = 4096 it is 18431 / 2048 = 8, the positions 0 to
        // 3.5 in halves.
        if (q < 0)
            q = 0;
        if (q > int64_t(d / 2))
            q = d / 2;
        int64_t f0 = fr;
        int64_t i = 0;
        uint32_t f = uint32_t(fr);
        const float scale = 1.0f / 4096.0f;
        if (ch == 2) {
            for (int64_t j = 0; j < q; j++) {
                float t = float(f) * scale;
                const float *s = buffer + 2 * i;
                out[0] += (s[0] + (s[2] - s[0]) * t) * gl;
                out[1] += (s[1] + (s[3] - s[1]) * t) * gr;
                out += 2;
                f += uint32_t(st);
                i += f >> 12;
                f &= 4095;
            }
        } else {
            for (int64_t j = 0; j < q; j++) {
                float t = float(f) * scale;
                const float *s = buffer + i;
                float v = s[0] + (s[1] - s[0]) * t;
                out[0] += v * gl;
                out[1] += v * gr;
                out += 2;
                f += uint32_t(st);
                i += f >> 12;
                f &= 4095;
            }
        }
        d -= uint32_t(2 * q);
        int64_t advanced = f0 + q * st;
        int64_t used = advanced >> 12;
        r += used * ch;
        fr = advanced & 4095;
        advance_position(uint32_t(used * ch));
        if (r < e)
            continue;
        if (kind == LIMIT_UNDERRUN) {
            underruns.fetch_add(1);
            r = e;
            break;
        }
        if (kind == LIMIT_END || !looping) {
            playing.exchange(0);
            r = e;
            break;
        }
        // A step above one frame can overshoot the loop point, and the surplus is carried over to
        // keep time: mono r = 1001 with e = 1000 goes on at 1.
        r = e > 0 ? r % e : 0;
    }
    read_pos.store(uint32_t(r), std::memory_order_release);
    frac.store(uint32_t(fr), std::memory_order_relaxed);
}

// Seeks are applied here, so read_pos does not jump in the middle of a mix. The exchange takes a
// request once; 0 is a real target, -1 means none. Clearing frac starts playback exactly on the
// requested sample.
template <typename T> static inline void start_mix(T *sound, float *buffer, uint32_t n)
{
    int32_t request = sound->seek_request.exchange(-1);
    if (request != -1) {
        sound->read_pos.store(uint32_t(request), std::memory_order_relaxed);
        sound->frac.store(0, std::memory_order_relaxed);
    }
    sound->mix_audio(buffer, n);
}

template <typename T> static inline bool mixable(T *sound)
{
    return sound->alive.load() && sound->playing.load() && !sound->paused.load() &&
           !sound->refilling.load();
}

// Odd while a mixer call runs; each call adds two.
static std::atomic<uint32_t> mix_calls{0};

// Waits for the call running at entry, not for later ones, so a caller must make its change
// visible first. It waits for any change, not for an even count, as a new call may already have
// begun: from 7, both 8 and 9 end the wait. Inside the mixer call itself it would spin forever.
void wait_for_mixer()
{
    uint32_t at = mix_calls.load();
    if ((at & 1) == 0)
        return;
    while (mix_calls.load() == at)
        std::this_thread::yield();
}

namespace
{
// The destructor also covers the early return on pause; otherwise the count would stay odd and an
// idle mixer would look busy.
struct MixCall {
    MixCall() { mix_calls.fetch_add(1); }
    ~MixCall() { mix_calls.fetch_add(1); }
};
} // namespace

void mix_pools(float *buffer, uint32_t n)
{
    MixCall call;
    std::memset(buffer, 0, n * sizeof(float));
    if (AudioDevice::paused.load())
        return;
    Listener::mixer_volume = Listener::volume.load();

    for (int i = 0; i < POOL_SIZE; i++) {
        if (sound_pool.in_use[i].load(std::memory_order_acquire) == 0)
            continue;
        Sound *sound = sound_pool.get(i);
        if (sound->destroy_requested.exchange(0)) {
            sound_pool.release(i);
            continue;
        }
        if (mixable(sound))
            start_mix(sound, buffer, n);
    }

    bool handed_over = false;
    for (int i = 0; i < POOL_SIZE; i++) {
        if (stream_pool.in_use[i].load(std::memory_order_acquire) == 0)
            continue;
        SoundStream *stream = stream_pool.get(i);
        if (stream->destroy_requested.exchange(0)) {
            stream->destroyed.exchange(1);
            handed_over = true;
            continue;
        }
        // Set before mixable reads the flags. In the other order a thread could raise refilling
        // after the test, still see mixing at 0 and take the stream for idle.
        stream->mixing.store(1);
        if (mixable(stream))
            start_mix(stream, buffer, n);
        stream->mixing.store(0);
    }
    if (handed_over)
        AudioDevice::wake_stream_thread();

    // Clamped only after the last addition, since sums may pass 1 on the way: 0.8 + 0.7 - 0.6
    // stays 0.9, while 0.8 + 0.7 becomes 1.
    for (uint32_t i = 0; i < n; i++) {
        float v = buffer[i];
        buffer[i] = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
    }
}

} // namespace QuillrunAudio
