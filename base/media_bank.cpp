// Start-up of the sound system: the device, the music preloads and the sound
// bank of the asset file.
#include "media.h"

#include "assetfile.h"
#include "audiopreload.h"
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
        delete sounds[id];
        sounds[id] = nullptr;
        fp.set_item(id, AssetFile::SOUND_DATA);
        unsigned char head[4];
        if (fp.read(head, 4) != 4)
            continue;
        uint32_t type =
            head[0] | (head[1] << 8) | (head[2] << 16) | (uint32_t(head[3]) << 24);
        if (type == 0)
            continue;
        if (fp.read(head, 4) != 4)
            continue;
        uint32_t size =
            head[0] | (head[1] << 8) | (head[2] << 16) | (uint32_t(head[3]) << 24);
        bool in_memory = type == AUDIO_WAV ? size < 209716 : size <= 524288;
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
