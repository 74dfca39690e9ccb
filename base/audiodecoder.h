// Decoders of the two sound formats: RIFF WAVE with 16-bit PCM and Ogg
// Vorbis. A decoder reads the size bytes that start where its file handle
// stands when it is made (or a memory range) and delivers interleaved 16-bit
// samples.
#ifndef QUILLRUN_AUDIODECODER_H
#define QUILLRUN_AUDIODECODER_H

#include <cstddef>
#include <cstdint>
#include <string>

class BaseFile;

namespace QuillrunAudio
{

// The numbers are also those of the asset file's sound records.
enum AudioType { AUDIO_NONE = 0, AUDIO_WAV = 1, AUDIO_OGG = 2 };

// By the extension ".wav" or ".ogg", in any letter case.
AudioType get_audio_type(const std::string &path);

// The formats the engine plays. Rings, sample buffers and the resampler are
// sized from the rate and the channel count, so every decoder, preload and
// stream trusts nothing else: 1 to 384,000 Hz, mono or stereo.
enum { MAX_SAMPLE_RATE = 384000 };
bool valid_sample_rate(uint64_t rate);
bool valid_format(uint64_t rate, unsigned channels);

class SoundDecoder
{
public:
    uint64_t total_samples = 0; // frames x channels; 0 = not known yet
    uint32_t rate = 0;
    uint8_t channels = 0;
    bool valid = false;

    // Up to n interleaved samples; fewer only at the end of the data.
    virtual size_t read(int16_t *buffer, size_t n) = 0;
    virtual void seek(double seconds) = 0;
    // n counts interleaved samples.
    virtual void seek_samples(uint64_t n) = 0;
    virtual ~SoundDecoder() {}
    virtual void init_samples() {}
};

// Type 1 makes a WAV decoder, type 2 an Ogg decoder; a decoder that did not
// accept its data is logged and none is answered, as for any other type.
SoundDecoder *create_decoder(BaseFile &file, AudioType type, size_t size);
SoundDecoder *create_decoder(const unsigned char *data, AudioType type, size_t size);

} // namespace QuillrunAudio

#endif
