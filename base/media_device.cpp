// The SDL audio device and the stream thread.
#include "audio.h"

#include "platform.h"
#include "quillog.h"

#include <SDL.h>

#include <cstdlib>

namespace QuillrunAudio
{

// Zero means no device is open; the stream loop, pausing and closing check for it before they
// touch the device.
static SDL_AudioDeviceID dev = 0;
static SDL_Thread *stream_thread = nullptr;
// Belongs to the preloads' start buffers, which this game never fills.
static SDL_Thread *init_buffer_thread = nullptr;

// Logs the text and shows the same dialog for each failure, then ends the process, so code after a
// call can count on the step having worked.
[[noreturn]] static void fatal(const char *text)
{
    _quillog::log(text);
    platform_show_dialog(
        "Audio error",
        "Could not open audio device. Ensure that at least 1 audio device "
        "is enabled.",
        DIALOG_OK);
    std::exit(1);
}

// The length comes in bytes and mix_pools takes a count of floats: 1024 stereo frames are 8192
// bytes, so 2048 floats.
void audio_callback(void *userdata, unsigned char *buffer, int length)
{
    mix_pools(reinterpret_cast<float *>(buffer), uint32_t(length) / 4);
}

static void sdl_audio_callback(void *userdata, Uint8 *buffer, int length)
{
    audio_callback(userdata, buffer, length);
}

// Runs until closing is set. While the device is paused it polls every 100 ms and streams nothing;
// otherwise it repeats stream_pass until that returns false, then sleeps on the condition. The 100
// ms limit on the wait means a missed wake delays streaming rather than halting it.
int AudioDevice::_stream_update(void *argument)
{
    while (!closing.load()) {
        if (dev != 0 && SDL_GetAudioDeviceStatus(dev) == SDL_AUDIO_PAUSED) {
            SDL_Delay(100);
            continue;
        }
        while (!closing.load() && stream_pass()) {
        }
        stream_cond_mutex.lock();
        stream_cond.wait(stream_cond_mutex, 100);
        stream_cond_mutex.unlock();
    }
    return 1;
}

static int stream_thread_main(void *argument)
{
    return AudioDevice::_stream_update(argument);
}

void open_audio()
{
    Listener::volume.store(1.0f);
    quillog_line("Opening audio device");
    // Cleared before the thread starts, since a value left by close_audio would end the new thread
    // at once.
    AudioDevice::closing.store(0);

    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = 44100;
    want.format = AUDIO_F32;
    want.channels = 2;
    want.samples = 1024;
    want.callback = sdl_audio_callback;
    want.userdata = nullptr;

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        fatal("SDL_InitSubSystem\n");
    // Only rate and buffer size may differ from the request. Format and channel count may not, so
    // SDL converts where needed and the callback can rely on stereo floats.
    const int allowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
    dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed);
    if (dev == 0) {
        quillog_line("SDL_OpenAudioDevice failed: ", SDL_GetError());
        quillog_line("Defaulting to dummy device");
        if (SDL_AudioInit("dummy") != 0)
            fatal("SDL_AudioInit dummy\n");
        dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed);
        if (dev == 0)
            fatal("SDL_OpenAudioDevice\n");
    }
    quillog_line("Audio: ", SDL_GetCurrentAudioDriver(), " ", have.freq, " ",
                 int(have.format), " ", int(have.channels), " ", int(have.samples));
    // Taken from have, not want, because the device may have chosen another rate.
    AudioDevice::frequency = uint32_t(have.freq);
    // SDL opens a device paused; this starts the callbacks.
    SDL_PauseAudioDevice(dev, 0);
    stream_thread = SDL_CreateThread(stream_thread_main, "QuillrunThread", nullptr);
    // A process that ends without stopping the sound (a test, an early exit)
    // must not leave the stream thread on the condition's lock while the
    // statics that hold it are torn down.
    static bool exit_hook = false;
    if (!exit_hook) {
        exit_hook = true;
        std::atexit(close_audio);
    }
}

// The order matters: the flag is set before the wake so the thread sees it, and the thread is
// joined before the device it queries is closed. Handles are reset, so a second call, such as the
// one at exit, finds nothing left to close.
void close_audio()
{
    AudioDevice::closing.store(1);
    AudioDevice::wake_stream_thread();
    if (stream_thread != nullptr) {
        SDL_WaitThread(stream_thread, nullptr);
        stream_thread = nullptr;
    }
    if (init_buffer_thread != nullptr) {
        SDL_WaitThread(init_buffer_thread, nullptr);
        init_buffer_thread = nullptr;
    }
    if (dev != 0) {
        SDL_CloseAudioDevice(dev);
        dev = 0;
    }
}

void pause_audio()
{
    AudioDevice::paused.store(1);
    if (dev != 0)
        SDL_PauseAudioDevice(dev, 1);
}

void resume_audio()
{
    AudioDevice::paused.store(0);
    if (dev != 0)
        SDL_PauseAudioDevice(dev, 0);
}

} // namespace QuillrunAudio
