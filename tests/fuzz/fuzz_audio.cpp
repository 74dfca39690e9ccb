// Fuzzes the two sound decoders: a sound decoded whole in memory (the asset
// file's sounds), a stream from a file read in chunks around seeks (music),
// and for Ogg the music preload's measuring of a file's first and last page.
#include "fuzzreaders.h"

#include "audiodecoder.h"
#include "audiopreload.h"
#include "media.h"
#include "platform.h"

using namespace QuillrunAudio;

namespace
{

bool stream(const std::string &path, AudioType type, size_t size)
{
    BaseFile file;
    if (!file.open(path.c_str(), "r"))
        return false;
    SoundDecoder *decoder = create_decoder(file, type, size);
    if (decoder == nullptr)
        return false;
    // What a stream does when it starts, then a seek by a script and the
    // loop back to the start.
    if (decoder->total_samples == 0)
        decoder->init_samples();
    int16_t buffer[4096];
    decoder->read(buffer, 4096);
    decoder->seek(0.25);
    decoder->read(buffer, 4096);
    decoder->seek_samples(0);
    decoder->read(buffer, 4096);
    const bool valid = decoder->valid;
    delete decoder;
    return valid;
}

bool sound(AudioType type, const char *name, const uint8_t *data, size_t size)
{
    SoundMemory memory(0, type, data, size);
    const std::string path = fuzz_file(name, data, size);
    const bool streamed = stream(path, type, size);
    return memory.decoded && streamed;
}

} // namespace

bool fuzz_ogg(const uint8_t *data, size_t size)
{
    const bool accepted = sound(AUDIO_OGG, "music.ogg", data, size);
    BaseFile file;
    if (file.open(fuzz_file("music.ogg", data, size).c_str(), "r")) {
        AudioPreload measured;
        setup_ogg_preload(file, size, measured);
    }
    return accepted;
}

bool fuzz_wav(const uint8_t *data, size_t size)
{
    return sound(AUDIO_WAV, "sound.wav", data, size);
}
