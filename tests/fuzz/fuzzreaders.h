// The readers of outside data as the fuzz targets drive them: one entry per
// reader, given the bytes of one file, answering whether the reader took
// them. The fuzz targets (fuzzmain.cpp, tools/fuzz.sh) and the replay of
// their findings in the normal suite (test_fuzz_replay.cpp) call the same
// entries, so a fixture replays exactly what the fuzzer ran.
#ifndef WUVOLO_TEST_FUZZREADERS_H
#define WUVOLO_TEST_FUZZREADERS_H

#include <cstddef>
#include <cstdint>
#include <string>

// The TrueType font of the texts: the load check, then glyph lookup,
// metrics and rasterising of a few code points at several sizes.
bool fuzz_font(const uint8_t *data, size_t size);
// A picture loaded as a script's sprite: header check, decode, key colour,
// collision mask.
bool fuzz_png(const uint8_t *data, size_t size);
// A sound decoded whole in memory and streamed from a file with seeks;
// Ogg also through the music preload's measuring.
bool fuzz_ogg(const uint8_t *data, size_t size);
bool fuzz_wav(const uint8_t *data, size_t size);
// A level's tile map file (.l).
bool fuzz_map(const uint8_t *data, size_t size);
// A level's data file (.ld, INI text), read back item by item.
bool fuzz_level(const uint8_t *data, size_t size);

// The path of a file holding the bytes, in a folder of this process's own
// that is removed at exit; the same name is overwritten on the next call.
std::string fuzz_file(const char *name, const uint8_t *data, size_t size);

#endif
