// Checks of the Vorbis comment and setup header packets against the bounds
// of the Vorbis I format, made before the decoder, which trusts them, ever
// sees them. Each answers an empty string for a sound packet, else what is
// wrong with it, for the log.
#ifndef QUILLRUN_VORBISHEADER_H
#define QUILLRUN_VORBISHEADER_H

#include <cstddef>
#include <string>

namespace QuillrunAudio
{

// The whole comment packet, type byte and "vorbis" included.
std::string check_vorbis_comment(const unsigned char *packet, size_t size);
// The whole setup packet, type byte and "vorbis" included; channels from the
// identification header.
std::string check_vorbis_setup(const unsigned char *packet, size_t size, unsigned channels);

} // namespace QuillrunAudio

#endif
