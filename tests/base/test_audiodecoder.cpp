// The WAV and Ogg decoders on synthesised fixtures and on damaged input.
#include "audiodecoder.h"
#include "audiotestsupport.h"
#include "platform.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

using namespace QuillrunAudio;

namespace
{
// A refused input leaves the returned pointer empty, which is what the tests check. A decoder made
// here goes on reading the string's own buffer, so the caller must keep the string alive and
// unchanged for as long as the decoder.
std::unique_ptr<SoundDecoder> from_memory(const std::string &bytes, AudioType type)
{
    return std::unique_ptr<SoundDecoder>(create_decoder(
        reinterpret_cast<const unsigned char *>(bytes.data()), type, bytes.size()));
}

// Appends the low byte first, as RIFF stores its numbers: 22050 is 0x5622 and becomes 22 56. Bits
// above the sixteenth are dropped.
void put16(std::string &s, unsigned v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

// The low half goes first, so 0x7FFFFFF0 is written as F0 FF FF 7F.
void put32(std::string &s, unsigned v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// Block align and bits are passed separately rather than derived from each other, so a case can
// make one field wrong and leave the rest as they were.
std::string fmt_chunk(unsigned tag, unsigned channels, unsigned rate, unsigned align,
                      unsigned bits)
{
    std::string s = "fmt ";
    // The six fields that follow take 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes; this size must change with
    // them.
    put32(s, 16);
    put16(s, tag);
    put16(s, channels);
    put32(s, rate);
    // The byte rate wraps for the huge rates used below: 0x80000000 times an align of 4 gives 0.
    // Unsigned arithmetic makes that well defined.
    put32(s, rate * align);
    put16(s, align);
    put16(s, bits);
    return s;
}

// The size in the header and the bytes that really follow are independent, so a chunk can claim
// more than it holds. The filler makes each 16-bit sample 0x0101, that is 257. No pad byte is
// added after an odd length.
std::string data_chunk(unsigned declared, unsigned present)
{
    std::string s = "data";
    put32(s, declared);
    s.append(present, '\x01');
    return s;
}

std::string riff(const std::string &chunks)
{
    std::string s = "RIFF";
    // The RIFF size leaves out its own first eight bytes but counts the four of "WAVE". A 24-byte
    // format chunk and a 12-byte data chunk give 40 in a file of 48 bytes.
    put32(s, unsigned(chunks.size() + 4));
    return s + "WAVE" + chunks;
}
} // namespace

// The match ignores case and needs the dot: "ogg" and "aogg" have no type, while ".ogg" with
// nothing before it has one.
TEST(AudioType, ByExtension)
{
    struct Case {
        const char *path;
        AudioType type;
    } cases[] = {
        {"a.wav", AUDIO_WAV},   {"x/y.Wav", AUDIO_WAV},
        {"m.OGG", AUDIO_OGG},   {"./Data/Music/map.ogg", AUDIO_OGG},
        {"a.wave", AUDIO_NONE}, {"ogg", AUDIO_NONE},
        {".ogg", AUDIO_OGG},    {"aogg", AUDIO_NONE},
        {"", AUDIO_NONE},       {"a.mp3", AUDIO_NONE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(get_audio_type(c.path), c.type) << c.path;
}

TEST(Decoder, FixturesReportTheirFormat)
{
    struct Case {
        const char *file;
        AudioType type;
        uint32_t rate;
        uint8_t channels;
        // Counted per channel, whereas total_samples and read() count single samples over the
        // channels: 22,050 stereo frames are 44,100 samples.
        uint64_t frames;
    } cases[] = {
        {"mono.wav", AUDIO_WAV, 44100, 1, 22050},
        {"stereo.wav", AUDIO_WAV, 44100, 2, 22050},
        {"rate48k.wav", AUDIO_WAV, 48000, 1, 24000},
        {"large.wav", AUDIO_WAV, 44100, 2, 88200},
        {"mono.ogg", AUDIO_OGG, 44100, 1, 44100},
        {"stereo.ogg", AUDIO_OGG, 44100, 2, 44100},
        {"rate48k.ogg", AUDIO_OGG, 48000, 2, 48000},
        // Six channels are read as stereo.
        {"six.ogg", AUDIO_OGG, 44100, 2, 44100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes = read_bytes(audio_fixture(c.file));
        ASSERT_FALSE(bytes.empty());
        auto dec = from_memory(bytes, c.type);
        ASSERT_TRUE(dec);
        EXPECT_EQ(dec->rate, c.rate);
        EXPECT_EQ(dec->channels, c.channels);
        // A total of 0 means the length is not known from opening alone, and init_samples() has to
        // find it. This comes before the first read, which must still deliver the stream from its
        // start.
        if (dec->total_samples == 0)
            dec->init_samples();
        EXPECT_EQ(dec->total_samples, c.frames * c.channels);
        // The 1,000 spare places let a decoder that delivers more than its total show it in the
        // count. With an exact buffer the surplus would go unnoticed.
        std::vector<int16_t> all(size_t(dec->total_samples) + 1000);
        size_t got = dec->read(all.data(), all.size());
        EXPECT_EQ(got, c.frames * c.channels);
        // The counts alone would also match silence, so the loudest sample must pass about a
        // quarter of full scale. Widening to int first keeps the absolute value of -32768
        // representable.
        int peak = 0;
        for (size_t i = 0; i < got; i++)
            peak = std::max(peak, std::abs(int(all[i])));
        EXPECT_GT(peak, 8000);
    }
}

TEST(Decoder, OggOverAFileSectionMatchesMemory)
{
    // The stream lies in the middle of a larger file, as in the asset file.
    std::string ogg = read_bytes(audio_fixture("stereo.ogg"));
    ScratchDir dir;
    std::string path = dir.write("packed.bin", std::string(100, 'x') + ogg + "trailing");
    BaseFile file(path.c_str(), "r");
    ASSERT_TRUE(file.is_open());
    // create_decoder() is given a length but no offset, so the section starts wherever the handle
    // stands. The handle must be at the first Ogg byte before the call.
    file.seek(100);
    // Declared after the file, so the decoder is destroyed before the handle it was made from.
    std::unique_ptr<SoundDecoder> a(create_decoder(file, AUDIO_OGG, ogg.size()));
    auto b = from_memory(ogg, AUDIO_OGG);
    ASSERT_TRUE(a && b);
    a->init_samples();
    b->init_samples();
    EXPECT_EQ(a->total_samples, b->total_samples);
    std::vector<int16_t> x(4096), y(4096);
    // The counts are compared first because both buffers are then compared whole, including places
    // a short read would leave untouched.
    ASSERT_EQ(a->read(x.data(), x.size()), b->read(y.data(), y.size()));
    EXPECT_EQ(x, y);
    // Half a second is frame 22,050 of 44,100. For the file decoder the seek must stay relative to
    // the section, not to the start of packed.bin.
    a->seek(0.5);
    b->seek(0.5);
    ASSERT_EQ(a->read(x.data(), x.size()), b->read(y.data(), y.size()));
    EXPECT_EQ(x, y);
}

TEST(Decoder, WavFileSectionAndSeeks)
{
    std::string wav = read_bytes(audio_fixture("stereo.wav"));
    ScratchDir dir;
    std::string path = dir.write("packed.bin", "12345678" + wav);
    BaseFile file(path.c_str(), "r");
    file.seek(8);
    std::unique_ptr<SoundDecoder> dec(create_decoder(file, AUDIO_WAV, wav.size()));
    ASSERT_TRUE(dec);
    int16_t buffer[8];
    // Three samples ask for six bytes: one whole stereo block, two samples.
    EXPECT_EQ(dec->read(buffer, 3), 2u);
    // The fixture lasts half a second, so ten seconds lies past its end and leaves nothing to
    // read.
    dec->seek(10.0);
    EXPECT_EQ(dec->read(buffer, 8), 0u);
    // The position is in samples over both channels, so 4 is frame 2. Having stood at the end must
    // not stop the decoder from delivering again.
    dec->seek_samples(4);
    EXPECT_EQ(dec->read(buffer, 8), 8u);
    // A negative time must leave the decoder at a place it can read from, not before the data.
    dec->seek(-1.0);
    EXPECT_EQ(dec->read(buffer, 2), 2u);
}

TEST(Decoder, DamagedInputIsRejectedWithALogLine)
{
    // Mono, 16 bits, two bytes to a block. Most cases below differ from this in one field, so that
    // the message checked belongs to that field.
    const std::string good_fmt = fmt_chunk(1, 1, 22050, 2, 16);
    struct Case {
        const char *what;
        std::string bytes;
        AudioType type;
        const char *log; // expected besides "Could not load sound"
        bool valid;
    } cases[] = {
        {"empty", "", AUDIO_WAV, "WAV: Invalid header", false},
        {"short header", "RIFF\x04", AUDIO_WAV, "WAV: Invalid header", false},
        {"not WAVE", "RIFF\x04\x00\x00\x00WAVX", AUDIO_WAV, "WAV: Invalid header", false},
        {"no data chunk", riff(good_fmt), AUDIO_WAV, "", false},
        {"bad type", riff(fmt_chunk(2, 1, 22050, 2, 16) + data_chunk(4, 4)), AUDIO_WAV,
         "WAV: Invalid type", false},
        {"type high byte", riff(fmt_chunk(0x101, 1, 22050, 2, 16) + data_chunk(4, 4)),
         AUDIO_WAV, "WAV: Invalid type", false},
        {"block align 0", riff(fmt_chunk(1, 1, 22050, 0, 16) + data_chunk(4, 4)),
         AUDIO_WAV, "WAV: Invalid blockalign", false},
        {"8-bit", riff(fmt_chunk(1, 1, 22050, 1, 8) + data_chunk(4, 4)), AUDIO_WAV,
         "WAV: Invalid sample size", false},
        {"three channels", riff(fmt_chunk(1, 3, 22050, 6, 16) + data_chunk(6, 6)),
         AUDIO_WAV, "WAV: Invalid channel count", false},
        {"rate 0", riff(fmt_chunk(1, 1, 0, 2, 16) + data_chunk(4, 4)), AUDIO_WAV,
         "WAV: Invalid sample rate", false},
        {"data before fmt", riff(data_chunk(4, 4) + good_fmt), AUDIO_WAV,
         "WAV: Missing format chunk", false},
        {"chunk size past the end", riff(std::string("LIST\xff\xff\xff\x7f", 8)),
         AUDIO_WAV, "", false},
        {"float tag read as 16-bit",
         riff(fmt_chunk(3, 1, 22050, 2, 16) + data_chunk(4, 4)), AUDIO_WAV, "", true},
        {"data size beyond the file", riff(good_fmt + data_chunk(0x7FFFFFF0, 6)),
         AUDIO_WAV, "", true},
        {"not Ogg", "this is not an ogg stream at all", AUDIO_OGG,
         "stb_vorbis_open_memory failed: ", false},
        {"truncated Ogg", read_bytes(audio_fixture("mono.ogg")).substr(0, 60), AUDIO_OGG,
         "stb_vorbis_open_memory failed: ", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // The bytes belong to the case table, which outlives the decoder made in this pass.
        auto dec = from_memory(c.bytes, c.type);
        EXPECT_EQ(bool(dec), c.valid);
        if (!c.valid) {
            EXPECT_TRUE(log.contains("Could not load sound\n")) << log.text();
        }
        // An empty string in the table means that no particular message is required. The general
        // line is still checked above for refused input.
        if (*c.log) {
            EXPECT_TRUE(log.contains(c.log)) << log.text();
        }
        if (dec) {
            // Whatever the header claims, only the bytes present come out.
            std::vector<int16_t> out(64);
            // The buffer has room for 64 samples, but the valid cases hold 4 or 6 data bytes, so 2
            // or 3 samples is the most they can give. The one that declares 0x7FFFFFF0 bytes must
            // stop at its 6.
            EXPECT_LE(dec->read(out.data(), out.size()), 3u);
        }
    }
}

// The bytes are a good WAV, so only the type can be the reason for refusal. Unlike damaged data,
// an unknown type is turned down without a log line.
TEST(Decoder, OtherTypesMakeNoDecoder)
{
    LogCapture log;
    std::string bytes = read_bytes(audio_fixture("mono.wav"));
    EXPECT_FALSE(from_memory(bytes, AudioType(0)));
    EXPECT_FALSE(from_memory(bytes, AudioType(7)));
    EXPECT_EQ(log.text(), "");
}

namespace
{
// A WAV of 16-bit frames whose values count up: frame i holds i on the left
// (or only) channel and 1000 + i on the right.
std::string counting_wav(unsigned channels, unsigned rate, unsigned frames)
{
    std::string data = "data";
    // Two bytes a sample: 32 stereo frames declare 32 * 2 * 2 = 128 bytes, exactly what the loop
    // appends.
    put32(data, frames * channels * 2);
    for (unsigned i = 0; i < frames; i++) {
        put16(data, i);
        if (channels == 2)
            put16(data, 1000 + i);
    }
    return riff(fmt_chunk(1, channels, rate, channels * 2, 16) + data);
}

// Bit by bit, as the Ogg format describes its checksum.
uint32_t reference_ogg_crc(const std::string &page)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < page.size(); i++) {
        // Bytes 22 to 25 hold the checksum itself and count as zero while it is computed. The
        // indices are relative to the page, so the string passed in must begin at the page's first
        // byte.
        unsigned char byte = (i >= 22 && i < 26) ? 0 : (unsigned char)page[i];
        // The register starts at 0, takes the highest bit first and is not inverted at the end.
        // The common zlib CRC-32 differs in all three and would give other values.
        crc ^= uint32_t(byte) << 24;
        for (int k = 0; k < 8; k++)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Offsets into the string that was parsed. They hold for a changed copy only while no bytes are
// inserted or removed before the page.
struct OggPage {
    size_t at, size;
    uint64_t granule;
};

// Each page is a fixed header of 27 bytes, a table of segment lengths and the segments. A table of
// 255 and 10 gives 27 + 2 + 265 = 294 bytes, and the next page starts there. The walk ends at the
// first place that is not a page start. The segment table has to lie inside the string, so this is
// for whole fixtures, not for damaged copies.
std::vector<OggPage> ogg_pages(const std::string &ogg)
{
    std::vector<OggPage> pages;
    size_t at = 0;
    while (at + 27 <= ogg.size() && ogg.compare(at, 4, "OggS") == 0) {
        size_t segments = (unsigned char)ogg[at + 26];
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments; i++)
            size += (unsigned char)ogg[at + 27 + i];
        uint64_t granule = 0;
        // The granule is stored low byte first at offsets 6 to 13, so reading runs backwards and
        // shifts the highest byte in first.
        for (int i = 7; i >= 0; i--)
            granule = granule << 8 | (unsigned char)ogg[at + 6 + i];
        pages.push_back({at, size, granule});
        at += size;
    }
    return pages;
}

// Must come after the last other change to the page, since the checksum covers header and body
// alike. The old value need not be cleared, because the reference counts those four bytes as zero.
void store_crc(std::string &ogg, const OggPage &page)
{
    uint32_t crc = reference_ogg_crc(ogg.substr(page.at, page.size));
    for (int i = 0; i < 4; i++)
        ogg[page.at + 22 + i] = char((crc >> (8 * i)) & 0xFF);
}

// The pages before the first audio granule: the three Vorbis headers.
size_t header_bytes(const std::string &ogg)
{
    // The last page with granule 0 decides, so this holds only while no audio page carries that
    // granule. The tests therefore call it on the unchanged stream, before any granule is
    // rewritten.
    size_t end = 0;
    for (const OggPage &p : ogg_pages(ogg))
        if (p.granule == 0)
            end = p.at + p.size;
    return end;
}
// Decodes whatever opens of a damaged stream, reads and seeks it; the
// error code logged when it does not open, -1 when it opens.
int open_and_play(const std::string &ogg)
{
    LogCapture log;
    auto dec = from_memory(ogg, AUDIO_OGG);
    if (!dec) {
        EXPECT_TRUE(log.contains("Could not load sound\n")) << log.text();
        const std::string prefix = "stb_vorbis_open_memory failed: ";
        size_t at = log.text().find(prefix);
        EXPECT_NE(at, std::string::npos) << log.text();
        // atoi() stops at the first character after the number. If the message is absent the
        // result is 0, which differs from both the -1 of an opened stream and a positive error
        // code.
        return at == std::string::npos ? 0 : std::atoi(log.text().c_str() + at + prefix.size());
    }
    dec->init_samples();
    // 65,536 samples are 32,768 stereo frames, about 0.74 s at 44,100 Hz. On an undamaged stream
    // of that kind the seek to 0.7 s then goes back a little. The counts are ignored: a damaged
    // stream may deliver less.
    std::vector<int16_t> out(1 << 16);
    dec->read(out.data(), out.size());
    dec->seek(0.7);
    dec->read(out.data(), 4096);
    return -1;
}
} // namespace

TEST(Decoder, CorruptOggDecodesWithoutCrashing)
{
    const std::string good = read_bytes(audio_fixture("stereo.ogg"));
    const std::vector<OggPage> pages = ogg_pages(good);
    const size_t headers = header_bytes(good);

    // The audio pages damaged, checksums left as they are.
    std::string body = good;
    // XOR with a value other than 0 is sure to change the byte. Starting at the end of the headers
    // keeps them whole, so the stream can open and the damage is met while decoding.
    for (size_t at = headers; at < body.size(); at += 97)
        body[at] = char(body[at] ^ 0x5A);
    open_and_play(body);

    // The comment and setup headers damaged with their checksums mended, so
    // that the page check lets them through to the Vorbis header parser.
    size_t setup = good.find(std::string("\x05vorbis", 7));
    ASSERT_NE(setup, std::string::npos);
    ASSERT_LT(setup, headers);
    std::vector<size_t> packet_bytes; // header packet bytes outside page headers
    for (const OggPage &p : pages) {
        size_t data = p.at + 27 + (unsigned char)good[p.at + 26];
        // Starts behind the segment table, so page framing stays intact. The lower bound in the
        // condition leaves out the first page with the identification header, and the setup
        // signature is skipped so that the parser gets as far as the contents behind it.
        for (size_t at = data; at < p.at + p.size && at < headers; at++)
            if (at >= pages[1].at + 27 + 7 && (at < setup || at >= setup + 7))
                packet_bytes.push_back(at);
    }
    ASSERT_GT(packet_bytes.size(), 1000u);
    int refused_by_parser = 0;
    for (unsigned seed = 1; seed <= 300; seed++) {
        SCOPED_TRACE(seed);
        std::string ogg = good;
        // Seeding with the loop counter makes each pass repeatable: the traced seed is enough to
        // rebuild a failing stream.
        std::mt19937 rng(seed);
        // Between one and eight changes: seed 7 makes 8 of them, seed 8 makes 1.
        for (unsigned i = 0, n = 1 + seed % 8; i < n; i++) {
            size_t at = packet_bytes[rng() % packet_bytes.size()];
            // The mask runs from 1 to 255 and is never 0, so a single hit changes its byte.
            ogg[at] = char(ogg[at] ^ (1 + rng() % 255));
        }
        // The checksums are mended only after all changes of this seed. Audio pages were not
        // touched and keep theirs.
        for (const OggPage &p : pages)
            if (p.at < headers)
                store_crc(ogg, p);
        int error = open_and_play(ogg);
        // The checksums are whole: the page check passes these.
        EXPECT_NE(error, int(VORBIS_invalid_stream));
        if (error > 0)
            refused_by_parser++;
    }
    // Without at least one refusal by the parser the damage would not have reached the code this
    // test is about.
    EXPECT_GT(refused_by_parser, 0);
}

TEST(Decoder, SampleRateAndChannelsOutsideWhatThePlayerMixesAreRefused)
{
    struct Case {
        unsigned channels;
        unsigned rate;
        bool valid;
    } cases[] = {
        // 0x40000001 x 4 parts wrapped to a 16-byte ring; 0x80000000 x 2
        // channels to a part of 0 samples.
        {1, 0x40000001u, false}, {2, 0x80000000u, false}, {2, 0xFFFFFFFFu, false},
        {1, 384001, false},      {2, 384000, true},       {1, 1, true},
    };
    ScratchDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " x " << c.rate);
        std::string wav = counting_wav(c.channels, c.rate, 64);
        LogCapture log;
        // The same bytes go through the memory decoder here and through the file decoder below,
        // and both must come to the same answer. The limits are tried from both sides: 384,000 Hz
        // is accepted, 384,001 is not, and 1 Hz still is.
        EXPECT_EQ(bool(from_memory(wav, AUDIO_WAV)), c.valid);
        if (!c.valid) {
            EXPECT_TRUE(log.contains("WAV: Invalid sample rate\n")) << log.text();
        }
        std::string path = dir.write("rate.wav", wav);
        BaseFile file(path.c_str(), "r");
        std::unique_ptr<SoundDecoder> dec(create_decoder(file, AUDIO_WAV, wav.size()));
        EXPECT_EQ(bool(dec), c.valid);
    }

    // An Ogg stream whose identification header, checksum mended, claims
    // 0x80000000 Hz.
    std::string ogg = read_bytes(audio_fixture("stereo.ogg"));
    std::vector<OggPage> pages = ogg_pages(ogg);
    ASSERT_GE(pages.size(), 2u);
    // The first packet begins after the 27-byte header and the segment table. In it the seven
    // bytes of signature and four of version come first, then the channel count at 11 and the rate
    // at 12 to 15.
    size_t ident = pages[0].at + 27 + (unsigned char)ogg[26];
    ASSERT_EQ(ogg.compare(ident, 7, "\x01vorbis"), 0);
    ogg[ident + 12] = 0;
    ogg[ident + 13] = 0;
    ogg[ident + 14] = 0;
    // The rate is stored low byte first, so 00 00 00 80 reads as 0x80000000.
    ogg[ident + 15] = char(0x80);
    // With the old checksum the page check would refuse the stream first, and the rate would never
    // be looked at.
    store_crc(ogg, pages[0]);
    LogCapture log;
    EXPECT_FALSE(from_memory(ogg, AUDIO_OGG));
    EXPECT_TRUE(log.contains("stb_vorbis_open_memory failed: ")) << log.text();
}

TEST(Decoder, WavSeeksLandOnWholeFrames)
{
    // 1,000 Hz: 2.5 frames are 10 bytes of stereo or 5 of mono data when
    // not aligned.
    struct Case {
        unsigned channels;
        double seconds;
        uint64_t samples; // for seek_samples instead, when seconds < 0
        unsigned frame;
    } cases[] = {
        {2, 0.0025, 0, 2}, {1, 0.0025, 0, 2}, {1, 0.0015, 0, 1},
        {2, -1.0, 3, 1},   {2, -1.0, 8, 4},   {1, -1.0, 5, 5},
    };
    // At 1,000 Hz, 0.0025 s is 2.5 frames and must land on frame 2. In stereo, sample 3 lies
    // inside frame 1 and sample 8 begins frame 4; in mono, sample 5 is frame 5.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.seconds
                                        << " s, " << c.samples << " samples");
        // The memory decoder reads these bytes as long as it lives.
        const std::string wav = counting_wav(c.channels, 1000, 32);
        auto dec = from_memory(wav, AUDIO_WAV);
        ASSERT_TRUE(dec);
        if (c.seconds >= 0.0)
            dec->seek(c.seconds);
        else
            dec->seek_samples(c.samples);
        // Every later read keeps to frame boundaries too.
        for (unsigned frame = c.frame; frame < c.frame + 6; frame++) {
            // -1 occurs in neither channel of the counting WAV, so a place that was not written
            // cannot pass for a sample.
            int16_t v[2] = {-1, -1};
            // One frame per read: a position off by one byte or one channel would show as a wrong
            // left or right value at once.
            ASSERT_EQ(dec->read(v, c.channels), c.channels);
            EXPECT_EQ(v[0], int16_t(frame));
            if (c.channels == 2) {
                EXPECT_EQ(v[1], int16_t(1000 + frame));
            }
        }
    }
}

TEST(Decoder, OggHeaderPagesAreCheckedBeforeTheDecoderSeesThem)
{
    const std::string good = read_bytes(audio_fixture("stereo.ogg"));
    const std::vector<OggPage> pages = ogg_pages(good);
    const size_t headers = header_bytes(good);
    ASSERT_GE(pages.size(), 3u);
    ASSERT_GT(headers, pages[1].at);
    // The fixture's own checksums are what the reference computes.
    for (const OggPage &p : pages)
        ASSERT_EQ(reference_ogg_crc(good.substr(p.at, p.size)),
                  uint32_t((unsigned char)good[p.at + 22]) |
                      uint32_t((unsigned char)good[p.at + 23]) << 8 |
                      uint32_t((unsigned char)good[p.at + 24]) << 16 |
                      uint32_t((unsigned char)good[p.at + 25]) << 24);

    // Changes one byte of a copy. With mend, the page holding that byte gets a new checksum, so
    // only the meaning of the field can cause the refusal; without it, the checksum no longer
    // fits.
    auto changed = [&](size_t at, char v, bool mend) {
        std::string s = good;
        s[at] = v;
        for (const OggPage &p : pages)
            if (mend && at >= p.at && at < p.at + p.size)
                store_crc(s, p);
        return s;
    };
    // About 25 bytes changed across the header pages, as a damaged copy
    // of a music file had them.
    auto damaged = [&](unsigned seed) {
        std::string s = good;
        std::mt19937 rng(seed);
        for (int i = 0; i < 25; i++) {
            size_t at = rng() % headers;
            s[at] = char(s[at] ^ (1 + rng() % 255));
        }
        return s;
    };
    const size_t second = pages[1].at;
    const size_t ident = 27 + (unsigned char)good[26];
    ASSERT_EQ(good.compare(ident, 7, "\x01vorbis"), 0);
    ASSERT_EQ((unsigned char)good[ident + 28], 0xB8); // 256 and 2,048 samples
    // Offsets within a page header: 0 to 3 capture pattern, 4 version, 5 flags, 14 to 17 serial
    // number. Flag 0x03 joins continuation with begin-of-stream. The cut case keeps the second
    // page's 27 header bytes and 3 of its table. Swapped block sizes, 0x8B, would make the short
    // block 2,048 samples and the long one 256.
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"capture pattern of the second page", changed(second + 1, 'X', false)},
        {"structure version", changed(second + 4, 1, true)},
        {"continuation flag on the first page", changed(5, 0x03, true)},
        {"no begin-of-stream flag", changed(5, 0x00, true)},
        {"other serial number on the second page", changed(second + 14, 0x55, true)},
        {"one byte of the comment header", changed(second + 40, '?', false)},
        {"last byte of the header pages", changed(headers - 1, '\x7F', false)},
        {"segment count running past the end", good.substr(0, second + 27 + 3)},
        {"identification: no channels", changed(ident + 11, 0, true)},
        {"identification: block sizes swapped", changed(ident + 28, char(0x8B), true)},
        {"damaged copy 1", damaged(1)},
        {"damaged copy 2", damaged(2)},
        {"damaged copy 3", damaged(3)},
        {"damaged copy 4", damaged(4)},
    };
    ScratchDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            LogCapture log;
            EXPECT_FALSE(from_memory(c.bytes, AUDIO_OGG));
            EXPECT_TRUE(log.contains("stb_vorbis_open_memory failed: ")) << log.text();
            EXPECT_TRUE(log.contains("Could not load sound\n")) << log.text();
        }
        // Over a file section the check reads the same bytes and leaves the
        // handle where the section starts.
        std::string path = dir.write("packed.bin", "0123" + c.bytes + "tail");
        BaseFile file(path.c_str(), "r");
        file.seek(4);
        LogCapture log;
        std::unique_ptr<SoundDecoder> dec(
            create_decoder(file, AUDIO_OGG, c.bytes.size()));
        EXPECT_FALSE(dec);
        EXPECT_TRUE(log.contains("stb_vorbis_open_file_section failed: ")) << log.text();
    }

    // Untouched, and with only audio pages changed, the stream opens.
    std::string body_damage = good;
    // Lies past the headers and its checksum is not mended: damage in the audio must not keep a
    // stream from opening.
    body_damage[headers + 100] = char(body_damage[headers + 100] ^ 0x21);
    for (const std::string &bytes : {good, body_damage}) {
        EXPECT_TRUE(from_memory(bytes, AUDIO_OGG));
        std::string path = dir.write("packed.bin", "0123" + bytes);
        BaseFile file(path.c_str(), "r");
        file.seek(4);
        std::unique_ptr<SoundDecoder> dec(create_decoder(file, AUDIO_OGG, bytes.size()));
        ASSERT_TRUE(dec);
        std::vector<int16_t> out(4096);
        // A full buffer also shows that the header check left the reading position where the
        // decoder needs it, from memory as well as from offset 4 of the file.
        EXPECT_EQ(dec->read(out.data(), out.size()), out.size());
    }
}

namespace
{
// The sample's own music: 8 seconds of stereo at 44,100 Hz.
std::string sample_music(const char *name)
{
    return read_bytes(std::string(WUVOLO_BINARY_DIR) + "/sample/Data/Music/" + name);
}

// The granule is part of what the checksum covers, so the page is mended here and callers need no
// further step.
void store_granule(std::string &ogg, const OggPage &page, uint64_t granule)
{
    for (int i = 0; i < 8; i++)
        ogg[page.at + 6 + i] = char((granule >> (8 * i)) & 0xFF);
    store_crc(ogg, page);
}

// A read shorter than asked for is taken as the end: 20,000 samples arrive as 8,192, 8,192 and
// 3,616. If the length is a multiple of 8,192, one more read of 0 ends the loop.
std::vector<int16_t> decode_all(SoundDecoder &dec)
{
    std::vector<int16_t> all, part(8192);
    for (;;) {
        size_t got = dec.read(part.data(), part.size());
        all.insert(all.end(), part.begin(), part.begin() + got);
        if (got < part.size())
            return all;
    }
}
} // namespace

TEST(Decoder, OggSeeksLandOnTheFrameTheyName)
{
    const std::string ogg = sample_music("burn.ogg");
    auto whole = from_memory(ogg, AUDIO_OGG);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->rate, 44100u);
    ASSERT_EQ(whole->channels, 2u);
    // Decoded from start to end without a seek, this is the reference that each seek is compared
    // with.
    const std::vector<int16_t> all = decode_all(*whole);
    ASSERT_GT(all.size(), size_t(7 * 44100 * 2));
    struct Case {
        double seconds;
        uint64_t samples; // seek_samples instead, when seconds < 0
        size_t frame;
    } cases[] = {
        {0.5, 0, 22050},    {2.0, 0, 88200},     {7.25, 0, 319725}, {0.0, 0, 0},
        {-3.0, 0, 0},       {-1.0, 88200, 44100}, {-1.0, 7, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, " << c.samples << " samples");
        auto dec = from_memory(ogg, AUDIO_OGG);
        ASSERT_TRUE(dec);
        // Somewhere else first, so the seek has to move back as well.
        std::vector<int16_t> out(1000);
        dec->read(out.data(), 50000 % out.size());
        LogCapture log;
        // The row with -3 s has no sample position either, so it tests seek() with a negative
        // time, which must land on frame 0. The other negative rows go to seek_samples(), where 7
        // lies inside frame 3.
        if (c.seconds >= 0.0 || c.samples == 0)
            dec->seek(c.seconds);
        else
            dec->seek_samples(c.samples);
        EXPECT_EQ(log.text(), "");
        ASSERT_EQ(dec->read(out.data(), out.size()), out.size());
        // The reference is interleaved, so frame 22,050 begins at index 44,100. The samples must
        // match exactly, not just closely.
        EXPECT_TRUE(std::equal(out.begin(), out.end(), all.begin() + 2 * c.frame));
    }
}

// Damage the seeker meets only once the stream is open: the page checksums
// are mended, so every page reaches the decoder as written. Whatever a seek
// finds, the process goes on, a refused seek says so, and reading goes on
// from wherever the decoder stands.
TEST(Decoder, DamagedOggSeeksLogAndDecodingGoesOn)
{
    const std::string good = sample_music("burn.ogg");
    const std::vector<OggPage> pages = ogg_pages(good);
    const size_t headers = header_bytes(good);
    std::vector<OggPage> audio;
    for (const OggPage &p : pages)
        if (p.at >= headers)
            audio.push_back(p);
    // With four or more pages the first, second, middle and last are four different ones, so each
    // case damages the page it means to.
    ASSERT_GE(audio.size(), 4u);
    const OggPage &middle = audio[audio.size() / 2];
    const OggPage &last = audio.back();

    auto granule = [&](const OggPage &p, uint64_t g) {
        std::string s = good;
        store_granule(s, p, g);
        return s;
    };
    // Damage begins behind the segment table and the checksum is mended, so the page is accepted
    // and the packets inside it are what the decoder trips over.
    auto body = [&](const OggPage &p, unsigned step) {
        std::string s = good;
        size_t data = p.at + 27 + (unsigned char)good[p.at + 26];
        for (size_t at = data; at < p.at + p.size; at += step)
            s[at] = char(s[at] ^ 0xA5);
        store_crc(s, p);
        return s;
    };
    std::string reversed = good;
    // The granules come from the parsed list, not from the string being rewritten, so the first
    // half is not read back already changed.
    for (size_t i = 0; i < audio.size(); i++)
        store_granule(reversed, audio[i], audio[audio.size() - 1 - i].granule);
    std::string unmarked = good; // no page says where a packet ends
    for (const OggPage &p : audio)
        store_granule(unmarked, p, ~0ull);
    // Removing exactly one page leaves the others with valid checksums but with a gap in their
    // sequence. Offsets behind it no longer fit this copy.
    std::string lost_page = good;
    lost_page.erase(middle.at, middle.size);
    std::string broken_capture = good;
    broken_capture[middle.at + 3] = 'X';

    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"a middle page far in the future", granule(middle, 0xFFFFFFF0ull)},
        {"a middle page before the first", granule(middle, 1)},
        {"a middle page with no packet end", granule(middle, ~0ull)},
        {"the last page at 0", granule(last, 0)},
        {"the last page short of the others", granule(last, audio[0].granule)},
        {"the last page with no packet end", granule(last, ~0ull)},
        {"granules in reverse", reversed},
        {"no granules at all", unmarked},
        {"a middle page's packets damaged", body(middle, 3)},
        {"the last page's packets damaged", body(last, 2)},
        {"every audio page's packets damaged", body(audio[1], 1)},
        {"a page missing", lost_page},
        {"a capture pattern broken", broken_capture},
        {"cut inside the last page", good.substr(0, last.at + last.size / 2)},
    };
    const double nan = std::nan("");
    // One decoder takes these in turn, so whatever a failed seek leaves behind is carried into the
    // next. Forward and backward jumps mix with times outside the stream, infinity and NaN.
    const double targets[] = {0.5,  1.0,  4.0,   7.9,  100.0, 1e300, -1e300,
                              nan, HUGE_VAL, 0.0, 3.0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto dec = from_memory(c.bytes, AUDIO_OGG);
        ASSERT_TRUE(dec) << "the headers are whole";
        dec->init_samples();
        std::vector<int16_t> out(4096);
        for (double t : targets) {
            SCOPED_TRACE(t);
            LogCapture log;
            dec->seek(t);
            if (!log.text().empty()) {
                // rfind() with position 0 only matches at the very start, so anything logged must
                // begin with this prefix. Silence is accepted too, since a damaged stream may
                // still allow the seek.
                EXPECT_EQ(log.text().rfind("Seek failed: ", 0), 0u) << log.text();
            }
            dec->read(out.data(), out.size());
        }
        // One second of stereo, then 2^40 and the largest 64-bit value, to meet any narrowing or
        // overflow on the way to a frame number.
        for (uint64_t n : {uint64_t(88200), uint64_t(1) << 40, ~uint64_t(0)}) {
            LogCapture log;
            dec->seek_samples(n);
            if (!log.text().empty()) {
                EXPECT_EQ(log.text().rfind("Seek samples failed: ", 0), 0u) << log.text();
            }
            dec->read(out.data(), out.size());
        }
    }

    // Past the end of a whole stream is refused and said so; decoding goes on.
    auto dec = from_memory(good, AUDIO_OGG);
    ASSERT_TRUE(dec);
    std::vector<int16_t> out(4096);
    for (double t : {100.0, 1e300, HUGE_VAL, nan}) {
        SCOPED_TRACE(t);
        LogCapture log;
        dec->seek(t);
        // False only for NaN. For that target a message is not required, only that reading can go
        // on.
        if (t == t) {
            EXPECT_TRUE(log.contains("Seek failed: ")) << log.text();
        }
        dec->read(out.data(), out.size());
    }
    LogCapture log;
    dec->seek(1.0);
    EXPECT_EQ(log.text(), "") << "a later seek inside the stream";
    EXPECT_EQ(dec->read(out.data(), out.size()), out.size());
}
