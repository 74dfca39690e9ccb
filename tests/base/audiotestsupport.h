// Helpers of the audio tests: fixture paths and hand-made samples.
#ifndef WUVOLO_AUDIOTESTSUPPORT_H
#define WUVOLO_AUDIOTESTSUPPORT_H

#include "audio.h"

#include <string>
#include <vector>

std::string audio_fixture(const std::string &name);
std::string read_bytes(const std::string &path);
// A sound source decoded from a fixture file, as the sound bank makes them.
class SoundMemory;
SoundMemory *memory_source(unsigned id, const std::string &file);

// A sample over the given interleaved values.
void fill_sample(QuillrunAudio::Sample &sample, const std::vector<float> &values,
                 uint32_t rate, uint32_t channels);
// Releases every object of both pools as a channel would and lets one mixer
// call and one stream pass free them.
void drain_pools();
#endif
