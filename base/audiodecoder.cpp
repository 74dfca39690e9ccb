/*
 * Turns Ogg Vorbis and 16-bit WAV data, from a file section or from memory, into interleaved
 * 16-bit samples. create_decoder picks a class by type, the constructor parses the headers, and
 * checked deletes a decoder that did not become valid. Ogg headers are walked once by
 * check_ogg_headers and then again by stb_vorbis from the same starting point. WAV decoding is
 * shared in WavDecoderBase, which sees its bytes only through a ByteSource. read and total_samples
 * count samples over all channels, while stb_vorbis counts frames, so the Ogg class converts
 * between them.
 */
#include "audiodecoder.h"

#include "platform.h"
#include "quillog.h"
#include "saturate.h"
#include "vorbisheader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// libstb carries the implementation; this is only its interface.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace QuillrunAudio
{

static char lower_ascii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Judges by the last four characters alone, ignoring case, so "theme.OGG" is Ogg. The contents are
// not looked at; a wrong extension shows up later as a header error.
AudioType get_audio_type(const std::string &path)
{
    if (path.size() < 4)
        return AUDIO_NONE;
    const char *ext = path.c_str() + path.size() - 4;
    if (ext[0] != '.')
        return AUDIO_NONE;
    char a = lower_ascii(ext[1]), b = lower_ascii(ext[2]), c = lower_ascii(ext[3]);
    if (a == 'w' && b == 'a' && c == 'v')
        return AUDIO_WAV;
    if (a == 'o' && b == 'g' && c == 'g')
        return AUDIO_OGG;
    return AUDIO_NONE;
}

bool valid_sample_rate(uint64_t rate)
{
    return rate >= 1 && rate <= MAX_SAMPLE_RATE;
}

// Stream rings are sized from these two numbers, so a zero or an oversized rate has to be stopped
// before that.
bool valid_format(uint64_t rate, unsigned channels)
{
    return valid_sample_rate(rate) && (channels == 1 || channels == 2);
}

// ---- Ogg Vorbis ------------------------------------------------------------

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected,
// starting at 0, over the page with its checksum field read as zeros.
static uint32_t ogg_crc_update(uint32_t crc, const unsigned char *p, size_t n)
{
    // Built on the first call. Entry i is the checksum of the single byte i: for 1 the bit reaches
    // the top after seven shifts and the eighth turns it into 0x04C11DB7.
    static const struct Table {
        uint32_t v[256];
        Table()
        {
            for (uint32_t i = 0; i < 256; i++) {
                uint32_t r = i << 24;
                for (int k = 0; k < 8; k++)
                    r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
                v[i] = r;
            }
        }
    } table;
    // The top byte of the running value, combined with the next input byte, selects the entry.
    // Since crc is passed in, a page can be fed in several pieces.
    for (size_t i = 0; i < n; i++)
        crc = (crc << 8) ^ table.v[((crc >> 24) ^ p[i]) & 0xFF];
    return crc;
}

static uint32_t ogg_page_crc(const unsigned char *page, size_t size)
{
    static const unsigned char zeros[4] = {0, 0, 0, 0};
    // A page has at least 27 header bytes; the test also keeps size - 26 from wrapping round.
    if (size < 27)
        return 0;
    // The checksum occupies bytes 22 to 25, so those four are replaced by zeros and the sum
    // continues at byte 26.
    uint32_t crc = ogg_crc_update(0, page, 22);
    crc = ogg_crc_update(crc, zeros, 4);
    return ogg_crc_update(crc, page + 26, size - 26);
}

namespace
{

// What the header check reads: the stream's bytes from its start.
struct OggBytes {
    // Lets one header check serve files and memory. A read that returns fewer bytes than asked for
    // means the data has ended.
    virtual ~OggBytes() {}
    virtual size_t read(unsigned char *out, size_t n) = 0;
};

struct OggMemoryBytes : OggBytes {
    const unsigned char *data;
    size_t size, pos = 0;
    OggMemoryBytes(const unsigned char *data, size_t size) : data(data), size(size) {}
    size_t read(unsigned char *out, size_t n) override
    {
        n = std::min(n, size - pos);
        std::memcpy(out, data + pos, n);
        pos += n;
        return n;
    }
};

struct OggFileBytes : OggBytes {
    FILE *fp;
    // Bytes left in the section. The section may be one item inside a larger file, so the file's
    // own end is not enough of a limit.
    size_t left;
    OggFileBytes(FILE *fp, size_t size) : fp(fp), left(size) {}
    size_t read(unsigned char *out, size_t n) override
    {
        n = std::min(n, left);
        size_t got = n > 0 ? std::fread(out, 1, n, fp) : 0;
        left -= got;
        return got;
    }
};

// The identification header: "\x01vorbis", version 0, channels, rate, three
// bitrates, the two block sizes (64 to 8,192, short not above long) and the
// framing bit.
bool valid_identification(const unsigned char *p, size_t n)
{
    if (n < 30 || p[0] != 1 || std::memcmp(p + 1, "vorbis", 6) != 0)
        return false;
    uint32_t version = uint32_t(p[7]) | uint32_t(p[8]) << 8 | uint32_t(p[9]) << 16 |
                       uint32_t(p[10]) << 24;
    uint32_t rate = uint32_t(p[12]) | uint32_t(p[13]) << 8 | uint32_t(p[14]) << 16 |
                    uint32_t(p[15]) << 24;
    // One byte holds both block sizes as powers of two, the short one in the low half. 0xB8 gives
    // 8 and 11, that is 256 and 2048.
    unsigned short_log = p[28] & 15, long_log = p[28] >> 4;
    return version == 0 && p[11] != 0 && valid_sample_rate(rate) && short_log >= 6 &&
           long_log <= 13 && short_log <= long_log && (p[29] & 1) != 0;
}

} // namespace

// Walks the pages that carry the three Vorbis header packets and checks
// their structure and checksums, then the packets themselves, so that
// stb_vorbis, which trusts them, only ever sees headers the format allows.
// 0, or the stb_vorbis error code that describes the fault.
static int check_ogg_headers(OggBytes &in)
{
    enum { HEADER_PACKETS = 3 };
    std::vector<unsigned char> page;
    // The packet being gathered; it grows only by bytes the stream holds.
    std::vector<unsigned char> packet;
    unsigned channels = 0;
    int packets = 0;
    uint32_t serial = 0;
    // Each turn consumes at least 27 bytes, so data that never completes three packets ends with
    // an end-of-file error instead of looping on.
    for (int index = 0; packets < HEADER_PACKETS; index++) {
        page.resize(27);
        if (in.read(page.data(), 27) != 27)
            return VORBIS_unexpected_eof;
        if (std::memcmp(page.data(), "OggS", 4) != 0)
            return VORBIS_missing_capture_pattern;
        if (page[4] != 0)
            return VORBIS_invalid_stream_structure_version;
        uint8_t type = page[5];
        uint32_t page_serial = uint32_t(page[14]) | uint32_t(page[15]) << 8 |
                               uint32_t(page[16]) << 16 | uint32_t(page[17]) << 24;
        if (index == 0) {
            // The first page begins the stream and a packet.
            if ((type & 0x02) == 0 || (type & 0x01) != 0)
                return VORBIS_invalid_first_page;
            // All later header pages must carry this serial number, which rules out a second
            // stream interleaved with the first.
            serial = page_serial;
        } else if (page_serial != serial) {
            return VORBIS_incorrect_stream_serial_number;
        } else if (((type & 0x01) != 0) != !packet.empty()) {
            // The continuation flag says whether a packet was left open.
            return VORBIS_continued_packet_flag_invalid;
        }
        // The count is one byte and so is each segment length, so a body is at most 255 times 255,
        // or 65,025 bytes, and the resize below stays small.
        size_t segments = page[26];
        page.resize(27 + segments);
        if (in.read(page.data() + 27, segments) != segments)
            return VORBIS_unexpected_eof;
        size_t body = 0;
        for (size_t i = 0; i < segments; i++)
            body += page[27 + i];
        size_t head = page.size();
        page.resize(head + body);
        if (in.read(page.data() + head, body) != body)
            return VORBIS_unexpected_eof;
        uint32_t stored = uint32_t(page[22]) | uint32_t(page[23]) << 8 |
                          uint32_t(page[24]) << 16 | uint32_t(page[25]) << 24;
        // The checksum is tested before any packet byte is used, so the packet checks see only
        // pages that arrived intact.
        if (ogg_page_crc(page.data(), page.size()) != stored)
            return VORBIS_invalid_stream;

        const unsigned char *data = page.data() + head;
        for (size_t i = 0; i < segments && packets < HEADER_PACKETS; i++) {
            // A length of 255 means that the packet goes on; a smaller one ends it. 600 bytes are
            // stored as 255, 255, 90, and 510 bytes as 255, 255, 0. A packet still open after the
            // last segment continues on the next page.
            size_t lace = page[27 + i];
            packet.insert(packet.end(), data, data + lace);
            data += lace;
            if (lace == 255)
                continue;
            // A packet ends here: its type byte and "vorbis" say which one.
            static const unsigned char types[HEADER_PACKETS] = {1, 3, 5};
            if (packet.size() < 7 || packet[0] != types[packets] ||
                std::memcmp(packet.data() + 1, "vorbis", 6) != 0)
                return packets == 0 ? VORBIS_invalid_first_page : VORBIS_invalid_setup;
            if (packets == 0) {
                if (!valid_identification(packet.data(), packet.size()))
                    return VORBIS_invalid_first_page;
                // The setup header can only be checked against the channel count, so it is kept
                // until the third packet.
                channels = packet[11];
            } else {
                std::string why =
                    packets == 1 ? check_vorbis_comment(packet.data(), packet.size())
                                 : check_vorbis_setup(packet.data(), packet.size(), channels);
                if (!why.empty()) {
                    quillog_line("Bad Vorbis header: ", why);
                    return VORBIS_invalid_setup;
                }
            }
            packets++;
            packet.clear();
        }
        // The identification header is alone on the first page.
        if (index == 0 && (packets != 1 || !packet.empty()))
            return VORBIS_invalid_first_page;
    }
    return 0;
}

class OggDecoder : public SoundDecoder
{
public:
    OggDecoder(FILE *fp, size_t size)
    {
        int error = 0;
        if (fp != nullptr) {
            // The header check moves the file, and stb_vorbis takes the current position as the
            // start of its section, so the position is saved here and restored afterwards.
            long start = std::ftell(fp);
            OggFileBytes bytes(fp, size);
            error = check_ogg_headers(bytes);
            if (start < 0 || std::fseek(fp, start, SEEK_SET) != 0)
                error = error != 0 ? error : VORBIS_unexpected_eof;
        }
        // The 0 tells stb_vorbis not to close fp when the decoder is closed, since the handle
        // belongs to the caller.
        if (fp != nullptr && error == 0)
            ogg =
                stb_vorbis_open_file_section(fp, 0, &error, nullptr, (unsigned int)size);
        if (ogg == nullptr) {
            quillog_line("stb_vorbis_open_file_section failed: ", error);
            return;
        }
        start();
    }

    OggDecoder(const unsigned char *data, size_t size)
    {
        int error = 0;
        // stb_vorbis takes the length as an int, so larger buffers are refused. It reads from data
        // in place, which means that the buffer must outlive the decoder.
        if (data != nullptr && size <= 0x7FFFFFFF) {
            OggMemoryBytes bytes(data, size);
            error = check_ogg_headers(bytes);
        }
        if (data != nullptr && size <= 0x7FFFFFFF && error == 0)
            ogg = stb_vorbis_open_memory(data, (int)size, &error, nullptr);
        if (ogg == nullptr) {
            quillog_line("stb_vorbis_open_memory failed: ", error);
            return;
        }
        start();
    }

    ~OggDecoder() override
    {
        if (ogg != nullptr)
            stb_vorbis_close(ogg);
    }

    size_t read(int16_t *buffer, size_t n) override
    {
        size_t count = 0;
        while (count < n) {
            size_t left = n - count;
            if (left > 0x7FFFFFFF)
                left = 0x7FFFFFFF;
            // The call takes its limit in samples but returns frames. For 4096 stereo samples it
            // returns at most 2048, which is multiplied back for count and added unmultiplied to
            // position.
            int frames = stb_vorbis_get_samples_short_interleaved(
                ogg, channels, buffer + count, (int)left);
            if (frames <= 0)
                break;
            count += size_t(frames) * channels;
            position += uint64_t(frames);
        }
        return count;
    }

    void seek(double seconds) override
    {
        if (seconds < 0.0)
            seconds = 0.0;
        int ret = seek_frame(saturate_cast<uint32_t>(double(rate) * seconds));
        if (ret != 1)
            quillog_line("Seek failed: ", ret, " ", error_code(), " with time ", seconds);
    }

    void seek_samples(uint64_t n) override
    {
        // n counts samples over all channels, so it is divided down to frames and held to the 32
        // bits that seek_frame takes.
        int ret = seek_frame(uint32_t(std::min<uint64_t>(n / channels, 0xFFFFFFFFu)));
        if (ret != 1)
            quillog_line("Seek samples failed: ", ret, " ", error_code(), " with time ",
                         (unsigned long long)n);
    }

    void init_samples() override
    {
        // The length is found by searching for the stream's last page, so it is left out of the
        // constructor and done on request.
        total_samples = uint64_t(stb_vorbis_stream_length_in_samples(ogg)) * channels;
    }

private:
    // stb_vorbis's own seek bisects the file by the pages' granule
    // positions and asserts that they, and the packets, agree with what it
    // then decodes: a damaged stream aborts the process there. So a seek
    // decodes forward instead, from where the reader stands or, to go back,
    // from the first audio packet; 1 when it lands on the frame, 0 when the
    // stream ends (or says it ends) before it.
    int seek_frame(uint32_t frame)
    {
        const unsigned length = stb_vorbis_stream_length_in_samples(ogg);
        // 0 and all ones mean that the length is not known; the seek then goes ahead and finds out
        // by decoding. A frame equal to the length is allowed and lands at the end.
        if (length != 0 && length != 0xFFFFFFFFu && frame > length) {
            stb_vorbis_get_error(ogg); // the length's search leaves its own
            refused = VORBIS_seek_invalid;
            return 0;
        }
        // Decoding only runs forward, so an earlier frame is reached by starting over. position
        // must be reset along with it, because it is what the loop below measures by.
        if (frame < position) {
            stb_vorbis_seek_start(ogg);
            position = 0;
        }
        // Takes the skipped samples, which are thrown away. In stereo it holds 2048 frames, so
        // going from frame 1000 to 6000 takes steps of 2048, 2048 and 904. The cost grows with the
        // distance.
        int16_t scratch[4096];
        while (position < frame) {
            const uint64_t left = std::min<uint64_t>(frame - position, 4096 / channels);
            const int got = stb_vorbis_get_samples_short_interleaved(
                ogg, channels, scratch, int(left * channels));
            if (got <= 0) {
                refused = VORBIS_seek_failed;
                return 0;
            }
            position += uint64_t(got);
        }
        return 1;
    }

    // The code a refused seek logs: stb_vorbis's pending one, which is reset,
    // else why the forward seek stopped.
    int error_code()
    {
        const int pending = stb_vorbis_get_error(ogg);
        const int code = pending != VORBIS__no_error ? pending : refused;
        refused = VORBIS__no_error;
        return code;
    }

    void start()
    {
        stb_vorbis_info info = stb_vorbis_get_info(ogg);
        rate = info.sample_rate;
        // More than two channels are mixed down to stereo by the reader.
        channels = info.channels < 2 ? 1 : 2;
        // Zero says that the total has not been worked out yet; Sample::load and the stream set-up
        // call init_samples when they see it.
        total_samples = 0;
        valid = rate != 0;
    }

    stb_vorbis *ogg = nullptr;
    uint64_t position = 0; // sample frames delivered since the first audio packet
    int refused = VORBIS__no_error;
};

// ---- WAV ---------------------------------------------------------------------

// The bytes a WAV reader walks: a section of a file or a memory range.
// Positions are relative to the section's start.
class ByteSource
{
public:
    virtual ~ByteSource() {}
    virtual size_t read(void *out, size_t n) = 0;
    virtual void seek(uint64_t pos) = 0;
    virtual uint64_t tell() const = 0;
};

class FileSource : public ByteSource
{
public:
    // The section begins wherever the file stands at this moment, so the caller must have moved it
    // to the WAV data first.
    FileSource(BaseFile &file, size_t size) : file(file), size(size)
    {
        long at = file.tell();
        base = at < 0 ? 0 : uint64_t(at);
    }

    size_t read(void *out, size_t n) override
    {
        // A chunk size can send seek past the section. Testing that first gives an empty read and
        // keeps size - pos from wrapping round.
        if (pos >= size)
            return 0;
        if (n > size - pos)
            n = size_t(size - pos);
        size_t got = file.read(out, n);
        pos += got;
        return got;
    }

    void seek(uint64_t p) override
    {
        pos = p;
        file.seek((int)(base + p), SEEK_SET);
    }

    uint64_t tell() const override { return pos; }

private:
    BaseFile &file;
    uint64_t base = 0;
    uint64_t size;
    uint64_t pos = 0;
};

class MemorySource : public ByteSource
{
public:
    // Keeps only the pointer, so the buffer has to stay alive as long as the decoder does.
    MemorySource(const unsigned char *data, size_t size) : data(data), size(size) {}

    size_t read(void *out, size_t n) override
    {
        if (pos >= size)
            return 0;
        if (n > size - pos)
            n = size_t(size - pos);
        std::memcpy(out, data + pos, n);
        pos += n;
        return n;
    }

    void seek(uint64_t p) override { pos = p; }
    uint64_t tell() const override { return pos; }

private:
    const unsigned char *data;
    uint64_t size;
    uint64_t pos = 0;
};

static uint16_t get_u16(const unsigned char *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// RIFF numbers are stored lowest byte first: 44 AC 00 00 is 44100.
static uint32_t get_u32(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
           (uint32_t(p[3]) << 24);
}

class WavDecoderBase : public SoundDecoder
{
public:
    // Delivers whole blocks only. With block_align 4 and 10 bytes remaining, 8 are read and 4
    // samples returned; the last 2 bytes are never handed out, and the next call returns 0.
    size_t read(int16_t *buffer, size_t n) override
    {
        uint64_t bytes = n * 2;
        if (bytes > remaining)
            bytes = remaining;
        bytes -= bytes % block_align;
        size_t got = source->read(buffer, size_t(bytes));
        got -= got % block_align;
        remaining -= got;
        return got / 2;
    }

    void seek(double seconds) override
    {
        // Two bytes per sample: one second of 44100 Hz stereo is 176,400 bytes.
        double b = double(channels) * 2.0 * (double(rate) * seconds);
        apply_seek(b);
    }

    void seek_samples(uint64_t n) override { apply_seek(double(n) * 2.0); }

protected:
    // Walks the chunks until it has met a format and then a data chunk. Only the data branch sets
    // valid, so running out of bytes or breaking off earlier leaves the decoder to be rejected by
    // checked.
    void open()
    {
        unsigned char head[16];
        if (source->read(head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
            std::memcmp(head + 8, "WAVE", 4) != 0) {
            quillog_line("WAV: Invalid header");
            return;
        }
        bool have_format = false;
        for (;;) {
            if (source->read(head, 8) != 8)
                break;
            uint32_t size = get_u32(head + 4);
            // Taken before the chunk's contents are read, since reading moves the position that it
            // is counted from.
            uint64_t next = source->tell() + size;
            // A format chunk shorter than 16 bytes is skipped like an unknown one, so the file
            // then fails at its data chunk for want of a format.
            if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16) {
                if (source->read(head, 16) != 16)
                    break;
                uint16_t tag = get_u16(head);
                // Both halves together admit exactly the tags 1 and 3. 0xFFFE, the extensible
                // format, fails on its low byte.
                if (((tag & 0xFF) != 1 && (tag & 0xFF) != 3) || (tag >> 8) != 0) {
                    quillog_line("WAV: Invalid type");
                    break;
                }
                uint16_t chans = get_u16(head + 2);
                uint32_t srate = get_u32(head + 4);
                block_align = get_u16(head + 12);
                if (block_align == 0) {
                    quillog_line("WAV: Invalid blockalign");
                    break;
                }
                bits = get_u16(head + 14);
                if (bits != 16) {
                    quillog_line("WAV: Invalid sample size");
                    break;
                }
                // The mixer and the streams know mono and stereo only, and
                // divide by the rate.
                if (chans != 1 && chans != 2) {
                    quillog_line("WAV: Invalid channel count");
                    break;
                }
                if (!valid_sample_rate(srate)) {
                    quillog_line("WAV: Invalid sample rate");
                    break;
                }
                channels = uint8_t(chans);
                rate = srate;
                have_format = true;
                // Skips what a longer format chunk holds after its first 16 bytes.
                source->seek(next);
            } else if (std::memcmp(head, "data", 4) == 0) {
                // Without a format first the sample size is unknown.
                if (!have_format) {
                    quillog_line("WAV: Missing format chunk");
                    break;
                }
                data_start = source->tell();
                data_size = size;
                // A size field beyond the data present would only promise
                // samples that never come.
                uint64_t present =
                    section_size > data_start ? section_size - data_start : 0;
                if (data_size > present)
                    data_size = present;
                remaining = data_size;
                valid = true;
                break;
            } else {
                source->seek(next);
            }
        }
        if (!valid)
            return;
        total_samples = data_size / (bits / 8);
        source->seek(data_start);
    }

    // Moves the source and sets remaining together, so that read still stops at the end of the
    // data chunk. Offsets count from data_start.
    void apply_seek(double bytes)
    {
        uint64_t b;
        // Written as a negated comparison so that a NaN also goes to the start. The upper limit is
        // tested before the cast, because converting a double that does not fit is undefined.
        if (!(bytes > 0.0))
            b = 0;
        else if (bytes >= double(data_size))
            b = data_size;
        else
            b = uint64_t(bytes);
        // A fraction of a frame would shift every later read: mono samples
        // by a byte, stereo frames by a channel.
        b -= b % block_align;
        source->seek(data_start + b);
        remaining = data_size - b;
    }

    ByteSource *source = nullptr;
    uint64_t section_size = 0;
    uint64_t data_start = 0;
    uint64_t data_size = 0;
    uint64_t remaining = 0;
    // read and apply_seek divide by this, so it starts at 1 and open refuses 0.
    uint32_t block_align = 1;
    uint32_t bits = 16;
};

class WavDecoder : public WavDecoderBase
{
public:
    WavDecoder(BaseFile &file, size_t size) : file_source(file, size)
    {
        // The source is a member of this class and does not exist yet while the base class is
        // being constructed, so open is called from here and not from a base constructor.
        source = &file_source;
        section_size = size;
        open();
    }

private:
    FileSource file_source;
};

class WavDecoderMemory : public WavDecoderBase
{
public:
    WavDecoderMemory(const unsigned char *data, size_t size) : memory_source(data, size)
    {
        source = &memory_source;
        section_size = size;
        open();
    }

private:
    MemorySource memory_source;
};

// Takes over the decoder and either passes it on or deletes it, so callers never hold one that
// cannot be played. This is also where a rate above the limit is caught for both formats.
static SoundDecoder *checked(SoundDecoder *decoder)
{
    if (decoder != nullptr && decoder->valid &&
        !valid_format(decoder->rate, decoder->channels)) {
        quillog_line("Unsupported sound format: ", decoder->rate, " Hz, ",
                     unsigned(decoder->channels), " channels");
        decoder->valid = false;
    }
    if (decoder != nullptr && !decoder->valid) {
        quillog_line("Could not load sound");
        delete decoder;
        return nullptr;
    }
    return decoder;
}

// The data starts at the file's current position and spans size bytes. The decoder goes on using
// the file, so the file must outlive it, and the caller deletes the decoder. A closed file gives
// null after a log line, an unknown type gives null silently.
SoundDecoder *create_decoder(BaseFile &file, AudioType type, size_t size)
{
    if (type == AUDIO_OGG)
        return checked(new OggDecoder(file.is_open() ? file.fp : nullptr, size));
    if (type == AUDIO_WAV) {
        if (!file.is_open()) {
            quillog_line("WAV: Invalid header");
            quillog_line("Could not load sound");
            return nullptr;
        }
        return checked(new WavDecoder(file, size));
    }
    return nullptr;
}

// The memory form follows the same rules, with the buffer in place of the file.
SoundDecoder *create_decoder(const unsigned char *data, AudioType type, size_t size)
{
    if (type == AUDIO_OGG)
        return checked(new OggDecoder(data, size));
    if (type == AUDIO_WAV)
        return checked(new WavDecoderMemory(data, size));
    return nullptr;
}

} // namespace QuillrunAudio
