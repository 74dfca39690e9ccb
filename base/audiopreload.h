// Music preloads: the facts of the game's music files (size, length, rate,
// channels), compiled in, so that starting music needs no file access on the
// main thread.
#ifndef QUILLRUN_AUDIOPRELOAD_H
#define QUILLRUN_AUDIOPRELOAD_H

#include <cstddef>
#include <cstdint>
#include <string>

class BaseFile;

namespace QuillrunAudio
{

struct AudioPreloadInput {
    const char *path;
    uint64_t path_length;
    uint64_t file_size;
    uint64_t total_samples; // frames x channels
    uint32_t rate;
    uint8_t channels;
};

struct AudioPreload {
    uint64_t total_samples = 0;
    uint32_t rate = 0;
    uint8_t channels = 0;
    uint64_t file_size = 0;
    // Start buffer of the init-buffer thread; never filled in this game.
    float *start_buffer = nullptr;
    uint32_t start_samples = 0;
};

enum { PRELOAD_COUNT = 20 };
extern const AudioPreloadInput preload_names[PRELOAD_COUNT];

AudioPreload *create_audio_preload(const AudioPreloadInput &row);
// Looks up a converted path; a miss is logged.
AudioPreload *get_audio_preload(const std::string &path);
// The facts of an Ogg Vorbis file from its first page and its last page.
bool setup_ogg_preload(BaseFile &file, uint64_t file_size, AudioPreload &out);

// Registers every row of the table. A file on disk whose size differs from
// its row (music other than the game's own) is measured instead.
void register_audio_preloads();
// Forgets every entry; for tests.
void clear_audio_preloads();

} // namespace QuillrunAudio

#endif
