/*
 * Keeps the sample count, rate, channel count and file size of music files in a map keyed by
 * converted path, so a lookup needs no file access. Registration enters the built-in rows, then
 * measures a file whose size differs from its row and replaces the entry if that succeeds.
 * Measuring reads the first page and the last 64 KiB without decoding. Pointers handed out lead
 * into the map and hold until it is cleared.
 */
#include "audiopreload.h"

#include "audiodecoder.h"
#include "platform.h"
#include "quillog.h"

#include <boost/unordered_map.hpp>

#include <cstring>
#include <vector>

namespace QuillrunAudio
{

// sizeof less the closing zero is the length, which holds for string literals but not for
// pointers.
#define PRELOAD_ROW(path, size, samples, rate, channels)                                 \
    {                                                                                    \
        path, sizeof(path) - 1, size, samples, rate, channels                            \
    }

// The game's own music files.
const AudioPreloadInput preload_names[PRELOAD_COUNT] = {
    PRELOAD_ROW(".\\Data\\Music\\tuvo.ogg", 2323765, 10160640, 44100, 2),
    PRELOAD_ROW(".\\Data\\Music\\burn.ogg", 2303549, 9172800, 44100, 2),
    PRELOAD_ROW(".\\Data\\Music\\cave.ogg", 3615042, 16462354, 44100, 2),
    PRELOAD_ROW(".\\Data\\Music\\crystal.ogg", 2882333, 10045440, 48000, 2),
    PRELOAD_ROW(".\\Data\\Music\\editor.ogg", 1943577, 6635520, 48000, 2),
    PRELOAD_ROW(".\\Data\\Music\\editorsong.ogg", 5255492, 29258496, 48000, 2),
    PRELOAD_ROW(".\\Data\\Music\\ending.ogg", 2801804, 12844470, 44100, 2),
    PRELOAD_ROW(".\\Data\\Music\\factory.ogg", 2499852, 10160640, 44100, 2),
    PRELOAD_ROW(".\\Data\\Music\\float.ogg", 2186972, 10303170, 44100, 2),
    PRELOAD_ROW(".\\Data\\Music\\forest.ogg", 2078063, 9877100, 44100, 2),
    PRELOAD_ROW(".\\Data\\Music\\garden.ogg", 3187132, 14504314, 44100, 2),
    PRELOAD_ROW(".\\Data\\Music\\map.ogg", 1567839, 7451136, 44100, 2),
    PRELOAD_ROW(".\\Data\\Music\\menu.ogg", 1992973, 9483264, 44100, 2),
    PRELOAD_ROW(".\\Data\\Music\\mountain.ogg", 2833092, 12689962, 44100, 2),
    PRELOAD_ROW(".\\Data\\Music\\noise.ogg", 160619, 677376, 44100, 2),
    PRELOAD_ROW(".\\Data\\Music\\nothing.ogg", 4078, 44982, 44100, 1),
    PRELOAD_ROW(".\\Data\\Music\\rain.ogg", 3101359, 16004736, 48000, 2),
    PRELOAD_ROW(".\\Data\\Music\\ruin.ogg", 2715767, 11775054, 44100, 2),
    PRELOAD_ROW(".\\Data\\Music\\space.ogg", 2709468, 12702720, 48000, 2),
    PRELOAD_ROW(".\\Data\\Music\\stars.ogg", 3659809, 16186488, 44100, 2),
};

#undef PRELOAD_ROW

static boost::unordered_map<std::string, AudioPreload> audio_preloads;

AudioPreload *create_audio_preload(const AudioPreloadInput &row)
{
    std::string key = convert_path(std::string(row.path, size_t(row.path_length)));
    AudioPreload &entry = audio_preloads[key];
    entry.total_samples = row.total_samples;
    entry.rate = row.rate;
    entry.channels = row.channels;
    entry.file_size = row.file_size;
    return &entry;
}

// The path must already be in the form convert_path gives, as the keys are. find is used because
// [] would add an empty entry on a miss.
AudioPreload *get_audio_preload(const std::string &path)
{
    auto it = audio_preloads.find(path);
    if (it == audio_preloads.end()) {
        quillog_line("No preloads for ", path);
        return nullptr;
    }
    return &it->second;
}

// Little-endian on any host and at any alignment: the hex bytes 44 AC 00 00 give 44100.
static uint32_t get_u32(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
           (uint32_t(p[3]) << 24);
}

// The file must stand at its start; out is written only on success.
bool setup_ogg_preload(BaseFile &file, uint64_t file_size, AudioPreload &out)
{
    unsigned char head[312];
    size_t got = file.read(head, sizeof(head));
    if (got < 57 || std::memcmp(head, "OggS", 4) != 0)
        return false;
    // The page header is 27 bytes plus one per segment, counted in byte 26. One segment puts the
    // packet at 28, the channels at 39 and the rate at 40; the maximum of 255 needs 282 + 16 = 298
    // bytes, which head can hold.
    size_t packet = 27 + head[26];
    if (packet + 16 > got)
        return false;
    uint8_t channels = head[packet + 11];
    uint32_t rate = get_u32(head + packet + 12);
    // More than two channels are read as stereo.
    if (!valid_format(rate, channels > 2 ? 2 : channels))
        return false;

    // An Ogg page has at most 65307 bytes, so a last page that ends the file lies whole in this
    // window.
    const size_t window = 65536;
    if (file_size > window)
        file.seek(int(file_size - window), SEEK_SET);
    else
        file.seek(0, SEEK_SET);
    std::vector<unsigned char> tail(window);
    size_t n = file.read(tail.data(), window);
    if (n < 27)
        return false;
    // Runs backwards to meet the last page first. The check above keeps n - 27 from wrapping, and
    // i = 0 is still tested.
    for (size_t i = n - 27 + 1; i-- > 0;) {
        const unsigned char *page = tail.data() + i;
        if (std::memcmp(page, "OggS", 4) == 0 && page[4] == 0 && (page[5] & 0x4) != 0) {
            // The closing page's granule position counts frames: 5080320 in stereo gives 10160640
            // samples.
            out.total_samples = uint64_t(channels) * get_u32(page + 6);
            out.rate = rate;
            out.channels = channels;
            out.file_size = file_size;
            return true;
        }
    }
    return false;
}

void register_audio_preloads()
{
    for (const AudioPreloadInput &row : preload_names) {
        AudioPreload *entry = create_audio_preload(row);
        std::string path = convert_path(row.path);
        size_t size = platform_get_file_size(path);
        // With no size, or the expected one, the built-in row stands.
        if (size == 0 || size == row.file_size)
            continue;
        BaseFile file;
        if (!file.open(path.c_str(), "r"))
            continue;
        AudioPreload measured;
        if (setup_ogg_preload(file, size, measured))
            *entry = measured;
    }
}

void clear_audio_preloads()
{
    audio_preloads.clear();
}

} // namespace QuillrunAudio
