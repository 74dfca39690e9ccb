// Start-up of the sound system: the device, the music preloads and the sound
// bank of the asset file.
#include "media.h"

#include "assetfile.h"
#include "audiopreload.h"
#include "datastream.h"
#include "platform.h"
#include "quillog.h"

#include <vector>

using namespace QuillrunAudio;

void Media::init()
{
    open_audio();
    double start = platform_get_time();
    register_audio_preloads();
    quillog_line("Preload audio took ", platform_get_time() - start);
    load_sound_bank();
}

void Media::load_sound_bank()
{
    double start = platform_get_time();
    AssetFile fp;
    fp.open();
    std::vector<unsigned char> buffer;
    for (unsigned int id = 0; id < SOUND_COUNT; id++) {
        drop_source(id);
        fp.set_item(id, AssetFile::SOUND_DATA);
        FileStream in(fp);
        if (in.bytes_left() < 8)
            continue;
        uint32_t type = in.read_uint32();
        if (type == 0)
            continue;
        // The size decides memory or stream as written; what is read or
        // streamed is at most what the file holds.
        uint32_t stored = 0;
        uint32_t size = in.read_length(&stored);
        if (size != stored)
            quillog_line("Sound ", id, ": ", stored, " bytes claimed, ", size, " left");
        bool in_memory = type == AUDIO_WAV ? stored < 209716 : stored <= 524288;
        if (in_memory) {
            buffer.resize(size);
            size_t got = size > 0 ? fp.read(buffer.data(), size) : 0;
            sounds[id] = new SoundMemory(id, AudioType(type), buffer.data(), got);
        } else {
            long offset = fp.tell();
            sounds[id] = new SoundCache(id, AudioType(type),
                                        uint64_t(offset < 0 ? 0 : offset), size);
        }
    }
    quillog_line("Sound bank took ", platform_get_time() - start);
}
